// The palette's document lists as the sources of drops on a drawing window: which list a drag
// comes from, the window whose document it shows, and whether the mask list's selected item
// holds a selection; the lists' thumbnail sizes.
#include <QObject>

#include "layers/maskData.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/maskListView.h"
#include "toolpalette/rulerListView.h"
#include "toolpalette/toolForm.h"

namespace vg {

eDropSource TToolForm::dropSourceKind(const QObject* ASource) const {
  if (ASource == nullptr) return dsNone;
  if (ASource == FLstLyr) return dsLayerList;
  if (ASource == FLstMask) return dsMaskList;
  if (ASource == FLstRuler) return dsRulerList;
  return dsNone;
}

TDrawWindow* TToolForm::dropSourceWindow(const QObject* ASource) const {
  switch (dropSourceKind(ASource)) {
    case dsLayerList:
      return FLstLyr->DrawWindow();
    case dsMaskList:
      return FLstMask->DrawWindow();
    case dsRulerList:
      return FLstRuler->DrawWindow();
    default:
      return nullptr;
  }
}

bool TToolForm::selectedMaskExists() const {
  const CMaskData* m = FLstMask != nullptr ? FLstMask->GetSelectItemRef() : nullptr;
  return m != nullptr && m->hasMask();
}

Integer TToolForm::layerPreviewMax() const {
  return FLstLyr != nullptr ? FLstLyr->PreviewMax() : IToolPalette::layerPreviewMax();
}

Integer TToolForm::maskPreviewMax() const {
  return FLstMask != nullptr ? FLstMask->PreviewMax() : IToolPalette::maskPreviewMax();
}

}  // namespace vg
