/*
 * Checks the gradient list as a view over a gradient set: list operations go through the view, and
 * the results are read back from the set, the view or the drawn thumbnails. Refused operations
 * must leave the set as it was, while accepted ones must keep the selection on a sensible
 * gradient. Attributes come in two kinds, one common to the set and one owned by a gradient, and
 * several tests follow which gradients a change reaches. The view is attached to its set before
 * anything is selected or edited.
 */
#include <gtest/gtest.h>

#include <vector>

#include "materialListTest.h"
#include "materialui/gradientListView.h"

namespace vg::ui {
namespace {

class GradientListViewTest : public mltest::MaterialListTest {
 protected:
  TGradientListView& list(CGradMngr& set) {
    // There is no delete because the view is a child of m_host, which frees it as its Qt parent.
    auto* v = new TGradientListView(&m_host);
    v->SetSupportCommand({lvcSelect, lvcEditDialog, lvcDrag, lvcDrop});
    v->SetBounds(0, 0, 120, 120);
    v->Attach(&set);
    v->show();
    m_host.show();
    return *v;
  }
  // The thumbnail of item i as its pixels.
  static std::vector<Cardinal> thumb(TGradientListView& v, Integer i) {
    // Returns 20 * 12 = 240 pixels row by row, so that comparing two vectors tells whether a
    // thumbnail was drawn differently.
    TMemoryGraphic g(20, 12);
    v.DrawPreviewIcon(g, {0, 0, 20, 12}, i, {});
    std::vector<Cardinal> px;
    for (Integer y = 0; y < 12; ++y)
      for (Integer x = 0; x < 20; ++x) px.push_back(g.GetPixel(x, y).bgra());
    return px;
  }
};

TEST_F(GradientListViewTest, TheSpecialGradientStaysInPlace) {
  // Passing true gives the set a special gradient at index 0, present even without makeDefault, as
  // the set named alone shows below.
  CGradMngr set(true);
  set.makeDefault();
  ASSERT_TRUE(set.isSpecialIdx(0));
  TGradientListView& v = list(set);
  const Integer n = set.count();
  EXPECT_FALSE(v.CanDeleteItem(0));
  EXPECT_FALSE(v.DeleteItem(0, true));
  const QString name = v.GetItemName(0);
  v.SetItemName(0, "renamed");
  EXPECT_EQ(v.GetItemName(0), name);
  EXPECT_FALSE(v.CanMoveItem(0, 2));
  EXPECT_FALSE(v.CanInsertItem(0, &v, 2));
  // An insert at index 0 would push the special gradient out of its place, so it is refused and
  // the count stays at n.
  EXPECT_FALSE(v.InsertItem(0, std::make_unique<CGradObj>(*set.getGrad(1)), true));
  EXPECT_EQ(set.count(), n);
  EXPECT_TRUE(v.CanDeleteItem(1));
  // Alone, it takes nothing anywhere.
  CGradMngr alone(true);
  TGradientListView& w = list(alone);
  ASSERT_EQ(alone.count(), 1);
  EXPECT_FALSE(w.CanPutItem(1));
  EXPECT_FALSE(w.CanDuplicateItem(1, &v, 1));
  EXPECT_FALSE(w.CanInsertItem(1, &v, 1));
}

TEST_F(GradientListViewTest, OneGradientRefusesDeletion) {
  CGradMngr set;
  set.appendGrad(0xFF000000u, 0xFFFFFFFFu);
  set.setCurGrad(0);
  TGradientListView& v = list(set);
  EXPECT_FALSE(v.DeleteItem(0, true));
  EXPECT_EQ(set.count(), 1);
}

TEST_F(GradientListViewTest, DeletionKeepsTheSelectedGradient) {
  CGradMngr set;
  set.makeDefault();
  ASSERT_GE(set.count(), 4);
  TGradientListView& v = list(set);
  v.SelectItem(2, true);
  // Held by address, because deleting item 0 moves this gradient from index 2 to index 1.
  const CGradObj* selected = set.getActiveGrad();
  ASSERT_TRUE(v.DeleteItem(0, true));
  EXPECT_EQ(set.getActiveGrad(), selected);
  v.SelectItem(set.count() - 1, true);
  ASSERT_TRUE(v.DeleteItem(set.count() - 1, true));
  // With the selected last item gone there is no item at its index, so the selection falls back to
  // the new last one.
  EXPECT_EQ(v.GetSelectIndex(), set.count() - 1);
}

TEST_F(GradientListViewTest, SetColorChangesOnlyForeAndBackgroundStops) {
  CGradMngr set;
  // Stop 0 takes the foreground, stop 1 is fixed.
  set.appendGrad(Cardinal(kColorSourceFG) << 24, 0xFF336699u);
  // The top byte of a stop's colour says where the colour comes from, which is why the checks
  // below mask it off and compare the low 24 bits.
  set.setCurGrad(0);
  TGradientListView& v = list(set);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  // Foreground red (sBGRA 0xAARRGGBB).
  ASSERT_TRUE(v.SetColor(0xFFFF0000u, 0xFF0000FFu));
  const CColorSlotGroup& g = set.getGrad(0)->crsg();
  EXPECT_EQ(g.getSlot(0)->col & 0xFFFFFFu, 0x0000FFu);  // red in the low byte
  EXPECT_EQ(g.getSlot(1)->col & 0xFFFFFFu, 0x336699u);
  EXPECT_EQ(changes, 1);
  CGradMngr empty;
  TGradientListView& w = list(empty);
  // A set without a current gradient has nothing to colour, so the call reports false.
  EXPECT_FALSE(w.SetColor(0, 0));
}

TEST_F(GradientListViewTest, CommonTypeRedrawsOnlyGradientsWithoutOwnSettings) {
  CGradMngr set;
  set.makeDefault();
  SGradAttr own = initGradAttr();
  own.enbAttr = true;
  own.gradType = gtLinear;
  set.changeGradAttr(1, own, false);
  TGradientListView& v = list(set);
  // Taken before the change, as the reference for both thumbnails: the first must differ
  // afterwards, the second must match.
  const auto common0 = thumb(v, 0), own0 = thumb(v, 1);
  SGradAttr radial = v.CommonAttr();
  radial.gradType = gtRot;
  v.SetCommonAttr(radial);
  // The attribute's gtRot is reported as gtRadial by CommonType().
  EXPECT_EQ(v.CommonType(), gtRadial);
  EXPECT_NE(thumb(v, 0), common0);
  EXPECT_EQ(thumb(v, 1), own0);
}

TEST_F(GradientListViewTest, AliasAttributeWithoutOwnSettingsBecomesCommon) {
  CGradMngr set;
  set.makeDefault();
  TGradientListView& v = list(set);
  v.SelectItem(1, true);
  SGradAttr a = v.AliasAttr();
  a.gradMap = gmReturn;
  a.gradRepCnt = 3;
  // Kept as a number, since setting the attribute must leave the view with a working gradient of
  // another ID.
  const Integer id = v.AliasRef()->ID();
  v.SetAliasAttr(a);
  EXPECT_NE(v.AliasRef()->ID(), id);
  EXPECT_TRUE(v.CommonRound());
  EXPECT_EQ(v.CommonRepeat(), 3);
  // Gradient 0 was not selected, yet it shows the new mapping, because it reads the common
  // attribute.
  EXPECT_EQ(set.getGrad(0)->attr().gradMap, gmReturn);
  // With own settings only the current gradient takes it.
  a.enbAttr = true;
  a.gradRepCnt = 7;
  v.SetAliasAttr(a);
  EXPECT_EQ(set.getGrad(1)->attr().gradRepCnt, 7);
  EXPECT_EQ(set.getGrad(0)->attr().gradRepCnt, 3);
  EXPECT_EQ(v.CommonRepeat(), 3);
}

TEST_F(GradientListViewTest, DuplicateBetweenListsAndEditor) {
  mltest::EditorSpy spy;
  CGradMngr a, b;
  a.makeDefault();
  b.makeDefault();
  TGradientListView& va = list(a);
  TGradientListView& vb = list(b);
  const Integer n = b.count();
  // The arguments are the receiving list, the place in it and the index in the source list: item 2
  // of va becomes item 1 of vb, which also selects it.
  ASSERT_TRUE(va.DuplicateItem(&vb, 1, 2, true));
  EXPECT_EQ(b.count(), n + 1);
  EXPECT_EQ(vb.GetItemName(1), va.GetItemName(2));
  EXPECT_EQ(vb.GetSelectIndex(), 1);
  ASSERT_TRUE(va.CreateItem(true));
  // Creating an item opens the gradient editor too; the spy counts that call in place of a real
  // dialog.
  EXPECT_EQ(spy.grad, 1);
  EXPECT_TRUE(va.EditItemValue(0));
  EXPECT_EQ(spy.grad, 2);
}

}  // namespace
}  // namespace vg::ui
