// Several layers restacked, dropped into a set, deleted, duplicated and pasted in one step:
// the order they land in, the layer made active and selected, what is recorded, undo and redo,
// and the lists refused before anything changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "layerStackFixture.h"

namespace vg {
namespace {

using test::StackDoc;

// L0 and "a" .. "e" above it (indices 0 .. 5).
struct SixDoc : StackDoc {
  SixDoc() {
    const char* caps[] = {"a", "b", "c", "d", "e"};
    for (Integer i = 0; i < 5; ++i) add(i + 1, caps[i], 2 * i, 2 * i);
    // Clears what building the stack may have logged, so the tests can compare the whole log with
    // the one command they run.
    test::recorderLog().clear();
  }
  // Sorted, so tests compare which layers are selected and not the order they were picked in.
  std::vector<Integer> selected() const {
    std::vector<Integer> v = paper->selectedLayerIndexList();
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST(PaperLayersStructure, InsertKeepsTheListedLayersInOrderAtTheGap) {
  SixDoc d;
  d.paper->EventLayerActive(d.paper->FlowImage(), 4, emLayerImage);
  d.paper->selectLayer(1);
  // The gap is counted in the stack before anything is taken out: 3 lies between b at 2 and c at
  // 3. With a gone from below, b drops to 1, and a and d land at 2 and 3.
  ASSERT_TRUE(d.paper->EventMultipleLayersInsert(d.paper->FlowImage(), {1, 4}, 3, true));
  EXPECT_EQ(d.shape(), "L0 b a d c e");
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 112 3 1,4 0"}));
  EXPECT_EQ(d.at(d.paper->ActiveLayer())->Caption(), "d");
  EXPECT_EQ(d.selected(), (std::vector<Integer>{2, 3}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a b c d e");
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 b a d c e");
  // Both gaps mean the bottom of the stack. The list names d before b, yet b lands below d: the
  // order in the stack counts, not the order in the list.
  for (const Integer gap : {0, -1}) {
    SixDoc e;
    ASSERT_TRUE(e.paper->EventMultipleLayersInsert(e.paper->FlowImage(), {4, 2}, gap, false));
    EXPECT_EQ(e.shape(), "b d L0 a c e") << gap;
    EXPECT_TRUE(e.log().empty());
    EXPECT_EQ(e.undoCount(), 0);
  }
}

TEST(PaperLayersStructure, InsertMovesAListedSetWhole) {
  StackDoc d;
  const Integer end = d.set(1, "s");  // < >s at 1, 2
  d.add(2, "m");                      // inside the set
  d.add(4, "t");
  ASSERT_EQ(d.shape(), "L0 < m >s t");
  // With m added the set lies at 1 to 3, so end + 1 names its end entry, and the begin and m must
  // come along. Gap 5 equals the layer count and so lies above t.
  ASSERT_TRUE(d.paper->EventMultipleLayersInsert(d.paper->FlowImage(), {end + 1}, 5, true));
  EXPECT_EQ(d.shape(), "L0 t < m >s");
  EXPECT_TRUE(d.pairsHold());
}

TEST(PaperLayersStructure, DropPutsUpperLayersAtTheTopAndLowerAtTheBottom) {
  StackDoc d;
  d.add(1, "a");
  const Integer end = d.set(2, "s");  // < >s at 2, 3
  d.add(3, "m");                      // < m >s at 2 .. 4
  d.add(5, "b");
  ASSERT_EQ(d.shape(), "L0 a < m >s b");
  // The target is the set's end entry, at 4 since m was added. Coming from below the set, a lands
  // under m; coming from above it, b lands over m.
  ASSERT_TRUE(d.paper->EventMultipleLayersDrop(d.paper->FlowImage(), {1, 5}, end + 1, true));
  EXPECT_EQ(d.shape(), "L0 < a m b >s");
  EXPECT_TRUE(d.pairsHold());
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 113 4 1,5 0"}));
  // The refusals below count on the old stack being back, with m at 3 and the end entry at 4.
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a < m >s b");
  // Into a set listed itself: refused.
  EXPECT_FALSE(d.paper->EventMultipleLayersDrop(d.paper->FlowImage(), {4}, 4, true));
  EXPECT_FALSE(d.paper->EventMultipleLayersDrop(d.paper->FlowImage(), {1}, 3, true));  // no end
}

TEST(PaperLayersStructure, DeleteActivatesTheNearestLayerLeft) {
  SixDoc d;
  d.paper->EventLayerActive(d.paper->FlowImage(), 3, emLayerImage);
  // The active layer goes together with everything below it, so the nearest one left is d above,
  // which then sits at index 0.
  ASSERT_TRUE(d.paper->EventMultipleLayersDelete(d.paper->FlowImage(), {0, 1, 2, 3}, true));
  EXPECT_EQ(d.shape(), "d e");
  EXPECT_EQ(d.paper->ActiveLayer(), 0);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 114 3 0,1,2,3 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a b c d e");
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "d e");
  // Below first: "e" goes, "d" stays active.
  ASSERT_TRUE(d.paper->EventMultipleLayersDelete(d.paper->FlowImage(), {1}, false));
  EXPECT_EQ(d.shape(), "d");
  // Nothing would be left.
  EXPECT_FALSE(d.paper->EventMultipleLayersDelete(d.paper->FlowImage(), {0}, true));
  EXPECT_EQ(d.shape(), "d");
}

TEST(PaperLayersStructure, DeleteTakesAListedSetWhole) {
  StackDoc d;
  const Integer end = d.set(1, "s");
  d.add(2, "m");
  d.add(4, "t");
  d.paper->EventLayerActive(d.paper->FlowImage(), end + 1, emLayerImage);
  // The active end entry goes with its set. L0 below and t above are both next to the hole, and
  // the lower one becomes active.
  ASSERT_TRUE(d.paper->EventMultipleLayersDelete(d.paper->FlowImage(), {end + 1}, true));
  EXPECT_EQ(d.shape(), "L0 t");
  EXPECT_EQ(d.paper->ActiveLayer(), 0);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 < m >s t");
  EXPECT_TRUE(d.pairsHold());
}

TEST(PaperLayersStructure, DuplicateCopiesASetWholeAndSelectsTheCopies) {
  StackDoc d;
  const Integer end = d.set(1, "s");  // < >s at 1, 2
  d.add(2, "m1");
  d.add(3, "m2");  // < m1 m2 >s at 1 .. 4
  d.add(5, "t");
  // Put in below the set, it shifts the rest up by one: begin 2, m1 3, m2 4, end 5, t 6. The
  // variable end keeps its old 2, hence the plain numbers below.
  d.add(1, "a");  // L0 a < m1 m2 >s t
  ASSERT_EQ(end, 2);
  ASSERT_EQ(d.shape(), "L0 a < m1 m2 >s t");
  d.paper->EventLayerActive(d.paper->FlowImage(), 5, emLayerImage);
  d.paper->selectLayer(3);
  d.paper->selectLayer(1);
  // m1 at 3 lies inside the set listed by its end at 5, so it is copied once, with the set, and
  // not a second time by itself.
  ASSERT_TRUE(d.paper->EventMultipleLayersDuplicate(d.paper->FlowImage(), {5, 3, 1}, true));
  EXPECT_EQ(d.shape(), "L0 a a < m1 m2 >s < m1 m2 >s t");
  EXPECT_TRUE(d.pairsHold());
  // The copied set lies above its original, at 7 to 10, and the copy of the formerly active end
  // entry becomes active.
  EXPECT_EQ(d.paper->ActiveLayer(), 10);
  EXPECT_NE(d.at(10), d.at(6));
  std::vector<Integer> sel = d.paper->selectedLayerIndexList();
  std::sort(sel.begin(), sel.end());
  EXPECT_EQ(sel, (std::vector<Integer>{2, 8, 10}));  // the copies of a, m1 and the set
  EXPECT_TRUE(test::StackDoc::sameLayer(*d.at(8), *d.at(4)));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 115 5 5,3,1 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a < m1 m2 >s t");
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a a < m1 m2 >s < m1 m2 >s t");
  EXPECT_TRUE(d.pairsHold());
}

TEST(PaperLayersStructure, DuplicateRefusesAResultPastTheLimit) {
  // The list's limit brought down to the stack plus one: two copies do not fit, one does.
  SixDoc d;
  // The stack holds 6, so the limit is 7. Two copies would make 8 and are refused; one makes 7,
  // and reaching the limit is allowed.
  d.lm()->limitNum = d.count() + 1;
  EXPECT_FALSE(d.paper->EventMultipleLayersDuplicate(d.paper->FlowImage(), {1, 2}, true));
  EXPECT_EQ(d.count(), 6);
  EXPECT_TRUE(d.log().empty());
  EXPECT_TRUE(d.paper->EventMultipleLayersDuplicate(d.paper->FlowImage(), {2}, true));
  EXPECT_EQ(d.count(), 7);
}

// Builds a list that owns its layers, the topmost first. At 16 x 8 they are smaller than the
// paper, so a redraw limited to the pasted size can be told from a full one.
CLayerMngr::TLayerList pastedLayers(const std::vector<std::pair<std::string, eLayerType>>& l) {
  CLayerMngr::TLayerList v;
  for (const auto& [cap, type] : l) {
    auto ld = std::make_unique<CLayerData>(0, false);
    EXPECT_TRUE(ld->createLayer(16, 8, 32, LM_STD, type));
    ld->setCaption(cap);
    v.push_back(std::move(ld));
  }
  return v;
}

TEST(PaperLayersStructure, PasteGoesAboveTheActiveLayerFirstOnTop) {
  SixDoc d;
  d.paper->EventLayerActive(d.paper->FlowImage(), 4, emLayerImage);
  CLayerMngr::TLayerList list = pastedLayers({{"x", ltRaster}, {"y", ltRaster}, {"z", ltRaster}});
  ASSERT_TRUE(d.paper->EventPasteLayers(list, 4, true));
  // A paste that succeeds takes the entries out of the caller's list, which must not be read for
  // them afterwards.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(d.shape(), "L0 a b c d z y x e");
  // x is first in the list and so lands on top: three layers above index 4 put it at 4 + 3 = 7.
  EXPECT_EQ(d.paper->ActiveLayer(), 7);
  EXPECT_EQ(d.selected(), (std::vector<Integer>{5, 6, 7}));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 16, 8}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"pasteLayers 4 x,y,z 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a b c d e");
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a b c d z y x e");
}

TEST(PaperLayersStructure, PastedSetEntriesMustPair) {
  {
    // A lone end entry.
    SixDoc d;
    CLayerMngr::TLayerList list = pastedLayers({{"s", ltSetEnd}, {"x", ltRaster}});
    const auto before = d.objects();
    EXPECT_FALSE(d.paper->EventPasteLayers(list, 0, true));
    EXPECT_EQ(d.objects(), before);
    EXPECT_TRUE(d.log().empty());
    EXPECT_EQ(d.undoCount(), 0);
  }
  {
    // A set paired both ways pastes whole.
    SixDoc d;
    CLayerMngr::TLayerList list =
        pastedLayers({{"s", ltSetEnd}, {"x", ltRaster}, {"", ltSetBegin}});
    // The end entry comes first because the list runs from the top down. Each of the two entries
    // has to name the other.
    list[0]->setLayerSetPair(list[2].get());
    list[2]->setLayerSetPair(list[0].get());
    d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
    ASSERT_TRUE(d.paper->EventPasteLayers(list, 0, false));
    EXPECT_EQ(d.shape(), "L0 < x >s a b c d e");
    EXPECT_TRUE(d.pairsHold());
  }
  {
    SixDoc d;
    CLayerMngr::TLayerList none;
    EXPECT_FALSE(d.paper->EventPasteLayers(none, 0, true));
  }
}

TEST(PaperLayersStructure, ImpossibleListsAreRefusedUnchanged) {
  const std::vector<std::vector<Integer>> lists = {{-1}, {99}, {2, 2}, {}};
  for (const auto& list : lists) {
    // Built anew for each list, so a change made in one pass cannot carry over into the next.
    StackDoc d;
    d.add(1, "a");
    d.set(2, "s");  // a lone begin at 2
    d.add(4, "b");
    const auto before = d.objects();
    TFlowImage* f = d.paper->FlowImage();
    EXPECT_FALSE(d.paper->EventMultipleLayersInsert(f, list, 0, true));
    // Index 3 is a real set end, so the refusal comes from the list and not from the target.
    EXPECT_FALSE(d.paper->EventMultipleLayersDrop(f, list, 3, true));
    EXPECT_FALSE(d.paper->EventMultipleLayersDelete(f, list, true));
    EXPECT_FALSE(d.paper->EventMultipleLayersDuplicate(f, list, true));
    EXPECT_FALSE(d.paper->EventMultipleLayersInsert(f, {2}, 0, true));  // the begin alone
    // A valid layer beside the begin entry does not help: the list is refused as a whole, and a
    // stays too.
    EXPECT_FALSE(d.paper->EventMultipleLayersDelete(f, {1, 2}, true));
    EXPECT_EQ(d.objects(), before);
    EXPECT_TRUE(d.log().empty());
    EXPECT_EQ(d.undoCount(), 0);
  }
}

TEST(PaperLayersStructure, SingleLayerEntriesFallBackToTheSingleCommands) {
  SixDoc d;
  d.paper->EventLayerActive(d.paper->FlowImage(), 1, emLayerImage);
  // With one layer selected, a goes from 1 to the gap between c and d and ends up at 3.
  ASSERT_TRUE(d.paper->InsertLayers(4));
  EXPECT_EQ(d.shape(), "L0 b c a d e");
  // a at 3 is still selected, so adding e at 5 makes two layers to delete.
  d.paper->selectLayer(5);
  ASSERT_TRUE(d.paper->DeleteLayers());
  EXPECT_EQ(d.shape(), "L0 b c d");
  ASSERT_TRUE(d.paper->DuplicateLayers());
  EXPECT_EQ(d.count(), 5);
}

}  // namespace
}  // namespace vg
