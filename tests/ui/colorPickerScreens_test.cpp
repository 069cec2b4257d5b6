// Screenshots of the colour controls. The pickers in every space they support and the cells are
// drawn by our own pixel code under a fixed palette and theme, so their sheets are golden images
// (checked by eye once; VG_UPDATE_GOLDEN=1 writes them anew), and each control's grab must show
// its composed picture at its margin. The dialog's controls draw text in whatever face the
// machine has, so it is probed instead: layout, text that fits, the picker and cell in place.
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <string>

#include "colorPickerTest.h"
#include "goldenImage.h"
#include "ui/colorCell.h"
#include "ui/colorPicker.h"
#include "ui/colorPickerDialog.h"
#include "ui/hueCirclePicker.h"

namespace vg::ui {
namespace {

using Screens = test::ColorControls;

const TColorPickerValue kOrange = RGBToPickerValue({0.85f, 0.4f, 0.2f});

QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

QRgb rgbOf(TColor32 c) { return qRgba(c.r, c.g, c.b, c.a); }

// Every opaque pixel of the picture appears in the grab at the picture's offset; the grab
// outside the picture shows the parent's window colour.
void expectShowsPicture(const QImage& grab, const TMemoryGraphic& picture, TPoint at, QRgb outside,
                        const std::string& what) {
  const QRect pic(at.x, at.y, picture.Width(), picture.Height());
  Integer wrong = 0;
  for (int y = 0; y < grab.height(); ++y) {
    for (int x = 0; x < grab.width(); ++x) {
      QRgb want = outside;
      if (pic.contains(x, y)) {
        const TColor32 c = picture.GetPixel(x - at.x, y - at.y);
        if (c.a != 255) continue;  // blended with what lies below
        want = rgbOf(c);
      }
      if (grab.pixel(x, y) != want && wrong++ < 3) {
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << grab.pixel(x, y)
                      << " want " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST_F(Screens, PickersInEverySpace) {
  struct Tile {
    int kind;
    TColorPickerSpace space;
  };
  const Tile tiles[] = {{0, cpRGB}, {0, cpGRB}, {0, cpBRG}, {0, cpHSV}, {0, cpSHV}, {0, cpVHS},
                        {0, cpHSL}, {0, cpSHL}, {0, cpLHS}, {1, cpRGB}, {1, cpHSV}, {1, cpHSL},
                        {2, cpHSV}, {2, cpHSL}, {3, cpSHV}, {3, cpVHS}, {3, cpSHL}, {3, cpLHS}};
  const QRgb window = QApplication::palette().color(QPalette::Window).rgba();
  QImage sheet(6 * 200, 3 * 150, QImage::Format_ARGB32);
  sheet.fill(0);
  QPainter p(&sheet);
  int i = 0;
  for (const Tile& t : tiles) {
    TCustomColorPicker* picker = new TColorPicker(&host);
    ASSERT_TRUE(ChangeColorPickerKind(picker, t.kind, t.space));
    picker->SetColorSpace(t.space);
    picker->SetBounds(0, 0, 200, 150);
    picker->SetColors(kOrange);
    picker->show();
    ASSERT_EQ(picker->ColorSpace(), t.space);
    const QImage grab = shot(picker);
    picker->ComposeImage();
    expectShowsPicture(grab, picker->Image(), picker->Margin(), window,
                       "kind " + std::to_string(t.kind) + " space " + std::to_string(t.space));
    p.drawImage((i % 6) * 200, (i / 6) * 150, grab);
    ++i;
    delete picker;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  p.end();
  test::expectGolden(sheet, "color_pickers.png");
}

TEST_F(Screens, Cells) {
  const QRgb window = QApplication::palette().color(QPalette::Window).rgba();
  QImage sheet(4 * 60, 60, QImage::Format_ARGB32);
  sheet.fill(0);
  QPainter p(&sheet);
  auto* split = new TPickerColorCell(&host);
  split->SetBounds(0, 0, 56, 56);
  split->SetDrawInitialColor(true);
  split->SetInitialColor(RGBToPickerValue({1, 0.5f, 0}));
  split->SetSelectColor(RGBToPickerValue({0.1f, 0.3f, 0.9f}));
  split->show();
  QImage grab = shot(split);
  expectShowsPicture(grab, split->Image(), {0, 0}, window, "split");
  EXPECT_EQ(grab.pixel(20, 10), qRgb(255, 128, 0));  // the initial colour above
  EXPECT_EQ(grab.pixel(20, 40), qRgb(26, 77, 230));  // the new colour below
  p.drawImage(0, 0, grab);
  split->setEnabled(false);
  grab = shot(split);
  expectShowsPicture(grab, split->Image(), {0, 0}, window, "disabled");
  p.drawImage(60, 0, grab);

  auto* twin = new TTwinColorCell(&host);
  twin->SetBounds(0, 0, 36, 36);
  twin->SetForegroundColor(RGBToPickerValue({0.9f, 0.1f, 0.2f}));
  twin->show();
  const QRgb highlight = rgbOf(clHighlight32);
  for (int part = 0; part < 2; ++part) {
    grab = shot(twin);
    expectShowsPicture(grab, twin->Image(), {0, 0}, window, "twin");
    // The active part's border in the highlight colour: foreground (0, 0)-(24, 24), background
    // (12, 12)-(36, 36) drawn below it.
    EXPECT_EQ(grab.pixel(0, 10) == highlight, part == 0);
    EXPECT_EQ(grab.pixel(35, 30) == highlight, part == 1);
    EXPECT_EQ(grab.pixel(12, 12), qRgb(230, 26, 51));  // the foreground lies on top
    p.drawImage(120 + 60 * part, 0, grab);
    twin->SetActivePart(tccBackgroundColor);
  }
  p.end();
  test::expectGolden(sheet, "color_cells.png");
}

// The width a line edit needs for six hexadecimal digits in its own face.
int hexTextWidth(const QLineEdit* edit) {
  const QFontMetrics fm(edit->font());
  int digit = 0;
  for (const QChar c : QStringLiteral("0123456789ABCDEF")) {
    digit = std::max(digit, fm.horizontalAdvance(c));
  }
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
  return edit->style()
      ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(6 * digit + 5, fm.height()), edit)
      .width();
}

TEST_F(Screens, DialogPerKind) {
  TColorPickerForm form;
  form.SetInitialColor(RGBToPickerValue({0.2f, 0.6f, 0.4f}));
  form.SetColor(kOrange);
  form.show();
  // The texts fit their controls whatever the face (the layout was made for a 12-pixel face and
  // a wider one widens them), and every control stays inside the client area.
  EXPECT_GE(form.CheckBoxC->width(), form.CheckBoxC->sizeHint().width());
  EXPECT_GE(form.ComboBoxK->width(), std::min(form.ComboBoxK->sizeHint().width(), 128));
  EXPECT_GE(form.EditSharp->width(), std::min(hexTextWidth(form.EditSharp), 150));
  EXPECT_EQ(form.CheckBoxC->pos(), QPoint(16, 276));
  EXPECT_EQ(form.ComboBoxK->pos(), QPoint(352, 80));
  EXPECT_EQ(form.EditSharp->pos(), QPoint(330, 274));
  for (const QWidget* w : form.findChildren<QWidget*>()) {
    EXPECT_TRUE(form.rect().contains(w->geometry())) << w->metaObject()->className();
  }
  EXPECT_LE(form.CheckBoxC->geometry().right(), 295);  // beside "#", below the picker
  EXPECT_EQ(form.EditSharp->text().toStdString(), "D96633");

  for (int item = 0; item < 3; ++item) {
    form.ComboBoxK->setCurrentIndex(item);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QImage grab = shot(&form);
    ASSERT_EQ(grab.size(), QSize(488, 300));
    TCustomColorPicker* picker = form.Picker();
    EXPECT_EQ(picker->geometry(), QRect(11, 5, 284, 266)) << item;
    picker->ComposeImage();
    const TMemoryGraphic& pic = picker->Image();
    const TPoint m = picker->Margin();
    Integer wrong = 0;
    for (int y = 0; y < pic.Height(); ++y) {
      for (int x = 0; x < pic.Width(); ++x) {
        const TColor32 c = pic.GetPixel(x, y);
        if (c.a == 255 && grab.pixel(11 + m.x + x, 5 + m.y + y) != rgbOf(c)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "picker of item " << item;
    // The cell at (312, 8): the initial colour above, the colour below.
    EXPECT_EQ(grab.pixel(312 + 28, 8 + 10), qRgb(51, 153, 102)) << item;
    EXPECT_EQ(grab.pixel(312 + 28, 8 + 45), qRgb(217, 102, 51)) << item;
  }
}

}  // namespace
}  // namespace vg::ui
