// The Window menu's workspace submenu in the main window with its real palette: saving through
// the save item with a fake name dialog, the names listed and checked, a click on a name
// restoring the palette's layout, the palette reset, and the delete item's gate.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <deque>

#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/commandLine.h"
#include "app/renderRun.h"
#include "app/versionCheck.h"
#include "app/workspaces.h"
#include "appTestSupport.h"
#include "profile/appProfile.h"
#include "toolpalette/toolForm.h"
#include "ui/dockFloatManager.h"
#include "ui/goldenImage.h"

namespace vg::app {
namespace {

// The name dialog answers in turn (none left: Cancel).
class WorkspaceNameAnswers : public IMainDialogs {
 public:
  bool workspaceNameDialog(QString& name) override {
    asked.push_back(name);
    if (names.empty()) return false;
    name = names.front();
    names.pop_front();
    return true;
  }
  std::deque<QString> names;
  QStringList asked;
};

class WorkspaceMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", qPrintable(dir.filePath(QStringLiteral("cfg"))), 1);
    test::testApp();
    renderSettings() = RenderSettings{};
    appProfile() = CAppProfile{};
    appProfile().workspacePath = dir.filePath(QStringLiteral("workspace"));
    appProfile().presetPath = dir.filePath(QStringLiteral("preset"));
    appProfile().ActiveWorkspaceIndex = -1;
    SMainFormServices s;
    s.dialogs = &dialogs;
    form = std::make_unique<TMainForm>(s);
    form->resize(900, 700);
    form->show();
    form->doFirstActivate();
    submenu = form->menuBar()->findChild<QMenu*>(QStringLiteral("MenuWorkspaces"));
    ASSERT_NE(submenu, nullptr);
  }
  void TearDown() override {
    form.reset();
    appProfile() = CAppProfile{};
  }
  // The submenu as it pops up, and a click on one of its items as a user makes it.
  void click(QAction* item) {
    form->actions().updateAll();
    submenu->popup(form->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
    QTest::mouseClick(submenu, Qt::LeftButton, {}, submenu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    submenu->hide();
  }
  std::vector<QAction*> names() const { return form->workspaces().menuItems(); }
  QString checks() const {
    QString s;
    for (QAction* a : names()) s += a->isChecked() ? u'x' : u'-';
    return s;
  }
  ui::TDockFloatForm* firstFloat() const { return form->floatManager()->GetForm(1); }

  QTemporaryDir dir;
  WorkspaceNameAnswers dialogs;
  test::RecordingPresenter boxes{mrYes};
  std::unique_ptr<TMainForm> form;
  QMenu* submenu = nullptr;
};

TEST_F(WorkspaceMenuTest, SavedLayoutsAreListedCheckedAndRestoredByAClick) {
  const int requestsBefore = versionRequestCount();
  QAction* save = form->actions().actionNamed("ActWorkspaceSave");
  QAction* del = form->actions().actionNamed("ActWorkspaceDelete");
  QAction* reset = form->actions().actionNamed("actWindowInitAllPos");
  ASSERT_TRUE(save && del && reset);
  EXPECT_TRUE(save->text().startsWith(QStringLiteral("ワークスペースを保存(&S)")));
  form->actions().updateAll();
  EXPECT_TRUE(save->isEnabled());
  EXPECT_FALSE(del->isEnabled());  // nothing saved yet
  ASSERT_NE(firstFloat(), nullptr);

  // Three layouts, the first float form elsewhere in each.
  const QPoint places[] = {{30, 60}, {130, 90}, {230, 120}};
  const char* saved[] = {"Ink", "Colour", "Sketch"};
  for (int i = 0; i < 3; ++i) {
    firstFloat()->move(places[i]);
    dialogs.names = {QString::fromUtf8(saved[i])};
    click(save);
  }
  EXPECT_EQ(
      appProfile().WorkSpaceList,
      (QStringList{QStringLiteral("Ink"), QStringLiteral("Colour"), QStringLiteral("Sketch")}));
  ASSERT_EQ(names().size(), 3u);
  EXPECT_EQ(names()[2]->text(), QStringLiteral("Sketch"));
  EXPECT_EQ(checks(), QStringLiteral("---"));
  form->actions().updateAll();
  EXPECT_TRUE(del->isEnabled());

  // The second loaded: its item checked, the palette where it was saved.
  click(names()[1]);
  EXPECT_EQ(appProfile().ActiveWorkspaceIndex, 1);
  EXPECT_EQ(checks(), QStringLiteral("-x-"));
  EXPECT_EQ(firstFloat()->pos(), places[1]);

  // By eye once, then the golden: three names, the second checked.
  form->actions().updateAll();
  submenu->popup(form->mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
  const QImage shot = submenu->grab().toImage();
  submenu->hide();
  vg::test::expectGolden(shot, "workspace_submenu.png");

  // A click on the third name: the palette moves back, the mark moves with it.
  firstFloat()->move(500, 300);
  click(names()[2]);
  EXPECT_EQ(checks(), QStringLiteral("--x"));
  EXPECT_EQ(firstFloat()->pos(), places[2]);

  // Saving again proposes the name loaded last; Yes overwrites it, the list keeps three.
  dialogs.asked.clear();
  dialogs.names = {QStringLiteral("Sketch")};
  click(save);
  EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("Sketch")});
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(checks(), QStringLiteral("--x"));

  // The palette reset leaves nothing checked.
  click(reset);
  EXPECT_EQ(appProfile().ActiveWorkspaceIndex, -1);
  EXPECT_EQ(checks(), QStringLiteral("---"));
  EXPECT_TRUE(boxes.boxes.size() == 1u);  // the overwrite question only
  // The test build names no version service: the main window's tests start no request.
  EXPECT_TRUE(versionCheckSettings().serviceUrl.isEmpty());
  EXPECT_EQ(versionRequestCount(), requestsBefore);
}

}  // namespace
}  // namespace vg::app
