// The preferences dialog over a profile of the test's own: the table loaded into the controls
// and saved back (inverted boxes, bits, radio pairs, the grid colour's opacity, the path check),
// the enabling rules, Initialize, a browse that changes the folder although the dialog is
// cancelled, and a picture of every page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/preferenceDialog.h"
#include "appTestSupport.h"
#include "dialogs/modalDriver.h"
#include "support/fileDialogDriver.h"
#include "ui/colorValue.h"
#include "ui/goldenImage.h"

namespace vg::app {
namespace {

// Opens the dialog on a profile the fixture owns, works its controls by name and reads the profile
// afterwards. The constructor loads the profile into the controls, so a test sets its fields
// before it creates the form; ButtonOK writes them back into the same object. Files the paths
// point to are made in a temporary folder, because a path is checked against the disk when it is
// saved.
class PreferenceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testApp();
    // The undo count, grid size and PresetSaveAsQuit differ from the built-in values (100, 32 and
    // 1), so the Initialize test can see them change.
    profile.undoMax = 10;
    profile.gridSize = {10, 10};
    // The top byte is the opacity, the rest the colour: 0x40 is 64 of 255, about 25 %.
    profile.GridColor = 0x40FF0000u;
    profile.ToolShiftStartTime = 250;
    profile.mouseMBtnFunc = 0;
    profile.PresetSaveAsQuit = 0;
  }
  // Creates an empty file and returns its full path; the folder must already exist. It uses EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  QString touch(const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  QTemporaryDir dir;
  CAppProfile profile;
};

TEST_F(PreferenceDialogTest, TheTableLoadsEachFieldAsItsControlShowsItAndSavesItBack) {
  profile.GridColor = 0x00336699u;
  profile.DrawToolCursor = 2;
  profile.OtherToolCursor = 1;
  profile.ToolFindNext = true;
  profile.silentFileIO = true;
  profile.UseRBtnPicker = true;
  profile.EnbAutoSize = 15;
  profile.FileIODir = 2;
  profile.tabletType = 1;
  profile.DrawToolMode = true;
  profile.mouseMBtnFunc = 4;
  TFormPreference form(profile);
  // Opacity 0 is shown as 50 %, so OK changes this colour even if nobody touched the field.
  EXPECT_EQ(form.number("NumGridOpaque").Value(), 50.0f);
  // The pair has two buttons, so the value 2 loads as this one and is saved as 0 below.
  EXPECT_TRUE(form.radio("RadDrawCursorS")->isChecked());
  EXPECT_FALSE(form.radio("RadDrawCursorP")->isChecked());
  EXPECT_TRUE(form.radio("RadOtherCursorE")->isChecked());
  // An inverted box: true in the profile shows as unchecked and is saved as true again.
  EXPECT_FALSE(form.check("ChkToolFindNext")->isChecked());
  EXPECT_FALSE(form.check("ChkSaveConfirm")->isChecked());
  EXPECT_TRUE(form.check("ChkRightButton")->isChecked());
  // 15 is 8 + 4 + 2 + 1. The three boxes stand for the bits 1, 2 and 4, so all are checked and 7
  // comes back.
  EXPECT_TRUE(form.check("ChkAutoSize")->isChecked());
  EXPECT_TRUE(form.check("ChkAutoSizeOnlyEvent")->isChecked());
  EXPECT_TRUE(form.check("ChkAutoSizeOnlyZoomOut")->isChecked());
  // FileIODir holds bits too: 2 checks the second box and leaves the first one clear.
  EXPECT_FALSE(form.check("ChkPriorityFilePath")->isChecked());
  EXPECT_TRUE(form.check("ChkImageIOOtherPath")->isChecked());
  EXPECT_TRUE(form.RadTabletTypeOther->isChecked());
  EXPECT_TRUE(form.RadTabletCoordinateTablet->isChecked());
  EXPECT_EQ(form.combo("CmbMButtonProc")->currentText(), QString::fromUtf16(u"グラデーション"));
  // The undo count typed as 10.7 is stored truncated.
  vg::test::typeInto(form.numberEdit("NumUndo"), "10.7");
  form.ButtonOK->click();
  EXPECT_EQ(profile.GridColor, 0x80336699u);  // trunc(50 × 2.55 + 0.5) = 128
  EXPECT_EQ(profile.DrawToolCursor, 0);
  EXPECT_EQ(profile.OtherToolCursor, 1);
  EXPECT_TRUE(profile.ToolFindNext);
  EXPECT_TRUE(profile.silentFileIO);
  EXPECT_EQ(profile.EnbAutoSize, 7u);  // bit 8 has no box
  EXPECT_EQ(profile.FileIODir, 2u);
  EXPECT_EQ(profile.undoMax, 10);
  EXPECT_EQ(profile.tabletType, 1);
  EXPECT_TRUE(profile.DrawToolMode);
  EXPECT_EQ(profile.mouseMBtnFunc, 4);
}

TEST_F(PreferenceDialogTest, APresetPathIsSavedWithItsKindsExtensionOnlyWhenThatFileExists) {
  const QString pmt = touch(QStringLiteral("brushes.pmt"));
  // What is typed, as a name in the temporary folder, and the path expected in the profile. For
  // example brushes.txt becomes brushes.pmt, which exists and is saved; missing.txt becomes
  // missing.pmt, which does not, and the result is empty.
  struct Case {
    const char* typed;
    QString saved;
  } cases[] = {{"brushes.txt", pmt},
               {"brushes", pmt},
               {"brushes.PMT", QString()},  // no such file under that name
               {"missing.txt", QString()},
               {"", QString()}};
  for (const Case& c : cases) {
    // A value that is neither result, to show that a refused path clears the old one instead of
    // leaving it.
    profile.brushFile = QStringLiteral("before");
    TFormPreference form(profile);
    // An empty name has to skip filePath, which would return the folder itself and not an empty
    // text.
    form.pathEdit("EdtPMT")->setText(*c.typed ? dir.filePath(QString::fromUtf8(c.typed))
                                              : QString());
    form.ButtonOK->click();
    EXPECT_EQ(profile.brushFile, c.saved) << c.typed;
  }
  // The dot belongs to the folder name, and there is no folder a.b, so the result is empty.
  EXPECT_EQ(checkedPresetPath(dir.filePath(QStringLiteral("a.b/brushes")), ofPenMethodsR),
            QString());
  // The extension of another kind is replaced as well: .zpl becomes .pmt for a brush set.
  EXPECT_EQ(checkedPresetPath(dir.filePath(QStringLiteral("brushes.zpl")), ofPenMethodsR), pmt);
}

TEST_F(PreferenceDialogTest, BoxesEnableTheControlsThatDependOnThem) {
  profile.DrawToolCursor = 0;
  profile.BrushGhost = false;
  profile.EnbAutoSize = 0;
  profile.UseLastFile = true;
  TFormPreference form(profile);
  // Before any click: the rules must already hold for the values the constructor loaded.
  EXPECT_TRUE(form.pathEdit("EdtCursorPath")->isEnabled());
  EXPECT_FALSE(form.check("ChkGhostCenter")->isEnabled());
  EXPECT_FALSE(form.check("ChkAutoSizeOnlyEvent")->isEnabled());
  EXPECT_FALSE(form.pathEdit("EdtZTS")->isEnabled());
  EXPECT_FALSE(form.browseButton("BtnPMT")->isEnabled());
  // Each of the four clicks turns one starting state round, so the checks below expect the
  // opposite of those above.
  form.radio("RadDrawCursorP")->click();
  form.check("ChkBrushGhost")->click();
  form.check("ChkAutoSize")->click();
  form.check("ChkUseLastFile")->click();
  EXPECT_FALSE(form.pathEdit("EdtCursorPath")->isEnabled());
  EXPECT_FALSE(form.browseButton("BtnCursorPath")->isEnabled());
  EXPECT_TRUE(form.check("ChkGhostCenter")->isEnabled());
  EXPECT_TRUE(form.check("ChkAutoSizeOnlyZoomOut")->isEnabled());
  EXPECT_TRUE(form.pathEdit("EdtZTS")->isEnabled());
  EXPECT_TRUE(form.browseButton("BtnPMT")->isEnabled());
  // The hidden box of the old option view is still loaded and saved.
  EXPECT_FALSE(form.check("ChkUseOldOptionView")->isVisible());
}

TEST_F(PreferenceDialogTest, InitializeThenOkStoresTheBuiltInValuesAndKeepsTabletAndOpacity) {
  profile.tabletType = 1;
  profile.tabletTypeAuto = true;
  profile.DrawToolMode = true;
  profile.UseGesture = true;
  profile.ToolFindNext = false;
  profile.UseOldOptionView = true;
  // 0x4D is 77, and 30 × 2.55 + 0.5 is 77 again, so the opacity survives the trip through per cent
  // unchanged.
  profile.GridColor = 0x4D00FF00u;  // 30 %
  const QString pmt = touch(QStringLiteral("b.pmt"));
  // An existing .pmt file would pass the path check on OK, so an empty path afterwards shows that
  // Initialize cleared it.
  profile.brushFile = pmt;
  profile.CursorFile = pmt;
  TFormPreference form(profile);
  form.BtnInitialize->click();
  form.ButtonOK->click();
  EXPECT_EQ(profile.undoMax, 100);
  EXPECT_EQ(profile.gridSize.x, 32);
  EXPECT_EQ(profile.gridSize.y, 32);
  EXPECT_EQ(profile.ToolShiftStartTime, 250u);
  EXPECT_EQ(profile.GridColor, 0x4D000000u);  // black at the kept 30 %
  EXPECT_EQ(profile.DrawToolCursor, 1);
  EXPECT_EQ(profile.OtherToolCursor, 0);
  EXPECT_EQ(profile.PresetSaveAsQuit, 1);
  EXPECT_EQ(profile.mouseMBtnFunc, 0);
  EXPECT_TRUE(profile.ToolFindNext);  // its box unchecked
  EXPECT_TRUE(profile.silentFileIO);  // likewise
  EXPECT_FALSE(profile.UseOldOptionView);
  EXPECT_TRUE(profile.UseLastFile);
  EXPECT_EQ(profile.FileIODir, 1u);
  EXPECT_EQ(profile.EnbAutoSize, 0u);
  // Goes through the table's member pointers, so a path row added there is checked too; the
  // control's name tells which row failed.
  for (const SPrefPathRow& row : kPrefPaths)
    EXPECT_TRUE((profile.*row.path).isEmpty()) << row.control;
  // The tablet and gesture settings set above are not reset by Initialize.
  EXPECT_EQ(profile.tabletType, 1);
  EXPECT_TRUE(profile.tabletTypeAuto);
  EXPECT_TRUE(profile.DrawToolMode);
  EXPECT_TRUE(profile.UseGesture);
}

TEST_F(PreferenceDialogTest, CancelAfterBrowsingAPaletteKeepsTheFileButNotTheFolder) {
  QDir(dir.path()).mkdir(QStringLiteral("pal"));
  const QString chosen = touch(QStringLiteral("pal/colours.zpl"));
  profile.palFile = QStringLiteral("/nowhere/old.zpl");
  profile.palPath = dir.path() + u'/';
  TFormPreference form(profile);
  // Must be set up before the click, which does not return until the file dialog has closed.
  vg::test::onNextFileDialog([chosen](QFileDialog& d) {
    d.selectFile(chosen);
    // Queued, so the dialog accepts from its own event loop after this callback has returned.
    QMetaObject::invokeMethod(&d, "accept", Qt::QueuedConnection);
  });
  form.browseButton("BtnZPL")->click();
  EXPECT_EQ(form.pathEdit("EdtZPL")->text(), chosen);
  form.ButtonCancel->click();
  EXPECT_EQ(profile.palFile, QStringLiteral("/nowhere/old.zpl"));
  // Browsing wrote the folder to the profile at once, so Cancel only drops the file. cleanPath
  // evens out a trailing slash.
  EXPECT_EQ(QDir::cleanPath(profile.palPath), QDir::cleanPath(dir.filePath(QStringLiteral("pal"))));
}

TEST_F(PreferenceDialogTest, EveryPageAsTheListShowsIt) {
  // Fixes values that show on the pages, so the pictures do not depend on the profile's defaults.
  profile.BrushGhost = true;
  profile.ShowGhostCenter = true;
  profile.showScrollBar = true;
  profile.GridColor = 0x80000000u;
  profile.DrawToolCursor = 1;
  TFormPreference form(profile);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // In the order of the page list, since the row number picks the picture.
  static const char* const kShots[kPrefPageCount] = {
      "preferences_tool.png",   "preferences_palette.png", "preferences_cursor.png",
      "preferences_canvas.png", "preferences_file.png",    "preferences_tablet.png",
      "preferences_preset.png"};
  for (int page = 0; page < kPrefPageCount; ++page) {
    const QRect item = form.LstPage->visualItemRect(form.LstPage->item(page));
    // visualItemRect is in viewport coordinates, and the viewport is what receives an item view's
    // mouse events.
    QTest::mouseClick(form.LstPage->viewport(), Qt::LeftButton, {}, item.center());
    // Stops here if the click did not switch the page, as the comparison would then use the wrong
    // page's picture.
    ASSERT_EQ(form.PrefPageControl->currentIndex(), page);
    vg::test::expectGolden(form.grab().toImage(), kShots[page]);
  }
}

}  // namespace
}  // namespace vg::app
