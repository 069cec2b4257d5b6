// The layer-mask commands of the Layer menu and the Selection menu's commands: masks made,
// switched, deleted and applied; selections made, inverted, grown, shrunk, transformed; the
// saved selections made, copied, deleted and trimmed (these call the document directly, on
// the active selection, recorded). While text is edited in place, select all and deselect act
// on the text only.
#include <QAction>
#include <QWidget>

#include "app/documentMenus.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/transformTool.h"
#include "filterui/colorMaskDialog.h"
#include "layers/layerData.h"
#include "text/paperTextEditor.h"

namespace vg::app {
namespace {

constexpr const char16_t* kStrUseMask = u"レイヤーマスクを使用する";        // 64908
constexpr const char16_t* kStrDontUseMask = u"レイヤーマスクを使用しない";  // 64909

// The two pairs whose enabled state setPair writes together; the same numbers identify their rows
// in kSelectionRows.
constexpr Integer kCmdRevealAll = 112, kCmdHideAll = 113;
constexpr Integer kCmdRevealSelection = 114, kCmdHideSelection = 115;

// Fetches the active window and lets a running stroke end before a command changes the document.
// Null when there is no window; then nothing is waited for, and the callers have to test the
// result.
TDrawWindow* waitedWindow(TMainForm& f) {
  TDrawWindow* w = f.AC();
  if (w != nullptr) f.WaitStrokeEnd();
  return w;
}

// The active flow image and layer of the window's document, the active selection (-1), with
// the record flag set; under the composite lock after a pending move was committed.
template <bool (TPaper::*Event)(TFlowImage*, Integer, Integer, bool)>
bool savedSelectionEvent(TDrawWindow& w) {
  TPaper* p = w.Paper();
  // Flow image and layer are read inside the lambda, so they are those in force when recorded()
  // runs it, not those from before the pending move was committed.
  return w.recorded([p] { return (p->*Event)(p->getActiveFlow(), p->ActiveLayer(), -1, true); });
}

// ---- Layer masks ----
template <TLayerMaskCreateType Type>
void execMaskCreate(TMainForm& f, QAction&) {
  // The layer pane is refreshed only when the document reports that a mask was made; a refused
  // request leaves the panes alone.
  if (TDrawWindow* w = waitedWindow(f); w != nullptr && w->doLayerMaskCreate(Type))
    refreshPanes(f, *w, prLayer);
}
template <TLayerMaskCreateType Type>
void execMaskFromSelection(TMainForm& f, QAction&) {
  // Same path as execMaskCreate, but the mask's shape comes from the active selection, which is
  // why updMaskFromSelection also asks for a mask image.
  if (TDrawWindow* w = waitedWindow(f); w != nullptr && w->doLayerMaskCreateFromSelection(Type))
    refreshPanes(f, *w, prLayer);
}
void execMaskDelete(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) w->doLayerMaskDelete();
}
void execMaskApply(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) {
    // The result of the merge is not looked at: the pane is refreshed whether or not the mask was
    // applied.
    w->doLayerMaskMerge();
    refreshPanes(f, *w, prLayer);
  }
}
void execMaskEnable(TMainForm& f, QAction&) {
  // Toggles, so the same command turns the mask on and off; updMaskEnable words the caption to
  // match.
  if (TDrawWindow* w = waitedWindow(f)) w->switchLayerMaskEnable();
}

// Both actions of a pair take the one value.
bool setPair(TMainForm& f, Integer a, Integer b, bool enabled) {
  // Updating either action of a pair writes both, so the two cannot drift apart. A command without
  // an action is skipped. The value is handed back so that the caller can return it as its own
  // result.
  for (Integer cmd : {a, b}) {
    if (QAction* act = f.actions().actionOf(cmd)) act->setEnabled(enabled);
  }
  return enabled;
}
// Reveal all and hide all: no edit test, so they stay enabled during a replay.
bool updMaskCreate(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = f.AC();
  // The null test has to stay first, since the layer test further on goes through w. A layer that
  // already has a mask switches both commands off, as does a locked layer.
  return setPair(f, kCmdRevealAll, kCmdHideAll,
                 w != nullptr && s.hasLayer && modalOk(s, a) && !w->ActiveLayerHasLayerMask() &&
                     !s.activeLocked);
}
bool updMaskFromSelection(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = f.AC();
  // Beyond the gate this needs a layer without a mask and an active selection that holds an image;
  // without that image there is nothing to shape the new mask from.
  return setPair(f, kCmdRevealSelection, kCmdHideSelection,
                 w != nullptr && modalOk(s, a) && gateE(s, true, false, true, true) &&
                     !w->ActiveLayerHasLayerMask() && w->Paper()->hasActiveMaskImage());
}
// Shared condition of the commands that work on an existing mask: a window, a passed gate, a mask
// on the active layer and no lock. True implies that f.AC() is not null, and the callers below
// rely on that.
bool hasEditableMask(TMainForm& f, const SWindowGateState& s) {
  const TDrawWindow* w = f.AC();
  return w != nullptr && gateE(s, false, false, true, true) && w->ActiveLayerHasLayerMask() &&
         !s.activeLocked;
}
bool updMaskDelete(TMainForm& f, const SWindowGateState& s, QAction&) {
  return hasEditableMask(f, s);
}
bool updMaskApply(TMainForm& f, const SWindowGateState& s, QAction&) {
  // The window is used without a null test of its own; && reaches it only after hasEditableMask
  // was true. Applying also needs a raster layer, unlike deleting or switching the mask.
  return hasEditableMask(f, s) && f.AC()->ActiveLayerIsRasterLayer();
}
bool updMaskEnable(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const bool enabled = hasEditableMask(f, s);
  // The caption names what the command will do next: an enabled mask offers not to use it, a
  // disabled one offers to use it. When the command itself is unavailable the caption falls back
  // to "use". It is set on each update, so the caption in the action's table row is just the
  // starting one.
  setCaptionKeepingKey(a,
                       enabled && f.AC()->ActiveLayerMaskEnabled() ? kStrDontUseMask : kStrUseMask);
  return enabled;
}

// ---- Selection ----
// While text is edited the text's own selection, else the document's.
template <void (TFontTextEditor::*OnText)(), bool (TDrawWindow::*OnDocument)()>
void execTextOrSelection(TMainForm& f, QAction&) {
  const SWindowGateState s = f.actions().gateState();
  // The command tests the gate itself and does nothing when it fails, whatever state the action
  // shows. Below, w is used without a null test, so this gate has to fail when no window exists.
  if (!gateE(s, false, false, true, true)) return;
  TDrawWindow* w = waitedWindow(f);
  // While text is edited the document's selection is left alone, even when no editor is found. The
  // text path only repaints the canvas, as the mask pane does not show the text's selection.
  if (s.editingText) {
    if (TFontTextEditor* text = paperTextEditor(*w->Paper())) (text->*OnText)();
    w->canvas()->update();
  } else if ((w->*OnDocument)()) {
    refreshPanes(f, *w, prMask);
  }
}
void execInvert(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f); w != nullptr && w->doSelectInvert())
    refreshPanes(f, *w, prMask);
}
void execColorRange(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) {
    // Done by hand because the dialog is given the flow image and layer directly instead of going
    // through recorded(); a pending move has to be in the layer before the colours are read.
    w->commitPendingMove();
    filterui::execColorRangeSelection(w, w->Paper()->getActiveFlow(), w->Paper()->ActiveLayer());
  }
}
// One body for growing and shrinking, by one pixel or by an amount asked for. The member's result
// is ignored, so the mask pane is refreshed even when nothing changed.
template <bool (TDrawWindow::*Grow)()>
void execGrow(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) {
    (w->*Grow)();
    refreshPanes(f, *w, prMask);
  }
}
void execSelectTransform(TMainForm& f, QAction&) {
  // Only starts the transformation on the window's input; no pane is refreshed here.
  if (TDrawWindow* w = waitedWindow(f)) transformSelect(w->input());
}
void execMaskNew(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) {
    // Inserting changes which selection is active, so the outline on the canvas is refreshed as
    // well as the pane.
    savedSelectionEvent<&TPaper::eventSelectInsert>(*w);
    w->antsRefresh();
    refreshPanes(f, *w, prMask);
  }
}
// Invert is true for the command that takes the layer's density and false for the one that takes
// its transparent part; both read the layer's opacity.
template <bool Invert>
void execMaskFromLayer(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f); w != nullptr && w->doSelectLayerOpacity(Invert))
    refreshPanes(f, *w, prMask);
}
void execMaskDup(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) {
    // Unlike inserting and removing, duplicating refreshes the pane alone and leaves the outline
    // as it is.
    savedSelectionEvent<&TPaper::eventSelectDuplicate>(*w);
    refreshPanes(f, *w, prMask);
  }
}
void execMaskDel(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) {
    savedSelectionEvent<&TPaper::eventSelectRemove>(*w);
    w->antsRefresh();
    refreshPanes(f, *w, prMask);
  }
}
// A trimmed selection shows its new outline and the mask pane its new image.
void execMaskTrimOut(TMainForm& f, QAction&) {
  // Tested from left to right: the trimming event runs only when the active selection reaches
  // outside, and the refresh follows only when the event succeeded.
  if (TDrawWindow* w = waitedWindow(f); w != nullptr && w->Paper()->isActiveMaskExtend() &&
                                        savedSelectionEvent<&TPaper::eventSelectCutOutside>(*w)) {
    w->antsRefresh();
    refreshPanes(f, *w, prMask);
  }
}
void execMaskOption(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitedWindow(f)) w->DoMaskInfoWin();
}

bool updSelectAll(TMainForm&, const SWindowGateState& s, QAction& a) {
  return gateE(s, false, false, true, false) && modalOk(s, a);
}
bool updDeselect(TMainForm&, const SWindowGateState& s, QAction& a) {
  // Three cases in order: no window disables the command; text being edited needs only the modal
  // test, since the text's own selection is cleared; otherwise the document's selection has to
  // pass gateM.
  if (!s.exists) return false;
  if (s.editingText) return modalOk(s, a);
  return gateM(s, false, false, true, true) && modalOk(s, a);
}
bool updM0011C(TMainForm&, const SWindowGateState& s, QAction& a) {
  return gateM(s, false, false, true, true) && modalOk(s, a);
}
bool updM1011C(TMainForm&, const SWindowGateState& s, QAction& a) {
  return gateM(s, true, false, true, true) && modalOk(s, a);
}
bool updSelE1011C(TMainForm&, const SWindowGateState& s, QAction& a) {
  return gateE(s, true, false, true, true) && modalOk(s, a);
}
bool updSelE0011C(TMainForm&, const SWindowGateState& s, QAction& a) {
  return gateE(s, false, false, true, true) && modalOk(s, a);
}
bool updFromDensity(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // Needs a single layer that is not a layer set. The window is reached only once gateE has
  // passed, so the order of the tests matters.
  return gateE(s, false, false, true, true) && !f.AC()->ActiveLayerIsLayerset() && modalOk(s, a) &&
         oneLayer(s);
}
bool updFromAlpha(TMainForm&, const SWindowGateState& s, QAction& a) {
  // Same as updFromDensity without the layer set test, so a layer set is accepted here.
  return gateE(s, false, false, true, true) && modalOk(s, a) && oneLayer(s);
}
bool updMaskDel(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // The last selection cannot be deleted: a count of 1 disables the command, 2 enables it.
  return gateE(s, false, false, true, true) && f.AC()->Paper()->getMaskCount() > 1 && modalOk(s, a);
}
bool updMaskTrimOut(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // Repeats the condition execMaskTrimOut tests before it acts, so the command is offered only
  // when something lies outside.
  return gateM(s, true, false, true, true) && f.AC()->Paper()->isActiveMaskExtend() &&
         modalOk(s, a);
}
bool updMaskOption(TMainForm& f, const SWindowGateState& s, QAction& a) {
  // The properties window needs the data of an active selection to show.
  return gateE(s, false, false, true, true) && f.AC()->Paper()->getActiveMaskData() != nullptr &&
         modalOk(s, a);
}

// clang-format off
constexpr SActionRow kSelectionRows[] = {
  {kCmdRevealAll,       "ActionVisibleMaskCreate",         u"すべて表示(&R)",           "layer",  nullptr, execMaskCreate<lmReveal>,        updMaskCreate},
  {kCmdHideAll,         "ActionInvisibleMaskCreate",       u"すべて隠す(&H)",           "layer",  nullptr, execMaskCreate<lmHide>,          updMaskCreate},
  {kCmdRevealSelection, "ActionMaskCreateRevealSelection", u"選択範囲を表示(&E)",       "layer",  nullptr, execMaskFromSelection<lmReveal>, updMaskFromSelection},
  {kCmdHideSelection,   "ActionMaskCreateHideSelection",   u"選択範囲を隠す(&I)",       "layer",  nullptr, execMaskFromSelection<lmHide>,   updMaskFromSelection},
  {116, "ActionMaskDelete",   u"レイヤーマスクを削除",           "layer",  nullptr,        execMaskDelete,      updMaskDelete},
  {117, "ActionMaskApply",    u"レイヤーマスクを適用",           "layer",  nullptr,        execMaskApply,       updMaskApply},
  {118, "ActionMaskEnable",   u"レイヤーマスクを使用しない",     "layer",  nullptr,        execMaskEnable,      updMaskEnable},
  {128, "ActSelAll",          u"すべて選択(&A)",                 "select", "Ctrl+A",       execTextOrSelection<&TFontTextEditor::selectAll, &TDrawWindow::doSelectAll>, updSelectAll},
  {129, "ActSelCancel",       u"選択を解除(&D)",                 "select", "Ctrl+D",       execTextOrSelection<&TFontTextEditor::selectClear, &TDrawWindow::doDeselectAll>, updDeselect},
  {130, "ActSelInvert",       u"選択範囲を反転(&I)",             "select", "Ctrl+Shift+I", execInvert,          updM0011C},
  {131, "ActSelColorRange",   u"色域指定(&G)...",                "select", nullptr,        execColorRange,      updSelE1011C},
  {132, "ActSelExp1",         u"1ピクセル拡張(&X)",              "select", nullptr,        execGrow<&TDrawWindow::doSelectExpand1>,   updM1011C},
  {133, "ActSelCol1",         u"1ピクセル縮小(&C)",              "select", nullptr,        execGrow<&TDrawWindow::doSelectContract1>, updM1011C},
  {134, "ActSelExp",          u"拡張(&P)...",                    "select", nullptr,        execGrow<&TDrawWindow::doSelectExpand>,    updM1011C},
  {135, "ActSelCol2",         u"縮小(&O)...",                    "select", nullptr,        execGrow<&TDrawWindow::doSelectContract>,  updM1011C},
  {136, "ActSelTrans",        u"自由変形(&F)",                   "select", nullptr,        execSelectTransform, updM1011C},
  {137, "ActMaskNew",         u"新規選択範囲(&N)",               "select", nullptr,        execMaskNew,         updSelE0011C},
  {138, "ActMaskNewFromLyrD", u"レイヤーの濃度から新規作成(&E)", "select", nullptr,        execMaskFromLayer<true>,  updFromDensity},
  {139, "ActMaskNewFromLyrA", u"レイヤーの透明部分から新規作成(&W)", "select", nullptr,    execMaskFromLayer<false>, updFromAlpha},
  {140, "ActMaskDup",         u"選択範囲を複製(&U)",             "select", nullptr,        execMaskDup,         updM0011C},
  {141, "ActMaskDel",         u"選択範囲を削除(&L)",             "select", nullptr,        execMaskDel,         updMaskDel},
  {143, "ActMaskTrimOut",     u"表示範囲外を削除(&T)",           "select", nullptr,        execMaskTrimOut,     updMaskTrimOut},
  {144, "ActMaskOption",      u"プロパティ(&M)...",              "select", nullptr,        execMaskOption,      updMaskOption},
};

// Order of the Selection menu, independent of the row order above. Each entry is the name in the
// second column of a row and has to match it exactly; "-" is a separator. The layer mask actions
// are left out, and a new selection row appears in this menu only once its name is added here.
constexpr const char* kSelectionMenu[] = {
  "ActSelAll", "ActSelCancel", "ActSelInvert", "-",
  "ActSelColorRange", "-",
  "ActSelExp1", "ActSelCol1", "-",
  "ActSelExp", "ActSelCol2", "ActSelTrans", "-",
  "ActMaskNew", "ActMaskNewFromLyrD", "ActMaskNewFromLyrA", "ActMaskDup", "ActMaskDel", "-",
  "ActMaskTrimOut", "ActMaskOption",
};
// clang-format on

}  // namespace

void addSelectionActions(TActionTable& table) {
  for (const SActionRow& r : kSelectionRows) table.addFamilyAction(r);
}

// The span points into a constant array that lives as long as the program, so callers may keep it.
std::span<const char* const> selectionMenuItems() { return kSelectionMenu; }

}  // namespace vg::app
