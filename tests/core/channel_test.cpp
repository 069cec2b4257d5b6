/*
 * Exercises an 8-bit pixel channel from allocation through reading, blending, clipped copying,
 * filling and bounds search to a greyscale BMP on disk. A typical test builds a small channel,
 * writes a known pattern, runs one operation and compares pixels both inside and outside the
 * affected area. Clipping calls rewrite the caller's position and box, so those are compared too.
 * The failing-size test collects debug output in a global string through an installed hook and has
 * to put the default hooks back afterwards.
 */
#include "core/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/rng.h"
#include "support/tempFiles.h"

using namespace vg;

namespace {

std::string g_debugText;
void captureDebug(std::string_view t) { g_debugText += t; }

// Fills the channel with its row-major index pattern (x + y * width) & 255.
void fillPattern(TChannel& c) {
  for (Integer y = 0; y < c.Height(); ++y)
    for (Integer x = 0; x < c.Width(); ++x) *c.at(x, y) = Byte((x + y * c.Width()) & 255);
}

// Reads four bytes, lowest first. The top byte is widened before its shift because a value of 128
// or more would reach the sign bit of an int. There is no bounds check, so at + 3 must lie inside
// the vector.
Cardinal le32(const std::vector<Byte>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (Cardinal(b[at + 3]) << 24);
}

}  // namespace

TEST(ChannelResize, LayoutIsBottomUpThroughTheRowTable) {
  TChannel c;
  EXPECT_FALSE(c.isEnable());
  ASSERT_TRUE(c.Resize(4, 3));
  ASSERT_TRUE(c.isEnable());
  // Entry y is (height - 1 - y) * width, so the top row sits last in memory: (3 - 1 - 0) * 4 = 8.
  // Stepping one row down the picture therefore moves -4 bytes.
  EXPECT_EQ(c.YTable()[0], 8);
  EXPECT_EQ(c.YTable()[1], 4);
  EXPECT_EQ(c.YTable()[2], 0);
  EXPECT_EQ(c.getSkipLineSize(), -4);
  EXPECT_FALSE(c.isTopDown());
  EXPECT_EQ(c.getImageDataBytes(), 12u);
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 4; ++x) {
      EXPECT_EQ(c.getColor(x, y), 0u);
      EXPECT_EQ(c.at(x, y), c.seekUnsafe(x, y));
      EXPECT_EQ(c.at(x, y), seekTCData8(*c.TCDS(), x, y));
    }
  EXPECT_EQ(c.PSZ()->x, 4);
  EXPECT_EQ(c.PSZ()->y, 3);
}

TEST(ChannelResize, ZeroSizeSucceedsWithoutPixels) {
  TChannel c(7, 7);
  ASSERT_TRUE(c.isEnable());
  // A zero dimension counts as success yet drops the old 7x7 pixels, so the return value alone
  // doesn't say that pixels exist.
  EXPECT_TRUE(c.Resize(0, 5));
  EXPECT_FALSE(c.isEnable());
  EXPECT_FALSE(isImageEnable(&c));
  EXPECT_FALSE(isImageEnable(nullptr));
}

TEST(ChannelResize, ImpossibleSizesFailCleanly) {
  platform::Hooks h{};
  h.debugOutput = captureDebug;
  platform::installHooks(h);
  struct Case {
    Integer w, h;
    // clang-format off
  } cases[] = {
      {-1, 5},
      {5, -1},
      {65536, 65537},    // wraps to 65536 in 32 bits
      {100000, 100000},  // no 32-bit offset reaches it
      {0x7FFFFFFF, 2},
      {0x7FFFFFFF, 0x7FFFFFFF},  // the byte count itself overflows 64 bits
  };
  // clang-format on
  for (const Case& k : cases) {
    // The hook appends, so clearing here makes the comparison below prove exactly one message per
    // failed resize.
    g_debugText.clear();
    TChannel c(3, 3);
    EXPECT_FALSE(c.Resize(k.w, k.h)) << k.w << "x" << k.h;
    EXPECT_FALSE(c.isEnable());
    // The refused size stays recorded, so isEnable, not the dimensions, tells whether there are
    // pixels to touch.
    EXPECT_EQ(c.Width(), k.w);
    EXPECT_EQ(c.Height(), k.h);
    EXPECT_EQ(g_debugText, "TChannel::Resize: caught an exception!\\n");
  }
  // The loop uses only EXPECT checks, which don't return early, so a failing case still reaches
  // this restore.
  platform::installHooks(platform::defaultHooks());
}

TEST(ChannelRead, ClampsChecksAndDefaults) {
  TChannel c(4, 3);
  fillPattern(c);
  EXPECT_EQ(c.seekCheck(4, 0), nullptr);
  EXPECT_EQ(c.seekCheck(0, -1), nullptr);
  EXPECT_EQ(c.seekCheck(3, 2), c.at(3, 2));
  // PixelGet clamps each axis to the nearest edge: (9, 9) in a 4x3 channel reads (3, 2).
  // GetColorSafety returns the given default instead, and seekCheck returns null.
  EXPECT_EQ(c.PixelGet(-5, 2), c.getColor(0, 2));
  EXPECT_EQ(c.PixelGet(9, 9), c.getColor(3, 2));
  EXPECT_EQ(c.GetColorSafety(-1, 0, 7), 7);
  EXPECT_EQ(c.GetColorSafety(1, 1, 7), c.getColor(1, 1));
  EXPECT_EQ(c.seekInside(-3, 8), c.seek(0, 2));
}

TEST(ChannelRead, BilinearSample) {
  TChannel c(2, 1);
  *c.at(1, 0) = 255;
  EXPECT_EQ(c.GetBilinerValue(0.5f, 0, 0), 128);  // 127.5, ties to even
  EXPECT_EQ(c.GetBilinerValue(1.0f, 0, 0), 255);
  // The row below is outside the channel but has weight 0, so the default 9 must not leak into the
  // result.
  EXPECT_EQ(c.GetBilinerValue(0.0f, 0, 9), 0);
  EXPECT_EQ(c.GetBilinerValue(0.25f, 0, 0), 64);  // 63.75
  // Left of the channel: columns -1 (default 200) and 0 (value 0), weighted by |x| = 0.25.
  EXPECT_EQ(c.GetBilinerValue(-0.25f, 0, 200), 150);
  // Positions that are not finite or lie beyond the Integer range are outside.
  const Single inf = std::numeric_limits<Single>::infinity();
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  // 4294967296 is 2 to the 32nd: cut to 32 bits it would become column 0, a valid pixel, so the
  // range has to be checked before converting.
  const Single far[][2] = {{nan, 0},  {0, nan},     {inf, 0},    {-inf, 0},
                           {0, -inf}, {3.4e38f, 0}, {0, -1e19f}, {4294967296.0f, 0}};
  for (const auto& p : far) EXPECT_EQ(c.GetBilinerValue(p[0], p[1], 77), 77) << p[0] << "," << p[1];
}

TEST(ChannelWrite, SetColorLerpsTowardsTheValue) {
  TChannel c(2, 2);
  *c.at(0, 0) = 100;
  EXPECT_TRUE(c.setColor(0, 0, 200, 128));
  // Multiplying by 32897 and shifting by 23 divides by 255: (25600 + 12700) / 255 gives 150.
  EXPECT_EQ(c.getColor(0, 0), ((200u * 128 + 100u * 127) * 32897u) >> 23);
  EXPECT_FALSE(c.setColor(2, 0, 200, 128));
  EXPECT_FALSE(c.setColor(0, -1, 200, 128));
}

TEST(ChannelClip, ClipBltBoxTable) {
  // Clipping the left or top moves pos and the box origin together. In the second row, box x -1
  // becomes 0 and pos x 9, leaving one column before the destination edge at 10. Rows that return
  // false keep pos and box as given.
  struct Case {
    sSize dst, src;
    TPoint pos;
    sBox box;
    bool ok;
    TPoint outPos;
    sBox outBox;
    // clang-format off
  } cases[] = {
      {{10, 10}, {10, 10}, {-2, -3}, {0, 0, 10, 10}, true, {0, 0}, {2, 3, 8, 7}},
      {{10, 10}, {4, 4}, {8, 1}, {-1, 0, 5, 2}, true, {9, 1}, {0, 0, 1, 2}},
      {{10, 10}, {10, 10}, {0, 0}, {10, 0, 3, 3}, false, {0, 0}, {10, 0, 3, 3}},
      {{10, 10}, {10, 10}, {10, 0}, {0, 0, 3, 3}, false, {10, 0}, {0, 0, 3, 3}},
      {{10, 10}, {10, 10}, {-3, 0}, {0, 0, 3, 3}, false, {-3, 0}, {0, 0, 3, 3}},
      {{5, 5}, {10, 10}, {0, 0}, {0, 0, 0, 3}, false, {0, 0}, {0, 0, 0, 3}},
  };
  // clang-format on
  for (const Case& k : cases) {
    TPoint pos = k.pos;
    sBox box = k.box;
    EXPECT_EQ(clipBltBox(k.dst, k.src, pos, box), k.ok);
    EXPECT_EQ(pos, k.outPos);
    EXPECT_EQ(box, k.outBox);
  }
}

TEST(ChannelCopy, BltClipsAndCopiesRows) {
  TChannel src(6, 5), dst(6, 5);
  fillPattern(src);
  EXPECT_TRUE(src.Blt(&dst, -2, -3));
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 6; ++x) {
      // Offset (-2, -3) leaves source columns 2..5 and rows 3..4, so dst (0, 0) receives 2 + 3 * 6
      // = 20. Elsewhere the initial zeros must survive.
      const bool copied = x < 4 && y < 2;
      EXPECT_EQ(dst.getColor(x, y), copied ? src.getColor(x + 2, y + 3) : 0u) << x << "," << y;
    }
  TPoint pos{0, 0};
  sBox box{6, 0, 2, 2};
  EXPECT_FALSE(src.BltPart(&dst, &pos, &box));
  TChannel copy(src);
  ASSERT_TRUE(copy.isEnable());
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 6; ++x) EXPECT_EQ(copy.getColor(x, y), src.getColor(x, y));
}

TEST(ChannelFill, FillXorAndCallbacks) {
  TChannel c(5, 4);
  EXPECT_FALSE(c.fillBox(1, 1, 0, 2, 9));
  // Only the low byte of the colour is used, so 0x1FF fills with 255.
  EXPECT_TRUE(c.fillBox(3, -1, 5, 3, 0x1FF));  // partly outside: columns 3..4, rows 0..1
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 5; ++x) EXPECT_EQ(c.getColor(x, y), (x >= 3 && y <= 1) ? 255u : 0u);

  fillPattern(c);
  TChannel before(c);
  EXPECT_TRUE(c.effectXorAll(255));
  EXPECT_EQ(c.getColor(1, 1), 255u - before.getColor(1, 1));
  EXPECT_TRUE(c.effectXorAll(255));
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 5; ++x) EXPECT_EQ(c.getColor(x, y), before.getColor(x, y));

  // The sum is computed as int, so it can pass 255 before min caps it, rather than wrapping in a
  // byte.
  auto addSat = [](PByte d, Byte a) { *d = Byte(std::min(255, *d + a)); };
  c.PixelFill(10);
  sBox box{-1, 2, 3, 9};
  EXPECT_TRUE(c.fillEx(&box, 0x105, addSat));
  // Columns -1..1 and rows 2..10 shrink to columns 0..1 and rows 2..3, written back into the
  // caller's box.
  EXPECT_EQ(box, (sBox{0, 2, 2, 2}));
  EXPECT_EQ(c.getColor(1, 3), 15u);
  EXPECT_EQ(c.getColor(2, 3), 10u);

  TChannel src(2, 2);
  src.PixelFill(1);
  TPoint pos{4, 3};
  sBox sb{0, 0, 2, 2};
  EXPECT_TRUE(c.bltEx(&src, &pos, &sb, addSat));
  EXPECT_EQ(sb, (sBox{0, 0, 1, 1}));
  EXPECT_EQ(c.getColor(4, 3), 11u);
  EXPECT_EQ(c.getColor(3, 3), 10u);
}

TEST(ChannelFindRect, BoundsOfNonZeroBytes) {
  TChannel c(8, 6);
  sRect r{-1, -1, -1, -1};
  EXPECT_FALSE(c.findRect(&r));
  // An empty channel leaves the rectangle untouched, so callers must check the return value first.
  EXPECT_EQ(r, (sRect{-1, -1, -1, -1}));
  *c.at(3, 2) = 1;
  ASSERT_TRUE(c.findRect(&r));
  // Right and bottom are exclusive: the single pixel (3, 2) gives 4 and 3.
  EXPECT_EQ(r, (sRect{3, 2, 4, 3}));
  *c.at(6, 0) = 5;
  *c.at(1, 5) = 5;
  ASSERT_TRUE(c.findRect(&r));
  EXPECT_EQ(r, (sRect{1, 0, 7, 6}));
}

// The row-wise search against the bounds taken pixel by pixel, over sizes around the eight-byte
// steps and a few non-zero bytes anywhere (corners and edges included).
TEST(ChannelFindRect, AgreesWithPixelByPixelBounds) {
  test::Rng rng{31};
  for (int round = 0; round < 400; ++round) {
    const Integer w = 1 + Integer(rng() % 80), h = 1 + Integer(rng() % 12);
    TChannel c(w, h);
    const int dots = int(rng() % 4);
    for (int i = 0; i < dots; ++i) {
      // One draw in three is pinned to the first or last column, so edge hits turn up even in wide
      // channels.
      const Integer x = rng() % 3 == 0 ? (rng() % 2 ? 0 : w - 1) : Integer(rng() % Cardinal(w));
      const Integer y = rng() % 3 == 0 ? (rng() % 2 ? 0 : h - 1) : Integer(rng() % Cardinal(h));
      *c.at(x, y) = Byte(1 + rng() % 255);
    }
    // Starts inverted so the first non-zero pixel sets all four sides; with none, x1 stays 0,
    // which is the "not found" case below.
    sRect want{w, h, 0, 0};
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x)
        if (*c.at(x, y) != 0)
          want = sRect{std::min(want.x0, x), std::min(want.y0, y), std::max(want.x1, x + 1),
                       std::max(want.y1, y + 1)};
    sRect got{-1, -1, -1, -1};
    const bool found = c.findRect(&got);
    ASSERT_EQ(found, want.x1 > 0) << round;
    if (found) {
      ASSERT_EQ(got, want) << round << " " << w << "x" << h;
    }
  }
}

TEST(ChannelHeaders, InfoHeaders) {
  BITMAPINFOHEADER info;
  // The return value is the row size padded to four bytes: 3 becomes 4, and two rows make 8.
  // Resolution is pixels per metre, truncated: 72 / 0.0254 = 2834.6 gives 2834.
  EXPECT_EQ(fillInfoHeader8(info, 3, 2, 256, 72), 4);
  EXPECT_EQ(info.biSizeImage, 8u);
  EXPECT_EQ(info.biXPelsPerMeter, 2834);
  EXPECT_EQ(info.biYPelsPerMeter, 2834);
  EXPECT_EQ(info.biClrUsed, 256u);
  // Here the resolution comes before the width and height, unlike in the 8-bit call.
  EXPECT_EQ(fillInfoHeader32(info, 350, 3, 2), 12);
  EXPECT_EQ(info.biXPelsPerMeter, 13779);
  EXPECT_EQ(info.biSizeImage, 24u);
  TChannel c(5, 2);
  EXPECT_EQ(c.setupInfoHeader24(info, 72), 16);
  EXPECT_EQ(info.biBitCount, 24);
}

TEST(ChannelSave, GreyBmpDump) {
  TChannel c(3, 2);
  *c.at(0, 0) = 10;  // top row
  *c.at(2, 0) = 30;
  *c.at(1, 1) = 200;  // bottom row
  const auto path = std::filesystem::temp_directory_path() / "vg_channel_dump_test.bmp";
  ASSERT_TRUE(c.save(path, 72));
  const std::vector<Byte> b = vg::test::fileBytes(path);
  // Removed before the content checks, so a failed one leaves no file behind.
  std::filesystem::remove(path);
  // 14 + 40 header bytes, 256 * 4 palette bytes and two padded rows of 4 make 1086. It must stop
  // the test on failure, since the reads below index without checks.
  ASSERT_EQ(b.size(), 1086u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(b, 2), 1086u);
  EXPECT_EQ(le32(b, 6), 0u);
  EXPECT_EQ(le32(b, 10), 1078u);
  EXPECT_EQ(le32(b, 14), 40u);
  EXPECT_EQ(le32(b, 18), 3u);
  EXPECT_EQ(le32(b, 22), 2u);
  EXPECT_EQ(b[26] | (b[27] << 8), 1);
  EXPECT_EQ(b[28] | (b[29] << 8), 8);
  EXPECT_EQ(le32(b, 34), 8u);
  EXPECT_EQ(le32(b, 38), 2834u);
  EXPECT_EQ(le32(b, 46), 256u);
  for (Cardinal i = 0; i < 256; ++i) ASSERT_EQ(le32(b, 54 + 4 * i), i * 0x010101u);
  const std::vector<Byte> rows(b.begin() + 1078, b.end());
  EXPECT_EQ(rows, (std::vector<Byte>{0, 200, 0, 0, 10, 0, 30, 0}));  // bottom row first, padded
}

TEST(ChannelSave, UnwritablePathFails) {
  TChannel c(3, 2);
  EXPECT_FALSE(c.save("/nonexistent-dir/x/y.bmp", 72));
  TChannel empty;
  // The folder is writable here, so it is the channel without pixels that makes save fail.
  EXPECT_FALSE(empty.save(std::filesystem::temp_directory_path() / "vg_empty.bmp", 72));
}
