// Touch: the manipulation processor's cumulative values, the gesture classifier as a table, a
// painting finger and a pinch that zooms the window.
#include "drawwindow/touchGesture.h"

#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QTest>

#include "inputFixture.h"

namespace vg {
namespace {

using test::Window;

TEST(Manipulation, TranslationScaleAndRotation) {
  TManipulationProcessor m;
  m.down(1, 100, 100);
  m.down(2, 200, 100);
  EXPECT_EQ(m.state().contacts, 2);
  // Both move right by 10: pure translation.
  m.move(1, 110, 100);
  const SManipulation& s = m.move(2, 210, 100);
  EXPECT_FLOAT_EQ(s.cumulativeTranslationX, 10);
  EXPECT_FLOAT_EQ(s.cumulativeScale, 1);
  EXPECT_NEAR(s.cumulativeRotation, 0, 1e-6);
  // Spread doubled about the centroid (160, 100).
  m.move(1, 60, 100);
  m.move(2, 260, 100);
  EXPECT_FLOAT_EQ(m.state().cumulativeScale, 2);
  // A quarter turn about the centroid.
  m.move(1, 160, 0);
  m.move(2, 160, 200);
  EXPECT_NEAR(m.state().cumulativeRotation, 1.5707964f, 1e-4);
  // A lifted finger keeps the values so far.
  m.up(2);
  EXPECT_EQ(m.state().contacts, 1);
  EXPECT_NEAR(m.state().cumulativeRotation, 1.5707964f, 1e-4);
  m.up(1);
  EXPECT_TRUE(m.idle());
}

TEST(Manipulation, ClassifierTable) {
  struct Row {
    Integer contacts;
    Single tx, ty, scale, rotation;
    TGestureType want;
  };
  const Row rows[] = {
      {1, 6, 0, 1, 0, gtMoveParallelOnePoint},
      {1, 5, 5, 1, 0, gtNone},         // not beyond 5 px
      {2, 30, 20, 1.08f, 0, gtNone},   // pinch under 10 %, move under 45 px
      {2, 0, 0, 1.2f, 0.05f, gtZoom},  // rotation under 5°, pinch over 10 %
      {2, 0, 0, 0.85f, 0, gtZoom},
      {2, 0, 0, 1.2f, 0.09f, gtRotate},  // rotation wins over the pinch
      {2, 0, 0, 1, -0.1f, gtRotate},
      {2, 46, 0, 1, 0, gtMoveParallelSeveralPoints},
      {3, 0, -50, 1.05f, 0.02f, gtMoveParallelSeveralPoints},
      {1, 0, 0, 1, 0.2f, gtRotate},  // the turn test does not count contacts
  };
  for (const Row& r : rows) {
    SManipulation m;
    m.contacts = r.contacts;
    m.cumulativeTranslationX = r.tx;
    m.cumulativeTranslationY = r.ty;
    m.cumulativeScale = r.scale;
    m.cumulativeRotation = r.rotation;
    EXPECT_EQ(classifyGesture(m), r.want)
        << r.contacts << " " << r.tx << " " << r.scale << " " << r.rotation;
  }
}

QPointingDevice* touchScreen() {
  static QPointingDevice* dev = QTest::createTouchDevice();
  return dev;
}

TEST(TouchInput, AFingerPaintsWithGesturesOff) {
  Window t;
  t.in().profile().UseGesture = false;
  const Cardinal before = t.layerPixel(40, 30);
  const TPoint a = t.at(20, 30), b = t.at(60, 30);
  QWidget* c = t.canvas();
  QTest::touchEvent(c, touchScreen()).press(1, QPoint(a.x, a.y), c);
  for (Integer x = a.x + 4; x <= b.x; x += 4)
    QTest::touchEvent(c, touchScreen()).move(1, QPoint(x, a.y), c);
  QTest::touchEvent(c, touchScreen()).release(1, QPoint(b.x, b.y), c);
  EXPECT_FALSE(t.w->FStroking);
  EXPECT_NE(t.layerPixel(40, 30), before);
  EXPECT_EQ(t.in().FStylusDeviceKind, 0);
}

TEST(TouchInput, APinchZoomsWithGesturesOn) {
  Window t;
  t.in().profile().UseGesture = true;
  const Cardinal before = t.layerPixel(40, 30);
  const Integer scale = t.w->geometry().FViewScale;
  QWidget* c = t.canvas();
  QTest::touchEvent(c, touchScreen()).press(1, QPoint(100, 100), c).press(2, QPoint(140, 100), c);
  for (Integer d = 2; d <= 40; d += 2)
    QTest::touchEvent(c, touchScreen())
        .move(1, QPoint(100 - d, 100), c)
        .move(2, QPoint(140 + d, 100), c);
  EXPECT_EQ(t.in().FGestureType, gtZoom);
  QTest::touchEvent(c, touchScreen())
      .release(1, QPoint(60, 100), c)
      .release(2, QPoint(180, 100), c);
  EXPECT_GT(t.w->geometry().FViewScale, scale * 2);  // the spread tripled
  EXPECT_EQ(t.layerPixel(40, 30), before);           // nothing painted
  EXPECT_EQ(t.in().FGestureType, gtNone);
}

}  // namespace
}  // namespace vg
