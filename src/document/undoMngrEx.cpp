/*
 * Turns edits into records and replays the newest one, so a change can be walked back and forth
 * between the two lists. Pushes go through pushAny or the first layer overload, which choose how
 * to build the record by undoDataType and finish in commitPush. Restores enter at dispatch, which
 * only looks at the top record; the restorer for its dataType then takes it off the list and hands
 * it, or a successor, to putOther. Ownership follows PUndoData throughout, so a record that is not
 * handed on is freed when the step returns.
 */
#include "document/undoMngrEx.h"

#include <new>

#include "layers/layerMngr.h"
#include "platform/warning.h"

namespace vg {

// pp and obj are kept as plain pointers that this class never frees, so both must stay valid while
// steps are pushed or restored.
CUndoMngrEx::CUndoMngrEx(CUndoPaper* pp, CLayerMngr* obj, Integer undo, Integer redo, Integer ext)
    : CUndoMngr(undo, redo), ownerPaper(pp), ownerObj(obj), autoExtCnt(ext) {
  undoList.changeLimit(undo, true);
  redoList.changeLimit(redo, true);
}

CLayerMngr* CUndoMngrEx::__replaceOwner(CLayerMngr* obj) {
  CLayerMngr* old = ownerObj;
  ownerObj = obj;
  return old;
}

// ---------------------------------------------------------------------------------------
// Limits and lists

Integer CUndoMngrEx::cleanUndoLimit() {
  // With undoMaxCnt 20 and autoExtCnt 10, a list of 33 records loses its 3 bottom ones. A refused
  // deleteBottom ends the loop, so it cannot spin on a list that no longer shrinks.
  Integer n = 0;
  while (undoMaxCnt + autoExtCnt < undoList.count() && undoList.deleteBottom()) ++n;
  return n;
}

// A source that is not a CUndoMngrEx is refused before the lists are touched. The layer list
// pointer is taken over even when copying the lists fails, while ownerPaper and autoExtCnt keep
// their own values.
bool CUndoMngrEx::copy(const CUndoMngr* src) {
  const auto* o = dynamic_cast<const CUndoMngrEx*>(src);
  if (o == nullptr) return false;
  const bool ok = CUndoMngr::copy(src);
  ownerObj = o->ownerObj;
  return ok;
}

// The requested limits are put in order first: (5, 8) becomes (5, 5), and (0, 3) becomes (0, 0),
// which turns undo off.
bool CUndoMngrEx::changeLimit(Integer undo, Integer redo) {
  if (undo <= 0) undo = redo = 0;
  if (undo < redo) redo = undo;
  bool changed = false;
  if (undo != undoMaxCnt) {
    undoMaxCnt = undo;
    // Only heavy records count here, but deleteBottom removes whatever lies at the bottom, so
    // light records older than a surplus heavy one go with it.
    while (undoList.countHeavy() > undoMaxCnt && undoList.deleteBottom()) {
    }
    changed = true;
  }
  if (redo != redoMaxCnt) {
    redoMaxCnt = redo;
    while (redoList.countHeavy() > redoMaxCnt && redoList.deleteBottom()) {
    }
    changed = true;
  }
  return changed;
}

// An answer of -1 does not prove that the list is empty: command and ruler records pushed without
// a valid current layer carry -1 too.
Integer CUndoMngrEx::getTopUndoLayerID() const {
  const CUndoData* r = getTopUndo();
  return r != nullptr ? r->layerID : -1;
}

Integer CUndoMngrEx::getTopRedoLayerID() const {
  const CUndoData* r = getTopRedo();
  return r != nullptr ? r->layerID : -1;
}

namespace {
// When the list is empty info is left untouched, so callers must look at the result before reading
// it.
bool topInfo(const CUndoData* r, SUndoTopInfo& info) {
  if (r == nullptr) return false;
  info.layerID = r->layerID;
  info.complex = r->dataType == uddtComplex;
  info.updateType = r->getUpdateType();
  return true;
}
}  // namespace

bool CUndoMngrEx::getTopUndo(SUndoTopInfo& info) { return topInfo(getTopUndo(), info); }
bool CUndoMngrEx::getTopRedo(SUndoTopInfo& info) { return topInfo(getTopRedo(), info); }

// ---------------------------------------------------------------------------------------
// Pushes

bool CUndoMngrEx::commitPush(PUndoData rec, Integer undoMode, Integer redoMode,
                             const sBox* updateBox) {
  rec->FUndoEditMode = undoMode;
  rec->FRedoEditMode = redoMode;
  // Selection-list and ruler records skip the trim step of finishPush.
  const bool trim = rec->dataType != uddtMask && rec->dataType != uddtRuler;
  finishPush(std::move(rec), trim);
  // finishPush has consumed rec, so the update box is set through the list's top record. It
  // replaces the box the builder chose.
  if (updateBox != nullptr && getTopUndo() != nullptr) getTopUndo()->setBox(*updateBox);
  return true;
}

// Each early return happens before commitPush, so a refused push leaves both lists alone and the
// partly built record is freed. Value, complex, ruler and selection-list commands end in the
// default case; they have their own overloads.
bool CUndoMngrEx::pushUndo(CLayerData* obj, const sBox& box, udCmdName cn, Integer AEditMode) {
  if (!isUndoEnable() || obj == nullptr) return false;
  try {
    const Integer id = obj->getUniqueID();
    PUndoData rec;
    switch (undoDataType(cn)) {
      case uddtImage: {
        const TBlockVMTCList& levels = obj->ImageList();
        if (levels.empty() || levels[0] == nullptr) return false;
        sBox b = box;
        // Clipping comes before the record is made, so a box wholly outside the image yields no
        // record at all, and copy works only with a box inside level 0.
        if (!clipBoxToSize(b, levels[0]->imageSize)) return false;
        rec = std::make_unique<CUndoData>(id, b, cn, false);
        rec->setIndex(obj->getIndex());
        rec->copy(levels, b);
        break;
      }
      case uddtImageMask: {
        const TBlockVCHList* levels = obj->MaskList();
        if (levels == nullptr || levels->empty() || (*levels)[0] == nullptr) return false;
        sBox b = box;
        if (!clipBoxToSize(b, (*levels)[0]->imageSize)) return false;
        rec = std::make_unique<CUndoData>(id, b, cn, true);
        rec->copy(*levels, b);
        break;
      }
      case uddtAlpha:
        rec = std::make_unique<CUndoData>(id);
        if (!rec->setAlpha(id, obj->Image(), box, cn)) return false;
        break;
      case uddtCmd:
        rec = std::make_unique<CUndoData>(id);
        rec->setCmd(id, box, cn);
        // The whole-list commands keep a ruler list in dataObj, never the layer.
        if (undoCmdRow(cn).payload == prClearObj) rec->dataObj = TUndoObject::of(obj);
        break;
      default:
        return false;
    }
    // The box is already in the record, hence the null update box. The call stays inside the try
    // so that running out of memory while adding is reported like a failed copy.
    return commitPush(std::move(rec), AEditMode, AEditMode, nullptr);
  } catch (const std::bad_alloc&) {
    showWarning(kUndoPushFailedText);
    return false;
  }
}

bool CUndoMngrEx::pushUndo(CLayerData* obj, Int64 val1, Int64 val2, udCmdName cn,
                           Integer AEditMode) {
  if (obj == nullptr || undoDataType(cn) != uddtValue) return false;
  const Int64 p[4] = {val1, val2, 0, 0};
  return pushAny(TUndoObject::of(obj), cn, p, nullptr, AEditMode, AEditMode, false, {});
}

// This overload and the next three pack their parameters for pushAny and differ in two things
// only: whether an update box is passed, and whether the undo and redo modes are given separately
// (twoModes).
bool CUndoMngrEx::pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                           Integer AEditMode, TUndoObject ptr) {
  const Int64 p[4] = {p0, p1, p2, p3};
  return pushAny(obj, cn, p, nullptr, AEditMode, AEditMode, false, ptr);
}

bool CUndoMngrEx::pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                           const sBox& AUpdateBox, Integer AEditMode, TUndoObject ptr) {
  const Int64 p[4] = {p0, p1, p2, p3};
  return pushAny(obj, cn, p, &AUpdateBox, AEditMode, AEditMode, false, ptr);
}

bool CUndoMngrEx::pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                           Integer AUndoEditMode, Integer ARedoEditMode, TUndoObject ptr) {
  const Int64 p[4] = {p0, p1, p2, p3};
  return pushAny(obj, cn, p, nullptr, AUndoEditMode, ARedoEditMode, true, ptr);
}

bool CUndoMngrEx::pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                           const sBox& AUpdateBox, Integer AUndoEditMode, Integer ARedoEditMode,
                           TUndoObject ptr) {
  const Int64 p[4] = {p0, p1, p2, p3};
  return pushAny(obj, cn, p, &AUpdateBox, AUndoEditMode, ARedoEditMode, true, ptr);
}

bool CUndoMngrEx::pushAny(TUndoObject obj, udCmdName cn, const Int64 (&p)[4], const sBox* updateBox,
                          Integer undoMode, Integer redoMode, bool twoModes, TUndoObject ptr) {
  if (!isUndoEnable()) return false;
  const udDataType dt = undoDataType(cn);
  try {
    PUndoData rec;
    switch (dt) {
      case uddtImage: {
        // The image is owned from here on, also when the record cannot be made or the push
        // fails.
        std::unique_ptr<CBlockVMTC> tc(obj.as<CBlockVMTC>());
        if (tc == nullptr) return false;
        // Without an update box the whole image counts as changed: a 640 by 480 image gives {0, 0,
        // 640, 480}.
        const sBox box = updateBox != nullptr ? *updateBox : sBox{0, 0, tc->Width(), tc->Height()};
        rec = std::make_unique<CUndoData>(static_cast<Integer>(p[1]));
        rec->setImage(static_cast<Integer>(p[0]), static_cast<Integer>(p[1]), std::move(tc), box,
                      cn);
        break;
      }
      case uddtCmd: {
        // Command records get through only from the overload with both an update box and two edit
        // modes; the box is needed for setCmd.
        if (updateBox == nullptr || !twoModes || ownerObj == nullptr) return false;
        const Integer act = ownerObj->getCurIndex();
        // The record is tied to the current layer by unique id, because an index may point
        // elsewhere once layers are moved. Without a valid current layer the id is -1.
        const Integer id = ownerObj->chkIndex(act) ? ownerObj->getLayer(act)->getUniqueID() : -1;
        rec = std::make_unique<CUndoData>(id);
        rec->setCmd(id, *updateBox, cn);
        rec->dataObj = obj;
        break;
      }
      case uddtValue:
        rec = makeValueData(obj, cn, p[0], p[1], p[2], p[3], ptr);
        break;
      case uddtComplex:
        rec = makeComplexData(obj, cn, p[0], p[1], p[2], p[3], ptr);
        break;
      case uddtRuler:
        rec = makeRulerData(obj, cn, p[0], p[1], p[2], p[3]);
        break;
      case uddtMask:
        rec = makeMaskData(obj, cn, p[0], p[1], p[2], p[3]);
        break;
      default:
        return false;
    }
    if (rec == nullptr) return false;
    // With modes 2 and 5, a complex record stores 2 for undo and 5 for redo; a value or command
    // record stores 2 for both.
    const Integer redo = twoModes && dt == uddtComplex ? redoMode : undoMode;
    return commitPush(std::move(rec), undoMode, redo, updateBox);
  } catch (const std::bad_alloc&) {
    showWarning(kUndoPushFailedText);
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Restores

bool CUndoMngrEx::popUndo(Integer& idx, CLayerData* obj, sBox& box) {
  return dispatch(false, idx, obj, box);
}

bool CUndoMngrEx::popRedo(Integer& idx, CLayerData* obj, sBox& box) {
  return dispatch(true, idx, obj, box);
}

bool CUndoMngrEx::dispatch(bool redo, Integer& idx, CLayerData* obj, sBox& box) {
  CUndoData* top = redo ? getTopRedo() : getTopUndo();
  if (top == nullptr) return false;
  // The mode is read before restoring because the record may be moved or freed by then. It stays
  // set even when the restore answers false.
  FLastEditMode = redo ? top->FRedoEditMode : top->FUndoEditMode;
  switch (top->dataType) {
    case uddtImage: {
      // Nothing has been taken yet, so without a layer the record stays on top of its list. The
      // base class's popUndo and popRedo do the taking.
      if (obj == nullptr) return false;
      const bool ok = redo ? CUndoMngr::popRedo(obj->ImageList(), &box)
                           : CUndoMngr::popUndo(obj->ImageList(), &box);
      if (ok) obj->updatePreview();
      return ok;
    }
    case uddtImageMask: {
      if (obj == nullptr || obj->MaskList() == nullptr) return false;
      const bool ok = redo ? CUndoMngr::popRedo(*obj->MaskList(), &box)
                           : CUndoMngr::popUndo(*obj->MaskList(), &box);
      if (ok) obj->UpdateMaskPreview();
      return ok;
    }
    case uddtAlpha:
      return restoreAlpha(redo, obj, box);
    case uddtCmd:
      return restoreCmd(redo, obj, box);
    case uddtValue:
      return restoreValue(redo, obj, box);
    case uddtComplex:
      return restoreComplex(redo, idx, obj, box);
    case uddtRuler:
      return restoreRuler(redo, idx, obj);
    case uddtMask:
      return restoreMask(redo, idx, obj, box);
    case uddtNothing:
      break;
  }
  // Reached for a record without restorable data: it is dropped so that it cannot block the older
  // ones below it.
  if (redo)
    popRedo();
  else
    popUndo();
  return false;
}

// The record goes to the other list and the same cmdName is applied in both directions, so a
// command listed here must be its own inverse.
bool CUndoMngrEx::restoreCmd(bool redo, CLayerData* obj, sBox& box) {
  PUndoData rec = take(redo);
  if (rec == nullptr) return false;
  box = rec->getBox();
  switch (rec->cmdName) {
    case udcnCmdFlipLR:
    case udcnCmdFlipTB:
    case udcnCmdNot:
    case udcnCmdRot180:
    case udcnCmdNotAlpha:
      if (obj != nullptr) applyLayerCmd(obj, rec->cmdName, obj->Image(), box);
      break;
    default:
      if (ownerPaper != nullptr)
        rec->doCmd(ownerObj, ownerPaper->undoMaskMngr(), ownerPaper->paperSize());
      else
        rec->doCmd(ownerObj);
      // The range test relies on the order of the udCmdName values, so a new command placed
      // between these two is treated as one with rulers. The swap leaves the document's previous
      // ruler list in the record, ready for the opposite step.
      if (rec->cmdName >= udcnCmdVisFlipLRWithRuler && rec->cmdName <= udcnCmdRot180All &&
          rec->dataObj && ownerPaper != nullptr)
        rec->dataObj = ownerPaper->replaceRulerList(rec->dataObj);
      break;
  }
  putOther(redo, std::move(rec));
  return true;
}

// The record is used up here. If it holds plane A while the image has B, mirror captures B,
// doAlpha puts A back, and mirror goes to the other list.
bool CUndoMngrEx::restoreAlpha(bool redo, CLayerData* obj, sBox& box) {
  PUndoData rec = take(redo);
  if (rec == nullptr) return false;
  box = rec->getBox();
  CBlockVMTC* img = obj != nullptr ? obj->Image() : nullptr;
  if (img == nullptr) return false;
  PUndoData mirror;
  // The capture must come before doAlpha overwrites the pixels. If it fails, the restore still
  // goes ahead, but the opposite step is lost.
  try {
    mirror = std::make_unique<CUndoData>(rec->layerID);
    if (mirror->setAlpha(rec->layerID, img, box, rec->cmdName)) {
      mirror->FUndoEditMode = rec->FUndoEditMode;
      mirror->FRedoEditMode = rec->FRedoEditMode;
    } else {
      mirror.reset();
    }
  } catch (const std::bad_alloc&) {
    mirror.reset();
    showWarning(kUndoPushFailedText);
  }
  rec->doAlpha(img);
  rec.reset();
  obj->updateMipmapCaches(box, true);
  obj->updatePreview();
  if (mirror != nullptr) putOther(redo, std::move(mirror));
  return true;
}

bool CUndoMngrEx::restoreComplex(bool redo, Integer& idx, CLayerData*, sBox& box) {
  PUndoData rec = take(redo);
  if (rec == nullptr) return false;
  if (rec->dataType != uddtComplex) return false;
  // The modes are saved before the handler runs, since the record that moves on may be a new one
  // that has to inherit them.
  const Integer um = rec->FUndoEditMode, rm = rec->FRedoEditMode;
  CUndoData* next = nullptr;
  const bool res = dispatchComplexData(idx, rec.get(), next, box);
  if (next != nullptr) {
    next->FUndoEditMode = um;
    next->FRedoEditMode = rm;
    // When next is the record itself, ownership moves with rec; wrapping the raw pointer a second
    // time would free it twice. A null next means that nothing moves on and rec is freed at
    // return.
    if (next == rec.get())
      putOther(redo, std::move(rec));
    else
      putOther(redo, PUndoData(next));
  }
  return res;
}

}  // namespace vg
