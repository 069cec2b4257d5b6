/*
 * Supplies a selection-based and a constant weight procedure for the kernel context, and the check
 * kernels make before using its pointers and rectangles.
 */
#include "filters/filterParams.h"

#include "layers/maskData.h"

namespace vg {

Cardinal effectMaskSelection(const CMaskData* mask, const TPoint* layerPos, Integer x, Integer y) {
  // Outside its image the selection answers all bits set: nothing is selected there.
  const Cardinal v = mask->getMaskValue(x - layerPos->x, y - layerPos->y);
  return v <= 255 ? v : 0;
}

Cardinal effectMaskNone(const CMaskData*, const TPoint*, Integer, Integer) { return 255; }

bool isValidFlt4Params(const sFlt4Params* p) {
  if (p == nullptr) return false;
  if (p->layerTC == nullptr || p->maskData == nullptr || p->bkupTC == nullptr ||
      p->flowTC == nullptr || p->flowCh == nullptr || p->fnEffectMask == nullptr)
    return false;
  // Emptiness alone is tested; whether dstRect lies inside maskRect or the image remains the
  // caller's concern.
  const sRect& m = p->maskRect;
  const sRect& d = p->dstRect;
  return m.x0 < m.x1 && m.y0 < m.y1 && d.x0 < d.x1 && d.y0 < d.y1;
}

}  // namespace vg
