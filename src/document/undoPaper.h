// CUndoPaper: what the document's undo manager needs of its document beyond the layer list:
// the rulers, the paper colour, the selection state and the paper size. The document
// implements it; the manager is created with it.
#pragma once

#include "core/types.h"
#include "document/undoObject.h"

namespace vg {

class CUndoRulerList;

class CUndoPaper {
 public:
  virtual ~CUndoPaper() = default;

  // Nil when the document keeps no rulers.
  virtual CUndoRulerList* undoRulerList() = 0;
  // Puts rulers (a whole ruler list kept by a record) in place of the document's and answers
  // the one it replaced.
  virtual TUndoObject replaceRulerList(TUndoObject rulers) = 0;
  virtual Cardinal canvasColor() const = 0;
  // Sets the paper colour without an event or undo step.
  virtual void setCanvasColor(Cardinal color) = 0;
  // The selection outline shown, and the selection limiting edits; set without event or undo.
  virtual bool selectionVisible() const = 0;
  virtual bool selectionEnabled() const = 0;
  virtual void setSelectionVisible(bool v) = 0;
  virtual void setSelectionEnabled(bool v) = 0;
  virtual sSize paperSize() const = 0;
};

}  // namespace vg
