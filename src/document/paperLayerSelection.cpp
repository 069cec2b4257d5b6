// The list of selected layers (indices; a set stands there by its end entry), the queries the
// layer commands ask about it, the opacity backup of the opacity field, and the transparency
// lock of one layer.
#include <algorithm>

#include "brush/stroke.h"
#include "document/paper.h"

namespace vg {

// An empty selection answers true, while an index that no longer names a layer answers false.
bool TPaper::CanSelectedLayersMaskProtect() const {
  return std::all_of(FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(),
                     [this](Integer i) {
                       const CLayerData* ld = getLayer(i);
                       return ld != nullptr && ld->LayerType() == ltRaster;
                     });
}

// Only the entry selected first is asked, so a mixed selection shows that entry's state. An empty
// selection answers false, unlike the all_of queries here.
bool TPaper::SelectedLayersIsProtectedMask() const {
  if (FSelectedLayerIndexList.empty()) return false;
  const CLayerData* ld = getLayer(FSelectedLayerIndexList.front());
  return ld != nullptr && ld->MaskProtected();
}

bool TPaper::SelectedLayer(Integer AIndex) const {
  return std::find(FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(), AIndex) !=
         FSelectedLayerIndexList.end();
}

// The list keeps the order of selection and holds no index twice. Begin entries are refused
// because a set is listed by its end entry. The edit mode changes only when an entry is really
// added.
void TPaper::selectLayer(Integer AIndex) {
  const CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || SelectedLayer(AIndex) || ld->LayerType() == ltSetBegin) return;
  FSelectedLayerIndexList.push_back(AIndex);
  SetEditMode(emLayerImage);
}

// Both ends are included and may come in either order: (5, 2) tries 2, 3, 4 and 5. selectLayer
// passes over begin entries and those already selected.
void TPaper::selectLayers(Integer ABeginIndex, Integer AEndIndex) {
  if (AEndIndex < ABeginIndex) std::swap(ABeginIndex, AEndIndex);
  for (Integer i = ABeginIndex; i <= AEndIndex; ++i) selectLayer(i);
}

void TPaper::deselectLayer(Integer AIndex) {
  // The active layer stays selected; deselectAllLayers is the one that drops it too.
  if (AIndex == ActiveLayer()) return;
  auto& l = FSelectedLayerIndexList;
  l.erase(std::remove(l.begin(), l.end(), AIndex), l.end());
}

void TPaper::deselectAllLayers() { FSelectedLayerIndexList.clear(); }

void TPaper::deselectLayersExceptActive() { FSelectedLayerIndexList.assign(1, ActiveLayer()); }

bool TPaper::SelectedLayersIsCliped() const {
  return std::all_of(FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(),
                     [this](Integer i) {
                       const CLayerData* ld = getLayer(i);
                       return ld != nullptr && ld->isClipped();
                     });
}

// A layer counts as locked by its own flag or through a locked set around it.
bool TPaper::SelectedLayersIsLocked() const {
  return std::all_of(
      FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(), [this](Integer i) {
        const CLayerData* ld = getLayer(i);
        return ld != nullptr && (ld->Locked() || layerMngr->isParentLayersetLocked(i));
      });
}

bool TPaper::CanMoveSelectedLayers(Integer ADstIndex) const {
  if (SelectedMultipleLayers()) {
    for (const Integer e : FSelectedLayerIndexList) {
      const CLayerData* ld = getLayer(e);
      if (ld == nullptr || ld->LayerType() != ltSetEnd) continue;
      // For a set at 2 to 5 the destinations 3, 4 and 5 are refused, while 2 and 6 pass this test.
      const Integer b = layerMngr->pairIndex(e);
      // A set cannot move into itself.
      if (b >= 0 && b + 1 <= ADstIndex && ADstIndex <= e) return false;
    }
    if (ADstIndex == 0 || ADstIndex == MaxLayerIndex()) return !SelectedLayer(ADstIndex);
    // Between the ends, a destination is refused only when the entries on both sides of it are
    // selected.
    return !(SelectedLayer(ADstIndex) && SelectedLayer(ADstIndex - 1));
  }
  const Integer act = ActiveLayer();
  const CLayerData* ld = getLayer(act);
  if (ld == nullptr) return true;
  switch (ld->LayerType()) {
    case ltRaster:
    case ltText:
      // Both leave the layer where it is.
      return ADstIndex != act && ADstIndex != act + 1;
    case ltSetEnd:
      return layerMngr->CanMoveLayerset(ADstIndex, act);
    default:
      return true;
  }
}

void TPaper::BackupAllLayersOpacity() {
  FTemporaryOpacityList.clear();
  for (Integer i = 0; i < getLayerCount(); ++i)
    FTemporaryOpacityList.push_back(getLayer(i)->Opacity());
}

void TPaper::RestoreAllLayersOpacity() {
  // A backup of another layer count names other layers: nothing is restored and it is dropped.
  if (static_cast<Integer>(FTemporaryOpacityList.size()) == getLayerCount())
    for (Integer i = 0; i < getLayerCount(); ++i)
      getLayer(i)->setOpacity(static_cast<Byte>(FTemporaryOpacityList[static_cast<size_t>(i)]));
  // Dropped after a restore as well, so one backup is applied at most once.
  FTemporaryOpacityList.clear();
}

// A negative index means the active layer. A negative value toggles the flag, 0 clears it and a
// positive one sets it.
bool TPaper::eventLayerMaskProtected(Integer AIndex, Integer AValue, bool AUndo) {
  const Integer idx = AIndex < 0 ? ActiveLayer() : AIndex;
  CLayerData* ld = getLayer(idx);
  if (ld == nullptr) return false;
  const bool flag = AValue < 0 ? !ld->MaskProtected() : AValue > 0;
  if (AUndo) {
    // The event gets the resolved index and flag, so a replay depends neither on the active layer
    // nor on the former flag. Both records are written before the flag changes.
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerMaskProtected(idx, flag);
    pushUndo(ld, flag ? 1 : 0, 0, udcnValueLayerMaskProtected);
  }
  ld->setMaskProtected(flag);
  if (TStroke* s = getActiveStroke()) s->switchMaskProtection(flag, true);
  return true;
}

}  // namespace vg
