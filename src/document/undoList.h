// CUndoList: an ordered list of owned undo records, the newest at index 0 and the oldest (the
// bottom) at the last index. Its capacity (at least 4) bounds it unless it may extend, in which
// case the manager bounds it by its count of heavy records instead.
#pragma once

#include <cstdint>
#include <deque>

#include "document/undoData.h"

namespace vg {

class CUndoList {
 public:
  CUndoList(Integer max, bool ext) { changeLimit(max, ext); }
  ~CUndoList() { deleteAll(); }
  CUndoList(const CUndoList&) = delete;
  CUndoList& operator=(const CUndoList&) = delete;

  void changeLimit(Integer lmt, bool ext);
  // Inserts at the top; a full list that may not extend loses its bottom record first.
  void addTop(PUndoData undo);
  // With extension: bottom records are deleted while limit or more heavy records remain (and
  // the list is not empty), then the record is inserted. Without: addTop.
  void addTopLimited(Integer limit, PUndoData undo);
  Integer countHeavy() const;

  // Frees and removes the record at idx; false outside the list.
  bool deleteAt(Integer idx);
  bool deleteBottom() { return deleteAt(count() - 1); }
  // Frees every record, bottom first; answers how many there were.
  Integer deleteAll();
  // Takes the record at idx off the list without freeing it; nil outside the list.
  PUndoData removeAt(Integer idx);
  CUndoData* getAt(Integer idx) const;

  // Makes this list a copy of src (limits and a copy of every record); false when a copy could
  // not be made (this list is then empty).
  bool copy(const CUndoList& src);
  std::uint64_t getUsedMemSize() const;

  Integer count() const { return static_cast<Integer>(FItems.size()); }
  Integer capacity() const { return FCapacity; }
  bool bCanExtend = false;

 private:
  Integer FCapacity = 4;
  std::deque<PUndoData> FItems;
};

}  // namespace vg
