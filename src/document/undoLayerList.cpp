// The undo handlers of one layer added, deleted or restacked, of visibility, links and the
// layer mask's switch and offset. Each checks what it looks up before it changes anything;
// unique ids are compared whole.
#include <algorithm>
#include <memory>
#include <utility>

#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"

namespace vg {

namespace {

// The layer the record keeps in dataObj, when it is one.
CLayerData* heldLayer(const CUndoData* rec) { return rec->dataObj.as<CLayerData>(); }

// The box is read from the record at this point, so a handler that changes the record's box must
// do so before the call, as doComplexAddLayer does for a text layer.
void flipRecord(CUndoData* rec, CUndoData*& next, sBox& box) {
  box = rec->getBox();
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
}

// Exchanges the layer at AIndex with the record's layer; false (nothing changed) when the
// index or the held object is not usable.
bool exchangeHeldLayer(CLayerMngr* lm, CUndoData* rec, Integer AIndex) {
  CLayerData* held = heldLayer(rec);
  if (lm == nullptr || held == nullptr || !lm->chkIndex(AIndex)) return false;
  // The record lets go of the address before held is wrapped in a unique_ptr, so the layer has one
  // owner at a time. The layer that comes out of the list then takes its place in dataObj, which
  // makes the same call work for undo and redo.
  rec->dataObj.clear();
  std::unique_ptr<CLayerData> out =
      lm->__replaceLayerData(AIndex, std::unique_ptr<CLayerData>(held));
  rec->dataObj = undoLayerObject(out.release());
  return true;
}

// The visibility exchange of the first ACount entries with the bytes; AWithBegin includes
// the set begin entries.
bool exchangeVisibility(CUndoMngrEx& m, CUndoData* rec, CUndoData*& next, sBox& box,
                        bool AWithBegin) {
  CLayerMngr* lm = m.ownerObj;
  auto* bytes = static_cast<Byte*>(rec->dataPtr.get());
  if (lm == nullptr || bytes == nullptr || lm->findLayer(rec->layerID) < 0) return false;
  // The loop stays inside the saved count, the present list and the byte block. With 6 saved, 5
  // layers and a block of 6 bytes, n is 5; a count of zero or less changes nothing.
  Integer n = std::min(rec->dataVal1.i0, lm->getLayerCount());
  if (rec->dataPtr.isBlock()) n = std::min(n, static_cast<Integer>(rec->dataPtr.blockSize()));
  for (Integer i = 0; i < n; ++i) {
    CLayerData* ld = lm->getLayer(i);
    // A skipped entry still uses up its index, so byte i belongs to layer i in both modes.
    if (!AWithBegin && ld->LayerType() == ltSetBegin) continue;
    const bool was = ld->Visible();
    ld->setVisible(bytes[i] != 0);
    // The replaced state goes into the byte just read, so running the same exchange again brings
    // it back; bNowRedo is not needed to pick a direction.
    bytes[i] = was ? 1 : 0;
  }
  box = rec->getBox();
  next = rec;
  return true;
}

}  // namespace

// While the record waits for undo, the list owns the layer and dataObj only names it; once undone,
// the record holds it until redo puts it back.
bool doComplexAddLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CLayerData* held = heldLayer(rec);
  if (lm == nullptr || held == nullptr) return false;
  if (!rec->bNowRedo) {
    Integer at = -1;
    CLayerData* found = nullptr;
    // The id must lead to the very object the record names: removeAt's result is released below,
    // and another layer would be left without an owner.
    if (!lm->findLayer(rec->layerID, at, found) || found != held) return false;
    if (rec->cmdName == udcnComplexAddTextLayer) rec->setBox(found->textBox());
    // The record keeps the layer itself.
    (void)lm->removeAt(at).release();
    lm->setCurIndex(rec->dataVal1.i0);
    idx = lm->getCurIndex();
  } else {
    // A negative index is refused before held goes into a unique_ptr, so the record still has its
    // layer after this failure.
    if (rec->dataVal0.i0 < 0) return false;
    const Integer at = lm->insertLayer(rec->dataVal0.i0, std::unique_ptr<CLayerData>(held));
    if (at < 0) return false;
    idx = at;
  }
  flipRecord(rec, next, box);
  return true;
}

// The mirror of doComplexAddLayer: undo puts the held layer into the list, redo takes it out and
// leaves it to the record.
bool doComplexDelLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  CLayerData* held = heldLayer(rec);
  if (lm == nullptr || held == nullptr) return false;
  sBox b = rec->getBox();
  if (!rec->bNowRedo) {
    // A layer whose unique id is already in the list is refused, since lookups by id rely on there
    // being one match.
    if (rec->dataVal0.i0 < 0 || lm->findLayer(held->getUniqueID()) >= 0) return false;
    // A text layer reports its present text box through b; unlike doComplexAddLayer, the record's
    // own box stays as it was.
    if (held->LayerType() == ltText) b = held->textBox();
    const Integer at = lm->insertAt(rec->dataVal0.i0, std::unique_ptr<CLayerData>(held));
    lm->renumberIndex();
    idx = at;
  } else {
    Integer at = -1;
    CLayerData* found = nullptr;
    if (!lm->findLayer(rec->layerID, at, found) || found != held) return false;
    if (found->LayerType() == ltText) b = found->textBox();
    (void)lm->removeAt(at).release();
    idx = lm->getCurIndex();
  }
  rec->bNowRedo = !rec->bNowRedo;
  box = b;
  next = rec;
  return true;
}

bool doComplexMoveLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || lm->findLayer(rec->layerID) < 0) return false;
  if (!lm->chkIndex(rec->dataVal1.i0) || !lm->chkIndex(rec->dataVal0.i0)) return false;
  const Integer to = lm->moveLayer(rec->dataVal0.i0, rec->dataVal1.i0);
  if (to < 0) return false;
  lm->renumberIndex();
  idx = to;
  // The two indexes change places for the way back: after moveLayer(2, 5) the slots hold 5 and 2,
  // and the next run calls moveLayer(5, 2).
  rec->swapValue01();
  flipRecord(rec, next, box);
  return true;
}

bool doComplexVisible(CUndoMngrEx& m, Integer&, CUndoData* rec, CUndoData*& next, sBox& box) {
  return exchangeVisibility(m, rec, next, box, false);
}

bool doComplexVisLayerGroup(CUndoMngrEx& m, Integer&, CUndoData* rec, CUndoData*& next, sBox& box) {
  return exchangeVisibility(m, rec, next, box, true);
}

bool doComplexLinkLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox&) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || !lm->chkIndex(rec->dataVal0.i0) || !lm->chkIndex(rec->dataVal2.i0))
    return false;
  CLayerData* a = lm->getLayer(rec->dataVal0.i0);
  CLayerData* b = lm->getLayer(rec->dataVal2.i0);
  // dataVal0 and dataVal2 name the two layers, dataVal1 and dataVal3 their links. Both old links
  // are read before either is written, then stored in place of the values applied.
  const Integer la = a->getLinkIndex(), lb = b->getLinkIndex();
  a->setLinkIndex(rec->dataVal1.i0);
  rec->dataVal1.all = la;
  b->setLinkIndex(rec->dataVal3.i0);
  rec->dataVal3.all = lb;
  idx = rec->layerIdx;
  next = rec;
  return true;
}

bool doComplexSwitchLayerMaskEnabled(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                                     sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || !lm->chkIndex(rec->dataVal0.i0)) return false;
  CLayerData* ld = lm->getLayer(rec->dataVal0.i0);
  if (!ld->HasLayerMask()) return false;
  // A switch is its own inverse, so the record needs no saved state and undo and redo run the same
  // line.
  ld->SetLayerMaskEnabled(!ld->EnabledLayerMask());
  ld->UpdateMaskPreview();
  idx = rec->layerIdx;
  flipRecord(rec, next, box);
  return true;
}

bool doComplexParallelMoveLayerMask(CUndoMngrEx& m, Integer&, CUndoData* rec, CUndoData*& next,
                                    sBox& box) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || !lm->chkIndex(rec->layerIdx)) return false;
  CLayerData* ld = lm->getLayer(rec->layerIdx);
  const bool withSelection = rec->dataVal3.b0 != 0;
  CMaskMngr* mm = m.ownerPaper != nullptr ? m.ownerPaper->undoMaskMngr() : nullptr;
  CMaskData* sel = withSelection && mm != nullptr ? mm->getMask(rec->dataVal0.i0) : nullptr;
  // Mask and selection are both checked before either moves, so they shift together or not at all.
  if (!ld->HasLayerMask() || (withSelection && sel == nullptr)) return false;
  const TPoint d{rec->dataVal1.i0, rec->dataVal2.i0};
  const TPoint mv = ld->MaskViewPos();
  ld->setMaskViewPos({mv.x + d.x, mv.y + d.y});
  ld->UpdateMaskPreview();
  if (sel != nullptr) {
    const TPoint sv = sel->viewPos();
    // The command moved the selection back by the offset, as it moved the mask.
    sel->setViewPos({sv.x + d.x, sv.y + d.y});
  }
  // The slots hold the offset to add next. A mask at (10, 4) with offset (-3, 2) goes to (7, 6),
  // the slots become (3, -2), and the next run returns it to (10, 4). Negating as Int64 keeps the
  // lowest Integer from overflowing.
  rec->dataVal1.all = -Int64{d.x};
  rec->dataVal2.all = -Int64{d.y};
  rec->bNowRedo = !rec->bNowRedo;
  box = rec->getBox();
  next = rec;
  return true;
}

bool doComplexProperties(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                         sBox& box) {
  if (!exchangeHeldLayer(m.ownerObj, rec, rec->layerIdx)) return false;
  idx = rec->layerIdx;
  flipRecord(rec, next, box);
  return true;
}

bool doComplexCutOutsideLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                              sBox& box) {
  if (!exchangeHeldLayer(m.ownerObj, rec, rec->layerIdx)) return false;
  idx = rec->layerIdx;
  rec->bNowRedo = !rec->bNowRedo;
  // The update box goes out empty rather than as the record's box, which is why flipRecord is not
  // used here.
  box = sBox{0, 0, 0, 0};
  next = rec;
  return true;
}

}  // namespace vg
