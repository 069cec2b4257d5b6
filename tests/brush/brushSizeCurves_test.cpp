/*
 * Checks the curves that turn brush sizes, nib radii, zooms and nib scales into slider positions
 * and back. Each pair of functions is tested at known points, and most also by a round trip, so
 * changing one direction means changing its inverse too.
 */
#include "brush/brushSizeCurves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brush/paintParam.h"

namespace vg {
namespace {

TEST(BrushSizeSteps, TheTableAscendsThroughItsFortySixSizes) {
  EXPECT_FLOAT_EQ(kBrushSizeSteps.front(), 0.1f);
  EXPECT_FLOAT_EQ(kBrushSizeSteps.back(), 1000.0f);
  for (size_t i = 1; i < kBrushSizeSteps.size(); ++i)
    EXPECT_LT(kBrushSizeSteps[i - 1], kBrushSizeSteps[i]) << i;
}

TEST(BrushSizeSteps, StepUpAndDownFromTheRoundedSize) {
  struct Case {
    Single size, up, down;
  };
  // A size is rounded before the step, so 2.004 moves like 2. At 1000 there is no larger step and
  // the size stays, while 1200, above the table, is returned unchanged both ways.
  for (const Case c :
       {Case{2.0f, 2.5f, 1.75f}, Case{2.004f, 2.5f, 1.75f}, Case{1000, 1000, 900},
        Case{1200, 1200, 1200}, Case{0.3f, 0.5f, 0.1f}, Case{0.2f, 0.3f, 0.1f},
        Case{0.1f, 0.3f, 0.1f}, Case{0.05f, 0.1f, 0.1f}, Case{12, 15, 10}, Case{100, 150, 90}}) {
    SCOPED_TRACE(c.size);
    EXPECT_FLOAT_EQ(NextBrushSize(c.size), c.up);
    EXPECT_FLOAT_EQ(PrevBrushSize(c.size), c.down);
  }
}

TEST(BrushSizeSlider, QuadraticBelowAHundredAndStretchedToTheLimitAbove) {
  // Above 100 the position is 1 + sqrt((size - 100) / (limit - 100)), here 1 + sqrt(200 / 900) =
  // 1.4714. Up to 100 it is sqrt(size / 100), so 25 sits at 0.5 whatever the limit.
  EXPECT_NEAR(BrushSizeToSliderPosition(300, 1000), 1.4714f, 1e-4);
  EXPECT_NEAR(BrushSizeSliderToSize(BrushSizeToSliderPosition(300, 1000), 1000), 300, 1e-3);
  EXPECT_FLOAT_EQ(BrushSizeToSliderPosition(100, 1000), 1);
  EXPECT_FLOAT_EQ(BrushSizeToSliderPosition(25, 400), 0.5f);
  EXPECT_FLOAT_EQ(BrushSizeSliderToSize(0.5f, 1000), 25);
  EXPECT_FLOAT_EQ(BrushSizeSliderToSize(2, 1000), 1000);
  EXPECT_FLOAT_EQ(BrushSizeSliderToSize(2, 400), 400);
}

TEST(NibRadiusCurve, EndsAndRoundTrip) {
  EXPECT_NEAR(NibRadiusInFilter(0), 0, 1e-7);
  EXPECT_NEAR(NibRadiusInFilter(1), 0.99925f, 1e-5);
  EXPECT_NEAR(NibRadiusOutFilter(1), 1.0012f, 1e-4);
  EXPECT_FLOAT_EQ(NibRadiusInFilter(-3), NibRadiusInFilter(0));
  for (Single p = 0; p <= 1; p += 0.05f)
    EXPECT_NEAR(NibRadiusOutFilter(NibRadiusInFilter(p)), p, 2e-5) << p;
}

TEST(ZoomCurve, ZoomOneSitsAtTheMiddle) {
  // The linear share of zoom 1 in the range 0.03125 to 32, about 0.0303, which the curve must lift
  // to the middle.
  const Single p1 = (1 - 0.03125f) / 31.96875f;
  EXPECT_NEAR(ZoomInFilter(p1), 0.5f, 1e-6);
  EXPECT_NEAR(ZoomOutFilter(0.5f), p1, 1e-6);
}

// The scale curve divides by 1 - lo and has a pole where lo >= 1 or hi <= 1: nibs that small or
// that large map linearly; every range stays finite, monotone and round-trips.
TEST(NibScaleCurve, EveryNibSizeGivesAFiniteMonotoneRoundTrip) {
  EXPECT_NEAR(NibScaleInFilter((1 - 0.01f) / (5 - 0.01f), 0.01f, 5), 0.5f, 1e-6);
  EXPECT_NEAR(NibScaleOutFilter(0.5f, 0.01f, 5), (1 - 0.01f) / (5 - 0.01f), 1e-6);
  for (const sSize size :
       {sSize{4, 4}, sSize{2, 2}, sSize{600, 600}, sSize{2, 1024}, sSize{100, 50}, sSize{64, 64}}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    Single lo = 0, hi = 0;
    getShapeImageScaleRange(lo, hi, size);
    Single last = -1;
    // The slack above 1 keeps the rounding of repeated additions from dropping the last step at p
    // = 1.
    for (Single p = 0; p <= 1.0001f; p += 0.02f) {
      const Single s = NibScaleInFilter(p, lo, hi);
      ASSERT_TRUE(std::isfinite(s)) << p;
      EXPECT_GE(s, last) << p;
      EXPECT_GE(s, 0);
      EXPECT_LE(s, 1);
      last = s;
      EXPECT_NEAR(NibScaleOutFilter(s, lo, hi), p, 1e-4) << p;
    }
    // Only when scale 1 lies strictly inside the range is there a point to pin to the middle;
    // otherwise its share would fall on or outside the ends.
    if (lo < 1 && 1 < hi) {
      EXPECT_NEAR(NibScaleInFilter((1 - lo) / (hi - lo), lo, hi), 0.5f, 1e-5);
    }
  }
}

}  // namespace
}  // namespace vg
