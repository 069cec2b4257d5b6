// The rows the main window's actions and menus are made from. Each command family keeps its
// own rows in its own file: the actions (number, name, caption, category, form key, handlers)
// and the layout of its menus (actions, separators, submenus and the places the program fills
// at run time). mainActions.cpp makes one QAction per action row of every family, in family
// order; mainMenus.cpp lays out the menu bar from the menus' rows.
//
// Handlers get the main window and the action (shared handlers tell their rows apart by its
// command number, commandOf). An update handler returns whether the action is enabled (it may
// also rewrite the caption); a check handler makes the action checkable and returns whether
// it is checked. Handlers of each family live in a
// namespace of their own (the library is built as one unit).
#pragma once

#include <span>

#include "app/actionGates.h"
#include "base/types.h"

class QAction;
class QMdiArea;
class QString;

namespace vg {
class TDrawWindow;
class TStroke;
namespace ui {
class TCustomDockView;
}
}  // namespace vg

namespace vg::app {

class TMainForm;

using ExecFn = void (*)(TMainForm&, QAction&);
using UpdateFn = bool (*)(TMainForm&, const SWindowGateState&, QAction&);
using CheckFn = bool (*)(TMainForm&, const SWindowGateState&, QAction&);

// Action flags.
inline constexpr Byte afHidden = 0x01;  // never visible (and never enabled)

struct SActionRow {
  Integer cmd;  // the command number the shortcut table binds; 0 for none
  const char* name;
  const char16_t* caption;
  const char* category;  // "file", "edit", "Image", "view", ...; nullptr for none
  const char* formKey;   // the form's own key, in force while the table holds no binding
  ExecFn exec;
  UpdateFn update;            // nil: always enabled
  CheckFn checked = nullptr;  // nil: not checkable (or the update sets the check itself)
  Byte flags = 0;
};

// One entry of a menu's layout.
enum eMenuItem : Byte {
  miAction,     // name: the action's name
  miSeparator,  //
  miSubmenu,    // caption, name: the submenu's object name; the rows up to its miEnd
  miEnd,        // ends the innermost submenu
  miPlace,      // name: a separator the program fills after at run time ("fileMRU", ...)
};

struct SMenuRow {
  eMenuItem kind;
  const char* name = nullptr;
  const char16_t* caption = nullptr;
};

// One menu of the menu bar.
struct SMenuSpec {
  const char* name;  // the menu's object name ("MenuFile" ...)
  const char16_t* caption;
  std::span<const SMenuRow> rows;
};

// ---- The families (each file defines its rows and menus) ----
std::span<const SActionRow> fileActionRows();    // fileCommands.cpp: file, print, help, event
std::span<const SActionRow> editActionRows();    // editCommands.cpp: edit, image
std::span<const SActionRow> viewActionRows();    // viewCommands.cpp: view, ruler
std::span<const SActionRow> windowActionRows();  // windowCommands.cpp: window, panes, tool bar

SMenuSpec fileMenu();
SMenuSpec editMenu();
SMenuSpec imageMenu();
SMenuSpec viewMenu();
SMenuSpec rulerMenu();
SMenuSpec eventMenu();
SMenuSpec windowMenu();
SMenuSpec helpMenu();

// ---- What handlers share ----
// The command number an action carries (0 for none).
Integer commandOf(const QAction* action);
// C: the modal test with the action's command as the sender.
bool modalOk(const SWindowGateState& s, const QAction& a);
// one: not several layers selected.
inline bool oneLayer(const SWindowGateState& s) { return !s.multipleSelected; }
// The caption becomes the text followed by the old caption's key text (from its first tab on).
void setCaptionKeepingKey(QAction& a, const char16_t* text);
void setCaptionKeepingKey(QAction& a, const QString& text);
// The active window when it holds a document (nil: none).
TDrawWindow* paperAC(TMainForm& f);
// The active window with a document after the wait for the stroke's end (nil: none, nothing
// waited for).
TDrawWindow* waitAC(TMainForm& f);

// The tool palette's panes to refresh after a command.
enum ePaneRefresh : unsigned {
  prLayer = 1u << 0,
  prNavigator = 1u << 1,
  prMask = 1u << 2,
  prOption = 1u << 3,
  prTool = 1u << 4,
  prBrushes = 1u << 5,
  prNibs = 1u << 6,
  prRuler = 1u << 7,
  prPreviewImage = 1u << 8,
};
void refreshPanes(TMainForm& f, TDrawWindow& w, unsigned panes);
// The same for the active window (nothing without one).
void refreshPanes(TMainForm& f, unsigned panes);

// ---- Pieces of the handlers ----
// The replay-speed item (0 to 5) whose range holds the profile's wait.
Integer eventWaitItem(Integer wait);
// The panes an undo or redo step refreshes by its update-type bits.
void undoUpdatePanes(TMainForm& f, Word updateType);
// The active layer's selection filled in the stroke's colour at full opacity; the stroke's
// opacity is kept whatever happens.
bool fillSelectionOpaque(TDrawWindow& w, TStroke& stroke);
// The degrees a rotate step turns the view by (clockwise: the clockwise command).
Single rotateStepDegrees(bool clockwise, bool mirrored, Integer step);
// The visible, not minimised windows one above the other, or side by side.
void tileSubWindows(QMdiArea& area, bool aboveEachOther);
// A shown pane's group collapses; a hidden one's opens with the pane's tab displayed.
void togglePane(ui::TCustomDockView* view);

}  // namespace vg::app
