// The selected area of several layers moved (or copied) by an offset as one step: each layer
// that takes part is rebuilt from the mover's final render, its image or its layer mask or both
// with the selected part at the new place, and the selection moves along. Every new layer is
// built before the first one is put in, so a move that cannot be made leaves the document as it
// was; the replaced layers go to the undo step.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/paperWaitCursor.h"
#include "document/undoLayerLists.h"

namespace vg {

namespace {

constexpr Byte kLayersMoveAreaCode = 130;
constexpr Byte kLayersMoveAreaTargetsCode = 151;

// A rectangle grown in 64 bits, so that an offset near the ends of 32 bits cannot wrap.
struct SWideArea {
  std::int64_t x0, y0, x1, y1;
  void add(std::int64_t ax0, std::int64_t ay0, std::int64_t ax1, std::int64_t ay1) {
    x0 = std::min(x0, ax0);
    y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1);
    y1 = std::max(y1, ay1);
  }
  void add(const sRect& r) { add(r.x0, r.y0, r.x1, r.y1); }
  // The area as a box when a layer image can have its size.
  bool box(sBox& ABox) const {
    if (!sideHeld(x1 - x0) || !sideHeld(y1 - y0)) return false;
    ABox = {static_cast<Integer>(x0), static_cast<Integer>(y0), static_cast<Integer>(x1 - x0),
            static_cast<Integer>(y1 - y0)};
    return true;
  }
};

}  // namespace

bool TPaper::MoveLayersSelectedArea(Integer AMaskIndex, Integer ADX, Integer ADY, bool ACopy,
                                    bool AUndo) {
  TMoveTargets targets;
  for (Integer i = 0; i < getLayerCount(); ++i) {
    if (CanDragMoveLayerImage(i) && getLayer(i)->LayerType() == ltRaster)
      targets[i] = CanDragMoveLayerMask(i) ? mtBoth : mtLayerImage;
    else if (CanDragMoveLayerMask(i))
      targets[i] = mtLayerMask;
  }
  return EventMultipleLayersMoveSelectedArea(FFlowImage.get(), targets, AMaskIndex, ADX, ADY, ACopy,
                                             AUndo);
}

bool TPaper::EventMultipleLayersMoveSelectedArea(TFlowImage*, const TMoveTargets& AIndexList,
                                                 Integer AMaskIndex, Integer ADX, Integer ADY,
                                                 bool ACopy, bool AUndo) {
  return moveSelectedArea(AIndexList, AMaskIndex, {ADX, ADY}, ACopy, true, AUndo);
}

bool TPaper::EventMultipleLayersMoveSelectedArea(TFlowImage*,
                                                 const std::vector<Integer>& AIndexList,
                                                 Integer AMaskIndex, Integer ADX, Integer ADY,
                                                 bool ACopy, bool AUndo) {
  if (!isLayerIndexListValid(AIndexList)) return false;
  TMoveTargets targets;
  for (const Integer i : AIndexList) targets[i] = mtLayerImage;
  return moveSelectedArea(targets, AMaskIndex, {ADX, ADY}, ACopy, false, AUndo);
}

bool TPaper::startMoverAt(bool ACopy, TPoint AOffset) {
  if (!startMoveLayerSelectArea(ACopy)) return false;
  const std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  FSelectSplitter->addOffset(AOffset.x, AOffset.y);
  return true;
}

bool TPaper::moveSelectedArea(const TMoveTargets& ATargets, Integer AMaskIndex, TPoint AOffset,
                              bool ACopy, bool AKeepMasks, bool AUndo, Integer ASingleLayer) {
  const Integer n = getLayerCount();
  for (const auto& [i, t] : ATargets)
    if (i < 0 || i >= n || t > mtBoth) return false;
  if (getMaskData(AMaskIndex) == nullptr) return false;
  // A replay starts its mover; a live call finds the drag's.
  const bool ownMover = !AUndo || FSelectSplitter == nullptr;
  if (ownMover && !startMoverAt(ACopy, AOffset)) return false;
  ISelectMove& mover = *FSelectSplitter;
  const auto fail = [&] {
    if (ownMover) dropSelectSplitter();
    return false;
  };
  const TPaperWaitCursor wait;

  // The image area R and the mask area RM: the paper, the moving content, the selection at its
  // new place.
  SWideArea r{0, 0, m_paperSize.x, m_paperSize.y}, rm = r;
  bool anyMask = false;
  for (const auto& [i, t] : ATargets) {
    sRect lr;
    if (t != mtLayerMask && calcMoveLayerRect(i, &lr)) r.add(lr);
    if (AKeepMasks && t != mtLayerImage && getLayer(i)->HasLayerMask()) {
      anyMask = true;
      if (calcLayerMaskRect(i, &lr)) rm.add(lr);
    }
  }
  const CMaskData* areaSel = AKeepMasks ? getMaskData(AMaskIndex) : getActiveMaskData();
  sRect s;
  const bool hasArea = areaSel != nullptr && areaSel->getMaskEnbRect(&s);
  if (hasArea) {
    const std::int64_t dx = AOffset.x, dy = AOffset.y;
    r.add(s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy);
    rm.add(s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy);
  }
  sBox B, BM;
  if (!r.box(B) || (anyMask && !rm.box(BM))) return fail();

  // Every new layer (or mask holder) first.
  auto slots = std::make_unique<CLayerMngr::TLayerList>();
  std::vector<Integer> keys;
  std::vector<Byte> targetBytes;
  try {
    slots->resize(std::size_t(n));
    auto work = std::make_unique<TMTC>(B.w, B.h);
    if (!work->isEnable()) return fail();
    std::unique_ptr<TChannel> workMask;
    if (anyMask) {
      workMask = std::make_unique<TChannel>(BM.w, BM.h);
      if (!workMask->isEnable()) return fail();
    }
    for (const auto& [i, t] : ATargets) {
      keys.push_back(i);
      targetBytes.push_back(Byte(t));
      CLayerData* ld = getLayer(i);
      const eLayerType type = ld->LayerType();
      const bool raster = type == ltRaster;
      const bool image = raster && t != mtLayerMask;
      const bool mask = AKeepMasks && t != mtLayerImage && ld->HasLayerMask() &&
                        (raster || type == ltText || type == ltSetEnd);
      if (!image && !mask) continue;
      auto nl = std::make_unique<CLayerData>(i, false);
      if (image) {
        if (!nl->createLayer(B.w, B.h, layerMngr->PreviewSize().x, ld->mode(), ltRaster))
          return fail();
        nl->setViewSize(m_paperSize);
        nl->copyAttr(ld, true);
        nl->setViewPos({-B.x, -B.y});
        if (AKeepMasks && t == mtLayerImage && ld->HasLayerMask() &&
            !nl->CreateLayerMask(ld->LayerMaskData(), 0, 0))
          return fail();
        work->PixelFill(0x00FFFFFF);
        mover.CopyMoveImage(work.get(), ld, sBox{0, 0, B.w, B.h}, B.x, B.y, 0);
        nl->Image()->bltFrom(work.get(), 0, 0, 255);
        nl->Image()->shrinkMemory(false);
        nl->updateMipmapCaches(true);
        nl->updatePreview();
      } else if (raster) {
        // The pixels stay: a whole copy that takes the moved mask.
        if (!nl->createLayer(ld)) return fail();
        nl->DeleteLayerMask();
      } else {
        // A holder of the moved mask; the layer and the holder exchange masks.
        nl->setViewSize(ld->viewSize());
      }
      if (mask) {
        workMask->PixelFill(0);
        mover.CopyMoveMask(workMask.get(), ld, sBox{0, 0, BM.w, BM.h}, BM.x, BM.y, 0, 0);
        if (!nl->CreateLayerMask(workMask.get(), BM.x, BM.y, ld->DefaultMaskValue())) return fail();
        nl->setLinkMask(ld->LinkMask());
        nl->SetLayerMaskEnabled(ld->EnabledLayerMask());
      }
      (*slots)[std::size_t(i)] = std::move(nl);
    }
  } catch (const std::bad_alloc&) {
    return fail();
  }

  // Then in.
  for (const Integer i : keys) {
    std::unique_ptr<CLayerData>& slot = (*slots)[std::size_t(i)];
    if (slot == nullptr) continue;
    CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltRaster)
      slot = layerMngr->__replaceLayerData(i, std::move(slot));
    else
      exchangeLayerMasks(ld, slot.get());
  }
  (void)moveSelect(AMaskIndex, AOffset, true);
  FLastUpdateRect = {static_cast<Integer>(r.x0), static_cast<Integer>(r.y0),
                     static_cast<Integer>(r.x1), static_cast<Integer>(r.y1)};
  bool ok = true;
  if (ASingleLayer >= 0) {
    // The selection's old and new places (R lies within 32 bits, and so do they).
    FLastUpdateRect = {};
    if (hasArea) {
      const sRect moved{s.x0 + AOffset.x, s.y0 + AOffset.y, s.x1 + AOffset.x, s.y1 + AOffset.y};
      FLastUpdateRect = s;
      unionRect(FLastUpdateRect, moved);
    }
    if (AUndo) {
      const Integer offset[2] = {AOffset.x, AOffset.y};
      const Int64 at = static_cast<Int64>(reinterpret_cast<std::intptr_t>(offset));
      if (pushUndo(TUndoObject::of(slots.get(), &layerListBytes), udcnComplexMoveLayersSelectArea,
                   ASingleLayer, at, AMaskIndex, 0, TUndoObject()))
        (void)slots.release();
      ok = eventRecorder->pushEventLayerMoveSelectArea(ASingleLayer, AMaskIndex, AOffset, ACopy);
    }
  } else if (AUndo) {
    auto indexCopy = std::make_unique<TUndoIntList>(keys);
    // The record copies the offset when it is pushed.
    const Integer offset[2] = {AOffset.x, AOffset.y};
    const Int64 at = static_cast<Int64>(reinterpret_cast<std::intptr_t>(offset));
    if (pushUndo(TUndoObject::of(slots.get(), &layerListBytes),
                 udcnComplexMoveSelectedLayersSelectedArea, ActiveLayer(), at, AMaskIndex, 0, B,
                 TUndoObject::of(indexCopy.get()))) {
      (void)slots.release();
      (void)indexCopy.release();
    }
    ok = AKeepMasks ? eventRecorder->pushEventLayersMoveSelectedArea(
                          kLayersMoveAreaTargetsCode, keys, targetBytes, AOffset, ActiveLayer(),
                          AMaskIndex, ACopy)
                    : eventRecorder->pushEventLayersMoveSelectedArea(
                          kLayersMoveAreaCode, keys, {}, AOffset, ActiveLayer(), AMaskIndex, ACopy);
  }
  const CLayerData* act = getLayer(ActiveLayer());
  if (act != nullptr && act->LayerType() == ltRaster)
    SetFlow(FFlowImage.get(), ActiveLayer(), true);
  dropSelectSplitter();
  return ok;
}

}  // namespace vg
