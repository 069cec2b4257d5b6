// Transfers between two layer images. Each operation is checked against the same flat routine
// run on flat copies of both images (layers made of committed, uniform and transparent blocks,
// boxes cut across block borders), then the places where the uniform short cuts differ on
// purpose, which blocks get committed, and the clipping-group composite's own walk.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "core/blendKernels.h"
#include "core/layerAttr.h"
#include "core/mixParam.h"
#include "core/oldBlt.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "support/sparseImageFixture.h"
#include "support/blockImages.h"

namespace vg {
namespace {

using test::flatten;

using test::setBlockValue;

// Blocks in turn: random pixels (committed), a uniform colour, the transparent default, a
// half-transparent uniform colour, random pixels with transparent ones among them.
void fillMixed(CBlockVMTC& img, unsigned seed) {
  std::mt19937 rng(seed);
  const Integer E = img.BLOCK_UNIT;
  for (Integer by = 0; by < img.repSize.y; ++by)
    for (Integer bx = 0; bx < img.repSize.x; ++bx) {
      const Integer kind = Integer((bx + 2 * by + seed) % 5);
      if (kind == 0 || kind == 4) {
        for (Integer y = by * E; y < std::min((by + 1) * E, img.Height()); ++y)
          for (Integer x = bx * E; x < std::min((bx + 1) * E, img.Width()); ++x) {
            Cardinal c = rng();
            if (kind == 4 && (c & 3) == 0) c &= 0x00FFFFFFu;
            img.setPixel(x, y, c);
          }
      } else if (kind == 1) {
        setBlockValue(img, bx, by, 0xFF000000u | (rng() & 0xFFFFFFu));
      } else if (kind == 3) {
        setBlockValue(img, bx, by, 0x80000000u | (rng() & 0xFFFFFFu));
      }
    }
}

// Every valid pixel of img equals the model's.
::testing::AssertionResult sameAs(const CBlockVMTC& img, const TMTC& model) {
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x)
      if (img.getColor(x, y) != model.getColor(x, y))
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << std::hex << img.getColor(x, y) << " vs "
               << model.getColor(x, y);
  return ::testing::AssertionSuccess();
}

struct BltPlacement {
  TPoint dpos;
  sBox box;
};

// Block-aligned (uniform pieces land on whole blocks), cut across borders, and half outside.
const BltPlacement kBltPlacements[] = {
    {{16, 0}, {16, 16, 64, 48}},
    {{10, 17}, {3, 5, 80, 50}},
    {{-7, 40}, {20, -3, 90, 90}},
};

using test::FakeLayer;

// Stores the colour with the weight as its alpha: shows what each pixel was given.
void tagKernel(psBGRA dst, Cardinal col, Cardinal a) {
  dst->setWord((col & 0x00FFFFFFu) | ((a & 0xFFu) << 24));
}

// ---- Against the flat routines ----

// The layer merge on flat images: the kernel for every pixel except those of transparent
// uniform source blocks, which are skipped.
void layerModel(TMTC& d, const TMTC& s, const CBlockVMTC& si, psPos p, psBox b, Cardinal op,
                fptrPixelPut4core fn) {
  if (!clipBltBox(d.size(), s.size(), *p, *b)) return;
  for (Integer y = 0; y < b->h; ++y)
    for (Integer x = 0; x < b->w; ++x) {
      const SBlockPack* sb = si.seekBlock(b->x + x, b->y + y);
      if (!sb->commit && sb->bgCol.a == 0) continue;
      fn(d.seekPixel(p->x + x, p->y + y), s.getColor(b->x + x, b->y + y), op);
    }
}

TEST(VMTCLayerBlt, MatchesTheFlatRoutines) {
  static const sTCMixParam mix{sBGRA::fromWord(0x00000000u), bsMixTypeFlag{}, putPixelCopy,
                               putPixelStd};
  struct Op {
    const char* name;
    void (*layer)(CBlockVMTC& dst, CBlockVMTC& src, psPos dp, psBox box);
    void (*flat)(TMTC& dst, const TMTC& src, const CBlockVMTC& srcImg, psPos dp, psBox box);
  };
  // clang-format off
  const Op ops[] = {
      {"copyArea",
       [](CBlockVMTC& d, CBlockVMTC& s, psPos p, psBox b) { d.copyArea(&s, p, b); },
       [](TMTC& d, const TMTC& s, const CBlockVMTC&, psPos p, psBox b) { d.copyArea(&s, p, b); }},
      {"layerBlt mixPixelStd 200",
       [](CBlockVMTC& d, CBlockVMTC& s, psPos p, psBox b) { d.layerBlt(&s, 200, mixPixelStd, p, b); },
       [](TMTC& d, const TMTC& s, const CBlockVMTC& si, psPos p, psBox b) {
         layerModel(d, s, si, p, b, 200, mixPixelStd);
       }},
      {"layerBlt bltPixelMul 255",
       [](CBlockVMTC& d, CBlockVMTC& s, psPos p, psBox b) { d.layerBlt(&s, 255, bltPixelMul, p, b); },
       [](TMTC& d, const TMTC& s, const CBlockVMTC& si, psPos p, psBox b) {
         layerModel(d, s, si, p, b, 255, bltPixelMul);
       }},
      {"mixWith 100/180",
       [](CBlockVMTC& d, CBlockVMTC& s, psPos p, psBox b) { d.mixWith(&s, p, b, 100, 180, putPixelStd); },
       [](TMTC& d, const TMTC& s, const CBlockVMTC&, psPos p, psBox b) { d.mixWith(&s, p, b, 100, 180, putPixelStd); }},
      // Only the low bytes of the weights count.
      {"mixWith high bytes",
       [](CBlockVMTC& d, CBlockVMTC& s, psPos p, psBox b) {
         d.mixWith(&s, p, b, 0x300 + 77, 0x1100 + 255, mixPixelStd);
       },
       [](TMTC& d, const TMTC& s, const CBlockVMTC&, psPos p, psBox b) { d.mixWith(&s, p, b, 77, 255, mixPixelStd); }},
      {"mixWithEx 255/128",
       [](CBlockVMTC& d, CBlockVMTC& s, psPos p, psBox b) { d.mixWithEx(&s, p, b, 255, 128, &mix); },
       [](TMTC& d, const TMTC& s, const CBlockVMTC&, psPos p, psBox b) { d.mixWithEx(&s, p, b, 255, 128, &mix); }},
  };
  // clang-format on
  for (const Op& op : ops)
    for (const BltPlacement& pl : kBltPlacements) {
      CBlockVMTC src(100, 70, 16), dst(90, 80, 16);
      fillMixed(src, 1);
      fillMixed(dst, 2);
      const Integer srcCommitted = src.getCommitBlockCount();
      auto fsrc = flatten(src), model = flatten(dst);
      TPoint dp = pl.dpos, mdp = pl.dpos;
      sBox box = pl.box, mbox = pl.box;
      op.layer(dst, src, &dp, &box);
      op.flat(*model, *fsrc, src, &mdp, &mbox);
      EXPECT_TRUE(sameAs(dst, *model)) << op.name << " at " << pl.dpos.x << "," << pl.dpos.y;
      EXPECT_EQ(src.getCommitBlockCount(), srcCommitted) << op.name;
      // The caller's records are clipped in place.
      EXPECT_EQ(box.w, mbox.w);
      EXPECT_EQ(dp.x, mdp.x);
    }
}

TEST(VMTCLayerBlt, OldBltToMatchesTheLegacyRoutines) {
  const FakeLayer layers[] = {
      {LM_MUL, 200}, {LM_ADD, 255}, {LM_SUB, 90}, {LM_STD, 160}, {LM_SCR, 0}};
  for (const FakeLayer& ly : layers) {
    // Cut across the blocks, so that no uniform piece covers a uniform block.
    CBlockVMTC src(100, 70, 16), dst(90, 80, 16);
    fillMixed(src, 3);
    fillMixed(dst, 4);
    auto fsrc = flatten(src), model = flatten(dst);
    TPoint dp{10, 17};
    sBox box{3, 5, 80, 50};
    ASSERT_TRUE(src.oldBltTo(&dst, &ly, &dp, &box));
    // Model: the routine over the box, then alpha 255 wherever the source was not a
    // transparent uniform block.
    const SOldBltRoutine* r = getOldBltRoutine(Byte(ly.mode));
    for (Integer y = 0; y < box.h; ++y)
      for (Integer x = 0; x < box.w; ++x) {
        const Integer sx = box.x + x, sy = box.y + y;
        const SBlockPack* sb = src.seekBlock(sx, sy);
        if (!sb->commit && sb->bgCol.a == 0) continue;
        if (sb->commit) {
          r->fnBlt(model.get(), fsrc.get(), sx, sy, 1, 1, dp.x + x, dp.y + y, ly.opacity);
        } else {
          r->fnPut(model->seekPixel(dp.x + x, dp.y + y), fsrc->getColor(sx, sy), ly.opacity);
        }
        model->seekPixel(dp.x + x, dp.y + y)->a = 255;
      }
    EXPECT_TRUE(sameAs(dst, *model)) << "mode " << int(ly.mode);
  }
}

// ---- Uniform short cuts and commits ----

TEST(VMTCLayerBlt, CopyAreaMovesUniformValuesWithoutMemory) {
  CBlockVMTC src(64, 64, 32), dst(96, 64, 32);
  setBlockValue(src, 0, 0, 0x11111111u);
  setBlockValue(src, 1, 0, 0x22222222u);
  setBlockValue(src, 0, 1, 0x33333333u);
  TPoint dp{32, 0};
  sBox box{0, 0, 64, 64};
  ASSERT_TRUE(dst.copyArea(&src, &dp, &box));
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  EXPECT_EQ(dst.seekBlockBP(0, 0)->bgCol.word(), 0x00FFFFFFu);
  EXPECT_EQ(dst.seekBlockBP(1, 0)->bgCol.word(), 0x11111111u);
  EXPECT_EQ(dst.seekBlockBP(2, 0)->bgCol.word(), 0x22222222u);
  EXPECT_EQ(dst.seekBlockBP(1, 1)->bgCol.word(), 0x33333333u);
  EXPECT_EQ(dst.seekBlockBP(2, 1)->bgCol.word(), 0x00FFFFFFu);

  // Onto half a block: that block is committed, its other half keeps the old value.
  setBlockValue(dst, 0, 0, 0xFF445566u);
  dp = {0, 0};
  box = {0, 0, 16, 32};
  ASSERT_TRUE(dst.copyArea(&src, &dp, &box));
  EXPECT_TRUE(dst.seekBlockBP(0, 0)->commit);
  EXPECT_EQ(dst.getColor(15, 31), 0x11111111u);
  EXPECT_EQ(dst.getColor(16, 0), 0xFF445566u);

  // A piece covering every valid pixel of an edge block is a value move too.
  CBlockVMTC edge(40, 40, 32);
  dp = {32, 32};
  box = {0, 0, 8, 8};
  ASSERT_TRUE(edge.copyArea(&src, &dp, &box));
  EXPECT_EQ(edge.getCommitBlockCount(), 0);
  EXPECT_EQ(edge.seekBlockBP(1, 1)->bgCol.word(), 0x11111111u);
  EXPECT_EQ(src.getCommitBlockCount(), 0);

  // No overlap: false, nothing written.
  dp = {96, 0};
  box = {0, 0, 10, 10};
  EXPECT_FALSE(dst.copyArea(&src, &dp, &box));
}

// The block-wise copy against the piece-by-piece reference: sources of every kind of block
// and wholly committed ones, destinations blank and mixed, boxes on and off the block grid and
// larger than either image; the same blocks, values and memory, the same clipping.
TEST(VMTCLayerBlt, CopyAreaMatchesPieceByPieceCopy) {
  for (unsigned round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::mt19937 rng(round);
    CBlockVMTC src(150, 110), a(130, 100), b(130, 100);
    if (round % 3 == 0) {
      for (Integer y = 0; y < src.Height(); ++y)
        for (Integer x = 0; x < src.Width(); ++x) src.setPixel(x, y, rng());
    } else {
      fillMixed(src, round);
    }
    if (round % 2 == 1) {
      fillMixed(a, round + 7);
      fillMixed(b, round + 7);
    }
    auto r = [&](Integer lo, Integer hi) { return lo + Integer(rng() % Cardinal(hi - lo + 1)); };
    TPoint dp1{r(-40, 60), r(-40, 60)};
    sBox box1{r(-20, 40), r(-20, 40), r(0, 200), r(0, 200)};
    if (round % 4 == 0) dp1 = {32 * r(-1, 1), 32 * r(-1, 1)};
    // Both on the grid: whole blocks copied as one piece of memory.
    if (round % 8 == 4) box1 = {32 * r(0, 1), 32 * r(0, 1), r(32, 200), r(32, 200)};
    TPoint dp2 = dp1;
    sBox box2 = box1;
    ASSERT_EQ(a.copyArea(&src, &dp1, &box1), b.copyAreaPlain(&src, &dp2, &box2));
    EXPECT_EQ(dp1, dp2);
    EXPECT_EQ(box1.w, box2.w);
    EXPECT_EQ(box1.h, box2.h);
    EXPECT_TRUE(test::sameBlocks(a, b));
  }
}

TEST(VMTCLayerBlt, CopyAreaWithAlphaIsTheNormalMixComposite) {
  CBlockVMTC src(40, 40, 16), dst(40, 40, 16), ref(40, 40, 16);
  fillMixed(src, 5);
  fillMixed(dst, 6);
  ref.copyArea(&dst);
  TPoint dp{3, 4}, rdp{3, 4};
  sBox box{0, 0, 30, 30}, rbox{0, 0, 30, 30};
  dst.copyArea(&src, &dp, &box, 140);
  ref.bltWithEx(&src, &rdp, &rbox, 140, mixPixelStd);
  EXPECT_TRUE(sameAs(dst, *flatten(ref)));
}

TEST(VMTCLayerBlt, LayerBltOnUniformBlocks) {
  // A transparent uniform layer changes nothing and commits nothing.
  CBlockVMTC src(64, 64, 32), dst(64, 64, 32);
  setBlockValue(dst, 0, 0, 0xFF102030u);
  TPoint dp{5, 5};
  sBox box{0, 0, 64, 64};
  ASSERT_TRUE(dst.layerBlt(&src, 255, tagKernel, &dp, &box));
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  EXPECT_EQ(dst.seekBlockBP(0, 0)->bgCol.word(), 0xFF102030u);

  // A visible uniform block over a whole uniform block: one kernel call on the value. An
  // opacity of 0 still reaches the kernel.
  setBlockValue(src, 1, 1, 0x80ABCDEFu);
  dp = {0, 0};
  box = {32, 32, 32, 32};
  ASSERT_TRUE(dst.layerBlt(&src, 0, tagKernel, &dp, &box));
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  EXPECT_EQ(dst.seekBlockBP(0, 0)->bgCol.word(), 0x00ABCDEFu);
}

TEST(VMTCLayerBlt, MixWithScalesUniformAlphaEvenAtZeroSourceWeight) {
  // dA 128 over an opaque uniform block wholly covered by a uniform source block.
  for (Cardinal sA : {255u, 0u}) {
    CBlockVMTC src(64, 32, 32), dst(64, 32, 32);
    setBlockValue(src, 0, 0, 0xFF405060u);
    setBlockValue(src, 1, 0, 0xFF405060u);
    setBlockValue(dst, 0, 0, 0xFF102030u);
    for (Integer x = 32; x < 64; ++x) dst.setPixel(x, 3, 0xFF112233u);  // block 1 committed
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 32};
    ASSERT_TRUE(dst.mixWith(&src, &dp, &box, 128, sA, putPixelStd));
    const SBlockPack* b0 = dst.seekBlockBP(0, 0);
    EXPECT_FALSE(b0->commit);
    // (255 * 128 * 32897) >> 23 = 128.
    EXPECT_EQ(b0->bgCol.word(), sA == 255 ? 0x80405060u : 0x80102030u) << sA;
    if (sA == 0) {
      EXPECT_EQ(dst.getColor(40, 3), 0xFF112233u);  // committed pixels are left alone
    } else {
      EXPECT_EQ(dst.getColor(40, 3), 0x80405060u);
    }
  }

  // mixWithEx on a covered uniform block: alpha scaled, then one mixing step on the value.
  static const sTCMixParam mix{sBGRA::fromWord(0u), bsMixTypeFlag{}, putPixelCopy, putPixelStd};
  CBlockVMTC src(32, 32, 32), dst(32, 32, 32);
  setBlockValue(src, 0, 0, 0x90405060u);
  setBlockValue(dst, 0, 0, 0xC0102030u);
  sBGRA expect = sBGRA::fromWord(0xC0102030u);
  expect.a = Byte(mul255(expect.a, 200));
  mixPixelByParam(&expect, 0x90405060u, 150, &mix);
  TPoint dp{0, 0};
  sBox box{0, 0, 32, 32};
  ASSERT_TRUE(dst.mixWithEx(&src, &dp, &box, 200, 150, &mix));
  EXPECT_EQ(dst.getCommitBlockCount(), 0);
  EXPECT_EQ(dst.seekBlockBP(0, 0)->bgCol, expect);
}

TEST(VMTCLayerBlt, OldBltToLeavesAUniformValuesAlpha) {
  const FakeLayer ly(LM_STD, 255);
  CBlockVMTC src(64, 32, 32), dst(64, 32, 32);
  setBlockValue(src, 0, 0, 0x40FF0000u);
  setBlockValue(src, 1, 0, 0x40FF0000u);
  setBlockValue(dst, 0, 0, 0x80808080u);
  setBlockValue(dst, 1, 0, 0x80808080u);
  dst.setPixel(63, 31, 0x80808080u);  // block 1 committed
  TPoint dp{0, 0};
  sBox box{0, 0, 64, 32};
  ASSERT_TRUE(src.oldBltTo(&dst, &ly, &dp, &box));
  sBGRA put = sBGRA::fromWord(0x80808080u);
  blendPixelBySourceAlpha(&put, 0x40FF0000u, 255);
  const SBlockPack* b0 = dst.seekBlockBP(0, 0);
  EXPECT_FALSE(b0->commit);
  EXPECT_EQ(b0->bgCol, put);
  EXPECT_EQ(b0->bgCol.a, 0x80);  // not forced to 255 on the uniform path
  put.a = 255;
  EXPECT_EQ(dst.getColor(40, 0), put.word());  // committed: alpha 255
  EXPECT_EQ(src.getCommitBlockCount(), 0);
}

// ---- Clipping group ----

TEST(VMTCClipGroup, PaintsOnlyWhereTheBaseIsVisible) {
  CBlockVMTC base(64, 64, 32), layer(64, 64, 32);
  fillMixed(layer, 7);
  base.setPixel(40, 5, 0xFF000000u);
  const TPoint dp{0, 0};
  const sBox box{0, 0, 64, 64};
  EXPECT_FALSE(base.clipBltBlkTCToLyr(&layer, 0, tagKernel, &dp, &box, false));
  EXPECT_EQ(base.getColor(40, 5), 0xFF000000u);
  EXPECT_TRUE(base.clipBltBlkTCToLyr(&layer, 77, tagKernel, &dp, &box, true));
  EXPECT_EQ(base.getColor(40, 5), (layer.getColor(40, 5) & 0x00FFFFFFu) | 0x4D000000u);
  EXPECT_EQ(base.getColor(41, 5), 0x00FFFFFFu);
  EXPECT_EQ(base.getCommitBlockCount(), 1);  // transparent uniform blocks skipped
}

TEST(VMTCClipGroup, NegativePositionShiftsTheSource) {
  CBlockVMTC base(64, 64, 32), layer(64, 64, 32);
  fillMixed(layer, 8);
  for (Integer by = 0; by < 2; ++by)
    for (Integer bx = 0; bx < 2; ++bx) setBlockValue(base, bx, by, 0xFF000000u);
  const TPoint dp{-10, 0};
  const sBox box{0, 0, 40, 40};
  ASSERT_TRUE(base.clipBltBlkTCToLyr(&layer, 255, putPixelCopy, &dp, &box, false));
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      const Cardinal want = x < 30 && y < 40 ? layer.getColor(x + 10, y) : 0xFF000000u;
      ASSERT_EQ(base.getColor(x, y), want) << x << "," << y;
    }
  // Uniform visible blocks that were painted are committed; the others are not.
  EXPECT_TRUE(base.seekBlockBP(0, 0)->commit);
  EXPECT_TRUE(base.seekBlockBP(0, 1)->commit);
  EXPECT_FALSE(base.seekBlockBP(1, 0)->commit);
}

TEST(VMTCClipGroup, MatchesPerPixelModel) {
  const BltPlacement cases[] = {
      {{-10, 0}, {0, 0, 40, 40}},   {{5, 7}, {3, -4, 70, 60}},  {{40, 50}, {0, 0, 40, 40}},
      {{-3, -40}, {-6, 2, 90, 90}}, {{16, 16}, {0, 0, 16, 16}}, {{0, 0}, {0, 0, 0, 10}},
      {{70, 0}, {0, 0, 10, 10}},
  };
  for (const BltPlacement& pl : cases) {
    CBlockVMTC base(60, 55, 16), layer(25, 30, 16);
    fillMixed(base, 9);
    fillMixed(layer, 10);
    auto model = flatten(base);
    // The clip on the negative sides only; the far side ends at the image, the source clamps.
    Integer dx = pl.dpos.x, dy = pl.dpos.y, sx = pl.box.x, sy = pl.box.y, w = pl.box.w,
            h = pl.box.h;
    // clang-format off
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    // clang-format on
    for (Integer y = dy; y < std::min(dy + h, model->Height()); ++y)
      for (Integer x = dx; x < std::min(dx + w, model->Width()); ++x) {
        psBGRA d = model->seekPixel(x, y);
        if (d->a != 0) tagKernel(d, layer.PixelGet(sx + x - dx, sy + y - dy), 99);
      }
    ASSERT_TRUE(base.clipBltBlkTCToLyr(&layer, 99, tagKernel, &pl.dpos, &pl.box, false));
    EXPECT_TRUE(sameAs(base, *model)) << pl.dpos.x << "," << pl.dpos.y;
  }
}

}  // namespace
}  // namespace vg
