// The transparency lock of one layer and of the selected layers, and the queries the layer
// commands ask about the selection.
#include <algorithm>

#include "brush/stroke.h"
#include "document/paper.h"

namespace vg {

bool TPaper::CanSelectedLayersMaskProtect() const {
  return std::all_of(FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(),
                     [this](Integer i) {
                       const CLayerData* ld = getLayer(i);
                       return ld != nullptr && ld->LayerType() == ltRaster;
                     });
}

bool TPaper::SelectedLayersIsProtectedMask() const {
  if (FSelectedLayerIndexList.empty()) return false;
  const CLayerData* ld = getLayer(FSelectedLayerIndexList.front());
  return ld != nullptr && ld->MaskProtected();
}

bool TPaper::eventLayerMaskProtected(Integer AIndex, Integer AValue, bool AUndo) {
  const Integer idx = AIndex < 0 ? ActiveLayer() : AIndex;
  CLayerData* ld = getLayer(idx);
  if (ld == nullptr) return false;
  const bool flag = AValue < 0 ? !ld->MaskProtected() : AValue > 0;
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerMaskProtected(idx, flag);
    pushUndo(ld, flag ? 1 : 0, 0, udcnValueLayerMaskProtected);
  }
  ld->setMaskProtected(flag);
  if (TStroke* s = getActiveStroke()) s->switchMaskProtection(flag, true);
  return true;
}

bool TPaper::ProtectLayers(bool AProtect, bool AUndo) {
  return EventMultipleLayersMaskProtect(FSelectedLayerIndexList, AProtect, AUndo);
}

// The undo manager has no handler for the records of several layers yet: the change is made
// without a record (a record that cannot be undone would stop every undo behind it).
bool TPaper::EventMultipleLayersMaskProtect(const std::vector<Integer>& AIndexList, bool AProtect,
                                            bool) {
  for (const Integer i : AIndexList) {
    CLayerData* ld = getLayer(i);
    if (ld != nullptr && ld->LayerType() == ltRaster) ld->setMaskProtected(AProtect);
  }
  if (TStroke* s = getActiveStroke()) {
    const CLayerData* act = getLayer(ActiveLayer());
    s->switchMaskProtection(act != nullptr && act->MaskProtected(), true);
  }
  return true;
}

}  // namespace vg
