// CUndoMngr: bounded undo and redo lists of CUndoData records. A layer of a first-generation
// document keeps one of its own for image steps of that layer (8 undo and 8 redo steps); the
// document's manager CUndoMngrEx builds on it.
//
// Every push follows one sequence: refuse unless undo is enabled, build the record, set its
// edit modes, add it, trim, empty the redo list. A push that runs out of memory warns the user
// (kUndoPushFailedText), frees the half-built record and leaves the lists as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "document/undoList.h"
#include "layers/undoSink.h"

namespace vg {

inline constexpr std::u16string_view kUndoPushFailedText =
    u"メモリ不足によりアンドゥ情報の保存に失敗しました";

class CUndoMngr : public CLayerUndoSink {
 public:
  CUndoMngr(Integer undo, Integer redo);
  ~CUndoMngr() override = default;
  CUndoMngr(const CUndoMngr&) = delete;
  CUndoMngr& operator=(const CUndoMngr&) = delete;

  bool isUndoEnable() const { return undoMaxCnt > 0; }
  bool isRedoEnable() const { return redoMaxCnt > 0; }
  bool canUndo() const override { return undoList.count() > 0; }
  bool canRedo() const override { return redoList.count() > 0; }
  Integer getUndoCnt() const { return undoList.count(); }
  Integer getRedoCnt() const { return redoList.count(); }
  Integer cleanUndoAll() { return undoList.deleteAll(); }
  Integer cleanRedoAll() { return redoList.deleteAll(); }
  void cleanAll() override {
    cleanUndoAll();
    cleanRedoAll();
  }

  // ---- Virtual operations, in slot order ----
  // Deletes bottom undo records while more than undoMaxCnt remain; answers how many.
  virtual Integer cleanUndoLimit();
  // Takes src's limits and copies of both lists; true only when both copies succeed.
  virtual bool copy(const CUndoMngr* src);
  virtual void addUndo(PUndoData rec) { undoList.addTop(std::move(rec)); }
  virtual void addRedo(PUndoData rec) { redoList.addTop(std::move(rec)); }

  bool copy(const CLayerUndoSink* src) override;

  // The newest record taken off the list (nil when empty).
  PUndoData takeUndo() { return undoList.removeAt(0); }
  PUndoData takeRedo() { return redoList.removeAt(0); }

  // The image push: box (clipped to level 0, widened to whole blocks) of every level of
  // AMipmaps as one record.
  bool pushUndo(Integer idx, Integer id, const TBlockVMTCList& AMipmaps, const sBox* box,
                Integer AEditMode) override;
  bool pushUndo(Integer idx, Integer id, const TBlockVMTCList& AMipmaps, const sBox* box,
                udCmdName cn, Integer AEditMode);
  // The image restore: the newest record's saved levels exchanged with AMipmaps, its box
  // answered, the record moved to the other list. False when the list is empty.
  bool popUndo(const TBlockVMTCList& AMipmaps, psBox box) override;
  bool popRedo(const TBlockVMTCList& AMipmaps, psBox box) override;
  bool popUndo(const TBlockVCHList& AMipmaps, psBox box);
  bool popRedo(const TBlockVCHList& AMipmaps, psBox box);

  std::uint64_t getUsedMemSize() const override {
    return undoList.getUsedMemSize() + redoList.getUsedMemSize();
  }

  // Adds the built record and runs the rest of the push sequence (trim unless light list
  // records skip it, empty the redo list).
  bool finishPush(PUndoData rec, bool trim);

  Integer undoMaxCnt = 0;
  Integer redoMaxCnt = 0;
  CUndoList undoList;
  CUndoList redoList;
  Integer FLastEditMode = -1;

 private:
  template <class List>
  bool restoreImage(bool redo, const List& levels, psBox box);
};

// Installs CUndoMngr as the layers' own undo manager (the hook table's createUndoMngr).
void installLayerUndoMngr();

}  // namespace vg
