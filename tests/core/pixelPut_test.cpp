/*
 * Compares the pixel and byte puts with separately written formulas over random and exhaustive
 * inputs, and the packed and row forms with their plain counterparts. Many cases go through
 * applied, which takes a put, a destination word, a colour and a weight and gives the resulting
 * word; perChannel builds the expected word for puts that keep alpha. The random put is tested
 * with a counting kernel and a copy of its generator stepped alongside it. It works on state that
 * setRandomPut installs for the calling thread, so each test and each thread installs its own
 * before drawing.
 */
#include "core/pixelPut.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "core/exUtils.h"
#include "core/randomPut.h"
#include "support/pixelValues.h"

using namespace vg;

namespace {

// Arguments run from blue to alpha, the reverse of the hex words: px(48, 32, 16, 128) is the word
// 0x80102030.
sBGRA px(Byte b, Byte g, Byte r, Byte a) { return sBGRA{b, g, r, a}; }

using test::applied;

// Channel-wise reference of a put whose alpha byte stays.
template <class F>
Cardinal perChannel(Cardinal dst, Cardinal col, F f) {
  // Alpha comes from dst and only the three low bytes are computed. f gets the destination byte
  // first, then the colour byte, and its result is cut to 8 bits, so f has to clamp for itself.
  Cardinal r = dst & 0xFF000000u;
  for (int i = 0; i < 3; ++i)
    r |= (f((dst >> (8 * i)) & 0xFF, (col >> (8 * i)) & 0xFF) & 0xFF) << (8 * i);
  return r;
}

}  // namespace

TEST(PixelPut, StdAndPackedAgreeOnEveryWeightOverALargeRandomSweep) {
  // The fixed seed makes a failing combination come up again at the same step.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000000; ++i) {
    const Cardinal d = rng(), c = rng(), a = rng() & 0xFF;
    ASSERT_EQ(applied(putPixelStd, d, c, a), applied(putPixelStdSSE, d, c, a))
        << d << " " << c << " " << a;
  }
  // Every weight with the extreme colours, where a lane overflow would show.
  for (Cardinal a = 0; a < 256; ++a)
    for (Cardinal d : {0x00000000u, 0xFFFFFFFFu, 0x80FF00FFu})
      for (Cardinal c : {0x00000000u, 0xFFFFFFFFu, 0x7F00FF00u})
        ASSERT_EQ(applied(putPixelStd, d, c, a), applied(putPixelStdSSE, d, c, a));
}

TEST(PixelPut, StdFollowsTheLerpFormulaAndKeepsAlpha) {
  std::mt19937 rng(11);
  for (int i = 0; i < 200000; ++i) {
    // Weights 1 to 254 only: weight 0 has a test of its own and 255 is checked at the end of this
    // one.
    const Cardinal d = rng(), c = rng(), a = 1 + rng() % 254;
    // perChannel passes destination then colour, while lerp255 takes the colour first, so the
    // lambda swaps them.
    ASSERT_EQ(applied(putPixelStd, d, c, a),
              perChannel(d, c, [a](Cardinal dd, Cardinal cc) { return lerp255(cc, dd, a); }));
  }
  // A white colour of alpha 0 at full weight still paints; the destination alpha stays.
  sBGRA p = px(48, 32, 16, 128);
  putPixelStd(&p, 0x00FFFFFF, 255);
  EXPECT_EQ(p, px(255, 255, 255, 128));
}

TEST(PixelPut, WeightZeroLeavesThePixelForEveryPut) {
  std::mt19937 rng(3);
  // putPixelCopy is left out because it stores the colour even at weight 0.
  for (fptrPixelPut4core fn :
       {putPixelStd, putPixelStdSSE, putPixelMul, putPixelAdd, putPixelSub, putPixelStdAlphaSSE,
        putPixelMulA, putPixelAddA, putPixelSubA, blendPixelBySourceAlpha, blendPixelAlphaOver,
        blendPixelAlphaOverBySrcAlpha})
    for (int i = 0; i < 20000; ++i) {
      const Cardinal d = rng(), c = rng();
      ASSERT_EQ(applied(fn, d, c, 0), d);
    }
}

TEST(PixelPut, PackedPutUsesOnlyTheLowByteOfTheWeight) {
  // 0x100 has a low byte of 0 and changes nothing; 0x1FF counts as 255 and paints fully, with
  // alpha 0x11 kept.
  EXPECT_EQ(applied(putPixelStdSSE, 0x11223344, 0xFFFFFFFF, 0x100), 0x11223344u);
  EXPECT_EQ(applied(putPixelStdSSE, 0x11223344, 0xFFFFFFFF, 0x1FF), 0x11FFFFFFu);
}

TEST(PixelPut, StdAlphaEqualsPackedPutAtTheProductWeight) {
  std::mt19937 rng(5);
  for (int i = 0; i < 500000; ++i) {
    const Cardinal d = rng(), c = rng(), a = rng() & 0xFF;
    ASSERT_EQ(applied(putPixelStdAlphaSSE, d, c, a),
              applied(putPixelStdSSE, d, c, mul255(a, c >> 24)));
  }
  // Colour alpha 0 makes the product weight 0, so not even weight 255 paints.
  for (Cardinal a = 0; a < 256; ++a)
    EXPECT_EQ(applied(putPixelStdAlphaSSE, 0x12345678, 0x00FFFFFF, a), 0x12345678u);
}

TEST(PixelPut, MulMatchesNestedProductsForAllOperands) {
  for (Cardinal a = 0; a < 256; ++a)
    for (Cardinal c = 0; c < 256; ++c)
      for (Cardinal d = 0; d < 256; ++d) {
        // The weight first fades the colour towards 255, the neutral factor, and the result
        // multiplies the destination. For a = 51, c = 0, d = 100 the factor is 255 - 51 = 204 and
        // the byte becomes 100 * 204 / 255 = 80.
        const Cardinal want = mul255(d, 255 - mul255(a, 255 - c));
        sBGRA p = px(Byte(d), Byte(d), Byte(d), 77);
        putPixelMul(&p, c | (c << 8) | (c << 16), a);
        ASSERT_EQ(p, px(Byte(want), Byte(want), Byte(want), 77)) << a << " " << c << " " << d;
      }
  EXPECT_EQ(applied(putPixelMul, 0x80123456, 0x00000000, 255), 0x80000000u);
  EXPECT_EQ(applied(putPixelMul, 0x80123456, 0x00FFFFFF, 255), 0x80123456u);
  EXPECT_EQ(mulTable[200][100], 200 * 100 / 255);
  // The first index is the weight: 0 turns colour 17 into the neutral factor 255, while 255 gives
  // 17 back.
  EXPECT_EQ(mulFactorTable[0][17], 255);
  EXPECT_EQ(mulFactorTable[255][17], 17);
}

TEST(PixelPut, AddAndSubSaturateWithoutWrapping) {
  struct Case {
    fptrPixelPut4core fn;
    Cardinal dst, col, a, want;
    // clang-format off
  } cases[] = {
      {putPixelSub, 0x4010100A, 0x00C8C8C8, 255, 0x40000000},  // 10 - 200 -> 0
      {putPixelSub, 0x40C8C8C8, 0x000A0A0A, 255, 0x40BEBEBE},
      {putPixelAdd, 0x40C8C8C8, 0x00C8C8C8, 255, 0x40FFFFFF},
      {putPixelAdd, 0x40101010, 0x00FFFFFF, 128, 0x40909090},  // 16 + mul255(128, 255)
      {putPixelSub, 0x40FFFFFF, 0x00FFFFFF, 128, 0x407F7F7F},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(applied(c.fn, c.dst, c.col, c.a), c.want);
  std::mt19937 rng(9);
  for (int i = 0; i < 200000; ++i) {
    const Cardinal d = rng(), c = rng(), a = rng() & 0xFF;
    ASSERT_EQ(applied(putPixelAdd, d, c, a), perChannel(d, c, [a](Cardinal dd, Cardinal cc) {
                // The clamp has to come before perChannel's 8-bit cut: 200 + 200 = 400 would
                // otherwise come out as 144.
                return std::min<Cardinal>(255, dd + mul255(a, cc));
              }));
    ASSERT_EQ(applied(putPixelSub, d, c, a), perChannel(d, c, [a](Cardinal dd, Cardinal cc) {
                // The values are unsigned, so the comparison must precede the subtraction: 10 -
                // 200 would wrap and be cut to 66 instead of 0.
                return dd > mul255(a, cc) ? dd - mul255(a, cc) : 0;
              }));
  }
}

TEST(PixelPut, CopyStoresTheWholeWord) {
  // Weight 0 is ignored and alpha is overwritten too, here with 0.
  EXPECT_EQ(applied(putPixelCopy, 0x11223344, 0x00ABCDEF, 0), 0x00ABCDEFu);
}

TEST(PixelPut, AlphaPutsScaleTheWeightByTheColourAlpha) {
  std::mt19937 rng(13);
  for (int i = 0; i < 100000; ++i) {
    const Cardinal d = rng(), c = rng(), a = rng() & 0xFF;
    // Multiplying by 32897 and shifting by 23 is an exact truncating division by 255 for byte
    // products: 128 * 200 = 25600 gives 100. The largest, 65025 * 32897, still fits 32 bits.
    const Cardinal w = (a * (c >> 24) * 32897u) >> 23;
    ASSERT_EQ(applied(putPixelMulA, d, c, a), applied(putPixelMul, d, c, w));
    ASSERT_EQ(applied(putPixelAddA, d, c, a), applied(putPixelAdd, d, c, w));
    ASSERT_EQ(applied(putPixelSubA, d, c, a), applied(putPixelSub, d, c, w));
    // The bits of 0x300 lie above the weight's low byte, so equality shows that this put ignores
    // them.
    ASSERT_EQ(applied(blendPixelBySourceAlpha, d, c, a | 0x300), applied(putPixelStd, d, c, w));
  }
}

TEST(PixelPut, AlphaOverRaisesAlphaAndRenormalisesTheWeight) {
  EXPECT_EQ(applied(blendPixelAlphaOver, 0x00102030, 0x00AABBCC, 255), 0xFFAABBCCu);
  EXPECT_EQ(applied(blendPixelAlphaOver, 0xFF000000, 0x00FFFFFF, 128),
            applied(putPixelStd, 0xFF000000, 0x00FFFFFF, 128));
  // Transparent destination: alpha becomes b and the colour is taken whole (weight b*255/b).
  EXPECT_EQ(applied(blendPixelAlphaOver, 0x00102030, 0x00AABBCC, 100), 0x64AABBCCu);
  // Every alpha and weight: the alpha is the union and the renormalised weight stays a byte.
  for (Cardinal da = 0; da < 255; ++da)
    for (Cardinal b = 1; b < 255; ++b) {
      // The new alpha adds to da the share of the rest that b covers, and w restores the colour's
      // part of that total. For da = 100, b = 51: na = 100 + 31 = 131 and w = 13005 / 131 = 99.
      // Since b starts at 1, na is never 0.
      const Cardinal na = da + mul255(255 - da, b);
      const Cardinal w = b * 255 / na;
      ASSERT_LE(w, 255u);
      const Cardinal d = (da << 24) | 0x00406080;
      ASSERT_EQ(applied(blendPixelAlphaOver, d, 0x00C0A020, b),
                (na << 24) | (applied(putPixelStd, d, 0x00C0A020, w) & 0xFFFFFF));
    }
  // The weight becomes 255 * 128 / 255 = 128, which is the new alpha; the transparent pixel takes
  // the colour whole.
  EXPECT_EQ(applied(blendPixelAlphaOverBySrcAlpha, 0x00000000, 0x80FFFFFF, 255), 0x80FFFFFFu);
}

// The row form against the pixel-at-a-time reference: every destination alpha against every
// weight (in runs of four, where the packed path works, four opaque pixels taking their own
// branch, and misaligned so that the tail does), all-zero and all-255 runs among mixed ones,
// with random colours.
TEST(PixelPut, AlphaOverRowEqualsThePixelPutForEveryAlphaAndWeight) {
  std::mt19937 rng(5);
  const auto words = [](const std::vector<sBGRA>& p) {
    std::vector<Cardinal> out;
    for (const sBGRA& x : p) out.push_back(x.word());
    return out;
  };
  for (Cardinal col : {0x00C0A020u, 0xFFFFFFFFu, 0x80000000u, 0x7F13FE01u}) {
    for (Integer shift : {0, 1, 3}) {
      // 65539 entries are not a multiple of four, so three pixels are left over for the tail after
      // the groups of four.
      std::vector<Byte> w(65536 + 3);
      // This local px hides the helper function px for the rest of the block.
      std::vector<sBGRA> px(w.size());
      for (std::size_t i = 0; i < w.size(); ++i) {
        // The high byte of k is the destination alpha and the low byte the weight, unless the
        // block rule replaces it: 0x1234 is alpha 0x12 in block 72 % 5 = 2 and keeps weight 0x34,
        // while k = 200 is in block 3 and gets 0.
        const Cardinal k = Cardinal((i + std::size_t(shift)) % 65536);
        // Blocks of 64 pixels alternate with runs of all-0 and all-255 weights.
        const Cardinal blk = (k >> 6) % 5;
        w[i] = Byte(blk == 3 ? 0 : blk == 4 ? 255 : k & 0xFF);
        px[i] = sBGRA::fromWord(((k >> 8) << 24) | (rng() & 0xFFFFFF));
      }
      std::vector<sBGRA> a = px, b = px;
      blendPixelAlphaOverWeights(a.data(), col, w.data(), Integer(w.size()));
      blendPixelAlphaOverWeightsRef(b.data(), col, w.data(), Integer(w.size()));
      ASSERT_EQ(words(a), words(b)) << std::hex << col << " " << shift;
    }
  }
  for (int round = 0; round < 2000; ++round) {
    const Integer n = Integer(rng() % 23);
    // The extra element is a guard behind the row, and it keeps back() valid when n is 0.
    std::vector<Byte> w(std::size_t(n) + 1);
    std::vector<sBGRA> px(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
      w[i] = Byte(rng() % 3 == 0 ? 0 : rng());
      px[i] = sBGRA::fromWord(rng());
    }
    const Cardinal col = rng();
    std::vector<sBGRA> a = px, b = px;
    blendPixelAlphaOverWeights(a.data(), col, w.data(), n);
    blendPixelAlphaOverWeightsRef(b.data(), col, w.data(), n);
    ASSERT_EQ(words(a), words(b)) << round;
    ASSERT_EQ(a.back(), px.back()) << round;  // nothing past n
  }
}

TEST(PixelPut, LerpsAndBytePuts) {
  EXPECT_EQ(lerp255(255, 0, 128), 128u);
  EXPECT_EQ(lerp255(200, 100, 255), 200u);
  EXPECT_EQ(lerp255(200, 100, 0), 100u);
  Byte b = 100;
  EXPECT_EQ(lerpByteInPlace(&b, 200, 51), 120);  // (200*51 + 100*204)/255
  EXPECT_EQ(b, 120);

  struct Case {
    fptrMixPixel1 fn;
    Byte dst, v, want;
  } cases[] = {
      {putByteCopy, 10, 200, 200}, {putByteInvert, 10, 200, 55}, {putByteMax, 10, 200, 200},
      {putByteMax, 200, 10, 200},  {putByteMul, 255, 200, 200},  {putByteMul, 0, 200, 0},
      {putByteMul, 128, 128, 64},
  };
  for (const Case& c : cases) {
    Byte x = c.dst;
    c.fn(&x, c.v);
    EXPECT_EQ(x, c.want);
  }
}

namespace {
int gPutCalls = 0;
void countingPut(psBGRA dst, Cardinal, Cardinal) {
  ++gPutCalls;
  dst->b = Byte(dst->b + 1);
}
}  // namespace

TEST(RandomPut, CallsTheKernelWhenTheDrawIsBelowTheScaledAlpha) {
  SRand r;
  initRand(r, 12345, 0, 256);
  setRandomPut(countingPut, r, 0);
  sBGRA p{};
  gPutCalls = 0;
  for (int i = 0; i < 1000; ++i) putPixelRandom(&p, 0xFFFFFFFF, 255);
  EXPECT_EQ(gPutCalls, 0);  // level 0

  setRandomPut(countingPut, r, 255);
  for (int i = 0; i < 1000; ++i) putPixelRandom(&p, 0x00FFFFFF, 255);
  EXPECT_EQ(gPutCalls, 0);  // colour alpha 0

  // Level 255 and alpha 255: a call for every draw below 255, in the generator's order.
  SRand mirror = r;
  setRandomPut(countingPut, r, 255);
  for (int i = 0; i < 5000; ++i) {
    const int before = gPutCalls;
    putPixelRandom(&p, 0xFFFFFFFF, 255);
    ASSERT_EQ(gPutCalls - before, nextRand(mirror) < 255 ? 1 : 0);
  }
  // Level 128 with alpha 255: threshold mul255(128, 255) = 128.
  mirror = r;
  setRandomPut(countingPut, r, 128);
  for (int i = 0; i < 5000; ++i) {
    const int before = gPutCalls;
    putPixelRandom(&p, 0xFFFFFFFF, 255);
    ASSERT_EQ(gPutCalls - before, nextRand(mirror) < 128 ? 1 : 0);
  }
}

TEST(RandomPut, EachThreadDrawsFromItsOwnGenerator) {
  // Two threads composite at once; neither may advance the other's sequence.
  auto run = [](Integer seed, std::vector<Cardinal>* out) {
    SRand r;
    initRand(r, seed, 0, 256);
    setRandomPut(putPixelCopy, r, 255);
    for (int i = 0; i < 20000; ++i) {
      sBGRA p{};
      // Alpha 255 keeps the stored word non-zero even for i = 0, so a skipped put shows as 0 and
      // the output records which draws passed.
      putPixelRandom(&p, 0xFF000000u | Cardinal(i), 255);
      out->push_back(p.word());
    }
  };
  std::vector<Cardinal> a, b, solo;
  // The second thread only has to draw at the same time; its output is not compared. Both joins
  // must come before a is read.
  std::thread t1(run, 1, &a), t2(run, 2, &b);
  t1.join();
  t2.join();
  run(1, &solo);
  EXPECT_EQ(a, solo);
}
