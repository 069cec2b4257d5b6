/*
 * Converts brush sizes, nib scales and zoom to slider positions and back, and steps sizes through
 * a fixed table. Each slider curve is paired with its algebraic inverse, so a change to one must
 * be matched in the other. The In filters turn the linear position into the real quantity, then
 * apply a quotient of two linear terms.
 */
#include "brush/brushSizeCurves.h"

#include <algorithm>
#include <cmath>

namespace vg {

// clang-format off
const std::array<Single, 46> kBrushSizeSteps = {
    0.1f, 0.3f, 0.5f, 0.75f,
    1, 1.25f, 1.5f, 1.75f, 2,
    2.5f, 3, 3.5f, 4, 4.5f, 5,
    6, 7, 8, 9, 10,
    15, 20, 25, 30, 35, 40, 45, 50,
    60, 70, 80, 90, 100,
    150, 200, 250, 300, 350, 400, 450, 500,
    600, 700, 800, 900, 1000,
};
// clang-format on

namespace {

Single clamp01(Single v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Hundredths, ties to even (the default rounding mode of nearbyint).
Single roundedSize(Single size) { return Single(std::nearbyint(double(size) * 100) / 100); }

}  // namespace

Single NextBrushSize(Single size) {
  // Rounding makes a size a hair off a step count as that step: 9.999 becomes 10 and moves on to
  // 15.
  const Single r = roundedSize(size);
  for (Single step : kBrushSizeSteps) {
    if (step > r) return step;
  }
  return size;
}

Single PrevBrushSize(Single size) {
  const Single r = roundedSize(size);
  for (size_t i = 0; i < kBrushSizeSteps.size(); ++i) {
    if (kBrushSizeSteps[i] >= r) return kBrushSizeSteps[i == 0 ? 0 : i - 1];
  }
  return size;
}

Single BrushSizeSliderToSize(Single position, Single limit) {
  if (position <= 1) return 100 * position * position;
  // Both pieces give 100 at position 1; with limit 500, position 1.5 gives 100 + 0.25 × 400 = 200.
  const Single d = position - 1;
  return 100 + d * d * (limit - 100);
}

Single BrushSizeToSliderPosition(Single size, Single limit) {
  if (size <= 100) return std::sqrt(std::max(size, 0.0f) / 100);
  // Without a span above 100 the division below has no meaning, so larger sizes sit at 1.
  if (limit <= 100) return 1;
  return 1 + std::sqrt((size - 100) / (limit - 100));
}

Single NibRadiusInFilter(Single p) {
  const Single b = Single(499.9 * double(clamp01(p)) + 0.1);
  return Single((800.0 * b - 80) / (301.0 * b + 249720));
}

Single NibRadiusOutFilter(Single s) {
  const double c = clamp01(s);
  // NibRadiusInFilter's quotient solved for the radius; as c is at most 1, the divisor stays at
  // 499 or more.
  const double v = (249720 * c + 80) / (800 - 301 * c);
  return Single((v - 0.1) / 499.9);
}

Single NibScaleInFilter(Single p, Single lo, Single hi) {
  p = clamp01(p);
  if (!(lo < 1 && 1 < hi)) return p;
  const double f = double(p) * (hi - lo) + lo;
  // This factor puts scale 1 at 0.5: for lo 0.5 and hi 3, g is 4, and p 0.2 gives f 1 and 2 / 4.
  const double g = (double(hi) - 1) / (1 - double(lo));
  return Single((f * g - g * lo) / (f * (g - 1) + hi - g * lo));
}

Single NibScaleOutFilter(Single s, Single lo, Single hi) {
  s = clamp01(s);
  if (!(lo < 1 && 1 < hi)) return s;
  const double g = (double(hi) - 1) / (1 - double(lo));
  const double f = (s * (hi - g * lo) + g * lo) / (g - s * (g - 1));
  return Single((f - lo) / (double(hi) - lo));
}

Single ZoomInFilter(Single p) {
  const double b = 31.96875 * clamp01(p) + 0.03125;
  return Single((32 * b - 1) / (31 * b + 31));
}

Single ZoomOutFilter(Single s) {
  const double c = clamp01(s);
  const double z = (31 * c + 1) / (32 - 31 * c);
  return Single((z - 0.03125) / 31.96875);
}

}  // namespace vg
