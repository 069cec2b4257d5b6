/*
 * Sets up the area sampler's bounds and neutral colour, either for a flow image seen through a
 * selection or for a plain image.
 */
#include "filters/filterSelectedArea.h"

#include "core/blendTable.h"
#include "core/vtc.h"

namespace vg {

CSelectedAreaSampler::CSelectedAreaSampler(const sFlt4Params& AParam)
    : FParam(AParam),
      FImage(AParam.flowTC),
      FWhole(AParam.fnEffectMask == &effectMaskNone),
      FWidth(AParam.layerTC->Width()),
      FHeight(AParam.layerTC->Height()) {
  // The bounds of CScaleImageFilter: one column and one row past the layer.
  FXLimit = (FWidth + 1) << 16;
  FYLimit = (FHeight + 1) << 16;
  FUndefCol = sBGRA::fromWord((getModeFillColor(FParam.layerMode) & 0x00FFFFFFu) |
                              (FParam.layerPrt ? 0xFF000000u : 0u));
}

CSelectedAreaSampler::CSelectedAreaSampler(const TMTC* AImage)
    : FImage(AImage), FWidth(AImage->Width()), FHeight(AImage->Height()) {
  // The limits are the image's own edges, and the fields not set here keep their defaults, so
  // FWhole stays true.
  FXLimit = FWidth << 16;
  FYLimit = FHeight << 16;
}

}  // namespace vg
