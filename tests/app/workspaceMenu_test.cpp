// The Window menu's workspace submenu in the main window with its real palette: saving through
// the save item with a fake name dialog, the names listed and checked, a click on a name
// restoring the palette's layout, the palette reset, and the delete item's gate.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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

// Forms that declare 30 panes in all: 16 pane records are read, and the palette's own check
// of the layout then gives its default one.
TEST_F(WorkspaceMenuTest, ALayoutOfTooManyPanesLoadsAsThePalettesDefault) {
  QAction* reset = form->actions().actionNamed("actWindowInitAllPos");
  ASSERT_NE(reset, nullptr);
  click(reset);
  std::vector<QRect> defaults;
  for (Integer i = 0; i < form->floatManager()->GetCount(); ++i)
    defaults.push_back(form->floatManager()->GetForm(i)->geometry());
  firstFloat()->move(333, 222);

  QByteArray palette = "<PaletteSettings><FloatCount>3</FloatCount>";
  for (int i = 0; i < 3; ++i) {
    const QByteArray n = "Form" + QByteArray::number(i);
    palette += "<" + n +
               "><Panes>10</Panes><Visible>-1</Visible><X>5</X><Y>5</Y><Width>90</Width>"
               "<Height>90</Height></" +
               n + ">";
  }
  for (int i = 0; i < 30; ++i) {
    const QByteArray n = "Pane" + QByteArray::number(i);
    palette += "<" + n + "><Parent>" + QByteArray::number(i / 10) +
               "</Parent><Index>0</Index><ViewCount>1</ViewCount><ActiveIndex>0</ActiveIndex>"
               "<Collapse>0</Collapse></" +
               n + ">";
  }
  palette +=
      "<ToolForm><Panes>0</Panes><Visible>-1</Visible><X>0</X><Y>0</Y><Width>60</Width>"
      "<Height>400</Height></ToolForm>";
  for (const char* v : {"OptionView", "LoupeView", "OldOptionView", "InfoView", "ColorView",
                        "SwatchView", "BrushListView", "PenNibListView", "LayerView", "MaskView",
                        "RulerView", "EventView", "MaterialView"})
    palette += QByteArray("<") + v +
               "><ParentForm>0</ParentForm><ParentPane>0</ParentPane><ViewIndex>0</ViewIndex>"
               "<Visible>-1</Visible><Width>90</Width><Height>90</Height></" +
               v + ">";
  palette += "</PaletteSettings>";
  QDir().mkpath(appProfile().workspacePath);
  QFile f(form->workspaces().workspaceFile(QStringLiteral("Crowded")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("<?xml version=\"1.0\"?><VerdigrainWorkspace>" + palette +
          "<ShortcutSettings/></VerdigrainWorkspace>");
  f.close();
  appProfile().WorkSpaceList = {QStringLiteral("Crowded")};
  form->workspaces().UpdateWorkspaceMenu();
  const Integer bindings = form->actions().shortcuts().count();

  click(names()[0]);
  EXPECT_EQ(appProfile().ActiveWorkspaceIndex, 0);
  EXPECT_EQ(checks(), QStringLiteral("x"));
  EXPECT_EQ(appProfile().FloatPanes[15].Parent, 1);  // the records read: 16 of them
  ASSERT_EQ(form->floatManager()->GetCount(), Integer(defaults.size()));
  for (Integer i = 0; i < Integer(defaults.size()); ++i)
    EXPECT_EQ(form->floatManager()->GetForm(i)->geometry(), defaults[std::size_t(i)]) << i;
  // An empty shortcut part reads completely, as no binding at all: the table is replaced.
  EXPECT_GT(bindings, 0);
  EXPECT_EQ(form->actions().shortcuts().count(), 0);
}

}  // namespace
}  // namespace vg::app
