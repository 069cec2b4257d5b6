#include "brush/nibMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "brush/penShape.h"
#include "core/channel.h"
#include "support/randomNib.h"

namespace vg {
namespace {

constexpr fixp kPx = 65536;

TEST(NibMap, QuantizeAndRate) {
  struct Q {
    fixp in, out;
  } const qs[] = {{kPx, kPx},
                  {floatToFix(2.9f), floatToFix(2.875f)},
                  {floatToFix(10.3f), 10 * kPx},
                  {floatToFix(0.01f), 4096},
                  {floatToFix(3.3f), floatToFix(3.25f)}};
  for (const Q& q : qs) EXPECT_EQ(quantizeRadius(q.in), q.out) << q.in;
  const Integer rates[][2] = {{1, 2}, {2, 2},  {3, 3},  {4, 5},  {6, 5}, {7, 4},
                              {8, 2}, {25, 2}, {26, 1}, {49, 1}, {50, 1}};
  for (const auto& r : rates) EXPECT_EQ(chooseNibMapRate(r[0]), r[1]) << r[0];
}

// The share of the box inside the half-plane, by 400 × 400 sub-samples.
double sampledCoverage(double x, double y, double hw, double hh, double R) {
  const double d = std::hypot(x, y), nx = x / d, ny = y / d;
  int in = 0;
  for (int j = 0; j < 400; ++j)
    for (int i = 0; i < 400; ++i) {
      const double px = x - hw + (i + 0.5) * 2 * hw / 400, py = y - hh + (j + 0.5) * 2 * hh / 400;
      in += px * nx + py * ny <= R;
    }
  return in / 160000.0;
}

TEST(NibMap, PixelCoverage) {
  // On the rim along an axis: one half; at the centre with R >= 0.5 px: all.
  EXPECT_EQ(pixelCoverage(2 * kPx, 0, 2 * kPx, kPx / 2, kPx / 2, 2 * kPx), kPx / 2);
  EXPECT_EQ(pixelCoverage(0, 3 * kPx, 3 * kPx, kPx / 2, kPx / 2, 3 * kPx), kPx / 2);
  EXPECT_EQ(pixelCoverage(0, 0, 0, kPx / 2, kPx / 2, kPx / 2), kPx);
  // The general case against sub-samples of the same half-plane.
  const double pts[][3] = {{1.2, 0.9, 1.5}, {-2.3, 1.7, 2.8},  {0.6, -0.7, 0.9},
                           {5, 5, 7.2},     {-3.1, -0.4, 3.0}, {20, 13, 24}};
  for (const auto& p : pts) {
    const fixp x = floatToFix(Single(p[0])), y = floatToFix(Single(p[1]));
    const fixp d = floatToFix(Single(std::hypot(p[0], p[1])));
    const Integer got = pixelCoverage(x, y, d, kPx / 2, kPx / 2, floatToFix(Single(p[2])));
    EXPECT_NEAR(got / 65536.0, sampledCoverage(p[0], p[1], 0.5, 0.5, p[2]), 0.01)
        << p[0] << "," << p[1];
  }
}

TEST(NibMap, RoundMapsSizesAndArea) {
  CGradeMapObj grade(1024);
  CPenShape shape(&grade);
  ASSERT_TRUE(shape.buildRound(kPx));
  EXPECT_EQ(shape.mapPixels(), (sSize{3, 3}));
  EXPECT_EQ(shape.getRate(), 3);
  EXPECT_EQ(shape.mapCells(), (sSize{9, 9}));
  ASSERT_TRUE(shape.buildRound(2 * kPx));
  EXPECT_EQ(shape.mapPixels(), (sSize{5, 5}));
  EXPECT_EQ(shape.mapCells(), (sSize{25, 25}));
  // The area map sums to the disc's area (in cells of 1 / rate² px); the straight rim of the
  // coverage overshoots a little on small discs.
  shape.switchAreaMap(true);
  for (Single r : {2.0f, 6.5f, 17.0f}) {
    ASSERT_TRUE(shape.buildRound(floatToFix(r)));
    const sSize z = shape.mapCells();
    double sum = 0;
    for (Integer c = 0; c < z.x * z.y; ++c) sum += shape.areaCells()[c] / 65536.0;
    const double rate = shape.getRate();
    EXPECT_NEAR(sum / (rate * rate), std::numbers::pi * r * r, 0.03 * std::numbers::pi * r * r)
        << r;
    // The centre is nearly full ink (its cell lies half a cell off the centre on the linear
    // profile), one map width away nothing.
    EXPECT_GT(shape.getValueCenter(0, 0), 230 * kPx);
    EXPECT_EQ(shape.getValueCenter(z.x / shape.getRate() * kPx, 0), 0);
  }
  // Too large: False, the previous maps stay.
  const sSize before = shape.mapCells();
  EXPECT_FALSE(shape.buildRound(513 * kPx));
  EXPECT_TRUE(shape.isEnable());
  EXPECT_EQ(shape.mapCells(), before);
  // Unchanged parameters rebuild nothing; a switch forces the next build.
  EXPECT_TRUE(shape.buildRound(floatToFix(17.0f)));
  EXPECT_TRUE(shape.switchGradeMap(false));
  EXPECT_FALSE(shape.isEnable());
  EXPECT_TRUE(shape.buildRound(floatToFix(17.0f)));
  EXPECT_EQ(shape.getValueCenter(0, 0), 255 * kPx);  // full density without the profile
}

TEST(NibMap, EllipseIsTheTurnedCircle) {
  CGradeMapObj grade(1024);
  CPenShape shape(&grade);
  shape.switchAreaMap(true);
  ASSERT_TRUE(shape.buildEllipse(8 * kPx, 50, 90));
  // Turned by 90 degrees the long axis is vertical: 7 px up is ink, 7 px across is not.
  EXPECT_GT(shape.getValueCenter(0, 7 * kPx), 0);
  EXPECT_EQ(shape.getValueCenter(7 * kPx, 0), 0);
  EXPECT_GT(shape.getValueCenter(3 * kPx, 0), 0);
  const sSize z = shape.mapCells();
  double sum = 0;
  for (Integer c = 0; c < z.x * z.y; ++c) sum += shape.areaCells()[c] / 65536.0;
  const double rate = shape.getRate();
  EXPECT_NEAR(sum / (rate * rate), std::numbers::pi * 8 * 4, 0.03 * std::numbers::pi * 32);
  EXPECT_FALSE(shape.buildEllipse(600 * kPx, 50, 0));
}

TEST(NibMap, ImageNibSizesAndInk) {
  CGradeMapObj grade(1024);
  CPenShape shape(&grade);
  for (Integer side : {4, 5, 10, 11}) {
    TChannel img(side, side);
    img.PixelFill(0);  // all ink
    CPenShapeObj nib;
    nib.enable = true;
    nib.Fid = side;
    nib.setImage(&img, true);
    ASSERT_TRUE(shape.buildImage(&nib, false)) << side;
    EXPECT_EQ(shape.mapPixels().x, side % 2 ? side : side + 1) << side;
    EXPECT_GT(shape.getValueCenter(0, 0), 0) << side;
  }
  // Half ink: the ink side has density, the blank side none.
  TChannel img(20, 20);
  img.PixelFill(255);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 10; ++x) *img.at(x, y) = 0;
  CPenShapeObj nib;
  nib.enable = true;
  nib.setImage(&img, true);
  shape.switchRadiusMap(false);
  ASSERT_TRUE(shape.buildImage(&nib, false));
  EXPECT_EQ(shape.getValueCenter(-5 * kPx, 0), 255 * kPx);
  EXPECT_EQ(shape.getValueCenter(5 * kPx, 0), 0);
  EXPECT_TRUE(shape.buildImage(&nib, false));  // same nib: nothing to do
  CPenShapeObj round;
  EXPECT_FALSE(shape.buildImage(&round, false));
  EXPECT_FALSE(shape.buildImage(nullptr, true));
}

// buildImage copies back the maps it sampled before for the same zoom, flattening, angle and
// picture; every map must equal the one sampled afresh, over random pictures (also changed in
// place between dabs), zooms that come again, flattenings, angles and profiles.
TEST(NibMap, KeptImageMapsEqualPlainSampling) {
  test::Rng rng{20261215};
  CGradeMapObj grade(1024);
  CPenShape kept(&grade), plain(&grade);
  CPenShapeObj nib;
  nib.enable = true;
  for (int round = 0; round < 24; ++round) {
    test::stepNib(nib, rng, test::NibStep(round % 4), round == 0);
    if (HasFatalFailure()) return;
    const bool radius = round % 4 != 3, area = round % 5 != 4;
    kept.switchRadiusMap(radius);
    plain.switchRadiusMap(radius);
    kept.switchAreaMap(area);
    plain.switchAreaMap(area);
    // Few zooms, so that maps kept in an earlier round meet another flattening or angle.
    const Integer zooms[] = {7, 23, 60, 150, 260, test::pickIn(rng, 1, 300)};
    for (int dab = 0; dab < 24; ++dab) {
      nib.changeZoom(zooms[test::pickIn(rng, 0, 5)]);
      const bool force = dab == 0 || test::pickIn(rng, 0, 3) == 0;
      ASSERT_EQ(kept.buildImage(&nib, force), plain.buildImagePlain(&nib, force));
      ASSERT_EQ(kept.mapCells().x, plain.mapCells().x);
      ASSERT_EQ(kept.mapCells().y, plain.mapCells().y);
      ASSERT_EQ(kept.getRate(), plain.getRate());
      ASSERT_EQ(kept.getCenter().x, plain.getCenter().x);
      ASSERT_EQ(kept.getCenter().y, plain.getCenter().y);
      ASSERT_EQ(kept.ShapeSize().x, plain.ShapeSize().x);
      ASSERT_EQ(kept.ShapeSize().y, plain.ShapeSize().y);
      const std::size_t n = std::size_t(kept.mapCells().x) * kept.mapCells().y;
      for (std::size_t c = 0; c < n; ++c) {
        ASSERT_EQ(kept.radiusCells()[c], plain.radiusCells()[c]) << round << " " << dab;
        ASSERT_EQ(kept.areaCells()[c], plain.areaCells()[c]) << round << " " << dab;
        ASSERT_EQ(kept.dataCells()[c], plain.dataCells()[c]) << round << " " << dab;
      }
    }
  }
}

}  // namespace
}  // namespace vg
