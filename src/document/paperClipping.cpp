// Clipping groups as commands of the document: one layer's clipping switched, a whole group
// released, and a group merged into one layer in the current and the older generation. The
// switch, the release and the binds keep their change when the event or the undo record
// cannot be written.
#include <algorithm>

#include "document/paper.h"

namespace vg {

bool TPaper::eventLayerClipping(Integer idx, bool undo) {
  if (!isIndexValid(idx)) return false;
  CLayerData* ld = getLayer(idx);
  const bool clip = !ld->isClipped();
  if (undo) {
    eventRecorder->pushEventLayerClipping(idx, clip);
    // The record keeps the flag as it is before the switch.
    pushUndo(ld, clip ? 1 : 0, 0, udcnValueLayerClipping);
  }
  ld->ChangeUnderLyrClip(clip);
  FLastUpdateRect = usedRect(idx);
  return true;
}

bool TPaper::eventReleaseClippingGroup(Integer idx, bool undo) {
  if (!isIndexValid(idx)) return false;
  const Integer base = layerMngr->getClipParent(idx);
  if (!isIndexValid(base)) return false;
  Integer n = layerMngr->countClipMember(base);
  const bool selfClipped = getLayer(base)->isClipped();
  // A bottom entry marked as clipped has nothing below it: the mark goes.
  if (n == 0 && base == 0) {
    getLayer(0)->ChangeUnderLyrClip(false);
    n = layerMngr->countClipMember(0);
  }
  if (undo) {
    eventRecorder->pushEventLayerClippingGroupData(54, idx, Word(n), Cardinal(getLayerCount()), 0);
    pushUndo(TUndoObject(), udcnComplexLayerReleaseClippingGroup, idx, base, selfClipped ? 1 : 0, n,
             TUndoObject(), -1, -1);
  }
  const bool ok = layerMngr->releaseClipGroup(idx);
  if (n > 0) {
    sRect rect{};
    bool found = false;
    for (Integer i = base; i <= base + n && i <= MaxLayerIndex(); ++i) {
      sRect r;
      if (!calcLayerRect(i, &r)) continue;
      if (found) {
        unionRect(rect, r);
      } else {
        rect = r;
        found = true;
      }
    }
    FLastUpdateRect = rect;
  }
  return ok;
}

bool TPaper::eventBindClippingGroupEx(Integer AIndex, Integer AVersion, bool undo) {
  if (!isIndexValid(AIndex)) return false;
  const Integer base = layerMngr->getClipParent(AIndex);
  // A layer clipped onto the bottom of its own set has no group to bind.
  if (!isIndexValid(base) || getLayer(base)->LayerType() == ltSetBegin) return false;
  const Integer n = layerMngr->countClipMember(base);
  if (n == 0) return false;
  std::unique_ptr<CLayerData> merged =
      layerMngr->getBindClippingGroupLayer(AIndex, static_cast<Cardinal>(AVersion));
  if (merged == nullptr) return false;
  merged->Image()->shrinkMemory(true);
  merged->updateMipmapCaches(true);
  merged->updatePreview();
  const Integer from = getLayer(base)->LayerType() == ltSetEnd ? setBeginIndex(base) : base;
  const Integer to = base + n;
  if (from < 0 || to > MaxLayerIndex()) return false;
  CLayerData* mergedLayer = merged.get();
  if (undo) {
    auto taken = std::make_unique<CLayerMngr::TLayerList>();
    for (Integer i = to; i >= from; --i) taken->push_back(layerMngr->popAt(i));
    layerMngr->insertAt(from, std::move(merged));
    layerMngr->renumberIndex();
    if (pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexBindClippingGroupEx,
                 from, AIndex, to, 0, TUndoObject(), FEditMode, emLayerImage))
      taken.release();
    eventRecorder->pushEventLayerClippingGroupData(86, AIndex, Word(n), Cardinal(AVersion), 0);
  } else {
    for (Integer i = to; i >= from; --i) layerMngr->deleteAt(i);
    layerMngr->insertAt(from, std::move(merged));
  }
  layerMngr->renumberIndex();
  layerMngr->chkCurIndex();
  SetEditMode(emLayerImage);
  EventLayerActive(FFlowImage.get(), from, emLayerImage);
  sRect rect;
  FLastUpdateRect = calcLayerRect(mergedLayer->getIndex(), &rect) ? rect : sRect{};
  return true;
}

bool TPaper::eventBindClippingGroup(Integer idx, bool undo) {
  if (!isIndexValid(idx)) return false;
  const Integer base = layerMngr->getClipParent(idx);
  // The older bind knows raster and text layers only; a set or its entries stay.
  if (!isIndexValid(base) || getLayer(base)->isSetEntry()) return false;
  const Integer n = layerMngr->countClipMember(base);
  if (n == 0 || base + n > MaxLayerIndex()) return false;
  for (Integer i = base + 1; i <= base + n; ++i)
    if (getLayer(i)->isSetEntry()) return false;
  try {
    std::unique_ptr<CLayerData> merged = layerMngr->bindClipGroup(base);
    if (merged == nullptr) return false;
    if (undo)
      eventRecorder->pushEventLayerClippingGroupData(55, idx, Word(n), Cardinal(getLayerCount()),
                                                     0);
    // Bottom first.
    auto taken = std::make_unique<CLayerMngr::TLayerList>();
    for (Integer i = base + n; i >= base; --i) taken->insert(taken->begin(), layerMngr->popAt(i));
    merged->updateMipmapCaches(true);
    merged->updatePreview();
    layerMngr->insertAt(base, std::move(merged));
    layerMngr->renumberIndex();
    if (undo &&
        pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexLayerBindClippingGroup,
                 base, n + 1, getLayerCount(), idx, TUndoObject(), -1, -1))
      taken.release();
    layerMngr->chkCurIndex();
    EventLayerActive(FFlowImage.get(), base, emLayerImage);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace vg
