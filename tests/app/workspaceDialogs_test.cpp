// The workspace name and delete dialogs over a workspace folder of the test's own: the name
// typed (even empty) or kept on Cancel, the first workspace deleted with its file, a missing
// file, the active mark following the list, a listed name that points outside the folder, and
// the two dialogs' pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "app/workspaceDialogs.h"
#include "appTestSupport.h"
#include "dialogs/modalDriver.h"
#include "ui/goldenImage.h"

namespace vg::app {
namespace {

// Runs the name and delete dialogs, and the deletion behind the second one, over a temporary
// folder with one file per listed workspace. SetUp lists four names, creates their files and sets
// the active index to -1, so a test can check list, files and mark together. A test registers its
// whenModal handler before the call that opens the dialog, because the handler's click is what
// lets that call return. Deletion rules that need no window are tested by calling
// deleteWorkspaceEntry directly.
class WorkspaceDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::testApp();
    QDir(dir.path()).mkdir(QStringLiteral("ws"));
    profile.workspacePath = dir.filePath(QStringLiteral("ws"));
    profile.WorkSpaceList = {QStringLiteral("Ink"), QStringLiteral("Paint"),
                             QStringLiteral("Colour"), QStringLiteral("Tone")};
    profile.ActiveWorkspaceIndex = -1;
    for (const QString& n : profile.WorkSpaceList) touch(wsFile(n));
  }
  QString wsFile(const QString& name) const {
    return QDir(profile.workspacePath).filePath(name + QStringLiteral(".zws"));
  }
  static void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QTemporaryDir dir;
  CAppProfile profile;
};

TEST_F(WorkspaceDialogsTest, TheNameDialogGivesWhatWasTypedEvenEmptyAndKeepsTheNameOnCancel) {
  struct Case {
    const char* typed;
    bool ok;
    const char* result;
  } cases[] = {{"Sketch", true, "Sketch"}, {"", true, ""}, {"Sketch", false, "Inking"}};
  for (const Case& c : cases) {
    QString name = QStringLiteral("Inking");
    vg::test::whenModal<TFormWorkspaceName>([&c](TFormWorkspaceName& d) {
      EXPECT_EQ(d.EdtName->text(), QStringLiteral("Inking"));
      vg::test::typeInto(d.EdtName, c.typed);
      // An empty string types nothing over the proposed "Inking", so the empty case has to clear
      // the field itself.
      if (!*c.typed) d.EdtName->clear();
      QTest::mouseClick(c.ok ? d.ButtonOK : d.ButtonCancel, Qt::LeftButton);
    });
    EXPECT_EQ(ShowWorkspaceNameDialog(name), c.ok) << c.typed;
    // An empty name with true is a valid result here. Only the return value tells it apart from
    // Cancel, which leaves the caller's string at "Inking".
    EXPECT_EQ(name, QString::fromUtf8(c.result));
  }
}

TEST_F(WorkspaceDialogsTest, DeletingTheFirstTakesItsNameAndFileAndKeepsTheOrder) {
  vg::test::whenModal<TFormWorkspaceDelete>([](TFormWorkspaceDelete& d) {
    EXPECT_EQ(d.CmbWorkspaceList->count(), 4);
    EXPECT_EQ(d.CmbWorkspaceList->currentIndex(), 0);
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
  EXPECT_TRUE(ShowWorkspaceDeleteDialog(profile));
  EXPECT_EQ(profile.WorkSpaceList, (QStringList{QStringLiteral("Paint"), QStringLiteral("Colour"),
                                                QStringLiteral("Tone")}));
  EXPECT_FALSE(QFile::exists(wsFile(QStringLiteral("Ink"))));
  EXPECT_TRUE(QFile::exists(wsFile(QStringLiteral("Paint"))));
  // Cancel changes nothing; a missing file costs only the name.
  vg::test::whenModal<TFormWorkspaceDelete>(
      [](TFormWorkspaceDelete& d) { QTest::mouseClick(d.ButtonCancel, Qt::LeftButton); });
  ShowWorkspaceDeleteDialog(profile);
  EXPECT_EQ(profile.WorkSpaceList.size(), 3);
  QFile::remove(wsFile(QStringLiteral("Colour")));
  // The result says whether the entry was removed, not whether a file was: Colour's file is
  // already gone and the call still returns true.
  EXPECT_TRUE(deleteWorkspaceEntry(profile, 1));
  EXPECT_EQ(profile.WorkSpaceList, (QStringList{QStringLiteral("Paint"), QStringLiteral("Tone")}));
  // Two names are left, so index 2 is one past the end and is refused.
  EXPECT_FALSE(deleteWorkspaceEntry(profile, 2));
}

TEST_F(WorkspaceDialogsTest, TheActiveMarkStaysOnItsWorkspace) {
  struct Case {
    qsizetype deleted;
    Integer active;
  } cases[] = {{0, 1}, {2, -1}, {3, 2}};
  for (const Case& c : cases) {
    CAppProfile p = profile;
    // Colour is active at index 2. Deleting 0 shifts it to 1, deleting 2 removes the active
    // workspace itself and gives -1, and deleting 3 leaves it at 2.
    p.ActiveWorkspaceIndex = 2;
    ASSERT_TRUE(deleteWorkspaceEntry(p, c.deleted));
    EXPECT_EQ(p.ActiveWorkspaceIndex, c.active) << c.deleted;
  }
}

TEST_F(WorkspaceDialogsTest, ANameThatLeavesTheFolderLosesItsEntryButNoFile) {
  // The file lies one level above the workspace folder, exactly where "../victim" plus ".zws"
  // would lead.
  const QString victim = dir.filePath(QStringLiteral("victim.zws"));
  touch(victim);
  QDir(profile.workspacePath).mkdir(QStringLiteral("sub"));
  const QString inner = QDir(profile.workspacePath).filePath(QStringLiteral("sub/x.zws"));
  touch(inner);
  profile.WorkSpaceList = {QStringLiteral("../victim"), QStringLiteral("sub/x"),
                           QStringLiteral("..\\victim"), QStringLiteral("..")};
  while (!profile.WorkSpaceList.isEmpty()) ASSERT_TRUE(deleteWorkspaceEntry(profile, 0));
  EXPECT_TRUE(QFile::exists(victim));
  // This file is inside the workspace folder, yet it survives too: a name with a separator in it
  // deletes nothing, even when it stays below the folder.
  EXPECT_TRUE(QFile::exists(inner));
}

TEST_F(WorkspaceDialogsTest, BothDialogsAsTheUserSeesThem) {
  TFormWorkspaceName name;
  name.EdtName->setText(QStringLiteral("Inking"));
  name.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&name));
  vg::test::expectGolden(name.grab().toImage(), "workspace_name.png");
  TFormWorkspaceDelete del;
  // The dialog is built here without ShowWorkspaceDeleteDialog, so the test fills the list itself.
  del.CmbWorkspaceList->addItems(profile.WorkSpaceList);
  del.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&del));
  vg::test::expectGolden(del.grab().toImage(), "workspace_delete.png");
}

}  // namespace
}  // namespace vg::app
