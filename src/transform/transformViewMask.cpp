// The view composite while a layer mask (or a layer set's mask) is transformed: the layer's
// pixels stay, each weighted by the transformed mask at its position (the default value where
// the mask brings nothing). Overload 1 reads the layer's own image; overload 2 a given source
// image (a layer set's merged band) whose box also gives the paper position.
#include <algorithm>
#include <cmath>

#include "core/dibCore.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "transform/blockReader.h"
#include "transform/resampleDetail.h"
#include "transform/ripmapSample.h"
#include "transform/samplingKernels.h"
#include "transform/selectTransform.h"
#include "transform/viewDetail.h"

namespace vg {

using namespace resample;
using namespace view;

// Lays the mask's region into level (0, 0) and builds the reduced levels from it. Returns false if
// there are no mask ripmaps; renderMaskTarget then uses the default value everywhere. Needs
// FFirstPoints to be set and region to be in mask coordinates.
bool TSelectTransform::buildMaskRipmapsOf(const CLayerData* ld, const sRect& region) {
  if (!hasRipmaps(rkMask)) return false;
  const Byte def = ld->DefaultMaskValue();
  const TPoint mvp = ld->MaskViewPos();
  Integer nx = 0, ny = 0;
  ripmapLevels(nx, ny);
  CBlockVCH* l0 = maskRipmap(0, 0);
  sBox all{0, 0, l0->Width(), l0->Height()};
  // The default must fill the level before the copy, so that samples near the region's edge blend
  // into the default and not into values of an earlier call.
  l0->fillArea(&all, def);
  const TPoint dpos{region.x0 - mvp.x - static_cast<Integer>(std::trunc(FFirstPoints[mtLeft].x)),
                    region.y0 - mvp.y - static_cast<Integer>(std::trunc(FFirstPoints[mtTop].y))};
  TPoint at = dpos;
  sBox rb = rectToBox(region);
  l0->copyArea(ld->LayerMask(), &at, &rb, false);
  buildMaskRipmaps(nx, ny,
                   {dpos.x, dpos.y, dpos.x + region.x1 - region.x0, dpos.y + region.y1 - region.y0},
                   def);
  return true;
}

// Draws each pixel of the box with its own colour and with its alpha scaled by the transformed
// mask. The caller must hold FPaperLayoutLock, pass a layer that has a mask, and clear
// FStopMergeFlag afterwards.
void TSelectTransform::renderMaskTarget(TMTC* ADstImage, const TMaskSource& src, CLayerData* ld,
                                        TPoint pos, const sBox& box, Integer L, Cardinal w0,
                                        fptrPixelPut4core f) {
  const CBlockVCH* mask = ld->LayerMask();
  const Byte def = ld->DefaultMaskValue();
  const TPoint mvp = ld->MaskViewPos();
  // The region of the mask's own values; a mask equal to its default everywhere has none and
  // is seen through that default.
  sRect region{};
  // With wholeMask the region is the mask's full extent, without a search. Otherwise findRect
  // looks for values that differ from def, and if it finds none each pixel is weighted by def.
  const bool hasRegion = src.wholeMask ? (region = {0, 0, mask->Width(), mask->Height()}, true)
                                       : mask->findRect(&region, def);
  TChannelReader reader(mask);
  const TToneRead tone(ld);
  const Integer stride = ADstImage->getSkipLineSize();
  const eMappingMethod mapping = viewMappingType();
  const TTransformInfo* info = nullptr;
  bool ripmap = false;
  TPoint first64{};
  if (mapping == mmNearestNeighbor) {
    if (!ensurePaperCentres(L)) return;
    info = FTransformInfoArray.data.get();
  } else {
    // Both other mappings go through the ripmaps here and are drawn at level 0; at another level
    // the destination stays untouched.
    if (L != 0 || !ensurePaperRecords()) return;
    info = FTransformInfoArray.data.get();
    // If this is false, neither branch in the loop applies and m keeps the default.
    ripmap = hasRegion && buildMaskRipmapsOf(ld, region);
    first64 = {resample::times64(floorPos(FFirstPoints[mtTopLeft].x)),
               resample::times64(floorPos(FFirstPoints[mtTopLeft].y))};
  }
  const sRect region64{resample::times64(region.x0), resample::times64(region.y0),
                       resample::times64(region.x1), resample::times64(region.y1)};
  psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
  for (Integer j = 0; j < box.h; ++j, row += stride) {
    psBGRA d = row;
    for (Integer i = 0; i < box.w; ++i, ++d) {
      const Integer x = src.paperX + i, y = src.paperY + j;
      sBGRA c = src.pixel(box.x + i, box.y + j, x, y, L);
      Byte m = def;
      // The paper position can lie outside the paper, because a given source image is clipped to
      // its own size. Such a pixel has no entry in the array and keeps the default mask value.
      const TTransformInfo* t = x >= 0 && y >= 0 && x < FPaperSize.x && y < FPaperSize.y
                                    ? info + std::ptrdiff_t(y) * FPaperSize.x + x
                                    : nullptr;
      if (hasRegion && t != nullptr && hasSource(*t)) {
        const TPoint ctr = t->tiTransformCenter;
        if (!ripmap && mapping == mmNearestNeighbor) {
          // From 1/64 paper units to a mask pixel: a centre of 650 with mvp.x = 5 reads mask
          // column 15.
          const TPoint mp{(ctr.x >> 6) + mvp.x, (ctr.y >> 6) + mvp.y};
          if (isPointInRect(region, mp)) m = static_cast<Byte>(reader.get(mp.x, mp.y));
        } else if (ripmap) {
          const std::int64_t cx = ctr.x + std::int64_t(mvp.x) * 64;
          const std::int64_t cy = ctr.y + std::int64_t(mvp.y) * 64;
          if (region64.x0 <= cx && cx < region64.x1 && region64.y0 <= cy && cy < region64.y1) {
            const TRipmapChoice ch = chooseRipmap(*t, FXRipmapCount, FYRipmapCount);
            // ctr stays in paper coordinates here, as first64 does; the mask's view position
            // served just for the region test.
            m = sampleRipmapByte(ch, ctr, first64, def,
                                 [this](Byte& o, Integer a, Integer b, TPoint p) {
                                   getBilinearChannelValue(o, *maskRipmap(a, b), p);
                                 });
          }
        }
      }
      // A pixel whose alpha comes to 0 is still handed to the kernel, with weight 0, unlike in
      // TransformLayer.
      const Byte a = tone.apply(static_cast<Byte>(mul255(c.a, m)), x, y, L);
      c.a = a;
      f(d, c.word(), mul255(w0, a));
    }
  }
}

void TSelectTransform::TransformLayerMask(TMTC* ADstImage, CLayerData* ASrcLayer,
                                          const TPoint* ADstPos, const sBox* APaperBox,
                                          Integer AImageIndex, Cardinal AOpacity,
                                          fptrPixelPut4core ABltFunction) {
  TPoint pos = *ADstPos;
  sBox box = *APaperBox;
  if (!clipBltBox(ADstImage->size(), FPaperSize, pos, box)) return;
  const Cardinal w0 = opacityWeight(ASrcLayer, AOpacity);
  // renderMaskTarget uses the mask without testing it, so a layer without one must end here.
  if (w0 == 0 || ASrcLayer->LayerMask() == nullptr || ASrcLayer->Image() == nullptr) return;
  std::lock_guard<std::mutex> lock(FPaperLayoutLock);
  TImageReader pixels(ASrcLayer->Image());
  // The box must be clipped already, since its corner becomes the paper position. src refers to
  // pixels, which therefore has to live until the drawing ends.
  const TMaskSource src = layerPixels(ASrcLayer, box, pixels);
  renderMaskTarget(ADstImage, src, ASrcLayer, pos, box, AImageIndex, w0, ABltFunction);
  FStopMergeFlag = false;
}

void TSelectTransform::TransformLayerMask(TMTC* ADstImage, const TMTC* ASrcImage,
                                          CLayerData* ASrcLayer, const TPoint* ADstPos,
                                          const sBox* ASrcBox, Integer AImageIndex,
                                          Cardinal AOpacity, fptrPixelPut4core ABltFunction) {
  TPoint pos = *ADstPos;
  sBox box = *ASrcBox;
  // The box is clipped to the source image and not to the paper, so renderMaskTarget checks the
  // paper's bounds for each pixel.
  if (!clipBltBox(ADstImage->size(), ASrcImage->size(), pos, box)) return;
  const Cardinal w0 = opacityWeight(ASrcLayer, AOpacity);
  if (w0 == 0 || ASrcLayer->LayerMask() == nullptr) return;
  std::lock_guard<std::mutex> lock(FPaperLayoutLock);
  // The clipped destination position serves as the paper position of the first pixel.
  const TMaskSource src = imagePixels(ASrcImage, pos);
  renderMaskTarget(ADstImage, src, ASrcLayer, pos, box, AImageIndex, w0, ABltFunction);
  FStopMergeFlag = false;
}

}  // namespace vg
