/*
 * Resolves the newest step's layer id to its current index, then has the undo manager apply the
 * step there; doUndo and doRedo share that path. The remaining methods query, free or sum the undo
 * data that the layers hold themselves.
 */
#include "layers/layerListUndo.h"

#include "layers/layerMngr.h"
#include "platform/warning.h"

namespace vg {

bool CLayerMngr::applyUndoStep(CLayerListUndoSink* um, Integer& idx, TRect& rect, Cardinal& ut,
                               bool redo) {
  if (um == nullptr) return false;
  SUndoTopInfo top;
  if (!(redo ? um->getTopRedo(top) : um->getTopUndo(top))) return false;
  ut = top.updateType;
  idx = findLayer(top.layerID);
  // A complex step passes with idx at -1 and is applied with a nil layer.
  if (!top.complex && idx < 0) {
    // The step's layer is gone: the step can never apply, so drop it.
    if (redo)
      um->popRedo();
    else
      um->popUndo();
    return false;
  }
  CLayerData* ld = idx >= 0 ? getLayer(idx) : nullptr;
  sBox box{};
  const bool ok = redo ? um->popRedo(idx, ld, box) : um->popUndo(idx, ld, box);
  if (ok) {
    rect = boxToRect(box);
    return true;
  }
  // A failed undo warns and discards the whole history, while a failed redo only returns false.
  // rect stays unwritten in both cases.
  if (!redo) {
    showWarning(kUndoFailedText);
    um->cleanAll();
  }
  return false;
}

bool CLayerMngr::doUndo(CLayerListUndoSink* um, Integer& idx, TRect& rect, Cardinal& ut) {
  return applyUndoStep(um, idx, rect, ut, false);
}

bool CLayerMngr::doRedo(CLayerListUndoSink* um, Integer& idx, TRect& rect, Cardinal& ut) {
  return applyUndoStep(um, idx, rect, ut, true);
}

bool CLayerMngr::hasUndoMngr() const {
  for (const auto& ld : Items())
    if (ld->hasUndo()) return true;
  return false;
}

void CLayerMngr::freeUndoMngrAll() {
  for (const auto& ld : Items()) ld->freeUndo();
}

std::uint64_t CLayerMngr::calcUndoMemSize() const {
  std::uint64_t sum = 0;
  for (const auto& ld : Items()) sum += ld->calcUndoMemSize();
  return sum;
}

}  // namespace vg
