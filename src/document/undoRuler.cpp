// Ruler records: changes of the document's ruler list, restored through CUndoRulerList.
#include "document/undoMngrEx.h"
#include "document/undoRulerList.h"
#include "layers/layerMngr.h"

namespace vg {

// Commands are accepted by range, so this depends on the ruler commands staying contiguous in
// udCmdName. With a valid current layer the record takes its id and whole box; otherwise the id
// stays -1.
PUndoData CUndoMngrEx::makeRulerData(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2,
                                     Int64 p3) {
  if (cn < udcnRulerInsert || cn > udcnRulerCircleEdit) return nullptr;
  auto rec = std::make_unique<CUndoData>(-1);
  if (ownerObj != nullptr && ownerObj->chkIndex(ownerObj->getCurIndex())) {
    const CLayerData* act = ownerObj->getLayer(ownerObj->getCurIndex());
    rec->layerID = act->getUniqueID();
    rec->setBox(wholeLayerBox(act));
  }
  rec->setAttr(true, rec->layerID, uddtRuler, cn, slotOf(p0), slotOf(p1), slotOf(p2), slotOf(p3));
  // The name record keeps copies of both titles.
  if (cn == udcnRulerName) {
    // p2 and p3 carry char pointers as integers; a null one is stored as an empty title.
    auto str = [](Int64 v) {
      const char* s = reinterpret_cast<const char*>(static_cast<std::intptr_t>(v));
      return s != nullptr ? s : "";
    };
    // setAttr has just put the caller's own pointers in these slots. They are cleared first so
    // that a copy that throws does not leave them in the record.
    slotSetPtr(rec->dataVal2, nullptr);
    slotSetPtr(rec->dataVal3, nullptr);
    slotSetPtr(rec->dataVal2, undoStrDup(str(p2)));
    slotSetPtr(rec->dataVal3, undoStrDup(str(p3)));
  }
  // Attached last, so an exception from the title copies leaves obj with the caller.
  if (obj) rec->dataObj = obj;
  return rec;
}

bool CUndoMngrEx::dispatchRulerData(Integer&, CUndoData* rec, CUndoData*& next) {
  next = nullptr;
  CUndoRulerList* rl = ownerPaper != nullptr ? ownerPaper->undoRulerList() : nullptr;
  if (rl == nullptr) return false;
  // The record's own flag chooses the direction, not the list it came from.
  const bool redo = rec->bNowRedo;
  const Integer i0 = static_cast<Integer>(rec->dataVal0.all);
  const Integer v1 = static_cast<Integer>(rec->dataVal1.all);
  const Integer v2 = static_cast<Integer>(rec->dataVal2.all);
  // The ruler at val0 is absent or still the one the record was made for.
  auto idOk = [&] { return rl->uniqueID(i0) < 0 || rl->uniqueID(i0) == v1; };
  // The ruler moves from the list into the record; putBack reverses this and clears the handle,
  // because the list then holds the ruler.
  auto takeOut = [&] {
    if (!idOk()) return false;
    rec->dataObj = rl->takeOut(i0);
    return true;
  };
  auto putBack = [&] {
    if (!rl->insert(i0, rec->dataObj)) return false;
    rl->setActive(i0);
    rec->dataObj.clear();
    return true;
  };
  // State is swapped rather than copied, so the same call serves undo and redo.
  auto exchange = [&](eUndoRulerKind k1, eUndoRulerKind k2, eUndoRulerState what) {
    const eUndoRulerKind k = rl->kind(i0);
    if (k == urkNone || (k != k1 && k != k2)) return false;
    if (!rl->exchangeState(i0, rec->dataObj, what)) return false;
    return rl->storedUniqueID(rec->dataObj) == v1;
  };
  bool ok = true;
  switch (rec->cmdName) {
    case udcnRulerInsert:
    case udcnRulerDuplicate:
      ok = redo ? putBack() : takeOut();
      break;
    case udcnRulerRemove:
      ok = redo ? takeOut() : putBack();
      break;
    case udcnRulerMove:
      if (!redo) {
        // val0 is where the ruler went and val2 where it came from: with 3 and 1, undo moves 3 to
        // 1 and redo moves 1 to 3.
        ok = rl->move(i0, v2);
        rl->setActive(i0);
        rl->setActive(v2);
      } else {
        ok = rl->move(v2, i0);
        rl->setActive(i0);
      }
      break;
    case udcnRulerActivate: {
      const bool was = rl->visible(i0);
      rl->setVisible(i0, rec->dataVal3.b0 != 0);
      // val3 always holds the visibility for the next step: if it is 1 and the ruler is hidden,
      // the ruler is shown and val3 becomes 0.
      rec->dataVal3.all = was ? 1 : 0;
      rl->setActive(redo ? i0 : v2);
      break;
    }
    case udcnRulerName:
      rl->setTitle(i0, undoSlotString(redo ? rec->dataVal3 : rec->dataVal2));
      break;
    case udcnRulerOption:
      ok = exchange(urkPerspective, urkPerspective, ursPerspective);
      break;
    case udcnRulerDens:
      rl->setDensity(i0, redo ? rec->dataVal3.b0 : rec->dataVal2.b0);
      break;
    case udcnRulerVisible:
      rl->setVisible(i0, (redo ? rec->dataVal3.b0 : rec->dataVal2.b0) != 0);
      break;
    case udcnRulerPersEdit:
      ok = exchange(urkPerspective, urkPerspective, ursPerspectiveEdit);
      break;
    case udcnRulerParallelEdit:
      ok = exchange(urkParallel, urkParallel, ursParallel);
      break;
    case udcnRulerRadiantEdit:
    case udcnRulerCircleEdit:
      ok = exchange(urkRadiant, urkCircle, ursRadiantOrCircle);
      break;
    default:
      ok = false;
      break;
  }
  if (!ok) return false;
  // Flipped only after success, so the next step runs the opposite way.
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
  return true;
}

bool CUndoMngrEx::restoreRuler(bool redo, Integer& idx, CLayerData*) {
  PUndoData rec = take(redo);
  if (rec == nullptr) return false;
  if (rec->dataType != uddtRuler) return false;
  CUndoData* next = nullptr;
  const bool res = dispatchRulerData(idx, rec.get(), next);
  // On failure next is null, so the record reaches neither list and is freed here.
  if (next == rec.get()) putOther(redo, std::move(rec));
  return res;
}

}  // namespace vg
