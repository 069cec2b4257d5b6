// The canvas size and resolution dialogs through their fields: percent, relative and physical
// sizes kept with their unit and rounded once, the anchor cells, the aspect link, and the
// runners' answers (a changed anchor alone or nothing changed is no change).
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "dialogs/dlgResolution.h"
#include "dialogs/dlgSize.h"
#include "modalDriver.h"
#include "ui/goldenImage.h"
#include "ui/uiTestApp.h"

namespace vg::dialogs {
namespace {

// Drives the two size dialogs by typing into their fields and reading back the requested value,
// the rounded pixel size and the text of the other fields. A form must be given its current size
// and resolution through InitValues before anything is typed, because percentages, offsets and
// ranges are worked out from them. The later tests go through the blocking runners, where a queued
// callback plays the user and the value passed in changes only when the runner answers true. The
// last test compares both dialogs with stored images.
class SizeDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::uiApp(); }
  // Selecting everything first makes the new text replace the old. The keys arrive one at a time,
  // so the form also reacts to each intermediate value, such as 1 and 15 on the way to 150.
  static void type(QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromLatin1(text));
  }
};

TEST_F(SizeDialogs, PercentSidesFollowTheCurrentSize) {
  TFormImageSize f;
  f.InitValues(1000, 800, 350);
  // The pixel limits are 8 and 10000, so for a width of 1000 the percentage may run from 0.8 to
  // 1000.
  EXPECT_FLOAT_EQ(f.NumWidth.ValueMin(), 0.8f);
  EXPECT_FLOAT_EQ(f.NumWidth.ValueMax(), 1000.0f);
  EXPECT_EQ(f.EdtWidth->text(), "100");
  type(f.EdtWidth, "150");
  EXPECT_EQ(f.RequestWidth(), 1500.0f);
  EXPECT_EQ(f.GetNewWidth(), 1500);
  EXPECT_EQ(f.EdtPixelW->text(), "1500");

  TFormImageSize g;
  g.InitValues(1001, 800, 350);
  type(g.EdtWidth, "150");
  // The request keeps the fraction, 1001 * 1.5 = 1501.5; only GetNewWidth rounds it, up to 1502.
  EXPECT_EQ(g.RequestWidth(), 1501.5f);
  EXPECT_EQ(g.GetNewWidth(), 1502);
}

TEST_F(SizeDialogs, RelativeModeOffsetsEveryField) {
  TFormImageSize f;
  f.InitValues(1000, 800, 350);
  f.ChkRelation->setChecked(true);
  // The same limits of 8 and 10000 as offsets from the current side: 8 - 1000 = -992 and 10000 -
  // 1000 = 9000 for the width, -792 and 9200 for the height of 800.
  EXPECT_EQ(f.NumPixelW.ValueMin(), -992.0f);
  EXPECT_EQ(f.NumPixelW.ValueMax(), 9000.0f);
  EXPECT_EQ(f.NumPixelH.ValueMin(), -792.0f);
  EXPECT_EQ(f.NumPixelH.ValueMax(), 9200.0f);
  EXPECT_EQ(f.EdtPixelW->text(), "0");
  EXPECT_EQ(f.EdtWidth->text(), "0");
  type(f.EdtPixelW, "200");
  EXPECT_EQ(f.GetNewWidth(), 1200);
  EXPECT_EQ(f.EdtWidth->text(), "20");  // percent above the current size
  // Leaving relative mode keeps the size and only rewrites the fields as absolute values: 1000 +
  // 200 pixels, or 120 percent.
  f.ChkRelation->setChecked(false);
  EXPECT_EQ(f.EdtPixelW->text(), "1200");
  EXPECT_EQ(f.EdtWidth->text(), "120");
  EXPECT_EQ(f.GetNewHeight(), 800);
}

TEST_F(SizeDialogs, APhysicalSizeKeepsItsUnitUntilTheEnd) {
  TFormImageSize f;
  f.InitValues(1000, 800, 350);
  f.CmbWidth->setCurrentIndex(2);  // cm
  type(f.EdtWidth, "10");
  EXPECT_EQ(f.RequestWidthUnit(), utcm);
  // Changing the unit by itself only converts the text; the request stays the 10 cm that were
  // typed, so switching back and forth adds no rounding error.
  f.CmbWidth->setCurrentIndex(3);  // mm
  EXPECT_EQ(f.EdtWidth->text(), "100");
  EXPECT_EQ(f.RequestWidthUnit(), utcm);
  // 10 cm / 2.54 * 350 = 1377.95, rounded to 1378.
  EXPECT_EQ(f.GetNewWidth(), 1378);
  f.CmbWidth->setCurrentIndex(0);
  EXPECT_EQ(f.EdtWidth->text(), "137.8");
  EXPECT_EQ(f.GetNewWidth(), 1378);
}

TEST_F(SizeDialogs, AnchorCellsAndPicking) {
  TSizePositionControl c;
  c.resize(100, 100);
  const auto& r = c.PositionRects();
  // A frame of 2 pixels on each side leaves 96, so the three cells are 32 wide and start at 2, 34
  // and 66. The cells are numbered row by row, and x1 and y1 lie just outside a cell.
  EXPECT_EQ(r[0].x0, 2);
  EXPECT_EQ(r[1].x0, 34);
  EXPECT_EQ(r[2].x0, 66);
  EXPECT_EQ(r[2].x1, 98);
  EXPECT_EQ(r[3].y0, 34);
  EXPECT_EQ(r[8].y1, 98);
  EXPECT_EQ(c.Position(), ispCenterMiddle);
  // Only the left button picks a cell, so the anchor stays at its initial centre.
  QTest::mouseClick(&c, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(c.Position(), ispCenterMiddle);
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(c.Position(), ispLeftTop);
  // 97 is the last column inside the right cells and 66 the first row of the bottom ones, so this
  // tests both edges of the cell.
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(97, 66));
  EXPECT_EQ(c.Position(), ispRightBottom);
  // The frame belongs to no cell.
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(50, 1));
  // 98 is the exclusive right edge, one pixel past the last cell, so the anchor is kept.
  QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(98, 50));
  EXPECT_EQ(c.Position(), ispRightBottom);
}

TEST_F(SizeDialogs, ImageSizeRunnerAnswersOnlyASizeChange) {
  TImageSizeValue v{1000, 800, ispCenterMiddle};
  test::whenModal<TFormImageSize>([](TFormImageSize& f) {
    QTest::mouseClick(f.FPosition, Qt::LeftButton, {}, QPoint(8, 8));
    f.ButtonOK->click();
  });
  EXPECT_FALSE(ShowImageSizeDialog(v, 350));
  // The answer is false, so the anchor picked in the dialog is not handed back either.
  EXPECT_EQ(v.Position, ispCenterMiddle);

  test::whenModal<TFormImageSize>([](TFormImageSize& f) {
    f.CmbWidth->setCurrentIndex(3);
    f.EdtWidth->setFocus();
    f.EdtWidth->selectAll();
    QTest::keyClicks(f.EdtWidth, "100");
    QTest::mouseClick(f.FPosition, Qt::LeftButton, {}, QPoint(8, 8));
    test::keepShot(f, "image_size_mm");
    // Enter in a size field confirms the dialog here, in contrast to the number edits of the ruler
    // options.
    QTest::keyClick(f.EdtWidth, Qt::Key_Return);
  });
  EXPECT_TRUE(ShowImageSizeDialog(v, 350));
  // 100 mm at 350 dots per inch is 1378 pixels; with the size changed, the new anchor is returned
  // as well.
  EXPECT_EQ(v.Width, 1378);
  EXPECT_EQ(v.Height, 800);
  EXPECT_EQ(v.Position, ispLeftTop);

  test::whenModal<TFormImageSize>([](TFormImageSize& f) {
    type(f.EdtPixelW, "10");
    f.ButtonCancel->click();
  });
  // This run opens with the result of the previous one, and cancelling must leave that 1378 in
  // place.
  EXPECT_FALSE(ShowImageSizeDialog(v, 350));
  EXPECT_EQ(v.Width, 1378);
}

TEST_F(SizeDialogs, ResolutionConvertsPhysicalSidesAtTheNewResolution) {
  TFormResolution f;
  f.InitValues(1000, 500, 72);
  f.CmbWidth->setCurrentIndex(1);
  f.CmbHeight->setCurrentIndex(1);
  // In inches the sides are 1000 / 72 = 13.889 and 500 / 72 = 6.9444.
  EXPECT_EQ(f.EdtWidth->text(), "13.889");
  EXPECT_EQ(f.EdtHeight->text(), "6.9444");
  type(f.EdtResolution, "144");
  // The inches stay fixed while the resolution doubles from 72 to 144, so the pixels double too.
  EXPECT_EQ(f.GetNewWidth(), 2000);
  EXPECT_EQ(f.GetNewHeight(), 1000);
  EXPECT_EQ(f.GetNewResolution(), 144);
  EXPECT_EQ(f.EdtPixelW->text(), "2000");

  // Percent sides keep their pixels.
  TFormResolution g;
  g.InitValues(1000, 500, 72);
  type(g.EdtResolution, "300");
  EXPECT_EQ(g.GetNewWidth(), 1000);
  EXPECT_EQ(g.GetNewHeight(), 500);
  EXPECT_EQ(g.GetNewResolution(), 300);
}

TEST_F(SizeDialogs, APercentSidesPixelFieldFollowsTheResolution) {
  TFormResolution f;
  f.InitValues(1000, 500, 100);
  f.CmbWidth->setCurrentIndex(1);
  type(f.EdtWidth, "5");  // inches: 500 pixels at 100
  EXPECT_EQ(f.EdtPixelW->text(), "500");
  // Showing percent does not turn the request into percent: it is still 5 inches, which is why 200
  // dots per inch gives 1000 pixels and the percentage moves from 50 to 100.
  f.CmbWidth->setCurrentIndex(0);
  EXPECT_EQ(f.EdtWidth->text(), "50");
  type(f.EdtResolution, "200");
  EXPECT_EQ(f.GetNewWidth(), 1000);
  EXPECT_EQ(f.EdtPixelW->text(), "1000");
  EXPECT_EQ(f.EdtWidth->text(), "100");
}

TEST_F(SizeDialogs, AspectLinkNarrowsTheRangesAndFollowsTheOtherSide) {
  TFormResolution f;
  f.InitValues(1000, 500, 72);
  f.ChkConstraint->setChecked(true);
  // Pasted whole: typed key by key, the first digit would meet the narrowed minimum.
  f.EdtPixelW->setText("2000");
  // At a ratio of 2 to 1 both sides must stay between 8 and 10000. The height's minimum of 8 lifts
  // the width's to 16, and the width's maximum of 10000 lowers the height's to 5000.
  EXPECT_EQ(f.NumPixelW.ValueMin(), 16.0f);
  EXPECT_EQ(f.NumPixelW.ValueMax(), 10000.0f);
  EXPECT_EQ(f.NumPixelH.ValueMin(), 8.0f);
  EXPECT_EQ(f.NumPixelH.ValueMax(), 5000.0f);
  EXPECT_EQ(f.EdtPixelH->text(), "1000");
  EXPECT_EQ(f.GetNewHeight(), 1000);
  EXPECT_EQ(f.EdtHeight->text(), "200");
}

TEST_F(SizeDialogs, ResolutionRunner) {
  // One run of the dialog: the value it opens with, what the user does, the expected answer and
  // the value expected afterwards.
  struct Case {
    const char* name;
    TResolutionValue in;
    std::function<void(TFormResolution&)> act;
    bool answer;
    TResolutionValue out;
  };
  // A resolution of 1200 is cut to 600 as the dialog opens, so confirming it untouched still
  // counts as a change.
  const Case cases[] = {
      {"nothing changed", {1000, 500, 350}, [](TFormResolution&) {}, false, {1000, 500, 350}},
      {"clamped on opening", {1000, 500, 1200}, [](TFormResolution&) {}, true, {1000, 500, 600}},
      {"cancelled",
       {1000, 500, 350},
       [](TFormResolution& f) {
         type(f.EdtResolution, "100");
         f.ButtonCancel->click();
       },
       false,
       {1000, 500, 350}},
      {"size in inches",
       {1000, 500, 72},
       [](TFormResolution& f) {
         f.CmbWidth->setCurrentIndex(1);
         f.CmbHeight->setCurrentIndex(1);
         type(f.EdtResolution, "144");
       },
       true,
       {2000, 1000, 144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runner writes into its argument, so each case works on a copy and its input stays
    // intact.
    TResolutionValue v = c.in;
    test::whenModal<TFormResolution>([&c](TFormResolution& f) {
      c.act(f);
      // A case that cancels has already closed the form; the others are confirmed here so that the
      // runner returns.
      if (f.isVisible()) f.ButtonOK->click();
    });
    EXPECT_EQ(ShowResolutionDialog(v), c.answer);
    EXPECT_EQ(v.Width, c.out.Width);
    EXPECT_EQ(v.Height, c.out.Height);
    EXPECT_EQ(v.Resolution, c.out.Resolution);
  }
}

TEST_F(SizeDialogs, Screens) {
  // Set before the forms are built, so that their colours match the stored images whatever the
  // desktop theme.
  test::uiApp().setPalette(test::fixedPalette());
  TFormImageSize a;
  a.InitValues(1000, 800, 350);
  a.CmbWidth->setCurrentIndex(3);
  type(a.EdtWidth, "100");
  QTest::mouseClick(a.FPosition, Qt::LeftButton, {}, QPoint(60, 20));
  test::keepShot(a, "image_size");
  test::expectGolden(a.grab().toImage(), "image_size.png");
  TFormResolution b;
  b.InitValues(1000, 500, 72);
  b.CmbWidth->setCurrentIndex(1);
  b.CmbHeight->setCurrentIndex(1);
  b.ChkConstraint->setChecked(true);
  type(b.EdtResolution, "144");
  test::keepShot(b, "resolution");
  test::expectGolden(b.grab().toImage(), "resolution.png");
}

}  // namespace
}  // namespace vg::dialogs
