/*
 * Checks a list view that shows the nibs of a CPenShapeMngr, with or without one extra alias row
 * in front of them. The fixture's list() attaches a shown view to a set; each test then selects,
 * inserts, deletes, draws or clicks through the view and compares its answers with the set. With
 * the alias on, row r stands for set index r - 1, so one nib has two numbers, and many expected
 * values differ only by that shift. View and set share the current nib and the modified flag,
 * which is why the tests look at both sides.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "materialListTest.h"
#include "materialui/penNibListView.h"

namespace vg::ui {
namespace {

using mltest::fillNibs;
using mltest::roundNib;

class PenNibListViewTest : public mltest::MaterialListTest {
 protected:
  // Returns a reference to a heap object created with m_host as its parent; the tests don't delete
  // it. The alias switch is set before Attach, so the first selection already counts the alias
  // row.
  TPenNibListView& list(CPenShapeMngr& set, bool alias = false) {
    auto* v = new TPenNibListView(&m_host);
    v->SetSupportCommand({lvcSelect, lvcEditDialog, lvcDrag, lvcDrop});
    v->SetBounds(0, 0, 120, 120);
    v->SetUseAlias(alias);
    v->Attach(&set);
    v->show();
    m_host.show();
    return *v;
  }
};

TEST_F(PenNibListViewTest, AliasIsAFixedFirstRow) {
  CPenShapeMngr set;
  fillNibs(set, {3, 5, 7});
  TPenNibListView& v = list(set, true);
  // One alias plus three nibs.
  EXPECT_EQ(v.GetItemCount(), 4);
  EXPECT_EQ(v.GetItemRef(0), v.AliasRef());
  EXPECT_EQ(v.GetItemRef(1), set.getObj(0));
  EXPECT_EQ(v.GetItemType(0),
            (TListViewItemTypes{lviDisableDrag, lviFixedIndex, lviFixedName, lviFixedValue}));
  EXPECT_EQ(v.GetItemType(1), TListViewItemTypes{lviFixedName});
  // Nothing goes before the alias, by insertion or by a drop.
  EXPECT_FALSE(v.CanInsertItem(0, &v, 2));
  EXPECT_FALSE(v.InsertItem(0, roundNib(9), false));
  EXPECT_EQ(set.count(), 3);
  EXPECT_FALSE(v.CanDeleteItem(0));
  EXPECT_FALSE(v.CanEditItem(0));
  // An insertion at row 1 goes before the set's first nib.
  ASSERT_TRUE(v.InsertItem(1, roundNib(9), false));
  EXPECT_EQ(set.getObj(0)->getRadiusSingle(), 9.0f);
  // Row 1 less the alias row is set index 0, the place the new nib has just taken.
  EXPECT_EQ(v.GetSelectIndex(), 1);
}

TEST_F(PenNibListViewTest, TheLastNibIsNeverDeleted) {
  for (bool alias : {false, true}) {
    CPenShapeMngr set;
    fillNibs(set, {3, 5});
    TPenNibListView& v = list(set, alias);
    // The row of the set's first nib: the alias, when shown, holds row 0.
    const Integer first = alias ? 1 : 0;
    EXPECT_TRUE(v.DeleteItem(first, true)) << alias;
    EXPECT_EQ(set.count(), 1);
    EXPECT_FALSE(v.CanDeleteItem(first));
    EXPECT_FALSE(v.DeleteItem(first, true));
    EXPECT_EQ(set.count(), 1);
  }
}

TEST_F(PenNibListViewTest, DeletionLeavesNoCurrentNib) {
  for (bool alias : {false, true}) {
    CPenShapeMngr set;
    fillNibs(set, {3, 5, 7});
    TPenNibListView& v = list(set, alias);
    int deletions = 0;
    v.SetOnDeletion([&](QObject*) { ++deletions; });
    // Both rows mean set index 1, the nib of radius 5: 2 - 1 with the alias, 1 without it.
    v.SelectItem(alias ? 2 : 1, true);
    ASSERT_TRUE(v.DeleteItem(alias ? 2 : 1, true));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(set.getCurIndex(), -1);
    EXPECT_TRUE(set.Modified());
    // The set's index -1 goes through the same shift as a real one: -1 + 1 = 0 with the alias, -1
    // without it.
    EXPECT_EQ(v.GetSelectIndex(), alias ? 0 : -1);
  }
}

TEST_F(PenNibListViewTest, SwitchingTheAliasKeepsTheSelectedNib) {
  CPenShapeMngr set;
  fillNibs(set, {3, 5, 7});
  TPenNibListView& v = list(set);
  v.SelectItem(2, true);
  v.SetUseAlias(true);
  // Set index 2 moves to row 2 + 1 = 3, while the set's own index must not move.
  EXPECT_EQ(v.GetSelectIndex(), 3);
  EXPECT_EQ(set.getCurIndex(), 2);
  v.SetUseAlias(false);
  EXPECT_EQ(v.GetSelectIndex(), 2);
}

TEST_F(PenNibListViewTest, SelectedAliasIsTheSelectedItem) {
  CPenShapeMngr set;
  fillNibs(set, {3, 5});
  TPenNibListView& v = list(set, true);
  v.SelectItem(0, true);
  EXPECT_TRUE(v.AliasSelected());
  EXPECT_EQ(set.getCurIndex(), 0);  // the set keeps its current nib
  EXPECT_EQ(v.GetSelectItemRef(), v.AliasRef());
  // A selected alias has no selection index; the item itself is reached only by reference, as in
  // the line above.
  EXPECT_EQ(v.GetSelectIndex(), -1);
  // A nib given to the alias with select shows it as the selection.
  v.SelectItem(2, true);
  // Row 2 is set index 1, and choosing it takes the selection away from the alias, so the next
  // step really has to bring it back.
  EXPECT_EQ(v.GetSelectItemRef(), set.getObj(1));
  v.SetAlias(*roundNib(11), true);
  EXPECT_TRUE(v.AliasSelected());
  EXPECT_EQ(v.AliasRef()->getRadiusSingle(), 11.0f);
  // Writing the selected item with the alias selected leaves the set unmodified.
  set.setModified(false);
  v.SetSelectItem(*roundNib(12));
  EXPECT_EQ(v.AliasRef()->getRadiusSingle(), 12.0f);
  EXPECT_FALSE(set.Modified());
}

TEST_F(PenNibListViewTest, DetachLeavesOnlyTheAlias) {
  CPenShapeMngr set;
  fillNibs(set, {3, 5});
  TPenNibListView& v = list(set, true);
  EXPECT_FALSE(v.AliasSelected());
  // Set index 0 seen through the shift; attaching selects the current nib and not the alias.
  EXPECT_EQ(v.GetSelectIndex(), 1);
  EXPECT_EQ(v.Detach(), &set);
  EXPECT_EQ(v.GetItemCount(), 1);
  EXPECT_EQ(v.GetItemName(0), QString::fromUtf8("未定義"));
}

TEST_F(PenNibListViewTest, NamesGiveSizeAndMinimum) {
  CPenShapeMngr set;
  fillNibs(set, {12.5f});
  TPenNibListView& v = list(set);
  // The name gives the diameter, 2 x 12.5 = 25, and the minimum radius as a rounded percentage of
  // a stored fraction.
  EXPECT_EQ(v.GetItemName(0), QString::fromUtf8("ブラシサイズ 25px, 最小 %1%")
                                  .arg(qRound(set.getObj(0)->getRadiusMinSingle() * 100)));
}

// The preview of a nib larger than its square: the diameter in the bottom-right corner.
TEST_F(PenNibListViewTest, LargeNibShowsItsDiameter) {
  CPenShapeMngr set;
  // Radius 40 means a diameter of 80, well over the 32 pixel square. The same nib is drawn with
  // and without the label, so a pixel that differs belongs to the label.
  fillNibs(set, {40});
  TPenNibListView& v = list(set);
  TMemoryGraphic labelled(32, 32), plain(32, 32);
  v.DrawPreviewIcon(labelled, {0, 0, 32, 32}, 0, {});
  v.SetDrawBrushSize(false);
  v.DrawPreviewIcon(plain, {0, 0, 32, 32}, 0, {});
  Integer changedTopLeft = 0, changedBottomRight = 0;
  for (Integer y = 0; y < 32; ++y) {
    for (Integer x = 0; x < 32; ++x) {
      if (labelled.GetPixel(x, y) == plain.GetPixel(x, y)) continue;
      // The conditional picks which counter is incremented. The second one takes everything
      // outside the 12 x 12 top-left corner.
      ++(x < 12 && y < 12 ? changedTopLeft : changedBottomRight);
    }
  }
  EXPECT_EQ(changedTopLeft, 0);
  EXPECT_GT(changedBottomRight, 20);
  // A nib that fits gets no label.
  CPenShapeMngr small;
  // Radius 10 gives a diameter of 20, which fits in 32, so switching the label off must change
  // nothing.
  fillNibs(small, {10});
  TPenNibListView& w = list(small);
  TMemoryGraphic a(32, 32), b(32, 32);
  w.DrawPreviewIcon(a, {0, 0, 32, 32}, 0, {});
  w.SetDrawBrushSize(false);
  w.DrawPreviewIcon(b, {0, 0, 32, 32}, 0, {});
  EXPECT_EQ(a.Image(), b.Image());
}

TEST_F(PenNibListViewTest, DuplicateIntoAnotherNibList) {
  CPenShapeMngr a, b;
  fillNibs(a, {3, 5});
  fillNibs(b, {7});
  TPenNibListView& va = list(a);
  TPenNibListView& vb = list(b, true);
  // The target row is 2, the end of alias plus one nib, and becomes set index 1 in b. The source
  // has no alias, so its row 1 is the nib of radius 5.
  ASSERT_TRUE(va.DuplicateItem(&vb, vb.GetItemCount(), 1, true));
  EXPECT_EQ(a.count(), 2);
  ASSERT_EQ(b.count(), 2);
  EXPECT_EQ(b.getObj(1)->getRadiusSingle(), 5.0f);
  // The copy gets an ID of its own, so the two sets don't share a nib identity.
  EXPECT_NE(b.getObj(1)->ID(), a.getObj(1)->ID());
  EXPECT_EQ(vb.GetSelectIndex(), 2);
}

TEST_F(PenNibListViewTest, CreateAndEditReachTheEditor) {
  mltest::EditorSpy spy;
  CPenShapeMngr set;
  fillNibs(set, {3, 5});
  TPenNibListView& v = list(set);
  v.SelectItem(1, true);
  ASSERT_TRUE(v.CreateItem(true));
  EXPECT_EQ(set.count(), 3);
  // The new nib goes to the end and becomes current, although row 1 was selected before.
  EXPECT_EQ(set.getCurIndex(), 2);
  EXPECT_EQ(spy.nibAdded, 1);
  EXPECT_TRUE(v.EditItemValue(2));
  EXPECT_EQ(spy.nibEdited, 1);
}

TEST_F(PenNibListViewTest, ClickSelectsAndRightClickKeepsQuiet) {
  CPenShapeMngr set;
  fillNibs(set, {3, 5, 7});
  TPenNibListView& v = list(set);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  const TRect r = v.GetItemRect(2);
  // Item rectangles are relative to the inner rectangle; its origin is added to get a point in the
  // widget, here the middle of row 2.
  const QPoint at(v.InnerRect().x0 + (r.x0 + r.x1) / 2, v.InnerRect().y0 + (r.y0 + r.y1) / 2);
  QTest::mouseClick(&v, Qt::LeftButton, {}, at);
  EXPECT_EQ(set.getCurIndex(), 2);
  EXPECT_EQ(changes, 1);
  QTest::mouseClick(&v, Qt::RightButton, {}, at);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(v.UseSelectPreview());
}

}  // namespace
}  // namespace vg::ui
