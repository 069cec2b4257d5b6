#include "core/tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/channel.h"
#include "core/exUtils.h"
#include "../support/rng.h"

namespace vg {
namespace {

TEST(ToneAttr, InitAndNames) {
  SToneAttr a;
  a.pattern = 3;
  a.dpi = 1;
  a.line = 2;
  a.percent = 3;
  a.degree = 4;
  a.band = 5;
  a.genName = false;
  a.name = "x";
  initToneAttr(a);
  EXPECT_EQ(a.pattern, 0);
  EXPECT_EQ(a.dpi, 0);
  EXPECT_EQ(a.line, 0);
  EXPECT_EQ(a.percent, 0);
  EXPECT_EQ(a.degree, 0);
  EXPECT_EQ(a.band, 0);
  EXPECT_TRUE(a.genName);
  EXPECT_TRUE(a.name.empty());

  EXPECT_EQ(getTonePatTypeName(tptRound), "円(網)");
  EXPECT_EQ(getTonePatTypeName(tptRhomboid), "菱形");
  EXPECT_EQ(getTonePatTypeName(10), "???");
  EXPECT_EQ(getTonePatTypeName(255), "???");
  EXPECT_EQ(getTonePatTypeName(-1), "???");
}

struct GeometryRow {
  Single deg;
  Integer n, A, b, k, tileW, tileH;
};

class ToneGeometry : public ::testing::TestWithParam<GeometryRow> {};

TEST_P(ToneGeometry, MatchesTheSuperCell) {
  const GeometryRow& r = GetParam();
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptRound, 8.0f, r.deg, 50.0f, 0));
  EXPECT_EQ(tm.n, r.n);
  EXPECT_EQ(tm.A, r.A);
  EXPECT_EQ(tm.b, r.b);
  EXPECT_EQ(tm.k, Single(r.k));
  ASSERT_NE(tm.FToneTile, nullptr);
  EXPECT_EQ(tm.FToneTile->Width(), r.tileW);
  EXPECT_EQ(tm.FToneTile->Height(), r.tileH);
  for (Integer L = 0; L < kToneMipmapLevels; ++L) {
    ASSERT_NE(tm.tile(L), nullptr);
    EXPECT_EQ(tm.tile(L)->Width(), r.tileW);
    EXPECT_EQ(tm.tile(L)->Height(), r.tileH);
  }
  EXPECT_NEAR(tm.d, 8.0f, 0.01f);

  // getTone repeats over the super-cell lattice spanned by (b, -A) and (A, b).
  Integer mismatches = 0;
  for (Integer y = -40; y < 40; y += 3)
    for (Integer x = -40; x < 40; x += 3) {
      const Cardinal t = tm.getTone(x, y, 0);
      if (tm.getTone(x + tm.b, y - tm.A, 0) != t) ++mismatches;
      if (tm.getTone(x + tm.A, y + tm.b, 0) != t) ++mismatches;
      if (tm.getTone(x - 2 * tm.A + tm.b, y - 2 * tm.b - tm.A, 0) != t) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Angles, ToneGeometry,
                         ::testing::Values(GeometryRow{0, 1, 0, 8, 4, 8, 8},
                                           GeometryRow{30, 14, 56, 97, 20, 153, 97},
                                           GeometryRow{45, 32, 181, 181, 0, 362, 181},
                                           GeometryRow{90, 1, 8, 0, -4, 8, 8}));

TEST(ToneMaker, EffectiveCellSizeAt45) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptRound, 8.0f, 45.0f, 50.0f, 0));
  EXPECT_FLOAT_EQ(tm.d, 7.9991455f);
  EXPECT_NEAR(tm.trueDeg, 45.0f, 1e-4f);
}

TEST(ToneMaker, RejectsCellSizesOutside3To128) {
  for (Single d : {2.0f, 2.9f, 129.0f, 0.0f}) {
    CToneMaker tm;
    EXPECT_FALSE(tm.buildTone(tptRound, d, 0.0f, 50.0f, 0)) << d;
    EXPECT_FALSE(tm.isBuilt());
    EXPECT_EQ(tm.getTone(3, 3, 0), 0u);  // an unbuilt generator reads as no ink
  }
  CToneMaker tm;
  EXPECT_TRUE(tm.buildTone(tptRound, 3.0f, 0.0f, 50.0f, 0));
  EXPECT_TRUE(tm.buildTone(tptRound, 128.0f, 0.0f, 50.0f, 0));
}

TEST(ToneMaker, FailedGeometryKeepsOldTileAndSettings) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptSquare, 8.0f, 0.0f, 30.0f, 2));
  EXPECT_FALSE(tm.buildTone(tptRound, 200.0f, 0.0f, 70.0f, 5));
  EXPECT_EQ(tm.patType, tptSquare);
  EXPECT_EQ(tm.percent, 30.0f);
  EXPECT_EQ(tm.band, 2);
  EXPECT_EQ(tm.FToneTile->Width(), 8);
}

// Share of ink over one tile period.
double inkShare(const CToneMaker& tm) {
  const TChannel* t = tm.FToneTile;
  double sum = 0;
  for (Integer y = 0; y < t->Height(); ++y)
    for (Integer x = 0; x < t->Width(); ++x) sum += 255 - *t->at(x, y);
  return sum / (255.0 * t->Width() * t->Height());
}

TEST(ToneMaker, CoverageFollowsPercent) {
  for (eTonePatType pat : {tptRound, tptSimpleDot, tptCosDot, tptLine, tptSquare, tptDiamond}) {
    for (Single per : {10.0f, 50.0f, 80.0f}) {
      CToneMaker tm;
      ASSERT_TRUE(tm.buildTone(pat, 10.0f, 30.0f, per, 0));
      EXPECT_NEAR(inkShare(tm), per / 100.0, 0.03) << int(pat) << " " << per;
    }
  }
}

TEST(ToneMaker, RoundDotHasInkAtCellCentre) {
  // Angle 0, cell size 8: cell centres sit at plane (4, 0) + multiples of 8 (tile row r is
  // plane row r + k with k = 4).
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptRound, 8.0f, 0.0f, 20.0f, 0));
  EXPECT_EQ(tm.getTone(3, -5, 0), 255u);
  EXPECT_EQ(tm.getTone(3 + 16, -5 + 8, 0), 255u);
  EXPECT_EQ(tm.getTone(7, -1, 0), 0u);  // cell corner
  // Rhomboid inverts: its ink starts at the corners.
  ASSERT_TRUE(tm.buildTone(tptRhomboid, 8.0f, 0.0f, 20.0f, 0));
  EXPECT_EQ(tm.getTone(3, -5, 0), 0u);
  EXPECT_EQ(tm.getTone(7, -1, 0), 255u);
}

TEST(ToneMaker, BandZeroIsHardAndBandWidensTheRamp) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptCosDot, 16.0f, 0.0f, 50.0f, 0));
  EXPECT_EQ(tm.limitL, tm.limitR);
  Integer partial = 0;
  for (Integer y = 0; y < tm.FToneTile->Height(); ++y)
    for (Integer x = 0; x < tm.FToneTile->Width(); ++x) {
      const Byte v = *tm.FToneTile->at(x, y);
      if (v != 0 && v != 255) ++partial;
    }
  EXPECT_EQ(partial, 0);

  ASSERT_TRUE(tm.buildTone(tptCosDot, 16.0f, 0.0f, 50.0f, 10));
  EXPECT_EQ(tm.limitL, tm.mapTbl[40].value);
  EXPECT_EQ(tm.limitR, tm.mapTbl[60].value);
  partial = 0;
  for (Integer y = 0; y < tm.FToneTile->Height(); ++y)
    for (Integer x = 0; x < tm.FToneTile->Width(); ++x) {
      const Byte v = *tm.FToneTile->at(x, y);
      if (v != 0 && v != 255) ++partial;
    }
  EXPECT_GT(partial, 0);
}

TEST(ToneMaker, PercentExtremes) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptSimpleDot, 8.0f, 0.0f, 0.0f, 0));
  EXPECT_EQ(tm.limitL, tm.mapTbl[0].value);
  EXPECT_GT(inkShare(tm), 0.0);  // the minimum-valued pixels are still covered
  EXPECT_LT(inkShare(tm), 0.1);
  ASSERT_TRUE(tm.buildTone(tptSimpleDot, 8.0f, 0.0f, 250.0f, 0));  // clamped to 100
  EXPECT_EQ(tm.percent, 100.0f);
  // Without a band both limits are the maximum and "value <= limitL" wins: all ink.
  EXPECT_EQ(inkShare(tm), 1.0);
  // With a band the maximum-valued pixels reach limitR and stay uncovered.
  ASSERT_TRUE(tm.buildTone(tptSimpleDot, 8.0f, 0.0f, 100.0f, 20));
  EXPECT_LT(tm.limitL, tm.limitR);
  EXPECT_EQ(*tm.FToneTile->at(0, 3), 255);  // a cell corner, value 1.0
  EXPECT_LT(inkShare(tm), 1.0);
  EXPECT_GT(inkShare(tm), 0.8);
  ASSERT_TRUE(tm.buildTone(tptSimpleDot, 8.0f, 0.0f, -5.0f, 0));
  EXPECT_EQ(tm.percent, 0.0f);
}

TEST(ToneMaker, LevelTableCountsEqualNeighbours) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptSquare, 4.0f, 0.0f, 50.0f, 0));
  for (Integer p = 0; p <= 100; ++p) {
    const SToneLevel& e = tm.mapTbl[p];
    if (p > 0) {
      EXPECT_LE(tm.mapTbl[p - 1].value, e.value);
    }
    for (Integer i = 1; i <= e.backCnt; ++i) EXPECT_EQ(tm.mapTbl[p - i].value, e.value);
    if (p - e.backCnt - 1 >= 0) {
      EXPECT_NE(tm.mapTbl[p - e.backCnt - 1].value, e.value);
    }
    for (Integer i = 1; i <= e.foreCnt; ++i) EXPECT_EQ(tm.mapTbl[p + i].value, e.value);
    if (p + e.foreCnt + 1 <= 100) {
      EXPECT_NE(tm.mapTbl[p + e.foreCnt + 1].value, e.value);
    }
  }
  EXPECT_EQ(tm.mapTbl[0].value, 0.0f);
  EXPECT_EQ(tm.mapTbl[100].value, 1.0f);
}

// The table holds the values at the same ranks as the record sort with the old comparison
// gives them, over every pattern, cell sizes small and large, angles, bit for bit.
TEST(ToneMaker, LevelTableEqualsTheRecordSortsTable) {
  for (Integer pat = 0; pat < tptMaxNum; ++pat)
    for (const Single d : {4.0f, 5.45f, 8.0f, 23.0f})
      for (const Single deg : {0.0f, 17.0f, 45.0f}) {
        CToneMaker tm;
        ASSERT_TRUE(tm.buildTone(static_cast<eTonePatType>(pat), d, deg, 50.0f, 0))
            << pat << " " << d << " " << deg;
        const auto* v = static_cast<const Single*>(tm.valAry.ptr);
        std::vector<Single> want(v, v + tm.valAry.num);
        sortRecords(want.data(), Cardinal(want.size()), sizeof(Single), compareToneValues);
        for (Integer p = 0; p <= 100; ++p) {
          const auto idx = std::size_t(
              std::min<Integer>(Integer(std::int64_t(tm.valAry.num) * p / 100), tm.valAry.num - 1));
          ASSERT_EQ(std::bit_cast<Cardinal>(tm.mapTbl[p].value), std::bit_cast<Cardinal>(want[idx]))
              << pat << " " << d << " " << deg << " " << p;
        }
      }
}

// Every field, value and tile byte of two generators.
void expectSameTone(const CToneMaker& a, const CToneMaker& b) {
  const auto bits = [](Single v) { return std::bit_cast<Cardinal>(v); };
  using Field = Single CToneMaker::*;
  const Field kFields[] = {&CToneMaker::d,       &CToneMaker::degree,  &CToneMaker::radian,
                           &CToneMaker::sn,      &CToneMaker::cn,      &CToneMaker::fa,
                           &CToneMaker::fb,      &CToneMaker::U,       &CToneMaker::k,
                           &CToneMaker::trueDeg, &CToneMaker::percent, &CToneMaker::limitL,
                           &CToneMaker::limitR,  &CToneMaker::range};
  for (const Field f : kFields) EXPECT_EQ(bits(a.*f), bits(b.*f));
  EXPECT_EQ(bits(a.cp.x), bits(b.cp.x));
  EXPECT_EQ(bits(a.cp.y), bits(b.cp.y));
  EXPECT_EQ(a.A, b.A);
  EXPECT_EQ(a.b, b.b);
  EXPECT_EQ(a.n, b.n);
  EXPECT_EQ(a.patType, b.patType);
  EXPECT_EQ(a.band, b.band);
  for (Integer p = 0; p <= 100; ++p) {
    EXPECT_EQ(bits(a.mapTbl[p].value), bits(b.mapTbl[p].value));
    EXPECT_EQ(a.mapTbl[p].backCnt, b.mapTbl[p].backCnt);
    EXPECT_EQ(a.mapTbl[p].foreCnt, b.mapTbl[p].foreCnt);
  }
  ASSERT_EQ(a.valAry.num, b.valAry.num);
  ASSERT_EQ(a.valAry.size.x, b.valAry.size.x);
  ASSERT_EQ(a.valAry.size.y, b.valAry.size.y);
  EXPECT_EQ(0, std::memcmp(a.valAry.ptr, b.valAry.ptr, std::size_t(a.valAry.num) * 4));
  ASSERT_EQ(a.FTileMipmaps.size(), b.FTileMipmaps.size());
  EXPECT_EQ(a.FToneTile, a.tile(0));
  EXPECT_EQ(b.FToneTile, b.tile(0));
  for (Integer l = 0; l < Integer(a.FTileMipmaps.size()); ++l) {
    const TChannel* ta = a.tile(l);
    const TChannel* tb = b.tile(l);
    ASSERT_EQ(ta->Width(), tb->Width());
    ASSERT_EQ(ta->Height(), tb->Height());
    for (Integer y = 0; y < ta->Height(); ++y)
      ASSERT_EQ(0, std::memcmp(ta->at(0, y), tb->at(0, y), std::size_t(ta->Width())))
          << l << " " << y;
  }
}

// A generator built through the kept last request is the one buildTone makes: the request that
// builds, the same one again (copied), another that replaces it, a request whose geometry
// fails (nothing kept), and -0 against 0 (kept apart). A generator already built rebuilds.
TEST(ToneMaker, CachedBuildEqualsAFreshOne) {
  struct Request {
    eTonePatType pat;
    Single d, deg, per;
    Integer band;
  };
  const Request kRequests[] = {
      {tptRound, 300.0f / 55.0f, 0.0f, 10.0f, 10},
      {tptRound, 300.0f / 55.0f, 0.0f, 10.0f, 10},
      {tptCosDot, 9.0f, 30.0f, 40.0f, 2},
      {tptCosDot, 9.0f, 30.0f, 40.0f, 2},
      {tptRound, 2.0f, 0.0f, 50.0f, 0},
      {tptCosDot, 9.0f, 30.0f, 40.0f, 2},
      {tptLine, 7.0f, -0.0f, 60.0f, 1},
      {tptLine, 7.0f, 0.0f, 60.0f, 1},
      {tptLine, 7.0f, -0.0f, 60.0f, 1},
      {tptRound, 300.0f / 55.0f, 0.0f, 10.0f, 10},
  };
  for (const Request& r : kRequests) {
    CToneMaker want, got;
    const bool built = want.buildTone(r.pat, r.d, r.deg, r.per, r.band);
    ASSERT_EQ(buildToneCached(got, r.pat, r.d, r.deg, r.per, r.band), built) << r.d;
    EXPECT_EQ(got.isBuilt(), want.isBuilt());
    if (built) expectSameTone(want, got);
  }
  CToneMaker want, got;
  ASSERT_TRUE(want.buildTone(tptRound, 8.0f, 0.0f, 50.0f, 0));
  ASSERT_TRUE(want.buildTone(tptSquare, 8.0f, 0.0f, 30.0f, 2));
  ASSERT_TRUE(buildToneCached(got, tptRound, 8.0f, 0.0f, 50.0f, 0));
  ASSERT_TRUE(buildToneCached(got, tptSquare, 8.0f, 0.0f, 30.0f, 2));
  expectSameTone(want, got);
  // A copy is refused into a built generator and from an unbuilt one.
  CToneMaker unbuilt;
  EXPECT_FALSE(got.copyBuilt(want));
  EXPECT_FALSE(unbuilt.copyBuilt(CToneMaker()));
  EXPECT_FALSE(unbuilt.isBuilt());
}

TEST(ToneMaker, RethresholdReusesValuesOnlyWhenGeometryIsUnchanged) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptRound, 8.0f, 0.0f, 50.0f, 0));
  Single* val = static_cast<Single*>(tm.valAry.ptr);
  val[0] = 0.123f;  // marker: survives only when the value field is not recomputed
  ASSERT_TRUE(tm.buildTone(tptRound, 8.0f, 0.0f, 60.0f, 3));
  EXPECT_EQ(static_cast<Single*>(tm.valAry.ptr)[0], 0.123f);
  EXPECT_EQ(tm.band, 3);

  CToneMaker tm45;
  ASSERT_TRUE(tm45.buildTone(tptRound, 8.0f, 45.0f, 50.0f, 0));
  const Cardinal before = tm45.getTone(10, 20, 0);
  static_cast<Single*>(tm45.valAry.ptr)[0] = 0.123f;
  // The stored effective cell size differs from the request, so this rebuilds everything.
  ASSERT_TRUE(tm45.buildTone(tptRound, 8.0f, 45.0f, 50.0f, 0));
  EXPECT_NE(static_cast<Single*>(tm45.valAry.ptr)[0], 0.123f);
  EXPECT_EQ(tm45.getTone(10, 20, 0), before);
}

TEST(ToneMaker, MipmapLevelsAndOutOfRangeIndex) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptRound, 8.0f, 0.0f, 50.0f, 0));
  for (Integer y = -9; y < 9; ++y)
    for (Integer x = -9; x < 9; ++x) {
      EXPECT_EQ(tm.getTone(x, y, 7), tm.getTone(x, y, 0));
      EXPECT_EQ(tm.getTone(x, y, -1), tm.getTone(x, y, 0));
    }
  // Level 1 is the 2x2 average of level 0 repeated twice in each direction.
  const TChannel* l0 = tm.tile(0);
  const TChannel* l1 = tm.tile(1);
  const Integer W = l0->Width(), H = l0->Height();
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x) {
      auto s = [&](Integer sx, Integer sy) { return Cardinal(*l0->at(sx % W, sy % H)); };
      const Cardinal want =
          (s(2 * x, 2 * y) + s(2 * x + 1, 2 * y) + s(2 * x, 2 * y + 1) + s(2 * x + 1, 2 * y + 1)) >>
          2;
      EXPECT_EQ(*l1->at(x, y), want);
    }
}

TEST(ToneMaker, FillWritesShiftedTone) {
  CToneMaker tm;
  ASSERT_TRUE(tm.buildTone(tptLineX, 6.0f, 30.0f, 40.0f, 4));
  TChannel ch(13, 7);
  ASSERT_TRUE(ch.isEnable());
  EXPECT_TRUE(tm.fill(&ch, 5, -3));
  for (Integer y = 0; y < 7; ++y)
    for (Integer x = 0; x < 13; ++x) EXPECT_EQ(*ch.at(x, y), tm.getTone(5 + x, y - 3, 0));
}

// The row form against getTone pixel by pixel: every pattern kind, cell sizes and angles that
// give super-cell edges of both signs, every tile level and an index past them, rows about the
// origin, about the edge of the plane the packed form covers and far beyond it (where the
// plain form takes over), widths that end inside a step of eight.
TEST(ToneMaker, RowFormMatchesGetTone) {
  struct Geometry {
    eTonePatType pat;
    Single d, deg, per;
    Integer band;
  };
  const Geometry kCases[] = {
      {tptRound, 8.0f, 45.0f, 30.0f, 0},   {tptRound, 6.3f, 15.0f, 50.0f, 2},
      {tptCosDot, 17.5f, 0.0f, 40.0f, 5},  {tptLine, 3.0f, 90.0f, 50.0f, 0},
      {tptSquare, 96.0f, 30.0f, 60.0f, 1}, {tptDiamond, 11.0f, 135.0f, 45.0f, 3},
      {tptCross, 9.0f, -30.0f, 20.0f, 0},  {tptRhomboid, 5.5f, 75.0f, 70.0f, 0},
      {tptLineX, 7.0f, 89.7f, 50.0f, 10},  {tptSimpleDot, 24.0f, 60.0f, 35.0f, 0},
  };
  constexpr Integer kLimit = Integer(1) << 22;
  const Integer kRowStarts[] = {0,           -5,          -40,         123,
                                -kLimit - 3, -kLimit + 1, kLimit - 45, kLimit - 2,
                                1 << 30,     -(1 << 30),  2147483600,  -2147483647};
  test::Rng rng{0x2545F491u};
  for (const Geometry& g : kCases) {
    CToneMaker tm;
    ASSERT_TRUE(tm.buildTone(g.pat, g.d, g.deg, g.per, g.band)) << g.d << " " << g.deg;
    for (Integer level : {0, 1, 2, 3, 4, 7}) {
      for (Integer x0 : kRowStarts) {
        for (int k = 0; k < 6; ++k) {
          const Integer w = 1 + Integer(rng() % 40);
          const Integer x = Integer(Cardinal(x0) + rng() % 64);
          const Integer y = k < 3 ? Integer(rng() % 400) - 200 : kRowStarts[rng() % 12];
          Byte fast[40], plain[40];
          tm.getToneRow(x, y, w, level, fast);
          tm.getToneRowPlain(x, y, w, level, plain);
          for (Integer j = 0; j < w; ++j)
            ASSERT_EQ(fast[j], plain[j])
                << "pattern " << int(g.pat) << " d " << g.d << " deg " << g.deg << " level "
                << level << " at (" << x + j << ", " << y << ")";
        }
      }
    }
    // A dense block of rows about the origin: every cell border and branch of the tile walk.
    for (Integer y = -70; y < 70; ++y) {
      Byte fast[140], plain[140];
      tm.getToneRow(-70, y, 140, 0, fast);
      tm.getToneRowPlain(-70, y, 140, 0, plain);
      for (Integer j = 0; j < 140; ++j) ASSERT_EQ(fast[j], plain[j]) << -70 + j << ", " << y;
    }
  }
}

}  // namespace
}  // namespace vg
