/*
 * Drives the swatch list view against real swatch sets and checks both what the view answers and
 * which colours end up in the set. The tests create their set on the stack, and the fixture fills
 * it with greys, attaches a new view and shows it under the host. Edits go in through the view,
 * while the set's count, colours and Modified flag tell whether they arrived. Where a colour has
 * to be chosen, a spy stands in for the picker during that one test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "materialListTest.h"
#include "materialui/gradientListView.h"
#include "materialui/swatchListView.h"
#include "materialui/toneListView.h"

namespace vg::ui {
namespace {

// The colour picker answers with a fixed choice, or cancels.
struct PickerSpy {
  // While this is false the picker still counts the call but leaves the value alone, which is how
  // a cancel looks to the list.
  bool ok = true;
  // The alpha of 77 differs from 255, so a stored 255 shows that the list replaced it.
  TColor32 choice = MakeColor32(10, 20, 30, 77);
  int calls = 0;
  TSwatchColorPicker old;
  PickerSpy() {
    // The lambda captures this, so it must be uninstalled before the spy dies; the destructor does
    // that by putting the earlier picker back.
    old = SetSwatchColorPicker([this](TColorPickerValue& v) {
      ++calls;
      if (ok) v = Color32ToPickerValue(choice);
      return ok;
    });
  }
  ~PickerSpy() { SetSwatchColorPicker(std::move(old)); }
};

// Gives the packed form that GetColor returns, so the two compare directly.
Cardinal grey(Byte v) { return MakeColor32(v, v, v, 255).bgra(); }

class SwatchListViewTest : public mltest::MaterialListTest {
 protected:
  // A list over the set with swatches of grey 10, 20, …
  TSwatchListView& list(TSwatchMngr& set, Integer n, TListViewCommandTypes commands = {lvcSelect}) {
    // Swatch 0 gets 10 and swatch 4 gets 50. Greys stay distinct up to n = 25; one more would make
    // 260, which wraps to 4 in a Byte.
    for (Integer i = 0; i < n; ++i) set.InsertItem(i, grey(Byte(10 * (i + 1))));
    // Cleared after filling, so that a later Modified() comes from the test's own edit.
    set.SetModified(false);
    // The host is the Qt parent and frees the list, so tests take a reference and normally delete
    // nothing.
    auto* v = new TSwatchListView(&m_host);
    v->SetSupportCommand(commands);
    v->SetBounds(0, 0, 100, 80);
    v->Attach(&set);
    v->show();
    m_host.show();
    return *v;
  }
};

TEST_F(SwatchListViewTest, DeletionKeepsTheSelectedColour) {
  TSwatchMngr set;
  TSwatchListView& v = list(set, 5);
  v.SelectItem(4, true);
  ASSERT_TRUE(v.DeleteItem(4, true));
  // The selected last swatch is gone, so the selection steps back to the new last one.
  EXPECT_EQ(v.GetSelectIndex(), 3);
  EXPECT_TRUE(set.Modified());
  v.SelectItem(2, true);
  const TColor32 selected = v.SelectColor();
  ASSERT_TRUE(v.DeleteItem(0, true));
  // Grey 30 moved from index 2 to 1 when swatch 0 went, and the selection followed it.
  EXPECT_EQ(v.GetSelectIndex(), 1);
  EXPECT_EQ(v.SelectColor(), selected);
}

TEST_F(SwatchListViewTest, PutWithoutHandlerOrSelectionAppendsZero) {
  TSwatchMngr set;
  // Without lvcSelect there is no selected colour to fall back on.
  TSwatchListView& v = list(set, 2, {lvcAppend});
  ASSERT_TRUE(v.PutItem(-1, true));
  ASSERT_EQ(set.ItemCount(), 3);
  EXPECT_EQ(set.GetColor(2), 0u);
  // With a handler the handler's colour goes in.
  v.SetOnPutItem([](QObject*, TColor32& c) { c = MakeColor32(1, 2, 3, 4); });
  ASSERT_TRUE(v.PutItem(0, true));
  EXPECT_EQ(set.GetColor(0), MakeColor32(1, 2, 3, 4).bgra());
}

TEST_F(SwatchListViewTest, EditThroughThePicker) {
  PickerSpy picker;
  TSwatchMngr set;
  TSwatchListView& v = list(set, 3);
  picker.ok = false;
  EXPECT_FALSE(v.EditItemValue(1));
  EXPECT_EQ(set.GetColor(1), grey(20));
  EXPECT_FALSE(set.Modified());
  picker.ok = true;
  EXPECT_TRUE(v.EditItemValue(1));
  EXPECT_EQ(set.GetColor(1), withAlpha(picker.choice, 255).bgra());
  EXPECT_TRUE(set.Modified());
  // A new swatch from the picker goes to the end, opaque.
  EXPECT_TRUE(v.CreateItem(true));
  ASSERT_EQ(set.ItemCount(), 4);
  EXPECT_EQ(set.GetColor(3), withAlpha(picker.choice, 255).bgra());
  // The cancelled edit, the accepted edit and the new swatch each asked once.
  EXPECT_EQ(picker.calls, 3);
}

TEST_F(SwatchListViewTest, SelectColorWithoutSelectionIsTheListsOwn) {
  TSwatchMngr set;
  TSwatchListView& v = list(set, 3, {});
  EXPECT_EQ(v.SelectColor(), MakeColor32(0, 0, 0, 255));
  v.SetSelectColor(MakeColor32(5, 6, 7, 8));
  EXPECT_EQ(v.SelectColor(), MakeColor32(5, 6, 7, 8));
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(set.GetColor(i), grey(Byte(10 * (i + 1))));
}

TEST_F(SwatchListViewTest, SetsStayTheirGivers) {
  TSwatchMngr set;
  TSwatchListView& v = list(set, 3);
  v.Attach(nullptr);
  // Attaching null leaves the present set in place; it takes Detach to let go of it, which also
  // hands it back.
  EXPECT_EQ(v.Manager(), &set);
  EXPECT_EQ(v.Detach(), &set);
  EXPECT_NE(v.Manager(), &set);
  EXPECT_EQ(v.GetItemCount(), 0);
  v.Attach(&set);
  delete &v;
  // The set outlives the list that showed it.
  EXPECT_EQ(set.ItemCount(), 3);
  EXPECT_EQ(set.GetColor(2), grey(30));
}

TEST_F(SwatchListViewTest, BoundsReachTheSet) {
  TSwatchMngr set;
  TSwatchListView& v = list(set, 3);
  EXPECT_EQ(set.ItemSize(), (sSize{12, 12}));
  // 60 is five cells of 12 and 36 is three, hence the 5 x 3 below.
  v.SetBounds(0, 0, 18 + 60, 4 + 36);
  EXPECT_EQ(set.RepeatSize(), (sSize{5, 3}));
  v.SetListType(lvIconL);
  EXPECT_EQ(set.ItemSize(), (sSize{24, 24}));
}

TEST_F(SwatchListViewTest, DuplicatesIntoAnotherKindAreRefused) {
  TSwatchMngr set;
  TSwatchListView& v = list(set, 3);
  CToneMngr tones;
  tones.makeDefault();
  CGradMngr grads;
  grads.makeDefault();
  // Declared after its set, so the list is destroyed before the set it shows.
  TToneListView toneList(&m_host);
  toneList.Attach(&tones);
  TGradientListView gradList(&m_host);
  gradList.Attach(&grads);
  const Integer toneCount = tones.count(), gradCount = grads.count();
  // The arguments are target list, place in the target, then index in the source, as the
  // successful copy at the end shows.
  EXPECT_FALSE(v.DuplicateItem(&toneList, 0, 1, true));
  EXPECT_FALSE(v.DuplicateItem(&gradList, 0, 1, true));
  EXPECT_FALSE(v.DuplicateItem(&toneList, 0, true));
  // A drop of a swatch onto the other lists changes nothing either.
  toneList.SetSupportCommand({lvcSelect, lvcDrop});
  toneList.DragDrop(&v, 5, 5);
  gradList.SetSupportCommand({lvcSelect, lvcDrop});
  gradList.DragDrop(&v, 5, 5);
  EXPECT_EQ(tones.count(), toneCount);
  EXPECT_EQ(grads.count(), gradCount);
  EXPECT_EQ(set.ItemCount(), 3);
  // Between two swatch lists the copy is made.
  TSwatchMngr other;
  TSwatchListView& w = list(other, 1);
  ASSERT_TRUE(v.DuplicateItem(&w, 0, 2, true));
  EXPECT_EQ(other.GetColor(0), grey(30));
  EXPECT_EQ(set.ItemCount(), 3);
}

TEST_F(SwatchListViewTest, PreviewsAreTheColoursWithAnInverseFrameOnTheSelection) {
  TSwatchMngr set;
  TSwatchListView& v = list(set, 2);
  v.SelectItem(1, true);
  TMemoryGraphic g(8, 8);
  v.DrawPreviewIcon(g, {0, 0, 8, 8}, 0, {});
  EXPECT_EQ(g.GetPixel(0, 0).bgra(), grey(10));
  v.DrawPreviewIcon(g, {0, 0, 8, 8}, 1, {lviSelect});
  // The frame inverts the swatch: 255 - 20 = 235, with the alpha kept at 255.
  EXPECT_EQ(g.GetPixel(0, 0), MakeColor32(235, 235, 235, 255));
  EXPECT_EQ(g.GetPixel(3, 3).bgra(), grey(20));
  EXPECT_EQ(v.GetItemName(1), "R 020, G 020, B 020");
}

}  // namespace
}  // namespace vg::ui
