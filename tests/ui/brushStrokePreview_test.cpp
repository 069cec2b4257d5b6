// The brush stroke preview: the sample path, the generation-3 width limit, the backgrounds of
// blurs and erasers, the frame and its removal, the same generation-6 picture on every redraw,
// previews too narrow for their path, and a screenshot of four brushes in each generation.
#include "ui/brushStrokePreview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "brush/paintParam.h"
#include "brush/stroke.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

TEST(BrushSamplePath, PositionsPressureAndWave) {
  // 200 x 60 with a margin of 10: end 190, positions 15 .. 100 and 105 .. 185.
  const std::vector<TBrushSamplePoint> path = BrushSamplePath(200, 60, 10, 5);
  ASSERT_EQ(path.size(), 35u);
  EXPECT_EQ(path.front().x, 15);
  EXPECT_EQ(path[17].x, 100);
  EXPECT_EQ(path[18].x, 105);
  EXPECT_EQ(path.back().x, 185);
  EXPECT_FLOAT_EQ(path[17].pressure, 1.0f);
  EXPECT_NEAR(path.front().pressure, std::pow(5.0 / 90, 0.85), 1e-6);
  EXPECT_NEAR(path.back().pressure, std::pow(5.0 / 89, 0.85), 1e-6);
  // The top of the wave, 30 - 7, a quarter of the way (x 55); the bottom at three quarters.
  EXPECT_FLOAT_EQ(path[8].x, 55);
  EXPECT_FLOAT_EQ(path[8].y, 23);
  EXPECT_FLOAT_EQ(path[26].x, 145);
  EXPECT_FLOAT_EQ(path[26].y, 37);
  // Step 4 from margin 3.
  EXPECT_EQ(BrushSamplePath(100, 40, 3, 4).front().x, 7);
  // No room for the wave: nothing (the pressure would divide by zero or less).
  EXPECT_TRUE(BrushSamplePath(20, 60, 30, 5).empty());
  EXPECT_TRUE(BrushSamplePath(22, 60, 10, 5).empty());
  EXPECT_FALSE(BrushSamplePath(40, 60, 10, 5).empty());
}

TEST(BrushSamplePath, DrawTypes) {
  EXPECT_EQ(BrushPreviewDrawType(pmBlur1), pmAirBrush3);
  EXPECT_EQ(BrushPreviewDrawType(pmDodge3), pmAirBrush3);
  EXPECT_EQ(BrushPreviewDrawType(pmSpread4), pmAirBrush4);
  EXPECT_EQ(BrushPreviewDrawType(pmWaterColor5), pmWaterColor5);
  EXPECT_EQ(BrushPreview3Rule(pmPencil3).dabEveryBelow, 8);
  EXPECT_EQ(BrushPreview3Rule(pmEraser3).doubleBelow, 3);
  EXPECT_EQ(BrushPreview3Rule(pmAirBrush3).dabEveryBelow, 0);
}

class BrushStrokePreviews : public test::ThemedControlTest<false> {
 protected:
  void SetUp() override {
    // Other suites may have read another palette into the theme.
    SetThemeColor32(test::fixedPalette());
    host.resize(400, 300);
    host.show();
  }
  static TPaintParam brush(TPaintMode mode, Single diameter) {
    TPaintParam p(mode);
    p.SetDiameter(diameter);
    p.FPrsRadius = true;
    return p;
  }
  static Cardinal at(const TBrushStrokePreview& p, Integer x, Integer y) {
    return p.PreviewImage().getColor(x, y) & 0xFFFFFF;
  }
  QWidget host;
};

TEST_F(BrushStrokePreviews, BackgroundsFrameAndWidthLimit) {
  TBrushStrokePreview preview(&host);
  preview.show();
  preview.setGeometry(0, 0, 200, 60);
  // Before any brush: the white of the default type.
  EXPECT_FALSE(preview.ParamSet());
  EXPECT_EQ(at(preview, 100, 30), 0xFFFFFFu);
  // A blur type set directly: the 12-pixel checkerboard.
  preview.SetBrushType(pmBlur3);
  preview.UpdatePreview();
  EXPECT_EQ(at(preview, 0, 0), 0xEFEFEFu);
  EXPECT_EQ(at(preview, 12, 0), 0x050505u);
  EXPECT_EQ(at(preview, 12, 12), 0xEFEFEFu);
  // Through a brush it is drawn as the air brush of its generation, on white, with a frame.
  preview.SetColor(0xFF000000);
  TPaintParam blur = brush(pmBlur3, 12);
  preview.SetPaintParam(blur, true, true);
  EXPECT_EQ(preview.BrushType(), pmAirBrush3);
  EXPECT_EQ(at(preview, 0, 0), 0xA0A0A0u);
  EXPECT_EQ(at(preview, 5, 5), 0xFFFFFFu);
  EXPECT_LT(at(preview, 100, 30) & 0xFF, 0x80u);  // the stroke at full pressure
  // UpdatePreview drops the frame.
  preview.UpdatePreview();
  EXPECT_EQ(at(preview, 0, 0), 0xFFFFFFu);
  // Generation 3 keeps the pen within a quarter of the preview's height.
  TPaintParam wide = brush(pmPencil3, 400);
  preview.SetPaintParam(wide, true, true);
  EXPECT_EQ(preview.StrokeManager3()->PenWidth(), 15);
}

TEST_F(BrushStrokePreviews, EraserCutsTheStrokeOutOfBlack) {
  TBrushStrokePreview preview(&host);
  preview.show();
  preview.setGeometry(0, 0, 200, 60);
  for (const TPaintMode mode : {pmEraser3, pmEraser4, pmEraser5, pmEraser6}) {
    TPaintParam eraser = brush(mode, 16);
    preview.SetPaintParam(eraser, false, true);
    preview.UpdatePreview();
    EXPECT_EQ(at(preview, 2, 2), 0u) << mode;  // untouched: black
    // The middle of the stroke: the checker colour through what alpha is left (at most a step).
    const Integer erased = Integer(at(preview, 100, 30) & 0xFF);
    EXPECT_TRUE(std::abs(erased - 0xC8) <= 2 || std::abs(erased - 0xE0) <= 2)
        << int(mode) << " " << erased;
  }
}

TEST_F(BrushStrokePreviews, GenerationSixRepeatsItself) {
  TBrushStrokePreview preview(&host);
  preview.show();
  preview.setGeometry(0, 0, 200, 60);
  TPaintParam p = brush(pmAirBrush6, 20);
  p.FSprayJitter = 0.5f;
  p.FDiameterJitter = 0.3f;
  preview.SetColor(0xFF2040C0);
  preview.SetPaintParam(p, false, true);
  preview.UpdatePreview();
  const QImage first = preview.grab().toImage();
  preview.UpdatePreview();
  EXPECT_EQ(preview.grab().toImage(), first);
  EXPECT_NE(at(preview, 100, 30), 0xFFFFFFu);
}

TEST_F(BrushStrokePreviews, TooNarrowDrawsOnlyTheBackground) {
  TBrushStrokePreview preview(&host);
  preview.show();
  preview.setGeometry(0, 0, 20, 60);
  // Generation 6 keeps its margin from the minimum diameter, so it still has room to draw; it
  // only has to stay within the image.
  for (const TPaintMode mode : {pmPencil3, pmWaterColor3, pmPencil4, pmAirBrush4, pmPencil5,
                                pmWaterColor5, pmPencil6, pmWaterColor6}) {
    preview.SetColor(0xFF000000);
    TPaintParam big = brush(mode, 60);
    preview.SetPaintParam(big, false, true);
    preview.UpdatePreview();
    if (mode >= pmPencil6) continue;
    for (Integer y = 0; y < 60; y += 3)
      for (Integer x = 0; x < 20; ++x)
        ASSERT_EQ(at(preview, x, y), 0xFFFFFFu) << int(mode) << " " << x << "," << y;
  }
}

TEST_F(BrushStrokePreviews, Screenshot) {
  QWidget sheet;
  sheet.resize(4 * 124, 4 * 44);
  const TPaintMode modes[4][4] = {
      {pmPencil3, pmEraser3, pmWaterColor3, pmBlur3},
      {pmPencil4, pmEraser4, pmWaterColor4, pmBlur4},
      {pmPencil5, pmEraser5, pmWaterColor5, pmAirBrush5},
      {pmPencil6, pmEraser6, pmWaterColor6, pmAirBrush6},
  };
  std::vector<TBrushStrokePreview*> previews;
  std::vector<TPaintParam> params(16);
  for (int g = 0; g < 4; ++g) {
    for (int k = 0; k < 4; ++k) {
      auto* p = new TBrushStrokePreview(&sheet);
      p->setGeometry(k * 124 + 2, g * 44 + 2, 120, 40);
      p->SetColor(0xFF3060B0);
      params[std::size_t(g * 4 + k)] = brush(modes[g][k], 10);
      p->SetPaintParam(params[std::size_t(g * 4 + k)], true, true);
      previews.push_back(p);
    }
  }
  sheet.show();
  test::expectGolden(sheet.grab().toImage(), "brush_stroke_previews.png");
}

}  // namespace
}  // namespace vg::ui
