// The undo handlers of one value per layer (opacity, transparency lock, edit lock, clipping)
// exchanged with the record's list, and of a clipping group released.
#include <new>
#include <vector>

#include "document/paper.h"
#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"

namespace vg {

namespace {

// Every layer's value changes places with the list's entry of its index. The values are all
// read before any is written: a set's begin entry passes its writes on to its end entry, whose
// own value would otherwise be read after it changed.
bool exchangeLayerValues(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box,
                         eLayerValue v) {
  CLayerMngr* lm = m.ownerObj;
  auto* values = rec->dataObj.as<TUndoByteList>();
  if (lm == nullptr || values == nullptr ||
      static_cast<Integer>(values->size()) != lm->getLayerCount())
    return false;
  TUndoByteList now;
  try {
    now.resize(values->size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Integer i = 0; i < lm->getLayerCount(); ++i)
    now[std::size_t(i)] = readLayerValue(lm->getLayer(i), v);
  for (Integer i = 0; i < lm->getLayerCount(); ++i)
    writeLayerValue(lm->getLayer(i), v, (*values)[std::size_t(i)]);
  values->swap(now);
  idx = rec->dataVal0.i0;
  finishUndoStep(rec, next, box);
  return true;
}

// The members clipped above AIndex, ACount entries as the list counts them: a set is one
// member, reached through its begin entry, whose entries all count. A set as the base has its
// members above its end entry. False when the list ends first or a set does not fit.
bool clipMembersAbove(CLayerMngr* lm, Integer AIndex, Integer ACount, std::vector<Integer>& out) {
  Integer j = AIndex + 1;
  if (lm->getLayer(AIndex)->LayerType() == ltSetBegin) {
    const Integer e = lm->pairIndex(AIndex);
    if (e <= AIndex) return false;
    j = e + 1;
  }
  for (Integer left = ACount; left > 0;) {
    if (!lm->chkIndex(j)) return false;
    out.push_back(j);
    Integer last = j;
    if (lm->getLayer(j)->LayerType() == ltSetBegin) {
      last = lm->pairIndex(j);
      if (last <= j) return false;
    }
    left -= last - j + 1;
    j = last + 1;
  }
  return true;
}

}  // namespace

bool doComplexOpacity(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  return exchangeLayerValues(m, idx, rec, next, box, eLayerValue::Opacity);
}

bool doComplexMaskprotect(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                          sBox& box) {
  return exchangeLayerValues(m, idx, rec, next, box, eLayerValue::MaskProtect);
}

bool doComplexLockLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                         sBox& box) {
  return exchangeLayerValues(m, idx, rec, next, box, eLayerValue::Lock);
}

bool doComplexClippingLayers(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                             sBox& box) {
  return exchangeLayerValues(m, idx, rec, next, box, eLayerValue::Clipping);
}

// The record holds the group's base index (dataVal0), whether the base itself was clipped
// (dataVal1) and the number of members above it (dataVal2).
bool doComplexLayerReleaseClippingGroup(CUndoMngrEx& m, Integer& idx, CUndoData* rec,
                                        CUndoData*& next, sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  TPaper* p = handlerPaper(m);
  const Integer base = rec->dataVal0.i0;
  std::vector<Integer> members;
  try {
    if (lm == nullptr || p == nullptr || !lm->chkIndex(base) ||
        lm->getLayer(base)->getUniqueID() != rec->layerID || rec->dataVal2.i0 < 0 ||
        !clipMembersAbove(lm, base, rec->dataVal2.i0, members))
      return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (rec->bNowRedo) {
    (void)lm->getLayer(base)->ChangeUnderLyrClip(false);
    for (Integer j : members) (void)lm->getLayer(j)->ChangeUnderLyrClip(false);
    TRect all{};
    bool any = false;
    members.push_back(base);
    for (Integer j : members) {
      TRect r{};
      if (!p->calcLayerRect(j, &r, false)) continue;
      if (any)
        unionRect(all, r);
      else
        all = r;
      any = true;
    }
    box = any ? rectToBox(all) : sBox{};
  } else {
    (void)lm->getLayer(base)->ChangeUnderLyrClip(rec->dataVal1.all != 0);
    for (Integer j : members) (void)lm->getLayer(j)->ChangeUnderLyrClip(true);
    box = rec->getBox();
  }
  rec->bNowRedo = !rec->bNowRedo;
  idx = lm->getCurIndex();
  next = rec;
  return true;
}

}  // namespace vg
