// One gradient: its colour stops, its attribute and an identity for its current state, taken
// from one counter for the run (newGradID, starting at 1).
#pragma once

#include <string>

#include "core/gradationSource.h"
#include "gradient/colorSlot.h"

namespace vg {

// The counter's value, then the counter advanced.
Integer newGradID();

class CGradObj {
 public:
  CGradObj() : Fid(newGradID()) {}
  explicit CGradObj(const CGradObj& source) : CGradObj() { copy(source); }
  // Two stops, each of width 65536 and opacity 255; the colours' top bytes are their sources.
  CGradObj(Cardinal col0, Cardinal col1, const std::string& name);
  CGradObj& operator=(const CGradObj&) = delete;

  Integer ID() const { return Fid; }
  CColorSlotGroup& crsg() { return FCrsg; }
  const CColorSlotGroup& crsg() const { return FCrsg; }
  const SGradAttr& attr() const { return FAttr; }
  SGradAttr& attr() { return FAttr; }

  // "untitled" followed by n.
  void setDefaultName(Integer n);
  bool refresh() { return FCrsg.refresh(); }
  // A count <= 0 becomes 1.
  void copyGradAttr(const SGradAttr& attr);
  // The attribute and the stops (the source's group must be packed).
  bool copy(const CGradObj& source);
  // A fresh identity; answers the old one.
  Integer setNewID();
  // Answers the old own-settings flag.
  bool switchEnbGradAttr(bool flag);

 private:
  Integer Fid;
  CColorSlotGroup FCrsg{16};
  SGradAttr FAttr = initGradAttr();
};

}  // namespace vg
