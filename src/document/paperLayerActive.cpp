// The active layer: making a layer active, and the hit test that finds the top layer showing a
// pixel at a paper point.
#include "brush/stroke.h"
#include "document/paper.h"

namespace vg {

void TPaper::EventLayerActive(TFlowImage* AFlow, Integer AIndex, TEditMode AEditMode) {
  activateLayer(AFlow, AIndex, AEditMode, false);
}

void TPaper::activateLayer(TFlowImage* AFlow, Integer AIndex, TEditMode AEditMode,
                           bool AFlowLoaded) {
  // A set is active through its end entry.
  if (const CLayerData* b = getLayer(AIndex); b != nullptr && b->LayerType() == ltSetBegin)
    AIndex = layerMngr->pairIndex(AIndex);
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return;
  layerMngr->setCurIndex(AIndex);
  SetEditMode(ld->HasLayerMask() ? AEditMode : emLayerImage);
  if (TStroke* s = getActiveStroke()) s->switchMaskProtection(ld->MaskProtected(), true);
  deselectLayersExceptActive();
  if (AFlowLoaded && AFlow != nullptr)
    AFlow->SetLoadedFlow(AIndex);
  else
    SetFlow(AFlow, AIndex, true);
}

void TPaper::EventLayerActive(Integer AX, Integer AY, bool& AActive) {
  const Integer idx = getTopLevelLayerIndex(AX, AY);
  AActive = idx >= 0;
  if (AActive) EventLayerActive(FFlowImage.get(), idx, emLayerImage);
}

Integer TPaper::getTopLevelLayerIndex(Integer AX, Integer AY) const {
  Integer hit = -1;
  const Integer n = getLayerCount();
  Integer i = 0;
  while (i < n) {
    const CLayerData* ld = getLayer(i);
    const Integer clipped = layerMngr->countClipMember(i);
    if (!ld->Visible() || ld->Opacity() == 0) {
      // Passed over with what is clipped onto it; a hidden set whole.
      if (ld->LayerType() == ltSetBegin) {
        const Integer e = layerMngr->pairIndex(i);
        if (e > i) i = e;
      }
      i += clipped + 1;
      continue;
    }
    if (ld->isSetEntry()) {
      ++i;
      continue;
    }
    if ((ld->GetMaskedColor(AX, AY) >> 24) != 0) {
      hit = i;
      ++i;
    } else {
      // What is clipped onto a transparent pixel cannot show there.
      i += clipped + 1;
    }
  }
  return hit;
}

}  // namespace vg
