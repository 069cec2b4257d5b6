// The whole program headless: start-up, the main window, a new document saved as a picture,
// and a normal exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

#include "app/mainForm.h"
#include "app/mainSequence.h"
#include "appTestSupport.h"
#include "newDocumentAnswer.h"
#include "pngOptionAnswer.h"
#include "files/imageFile.h"

namespace vg::app {
namespace {

// Drives the program from a callback given to runApplication, which makes one document and saves
// it in a temporary folder. The callback leaves its results in captured locals, checked once
// runApplication has returned; the picture is then loaded back from disk to compare its size and
// resolution.
TEST(MainSequence, StartsMakesANewDocumentAndSavesIt) {
  QTemporaryDir dir;
  test::isolateProgramRun(dir.path());
  const std::string saved = dir.filePath(QStringLiteral("first.png")).toStdString();

  bool ran = false;
  std::size_t windows = 0;
  bool savedOk = false;
  int argc = 1;
  char name[] = "verdigrain";
  char* argv[] = {name, nullptr};
  const int rc = runApplication(argc, argv, [&](TMainForm& form) {
    ran = true;
    form.doFirstActivate();
    test::answerNewDocument();
    EXPECT_TRUE(form.newDocument());
    windows = form.drawWindows().size();
    test::answerPngOptions(false);
    // With no active window savedOk stays false, so the check after the run fails instead of a
    // null pointer being used here.
    if (TDrawWindow* w = form.AC()) savedOk = w->savePaper(saved, false);
    form.close();
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(windows, 1u);
  EXPECT_TRUE(savedOk);
  // Starts at 0, so the 350 expected below can only come from the load.
  Integer dpi = 0;
  const auto img = vg::loadImageFile(saved, &dpi);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->Width(), 1200);
  EXPECT_EQ(img->Height(), 900);
  EXPECT_EQ(dpi, 350);
}

}  // namespace
}  // namespace vg::app
