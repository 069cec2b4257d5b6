// The drawing window's commands on the selection (all, none, invert, from a layer or its mask,
// grow and shrink), on the active layer's alpha, on the selected pixels (fill, erase) and on
// layer masks. Selection commands that leave the pixels alone refresh only the marching ants.
#include "brush/stroke.h"
#include "drawwindow/documentDialogs.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"
#include "layers/maskData.h"

namespace vg {

namespace {

// The captions of the grow and shrink dialogs.
constexpr const char* kExpandCaption = "選択範囲の拡張";    // 64661
constexpr const char* kContractCaption = "選択範囲の縮小";  // 64662

// The edit guard of these commands: as the layer commands', also in network mode.
bool mayEditSelection(TDrawWindow& w) { return canAcceptEditCmd(w, true, false, true, true); }

// The active stroke writes AValue into a layer mask.
void setMaskForeground(TPaper& p, Cardinal AValue) {
  // Without an active stroke this does nothing; the mask fills that follow also pass the same
  // value as an argument of their own.
  if (TStroke* s = p.getActiveStroke()) s->SetMaskFGValue(AValue);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Alpha channel of the active layer

bool TDrawWindow::doLayerMask() {
  // The document is tested here because the lambda below dereferences FPaper; the full refresh
  // follows only when the event succeeded.
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    return FPaper->eventSelectCopyLayerAlphaChannel(FPaper->getActiveFlow(), FPaper->ActiveLayer(),
                                                    -1, true);
  });
  if (ok) fullRefresh();
  return ok;
}

bool TDrawWindow::notLayerMask() {
  // FPaper has no test of its own in this method, so the guard must stay in front of the lambda
  // that dereferences it.
  if (!mayEditSelection(*this)) return false;
  const bool ok = recorded([&] {
    return FPaper->eventLayerAlphaChannelNega(FPaper->getActiveFlow(), FPaper->ActiveLayer(), true);
  });
  if (ok) fullRefresh();
  return ok;
}

bool TDrawWindow::fillLayerAlphaChannel(Cardinal cc) {
  // The same order as for the inversion: guard, recorded event, full refresh on success. The value
  // cc goes to the event unchanged.
  if (!mayEditSelection(*this)) return false;
  const bool ok = recorded([&] {
    return FPaper->eventLayerAlphaChannelFill(FPaper->getActiveFlow(), FPaper->ActiveLayer(), cc,
                                              true);
  });
  if (ok) fullRefresh();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Selected pixels

bool TDrawWindow::doSelectFill(Integer idx, Cardinal color, bool Undo, bool rec) {
  if (FPaper == nullptr) return false;
  const CLayerData* l = FPaper->getActiveLayerData();
  // A missing, locked or non-drawable layer answers false here, whereas doSelectDelete answers
  // true for the same layers.
  if (l == nullptr || !l->isDrawable() || ActiveLayerIsLocked()) return false;
  // The guard is asked only for a recorded fill; a call with rec false skips it and depends on the
  // layer tests above.
  if (rec && !mayEditSelection(*this)) return false;
  // A move still pending has to be recorded before the pixels change, otherwise its event would
  // come after the fill it preceded.
  commitPendingMove();
  bool ok;
  {
    // The inner block ends the lock's scope before the view refresh and the merge thread start
    // below.
    const auto lock = editLock();
    if (FPaper->EditMode() == emLayerImage) {
      ok = FPaper->eventFillAll(FPaper->getActiveFlow(), idx, color, Undo, rec);
    } else {
      // Anything but the layer image: the layer mask is filled.
      setMaskForeground(*FPaper, 255);
      // This branch ignores color, Undo and rec: the mask receives 255 and the last argument is a
      // fixed true.
      ok = FPaper->EventLayermaskFill(FPaper->getActiveFlow(), idx, 255, true);
    }
  }
  if (ok) {
    setModified(true);
    areaRefresh();
    // Only the rectangle the fill touched is merged again, not the whole paper. It is copied into
    // a local because the thread call takes a pointer.
    const sRect r = FPaper->LastUpdateRect();
    StartMergeThread(&r, true, false);
  }
  return ok;
}

bool TDrawWindow::canDeleteWithSelect() const {
  // The null test comes first, so the two questions to the document are asked only when there is
  // one. A mask that exists but is switched off also answers false.
  return FPaper != nullptr && FPaper->hasActiveMaskImage() && FPaper->isMaskEnable();
}

bool TDrawWindow::doSelectDelete(Integer idx, bool Undo) {
  // This answer is also the starting value of the result, which is why the early return for a
  // locked layer reports true once a usable selection exists.
  bool result = canDeleteWithSelect();
  if (!result) return false;
  const CLayerData* l = FPaper->getActiveLayerData();
  // A locked layer keeps its pixels; the command still counts as done.
  if (l == nullptr || ActiveLayerIsLocked() || !l->isDrawable()) return result;
  commitPendingMove();
  {
    const auto lock = editLock();
    switch (FPaper->EditMode()) {
      case emLayerImage:
        // Undo reaches only this image erase; the mask branch below passes a fixed true instead.
        result = FPaper->eventLayerDeleteWithMaskEx(idx, Undo);
        break;
      case emLayerMask:
        // Erasing a mask writes 0 where doSelectFill writes 255, and the stroke's mask value is
        // set before the fill runs.
        setMaskForeground(*FPaper, 0);
        result = FPaper->EventLayermaskFill(FPaper->getActiveFlow(), idx, 0, true);
        break;
      default:
        break;
    }
  }
  if (result) {
    setModified(true);
    areaRefresh();
    const sRect r = FPaper->LastUpdateRect();
    StartMergeThread(&r, true, false);
  }
  return result;
}

bool TDrawWindow::doAllDelete() {
  if (FPaper == nullptr) return false;
  // A locked layer counts as handled: the answer is true, but nothing is cleared and the pending
  // move stays pending.
  if (ActiveLayerIsLocked()) return true;
  commitPendingMove();
  // Starts false, so an edit mode other than the two below answers false and skips the refresh.
  bool ok = false;
  {
    const auto lock = editLock();
    switch (FPaper->EditMode()) {
      case emLayerImage:
        ok = FPaper->EventLayerClear(FPaper->getActiveFlow(), FPaper->ActiveLayer(), true);
        break;
      case emLayerMask:
        setMaskForeground(*FPaper, 0);
        ok = FPaper->EventLayermaskFill(FPaper->FlowImage(), FPaper->ActiveLayer(), 0, true);
        break;
      default:
        break;
    }
  }
  if (ok) fullRefresh();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Selection

bool TDrawWindow::doSelectAll() {
  if (FPaper == nullptr) return false;
  // Select all, deselect and invert share this shape: one recorded event on the active layer, then
  // new marching ants only if it succeeded.
  const bool ok = recorded(
      [&] { return FPaper->eventSelectAll(FPaper->getActiveFlow(), FPaper->ActiveLayer(), true); });
  if (ok) antsRefresh();
  return ok;
}

bool TDrawWindow::doDeselectAll() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    return FPaper->eventSelectDelete(FPaper->getActiveFlow(), FPaper->ActiveLayer(), true);
  });
  if (ok) antsRefresh();
  return ok;
}

bool TDrawWindow::doSelectInvert() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    return FPaper->eventSelectInvert(FPaper->getActiveFlow(), FPaper->ActiveLayer(), true);
  });
  if (ok) antsRefresh();
  return ok;
}

bool TDrawWindow::doSelectLayerOpacity(bool AInvert) {
  // The && keeps ActiveLayer from being asked without a document; the indexed overload does the
  // remaining checks.
  return FPaper != nullptr && doSelectLayerOpacity(FPaper->ActiveLayer(), AInvert);
}

bool TDrawWindow::doSelectLayerOpacity(Integer ALayerIndex, bool AInvert) {
  // MaxLayerIndex is itself a valid index: with 4 as the maximum, 0 to 4 pass and 5 is refused.
  if (FPaper == nullptr || ALayerIndex < 0 || ALayerIndex > FPaper->MaxLayerIndex()) return false;
  commitPendingMove();
  // Starts true because a set's begin marker matches neither branch below: nothing is selected
  // from it, yet the command answers true and refreshes.
  bool ok = true;
  {
    const auto lock = editLock();
    const eLayerType type = FPaper->getLayer(ALayerIndex)->LayerType();
    // A layer set is selected through its end marker, and AInvert has no effect on it. For a
    // single layer AInvert chooses mlcValue instead of mlcMask.
    if (type == ltSetEnd)
      ok = FPaper->eventSelectFromLayerset(FPaper->getActiveFlow(), ALayerIndex, -1, true);
    else if (type != ltSetBegin)
      ok = FPaper->eventSelectFromLayer(FPaper->getActiveFlow(), ALayerIndex, -1,
                                        AInvert ? mlcValue : mlcMask, matNew, true);
  }
  if (ok) {
    antsRefresh();
    input().palette().UpdateMaskView();
  }
  return ok;
}

bool TDrawWindow::doSelectLayerMask(Integer ALayerIndex) {
  if (FPaper == nullptr || ALayerIndex < 0 || ALayerIndex > FPaper->MaxLayerIndex()) return false;
  // The move is committed before the mask test, so a layer without a mask answers false but the
  // pending move has been recorded by then.
  commitPendingMove();
  if (!FPaper->getLayer(ALayerIndex)->HasLayerMask()) return false;
  bool ok;
  {
    const auto lock = editLock();
    ok = FPaper->eventSelectFromLayerMask(ALayerIndex, -1, matNew, true);
  }
  if (ok) {
    antsRefresh();
    input().palette().UpdateMaskView();
  }
  return ok;
}

bool TDrawWindow::doSelectExpand() {
  if (!mayEditSelection(*this)) return false;
  Integer amount = 1;
  const auto& run = documentDialogRunners().ShowSelectExpandDialog;
  // A runner that is not installed and a dialog that answers false both end the command here,
  // before any event is recorded.
  if (!run || !run(amount, kExpandCaption)) return false;
  const bool ok = recorded(
      [&] { return FPaper->eventSelectExpand(FPaper->getActiveMaskIndex(), amount, 0, true); });
  // Unlike select all or invert, the ants are refreshed here even when the event failed.
  antsAreaRefresh();
  return ok;
}

bool TDrawWindow::doSelectContract() {
  // Shrinking follows the same order as growing: the guard first, so that no dialog opens for an
  // edit that would be refused, then the dialog, then the event.
  if (!mayEditSelection(*this)) return false;
  Integer amount = 1;
  const auto& run = documentDialogRunners().ShowSelectContractDialog;
  if (!run || !run(amount, kContractCaption)) return false;
  const bool ok = recorded(
      [&] { return FPaper->eventSelectContract(FPaper->getActiveMaskIndex(), amount, 0, true); });
  antsAreaRefresh();
  return ok;
}

bool TDrawWindow::doSelectExpand1() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    // This one-step form asks neither the guard nor a dialog. The fourth argument gives the
    // direction: true grows, and doSelectContract1 passes false to shrink.
    return FPaper->eventSelectInflate2(FPaper->FlowImage(), FPaper->ActiveLayer(), -1, true, true);
  });
  antsAreaRefresh();
  return ok;
}

bool TDrawWindow::doSelectContract1() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    return FPaper->eventSelectInflate2(FPaper->FlowImage(), FPaper->ActiveLayer(), -1, false, true);
  });
  antsAreaRefresh();
  return ok;
}

// ---------------------------------------------------------------------------------------
// Layer masks: the mask refresh follows whatever the operation answered

bool TDrawWindow::doLayerMaskCreate(TLayerMaskCreateType AType) {
  if (FPaper == nullptr) return false;
  const bool ok =
      recorded([&] { return FPaper->EventLayerMaskCreate(FPaper->ActiveLayer(), AType, true); });
  maskRefresh();
  return ok;
}

bool TDrawWindow::doLayerMaskCreateFromSelection(TLayerMaskCreateType AType) {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    // The active mask index names the selection as the source; doLayerMaskCreate passes only the
    // layer and the type.
    return FPaper->EventLayerMaskCreateFromSelection(FPaper->ActiveLayer(),
                                                     FPaper->getActiveMaskIndex(), AType, true);
  });
  maskRefresh();
  return ok;
}

bool TDrawWindow::doLayerMaskDelete() {
  if (FPaper == nullptr) return false;
  const bool ok =
      recorded([&] { return FPaper->EventLayerMaskDelete(FPaper->ActiveLayer(), true); });
  maskRefresh();
  return ok;
}

bool TDrawWindow::doLayerMaskMerge() {
  if (FPaper == nullptr) return false;
  const bool ok =
      recorded([&] { return FPaper->EventLayerMaskMerge(FPaper->ActiveLayer(), true); });
  maskRefresh();
  return ok;
}

bool TDrawWindow::switchLayerMaskEnable() {
  if (FPaper == nullptr) return false;
  const bool ok = recorded([&] {
    // The new state is the negation of the current one, so an enabled mask passes false and a
    // disabled one true.
    return FPaper->EventLayerMaskEnable(FPaper->ActiveLayer(), !ActiveLayerMaskEnabled(), true);
  });
  maskRefresh();
  return ok;
}

}  // namespace vg
