// Compositing of one 32-bit image into another: the blend and blit families (with pattern and
// channel mask) against a plain per-pixel loop over the blend table's kernels, clipping, the
// put-kernel blits, the mixes and the mix record, the keyed blit and the channel union.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/blendKernels.h"
#include "core/blendTable.h"
#include "core/channel.h"
#include "core/channelDraw.h"
#include "core/mergeKernels.h"
#include "core/mixParam.h"
#include "core/patObj.h"
#include "core/pixelPut.h"
#include "support/pixelValues.h"
#include "support/bottomUpImage.h"

namespace vg {
namespace {

using test::BottomUpImage;

// Random pixels with plenty of alpha 0 and 255.
void fillRandom(TMTC& img, Cardinal seed) {
  // The seed fixes the whole image, so a mismatch can be reproduced; callers give source,
  // destination and mask different seeds so that their contents are unrelated.
  std::mt19937 rng(seed);
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) {
      Cardinal w = rng();
      // A second draw sorts the pixels: about a quarter get alpha 0, a quarter get alpha 255, and
      // half keep the random alpha. Uniform alpha alone would hit either end about once in 256
      // pixels, too rarely for images this small.
      switch (rng() % 4) {
        case 0:
          // The colour bits stay random under alpha 0, so a kernel that lets the colour of a
          // transparent pixel through changes the result.
          w &= 0x00FFFFFFu;
          break;
        case 1:
          w |= 0xFF000000u;
          break;
        default:
          break;
      }
      img.seekPixel(x, y)->setWord(w);
    }
}

// The same idea for a mask: about one byte in five is 0 and one in five is 255. The rest come from
// bits 8 to 15 of the same draw, away from the low bits that weigh most in the remainder.
void fillRandom(TChannel& ch, Cardinal seed) {
  std::mt19937 rng(seed);
  for (Integer y = 0; y < ch.Height(); ++y)
    for (Integer x = 0; x < ch.Width(); ++x) {
      const Cardinal r = rng();
      *ch.at(x, y) = (r % 5 == 0) ? 0 : (r % 5 == 1) ? 255 : Byte(r >> 8);
    }
}

using test::pixels;

// Copies by coordinate rather than by memory block, so the two images need not store their rows
// the same way. Nothing is clipped here: the target must be at least as large as the source.
void copyPixelsOf(const TMTC& from, TMTC& to) {
  for (Integer y = 0; y < from.Height(); ++y)
    for (Integer x = 0; x < from.Width(); ++x) to.seekPixel(x, y)->setWord(from.getColor(x, y));
}

// A 5 x 3 pattern (a period that matches neither image) with an offset.
std::unique_ptr<CPat8> makePattern() {
  // The caller owns the pattern, while ComposeCall holds a plain pointer to it, so the unique_ptr
  // has to outlive each call made with it.
  auto pat = std::make_unique<CPat8>(5, 3, kPatFlagAlpha);
  // The byte cast wraps the two largest sums: x 4, y 1 gives 258, stored as 2, and x 4, y 2 gives
  // 287, stored as 31. All 15 values stay distinct, so reading the wrong pattern pixel shows up.
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 5; ++x) *pat->FPattern->at(x, y) = Byte(17 + 53 * x + 29 * y);
  // Has to follow the pixel writes, because the tests also read the pattern at mip 1 and 2.
  pat->rebuildMipmaps();
  pat->ofs = {2, 1};
  return pat;
}

// The families differ in how the weight is made. Blend reads the pattern at the source position
// and leaves the source alpha to the kernel. Blt reads it at patPos or at the destination position
// and multiplies the source alpha into the weight.
enum class Family { Blend, Blt };

// The arguments of one call, shared by the plain loop and the library call. A null pat or mask
// selects the variant without it; the pointers are borrowed and must stay valid during the call.
struct ComposeCall {
  TPoint dpos;
  // Given in source coordinates and allowed to stick out of the source. Its top left corner lands
  // on dpos even when that corner lies outside the image.
  sBox box;
  Cardinal alpha;
  const CPatObj* pat = nullptr;
  Integer mip = 0;
  // Read by the Blt family alone. Null means the pattern is anchored to the destination image
  // instead of to the box.
  const TPoint* patPos = nullptr;
  const TChannel* mask = nullptr;
  // The mask pixel that belongs to the top left corner of the box before any clipping.
  TPoint maskPos;
};

// The plain loop: every destination pixel, its source pixel by position, the weight nested in
// the documented order, the kernel once.
void reference(const TMTC& src, TMTC& dst, Family fam, const ComposeCall& c, fptrPixelPut4core fn) {
  // Matches the library's early return: at opacity 0 the kernel does not run at all, unlike a
  // weight that becomes 0 further down.
  if (c.alpha == 0) return;
  for (Integer Y = 0; Y < dst.Height(); ++Y)
    for (Integer X = 0; X < dst.Width(); ++X) {
      // Offset inside the unclipped box. With dpos.x -3 the first visible column X 0 has j 3, so
      // it takes source column box.x + 3.
      const Integer j = X - c.dpos.x, i = Y - c.dpos.y;
      if (j < 0 || i < 0 || j >= c.box.w || i >= c.box.h) continue;
      const Integer sx = c.box.x + j, sy = c.box.y + i;
      // Clipping is done by testing each pixel instead of computing a rectangle, so the reference
      // shares no clip arithmetic with the code it checks.
      if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
      Cardinal m = 0;
      if (c.mask) {
        const Integer mx = c.maskPos.x + j, my = c.maskPos.y + i;
        // A pixel beyond the mask is skipped outright, whereas a mask value of 0 still reaches the
        // kernel with weight 0.
        if (!c.mask->inside(mx, my)) continue;
        m = *c.mask->at(mx, my);
      }
      const Cardinal s = src.getColor(sx, sy);
      Cardinal w = c.alpha;
      // Each mul255 returns an integer, so the same factors nested in another order can give a
      // different weight. Blend takes the pattern first and then the mask, Blt takes mask,
      // pattern, source alpha, and the bit-exact comparison relies on both orders.
      if (fam == Family::Blend) {
        if (c.pat) w = mul255(w, c.pat->getValue(sx, sy, c.mip));
        if (c.mask) w = mul255(w, m);
      } else {
        if (c.mask) w = mul255(w, m);
        if (c.pat) {
          // With patPos the pattern moves along with the box; without it the pattern stays fixed
          // to the destination, so neighbouring blits would join up seamlessly.
          const Integer px = c.patPos ? c.patPos->x + j : X, py = c.patPos ? c.patPos->y + i : Y;
          w = mul255(w, c.pat->getValue(px, py, c.mip));
        }
        w = mul255(w, s >> 24);
      }
      // The kernel gets the whole source word, alpha included, and is called even when the weight
      // is 0.
      fn(dst.seekPixel(X, Y), s, w);
    }
}

// The call record is taken by value because the entry points without a mask clip dpos and box in
// place; the caller's record stays as it was for other uses.
void run(const TMTC& src, TMTC& dst, Family fam, ComposeCall c, fptrPixelPut4core fn) {
  // The downcast holds because the tests put nothing but a makePattern result or null into pat.
  // Null stays null and selects a variant without a pattern.
  const CPat8* pat = static_cast<const CPat8*>(c.pat);
  if (fam == Family::Blend) {
    if (c.pat && c.mask)
      src.blendToExWithPatternAndMask(&dst, pat, c.mask, c.mip, &c.dpos, &c.maskPos, &c.box,
                                      c.alpha, fn);
    else if (c.pat)
      src.blendToExWithPattern(&dst, pat, c.mip, &c.dpos, &c.box, c.alpha, fn);
    else if (c.mask)
      src.blendToExWithMask(&dst, c.mask, &c.dpos, &c.maskPos, &c.box, c.alpha, fn);
    else
      src.blendToEx(&dst, &c.dpos, &c.box, c.alpha, fn);
  } else {
    // Same choice of variant as above, but the pattern calls also hand over patPos, which may be
    // null.
    if (c.pat && c.mask)
      src.bltToExWithPatternAndMask(&dst, pat, c.mask, c.mip, &c.dpos, &c.maskPos, &c.box, c.patPos,
                                    c.alpha, fn);
    else if (c.pat)
      src.bltToExWithPattern(&dst, pat, c.mip, &c.dpos, &c.box, c.patPos, c.alpha, fn);
    else if (c.mask)
      src.bltToExWithMask(&dst, c.mask, &c.dpos, &c.maskPos, &c.box, c.alpha, fn);
    else
      src.bltToEx(&dst, &c.dpos, &c.box, c.alpha, fn);
  }
}

// Box, target and mask position that are clipped together. In the third entry below, box corner
// (-2, -1) goes to (5, 4), so source pixel (0, 0) lands on (7, 5). There the mask is read at (0,
// 4), leaving two mask rows to draw.
struct Placement {
  TPoint dpos;
  sBox box;
  TPoint maskPos;
};

// Inside, hanging over every edge of source, destination and mask, and fully outside.
// clang-format off
const Placement kPlacements[] = {
    {{2, 1}, {1, 2, 8, 6}, {0, 0}},
    {{-3, -2}, {0, 0, 10, 10}, {1, 2}},
    {{5, 4}, {-2, -1, 12, 11}, {-2, 3}},
    {{0, 0}, {3, 3, 20, 20}, {4, -1}},
    {{9, 8}, {0, 0, 5, 5}, {0, 0}},
    {{20, 0}, {0, 0, 5, 5}, {0, 0}},
};
// clang-format on

TEST(TMTCCompose, FamiliesMatchPlainLoopOverEveryTableKernel) {
  // Source, destination, mask and pattern have widths 11, 10, 7 and 5, so a row step or limit
  // taken from the wrong one gives different pixels.
  TMTC src(11, 9);
  fillRandom(src, 1);
  TMTC dst0(10, 9);
  fillRandom(dst0, 2);
  TChannel mask(7, 6);
  fillRandom(mask, 3);
  const auto pat = makePattern();
  const TPoint patPos{-4, 7};

  const TLayerParamTable& table = defaultLayerParamTable();
  int checked = 0;
  for (const SLayerParam& row : table) {
    for (fptrPixelPut4core fn : {row.fnBlt, row.fnMix}) {
      // A table row may leave either kernel empty; such a slot has nothing to compare.
      if (fn == nullptr) continue;
      for (Family fam : {Family::Blend, Family::Blt})
        for (int variant = 0; variant < 5; ++variant)
          for (const Placement& pl : kPlacements) {
            // Variant 0 is the bare call, 1 adds the pattern, 2 the mask, 3 both, and 4 the
            // pattern with its own position. Opacity 200 keeps the first factor from being the
            // neutral 255.
            ComposeCall c{pl.dpos, pl.box, 200, nullptr, 0, nullptr, nullptr, pl.maskPos};
            if (variant == 1 || variant == 3) c.pat = pat.get();
            if (variant == 2 || variant == 3) c.mask = &mask;
            if (variant == 4) {
              c.pat = pat.get();
              c.patPos = &patPos;
            }
            c.mip = variant == 3 ? 2 : 0;
            if (fam == Family::Blend && c.patPos) continue;  // no pattern position there
            // Both images start from the same pixels for each combination, since the kernels read
            // the destination as well as write it.
            BottomUpImage expect(10, 9), got(10, 9);
            copyPixelsOf(dst0, expect);
            copyPixelsOf(dst0, got);
            reference(src, expect, fam, c, fn);
            run(src, got, fam, c, fn);
            ASSERT_EQ(pixels(got), pixels(expect))
                << "mode " << int(row.mode) << " family " << int(fam) << " variant " << variant
                << " dpos " << pl.dpos.x << "," << pl.dpos.y;
            ++checked;
          }
    }
  }
  // Guards against a loop that skips nearly everything and still passes. Each kernel gives 24
  // Blend and 30 Blt comparisons, 54 together, so the bound needs at least 19 kernels in the
  // table.
  EXPECT_GT(checked, 1000);
}

TEST(TMTCCompose, MaskAndPatternVariantsWithPatternAndMaskTogether) {
  // Pattern position given and mask, the one combination the table loop does not reach.
  TMTC src(8, 8), dst(8, 8);
  fillRandom(src, 11);
  fillRandom(dst, 12);
  TMTC expect(8, 8);
  copyPixelsOf(dst, expect);
  TChannel mask(5, 5);
  fillRandom(mask, 13);
  const auto pat = makePattern();
  const TPoint pp{3, -2};
  // Clipping leaves columns 0 and 1 of rows 3 to 7: mask x is 2 + j and must stay below 5, mask y
  // is -1 + i and starts at i 1. The first pixel drawn, (0, 3), has j 1 and i 1 and reads the
  // pattern at (4, -1), so a negative pattern coordinate is covered too.
  ComposeCall c{{-1, 2}, {0, 0, 8, 8}, 255, pat.get(), 1, &pp, &mask, {2, -1}};
  reference(src, expect, Family::Blt, c, bltPixelScr);
  run(src, dst, Family::Blt, c, bltPixelScr);
  EXPECT_EQ(pixels(dst), pixels(expect));
}

// Counts kernel calls and records the last weight per pixel in the blue byte.
int gComposeCalls = 0;
// Ignores the source colour and leaves a trace in the destination: green counts the calls for that
// pixel, blue keeps the weight. Images must be cleared and gComposeCalls reset before use.
void countingKernel(psBGRA dst, Cardinal, Cardinal a) {
  ++gComposeCalls;
  dst->g = Byte(dst->g + 1);
  dst->b = Byte(a);
}

TEST(TMTCCompose, KernelRunsOncePerPixelAlsoAtWeightZero) {
  TMTC src(4, 3), dst(6, 6);
  src.fillAll(0x00102030);  // transparent: every blt weight is 0
  dst.fillAll(0);
  gComposeCalls = 0;
  TPoint dp{1, 1};
  sBox box{0, 0, 4, 3};
  src.bltToEx(&dst, &dp, &box, 255, countingKernel);
  EXPECT_EQ(gComposeCalls, 12);
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 6; ++x) {
      // The 4 x 3 box placed at (1, 1) covers x 1 to 4 and y 1 to 3, which makes the 12 calls
      // counted above.
      const bool in = x >= 1 && x < 5 && y >= 1 && y < 4;
      EXPECT_EQ(dst.seekPixel(x, y)->g, in ? 1 : 0);
      EXPECT_EQ(dst.seekPixel(x, y)->b, 0);
    }
  // Opacity 0 returns before anything, including the clipping of the caller's records.
  gComposeCalls = 0;
  // A position that clipping would move to (0, 0), so an unchanged value shows that the return
  // came first.
  TPoint dp2{-3, -2};
  sBox box2{0, 0, 10, 10};
  src.blendToEx(&dst, &dp2, &box2, 0, countingKernel);
  EXPECT_EQ(gComposeCalls, 0);
  EXPECT_EQ(dp2, (TPoint{-3, -2}));
}

// The source is red with alpha 0, so a leak of its colour would be visible. The weight becomes 0
// and bltPixelStd must then keep all four bytes, the alpha too.
TEST(TMTCCompose, NormalBlitOverTransparentSourceLeavesDestination) {
  TMTC src(3, 3), dst(3, 3);
  src.fillAll(0x00FF0000);
  dst.fillAll(0xFF123456);
  TPoint dp{0, 0};
  sBox box{0, 0, 3, 3};
  src.bltToEx(&dst, &dp, &box, 255, bltPixelStd);
  for (Cardinal p : pixels(dst)) EXPECT_EQ(p, 0xFF123456u);
}

// Callers may rely on reading back the clipped rectangle from the entry points without a mask,
// while the mask form takes constant records and must leave them alone.
TEST(TMTCCompose, CallerRecordsClippedInPlaceMaskVariantsClipCopies) {
  TMTC src(10, 10), dst(10, 10);
  src.fillAll(0xFFFFFFFF);
  TChannel mask(10, 10);
  mask.PixelFill(255);
  struct Case {
    const char* name;
    bool inPlace;
    // Lambdas without captures convert to this one pointer type, which lets entry points with
    // different argument lists share the loop.
    void (*call)(const TMTC&, TMTC&, TPoint&, sBox&, TChannel&);
  };
  // clang-format off
  const Case cases[] = {
      {"blendToEx", true,
       [](const TMTC& s, TMTC& d, TPoint& p, sBox& b, TChannel&) { s.blendToEx(&d, &p, &b, 255, bltPixelStd); }},
      {"bltToEx", true,
       [](const TMTC& s, TMTC& d, TPoint& p, sBox& b, TChannel&) { s.bltToEx(&d, &p, &b, 255, bltPixelStd); }},
      {"bltPartEx2", true,
       [](const TMTC& s, TMTC& d, TPoint& p, sBox& b, TChannel&) { s.bltPartEx2(&d, &p, &b, 255, putPixelStd); }},
      {"bltToExWithMask", false,
       [](const TMTC& s, TMTC& d, TPoint& p, sBox& b, TChannel& m) {
         const TPoint mp{0, 0};
         s.bltToExWithMask(&d, &m, &p, &mp, &b, 255, bltPixelStd);
       }},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Set up anew for each case, because the in-place calls overwrite both records.
    TPoint dp{-3, -2};
    sBox box{0, 0, 10, 10};
    c.call(src, dst, dp, box, mask);
    if (c.inPlace) {
      EXPECT_EQ(dp, (TPoint{0, 0})) << c.name;
      // Moving the target from (-3, -2) to (0, 0) cuts 3 columns and 2 rows: the box starts at (3,
      // 2) and 10 x 10 shrinks to 7 x 8.
      EXPECT_EQ(box, (sBox{3, 2, 7, 8})) << c.name;
    } else {
      EXPECT_EQ(dp, (TPoint{-3, -2})) << c.name;
      EXPECT_EQ(box, (sBox{0, 0, 10, 10})) << c.name;
    }
  }
}

TEST(TMTCCompose, SmallMaskDrawsOnlyCoveredPixelsAtTheirOwnPlace) {
  TMTC src(6, 6), dst(6, 6);
  src.fillAll(0xFFFFFFFF);
  dst.fillAll(0);
  TChannel mask(3, 2);
  mask.PixelFill(255);
  gComposeCalls = 0;
  const TPoint dp{0, 0}, mp{1, 1};  // mask pixel (1 + x, 1 + y) covers x 0..1, y 0
  const sBox box{0, 0, 6, 6};
  src.bltToExWithMask(&dst, &mask, &dp, &mp, &box, 255, countingKernel);
  EXPECT_EQ(gComposeCalls, 2);
  EXPECT_EQ(dst.seekPixel(0, 0)->g, 1);
  EXPECT_EQ(dst.seekPixel(1, 0)->g, 1);
  EXPECT_EQ(dst.seekPixel(2, 0)->g, 0);
  EXPECT_EQ(dst.seekPixel(0, 1)->g, 0);
  // A mask entirely outside draws nothing.
  gComposeCalls = 0;
  const TPoint far{10, 10};
  src.blendToExWithMask(&dst, &mask, &dp, &far, &box, 255, countingKernel);
  EXPECT_EQ(gComposeCalls, 0);
}

// A missing pattern or mask makes the call draw nothing; it does not fall back to the plain blit.
// Opacity is 255 and the box lies inside both images, so neither can be the reason for the zero
// count.
TEST(TMTCCompose, PatternVariantsNeedAPattern8) {
  TMTC src(2, 2), dst(2, 2);
  src.fillAll(0xFFFFFFFF);
  dst.fillAll(0);
  TChannel mask(2, 2);
  mask.PixelFill(255);
  gComposeCalls = 0;
  TPoint dp{0, 0};
  sBox box{0, 0, 2, 2};
  const TPoint mp{0, 0};
  src.bltToExWithPattern(&dst, nullptr, 0, &dp, &box, nullptr, 255, countingKernel);
  src.blendToExWithPattern(&dst, nullptr, 0, &dp, &box, 255, countingKernel);
  src.bltToExWithPatternAndMask(&dst, nullptr, &mask, 0, &dp, &mp, &box, nullptr, 255,
                                countingKernel);
  src.bltToExWithMask(&dst, nullptr, &dp, &mp, &box, 255, countingKernel);
  EXPECT_EQ(gComposeCalls, 0);
}

// ---------------------------------------------------------------------------------------
// Put-kernel blits

TEST(TMTCCompose, BltExCopiesAtFullWeightAndPutsOtherwise) {
  TMTC src(2, 1), dst(2, 1);
  // Alpha 0x10 tells a copy from a put: at weight 255 the whole word replaces the destination,
  // alpha included, while the other two cases keep the destination's 0xC0.
  src.seekPixel(0, 0)->setWord(0x10FF0000);
  src.seekPixel(1, 0)->setWord(0x000000FF);
  struct Case {
    Cardinal a;
    Cardinal p0, p1;
  };
  // putPixelStd at 128 of red over grey 0x80: (255*128 + 128*127) / 255 -> 191; 0 -> 63.
  const Case cases[] = {
      {255, 0x10FF0000, 0x000000FF},
      {0, 0xC0808080, 0xC0808080},
      {128, 0xC0BF3F3F, 0xC03F3FBF},
  };
  for (const Case& c : cases) {
    dst.fillAll(0xC0808080);
    src.bltEx(&dst, 0, 0, c.a);
    EXPECT_EQ(dst.getColor(0, 0), c.p0) << c.a;
    EXPECT_EQ(dst.getColor(1, 0), c.p1) << c.a;
  }
}

TEST(TMTCCompose, MulAddSubAndLegacyBlitsUseTheirPuts) {
  TMTC src(3, 2), base(4, 4);
  fillRandom(src, 21);
  fillRandom(base, 22);
  struct Case {
    void (TMTC::*blt)(TMTC*, Integer, Integer, Cardinal) const;
    fptrPixelPut4core put;
  };
  const Case cases[] = {
      {&TMTC::BltMul, putPixelMul}, {&TMTC::BltAdd, putPixelAdd}, {&TMTC::BltSub, putPixelSub}};
  // Weight 99 is neither end of the range, so a blit that dropped or replaced the weight would
  // differ from its put kernel.
  for (const Case& c : cases) {
    TMTC got(4, 4), expect(4, 4);
    copyPixelsOf(base, got);
    copyPixelsOf(base, expect);
    (src.*c.blt)(&got, 2, 3, 99);
    // Placed at (2, 3) in a 4 x 4 image, the 3 x 2 source keeps two columns and one row.
    for (Integer y = 0; y < 1; ++y)
      for (Integer x = 0; x < 2; ++x) c.put(expect.seekPixel(2 + x, 3 + y), src.getColor(x, y), 99);
    EXPECT_EQ(pixels(got), pixels(expect));
  }
  TMTC got(4, 4), expect(4, 4);
  copyPixelsOf(base, got);
  copyPixelsOf(base, expect);
  // At x -1 the first source column falls off, so source columns 1 and 2 land on columns 0 and 1.
  src.kx11_Blt(&got, -1, 0, 77);
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 1; x < 3; ++x)
      putPixelLegacy(expect.seekPixel(x - 1, y), src.getColor(x, y), 77);
  EXPECT_EQ(pixels(got), pixels(expect));
}

// Adds the weight to the whole 32-bit word, so a carry can run from blue into the higher bytes.
// The expected value uses the same addition and carries alike.
void lineKernelAddOne(psBGRA dst, const sBGRA* src, Integer w, Cardinal a) {
  for (Integer j = 0; j < w; ++j) dst[j].setWord(src[j].word() + a);
}

TEST(TMTCCompose, LineBlitCallsOncePerClippedRow) {
  TMTC src(4, 4), dst(3, 3);
  fillRandom(src, 31);
  dst.fillAll(0);
  // The source box is (1, 1, 3, 3) and the target is (1, -1). Its top row and last column are cut,
  // leaving a 2 x 2 area.
  src.bltPartEx(&dst, 1, 1, 3, 3, 1, -1, 5, lineKernelAddOne);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 3; ++x) {
      // Target row y takes source row 1 + (y + 1), that is y + 2, and the column is unchanged
      // because both start at 1. Pixels outside the area keep the 0 from the fill.
      const Cardinal want = (x >= 1 && y < 2) ? src.getColor(x, y + 2) + 5 : 0;
      EXPECT_EQ(dst.getColor(x, y), want) << x << "," << y;
    }
}

// ---------------------------------------------------------------------------------------
// Compositing into this image

TEST(TMTCCompose, KeyedBlitSkipsKeyColourWhateverItsAlpha) {
  TMTC src(3, 1), dst(3, 1);
  src.seekPixel(0, 0)->setWord(0xFF00FF00);  // key colour, opaque
  src.seekPixel(1, 0)->setWord(0x0000FF00);  // key colour, transparent
  src.seekPixel(2, 0)->setWord(0x0000FF01);  // not the key
  dst.fillAll(0x80000000);
  // The key's own alpha byte 0x77 matches no source pixel, so the comparison has to rest on the
  // three colour bytes.
  EXPECT_TRUE(dst.bltWithKey(&src, 0, 0, 0x7700FF00, 255));
  EXPECT_EQ(dst.getColor(0, 0), 0x80000000u);
  EXPECT_EQ(dst.getColor(1, 0), 0x80000000u);
  // The third pixel differs from the key by 1 in blue. It is drawn in full although its alpha is
  // 0, and the destination keeps alpha 0x80.
  EXPECT_EQ(dst.getColor(2, 0), 0x8000FF01u);
  // Position 5 is beyond the 3-pixel width: nothing overlaps, and the result is false.
  EXPECT_FALSE(dst.bltWithKey(&src, 5, 0, 0, 255));
}

TEST(TMTCCompose, MixWithScalesDestinationAlphaThenPuts) {
  TMTC src(5, 4), base(6, 5);
  fillRandom(src, 41);
  fillRandom(base, 42);
  for (const SLayerParam& row : defaultLayerParamTable()) {
    if (row.fnMix == nullptr) continue;
    TMTC got(6, 5), expect(6, 5);
    copyPixelsOf(base, got);
    copyPixelsOf(base, expect);
    TPoint dp{2, -1};
    sBox box{0, 0, 5, 4};
    ASSERT_TRUE(got.mixWith(&src, &dp, &box, 180, 140, row.fnMix));
    // The target row -1 is cut, so the box starts at source row 1 with 3 rows; from x 2 just 4 of
    // the 5 columns fit in width 6.
    EXPECT_EQ(dp, (TPoint{2, 0}));
    EXPECT_EQ(box, (sBox{0, 1, 4, 3}));
    for (Integer y = 0; y < 3; ++y)
      for (Integer x = 0; x < 4; ++x) {
        psBGRA p = expect.seekPixel(2 + x, y);
        // The destination alpha is scaled before the kernel runs, because the kernel mixes with
        // the alpha it finds there. An opaque pixel enters the mix with alpha 180.
        p->a = Byte(mul255(180, p->a));
        row.fnMix(p, src.getColor(x, y + 1), 140);
      }
    EXPECT_EQ(pixels(got), pixels(expect)) << int(row.mode);
  }
}

TEST(TMTCCompose, MixesWithZeroSourceWeightChangeNothing) {
  TMTC src(2, 2), dst(2, 2);
  src.fillAll(0xFFFFFFFF);
  dst.fillAll(0x80102030);
  TPoint dp{0, 0};
  sBox box{0, 0, 2, 2};
  sTCMixParam mix{sBGRA::fromWord(0), {}, putPixelStd, putPixelStd};
  // The destination weight is 100, so a call that went on would lower alpha 0x80 to about 50. The
  // false result means that not even this scaling happened.
  EXPECT_FALSE(dst.mixWith(&src, &dp, &box, 100, 0, mixPixelStd));
  EXPECT_FALSE(dst.mixFill(&box, 0xFFFFFFFF, 100, 0, mixPixelStd));
  EXPECT_FALSE(dst.mixWithEx(&src, &dp, &box, 100, 0, &mix));
  EXPECT_FALSE(dst.mixFillEx(&box, 0xFFFFFFFF, 100, 0, &mix));
  for (Cardinal p : pixels(dst)) EXPECT_EQ(p, 0x80102030u);
  sBox outside{5, 5, 2, 2};
  // Full source weight, but no overlap with the 2 x 2 image: the result is false here as well.
  EXPECT_FALSE(dst.mixFill(&outside, 0xFFFFFFFF, 100, 255, mixPixelStd));
}

// The merge kernels with a constant record and mixWithEx with that record are two ways to the
// same pixels.
TEST(TMTCCompose, MixWithExMatchesMergeKernelsOfTheSameRecord) {
  struct Case {
    // The start colour belongs to the put kernel: with this value in the record, the two puts
    // reproduce the merge kernel on the same row.
    Cardinal c0;
    fptrPixelPut4core put, merge;
  };
  // clang-format off
  const Case cases[] = {
      {0x007F7F7F, putPixelOvly, mergePixelOvly},   {0x007F7F7F, putPixelSoftLight, mergePixelSoftLight},
      {0x00000000, putPixelExclusion, mergePixelExclusion}, {0x00FFFFFF, putPixelBurn, mergePixelBurn},
      {0x00000000, putPixelDodge, mergePixelDodge},  {0x00FFFFFF, putPixelHue, mergePixelHue},
      {0x00FFFFFF, putPixelSubNeg, mergePixelSubNeg},
  };
  // clang-format on
  TMTC src(7, 6), base(7, 6);
  fillRandom(src, 51);
  fillRandom(base, 52);
  for (const Case& c : cases) {
    // The first put lays the destination on the start colour and is the normal one in each case;
    // the second lays the source on that result and carries the mode.
    const sTCMixParam mix{sBGRA::fromWord(c.c0), {}, putPixelStd, c.put};
    TMTC a(7, 6), b(7, 6);
    copyPixelsOf(base, a);
    copyPixelsOf(base, b);
    TPoint dp{0, 0};
    sBox box{0, 0, 7, 6};
    ASSERT_TRUE(a.mixWithEx(&src, &dp, &box, 210, 170, &mix));
    // Both mixes clip their records in place, so each call gets fresh values.
    dp = {0, 0};
    box = {0, 0, 7, 6};
    ASSERT_TRUE(b.mixWith(&src, &dp, &box, 210, 170, c.merge));
    EXPECT_EQ(pixels(a), pixels(b)) << c.c0;
    // The fill form over a box equals the pixel step on each pixel.
    TMTC f(3, 3), g(3, 3);
    fillRandom(f, 53);
    copyPixelsOf(f, g);
    sBox fb{-1, 1, 3, 5};
    ASSERT_TRUE(f.mixFillEx(&fb, 0x9933CC66, 210, 170, &mix));
    // From x -1 and width 3, columns 0 and 1 remain; from y 1 and height 5, rows 1 and 2 of the 3
    // x 3 image remain.
    EXPECT_EQ(fb, (sBox{0, 1, 2, 2}));
    for (Integer y = 1; y < 3; ++y)
      for (Integer x = 0; x < 2; ++x) {
        psBGRA p = g.seekPixel(x, y);
        p->a = Byte(mul255(210, p->a));
        c.merge(p, 0x9933CC66, 170);
      }
    EXPECT_EQ(pixels(f), pixels(g)) << c.c0;
  }
}

TEST(TMTCCompose, MixPixelByParamWorkedExamples) {
  // Normal puts throughout; the start colour and the two flags vary.
  struct Case {
    const char* name;
    Cardinal c0;
    bsMixTypeFlag flags;
    // The opacity scales the alpha of col before the mix. In the last case alpha 3 at opacity 100
    // becomes 1, which is the alpha of the result.
    Cardinal dst, col, a;
    Cardinal want;
  };
  // clang-format off
  const Case cases[] = {
      // Black at alpha 128 under white at alpha 128: w = 128, n = 128 + 128 - 64 = 192.
      // From white: t = 127 (black put at 128), then 191 (white at 128); 191 * 255 / 192 = 253.
      {"start white", 0x00FFFFFF, {}, 0x80000000, 0x80FFFFFF, 255, 0xC0FDFDFD},
      // From black: t = 0, then 128; 128 * 255 / 192 = 170.
      {"start black", 0x00000000, {}, 0x80000000, 0x80FFFFFF, 255, 0xC0AAAAAA},
      // Starting from the source is starting from white here.
      {"init src", 0x00000000, {mtfInitSrc}, 0x80000000, 0x80FFFFFF, 255, 0xC0FDFDFD},
      // Transparent source: n = dA and the colour is re-normalised: 127 * 255 / 128 = 253.
      {"clear source renormalises", 0x00FFFFFF, {}, 0x80000000, 0x00FFFFFF, 255, 0x80FDFDFD},
      {"clear source skipped", 0x00FFFFFF, {mtfNopSrcTP}, 0x80000000, 0x00FFFFFF, 255, 0x80000000},
      // Weight 0 by opacity is skipped the same way.
      {"zero opacity skipped", 0x00FFFFFF, {mtfNopSrcTP}, 0x80000000, 0xFFFFFFFF, 0, 0x80000000},
      // Both transparent: only the alpha (0) is written.
      {"both transparent", 0x00FFFFFF, {}, 0x00123456, 0x00FFFFFF, 255, 0x00123456},
      // Nearly transparent: 255 * 255 / 1 is limited to 255.
      {"quotient limited", 0x00FFFFFF, {}, 0x00000000, 0x03FFFFFF, 100, 0x01FFFFFF},
  };
  // clang-format on
  for (const Case& c : cases) {
    const sTCMixParam mix{sBGRA::fromWord(c.c0), c.flags, putPixelStd, putPixelStd};
    sBGRA p = sBGRA::fromWord(c.dst);
    mixPixelByParam(&p, c.col, c.a, &mix);
    EXPECT_EQ(p.word(), c.want) << c.name;
  }
}

TEST(TMTCCompose, ChannelUnionOfOneByte) {
  TMTC src(4, 1);
  src.seekPixel(0, 0)->setWord(0xFF000000);  // v 255 of alpha
  src.seekPixel(1, 0)->setWord(0x00FFFFFF);  // v 0 of alpha
  src.seekPixel(2, 0)->setWord(0x80000000);  // v 128
  src.seekPixel(3, 0)->setWord(0x80000000);
  TChannel ch(4, 1);
  const Byte before[4] = {0, 77, 0, 128};
  for (Integer x = 0; x < 4; ++x) *ch.at(x, 0) = before[x];
  const TPoint dp{0, 0};
  const sBox box{0, 0, 4, 1};
  EXPECT_TRUE(src.bltToChannel(&ch, &dp, &box, ctAlpha));
  // The union is c + v - c * v / 255: 0 with 255 gives 255, 77 with 0 stays 77, 0 with 128 gives
  // 128, and 128 with 128 gives 256 - 64 = 192.
  const Byte want[4] = {255, 77, 128, 192};
  for (Integer x = 0; x < 4; ++x) EXPECT_EQ(*ch.at(x, 0), want[x]) << x;
  // Another byte, clipped: pixel 1 lands on channel x 0.
  const TPoint dp2{-1, 0};
  EXPECT_TRUE(src.bltToChannel(&ch, &dp2, &box, ctBlue));
  // Equal to the earlier bytes because the one blue value of 255 meets a channel byte that is
  // already 255; x 3 is not covered.
  const Byte want2[4] = {255, 77, 128, 192};  // blue bytes 255, 0, 0 on x 0..2
  for (Integer x = 0; x < 4; ++x) EXPECT_EQ(*ch.at(x, 0), want2[x]) << x;
  const TPoint far{9, 0};
  EXPECT_FALSE(src.bltToChannel(&ch, &far, &box, ctRed));
}

TEST(TMTCCompose, LegacyFillUsesLegacyPut) {
  TMTC got(3, 3), expect(3, 3);
  fillRandom(got, 61);
  copyPixelsOf(got, expect);
  // The box is clipped to columns 0 and 1 and rows 1 and 2; the other pixels must keep their
  // random start values.
  EXPECT_TRUE(got.kx11_BltFill(-1, 1, 3, 5, 0xFF3366CC, 90));
  for (Integer y = 1; y < 3; ++y)
    for (Integer x = 0; x < 2; ++x) putPixelLegacy(expect.seekPixel(x, y), 0xFF3366CC, 90);
  EXPECT_EQ(pixels(got), pixels(expect));
}

}  // namespace
}  // namespace vg
