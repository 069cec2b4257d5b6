// The recorder core: status on change, event undo and redo, the end of a recording.
#include "events/eventRecorder.h"

#include <gtest/gtest.h>

#include "eventFixtures.h"

namespace vg {
namespace {

using test::headers;
using test::RecorderFixture;

using H = std::vector<SEventHdr>;

// Drives the recorder directly and checks the packets it puts into its stream. A test notes
// curLength as a mark, writes, and reads back the headers and payloads that since(mark) yields.
// Status packets (group 0) gather in an open event until pushEvent closes it, and undo, redo and
// saving work in such whole events. The recorder also remembers which status it has written, so
// undo has to take back that memory together with the bytes.
TEST(EventRecorder, BasicStatusIsWrittenOnChangeExceptTheTarget) {
  RecorderFixture f;
  Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  EXPECT_EQ(headers(f.since(mark)),
            (H{{0, 1}, {0, 2}, {0, 3}, {0, 6}, {0, 4}, {0, 5}, {0, 9}, {0, 12}}));
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  // Code 9, the target, is written again although nothing changed; the other seven are held back
  // because their values equal the ones last written.
  EXPECT_EQ(headers(f.since(mark)), (H{{0, 9}}));
  // A changed canvas colour writes its packet again, and only that one besides the target.
  f.paper.canvas = 0x102030;
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  const auto ps = f.since(mark);
  ASSERT_EQ(headers(ps), (H{{0, 2}, {0, 9}}));
  // The colour is stored as a little-endian 32-bit value: 0x102030 becomes 30 20 10 00.
  EXPECT_EQ(ps[0].payload, (std::vector<Byte>{0x30, 0x20, 0x10, 0}));
}

TEST(EventRecorder, UndoAndRedoStepOverOneEvent) {
  RecorderFixture f;
  const Cardinal start = f.rec.topEventPos;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  const Cardinal end = f.rec.curLength;
  ASSERT_EQ(f.rec.eventCnt, 1u);

  ASSERT_TRUE(f.rec.undoEvent());
  EXPECT_EQ(f.rec.eventCnt, 0u);
  // The status written ahead of the event belongs to it, so undo takes the length back past both,
  // to where the open event began.
  EXPECT_EQ(f.rec.curLength, start);
  EXPECT_EQ(f.rec.topEventPos, start);
  EXPECT_EQ(f.rec.getRedoCnt(), 1);
  EXPECT_FALSE(f.rec.undoEvent());
  EXPECT_FALSE(f.rec.evEnbStat.has(enbPaperColor)) << "the undone status must be written again";

  ASSERT_TRUE(f.rec.redoEvent());
  EXPECT_EQ(f.rec.curLength, end);
  EXPECT_EQ(f.rec.eventCnt, 1u);
  EXPECT_EQ(f.rec.getRedoCnt(), 0);
  EXPECT_FALSE(f.rec.redoEvent());
  SEventHdr last;
  ASSERT_TRUE(f.rec.getLastEventHdr(last));
  EXPECT_EQ(last, (SEventHdr{2, 4}));
}

TEST(EventRecorder, RedoFailsAfterANewEvent) {
  // With one event the undo empties the history and the new event becomes the first; with three it
  // follows the two that remain, so the count is 3 - 1 + 1 = 3 again.
  for (int events : {1, 3}) {
    RecorderFixture f;
    for (int i = 0; i < events; ++i) ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
    ASSERT_TRUE(f.rec.undoEvent());
    if (events == 1) {
      ASSERT_EQ(f.rec.eventCnt, 0u) << "the new event starts an empty history";
    }
    ASSERT_TRUE(f.rec.pushEvent(2, 5, nullptr, 0));
    EXPECT_EQ(f.rec.getRedoCnt(), 0) << events;
    EXPECT_FALSE(f.rec.redoEvent()) << events;
    EXPECT_EQ(Integer(f.rec.eventCnt), events);
    // The history still undoes back to its start, one event at a time.
    for (int i = 0; i < events; ++i) EXPECT_TRUE(f.rec.undoEvent()) << i;
    EXPECT_EQ(f.rec.curLength, 0u) << "the application status belongs to the first event";
  }
}

TEST(EventRecorder, UndoingAToneDefinitionWritesItAgain) {
  RecorderFixture f;
  CPat8Tone tone;
  tone.Fname = "dots 10%";
  f.tone.pat = &tone;
  f.stroke.m_bUseTone = true;
  Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  auto ps = f.since(mark);
  // The definition is the last status packet, directly before the packet that closes the event.
  ASSERT_EQ(ps[ps.size() - 2].hdr, (SEventHdr{0, 36}));
  EXPECT_EQ(ps[ps.size() - 2].payload.size(), 160u);
  // The map is keyed by Fid and records that the stream already defines this tone. An entry
  // surviving the undo would leave later events relying on a definition that is gone.
  EXPECT_TRUE(f.rec.mapToneObj.contains(Cardinal(tone.Fid)));
  // Used again: nothing for the tone.
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  EXPECT_EQ(headers(f.since(mark)), (H{{0, 9}}));
  ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  // Undo both events: the definition went with the first.
  ASSERT_TRUE(f.rec.undoEvent());
  ASSERT_TRUE(f.rec.undoEvent());
  EXPECT_FALSE(f.rec.mapToneObj.contains(Cardinal(tone.Fid)));
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.writeBasicStatus());
  const auto again = headers(f.since(mark));
  EXPECT_NE(std::find(again.begin(), again.end(), SEventHdr{0, 36}), again.end());
}

TEST(EventRecorder, ToneNameAreaHoldsUtf16ByteCount) {
  RecorderFixture f;
  CPat8Tone tone;
  tone.Fname = "\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xB3 A";  // three kana, a space, A
  ASSERT_EQ(f.rec.writeToneObj(tone), 1);
  const auto p = f.since(14).back();
  Word nameLen;
  std::memcpy(&nameLen, p.payload.data() + 16, 2);
  // Five UTF-16 units of two bytes make 10. The text starts at offset 84 with U+30C8 stored as C8
  // 30, which puts the A at 84 + 4 * 2 = 92.
  EXPECT_EQ(nameLen, 10);
  EXPECT_EQ(p.payload[84], 0xC8);
  EXPECT_EQ(p.payload[85], 0x30);
  EXPECT_EQ(p.payload[92], 'A');
  // A long name is cut to 64 bytes.
  tone.Fname = std::string(100, 'x');
  f.rec.mapToneObj.clear();
  ASSERT_EQ(f.rec.writeToneObj(tone), 1);
  std::memcpy(&nameLen, f.since(14).back().payload.data() + 16, 2);
  // 100 letters would need 200 bytes; 32 of them fit.
  EXPECT_EQ(nameLen, 64);
}

TEST(EventRecorder, ClearUndoKeepsTheUndoCount) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  ASSERT_TRUE(f.rec.undoEvent());
  const Integer undo = f.rec.getUndoCnt();
  EXPECT_TRUE(f.rec.clearUndo());
  EXPECT_EQ(f.rec.getUndoCnt(), undo);
  EXPECT_FALSE(f.rec.redoEvent());
}

TEST(EventRecorder, SaveDataAllStopsAtTheLastClosedEvent) {
  RecorderFixture f(64);
  ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  const Cardinal closed = f.rec.topEventPos;
  ASSERT_TRUE(f.rec.writeBasicStatus());  // an open event
  TMemoryStream out;
  EXPECT_EQ(f.rec.saveDataAll(out), closed);
  EXPECT_EQ(Cardinal(out.size()), closed);
}

TEST(EventRecorder, FinEndsRecordingUntilRemoved) {
  RecorderFixture f;
  ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  const Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventFin());
  EXPECT_EQ(f.rec.curStatus, esEnd);
  // The end mark is a bare two-byte header without payload.
  EXPECT_EQ(f.rec.curLength, mark + 2);
  EXPECT_FALSE(f.rec.pushEventFin());
  EXPECT_FALSE(f.rec.pushEventStrokeBegin(1, 1, 1));
  EXPECT_EQ(f.rec.curLength, mark + 2);
  ASSERT_TRUE(f.rec.removeEventFin());
  EXPECT_EQ(f.rec.curLength, mark);
  EXPECT_TRUE(f.rec.isRecording());
}

}  // namespace
}  // namespace vg
