// The ruler packets (group 14) and the ruler attribute (0/80): the writers' bytes, and their
// replay against a call-logging stand-in for the ruler library's operations.
#include <gtest/gtest.h>

#include <sstream>

#include "../support/hooks.h"
#include "core/exUtils.h"
#include "eventFixtures.h"
#include "eventReplayFixture.h"
#include "events/eventRecorder.h"

namespace vg {
namespace {

using test::RecorderFixture;
using B = std::vector<Byte>;

// Checks both directions of the ruler packets. The writer tests push edits into a recorder and
// compare the bytes, including which edits are preceded by the ruler attribute 0/80 and which
// codes a writer turns down. The replay tests feed hand-made packets to a real player whose ruler
// operations are replaced by RulerLog, then compare the first logged call or the step's result.
// The attribute supplies index, kind, density and visibility to packets that do not carry them, so
// RulerPlay::play puts one in front of each packet under test.
SRulerEventInfo rulerInfo(Integer idx, Integer kind, std::u16string title = u"R") {
  SRulerEventInfo r;
  r.index = idx;
  r.kind = kind;
  r.dens = 200;
  r.visible = true;
  r.title = std::move(title);
  return r;
}

TEST(EventRulerPackets, RenameWritesTheAttributeThenTheTitle) {
  RecorderFixture f;
  const Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventRuler(rulerInfo(3, 4, u""), 5, 0, 0));
  const auto ps = f.since(mark);
  ASSERT_EQ(ps.size(), 2u) << "no status";
  EXPECT_EQ(ps[0].hdr, (SEventHdr{0, 80}));
  // Index 3 and kind 4 take two bytes each, low byte first; then come density 200, the visible
  // flag and four zero bytes. RulerPlay::play builds the same layout by hand.
  EXPECT_EQ(ps[0].payload, (B{3, 0, 4, 0, 200, 1, 0, 0, 0, 0}));
  EXPECT_EQ(ps[1].hdr, (SEventHdr{14, 5}));
  // The length counts the two-byte terminator, so even an empty title has length 2 and is followed
  // by one zero unit.
  EXPECT_EQ(ps[1].payload, (B{2, 0, 0, 0})) << "an empty title: L = 2";
  EXPECT_TRUE(f.rec.evEnbStat.has(enbRulerAttr));
  SEvRulerAttr kept;
  // The cached bytes have the layout of SEvRulerAttr, and the enbRulerAttr flag tells that they
  // hold a written attribute.
  std::memcpy(&kept, f.rec.cache.rulerAttr.data(), sizeof kept);
  EXPECT_EQ(kept.index, 3);
}

TEST(EventRulerPackets, DensityCarriesNoAttributeAndNoKind) {
  RecorderFixture f;
  const Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventRuler(rulerInfo(2, 6), 6, 77, 0));
  const auto ps = f.since(mark);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{14, 6}));
  // The packet names its ruler itself (index 2), which is why it can do without the attribute. The
  // density is the argument 77, not the 200 held in the ruler info.
  EXPECT_EQ(ps[0].payload, (B{2, 0, 77, 0, 0, 0, 0, 0}));
}

TEST(EventRulerPackets, PasteWritesTheAttributeThenTitleAndRecord) {
  RecorderFixture f;
  SRulerEventInfo r = rulerInfo(1, 4, u"P");
  r.record.assign(14, 0xAB);
  const Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventRuler(r, 8, 0, 0));
  const auto ps = f.since(mark);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[0].hdr, (SEventHdr{0, 80}));
  EXPECT_EQ(ps[1].hdr, (SEventHdr{14, 8}));
  // Title length 4 is P plus its terminator, two bytes each; 14 is the record's length. The title
  // follows these lengths, and the record comes after it without padding.
  B want{4, 0, 14, 0, 0, 0, 0, 0, 'P', 0, 0, 0};
  want.insert(want.end(), 14, 0xAB);
  EXPECT_EQ(ps[1].payload, want);
  // A ruler without a record writes nothing.
  r.record.clear();
  EXPECT_FALSE(f.rec.pushEventRuler(r, 8, 0, 0));
}

TEST(EventRulerPackets, EditsAndCodeLists) {
  RecorderFixture f;
  const SRulerEventInfo r = rulerInfo(0, 6);
  Cardinal mark = f.rec.curLength;
  ASSERT_TRUE(f.rec.pushEventRulerOptCircle2(r, 0x80112233u, sFSize{5, 6}, 40));
  auto ps = f.since(mark);
  ASSERT_EQ(ps.size(), 2u);
  EXPECT_EQ(ps[1].hdr, (SEventHdr{14, 40}));
  // Four colour bytes, two four-byte floats for the size and four more bytes.
  EXPECT_EQ(ps[1].payload.size(), 16u);
  // The circle writers answer true for a code not theirs, writing nothing; the others false.
  mark = f.rec.curLength;
  EXPECT_TRUE(f.rec.pushEventRulerOptCircle2(r, 0, sFSize{}, 39));
  // Code 40 was accepted by pushEventRulerOptCircle2 above; each writer knows just its own codes,
  // so here it counts as foreign.
  EXPECT_TRUE(f.rec.pushEventRulerMoveCircle(r, 0, sFSize{}, 40));
  EXPECT_FALSE(f.rec.pushEventRulerParallel(r, 0, 0, 0, 0, 0, 35));
  EXPECT_FALSE(f.rec.pushEventRulerRadiant(r, {}, 0, 0, 0, 33));
  EXPECT_FALSE(f.rec.pushEventRulerPers(r, 0, 0.5f, 16));
  EXPECT_FALSE(f.rec.pushEventRuler(r, 9, 0, 0));
  // Code 5 works in the overload used for renaming, but the one taking a rectangle refuses it.
  EXPECT_FALSE(f.rec.pushEventRuler(r, 5, sRect{}));
  // An unchanged length also proves that no attribute packet was written ahead of a refused code.
  EXPECT_EQ(f.rec.curLength, mark);
  // Not recording: nothing, false.
  f.rec.stopRecording();
  // Codes 6 and 40 are valid for these writers, so the false comes from the stopped recording
  // alone. For the circle writer this differs from a foreign code, which answers true.
  EXPECT_FALSE(f.rec.pushEventRuler(r, 6, 1, 0));
  EXPECT_FALSE(f.rec.pushEventRulerOptCircle2(r, 0, sFSize{}, 40));
}

// ---- replay against a stand-in ----

// Logs every ruler operation the player calls; count rulers exist.
struct RulerLog final : IRulerOperations {
  // With 2, the indices 0 and 1 name rulers, and a paste may also use 2 to append.
  Integer count = 2;
  std::vector<std::string> calls;
  void log(const std::string& s) { calls.push_back(s); }

  TRulerData* getRulerData(const TPaper&, Integer) const override { return nullptr; }
  Integer getActiveRulerIndex(const TPaper&) const override { return count - 1; }
  Integer getSelectRulerIndex(const TPaper&) const override { return -1; }
  void setSelectRulerIndex(TPaper&, Integer) override {}
  Integer getRulerCount(const TPaper&) const override { return count; }
  void setInitialtRuler(TPaper&, Word) override {}
  void deleteInitialtRuler(TPaper&) override {}
  bool eventRulerActivate(TPaper&, Integer i, bool v, bool) override {
    log("activate " + std::to_string(i) + " " + std::to_string(v));
    return true;
  }
  bool eventRulerMove(TPaper&, Integer cur, Integer dst, bool) override {
    log("move " + std::to_string(cur) + " to " + std::to_string(dst));
    return true;
  }
  bool eventRulerDuplicate(TPaper&, Integer i, bool) override {
    log("duplicate " + std::to_string(i));
    return true;
  }
  bool eventRulerRemove(TPaper&, Integer i, bool) override {
    log("remove " + std::to_string(i));
    return true;
  }
  bool eventRulerChangeName(TPaper&, Integer i, const std::u16string& n, bool) override {
    // Only the title's length in UTF-16 units is logged, as in the paste entry, so expected
    // strings stay plain ASCII.
    log("name " + std::to_string(i) + " " + std::to_string(n.size()));
    return true;
  }
  // Answers false and logs nothing, like the two operations taking TPerspectiveData below; a
  // packet that ended up here would leave the log without an entry.
  bool eventRulerChangeOption(TPaper&, Integer, TRulerData&, bool) override { return false; }
  bool eventRulerChangeDens(TPaper&, Integer i, Byte d, bool) override {
    log("dens " + std::to_string(i) + " " + std::to_string(d));
    return true;
  }
  void eventRulerVisible(TPaper&, Integer i, bool v, bool) override {
    log("visible " + std::to_string(i) + " " + std::to_string(v));
  }
  bool eventRulerAddFast(TPaper&, Integer i, const std::u16string&, Integer k, Byte d, const TRect&,
                         bool) override {
    log("addfast " + std::to_string(i) + " " + std::to_string(k) + " " + std::to_string(d));
    return true;
  }
  bool eventCreateRuler(TPaper&, Integer kind, const TRect& r, bool) override {
    log("create " + std::to_string(kind) + " " + std::to_string(r.x1));
    return true;
  }
  bool eventPersMove(TPaper&, Integer i, Integer vp, Integer cmd, TPointF, bool) override {
    log("persmove " + std::to_string(i) + " " + std::to_string(vp) + " " + std::to_string(cmd));
    return true;
  }
  bool eventPersMoveFloor(TPaper&, Integer i, Integer cmd, const TPointF*, bool) override {
    log("floor " + std::to_string(i) + " " + std::to_string(cmd));
    return true;
  }
  bool eventPersRot(TPaper&, Integer, TPerspectiveData&, Single, bool) override { return false; }
  bool eventPersChangeOption(TPaper&, Integer, TPerspectiveData&, bool) override { return false; }
  bool eventParallelRulerEdit(TPaper&, Integer i, Single, bool) override {
    log("parallel " + std::to_string(i));
    return true;
  }
  bool eventParallelChangeOption(TPaper&, Integer i, Cardinal c, Byte o, Word s, bool) override {
    log("paropt " + std::to_string(i) + " " + std::to_string(c) + " " + std::to_string(o) + " " +
        std::to_string(s));
    return true;
  }
  bool eventParallelChangeSnapWay(TPaper&, Integer i, Byte w, bool) override {
    log("snap " + std::to_string(i) + " " + std::to_string(w));
    return true;
  }
  bool eventRadiantRulerMove(TPaper&, Integer i, TPointF, bool) override {
    log("radmove " + std::to_string(i));
    return true;
  }
  bool eventRadiantChangeOption(TPaper&, Integer i, Cardinal, Byte, Word, bool) override {
    log("radopt " + std::to_string(i));
    return true;
  }
  bool eventCircleRulerEditMove(TPaper&, Integer i, Integer cmd, TPointF, bool) override {
    log("circmove " + std::to_string(i) + " " + std::to_string(cmd));
    return true;
  }
  bool eventCircleRulerEditOpt(TPaper&, Integer i, Single, const sFSize&, bool) override {
    log("circopt " + std::to_string(i));
    return true;
  }
  bool eventCircleRulerChangeOption(TPaper&, Integer i, Cardinal c, Byte o, const sFSize&,
                                    bool) override {
    log("circopt2 " + std::to_string(i) + " " + std::to_string(c) + " " + std::to_string(o));
    return true;
  }
  bool eventPasteRulerRecord(TPaper&, Integer i, Integer kind, const Byte*, std::size_t n,
                             const std::u16string& t, Byte d, bool v) override {
    // Order of the entry: index, kind, record length, title length, density, visible.
    log("paste " + std::to_string(i) + " " + std::to_string(kind) + " " + std::to_string(n) + " " +
        std::to_string(t.size()) + " " + std::to_string(d) + " " + std::to_string(v));
    return true;
  }
  bool eventPersOptionPacket(TPaper&, Integer i, const Byte*) override {
    log("persopt " + std::to_string(i));
    return true;
  }
  bool eventPersRotAt(TPaper&, Integer i, Single) override {
    log("rot " + std::to_string(i));
    return true;
  }
};

// A started player on a small paper, with the ruler operations logged. Member order matters: ops
// must exist before the hook that stores its address and outlive it, and both hook objects must be
// in place before doc creates its paper.
struct RulerPlay {
  RulerLog ops;
  test::ScopedHooks hooks{[this](platform::Hooks& h) { h.rulerOperations = &ops; }};
  test::EventHooks events;
  test::ReplayDoc doc;
  CEventPlayer* player = nullptr;
  RulerPlay() {
    test::StreamBuilder b;
    b.creation();
    // The builder's stream holds one event, the creation of the paper; the count of 2 leaves room
    // for the one that play adds.
    player = test::loadStream(doc, b.bytes, 2);
    EXPECT_NE(player, nullptr);
    EXPECT_EQ(player->startPlaying(), ersOK);
    // Drops whatever starting the player logged, so that calls.front() belongs to the packet under
    // test.
    ops.calls.clear();
  }
  // The attribute status for ruler idx of the kind, then the packet, played as one step.
  eEvPlayStat play(Integer idx, Integer kind, const B& packet, Byte dens = 90) {
    // Index and kind are two-byte fields whose high byte is fixed at zero, so values must stay
    // below 256.
    B bytes{0, 80, Byte(idx), 0, Byte(kind), 0, dens, 1, 0, 0, 0, 0};
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    player->writeDataEx(bytes.data(), Cardinal(bytes.size()));
    return playEventStep(*doc.paper);
  }
};

// Puts the group 14 header in front and leaves the payload untouched, lengths included, so a test
// can also build a packet that must be refused.
B rulerPacket(Byte code, const B& payload) {
  B out{14, code};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

TEST(EventRulerReplay, PacketsReachTheRulerOperations) {
  struct Case {
    const char* name;
    Integer idx, kind;
    B packet;
    std::string call;
  };
  // Four little-endian 32-bit values: 0, 0, 40, 30.
  const B rect = {0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 30, 0, 0, 0};
  auto create = rulerPacket(0, rect);
  // The title part: length 4 for A and its terminator, four zero bytes, then the text. The payload
  // has no kind; the 4 in the expected call comes from the attribute.
  create.insert(create.end(), {4, 0, 0, 0, 0, 0, 'A', 0, 0, 0});
  // Where a packet has its own index, that one wins: density and activate run under an attribute
  // for ruler 0 yet must reach ruler 1. Snap way and circle colour carry none and use the
  // attribute's. The colour bytes 33 22 11 80 read as 0x80112233, logged in decimal as 2148606515,
  // and the top byte 0x80 gives density 128.
  const Case cases[] = {
      {"create under a parallel attribute", 1, 4, create, "create 4 0"},
      {"move: the second index is the destination", 0, 4, rulerPacket(3, {1, 0, 0, 0, 0, 0, 0, 0}),
       "move 1 to 0"},
      {"density", 0, 4, rulerPacket(6, {1, 0, 33, 0, 0, 0, 0, 0}), "dens 1 33"},
      {"activate from the packet", 0, 4, rulerPacket(4, {1, 0, 4, 0, 0, 1, 0, 0, 0, 0}),
       "activate 1 1"},
      {"circle colour with density in the top byte", 1, 6,
       rulerPacket(40, {0x33, 0x22, 0x11, 0x80, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0}),
       "circopt2 1 2148606515 128"},
      {"snap way", 1, 4, rulerPacket(37, {2, 0}), "snap 1 2"},
      {"paste of a parallel record", 2, 4,
       [] {
         // The expected entry takes index 2, kind 4, density 90 and visible 1 from the attribute,
         // and 14 and the one-letter title from the packet.
         B p = rulerPacket(8, {4, 0, 14, 0, 0, 0, 0, 0, 'x', 0, 0, 0});
         p.insert(p.end(), 14, 0);
         return p;
       }(),
       "paste 2 4 14 1 90 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh player for each case, so no ruler state or log entry carries over.
    RulerPlay rp;
    ASSERT_EQ(int(rp.play(c.idx, c.kind, c.packet)), int(epsContinue));
    // Stops here on an empty log, since front() on an empty vector is undefined.
    ASSERT_FALSE(rp.ops.calls.empty());
    EXPECT_EQ(rp.ops.calls.front(), c.call);
  }
}

TEST(EventRulerReplay, IndicesMustNameARuler) {
  {
    RulerPlay rp;  // two rulers: index 9 names none
    EXPECT_EQ(int(rp.play(9, 4, rulerPacket(33, {0, 0, 0x80, 0x3F, 0, 0}))), int(epsError));
  }
  {
    RulerPlay rp;
    // Now the attribute names a valid ruler and the packet's own index 9 is the bad one.
    EXPECT_EQ(int(rp.play(0, 4, rulerPacket(2, {9, 0, 4, 0, 0, 1, 0, 0, 0, 0}))), int(epsError));
  }
  {
    RulerPlay rp;  // a paste may insert at the count, not past it
    B p = rulerPacket(8, {2, 0, 14, 0, 0, 0, 0, 0, 0, 0});
    p.insert(p.end(), 14, 0);
    // Index 3 lies past the count of 2; the paste at index 2 in the test above is accepted.
    EXPECT_EQ(int(rp.play(3, 4, p)), int(epsError));
  }
  {
    RulerPlay rp;  // a parallel record of 10 bytes is refused by the paste
    B p = rulerPacket(8, {2, 0, 10, 0, 0, 0, 0, 0, 0, 0});
    p.insert(p.end(), 10, 0);
    rp.ops.count = 2;
    rp.play(1, 4, p);
    ASSERT_FALSE(rp.ops.calls.empty());
    EXPECT_EQ(rp.ops.calls.front(), "paste 1 4 10 0 90 1") << "the length reaches the library";
  }
  {
    RulerPlay rp;  // perspective options of a parallel ruler: refused
    EXPECT_EQ(int(rp.play(0, 4, rulerPacket(19, B(36, 0)))), int(epsError));
  }
}

}  // namespace
}  // namespace vg
