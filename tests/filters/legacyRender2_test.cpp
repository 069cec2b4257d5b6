// The second generation's tiles and clouds: the checkerboard and the shifted triangle rows, the
// refused colour counts, the clouds' repeatability, bands and tiles anchored at column 0.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "core/channel.h"
#include "filters/legacy/legacyRender2.h"
#include "legacyFixture.h"

namespace vg::test {
namespace {

constexpr Cardinal kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

SFltTile2 tiles(Integer count, Integer shape, Integer size) {
  SFltTile2 t;
  t.colorCount = count;
  t.shape = shape;
  t.size = size;
  t.colors[0] = sBGRA::fromWord(kRed);
  t.colors[1] = sBGRA::fromWord(kGreen);
  t.colors[2] = sBGRA::fromWord(kBlue);
  return t;
}

SFltRock2 rocks(Integer scale, Integer w, Integer h, Integer seed = 99) {
  SFltRock2 r;
  r.color0 = sBGRA::fromWord(0xFF102030u);
  r.color1 = sBGRA::fromWord(0xFFE0D0C0u);
  r.seed = seed;
  r.scale = scale;
  r.width = w;
  r.height = h;
  return r;
}

TEST(LegacyRender2, SquareTilesOfTwoColoursMakeACheckerboard) {
  LegacyDoc d(24, 16);
  d.fill(0xFFFFFFFFu);
  ASSERT_TRUE(tileKernel2(d.copy(), d.layer(), nullptr, tiles(2, 0, 4)));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 24; ++x)
      ASSERT_EQ(d.img().getColor(x, y), ((x / 4 + y / 4) % 2) == 0 ? kRed : kGreen)
          << x << "," << y;
  // Three colours run along the diagonals.
  LegacyDoc e(24, 16);
  e.fill(0xFFFFFFFFu);
  ASSERT_TRUE(tileKernel2(e.copy(), e.layer(), nullptr, tiles(3, 0, 5)));
  EXPECT_EQ(e.img().getColor(12, 2), kBlue);
  // Size 0 leaves the layer.
  LegacyDoc f;
  f.fillOpaqueRandom(3);
  const auto before = f.pixels();
  EXPECT_TRUE(tileKernel2(f.copy(), f.layer(), nullptr, tiles(2, 0, 0)));
  EXPECT_TRUE(f.pixels() == before);
}

TEST(LegacyRender2, ColourCountsOutsideOneToThreeAreRefused) {
  for (Integer count : {0, 4, -1}) {
    for (Integer shape : {0, 1}) {
      LegacyDoc d;
      d.fillOpaqueRandom(5);
      const auto before = d.pixels();
      EXPECT_FALSE(tileKernel2(d.copy(), d.layer(), nullptr, tiles(count, shape, 6)));
      EXPECT_TRUE(d.pixels() == before);
    }
  }
  // Triangles need a half tile of a pixel at least.
  LegacyDoc d;
  EXPECT_FALSE(tileKernel2(d.copy(), d.layer(), nullptr, tiles(2, 1, 1)));
}

TEST(LegacyRender2, TriangleRowsAreShiftedByHalfATile) {
  LegacyDoc d(64, 48);
  d.fill(0xFFFFFFFFu);
  const Integer size = 16, T = 8, rowStep = Integer(8 * std::sqrt(3.0));
  ASSERT_TRUE(tileKernel2(d.copy(), d.layer(), nullptr, tiles(2, 1, size)));
  std::set<Cardinal> seen;
  const Integer y0 = rowStep / 2, y1 = rowStep + rowStep / 2;
  for (Integer x = T + 2; x < 64 - T - 2; ++x) {
    seen.insert(d.img().getColor(x, y0));
    EXPECT_EQ(d.img().getColor(x - T, y1), d.img().getColor(x, y0)) << x;
  }
  // Both colours alternate along the row (the masks' edges mix them with the paper).
  EXPECT_EQ(seen.count(kRed), 1u);
  EXPECT_EQ(seen.count(kGreen), 1u);
  // A triangle mask: the upward corner at the top, the base at the bottom.
  TChannel mask(2 * T + 2, rowStep + 2);
  drawTriangleChannel(mask, {8, 0}, {0, Single(rowStep)}, {16, Single(rowStep)});
  EXPECT_EQ(mask.getColor(9, rowStep - 1), 255u);
  EXPECT_EQ(mask.getColor(1, 2), 0u);
}

TEST(LegacyRender2, CloudsRepeatForARecordAndPaintBandsFully) {
  LegacyDoc a(40, 30);
  a.fill(0xFF808080u);
  LegacyDoc b(40, 30);
  b.fill(0xFF808080u);
  ASSERT_TRUE(rockKernel2(a.copy(), a.layer(), nullptr, rocks(300, 32, 32), -1));
  ASSERT_TRUE(rockKernel2(b.copy(), b.layer(), nullptr, rocks(300, 32, 32), -1));
  EXPECT_TRUE(a.pixels() == b.pixels());
  const std::vector<Cardinal> clouds = a.pixels();
  const std::set<Cardinal> colours(clouds.begin(), clouds.end());
  EXPECT_GT(colours.size(), 8u);
  // Another seed, other clouds.
  LegacyDoc c(40, 30);
  ASSERT_TRUE(rockKernel2(c.copy(), c.layer(), nullptr, rocks(300, 32, 32, 7), -1));
  EXPECT_FALSE(a.pixels() == c.pixels());
  // Band 0 or 1: color0 everywhere.
  for (Integer band : {0, 1}) {
    LegacyDoc d(20, 12);
    d.fill(0xFF808080u);
    ASSERT_TRUE(rockKernel2(d.copy(), d.layer(), nullptr, rocks(300, 16, 16), band));
    for (Cardinal p : d.pixels()) ASSERT_EQ(p, 0xFF102030u);
  }
  // Scale 0 leaves the layer; an empty noise tile is refused.
  LegacyDoc e;
  e.fillOpaqueRandom(6);
  const auto before = e.pixels();
  EXPECT_TRUE(rockKernel2(e.copy(), e.layer(), nullptr, rocks(0, 16, 16), -1));
  EXPECT_FALSE(rockKernel2(e.copy(), e.layer(), nullptr, rocks(100, 0, 16), -1));
  EXPECT_TRUE(e.pixels() == before);
}

TEST(LegacyRender2, CloudTilesStartAtColumnZeroUnderASelection) {
  LegacyDoc whole(40, 20);
  whole.fill(0xFF808080u);
  ASSERT_TRUE(rockKernel2(whole.copy(), whole.layer(), nullptr, rocks(400, 8, 8), -1));
  LegacyDoc part(40, 20);
  part.fill(0xFF808080u);
  // Taller than the layer: the tiles' extra row below the layer (painted onto the last row
  // again) is inside it as it is without a selection.
  part.doc.selection(13, 0, 20, 24, 255);
  ASSERT_TRUE(rockKernel2(part.copy(), part.layer(), part.selection(), rocks(400, 8, 8), -1));
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const bool in = x >= 13 && x < 33;
      EXPECT_EQ(part.img().getColor(x, y), in ? whole.img().getColor(x, y) : 0xFF808080u)
          << x << "," << y;
    }
}

TEST(LegacyRender2, CloudNoiseStaysAroundMidGrey) {
  SRand r;
  initRand(r, 5, 0, 255);
  TChannel noise(32, 32), sum(32, 32);
  sum.PixelFill(128);
  makeCloudNoise(noise, sum, r, 0.0f, 32, 32);
  // Without amplitude only the last octave (0.125) moves the sum.
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) {
      EXPECT_GE(noise.getColor(x, y), 110u);
      EXPECT_LE(noise.getColor(x, y), 146u);
    }
  EXPECT_EQ(cosineWeight(0), 0.0);
  EXPECT_NEAR(cosineWeight(1), 1.0, 1e-6);
}

}  // namespace
}  // namespace vg::test
