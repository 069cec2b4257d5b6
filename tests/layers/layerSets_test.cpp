#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/layerMngr.h"
#include "platform/warning.h"
#include "support/hooks.h"

namespace vg {
namespace {

using test::WarningCapture;

// Builds a list from a type string: r raster, t text, ( set begin, ) set end (paired by
// nesting). The entries have no images, which is enough for the list's structure.
std::vector<CLayerData*> buildSets(CLayerMngr& m, const std::string& spec) {
  std::vector<CLayerData*> all;
  std::vector<CLayerData*> open;
  for (char c : spec) {
    const eLayerType t = c == 't' ? ltText : c == '(' ? ltSetBegin : c == ')' ? ltSetEnd : ltRaster;
    auto ld = std::make_unique<CLayerData>(0, false);
    ld->setLayerType(t);
    ld->setVisible(true);
    CLayerData* p = ld.get();
    m.insertAt(m.getLayerCount(), std::move(ld));
    all.push_back(p);
    if (c == '(') open.push_back(p);
    if (c == ')') {
      p->setLayerSetPair(open.back());
      open.back()->setLayerSetPair(p);
      open.pop_back();
    }
  }
  m.renumberIndex();
  return all;
}

std::vector<CLayerData*> entries(const CLayerMngr& m) {
  std::vector<CLayerData*> v;
  for (Integer i = 0; i < m.getLayerCount(); ++i) v.push_back(m.getLayer(i));
  return v;
}

bool numbered(const CLayerMngr& m) {
  for (Integer i = 0; i < m.getLayerCount(); ++i)
    if (m.getLayer(i)->getIndex() != i) return false;
  return true;
}

CLayerMngr* paperList(CLayerMngr& m, Integer w, Integer h) {
  m.setPaperSize(w, h);
  m.SetLayerParamTable(0xC0000);
  return &m;
}

// ---------------------------------------------------------------------------------------
// Creating and restructuring

TEST(LayerSets, InsertPlacesPairedEntriesAboveTheIndex) {
  CLayerMngr m(16, 32);
  paperList(m, 40, 30);
  for (Integer i = 0; i < 3; ++i) ASSERT_EQ(m.addLayer(40, 30, LM_STD, false, 255, true), i);
  CLayerData* formerTwo = m.getLayer(2);

  // The opacity argument is not applied: a new set is opaque.
  EXPECT_EQ(m.InsertLayerSet(2, LM_PASSTHROUGH, "Set", 100, true), 3);
  ASSERT_EQ(m.getLayerCount(), 5);
  EXPECT_EQ(m.getLayer(4), formerTwo);
  EXPECT_TRUE(numbered(m));

  CLayerData* b = m.getLayer(2);
  CLayerData* e = m.getLayer(3);
  EXPECT_EQ(b->LayerType(), ltSetBegin);
  EXPECT_EQ(e->LayerType(), ltSetEnd);
  EXPECT_EQ(b->LayerSetPair(), e);
  EXPECT_EQ(e->LayerSetPair(), b);
  EXPECT_EQ(b->Caption(), "</Layer Set>");
  EXPECT_EQ(e->Caption(), "Set");
  for (CLayerData* ld : {b, e}) {
    EXPECT_TRUE(ld->Visible());
    EXPECT_TRUE(ld->IsExpand());
    EXPECT_FALSE(ld->hasUndo());
    EXPECT_EQ(ld->Opacity(), 255);
    EXPECT_EQ(ld->mode(), LM_PASSTHROUGH);
    EXPECT_EQ(ld->LayerParam().fnPut, m.LayerParamTable()[LM_PASSTHROUGH].fnPut);
    EXPECT_EQ(ld->viewSize().x, 40);
    EXPECT_EQ(ld->viewSize().y, 30);
  }
  EXPECT_EQ(m.TotalLayerSet(), 1);

  // Hidden, and past the end: appended.
  EXPECT_EQ(m.InsertLayerSet(99, LM_STD, "Top", 255, false), 6);
  EXPECT_FALSE(m.getLayer(5)->Visible());
  EXPECT_FALSE(m.getLayer(6)->Visible());
  EXPECT_EQ(m.getLayer(5)->LayerSetPair(), m.getLayer(6));
  EXPECT_EQ(m.TotalLayerSet(), 2);
}

TEST(LayerSets, InsertFailuresLeaveTheListAlone) {
  WarningCapture wc;
  CLayerMngr m(16, 32);
  paperList(m, 0, 0);  // no image can be made at this size
  buildSets(m, "rr");
  EXPECT_EQ(m.InsertLayerSet(1, LM_PASSTHROUGH, "S", 255, true), -1);
  ASSERT_EQ(WarningCapture::warnings().size(), 1u);
  EXPECT_EQ(WarningCapture::warnings()[0], kLayerInitFailedText);
  EXPECT_EQ(m.getLayerCount(), 2);
  EXPECT_EQ(m.TotalLayerSet(), 0);

  WarningCapture::clear();
  paperList(m, 8, 8);
  EXPECT_EQ(m.InsertLayerSet(-1, LM_PASSTHROUGH, "S", 255, true), -1);
  EXPECT_TRUE(WarningCapture::warnings().empty());
  EXPECT_EQ(m.getLayerCount(), 2);
}

TEST(LayerSets, ExtractAndDeleteTakeTheWholeSet) {
  CLayerMngr m(16, 32);
  const auto e = buildSets(m, "r(r(r))r");
  auto list = m.ExtractLayerSet(6);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ((*list)[k].get(), e[k + 1]);
  EXPECT_EQ(entries(m), (std::vector<CLayerData*>{e[0], e[7]}));
  EXPECT_TRUE(numbered(m));

  // Not an end entry: nothing happens.
  CLayerMngr m2(16, 32);
  const auto e2 = buildSets(m2, "r(r(r))r");
  EXPECT_EQ(m2.ExtractLayerSet(1), nullptr);
  EXPECT_EQ(m2.ExtractLayerSet(2), nullptr);
  EXPECT_FALSE(m2.DeleteLayerSet(3));
  EXPECT_EQ(entries(m2), e2);

  // Deleting the nested set frees only its entries.
  EXPECT_TRUE(m2.DeleteLayerSet(5));
  EXPECT_EQ(entries(m2), (std::vector<CLayerData*>{e2[0], e2[1], e2[2], e2[6], e2[7]}));
  EXPECT_TRUE(numbered(m2));
  EXPECT_EQ(m2.getNestLevel(2), 1);
}

TEST(LayerSets, MoveCarriesTheBlockWhole) {
  struct Case {
    const char* spec;
    Integer end, target;
    bool ok;
    std::vector<Integer> order;  // former positions in the new order
  };
  // clang-format off
  const Case cases[] = {
      {"r(r)rr", 3, 4, true, {0, 4, 1, 2, 3, 5}},   // up: the end entry lands at the target
      {"r(r)rr", 3, 5, true, {0, 4, 5, 1, 2, 3}},   // up to the top
      {"rrr(r)", 5, 1, true, {0, 3, 4, 5, 1, 2}},   // down: the begin entry lands at the target
      {"r(r)rr", 3, 0, true, {1, 2, 3, 0, 4, 5}},   // down to the bottom
      {"r(r)rr", 3, 2, false, {0, 1, 2, 3, 4, 5}},  // inside the set
      {"r(r)rr", 3, 1, false, {0, 1, 2, 3, 4, 5}},
      {"r(r)rr", 3, 3, false, {0, 1, 2, 3, 4, 5}},
      {"r(r)rr", 2, 4, false, {0, 1, 2, 3, 4, 5}},  // not an end entry
      {"r(r)rr", 3, 6, false, {0, 1, 2, 3, 4, 5}},  // no entry to land on
      {"r(r)rr", 3, -1, false, {0, 1, 2, 3, 4, 5}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.spec) + " " + std::to_string(c.end) + "->" +
                 std::to_string(c.target));
    CLayerMngr m(16, 32);
    const auto e = buildSets(m, c.spec);
    EXPECT_EQ(m.MoveLayerSet(c.end, c.target), c.ok);
    std::vector<CLayerData*> want;
    for (Integer k : c.order) want.push_back(e[static_cast<std::size_t>(k)]);
    EXPECT_EQ(entries(m), want);
    EXPECT_TRUE(numbered(m));
  }
}

TEST(LayerSets, ExpandTogglesBothEntriesOfAnEndEntryOnly) {
  CLayerMngr m(16, 32);
  const auto e = buildSets(m, "(r)r");
  m.ExpandLayerSet(2);
  EXPECT_FALSE(e[0]->IsExpand());
  EXPECT_FALSE(e[2]->IsExpand());
  m.ExpandLayerSet(0);  // a begin entry is ignored
  m.ExpandLayerSet(1);
  EXPECT_FALSE(e[0]->IsExpand());
  EXPECT_TRUE(e[1]->IsExpand());
  m.ExpandLayerSet(2);
  EXPECT_TRUE(e[0]->IsExpand());
  EXPECT_TRUE(e[2]->IsExpand());
}

// ---------------------------------------------------------------------------------------
// Nesting

TEST(LayerSets, NestLevelsAgreeOnBothHalves) {
  struct Case {
    const char* spec;
    std::vector<Integer> levels;
  };
  // clang-format off
  const Case cases[] = {
      {"r(r(r))", {0, 0, 1, 1, 2, 1, 0}},
      // The same shape lower and higher in a longer list moves it across the half boundary.
      {"rrrrr(r(r))", {0, 0, 0, 0, 0, 0, 1, 1, 2, 1, 0}},
      {"r(r(r))rrrrr", {0, 0, 1, 1, 2, 1, 0, 0, 0, 0, 0, 0}},
      {"()()", {0, 0, 0, 0}},
      {"((()))", {0, 1, 2, 2, 1, 0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    CLayerMngr m(32, 32);
    buildSets(m, c.spec);
    Integer mx = 0;
    for (Integer i = 0; i < m.getLayerCount(); ++i) {
      EXPECT_EQ(m.getNestLevel(i), c.levels[static_cast<std::size_t>(i)]) << "at " << i;
      mx = std::max(mx, c.levels[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(m.getMaxNestLevel(), mx);
  }
  CLayerMngr empty(4, 32);
  EXPECT_EQ(empty.getMaxNestLevel(), 0);
}

TEST(LayerSets, ParentSetIsTheInnermostEnclosingEnd) {
  CLayerMngr m(16, 32);
  buildSets(m, "r(r(r))");
  EXPECT_EQ(m.getParentSet(4), 5);
  EXPECT_EQ(m.getParentSet(2), 6);
  EXPECT_EQ(m.getParentSet(0), 0);
  EXPECT_EQ(m.getParentSet(1), 1);  // level 0: its own index
  EXPECT_EQ(m.getParentSet(3), 5);  // a nested begin entry answers its own set's end
  EXPECT_EQ(m.getParentSet(5), 6);
  EXPECT_EQ(m.getParentSet(6), 6);  // the top entry
  EXPECT_EQ(m.getParentSet(-4), 0);
  EXPECT_EQ(m.getParentSet(40), 6);
}

// ---------------------------------------------------------------------------------------
// Area

std::unique_ptr<CLayerData> rasterOf(Integer w, Integer h, TPoint viewPos) {
  auto ld = std::make_unique<CLayerData>(0, false);
  EXPECT_TRUE(ld->createLayer(w, h, 8, LM_STD, ltRaster));
  ld->setViewPos(viewPos);
  return ld;
}

TEST(LayerSets, AreaIsThePaperWidenedByTheMembers) {
  CLayerMngr m(16, 32);
  // ( r r ( t ) r ) with a clipped layer on the last member.
  const auto e = buildSets(m, "(r(t)rr)");
  for (CLayerData* ld : e) ld->setViewSize({64, 48});
  auto swap = [&](Integer i, std::unique_ptr<CLayerData> ld) {
    m.__replaceLayerData(i, std::move(ld));
  };

  m.getLayer(3)->setTextBox({5, 5, 10, 10});
  swap(1, rasterOf(64, 48, {0, 0}));
  EXPECT_EQ(m.calcLayersetArea(0), (sBox{0, 0, 64, 48}));

  // Moved 10 pixels left of the paper, and hidden: it still counts.
  swap(1, rasterOf(64, 48, {10, 0}));
  m.getLayer(1)->setVisible(false);
  EXPECT_EQ(m.calcLayersetArea(0), (sBox{-10, 0, 74, 48}));

  // The nested set's text box reaches below the paper.
  m.getLayer(3)->setTextBox({5, 40, 10, 20});
  EXPECT_EQ(m.calcLayersetArea(2), (sBox{0, 0, 64, 60}));
  EXPECT_EQ(m.calcLayersetArea(0), (sBox{-10, 0, 74, 60}));

  // A layer clipped onto a base never draws outside it and is left out.
  swap(5, rasterOf(64, 48, {0, 0}));
  swap(6, rasterOf(200, 200, {0, 0}));
  m.getLayer(6)->__setClipped(true);
  EXPECT_EQ(m.calcLayersetArea(0), (sBox{-10, 0, 74, 60}));
  m.getLayer(6)->__setClipped(false);
  EXPECT_EQ(m.calcLayersetArea(0), (sBox{-10, 0, 210, 200}));

  EXPECT_EQ(m.calcLayersetArea(7), sBox{});  // an end entry
  EXPECT_EQ(m.calcLayersetArea(1), sBox{});
  EXPECT_EQ(m.calcLayersetArea(8), sBox{});
  EXPECT_EQ(m.calcLayersetArea(-1), sBox{});
}

// ---------------------------------------------------------------------------------------
// Drag-and-drop tests

TEST(LayerSets, DragAndDropTests) {
  CLayerMngr m(16, 32);
  buildSets(m, "r(r)r(r)");  // sets at 1..3 and 5..7; count 8
  struct Case {
    Integer dst, src;
    bool move, drop;
  };
  // clang-format off
  const Case cases[] = {
      {8, 7, true, false},   // past the top, for a set that ends at the top
      {8, 3, true, false},
      {5, 7, false, false},  // its own begin index
      {6, 7, false, false},  // inside the source set
      {4, 7, true, false},
      {0, 3, true, false},
      {4, 3, true, false},
      {7, 3, true, true},    // onto another set's end entry
      {3, 7, true, true},
      {3, 0, false, true},   // a layer may be dropped into any set
      {3, 2, false, true},
      {3, 3, false, false},  // the same index
      {2, 3, false, false},
      {0, 2, false, false},  // source not an end entry
      {-1, 3, false, false},
      {9, 3, false, false},
      {3, 8, false, false},  // source past the last entry
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dst) + " <- " + std::to_string(c.src));
    EXPECT_EQ(m.CanMoveLayerset(c.dst, c.src), c.move);
    EXPECT_EQ(m.CanDropIntoLayerset(c.dst, c.src), c.drop);
  }
  // A set dropped into the set that encloses it is refused.
  CLayerMngr n(16, 32);
  buildSets(n, "(()r)");
  EXPECT_FALSE(n.CanDropIntoLayerset(2, 4));
  EXPECT_TRUE(n.CanDropIntoLayerset(4, 2));
  EXPECT_FALSE(n.CanDropIntoLayerset(0, 3));  // a begin entry is no destination
}

// ---------------------------------------------------------------------------------------
// Looking through enclosing sets

TEST(LayerSets, HiddenSetHidesItsMembers) {
  CLayerMngr m(16, 32);
  buildSets(m, "r(r(r)r)");  // outer 1..7, inner 3..5
  for (Integer i = 0; i < m.getLayerCount(); ++i) EXPECT_TRUE(m.isLayerVisible(i)) << i;

  m.SetLayerVisible(7, false);
  for (Integer i = 1; i < 7; ++i) {
    if (i > 1) {
      EXPECT_TRUE(m.getLayer(i)->Visible()) << i;  // the members keep their flags
    }
    EXPECT_FALSE(m.isParentLayersetVisible(i)) << i;
    EXPECT_FALSE(m.isLayerVisible(i)) << i;
  }
  // The end entry is not inside its own set; only its own flag hides it.
  EXPECT_TRUE(m.isParentLayersetVisible(7));
  EXPECT_FALSE(m.isLayerVisible(7));
  EXPECT_TRUE(m.isLayerVisible(0));

  m.SetLayerVisible(7, true);
  m.SetLayerVisible(5, false);
  EXPECT_TRUE(m.isLayerVisible(2));
  EXPECT_FALSE(m.isLayerVisible(4));
  EXPECT_FALSE(m.isParentLayersetVisible(3));  // a begin entry counts its own set
  EXPECT_TRUE(m.isParentLayersetVisible(5));
  EXPECT_TRUE(m.isLayerVisible(6));

  EXPECT_FALSE(m.isParentLayersetVisible(-1));
  EXPECT_FALSE(m.isParentLayersetVisible(8));
  EXPECT_FALSE(m.isLayerVisible(8));
}

TEST(LayerSets, ClippedLayerFollowsItsBase) {
  CLayerMngr m(16, 32);
  buildSets(m, "rrr");
  m.getLayer(1)->__setClipped(true);
  m.getLayer(2)->__setClipped(true);
  m.getLayer(0)->setVisible(false);
  EXPECT_FALSE(m.isLayerVisible(0));
  EXPECT_FALSE(m.isLayerVisible(1));
  EXPECT_FALSE(m.isLayerVisible(2));
  m.getLayer(0)->setVisible(true);
  m.getLayer(1)->setVisible(false);
  EXPECT_TRUE(m.isLayerVisible(2));  // the base, not the layer below, decides
  EXPECT_FALSE(m.isLayerVisible(1));
}

TEST(LayerSets, LockedSetLocksItsMembers) {
  CLayerMngr m(16, 32);
  buildSets(m, "r(r(r)r)");
  m.getLayer(5)->setLocked(true);
  const bool want[] = {false, false, false, true, true, false, false, false};
  for (Integer i = 0; i < 8; ++i) EXPECT_EQ(m.isParentLayersetLocked(i), want[i]) << i;
  m.getLayer(7)->setLocked(true);
  for (Integer i = 1; i < 7; ++i) EXPECT_TRUE(m.isParentLayersetLocked(i)) << i;
  EXPECT_FALSE(m.isParentLayersetLocked(7));
  EXPECT_FALSE(m.isParentLayersetLocked(-1));
}

TEST(LayerSets, SheetColourOfTheInnermostLabelledSet) {
  CLayerMngr m(16, 32);
  buildSets(m, "r(r(r))");  // outer 1..6, inner 3..5
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(4).SheetColor, lscNone);

  m.getLayer(6)->SetSheetColor(lscRed, 0);
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(4).SheetColor, lscRed);  // uncoloured inner set
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(2).SheetColor, lscRed);
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(6).SheetColor, lscNone);
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(0).SheetColor, lscNone);

  m.getLayer(5)->SetSheetColor(lscCustomRGB, 0x123456);
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(4), (TLayerSheetColorInfo{lscCustomRGB, 0x123456}));
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(2).SheetColor, lscRed);
  EXPECT_EQ(m.GetParentLayersetSheetColorInfo(99).SheetColor, lscNone);
}

}  // namespace
}  // namespace vg
