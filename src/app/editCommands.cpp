// The Edit and Image menus: undo and redo (of the document, or of the text being edited),
// the clipboard, fill and delete in the selection, lightness to transparency, releasing the
// undo memory, the settings dialogs, and the whole-image commands.
#include "app/actionRows.h"
#include "app/mainCommands.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/windowUndo.h"
#include "filters/toneFilters.h"
#include "toolpalette/toolForm.h"

namespace vg::app {

// One undo step may carry several bits: 0x00C0 passes the tests for 0x0040 and 0x0080, so the
// layer pane is refreshed first and the mask pane after it. A value of 0, or one with none of the
// four tested bits, refreshes nothing.
void undoUpdatePanes(TMainForm& f, Word updateType) {
  // Each bit set refreshes its panes, tested in this order (a pane may be refreshed twice).
  if ((updateType & 0x0002) != 0) refreshPanes(f, prLayer | prMask);
  if ((updateType & 0x0040) != 0) refreshPanes(f, prLayer);
  if ((updateType & 0x0080) != 0) refreshPanes(f, prMask);
  if ((updateType & 0x0200) != 0) f.palette().UpdateRulerView(true);
}

// Works on the caller's own stroke rather than a copy, which is why the opacity has to be put
// back. The result is that of doSelectFill; editFill ignores it, but another caller can tell from
// it whether the fill was made.
bool fillSelectionOpaque(TDrawWindow& w, TStroke& stroke) {
  // The selection is filled at full opacity; the brush's own opacity comes back on every path.
  struct SRestore {
    // A reference, so that the destructor writes to the caller's stroke. The struct is initialised
    // before setOpaque(1.0f) runs and so holds the old opacity; its destructor runs once
    // doSelectFill has returned, or when it throws.
    TStroke& s;
    Single opacity;
    ~SRestore() { s.setOpaque(opacity); }
  } restore{stroke, stroke.getOpaque()};
  stroke.setOpaque(1.0f);
  return w.doSelectFill(w.Paper()->ActiveLayer(), stroke.DrawColor(), true, true);
}

namespace editcmd {
namespace {

// ---- Edit ----
void undoRedo(TMainForm& f, QAction& a) {
  // One handler serves both the undo and the redo row of kEditActions; the command number of the
  // action tells which of the two was chosen.
  const Integer cmd = commandOf(&a);
  TDrawWindow* w = waitAC(f);
  if (w == nullptr) return;
  const bool redo = cmd == kCmdRedo;
  IMainCommands& c = f.commands();
  // While text is being edited the step goes to the text's own history and the handler ends there.
  // The document's history, the panes and the grabber are left alone on this path.
  if (f.actions().gateState().editingText) {
    if (redo)
      c.textRedo(*w);
    else
      c.textUndo(*w);
    return;
  }
  // Undo and Redo report through ut what the step touched. It starts at 0, so a step that sets no
  // bits refreshes no pane, and undoUpdatePanes is skipped altogether when no step was made.
  udUpdateType ut = 0;
  const bool done = redo ? Redo(*w, ut) : Undo(*w, ut);
  if (done) undoUpdatePanes(f, ut);
  // A shown grabber takes up the view the step left (its scale and angle) and is drawn again.
  if (const TToolForm* t = f.toolForm(); t != nullptr && t->grabberControlVisible()) {
    // This part does not depend on done: a visible grabber is brought in line with the window's
    // geometry even when there was nothing to undo or redo.
    const TViewGeometry& g = w->geometry();
    f.palette().SetDisplayScale(g.GetZoomLevel());
    w->input().palette().SetDisplayRotation(g.FViewRad);
    w->update();
  }
}
// Serves both rows, like undoRedo. While text is edited the text's history is not asked, so both
// entries stay enabled as far as modalOk allows; otherwise the document must have a step in the
// direction of the action's command.
bool updUndoRedo(TMainForm& f, const SWindowGateState& s, QAction& a) {
  if (f.drawWindows().empty()) return false;
  TDrawWindow* w = paperAC(f);
  if (w == nullptr) return false;
  if (s.editingText) return modalOk(s, a);
  return (commandOf(&a) == kCmdRedo ? canRedo(*w) : canUndo(*w)) && modalOk(s, a);
}

// The answer comes from the window's playback. TProgramEventFiles reports false for a window
// without one, so a document that was never replayed is not held back by this test in updCut and
// updCopy.
bool isProtected(TMainForm& f, const TDrawWindow& w) { return f.events().isEventProtected(w); }

// The gate is tested before WaitStrokeEnd, and the state is then fetched afresh, so the choice
// between cutting text and cutting the layer rests on the situation after the stroke has ended.
// Keep that second fetch if the order is changed.
void editCut(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !gateE(f.actions().gateState(), false, false, true, true)) return;
  f.WaitStrokeEnd();
  if (f.actions().gateState().editingText) {
    f.commands().doCutText(*w);
  } else if (f.commands().doCutLayer(*w)) {
    // Reached only for a layer cut that reported success; cutting text changes neither pane.
    refreshPanes(f, prLayer | prNavigator);
  }
}
// Text and layer cuts have separate conditions. Both need canCut, an unprotected replay and
// modalOk, but the layer cut passes false as the last gate flag and also needs an enabled mask and
// no multiple selection.
bool updCut(TMainForm& f, const SWindowGateState& s, QAction& a) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !f.commands().canCut()) return false;
  if (s.editingText)
    return gateE(s, false, false, true, true) && !isProtected(f, *w) && modalOk(s, a);
  return gateE(s, false, false, true, false) && isMaskEnable(*w, -1) && !isProtected(f, *w) &&
         modalOk(s, a) && !s.multipleSelected;
}
// The conditions for copying are tested in updCopy; the handler itself needs only a window.
void editCopy(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) f.commands().copyToClipboard(*w, -1);
}
// A layer copy works on one ordinary layer, so an active layer set or a multiple selection
// disables the entry. A protected replay does so too.
bool updCopy(TMainForm& f, const SWindowGateState& s, QAction& a) {
  TDrawWindow* w = paperAC(f);
  return w != nullptr && f.commands().canCopyToClipboard() && gateE(s, false, true, true, false) &&
         !isProtected(f, *w) && modalOk(s, a) && !w->ActiveLayerIsLayerset() && !s.multipleSelected;
}
void editCopyImage(TMainForm& f, QAction&) {
  if (TDrawWindow* w = waitAC(f)) f.commands().copyVramToClipboard(*w);
}
// Has no test of its own for the kind of the active layer or for a multiple selection, because the
// command takes the whole picture and not a layer.
bool updCopyImage(TMainForm& f, const SWindowGateState& s, QAction& a) {
  return f.commands().canCopyToClipboard() && gateE(s, true, true, false, true) && modalOk(s, a);
}
// Keeps the order of editCut: gate, end of the stroke, then a fresh look at the state to choose
// between text and picture. A picture paste refreshes the panes only when doPasteNew reports
// success.
void editPaste(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !gateE(f.actions().gateState(), false, false, true, true)) return;
  f.WaitStrokeEnd();
  if (f.actions().gateState().editingText) {
    f.commands().doPasteText(*w);
  } else if (f.commands().doPasteNew(*w)) {
    refreshPanes(f, prLayer | prNavigator);
  }
}
bool updPaste(TMainForm& f, const SWindowGateState& s, QAction& a) {
  if (paperAC(f) == nullptr || !f.commands().canPaste() || !gateE(s, false, false, true, false))
    return false;
  // The clipboard must hold what the current mode would paste: text while text is edited, a
  // picture otherwise. With only text on the clipboard and no text being edited the entry is
  // disabled. The clipboard's content is asked about only after the window and gate tests have
  // passed.
  const bool has =
      s.editingText ? f.commands().hasClipboardText() : f.readers().hasClipboardImage();
  return has && modalOk(s, a);
}
// The palette's stroke supplies the fill colour, so without a stroke nothing happens. The panes
// are refreshed whatever fillSelectionOpaque returns.
void editFill(TMainForm& f, QAction&) {
  TDrawWindow* w = waitAC(f);
  TStroke* stroke = f.palette().stroke();
  if (w == nullptr || stroke == nullptr) return;
  fillSelectionOpaque(*w, *stroke);
  refreshPanes(f, prLayer | prNavigator);
}
// The fill writes pixels of one layer: the active layer has to be a raster layer and unlocked, and
// no multiple selection may exist.
bool updFill(TMainForm& f, const SWindowGateState& s, QAction& a) {
  return paperAC(f) != nullptr && gateE(s, true, false, true, false) && s.activeRaster &&
         modalOk(s, a) && !s.activeLocked && !s.multipleSelected;
}
// Repeats the modal and gate tests on its own copy of the state instead of relying on updDelete
// alone.
void editDelete(TMainForm& f, QAction& a) {
  TDrawWindow* w = paperAC(f);
  const SWindowGateState s = f.actions().gateState();
  if (w == nullptr || !modalOk(s, a) || !gateE(s, true, false, true, true)) return;
  // canDeleteWithSelect decides the extent: doSelectDelete works on the active layer through the
  // selection, and doAllDelete is the fallback when that is not possible. Either way the panes are
  // refreshed only on success.
  const bool done = w->canDeleteWithSelect() ? w->doSelectDelete(w->Paper()->ActiveLayer(), true)
                                             : w->doAllDelete();
  if (done) refreshPanes(f, prLayer | prNavigator);
}
// A deletable selection stands in for the gate test, so gateE is asked only when there is none.
// The raster, modal, lock and single-layer conditions hold in both cases.
bool updDelete(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = paperAC(f);
  return w != nullptr && (w->canDeleteWithSelect() || gateE(s, true, false, true, false)) &&
         s.activeRaster && modalOk(s, a) && !s.activeLocked && !s.multipleSelected;
}
void editDens2A(TMainForm& f, QAction&) {
  TDrawWindow* w = waitAC(f);
  if (w == nullptr) return;
  // The move is committed before the filter, so that the filter works on a layer with no move
  // outstanding.
  w->commitPendingMove();
  TPaper* p = w->Paper();
  const TStroke* stroke = f.palette().stroke();
  // Without a palette stroke the filter still runs, with colour 0.
  const Cardinal color = stroke != nullptr ? stroke->DrawColor() : 0;
  filterDens2A(w, p->getActiveFlow(), p->ActiveLayer(), color);
  w->UpdatePaperView(nullptr);
  w->update();
  // Read after the filter, since it is the paper's record of its last update; taken earlier it
  // would describe a previous change, and the merge would be started for the wrong area.
  const sRect r = p->LastUpdateRect();
  w->StartMergeThread(&r, true, false);
  refreshPanes(f, prLayer | prNavigator);
}
// The command changes the layer's transparency, hence the test that the active layer's alpha may
// be edited on top of the usual gate.
bool updDens2A(TMainForm& f, const SWindowGateState& s, QAction& a) {
  TDrawWindow* w = paperAC(f);
  return w != nullptr && gateE(s, true, false, true, true) && canEditActiveLayerAlpha(*w) &&
         modalOk(s, a) && !s.multipleSelected;
}
// The pending move is committed first and the history disposed of after it, so that whatever the
// commit adds to the history is released as well. In the reverse order that would stay behind.
void editUndoClear(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !gateV(f.actions().gateState())) return;
  w->commitPendingMove();
  disposeUndoAll(*w);
}
// One direction is enough: after undoing every step only redo has something to release, and the
// entry is still enabled.
bool updUndoClear(TMainForm& f, const SWindowGateState& s, QAction& a) {
  TDrawWindow* w = paperAC(f);
  return !f.drawWindows().empty() && w != nullptr && (canUndo(*w) || canRedo(*w)) && modalOk(s, a);
}
void editShortCut(TMainForm& f, QAction&) { f.showShortCutSetup(); }
void editPresetFile(TMainForm& f, QAction&) { f.dialogs().presetFileDialog(); }
void editOpt(TMainForm& f, QAction&) { f.showPreferences(); }
// Shared by the three settings rows. They work without a document, so no window is looked for and
// modalOk alone decides.
bool updC(TMainForm&, const SWindowGateState& s, QAction& a) { return modalOk(s, a); }

// ---- Image ----
bool updE0011C(TMainForm&, const SWindowGateState& s, QAction& a) {
  // Shared by the size, resolution, flip, rotation and invert rows; a change here alters all of
  // them at once.
  return gateE(s, false, false, true, true) && modalOk(s, a);
}
void imgSize(TMainForm& f, QAction&) { f.changeCanvasSize(); }
void imgReso(TMainForm& f, QAction&) { f.changeResolution(); }
// Crop is tested with gateM where the other image commands use gateE. The handler and updTrim pass
// the same four flags, so that an enabled entry is also carried out; change both together.
void imgTrim(TMainForm& f, QAction&) {
  TDrawWindow* w = paperAC(f);
  if (w == nullptr || !gateM(f.actions().gateState(), false, false, true, true)) return;
  f.WaitStrokeEnd();
  if (f.commands().doCrop(*w)) refreshPanes(f, prLayer | prMask);
}
bool updTrim(TMainForm& f, const SWindowGateState& s, QAction& a) {
  return f.commands().canCrop() && gateM(s, false, false, true, true) && modalOk(s, a);
}
// The new background is the palette's current drawing colour. Without a stroke there is no colour
// to take and the canvas keeps its own.
void imgCanvasCol(TMainForm& f, QAction&) {
  const TStroke* stroke = f.palette().stroke();
  if (stroke != nullptr) f.changeCanvasColor(stroke->DrawColor());
}
// Enabled only while the paper reports its canvas colour as visible.
bool updCanvasCol(TMainForm& f, const SWindowGateState& s, QAction& a) {
  const TDrawWindow* w = paperAC(f);
  return w != nullptr && gateE(s, false, false, true, true) && w->Paper()->isVisCanvasColor() &&
         modalOk(s, a);
}
// Common path of the flips, rotations and inversion. If doPaperCmd fails, nothing is refreshed.
// Otherwise the layer pane comes first, then the palette's size display when resize is set, then
// the remaining panes. For imgRot90 that means layer pane, new size, navigator, so the navigator
// is refreshed with the size already up to date.
void paperCmd(TMainForm& f, eEditCmd c, bool resize, unsigned panes) {
  TDrawWindow* w = waitAC(f);
  if (w == nullptr || !w->doPaperCmd(c, resize)) return;
  refreshPanes(f, panes & prLayer);
  if (resize) {
    // The size is read after the command and is therefore the new one: a 640 by 480 picture turned
    // by 90 degrees gives 480 by 640 here.
    const sSize size = w->Paper()->PaperSize();
    f.palette().SetDisplaySize(w, size.x, size.y);
  }
  // Drops the layer bit, which was handled above, and keeps the others: prLayer | prNavigator |
  // prOption leaves the navigator and option panes.
  refreshPanes(f, panes & ~unsigned(prLayer));
}
void imgFlipH(TMainForm& f, QAction&) {
  paperCmd(f, cmdFlipLR, false, prLayer | prNavigator | prOption);
}
void imgFlipV(TMainForm& f, QAction&) {
  paperCmd(f, cmdFlipTB, false, prLayer | prNavigator | prOption);
}
// A quarter turn exchanges width and height, so resize is true here and in imgRot270.
void imgRot90(TMainForm& f, QAction&) { paperCmd(f, cmdRot90, true, prLayer | prNavigator); }
void imgRot270(TMainForm& f, QAction&) { paperCmd(f, cmdRot270, true, prLayer | prNavigator); }
// A half turn keeps width and height, so resize is false and the size display is left as it is.
void imgRot180(TMainForm& f, QAction&) {
  paperCmd(f, cmdRot180, false, prLayer | prNavigator | prOption);
}
void imgInvert(TMainForm& f, QAction&) { paperCmd(f, cmdNeg, false, prLayer | prNavigator); }

// clang-format off
constexpr SActionRow kEditActions[] = {
  {48, "ActEditUndo",        u"元に戻す(&U)",                   "edit",  "Ctrl+Z",       undoRedo,      updUndoRedo,  nullptr},
  {49, "ActEditRedo",        u"やり直し(&R)",                   "edit",  "Ctrl+Y",       undoRedo,      updUndoRedo,  nullptr},
  {50, "ActEditCut",         u"切り取り(&T)",                   "edit",  "Ctrl+X",       editCut,       updCut,       nullptr},
  {51, "ActEditCopyLayer",   u"コピー(&C)",                     "edit",  "Ctrl+C",       editCopy,      updCopy,      nullptr},
  {52, "ActEditCopyImage",   u"画像全体をコピー(&Y)",           "edit",  "Ctrl+Shift+C", editCopyImage, updCopyImage, nullptr},
  {53, "ActEditPasteNew",    u"貼り付け(&P)",                   "edit",  "Ctrl+V",       editPaste,     updPaste,     nullptr},
  {54, "ActEditFill",        u"塗りつぶし(&F)",                 "edit",  nullptr,        editFill,      updFill,      nullptr},
  {55, "ActEditDelete",      u"消去(&D)",                       "edit",  nullptr,        editDelete,    updDelete,    nullptr},
  {56, "ActEditDens2A",      u"輝度->透明度(&L)",               "edit",  nullptr,        editDens2A,    updDens2A,    nullptr},
  {57, "ActEditUndoClear",   u"メモリを解放(&M)...",            "edit",  nullptr,        editUndoClear, updUndoClear, nullptr},
  {59, "ActEditShortCutOpt", u"ショートカットキー設定(&S)...",  "edit",  nullptr,        editShortCut,  updC,         nullptr},
  {60, "ActEditPresetFile",  u"プリセットファイルの編集(&E)...", "edit", nullptr,        editPresetFile, updC,        nullptr},
  {61, "ActEditOpt",         u"環境設定(&N)...",                "edit",  "Ctrl+K",       editOpt,       updC,         nullptr},
  {64, "ActImgSize",         u"画像サイズ(&S)...",              "Image", "Ctrl+Alt+C",   imgSize,       updE0011C,    nullptr},
  {65, "ActImgTrim",         u"切り抜き(&C)",                   "Image", nullptr,        imgTrim,       updTrim,      nullptr},
  {66, "ActImgReso",         u"画像解像度(&I)...",              "Image", "Ctrl+Alt+I",   imgReso,       updE0011C,    nullptr},
  {67, "ActImgCanvasCol",    u"画像背景色(&B)...",              "Image", nullptr,        imgCanvasCol,  updCanvasCol, nullptr},
  {68, "ActImgFlipH",        u"左右反転(&H)",                   "Image", "Ctrl+R",       imgFlipH,      updE0011C,    nullptr},
  {69, "ActImgFlipV",        u"上下反転(&V)",                   "Image", nullptr,        imgFlipV,      updE0011C,    nullptr},
  {70, "ActImgRot90",        u"90度回転(時計回り)(&9)",         "Image", nullptr,        imgRot90,      updE0011C,    nullptr},
  {71, "ActImgRot270",       u"90度回転(反時計回り)(&0)",       "Image", nullptr,        imgRot270,     updE0011C,    nullptr},
  {72, "ActImgRot180",       u"180度回転(&1)",                  "Image", nullptr,        imgRot180,     updE0011C,    nullptr},
  {73, "ActImgInvert",       u"色調反転(&N)",                   "Image", nullptr,        imgInvert,     updE0011C,    nullptr},
};

// Entries refer to kEditActions by the action's name, so renaming an action there needs the same
// change here. The order of these rows is independent of the order in that table.
constexpr SMenuRow kEditMenu[] = {
  {miAction, "ActEditUndo"}, {miAction, "ActEditRedo"}, {miSeparator},
  {miAction, "ActEditCut"}, {miAction, "ActEditCopyLayer"}, {miAction, "ActEditCopyImage"},
  {miAction, "ActEditPasteNew"}, {miSeparator},
  {miAction, "ActEditFill"}, {miAction, "ActEditDelete"}, {miAction, "ActEditDens2A"}, {miSeparator},
  {miAction, "ActEditUndoClear"}, {miSeparator},
  {miAction, "ActEditShortCutOpt"}, {miAction, "ActEditPresetFile"}, {miAction, "ActEditOpt"},
};

// The image actions have no table of their own; these names are found in kEditActions too.
constexpr SMenuRow kImageMenu[] = {
  {miAction, "ActImgSize"}, {miAction, "ActImgTrim"}, {miSeparator},
  {miAction, "ActImgReso"}, {miAction, "ActImgCanvasCol"}, {miSeparator},
  {miAction, "ActImgFlipH"}, {miAction, "ActImgFlipV"}, {miSeparator},
  {miAction, "ActImgRot90"}, {miAction, "ActImgRot270"}, {miAction, "ActImgRot180"}, {miSeparator},
  {miAction, "ActImgInvert"},
};
// clang-format on

}  // namespace
}  // namespace editcmd

// One span for both the Edit and the Image actions. It points at a constexpr array of static
// lifetime, so it stays valid after the call.
std::span<const SActionRow> editActionRows() { return editcmd::kEditActions; }
SMenuSpec editMenu() { return {"MenuEdit", u"編集(&E)", editcmd::kEditMenu}; }
SMenuSpec imageMenu() { return {"MenuImage", u"画像(&I)", editcmd::kImageMenu}; }

}  // namespace vg::app
