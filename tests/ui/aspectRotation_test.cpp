// The aspect and rotation control: the clamps and the rotation wrap (values from presets that
// are not finite included), the handle geometry, the drag values, the parts under the pointer
// with their cursors, the toggle and the double click, the in-place edit of a value label, and
// the picture idle, hovered and with an image nib.
#include "ui/aspectRotation.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>
#include <limits>

#include "brush/paintParam.h"
#include "ui/labelEdit.h"
#include "ui/nibPreview.h"
#include "ui/theme.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

constexpr Single kInf = std::numeric_limits<Single>::infinity();
constexpr Single kNaN = std::numeric_limits<Single>::quiet_NaN();

TEST(AspectRotationValues, ClampsAndWrap) {
  // Every radius is 0 until the maximum is set.
  EXPECT_EQ(ClampNibRadius(10, 0), 0);
  EXPECT_EQ(ClampNibRadius(10, 500), 10);
  EXPECT_FLOAT_EQ(ClampNibRadius(0.01f, 500), 0.1f);
  EXPECT_EQ(ClampNibRadius(900, 500), 500);
  EXPECT_EQ(ClampNibMaxRadius(1000), 500);
  EXPECT_FLOAT_EQ(ClampNibMaxRadius(0.01f), 0.1f);
  struct Turn {
    Single in, out;
  };
  const Turn turns[] = {{190, -170}, {180, -180}, {-180, -180}, {-540, -180}, {179.5f, 179.5f},
                        {-181, 179}, {725, 5},    {kInf, 0},    {-kInf, 0},   {kNaN, 0}};
  for (const Turn& t : turns) EXPECT_EQ(WrapNibRotation(t.in), t.out) << t.in;
  for (const Single big : {1e30f, -1e30f, 3.4e38f}) {
    const Single r = WrapNibRotation(big);
    EXPECT_TRUE(r >= -180 && r < 180) << big;
  }
  EXPECT_EQ(ClampNibValue(-5, 0, 99, 0), 0);
  EXPECT_EQ(ClampNibValue(120, 0, 99, 0), 99);
  EXPECT_EQ(ClampNibValue(0, 1, 100, 50), 1);
  EXPECT_EQ(ClampNibValue(kNaN, 1, 100, 50), 50);
  EXPECT_EQ(ClampNibValue(-kInf, 0, 100, 0), 0);
}

TEST(AspectRotationValues, GeometryAndDrags) {
  // An 86 x 88 control: the centre (42.5, 36), handle radius 32.
  const TPointSingle c = AspectRotationCenter(86, 88);
  EXPECT_FLOAT_EQ(c.x, 42.5f);
  EXPECT_FLOAT_EQ(c.y, 36.0f);
  EXPECT_FLOAT_EQ(AspectRotationHandleRadius(86, 88), 32.0f);
  TPointSingle pts[33];
  MakeEllipsePoints(pts, c, 32, 16, 0, 33);
  EXPECT_FLOAT_EQ(pts[0].x, 74.5f);    // the long axis
  EXPECT_NEAR(pts[8].y, 52.0f, 1e-4);  // the short axis, below the centre
  EXPECT_NEAR(pts[32].x, pts[0].x, 1e-4);
  // Turned 90 degrees clockwise: the long axis points down.
  MakeEllipsePoints(pts, c, 32, 16, 90, 33);
  EXPECT_NEAR(pts[0].x, 42.5f, 1e-4);
  EXPECT_NEAR(pts[0].y, 68.0f, 1e-4);
  // The hit square reaches 4 left and above, 7 right and below.
  const TPointSingle h{20.4f, 30.6f};  // rounds to (20, 31)
  EXPECT_TRUE(IsHandleHit(h, {16, 27}));
  EXPECT_TRUE(IsHandleHit(h, {27, 38}));
  EXPECT_FALSE(IsHandleHit(h, {15, 31}));
  EXPECT_FALSE(IsHandleHit(h, {28, 31}));
  EXPECT_FALSE(IsHandleHit(h, {20, 39}));

  EXPECT_FLOAT_EQ(DragNibRadius(1.5f, 10), 2.5f);
  EXPECT_FLOAT_EQ(DragNibRadius(60, 1), 65);
  EXPECT_FLOAT_EQ(DragNibRadius(30, -3), 24);
  EXPECT_FLOAT_EQ(DragNibShapeScale(150, 2), 170);
  EXPECT_FLOAT_EQ(DragNibShapeScale(80, 2), 90);
  EXPECT_FLOAT_EQ(DragNibMinRadius(47.3f, 0, true), 45);
  EXPECT_FLOAT_EQ(DragNibMinRadius(47.3f, 1, true), 50);
  EXPECT_FLOAT_EQ(DragNibMinRadius(47.3f, 1, false), 48.3f);
  const TPoint centre{42, 36};
  const TPointSingle cc{42, 36};
  EXPECT_EQ(DragNibAspect(centre, cc, 32, false), 99);
  EXPECT_EQ(DragNibAspect({74, 36}, cc, 32, false), 0);
  EXPECT_EQ(DragNibAspect({84, 36}, cc, 32, false), 0);
  EXPECT_FLOAT_EQ(DragNibAspect({58, 36}, cc, 32, false), 50);
  EXPECT_EQ(DragNibAspect({55, 36}, cc, 32, true), 55);  // 59.375 -> 55
  EXPECT_EQ(DragNibRotation({42, 60}, cc, false), 0);    // below
  EXPECT_EQ(DragNibRotation({60, 36}, cc, false), -90);  // right
  EXPECT_EQ(DragNibRotation({20, 36}, cc, false), 90);   // left
  EXPECT_EQ(DragNibRotation({42, 10}, cc, false), 180);  // above (stored as -180)
  // About +-22.5 degrees either side of straight below, snapped by Shift toward zero.
  const TPointSingle c2{42.5f, 36};
  EXPECT_NEAR(DragNibRotation({4, 128}, c2, false), 22.7f, 0.1f);
  EXPECT_EQ(DragNibRotation({4, 128}, c2, true), 15);
  EXPECT_EQ(DragNibRotation({81, 128}, c2, true), -15);
}

// The owner's drawing: a round nib of radius 24 with the control's values.
void drawTestNib(TAspectRotation* sender) {
  TShapeImageParam p;
  initShapeImageParam(p);
  p.Radius = 24;
  p.MinRadius = sender->MinRadius() / 100;
  p.Aspect = 1 - sender->Aspect() / 100;
  p.Rotation = sender->Rotation();
  p.AirMap = pamRoundTop;
  drawNibShape(sender->Preview(), p, sender->BodyHeavy(), sender->BodyLight(), sender->Gradient(),
               1.0f);
}

class AspectRotation : public test::ThemedControlTest<false> {
 protected:
  static void TearDownTestSuite() {
    FreeCaptureEditors();
    test::ThemedControlTest<false>::TearDownTestSuite();
  }
  void SetUp() override {
    // Other suites may have read another palette into the theme.
    SetThemeColor32(test::fixedPalette());
    host.resize(200, 150);
    control = new TAspectRotation(&host);
    control->SetMaxRadius(500);
    control->setGeometry(10, 10, 86, 88);
    control->SetOnChange([this](TAspectRotation*) { ++changes; });
    control->SetOnDrawPreview(drawTestNib);
    host.show();
  }
  void send(QEvent::Type type, QPoint p, Qt::MouseButton button,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), QPointF(control->mapToGlobal(p)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    e.setTimestamp(++stamp);
    QCoreApplication::sendEvent(control, &e);
  }
  void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton); }
  void move(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    send(QEvent::MouseMove, p, Qt::NoButton, mods);
  }
  void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton); }
  void doubleClick(QPoint p) {
    press(p);
    release(p);
    send(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    release(p);
  }
  static QPoint at(TPointSingle h) { return QPoint(Integer(h.x + 0.5f), Integer(h.y + 0.5f)); }

  QWidget host;
  TAspectRotation* control = nullptr;
  int changes = 0;
  unsigned long stamp = 0;
};

TEST_F(AspectRotation, SetParamsClampsAndNotifies) {
  control->SetParams(1000, 0, -5, 190, 150, -1, true);
  EXPECT_EQ(control->Radius(), 500);
  EXPECT_EQ(control->MinRadius(), 1);
  EXPECT_EQ(control->Aspect(), 0);
  EXPECT_EQ(control->Rotation(), -170);
  EXPECT_EQ(control->Flat(), 100);
  EXPECT_EQ(control->Add(), 0);
  // One notification from the rotation's model, one at the end.
  EXPECT_EQ(changes, 2);
  changes = 0;
  control->SetParams(500, 1, 0, -170, 100, 0, true);
  EXPECT_EQ(changes, 0);  // nothing changed
  control->SetAspect(120);
  EXPECT_EQ(control->Aspect(), 99);
  control->SetRotation(-540);
  EXPECT_EQ(control->Rotation(), -180);
  // Values from presets and recordings that are not finite.
  for (const Single v : {1e30f, kInf, -kInf, kNaN}) {
    control->SetParams(v, v, v, v, v, v, true);
    EXPECT_TRUE(control->Radius() >= 0.1f && control->Radius() <= 500) << v;
    EXPECT_TRUE(control->MinRadius() >= 1 && control->MinRadius() <= 100) << v;
    EXPECT_TRUE(control->Aspect() >= 0 && control->Aspect() <= 99) << v;
    EXPECT_TRUE(control->Rotation() >= -180 && control->Rotation() < 180) << v;
    EXPECT_TRUE(control->Flat() >= 0 && control->Flat() <= 100) << v;
    EXPECT_TRUE(control->Add() >= 0 && control->Add() <= 100) << v;
  }
  // From a brush: the brush keeps short / long axis, the control the flattening.
  TPaintParam brush(pmPencil6);
  brush.SetRadius(12);
  brush.FMinRadius = 0.25f;
  brush.FAspect = 0.4f;
  brush.FRotation = 370;
  brush.FFlat = 0.5f;
  brush.FDigitize = true;
  control->SetParams(brush, true);
  EXPECT_FLOAT_EQ(control->Radius(), 12);
  EXPECT_FLOAT_EQ(control->MinRadius(), 25);
  EXPECT_FLOAT_EQ(control->Aspect(), 60);
  EXPECT_FLOAT_EQ(control->Rotation(), 10);
  EXPECT_FLOAT_EQ(control->Flat(), 50);
  EXPECT_FALSE(control->AntiAlias());
}

TEST_F(AspectRotation, HandleDragsAndCursors) {
  control->SetParams(1.5f, 47.3f, 0, 0, 0, 0, true);
  const QPoint size = at(control->SizeHandle());
  EXPECT_EQ(size, QPoint(75, 36));
  EXPECT_EQ(control->GetAreaType({size.x(), size.y()}), arRadius);
  press(size);
  EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);  // set on the next move
  move(size + QPoint(10, 0));
  EXPECT_FLOAT_EQ(control->Radius(), 2.5f);
  release(size + QPoint(10, 0));
  control->SetRadius(60);
  press(size);
  move(size + QPoint(1, 3));
  EXPECT_FLOAT_EQ(control->Radius(), 65);
  release(size + QPoint(1, 3));
  // The minimum-size handle with Shift.
  const QPoint minimum = at(control->MinSizeHandle());
  press(minimum);
  EXPECT_EQ(control->DragPart(), arMinRadius);
  move(minimum, Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(control->MinRadius(), 45);
  move(minimum + QPoint(1, 0), Qt::ShiftModifier);
  EXPECT_FLOAT_EQ(control->MinRadius(), 50);
  release(minimum);
  // The aspect and rotation handle: below the centre, dragged with Shift.
  const QPoint turn = at(control->AspectHandle());
  EXPECT_EQ(control->GetAreaType({turn.x(), turn.y()}), arAspectRotation);
  press(turn);
  move(QPoint(4, 128), Qt::ShiftModifier);
  EXPECT_EQ(control->Rotation(), 15);
  EXPECT_EQ(control->Aspect(), 0);            // beyond the handle radius
  move(QPoint(42, 36), Qt::ControlModifier);  // aspect only: half a pixel from the centre
  EXPECT_FLOAT_EQ(control->Aspect(), 98.4375f);
  EXPECT_EQ(control->Rotation(), 15);
  move(QPoint(70, 36), Qt::AltModifier);  // rotation only: to the right
  EXPECT_EQ(control->Rotation(), -90);
  EXPECT_FLOAT_EQ(control->Aspect(), 98.4375f);
  release(QPoint(70, 36));
  // Cursors on the parts under the pointer.
  control->SetParams(20, 50, 0, 0, 0, 0, true);
  move(at(control->SizeHandle()));
  EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(control->Hover());
  EXPECT_EQ(control->toolTip(), QStringLiteral("ブラシサイズ"));
  // The rotation label's right end (its left end lies under the aspect handle).
  const TRect label = control->RotationRect();
  move(QPoint(label.x1 - 2, label.y0 + 1));
  EXPECT_EQ(control->cursor().shape(), Qt::IBeamCursor);
  EXPECT_EQ(control->toolTip(), QStringLiteral("回転角"));
  move(QPoint(30, 20));
  EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(control->statusTip(), QStringLiteral("ダブルクリック: 扁平率と回転角をリセット"));
  // An image nib: the size handle scales the image, with the default cursor, and the toggle is
  // disabled; every SetParams then notifies.
  control->SetShapeImage(true, {100, 50}, 100);
  EXPECT_EQ(control->GradientState(), gsDisabled);
  move(at(control->SizeHandle()));
  EXPECT_EQ(control->GetAreaType({75, 36}), arShapeScale);
  EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);
  const TRect toggle = control->GradientRect();
  EXPECT_NE(control->GetAreaType({toggle.x0 + 2, toggle.y0 + 2}), arGradient);
  changes = 0;
  control->SetParams(control->Radius(), control->MinRadius(), control->Aspect(),
                     control->Rotation(), control->Flat(), control->Add(), control->AntiAlias());
  EXPECT_EQ(changes, 1);
  press(QPoint(75, 36));
  move(QPoint(76, 36));
  EXPECT_FLOAT_EQ(control->ShapeScale(), 110);
  release(QPoint(76, 36));
}

TEST_F(AspectRotation, ToggleDoubleClickAndReadOnly) {
  control->SetParams(20, 50, 40, 30, 0, 0, true);
  const TRect toggle = control->GradientRect();
  const QPoint t(toggle.x0 + 3, toggle.y0 + 3);
  ASSERT_EQ(control->GetAreaType({t.x(), t.y()}), arGradient);
  changes = 0;
  doubleClick(t);
  EXPECT_TRUE(control->Gradient());  // toggled once, on the first press
  EXPECT_EQ(control->Aspect(), 40);
  EXPECT_EQ(changes, 0);
  doubleClick(QPoint(30, 20));
  EXPECT_EQ(control->Aspect(), 0);
  EXPECT_EQ(control->Rotation(), 0);
  // Each model notifies, and each SetParams once more at its end.
  EXPECT_EQ(changes, 4);
  // The drop arrow asks for the nib list below the preview.
  control->SetSupportDrop(true);
  int popups = 0;
  control->SetOnShowPopupForm([&](TAspectRotation*, Integer, Integer y) {
    ++popups;
    EXPECT_EQ(y, control->mapToGlobal(QPoint(0, 88 - 16)).y());
  });
  const TRect drop = control->DropArrowRect();
  press(QPoint(drop.x0 + 3, drop.y0 + 3));
  release(QPoint(drop.x0 + 3, drop.y0 + 3));
  EXPECT_EQ(popups, 1);
  // Read-only: no drags, no double click, no toggle.
  control->SetParams(20, 50, 40, 30, 0, 0, true);
  control->SetReadOnly(true);
  doubleClick(QPoint(30, 20));
  doubleClick(t);
  press(at(control->SizeHandle()));
  move(at(control->SizeHandle()) + QPoint(5, 0));
  EXPECT_EQ(control->Aspect(), 40);
  EXPECT_TRUE(control->Gradient());
  EXPECT_EQ(control->Radius(), 20);
  control->SetReadOnly(false);
  control->setEnabled(false);
  EXPECT_TRUE(control->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(AspectRotation, InPlaceEdit) {
  control->SetParams(20, 50, 10, 30, 0, 0, true);
  const TRect label = control->RotationRect();
  const QPoint l(label.x0 + 2, label.y0 + 2);
  ASSERT_EQ(control->GetAreaType({l.x(), l.y()}), arRotationLabel);
  press(l);
  release(l);
  TCaptureNumEdit* edit = CaptureNumEdit();
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->parentWidget(), &host);
  EXPECT_EQ(edit->geometry().topLeft(), QPoint(label.x0 + 10, label.y0 + 10));
  EXPECT_EQ(edit->text(), QStringLiteral("30"));
  changes = 0;
  edit->setText("45");
  EXPECT_EQ(control->Rotation(), 45);  // typed values go straight to the model
  EXPECT_GE(changes, 1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  enter.setTimestamp(++stamp);
  QCoreApplication::sendEvent(edit, &enter);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(control->Rotation(), 45);
  // Esc restores the old value.
  press(l);
  release(l);
  ASSERT_TRUE(CaptureNumEdit()->isVisible());
  CaptureNumEdit()->setText("120");
  EXPECT_EQ(control->Rotation(), 120);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  esc.setTimestamp(++stamp);
  QCoreApplication::sendEvent(CaptureNumEdit(), &esc);
  EXPECT_FALSE(CaptureNumEdit()->isVisible());
  EXPECT_EQ(control->Rotation(), 45);
  // The aspect label edits the aspect.
  const TRect a = control->AspectRect();
  press(QPoint(a.x0 + 2, a.y0 + 2));
  CaptureNumEdit()->setText("33");
  QKeyEvent enter2(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  enter2.setTimestamp(++stamp);
  QCoreApplication::sendEvent(CaptureNumEdit(), &enter2);
  EXPECT_EQ(control->Aspect(), 33);
}

TEST_F(AspectRotation, Screenshot) {
  QWidget strip;
  strip.resize(3 * 90, 92);
  TAspectRotation* c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = new TAspectRotation(&strip);
    c[i]->SetMaxRadius(500);
    c[i]->setGeometry(i * 90 + 2, 2, 86, 88);
    c[i]->SetOnDrawPreview(drawTestNib);
    c[i]->SetSupportDrop(true);
    c[i]->SetParams(24, 40, 35, 30, 0, 0, true);
  }
  strip.show();
  // Hovered: the outline and the handles.
  QMouseEvent hover(QEvent::MouseMove, QPointF(30, 20), QPointF(c[1]->mapToGlobal(QPoint(30, 20))),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(c[1], &hover);
  ASSERT_TRUE(c[1]->Hover());
  c[2]->SetShapeImage(true, {64, 64}, 100);
  c[2]->DrawImages();
  EXPECT_EQ(c[2]->GradientState(), gsDisabled);
  test::expectGolden(strip.grab().toImage(), "aspect_rotation_states.png");
}

}  // namespace
}  // namespace vg::ui
