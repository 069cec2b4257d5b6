// Track bars: positions under the pointer, the position property, and the labelled bar's
// layout and colours.
#include "ui/trackBar.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "ui/appearanceManager.h"
#include "ui/theme.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

class TrackBars : public ::testing::Test {
 protected:
  // Runs once for the suite. QApplication must exist before setPalette, and the palette is set
  // before the manager is created, so the colours do not depend on the desktop's own.
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    CreateAppearanceManager();
  }
  // The bars are locals of the tests, so none is left when the manager they draw with is freed.
  static void TearDownTestSuite() { FreeAppearanceManager(); }
};

TEST_F(TrackBars, PointToPositionTables) {
  struct Case {
    TGraphicTrackbarOrientation o;
    TGraphicTrackbarAlignRot rot;
    Integer w, h, x, y;
    Single plain, labelled;
  };
  // The horizontal rows fit (x - 3) / (109 - 9): x = 4 gives 0.01 and x = 150 gives 1.47, which
  // the plain bar cuts to 1. The vertical rows run upwards as (105 - y) / 102, so y = 156 gives
  // -0.5, cut to 0. On a dial the side named by the second field reads 0.5.
  const Case cases[] = {
      {gtHorizontal, gtTop, 109, 12, 3, 5, 0, 0},
      {gtHorizontal, gtTop, 109, 12, 4, 5, 0.01f, 0.01f},
      {gtHorizontal, gtTop, 109, 12, 103, 5, 1, 1},
      {gtHorizontal, gtTop, 109, 12, 150, 5, 1, 1.47f},  // the labelled bar is unbounded
      {gtVertical, gtTop, 12, 109, 5, 3, 1, 1},
      {gtVertical, gtTop, 12, 109, 5, 4, 101.0f / 102, 101.0f / 102},
      {gtVertical, gtTop, 12, 109, 5, 105, 0, 0},
      {gtVertical, gtTop, 12, 109, 5, 156, 0, -0.5f},
      {gtClockWise, gtTop, 42, 42, 21, 2, 0.5f, 0.5f},  // straight above the centre
      {gtClockWise, gtTop, 42, 42, 40, 21, 0.75f, 0.75f},
      {gtClockWise, gtTop, 42, 42, 2, 21, 0.25f, 0.25f},
      {gtCounterClockWise, gtTop, 42, 42, 40, 21, 0.75f, 0.75f},
      {gtClockWise, gtRight, 42, 42, 40, 21, 0.5f, 0.5f},
      {gtClockWise, gtBottom, 42, 42, 21, 40, 0.5f, 0.5f},
      {gtClockWise, gtLeft, 42, 42, 2, 21, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    TGraphicTrackbar plain;
    TLabeledGraphicTrackbar labelled;
    for (TGraphicTrackbar* bar :
         {static_cast<TGraphicTrackbar*>(&plain), static_cast<TGraphicTrackbar*>(&labelled)}) {
      bar->resize(c.w, c.h);
      bar->SetOrientation(c.o);
      bar->SetAlignRot(c.rot);
    }
    EXPECT_NEAR(plain.PointToPosition(c.x, c.y), c.plain, 1e-6) << c.o << " " << c.x << "," << c.y;
    EXPECT_NEAR(labelled.PointToPosition(c.x, c.y), c.labelled, 1e-6)
        << c.o << " " << c.x << "," << c.y;
  }
  // Straight below the centre of a gtTop dial: 0 or 1.
  TGraphicTrackbar dial;
  dial.resize(42, 42);
  dial.SetOrientation(gtClockWise);
  // The two ends of the dial's range meet here, so a tiny rounding difference in the angle may
  // give either end; both are accepted.
  const Single below = dial.PointToPosition(21, 40);
  EXPECT_TRUE(below < 1e-6 || below > 1 - 1e-6) << below;
}

TEST_F(TrackBars, PositionIsClampedFilteredAndQuiet) {
  TGraphicTrackbar bar;
  bar.resize(109, 12);
  int changes = 0;
  bar.SetOnChange([&](QObject*) { ++changes; });
  bar.SetPosition(1.5f);
  EXPECT_EQ(bar.GetPosition(), 1.0f);
  EXPECT_EQ(changes, 1);
  bar.SetPosition(1.5f);  // the same result: nothing
  EXPECT_EQ(changes, 1);
  bar.SetPosition(-2);
  EXPECT_EQ(bar.GetPosition(), 0.0f);
  bar.SetOnInFilter([](QObject*, Single& p) { p = p / 2; });
  // The in filter works on the way into SetPosition and the out filter on the way out of
  // GetPosition: 0.5 is stored as 0.25 and read as 2.5. The result of the out filter is not
  // clamped to 1.
  bar.SetOnOutFilter([](QObject*, Single& p) { p = p * 10; });
  bar.SetPosition(0.5f);
  EXPECT_FLOAT_EQ(bar.GetPosition(), 2.5f);
  // The thumb is drawn at the unfiltered position 0.25: x = Trunc(0.25 * (109 - 9) + 0.5) = 25.
  TMemoryGraphic& thumb = AppearanceManager->GetPosImage(tpBottomInner);
  EXPECT_EQ(bar.Surface().GetPixel(25 + 4, 2 + 8), thumb.GetPixel(4, 8));
}

TEST_F(TrackBars, LabelledBarLayout) {
  TLabeledGraphicTrackbar bar;
  bar.resize(149, 21);
  QImage icon(16, 16, QImage::Format_RGB32);
  icon.fill(qRgb(1, 2, 3));
  // The 16 pixel wide icon pushes the bar to the right: the fill starts at x = 20 here, and at x =
  // 4 on a bar without an icon.
  bar.SetIconImage(icon);
  bar.SetPosition(1);
  const TMemoryGraphic& s = bar.Surface();
  // The frame runs from x = 19 to x = 141 (its bottom row at y = 15); the bar from x = 20.
  EXPECT_EQ(s.GetPixel(19, 15), clWindowFrame32);
  EXPECT_EQ(s.GetPixel(141, 15), clWindowFrame32);
  EXPECT_NE(s.GetPixel(142, 15), clWindowFrame32);
  EXPECT_NE(s.GetPixel(18, 15), clWindowFrame32);
  EXPECT_EQ(s.GetPixel(5, 5).b, 3);  // the icon at (0, 1)
  EXPECT_EQ(s.GetPixel(5, 0), clBtnFace32);
  EXPECT_NE(s.GetPixel(20, 12), clBtnFace32);  // filled

  // A press on the icon neither moves the bar nor notifies.
  int changes = 0;
  bar.SetOnChange([&](QObject*) { ++changes; });
  bar.SetPosition(0.5f);
  // SetPosition itself notifies, so the count starts again from 0 and what follows counts the
  // mouse presses alone.
  changes = 0;
  QMouseEvent onIcon(QEvent::MouseButtonPress, QPointF(8, 8), QPointF(8, 8), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
  bar.show();
  QCoreApplication::sendEvent(&bar, &onIcon);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(bar.GetPosition(), 0.5f);
  EXPECT_FALSE(bar.Down());
  // x = 60 is on the bar but left of its middle, so this press changes the position from 0.5 and
  // notifies once.
  QMouseEvent onBar(QEvent::MouseButtonPress, QPointF(60, 8), QPointF(60, 8), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &onBar);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(bar.Down());

  struct Size {
    Integer w, h;
    bool empty;
  };
  // 23 x 21 is the smallest size at which the bar is drawn; one pixel less either way leaves plain
  // button face. Position 1 gives a drawn bar a fill for the scan to find.
  for (const Size& c : {Size{22, 21, true}, Size{23, 20, true}, Size{23, 21, false}}) {
    TLabeledGraphicTrackbar small;
    small.resize(c.w, c.h);
    small.SetPosition(1);
    bool allFace = true;
    for (Integer y = 0; y < c.h; ++y) {
      for (Integer x = 0; x < c.w; ++x) allFace &= small.Surface().GetPixel(x, y) == clBtnFace32;
    }
    EXPECT_EQ(allFace, c.empty) << c.w << " x " << c.h;
  }
}

TEST_F(TrackBars, BarColoursFollowTheGradationType) {
  TLabeledGraphicTrackbar bar;
  bar.resize(149, 21);
  bar.SetPosition(1);
  const TColor32 before = bar.Surface().GetPixel(10, 12);
  const TColor32 red = TColor32::fromBgra(0xFFFF0000);
  bar.SetBarColor1(red);
  EXPECT_EQ(bar.Surface().GetPixel(10, 12), before);  // the corners keep their colours
  // Setting a gradation type takes the corner colours from the bar colours again, which
  // SetBarColor1 alone did not do. Going through GradHorizontal first makes the second call a real
  // change of type, whatever type the bar started with.
  bar.SetGradationType(GradHorizontal);
  bar.SetGradationType(GradVertical);
  EXPECT_EQ(bar.Surface().GetPixel(4, 12), red);  // left column of the fill: BarColor1
}

}  // namespace
}  // namespace vg::ui
