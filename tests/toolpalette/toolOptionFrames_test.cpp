// The option frames of the tools that do not paint, in the palette: the check boxes of each
// sub kind, the tolerances of seed fill and magic wand kept apart, the free transform's
// numbers (ranges, fixed ratio, the dial's steps, typed scales applied to a running transform,
// values the window pushes applied nothing back) and the panes the text editor disables.
#include <gtest/gtest.h>

#include "drawwindow/transformTool.h"
#include "paletteWindowTest.h"
#include "toolpalette/options/toolFrames.h"
#include "transform/selectTransform.h"

namespace vg {
namespace {

class ToolOptionFrames : public tptest::PaletteWindowTest {
 protected:
  void TearDown() override {
    if (window != nullptr && window->Paper()->FreeTransformer() != nullptr)
      transformEnd(window->input(), false);
    PaletteWindowTest::TearDown();
  }
  void choose(TToolDetail d, TToolSubKind sk) {
    form->FToolMode = d;
    form->FToolSubMode = sk;
    form->UpdateOptionView(true);
  }
  TDrawWindow* attach() { return PaletteWindowTest::attach(101, 60); }
};

TEST_F(ToolOptionFrames, CheckBoxesBySubKindLoadedFromTheProfile) {
  appProfile().fillFigureAntiAlias = true;
  appProfile().selectCenter = true;
  TFrameOptFillFigure& fill = *form->FrameOptFillFigure();
  choose(tdFillPolygon, tskFillPolygon);
  EXPECT_FALSE(fill.isHidden());
  EXPECT_TRUE(fill.chkFixRaito->isHidden());
  EXPECT_TRUE(fill.chkCenter->isHidden());
  EXPECT_FALSE(fill.chkAntiAlias->isHidden());
  EXPECT_EQ(fill.chkAntiAlias->y(), fill.chkFixRaito->y());
  EXPECT_TRUE(fill.chkAntiAlias->isChecked());
  choose(tdFillRectangle, tskFillRectangle);
  EXPECT_TRUE(fill.chkAntiAlias->isHidden());
  EXPECT_FALSE(fill.chkFixRaito->isHidden());
  // Selection drag move: nothing shows, the states are loaded all the same.
  TFrameOptSelect& sel = *form->FrameOptSelect();
  choose(tdSelectRectangle, tskSelectDragMove);
  EXPECT_TRUE(fill.isHidden());
  EXPECT_FALSE(sel.isHidden());
  EXPECT_TRUE(sel.chkFixRaito->isHidden() && sel.chkCenter->isHidden() &&
              sel.chkAntiAlias->isHidden());
  EXPECT_TRUE(sel.chkCenter->isChecked());
  // A check box writes its profile field.
  choose(tdSelectEllipse, tskSelectEllipse);
  sel.chkAntiAlias->click();
  EXPECT_TRUE(appProfile().selectAntiAlias);
  EXPECT_GT(sel.chkAntiAlias->y(), sel.chkCenter->y());
}

TEST_F(ToolOptionFrames, SeedFillAndWandKeepTheirOwnTolerances) {
  TFrameOptSeedFill& f = *form->FrameOptSeedFill();
  choose(tdSeedFill, tskSeedFill);
  EXPECT_TRUE(f.Dens().isVisible());
  f.ColorDiff().num->SetValue(30);
  EXPECT_EQ(appProfile().fillLimit, 30);
  choose(tdMagicWand, tskMagicWand);
  EXPECT_FALSE(f.Dens().isVisible());
  EXPECT_FLOAT_EQ(f.ColorDiff().num->Value(), 0);
  f.ColorDiff().num->SetValue(70);
  EXPECT_EQ(appProfile().wandLimit, 70);
  EXPECT_EQ(appProfile().fillLimit, 30);
  choose(tdSeedFill, tskSeedFill);
  EXPECT_FLOAT_EQ(f.ColorDiff().num->Value(), 30);
}

TEST_F(ToolOptionFrames, TransformNumbersRangesRatioAndDial) {
  TFrameOptFreeTransform& t = *form->FrameOptFreeTransform();
  t.initView(101, 40, 50, 20);
  EXPECT_FLOAT_EQ(t.X().num->ValueMin(), -50);
  EXPECT_FLOAT_EQ(t.X().num->ValueMax(), 151);
  EXPECT_FLOAT_EQ(t.X().num->ValueCenter(), 50);
  EXPECT_FLOAT_EQ(t.X().num->Value(), 50);
  EXPECT_FLOAT_EQ(t.Width().num->Value(), 100);
  EXPECT_FALSE(t.chkFix->isChecked());
  t.chkFix->setChecked(true);
  t.Width().num->SetValue(200);
  t.edtEnter(t.Width().edit);
  EXPECT_FLOAT_EQ(t.FixedRatio(), 0.5f);
  t.edtEnter(t.Height().edit);
  EXPECT_FLOAT_EQ(t.FixedRatio(), 2.0f);
  // With Shift the dial moves in steps of 15 degrees.
  EXPECT_NEAR(TFrameOptFreeTransform::RotationFilter(0.55f, true) * 360 - 180, 15, 1e-4);
  EXPECT_NEAR(TFrameOptFreeTransform::RotationFilter(0.52f, true) * 360 - 180, 0, 1e-4);
  EXPECT_FLOAT_EQ(TFrameOptFreeTransform::RotationFilter(0.52f, false), 0.52f);
}

TEST_F(ToolOptionFrames, TypedScalesApplyToTheRunningTransform) {
  attach();
  TFrameOptFreeTransform& t = *form->FrameOptFreeTransform();
  TkXDockView* pane = form->View(pvOption);
  const QSize before = pane->size();
  ASSERT_EQ(&window->input().transformOptions(), static_cast<ITransformOptions*>(form));
  ASSERT_TRUE(transformLayer(window->input(), tmFreeTransform));
  TSelectTransform* tr = window->Paper()->FreeTransformer();
  ASSERT_NE(tr, nullptr);
  // The pane shows the transform's frame at its fixed size.
  EXPECT_FALSE(t.isHidden());
  EXPECT_EQ(pane->size(), QSize(210, 340));
  EXPECT_EQ(pane->Caption(), QStringLiteral("自由変形"));
  EXPECT_FLOAT_EQ(t.X().num->ValueMax(), 151);
  // The ratio fixed, 150 typed into the width: both scales 150.
  t.chkFix->setChecked(true);
  t.edtEnter(t.Width().edit);
  t.Width().num->SetValue(150);
  EXPECT_FLOAT_EQ(t.Height().num->Value(), 150);
  EXPECT_FLOAT_EQ(tr->scaleW(), 150);
  EXPECT_FLOAT_EQ(tr->scaleH(), 150);
  // A zero scale shows 0.1 and applies 0.1.
  t.chkFix->setChecked(false);
  t.Height().num->SetValue(0);
  EXPECT_FLOAT_EQ(t.Height().num->Value(), 0.1f);
  EXPECT_FLOAT_EQ(tr->scaleH(), 0.1f);
  // Values the window pushes apply nothing back.
  form->setTransScale(80, 90);
  EXPECT_FLOAT_EQ(t.Width().num->Value(), 80);
  EXPECT_FLOAT_EQ(tr->scaleW(), 150);
  // Cancel ends it; the pane takes its old size back.
  t.btnCancel->click();
  EXPECT_EQ(window->Paper()->FreeTransformer(), nullptr);
  EXPECT_EQ(pane->size(), before);
}

TEST_F(ToolOptionFrames, TheTextEditorDisablesFivePanes) {
  form->initTextEdit(false);
  for (TPaletteView v : {pvLayer, pvMask, pvPenMtd, pvPenNib, pvRuler})
    EXPECT_FALSE(form->View(v)->isEnabled()) << int(v);
  EXPECT_TRUE(form->View(pvColor)->isEnabled());
  form->initTextEdit(true);
  for (TPaletteView v : {pvLayer, pvMask, pvPenMtd, pvPenNib, pvRuler})
    EXPECT_TRUE(form->View(v)->isEnabled()) << int(v);
}

}  // namespace
}  // namespace vg
