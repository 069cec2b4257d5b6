/*
 * Copies a flat image's box into a layer in one blt and reports it once, only on success.
 */
#include "document/pastedPicture.h"

#include "layers/layerData.h"

namespace vg {

bool TPastedImage::putInto(CLayerData& ALayer, Integer w, Integer h, IPastedBands* ABands) {
  TPoint at{0, 0};
  sBox box{0, 0, w, h};
  if (!ALayer.bltFrom(&m_image, &at, &box, 255)) return false;
  if (ABands != nullptr) ABands->piecePut(TRect{0, 0, w, h});
  return true;
}

}  // namespace vg
