// The Window menu: the drawing windows' arrangements and list, the workspaces, the tool
// palette, its panes and the tool bar.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

#include "app/actionRows.h"
#include "app/mainActions.h"
#include "app/mainCommands.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/workspaces.h"
#include "profile/appProfile.h"
#include "toolpalette/toolForm.h"
#include "ui/dockViewManager.h"

namespace vg::app {

// Only windows that are neither hidden nor minimized get a share, in the order subWindowList gives
// them. Each takes one strip of the viewport, full width when stacked and full height when side by
// side.
void tileSubWindows(QMdiArea& area, bool aboveEachOther) {
  QList<QMdiSubWindow*> list;
  for (QMdiSubWindow* w : area.subWindowList()) {
    // A window left out here keeps its state and place, and n does not count it, so the rest fill
    // the whole viewport.
    if (!w->isHidden() && !w->isMinimized()) list.push_back(w);
  }
  if (list.isEmpty()) return;
  const QRect r = area.viewport()->rect();
  const int n = int(list.size());
  for (int i = 0; i < n; ++i) {
    // The maximized state has to go before a geometry is set, or the window would not settle into
    // its strip.
    if (list[i]->isMaximized()) list[i]->showNormal();
    if (aboveEachOther) {
      // Both edges come from the same formula, so one strip's bottom is the next one's top and
      // rounding leaves no gap. A height of 100 for 3 windows gives edges 0, 33, 66 and 100, thus
      // strips of 33, 33 and 34.
      const int top = r.height() * i / n, bottom = r.height() * (i + 1) / n;
      list[i]->setGeometry(0, top, r.width(), bottom - top);
    } else {
      // The same shared edges across the width: 1000 for 3 windows gives 0, 333, 666 and 1000. The
      // multiplication must come before the division, as i / n alone would be 0 for each window.
      const int left = r.width() * i / n, right = r.width() * (i + 1) / n;
      list[i]->setGeometry(left, 0, right - left, r.height());
    }
  }
}

// Accepts null, since paneOf gives null when there is no palette or no such view. The state is
// read before the group is changed, so it tells what the user saw at the click.
void togglePane(ui::TCustomDockView* view) {
  if (view == nullptr) return;
  const bool displayed = view->GetDisplayState() == ui::ddsDisplay;
  ui::TDockViewManager* group = view->DockViewManager();
  if (group == nullptr) return;
  // A shown pane's group collapses; a hidden pane's group opens with the pane's tab on top.
  group->SetCollapsed(displayed);
  // The group is asked again instead of relying on the request, so the pane is brought forward
  // only if the group really is open now.
  if (!group->GetCollapsed()) {
    group->SetActiveIndex(group->IndexOf(view));
    view->SetDisplay(true);
  }
}

namespace windowcmd {
namespace {

// Counts the drawing windows whatever their state, so with one of two minimized the tile commands
// stay enabled and tileSubWindows gives the other the whole viewport.
bool updTwoWindows(TMainForm& f, const SWindowGateState& s, QAction&) {
  return f.drawWindows().size() >= 2 && gateV(s);
}
// Minimizing makes sense for a single window too, so this asks the gate alone.
bool updV(TMainForm&, const SWindowGateState& s, QAction&) { return gateV(s); }
void cascade(TMainForm& f, QAction&) { f.mdiArea()->cascadeSubWindows(); }
// Horizontal here means windows one above the other, as the menu text says; true selects the
// full-width strips.
void tileH(TMainForm& f, QAction&) { tileSubWindows(*f.mdiArea(), true); }
void tileV(TMainForm& f, QAction&) { tileSubWindows(*f.mdiArea(), false); }
void arrange(TMainForm& f, QAction&) {
  for (QMdiSubWindow* w : f.mdiArea()->subWindowList()) {
    // Only windows already minimized are touched; the open ones keep their geometry.
    if (w->isMinimized()) w->showMinimized();
  }
}
void minimizeAll(TMainForm& f, QAction&) {
  for (QMdiSubWindow* w : f.mdiArea()->subWindowList()) w->showMinimized();
}

// ---- The palette and its panes ----
void showToolBox(TMainForm& f, QAction&) {
  // Without a palette the command does nothing. Otherwise it flips the real visibility, which
  // chkToolBox reads back for the check mark.
  if (TToolForm* t = f.toolForm()) t->setVisible(!t->isVisible());
}
bool chkToolBox(TMainForm& f, const SWindowGateState&, QAction&) {
  const TToolForm* t = f.toolForm();
  return t != nullptr && t->isVisible();
}

// Ties a command number to the palette view it shows. A pane's row in kWindowActions carries the
// same number, so a new pane needs an entry in both tables; without one here paneOf finds nothing
// and updPane returns false.
struct SPaneCmd {
  Integer cmd;
  TPaletteView view;
};
// clang-format off
constexpr SPaneCmd kPaneCmds[] = {
  {262, pvOption}, {263, pvNavigator}, {264, pvInfomation}, {265, pvEvent}, {266, pvColor},
  {267, pvSwatch}, {268, pvPenMtd}, {269, pvLayer}, {270, pvMask}, {271, pvLoupe},
  {274, pvPenNib}, {278, pvRuler}, {279, pvMaterial},
};
// clang-format on
TkXDockView* paneOf(TMainForm& f, Integer cmd) {
  TToolForm* t = f.toolForm();
  if (t == nullptr) return nullptr;
  for (const SPaneCmd& p : kPaneCmds) {
    if (p.cmd == cmd) return t->View(p.view);
  }
  // An unlisted number ends like a missing palette, so callers have a single null case to handle.
  return nullptr;
}
// One handler serves all the pane rows: the number on the action picks the view, so 269 leads to
// pvLayer.
void pane(TMainForm& f, QAction& a) { togglePane(paneOf(f, commandOf(&a))); }
bool updPane(TMainForm& f, const SWindowGateState&, QAction& a) {
  return paneOf(f, commandOf(&a)) != nullptr;
}
// Uses the same test as togglePane, so a checked entry is one whose group the next click
// collapses, and an unchecked one is opened.
bool chkPane(TMainForm& f, const SWindowGateState&, QAction& a) {
  const Integer cmd = commandOf(&a);
  const TkXDockView* v = paneOf(f, cmd);
  return v != nullptr && v->GetDisplayState() == ui::ddsDisplay;
}

void showToolBar(TMainForm& f, QAction&) {
  CAppProfile& p = appProfile();
  // The profile's flag is what flips, and the bar follows it. With no bar the flag still changes,
  // while the check mark, which reads the bar itself, stays off.
  p.ToolBarView = !p.ToolBarView;
  if (QToolBar* bar = f.toolBar()) bar->setVisible(p.ToolBarView);
}
bool chkToolBar(TMainForm& f, const SWindowGateState&, QAction&) {
  const QToolBar* bar = f.toolBar();
  return bar != nullptr && bar->isVisible();
}

// ---- Workspaces ----
bool updWorkspaceDelete(TMainForm&, const SWindowGateState&, QAction&) {
  // With no saved workspace there is nothing to choose from. workspaceDeleteDialog makes the same
  // check before it opens its form.
  return !appProfile().WorkSpaceList.isEmpty();
}
void initAllPos(TMainForm& f, QAction&) { f.workspaces().resetPalettePositions(); }
void workspaceSave(TMainForm& f, QAction&) {
  f.workspaces().SaveWorkspace();
  // Comes after the save so that the menu is built from the list as it then stands. It runs
  // whatever the save came to, since no result is looked at.
  f.workspaces().UpdateWorkspaceMenu();
}
void workspaceDelete(TMainForm& f, QAction&) {
  f.workspaces().DeleteWorkspace();
  // As with saving, the menu is refreshed last, or it could still offer the workspace just
  // removed.
  f.workspaces().UpdateWorkspaceMenu();
}

// clang-format off
constexpr SActionRow kWindowActions[] = {
  {kCmdWindowCascade,        "actWindowCascade",        u"重ねて表示(&C)",         "window", nullptr, cascade,     updTwoWindows, nullptr},
  {kCmdWindowTileHorizontal, "actWindowTileHorizontal", u"上下に並べて表示(&H)",   "window", nullptr, tileH,       updTwoWindows, nullptr},
  {kCmdWindowTileVertical,   "actWindowTileVertical",   u"左右に並べて表示(&V)",   "window", nullptr, tileV,       updTwoWindows, nullptr},
  {kCmdWindowArrange,        "actWindowArrange",        u"アイコンの整列(&A)",     "window", nullptr, arrange,     updTwoWindows, nullptr},
  {kCmdWindowMinimizeAll,    "actWindowMinimizeAll",    u"すべてを最小化(&M)",     "window", nullptr, minimizeAll, updV,          nullptr},
  {261, "actShowToolBox",        u"ツール(&T)",                 "window", nullptr, showToolBox,     nullptr,            chkToolBox},
  {262, "actShowCtrlWindow",     u"オプション(&O)",             "window", nullptr, pane,            updPane,            chkPane},
  {263, "actShowPreviewWindow",  u"ナビゲータ(&N)",             "window", nullptr, pane,            updPane,            chkPane},
  {264, "ActShowInfomationView", u"情報(&I)",                   "window", nullptr, pane,            updPane,            chkPane},
  {265, "ActShowEventView",      u"イベントログ(&E)",           "window", nullptr, pane,            updPane,            chkPane},
  {275, "actShowToolBar",        u"ツールバー(&A)",             "window", nullptr, showToolBar,     nullptr,            chkToolBar},
  {266, "actShowColorWindow",    u"カラー(&C)",                 "window", nullptr, pane,            updPane,            chkPane},
  {267, "actShowPalWindow",      u"色見本(&S)",                 "window", nullptr, pane,            updPane,            chkPane},
  {268, "actShowPenMtdList",     u"ブラシリスト(&B)",           "window", nullptr, pane,            updPane,            chkPane},
  {269, "actShowLayerWindow",    u"レイヤー(&L)",               "window", nullptr, pane,            updPane,            chkPane},
  {270, "actShowSelectWindow",   u"選択範囲(&M)",               "window", nullptr, pane,            updPane,            chkPane},
  {278, "actShowRulerWindow",    u"定規(&R)",                   "window", nullptr, pane,            updPane,            chkPane},
  {271, "ActShowLoupeWindow",    u"ルーペ(&U)",                 "window", nullptr, pane,            updPane,            chkPane},
  {0,   "actShowKX5CtrlWindow",  u"ストロークオプション(&K)",   "window", nullptr, nullptr,         nullptr,            nullptr, afHidden},
  {274, "actShowPenNibList",     u"ペン先リスト(&P)",           "window", nullptr, pane,            updPane,            chkPane},
  {279, "ActShowMaterialWindow", u"資料(&1)",                   "window", nullptr, pane,            updPane,            chkPane},
  {273, "actWindowInitAllPos",   u"パレット位置を初期化(&P)",   "window", nullptr, initAllPos,      nullptr,            nullptr},
  {276, "ActWorkspaceSave",      u"ワークスペースを保存(&S)",   "window", nullptr, workspaceSave,   nullptr,            nullptr},
  {277, "ActWorkspaceDelete",    u"ワークスペースを削除(&D)",   "window", nullptr, workspaceDelete, updWorkspaceDelete, nullptr},
};

// Rows name their actions by the strings in kWindowActions, so a name changed there has to change
// here too. The order here is the menu's own and differs from the table's, with the vertical
// tiling first, for instance. Each miSubmenu runs to its miEnd, and the miPlace rows mark the
// spots for the window and workspace lists.
constexpr SMenuRow kWindowMenu[] = {
  {miSubmenu, "MenuDocuments", u"ドキュメント(&D)"},
    {miAction, "actWindowCascade"}, {miAction, "actWindowTileVertical"},
    {miAction, "actWindowTileHorizontal"}, {miAction, "actWindowArrange"},
    {miAction, "actWindowMinimizeAll"}, {miSeparator}, {miPlace, "windowList"},
  {miEnd},
  {miSeparator},
  {miSubmenu, "MenuWorkspaces", u"ワークスペース(&W)"},
    {miAction, "ActWorkspaceSave"}, {miAction, "ActWorkspaceDelete"}, {miSeparator},
    {miAction, "actWindowInitAllPos"}, {miSeparator}, {miPlace, "workspaceList"},
  {miEnd},
  {miSeparator},
  {miAction, "actShowToolBox"}, {miAction, "actShowCtrlWindow"}, {miSeparator},
  {miAction, "actShowPreviewWindow"}, {miAction, "ActShowInfomationView"},
  {miAction, "ActShowEventView"}, {miAction, "actShowToolBar"}, {miSeparator},
  {miAction, "actShowColorWindow"}, {miAction, "actShowPalWindow"}, {miAction, "actShowPenMtdList"},
  {miSeparator},
  {miAction, "actShowLayerWindow"}, {miAction, "actShowSelectWindow"},
  {miAction, "actShowRulerWindow"}, {miSeparator},
  {miAction, "ActShowLoupeWindow"}, {miAction, "actShowKX5CtrlWindow"},
  {miAction, "actShowPenNibList"}, {miAction, "ActShowMaterialWindow"}, {miSeparator},
};
// clang-format on

}  // namespace
}  // namespace windowcmd

// The span points into a constexpr array at namespace scope, so it stays valid for the whole run
// and callers need no copy.
std::span<const SActionRow> windowActionRows() { return windowcmd::kWindowActions; }
SMenuSpec windowMenu() { return {"MenuWindow", u"ウインドウ(&W)", windowcmd::kWindowMenu}; }

}  // namespace vg::app
