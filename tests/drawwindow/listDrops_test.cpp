// Drops of the palette's list items between two windows: the selected layers with a collapsed
// set (its entries paired again, its members inside) and a layer mask, grown to the destination
// canvas, as one undo step; a saved selection and a ruler after the destination's active ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandFixture.h"
#include "drawwindow/listDrops.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "platform/platform.h"
#include "rulers/rulerData.h"
#include "rulers/rulerMngr.h"
#include "support/hooks.h"

namespace vg {
namespace {

using test::CommandWindow;

// The document's entries bottom up: R raster, T text, < set begin, > set end, each but the
// begin entry with its caption.
std::string entriesOf(const TPaper& p) {
  // Entry 0 is the bottom of the stack and gets no leading space, so a set S holding layer a above
  // a base layer reads "Rbase < Ra >S": the end entry, which carries the caption, lies above the
  // members.
  std::string s;
  for (Integer i = 0; i <= p.MaxLayerIndex(); ++i) {
    const CLayerData* l = p.getLayer(i);
    const char kind = l->LayerType() == ltSetBegin ? '<'
                      : l->LayerType() == ltSetEnd ? '>'
                      : l->isTextLayer()           ? 'T'
                                                   : 'R';
    s += (i > 0 ? " " : "") + std::string(1, kind) + (kind == '<' ? "" : l->Caption());
  }
  return s;
}

// Takes canvas coordinates and adds the layer's view position to reach the image's own pixels,
// since the image need not start at the canvas corner: with a view position of (8, 8), canvas (40,
// 30) reads image pixel (48, 38).
Cardinal layerColourAt(const CLayerData& l, Integer x, Integer y) {
  return l.Image()->getColor2(x + l.ViewPos().x, y + l.ViewPos().y);
}

TEST(ListDrops, ACollapsedSetAndALayerArriveWithTheirMembersInOneUndoStep) {
  CommandWindow src(80, 60);
  CommandWindow dst(120, 90);
  TPaper& sp = src.paper();
  TPaper& dp = dst.paper();
  sp.getLayer(0)->setCaption("base");
  const Integer a = src.addFilledLayer(0xFFFF0000u);
  sp.getLayer(a)->setCaption("a");
  // The set's begin entry takes index 1 and pushes the raster to 2, with the end entry at 3, so
  // the index in a no longer names that raster from here on.
  ASSERT_TRUE(sp.eventLayersetCreateFromSelectedLayers(1, LM_PASSTHROUGH, "S", {a}, false));
  // With the set's end entry active, the next layer is added above the whole set instead of inside
  // it.
  sp.EventLayerActive(sp.FlowImage(), 3, emLayerImage);
  const Integer b = src.addFilledLayer(0xFF0000FFu);
  sp.getLayer(b)->setCaption("b");
  ASSERT_TRUE(sp.getLayer(b)->CreateLayerMask(lmHide));
  ASSERT_EQ(entriesOf(sp), "Rbase < Ra >S Rb");
  if (sp.getLayer(3)->IsExpand()) sp.eventLayersetExpand(3);
  ASSERT_FALSE(sp.getLayer(3)->IsExpand());
  // Adds the set's end entry to the selection that b already has from its creation. The begin
  // entry and the member are not selected here by the test; the paste has to bring them along with
  // the set.
  sp.selectLayer(3);
  ASSERT_TRUE(sp.SelectedLayer(3) && sp.SelectedLayer(b));
  dp.getLayer(0)->setCaption("own");
  const std::string before = entriesOf(sp);
  const Integer undos = dst.undos();

  ASSERT_TRUE(doPasteLayers(dst.w(), src.w()));
  EXPECT_EQ(entriesOf(dp), "Rown < Ra >S Rb");
  EXPECT_EQ(entriesOf(sp), before);
  // Compared as pointers in both directions: the copies must be paired with each other inside the
  // destination, not with the source's entries.
  EXPECT_EQ(dp.getLayer(1)->LayerSetPair(), dp.getLayer(3));
  EXPECT_EQ(dp.getLayer(3)->LayerSetPair(), dp.getLayer(1));
  EXPECT_FALSE(dp.getLayer(3)->IsExpand());
  EXPECT_EQ(layerColourAt(*dp.getLayer(2), 40, 30), 0xFFFF0000u);
  // The raster copy covers the larger canvas; its mask came along.
  const CLayerData& bCopy = *dp.getLayer(4);
  // Lower bounds, as a layer's image may be larger than the canvas. The source canvas is only 80 x
  // 60.
  EXPECT_GE(bCopy.Image()->Width(), 120);
  EXPECT_GE(bCopy.Image()->Height(), 90);
  EXPECT_EQ(layerColourAt(bCopy, 40, 30), 0xFF0000FFu);
  EXPECT_TRUE(bCopy.HasLayerMask());
  EXPECT_EQ(dp.ActiveLayer(), 4);
  EXPECT_TRUE(dst.w().windowTitle().contains(u'*'));
  EXPECT_EQ(dst.undos(), undos + 1);
  // A single undo has to remove all four pasted entries, leaving just the destination's own layer.
  ASSERT_TRUE(dst.undo());
  EXPECT_EQ(entriesOf(dp), "Rown");
}

TEST(ListDrops, AnUnselectedSetIsLeftAndAMemberAloneComesWithoutItsSet) {
  CommandWindow src;
  CommandWindow dst;
  TPaper& sp = src.paper();
  TPaper& dp = dst.paper();
  const Integer a = src.addFilledLayer(0xFFFF0000u);
  sp.getLayer(a)->setCaption("a");
  ASSERT_TRUE(sp.eventLayersetCreateFromSelectedLayers(1, LM_PASSTHROUGH, "S", {a}, false));
  // Only the member inside the set is active.
  sp.EventLayerActive(sp.FlowImage(), 2, emLayerImage);
  // Leaves entry 2, the raster between the set's begin and end entries, as the sole selected one.
  sp.deselectLayersExceptActive();
  ASSERT_TRUE(doPasteLayers(dst.w(), src.w()));
  // The destination's first layer plus the raster: a begin or end entry brought along would raise
  // the count.
  ASSERT_EQ(dp.getLayerCount(), 2);
  EXPECT_EQ(dp.getLayer(1)->Caption(), "a");
  EXPECT_EQ(dp.getLayer(1)->LayerType(), ltRaster);
}

TEST(ListDrops, ASavedSelectionGoesAfterTheActiveOne) {
  CommandWindow src;
  CommandWindow dst;
  TPaper& sp = src.paper();
  TPaper& dp = dst.paper();
  ASSERT_TRUE(sp.eventSelectRect(sp.FlowImage(), sp.ActiveLayer(), TPointF{10, 10}, TPointF{30, 20},
                                 matNew, false));
  // Counted beforehand because the document may already hold selections; the checks below are
  // relative to this.
  const Integer masks = dp.getMaskCount(), undos = dst.undos();
  ASSERT_TRUE(doPasteMask(dst.w(), src.w()));
  ASSERT_EQ(dp.getMaskCount(), masks + 1);
  EXPECT_EQ(dp.getActiveMaskIndex(), dp.getMaskCount() - 1);
  const CMaskData* m = dp.__getMaskMngr()->getActiveMask();
  // The source rectangle spans x 10 to 30 and y 10 to 20, so (20, 15) is fully selected and (40,
  // 15) lies outside its right edge.
  EXPECT_EQ(m->getMaskValue(20, 15) & 0xFF, 255u);
  EXPECT_EQ(m->getMaskValue(40, 15) & 0xFF, 0u);
  EXPECT_EQ(dst.undos(), undos + 1);
  ASSERT_TRUE(dst.undo());
  EXPECT_EQ(dp.getMaskCount(), masks);
}

// Two windows whose documents hold their rulers (the ruler library installed before they are
// made).
struct RulerDropWindows {
  // Must stay declared before the windows: members are built in order and destroyed in reverse, so
  // the ruler hooks are in place before either document exists and outlive both.
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    installRulerListFactory();
    h.createRulerList = platform::hooks().createRulerList;
    h.rulerOperations = platform::hooks().rulerOperations;
  }};
  CommandWindow src, dst;
};

TEST(ListDrops, TheActiveRulerGoesAfterTheActiveOneAsACopy) {
  RulerDropWindows r;
  TPaper& sp = r.src.paper();
  TPaper& dp = r.dst.paper();
  ASSERT_TRUE(sp.eventCreateOnePointPers(TRect{10, 10, 60, 50}, false));
  // Activates the first ruler so that the place after the active one differs from the end of the
  // list.
  dp.eventRulerActivate(0, true, false);
  const TRulerData* source = sp.getActiveRulerData();
  ASSERT_NE(source, nullptr);
  const Integer rulers = dp.getRulerCount(), undos = r.dst.undos();
  const Integer sourceRulers = sp.getRulerCount();
  // With at least two rulers, insertion after index 0 gives index 1, while appending would give 2
  // or more; a single ruler could not tell the two apart.
  ASSERT_GE(rulers, 2);
  ASSERT_EQ(dp.getActiveRulerIndex(), 0);
  ASSERT_TRUE(doPasteRuler(r.dst.w(), r.src.w()));
  ASSERT_EQ(dp.getRulerCount(), rulers + 1);
  EXPECT_EQ(dp.getActiveRulerIndex(), 1);
  EXPECT_EQ(dp.getActiveRulerData()->rulerType(), source->rulerType());
  // A different object of the same type, together with the unchanged source count, shows that the
  // ruler was copied and not moved or shared.
  EXPECT_NE(dp.getActiveRulerData(), source);
  EXPECT_EQ(sp.getRulerCount(), sourceRulers);
  EXPECT_EQ(r.dst.undos(), undos + 1);
  ASSERT_TRUE(r.dst.undo());
  EXPECT_EQ(dp.getRulerCount(), rulers);
}

}  // namespace
}  // namespace vg
