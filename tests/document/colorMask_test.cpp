// The colour-range selection: the value of one picked colour, the rendering over a layer, and
// the command that makes the result the selection.
#include "document/colorMask.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/vtc.h"
#include "document/paper.h"
#include "layers/maskData.h"
#include "paperFixture.h"

namespace vg {
namespace {

SPicCol pickColour(Cardinal col, bool add, Byte range) {
  SPicCol p{};
  p.col = sBGRA::fromWord(col);
  p.sign = add ? 1 : 0;
  p.range = range;
  return p;
}

TEST(ColorMaskTest, RangeRampsFromTToOneAndAHalfT) {
  // Range 50: T = 5000.
  EXPECT_EQ(colorRangeRamp(5000, 50), 255);
  EXPECT_EQ(colorRangeRamp(6000, 50), 153);  // x = 0.3, 0.3 x 512 = 153.6
  EXPECT_EQ(colorRangeRamp(7500, 50), 0);
  EXPECT_EQ(colorRangeRamp(7499, 50), 0);  // 0.0002 x 512 = 0.1
  EXPECT_EQ(colorRangeRamp(0, 50), 255);
  EXPECT_EQ(colorRangeRamp(0, 0), 255);  // T = 0: only the colour itself
  EXPECT_EQ(colorRangeRamp(1, 0), 0);
  EXPECT_EQ(colorRangeValue(pickColour(0xFF000000, true, 50), sBGRA{49, 48, 36, 255}),
            153);  // 6001
}

// A 6 x 1 layer image rendered with the given colours into a fresh channel.
std::vector<Byte> renderRange(const std::vector<Cardinal>& pixels, const std::vector<SPicCol>& pics,
                              const CMaskData* mask = nullptr, TPoint ofs = {}) {
  const Integer w = Integer(pixels.size());
  CBlockVMTC src(w, 1);
  for (Integer x = 0; x < w; ++x) src.setPixel(x, 0, pixels[std::size_t(x)]);
  TChannel dest(w, 1);
  SColorMask param{};
  CColorMask cm;
  cm.setParam(param, &src, &dest, mask, ofs);
  EXPECT_TRUE(cm.Rendering(pics.data(), Integer(pics.size())));
  return std::vector<Byte>(dest.at(0, 0), dest.at(0, 0) + w);
}

TEST(ColorMaskTest, RenderingAddsRemovesAndBoostsPartlyTransparentPixels) {
  const SPicCol black = pickColour(0xFF000000, true, 50);
  // d = 6001 opaque: 153; at alpha 128: 153 + trunc(153 x 127 / 255) = 229; alpha 1: left.
  EXPECT_EQ(renderRange({0xFF243031u, 0x80243031u, 0x01000000u, 0xFFFFFFFFu}, {black}),
            (std::vector<Byte>{153, 229, 0, 0}));
  // Add then remove of the same colour and range ends at 0; the remove before the add keeps
  // the add.
  SPicCol remove = black;
  remove.sign = 0;
  EXPECT_EQ(renderRange({0xFF243031u, 0xFF000000u}, {black, remove}), (std::vector<Byte>{0, 0}));
  EXPECT_EQ(renderRange({0xFF243031u, 0xFF000000u}, {remove, black}),
            (std::vector<Byte>{153, 255}));
}

TEST(ColorMaskTest, PixelsOutsideTheCurrentSelectionStayZero) {
  CMaskData sel(0, 3, 1);
  sBox box{1, 0, 1, 1};
  sel.Image()->fillArea(&box, 255);
  // Selection pixel x = source x + 1: only source pixel 0 is selected.
  EXPECT_EQ(renderRange({0xFF000000u, 0xFF000000u, 0xFF000000u}, {pickColour(0xFF000000, true, 10)},
                        &sel, {1, 0}),
            (std::vector<Byte>{255, 0, 0}));
}

TEST(ColorMaskTest, AntiAliasShadesTheRingByTheSourceOverWhite) {
  // Red, anything, transparent, anything: the selected byte becomes 255, its neighbours the
  // luma of their source pixel over white, the rest stays 0.
  CBlockVMTC src(4, 1);
  const Cardinal colours[4] = {0xFFFF0000u, 0xFF123456u, 0x00000000u, 0xFF0000FFu};
  for (Integer x = 0; x < 4; ++x) src.setPixel(x, 0, colours[x]);
  TChannel dest(4, 1);
  dest.PixelFill(0);
  SColorMask param{};
  CColorMask cm;
  cm.setParam(param, &src, &dest, nullptr, {});
  EXPECT_FALSE(cm.effectAntiAlias());
  *dest.at(1, 0) = 200;
  ASSERT_TRUE(cm.effectAntiAlias());
  EXPECT_EQ(std::vector<Byte>(dest.at(0, 0), dest.at(0, 0) + 4),
            (std::vector<Byte>{76, 255, 255, 0}));
}

// A 20 x 12 paper with one layer (1) of 24 x 16 at view position (2, 2): black, with a white
// 4 x 3 box at layer pixel (10, 5).
struct RangeDoc {
  std::unique_ptr<TPaper> paper = test::makePaper();
  TStroke stroke;
  Integer layer = 0;
  RangeDoc() {
    paper->eventEditCreate("r", paper->FlowImage(), 20, 12, 72, false, false);
    paper->setActiveStroke(&stroke);
    layer = paper->CreateLayer(paper->getLayerCount(), 24, 16, LM_STD, 255, true);
    paper->getLayer(layer)->setViewPos({2, 2});
    CBlockVMTC* img = paper->getLayer(layer)->Image();
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 24; ++x)
        img->setPixel(x, y, x >= 10 && x < 14 && y >= 5 && y < 8 ? 0xFFFFFFFFu : 0xFF000000u);
    paper->EventLayerActive(paper->FlowImage(), layer, emLayerImage);
  }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
  const CMaskData* active() const { return paper->getActiveMaskData(); }
};

TEST(ColorMaskTest, CommandSelectsThePickedColourAndUndoes) {
  RangeDoc d;
  SColorMask param{};
  param.cnt = 1;
  const SPicCol white = pickColour(0xFFFFFFFF, true, 10);
  ASSERT_TRUE(
      makeColorRangeSelection(*d.paper, d.paper->FlowImage(), d.layer, -1, param, &white, 1, true));
  const CMaskData* md = d.active();
  ASSERT_TRUE(md != nullptr && md->hasMask());
  // Paper (8, 3) is layer (10, 5).
  EXPECT_EQ(md->getMaskValue(8, 3), 255u);
  EXPECT_EQ(md->getMaskValue(11, 5), 255u);
  EXPECT_EQ(md->getMaskValue(7, 3), 0u);
  EXPECT_TRUE(d.paper->isMaskEnable());
  EXPECT_EQ(d.undoCount(), 1);
  // Undo gives back the empty selection; redo the rendered one.
  Integer idx;
  TRect r;
  udUpdateType t;
  ASSERT_TRUE(d.paper->eventLayerUndo(d.paper->FlowImage(), idx, r, t));
  EXPECT_FALSE(maskHasImage(d.active()));
  ASSERT_TRUE(d.paper->eventLayerRedo(d.paper->FlowImage(), idx, r, t));
  ASSERT_TRUE(maskHasImage(d.active()));
  EXPECT_EQ(d.active()->getMaskValue(8, 3), 255u);
}

TEST(ColorMaskTest, NothingSelectedLeavesTheSelectionAndRecordsNothing) {
  RangeDoc d;
  SColorMask param{};
  param.cnt = 1;
  const SPicCol red = pickColour(0xFFFF0000, true, 5);
  ASSERT_TRUE(
      makeColorRangeSelection(*d.paper, d.paper->FlowImage(), d.layer, -1, param, &red, 1, true));
  EXPECT_FALSE(maskHasImage(d.active()));
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(ColorMaskTest, ColourCountsAreBounded) {
  RangeDoc d;
  std::vector<SPicCol> many(257, pickColour(0xFFFFFFFF, true, 10));
  SColorMask param{};
  param.cnt = 257;
  EXPECT_FALSE(makeColorRangeSelection(*d.paper, d.paper->FlowImage(), d.layer, -1, param,
                                       many.data(), 257, true));
  param.cnt = 3;  // more than given
  EXPECT_FALSE(makeColorRangeSelection(*d.paper, d.paper->FlowImage(), d.layer, -1, param,
                                       many.data(), 2, true));
  EXPECT_EQ(d.undoCount(), 0);
  param.cnt = 256;
  EXPECT_TRUE(makeColorRangeSelection(*d.paper, d.paper->FlowImage(), d.layer, -1, param,
                                      many.data(), 256, true));
  EXPECT_EQ(d.undoCount(), 1);
}

TEST(ColorMaskTest, LayerLargerThanTheFlowChannelRendersIntoAScratchChannel) {
  RangeDoc d;
  TFlowImage small(d.paper.get());
  small.resizeAlphaMipmap(4, 4);
  SColorMask param{};
  param.cnt = 1;
  const SPicCol white = pickColour(0xFFFFFFFF, true, 10);
  ASSERT_TRUE(makeColorRangeSelection(*d.paper, &small, d.layer, -1, param, &white, 1, true));
  ASSERT_TRUE(maskHasImage(d.active()));
  EXPECT_EQ(d.active()->getMaskValue(10, 5), 255u);
  EXPECT_EQ(small.getMask(0)->Width(), 4);
}

}  // namespace
}  // namespace vg
