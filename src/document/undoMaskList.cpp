// Selection-list records: changes of the document's saved selections and its current
// selection, and the whole-canvas pixel commands on every saved selection.
#include <new>
#include <utility>

#include "document/undoMngrEx.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"

namespace vg {

namespace {

// Receives the untyped pointer kept by the object that maskObject builds, so the cast holds only
// while maskObject stores nothing but a CMaskData.
std::uint64_t maskBytes(const void* p) { return static_cast<const CMaskData*>(p)->calcMemSize(); }

TUndoObject maskObject(PMaskData md) { return TUndoObject::of(md.release(), &maskBytes); }

// The selection a record holds, handed over to the caller.
PMaskData takeMask(TUndoObject& obj) {
  // For a moment md and the slot both point to the selection; clear() makes the slot forget it
  // without freeing it, leaving md as the one owner. An empty slot gives nil.
  PMaskData md(obj.as<CMaskData>());
  obj.clear();
  return md;
}

const char16_t* asString16(Int64 v) {
  return reinterpret_cast<const char16_t*>(static_cast<std::intptr_t>(v));
}

}  // namespace

// Mirrors a selection along with the whole canvas. The half turn is not a case of its own: it
// passes both conditions below and so flips in both directions. A selection without pixels, or
// another command, counts as done and stays unchanged.
bool applyMaskCmd(CMaskData* mask, udCmdName cn, sSize paperSize) {
  if (!maskHasImage(mask)) return true;
  if (cn != udcnCmdFlipLRAll && cn != udcnCmdFlipTBAll && cn != udcnCmdRot180All) return true;
  CBlockVCH* img = mask->Image();
  TPoint vp = mask->viewPos();
  if (cn != udcnCmdFlipTBAll) {
    // The margin beyond the paper's right edge becomes the new left offset. With an image 1000
    // wide, a paper 600 wide and an offset of 100, the result is 1000 - (100 + 600) = 300.
    vp.x = img->Width() - (vp.x + paperSize.x);
    img->FlipLR();
  }
  if (cn != udcnCmdFlipLRAll) {
    vp.y = img->Height() - (vp.y + paperSize.y);
    img->FlipTB();
  }
  mask->setViewPos(vp);
  // The smaller levels and the preview derive from the pixels, so they are rebuilt after the
  // flips. A preview keeps its size, and a selection without one is not given one.
  mask->updateMipmap();
  if (const TTC* pv = mask->Preview(); pv != nullptr)
    mask->updatePreview(pv->Width(), pv->Height());
  return true;
}

// Builds the record of one selection command but puts it on no list. p0 is a layer index, while
// the meaning of p1 to p3 depends on the command and must match what dispatchMaskData reads from
// the same slots. Nil comes back without a selection manager or for a command that is not handled
// here.
PUndoData CUndoMngrEx::makeMaskData(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2,
                                    Int64 p3) {
  CMaskMngr* mm = ownerPaper != nullptr ? ownerPaper->undoMaskMngr() : nullptr;
  if (mm == nullptr || undoDataType(cn) != uddtMask) return nullptr;
  auto rec = std::make_unique<CUndoData>(-1);
  // An index outside the layer list is no failure: the record is then made without a layer's
  // index, id and box.
  if (ownerObj != nullptr && ownerObj->chkIndex(static_cast<Integer>(p0))) {
    const CLayerData* ld = ownerObj->getLayer(static_cast<Integer>(p0));
    rec->layerIdx = ld->getIndex();
    rec->layerID = ld->getUniqueID();
    rec->setBox(wholeLayerBox(ld));
  }
  rec->enable = true;
  rec->dataType = uddtMask;
  rec->cmdName = cn;
  auto maskID = [&](Int64 i) -> Integer {
    const CMaskData* md = mm->getMask(static_cast<Integer>(i));
    return md != nullptr ? md->getUniqueID() : -1;
  };
  switch (cn) {
    case udcnMaskTransform: {
      // The third and fourth parameters pack the corners lo/hi.
      const LDATA64 a = slotOf(p2), b = slotOf(p3);
      // Two corners become a position and a size: (10, 20) and (110, 70) give the box 10, 20, 100,
      // 50.
      rec->setBox(sBox{a.s0, a.s1, b.s0 - a.s0, b.s1 - a.s1});
      rec->dataVal0.all = p1;
      rec->dataObj = obj;
      break;
    }
    case udcnMaskInsert:
    case udcnMaskInsert2:
    case udcnMaskPaste:
    case udcnMaskRemove:
    case udcnMaskReplace:
    case udcnMaskActivate:
    case udcnMaskMove:
    case udcnMaskInvert:
      // For insert, paste and remove, dataVal0 is the place in the list and dataVal2 packs the
      // current index to set after undo (w0) and after redo (w1). Activate instead reads dataVal2
      // whole, as the index that undo makes current.
      rec->dataVal0.all = p1;
      rec->dataVal1.all = p2;
      rec->dataVal2.all = p3;
      rec->dataObj = obj;
      break;
    case udcnMaskName:
      rec->dataVal0.all = p1;
      // The record keeps copies of both captions (slots owned from here on).
      slotSetPtr(rec->dataVal1, undoStrDup16(asString16(p2) != nullptr ? asString16(p2) : u""));
      slotSetPtr(rec->dataVal2, undoStrDup16(asString16(p3) != nullptr ? asString16(p3) : u""));
      rec->dataObj = obj;
      break;
    case udcnMaskMovePos:
      rec->dataVal0.all = p1;
      // The id is looked up now, so that a later step can refuse to shift a different selection
      // that has come to stand at the same place.
      rec->dataVal1.all = maskID(p1);
      rec->dataVal2.all = p2;
      rec->dataVal3.all = p3;
      break;
    case udcnMaskState:
      rec->dataVal0.all = p2;
      rec->dataVal1.all = p3;
      rec->dataVal2.all = p1;
      break;
    case udcnMaskBind: {
      const auto* src = obj.as<CMaskData>();
      rec->dataVal0.all = p1;
      rec->dataVal1.all = p2;
      rec->dataVal2.w0 = static_cast<Word>(maskID(p1));
      rec->dataVal2.w1 = static_cast<Word>(src != nullptr ? src->getUniqueID() : -1);
      rec->dataVal3.all = p3;
      rec->dataObj = obj;
      break;
    }
    default:
      return nullptr;
  }
  return rec;
}

// Carries out one step in the direction given by bNowRedo. Each failing path returns before the
// flag is turned and before next is set, and restoreMask relies on next to know that the record
// may go to the other list.
bool CUndoMngrEx::dispatchMaskData(Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box) {
  next = nullptr;
  CMaskMngr* mm = ownerPaper != nullptr ? ownerPaper->undoMaskMngr() : nullptr;
  if (mm == nullptr) return false;
  if (ownerObj != nullptr && ownerObj->chkIndex(idx)) box = wholeLayerBox(ownerObj->getLayer(idx));
  const bool redo = rec->bNowRedo;
  const Integer i0 = static_cast<Integer>(rec->dataVal0.all);
  const Integer v1 = static_cast<Integer>(rec->dataVal1.all);
  const Integer undoCur = rec->dataVal2.w0, redoCur = rec->dataVal2.w1;
  // The selection at val0 is absent or still the one the record was made for.
  auto idOk = [&] {
    const CMaskData* md = mm->getMask(i0);
    return md == nullptr || md->getUniqueID() == v1;
  };
  // The record's selection goes back into the list at val0; the record lets go of it only
  // when the place exists, so a failure leaves the selection with the record.
  auto putBack = [&](bool keepReference) {
    auto* md = rec->dataObj.as<CMaskData>();
    if (md == nullptr || i0 < 0 || i0 > mm->getMaskCount()) return false;
    // With keepReference the list owns the selection while the record goes on naming it; the undo
    // of Insert2 and Paste compares that pointer with the list's entry.
    if (!keepReference) rec->dataObj.clear();
    // A place equal to the count is accepted and appends. The entries above it shift, hence the
    // renumbering.
    mm->insertAt(i0, PMaskData(md));
    mm->renumberIndex();
    return true;
  };
  auto takeOut = [&] {
    rec->dataObj = maskObject(mm->removeAt(i0));
    mm->renumberIndex();
  };
  switch (rec->cmdName) {
    case udcnMaskInsert:
      if (!redo) {
        // idOk also passes when nothing stands at the place, so chkIndex must still refuse that
        // before takeOut removes an entry.
        if (!idOk() || !mm->chkIndex(i0)) return false;
        takeOut();
        // Set after the removal, because the stored index refers to the list as it is once the
        // step is done.
        mm->setCurIndex(undoCur);
      } else {
        if (!putBack(false)) return false;
        mm->setCurIndex(redoCur);
      }
      break;
    case udcnMaskInsert2:
    case udcnMaskPaste:
      if (!redo) {
        CMaskData* md = mm->getMask(i0);
        // The very object is compared, not its id: the release that follows is right only if the
        // record still names the selection being removed.
        if (md == nullptr || md != rec->dataObj.as<CMaskData>()) return false;
        (void)mm->removeAt(i0).release();  // the record holds it
        mm->renumberIndex();
        mm->setCurIndex(undoCur);
      } else {
        if (!putBack(true)) return false;
        mm->setCurIndex(redoCur);
      }
      break;
    case udcnMaskRemove:
      if (!redo) {
        if (!putBack(false)) return false;
        mm->setCurIndex(undoCur);
      } else {
        if (!idOk() || !mm->chkIndex(i0)) return false;
        takeOut();
        mm->setCurIndex(redoCur);
      }
      break;
    case udcnMaskReplace: {
      if (!idOk() || !mm->chkIndex(i0) || rec->dataObj.as<CMaskData>() == nullptr) return false;
      PMaskData old = mm->replaceAt(i0, takeMask(rec->dataObj));
      rec->dataObj = maskObject(std::move(old));
      const CMaskData* now = mm->getMask(i0);
      // The id must follow the exchange, or idOk would refuse the next step. If the list held id 9
      // and the record id 7, dataVal1 goes from 9 to 7.
      rec->dataVal1.all = now != nullptr ? now->getUniqueID() : -1;
      break;
    }
    case udcnMaskActivate:
      mm->setCurIndex(redo ? i0 : static_cast<Integer>(rec->dataVal2.all));
      break;
    case udcnMaskMove:
      if (!redo) {
        mm->moveMask(i0, v1);
        mm->setCurIndex(i0);
      } else {
        mm->moveMask(v1, i0);
        mm->setCurIndex(v1);
      }
      break;
    case udcnMaskInvert: {
      CMaskData* md = mm->getMask(i0);
      if (md == nullptr || md->getUniqueID() != v1) return false;
      // Inverting twice restores the selection, so undo and redo make the same call and no pixels
      // are kept.
      mm->invertMask(i0);
      mm->updatePreview(md);
      break;
    }
    case udcnMaskMovePos: {
      CMaskData* md = mm->getMask(i0);
      if (md == nullptr || md->getUniqueID() != v1) return false;
      // Undo adds the stored offset and redo subtracts it. With (5, -3), a view position of (20,
      // 20) becomes (25, 17) on undo and (20, 20) again on redo.
      const Integer sign = redo ? -1 : 1;
      const TPoint vp = md->viewPos();
      md->setViewPos({vp.x + sign * static_cast<Integer>(rec->dataVal2.all),
                      vp.y + sign * static_cast<Integer>(rec->dataVal3.all)});
      mm->updatePreview(md);
      break;
    }
    case udcnMaskState:
      if (ownerPaper == nullptr) return false;
      ownerPaper->setSelectionEnabled(rec->dataVal0.w1 != 0);
      ownerPaper->setSelectionVisible(rec->dataVal0.w0 != 0);
      // After the swap dataVal0 holds the state for the opposite step, so both directions read the
      // same slot.
      std::swap(rec->dataVal0.all, rec->dataVal1.all);
      break;
    case udcnMaskBind: {
      // Here the place is dataVal1, not dataVal0. The held selection and the one in the list are
      // exchanged, so the same code serves both directions.
      if (!mm->chkIndex(v1) || rec->dataObj.as<CMaskData>() == nullptr) return false;
      PMaskData old = mm->replaceAt(v1, takeMask(rec->dataObj));
      rec->dataObj = maskObject(std::move(old));
      break;
    }
    case udcnMaskName: {
      // Both captions stay in the record, so nothing is swapped. A selection that is gone does not
      // fail the step.
      CMaskData* md = mm->getMask(i0);
      if (md != nullptr)
        md->setCaption(std::u16string(undoSlotString16(redo ? rec->dataVal2 : rec->dataVal1)));
      break;
    }
    case udcnMaskTransform: {
      // The transformed selection and the one it replaced change places.
      if (!mm->chkIndex(i0) || rec->dataObj.as<CMaskData>() == nullptr) return false;
      PMaskData old = mm->replaceAt(i0, takeMask(rec->dataObj));
      rec->dataObj = maskObject(std::move(old));
      idx = rec->layerIdx;
      break;
    }
    default:
      return false;
  }
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
  return true;
}

// The record leaves its list before the step runs. Only success hands it to the opposite list;
// otherwise rec still owns it and frees it on return.
bool CUndoMngrEx::restoreMask(bool redo, Integer& idx, CLayerData*, sBox& box) {
  PUndoData rec = take(redo);
  if (rec == nullptr || rec->dataType != uddtMask) return false;
  CUndoData* next = nullptr;
  bool res = false;
  try {
    res = dispatchMaskData(idx, rec.get(), next, box);
  } catch (const std::bad_alloc&) {
    res = false;
  }
  if (res && next == rec.get()) putOther(redo, std::move(rec));
  return res;
}

}  // namespace vg
