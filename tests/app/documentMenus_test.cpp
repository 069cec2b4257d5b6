// The layer, selection and filter commands of the main window headless: every action's
// Enabled, Checked and caption in the gating states against a table kept under data/, the
// captions that follow the document, the commands run through their actions, the filters and
// repeat through a recording filter table, the panes' stale buttons, the menus and keys, and
// a user adding a layer and running a filter through the menus.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <cstdlib>
#include <string>

#include "profile/appProfile.h"
#include "app/commandLine.h"
#include "app/documentMenus.h"
#include "app/filterMenuCommands.h"
#include "app/mainActions.h"
#include "app/mainCommands.h"
#include "app/mainForm.h"
#include "app/renderRun.h"
#include "appTestSupport.h"
#include "menuText.h"
#include "document/paper.h"
#include "drawwindow/documentDialogs.h"
#include "drawwindow/drawInput.h"
#include "filters/filterCommands.h"
#include "filters/filterWindow.h"
#include "filterui/contrastDialogs.h"
#include "filterui/filterForm.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "platform/platform.h"
#include "platform/qt/qtHooks.h"
#include "text/paperTextEditor.h"
#include "toolpalette/toolForm.h"

namespace vg::app {
namespace {

// An action's caption without the key text the shortcut table puts after a tab.
QString captionText(const QAction* a) { return a->text().section(u'\t', 0, 0); }

struct MenuStore {
  QTemporaryDir dir;
  MenuStore() { ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1); }
};

class ReplayEvents : public IEventFiles {
 public:
  bool paused = false;
  bool isEventPlayPaused(const TDrawWindow&) override { return paused; }
};

// The filter table as the menus reach it, recording each command and repeat.
class RecordingFilters : public IFilterCommands {
 public:
  RecordingFilters() {
    for (Integer i = 0; i < fiCount; ++i) rows[i] = filterRow(eFilterId(i));
  }
  const SFilterRow& row(eFilterId id) const override { return rows[id]; }
  bool run(const SFilterRow& r, TDrawWindow&, TFlowImage*, Integer, bool reuse) override {
    runs.emplace_back(r.id, reuse);
    last = r.name;
    return answer;
  }
  bool canRepeat(TDrawWindow&, TFlowImage*) override { return !last.empty(); }
  bool repeat(TDrawWindow&, TFlowImage*, Integer, bool reuse) override {
    repeats.push_back(reuse);
    return true;
  }
  std::string lastName() const override { return last; }
  // The program's own key state (its Qt hook) when platformAlt is set.
  bool altHeld() const override {
    return platformAlt ? platform::qt::qtHooks().isKeyDown(platform::kVkMenu) : alt;
  }

  SFilterRow rows[fiCount];
  std::vector<std::pair<eFilterId, bool>> runs;
  std::vector<bool> repeats;
  std::string last;
  bool alt = false;
  bool platformAlt = false;  // the Alt key as the platform reports it
  bool answer = true;
};

// The new-layer dialog answered by the test; the other dialogs count as cancelled.
void installNewLayerRunner(std::function<bool(TNewLayerValue&)> run) {
  SDocumentDialogRunners runners;
  runners.ShowNewLayerDialog = std::move(run);
  installDocumentDialogRunners(runners);
}

// The text editor's selection as the program's commands report it.
class TextCommands : public IMainCommands {
 public:
  Integer textSelectCount(const TDrawWindow& w) const override {
    const TFontTextEditor* text = paperTextEditor(*w.Paper());
    return text != nullptr ? text->getSelectCount() : 0;
  }
};

class DocumentMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static MenuStore store;
    test::testApp();
    renderSettings() = RenderSettings{};
    resetRenderRun();
    appProfile() = CAppProfile{};
    SMainFormServices s;
    s.events = &events;
    s.commands = &commands;
    form = std::make_unique<TMainForm>(s);
    form->resize(800, 600);
    form->doFirstActivate();
  }
  void TearDown() override {
    setFilterCommands(nullptr);
    installDocumentDialogRunners({});
    for (TDrawWindow* w : form->drawWindows()) {
      w->m_eventPlaying = false;
      w->FStroking = false;
      if (w->Paper() != nullptr) w->Paper()->setModified(false);
    }
    form.reset();
  }
  // A document of two raster layers, the upper one active, all of it selected.
  TDrawWindow* newDocument() {
    EXPECT_TRUE(form->createNewDocument(64, 48, 96, false, true, QStringLiteral("doc")));
    TDrawWindow* w = form->AC();
    EXPECT_TRUE(w->createLayer(LM_STD));
    EXPECT_TRUE(w->doSelectAll());
    return w;
  }
  QAction* act(const char* name) {
    QAction* a = form->actions().actionNamed(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  bool enabled(const char* name) {
    form->actions().updateAll();
    return act(name)->isEnabled();
  }
  // The action's update with a snapshot the test changed.
  bool enabledWith(const char* name, const SWindowGateState& s) {
    QAction* a = act(name);
    const SActionRow* r = form->actions().rowOf(a);
    return r->update == nullptr || r->update(*form, s, *a);
  }
  QString caption(const char* name) {
    form->actions().updateAll();
    return captionText(act(name));
  }
  bool run(const char* name) { return form->actions().execute(act(name)); }
  // Keys go where a user's keys go: the focused widget, here the active window's canvas.
  QWidget* keyTarget() {
    QWidget* canvas = form->AC() != nullptr ? form->AC()->canvasWidget() : form.get();
    canvas->setFocus();
    return QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : canvas;
  }
  TPaper& paper() { return *form->AC()->Paper(); }
  QMenu* barMenu(const QString& title) {
    for (QAction* a : form->menuBar()->actions()) {
      if (a->text() == title) return a->menu();
    }
    return nullptr;
  }
  Integer undos() { return paper().getUndoMngr()->getUndoCnt(); }

  ReplayEvents events;
  TextCommands commands;
  test::RecordingPresenter boxes{mrNo};
  std::unique_ptr<TMainForm> form;
};

// The actions of the three families, each in the form "name E C caption" (E and C: 1 or 0).
QString familyTable(TMainForm& form, const SWindowGateState* s) {
  QString out;
  TActionTable& t = form.actions();
  if (s == nullptr) t.updateAll();
  for (QAction* a : t.actions()) {
    const SActionRow* r = t.rowOf(a);
    const QString category = a->property("vgCategory").toString();
    if (r == nullptr || (category != u"layer" && category != u"select" && category != u"filter"))
      continue;
    const bool on =
        s == nullptr ? a->isEnabled() : (r->update == nullptr || r->update(form, *s, *a));
    out += QStringLiteral("%1 %2 %3 %4\n")
               .arg(a->objectName())
               .arg(on ? 1 : 0)
               .arg(a->isChecked() ? 1 : 0)
               .arg(captionText(a));
  }
  return out;
}

TEST_F(DocumentMenusTest, EveryActionsStateInTheGatingStatesMatchesTheTable) {
  // Every filter built, whichever kernels the program has so far.
  RecordingFilters filters;
  for (SFilterRow& r : filters.rows) r.kernel = &kernelMono;
  setFilterCommands(&filters);
  QString table;
  auto add = [&](const char* state, const SWindowGateState* s = nullptr) {
    table += QStringLiteral("[%1]\n").arg(QLatin1String(state)) + familyTable(*form, s);
  };
  add("no window");
  TDrawWindow* w = newDocument();
  add("raster layer");
  SWindowGateState s = form->actions().gateState();
  s.editingText = true;
  add("text edited", &s);
  s = form->actions().gateState();
  s.freeTransform = true;
  add("free transform", &s);
  w->m_eventPlaying = true;
  events.paused = true;
  add("replay paused");
  events.paused = false;
  add("replay running");
  w->m_eventPlaying = false;
  w->FStroking = true;
  add("stroke");
  w->FStroking = false;
  paper().selectLayers(0, 1);
  add("several layers");
  paper().deselectLayersExceptActive();
  ASSERT_TRUE(w->doSelectedLayersLock(true));
  add("locked layer");
  ASSERT_TRUE(w->doSelectedLayersLock(false));
  ASSERT_TRUE(w->doLayerMaskCreate(lmReveal));
  paper().SetEditMode(emLayerMask);
  add("layer mask target");
  paper().SetEditMode(emLayerImage);
  ASSERT_TRUE(w->doLayersetCreate(false));
  add("layer set");

  const QString path = QStringLiteral(VG_TEST_DATA_DIR "/documentActions.txt");
  if (std::getenv("VG_UPDATE_TABLES") != nullptr) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(table.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly))
      << "run with VG_UPDATE_TABLES=1 to write " << path.toStdString();
  const QStringList want = QString::fromUtf8(in.readAll()).split(u'\n');
  const QStringList got = table.split(u'\n');
  for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
    ASSERT_EQ(got.value(i), want.value(i)) << "line " << i + 1;
}

TEST_F(DocumentMenusTest, LayerCaptionsFollowASingleActiveSetAndTheClipping) {
  TDrawWindow* w = newDocument();
  EXPECT_EQ(caption("ActLyrDup"), QStringLiteral("レイヤーを複製(&D)"));
  EXPECT_EQ(caption("ActLyrClipUnder"), QStringLiteral("下のレイヤーでクリッピング(&C)"));
  ASSERT_TRUE(run("ActLyrClipUnder"));
  EXPECT_TRUE(w->SelectedLayersIsClipped());
  EXPECT_EQ(caption("ActLyrClipUnder"), QStringLiteral("クリッピング解除(&R)"));
  EXPECT_TRUE(enabled("ActLyrReleaseClipGroup"));
  ASSERT_TRUE(w->doLayersetCreate(false));
  ASSERT_TRUE(w->ActiveLayerIsLayerset());
  EXPECT_EQ(caption("ActLyrDup"), QStringLiteral("レイヤーセットを複製(&D)"));
  EXPECT_EQ(caption("ActLyrDel"), QStringLiteral("レイヤーセットを削除(&E)"));
  EXPECT_EQ(caption("ActLyrMergeD"), QStringLiteral("レイヤーセットを結合(&M)"));
  // The set selected together with another layer: the plain texts.
  paper().selectLayer(0);
  EXPECT_EQ(caption("ActLyrDup"), QStringLiteral("レイヤーを複製(&D)"));
  EXPECT_EQ(caption("ActLyrDel"), QStringLiteral("レイヤーを削除(&E)"));
  EXPECT_EQ(caption("ActLyrMergeD"), QStringLiteral("下のレイヤーと結合(&M)"));
  // A rewritten caption keeps its key text.
  paper().deselectLayersExceptActive();
  act("ActLyrDup")->setText(QStringLiteral("x\tCtrl+K"));
  form->actions().updateAll();
  EXPECT_EQ(act("ActLyrDup")->text(), QStringLiteral("レイヤーセットを複製(&D)\tCtrl+K"));
}

TEST_F(DocumentMenusTest, MergeDownMergesASetAndNeedsALowerLayerOtherwise) {
  TDrawWindow* w = newDocument();
  ASSERT_TRUE(w->doLayersetCreate(false));
  const Integer before = paper().getLayerCount();
  ASSERT_TRUE(enabled("ActLyrMergeD"));
  const Integer undo = undos();
  ASSERT_TRUE(run("ActLyrMergeD"));
  EXPECT_FALSE(w->ActiveLayerIsLayerset());
  EXPECT_LT(paper().getLayerCount(), before);
  EXPECT_EQ(undos(), undo + 1);
  // The bottom layer has nothing below it.
  paper().EventLayerActive(paper().getActiveFlow(), 0, emLayerImage);
  EXPECT_FALSE(paper().CanLayerCombLower(0));
  EXPECT_FALSE(enabled("ActLyrMergeD"));
  paper().EventLayerActive(paper().getActiveFlow(), 1, emLayerImage);
  EXPECT_EQ(enabled("ActLyrMergeD"), paper().CanLayerCombLower(1));
}

TEST_F(DocumentMenusTest, VisibilityCommandsFollowTheVisibleCount) {
  TDrawWindow* w = newDocument();
  // Every layer visible: show all has nothing to do.
  EXPECT_FALSE(enabled("ActViewAllLyr"));
  EXPECT_TRUE(enabled("ActViewNoLyr"));
  EXPECT_TRUE(enabled("ActViewCurLyr"));
  ASSERT_TRUE(run("ActViewCurLyr"));
  EXPECT_EQ(paper().getVisibleLayerCount(), 1);
  // Only the active layer shows.
  EXPECT_FALSE(enabled("ActViewCurLyr"));
  EXPECT_TRUE(enabled("ActViewAllLyr"));
  // The layer pane's menu item runs the same action.
  QAction* paneItem = form->toolForm()->MenuItem(QStringLiteral("MenuLayerHideAll"));
  ASSERT_NE(paneItem, nullptr);
  ASSERT_TRUE(paneItem->isEnabled());
  paneItem->trigger();
  EXPECT_EQ(paper().getVisibleLayerCount(), 0);
  EXPECT_FALSE(enabled("ActViewNoLyr"));
  // The active layer hidden: hiding all but it shows it.
  EXPECT_TRUE(enabled("ActViewCurLyr"));
  ASSERT_TRUE(run("ActViewAllLyr"));
  EXPECT_EQ(paper().getVisibleLayerCount(), paper().MaxLayerIndex() + 1);
  EXPECT_FALSE(w->Paper() == nullptr);
}

TEST_F(DocumentMenusTest, TheTransformSubmenuIgnoresTheStrokeButNotTheTextEditor) {
  TDrawWindow* w = newDocument();
  w->FStroking = true;
  SWindowGateState s = form->actions().gateState();
  for (const char* name : {"actLyrFlipLR", "ActLyrRot", "ActLyrTrans", "ActLyrDistort"}) {
    EXPECT_TRUE(enabledWith(name, s)) << name;
    EXPECT_FALSE(enabledWith("ActLyrDup", s));
  }
  w->FStroking = false;
  s = form->actions().gateState();
  s.editingText = true;
  for (const char* name : {"actLyrFlipLR", "ActLyrRot", "ActLyrTrans", "ActLyrDistort"})
    EXPECT_FALSE(enabledWith(name, s)) << name;
}

TEST_F(DocumentMenusTest, ProtectTransparencyMarksTheDocumentOnlyWhenItToggled) {
  TDrawWindow* w = newDocument();
  paper().setModified(false);
  ASSERT_TRUE(enabled("ActLyrProtectA"));
  EXPECT_FALSE(act("ActLyrProtectA")->isChecked());
  ASSERT_TRUE(run("ActLyrProtectA"));
  EXPECT_TRUE(paper().Modified());
  EXPECT_TRUE(caption("ActLyrProtectA").size() > 0);
  EXPECT_TRUE(act("ActLyrProtectA")->isChecked());
  // A locked layer's transparency stays as it is: nothing marked.
  ASSERT_TRUE(w->doSelectedLayersLock(true));
  paper().setModified(false);
  form->WaitStrokeEnd();
  SWindowGateState s = form->actions().gateState();
  if (!enabledWith("ActLyrProtectA", s)) {
    const SActionRow* r = form->actions().rowOf(act("ActLyrProtectA"));
    r->exec(*form, *act("ActLyrProtectA"));
    EXPECT_FALSE(paper().Modified());
  }
}

TEST_F(DocumentMenusTest, SavedSelectionsAreMadeCopiedAndDeletedOnTheDocument) {
  TDrawWindow* w = newDocument();
  ASSERT_EQ(paper().getMaskCount(), 1);
  EXPECT_FALSE(enabled("ActMaskDel"));
  EXPECT_TRUE(enabled("ActMaskDup"));
  Integer undo = undos();
  ASSERT_TRUE(run("ActMaskNew"));
  EXPECT_EQ(paper().getMaskCount(), 2);
  EXPECT_EQ(undos(), undo + 1);
  // The new selection is empty: it cannot be copied, but a new one can still be made.
  EXPECT_FALSE(enabled("ActMaskDup"));
  EXPECT_TRUE(enabled("ActMaskNew"));
  EXPECT_TRUE(enabled("ActMaskDel"));
  undo = undos();
  ASSERT_TRUE(run("ActMaskDel"));
  EXPECT_EQ(paper().getMaskCount(), 1);
  EXPECT_EQ(undos(), undo + 1);
  ASSERT_TRUE(run("ActMaskDup"));
  EXPECT_EQ(paper().getMaskCount(), 2);
  // A selection inside the canvas has nothing outside it to delete.
  EXPECT_FALSE(paper().isActiveMaskExtend());
  EXPECT_FALSE(enabled("ActMaskTrimOut"));
  EXPECT_NE(w, nullptr);
}

TEST_F(DocumentMenusTest, LayerMaskCommandsAndTheirCaption) {
  TDrawWindow* w = newDocument();
  EXPECT_EQ(caption("ActionMaskEnable"), QStringLiteral("レイヤーマスクを使用する"));
  EXPECT_FALSE(enabled("ActionMaskEnable"));
  // Reveal all and hide all test no edit gate: a running replay leaves them on.
  w->m_eventPlaying = true;
  EXPECT_TRUE(enabled("ActionVisibleMaskCreate"));
  EXPECT_TRUE(act("ActionInvisibleMaskCreate")->isEnabled());
  EXPECT_FALSE(enabled("ActionMaskCreateRevealSelection"));
  w->m_eventPlaying = false;
  EXPECT_TRUE(enabled("ActionMaskCreateRevealSelection"));
  ASSERT_TRUE(run("ActionVisibleMaskCreate"));
  ASSERT_TRUE(w->ActiveLayerHasLayerMask());
  EXPECT_FALSE(enabled("ActionVisibleMaskCreate"));
  EXPECT_FALSE(act("ActionInvisibleMaskCreate")->isEnabled());
  EXPECT_FALSE(act("ActionMaskCreateHideSelection")->isEnabled());
  EXPECT_EQ(caption("ActionMaskEnable"), QStringLiteral("レイヤーマスクを使用しない"));
  ASSERT_TRUE(run("ActionMaskEnable"));
  EXPECT_FALSE(w->ActiveLayerMaskEnabled());
  EXPECT_EQ(caption("ActionMaskEnable"), QStringLiteral("レイヤーマスクを使用する"));
  ASSERT_TRUE(w->doSelectedLayersLock(true));
  EXPECT_FALSE(enabled("ActionMaskEnable"));
  EXPECT_EQ(captionText(act("ActionMaskEnable")), QStringLiteral("レイヤーマスクを使用する"));
}

// Deleting the selection outside the canvas redraws the ants: the view shows what a view built
// afresh shows, not the outline that reached past the paper.
TEST_F(DocumentMenusTest, TrimmingTheSelectionRedrawsItsAnts) {
  TDrawWindow* w = newDocument();
  form->show();
  w->showMaximized();
  QApplication::processEvents();
  paper().getActiveMaskData()->setViewPos(TPoint{16, 0});
  w->antsRefresh();
  const std::vector<Byte> before = w->input().ants().flags();
  ASSERT_TRUE(paper().isActiveMaskExtend());
  const Integer undo = undos();
  ASSERT_TRUE(run("ActMaskTrimOut"));
  EXPECT_FALSE(paper().isActiveMaskExtend());
  EXPECT_EQ(undos(), undo + 1);
  const std::vector<Byte> after = w->input().ants().flags();
  w->input().UpdateAnts(nullptr);
  EXPECT_EQ(after, w->input().ants().flags());
  EXPECT_NE(before, after);
}

// While text is edited in place, select all and deselect work on the text and leave the
// document's selection as it is; the other selection commands wait.
TEST_F(DocumentMenusTest, SelectAllAndDeselectActOnTheEditedTextOnly) {
  TDrawWindow* w = newDocument();
  const TCustomTextEditorFactory old = customTextEditorFactory();
  installPaperTextEditor();
  ASSERT_TRUE(paper().createCustomTextEditor(nullptr, {1, 2}, {}, nullptr, false, false));
  TFontTextEditor* text = paperTextEditor(paper());
  ASSERT_NE(text, nullptr);
  text->pasteText(u"abc");
  text->selectClear();
  const Integer undo = undos();
  EXPECT_FALSE(enabled("ActSelCancel"));
  EXPECT_FALSE(enabled("ActSelInvert"));
  ASSERT_TRUE(run("ActSelAll"));
  EXPECT_EQ(text->getSelectCount(), 3);
  EXPECT_TRUE(enabled("ActSelCancel"));
  ASSERT_TRUE(run("ActSelCancel"));
  EXPECT_EQ(text->getSelectCount(), 0);
  EXPECT_TRUE(maskHasImage(paper().getActiveMaskData()));
  EXPECT_EQ(undos(), undo);
  paper().destroyCustomTextEditor(false);
  setCustomTextEditorFactory(old);
  EXPECT_NE(w, nullptr);
}

// The panes run their buttons through the actions: an action left enabled from an earlier
// state runs its update first and does nothing when that refuses.
TEST_F(DocumentMenusTest, StalePaneButtonsChangeNothing) {
  TDrawWindow* w = newDocument();
  ASSERT_TRUE(w->doLayerMaskCreate(lmReveal));
  form->actions().updateAll();
  ASSERT_TRUE(act("ActionMaskDelete")->isEnabled());
  ASSERT_TRUE(w->doSelectedLayersLock(true));
  act("ActionMaskDelete")->trigger();
  EXPECT_TRUE(w->ActiveLayerHasLayerMask());

  ASSERT_TRUE(w->doSelectedLayersLock(false));
  installNewLayerRunner([](TNewLayerValue&) { return true; });
  ASSERT_TRUE(enabled("ActLyrNew"));
  w->m_eventPlaying = true;
  const Integer layers = paper().getLayerCount();
  act("ActLyrNew")->trigger();
  EXPECT_EQ(paper().getLayerCount(), layers);
  w->m_eventPlaying = false;
  form->actions().updateAll();
  act("ActLyrNew")->trigger();
  EXPECT_EQ(paper().getLayerCount(), layers + 1);
}

TEST_F(DocumentMenusTest, FiltersRunTheirRowsCommandWithItsDialog) {
  RecordingFilters filters;
  setFilterCommands(&filters);
  TDrawWindow* w = newDocument();
  filters.rows[fiTile].kernel = nullptr;
  filters.rows[fiCloud].kernel = &kernelMono;
  EXPECT_FALSE(enabled("actFilterTile"));
  EXPECT_TRUE(enabled("actFilterCloud"));
  EXPECT_FALSE(enabled("ActFilterRepeat"));
  EXPECT_EQ(caption("ActFilterRepeat"), QStringLiteral("フィルタの再実行(&L)"));
  ASSERT_TRUE(run("actFilterGauss"));
  ASSERT_TRUE(run("actFilterCloud"));
  filters.answer = false;  // a cancelled dialog
  ASSERT_TRUE(run("actFilterBlur"));
  EXPECT_EQ(filters.runs, (std::vector<std::pair<eFilterId, bool>>{
                              {fiGauss, false}, {fiCloud, false}, {fiBlur, false}}));
  act("ActFilterRepeat")->setText(QStringLiteral("フィルタの再実行(&L)\tCtrl+F"));
  EXPECT_TRUE(enabled("ActFilterRepeat"));
  EXPECT_EQ(act("ActFilterRepeat")->text(), QStringLiteral("ぼかし(&L)\tCtrl+F"));
  ASSERT_TRUE(run("ActFilterRepeat"));
  filters.alt = true;
  ASSERT_TRUE(run("ActFilterRepeat"));
  // The window's repeat key takes the same path.
  filters.alt = false;
  w->input().mainWindow().repeatLastFilter();
  EXPECT_EQ(filters.repeats, (std::vector<bool>{true, false, true}));
  // Not on a locked layer: neither the filters nor the key.
  ASSERT_TRUE(w->doSelectedLayersLock(true));
  EXPECT_FALSE(enabled("actFilterGauss"));
  w->input().mainWindow().repeatLastFilter();
  EXPECT_EQ(filters.repeats.size(), 3u);
}

TEST_F(DocumentMenusTest, EveryFilterIsOffInTheRefusingStates) {
  RecordingFilters filters;
  filters.last = "ぼかし";
  setFilterCommands(&filters);
  TDrawWindow* w = newDocument();
  auto anyFilterOn = [&](const SWindowGateState& s) {
    for (QAction* a : form->actions().actions()) {
      if (a->property("vgCategory").toString() == QLatin1String("filter") &&
          enabledWith(qPrintable(a->objectName()), s))
        return a->objectName();
    }
    return QString();
  };
  const SWindowGateState base = form->actions().gateState();
  ASSERT_EQ(enabledWith("actFilterBlur", base), true);
  SWindowGateState s = base;
  s.editingText = true;
  EXPECT_EQ(anyFilterOn(s), QString());
  s = base;
  s.freeTransform = true;
  EXPECT_EQ(anyFilterOn(s), QString());
  w->m_eventPlaying = true;
  EXPECT_EQ(anyFilterOn(form->actions().gateState()), QString());
  // Filters take no replay, paused or not.
  events.paused = true;
  EXPECT_EQ(anyFilterOn(form->actions().gateState()), QString());
  w->m_eventPlaying = false;
  paper().selectLayers(0, 1);
  EXPECT_EQ(anyFilterOn(form->actions().gateState()), QString());
  paper().deselectLayersExceptActive();
  ASSERT_TRUE(w->doLayerMaskCreate(lmReveal));
  paper().SetEditMode(emLayerMask);
  EXPECT_EQ(anyFilterOn(form->actions().gateState()), QString());
  paper().SetEditMode(emLayerImage);
  ASSERT_TRUE(w->doLayersetCreate(false));
  EXPECT_EQ(anyFilterOn(form->actions().gateState()), QString());
}

// The menus as a user meets them: their order, a submenu item, the form's keys.
TEST_F(DocumentMenusTest, MenusAndKeysReachTheCommands) {
  RecordingFilters filters;
  setFilterCommands(&filters);
  QStringList bar;
  for (QAction* a : form->menuBar()->actions()) bar << a->text();
  const qsizetype layer = bar.indexOf(QStringLiteral("レイヤー(&L)"));
  ASSERT_GE(layer, 0) << bar.join(u',').toStdString();
  EXPECT_EQ(bar.value(layer + 1), QStringLiteral("選択範囲(&S)"));
  EXPECT_EQ(bar.value(layer + 2), QStringLiteral("フィルタ(&T)"));
  EXPECT_LT(layer + 2, bar.indexOf(QStringLiteral("ウインドウ(&W)")));

  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TDrawWindow* w = newDocument();
  Integer asked = 0;
  installNewLayerRunner([&](TNewLayerValue&) {
    ++asked;
    return false;
  });
  form->actions().updateAll();
  QTest::keyClick(keyTarget(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(asked, 1);
  const Integer layers = paper().getLayerCount();
  form->actions().updateAll();
  QTest::keyClick(keyTarget(), Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(paper().getLayerCount(), layers + 1);
  filters.last = "ぼかし";
  filters.platformAlt = true;
  form->actions().updateAll();
  // The window reads the modifiers from the key state of the program's Qt hooks.
  const platform::Hooks saved = platform::hooks();
  platform::Hooks keys = saved;
  keys.isKeyDown = platform::qt::qtHooks().isKeyDown;
  platform::installHooks(keys);
  QTest::keyClick(keyTarget(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyPress(keyTarget(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(keyTarget(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
  QTest::keyRelease(keyTarget(), Qt::Key_Alt);
  platform::installHooks(saved);
  // Repeat reuses the last values; with Alt held it asks again.
  EXPECT_EQ(filters.repeats, (std::vector<bool>{true, false}));

  // The tool bar's free-transform and selection buttons run the same actions.
  QStringList buttons;
  for (QAction* a : form->toolBar()->actions()) buttons << a->objectName();
  for (const char* name : {"ActLyrTrans", "ActSelAll", "ActSelCancel", "ActSelInvert"})
    EXPECT_TRUE(buttons.contains(QLatin1String(name))) << name;

  // Selection > Invert from the menu: the whole selection becomes none.
  QMenu* selection = barMenu(QStringLiteral("選択範囲(&S)"));
  ASSERT_NE(selection, nullptr);
  emit selection->aboutToShow();
  QAction* invert = nullptr;
  for (QAction* a : selection->actions()) {
    if (a->text().startsWith(QStringLiteral("選択範囲を反転"))) invert = a;
  }
  ASSERT_NE(invert, nullptr);
  ASSERT_TRUE(invert->isEnabled());
  const CBlockVCH* selected = paper().getActiveMaskData()->getMaskImage(0);
  ASSERT_EQ(selected->PixelGet(5, 5), 255u);
  invert->trigger();
  EXPECT_EQ(paper().getActiveMaskData()->getMaskImage(0)->PixelGet(5, 5), 0u);
  EXPECT_NE(w, nullptr);
}

// A user adds a layer through the Layer menu and runs brightness and contrast from the Filter
// menu, its dialog accepted with a value.
TEST_F(DocumentMenusTest, AUserAddsALayerAndRunsAFilterFromTheMenus) {
  filterui::installFilterDialogs();
  resetLastFilter();
  installNewLayerRunner([](TNewLayerValue&) { return true; });
  TDrawWindow* w = newDocument();
  ASSERT_TRUE(w->doDeselectAll());
  QMenu* layerMenu = barMenu(QStringLiteral("レイヤー(&L)"));
  QMenu* filterMenu = barMenu(QStringLiteral("フィルタ(&T)"));
  ASSERT_NE(layerMenu, nullptr);
  ASSERT_NE(filterMenu, nullptr);
  emit layerMenu->aboutToShow();
  const Integer layers = paper().getLayerCount();
  const Integer undo = undos();
  layerMenu->actions().value(0)->trigger();  // 新規レイヤー
  EXPECT_EQ(paper().getLayerCount(), layers + 1);
  EXPECT_EQ(undos(), undo + 1);

  CLayerData* layer = paper().getActiveLayerData();
  layer->Image()->FillAll(0xFF808080);
  layer->updateMipmapCaches(false);
  filterui::setFilterDialogShow([](filterui::TFormFilter& f) {
    dynamic_cast<filterui::TFormBrightnessContrast4&>(f).RowB->num->SetValue(40);
    return int(QDialog::Accepted);
  });
  emit filterMenu->aboutToShow();
  QMenu* tone = filterMenu->actions().value(2)->menu();
  ASSERT_NE(tone, nullptr);
  QAction* contrast = tone->actions().value(2);
  ASSERT_EQ(contrast->objectName(), QStringLiteral("actFilterContrast4"));
  ASSERT_TRUE(contrast->isEnabled());
  contrast->trigger();
  filterui::setFilterDialogShow(nullptr);
  setFilterDialogRunner(nullptr);
  EXPECT_NE(paper().getActiveLayerData()->Image()->PixelGet(10, 10), 0xFF808080u);
  EXPECT_EQ(undos(), undo + 2);
  emit filterMenu->aboutToShow();
  EXPECT_EQ(captionText(filterMenu->actions().value(0)),
            QStringLiteral("明るさ・コントラスト(&L)"));
  resetLastFilter();
}

// The Layer menu on a raster layer and on an active set, the Filter menu after blur.
TEST_F(DocumentMenusTest, TheMenusReadAsTheirTables) {
  RecordingFilters filters;
  for (SFilterRow& r : filters.rows) r.kernel = &kernelMono;
  setFilterCommands(&filters);
  TDrawWindow* w = newDocument();
  QMenu* layerMenu = barMenu(QStringLiteral("レイヤー(&L)"));
  QMenu* filterMenu = barMenu(QStringLiteral("フィルタ(&T)"));
  ASSERT_NE(layerMenu, nullptr);
  ASSERT_NE(filterMenu, nullptr);
  QString text = QStringLiteral("[layer menu, raster layer]\n") + test::menuText(*layerMenu);
  test::menuShot(*layerMenu, "layerMenuRaster");
  ASSERT_TRUE(w->doLayersetCreate(false));
  text += QStringLiteral("[layer menu, layer set]\n") + test::menuText(*layerMenu);
  test::menuShot(*layerMenu, "layerMenuSet");
  paper().EventLayerActive(paper().getActiveFlow(), 0, emLayerImage);
  ASSERT_TRUE(run("actFilterBlur"));
  text += QStringLiteral("[filter menu after blur]\n") + test::menuText(*filterMenu);
  test::menuShot(*filterMenu, "filterMenu");

  const QString path = QStringLiteral(VG_TEST_DATA_DIR "/documentMenus.txt");
  if (std::getenv("VG_UPDATE_TABLES") != nullptr) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(text, QString::fromUtf8(in.readAll()));
}

}  // namespace
}  // namespace vg::app
