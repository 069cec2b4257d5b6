// The undo handlers of several layers at once: a new order of the whole list, layers deleted,
// duplicated or pasted together, and a layer split off another by a selection. Each checks
// every layer it will move and every index it will use before it changes anything.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/exUtils2.h"
#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"

namespace vg {

namespace {

// Puts the layers of the list back at their own stored indexes, from the last entry (the
// lowest index) to the first; false (nothing changed) when an entry is missing, already in the
// list, or its index cannot be reached.
bool putLayersBack(CLayerMngr* lm, CUndoLayers& list) {
  Integer count = lm->getLayerCount();
  for (Integer k = list.count() - 1; k >= 0; --k) {
    const CLayerData* ld = list.at(k);
    if (ld == nullptr || lm->findLayer(ld->getUniqueID()) >= 0) return false;
    if (ld->getIndex() < 0 || ld->getIndex() > count) return false;
    ++count;
  }
  for (Integer k = list.count() - 1; k >= 0; --k) {
    CLayerData* ld = list.at(k);
    lm->insertAt(ld->getIndex(), std::unique_ptr<CLayerData>(ld));
  }
  lm->chkCurIndex();
  lm->renumberIndex();
  return true;
}

// Takes the layers of the list out at their stored indexes, from the first entry (the highest
// index) to the last; false (nothing changed) unless each stands at its index and the indexes
// fall.
bool takeLayersOut(CLayerMngr* lm, const CUndoLayers& list) {
  Integer above = lm->getLayerCount();
  for (Integer k = 0; k < list.count(); ++k) {
    const CLayerData* ld = list.at(k);
    if (ld == nullptr || ld->getIndex() >= above || !lm->chkIndex(ld->getIndex()) ||
        lm->getLayer(ld->getIndex()) != ld)
      return false;
    above = ld->getIndex();
  }
  for (Integer k = 0; k < list.count(); ++k) {
    // The list keeps naming the layer; the record's side decides who frees it.
    (void)lm->popAt(list.at(k)->getIndex()).release();
  }
  lm->chkCurIndex();
  lm->renumberIndex();
  return true;
}

// ADeleted: the list holds layers the command took out (undo puts them back); otherwise layers
// it added (undo takes them out).
bool severalLayersStep(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box,
                       bool ADeleted) {
  CLayerMngr* lm = m.ownerObj;
  CUndoLayers list(rec->dataObj);
  // The layers stay in the list on both sides, so only the plain form can hold them.
  if (lm == nullptr || !list.isRaw()) return false;
  const bool put = ADeleted != rec->bNowRedo;
  if (!(put ? putLayersBack(lm, list) : takeLayersOut(lm, list))) return false;
  idx = rec->bNowRedo ? rec->dataVal1.i0 : rec->dataVal0.i0;
  finishUndoStep(rec, next, box);
  return true;
}

}  // namespace

bool doComplexInsertLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  auto* order = rec->dataObj.as<TUndoIntList>();
  if (lm == nullptr || order == nullptr) return false;
  const Integer n = lm->getLayerCount();
  const Integer act = rec->dataVal0.i0;
  if (static_cast<Integer>(order->size()) != n || act < 0 || act >= n) return false;
  std::unique_ptr<TUndoIntList> now;
  std::vector<Integer> from;
  std::vector<std::unique_ptr<CLayerData>> taken;
  try {
    from.resize(std::size_t(n));
    std::vector<bool> seen(static_cast<std::size_t>(n));
    for (Integer k = 0; k < n; ++k) {
      const Integer at = lm->findLayer((*order)[std::size_t(k)]);
      if (at < 0 || seen[std::size_t(at)]) return false;
      seen[std::size_t(at)] = true;
      from[std::size_t(k)] = at;
    }
    now = std::make_unique<TUndoIntList>(std::size_t(n));
    for (Integer i = 0; i < n; ++i) (*now)[std::size_t(i)] = lm->index2id(i);
    taken.resize(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Integer i = n - 1; i >= 0; --i) taken[std::size_t(i)] = lm->popAt(i);
  for (Integer k = 0; k < n; ++k)
    lm->insertAt(k, std::move(taken[std::size_t(from[std::size_t(k)])]));
  lm->renumberIndex();
  idx = act;
  rec->dataVal0.all = from[std::size_t(act)];
  rec->dataObj.free();
  rec->dataObj = TUndoObject::of(now.release());
  finishUndoStep(rec, next, box);
  return true;
}

bool doComplexDeleteLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                           sBox& box) {
  return severalLayersStep(m, idx, rec, next, box, true);
}

bool doComplexDuplicateLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                              sBox& box) {
  return severalLayersStep(m, idx, rec, next, box, false);
}

bool doComplexPasteLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                          sBox& box) {
  return severalLayersStep(m, idx, rec, next, box, false);
}

bool doComplexSplitWithMask(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  auto* split = rec->dataObj.as<CLayerData>();
  Integer srcAt = -1;
  CLayerData* src = nullptr;
  if (lm == nullptr || split == nullptr || rec->dataPtr.get() == nullptr ||
      !lm->findLayer(rec->layerID, srcAt, src))
    return false;
  CBlockVMTC* img = src->Image();
  const CBlockVMTC* splitImg = split->Image();
  if (img == nullptr || splitImg == nullptr || img->Width() != splitImg->Width() ||
      img->Height() != splitImg->Height())
    return false;
  const Integer splitAt = lm->findLayer(split->getUniqueID());
  if (rec->bNowRedo ? (splitAt >= 0 || rec->dataVal0.i0 < 0) : splitAt < 0) return false;
  SByteImage alpha{splitImg->Width(), splitImg->Height(), static_cast<PByte>(rec->dataPtr.get())};
  if (!swapByteImageAlpha(&alpha, img)) return false;
  if (rec->bNowRedo) {
    idx = lm->insertLayer(rec->dataVal0.i0, std::unique_ptr<CLayerData>(split));
  } else {
    (void)lm->removeAt(splitAt).release();  // the record keeps it
    idx = src->getIndex();
  }
  src->updateMipmapCaches(true);
  src->updatePreview();
  finishUndoStep(rec, next, box);
  return true;
}

}  // namespace vg
