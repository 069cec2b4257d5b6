// The undo handlers of layer sets: a new empty set, a set moved, duplicated or deleted whole,
// and a set made of the selected layers. A set's entries travel together between the layer
// list and the record's list, keeping their pair; every entry and index is checked first.
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"

namespace vg {

namespace {

// The set whose end entry stands at AEnd: its begin index, or -1 when AEnd is not a paired end.
Integer setBeginOf(const CLayerMngr* lm, Integer AEnd) {
  if (!lm->chkIndex(AEnd) || lm->getLayer(AEnd)->LayerType() != ltSetEnd) return -1;
  const Integer b = lm->pairIndex(AEnd);
  return b >= 0 && b < AEnd && lm->getLayer(b)->LayerType() == ltSetBegin ? b : -1;
}

// Takes the set ending at AEnd out, from its end entry down, each to the front of the list (so
// the list holds it bottom first); false (nothing changed) when AEnd is not a paired end.
bool takeSetOut(CLayerMngr* lm, CUndoLayers& list, Integer AEnd) {
  const Integer b = setBeginOf(lm, AEnd);
  if (b < 0) return false;
  list.reserve(AEnd - b + 1);
  for (Integer k = AEnd; k >= b; --k) list.prepend(lm->popAt(k).release());
  return true;
}

// Puts the list in at AIndex, bottom first, and empties it.
bool putSetIn(CLayerMngr* lm, CUndoLayers& list, Integer AIndex) {
  if (AIndex < 0 || AIndex > lm->getLayerCount()) return false;
  for (Integer k = 0; k < list.count(); ++k)
    if (list.at(k) == nullptr) return false;
  for (Integer k = list.count() - 1; k >= 0; --k)
    lm->insertAt(AIndex, std::unique_ptr<CLayerData>(list.take(k)));
  list.clear();
  return true;
}

// A whole set between the layer list and the record's list: out (AOut) from its end entry at
// AAt, the list then holding it bottom first; or in, the list's entries from AAt up. False
// (nothing changed) when the list is not empty (out) or not a set (in), or AAt does not fit.
bool moveWholeSet(CLayerMngr* lm, CUndoLayers& list, bool AOut, Integer AAt) {
  if (!list.valid()) return false;
  try {
    if (AOut) return list.count() == 0 && takeSetOut(lm, list, AAt);
    return list.count() >= 2 && putSetIn(lm, list, AAt);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void finishSetStep(CLayerMngr* lm, CUndoData* rec, CUndoData*& next, sBox& box) {
  lm->chkCurIndex();
  lm->renumberIndex();
  finishUndoStep(rec, next, box);
}

}  // namespace

// dataObj: the new set's two entries (begin, end) while redo waits; layerID its begin entry.
bool doComplexAddLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                          sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  if (lm == nullptr || !list.valid()) return false;
  if (!rec->bNowRedo) {
    const Integer b = lm->findLayer(rec->layerID);
    if (list.count() != 0 || b < 0 || lm->getLayer(b)->LayerType() != ltSetBegin ||
        lm->pairIndex(b) != b + 1)
      return false;
    list.reserve(2);
    list.append(lm->popAt(b).release());
    list.append(lm->popAt(b).release());
    idx = rec->dataVal2.i0;
  } else {
    CLayerData* begin = list.at(0);
    if (list.count() != 2 || begin == nullptr || begin->LayerType() != ltSetBegin ||
        list.at(1) == nullptr || begin->LayerSetPair() != list.at(1) || begin->getIndex() < 0 ||
        begin->getIndex() > lm->getLayerCount())
      return false;
    const Integer at = begin->getIndex();
    lm->insertAt(at, std::unique_ptr<CLayerData>(list.take(1)));
    lm->insertAt(at, std::unique_ptr<CLayerData>(list.take(0)));
    list.clear();
    idx = at + 1;
  }
  finishSetStep(lm, rec, next, box);
  return true;
}

// dataVal2: the unique id of the moved set's end entry; the move went from dataVal0 to
// dataVal1, and undo takes the set from where it stands to dataVal3.
bool doComplexInsertLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr) return false;
  Integer at = -1;
  CLayerData* end = nullptr;
  if (!lm->findLayer(rec->dataVal2.i0, at, end)) return false;
  const bool moved = rec->bNowRedo
                         ? rec->dataVal0.i0 == at && lm->MoveLayerSet(at, rec->dataVal1.i0)
                         : lm->MoveLayerSet(at, rec->dataVal3.i0);
  if (!moved) return false;
  idx = end->getIndex();
  finishUndoStep(rec, next, box);
  return true;
}

// dataObj: the copy's entries, bottom first, while redo waits; layerID the copy's end entry,
// dataVal1 where its begin entry stands.
bool doComplexDuplicateLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  const bool out = !rec->bNowRedo;
  if (lm == nullptr ||
      !moveWholeSet(lm, list, out, out ? lm->findLayer(rec->layerID) : rec->dataVal1.i0))
    return false;
  idx = out ? rec->dataVal1.i0 - 1 : rec->dataVal0.i0;
  finishSetStep(lm, rec, next, box);
  return true;
}

// dataObj: the deleted set's entries, bottom first, while undo waits; dataVal0 where its
// begin entry stood, dataVal1 its end entry's index.
bool doComplexDeleteLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  const bool out = rec->bNowRedo;
  CLayerData* end = list.at(list.count() - 1);
  if (lm == nullptr || !moveWholeSet(lm, list, out, out ? rec->dataVal1.i0 : rec->dataVal0.i0))
    return false;
  lm->renumberIndex();
  idx = out ? rec->dataVal2.i0 : end->getIndex();
  finishSetStep(lm, rec, next, box);
  return true;
}

// dataObj (plain list form): the whole layer list in the order to restore; dataPtr (plain
// list form): the set's two entries the command made.
bool doComplexAddLayersetFromSelectedLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec,
                                            CUndoData*& next, sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers order(rec->dataObj), made(rec->dataPtr);
  if (lm == nullptr || !order.isRaw() || !made.isRaw()) return false;
  const bool in = rec->bNowRedo;
  const Integer count = lm->getLayerCount() + (in ? made.count() : -made.count());
  if (order.count() != count) return false;
  auto now = std::make_unique<TUndoLayerList>();
  try {
    // Every layer of the order must stand in the list once the set's entries are in or out.
    for (Integer k = 0; k < made.count(); ++k) {
      const Integer i = made.at(k) != nullptr ? made.at(k)->getIndex() : -1;
      const bool there = lm->chkIndex(i) && lm->getLayer(i) == made.at(k);
      if (made.at(k) == nullptr || there == in) return false;
    }
    std::vector<const CLayerData*> after;
    for (Integer i = 0; i < lm->getLayerCount(); ++i) {
      bool isMade = false;
      for (Integer k = 0; k < made.count(); ++k) isMade = isMade || lm->getLayer(i) == made.at(k);
      if (!isMade) after.push_back(lm->getLayer(i));
    }
    if (in)
      for (Integer k = 0; k < made.count(); ++k) after.push_back(made.at(k));
    for (Integer k = 0; k < order.count(); ++k) {
      Integer found = 0;
      for (const CLayerData* ld : after) found += ld == order.at(k) ? 1 : 0;
      if (found != 1) return false;
    }
    for (Integer i = 0; i < lm->getLayerCount(); ++i) now->push_back(lm->getLayer(i));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (in) {
    for (Integer k = 0; k < made.count(); ++k)
      lm->insertAt(lm->getLayerCount(), std::unique_ptr<CLayerData>(made.at(k)));
  } else {
    for (Integer k = 0; k < made.count(); ++k) {
      lm->renumberIndex();
      (void)lm->popAt(made.at(k)->getIndex()).release();  // dataPtr keeps naming it
    }
  }
  for (Integer k = 0; k < order.count(); ++k) {
    lm->renumberIndex();
    std::unique_ptr<CLayerData> ld = lm->popAt(order.at(k)->getIndex());
    lm->insertAt(k, std::move(ld));
  }
  idx = in ? rec->dataVal1.i0 : rec->dataVal0.i0;
  rec->dataObj.free();
  rec->dataObj = TUndoObject::of(now.release());
  finishSetStep(lm, rec, next, box);
  return true;
}

}  // namespace vg
