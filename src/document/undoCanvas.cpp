// The undo handlers of the whole canvas: a new canvas size, a crop and a resolution change put
// back the lists the operation replaced (and take the current ones into the record), moving the
// saved selections by the anchor offset; a quarter turn is undone by turning back.
#include <cstdint>
#include <memory>
#include <utility>

#include "document/paper.h"
#include "document/undoHandlers.h"

namespace vg {

namespace {

TPaper* canvasPaperOf(CUndoMngrEx& m) { return dynamic_cast<TPaper*>(m.ownerPaper); }

// The document a record names by address; only the manager's own document is accepted.
TPaper* storedPaper(CUndoMngrEx& m, const LDATA64& v) {
  TPaper* p = canvasPaperOf(m);
  // The slot is compared with the CUndoPaper base address, since the TPaper address can differ
  // from it; a null owner is refused first, so an empty slot cannot match.
  if (p == nullptr || slotPtr(v) != static_cast<CUndoPaper*>(p)) return nullptr;
  return p;
}

// Exchanges the record's layer list with the document's; false (nothing changed) without one.
bool swapLayerLists(TPaper& p, CUndoData* rec, sSize& AInSize, sSize& AOutSize) {
  auto* held = rec->dataObj.as<CLayerMngr>();
  if (held == nullptr) return false;
  AInSize = held->PaperSize();
  // clear drops the pointer without freeing the list, so the unique_ptr below is its one owner
  // while the document takes it; the list that comes out then fills the same slot.
  rec->dataObj.clear();
  std::unique_ptr<CLayerMngr> out =
      p.__replaceLayerMngr(AInSize.x, AInSize.y, std::unique_ptr<CLayerMngr>(held));
  AOutSize = out->PaperSize();
  rec->dataObj = TUndoObject::of(out.release());
  return true;
}

void swapRulerLists(TPaper& p, CUndoData* rec) {
  auto* held = rec->dataPtr.as<IRulerList>();
  // A record without a ruler list leaves the document's rulers alone.
  if (held == nullptr) return;
  rec->dataPtr.clear();
  rec->dataPtr = TUndoObject::of(p.__replaceRulerMngr(std::unique_ptr<IRulerList>(held)).release());
}

void finishCanvasStep(TPaper& p, CUndoData* rec, Integer& idx, CUndoData*& next, sBox& box) {
  box = rec->getBox();
  // The same record serves undo and redo in turn: flipping the side here makes its next run go the
  // other way, so this comes after the handler has read bNowRedo.
  rec->bNowRedo = !rec->bNowRedo;
  idx = p.__getLayerMngr()->getCurIndex();
  next = rec;
}

bool rot90Step(TPaper& p, CUndoData* rec, bool ARotAll, CUndoData*& next, sBox& box) {
  // dataVal1 holds the turn for this step, 0 for right, and is reversed only after a successful
  // turn: a record pushed with 0 turns right on undo and stores 1, so redo turns left. A 300 x 200
  // box becomes 200 x 300 in the same step.
  const bool right = rec->dataVal1.all == 0;
  next = rec;
  if (!p.doRot90(right, ARotAll)) return false;
  sBox b = rec->getBox();
  std::swap(b.w, b.h);
  rec->setBox(b);
  box = b;
  rec->dataVal1.all = right ? 1 : 0;
  return true;
}

}  // namespace

bool doComplexResize(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  TPaper* p = storedPaper(m, rec->dataVal3);
  if (p == nullptr || rec->dataObj.as<CLayerMngr>() == nullptr) return false;
  sSize in{}, out{};
  if (!swapLayerLists(*p, rec, in, out)) return false;
  const pgType place = pgType(rec->dataVal0.b0);
  TPoint o;
  // Both directions must arrive at the same offset. With 800 x 600 in dataVal1 and dataVal2 and a
  // 400 x 300 list coming back, undo computes from that pair and negates. The swap below moves 800
  // x 600 into size, and on redo the 400 x 300 list is the one going out, so the same pair gives
  // the offset unnegated.
  if (!rec->bNowRedo) {
    calcPlaceOffset({rec->dataVal1.i0, rec->dataVal2.i0}, in, o, place);
    o = {-o.x, -o.y};
  } else {
    calcPlaceOffset(rec->size, out, o, place);
  }
  p->moveMask(o);
  p->updateMaskPreviews();
  swapRulerLists(*p, rec);
  std::swap(rec->size.x, rec->dataVal1.i0);
  std::swap(rec->size.y, rec->dataVal2.i0);
  finishCanvasStep(*p, rec, idx, next, box);
  return true;
}

bool doComplexReso(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  TPaper* p = storedPaper(m, rec->dataVal3);
  if (p == nullptr || rec->dataObj.as<CLayerMngr>() == nullptr) return false;
  sSize in{}, out{};
  if (!swapLayerLists(*p, rec, in, out)) return false;
  if (auto* masks = static_cast<CMaskMngr*>(slotPtr(rec->dataVal0)); masks != nullptr) {
    std::unique_ptr<CMaskMngr> old =
        p->__replaceMaskMngr(in.x, in.y, std::unique_ptr<CMaskMngr>(masks));
    slotSetPtr(rec->dataVal0, old.release());
  }
  swapRulerLists(*p, rec);
  std::swap(rec->size.x, rec->dataVal1.i0);
  std::swap(rec->size.y, rec->dataVal2.i0);
  finishCanvasStep(*p, rec, idx, next, box);
  return true;
}

bool doComplexCrop(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  TPaper* p = canvasPaperOf(m);
  if (p == nullptr) return false;
  sSize in{}, out{};
  if (!swapLayerLists(*p, rec, in, out)) return false;
  // The crop box's corner is the offset: with a corner at (30, 20), undo moves a selection from
  // (5, 5) to (35, 25) and redo takes it back.
  const TPoint o = rec->bNowRedo ? TPoint{-rec->dataVal0.i0, -rec->dataVal1.i0}
                                 : TPoint{rec->dataVal0.i0, rec->dataVal1.i0};
  p->moveMask(o);
  p->updateMaskPreviews();
  swapRulerLists(*p, rec);
  finishCanvasStep(*p, rec, idx, next, box);
  return true;
}

bool doComplexRot90All(CUndoMngrEx& m, Integer&, CUndoData* rec, CUndoData*& next, sBox& box) {
  TPaper* p = storedPaper(m, rec->dataVal2);
  if (p == nullptr) return false;
  return rot90Step(*p, rec, false, next, box);
}

bool doComplexRot90AllWithRuler(CUndoMngrEx& m, Integer&, CUndoData* rec, CUndoData*& next,
                                sBox& box) {
  TPaper* p = canvasPaperOf(m);
  // The ruler list is tested before the turn, because a return after it would leave the canvas
  // turned and the rulers not exchanged.
  if (p == nullptr || rec->dataObj.as<IRulerList>() == nullptr) return false;
  if (!rot90Step(*p, rec, rec->cmdName == udcnComplexRot90AllWithAll, next, box)) return false;
  auto* held = rec->dataObj.as<IRulerList>();
  rec->dataObj.clear();
  rec->dataObj =
      TUndoObject::of(p->__replaceRulerMngr(std::unique_ptr<IRulerList>(held)).release());
  return true;
}

}  // namespace vg
