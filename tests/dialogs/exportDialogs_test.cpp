// The JPEG and PNG option dialogs on a profile and the save-all-layers dialog: levels and
// qualities, the slider curve, what OK writes back, and the folder and name filters.
#include <gtest/gtest.h>

#include <QTest>

#include "dialogs/dlgSaveAllLayers.h"
#include "dialogs/jpegOpt.h"
#include "modalDriver.h"
#include "ui/uiTestApp.h"

namespace vg::dialogs {
namespace {

// Runs the export option dialogs the way a user would and checks what reaches the caller's value
// and the profile. A test first hands test::whenModal the actions for the form, then calls the
// Show function, which returns true after OK and false after Cancel. SetUp gives each test the
// same profile, but within a test the profile carries over from one dialog to the next, so later
// expectations build on earlier OK clicks.
class ExportDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::uiApp(); }
  void SetUp() override {
    p.jpegQType = 1;
    p.jpegQuality = 90;
    p.jpegQVHigh = 100;
    p.jpegQHigh = 90;
    p.jpegQStd = 75;
    p.jpegQLow = 50;
    p.pngTransparent = true;
  }
  CAppProfile p;
};

TEST_F(ExportDialogs, QualityLevels) {
  struct Case {
    Single q;
    Integer level;
  };
  // The borders lie halfway between neighbouring level qualities, and a tie goes to the better
  // level: (90 + 75) / 2 = 82.5 is still level 1, while 82 is level 2.
  for (const Case& c : {Case{100, 0}, Case{95, 0}, Case{94.5f, 1}, Case{83, 1}, Case{82.5f, 1},
                        Case{82, 2}, Case{63, 2}, Case{62.5f, 2}, Case{62, 3}, Case{10, 3}})
    EXPECT_EQ(GetQualityLevel(p, c.q), c.level) << c.q;
  EXPECT_EQ(GetLevelQuality(p, 0), 100);
  EXPECT_EQ(GetLevelQuality(p, 2), 75);
  // A number that is no level gives 90, which both jpegQuality and jpegQHigh hold here.
  EXPECT_EQ(GetLevelQuality(p, 7), 90);
  EXPECT_FLOAT_EQ(QualitySliderIn(0.5f), 2.5f / 9.0f);
  EXPECT_FLOAT_EQ(QualitySliderIn(0), 0);
  EXPECT_FLOAT_EQ(QualitySliderIn(1), 1);
  // Out undoes In, so a slider position survives the round trip.
  EXPECT_FLOAT_EQ(QualitySliderOut(QualitySliderIn(0.3f)), 0.3f);
  // The slider's centre line is quality 75.
  EXPECT_EQ(Integer(10 + 90 * QualitySliderOut(0.5f) + 0.5f), 75);
}

TEST_F(ExportDialogs, ACustomQualityShowsTheNearestLevel) {
  // Type 4 keeps a free quality. 83 is above 82.5, so the list shows level 1, yet an untouched OK
  // must return 4 and 83 rather than that level's 90.
  p.jpegQType = 4;
  p.jpegQuality = 83;
  p.jpegValSmooth = 0;
  p.jpegUseSmooth = true;
  TJpegSaveOption v;
  test::whenModal<TFormJpegOption>([](TFormJpegOption& f) {
    EXPECT_EQ(f.CmbC->currentIndex(), 1);
    EXPECT_EQ(f.EditQ->text(), "83");
    EXPECT_FALSE(f.ChkG->isChecked());
    f.ButtonOK->click();
  });
  ASSERT_TRUE(ShowJpegOptionDialog(v, p));
  EXPECT_EQ(v.QualityType, 4);
  EXPECT_EQ(v.Quality, 83);
  EXPECT_EQ(p.jpegQType, 4);
  // A smoothing value of 0 counts as off, so OK clears the flag that was set above.
  EXPECT_FALSE(p.jpegUseSmooth);

  p.jpegQuality = 90;
  test::whenModal<TFormJpegOption>([](TFormJpegOption& f) {
    // Choosing a level puts its quality into the edit, here 75 from jpegQStd.
    f.CmbC->setCurrentIndex(2);
    EXPECT_EQ(f.EditQ->text(), "75");
    f.ChkG->setChecked(true);
    f.EditS->setText("20");
    f.ButtonOK->click();
  });
  ASSERT_TRUE(ShowJpegOptionDialog(v, p));
  EXPECT_EQ(v.QualityType, 2);
  EXPECT_EQ(v.Quality, 75);
  EXPECT_EQ(v.Smooth, 20);
  EXPECT_TRUE(v.Grayscale);
  EXPECT_EQ(p.jpegQType, 2);
  EXPECT_TRUE(p.jpegUseSmooth);

  TJpegSaveOption untouched = v;
  test::whenModal<TFormJpegOption>([](TFormJpegOption& f) {
    // Grayscale is not remembered: v still holds true from the last OK, but the box opens
    // unchecked.
    EXPECT_FALSE(f.ChkG->isChecked());
    f.EditQ->setText("60");
    // The link also works the other way: 60 is below the border of 62.5, so the list moves to
    // level 3.
    EXPECT_EQ(f.CmbC->currentIndex(), 3);
    f.ButtonCancel->click();
  });
  EXPECT_FALSE(ShowJpegOptionDialog(v, p));
  EXPECT_EQ(v.Quality, untouched.Quality);
  EXPECT_EQ(p.jpegQType, 2);
}

TEST_F(ExportDialogs, PngShowsTheLastChoice) {
  bool alpha = true;
  test::whenModal<TFormPngOption>([](TFormPngOption& f) {
    EXPECT_TRUE(f.Bpp32Button->isChecked());
    f.Bpp24Button->setChecked(true);
    f.ButtonOK->click();
  });
  ASSERT_TRUE(ShowPngOptionDialog(alpha, p));
  EXPECT_FALSE(alpha);
  EXPECT_FALSE(p.pngTransparent);
  test::whenModal<TFormPngOption>([](TFormPngOption& f) {
    // The 24-bit choice confirmed above is shown again; the switch back to 32 is cancelled and
    // must not reach the profile.
    EXPECT_TRUE(f.Bpp24Button->isChecked());
    f.Bpp32Button->setChecked(true);
    f.ButtonCancel->click();
  });
  EXPECT_FALSE(ShowPngOptionDialog(alpha, p));
  EXPECT_FALSE(p.pngTransparent);
}

TEST_F(ExportDialogs, SaveAllLayers) {
  SSaveAllLayerValue v;
  v.fileName = "picture";
  test::whenModal<TFormSaveAllLayer>([](TFormSaveAllLayer& f) {
    EXPECT_TRUE(f.OutputOnlyVisLayerCheckBox->isChecked());
    // With no folder given yet, OK is disabled.
    EXPECT_FALSE(f.ButtonOK->isEnabled());
    QTest::keyClicks(f.SaveFolderEdit, "C:\\out");
    // The edit drops the colon and the backslash as they are typed.
    EXPECT_EQ(f.SaveFolderEdit->text(), "Cout");
    f.FileHeadEdit->selectAll();
    f.FileHeadEdit->insert("a/b:c");
    EXPECT_EQ(f.FileHeadEdit->text(), "abc");
    // Replacing the folder picker lets the browse button run without a system dialog; its path
    // keeps the slashes.
    f.BrowseFolder = [](QWidget*) { return QStringLiteral("/tmp/layers"); };
    f.BrowseButton->click();
    EXPECT_TRUE(f.ButtonOK->isEnabled());
    f.OutputOnlyVisLayerCheckBox->setChecked(false);
    f.ButtonOK->click();
  });
  ASSERT_TRUE(ShowSaveAllLayerDialog(v));
  EXPECT_EQ(v.FolderPath, "/tmp/layers");
  EXPECT_EQ(v.fileName, "abc");
  EXPECT_FALSE(v.onlyVisibleLayer);
  test::whenModal<TFormSaveAllLayer>([](TFormSaveAllLayer& f) {
    // The dialog starts afresh: neither the folder nor the cleared check box from v is shown
    // again.
    EXPECT_TRUE(f.OutputOnlyVisLayerCheckBox->isChecked());
    EXPECT_EQ(f.SaveFolderEdit->text(), "");
    QTest::keyClick(f.FileHeadEdit, Qt::Key_Return);
    // The form is cancelled if Return left it open; either way the runner must report false and
    // leave v unchanged.
    if (f.isVisible()) f.ButtonCancel->click();
  });
  EXPECT_FALSE(ShowSaveAllLayerDialog(v));
  EXPECT_EQ(v.FolderPath, "/tmp/layers");
}

}  // namespace
}  // namespace vg::dialogs
