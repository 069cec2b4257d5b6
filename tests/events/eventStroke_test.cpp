// Stroke packets and the status written before a stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "eventFixtures.h"

namespace vg {
namespace {
// These tests drive a recorder through strokes and compare the packets it appends with expected
// headers, payloads and bytes. The helper stroke() notes the recording length, sends begin, add
// and end calls, and answers whatever was appended since, so status packets written ahead of the
// begin packet show up too. The recorder remembers the status it last wrote, so what a stroke
// produces depends on the strokes before it in the same fixture. Tests therefore take a fresh
// fixture for an independent case and reuse one to check what is left out. This operator joins a
// common prefix of headers to the list of one case.
std::vector<SEventHdr> operator+(std::vector<SEventHdr> a, const std::vector<SEventHdr>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
}  // namespace
}  // namespace vg

namespace vg {
namespace {

using test::headers;
using test::Packet;
using test::RecorderFixture;
using H = std::vector<SEventHdr>;

// Records a stroke of n points at (1, 2, 0.5), the last at (2, 1, 0.5); answers its packets.
std::vector<Packet> stroke(RecorderFixture& f, int n, bool end = true) {
  // Taken before the begin call, so the answer includes the target, brush and pen status that the
  // begin call may write first.
  const Cardinal mark = f.rec.curLength;
  const Cardinal events = f.rec.eventCnt;
  // With n == 1 the begin point is also the last, so it already takes (2, 1). Callers can then
  // expect x == 2 in the closing point for any n.
  EXPECT_TRUE(f.rec.pushEventStrokeBegin(n == 1 ? 2.0f : 1.0f, n == 1 ? 1.0f : 2.0f, 0.5f));
  for (int i = 1; i < n; ++i)
    EXPECT_TRUE(i == n - 1 ? f.rec.pushEventStrokeAdd(2, 1, 0.5f)
                           : f.rec.pushEventStrokeAdd(1, 2, 0.5f));
  // However many points it has, a finished stroke counts as one event, and the top event position
  // moves to the end of the recording. With end false the stroke stays open and these checks are
  // skipped.
  if (end) {
    EXPECT_TRUE(f.rec.pushEventStrokeEnd());
    EXPECT_EQ(f.rec.eventCnt, events + 1);
    EXPECT_EQ(f.rec.topEventPos, f.rec.curLength);
    EXPECT_FALSE(f.rec.isStroking());
  }
  return f.since(mark);
}

// Lets a test ignore the status at the front of a stroke. The min keeps the start iterator inside
// the list: when there are fewer than n packets the whole list comes back and the comparison fails
// normally.
H tail(const std::vector<Packet>& ps, std::size_t n) {
  H h = headers(ps);
  return H(h.end() - std::ptrdiff_t(std::min(n, h.size())), h.end());
}

TEST(EventStroke, PointsAreBatchedSixteenToAPacket) {
  // A full batch is held until another point arrives. 16 points therefore travel in the end packet
  // alone (18, 16), while the 17th pushes out a (17, 16) packet and leaves one point for the end.
  // 33 points give 16 + 16 + 1; that case lists three packets, so its begin packet is not
  // compared.
  const std::pair<int, H> cases[] = {
      {1, {{82, 0}, {18, 1}}},
      {16, {{82, 0}, {18, 16}}},
      {17, {{82, 0}, {17, 16}, {18, 1}}},
      {33, {{17, 16}, {17, 16}, {18, 1}}},
  };
  for (const auto& [n, expect] : cases) {
    RecorderFixture f;
    const auto ps = stroke(f, n);
    EXPECT_EQ(tail(ps, expect.size()), expect) << n << " points";
    const Packet& last = ps.back();
    // A point is three 4-byte floats, so the last 12 payload bytes are the final point whether the
    // end packet holds 1 point or 16.
    const auto pt = test::payloadAs<SStrokeData>(
        Packet{last.hdr, 0, {last.payload.end() - 12, last.payload.end()}});
    EXPECT_EQ(pt.x, 2.0f) << "the last point closes the stroke";
  }
}

TEST(EventStroke, SeventeenPointsMatchTheRecordedBytes) {
  RecorderFixture f;
  // This stroke gets the full brush status out of the way. Changing the seed afterwards leaves
  // just the target and the seed to be written before the second stroke, which keeps the expected
  // bytes short.
  stroke(f, 1);
  f.paper.mngr.SetJitterSeed(5);
  const Cardinal mark = f.rec.curLength;
  stroke(f, 17);
  std::vector<Byte> got(f.rec.curLength - mark);
  ASSERT_EQ(f.rec.readDataEx(mark, got.data(), Cardinal(got.size())), got.size());
  std::vector<Byte> want = {0x00, 0x09, 0, 0, 0, 0, 0, 0, 0, 0,  // target layer 0, selection 0
                            0x00, 0xB2, 5, 0, 0, 0,              // the stroke seed
                            0x52, 0x00, 0, 0, 0, 0,              // begin, kX6
                            0x11, 0x10};                         // 16 points
  // Little-endian floats: 00 00 80 3F is 1.0, 00 00 00 40 is 2.0 and 00 00 00 3F is 0.5. The whole
  // stroke is 10 + 6 + 6 + 2 + 16 * 12 + 14 = 230 bytes.
  const Byte p12[12] = {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0, 0x3F};
  for (int i = 0; i < 16; ++i) want.insert(want.end(), p12, p12 + 12);
  const Byte end[] = {0x12, 0x01, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x3F};
  want.insert(want.end(), end, end + sizeof end);
  EXPECT_EQ(got, want);
}

TEST(EventStroke, EndWithoutPointsStillClosesTheEvent) {
  RecorderFixture f;
  const Cardinal mark = f.rec.curLength;
  // No begin call precedes this one, so there is no pending point: the end packet has a count of 0
  // and no payload, yet it still completes an event.
  ASSERT_TRUE(f.rec.pushEventStrokeEnd());
  const auto ps = f.since(mark);
  ASSERT_EQ(headers(ps), (H{{18, 0}}));
  EXPECT_TRUE(ps[0].payload.empty());
  EXPECT_EQ(f.rec.eventCnt, 1u);
}

// The level selects both the status fields and the begin code, and drawing a shape changes the
// begin code: at kX2 it is 23 without a shape and 24 with one.
TEST(EventStroke, BeginPacketAndStatusFollowThePaintLevel) {
  struct Case {
    ePaintLevel level;
    bool shape;
    H stroke;  // the packets after the basic status
  };
  const Case cases[] = {
      {PAINT_LEVEL_kX2, false, {{0, 13}, {0, 16}, {0, 17}, {0, 18}, {23, 0}, {18, 1}}},
      {PAINT_LEVEL_kX2, true, {{0, 13}, {0, 16}, {0, 17}, {0, 18}, {24, 0}, {18, 1}}},
      {PAINT_LEVEL_kX4,
       false,
       {{0, 16}, {0, 48}, {0, 52}, {0, 53}, {0, 56}, {0, 57}, {0, 58}, {0, 60}, {48, 0}, {18, 1}}},
      {PAINT_LEVEL_kX5,
       true,
       {{0, 16},
        {0, 64},
        {0, 65},
        {0, 66},
        {0, 67},
        {0, 68},
        {0, 69},
        {0, 70},
        {0, 71},
        {81, 0},
        {18, 1}}},
  };
  // A fresh recorder for each case, because status cached by one level would be left out of the
  // next. The basic status is written before stroke() takes its mark, so its packets are not in
  // the compared list.
  for (const Case& c : cases) {
    RecorderFixture f;
    f.paper.level = c.level;
    f.stroke.m_bDrawShape = c.shape;
    ASSERT_TRUE(f.rec.writeBasicStatus());
    EXPECT_EQ(headers(stroke(f, 1)), (H{{0, 9}}) + c.stroke) << int(c.level);
  }
  RecorderFixture f;
  f.stroke.m_bDrawShape = true;
  EXPECT_EQ(tail(stroke(f, 1), 2), (H{{83, 0}, {18, 1}}));
}

// The begin call must refuse before it writes anything, so the length stays put and no stroke is
// left open. stroke() can't be used here since it expects the begin call to succeed.
TEST(EventStroke, FirstPaintLevelIsNotRecorded) {
  RecorderFixture f;
  f.paper.level = PAINT_LEVEL_kX1;
  const Cardinal mark = f.rec.curLength;
  EXPECT_FALSE(f.rec.pushEventStrokeBegin(1, 1, 1));
  EXPECT_EQ(f.rec.curLength, mark);
  EXPECT_FALSE(f.rec.isStroking());
}

TEST(EventStroke, BrushStatusIsWrittenOnChange) {
  RecorderFixture f;
  auto first = headers(stroke(f, 1));
  // The first stroke of a recording writes every recorded brush field once.
  for (Byte code : {144, 145, 158, 160, 163, 165, 167, 178, 169, 175, 176, 177})
    EXPECT_EQ(std::count(first.begin(), first.end(), SEventHdr{0, code}), 1) << int(code);
  for (Byte code : {159, 164, 168})
    EXPECT_EQ(std::count(first.begin(), first.end(), SEventHdr{0, code}), 0) << int(code);
  EXPECT_EQ(std::count(first.begin(), first.end(), SEventHdr{0, 16}), 1);

  // Same brush, new seed: the target and the seed only.
  f.paper.mngr.SetJitterSeed(99);
  // Comparing the complete list also proves that no unchanged brush field was written again.
  EXPECT_EQ(headers(stroke(f, 1)), (H{{0, 9}, {0, 178}, {82, 0}, {18, 1}}));
  // Same seed: nothing but the target.
  EXPECT_EQ(headers(stroke(f, 1)), (H{{0, 9}, {82, 0}, {18, 1}}));
  // A new colour: the pen attribute and the brush colour.
  f.stroke.m_drawColor = 0x00FF0000;
  f.paper.editBrush([](TBrushParam& p) { p.color = sBGRA{0, 0, 255, 255}; });
  EXPECT_EQ(headers(stroke(f, 1)), (H{{0, 9}, {0, 16}, {0, 176}, {82, 0}, {18, 1}}));
  // Truth-only fields: another true value is no change.
  f.paper.editBrush([](TBrushParam& p) { p.mixColor = 0; });
  // Puts a zero in the recorder's cache, so the later 5 is a change from false to true. After
  // that, 7 is still true and writes nothing.
  stroke(f, 1);
  f.paper.editBrush([](TBrushParam& p) { p.mixColor = 5; });
  const auto ps0 = stroke(f, 1);
  EXPECT_EQ(headers(ps0), (H{{0, 9}, {0, 154}, {82, 0}, {18, 1}}));
  EXPECT_EQ(test::payloadAs<Integer>(ps0[1]), 5);
  f.paper.editBrush([](TBrushParam& p) { p.mixColor = 7; });
  EXPECT_EQ(headers(stroke(f, 1)), (H{{0, 9}, {82, 0}, {18, 1}}));
  f.paper.editBrush([](TBrushParam& p) { p.antiAlias = 0; });
  stroke(f, 1);
  // The packet holds -1 and not 3: for this field just the truth of the value survives in the
  // recording.
  f.paper.editBrush([](TBrushParam& p) { p.antiAlias = 3; });
  const auto ps = stroke(f, 1);
  ASSERT_EQ(headers(ps), (H{{0, 9}, {0, 153}, {82, 0}, {18, 1}}));
  EXPECT_EQ(test::payloadAs<Integer>(ps[1]), -1) << "stored as -1";
}

// NaN compares unequal even to itself, so a field holding it looks changed at each stroke. The
// first stroke writes the full status; the two after it must repeat field 172 and no other brush
// field.
TEST(EventStroke, NaNFieldIsWrittenEveryTime) {
  RecorderFixture f;
  f.paper.editBrush(
      [](TBrushParam& p) { p.angleJitter = std::numeric_limits<Single>::quiet_NaN(); });
  stroke(f, 1);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(headers(stroke(f, 1)), (H{{0, 9}, {0, 172}, {82, 0}, {18, 1}}));
}

TEST(EventStroke, PencilStrokesCarryTheirColour) {
  RecorderFixture f;
  f.paper.editBrush([](TBrushParam& p) { p.mode = 0; });
  // The second colour proves that a change is written again. The payload starts with the low byte,
  // so 0x00112233 gives 0x33, 0x22, 0x11.
  for (Cardinal colour : {0x00112233u, 0x00AABBCCu}) {
    f.stroke.m_drawColor = colour;
    const auto ps = stroke(f, 2);
    const auto it = std::find_if(ps.begin(), ps.end(), [](const Packet& p) {
      return p.hdr == SEventHdr{0, 16};
    });
    ASSERT_NE(it, ps.end());
    EXPECT_EQ(it->payload[0], Byte(colour));
    EXPECT_EQ(it->payload[1], Byte(colour >> 8));
    EXPECT_EQ(it->payload[2], Byte(colour >> 16));
  }
}

// Undo takes the stroke's status packets out of the recording along with the stroke. The recorder
// must then forget that it wrote them, or the next stroke would rely on brush and pen values that
// are no longer there.
TEST(EventStroke, UndoneStrokeWritesItsStatusAgain) {
  RecorderFixture f;
  stroke(f, 3);
  ASSERT_TRUE(f.rec.undoEvent());
  const auto again = headers(stroke(f, 3));
  EXPECT_EQ(std::count(again.begin(), again.end(), SEventHdr{0, 145}), 1);
  EXPECT_EQ(std::count(again.begin(), again.end(), SEventHdr{0, 16}), 1);
}

}  // namespace
}  // namespace vg
