// The few layer operations the document core itself needs: creating a layer, making a layer
// active, filling a layer's alpha, and the opacity and group-level edits the older grouping is
// folded with.
#include <algorithm>

#include "core/exUtils.h"
#include "document/paper.h"

namespace vg {

Integer TPaper::CreateLayer(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                            Integer ATrans, bool AVisible) {
  const Integer idx = std::clamp(AIndex, 0, getLayerCount());
  const CLayerData* at = getLayer(idx);
  const Integer group = at != nullptr ? at->getGroupLevel() : 0;
  const Integer r =
      layerMngr->insertLayer(idx, AWidth, AHeight, AMode, actPaintLevel == PAINT_LEVEL_kX1,
                             static_cast<Byte>(clampInt(ATrans, 0, 255)), AVisible);
  if (r < 0) return -1;
  layerMngr->renumberIndex();
  if (CLayerData* ld = getLayer(r)) ld->setGroupLevel(group);
  chkOldMaskMode(r, AMode);
  return r;
}

void TPaper::EventLayerActive(TFlowImage* AFlow, Integer AIndex, TEditMode AEditMode) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return;
  layerMngr->setCurIndex(AIndex);
  FSelectedLayerIndexList.assign(1, AIndex);
  SetEditMode(AEditMode == emLayerMask && !ld->HasLayerMask() ? emLayerImage : AEditMode);
  if (TStroke* s = getActiveStroke()) s->switchMaskProtection(ld->MaskProtected(), true);
  SetFlow(AFlow, AIndex, true);
}

void TPaper::fillLayerMask(Integer AIndex, Byte AValue) {
  if (CLayerData* ld = getLayer(AIndex)) ld->fillAlpha(AValue);
}

bool TPaper::EventLayerTrans(Integer AIndex, Byte AAlpha, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerTrans(AIndex, AAlpha);
    pushUndo(ld, AAlpha, 0, udcnValueLayerTrans);
  }
  ld->setOpacity(AAlpha);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

bool TPaper::eventLayerGroup(TFlowImage* AFlow, Integer AIndex, bool AIn, bool AUndo) {
  if (getLayer(AIndex) == nullptr) return false;
  if (!(AIn ? layerMngr->canGroupIn(AIndex, true) : layerMngr->canGroupOut(AIndex, true)))
    return false;
  if (AUndo && eventRecorder != nullptr) eventRecorder->pushEventLayerGroup(AIndex, AIn);
  if (!layerMngr->doGroup(AIndex, AIn, true)) return false;
  if (AFlow != nullptr && AIndex == ActiveLayer()) SetFlow(AFlow, AIndex, false);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

}  // namespace vg
