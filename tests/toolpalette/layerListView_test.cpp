// The layer list's rows and commands over a real document: rows of sets expanded and
// collapsed, the row order on screen, the keyboard moves and visible-row selection, the edit
// gate, selection with the edit target, renaming, and the rows turned into layer indices for
// the layer-group rules.
#include "toolpalette/layerListView.h"

#include "layerListTest.h"

namespace vg {
namespace {

using namespace ui;
using tptest::LayerListTest;

class LayerRows : public LayerListTest {
 protected:
  // L0, then a set S of s1 and s2, expanded.
  void setOfTwo() {
    const Integer end = set(1, "S");  // 1 <, 2 >S
    add(2, "s1");
    add(3, "s2");
    ASSERT_EQ(end, 2);
    ASSERT_EQ(shape(), "L0 < s1 s2 >S");
    refresh();
  }
};

TEST_F(LayerRows, ASetOfTwoAndALayerGiveFourRowsCollapsedTwo) {
  setOfTwo();
  EXPECT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(rows(), "L0 s1 s2 S");
  EXPECT_EQ(list->NestLevel(1), 1);
  EXPECT_EQ(list->NestLevel(3), 0);
  // Row 0 is drawn at the bottom.
  EXPECT_GT(list->GetItemRect(0).y0, list->GetItemRect(3).y0);
  paper().eventLayersetExpand(4);
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(rows(), "L0 S");
  EXPECT_EQ(list->LayerOfRow(1), 4);
}

TEST_F(LayerRows, TheSelectedRowIsTheActiveLayer) {
  setOfTwo();
  paper().EventLayerActive(paper().FlowImage(), 3, emLayerImage);
  EXPECT_EQ(list->SelectIndex(), 2);
  list->SetSelectIndex(0);
  EXPECT_EQ(paper().ActiveLayer(), 0);
  EXPECT_EQ(list->GetSelectItemRef()->Caption(), "L0");
  // Inside a collapsed set the active layer has no row: past the last one.
  paper().EventLayerActive(paper().FlowImage(), 2, emLayerImage);
  paper().eventLayersetExpand(4);
  EXPECT_GE(list->SelectIndex(), list->GetItemCount());
}

TEST_F(LayerRows, KeyboardMovesStopAtTheEndsAndMoveASetWhole) {
  setOfTwo();
  add(5, "top");
  paper().EventLayerActive(paper().FlowImage(), 0, emLayerImage);
  EXPECT_FALSE(list->InsertActiveLayerPrev());
  paper().EventLayerActive(paper().FlowImage(), 5, emLayerImage);
  EXPECT_FALSE(list->InsertActiveLayerNext());
  EXPECT_EQ(shape(), "L0 < s1 s2 >S top");
  EXPECT_FALSE(modifiedCaption());
  // The set moves up past "top" whole.
  paper().EventLayerActive(paper().FlowImage(), 4, emLayerImage);
  ASSERT_TRUE(list->InsertActiveLayerNext());
  EXPECT_EQ(shape(), "L0 top < s1 s2 >S");
  EXPECT_TRUE(modifiedCaption());
  // And down again; then its begin entry lies on layer 1 ... and once more to the bottom.
  ASSERT_TRUE(list->InsertActiveLayerPrev());
  EXPECT_EQ(shape(), "L0 < s1 s2 >S top");
  ASSERT_TRUE(list->InsertActiveLayerPrev());
  EXPECT_EQ(shape(), "< s1 s2 >S L0 top");
  EXPECT_FALSE(list->InsertActiveLayerPrev());
  // A layer moves into a set by one stack place.
  paper().EventLayerActive(paper().FlowImage(), 4, emLayerImage);  // L0
  ASSERT_TRUE(list->InsertActiveLayerPrev());
  EXPECT_EQ(shape(), "< s1 s2 L0 >S top");
  ASSERT_TRUE(undo());
  EXPECT_EQ(shape(), "< s1 s2 >S L0 top");
}

TEST_F(LayerRows, SelectingTheNextVisibleRowWraps) {
  add(1, "a");
  add(2, "b");
  add(3, "c");
  refresh();
  paper().getLayer(1)->setVisible(false);
  paper().EventLayerActive(paper().FlowImage(), 3, emLayerImage);
  list->SelectNextVisible();
  EXPECT_EQ(paper().ActiveLayer(), 0);
  list->SelectNextVisible();  // passes the hidden "a"
  EXPECT_EQ(paper().ActiveLayer(), 2);
  list->SelectPreviousVisible();
  EXPECT_EQ(paper().ActiveLayer(), 0);
  list->SelectPreviousVisible();  // wraps to the top
  EXPECT_EQ(paper().ActiveLayer(), 3);
  // Every other row hidden: the selected row is selected again.
  paper().getLayer(0)->setVisible(false);
  paper().getLayer(2)->setVisible(false);
  list->SelectNextVisible();
  EXPECT_EQ(paper().ActiveLayer(), 3);
}

TEST_F(LayerRows, RowsAreFixedWhileAStrokeOrAReplayRuns) {
  setOfTwo();
  EXPECT_TRUE(list->GetItemType(0).Empty());
  window().m_eventPlaying = true;
  for (Integer r = 0; r < list->GetItemCount(); ++r) {
    EXPECT_EQ(list->GetItemType(r),
              (TListViewItemTypes{lviFixedIndex, lviFixedName, lviFixedValue}));
  }
  EXPECT_FALSE(list->CanMoveItem(3, 0));
  list->SetItemName(0, QStringLiteral("x"));
  EXPECT_EQ(paper().getLayer(0)->Caption(), "L0");
  const Integer active = paper().ActiveLayer();
  list->SetSelectIndex(0);
  EXPECT_EQ(paper().ActiveLayer(), active);
  window().m_eventPlaying = false;
}

TEST_F(LayerRows, RenamingIsOneRecordedStep) {
  setOfTwo();
  list->SetItemName(3, QStringLiteral("Sky"));
  EXPECT_EQ(paper().getLayer(4)->Caption(), "Sky");
  EXPECT_TRUE(modifiedCaption());
  ASSERT_TRUE(undo());
  EXPECT_EQ(paper().getLayer(4)->Caption(), "S");
}

TEST_F(LayerRows, ReselectingWithAnotherEditTargetSwitchesTheEditMode) {
  add(1, "a");
  ASSERT_TRUE(paper().EventLayerMaskCreate(1, lmReveal, false));
  refresh();
  paper().EventLayerActive(paper().FlowImage(), 1, emLayerImage);
  ASSERT_EQ(paper().EditMode(), emLayerImage);
  // A press on the mask thumbnail aims at the mask: the same row, the mask edited.
  click(zone(1, TLayerListView::rzMask));
  EXPECT_EQ(paper().EditMode(), emLayerMask);
  EXPECT_EQ(list->EditTarget(), emLayerMask);
  click(zone(1, TLayerListView::rzPreview));
  EXPECT_EQ(paper().EditMode(), emLayerImage);
}

// A collapsed set below a first-generation layer group: rows and layer indices differ, and the
// group rules follow the layer indices.
TEST_F(LayerRows, GroupRulesAndDragHighlightsFollowLayerIndices) {
  set(1, "S");  // 1 <, 2 >S
  add(2, "s");  // 2 s, 3 >S
  add(4, "h");  // the group's head
  add(5, "m");  // its member
  paper().getLayer(5)->setGroupLevel(1);
  paper().eventLayersetExpand(3);
  refresh();
  ASSERT_EQ(shape(), "L0 < s >S h m");
  ASSERT_EQ(rows(), "L0 S h m");
  ASSERT_TRUE(paper().hasLayerGroup());
  ASSERT_EQ(paper().getLayerGroupCount(4), 2);
  paper().EventLayerActive(paper().FlowImage(), 4, emLayerImage);
  struct Case {
    Integer dst;
    bool allowed;
  };
  // Dragging row 2 (the head, layer 4): into its own group or just past it is refused.
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{3, false}, Case{4, false}}) {
    EXPECT_EQ(list->CanMoveItem(c.dst, 2), c.allowed) << c.dst;
  }
  EXPECT_FALSE(list->CanInsertItem(3, list, 2));
  // While the head is pressed its member is highlighted too, and nothing else.
  QTest::mousePress(list, Qt::LeftButton, {}, body(2));
  EXPECT_TRUE(list->GetItemState(2).Contains(lviDragTarget));
  EXPECT_TRUE(list->GetItemState(3).Contains(lviDragTarget));
  EXPECT_FALSE(list->GetItemState(1).Contains(lviDragTarget));
  QTest::mouseRelease(list, Qt::LeftButton, {}, body(2));
  EXPECT_FALSE(list->GetItemState(3).Contains(lviDragTarget));
}

}  // namespace
}  // namespace vg
