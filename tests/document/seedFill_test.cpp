#include "document/seedFill.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/TrueCnvs.h"
#include "core/vch.h"

namespace vg {
namespace {

std::vector<Byte> seedCoverage(const TChannel& c) {
  std::vector<Byte> v;
  for (Integer y = 0; y < c.Height(); ++y) v.insert(v.end(), c.at(0, y), c.at(0, y) + c.Width());
  return v;
}

// A row of pixels, filled from x = 0 with the given limit; answers the hard-edged coverage.
std::vector<Byte> seedRow(const std::vector<Cardinal>& row, Integer limit,
                          bool* started = nullptr) {
  const Integer w = Integer(row.size());
  TMTC img(w, 1);
  for (Integer x = 0; x < w; ++x) img.seekPixel(x, 0)->setWord(row[std::size_t(x)]);
  TChannel cov(w, 1);
  CSeedFillTCWithAlpha f(kSeedFillQueuePoints, &img, &cov, {0, 0, w, 1});
  const bool ok = f.start({0, 0}, limit);
  if (started) *started = ok;
  EXPECT_FALSE(f.overflow);
  return seedCoverage(cov);
}

TEST(SeedFillTest, LimitZeroKeepsTheDefaultTen) {
  // Squared distances 0, 10 (3, 1, 0), 11 (3, 1, 1), then 0 again beyond the break.
  const auto v = seedRow({0xFF808080, 0xFF838180, 0xFF838181, 0xFF808080}, 0);
  EXPECT_EQ(v, (std::vector<Byte>{255, 255, 0, 0}));
  // Tolerance 2 gives the limit 8: the distance 10 is out.
  EXPECT_EQ(seedRow({0xFF808080, 0xFF838180}, 2 * 2 * 2), (std::vector<Byte>{255, 0}));
}

TEST(SeedFillTest, TransparentSeedTakesAlphaUpToTheTolerance) {
  std::vector<Cardinal> row;
  for (Cardinal a = 0; a < 8; ++a) row.push_back((a << 24) | (a % 2 ? 0x00FF00u : 0x0000FFu));
  EXPECT_EQ(seedRow(row, 0), (std::vector<Byte>{255, 255, 255, 0, 0, 0, 0, 0}));  // a <= 2
  EXPECT_EQ(seedRow(row, 2 * 5 * 5), (std::vector<Byte>{255, 255, 255, 255, 255, 255, 0, 0}));
  // An opaque key never takes a transparent pixel.
  EXPECT_EQ(seedRow({0xFFFFFFFF, 0x00FFFFFF}, 2 * 255 * 255), (std::vector<Byte>{255, 0}));
}

TEST(SeedFillTest, PartlyTransparentPixelsAreJudgedOverBlackOrWhite) {
  // Key grey 129 (luma 129): judged over black, so a half-transparent white reads as 128 grey
  // and joins; key grey 128 (luma 128): judged over white, where the same pixel reads 255.
  const Cardinal halfWhite = 0x80FFFFFF;
  EXPECT_EQ(seedRow({0xFF818181, halfWhite}, 2 * 3 * 3), (std::vector<Byte>{255, 255}));
  EXPECT_EQ(seedRow({0xFF808080, halfWhite}, 2 * 3 * 3), (std::vector<Byte>{255, 0}));
  // A partly transparent key is itself painted over the background first.
  EXPECT_EQ(seedRow({0x80000000, 0xFF808080}, 2 * 3 * 3), (std::vector<Byte>{255, 255}));
}

TEST(SeedFillTest, GradedCoverageAndTheClipsLastColumnAndRow) {
  TMTC img(6, 5);
  img.fillAll(0xFF404040);
  img.seekPixel(5, 4)->setWord(0xFF434040);  // distance 9 of a limit of 18
  TChannel cov(6, 5);
  CSeedFillTC f(kSeedFillQueuePoints, &img, &cov, {0, 0, 6, 5});
  f.useAntiAlias = true;
  // Before finishing, the span writes (18 - 9) * 255 / 18 = 127 there; finishFill inflates.
  EXPECT_TRUE(f.start({0, 0}, 18));
  EXPECT_EQ(*cov.at(5, 4), 255);
  EXPECT_EQ(*cov.at(0, 0), 255);
  // A clip that excludes the last column and row leaves them out.
  TChannel cov2(6, 5);
  CSeedFillTC g(kSeedFillQueuePoints, &img, &cov2, {0, 0, 5, 4});
  EXPECT_TRUE(g.start({0, 0}, 18));
  EXPECT_EQ(*cov2.at(4, 3), 255);
  EXPECT_EQ(*cov2.at(5, 3), 0);
  EXPECT_EQ(*cov2.at(4, 4), 0);
  // Outside the clip: false, nothing written.
  TChannel cov3(6, 5);
  CSeedFillTC h(kSeedFillQueuePoints, &img, &cov3, {0, 0, 5, 4});
  EXPECT_FALSE(h.start({5, 0}, 18));
  EXPECT_FALSE(h.start({-1, 0}, 18));
  sRect r;
  EXPECT_FALSE(cov3.findRect(&r));
}

TEST(SeedFillTest, SelectionLimitsTheSearch) {
  TMTC img(8, 8);
  img.fillAll(0xFF000000);
  CBlockVCH sel(10, 10);
  sBox box{2, 2, 4, 4};
  sel.fillArea(&box, 255);
  TChannel cov(8, 8);
  CSeedFillTCWithMask f(kSeedFillQueuePoints, &img, &cov, {0, 0, 8, 8}, {1, 1}, &sel);
  EXPECT_TRUE(f.start({2, 2}, 0));
  Integer n = 0;
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) {
      const bool in = x >= 1 && x <= 4 && y >= 1 && y <= 4;
      EXPECT_EQ(*cov.at(x, y), in ? 255 : 0) << x << "," << y;
      n += in;
    }
  EXPECT_EQ(n, 16);
  // A seed on an unselected pixel fills nothing.
  TChannel cov2(8, 8);
  CSeedFillTCWithMask g(kSeedFillQueuePoints, &img, &cov2, {0, 0, 8, 8}, {1, 1}, &sel);
  EXPECT_FALSE(g.start({6, 6}, 0));
}

TEST(SeedFillTest, QueueOverflowStopsTheFill) {
  // Vertical 1-pixel stripes: each span of a row leaves one seed per stripe pending.
  const Integer w = 2 * 40, h = 6;
  TMTC img(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      img.seekPixel(x, y)->setWord(x % 2 == 0 || y == 0 ? 0xFF000000 : 0xFFFFFFFF);
  TChannel cov(w, h);
  CSeedFillTC f(16, &img, &cov, {0, 0, w, h});
  EXPECT_TRUE(f.start({0, 0}, 0));
  EXPECT_TRUE(f.overflow);
  // The same with room enough finishes.
  TChannel cov2(w, h);
  CSeedFillTC g(64, &img, &cov2, {0, 0, w, h});
  EXPECT_TRUE(g.start({0, 0}, 0));
  EXPECT_FALSE(g.overflow);
  EXPECT_EQ(*cov2.at(w - 2, h - 1), 255);
  EXPECT_EQ(*cov2.at(1, h - 1), 0);
}

}  // namespace
}  // namespace vg
