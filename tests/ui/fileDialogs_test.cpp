/*
 * Drives the real file dialogs and checks what they hand back. A test first registers a handler
 * with test::onNextFileDialog, then calls an exec function; the handler runs while the dialog is
 * open, reads its state, works its controls and ends it by Return, accept or reject. Results come
 * back through the caller's variables for name, folder, filter index and flag. Those variables
 * start with known values, so a test can tell a result that was written from one left alone.
 */
#include "ui/fileDialogs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QtTest/QTest>

#include <cstdlib>
#include <filesystem>

#include "support/fileDialogDriver.h"
#include "support/tempFiles.h"
#include "ui/previewFileDialog.h"
#include "uiTestApp.h"

namespace vg {
namespace {

class FileDialogsTest : public ::testing::Test {
 protected:
  // Qt needs its application object before a widget is made, so this runs ahead of the test
  // bodies.
  FileDialogsTest() { test::uiApp(); }
  // The separator at the end matters: tests compare this text exactly with the folder the dialog
  // hands back.
  std::string folder() const { return dir.path + '/'; }
  QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }
  // Writes a plain 300 x 200 picture in the format its suffix names. A failed save is reported,
  // but the path is still returned.
  QString picture(const char* name) const {
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(QColor(0x33, 0x66, 0xCC));
    EXPECT_TRUE(img.save(file(name)));
    return file(name);
  }
  // Saves a screenshot of the dialog where VG_SCREENSHOT_DIR names a folder (for a look).
  static void keepScreenshot(QWidget& w, const char* name) {
    if (const char* to = std::getenv("VG_SCREENSHOT_DIR"))
      w.grab().save(QString::fromUtf8(to) + u'/' + QString::fromUtf8(name));
  }

  test::TempDir dir{"vg-dialogs"};
};

TEST_F(FileDialogsTest, DialogsOfEachKindListTheirFiltersAndClass) {
  // Casting the loop counter relies on the kinds being numbered from 0 without gaps.
  for (int k = 0; k < kOpenFilterTypeCount; ++k) {
    const auto kind = TOpenFilterType(k);
    auto d = createFileDialog(kind);
    ASSERT_NE(d, nullptr) << k;
    // The cast gives null for a dialog that is not a preview, which lets the real class be
    // compared with what fileDialogClass promises.
    const bool preview = dynamic_cast<CPrevOpenDialog*>(d.get()) != nullptr;
    const eFileDialogClass c = fileDialogClass(kind);
    EXPECT_EQ(preview, c == eFileDialogClass::PreviewOpen || c == eFileDialogClass::PreviewSave)
        << k;
    EXPECT_EQ(d->acceptMode() == QFileDialog::AcceptSave, isSaveFilterType(kind)) << k;
  }
  // 21 is no kind, so there is no dialog. No handler is registered for the exec call below, which
  // must return false and leave name, folder and index alone.
  EXPECT_EQ(createFileDialog(TOpenFilterType(21)), nullptr);
  std::string name = "kept";
  std::string where = "/kept/";
  Integer index = 4;
  EXPECT_FALSE(execFileDialog(name, TOpenFilterType(21), "a.kxi", &where, &index));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(where, "/kept/");
  EXPECT_EQ(index, 4);
}

TEST_F(FileDialogsTest, ASaveNameFollowsTheChosenFilter) {
  std::string where = folder();
  // Filter indexes count from 1: 3 is JPEG, so the proposed a.kxi is shown as a.jpg, and picking 4
  // turns it into a.png.
  Integer index = 3;
  QString first, afterPick;
  QStringList filters;
  test::onNextFileDialog([&](QFileDialog& d) {
    filters = d.nameFilters();
    first = test::fileNameEdit(d)->text();
    test::pickFilter(d, 4);
    afterPick = test::fileNameEdit(d)->text();
    // The typed name has no extension; the current filter, PNG, supplies it, giving b.png.
    test::typeName(d, QStringLiteral("b"));
    QTest::keyClick(test::fileNameEdit(d), Qt::Key_Return);
  });
  std::string chosen;
  ASSERT_TRUE(execFileDialog(chosen, ofAllImagesW, "a.kxi", &where, &index));
  EXPECT_EQ(filters, QStringList({"Verdigrain (*.kxi)", "BMP (*.bmp)",
                                  "JPEG (*.jpg *.jpeg *.jpe *.jif *.jfif *.jfi)", "PNG (*.png)",
                                  "Photoshop (*.psd)"}));
  EXPECT_EQ(first, QStringLiteral("a.jpg"));
  EXPECT_EQ(afterPick, QStringLiteral("a.png"));
  EXPECT_EQ(chosen, dir.file("b.png"));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(where, folder());
}

TEST_F(FileDialogsTest, AnOpenHandsBackFileFolderWithSeparatorAndFilter) {
  const QString png = picture("open.png");
  std::string where = folder();
  Integer index = 1;
  bool panelFollowed = false;
  test::onNextFileDialog([&](QFileDialog& d) {
    // The index starts at 1 and is changed here, so the 5 checked at the end can only come from
    // the dialog.
    test::pickFilter(d, 5);
    ASSERT_TRUE(test::clickFile(d, png));
    // A cast to a reference throws if the dialog is of another class, so the wrong kind cannot
    // pass unnoticed.
    auto& preview = dynamic_cast<CPrevOpenDialog&>(d);
    panelFollowed = preview.previewEnabled() && preview.previewPath() == png;
    keepScreenshot(d, "open_dialog_png.png");
    // QFileDialog keeps accept protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(&d, "accept");
  });
  std::string chosen;
  ASSERT_TRUE(execFileDialog(chosen, ofAllImagesR, "", &where, &index));
  EXPECT_TRUE(panelFollowed);
  EXPECT_EQ(chosen, png.toStdString());
  EXPECT_EQ(where, folder());
  EXPECT_EQ(where.back(), '/');
  EXPECT_EQ(index, 5);
}

TEST_F(FileDialogsTest, AFileThatVanishesBeforeTheOpenReturnsIsNotTaken) {
  const QString png = picture("vanish.png");
  std::string where = "/somewhere/else/";
  Integer index = 2;
  test::onNextFileDialog([&](QFileDialog& d) {
    // The starting folder is deliberately another one; the dialog must move to the real folder
    // before the picture can be clicked.
    d.setDirectory(QString::fromStdString(dir.path));
    ASSERT_TRUE(test::clickFile(d, png));
    // The finished signal comes after the dialog has accepted the file but before the exec
    // function regains control, so the file is gone when the result is looked at.
    QObject::connect(&d, &QDialog::finished, [&] { QFile::remove(png); });
    QMetaObject::invokeMethod(&d, "accept");
  });
  std::string chosen = "untouched";
  EXPECT_FALSE(execFileDialog(chosen, ofAllImagesR, "", &where, &index));
  EXPECT_EQ(chosen, "untouched");
  EXPECT_EQ(where, "/somewhere/else/");
  EXPECT_EQ(index, 2);
}

TEST_F(FileDialogsTest, TheEventOpenBoxStartsTheReplayPaused) {
  QFile rec(file("take.zv6"));
  ASSERT_TRUE(rec.open(QIODevice::WriteOnly));
  // The content is no real recording: choosing a file here does not depend on what is in it.
  rec.write("not much");
  rec.close();
  std::string where = folder();
  Integer index = 1;
  QRect boxPlace, frameRect;
  QString caption;
  test::onNextFileDialog([&](QFileDialog& d) {
    auto& preview = dynamic_cast<CPrevOpenDialog&>(d);
    QCheckBox* box = preview.frame()->bottomBox();
    ASSERT_NE(box, nullptr);
    boxPlace = box->geometry();
    frameRect = preview.frame()->rect();
    caption = box->text();
    // The point lies inside the 140 x 14 box, near its left end and at half its height.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
    ASSERT_TRUE(test::clickFile(d, file("take.zv6")));
    QMetaObject::invokeMethod(&d, "accept");
  });
  std::string chosen;
  bool paused = false;
  ASSERT_TRUE(execOpenEventDialog(chosen, paused, "", &where, &index));
  EXPECT_EQ(caption, QString::fromUtf8("停止状態で開く(&A)"));
  // The box is placed from the frame's bottom edge: in a frame 252 high its top is at 229.
  EXPECT_EQ(boxPlace, QRect(0, frameRect.height() - 23, 140, 14));
  EXPECT_GE(frameRect.height(), 252);
  EXPECT_TRUE(paused);
  EXPECT_EQ(chosen, file("take.zv6").toStdString());
}

TEST_F(FileDialogsTest, TheEventSaveGivesABareNameTheVersionSixExtension) {
  std::string where = folder();
  QString proposed, caption;
  QStringList filters;
  test::onNextFileDialog([&](QFileDialog& d) {
    auto& preview = dynamic_cast<CPrevOpenDialog&>(d);
    // The name passed in is painting.zv6, but the edit shows it without its extension; the
    // extension comes back when the typed rec is accepted as rec.zv6.
    proposed = test::fileNameEdit(d)->text();
    filters = d.nameFilters();
    QCheckBox* box = preview.frame()->bottomBox();
    caption = box->text();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
    test::typeName(d, QStringLiteral("rec"));
    keepScreenshot(d, "event_save_dialog.png");
    QTest::keyClick(test::fileNameEdit(d), Qt::Key_Return);
  });
  std::string chosen;
  bool protect = false;
  ASSERT_TRUE(execSaveEventDialog(chosen, protect, "painting.zv6", &where));
  EXPECT_EQ(proposed, QStringLiteral("painting"));
  EXPECT_EQ(filters, QStringList{QString::fromUtf8("Verdigrain6 イベント (*.zv6)")});
  EXPECT_EQ(caption, QString::fromUtf8("保護付きイベント(&V)"));
  EXPECT_TRUE(protect);
  EXPECT_EQ(chosen, dir.file("rec.zv6"));
}

TEST_F(FileDialogsTest, ACancelledDialogWritesNothing) {
  std::string where = folder();
  Integer index = 2;
  test::onNextFileDialog([](QFileDialog& d) { QMetaObject::invokeMethod(&d, "reject"); });
  std::string chosen = "as before";
  // Starting from true shows a write of false after the cancel.
  bool flag = true;
  EXPECT_FALSE(execOpenEventDialog(chosen, flag, "", &where, &index));
  EXPECT_EQ(chosen, "as before");
  EXPECT_TRUE(flag);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(where, folder());
}

TEST_F(FileDialogsTest, APlainDialogServesTheSets) {
  std::string where = folder();
  test::onNextFileDialog([&](QFileDialog& d) {
    EXPECT_EQ(dynamic_cast<CPrevOpenDialog*>(&d), nullptr);
    // Here the proposed name keeps its extension in the edit, unlike in the event save dialog, yet
    // a bare typed name still gains .zgs.
    EXPECT_EQ(test::fileNameEdit(d)->text(), QStringLiteral("mine.zgs"));
    test::typeName(d, QStringLiteral("grads"));
    QTest::keyClick(test::fileNameEdit(d), Qt::Key_Return);
  });
  std::string chosen;
  ASSERT_TRUE(execFileDialog(chosen, ofGradientsW, "mine.zgs", &where));
  EXPECT_EQ(chosen, dir.file("grads.zgs"));
}

}  // namespace
}  // namespace vg
