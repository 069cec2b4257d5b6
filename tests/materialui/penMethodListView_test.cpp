/*
 * Checks the brush list as a view over a set of brush presets, either showing all of them or the
 * rows of one pen method. In the filtered view a row and a set index differ, so the tests compare
 * both after selecting, dropping, creating and deleting. The view also keeps working settings
 * copied from the selected preset, which reach the set when they are saved. A nib's image pyramid
 * is the exception: the settings refer to the one held by the preset, so the view has to notice
 * when that is deleted or replaced.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/channel.h"
#include "materialListTest.h"
#include "materialui/penMethodListView.h"

namespace vg::ui {
namespace {

// A set of the default presets in the order the letters give: P pencil, E eraser, W water
// colour (version 6), each named by its letter and place.
void fillBrushes(CPenMethodMngr& set, const std::string& order) {
  // A temporary set to copy from. It ends with this function, so the caller's set must hold
  // duplicates and not these objects.
  CPenMethodMngr defaults;
  ASSERT_TRUE(defaults.makeDefault());
  const auto find = [&](TPaintMode mode) -> const CPenMethodObj* {
    for (Integer i = 0; i < defaults.count(); ++i) {
      TPaintMode m;
      // The first preset of the wanted mode wins; a preset whose mode cannot be read is passed
      // over.
      if (getPenMethodPaintMode(m, defaults.getObj(i)) && m == mode) return defaults.getObj(i);
    }
    return nullptr;
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    // Any letter other than E or W gives a pencil.
    const TPaintMode mode = order[i] == 'E'   ? pmEraser6
                            : order[i] == 'W' ? pmWaterColor6
                                              : pmPencil6;
    const CPenMethodObj* source = find(mode);
    ASSERT_NE(source, nullptr);
    const Integer at = set.appendMethodDup(source);
    ASSERT_GE(at, 0);
    // The name records the set index: "PEPPE" becomes P0, E1, P2, P3, E4, so a test can tell which
    // preset a row shows.
    set.getObj(at)->setName(std::string(1, order[i]) + std::to_string(i));
  }
  set.setCurIndex(0);
  // Filling the set is not an edit, and later checks of Modified() rely on this clean start.
  set.setModified(false);
}

class PenMethodListViewTest : public mltest::MaterialListTest {
 protected:
  TPenMethodListView& list(CPenMethodMngr& set) {
    // Owned by m_host through Qt's parent link, so the tests do not delete it.
    auto* v = new TPenMethodListView(&m_host);
    v->SetSupportCommand({lvcSelect, lvcEditDialog, lvcDrag, lvcDrop});
    v->SetBounds(0, 0, 120, 160);
    v->Attach(&set, nullptr);
    v->show();
    m_host.show();
    return *v;
  }
};

TEST_F(PenMethodListViewTest, RowsOfOnePenMethod) {
  CPenMethodMngr set;
  fillBrushes(set, "PEPPE");
  TPenMethodListView& v = list(set);
  v.SetShowAll(false);
  v.SetPaintMode(pmEraser6);
  EXPECT_EQ(v.PenMtdType(), pmtEraser6);
  EXPECT_EQ(v.GetItemCount(), 2);
  // Erasers stand at set indices 1 and 4 in "PEPPE", so rows 0 and 1 map to those.
  EXPECT_EQ(v.SetIndexOf(0), 1);
  EXPECT_EQ(v.SetIndexOf(1), 4);
  EXPECT_EQ(v.GetItemName(1), "E4");
  // A drop at row 2 (after the last eraser) from another list lands at set index 5.
  CPenMethodMngr other;
  fillBrushes(other, "E");
  TPenMethodListView& source = list(other);
  ASSERT_TRUE(source.DuplicateItem(&v, 2, 0, true));
  ASSERT_EQ(set.count(), 6);
  EXPECT_EQ(set.getObj(5)->Name(), "E0");
  // The dropped brush is selected in both counts: row 2 of the erasers, index 5 of the set.
  EXPECT_EQ(v.GetSelectIndex(), 2);
  EXPECT_EQ(set.getCurIndex(), 5);
}

TEST_F(PenMethodListViewTest, TheLastBrushOfAMethodStays) {
  CPenMethodMngr set;
  fillBrushes(set, "PEPP");
  TPenMethodListView& v = list(set);
  v.SetShowAll(false);
  v.SetPaintMode(pmEraser6);
  // The single eraser among four brushes cannot go, or the eraser method would be left without a
  // preset.
  EXPECT_FALSE(v.CanDeleteItem(0));
  EXPECT_FALSE(v.DeleteItem(0, true));
  EXPECT_EQ(set.count(), 4);

  CPenMethodMngr two;
  fillBrushes(two, "PEPPE");
  TPenMethodListView& w = list(two);
  w.SetShowAll(false);
  w.SetPaintMode(pmEraser6);
  w.SelectItem(1, true);
  ASSERT_TRUE(w.DeleteItem(1, true));
  EXPECT_EQ(w.GetItemCount(), 1);
  EXPECT_EQ(w.GetSelectIndex(), 0);
  // Row 1 was E4. With it gone the selection moves to the remaining eraser, row 0, which is set
  // index 1.
  EXPECT_EQ(two.getCurIndex(), 1);
  EXPECT_TRUE(two.Modified());
}

TEST_F(PenMethodListViewTest, EachPenMethodKeepsItsRow) {
  CPenMethodMngr set;
  fillBrushes(set, "PEPPE");
  TPenMethodListView& v = list(set);
  v.SetShowAll(false);
  v.SetPaintMode(pmPencil6);
  v.SelectItem(2, true);
  // Pencils stand at set indices 0, 2 and 3, so row 2 is index 3.
  EXPECT_EQ(set.getCurIndex(), 3);
  v.SetPaintMode(pmEraser6);
  EXPECT_EQ(v.GetSelectIndex(), 0);
  v.SelectItem(1, true);
  v.SetPaintMode(pmPencil6);
  // The row chosen among the erasers has not replaced the one remembered for the pencils; row 2
  // and set index 3 come back together.
  EXPECT_EQ(v.GetSelectIndex(), 2);
  EXPECT_EQ(set.getCurIndex(), 3);
  EXPECT_EQ(v.AliasRef().mode(), pmPencil6);
}

TEST_F(PenMethodListViewTest, ShowingAllFollowsTheChosenMethod) {
  CPenMethodMngr set;
  fillBrushes(set, "PWEP");
  TPenMethodListView& v = list(set);
  int methodChanges = 0, changes = 0;
  v.SetOnChangePaintMode([&](QObject*) { ++methodChanges; });
  v.SetOnChange([&](QObject*) { ++changes; });
  ASSERT_TRUE(v.ShowAll());
  v.SelectItem(1, true);
  EXPECT_EQ(v.PenMtdType(), pmtWaterColor6);
  EXPECT_EQ(v.PaintMode(), pmWaterColor6);
  // One selection that crosses to another method reports the method change and the ordinary change
  // once each.
  EXPECT_EQ(methodChanges, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(v.AliasRef().mode(), pmWaterColor6);
  v.SelectItem(3, true);
  EXPECT_EQ(methodChanges, 2);
  // P3 is the fourth brush of the set but the second pencil, so its row among the pencils is 1.
  EXPECT_EQ(v.PenMtdIndex(pmtPencil6), 1);
}

TEST_F(PenMethodListViewTest, RenamingToTheSameNameIsNoChange) {
  CPenMethodMngr set;
  fillBrushes(set, "PE");
  TPenMethodListView& v = list(set);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  v.SetItemName(1, "E1");
  // The name given is the one fillBrushes had set, so neither the set nor the listener may see a
  // change.
  EXPECT_FALSE(set.Modified());
  EXPECT_EQ(changes, 0);
  v.SetItemName(1, "Eraser");
  EXPECT_TRUE(set.Modified());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(set.getObj(1)->Name(), "Eraser");
}

TEST_F(PenMethodListViewTest, WorkingSettingsChangeOnlyThroughSave) {
  CPenMethodMngr set;
  fillBrushes(set, "PE");
  TPenMethodListView& v = list(set);
  v.SelectItem(0, true);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  v.SetAliasParam(ppDensity, 0.25f);
  v.SetAliasParam(ppSmoothLevel, 2.6f);
  v.SetAliasParam(ppPrsRadius, true);
  v.SetAliasParam(ppAutoSpace, 0.5f);  // no such single: nothing but the change
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(v.AliasRef().FDensity, 0.25f);
  // The level is a whole number, so 2.6 is rounded to 3.
  EXPECT_EQ(v.AliasRef().FSmoothLevel, 3);
  EXPECT_TRUE(v.AliasRef().FPrsRadius);
  EXPECT_FALSE(set.Modified());
  bool read = false;
  // Built from the stored preset, this shows what the set holds; the new density must not be there
  // until SaveAlias().
  TPaintParam before(set.getObj(0), read);
  EXPECT_NE(before.FDensity, 0.25f);
  EXPECT_TRUE(v.SaveAlias());
  EXPECT_TRUE(set.Modified());
  bool ok = false;
  TPaintParam after(set.getObj(0), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(after.FDensity, 0.25f);
}

TEST_F(PenMethodListViewTest, CreateAndEditReachTheEditor) {
  mltest::EditorSpy spy;
  CPenMethodMngr set;
  fillBrushes(set, "PEP");
  TPenMethodListView& v = list(set);
  v.SetShowAll(false);
  v.SetPaintMode(pmPencil6);
  ASSERT_TRUE(v.CreateItem(true));
  EXPECT_EQ(spy.brush, 1);
  EXPECT_EQ(set.count(), 4);
  EXPECT_EQ(set.getCurIndex(), 3);
  // The new brush goes to the end of the set, index 3, and is the third pencil after P0 and P2,
  // hence row 2.
  EXPECT_EQ(v.GetSelectIndex(), 2);
  EXPECT_TRUE(v.EditItemValue(2));
  EXPECT_EQ(spy.brush, 2);
}

// Two lists over one set: the selected preset with an image nib is deleted through the other;
// the first list's working settings never hand out the freed pyramid.
TEST_F(PenMethodListViewTest, WorkingSettingsOutliveNoDeletedPyramid) {
  CPenMethodMngr set;
  fillBrushes(set, "PPEP");
  auto picture = std::make_unique<TChannel>(40, 30);
  // Gives the picture varying bytes; the largest, 39 * 5 + 29 = 224, still fits a byte.
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) *picture->at(x, y) = Byte(x * 5 + y);
  ASSERT_TRUE(set.getObj(1)->shapeObj->attachImage(std::move(picture), true));
  TPenMethodListView& first = list(set);
  TPenMethodListView& second = list(set);
  first.SelectItem(1, true);
  // Makes the first list's working settings refer to the preset's pyramid, the state that the
  // deletion below could leave dangling.
  ASSERT_TRUE(first.AliasRef().RefRipmaps());
  ASSERT_NE(first.AliasRef().ShapeRipmaps(), nullptr);
  ASSERT_TRUE(second.DeleteItem(1, true));
  // Asked for again after the deletion, since this call is where the first list has to catch up
  // with the set.
  const TPaintParam& alias = first.AliasRef();
  // A dab reads the pyramid: every level of it, every byte.
  if (const TNibRipmap* pyramid = alias.ShapeRipmaps()) {
    // Touches every byte so that a memory checker would report a freed pyramid. The reads are the
    // point; the sum just keeps them in use.
    Cardinal sum = 0;
    for (const auto& row : *pyramid)
      for (const TChannel* level : row)
        if (level != nullptr)
          for (Integer y = 0; y < level->Height(); ++y)
            for (Integer x = 0; x < level->Width(); ++x) sum += *level->at(x, y);
    EXPECT_GE(sum, 0u);
  }
  // The first list took no part in the deletion, yet its selection must agree with the set's
  // current brush.
  EXPECT_EQ(first.GetSelectIndex(), set.getCurIndex());
  // A new image of the selected preset's nib is noticed the same way.
  ASSERT_TRUE(set.getObj(0)->shapeObj->attachImage(std::make_unique<TChannel>(24, 24), true));
  first.SelectItem(0, true);
  ASSERT_NE(first.AliasRef().ShapeRipmaps(), nullptr);
  auto other = std::make_unique<TChannel>(20, 20);
  ASSERT_TRUE(set.getObj(0)->shapeObj->attachImage(std::move(other), true));
  // Builds the pyramid of the new 20 by 20 image, so that the comparison below has a current one
  // to match.
  set.getObj(0)->shapeObj->MakeRipmap();
  // Compares addresses: the settings must point to the pyramid the nib has now, not to the one of
  // the 24 by 24 image.
  EXPECT_EQ(first.AliasRef().ShapeRipmaps(), set.getObj(0)->shapeObj->currentRipmap());
}

}  // namespace
}  // namespace vg::ui
