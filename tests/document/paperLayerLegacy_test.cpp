// The first generation's layer commands: rectangle and polygon fills and cuts on the first 24
// layers, the selection fill, the solo-visibility toggle, merging the visible layers of one mode,
// the polygon bounds, and damaged boxes and polygons from recordings.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "core/blendTable.h"
#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A first-generation 32 x 32 document (working selections made) with n layers, layer i's pixel
// (x, y) opaque 0xFF000000 + 0x10000 i + 256 y + x.
struct LegacyDoc {
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  explicit LegacyDoc(Integer n) {
    // ASSERT macros return from the function and so cannot be used in a constructor.
    EXPECT_TRUE(paper->LayerCreate("old", paper->FlowImage(), 32, 32, 72, false, false));
    for (Integer i = 1; i < n; ++i) paper->CreateLayer(i, LM_STD, 255, true);
    for (Integer i = 0; i < n; ++i) paint(i);
    test::recorderLog().clear();
  }
  void paint(Integer i) {
    CBlockVMTC* img = at(i)->Image();
    for (Integer y = 0; y < 32; ++y)
      for (Integer x = 0; x < 32; ++x) img->setPixel(x, y, pixel(i, x, y));
    at(i)->updateMipmapCaches(false);
  }
  static Cardinal pixel(Integer i, Integer x, Integer y) {
    // Each pixel names its own layer and place, so a stray write or a shifted layer shows up:
    // pixel(2, 12, 11) is 0xFF020B0C.
    return 0xFF000000u + 0x10000u * Cardinal(i) + 256u * Cardinal(y) + Cardinal(x);
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  TFlowImage* flow() const { return paper->FlowImage(); }
  // Layer i untouched.
  bool intact(Integer i) const {
    for (Integer y = 0; y < 32; ++y)
      for (Integer x = 0; x < 32; ++x)
        if (at(i)->Image()->getColor(x, y) != pixel(i, x, y)) return false;
    return true;
  }
};

TEST(PaperLayerLegacy, RectanglesReachOnlyTheFirst24LayersAndAreClipped) {
  // With 26 layers the indices 24 and 25 are valid, so it is the limit of 24 that stops the two
  // calls.
  LegacyDoc d(26);
  d.paper->EventLayerRectFill(d.flow(), 24, 0, 0, 8, 8, 0x123456u);
  d.paper->EventLayerRectCut(d.flow(), 25, 0, 0, 8, 8);
  EXPECT_TRUE(d.intact(24));
  EXPECT_TRUE(d.intact(25));

  // The fill keeps alpha and sets the colour channels; the cut writes the mode's neutral colour,
  // opaque.
  d.at(1)->Image()->setPixel(3, 4, 0x80000000u);
  d.paper->EventLayerRectFill(d.flow(), 1, 2, 3, 4, 5, 0x00123456u);
  // The box is x 2, y 3, width 4, height 5, so it covers columns 2 to 5 and rows 3 to 7. Pixel (5,
  // 7) is the last one inside; (6, 7) and (5, 8) are the first outside.
  EXPECT_EQ(d.at(1)->Image()->getColor(3, 4), 0x80123456u);
  EXPECT_EQ(d.at(1)->Image()->getColor(5, 7), 0xFF123456u);
  EXPECT_EQ(d.at(1)->Image()->getColor(6, 7), LegacyDoc::pixel(1, 6, 7));
  EXPECT_EQ(d.at(1)->Image()->getColor(5, 8), LegacyDoc::pixel(1, 5, 8));
  d.at(2)->setMode(LM_MUL);
  d.paper->EventLayerRectCut(d.flow(), 2, 10, 10, 2, 2);
  EXPECT_EQ(d.at(2)->Image()->getColor(11, 11),
            (getModeFillColor(LM_MUL) & 0xFFFFFFu) | 0xFF000000u);
  EXPECT_EQ(d.at(2)->Image()->getColor(12, 11), LegacyDoc::pixel(2, 12, 11));

  // Recorded boxes past the layer are clipped; empty ones change nothing.
  d.paper->EventLayerRectCut(d.flow(), 3, 30, -5, INT_MAX, 7);
  // Seven rows from row -5 leave rows 0 and 1 inside the layer, and the columns run from 30 to its
  // edge. The far edge cannot be a plain 32-bit sum, as 30 + INT_MAX overflows.
  EXPECT_EQ(d.at(3)->Image()->getColor(31, 1),
            (getModeFillColor(LM_STD) & 0xFFFFFFu) | 0xFF000000u);
  EXPECT_EQ(d.at(3)->Image()->getColor(29, 1), LegacyDoc::pixel(3, 29, 1));
  EXPECT_EQ(d.at(3)->Image()->getColor(31, 2), LegacyDoc::pixel(3, 31, 2));
  d.paper->EventLayerRectFill(d.flow(), 4, 5, 5, 0, 3, 0);
  d.paper->EventLayerRectFill(d.flow(), 4, 5, 5, 3, -1, 0);
  // INT_MIN + INT_MAX is -1, so despite its huge size this box ends before the layer begins.
  d.paper->EventLayerRectFill(d.flow(), 4, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0);
  d.paper->EventLayerRectFill(d.flow(), 4, 40, 0, 3, 3, 0);
  EXPECT_TRUE(d.intact(4));
  EXPECT_TRUE(test::recorderLog().empty());
}

TEST(PaperLayerLegacy, ADisabledSelectionFillsOpaqueAndReportsTheChannel) {
  LegacyDoc d(2);
  TSelect sel;
  sel.image = std::make_unique<TChannel>(32, 32);
  sel.image->PixelFill(0);
  *sel.image->seekCheck(5, 6) = 255;
  *sel.image->seekCheck(8, 9) = 40;
  sel.disabled = true;
  d.paper->EventLayerFill(d.flow(), sel, 1, 0x00ABCDEFu);
  EXPECT_EQ(d.at(1)->Image()->getColor(0, 0), 0xFFABCDEFu);
  EXPECT_EQ(d.at(1)->Image()->getColor(31, 31), 0xFFABCDEFu);
  // The bounds come from the channel's two non-zero pixels, (5, 6) and (8, 9), with exclusive far
  // edges, although the selection is disabled and the fill went everywhere.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{5, 6, 9, 10}));
  // Enabled: only where the selection is, by its value.
  sel.disabled = false;
  d.paper->EventLayerFill(d.flow(), sel, 0, 0xFF102030u);
  EXPECT_EQ(d.at(0)->Image()->getColor(5, 6), 0xFF102030u);
  // A selection value of 40 out of 255 mixes in only about 16 percent of the colour, so the pixel
  // is neither the old nor the new one.
  EXPECT_NE(d.at(0)->Image()->getColor(8, 9), LegacyDoc::pixel(0, 8, 9));
  EXPECT_NE(d.at(0)->Image()->getColor(8, 9), 0xFF102030u);
  EXPECT_EQ(d.at(0)->Image()->getColor(6, 6), LegacyDoc::pixel(0, 6, 6));
  // An invalid index fills nothing.
  d.paper->EventLayerFill(d.flow(), sel, 2, 0);
  // There is nothing to compare here: the calls only have to return.
  d.paper->EventLayerFill(d.flow(), sel, -1, 0);
}

TEST(PaperLayerLegacy, PolygonsFillThroughTheWorkingSelectionAndClearIt) {
  LegacyDoc d(2);
  TSelectMng* sm = d.paper->Select();
  ASSERT_NE(sm, nullptr);
  const std::vector<TPoint> square{{4, 4}, {12, 4}, {12, 12}, {4, 12}};
  d.paper->EventLayerPolyFill(d.flow(), 1, sm, square.data(), 4, 0xFF00FF00u);
  EXPECT_EQ(d.at(1)->Image()->getColor(8, 8), 0xFF00FF00u);
  EXPECT_EQ(d.at(1)->Image()->getColor(20, 20), LegacyDoc::pixel(1, 20, 20));
  EXPECT_TRUE(sm->SelectDisabled(0));
  sRect r;
  // The polygon goes through the manager's own selection, which must be left empty and disabled,
  // or a later command could start with a leftover shape.
  EXPECT_FALSE(sm->SelectImage()->findRect(&r));
  d.paper->EventLayerPolyCut(d.flow(), 0, sm, square.data(), 4);
  EXPECT_EQ(d.at(0)->Image()->getColor(8, 8) & 0xFFFFFFu, getModeFillColor(LM_STD) & 0xFFFFFFu);
  // No points, a missing manager or a layer past the first 24: nothing.
  d.paint(0);
  // Layer 0 was just repainted, because the cut above changed it and the check below expects its
  // original pixels.
  d.paper->EventLayerPolyFill(d.flow(), 0, sm, square.data(), 0, 0);
  d.paper->EventLayerPolyFill(d.flow(), 0, sm, nullptr, 4, 0);
  d.paper->EventLayerPolyCut(d.flow(), 0, nullptr, square.data(), 4);
  d.paper->EventLayerPolyCut(d.flow(), 24, sm, square.data(), 4);
  EXPECT_TRUE(d.intact(0));
}

TEST(PaperLayerLegacy, TheSoloToggleShowsAllButOneOrOneAlone) {
  LegacyDoc d(3);
  d.at(0)->setVisible(false);
  d.at(2)->setVisible(false);
  // Layer 1 is the only visible one, so the toggle hides it and shows the others. The second call
  // finds it hidden and makes it the only visible layer again.
  d.paper->orgEventLayerVisibleFlip(1);
  EXPECT_TRUE(d.at(0)->Visible());
  EXPECT_FALSE(d.at(1)->Visible());
  EXPECT_TRUE(d.at(2)->Visible());
  d.paper->orgEventLayerVisibleFlip(1);
  EXPECT_FALSE(d.at(0)->Visible());
  EXPECT_TRUE(d.at(1)->Visible());
  EXPECT_FALSE(d.at(2)->Visible());
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
  d.paper->orgEventLayerVisibleFlip(3);
  EXPECT_TRUE(d.at(1)->Visible());
}

TEST(PaperLayerLegacy, CombiningMergesTheVisibleLayersOfOneMode) {
  {
    LegacyDoc d(2);
    d.at(1)->setMode(LM_MUL);
    TLayerMode m;
    Integer first = 0, count = 0;
    EXPECT_FALSE(d.paper->CanLayerCombine(m, first, count));
    // The count is filled in even when the answer is no: both layers are visible, but their modes
    // differ.
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(d.paper->EventLayerCombine(d.flow()));
    EXPECT_EQ(d.paper->getLayerCount(), 2);
    EXPECT_TRUE(d.intact(0) && d.intact(1));
  }
  LegacyDoc d(5);
  d.at(0)->setVisible(false);
  d.at(3)->setVisible(false);
  d.at(2)->setOpacity(128);
  // Layer 4's pixel (3, 3) is cleared so that the merged pixel shows the layers below.
  d.at(4)->Image()->setPixel(3, 3, 0);
  d.at(2)->Image()->setPixel(3, 3, 0xFFFF0000u);
  TLayerMode m = LM_MUL;
  Integer first = 0, count = 0;
  ASSERT_TRUE(d.paper->CanLayerCombine(m, first, count));
  EXPECT_EQ(m, LM_STD);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(count, 3);
  ASSERT_TRUE(d.paper->EventLayerCombine(d.flow()));
  // Two passes: layers 2 and 4 went; the hidden ones stay.
  ASSERT_EQ(d.paper->getLayerCount(), 3);
  EXPECT_EQ(d.at(1)->Opacity(), 255);
  EXPECT_TRUE(d.at(1)->Visible());
  EXPECT_FALSE(d.at(0)->Visible());
  // This is the former layer 3, moved down by the removal of layer 2.
  EXPECT_FALSE(d.at(2)->Visible());
  EXPECT_TRUE(d.intact(0));
  EXPECT_EQ(d.at(1)->Image()->getColor(9, 9), LegacyDoc::pixel(4, 9, 9));
  const Cardinal mixed = d.at(1)->Image()->getColor(3, 3);
  EXPECT_EQ(mixed >> 24, 0xFFu);
  // Layer 4 is clear here, so red at opacity 128 lies over layer 1's 0xFF010303, and the result is
  // a blend of about half each, equal to neither.
  EXPECT_NE(mixed, LegacyDoc::pixel(1, 3, 3));
  EXPECT_NE(mixed, 0xFFFF0000u);
  EXPECT_EQ(d.paper->ActiveLayer(), 0);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
  // Only layer 1 is still visible, so there is nothing left to merge.
  EXPECT_FALSE(d.paper->EventLayerCombine(d.flow()));
}

TEST(PaperLayerLegacy, PolygonBounds) {
  Integer x, y, w, h;
  const TPoint one{10, 20};
  ASSERT_TRUE(calcPolygonBoundsRect(&one, 1, x, y, w, h));
  // The bounds get a margin of two pixels on each side: a single point at (10, 20) gives 10 - 2 =
  // 8, 20 - 2 = 18 and a size of 0 + 4.
  EXPECT_EQ((std::vector<Integer>{x, y, w, h}), (std::vector<Integer>{8, 18, 4, 4}));
  const std::vector<TPoint> three{{5, 9}, {-3, 2}, {7, 4}};
  ASSERT_TRUE(calcPolygonBoundsRect(three.data(), 3, x, y, w, h));
  EXPECT_EQ((std::vector<Integer>{x, y, w, h}), (std::vector<Integer>{-5, 0, 14, 11}));
  EXPECT_FALSE(calcPolygonBoundsRect(three.data(), 0, x, y, w, h));
  EXPECT_EQ((std::vector<Integer>{x, y, w, h}), (std::vector<Integer>{0, 0, 0, 0}));
  // The margin would take INT_MIN further down and the span exceeds an Integer, so both x and the
  // width stop at the type's limits.
  const std::vector<TPoint> far{{INT_MIN, 0}, {INT_MAX, 0}};
  ASSERT_TRUE(calcPolygonBoundsRect(far.data(), 2, x, y, w, h));
  EXPECT_EQ(x, INT_MIN);
  EXPECT_EQ(w, INT_MAX);
}

}  // namespace
}  // namespace vg
