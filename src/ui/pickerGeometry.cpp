/*
 * Computes where the picker parts lie, turns points into colour components and turns components
 * back into marker positions. The layouts inset their parts by about half a marker so that a
 * marker can sit on an edge value. The mappings divide by a part's size less one, which makes its
 * last pixel reach the end of the range. They check the size first and leave the outputs untouched
 * when they answer false.
 */
#include "ui/pickerGeometry.h"

#include <algorithm>
#include <cmath>

namespace vg::ui {
namespace {

constexpr Single kLimit = 1073741824.0f;  // 2^30

bool finite(Single v) { return std::isfinite(v); }

}  // namespace

Integer TruncSafe(Single x) {
  // Only NaN differs from itself. It has to go before the clamp, and the clamp before the cast,
  // because converting an out-of-range float is undefined.
  if (!(x == x)) return 0;
  return Integer(std::clamp(x, -kLimit, kLimit));
}
Integer FloorSafe(Single x) { return TruncSafe(std::floor(x)); }
Integer CeilSafe(Single x) { return TruncSafe(std::ceil(x)); }

// --- plane and bar

TPlaneBarLayout PlaneBarLayout(Integer width, Integer height, Integer markerHalf) {
  TPlaneBarLayout l;
  // The 18 extra columns hold a gap of 3, the bar's 11 and 4 spare. A 218 x 200 control with
  // markerHalf 5 gives ah 200, a square over 5..195 and a bar over 203..214.
  l.aw = std::min(width, height + 18);
  l.ah = l.aw - 18;
  l.margin = {(width - l.aw) / 2, (height - l.ah) / 2};
  const Integer side = l.ah - 2 * markerHalf;
  l.square = BoundsRect(markerHalf, markerHalf, side, side);
  l.bar = BoundsRect(l.ah + 3, markerHalf, 11, side);
  return l;
}

bool PlaneSquareValue(const TRect& square, Integer qx, Integer qy, bool hueAxis, Single& x,
                      Single& y) {
  if (!PartTakesInput(square)) return false;
  const double dx = qx - square.x0, dy = qy - square.y0;
  const double wd = RectWidth(square) - 1, hd = RectHeight(square) - 1;
  // Points outside the square take the nearest edge's value.
  x = hueAxis ? Single(std::clamp(dx * kTwoPi / wd, 0.0, kTwoPi))
              : Single(std::clamp(dx / wd, 0.0, 1.0));
  y = Single(std::clamp(1 - dy / hd, 0.0, 1.0));
  return true;
}

bool PlaneBarValue(const TRect& bar, Integer qy, bool hueBar, Single& v) {
  if (!PartTakesInput(bar)) return false;
  const double dy = qy - bar.y0, e = RectHeight(bar) - 1;
  v = hueBar ? Single(std::clamp(kTwoPi - dy * kTwoPi / e, 0.0, kTwoPi))
             : Single(std::clamp(1 - dy / e, 0.0, 1.0));
  return true;
}

Integer AxisMarker(Integer e, Single pos) {
  // pos is already in pixels and is rounded to the nearest one. With e = 189, 189.6 rounds to 190
  // and wraps to 1, while -3 becomes 186; only one e is corrected.
  Integer p = FloorSafe(pos + 0.5f);
  if (p < 0) {
    p += e;
  } else if (p > e) {
    p -= e;
  }
  return p;
}

// --- sliders

TSliderLayout SliderLayout(Integer width, Integer height, Integer markerWidth) {
  TSliderLayout l;
  const Integer sp = kSliderSpacing;
  // These minimums keep the bars at least one pixel wide; a smaller control gets a negative
  // margin.
  l.aw = std::max(width, markerWidth + 1);
  l.ah = std::max(height, 3 * sp);
  l.margin = {(width - l.aw) / 2, (height - l.ah) / 2};
  const Integer h = markerWidth / 2, bw = l.aw - 2 * h;
  // The bars cover rows 5..21, 24..40 and 43..59, bottom edges excluded.
  for (Integer k = 0; k < 3; ++k) l.bars[k] = BoundsRect(h, k * sp + 5, bw, sp - 3);
  l.area = BoundsRect(h, 3 * sp + 5, bw, l.ah - 3 * sp - 9);
  return l;
}

TRect SliderGradientRect(const TRect& bar, Integer markerHeight) {
  return {bar.x0, bar.y0, bar.x1, bar.y1 - (markerHeight + 2)};
}

Integer SliderBarAt(const TSliderLayout& layout, Integer y) {
  for (Integer k = 0; k < 3; ++k) {
    // Counting y1 itself makes the bands meet without overlap: 3..21, 22..40 and 41..59.
    if (layout.bars[k].y0 - 2 <= y && y <= layout.bars[k].y1) return k;
  }
  return -1;
}

bool SliderBarValue(const TRect& bar, Integer x, bool hueBar, Single& t) {
  if (!PartTakesInput(bar)) return false;
  double v = std::clamp(double(x - bar.x0) / double(RectWidth(bar) - 1), 0.0, 1.0);
  if (hueBar) v *= kTwoPi;
  t = Single(v);
  return true;
}

Integer SliderMarkerLeft(const TRect& bar, Single fraction, Integer markerWidth) {
  // Adding 0.5 before truncation rounds to the nearest pixel; half the marker is then taken off to
  // centre it there.
  return bar.x0 + TruncSafe(fraction * Single(RectWidth(bar) - 1) + 0.5f) - markerWidth / 2;
}

// --- hue ring with an area

TTriangleLayout TriangleLayout(Integer width, Integer height, Integer markerWidth, bool hsl) {
  TTriangleLayout l;
  const Integer aw = l.aw = std::min(width, height);
  l.margin = {(width - aw) / 2, (height - aw) / 2};
  l.ring = aw / 8;
  // r is in doubled units, a diameter rather than a radius, hence the halving below. For aw = 200
  // and a marker of 11 it is 138, and the HSV square spans 51..148 both ways.
  const Integer r = aw - aw / 4 - markerWidth - 1;
  if (!hsl) {
    const Single t = 2.356194496154785f;  // 3pi/4
    const Single c = std::cos(t) * Single(r), s = std::sin(t) * Single(r);
    l.area = {CeilSafe(Single(aw) + c) / 2, CeilSafe(Single(aw) - s) / 2,
              FloorSafe(Single(aw) - c) / 2, FloorSafe(Single(aw) + s) / 2};
  } else {
    // The corners lie 120 degrees to either side of an apex that points right, at (aw + r) / 2.
    const Single t = 2.094395160675049f;  // 2pi/3
    const Single s = std::sin(t) * Single(r);
    const double left = std::ceil(double(aw) + std::cos(double(t)) * double(r));
    l.area = {Integer(std::clamp(left, -1e9, 1e9)) / 2, CeilSafe(Single(aw) - s) / 2, (aw + r) / 2,
              FloorSafe(Single(aw) + s) / 2};
  }
  return l;
}

Single RingHue(Integer aw, Integer x, Integer y) {
  // Doubled coordinates keep the centre exact for an odd aw. Screen y grows downwards, hence the
  // minus; the result is in -pi..pi, negative in the lower half.
  return std::atan2(-Single(2 * y - aw), Single(2 * x - aw));
}

Integer TrianglePartAt(Integer aw, Integer x, Integer y) {
  if (x < 0 || y < 0) return 0;
  const double dx = 2.0 * x - aw, dy = 2.0 * y - aw;
  const double d = std::sqrt(dx * dx + dy * dy);
  // The whole disc inside the ring counts as the area, even beside the square or triangle. For aw
  // = 200 the doubled distance is below 149 here and up to 200 on the ring.
  if (d < aw - aw / 4 - 1) return 1;
  if (d <= aw) return 2;
  return 0;
}

bool TriangleAreaValue(const TRect& box, Integer xi, Integer yi, bool hsl, Single& s, Single& v) {
  if (!PartTakesInput(box)) return false;
  const Single x = Single(xi), y = Single(yi);
  const Single w1 = Single(RectWidth(box) - 1), h1 = Single(RectHeight(box) - 1);
  Single S = 0, L = 0;
  if (!hsl) {
    S = std::clamp(x / w1, 0.0f, 1.0f);
    L = std::clamp(y / h1, 0.0f, 1.0f);
  } else {
    const Single w2 = 2 * w1;
    // At column x the triangle spans heights k to h1 - k, narrowing to the apex at x = w1.
    const Single k = x * h1 / w2;
    if (x >= 0 && k <= y && y <= h1 - k) {
      L = y / h1;
      const Single m = 0.5f - std::fabs(0.5f - L);
      // m * w2 is the triangle's width at this height. With w1 = h1 = 100, the point (50, 50)
      // gives L 0.5 and S 0.5. At the two left corners m is 0, and the test avoids 0 / 0.
      S = m == 0 ? 0.0f : x / (m * w2);
    } else if (x <= 0) {
      S = 0;
      L = std::clamp(y / h1, 0.0f, 1.0f);
    } else {
      const Single t = x * w2 / h1;
      const Single u = w1 * w2 / h1, half = h1 / 2;
      // Beyond the perpendiculars to the slanted edges at their ends the nearest point is a
      // corner: first the bottom one, then the top one, then the apex.
      if (y <= -t) {
        S = 0;
        L = 0;
      } else if (y >= h1 + t) {
        S = 0;
        L = 1;
      } else if (t - u >= y - half && y - half >= u - t) {
        S = 1;
        L = 0.5f;
      } else {
        const Single den = h1 * h1 + w2 * w2;
        if (y <= half) {
          // Projects the point onto the lower slanted edge. With w1 = h1 = 100, (50, 0) gives L =
          // 10000 / 50000 = 0.2 and S = 50 / 40, which the cap below brings to 1.
          L = (y * h1 + x * w2) / den;
          S = x / (L * w2);
        } else {
          L = (y * h1 + (w2 - x) * w2) / den;
          S = x / (w2 - L * w2);
        }
        S = std::min(S, 1.0f);
      }
    }
  }
  if (!finite(S) || !finite(L)) return false;
  s = S;
  v = L;
  return true;
}

TPoint RingMarker(Integer aw, Single h, Integer markerWidth, Integer markerHeight) {
  // In doubled units, taking aw / 8 off the diameter aims near the middle of the ring's band.
  const Single r = Single(aw - aw / 8 - 4);
  return {(aw - markerWidth + CeilSafe(std::cos(h) * r) + 1) / 2,
          (aw - markerHeight - CeilSafe(std::sin(h) * r) + 1) / 2};
}

TPoint TriangleAreaMarker(const TRect& box, Single s, Single v, bool hsl, Integer markerWidth) {
  const Single w1 = Single(RectWidth(box) - 1), h1 = Single(RectHeight(box) - 1);
  // Inverse of the mapping inside the triangle: s scales the width available at height v.
  const Single fx = hsl ? s * 2 * std::min(v, 1 - v) * w1 : s * w1;
  const Single fy = v * h1;
  return {box.x0 + TruncSafe(fx) - markerWidth / 2, box.y1 - TruncSafe(fy) - markerWidth / 2 - 1};
}

// --- disc and bar

bool CircleValue(Integer ah, Integer markerWidth, Integer x, Integer y, Single& h, Single& r) {
  const Integer d = ah - markerWidth;  // the disc's side less one
  if (ah - 2 * (markerWidth / 2) < 2 || d < 1) return false;
  const double dx = 2.0 * x - ah, dy = 2.0 * y - ah;
  const double fx = dx / d, fy = dy / d;
  // Outside the disc the radius stops at 1 while the hue still follows the angle.
  r = Single(std::clamp(std::sqrt(fx * fx + fy * fy), 0.0, 1.0));
  h = std::atan2(-Single(dy), Single(dx));
  return true;
}

bool CircleBarValue(const TRect& bar, Integer y, Single& v) {
  if (!PartTakesInput(bar)) return false;
  v = Single(std::clamp(double(bar.y1 - y - 1) / double(RectHeight(bar) - 1), 0.0, 1.0));
  return true;
}

TPoint CircleMarker(Integer ah, Integer markerWidth, Integer markerHeight, Single h, Single r) {
  // For ah = 200, an 11 pixel marker and r = 0, both coordinates come to 95, so the marker covers
  // 95..105 around the centre at 100.
  const Single e = Single(ah - 2 * (markerWidth / 2) - 1) * r;
  return {TruncSafe((Single(ah - markerWidth) + std::cos(h) * e) / 2 + 0.5f),
          TruncSafe((Single(ah - markerHeight) - std::sin(h) * e) / 2 + 0.5f)};
}

}  // namespace vg::ui
