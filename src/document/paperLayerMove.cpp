// Moving a layer by an offset in paper pixels: alone, with a saved selection, with the layers
// that move together with it, and the first generation's shift. A move that leaves the paper
// covered only changes the view position; otherwise the layer is replaced by a grown copy
// holding the old pixels at their new place. Sizes and positions are worked out in 64 bits:
// a layer side past 32767 or a view position past 32 bits refuses the move unchanged.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "core/blendTable.h"
#include "core/exUtils.h"
#include "document/paper.h"
#include "document/undoData.h"
#include "layers/layerGeometry.h"

namespace vg {

namespace {

// Which sides of a rectangle moved by (dx, dy) lie inside the paper: 1 across, 2 down.
Integer uncoveredSides(const sRect& ARect, Integer ADX, Integer ADY, sSize APaper) {
  // An edge lying exactly on the paper's edge still counts as covered. On a paper 100 wide, a
  // rectangle from 0 to 100 moved right by 10 starts at 10, which bares the left side and sets 1;
  // one from -20 to 120 would start at -10 and end at 130, and set nothing.
  Integer t = 0;
  const Int64 x0 = Int64{ARect.x0} + ADX, x1 = Int64{ARect.x1} + ADX;
  const Int64 y0 = Int64{ARect.y0} + ADY, y1 = Int64{ARect.y1} + ADY;
  if (x0 > 0 || x1 < APaper.x) t |= 1;
  if (y0 > 0 || y1 < APaper.y) t |= 2;
  return t;
}

bool fitsInteger(Int64 v) {
  return v >= std::numeric_limits<Integer>::min() && v <= std::numeric_limits<Integer>::max();
}

// One axis of the grow geometry.
void growAxis(bool AGrow, Int64 AD, Int64& AView, Int64& ASide, Int64& AOffset) {
  // The view position is where the paper begins inside the layer's image, so it runs against the
  // move: going right by 10 lowers it by 10. Without growth that is the whole change.
  if (!AGrow) {
    AView -= AD;
  } else if (AD < 0) {
    // Moving towards zero keeps the old pixels at the image's start and adds the room after them.
    // With view 0, side 100 and a move of -10, the view becomes 10, the side 110 and the offset
    // stays 0.
    AView -= AD;
    ASide -= AD;
  } else {
    // Moving away from zero adds the room in front: view 0, side 100 and a move of 10 give side
    // 110 and offset 10, with the view unchanged. A zero move on a growing axis also comes here
    // and changes nothing.
    ASide += AD;
    AOffset = AD;
  }
}

// The undo object sees the layer only as an untyped pointer, so the function that measures its
// memory travels with it.
TUndoObject layerObject(CLayerData* ALayer) {
  return TUndoObject::of(ALayer, [](const void* q) -> std::uint64_t {
    return static_cast<const CLayerData*>(q)->calcMemSize();
  });
}

}  // namespace

// Zero means that changing the view position is enough; any other value sends the callers to the
// replacing path. Bits 1 and 2 speak for the image, 4 and 8 for a linked mask.
Integer TPaper::calcLayerMoveState(const CLayerData* ALayer, Integer ADX, Integer ADY) const {
  if (ALayer == nullptr) return 0;
  sRect r;
  ALayer->getLayerRect(&r);
  Integer t = uncoveredSides(r, ADX, ADY, m_paperSize);
  // An unlinked mask has no say. With a paper 100 wide, an image from -20 to 120 and a linked mask
  // from 0 to 100, a move right by 10 leaves the image covering but not the mask, so the state is
  // 4.
  if (ALayer->HasLayerMask() && ALayer->LinkMask() && ALayer->getLayerMaskRect(&r))
    t |= uncoveredSides(r, ADX, ADY, m_paperSize) << 2;
  return t;
}

// Only bits 1 and 2 make the image grow, each on its own axis. A state of 4 or 8 alone therefore
// yields the old size with a shifted view. The three results are written only on success.
bool TPaper::calcLayerMoveGeometry(const CLayerData* ALayer, Integer AState, Integer ADX,
                                   Integer ADY, TPoint& AViewPos, sSize& ASize,
                                   TPoint& ADstPos) const {
  const CBlockVMTC* img = ALayer != nullptr ? ALayer->Image() : nullptr;
  if (img == nullptr) return false;
  Int64 vx = ALayer->ViewPos().x, vy = ALayer->ViewPos().y;
  Int64 w = img->Width(), h = img->Height();
  Int64 ox = 0, oy = 0;
  growAxis((AState & 1) != 0, ADX, vx, w, ox);
  growAxis((AState & 2) != 0, ADY, vy, h, oy);
  // The check has to come before the narrowing casts below. A width of 32700 moved right by 100
  // would need 32800, so the move is refused.
  if (w > kMaxLayerSide || h > kMaxLayerSide || !fitsInteger(vx) || !fitsInteger(vy)) return false;
  AViewPos = {static_cast<Integer>(vx), static_cast<Integer>(vy)};
  ASize = {static_cast<Integer>(w), static_cast<Integer>(h)};
  ADstPos = {static_cast<Integer>(ox), static_cast<Integer>(oy)};
  return true;
}

// The layer passed in stays in place; the caller owns the copy and must install it. Too large a
// size and a lack of memory both come back as null, so callers have one refusal to test.
std::unique_ptr<CLayerData> TPaper::makeMovedLayer(CLayerData* ALayer, Integer AState, Integer ADX,
                                                   Integer ADY) const {
  TPoint view, dst;
  sSize size;
  if (!calcLayerMoveGeometry(ALayer, AState, ADX, ADY, view, size, dst)) return nullptr;
  try {
    return copyLayerArea(ALayer, size, layerMngr->PreviewSize(), m_paperSize, view, dst, 1);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Called before and after a move, this gathers the area left and the area entered. The flag keeps
// the first rectangle from being united with the empty one at the origin, which would stretch the
// result to the paper's corner.
void TPaper::widenByMoveRect(Integer AIndex, sRect& ARect, bool& AFound) {
  sRect r;
  if (!calcMoveLayerRect(AIndex, &r)) return;
  if (AFound) {
    unionRect(ARect, r);
  } else {
    ARect = r;
    AFound = true;
  }
}

// After a replacement the flow image must be bound again, because the layer data it was loaded
// from is no longer in the stack. A null flow image skips the binding and the refresh.
void TPaper::bindMovedFlow(TFlowImage* AFlow, Integer AIndex, bool AGrow) {
  if (AFlow == nullptr) return;
  if (AGrow) AFlow->changeSize(false);
  SetFlow(AFlow, AIndex, true);
  RefreshFlow(AFlow, AIndex, false, false);
}

bool TPaper::eventLayerMove(TFlowImage* AFlow, Integer AIndex, Integer ADX, Integer ADY,
                            bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  // A zero offset succeeds without leaving an event or an undo record.
  if (ADX == 0 && ADY == 0) return true;
  // A group head moves with its group, a linked layer with its links; text layers move
  // through commands of their own.
  const Integer members = layerMngr->countGroupMember(AIndex, true);
  // The count passed on includes the head itself, hence the added one.
  if (members > 0) return eventLayerGroupMove(AFlow, AIndex, members + 1, {ADX, ADY}, AUndo);
  if (ld->isTextLayer()) return false;
  if (layerMngr->isLinked(AIndex)) return eventLayerLinkMove(AFlow, AIndex, {ADX, ADY}, AUndo);
  sRect rect{};
  bool found = calcLayerRect(AIndex, &rect);
  if (!found) rect = sRect{};
  FLastUpdateRect = rect;
  const Integer state = calcLayerMoveState(ld, ADX, ADY);
  if (state > 0) return eventLayerMoveEx(AFlow, AIndex, state, ADX, ADY, 1, AUndo);
  // The undo record needs the position from before the move, so it is read first.
  const TPoint was = ld->ViewPos();
  const TPoint ofs{ADX, ADY};
  const bool ok = ld->moveParallel(&ofs);
  sRect moved;
  // The old and new areas are joined so that the place the layer left is updated too.
  if (calcLayerRect(AIndex, &moved)) {
    if (found)
      unionRect(rect, moved);
    else
      rect = moved;
  }
  FLastUpdateRect = rect;
  if (AUndo) {
    eventRecorder->pushEventLayerMove(AIndex, ADX, ADY);
    pushUndo(ld, was.x, was.y, udcnValueLayerPos);
  }
  bindMovedFlow(AFlow, AIndex, false);
  return ok;
}

bool TPaper::eventLayerMoveEx(TFlowImage* AFlow, Integer AIndex, Integer AState, Integer ADX,
                              Integer ADY, Integer AVer, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  sRect rect{};
  bool found = false;
  widenByMoveRect(AIndex, rect, found);
  // The copy is made before anything is changed, so a refusal here leaves the layer, the events
  // and the undo list as they were.
  std::unique_ptr<CLayerData> grown = makeMovedLayer(ld, AState, ADX, ADY);
  if (grown == nullptr) return false;
  FLastUpdateRect = rect;
  // The id has to be read now, as the copy is handed over on the next line.
  const Integer newId = grown->getUniqueID();
  // The replaced layer belongs to this function until the undo record accepts it; without undo, or
  // when the push fails, it is freed on return.
  std::unique_ptr<CLayerData> former = layerMngr->__replaceLayerData(AIndex, std::move(grown));
  if (AUndo) {
    eventRecorder->pushEventLayerMoveEx(AIndex, AState, ADX, ADY, AVer);
    if (pushUndo(layerObject(former.get()), udcnComplexMoveLayerPos, AIndex, newId,
                 addressParam(this), 0, TUndoObject(), -1, -1))
      former.release();  // the undo record keeps it
  }
  bindMovedFlow(AFlow, AIndex, true);
  widenByMoveRect(AIndex, rect, found);
  FLastUpdateRect = rect;
  return true;
}

bool TPaper::eventLayerMoveEx2(TFlowImage* /*AFlow*/, Integer AIndex, Integer AX, Integer AY,
                               bool AMoveMask, bool AUndo) {
  if (getLayer(AIndex) == nullptr) return false;
  sRect rect{};
  bool found = false;
  widenByMoveRect(AIndex, rect, found);
  if (!found) return true;
  std::vector<Integer> members;
  // This pass only collects indexes, so a text layer among the companions refuses the move before
  // any layer has shifted. Companions that are neither text nor raster are passed over.
  for (Integer i = 0; i < getLayerCount(); ++i) {
    if (!layerMngr->canMoveTogether(AIndex, i)) continue;
    // Text layers move their text through a command of their own.
    if (getLayer(i)->isTextLayer()) return false;
    if (getLayer(i)->LayerType() == ltRaster) members.push_back(i);
  }
  // The list has one slot for each layer of the stack, at the layer's own index, and a slot stays
  // null unless that layer is replaced. If layers 1 and 3 move and only 3 has to grow, only slot 3
  // is filled.
  auto formers = std::make_unique<CLayerMngr::TLayerList>(std::size_t(getLayerCount()));
  std::vector<Integer> shifted;
  const TPoint ofs{AX, AY};
  // A failure part-way puts back every layer already moved.
  auto putBack = [&]() {
    // A layer is either in the shifted list or in a slot of formers, so the two loops never
    // restore the same one twice. Shifted layers go back by the opposite offset, replaced ones by
    // reinstalling the former data.
    for (Integer i : shifted) {
      const TPoint back{-AX, -AY};
      getLayer(i)->moveParallel(&back);
    }
    for (std::size_t i = 0; i < formers->size(); ++i)
      if ((*formers)[i] != nullptr)
        layerMngr->__replaceLayerData(Integer(i), std::move((*formers)[i]));
  };
  for (Integer i : members) {
    CLayerData* ld = getLayer(i);
    const Integer state = calcLayerMoveState(ld, AX, AY);
    if (state == 0) {
      ld->moveParallel(&ofs);
      shifted.push_back(i);
      continue;
    }
    std::unique_ptr<CLayerData> grown = makeMovedLayer(ld, state, AX, AY);
    if (grown == nullptr) {
      putBack();
      return false;
    }
    grown->updateMipmapCaches(false);
    grown->updatePreview();
    (*formers)[std::size_t(i)] = layerMngr->__replaceLayerData(i, std::move(grown));
  }
  // The selection moves after the last step that can fail, which is why putBack has no need to
  // restore it.
  if (AMoveMask) {
    CMaskData* md = FMaskMngr->getActiveMask();
    if (md != nullptr && md->hasMask()) {
      const TPoint v = md->viewPos();
      md->setViewPos({v.x - AX, v.y - AY});
    }
  }
  if (AUndo) {
    // The record copies the offset when it is pushed.
    const Integer offset[2] = {AX, AY};
    // The record takes over the whole list of former layers, even when it is empty because every
    // layer was merely shifted. If the push fails, the list and its layers are freed here.
    if (pushUndo(TUndoObject::of(formers.get()),
                 AMoveMask ? udcnComplexMoveLayersSelectPos : udcnComplexMoveLayersPos, AIndex,
                 addressParam(offset), AMoveMask ? FMaskMngr->getCurIndex() : 0, 0, TUndoObject(),
                 -1, -1))
      formers.release();
    eventRecorder->pushEventLayerMoveEx2(AIndex, AX, AY, AMoveMask);
  }
  widenByMoveRect(AIndex, rect, found);
  FLastUpdateRect = rect;
  // The document's own flow image is bound again here, not the one passed in, since the active
  // layer may be among those replaced.
  const Integer act = ActiveLayer();
  if (getLayer(act) != nullptr && getLayer(act)->LayerType() == ltRaster)
    SetFlow(FFlowImage.get(), act, true);
  return true;
}

bool TPaper::moveSelect(Integer AMaskIndex, TPoint AOffset, bool) {
  CMaskData* md = FMaskMngr->getMask(AMaskIndex);
  // A missing selection counts as success, so the layer's move is not held up by it.
  if (md == nullptr) return true;
  const TPoint v = md->viewPos();
  md->setViewPos({v.x - AOffset.x, v.y - AOffset.y});
  FMaskMngr->updatePreview(md);
  return true;
}

bool TPaper::eventLayerSelectMove(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                  TPoint AOffset, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (AOffset.x == 0 && AOffset.y == 0) return true;
  const CMaskData* md = FMaskMngr->getMask(AMaskIndex);
  // With no selection to carry along, this is an ordinary layer move, recorded and undone as one.
  if (md == nullptr || !md->hasMask())
    return eventLayerMove(AFlow, AIndex, AOffset.x, AOffset.y, AUndo);
  const Integer members = layerMngr->countGroupMember(AIndex, true);
  if (members > 0)
    return eventLayerGroupSelectMove(AFlow, AIndex, AMaskIndex, members + 1, AOffset, AUndo);
  if (layerMngr->isLinked(AIndex))
    return eventLayerLinkSelectMove(AFlow, AIndex, AMaskIndex, AOffset, AUndo);
  const Integer state = calcLayerMoveState(ld, AOffset.x, AOffset.y);
  if (state > 0) return eventLayerSelectMoveEx(AFlow, AIndex, AMaskIndex, state, AOffset, AUndo);
  moveSelect(AMaskIndex, AOffset, true);
  ld->moveParallel(&AOffset);
  if (AUndo) {
    eventRecorder->pushEventLayerSelectMove(AIndex, AMaskIndex, AOffset);
    // This record is given the offset, whereas eventLayerMove stores the old position.
    pushUndo(ld, AOffset.x, AOffset.y, udcnValueLayerSelectPos);
  }
  bindMovedFlow(AFlow, AIndex, false);
  return true;
}

bool TPaper::eventLayerSelectMoveEx(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                    Integer AState, TPoint AOffset, bool AUndo) {
  const CMaskData* md = FMaskMngr->getMask(AMaskIndex);
  if (md == nullptr || !md->hasMask())
    return eventLayerMoveEx(AFlow, AIndex, AState, AOffset.x, AOffset.y, 1, AUndo);
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  sRect rect{};
  bool found = false;
  widenByMoveRect(AIndex, rect, found);
  std::unique_ptr<CLayerData> grown = makeMovedLayer(ld, AState, AOffset.x, AOffset.y);
  // The selection is touched only once the grown copy exists, so a refusal leaves layer and
  // selection still aligned.
  if (grown == nullptr) return false;
  FLastUpdateRect = rect;
  const Integer newId = grown->getUniqueID();
  std::unique_ptr<CLayerData> former = layerMngr->__replaceLayerData(AIndex, std::move(grown));
  const bool ok = moveSelect(AMaskIndex, AOffset, true);
  if (AUndo) {
    eventRecorder->pushEventLayerSelectMoveEx(AIndex, AMaskIndex, AState, AOffset);
    // Unique id and index side by side, each whole.
    const Int64 layerKey = pairParam(newId, AIndex);
    const Int64 maskKey = pairParam(md->getUniqueID(), AMaskIndex);
    if (pushUndo(layerObject(former.get()), udcnComplexMoveLayerSelectPos, layerKey, maskKey,
                 AOffset.x, AOffset.y, TUndoObject(), -1, -1))
      former.release();
  }
  bindMovedFlow(AFlow, AIndex, true);
  widenByMoveRect(AIndex, rect, found);
  FLastUpdateRect = rect;
  return ok;
}

// The layer gets a new image of exactly the paper's size with the old one copied in at the offset.
// Nothing is recorded for undo here, and the layer's view position is not consulted.
void TPaper::orgEventLayerMove(TFlowImage* AFlow, Integer AIndex, Integer AX, Integer AY) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || ld->Image() == nullptr) return;
  SetFlow(AFlow, AIndex, false);
  auto img = std::make_unique<CBlockVMTC>(m_paperSize.x, m_paperSize.y, kLayerBlockUnit);
  if (!img->isEnable()) return;
  // The mode's fill colour covers whatever the shifted pixels leave bare. Its top byte is cleared,
  // then set to FF at one paint level: a fill of FFFFFF becomes FFFFFFFF there and 00FFFFFF
  // otherwise.
  const Cardinal neutral = getModeFillColor(ld->mode()) & 0x00FFFFFFu;
  img->FillAll(actPaintLevel == PAINT_LEVEL_kX1 ? neutral | 0xFF000000u : neutral);
  CBlockVMTC* src = ld->Image();
  TPoint at{AX, AY};
  sBox whole{0, 0, src->Width(), src->Height()};
  img->copyArea(src, &at, &whole);
  img->shrinkMemory(false);
  // The caches and the preview are rebuilt from the layer's image, so the replacement has to come
  // first.
  ld->replaceImage(std::move(img));
  ld->updateMipmapCaches(false);
  ld->updatePreview();
  sRect r;
  FLastUpdateRect = calcLayerRect(AIndex, &r) ? r : sRect{};
  RefreshFlow(AFlow, AIndex, false, false);
}

}  // namespace vg
