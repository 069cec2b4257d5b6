// The brush editor's three frames alone: what they show of a setting, what they read back,
// and what they enable by the paint mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "brush/brushSizeCurves.h"
#include "brush/penMethod.h"
#include "materialui/penMtdEditorFrame.h"
#include "materialui/penNibEditorFrame.h"
#include "materialui/strokeOptFrame.h"
#include "presetEditorTest.h"
#include "support/hooks.h"
#include "ui/numEdit.h"
#include "ui/trackBar.h"

namespace vg::ui {
namespace {

class PenEditorFramesTest : public mltest::MaterialListTest {
 protected:
  // Takes the place of the application around the frames: a test sets the file a load will choose
  // and the document a nib is taken from, and reads back how often the document was read.
  edtest::FakeEditorHost m_hostApp;
};

TEST_F(PenEditorFramesTest, ReadResetsToTheChosenModesDefaults) {
  TFramePenMtdEditor f(&m_host);
  TPaintParam shown(pmPencil6);
  shown.FAirMap = pamLinear;  // no frame shows the air map
  shown.FDensity = 0.4f;
  shown.FItemName = "mine";
  f.SetPaintParam(shown);
  // Changes the type in the control alone, so the frame still holds the pencil's setting and has
  // to notice the new mode when read.
  f.PMCmbType->setCurrentIndex(2);  // watercolour
  // The control counts in percent: 55 is read back as 0.55.
  f.Density.SetValue(55);
  TPaintParam out(pmPencil6);
  f.GetPaintParam(out);
  EXPECT_EQ(out.mode(), pmWaterColor6);
  // The pencil's linear air map must not leak into the watercolour, so the field comes back with
  // the new mode's default, while the name below is kept.
  EXPECT_EQ(out.FAirMap, TPaintParam(pmWaterColor6).FAirMap);
  EXPECT_FLOAT_EQ(out.FDensity, 0.55f);
  EXPECT_EQ(out.FItemName, "mine");
}

TEST_F(PenEditorFramesTest, TypeListsByLevel) {
  TFramePenMtdEditor f(&m_host);
  struct Row {
    // A row gives the mode set, the length of the type list, the row selected in it and the mode
    // read back.
    TPaintMode shown;
    int entries;
    int selected;
    TPaintMode readBack;
  };
  // clang-format off
  const Row rows[] = {
      {pmSpread4,     5, 2,  pmSpread4},
      {pmAirBrush6,   4, 3,  pmAirBrush6},
      {pmEraser5,     4, -1, pmPencil6},
  };
  // clang-format on
  for (const Row& r : rows) {
    f.SetPaintParam(TPaintParam(r.shown));
    EXPECT_EQ(f.PMCmbType->count(), r.entries) << int(r.shown);
    // The older eraser has no row in its list, so nothing is selected (-1) and reading falls back
    // to the pencil of level six.
    EXPECT_EQ(f.PMCmbType->currentIndex(), r.selected) << int(r.shown);
    TPaintParam out;
    f.GetPaintParam(out);
    EXPECT_EQ(out.mode(), r.readBack) << int(r.shown);
  }
  f.SetPaintParam(TPaintParam(pmEraser5));
  f.PMCmbType->setCurrentIndex(1);
  // Row 1 of the four-entry list is the pencil, and picking it ends the state with no selection.
  EXPECT_EQ(f.CurrentMode(), pmPencil6);
}

TEST_F(PenEditorFramesTest, AutomaticSpacingAtLevelSixDisablesSpacing) {
  TFramePenMtdEditor f(&m_host);
  TPaintParam p(pmPencil6);
  p.FAutoSpace = true;
  f.SetPaintParam(p);
  EXPECT_FALSE(f.Space.Enabled());
  p.FAutoSpace = false;
  f.SetPaintParam(p);
  EXPECT_TRUE(f.Space.Enabled());
  TPaintParam blur(pmBlur4);
  blur.FAutoSpace = true;
  f.SetPaintParam(blur);
  // At level four automatic spacing does not lock the control; whether the mode supports spacing
  // decides.
  EXPECT_EQ(f.Space.Enabled(), blur.supports(ppSpace));
}

TEST_F(PenEditorFramesTest, IconLoadFailureWarnsAndRemoveRestoresBuiltIn) {
  TFramePenMtdEditor f(&m_host);
  TPaintParam p(pmPencil6);
  TMTC mine(8, 8);
  mine.fillAll(0xFF112233);
  p.SetIconImage(&mine);
  f.SetPaintParam(p);
  ASSERT_TRUE(f.UserIcon());
  EXPECT_TRUE(f.BtnIconRemove->isEnabled());
  int changes = 0;
  f.SetOnChange([&](QObject*) { ++changes; });

  test::WarningCapture warnings;
  // Loading will be given a file that does not exist. The warning must name this path, and the
  // user's icon must survive the failure.
  m_hostApp.chosenFile = "/nonexistent/icon.png";
  f.BtnIconLoadClick();
  ASSERT_EQ(warnings.count(), 1);
  EXPECT_NE(warnings.warnings()[0].find(u"/nonexistent/icon.png"), std::u16string::npos);
  EXPECT_TRUE(f.UserIcon());
  ASSERT_NE(f.IconImage(), nullptr);
  // The old pixel shows that the image itself is intact and not just the flag. No change is
  // reported either, since nothing changed.
  EXPECT_EQ(f.IconImage()->getColor(0, 0), 0xFF112233u);
  EXPECT_EQ(changes, 0);

  f.BtnIconRemoveClick();
  EXPECT_FALSE(f.UserIcon());
  EXPECT_FALSE(f.BtnIconRemove->isEnabled());
  EXPECT_EQ(changes, 1);
  const TMTC* builtin = getPenMethodIcon(pmPencil6);
  // There may be no built-in icon for the mode, in which case there is no size to compare.
  if (builtin != nullptr) {
    ASSERT_NE(f.IconImage(), nullptr);
    EXPECT_EQ(f.IconImage()->Width(), builtin->Width());
  }
  TPaintParam out;
  f.GetPaintParam(out);
  EXPECT_FALSE(out.UserIcon());
}

TEST_F(PenEditorFramesTest, AngleWrapsIntoHalfTurns) {
  TFramePenNibEditor f(&m_host);
  // Angles are brought into half turns either way by a full turn: 270 - 360 = -90 and -200 + 360 =
  // 160, while 90 is already in range.
  for (auto [typed, shown] : {std::pair{270.0f, -90.0f}, {-200.0f, 160.0f}, {90.0f, 90.0f}}) {
    f.Degree.Edit->setText(QString::number(typed));
    // The value wraps while the text is still as typed; rewriting the text has to wait until the
    // edit is left.
    EXPECT_FLOAT_EQ(f.Degree.Value(), shown) << typed;
    // Leaving the edit shows the stored value.
    QFocusEvent out(QEvent::FocusOut);
    // Sent directly to the edit, because the frame is not shown here and has no real focus to
    // lose.
    QApplication::sendEvent(f.Degree.Edit, &out);
    EXPECT_EQ(f.Degree.Edit->text(), QString::number(shown)) << typed;
  }
}

TEST_F(PenEditorFramesTest, ControlsByMode) {
  TFramePenNibEditor f(&m_host);
  for (int m = pmPencil3; m < kPaintModeCount; ++m) {
    const TPaintParam p{TPaintMode(m)};
    f.SetPaintParam(p);
    if (!p.supports(ppDigitize)) {
      // A mode that cannot switch smoothing off shows the box ticked and locked.
      EXPECT_TRUE(f.ChkAntiAlias->isChecked()) << m;
      EXPECT_FALSE(f.ChkAntiAlias->isEnabled()) << m;
    } else {
      EXPECT_TRUE(f.ChkAntiAlias->isEnabled()) << m;
    }
    EXPECT_EQ(f.Aspect.Enabled(), p.supports(ppAspect)) << m;
    EXPECT_EQ(f.BtnShapeLoad->isEnabled(), p.supports(ppShapeImage)) << m;
  }
  // The size limit: a pencil reaches 1000, a blur 400.
  f.SetPaintParam(TPaintParam(pmPencil6));
  f.Radius.Edit->setText(QStringLiteral("1000"));
  EXPECT_FLOAT_EQ(f.Radius.Value(), 1000);
  f.SetPaintParam(TPaintParam(pmBlur4));
  f.Radius.Edit->setText(QStringLiteral("1000"));
  // The same typed text is now cut to the blur's limit, so the limit has to follow the mode.
  EXPECT_FLOAT_EQ(f.Radius.Value(), 400);
}

TEST_F(PenEditorFramesTest, SizeBarFollowsTheNibRadiusCurve) {
  TFramePenNibEditor f(&m_host);
  f.SetPaintParam(TPaintParam(pmPencil6));
  f.Radius.SetValue(100);
  const Single linear = f.Radius.Num.Position();
  EXPECT_NEAR(f.Radius.Bar->GetPosition(), linear, 1e-5f);
  // Dragging the bar to its middle gives the value of the curve's middle.
  f.Radius.Bar->resize(200, 20);
  f.Radius.Bar->SetPosition(NibRadiusOutFilter(0.5f));
  // Hands the bar's position on to the number, which must come out at the same point of the curve.
  f.Radius.Num.SetPosition(f.Radius.Bar->GetPosition());
  EXPECT_NEAR(f.Radius.Num.Position(), NibRadiusOutFilter(0.5f), 1e-4f);
}

TEST_F(PenEditorFramesTest, ImageNibLoadCreateAndRemove) {
  TFramePenNibEditor f(&m_host);
  f.SetPaintParam(TPaintParam(pmPencil5));
  ASSERT_TRUE(f.BtnShapeLoad->isEnabled());
  EXPECT_FALSE(f.BtnShapeCreate->isEnabled());  // no document
  test::WarningCapture warnings;
  m_hostApp.chosenFile = "/nonexistent/nib.png";
  f.BtnShapeLoadClick();
  EXPECT_EQ(warnings.count(), 1);
  EXPECT_EQ(f.ShapeImage(), nullptr);

  TMTC doc(6, 4);
  doc.fillAll(0xFF000000);  // black: luma 0
  m_hostApp.document = &doc;
  // Updated again so that the button for taking a nib from the document is judged with a document
  // present.
  f.UpdateControls(TPaintParam(pmPencil5));
  ASSERT_TRUE(f.BtnShapeCreate->isEnabled());
  f.BtnShapeCreateClick();
  EXPECT_EQ(m_hostApp.reads, 1);
  ASSERT_NE(f.ShapeImage(), nullptr);
  EXPECT_EQ(f.ShapeImage()->Width(), 6);
  EXPECT_TRUE(f.BtnShapeRemove->isEnabled());
  TPaintParam withImage(pmPencil5);
  f.GetPaintParam(withImage);
  EXPECT_TRUE(withImage.hasShapeImage());
  EXPECT_EQ(withImage.ShapeImageSize().x, 6);
  // Black has luma 0, and 255 - 0 = 255.
  EXPECT_EQ(withImage.ShapeImage()[0], 255);  // stored inverted

  // Loading a bad file keeps the nib taken from the document.
  f.BtnShapeLoadClick();
  // The file chosen earlier is still the missing one, so this is the second warning.
  EXPECT_EQ(warnings.count(), 2);
  EXPECT_NE(f.ShapeImage(), nullptr);

  f.BtnShapeRemoveClick();
  EXPECT_FALSE(f.BtnShapeRemove->isEnabled());
  // Read into the parameter that already carries an image, so the frame has to clear it and not
  // merely leave it alone.
  f.GetPaintParam(withImage);
  EXPECT_FALSE(withImage.hasShapeImage());
}

TEST_F(PenEditorFramesTest, StrokeOptionsOffAtLevelsTwoAndFour) {
  TFrameStrokeOpt f(&m_host);
  f.UpdateControls(pmBlur4);
  EXPECT_FALSE(f.SmoothLevel.Enabled());
  EXPECT_FALSE(f.CheckAutoSpace->isEnabled());
  EXPECT_FALSE(f.SprayJitter.Enabled());
  f.UpdateControls(pmPencil6);
  EXPECT_TRUE(f.SmoothLevel.Enabled());
  EXPECT_TRUE(f.CheckAngleDirection->isEnabled());
  TPaintParam p(pmPencil6);
  p.FSmoothLevel = 7;
  p.FSprayJitter = 30;
  p.FAutoSpace = true;
  // Values that differ from one another go in after the controls are enabled and must come back
  // unchanged in a fresh parameter.
  f.SetPaintParam(p);
  TPaintParam out(pmPencil6);
  f.GetPaintParam(out);
  EXPECT_EQ(out.FSmoothLevel, 7);
  EXPECT_FLOAT_EQ(out.FSprayJitter, 30);
  EXPECT_TRUE(out.FAutoSpace);
}

}  // namespace
}  // namespace vg::ui
