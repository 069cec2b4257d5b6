// The older layer groups as document commands: the queries, showing and hiding a group,
// restacking it, deleting its head or the whole group, merging it and moving it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "groupFixture.h"

namespace vg {
namespace {

using test::GroupDoc;
using test::StackDoc;

TEST(PaperLayerGroup, Queries) {
  // The stack, bottom first, is L0, the head h at level 0, its members a, b and c at level 1, and
  // t at level 0. Index 1 is therefore the head and index 5 a lone layer.
  GroupDoc d;
  EXPECT_TRUE(d.paper->hasLayerGroup());
  EXPECT_EQ(d.paper->getLayerGroupCount(1), 4);
  EXPECT_EQ(d.paper->getActiveLayerGroupCount(), 4);
  // A layer without members counts as a group of one, and so does an index past the top.
  EXPECT_EQ(d.paper->getLayerGroupCount(5), 1);
  EXPECT_EQ(d.paper->getLayerGroupCount(99), 1);
  EXPECT_TRUE(d.paper->canGroup(2, false, true));
  EXPECT_FALSE(d.paper->canGroup(1, false, true));  // level 0 cannot go out
  EXPECT_TRUE(d.paper->canLayerGroupBind(1));
  EXPECT_TRUE(d.paper->canGroupDelLayers(1));
  // Level 250 cannot go further in.
  d.at(5)->setGroupLevel(250);
  EXPECT_EQ(d.at(5)->getGroupLevel(), 250);
  EXPECT_FALSE(d.paper->canGroup(5, true, true));
  d.at(1)->setVisible(false);
  EXPECT_FALSE(d.paper->canLayerGroupBind(1));
  // Shown again, so that the next refusal can only come from the head's blend mode.
  d.at(1)->setVisible(true);
  d.at(1)->SetLayerParam(&d.lm()->LayerParamTable()[LM_MUL]);
  EXPECT_FALSE(d.paper->canLayerGroupBind(1));
}

TEST(PaperLayerGroup, VisibilityOfAGroup) {
  GroupDoc d;
  ASSERT_TRUE(d.paper->eventLayerGroupVisible(1, 4, false, true));
  for (Integer i = 1; i <= 4; ++i) EXPECT_FALSE(d.at(i)->Visible()) << i;
  EXPECT_TRUE(d.at(5)->Visible());
  EXPECT_EQ(d.log(), (std::vector<std::string>{"groupData2 16 1 6 262144 0"}));
  EXPECT_EQ(d.undoCount(), 1);
  // Already hidden: nothing changes, nothing is recorded.
  ASSERT_TRUE(d.paper->eventLayerGroupVisible(1, 4, false, true));
  EXPECT_EQ(d.log().size(), 1u);
  EXPECT_EQ(d.undoCount(), 1);
  // One undo step covers all four layers.
  ASSERT_TRUE(test::undoOnce(*d.paper));
  for (Integer i = 1; i <= 4; ++i) EXPECT_TRUE(d.at(i)->Visible()) << i;
  // A count past the top changes only the layers there are; a count of 0 names none.
  ASSERT_TRUE(d.paper->eventLayerGroupVisible(3, 99, false, false));
  // From index 3 only layers 3, 4 and 5 exist, so a count of 99 stops at t; layer 2, below the
  // start, stays visible.
  EXPECT_FALSE(d.at(5)->Visible());
  EXPECT_TRUE(d.at(2)->Visible());
  ASSERT_TRUE(d.paper->eventLayerGroupVisible(0, 0, false, true));
  EXPECT_TRUE(d.at(0)->Visible());
  // An invalid start index is refused, unlike a count that is too large or 0, which succeeds.
  EXPECT_FALSE(d.paper->eventLayerGroupVisible(-1, 1, false, true));
  EXPECT_FALSE(d.paper->eventLayerGroupVisible(99, 1, false, true));
}

TEST(PaperLayerGroup, RestackingMovesTheWholeGroup) {
  GroupDoc d;
  // The target 6 is a position in the stack before the group is taken out, here just above t. With
  // the four layers removed from below it, the head lands at 6 - 4 = 2.
  ASSERT_TRUE(d.paper->eventLayerGroupInsert(d.paper->FlowImage(), 1, 4, 6, true));
  EXPECT_EQ(d.shape(), "L0 t h a b c");
  EXPECT_EQ(d.levels(), (std::vector<Integer>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(d.paper->ActiveLayer(), 2);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"groupData2 11 1 6 4 0"}));
  EXPECT_EQ(d.undoCount(), 1);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 h a b c t");
  // The first two refusals below count on the redone order, with the head at index 2 and its
  // members at 3 to 5.
  ASSERT_TRUE(test::redoOnce(*d.paper));
  // A count other than the group's, a target inside it: refused, unrecorded.
  EXPECT_FALSE(d.paper->eventLayerGroupInsert(d.paper->FlowImage(), 2, 3, 0, true));
  EXPECT_FALSE(d.paper->eventLayerGroupInsert(d.paper->FlowImage(), 2, 4, 4, true));
  EXPECT_FALSE(d.paper->eventLayerGroupInsert(d.paper->FlowImage(), -1, 1, 0, true));
  EXPECT_EQ(d.log().size(), 1u);
  EXPECT_EQ(d.shape(), "L0 t h a b c");
}

TEST(PaperLayerGroup, RecordsKeepUniqueIdsPast16Bits) {
  // Ids that share their low 16 bits with nothing in the stack, or with 0.
  GroupDoc d;
  // 65536 cut to 16 bits is 0 and 70000 is 4464, so a record that kept only the low half could not
  // name either layer.
  d.at(1)->__setUniqueID(65536);
  d.at(5)->__setUniqueID(70000);
  ASSERT_TRUE(d.paper->eventLayerGroupInsert(d.paper->FlowImage(), 1, 4, 6, true));
  EXPECT_EQ(d.at(2)->getUniqueID(), 65536);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 h a b c t");
  EXPECT_EQ(d.at(1)->getUniqueID(), 65536);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 t h a b c");
  ASSERT_TRUE(test::undoOnce(*d.paper));
  // Makes t active, so the head deleted next is not the active layer.
  d.paper->EventLayerActive(d.paper->FlowImage(), 5, emLayerImage);
  ASSERT_TRUE(d.paper->eventLayerGroupDelete(d.paper->FlowImage(), 1, true));
  EXPECT_EQ(d.shape(), "L0 a b c t");
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 h a b c t");
  EXPECT_EQ(d.at(1)->getUniqueID(), 65536);
  EXPECT_EQ(d.levels(), (std::vector<Integer>{0, 0, 1, 1, 1, 0}));
  EXPECT_EQ(d.at(5)->getUniqueID(), 70000);
  // Redo finds the head by its id.
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a b c t");
}

TEST(PaperLayerGroup, DeletingTheHeadLowersItsMembers) {
  GroupDoc d;
  ASSERT_TRUE(d.paper->eventLayerGroupDelete(d.paper->FlowImage(), 1, true));
  EXPECT_EQ(d.shape(), "L0 a b c t");
  // The members drop from level 1 to 0, so none is left a member without a head; t was at 0
  // already and stays there.
  EXPECT_EQ(d.levels(), (std::vector<Integer>{0, 0, 0, 0, 0}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"groupData2 8 1 3 6 0"}));
  EXPECT_EQ(d.undoCount(), 1);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 h a b c t");
  // Undo has to put back the members' levels as well as the head, in a single step.
  EXPECT_EQ(d.levels(), (std::vector<Integer>{0, 0, 1, 1, 1, 0}));
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 a b c t");
  // A lone layer is deleted plainly.
  ASSERT_TRUE(d.paper->eventLayerGroupDelete(d.paper->FlowImage(), 4, false));
  EXPECT_EQ(d.shape(), "L0 a b c");
}

TEST(PaperLayerGroup, DeletingTheWholeGroup) {
  {
    GroupDoc d;
    EXPECT_FALSE(d.paper->eventGroupDelLayers(d.paper->FlowImage(), 1, 3, true));  // not its count
    ASSERT_TRUE(d.paper->eventGroupDelLayers(d.paper->FlowImage(), 1, 4, true));
    EXPECT_EQ(d.shape(), "L0 t");
    EXPECT_EQ(d.paper->ActiveLayer(), 0);
    // There is one entry only, so the refused call with a count of 3 recorded nothing.
    EXPECT_EQ(d.log(), (std::vector<std::string>{"groupData2 13 1 4 393216 0"}));
    EXPECT_EQ(d.undoCount(), 1);
    ASSERT_TRUE(test::undoOnce(*d.paper));
    EXPECT_EQ(d.shape(), "L0 h a b c t");
  }
  {
    // The group is the whole stack: refused.
    StackDoc d;
    d.add(1, "a");
    // Raising a above L0 makes L0 the head of a group of two, which is every layer there is.
    d.at(1)->setGroupLevel(1);
    d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
    EXPECT_FALSE(d.paper->canGroupDelLayers(0));
    // The count of 2 is the group's own, so the refusal comes from the group being the whole
    // stack, not from a wrong count.
    EXPECT_FALSE(d.paper->eventGroupDelLayers(d.paper->FlowImage(), 0, 2, true));
    EXPECT_EQ(d.count(), 2);
    EXPECT_TRUE(d.log().empty());
  }
}

TEST(PaperLayerGroup, MergingCompositesTheVisibleLayers) {
  GroupDoc d;
  d.at(3)->setVisible(false);  // "b" adds nothing
  // The samples are taken now because the merge replaces the layers they come from.
  const Cardinal h = d.at(1)->Image()->getColor(0, 0);
  const Cardinal a = d.at(2)->Image()->getColor(4, 4);
  const Cardinal c = d.at(4)->Image()->getColor(12, 12);
  ASSERT_TRUE(d.paper->eventLayerGroupBind(d.paper->FlowImage(), 1, 4, true));
  EXPECT_EQ(d.shape(), "L0 h t");
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  const CLayerData* m = d.at(1);
  EXPECT_EQ(m->mode(), LM_STD);
  EXPECT_EQ(m->getGroupLevel(), 0);
  EXPECT_EQ(m->Image()->getColor(0, 0), h);
  EXPECT_EQ(m->Image()->getColor(4, 4), a);
  // The pixel is transparent, so the hidden b left nothing here and no other member covers it.
  EXPECT_EQ(m->Image()->getColor(8, 8) >> 24, 0u);
  EXPECT_EQ(m->Image()->getColor(12, 12), c);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"groupData2 12 1 4 393216 0"}));
  EXPECT_EQ(d.undoCount(), 1);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.shape(), "L0 h a b c t");
  EXPECT_FALSE(d.paper->eventLayerGroupBind(d.paper->FlowImage(), 1, 1, true));
}

TEST(PaperLayerGroup, MovingAGroupShiftsOrGrowsEveryMember) {
  GroupDoc d;
  const std::vector<const CLayerData*> before = d.objects();
  ASSERT_TRUE(d.paper->eventLayerGroupMove(d.paper->FlowImage(), 1, 4, {3, 2}, true));
  // Paper-sized layers would uncover the paper: each member is a grown copy, the rest stay.
  for (Integer i = 1; i <= 4; ++i) EXPECT_NE(d.at(i), before[std::size_t(i)]) << i;
  EXPECT_EQ(d.at(0), before[0]);
  EXPECT_EQ(d.at(5), before[5]);
  // The replaced layer can still be read: the undo step must keep it alive, since undoing brings
  // back the same objects.
  const Cardinal a = before[2]->Image()->getColor(4, 4);
  const TPoint v = d.at(2)->ViewPos();
  // Paper pixel (4, 4) moved by (3, 2) is (7, 6); the view position v turns that into the grown
  // image's own coordinates.
  EXPECT_EQ(d.at(2)->Image()->getColor(7 + v.x, 6 + v.y), a);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"groupMove 9 1 -1 3 2 4 6"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexMoveLayerGroupPos);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  for (Integer i = 0; i < d.count(); ++i) EXPECT_EQ(d.at(i), before[std::size_t(i)]) << i;
  EXPECT_FALSE(d.paper->eventLayerGroupMove(d.paper->FlowImage(), 1, 0, {3, 2}, true));
}

TEST(PaperLayerGroup, ASingleLayerMoveOfAHeadMovesItsGroup) {
  GroupDoc d;
  ASSERT_TRUE(d.paper->eventLayerMove(d.paper->FlowImage(), 1, -2, 1, true));
  // The entry has the form that a group move writes, so the single-layer command takes the group
  // path when its layer is a head.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"groupMove 9 1 -1 -2 1 4 6"}));
  const Cardinal t = d.at(5)->Image()->getColor(16, 16);
  EXPECT_EQ(d.at(5)->ViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(t >> 24, 255u);
}

}  // namespace
}  // namespace vg
