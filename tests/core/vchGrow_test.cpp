// Growing, shrinking, resampling and reducing block channels, each checked against a plain
// computation on the flat values.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/vch.h"
#include "support/flatChannel.h"

namespace vg {
namespace {

using test::Flat;
using test::flatten;
using test::sameValues;

// Sparse random selections: most blocks uniform 0, some uniform 255 or another value, some
// committed with blobs.
void randomSelection(CBlockVCH& c, std::mt19937& rng) {
  psBlockPack p = c.getBlockBase();
  for (Integer i = 0; i < c.getBlockCount(); ++i, ++p) {
    const int kind = int(rng() % 6);
    p->bgCol.setWord(kind == 1 ? 255 : kind == 2 ? Byte(rng()) : 0);
    if (kind >= 4) {
      ASSERT_TRUE(c.commitBlock(p));
      PByte m = static_cast<PByte>(p->vAddr);
      for (Cardinal k = 0; k < p->vLength; ++k)
        if (rng() % 4 == 0) m[k] = Byte(rng());
    }
  }
}

// ---------------------------------------------------------------------------------------
// Grow and shrink

// The rectangle each variant works on: the non-empty blocks, widened by one pixel for the
// current grow, clipped to the image.
bool workRect(const CBlockVCH& src, bool widen, sRect& r) {
  if (!src.findBlockRect(&r)) return false;
  if (widen) r = {r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
  return clipRectToSize(r, src.imageSize);
}

Flat referenceGrow(const Flat& src, const sRect& r, bool grow) {
  Flat out(src.w, src.h);
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      Byte v = src.clamped(x, y);
      for (Integer k = -1; k <= 1; ++k)
        for (Integer l = -1; l <= 1; ++l)
          v = grow ? std::max(v, src.clamped(x + l, y + k))
                   : std::min(v, src.clamped(x + l, y + k));
      out.at(x, y) = v;
    }
  return out;
}

TEST(BlockVCHGrow, FastAndPlainVariantsMatchTheFlatReference) {
  std::mt19937 rng(40);
  const sSize sizes[] = {{200, 150}, {64, 64}, {65, 130}, {30, 20}};
  for (const sSize s : sizes)
    for (Integer edge : {64, 16})
      for (int round = 0; round < 10; ++round) {
        CBlockVCH src(s.x, s.y, edge, 0);
        randomSelection(src, rng);
        const Flat f = flatten(src);
        struct Variant {
          const char* name;
          bool (CBlockVCH::*op)(const CBlockVCH*);
          bool widen, grow;
        };
        // clang-format off
        const Variant variants[] = {
            {"makeInflateFast", &CBlockVCH::makeInflateFast, true, true},
            {"makeInflateFast_Old", &CBlockVCH::makeInflateFast_Old, false, true},
            {"makeInflate", &CBlockVCH::makeInflate, false, true},
            {"makeDeflateFast", &CBlockVCH::makeDeflateFast, false, false},
            {"makeDeflate", &CBlockVCH::makeDeflate, false, false},
        };
        // clang-format on
        for (const Variant& v : variants) {
          SCOPED_TRACE(v.name);
          CBlockVCH dst(s.x, s.y, edge, 0);
          sRect r;
          const bool any = workRect(src, v.widen, r);
          ASSERT_EQ((dst.*v.op)(&src), any);
          const Flat want = any ? referenceGrow(f, r, v.grow) : Flat(s.x, s.y);
          ASSERT_TRUE(sameValues(flatten(dst), want));
          // Every block of the worked rectangle ends committed, no other.
          for (Integer i = 0; i < dst.getBlockCount(); ++i) {
            const SBlockPack& p = dst.getBlockBase()[i];
            sBox inter = p.box;
            const bool inside = any && clipBoxToBox(inter, rectToBox(r));
            EXPECT_EQ(p.commit, inside) << "block " << i;
          }
        }
      }
}

TEST(BlockVCHGrow, EmptySelectionGivesFalseAndLeavesSelfEmpty) {
  CBlockVCH src(100, 100), dst(100, 100);
  EXPECT_FALSE(dst.makeInflateFast(&src));
  EXPECT_FALSE(dst.makeInflateFast_Old(&src));
  EXPECT_FALSE(dst.makeDeflateFast(&src));
  EXPECT_FALSE(dst.makeInflate(&src));
  EXPECT_FALSE(dst.makeDeflate(&src));
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  sRect r;
  EXPECT_FALSE(dst.findBlockRect(&r));
}

TEST(BlockVCHGrow, SinglePixelGrowsToSquareAndShrinksBack) {
  CBlockVCH src(100, 100), grown(100, 100), back(100, 100);
  src.setPixel(40, 30, 255);
  ASSERT_TRUE(grown.makeInflateFast(&src));
  sRect r;
  ASSERT_TRUE(grown.findRect(&r));
  EXPECT_EQ(r, (sRect{39, 29, 42, 32}));
  for (Integer y = 29; y < 32; ++y)
    for (Integer x = 39; x < 42; ++x) EXPECT_EQ(grown.getColor(x, y), 255u);
  ASSERT_TRUE(back.makeDeflateFast(&grown));
  ASSERT_TRUE(back.findRect(&r));
  EXPECT_EQ(r, (sRect{40, 30, 41, 31}));
}

TEST(BlockVCHGrow, BorderReplicatesAndBlockEdgesDifferBetweenGenerations) {
  // A full selection does not shrink at the image border.
  CBlockVCH full(70, 50), shrunk(70, 50);
  sBox all{0, 0, 70, 50};
  full.fillArea(&all, 255);
  ASSERT_TRUE(shrunk.makeDeflateFast(&full));
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 70; ++x) ASSERT_EQ(shrunk.getColor(x, y), 255u);

  // A selection filling the block (0, 0) of a larger image reaches the block's right edge.
  CBlockVCH sel(200, 200), now(200, 200), old(200, 200);
  sBox blk{0, 0, 64, 64};
  sel.fillArea(&blk, 255);
  ASSERT_TRUE(now.makeInflateFast(&sel));
  ASSERT_TRUE(old.makeInflateFast_Old(&sel));
  EXPECT_EQ(now.getColor(64, 10), 255u);  // grows across the block edge
  EXPECT_EQ(now.getColor(64, 64), 255u);
  EXPECT_EQ(now.getColor(65, 10), 0u);
  EXPECT_EQ(old.getColor(64, 10), 0u);  // stays inside the non-empty blocks
  EXPECT_EQ(old.getColor(63, 10), 255u);
}

// ---------------------------------------------------------------------------------------
// Resampling and previews

TEST(BlockVCHGrow, FilterSmallenHQ) {
  std::mt19937 rng(41);
  CBlockVCH src(150, 100);
  randomSelection(src, rng);
  // Same size: step 1024, sub-step 256: a copy, uniform blocks given back.
  CBlockVCH same(150, 100);
  src.FilterSmallenHQ(&same);
  EXPECT_TRUE(sameValues(flatten(same), flatten(src)));
  EXPECT_EQ(same.shrinkMemory(), 0);  // already given back
  // Smaller: 16 samples per pixel.
  const Flat f = flatten(src);
  CBlockVCH small(61, 37);
  src.FilterSmallenHQ(&small);
  const Integer stepX = 150 * 1024 / 61, stepY = 100 * 1024 / 37;
  const Integer subX = 150 * 1024 / 4 / 61, subY = 100 * 1024 / 4 / 37;
  for (Integer y = 0; y < 37; ++y)
    for (Integer x = 0; x < 61; ++x) {
      Cardinal sum = 0;
      for (Integer k = 0; k < 4; ++k)
        for (Integer l = 0; l < 4; ++l) {
          const Integer sx = (stepX * x + subX * l) >> 10, sy = (stepY * y + subY * k) >> 10;
          sum += (sx < 150 && sy < 100) ? f.at(sx, sy) : 0;
        }
      ASSERT_EQ(small.getColor(x, y), sum / 16) << x << "," << y;
    }
}

TEST(BlockVCHGrow, FilterSmallenPartDrawsGreyWithAlphaZero) {
  std::mt19937 rng(42);
  CBlockVCH src(90, 70);
  randomSelection(src, rng);
  const Flat f = flatten(src);
  TMTC dst(40, 30);
  dst.fillAll(0x12345678u);
  const Integer sx = 5, sy = -3, simgW = 85, simgH = 75;
  const Byte def = 77;
  src.FilterSmallenPart(&dst, 4, -2, 50, 20, sx, sy, simgW, simgH, def);
  const Integer stepX = simgW * 1024 / 40, stepY = simgH * 1024 / 30;
  const Integer nX = simgW / 40, nY = simgH / 30;
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      Cardinal want = 0x12345678u;
      if (x >= 4 && y < 18) {
        Cardinal sum = 0;
        for (Integer k = 0; k <= nY; ++k)
          for (Integer l = 0; l <= nX; ++l) {
            const Integer px = sx + ((stepX * x) >> 10) + l, py = sy + ((stepY * y) >> 10) + k;
            sum += (px >= 0 && py >= 0 && px < 90 && py < 70) ? f.at(px, py) : def;
          }
        want = (sum / ((nX + 1) * (nY + 1))) * 0x010101u;
      }
      ASSERT_EQ(dst.getColor(x, y), want) << x << "," << y;
    }
  // Offsets at the ends of the 32-bit range (a moved selection's view position): every sample
  // lies outside, nothing wraps (the sanitizer build traps an overflow).
  for (const Integer far :
       {std::numeric_limits<Integer>::max() - 1, std::numeric_limits<Integer>::min()}) {
    src.FilterSmallenPart(&dst, 0, 0, 40, 30, far, far, simgW, simgH, def);
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 0; x < 40; ++x) ASSERT_EQ(dst.getColor(x, y), def * 0x010101u) << far;
  }
}

TEST(BlockVCHGrow, MakePreviewImg) {
  std::mt19937 rng(43);
  CBlockVCH src(20, 10);
  randomSelection(src, rng);
  for (Integer y = 0; y < 10; ++y)
    for (Integer x = 0; x < 20; ++x) src.setPixel(x, y, rng() % 256);
  // Same size: every sample falls on a pixel.
  TMTC same(20, 10);
  src.makePreviewImg(&same, sBox{0, 0, 20, 10}, sBox{0, 0, 20, 10});
  for (Integer y = 0; y < 10; ++y)
    for (Integer x = 0; x < 20; ++x)
      ASSERT_EQ(same.getColor(x, y), 0xFF000000u | src.getColor(x, y) * 0x010101u);
  // Twice the size: odd pixels lie half way, the bilinear mean rounded down.
  TMTC big(40, 20);
  big.fillAll(0);
  src.makePreviewImg(&big, sBox{0, 0, 40, 20}, sBox{0, 0, 20, 10});
  const Cardinal a = src.getColor(3, 2), b = src.getColor(4, 2);
  EXPECT_EQ(big.getColor(7, 4), 0xFF000000u | ((a + b) / 2) * 0x010101u);
  // A box past the destination's right edge writes nothing beyond it.
  TMTC narrow(10, 10);
  narrow.fillAll(0);
  src.makePreviewImg(&narrow, sBox{5, 0, 20, 10}, sBox{0, 0, 20, 10});
  EXPECT_EQ(narrow.getColor(9, 0) >> 24, 0xFFu);
}

// ---------------------------------------------------------------------------------------
// Reductions

TEST(BlockVCHReduce, Block2x2) {
  std::mt19937 rng(44);
  CBlockVCH a(64, 64, 64, 0), d(64, 64, 32, 0);
  psBlockPack A = a.seekBlockBP(0, 0, true);
  psBlockPack D = d.seekBlockBP(0, 0, true);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) a.setPixel(x, y, rng() % 256);
  reduceVCHBlock2x2(D, A);
  for (Integer i = 0; i < 32; ++i)
    for (Integer j = 0; j < 32; ++j)
      ASSERT_EQ(d.getColor(j, i),
                (a.getColor(2 * j, 2 * i) + a.getColor(2 * j + 1, 2 * i) +
                 a.getColor(2 * j, 2 * i + 1) + a.getColor(2 * j + 1, 2 * i + 1)) >>
                    2);
  // A destination without memory is left alone.
  CBlockVCH e(64, 64, 32, 0);
  reduceVCHBlock2x2(e.seekBlockBP(0, 0, false), A);
  EXPECT_EQ(e.getCommitBlockCount(), 0);
}

// The mean of the group members that exist, rounded down.
Byte groupMean(const Flat& f, Integer x, Integer y, Integer fx, Integer fy) {
  Cardinal sum = 0, n = 0;
  for (Integer k = 0; k < fy; ++k)
    for (Integer l = 0; l < fx; ++l)
      if (x + l < f.w && y + k < f.h) sum += f.at(x + l, y + k), ++n;
  return Byte(n == 4 ? sum >> 2 : n == 2 ? sum >> 1 : sum);
}

TEST(BlockVCHReduce, RegionReductionsMatchTheFlatReference) {
  std::mt19937 rng(45);
  const sSize sizes[] = {{201, 133}, {64, 64}, {33, 97}};
  struct Kind {
    const char* name;
    void (*fn)(CBlockVCH*, const CBlockVCH*, const sRect*);
    Integer fx, fy;
  };
  const Kind kinds[] = {{"reduceVCHHalfX", reduceVCHHalfX, 2, 1},
                        {"reduceVCHHalfY", reduceVCHHalfY, 1, 2},
                        {"reduceVCHHalfXY", reduceVCHHalfXY, 2, 2}};
  for (const sSize s : sizes)
    for (Integer E : {64, 16, 4})
      for (const Kind& k : kinds)
        for (int round = 0; round < 6; ++round) {
          SCOPED_TRACE(k.name);
          CBlockVCH src(s.x, s.y, E, 0);
          randomSelection(src, rng);
          const Flat f = flatten(src);
          CBlockVCH dst((s.x + k.fx - 1) / k.fx, (s.y + k.fy - 1) / k.fy, E, 0);
          const Integer rx = Integer(rng() % s.x), ry = Integer(rng() % s.y);
          const sRect region{rx, ry, rx + 1 + Integer(rng() % (s.x - rx)),
                             ry + 1 + Integer(rng() % (s.y - ry))};
          k.fn(&dst, &src, &region);
          // The region widened to whole groups of blocks.
          const Integer gx = k.fx * E, gy = k.fy * E;
          const Integer x0 = region.x0 / gx * gx, y0 = region.y0 / gy * gy;
          const Integer x1 = std::min(s.x, (region.x1 / gx + 1) * gx);
          const Integer y1 = std::min(s.y, (region.y1 / gy + 1) * gy);
          Flat want(dst.Width(), dst.Height());
          for (Integer y = y0; y < y1; y += k.fy)
            for (Integer x = x0; x < x1; x += k.fx)
              want.at(x / k.fx, y / k.fy) = groupMean(f, x, y, k.fx, k.fy);
          ASSERT_TRUE(sameValues(flatten(dst), want)) << s.x << "x" << s.y << " E " << E;
        }
}

TEST(BlockVCHReduce, WorkedExamples) {
  // Uniform 255 gives 255 in every covered destination block; uniform 0 writes nothing.
  CBlockVCH white(256, 128, 64, 255), black(256, 128, 64, 0);
  CBlockVCH d1(128, 64, 64, 0), d2(128, 64, 64, 0);
  const sRect region{0, 0, 256, 128};
  reduceVCHHalfXY(&d1, &white, &region);
  reduceVCHHalfXY(&d2, &black, &region);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 128; ++x) {
      ASSERT_EQ(d1.getColor(x, y), 255u);
      ASSERT_EQ(d2.getColor(x, y), 0u);
    }

  // An odd width at the image's right edge: HalfX copies the last column, HalfXY averages it
  // over its two rows.
  CBlockVCH s(5, 2, 4, 0);
  const Byte rows[2][5] = {{10, 20, 30, 40, 51}, {60, 70, 80, 90, 100}};
  for (Integer y = 0; y < 2; ++y) s.copyLine(0, y, rows[y], 5);
  CBlockVCH hx(3, 2, 4, 0), hxy(3, 1, 4, 0);
  const sRect all{0, 0, 5, 2};
  reduceVCHHalfX(&hx, &s, &all);
  reduceVCHHalfXY(&hxy, &s, &all);
  const Cardinal wantX[2][3] = {{15, 35, 51}, {65, 85, 100}};
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(hx.getColor(x, y), wantX[y][x]);
  const Cardinal wantXY[3] = {(10 + 20 + 60 + 70) >> 2, (30 + 40 + 80 + 90) >> 2, (51 + 100) >> 1};
  for (Integer x = 0; x < 3; ++x) EXPECT_EQ(hxy.getColor(x, 0), wantXY[x]);

  // A destination of another edge is refused rather than written out of shape.
  CBlockVCH wrong(3, 2, 8, 0);
  reduceVCHHalfX(&wrong, &s, &all);
  EXPECT_EQ(wrong.getCommitBlockCount(), 0);
}

}  // namespace
}  // namespace vg
