// Colour cells: the split swatch and its veil, notifications, the twin cell's parts, exchange,
// active part and pickups, and the dialog a click opens.
#include "ui/colorCell.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "colorPickerTest.h"
#include "ui/colorPickerDialog.h"

namespace vg::ui {
namespace {

using test::click;
using Cells = test::ColorControls;

using test::kRed;
const TColorPickerValue kBlue = RGBToPickerValue({0, 0, 1});
const TColorPickerValue kGreen = RGBToPickerValue({0, 1, 0});

TEST_F(Cells, SplitSwatchAndVeil) {
  auto* cell = new TPickerColorCell(&host);
  cell->SetBounds(0, 0, 56, 56);
  cell->SetDrawInitialColor(true);
  cell->SetInitialColor(kRed);
  cell->SetSelectColor(kBlue);
  const TMemoryGraphic& g = cell->Image();
  for (int y = 0; y < 56; ++y) {
    const TColor32 want = y < 2 || y >= 54 ? g.GetPixel(10, y)
                          : y < 28         ? MakeColor32(0, 0, 255, 255)
                                           : MakeColor32(255, 0, 0, 255);
    EXPECT_EQ(g.GetPixel(10, y), want) << y;
  }
  EXPECT_EQ(g.GetPixel(0, 10), clBtnShadow32);
  EXPECT_EQ(g.GetPixel(1, 10), clWindowFrame32);
  EXPECT_EQ(g.GetPixel(55, 10), clBtnHighlight32);
  // Disabled: every pixel, frames included, goes 170/255 of the way to the button face.
  QImage before = g.Image().copy();
  cell->setEnabled(false);
  for (int y = 0; y < 56; ++y) {
    for (int x = 0; x < 56; x += 11) {
      const QRgb b = before.pixel(x, y);
      TColor32 veil = clBtnFace32;
      veil.a = 170;
      const Single w = 170.0f / 255.0f;
      const TColor32 want{BlendByte(Byte(qBlue(b)), veil.b, w),
                          BlendByte(Byte(qGreen(b)), veil.g, w),
                          BlendByte(Byte(qRed(b)), veil.r, w), Byte(qAlpha(b))};
      ASSERT_EQ(g.GetPixel(x, y), want) << x << "," << y;
    }
  }
  // A 4 x 4 cell draws 6 x 6: frames and a 2 x 2 centre.
  auto* small = new TPickerColorCell(&host);
  small->SetBounds(60, 0, 4, 4);
  small->SetSelectColor(kGreen);
  EXPECT_EQ(small->Image().Width(), 6);
  EXPECT_EQ(small->Image().GetPixel(3, 3), MakeColor32(0, 255, 0, 255));
  EXPECT_EQ(small->Image().GetPixel(4, 3), clWindowFrame32);
}

TEST_F(Cells, NotificationsAndParts) {
  auto* cell = new TPickerColorCell(&host);
  cell->SetBounds(0, 0, 56, 56);
  int changes = 0;
  cell->SetOnChange([&](QObject*) { ++changes; });
  cell->SetSelectColor(kRed);
  cell->SetSelectColor(kRed);
  EXPECT_EQ(changes, 1);
  cell->SetInitialColor(kBlue);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(cell->GetPartFromPoint({1, 20}), pccNonClient);
  EXPECT_EQ(cell->GetPartFromPoint({20, 55}), pccNonClient);
  EXPECT_EQ(cell->GetPartFromPoint({20, 10}), pccSelectColor);
  cell->SetDrawInitialColor(true);
  EXPECT_EQ(cell->GetPartFromPoint({20, 10}), pccInitialColor);
  EXPECT_EQ(cell->GetPartFromPoint({20, 28}), pccSelectColor);
}

// The modal dialog a click opens: the timer answers it with a colour, or cancels it.
void answerDialog(const char* hex, bool ok) {
  QTimer::singleShot(0, [hex, ok] {
    auto* form = dynamic_cast<TColorPickerForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->EditSharp->setText(QString::fromLatin1(hex));
    if (ok) {
      form->ButtonOKClick();
    } else {
      form->ButtonCancel->click();
    }
  });
}

TEST_F(Cells, ClickOpensTheDialog) {
  auto* cell = new TPickerColorCell(&host);
  cell->SetBounds(0, 0, 40, 40);
  cell->SetSelectColor(kRed);
  int changes = 0;
  cell->SetOnChange([&](QObject*) { ++changes; });
  answerDialog("00FF00", true);
  click(cell, 20, 20);
  EXPECT_EQ(PickerValueToColor32(cell->SelectColor(), 0), MakeColor32(0, 255, 0, 0));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(cell->IsOpenDialog());
  answerDialog("0000FF", false);
  click(cell, 20, 20);
  EXPECT_EQ(PickerValueToColor32(cell->SelectColor(), 0), MakeColor32(0, 255, 0, 0));
  click(cell, 1, 1);  // the border: no dialog (a timer answering none would fail)
  cell->SetCallPickerDialog(false);
  click(cell, 20, 20);
  EXPECT_EQ(changes, 1);
}

TEST_F(Cells, TwinPartsExchangeAndActivation) {
  auto* twin = new TTwinColorCell(&host);
  twin->SetBounds(0, 0, 30, 30);
  EXPECT_EQ(twin->GetPartFromPoint({5, 5}), tccForegroundColor);
  EXPECT_EQ(twin->GetPartFromPoint({15, 15}), tccForegroundColor);  // the overlap
  EXPECT_EQ(twin->GetPartFromPoint({25, 25}), tccBackgroundColor);
  EXPECT_EQ(twin->GetPartFromPoint({25, 5}), tccExchangeColor);
  EXPECT_EQ(twin->GetPartFromPoint({5, 25}), tccNonClient);
  EXPECT_EQ(twin->Image().GetPixel(29, 0), clBtnFace32);  // no arrow at 30 x 30
  EXPECT_EQ(twin->Image().GetPixel(0, 0), clHighlight32);
  EXPECT_EQ(twin->Image().GetPixel(29, 29), clGrayText32);
  EXPECT_EQ(twin->Image().GetPixel(25, 25), MakeColor32(255, 255, 255, 255));

  int changes = 0, parts = 0;
  twin->SetOnChange([&](QObject*) { ++changes; });
  twin->SetOnActivePartChange([&](QObject*) { ++parts; });
  click(twin, 25, 25);
  EXPECT_EQ(twin->ActivePart(), tccBackgroundColor);
  click(twin, 15, 15);
  EXPECT_EQ(twin->ActivePart(), tccForegroundColor);
  EXPECT_EQ(parts, 2);
  // Exchange, also of equal colours: always notified.
  click(twin, 25, 5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(PickerValueToColor32(twin->GetForegroundColor(), 0), MakeColor32(255, 255, 255, 0));
  twin->SetForegroundColor(twin->GetBackgroundColor());
  changes = 0;
  twin->ExchangeColors();
  EXPECT_EQ(changes, 1);
  // Deactivated, then activated: the foreground, notified.
  twin->SetActivePart(tccBackgroundColor);
  parts = 0;
  twin->SetActivate(false);
  EXPECT_EQ(twin->ActivePart(), tccNonClient);
  twin->SetActivate(true);
  EXPECT_EQ(twin->ActivePart(), tccForegroundColor);
  EXPECT_EQ(parts, 1);
  // SetSelectColors goes to the active colour, always notifying.
  changes = 0;
  twin->SetSelectColors(0, 1, 0.5f, cpHSL);
  twin->SetSelectColors(0, 1, 0.5f, cpHSL);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(PickerValueToColor32(twin->SelectColor(), 0), MakeColor32(0, 0, 255, 0));
  // 36 x 36: the arrow in the top-right corner.
  twin->SetBounds(0, 0, 36, 36);
  int arrow = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 24; x < 36; ++x) arrow += twin->Image().GetPixel(x, y) != clBtnFace32;
  }
  EXPECT_GT(arrow, 5);
}

// Real clicks through the application on a shown 36 x 36 twin cell: the exchange corner swaps
// the colours on screen, a click on the background swatch makes it the active part.
TEST_F(Cells, TwinClickedOnScreen) {
  auto* twin = new TTwinColorCell(&host);
  twin->SetBounds(0, 0, 36, 36);
  twin->SetForegroundColor(kRed);
  twin->SetBackgroundColor(kBlue);
  twin->show();
  const auto shown = [&](int x, int y) { return twin->grab().toImage().pixel(x, y); };
  EXPECT_EQ(shown(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(shown(30, 30), qRgb(0, 0, 255));
  int changes = 0;
  twin->SetOnChange([&](QObject*) { ++changes; });
  QTest::mouseClick(twin, Qt::LeftButton, {}, QPoint(30, 5));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(shown(10, 10), qRgb(0, 0, 255));
  EXPECT_EQ(shown(30, 30), qRgb(255, 0, 0));
  EXPECT_EQ(twin->ActivePart(), tccForegroundColor);
  QTest::mouseClick(twin, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(twin->ActivePart(), tccBackgroundColor);
  EXPECT_EQ(PickerValueToColor32(twin->SelectColor(), 0), MakeColor32(0, 0, 255, 0));
  EXPECT_EQ(changes, 1);
}

TEST_F(Cells, PickupsPreviewThenCommit) {
  auto* twin = new TTwinColorCell(&host);
  twin->SetBounds(0, 0, 30, 30);
  twin->SetForegroundColor(kRed);
  int changes = 0;
  twin->SetOnChange([&](QObject*) { ++changes; });
  twin->StartPickupForeground();
  for (const TColorPickerValue& v : {kBlue, kGreen, kBlue}) twin->SetForegroundColor(v);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(IsEqualPickerColor(twin->SelectColor(), kBlue), 0);          // the preview
  EXPECT_EQ(twin->Image().GetPixel(5, 5), MakeColor32(255, 0, 0, 255));  // shown at once
  twin->EndPickupForeground();
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(IsEqualPickerColor(twin->GetForegroundColor(), kBlue), 0);

  // A pickup that sets nothing keeps the colour, with one notification; also on a new cell.
  changes = 0;
  twin->StartPickupForeground();
  twin->EndPickupForeground();
  EXPECT_EQ(IsEqualPickerColor(twin->GetForegroundColor(), kBlue), 0);
  EXPECT_EQ(changes, 1);
  auto* fresh = new TTwinColorCell(&host);
  fresh->SetBounds(40, 0, 30, 30);
  fresh->SetForegroundColor(kGreen);
  fresh->StartPickupBackground();
  fresh->EndPickupBackground();
  EXPECT_EQ(PickerValueToColor32(fresh->GetBackgroundColor(), 0), MakeColor32(255, 255, 255, 0));
  fresh->StartPickupForeground();
  fresh->EndPickupForeground();
  EXPECT_EQ(IsEqualPickerColor(fresh->GetForegroundColor(), kGreen), 0);
  // A background pickup dropped by a foreground one is not committed.
  fresh->StartPickupBackground();
  fresh->SetBackgroundColor(kRed);
  fresh->StartPickupForeground();
  fresh->EndPickupForeground();
  EXPECT_EQ(PickerValueToColor32(fresh->GetBackgroundColor(), 0), MakeColor32(255, 255, 255, 0));
}

}  // namespace
}  // namespace vg::ui
