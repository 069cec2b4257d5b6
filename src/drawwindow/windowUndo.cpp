/*
 * Carries out undo and redo through one shared sequence and answers whether edit commands may run.
 * Both directions enter step, which tests the gates, withdraws the merge pass, lets the paper do
 * the work under the edit lock and passes the resulting update bits to afterStep. There the bits
 * decide how much of the view, rulers, selection outline and palette is refreshed. The gate is
 * more than a query, since a positive answer also synchronises the paper's stroke.
 */
#include "drawwindow/windowUndo.h"

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"

namespace vg {

namespace {

bool has(const TDrawWindow& w, TDrawWindowStateItem s) {
  return (w.FDrawWindowState & stateBit(s)) != 0;
}

bool buttonHeld(const TDrawWindow& w) { return has(w, stLBtn) || has(w, stRBtn) || has(w, stMBtn); }

// The refresh after a step of either direction (ut as the document answered it).
void afterStep(TDrawWindow& w, udUpdateType ut) {
  TDrawInput& in = w.input();
  TPaper* p = w.Paper();
  if ((ut & (1u << 9)) != 0) in.mainWindow().rulersChanged();
  const sRect r = p->LastUpdateRect();
  // The paper reports edges, while the view wants origin and size: 10, 20, 110, 70 becomes 10, 20,
  // 100, 50.
  const sBox paperBox{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  if ((ut & (1u << 1)) != 0) {
    sBox box;
    // Bit 2 counts only together with bit 1. The view gets its paper again before viewport, scroll
    // bars and zoom are worked out from it, and the whole viewport is repainted because the old
    // view positions no longer apply.
    if ((ut & (1u << 2)) != 0) {
      w.view().setPaper(p);
      w.updateViewport();
      w.initScrollPos();
      if (w.CheckZoomAuto())
        w.ZoomAuto(false, (TDrawWindowAccess::profile(w).EnbAutoSize & 4) == 0, false);
      w.SetThreadViewIndex();
      box = {0, 0, w.geometry().FViewportSize.x, w.geometry().FViewportSize.y};
    } else {
      box = w.geometry().PaperBox2ViewBox(paperBox, 0);
    }
    w.UpdatePaperView(&box);
    TDrawWindowAccess::Repaint(w);
    w.StartMergeThread(&r, true, false);
    in.palette().UpdateLayerView();
  } else {
    const sBox box = w.geometry().PaperBox2ViewBox(paperBox, 0);
    // Bit 7 is looked at only when bit 1 is clear.
    if ((ut & (1u << 7)) != 0) in.UpdateAnts(nullptr);
    w.UpdatePaperView(&box);
    TDrawWindowAccess::Repaint(w);
    w.StartMergeThread(&r, true, false);
    in.palette().UpdateMaskView();
  }
}

bool step(TDrawWindow& w, udUpdateType& ut, bool ARedo) {
  // A refused step thus reports no updates.
  ut = 0;
  // Allowed when the paper mode is not PM_NORMAL, but refused during a replay, even a paused one.
  // Availability is asked first, so an empty history does not reach the stroke synchronisation in
  // the gate.
  if (!(ARedo ? canRedo(w) : canUndo(w)) || !canAcceptEditCmd(w, true, false, true, true) ||
      buttonHeld(w))
    return false;
  TDrawInput& in = w.input();
  if (in.strokes().isStrokingNow()) return false;
  // canUndo says yes to a pending move even without a layer step, so the move is carried out
  // before the paper is asked to undo.
  if (!ARedo && has(w, stMoveObject)) in.tools().dragMoveObjectExecute();
  const bool painting = in.palette().toolIsPainting();
  if (painting) in.tools().hideBrushOutline();
  TPaper* p = w.Paper();
  Integer index = p->ActiveLayer();
  TRect rect;
  bool done;
  // A step that changes the canvas size waits, under the composite lock, for the merge thread's
  // pass to end, which itself waits for that lock. So no pass may run under the step: the
  // running one is withdrawn (its area stays owed and joins the step's own pass, started
  // after it) and none starts before the lock is taken, as nothing is served in between.
  w.StopMergeThread();
  {
    const auto lock = w.editLock();
    done = ARedo ? p->eventLayerRedo(p->FlowImage(), index, rect, ut)
                 : p->eventLayerUndo(p->FlowImage(), index, rect, ut);
  }
  try {
    // Runs whether or not the paper reported success, and after the lock's scope has ended,
    // because it starts a merge pass that needs that lock.
    afterStep(w, ut);
  } catch (...) {
    // The outline hidden above must come back on the failing path too.
    if (painting) in.tools().showBrushOutline();
    throw;
  }
  if (painting) in.tools().showBrushOutline();
  return done;
}

}  // namespace

bool canAcceptEditCmd(TDrawWindow& w, bool netOK, bool playOK, bool needPause,
                      bool ACheckStroking) {
  TPaper* p = w.Paper();
  if (p == nullptr || TDrawWindowAccess::profile(w).renderOrViewerMode || p->isPaintLevelkX1() ||
      w.FSavingToFile || w.FLoadingFromFile || p->getLayerCount() == 0)
    return false;
  TDrawInput& in = w.input();
  if (ACheckStroking && in.strokes().isStrokingNow()) return false;
  if (w.m_eventPlaying) {
    if (!playOK) return false;
    // During a replay playOK alone is not enough if needPause is set: the replay must also stand
    // paused.
    if (needPause && !in.tools().isEventPlayPaused()) return false;
  }
  if (!netOK && p->PaperMode() != PM_NORMAL) return false;
  // Reached only once no test has refused, so ask right before acting on the answer.
  p->syncStroke();
  return true;
}

bool canUndo(TDrawWindow& w) {
  const TPaper* p = w.Paper();
  return p != nullptr && (p->CanLayerUndo(p->ActiveLayer()) || has(w, stMoveObject));
}

bool canRedo(TDrawWindow& w) {
  const TPaper* p = w.Paper();
  return p != nullptr && p->canLayerRedo(p->ActiveLayer());
}

bool Undo(TDrawWindow& w, udUpdateType& ut) { return step(w, ut, false); }

bool Redo(TDrawWindow& w, udUpdateType& ut) { return step(w, ut, true); }

bool disposeUndoAll(TDrawWindow& w) {
  TPaper* p = w.Paper();
  if (p == nullptr || w.input().strokes().isStrokingNow() || w.m_eventPlaying) return false;
  if (w.input().mainWindow().askYesNo("すべての 取り消し/やり直し を破棄してよろしいですか?"))
    p->disposeUndoAll();
  // Answering no still returns true; false means the question was not asked.
  return true;
}

bool canEditActiveLayerAlpha(TDrawWindow& w) {
  const TPaper* p = w.Paper();
  const CLayerData* l = p != nullptr ? p->getActiveLayerData() : nullptr;
  return l != nullptr && l->LayerType() == ltRaster && !l->MaskProtected() &&
         !p->ActiveLayerIsLocked();
}

bool isMaskEnable(TDrawWindow& w, Integer AMaskIndex) {
  TPaper* p = w.Paper();
  if (p == nullptr || !p->isMaskEnable()) return false;
  const CMaskMngr* mm = p->__getMaskMngr();
  if (mm == nullptr) return false;
  return maskHasImage(mm->getMask(AMaskIndex < 0 ? mm->getCurIndex() : AMaskIndex));
}

bool canMaskProtect(TDrawWindow& w) {
  const TPaper* p = w.Paper();
  return p != nullptr && p->CanSelectedLayersMaskProtect();
}

bool SelectedLayersIsProtectedMask(TDrawWindow& w) {
  const TPaper* p = w.Paper();
  return p != nullptr && p->SelectedLayersIsProtectedMask();
}

bool doSelectedLayersProtectMask(TDrawWindow& w) {
  TPaper* p = w.Paper();
  if (p == nullptr) return false;
  TDrawInput& in = w.input();
  if (has(w, stMoveObject)) in.tools().dragMoveObjectExecute();
  bool done;
  {
    const auto lock = w.editLock();
    done = p->SelectedMultipleLayers() ? p->ProtectLayers(!p->SelectedLayersIsProtectedMask(), true)
                                       : p->eventLayerMaskProtected(-1, -1, true);
  }
  // Refreshed even if the paper refused, since a committed move may have come first.
  in.palette().UpdateLayerView();
  return done;
}

}  // namespace vg
