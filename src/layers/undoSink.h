// CUndoMngr: the bounded undo and redo lists of image steps that a layer may keep for itself
// (the first-generation per-layer undo). A step stores a box of every level of a layer's image
// pyramid; undoing swaps the stored pixels back and moves the step to the redo list.
//
// The document core supplies the program's undo manager through the hook table's
// createUndoMngr; until it does, createUndoMngr builds the plain block-copy manager of this
// module.
#pragma once

#include <memory>
#include <vector>

#include "core/types.h"

namespace vg {

class CBlockVMTC;

// The levels of a layer's image, level 0 first; every level shares one block grid.
using TBlockVMTCList = std::vector<std::unique_ptr<CBlockVMTC>>;

class CUndoMngr {
 public:
  virtual ~CUndoMngr() = default;

  // Frees every record of both lists.
  virtual void cleanAll() = 0;
  virtual bool canUndo() const = 0;
  virtual bool canRedo() const = 0;
  // Bytes held by both lists.
  virtual Cardinal getUsedMemSize() const = 0;
  // Replaces this manager's records by copies of src's; false when a copy cannot be made.
  virtual bool copy(const CUndoMngr* src) = 0;
  // Stores box (level-0 coordinates) of every level as one undo record under the layer index
  // and id, and clears the redo list. On a failure it warns the user and answers false.
  virtual bool pushUndo(Integer idx, Integer id, const TBlockVMTCList& AMipmaps, const sBox* box,
                        Integer AEditMode) = 0;
  // Swaps the newest undo record's pixels back into the levels, answers its box and moves the
  // record to the redo list. False when there is none or it does not fit the levels.
  virtual bool popUndo(const TBlockVMTCList& AMipmaps, psBox box) = 0;
  // The mirror of popUndo for the redo list.
  virtual bool popRedo(const TBlockVMTCList& AMipmaps, psBox box) = 0;
};

// Makes a manager keeping at most undo undo records and redo redo records.
using fptrCreateUndoMngr = std::unique_ptr<CUndoMngr> (*)(Integer undo, Integer redo);

std::unique_ptr<CUndoMngr> createUndoMngr(Integer undo, Integer redo);

// The built-in manager: each record keeps block copies of the box at every level.
std::unique_ptr<CUndoMngr> createBlockUndoMngr(Integer undo, Integer redo);

}  // namespace vg
