/*
 * Checks the pixel kernels of the layer modes, first by properties that must hold for random
 * pixels, then by fixed input and output words. The fixture EveryMode turns a mode number into
 * that mode's blit, put and mix from the parameter row and its merge from a separate table. Two
 * derived fixtures run on shorter mode lists built by modesWhere, because some modes do not lerp
 * and some merges follow another alpha rule. The plain tests at the end pin exact bytes and call
 * the hue, luma, overlay and soft-light helpers directly. Pixels travel as 32-bit words with alpha
 * in the top byte.
 */
#include "core/blendKernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/blendTable.h"
#include "core/colorConv.h"
#include "core/mergeKernels.h"
#include "core/pixelPut.h"
#include "support/pixelValues.h"

using namespace vg;

namespace {

using test::applied;

Cardinal alphaOf(Cardinal w) { return w >> 24; }
Cardinal colourOf(Cardinal w) { return w & 0x00FFFFFFu; }
// Coverage of two layers over each other: x + y - xy/255. For 128 and 128 that is 256 - 64 = 192,
// the 0xC0 seen in the golden half-alpha mixes. If one side is 0, the other comes out unchanged.
Cardinal unionAlpha(Cardinal x, Cardinal y) { return x + y - mul255(x, y); }

// Merges that leave a pixel of any alpha alone at weight 0. The darken merge composites the
// destination over white first, and the record merges re-normalise through their puts.
bool mergeKeepsPixelAtWeightZero(TLayerMode m) {
  // A mode missing from this list is still checked at weight 0, but on a destination that is not
  // opaque only its alpha must survive.
  return m == LM_MUL || m == LM_ADD || m == LM_SUB || m == LM_STD || m == LM_PASSTHROUGH ||
         m == LM_SCR || m == LM_DIF || m == LM_LIGHT;
}

// Test names of the modes, in TLayerMode order.
const char* const kModeNames[] = {
    "Multiply",
    "Add",
    "Subtract",
    "Normal",
    "Screen",
    "Overlay",
    "HardLight",
    "SoftLight",
    "Difference",
    "Exclusion",
    "Darken",
    "Lighten",
    "Burn",
    "Dodge",
    "Hue",
    "Saturation",
    "Color",
    "Luminosity",
    "SubtractNegative",
    "LinearLight",
    "VividLight",
    "PinLight",
    "PassThrough",
};
// The names are looked up by mode number, so a mode added without a name would shift or overrun
// the lookup. This stops the build instead.
static_assert(std::size(kModeNames) == LM_MAX_NUM);

// The modes for which pred holds, as test parameters.
template <class Pred>
std::vector<int> modesWhere(Pred pred) {
  std::vector<int> out;
  // Relies on the modes being numbered without gaps from 0 up to LM_MAX_NUM.
  for (int m = 0; m < int(LM_MAX_NUM); ++m)
    if (pred(TLayerMode(m))) out.push_back(m);
  return out;
}

std::string modeName(const ::testing::TestParamInfo<int>& info) { return kModeNames[info.param]; }

// The parameter is the mode as a plain int, which lets Range and ValuesIn supply it and modeName
// index with it.
class EveryMode : public ::testing::TestWithParam<int> {
 protected:
  TLayerMode mode() const { return TLayerMode(GetParam()); }
  const SLayerParam& row() const { return defaultLayerParamTable()[mode()]; }
  fptrPixelPut4core merge() const { return layerMergePutTable[mode()]; }
  // Seeded from the mode number, so each mode gets its own pixel sequence and a failure repeats on
  // the next run.
  std::mt19937 rng{Cardinal(GetParam()) * 7919u + 1};
};

}  // namespace

TEST_P(EveryMode, WeightZeroLeavesThePixel) {
  const SLayerParam& r = row();
  for (int i = 0; i < 20000; ++i) {
    const Cardinal d = rng(), c = rng();
    ASSERT_EQ(applied(r.fnBlt, d, c, 0), d);
    ASSERT_EQ(applied(r.fnMix, d, c, 0), d);
    ASSERT_EQ(applied(r.fnPut, d, c, 0), d);
    ASSERT_EQ(applied(r.fnPutA, d, c, 0), d);
    ASSERT_EQ(applied(r.fnPutA, d, colourOf(c), 255), d);  // a colour of alpha 0 weighs nothing
    // Over an opaque destination every merge has to return the pixel exactly; the weaker rule
    // below is only for destinations of other alphas.
    ASSERT_EQ(applied(merge(), d | 0xFF000000u, c, 0), d | 0xFF000000u);
    if (mergeKeepsPixelAtWeightZero(mode())) {
      ASSERT_EQ(applied(merge(), d, c, 0), d);
    } else {
      ASSERT_EQ(alphaOf(applied(merge(), d, c, 0)), alphaOf(d));
    }
  }
}

TEST_P(EveryMode, BlitsAndPutsKeepTheDestinationAlpha) {
  const SLayerParam& r = row();
  for (int i = 0; i < 20000; ++i) {
    const Cardinal d = rng(), c = rng(), a = rng() & 0xFF;
    ASSERT_EQ(alphaOf(applied(r.fnBlt, d, c, a)), alphaOf(d));
    ASSERT_EQ(alphaOf(applied(r.fnPut, d, c, a)), alphaOf(d));
    // Multiplying by 32897 and shifting by 23 divides by 255: 128 x 255 gives 128. The largest
    // product, 255 x 255 x 32897, is about 2.14e9 and still fits in 32 unsigned bits. The next
    // check is for equality, so fnPutA has to round its weight in the same way.
    const Cardinal w = (a * alphaOf(c) * 32897u) >> 23;
    ASSERT_EQ(applied(r.fnPutA, d, c, a), applied(r.fnPut, d, c, w));
  }
}

// Every mode but the arithmetic ones blends its full-weight result in with the normal put.
class BlendingMode : public EveryMode {};

// The blend is first rounded to bytes at full weight, then mixed with the destination by the
// normal put. With destination 100, full result 200 and weight 128, the channel becomes (200 x 128
// + 100 x 127) / 255 = 150. A kernel that folds both steps into one rounding could differ by one
// and fail.
TEST_P(BlendingMode, BlitsLerpTowardsTheFullWeightResult) {
  const SLayerParam& r = row();
  for (int i = 0; i < 20000; ++i) {
    const Cardinal d = rng() | 0xFF000000u, c = rng(), a = rng() & 0xFF;
    ASSERT_EQ(applied(r.fnBlt, d, c, a), applied(putPixelStd, d, applied(r.fnBlt, d, c, 255), a));
  }
}

// Covers the three destination cases of a mix: transparent, opaque and between. The source alpha
// is kept above 0 and the weight within 1 to 254, so the ends do not hide a wrong branch.
TEST_P(EveryMode, MixHonoursTheDestinationAlpha) {
  const SLayerParam& r = row();
  const bool pass = mode() == LM_PASSTHROUGH;
  for (int i = 0; i < 20000; ++i) {
    const Cardinal c = rng() | 0x01000000u, a = 1 + rng() % 254, rgb = colourOf(rng());
    // Transparent destination: the source as it is.
    const Cardinal wantA = pass ? mul255(alphaOf(c), a) : a;
    // There is nothing to blend with, so the source colour is taken undiluted and the weight
    // becomes the alpha: weight 77 gives 0x4D. Only pass-through also scales by the alpha of the
    // source.
    ASSERT_EQ(applied(r.fnMix, rgb, c, a), colourOf(c) | (wantA << 24));
    // Opaque destination: the blit.
    ASSERT_EQ(applied(r.fnMix, rgb | 0xFF000000u, c, a), applied(r.fnBlt, rgb | 0xFF000000u, c, a));
    // Anything between: the union alpha.
    const Cardinal dA = 1 + rng() % 254;
    const Cardinal got = alphaOf(applied(r.fnMix, rgb | (dA << 24), c, a));
    // Pass-through lerps the two alphas instead of joining them. For destination alpha 128, source
    // alpha 255 and weight 128 it gives 128 + 63 = 191, where the union gives 192.
    ASSERT_EQ(got, pass ? mul255(alphaOf(c), a) + mul255(dA, 255 - a) : unionAlpha(dA, a));
  }
}

// The merges other than add, subtract, normal and pass-through write the union alpha.
class UnionAlphaMerge : public EveryMode {};

// Here the alpha of the source counts: it is scaled by the weight before the union, unlike in the
// mixes, which outside pass-through use the weight alone.
TEST_P(UnionAlphaMerge, WritesTheUnionAlpha) {
  for (int i = 0; i < 20000; ++i) {
    const Cardinal d = rng(), c = rng(), a = rng() & 0xFF;
    ASSERT_EQ(alphaOf(applied(merge(), d, c, a)), unionAlpha(alphaOf(d), mul255(alphaOf(c), a)));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryMode, ::testing::Range(0, int(LM_MAX_NUM)), modeName);
// A derived fixture inherits the helpers but not the EveryMode tests, so it needs its own
// instantiation. The four modes left out do arithmetic directly with the weight.
INSTANTIATE_TEST_SUITE_P(Modes, BlendingMode, ::testing::ValuesIn(modesWhere([](TLayerMode m) {
                           return m != LM_MUL && m != LM_ADD && m != LM_SUB && m != LM_SUBNEG;
                         })),
                         modeName);
// Multiply and negative subtract stay in this list although they are left out of the lerp check,
// since their merges do write the union alpha.
INSTANTIATE_TEST_SUITE_P(Modes, UnionAlphaMerge, ::testing::ValuesIn(modesWhere([](TLayerMode m) {
                           return m != LM_ADD && m != LM_SUB && m != LM_STD && m != LM_PASSTHROUGH;
                         })),
                         modeName);

// Pins exact words, including the rounding of the fixed-point maths. In the first case the union
// alpha is 192 and blue is 255 x 128 / 192 = 170, or 0xAA, while red lands on 0x53 = 83 rather
// than the exact 85. In "merge multiply multiplies", 100 x 50 / 255 = 19.6 is cut to 0x13.
TEST(BlendKernels, GoldenPixels) {
  struct Case {
    const char* what;
    fptrPixelPut4core fn;
    Cardinal dst, col, a, want;
    // clang-format off
  } cases[] = {
      {"normal mix over half alpha", mixPixelStd, 0x80FF0000, 0xFF0000FF, 128, 0xC05300AA},
      {"normal mix at full weight", mixPixelStd, 0x40123456, 0x10ABCDEF, 255, 0xFFABCDEF},
      {"screen blit", bltPixelScr, 0xFF404040, 0x00808080, 255, 0xFF9F9F9F},
      {"screen mix over half alpha", mixPixelScr, 0x80646464, 0xFFC8C8C8, 128, 0xC0ADADAD},
      {"multiply mix", mixPixelMul, 0x80808080, 0xFF404040, 128, 0xC04A4A4A},
      {"add mix averages", mixPixelAdd, 0x80808080, 0xFF404040, 128, 0xC0808080},
      {"burn s=0", bltPixelBurn, 0xFFFFFEFF, 0x00000000, 255, 0xFFFF00FF},
      {"dodge s=255", bltPixelDodge, 0xFF000001, 0x00FFFFFF, 255, 0xFF0000FF},
      {"exclusion of white", bltPixelExclusion, 0xFFFFFFFF, 0x00FFFFFF, 255, 0xFF000000},
      {"pass-through keeps source alpha", mixPixelPassThrough, 0xFF102030, 0x80ABCDEF, 255, 0x80ABCDEF},
      {"pass-through premultiplied", mixPixelPassThrough, 0x80000000, 0xFFFFFFFF, 128, 0xBFAAAAAA},
      {"pass-through old straight", mixPixelPassThroughOld, 0x80000000, 0xFFFFFFFF, 128, 0xBF808080},
      {"screen put is one above the blit", putPixelScr, 0xFF010101, 0x00010101, 255, 0xFF020202},
      {"screen blit", bltPixelScr, 0xFF010101, 0x00010101, 255, 0xFF010101},
      {"subneg put of white", putPixelSubNeg, 0x80123456, 0x00FFFFFF, 255, 0x80123456},
      {"subneg put of black", putPixelSubNeg, 0x80123456, 0x00000000, 255, 0x80000000},
      {"subneg mix on transparent keeps col", mixPixelSubNeg, 0x00123456, 0xFF203040, 77, 0x4D203040},
      {"subneg blit", bltPixelSubNeg, 0xFF808080, 0x00F0F0F0, 255, 0xFF717171},
      {"hue of a grey source", bltPixelHue, 0xFFC8641E, 0x00808080, 255, 0xFF797979},
      {"saturation on grey keeps pixel", bltPixelSaturation, 0x7F808080, 0xFFFF0000, 255, 0x7F808080},
      {"merge multiply onto transparent", mergePixelMul, 0x00646464, 0xFF323232, 255, 0xFF323232},
      {"merge multiply multiplies", mergePixelMul, 0xFF646464, 0xFF323232, 255, 0xFF131313},
      {"merge add over alpha is opaque", mergePixelAdd, 0x80646464, 0xFF323232, 255, 0xFF646464},
      {"merge add onto transparent", mergePixelAdd, 0x00646464, 0xFF323232, 255, 0xFF323232},
      {"merge add sums", mergePixelAdd, 0xFF646464, 0x80646464, 255, 0xFF969696},
      {"merge add of nothing", mergePixelAdd, 0x00646464, 0x00323232, 255, 0x00646464},
      {"merge overlay over opaque", mergePixelOvly, 0xFF646464, 0xFFC8C8C8, 255, 0xFF9C9C9C},
      {"merge overlay starts from grey", mergePixelOvly, 0x00000000, 0xFFC8C8C8, 255, 0xFFC7C7C7},
      {"merge hue starts from white, not the source", mergePixelHue, 0x00000000, 0xFFFF0000, 255, 0xFFFFFFFF},
      {"merge screen of transparent source", mergePixelScr, 0x90123456, 0x00FFFFFF, 255, 0x90123456},
      {"merge dark onto transparent is near white", mergePixelDark, 0x00000000, 0x80000000, 255, 0x80FDFDFD},
      {"merge dark of nothing over half alpha", mergePixelDark, 0x80000000, 0xFF000000, 0, 0x80FDFDFD},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(applied(c.fn, c.dst, c.col, c.a), c.want) << c.what << std::hex;
}

TEST(BlendKernels, SaturationOldGivesHueZeroOnGrey) {
  const Cardinal got = applied(bltPixelSaturationOld, 0x7F808080, 0xFF00FF00, 255);
  const Cardinal r = (got >> 16) & 0xFF, g = (got >> 8) & 0xFF, b = got & 0xFF;
  // The source is pure green, yet red must win: the hue comes from the grey destination, which has
  // none, and hue 0 is red.
  EXPECT_GT(r, g);
  EXPECT_GT(r, b);
  EXPECT_EQ(alphaOf(got), 0x7Fu);
  // The current mix keeps a grey destination's colour as the blend colour.
  EXPECT_EQ(applied(mixPixelSaturation, 0x7F808080, 0xFF808080, 128),
            applied(mixPixelSaturationOld, 0x7F808080, 0xFF808080, 128));
}

// Hue is in degrees from 0 to 359. For 120, 3, 0 it is 60 x 3 / 120 = 1.5, which goes to the even
// 2; swapping green and blue gives -2, wrapped by adding 360.
TEST(BlendKernels, HueRoundsHalfToEvenAndTiesTakeRedFirst) {
  struct Case {
    Cardinal r, g, b;
    Integer want;
    // clang-format off
  } cases[] = {
      {200, 200, 10, 60},   // red and green tie: red rule
      {120, 1, 0, 0},       // 0.5 -> 0
      {120, 3, 0, 2},       // 1.5 -> 2
      {120, 0, 3, 358},     // -1.5 -> -2 -> 358
      {0, 255, 0, 120},     {0, 0, 255, 240}, {255, 0, 255, 300},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(calcHue(c.r, c.g, c.b), c.want) << c.r << "," << c.g << "," << c.b;
}

TEST(BlendKernels, ColourModesKeepTheDestinationLuma) {
  std::mt19937 rng(21);
  for (int i = 0; i < 20000; ++i) {
    const Cardinal d = rng() | 0xFF000000u, c = rng();
    sBGRA p = sBGRA::fromWord(d);
    // Read before the blit, which overwrites p in place. The tolerance of 2 leaves room for
    // rounding each channel to a byte.
    const Integer y0 = Integer(calcLuma(&p));
    bltPixelColor(&p, c, 255);
    ASSERT_NEAR(Integer(calcLuma(&p)), y0, 2) << std::hex << d << " " << c;
  }
}

// The colour 0xC86432 is 200, 100, 50, with luma 124 and a spread of 150. For luma 100 each
// channel moves by -24, giving 176, 76, 26. For luma 37 a shift of -87 would push blue below 0, so
// distances from the luma are halved instead: 75, 25, 0. For luma 250 a shift would take red to
// 326, past the byte range.
TEST(BlendKernels, ChromaLumaSetterBranches) {
  struct Case {
    Cardinal col;
    Integer sat, lum;
    Cardinal want;
    // clang-format off
  } cases[] = {
      {0x80123456, 0, 77, 0x804D4D4D},    // no chroma: grey of the luma, alpha of col
      {0x80404040, 99, 77, 0x804D4D4D},   // grey colour
      {0x11C86432, 150, 100, 0x11B04C1A}, // shifted by the luma difference
      {0x11C86432, 150, 37, 0x114B1900},  // scaled down to the luma
      {0x11C86432, 150, 250, 0x11FDF9F7}, // too bright: spread from white
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(setChromaLuma(c.col, c.sat, c.lum), c.want) << std::hex << c.col;
}

// Overlay picks its branch by the destination and hard light by the source, so exchanging the two
// arguments must give the same word for all 65536 pairs.
TEST(BlendKernels, BrushOverlayIsHardLightWithSidesSwapped) {
  for (Cardinal d = 0; d < 256; ++d)
    for (Cardinal s = 0; s < 256; ++s) {
      const sBGRA pd{Byte(d), Byte(d), Byte(d), 0}, ps{Byte(s), Byte(s), Byte(s), 0};
      ASSERT_EQ(blendRGBOvly(&pd, ps.word()), blendRGBHardLight(&ps, pd.word()));
    }
}

// The end points are fixed so that black and white map to themselves; between them the curve may
// only brighten.
TEST(BlendKernels, SoftLightCurveLiesAboveTheDiagonal) {
  EXPECT_EQ(softLightD(0), 0u);
  EXPECT_EQ(softLightD(255), 255u);
  for (Cardinal d = 0; d < 256; ++d) ASSERT_GE(softLightD(d), d);
  // Neutral source 128 paints the destination unchanged.
  for (Cardinal d = 0; d < 256; ++d) {
    // All three channels hold the same byte, so comparing the lowest one is enough to see a
    // change.
    const sBGRA p{Byte(d), Byte(d), Byte(d), 0};
    ASSERT_EQ(blendRGBSoftLight(&p, 0x00808080) & 0xFF, d);
  }
}
