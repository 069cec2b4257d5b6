// The grabber: its layout per size class, the knobs' places, the hit test, snapping, the
// rotation's wrap, clicks and knob drags through the widget, hints and the pictures.
#include "ui/grabberControl.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QtTest/QTest>

#include <array>
#include <cmath>
#include <limits>

#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

// The drawing window's view zoom steps (36000 = 100 %), as its owner hands them over.
constexpr std::array<Integer, 23> kSteps = {
    1125,  1500,  2250,  3000,   4500,   6000,   9000,   12000,  18000,  24000,  27000,  36000,
    48000, 54000, 72000, 108000, 144000, 216000, 288000, 432000, 576000, 864000, 1152000};
// Takes the first table entry above s, so it needs kSteps in ascending order: 36000 becomes 48000,
// and an in-between 32400 becomes 36000. At or above the last entry, 1152000, s stays as it is.
void stepUp(Integer& s) {
  for (Integer v : kSteps)
    if (v > s) {
      s = v;
      return;
    }
}
// The mirror of stepUp: it walks the table from its end and takes the first entry below s, so
// 32400 becomes 27000. At or below 1125 s stays as it is.
void stepDown(Integer& s) {
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
    if (*it < s) {
      s = *it;
      return;
    }
}

// A window that counts the presses reaching it.
class Canvas : public QWidget {
 public:
  // Qt passes a mouse press that a child ignores on to its parent, so this count tells whether the
  // grabber took a press or let it through.
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class Grabber : public test::ThemedControlTest<false> {
 protected:
  void SetUp() override {
    canvas.resize(400, 300);
    canvas.show();
    // The canvas is the parent and deletes the grabber, so the raw pointer needs no delete.
    grabber = new TGrabberControl(&canvas);
    grabber->SetZoomSteps(stepUp, stepDown);
    grabber->SetOnChange([this](TGrabberControl*) { ++changes; });
    grabber->show();
  }
  // x1 and y1 lie one past the rectangle, and the halves are cut down: a button from 0 to 13 gives
  // pixel 6, its middle one.
  static QPoint centreOf(const TRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
  // The knob's position is its top left corner; 6 pixels in is the middle of a 13 pixel knob. Read
  // it anew after each change of scale, as the knob moves with it.
  QPoint barKnobCentre() const {
    const TPoint p = grabber->BarKnobPos();
    return {p.x + 6, p.y + 6};
  }
  Canvas canvas;
  TGrabberControl* grabber = nullptr;
  int changes = 0;
};

TEST(GrabberLayout, BySizeClass) {
  struct Case {
    TGrabberSize size;
    Integer w, d;
    // The width is button, gap, ring, gap, button: 13 + 3 + 121 + 3 + 13 = 153 for the middle
    // size.
    sSize control;
  };
  // Buttons of 11, 13 and 15 pixels; ring and bar D = Round(101 f), half to even.
  const Case cases[] = {{gsSmall, 11, 101, {11 + 14 + 101 + 3, 21 + 14 + 101 + 11 + 11 + 11 + 10}},
                        {gsMiddle, 13, 121, {13 + 16 + 121 + 3, 21 + 16 + 121 + 13 + 11 + 13 + 10}},
                        {gsLarge, 15, 152, {15 + 18 + 152 + 3, 21 + 18 + 152 + 15 + 11 + 15 + 10}}};
  for (const Case& c : cases) {
    const TGrabberLayout l = CalcGrabberLayout(c.size, {c.w, c.w}, {21, 21});
    EXPECT_EQ(l.circle, (TRect{c.w + 3, c.w + 3, c.w + 3 + c.d, c.w + 3 + c.d})) << c.size;
    EXPECT_EQ(l.bar.x1 - l.bar.x0, c.d);
    EXPECT_EQ(l.bar.y0, l.circle.y1 + c.w + 11);
    EXPECT_EQ(l.size, c.control) << c.size;
    // The two halves are cut down separately, which matters for the large size: 152 / 2 - 15 / 2 =
    // 76 - 7 = 69, while (152 - 15) / 2 would give 68.
    const Integer cx = c.w + 3 + c.d / 2 - c.w / 2;
    EXPECT_EQ(l.buttons[gpDeg0], (TRect{cx, 0, cx + c.w, c.w}));
    EXPECT_EQ(l.buttons[gpDeg270].x0, 0);
    EXPECT_EQ(l.buttons[gpDeg90].x0, l.circle.x1 + 3);
    EXPECT_EQ(l.buttons[gpDeg180].y0, l.circle.y1 + 3);
    EXPECT_EQ(l.buttons[gpPlus].x0, l.bar.x1 + 3);
    EXPECT_EQ(l.buttons[gpMinus], (TRect{0, l.bar.y0, c.w, l.bar.y0 + c.w}));
    // The icons start at m - 41, m - 10 and m + 21, in steps of 31: 21 pixels of icon and a gap of
    // 10. The second one is thus centred under the bar.
    const Integer m = l.bar.x0 + c.d / 2;
    EXPECT_EQ(l.icons[1].x0, m - 10);
    EXPECT_EQ(l.icons[0].x0, m - 10 - 31);
    EXPECT_EQ(l.icons[2].x0, m + 21);
    EXPECT_EQ(l.icons[1].y0, l.bar.y1 + 8);
  }
}

TEST(GrabberGeometry, KnobsAndBarDrags) {
  const TGrabberLayout l = CalcGrabberLayout(gsMiddle, {13, 13}, {21, 21});
  // The knob's left edge travels the bar's width less the knob: 121 - 13 = 108 pixels.
  const Integer span = l.bar.x1 - l.bar.x0 - 13;
  EXPECT_EQ(GrabberBarKnob(l, 1.0f / 32, 13).x, l.bar.x0);
  EXPECT_EQ(GrabberBarKnob(l, 32, 13).x, l.bar.x0 + span);
  // Scale 1 sits halfway between 1/32 and 32: 0.5 * 108 + 0.5 = 54.5, cut to 54.
  EXPECT_EQ(GrabberBarKnob(l, 1, 13).x, l.bar.x0 + Integer(0.5f * Single(span) + 0.5f));
  // The ring knob: rotation 0 at the top, 90 at the right, at the left when reversed.
  const Integer r = (l.circle.x1 - l.circle.x0) / 2 - 6;  // 54
  EXPECT_EQ(GrabberRingKnob(l, 0, false, 13), (TPoint{l.circle.x0 + r, l.circle.y0}));
  EXPECT_EQ(GrabberRingKnob(l, 90, false, 13), (TPoint{l.circle.x0 + 2 * r, l.circle.y0 + r}));
  EXPECT_EQ(GrabberRingKnob(l, 90, true, 13), (TPoint{l.circle.x0, l.circle.y0 + r}));
  // Bar drags clamp at both ends.
  for (Integer x : {l.bar.x0 + 6, l.bar.x0 - 50})
    EXPECT_FLOAT_EQ(GrabberBarScale(l, x, false, nullptr, nullptr), 1.0f / 32);
  // The drag's range runs from x0 + 6 to x1 - 5, which is 110 pixels on this bar of 121.
  for (Integer x : {l.bar.x1 - 5, l.bar.x1 + 50})
    EXPECT_FLOAT_EQ(GrabberBarScale(l, x, false, nullptr, nullptr), 32);
}

TEST(GrabberGeometry, SnappingAndWrapping) {
  // The nearer step wins, measured in table units: 0.9 is 32400, above the midpoint 31500 between
  // 27000 and 36000, so it goes up to 1.0. 0.87 is 31320 and goes down to 0.75; 0.875 is the
  // midpoint itself and goes up.
  EXPECT_DOUBLE_EQ(SnapGrabberScale(0.9, stepUp, stepDown), 1.0);
  EXPECT_DOUBLE_EQ(SnapGrabberScale(0.87, stepUp, stepDown), 0.75);
  EXPECT_DOUBLE_EQ(SnapGrabberScale(0.875, stepUp, stepDown), 1.0);
  EXPECT_DOUBLE_EQ(SnapGrabberScale(1.0, stepUp, stepDown), 1.0);
  EXPECT_DOUBLE_EQ(SnapGrabberScale(32.0, stepUp, stepDown), 32.0);
  // The expected angles fit adding 7.5 and cutting toward zero to a multiple of 15: -20 gives
  // -12.5 and so 0, -25 gives -17.5 and so -15, and 22.5 gives 30.
  EXPECT_DOUBLE_EQ(SnapGrabberAngle(-20), 0);
  EXPECT_DOUBLE_EQ(SnapGrabberAngle(-25), -15);
  EXPECT_DOUBLE_EQ(SnapGrabberAngle(22.5), 30);
  struct Wrap {
    Single in, out;
  };
  // The range is half open, -180 included and 180 not, so each direction has one value: 540 - 720
  // = -180, and -181 + 360 = 179.
  const Wrap wraps[] = {{180, -180},      {540, -180}, {-181, 179}, {-180, -180},
                        {179.5f, 179.5f}, {720, 0},    {-540, -180}};
  for (const Wrap& w : wraps) EXPECT_EQ(WrapGrabberRotation(w.in), w.out) << w.in;
  // Neighbouring floats of this size lie far more than 360 apart, so the exact angle means nothing
  // and just the range is checked.
  for (Single v : {1e30f, -1e30f, 3.4e38f}) {
    const Single r = WrapGrabberRotation(v);
    EXPECT_GE(r, -180);
    EXPECT_LT(r, 180);
  }
  EXPECT_EQ(WrapGrabberRotation(std::numeric_limits<Single>::infinity()), 0);
  EXPECT_EQ(WrapGrabberRotation(-std::numeric_limits<Single>::infinity()), 0);
  EXPECT_EQ(WrapGrabberRotation(std::numeric_limits<Single>::quiet_NaN()), 0);
}

TEST_F(Grabber, ValuesNotifyOnlyWhenTheyChange) {
  // The size is that of gsMiddle, the one a new grabber starts with; the changeSize calls below
  // rely on it.
  EXPECT_EQ(grabber->geometry(), QRect(0, 0, 153, 205));
  grabber->SetRotation(540);
  EXPECT_EQ(grabber->Rotation(), -180);
  EXPECT_EQ(changes, 1);
  grabber->SetRotation(180);  // also -180
  // No notice follows, which also shows that a new grabber's scale is 1.
  grabber->SetScale(1);
  EXPECT_EQ(changes, 1);
  grabber->SetScale(64);  // stored unclamped
  EXPECT_EQ(grabber->Scale(), 64);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(grabber->changeSize(gsMiddle));
  EXPECT_TRUE(grabber->changeSize(gsLarge));
  EXPECT_EQ(grabber->geometry().size(), QSize(188, 242));
}

TEST_F(Grabber, ClicksButtonsAndIcons) {
  const TGrabberLayout& l = grabber->Layout();
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpDeg90]));
  EXPECT_EQ(grabber->Rotation(), 90);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpDeg180]));
  // The button's 180 comes back as -180, since the rotation is wrapped into its half-open range.
  EXPECT_EQ(grabber->Rotation(), -180);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpDeg270]));
  EXPECT_EQ(grabber->Rotation(), -90);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpDeg0]));
  EXPECT_EQ(grabber->Rotation(), 0);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpPlus]));
  EXPECT_FLOAT_EQ(grabber->Scale(), 48000.0f / 36000);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpMinus]));
  // Two steps down from 48000: first 36000, then 27000, which is 0.75.
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpMinus]));
  EXPECT_FLOAT_EQ(grabber->Scale(), 0.75f);
  // Each icon notifies with itself as the pressed part.
  std::vector<TGrabberControlPart> parts;
  // This replaces the fixture's callback, so changes stands still from here on. The part is read
  // inside the callback, while the click is still being handled.
  grabber->SetOnChange([&](TGrabberControl* g) { parts.push_back(g->DragPart()); });
  for (const TRect& icon : l.icons) QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(icon));
  EXPECT_EQ(parts, (std::vector{gcZoomCancel, gcActualPixel, gcFlipHorizon}));
  // Between the parts the press reaches the canvas.
  EXPECT_EQ(grabber->GetAreaType(76, 76), gcNone);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, QPoint(76, 76));
  EXPECT_EQ(canvas.presses, 1);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpDeg0]));
  // Still 1: the grabber kept the press on its button for itself.
  EXPECT_EQ(canvas.presses, 1);
}

TEST_F(Grabber, ReversedButtonsKnobAndHints) {
  grabber->SetReverse(true);
  const TGrabberLayout& l = grabber->Layout();
  QTest::mouseMove(grabber, centreOf(l.buttons[gpDeg90]));
  EXPECT_EQ(grabber->ActivePart(), gcButton090);
  EXPECT_TRUE(grabber->HintText().startsWith(QStringLiteral("-90° 回転|")));
  // The tool tip is the part of the hint before the bar character.
  EXPECT_EQ(grabber->toolTip(), QStringLiteral("-90° 回転"));
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpDeg90]));
  EXPECT_EQ(grabber->Rotation(), -90);
  grabber->SetRotation(90);
  EXPECT_LT(grabber->RingKnobPos().x, (l.circle.x0 + l.circle.x1) / 2 - 6);
  // The hint follows the hot part of the move before.
  QTest::mouseMove(grabber, QPoint(76, 76));
  EXPECT_EQ(grabber->ActivePart(), gcNone);
  // A second move, one pixel on, is needed because the first one still left the hint of the button
  // it came from.
  QTest::mouseMove(grabber, QPoint(77, 76));
  EXPECT_TRUE(grabber->HintText().isEmpty());
  // At the top end of the zoom table the button moves the scale by 1/36000.
  grabber->SetScale(32);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, centreOf(l.buttons[gpPlus]));
  // 32 is 1152000, the last entry, which stepUp leaves unchanged; the result is one unit more,
  // 1152001.
  EXPECT_FLOAT_EQ(grabber->Scale(), Single(1152001.0 / 36000));
}

TEST_F(Grabber, KnobDraggedWithShift) {
  int enters = 0, exits = 0;
  TGrabberControlPart pressed = gcNone;
  grabber->SetOnGrabberEnter([&](TGrabberControl* g) {
    ++enters;
    pressed = g->DragPart();
  });
  grabber->SetOnGrabberExit([&](TGrabberControl*) { ++exits; });
  const TGrabberLayout& l = grabber->Layout();
  const Integer span = l.bar.x1 - l.bar.x0 - 11;
  // The x at which an unsnapped drag gives about 0.9: t = (32 s - 1) / (31 s + 31).
  const double t = (32 * 0.9 - 1) / (31 * 0.9 + 31);
  const Integer x = l.bar.x0 + 6 + Integer(t * span + 0.5);
  QTest::mousePress(grabber, Qt::LeftButton, {}, barKnobCentre());
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(pressed, gcRoundScale);
  // Built by hand because QTest::mouseMove takes no modifier keys. A move event names no button of
  // its own; the held one goes into the buttons argument.
  QMouseEvent move(QEvent::MouseMove, QPointF(x, l.bar.y0 + 5),
                   QPointF(grabber->mapToGlobal(QPoint(x, l.bar.y0 + 5))), Qt::NoButton,
                   Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(grabber, &move);
  EXPECT_FLOAT_EQ(grabber->Scale(), 1.0f);
  QTest::mouseMove(grabber, QPoint(x, l.bar.y0 + 5));  // no Shift: free
  EXPECT_GT(std::fabs(grabber->Scale() - 0.9f), 0.0f);
  // A whole pixel can't hit 0.9 exactly; one pixel here shifts the scale by about 0.03.
  EXPECT_NEAR(grabber->Scale(), 0.9f, 0.03f);
  QTest::mouseRelease(grabber, Qt::LeftButton, {}, QPoint(x, l.bar.y0 + 5));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(grabber->DragPart(), gcNone);
  // With the profile's switch the drag snaps without Shift.
  grabber->SetForceDispParam(true);
  QTest::mousePress(grabber, Qt::LeftButton, {}, barKnobCentre());
  QTest::mouseMove(grabber, QPoint(x, l.bar.y0 + 5));
  EXPECT_FLOAT_EQ(grabber->Scale(), 1.0f);
  QTest::mouseRelease(grabber, Qt::LeftButton, {}, QPoint(x, l.bar.y0 + 5));
  grabber->SetForceDispParam(false);
  // The ring knob, dragged to the right of the centre: 90 degrees.
  const TPoint k = grabber->RingKnobPos();
  QTest::mousePress(grabber, Qt::LeftButton, {}, QPoint(k.x + 6, k.y + 6));
  EXPECT_EQ(pressed, gcRoundRotation);
  const QPoint c((l.circle.x0 + l.circle.x1) / 2, (l.circle.y0 + l.circle.y1) / 2);
  QTest::mouseMove(grabber, c + QPoint(50, 0));
  // The tolerance covers the rounded centre: half a pixel off at a distance of 50 turns the angle
  // by about 0.6 degrees.
  EXPECT_NEAR(grabber->Rotation(), 90, 1);
  QTest::mouseRelease(grabber, Qt::LeftButton, {}, c + QPoint(50, 0));
  // Two drags of the bar knob and one of the ring knob.
  EXPECT_EQ(exits, 3);
  // A double click on a knob: its first press grabs, the second does nothing.
  const TPoint k2 = grabber->RingKnobPos();
  const QPoint at(k2.x + 6, k2.y + 6);
  QTest::mouseClick(grabber, Qt::LeftButton, {}, at);
  changes = 0;
  QTest::mouseDClick(grabber, Qt::LeftButton, {}, at);
  QTest::mouseRelease(grabber, Qt::LeftButton, {}, at);
  // Three drags and the single click make four; the double click and its release add neither an
  // enter nor an exit.
  EXPECT_EQ(enters, 4);
  EXPECT_EQ(exits, 4);
  EXPECT_EQ(changes, 0);
}

TEST_F(Grabber, ScreenshotsOfTheThreeSizes) {
  // Each size gets a cell 190 wide; the largest control, 188 by 242, still fits.
  QImage shot(3 * 190, 250, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so without the fill the areas around the controls could
  // differ from run to run.
  shot.fill(QColor(150, 170, 190));
  const TGrabberSize sizes[3] = {gsSmall, gsMiddle, gsLarge};
  for (int i = 0; i < 3; ++i) {
    grabber->changeSize(sizes[i]);
    grabber->SetRotation(30);
    grabber->SetScale(2);
    grabber->PaintTo(shot, 190 * i, 0);
  }
  test::expectGolden(shot, "grabber_sizes.png");
}

}  // namespace
}  // namespace vg::ui
