#include "app/mainActions.h"

#include <QMdiArea>
#include <QMenu>

#include "app/commandLine.h"
#include "app/documentMenus.h"
#include "app/mainForm.h"
#include "toolpalette/toolForm.h"
#include "drawwindow/drawInput.h"

namespace vg::app {
namespace {

using ExecFn = void (*)(TMainForm&);
using UpdateFn = bool (*)(TMainForm&, const SWindowGateState&, Integer cmd);

enum eMenu : Byte { mnFile, mnEdit, mnWindow, mnHelp };

struct SActionRow {
  Integer cmd;  // 0: a separator in the menu
  const char* name;
  const char16_t* caption;
  const char* category;
  eMenu menu;
  const char* formKey;  // the form's own key, in force while the table holds no binding
  ExecFn exec;
  UpdateFn update;  // nil: always enabled
};

bool canC(const SWindowGateState& s, Integer cmd) { return canModalAction(s, cmd); }

// ---- File ----
void fileNew(TMainForm& f) { f.newDocument(); }
void fileNewFromCB(TMainForm& f) { f.newFromClipboard(); }
void fileOpen(TMainForm& f) { f.openFileWithDialog(); }
void eventOpen(TMainForm& f) { f.openEventFileWithDialog(); }
void eventStop(TMainForm& f) {
  if (TDrawWindow* w = f.AC(); w != nullptr && w->m_eventPlaying) f.events().requestEventStop(*w);
}
void fileClose(TMainForm& f) { f.closeActiveWindow(); }
void fileSave(TMainForm& f) {
  TDrawWindow* w = f.AC();
  if (w == nullptr) return;
  if (w->hasFileName())
    f.saveActiveDocument();
  else
    w->doSaveAs();
}
void fileSaveAs(TMainForm& f) {
  if (TDrawWindow* w = f.AC()) w->doSaveAs();
}
void fileRevert(TMainForm& f) {
  if (TDrawWindow* w = f.AC(); w != nullptr && w->hasFileName())
    f.openFile(QString::fromStdString(w->filePath));
}
void layerSave(TMainForm& f) {
  TDrawWindow* w = f.AC();
  if (w == nullptr || !gateE(f.actions().gateState(), true, false, true, true)) return;
  f.WaitStrokeEnd();
  w->saveLayer(w->Paper()->ActiveLayer());
}
void allLayersSave(TMainForm& f) {
  TDrawWindow* w = f.AC();
  if (w == nullptr || !gateE(f.actions().gateState(), true, false, true, true)) return;
  f.WaitStrokeEnd();
  w->saveAllLayers();
}
void fileExit(TMainForm& f) { f.close(); }

bool updFileCmd(TMainForm& f, const SWindowGateState& s, Integer cmd) {
  return f.canAcceptFileCmd() && canC(s, cmd);
}
bool updNewFromCB(TMainForm& f, const SWindowGateState& s, Integer cmd) {
  return f.readers().hasClipboardImage() && canC(s, cmd);
}
bool updV(TMainForm&, const SWindowGateState& s, Integer) { return gateV(s); }
bool updCanSave(TMainForm& f, const SWindowGateState& s, Integer cmd) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && w->canSave() && canC(s, cmd);
}
bool updRevert(TMainForm& f, const SWindowGateState& s, Integer cmd) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && w->canSave() && w->hasFileName() && w->Paper()->Modified() && canC(s, cmd);
}
bool updE1011C(TMainForm&, const SWindowGateState& s, Integer cmd) {
  return gateE(s, true, false, true, true) && canC(s, cmd);
}

// ---- Window ----
void windowCascade(TMainForm& f) { f.mdiArea()->cascadeSubWindows(); }
void windowTileH(TMainForm& f) { f.mdiArea()->tileSubWindows(); }
void windowTileV(TMainForm& f) { f.mdiArea()->tileSubWindows(); }
void windowArrange(TMainForm& f) {
  for (QMdiSubWindow* w : f.mdiArea()->subWindowList()) {
    if (w->isMinimized()) w->showMinimized();
  }
}
void windowMinimizeAll(TMainForm& f) {
  for (QMdiSubWindow* w : f.mdiArea()->subWindowList()) w->showMinimized();
}
// An active window that replays.
bool updEventStop(TMainForm& f, const SWindowGateState& s, Integer cmd) {
  return f.AC() != nullptr && f.AC()->m_eventPlaying && canC(s, cmd);
}
bool updHasChild(TMainForm& f, const SWindowGateState&, Integer) {
  return !f.mdiArea()->subWindowList().isEmpty();
}

// clang-format off
constexpr SActionRow kActions[] = {
  {16,  "ActFileNew",       u"新規作成(&N)...",                 "file",   mnFile,   "Ctrl+N",       fileNew,       updFileCmd},
  {17,  "ActFileNewFromCB", u"クリップボードから新規作成(&B)",  "file",   mnFile,   "Ctrl+Shift+V", fileNewFromCB, updNewFromCB},
  {18,  "ActFileOpen",      u"開く(&O)...",                     "file",   mnFile,   "Ctrl+O",       fileOpen,      updFileCmd},
  {19,  "ActEventOpen",     u"イベントを開く(&E)...",           "event",  mnFile,   "Ctrl+Alt+O",   eventOpen,     updFileCmd},
  {237, "ActEventStop",     u"イベント再生の中止(&T)...",       "event",  mnFile,   "Ctrl+Shift+Return", eventStop, updEventStop},
  {0,   nullptr,            nullptr,                            nullptr,  mnFile,   nullptr,        nullptr,       nullptr},
  {20,  "ActFileClose",     u"閉じる(&C)",                      "file",   mnFile,   "Ctrl+F4",      fileClose,     updV},
  {21,  "ActFileSave",      u"上書き保存(&S)",                  "file",   mnFile,   "Ctrl+S",       fileSave,      updCanSave},
  {22,  "ActFileSaveAs",    u"名前をつけて保存(&A)...",         "file",   mnFile,   "Ctrl+Shift+S", fileSaveAs,    updCanSave},
  {24,  "ActFileRevert",    u"復帰(&T)",                        "file",   mnFile,   nullptr,        fileRevert,    updRevert},
  {0,   nullptr,            nullptr,                            nullptr,  mnFile,   nullptr,        nullptr,       nullptr},
  {26,  "ActLyrSaveAs",     u"レイヤーを保存(&L)...",           "file",   mnFile,   nullptr,        layerSave,     updE1011C},
  {33,  "ActAllLyrSaveAs",  u"レイヤーを連番保存(&Y)...",       "file",   mnFile,   nullptr,        allLayersSave, updE1011C},
  {0,   nullptr,            nullptr,                            nullptr,  mnFile,   nullptr,        nullptr,       nullptr},
  {32,  "ActFileExit",      u"終了(&X)",                        "file",   mnFile,   "Ctrl+Q",       fileExit,      nullptr},
  {kCmdWindowCascade,        "actWindowCascade",        u"重ねて表示(&C)",       "window", mnWindow, nullptr, windowCascade,     updHasChild},
  {kCmdWindowTileHorizontal, "actWindowTileHorizontal", u"上下に並べて表示(&H)", "window", mnWindow, nullptr, windowTileH,       updHasChild},
  {kCmdWindowTileVertical,   "actWindowTileVertical",   u"左右に並べて表示(&V)", "window", mnWindow, nullptr, windowTileV,       updHasChild},
  {kCmdWindowArrange,        "actWindowArrange",        u"アイコンの整列(&A)",   "window", mnWindow, nullptr, windowArrange,     updHasChild},
  {kCmdWindowMinimizeAll,    "actWindowMinimizeAll",    u"すべて最小化(&M)",     "window", mnWindow, nullptr, windowMinimizeAll, updHasChild},
};
// clang-format on

const SActionRow* rowOf(const QAction* a) {
  const qsizetype i = a->property("vgRow").toLongLong();
  return i >= 0 && i < qsizetype(std::size(kActions)) ? &kActions[i] : nullptr;
}

}  // namespace

Integer commandOf(const QAction* action) { return action != nullptr ? action->data().toInt() : 0; }

bool isShortCutKeyAllowed(Integer key, bool shift, bool ctrl, bool alt) {
  if (key == kVkBack || key == kVkReturn || key == kVkInsert || key == kVkDelete)
    return shift || ctrl || alt;
  return true;
}

QString captionWithKeyText(const QString& caption, const QString& keyText) {
  const qsizetype tab = caption.indexOf(u'\t');
  return (tab < 0 ? caption : caption.left(tab)) + u'\t' + keyText + QChar(u'\0');
}

TActionTable::TActionTable(TMainForm& form) : FForm(form) {
  build();
  addDocumentActions(*this);
}

void TActionTable::watchMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this] { updateAll(); });
}

TActionTable::~TActionTable() = default;

void TActionTable::build() {
  for (std::size_t i = 0; i < std::size(kActions); ++i) {
    const SActionRow& r = kActions[i];
    auto* a = new QAction(this);
    a->setProperty("vgRow", qlonglong(i));
    a->setProperty("vgMenu", int(r.menu));
    if (r.cmd == 0) {
      a->setSeparator(true);
    } else {
      a->setObjectName(QLatin1String(r.name));
      a->setText(QString::fromUtf16(r.caption));
      a->setData(r.cmd);
      a->setProperty("vgCategory", QLatin1String(r.category));
      if (r.formKey != nullptr) a->setShortcut(QKeySequence(QLatin1String(r.formKey)));
      // A menu click or a form key runs the same path as a shortcut of the table.
      connect(a, &QAction::triggered, this, [this, a] {
        const SActionRow* row = rowOf(a);
        if (row != nullptr && row->exec != nullptr && a->isEnabled()) row->exec(FForm);
      });
    }
    FActions.push_back(a);
  }
}

QAction* TActionTable::addFamilyAction(const SFamilyRow& r) {
  auto* a = new QAction(this);
  a->setProperty("vgRow", qlonglong(-1));
  a->setProperty("vgMenu", -1);
  a->setObjectName(QLatin1String(r.name));
  a->setText(QString::fromUtf16(r.caption));
  if (r.cmd != 0) a->setData(r.cmd);
  a->setProperty("vgCategory", QLatin1String(r.category));
  if (r.formKey != nullptr) a->setShortcut(QKeySequence(QLatin1String(r.formKey)));
  // A menu click, a form key or a pane's button: the update first, then the execute.
  connect(a, &QAction::triggered, this, [this, a] { execute(a); });
  FActions.push_back(a);
  FFamily.emplace_back(a, &r);
  return a;
}

QAction* TActionTable::actionNamed(const char* name) const {
  const QLatin1String n(name);
  for (QAction* a : FActions) {
    if (a->objectName() == n) return a;
  }
  return nullptr;
}

const SFamilyRow* TActionTable::familyRowOf(const QAction* action) const {
  for (const auto& [a, r] : FFamily) {
    if (a == action) return r;
  }
  return nullptr;
}

QAction* TActionTable::actionOf(Integer cmd) const {
  if (cmd == 0) return nullptr;
  for (QAction* a : FActions) {
    if (commandOf(a) == cmd) return a;
  }
  return nullptr;
}

SWindowGateState TActionTable::gateState() const {
  TDrawWindow* w = FForm.AC();
  return gateStateOf(w, renderSettings().renderMode,
                     w != nullptr && FForm.events().isEventPlayPaused(*w),
                     w != nullptr && w->input().tools().isFreeTransform());
}

void TActionTable::updateAll() {
  const SWindowGateState s = gateState();
  for (QAction* a : FActions) {
    const SActionRow* r = rowOf(a);
    if (r == nullptr || r->cmd == 0) continue;
    a->setEnabled(r->update == nullptr || r->update(FForm, s, r->cmd));
  }
  for (const auto& [a, r] : FFamily) a->setEnabled(r->update == nullptr || r->update(FForm, s, *a));
}

bool TActionTable::execute(QAction* action) {
  if (const SFamilyRow* fr = familyRowOf(action)) {
    const bool enabled = fr->update == nullptr || fr->update(FForm, gateState(), *action);
    action->setEnabled(enabled);
    if (!enabled || fr->exec == nullptr) return false;
    fr->exec(FForm, *action);
    return true;
  }
  const SActionRow* r = action != nullptr ? rowOf(action) : nullptr;
  if (r == nullptr || r->cmd == 0) return false;
  const bool enabled = r->update == nullptr || r->update(FForm, gateState(), r->cmd);
  action->setEnabled(enabled);
  if (!enabled || r->exec == nullptr) return false;
  r->exec(FForm);
  return true;
}

Integer TActionTable::executeShortCut(Integer key, bool shift, bool ctrl, bool alt) {
  if (FShortCuts.empty() || !isShortCutKeyAllowed(key, shift, ctrl, alt)) return 0;
  const Integer cmd = FShortCuts.getCommandFromKey(key, shift, ctrl, alt);
  if (cmd == 0) return 0;
  QAction* a = actionOf(cmd);
  if (a == nullptr || key == kVkReturn) return 0;
  execute(a);
  return 1;
}

Integer TActionTable::executeShortCutKey(Integer key, bool shift, bool ctrl, bool alt) {
  if (FShortCuts.empty()) return 0;
  const Integer cmd = FShortCuts.getCommandFromKey(key, shift, ctrl, alt);
  if (cmd == 0) return 0;
  QAction* a = actionOf(cmd);
  if (a == nullptr) return 0;
  return execute(a) ? 1 : 0;
}

void TActionTable::setShortCutKey() {
  if (FShortCuts.empty()) return;
  for (QAction* a : FActions) {
    if (a->isSeparator()) continue;
    a->setShortcuts({});
    QString keyText;
    for (const CShortCutObj& o : FShortCuts.list()) {
      if (o.command == commandOf(a) && o.key != 0) {
        keyText = CShortCutMngr::getKeyString(o);
        break;
      }
    }
    a->setText(captionWithKeyText(a->text(), keyText));
  }
}

}  // namespace vg::app
