// The undo handlers that exchange layers with copies the record keeps: a set's members trimmed
// to the paper, the selected layers flipped or turned, a transform, and the alpha of a layer
// cleared inside a selection. The copy lists are checked whole (every index they name exists)
// before the first exchange.
#include <memory>

#include "core/exUtils2.h"
#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"
#include "layers/maskMngr.h"

namespace vg {

namespace {

// The saved selection a record keeps in dataPtr and the list's entry AIndex change places;
// false (nothing changed) when the record keeps one and the entry does not exist.
bool selectionExchangeUsable(CUndoMngrEx& m, const CUndoData* rec, Integer AIndex) {
  if (rec->dataPtr.as<CMaskData>() == nullptr) return true;
  CMaskMngr* mm = m.ownerPaper != nullptr ? m.ownerPaper->undoMaskMngr() : nullptr;
  return mm != nullptr && mm->getMask(AIndex) != nullptr;
}

void exchangeSelection(CUndoMngrEx& m, CUndoData* rec, Integer AIndex) {
  auto* held = rec->dataPtr.as<CMaskData>();
  if (held == nullptr) return;
  CMaskMngr* mm = m.ownerPaper->undoMaskMngr();
  rec->dataPtr.clear();
  rec->dataPtr = TUndoObject::of(mm->replaceAt(AIndex, PMaskData(held)).release());
}

// Every set entry of the first ACount entries changes places with the layer at the same index.
bool copiesStep(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box,
                bool AOwnLength) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers copies(rec->dataObj);
  if (lm == nullptr || !copies.valid()) return false;
  if (AOwnLength ? copies.count() > lm->getLayerCount() : copies.count() != lm->getLayerCount())
    return false;
  if (!selectionExchangeUsable(m, rec, rec->dataVal1.i0)) return false;
  for (Integer k = 0; k < copies.count(); ++k)
    if (copies.at(k) != nullptr) exchangeWithEntry(lm, copies, k, k);
  exchangeSelection(m, rec, rec->dataVal1.i0);
  idx = rec->layerIdx;
  finishUndoStep(rec, next, box);
  return true;
}

}  // namespace

bool doComplexCutOutsideLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers copies(rec->dataObj);
  if (lm == nullptr || !copies.valid()) return false;
  for (Integer k = 0; k < copies.count(); ++k)
    if (copies.at(k) != nullptr && !lm->chkIndex(copies.at(k)->getIndex())) return false;
  for (Integer k = 0; k < copies.count(); ++k)
    if (copies.at(k) != nullptr) exchangeWithEntry(lm, copies, k, copies.at(k)->getIndex());
  idx = copies.count() - 1;
  rec->bNowRedo = !rec->bNowRedo;
  box = sBox{0, 0, 0, 0};
  next = rec;
  return true;
}

bool doComplexFlipSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box) {
  return copiesStep(m, idx, rec, next, box, false);
}

bool doComplexRotateSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                   sBox& box) {
  return copiesStep(m, idx, rec, next, box, false);
}

// A set entry that comes in takes over the partner of the one it replaces (the list's exchange
// does it), so a transformed set keeps its pair.
bool doComplexTransformLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box) {
  return copiesStep(m, idx, rec, next, box, true);
}

// The record keeps the alpha bytes from before the clear (dataVal0) and after it (dataPtr), of
// the size in dataVal2's two words, for the layer image's box at dataVal1's two words.
bool doComplexClearWithMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || !lm->chkIndex(rec->layerIdx)) return false;
  CLayerData* ld = lm->getLayer(rec->layerIdx);
  CBlockVMTC* img = ld->Image();
  auto* bytes = static_cast<PByte>(rec->bNowRedo ? rec->dataPtr.get() : slotPtr(rec->dataVal0));
  if (ld->getUniqueID() != rec->layerID || img == nullptr || bytes == nullptr) return false;
  SByteImage buf{rec->dataVal2.w0, rec->dataVal2.w1, bytes};
  const sBox at{rec->dataVal1.w0, rec->dataVal1.w1, buf.width, buf.height};
  const bool ok = restoreByteImageAlpha(&buf, img, &at);
  if (ok) {
    ld->updateMipmapCaches(true);
    ld->updatePreview();
  }
  idx = rec->layerIdx;
  finishUndoStep(rec, next, box);
  return ok;
}

}  // namespace vg
