// The main window's actions: one QAction per command with its command number in data(),
// made from the rows of the command families (actionRows.h). Update handlers run from a 10 ms timer
// and before every execution; an action executes only when it is then enabled. Keys reach actions
// through the shortcut table.
#pragma once

#include <QAction>
#include <QObject>

class QMenu;

#include <vector>

#include "app/actionGates.h"
#include "app/actionRows.h"
#include "profile/shortCutMngr.h"

namespace vg::app {

class TMainForm;

// The MDI window actions.
inline constexpr Integer kCmdWindowCascade = 256;
inline constexpr Integer kCmdWindowTileHorizontal = 257;
inline constexpr Integer kCmdWindowTileVertical = 258;
inline constexpr Integer kCmdWindowArrange = 259;
inline constexpr Integer kCmdWindowMinimizeAll = 260;

// Windows virtual-key codes of the keys the shortcut path treats apart.
inline constexpr Integer kVkBack = 8;
inline constexpr Integer kVkReturn = 13;
inline constexpr Integer kVkInsert = 45;
inline constexpr Integer kVkDelete = 46;

// Backspace, Enter, Insert and Delete count as shortcuts only with a modifier held.
bool isShortCutKeyAllowed(Integer key, bool shift, bool ctrl, bool alt);

// The caption with its key text: the text before the first tab, a tab and the key text. (No
// terminating U+0000 after it: Qt's menus draw that character as a box.)
QString captionWithKeyText(const QString& caption, const QString& keyText);

class TActionTable : public QObject {
 public:
  explicit TActionTable(TMainForm& form);
  ~TActionTable() override;

  const std::vector<QAction*>& actions() const { return FActions; }
  // The first action (in list order) carrying the command; nil for none.
  QAction* actionOf(Integer cmd) const;
  // Every update handler once. The program calls it when the state the gates read changes
  // (another window active, a window made or closed, a replay started, paused or ended, the
  // clipboard's content), when a menu is about to show and before a key is matched against the
  // shortcuts; nothing polls.
  void updateAll();
  // The menu's actions are brought up to date each time it is about to show.
  void watchMenu(QMenu* menu);
  // Runs the action's update handler, then its execute handler when it is enabled; true when
  // it executed.
  bool execute(QAction* action);
  // The shortcut of a system key-down: 1 when a command executed, else 0.
  Integer executeShortCut(Integer key, bool shift, bool ctrl, bool alt);
  // The shortcut of an ordinary key-down with the modifiers held now: the execution's result,
  // 0 when nothing is bound.
  Integer executeShortCutKey(Integer key, bool shift, bool ctrl, bool alt);
  // Adds the action of a row (the families' rows are added at construction; the row outlives
  // the table).
  QAction* addFamilyAction(const SActionRow& row);
  // The action of that name; nil for none.
  QAction* actionNamed(const char* name) const;
  // The row an action was made from; nil for none.
  const SActionRow* rowOf(const QAction* action) const;
  // Rewrites the actions' shortcuts and captions from the table.
  void setShortCutKey();
  // The table from its file (or the defaults), every binding given its group, then the
  // actions' keys from it: from now on keys reach the actions through the table alone.
  void loadShortCuts();
  CShortCutMngr& shortcuts() { return FShortCuts; }

  // The gate snapshot of the active window, taken once per update pass.
  SWindowGateState gateState() const;

 private:
  void build();
  void runClicked(QAction* a);
  void runGuarded(const SActionRow& r, QAction* a);
  void updateRow(std::size_t index, const SWindowGateState& s);
  std::size_t indexOf(const QAction* action) const;
  TMainForm& FForm;
  std::vector<QAction*> FActions;
  std::vector<const SActionRow*> FRows;  // the row of each action
  CShortCutMngr FShortCuts;
};

}  // namespace vg::app
