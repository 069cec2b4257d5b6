// Several layers moved by one offset: the layers a drag takes along (the selected ones, those
// linked to them, the members of a selected set) and their layer masks, and the recorded move
// with its undo record. Every copy a move needs is made before any layer changes, so a move
// that cannot be made leaves the document as it was.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/undoLayerLists.h"

namespace vg {

namespace {

constexpr Byte kLayersMoveCode = 128;
constexpr Byte kLayersMoveWithSelectionCode = 129;

}  // namespace

bool TPaper::CanDragMoveLayerImage(Integer ADstIndex) const {
  const CLayerData* act = getLayer(ActiveLayer());
  // Editing a mask that is not linked to its layer moves only the mask.
  if (FEditMode == emLayerMask && act != nullptr && !act->LinkMask()) return false;
  const CLayerData* ld = getLayer(ADstIndex);
  if (ld == nullptr || ld->Locked() || layerMngr->isParentLayersetLocked(ADstIndex)) return false;
  return std::any_of(FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(),
                     [&](Integer s) { return layerMngr->canMoveTogether(s, ADstIndex); });
}

bool TPaper::CanDragMoveLayerMask(Integer ADstIndex) const {
  const CLayerData* ld = getLayer(ADstIndex);
  if (ld == nullptr || !ld->HasLayerMask() || ld->Locked() ||
      layerMngr->isParentLayersetLocked(ADstIndex))
    return false;
  if (FEditMode == emLayerMask) {
    if (FLayerBindVersion > 0xB0000 && ld->LayerType() == ltSetBegin)
      return layerMngr->pairIndex(ADstIndex) == ActiveLayer();
    return ADstIndex == ActiveLayer();
  }
  if (!ld->LinkMask()) return false;
  return std::any_of(
      FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(),
      [&](Integer s) { return s == ADstIndex || layerMngr->canMoveMaskTogether(s, ADstIndex); });
}

std::vector<Integer> TPaper::dragMovedLayers() const {
  std::vector<Integer> list;
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (CanDragMoveLayerImage(i)) list.push_back(i);
  return list;
}

bool TPaper::MoveLayers(Integer ADX, Integer ADY, bool AMoveMask, bool AUndo) {
  const CLayerData* act = getLayer(ActiveLayer());
  if (FEditMode == emLayerMask && act != nullptr && !act->LinkMask())
    return EventLayerMaskMove(ActiveLayer(), ADX, ADY, AMoveMask, AUndo);
  return EventMultipleLayersMove(FFlowImage.get(), dragMovedLayers(), ADX, ADY, AMoveMask, AUndo);
}

bool TPaper::prepareLayersMove(const std::vector<Byte>& AListed, Integer ADX, Integer ADY,
                               CLayerMngr::TLayerList& ASlots) {
  const Integer n = getLayerCount();
  for (Integer i = 0; i < n; ++i) {
    if (AListed[std::size_t(i)] == 0) continue;
    CLayerData* ld = getLayer(i);
    const Integer s = calcLayerMoveState(ld, ADX, ADY);
    if (ld->LayerType() == ltRaster && s > 0) {
      // The copy holds the image at its new place; its mask is made again from the old one, at
      // the offset when it is linked and where it was when it is not.
      std::unique_ptr<CLayerData> copy = makeMovedLayer(ld, s, ADX, ADY);
      if (copy == nullptr) return false;
      if (ld->HasLayerMask()) {
        const bool linked = ld->LinkMask();
        if (!copy->CreateLayerMask(ld->LayerMaskData(), linked ? ADX : 0, linked ? ADY : 0))
          return false;
      }
      copy->updateMipmapCaches(false);
      copy->updatePreview();
      ASlots[std::size_t(i)] = std::move(copy);
    } else if ((ld->LayerType() == ltText || ld->LayerType() == ltSetEnd) && s > 4 &&
               ld->HasLayerMask()) {
      // A placeholder takes the mask made at the offset; the two exchange masks when the move
      // is applied, and the placeholder keeps the old one.
      auto holder = std::make_unique<CLayerData>(i, false);
      holder->setViewSize(ld->viewSize());
      if (!holder->CreateLayerMask(ld->LayerMaskData(), ADX, ADY)) return false;
      ASlots[std::size_t(i)] = std::move(holder);
    }
  }
  return true;
}

bool TPaper::EventMultipleLayersMove(TFlowImage*, const std::vector<Integer>& AIndexList,
                                     Integer ADX, Integer ADY, bool AMoveMask, bool AUndo) {
  if (!isLayerIndexListValid(AIndexList)) return false;
  const Integer n = getLayerCount();
  const TPoint ofs{ADX, ADY};
  std::vector<Byte> listed;
  auto slots = std::make_unique<CLayerMngr::TLayerList>();
  std::unique_ptr<TUndoIntList> indexCopy;
  try {
    listed.assign(std::size_t(n), 0);
    for (const Integer i : AIndexList) listed[std::size_t(i)] = 1;
    slots->resize(std::size_t(n));
    if (AUndo) indexCopy = std::make_unique<TUndoIntList>(AIndexList);
    if (!prepareLayersMove(listed, ADX, ADY, *slots)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  sRect rect{};
  bool found = false;
  const auto widen = [&](Integer i) {
    sRect r;
    if (!calcLayerRect(i, &r, false)) return;
    if (found) {
      unionRect(rect, r);
    } else {
      rect = r;
      found = true;
    }
  };
  for (Integer i = 0; i < n; ++i) {
    if (listed[std::size_t(i)] == 0) continue;
    CLayerData* ld = getLayer(i);
    std::unique_ptr<CLayerData>& slot = (*slots)[std::size_t(i)];
    switch (ld->LayerType()) {
      case ltRaster:
        widen(i);
        if (slot != nullptr)
          slot = layerMngr->__replaceLayerData(i, std::move(slot));
        else
          (void)ld->moveParallel(&ofs);
        break;
      case ltText:
      case ltSetEnd:
        if (ld->LayerType() == ltText) widen(i);
        if (slot != nullptr)
          exchangeLayerMasks(ld, slot.get());
        else if (ld->LayerType() == ltSetEnd && ld->HasLayerMask() && ld->LinkMask()) {
          ld->OffsetLayerMask(ADX, ADY);
        }
        if (ld->LayerType() == ltText) (void)ld->moveText(ADX, ADY);
        break;
      default:
        break;
    }
  }
  if (found) {
    const sRect moved{rect.x0 + ADX, rect.y0 + ADY, rect.x1 + ADX, rect.y1 + ADY};
    unionRect(rect, moved);
    FLastUpdateRect = rect;
  }
  const Integer sel = FMaskMngr->getCurIndex();
  if (AMoveMask && hasActiveMaskImage()) (void)moveSelect(sel, ofs, true);
  bool ok = true;
  if (AUndo) {
    // The record copies the offset when it is pushed.
    const Integer offset[2] = {ADX, ADY};
    const Int64 at = static_cast<Int64>(reinterpret_cast<std::intptr_t>(offset));
    ok = pushUndo(TUndoObject::of(slots.get(), &layerListBytes),
                  AMoveMask ? udcnComplexMoveSelectedLayersMask : udcnComplexMoveSelectedLayers,
                  ActiveLayer(), at, AMoveMask ? sel : 0, 0, rectToBox(rect),
                  TUndoObject::of(indexCopy.get()));
    if (ok) {
      (void)slots.release();
      (void)indexCopy.release();
    }
    eventRecorder->pushEventLayersMove(AMoveMask ? kLayersMoveWithSelectionCode : kLayersMoveCode,
                                       AIndexList, ofs, ActiveLayer(), sel, AMoveMask);
  }
  SetFlow(FFlowImage.get(), ActiveLayer(), true);
  return ok;
}

}  // namespace vg
