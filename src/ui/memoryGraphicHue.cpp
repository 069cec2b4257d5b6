// Colour-picker fills of the surface: hue, saturation and value (or lightness) ramps, planes of
// two of them, hue wheels and discs, and the hue ring. D is the density of the whole fill: the
// colour goes on with weight D * coverage and the alpha byte is Trunc(D * 255 + 0.5).
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "ui/colorModel.h"
#include "ui/hueRows.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {
namespace {

constexpr Single kTurn = Single(2 * std::numbers::pi);

TColor32 colorOf(Single h, Single s, Single v, bool hsv) {
  TColor32 c;
  if (hsv) {
    HSVToRGBBytes(c.r, c.g, c.b, h, s, v);
  } else {
    HSLToRGBBytes(c.r, c.g, c.b, h, s, v);
  }
  return c;
}

void putDensity(PColor32 p, TColor32 c, Byte alpha, Single d, Single k, TBlendProc blendRGB,
                TBlendProc blendA) {
  const Single w = d * k;
  p->r = blendRGB(p->r, c.r, w);
  p->g = blendRGB(p->g, c.g, w);
  p->b = blendRGB(p->b, c.b, w);
  p->a = blendA(p->a, alpha, k);
}

Byte densityAlpha(Single d) { return Byte(Integer(d * 255.0f + 0.5f)); }

// What putDensity leaves when both procs copy: the colour with the fill's alpha.
TColor32 densityColor(TColor32 c, Byte alpha) {
  c.a = alpha;
  return c;
}

// The hue at position p of an axis of n pixels: a full turn over n (not n - 1), so the last
// pixel stops one step short of H again.
Single hueAt(Single h, Integer p, Integer n, TAppearanceDirection dir) {
  const Single step = kTurn / Single(n);
  return h + Single(p) * (reversed(dir) ? -step : step);
}

// Saturation, value or lightness 0..1 over the axis, 1..0 when reversed; a one-pixel axis has
// its start value.
Single rampAt(Integer p, Integer n, TAppearanceDirection dir) {
  const Single t = n < 2 ? 0.0f : Single(p) / Single(n - 1);
  return reversed(dir) ? 1.0f - t : t;
}

bool gPlainColorFills = false;

// colorOf with the hue as its step ReduceHueIndex(HueIndex(h)).
TColor32 colorAtStep(Integer step, Single s, Single v, bool hsv) {
  TColor32 c;
  if (hsv) {
    HSVStepToRGBBytes(c.r, c.g, c.b, step, s, v);
  } else {
    HSLStepToRGBBytes(c.r, c.g, c.b, step, s, v);
  }
  return c;
}

Integer hueStep(Single h) { return ReduceHueIndex(HueIndex(h)); }

}  // namespace

void UsePlainColorFills(bool plain) { gPlainColorFills = plain; }
bool PlainColorFills() { return gPlainColorFills; }

template <class ColorAt>
bool TMemoryGraphic::fillPlane(const TRect& r, Single d, TBlendProc blendRGB, TBlendProc blendA,
                               ColorAt&& colorAt) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  const Byte alpha = densityAlpha(d);
  const bool copy = IsCopyBlend(blendRGB, blendA);
  for (Integer i = 0; i < dh; ++i) {
    PColor32 p = Seek(dx, dy + i);
    if (copy) {
      for (Integer j = 0; j < dw; ++j) p[j] = densityColor(colorAt(j, i, dw, dh), alpha);
      continue;
    }
    for (Integer j = 0; j < dw; ++j) {
      putDensity(p + j, colorAt(j, i, dw, dh), alpha, d, 1.0f, blendRGB, blendA);
    }
  }
  return true;
}

namespace {

// A one-axis ramp: the colours of one row computed once when the ramp runs along the columns,
// one colour per row otherwise.
template <class ColorAtPos>
bool fillRamp(TMemoryGraphic& g, const TRect& r, Single d, TAppearanceDirection dir,
              TBlendProc blendRGB, TBlendProc blendA, ColorAtPos&& colorAt) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!g.CalcDrawRect(dx, dy, dw, dh, r)) return false;
  const Byte alpha = densityAlpha(d);
  const bool copy = IsCopyBlend(blendRGB, blendA);
  if (alongColumns(dir)) {
    std::unique_ptr<TColor32[]> row(new (std::nothrow) TColor32[std::size_t(dw)]);
    if (!row) return false;
    for (Integer j = 0; j < dw; ++j) row[std::size_t(j)] = colorAt(j, dw);
    for (Integer i = 0; i < dh; ++i) {
      PColor32 p = g.Seek(dx, dy + i);
      for (Integer j = 0; j < dw; ++j) {
        if (copy) {
          p[j] = densityColor(row[std::size_t(j)], alpha);
        } else {
          putDensity(p + j, row[std::size_t(j)], alpha, d, 1.0f, blendRGB, blendA);
        }
      }
    }
    return true;
  }
  for (Integer i = 0; i < dh; ++i) {
    const TColor32 c = colorAt(i, dh);
    PColor32 p = g.Seek(dx, dy + i);
    if (copy) {
      std::fill_n(p, dw, densityColor(c, alpha));
      continue;
    }
    for (Integer j = 0; j < dw; ++j) putDensity(p + j, c, alpha, d, 1.0f, blendRGB, blendA);
  }
  return true;
}

}  // namespace

bool TMemoryGraphic::FillHueRectangle(const TRect& r, Single h, Single s, Single v, Single d,
                                      TAppearanceDirection dir, TBlendProc blendRGB,
                                      TBlendProc blendA, bool hsv) {
  return fillRamp(*this, r, d, dir, blendRGB, blendA,
                  [&](Integer p, Integer n) { return colorOf(hueAt(h, p, n, dir), s, v, hsv); });
}

bool TMemoryGraphic::FillSaturationRectangle(const TRect& r, Single h, Single v, Single d,
                                             TAppearanceDirection dir, TBlendProc blendRGB,
                                             TBlendProc blendA, bool hsv) {
  return fillRamp(*this, r, d, dir, blendRGB, blendA,
                  [&](Integer p, Integer n) { return colorOf(h, rampAt(p, n, dir), v, hsv); });
}

bool TMemoryGraphic::FillValueRectangle(const TRect& r, Single h, Single s, Single d,
                                        TAppearanceDirection dir, TBlendProc blendRGB,
                                        TBlendProc blendA, bool hsv) {
  return fillRamp(*this, r, d, dir, blendRGB, blendA,
                  [&](Integer p, Integer n) { return colorOf(h, s, rampAt(p, n, dir), hsv); });
}

namespace {

// The position along a parameter's own axis and that axis's length.
struct AxisPos {
  Integer p, n;
};
AxisPos axisOf(TAppearanceDirection dir, Integer j, Integer i, Integer dw, Integer dh) {
  return alongColumns(dir) ? AxisPos{j, dw} : AxisPos{i, dh};
}

// One of a plane's three parameters (hue, saturation, value or lightness): a constant, the hue
// turning from value along its axis, or a ramp along its axis.
struct PlaneParam {
  enum Kind { kConst, kHue, kRamp } kind;
  Single value;
  TAppearanceDirection dir;

  Single at(Integer j, Integer i, Integer dw, Integer dh) const {
    if (kind == kConst) return value;
    const AxisPos a = axisOf(dir, j, i, dw, dh);
    return kind == kHue ? hueAt(value, a.p, a.n, dir) : rampAt(a.p, a.n, dir);
  }
  // The value differs from row to row but not along a row.
  bool byRow() const { return kind != kConst && !alongColumns(dir); }
};

// The colours of the pixels are those of the plain plane fill, each pixel's colorOf(hue, s, v)
// computed from the hue step, saturation and value of its row's lists: a list running along the
// columns is made once, one running down the rows is refilled with the row's value.
bool fillPlaneSteps(TMemoryGraphic& g, const TRect& r, Single d, TBlendProc blendRGB,
                    TBlendProc blendA, bool hsv, PlaneParam hue, PlaneParam sat, PlaneParam val) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!g.CalcDrawRect(dx, dy, dw, dh, r)) return false;
  const std::size_t n = std::size_t(dw);
  std::unique_ptr<Integer[]> steps(new (std::nothrow) Integer[n]);
  std::unique_ptr<Single[]> ramps(new (std::nothrow) Single[2 * n]);
  if (!steps || !ramps) return false;
  Single* s = ramps.get();
  Single* v = ramps.get() + n;
  const Byte alpha = densityAlpha(d);
  const bool copy = IsCopyBlend(blendRGB, blendA);
  for (Integer i = 0; i < dh; ++i) {
    if (i == 0 || hue.byRow()) {
      if (hue.byRow() || hue.kind == PlaneParam::kConst) {
        std::fill_n(steps.get(), n, hueStep(hue.at(0, i, dw, dh)));
      } else {
        for (Integer j = 0; j < dw; ++j) steps[std::size_t(j)] = hueStep(hue.at(j, i, dw, dh));
      }
    }
    for (auto [p, list] : {std::pair{&sat, s}, std::pair{&val, v}}) {
      if (i > 0 && !p->byRow()) continue;
      if (p->byRow() || p->kind == PlaneParam::kConst) {
        std::fill_n(list, n, p->at(0, i, dw, dh));
      } else {
        for (Integer j = 0; j < dw; ++j) list[j] = p->at(j, i, dw, dh);
      }
    }
    PColor32 q = g.Seek(dx, dy + i);
    if (copy) {
      (hsv ? HSVStepRow : HSLStepRow)(q, steps.get(), s, v, dw, alpha);
      continue;
    }
    for (Integer j = 0; j < dw; ++j) {
      putDensity(q + j, colorAtStep(steps[std::size_t(j)], s[j], v[j], hsv), alpha, d, 1.0f,
                 blendRGB, blendA);
    }
  }
  return true;
}

}  // namespace

bool TMemoryGraphic::FillHueValueRectangle(const TRect& r, Single h, Single s, Single d,
                                           TAppearanceDirection dirH, TAppearanceDirection dirV,
                                           TBlendProc blendRGB, TBlendProc blendA, bool hsv) {
  if (!gPlainColorFills) {
    return fillPlaneSteps(*this, r, d, blendRGB, blendA, hsv, {PlaneParam::kHue, h, dirH},
                          {PlaneParam::kConst, s, dirH}, {PlaneParam::kRamp, 0, dirV});
  }
  return fillPlane(r, d, blendRGB, blendA, [&](Integer j, Integer i, Integer dw, Integer dh) {
    const AxisPos ah = axisOf(dirH, j, i, dw, dh), av = axisOf(dirV, j, i, dw, dh);
    return colorOf(hueAt(h, ah.p, ah.n, dirH), s, rampAt(av.p, av.n, dirV), hsv);
  });
}

bool TMemoryGraphic::FillHueSaturationRectangle(const TRect& r, Single h, Single v, Single d,
                                                TAppearanceDirection dirH,
                                                TAppearanceDirection dirS, TBlendProc blendRGB,
                                                TBlendProc blendA, bool hsv) {
  if (!gPlainColorFills) {
    return fillPlaneSteps(*this, r, d, blendRGB, blendA, hsv, {PlaneParam::kHue, h, dirH},
                          {PlaneParam::kRamp, 0, dirS}, {PlaneParam::kConst, v, dirS});
  }
  return fillPlane(r, d, blendRGB, blendA, [&](Integer j, Integer i, Integer dw, Integer dh) {
    const AxisPos ah = axisOf(dirH, j, i, dw, dh), as = axisOf(dirS, j, i, dw, dh);
    return colorOf(hueAt(h, ah.p, ah.n, dirH), rampAt(as.p, as.n, dirS), v, hsv);
  });
}

bool TMemoryGraphic::FillSaturationValueRectangle(const TRect& r, Single h, Single d,
                                                  TAppearanceDirection dirS,
                                                  TAppearanceDirection dirV, TBlendProc blendRGB,
                                                  TBlendProc blendA, bool hsv) {
  if (!gPlainColorFills) {
    return fillPlaneSteps(*this, r, d, blendRGB, blendA, hsv, {PlaneParam::kConst, h, dirS},
                          {PlaneParam::kRamp, 0, dirS}, {PlaneParam::kRamp, 0, dirV});
  }
  return fillPlane(r, d, blendRGB, blendA, [&](Integer j, Integer i, Integer dw, Integer dh) {
    const AxisPos as = axisOf(dirS, j, i, dw, dh), av = axisOf(dirV, j, i, dw, dh);
    return colorOf(h, rampAt(as.p, as.n, dirS), rampAt(av.p, av.n, dirV), hsv);
  });
}

namespace {

// The distance from the centre and the angle about it of pixel (x, y) of an n x n wheel.
void wheelPoint(Integer n, Integer x, Integer y, Single& dist, Single& angle) {
  const Single r = Single(n - 1) / 2.0f;
  const Single mid = Single(n) / 2.0f;
  const Single px = Single(x) - r, py = Single(y) - r;
  dist = std::sqrt(px * px + py * py);
  angle = std::atan2(mid - Single(y), Single(x) - mid);
}

// wheelPoint for every pixel of an n x n wheel, made once per size: the last size drawn on
// this thread is kept, so a wheel redrawn at its size takes no square root or arc tangent.
struct WheelGeometry {
  Integer n = 0;
  std::vector<Single> dist, angle;
  // Clamp(dist / r, 0, 1), r = (n - 1) / 2 (0 for a one-pixel wheel), and the hue steps of
  // hue + angle for the hue the steps were last made for.
  std::vector<Single> ratio;
  std::vector<Integer> steps;
  bool haveSteps = false;
  Cardinal stepsHue = 0;
};

WheelGeometry* wheelGeometry(Integer n) {
  thread_local WheelGeometry g;
  if (g.n == n) return &g;
  g.n = 0;
  g.haveSteps = false;
  const std::size_t count = std::size_t(n) * std::size_t(n);
  try {
    g.dist.resize(count);
    g.angle.resize(count);
    g.ratio.resize(count);
    g.steps.resize(count);
  } catch (const std::bad_alloc&) {
    g.dist = {};
    g.angle = {};
    g.ratio = {};
    g.steps = {};
    return nullptr;  // drawn point by point
  }
  const Single r = Single(n - 1) / 2.0f;
  std::size_t i = 0;
  for (Integer y = 0; y < n; ++y) {
    for (Integer x = 0; x < n; ++x, ++i) {
      wheelPoint(n, x, y, g.dist[i], g.angle[i]);
      g.ratio[i] = n > 1 ? std::clamp(g.dist[i] / r, 0.0f, 1.0f) : 0.0f;
    }
  }
  g.n = n;
  return &g;
}

// The wheel's geometry with the hue steps of h + angle made (nil as wheelGeometry).
const WheelGeometry* wheelSteps(Integer n, Single h) {
  WheelGeometry* g = wheelGeometry(n);
  if (g == nullptr) return nullptr;
  const Cardinal key = std::bit_cast<Cardinal>(h);
  if (g->haveSteps && g->stepsHue == key) return g;
  for (std::size_t i = 0; i < g->steps.size(); ++i) g->steps[i] = hueStep(h + g->angle[i]);
  g->haveSteps = true;
  g->stepsHue = key;
  return g;
}

// putDensity through the caller's procs, and the same with the pickers' BlendByte and BlendKeep
// called directly.
struct BlendThroughProcs {
  TBlendProc blendRGB, blendA;
  void operator()(PColor32 p, TColor32 c, Byte alpha, Single d, Single k) const {
    putDensity(p, c, alpha, d, k, blendRGB, blendA);
  }
};
struct BlendByteKeepAlpha {
  void operator()(PColor32 p, TColor32 c, Byte, Single d, Single k) const {
    const Single w = d * k;
    p->r = BlendByte(p->r, c.r, w);
    p->g = BlendByte(p->g, c.g, w);
    p->b = BlendByte(p->b, c.b, w);
  }
};
// The same, storing the colour where the weight is 1 (BlendByte at weight 1 gives the colour).
struct BlendByteKeepAlphaStore {
  void operator()(PColor32 p, TColor32 c, Byte alpha, Single d, Single k) const {
    if (d * k == 1.0f) {
      p->r = c.r;
      p->g = c.g;
      p->b = c.b;
      return;
    }
    BlendByteKeepAlpha{}(p, c, alpha, d, k);
  }
};

// Which of a wheel's saturation and value is the distance ratio; the other is constant.
enum class WheelRatio { kNone, kSaturation, kValue };

// fillWheel over a made geometry: a pixel's colour is colorOf at its hue step, with the distance
// ratio as saturation or value where asked, the colours of a row made at once.
template <class Coverage>
bool fillWheelSteps(TMemoryGraphic& g, Integer dx, Integer dy, const WheelGeometry& geo, Single d,
                    TBlendProc blendRGB, TBlendProc blendA, Coverage&& coverage, Single s, Single v,
                    WheelRatio ratio, bool hsv) {
  const Integer n = geo.n;
  const std::size_t un = std::size_t(n);
  std::unique_ptr<Single[]> consts(new (std::nothrow) Single[2 * un]);
  std::unique_ptr<TColor32[]> colors(new (std::nothrow) TColor32[un]);
  if (!consts || !colors) return false;
  Single* sConst = consts.get();
  Single* vConst = consts.get() + un;
  std::fill_n(sConst, un, s);
  std::fill_n(vConst, un, v);
  const Single r = Single(n - 1) / 2.0f;
  const Byte alpha = densityAlpha(d);
  const auto fill = [&](const auto& put) {
    for (Integer y = 0; y < n; ++y) {
      const std::size_t i0 = std::size_t(y) * un;
      const Single* ratios = geo.ratio.data() + i0;
      const Single* ss = ratio == WheelRatio::kSaturation ? ratios : sConst;
      const Single* vs = ratio == WheelRatio::kValue ? ratios : vConst;
      (hsv ? HSVStepRow : HSLStepRow)(colors.get(), geo.steps.data() + i0, ss, vs, n, alpha);
      PColor32 row = g.Seek(dx, dy + y);
      for (Integer x = 0; x < n; ++x) {
        const Single k = coverage(geo.dist[i0 + std::size_t(x)], r);
        if (k <= 0) continue;
        put(row + x, colors[std::size_t(x)], alpha, d, std::min(k, 1.0f));
      }
    }
  };
  if (blendRGB == &BlendByte && blendA == &BlendKeep) {
    fill(BlendByteKeepAlphaStore{});
  } else {
    fill(BlendThroughProcs{blendRGB, blendA});
  }
  return true;
}

}  // namespace

template <class Coverage, class ColorAt>
bool TMemoryGraphic::fillWheel(TPoint pos, Integer diameter, Single d, TBlendProc blendRGB,
                               TBlendProc blendA, Coverage&& coverage, ColorAt&& colorAt) {
  Integer dx = 0, dy = 0, n = 0;
  if (!clipSquare(pos, diameter, dx, dy, n)) return false;
  const Single r = Single(n - 1) / 2.0f;
  const Byte alpha = densityAlpha(d);
  const WheelGeometry* geo = wheelGeometry(n);
  const auto fill = [&](const auto& put) {
    std::size_t i = 0;
    for (Integer y = 0; y < n; ++y) {
      for (Integer x = 0; x < n; ++x, ++i) {
        Single dist = 0, angle = 0;
        if (geo != nullptr) {
          dist = geo->dist[i];
          angle = geo->angle[i];
        } else {
          wheelPoint(n, x, y, dist, angle);
        }
        const Single k = coverage(dist, r);
        if (k <= 0) continue;
        put(Seek(dx + x, dy + y), colorAt(angle, dist, r), alpha, d, std::min(k, 1.0f));
      }
    }
  };
  if (blendRGB == &BlendByte && blendA == &BlendKeep) {
    fill(BlendByteKeepAlpha{});
  } else {
    fill(BlendThroughProcs{blendRGB, blendA});
  }
  return true;
}

namespace {

Single discCoverage(Single dist, Single r) { return r + 1.0f - dist; }

}  // namespace

bool TMemoryGraphic::FillHueCircle(TPoint pos, Integer diameter, Single h, Single s, Single v,
                                   Single d, TBlendProc blendRGB, TBlendProc blendA, bool hsv) {
  Integer dx = 0, dy = 0, n = 0;
  if (!clipSquare(pos, diameter, dx, dy, n)) return false;
  if (const WheelGeometry* geo = gPlainColorFills ? nullptr : wheelSteps(n, h)) {
    if (fillWheelSteps(*this, dx, dy, *geo, d, blendRGB, blendA, discCoverage, s, v,
                       WheelRatio::kNone, hsv)) {
      return true;
    }
  }
  return fillWheel(pos, diameter, d, blendRGB, blendA, discCoverage,
                   [&](Single angle, Single, Single) { return colorOf(h + angle, s, v, hsv); });
}

bool TMemoryGraphic::FillHueSaturationCircle(TPoint pos, Integer diameter, Single h, Single v,
                                             Single d, TBlendProc blendRGB, TBlendProc blendA,
                                             bool hsv) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, pos.x, pos.y, diameter, diameter) || dw <= 1 || dh <= 1) {
    return false;
  }
  Integer sx = 0, sy = 0, n = 0;
  clipSquare(pos, diameter, sx, sy, n);
  if (const WheelGeometry* geo = gPlainColorFills ? nullptr : wheelSteps(n, h)) {
    if (fillWheelSteps(*this, sx, sy, *geo, d, blendRGB, blendA, discCoverage, 0, v,
                       WheelRatio::kSaturation, hsv)) {
      return true;
    }
  }
  return fillWheel(pos, diameter, d, blendRGB, blendA, discCoverage,
                   [&](Single angle, Single dist, Single r) {
                     return colorOf(h + angle, std::clamp(dist / r, 0.0f, 1.0f), v, hsv);
                   });
}

bool TMemoryGraphic::FillHueValueCircle(TPoint pos, Integer diameter, Single h, Single s, Single d,
                                        TBlendProc blendRGB, TBlendProc blendA, bool hsv) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, pos.x, pos.y, diameter, diameter) || dw <= 1 || dh <= 1) {
    return false;
  }
  Integer sx = 0, sy = 0, n = 0;
  clipSquare(pos, diameter, sx, sy, n);
  if (const WheelGeometry* geo = gPlainColorFills ? nullptr : wheelSteps(n, h)) {
    if (fillWheelSteps(*this, sx, sy, *geo, d, blendRGB, blendA, discCoverage, s, 0,
                       WheelRatio::kValue, hsv)) {
      return true;
    }
  }
  return fillWheel(pos, diameter, d, blendRGB, blendA, discCoverage,
                   [&](Single angle, Single dist, Single r) {
                     return colorOf(h + angle, s, std::clamp(dist / r, 0.0f, 1.0f), hsv);
                   });
}

bool TMemoryGraphic::DrawHueCircle(TPoint pos, Integer diameter, Integer edgeWidth, Single h,
                                   Single s, Single v, Single d, TBlendProc blendRGB,
                                   TBlendProc blendA, bool hsv) {
  Integer dx = 0, dy = 0, n = 0;
  if (!clipSquare(pos, diameter, dx, dy, n)) return false;
  if (Single(n - 1) / 2.0f - Single(edgeWidth) <= 0) {
    return FillHueCircle(pos, diameter, h, s, v, d, blendRGB, blendA, hsv);
  }
  const auto ring = [&](Single dist, Single r) {
    const Single ki = dist - (r - Single(edgeWidth));
    const Single ko = r + 1.0f - dist;
    if (ki < 0) return 0.0f;  // the hole
    if (ki > 1) return ko;
    if (ko < 0) return 0.0f;
    return ko > 1 ? ki : ko * ki;
  };
  if (const WheelGeometry* geo = gPlainColorFills ? nullptr : wheelSteps(n, h)) {
    if (fillWheelSteps(*this, dx, dy, *geo, d, blendRGB, blendA, ring, s, v, WheelRatio::kNone,
                       hsv)) {
      return true;
    }
  }
  return fillWheel(pos, diameter, d, blendRGB, blendA, ring,
                   [&](Single angle, Single, Single) { return colorOf(h + angle, s, v, hsv); });
}

}  // namespace vg::ui
