// CUndoRulerList: what the ruler undo records need of the document's ruler list. The rulers
// implement it; the records keep rulers (and saved ruler states) as TUndoObject handles made by
// that implementation, so this library never needs the ruler classes themselves.
#pragma once

#include <string_view>

#include "core/types.h"
#include "document/undoObject.h"

namespace vg {

// The kinds of ruler a record's state exchange tells apart.
enum eUndoRulerKind : Byte {
  urkNone,  // no ruler at the index
  urkParallel,
  urkRadiant,
  urkCircle,
  urkPerspective,  // one-, two- and three-point perspective
};

// Which part of a ruler's state an exchange swaps with a saved copy.
enum eUndoRulerState : Byte {
  ursPerspective,      // the whole perspective state
  ursPerspectiveEdit,  // the perspective state; the saved copy's active state is cleared
  ursParallel,         // the parallel ruler's data
  ursRadiantOrCircle,  // the radiant or circle ruler's data with its density and temporary density
};

class CUndoRulerList {
 public:
  virtual ~CUndoRulerList() = default;

  virtual Integer count() const = 0;
  // -1 when there is no ruler at the index.
  virtual Integer uniqueID(Integer idx) const = 0;
  virtual eUndoRulerKind kind(Integer idx) const = 0;
  // Takes the ruler out of the list without freeing it (the previous one becomes active); an
  // empty handle when there is none.
  virtual TUndoObject takeOut(Integer idx) = 0;
  // Inserts a ruler handed out by takeOut (or a copy the document made); false when refused.
  virtual bool insert(Integer idx, TUndoObject ruler) = 0;
  // Moves the ruler at cur to dst.
  virtual bool move(Integer cur, Integer dst) = 0;
  virtual void setActive(Integer idx) = 0;
  virtual bool visible(Integer idx) const = 0;
  virtual void setVisible(Integer idx, bool v) = 0;
  virtual void setTitle(Integer idx, std::string_view title) = 0;
  virtual void setDensity(Integer idx, Byte d) = 0;
  // Exchanges the part of the ruler's state with the saved copy in stored (through a temporary
  // copy); false when there is no ruler or the copy is not of its kind.
  virtual bool exchangeState(Integer idx, TUndoObject& stored, eUndoRulerState what) = 0;
  // The unique id of a saved copy (-1 for none).
  virtual Integer storedUniqueID(const TUndoObject& stored) const = 0;
};

}  // namespace vg
