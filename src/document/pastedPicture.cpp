#include "document/pastedPicture.h"

#include "layers/layerData.h"

namespace vg {

bool TPastedImage::putInto(CLayerData& ALayer, Integer w, Integer h) {
  TPoint at{0, 0};
  sBox box{0, 0, w, h};
  return ALayer.bltFrom(&m_image, &at, &box, 255);
}

}  // namespace vg
