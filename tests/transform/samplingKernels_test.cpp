// Sampling kernels and the older pixel transfer.
#include "transform/samplingKernels.h"

#include <gtest/gtest.h>

#include <random>

#include "support/sparseImageFixture.h"
#include "core/TrueCnvs.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "transform/selectTransform.h"

namespace vg {
namespace {

TEST(SamplingKernels, CubicTableRows) {
  // Positions count 64 steps to a pixel with the centre at 32. Row 32 therefore gives the whole
  // weight to one tap, while row 0, half-way between two pixels, weighs the middle two equally:
  // -0.125 + 0.625 + 0.625 - 0.125 = 1.
  const CubicWeightTable& t = cubicWeightTable();
  const Single row0[4] = {-0.125f, 0.625f, 0.625f, -0.125f};
  const Single row32[4] = {0, 1, 0, 0};
  for (Integer j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(t[0][j], row0[j]);
    EXPECT_FLOAT_EQ(t[32][j], row32[j]);
  }
  // Weights that do not add up to 1 would brighten or darken even a uniform area.
  for (const auto& row : t) EXPECT_NEAR(row[0] + row[1] + row[2] + row[3], 1.0f, 1e-6f);
  // Repeated calls must hand out the same table, so a reference to it can be kept.
  EXPECT_EQ(&t, &cubicWeightTable());
}

TEST(SamplingKernels, ChannelSamplesOfUniformChannels) {
  CBlockVCH ch(100, 80);
  sBox all{0, 0, 100, 80};
  ch.fillArea(&all, 255);
  Byte v = 0;
  // This position lies well inside the channel, so the default of 0 plays no part and the negative
  // weights must cancel out exactly.
  getChannelValue4x4(v, ch, {50 * 64 + 17, 40 * 64 + 5}, 0);
  EXPECT_EQ(v, 255);
  // At the top edge with default 255 the taps above count as 255.
  getChannelValue4x4(v, ch, {50 * 64 + 10, 3}, 255);
  EXPECT_EQ(v, 255);
  // With default 0 they pull the value down.
  getChannelValue4x4(v, ch, {50 * 64 + 10, 3}, 0);
  EXPECT_LT(v, 255);
  // Left of the channel and below its 80 rows: the bilinear form takes the edge value there and
  // has no default. v comes in below 255, so the result also shows that it was written.
  getBilinearChannelValue(v, ch, {-500, 90 * 64});
  EXPECT_EQ(v, 255);
}

TEST(SamplingKernels, Color4x4LeavesTheOutputUnderTransparentTaps) {
  CBlockVMTC im(40, 40);
  im.setPixel(20, 20, 0xFF102030u);  // far from the sample
  // An arbitrary start value: any write to the output, even of zero, would show.
  sBGRA out = sBGRA::fromWord(0x12345678u);
  getColor4x4(out, im, {32, 32});
  EXPECT_EQ(out.word(), 0x12345678u);
  getColor4x4Ref(out, im, {32, 32});
  EXPECT_EQ(out.word(), 0x12345678u);
  // A uniform opaque image samples to itself, at the border too (bounds from inside taps).
  CBlockVMTC red(40, 40);
  red.FillAll(0xFFC01020u);
  getColor4x4(out, red, {20 * 64 + 7, 20 * 64 + 50});
  EXPECT_EQ(out.word(), 0xFFC01020u);
}

TEST(SamplingKernels, BilinearColorHalfAPixelOutsideTheCorner) {
  CBlockVMTC im(16, 16);
  im.FillAll(0xFF336699u);
  // The two outputs start differently. The second has colour bytes but no alpha, so it can be seen
  // that these bytes are left alone.
  sBGRA older{}, newer = sBGRA::fromWord(0x00ABCDEFu);
  // The plain form repeats the edge pixel outside the image, whereas the alpha-weighted form below
  // counts the outside as transparent.
  bilinearColorPlain(older, im, {-32, -32});
  EXPECT_EQ(older.word(), 0xFF336699u);
  bilinearColorAlphaWeighted(newer, im, {-32, -32});
  EXPECT_EQ(newer.a, 0);
  EXPECT_EQ(newer.word() & 0xFFFFFFu, 0xABCDEFu);  // colour bytes untouched
  // Half-way between the corner pixel and the outside: half the alpha, the colour kept.
  bilinearColorAlphaWeighted(newer, im, {0, 32});
  // Half of 255 is 127.5, which is cut to 127, or 0x7F. The colour does not darken because
  // transparent taps carry no colour weight.
  EXPECT_EQ(newer.word(), 0x7F336699u);
}

TEST(SamplingKernels, FastSamplersEqualTheirPlainForms) {
  // Two block sizes put the block borders in different places, and samples that straddle a border
  // are where a fast path is likeliest to differ.
  for (Integer edge : {32, 16}) {
    CBlockVMTC im(150, 90, edge);
    test::fillSparseLayer(im, 7, 3);
    CBlockVCH ch(150, 90, 32, 0);
    std::mt19937 rng(5);
    for (Integer y = 0; y < 90; ++y)
      for (Integer x = 0; x < 150; ++x)
        if ((x / 32 + y / 32) % 3) ch.setPixel(x, y, rng() % 256);
    // The positions reach three pixels past each side, so the samples also cover taps that are
    // partly or wholly outside.
    std::uniform_int_distribution<int> px(-3 * 64, 153 * 64), py(-3 * 64, 93 * 64);
    for (Integer i = 0; i < 40000; ++i) {
      const TPoint p{px(rng), py(rng)};
      // Both outputs start from the same random colour, so cases in which a sampler leaves its
      // output untouched are compared as well.
      const sBGRA seed = sBGRA::fromWord(rng());
      sBGRA a = seed, b = seed;
      bilinearColorPlain(a, im, p);
      bilinearColorPlainRef(b, im, p);
      ASSERT_EQ(a, b) << p.x << "," << p.y;
      a = b = seed;
      bilinearColorAlphaWeighted(a, im, p);
      bilinearColorAlphaWeightedRef(b, im, p);
      ASSERT_EQ(a, b) << p.x << "," << p.y;
      a = b = seed;
      getColor4x4(a, im, p);
      getColor4x4Ref(b, im, p);
      ASSERT_EQ(a, b) << p.x << "," << p.y;
      Byte c = 1, d = 1;
      getBilinearChannelValue(c, ch, p);
      getBilinearChannelValueRef(d, ch, p);
      ASSERT_EQ(c, d);
      const Byte def = static_cast<Byte>(rng());
      // c and d are not reset here; the assertion before has shown them equal, so both forms still
      // start from the same value.
      getChannelValue4x4(c, ch, p, def);
      getChannelValue4x4Ref(d, ch, p, def);
      ASSERT_EQ(c, d) << p.x << "," << p.y;
    }
  }
}

TEST(SamplingKernels, MixAndOver) {
  sBGRA out{};
  // The weights add up to 255. The third channel is (100 * 128 + 200 * 127) / 255 = 149.8, and the
  // expected 149 shows that the fraction is dropped.
  mixColorWeighted(out, {255, 0, 100, 255}, {0, 255, 200, 255}, 128, 127);
  EXPECT_EQ(out, (sBGRA{128, 127, 149, 255}));
  mixColorWeighted(out, {255, 255, 255, 255}, {255, 255, 255, 255}, 255, 255);  // saturates
  EXPECT_EQ(out, (sBGRA{255, 255, 255, 255}));
  struct Case {
    sBGRA dst, src, want;
  } cases[] = {
      {{1, 2, 3, 0}, {10, 20, 30, 40}, {10, 20, 30, 40}},             // transparent: copied
      {{100, 100, 100, 255}, {200, 0, 50, 255}, {200, 0, 50, 255}},   // opaque source
      {{100, 100, 100, 200}, {200, 0, 50, 0}, {100, 100, 100, 200}},  // transparent source
      {{100, 100, 100, 200}, {200, 0, 50, 128}, {149, 49, 74, 227}},
  };
  // In the last case the terms are cut one by one: 200 * 128 / 255 gives 100 and 100 * 127 / 255
  // gives 49, together 149. The alpha is 128 plus 200 * 127 / 255, cut to 99, which makes 227.
  for (const Case& c : cases) {
    sBGRA d = c.dst;
    blendPixelOver(d, c.src);
    EXPECT_EQ(d, c.want);
  }
}

TEST(SamplingKernels, SimpleMoveCopiesWholePixelsOver) {
  // A 10 x 10 source with its one-pixel transparent border, framed at (10, 10) - (20, 20).
  TMTC src(12, 12);
  // Each pixel holds its own position as x * 16 + y, which is unique because y stays below 16. A
  // shift by the wrong amount or a swapped axis would therefore show.
  for (Integer y = 1; y <= 10; ++y)
    for (Integer x = 1; x <= 10; ++x)
      src.seekPixel(x, y)->setWord(0xFF000000u | Cardinal(x * 16 + y));
  TSelectTransform t(nullptr, nullptr, 0);
  ASSERT_TRUE(t.setFirstParam({10, 10, 20, 20}, ttLayerImage, {64, 64}, mmAnisotropic));
  // The frame goes from (10, 10) to (13, 12) with its size unchanged: a pure move by 3 and 2 whole
  // pixels.
  t.setTransformPoints({13, 12}, {23, 12}, {23, 22}, {13, 22});
  CBlockVMTC dst(64, 64);
  dst.setPixel(15, 15, 0x80FFFFFFu);  // under the moved image: covered by opaque pixels
  ASSERT_TRUE(t.simpleMoveImage(dst, src));
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 64; ++x) {
      const bool in = x >= 13 && x < 23 && y >= 12 && y < 22;
      const Cardinal c = dst.getColor(x, y);
      if (in) {
        // The border puts the first image pixel at source (1, 1), so the target (13, 12) reads x -
        // 12 = 1 and y - 11 = 1.
        ASSERT_EQ(c, 0xFF000000u | Cardinal((x - 12) * 16 + (y - 11))) << x << "," << y;
      } else {
        ASSERT_EQ(c >> 24, 0u) << x << "," << y;
      }
    }
  // Not a whole-pixel move: nothing.
  t.changeTransformParam(tcRotate, 0, 0, 0.5f);
  EXPECT_FALSE(t.simpleMoveImage(dst, src));
}

}  // namespace
}  // namespace vg
