// Drawing into 8-bit channels: sub-sampled circles, 1/64-pixel coverage spans, the polygon
// filler built on the spans, thick lines, screen-tone dot grids and the version-1.1 puts.
#include "core/channelDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/penPixel.h"
#include "core/exUtils.h"

namespace vg {

namespace {

fptrChannelDrawCallback g_channelDrawCallback = penChannelPixel;

// Trunc of a Single position; values beyond the Integer range saturate (NaN gives 0). Every
// loop below is clipped to the channel afterwards, so saturated bounds draw nothing extra.
Integer truncF(Single v) {
  if (v != v) return 0;
  if (!(v > -2147483648.0f)) return INT32_MIN;
  if (!(v < 2147483648.0f)) return INT32_MAX;
  return static_cast<Integer>(v);
}

// Walks the pixels of the circle (mx, my, r) inside the channel, row by row from the top, with
// 5 x 5 sub-samples per pixel. fn(x, y, interior, n, u, t): n is the number of sub-samples inside
// (25 for interior pixels); (u, t) the pixel's top-left corner relative to the centre in
// sub-sample units. Pixels whose four corners all lie outside are skipped (only when r > 3;
// smaller circles treat every pixel of the bounding square as an edge pixel).
template <class Fn>
void forEachCirclePixel(const TChannel& ch, Single mx, Single my, Single r, std::int64_t& R2,
                        Fn&& fn) {
  // A centre or radius this far out reaches past any channel and would overflow the squared
  // distances below (a damaged recording can carry one); NaN draws nothing too.
  constexpr Single kFar = 67108864.0f;  // 2^26 pixels
  if (!(std::fabs(mx) < kFar && std::fabs(my) < kFar && r < kFar)) {
    R2 = 0;
    return;
  }
  const Integer bx0 = truncF(mx - r), bx1 = truncF(mx + r);
  const Integer by0 = truncF(my - r), by1 = truncF(my + r);
  const std::int64_t rs = truncF(r * 5.0f);
  R2 = rs * rs;
  const std::int64_t cx = truncF(mx * 5.0f), cy = truncF(my * 5.0f);
  const Integer x0 = std::max(bx0, 0), x1 = std::min(bx1, ch.Width() - 1);
  const Integer y0 = std::max(by0, 0), y1 = std::min(by1, ch.Height() - 1);
  const bool byCorners = r > 3;
  for (Integer y = y0; y <= y1; ++y) {
    const std::int64_t t = 5 * std::int64_t(y) - cy;
    for (Integer x = x0; x <= x1; ++x) {
      const std::int64_t u = 5 * std::int64_t(x) - cx;
      if (byCorners) {
        const bool c1 = u * u + t * t >= R2;
        const bool c2 = (u + 5) * (u + 5) + t * t >= R2;
        const bool c3 = u * u + (t + 5) * (t + 5) >= R2;
        const bool c4 = (u + 5) * (u + 5) + (t + 5) * (t + 5) >= R2;
        if (!c1 && !c2 && !c3 && !c4) {
          fn(x, y, true, 25, u, t);
          continue;
        }
        if (c1 && c2 && c3 && c4) continue;
      }
      Integer n = 0;
      for (std::int64_t j = 0; j < 5; ++j)
        for (std::int64_t k = 0; k < 5; ++k)
          if ((u + k) * (u + k) + (t + j) * (t + j) < R2) ++n;
      fn(x, y, false, n, u, t);
    }
  }
}

// The body of the two 8-bit circle members; put(x, y, v, w) writes one pixel. The antialiased
// edge pixel of an ifAboveOnly circle goes to the channel-draw callback in both.
template <class Put>
void drawCircle8Body(TChannel& ch, Single mx, Single my, Single r, Byte color, Single alpha,
                     bool antialias, bool ifAboveOnly, Put&& put) {
  if (!(r > 0)) return;
  const Integer h = truncF(Single(color) * alpha);
  const Integer o = truncF(alpha * 255.0f);
  std::int64_t R2 = 0;
  forEachCirclePixel(
      ch, mx, my, r, R2,
      [&](Integer x, Integer y, bool interior, Integer n, std::int64_t, std::int64_t) {
        if (interior) {
          if (!ifAboveOnly)
            put(x, y, color, o);
          else if (h > Integer(ch.PixelGet(x, y)))
            put(x, y, h, 255);
        } else if (antialias) {
          const Integer v = o * n / 25;
          if (!ifAboveOnly)
            put(x, y, color, v);
          else if (v > Integer(ch.PixelGet(x, y)))
            g_channelDrawCallback(&ch, x, y, Cardinal(v), 255);
        } else {
          put(x, y, color, o);
        }
      });
}

// Coverage of the pixel starting at p (in 1/64 pixel) by the span centred at c with half-width
// half: h when fully inside, else h times the share of its 64 positions strictly inside.
Integer spanValue(std::int64_t p, std::int64_t c, std::int64_t half, Integer h) {
  if (std::llabs(p - c) + 64 < half) return h;
  Integer cnt = 0;
  for (std::int64_t j = 0; j < 64; ++j)
    if (std::llabs(p + j - c) < half) ++cnt;
  return h * cnt / 64;
}

struct Crossing {
  Single pos;
  bool flat;
  Single slope;
  Integer order;  // insertion order: equal positions keep it, as a stable sort would
};

// One pass of the polygon filler over lines from..to: the rows (Columns false: crossings in x,
// anti-aliasing the steep edges) or the columns (crossings in y, anti-aliasing the flat edges).
template <bool Columns>
void polygonPass(TChannel& ch, const TPoint* p, Integer num, Integer from, Integer to,
                 std::vector<Crossing>& list) {
  static constexpr Single kSub[4] = {0.0f, 0.25f, 0.5f, 0.75f};
  const Single limit = Single(Columns ? ch.Height() : ch.Width());
  for (Integer line = from; line <= to; ++line) {
    list.clear();
    for (Integer k = 0; k + 1 < num; ++k) {
      Single x1 = Single(p[k].x), x2 = Single(p[k + 1].x);
      Single y1 = Single(p[k].y), y2 = Single(p[k + 1].y);
      // The edge's end with the larger line coordinate is pulled back a little.
      Single& a1 = Columns ? x1 : y1;
      Single& a2 = Columns ? x2 : y2;
      if (a1 != a2) {
        if (a1 > a2)
          a1 -= 0.01f;
        else
          a2 -= 0.01f;
      }
      Single sum = 0, cross = 0, slope = 0;
      bool flat = false;
      Integer count = 0;
      for (Single s : kSub) {
        const bool hit = Columns ? edgeCrossY(x1, y1, x2, y2, Single(line) + s, cross, flat, slope)
                                 : edgeCrossX(x1, y1, x2, y2, Single(line) + s, cross, flat, slope);
        if (hit) {
          sum += cross;
          ++count;
        }
      }
      if (count > 0) list.push_back({sum / Single(count), flat, slope, Integer(list.size())});
    }
    std::sort(list.begin(), list.end(), [](const Crossing& a, const Crossing& b) {
      return a.pos < b.pos || (a.pos == b.pos && a.order < b.order);
    });
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
      const Crossing* l = &list[i];
      const Crossing* rt = &list[i + 1];
      if (l->pos > rt->pos) std::swap(l, rt);
      Single a = std::max(l->pos, 0.0f), b = std::min(rt->pos, limit);
      // Rows ease in the flat edges' ends, columns the steep ones'.
      if (l->flat != Columns) a += l->slope / 2;
      if (rt->flat != Columns) b -= rt->slope / 2;
      if (b > a) {
        if constexpr (Columns)
          ch.kx61DrawAntiYLine(a, b, line, 255, 1.0f, true);
        else
          ch.kx61DrawAntiXLine(a, b, line, 255, 1.0f, true);
      }
    }
  }
}

// Built while the program's units are initialised, before any drawing.
[[maybe_unused]] const LegacyDeltaTable& g_legacyDeltaInit = legacyDeltaTable();

}  // namespace

void setChannelDrawCallback(fptrChannelDrawCallback cb) {
  g_channelDrawCallback = cb ? cb : penChannelPixel;
}

fptrChannelDrawCallback getChannelDrawCallback() { return g_channelDrawCallback; }

const LegacyDeltaTable& legacyDeltaTable() {
  struct Holder {
    LegacyDeltaTable t;
    Holder() {
      for (Integer w = 0; w < 256; ++w)
        for (Integer d = -128; d < 128; ++d)
          t[w][d & 255] =
              static_cast<std::int8_t>(static_cast<std::uint8_t>((2 * w * d / 255) & 255));
    }
  };
  static const Holder holder;
  return holder.t;
}

void putPixelLegacy8(PByte p, Byte v, Byte w) {
  if (w == 0) return;
  if (w == 255) {
    *p = v;
    return;
  }
  const Integer d = ((v >> 1) - (*p >> 1)) & 255;
  *p = static_cast<Byte>(*p + legacyDeltaTable()[w][d]);
}

void putPixelLegacy(psBGRA p, Cardinal c, Cardinal w) {
  w &= 255;
  if (w == 0) return;
  const sBGRA s = sBGRA::fromWord(c);
  if (w == 255) {
    p->b = s.b;
    p->g = s.g;
    p->r = s.r;
    return;
  }
  putPixelLegacy8(&p->b, s.b, Byte(w));
  putPixelLegacy8(&p->g, s.g, Byte(w));
  putPixelLegacy8(&p->r, s.r, Byte(w));
}

bool edgeCrossX(Single x1, Single y1, Single x2, Single y2, Single yl, Single& x, bool& flat,
                Single& slope) {
  if (!((y1 >= yl && yl >= y2) || (y1 <= yl && yl <= y2)) || y1 == y2) return false;
  flat = std::fabs(x1 - x2) >= std::fabs(y1 - y2);
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  x = x1 + (yl - y1) * (x2 - x1) / (y2 - y1);
  slope = std::fabs((x2 - x1) / (y2 - y1));
  return true;
}

bool edgeCrossY(Single x1, Single y1, Single x2, Single y2, Single xl, Single& y, bool& flat,
                Single& slope) {
  if (!((x1 >= xl && xl >= x2) || (x1 <= xl && xl <= x2)) || x1 == x2) return false;
  flat = std::fabs(x1 - x2) >= std::fabs(y1 - y2);
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  y = y1 + (xl - x1) * (y2 - y1) / (x2 - x1);
  slope = std::fabs((y2 - y1) / (x2 - x1));
  return true;
}

void solidifyInterior(PByte dst, bool edge) {
  if (!edge) *dst = 255;
}

// ---------------------------------------------------------------------------------------
// Circles

void TChannel::DrawCircle8(Single mx, Single my, Single r, Byte color, Single alpha, bool antialias,
                           bool ifAboveOnly) {
  // The walk is clipped to the channel, which is the inside test of every put.
  drawCircle8Body(*this, mx, my, r, color, alpha, antialias, ifAboveOnly,
                  [this](Integer x, Integer y, Integer v, Integer w) {
                    callSetPixel1(at(x, y), x, y, Cardinal(v), Cardinal(w));
                  });
}

void TChannel::exDrawCircle8(Single mx, Single my, Single r, Byte color, Single alpha,
                             bool antialias, bool ifAboveOnly) {
  // The callback ignores positions outside the channel, so the walk may be clipped to it.
  drawCircle8Body(*this, mx, my, r, color, alpha, antialias, ifAboveOnly,
                  [this](Integer x, Integer y, Integer v, Integer w) {
                    g_channelDrawCallback(this, x, y, Cardinal(v), Cardinal(w));
                  });
}

void TChannel::kx11_DrawCircle(Single mx, Single my, Single r, Byte color, Single alpha,
                               bool ifAboveOnly, bool doSmooth) {
  if (!(r > 0)) return;
  const Integer h = truncF(Single(color) * alpha);
  std::int64_t R2 = 0;
  forEachCirclePixel(
      *this, mx, my, r, R2,
      [&](Integer x, Integer y, bool interior, Integer n, std::int64_t u, std::int64_t t) {
        Integer f = 0;
        // A radius below one sub-sample has R2 = 0; nothing of it is covered, so f is moot.
        if (doSmooth && R2 > 0) {
          f = Integer(255 - (u * u + t * t) * 255 / R2);
          if (f < 0) f = 0;
        }
        if (interior) {
          const Integer w = doSmooth ? (h * f) >> 8 : h;
          if (!ifAboveOnly || w > Integer(PixelGet(x, y))) kx11_PixelPut(x, y, Byte(w), 255);
        } else {
          const Integer B = doSmooth ? ((h * n * f) >> 8) / 25 : h * n / 25;
          if (ifAboveOnly) {
            if (B > Integer(PixelGet(x, y))) kx11_PixelPut(x, y, Byte(B), 255);
          } else {
            kx11_PixelPut(x, y, color, Byte(B));
          }
        }
      });
}

void TChannel::kx11_PixelPut(Integer x, Integer y, Byte color, Byte alpha) {
  if (inside(x, y)) putPixelLegacy8(at(x, y), color, alpha);
}

// ---------------------------------------------------------------------------------------
// Coverage spans

void TChannel::kx61DrawAntiXLine(Single x1, Single x2, Integer y, Byte color, Single alpha,
                                 bool ifAboveOnly) {
  const Integer xs = truncF(x1 - 1.0f), xe = truncF(x2 + 1.0f);
  const std::int64_t half = truncF((x2 - x1) / 2.0f * 64.0f);
  const std::int64_t c = truncF((x2 + x1) / 2.0f * 64.0f);
  const Integer h = truncF(Single(color) * alpha);
  if (y < 0 || y >= m_dwHeight) return;  // every put would be ignored
  const Integer x0 = std::max(xs, 0), xEnd = std::min(xe, m_dwWidth - 1);
  for (Integer x = x0; x <= xEnd; ++x) {
    const Integer v = spanValue(64 * std::int64_t(x), c, half, h);
    if (!ifAboveOnly || v > Integer(PixelGet(x, y))) kx11_PixelPut(x, y, Byte(v), 255);
  }
}

void TChannel::kx61DrawAntiYLine(Single y1, Single y2, Integer x, Byte color, Single alpha,
                                 bool ifAboveOnly) {
  const Integer ys = truncF(y1 - 1.0f), ye = truncF(y2 + 1.0f);
  const std::int64_t half = truncF((y2 - y1) / 2.0f * 64.0f);
  const std::int64_t c = truncF((y2 + y1) / 2.0f * 64.0f);
  const Integer h = truncF(Single(color) * alpha);
  if (x < 0 || x >= m_dwWidth) return;
  const Integer y0 = std::max(ys, 0), yEnd = std::min(ye, m_dwHeight - 1);
  for (Integer y = y0; y <= yEnd; ++y) {
    const Integer v = spanValue(64 * std::int64_t(y), c, half, h);
    if (!ifAboveOnly || v > Integer(PixelGet(x, y))) kx11_PixelPut(x, y, Byte(v), 255);
  }
}

void TChannel::exDrawAntiXLine(Single mx, Single my, Single r, Byte, Single alpha, bool) {
  const Integer xs = truncF(mx - r), xe = truncF(mx + r), row = truncF(my);
  const std::int64_t half = truncF(r * 64.0f), c = truncF(mx * 64.0f);
  const Integer h = truncF(alpha * 255.0f);
  if (row < 0 || row >= m_dwHeight) return;  // the callback ignores positions outside
  const Integer x0 = std::max(xs, 0), xEnd = std::min(xe, m_dwWidth - 1);
  for (Integer x = x0; x <= xEnd; ++x) {
    const Integer v = spanValue(64 * std::int64_t(x), c, half, h);
    if (v > Integer(PixelGet(x, row))) g_channelDrawCallback(this, x, row, Cardinal(v), 255);
  }
}

void TChannel::exDrawAntiYLine(Single mx, Single my, Single r, Byte, Single alpha, bool) {
  const Integer ys = truncF(my - r), ye = truncF(my + r), col = truncF(mx);
  const std::int64_t half = truncF(r * 64.0f), c = truncF(my * 64.0f);
  const Integer h = truncF(alpha * 255.0f);
  if (col < 0 || col >= m_dwWidth) return;
  const Integer y0 = std::max(ys, 0), yEnd = std::min(ye, m_dwHeight - 1);
  for (Integer y = y0; y <= yEnd; ++y) {
    const Integer v = spanValue(64 * std::int64_t(y), c, half, h);
    if (v > Integer(PixelGet(col, y))) g_channelDrawCallback(this, col, y, Cardinal(v), 255);
  }
}

// ---------------------------------------------------------------------------------------
// Polygons

void TChannel::DrawPolyRect(TPoint* p, Integer num) {
  if (p == nullptr || num < 4) return;
  // Collapse runs of repeated points (in place, as the caller's list).
  Integer m = 1;
  for (Integer i = 1; i < num; ++i)
    if (!(p[i] == p[m - 1])) p[m++] = p[i];
  num = m;
  if (num < 4) return;

  Integer xMin = 10000, xMax = 0, yMin = 10000, yMax = 0;
  for (Integer i = 0; i < num; ++i) {
    xMin = std::min(xMin, p[i].x);
    xMax = std::max(xMax, p[i].x);
    yMin = std::min(yMin, p[i].y);
    yMax = std::max(yMax, p[i].y);
  }
  xMin = std::max(xMin, 0);
  xMax = std::min(xMax, m_dwWidth);
  yMin = std::max(yMin, 0);
  yMax = std::min(yMax, m_dwHeight);

  // One crossing per edge at most, so the list never needs more than num - 1 entries, however
  // many points a lasso has.
  std::vector<Crossing> list;
  list.reserve(static_cast<std::size_t>(num));
  polygonPass<false>(*this, p, num, yMin, yMax, list);
  polygonPass<true>(*this, p, num, xMin, xMax, list);
}

void TChannel::DrawPolygon(TPoint* p, Integer num) {
  if (p == nullptr || num < 1) return;
  p[num] = p[0];
  DrawPolyRect(p, num + 1);
}

void TChannel::DrawNLine(Single x1, Single y1, Single x2, Single y2, Single n, Byte) {
  const Single dx = x2 - x1, dy = y2 - y1;
  const double L = std::sqrt(double(dy) * double(dy) + double(dx) * double(dx));
  Single ox = 0, oy = 0;
  if (L != 0) {
    ox = Single(-double(dy) / L * double(n) / 2);
    oy = Single(double(dx) / L * double(n) / 2);
  }
  TPoint pts[5] = {
      {truncF(x1 + ox), truncF(y1 + oy)}, {truncF(x2 + ox), truncF(y2 + oy)},
      {truncF(x2 - ox), truncF(y2 - oy)}, {truncF(x1 - ox), truncF(y1 - oy)},
      {truncF(x1 + ox), truncF(y1 + oy)},
  };
  DrawPolyRect(pts, 5);
}

void TChannel::drawPattern(Single ofsX, Single ofsY, Single w, Single h, Single pitX, Single pitY,
                           Single r) {
  // A step that is not positive would never end the grid.
  if (!(pitX > 0) || !(pitY > 0)) return;
  w = clampFloat(w, 2, Single(m_dwWidth));
  h = clampFloat(h, 2, Single(m_dwHeight));
  for (Single y = ofsY; y <= h; y += pitY) {
    for (Single x = ofsX; x <= w; x += pitX) {
      exDrawCircle8(x, y, r, 255, 1.0f, true, false);
      if (x + pitX == x) break;  // the step vanished in single precision
    }
    if (y + pitY == y) break;
  }
}

}  // namespace vg
