// The player on hand-made streams: start results, version rules, packet cases, malformed
// streams and the mends; and the paper writers of the recorder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "core/patternHeader.h"
#include "codec/lh5.h"

#include "eventFixtures.h"
#include "eventReplayFixture.h"

namespace vg::test {
namespace {

// Operations of later parts of the program, as a spy: every call is logged and answered with
// the configured result.
struct SpyOps : IReplayOperations {
  // The answer given by the operations that return one; a test sets it to false to play a failing
  // operation.
  bool result = true;
  bool throwInGroup = false;
  std::vector<std::string> log;
  // The log text puts code, size, place and version in a fixed order, which the tests compare word
  // for word.
  bool eventEditResize(TPaper&, Byte code, Integer w, Integer h, pgType place,
                       Integer ver) override {
    log.push_back("resize " + std::to_string(code) + " " + std::to_string(w) + "x" +
                  std::to_string(h) + " " + std::to_string(place) + " " + std::to_string(ver));
    return result;
  }
  bool eventEditResolution(TPaper&, Byte code, Integer, Integer, Integer ver) override {
    log.push_back("resolution " + std::to_string(code) + " " + std::to_string(ver));
    return result;
  }
  bool eventEditCrop(TPaper&, Byte code, Integer idx, const sBox&, Integer) override {
    log.push_back("crop " + std::to_string(code) + " " + std::to_string(idx));
    return result;
  }
  void setInitialRuler(TPaper&, Word ver) override {
    log.push_back("ruler " + std::to_string(ver));
  }
  // Unlike the other operations this one logs nothing. It asks for zero payload bytes, or throws
  // when the test wants to see an exception cross the player.
  bool playGroup(CEventPlayer& p, SEventHdr) override {
    if (throwInGroup) throw std::runtime_error("document failure");
    return p.readPayload(nullptr, 0) && result;
  }
};

// The installed operations are shared by the whole program, so the destructor removes them and the
// next test starts without a spy. The shared pointer kept here leaves the log readable for as long
// as the scope lives.
struct OpsScope {
  explicit OpsScope(std::shared_ptr<SpyOps> s) : spy(std::move(s)) { installReplayOperations(spy); }
  ~OpsScope() { installReplayOperations(nullptr); }
  std::shared_ptr<SpyOps> spy;
};

// A document whose player holds the bytes and has been started.
struct Played {
  // events is the event count handed over with the bytes. Tests that append an event later pass a
  // count that already includes it. If no player comes back, start reads ersErrOther.
  explicit Played(const StreamBuilder& b, Cardinal events = 1) {
    player = loadStream(doc, b.bytes, events);
    start = player ? player->startPlaying() : ersErrOther;
  }
  eEvPlayStat step() { return playEventStep(*doc.paper); }
  // Bytes the start's packet check never saw (the handlers check them again).
  void append(const std::vector<Byte>& tail) {
    player->writeDataEx(tail.data(), Cardinal(tail.size()));
  }
  // Declared ahead of doc, so the hooks exist before the document is built and are destroyed after
  // it.
  EventHooks hooks;
  ReplayDoc doc;
  // Not freed here. Once playing has been stopped the document has no player any more, so this
  // pointer must not be used after that.
  CEventPlayer* player = nullptr;
  eEvStartStat start = ersErrOther;
};

// Copies the points in their memory layout, which is the form in which they follow the header of a
// point packet.
std::vector<Byte> points(std::initializer_list<SStrokeData> pts) {
  std::vector<Byte> b(pts.size() * sizeof(SStrokeData));
  std::memcpy(b.data(), pts.begin(), b.size());
  return b;
}

// A stroke on layer 0: begin {82, 0}, then the given point packets.
StreamBuilder& stroke(StreamBuilder& b, Word layer = 0) {
  // Writes the begin packet only and hands the builder back, so the caller chains the point
  // packets on. In those the group is 18 and the code is the number of points.
  return b.pkt(82, 0, SEvStrokeTarget{layer, 0});
}

// ---- start ----

TEST(EventPlayer, StartResults) {
  {
    StreamBuilder b;
    b.pkt(0, 0, SEvAppStat{6, 711, 0, 0, 0}).pkt(2, 254);
    Played p(b);
    EXPECT_EQ(p.start, ersErrOther);  // a stream begins with a new paper
    EXPECT_FALSE(p.player->isPlaying());
  }
  {
    // No bytes and no events give a result of their own, apart from the one for a stream that
    // begins wrongly.
    Played p(StreamBuilder{}, 0);
    EXPECT_EQ(p.start, ersErrQuery);
  }
  {
    StreamBuilder b;
    // A single creation is enough to start. The start plays it, so the paper has its size before
    // the first step.
    b.creation();
    Played p(b);
    EXPECT_EQ(p.start, ersOK);
    EXPECT_EQ(p.doc.paper->PaperSize(), (sSize{32, 24}));
    EXPECT_FALSE(p.player->fileProtected);
  }
}

// Writes the bytes as an event file.
std::string eventFile(const std::string& name, const std::vector<Byte>& bytes, Cardinal events,
                      Integer version = -1) {
  CEventRecorder rec(nullptr);
  EXPECT_TRUE(rec.start(nullptr, nullptr, 8, 8));
  rec.continueRecording();
  rec.writeDataEx(bytes.data(), Cardinal(bytes.size()));
  // Raw bytes bring no bookkeeping with them, so the end of the last whole event and the number of
  // events are set by hand before the save.
  rec.topEventPos = rec.curLength;
  rec.eventCnt = events;
  const std::string path = tempPath(name);
  EXPECT_TRUE(saveEventFile(path, rec, false, true, version, -1));
  return path;
}

TEST(EventPlayer, StartFromFilesTakesVersionAndProtection) {
  EventHooks hooks;
  StreamBuilder b;
  // Three packets but two events: packets of group 0 only set status for the event that follows,
  // so the creation and the canvas colour are what counts.
  b.creation().pkt(0, 12, Word(0x8000)).pkt(2, 1, Cardinal(0x102030));
  {
    const std::string path = eventFile("old.zv6", b.bytes, 2, 0x35);
    ReplayDoc d;
    EXPECT_EQ(d.paper->StartEventPlaying(path), ersErrVersion);
    std::filesystem::remove(path);
  }
  {
    ReplayDoc d;
    EXPECT_EQ(d.paper->StartEventPlaying(tempPath("missing.zv6")), ersErrFile);
  }
  const std::string path = eventFile("locked.zv6", b.bytes, 2);
  ReplayDoc d;
  // A locked file can still be played. The start hands the protection on to the paper, and the
  // colour check shows that the second event was reached.
  ASSERT_EQ(d.paper->StartEventPlaying(path), ersOK);
  EXPECT_TRUE(d.paper->LockedMode());
  EXPECT_EQ(playToEnd(*d.paper), epsEnd);
  EXPECT_EQ(d.paper->CanvasColor(), 0x102030u);
  std::filesystem::remove(path);
}

// ---- versions ----

TEST(EventPlayer, VersionTables) {
  StreamBuilder plain;
  // No version packet stands in front of this creation, so the player falls back to application
  // version 200.
  plain.pkt(2, 8, Integer(8), Integer(8), Integer(8), Integer(8), Integer(72), Cardinal(0xFFFF),
            Cardinal(0));
  Played p(plain);
  ASSERT_EQ(p.start, ersOK);
  EXPECT_EQ(p.player->getAppVersion(), 200);
  std::string ext;
  // The values sit on both sides of two limits: 0x0F and 0x10 part .zvs from .zv3, 0x4F and 0x50
  // part .zv5 from .zv6.
  for (const auto& [v, e] : {std::pair<Byte, const char*>{0x0F, ".zvs"},
                             {0x10, ".zv3"},
                             {0x4F, ".zv5"},
                             {0x50, ".zv6"}}) {
    p.player->fileVersion = v;
    EXPECT_EQ(p.player->getPlayFileVersion(ext), v);
    EXPECT_EQ(ext, e);
  }
  StreamBuilder b;
  b.creation();
  Played q(b);
  EXPECT_EQ(q.player->getAppVersion(), 1311);
  EXPECT_FLOAT_EQ(q.player->getPlayProgress(), 100.0f);
  // With no events there is nothing to divide by, and the progress is 0. The older TEventPacket
  // answers 100 for its empty buffer.
  q.player->eventCnt = 0;
  EXPECT_FLOAT_EQ(q.player->getPlayProgress(), 0.0f);
}

TEST(EventPlayer, BindVersionAndInitialRulerFollowTheApplicationVersion) {
  struct Row {
    Word major, minor;
    Cardinal bind;
    bool ruler;
  };
  // The rows surround each limit. The binding changes between 5/400 and 5/401 and between 6/507
  // and 6/508; 4/900 shows that a large minor number does not make up for a lower major one. The
  // ruler needs a minor number of 405 even under major 6, so 6/404 has none.
  for (const Row r :
       {Row{5, 400, 0x30003, false}, Row{5, 401, 0x70000, false}, Row{5, 404, 0x70000, false},
        Row{5, 405, 0x70000, true}, Row{4, 900, 0x30003, false}, Row{6, 404, 0x70000, false},
        Row{6, 507, 0x70000, true}, Row{6, 508, 0xC0000, true}, Row{6, 711, 0xC0000, true}}) {
    SCOPED_TRACE(std::to_string(r.major) + "/" + std::to_string(r.minor));
    // A new spy for each row, so the log size below counts this start alone: one ruler call or
    // nothing.
    OpsScope ops(std::make_shared<SpyOps>());
    StreamBuilder b;
    b.creation(r.major, r.minor);
    Played p(b);
    ASSERT_EQ(p.start, ersOK);
    EXPECT_EQ(p.doc.paper->LayerBindVersion(), r.bind);
    EXPECT_EQ(ops.spy->log.size(), r.ruler ? 1u : 0u);
  }
}

TEST(EventPlayer, GradientOfOlderRecordingsIsRebuilt) {
  // Under major version 2 the rebuilt minors are not one range: 81, 98 and 99 are rebuilt, while
  // 82, 97 and 100 keep what was recorded.
  for (const auto& [minor, rebuilt] : {std::pair<Word, bool>{81, true},
                                       {98, true},
                                       {99, true},
                                       {82, false},
                                       {97, false},
                                       {100, false}}) {
    StreamBuilder b;
    b.creation(2, minor);
    // Three slots of 24 bytes make 72, the length announced in the gradient record. slotMaxIdx is
    // the highest index, so one is added to get the count: 3 as recorded, 2 after a rebuild.
    std::vector<Byte> slots(3 * 24, 7);
    b.pkt(0, 40, SEvGradType{0, 0, 0, 0, 0, Word(slots.size()), 0}).raw(slots.data(), slots.size());
    b.pkt(2, 1, Cardinal(0));
    Played p(b, 2);
    ASSERT_EQ(p.start, ersOK);
    ASSERT_EQ(p.step(), epsContinue);
    EXPECT_EQ(p.player->getPlayGradGroup()->slotMaxIdx() + 1, rebuilt ? 2 : 3) << minor;
  }
}

// ---- packet cases ----

TEST(EventPlayer, PaperPacketsReachTheirOperations) {
  auto spy = std::make_shared<SpyOps>();
  OpsScope ops(spy);
  StreamBuilder b;
  b.creation();
  b.pkt(2, 37, Byte(3), Byte(2), Integer(40), Integer(30));
  b.pkt(2, 9, Word(515), Integer(40), Integer(30));
  Played p(b, 3);
  // The start has already played the creation, so the first step plays the resize. That is also
  // why the ruler call comes first in the log.
  ASSERT_EQ(p.step(), epsContinue);
  EXPECT_TRUE(p.player->playUpdt.has(updtSize));
  ASSERT_EQ(p.step(), epsContinue);
  EXPECT_EQ(spy->log,
            (std::vector<std::string>{"ruler 1", "resize 37 40x30 3 2", "resolution 9 515"}));
  // A crop that fails still asks for its updates.
  StreamBuilder c;
  c.creation().pkt(2, 36, Word(0), Word(1), Integer(0), Integer(0), Integer(4), Integer(4));
  spy->result = false;
  Played q(c, 2);
  EXPECT_EQ(q.step(), epsError);
  EXPECT_TRUE(q.player->playUpdt.has(updtSize) && q.player->playUpdt.has(updtRulerImage));
}

TEST(EventPlayer, InfoPackets) {
  SEvInfoSysTime t{2026, 12, 1, 14, 6, 7, 8, 9};
  StreamBuilder b;
  b.creation();
  // The length of an info packet stands in front of its data. The second one has the time's code
  // but only 4 bytes, and must not overwrite the time taken from the first.
  b.pkt(1, 17, Cardinal(16), t);
  b.pkt(1, 17, Cardinal(4), Cardinal(0xAAAAAAAA));  // not a time: skipped whole
  b.pkt(1, 99, Cardinal(0));                        // length 0: the four length bytes only
  b.pkt(2, 1, Cardinal(0x445566));
  Played p(b, 2);
  // One step runs through all three info packets and ends with the colour, so the count of 2
  // covers only the creation and the colour.
  ASSERT_EQ(p.step(), epsContinue);
  EXPECT_EQ(std::memcmp(&p.player->cache.infoSysTime, &t, 16), 0);
  EXPECT_EQ(p.doc.paper->CanvasColor(), 0x445566u);
  // Ends exactly at the last byte, which holds only if each info packet was skipped by its own
  // length.
  EXPECT_EQ(p.player->playTopPos, p.player->curLength);
}

TEST(EventPlayer, StrokeCases) {
  // A one-point closing packet in wait mode ends the stroke in the same step.
  {
    StreamBuilder b;
    b.creation();
    const auto one = points({{10, 10, 0.5f}});
    stroke(b).pkt(18, 1).raw(one.data(), one.size());
    Played p(b, 2);
    p.player->setPlayWait(true);
    ASSERT_EQ(p.player->playEventSingle(), epsContinue);
    EXPECT_FALSE(p.player->evEnbStat.has(enbPlayStroke));
    // The begin packet and its points together are one event; the other is the creation.
    EXPECT_EQ(p.player->playEventCnt, 2u);
  }
  // Points without a begin start a stroke on the active layer; a shape stroke ends with the
  // smoothing back on.
  {
    StreamBuilder b;
    b.creation();
    const auto pts = points({{4, 4, 0.5f}, {12, 6, 0.7f}, {20, 9, 0.f}});
    b.pkt(18, 3).raw(pts.data(), pts.size());
    // Group 83 begins a shape stroke, where 82 begins an ordinary one. Both are followed by the
    // same kind of point packet.
    b.pkt(83, 0, SEvStrokeTarget{0, 0}).pkt(18, 3).raw(pts.data(), pts.size());
    Played p(b, 3);
    ASSERT_EQ(p.step(), epsContinue);
    EXPECT_EQ(p.player->playStroke->m_drawLayer, 0);
    ASSERT_EQ(p.step(), epsContinue);
    EXPECT_EQ(p.doc.paper->getStrokeMngr6()->InterpolateMode(), simBSpline);
    EXPECT_FALSE(p.player->playStroke->m_bDrawShape);
  }
}

// A nib image packet (codes 44, 74, 179) of a w x h image.
std::vector<Byte> nibPacket(Byte code, Cardinal serial, Integer w, Integer h) {
  // The sample bytes wrap at 256, so i = 7 gives 259 - 256 = 3, and the image is not one flat
  // value.
  std::vector<Byte> img(std::size_t(w) * std::size_t(h));
  for (std::size_t i = 0; i < img.size(); ++i) img[i] = Byte(i * 37);
  std::size_t bufSize = 65536;
  Byte* buf = static_cast<Byte*>(std::malloc(bufSize));
  // Buffer and size are passed by address, so buf is read and freed only as it stands after this
  // call.
  const Cardinal packed = lh5Compress(img.data(), img.size(), &buf, &bufSize);
  std::vector<Byte> data(buf, buf + packed);
  std::free(buf);
  // The data is padded to an even length. The header keeps both numbers: 27 packed bytes, for
  // instance, would be stored as 28.
  if (data.size() & 1) data.push_back(0);
  Byte head[40] = {};
  const Word zoom = 100;
  const Cardinal raw = Cardinal(img.size()), stored = Cardinal(data.size());
  std::memcpy(head, &serial, 4);
  std::memcpy(head + 4, &zoom, 2);
  std::memcpy(head + 20, &w, 4);
  std::memcpy(head + 24, &h, 4);
  std::memcpy(head + 28, &raw, 4);
  std::memcpy(head + 32, &packed, 4);
  std::memcpy(head + 36, &stored, 4);
  StreamBuilder b;
  b.pkt(0, code).raw(head, sizeof head).raw(data.data(), data.size());
  return b.bytes;
}

TEST(EventPlayer, StatusAndResourceCases) {
  StreamBuilder b;
  b.creation();
  Played p(b);
  ASSERT_EQ(p.start, ersOK);
  CEventPlayer& pl = *p.player;
  // Plays one packet by itself: it is written at the end, the play position is set to its first
  // byte, and playPacket reads it without a step or an event count around it.
  auto play = [&](const std::vector<Byte>& bytes) {
    const Cardinal at = pl.curLength;
    pl.writeDataEx(bytes.data(), Cardinal(bytes.size()));
    pl.playTopPos = at;
    SEventHdr hdr;
    return pl.playPacket(hdr);
  };
  // A background packet that changes nothing shown asks for nothing.
  pl.playUpdt.clear();
  ASSERT_TRUE(play(StreamBuilder{}.pkt(0, 3, SEvBgColor{{1, 2, 3}, 0}).bytes));
  EXPECT_TRUE(pl.playUpdt.empty());
  // The first byte of the packet is the lowest byte of the colour, so 1, 2, 3 becomes 0x030201.
  EXPECT_EQ(pl.playStroke->m_bgCol, 0x030201u);
  // A brush packet changes its one field.
  const TBrushParam before = p.doc.paper->getStrokeMngr6()->Parameter();
  ASSERT_TRUE(play(StreamBuilder{}.pkt(0, 148, Single(0.25f)).bytes));
  TBrushParam after = p.doc.paper->getStrokeMngr6()->Parameter();
  const Single hardness = after.hardness;
  EXPECT_FLOAT_EQ(hardness, 0.25f);
  // With the old hardness put back, the whole record has to match byte for byte, which shows that
  // no other field was touched.
  after.hardness = before.hardness;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  ASSERT_TRUE(play(StreamBuilder{}.pkt(0, 178, Integer(777)).bytes));
  EXPECT_EQ(p.doc.paper->getStrokeMngr6()->JitterSeed(), 777);
  // Nibs: a version-6 nib reaches the engine with its pyramid; a serial is sent once.
  ASSERT_TRUE(play(nibPacket(179, 31, 7, 5)));
  ASSERT_NE(pl.playNibRipmap(), nullptr);
  // The brush record is packed: its fields are read by value.
  const TNibRipmap* lent = p.doc.paper->getStrokeMngr6()->Parameter().nibPatternRipmap;
  const Single patternWidth = p.doc.paper->getStrokeMngr6()->Parameter().nibPatternWidth;
  EXPECT_EQ(lent, pl.playNibRipmap());
  EXPECT_FLOAT_EQ(patternWidth, 7.0f);
  EXPECT_FALSE(play(nibPacket(179, 31, 7, 5)));
  // A nib that has already been sent is chosen by its serial, 31, without its image. An unknown
  // serial fails, as the malformed rows below show.
  ASSERT_TRUE(play(StreamBuilder{}.pkt(0, 180, SEvPenShapeID{31, 0, 100, 0, 0, 0, 7, 5}).bytes));
  // A version-4 image fills its nib-id cache, a version-5 one does not.
  ASSERT_TRUE(play(nibPacket(44, 32, 4, 4)));
  EXPECT_EQ(pl.cache.pen4ShapeID.serial, 32u);
  ASSERT_TRUE(play(nibPacket(74, 33, 4, 4)));
  EXPECT_TRUE(pl.evEnbStat.has(enbPen5ShapeID));
  EXPECT_EQ(pl.cache.pen5ShapeID.serial, 0u);
  // An image nib without image bytes fails.
  std::vector<Byte> empty = nibPacket(179, 34, 4, 4);
  // The packet has two bytes of group and code, then the 40-byte header. Zeroing 8 bytes at offset
  // 32 clears the packed and the stored size; the cut at 42 leaves the header alone.
  std::memset(empty.data() + 2 + 32, 0, 8);
  EXPECT_FALSE(play(std::vector<Byte>(empty.begin(), empty.begin() + 42)));
  // Version-4 stroke parameters are kept and leave the level alone.
  ASSERT_TRUE(
      play(StreamBuilder{}.pkt(0, 60, SEvPen4StrokeParam{3, 80, 0, 100, 10, 0, 0, 0}).bytes));
  EXPECT_EQ(pl.cache.pen4StrokeParam.opaque, 80);
  EXPECT_EQ(p.doc.paper->getActPaintLevel(), PAINT_LEVEL_kX6);
  // Font text of 0, 1 and 3 bytes: no whole character is an empty text, an odd byte is dropped.
  for (const auto& [len, text] :
       std::vector<std::pair<Word, std::u16string>>{{0, u""}, {1, u""}, {3, u"a"}}) {
    std::vector<Byte> bytes = StreamBuilder{}.pkt(0, 33, len).bytes;
    // Characters are two bytes, low byte first. Three bytes 'a', 0, 0 hold one whole character and
    // one left over; a single byte holds none.
    for (Word i = 0; i < len; ++i) bytes.push_back(i == 0 ? 'a' : 0);
    ASSERT_TRUE(play(bytes)) << len;
    EXPECT_EQ(pl.cache.fontText, text) << len;
  }
}

// ---- malformed streams and mends ----

TEST(EventPlayer, MalformedPacketsEndTheStepAndTheDocumentStillPaints) {
  const auto two = points({{4, 4, 0.5f}, {9, 9, 0.5f}});
  const auto nan = points({{4, 4, 0.5f}, {std::nanf(""), 9, 0.5f}});
  struct Row {
    const char* name;
    std::vector<Byte> tail;
  };
  std::vector<Row> rows;
  // Keeps the tail only. Each row is later appended behind a good creation, so what fails is the
  // tail.
  auto add = [&](const char* name, const StreamBuilder& b) { rows.push_back({name, b.bytes}); };
  add("cut colour", StreamBuilder{}.pkt(2, 1, Word(1)));
  add("cut create", StreamBuilder{}.pkt(2, 8, Integer(8), Integer(8)));
  add("zero points", StreamBuilder{}.pkt(82, 0, SEvStrokeTarget{0, 0}).pkt(18, 0));
  add("17 points",
      StreamBuilder{}.pkt(82, 0, SEvStrokeTarget{0, 0}).pkt(18, 17).raw(two.data(), two.size()));
  // The packet announces three points and brings two.
  add("cut points",
      StreamBuilder{}.pkt(82, 0, SEvStrokeTarget{0, 0}).pkt(18, 3).raw(two.data(), two.size()));
  add("non-finite point",
      StreamBuilder{}.pkt(82, 0, SEvStrokeTarget{0, 0}).pkt(18, 2).raw(nan.data(), nan.size()));
  add("missing layer",
      StreamBuilder{}.pkt(82, 0, SEvStrokeTarget{7, 0}).pkt(18, 2).raw(two.data(), two.size()));
  add("overlong info", StreamBuilder{}.pkt(1, 17, Cardinal(1000), Cardinal(0)));
  add("cut colour range", StreamBuilder{}.pkt(0, 136, Integer(8), Cardinal(0)));
  // The length is 15 below the largest signed 32-bit value, so adding it to a read position can
  // overflow. A check has to compare it with the bytes left instead.
  add("overlong colour range", StreamBuilder{}.pkt(0, 136, Integer(0x7FFFFFF0), Cardinal(0)));
  add("cut brush field", StreamBuilder{}.pkt(0, 145, Word(0)));
  // The colour is there because a target is only status: the missing object 9 matters once an
  // event wants to use it.
  add("missing target",
      StreamBuilder{}.pkt(0, 9, SEvTrgtObjEx{9, 0, 0, 0, 0}).pkt(2, 1, Cardinal(0)));
  add("unknown nib", StreamBuilder{}.pkt(0, 180, SEvPenShapeID{99, 0, 100, 0, 0, 0, 9, 9}));
  add("empty gradient", StreamBuilder{}.pkt(0, 40, SEvGradType{}));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StreamBuilder b;
    b.creation();
    Played p(b, 2);
    ASSERT_EQ(p.start, ersOK);
    p.append(r.tail);
    EXPECT_EQ(p.step(), epsError);
    // The document is still whole and paints.
    ReplayDoc& d = p.doc;
    // Paints a stroke through the same document by hand. Several rows fail with a stroke already
    // begun, so the failed step must not leave the stroke engine in a state that blocks a new one.
    d.brush(brushOf(1, 5));
    TStrokePacket pk{siBeginStroke, 5, 5, 0.8f, 0};
    d.paper->eventStrokeBegin6(&d.stroke, pk, false);
    pk = {siStroking, 20, 12, 0.8f, 0};
    d.paper->eventStrokeAdd6(&d.stroke, pk, false);
    sBox box;
    d.paper->eventStrokeEnd6(&d.stroke, box, false);
    EXPECT_GT(box.w, 0);
  }
}

TEST(EventPlayer, CreationSizesAreChecked) {
  // One size with no area and one that is too large; both are turned down by the start, before any
  // step.
  for (const Integer side : {0, 20000}) {
    StreamBuilder b;
    b.creation(6, 711, side, side);
    Played p(b);
    EXPECT_EQ(p.start, ersErrOther) << side;
  }
}

TEST(EventPlayer, ZoomZeroPatternFails) {
  Byte rec[160] = {};
  const Cardinal serial = 5;
  std::memcpy(rec, &serial, 4);
  SPatternHeader hdr{};
  hdr.recKind = kPatternRecordKind;
  hdr.patKind = 1;
  // The record starts with the serial, and the pattern header is copied in at byte 12. Both
  // streams share each other value, so the first failure is due to the zoom alone.
  hdr.zoom = 0;
  hdr.dpi = 600;
  hdr.line = 60;
  hdr.percent = 30;
  std::memcpy(rec + 12, &hdr, sizeof hdr);
  StreamBuilder b;
  b.creation().pkt(0, 36).raw(rec, sizeof rec).pkt(2, 1, Cardinal(0));
  Played p(b, 2);
  EXPECT_EQ(p.step(), epsError);
  hdr.zoom = 100;
  std::memcpy(rec + 12, &hdr, sizeof hdr);
  StreamBuilder c;
  c.creation().pkt(0, 36).raw(rec, sizeof rec).pkt(2, 1, Cardinal(0));
  Played q(c, 2);
  EXPECT_EQ(q.step(), epsContinue);
  EXPECT_EQ(q.player->curPlayTone(), 0);
}

TEST(EventPlayer, DocumentFailureEndsTheStep) {
  auto spy = std::make_shared<SpyOps>();
  spy->throwInGroup = true;
  OpsScope ops(spy);
  StreamBuilder b;
  b.creation().pkt(4, 1, Cardinal(0));
  Played p(b, 2);
  // The exception thrown by the spy has to end inside the step and come out as an ordinary error
  // result, with the layers still in place.
  EXPECT_EQ(p.step(), epsError);
  EXPECT_NE(p.doc.paper->getLayer(0), nullptr);
}

// A stop asked for from inside a running step waits for the step.
struct StopHost : IEventPlayHost {
  TPaper* paper = nullptr;
  int calls = 0;
  void processPlayEvents() override {
    // The second call comes while the stroke is still being played. The change is accepted with
    // true at once but carried out only when the step is over.
    if (++calls == 2) {
      EXPECT_TRUE(changeToEventAppendMode(*paper, false));
    }
  }
};

TEST(EventPlayer, StopFromInsideAStepWaitsForIt) {
  StreamBuilder b;
  b.creation();
  const auto pts = points({{4, 4, 0.5f}, {12, 6, 0.7f}, {20, 9, 0.6f}, {24, 12, 0.6f}});
  stroke(b).pkt(18, 4).raw(pts.data(), pts.size());
  b.pkt(2, 1, Cardinal(0x123456));
  Played p(b, 3);
  StopHost host;
  host.paper = p.doc.paper.get();
  p.player->host = &host;
  EXPECT_EQ(p.step(), epsContinue);
  // One call for each of the four points, two of them after the stop was asked for.
  EXPECT_EQ(host.calls, 4);  // every point was played
  EXPECT_EQ(eventPlayerOf(*p.doc.paper), nullptr);
  // The creation and the stroke remain. The colour event behind them was not played and is not
  // part of the recording that goes on.
  EXPECT_EQ(p.doc.rec().eventCnt, 2u);
  EXPECT_TRUE(p.doc.rec().isRecording());
}

TEST(EventPlayer, LoadedStreamGoesOnRecordingInAppendMode) {
  // What the document reader does after loading a document's event data.
  StreamBuilder b;
  b.creation().pkt(2, 1, Cardinal(0x445566));
  EventHooks hooks;
  ReplayDoc d(32, 24);
  ASSERT_NE(loadStream(d, b.bytes, 2), nullptr);
  // Needs no start and no step: the loaded events are taken over as they are, and the next edit
  // becomes event 3.
  ASSERT_TRUE(changeToEventAppendMode(*d.paper, true));
  EXPECT_EQ(d.rec().eventCnt, 2u);
  d.paper->EventEditPC(0x010203, true);
  EXPECT_EQ(d.rec().eventCnt, 3u);
  EXPECT_EQ(d.rec().topEventPos, d.rec().curLength);
}

TEST(EventPlayer, DocumentEventDataGoesOnRecording) {
  EventHooks hooks;
  ReplayDoc saved(32, 24);
  saved.paper->EventEditPC(0x102030, true);
  TMemoryStream file;
  ASSERT_EQ(writeDocEventData(file, saved.rec(), nullptr), kEvdOk);
  ReplayDoc loaded(32, 24);
  // Writing left the position at the end, so the stream is wound back before it is read.
  file.seek(0);
  ASSERT_EQ(appendDocEventData(*loaded.paper, file, nullptr), kEvdOk);
  EXPECT_EQ(loaded.player(), nullptr);
  EXPECT_EQ(loaded.rec().eventCnt, saved.rec().eventCnt);
  loaded.paper->EventEditPC(0x405060, true);
  EXPECT_EQ(loaded.rec().eventCnt, saved.rec().eventCnt + 1);
  // Damaged data leaves the document's own recording.
  std::vector<Byte> bad = file.bytes();
  bad[0] ^= 0xFF;
  TMemoryStream damaged(bad);
  ReplayDoc other(32, 24);
  const Cardinal before = other.rec().eventCnt;
  EXPECT_NE(appendDocEventData(*other.paper, damaged, nullptr), kEvdOk);
  EXPECT_EQ(other.player(), nullptr);
  // A failed read puts the stream back to where it began, and the document keeps its own event
  // count.
  EXPECT_EQ(damaged.position(), 0);
  EXPECT_EQ(other.rec().eventCnt, before);
}

// ---- writers ----

TEST(EventPaperWriters, LayoutsAndMarks) {
  RecorderFixture f;
  // Remembering the length before each call lets walk list just the packets of that call. Status
  // packets may come first, so the packet under test is the last one.
  Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventCreatePaperEx(10, 20, 10, 20, 72, true, true, 1));
  auto ps = walk(f.rec, mark, f.rec.curLength);
  ASSERT_EQ(ps.back().hdr, (SEventHdr{2, 8}));
  // Five 4-byte integers fill bytes 0 to 19, so the two flags stand at 20 and 21. They are stored
  // inverted: true gives 0 and false gives 255.
  EXPECT_EQ(ps.back().payload[20], 0);
  EXPECT_EQ(ps.back().payload[21], 0);
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventCreatePaperEx(10, 20, 10, 20, 72, false, false, 1));
  ps = walk(f.rec, mark, f.rec.curLength);
  EXPECT_EQ(ps.back().payload[20], 255);
  EXPECT_EQ(ps.back().payload[21], 255);
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventResize(30, 40, pgtT, 0x1234));
  ps = walk(f.rec, mark, f.rec.curLength);
  EXPECT_EQ(ps.back().payload[0], pgtT);
  // Only the low byte of the version is stored, so 0x1234 leaves 0x34.
  EXPECT_EQ(ps.back().payload[1], 0x34);
  // A resolution change without text layers: status and the packet only.
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventResolutionHQ2(30, 40, 2));
  for (const Packet& p : walk(f.rec, mark, f.rec.curLength))
    EXPECT_TRUE(p.hdr.group == 0 ? p.hdr.code != 46 && p.hdr.code != 47 : p.hdr.code == 39);
  // The begin event carries the time.
  mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventBegin());
  ps = walk(f.rec, mark, f.rec.curLength);
  ASSERT_GE(ps.size(), 2u);
  // The time packet has to stand directly in front of the begin event.
  EXPECT_EQ(ps[ps.size() - 2].hdr, (SEventHdr{1, 17}));
  EXPECT_EQ(ps.back().hdr, (SEventHdr{2, 254}));
  const SEvInfoSysTime t = f.rec.cache.infoSysTime;
  // Read from the clock of the machine, so only a lower bound for the year and the range 0 to 6
  // for the weekday can be checked.
  EXPECT_GE(t.wYear, 2024);
  EXPECT_LE(t.wDayOfWeek, 6);
  // The visibility writer always asks for the target again.
  f.rec.evEnbStat.set(enbTrgtObj);
  // The bit set before the call marks the target as already sent; the writer clears it, so the
  // next event sends the target again. Further down the bit is cleared even though the write
  // itself fails.
  ASSERT_TRUE(f.rec.pushEventGlobalVis(0, 1, 24));
  EXPECT_FALSE(f.rec.evEnbStat.has(enbTrgtObj));
  // After the end mark nothing more is written.
  ASSERT_TRUE(f.rec.pushEventFin());
  EXPECT_FALSE(f.rec.pushEventPaperColor(0));
  f.rec.evEnbStat.set(enbTrgtObj);
  EXPECT_FALSE(f.rec.pushEventGlobalVis(0, 1, 24));
  EXPECT_FALSE(f.rec.evEnbStat.has(enbTrgtObj));
  EXPECT_TRUE(f.rec.pushEventCreatePaper(1, 1, 1, 1));  // true when not recording
}

TEST(EventPaperWriters, DocumentRecordsItsEdits) {
  EventHooks hooks;
  ReplayDoc d(40, 30);
  d.paper->EventEditPC(0xABCDEF, true);
  std::vector<SEventHdr> closing;
  for (const Packet& p : walk(d.rec(), 0, d.rec().curLength))
    if (p.hdr.group != 0) closing.push_back(p.hdr);
  EXPECT_EQ(closing, (std::vector<SEventHdr>{{2, 8}, {1, 17}, {2, 254}, {2, 1}}));
  // Four closing packets but three events: the time packet {1, 17} belongs to the begin event and
  // is not counted.
  EXPECT_EQ(d.rec().eventCnt, 3u);
}

}  // namespace
}  // namespace vg::test
