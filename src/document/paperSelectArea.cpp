// The move of the selected area as the drawing window drives it: the mover started for the
// active selection, drags followed and released, the move applied and recorded at the end;
// whether there is anything under the selection to move; and the older single-layer move that
// recordings still hold.
#include <algorithm>
#include <mutex>

#include "core/blocks.h"
#include "document/paper.h"
#include "platform/platform.h"

namespace vg {

bool TPaper::startMoveLayerSelectArea(bool ACopy) {
  if (FSelectSplitter != nullptr) return false;
  const auto make = platform::hooks().createSelectMove;
  if (make == nullptr) return false;
  std::unique_ptr<ISelectMove> mover = make(FLayerBindVersion);
  if (mover == nullptr || !mover->setParam(getActiveMaskData(), m_paperSize, ACopy)) return false;
  // The merge thread's walk draws through the mover: it changes only between walks.
  const std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  FSelectSplitter = std::move(mover);
  return true;
}

void TPaper::mouseHoldMoveLayerSelectArea(Integer AOffsetX, Integer AOffsetY) {
  const std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  if (FSelectSplitter != nullptr) FSelectSplitter->moveOffset(AOffsetX, AOffsetY);
}

void TPaper::mouseUpMoveLayerSelectArea(Integer AOffsetX, Integer AOffsetY) {
  if (FSelectSplitter == nullptr) return;
  (void)eventMoveActiveMask({AOffsetX, AOffsetY}, false);
  const std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  FSelectSplitter->addOffset(AOffsetX, AOffsetY);
}

bool TPaper::endMoveLayerSelectArea() {
  if (FSelectSplitter == nullptr) return false;
  const TPoint sum = FSelectSplitter->sumOffset();
  const bool copy = FSelectSplitter->copySource();
  // The released drags moved the selection for the user to see; the recorded step moves it
  // once from where it began, as its replay and its undo do.
  CMaskData* sel = getActiveMaskData();
  if (sel != nullptr) {
    const TPoint v = sel->viewPos();
    sel->setViewPos({v.x + sum.x, v.y + sum.y});
  }
  const bool ok = MoveLayersSelectedArea(getActiveMaskIndex(), sum.x, sum.y, copy, true);
  if (!ok && FSelectSplitter != nullptr && sel != nullptr) {
    // Not applied: the selection stays where the drags left it, the move goes on.
    const TPoint v = sel->viewPos();
    sel->setViewPos({v.x - sum.x, v.y - sum.y});
  }
  return ok;
}

void TPaper::cancelMoveLayerSelectArea() {
  if (FSelectSplitter == nullptr) return;
  const TPoint sum = FSelectSplitter->sumOffset();
  CMaskData* sel = getActiveMaskData();
  if (sel != nullptr) {
    const TPoint v = sel->viewPos();
    sel->setViewPos({v.x + sum.x, v.y + sum.y});
  }
  dropSelectSplitter();
}

void TPaper::dropSelectSplitter() {
  const std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  FSelectSplitter.reset();
}

bool TPaper::hasOpaquePixelInSelectArea() {
  const CMaskData* sel = getActiveMaskData();
  if (sel == nullptr || !sel->hasMask()) return false;
  sRect r;
  if (!sel->getMaskEnbRect(&r) || r.x1 <= r.x0 || r.y1 <= r.y0) return false;
  const CBlockVCH* selImage = sel->Image();
  const TPoint sv = sel->viewPos();
  const Integer act = ActiveLayer();
  for (Integer i = 0; i < getLayerCount(); ++i) {
    CLayerData* ld = getLayer(i);
    const bool together = layerMngr->canMoveTogether(act, i);
    // A layer mask that moves always counts.
    if (ld->HasLayerMask() &&
        ((ld->LinkMask() && together) || (FEditMode == emLayerMask && i == act)))
      return true;
    if (ld->LayerType() != ltRaster || !together) continue;
    sRect lr;
    if (!calcLayerRect(i, &lr, false)) continue;
    const sRect m{std::max(lr.x0, r.x0), std::max(lr.y0, r.y0), std::min(lr.x1, r.x1),
                  std::min(lr.y1, r.y1)};
    if (m.x1 <= m.x0 || m.y1 <= m.y0) continue;
    const CBlockVMTC* img = ld->Image();
    const TPoint lv = ld->ViewPos();
    // Pieces inside one layer block and one selection block: a transparent uniform block or a
    // zero uniform selection block holds nothing.
    bool found = false;
    const sBox box{m.x0 + lv.x, m.y0 + lv.y, m.x1 - m.x0, m.y1 - m.y0};
    const TPoint dpos{m.x0 + sv.x, m.y0 + sv.y};
    walkBlockPieces2(box, dpos, img->BLOCK_UNIT, selImage->BLOCK_UNIT, [&](const SBlockPiece& p) {
      const SBlockPack* lb = img->seekBlockBP(p.sx >> img->BLOCK_SHIFT, p.sy >> img->BLOCK_SHIFT);
      const SBlockPack* sb =
          selImage->seekBlockBP(p.dx >> selImage->BLOCK_SHIFT, p.dy >> selImage->BLOCK_SHIFT);
      if (lb == nullptr || sb == nullptr) return true;
      if (!lb->commit && lb->bgCol.a == 0) return true;
      if (!sb->commit && sb->bgCol.b == 0) return true;
      if (!lb->commit && !sb->commit) {
        found = true;
        return false;
      }
      const Integer lm = img->BLOCK_UNIT_MASK, sm = selImage->BLOCK_UNIT_MASK;
      for (Integer y = 0; y < p.h; ++y) {
        const Byte* a = lb->commit ? &static_cast<const sBGRA*>(
                                          lb->vAddr)[((p.sy + y) & lm) * lb->size.x + (p.sx & lm)]
                                          .a
                                   : nullptr;
        const Byte* s = sb->commit ? static_cast<const Byte*>(sb->vAddr) +
                                         ((p.dy + y) & sm) * sb->size.x + (p.dx & sm)
                                   : nullptr;
        for (Integer x = 0; x < p.w; ++x) {
          const Cardinal av = a != nullptr ? a[x * 4] : lb->bgCol.a;
          const Cardinal svv = s != nullptr ? s[x] : sb->bgCol.b;
          if (av * svv != 0) {
            found = true;
            return false;
          }
        }
      }
      return true;
    });
    if (found) return true;
  }
  return false;
}

bool TPaper::eventLayerMoveSelectArea(TFlowImage*, Integer ALayerIndex, Integer AMaskIndex,
                                      Integer AOffsetX, Integer AOffsetY, bool ACopy, bool AUndo) {
  if (getLayer(ALayerIndex) == nullptr || getMaskData(AMaskIndex) == nullptr) return false;
  if (AUndo && FSelectSplitter != nullptr) return false;
  TMoveTargets targets;
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (layerMngr->canMoveTogether(ALayerIndex, i) && getLayer(i)->LayerType() == ltRaster)
      targets[i] = mtLayerImage;
  return moveSelectedArea(targets, AMaskIndex, {AOffsetX, AOffsetY}, ACopy, false, AUndo,
                          ALayerIndex);
}

}  // namespace vg
