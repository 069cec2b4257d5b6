// A layer's display attributes: visibility of one, several, only one, all or the inverse,
// opacity, dither and blend mode; what is recorded, what undo keeps and what is repainted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 32 x 32 document of four layers, each with a dot of its own at (4i, 4i) .. (4i + 2, 4i + 2).
struct VisDoc {
  // Comes before the paper so that it is constructed first and destroyed last.
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  VisDoc() {
    paper->eventEditCreate("v", paper->FlowImage(), 32, 32, 72, false, true);
    for (Integer i = 1; i < 4; ++i) paper->CreateLayer(i, 32, 32, LM_STD, 255, true);
    // Dots of different layers never overlap, so a repaint rectangle tells which layers went into
    // it. Layer 2, for example, has (8, 8) to (10, 10).
    for (Integer i = 0; i < 4; ++i) dot(i, 4 * i, 4 * i);
    // The log then holds just what a test itself does, and whole-log comparisons work.
    test::recorderLog().clear();
  }
  void dot(Integer i, Integer x, Integer y) {
    for (Integer v = y; v < y + 2; ++v)
      for (Integer u = x; u < x + 2; ++u) at(i)->Image()->setPixel(u, v, 0xFF203040u);
    at(i)->updateMipmapCaches(false);
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  CLayerMngr* lm() const { return paper->__getLayerMngr(); }
  // One digit per layer, with layer 0 leftmost: "1101" means that layer 2 is hidden.
  std::string shown() const {
    std::string s;
    for (Integer i = 0; i < paper->getLayerCount(); ++i) s += at(i)->Visible() ? '1' : '0';
    return s;
  }
  const std::vector<std::string>& log() const { return test::recorderLog(); }
  // The index, rectangle and update type are required by the call, but the tests look at the
  // document instead.
  bool undo() {
    Integer idx = 0;
    TRect r;
    udUpdateType ut;
    return paper->eventLayerUndo(paper->FlowImage(), idx, r, ut);
  }
  // For use after a recorded step only, since the top record is dereferenced directly.
  udCmdName topUndo() const { return paper->getUndoMngr()->getTopUndo()->cmdName; }
};

TEST(PaperLayerVisible, HidingAndShowingAreTwoStepsAndNoChangeIsUnrecorded) {
  VisDoc d;
  // Showing a layer that already shows succeeds, yet leaves neither a log entry nor an undo step.
  EXPECT_TRUE(d.paper->EventLayerVisible(2, true, true));
  EXPECT_TRUE(d.log().empty());
  EXPECT_FALSE(d.paper->getUndoMngr()->canUndo());
  ASSERT_TRUE(d.paper->EventLayerVisible(2, false, true));
  // Just the dot of layer 2 needs repainting, not the whole layer.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{8, 8, 10, 10}));
  ASSERT_TRUE(d.paper->EventLayerVisible(2, true, true));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"visible 2 0", "visible 2 1"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 2);
  // Undo goes back one step at a time: the first returns to the hidden state, the second to the
  // start.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.shown(), "1101");
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.shown(), "1111");
  // Index 4 is one past the last layer.
  EXPECT_FALSE(d.paper->EventLayerVisible(4, false, true));
}

TEST(PaperLayerVisible, ADragRecordsOneOrSeveralAndTheUndoTakesTheBackup) {
  VisDoc d;
  std::unique_ptr<Byte[]> backup;
  // The backup holds the visibility before the drag and has to be taken before the layers are
  // changed.
  ASSERT_TRUE(d.paper->GetVisibleBackup(backup));
  // The flags mark the layers to change, not the visibility wanted. With false as the first
  // argument, layer 2 is hidden and the others stay as they are.
  bool one[4] = {false, false, true, false};
  ASSERT_TRUE(d.paper->EventLayersVisible(false, one, 4, backup, true));
  // On success the undo record takes over the backup and the caller's pointer is left null, so the
  // next drag needs a new one.
  EXPECT_EQ(backup, nullptr);
  // A drag over a single layer is recorded in the same form as the plain visibility command; two
  // or more use the list form seen below.
  EXPECT_EQ(d.log().back(), "visible 2 0");
  EXPECT_EQ(d.topUndo(), udcnComplexVisible);
  const CUndoData* rec = d.paper->getUndoMngr()->getTopUndo();
  ASSERT_TRUE(rec->dataPtr);
  // One byte per layer, all 1, because all four layers showed before the drag.
  EXPECT_EQ(std::string(static_cast<const char*>(rec->dataPtr.get()), 4), std::string(4, '\1'));

  ASSERT_TRUE(d.paper->GetVisibleBackup(backup));
  bool several[4] = {true, false, false, true};
  ASSERT_TRUE(d.paper->EventLayersVisible(false, several, 4, backup, true));
  // Layer 2 is still hidden from the first drag, so hiding 0 and 3 leaves layer 1 alone.
  EXPECT_EQ(d.shown(), "0100");
  EXPECT_EQ(d.log().back(), "layersVisible 0 1001");
  // The union of the dots of layers 0 and 3, (0, 0) to (2, 2) and (12, 12) to (14, 14).
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 14, 14}));
  // A list made for another stack changes nothing.
  bool shortList[3] = {true, true, true};
  ASSERT_TRUE(d.paper->GetVisibleBackup(backup));
  EXPECT_FALSE(d.paper->EventLayersVisible(true, shortList, 3, backup, true));
  EXPECT_FALSE(d.paper->EventLayersVisible(true, nullptr, 4, backup, true));
  EXPECT_EQ(d.shown(), "0100");
  // No layer is marked, so there is nothing to do and the call is refused.
  bool none[4] = {};
  EXPECT_FALSE(d.paper->EventLayersVisible(true, none, 4, backup, true));
  // Refused calls do not take the backup; it stays with the caller.
  EXPECT_NE(backup, nullptr);
}

TEST(PaperLayerVisible, ShowAllHideAllShowOnlyAndInvert) {
  VisDoc d;
  // Layer 1 is made active because the show-only refusals below depend on the active layer being
  // the one that shows.
  d.paper->EventLayerActive(d.paper->FlowImage(), 1, emLayerImage);
  EXPECT_FALSE(d.paper->eventLayerVisAll(0, true, true));  // all show already
  ASSERT_TRUE(d.paper->eventLayerVisOnlyEx(1, true));
  EXPECT_EQ(d.shown(), "0100");
  // Only the active layer shows: show-only is refused.
  EXPECT_FALSE(d.paper->eventLayerVisOnly(1, true));
  EXPECT_FALSE(d.paper->eventLayerVisOnlyEx(1, true));
  // Each layer changes over, so "0100" turns into "1011".
  d.paper->eventLayerVisFlip(1, true);
  EXPECT_EQ(d.shown(), "1011");
  ASSERT_TRUE(d.paper->eventLayerVisAll(1, true, true));
  EXPECT_EQ(d.shown(), "1111");
  ASSERT_TRUE(d.paper->eventLayerVisAll(1, false, true));
  EXPECT_EQ(d.shown(), "0000");
  EXPECT_FALSE(d.paper->eventLayerVisAll(1, false, true));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
  // Four entries for four commands that changed something; the refused calls in between left none.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"globalVis 27 1 0", "globalVis 26 1 0",
                                               "globalVis 24 1 1", "globalVis 24 1 0"}));
  EXPECT_EQ(d.topUndo(), udcnComplexVisAllLayer);
}

TEST(PaperLayerVisible, OlderStreamsRefuseShowAllWithOneHidden) {
  // The two versions lie on either side of the change: with one layer hidden, 0x24 refuses to show
  // all and 0x25 does it.
  for (const Word version : {Word(0x24), Word(0x25)}) {
    VisDoc d;
    auto player = std::make_unique<test::TestPlayer>();
    player->version = version;
    d.paper->attachEventPlayer(std::move(player));
    // Hidden with the flag clear, as a replay does it. Exactly one hidden layer is the case in
    // which the versions differ.
    d.paper->EventLayerVisible(3, false, false);
    EXPECT_EQ(d.paper->eventLayerVisAll(0, true, false), version >= 0x25) << version;
    d.paper->attachEventPlayer(nullptr);
  }
}

TEST(PaperLayerVisible, OpacityOfAGroupHeadRepaintsTheGroup) {
  VisDoc d;
  d.at(2)->setGroupLevel(1);
  d.at(3)->setGroupLevel(1);                             // 1 heads 2 and 3
  EXPECT_FALSE(d.paper->EventLayerTrans(1, 255, true));  // unchanged
  ASSERT_TRUE(d.paper->EventLayerTrans(1, 100, true));
  EXPECT_EQ(d.topUndo(), udcnValueLayerGroupTrans);
  // From the head's dot at (4, 4) to the end of layer 3's dot at (14, 14), though only the head's
  // opacity was changed.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 4, 14, 14}));
  ASSERT_TRUE(d.paper->EventLayerTrans(0, 100, true));
  // Layer 0 heads no group, so it gets the plain undo record and only its own dot is repainted.
  EXPECT_EQ(d.topUndo(), udcnValueLayerTrans);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 2, 2}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"trans 1 100", "trans 0 100"}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(0)->Opacity(), 255);
  const Integer steps = d.paper->getUndoMngr()->getUndoCnt();
  // The direct setter changes the value alone: the step count and the log stay as they were.
  d.paper->SetLayerTrans(2, 9);
  EXPECT_EQ(d.at(2)->Opacity(), 9);
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), steps);
  EXPECT_EQ(d.log().size(), 2u);
}

TEST(PaperLayerVisible, DitherIsSetAndUndoneEvenUnchanged) {
  VisDoc d;
  // Read before the command, because the log entry carries this value after the dither settings.
  const Cardinal generator = d.at(1)->DitherState().val;
  ASSERT_TRUE(d.paper->eventLayerDither(1, true, 40, true));
  EXPECT_TRUE(d.at(1)->ditherEnable());
  EXPECT_EQ(d.at(1)->Dither(), 40);
  EXPECT_EQ(d.log().back(), "dither 1 1 40 " + std::to_string(generator));
  // Unlike visibility and opacity, the same values given again still make a second undo step, so
  // two undos are needed to get back.
  ASSERT_TRUE(d.paper->eventLayerDither(1, true, 40, true));
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 2);
  ASSERT_TRUE(d.undo());
  ASSERT_TRUE(d.undo());
  EXPECT_FALSE(d.at(1)->ditherEnable());
  EXPECT_EQ(d.at(1)->Dither(), 255);
}

TEST(PaperLayerVisible, LeavingPassThroughRepaintsTheClippedRun) {
  VisDoc d;
  // A set at 4..5 holding nothing, then clipped layers above it: 6 and a clipped set 7..9.
  const Integer end = d.lm()->InsertLayerSet(4, LM_PASSTHROUGH, "s", 255, true);
  ASSERT_EQ(end, 5);
  d.paper->CreateLayer(6, 32, 32, LM_STD, 255, true);
  // The empty set has no pixels of its own, so the rectangle expected below can come only from the
  // clipped layers above it.
  d.dot(6, 20, 2);
  d.at(6)->ChangeUnderLyrClip(true);
  const Integer end2 = d.lm()->InsertLayerSet(7, LM_STD, "t", 255, true);
  // The set was inserted with its begin at 7 and end at 8. Adding the member at 8 pushes the end
  // to 9, so the clipping below is set on end2 + 1.
  d.paper->CreateLayer(end2, 32, 32, LM_STD, 255, true);  // member 8, end 9
  d.dot(8, 28, 28);
  d.at(end2 + 1)->ChangeUnderLyrClip(true);
  d.paper->CreateLayer(10, 32, 32, LM_STD, 255, true);  // unclipped: the run ends
  // A dot far to the left and at the bottom: if the run went on past its end, the rectangle would
  // stretch to x 0 and y 32.
  d.dot(10, 0, 30);
  ASSERT_TRUE(d.paper->EventLayerMode(end, LM_STD, true));
  // The dot of layer 6, (20, 2) to (22, 4), joined with that of member 8, (28, 28) to (30, 30).
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{20, 2, 30, 30}));
  ASSERT_TRUE(d.paper->EventLayerMode(end, LM_MUL, true));  // between two other modes
  // Pass-through is not involved this time, so the clipped run is left out and the empty set
  // itself adds nothing.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{}));
  EXPECT_EQ(d.log().back(), "mode 5 0");
  ASSERT_TRUE(d.paper->EventLayerMode(end, LM_MUL, true));  // recorded even unchanged
  EXPECT_EQ(d.topUndo(), udcnValueLayerMode);
  EXPECT_FALSE(d.paper->EventLayerMode(end, TLayerMode(23), true));
}

// Each recorded command and its replay (flag clear) leave the same layers.
TEST(PaperLayerVisible, ReplayGivesTheRecordedAttributes) {
  struct Op {
    const char* name;
    // The second argument is the record flag, so one entry serves both the live command and its
    // replay.
    bool (*run)(VisDoc&, bool);
  };
  const Op ops[] = {
      {"visible", [](VisDoc& d, bool u) { return d.paper->EventLayerVisible(1, false, u); }},
      {"only", [](VisDoc& d, bool u) { return d.paper->eventLayerVisOnly(2, u); }},
      {"trans", [](VisDoc& d, bool u) { return d.paper->EventLayerTrans(3, 7, u); }},
      {"dither", [](VisDoc& d, bool u) { return d.paper->eventLayerDither(3, true, 7, u); }},
      {"mode", [](VisDoc& d, bool u) { return d.paper->EventLayerMode(0, LM_ADD, u); }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    // Two documents built alike, one for each way of running the command, so a difference
    // afterwards can come only from the flag.
    VisDoc a, b;
    ASSERT_TRUE(op.run(a, true));
    ASSERT_TRUE(op.run(b, false));
    EXPECT_EQ(a.shown(), b.shown());
    // The repaint area has to agree as well, not just the attributes.
    EXPECT_EQ(a.paper->LastUpdateRect(), b.paper->LastUpdateRect());
    for (Integer i = 0; i < 4; ++i) {
      EXPECT_EQ(a.at(i)->Opacity(), b.at(i)->Opacity());
      EXPECT_EQ(a.at(i)->mode(), b.at(i)->mode());
      EXPECT_EQ(a.at(i)->ditherEnable(), b.at(i)->ditherEnable());
      EXPECT_EQ(a.at(i)->Dither(), b.at(i)->Dither());
    }
  }
}

}  // namespace
}  // namespace vg
