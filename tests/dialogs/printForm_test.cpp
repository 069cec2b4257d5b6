// The print preview dialog on a PDF printer (A4, 600 dpi): its fields, limits and layout for
// a document, the preview box and its drag, the folds, and what it hands back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtTest/QTest>

#include <algorithm>

#include "core/TrueCnvs.h"
#include "dialogs/dlgPrint.h"
#include "dialogs/printFormLayout.h"
#include "drawwindow/printLayout.h"
#include "modalDriver.h"
#include "support/pdfPrinter.h"
#include "support/tempFiles.h"
#include "ui/goldenImage.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg::dialogs {
namespace {

// The palette and the theme colours are set before any form is made, since the goldens and the
// pixel checks depend on them. Each test gets its own printer, so switches such as installed or
// setupAnswer do not leak into the next.
class PrintForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp().setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
  }
  // The folder must stay declared before the printer: members are initialised in this order, and
  // the printer's path comes from the folder. Destruction runs the other way, so the printer goes
  // first.
  test::TempDir dir{"vgprintform"};
  test::PdfPrinter printer{QString::fromStdString(dir.file("p.pdf"))};
};

TEST(PrintFormLayout, LimitsStepsAndPreviewGeometry) {
  // 1000 x 2000 pixels at 300 ppi on 600 dpi: the shorter side 10 mm .. the longer 1000 mm.
  TRangeSingle scale, physical;
  // 10 mm are 236.22 dots at 600 dpi; over the shorter 1000 pixels that is 23.622 % in dots per
  // pixel. 1000 mm over the longer 2000 pixels give 1181.1 %. The other scale takes the image's
  // 300 ppi into account and is half of each.
  printScaleRanges({1000, 2000}, 300, 600, scale, physical);
  EXPECT_NEAR(physical.MinValue, 23.622f, 0.001f);
  EXPECT_NEAR(physical.MaxValue, 1181.1f, 0.05f);
  EXPECT_NEAR(scale.MinValue, 11.811f, 0.001f);
  EXPECT_NEAR(scale.MaxValue, 590.55f, 0.05f);
  // The first argument is this side divided by the other. A width half the height may be 10 to 500
  // mm, and the height 20 to 1000 mm, so both fields reach their limits together.
  const TRangeSingle w = printSizeRange(0.5f, 600, utmm), h = printSizeRange(2, 600, utmm);
  EXPECT_FLOAT_EQ(w.MinValue, 10);
  EXPECT_FLOAT_EQ(w.MaxValue, 500);
  EXPECT_FLOAT_EQ(h.MinValue, 20);
  EXPECT_FLOAT_EQ(h.MaxValue, 1000);
  for (TUnitType u : {utpixel, utinch, utcm, utmm}) {
    const TRangeSingle p = printPositionRange(600, u);
    // The range is 25 m either way in whatever unit the field shows; converting back to
    // millimetres lets one check serve all four.
    EXPECT_NEAR(ConvertUnit(p.MaxValue, 600, u, utmm), 25000, 0.5f) << int(u);
    EXPECT_FLOAT_EQ(p.MinValue, -p.MaxValue);
  }
  EXPECT_FLOAT_EQ(printFieldStep(utinch), 0.1f);
  EXPECT_FLOAT_EQ(printFieldStep(utcm), 0.1f);
  EXPECT_FLOAT_EQ(printFieldStep(utmm), 1);
  EXPECT_FLOAT_EQ(printFieldStep(utpixel), 1);
  // 600 dots at 600 dpi are one inch. Pixels are written without decimals, lengths with two.
  EXPECT_EQ(formatPrintLength(600, 600, utpixel), QStringLiteral("600"));
  EXPECT_EQ(formatPrintLength(600, 600, utinch), QStringLiteral("1.00"));
  EXPECT_EQ(formatPrintLength(600, 600, utmm), QStringLiteral("25.40"));

  // Portrait, landscape and square paper in the 248-pixel box.
  EXPECT_EQ(previewPaperRect({248, 248}, {4961, 7016}), (TRect{39, 4, 208, 244}));
  // The longer side takes 240 of the 248 pixels, leaving a margin of 4 at each end. The shorter is
  // 4961 / 7016 × 240, which comes out as 169 pixels, centred from 39 to 208.
  EXPECT_EQ(previewPaperRect({248, 248}, {7016, 4961}), (TRect{4, 39, 244, 208}));
  EXPECT_EQ(previewPaperRect({248, 248}, {100, 100}), (TRect{4, 4, 244, 244}));
  // A block of 2 x 1 copies of 1000 x 500 dots at (1000, 250) on a 4000 x 4000 page in 100.
  const TRect block =
      previewBlockRect({10, 10, 110, 110}, {4000, 4000}, {1000, 250}, {1000, 500}, 2, 1);
  // One preview pixel is 40 dots. The left edge is 10 + 1000 / 40 = 35 and two copies add 50. The
  // top, 16.25, becomes 16 and the bottom, 28.75, becomes 29, so edges go to the nearest pixel.
  EXPECT_EQ(block, (TRect{35, 16, 85, 29}));
  // Corners of the frame (one pixel outside the block) within 5 pixels; the inside unless centred.
  EXPECT_EQ(previewPartAt(block, {34 - 5, 15 + 5}, false), pppLeftTop);
  // Exactly 5 pixels away still counts as the corner, and corners answer even when the block is
  // centred; only the inside depends on that flag.
  EXPECT_EQ(previewPartAt(block, {85 + 5, 15}, true), pppRightTop);
  EXPECT_EQ(previewPartAt(block, {34, 29 - 5}, false), pppLeftBottom);
  EXPECT_EQ(previewPartAt(block, {85, 29}, false), pppRightBottom);
  EXPECT_EQ(previewPartAt(block, {60, 22}, false), pppInner);
  EXPECT_EQ(previewPartAt(block, {60, 22}, true), pppNone);
  EXPECT_EQ(previewPartAt(block, {28, 22}, false), pppNone);
}

TEST_F(PrintForm, ScaleFieldsAndTheirLimitsForADocument) {
  TFormPrint f;
  const platform::TPrinterInfo& info = f.printerInfo();
  ASSERT_EQ(info.DPI, (sSize{600, 600}));
  EXPECT_EQ(f.LblDpiX->text(), QStringLiteral("600"));
  EXPECT_EQ(f.LblPaperC->text(), QString::fromUtf8("カラー"));
  EXPECT_EQ(f.LblOrientation->text(), QString::fromUtf8("縦位置"));
  EXPECT_EQ(f.LblPaperW->text(), QStringLiteral("209.89"));  // 595 points, 4958 dots, in mm

  // The values are copies across and down, fit to page, centre, left and top in millimetres, and
  // scale. At scale 1 an image of 300 ppi takes two dots per pixel at 600 dpi, so 2000 pixels
  // become 4000 dots.
  ASSERT_TRUE(f.SetPrintValue({1, 1, false, true, 0, 0, 1}, {2000, 1000}, 300));
  EXPECT_FLOAT_EQ(f.printSize().x, 4000);
  EXPECT_FLOAT_EQ(f.printSize().y, 2000);
  EXPECT_FLOAT_EQ(f.NumScale.Value(), 100);
  f.CmbScale->setCurrentIndex(1);  // "論理 %": printer dots per image pixel
  EXPECT_FLOAT_EQ(f.NumScale.Value(), 200);
  EXPECT_FLOAT_EQ(f.NumScale.Amount(), 10);
  // 4000 dots / 600 × 25.4 = 169.33 mm.
  EXPECT_EQ(f.LblImageW->text(), QStringLiteral("169.33"));
  EXPECT_EQ(f.LblPPI->text(), QStringLiteral("300"));

  ASSERT_TRUE(f.SetPrintValue({1, 1, false, true, 0, 0, 1}, {1000, 2000}, 300));
  // The scale box is still on its second entry, so these are the limits in dots per pixel, not the
  // ones relative to the image's own size.
  EXPECT_NEAR(f.NumScale.ValueMin(), 23.62f, 0.01f);
  EXPECT_NEAR(f.NumScale.ValueMax(), 1181.1f, 0.05f);
  EXPECT_FLOAT_EQ(f.NumW.ValueMin(), 10);
  EXPECT_FLOAT_EQ(f.NumW.ValueMax(), 500);
  EXPECT_FLOAT_EQ(f.NumH.ValueMin(), 20);
  EXPECT_FLOAT_EQ(f.NumH.ValueMax(), 1000);
  EXPECT_NEAR(f.NumX.ValueMax(), 25000, 0.5f);
  EXPECT_NEAR(f.NumY.ValueMin(), -25000, 0.5f);
  f.CmbX->setCurrentIndex(utinch);
  EXPECT_FLOAT_EQ(f.NumX.Amount(), 0.1f);
  EXPECT_NEAR(f.NumX.ValueMax(), 25000 / 25.4f, 0.01f);

  // A width typed in mm: the height follows by the image's ratio, the scale with them.
  f.ChkAutoSize->setChecked(false);
  f.CmbScale->setCurrentIndex(0);
  test::typeInto(f.EdtW, "100");
  // Moving the focus to another field ends the typed entry before the results are read.
  f.EdtH->setFocus();
  EXPECT_NEAR(ConvertUnit(f.printSize().x, 600, utpixel, utmm), 100, 0.01f);
  EXPECT_NEAR(f.NumH.Value(), 200, 0.01f);
  // At its own 300 ppi the image is 1000 / 300 × 25.4 = 84.67 mm wide, so a width of 100 mm is a
  // scale of 118.11 %.
  EXPECT_NEAR(f.NumScale.Value(), 100 / (1000 / 300.0f * 25.4f) * 100, 0.01f);
  // The scale in "論理 %" sets the copy size in dots per pixel.
  f.CmbScale->setCurrentIndex(1);
  test::typeInto(f.EdtScale, "50");
  f.EdtH->setFocus();
  // 50 % here means half a dot per pixel: 1000 × 2000 pixels become 500 × 1000 dots.
  EXPECT_FLOAT_EQ(f.printSize().x, 500);
  EXPECT_FLOAT_EQ(f.printSize().y, 1000);
}

TEST_F(PrintForm, FittedCopiesAreCentredOnTheWholePaper) {
  TFormPrint f;
  ASSERT_TRUE(f.SetPrintValue({2, 3, true, true, 0, 0, 1}, {300, 200}, 72));
  EXPECT_TRUE(f.ChkRepeat->isChecked());
  // Fitting decides both size and position, so the fields that would set them by hand are
  // disabled.
  EXPECT_FALSE(f.EdtW->isEnabled());
  EXPECT_FALSE(f.ChkCenter->isEnabled());
  const platform::TPrinterInfo& info = f.printerInfo();
  // Each copy gets an equal cell of the printable area, here a half by a third. The smaller of the
  // two ratios keeps the image's proportions and makes it fit both ways.
  const Single pw = Single(info.Printable.x1 - info.Printable.x0) / 2;
  const Single ph = Single(info.Printable.y1 - info.Printable.y0) / 3;
  const Single k = std::min(pw / 300, ph / 200);
  EXPECT_NEAR(f.printSize().x, 300 * k, 0.01f);
  EXPECT_NEAR(f.printSize().y, 200 * k, 0.01f);
  EXPECT_TRUE(f.printSize().x <= pw + 0.01f && f.printSize().y <= ph + 0.01f);
  // The size comes from the printable area but the centring uses the physical sheet, so unequal
  // printer margins do not push the block off the middle of the paper.
  EXPECT_NEAR(f.printOffset().x, (info.Physical.x - 2 * f.printSize().x) / 2, 0.01f);
  EXPECT_NEAR(f.printOffset().y, (info.Physical.y - 3 * f.printSize().y) / 2, 0.01f);
  // Three copies across instead: fitted again.
  test::typeInto(f.EdtRepeatX, "3");
  f.EdtRepeatY->setFocus();
  EXPECT_NEAR(f.printOffset().x, (info.Physical.x - 3 * f.printSize().x) / 2, 0.01f);
  // Ticking repeat off returns to one copy each way.
  f.ChkRepeat->setChecked(false);
  EXPECT_FLOAT_EQ(f.NumRepeatX.Value(), 1);
  EXPECT_FLOAT_EQ(f.NumRepeatY.Value(), 1);
  EXPECT_FALSE(f.EdtRepeatX->isEnabled());
  TPrintValue v;
  // The counts handed back are the reset ones, not the 3 typed earlier, while fitting and centring
  // stay on.
  ASSERT_TRUE(f.GetPrintValue(v));
  EXPECT_EQ(v.RepeatX, 1);
  EXPECT_TRUE(v.Auto);
  EXPECT_TRUE(v.Center);
}

TEST_F(PrintForm, DraggingMovesTheBlockOnlyWhenPlacedByHand) {
  TFormPrint f;
  f.show();
  ASSERT_TRUE(f.SetPrintValue({1, 1, true, true, 0, 0, 1}, {300, 200}, 72));
  const auto drag = [&f](TPoint from, TPoint to) {
    QTest::mousePress(f.BoxPreview, Qt::LeftButton, {}, QPoint(from.x, from.y));
    QTest::mouseMove(f.BoxPreview, QPoint(to.x, to.y));
    // This move names the left button as held, which a drag needs, whatever state QTest::mouseMove
    // delivered. Both moves end at the same point, and the checks below expect the distance to
    // count once.
    QMouseEvent move(QEvent::MouseMove, QPointF(to.x, to.y),
                     f.BoxPreview->mapToGlobal(QPointF(to.x, to.y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.BoxPreview, &move);
    QTest::mouseRelease(f.BoxPreview, Qt::LeftButton, {}, QPoint(to.x, to.y));
  };
  const auto centre = [&f] {
    // The rectangle is read again at each call because the block moves between drags.
    const TRect& b = f.workRect();
    return TPoint{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  };
  const TPointSingle fitted = f.printOffset();
  drag(centre(), {centre().x + 10, centre().y + 10});  // fitted: nothing
  EXPECT_FLOAT_EQ(f.printOffset().x, fitted.x);
  f.ChkAutoSize->setChecked(false);
  drag(centre(), {centre().x + 10, centre().y + 10});  // centred: nothing
  // Switching the fit off also leaves the block where fitting had put it.
  EXPECT_FLOAT_EQ(f.printOffset().x, fitted.x);
  f.ChkCenter->setChecked(false);
  // Printer dots for one preview pixel, the factor between a mouse distance and the print offset:
  // 7 pixels to the left take 7 × s dots off the offset.
  const Single s = Single(f.printerInfo().Physical.x) / Single(f.innerRect().x1 - f.innerRect().x0);
  const TRect before = f.workRect();
  drag(centre(), {centre().x - 7, centre().y + 5});
  EXPECT_NEAR(f.printOffset().x, fitted.x - 7 * s, 0.01f);
  EXPECT_NEAR(f.printOffset().y, fitted.y + 5 * s, 0.01f);
  EXPECT_EQ(f.workRect().x0, before.x0 - 7);
  EXPECT_EQ(f.workRect().x1 - f.workRect().x0, before.x1 - before.x0);  // moved, not resized
  EXPECT_NEAR(f.NumX.Value(), ConvertUnit(f.printOffset().x, 600, utpixel, utmm), 0.01f);
  // A corner handle moves the block the same way.
  const TPointSingle o = f.printOffset();
  const TPoint corner{f.workRect().x1, f.workRect().y1};
  // The press is 3 pixels outside the corner, so it hits the handle and not the inside. A purely
  // horizontal drag must leave the vertical offset alone.
  drag({corner.x + 3, corner.y + 3}, {corner.x + 13, corner.y + 3});
  EXPECT_NEAR(f.printOffset().x, o.x + 10 * s, 0.01f);
  EXPECT_FLOAT_EQ(f.printOffset().y, o.y);
  EXPECT_EQ(f.dragPart(), pppNone);
}

TEST_F(PrintForm, FoldsGiveTheirClientHeights) {
  TFormPrint f;
  EXPECT_EQ(f.height(), 448);
  f.ChkPrinter->setChecked(false);
  // The folds add up: closing the printer part takes 90 pixels off 448, closing the image part 34,
  // and both together leave 324.
  EXPECT_EQ(f.height(), 358);
  EXPECT_FALSE(f.GrpPrinter->isEnabled());
  f.ChkPrinter->setChecked(true);
  f.ChkImage->setChecked(false);
  EXPECT_EQ(f.height(), 414);
  EXPECT_EQ(f.ChkPrinter->y(), 294);
  EXPECT_EQ(f.GrpPrinter->y(), 302);
  f.ChkPrinter->setChecked(false);
  EXPECT_EQ(f.height(), 324);
}

TEST_F(PrintForm, TheDialogHandsBackKeptSettingsAndKeepsThemOnCancel) {
  TPrintValue v;  // a window's defaults
  // No printer, or an image side 0: cancelled without a dialog.
  printer.installed = false;
  // No driver is armed for these calls, so a dialog that did open would block the test here.
  EXPECT_EQ(ShowPrintDialog(v, {300, 200}, 72, {}), kPrintDialogCancel);
  printer.installed = true;
  EXPECT_EQ(ShowPrintDialog(v, {0, 200}, 72, {}), kPrintDialogCancel);
  printer.readable = false;  // a printer whose page cannot be read
  EXPECT_EQ(ShowPrintDialog(v, {300, 200}, 72, {}), kPrintDialogCancel);
  printer.readable = true;

  test::whenModal<TFormPrint>([](TFormPrint& f) {
    f.ChkAutoSize->setChecked(false);
    f.ChkCenter->setChecked(false);
    test::typeInto(f.EdtX, "20");
    test::typeInto(f.EdtY, "30");
    f.ChkRepeat->setChecked(true);
    test::typeInto(f.EdtRepeatX, "2");
    // click() does not move the focus, so it is moved first to end the entry in the last field.
    // Repeat was ticked before that because its fields are disabled without it.
    f.BtnEnd->setFocus();
    f.BtnEnd->click();
  });
  EXPECT_EQ(ShowPrintDialog(v, {300, 200}, 72, {}), kPrintDialogKeep);
  EXPECT_EQ(v.RepeatX, 2);
  EXPECT_FALSE(v.Center);
  EXPECT_NEAR(v.Left, 20, 0.01f);
  EXPECT_NEAR(v.Top, 30, 0.01f);
  EXPECT_NEAR(v.Scale, 1, 1e-5f);
  // Compared as a whole after the cancel, to show that the centre box ticked in that round does
  // not reach the caller's value.
  const TPrintValue kept = v;
  // Reopened: the settings made; a cancel leaves them.
  test::whenModal<TFormPrint>([](TFormPrint& f) {
    EXPECT_NEAR(f.NumX.Value(), 20, 0.01f);
    EXPECT_FLOAT_EQ(f.NumRepeatX.Value(), 2);
    EXPECT_FALSE(f.ChkCenter->isChecked());
    f.ChkCenter->setChecked(true);
    f.ButtonCancel->click();
  });
  EXPECT_EQ(ShowPrintDialog(v, {300, 200}, 72, {}), kPrintDialogCancel);
  EXPECT_EQ(v, kept);
  test::whenModal<TFormPrint>([](TFormPrint& f) { f.ButtonOK->click(); });
  EXPECT_EQ(ShowPrintDialog(v, {300, 200}, 72, {}), kPrintDialogPrint);
}

TEST_F(PrintForm, PageSetupKeepsTheUnitsAndTheMillimetrePosition) {
  TFormPrint f;
  ASSERT_TRUE(f.SetPrintValue({1, 1, false, false, 15, 25, 1}, {300, 200}, 72));
  f.CmbW->setCurrentIndex(utinch);
  // 300 pixels at 72 ppi are 4.167 inches. The number is kept to show that turning the page
  // changes neither the unit nor the size.
  const Single inches = f.NumW.Value();
  EXPECT_NEAR(inches, 300 / 72.0f, 0.001f);
  printer.onSetup = [](QPrinter& p) { p.setPageOrientation(QPageLayout::Landscape); };
  printer.setupAnswer = false;
  f.BtnSetupClick();  // cancelled: nothing changes
  // The counter shows that the setup dialog did run, so the unchanged orientation comes from its
  // refusal.
  EXPECT_EQ(printer.setupDialogs, 1);
  EXPECT_EQ(f.printerInfo().Orientation, platform::poPortrait);
  printer.setupAnswer = true;
  f.BtnSetupClick();
  EXPECT_EQ(f.printerInfo().Orientation, platform::poLandscape);
  EXPECT_EQ(f.LblOrientation->text(), QString::fromUtf8("横位置"));
  EXPECT_EQ(f.CmbW->currentIndex(), utinch);
  EXPECT_NEAR(f.NumW.Value(), inches, 0.001f);
  // The position is held as a length from the paper's corner, so 15 and 25 mm stay the same on the
  // turned sheet.
  EXPECT_NEAR(f.NumX.Value(), 15, 0.01f);
  EXPECT_NEAR(f.NumY.Value(), 25, 0.01f);
}

// The document a window would draw: 60 x 40 in three bands.
void fillBands(TMTC& pic) {
  // Channels are in the order blue, green, red, alpha, so the first band is red and the last blue.
  // With a width of 60, x * 3 / 60 changes band at 20 and 40.
  const sBGRA bands[] = {{0, 0, 255, 255}, {0, 200, 0, 255}, {255, 0, 0, 255}};
  for (Integer y = 0; y < pic.Height(); ++y)
    for (Integer x = 0; x < pic.Width(); ++x) *pic.seekPixel(x, y) = bands[x * 3 / pic.Width()];
}

TEST_F(PrintForm, Screens) {
  TMTC pic(60, 40);
  fillBands(pic);
  // The handler refers to the picture instead of copying it, so the picture is declared before the
  // forms and outlives them.
  const TFormPrintDrawEvent draw = [&pic](ui::TMemoryGraphic& g, TRect& r, TPoint rep, Integer q) {
    drawPrintPreview(g, r, rep, q, pic);
  };
  TFormPrint a;
  // The handler is set before the values so that it is in place when the preview is drawn for
  // them.
  a.setOnDrawWork(draw);
  ASSERT_TRUE(a.SetPrintValue({1, 1, false, true, 0, 0, 1}, {60, 40}, 72));
  test::keepShot(a, "print_preview");
  test::expectGolden(a.grab().toImage(), "print_preview.png");
  // The preview box: the block's pixels are the picture's, white paper around it.
  const TRect b = a.workRect();
  const TRect in = a.innerRect();
  EXPECT_EQ(a.image().Width(), 248);
  QImage box = a.BoxPreview->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The samples lie a little inside the block's edges, away from its border: red from the first
  // band on the left, blue from the last on the right.
  EXPECT_EQ(box.pixel(b.x0 + 1, b.y0 + 1), qRgb(255, 0, 0));
  EXPECT_EQ(box.pixel(b.x1 - 2, b.y1 - 2), qRgb(0, 0, 255));
  EXPECT_EQ(box.pixel(in.x0 + 2, in.y0 + 2), qRgb(255, 255, 255));
  EXPECT_EQ(box.pixel(in.x0 - 1, in.y0 + 2), qRgb(0, 0, 0));  // the paper's frame

  TFormPrint c;
  c.setOnDrawWork(draw);
  ASSERT_TRUE(c.SetPrintValue({2, 2, false, false, 20, 40, 3}, {60, 40}, 72));
  test::keepShot(c, "print_preview_tiled");
  test::expectGolden(c.grab().toImage(), "print_preview_tiled.png");
  box = c.BoxPreview->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const TRect t = c.workRect();
  // Two copies across make half the block one copy. The red samples are taken in the upper row and
  // the blue ones in the lower, so the loop over two columns touches all four copies.
  const Integer hw = (t.x1 - t.x0) / 2;
  // Four copies: red at the left of each, blue at the right.
  for (Integer k = 0; k < 2; ++k) {
    EXPECT_EQ(box.pixel(t.x0 + k * hw + 1, t.y0 + 2), qRgb(255, 0, 0)) << k;
    EXPECT_EQ(box.pixel(t.x0 + k * hw + hw - 2, t.y1 - 2), qRgb(0, 0, 255)) << k;
  }
}

}  // namespace
}  // namespace vg::dialogs
