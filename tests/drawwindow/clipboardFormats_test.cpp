// The clipboard's bytes: the layer record, the text of a text layer, the clip box and the
// bitmaps as written (golden bytes), and the readers on truncated, oversized and lying blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "codec/chunkUtil.h"
#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "drawwindow/clipboardFormats.h"
#include "files/paperChunks.h"
#include "layers/fontList.h"
#include "layers/layerData.h"

namespace vg {
namespace {

// Checks that clipboard bytes are written in an exact layout and that the matching readers accept
// only blocks which hold what they claim. Small builders make a layer, a text layer or a 3 x 2
// picture; a test serialises one, compares sizes and fields at fixed offsets, and reads it back.
// The refusal tests start from bytes that read correctly, spoil a copy and expect the reader to
// fail. The white-compositing tests instead compare the row kernel with a plain reference routine.
// The offsets are written out as numbers, so a layout change must be carried through the writer,
// the reader and these tests together.
std::unique_ptr<CLayerData> rasterLayer(const std::string& title) {
  auto l = std::make_unique<CLayerData>(0, false);
  EXPECT_TRUE(l->createLayer(8, 4, 64, LM_STD, ltRaster));
  l->setCaption(title);
  return l;
}

// Builds one character with its own font, colour and a two-segment outline. Each segment is
// written as 16 bytes, which gives the 32 added to every 234-byte record in the size checks below.
std::unique_ptr<TEditTextData> textChar(char16_t c, Byte style, sBGRA colour) {
  TFont font;
  font.name = "Sans";
  font.size = 24;
  font.style = style;
  auto e = std::make_unique<TEditTextData>();
  e->FFontData = std::make_unique<TFontData>(font);
  e->FCharacter = c;
  e->FStyleData.color = colour;
  e->FStyleData.kerning = 3;
  e->outline = {SApproximateCurve{{1, 2}, {3, 4}}, SApproximateCurve{{5, 6}, {7, 8}}};
  return e;
}

// Two characters that differ in letter, style and colour, so a reader that mixes up the records or
// reads one twice is noticed. The tests below rely on these exact values and on the order, 'A'
// before 'b'.
std::unique_ptr<CLayerData> textLayer() {
  auto l = std::make_unique<CLayerData>(0, false);
  // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and does not compile
  // in a function that returns one.
  EXPECT_TRUE(l->createLayer(8, 4, 64, LM_STD, ltText));
  auto list = std::make_shared<TFontList>();
  list->add(textChar(u'A', fsUnderline, sBGRA{1, 2, 3, 255}));
  list->add(textChar(u'b', fsBold | fsItalic, sBGRA{9, 8, 7, 255}));
  list->FAlign = taCenter;
  l->setTextList(list);
  l->setTextDstPos({10, 20});
  l->setTextBox({1, 2, 30, 40});
  return l;
}

TEST(ClipboardFormats, LayerRecordCarriesTheCopyFlagAndAPaddedTitle) {
  const auto layer = rasterLayer("A");
  const std::vector<Byte> b = clip::layerAttrBytes(*layer);
  // 84 = 8 bytes of tag and length + 72 fixed bytes + 4 title bytes ("A" and a zero unit, two
  // bytes each). The stated length, 76, leaves out the first 8.
  ASSERT_EQ(b.size(), 84u);
  EXPECT_EQ(std::memcmp(b.data(), "ZLYR", 4), 0);
  EXPECT_EQ(getLE32(b.data() + 4), 76u);
  EXPECT_EQ(getLE16(b.data() + 60), 3);
  EXPECT_EQ(std::vector<Byte>(b.begin() + 80, b.end()), (std::vector<Byte>{0x41, 0, 0, 0}));
  EXPECT_NE(getLE16(b.data() + 12) & 0x40, 0);
  EXPECT_NE(getLE16(b.data() + 12) & 0x10, 0);
  // The document file's record of the same layer: the same bytes without the copy flag.
  TMemoryStream file;
  ASSERT_EQ(writeLayerHeader(file, *layer), 0);
  std::vector<Byte> expected = file.bytes();
  EXPECT_EQ(getLE16(expected.data() + 12) & 0x40, 0);
  // The flags are a little-endian word at offset 12, so the 0x40 bit sits in its first byte and
  // patching that one byte is enough.
  expected[12] |= 0x40;
  EXPECT_EQ(b, expected);

  SZlyHeader h{};
  std::u16string title;
  ASSERT_TRUE(clip::readLayerAttr(b.data(), b.size(), h, title));
  EXPECT_EQ(title, u"A");
  EXPECT_EQ(h.nameLength, 3);
}

TEST(ClipboardFormats, LayerRecordReaderStaysInsideChunkAndBlock) {
  std::vector<Byte> b = clip::layerAttrBytes(*rasterLayer("Title"));
  SZlyHeader h{};
  std::u16string title;
  // The stated length ends the title before its zero unit.
  std::vector<Byte> cut = b;
  // 72 covers the fixed part after tag and length; the other 4 bytes leave room for two UTF-16
  // units, so "Title" reads as "Ti" though the rest is still in the block.
  putLE32(cut.data() + 4, 72 + 4);
  ASSERT_TRUE(clip::readLayerAttr(cut.data(), cut.size(), h, title));
  EXPECT_EQ(title, u"Ti");
  // A length far past the block reads the title up to the block's end only.
  std::vector<Byte> lying(b.begin(), b.begin() + 84);
  // The block holds 80 + 4 bytes, so again two units are there to read. The reader must take the
  // smaller of the stated and the actual end.
  putLE32(lying.data() + 4, 0xFFFFFFF0u);
  ASSERT_TRUE(clip::readLayerAttr(lying.data(), lying.size(), h, title));
  EXPECT_EQ(title, u"Ti");
  // Refused: short blocks, a short stated length, a wrong tag, no data.
  std::vector<Byte> shortLen = b;
  // One less than the 72 fixed bytes. The 79 passed below is likewise one less than the 80 bytes
  // that come before the title.
  putLE32(shortLen.data() + 4, 71);
  std::vector<Byte> badTag = b;
  badTag[0] = 'X';
  EXPECT_FALSE(clip::readLayerAttr(b.data(), 79, h, title));
  EXPECT_FALSE(clip::readLayerAttr(shortLen.data(), shortLen.size(), h, title));
  EXPECT_FALSE(clip::readLayerAttr(badTag.data(), badTag.size(), h, title));
  EXPECT_FALSE(clip::readLayerAttr(nullptr, 0, h, title));
}

TEST(ClipboardFormats, TextDataRoundTripsCharactersStylesAndOutlines) {
  const auto layer = textLayer();
  const std::vector<Byte> b = clip::textLayerDataBytes(*layer);
  // A 48-byte head, then per character a 234-byte fixed record followed by 32 bytes of outline,
  // 266 in all. The length at offset 4 leaves out the first 8 bytes, hence 40; the one at offset
  // 44 counts the records alone.
  ASSERT_EQ(b.size(), 48u + 2 * (234 + 32));
  EXPECT_EQ(std::memcmp(b.data(), "ZLTC", 4), 0);
  EXPECT_EQ(getLE32(b.data() + 4), 40u + 2 * (234 + 32));
  EXPECT_EQ(getLE32(b.data() + 32), 2u);
  EXPECT_EQ(getLE16(b.data() + 36), 1);
  EXPECT_EQ(getLE32(b.data() + 40), 1u);
  EXPECT_EQ(getLE32(b.data() + 44), 2u * (234 + 32));
  EXPECT_EQ(getLE32(b.data() + 48 + 219) & 4u, 4u);  // the first character is underlined

  SBlkTextData h{};
  TFontList list;
  ASSERT_TRUE(clip::readTextLayerData(b.data(), b.size(), h, list));
  EXPECT_EQ(h.pos, (TPoint{10, 20}));
  EXPECT_EQ(h.box.w, 30);
  EXPECT_EQ(h.count, 2u);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.FAlign, taCenter);
  EXPECT_EQ(list.get(0)->FCharacter, u'A');
  EXPECT_EQ(list.get(0)->FFontData->FFont->style, fsUnderline);
  EXPECT_EQ(list.get(0)->FFontData->FFont->name, "Sans");
  EXPECT_EQ(list.get(1)->FFontData->FFont->style, fsBold | fsItalic);
  // sBGRA lists blue first, so {9, 8, 7, 255} has red 7.
  EXPECT_EQ(list.get(1)->FStyleData.color.r, 7);
  EXPECT_EQ(list.get(0)->FStyleData.kerning, 3);
  ASSERT_EQ(list.get(1)->outline.size(), 2u);
  EXPECT_EQ(list.get(1)->outline[1].endPoint.y, 8);
  // A raster layer has no text.
  EXPECT_TRUE(clip::textLayerDataBytes(*rasterLayer("r")).empty());
}

TEST(ClipboardFormats, TextDataReaderRefusesLyingRecords) {
  const std::vector<Byte> good = clip::textLayerDataBytes(*textLayer());
  // Each case spoils a fresh copy of good bytes, so a failure points to one check in the reader.
  // The vector is passed by reference because some cases shorten it.
  struct Case {
    const char* what;
    std::function<void(std::vector<Byte>&)> spoil;
  };
  // The first record starts at 48 and the second at 48 + 266. Within a record, byte 2 is the face
  // name's length, the word at 227 the outline's size in bytes, and the words at 229 and 231
  // multiply to the size of the extra block. An outline of 33 bytes is refused because segments
  // take 16 each.
  const Case cases[] = {
      {"block cut inside the second record", [](auto& b) { b.resize(48 + 266 + 100); }},
      {"stated length short of the records", [](auto& b) { putLE32(b.data() + 4, 40 + 266); }},
      {"more characters than records", [](auto& b) { putLE32(b.data() + 32, 3); }},
      {"a count near 2^32", [](auto& b) { putLE32(b.data() + 32, 0xFFFFFFFFu); }},
      {"face name over 124 bytes", [](auto& b) { b[48 + 2] = 125; }},
      {"outline past the block", [](auto& b) { putLE16(b.data() + 48 + 266 + 227, 0xFFF0); }},
      {"outline not whole segments", [](auto& b) { putLE16(b.data() + 48 + 227, 33); }},
      {"extra block past the block",
       [](auto& b) {
         // 200 x 200 claims 40,000 extra bytes after the last record, where the block has none
         // left.
         putLE16(b.data() + 48 + 266 + 229, 200);
         putLE16(b.data() + 48 + 266 + 231, 200);
       }},
      {"wrong tag", [](auto& b) { b[3] = 'X'; }},
      {"shorter than the head", [](auto& b) { b.resize(47); }},
  };
  for (const Case& c : cases) {
    std::vector<Byte> b = good;
    c.spoil(b);
    // A new header and list for every case, so nothing a refused read may have left behind reaches
    // the next one.
    SBlkTextData h{};
    TFontList list;
    EXPECT_FALSE(clip::readTextLayerData(b.data(), b.size(), h, list)) << c.what;
  }
  // Extra data that fits is skipped.
  std::vector<Byte> extra = good;
  putLE16(extra.data() + 48 + 229, 2);
  putLE16(extra.data() + 48 + 231, 3);
  // 2 x 3 = 6 bytes go in after the first record's outline, ahead of the second record. The stated
  // length must grow by the same 6, or the second record would end past it. The record total at
  // offset 44 is left as it was, and the read is still expected to succeed.
  extra.insert(extra.begin() + 48 + 266, 6, Byte(0xEE));
  putLE32(extra.data() + 4, getLE32(extra.data() + 4) + 6);
  SBlkTextData h{};
  TFontList list;
  ASSERT_TRUE(clip::readTextLayerData(extra.data(), extra.size(), h, list));
  ASSERT_EQ(list.count(), 2);
  // Finding 'b' shows that the reader stepped over exactly 6 bytes; any other step would start the
  // second record in the wrong place.
  EXPECT_EQ(list.get(1)->FCharacter, u'b');
}

TEST(ClipboardFormats, ClipBoxIsSixteenBytes) {
  const auto b = clip::clipBoxBytes({-3, 4, 50, 60});
  sBox box;
  ASSERT_TRUE(clip::readClipBox(b.data(), b.size(), box));
  EXPECT_EQ(box.x, -3);
  EXPECT_EQ(box.h, 60);
  // -3 as a little-endian two's complement 32-bit value.
  EXPECT_EQ(getLE32(b.data()), 0xFFFFFFFDu);
  EXPECT_FALSE(clip::readClipBox(b.data(), 15, box));
}

// A 3 x 2 picture: row 0 red, green, blue; row 1 half-transparent red, black, clear.
std::unique_ptr<TMTC> pictureImage() {
  // Pixels are listed blue, green, red, alpha. The clear pixel keeps a colour, {10, 20, 30, 0}, so
  // the tests can tell straight alpha, which preserves it, from compositing, which turns it white.
  auto img = std::make_unique<TMTC>(3, 2);
  *img->seekPixel(0, 0) = {0, 0, 255, 255};
  *img->seekPixel(1, 0) = {0, 255, 0, 255};
  *img->seekPixel(2, 0) = {255, 0, 0, 255};
  *img->seekPixel(0, 1) = {0, 0, 255, 128};
  *img->seekPixel(1, 1) = {0, 0, 0, 255};
  *img->seekPixel(2, 1) = {10, 20, 30, 0};
  return img;
}

TEST(ClipboardFormats, DibV5IsTheGoldenHeaderAndBottomUpRows) {
  const auto pic = pictureImage();
  const TMTC& img = *pic;
  const std::vector<Byte> b = clip::dibV5Bytes(img, {0, 0, 3, 2});
  // 124 header bytes, three 4-byte colour masks repeated after the header, then 6 pixels of 4
  // bytes.
  ASSERT_EQ(b.size(), 136u + 24u);
  // clang-format off
  const std::vector<Byte> head = {
    124,0,0,0, 3,0,0,0, 2,0,0,0, 1,0, 32,0, 3,0,0,0, 24,0,0,0, 0x13,0x0B,0,0, 0x13,0x0B,0,0,
    0,0,0,0, 0,0,0,0,
    0,0,0xFF,0, 0,0xFF,0,0, 0xFF,0,0,0, 0,0,0,0xFF,
    'B','G','R','s'};
  // clang-format on
  EXPECT_EQ(std::vector<Byte>(b.begin(), b.begin() + 60), head);
  // The colour space endpoints and gamma, left zero; offset 108 is the first field that the V5
  // header adds to V4.
  EXPECT_TRUE(std::all_of(b.begin() + 60, b.begin() + 108, [](Byte v) { return v == 0; }));
  EXPECT_EQ(getLE32(b.data() + 108), 4u);
  EXPECT_EQ(getLE32(b.data() + 124), 0x00FF0000u);
  EXPECT_EQ(getLE32(b.data() + 132), 0x000000FFu);
  // Bottom row first, pixels unchanged (straight alpha).
  const std::vector<Byte> rows = {0, 0, 255, 128, 0, 0,   0, 255, 10,  20, 30, 0,
                                  0, 0, 255, 255, 0, 255, 0, 255, 255, 0,  0,  255};
  EXPECT_EQ(std::vector<Byte>(b.begin() + 136, b.end()), rows);
  // Read back: the same picture, alpha kept.
  const auto back = clip::readDib(b.data(), b.size());
  ASSERT_NE(back, nullptr);
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x) EXPECT_EQ(back->getColor(x, y), img.getColor(x, y));
  // A box limited to the image; one that misses it writes nothing.
  EXPECT_EQ(clip::dibV5Bytes(img, {2, 1, 5, 5}).size(), 140u);
  // Column 3 is just past the last one, so clipping leaves no width. The box before it clips to
  // the single pixel (2, 1): 136 + 4 bytes.
  EXPECT_TRUE(clip::dibV5Bytes(img, {3, 0, 1, 1}).empty());
}

TEST(ClipboardFormats, DibOverWhitePadsRowsAndCompositesByAlpha) {
  const auto pic = pictureImage();
  const TMTC& img = *pic;
  const std::vector<Byte> b24 = clip::dibBytes(img, {0, 0, 3, 2}, 24);
  // Three pixels take 9 bytes, and rows are padded to a multiple of four, so each takes 12.
  ASSERT_EQ(b24.size(), 40u + 2 * 12);
  EXPECT_EQ(getLE32(b24.data()), 40u);
  EXPECT_EQ(getLE16(b24.data() + 14), 24);
  EXPECT_EQ(getLE32(b24.data() + 16), 0u);
  EXPECT_EQ(getLE32(b24.data() + 20), 24u);
  // (255, 0, 0, 128) over white is (255, 127, 127); a clear pixel is white; padding zero.
  const std::vector<Byte> bottom = {127, 127, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0};
  EXPECT_EQ(std::vector<Byte>(b24.begin() + 40, b24.begin() + 52), bottom);
  const std::vector<Byte> b32 = clip::dibBytes(img, {0, 0, 3, 2}, 32);
  ASSERT_EQ(b32.size(), 40u + 24);
  EXPECT_EQ(std::vector<Byte>(b32.begin() + 40, b32.begin() + 44),
            (std::vector<Byte>{127, 127, 255, 255}));
  // The alpha byte of the third pixel in the bottom row: clear in the source, but written opaque
  // because it is already composited over white.
  EXPECT_EQ(b32[40 + 11], 255);
  EXPECT_TRUE(clip::dibBytes(img, {0, 0, 3, 2}, 16).empty());
  // Both read back opaque.
  const auto back = clip::readDib(b24.data(), b24.size());
  ASSERT_NE(back, nullptr);
  // The bottom row of the block comes back as y = 1, and 127 is 0x7F.
  EXPECT_EQ(back->getColor(0, 1), 0xFFFF7F7Fu);
  EXPECT_EQ(back->getColor(2, 1), 0xFFFFFFFFu);
}

// Fields not set here stay zero. The size must be at least 20, since the last write ends at byte
// 19. A negative height goes through the cast as two's complement, which marks rows stored
// top-down.
std::vector<Byte> dibHeader(Cardinal size, Integer w, Integer h, Word bits, Cardinal compression) {
  std::vector<Byte> b(size, 0);
  putLE32(b.data(), size);
  putLE32(b.data() + 4, Cardinal(w));
  putLE32(b.data() + 8, Cardinal(h));
  putLE16(b.data() + 12, 1);
  putLE16(b.data() + 14, bits);
  putLE32(b.data() + 16, compression);
  return b;
}

// The table row kernel against the per-pixel reference: every colour byte under every alpha,
// then random rows of every width up to 37 written at odd offsets, with guard bytes after each row
// that must stay untouched.
TEST(ClipboardFormats, OverWhiteRowKernelMatchesThePlainRow) {
  // 65,536 pixels. Green runs backwards and red steps by 7, which is odd, so red too takes all 256
  // byte values as c does. Each channel therefore meets every value under every alpha.
  std::vector<sBGRA> all;
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      all.push_back(sBGRA{Byte(c), Byte(255 - c), Byte(c * 7), Byte(a)});
  std::vector<Byte> fast(all.size() * 3), plain(all.size() * 3);
  clip::dibRow24OverWhite(all.data(), fast.data(), all.size());
  clip::dibRow24OverWhitePlain(all.data(), plain.data(), all.size());
  ASSERT_EQ(fast, plain);

  // A fixed seed, so a failing width and offset can be reproduced.
  std::mt19937 rng(84);
  for (std::size_t w = 0; w <= 37; ++w)
    for (std::size_t offset = 0; offset < 4; ++offset) {
      std::vector<sBGRA> row(w);
      for (sBGRA& p : row) p = sBGRA::fromWord(Cardinal(rng()));
      // The first offset bytes and the last 8 are guards around the 3 * w bytes written. Width 0
      // must write nothing at all.
      std::vector<Byte> f(offset + 3 * w + 8, 0xA5), r(f);
      clip::dibRow24OverWhite(row.data(), f.data() + offset, w);
      clip::dibRow24OverWhitePlain(row.data(), r.data() + offset, w);
      EXPECT_EQ(f, r) << "width " << w << " offset " << offset;
      // Comparing the buffers is not enough: if both routines ran past the row in the same way
      // they would still be equal.
      EXPECT_TRUE(std::all_of(f.begin() + std::ptrdiff_t(offset + 3 * w), f.end(),
                              [](Byte b) { return b == 0xA5; }));
    }
}

// A whole bitmap through the kernel: odd widths keep their zero padding, bytes equal the
// reference row by row (bottom-up).
TEST(ClipboardFormats, OverWhiteBitmapRowsEqualThePlainRowsAtEveryPadding) {
  std::mt19937 rng(124);
  // These widths need 1, 2, 3, 1, 3 and 1 bytes of padding.
  for (Integer w : {1, 2, 3, 5, 7, 13}) {
    TMTC img(w, 3);
    for (Integer y = 0; y < 3; ++y)
      for (Integer x = 0; x < w; ++x) *img.seekPixel(x, y) = sBGRA::fromWord(Cardinal(rng()));
    const std::vector<Byte> b = clip::dibBytes(img, {0, 0, w, 3}, 24);
    // Rounds up to a multiple of four: width 5 takes 15 bytes, and (15 + 3) & ~3 = 16.
    const std::size_t stride = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
    ASSERT_EQ(b.size(), 40 + 3 * stride);
    for (Integer i = 0; i < 3; ++i) {
      // Zero-filled to the full stride, so the comparison also requires the padding to be zero.
      // Row i of the block is image row 2 - i.
      std::vector<Byte> want(stride, 0);
      clip::dibRow24OverWhitePlain(img.seekPixel(0, 2 - i), want.data(), std::size_t(w));
      EXPECT_EQ(std::vector<Byte>(b.begin() + std::ptrdiff_t(40 + i * stride),
                                  b.begin() + std::ptrdiff_t(40 + (i + 1) * stride)),
                want)
          << "width " << w << " row " << i;
    }
  }
}

// Masks that are not 8 bits wide are not a refusal: the reader returns an image of the right size
// whose pixels are all 0.
TEST(ClipboardFormats, BitFieldsOtherThanEightBitsStayUnconverted) {
  // 5-6-5 masks in a 40-byte header (the masks follow it), 2 x 1 pixels.
  std::vector<Byte> b = dibHeader(40, 2, 1, 32, 3);
  for (Cardinal m : {0xF800u, 0x07E0u, 0x001Fu}) {
    b.resize(b.size() + 4);
    putLE32(b.data() + b.size() - 4, m);
  }
  b.insert(b.end(), {0xFF, 0xFF, 0, 0, 0x1F, 0, 0, 0});
  const auto img = clip::readDib(b.data(), b.size());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->getColor(0, 0), 0u);
  EXPECT_EQ(img->getColor(1, 0), 0u);
  // The same with 8-bit masks at other shifts and no alpha mask: converted and opaque.
  putLE32(b.data() + 40, 0x0000FF00u);
  putLE32(b.data() + 44, 0x00FF0000u);
  putLE32(b.data() + 48, 0xFF000000u);
  // Red takes bits 8 to 15 (0x33), green bits 16 to 23 (0x22) and blue bits 24 to 31 (0x11). The
  // low byte 0x44 belongs to no mask and is dropped, which gives 0xFF332211.
  putLE32(b.data() + 52, 0x11223344u);
  const auto shifted = clip::readDib(b.data(), b.size());
  ASSERT_NE(shifted, nullptr);
  EXPECT_EQ(shifted->getColor(0, 0), 0xFF332211u);
}

TEST(ClipboardFormats, TopDownRowsFromANegativeHeight) {
  std::vector<Byte> b = dibHeader(40, 1, -2, 24, 0);
  // One 24-bit pixel per row and one byte of padding. The first row stored is y = 0 here, the
  // reverse of a positive height.
  b.insert(b.end(), {1, 2, 3, 0, 4, 5, 6, 0});
  const auto img = clip::readDib(b.data(), b.size());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->getColor(0, 0), 0xFF030201u);
  EXPECT_EQ(img->getColor(0, 1), 0xFF060504u);
  EXPECT_EQ(clip::dibBitCount(b.data(), b.size()), 24);
}

TEST(ClipboardFormats, BitmapReaderRefusesBadHeadersAndShortBlocks) {
  const std::vector<Byte> good = clip::dibV5Bytes(*pictureImage(), {0, 0, 3, 2});
  // Makes sure the unspoiled block reads, otherwise every refusal below would pass for the wrong
  // reason.
  ASSERT_NE(clip::readDib(good.data(), good.size()), nullptr);
  struct Case {
    const char* what;
    std::function<void(std::vector<Byte>&)> spoil;
  };
  const Case cases[] = {
      {"one byte short", [](auto& b) { b.pop_back(); }},
      {"header only", [](auto& b) { b.resize(124); }},
      {"header size 64", [](auto& b) { putLE32(b.data(), 64); }},
      {"header size past the block",
       [](auto& b) {
         // The header still says 124 bytes, but only 100 are left.
         b.resize(100);
         putLE32(b.data(), 124);
       }},
      {"width 0", [](auto& b) { putLE32(b.data() + 4, 0); }},
      {"width 32768", [](auto& b) { putLE32(b.data() + 4, 32768); }},
      {"negative width", [](auto& b) { putLE32(b.data() + 4, 0xFFFFFFFFu); }},
      {"height -32768", [](auto& b) { putLE32(b.data() + 8, Cardinal(-32768)); }},
      {"height 0", [](auto& b) { putLE32(b.data() + 8, 0); }},
      {"huge sides, tiny block",
       [](auto& b) {
         // Each side is within the limit, 32768 being the first refused, so only the size check
         // can catch this. The pixels would need 32767 x 32767 x 4, about 4.29 billion bytes, more
         // than a signed 32-bit value holds. The colour count in the next case is a similar trap:
         // 0x40000000 entries of 4 bytes come to 2^32, which wraps to 0 in 32 bits.
         putLE32(b.data() + 4, 32767);
         putLE32(b.data() + 8, 32767);
       }},
      {"colour count pushing the pixels out", [](auto& b) { putLE32(b.data() + 32, 0x40000000); }},
      {"planes 2", [](auto& b) { putLE16(b.data() + 12, 2); }},
      {"16 bits", [](auto& b) { putLE16(b.data() + 14, 16); }},
      {"8 bits", [](auto& b) { putLE16(b.data() + 14, 8); }},
      {"compressed", [](auto& b) { putLE32(b.data() + 16, 1); }},
  };
  for (const Case& c : cases) {
    std::vector<Byte> b = good;
    c.spoil(b);
    EXPECT_EQ(clip::readDib(b.data(), b.size()), nullptr) << c.what;
  }
  EXPECT_EQ(clip::readDib(nullptr, 0), nullptr);
  // One byte less than the smallest header read here, 40 bytes.
  EXPECT_EQ(clip::readDib(good.data(), 39), nullptr);
}

}  // namespace
}  // namespace vg
