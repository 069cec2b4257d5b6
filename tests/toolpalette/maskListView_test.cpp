// The saved-selection list over a real document: the combine clicks and their modes, the
// combine menu of a modified right press, activation, the last selection kept, and the
// modified mark.
#include "toolpalette/maskListView.h"

#include <QAction>
#include <QMenu>
#include <QtTest/QTest>

#include "layers/maskData.h"
#include "toolpalette/toolpaletteTest.h"

namespace vg {
namespace {

using namespace ui;

// Drives a saved-selection list attached to a test window through mouse events and direct calls,
// then checks the paper as well as the list. SetUp places two overlapping selections, so each way
// of combining them leaves its own pattern at four sampled points. Tests begin with selection 0
// active and the window unmodified, and use undo to get back to the earlier selections. The
// modified mark is cleared ahead of an action, so that a mark seen afterwards comes from that
// action.
class MaskList : public tptest::PaneListTest {
 protected:
  void SetUp() override {
    PaneListTest::SetUp();
    // Selection 0: the left half; selection 1: the middle half; selection 0 active.
    place(0, {0, 0, 32, 48});
    // The box holds left, top, width and height: 16 plus 32 covers columns 16 to 47, sharing 16 to
    // 31 with selection 0.
    place(1, {16, 0, 32, 48});
    paper().__getMaskMngr()->setCurIndex(0);
    paper().EnableSelection();
    host.resize(240, 320);
    // The host widget is the parent and deletes the list, so the fixture keeps a plain pointer.
    list = new TMaskListView(&host);
    list->SetBounds(0, 0, 210, 300);
    list->SetSupportCommand({lvcSelect, lvcMove, lvcDrag, lvcDrop, lvcEditDialog});
    host.show();
    list->Attach(&window());
    window().setModified(false);
  }
  // Adds entries until AIndex exists, then swaps a newly filled selection into that place.
  void place(Integer AIndex, sBox box) {
    CMaskMngr& masks = *paper().__getMaskMngr();
    auto md = std::make_unique<CMaskData>(AIndex, 64, 48);
    md->Image()->fillArea(&box, 255);
    md->updateMipmap();
    while (masks.getMaskCount() <= AIndex) masks.insertMask(masks.getMaskCount());
    // The move below leaves md empty, so the plain pointer is taken first for the preview update.
    CMaskData* m = md.get();
    masks.replaceAt(AIndex, std::move(md));
    masks.renumberIndex();
    masks.updatePreview(m);
  }
  // A point halfway down a row: row 1 gives y = 2 + 32 + 16 = 50.
  static QPoint row(Integer i) { return {60, 2 + 32 * i + 16}; }
  // The active selection across the paper: left, overlap, right part, outside.
  std::string coverage() { return coverageOf(paper().getActiveMaskIndex()); }
  // Samples row 20 at four columns. Columns 0 to 31 contain 8 and 24, giving "##.."; columns 16 to
  // 47 contain 24 and 40, giving ".##.". A selection without a mask gives "....".
  std::string coverageOf(Integer AIndex) {
    std::string s;
    const CMaskData* m = paper().getMaskData(AIndex);
    for (Integer x : {8, 24, 40, 56}) {
      const Cardinal v = m != nullptr && m->hasMask() ? m->getMaskValue(x, 20) : 0;
      // All bits set counts as uncovered, just like zero.
      s += v != 0 && v != 0xFFFFFFFFu ? '#' : '.';
    }
    return s;
  }

  QWidget host;
  TMaskListView* list = nullptr;
};

TEST_F(MaskList, ItemsAreTheSavedSelections) {
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->SelectIndex(), 0);
  EXPECT_EQ(coverage(), "##..");
  EXPECT_EQ(list->GetItemName(1).toStdU16String(), paper().getMaskData(1)->Caption());
  EXPECT_EQ(list->PreviewMax(), 25);
  // Detaching must empty the list and drop its selected index, not keep the last document's rows.
  list->Detach();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->SelectIndex(), -1);
}

TEST_F(MaskList, ModifierClicksCombineIntoTheActiveSelection) {
  struct Case {
    Qt::KeyboardModifiers keys;
    const char* result;
  };
  // Expected patterns for "##.." combined with the clicked ".##.": replaced, intersected, joined,
  // or with the clicked part cut out.
  const Case cases[] = {
      {Qt::ControlModifier, ".##."},                      // matNew
      {Qt::ShiftModifier | Qt::AltModifier, ".#.."},      // matAnd
      {Qt::ShiftModifier | Qt::ControlModifier, "###."},  // matAdd
      {Qt::AltModifier | Qt::ControlModifier, "#..."},    // matSub
      {Qt::ShiftModifier, "###."},                        // matAdd
      {Qt::AltModifier, "#..."},                          // matSub
  };
  for (const Case& c : cases) {
    window().setModified(false);
    QTest::mouseClick(list, Qt::LeftButton, c.keys, row(1));
    EXPECT_EQ(coverage(), c.result) << c.keys.toInt();
    // The clicked selection is only the source. Control alone gives the same pattern as activating
    // selection 1, so the unchanged index tells the two apart.
    EXPECT_EQ(paper().getActiveMaskIndex(), 0);
    EXPECT_TRUE(modifiedCaption());
    // Each case must start from "##..", so the combination is undone before the next one.
    ASSERT_TRUE(undo());
    EXPECT_EQ(coverage(), "##..");
  }
}

TEST_F(MaskList, APlainClickActivates) {
  QTest::mouseClick(list, Qt::LeftButton, {}, row(1));
  EXPECT_EQ(paper().getActiveMaskIndex(), 1);
  EXPECT_EQ(list->SelectIndex(), 1);
  EXPECT_EQ(coverage(), ".##.");
}

TEST_F(MaskList, TheCombineMenuOfAModifiedRightPress) {
  int shown = 0;
  QStringList captions;
  Integer pick = 3;  // matAnd
  // Stands in for showing the menu: it notes the captions and answers with the action at pick. A
  // negative pick returns null, as a dismissed menu would.
  const TMaskMenuRunner old = SetMaskMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
    ++shown;
    captions.clear();
    for (QAction* a : menu.actions()) captions << a->text();
    return pick < 0 ? nullptr : menu.actions().value(pick);
  });
  // A plain right press activates the selection under it and shows no menu.
  QTest::mouseClick(list, Qt::RightButton, {}, row(1));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(paper().getActiveMaskIndex(), 1);
  // The plain press left selection 1 active; selection 0 must be active again to be the target of
  // the combination.
  ASSERT_TRUE(paper().eventSelectActivate(paper().FlowImage(), paper().ActiveLayer(), 0, false));
  window().setModified(false);
  QTest::mouseClick(list, Qt::RightButton, Qt::ShiftModifier, row(1));
  ASSERT_EQ(shown, 1);
  ASSERT_EQ(captions.size(), 4);
  for (Integer m = 0; m < 4; ++m) {
    EXPECT_EQ(captions[m].toStdU16String(), getMaskAddTypeCaption(m));
  }
  EXPECT_EQ(coverage(), ".#..");
  EXPECT_EQ(paper().getActiveMaskIndex(), 0);
  EXPECT_TRUE(modifiedCaption());
  // Dismissed: nothing changes.
  ASSERT_TRUE(undo());
  // Cleared after the undo, so the final check sees only what the dismissed menu did.
  window().setModified(false);
  pick = -1;
  QTest::mouseClick(list, Qt::RightButton, Qt::ShiftModifier, row(1));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(coverage(), "##..");
  EXPECT_FALSE(modifiedCaption());
  SetMaskMenuRunner(old);
}

TEST_F(MaskList, TheLastSelectionIsKeptAndRowsFixWhileEditsAreRefused) {
  EXPECT_TRUE(list->CanDeleteItem(1));
  ASSERT_TRUE(list->DeleteItem(1, true));
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_FALSE(list->CanDeleteItem(0));
  EXPECT_FALSE(list->DeleteItem(0, true));
  // While the window is playing events, a row's position, name and value are all reported as
  // fixed.
  window().m_eventPlaying = true;
  EXPECT_EQ(list->GetItemType(0), (TListViewItemTypes{lviFixedIndex, lviFixedName, lviFixedValue}));
  window().m_eventPlaying = false;
}

TEST_F(MaskList, RenameMoveAndDuplicateAreRecorded) {
  list->SetItemName(1, QStringLiteral("Sky"));
  EXPECT_EQ(paper().getMaskData(1)->Caption(), u"Sky");
  EXPECT_TRUE(modifiedCaption());
  ASSERT_TRUE(list->MoveItem(0, 1, true));
  // The renamed selection has moved from 1 to 0, so the duplicate below copies the middle half.
  EXPECT_EQ(paper().getMaskData(0)->Caption(), u"Sky");
  ASSERT_TRUE(list->DuplicateItem(list, 3, 0, true));
  ASSERT_EQ(list->GetItemCount(), 3);
  // The copy of the middle half went to the end.
  EXPECT_EQ(coverageOf(2), ".##.");
  EXPECT_EQ(coverageOf(1), "##..");
  // The copy and its move are two steps.
  ASSERT_TRUE(undo());
  ASSERT_TRUE(undo());
  EXPECT_EQ(list->GetItemCount(), 2);
}

}  // namespace
}  // namespace vg
