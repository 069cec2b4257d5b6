// What the drawing window, the tool palette and the player read of the selections, and the
// redraw of the selection previews and of the palette's selection view.
#include "document/paper.h"
#include "layers/maskData.h"

namespace vg {

bool TPaper::hasActiveMask() const { return maskHasImage(getActiveMaskData()); }

// The short-circuit matters: md is dereferenced only after hasActiveMask has accepted the same
// active selection.
bool TPaper::hasActiveMaskImage() const {
  const CMaskData* md = getActiveMaskData();
  return hasActiveMask() && md->hasMask();
}

bool TPaper::isActiveMaskExtend() const {
  return FMaskMngr != nullptr && FMaskMngr->hasExtendSize(-1, m_paperSize);
}

Integer TPaper::getActiveMaskIndex() const {
  return FMaskMngr != nullptr ? FMaskMngr->getCurIndex() : -1;
}

CMaskData* TPaper::getMaskData(Integer AIndex) const {
  return FMaskMngr != nullptr ? FMaskMngr->getMask(AIndex) : nullptr;
}

Integer TPaper::getMaskCount() const {
  return FMaskMngr != nullptr ? FMaskMngr->getMaskCount() : 0;
}

Integer TPaper::getViewMaskValue(TPoint APos, Integer ALevel) const {
  return getViewMaskValue(APos.x, APos.y, ALevel);
}

Integer TPaper::getViewMaskValue(Integer AX, Integer AY, Integer ALevel) const {
  return FMaskMngr != nullptr ? FMaskMngr->getMaskValue(AX, AY, ALevel) : 0;
}

// Negative indexes are folded to -1, the active entry. Passing kAllMaskViewEntries (-2) here would
// therefore redraw only the active entry; updateSelectWindowAll is the way to reach them all.
void TPaper::updateSelectWindow(Integer AMaskIndex) {
  if (m_ownerDW != nullptr) m_ownerDW->updateMaskView(AMaskIndex < 0 ? -1 : AMaskIndex);
}

void TPaper::updateSelectWindowAll() {
  if (m_ownerDW != nullptr) m_ownerDW->updateMaskView(kAllMaskViewEntries);
}

void TPaper::updateMaskPreview() {
  if (FMaskMngr != nullptr) FMaskMngr->updatePreviewAll();
  updateSelectWindowAll();
}

// Rebuilds the cached levels and previews without telling the drawing window, unlike
// updateMaskPreview, so a caller that needs the palette redrawn must ask for it separately.
void TPaper::UpdateAllPreview() {
  for (Integer i = 0; i < getLayerCount(); ++i) {
    CLayerData* ld = getLayer(i);
    ld->updateMipmapCaches(true);
    ld->updatePreview();
    if (ld->HasLayerMask() && ld->LayerType() != ltSetBegin) {
      ld->UpdateMaskMipmapCaches();
      ld->UpdateMaskPreview();
    }
  }
  // With no selection manager getMaskCount answers 0, so the body never runs on a null FMaskMngr.
  // Entries without an image are skipped, and the rest get their mipmap refreshed before their
  // preview.
  for (Integer i = 0; i < getMaskCount(); ++i) {
    CMaskData* md = FMaskMngr->getMask(i);
    if (!md->hasMask()) continue;
    md->updateMipmap();
    FMaskMngr->updatePreview(md);
  }
}

}  // namespace vg
