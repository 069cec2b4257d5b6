// The colour picker dialog: fields filled from the colour, each field driving the others, the
// kind selector with its remembered spaces, the cell's initial half, and OK and Cancel.
#include "ui/colorPickerDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "colorPickerTest.h"
#include "ui/colorCell.h"
#include "ui/colorPicker.h"
#include "ui/hueCirclePicker.h"
#include "ui/numEdit.h"

namespace vg::ui {
namespace {

using Form = TColorPickerForm;
using Dialog = test::ColorControls;

using test::kRed;

QString text(Form& f, Form::Field field) { return f.Edit(field)->text(); }

void expectFields(Form& f, std::initializer_list<const char*> values, const char* hex) {
  int i = 0;
  for (Form::Field field :
       {Form::fH, Form::fS, Form::fV, Form::fU, Form::fA, Form::fL, Form::fR, Form::fG, Form::fB}) {
    EXPECT_EQ(text(f, field).toStdString(), values.begin()[i++]) << "field " << field;
  }
  EXPECT_EQ(f.EditSharp->text().toStdString(), hex);
}

void typeInto(QLineEdit* edit, const QString& s) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, s);
}

TEST_F(Dialog, OpensOnTheColourAndFollowsEachField) {
  Form f;
  f.SetInitialColor(kRed);
  f.SetColor(kRed);
  f.show();
  expectFields(f, {"0", "100", "100", "0", "100", "50", "255", "0", "0"}, "FF0000");
  EXPECT_EQ(f.Cell()->Image().GetPixel(20, 10), MakeColor32(0, 0, 255, 255));
  EXPECT_EQ(f.Cell()->Image().GetPixel(20, 40), MakeColor32(0, 0, 255, 255));

  typeInto(f.EditSharp, QStringLiteral("ff"));  // blue; the text stays as typed
  expectFields(f, {"240", "100", "100", "240", "100", "50", "0", "0", "255"}, "ff");
  EXPECT_EQ(PickerValueToColor32(f.GetColor(), 0), MakeColor32(255, 0, 0, 0));

  typeInto(f.EditSharp, QStringLiteral("ff0000"));
  typeInto(f.Edit(Form::fH), QStringLiteral("120"));
  expectFields(f, {"120", "100", "100", "120", "100", "50", "0", "255", "0"}, "00FF00");
  EXPECT_EQ(PickerValueToColor32(f.Picker()->Colors(), 0), MakeColor32(0, 255, 0, 0));

  typeInto(f.Edit(Form::fL), QStringLiteral("25"));  // the HSL fields
  expectFields(f, {"120", "100", "50", "120", "100", "25", "0", "128", "0"}, "008000");
  typeInto(f.Edit(Form::fR), QStringLiteral("255"));
  expectFields(f, {"30", "100", "100", "30", "100", "50", "255", "128", "0"}, "FF8000");

  // The cell's upper half restores the initial colour everywhere.
  test::click(f.Cell(), 20, 10);
  expectFields(f, {"0", "100", "100", "0", "100", "50", "255", "0", "0"}, "FF0000");
  EXPECT_EQ(IsEqualPickerColor(f.Picker()->Colors(), kRed), 0);
  EXPECT_EQ(f.Cell()->Image().GetPixel(20, 40), MakeColor32(0, 0, 255, 255));

  // A picker drag moves the fields and the cell's lower half.
  test::press(f.Picker(), 5, 5);  // picker coordinates: the square's top-left, then below it
  test::drag(f.Picker(), 5, 300);
  test::release(f.Picker(), 5, 300);
  expectFields(f, {"0", "0", "0", "0", "0", "0", "0", "0", "0"}, "000000");
  EXPECT_EQ(f.Cell()->Image().GetPixel(20, 40), MakeColor32(0, 0, 0, 255));
}

TEST_F(Dialog, HexFieldTakesHexDigitsOnly) {
  Form f;
  f.SetInitialColor(kRed);
  f.SetColor(kRed);
  f.show();
  f.EditSharp->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("zz12"));
  f.EditSharp->paste();
  EXPECT_EQ(f.EditSharp->text().toStdString(), "FF0000");
  EXPECT_EQ(IsEqualPickerColor(f.GetColor(), kRed), 0);
  QTest::keyClicks(f.EditSharp, QStringLiteral("g!"));
  EXPECT_EQ(f.EditSharp->text().toStdString(), "FF0000");
  f.EditSharp->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("00ff00"));
  f.EditSharp->paste();
  EXPECT_EQ(PickerValueToColor32(f.GetColor(), 0), MakeColor32(0, 255, 0, 0));
}

TEST_F(Dialog, KindsAndRememberedSpaces) {
  Form f;
  f.SetColor(RGBToPickerValue({0, 0, 1}));
  f.show();
  EXPECT_EQ(text(f, Form::fH).toStdString(), "240");
  EXPECT_EQ(text(f, Form::fU).toStdString(), "240");
  EXPECT_TRUE(f.Radio(Form::fH)->isChecked());

  f.ComboBoxK->setCurrentIndex(1);  // ring with area
  EXPECT_EQ(GetColorPickerKind(f.Picker()), 2);
  EXPECT_EQ(f.Picker()->ColorSpace(), cpHSL);
  EXPECT_TRUE(f.Radio(Form::fU)->isChecked());
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(f.Radio(Form::Field(i))->isEnabled(), i == Form::fH || i == Form::fU) << i;
  }
  EXPECT_FALSE(f.CheckBoxC->isEnabled());
  EXPECT_EQ(PickerValueToColor32(f.Picker()->Colors(), 0), MakeColor32(255, 0, 0, 0));

  f.ComboBoxK->setCurrentIndex(2);  // disc with bar
  EXPECT_EQ(GetColorPickerKind(f.Picker()), 3);
  EXPECT_EQ(f.Picker()->ColorSpace(), cpLHS);
  EXPECT_TRUE(f.CheckBoxC->isEnabled());
  for (int i = 0; i < 9; ++i) {
    const bool on = i == Form::fS || i == Form::fV || i == Form::fA || i == Form::fL;
    EXPECT_EQ(f.Radio(Form::Field(i))->isEnabled(), on) << i;
  }
  f.Radio(Form::fS)->click();
  EXPECT_EQ(f.Picker()->ColorSpace(), cpSHV);
  f.ComboBoxK->setCurrentIndex(0);
  EXPECT_EQ(f.Picker()->ColorSpace(), cpHSV);
  f.Radio(Form::fG)->click();
  EXPECT_EQ(f.Picker()->ColorSpace(), cpGRB);
  f.ComboBoxK->setCurrentIndex(2);
  EXPECT_EQ(f.Picker()->ColorSpace(), cpSHV);
  f.ComboBoxK->setCurrentIndex(0);
  EXPECT_EQ(f.Picker()->ColorSpace(), cpGRB);
  // The check box colours the bars.
  f.CheckBoxC->click();
  EXPECT_FALSE(f.Picker()->SliderColorChange());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Real mouse drags through the application (QTest) on each kind the dialog offers: the plane's
// hue bar, the ring and the triangle. Points come from the pickers' own layout.
TEST_F(Dialog, DragsTheBarTheRingAndTheTriangle) {
  Form f;
  f.SetInitialColor(kRed);
  f.SetColor(kRed);
  f.show();
  const auto hsvFields = [&] {
    return text(f, Form::fH).toStdString() + " " + text(f, Form::fS).toStdString() + " " +
           text(f, Form::fV).toStdString() + " " + f.EditSharp->text().toStdString();
  };
  const auto lowerHalf = [&] { return f.Cell()->Image().GetPixel(28, 45); };

  // The hue bar of the plane picker (cpHSV): 2pi at the top to 0 at the bottom, clamped.
  auto* plane = dynamic_cast<TColorPicker*>(f.Picker());
  ASSERT_NE(plane, nullptr);
  const TRect bar = plane->BarRect();
  const TPoint m = plane->Margin();
  const int bx = m.x + (bar.x0 + bar.x1) / 2, by = m.y + bar.y0;
  const int span = RectHeight(bar) - 1;
  ASSERT_EQ(span % 3, 0);
  QTest::mousePress(plane, Qt::LeftButton, {}, QPoint(bx, by + span * 2 / 3));
  EXPECT_EQ(hsvFields(), "120 100 100 00FF00");
  QTest::mouseMove(plane, QPoint(bx + 40, by + span / 3));  // sideways off the bar: still the bar
  EXPECT_EQ(hsvFields(), "240 100 100 0000FF");
  EXPECT_EQ(lowerHalf(), MakeColor32(255, 0, 0, 255));
  QTest::mouseMove(plane, QPoint(bx, by - 50));  // above the top: 2pi, shown as 0
  EXPECT_EQ(hsvFields(), "0 100 100 FF0000");
  EXPECT_FLOAT_EQ(f.Picker()->Colors().hsv.h, kTwoPiSingle);
  QTest::mouseMove(plane, QPoint(bx, by + span + 50));  // below the bottom: 0
  EXPECT_EQ(f.Picker()->Colors().hsv.h, 0.0f);
  QTest::mouseRelease(plane, Qt::LeftButton, {}, QPoint(bx, by + span + 50));
  QTest::mouseMove(plane, QPoint(bx, by + span / 3));  // released: the bar no longer follows
  EXPECT_EQ(f.Picker()->Colors().hsv.h, 0.0f);

  // The ring (ring with area, cpHSL): the angle around the centre, anticlockwise from the right.
  f.ComboBoxK->setCurrentIndex(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto* ring = dynamic_cast<TTriangleColorPicker*>(f.Picker());
  ASSERT_NE(ring, nullptr);
  const TPoint rm = ring->Margin();
  const int c = ring->PictureSize() / 2, r = c - ring->RingWidth() / 2;
  const QPoint centre(rm.x + c, rm.y + c);
  QTest::mousePress(ring, Qt::LeftButton, {}, centre + QPoint(0, -r));  // above the centre
  EXPECT_EQ(text(f, Form::fU).toStdString(), "90");
  EXPECT_EQ(text(f, Form::fH).toStdString(), "90");
  QTest::mouseMove(ring, centre + QPoint(-r, 0));
  EXPECT_EQ(text(f, Form::fU).toStdString(), "180");
  EXPECT_EQ(f.EditSharp->text().toStdString(), "00FFFF");
  QTest::mouseMove(ring, centre + QPoint(0, r));  // below: -pi/2
  EXPECT_EQ(text(f, Form::fU).toStdString(), "270");
  EXPECT_FLOAT_EQ(f.Picker()->Colors().hsl.h, -kTwoPiSingle / 4);
  QTest::mouseMove(ring, centre + QPoint(2 * r, 0));  // outside the ring the drag still steers
  QTest::mouseRelease(ring, Qt::LeftButton, {}, centre + QPoint(2 * r, 0));
  EXPECT_EQ(text(f, Form::fU).toStdString(), "0");
  EXPECT_EQ(f.EditSharp->text().toStdString(), "FF0000");
  EXPECT_EQ(lowerHalf(), MakeColor32(0, 0, 255, 255));

  // The triangle: white at the top of the base, black at its bottom, the pure hue at the apex;
  // beyond the apex the point projects onto it, left of the base onto the base.
  const TRect box = ring->AreaRect();
  const int ax = rm.x + box.x0, mid = rm.y + (box.y0 + box.y1 - 1) / 2;
  QTest::mousePress(ring, Qt::LeftButton, {}, QPoint(ax + 4, mid));
  EXPECT_EQ(text(f, Form::fL).toStdString(), "50");
  EXPECT_LT(f.Picker()->Colors().hsl.s, 0.2f);
  QTest::mouseMove(ring, QPoint(rm.x + box.x1 + 30, mid));
  EXPECT_EQ(f.Picker()->Colors().hsl.s, 1.0f);
  EXPECT_EQ(f.Picker()->Colors().hsl.l, 0.5f);
  EXPECT_EQ(f.EditSharp->text().toStdString(), "FF0000");
  QTest::mouseMove(ring, QPoint(ax - 30, rm.y + box.y0));  // left of the base, at its top
  EXPECT_EQ(f.Picker()->Colors().hsl.s, 0.0f);
  EXPECT_EQ(f.EditSharp->text().toStdString(), "FFFFFF");
  QTest::mouseMove(ring, QPoint(ax - 30, rm.y + box.y1 + 30));  // below and left: black
  QTest::mouseRelease(ring, Qt::LeftButton, {}, QPoint(ax - 30, rm.y + box.y1 + 30));
  EXPECT_EQ(f.EditSharp->text().toStdString(), "000000");
  EXPECT_EQ(text(f, Form::fH).toStdString(), "0");  // the hue stays as set
  EXPECT_EQ(lowerHalf(), MakeColor32(0, 0, 0, 255));
  EXPECT_EQ(IsEqualPickerColor(f.GetColor(), f.Picker()->Colors()), 0);
}

TEST_F(Dialog, OkCancelAndEnter) {
  TColorPickerValue v = kRed;
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->EditSharp->setText(QStringLiteral("123456"));
    form->ButtonCancel->click();
  });
  EXPECT_FALSE(ExecuteColorPicker(v));
  EXPECT_EQ(IsEqualPickerColor(v, kRed), 0);
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    typeInto(form->Edit(Form::fH), QStringLiteral("120"));
    QTest::keyClick(form->Edit(Form::fH), Qt::Key_Return);
  });
  EXPECT_TRUE(ExecuteColorPicker(v));
  EXPECT_EQ(PickerValueToColor32(v, 0), MakeColor32(0, 255, 0, 0));
}

}  // namespace
}  // namespace vg::ui
