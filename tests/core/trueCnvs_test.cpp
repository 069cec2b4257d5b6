// The 32-bit image: sizing and buffer reuse, pixel access, fills, alpha, copies and queries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/pixelPut.h"
#include "support/bottomUpImage.h"

namespace vg {
namespace {

using test::BottomUpImage;

// Alpha is y + 1 and the low byte is x + 16 * y, so (3, 1) holds 0x02000013. The words differ from
// each other while x stays below 16, and none has alpha 0 in the small images used here.
void fillCounting(TMTC& img) {
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x)
      img.seekPixel(x, y)->setWord(0x01000000u * (y + 1) + x + 16 * y);
}

TEST(TMTCResize, RowTableAndZeroFill) {
  TMTC img(3, 4);
  ASSERT_TRUE(img.isEnable());
  // Three pixels of 4 bytes make a 12-byte row, and four rows make 48. The row table counts in
  // bytes, while the line step of 3 counts in pixels.
  EXPECT_EQ(img.getImageDataBytes(), 48u);
  EXPECT_EQ(img.getPixelBytes(), 4u);
  EXPECT_EQ(img.getSkipLineSize(), 3);
  EXPECT_TRUE(img.isTopDown());
  for (Integer y = 0; y < 4; ++y) EXPECT_EQ(img.YTable()[y], y * 12);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(img.getColor(x, y), 0u);
}

TEST(TMTCResize, SameSizeKeepsPixelsSameCountKeepsBytesOtherwiseCleared) {
  TMTC img(2, 4);
  fillCounting(img);
  // This is 0x04000031, so a cleared buffer could not pass for a kept one.
  const Cardinal before = img.getColor(1, 3);
  ASSERT_TRUE(img.Resize(2, 4));
  EXPECT_EQ(img.getColor(1, 3), before);

  // 4 x 2 after 2 x 4: the old bytes read under the new width.
  std::vector<Cardinal> words;
  // The words are read out before the resize, because afterwards the row table describes rows of
  // four. Old pixel (0, 2) is word 4 and turns up at (0, 1).
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 2; ++x) words.push_back(img.getColor(x, y));
  ASSERT_TRUE(img.Resize(4, 2));
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 4; ++x) EXPECT_EQ(img.getColor(x, y), words[y * 4 + x]);

  // Nine pixels need 36 bytes where the buffer had 32, so a new one is made and must not show old
  // words.
  ASSERT_TRUE(img.Resize(3, 3));
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(img.getColor(x, y), 0u);
}

TEST(TMTCResize, EmptySizes) {
  TMTC a(0, 0);
  EXPECT_FALSE(a.isEnable());
  TMTC b;
  // An empty size counts as success although no pixels exist. The answer of Resize is therefore
  // not enough to tell whether the image can be drawn on; isEnable is.
  EXPECT_TRUE(b.Resize(0, 5));
  EXPECT_FALSE(b.isEnable());
  EXPECT_TRUE(b.Resize(7, 0));
  EXPECT_FALSE(b.isEnable());
}

// Sizes whose byte count wraps in 32 bits or that no row table can address fail instead of
// reusing or allocating a short buffer.
TEST(TMTCResize, ImpossibleSizesFail) {
  struct Case {
    Integer w, h;
  };
  // clang-format off
  const Case cases[] = {
      {0x40000001, 1},  // 32-bit byte count wraps to 4, the size of the current buffer
      {65536, 65536},   // wraps to 0
      {0x20000000, 1},  // 2 GiB: past the row offsets' range
      {-1, 4},
      {4, -1},
      {-2, -2},  // positive product of negative sizes
      {0x7FFFFFFF, 0x7FFFFFFF},  // the byte count itself overflows 64 bits
  };
  // clang-format on
  for (const Case& c : cases) {
    // A fresh 1 x 1 image for each case owns exactly 4 bytes, the count that the first case wraps
    // to. A check made in 32 bits would take that buffer as fitting.
    TMTC img(1, 1);
    ASSERT_TRUE(img.isEnable());
    EXPECT_FALSE(img.Resize(c.w, c.h)) << c.w << " x " << c.h;
    EXPECT_FALSE(img.isEnable()) << c.w << " x " << c.h;
    // The refused size is still stored, so width and height say nothing about whether pixels
    // exist.
    EXPECT_EQ(img.Width(), c.w);
    EXPECT_EQ(img.Height(), c.h);
    // The image recovers with a real size.
    EXPECT_TRUE(img.Resize(2, 2));
    EXPECT_TRUE(img.isEnable());
  }
}

TEST(TMTCResize, RepeatedFailureNeverReportsSuccessWithoutPixels) {
  TMTC img(1, 1);
  ASSERT_FALSE(img.Resize(0x20000000, 1));
  // The image now holds the requested size without pixels; asking again must not reuse the
  // (missing) buffer and answer true.
  EXPECT_FALSE(img.Resize(0x20000000, 1));
  EXPECT_FALSE(img.isEnable());
  // After a failure of a possible size's sibling, a real request allocates afresh.
  ASSERT_FALSE(img.Resize(-2, -2));
  // -2 * -2 and 2 * 2 both give 4 pixels. Comparing the count with the stored size would suggest a
  // fitting buffer where there is none, so the reuse has to depend on the buffer as well.
  ASSERT_TRUE(img.Resize(2, 2));
  EXPECT_TRUE(img.isEnable());
  EXPECT_EQ(img.getColor(1, 1), 0u);
}

TEST(TMTCCreate, CopyConstructorCopiesPixels) {
  TMTC src(3, 2);
  fillCounting(src);
  // The constructor takes a pointer to the source and gives the new image the same size and words.
  TMTC copy(&src);
  ASSERT_TRUE(copy.isEnable());
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(copy.getColor(x, y), src.getColor(x, y));
}

TEST(TMTCPixels, ClampedReadsAndCheckedWrites) {
  TMTC img(4, 5);
  fillCounting(img);
  // Each coordinate is clamped by itself: (-5, 3) reads (0, 3), and (9, 9) reads the last pixel
  // (3, 4).
  EXPECT_EQ(img.PixelGet(-5, 3), img.getColor(0, 3));
  EXPECT_EQ(img.PixelGet(9, 9), img.getColor(3, 4));

  // Writes are refused instead of clamped. (4, 0) is one past the end of row 0; clamping would
  // have changed (3, 0), which is checked below.
  EXPECT_FALSE(img.setColor(4, 0, 0xFFFFFFFFu, 255));
  EXPECT_FALSE(img.setColor(0, -1, 0xFFFFFFFFu, 255));
  EXPECT_EQ(img.getColor(3, 0), 0x01000003u);

  // setColor is the normal put: alpha kept, colour moves by the weight.
  img.seekPixel(1, 1)->setWord(0x80000000u);
  // 0 + 255 * 128 div 255 is 128, so each colour byte becomes 0x80. The alpha was 0x80 before and
  // is not touched by the weight.
  EXPECT_TRUE(img.setColor(1, 1, 0x00FFFFFFu, 128));
  EXPECT_EQ(img.getColor(1, 1), 0x80808080u);
}

TEST(TMTCPixels, LumaAndSums) {
  TMTC img(2, 1);
  img.seekPixel(0, 0)->setWord(0x0000FF00u);  // green
  img.seekPixel(1, 0)->setWord(0x80102030u);
  // With the usual luma weight of 0.587, full green gives 149.685, and the expected value is cut
  // down instead of rounded.
  EXPECT_EQ(img.PixelGetY(0, 0), 149);

  // The sum starts from unequal values to show that the pixel is added and does not replace them.
  // A keeps its 77 although the pixel has alpha 0x80.
  sdRGBA acc{1, 2, 3, 77};
  img.sumPixel(5, 0, acc);  // clamped to (1, 0)
  EXPECT_EQ(acc, (sdRGBA{1 + 0x10, 2 + 0x20, 3 + 0x30, 77}));

  Cardinal r = 0, g = 0, b = 0;
  img.PixelGetAdd(0, 0, r, g, b);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(g, 255u);
  EXPECT_EQ(b, 0u);

  // Flattened over white: (255 * 127 + c * 128) div 255.
  const sBGRA white = sBGRA::fromWord(0x00FFFFFFu);
  sdRGBA sum{0, 0, 0, 9};
  img.sumAlphaPixel(1, 0, &white, sum);
  EXPECT_EQ(sum.R, (255 * 127 + 0x10 * 128) / 255);
  EXPECT_EQ(sum.G, (255 * 127 + 0x20 * 128) / 255);
  EXPECT_EQ(sum.B, (255 * 127 + 0x30 * 128) / 255);
  EXPECT_EQ(sum.A, 9);
}

TEST(TMTCFill, BoxClippingTable) {
  struct Case {
    // In the second case columns -2 and -1 are cut off, which leaves two, and rows 3 and 4 are the
    // only ones inside. A box of zero width is refused just like one outside.
    sBox box;
    bool result;
    sBox clipped;
    Integer filled;
  };
  // clang-format off
  const Case cases[] = {
      {{1, 1, 2, 2}, true, {1, 1, 2, 2}, 4},
      {{-2, 3, 4, 9}, true, {0, 3, 2, 2}, 4},
      {{5, 0, 2, 2}, false, {5, 0, 2, 2}, 0},
      {{1, 1, 0, 3}, false, {1, 1, 0, 3}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    TMTC img(5, 5);
    sBox box = c.box;
    EXPECT_EQ(img.fillBox(&box, 0xFF112233u), c.result);
    // The box is compared only after a success; what it holds after a refusal is not fixed here.
    if (c.result) {
      EXPECT_EQ(box, c.clipped);
    }
    Integer n = 0;
    for (Integer y = 0; y < 5; ++y)
      for (Integer x = 0; x < 5; ++x) n += img.getColor(x, y) == 0xFF112233u;
    EXPECT_EQ(n, c.filled);

    TMTC img2(5, 5);
    // fillBoxC clips the same way and gives the same answer, but takes a const box. The caller can
    // use that box again unchanged.
    const sBox keep = c.box;
    EXPECT_EQ(img2.fillBoxC(&keep, 0xFF112233u), c.result);
    EXPECT_EQ(keep, c.box);
  }
}

TEST(TMTCFill, WholeImageFillsAndAlpha) {
  TMTC img(3, 2);
  img.fillAll(0x80112233u);
  // Only the colour is replaced: the alpha 0x80 from fillAll survives, whatever the top byte of
  // the new word says.
  img.fillImageAll(0xFFAABBCCu);
  EXPECT_EQ(img.getColor(2, 1), 0x80AABBCCu);
  // 0x1FF does not fit in a byte. It has to end as alpha 0xFF without spilling into other bits.
  img.setAlphaAll(0x1FF);
  EXPECT_EQ(img.getColor(0, 0), 0xFFAABBCCu);
  img.AlphaClear();
  EXPECT_EQ(img.getColor(1, 1), 0x00AABBCCu);
  sBox box{1, 0, 5, 1};
  // Bits set in the mask come from the new word, the others stay: green turns from 0xBB to 0x56,
  // while red, blue and alpha keep their values. The box is cut from five columns to two.
  EXPECT_TRUE(img.maskImage(&box, 0x0000FF00u, 0x12345678u));
  EXPECT_EQ(img.getColor(2, 0), 0x00AA56CCu);
  EXPECT_EQ(img.getColor(0, 0), 0x00AABBCCu);
  EXPECT_EQ(box, (sBox{1, 0, 2, 1}));

  // Weighted fill through a kernel is called for every pixel of the box.
  sBox b2{0, 0, 3, 2};
  // Weight 255 replaces the colour completely. The result is a zero word only because AlphaClear
  // had already removed the alpha.
  EXPECT_TRUE(img.fillBox(&b2, 0x00000000u, 255));
  EXPECT_EQ(img.getColor(2, 1), 0x00000000u);
}

TEST(TMTCAlpha, ClipByAlphaChannel) {
  TChannel ch(3, 1);
  *ch.at(0, 0) = 255;
  *ch.at(1, 0) = 0;
  *ch.at(2, 0) = 128;
  // Inverting uses 255 minus the channel value. At 128 the alpha 200 becomes 100 in the plain form
  // and 200 * 127 div 255 = 99 in the inverted one, so the two do not sum to 200.
  for (bool invert : {false, true}) {
    TMTC img(3, 1);
    img.fillAll(0xC8102030u);
    TPoint pos{0, 0};
    sBox box{0, 0, 3, 1};
    img.clipByAlphaChannel(&ch, &pos, &box, invert);
    EXPECT_EQ(img.getColor(0, 0) >> 24, invert ? 0u : 200u);
    EXPECT_EQ(img.getColor(1, 0) >> 24, invert ? 200u : 0u);
    EXPECT_EQ(img.getColor(2, 0) >> 24, invert ? 200u * 127 / 255 : 200u * 128 / 255);
    EXPECT_EQ(img.getColor(2, 0) & 0xFFFFFFu, 0x102030u);
  }
}

TEST(TMTCCopy, ChannelForms) {
  TChannel ch(3, 1);
  *ch.at(0, 0) = 0;
  *ch.at(1, 0) = 1;
  *ch.at(2, 0) = 200;
  TMTC img(3, 1);
  img.fillAll(0x12345678u);
  TPoint pos{0, 0};
  sBox box{0, 0, 3, 1};
  EXPECT_TRUE(img.copyArea(&ch, &pos, &box));
  // Channel value 0 gives a zero word, not opaque black. From 1 upwards the value is repeated in
  // red, green and blue with alpha 0xFF.
  EXPECT_EQ(img.getColor(0, 0), 0x00000000u);
  EXPECT_EQ(img.getColor(1, 0), 0xFF010101u);
  EXPECT_EQ(img.getColor(2, 0), 0xFFC8C8C8u);

  // The kernel form paints the colour with the channel as weights.
  TMTC img2(3, 1);
  img2.fillAll(0x80000000u);
  // Position and box are clipped in place by the call, so both are set again before they are
  // reused.
  pos = {0, 0};
  box = {0, 0, 3, 1};
  EXPECT_TRUE(img2.copyArea(&ch, &pos, &box, 0x00FFFFFFu, putPixelStd));
  // Weight 0 changes nothing. Weight 200 moves black towards white by 200, which is 0xC8, and the
  // alpha 0x80 is kept.
  EXPECT_EQ(img2.getColor(0, 0), 0x80000000u);
  EXPECT_EQ(img2.getColor(2, 0), 0x80C8C8C8u);
}

TEST(TMTCCopy, ClippedCopyBetweenRowOrders) {
  TMTC src(4, 3);
  fillCounting(src);
  BottomUpImage dst(3, 3);
  // Column -1 drops the first source column, so the box starts at 1 with three columns left.
  // Starting at row 1 of a 3-row image leaves room for two source rows.
  TPoint pos{-1, 1};
  sBox box{0, 0, 4, 3};
  ASSERT_TRUE(dst.copyArea(&src, &pos, &box));
  EXPECT_EQ(pos, (TPoint{0, 1}));
  EXPECT_EQ(box, (sBox{1, 0, 3, 2}));
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(dst.getColor(x, y + 1), src.getColor(x + 1, y));
  EXPECT_EQ(dst.getColor(0, 0), 0u);

  // A box wholly outside copies nothing.
  pos = {3, 0};
  box = {0, 0, 1, 1};
  EXPECT_FALSE(dst.copyArea(&src, &pos, &box));

  TMTC back(3, 3);
  const sBox all{0, 0, 3, 3};
  // Here the box is const and applies to both images at once, so it has to fit both as it stands.
  // The copy goes from the bottom-up image back into a top-down one.
  back.copyAreaNC(&dst, &all);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(back.getColor(x, y), dst.getColor(x, y));
}

TEST(TMTCCopy, CopyWithMaskFollowsDestinationClipping) {
  TMTC src(3, 2);
  src.fillAll(0xFF445566u);
  TChannel mask(4, 4);
  // The largest value is 30 + 150 = 180, so no mask value is cut by the cast to a byte.
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) *mask.at(x, y) = static_cast<Byte>(x * 10 + y * 50);
  TMTC dst(4, 4);
  const TPoint dpos{-1, 2}, mpos{0, 1};
  const sBox sbox{0, 0, 3, 2};
  // Cutting the left column of the destination has to move source and mask together. If only the
  // source moved, the weights would be one column off.
  dst.CopyWithMask(&src, &mask, &dpos, &mpos, &sbox);
  // Destination (0, 2) takes source (1, 0) and mask (1, 1).
  for (Integer r = 0; r < 2; ++r) {
    for (Integer c = 0; c < 2; ++c) {
      // At (0, 2) the mask value is 10 + 50 = 60, so the source alpha 255 becomes 60 and the word
      // is 0x3C445566.
      const Cardinal m = (c + 1) * 10 + (r + 1) * 50;
      EXPECT_EQ(dst.getColor(c, 2 + r), ((255u * m / 255u) << 24) | 0x445566u);
    }
  }
  EXPECT_EQ(dst.getColor(2, 2), 0u);
  EXPECT_EQ(dpos, (TPoint{-1, 2}));
}

TEST(TMTCChannel, LumaToChannel) {
  TMTC img(2, 2);
  img.seekPixel(0, 0)->setWord(0xFFFFFFFFu);
  // The alpha is 0, yet red still counts with 0.299 * 255 = 76.2, cut to 76: the channel gets the
  // colour's luma without regard to transparency.
  img.seekPixel(1, 1)->setWord(0x00FF0000u);  // red
  TChannel ch(2, 2);
  EXPECT_TRUE(img.lumaToChannel(&ch));
  EXPECT_EQ(*ch.at(0, 0), 255);
  EXPECT_EQ(*ch.at(1, 1), 76);
  EXPECT_EQ(*ch.at(1, 0), 0);
}

// A pixel counts as visible when its alpha is not 0, whatever its colour; the fill is white with
// alpha 0 for that reason. Right and bottom are one past the last visible pixel, so a single pixel
// at (5, 7) gives {5, 7, 6, 8}.
TEST(TMTCQueries, FindRectTable) {
  struct Case {
    std::vector<TPoint> visible;
    bool found;
    sRect r;
  };
  // clang-format off
  const Case cases[] = {
      {{}, false, {}},
      {{{5, 7}}, true, {5, 7, 6, 8}},
      {{{2, 1}, {9, 4}}, true, {2, 1, 10, 5}},
      {{{9, 1}, {2, 4}, {5, 6}}, true, {2, 1, 10, 7}},
  };
  // clang-format on
  for (const Case& c : cases) {
    TMTC img(12, 9);
    img.fillAll(0x00FFFFFFu);
    for (TPoint p : c.visible) img.seekPixel(p.x, p.y)->a = 1;
    // The start value shows that a failed search leaves the caller's rectangle as it was.
    sRect r{-1, -1, -1, -1};
    EXPECT_EQ(img.findRect(&r), c.found);
    EXPECT_EQ(r, (c.found ? c.r : sRect{-1, -1, -1, -1}));
    EXPECT_EQ(img.isTransparent(), !c.found);
  }
}

// A null image answers false and an image without rows answers true, so false alone does not prove
// that a visible pixel exists.
TEST(TMTCQueries, IsTransparentEdgeCases) {
  EXPECT_FALSE(isTransparent(nullptr));
  TMTC noRows;
  noRows.Resize(5, 0);
  EXPECT_TRUE(isTransparent(&noRows));
}

// ---------------------------------------------------------------------------------------
// Platform images in and out

// A platform picture of words given top row first, stored bottom-up when asked, so that the
// copy must follow the source's row step.
struct WordPicture : platform::ImageSource {
  std::vector<Cardinal> words;  // in memory order
  Integer w = 0, h = 0;
  bool bottomUp = false;
  WordPicture(Integer w_, Integer h_, const std::vector<Cardinal>& topFirst, bool bu)
      : w(w_), h(h_), bottomUp(bu) {
    // The size is set first because the loop writes by index, in falling row order when the
    // picture is bottom-up.
    words.resize(topFirst.size());
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x)
        words[std::size_t((bu ? h - 1 - y : y) * w + x)] = topFirst[std::size_t(y * w + x)];
  }
  // The view starts at the top row of the picture, not at the lowest address. For a 3 x 2
  // bottom-up picture that is base + 12 with a step of -12. It points into words, so the picture
  // has to outlive it.
  platform::PixelRows pixels() const override {
    Byte* base = reinterpret_cast<Byte*>(const_cast<Cardinal*>(words.data()));
    const std::ptrdiff_t stride = std::ptrdiff_t(w) * 4;
    if (bottomUp) return {base + stride * (h - 1), w, h, -stride};
    return {base, w, h, stride};
  }
};

TEST(TMTCPlatform, PictureConstructorCopiesRowsInOrderAndMakesThemOpaque) {
  // The alphas 0x00, 0x7F and 0xFF are mixed on purpose: they must all come out as 0xFF, with the
  // colour unchanged.
  const std::vector<Cardinal> top = {0x00010203u, 0x7F040506u, 0x00070809u,
                                     0x000A0B0Cu, 0x000D0E0Fu, 0xFF101112u};
  for (bool bu : {false, true}) {
    const WordPicture pic(3, 2, top, bu);
    TMTC img(pic);
    ASSERT_TRUE(img.isEnable()) << bu;
    ASSERT_EQ(img.size(), (sSize{3, 2}));
    for (Integer y = 0; y < 2; ++y)
      for (Integer x = 0; x < 3; ++x)
        EXPECT_EQ(img.getColor(x, y), 0xFF000000u | (top[std::size_t(y * 3 + x)] & 0x00FFFFFFu))
            << bu << " " << x << "," << y;
  }
  // An empty picture gives an image without pixels.
  const WordPicture none(0, 0, {}, false);
  TMTC empty(none);
  EXPECT_FALSE(empty.isEnable());
}

TEST(TMTCPlatform, PictureCopyClipsInPlaceAndKeepsAlpha) {
  std::vector<Cardinal> top(4 * 3);
  // The alpha runs through 0, 0x11 and 0x22, so a copy that made the pixels opaque, as the
  // constructor does, would be noticed.
  for (std::size_t i = 0; i < top.size(); ++i) top[i] = 0x11000000u * Cardinal(i % 3) + Cardinal(i);
  const WordPicture pic(4, 3, top, true);
  TMTC img(5, 5);
  img.fillAll(0xDEADBEEFu);
  TPoint pos{-1, 3};
  sBox box{0, 0, 4, 3};
  ASSERT_TRUE(img.copyArea(pic, &pos, &box));
  EXPECT_EQ(pos, (TPoint{0, 3}));
  EXPECT_EQ(box, (sBox{1, 0, 3, 2}));
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 5; ++x) {
      const bool hit = x < 3 && y >= 3;
      // The first source column is cut off, hence x + 1. Image pixel (2, 4) takes top[7], which is
      // 0x11000007.
      const Cardinal want = hit ? top[std::size_t((y - 3) * 4 + x + 1)] : 0xDEADBEEFu;
      EXPECT_EQ(img.getColor(x, y), want) << x << "," << y;
    }
  // Wholly outside: nothing copied.
  TPoint far{5, 0};
  sBox all{0, 0, 4, 3};
  EXPECT_FALSE(img.copyArea(pic, &far, &all));
}

struct RowsTarget : platform::DisplayTarget {
  std::vector<std::vector<Cardinal>> shown;  // the rows handed over, top first
  TPoint at{-99, -99};
  Integer blits = 0;
  sSize clientSize() const override { return {100, 100}; }
  void blit(const platform::PixelRows& src, Integer x, Integer y) override {
    ++blits;
    at = {x, y};
    shown.assign(std::size_t(src.height), std::vector<Cardinal>(std::size_t(src.width)));
    // Rows are copied one by one through the view, since the step between them may be negative.
    // Copying also keeps the pixels after the call has returned.
    for (Integer r = 0; r < src.height; ++r)
      std::memcpy(shown[std::size_t(r)].data(), src.row(r), std::size_t(src.width) * 4);
  }
  void stretchBlit(const platform::PixelRows&, Integer, Integer, Integer, Integer) override {
    ADD_FAILURE() << "a 1:1 transfer never stretches";
  }
};

TEST(TMTCPlatform, BltDibShowsRowZeroOnTopForBothRowOrders) {
  TMTC topDown(3, 2);
  BottomUpImage bottomUp(3, 2);
  for (TMTC* img : {static_cast<TMTC*>(&topDown), static_cast<TMTC*>(&bottomUp)}) {
    fillCounting(*img);
    RowsTarget t;
    // The result 2 matches the height, not the width of 3. The position goes to the target
    // unclipped, even with a negative y.
    EXPECT_EQ(img->bltDIB(t, 7, -2), 2);
    EXPECT_EQ(t.blits, 1);
    EXPECT_EQ(t.at, (TPoint{7, -2}));
    ASSERT_EQ(t.shown.size(), 2u);
    for (Integer y = 0; y < 2; ++y)
      for (Integer x = 0; x < 3; ++x)
        EXPECT_EQ(t.shown[std::size_t(y)][std::size_t(x)], img->getColor(x, y));
  }
  TMTC none;
  RowsTarget t;
  // Without pixels the result is 0, and the target is not called at all.
  EXPECT_EQ(none.bltDIB(t, 0, 0), 0);
  EXPECT_EQ(t.blits, 0);
}

}  // namespace
}  // namespace vg
