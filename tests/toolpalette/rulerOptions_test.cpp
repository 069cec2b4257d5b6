// The ruler option frame with the ruler tool active on a real drawing window: the rows and
// values by the active ruler's kind, a slider drag previewed and recorded once at its release
// (nothing when released at the stored value), the snap directions recorded at once, and the
// perspective eye level turned by the dial.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QtTest/QTest>

#include "paletteWindowTest.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "toolpalette/options/rulerFrame.h"
#include "toolpalette/rulerListView.h"
#include "toolpaletteTest.h"
#include "ui/imageButtons.h"
#include "ui/fixedTheme.h"
#include "ui/goldenImage.h"

namespace vg {
namespace {

class RulerOptionsTest : public tptest::PaletteWindowTest {
 protected:
  // The palette is made in the fixed theme (the frame's picture is a golden).
  test::FixedTheme m_theme;
  void SetUp() override {
    tptest::PaletteWindowTest::SetUp();
    installRulerListFactory();
  }
  TFrameOptRuler& frame() const { return *form->FrameOptRuler(); }
  // The ruler tool on the active ruler, as the pane's edit button makes it.
  void editRulers() {
    form->FToolMode = tdRuler;
    form->FToolSubMode = tskRuler;
    form->UpdateOptionView(true);
  }
  // A drag of a slider from one x to another.
  static void drag(QWidget* track, Integer x0, Integer x1) {
    const Integer y = track->height() / 2;
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y));
    QTest::mouseMove(track, QPoint(x1, y));
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, QPoint(x1, y));
  }
};

TEST_F(RulerOptionsTest, TheRowsAndValuesFollowTheRulersKind) {
  TDrawWindow* w = attach();
  TPaper& p = *w->Paper();
  editRulers();
  ASSERT_TRUE(w->createCircleRuler());
  auto* circle = static_cast<TCircleRulerData*>(p.getActiveRulerData());
  circle->setRadius({150, 80}, false);
  circle->setDens(204);
  editRulers();
  ASSERT_FALSE(frame().isHidden());
  EXPECT_FLOAT_EQ(frame().DiameterX.num.Value(), 300);
  EXPECT_FLOAT_EQ(frame().DiameterY.num.Value(), 160);
  EXPECT_EQ(frame().DiameterY.value->text(), QStringLiteral("160"));
  EXPECT_EQ(frame().Opacity.value->text(), QStringLiteral("80"));
  EXPECT_FALSE(frame().DiameterX.track->isHidden());
  EXPECT_TRUE(frame().cmbSnapWay->isHidden());
  test::expectGolden(frame().grab().toImage(), "ruler_frame_circle.png");
  // A hidden parallel ruler still shows its snap directions.
  ASSERT_TRUE(w->createParallelRuler());
  p.getActiveRulerData()->setVisible(false);
  editRulers();
  EXPECT_FALSE(frame().cmbSnapWay->isHidden());
  EXPECT_FALSE(frame().Rot.track->isHidden());
  EXPECT_TRUE(frame().DiameterX.track->isHidden());
  EXPECT_TRUE(frame().chkLockHeight->isHidden());
  // A radiant ruler: only the opacity, in the angle row's place.
  ASSERT_TRUE(w->createRadiantRuler());
  editRulers();
  EXPECT_TRUE(frame().Rot.track->isHidden());
  EXPECT_FALSE(frame().Opacity.track->isHidden());
  EXPECT_LT(frame().Opacity.track->y(), frame().lblRot->y() + 4);
  // A perspective ruler: the lock height box.
  ASSERT_TRUE(w->createOnePointPers());
  static_cast<TPerspectiveData*>(p.getActiveRulerData())->setLockHeight(true);
  editRulers();
  EXPECT_FALSE(frame().chkLockHeight->isHidden());
  EXPECT_TRUE(frame().chkLockHeight->isChecked());
  // Another tool: no ruler frame.
  form->FToolMode = tdPencil6;
  form->FToolSubMode = tskDrawLocus;
  form->UpdateOptionView(true);
  EXPECT_TRUE(frame().isHidden());
}

TEST_F(RulerOptionsTest, AnOpacityDragIsRecordedOnceAndAReleaseAtTheStoredValueNotAtAll) {
  TDrawWindow* w = attach();
  TPaper& p = *w->Paper();
  ASSERT_TRUE(w->createCircleRuler());
  TRulerData* r = p.getActiveRulerData();
  editRulers();
  const Byte before = r->dens();
  const int steps = tptest::undoSteps(*w);
  QWidget* track = frame().Opacity.track;
  drag(track, track->width() - 2, track->width() / 2);
  EXPECT_FALSE(w->isRulerEditing());
  EXPECT_NE(r->dens(), before);
  EXPECT_EQ(r->dens(), RulerOpacityByte(frame().Opacity.num.Value()));
  EXPECT_EQ(tptest::undoSteps(*w), steps + 1);
  // Pressed and released where the drag ended: the stored value, nothing recorded.
  const Byte now = r->dens();
  drag(track, track->width() / 2, track->width() / 2);
  EXPECT_EQ(r->dens(), now);
  EXPECT_EQ(tptest::undoSteps(*w), steps + 1);
  // The conversion keeps the integer part.
  EXPECT_EQ(RulerOpacityByte(50), 127);
  EXPECT_EQ(RulerOpacityByte(80), 204);
  EXPECT_EQ(RulerOpacityByte(100), 255);
}

TEST_F(RulerOptionsTest, TheSnapDirectionsAreRecordedAtOnce) {
  TDrawWindow* w = attach();
  TPaper& p = *w->Paper();
  ASSERT_TRUE(w->createParallelRuler());
  editRulers();
  const int steps = tptest::undoSteps(*w);
  frame().cmbSnapWay->setCurrentIndex(2);
  auto* parallel = static_cast<TParallelData*>(p.getActiveRulerData());
  EXPECT_EQ(parallel->data().snapWay, proWay3);
  EXPECT_EQ(tptest::undoSteps(*w), steps + 1);
}

TEST_F(RulerOptionsTest, TheDialTurnsTheEyeLevelAndIsRecordedAtItsRelease) {
  TDrawWindow* w = attach();
  TPaper& p = *w->Paper();
  ASSERT_TRUE(w->createOnePointPers());
  auto* pers = static_cast<TPerspectiveData*>(p.getActiveRulerData());
  editRulers();
  const Single before = pers->eyeLevel().angle;
  const int steps = tptest::undoSteps(*w);
  QWidget* dial = frame().Rot.track;
  const QPoint c(dial->width() / 2, dial->height() / 2);
  QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, c + QPoint(0, -10));
  EXPECT_TRUE(w->isRulerEditing());
  QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, c + QPoint(0, -10));
  EXPECT_FALSE(w->isRulerEditing());
  const Single turned = Single(frame().Rot.num.Value() * 0.017453292519943295);
  ASSERT_NE(turned, before);
  EXPECT_FLOAT_EQ(pers->eyeLevel().angle, turned);
  EXPECT_EQ(tptest::undoSteps(*w), steps + 1);
  EXPECT_EQ(frame().Rot.value->text(), QString::asprintf("%1.1f", double(frame().Rot.num.Value())));
}

}  // namespace
}  // namespace vg
