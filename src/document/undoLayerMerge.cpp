// The undo handlers of merges and of the older layer groups: merge down, flatten, a group or a
// clipping group merged into one layer, a set merged, and a group deleted, its layers deleted
// or the group restacked. The merged layers and the layers they replaced change places between
// the layer list and the record's list; every index and layer is checked first.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"

namespace vg {

namespace {

// The layer out of the list at AIndex, handed to the record (the record's side decides who
// frees it).
CLayerData* takeOutLayer(CLayerMngr* lm, Integer AIndex) { return lm->popAt(AIndex).release(); }

void putInLayer(CLayerMngr* lm, Integer AIndex, CLayerData* ld) {
  lm->insertAt(AIndex, std::unique_ptr<CLayerData>(ld));
}

// Whether the list holds the layer (searched by address).
bool listHolds(const CLayerMngr* lm, const CLayerData* ld) {
  for (Integer i = 0; i < lm->getLayerCount(); ++i)
    if (lm->getLayer(i) == ld) return true;
  return false;
}

// Every entry of the list set and none of them in the layer list.
bool entriesOutside(const CLayerMngr* lm, const CUndoLayers& list) {
  for (Integer k = 0; k < list.count(); ++k)
    if (list.at(k) == nullptr || listHolds(lm, list.at(k))) return false;
  return true;
}

// The box of the older merges: the whole image of the layer at AIndex.
void layerImageBox(CLayerMngr* lm, CUndoData* rec, Integer AIndex, sBox& box) {
  rec->setBox(wholeLayerBox(lm->chkIndex(AIndex) ? lm->getLayer(AIndex) : nullptr));
  box = rec->getBox();
}

// A group (or clipping group) of n layers from layerIdx and the one layer merged from it
// change places.
bool mergedGroupStep(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box,
                     bool AClipping) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  const Integer i = rec->layerIdx, n = rec->dataVal0.i0;
  if (lm == nullptr || !list.valid() || n < 1 || i < 0 || !entriesOutside(lm, list)) return false;
  if (rec->bNowRedo) {
    // The list holds the merged layer; the group stands at i.
    if (list.count() != 1 || i + n > lm->getLayerCount()) return false;
    list.reserve(n);
    putInLayer(lm, i, list.take(0));
    list.clear();
    for (Integer k = 0; k < n; ++k) list.append(takeOutLayer(lm, i + 1));
  } else {
    // The list holds the group; the merged layer stands at i.
    if (list.count() != n || !lm->chkIndex(i)) return false;
    for (Integer k = 0; k < n; ++k) putInLayer(lm, i + k, list.take(k));
    CLayerData* merged = takeOutLayer(lm, i + n);
    list.clear();
    list.append(merged);
  }
  if (AClipping) lm->chkCurIndex();
  lm->renumberIndex();
  layerImageBox(lm, rec, i, box);
  rec->bNowRedo = !rec->bNowRedo;
  idx = i;
  next = rec;
  return true;
}

// Takes the layers from ATop down to ABottom out of the list, appending each to the record's.
void takeRunOut(CLayerMngr* lm, CUndoLayers& list, Integer ATop, Integer ABottom) {
  list.reserve(ATop - ABottom + 1);
  for (Integer k = ATop; k >= ABottom; --k) list.append(takeOutLayer(lm, k));
}

// Puts every entry of the record's list in at AIndex, first entry first (so the list's order,
// top first, becomes the list's order from AIndex up), and empties the list.
void putRunIn(CLayerMngr* lm, CUndoLayers& list, Integer AIndex) {
  for (Integer k = 0; k < list.count(); ++k) putInLayer(lm, AIndex, list.take(k));
  list.clear();
}

// The two versions of a merged-down lower layer may have ids of their own: the record names
// the one now in the list.
void nameLowerLayer(CLayerMngr* lm, CUndoData* rec, Integer ALower) {
  rec->dataVal3.all = lm->getLayer(ALower)->getUniqueID();
}

// The list a record keeps in the plain form (its layers stay named while they are back in the
// document); an owning list, which holds only the layers out of it, is turned into one.
bool plainLayerList(TUndoObject& obj) {
  if (obj.as<TUndoLayerList>() != nullptr) return true;
  auto* own = obj.as<CLayerMngr::TLayerList>();
  if (own == nullptr) return false;
  try {
    auto plain = std::make_unique<TUndoLayerList>(own->size());
    for (std::size_t k = 0; k < own->size(); ++k) (*plain)[k] = (*own)[k].release();
    obj.free();
    obj = TUndoObject::of(plain.release());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// dataObj: [0] the lower layer's other version, [1] the upper layer (while undo waits) or nil;
// dataVal0 the upper layer's index, dataVal1 its unique id, dataVal3 the lower layer's id.
bool doComplexBindLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  if (lm == nullptr || list.count() != 2 || list.at(0) == nullptr) return false;
  Integer lower = lm->findLayer(rec->dataVal3.i0);
  if (lower < 0 || listHolds(lm, list.at(0))) return false;
  if (!rec->bNowRedo) {
    const Integer upper = rec->dataVal0.i0;
    if (list.at(1) == nullptr || upper < 0 || upper > lm->getLayerCount() ||
        listHolds(lm, list.at(1)))
      return false;
    exchangeWithEntry(lm, list, 0, lower);
    nameLowerLayer(lm, rec, lower);
    putInLayer(lm, upper, list.take(1));
    idx = upper;
  } else {
    const Integer upper = lm->findLayer(rec->dataVal1.i0);
    if (list.at(1) != nullptr || upper < 0) return false;
    list.set(1, takeOutLayer(lm, upper));
    lower = lm->findLayer(rec->dataVal3.i0);
    exchangeWithEntry(lm, list, 0, lower);
    nameLowerLayer(lm, rec, lower);
    idx = lower;
  }

  box = rec->getBox();
  rec->bNowRedo = !rec->bNowRedo;
  lm->renumberIndex();
  next = rec;
  return true;
}

// dataObj (the plain list form): the layers the flattening replaced, indexed like the list
// before it (nil where a layer stayed); dataPtr the merged layer, taken in by the first undo.
bool doComplexBindAllLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || !plainLayerList(rec->dataObj)) return false;
  CUndoLayers list(rec->dataObj);
  auto* merged = rec->dataPtr.as<CLayerData>();
  if (rec->bNowRedo) {
    if (merged == nullptr || listHolds(lm, merged)) return false;
    for (Integer k = 0; k < list.count(); ++k)
      if (list.at(k) != nullptr && (!lm->chkIndex(k) || lm->getLayer(k) != list.at(k)))
        return false;
    for (Integer k = list.count() - 1; k >= 0; --k)
      if (list.at(k) != nullptr) (void)takeOutLayer(lm, k);
    putInLayer(lm, 0, merged);
    idx = 0;
  } else {
    if (lm->getLayerCount() < 1 || (merged != nullptr && lm->getLayer(0) != merged)) return false;
    Integer count = lm->getLayerCount() - 1;
    for (Integer k = 0; k < list.count(); ++k) {
      if (list.at(k) == nullptr) continue;
      if (k > count || listHolds(lm, list.at(k))) return false;
      ++count;
    }
    merged = takeOutLayer(lm, 0);
    rec->dataPtr = undoLayerObject(merged);
    for (Integer k = 0; k < list.count(); ++k)
      if (list.at(k) != nullptr) putInLayer(lm, k, list.at(k));
    idx = rec->dataVal0.i0;
  }
  lm->chkCurIndex();
  lm->renumberIndex();
  finishUndoStep(rec, next, box);
  return true;
}

bool doComplexBindLayerGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box) {
  return mergedGroupStep(m, idx, rec, next, box, false);
}

bool doComplexLayerBindClippingGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                     sBox& box) {
  return mergedGroupStep(m, idx, rec, next, box, true);
}

// dataObj: the set's entries, top first (while undo waits), or the merged layer; layerIdx where
// the merged layer stands, dataVal2 and dataVal3 the set's begin and end indexes.
bool doComplexMergeLayerset(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  if (lm == nullptr || !list.valid() || list.count() < 1 || !entriesOutside(lm, list)) return false;
  if (!rec->bNowRedo) {
    const Integer at = lm->findLayer(rec->layerID);
    if (at < 0) return false;
    CLayerData* merged = takeOutLayer(lm, at);
    putRunIn(lm, list, at);
    list.append(merged);
    idx = rec->dataVal3.i0;
  } else {
    const Integer b = rec->dataVal2.i0, e = rec->dataVal3.i0;
    const Integer n = e - b + 1;
    if (list.count() != 1 || b < 0 || e < b || !lm->chkIndex(e) || rec->layerIdx < 0 ||
        rec->layerIdx > lm->getLayerCount() - n)
      return false;
    CLayerData* merged = list.take(0);
    list.clear();
    takeRunOut(lm, list, e, b);
    putInLayer(lm, rec->layerIdx, merged);
    idx = rec->layerIdx;
  }
  lm->renumberIndex();
  finishUndoStep(rec, next, box);
  return true;
}

// dataObj: the clipping group's layers, top first (while undo waits), or the merged layer;
// dataVal0 the base's index, dataVal2 the top member's.
bool doComplexBindClippingGroupEx(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                  sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  const Integer i = rec->dataVal0.i0;
  if (lm == nullptr || !list.valid() || list.count() < 1 || i < 0 || !entriesOutside(lm, list))
    return false;
  if (rec->bNowRedo) {
    const Integer top = rec->dataVal2.i0;
    if (list.count() != 1 || top < i || !lm->chkIndex(top)) return false;
    CLayerData* merged = list.take(0);
    list.clear();
    takeRunOut(lm, list, top, i);
    putInLayer(lm, i, merged);
    idx = i;
  } else {
    if (!lm->chkIndex(i)) return false;
    CLayerData* merged = takeOutLayer(lm, i);
    putRunIn(lm, list, i);
    list.append(merged);
    idx = rec->dataVal1.i0;
  }
  lm->renumberIndex();
  finishUndoStep(rec, next, box);
  return true;
}

// dataObj: the group's head layer while undo waits; dataVal2 the number of members below it
// whose levels the deletion lowered.
bool doComplexDelLayerGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  auto* head = rec->dataObj.as<CLayerData>();
  if (lm == nullptr || head == nullptr) return false;
  const Integer n = rec->dataVal2.i0;
  box = rec->getBox();
  if (rec->bNowRedo) {
    const Integer at = lm->findLayer(rec->layerID);
    if (at < 0 || lm->getLayer(at) != head) return false;
    lm->modifyGroup(at + 1, n, -1, true);
    (void)lm->removeAt(at).release();  // the record keeps it
    idx = lm->getCurIndex();
  } else {
    if (rec->layerIdx < 0 || listHolds(lm, head)) return false;
    const Integer at = lm->insertAt(rec->layerIdx, std::unique_ptr<CLayerData>(head));
    lm->renumberIndex();
    lm->modifyGroup(at + 1, n, 1, true);
    idx = at;
  }
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
  return true;
}

// dataObj: the n (dataVal1) layers deleted from dataVal0 up, bottom first, while undo waits.
bool doComplexDelGroupLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  const Integer i = rec->dataVal0.i0, n = rec->dataVal1.i0;
  if (lm == nullptr || !list.valid() || n < 1 || i < 0 || !entriesOutside(lm, list)) return false;
  if (rec->bNowRedo) {
    if (list.count() != 0 || i + n > lm->getLayerCount()) return false;
    list.reserve(n);
    for (Integer k = 0; k < n; ++k) list.append(takeOutLayer(lm, i));
    idx = rec->layerIdx;
  } else {
    if (list.count() != n || i > lm->getLayerCount()) return false;
    for (Integer k = 0; k < n; ++k) putInLayer(lm, i + k, list.take(k));
    list.clear();
    idx = i;
  }
  lm->chkCurIndex();
  lm->renumberIndex();
  layerImageBox(lm, rec, idx, box);
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
  return true;
}

// dataVal0 the destination the group of n (dataVal2) layers at layerIdx was moved to, dataVal3
// where it landed, dataVal1 the group head's level before.
bool doComplexMoveLayerGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr) return false;
  const Integer a = rec->dataVal0.i0, n = rec->dataVal2.i0, b = rec->dataVal3.i0;
  const Integer i = rec->layerIdx;
  const Integer to = rec->bNowRedo ? a : i + b + n - a;
  const Integer from = rec->bNowRedo ? i : b;
  const Integer expect = rec->bNowRedo ? b : i;
  // Where the group lands is known before it moves: refused moves and other landings fail
  // without moving anything.
  if (!lm->canMoveLayers(to, from, n, true) || (from < to ? to - n : to) != expect) return false;
  const Integer e = lm->moveLayers(to, from, n);
  if (e != expect) return false;
  if (!rec->bNowRedo) {
    const Integer d = Integer{rec->dataVal1.w0} - lm->getLayer(e)->getGroupLevel();
    if (d != 0)
      for (Integer k = e; k < e + n && lm->chkIndex(k); ++k) lm->getLayer(k)->addGroupLevel(d);
  }
  idx = e;
  finishUndoStep(rec, next, box);
  return true;
}

}  // namespace vg
