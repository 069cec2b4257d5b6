// The pressure curve control: the drag step (the stop at 1.00, the steps either side of it,
// Shift snapping, the range), the supersampled curve, drags and double clicks through the
// widget, values from presets that are not finite, and the picture at three values.
#include "ui/pressureGamma.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>
#include <limits>

#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

TEST(PressureGammaDrag, Steps) {
  struct Case {
    Single gamma;
    Integer d;
    bool shift;
    Single result;
  };
  const Case cases[] = {
      {0.98f, 5, false, 1.00f},   // would reach 1.03: stops at 1.00
      {1.00f, 1, false, 1.05f},   // upwards from 1.00 in 0.05 steps
      {1.00f, -1, false, 0.99f},  // downwards in 0.01 steps
      {1.10f, -3, false, 1.00f},  // crossing downwards stops too
      {0.50f, 7, false, 0.57f},   {2.00f, 4, false, 2.20f},
      {0.97f, 1, true, 1.00f},  // Shift: the lower multiple of 5, then one step
      {1.10f, 1, true, 1.35f},    {0.50f, -2, true, 0.40f},
      {0.07f, -10, false, 0.05f},                             // the range's ends
      {5.90f, 10, false, 6.00f},  {7.00f, -1, false, 6.00f},  // an owner's 7.0 moves into range
      {7.00f, 1, false, 6.00f},   {0.0f, 1, false, 0.05f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(PressureGammaDragValue(c.gamma, c.d, c.shift), c.result)
        << c.gamma << " " << c.d << " " << c.shift;
  // A value far beyond the range drags from the range's end, without overflow.
  EXPECT_FLOAT_EQ(PressureGammaDragValue(1e30f, -1, false), 6.00f);
  EXPECT_FLOAT_EQ(PressureGammaDragValue(1e30f, -1000000, true), 6.00f);
}

// Whether the supersampled work pixel carries the curve's tint (the face colour otherwise).
bool tinted(const TMTC& work, Integer x, Integer y) {
  return work.getColor(x, y) != clBtnFace32.bgra();
}

class PressureGamma : public test::ThemedControlTest<false> {
 protected:
  void SetUp() override {
    // Other suites may have read another palette into the theme.
    SetThemeColor32(test::fixedPalette());
    host.resize(200, 120);
    host.show();
  }
  QWidget host;
};

TEST_F(PressureGamma, CurveFillsTheAreaUnderIt) {
  TMTC image(40, 36), work;
  DrawPressureGamma(image, work, 1.0f);
  const Integer ww = work.m_dwWidth, hw = work.m_dwHeight;
  ASSERT_EQ(ww, 144);
  ASSERT_EQ(hw, 128);
  // Gamma 1: exactly the triangle under the diagonal.
  for (Integer x = 0; x < ww; ++x) {
    const Integer top = Integer(hw - double(x) / ww * hw + 0.5);
    for (Integer y = 0; y < hw; ++y) ASSERT_EQ(tinted(work, x, y), y >= top) << x << "," << y;
  }
  // Gamma 0: every column to the top, pressure 0 included.
  DrawPressureGamma(image, work, 0.0f);
  for (Integer x = 0; x < ww; ++x) ASSERT_TRUE(tinted(work, x, 0)) << x;
  // Any positive gamma leaves the first column empty.
  for (const Single g : {0.05f, 0.3f, 3.0f}) {
    DrawPressureGamma(image, work, g);
    for (Integer y = 0; y < hw; ++y) ASSERT_FALSE(tinted(work, 0, y)) << g;
    EXPECT_TRUE(tinted(work, ww / 2, hw - 1)) << g;
  }
  // The frames: grey text outside, window inside.
  EXPECT_EQ(image.getColor(0, 10) & 0xFFFFFF, clGrayText32.bgra() & 0xFFFFFF);
  EXPECT_EQ(image.getColor(1, 10) & 0xFFFFFF, clWindow32.bgra() & 0xFFFFFF);
}

TEST_F(PressureGamma, SettersAndValuesFromPresets) {
  TPressureGamma control(&host);
  control.setGeometry(0, 0, 40, 40);
  int changes = 0;
  control.SetOnChange([&](TPressureGamma*) { ++changes; });
  EXPECT_EQ(control.ValueText(), QStringLiteral("1.00"));
  control.SetGamma(1.0f);
  EXPECT_EQ(changes, 0);
  control.SetGamma(-2.0f);
  EXPECT_EQ(control.Gamma(), 0.0f);
  EXPECT_EQ(changes, 1);
  // Not finite: the default; far beyond the range: kept, and a drag starts from the end.
  const Single inf = std::numeric_limits<Single>::infinity();
  for (const Single v : {inf, -inf, std::numeric_limits<Single>::quiet_NaN()}) {
    control.SetGamma(0.5f);
    control.SetGamma(v);
    EXPECT_EQ(control.Gamma(), 1.0f) << v;
  }
  control.SetGamma(1e30f);
  EXPECT_EQ(control.Gamma(), 1e30f);
  control.show();
  QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(&control, QPoint(19, 20));
  QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(19, 20));
  EXPECT_FLOAT_EQ(control.Gamma(), 6.0f);
}

// A move with the left button held and the given modifiers.
void moveWith(QWidget* w, QPoint p, Qt::KeyboardModifiers mods) {
  QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, mods);
  QApplication::sendEvent(w, &move);
}

TEST_F(PressureGamma, DragsThroughTheWidget) {
  TPressureGamma control(&host);
  control.setGeometry(10, 10, 40, 40);
  control.show();
  int changes = 0;
  control.SetOnChange([&](TPressureGamma*) { ++changes; });
  control.SetGamma(0.98f);
  changes = 0;
  QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(control.Dragging());
  // Right 3 and down 2: would reach 1.03, stops at 1.00; the next move goes on from there.
  moveWith(&control, QPoint(23, 22), {});
  EXPECT_FLOAT_EQ(control.Gamma(), 1.0f);
  moveWith(&control, QPoint(24, 22), {});
  EXPECT_FLOAT_EQ(control.Gamma(), 1.05f);
  // Shift above 1.00: 0.25 a pixel from the lower multiple of 0.05 (105 - 5 is no crossing).
  moveWith(&control, QPoint(23, 22), Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(control.Gamma(), 0.80f);
  moveWith(&control, QPoint(23, 21), Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(control.Gamma(), 0.75f);
  QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(23, 21));
  EXPECT_FALSE(control.Dragging());
  EXPECT_EQ(changes, 4);
  // Moves without a press change nothing.
  moveWith(&control, QPoint(30, 30), {});
  EXPECT_FLOAT_EQ(control.Gamma(), 0.75f);
  // A double click resets, and at 1.00 fires nothing.
  QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FLOAT_EQ(control.Gamma(), 1.0f);
  changes = 0;
  QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(changes, 0);
  // Read-only: no drag, no double click.
  control.SetGamma(2.0f);
  control.SetReadOnly(true);
  QTest::mouseDClick(&control, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mousePress(&control, Qt::LeftButton, {}, QPoint(20, 20));
  moveWith(&control, QPoint(30, 30), {});
  QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_FLOAT_EQ(control.Gamma(), 2.0f);
  // Disabled: transparent to the mouse.
  control.SetReadOnly(false);
  control.setEnabled(false);
  EXPECT_TRUE(control.testAttribute(Qt::WA_TransparentForMouseEvents));
  control.setEnabled(true);
  EXPECT_FALSE(control.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(PressureGamma, Screenshot) {
  QWidget strip;
  strip.resize(3 * 52, 52);
  TPressureGamma* controls[3];
  const Single values[3] = {0.3f, 1.0f, 3.0f};
  for (int i = 0; i < 3; ++i) {
    controls[i] = new TPressureGamma(&strip);
    controls[i]->setGeometry(i * 52 + 2, 2, 48, 48);
    controls[i]->SetGamma(values[i]);
  }
  strip.show();
  test::expectGolden(strip.grab().toImage(), "pressure_gamma_curves.png");
}

}  // namespace
}  // namespace vg::ui
