/*
 * Picks two neighbouring pyramid levels and their blend weight, turns the dab's rectangle into
 * four side lines, cuts those with a sub-row and samples a level in fixed point. makeNibRect has
 * to run before nibRectSpan, which works on the sides and half extents it stores. Nothing is kept
 * between calls, and a false answer leaves the out parameters untouched.
 */
#include "brush/nibPattern.h"

#include <algorithm>
#include <cmath>

#include "core/channel.h"

namespace vg {

namespace {

// Height level inside one list: halve the roundness' shortfall until it reaches 1.
TChannel* heightLevel(const std::vector<TChannel*>& list, Single q) {
  // With q = 0.3, v goes 0.6, 1.2 and k ends at 2. A q of zero or less never reaches 1 and stops
  // at the last level. The list must not be empty, or size() - 1 wraps.
  std::size_t k = 0;
  Single v = q;
  while (v < 1.0f) {
    v = v * 2.0f;
    if (k == list.size() - 1) break;
    ++k;
  }
  return list[k];
}

bool usable(const std::vector<TChannel*>& list) {
  return !list.empty() &&
         std::all_of(list.begin(), list.end(), [](TChannel* c) { return c != nullptr; });
}

}  // namespace

bool chooseNibPatternLevels(const TNibRipmap& P, Single ANibPatternWidth, Single D, Single q,
                            TNibPatternLevels& out) {
  if (P.empty() || !usable(P[0])) return false;
  const Single d2 = std::max(D, 2.0f);
  std::size_t i = 0;
  const std::vector<TChannel*>* big = &P[0];
  const std::vector<TChannel*>* small = &P[0];
  Single t = d2;
  // For a pattern width of 100 and D = 30, t goes 30, 60, 120: small ends as P[2] and big as P[1].
  // If those are 25 and 50 wide, ratio is (30 - 25) / (50 - 25) = 0.2.
  while (ANibPatternWidth >= t && i < P.size() - 1) {
    t = t * 2.0f;
    ++i;
    big = small;
    small = &P[i];
  }
  if (!usable(*big) || !usable(*small)) return false;

  Single ratio = 1.0f;
  if (big != small) {
    const Single ws = static_cast<Single>((*small)[0]->Width());
    const Single wb = static_cast<Single>((*big)[0]->Width());
    // Two levels of the same width (a side halved down to 1) would divide by zero; the big
    // one alone is then the same image.
    ratio = (wb != ws) ? (d2 - ws) / (wb - ws) : 1.0f;
  }
  out.small = heightLevel(*small, q);
  out.big = heightLevel(*big, q);
  out.ratio = ratio;
  return true;
}

TNibRect makeNibRect(Single a, Single e, Single c, Single s) {
  TNibRect r;
  r.halfWidth = std::max(std::fabs(a * c - e * s), std::fabs(a * c + e * s));
  r.halfHeight = std::max(std::fabs(a * s + e * c), std::fabs(a * s - e * c));
  const Single cu[4] = {a, -a, -a, a};
  const Single cv[4] = {e, e, -e, -e};
  Single px[4], py[4];
  for (int k = 0; k < 4; ++k) {
    px[k] = cu[k] * c - cv[k] * s;
    py[k] = cu[k] * s + cv[k] * c;
  }
  for (int k = 0; k < 4; ++k) {
    const int n = (k + 1) & 3;
    TNibRectSide& sd = r.side[k];
    sd.lowY = std::min(py[k], py[n]);
    sd.highY = std::max(py[k], py[n]);
    if (px[k] == px[n]) {
      sd.vertical = true;
      sd.intercept = px[k];
    } else {
      sd.slope = (py[n] - py[k]) / (px[n] - px[k]);
      sd.intercept = py[k] - sd.slope * px[k];
    }
  }
  return r;
}

bool nibRectSpan(const TNibRect& rect, Single Y, Single& xl, Single& xr) {
  if (!(Y >= -rect.halfHeight && Y <= rect.halfHeight)) return false;
  // With halfWidth above 0 the span starts inside out, so meeting no side leaves l > rt and the
  // last test refuses it.
  Single l = rect.halfWidth, rt = -rect.halfWidth;
  for (const TNibRectSide& sd : rect.side) {
    Single x;
    // A vertical side belongs to an unturned rectangle, whose height the first test has already
    // checked.
    if (sd.vertical) {
      x = sd.intercept;
    } else if (sd.slope != 0.0f && sd.lowY < Y && Y <= sd.highY) {
      x = (Y - sd.intercept) / sd.slope;
    } else {
      continue;
    }
    l = std::min(l, x);
    rt = std::max(rt, x);
  }
  if (!(l <= rt)) return false;
  xl = l;
  xr = rt;
  return true;
}

Cardinal sampleNibFixed(const TChannel& level, std::int64_t U, std::int64_t V) {
  // Floor and ceiling: U = 98304 (1.5) reads columns 1 and 2 with fx = 32768, while a whole
  // coordinate reads one column twice.
  const std::int64_t x0 = U >> 16, x1 = (U + 65535) >> 16;
  const std::int64_t y0 = V >> 16, y1 = (V + 65535) >> 16;
  const std::int64_t w = level.Width(), h = level.Height();
  auto texel = [&](std::int64_t x, std::int64_t y) -> std::int64_t {
    if (x < 0 || x >= w || y < 0 || y >= h) return 255;
    return *level.at(static_cast<Integer>(x), static_cast<Integer>(y));
  };
  const std::int64_t fx = (U < 0 ? -U : U) & 65535;
  const std::int64_t fy = (V < 0 ? -V : V) & 65535;
  // The shift drops the fraction: texels 100 and 201 at fx = 32768 give 150.
  const std::int64_t top = (texel(x0, y0) * (65536 - fx) + texel(x1, y0) * fx) >> 16;
  const std::int64_t bottom = (texel(x0, y1) * (65536 - fx) + texel(x1, y1) * fx) >> 16;
  return static_cast<Cardinal>((top * (65536 - fy) + fy * bottom) >> 16);
}

}  // namespace vg
