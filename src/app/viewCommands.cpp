// The View and Ruler menus: zoom steps, actual size, fit, window size, reset, rotation steps
// and fixed angles, the mirrored view, the transparency pattern, the selection outline, the
// grid, the antialiased view, snapping and its target; new, duplicated and deleted rulers and
// their properties.
#include "app/actionRows.h"
#include "app/appStrings.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/gridRulerDisplay.h"
#include "drawwindow/viewTools.h"
#include "profile/appProfile.h"
#include "toolpalette/toolForm.h"
#include "ui/loupeControl.h"

namespace vg::app {

// Mirroring reverses the turning direction the user sees, so it reverses the sign of the step too.
// With a step of 15, clockwise gives -15 on a plain view and 15 on a mirrored one;
// counter-clockwise gives 15 and -15.
Single rotateStepDegrees(bool clockwise, bool mirrored, Integer step) {
  // The picture turns the way the user sees it, mirrored or not.
  const Single s = Single(step);
  return clockwise != mirrored ? -s : s;
}

namespace viewcmd {
namespace {

constexpr const char16_t* kStrAntialias = u"アンチエイリアス表示";  // 65074
constexpr const char16_t* kStrOn = u"有効";                         // 65075
constexpr const char16_t* kStrOff = u"無効";                        // 65076

bool updZoom(TMainForm&, const SWindowGateState& s, QAction&) { return gateV(s); }
// The common condition of the view rows: there is a paper window and gateV allows it. updZoom
// leaves out the window, so the handlers of its rows must cope with null themselves.
bool updWindowV(TMainForm& f, const SWindowGateState& s, QAction&) {
  return paperAC(f) != nullptr && gateV(s);
}

void zoomIn(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) doZoom(w->input(), true);
}
void zoomOut(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) doZoom(w->input(), false);
}
void zoomCancel(TMainForm& f, QAction&) {
  TDrawWindow* w = waitAC(f);
  // A view already at kZoom100 is left alone, so ZoomReset is not run for nothing.
  if (w != nullptr && gateV(f.actions().gateState()) && w->geometry().FViewScale != kZoom100)
    w->ZoomReset(true);
}
void zoomFit(TMainForm& f, QAction&) {
  TDrawWindow* w = waitAC(f);
  if (w == nullptr || !gateV(f.actions().gateState())) return;
  w->MoveToCenter();
  w->ZoomAuto(false, true, true);
}
bool updZoomFit(TMainForm& f, const SWindowGateState&, QAction&) {
  const TDrawWindow* w = paperAC(f);
  // The row follows the window's own CanZoomAuto and not the gate, so zoomFit asks gateV itself
  // before it acts.
  return w != nullptr && w->CanZoomAuto();
}
void sizeFit(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !gateV(f.actions().gateState()) || w->isMaximized()) return;
  // A minimized window is restored first, so the centring and size correction below work on its
  // normal frame. That is why updSizeFit refuses a maximized window but not a minimized one.
  if (w->isMinimized()) w->showNormal();
  w->MoveToCenter();
  w->formSizeCorrect(false, false);
  w->updateViewport();
}
bool updSizeFit(TMainForm& f, const SWindowGateState& s, QAction&) {
  const TDrawWindow* w = paperAC(f);
  return w != nullptr && !w->isMaximized() && gateV(s);
}
void viewReset(TMainForm& f, QAction&) {
  TDrawWindow* w = waitAC(f);
  if (w == nullptr) return;
  // Angle, mirroring and scroll position are put back before ZoomAuto, so it runs on an upright,
  // unmirrored view.
  w->SetViewDegree(0);
  w->SetViewFlipHorizontal(false);
  w->initScrollPos();
  w->MoveToCenter();
  w->ZoomAuto(false, false, true);
  w->input().palette().SetDisplayRotation(0);
  refreshPanes(f, prNavigator);
}

void rotateStep(TMainForm& f, QAction& a) {
  // Rows 239 and 240 share this handler and only the command number tells them apart: 239 is
  // clockwise, anything else, here 240, counter-clockwise. The step size is read from the profile
  // at each call, so a changed setting takes effect with the next turn.
  const Integer cmd = commandOf(&a);
  TDrawWindow* w = waitAC(f);
  if (w == nullptr) return;
  doRotate(w->input(), rotateStepDegrees(cmd == 239, w->geometry().FViewFlipHorizontal,
                                         appProfile().RotateStepAngle));
}
void rotateFixed(TMainForm& f, QAction& a) {
  const Integer cmd = commandOf(&a);
  TDrawWindow* w = waitAC(f);
  if (w == nullptr) return;
  // Negative is clockwise, so 214 gives -90, and 215, a quarter turn counter-clockwise, is written
  // as -270, the same position as 90. 216 gives -180, and 213, the reset row, falls through to 0.
  const Single angle = cmd == 214 ? -90 : cmd == 215 ? -270 : cmd == 216 ? -180 : 0;
  dispatchRotate(w->input(), angle, true);
}
void flipView(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  // Mirroring is refused while the input drags and otherwise waits for the stroke to end, so the
  // view does not flip in the middle of either.
  if (w == nullptr || w->input().FDragging) return;
  f.WaitStrokeEnd();
  dispatchReverse(w->input());
  w->update();
  refreshPanes(f, prNavigator);
}
bool chkFlipView(TMainForm& f, const SWindowGateState& s, QAction&) {
  TDrawWindow* w = paperAC(f);
  // The gate is part of the check mark too: while gateV refuses, a mirrored view shows unchecked.
  return w != nullptr && gateV(s) && w->geometry().FViewFlipHorizontal;
}
void bgPattern(TMainForm& f, QAction&) {
  TDrawWindow* w = waitAC(f);
  if (w == nullptr) return;
  TPaper* p = w->Paper();
  // What is switched is the canvas colour; the command shows as checked while that colour is off.
  // The rectangle to merge is read from the paper only after this switch and the view update. For
  // the loupe the canvas colour wins over the pattern, and lbNone is left when neither is visible.
  p->switchVisCanvasColor(!p->isVisCanvasColor(), true, false, true);
  w->UpdatePaperView(nullptr);
  w->update();
  const sRect r = p->LastUpdateRect();
  w->StartMergeThread(&r, true, false);
  // The loupe draws the canvas colour behind its picture while the document shows it.
  if (TToolForm* t = f.toolForm(); t != nullptr && t->Loupe() != nullptr)
    t->Loupe()->SetBackground(p->isVisCanvasColor() ? ui::lbCanvas
                              : p->isVisBGPattern() ? ui::lbTransparent
                                                    : ui::lbNone);
}
bool chkBgPattern(TMainForm& f, const SWindowGateState&, QAction&) {
  const TDrawWindow* w = paperAC(f);
  // The reverse of the flag that bgPattern switches: checked means the canvas colour is off.
  return w != nullptr && !w->Paper()->isVisCanvasColor();
}
void selectionEdge(TMainForm& f, QAction&) {
  TDrawWindow* w = waitAC(f);
  if (w != nullptr && gateE(f.actions().gateState(), false, false, true, true))
    w->input().SwitchSelectionEdgeVisibility();
}
bool updSelectionEdge(TMainForm&, const SWindowGateState& s, QAction&) {
  return gateM(s, false, false, true, true);
}
bool chkSelectionEdge(TMainForm& f, const SWindowGateState&, QAction&) {
  const TDrawWindow* w = paperAC(f);
  // The mark is read from the paper while the switch goes through the input, so the two have to
  // stay in step for the mark to be right.
  return w != nullptr && w->Paper()->isMaskVisible();
}
void grid(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !gateV(f.actions().gateState())) return;
  f.WaitStrokeEnd();
  w->SwitchVisibleGrid();
  w->update();
}
bool chkGrid(TMainForm& f, const SWindowGateState&, QAction&) {
  TDrawWindow* w = paperAC(f);
  return w != nullptr && w->input().FGridVisible;
}
void antialias(TMainForm& f, QAction&) {
  // Waits before the window is looked up, so the pointer used below was fetched after the stroke
  // ended.
  f.WaitStrokeEnd();
  TDrawWindow* w = paperAC(f);
  if (w == nullptr) return;
  // With the gate closed nothing is switched, yet the lines below still run, and they store and
  // report the state as it stands.
  if (gateV(f.actions().gateState())) w->switchSmoothZoom(!w->view().m_bSmoothZoom);
  // Read back from the view and not assumed from the toggle, so the profile and the status line
  // carry the value the window really holds.
  const bool on = w->view().m_bSmoothZoom;
  appProfile().useZoomAntialias = on;
  f.outputStatusText(
      QString::fromUtf16(kStrAntialias) + u' ' + QString::fromUtf16(on ? kStrOn : kStrOff),
      stiHint);
}
bool updAntialias(TMainForm& f, const SWindowGateState& s, QAction&) {
  return paperAC(f) != nullptr && gateV(s);
}
bool chkAntialias(TMainForm& f, const SWindowGateState&, QAction&) {
  TDrawWindow* w = paperAC(f);
  return w != nullptr && w->view().m_bSmoothZoom;
}
void snap(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !gateV(f.actions().gateState())) return;
  w->input().changeSnap();
  f.palette().UpdateRulerView(false);
}
bool chkSnap(TMainForm& f, const SWindowGateState&, QAction&) {
  TDrawWindow* w = paperAC(f);
  return w != nullptr && w->input().bSnap;
}
void snapGrid(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w != nullptr && gateV(f.actions().gateState()))
    w->input().setSnapGrid(!w->input().isSnapGrid());
}
bool chkSnapGrid(TMainForm& f, const SWindowGateState&, QAction&) {
  TDrawWindow* w = paperAC(f);
  return w != nullptr && w->input().isSnapGrid();
}
void snapRuler(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w != nullptr && gateV(f.actions().gateState()))
    w->input().setSnapRuler(!w->input().isSnapRuler());
}
bool updSnapRuler(TMainForm& f, const SWindowGateState&, QAction&) {
  const TDrawWindow* w = paperAC(f);
  // Snapping to rulers needs a ruler, so the row is disabled at a count of 0. The gate is not part
  // of this test; snapRuler asks it when run.
  return w != nullptr && w->Paper()->getRulerCount() > 0;
}
bool chkSnapRuler(TMainForm& f, const SWindowGateState&, QAction&) {
  TDrawWindow* w = paperAC(f);
  // The ruler count is not looked at, so the row can be disabled and still checked.
  return w != nullptr && w->input().isSnapRuler();
}

// ---- Ruler ----
bool updRulerNew(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = paperAC(f);
  // The null test stands first because the rest reads through w. New rulers are refused while the
  // window replays events, and modalOk has to agree for this very action.
  return w != nullptr && !w->m_eventPlaying && gateE(s, false, false, false, true) && modalOk(s, a);
}
bool updRulerUse(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = paperAC(f);
  // Adds canUseRuler to the conditions of updRulerNew, so a condition added there also holds for
  // duplicating, deleting and editing a ruler.
  return w != nullptr && canUseRuler(w->Paper()) && updRulerNew(f, s, a);
}
// The creator is a template argument, so each row gets a plain function of the handler's signature
// and the table can stay constexpr, with no object to carry the choice.
template <bool (TDrawWindow::*Create)()>
void rulerNew(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) (w->*Create)();
}
void rulerDup(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) w->duplicateRuler(true);
}
void rulerDel(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) w->removeRuler(true);
}
void rulerProperty(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) w->EditRulerOption();
}

// clang-format off
constexpr SActionRow kViewActions[] = {
  {208,  "ActViewZoomI",         u"拡大表示(&Z)",                 "view",  "Ctrl+Num++", zoomIn,        updZoom,          nullptr},
  {209,  "ActViewZoomO",         u"縮小表示(&M)",                 "view",  "Ctrl+Num+-", zoomOut,       updZoom,          nullptr},
  {210,  "ActViewZoomCancel",    u"等倍表示(&A)",                 "view",  "F7",         zoomCancel,    updZoom,          nullptr},
  {211,  "ActViewAtcualPixel",   u"ウィンドウサイズに合わせる(&F)", "view", "F8",        zoomFit,       updZoomFit,       nullptr},
  {212,  "ActViewSizeFit",       u"ウインドウサイズの調整(&R)",   "view",  nullptr,      sizeFit,       updSizeFit,       nullptr},
  {1372, "ActViewReset",         u"表示をリセット(&V)",           "view",  nullptr,      viewReset,     updZoom,          nullptr},
  {239,  "ActViewRotateCW",      u"時計回りに回転(&C)",           "view",  "F11",        rotateStep,    updWindowV,       nullptr},
  {240,  "ActViewRotateCCW",     u"反時計回りに回転(&W)",         "view",  "F12",        rotateStep,    updWindowV,       nullptr},
  {213,  "ActViewRot0",          u"表示角度をリセット(&E)",       "view",  nullptr,      rotateFixed,   updWindowV,       nullptr},
  {214,  "ActViewRot90",         u"表示角90度(時計回り)(&9)",     "view",  nullptr,      rotateFixed,   updWindowV,       nullptr},
  {215,  "ActViewRot270",        u"表示角90度(反時計回り)(&0)",   "view",  nullptr,      rotateFixed,   updWindowV,       nullptr},
  {216,  "ActViewRot180",        u"表示角180度(&1)",              "view",  nullptr,      rotateFixed,   updWindowV,       nullptr},
  {217,  "ActViewFlipHor",       u"左右反転表示(&2)",             "view",  "F10",        flipView,      updWindowV,       chkFlipView},
  {219,  "ActViewBGPat",         u"画像透明部分(&T)",             "view",  nullptr,      bgPattern,     updWindowV,       chkBgPattern},
  {220,  "ActViewSel",           u"選択範囲の境界線(&L)",         "view",  nullptr,      selectionEdge, updSelectionEdge, chkSelectionEdge},
  {221,  "ActViewGrid",          u"グリッド(&G)",                 "view",  "Ctrl+H",     grid,          updWindowV,       chkGrid},
  {222,  "ActViewAA",            u"アンチエイリアス表示(&N)",     "view",  "F9",         antialias,     updAntialias,     chkAntialias},
  {223,  "ActViewSnap",          u"スナップ(&N)",                 "view",  "Ctrl+;",     snap,          updWindowV,       chkSnap},
  {224,  "ActViewSnapGrid",      u"グリッド(&G)",                 "view",  nullptr,      snapGrid,      updWindowV,       chkSnapGrid},
  {238,  "ActViewSnapRuler",     u"定規(&R)",                     "view",  nullptr,      snapRuler,     updSnapRuler,     chkSnapRuler},
  {1536, "actRlrParallel",       u"平行線(&R)",                   "ruler", nullptr,      rulerNew<&TDrawWindow::createParallelRuler>,  updRulerNew, nullptr},
  {1537, "actRlrRadiant",        u"放射線(&A)",                   "ruler", nullptr,      rulerNew<&TDrawWindow::createRadiantRuler>,   updRulerNew, nullptr},
  {0,    "actRlrCircle",         u"同心円(&C)",                   "ruler", nullptr,      rulerNew<&TDrawWindow::createCircleRuler>,    updRulerNew, nullptr},
  {1538, "actRlrOnePointPers",   u"1点透視(&O)",                  "ruler", nullptr,      rulerNew<&TDrawWindow::createOnePointPers>,   updRulerNew, nullptr},
  {1539, "actRlrTwoPointPers",   u"2点透視(&T)",                  "ruler", nullptr,      rulerNew<&TDrawWindow::createTwoPointPers>,   updRulerNew, nullptr},
  {1540, "actRlrThreePointPers", u"3点透視(&H)",                  "ruler", nullptr,      rulerNew<&TDrawWindow::createThreePointPers>, updRulerNew, nullptr},
  {1541, "actRlrDup",            u"複製(&D)",                     "ruler", nullptr,      rulerDup,      updRulerUse,      nullptr},
  {1542, "actRlrDel",            u"削除(&E)",                     "ruler", nullptr,      rulerDel,      updRulerUse,      nullptr},
  {1543, "actRlrProperty",       u"プロパティ(&O)...",            "ruler", nullptr,      rulerProperty, updRulerUse,      nullptr},
};

// Each miAction names a row of kViewActions by text, so the spelling must match the table exactly,
// ActViewAtcualPixel included; the compiler does not check it. miSubmenu opens a level that lasts
// until its miEnd; the indentation is only for the reader.
constexpr SMenuRow kViewMenu[] = {
  {miAction, "ActViewZoomI"}, {miAction, "ActViewZoomO"}, {miAction, "ActViewZoomCancel"},
  {miAction, "ActViewAtcualPixel"}, {miAction, "ActViewSizeFit"}, {miAction, "ActViewReset"},
  {miSeparator},
  {miAction, "ActViewRotateCW"}, {miAction, "ActViewRotateCCW"}, {miAction, "ActViewRot0"},
  {miAction, "ActViewRot90"}, {miAction, "ActViewRot270"}, {miAction, "ActViewRot180"},
  {miSeparator}, {miAction, "ActViewFlipHor"}, {miSeparator},
  {miAction, "ActViewBGPat"}, {miAction, "ActViewSel"}, {miAction, "ActViewGrid"},
  {miAction, "ActViewAA"}, {miSeparator},
  {miAction, "ActViewSnap"},
  {miSubmenu, "MenuSnapTarget", u"スナップ先"},
    {miAction, "ActViewSnapGrid"}, {miAction, "ActViewSnapRuler"},
  {miEnd},
};

// Two submenus stand side by side, each closed by its own miEnd, so the separator and the three
// commands after them belong to the ruler menu itself.
constexpr SMenuRow kRulerMenu[] = {
  {miSubmenu, "MenuRulerNew", u"新規定規(&R)"},
    {miAction, "actRlrParallel"}, {miAction, "actRlrRadiant"}, {miAction, "actRlrCircle"},
  {miEnd},
  {miSubmenu, "MenuPersNew", u"新規パース(&P)"},
    {miAction, "actRlrOnePointPers"}, {miAction, "actRlrTwoPointPers"},
    {miAction, "actRlrThreePointPers"},
  {miEnd},
  {miSeparator}, {miAction, "actRlrDup"}, {miAction, "actRlrDel"}, {miAction, "actRlrProperty"},
};
// clang-format on

}  // namespace
}  // namespace viewcmd

// One table serves both menus: the ruler rows follow the view rows in it, so a new ruler action
// needs a row in kViewActions and its name in kRulerMenu.
std::span<const SActionRow> viewActionRows() { return viewcmd::kViewActions; }
SMenuSpec viewMenu() { return {"MenuView", u"表示(&V)", viewcmd::kViewMenu}; }
SMenuSpec rulerMenu() { return {"MenuRuler", u"定規(&R)", viewcmd::kRulerMenu}; }

}  // namespace vg::app
