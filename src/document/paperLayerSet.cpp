// Layer sets as commands of the document: creating an empty set or one from the selected
// layers, deleting, moving, duplicating and merging a whole set, expanding it in the list, the
// default caption, the nesting and drop queries, and the pairing of set entries after a read.
//
// A recorded command pushes its undo record and then writes its event; when either fails the
// stack is put back as it was (the record popped without freeing what it held) and the command
// answers false, so the stream, the history and the document never disagree.
#include <algorithm>
#include <unordered_map>

#include "document/paper.h"
#include "document/undoData.h"
#include "platform/warning.h"

namespace vg {

namespace {

constexpr std::string_view kLayerSetCaptionText = "レイヤーセット";

// The first rectangle is copied, not joined, because a union with the zeroed start value would
// stretch the result to the paper's origin.
void joinSetRect(sRect& AAcc, bool& AFound, const sRect& ARect) {
  if (AFound) {
    unionRect(AAcc, ARect);
  } else {
    AAcc = ARect;
    AFound = true;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Helpers shared by the set, mask and merge commands

std::uint64_t layerListBytes(const void* AList) {
  // Passed to TUndoObject::of as the size callback, so the pointer must be a TLayerList. Entries
  // whose layer has been moved out are null and count nothing.
  std::uint64_t n = 0;
  for (const auto& ld : *static_cast<const CLayerMngr::TLayerList*>(AList))
    if (ld != nullptr) n += ld->calcMemSize();
  return n;
}

// Gives the begin index of a properly paired end entry, and -1 for a missing layer, another layer
// type or a broken pair. The set commands use it as their guard before they change the stack.
Integer TPaper::setBeginIndex(Integer AEnd) const {
  const CLayerData* e = getLayer(AEnd);
  if (e == nullptr || e->LayerType() != ltSetEnd) return -1;
  const Integer b = layerMngr->pairIndex(AEnd);
  if (b < 0 || b >= AEnd || getLayer(b)->LayerType() != ltSetBegin) return -1;
  return b;
}

// Joins the rectangles of the clipped entries directly above AIndex, since their look depends on
// what lies under them. With 4 a clipped layer, 5 to 7 a clipped set and 8 unclipped, a call for 3
// joins 4 and 7. An end entry met directly closes the set that AIndex stands in, so the run stops
// there.
void TPaper::widenByClippedRun(Integer AIndex, sRect& ARect, bool& AFound) {
  for (Integer i = AIndex + 1; i <= MaxLayerIndex(); ++i) {
    const CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetEnd) break;
    if (ld->LayerType() == ltSetBegin) {
      const Integer e = layerMngr->pairIndex(i);
      // An unpaired begin entry would send the loop backwards, so the run ends here.
      if (e <= i) break;
      i = e;
      ld = getLayer(i);
    }
    if (!ld->isClipped()) break;
    sRect r;
    if (calcLayerRect(i, &r)) joinSetRect(ARect, AFound, r);
  }
}

// For a command whose event could not be written after its record was pushed. The caller's
// unique_ptr still owns the objects, so the record must let go of them before it is popped, or
// they would be freed twice.
void TPaper::popUndoKeepingObjects() {
  if (undoMngrEx == nullptr) return;
  if (CUndoData* top = undoMngrEx->getTopUndo(); top != nullptr) {
    top->dataObj.clear();
    top->dataPtr.clear();
  }
  undoMngrEx->popUndo();
}

// ---------------------------------------------------------------------------------------
// Queries

std::string TPaper::getLayersetDefaultCaption() const {
  // The number is one above the manager's set counter: a counter of 2 gives a caption ending in 3.
  // This is why failed creations put the counter back.
  return std::string(kLayerSetCaptionText) + std::to_string(layerMngr->TotalLayerSet() + 1);
}

Integer TPaper::getLayersetNestLevel(Integer AIndex) const {
  return layerMngr->getNestLevel(AIndex);
}

bool TPaper::CanMoveLayerset(Integer ADst, Integer ASrc) const {
  return layerMngr->CanMoveLayerset(ADst, ASrc);
}

bool TPaper::CanDropIntoLayerset(Integer ADst) const {
  // Every selected entry must be accepted; an empty selection answers true.
  for (Integer src : FSelectedLayerIndexList)
    if (!layerMngr->CanDropIntoLayerset(ADst, src)) return false;
  return true;
}

bool TPaper::CanDropIntoLayerset(Integer ADst, Integer ASrc) const {
  return layerMngr->CanDropIntoLayerset(ADst, ASrc);
}

void TPaper::eventLayersetExpand(Integer AIndex) { layerMngr->ExpandLayerSet(AIndex); }

// ---------------------------------------------------------------------------------------
// Creating

bool TPaper::eventLayersetCreate(Integer AIndex, TLayerMode AMode, const std::string& ACaption,
                                 bool AUndo) {
  // AIndex may equal the layer count, which puts the set on top of the stack.
  if (!layerMngr->canAddLayer() || AMode > LM_PASSTHROUGH || AIndex < 0 || AIndex > getLayerCount())
    return false;
  const Integer act = ActiveLayer();
  const Integer made = layerMngr->TotalLayerSet();
  // The result is the index of the new end entry, with its begin entry directly below; a negative
  // one means nothing was inserted.
  const Integer e = layerMngr->InsertLayerSet(AIndex, AMode, ACaption, 255, true);
  if (e < 0) {
    showWarning(kLayerAddFailedText);
    return false;
  }
  sRect rect{};
  bool found = false;
  // The new set is empty and adds no rectangle of its own, but clipped entries above it now follow
  // the set, so their area is what needs the update.
  widenByClippedRun(e, rect, found);
  FLastUpdateRect = rect;
  if (AUndo) {
    // The record gets an empty list. The unique_ptr keeps it until both the record and the event
    // are in place; only then does release() hand it to the undo record.
    auto none = std::make_unique<CLayerMngr::TLayerList>();
    bool ok = pushUndo(TUndoObject::of(none.get(), &layerListBytes), udcnComplexAddLayerset, AIndex,
                       layerMngr->index2id(AIndex), act, 0, rectToBox(rect), TUndoObject(), -1, -1);
    if (ok && !eventRecorder->pushEventLayersetCreate(AIndex, AMode, ACaption)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (ok) none.release();
    if (!ok) {
      layerMngr->DeleteLayerSet(e);
      layerMngr->setTotalLayerSet(made);
      layerMngr->setCurIndex(act);
      return false;
    }
  }
  EventLayerActive(FFlowImage.get(), e, emLayerImage);
  return true;
}

bool TPaper::layersetCreateFromSelectedLayers(Integer AIndex, TLayerMode AMode,
                                              const std::string& ACaption) {
  // The command takes the list by reference and changes the selection itself, so it works on a
  // copy.
  const std::vector<Integer> list = FSelectedLayerIndexList;
  return eventLayersetCreateFromSelectedLayers(AIndex, AMode, ACaption, list, true);
}

bool TPaper::eventLayersetCreateFromSelectedLayers(Integer AIndex, TLayerMode AMode,
                                                   const std::string& ACaption,
                                                   const std::vector<Integer>& AIndexList,
                                                   bool AUndo) {
  const Integer count = getLayerCount();
  if (!layerMngr->canAddLayer() || AMode > LM_PASSTHROUGH || AIndex < 0 || AIndex > count)
    return false;
  // A list from a recording is checked whole before anything moves.
  std::vector<Byte> listed(static_cast<std::size_t>(count), 0);
  // Refuses indices out of range, duplicates and end entries without a valid begin. Later steps
  // rely on this: each index is visited once and setBeginIndex cannot fail there.
  for (Integer i : AIndexList) {
    if (i < 0 || i >= count || listed[std::size_t(i)] != 0) return false;
    listed[std::size_t(i)] = 1;
    const CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetEnd && setBeginIndex(i) < 0) return false;
  }
  // Every entry in stack order: what the undo record restores, and the way back on failure.
  auto stack = std::make_unique<TUndoLayerList>();
  stack->reserve(std::size_t(count));
  for (Integer i = 0; i < count; ++i) stack->push_back(getLayer(i));
  const Integer act = ActiveLayer();
  // Kept as a pointer because the active layer's index may change when entries move into the set.
  CLayerData* actLayer = getLayer(act);
  const Integer made = layerMngr->TotalLayerSet();

  sRect rect{};
  bool found = false;
  // Joins the entry's rectangle and those of the entries clipped to it. It has to run before the
  // entry is popped, while the indices still match the stack.
  auto widenBy = [&](Integer i) {
    sRect r;
    if (calcLayerRect(i, &r)) joinSetRect(rect, found, r);
    const Integer n = layerMngr->countClipMember(i);
    for (Integer k = i + 1; k <= i + n && k < getLayerCount(); ++k) {
      // A clipped set is measured by its end entry, which covers its content. The max keeps the
      // loop from running backwards when the begin has no pair.
      if (getLayer(k)->LayerType() == ltSetBegin) k = std::max(k, layerMngr->pairIndex(k));
      if (calcLayerRect(k, &r)) joinSetRect(rect, found, r);
    }
  };
  // The taken entries, top first, with where each stood.
  std::vector<std::pair<std::unique_ptr<CLayerData>, Integer>> moved;
  std::vector<CLayerData*> reselect;
  Integer dst = AIndex;
  // Going from the top down keeps the lower indices valid while entries are popped, so each index
  // stored in moved is the one from the original stack.
  for (Integer i = count - 1; i >= 0; --i) {
    if (listed[std::size_t(i)] == 0) continue;
    CLayerData* ld = getLayer(i);
    // A begin entry in the list takes nothing along; a set is moved through its end entry.
    if (ld->LayerType() == ltSetBegin) continue;
    widenBy(i);
    if (ld->LayerType() == ltSetEnd) {
      const Integer b = setBeginIndex(i);
      // The whole set goes, unlisted members included. Listed members are only noted for
      // reselection, and setting i to b afterwards keeps them from being taken again.
      for (Integer k = i; k >= b; --k) {
        if (listed[std::size_t(k)] != 0 && getLayer(k)->LayerType() != ltSetBegin)
          reselect.push_back(getLayer(k));
        // Each entry taken from below the destination lowers it by one: with AIndex 5 and entries
        // 2, 4 and 7 taken, the set goes in at 3.
        if (k < AIndex) --dst;
        moved.emplace_back(layerMngr->popAt(k), k);
      }
      i = b;
    } else {
      reselect.push_back(ld);
      if (i < AIndex) --dst;
      moved.emplace_back(layerMngr->popAt(i), i);
    }
  }
  // Undoes the taking as long as the new set is not in the stack. The entries return lowest first,
  // the reverse of how they were taken, so every stored index is right again at its turn.
  auto putBack = [&]() {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
      if (it->first != nullptr) layerMngr->insertAt(it->second, std::move(it->first));
    layerMngr->renumberIndex();
    layerMngr->setTotalLayerSet(made);
    layerMngr->setCurIndex(act);
  };
  layerMngr->renumberIndex();
  const Integer e = layerMngr->InsertLayerSet(dst, AMode, ACaption, 255, true);
  if (e < 0) {
    putBack();
    showWarning(kLayerAddFailedText);
    return false;
  }
  // Plain pointers to the new begin and end entries, fetched before the insertions below shift the
  // end entry. The undo record receives them as its second object.
  auto pair = std::make_unique<TUndoLayerList>();
  pair->push_back(getLayer(e - 1));
  pair->push_back(getLayer(e));
  // Each entry goes in at e, pushing the end entry and those inserted before it up. As moved runs
  // from the top down, the former order comes out again: 7, 4, 2 inserted in turn stand as 2, 4, 7
  // between begin and end.
  for (auto& m : moved) layerMngr->insertAt(e, std::move(m.first));
  layerMngr->renumberIndex();
  FLastUpdateRect = found ? rect : sRect{};
  if (AUndo) {
    // The record holds the active index both before and after the move.
    const Integer actNow = actLayer != nullptr ? actLayer->getIndex() : act;
    bool ok =
        pushUndo(TUndoObject::of(stack.get()), udcnComplexAddLayersetFromSelectedLayers, act,
                 actNow, 0, 0, rectToBox(FLastUpdateRect), TUndoObject::of(pair.get()), -1, -1);
    if (ok &&
        !eventRecorder->pushEventLayersetCreateFromLayers(AIndex, AMode, ACaption, AIndexList)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (ok) {
      stack.release();
      pair.release();
    } else {
      // Rebuild the former order from the list of every entry; the two new entries go.
      std::unordered_map<CLayerData*, std::unique_ptr<CLayerData>> held;
      // putBack cannot serve here, as the layers have already been moved out of its list. The
      // whole stack is emptied into a map keyed by layer instead.
      while (getLayerCount() > 0) {
        std::unique_ptr<CLayerData> ld = layerMngr->popAt(getLayerCount() - 1);
        CLayerData* key = ld.get();
        held.emplace(key, std::move(ld));
      }
      // The two new entries are not in the saved order, so they stay in the map and are freed with
      // it.
      for (CLayerData* ld : *stack) layerMngr->insertAt(getLayerCount(), std::move(held[ld]));
      layerMngr->renumberIndex();
      layerMngr->setTotalLayerSet(made);
      layerMngr->setCurIndex(act);
      return false;
    }
  }
  if (actLayer != nullptr) EventLayerActive(FFlowImage.get(), actLayer->getIndex(), emLayerImage);
  // Reselected by pointer, since the indices given in the list no longer fit.
  for (CLayerData* ld : reselect) selectLayer(ld->getIndex());
  return true;
}

// ---------------------------------------------------------------------------------------
// Deleting, moving, duplicating, merging

bool TPaper::eventLayersetDelete(Integer AIndex, bool AUndo) {
  const Integer b = setBeginIndex(AIndex);
  if (b < 0 || !CanLayerDelete()) return false;
  sRect rect{};
  bool found = calcLayerRect(AIndex, &rect);
  if (!found) rect = sRect{};
  // Measured before the removal, while the indices hold. The clipped entries above are included
  // because they lose the set they stood on.
  widenByClippedRun(AIndex, rect, found);
  FLastUpdateRect = rect;
  // The entry directly below the set becomes active: for a set at 3 to 6 that is 2. A set at the
  // bottom gives 0, the entry that slides into its place.
  const Integer next = std::max(b - 1, 0);
  if (AUndo) {
    // The id has to be read before the extraction, because afterwards AIndex no longer names the
    // end entry.
    const Integer endId = layerMngr->index2id(AIndex);
    std::unique_ptr<CLayerMngr::TLayerList> taken = layerMngr->ExtractLayerSet(AIndex);
    if (taken == nullptr) return false;
    bool ok = pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexDeleteLayerset, b,
                       AIndex, next, endId, rectToBox(rect), TUndoObject(), -1, -1);
    if (ok && !eventRecorder->pushEventLayersetDelete(AIndex)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (!ok) {
      // The extracted list runs from begin to end, so entry k returns to b + k.
      for (std::size_t k = 0; k < taken->size(); ++k)
        layerMngr->insertAt(b + Integer(k), std::move((*taken)[k]));
      layerMngr->renumberIndex();
      layerMngr->chkCurIndex();
      return false;
    }
    taken.release();
    layerMngr->chkCurIndex();
  } else {
    layerMngr->DeleteLayerSet(AIndex);
    layerMngr->chkCurIndex();
  }
  EventLayerActive(FFlowImage.get(), next, emLayerImage);
  return true;
}

bool TPaper::eventLayersetInsert(Integer ASrc, Integer ADst, bool AUndo) {
  const Integer b = setBeginIndex(ASrc);
  // A destination from b + 1 to ASrc lies inside the set itself. For a set at 2 to 4 that refuses
  // 3 and 4.
  if (b < 0 || (b < ADst && ADst <= ASrc)) return false;
  CLayerData* end = getLayer(ASrc);
  sRect rect{};
  bool found = calcLayerRect(ASrc, &rect);
  if (!found) rect = sRect{};
  // The clipped run above is left out when the set is itself clipped and not in pass-through mode.
  const bool joinRun = !(end->isClipped() && end->mode() != LM_PASSTHROUGH);
  if (joinRun) widenByClippedRun(ASrc, rect, found);
  // The end index for a move down, the begin index for a move up; the rollback below chooses its
  // destination the same way.
  const Integer p3 = ADst < ASrc ? ASrc : b;
  // The unique id finds the end entry again after the move, when ASrc may name another layer.
  const Integer id = end->getUniqueID();
  const bool moved = layerMngr->MoveLayerSet(ASrc, ADst);
  const Integer newEnd = layerMngr->findLayer(id);
  // The run above the new place joins the one measured at the old place, so the update covers
  // both.
  if (moved && joinRun) widenByClippedRun(newEnd, rect, found);
  FLastUpdateRect = rect;
  if (!moved) return false;
  if (AUndo) {
    // The record holds numbers only: the move creates and frees no layer, so there is no object to
    // keep.
    bool ok = pushUndo(TUndoObject(), udcnComplexInsertLayerset, ASrc, ADst, id, p3,
                       rectToBox(rect), TUndoObject(), -1, -1);
    if (ok && !eventRecorder->pushEventLayersetInsert(ASrc, ADst)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (!ok) {
      // Moved up: its begin entry goes back down to b; moved down: its end back up to ASrc.
      layerMngr->MoveLayerSet(newEnd, newEnd > ASrc ? b : ASrc);
      return false;
    }
  }
  EventLayerActive(FFlowImage.get(), layerMngr->findLayer(id), emLayerImage);
  return true;
}

bool TPaper::eventLayersetDuplicate(Integer AIndex, bool AChangeCaption, bool AUndo) {
  const Integer b = setBeginIndex(AIndex);
  if (!CanLayerAdd(-1) || b < 0) return false;
  const Integer n = AIndex - b + 1;
  // The whole set must fit under the limit: a set at 2 to 5 needs room for four more entries.
  if (getLayerCount() + n > layerMngr->limitNum) return false;
  sRect rect{};
  if (!calcLayerRect(AIndex, &rect)) rect = sRect{};
  FLastUpdateRect = rect;
  // The copies are built outside the stack, so a failure or lack of memory up to the insertion
  // leaves the document untouched.
  CLayerMngr::TLayerList copies;
  copies.reserve(std::size_t(n));
  try {
    for (Integer i = b; i <= AIndex; ++i) {
      CLayerData* src = getLayer(i);
      auto ld = std::make_unique<CLayerData>(i, false);
      if (!ld->createLayer(src->Image()->Width(), src->Image()->Height(),
                           layerMngr->PreviewSize().x, src->mode(), src->LayerType()) ||
          !ld->copy(src))
        return false;
      // The copies must be paired among themselves, never with the source's entries, so the link
      // starts empty and is set when the matching end is copied.
      ld->setLayerSetPair(nullptr);
      if (src->LayerType() == ltSetEnd) {
        const Integer pb = layerMngr->pairIndex(i);
        // The begin has to lie inside the copied range and below its end, which guarantees that
        // its copy exists already. With b at 2 and an inner begin at 4, it is copies[2].
        if (pb < b || pb >= i) return false;
        CLayerData* beginCopy = copies[std::size_t(pb - b)].get();
        beginCopy->setLayerSetPair(ld.get());
        ld->setLayerSetPair(beginCopy);
      }
      copies.push_back(std::move(ld));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The last copy is the outer end entry; no other copy gets a new caption.
  if (AChangeCaption) copies.back()->setCaption(layerMngr->GetCopyCaption(AIndex));
  // All go in at the same index, last copy first, so the begin copy ends up lowest and the copied
  // set fills AIndex + 1 to AIndex + n.
  for (Integer k = n - 1; k >= 0; --k)
    layerMngr->insertAt(AIndex + 1, std::move(copies[std::size_t(k)]));
  layerMngr->renumberIndex();
  const Integer copyEnd = AIndex + n;
  if (AUndo) {
    // The copy list, emptied into the stack.
    auto emptied = std::make_unique<CLayerMngr::TLayerList>();
    bool ok =
        pushUndo(TUndoObject::of(emptied.get(), &layerListBytes), udcnComplexDuplicateLayerset,
                 copyEnd, AIndex + 1, 0, 0, TUndoObject(), -1, -1);
    if (ok && !eventRecorder->pushEventLayersetDuplicate(AIndex, AChangeCaption)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (ok) emptied.release();
    if (!ok) {
      // Each deletion slides the next copy down to the same index, so n deletions there remove the
      // copied set.
      for (Integer k = 0; k < n; ++k) layerMngr->deleteAt(AIndex + 1);
      layerMngr->renumberIndex();
      layerMngr->chkCurIndex();
      return false;
    }
  }
  EventLayerActive(FFlowImage.get(), copyEnd, emLayerImage);
  return true;
}

// Replaces a set by one layer at the begin entry's index. An entry that is not a set end, or a set
// for which no merged layer comes back, answers true with nothing changed and nothing recorded.
bool TPaper::eventLayersetMerge(Integer AIndex, Integer AVersion, bool AUndo) {
  const CLayerData* end = getLayer(AIndex);
  if (end == nullptr) return false;
  if (end->LayerType() != ltSetEnd) return true;
  const Integer b = setBeginIndex(AIndex);
  if (b < 0) return false;
  std::unique_ptr<CLayerData> merged =
      layerMngr->getMergedLayerSet(AIndex, static_cast<Cardinal>(AVersion));
  if (merged == nullptr) return true;
  sRect rect{};
  bool found = calcLayerRect(AIndex, &rect);
  if (!found) rect = sRect{};
  // The clipped run above joins the update only for a pass-through set.
  if (end->mode() == LM_PASSTHROUGH) widenByClippedRun(AIndex, rect, found);
  FLastUpdateRect = rect;
  // Ownership passes to the stack below, but the layer's id is still needed for the record.
  CLayerData* mergedLayer = merged.get();
  if (AUndo) {
    auto taken = std::make_unique<CLayerMngr::TLayerList>();
    // Taken from the top down, so this list runs from end to begin, the opposite of the extracted
    // list in eventLayersetDelete.
    for (Integer i = AIndex; i >= b; --i) taken->push_back(layerMngr->popAt(i));
    layerMngr->insertAt(b, std::move(merged));
    layerMngr->renumberIndex();
    bool ok =
        pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexMergeLayerset, b,
                 mergedLayer->getUniqueID(), b, AIndex, rectToBox(rect), TUndoObject(), -1, -1);
    if (ok && !eventRecorder->pushEventLayersetMerge(AIndex, AVersion)) {
      popUndoKeepingObjects();
      ok = false;
    }
    if (!ok) {
      layerMngr->deleteAt(b);
      // Inserting each at b pushes the earlier ones up, which restores the order: 4, 3, 2 inserted
      // in turn stand as 2, 3, 4.
      for (auto& ld : *taken) layerMngr->insertAt(b, std::move(ld));
      layerMngr->renumberIndex();
      layerMngr->chkCurIndex();
      return false;
    }
    taken.release();
  } else {
    for (Integer i = AIndex; i >= b; --i) layerMngr->deleteAt(i);
    layerMngr->insertAt(b, std::move(merged));
    layerMngr->renumberIndex();
  }
  layerMngr->chkCurIndex();
  EventLayerActive(FFlowImage.get(), b, emLayerImage);
  return true;
}

// ---------------------------------------------------------------------------------------
// Pairing after a read

void TPaper::setLayerSetPair() {
  // Begin entries still waiting for their end, innermost last. For begins at 0 and 1 and ends at 2
  // and 3, entry 2 pairs with 1 and 3 with 0. A begin left here at the finish keeps its empty
  // link.
  std::vector<CLayerData*> open;
  for (Integer i = 0; i < getLayerCount(); ++i) {
    CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetBegin) {
      // Any earlier link is cleared first, so an entry that finds no partner does not point to a
      // stale one.
      ld->setLayerSetPair(nullptr);
      open.push_back(ld);
    } else if (ld->LayerType() == ltSetEnd) {
      ld->setLayerSetPair(nullptr);
      // An end with no begin below it stays unpaired; the commands refuse it.
      if (open.empty()) continue;
      CLayerData* begin = open.back();
      open.pop_back();
      begin->setLayerSetPair(ld);
      ld->setLayerSetPair(begin);
      // The end entry's stored values win.
      if (begin->IsExpand() != ld->IsExpand()) begin->ChangeExpand();
      if (begin->Opacity() != ld->Opacity()) begin->setOpacity(ld->Opacity());
      if (begin->mode() != ld->mode()) layerMngr->SetLayerMode(i, ld->mode());
      if (begin->isClipped() != ld->isClipped()) begin->__setClipped(ld->isClipped());
      if (begin->Visible() != ld->Visible()) begin->setVisible(ld->Visible());
    }
  }
}

}  // namespace vg
