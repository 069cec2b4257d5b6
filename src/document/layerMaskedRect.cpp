/*
 * Bounds the selection in its own image, shifts that rectangle into the layer's image and clips it
 * there; the paper variant shifts the result back.
 */
#include "document/layerMaskedRect.h"

#include "core/exUtils.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/maskData.h"

namespace vg {

bool getLayerMaskedRect(const CLayerData* layer, const CMaskData* sel, sRect& out) {
  out = {0, 0, 0, 0};
  if (layer == nullptr || layer->Image() == nullptr) return false;
  const CBlockVMTC* img = layer->Image();
  const sRect whole{0, 0, img->Width(), img->Height()};
  if (sel == nullptr || !sel->hasMask()) {
    out = whole;
    return whole.x0 < whole.x1 && whole.y0 < whole.y1;
  }
  sRect r;
  if (!sel->Image()->findRect(&r)) return false;
  // Image coordinate is paper plus view position: with layer x 10 and selection x 4, selection
  // column 20 is paper 16, layer 26.
  offsetRect(r, layer->ViewPos().x - sel->viewPos().x, layer->ViewPos().y - sel->viewPos().y);
  const bool res = intersectRect(r, whole);
  out = r;
  return res;
}

bool getLayerMaskedRectLocal(const CLayerData* layer, const CMaskData* sel, sRect& out) {
  const bool res = getLayerMaskedRect(layer, sel, out);
  // Runs after a failure too, so a false result can leave out away from zero.
  if (layer != nullptr) offsetRect(out, -layer->ViewPos().x, -layer->ViewPos().y);
  return res;
}

}  // namespace vg
