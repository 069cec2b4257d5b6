// The fill (group 6), selection (group 10), channel-result (group 13) and filter (groups 32 to
// 38) packets: each writer's bytes, its code list and the status written before it.
#include <gtest/gtest.h>

#include <functional>

#include "codec/lh5.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/exUtils.h"
#include "document/filterRecords.h"
#include "eventFixtures.h"
#include "events/eventCode.h"
#include "events/eventRecorder.h"
#include "gradient/colorSlot.h"
#include "layers/maskMngr.h"

namespace vg {
namespace {

using test::RecorderFixture;
using B = std::vector<Byte>;

// Little-endian by shifts, so the expected bytes do not depend on the machine's own order: 0x010A
// gives 0A 01.
B sel16(unsigned v) { return {Byte(v), Byte(v >> 8)}; }
B sel32(Cardinal v) { return {Byte(v), Byte(v >> 8), Byte(v >> 16), Byte(v >> 24)}; }
// The float's bit pattern goes through a Cardinal of the same size, so 1.5f (0x3FC00000) is
// expected as 00 00 C0 3F.
B selF(Single f) {
  Cardinal v;
  std::memcpy(&v, &f, 4);
  return sel32(v);
}
// Joins the parts without padding or lengths between them, so a gap in a packet has to be spelled
// out by the caller, as the closing sel16(0) of the flood fill does.
B selCat(std::initializer_list<B> parts) {
  B out;
  for (const B& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
B selPt(Single x, Single y) { return selCat({selF(x), selF(y)}); }

// The packets without the target status, which every event writes.
std::vector<test::Packet> selNoTarget(std::vector<test::Packet> ps) {
  // Works on its own copy of the list. The target status would otherwise shift the positions that
  // the tests index with ps[0] and ps[1].
  std::erase_if(ps, [](const test::Packet& p) { return p.hdr.group == 0 && p.hdr.code == 9; });
  return ps;
}

// One row of the writer table: the call to make, then the header and the exact payload it must
// leave behind.
struct SelectWriterCase {
  const char* name;
  std::function<bool(CEventRecorder&)> write;
  SEventHdr hdr;
  B payload;
  bool retargets;  // the target status is due again afterwards
};

// The points are static because the lambdas use them without a capture and run after this function
// has returned.
std::vector<SelectWriterCase> selectWriterCases() {
  static const TPointF p0{1.5f, -2}, p1{8, 9.25f};
  static const TPointF poly[2] = {{1, 2}, {3, 4}};
  // In the rows below a null second point is expected as eight zero bytes, the combine mode as a
  // byte followed by a zero, and a name as its length in bytes with the NUL before the UTF-16
  // text: u"Q" gives 4 and then 'Q', 0, 0, 0.
  return {
      {"flood fill click",
       [](auto& r) {
         // The last argument is the packet's code, 7 here, and goes into the header only. The rest
         // follows in argument order, with y = -4 as FC FF FF FF, and two zero bytes bring the
         // payload to 16.
         return r.pushEventFillCmd(3, TPoint{10, -4}, 1, 60, 1, 0, 7);
       },
       {6, 7},
       selCat({sel16(3), sel32(10), sel32(Cardinal(-4)), {1, 60, 1, 0}, sel16(0)}),
       false},
      {"wand click",
       [](auto& r) {
         return r.pushEventFillCmd(0, TPoint{1, 2}, 0, 255, 0, 2, 9);
       },
       {6, 9},
       selCat({sel16(0), sel32(1), sel32(2), {0, 255, 0, 2}, sel16(0)}),
       false},
      {"fill rectangle",
       [](auto& r) { return r.pushEventFillCmd(2, 0x11223344, &p0, &p1, 1); },
       {6, 1},
       selCat({sel16(2), sel32(0x11223344), selPt(1.5f, -2), selPt(8, 9.25f)}),
       false},
      {"fill all, nil second point",
       [](auto& r) { return r.pushEventFillCmd(2, 0xFF, &p0, nullptr, 0); },
       {6, 0},
       selCat({sel16(2), sel32(0xFF), selPt(1.5f, -2), B(8, 0)}),
       false},
      {"fill ellipse",
       [](auto& r) { return r.pushEventFillCmd(1, 5, &p0, &p1, true, false, 10); },
       {6, 10},
       selCat({sel16(1), sel32(5), selPt(1.5f, -2), selPt(8, 9.25f), {1, 0}}),
       false},
      {"fill polygon, older",
       [](auto& r) { return r.pushEventFillPoly(4, 2, poly, 4); },
       {6, 4},
       selCat({sel16(4), sel16(2), selPt(1, 2), selPt(3, 4)}),
       false},
      {"mask fill polygon",
       [](auto& r) { return r.pushEventFillPoly(4, 2, poly, false, true, 18); },
       {6, 18},
       selCat({sel16(4), sel16(2), {0, 1}, selPt(1, 2), selPt(3, 4)}),
       false},
      {"select insert",
       [](auto& r) { return r.pushEventSelectCmd(1, 2, 0); },
       {10, 0},
       selCat({sel16(1), sel16(2)}),
       true},
      {"select invert",
       [](auto& r) { return r.pushEventSelectCmd(1, 2, 3); },
       {10, 3},
       selCat({sel16(1), sel16(2)}),
       false},
      {"select move",
       [](auto& r) { return r.pushEventSelectCmdData2(1, 2, 7, -1, 7); },
       {10, 7},
       selCat({sel16(1), sel16(2), sel32(7), sel32(0xFFFFFFFF)}),
       true},
      {"select inflate",
       [](auto& r) { return r.pushEventSelectCmdData2(1, 2, 1, 0, 10); },
       {10, 10},
       selCat({sel16(1), sel16(2), sel32(1), sel32(0)}),
       false},
      {"select from layer mask",
       [](auto& r) { return r.pushEventSelectCmdData2(4, 0, 0, 1, 35); },
       {10, 35},
       selCat({sel16(4), sel16(0), sel32(0), sel32(1)}),
       true},
      {"select rectangle, nil second point",
       [](auto& r) { return r.pushEventSelectDrawCmd(0, 1, matAdd, &p0, nullptr, 16); },
       {10, 16},
       selCat({sel16(0), sel16(1), {1, 0}, selPt(1.5f, -2), B(8, 0)}),
       false},
      {"select ellipse anti-aliased",
       [](auto& r) { return r.pushEventSelectDrawCmd(0, 1, matSub, &p0, &p1, true, 27); },
       {10, 27},
       selCat({sel16(0), sel16(1), {2, 0}, selPt(1.5f, -2), selPt(8, 9.25f), {1, 0}}),
       false},
      {"select polygon",
       [](auto& r) { return r.pushEventSelectPoly(0, 1, matAnd, 2, poly, false, 28); },
       {10, 28},
       selCat({sel16(0), sel16(1), {3, 0}, sel16(2), {0, 0}, selPt(1, 2), selPt(3, 4)}),
       false},
      {"select free transform",
       [](auto& r) {
         // Four corners of 8 bytes each, then the flag and a zero byte, make 34 bytes. This writer
         // takes no layer or selection index, so the payload starts with the corners.
         return r.pushEventSelectFreeTransform({0, 0}, {1, 0}, {1, 1}, {0, 1}, true, 32);
       },
       {10, 32},
       selCat({selPt(0, 0), selPt(1, 0), selPt(1, 1), selPt(0, 1), {1, 0}}),
       false},
      {"select name",
       [](auto& r) { return r.pushEventSelectName(2, u"Q"); },
       {10, 15},
       selCat({sel16(2), sel16(4), {'Q', 0, 0, 0}}),
       false},
  };
}

// Runs the rows of the table one by one, each on a fresh recorder, so that no status or target
// change left by one writer can alter the packets of the next.
TEST(EventSelectPackets, EveryWriterWritesItsPacket) {
  for (const SelectWriterCase& c : selectWriterCases()) {
    SCOPED_TRACE(c.name);
    RecorderFixture f;
    // Writes the status that is due up front, so that what appears after the mark belongs to the
    // writer under test.
    ASSERT_TRUE(f.rec.writeAllStatus());
    const Cardinal mark = f.rec.curLength;
    const Cardinal events = f.rec.eventCnt;
    ASSERT_TRUE(c.write(f.rec));
    const auto ps = selNoTarget(f.since(mark));
    // Only the target, written with every event, comes before the packet.
    ASSERT_LE(ps.size(), 2u) << "the status was written already";
    if (ps.size() == 2) {
      EXPECT_EQ(ps[0].hdr, (SEventHdr{0, 9}));
    }
    // The writer's own packet is the last one, since status goes out ahead of the operation it
    // belongs to.
    EXPECT_EQ(ps.back().hdr, c.hdr);
    EXPECT_EQ(ps.back().payload, c.payload);
    EXPECT_EQ(f.rec.eventCnt, events + 1);
    // A set bit means that the target is already written. Writers marked retargets must leave it
    // cleared, so that the next event writes the target again.
    EXPECT_EQ(f.rec.evEnbStat.has(enbTrgtObj), !c.retargets);
  }
}

TEST(EventSelectPackets, FillsWriteAllStatusAndSelectionsTheBasicStatus) {
  RecorderFixture f;
  const TPointF p{1, 1};
  // No writeAllStatus here, unlike in the other tests: the selection has to meet a recorder whose
  // status is still due, or the fill would have nothing left to write.
  ASSERT_TRUE(f.rec.pushEventSelectDrawCmd(0, 0, matNew, &p, &p, 16));
  const Cardinal afterSelect = f.rec.curLength;
  // The brush status is still due: only the fill writes it.
  ASSERT_TRUE(f.rec.pushEventFillCmd(0, 0, &p, &p, 1));
  const auto ps = f.since(afterSelect);
  ASSERT_GE(ps.size(), 2u);
  bool brush = false;
  // A status packet of group 0 with a code from 144 up counts as the brush status here.
  for (const auto& pk : ps) brush |= pk.hdr.group == 0 && pk.hdr.code >= 144;
  EXPECT_TRUE(brush);
}

// Overloads of one writer have separate code lists: 16 is right for the selection rectangle
// without the anti-aliasing flag and 27 for the form with it, and the calls below swap such codes.
// A refused call must return false and leave the buffer as it was.
TEST(EventSelectPackets, CodesOutsideAWritersListWriteNothing) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeAllStatus());
  const Cardinal mark = f.rec.curLength;
  const TPointF p{};
  TChannel ch(4, 4);
  // The channel gets some coverage so that the channel writers are refused for their code and not
  // for an empty result.
  ch.fillBox(0, 0, 2, 2, 255);
  EXPECT_FALSE(f.rec.pushEventFillCmd(0, TPoint{}, 0, 0, 0, 0, 6));
  EXPECT_FALSE(f.rec.pushEventFillCmd(0, 0, &p, &p, 3));
  EXPECT_FALSE(f.rec.pushEventFillCmd(0, 0, &p, &p, true, true, 11));
  EXPECT_FALSE(f.rec.pushEventFillPoly(0, 1, &p, 11));
  EXPECT_FALSE(f.rec.pushEventFillPoly(0, 1, &p, true, true, 4));
  EXPECT_FALSE(f.rec.pushEventSelectCmd(0, 0, 7));
  EXPECT_FALSE(f.rec.pushEventSelectCmdData2(0, 0, 0, 0, 22));
  EXPECT_FALSE(f.rec.pushEventSelectDrawCmd(0, 0, matNew, &p, &p, 27));
  EXPECT_FALSE(f.rec.pushEventSelectDrawCmd(0, 0, matNew, &p, &p, true, 17));
  EXPECT_FALSE(f.rec.pushEventSelectPoly(0, 0, matNew, 1, &p, 28));
  EXPECT_FALSE(f.rec.pushEventSelectFreeTransform(p, p, p, p, false, 33));
  EXPECT_FALSE(f.rec.pushEventAlpha(0, 0, {4, 4}, nullptr, ch, matNew, 0, 0, 0, 2));
  EXPECT_FALSE(f.rec.pushEventAlphaEx(0, 0, {4, 4}, {}, {}, ch, matNew, 0, 0, 0, 0));
  EXPECT_FALSE(f.rec.pushEventAlphaPaste(0, ch, matNew, nullptr, u"", 32));
  EXPECT_FALSE(f.rec.pushEventAlphaFont(0, 0, {4, 4}, ch, matNew, nullptr, 0, 0, u"", 32));
  // A point count past a Word, or points missing.
  EXPECT_FALSE(f.rec.pushEventFillPoly(0, 0x10000, &p, 4));
  // Code 28 fits this overload, so the null pointer with a count of 2 is what causes the refusal.
  EXPECT_FALSE(f.rec.pushEventSelectPoly(0, 0, matNew, 2, nullptr, true, 28));
  // One check for the whole series: a single byte written by one of the calls above would move the
  // length off the mark.
  EXPECT_EQ(f.rec.curLength, mark);
}

// The colours have to come out ahead of the gradient fill even though the complete status was
// written just before, and they must not come out twice.
TEST(EventSelectPackets, GradientFillWritesItsColoursForcedFirst) {
  RecorderFixture f;
  CColorSlotGroup grad;
  ASSERT_TRUE(grad.setColor(0, 0xFF0000FFu, 1, 255));
  ASSERT_TRUE(grad.setColor(1, 0xFFFF0000u, 1, 255));
  ASSERT_TRUE(grad.refresh());
  // The recorder reaches the gradient through this pointer, so it has to be set before the status
  // is written and grad has to live through the pushes.
  f.tools.grad = &grad;
  ASSERT_TRUE(f.rec.writeAllStatus());
  const Cardinal mark = f.rec.curLength;
  const TPointF p0{0, 0}, p1{10, 0};
  ASSERT_TRUE(f.rec.pushEventFillCmd(0, 0, &p0, &p1, 2));
  auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{0, 40}));
  // Header 6/2 is the fill itself, and it comes second because a player needs the colours before
  // it paints with them.
  EXPECT_EQ(ps[1].hdr, (SEventHdr{6, 2}));
  // Unchanged colours are not written again.
  const Cardinal mark2 = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventFillCmd(0, 0, &p0, &p1, 2));
  ps = selNoTarget(f.since(mark2));
  ASSERT_EQ(ps.size(), 1u);
}

// A channel whose used box is (x, y, w, h), filled with a ramp.
std::unique_ptr<TChannel> rampChannel(Integer cw, Integer chh, const sBox& box) {
  // The values start at 1 so that the corner and edges of the box are not empty and the box found
  // later equals the one asked for. The 3 x 5 box ends at 1 + 2 + 28 = 31; a box large enough to
  // reach 256 would wrap to zero.
  auto ch = std::make_unique<TChannel>(cw, chh);
  for (Integer y = 0; y < box.h; ++y)
    for (Integer x = 0; x < box.w; ++x) *ch->at(box.x + x, box.y + y) = Byte(1 + x + 7 * y);
  return ch;
}

// The captured box's bytes, top row first.
B capturedBytes(const TChannel& ch, const sBox& box) {
  // Row by row without gaps, the order in which the packed coverage is expected to unpack.
  B out;
  for (Integer y = 0; y < box.h; ++y)
    for (Integer x = 0; x < box.w; ++x) out.push_back(*ch.at(box.x + x, box.y + y));
  return out;
}

// The raw size must be known beforehand, as it sizes the output. The check is an EXPECT because
// the ASSERT macros cannot be used in a function that returns a value.
B unpack(const B& packed, std::size_t raw) {
  B out(raw);
  EXPECT_EQ(lh5Decompress(packed.data(), packed.size(), out.data(), raw), 0);
  return out;
}

// Copies the bytes out instead of casting the pointer, since fields such as the box at offset 26
// are not aligned. There is no bounds check, so the caller must know that the payload reaches to
// at + sizeof(T).
template <class T>
T fieldAt(const std::vector<Byte>& p, std::size_t at) {
  T v{};
  std::memcpy(&v, p.data() + at, sizeof v);
  return v;
}

// Walks through the 54-byte head field by field, then unpacks what follows and compares it with
// the channel.
TEST(EventSelectPackets, AlphaCarriesTheUsedBoxPacked) {
  RecorderFixture f;
  // The box is much smaller than the 16 x 12 channel and does not start at the origin, so a writer
  // that stored the whole channel or forgot the offset would be noticed.
  const sBox box{5, 2, 3, 5};
  auto ch = rampChannel(16, 12, box);
  ASSERT_TRUE(f.rec.writeAllStatus());
  const Cardinal mark = f.rec.curLength;
  const TPoint seed{6, 3};
  ASSERT_TRUE(f.rec.pushEventAlpha(2, 1, {16, 12}, &seed, *ch, matAdd, 7, 300, 1, 1));
  const auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 1u);
  const B& p = ps[0].payload;
  EXPECT_EQ(ps[0].hdr, (SEventHdr{13, 1}));
  EXPECT_EQ(fieldAt<Word>(p, 0), 2);
  EXPECT_EQ(fieldAt<Word>(p, 2), 1);
  EXPECT_EQ(fieldAt<Integer>(p, 4), 16);
  EXPECT_EQ(fieldAt<Integer>(p, 8), 12);
  EXPECT_EQ(fieldAt<Integer>(p, 12), 6);
  EXPECT_EQ(fieldAt<Integer>(p, 16), 3);
  // The kind is derived from the code passed last: code 1 gives kind 1 here, and in the extended
  // writer code 3 gives 5.
  EXPECT_EQ(p[20], 1) << "kind of the older wand";
  EXPECT_EQ(p[21], matAdd);
  EXPECT_EQ(p[22], 7);
  EXPECT_EQ(p[23], 1);
  EXPECT_EQ(fieldAt<Word>(p, 24), 300);
  EXPECT_EQ(fieldAt<sBox>(p, 26), box);
  const Cardinal dataLen = fieldAt<Cardinal>(p, 42), packed = fieldAt<Cardinal>(p, 50);
  // The raw size is the area of the box, 3 x 5 = 15, and not that of the channel.
  EXPECT_EQ(fieldAt<Cardinal>(p, 46), 15u);
  EXPECT_EQ(dataLen % 2, 0u);
  // The stored data is padded to an even length: 13 packed bytes would give a data length of 14,
  // while 14 would stay 14.
  EXPECT_EQ(dataLen, packed + (packed & 1));
  ASSERT_EQ(p.size(), 54 + dataLen);
  // Stops after the packed bytes, so the pad byte is not handed to the decompressor.
  const B bytes(p.begin() + 54, p.begin() + 54 + packed);
  EXPECT_EQ(unpack(bytes, 15), capturedBytes(*ch, box));
  if (packed & 1) {
    EXPECT_EQ(p.back(), 0) << "the pad byte";
  }
}

TEST(EventSelectPackets, AnEmptyResultWritesNoChannelPacket) {
  RecorderFixture f;
  TChannel empty(8, 8);
  ASSERT_TRUE(f.rec.writeAllStatus());
  const Cardinal mark = f.rec.curLength, events = f.rec.eventCnt;
  EXPECT_FALSE(f.rec.pushEventAlpha(0, 0, {8, 8}, nullptr, empty, matNew, 0, 0, 0, 0));
  EXPECT_FALSE(f.rec.pushEventAlphaEx(0, 0, {8, 8}, {}, {}, empty, matNew, 0, 0, 0, 2));
  EXPECT_FALSE(f.rec.pushEventAlphaPaste(0, empty, matNew, nullptr, u"a", 33));
  // No colours are needed: the count is zero, and the empty channel already decides the result.
  SColorMask cm{};
  EXPECT_FALSE(f.rec.pushEventAlphaColorRange(0, 0, {8, 8}, empty, matNew, cm, nullptr));
  // The status written first stays for the next event; no operation packet, no event.
  for (const auto& p : f.since(mark)) EXPECT_EQ(p.hdr.group, 0) << p.hdr;
  // The event count must stay too, or it would announce an event that has no packet.
  EXPECT_EQ(f.rec.eventCnt, events);
}

TEST(EventSelectPackets, AlphaExAndPasteHeads) {
  RecorderFixture f;
  // Four by two gives the raw size of 8 that both halves of the test look for.
  const sBox box{1, 1, 4, 2};
  auto ch = rampChannel(8, 8, box);
  ASSERT_TRUE(f.rec.writeAllStatus());
  Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventAlphaEx(1, 0, {8, 8}, {-2, 3}, {4, 5}, *ch, matSub, 1, 40, 0, 3));
  auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 1u);
  B p = ps[0].payload;
  // The two points follow the size: {-2, 3} begins at 12 and {4, 5} at 20, 8 bytes each.
  EXPECT_EQ(fieldAt<Integer>(p, 12), -2);
  EXPECT_EQ(fieldAt<Integer>(p, 20), 4);
  EXPECT_EQ(p[36], 5) << "kind of the wand";
  EXPECT_EQ(p[37], matSub);
  // The first 40 is the offset, the second is the value handed to the writer.
  EXPECT_EQ(fieldAt<Word>(p, 40), 40);
  EXPECT_EQ(fieldAt<sBox>(p, 44), box);
  EXPECT_EQ(fieldAt<Cardinal>(p, 64), 8u);
  // The head takes 72 bytes here against 54 for the plain writer, and the length field at 60
  // already includes any padding.
  EXPECT_EQ(p.size(), 72 + fieldAt<Cardinal>(p, 60));

  mark = f.rec.curLength;
  const TPoint view{7, 8};
  ASSERT_TRUE(f.rec.pushEventAlphaPaste(3, *ch, matNew, &view, u"Sel", 33));
  ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 1u);
  p = ps[0].payload;
  EXPECT_EQ(fieldAt<Word>(p, 0), 3);
  EXPECT_EQ(fieldAt<sBox>(p, 2), box);
  EXPECT_EQ(p[18], 7);
  EXPECT_EQ(fieldAt<Integer>(p, 20), 7);
  EXPECT_EQ(fieldAt<Word>(p, 28), 8) << "three characters and the NUL";
  const Cardinal packed = fieldAt<Cardinal>(p, 34);
  EXPECT_EQ(fieldAt<Cardinal>(p, 30), 8u);
  // The length at 38 covers the packed bytes plus 8, rounded up to an even number: 11 packed bytes
  // give 20, and so do 12.
  EXPECT_EQ(fieldAt<Cardinal>(p, 38), (packed + 8 + 1) & ~1u);
  ASSERT_EQ(p.size(), 50 + 8 + fieldAt<Cardinal>(p, 38));
  EXPECT_EQ(p[50], 'S');
  // The name's 8 bytes begin at 50, right behind the head, which puts the packed coverage at 58.
  const B bytes(p.begin() + 58, p.begin() + 58 + packed);
  EXPECT_EQ(unpack(bytes, 8), capturedBytes(*ch, box));
}

TEST(EventSelectPackets, ColourRangeWritesItsSettingsFirst) {
  RecorderFixture f;
  auto ch = rampChannel(8, 8, {0, 0, 2, 2});
  ASSERT_TRUE(f.rec.writeAllStatus());
  const Cardinal mark = f.rec.curLength;
  SColorMask cm{};
  cm.cnt = 2;
  cm.mode = 1;
  // The two entries set different fields, range in the first and sign in the second, so that a
  // mix-up of the entries or of the fields shows.
  SPicCol cols[2] = {};
  cols[0].col = sBGRA::fromWord(0x11223344);
  cols[0].range = 9;
  cols[1].sign = 1;
  ASSERT_TRUE(f.rec.pushEventAlphaColorRange(0, 0, {8, 8}, *ch, matNew, cm, cols));
  const auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{0, 136}));
  // The leading length does not count itself: 20 bytes of settings and two colours of 8 bytes make
  // 36, and the payload has 40.
  EXPECT_EQ(fieldAt<Cardinal>(ps[0].payload, 0), 36u);
  EXPECT_EQ(ps[0].payload.size(), 40u);
  EXPECT_EQ(fieldAt<Integer>(ps[0].payload, 4), 2);
  // The first colour starts behind the length and the settings, 4 + 20 = 24, and its range lies 5
  // bytes further on, at 29.
  EXPECT_EQ(fieldAt<Cardinal>(ps[0].payload, 24), 0x11223344u);
  EXPECT_EQ(ps[0].payload[29], 9);
  // The second colour starts at 32, and its sign comes after the four colour bytes, at 36.
  EXPECT_EQ(ps[0].payload[36], 1);
  EXPECT_EQ(ps[1].hdr, (SEventHdr{13, 32}));
  EXPECT_EQ(ps[1].payload[20], 6);
}

TEST(EventSelectPackets, TextShapeWritesFontAndTextFirst) {
  RecorderFixture f;
  auto ch = rampChannel(8, 8, {0, 0, 2, 2});
  ASSERT_TRUE(f.rec.writeAllStatus());
  const Cardinal mark = f.rec.curLength;
  SEvLogFontW lf{};
  // The font and the text are arguments of the writer, so it has to put them out as status packets
  // ahead of the shape.
  ASSERT_TRUE(f.rec.pushEventAlphaFont(0, 0, {8, 8}, *ch, matNew, &lf, 1, 2, u"ab", 17));
  const auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 3u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{0, 34}));
  EXPECT_EQ(ps[1].hdr, (SEventHdr{0, 33}));
  EXPECT_EQ(ps[2].hdr, (SEventHdr{13, 17}));
  EXPECT_EQ(ps[2].payload[20], 3);
}

// ---- filters ----

TEST(EventFilterPackets, WordsAndCodeLists) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeAllStatus());
  Cardinal mark = f.rec.curLength;
  LDATA d[6];
  // Word i repeats the byte i + 1, so a wrong word in the payload tells which one it was: the
  // sixth reads 0x06060606.
  for (int i = 0; i < 6; ++i) d[i].all = 0x01010101 * (i + 1);
  // Code 3 is taken by pushEventFilter4 further down, so these calls show that a code is bound to
  // one number of words.
  EXPECT_FALSE(f.rec.pushEventFilter2(0, 0, 3, d[0], d[1])) << "a four-word filter";
  EXPECT_FALSE(f.rec.pushEventFilter0(0, 0, 2));
  EXPECT_FALSE(f.rec.pushEventFilter4(0, 0, 2, d));
  EXPECT_FALSE(f.rec.pushEventFilter6(0, 0, 3, d));
  EXPECT_EQ(f.rec.curLength, mark);

  ASSERT_TRUE(f.rec.pushEventFilter0(1, 2, 81));
  ASSERT_TRUE(f.rec.pushEventFilter2(1, 2, 32, d[0], d[1]));
  ASSERT_TRUE(f.rec.pushEventFilter4(1, 2, 3, d));
  ASSERT_TRUE(f.rec.pushEventFilter6(1, 2, 128, d));
  const auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 4u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{32, 81}));
  EXPECT_EQ(ps[0].payload, selCat({sel16(1), sel16(2)}));
  EXPECT_EQ(ps[1].hdr, (SEventHdr{33, 32}));
  EXPECT_EQ(ps[1].payload, selCat({sel16(1), sel16(2), sel32(0x01010101), sel32(0x02020202)}));
  EXPECT_EQ(ps[2].hdr, (SEventHdr{34, 3}));
  // Two 16-bit indices and four words, 4 + 4 x 4 = 20 bytes; the six-word filter has 4 + 6 x 4 =
  // 28, with its last word at 24.
  EXPECT_EQ(ps[2].payload.size(), 20u);
  EXPECT_EQ(ps[3].hdr, (SEventHdr{35, 128}));
  EXPECT_EQ(ps[3].payload.size(), 28u);
  EXPECT_EQ(fieldAt<Cardinal>(ps[3].payload, 24), 0x06060606u);
}

TEST(EventFilterPackets, ComplexBlockLengths) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeAllStatus());
  Cardinal mark = f.rec.curLength;
  SEvFilterComplex fc;
  // Three times 12 sets the block length to 36, which must match the bytes the block holds, as the
  // writer gets only a pointer.
  initFilterComplexHeader(fc, 2, 1, 3, 12);
  // This word closes the 50-byte head, at 46, so reading it back shows that the head is complete
  // up to the block.
  fc.data[7] = 0xABCD;
  B block(36);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = Byte(i);
  ASSERT_TRUE(f.rec.pushEventFilterComplex(51, fc, block.data()));
  auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{38, 51}));
  EXPECT_EQ(fieldAt<Word>(ps[0].payload, 4), 36);
  EXPECT_EQ(ps[0].payload.size(), 50u + 36u);
  EXPECT_EQ(B(ps[0].payload.begin() + 50, ps[0].payload.end()), block);
  EXPECT_EQ(fieldAt<Cardinal>(ps[0].payload, 46), 0xABCDu);

  // 3 x 30000 wraps the Word: refused, nothing written.
  mark = f.rec.curLength;
  // As large as the header claims, 3 x 30000 bytes, so a writer that did accept it would still
  // read within the buffer. The product cut to 16 bits would be 90000 - 65536 = 24464.
  B big(90000);
  initFilterComplexHeader(fc, 0, 0, 3, 30000);
  EXPECT_FALSE(f.rec.pushEventFilterComplex(51, fc, big.data()));
  // A length of zero set by hand no longer agrees with 3 x 30000 and is refused as well.
  fc.allLen = 0;
  EXPECT_FALSE(f.rec.pushEventFilterComplex(51, fc, big.data()));
  // A valid small header again, so only code 99 can be the reason for the next refusal.
  initFilterComplexHeader(fc, 0, 0, 1, 4);
  EXPECT_FALSE(f.rec.pushEventFilterComplex(99, fc, big.data())) << "the floor's own writer";
  EXPECT_EQ(f.rec.curLength, mark);
}

TEST(EventFilterPackets, FloorWithAndWithoutTextures) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.writeAllStatus());
  Cardinal mark = f.rec.curLength;
  SFltFloor fl{};
  fl.sfloor.x = 17;
  fl.sfloor.version = 3;
  // Too large for the 16-bit field, in order to show the cut: 0x10048 is stored as 0x48. The
  // second value, 300, fits and stays whole.
  fl.stex[0].dpi = 0x10048;
  fl.stex[1].dpi = 300;
  ASSERT_TRUE(f.rec.pushEventFilterFloor(1, 0, fl));
  auto ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{38, 99}));
  ASSERT_EQ(ps[0].payload.size(), 113u);
  EXPECT_EQ(fieldAt<Word>(ps[0].payload, 6), 1);
  EXPECT_EQ(fieldAt<Word>(ps[0].payload, 8), 63);
  // The length of the block behind the head: it starts at 50, and 50 + 63 = 113 is the payload
  // size.
  EXPECT_EQ(fieldAt<Word>(ps[0].payload, 18), 0x48) << "the low 16 bits of the first dpi";
  EXPECT_EQ(fieldAt<Word>(ps[0].payload, 20), 300);
  EXPECT_EQ(fieldAt<Integer>(ps[0].payload, 50), 17);

  // Texture 0 in use (enabled and an image): one 0/128 first.
  TMTC tex(3, 2);
  // Both textures are enabled but only the lowest type bit is set, so the second one must not
  // produce a packet of its own.
  fl.sfloor.texEnbFlag = 3;
  fl.sfloor.texTypeFlag = 1;
  // A plain pointer to the local image, which has to stay alive until the push below has read it.
  fl.stex[0].tc = &tex;
  fl.stex[0].path = u"/tmp/t.png";
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventFilterFloor(1, 0, fl));
  ps = selNoTarget(f.since(mark));
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{0, 128}));
  EXPECT_EQ(ps[1].hdr, (SEventHdr{38, 99}));
}

}  // namespace
}  // namespace vg
