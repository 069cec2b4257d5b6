// A layer's selected part split off into a new layer or cut, and text made the selection.
#include <gtest/gtest.h>

#include "document/undoData.h"
#include "selectionFixture.h"

namespace vg {
namespace {

using test::SelDoc;

// An opaque layer 0 (alpha 255 everywhere) under a selection of value 128 over (4, 4, 6, 5).
void halfSelected(SelDoc& d) {
  d.paper->getLayer(0)->Image()->PixelFill(0xFF336699u);
  d.boxSelection(0, 0, 0, 40, 30, {4, 4, 6, 5}, 128);
  d.paper->EnableSelection();
}

// Alpha is the top byte of the 32-bit colour, so 0xFF336699 gives 255.
Cardinal alphaAt(const CLayerData* ld, Integer x, Integer y) {
  return ld->Image()->getColor(x, y) >> 24;
}

// Despite its name this gathers whole colours, row by row, so comparing two results also catches a
// change of red, green or blue.
std::vector<Cardinal> alphas(const CLayerData* ld) {
  std::vector<Cardinal> v;
  for (Integer y = 0; y < ld->Image()->Height(); ++y)
    for (Integer x = 0; x < ld->Image()->Width(); ++x) v.push_back(ld->Image()->getColor(x, y));
  return v;
}

TEST(SelectSplit, CutModesAndTheNewLayer) {
  SelDoc d;
  halfSelected(d);
  EXPECT_TRUE(d.paper->canSplitLayerWithMask());
  // The fourth argument picks the cutting mode and the fifth asks for a copy that leaves the
  // source alone, as the later calls show.
  ASSERT_TRUE(d.paper->eventSelectSplitLayer(d.flow(), 0, -1, 1, false, true));
  EXPECT_EQ(d.paper->getLayerCount(), 2);
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  // Selection 128 takes its share of the opaque pixel: 255 - 128 = 127 stays here and 128 goes to
  // the new layer, so the two add up to 255.
  EXPECT_EQ(alphaAt(d.paper->getLayer(0), 5, 5), 127u);
  // Column 3 lies just left of the box, which starts at 4, so the source keeps its alpha here and
  // the new layer stays clear.
  EXPECT_EQ(alphaAt(d.paper->getLayer(0), 3, 5), 255u);
  EXPECT_EQ(alphaAt(d.paper->getLayer(1), 5, 5), 128u);
  EXPECT_EQ(alphaAt(d.paper->getLayer(1), 3, 5), 0u);
  // The right and bottom edges are exclusive: 4 + 6 = 10 and 4 + 5 = 9.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 4, 10, 9}));
  EXPECT_EQ(d.log(), std::vector<std::string>{"select2 0 0 1 0 24"});
  // The pushed record: the new layer, the source by id, and the source's alpha before.
  const CUndoData* rec = d.paper->getUndoMngr()->getTopUndo();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->cmdName, udcnComplexSplitWithMask);
  EXPECT_EQ(rec->layerIdx, 0);
  EXPECT_EQ(rec->layerID, d.paper->getLayer(0)->getUniqueID());
  EXPECT_EQ(rec->dataVal0.all, 1);
  EXPECT_EQ(rec->dataVal1.all, 0);
  EXPECT_EQ(rec->dataObj.as<CLayerData>(), d.paper->getLayer(1));
  // A byte plane of the source image's size, row by row.
  const auto* saved = static_cast<const Byte*>(rec->dataPtr.get());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(rec->dataPtr.blockSize(), 40u * 30u);
  // Row 5, column 5 is byte 5 * 40 + 5 = 205. It still holds 255 although the layer now has 127,
  // which shows the plane was taken before the cut.
  EXPECT_EQ(saved[5 * 40 + 5], 255);

  // The copy leaves the source; the older generation records code 11 and cuts by mode 0.
  SelDoc c;
  halfSelected(c);
  ASSERT_TRUE(c.paper->eventSelectSplitLayer(c.flow(), 0, -1, 1, true, true));
  EXPECT_EQ(alphaAt(c.paper->getLayer(0), 5, 5), 255u);
  // 65537 is 65536 + 1: the copy flag sits above the mode in the same logged number.
  EXPECT_EQ(c.log(), std::vector<std::string>{"select2 0 0 65537 0 24"});
  SelDoc o;
  halfSelected(o);
  ASSERT_TRUE(o.paper->eventSelectSplitLayer(o.flow(), 0, -1, 0, false, true));
  EXPECT_EQ(alphaAt(o.paper->getLayer(0), 5, 5), 127u);
  EXPECT_EQ(o.log(), std::vector<std::string>{"selectcmd 0 0 11"});
}

TEST(SelectSplit, CutCommand) {
  SelDoc d;
  halfSelected(d);
  const auto before = alphas(d.paper->getLayer(0));
  ASSERT_TRUE(d.paper->eventEditCutLayer(d.flow(), 0, -1, true));
  EXPECT_EQ(alphaAt(d.paper->getLayer(0), 5, 5), 127u);
  EXPECT_EQ(d.log(), std::vector<std::string>{"layercmd 0 0 9"});
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnAlphaFill);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  // One undo must bring back the colours as well as the alpha, since the snapshot holds both.
  EXPECT_EQ(alphas(d.paper->getLayer(0)), before);
}

TEST(SelectSplit, Refusals) {
  SelDoc d;
  halfSelected(d);
  const auto before = alphas(d.paper->getLayer(0));
  d.paper->getLayer(0)->setVisible(false);
  EXPECT_FALSE(d.paper->canSplitLayerWithMask());
  EXPECT_FALSE(d.paper->eventSelectSplitLayer(d.flow(), 0, -1, 1, false, true));
  // Each obstacle is lifted before the next is set, so every refusal has a single cause.
  d.paper->getLayer(0)->setVisible(true);
  d.paper->setSelectionEnabled(false);
  EXPECT_FALSE(d.paper->canSplitLayerWithMask());
  EXPECT_FALSE(d.paper->eventSelectSplitLayer(d.flow(), 0, -1, 1, false, true));
  EXPECT_FALSE(d.paper->eventEditCutLayer(d.flow(), 0, -1, true));
  d.paper->setSelectionEnabled(true);
  // A full list: nothing changes, nothing is recorded.
  d.paper->__getLayerMngr()->limitNum = 1;
  EXPECT_FALSE(d.paper->eventSelectSplitLayer(d.flow(), 0, -1, 1, false, true));
  d.paper->__getLayerMngr()->limitNum = kLayerListLimit;
  EXPECT_EQ(d.paper->getLayerCount(), 1);
  EXPECT_EQ(alphas(d.paper->getLayer(0)), before);
  // Checked after all the refused calls, so none of them may have left an event or an undo record.
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
  // A selection off the layer leaves an empty update rectangle.
  d.boxSelection(0, -20, 0, 10, 10, {0, 0, 10, 10}, 255);
  // The mask covers columns -20 to -11, wholly left of the layer, yet the split still succeeds.
  ASSERT_TRUE(d.paper->eventSelectSplitLayer(d.flow(), 0, -1, 1, true, false));
  const sRect r = d.paper->LastUpdateRect();
  // Either axis without extent counts as empty, so the exact coordinates are left open.
  EXPECT_FALSE(r.x0 < r.x1 && r.y0 < r.y1);
}

TEST(SelectText, ShiftAddsUnlessReplayed) {
  for (bool replay : {false, true}) {
    SelDoc d;
    d.boxSelection(0, 0, 0, 40, 30, {1, 1, 3, 3}, 255);
    // Shift is held in both passes, which leaves the last argument of the call as the one
    // difference.
    test::heldShift() = true;
    TChannel* a = d.flow()->getMask(0);
    a->fillBox(20, 10, 4, 4, 200);
    ASSERT_TRUE(d.paper->eventSelectText(d.flow(), 0, nullptr, !replay));
    const CMaskData* md = d.paper->getActiveMaskData();
    EXPECT_EQ(test::selAt(md, 21, 11), 200);
    // The old box (1 to 3) and the text box (20 to 23) don't overlap, so this pixel tells adding
    // from replacing: 255 survives live, 0 on replay.
    EXPECT_EQ(test::selAt(md, 1, 1), replay ? 0 : 255) << replay;
    sRect f;
    // The text's coverage is cleared from the flow channel once it has become the selection, in
    // both passes.
    EXPECT_FALSE(a->findRect(&f));
    EXPECT_EQ(d.undoCount(), replay ? 0 : 1);
    EXPECT_TRUE(d.log().empty());
  }
}

}  // namespace
}  // namespace vg
