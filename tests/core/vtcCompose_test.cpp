// Compositing into a layer image through the blend kernels: agreement with the flat composite,
// the weight nesting (mask before source alpha, unlike drawing into a flat image), uniform
// source blocks, clipping with pattern and mask tied to the caller's box, mask defaults, block
// edges, and the failures.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/blendKernels.h"
#include "core/channel.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"
#include "support/sparseImageFixture.h"
#include "support/kernelCalls.h"

namespace vg {
namespace {

using test::flatten;

// ---- Fixtures ----

void fillLayer(CBlockVMTC& img, unsigned seed) { test::fillSparseLayer(img, seed, 5); }

void expectSame(const CBlockVMTC& a, const CBlockVMTC& b, const char* what) {
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << what << " at " << x << "," << y;
}

using test::Call;
using test::gCalls;
using test::plainStd;
using test::recordKernel;

// Image coordinates of a pixel address inside a committed block.
TPoint whereIn(const CBlockVMTC& img, const sBGRA* p) {
  for (Integer i = 0; i < img.getBlockCount(); ++i) {
    const SBlockPack& b = img.getBlockBase()[i];
    if (!b.commit) continue;
    const sBGRA* base = static_cast<const sBGRA*>(b.vAddr);
    if (p >= base && p < base + b.size.x * b.size.y) {
      const Integer o = Integer(p - base);
      return {b.box.x + o % b.size.x, b.box.y + o / b.size.x};
    }
  }
  return {-1, -1};
}

// A block image whose blocks can never be committed.
class CNoMemoryVMTC : public CBlockVMTC {
 public:
  using CBlockVMTC::CBlockVMTC;

 protected:
  void* allocBlockMemory(std::size_t) override { return nullptr; }
};

// ---- Agreement with the flat composite ----

TEST(VMTCCompose, WithAndFromMembersEqualTheFlatComposite) {
  const fptrPixelPut4core kernels[] = {bltPixelStd, plainStd, bltPixelMul, mixPixelStd,
                                       mixPixelSoftLight};
  const Integer edges[][2] = {{32, 32}, {32, 16}, {16, 32}};
  for (const auto& e : edges) {
    CBlockVMTC src(90, 70, e[0]);
    fillLayer(src, 3);
    const auto flatSrcOwn = flatten(src);
    const TMTC& flatSrc = *flatSrcOwn;
    for (fptrPixelPut4core fn : kernels)
      for (Cardinal alpha : {255u, 77u}) {
        // Off the block grid, and on it (whole blocks of both sides drawn as one row each).
        for (int from = 0; from < 4; ++from) {
          CBlockVMTC dst(80, 60, e[1]);
          fillLayer(dst, 5);
          auto flatDstOwn = flatten(dst);
          TMTC& flatDst = *flatDstOwn;
          TPoint p1 = from < 2 ? TPoint{-6, 9} : TPoint{32, -32}, p2 = p1;
          sBox b1 = from < 2 ? sBox{2, -3, 85, 66} : sBox{0, 0, 90, 70}, b2 = b1;
          bool ok = from % 2 ? dst.bltFromEx(&flatSrc, &p1, &b1, alpha, fn)
                             : dst.bltWithEx(&src, &p1, &b1, alpha, fn);
          EXPECT_TRUE(ok);
          flatSrc.bltToEx(&flatDst, &p2, &b2, alpha, fn);
          EXPECT_EQ(p1, p2);
          EXPECT_EQ(b1, b2);
          for (Integer y = 0; y < 60; ++y)
            for (Integer x = 0; x < 80; ++x)
              ASSERT_EQ(dst.getColor(x, y), flatDst.getColor(x, y))
                  << (from % 2 ? "From" : "With") << " edges " << e[0] << "/" << e[1] << " at " << x
                  << "," << y;
        }
      }
  }
}

TEST(VMTCCompose, BlendWithExHandsTheOpacityAndKeepsAlphaInTheColour) {
  CBlockVMTC src(40, 40);
  fillLayer(src, 2);
  const auto flatSrcOwn = flatten(src);
  const TMTC& flatSrc = *flatSrcOwn;
  CBlockVMTC dst(40, 40);
  fillLayer(dst, 7);
  auto flatDstOwn = flatten(dst);
  TMTC& flatDst = *flatDstOwn;
  TPoint p{0, 0};
  sBox b{0, 0, 40, 40};
  // The flat blend hands every pixel the opacity, uniform blocks of alpha 0 included.
  EXPECT_TRUE(dst.blendWithEx(&src, &p, &b, 140, mixPixelPassThrough));
  flatSrc.blendToEx(&flatDst, &p, &b, 140, mixPixelPassThrough);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 40; ++x) ASSERT_EQ(dst.getColor(x, y), flatDst.getColor(x, y));
}

// ---- Weights ----

TEST(VMTCCompose, MaskComesBeforeSourceAlphaUnlikeDrawingIntoAFlatImage) {
  // bltWithExWithMask: mul255(mul255(7, 44), 221) = mul255(1, 221) = 0;
  // bltToExWithMask:   mul255(mul255(7, 221), 44) = mul255(6, 44)  = 1.
  CBlockVMTC src(8, 8);
  src.setPixel(2, 3, 0xDD102030u);
  TMTC flatSrc(8, 8);
  flatSrc.seekPixel(2, 3)->setWord(0xDD102030u);
  CBlockVCH mask(8, 8, 8, 44);
  CBlockVMTC dst(8, 8);
  const TPoint mp{0, 0};
  TPoint dp{2, 3};
  sBox box{2, 3, 1, 1};
  gCalls.clear();
  EXPECT_TRUE(dst.bltWithExWithMask(&src, &mask, &dp, &mp, &box, 7, 0, recordKernel));
  dp = {2, 3};
  box = {2, 3, 1, 1};
  EXPECT_TRUE(dst.bltFromExWithMask(&flatSrc, &mask, &dp, &mp, &box, 7, 0, recordKernel));
  TMTC view(8, 8);
  src.bltToExWithMask(&view, &mask, &dp, &mp, &box, 7, 0, recordKernel);
  ASSERT_EQ(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0].a, 0u);
  EXPECT_EQ(gCalls[1].a, 0u);
  EXPECT_EQ(gCalls[2].a, 1u);
  EXPECT_EQ(gCalls[0].col, 0xDD102030u);
}

TEST(VMTCCompose, WeightTableForStoredAndUniformSourcePixels) {
  // Stored pixel (sA 200) at (0, 0), uniform block of alpha 90 at x >= 32.
  CBlockVMTC src(64, 32);
  src.setPixel(0, 0, 0xC8112233u);
  src.seekBlockBP(1, 0, false)->bgCol.setWord(0x5A445566u);
  CPat8 pat(1, 1, 0);
  *pat.FPattern->at(0, 0) = 150;
  pat.rebuildMipmaps();
  CBlockVCH mask(64, 32, 32, 120);
  const TPoint mp{0, 0};
  const Cardinal A = 210, sA = 200, bgA = 90, v = 150, k = 120;
  const Cardinal c = mul255(A, bgA);
  struct Row {
    int member;
    Cardinal stored, uniform;
  };
  // clang-format off
  const Row rows[] = {
      {0, mul255(A, sA), c},
      {1, mul255(mul255(A, v), sA), mul255(c, v)},
      {2, mul255(mul255(A, k), sA), mul255(c, k)},
      {3, mul255(mul255(mul255(A, k), v), sA), mul255(mul255(c, v), k)},
      {4, A, A},
      {5, mul255(A, v), mul255(A, v)},
      {6, mul255(A, k), mul255(A, k)},
      {7, mul255(mul255(A, v), k), mul255(mul255(A, v), k)},
  };
  // clang-format on
  for (const Row& r : rows) {
    CBlockVMTC dst(64, 32);
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 1};
    gCalls.clear();
    bool ok = false;
    switch (r.member) {
      case 0:
        ok = dst.bltWithEx(&src, &dp, &box, A, recordKernel);
        break;
      case 1:
        ok = dst.bltWithExWithPattern(&src, &pat, &dp, &box, nullptr, A, recordKernel);
        break;
      case 2:
        ok = dst.bltWithExWithMask(&src, &mask, &dp, &mp, &box, A, 0, recordKernel);
        break;
      case 3:
        ok = dst.bltWithExWithPatternAndMask(&src, &pat, &mask, &dp, &mp, &box, nullptr, A, 0,
                                             recordKernel);
        break;
      case 4:
        ok = dst.blendWithEx(&src, &dp, &box, A, recordKernel);
        break;
      case 5:
        ok = dst.blendWithExWithPattern(&src, &pat, &dp, &box, nullptr, A, recordKernel);
        break;
      case 6:
        ok = dst.blendWithExWithMask(&src, &mask, &dp, &mp, &box, A, 0, recordKernel);
        break;
      case 7:
        ok = dst.blendWithExWithPatternAndMask(&src, &pat, &mask, &dp, &mp, &box, nullptr, A, 0,
                                               recordKernel);
        break;
    }
    EXPECT_TRUE(ok);
    ASSERT_EQ(gCalls.size(), 64u) << "member " << r.member;
    EXPECT_EQ(gCalls[0].a, r.stored) << "member " << r.member;
    EXPECT_EQ(gCalls[0].col, 0xC8112233u);
    EXPECT_EQ(gCalls[40].a, r.uniform) << "member " << r.member;
    EXPECT_EQ(gCalls[40].col, 0x5A445566u);
  }
}

TEST(VMTCCompose, PatternComesBeforeMaskInTheBlendMembers) {
  // Opacity 7, pattern 44, mask 221: mul255(mul255(7, 44), 221) = 0, whereas the blt order
  // (mask first) would give mul255(mul255(7, 221), 44) = 1.
  CBlockVMTC src(32, 32);
  src.setPixel(0, 0, 0xFF112233u);
  CPat8 pat(1, 1, 0);
  *pat.FPattern->at(0, 0) = 44;
  pat.rebuildMipmaps();
  CBlockVCH mask(32, 32, 32, 221);
  const TPoint mp{0, 0};
  CBlockVMTC dst(32, 32);
  TPoint dp{0, 0};
  sBox box{0, 0, 1, 1};
  gCalls.clear();
  EXPECT_TRUE(dst.blendWithExWithPatternAndMask(&src, &pat, &mask, &dp, &mp, &box, nullptr, 7, 0,
                                                recordKernel));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].a, 0u);
  // The blt member nests mask before pattern: mul255(mul255(mul255(7, 221), 44), 255) = 1.
  gCalls.clear();
  EXPECT_TRUE(dst.bltWithExWithPatternAndMask(&src, &pat, &mask, &dp, &mp, &box, nullptr, 7, 0,
                                              recordKernel));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].a, 1u);
}

// ---- Uniform source blocks ----

TEST(VMTCCompose, TransparentUniformSourceBlockSkippedByBltCommittedByBlend) {
  CBlockVMTC src(32, 32);  // one untouched block: 0x00FFFFFF
  CBlockVMTC dst(32, 32);
  TPoint dp{0, 0};
  sBox box{0, 0, 32, 32};
  gCalls.clear();
  EXPECT_TRUE(dst.bltWithEx(&src, &dp, &box, 255, recordKernel));
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  EXPECT_TRUE(dst.blendWithEx(&src, &dp, &box, 99, recordKernel));
  EXPECT_EQ(dst.getCommitBlockCount(), 1);
  ASSERT_EQ(gCalls.size(), 1024u);
  for (const Call& c : gCalls) {
    EXPECT_EQ(c.col, 0x00FFFFFFu);
    EXPECT_EQ(c.a, 99u);
  }
}

TEST(VMTCCompose, FromCommitsEveryTouchedBlockEvenAtWeightZero) {
  TMTC clear(40, 40);
  clear.fillAll(0x00000000u);
  CBlockVMTC dst(100, 100);
  TPoint dp{20, 20};
  sBox box{0, 0, 40, 40};
  EXPECT_TRUE(dst.bltFromEx(&clear, &dp, &box, 255, bltPixelStd));
  EXPECT_EQ(dst.getCommitBlockCount(), 4);  // x and y 20..59 touch blocks 0 and 1 each way
  EXPECT_EQ(dst.getColor(30, 30), 0x00FFFFFFu);
}

// ---- Clipping, patterns and masks ----

TEST(VMTCCompose, OpacityZeroOrNoOverlapDoesNothing) {
  CBlockVMTC src(40, 40);
  fillLayer(src, 2);
  CBlockVMTC dst(40, 40);
  TPoint dp{-5, 0};
  sBox box{0, 0, 40, 40};
  EXPECT_TRUE(dst.blendWithEx(&src, &dp, &box, 0, recordKernel));
  EXPECT_EQ(dp, (TPoint{0, 0}));  // clipped in place all the same
  EXPECT_EQ(box, (sBox{5, 0, 35, 40}));
  TPoint far{100, 0};
  sBox b2{0, 0, 40, 40};
  gCalls.clear();
  EXPECT_TRUE(dst.bltWithEx(&src, &far, &b2, 255, recordKernel));
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  // The masked blend members clip copies.
  CBlockVCH mask(40, 40);
  const TPoint mp{0, 0};
  TPoint dp3{-5, -5};
  sBox b3{0, 0, 40, 40};
  EXPECT_TRUE(dst.blendWithExWithMask(&src, &mask, &dp3, &mp, &b3, 255, 0, bltPixelStd));
  EXPECT_EQ(dp3, (TPoint{-5, -5}));
  EXPECT_EQ(b3, (sBox{0, 0, 40, 40}));
  EXPECT_TRUE(dst.bltWithExWithMask(&src, &mask, &dp3, &mp, &b3, 255, 0, bltPixelStd));
  EXPECT_EQ(dp3, (TPoint{0, 0}));
  EXPECT_EQ(b3, (sBox{5, 5, 35, 35}));
}

TEST(VMTCCompose, PatternAndMaskStayTiedToTheCallersBoxOrigin) {
  CBlockVMTC src(50, 50);
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 50; ++x) src.setPixel(x, y, 0xFF000000u);
  CPat8 pat(7, 5, 0);
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 7; ++x) *pat.FPattern->at(x, y) = Byte(30 * x + 11 * y + 3);
  pat.rebuildMipmaps();
  CBlockVCH mask(30, 30, 16, 0);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 30; ++x) mask.setPixel(x, y, Cardinal(x * 8 + y));
  const TPoint mp{4, 2}, pp{9, 1};
  const TPoint caller{-3, -4};
  const sBox callerBox{6, 8, 40, 40};
  CBlockVMTC dst(40, 40);
  TPoint dp = caller;
  sBox box = callerBox;
  gCalls.clear();
  EXPECT_TRUE(dst.bltWithExWithPatternAndMask(&src, &pat, &mask, &dp, &mp, &box, &pp, 255, 17,
                                              recordKernel));
  EXPECT_EQ(dp, (TPoint{0, 0}));
  EXPECT_EQ(box, (sBox{9, 12, 37, 36}));
  ASSERT_EQ(gCalls.size(), 37u * 36u);
  for (const Call& c : gCalls) {
    const TPoint d = whereIn(dst, c.dst);
    const TPoint s{d.x - caller.x + callerBox.x, d.y - caller.y + callerBox.y};
    const Integer mx = s.x - callerBox.x + mp.x, my = s.y - callerBox.y + mp.y;
    const Cardinal k = (mx < 30 && my < 30) ? mask.getColor(mx, my) : 17;
    const Cardinal v = pat.getValue(s.x - callerBox.x + pp.x, s.y - callerBox.y + pp.y, 0);
    ASSERT_EQ(c.a, mul255(mul255(mul255(255, k), v), 255)) << d.x << "," << d.y;
  }
  // Without a pattern position the pattern is read at source coordinates.
  dp = caller;
  box = callerBox;
  gCalls.clear();
  EXPECT_TRUE(dst.blendWithExWithPattern(&src, &pat, &dp, &box, nullptr, 255, recordKernel));
  for (const Call& c : gCalls) {
    const TPoint d = whereIn(dst, c.dst);
    ASSERT_EQ(c.a, pat.getValue(d.x + box.x, d.y + box.y, 0));
  }
}

TEST(VMTCCompose, MaskOutsideTheMaskImageUsesTheDefaultAndStillCallsTheKernel) {
  CBlockVMTC src(40, 40);
  for (Integer y = 0; y < 40; ++y)
    for (Integer x = 0; x < 40; ++x) src.setPixel(x, y, 0xFF808080u);
  CBlockVCH mask(20, 20, 64, 255);
  CBlockVMTC dst(40, 40);
  TPoint dp{0, 0};
  sBox box{0, 0, 40, 40};
  const TPoint mp{0, 0};
  gCalls.clear();
  EXPECT_TRUE(dst.blendWithExWithMask(&src, &mask, &dp, &mp, &box, 255, 0, recordKernel));
  ASSERT_EQ(gCalls.size(), 1600u);
  for (const Call& c : gCalls) {
    const TPoint d = whereIn(dst, c.dst);
    ASSERT_EQ(c.a, (d.x < 20 && d.y < 20) ? 255u : 0u) << d.x << "," << d.y;
  }
}

// ---- The normal mix onto clear blocks ----

// Whole clear destination blocks are written without being filled first: the same bytes as the
// flat composite, beside committed and opaque blocks, over offsets on and off the block grid
// and partial edge blocks.
TEST(VMTCCompose, NormalMixOntoClearBlocksEqualsTheFlatComposite) {
  CBlockVMTC src(90, 70, 32);
  fillLayer(src, 8);
  const auto flatSrcOwn = flatten(src);
  const TPoint offsets[] = {{0, 0}, {32, -32}, {-64, 0}, {5, 3}};
  for (const TPoint& at : offsets)
    for (Cardinal alpha : {255u, 77u}) {
      CBlockVMTC dst(100, 80, 32);
      dst.fillImageAll(0x00123456u);
      dst.seekBlockBP(1, 1, false)->bgCol.setWord(0xFF204060u);
      dst.setPixel(70, 10, 0x80A0B0C0u);
      auto flatDstOwn = flatten(dst);
      TPoint p1 = at, p2 = at;
      sBox b1{0, 0, 90, 70}, b2 = b1;
      EXPECT_TRUE(dst.bltWithEx(&src, &p1, &b1, alpha, mixPixelStd));
      flatSrcOwn->bltToEx(flatDstOwn.get(), &p2, &b2, alpha, mixPixelStd);
      for (Integer y = 0; y < 80; ++y)
        for (Integer x = 0; x < 100; ++x)
          ASSERT_EQ(dst.getColor(x, y), flatDstOwn->getColor(x, y))
              << "offset " << at.x << "," << at.y << " alpha " << alpha << " at " << x << "," << y;
    }
}

// The mix over the base copy block by block, put also past the cache (into block memory and a
// flat image's rows): every block it takes gets mixOverBaseBlock's pixels and commit state;
// one of a single word is given back at that word (clear or opaque, and a block of one visible
// colour), reported as uniform, with the rows written all the same; blocks it does not take
// (stored already, the base or the source not stored whole, off the grid) answer false and
// change nothing. Edges 32 and 16, both opacities.
TEST(VMTCCompose, MixOverBaseBlockOutPutsMixOverBaseBlocksPixels) {
  for (Integer e : {32, 16}) {
    for (Cardinal ab : {255u, 90u}) {
      CBlockVMTC base(4 * e, 2 * e, e), src(4 * e, 2 * e, e);
      fillLayer(base, 11);
      fillLayer(src, 12);
      // Blocks of one word: a clear base under a clear source, an opaque one under a clear
      // source, and one visible colour under its own.
      // Stored blocks, each pixel written.
      auto store = [e](CBlockVMTC& img, Integer x0, Cardinal c) {
        for (Integer y = 0; y < e; ++y)
          for (Integer x = x0; x < x0 + e; ++x) img.setPixel(x, y, c);
      };
      store(base, 0, 0x00102030u);
      store(src, 0, 0x00405060u);
      store(base, e, 0xFF336699u);
      store(src, e, 0x00FFFFFFu);
      store(base, 2 * e, 0x80C08040u);
      store(src, 2 * e, 0xFFC08040u);
      // Stored blocks of random pixels on both sides along the second block row.
      std::mt19937 rng(unsigned(e + ab));
      for (Integer y = e; y < 2 * e; ++y)
        for (Integer x = 0; x < 3 * e; ++x) {
          base.setPixel(x, y, rng() % 4 == 0 ? rng() & 0x00FFFFFFu : rng());
          src.setPixel(x, y, rng() % 3 == 0 ? rng() | 0xFF000000u : rng());
        }
      CBlockVMTC want(4 * e, 2 * e, e), got(4 * e, 2 * e, e);
      want.fillImageAll(0x00FFFFFFu);
      got.fillImageAll(0x00FFFFFFu);
      got.setPixel(3 * e, e, 0xFF010203u);  // stored: not taken
      want.setPixel(3 * e, e, 0xFF010203u);
      std::vector<Cardinal> flat(std::size_t(4 * e * 2 * e) + 8, 0x5A5A5A5Au);
      Cardinal* rows = flat.data();
      while (reinterpret_cast<std::uintptr_t>(rows) % 32 != 0) ++rows;
      alignas(64) sBGRA scratch[32 * 32];
      Integer taken = 0;
      for (Integer by = 0; by < 2; ++by)
        for (Integer bx = 0; bx < 4; ++bx) {
          const Integer x = bx * e, y = by * e;
          SCOPED_TRACE("edge " + std::to_string(e) + " ab " + std::to_string(ab) + " block " +
                       std::to_string(bx) + "," + std::to_string(by));
          const bool took = want.mixOverBaseBlock(&base, {x, y}, ab, &src, {x, y}, 200, x, y);
          bool uniform = false;
          const vtcrows::SMixedBlockOut out{scratch, nullptr, rows + y * 4 * e + x, 4 * e};
          ASSERT_EQ(
              got.mixOverBaseBlockOut(&base, {x, y}, ab, &src, {x, y}, 200, x, y, out, uniform),
              took);
          const SBlockPack* w = want.seekBlockBP(bx, by, false);
          const SBlockPack* g = got.seekBlockBP(bx, by, false);
          if (!took) {
            EXPECT_EQ(g->commit, w->commit);
            continue;
          }
          ++taken;
          bool one = true;
          for (Integer i = 0; i < e * e; ++i)
            one = one && static_cast<const Cardinal*>(w->vAddr)[i] ==
                             static_cast<const Cardinal*>(w->vAddr)[0];
          EXPECT_EQ(uniform, one);
          EXPECT_EQ(g->commit, !one);
          if (one) {
            EXPECT_EQ(g->bgCol.word(), static_cast<const Cardinal*>(w->vAddr)[0]);
          }
          for (Integer j = 0; j < e; ++j)
            for (Integer i = 0; i < e; ++i) {
              ASSERT_EQ(got.getColor(x + i, y + j), want.getColor(x + i, y + j)) << i << "," << j;
              ASSERT_EQ(rows[(y + j) * 4 * e + x + i], want.getColor(x + i, y + j));
            }
        }
      // The blocks of one word: the clear pair, the opaque base and the visible colour; and
      // stored blocks of several colours.
      for (Integer bx = 0; bx < 3; ++bx) EXPECT_FALSE(got.seekBlockBP(bx, 0, false)->commit);
      EXPECT_GE(taken, 6);
      // Off the block grid nothing is taken.
      bool uniform = false;
      const vtcrows::SMixedBlockOut out{scratch, nullptr, rows, 4 * e};
      EXPECT_FALSE(
          got.mixOverBaseBlockOut(&base, {1, 0}, ab, &src, {0, 0}, 200, 0, e, out, uniform));
    }
  }
}

// ---- Block edges ----

TEST(VMTCCompose, BlockEdges32And16GiveIdenticalResults) {
  CBlockVMTC s32(80, 70, 32), s16(80, 70, 16);
  fillLayer(s32, 4);
  fillLayer(s16, 4);
  const auto flatOwn = flatten(s32);
  const TMTC& flat = *flatOwn;
  CBlockVCH mask(60, 60, 16, 40);
  for (Integer y = 10; y < 45; ++y)
    for (Integer x = 5; x < 50; ++x) mask.setPixel(x, y, Cardinal(x * 4 + y));
  CPat8 pat(3, 4, 0);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 3; ++x) *pat.FPattern->at(x, y) = Byte(60 * x + 25 * y + 9);
  pat.rebuildMipmaps();
  const TPoint mp{-2, 3}, pp{1, 2};
  for (int member = 0; member < 6; ++member) {
    CBlockVMTC d32(75, 65, 32), d16(75, 65, 16);
    fillLayer(d32, 6);
    fillLayer(d16, 6);
    for (int k = 0; k < 2; ++k) {
      CBlockVMTC& D = k == 0 ? d32 : d16;
      const CBlockVMTC& S = k == 0 ? s16 : s32;  // mixed edges both ways
      TPoint dp{-4, 7};
      sBox box{3, 1, 77, 69};
      bool ok = false;
      // clang-format off
      switch (member) {
        case 0: ok = D.bltWithExWithPatternAndMask(&S, &pat, &mask, &dp, &mp, &box, &pp, 222, 7, bltPixelStd); break;
        case 1: ok = D.bltWithExWithMask(&S, &mask, &dp, &mp, &box, 222, 7, bltPixelMul); break;
        case 2: ok = D.blendWithExWithPatternAndMask(&S, &pat, &mask, &dp, &mp, &box, nullptr, 160, 200, mixPixelPassThrough); break;
        case 3: ok = D.bltWithExWithPattern(&S, &pat, &dp, &box, nullptr, 255, mixPixelStd); break;
        case 4: ok = D.bltFromExWithPatternAndMask(&flat, &pat, &mask, &dp, &mp, &box, &pp, 222, 7, bltPixelStd); break;
        case 5: ok = D.bltFromExWithPattern(&flat, &pat, &dp, &box, nullptr, 190, bltPixelScr); break;
      }
      // clang-format on
      EXPECT_TRUE(ok);
    }
    expectSame(d32, d16, "member");
  }
}

// ---- Failures ----

TEST(VMTCCompose, FailedCommitAnswersFalseAndMaskOfAnotherClassRaises) {
  CBlockVMTC src(40, 40);
  src.setPixel(1, 1, 0xFF000000u);
  TMTC flat(40, 40);
  CNoMemoryVMTC dst(40, 40);
  TPoint dp{0, 0};
  sBox box{0, 0, 40, 40};
  EXPECT_FALSE(dst.bltWithEx(&src, &dp, &box, 255, bltPixelStd));
  dp = {0, 0};
  box = {0, 0, 40, 40};
  EXPECT_FALSE(dst.bltFromEx(&flat, &dp, &box, 255, bltPixelStd));

  CBlockVMTC ok(40, 40);
  CBlockVMTC notAMask(40, 40);
  const TPoint mp{0, 0};
  gCalls.clear();
  EXPECT_THROW(ok.bltWithExWithMask(&src, &notAMask, &dp, &mp, &box, 255, 0, recordKernel),
               std::bad_cast);
  EXPECT_THROW(ok.bltFromExWithMask(&flat, &notAMask, &dp, &mp, &box, 255, 0, recordKernel),
               std::bad_cast);
  EXPECT_TRUE(gCalls.empty());
}

}  // namespace
}  // namespace vg
