/*
 * Turns the rows of the command families into QActions and runs them from clicks and shortcut
 * keys. Both ways meet in execute, which takes a fresh gate snapshot, runs the row's update
 * handler and calls its execute handler only if the action is then enabled. FActions and FRows are
 * filled together in addFamilyAction, so one index finds an action and its row. While FShortCuts
 * is empty, the key functions do nothing and the actions keep the keys of their rows.
 */
#include "app/mainActions.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>

#include <new>

#include "app/commandLine.h"
#include "app/documentMenus.h"
#include "app/mainCommands.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "profile/appProfile.h"
#include "profile/shortCutStore.h"
#include "ui/fileDialogs.h"
#include "toolpalette/toolForm.h"
#include "drawwindow/drawInput.h"

namespace vg::app {
namespace {

// The families in action-list order: the first action carrying a number is the one a key
// reaches.
std::vector<std::span<const SActionRow>> actionFamilies() {
  return {fileActionRows(), editActionRows(), viewActionRows(), windowActionRows()};
}

// The shortcut file's dialogs: the open or save dialog for shortcut files.
bool chooseShortCutFile(bool save, QString& path, const QString& folder) {
  std::string start = folder.toStdString();
  std::string chosen;
  // Only the file name is taken from path; the folder goes in separately. On cancel path keeps its
  // old value.
  if (!execFileDialog(chosen, save ? ofShortCutW : ofShortCutR,
                      QFileInfo(path).fileName().toStdString(), &start))
    return false;
  path = QString::fromStdString(chosen);
  return true;
}

void showShortCutWarning(const QString& text) { showWarning(text); }

}  // namespace

// A window without a paper counts as no window, so callers can use Paper() without testing it.
TDrawWindow* paperAC(TMainForm& f) {
  TDrawWindow* w = f.AC();
  return w != nullptr && w->Paper() != nullptr ? w : nullptr;
}

TDrawWindow* waitAC(TMainForm& f) {
  TDrawWindow* w = paperAC(f);
  if (w != nullptr) f.WaitStrokeEnd();
  return w;
}

void refreshPanes(TMainForm& f, unsigned panes) {
  if (TDrawWindow* w = paperAC(f)) refreshPanes(f, *w, panes);
}

Integer commandOf(const QAction* action) { return action != nullptr ? action->data().toInt() : 0; }

bool isShortCutKeyAllowed(Integer key, bool shift, bool ctrl, bool alt) {
  if (key == kVkBack || key == kVkReturn || key == kVkInsert || key == kVkDelete)
    return shift || ctrl || alt;
  return true;
}

QString captionWithKeyText(const QString& caption, const QString& keyText) {
  // Cutting at the first tab keeps repeated calls from piling up key texts: "Copy", tab, "Ctrl+C"
  // with the new key "Ctrl+D" becomes "Copy", tab, "Ctrl+D". An empty key text leaves the tab at
  // the end.
  const qsizetype tab = caption.indexOf(u'\t');
  return (tab < 0 ? caption : caption.left(tab)) + u'\t' + keyText;
}

TActionTable::TActionTable(TMainForm& form) : FForm(form) {
  build();
  setShortCutHost({showShortCutWarning, chooseShortCutFile});
  FShortCuts.shortCutPath =
      QDir(appProfile().presetPath).filePath(QLatin1String(kShortCutFileName));
}

void TActionTable::loadShortCuts() {
  FShortCuts.load();
  FShortCuts.setType();
  setShortCutKey();
}

void TActionTable::watchMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, [this] { updateAll(); });
}

TActionTable::~TActionTable() = default;

void TActionTable::build() {
  for (const std::span<const SActionRow> family : actionFamilies()) {
    for (const SActionRow& r : family) addFamilyAction(r);
  }
  // Added after the families, so if a command number occurs twice, actionOf finds the family's
  // action first.
  addDocumentActions(*this);
}

QAction* TActionTable::addFamilyAction(const SActionRow& r) {
  auto* a = new QAction(this);
  a->setObjectName(QLatin1String(r.name));
  a->setText(QString::fromUtf16(r.caption));
  // An action without a number gets no data, which commandOf reads back as 0.
  if (r.cmd != 0) a->setData(r.cmd);
  if (r.category != nullptr) a->setProperty("vgCategory", QLatin1String(r.category));
  if (r.formKey != nullptr) a->setShortcut(QKeySequence(QLatin1String(r.formKey)));
  a->setCheckable(r.checked != nullptr);
  if ((r.flags & afHidden) != 0) {
    a->setVisible(false);
    a->setEnabled(false);
  }
  // A menu click, a form key or a pane's button runs the same path as a shortcut of the table:
  // the update first, then the execute when the action is enabled.
  connect(a, &QAction::triggered, this, [this, a] { runClicked(a); });
  FActions.push_back(a);
  FRows.push_back(&r);
  return a;
}

QAction* TActionTable::actionNamed(const char* name) const {
  const QLatin1String n(name);
  for (QAction* a : FActions) {
    if (a->objectName() == n) return a;
  }
  return nullptr;
}

void TActionTable::runGuarded(const SActionRow& r, QAction* a) {
  // An exception leaving a Qt slot ends the program: a command that fails that way is
  // reported as the document's operations report theirs, and the program goes on.
  try {
    r.exec(FForm, *a);
  } catch (const std::bad_alloc&) {
    TPaper::err_memHandler();
  } catch (...) {
    TPaper::err_stdHandler();
  }
}

void TActionTable::runClicked(QAction* a) {
  // A click flips a checkable action's mark; its check handler alone says what it shows.
  if (a->isCheckable()) a->setChecked(!a->isChecked());
  execute(a);
}

QAction* TActionTable::actionOf(Integer cmd) const {
  // 0 means no command. Without this test the first action lacking a number would match.
  if (cmd == 0) return nullptr;
  for (QAction* a : FActions) {
    if (commandOf(a) == cmd) return a;
  }
  return nullptr;
}

SWindowGateState TActionTable::gateState() const {
  TDrawWindow* w = FForm.AC();
  SWindowGateState s = gateStateOf(w, renderSettings().renderMode,
                                   w != nullptr && FForm.events().isEventPlayPaused(*w),
                                   w != nullptr && w->input().tools().isFreeTransform());
  // The text counts are asked for only while the paper has its custom text editor.
  if (w != nullptr && w->Paper() != nullptr && w->Paper()->HasCustomTextEditor()) {
    const IMainCommands& c = FForm.commands();
    s.editingText = true;
    s.textUndoCount = c.textUndoCount(*w);
    s.textRedoCount = c.textRedoCount(*w);
    s.textSelectCount = c.textSelectCount(*w);
  }
  return s;
}

void TActionTable::updateRow(std::size_t index, const SWindowGateState& s) {
  const SActionRow& r = *FRows[index];
  QAction* a = FActions[index];
  // Hidden actions stay disabled as addFamilyAction left them, so execute refuses them too.
  if ((r.flags & afHidden) != 0) return;
  // A row without an update handler is always enabled.
  const bool enabled = r.update == nullptr || r.update(FForm, s, *a);
  a->setEnabled(enabled);
  if (r.checked != nullptr) a->setChecked(r.checked(FForm, s, *a));
}

void TActionTable::updateAll() {
  const SWindowGateState s = gateState();
  for (std::size_t i = 0; i < FRows.size(); ++i) updateRow(i, s);
}

const SActionRow* TActionTable::rowOf(const QAction* action) const {
  const std::size_t i = indexOf(action);
  return i < FRows.size() ? FRows[i] : nullptr;
}

std::size_t TActionTable::indexOf(const QAction* action) const {
  for (std::size_t i = 0; i < FActions.size(); ++i) {
    if (FActions[i] == action) return i;
  }
  // The size stands for "not found"; rowOf and execute test for it before indexing.
  return FActions.size();
}

bool TActionTable::execute(QAction* action) {
  const std::size_t i = indexOf(action);
  if (i >= FActions.size()) return false;
  // Updating first means that an enabled state left from an earlier pass cannot let the command
  // through.
  updateRow(i, gateState());
  const SActionRow& r = *FRows[i];
  if (!action->isEnabled() || r.exec == nullptr) return false;
  runGuarded(r, action);
  // The check mark (and a caption an update rewrites) shows what the command made.
  if (action->isCheckable()) updateRow(i, gateState());
  return true;
}

Integer TActionTable::executeShortCut(Integer key, bool shift, bool ctrl, bool alt) {
  if (FShortCuts.empty() || !isShortCutKeyAllowed(key, shift, ctrl, alt)) return 0;
  const Integer cmd = FShortCuts.getCommandFromKey(key, shift, ctrl, alt);
  if (cmd == 0) return 0;
  QAction* a = actionOf(cmd);
  // Enter runs nothing on this path, even with a modifier held and a command bound to it.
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
  // An empty table changes nothing; clearing the keys here would leave the actions without any.
  if (FShortCuts.empty()) return;
  for (QAction* a : FActions) {
    // The QAction's own keys are removed so that Qt does not trigger the action beside the
    // shortcut table.
    a->setShortcuts({});
    QString keyText;
    for (const CShortCutObj& o : FShortCuts.list()) {
      // The first binding with a key supplies the text, so a command bound to two keys shows only
      // the earlier one in the list.
      if (o.FCommand == commandOf(a) && o.FKey != 0) {
        keyText = CShortCutMngr::getKeyString(o);
        break;
      }
    }
    a->setText(captionWithKeyText(a->text(), keyText));
  }
}

}  // namespace vg::app
