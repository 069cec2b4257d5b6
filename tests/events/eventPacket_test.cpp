/*
 * Checks how TEventPacket loads, saves, shortens and decodes the older entry-based drawing files.
 * DudWriter builds the bytes in memory, a load validates them while a TEventChecker collects
 * canvas maxima and a count of critical entries, and the tests then inspect the buffer, save it or
 * read it back. Reading only goes forward: PopInstruction takes an opcode, and the decoder for
 * that opcode has to take its payload before the next one. Protection consists of sixteen marker
 * words standing between entries, which are neither opcodes nor entries.
 */
#include "events/eventPacket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "brush/stroke.h"
#include "support/legacyDud.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

using test::DudPen;
using test::DudWriter;

bool loadBytes(TEventPacket& ev, const std::vector<Byte>& b, TEventChecker& c, bool& prot) {
  return ev.LoadFromMemory(b.data(), b.size(), c, prot);
}

// Works on a fresh packet and checker, so nothing carries over between calls. The flag starts as
// true, so a reported false must have been written by the load itself.
bool loads(const std::vector<Byte>& b, bool* protect = nullptr) {
  TEventPacket ev;
  TEventChecker c;
  bool prot = true;
  const bool ok = loadBytes(ev, b, c, prot);
  if (protect != nullptr) *protect = prot;
  return ok;
}

// A file of n entries: create, n - 2 paper colours, end.
DudWriter entries(int n) {
  // n has to be at least 2, for the create and the end. A create takes 6 bytes, a paper colour 5
  // and the end 2; the seeks further down rely on these sizes. Byte(i) wraps after 255, so colours
  // repeat in the 300-entry file, where only markers and counts are compared.
  DudWriter w;
  w.create(64, 48);
  for (int i = 0; i < n - 2; ++i) w.paperColor(Byte(i), 1, 2);
  w.end();
  return w;
}

// The words of a saved file, entry by entry: for each entry, whether a marker stood in front.
std::vector<Word> markersOf(const std::vector<Byte>& b, std::vector<int>* before = nullptr) {
  // Returns the marker words in file order. For each of them, before receives the number of real
  // entries already passed, so a marker between the first and the second entry gives 1.
  std::vector<Word> found;
  std::size_t pos = 0;
  int entry = 0;
  while (pos + 2 <= b.size()) {
    const Word w = Word(b[pos] | (b[pos + 1] << 8));
    // This test has to come before the length lookup: a marker has no row in the opcode table and
    // is stepped over as a bare two-byte word, without raising the entry count.
    if (legacyMarkerIndex(w) >= 0) {
      found.push_back(w);
      if (before != nullptr) before->push_back(entry);
      pos += 2;
      continue;
    }
    const std::size_t len = legacyEntryLength(b.data() + pos, b.size() - pos);
    // A length of 0 means the entry cannot be measured; going on would never move pos.
    if (len == 0) break;
    pos += len;
    ++entry;
  }
  return found;
}

TEST(EventPacketLoad, FirstEntryMustCreateTheCanvas) {
  DudWriter first;
  first.reso(32, 32).create(64, 48).end();
  EXPECT_FALSE(loads(first.bytes));
  DudWriter later;
  later.create(64, 48).reso(32, 32).end();
  EXPECT_TRUE(loads(later.bytes));
  // Opcode 520 is the second way to create a canvas and is accepted as a first entry too, here
  // with a 10 by 10 size.
  DudWriter second;
  second.op(520).word(10).word(10).end();
  EXPECT_TRUE(loads(second.bytes));
  DudWriter layer;
  layer.layerAdd(0).create(10, 10).end();
  EXPECT_FALSE(loads(layer.bytes));
}

TEST(EventPacketLoad, MarkerSetIsCompleteOrAbsent) {
  // 1 and 15 are the incomplete sets nearest to the two accepted counts, none and all sixteen.
  for (int count : {0, 1, 15, 16}) {
    DudWriter w;
    w.create(64, 48);
    for (int i = 0; i < count; ++i) w.marker(i).paperColor(1, 2, 3);
    w.end();
    bool prot = false;
    EXPECT_EQ(loads(w.bytes, &prot), count == 0 || count == 16) << count;
    // The flag is compared only where the load succeeds; what a failed load leaves in it is not
    // fixed here.
    if (count == 0 || count == 16) {
      EXPECT_EQ(prot, count == 16);
    }
  }
  // A marker in front of the first entry does not count as the first entry.
  DudWriter front;
  for (int i = 0; i < 16; ++i) front.marker(i);
  front.create(8, 8).end();
  bool prot = false;
  EXPECT_TRUE(loads(front.bytes, &prot));
  EXPECT_TRUE(prot);
}

TEST(EventPacketLoad, CheckerFollowsTheTable) {
  DudWriter w;
  DudPen pen;
  w.create(64, 48).resize(100, 20, 4).reso(30, 200);  // 3 critical
  w.stroke(0, pen, test::dudRun(1, 1, 1, 0, 3));      // not critical
  w.layerOp(273, 0).op(518).two(274, 0, 1).two(275, 0, 9).two(276, 0, 1).layerOp(277, 0);
  w.layerOp(519, 0);                       // 7 not critical
  w.fill(0, 1, 2, 3).layerAdd(1).op(528);  // 3 critical
  w.end();                                 // critical
  TEventPacket ev;
  TEventChecker c;
  bool prot = true;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  EXPECT_FALSE(prot);
  // The maxima are kept per axis and may come from different entries: 100 is the width of the
  // resize, 200 the height of the resolution entry. The critical count is 3 for create, resize and
  // resolution, 3 for fill, layer add and 528, and 1 for the end, which makes 7.
  EXPECT_EQ(c.m_maxX, 100);
  EXPECT_EQ(c.m_maxY, 200);
  EXPECT_EQ(c.m_criticalEvent, 7);
  EXPECT_EQ(ev.m_eventNum, w.entries);
  // Markers count as critical.
  DudWriter m;
  m.create(8, 8);
  for (int i = 0; i < 16; ++i) m.marker(i).op(518);
  m.end();
  ASSERT_TRUE(loadBytes(ev, m.bytes, c, prot));
  // The same checker has already counted 7, so 18 rather than 25 also shows that a load starts the
  // count afresh. The two 18s differ in origin: this one is create, sixteen markers and end, while
  // m_eventNum counts create, sixteen 518 entries and end.
  EXPECT_EQ(c.m_criticalEvent, 1 + 16 + 1);
  EXPECT_EQ(ev.m_eventNum, 18);
}

TEST(EventPacketLoad, TruncatedAndHostileFilesFail) {
  DudWriter w;
  DudPen pen;
  w.create(64, 48).stroke(2, pen, test::dudRun(5, 5, 2, 1, 4));
  w.polyFill(0, 9, 9, 9, {{1, 1}, {9, 1}, {5, 8}}).line(pen, 1, 0, 0, 9, 9).end();
  ASSERT_TRUE(loads(w.bytes));
  // Every proper prefix fails (no end opcode, or an entry cut short).
  for (std::size_t n = 0; n < w.bytes.size(); ++n) {
    const std::vector<Byte> cut(w.bytes.begin(), w.bytes.begin() + std::ptrdiff_t(n));
    EXPECT_FALSE(loads(cut)) << n;
  }
  // An unknown opcode.
  DudWriter unknown;
  unknown.create(8, 8).op(300).end();
  EXPECT_FALSE(loads(unknown.bytes));
  // A stroke announcing more points than the file holds.
  DudWriter liar;
  // The first point stands before the count, which covers the points after it. 1000 points of
  // three 16-bit values would need 6000 bytes, but only 60 and the end opcode follow.
  liar.create(8, 8).op(0).pen(pen).small(1).small(1).small(100).word(1000);
  for (int i = 0; i < 10; ++i) liar.small(1).small(1).small(1);
  liar.end();
  EXPECT_FALSE(loads(liar.bytes));
  // Polygon counts are unsigned: 0x8001 announces 32769 points, which must be there.
  DudWriter poly;
  // Taken as a signed word the count would be -32767, and a plain comparison with the bytes left
  // would let that through.
  poly.create(8, 8).op(297).byte(0).word(0x8001).end();
  EXPECT_FALSE(loads(poly.bytes));
  DudWriter polyFill;
  polyFill.create(8, 8).op(304).byte(0).byte(1).byte(2).byte(3).word(0x8001).end();
  EXPECT_FALSE(loads(polyFill.bytes));
}

TEST(EventPacketLoad, FailedLoadKeepsTheBuffer) {
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  DudWriter good;
  good.create(8, 8).end();
  ASSERT_TRUE(loadBytes(ev, good.bytes, c, prot));
  DudWriter bad;
  // Each entry here is well formed; only the lone marker makes the load fail. The 9 by 9 size
  // makes the bytes differ from the good file, so a buffer that was overwritten would show.
  bad.create(9, 9).marker(3).end();
  EXPECT_FALSE(loadBytes(ev, bad.bytes, c, prot));
  EXPECT_EQ(ev.bytes(), good.bytes);
  EXPECT_EQ(ev.m_eventNum, 2);
}

TEST(EventPacketLoad, BytesAfterTheEndAreNotTaken) {
  DudWriter w;
  w.create(8, 8).end();
  const std::vector<Byte> body = w.bytes;
  w.word(0x1234).byte(7);
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  EXPECT_EQ(ev.bytes(), body);
}

TEST(EventPacketSave, UnlockedSaveGivesTheLoadedBytesBack) {
  test::TempDir dir("dud");
  DudWriter w;
  DudPen pen;
  w.create(64, 48).stroke(1, pen, test::dudRun(5, 5, 2, 1, 6)).rectFill(0, 1, 2, 3, 4, 5, 6, 7);
  w.polyCut(0, {{1, 1}, {9, 1}, {5, 8}}).resize(70, 50, 8).end();
  ASSERT_TRUE(w.save(dir.file("in.dud")));
  TEventPacket ev;
  TEventChecker c;
  // Starts as true so that the false expected below has to come from the load.
  bool prot = true;
  ASSERT_TRUE(ev.LoadFromFile(dir.file("in.dud"), c, prot));
  EXPECT_FALSE(prot);
  ASSERT_TRUE(ev.SaveToFile(dir.file("out.dud"), false));
  EXPECT_EQ(test::fileBytes(dir.file("out.dud")), w.bytes);
  EXPECT_FALSE(ev.LoadFromFile(dir.file("missing.dud"), c, prot));
}

TEST(EventPacketSave, LockNeedsFortyEightEntriesAndSpreadsAllMarkers) {
  test::TempDir dir("dud");
  {
    const DudWriter w = entries(47);
    TEventPacket ev;
    TEventChecker c;
    bool prot = false;
    ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
    EXPECT_EQ(ev.m_eventNum, 47);
    // 47 entries are one short of what a lock needs. The save has to refuse before it creates the
    // file, not leave an empty one behind.
    EXPECT_FALSE(ev.SaveToFile(dir.file("47.dud"), true));
    EXPECT_FALSE(std::filesystem::exists(dir.file("47.dud")));
  }
  for (int n : {48, 53, 300}) {
    const DudWriter w = entries(n);
    TEventPacket ev;
    TEventChecker c;
    bool prot = false;
    ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
    std::vector<Byte> out;
    ASSERT_TRUE(ev.buildFileBytes(true, Cardinal(n), out));
    std::vector<int> before;
    const std::vector<Word> found = markersOf(out, &before);
    ASSERT_EQ(found.size(), 16u) << n;
    EXPECT_EQ(std::set<Word>(found.begin(), found.end()).size(), 16u);
    // A marker in front of every interval-th entry (counting from 1).
    const int interval = n / 18;
    // The division drops the remainder: 48 and 53 entries both give an interval of 2, with 1, 3,
    // up to 31 entries in front of the markers. 300 entries give 16, so the counts run 15, 31, up
    // to 255.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[std::size_t(i)], interval * (i + 1) - 1) << n;
    if (n == 48) {
      EXPECT_EQ(interval, 2);
    }
    // Without the markers the bytes are the file's.
    ASSERT_TRUE(ev.SaveToFile(dir.file("locked.dud"), true));
    TEventPacket again;
    // SaveToFile takes no seed, so the marker order is not known here. The test compares what does
    // not depend on it: the protection and an entry count that leaves the markers out.
    ASSERT_TRUE(again.LoadFromFile(dir.file("locked.dud"), c, prot));
    EXPECT_TRUE(prot);
    EXPECT_EQ(again.m_eventNum, n);
  }
  // The order depends on the seed.
  const DudWriter w = entries(48);
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  std::vector<Byte> a, b;
  // Both calls work on the same entries, so a difference between the marker lists can only come
  // from the seeds 1 and 2.
  ASSERT_TRUE(ev.buildFileBytes(true, 1, a));
  ASSERT_TRUE(ev.buildFileBytes(true, 2, b));
  EXPECT_NE(markersOf(a), markersOf(b));
}

TEST(EventPacketSave, FailedSaveLeavesTheOldFile) {
  test::TempDir dir("dud");
  const std::string path = dir.file("keep.dud");
  DudWriter old;
  old.create(8, 8).end();
  ASSERT_TRUE(old.save(path));
  // An unknown opcode in the buffer.
  TEventPacket ev;
  // append brings in bytes that a load would refuse, so the save has to walk the entries itself
  // before it touches the file on disk.
  DudWriter w;
  w.create(8, 8).op(300).end();
  ev.append(w.bytes.data(), w.bytes.size());
  EXPECT_FALSE(ev.SaveToFile(path, false));
  EXPECT_EQ(test::fileBytes(path), old.bytes);
  // No end opcode.
  TEventPacket open;
  DudWriter noEnd;
  noEnd.create(8, 8);
  open.append(noEnd.bytes.data(), noEnd.bytes.size());
  EXPECT_FALSE(open.SaveToFile(path, false));
  EXPECT_EQ(test::fileBytes(path), old.bytes);
  // A loaded protected file keeps its markers out of any other save.
  DudWriter prot;
  prot.create(8, 8);
  for (int i = 0; i < 16; ++i) prot.marker(i).op(518);
  prot.end();
  TEventPacket p;
  TEventChecker c;
  bool isProt = false;
  ASSERT_TRUE(loadBytes(p, prot.bytes, c, isProt));
  EXPECT_FALSE(p.SaveToFile(path, false));
  EXPECT_EQ(test::fileBytes(path), old.bytes);
  // A folder that does not exist.
  EXPECT_FALSE(p.SaveToFile(dir.file("no/such.dud"), false));
}

TEST(EventPacketSave, ContinuingStepsBackOverTheEnd) {
  const DudWriter w = entries(47);
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  // Takes the two-byte end opcode off, so that new entries can follow, and lowers the entry count
  // from 47 to 46. PushEventFin undoes both.
  ev.AddModeProcedure();
  EXPECT_EQ(ev.writtenLength(), w.bytes.size() - 2);
  EXPECT_EQ(ev.m_eventNum, 46);
  ev.AddModeProcedure();  // no end opcode left: nothing
  EXPECT_EQ(ev.writtenLength(), w.bytes.size() - 2);
  ev.PushEventFin();
  EXPECT_EQ(ev.bytes(), w.bytes);
  EXPECT_EQ(ev.m_eventNum, 47);
  std::vector<Byte> out;
  EXPECT_FALSE(ev.buildFileBytes(true, 0, out));
}

TEST(EventPacketRead, DecodersReadTheirPayloads) {
  DudWriter w;
  // The pen numbers are 256ths: 128 is read as 0.5, 3 * 256 as 3.0 and 64 as 0.25. In the flag
  // value 5 two bits are set, which turn size and edge on and leave trans off.
  DudPen pen{2, 0x12, 0x34, 0x56, 5, 128, 3 * 256, 2 * 256, 64, 512, 768};
  w.create(300, 200);
  // Pressures are 1024ths and signed: 512 is read as 0.5 and -1024 as -1. Coordinates may be
  // negative as well.
  w.stroke(3, pen, {{10, 20, 512}, {11, 22, -1024}, {-5, 7, 1024}});
  w.layerAdd(7).layerAdd(2).two(274, 1, 2).two(274, 1, 1).fill(3, 0xAA, 0xBB, 0xCC);
  w.move(1, -3, 4).rectFill(1, -2, 3, 40, 50, 1, 2, 3).polyFill(2, 4, 5, 6, {{-1, 2}, {3, -4}});
  w.line(pen, 4, 1, 2, 30, 40).line(pen, 9, 0, 0, 1, 1).resize(640, 480, 8).op(520);
  w.small(-2).small(40000).end();
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  TStroke s;
  Single x, y, p;
  Integer a = -1, b = -1, l = -1, dx, dy, rw, rh;
  Cardinal col = 0;
  std::vector<TPoint> pts;
  // PopInstruction moves past the opcode only. If a decoder below were left out or changed places,
  // the next opcode would be read from payload bytes.
  EXPECT_EQ(ev.PopInstruction(), 512);
  ev.PopEventEditCreate(a, b);
  EXPECT_EQ(a, 300);
  EXPECT_EQ(b, 200);
  EXPECT_EQ(ev.PopInstruction(), 3);
  ev.PopEventStrokeBegin(s, x, y, p);
  EXPECT_TRUE(ev.m_ifStroking);
  EXPECT_EQ(s.DrawLayer(), 2);
  EXPECT_EQ(s.DrawColor(), 0x123456u);
  EXPECT_TRUE(s.PenIfSize());
  EXPECT_FALSE(s.PenIfTrans());
  EXPECT_TRUE(s.PenIfEdge());
  EXPECT_FLOAT_EQ(s.PenMin(), 0.5f);
  EXPECT_FLOAT_EQ(s.PenWidth(), 3.0f);
  EXPECT_FLOAT_EQ(s.PenGamma(), 2.0f);
  EXPECT_FLOAT_EQ(s.PenEffect(), 0.25f);
  EXPECT_FLOAT_EQ(s.PenEnv(), 2.0f);
  EXPECT_FLOAT_EQ(s.PenSpeed(), 3.0f);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_FLOAT_EQ(p, 0.5f);
  // The begin has already delivered the first of the three points. The result is true only with
  // the last point, and m_ifStroking drops at the same moment.
  EXPECT_FALSE(ev.PopEventStroke(x, y, p));
  EXPECT_FLOAT_EQ(p, -1.0f);
  EXPECT_TRUE(ev.PopEventStroke(x, y, p));
  EXPECT_EQ(x, -5);
  EXPECT_FALSE(ev.m_ifStroking);
  EXPECT_EQ(ev.PopInstruction(), 256);
  a = 1;
  ev.PopEventLayerAdd(a);  // byte 7: left as it was
  EXPECT_EQ(a, 1);
  EXPECT_EQ(ev.PopInstruction(), 256);
  ev.PopEventLayerAdd(a);
  EXPECT_EQ(a, 2);
  bool vis = true;
  EXPECT_EQ(ev.PopInstruction(), 274);
  ev.PopEventLayerVisible(l, vis);
  EXPECT_FALSE(vis);  // 2 is not 1
  EXPECT_EQ(ev.PopInstruction(), 274);
  ev.PopEventLayerVisible(l, vis);
  EXPECT_TRUE(vis);
  EXPECT_EQ(ev.PopInstruction(), 293);
  ev.PopEventLayerFill(l, col);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(col, 0xAABBCCu);
  EXPECT_EQ(ev.PopInstruction(), 294);
  ev.PopEventLayerMove(l, dx, dy);
  EXPECT_EQ(dx, -3);
  EXPECT_EQ(dy, 4);
  EXPECT_EQ(ev.PopInstruction(), 296);
  ev.PopEventLayerRectFill(l, a, b, rw, rh, col);
  EXPECT_EQ(a, -2);
  EXPECT_EQ(rh, 50);
  EXPECT_EQ(col, 0x010203u);
  EXPECT_EQ(ev.PopInstruction(), 304);
  ev.PopEventLayerPolyFill(l, col, pts);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].y, -4);
  EXPECT_EQ(col, 0x040506u);
  // Puts the stroke in another mode first, so that the change made by mode byte 4 can be seen.
  s.SetDrawMode(DM_PEN);
  EXPECT_EQ(ev.PopInstruction(), 305);
  ev.PopEventLayerLine(s, a, b, rw, rh);
  EXPECT_EQ(s.DrawMode(), DM_BLUR2);
  // For a line the last two outputs are the end point, so rh holds a y coordinate here, not a
  // height.
  EXPECT_EQ(rh, 40);
  EXPECT_EQ(ev.PopInstruction(), 305);
  ev.PopEventLayerLine(s, a, b, rw, rh);
  EXPECT_EQ(s.DrawMode(), DM_BLUR2);  // 9 leaves it
  EXPECT_EQ(ev.PopInstruction(), 514);
  ev.PopEventEditResize(a, b, l);
  EXPECT_EQ(a, 640);
  EXPECT_EQ(l, 8);
  EXPECT_EQ(ev.PopInstruction(), 520);
  ev.PopEventEditCreate2(a, b);
  EXPECT_EQ(a, -2);
  // The sizes of this creation are read as signed 16-bit values, so 40000 arrives as -25536.
  EXPECT_EQ(b, 40000 - 65536);
  EXPECT_EQ(ev.PopInstruction(), 0xFFFF);
  EXPECT_FLOAT_EQ(ev.Progress(), 100.0f);
  EXPECT_FALSE(ev.fault());
  // Reading on past the end: zeros and the fault, never outside the buffer.
  ev.PopEventLayerRectCut(l, a, b, rw, rh);
  EXPECT_TRUE(ev.fault());
  // An exhausted buffer answers with the end opcode, so a loop that waits for it still stops.
  EXPECT_EQ(ev.PopInstruction(), 0xFFFF);
  // 1 says that the bytes asked for are not there, 0 that the position has moved.
  EXPECT_EQ(ev.CheckAndSeek(1), 1);
  ev.EventReset();
  EXPECT_EQ(ev.CheckAndSeek(6), 0);
  EXPECT_EQ(ev.readPosition(), 6u);
  TEventPacket empty;
  // With no length to divide by, an empty packet counts as read to the end.
  EXPECT_FLOAT_EQ(empty.Progress(), 100.0f);
}

TEST(EventPacketRead, StrokeOfNoPointsEndsAtItsFirst) {
  DudWriter w;
  // One point means a count of 0 further points. The begin has to close the stroke itself, or the
  // caller would read the fill entry as a point.
  w.create(8, 8).stroke(0, DudPen{}, {{1, 1, 100}}).fill(0, 1, 2, 3).end();
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  ev.CheckAndSeek(6);
  TStroke s;
  Single x, y, p;
  EXPECT_EQ(ev.PopInstruction(), 0);
  ev.PopEventStrokeBegin(s, x, y, p);
  EXPECT_FALSE(ev.m_ifStroking);
  EXPECT_EQ(ev.PopInstruction(), 293);
}

TEST(EventPacketRead, ManyPolygonPointsLoad) {
  std::vector<TPoint> pts;
  // 40000 points lie above 32767, so the count has its top bit set and still has to be read as
  // positive. The last x is 39999 % 97 = 35.
  for (int i = 0; i < 40000; ++i) pts.push_back({i % 97, i % 89});
  DudWriter w;
  w.create(100, 100).polyFill(0, 1, 2, 3, pts).end();
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  ev.CheckAndSeek(6);
  EXPECT_EQ(ev.PopInstruction(), 304);
  Integer l;
  Cardinal col;
  std::vector<TPoint> got;
  ev.PopEventLayerPolyFill(l, col, got);
  EXPECT_EQ(got.size(), 40000u);
  EXPECT_EQ(got[39999].x, 39999 % 97);
  EXPECT_EQ(ev.PopInstruction(), 0xFFFF);
}

TEST(EventPacketRead, CutAtTheReadPositionCountsWhatIsLeft) {
  const DudWriter w = entries(10);
  TEventPacket ev;
  TEventChecker c;
  bool prot = false;
  ASSERT_TRUE(loadBytes(ev, w.bytes, c, prot));
  // Stops after the create and three colours, at byte 21. The cut drops the other five colours and
  // the end, leaving 4 of 10 entries; a new end makes the buffer loadable again.
  ev.CheckAndSeek(6 + 5 * 3);
  ev.cutAtReadPosition();
  EXPECT_EQ(ev.m_eventNum, 4);
  EXPECT_EQ(ev.writtenLength(), 6u + 15u);
  ev.PushEventFin();
  EXPECT_TRUE(loads(ev.bytes()));
}

TEST(EventPacketTable, MarkersAreNoOpcodes) {
  // If a marker word were also an opcode, the reader could not tell a marker from the start of an
  // entry.
  for (int i = 0; i < kLegacyMarkerCount; ++i) {
    EXPECT_EQ(legacyOpcode(legacyMarkerWords()[i]), nullptr);
    EXPECT_EQ(legacyMarkerIndex(legacyMarkerWords()[i]), i);
  }
  EXPECT_EQ(legacyMarkerIndex(512), -1);
  ASSERT_NE(legacyOpcode(305), nullptr);
  EXPECT_EQ(legacyOpcode(305)->fixed, 27);
  EXPECT_EQ(legacyOpcode(6), nullptr);
  EXPECT_EQ(legacyOpcode(0xFFFE), nullptr);
}

}  // namespace
}  // namespace vg
