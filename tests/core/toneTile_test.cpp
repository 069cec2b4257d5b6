// Exact screen-tone tiles: golden hashes of level 0 over the pattern types, angles 0 and 45 and
// band 0 and above, and beside them direct tests of what the hashes cover (the percentile
// index, the threshold ramp, the value functions at known points, the super-cell period).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/channel.h"
#include "core/tone.h"

namespace vg {
namespace {

std::uint64_t tileHash(const TChannel& t) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (Integer y = 0; y < t.Height(); ++y)
    for (Integer x = 0; x < t.Width(); ++x) {
      h ^= *t.at(x, y);
      h *= 1099511628211ull;
    }
  return h;
}

struct GoldenRow {
  eTonePatType pat;
  Single deg;
  Integer band;
  std::uint64_t hash;
};

// Cell size 11 (121 values at angle 0, so the percentile index truncates), 37 percent.
// clang-format off
const GoldenRow kGolden[] = {
    {tptRound,     0.0f,  0, 0xc5cc13a82966070dull},
    {tptRound,    45.0f,  6, 0x8105d2d1177a4bc9ull},
    {tptSimpleDot, 0.0f,  6, 0x838315357ed5898dull},
    {tptSimpleDot,45.0f,  0, 0x911d410474cc5cfbull},
    {tptCosDot,    0.0f,  6, 0xe746cb30536c19d3ull},
    {tptCosDot,   45.0f,  0, 0x533e6ac51a25afebull},
    {tptLine,      0.0f,  6, 0x11930ffb2355cfd0ull},
    {tptLine,     45.0f,  0, 0x1002d6b674f444b7ull},
    {tptLineX,     0.0f,  0, 0xe2930d9960624f07ull},
    {tptLineX,    45.0f,  6, 0x6dd8ae2dce8a39d9ull},
    {tptLineY,     0.0f,  6, 0x33bb83118ad3d1b8ull},
    {tptLineY,    45.0f,  0, 0x7e758ccd3de2ed7full},
    {tptSquare,    0.0f,  0, 0xf63b70aa419676adull},
    {tptSquare,   45.0f,  6, 0x14027899d908347aull},
    {tptCross,     0.0f,  6, 0x53d971dc3b369112ull},
    {tptCross,    45.0f,  0, 0x7bc96dbbd0d61103ull},
    {tptDiamond,   0.0f,  0, 0xffee93d2692cde9bull},
    {tptDiamond,  45.0f,  6, 0x43832731afe41b1ull},
    {tptRhomboid,  0.0f,  6, 0x92254f12a0fe7c50ull},
    {tptRhomboid, 45.0f,  0, 0x2bf94e1ccd4f56a8ull},
};
// clang-format on

TEST(ToneTile, GoldenHashes) {
  for (const GoldenRow& r : kGolden) {
    CToneMaker tm;
    ASSERT_TRUE(tm.buildTone(r.pat, 11.0f, r.deg, 37.0f, r.band));
    EXPECT_EQ(tileHash(*tm.tile(0)), r.hash)
        << getTonePatTypeName(r.pat) << " " << r.deg << " band " << r.band << " 0x" << std::hex
        << tileHash(*tm.tile(0));
  }
}

std::vector<Single> values(const CToneMaker& tm) {
  const Single* v = static_cast<const Single*>(tm.valAry.ptr);
  return {v, v + tm.valAry.num};
}

// Entry p of the level table is the sorted value at index trunc(num * p / 100).
TEST(ToneTile, PercentileIndexTruncates) {
  for (Single deg : {0.0f, 45.0f}) {
    CToneMaker tm;
    ASSERT_TRUE(tm.buildTone(tptCosDot, 7.0f, deg, 37.0f, 0));
    std::vector<Single> s = values(tm);
    std::sort(s.begin(), s.end());
    const std::int64_t num = std::int64_t(s.size());
    ASSERT_NE(num % 100, 0);
    for (Integer p = 0; p <= 100; ++p) {
      const std::int64_t idx = std::min<std::int64_t>(num * p / 100, num - 1);
      EXPECT_EQ(tm.mapTbl[p].value, s[std::size_t(idx)]) << deg << " p " << p;
    }
  }
}

// Every tile byte: 0 at or below limitL, 255 at or above limitR, else
// trunc((v - limitL) * 255 / (limitR - limitL)); the limits are the level-table entries
// band steps (at least the run of equal entries) either side of the percent.
TEST(ToneTile, ThresholdRampAndLimits) {
  for (Integer band : {0, 6}) {
    CToneMaker tm;
    ASSERT_TRUE(tm.buildTone(tptDiamond, 7.0f, 45.0f, 37.0f, band));
    const Integer back = std::max(tm.mapTbl[37].backCnt, band);
    const Integer fore = std::max(tm.mapTbl[37].foreCnt, band);
    EXPECT_EQ(tm.limitL, tm.mapTbl[37 - back].value);
    EXPECT_EQ(tm.limitR, tm.mapTbl[37 + fore].value);
    const std::vector<Single> v = values(tm);
    const TChannel& t = *tm.tile(0);
    Integer ramp = 0;
    for (Integer y = 0, i = 0; y < t.Height(); ++y)
      for (Integer x = 0; x < t.Width(); ++x, ++i) {
        const Single e = v[std::size_t(i)];
        Byte want = 0;
        if (e >= tm.limitR)
          want = 255;
        else if (e > tm.limitL) {
          want = Byte(Integer((e - tm.limitL) * 255.0f / (tm.limitR - tm.limitL)));
          ++ramp;
        }
        if (e <= tm.limitL) want = 0;
        ASSERT_EQ(*t.at(x, y), want) << "band " << band << " at " << x << "," << y;
      }
    if (band > 0) {
      EXPECT_GT(ramp, 0);
    }
  }
}

// At angle 0 with cell size 8 a tile pixel (x, y) has cell coordinates
// X = (x + 0.5) / 4 - 1 and Y = (y + 4 + 0.5) / 4 - 1, both wrapped into [-1, 1); the stored
// value is the negated value function normalised to 0..1 over the tile.
TEST(ToneTile, ValueFunctionsAtKnownPoints) {
  struct Case {
    eTonePatType pat;
    Integer x, y;  // tile pixel
    double want;   // normalised value
  };
  // (3, 7): X = Y = -0.125, a cell centre. (7, 4): X = 0.875, Y = -0.875, a corner.
  // (3, 3): X = -0.125, Y = 0.875. (7, 3): X = Y = 0.875.
  // clang-format off
  const Case cases[] = {
      {tptRound,     3, 7, 0.0},  {tptRound,     7, 4, 1.0},
      {tptSimpleDot, 3, 7, 0.0},  {tptSimpleDot, 7, 4, 1.0},
      {tptCosDot,    3, 7, 0.0},  {tptCosDot,    7, 4, 1.0},
      {tptLine,      3, 7, 0.0},  {tptLine,      3, 4, 1.0},
      {tptLineX,     3, 3, 1.0 / 1.75},  // -X over -0.875..0.875
      {tptLineY,     7, 3, 0.0},  {tptLineY,     3, 4, 1.0},
      {tptSquare,    3, 7, 0.0},  {tptSquare,    3, 4, 1.0},
      {tptCross,     3, 7, 0.0},  {tptCross,     7, 3, 1.0},  {tptCross, 3, 3, 0.0},
      {tptDiamond,   3, 7, 0.0},  {tptDiamond,   7, 4, 1.0},
      // |X| + |Y| = 1: the middle piece 1 - (0.85|X| + |Y|), between -0.96875 and 0.96875.
      {tptDiamond,   3, 3, (0.96875 - 0.01875) / 1.9375},
      // (2, 3): |X| + |Y| = 1.25, past the middle piece: (|X| - 1)^2 + (|Y| - 1)^2 - 1.
      {tptDiamond,   2, 3, (0.96875 + 0.59375) / 1.9375},
      // Ink starts at the corners. Every value is negative, so the maximum of the
      // normalisation stays at its start, 0: the centre's -0.11875 maps below 1.
      {tptRhomboid,  3, 7, (0.83125 - 0.11875) / 0.83125},  {tptRhomboid,  7, 4, 0.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    CToneMaker tm;
    ASSERT_TRUE(tm.buildTone(c.pat, 8.0f, 0.0f, 50.0f, 0));
    ASSERT_EQ(tm.FToneTile->Width(), 8);
    const Single* v = static_cast<const Single*>(tm.valAry.ptr);
    EXPECT_NEAR(v[c.y * 8 + c.x], c.want, 1e-6)
        << getTonePatTypeName(c.pat) << " " << c.x << "," << c.y;
  }
}

// Plane pixel (x, y) reads the tile pixel (tx, ty) whose plane position (tx, ty + k) differs
// from it by a super-cell lattice vector i * (b, -A) + j * (A, b); every level repeats with the
// lattice. Checked against a plain search of the tile for each pixel's lattice class.
TEST(ToneTile, PlaneReadsTheTilePixelOfItsLatticeClass) {
  for (Single deg : {0.0f, 45.0f, 30.0f}) {
    CToneMaker tm;
    ASSERT_TRUE(tm.buildTone(tptRound, 7.0f, deg, 37.0f, 6));
    const std::int64_t A = tm.A, b = tm.b, det = A * A + b * b, k = std::int64_t(tm.k);
    ASSERT_EQ(Single(k), tm.k);
    auto floorDiv = [](std::int64_t p, std::int64_t q) { return p / q - (p % q < 0 ? 1 : 0); };
    // The representative of (x, y) modulo the lattice.
    auto classOf = [&](std::int64_t x, std::int64_t y) {
      const std::int64_t i = floorDiv(x * b - y * A, det), j = floorDiv(x * A + y * b, det);
      return std::pair{x - i * b - j * A, y + i * A - j * b};
    };
    const TChannel& t = *tm.tile(0);
    std::map<std::pair<std::int64_t, std::int64_t>, Cardinal> value;
    for (Integer ty = 0; ty < t.Height(); ++ty)
      for (Integer tx = 0; tx < t.Width(); ++tx) {
        const auto [it, fresh] = value.emplace(classOf(tx, ty + k), 255u - *t.at(tx, ty));
        ASSERT_TRUE(fresh || it->second == 255u - *t.at(tx, ty)) << "tile disagrees with itself";
      }
    Integer checked = 0;
    for (Integer y = -40; y < 40; ++y)
      for (Integer x = -40; x < 40; ++x) {
        const auto it = value.find(classOf(x, y));
        ASSERT_NE(it, value.end()) << deg << " " << x << "," << y;
        ASSERT_EQ(tm.getTone(x, y, 0), it->second) << deg << " " << x << "," << y;
        ++checked;
        for (Integer L = 1; L < kToneMipmapLevels; ++L) {
          const Cardinal v = tm.getTone(x, y, L);
          ASSERT_EQ(tm.getTone(x + b, y - A, L), v) << deg << " level " << L;
          ASSERT_EQ(tm.getTone(x + A, y + b, L), v) << deg << " level " << L;
        }
      }
    EXPECT_EQ(checked, 80 * 80);
  }
}

}  // namespace
}  // namespace vg
