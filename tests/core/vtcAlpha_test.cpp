// Alpha plane snapshots of layer images: capture, restore and exchange against a byte buffer.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/vtc.h"
#include "platform/warning.h"
#include "support/hooks.h"
#include "support/blockImages.h"
#include "support/pixelValues.h"

namespace vg {
namespace {

using test::FailingVMTC;

using test::pixels;

// A 70 x 40 image with a painted patch, a uniform opaque block and untouched blocks.
void paint(CBlockVMTC& img) {
  // Boxes are x, y, width, height. This one covers exactly block (1, 0) of the 32-pixel grid,
  // which can therefore stay uniform, while the patch below spans rows 30 to 39 and so crosses
  // from block (0, 0) into (0, 1).
  sBox whole{32, 0, 32, 32};
  img.maskImage(&whole, 0xFFFFFFFFu, 0xFF204060u);
  for (int y = 30; y < 40; ++y)
    for (int x = 0; x < 20; ++x)
      img.setPixel(x, y, Cardinal(((x * 13 + y * 7) & 0xFF) << 24 | 0x00103050u));
}

TEST(VMTCAlpha, CaptureClipsTheBox) {
  CBlockVMTC img(70, 40);
  paint(img);
  const int commits = img.getCommitBlockCount();
  SByteImage buf;
  sBox box{60, 35, 20, 10};
  ASSERT_TRUE(captureByteImageAlpha(&buf, &img, &box));
  // The box is written back clipped: from x = 60 only 10 of the 20 columns lie inside the width of
  // 70, and from y = 35 only 5 of the 10 rows.
  EXPECT_EQ(box, (sBox{60, 35, 10, 5}));
  ASSERT_EQ(buf.width, 10);
  ASSERT_EQ(buf.height, 5);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 10; ++j)
      EXPECT_EQ(*byteImageSeek(buf, j, i), img.getColor(60 + j, 35 + i) >> 24);
  EXPECT_EQ(img.getCommitBlockCount(), commits);  // reading commits nothing
  sBox outside{70, 0, 5, 5};
  EXPECT_FALSE(captureByteImageAlpha(&buf, &img, &outside));
  freeByteImage(buf);
}

TEST(VMTCAlpha, RestoreWritesTheOverlapAtTheMatchingOffset) {
  CBlockVMTC img(70, 40);
  paint(img);
  const std::vector<Cardinal> before = pixels(img);
  SByteImage buf;
  ASSERT_TRUE(allocByteImage(buf, 10, 10));
  for (int i = 0; i < 100; ++i) buf.data[i] = Byte(i);
  const sBox at{-3, 35, 0, 0};  // size comes from the buffer
  ASSERT_TRUE(restoreByteImageAlpha(&buf, &img, &at));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 70; ++x) {
      const Cardinal old = before[size_t(y) * 70 + x];
      // The buffer starts 3 columns left of the image, so its columns 3 to 9 land on x = 0 to 6,
      // and only its first 5 rows fit above the bottom edge. Pixel (0, 35) takes byte 3 and pixel
      // (6, 39) takes byte 4 * 10 + 9 = 49.
      const bool inside = x < 7 && y >= 35;
      const Cardinal want =
          inside ? (Cardinal(buf.data[(y - 35) * 10 + (x + 3)]) << 24) | (old & 0x00FFFFFFu) : old;
      ASSERT_EQ(img.getColor(x, y), want) << x << "," << y;
    }
  // A buffer that was never allocated is refused, and so is a position with no overlap.
  SByteImage none;
  EXPECT_FALSE(restoreByteImageAlpha(&none, &img, &at));
  const sBox far{100, 0, 0, 0};
  EXPECT_FALSE(restoreByteImageAlpha(&buf, &img, &far));
  freeByteImage(buf);
}

TEST(VMTCAlpha, RestoreOpaqueKeepsColoursAndGivesUniformBlocksBack) {
  CBlockVMTC img(64, 32);
  img.setPixel(3, 3, 0x10ABCDEFu);
  img.setPixel(40, 3, 0x00FFFFFFu);
  SByteImage buf;
  ASSERT_TRUE(allocByteImage(buf, 64, 32));
  std::fill_n(buf.data, 64 * 32, Byte(255));
  const sBox at{0, 0, 0, 0};
  ASSERT_TRUE(restoreByteImageAlpha(&buf, &img, &at));
  EXPECT_EQ(img.getColor(3, 3), 0xFFABCDEFu);
  // This pixel was never set. Untouched pixels read as 0x00FFFFFF, so an alpha of 255 makes them
  // opaque white, while the different colour at (3, 3) keeps block (0, 0) from being uniform.
  EXPECT_EQ(img.getColor(4, 3), 0xFFFFFFFFu);
  EXPECT_EQ(img.getColor(40, 3), 0xFFFFFFFFu);
  EXPECT_EQ(img.getCommitBlockCount(), 1);  // block (1, 0) became uniform and was released
  freeByteImage(buf);
}

TEST(VMTCAlpha, DoubleSwapRoundTrips) {
  CBlockVMTC img(70, 40);
  paint(img);
  const std::vector<Cardinal> before = pixels(img);
  const int commits = img.getCommitBlockCount();
  SByteImage buf;
  ASSERT_TRUE(allocByteImage(buf, 70, 40));
  std::mt19937 rng(7);
  for (int i = 0; i < 70 * 40; ++i) buf.data[i] = Byte(rng());
  // The swap overwrites the buffer with the image's old alphas, so the original bytes are kept
  // here for both comparisons.
  const std::vector<Byte> plane(buf.data, buf.data + 70 * 40);

  ASSERT_TRUE(swapByteImageAlpha(&buf, &img));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 70; ++x) {
      const size_t i = size_t(y) * 70 + x;
      ASSERT_EQ(img.getColor(x, y), (Cardinal(plane[i]) << 24) | (before[i] & 0x00FFFFFFu));
      ASSERT_EQ(buf.data[i], before[i] >> 24);
    }
  // The first swap put random alphas into blocks that had been uniform; the second must bring back
  // the pixels, the buffer and the number of committed blocks.
  ASSERT_TRUE(swapByteImageAlpha(&buf, &img));
  EXPECT_EQ(pixels(img), before);
  EXPECT_EQ(std::vector<Byte>(buf.data, buf.data + 70 * 40), plane);
  EXPECT_EQ(img.getCommitBlockCount(), commits);  // uniform blocks given back

  // A swap takes no box, so the buffer must match the image's size; one row less is refused.
  SByteImage wrong;
  ASSERT_TRUE(allocByteImage(wrong, 70, 39));
  EXPECT_FALSE(swapByteImageAlpha(&wrong, &img));
  freeByteImage(wrong);
  freeByteImage(buf);
}

TEST(VMTCAlpha, SwapSkipsBlocksThatCannotBeCommitted) {
  test::WarningCapture warnings;
  {
    FailingVMTC img(70, 40);
    img.setPixel(0, 0, 0x80000000u);  // block (0, 0) has memory
    // Set only after the pixel above has given block (0, 0) its memory. A 70 x 40 image has 3 x 2
    // blocks, which leaves five that fail.
    img.fail = true;
    SByteImage buf;
    ASSERT_TRUE(allocByteImage(buf, 70, 40));
    std::fill_n(buf.data, 70 * 40, Byte(0x33));
    // The swap still returns true when blocks are skipped, so success does not mean that every
    // alpha was exchanged.
    ASSERT_TRUE(swapByteImageAlpha(&buf, &img));
    EXPECT_EQ(warnings.count(), 1);            // one warning for the operation,
    EXPECT_EQ(BlockOperation::failures(), 5);  // the five blocks without memory counted in it
    EXPECT_EQ(img.getColor(0, 0), 0x33000000u);
    EXPECT_EQ(buf.data[0], 0x80);
    EXPECT_EQ(img.getColor(40, 5), 0x00FFFFFFu);  // skipped: image and buffer unchanged
    EXPECT_EQ(buf.data[5 * 70 + 40], 0x33);
    freeByteImage(buf);
  }
}

}  // namespace
}  // namespace vg
