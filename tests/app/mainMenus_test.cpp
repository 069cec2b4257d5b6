// The main window's menus and actions made from the families' rows: the menu bar's order, the
// items each menu holds, the replay speeds' check marks, the window arrangements, the rotate
// step's sign, the pane toggles, and a command that throws.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMenu>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <new>

#include "app/actionRows.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "appTestSupport.h"
#include "menuText.h"
#include "platform/platform.h"
#include "profile/appProfile.h"
#include "toolpalette/toolForm.h"
#include "ui/dockViewManager.h"

namespace vg::app {
namespace {

struct MenusStore {
  QTemporaryDir dir;
  MenusStore() { ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1); }
};

class MainMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static MenusStore store;
    test::testApp();
    appProfile() = CAppProfile{};
    form = std::make_unique<TMainForm>();
    form->resize(800, 600);
    form->doFirstActivate();
  }
  void TearDown() override {
    for (TDrawWindow* w : form->drawWindows())
      if (w->Paper() != nullptr) w->Paper()->setModified(false);
    form.reset();
  }
  TDrawWindow* newDocument() {
    EXPECT_TRUE(form->createNewDocument(64, 48, 96, false, true, QStringLiteral("doc")));
    return form->AC();
  }
  QAction* action(const char* name) const { return form->actions().actionNamed(name); }
  QStringList items(const char* menu) const {
    QStringList out;
    QMenu* m = form->menuBar()->findChild<QMenu*>(QLatin1String(menu));
    if (m == nullptr) return out;
    for (QAction* a : m->actions()) {
      if (a->menu() != nullptr)
        out << QStringLiteral(">") + a->menu()->objectName();
      else if (a->isSeparator())
        out << (a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName());
      else
        out << a->objectName();
    }
    return out;
  }
  std::unique_ptr<TMainForm> form;
};

TEST_F(MainMenusTest, TheMenuBarHoldsTheMenusInOrderWithEveryItemOfTheirRows) {
  QStringList titles;
  for (QAction* a : form->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles,
            (QStringList{u"ファイル(&F)"_qs, u"編集(&E)"_qs, u"画像(&I)"_qs, u"レイヤー(&L)"_qs,
                         u"選択範囲(&S)"_qs, u"フィルタ(&T)"_qs, u"表示(&V)"_qs, u"定規(&R)"_qs,
                         u"イベント(&N)"_qs, u"ウインドウ(&W)"_qs, u"ヘルプ(&H)"_qs}));
  // Every action a menu names exists (a misspelt name would drop its item silently).
  for (const SMenuSpec& spec : {fileMenu(), editMenu(), imageMenu(), viewMenu(), rulerMenu(),
                                eventMenu(), windowMenu(), helpMenu()}) {
    for (const SMenuRow& r : spec.rows) {
      if (r.kind == miAction) {
        EXPECT_NE(action(r.name), nullptr) << r.name;
      }
    }
  }
  EXPECT_EQ(items("MenuEdit"),
            (QStringList{"ActEditUndo", "ActEditRedo", "-", "ActEditCut", "ActEditCopyLayer",
                         "ActEditCopyImage", "ActEditPasteNew", "-", "ActEditFill", "ActEditDelete",
                         "ActEditDens2A", "-", "ActEditUndoClear", "-", "ActEditShortCutOpt",
                         "ActEditPresetFile", "ActEditOpt"}));
  EXPECT_EQ(items("MenuEvent"),
            (QStringList{"ActEventPause", "ActEventStep", ">MenuEventWait", "ActEventStop", "-",
                         "ActEventRecStop", "-", "ActEventSaveSetting"}));
  // The TWAIN item and the stroke options are never visible.
  EXPECT_FALSE(action("ActFileNewFromTwain32")->isVisible());
  EXPECT_FALSE(action("actShowKX5CtrlWindow")->isVisible());
  form->actions().updateAll();
  EXPECT_FALSE(action("actShowKX5CtrlWindow")->isVisible());
  // Without a window every document command is disabled; new and open stay enabled.
  EXPECT_TRUE(action("ActFileNew")->isEnabled());
  EXPECT_TRUE(action("ActFileOpen")->isEnabled());
  for (const char* name : {"ActEditUndo", "ActEditRedo", "ActImgFlipH", "ActViewGrid",
                           "ActViewZoomI", "actRlrParallel", "ActFileClose", "ActFilePrint"})
    EXPECT_FALSE(action(name)->isEnabled()) << name;
}

TEST_F(MainMenusTest, EveryReplayWaitChecksExactlyOneSpeed) {
  struct Case {
    Integer wait;
    const char* checked;
  };
  for (const Case& c :
       {Case{0, "ActEventWait0"}, Case{-3, "ActEventWait0"}, Case{1, "ActEventWait1"},
        Case{3, "ActEventWait2"}, Case{8, "ActEventWait3"}, Case{12, "ActEventWait4"},
        Case{16, "ActEventWait4"}, Case{20, "ActEventWait5"}}) {
    appProfile().eventWait = c.wait;
    form->actions().updateAll();
    for (int i = 0; i <= 5; ++i) {
      const QByteArray name = "ActEventWait" + QByteArray::number(i);
      EXPECT_EQ(action(name.constData())->isChecked(), name == c.checked) << c.wait << " " << i;
    }
  }
  // A click stores the item's wait.
  action("ActEventWait3")->trigger();
  EXPECT_EQ(appProfile().eventWait, 8);
  EXPECT_TRUE(action("ActEventWait3")->isChecked());
  // The table in force: the caption ends in a tab (no key is bound to the item).
  EXPECT_EQ(action("ActEventWait2")->text(), QStringLiteral("&2\t"));
}

TEST_F(MainMenusTest, ArrangementsNeedTwoWindowsAndTileLaysThemOutBothWays) {
  newDocument();
  form->actions().updateAll();
  for (const char* name :
       {"actWindowCascade", "actWindowTileHorizontal", "actWindowTileVertical", "actWindowArrange"})
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  EXPECT_TRUE(action("actWindowMinimizeAll")->isEnabled());
  newDocument();
  form->actions().updateAll();
  ASSERT_TRUE(action("actWindowTileHorizontal")->isEnabled());
  action("actWindowTileHorizontal")->trigger();
  std::vector<TDrawWindow*> ws = form->drawWindows();
  ASSERT_EQ(ws.size(), 2u);
  QRect a = ws[0]->QWidget::geometry(), b = ws[1]->QWidget::geometry();
  // One above the other: the same columns, rows apart.
  EXPECT_EQ(a.left(), b.left());
  EXPECT_EQ(a.width(), b.width());
  EXPECT_TRUE(a.bottom() < b.top() || b.bottom() < a.top());
  action("actWindowTileVertical")->trigger();
  a = ws[0]->QWidget::geometry();
  b = ws[1]->QWidget::geometry();
  EXPECT_EQ(a.top(), b.top());
  EXPECT_EQ(a.height(), b.height());
  EXPECT_TRUE(a.right() < b.left() || b.right() < a.left());
}

TEST_F(MainMenusTest, RotateStepsTurnTheWayTheUserSees) {
  EXPECT_EQ(rotateStepDegrees(true, false, 15), -15.0f);
  EXPECT_EQ(rotateStepDegrees(true, true, 15), 15.0f);
  EXPECT_EQ(rotateStepDegrees(false, false, 15), 15.0f);
  EXPECT_EQ(rotateStepDegrees(false, true, 15), -15.0f);
}

TEST_F(MainMenusTest, HidingAPaneCollapsesItsGroupAndShowingSelectsItsTab) {
  TToolForm* tool = form->toolForm();
  ASSERT_NE(tool, nullptr);
  TkXDockView* layers = tool->View(pvLayer);
  ASSERT_NE(layers, nullptr);
  ui::TDockViewManager* group = layers->DockViewManager();
  ASSERT_NE(group, nullptr);
  tool->show();
  // Another tab of the group on top: showing the layer pane selects its tab.
  if (group->GetCount() > 1) {
    group->SetActiveIndex(group->IndexOf(layers) == 0 ? 1 : 0);
    form->actions().updateAll();
    EXPECT_FALSE(action("actShowLayerWindow")->isChecked());
    action("actShowLayerWindow")->trigger();
    EXPECT_EQ(group->ActiveView(), layers);
    EXPECT_FALSE(group->GetCollapsed());
  }
  form->actions().updateAll();
  ASSERT_TRUE(action("actShowLayerWindow")->isChecked());
  action("actShowLayerWindow")->trigger();
  EXPECT_TRUE(group->GetCollapsed());
  form->actions().updateAll();
  EXPECT_FALSE(action("actShowLayerWindow")->isChecked());
  action("actShowLayerWindow")->trigger();
  EXPECT_FALSE(group->GetCollapsed());
  EXPECT_EQ(group->ActiveView(), layers);
}

// A command that throws is reported as the document's commands report theirs; the program
// goes on and the next command runs.
TEST_F(MainMenusTest, ACommandThatThrowsShowsTheMemoryBoxAndTheProgramGoesOn) {
  platform::Hooks hooks = platform::hooks();
  platform::Hooks shown = hooks;
  shown.showWarning = &showEngineWarning;
  platform::installHooks(shown);
  test::RecordingPresenter boxes;
  static int runs = 0;
  static constexpr SActionRow kThrowing = {0,
                                           "TestThrows",
                                           u"throws",
                                           nullptr,
                                           nullptr,
                                           [](TMainForm&, QAction&) {
                                             ++runs;
                                             throw std::bad_alloc();
                                           },
                                           nullptr,
                                           nullptr};
  QAction* a = form->actions().addFamilyAction(kThrowing);
  a->trigger();
  a->trigger();
  platform::installHooks(hooks);
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("メモリ不足のため実行できませんでした"));
}

// The Edit, View and Window menus with no window, with an undo step and a selection, and with
// the grid and snapping on, with the default keys, against the table kept under data/.
TEST_F(MainMenusTest, TheEditViewAndWindowMenusReadAsTheirTable) {
  const auto menu = [this](const char* name) {
    return form->menuBar()->findChild<QMenu*>(QLatin1String(name));
  };
  for (const char* name : {"MenuEdit", "MenuView", "MenuWindow"}) ASSERT_NE(menu(name), nullptr);
  QString text = QStringLiteral("[edit, no window]\n") + test::menuText(*menu("MenuEdit"), true);
  text += QStringLiteral("[view, no window]\n") + test::menuText(*menu("MenuView"), true);
  text += QStringLiteral("[window, no window]\n") + test::menuText(*menu("MenuWindow"), true);
  test::menuShot(*menu("MenuEdit"), "editMenuNoWindow");

  TDrawWindow* w = newDocument();
  ASSERT_TRUE(w->createLayer(LM_STD));
  ASSERT_TRUE(w->doSelectAll());
  text +=
      QStringLiteral("[edit, undo and a selection]\n") + test::menuText(*menu("MenuEdit"), true);
  test::menuShot(*menu("MenuEdit"), "editMenuUndoSelection");
  w->SwitchVisibleGrid();
  if (!w->input().bSnap) w->input().changeSnap();
  text += QStringLiteral("[view, grid and snap on]\n") + test::menuText(*menu("MenuView"), true);
  test::menuShot(*menu("MenuView"), "viewMenuGridSnap");

  const QString path = QStringLiteral(VG_TEST_DATA_DIR "/mainMenus.txt");
  if (std::getenv("VG_UPDATE_TABLES") != nullptr) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(text, QString::fromUtf8(in.readAll()));
}

// The shortcut dialog's runner: OK after binding a command to a key in the program's table.
class ShortCutDialogs : public IMainDialogs {
 public:
  CShortCutMngr* table = nullptr;
  bool shortCutSetupDialog(CShortCutMngr& edited) override {
    EXPECT_EQ(&edited, table);
    const Integer i = edited.getIndex(56, 0, false, false, false);
    return i >= 0 && edited.setKey(i, 0x71, false, false, false);  // luminance to alpha on F2
  }
};

// The shortcut file in the preset folder is put in force at the first activation: its keys
// reach the actions and show in the captions, a key only the form knew fires nothing; without
// a file the defaults are in force and no file is written; a save after the shortcut dialog
// that fails warns and keeps the new bindings and captions.
TEST_F(MainMenusTest, TheFirstActivationPutsTheShortcutFileInForce) {
  form.reset();
  QTemporaryDir dir;
  appProfile().presetPath = dir.filePath("preset");
  form = std::make_unique<TMainForm>();
  form->doFirstActivate();
  EXPECT_FALSE(QFile::exists(dir.filePath("preset/keyConfig.zsl")));
  EXPECT_EQ(action("ActEditUndo")->text(), QStringLiteral("元に戻す(&U)\tCtrl+Z"));
  EXPECT_TRUE(action("ActEditUndo")->shortcut().isEmpty());
  form.reset();

  ASSERT_TRUE(QDir().mkpath(dir.filePath("preset")));
  QFile file(dir.filePath("preset/keyConfig.zsl"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "<?xml version=\"1.0\"?><ShortCuts><Info ShortCutVersion=\"1.01\"/>"
      "<ShortCut Command=\"48\" Key=\"116\" Shift=\"false\" Ctrl=\"false\" "
      "Alt=\"false\"/></ShortCuts>");
  file.close();
  ShortCutDialogs dialogs;
  SMainFormServices services;
  services.dialogs = &dialogs;
  form = std::make_unique<TMainForm>(services);
  dialogs.table = &form->actions().shortcuts();
  form->resize(800, 600);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->doFirstActivate();
  EXPECT_EQ(action("ActEditUndo")->text(), QStringLiteral("元に戻す(&U)\tF5"));
  // A command the file leaves out gets its default key.
  EXPECT_EQ(action("ActEditRedo")->text(), QStringLiteral("やり直し(&R)\tCtrl+Y"));
  TDrawWindow* w = newDocument();
  const Integer layers = w->Paper()->getLayerCount();
  ASSERT_TRUE(w->createLayer(LM_STD));
  w->canvasWidget()->setFocus();
  QTest::keyClick(w->canvasWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w->Paper()->getLayerCount(), layers + 1);
  QTest::keyClick(w->canvasWidget(), Qt::Key_F5);
  EXPECT_EQ(w->Paper()->getLayerCount(), layers);

  // The dialog's OK with a preset folder that cannot be written (a file has its name).
  test::RecordingPresenter boxes;
  ASSERT_TRUE(file.remove());
  ASSERT_TRUE(QDir(dir.filePath("preset")).removeRecursively());
  QFile blocker(dir.filePath("preset"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  form->showShortCutSetup();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("ショートカット集の保存に失敗しました (err=8)"));
  EXPECT_EQ(form->actions().shortcuts().getCommandFromKey(0x71, false, false, false), 56);
  EXPECT_EQ(form->actions().shortcuts().getCommandFromKey(116, false, false, false), 48);
  EXPECT_EQ(action("ActEditDens2A")->text().section(u'\t', 1), QStringLiteral("F2"));
  EXPECT_EQ(action("ActEditUndo")->text(), QStringLiteral("元に戻す(&U)\tF5"));
}

}  // namespace
}  // namespace vg::app

namespace vg::app {
namespace {

QAction* popupItem(QMenu* m, const char* name) {
  for (QAction* a : m->actions()) {
    if (a->objectName() == QLatin1String(name)) return a;
  }
  return nullptr;
}

TEST_F(MainMenusTest, StatusPopupsZoomRotateAndChooseWhatTheyShow) {
  EXPECT_EQ(form->statusMenu(stiHint), nullptr);
  TDrawWindow* w = newDocument();
  ASSERT_NE(w, nullptr);
  // 200 % from the zoom popup; the item is checked the next time, none after a fit.
  QMenu* zoom = form->statusMenu(stiZoom);
  ASSERT_NE(zoom, nullptr);
  ASSERT_EQ(zoom->actions().size(), 23);
  EXPECT_EQ(zoom->actions()[14]->text(), QStringLiteral("200%"));
  popupItem(zoom, "MenuZoom02_01")->trigger();
  EXPECT_EQ(w->geometry().FViewScale, 72000);
  zoom = form->statusMenu(stiZoom);
  EXPECT_TRUE(popupItem(zoom, "MenuZoom02_01")->isChecked());
  EXPECT_FALSE(popupItem(zoom, "MenuZoom01_01")->isChecked());
  w->ChangeZoom(71000, true, true);
  for (QAction* a : form->statusMenu(stiZoom)->actions()) EXPECT_FALSE(a->isChecked());
  // 90° is the view angle -90.
  QMenu* rot = form->statusMenu(stiRot);
  popupItem(rot, "MenuRot090")->trigger();
  EXPECT_FLOAT_EQ(w->geometry().FViewDegree, -90.0f);
  EXPECT_TRUE(popupItem(form->statusMenu(stiRot), "MenuRot090")->isChecked());
  // What the resolution panel shows.
  QMenu* reso = form->statusMenu(stiReso);
  EXPECT_TRUE(popupItem(reso, "MenuStatusSize")->isChecked());
  popupItem(reso, "MenuStatusUndo")->trigger();
  EXPECT_EQ(form->FStatusType, stUndo);
  EXPECT_TRUE(popupItem(form->statusMenu(stiReso), "MenuStatusUndo")->isChecked());
  // The tablet: the type follows the profile; the coordinate modes need an interface this
  // platform lacks.
  popupItem(form->statusMenu(stiTabletType), "MenuTabletType2")->trigger();
  EXPECT_EQ(appProfile().tabletType, 1);
  EXPECT_TRUE(popupItem(form->statusMenu(stiTabletType), "MenuTabletType2")->isChecked());
  for (QAction* a : form->statusMenu(stiTabletMode)->actions()) EXPECT_FALSE(a->isEnabled());
}

}  // namespace
}  // namespace vg::app
