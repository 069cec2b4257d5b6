// CLayerUndoSink: what a layer needs of the undo manager it may keep for itself (the
// first-generation per-layer undo): bounded undo and redo lists of image steps, each a box of
// every level of the layer's image pyramid; undoing swaps the stored pixels back and moves the
// step to the redo list.
//
// The document core supplies the manager through the hook table's createUndoMngr; until it
// does, layers get none and their own undo answers false.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/types.h"

namespace vg {

class CBlockVMTC;

// The levels of a layer's image, level 0 first; every level shares one block grid.
using TBlockVMTCList = std::vector<std::unique_ptr<CBlockVMTC>>;

class CLayerUndoSink {
 public:
  virtual ~CLayerUndoSink() = default;

  // Frees every record of both lists.
  virtual void cleanAll() = 0;
  virtual bool canUndo() const = 0;
  virtual bool canRedo() const = 0;
  // Bytes held by both lists.
  virtual std::uint64_t getUsedMemSize() const = 0;
  // Replaces this manager's records by copies of src's; false when a copy cannot be made.
  virtual bool copy(const CLayerUndoSink* src) = 0;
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

// A manager from the hook table's createUndoMngr; nil while none is installed.
std::unique_ptr<CLayerUndoSink> createUndoMngr(Integer undo, Integer redo);

}  // namespace vg
