// Modified preset sets when the program closes: saved to their files without a question, asked
// about, or left, as PresetSaveAsQuit says; a cancelled question or save dialog stops the close
// and leaves the later sets unasked.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "support/fileDialogDriver.h"
#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "toolpalette/paletteWindowTest.h"

namespace vg {
namespace {

// The main window's question box as a user answers it: each answer in turn, the questions kept.
class TAnsweringHost : public IPaletteHost {
 public:
  std::vector<Integer> answers;
  std::vector<QString> questions;
  CPenMethodMngr brushes;
  CPenShapeMngr nibs;
  TSwatchMngr swatches;
  CGradMngr gradients{false};
  CToneMngr tones;
  // The interface's getters are const but must hand out sets that can be changed. The cast is well
  // defined because the fixture's host is not a const object.
  CPenMethodMngr* brushSet() const override { return const_cast<CPenMethodMngr*>(&brushes); }
  CPenShapeMngr* nibSet() const override { return const_cast<CPenShapeMngr*>(&nibs); }
  TSwatchMngr* swatchSet() const override { return const_cast<TSwatchMngr*>(&swatches); }
  CGradMngr* gradientSet() const override { return const_cast<CGradMngr*>(&gradients); }
  CToneMngr* toneSet() const override { return const_cast<CToneMngr*>(&tones); }
  Integer askYesNoCancel(const QString& text) override {
    questions.push_back(text);
    // With the answers used up, a question counts as cancelled, so one a test did not expect makes
    // CanClose return false instead of passing unnoticed.
    if (answers.empty()) return kHostAnswerCancel;
    const Integer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

class PresetCloseTest : public tptest::PaletteWindowTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that the palette is set up with this host and its sets already
    // in place.
    m_host = &host;
    PaletteWindowTest::SetUp();
    ASSERT_TRUE(form->LoadDefaultPMT(true));
    ASSERT_TRUE(form->LoadDefaultPSH(true));
  }
  std::string path(const char* name) const {
    return dir.filePath(QString::fromLatin1(name)).toStdString();
  }
  // A missing file has size 0 as well, so a size above 0 proves both that the file exists and that
  // something was written to it.
  static qint64 sizeOf(const std::string& p) { return QFile(QString::fromStdString(p)).size(); }

  TAnsweringHost host;
  QTemporaryDir dir;
};

TEST_F(PresetCloseTest, OverwriteSavesToAnExistingFileWithoutAsking) {
  appProfile().PresetSaveAsQuit = 1;
  const std::string file = path("brushes.pmt");
  // Opening for writing creates the file with no content. Its size starts at 0, and any growth
  // checked below comes from the save.
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  host.brushes.setLastPath(file);
  host.brushes.setModified(true);
  EXPECT_TRUE(form->CanClose());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_GT(sizeOf(file), 0);
}

TEST_F(PresetCloseTest, OverwriteOfAMissingFileAsksAndCancelKeepsTheProgramOpen) {
  appProfile().PresetSaveAsQuit = 1;
  // This path is never created, so there is no file to overwrite and the setting 1 falls back to
  // the question.
  host.brushes.setLastPath(path("gone.pmt"));
  host.brushes.setModified(true);
  // A second modified set, later in the order: the single question counted below shows that the
  // cancel stopped before reaching it.
  host.tones.setModified(true);
  host.answers = {IPaletteHost::kHostAnswerCancel};
  EXPECT_FALSE(form->CanClose());
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            QString::fromUtf16(u"\"ブラシ集\" は変更されています。\r保存しますか？"));
  // No: this set closes unsaved and the next one is asked about.
  host.answers = {IPaletteHost::kHostAnswerNo, IPaletteHost::kHostAnswerNo};
  EXPECT_TRUE(form->CanClose());
  // The questions are not cleared between the two closes: one from the cancelled close plus two
  // from this one make 3, and index 2 is the tone set.
  ASSERT_EQ(host.questions.size(), 3u);
  EXPECT_TRUE(host.questions[2].startsWith(QString::fromUtf16(u"\"トーン集\"")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path("gone.pmt"))));
}

TEST_F(PresetCloseTest, YesShowsTheSaveDialogInTheFilesFolderAndSavesWhereTheUserSays) {
  appProfile().PresetSaveAsQuit = 1;
  host.nibs.setLastPath(path("nibs.psh"));
  host.nibs.setModified(true);
  host.answers = {IPaletteHost::kHostAnswerYes};
  QString shownFolder, shownName;
  // The dialog opens and is answered inside CanClose, so the handler has to be registered first.
  // It may capture the locals by reference because they outlive that call.
  test::onNextFileDialog([&](QFileDialog& d) {
    shownFolder = d.directory().absolutePath();
    // Read before the new name is typed over it, to catch the name the dialog proposed.
    shownName = test::fileNameEdit(d)->text();
    test::typeName(d, QStringLiteral("chosen.psh"));
    // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(&d, "accept");
  });
  EXPECT_TRUE(form->CanClose());
  EXPECT_EQ(shownFolder, QFileInfo(dir.path()).absoluteFilePath());
  EXPECT_EQ(shownName, QStringLiteral("nibs.psh"));
  // The bare name typed above resolves against the dialog's folder, which is the temporary one.
  EXPECT_GT(sizeOf(path("chosen.psh")), 0);
  // The set's file is now chosen.psh. Asked (0), Yes, then a cancelled save dialog stops the
  // close.
  appProfile().PresetSaveAsQuit = 0;
  host.nibs.setModified(true);
  // The first Yes was consumed by the previous close, so the list is filled again.
  host.answers = {IPaletteHost::kHostAnswerYes};
  test::onNextFileDialog([](QFileDialog& d) { QMetaObject::invokeMethod(&d, "reject"); });
  EXPECT_FALSE(form->CanClose());
}

TEST_F(PresetCloseTest, AskingGoesInTheSetsOrderAndNeverSaveAsksNothing) {
  appProfile().PresetSaveAsQuit = 0;
  host.gradients.SetModified(true);
  host.swatches.SetModified(true);
  host.nibs.setModified(true);
  // Two answers for three modified sets: No moves on from the nibs to the swatches, and Cancel
  // there keeps the gradients from being asked about. The sets were marked in the reverse order,
  // so the order of the questions does not come from the marking.
  host.answers = {IPaletteHost::kHostAnswerNo, IPaletteHost::kHostAnswerCancel};
  EXPECT_FALSE(form->CanClose());
  ASSERT_EQ(host.questions.size(), 2u);
  EXPECT_TRUE(host.questions[0].startsWith(QString::fromUtf16(u"\"ペン先集\"")));
  EXPECT_TRUE(host.questions[1].startsWith(QString::fromUtf16(u"\"色見本\"")));
  host.questions.clear();
  // All three sets are still modified here, so only the setting 2 can account for the silent
  // close.
  appProfile().PresetSaveAsQuit = 2;
  EXPECT_TRUE(form->CanClose());
  EXPECT_TRUE(host.questions.empty());
  // Sets left unmodified are never asked about.
  appProfile().PresetSaveAsQuit = 0;
  // The setting is back at 0, which did ask about these sets above, so the silence now comes from
  // the cleared flags.
  host.gradients.SetModified(false);
  host.swatches.SetModified(false);
  host.nibs.setModified(false);
  EXPECT_TRUE(form->CanClose());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_FALSE(form->SavePreset(ofPenMethodsR, true, false));
}

}  // namespace
}  // namespace vg
