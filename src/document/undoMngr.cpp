/*
 * Keeps an image's undo and redo steps as saved parts of its mipmap levels. A push copies the part
 * inside the box, adds it to the undo list and empties the redo list. A pop exchanges the saved
 * part with the image's pixels, so one record serves both directions and simply moves to the other
 * list.
 */
#include "document/undoMngr.h"

#include <new>

#include "core/exUtils.h"
#include "platform/platform.h"
#include "platform/warning.h"

namespace vg {

CUndoMngr::CUndoMngr(Integer undo, Integer redo)
    : undoMaxCnt(undo), redoMaxCnt(redo), undoList(undo, false), redoList(redo, false) {}

Integer CUndoMngr::cleanUndoLimit() {
  // The list's own capacity is at least 4, so a smaller limit takes effect only here: with a limit
  // of 2, a third record costs the oldest one.
  Integer n = 0;
  while (undoMaxCnt < undoList.count() && undoList.deleteBottom()) ++n;
  return n;
}

bool CUndoMngr::copy(const CUndoMngr* src) {
  if (src == nullptr) return false;
  undoMaxCnt = src->undoMaxCnt;
  redoMaxCnt = src->redoMaxCnt;
  // Both lists are copied before the results are joined, so a failure in the first does not skip
  // the second.
  const bool u = undoList.copy(src->undoList);
  const bool r = redoList.copy(src->redoList);
  return u && r;
}

bool CUndoMngr::copy(const CLayerUndoSink* src) {
  // A sink of another class casts to nil, which the other overload answers with false.
  return copy(dynamic_cast<const CUndoMngr*>(src));
}

bool CUndoMngr::finishPush(PUndoData rec, bool trim) {
  addUndo(std::move(rec));
  if (trim) cleanUndoLimit();
  // Redo records hold pixels that fit the state before this push, so they cannot be applied after
  // it.
  cleanRedoAll();
  return true;
}

bool CUndoMngr::pushUndo(Integer idx, Integer id, const TBlockVMTCList& AMipmaps, const sBox* box,
                         Integer AEditMode) {
  return pushUndo(idx, id, AMipmaps, box, udcnNothing, AEditMode);
}

bool CUndoMngr::pushUndo(Integer idx, Integer id, const TBlockVMTCList& AMipmaps, const sBox* box,
                         udCmdName cn, Integer AEditMode) {
  if (!isUndoEnable() || box == nullptr || AMipmaps.empty() || AMipmaps[0] == nullptr) return false;
  sBox b = *box;
  // Only the part inside the image can be kept (and swapped back at the same place).
  if (!clipBoxToSize(b, AMipmaps[0]->imageSize)) return false;
  try {
    auto rec = std::make_unique<CUndoData>(id, b, cn, false);
    rec->setIndex(idx);
    rec->FUndoEditMode = AEditMode;
    rec->FRedoEditMode = AEditMode;
    // Copying comes before finishPush, so running out of memory here leaves both lists untouched.
    rec->copy(AMipmaps, b);
    return finishPush(std::move(rec), true);
  } catch (const std::bad_alloc&) {
    showWarning(kUndoPushFailedText);
    return false;
  }
}

namespace {

// The saved levels lie on the destination's block grids at the record's position.
template <class List>
bool fitsLevels(const List& saved, const List& dst, TPoint pos) {
  // The image may have more levels than the record, but not fewer.
  if (saved.empty() || dst.size() < saved.size() || pos.x < 0 || pos.y < 0) return false;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const auto* s = saved[i].get();
    const auto* d = dst[i].get();
    if (s == nullptr || d == nullptr || s->BLOCK_UNIT != d->BLOCK_UNIT) return false;
    // The sum is made in 64 bits so that it cannot overflow. At position 256, a saved width of 128
    // needs a grid at least 384 wide.
    if (std::int64_t(pos.x) + s->Width() > std::int64_t(d->repSize.x) * d->BLOCK_UNIT ||
        std::int64_t(pos.y) + s->Height() > std::int64_t(d->repSize.y) * d->BLOCK_UNIT)
      return false;
    // Each level is half the size of the one before, so 256 becomes 128, then 64.
    pos.x /= 2;
    pos.y /= 2;
  }
  return true;
}

// The unnamed pointer only selects the overload, letting restoreImage serve both list types.
const TBlockVMTCList& savedLevels(const CUndoData& r, const TBlockVMTCList*) { return r.mipmaps; }
const TBlockVCHList& savedLevels(const CUndoData& r, const TBlockVCHList*) { return r.maskMipmaps; }

}  // namespace

template <class List>
bool CUndoMngr::restoreImage(bool redo, const List& levels, psBox box) {
  CUndoData* top = redo ? redoList.getAt(0) : undoList.getAt(0);
  if (top == nullptr) return false;
  // A record that no longer fits the layer's levels stays where it is: the step fails.
  if (!fitsLevels(savedLevels(*top, &levels), levels, top->pos)) return false;
  PUndoData rec = redo ? takeRedo() : takeUndo();
  if (box != nullptr) *box = rec->getBox();
  FLastEditMode = redo ? rec->FRedoEditMode : rec->FUndoEditMode;
  // The record now holds the pixels just replaced, which is what the opposite step needs.
  rec->SwapTo(levels);
  if (redo)
    addUndo(std::move(rec));
  else
    addRedo(std::move(rec));
  return true;
}

bool CUndoMngr::popUndo(const TBlockVMTCList& AMipmaps, psBox box) {
  return restoreImage(false, AMipmaps, box);
}
bool CUndoMngr::popRedo(const TBlockVMTCList& AMipmaps, psBox box) {
  return restoreImage(true, AMipmaps, box);
}
bool CUndoMngr::popUndo(const TBlockVCHList& AMipmaps, psBox box) {
  return restoreImage(false, AMipmaps, box);
}
bool CUndoMngr::popRedo(const TBlockVCHList& AMipmaps, psBox box) {
  return restoreImage(true, AMipmaps, box);
}

namespace {
std::unique_ptr<CLayerUndoSink> makeLayerUndoMngr(Integer undo, Integer redo) {
  return std::make_unique<CUndoMngr>(undo, redo);
}
}  // namespace

void installLayerUndoMngr() {
  // The current hooks are read first so that installing changes this one entry and keeps the
  // others.
  platform::Hooks h = platform::hooks();
  h.createUndoMngr = &makeLayerUndoMngr;
  platform::installHooks(h);
}

}  // namespace vg
