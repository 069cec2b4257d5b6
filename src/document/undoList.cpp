/*
 * Keeps owned undo records in a deque with the newest in front, so making room means dropping the
 * last index. An index outside the list is answered with false or nil before the deque is touched,
 * which lets deleteBottom run on an empty list. Adding trims first and inserts afterwards, so the
 * new record is not the one dropped.
 */
#include "document/undoList.h"

#include <algorithm>

namespace vg {

void CUndoList::changeLimit(Integer lmt, bool ext) {
  bCanExtend = ext;
  // Lowering the limit drops nothing by itself: with 10 records and a new limit of 5, addTop
  // removes one and adds one, so the count stays at 10.
  FCapacity = std::max(lmt, 4);
}

void CUndoList::addTop(PUndoData undo) {
  if (count() >= FCapacity && !bCanExtend) deleteBottom();
  FItems.push_front(std::move(undo));
}

void CUndoList::addTopLimited(Integer limit, PUndoData undo) {
  if (!bCanExtend) {
    addTop(std::move(undo));
    return;
  }
  // An empty list ends the loop too: with a limit of 0 or less it would never end otherwise.
  while (!FItems.empty() && countHeavy() >= limit) deleteBottom();
  FItems.push_front(std::move(undo));
}

Integer CUndoList::countHeavy() const {
  Integer n = 0;
  for (const auto& r : FItems)
    if (r->isHeavy()) ++n;
  return n;
}

bool CUndoList::deleteAt(Integer idx) {
  if (idx < 0 || idx >= count()) return false;
  FItems.erase(FItems.begin() + idx);
  return true;
}

Integer CUndoList::deleteAll() {
  const Integer n = count();
  while (!FItems.empty()) FItems.pop_back();
  return n;
}

PUndoData CUndoList::removeAt(Integer idx) {
  if (idx < 0 || idx >= count()) return nullptr;
  PUndoData r = std::move(FItems[static_cast<std::size_t>(idx)]);
  FItems.erase(FItems.begin() + idx);
  return r;
}

CUndoData* CUndoList::getAt(Integer idx) const {
  if (idx < 0 || idx >= count()) return nullptr;
  return FItems[static_cast<std::size_t>(idx)].get();
}

bool CUndoList::copy(const CUndoList& src) {
  changeLimit(src.FCapacity, src.bCanExtend);
  deleteAll();
  try {
    for (const auto& r : src.FItems) FItems.push_back(std::make_unique<CUndoData>(r.get()));
    return true;
  } catch (...) {
    deleteAll();
    return false;
  }
}

std::uint64_t CUndoList::getUsedMemSize() const {
  std::uint64_t n = 0;
  for (const auto& r : FItems) n += r->getUsedMemSize();
  return n;
}

}  // namespace vg
