// The layer list's side of document-level undo and redo.
//
// The document's undo manager keeps its records by the unique id of the layer they belong to,
// because indices change as layers are added, removed and moved. The list resolves the id to
// the current entry and hands the record back to the manager to apply. CLayerListUndoSink is
// what the list needs of that manager; the document's undo manager implements it.
#pragma once

#include <string_view>

#include "core/types.h"

namespace vg {

class CLayerData;

inline constexpr std::u16string_view kUndoFailedText =
    u"アンドゥに失敗しました\rすべてのアンドゥはクリアされます";

// What the list reads of a step before it is applied.
struct SUndoTopInfo {
  Integer layerID = -1;     // unique id of the layer the step belongs to
  bool complex = false;     // a step on the list as a whole (add, delete, move, merge): no layer
  Cardinal updateType = 0;  // the update flags of the step's command
};

class CLayerListUndoSink {
 public:
  virtual ~CLayerListUndoSink() = default;
  // The newest undo (redo) step without removing it; false when there is none.
  virtual bool getTopUndo(SUndoTopInfo& info) = 0;
  virtual bool getTopRedo(SUndoTopInfo& info) = 0;
  // Applies the newest undo (redo) step to layer (nil for a step on the whole list); idx may be
  // changed to the affected index; box receives the changed area in paper coordinates.
  virtual bool popUndo(Integer& idx, CLayerData* layer, sBox& box) = 0;
  virtual bool popRedo(Integer& idx, CLayerData* layer, sBox& box) = 0;
  // Removes and frees the newest undo (redo) step without applying it.
  virtual bool popUndo() = 0;
  virtual bool popRedo() = 0;
  // Discards every undo and redo step.
  virtual void cleanAll() = 0;
};

}  // namespace vg
