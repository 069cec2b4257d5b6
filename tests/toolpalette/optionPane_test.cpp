// The option pane and the brush dispatch against a real drawing window: the frame chosen by
// the tool, edits reaching the working settings and the window's version-6 brush, the size
// steps and the radius from the canvas, the stroke method, and nothing while playback shows.
#include <gtest/gtest.h>

#include <QTest>

#include "brush/brushDispatch.h"
#include "brush/penMethod.h"
#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "document/olderStrokeMngr.h"
#include "brush/strokeManager.h"
#include "core/channel.h"
#include "materialui/penMethodListView.h"
#include "paletteWindowTest.h"
#include "toolpalette/options/brushOptionHost.h"
#include "ui/imageButtons.h"

namespace vg {
namespace {

class OptionPaneTest : public tptest::PaletteWindowTest {
 protected:
  const TBrushParam& brush() const { return window->Paper()->getStrokeMngr6()->Parameter(); }
  TFrameOptBrushUtil& host() const { return *form->FrameOptBrush(); }
  TFrameOptBrush& frame() const { return *host().FrameOptBrush; }
};

TEST_F(OptionPaneTest, TheToolChoosesTheFrameCaptionAndMenu) {
  TkXDockView* pane = form->View(pvOption);
  EXPECT_FALSE(host().isHidden());
  EXPECT_EQ(pane->Caption(), QString::fromStdString(getToolDetailName(tdPencil6)));
  EXPECT_NE(pane->PopupMenu(), nullptr);
  // Nothing happens on an update without redraw.
  form->FToolMode = tdZoom;
  form->FToolSubMode = tskZoomIn;
  form->UpdateOptionView(false);
  EXPECT_FALSE(host().isHidden());
  // The zoom tool: an empty pane with its name and no menu.
  form->UpdateOptionView(true);
  EXPECT_TRUE(host().isHidden());
  EXPECT_EQ(pane->Caption(), QString::fromStdString(getToolDetailName(tdZoom)));
  EXPECT_EQ(pane->PopupMenu(), nullptr);
  // The water colour shows its mixing rows.
  form->FToolMode = tdWaterColor6;
  form->FToolSubMode = tskDrawLocus;
  form->UpdateOptionView(true);
  EXPECT_FALSE(host().isHidden());
  EXPECT_TRUE(frame().Mixing().isVisible());
}

TEST_F(OptionPaneTest, EditsReachTheWorkingSettingsAndTheWindowsBrush) {
  attach();
  frame().Size().num->SetValue(12);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), 12);
  EXPECT_FLOAT_EQ(brush().diameter, 12);
  frame().Density().num->SetValue(40);
  EXPECT_FLOAT_EQ(form->paintParam().FDensity, 0.4f);
  EXPECT_FLOAT_EQ(brush().opacity, 40);
  host().FrameOptStroke->chkAntiAlias->click();
  EXPECT_TRUE(form->paintParam().FDigitize);
  EXPECT_FALSE(TBrushParam::isTrue(brush().antiAlias));
  // A stroke-method click: the palette's sub kind follows.
  host().FrameOptStrokeMethod->Button(1)->SetDown(true);
  EXPECT_EQ(form->toolSubMode(), tskDrawLine);
  // The ghost follows the size.
  EXPECT_EQ(form->ghostSize().x, 6);
}

// Documents of the version-4 and version-5 levels: their stroke manager takes the stroke
// record, and both older renderers the pen records, on every dispatch.
TEST_F(OptionPaneTest, OlderLevelsTakeTheirStrokeRecordAndRenderers) {
  attach();
  TPaper& paper = *window->Paper();
  EXPECT_EQ(paper.getStrokeMngr5()->engine5() != nullptr, true);
  ASSERT_TRUE(paper.switchPaintLevel(PAINT_LEVEL_kX5));
  frame().Size().num->SetValue(12);
  frame().Spacing().num->SetValue(30);
  SBrushRecords r = writeBrushRecords(form->paintParam());
  SStrokeParam sp{};
  paper.getStrokeMngr()->engine5()->getParam(sp);
  EXPECT_EQ(sp.spacing, r.stroke.spacing);
  EXPECT_EQ(sp.opaque, r.stroke.opaque);
  SPenParam pen5{}, pen4{};
  form->penRender5()->getPenParam(pen5);
  form->penRender()->getPenParam(pen4);
  EXPECT_EQ(pen5.radius, 600);
  EXPECT_EQ(pen4.radius, 600);

  ASSERT_TRUE(paper.switchPaintLevel(PAINT_LEVEL_kX4));
  frame().Density().num->SetValue(40);
  r = writeBrushRecords(form->paintParam());
  paper.getStrokeMngr()->engine4()->getParam(sp);
  EXPECT_EQ(sp.opaque, r.stroke.opaque);
  EXPECT_EQ(sp.opaque, 400);
  // The renderers are the ones the document's older managers paint with.
  EXPECT_EQ(paper.getActivePenRender(), form->penRender());
  EXPECT_EQ(paper.getActivePenRender5(), form->penRender5());
}

TEST_F(OptionPaneTest, SizeStepsAndTheRadiusFromTheCanvas) {
  attach();
  frame().Size().num->SetValue(2);
  form->SetPenNibSizeNext(false);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), 2.5f);
  form->SetPenNibSizePrev(false);
  form->SetPenNibSizePrev(false);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), 1.75f);
  form->SetPenRadius(15);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), 30);
  EXPECT_FLOAT_EQ(brush().diameter, 30);
  EXPECT_FLOAT_EQ(frame().Size().num->Value(), 30);
}

// The brush size dragged on the canvas: the working settings follow the drag, the window's
// brush is composed once, when the drag ends.
TEST_F(OptionPaneTest, ACanvasSizeDragComposesNothingUntilItEnds) {
  attach();
  frame().Size().num->SetValue(10);
  ASSERT_FLOAT_EQ(brush().diameter, 10);
  form->FToolSubMode = tskChangePenSize;
  QWidget* canvas = window->canvasWidget();
  ASSERT_NE(canvas, nullptr);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  form->SetPenRadius(20);
  form->SetPenRadius(25);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), 50);
  EXPECT_FLOAT_EQ(brush().diameter, 10);
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(80, 50));
  form->penSizeDragEnd();
  EXPECT_FLOAT_EQ(brush().diameter, 50);
}

// An image nib takes the size as its scale over the larger side: 100 x 50 at 200 gives 2.
TEST_F(OptionPaneTest, AnImageNibTakesTheSizeAsItsScale) {
  attach();
  TChannel nib(100, 50);
  form->DrpPenMtd()->SetAliasParam(ppShapeImage, &nib);
  ASSERT_TRUE(form->paintParam().hasShapeImage());
  frame().Size().num->SetValue(200);
  EXPECT_FLOAT_EQ(form->paintParam().FShapeScale, 2.0f);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), 200);
}

// The nib the window's brush is built from follows every change of the picture and of its
// scale, also when a dispatch keeps the picture it already holds.
TEST_F(OptionPaneTest, TheDispatchedNibFollowsPictureAndScale) {
  attach();
  const CPenShapeObj& nib = *form->getSelectPenNib();
  TChannel wide(100, 50);
  form->DrpPenMtd()->SetAliasParam(ppShapeImage, &wide);
  frame().Size().num->SetValue(200);
  EXPECT_FLOAT_EQ(nib.GetRealDiameter(), 200);
  form->DispatchPaintParam();
  frame().Size().num->SetValue(50);
  EXPECT_FLOAT_EQ(nib.GetRealDiameter(), 50);
  TChannel square(60, 60);
  form->DrpPenMtd()->SetAliasParam(ppShapeImage, &square);
  form->DispatchPaintParam();
  EXPECT_FLOAT_EQ(nib.GetRealDiameter(), form->paintParam().GetRealRadius() * 2);
  frame().Size().num->SetValue(120);
  EXPECT_FLOAT_EQ(nib.GetRealDiameter(), 120);
  EXPECT_FLOAT_EQ(brush().diameter, 120);
}

// With automatic saving an edit goes into the selected preset at once; a density that a tool
// switch takes over is written into the working settings but not saved.
TEST_F(OptionPaneTest, AutoSaveTakesEditsButNotATakenOverDensity) {
  attach();
  auto preset = std::make_unique<CPenMethodObj>();
  ASSERT_TRUE(TPaintParam(pmPencil6).Write(preset.get()));
  ASSERT_TRUE(form->DrpPenMtd()->AppendItem(std::move(preset), true));
  form->DrpPenMtd()->SetSelectIndex(0);
  ASSERT_EQ(form->DrpPenMtd()->GetSelectIndex(), 0);
  appProfile().DrawToolAutoSave = true;
  const auto saved = [&] {
    bool ok = false;
    return TPaintParam(form->DrpPenMtd()->GetPenMtdObjRef(0), ok);
  };
  form->FPalStat.Include(psToolModeUpdate);
  frame().Density().num->SetValue(30);
  form->FPalStat.Exclude(psToolModeUpdate);
  EXPECT_FLOAT_EQ(form->paintParam().FDensity, 0.3f);
  EXPECT_FLOAT_EQ(saved().FDensity, 1.0f);
  frame().Density().num->SetValue(60);
  EXPECT_FLOAT_EQ(saved().FDensity, 0.6f);
}

TEST_F(OptionPaneTest, EditsDuringPlaybackChangeNothing) {
  attach();
  const Single before = form->paintParam().GetDiameter();
  form->FIsPlay = true;
  frame().Size().num->SetValue(77);
  EXPECT_FLOAT_EQ(form->paintParam().GetDiameter(), before);
  EXPECT_FLOAT_EQ(brush().diameter, before);
  form->FIsPlay = false;
}

}  // namespace
}  // namespace vg
