// Layer sets as document commands: creating (empty or from the selected layers), deleting,
// moving, duplicating and merging whole sets, their captions, what is recorded and how a failed
// write or undo push leaves the stack, and the pairing of entries after a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layerStackFixture.h"

namespace vg {
namespace {

using test::StackDoc;

// The number in the caption is not the count of existing sets: after the only set is deleted the
// next caption is 2, not 1 again.
TEST(PaperLayerSet, DefaultCaptionCountsTheSetsMadeEvenAfterADelete) {
  StackDoc d;
  EXPECT_EQ(d.paper->getLayersetDefaultCaption(), "レイヤーセット1");
  ASSERT_TRUE(
      d.paper->eventLayersetCreate(1, LM_PASSTHROUGH, d.paper->getLayersetDefaultCaption(), true));
  // shape lists the stack from the bottom up: "<" is a set's begin entry, ">" with the caption its
  // end entry, and a plain word a layer. The new set takes indices 1 and 2, and its end entry
  // becomes active.
  EXPECT_EQ(d.shape(), "L0 < >レイヤーセット1");
  EXPECT_EQ(d.paper->ActiveLayer(), 2);
  ASSERT_TRUE(d.paper->eventLayersetDelete(2, true));
  EXPECT_EQ(d.shape(), "L0");
  EXPECT_EQ(d.paper->getLayersetDefaultCaption(), "レイヤーセット2");
  // The event holds the index, the mode as a number and the caption as they were passed in.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"setCreate 1 22 レイヤーセット1", "setDelete 2"}));
  EXPECT_EQ(d.undoCount(), 2);
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexDeleteLayerset);
}

TEST(PaperLayerSet, ASetUnderClippedLayersTakesThemAndRepaintsThem) {
  StackDoc d;
  d.add(1, "A", 4, 4);
  d.add(2, "c1", 10, 12, true);
  d.add(3, "c2", 20, 6, true);
  d.add(4, "top", 28, 28);
  ASSERT_TRUE(d.paper->eventLayersetCreate(2, LM_STD, "S", true));
  // The set goes in at 2 and 3, between A and its clipped layers, which move up to 4 and 5.
  EXPECT_EQ(d.shape(), "L0 A < >S c1 c2 top");
  // The clipped layers now clip onto the set; the repaint covers them and not the top one.
  EXPECT_EQ(d.lm()->getClipParent(4), 3);
  // The left edge 10 comes from c1 at (10, 12) and the top edge 6 from c2 at (20, 6); A at (4, 4)
  // and top at (28, 28) stay outside.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{10, 6, 22, 14}));
  // The caption passed in goes to the end entry, while the begin entry carries this fixed text.
  EXPECT_EQ(d.at(2)->Caption(), "</Layer Set>");
}

TEST(PaperLayerSet, CreateRefusesBadArguments) {
  StackDoc d;
  EXPECT_FALSE(d.paper->eventLayersetCreate(3, LM_STD, "S", true));
  EXPECT_FALSE(d.paper->eventLayersetCreate(-1, LM_STD, "S", true));
  // The index is valid, so the mode alone is at fault: 23 is one above the 22 logged for
  // LM_PASSTHROUGH.
  EXPECT_FALSE(d.paper->eventLayersetCreate(0, TLayerMode(23), "S", true));
  EXPECT_EQ(d.shape(), "L0");
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerSet, FromSelectedKeepsOrderAndTheActiveLayer) {
  StackDoc d;
  d.add(1, "a");
  const Integer e1 = d.set(2, "S1");  // 2 <, 3 >S1
  d.add(3, "s1");                     // inside S1
  const Integer e2 = d.set(5, "S2");  // 5 <, 6 >S2
  d.add(6, "s2a");
  d.add(7, "s2b");
  d.add(9, "top");
  ASSERT_EQ(d.shape(), "L0 a < s1 >S1 < s2a s2b >S2 top");
  (void)e1;
  (void)e2;
  // The active layer is one of those about to move, so its index has to be followed through the
  // command.
  d.paper->EventLayerActive(d.paper->FlowImage(), 7, emLayerImage);  // s2b
  // The whole set S1 and the single layer s2b of S2, the set made above "top".
  ASSERT_TRUE(d.paper->eventLayersetCreateFromSelectedLayers(9, LM_PASSTHROUGH, "N", {4, 7}, true));
  // Index 4 is the end entry of S1 and brings entries 2 to 4 along, and 7 is s2b. With these four
  // gone, top drops from 9 to 5, so the new set starts at 5, S1 ends at 8, s2b lands at 9 and N
  // ends at 10.
  EXPECT_EQ(d.shape(), "L0 a < s2a >S2 < < s1 >S1 s2b >N top");
  EXPECT_TRUE(d.pairsHold());
  EXPECT_EQ(d.at(d.paper->ActiveLayer())->Caption(), "s2b");
  EXPECT_EQ(d.paper->ActiveLayer(), 9);
  EXPECT_TRUE(d.paper->SelectedLayer(8));  // S1 reselected at its new index
  // The logged indices are those from before the move, which is what a replay on the old stack
  // needs.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"setCreateFrom 9 22 N 4 7"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName,
            udcnComplexAddLayersetFromSelectedLayers);
}

TEST(PaperLayerSet, FromSelectedRefusesBadListsBeforeAnythingMoves) {
  StackDoc d;
  for (Integer i = 1; i < 5; ++i) d.add(i, "l" + std::to_string(i));
  const auto before = d.objects();
  // The target index 2 is valid in all three calls and the list alone is bad: 7 is past the five
  // layers, 2 is given twice, and -1 is negative.
  EXPECT_FALSE(d.paper->eventLayersetCreateFromSelectedLayers(2, LM_STD, "N", {7}, false));
  EXPECT_FALSE(d.paper->eventLayersetCreateFromSelectedLayers(2, LM_STD, "N", {2, 2}, false));
  EXPECT_FALSE(d.paper->eventLayersetCreateFromSelectedLayers(2, LM_STD, "N", {-1}, false));
  EXPECT_EQ(d.objects(), before);
}

TEST(PaperLayerSet, FromSelectedPutsTheLayersBackWhenTheSetCannotBeMade) {
  StackDoc d;
  for (Integer i = 1; i < 5; ++i) d.add(i, "l" + std::to_string(i));
  const auto before = d.objects();
  // Entries of a negative size cannot be made: the set's insertion fails after the take-out.
  d.lm()->setPaperSize(-1, -1);
  // The chosen layers lie on both sides of the target index 2, so putting them back has to return
  // each to its own index and not just to one run.
  EXPECT_FALSE(d.paper->eventLayersetCreateFromSelectedLayers(2, LM_STD, "N", {1, 3, 4}, true));
  d.lm()->setPaperSize(32, 32);
  EXPECT_EQ(d.objects(), before);
  EXPECT_EQ(d.lm()->TotalLayerSet(), 0);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerSet, MovingASetIntoItselfIsRefusedAndAMoveTakesTheWholeSet) {
  StackDoc d;
  d.add(1, "a");
  d.set(2, "S");
  d.add(3, "m1");
  d.add(4, "m2");
  d.add(6, "top");
  ASSERT_EQ(d.shape(), "L0 a < m1 m2 >S top");
  // The set fills 2 to 5. Target 3 lies inside it and 5 is its own end entry, so both are refused.
  EXPECT_FALSE(d.paper->eventLayersetInsert(5, 3, true));
  EXPECT_FALSE(d.paper->eventLayersetInsert(5, 5, true));
  EXPECT_FALSE(d.paper->eventLayersetInsert(4, 0, true));  // not a set
  ASSERT_TRUE(d.paper->eventLayersetInsert(5, 0, true));
  EXPECT_EQ(d.shape(), "< m1 m2 >S L0 a top");
  EXPECT_EQ(d.paper->ActiveLayer(), 3);
  // Going up, the end entry lands on the target: the set leaves 0 to 3 and fills 3 to 6. Going
  // down to 0 above, it was the begin entry that landed on the target.
  ASSERT_TRUE(d.paper->eventLayersetInsert(3, 6, true));
  EXPECT_EQ(d.shape(), "L0 a top < m1 m2 >S");
  EXPECT_EQ(d.log(), (std::vector<std::string>{"setInsert 5 0", "setInsert 3 6"}));
  // The set now fills 3 to 6, so 4 lies inside it and 0 outside.
  EXPECT_TRUE(d.paper->CanMoveLayerset(0, 6));
  EXPECT_FALSE(d.paper->CanMoveLayerset(4, 6));
}

TEST(PaperLayerSet, DeletingTheBottomSetActivatesIndexZero) {
  StackDoc d;
  d.set(0, "S");
  d.add(1, "m");
  ASSERT_EQ(d.shape(), "< m >S L0");
  ASSERT_TRUE(d.paper->eventLayersetDelete(2, false));
  EXPECT_EQ(d.shape(), "L0");
  // The set began at 0 with nothing below it, so one index lower would be -1; the active index has
  // to be 0.
  EXPECT_EQ(d.paper->ActiveLayer(), 0);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerSet, MergingANonSetAnswersTrueAndChangesNothing) {
  StackDoc d;
  d.add(1, "a");
  const auto before = d.objects();
  // True does not mean that something was merged: a plain layer gives true with the stack
  // untouched, while index 5, past the two layers, gives false.
  EXPECT_TRUE(d.paper->eventLayersetMerge(1, 0xC0000, true));
  EXPECT_FALSE(d.paper->eventLayersetMerge(5, 0xC0000, true));
  EXPECT_EQ(d.objects(), before);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerSet, MergeReplacesTheSetByOneLayerAtItsBegin) {
  StackDoc d;
  d.set(1, "S", LM_STD);
  d.add(2, "m1", 2, 2);
  d.add(3, "m2", 6, 6);
  d.add(5, "top");
  ASSERT_TRUE(d.paper->eventLayersetMerge(4, 0xC0000, true));
  // Six entries lose the four of the set (1 to 4) and gain the merged layer at 1, which leaves L0,
  // the merged layer and top.
  EXPECT_EQ(d.count(), 3);
  EXPECT_EQ(d.at(1)->LayerType(), ltRaster);
  // The last digit tells the members apart, 3 at m2's place and 2 at m1's, so both were drawn into
  // the one layer.
  EXPECT_EQ(d.at(1)->GetMaskedColor(6, 6), 0xFF102033u);
  EXPECT_EQ(d.at(1)->GetMaskedColor(2, 2), 0xFF102032u);
  EXPECT_EQ(d.at(1)->GetMaskedColor(10, 10) >> 24, 0u);
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  // 786432 is the 0xC0000 passed in, written in decimal.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"setMerge 4 786432"}));
}

TEST(PaperLayerSet, DuplicateCaptionsTheCopyAndPairsNestedCopiesAmongThemselves) {
  StackDoc d;
  d.set(1, "S");
  d.add(2, "m");
  d.set(3, "inner");
  d.add(4, "n");
  ASSERT_EQ(d.shape(), "L0 < m < n >inner >S");
  const CLayerData* innerBegin = d.at(3);
  ASSERT_TRUE(d.paper->eventLayersetDuplicate(6, true, true));
  // The six entries 1 to 6 are copied to 7 to 12. The inner copy has its begin at 9 and its end at
  // 11, and must pair with that begin, not with the original one at 3.
  EXPECT_EQ(d.count(), 13);
  EXPECT_NE(d.at(12)->Caption(), "S");
  // rfind from position 0 gives 0 only when the caption starts with "S - ". The nested set keeps
  // its caption; the flag affects the outer copy.
  EXPECT_EQ(d.at(12)->Caption().rfind("S - ", 0), 0u);
  EXPECT_EQ(d.at(11)->Caption(), "inner");
  EXPECT_TRUE(d.pairsHold());
  EXPECT_NE(d.at(11)->LayerSetPair(), innerBegin);
  EXPECT_EQ(d.lm()->pairIndex(11), 9);
  EXPECT_EQ(d.paper->ActiveLayer(), 12);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"setDuplicate 6 1"}));
  // Without the flag the copy keeps the caption.
  ASSERT_TRUE(d.paper->eventLayersetDuplicate(6, false, false));
  // The new copy again goes directly above the original, to 7 to 12, and pushes the first copy up.
  EXPECT_EQ(d.at(12)->Caption(), "S");
  EXPECT_TRUE(d.pairsHold());
}

TEST(PaperLayerSet, ExpandTogglesBothEntriesUnrecorded) {
  StackDoc d;
  d.set(1, "S");
  const bool was = d.at(2)->IsExpand();
  d.paper->eventLayersetExpand(2);
  EXPECT_NE(d.at(2)->IsExpand(), was);
  // The command was given the end entry, and its begin entry has to follow.
  EXPECT_EQ(d.at(1)->IsExpand(), d.at(2)->IsExpand());
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.paper->getLayersetNestLevel(2), 0);
}

// Each recorded command, with its event write failing and then with no undo record possible:
// false, the same entry objects in the same order, no record left, the set count as it was.
TEST(PaperLayerSet, AFailedWriteOrUndoPushPutsTheStackBack) {
  // A plain function pointer is enough because the commands below capture nothing. The event name
  // must match the first word of the log entry, as it also selects the write that fails.
  struct Case {
    const char* event;
    bool (*run)(TPaper&);
  };
  const Case cases[] = {
      {"setCreate", [](TPaper& p) { return p.eventLayersetCreate(2, LM_STD, "N", true); }},
      {"setCreateFrom",
       [](TPaper& p) {
         return p.eventLayersetCreateFromSelectedLayers(1, LM_STD, "N", {1, 5}, true);
       }},
      {"setDelete", [](TPaper& p) { return p.eventLayersetDelete(5, true); }},
      {"setInsert", [](TPaper& p) { return p.eventLayersetInsert(5, 0, true); }},
      {"setDuplicate", [](TPaper& p) { return p.eventLayersetDuplicate(5, true, true); }},
      {"setMerge", [](TPaper& p) { return p.eventLayersetMerge(5, 0xC0000, true); }},
  };
  for (const Case& c : cases) {
    for (bool failUndo : {false, true}) {
      SCOPED_TRACE(std::string(c.event) + (failUndo ? " undo" : " event"));
      StackDoc d;
      d.add(1, "a", 1, 1);
      d.set(2, "S", LM_STD);
      d.add(3, "m1", 3, 3);
      d.add(4, "m2", 5, 5);
      d.add(6, "top", 7, 7);
      ASSERT_EQ(d.shape(), "L0 a < m1 m2 >S top");
      // Holds the entry objects themselves, so a stack rebuilt from equal copies would not pass.
      const auto before = d.objects();
      const Integer sets = d.lm()->TotalLayerSet();
      if (failUndo)
        d.paper->freeUndoMngr();
      else
        test::SpyRecorder::failWrite = c.event;
      EXPECT_FALSE(c.run(*d.paper));
      EXPECT_EQ(d.objects(), before);
      EXPECT_EQ(d.shape(), "L0 a < m1 m2 >S top");
      EXPECT_TRUE(d.pairsHold());
      EXPECT_EQ(d.lm()->TotalLayerSet(), sets);
      // The undo count is checked only while the undo manager exists; the other round has freed
      // it.
      if (!failUndo) {
        EXPECT_EQ(d.undoCount(), 0);
      }
    }
  }
}

TEST(PaperLayerSet, PairingAfterAReadGivesBeginEntriesTheirEndsValues) {
  StackDoc d;
  d.set(1, "S", LM_STD);
  d.add(2, "m");
  CLayerData* b = d.at(1);
  CLayerData* e = d.at(3);
  // The links are cut on both sides, so that setLayerSetPair has to find the pair again from the
  // order of the entries.
  b->setLayerSetPair(nullptr);
  e->setLayerSetPair(nullptr);
  // As stored: the end entry's values differ from the begin entry's.
  e->setOpacity(90);
  e->setVisible(false);
  e->__setClipped(true);
  d.lm()->SetLayerMode(3, LM_SCR);
  e->ChangeExpand();
  d.paper->setLayerSetPair();
  EXPECT_TRUE(d.pairsHold());
  EXPECT_EQ(b->Opacity(), 90);
  EXPECT_FALSE(b->Visible());
  EXPECT_TRUE(b->isClipped());
  EXPECT_EQ(b->mode(), LM_SCR);
  // Compared with the end entry and not with a constant, as ChangeExpand toggles from whatever
  // state the set started in.
  EXPECT_EQ(b->IsExpand(), e->IsExpand());
}

// Entries that do not nest stay unpaired, and every set command refuses them.
TEST(PaperLayerSet, EntriesThatDoNotPairAreRefused) {
  struct Layout {
    const char* name;
    std::vector<eLayerType> types;
  };
  const Layout layouts[] = {
      {"lone end at 0", {ltSetEnd, ltRaster}},
      {"unclosed begin", {ltRaster, ltSetBegin, ltRaster}},
      {"end begin end", {ltSetEnd, ltRaster, ltSetBegin, ltRaster, ltSetEnd}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    StackDoc d;
    d.lm()->deleteAll();
    // The entries are made by hand, since the set commands insert a begin and an end together and
    // could not give these layouts.
    for (std::size_t k = 0; k < l.types.size(); ++k) {
      auto ld = std::make_unique<CLayerData>(Integer(k), false);
      ASSERT_TRUE(ld->createLayer(32, 32, 64, LM_STD, l.types[k]));
      d.lm()->insertAt(Integer(k), std::move(ld));
    }
    d.lm()->renumberIndex();
    d.paper->setLayerSetPair();
    for (Integer i = 0; i < d.count(); ++i) {
      if (!d.at(i)->isSetEntry()) continue;
      const bool paired = d.at(i)->LayerSetPair() != nullptr;
      // In this layout the begin at 2 and the end at 4 do nest and pair; the end at 0 has nothing
      // below it and stays unpaired like the rest.
      if (std::string(l.name) == "end begin end" && i >= 2) {
        EXPECT_TRUE(paired);
        continue;
      }
      EXPECT_FALSE(paired) << i;
      // The set commands are given a set by its end entry, so an unpaired begin entry is checked
      // for its missing pair and then passed over.
      if (d.at(i)->LayerType() != ltSetEnd) continue;
      EXPECT_FALSE(d.paper->eventLayersetDelete(i, true));
      EXPECT_FALSE(d.paper->eventLayersetMerge(i, 0xC0000, true));
      EXPECT_FALSE(d.paper->eventLayersetDuplicate(i, true, true));
      EXPECT_FALSE(d.paper->eventLayersetInsert(i, 0, true));
      EXPECT_FALSE(d.paper->eventLayersetCreateFromSelectedLayers(0, LM_STD, "N", {i}, true));
    }
    EXPECT_EQ(d.count(), Integer(l.types.size()));
  }
}

// Each command replayed with the flag clear on a twin document gives the recorded stack.
TEST(PaperLayerSet, ReplayedCommandsGiveTheRecordedLayers) {
  auto build = [](StackDoc& d) {
    d.add(1, "a", 1, 1);
    d.set(2, "S", LM_STD);
    d.add(3, "m1", 3, 3);
    d.add(4, "m2", 5, 5);
    d.add(6, "top", 7, 7);
  };
  auto runAll = [](TPaper& p, bool rec) {
    // Searches from the top, so with two sets of one caption the upper one is found.
    auto endOf = [&p](const std::string& cap) {
      for (Integer i = p.getLayerCount() - 1; i >= 0; --i)
        if (p.getLayer(i)->LayerType() == ltSetEnd && p.getLayer(i)->Caption() == cap) return i;
      return -1;
    };
    // The calls build on one another. C moves the old entries up, so {0, 8} means L0 and top; the
    // copy of S, on top of the stack, goes to the bottom; the S then found is the original, which
    // is merged. Deleting F takes L0 and top with it, leaving eight entries.
    EXPECT_TRUE(p.eventLayersetCreate(1, LM_STD, "C", rec));
    EXPECT_TRUE(p.eventLayersetCreateFromSelectedLayers(0, LM_PASSTHROUGH, "F", {0, 8}, rec));
    EXPECT_TRUE(p.eventLayersetDuplicate(endOf("S"), false, rec));
    EXPECT_TRUE(p.eventLayersetInsert(p.getLayerCount() - 1, 0, rec));
    EXPECT_TRUE(p.eventLayersetMerge(endOf("S"), 0xC0000, rec));
    EXPECT_TRUE(p.eventLayersetDelete(endOf("F"), rec));
  };
  StackDoc live, replay;
  build(live);
  build(replay);
  runAll(*live.paper, true);
  runAll(*replay.paper, false);
  EXPECT_EQ(live.shape(), replay.shape());
  ASSERT_EQ(live.count(), replay.count());
  // Set entries are left to the shape comparison; layers are compared one by one.
  for (Integer i = 0; i < live.count(); ++i)
    if (!live.at(i)->isSetEntry()) {
      EXPECT_TRUE(StackDoc::sameLayer(*live.at(i), *replay.at(i))) << i;
    }
  EXPECT_TRUE(live.pairsHold());
}

}  // namespace
}  // namespace vg
