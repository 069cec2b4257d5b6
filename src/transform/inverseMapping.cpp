#include "transform/inverseMapping.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "transform/inverseMappingDetail.h"

namespace vg {

using namespace mapping_detail;

// ---------------------------------------------------------------------------------------
// Preparation

bool mappingHomography(const MappingInput& in, Integer level, HomographyParam& p) {
  HomographyParam q;
  if (!solveHomography(in.first, in.snap, level, in.newer, q)) return false;
  for (Single v : {q.a, q.b, q.c, q.d, q.e, q.f, q.g, q.h})
    if (!std::isfinite(v)) return false;
  p = q;
  return true;
}

namespace mapping_detail {

LevelSetup prepareLevel(const MappingInput& in, Integer level, bool divideSource) {
  LevelSetup s;
  s.o = static_cast<Single>(1 << level);
  TPointF c[4];
  for (Integer k = 0; k < 4; ++k) {
    c[k] = in.snap[k];
    if (level > 0) c[k] = {c[k].x / s.o, c[k].y / s.o};
  }
  s.origin = c[mtTopLeft];
  s.quad = makeBilinearQuad<Single>(c[mtTopLeft], c[mtTopRight], c[mtBottomRight], c[mtBottomLeft]);
  s.F0 = in.first[mtTopLeft];
  s.W1 = static_cast<Single>(in.firstWidth);
  s.H1 = static_cast<Single>(in.firstHeight);
  if (divideSource && level > 0) {
    s.F0 = {s.F0.x / s.o, s.F0.y / s.o};
    s.W1 = static_cast<Single>(in.firstWidth / (1 << level));
    s.H1 = static_cast<Single>(in.firstHeight / (1 << level));
  }
  s.newer = in.newer;
  s.evalShift =
      in.newer ? TPointF{in.first[mtTopLeft].x / s.o, in.first[mtTopLeft].y / s.o} : TPointF{0, 0};
  s.homOk = mappingHomography(in, level, s.hom);
  if (!s.homOk) s.hom = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  s.hom64 = s.hom;
  s.hom64.a = s.hom.a * 64.0f;
  s.hom64.b = s.hom.b * 64.0f;
  s.hom64.c = s.hom.c * 64.0f;
  s.hom64.d = s.hom.d * 64.0f;
  s.hom64.e = s.hom.e * 64.0f;
  s.hom64.f = s.hom.f * 64.0f;
  return s;
}

bool chooseIntegrationRoot(Integer set, Single u1, Single v1, Single u2, Single v2, Single& u,
                           Single& v) {
  const bool has1 = set & 1, has2 = set & 2;
  if (has1 && has2) {
    if (inUnit(u1, v1)) {
      u = u1, v = v1;
    } else if (inUnit(u2, v2)) {
      u = u2, v = v2;
    } else if (std::max(std::fabs(u1), std::fabs(v1)) <= std::max(std::fabs(u2), std::fabs(v2))) {
      u = u1, v = v1;
    } else {
      u = u2, v = v2;
    }
    return true;
  }
  if (has1 || has2) {
    u = has1 ? u1 : u2;
    v = has1 ? v1 : v2;
    return true;
  }
  u = v = kNaN;
  return false;
}

}  // namespace mapping_detail

sRect mappingDestRect(const MappingInput& in, Integer level, bool clampToPaper) {
  const Single o = static_cast<Single>(1 << level);
  Single x0 = in.snap[0].x, y0 = in.snap[0].y, x1 = x0, y1 = y0;
  for (Integer k = 1; k < 4; ++k) {
    x0 = std::min(x0, in.snap[k].x);
    y0 = std::min(y0, in.snap[k].y);
    x1 = std::max(x1, in.snap[k].x);
    y1 = std::max(y1, in.snap[k].y);
  }
  if (clampToPaper) {
    x0 = std::max(0.0f, x0);
    y0 = std::max(0.0f, y0);
    x1 = std::min(x1, static_cast<Single>(in.paper.x));
    y1 = std::min(y1, static_cast<Single>(in.paper.y));
  }
  sRect r{floorPos(x0 / o), floorPos(y0 / o), positionToInt(std::ceil(x1 / o)),
          positionToInt(std::ceil(y1 / o))};
  if (r.x0 == kNoSource || r.y0 == kNoSource || r.x1 == kNoSource || r.y1 == kNoSource ||
      r.x1 <= r.x0 || r.y1 <= r.y0)
    return {};
  return r;
}

Byte ripmapInterpolateWeight(Single x) {
  Cardinal bits;
  std::memcpy(&bits, &x, 4);
  Cardinal m = ((bits & 0x7FFFFFu) | 0x800000u) << 8;
  if ((bits >> 23) & 1u) m >>= 1;
  Cardinal r = 49152;
  for (Integer k = 13; k >= 8; --k) {
    if (m < r * r) {
      r -= 1u << k;
    } else {
      r += 1u << k;
    }
  }
  return static_cast<Byte>((r * 255u - 8355840u) >> 15);
}

// ---------------------------------------------------------------------------------------
// Pixel centres

namespace {

enum class Ratio { Bilinear, Blend, Projective };

template <Ratio R, bool Newer>
void inversePosRows(const LevelSetup& s, const MappingInput& in, Single scale, const sRect& rect,
                    TTransformInfo* out, std::ptrdiff_t stride) {
  const Single r = in.blend, r1 = 1.0f - r;
  const Integer offX = Newer ? floorPos(s.F0.x) : 0, offY = Newer ? floorPos(s.F0.y) : 0;
  const Integer off64X = offX * 64, off64Y = offY * 64;
  const Single F0x64 = s.F0.x * 64.0f, F0y64 = s.F0.y * 64.0f;
  const HomographyParam& h = s.hom64;
  const BilinearQuad<Single>& k = s.quad;
  const Single px0 = (static_cast<Single>(rect.x0) + 0.5f) - s.evalShift.x;
  const Single qx0 = (static_cast<Single>(rect.x0) + 0.5f) - s.origin.x;
  const Single qXaY0 = qx0 * k.ay, qXbY0 = qx0 * k.by;
  for (Integer y = rect.y0; y < rect.y1; ++y) {
    TTransformInfo* row = out + y * stride;
    const Single py = (static_cast<Single>(y) + 0.5f) - s.evalShift.y;
    Single nx = (h.a * px0 + h.b * py) + h.c;
    Single ny = (h.d * px0 + h.e * py) + h.f;
    Single den = (s.hom.g * px0 + s.hom.h * py) + 1.0f;
    Single qx = qx0, qXaY = qXaY0, qXbY = qXbY0;
    const Single qy = (static_cast<Single>(y) + 0.5f) - s.origin.y;
    const Single qYaX = qy * k.ax, qYbX = qy * k.bx;
    for (Integer x = rect.x0; x < rect.x1; ++x) {
      TPoint& dst = row[x].tiTransformCenter;
      if constexpr (R == Ratio::Projective) {
        dst.x = roundPos((nx * scale) / den);
        dst.y = roundPos((ny * scale) / den);
        if constexpr (Newer) {
          dst.x = offsetPos(dst.x, off64X);
          dst.y = offsetPos(dst.y, off64Y);
        }
      } else {
        const BilinearRoots<Single> roots =
            bilinearRoots<true>(k, (qXaY - qYaX) - k.kbc, qXbY - qYbX, qx, qy);
        Single u, v;
        chooseRoot(roots, u, v);
        const Single bx = u * s.W1 * 64.0f + F0x64;
        const Single by = v * s.H1 * 64.0f + F0y64;
        if constexpr (R == Ratio::Bilinear) {
          if (std::isfinite(u) && std::isfinite(v)) {
            dst = {floorPos(bx), floorPos(by)};
          } else {
            dst = {kNoSource, kNoSource};
          }
        } else {
          Single hx = (nx * scale) / den, hy = (ny * scale) / den;
          if constexpr (Newer) {
            hx = hx + F0x64;
            hy = hy + F0y64;
          }
          if (std::isnan(u) || !inLooseUnit(u, v)) {
            dst = {floorPos(hx), floorPos(hy)};
          } else {
            dst = {floorPos(hx * r + bx * r1), floorPos(hy * r + by * r1)};
          }
        }
      }
      if constexpr (R != Ratio::Bilinear) {
        nx = nx + h.a;
        ny = ny + h.d;
        den = den + s.hom.g;
      }
      if constexpr (R != Ratio::Projective) {
        qx = qx + 1.0f;
        qXaY = qXaY + k.ay;
        qXbY = qXbY + k.by;
      }
    }
  }
}

void fillNoSource(const sRect& rect, TTransformInfo* out, std::ptrdiff_t stride, TPoint origin) {
  for (Integer y = rect.y0; y < rect.y1; ++y) {
    TTransformInfo* row = out + (y - origin.y) * stride - origin.x;
    for (Integer x = rect.x0; x < rect.x1; ++x) row[x].tiTransformCenter = {kNoSource, kNoSource};
  }
}

}  // namespace

void mapInversePos(const MappingInput& in, Integer level, bool inPaperUnits, const sRect& rect,
                   TTransformInfo* out, std::ptrdiff_t stride) {
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
  const LevelSetup s = prepareLevel(in, level, !inPaperUnits);
  if (in.ratio > 0 && !s.homOk) {
    fillNoSource(rect, out, stride, {0, 0});
    return;
  }
  const Single scale = inPaperUnits ? s.o : 1.0f;
  if (in.ratio >= 100) {
    if (in.newer) {
      inversePosRows<Ratio::Projective, true>(s, in, scale, rect, out, stride);
    } else {
      inversePosRows<Ratio::Projective, false>(s, in, scale, rect, out, stride);
    }
  } else if (in.ratio == 0) {
    inversePosRows<Ratio::Bilinear, false>(s, in, scale, rect, out, stride);
  } else if (in.newer) {
    inversePosRows<Ratio::Blend, true>(s, in, scale, rect, out, stride);
  } else {
    inversePosRows<Ratio::Blend, false>(s, in, scale, rect, out, stride);
  }
}

// ---------------------------------------------------------------------------------------
// Transform info

namespace {

struct GridCell {
  TPointF pos;
  TPointF bil;
  bool bilInRange;
};

// One grid row X = x0 .. x1 at Y into row.
template <Ratio R>
void gridRow(const MappingInput& in, const LevelSetup& s, Integer x0, Integer x1, Integer Y,
             bool laterRow, GridCell* row) {
  const Single r = in.blend, r1 = 1.0f - r;
  const HomographyParam& h = s.hom;
  const BilinearQuad<Single>& k = s.quad;
  const Single px0 = static_cast<Single>(x0) - s.evalShift.x;
  const Single py = static_cast<Single>(Y) - s.evalShift.y;
  Single nx = (h.a * px0 + h.b * py) + h.c;
  Single ny = (h.d * px0 + h.e * py) + h.f;
  Single den = (h.g * px0 + h.h * py) + 1.0f;
  Single qx = static_cast<Single>(x0) - s.origin.x;
  const Single qy = static_cast<Single>(Y) - s.origin.y;
  Single qXaY = qx * k.ay, qXbY = qx * k.by;
  const Single qYaX = qy * k.ax, qYbX = qy * k.bx;
  const Single F0x = s.newer ? s.F0.x : 0.0f, F0y = s.newer ? s.F0.y : 0.0f;
  const Integer n = x1 - x0;
  for (Integer i = 0; i <= n; ++i) {
    GridCell& g = row[i];
    if constexpr (R == Ratio::Projective) {
      TPointF hom{nx / den, ny / den};
      if (s.newer) hom = {hom.x + F0x, hom.y + F0y};
      g.pos = hom;
      g.bil = {kNaN, kNaN};
      g.bilInRange = false;
    } else {
      const BilinearRoots<Single> roots =
          bilinearRoots<true>(k, (qXaY - qYaX) - k.kbc, qXbY - qYbX, qx, qy);
      Single u, v;
      if (R == Ratio::Bilinear && laterRow && i == 0 && roots.n == 2) {
        const bool first = roots.num1 > 0;
        u = first ? roots.u1 : roots.u2;
        v = first ? roots.v1 : roots.v2;
      } else {
        chooseRoot(roots, u, v);
      }
      if (std::isnan(u)) {
        g.bil = {kNaN, kNaN};
        g.bilInRange = false;
      } else {
        g.bil = bilinearPos(s, u, v);
        g.bilInRange = inLooseUnit(u, v);
      }
      if constexpr (R == Ratio::Bilinear) {
        g.pos = g.bil;
      } else {
        TPointF hom{nx / den, ny / den};
        if (s.newer) hom = {hom.x + F0x, hom.y + F0y};
        g.pos =
            std::isnan(g.bil.x) ? hom : TPointF{hom.x * r + g.bil.x * r1, hom.y * r + g.bil.y * r1};
      }
      qx = qx + 1.0f;
      qXaY = qXaY + k.ay;
      qXbY = qXbY + k.by;
    }
    nx = nx + h.a;
    ny = ny + h.d;
    den = den + h.g;
  }
}

template <Ratio R>
bool transformInfoRows(const MappingInput& in, const LevelSetup& s, const sRect& rect,
                       TTransformInfo* out, std::ptrdiff_t stride, TPoint origin,
                       const std::atomic<bool>* stop, Integer& maxU, Integer& maxV) {
  const Single r = in.blend, r1 = 1.0f - r;
  const Integer n = rect.x1 - rect.x0;
  std::vector<GridCell> bufA(static_cast<std::size_t>(n + 1)), bufB(bufA.size());
  GridCell* top = bufA.data();
  GridCell* bottom = bufB.data();
  gridRow<R>(in, s, rect.x0, rect.x1, rect.y0, false, top);
  const Integer off64X = s.newer ? floorPos(s.F0.x) * 64 : 0;
  const Integer off64Y = s.newer ? floorPos(s.F0.y) * 64 : 0;
  const Single F0x = s.newer ? s.F0.x : 0.0f, F0y = s.newer ? s.F0.y : 0.0f;
  const Single px0 = (static_cast<Single>(rect.x0) + 0.5f) - s.evalShift.x;
  Integer mu = maxU, mv = maxV;
  bool completed = true;
  for (Integer y = rect.y0; y < rect.y1 && completed; ++y) {
    gridRow<R>(in, s, rect.x0, rect.x1, y + 1, true, bottom);
    TTransformInfo* row = out + (y - origin.y) * stride - origin.x;
    const Single py = (static_cast<Single>(y) + 0.5f) - s.evalShift.y;
    const HomographyParam& hc = R == Ratio::Projective ? s.hom64 : s.hom;
    Single nx = (hc.a * px0 + hc.b * py) + hc.c;
    Single ny = (hc.d * px0 + hc.e * py) + hc.f;
    Single den = (s.hom.g * px0 + s.hom.h * py) + 1.0f;
    for (Integer i = 0; i < n; ++i) {
      const GridCell &g00 = top[i], &g10 = top[i + 1], &g01 = bottom[i], &g11 = bottom[i + 1];
      TTransformInfo& t = row[rect.x0 + i];
      if constexpr (R == Ratio::Projective) {
        t.tiTransformCenter = {offsetPos(roundPos(nx / den), off64X),
                               offsetPos(roundPos(ny / den), off64Y)};
      } else if constexpr (R == Ratio::Bilinear) {
        if (std::isnan(g00.pos.x) || std::isnan(g10.pos.x) || std::isnan(g01.pos.x) ||
            std::isnan(g11.pos.x)) {
          t.tiTransformCenter = {kNoSource, kNoSource};
        } else {
          t.tiTransformCenter = {
              floorPos((((g00.pos.x + g10.pos.x) + g01.pos.x) + g11.pos.x) * 16.0f),
              floorPos((((g00.pos.y + g10.pos.y) + g01.pos.y) + g11.pos.y) * 16.0f)};
        }
      } else {
        const Single cx = nx / den + F0x, cy = ny / den + F0y;
        if (!g11.bilInRange || std::isnan(g00.bil.x) || std::isnan(g10.bil.x) ||
            std::isnan(g01.bil.x)) {
          t.tiTransformCenter = {floorPos(cx * 64.0f), floorPos(cy * 64.0f)};
        } else {
          const Single ax = (((g00.bil.x + g10.bil.x) + g01.bil.x) + g11.bil.x) * 0.25f;
          const Single ay = (((g00.bil.y + g10.bil.y) + g01.bil.y) + g11.bil.y) * 0.25f;
          t.tiTransformCenter = {floorPos((ax * r1 + cx * r) * 64.0f),
                                 floorPos((ay * r1 + cy * r) * 64.0f)};
        }
      }
      footprintLevel(squaredLength(g00.pos, g10.pos), t.tiURipmapLevel, t.tiURipmapInterpolate);
      footprintLevel(squaredLength(g00.pos, g01.pos), t.tiVRipmapLevel, t.tiVRipmapInterpolate);
      mu = std::max<Integer>(mu, t.tiURipmapLevel);
      mv = std::max<Integer>(mv, t.tiVRipmapLevel);
      nx = nx + hc.a;
      ny = ny + hc.d;
      den = den + s.hom.g;
      if (stop && stop->load(std::memory_order_relaxed)) {
        completed = false;
        break;
      }
    }
    std::swap(top, bottom);
  }
  maxU = mu;
  maxV = mv;
  return completed;
}

}  // namespace

bool mapTransformInfo(const MappingInput& in, const sRect& rect, TTransformInfo* out,
                      std::ptrdiff_t stride, TPoint origin, const std::atomic<bool>* stop,
                      Integer& maxU, Integer& maxV) {
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return true;
  const LevelSetup s = prepareLevel(in, 0, false);
  if (in.ratio >= 100)
    return transformInfoRows<Ratio::Projective>(in, s, rect, out, stride, origin, stop, maxU, maxV);
  if (in.ratio == 0)
    return transformInfoRows<Ratio::Bilinear>(in, s, rect, out, stride, origin, stop, maxU, maxV);
  return transformInfoRows<Ratio::Blend>(in, s, rect, out, stride, origin, stop, maxU, maxV);
}

// ---------------------------------------------------------------------------------------
// Grid positions of the integration mapping

void mapGridPositions(const MappingInput& in, Integer level, const sRect& rect, TPointF* out,
                      std::ptrdiff_t stride, TPoint origin) {
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0) return;
  const LevelSetup s = prepareLevel(in, level, true);
  const bool convex = pointsAreConvex(in.snap);
  const bool useHom = convex && in.ratio != 0;
  const Single r = in.blend, r1 = 1.0f - r;
  const TPointF TL = {in.snap[0].x / s.o, in.snap[0].y / s.o};
  const TPointF TR = {in.snap[1].x / s.o, in.snap[1].y / s.o};
  const TPointF BR = {in.snap[2].x / s.o, in.snap[2].y / s.o};
  const TPointF BL = {in.snap[3].x / s.o, in.snap[3].y / s.o};
  const Single shX = s.newer ? s.F0.x : 0.0f, shY = s.newer ? s.F0.y : 0.0f;
  for (Integer Y = rect.y0; Y <= rect.y1; ++Y) {
    TPointF* row = out + (Y - origin.y) * stride - origin.x;
    const Single px0 = static_cast<Single>(rect.x0) - s.evalShift.x;
    const Single py = static_cast<Single>(Y) - s.evalShift.y;
    Single nx = (s.hom.a * px0 + s.hom.b * py) + s.hom.c;
    Single ny = (s.hom.d * px0 + s.hom.e * py) + s.hom.f;
    Single den = (s.hom.g * px0 + s.hom.h * py) + 1.0f;
    for (Integer X = rect.x0; X <= rect.x1; ++X) {
      TPointF& p = row[X];
      const bool needBil = !useHom || in.ratio < 100;
      Single u = kNaN, v = kNaN;
      bool hasBil = false;
      if (needBil) {
        Single u1, v1, u2, v2;
        const TPointF q{static_cast<Single>(X) - TL.x, static_cast<Single>(Y) - TL.y};
        const Integer set = solveInverseBilinear2(TL, TR, BR, BL, q, u1, v1, u2, v2);
        hasBil = chooseIntegrationRoot(set, u1, v1, u2, v2, u, v);
      }
      if (useHom) {
        p = {nx / den + shX, ny / den + shY};
        if (in.ratio < 100 && hasBil) {
          const TPointF b = bilinearPos(s, u, v);
          p = {p.x * r + b.x * r1, p.y * r + b.y * r1};
        }
      } else {
        p = hasBil ? bilinearPos(s, u, v) : TPointF{kNaN, kNaN};
      }
      nx = nx + s.hom.a;
      ny = ny + s.hom.d;
      den = den + s.hom.g;
    }
  }
}

}  // namespace vg
