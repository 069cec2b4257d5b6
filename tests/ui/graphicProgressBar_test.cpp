// The replay progress bar (its four texts, the fill, the remaining time in 64 bits, tiny sizes)
// and the drag label (the value per pixel, read-only, the disabled silhouette).
#include "ui/graphicProgressBar.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "ui/controlColors.h"
#include "ui/graphicLabel.h"
#include "ui/appearanceManager.h"
#include "ui/theme.h"
#include "ui/uiClock.h"
#include "goldenImage.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

// Drives the progress bar and the drag label with a clock the tests set by hand, then checks
// texts, times, pixels and callbacks. The fixture installs fakeNow as the time source, so a test
// chooses the elapsed time by writing gNow, which keeps its value from one test to the next.
// Widgets sit on the fixture's host, and their pictures are read back pixel by pixel or compared
// with a golden image. The text and rest-time formulas are also called directly, without a widget.
Cardinal gNow = 0;
Cardinal fakeNow() { return gNow; }

class Progress : public ::testing::Test {
 protected:
  // The application must exist before its palette is set. The fixed palette keeps the expected
  // colours and the golden image independent of the desktop theme.
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    CreateAppearanceManager();
  }
  static void TearDownTestSuite() { FreeAppearanceManager(); }
  void SetUp() override {
    // The time source is shared by the whole process, so the one replaced here is kept and put
    // back in TearDown.
    old = setTimeSource(fakeNow);
    host.resize(240, 120);
    host.show();
  }
  void TearDown() override { setTimeSource(old); }
  TimeSource old = nullptr;
  // Bars made with new belong to the host. Those on a test's stack are destroyed before it and
  // detach themselves.
  QWidget host;
};

TEST(ProgressText, EachKind) {
  struct Case {
    TGraphicProgressBarType type;
    TFraction f;
    Cardinal past;
    const char* text;
  };
  const Case cases[] = {
      {gpbPercent, {50, 200}, 0, "25.00%"},
      {gpbPercent, {300, 200}, 0, "100.00%"},
      {gpbPercent, {5, 0}, 0, "100.00%"},  // no maximum reads as done
      {gpbPercent, {-5, 100}, 0, "0.00%"},
      {gpbPosition, {7, 120}, 0, "7 / 120"},
      {gpbPastTime, {0, 100}, 3723004, "経過: 1:02:03.004"},
      {gpbRestTime, {25, 100}, 10000, "残り: 0:00:30.000"},
      {gpbRestTime, {0, 100}, 10000, "残り: 0:00:00.000"},
      // 3,000,000 ms x 9,999 does not fit 32 bits.
      {gpbRestTime, {1, 10000}, 3000000, "残り: 8332:30:00.000"},
      // Past the maximum nothing is left.
      {gpbRestTime, {150, 100}, 10000, "残り: 0:00:00.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(c.type, c.f, c.past), QString::fromUtf8(c.text)) << c.text;
  }
  // The rest is past x (max - position) / position: 10000 x 75 / 25 = 30000.
  EXPECT_EQ(RestTimeOf(10000, 25, 100), 30000);
  // The largest past time and maximum at position 1: the product stays just under 2^63, so signed
  // 64 bits hold it.
  EXPECT_EQ(RestTimeOf(0xFFFFFFFFu, 1, 0x7FFFFFFF), std::int64_t(0xFFFFFFFFu) * 0x7FFFFFFE);
}

TEST_F(Progress, FillAndClock) {
  TGraphicProgressBar bar(&host);
  bar.setGeometry(0, 0, 104, 18);  // inner width 100
  bar.show();
  gNow = 5000;
  bar.SetPositions(50, 200, 1000);
  // 5000 - 1000 = 4000 ms past, and 4000 x 150 / 50 = 12000 ms left.
  EXPECT_EQ(bar.PastTime(), 4000u);
  EXPECT_EQ(bar.RestTime(), 12000);
  const TColor32 fill = ControlColors().progress;
  // A reference, so the checks after each later change read the redrawn picture.
  const TMemoryGraphic& g = bar.Image();
  EXPECT_EQ(g.GetPixel(2, 3), fill);
  // A quarter of 100 inner pixels is 25: x = 2 to 26, after two frame pixels.
  EXPECT_EQ(g.GetPixel(26, 3), fill);
  EXPECT_EQ(g.GetPixel(27, 3), clBtnFace32);
  EXPECT_EQ(g.GetPixel(0, 0), ControlColors().outerFrame);
  EXPECT_EQ(g.GetPixel(1, 1), ControlColors().innerFrame);
  bar.SetPosition(300);
  EXPECT_EQ(g.GetPixel(101, 3), fill);
  EXPECT_EQ(g.GetPixel(102, 3), ControlColors().innerFrame);
  bar.SetPositionMax(0);
  EXPECT_EQ(bar.Text(), QStringLiteral("100.00%"));
  EXPECT_EQ(g.GetPixel(101, 3), fill);
  // The clock wraps as 32-bit milliseconds do.
  bar.SetStartTime(0xFFFFFF00u);
  gNow = 0x100;
  // Unsigned subtraction: 0x100 - 0xFFFFFF00 is 0x200 modulo 2^32.
  EXPECT_EQ(bar.PastTime(), 0x200u);
  // A 2 x 2 bar keeps a 4 x 4 picture.
  bar.resize(2, 2);
  EXPECT_EQ(g.Width(), 4);
  EXPECT_EQ(g.Height(), 4);
}

TEST_F(Progress, ScreenshotOfTheFourTexts) {
  gNow = 3723004 + 1000;
  TGraphicProgressBar* bars[4];
  for (int i = 0; i < 4; ++i) {
    bars[i] = new TGraphicProgressBar(&host);
    bars[i]->setGeometry(4, 4 + 22 * i, 200, 18);
    bars[i]->show();
    bars[i]->SetPositions(25, 100, 1000);
    // The cast relies on the text types being numbered 0 to 3, with the rest time last.
    bars[i]->SetTextType(TGraphicProgressBarType(i));
  }
  // 3723004 ms past at 25 of 100 leaves three times as much, 11169012 ms.
  EXPECT_EQ(bars[3]->Text(), QStringLiteral("残り: 3:06:09.012"));
  QImage shot = host.grab(QRect(0, 0, 208, 92)).toImage();
  test::expectGolden(shot, "progress_texts.png");
}

TEST_F(Progress, LabelDragsAHundredthAPixel) {
  TGraphicLabel label(&host);
  label.setGeometry(10, 10, 30, 30);
  label.show();
  QImage png(8, 8, QImage::Format_ARGB32);
  png.fill(QColor(0, 0, 0, 255));
  png.setPixelColor(0, 0, QColor(255, 255, 255, 255));
  label.SetImage(png);
  std::vector<Single> reported;
  Single ended = 0;
  // The handler supplies the starting value through its reference parameter.
  label.SetOnBeginDrag([](TGraphicLabel*, Single& p) { p = 1.5f; });
  label.SetOnDrag([&](TGraphicLabel*, Single p) { reported.push_back(p); });
  label.SetOnEndDrag([&](TGraphicLabel*, Single p) { ended = p; });
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(&label, QPoint(42, 5));
  QTest::mouseMove(&label, QPoint(0, 5));
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(42, 5));
  // Two moves give two reports; the release goes to the end handler alone.
  ASSERT_EQ(reported.size(), 2u);
  // 42 - 5 = 37 pixels at 0.01 each, added to 1.5. The move ends outside the 30-pixel label and
  // still counts.
  EXPECT_FLOAT_EQ(reported[0], 1.87f);
  EXPECT_LT(reported[1], 1.5f);
  EXPECT_FLOAT_EQ(ended, 1.87f);
  // Read-only: no reaction.
  label.SetReadOnly(true);
  reported.clear();
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(&label, QPoint(20, 5));
  EXPECT_FALSE(label.Dragging());
  EXPECT_TRUE(reported.empty());
  // The silhouette: dark opaque parts grey, the white corner gone.
  ASSERT_NE(label.ImageDisabled(), nullptr);
  EXPECT_EQ(label.ImageDisabled()->GetPixel(3, 3), clGrayText32);
  EXPECT_EQ(label.ImageDisabled()->GetPixel(0, 0).a, 0);
  label.setEnabled(false);
  const QImage shot = label.grab().toImage();
  EXPECT_EQ(shot.pixelColor(15, 15), QColor(clGrayText32.r, clGrayText32.g, clGrayText32.b));
}

}  // namespace
}  // namespace vg::ui
