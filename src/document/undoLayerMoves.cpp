// The undo handlers of layer moves: the layers that move together, the selected layers, an
// older group, linked layers, and a layer moved with its selection. A move's record holds the
// offset as it was applied (undo applies its negation) and, for layers whose pixels had to be
// rewritten, a list of the former layers indexed like the layer list, which change places with
// the live ones. Every index, copy and selection is checked before anything moves.
#include <memory>
#include <utility>

#include "document/paper.h"
#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"
#include "layers/maskMngr.h"

namespace vg {

TPaper* handlerPaper(CUndoMngrEx& m) { return dynamic_cast<TPaper*>(m.ownerPaper); }

namespace {

// Moves a layer by d: a text layer its text, any other its view position (a linked layer mask
// moves along).
void moveLayerBy(CLayerData* ld, TPoint d) {
  if (ld->isTextLayer())
    (void)ld->moveText(d.x, d.y);
  else
    (void)ld->moveParallel(&d);
}

// The saved selection AIndex moved back by d, when it holds a channel.
void moveSelectionBy(CUndoMngrEx& m, Integer AIndex, TPoint d) {
  CMaskMngr* mm = m.ownerPaper != nullptr ? m.ownerPaper->undoMaskMngr() : nullptr;
  CMaskData* sel = mm != nullptr ? mm->getMask(AIndex) : nullptr;
  if (sel == nullptr || !sel->hasMask()) return;
  const TPoint v = sel->viewPos();
  sel->setViewPos({v.x - d.x, v.y - d.y});
  mm->updatePreview(sel);
}

bool selectionHasChannel(CUndoMngrEx& m, Integer AIndex) {
  CMaskMngr* mm = m.ownerPaper != nullptr ? m.ownerPaper->undoMaskMngr() : nullptr;
  const CMaskData* sel = mm != nullptr ? mm->getMask(AIndex) : nullptr;
  return sel != nullptr && sel->hasMask();
}

// The record's layer is still the one it names, and its copy list is indexed like the list.
bool movedLayersUsable(CLayerMngr* lm, const CUndoData* rec, const CUndoLayers& copies) {
  return lm != nullptr && copies.valid() && lm->chkIndex(rec->layerIdx) &&
         lm->getLayer(rec->layerIdx)->getUniqueID() == rec->layerID &&
         copies.count() == lm->getLayerCount();
}

// The record's layer may have changed places with its copy: the record names the one now in
// the list.
void renameRecordLayer(CLayerMngr* lm, CUndoData* rec) {
  rec->layerID = lm->getLayer(rec->layerIdx)->getUniqueID();
}

// The end of the older moves: the selection moved for the command that moves it (its answer
// is the handler's; the record goes to the other list either way), the record box the whole
// image of the record's layer.
bool finishOlderMove(TPaper& p, CLayerMngr* lm, CUndoData* rec, udCmdName AWithSelection,
                     Integer ASelection, TPoint d, Integer& idx, CUndoData*& next, sBox& box) {
  const bool ok = rec->cmdName != AWithSelection || p.moveSelect(ASelection, d, false);
  renameRecordLayer(lm, rec);
  const sBox b = wholeLayerBox(lm->getLayer(rec->layerIdx));
  rec->setBox(b);
  box = b;
  rec->bNowRedo = !rec->bNowRedo;
  idx = rec->layerIdx;
  next = rec;
  return ok;
}

}  // namespace

bool doComplexMoveLayersPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers copies(rec->dataObj);
  if (!movedLayersUsable(lm, rec, copies)) return false;
  const TPoint d = sidedOffset(rec, rec->dataVal0.i0, rec->dataVal1.i0);
  for (Integer k = 0; k < copies.count(); ++k) {
    if (!lm->canMoveTogether(rec->layerIdx, k)) continue;
    CLayerData* ld = lm->getLayer(k);
    if (ld->LayerType() == ltRaster) {
      if (copies.at(k) != nullptr)
        exchangeWithEntry(lm, copies, k, k);
      else
        moveLayerBy(ld, d);
    } else if (ld->isTextLayer()) {
      moveLayerBy(ld, d);
    }
  }
  if (rec->cmdName == udcnComplexMoveLayersSelectPos) moveSelectionBy(m, rec->dataVal2.i0, d);
  renameRecordLayer(lm, rec);
  idx = rec->layerIdx;
  finishUndoStep(rec, next, box);
  return true;
}

bool doComplexMoveLayersSelectArea(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                   sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers copies(rec->dataObj);
  if (!movedLayersUsable(lm, rec, copies) || !selectionHasChannel(m, rec->dataVal2.i0))
    return false;
  const TPoint d = sidedOffset(rec, rec->dataVal0.i0, rec->dataVal1.i0);
  for (Integer k = 0; k < copies.count(); ++k)
    if (lm->canMoveTogether(rec->layerIdx, k) && lm->getLayer(k)->LayerType() == ltRaster &&
        copies.at(k) != nullptr)
      exchangeWithEntry(lm, copies, k, k);
  moveSelectionBy(m, rec->dataVal2.i0, d);
  renameRecordLayer(lm, rec);
  idx = rec->layerIdx;
  finishUndoStep(rec, next, box);
  return true;
}

bool doComplexMoveSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers copies(rec->dataObj);
  const auto* selected = rec->dataPtr.as<TUndoIntList>();
  if (lm == nullptr || !copies.valid() || selected == nullptr ||
      copies.count() != lm->getLayerCount())
    return false;
  for (Integer i : *selected)
    if (!lm->chkIndex(i)) return false;
  const TPoint d = sidedOffset(rec, rec->dataVal0.i0, rec->dataVal1.i0);
  const bool moveText = rec->cmdName != udcnComplexMoveSelectedLayersSelectedArea;
  for (Integer i : *selected) {
    CLayerData* ld = lm->getLayer(i);
    CLayerData* copy = copies.at(i);
    switch (ld->LayerType()) {
      case ltRaster:
        if (copy != nullptr)
          exchangeWithEntry(lm, copies, i, i);
        else
          moveLayerBy(ld, d);
        break;
      case ltText:
        if (copy != nullptr) exchangeLayerMasks(ld, copy);
        if (copy == nullptr || moveText) moveLayerBy(ld, d);
        break;
      case ltSetEnd:
        if (copy != nullptr)
          exchangeLayerMasks(ld, copy);
        else if (ld->HasLayerMask() && ld->LinkMask())
          ld->OffsetLayerMask(d.x, d.y);
        break;
      default:
        break;
    }
  }
  if (rec->cmdName != udcnComplexMoveSelectedLayers) moveSelectionBy(m, rec->dataVal2.i0, d);
  idx = rec->layerIdx;
  finishUndoStep(rec, next, box);
  return true;
}

bool doComplexMoveLayerGroupPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  TPaper* p = handlerPaper(m);
  CUndoLayers copies(rec->dataObj);
  const Integer n = rec->dataVal0.i0;
  if (lm == nullptr || p == nullptr || !copies.valid() || n < 1 || n > copies.count() ||
      !lm->chkIndex(rec->layerIdx) || !lm->chkIndex(rec->layerIdx + (n - 1)) ||
      lm->getLayer(rec->layerIdx)->getUniqueID() != rec->layerID)
    return false;
  const TPoint d = sidedOffset(rec, rec->dataVal1.i0, rec->dataVal2.i0);
  for (Integer k = 0; k < n; ++k) {
    if (copies.at(k) != nullptr)
      exchangeWithEntry(lm, copies, k, rec->layerIdx + k);
    else
      moveLayerBy(lm->getLayer(rec->layerIdx + k), d);
  }
  return finishOlderMove(*p, lm, rec, udcnComplexMoveLayerGroupSelPos, rec->dataVal3.i0, d, idx,
                         next, box);
}

bool doComplexMoveLayerLinkPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                               sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  TPaper* p = handlerPaper(m);
  CUndoLayers copies(rec->dataObj);
  if (lm == nullptr || p == nullptr || !copies.valid() || !lm->chkIndex(rec->layerIdx) ||
      lm->getLayer(rec->layerIdx)->getUniqueID() != rec->layerID ||
      copies.count() > lm->getLayerCount())
    return false;
  for (Integer k = 0; k < copies.count(); ++k)
    if (copies.at(k) != nullptr && !lm->chkIndex(copies.at(k)->getIndex())) return false;
  const TPoint d = sidedOffset(rec, rec->dataVal0.i0, rec->dataVal1.i0);
  for (Integer k = 0; k < copies.count(); ++k) {
    if (copies.at(k) != nullptr)
      exchangeWithEntry(lm, copies, k, copies.at(k)->getIndex());
    else if (k == rec->layerIdx || lm->isLinked(rec->layerIdx, k))
      moveLayerBy(lm->getLayer(k), d);
  }
  return finishOlderMove(*p, lm, rec, udcnComplexMoveLayerLinkSelPos, rec->dataVal2.i0, d, idx,
                         next, box);
}

// The record holds the layer from the other side of the move, the layer's index and unique id
// in the low and high halves of dataVal0, the selection's index in dataVal1's low half and the
// offset in dataVal2 and dataVal3. The selection is checked before the layers change places.
bool doComplexMoveLayerSelectPos(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                 sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  TPaper* p = handlerPaper(m);
  auto* held = rec->dataObj.as<CLayerData>();
  Integer at = -1;
  CLayerData* current = nullptr;
  if (lm == nullptr || p == nullptr || held == nullptr || !lm->findLayer(rec->layerID, at, current))
    return false;
  if (!selectionHasChannel(m, rec->dataVal1.i0)) return false;
  box = wholeLayerBox(held);
  rec->dataVal0.i1 = current->getUniqueID();
  exchangeRecordLayer(lm, rec, at);
  p->moveSelect(rec->dataVal1.i0, sidedOffset(rec, rec->dataVal2.i0, rec->dataVal3.i0), false);
  rec->bNowRedo = !rec->bNowRedo;
  idx = at;
  next = rec;
  return true;
}

}  // namespace vg
