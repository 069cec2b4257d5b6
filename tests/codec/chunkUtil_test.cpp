/*
 * Tests the helpers for reading and writing chunks: tag and paper header checks, packing of 64 x
 * 64 image blocks, text decoding and the memory streams beneath them. The checks return 0 or an
 * error code, the packers return how many blocks they packed, and a stream write returns how many
 * bytes it took.
 */
#include "codec/chunkUtil.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/vch.h"

namespace vg {
namespace {

TEST(ChunkUtil, TagsAndPaperHeaders) {
  const Byte head[4] = {'Z', 'M', 'S', 'K'};
  EXPECT_EQ(checkChunkTag(head, "ZMSK"), 0);
  EXPECT_EQ(checkChunkTag(head, "ZMSX"), 16);

  Byte h[56] = {'Z', 'P', 'I', 'M'};
  // The length field leaves out the tag and itself: 56 - 8 = 48.
  putLE32(h + 4, 48);
  putLE32(h + 8, 640);
  putLE32(h + 12, 480);
  putLE32(h + 16, 1);
  struct Case {
    std::size_t at;
    Cardinal value;
    Byte code;
    Integer version;  // remembered version afterwards
  } cases[] = {
      {8, 640, 0, 1},    {0, 0x4D49505Au + 1, 16, 3}, {4, 40, 17, 3},         {16, 4, 12, 3},
      {8, 10001, 13, 1}, {12, 10001, 13, 1},          {8, 0xFFFFFFF6u, 0, 1},  // a negative width
                                                                               // passes
  };
  // Each row overwrites one field of a good header. Version 3 means the read failed before
  // remembering the header's version; size errors come later and leave 1.
  for (const Case& c : cases) {
    Byte b[56];
    std::memcpy(b, h, 56);
    putLE32(b + c.at, c.value);
    TMemoryStream s(std::vector<Byte>(b, b + 56));
    SPaperHeader ph;
    SPaperReadContext ctx;
    EXPECT_EQ(readPaperHeader(s, ph, ctx), c.code) << c.at;
    EXPECT_EQ(ctx.version, c.version) << c.at;
  }
  TMemoryStream shortOne(std::vector<Byte>(h, h + 55));
  SPaperHeader ph;
  SPaperReadContext ctx;
  EXPECT_EQ(readPaperHeader(shortOne, ph, ctx), 9);
}

TEST(ChunkUtil, PackingRunsOfBlocks) {
  CBlockVCH img(200, 70);   // 4 x 2 blocks
  img.setPixel(70, 1, 5);   // block (1, 0)
  img.setPixel(130, 1, 6);  // block (2, 0)
  sBox b{0, 64, 64, 6};
  img.fillArea(&b, 0);
  img.seekBlockBP(3, 0, false)->bgCol.setWord(77);
  std::unique_ptr<Byte[]> out;
  ASSERT_EQ(packBlockImages(out, img, img.repSize, {1, 0}, 2), 2);
  // Pixel (70, 1) lies in column 70 - 64 = 6 of row 1, at byte 64 + 6. The second block starts at
  // 64 * 64 = 4096.
  EXPECT_EQ(out[64 + 6], 5);
  EXPECT_EQ(out[4096 + 64 + 2], 6);
  EXPECT_EQ(packBlockImages(out, img, img.repSize, {0, 0}, 2), 0);  // block 0 is uniform
  EXPECT_EQ(packBlockImages(out, img, img.repSize, {3, 1}, 2), 0);  // past the grid
  // The run passes the end of the four-column row, from block (3, 0) to block (0, 1), which was
  // filled above.
  ASSERT_EQ(packBlockBgColors(out, img, img.repSize, {3, 0}, 2), 2);
  EXPECT_EQ(getLE32(out.get()), 77u);
  EXPECT_EQ(packBlockBgColors(out, img, img.repSize, {0, 0}, 0), 0);
}

TEST(ChunkUtil, TextDecoders) {
  const Byte wide[] = {'a', 0, 0x42, 0x30, 0, 0, 'x', 0};
  EXPECT_EQ(decodeWideText(wide, sizeof(wide)), u"a\u3042");
  // The odd third byte is half a unit and is dropped.
  EXPECT_EQ(decodeWideText(wide, 3), u"a");  // no terminator inside the area
  const Byte sjis[] = {'A', 0x82, 0xA0, 0};
  EXPECT_EQ(decodeLegacyText(sjis, sizeof(sjis), "CP932"), u"A\u3042");
  const Byte cut[] = {'A', 0x82};
  // A lead byte without its trail byte becomes one U+FFFD.
  EXPECT_EQ(decodeLegacyText(cut, sizeof(cut), "CP932"), u"A\uFFFD");
  EXPECT_EQ(decodeLegacyText(sjis, sizeof(sjis), "no-such-code-page"), u"A\uFFFD\uFFFD");
}

TEST(Streams, MemoryFixedAndLimited) {
  TMemoryStream m(10);
  const Byte data[16] = {1, 2, 3};
  EXPECT_EQ(m.write(data, 16), 10u);
  EXPECT_TRUE(m.truncate(4));
  EXPECT_EQ(m.size(), 4);
  // Making room is only a hint: the size, the position and the limit stay as they were.
  m.reserve(1000);
  m.reserve(SIZE_MAX);
  EXPECT_EQ(m.size(), 4);
  EXPECT_EQ(m.position(), 10);
  // Truncating left the position at 10, so writing at the new end needs a seek; 10 - 4 = 6 bytes
  // then fit.
  EXPECT_TRUE(m.seek(4));
  EXPECT_EQ(m.write(data, 16), 6u);
  Byte buf[4] = {};
  TFixedMemoryStream f(buf, 4);
  EXPECT_EQ(f.write(data, 8), 4u);
  EXPECT_FALSE(f.seek(5));
  EXPECT_FALSE(f.truncate(0));
  EXPECT_EQ(buf[2], 3);
}

}  // namespace
}  // namespace vg
