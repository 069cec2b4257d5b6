// The old-style option view: the switch between frames and old controls, which controls a
// painting tool shows, edits of the old controls reaching the working settings and the window's
// brush, the stroke-method drop-down, the size steps, the draggable numeric labels and the slider
// curves of the zoom and rotation edits.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "brush/penMethod.h"
#include "brush/strokeManager.h"
#include "drawwindow/transformTool.h"
#include "materialui/penMethodListView.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/options/eventFrame.h"
#include "toolpalette/options/toolFrames.h"
#include "toolSelectTest.h"
#include "ui/aspectRotation.h"
#include "ui/glyphLabel.h"
#include "ui/graphicProgressBar.h"
#include "ui/goldenImage.h"
#include "ui/imageButtons.h"
#include "ui/labelEdit.h"
#include "ui/subPaintDropDown.h"
#include "transform/selectTransform.h"

namespace vg {
namespace {

class OldOptionViewTest : public tptest::ToolSelectTest {
 protected:
  void SetUp() override {
    ToolSelectTest::SetUp();
    form->FIsPlay = false;
    // One pencil preset of its own name, selected.
    auto preset = std::make_unique<CPenMethodObj>();
    TPaintParam p(pmPencil6);
    p.FItemName = "細い鉛筆";
    p.SetRadius(3);
    ASSERT_TRUE(p.Write(preset.get()));
    ASSERT_TRUE(form->DrpPenMtd()->AppendItem(std::move(preset), true));
    form->DrpPenMtd()->SelectItem(form->DrpPenMtd()->GetItemCount() - 1, true);
  }
  QWidget* control(const char* name) const { return form->Control(QString::fromLatin1(name)); }
  bool shown(const char* name) const {
    const QWidget* w = control(name);
    return w != nullptr && !w->isHidden();
  }
  const TBrushParam& brush() const { return window->Paper()->getStrokeMngr6()->Parameter(); }
  TFrameOptBrushUtil& host() const { return *form->FrameOptBrush(); }
};

TEST_F(OldOptionViewTest, TheSwitchShowsTheOldControlsForPaintingToolsOnly) {
  attach();
  EXPECT_FALSE(host().isHidden());
  EXPECT_FALSE(shown("FAspRot"));
  form->setUseOldOptionView(true);
  EXPECT_TRUE(form->UseOldOptionView());
  EXPECT_TRUE(host().isHidden());
  for (const char* n : {"FDrpPenMtd", "FAspRot", "FDrpSubMode", "FDrpAirMap", "EdtOptDens",
                        "EdtNibRadius", "EdtBrushSpace", "EdtToolName", "FBtnToolNew",
                        "FBtnToolDel", "FBtnToolSave", "FBtnPresDens", "FBtnToolAA"})
    EXPECT_TRUE(shown(n)) << n;
  // The version-6 pencil: no smoothing row, no image-nib scale.
  EXPECT_FALSE(shown("EdtSmoothLevel"));
  EXPECT_FALSE(shown("EdtNibShpScl"));
  // The controls hold the working settings.
  EXPECT_FLOAT_EQ(form->NumNibRadius.Value(), 3);
  EXPECT_FLOAT_EQ(form->FAspRot->Radius(), 3);
  EXPECT_FLOAT_EQ(form->NumToolDens.Value(), 100);
  EXPECT_EQ(form->EdtToolName->text(), QStringLiteral("細い鉛筆"));
  EXPECT_EQ(form->View(pvOption)->Caption(), QString::fromStdString(getToolDetailName(tdPencil6)));

  // Other tools keep their frames; the zoom an empty pane.
  form->SetToolMode(tdSelectRectangle);
  EXPECT_FALSE(shown("FAspRot"));
  EXPECT_FALSE(form->FrameOptSelect()->isHidden());
  form->SetToolMode(tdZoom);
  EXPECT_TRUE(form->FrameOptSelect()->isHidden());
  EXPECT_FALSE(shown("FDrpPenMtd"));
  EXPECT_TRUE(host().isHidden());
  // The version-5 pencil shows the smoothing row.
  form->SetToolMode(tdPencil5);
  EXPECT_TRUE(shown("FAspRot"));
  EXPECT_TRUE(shown("EdtSmoothLevel"));
  EXPECT_TRUE(host().isHidden());
  form->SetToolMode(tdPencil6);
  EXPECT_FALSE(shown("EdtSmoothLevel"));

  // Back to the frames.
  form->setUseOldOptionView(false);
  EXPECT_FALSE(host().isHidden());
  EXPECT_FALSE(shown("FAspRot"));
  EXPECT_FALSE(shown("FDrpPenMtd"));
  // The same choice again changes nothing.
  form->setUseOldOptionView(false);
  EXPECT_FALSE(host().isHidden());
}

TEST_F(OldOptionViewTest, OldControlsWriteTheWorkingSettingsAndTheWindowsBrush) {
  attach();
  form->setUseOldOptionView(true);
  form->NumNibRadius.SetValue(7);
  EXPECT_FLOAT_EQ(form->paintParam().GetRadius(), 7);
  EXPECT_FLOAT_EQ(form->FAspRot->Radius(), 7);
  EXPECT_FLOAT_EQ(brush().diameter, 14);
  EXPECT_EQ(form->ghostSize().x, 7);
  form->NumToolDens.SetValue(40);
  EXPECT_FLOAT_EQ(form->paintParam().FDensity, 0.4f);
  EXPECT_FLOAT_EQ(brush().opacity, 40);
  form->NumBrushSpace.SetValue(25);
  EXPECT_FLOAT_EQ(form->paintParam().FSpace, 0.25f);
  form->FBtnPresSize->SetDown(true);
  EXPECT_TRUE(form->paintParam().FPrsRadius);
  // The anti-alias toggle up: the brush digitizes.
  ASSERT_TRUE(form->FBtnToolAA->Down());
  form->FBtnToolAA->SetDown(false);
  EXPECT_TRUE(form->paintParam().FDigitize);
  EXPECT_FALSE(TBrushParam::isTrue(brush().antiAlias));
  // The nib control: radius and rotation.
  form->FAspRot->SetRotation(30);
  EXPECT_FLOAT_EQ(form->paintParam().FRotation, 30);
  // A typed name becomes the working settings' name.
  form->EdtToolName->setText(QStringLiteral("太い鉛筆"));
  form->ToolNameChange(form->EdtToolName);
  EXPECT_EQ(form->paintParam().FItemName, "太い鉛筆");
  // Nothing during playback.
  form->FIsPlay = true;
  form->NumNibRadius.SetValue(20);
  EXPECT_FLOAT_EQ(form->paintParam().GetRadius(), 7);
  form->FIsPlay = false;
}

// The old view's size keys move the radius along its slider curve, Shift the minimum radius;
// the canvas drag sets the radius edit; the older blur modes limit the radius to 200.
TEST_F(OldOptionViewTest, SizeStepsRadiusAndLimits) {
  attach();
  form->setUseOldOptionView(true);
  form->NumNibRadius.SetValue(10);
  form->SetPenNibSizeNext(false);
  const Single up = form->paintParam().GetRadius();
  EXPECT_GT(up, 10);
  form->SetPenNibSizePrev(false);
  EXPECT_NEAR(form->paintParam().GetRadius(), 10, 0.01);
  const Single minBefore = form->NumNibMinRad.Value();
  form->SetPenNibSizePrev(true);
  EXPECT_LT(form->NumNibMinRad.Value(), minBefore);
  form->SetPenRadius(12);
  EXPECT_FLOAT_EQ(form->NumNibRadius.Value(), 12);
  EXPECT_FLOAT_EQ(brush().diameter, 24);
  form->SetPenNibRotCW();
  EXPECT_FLOAT_EQ(form->paintParam().FRotation, 15);

  EXPECT_FLOAT_EQ(form->NumNibRadius.ValueMax(), 500);
  form->SetToolMode(tdBlur4);
  EXPECT_FLOAT_EQ(form->NumNibRadius.ValueMax(), 200);
  EXPECT_FLOAT_EQ(form->FAspRot->MaxRadius(), 200);
  form->SetToolMode(tdPencil6);
  EXPECT_FLOAT_EQ(form->NumNibRadius.ValueMax(), 500);
}

// The stroke-method drop-down sets the sub kind; the tool switch takes the drop-down's method
// and, with automatic free hand, returns it to free hand.
TEST_F(OldOptionViewTest, TheStrokeMethodDropDownChoosesTheSubKind) {
  attach();
  form->setUseOldOptionView(true);
  form->FDrpSubMode->SetSubPaintMode(spmDrawLine);
  EXPECT_EQ(form->toolSubMode(), tskDrawLine);
  form->SetToolMode(tdEraser6);
  EXPECT_EQ(form->toolSubMode(), tskDrawLine);
  form->SetStrokeOpt(tskDrawEllipse);
  EXPECT_EQ(form->FDrpSubMode->SubPaintMode(), spmDrawEllipse);
  EXPECT_EQ(form->toolSubMode(), tskDrawEllipse);
  appProfile().AutoFreeHand = true;
  form->SetToolMode(tdPencil6);
  EXPECT_EQ(form->FDrpSubMode->SubPaintMode(), spmDrawLocus);
  EXPECT_EQ(form->toolSubMode(), tskDrawLocus);
}

// A label dragged sideways moves its number (only with the profile's label drag); a double
// click gives the default (only with the profile's double click).
TEST_F(OldOptionViewTest, NumericLabelsDragAndReset) {
  attach();
  form->setUseOldOptionView(true);
  auto* dens = static_cast<ui::TkXGlyphLabel*>(control("FLblOptDens"));
  ASSERT_NE(dens, nullptr);
  EXPECT_EQ(form->GetNumMngr(dens), &form->NumToolDens);
  EXPECT_EQ(form->GetNumMngr(control("FLblNibRadius")), &form->NumNibRadius);
  EXPECT_EQ(form->GetNumMngr(control("FLblDispScale")), &form->NumDispScale);
  EXPECT_EQ(form->GetNumMngr(control("EdtOptDens")), nullptr);
  form->NumToolDens.SetValue(50);
  const auto drag = [&](QWidget* label, int dx) {
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    QTest::mouseMove(label, QPoint(8 + dx, 8));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(8 + dx, 8));
  };
  drag(dens, 20);
  EXPECT_FLOAT_EQ(form->NumToolDens.Value(), 50);
  appProfile().EnbLblDrag = true;
  drag(dens, 20);
  EXPECT_NEAR(form->NumToolDens.Value(), 70, 0.01);
  EXPECT_NEAR(form->paintParam().FDensity, 0.7f, 0.0001);
  form->LblDblClick(dens);
  EXPECT_NEAR(form->NumToolDens.Value(), 70, 0.01);
  appProfile().EnbLblDblClk = true;
  form->LblDblClick(dens);
  EXPECT_FLOAT_EQ(form->NumToolDens.Value(), 100);
  // The nib radius label moves the radius along the radius edit's curve.
  form->NumNibRadius.SetValue(10);
  Single p = 0;
  form->LblBeginDrag(control("FLblNibRadius"), p);
  Single s = form->NumNibRadius.Position();
  form->EdtNibRadiusInFilter(s);
  EXPECT_FLOAT_EQ(p, s);
  form->LblDrag(control("FLblNibRadius"), p);
  EXPECT_NEAR(form->NumNibRadius.Value(), 10, 0.01);
  // The navigator's zoom label runs along the zoom slider: 100 % sits at its middle.
  ASSERT_FLOAT_EQ(form->NumDispScale.Value(), 100);
  Single z = 0;
  form->LblBeginDrag(control("FLblDispScale"), z);
  EXPECT_NEAR(z, 0.5f, 1e-4);
  form->LblDrag(control("FLblDispScale"), z + 0.1f);
  form->LblEndDrag(control("FLblDispScale"));
  // Slider 0.6: zoom (31 s + 1) / (32 - 31 s) = 19.6 / 13.4.
  EXPECT_NEAR(form->NumDispScale.Value(), 100 * 19.6 / 13.4, 0.05);
}

// The zoom slider snaps to the window's zoom table as Shift and the profile say; the rotation
// slider to 1/24 of its travel.
TEST_F(OldOptionViewTest, DisplaySlidersSnapToTheTable) {
  EXPECT_FLOAT_EQ(snapZoomToTable(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(snapZoomToTable(0.9f), 1.0f);
  EXPECT_FLOAT_EQ(snapZoomToTable(0.8f), 0.75f);
  EXPECT_FLOAT_EQ(snapZoomToTable(1.9f), 2.0f);
  // The middle of the slider is 100 %, with and without snapping.
  for (bool force : {false, true}) {
    appProfile().ForceDispParam = force;
    Single p = 0.5f;
    form->DispScaleOutFilter(p);
    EXPECT_NEAR(p * 31.96875 + 0.03125, 1.0, 1e-5) << force;
    form->DispScaleInFilter(p);
    EXPECT_NEAR(p, 0.5, 1e-5) << force;
  }
  appProfile().ForceDispParam = true;
  Single s = 0.52f;
  form->DispScaleOutFilter(s);
  EXPECT_NEAR(s * 31.96875 + 0.03125, 1.0, 1e-5);
  Single r = 0.51f;
  form->EdtDispRotOutFilter(r);
  EXPECT_FLOAT_EQ(r, 0.5f);
  appProfile().ForceDispParam = false;
  r = 0.51f;
  form->EdtDispRotOutFilter(r);
  EXPECT_FLOAT_EQ(r, 0.51f);
}

// Playback in the old-style layout: the playback row on the pane, the replayed brush in the
// brush controls, read-only; switching the layout during playback carries the progress along.
TEST_F(OldOptionViewTest, PlaybackUsesTheOldStyleRow) {
  attach();
  form->setUseOldOptionView(true);
  TkXDockView* pane = form->View(pvOption);
  const QSize before = pane->size();
  const Single density = form->paintParam().FDensity;
  form->SetPlayMode(true);
  EXPECT_TRUE(form->FrameOptEvent()->isHidden());
  for (const char* n : {"FPlayCell", "FBtnPlayBrush", "FLblLock", "FBtnPlay", "FBtnStep",
                        "FBtnStop", "FPlayProgress", "FAspRot", "FDrpAirMap"})
    EXPECT_TRUE(shown(n)) << n;
  for (const char* n : {"FDrpPenMtd", "FDrpSubMode", "EdtToolName", "FBtnToolNew", "FBtnToolSave"})
    EXPECT_FALSE(shown(n)) << n;
  EXPECT_EQ(pane->size(), before);
  EXPECT_EQ(pane->Caption(), QString::fromUtf8("イベント - 再生"));
  // A version-6 water colour replayed: its density and mixing rows, read-only.
  TPaintParam water(pmWaterColor6);
  water.FDensity = 0.3f;
  water.FEffect2 = 40;
  form->FPlayParam = water;
  form->UpdateEventView();
  EXPECT_FLOAT_EQ(form->NumToolDens.Value(), 30);
  EXPECT_FLOAT_EQ(form->NumBrushEfct2.Value(), 40);
  EXPECT_TRUE(shown("EdtBrushEfct2"));
  EXPECT_TRUE(form->FAspRot->ReadOnly());
  EXPECT_FLOAT_EQ(form->paintParam().FDensity, density);
  form->SetPlayProgress(5, 10, 0);
  form->showPlayPaused(true);
  EXPECT_EQ(form->FPlayProgress->Position(), 5);
  auto* play = static_cast<ui::TkXGlyphButton*>(control("FBtnPlay"));
  EXPECT_EQ(play->GlyphType(), ui::zgPlay);
  // The frame layout takes over the progress and the play state, in the 260 x 420 pane.
  form->setUseOldOptionView(false);
  EXPECT_FALSE(form->FrameOptEvent()->isHidden());
  EXPECT_FALSE(shown("FPlayCell"));
  EXPECT_FALSE(shown("FAspRot"));
  EXPECT_EQ(form->FrameOptEvent()->FPlayProgress->Position(), 5);
  EXPECT_EQ(form->FrameOptEvent()->FBtnPlay->GlyphType(), ui::zgPlay);
  EXPECT_EQ(pane->size(), QSize(260, 420));
  form->setUseOldOptionView(true);
  EXPECT_TRUE(form->FrameOptEvent()->isHidden());
  EXPECT_TRUE(shown("FPlayProgress"));
  EXPECT_EQ(pane->size(), before);
  // Leaving: the pencil's controls again, editable.
  form->SetPlayMode(false);
  form->UpdateOptionView(true);
  EXPECT_FALSE(shown("FPlayCell"));
  EXPECT_TRUE(shown("FDrpPenMtd"));
  EXPECT_FALSE(form->FAspRot->ReadOnly());
  EXPECT_FLOAT_EQ(form->NumToolDens.Value(), density * 100);
}

// The scale edits' slider: ratio 1 at the middle both ways, the ends kept, round trips.
TEST_F(OldOptionViewTest, TheScaleFiltersKeepRatioOneAtTheMiddle) {
  const Single one = Single((1 - 0.03125) / 31.96875);
  EXPECT_NEAR(OptScaleOutFilter(0.5f), one, 1e-6);
  EXPECT_NEAR(OptScaleInFilter(one), 0.5f, 1e-6);
  EXPECT_NEAR(OptScaleInFilter(0), 0, 1e-6);
  EXPECT_NEAR(OptScaleInFilter(1), 1, 1e-6);
  EXPECT_NEAR(OptScaleInFilter(-3), 0, 1e-6);
  EXPECT_NEAR(OptScaleOutFilter(7), 1, 1e-6);
  for (Single p = 0; p <= 1; p += 0.125f)
    EXPECT_NEAR(OptScaleInFilter(OptScaleOutFilter(p)), p, 1e-5);
}

// A free transform under the old-style view: its rows typed apply to the transform (fixed ratio
// keeps both scales, 0 becomes 0.1), pushed values apply nothing, Cancel ends it.
TEST_F(OldOptionViewTest, TheOldTransformRowsSteerTheRunningTransform) {
  attach(101, 60);
  form->setUseOldOptionView(true);
  ASSERT_TRUE(transformLayer(window->input(), tmFreeTransform));
  TSelectTransform* tr = window->Paper()->FreeTransformer();
  ASSERT_NE(tr, nullptr);
  EXPECT_TRUE(shown("EdtOptScaleWRange"));
  EXPECT_TRUE(shown("BtnTransformApply"));
  EXPECT_FALSE(shown("FAspRot"));
  EXPECT_EQ(form->View(pvOption)->size(), QSize(210, 340));
  EXPECT_FLOAT_EQ(form->NumOptDatXRange.ValueMax(), 151);
  EXPECT_FLOAT_EQ(form->NumOptDatXRange.ValueMin(), -50);
  static_cast<ui::TItemPicker*>(control("FBtnScaleFix"))->SetDown(true);
  form->NumOptScaleWRange.SetValue(150);
  EXPECT_FLOAT_EQ(form->NumOptScaleHRange.Value(), 150);
  EXPECT_FLOAT_EQ(tr->scaleW(), 150);
  EXPECT_FLOAT_EQ(tr->scaleH(), 150);
  static_cast<ui::TItemPicker*>(control("FBtnScaleFix"))->SetDown(false);
  form->NumOptScaleHRange.SetValue(0);
  EXPECT_FLOAT_EQ(form->NumOptScaleHRange.Value(), 0.1f);
  EXPECT_FLOAT_EQ(tr->scaleH(), 0.1f);
  form->setTransDist(10, 20);
  EXPECT_FLOAT_EQ(form->NumOptShrHRange.Value(), 10);
  EXPECT_FLOAT_EQ(tr->distortionH(), 0);
  form->OptTransEditExit(control("EdtOptScaleWRange"));
  EXPECT_FLOAT_EQ(tr->scaleW(), 150);
  static_cast<QPushButton*>(control("BtnTransformCancel"))->click();
  EXPECT_EQ(window->Paper()->FreeTransformer(), nullptr);
  EXPECT_FALSE(shown("EdtOptScaleWRange"));
  EXPECT_TRUE(shown("FAspRot"));
}

// The old-style pane of the pencil, against a picture checked once by eye.
TEST_F(OldOptionViewTest, ScreenshotOfTheOldStylePane) {
  attach();
  form->setUseOldOptionView(true);
  TkXDockView* pane = form->View(pvOption);
  pane->resize(210, 170);
  QCoreApplication::processEvents();
  const QImage img = pane->grab(QRect(0, 0, 210, 170)).toImage();
  ASSERT_FALSE(img.isNull());
  test::expectGolden(img, "old_option_view_pencil6.png");
}

}  // namespace
}  // namespace vg
