// Clearing a whole layer, the first generation's whole-layer fill with one colour, and filling
// a layer's whole mask with one value.
#include "core/exUtils.h"
#include "document/paper.h"
#include "document/waitCursor.h"

namespace vg {

namespace {
constexpr Integer kClearCode = 2;
}  // namespace

bool TPaper::EventLayerClear(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  if (!isIndexValid(AIndex)) return false;
  CLayerData* ld = getLayer(AIndex);
  if (ld->LayerType() != ltRaster) return false;
  TWaitCursor wait;
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerCmd(AIndex, AIndex, kClearCode);
    UndoStock(AIndex, udcnImageAll);
  }
  if (AFlow != nullptr) AFlow->SetFlow(AIndex, ld->Image(), false);
  // What was there before is what needs repainting.
  sRect used;
  if (ld->findRect(&used)) {
    const TPoint v = ld->ViewPos();
    FLastUpdateRect = {used.x0 - v.x, used.y0 - v.y, used.x1 - v.x, used.y1 - v.y};
  } else {
    FLastUpdateRect = {0, 0, 0, 0};
  }
  ld->clearImage();
  if (actPaintLevel == PAINT_LEVEL_kX1) {
    // The first generation's alpha is its mask: a cleared layer is opaque.
    fillLayerMask(AIndex, 255);
    FLastUpdateRect = sizeToRect(m_paperSize);
  } else {
    fillLayerMask(AIndex, 0);
  }
  if (AFlow != nullptr) RefreshFlow(AFlow, AIndex, false, false);
  ld->updateMipmapCaches(true);
  ld->updatePreview();
  return true;
}

void TPaper::orgEventLayerFill(TFlowImage* AFlow, Integer AIndex, Cardinal AColor) {
  if (!isIndexValid(AIndex)) return;
  CLayerData* ld = getLayer(AIndex);
  if (AFlow != nullptr) AFlow->SetFlow(AIndex, ld->Image(), false);
  const TStroke* s = m_ownerDW != nullptr ? m_ownerDW->toolStroke() : getActiveStroke();
  const bool protect = s != nullptr && s->isMaskProtected();
  if (actPaintLevel == PAINT_LEVEL_kX1 || !protect)
    ld->Image()->PixelFill(AColor | 0xFF000000u);
  else
    ld->Image()->fillImageAll(AColor);
  if (AFlow != nullptr) RefreshFlow(AFlow, AIndex, false, false);
  ld->updateMipmapCaches(true);
  ld->updatePreview();
  FLastUpdateRect = sizeToRect(m_paperSize);
}

bool TPaper::EventLayermaskFill(TFlowImage* AFlowImage, Integer AIndex, Byte AFillValue,
                                bool AUndo) {
  if (!isIndexValid(AIndex)) return false;
  const CLayerData* ld = getLayer(AIndex);
  if (!ld->HasLayerMask()) return false;
  // The paper's corners in mask coordinates.
  const TPoint v = ld->MaskViewPos();
  const TPointF p0{Single(v.x), Single(v.y)};
  const TPointF p1{Single(v.x + m_paperSize.x), Single(v.y + m_paperSize.y)};
  return eventMaskFillRect(AFlowImage, AIndex, p0, p1, AFillValue, AUndo);
}

}  // namespace vg
