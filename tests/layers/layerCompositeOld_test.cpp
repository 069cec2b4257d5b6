// Compositing of older documents and recordings (layer-bind version 0x30003 and below): the
// version picks the merge-kernel table entry or the mix record, each checked against a plain
// loop over the formulas old documents were drawn with.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/blendKernels.h"
#include "core/mixParam.h"
#include "layers/layerBlendTable.h"
#include "layers/layerComposite.h"
#include "layers/layerData.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

using test::makeDest;
using test::randomPixel;
using test::Rng;

// Committed blocks of random pixels, and every third block uniform (transparent, opaque or
// half-transparent).
std::unique_ptr<CLayerData> makeOldLayer(Integer w, Integer h, TLayerMode mode, uint32_t seed,
                                         bool uniformBlocks = true) {
  auto ld = std::make_unique<CLayerData>(0, false);
  EXPECT_TRUE(ld->createLayer(w, h, 64, mode, ltRaster));
  Rng r{seed};
  CBlockVMTC* img = ld->Image();
  for (Integer by = 0; by < h; by += 32)
    for (Integer bx = 0; bx < w; bx += 32) {
      sBox box{bx, by, std::min(32, w - bx), std::min(32, h - by)};
      // Blocks are 32 by 32 and counted diagonally: (0, 0), (1, 2) and (2, 1) are uniform, (1, 0)
      // and (0, 1) hold random pixels.
      if (uniformBlocks && (bx / 32 + by / 32) % 3 == 0) {
        const Cardinal as[3] = {0, 255, 130};
        img->fillImage(&box, (r() & 0x00FFFFFFu) | (as[r() % 3] << 24));
        continue;
      }
      for (Integer y = box.y; y < box.y + box.h; ++y)
        for (Integer x = box.x; x < box.x + box.w; ++x) img->setPixel(x, y, randomPixel(r));
    }
  ld->setVisible(true);
  // The caches are built from the finished pixels, so this has to follow the drawing; the mipmap
  // test reads them.
  ld->updateMipmapCaches(false);
  return ld;
}

// Stops at the first difference, so a wrong image gives one message instead of thousands. The loop
// runs over a's size, so b must be at least as large.
bool expectSameImage(const TMTC& a, const TMTC& b) {
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y)) {
        ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << std::hex
                      << a.getColor(x, y) << " vs " << b.getColor(x, y);
        return false;
      }
  return true;
}

// Visits what the older block walk draws: every stored pixel, and every pixel of a uniform block
// whose alpha is not 0.
template <class F>
void forDrawnPixels(const CLayerData& ld, Integer w, Integer h, F f) {
  const CBlockVMTC* img = ld.Image();
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      const Cardinal c = img->getColor(x, y);
      // A pixel of alpha 0 in a stored block is still visited, while one in a uniform block is
      // not. The flag is passed on because the mix record skips stored transparent pixels as well
      // and the merge kernels do not.
      const bool stored = img->seekBlock(x, y)->commit;
      if (!stored && (c >> 24) == 0) continue;
      f(x, y, c, stored);
    }
}

using test::lerpCh;

// Lookups match the ordered pair of modes, and a larger low word opens more entries: equal
// multiply or subtract layers are found at 0, multiply with normal at 2, normal or add pairs at 3.
// Larger values such as 9 find the same as 3.
TEST(OldMergeKernelTable, EntryCountFollowsTheVersionLowWord) {
  struct Case {
    TLayerMode dst, src;
    Cardinal low;
    fptrPixelPut4core want;
    // clang-format off
  } cases[] = {
      {LM_MUL, LM_MUL, 0, mergePixelMul},   {LM_SUB, LM_SUB, 0, mergePixelAdd},
      {LM_STD, LM_MUL, 1, nullptr},         {LM_STD, LM_MUL, 2, mergePixelMul},
      {LM_MUL, LM_STD, 2, mergePixelOver},  {LM_STD, LM_STD, 2, nullptr},
      {LM_STD, LM_STD, 3, mergePixelOver},  {LM_ADD, LM_ADD, 3, mergePixelAdd},
      {LM_ADD, LM_ADD, 2, nullptr},         {LM_ADD, LM_ADD, 9, mergePixelAdd},
      {LM_ADD, LM_SUB, 3, nullptr},         {LM_SCR, LM_SCR, 3, nullptr},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(findOldMergeKernel(c.dst, c.src, c.low), c.want)
        << c.dst << "/" << c.src << " low " << c.low;
}

TEST(OldMixRecord, TakesLargerC0SourceFlagsAndBothPuts) {
  const SLayerParam& sub = *getLayerParam(LM_SUB);
  const SLayerParam& hue = *getLayerParam(LM_HUE);
  const sTCMixParam m = makeOldMixParam(sub, hue, true);
  // The larger c0 is picked by comparing whole 32-bit words, not channel by channel.
  EXPECT_EQ(m.c0.word(), std::max(sub.c0.word(), hue.c0.word()));
  EXPECT_TRUE(m.flags.contains(mtfInitSrc));
  EXPECT_TRUE(m.flags.contains(mtfNopSrcTP));
  // The first argument is the destination's record and the second the source's; swapping them
  // would swap the two puts.
  EXPECT_EQ(m.fnPut1, sub.fnPut);
  EXPECT_EQ(m.fnPut2, hue.fnPut);
  EXPECT_FALSE(makeOldMixParam(sub, hue, false).flags.contains(mtfNopSrcTP));
}

// Version 0x30003 finds (LM_STD, LM_STD) and draws with the over kernel; 0x30000 does not and
// mixes through the record (the normal put towards c0 = 0, skipping transparent stored pixels).
TEST(OldComposite, MixToExPicksTableKernelOrMixRecordByVersion) {
  auto ld = makeOldLayer(96, 70, LM_STD, 1);
  ld->setOpacity(170);
  // Parent opacity 200 and layer opacity 170 combine to 133, which each pixel's own alpha then
  // scales down further.
  const Cardinal sA = mul255(200, 170);
  auto base = makeDest(90, 64, 2, false);
  // An opaque destination takes a separate branch in the mix formula below, and these pixels make
  // sure it is reached.
  for (Integer y = 0; y < 64; y += 7) base->seekPixel(y, y)->a = 255;  // a few opaque ones

  TMTC v3(base.get()), v3ref(base.get());
  TPoint dp{0, 0};
  sBox box{0, 0, 96, 70};
  EXPECT_TRUE(ld->mixToEx(&v3, 0, &dp, &box, 0x30003, 200, nullptr));
  EXPECT_EQ(box, (sBox{0, 0, 90, 64}));  // clipped in place
  forDrawnPixels(*ld, 90, 64, [&](Integer x, Integer y, Cardinal c, bool) {
    blendPixelAlphaOver(v3ref.seekPixel(x, y), c, mul255(sA, c >> 24));
  });
  EXPECT_TRUE(expectSameImage(v3, v3ref));

  TMTC v0(base.get()), v0ref(base.get());
  // The call clips the box in place, so point and box are set again before the second run.
  dp = {0, 0};
  box = {0, 0, 96, 70};
  EXPECT_TRUE(ld->mixToEx(&v0, 0, &dp, &box, 0x30000, 200, nullptr));
  forDrawnPixels(*ld, 90, 64, [&](Integer x, Integer y, Cardinal c, bool stored) {
    if (stored && (c >> 24) == 0) return;
    psBGRA d = v0ref.seekPixel(x, y);
    // C is the source's effective alpha and U the union of both alphas, Da + C - Da * C / 255.
    const Cardinal Sa = c >> 24, Da = d->a, C = mul255(Sa, sA), U = Da + C - mul255(Da, C);
    const Cardinal s[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
    Byte* ch[3] = {&d->b, &d->g, &d->r};
    if (Da == 255) {
      for (int k = 0; k < 3; ++k) *ch[k] = lerpCh(*ch[k], s[k], C);
      return;
    }
    // Both alphas are 0 here, and the division by U below must not be reached.
    if (U == 0) return;
    for (int k = 0; k < 3; ++k) {
      // Colours are weighted by alpha, mixed and divided by U again. Over a transparent pixel with
      // s = 200 and C = 133, t is 104 and 104 * 255 / 133 gives 199: the integer steps lose a
      // little, and a reference without the same rounding would fail.
      const Cardinal t = lerpCh(lerpCh(0, *ch[k], Da), s[k], C);  // from c0 = 0
      *ch[k] = Byte(std::min<Cardinal>(255, t * 255 / U));
    }
    d->a = Byte(U);
  });
  EXPECT_TRUE(expectSameImage(v0, v0ref));
  // Guards against both versions taking the same route: at least one of three pixels, from
  // different blocks, has to differ.
  EXPECT_FALSE(v0.getColor(1, 1) == v3.getColor(1, 1) && v0.getColor(40, 2) == v3.getColor(40, 2) &&
               v0.getColor(70, 50) == v3.getColor(70, 50));
}

TEST(OldComposite, Version0x30004TakesTheCurrentPath) {
  auto ld = makeOldLayer(64, 64, LM_STD, 3);
  ld->setOpacity(140);
  auto base = makeDest(64, 64, 4, false);
  TMTC cur(base.get()), v4(base.get());
  TPoint dp{0, 0};
  sBox box{0, 0, 64, 64};
  ld->mixToEx(&cur, 0, &dp, &box, 0xC0000, 255, nullptr);
  // Both runs need the same start, and the call may have changed the point and the box.
  dp = {0, 0};
  box = {0, 0, 64, 64};
  ld->mixToEx(&v4, 0, &dp, &box, 0x30004, 255, nullptr);
  EXPECT_TRUE(expectSameImage(cur, v4));
}

TEST(OldComposite, MixToExOntoTransparentGivesSourceColourAtWeightedAlpha) {
  auto ld = makeOldLayer(32, 32, LM_STD, 5, false);
  auto base = std::make_unique<TMTC>(32, 32);
  base->fillAll(0x00000000u);
  TPoint dp{0, 0};
  sBox box{0, 0, 32, 32};
  ld->setOpacity(255);
  EXPECT_TRUE(ld->mixToEx_Before55(base.get(), 0, &dp, &box, 0x30000, 255));
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x) {
      const sBGRA s = sBGRA::fromWord(ld->Image()->getColor(x, y));
      const sBGRA d = *base->seekPixel(x, y);
      // A transparent source must leave the pixel at 0 entirely, with no colour under the zero
      // alpha.
      if (s.a == 0) {
        EXPECT_EQ(d.word(), 0u);
        continue;
      }
      EXPECT_EQ(d.a, s.a);
      // Weighting by a small alpha and dividing again loses precision: alpha 100 allows 255 / 100
      // + 1 = 3 steps, alpha 255 allows 2, and alpha 1 allows 256, which accepts any colour.
      const Integer tol = 255 / s.a + 1;
      EXPECT_NEAR(d.b, s.b, tol);
      EXPECT_NEAR(d.g, s.g, tol);
      EXPECT_NEAR(d.r, s.r, tol);
    }
}

// bltToEx up to 0x30003: the layer's fnPutA at mul255(min(opacity, 255), layer opacity) for
// every pixel the block walk draws.
TEST(OldComposite, BltToExUsesPutAOverTheBlockWalk) {
  for (TLayerMode m : {LM_STD, LM_MUL, LM_ADD, LM_SCR}) {
    // 70 by 40 leaves blocks of 6 columns and 8 rows at the edges, so partial blocks are drawn
    // too.
    auto ld = makeOldLayer(70, 40, m, 6 + m);
    ld->setOpacity(99);
    auto base = makeDest(70, 40, 7, true);
    TMTC out(base.get()), ref(base.get());
    TPoint dp{0, 0};
    sBox box{0, 0, 70, 40};
    // An opacity of 1000 is limited to 255 first, which leaves the layer's own 99 as the strength.
    ld->bltToEx(&out, 0, &dp, &box, 0x30003, 1000, nullptr);
    const Cardinal sA = mul255(255, 99);
    forDrawnPixels(*ld, 70, 40, [&](Integer x, Integer y, Cardinal c, bool) {
      ld->LayerParam().fnPutA(ref.seekPixel(x, y), c, sA);
    });
    SCOPED_TRACE(m);
    EXPECT_TRUE(expectSameImage(out, ref));
  }
}

TEST(OldComposite, DitheredOldLayerPutsWherePatternFallsAndRepeats) {
  auto ld = makeOldLayer(64, 64, LM_STD, 8, false);
  ld->setDitherEnable(true);
  ld->setDither(160);
  auto base = makeDest(64, 64, 9, true);
  TMTC a(base.get()), b(base.get());
  for (TMTC* t : {&a, &b}) {
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 64};
    ld->bltToEx(t, 0, &dp, &box, 0x30003, 255, nullptr);
  }
  // Two runs over equal destinations must agree, so the pattern may not depend on state left by an
  // earlier call.
  EXPECT_TRUE(expectSameImage(a, b));
  Integer drawn = 0;
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      // A dithered pixel is either left alone or drawn at full strength; full is the second case,
      // and a value in between fails.
      sBGRA full = *base->seekPixel(x, y);
      const Cardinal c = ld->Image()->getColor(x, y);
      blendPixelBySourceAlpha(&full, c, 255);
      const Cardinal got = a.getColor(x, y);
      if (got != base->getColor(x, y)) {
        ++drawn;
        ASSERT_EQ(got, full.word()) << x << "," << y;
      }
    }
  // Pixels are counted by visible change, so one drawn with alpha 0 is missed. The bounds are
  // therefore wide: more than 819 and fewer than 3072 of the 4096.
  EXPECT_GT(drawn, 64 * 64 / 5);
  EXPECT_LT(drawn, 64 * 64 * 3 / 4);
}

// Layer into layer at 0x30000: two subtract layers merge by adding; a merge through the mix
// record into a subtract layer inverts the colours afterwards.
TEST(OldComposite, MixWithExMergesSubtractLayersAndInvertsAfterRecordMix) {
  auto run = [](TLayerMode dstMode, TLayerMode srcMode) {
    auto dst = makeOldLayer(64, 64, dstMode, 10, false);
    auto src = makeOldLayer(64, 64, srcMode, 11, false);
    dst->setOpacity(200);
    src->setOpacity(120);
    std::vector<Cardinal> ref;
    const fptrPixelPut4core k = findOldMergeKernel(dstMode, srcMode, 0);
    const sTCMixParam mix =
        makeOldMixParam(dst->LayerParam(), src->LayerParam(), /*bit 16 of 0x30000*/ true);
    // The reference is computed before the merge, because mixWithEx writes its result into the
    // destination layer.
    for (Integer y = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x) {
        sBGRA d = sBGRA::fromWord(dst->Image()->getColor(x, y));
        // The destination's opacity moves into its pixels: alpha 255 becomes 200. That is why the
        // layer must report opacity 255 afterwards; otherwise the 200 would count twice.
        d.a = Byte(mul255(200, d.a));
        const Cardinal s = src->Image()->getColor(x, y);
        if (k != nullptr) {
          k(&d, s, 120);
        } else {
          mixPixelByParam(&d, s, 120, &mix);
          // The inversion applies after a record mix only, not after a table kernel, and the mask
          // leaves alpha as it is.
          if (dst->LayerParam().flags.contains(mtfNega)) d.setWord(d.word() ^ 0x00FFFFFFu);
        }
        ref.push_back(d.word());
      }
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 64};
    EXPECT_TRUE(dst->mixWithEx(src.get(), &dp, &box, 0x30000));
    EXPECT_EQ(dst->Opacity(), 255);
    for (Integer y = 0, i = 0; y < 64; ++y)
      for (Integer x = 0; x < 64; ++x, ++i)
        if (dst->Image()->getColor(x, y) != ref[size_t(i)]) {
          ADD_FAILURE() << dstMode << "/" << srcMode << " differs at " << x << "," << y;
          return;
        }
  };
  // These checks pin the route of each pair: subtract with subtract must find a kernel, and
  // subtract with normal must fall through to the mix record and its inversion.
  ASSERT_EQ(findOldMergeKernel(LM_SUB, LM_SUB, 0), mergePixelAdd);
  run(LM_SUB, LM_SUB);
  ASSERT_EQ(findOldMergeKernel(LM_SUB, LM_STD, 0), nullptr);
  run(LM_SUB, LM_STD);
  run(LM_MUL, LM_SCR);
}

TEST(OldComposite, MixLayerImageUpTo0x30003MixesThroughTableKernel) {
  auto ld = makeOldLayer(32, 32, LM_MUL, 12);
  ld->setOpacity(210);
  auto src = makeDest(40, 30, 13, false);
  auto dst = makeDest(40, 30, 14, false);
  TMTC ref(dst.get());
  TPoint dp{0, 0};
  sBox box{0, 0, 40, 30};
  // The layer lends its mode and its opacity of 210 here, not its pixels: those come from src,
  // which at 40 columns is wider than the 32-pixel layer.
  EXPECT_TRUE(mixLayerImage(dst.get(), src.get(), ld.get(), &dp, &box, 0, 0x30003, 255, nullptr));
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) mergePixelMul(ref.seekPixel(x, y), src->getColor(x, y), 210);
  EXPECT_TRUE(expectSameImage(*dst, ref));
}

TEST(OldComposite, OldBltToUsesTheLegacyRoutineOfTheMode) {
  auto ld = makeOldLayer(64, 48, LM_MUL, 15);
  ld->setOpacity(180);
  auto base = makeDest(64, 48, 16, true);
  TMTC out(base.get()), ref(base.get());
  ld->oldBltTo(&out, 0, 0);
  // Multiply ignores the source alpha in the legacy routine.
  forDrawnPixels(*ld, 64, 48, [&](Integer x, Integer y, Cardinal c, bool) {
    // Since alpha is ignored, a stored pixel of alpha 0 still changes the destination, while a
    // transparent uniform block is skipped as a whole. The reference needs the block walk to tell
    // them apart.
    putPixelMul(ref.seekPixel(x, y), c, 180);
  });
  EXPECT_TRUE(expectSameImage(out, ref));
}

TEST(OldComposite, MipmapMixToExSkipsZeroParentAlpha) {
  auto ld = makeOldLayer(64, 64, LM_STD, 17);
  // Level 1 halves the 64-pixel layer, so a 32-pixel destination covers it.
  auto base = makeDest(32, 32, 18, false);
  TMTC out(base.get());
  // A parent alpha of 0 still returns true, so the result does not tell whether anything was
  // drawn.
  EXPECT_TRUE(ld->mipmapMixToEx(&out, 1, 0x30003, 0));
  EXPECT_TRUE(expectSameImage(out, *base));
  EXPECT_TRUE(ld->mipmapMixToEx(&out, 1, 0x30003, 255));
  // One changed sample is enough, since (3, 3) falls in a uniform block that may be transparent;
  // the other two come from blocks of random pixels.
  EXPECT_FALSE(out.getColor(3, 3) == base->getColor(3, 3) &&
               out.getColor(20, 9) == base->getColor(20, 9) &&
               out.getColor(9, 30) == base->getColor(9, 30));
}

}  // namespace
}  // namespace vg
