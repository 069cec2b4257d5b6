// Text-layer packets, image nibs and plain patterns: the packets that carry more than a record.
#include <gtest/gtest.h>

#include <cstring>

#include "core/channel.h"
#include "core/patObj.h"
#include "eventFixtures.h"
#include "codec/lh5.h"
#include "layers/fontList.h"
#include "layers/textCharRecord.h"

namespace vg {
namespace {

using test::Packet;
using test::RecorderFixture;
using H = std::vector<SEventHdr>;

// Records for characters, image nibs and patterns are written through the recorder, then checked
// in two ways: single bytes at fixed offsets, and a full read back through the unpacker or
// decompressor. The helpers build objects with distinct field values, so a misplaced field shows
// up as a wrong number. Nib packets are written as part of a stroke's status, so those tests
// record short strokes and count the packets of interest. Text and pattern packets are written by
// direct calls.
std::unique_ptr<TEditTextData> character(char16_t c, std::size_t segments) {
  auto e = std::make_unique<TEditTextData>();
  TFont font;
  font.name = "Mincho";
  font.charset = 128;
  font.size = 24;
  font.style = fsBold | fsItalic;
  e->FFontData = std::make_unique<TFontData>(font);
  e->FFontData->FTextInfo.tmHeight = 31;
  e->FFontData->FGlyphInfo.gmBlackBoxX = 17;
  e->FCharacter = c;
  e->FStyleData.kerning = -2;
  e->FStyleData.leading = 5;
  e->FStyleData.color = sBGRA{1, 2, 3, 4};
  e->FStyleData.antialias = true;
  // Each segment is two points of two floats, 16 bytes in the record. Segment i runs from (i, 1.5)
  // to (i + 1, -2), so its first float tells which segment it is.
  for (std::size_t i = 0; i < segments; ++i)
    e->outline.push_back({{Single(i), 1.5f}, {Single(i) + 1, -2.0f}});
  return e;
}

TEST(EventText, PacketsCarryTheirRecords) {
  RecorderFixture f;
  Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeCreateTextLayer(3, 200, 100, 0, 128));
  ASSERT_TRUE(f.rec.writeFontText(u""));
  ASSERT_TRUE(f.rec.writeFontText(u"あb"));
  SEvLogFontW lf{};
  lf.lfHeight = -16;
  lf.lfFaceName[0] = u'M';
  ASSERT_TRUE(f.rec.writeFontAttr(&lf, 2, 3));
  TFontList list;
  list.add(character(u'a', 0));
  list.add(character(u'b', 2));
  list.FAlign = taRight;
  list.FVert = true;
  ASSERT_TRUE(f.rec.writeFontAttr2(7, list, 2));
  ASSERT_TRUE(f.rec.writeFontText2(*list.get(1)));
  // The second argument replaces the packet code: the same kind of record goes out as 96 where the
  // call above gives 47.
  ASSERT_TRUE(f.rec.writeFontText2(*list.get(0), 96));
  const auto ps = f.since(mark);
  ASSERT_EQ(test::headers(ps), (H{{0, 35}, {0, 33}, {0, 33}, {0, 34}, {0, 46}, {0, 47}, {0, 96}}));
  EXPECT_EQ(ps[0].payload.size(), 14u);
  EXPECT_EQ(ps[0].payload[0], 3);
  EXPECT_EQ(ps[0].payload[11], 128);
  EXPECT_FALSE(f.rec.evEnbStat.has(enbTextLayer));
  // An empty text is its terminating zero alone.
  EXPECT_EQ(ps[1].payload, (std::vector<Byte>{2, 0, 0, 0}));
  // The leading length counts bytes and includes the terminating zero: two characters and the zero
  // make 6. The first character is U+3042, stored low byte first as 42 30.
  EXPECT_EQ(ps[2].payload, (std::vector<Byte>{6, 0, 0x42, 0x30, 'b', 0, 0, 0}));
  EXPECT_EQ(f.rec.cache.fontText, u"あb");
  EXPECT_TRUE(f.rec.evEnbStat.has(enbFontText) && f.rec.evEnbStat.has(enbFontAttr));
  EXPECT_EQ(ps[3].payload.size(), 100u);
  const auto td = test::payloadAs<SEvTextData>(ps[4]);
  EXPECT_EQ(td.idx, 7);
  EXPECT_EQ(td.length, 2);
  EXPECT_EQ(td.align, taRight);
  EXPECT_EQ(td.vert, 1);
  EXPECT_EQ(td.resv2, 2);
  // The character record: 234 bytes then the outline.
  const auto& c = ps[5].payload;
  // Two segments of 16 bytes follow the fixed 234, which gives 266, the same number
  // getFontText2DataLength must answer.
  ASSERT_EQ(c.size(), 234u + 32u);
  EXPECT_EQ(CEventRecorder::getFontText2DataLength(list.get(1)), 266);
  EXPECT_EQ(CEventRecorder::getFontText2DataLength(nullptr), 0);
  EXPECT_EQ(c[0], 'b');
  // The length of the font name comes first, then its characters from offset 3.
  EXPECT_EQ(c[2], 6);
  EXPECT_EQ(std::memcmp(c.data() + 3, "Mincho", 6), 0);
  EXPECT_EQ(c[127], 128);
  EXPECT_EQ(c[129], 24);
  EXPECT_EQ(c[131], 31);
  EXPECT_EQ(c[191], 17);
  // The low byte of -2, the kerning.
  EXPECT_EQ(c[211], 0xFE);
  EXPECT_EQ(c[215], 5);
  // Bold, italic and antialias share one flag byte: 1 + 2 + 128 = 131.
  EXPECT_EQ(c[219], 1 | 2 | 128);
  EXPECT_EQ(c[223], 1);
  // Byte length of the outline, 2 * 16. The reader below has to report the same figure to find
  // where the record ends.
  EXPECT_EQ(c[227], 32);
  Single x;
  // Skips the fixed part and the first segment, landing on the start of the second, whose x is 1.
  std::memcpy(&x, c.data() + 234 + 16, 4);
  EXPECT_EQ(x, 1.0f);
  // The record reads back into the same character.
  TEditTextData back;
  std::size_t outlineBytes = 0;
  unpackCharRecord(c.data(), 1, back, outlineBytes, "CP932");
  EXPECT_EQ(outlineBytes, 32u);
  EXPECT_EQ(back.FCharacter, u'b');
  EXPECT_EQ(back.FFontData->FFont->name, "Mincho");
  EXPECT_EQ(back.FFontData->FFont->style, fsBold | fsItalic);
  EXPECT_EQ(back.FStyleData.kerning, -2);
  EXPECT_TRUE(back.FStyleData.antialias);
  EXPECT_FALSE(back.FStyleData.border);
}

// The limit applies to the outline and not to the whole record. 4096 segments take 65536 bytes,
// one more than 16 bits can hold, while 4095 take 65520 and pass, although the payload then totals
// 65754. A refused record must leave the recording's length unchanged.
TEST(EventText, OutlineBeyondItsLengthFieldIsRefused) {
  RecorderFixture f;
  const Cardinal before = f.rec.curLength;
  EXPECT_FALSE(f.rec.writeFontText2(*character(u'x', 4096)));
  EXPECT_EQ(f.rec.curLength, before);
  ASSERT_TRUE(f.rec.writeFontText2(*character(u'x', 4095)));
  const auto ps = f.since(before);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].payload.size(), 234u + 4095u * 16u);
}

CPenShapeObj imageNib(Integer id, Byte fill) {
  CPenShapeObj nib;
  nib.enable = true;
  nib.shapeType = pstImage;
  nib.Fid = id;
  nib.zoomRate = 150;
  nib.zoomRng = {10, 400};
  nib.shapeCH = std::make_unique<TChannel>(9, 7);
  // The 9 by 7 image is filled as one run of 63 bytes. Values wrap at 256: with fill 100, index 52
  // gives 256, stored as 0. Different fills give nibs with different pixels.
  for (int i = 0; i < 63; ++i) nib.shapeCH->Buffer()[i] = Byte(fill + i * 3);
  return nib;
}

// The nib packets come with the status written by the begin call, so one point is enough to bring
// them out.
std::vector<Packet> strokeOf(RecorderFixture& f) {
  const Cardinal mark = f.rec.curLength;
  EXPECT_TRUE(f.rec.pushEventStrokeBegin(1, 2, 0.5f));
  EXPECT_TRUE(f.rec.pushEventStrokeEnd());
  return f.since(mark);
}

long countOf(const std::vector<Packet>& ps, SEventHdr h) {
  return std::count_if(ps.begin(), ps.end(), [h](const Packet& p) { return p.hdr == h; });
}

TEST(EventNib, LongOnceThenNothingThenShortWhenSwitchedBack) {
  RecorderFixture f;
  // The fixture keeps just a pointer to the current nib, so both nibs must live until the last
  // stroke.
  const CPenShapeObj a = imageNib(11, 0), b = imageNib(12, 100);
  f.tools.nib = &a;
  auto ps = strokeOf(f);
  ASSERT_EQ(countOf(ps, {0, 179}), 1);
  EXPECT_EQ(countOf(ps, {0, 180}), 0);
  // The long form: the record, then the packed image that unpacks to the nib's pixels.
  const Packet& longForm = *std::find_if(ps.begin(), ps.end(), [](const Packet& p) {
    return p.hdr == SEventHdr{0, 179};
  });
  Cardinal raw, packed, var;
  std::memcpy(&raw, longForm.payload.data() + 28, 4);
  std::memcpy(&packed, longForm.payload.data() + 32, 4);
  std::memcpy(&var, longForm.payload.data() + 36, 4);
  EXPECT_EQ(raw, 63u);
  // The stored size is the packed size rounded up to even: 21 becomes 22 and 22 stays. The
  // decompressor is given the packed size, so a padding byte is not read as data.
  EXPECT_EQ(var, (packed + 1) & ~1u);
  EXPECT_EQ(longForm.payload.size(), 40u + var);
  std::vector<Byte> unpacked(63);
  ASSERT_EQ(lh5Decompress(longForm.payload.data() + 40, packed, unpacked.data(), 63), 0);
  EXPECT_EQ(unpacked, std::vector<Byte>(a.shapeCH->Buffer(), a.shapeCH->Buffer() + 63));
  EXPECT_EQ(longForm.payload[4], 150);

  // The nib has not changed since the last stroke, so neither form is written.
  ps = strokeOf(f);
  EXPECT_EQ(countOf(ps, {0, 179}) + countOf(ps, {0, 180}), 0);
  f.tools.nib = &b;
  ps = strokeOf(f);
  EXPECT_EQ(countOf(ps, {0, 179}), 1);
  // The image of this nib is already in the recording, so switching back needs the short packet
  // alone.
  f.tools.nib = &a;
  ps = strokeOf(f);
  EXPECT_EQ(countOf(ps, {0, 179}), 0);
  EXPECT_EQ(countOf(ps, {0, 180}), 1);
  // A round nib has no long form.
  CPenShapeObj round = imageNib(13, 0);
  // The copy still has its image channel; the shape type alone makes the difference.
  round.shapeType = pstStd;
  EXPECT_EQ(f.rec.writeBrush6ShapeObj(round), 2);
}

TEST(EventPattern, PlainPatternCarriesItsPackedImage) {
  RecorderFixture f;
  CPat8 pat(8, 4, 2);
  pat.Fid = 77;
  pat.objType = potStd;
  pat.Fnega = true;
  pat.Fname = "dots";
  // Each pixel gets its own value, since y stays below the step of 30, and the largest, 7 * 30 + 3
  // = 213, fits a byte. Swapped rows or columns would therefore be caught.
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 8; ++x) *pat.FPattern->at(x, y) = Byte(x * 30 + y);
  pat.enable = true;
  const Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeToneObjEvent(pat));
  const auto ps = f.since(mark);
  ASSERT_EQ(test::headers(ps), (H{{0, 38}}));
  const auto& p = ps[0].payload;
  Cardinal flags, raw, packed, var;
  std::memcpy(&flags, p.data() + 12 + 8, 4);
  std::memcpy(&raw, p.data() + 148, 4);
  std::memcpy(&packed, p.data() + 152, 4);
  std::memcpy(&var, p.data() + 156, 4);
  EXPECT_EQ(flags, 258u);
  // The expected size is the one the image reports for its buffer, not width times height, and the
  // same count is used for unpacking and comparing.
  EXPECT_EQ(raw, pat.FPattern->getImageDataBytes());
  EXPECT_EQ(var, (packed + 1) & ~1u);
  // The image starts at byte 160, right after its three size fields, and is padded to an even
  // length like that of a nib.
  ASSERT_EQ(p.size(), 160u + var);
  std::vector<Byte> img(raw);
  ASSERT_EQ(lh5Decompress(p.data() + 160, packed, img.data(), raw), 0);
  EXPECT_EQ(std::memcmp(img.data(), pat.FPattern->Buffer(), raw), 0);
}

}  // namespace
}  // namespace vg
