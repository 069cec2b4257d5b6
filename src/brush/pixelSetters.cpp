#include "brush/pixelSetters.h"

namespace vg {

void selectPixelSetters(TPenSurface& ASurface, bool AProtect) {
  ASurface.setPixel1 = &callSetPixel1;
  ASurface.setPixel4 = &callSetPixel4;
  ASurface.finalPut4 = AProtect ? &putPixelStd : &blendPixelAlphaOver;
}

void preparePixelSetters(TPenSurface& ASurface, bool AProtect, bool AKeepPut, Integer AChannelPut) {
  selectPixelSetters(ASurface, AProtect);
  if (!AKeepPut) ASurface.finalPut4 = &putPixelStd;
  if (AChannelPut == 0)
    ASurface.finalPut1 = &putChannelMax;
  else if (AChannelPut == 1)
    ASurface.finalPut1 = &lerpByteInPlace;
}

}  // namespace vg
