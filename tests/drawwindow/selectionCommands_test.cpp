// The window's selection, alpha and layer-mask commands through a real window: fill and erase
// on a locked layer and on a layer mask, a selection from a set's begin entry, growing by one
// without the guard, the grow dialog, a mask switched off and on, and the recorded step of
// each success undone back to the same document.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commandFixture.h"
#include "layers/maskData.h"

namespace vg {
namespace {

using test::CommandWindow;

// A rectangle of the paper selected (unrecorded).
void selectBox(CommandWindow& c, Single x0, Single y0, Single x1, Single y1) {
  // An ASSERT inside a helper returns from the helper only: a selection that fails is reported,
  // but the calling test still runs on without it.
  TPaper& p = c.paper();
  ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{x0, y0}, TPointF{x1, y1},
                                matNew, false));
}

// The paper's selected pixels (any coverage) counted.
Integer selectedPixels(CommandWindow& c) {
  const CMaskData* m = c.paper().getActiveMaskData();
  // A paper without a selection mask counts as nothing selected, so callers can compare counts
  // without asking first whether a selection exists.
  if (m == nullptr || !m->hasMask()) return 0;
  const CBlockVCH* img = m->Image();
  Integer n = 0;
  const sSize s = c.paper().PaperSize();
  for (Integer y = 0; y < s.y; ++y)
    for (Integer x = 0; x < s.x; ++x) {
      // The mask image has its own origin and size: a paper pixel is found at its position plus
      // viewPos. A pixel that falls outside the image counts as unselected, and the bounds are
      // tested before PixelGet reads.
      const Integer mx = x + m->viewPos().x, my = y + m->viewPos().y;
      if (mx >= 0 && my >= 0 && mx < img->Width() && my < img->Height() &&
          img->PixelGet(mx, my) > 0)
        ++n;
    }
  return n;
}

Cardinal maskValue(CommandWindow& c, Integer x, Integer y) {
  // The active layer must already have a mask, since neither pointer is checked. Coordinates are
  // paper pixels, shifted by the mask's own offset before the read.
  const CLayerData* l = c.paper().getActiveLayerData();
  const TPoint o = l->MaskViewPos();
  return l->LayerMask()->PixelGet(x + o.x, y + o.y);
}

TEST(SelectionCommands, ALockedLayerIsErasedAsDoneButNotFilled) {
  CommandWindow c;
  c.addFilledLayer(0xFF336699u);
  selectBox(c, 10, 10, 30, 30);
  c.paper().getActiveLayerData()->setLocked(true);
  // The snapshot comes after the lock is set, so a difference found below can only come from the
  // two commands.
  const test::DocState before = c.state();
  const Integer events = c.events();
  // On a locked layer the erase reports success and the fill reports failure, yet both must leave
  // the document, the event count and the modified mark alone.
  EXPECT_TRUE(c.w().doSelectDelete(c.paper().ActiveLayer(), true));
  EXPECT_FALSE(c.w().doSelectFill(c.paper().ActiveLayer(), 0xFF000000u, true, true));
  EXPECT_EQ(c.state(), before);
  EXPECT_EQ(c.events(), events);
  EXPECT_FALSE(c.paper().Modified());
  // Unlocked, the erase clears the selected pixels only.
  c.paper().getActiveLayerData()->setLocked(false);
  EXPECT_TRUE(c.w().doSelectDelete(c.paper().ActiveLayer(), true));
  // The top byte is the alpha, 0xFF in the fill colour. Pixel (15, 15) lies inside the box from 10
  // to 30 and must drop to 0, while (50, 50) lies outside and keeps its whole value.
  EXPECT_EQ(c.t.layerPixel(15, 15) >> 24, 0u);
  EXPECT_EQ(c.t.layerPixel(50, 50), 0xFF336699u);
  EXPECT_TRUE(c.paper().Modified());
}

TEST(SelectionCommands, OnALayerMaskFillWritesFullAndEraseNothing) {
  CommandWindow c;
  c.addFilledLayer(0xFF336699u);
  // A hiding mask starts at 0, so a 255 found later inside the box can only have been written by
  // the fill.
  ASSERT_TRUE(c.w().doLayerMaskCreate(lmHide));
  c.paper().SetEditMode(emLayerMask);
  selectBox(c, 10, 10, 30, 30);
  // The colour is black on purpose of the check below: the mask must receive 255, full coverage,
  // and not a value derived from the colour's brightness.
  ASSERT_TRUE(c.w().doSelectFill(c.paper().ActiveLayer(), 0xFF000000u, true, true));
  EXPECT_EQ(maskValue(c, 15, 15), 255u);
  EXPECT_EQ(maskValue(c, 50, 50), 0u);
  EXPECT_EQ(c.t.layerPixel(15, 15), 0xFF336699u);
  // The smaller box tells erased from untouched: (15, 15) lies in both boxes and returns to 0,
  // (25, 25) lies only in the first and keeps 255.
  selectBox(c, 12, 12, 20, 20);
  ASSERT_TRUE(c.w().doSelectDelete(c.paper().ActiveLayer(), true));
  EXPECT_EQ(maskValue(c, 15, 15), 0u);
  EXPECT_EQ(maskValue(c, 25, 25), 255u);
  EXPECT_EQ(c.t.layerPixel(15, 15), 0xFF336699u);
}

TEST(SelectionCommands, FromASetBeginEntryBuildsNothingYetRefreshes) {
  CommandWindow c;
  ASSERT_TRUE(c.paper().eventLayersetCreate(1, LM_PASSTHROUGH, "set", false));
  Integer begin = -1;
  // The begin entry is looked up by type, because creating a set adds entries whose positions the
  // test does not assume.
  for (Integer i = 0; i < c.paper().getLayerCount(); ++i)
    if (c.paper().getLayer(i)->LayerType() == ltSetBegin) begin = i;
  ASSERT_GE(begin, 0);
  const test::DocState before = c.state();
  // Both counters are read just before the command, since its only visible effect here is the
  // refresh: the call returns true while the document state stays equal.
  const Integer repaints = c.w().m_repaints, panes = c.t.palette.maskViews;
  EXPECT_TRUE(c.w().doSelectLayerOpacity(begin, false));
  EXPECT_EQ(c.state(), before);
  EXPECT_GT(c.w().m_repaints, repaints);
  EXPECT_EQ(c.t.palette.maskViews, panes + 1);
  // Outside the layers: false.
  EXPECT_FALSE(c.w().doSelectLayerOpacity(c.paper().getLayerCount(), false));
  EXPECT_FALSE(c.w().doSelectLayerMask(-1));
}

TEST(SelectionCommands, GrowingByOneNeedsNoDialogNorTheGuard) {
  CommandWindow c;
  selectBox(c, 10, 10, 20, 20);
  const Integer n0 = selectedPixels(c);  // 11 x 11: both corners' pixels
  ASSERT_EQ(n0, 121);
  c.w().m_eventPlaying = true;  // an unpaused replay: the guard refuses
  EXPECT_FALSE(c.w().doSelectExpand());
  EXPECT_TRUE(c.w().doSelectExpand1());
  c.w().m_eventPlaying = false;
  const Integer grown = selectedPixels(c);
  EXPECT_GT(grown, n0);
  // One pixel more on each side turns 11 x 11 into at most 13 x 13 = 169. Rounded corners would
  // give fewer, so only the upper limit is fixed.
  EXPECT_LE(grown, 13 * 13);
  EXPECT_TRUE(c.w().doSelectContract1());
  EXPECT_LT(selectedPixels(c), grown);
}

TEST(SelectionCommands, TheGrowDialogsAmountGrowsTheSelection) {
  CommandWindow c;
  selectBox(c, 10, 10, 20, 20);
  // Cancelled (no dialog): nothing.
  EXPECT_FALSE(c.w().doSelectExpand());
  EXPECT_EQ(selectedPixels(c), 121);
  Integer offered = 0;
  std::string caption;
  // The amount is passed by reference: it arrives holding the offered value and leaves holding the
  // answer. Answering 3 to an offer of 1 shows that the command uses the answer.
  c.dialogs.runners.ShowSelectExpandDialog = [&](Integer& n, const std::string& title) {
    offered = n;
    caption = title;
    n = 3;
    return true;
  };
  c.dialogs.runners.ShowSelectContractDialog = [](Integer& n, const std::string&) {
    n = 3;
    return true;
  };
  c.dialogs.install();
  ASSERT_TRUE(c.w().doSelectExpand());
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(caption, "選択範囲の拡張");
  // Three pixels on every side of the 11 x 11 square (the corners rounded or square).
  const Integer n = selectedPixels(c);
  // The side grows to 11 + 3 + 3 = 17, so a full square has 289 pixels. Losing all four 3 x 3
  // corners would leave 253, and the result must lie above that.
  EXPECT_GT(n, 17 * 17 - 4 * 9);
  EXPECT_LE(n, 17 * 17);
  const CMaskData* m = c.paper().getActiveMaskData();
  // The box began at x = 10, so column 7 is the outermost one reached and column 6 must stay
  // empty. Row 15 is halfway down, away from the corners.
  const Integer x = 7 + m->viewPos().x, y = 15 + m->viewPos().y;
  EXPECT_GT(m->Image()->PixelGet(x, y), 0u);
  EXPECT_EQ(m->Image()->PixelGet(x - 1, y), 0u);
  ASSERT_TRUE(c.w().doSelectContract());
  EXPECT_LT(selectedPixels(c), n);
  // Shrinking 17 by 3 on each side gives 11 again; the limit of 9 x 9 leaves one pixel of play on
  // every side.
  EXPECT_GE(selectedPixels(c), 9 * 9);
}

TEST(SelectionCommands, AMaskSwitchedOffAndOnShowsAsBefore) {
  CommandWindow c;
  c.addFilledLayer(0xFF336699u);
  selectBox(c, 10, 10, 30, 30);
  ASSERT_TRUE(c.w().doLayerMaskCreateFromSelection(lmReveal));
  c.t.waitMerge();
  const Integer events = c.events(), undos = c.undos();
  const Cardinal inside =
      c.w().view().paperViewImage().PixelGet(c.t.at(15, 15).x, c.t.at(15, 15).y);
  const TPoint out = c.t.at(50, 50);
  const Cardinal outside = c.w().view().paperViewImage().PixelGet(out.x, out.y);
  // The mask reveals only the box, so the two points must differ at first; otherwise switching the
  // mask could not be seen in the picture.
  ASSERT_NE(inside, outside);
  ASSERT_TRUE(c.w().switchLayerMaskEnable());
  EXPECT_FALSE(c.w().ActiveLayerMaskEnabled());
  c.t.waitMerge();
  // The layer is one flat colour, so with its mask off the outside point shows the same value as
  // the inside one.
  EXPECT_EQ(c.w().view().paperViewImage().PixelGet(out.x, out.y), inside);
  ASSERT_TRUE(c.w().switchLayerMaskEnable());
  EXPECT_TRUE(c.w().ActiveLayerMaskEnabled());
  c.t.waitMerge();
  EXPECT_EQ(c.w().view().paperViewImage().PixelGet(out.x, out.y), outside);
  EXPECT_EQ(c.events(), events + 2);
  EXPECT_EQ(c.undos(), undos + 2);
}

// The setup takes only a paper, not a window, so the same function can also prepare the fresh
// document used for the replay. It may be null when a command needs no preparation.
struct SSelectCase {
  const char* name;
  std::function<void(TPaper&)> setup;
  std::function<bool(TDrawWindow&)> run;
};

std::vector<SSelectCase> selectCases() {
  auto layerAndBox = [](TPaper& p) {
    CommandWindow::addFilledLayerTo(p, 0xFF336699u);
    ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{10, 10}, TPointF{30, 30},
                                  matNew, false));
  };
  // Captured by value, as the returned table outlives the local lambdas it is built from.
  auto withMask = [=](TPaper& p) {
    layerAndBox(p);
    p.EventLayerMaskCreate(p.ActiveLayer(), lmReveal, false);
  };
  // The layer index is asked for when the command runs, because the setup decides which layer is
  // active.
  auto index = [](TDrawWindow& w) { return w.Paper()->ActiveLayer(); };
  return {
      {"doLayerMask", layerAndBox, [](TDrawWindow& w) { return w.doLayerMask(); }},
      {"notLayerMask", layerAndBox, [](TDrawWindow& w) { return w.notLayerMask(); }},
      {"fillLayerAlphaChannel", layerAndBox,
       [](TDrawWindow& w) { return w.fillLayerAlphaChannel(0x80); }},
      {"doSelectFill", layerAndBox,
       [=](TDrawWindow& w) { return w.doSelectFill(index(w), 0xFF000000u, true, true); }},
      {"doSelectDelete", layerAndBox,
       [=](TDrawWindow& w) { return w.doSelectDelete(index(w), true); }},
      {"doAllDelete", layerAndBox, [](TDrawWindow& w) { return w.doAllDelete(); }},
      {"doSelectAll", nullptr, [](TDrawWindow& w) { return w.doSelectAll(); }},
      {"doDeselectAll", layerAndBox, [](TDrawWindow& w) { return w.doDeselectAll(); }},
      {"doSelectInvert", layerAndBox, [](TDrawWindow& w) { return w.doSelectInvert(); }},
      {"doSelectLayerOpacity", layerAndBox,
       [](TDrawWindow& w) { return w.doSelectLayerOpacity(false); }},
      {"doSelectLayerMask", withMask,
       [=](TDrawWindow& w) { return w.doSelectLayerMask(index(w)); }},
      {"doSelectExpand", layerAndBox, [](TDrawWindow& w) { return w.doSelectExpand(); }},
      {"doSelectContract", layerAndBox, [](TDrawWindow& w) { return w.doSelectContract(); }},
      {"doSelectLayerOpacity inverted", layerAndBox,
       [](TDrawWindow& w) { return w.doSelectLayerOpacity(true); }},
      {"doSelectExpand1", layerAndBox, [](TDrawWindow& w) { return w.doSelectExpand1(); }},
      {"doSelectContract1", layerAndBox, [](TDrawWindow& w) { return w.doSelectContract1(); }},
      {"doLayerMaskCreate", layerAndBox,
       [](TDrawWindow& w) { return w.doLayerMaskCreate(lmHide); }},
      {"doLayerMaskCreateFromSelection", layerAndBox,
       [](TDrawWindow& w) { return w.doLayerMaskCreateFromSelection(lmReveal); }},
      {"doLayerMaskDelete", withMask, [](TDrawWindow& w) { return w.doLayerMaskDelete(); }},
      {"doLayerMaskMerge", withMask, [](TDrawWindow& w) { return w.doLayerMaskMerge(); }},
      {"switchLayerMaskEnable", withMask, [](TDrawWindow& w) { return w.switchLayerMaskEnable(); }},
  };
}

TEST(SelectionCommands, EachSuccessIsOneEventAndOneUndoStep) {
  for (const SSelectCase& k : selectCases()) {
    SCOPED_TRACE(k.name);
    CommandWindow c;
    c.dialogs.runners.ShowSelectExpandDialog = [](Integer& n, const std::string&) {
      n = 2;
      return true;
    };
    c.dialogs.runners.ShowSelectContractDialog = c.dialogs.runners.ShowSelectExpandDialog;
    c.dialogs.install();
    // Taken before the setup, while the counts below are taken after it, so those measure the
    // command alone.
    const Cardinal created = c.recorder()->eventCnt;
    if (k.setup) k.setup(c.paper());
    c.paper().setModified(false);
    const test::DocState before = c.state();
    const Integer events = c.events(), undos = c.undos();
    // A failed ASSERT leaves the whole test, so the cases after it in the table are not run.
    ASSERT_TRUE(k.run(c.w()));
    // Without a real change here, the comparison after the undo would hold even if undo did
    // nothing.
    EXPECT_FALSE(c.state() == before);
    EXPECT_EQ(c.events(), events + 1);
    EXPECT_EQ(c.undos(), undos + 1);
    // The event replays the command into a fresh document.
    test::expectReplaysTo(c, created, k.setup);
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(test::differs(c.state(), before), "");
  }
}

}  // namespace
}  // namespace vg
