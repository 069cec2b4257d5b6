// CUndoMngrEx: the document's one undo manager for every kind of record. It knows its document
// (ownerPaper) and the document's layer list (ownerObj), counts only heavy records against its
// limits (light ones ride along up to autoExtCnt beyond them), builds records for every push
// and restores the newest record of a list by its data type, moving it (or the record that
// replaces it) to the other list.
//
// The layer list resolves the record's layer by unique id and calls popUndo/popRedo with it
// (CLayerListUndoSink); idx may be changed to the index the document should activate, box
// receives the changed area in layer coordinates.
#pragma once

#include <cstdint>

#include "document/undoMngr.h"
#include "document/undoPaper.h"
#include "layers/layerListUndo.h"

namespace vg {

class CLayerMngr;

class CUndoMngrEx : public CUndoMngr, public CLayerListUndoSink {
 public:
  CUndoMngrEx(CUndoPaper* pp, CLayerMngr* obj, Integer undo, Integer redo, Integer ext);
  ~CUndoMngrEx() override = default;

  // Answers the previous layer list.
  CLayerMngr* __replaceOwner(CLayerMngr* obj);

  // ---- Limits and lists ----
  Integer cleanUndoLimit() override;
  bool copy(const CUndoMngr* src) override;
  using CUndoMngr::copy;
  void addUndo(PUndoData rec) override { undoList.addTopLimited(undoMaxCnt, std::move(rec)); }
  void addRedo(PUndoData rec) override { redoList.addTopLimited(redoMaxCnt, std::move(rec)); }
  // Both limits become 0 when undo <= 0; redo never exceeds undo. Answers whether one changed.
  bool changeLimit(Integer undo, Integer redo);
  void cleanAll() override { CUndoMngr::cleanAll(); }

  CUndoData* getTopUndo() const { return undoList.getAt(0); }
  CUndoData* getTopRedo() const { return redoList.getAt(0); }
  Integer getTopUndoLayerID() const;
  Integer getTopRedoLayerID() const;

  // ---- The layer list's side ----
  bool getTopUndo(SUndoTopInfo& info) override;
  bool getTopRedo(SUndoTopInfo& info) override;
  // Frees the newest record without restoring it.
  bool popUndo() override { return undoList.deleteAt(0); }
  bool popRedo() override { return redoList.deleteAt(0); }
  bool popUndo(Integer& idx, CLayerData* obj, sBox& box) override;
  bool popRedo(Integer& idx, CLayerData* obj, sBox& box) override;
  using CUndoMngr::popRedo;
  using CUndoMngr::popUndo;

  // ---- Pushes ----
  // Parameters are pointer-wide. Objects and pointers handed to a push belong to the record
  // once the push succeeds; when it answers false the caller keeps them. An image record's image
  // (a CBlockVMTC object) is the exception: while undo is on it belongs to the manager as soon
  // as the push starts, also when the push then fails.
  using CUndoMngr::pushUndo;
  // Image, layer-mask image, alpha and command records of the layer over box.
  bool pushUndo(CLayerData* obj, const sBox& box, udCmdName cn, Integer AEditMode);
  // A value record with (val1, val2, 0, 0).
  bool pushUndo(CLayerData* obj, Int64 val1, Int64 val2, udCmdName cn, Integer AEditMode);
  // Image-from-image, value, complex, selection-list and ruler records.
  bool pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                Integer AEditMode, TUndoObject ptr);
  bool pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                const sBox& AUpdateBox, Integer AEditMode, TUndoObject ptr);
  // The same; only complex records take both edit modes, the others AUndoEditMode for both.
  bool pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                Integer AUndoEditMode, Integer ARedoEditMode, TUndoObject ptr);
  // The same with an update box; also the active-layer command push.
  bool pushUndo(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                const sBox& AUpdateBox, Integer AUndoEditMode, Integer ARedoEditMode,
                TUndoObject ptr);

  // ---- Builders (nil: the command has no row, a lookup failed or memory ran out) ----
  PUndoData makeComplexData(TUndoObject AObject, udCmdName ACommandName, Int64 AParam0,
                            Int64 AParam1, Int64 AParam2, Int64 AParam3, TUndoObject APointer);
  PUndoData makeValueData(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
                          TUndoObject ptr);
  PUndoData makeRulerData(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3);
  // A selection-list record; p0 is a layer index, the object a saved selection (CMaskData) and
  // the name strings zero-terminated UTF-16.
  PUndoData makeMaskData(TUndoObject obj, udCmdName cn, Int64 p0, Int64 p1, Int64 p2, Int64 p3);

  // ---- Restores of the newest record of one family ----
  bool undoValueData(CLayerData* layer, sBox& box) { return restoreValue(false, layer, box); }
  bool redoValueData(CLayerData* layer, sBox& box) { return restoreValue(true, layer, box); }
  bool undoComplexData(Integer& idx, CLayerData* obj, sBox& box) {
    return restoreComplex(false, idx, obj, box);
  }
  bool redoComplexData(Integer& idx, CLayerData* obj, sBox& box) {
    return restoreComplex(true, idx, obj, box);
  }
  bool undoRulerData(Integer& idx, CLayerData* layer) { return restoreRuler(false, idx, layer); }
  bool redoRulerData(Integer& idx, CLayerData* layer) { return restoreRuler(true, idx, layer); }
  // The handler of a complex record: sets next to the record that goes to the other list.
  bool dispatchComplexData(Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
  bool dispatchRulerData(Integer& idx, CUndoData* rec, CUndoData*& next);
  bool undoMaskData(Integer& idx, CLayerData* layer, sBox& box) {
    return restoreMask(false, idx, layer, box);
  }
  bool redoMaskData(Integer& idx, CLayerData* layer, sBox& box) {
    return restoreMask(true, idx, layer, box);
  }
  bool dispatchMaskData(Integer& idx, CUndoData* rec, CUndoData*& next, sBox& box);
  // The restore of udcnValueLayerSelectPos: the layer and the saved selection move together.
  bool moveLayerSelectPos(CUndoData* rec, CLayerData* layer);

  CUndoPaper* ownerPaper = nullptr;
  CLayerMngr* ownerObj = nullptr;
  Integer autoExtCnt = 0;

 private:
  // The push sequence around a built record.
  bool commitPush(PUndoData rec, Integer undoMode, Integer redoMode, const sBox* updateBox);
  bool pushAny(TUndoObject obj, udCmdName cn, const Int64 (&p)[4], const sBox* updateBox,
               Integer undoMode, Integer redoMode, bool twoModes, TUndoObject ptr);
  bool dispatch(bool redo, Integer& idx, CLayerData* obj, sBox& box);
  bool restoreCmd(bool redo, CLayerData* obj, sBox& box);
  bool restoreAlpha(bool redo, CLayerData* obj, sBox& box);
  bool restoreValue(bool redo, CLayerData* layer, sBox& box);
  bool applyValue(CUndoData* rec, CLayerData* layer);
  bool restoreComplex(bool redo, Integer& idx, CLayerData* obj, sBox& box);
  bool restoreRuler(bool redo, Integer& idx, CLayerData* layer);
  bool restoreMask(bool redo, Integer& idx, CLayerData* layer, sBox& box);
  // Takes the newest record of the list the step reads from, and puts a record on the other.
  PUndoData take(bool redo) { return redo ? takeRedo() : takeUndo(); }
  void putOther(bool redo, PUndoData rec) {
    if (redo)
      addUndo(std::move(rec));
    else
      addRedo(std::move(rec));
  }
};

}  // namespace vg
