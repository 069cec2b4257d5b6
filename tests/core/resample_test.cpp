// Fitting images into images, area-sampled rotation of byte images, and the half-size display
// reduction (its border samples, its box guard, and its stepping loop against the reference).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/TTC.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/resample.h"

namespace vg {
namespace {

constexpr Cardinal kBg = 0xFF102030u;

// Red depends on x alone, green on y alone and blue on their sum, so shifted or swapped axes show.
// pattern(3, 5) has red 51, green 145 and blue 8, which is 0xFF339108.
Cardinal pattern(Integer x, Integer y) {
  return 0xFF000000u | (Cardinal(x * 17 & 0xFF) << 16) | (Cardinal(y * 29 & 0xFF) << 8) |
         Cardinal((x + y) & 0xFF);
}

void fillPattern(TMTC& img) {
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) img.seekPixel(x, y)->setWord(pattern(x, y));
}

// Every pixel of img inside box holds inside(x - box.x, y - box.y), every other pixel bg.
template <class F>
void expectBoxed(const TMTC& img, sBox box, F inside, Cardinal bg) {
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) {
      // The box is half open: column box.x + box.w and row box.y + box.h already belong to the
      // background.
      const bool in = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      ASSERT_EQ(img.getColor(x, y), in ? inside(x - box.x, y - box.y) : bg) << x << "," << y;
    }
}

// ---- Fitting ----

TEST(ResampleFit, CentredSourceThatFitsIsCopiedAtItsOwnSize) {
  // The spare 5 pixels do not split evenly: (15 - 10) / 2 = 2, so two go before the image and
  // three after it.
  TMTC src(10, 10), dst(15, 15);
  fillPattern(src);
  ASSERT_TRUE(scaleImageToTMTC(&dst, &src, true, kBg));
  expectBoxed(dst, {2, 2, 10, 10}, pattern, kBg);
}

TEST(ResampleFit, CentredSourceTooLargeIsLetterboxed) {
  // The tighter scale wins: 40 / 100 = 0.4 gives 40 by 20, with (40 - 20) / 2 = 10 rows of
  // background above. A single grey stays the same under averaging, so only the placement is
  // tested.
  TMTC src(100, 50), dst(40, 40);
  src.PixelFill(0xFF808080u);
  ASSERT_TRUE(scaleImageToTMTC(&dst, &src, true, kBg));
  expectBoxed(
      dst, {0, 10, 40, 20}, [](Integer, Integer) { return 0xFF808080u; }, kBg);
}

TEST(ResampleFit, StretchCoversTheWholeDestination) {
  // The width is halved and the height kept, so the two axes are scaled separately and no
  // background is left.
  TMTC src(4, 2), dst(2, 2);
  fillPattern(src);
  ASSERT_TRUE(scaleImageToTMTC(&dst, &src, false, kBg));
  // Each destination pixel is the plain mean of two source pixels: Trunc((a + b + 0.01) / 2).
  for (Integer x = 0; x < 2; ++x) {
    const sBGRA a = sBGRA::fromWord(pattern(2 * x, 0)), b = sBGRA::fromWord(pattern(2 * x + 1, 0));
    const sBGRA d = sBGRA::fromWord(dst.getColor(x, 0));
    // For x = 0 the reds are 0 and 17, and their mean of 8.5 is cut to 8.
    EXPECT_EQ(d.r, (a.r + b.r) / 2);
    EXPECT_EQ(d.b, (a.b + b.b) / 2);
    EXPECT_EQ(d.a, 255);
  }
}

TEST(ResampleFit, ChannelBecomesOpaqueGrey) {
  TChannel ch(4, 4);
  // 77 is 0x4D, the value expected in all three colour bytes below, with alpha set to 255.
  ch.PixelFill(77);
  TTC dst(8, 6, false);
  ASSERT_TRUE(scaleChannelToTTC(&dst, &ch, true, kBg));
  expectBoxed(
      dst, {2, 1, 4, 4}, [](Integer, Integer) { return 0xFF4D4D4Du; }, kBg);
}

TEST(ResampleFit, RefusesMissingAndOverLargeSources) {
  TMTC dst(4, 4);
  // A marker value, to prove that a refused call leaves the destination as it was, without even
  // the background fill.
  dst.PixelFill(0x12345678u);
  TMTC wide(kMaxScaleImageSide + 1, 1), empty;
  // The over-wide image must really exist; otherwise the refusal could come from a failed
  // allocation instead of the size limit.
  ASSERT_TRUE(wide.isEnable());
  EXPECT_FALSE(scaleImageToTMTC(&dst, &wide, false, kBg));
  EXPECT_FALSE(scaleImageToTMTC(&dst, &empty, false, kBg));
  EXPECT_FALSE(scaleImageToTMTC(&dst, nullptr, false, kBg));
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) ASSERT_EQ(dst.getColor(x, y), 0x12345678u);
  const sSize sz{8, 8};
  EXPECT_EQ(makeScaledTMTC(&sz, &wide, false, true, kBg), nullptr);
  EXPECT_EQ(makeScaledTMTC(&sz, &empty, false, true, kBg), nullptr);
}

TEST(ResampleFit, MakeScaledImage) {
  TMTC src(10, 10);
  fillPattern(src);
  // Crop without fitting: a small source keeps its size, and the image is just the box.
  const sSize big{40, 40};
  auto cropped = makeScaledTMTC(&big, &src, true, false, kBg);
  ASSERT_NE(cropped, nullptr);
  ASSERT_EQ(cropped->size(), (sSize{10, 10}));
  expectBoxed(*cropped, {0, 0, 10, 10}, pattern, kBg);
  // Always fitted, not cropped: letterboxed into the full size.
  const sSize wide{40, 20};
  auto fitted = makeScaledTMTC(&wide, &src, false, true, kBg);
  ASSERT_NE(fitted, nullptr);
  ASSERT_EQ(fitted->size(), wide);
  for (Integer y = 0; y < 20; ++y) {
    EXPECT_EQ(fitted->getColor(9, y), kBg);
    // The background cannot be mistaken for the image: its red is 16, while the reds of this
    // source are multiples of 17 up to 153.
    EXPECT_NE(fitted->getColor(10, y), kBg);
    EXPECT_NE(fitted->getColor(29, y), kBg);
    EXPECT_EQ(fitted->getColor(30, y), kBg);
  }
  // Enlarged 2x: every source pixel covers a 2x2 group.
  EXPECT_EQ(fitted->getColor(10 + 2 * 3 + 1, 2 * 5), pattern(3, 5));
}

// ---- Byte resampling ----

std::vector<Byte> bytePattern(Integer w, Integer h) {
  std::vector<Byte> v(std::size_t(w) * h);
  // 37 is odd, so the first 256 bytes are all different after the cut to 8 bits, and a misplaced
  // byte cannot go unnoticed in these small images.
  for (Integer i = 0; i < w * h; ++i) v[i] = Byte(i * 37 + 11);
  return v;
}

TEST(ResampleBytes, IdentityRotationAndHalfScale) {
  const Integer w = 8, h = 6;
  const std::vector<Byte> src = bytePattern(w, h);
  // The value 1 does not occur in the 48 source bytes, so a byte left unwritten is seen.
  std::vector<Byte> dst(src.size(), 1);
  ASSERT_TRUE(resampleByteImage(dst.data(), src.data(), {w, h}, {w, h}, {w / 2, h / 2}, 0.0f, 1.0f,
                                1.0f, 0));
  EXPECT_EQ(dst, src);

  // Half a turn about the centre mirrors both axes.
  ASSERT_TRUE(resampleByteImage(dst.data(), src.data(), {w, h}, {w, h}, {w / 2, h / 2},
                                std::numbers::pi_v<float>, 1.0f, 1.0f, 0));
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      ASSERT_EQ(dst[y * w + x], src[(h - 1 - y) * w + (w - 1 - x)]) << x << "," << y;

  // Scale 0.5: each destination byte is the truncated mean of a 2x2 group.
  std::vector<Byte> half(std::size_t(w / 2) * (h / 2), 1);
  ASSERT_TRUE(resampleByteImage(half.data(), src.data(), {w / 2, h / 2}, {w, h}, {w / 2, h / 2},
                                0.0f, 0.5f, 0.5f, 0));
  for (Integer y = 0; y < h / 2; ++y)
    for (Integer x = 0; x < w / 2; ++x) {
      // The first group is 11, 48, 51 and 88, with sum 198, and 198 / 4 is cut to 49.
      const Integer s = src[2 * y * w + 2 * x] + src[2 * y * w + 2 * x + 1] +
                        src[(2 * y + 1) * w + 2 * x] + src[(2 * y + 1) * w + 2 * x + 1];
      ASSERT_EQ(half[y * (w / 2) + x], s / 4) << x << "," << y;
    }
}

TEST(ResampleBytes, OutsideTheSourceGivesFillAndOverLargeIsRefused) {
  const std::vector<Byte> src = bytePattern(4, 4);
  std::vector<Byte> dst(16, 1);
  // The centre is so far off that no destination pixel meets the source. The call still succeeds
  // and writes the fill value everywhere.
  ASSERT_TRUE(resampleByteImage(dst.data(), src.data(), {4, 4}, {4, 4}, {500, -300}, 0.3f, 1.0f,
                                1.0f, 0xAB));
  for (Byte b : dst) EXPECT_EQ(b, 0xAB);

  std::fill(dst.begin(), dst.end(), 1);
  // The stated source width is far beyond the 16 bytes really there, so the refusal has to come
  // before a pixel is read.
  EXPECT_FALSE(resampleByteImage(dst.data(), src.data(), {4, 4}, {kMaxScaleImageSide + 1, 0},
                                 {2, 2}, 0.0f, 1.0f, 1.0f, 0xAB));
  // Here both sizes are small and the centre coordinate of 40000 alone causes the refusal; the 500
  // used above is accepted.
  EXPECT_FALSE(resampleByteImage(dst.data(), src.data(), {4, 4}, {4, 4}, {40000, 2}, 0.0f, 1.0f,
                                 1.0f, 0xAB));
  for (Byte b : dst) EXPECT_EQ(b, 1);
}

// ---- Display reduction ----

void fillTTC(TTC& t, std::mt19937* rng) {
  for (Integer y = 0; y < t.Height(); ++y)
    for (Integer x = 0; x < t.Width(); ++x)
      t.seekPixel(x, y)->setWord(rng ? (*rng)() : pattern(x, y));
}

TEST(ResampleDisplay, LastColumnAveragesZeroSamples) {
  std::mt19937 rng(7);
  TTC src(5, 2, false);
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 5; ++x) src.seekPixel(x, y)->setWord(rng() | 0x01000000u);
  for (bool weighted : {false, true}) {
    TTC dst(3, 1, false);
    dst.PixelFill(0x7F000000u);
    // Destination column 2 covers source columns 4 and 5, and column 5 does not exist, so two of
    // its four samples are zeros.
    const sBox box{0, 0, 3, 1};
    reduceTTCForDisplay(&dst, &src, &box, weighted, false, false);
    const sBGRA zero{0, 0, 0, 0};
    // The expected pixel starts from the same word as the prefilled destination, because the plain
    // rule leaves its alpha in place.
    sBGRA e = sBGRA::fromWord(0x7F000000u);
    (weighted ? average2x2Pixels : average2x2Colors)(&e, src.seekPixel(4, 0), &zero,
                                                     src.seekPixel(4, 1), &zero);
    EXPECT_EQ(dst.getColor(2, 0), e.word()) << weighted;
    if (!weighted) {  // the plain rule darkens with the zeros and keeps the alpha
      EXPECT_EQ(e.r, (src.seekPixel(4, 0)->r + src.seekPixel(4, 1)->r) >> 2);
      EXPECT_EQ(e.a, 0x7F);
    }
  }
}

TEST(ResampleDisplay, ShiftedFirstColumnAveragesZeroAndColumnZero) {
  TTC src(4, 4, false), dst(3, 2, false);
  fillTTC(src, nullptr);
  dst.PixelFill(0xFF000000u);
  const sBox box{0, 0, 1, 2};
  // With the x shift, column 0 covers source columns -1 and 0. The sum of two real samples is
  // still divided by four: in row 0 the greens 0 and 29 give 29 >> 2 = 7.
  reduceTTCForDisplay(&dst, &src, &box, false, true, false);
  for (Integer y = 0; y < 2; ++y) {
    const sBGRA a = sBGRA::fromWord(pattern(0, 2 * y)), b = sBGRA::fromWord(pattern(0, 2 * y + 1));
    const sBGRA d = sBGRA::fromWord(dst.getColor(0, y));
    EXPECT_EQ(d.r, (a.r + b.r) >> 2) << y;
    EXPECT_EQ(d.g, (a.g + b.g) >> 2) << y;
  }
  EXPECT_EQ(dst.getColor(1, 0), 0xFF000000u);  // outside the box
}

TEST(ResampleDisplay, BoxOutsideTheContractIsNotWritten) {
  // Without shifts a 4x4 source reaches destination columns and rows 0..1 only.
  TTC src(4, 4, false), dst(6, 6, false);
  fillTTC(src, nullptr);
  dst.PixelFill(0x11223344u);
  // The box is far larger than both images and starts at negative positions, so the function
  // itself has to cut it down.
  const sBox box{-3, -3, 100, 100};
  reduceTTCForDisplay(&dst, &src, &box, true, false, false);
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 6; ++x)
      EXPECT_EQ(dst.getColor(x, y) == 0x11223344u, x >= 2 || y >= 2) << x << "," << y;
  // With both shifts the groups may start one pixel before and reach one column further.
  dst.PixelFill(0x11223344u);
  // Shifted groups on a 4-wide source cover columns -1 and 0, 1 and 2, 3 and 4, which makes three
  // destination columns instead of two; the rows work the same way.
  reduceTTCForDisplay(&dst, &src, &box, true, true, true);
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 6; ++x)
      EXPECT_EQ(dst.getColor(x, y) == 0x11223344u, x >= 3 || y >= 3) << x << "," << y;
}

TEST(ResampleDisplay, SteppingLoopMatchesReference) {
  std::mt19937 rng(99);
  auto rnd = [&](Integer n) { return static_cast<Integer>(rng() % Cardinal(n)); };
  for (int iter = 0; iter < 400; ++iter) {
    const Integer sw = 1 + rnd(19), sh = 1 + rnd(19);
    const Integer dw = 1 + rnd(14), dh = 1 + rnd(14);
    TTC src(sw, sh, false), a(dw, dh, false), b(dw, dh, false);
    fillTTC(src, &rng);
    fillTTC(a, &rng);
    // Both destinations start with the same random pixels, so a stray write by one loop alone
    // shows up even outside the box.
    b.copyPixels(&a);
    // The origin runs from -2 to one past the far edge and the size from 0 to three more than the
    // image, so empty, partly outside and wholly outside boxes all occur. Braced values are
    // evaluated left to right, which keeps the sequence repeatable.
    const sBox box{rnd(dw + 4) - 2, rnd(dh + 4) - 2, rnd(dw + 4), rnd(dh + 4)};
    const bool weighted = rnd(2), sx = rnd(2), sy = rnd(2);
    reduceTTCForDisplay(&a, &src, &box, weighted, sx, sy);
    reduceTTCForDisplayRef(&b, &src, &box, weighted, sx, sy);
    for (Integer y = 0; y < dh; ++y)
      for (Integer x = 0; x < dw; ++x)
        ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << "iter " << iter << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace vg
