// The undo handlers of a layer mask added (empty or from a selection), deleted or replaced
// whole: the mask moves between the layer and the record's dataPtr (a TLayerMaskData) without
// being copied. The layer, the held mask and the selection are checked before anything moves.
#include <memory>
#include <utility>

#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"
#include "layers/maskMngr.h"

namespace vg {

namespace {

// The layer the record names at dataVal0; nil when it is not there any more.
CLayerData* recordMaskLayer(CUndoMngrEx& m, const CUndoData* rec, Integer AIndex) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || !lm->chkIndex(AIndex)) return nullptr;
  CLayerData* ld = lm->getLayer(AIndex);
  return ld->getUniqueID() == rec->layerID ? ld : nullptr;
}

// AIn: the record's mask goes onto the layer (and the record lets it go); otherwise the
// layer's mask goes into a new record of its own. False (nothing changed) when the side does
// not hold what it should.
bool moveLayerMask(CLayerData* ld, CUndoData* rec, bool AIn) {
  if (AIn) {
    auto* held = rec->dataPtr.as<TLayerMaskData>();
    if (held == nullptr || held->Masks == nullptr || ld->MaskList() != nullptr) return false;
    ld->AttachLayerMask(held);
    rec->dataPtr.free();
  } else {
    if (rec->dataPtr || ld->MaskList() == nullptr) return false;
    auto out = std::make_unique<TLayerMaskData>();
    ld->DetachLayerMask(out.get());
    rec->dataPtr = TUndoObject::of(out.release());
  }
  ld->UpdateMaskPreview();
  return true;
}

// A mask added (AAdded) or deleted: undo takes an added mask off and puts a deleted one back.
bool layerMaskStep(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box,
                   bool AAdded, bool AWithSelection) {
  CLayerData* ld = recordMaskLayer(m, rec, rec->dataVal0.i0);
  if (ld == nullptr) return false;
  CMaskMngr* mm = m.ownerPaper != nullptr ? m.ownerPaper->undoMaskMngr() : nullptr;
  auto* selection = rec->dataObj.as<CMaskData>();
  if (AWithSelection &&
      (selection == nullptr || mm == nullptr || mm->getMask(rec->dataVal1.i0) == nullptr))
    return false;
  if (!moveLayerMask(ld, rec, AAdded == rec->bNowRedo)) return false;
  if (AWithSelection) {
    rec->dataObj.clear();
    rec->dataObj = TUndoObject::of(mm->replaceAt(rec->dataVal1.i0, PMaskData(selection)).release());
  }
  idx = rec->dataVal0.i0;
  finishUndoStep(rec, next, box);
  return true;
}

}  // namespace

bool doComplexAddLayerMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box) {
  return layerMaskStep(m, idx, rec, next, box, true, false);
}

bool doComplexAddLayerMaskFromSelection(CUndoMngrEx& m, Integer& idx, CUndoData* rec,
                                        CUndoData*& next, sBox& box) {
  return layerMaskStep(m, idx, rec, next, box, true, true);
}

bool doComplexDeleteLayerMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                              sBox& box) {
  return layerMaskStep(m, idx, rec, next, box, false, false);
}

// The record holds the other side's whole mask in dataPtr and, when dataVal3.b0 is set, moves
// the selection dataVal0 by the offset (dataVal1, dataVal2) the command moved it back by,
// negating the offset each time.
bool doComplexMoveLayerMask(CUndoMngrEx& m, Integer&, CUndoData* rec, CUndoData*& next, sBox& box) {
  CLayerData* ld = recordMaskLayer(m, rec, rec->layerIdx);
  auto* held = rec->dataPtr.as<TLayerMaskData>();
  const bool withSelection = rec->dataVal3.b0 != 0;
  CMaskMngr* mm = m.ownerPaper != nullptr ? m.ownerPaper->undoMaskMngr() : nullptr;
  CMaskData* sel = withSelection && mm != nullptr ? mm->getMask(rec->dataVal0.i0) : nullptr;
  if (ld == nullptr || held == nullptr || (withSelection && sel == nullptr)) return false;
  TLayerMaskData current;
  ld->DetachLayerMask(&current);
  ld->AttachLayerMask(held);
  *held = std::move(current);
  ld->UpdateMaskPreview();
  const Integer dx = rec->dataVal1.i0, dy = rec->dataVal2.i0;
  if (sel != nullptr) {
    const TPoint v = sel->viewPos();
    // The command moved the selection back by the offset; the first restore moves it forward.
    sel->setViewPos({v.x + dx, v.y + dy});
    mm->updatePreview(sel);
  }
  rec->dataVal1.all = -Int64{dx};
  rec->dataVal2.all = -Int64{dy};
  finishUndoStep(rec, next, box);
  return true;
}

}  // namespace vg
