// The user cursor reader: a good file gives its image and hotspot; truncated files, entries
// past the end, oversized or mismatched headers, hotspots outside the image and animated or
// compressed cursors are refused.
#include "platform/cursorFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vg::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A cursor of one w x h image of bits bits per pixel; pixel values from fill, the mask's
// first row (top) fully set.
Bytes cursorFile(int w, int h, int hotX, int hotY, int bits = 32) {
  const int xorStride = ((w * bits + 31) / 32) * 4;
  const int andStride = ((w + 31) / 32) * 4;
  const int colours = bits <= 8 ? 1 << bits : 0;
  const int size = 40 + colours * 4 + xorStride * h + andStride * h;
  Bytes b;
  put(b, 0, 2), put(b, 2, 2), put(b, 1, 2);
  b.push_back(std::uint8_t(w)), b.push_back(std::uint8_t(h)), b.push_back(0), b.push_back(0);
  put(b, std::uint32_t(hotX), 2), put(b, std::uint32_t(hotY), 2);
  put(b, std::uint32_t(size), 4), put(b, 22, 4);
  put(b, 40, 4), put(b, std::uint32_t(w), 4), put(b, std::uint32_t(2 * h), 4), put(b, 1, 2);
  put(b, std::uint32_t(bits), 2);
  for (int i = 0; i < 6; ++i) put(b, 0, 4);
  for (int i = 0; i < colours; ++i) put(b, i == 1 ? 0x00FF0000u : 0u, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < xorStride; ++x) b.push_back(bits == 32 && x % 4 == 3 ? 0 : 0xFF);
  // Rows are bottom-up: the last mask row stored is the top row of the image.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < andStride; ++x) b.push_back(y == h - 1 ? 0xFF : 0);
  return b;
}

TEST(CursorFile, AGoodFileGivesItsImageHotspotAndMask) {
  for (int bits : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    SCursorImage img;
    ASSERT_EQ(readCursorFile(cursorFile(8, 6, 3, 5, bits), img), ECursorRead::ok);
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(img.height, 6);
    EXPECT_EQ(img.hotX, 3);
    EXPECT_EQ(img.hotY, 5);
    ASSERT_EQ(img.pixels.size(), 48u);
    EXPECT_EQ(img.pixels[0], 0u);  // the top row is masked out
    EXPECT_EQ(img.pixels[8 + 1] >> 24, 0xFFu);
  }
  SCursorImage img;
  ASSERT_EQ(readCursorFile(cursorFile(4, 4, 0, 0, 1), img), ECursorRead::ok);
  EXPECT_EQ(img.pixels[4], 0xFFFF0000u);  // index 1 of the colour table
}

TEST(CursorFile, BadFilesAreRefused) {
  const Bytes good = cursorFile(16, 16, 1, 1);
  SCursorImage img;
  // Truncated anywhere.
  for (std::size_t n :
       {std::size_t(0), std::size_t(5), std::size_t(21), std::size_t(30), good.size() - 1}) {
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
    EXPECT_NE(readCursorFile(cut, img), ECursorRead::ok) << n;
  }
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int bytes;
    ECursorRead expected;
  };
  const Case cases[] = {
      {"an icon", 2, 1, 2, ECursorRead::notCursor},
      {"no entry", 4, 0, 2, ECursorRead::badDirectory},
      {"many entries", 4, 4000, 2, ECursorRead::badDirectory},
      {"oversized entry", 14, 0x7FFFFFFF, 4, ECursorRead::badEntry},
      {"offset past the end", 18, 0xFFFFFFF0u, 4, ECursorRead::badEntry},
      {"offset into the directory", 18, 4, 4, ECursorRead::badEntry},
      {"hotspot outside", 10, 16, 2, ECursorRead::badHotspot},
      {"hotspot below", 12, 40000, 2, ECursorRead::badHotspot},
      {"width unlike the entry", 26, 17, 4, ECursorRead::badImage},
      {"oversized width", 26, 100000, 4, ECursorRead::badImage},
      {"odd height", 30, 31, 4, ECursorRead::badImage},
      {"header past the entry", 22, 5000, 4, ECursorRead::badImage},
      {"two planes", 34, 2, 2, ECursorRead::badImage},
      {"compressed", 38, 1, 4, ECursorRead::unsupported},
      {"16 bits", 36, 16, 2, ECursorRead::unsupported},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    for (int i = 0; i < c.bytes; ++i) b[c.at + std::size_t(i)] = std::uint8_t(c.value >> (8 * i));
    EXPECT_EQ(readCursorFile(b, img), c.expected) << c.what;
  }
  // A colour table larger than the bit count allows.
  Bytes table = cursorFile(4, 4, 0, 0, 4);
  table[22 + 32] = 17;
  EXPECT_EQ(readCursorFile(table, img), ECursorRead::badImage);
  // A PNG image and an animated cursor.
  Bytes png = good;
  std::memcpy(png.data() + 22, "\x89PNG\r\n\x1a\n", 8);
  EXPECT_EQ(readCursorFile(png, img), ECursorRead::unsupported);
  const Bytes ani = {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'A', 'C', 'O', 'N'};
  EXPECT_EQ(readCursorFile(ani, img), ECursorRead::notCursor);
  EXPECT_TRUE(img.pixels.empty());
}

}  // namespace
}  // namespace vg::platform
