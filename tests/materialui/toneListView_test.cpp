#include <gtest/gtest.h>

#include "core/channel.h"
#include "materialListTest.h"
#include "materialui/toneListView.h"

namespace vg::ui {
namespace {

SToneAttr roundDots(Single cell) {
  SToneAttr a;
  initToneAttr(a);
  a.pattern = tptRound;
  a.line = 40;
  a.dpi = 40 * cell;
  a.percent = 30;
  a.degree = 45;
  a.genName = false;
  a.name = "dots";
  return a;
}

class ToneListViewTest : public mltest::MaterialListTest {
 protected:
  TToneListView& list(CToneMngr& set, TListViewCommandTypes commands = {lvcSelect}) {
    auto* v = new TToneListView(&m_host);
    v->SetSupportCommand(commands);
    v->SetBounds(0, 0, 120, 120);
    v->Attach(&set);
    v->show();
    m_host.show();
    return *v;
  }
};

TEST_F(ToneListViewTest, TheLastPatternStays) {
  CToneMngr set;
  set.appendPattern(32, 32, 8, 2.0f);
  set.setCurPat(0);
  TToneListView& v = list(set);
  EXPECT_FALSE(v.CanDeleteItem(0));
  EXPECT_FALSE(v.DeleteItem(0, true));
  EXPECT_EQ(set.count(), 1);
}

TEST_F(ToneListViewTest, DeletionsKeepTheSelectedPattern) {
  CToneMngr set;
  set.makeDefault();
  set.appendPattern(32, 32, 4, 1.0f);
  set.appendPattern(32, 32, 6, 1.0f);
  TToneListView& v = list(set);
  v.SelectItem(2, true);
  const CPatObj* selected = set.getCurPat();
  ASSERT_TRUE(v.DeleteItem(0, true));
  EXPECT_EQ(set.getCurPat(), selected);
  EXPECT_EQ(v.GetSelectIndex(), 1);
  v.SelectItem(2, true);
  ASSERT_TRUE(v.DeleteItem(2, true));
  EXPECT_EQ(v.GetSelectIndex(), 1);
  EXPECT_EQ(set.getCurPat(), set.getPattern(1));
  EXPECT_TRUE(set.Modified());
}

TEST_F(ToneListViewTest, AliasAttributesRebuildOrRefreshTheWorkingCopy) {
  CToneMngr set;
  set.makeDefault();
  TToneListView& v = list(set);
  v.SelectItem(0, true);
  const CPat8* active = v.GetSelectItemRef();
  ASSERT_NE(active, nullptr);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  set.setModified(false);
  v.SetAliasAttr(active->ofs, active->zoom, active->Fnega);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(set.Modified());
  // Only the offset and the inversion: the working copy is refreshed in place.
  const CPat8* work = v.AliasRef();
  ASSERT_NE(work, nullptr);
  const Integer side = work->FPattern->Width();
  v.SetAliasAttr({3, 5}, active->zoom, true);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(set.Modified());
  EXPECT_EQ(active->ofs, (TPoint{3, 5}));
  EXPECT_EQ(v.AliasRef()->ofs, (TPoint{3, 5}));
  EXPECT_TRUE(v.AliasRef()->Fnega);
  EXPECT_EQ(v.AliasRef()->FPattern->Width(), side);
  // A new scale: the working copy is made again at it.
  v.SetAliasAttr({3, 5}, 200, true);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(active->zoom, 200);
  EXPECT_EQ(v.AliasRef()->FPattern->Width(), 2 * side);
}

TEST_F(ToneListViewTest, WithoutSelectionNothingIsSelected) {
  CToneMngr set;
  set.makeDefault();
  TToneListView& v = list(set, {});
  EXPECT_EQ(v.GetSelectIndex(), -1);
  EXPECT_EQ(v.AliasRef(), nullptr);
  EXPECT_EQ(v.GetSelectItemRef(), nullptr);
}

TEST_F(ToneListViewTest, DuplicatedToneSharesTheGenerator) {
  CToneMngr set;
  set.makeDefault();
  ASSERT_EQ(set.appendTone(roundDots(8), true, nullptr), 2);
  TToneListView& v = list(set);
  ASSERT_TRUE(v.DuplicateItem(&v, 1, 2, true));
  ASSERT_EQ(set.count(), 4);
  const auto* source = set.getToneObj(3);
  const auto* copy = set.getToneObj(1);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->toneMaker, source->toneMaker);
  EXPECT_NE(copy->Fid, source->Fid);
  EXPECT_EQ(v.GetSelectIndex(), 1);
  // A plain pattern's copy is a plain pattern of the same size.
  ASSERT_TRUE(v.DuplicateItem(&v, 4, 0, true));
  EXPECT_EQ(set.getToneObj(4), nullptr);
  EXPECT_EQ(dynamic_cast<CPat8*>(set.getPattern(4))->FPattern->Width(), 64);
}

TEST_F(ToneListViewTest, ThumbnailMultipliesOverTheSelection) {
  CToneMngr set;
  set.makeDefault();
  TToneListView& v = list(set);
  TMemoryGraphic plain(24, 24, MakeColor32(200, 200, 200, 255)),
      selected(24, 24, MakeColor32(200, 200, 200, 255));
  plain.Clear();
  selected.Clear();
  v.DrawPreviewIcon(plain, {0, 0, 24, 24}, 0, {});
  v.DrawPreviewIcon(selected, {0, 0, 24, 24}, 0, {lviSelect});
  // White parts of the pattern keep what was below: the cell colour, or the list background.
  Integer light = 0;
  for (Integer y = 0; y < 24; ++y) {
    for (Integer x = 0; x < 24; ++x) {
      if (plain.GetPixel(x, y) == MakeColor32(200, 200, 200, 255)) {
        ++light;
        EXPECT_EQ(selected.GetPixel(x, y), clWindow32);
      }
    }
  }
  EXPECT_GT(light, 100);
}

}  // namespace
}  // namespace vg::ui
