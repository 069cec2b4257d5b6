// The ruler list over a real document: the show/hide cycle of clicks, Alt, the empty area,
// Shift and Ctrl, renaming in place with Esc and Enter, reordering, and the modified mark.
#include "toolpalette/rulerListView.h"

#include <QLineEdit>
#include <QtTest/QTest>

#include "rulers/rulerData.h"
#include "toolpalette/toolpaletteTest.h"

namespace vg {
namespace {

using namespace ui;

class RulerList : public tptest::PaneListTest {
 protected:
  void SetUp() override {
    PaneListTest::SetUp();
    list = std::make_unique<TRulerListView>();
    list->SetBounds(0, 0, 210, 300);
    list->SetSupportCommand({lvcSelect, lvcMove, lvcDrag, lvcDrop, lvcEditDialog});
    // Starts off, so a test that finds the selection preview on knows that a click turned it on.
    list->SetUseSelectPreview(false);
    list->show();
    list->Attach(&window());
    // Cleared last, so that a modified mark seen by a test comes from the test's own actions and
    // not from the setup.
    window().setModified(false);
  }
  void TearDown() override {
    // The list goes before the base tears down, while the window it was attached to is still
    // there.
    list.reset();
    PaneListTest::TearDown();
  }
  // The centre of row i (top-down).
  static QPoint row(Integer i) { return {60, 2 + 32 * i + 16}; }
  // Rows are taken as 32 pixels high from y = 2, so row 0 is clicked at y = 18 and row 2 at y =
  // 82.
  void click(Integer i, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(list.get(), Qt::LeftButton, keys, row(i));
  }
  bool visible(Integer i) { return paper().getRulerData(i)->visible(); }

  std::unique_ptr<TRulerListView> list;
};

TEST_F(RulerList, RowsAreTheRulersWithTheirKindIcons) {
  // The other tests address rows 0 to 2 by number, so at least three rulers are needed.
  ASSERT_GT(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemCount(), paper().getRulerCount());
  for (Integer i = 0; i < list->GetItemCount(); ++i) {
    EXPECT_EQ(list->GetItemName(i).toStdU16String(), paper().getRulerData(i)->title());
    EXPECT_EQ(list->GetPreviewSize(i), (sSize{25, 25}));
  }
  // -1 is also the index that stands for no selection, so asking for its size has to be harmless.
  EXPECT_EQ(list->GetPreviewSize(-1), (sSize{0, 0}));
  EXPECT_EQ(list->SelectIndex(), -1);
  list->Detach();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->DrawWindow(), nullptr);
}

TEST_F(RulerList, ClicksCycleShownHiddenAndUnselected) {
  // Brings ruler 1 to the hidden state the cycle starts from; the assertion stops the test if it
  // did not.
  paper().eventRulerActivate(1, false, false);
  ASSERT_FALSE(visible(1));
  click(1);  // hidden -> shown, selected
  EXPECT_TRUE(visible(1));
  EXPECT_EQ(list->SelectIndex(), 1);
  EXPECT_TRUE(list->UseSelectPreview());
  EXPECT_EQ(paper().getActiveRulerIndex(), 1);
  EXPECT_TRUE(modifiedCaption());
  click(1);  // shown and selected -> hidden, nothing selected
  EXPECT_FALSE(visible(1));
  EXPECT_EQ(list->SelectIndex(), -1);
  EXPECT_FALSE(list->UseSelectPreview());
  EXPECT_EQ(paper().getSelectRulerIndex(), -1);
  click(1);  // shown again
  EXPECT_TRUE(visible(1));
  EXPECT_EQ(list->SelectIndex(), 1);
}

TEST_F(RulerList, AltTogglesTheVisibilityAndKeepsTheSelection) {
  // Made visible first, so that the Alt click has something to hide, while the click on row 0 puts
  // the selection elsewhere.
  paper().getRulerData(2)->setVisible(true);
  click(0);
  // Another row's visible ruler: activated and hidden, and selected.
  click(2, Qt::AltModifier);
  EXPECT_FALSE(visible(2));
  EXPECT_EQ(list->SelectIndex(), 2);
  // The row is now selected already. A plain click that hides a ruler drops the selection, but the
  // Alt click keeps it both ways.
  click(2, Qt::AltModifier);
  EXPECT_TRUE(visible(2));
  EXPECT_EQ(list->SelectIndex(), 2);
}

TEST_F(RulerList, TheEmptyAreaHidesAndClearsShiftAndCtrlDoNothing) {
  click(0);
  ASSERT_TRUE(visible(0));
  // The click on row 0 may have set the mark, which would hide whether the Shift and Ctrl clicks
  // set it.
  window().setModified(false);
  const Integer before = paper().getActiveRulerIndex();
  click(1, Qt::ShiftModifier);
  click(1, Qt::ControlModifier);
  EXPECT_EQ(paper().getActiveRulerIndex(), before);
  EXPECT_EQ(list->SelectIndex(), 0);
  EXPECT_FALSE(modifiedCaption());
  // Below the last row: the active ruler is hidden, and that marks the document modified.
  QTest::mouseClick(list.get(), Qt::LeftButton, {}, QPoint(60, 290));
  // The click at y = 290 misses the rows only while there are at most nine of them: the ninth ends
  // at 2 + 32 * 9 = 290.
  EXPECT_FALSE(visible(0));
  EXPECT_EQ(list->SelectIndex(), -1);
  EXPECT_TRUE(modifiedCaption());
  ASSERT_TRUE(undo());
  EXPECT_TRUE(visible(0));
}

TEST_F(RulerList, RenamingInPlaceEscKeepsEnterRenamesInOneStep) {
  const std::u16string old = paper().getRulerData(1)->title();
  ASSERT_TRUE(list->EditItemName(1));
  // The pointer is fetched once and used for both renames, so the list must keep the same edit box
  // after Esc.
  QLineEdit* box = list->NameEditBox();
  ASSERT_TRUE(box->isVisible());
  QTest::keyClicks(box, "abc");
  QTest::keyClick(box, Qt::Key_Escape);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(paper().getRulerData(1)->title(), old);
  ASSERT_TRUE(list->EditItemName(1));
  // Selects the old title so that the typed text replaces it instead of being added to it.
  box->selectAll();
  QTest::keyClicks(box, "Horizon");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(paper().getRulerData(1)->title(), u"Horizon");
  EXPECT_TRUE(modifiedCaption());
  // A single undo has to bring the old title back, which shows that the rename was recorded as one
  // step.
  ASSERT_TRUE(undo());
  EXPECT_EQ(paper().getRulerData(1)->title(), old);
}

TEST_F(RulerList, MovesReorderAndMarkModified) {
  const std::u16string first = paper().getRulerData(0)->title();
  // The first argument is the position to insert before, counted with the moved row still in
  // place; the second is the row. Row 0 put before 0 or 1 stays where it is, so both are refused.
  // Put before 3, A B C becomes B C A, and the old first title is found at index 2.
  EXPECT_FALSE(list->MoveItem(0, 0, true));
  EXPECT_FALSE(list->MoveItem(1, 0, true));
  EXPECT_FALSE(modifiedCaption());
  ASSERT_TRUE(list->MoveItem(3, 0, true));
  EXPECT_EQ(paper().getRulerData(2)->title(), first);
  EXPECT_TRUE(modifiedCaption());
  // While edits are refused every row is fixed.
  window().m_eventPlaying = true;
  EXPECT_TRUE(list->GetItemType(0).Contains(lviFixedIndex));
  // Position 2 would really move row 0, to index 1, so this refusal comes from the flag and not
  // from a move without effect.
  EXPECT_FALSE(list->MoveItem(0, 2, true));
  window().m_eventPlaying = false;
}

}  // namespace
}  // namespace vg
