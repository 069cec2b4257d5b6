// The segmented stream, packet writes and the walks over a stream.
#include "events/eventMngr.h"

#include <gtest/gtest.h>

#include <numeric>

#include "eventFixtures.h"
#include "platform/platform.h"
#include "platform/warning.h"
#include "support/hooks.h"

namespace vg {
namespace {

using test::walk;

// A manager that is already recording. The unit length is the segment size, kept tiny by the tests
// so that ordinary packets cross segment borders. The constructor uses EXPECT because gtest's
// fatal assertions cannot be used in a constructor.
struct Recording {
  explicit Recording(Cardinal unitLen) : m(nullptr, 1u << 20, unitLen) {
    EXPECT_TRUE(m.startRecording(nullptr, nullptr, 8, 8));
  }
  CEventMngr m;
};

TEST(EventStream, WritesAcrossSegmentsAndKeepsRoomForOneMoreByte) {
  Recording r(64);
  CEventMngr& m = r.m;
  ASSERT_EQ(m.curLength, 14u);  // the application status of the start
  EXPECT_EQ(m.limitLen, 64u);
  // An info packet whose end lands exactly on the end of the first segment adds a segment.
  std::vector<Byte> data(64 - 14 - 6);
  // The 44 bytes follow a 2-byte header and a 4-byte length, so the packet ends at 14 + 2 + 4 + 44
  // = 64.
  std::iota(data.begin(), data.end(), Byte(1));
  const Cardinal len = Cardinal(data.size());
  ASSERT_TRUE(m.writePacket({1, 5}, &len, 4, data.data(), len));
  EXPECT_EQ(m.curLength, 64u);
  // An end equal to the limit already adds a segment. That keeps curLength below limitLen, so
  // there is always a place for the next byte.
  EXPECT_EQ(m.limitLen, 128u);
  EXPECT_EQ(m.segmentCount(), 2u);
  // Longer than a segment: written in pieces, read back across three segments.
  std::vector<Byte> big(150);
  std::iota(big.begin(), big.end(), Byte(7));
  const Cardinal bigLen = Cardinal(big.size());
  // Takes 2 + 4 + 150 = 156 bytes from offset 64 and ends at 220, inside the fourth segment.
  ASSERT_TRUE(m.pushEvent(1, 6, &bigLen, 4, big.data(), bigLen));
  EXPECT_LT(m.curLength, m.limitLen);
  std::vector<Byte> back(150);
  // Skips the packet's header and length. Bytes 70 to 219 touch the segments that start at 64, 128
  // and 192.
  EXPECT_EQ(m.readDataEx(64 + 6, back.data(), 150), 150u);
  EXPECT_EQ(back, big);
  // Two bytes are left and three are asked for. The answer is 0, not a short read of 2.
  EXPECT_EQ(m.readData(m.curLength - 2, back.data(), 3), 0u) << "reads stop at curLength";
  const auto ps = walk(m, 0, m.curLength);
  ASSERT_EQ(ps.size(), 3u);
  // The payload seen by a walk includes the 4-byte length field: 4 + 150.
  EXPECT_EQ(ps[2].payload.size(), 154u);
}

TEST(EventStream, FailedPacketLeavesTheStreamAsItWas) {
  Recording r(64);
  CEventMngr& m = r.m;
  const Cardinal before = m.curLength;
  const Byte junk[8] = {};
  EXPECT_FALSE(m.pushEvent(3, 0, junk, 4)) << "group 3 is no packet";
  EXPECT_FALSE(m.pushEvent(0, 0, junk, 5)) << "length field disagrees with the bytes";
  EXPECT_FALSE(m.pushEvent(0, 33, junk, 2, junk, 3)) << "text length says 0, 3 bytes follow";
  EXPECT_EQ(m.curLength, before);
  // Still zero although the stream already holds the status packet of the start, so status packets
  // are not counted as events.
  EXPECT_EQ(m.eventCnt, 0u);
  // A well-formed one after the failures goes where they would have gone.
  EXPECT_TRUE(m.pushEvent(2, 4, nullptr, 0));
  // A packet without payload is just its 2-byte header.
  EXPECT_EQ(m.curLength, before + 2);
  EXPECT_EQ(m.eventCnt, 1u);
  EXPECT_EQ(m.topEventPos, m.curLength);
}

// A packet whose extra part a writer appends: the same bytes as writePacket's; a writer that
// fails, or writes more or fewer bytes than it was given, leaves the stream as it was.
TEST(EventStream, PacketPartsWrittenByTheCaller) {
  // Reaches the writer through its void pointer, since the lambda captures nothing. written and
  // answer are separate so that a writer can claim success after a wrong number of bytes.
  struct Extra {
    std::vector<Byte> bytes;
    Cardinal written;  // how many of them the writer appends
    bool answer;
  };
  auto writer = [](CEventMngr& m, void* c) {
    const auto* e = static_cast<const Extra*>(c);
    return m.writeDataEx(e->bytes.data(), e->written) == e->written && e->answer;
  };
  std::vector<Byte> data(150);
  std::iota(data.begin(), data.end(), Byte(3));
  const Cardinal len = Cardinal(data.size());
  Recording a(64), b(64);
  ASSERT_TRUE(a.m.writePacket({1, 5}, &len, 4, data.data(), len));
  const Cardinal before = b.m.curLength;
  struct Case {
    Cardinal written;
    bool answer;
  };
  // The first case writes all 150 bytes but reports failure. The second reports success after 149.
  for (const Case c : {Case{len, false}, Case{len - 1, true}}) {
    Extra e{data, c.written, c.answer};
    EXPECT_FALSE(b.m.writePacketParts({1, 5}, &len, 4, len, writer, &e)) << c.written;
    EXPECT_EQ(b.m.curLength, before);
  }
  Extra over{data, len, true};
  over.bytes.push_back(9);
  over.written = len + 1;
  EXPECT_FALSE(b.m.writePacketParts({1, 5}, &len, 4, len, writer, &over)) << "a byte too many";
  EXPECT_EQ(b.m.curLength, before);
  // Three failed attempts came before this on the same stream. Matching a byte for byte from
  // offset 0 shows that none of them left a trace.
  Extra e{data, len, true};
  ASSERT_TRUE(b.m.writePacketParts({1, 5}, &len, 4, len, writer, &e));
  ASSERT_EQ(b.m.curLength, a.m.curLength);
  std::vector<Byte> wa(a.m.curLength), wb(b.m.curLength);
  a.m.readDataEx(0, wa.data(), a.m.curLength);
  b.m.readDataEx(0, wb.data(), b.m.curLength);
  EXPECT_EQ(wa, wb);
}

TEST(EventStream, OnlyRecordingWrites) {
  CEventMngr m(nullptr);
  EXPECT_TRUE(m.pushEvent(2, 4, nullptr, 0));  // success without writing
  EXPECT_EQ(m.curLength, 0u);
  // start, unlike startRecording, leaves the manager in a state where pushes succeed but nothing
  // is stored.
  EXPECT_TRUE(m.start(nullptr, nullptr, 8, 8));
  EXPECT_TRUE(m.pushEvent(2, 4, nullptr, 0));
  EXPECT_EQ(m.curLength, 0u);
}

// A stream holding a packet no reader knows, written behind the recorder's back.
void plantInvalid(CEventMngr& m, SEventHdr bad) {
  ASSERT_TRUE(m.pushEvent(2, 4, nullptr, 0));
  // Written as raw bytes because pushEvent would refuse such a header. The padding after it gives
  // a reader some bytes to find behind the header.
  ASSERT_EQ(m.writeDataEx(&bad, 2), 2u);
  const Byte pad[4] = {};
  m.writeDataEx(pad, 4);
}

TEST(EventStream, WalksStopAtAnInvalidPacket) {
  for (SEventHdr bad : {SEventHdr{0, 168}, SEventHdr{2, 20}, SEventHdr{3, 7}}) {
    Recording r(256);
    plantInvalid(r.m, bad);
    std::u16string warned;
    // The hook lambda captures nothing, so it reaches the current string through a static pointer,
    // which is set again for each case.
    static std::u16string* sink;
    sink = &warned;
    bool query = true;
    {
      const test::ScopedHooks hooks(
          [](platform::Hooks& h) { h.showWarning = [](std::u16string_view t) { *sink = t; }; });
      EXPECT_FALSE(r.m.setEventProtect(true, query)) << bad;
    }
    EXPECT_NE(warned.find(u"unknown packet at 0x"), std::u16string::npos);
    // Offset 16 is the 14-byte start status plus the 2-byte good packet, so the range begins
    // exactly at the bad header.
    EXPECT_FALSE(r.m.invalidateStatus(16, r.m.curLength - 16)) << bad;
    EXPECT_EQ(walk(r.m, 0, r.m.curLength).size(), 2u);
  }
}

TEST(EventStream, ProtectionFlagQuerySetAndClear) {
  CEventMngr empty(nullptr);
  bool query = true;
  EXPECT_FALSE(empty.setEventProtect(false, query)) << "an empty stream";

  Recording r(256);
  CEventMngr& m = r.m;
  query = true;
  EXPECT_TRUE(m.setEventProtect(false, query));
  EXPECT_FALSE(query) << "no flags packet";
  const SEvFlags f{0x0009};
  ASSERT_EQ(m.writeStatusRec(12, f, m.cache.evFlags), 1);
  ASSERT_TRUE(m.pushEvent(2, 4, nullptr, 0));
  // query works both ways: false on entry asks for the flag to be changed, true asks for its
  // state, which is then returned in it.
  query = false;
  EXPECT_TRUE(m.setEventProtect(true, query));
  query = true;
  EXPECT_TRUE(m.setEventProtect(false, query));
  EXPECT_TRUE(query);
  const auto ps = walk(m, 0, m.curLength);
  // Protection is the top bit, 0x0009 | 0x8000 = 0x8009. The other flags survive both setting and
  // clearing.
  EXPECT_EQ(test::payloadAs<Word>(ps[1]), 0x8009);
  query = false;
  EXPECT_TRUE(m.setEventProtect(false, query));
  EXPECT_EQ(test::payloadAs<Word>(walk(m, 0, m.curLength)[1]), 0x0009);
}

TEST(EventStream, RemoveEventFinOnlyRemovesTheEndMark) {
  Recording r(256);
  CEventMngr& m = r.m;
  ASSERT_TRUE(m.pushEvent(2, 4, nullptr, 0));
  const Cardinal mark = m.curLength;
  EXPECT_FALSE(m.removeEventFin()) << "still recording";
  m.curStatus = esEnd;
  EXPECT_FALSE(m.removeEventFin()) << "the newest event is no end mark";
  EXPECT_EQ(m.curLength, mark);
  // Recording has to be on again for the end mark to be written, since pushEvent stores nothing in
  // other states.
  m.curStatus = esRecording;
  ASSERT_TRUE(m.pushEvent(kEvGroupPaper, kEvCodeFin, nullptr, 0));
  m.curStatus = esEnd;
  EXPECT_TRUE(m.removeEventFin());
  EXPECT_EQ(m.curStatus, esRecording);
  EXPECT_EQ(m.curLength, mark);
  EXPECT_EQ(m.eventCnt, 1u);
  SEventHdr last;
  ASSERT_TRUE(m.getLastEventHdr(last));
  EXPECT_EQ(last, (SEventHdr{2, 4}));
}

TEST(EventStream, CopyDataTakesTheRecordingAndTheRing) {
  Recording r(64);
  CEventMngr& src = r.m;
  std::vector<Byte> data(100, 0xAB);
  const Cardinal len = 100;
  ASSERT_TRUE(src.pushEvent(1, 3, &len, 4, data.data(), len));
  src.mapToneObj[7] = 3;
  CEventMngr dst(nullptr, 1u << 20, 64);
  dst.CopyData(src);
  // The source gives up its storage but keeps its counters, which is why its curLength can still
  // be compared below.
  EXPECT_FALSE(src.isInitOK());
  EXPECT_FALSE(src.start(nullptr, nullptr, 8, 8)) << "the source cannot record any more";
  EXPECT_EQ(dst.curLength, src.curLength);
  EXPECT_EQ(dst.eventCnt, 1u);
  EXPECT_EQ(dst.mapToneObj.at(7), 3u);
  EXPECT_EQ(walk(dst, 0, dst.curLength).size(), 2u);
  std::vector<Byte> back(100);
  // The data starts at 20: 14 bytes of start status, a 2-byte header and a 4-byte length.
  EXPECT_EQ(dst.readDataEx(20, back.data(), 100), 100u);
  EXPECT_EQ(back, data);
  // The copy does not go on by itself. Without this call the push below would not be expected to
  // raise the event count.
  dst.continueRecording();
  EXPECT_TRUE(dst.pushEvent(2, 4, nullptr, 0));
  EXPECT_EQ(dst.eventCnt, 2u);
}

}  // namespace
}  // namespace vg
