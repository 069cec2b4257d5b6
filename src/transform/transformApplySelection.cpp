// Applying a free transform to the selected part of a layer image or of a layer mask: one
// destination holds the rest of the layer (the selected part removed) with the transformed
// part laid over it. The current generation by area average or from ripmap pyramids; the first
// generation (processing version 0) by area average only.
#include <algorithm>
#include <cmath>

#include "core/blendKernels.h"
#include "core/boxAverage.h"
#include "core/channel.h"
#include "core/pixelPut.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "transform/blockReader.h"
#include "transform/resampleDetail.h"
#include "transform/ripmapSample.h"
#include "transform/samplingKernels.h"
#include "transform/selectTransform.h"

namespace vg {

using namespace resample;

namespace {

// A's share of a pixel left behind under selection value s.
inline Byte restAlpha(Byte a, Cardinal s) { return static_cast<Byte>(mul255(a, 255u - s)); }
// The rest of a mask value m with default d under selection value s.
inline Byte restMask(Cardinal m, Cardinal d, Cardinal s) {
  // Multiplying by 32897 and shifting by 23 divides by 255, rounding down, without a division; the
  // sum is at most 255 * 255, so the product still fits 32 bits. With m = 200, d = 0 and s = 128
  // the sum is 25400 and the result 99.
  return static_cast<Byte>(((m * (255u - s) + d * s) * 32897u) >> 23);
}

// Both images hold the footprint (right and bottom may reach the last edge).
bool footprintInside(const TRect& b, sSize size) {
  // The footprint is in 64ths of a pixel, hence the factor 64: for an image 100 pixels wide, x1 =
  // 6400 passes and 6401 fails.
  return b.x0 >= 0 && b.y0 >= 0 && b.x1 <= size.x * 64 && b.y1 <= size.y * 64;
}

// The image is kept between calls and resized only when the size differs, so old pixels can
// survive in it and the caller has to clear it before use. On false the callers give up before
// drawing the transformed part.
bool growTo(std::unique_ptr<TMTC>& im, sSize s) {
  if (im == nullptr) im = std::make_unique<TMTC>();
  if (im->Width() == s.x && im->Height() == s.y) return true;
  return im->Resize(s.x, s.y);
}
bool growTo(std::unique_ptr<TChannel>& ch, sSize s) {
  if (ch == nullptr) ch = std::make_unique<TChannel>();
  if (ch->Width() == s.x && ch->Height() == s.y) return true;
  return ch->Resize(s.x, s.y);
}

}  // namespace

// By area average, the rest goes into the destination first and the transformed pixels are mixed
// over it; by ripmaps, each pixel is finished in a local value and then stored. Adding the shift
// to a destination coordinate gives the paper coordinate at level AImageIndex; adding the layer's
// or the selection's own origin to that gives the place in its store.
void TSelectTransform::CopyTransformImageWithSelection(TMTC* ADstImage, CLayerData* ASrcLayer,
                                                       const sBox* ADstBox, Integer AShiftX,
                                                       Integer AShiftY, Integer AImageIndex) {
  if (ADstImage == nullptr || ASrcLayer == nullptr || ADstBox == nullptr ||
      ASrcLayer->Image() == nullptr || FBaseMask == nullptr || FBaseMask->Image() == nullptr ||
      AImageIndex < 0 || AImageIndex > 4)
    return;
  // This branch comes before any clipping because the first generation clips the box for itself.
  if (FTransformProcVersion == 0) {
    copyWithSelectionFirstGeneration(ADstImage, ASrcLayer, ADstBox, AShiftX, AShiftY, AImageIndex);
    return;
  }
  const Integer L = AImageIndex;
  sBox box = *ADstBox;
  if (!clipBoxToSize(box, ADstImage->size())) return;
  const CBlockVCH* sel = FBaseMask->Image();
  const TPoint view = FBaseMask->viewPos();

  if (FMappingType == mmIntegration) {
    // The frame's rectangle is moved by the negative shift, since the pass below walks destination
    // pixels and adds the shift again where paper coordinates are needed.
    sRect R = cornerRect(FViewPoints, L);
    offsetRect(R, -AShiftX, -AShiftY);
    const CBlockVMTC* image = ASrcLayer->Images(L);
    const CBlockVCH* selL = FBaseMask->getMaskImage(L);
    if (image == nullptr || selL == nullptr) return;
    const TPoint origin{ASrcLayer->GetMipmapOriginX(L), ASrcLayer->GetMipmapOriginY(L)};
    const TPoint viewL{FBaseMask->getViewX(L), FBaseMask->getViewY(L)};
    // The rest: the layer, then its alpha cut by the selection over the source rectangle.
    {
      TPoint at = box.pos();
      sBox sb{box.x + AShiftX + origin.x, box.y + AShiftY + origin.y, box.w, box.h};
      image->bltToEx(ADstImage, &at, &sb, 255, putPixelCopy);
      const Single s = static_cast<Single>(1 << L);
      // Rounding outward takes in pixels the source rectangle only partly covers. At level 2, s is
      // 4, so a source from 10 to 21 gives 2.5 and 5.25, which become 2 and 6.
      sRect src{floorPos(FFirstPoints[mtTopLeft].x / s), floorPos(FFirstPoints[mtTopLeft].y / s),
                positionToInt(std::ceil(FFirstPoints[mtBottomRight].x / s)),
                positionToInt(std::ceil(FFirstPoints[mtBottomRight].y / s))};
      offsetRect(src, -AShiftX, -AShiftY);
      if (clipRectToSize(src, ADstImage->size())) {
        TPoint dp = src.p0();
        sBox cut{src.x0 + AShiftX + viewL.x, src.y0 + AShiftY + viewL.y, src.x1 - src.x0,
                 src.y1 - src.y0};
        selL->effectToAlphaChannel(ADstImage, &dp, &cut, true);
      }
    }
    // The layer and the selection in destination coordinates.
    if (!growTo(FBaseImage, ADstImage->size()) || !growTo(FSplitSelection, ADstImage->size()))
      return;
    // Both buffers are cleared because the copies below need not cover them, and a buffer of
    // unchanged size still holds the last call's pixels.
    FBaseImage->fillAll(0);
    FSplitSelection->PixelFill(0);
    {
      // The offset is the inverse of the one used for the box above. With origin 5 and shift 10,
      // layer pixel 15 lands on buffer pixel 0, so the buffer shares the destination's
      // coordinates.
      TPoint at{-origin.x - AShiftX, -origin.y - AShiftY};
      sBox all{0, 0, image->Width(), image->Height()};
      image->bltToEx(FBaseImage.get(), &at, &all, 255, putPixelCopy);
      TPoint at2{-viewL.x - AShiftX, -viewL.y - AShiftY};
      sBox all2{0, 0, selL->Width(), selL->Height()};
      selL->copyTo(FSplitSelection.get(), &at2, &all2, false);
    }
    if (!ensureRectGrid(L)) return;
    const Single s = static_cast<Single>(1 << L);
    // Unlike the rounded rectangle used for the cut, this one keeps its fractions, in paper
    // coordinates of level L, for gridFootprint.
    const sFRect src{FFirstPoints[mtTopLeft].x / s, FFirstPoints[mtTopLeft].y / s,
                     FFirstPoints[mtBottomRight].x / s, FFirstPoints[mtBottomRight].y / s};
    const TMappingArray<TPointF>& G = FAllCalcPosArray;
    // Clipping R to the destination keeps the row pointer below inside the image.
    if (!intersectRect(R, sizeToRect(ADstImage->size()))) return;
    for (Integer y = R.y0; y < R.y1; ++y) {
      psBGRA out = ADstImage->seekPixel(R.x0, y);
      for (Integer x = R.x0; x < R.x1; ++x, ++out) {
        sFRect F;
        Single A0 = 0, A1 = 0;
        // The grid is asked in paper coordinates, so the shift is added. Without a footprint the
        // pixel keeps the rest already stored there.
        if (!gridFootprint(G, x + AShiftX, y + AShiftY, src, F, A0, A1)) continue;
        // The shift is taken off again because FBaseImage is aligned with the destination; the
        // result is in 64ths of a pixel.
        const TRect b = footprint64(F, static_cast<Single>(AShiftX), static_cast<Single>(AShiftY));
        if (!footprintInside(b, FBaseImage->size())) continue;
        sBGRA c{0, 0, 0, 0};
        // The selection buffer takes part in the average, so the selection limits what is moved.
        // The averaged alpha is then adjusted with A0 and A1 before it serves as the mixing
        // weight.
        averageBoxWithMask64(&c, FBaseImage.get(), FSplitSelection.get(), &b);
        c.a = partAlpha(c.a, A0, A1);
        mixPixelStd(out, c.word(), c.a);
      }
    }
    return;
  }
  // The ripmap path works at level 0 only; any other mapping type or level leaves the destination
  // as it was.
  if (FMappingType != mmAnisotropic || L != 0) return;

  // Ripmap path, paper coordinates.
  const TPoint vp = ASrcLayer->ViewPos();
  // Here R stays in paper coordinates, without the shift, because the loops below compute paper x
  // and y for each pixel.
  const sRect R = cornerRect(snapViewPoints(), 0);
  // These checks come before the first write, so without records or image ripmaps the destination
  // is not touched.
  if (!ensureRectRecords() || !hasRipmaps(rkImage)) return;
  buildSelectionPyramids(ASrcLayer, true, false);
  const sRect first = firstRect(FFirstPoints);
  // Sample centres are in 64ths of a pixel, so the source rectangle is scaled to match: an edge at
  // 10 becomes 640.
  const sRect first64{resample::times64(first.x0), resample::times64(first.y0),
                      resample::times64(first.x1), resample::times64(first.y1)};
  const TPoint f64{first64.x0, first64.y0};
  TImageReader pixels(ASrcLayer->Image());
  TChannelReader selection(sel);
  for (Integer j = 0; j < box.h; ++j) {
    psBGRA out = ADstImage->seekPixel(box.x, box.y + j);
    const Integer y = box.y + j + AShiftY;
    for (Integer i = 0; i < box.w; ++i, ++out) {
      const Integer x = box.x + i + AShiftX;
      const SBlockPack* lb = pixels.block(x + vp.x, y + vp.y);
      const SBlockPack* sb = selection.block(x + view.x, y + view.y);
      const bool inR = isPointInRect(R, {x, y});
      // With no layer block outside R there is nothing to write and the destination pixel stays.
      // Inside R the work goes on, since the transformed part can land where the layer is empty.
      if (!inR && lb == nullptr) continue;
      // A missing block counts as transparent white, so mixing starts from alpha 0.
      sBGRA rest =
          sBGRA::fromWord(lb != nullptr ? pixels.valueIn(lb, x + vp.x, y + vp.y) : 0x00FFFFFFu);
      // Only the alpha is cut: selection value 255 leaves alpha 0 and the colour unchanged. Where
      // the selection has no block the layer pixel stays whole.
      if (sb != nullptr) rest.a = restAlpha(rest.a, selection.valueIn(sb, x + view.x, y + view.y));
      if (inR) {
        const TTransformInfo* t = rectRecord(FAllTransformInfoArray, x, y);
        // A pixel whose record has no source, or whose centre falls outside the source rectangle,
        // shows the rest alone.
        if (t != nullptr && hasSource(*t) && isPointInRect(first64, t->tiTransformCenter)) {
          const TRipmapChoice ch = chooseRipmap(*t, FXRipmapCount, FYRipmapCount);
          const sBGRA moved = sampleRipmapColor(ch, t->tiTransformCenter, f64,
                                                [this](sBGRA& o, Integer a, Integer b, TPoint p) {
                                                  getColor4x4(o, *imageRipmap(a, b), p);
                                                });
          mixPixelStd(&rest, moved.word(), moved.a);
        }
      }
      *out = rest;
    }
    // The flag is looked at after each row, so a stop leaves the rows below unwritten.
    if (FStopMergeFlag.load()) return;
  }
}

// The layer is cropped to the rectangle findRect reports and copied to FBaseImage, with the
// matching selection in FSplitSelection. Each pixel is then put together from those two buffers:
// the cut layer first, the averaged transformed part over it. The result replaces the destination
// pixel.
void TSelectTransform::copyWithSelectionFirstGeneration(TMTC* ADstImage, CLayerData* ASrcLayer,
                                                        const sBox* ADstBox, Integer AShiftX,
                                                        Integer AShiftY, Integer L) {
  sBox box = *ADstBox;
  if (!clipBoxToSize(box, ADstImage->size())) return;
  sRect R = cornerRect(FViewPoints, L);
  offsetRect(R, -AShiftX, -AShiftY);
  const CBlockVMTC* image = ASrcLayer->Images(L);
  const CBlockVCH* selL = FBaseMask->getMaskImage(L);
  if (image == nullptr || selL == nullptr) return;
  sRect found;
  const bool any = L == 0 ? ASrcLayer->findRect(&found) : image->findRect(&found);
  const TPoint origin{ASrcLayer->GetMipmapOriginX(L), ASrcLayer->GetMipmapOriginY(L)};
  const TPoint viewL{FBaseMask->getViewX(L), FBaseMask->getViewY(L)};
  // A layer without content still gets buffers of 1 by 1. The tests of any below keep them and src
  // unread, and the pass writes transparent white.
  const sSize need = any ? rectSize(found) : sSize{1, 1};
  if (!growTo(FBaseImage, need) || !growTo(FSplitSelection, need)) return;
  FBaseImage->fillAll(0);
  FSplitSelection->PixelFill(0);
  // Taking off the origin turns the found rectangle from store into paper coordinates, the system
  // in which the grid and the shifted pixels are compared.
  const sFRect src{Single(found.x0 - origin.x), Single(found.y0 - origin.y),
                   Single(found.x1 - origin.x), Single(found.y1 - origin.y)};
  if (any) {
    TPoint at{0, 0};
    sBox fb = rectToBox(found);
    image->CopyToEx(FBaseImage.get(), &at, &fb);
    // This lines the selection up with the cropped layer. With origin 2, selection view 5 and
    // found.x0 = 10, selection pixel 13 lands on 2 - 5 + 13 - 10 = 0; it and layer pixel 10 both
    // lie at paper 8.
    TPoint at2{origin.x - viewL.x, origin.y - viewL.y};
    sBox fb2 = rectToBox(found);
    selL->copyTo(FSplitSelection.get(), &at2, &fb2, false);
  }
  if (!ensureRectGrid(L)) return;
  // Only area average at level 0 writes pixels here; for other cases the buffers and the grid have
  // been refreshed but the destination is unchanged.
  if (FMappingType != mmIntegration || L != 0) return;
  const TMappingArray<TPointF>& G = FAllCalcPosArray;
  // The pass starts at the destination's first pixel; only the box's size counts.
  for (Integer y = 0; y < box.h; ++y) {
    psBGRA out = ADstImage->seekPixel(0, y);
    for (Integer x = 0; x < box.w; ++x, ++out) {
      sBGRA px = sBGRA::fromWord(0x00FFFFFFu);
      const Single fx = static_cast<Single>(x + AShiftX), fy = static_cast<Single>(y + AShiftY);
      if (any && isFPointInFRect(src, fx, fy)) {
        // The buffer starts at src.x0, so with x = 3, shift 10 and src.x0 = 8 the pixel is read
        // from column 5.
        const Integer bx = floorPos(static_cast<Single>(x) - src.x0 + static_cast<Single>(AShiftX));
        const Integer by = floorPos(static_cast<Single>(y) - src.y0 + static_cast<Single>(AShiftY));
        px = *FBaseImage->seekPixel(bx, by);
        px.a = restAlpha(px.a, *FSplitSelection->at(bx, by));
      }
      sFRect F;
      Single A0 = 0, A1 = 0;
      // R is in destination coordinates and is tested with x and y as they are, while the grid and
      // src are in paper coordinates and need the shift.
      if (any && isPointInRect(R, {x, y}) &&
          gridFootprint(G, x + AShiftX, y + AShiftY, src, F, A0, A1)) {
        // The offset is the corner of src, not the shift as in the current generation, because
        // this buffer begins at the found rectangle.
        const TRect b = footprint64(F, src.x0, src.y0);
        if (footprintInside(b, FBaseImage->size())) {
          sBGRA c{0, 0, 0, 0};
          averageBoxWithMask64(&c, FBaseImage.get(), FSplitSelection.get(), &b);
          c.a = partAlpha(c.a, A0, A1);
          mixPixelStd(&px, c.word(), c.a);
        }
      }
      *out = px;
    }
  }
}

// Each mask value is first drawn towards the default by the selection, then mixed with the
// transformed mask value by the transformed selection. Area average has no branch of its own here:
// every mapping type except nearest neighbour goes through the ripmaps.
void TSelectTransform::CopyTransformMaskWithSelection(TChannel* ADstImage, CLayerData* ASrcLayer,
                                                      const sBox* ADstBox, Integer AShiftX,
                                                      Integer AShiftY, Integer AImageIndex) {
  if (ADstImage == nullptr || ASrcLayer == nullptr || ADstBox == nullptr ||
      !ASrcLayer->HasLayerMask() || ASrcLayer->LayerMask() == nullptr || FBaseMask == nullptr ||
      FBaseMask->Image() == nullptr)
    return;
  if (FMappingType == mmNearestNeighbor || AImageIndex != 0) return;
  sBox box = *ADstBox;
  if (!clipBoxToSize(box, ADstImage->size())) return;
  const CBlockVCH* mask = ASrcLayer->LayerMask();
  const CBlockVCH* sel = FBaseMask->Image();
  const TPoint mvp = ASrcLayer->MaskViewPos();
  const TPoint view = FBaseMask->viewPos();
  const Byte def = ASrcLayer->DefaultMaskValue();
  sRect any;
  // A mask with no found rectangle ends the call with the destination unchanged; the rectangle
  // itself is not used further.
  if (!ASrcLayer->findMaskRect(&any)) return;
  const sRect R = cornerRect(snapViewPoints(), 0);
  if (!ensureRectRecords()) return;
  // The pyramids are rebuilt whether or not the mask is enabled: the pass below reads them.
  buildSelectionPyramids(ASrcLayer, false, true);
  // Both pyramids are needed, one for the value and one for its weight. If either is missing, the
  // pass still writes the rest.
  const bool pyramids = hasRipmaps(rkMask) && hasRipmaps(rkSelection);
  const sRect first = firstRect(FFirstPoints);
  const sRect first64{resample::times64(first.x0), resample::times64(first.y0),
                      resample::times64(first.x1), resample::times64(first.y1)};
  const TPoint f64{first64.x0, first64.y0};
  TChannelReader masks(mask), selection(sel);
  for (Integer j = 0; j < box.h; ++j) {
    PByte out = ADstImage->at(box.x, box.y + j);
    const Integer y = box.y + j + AShiftY;
    for (Integer i = 0; i < box.w; ++i, ++out) {
      const Integer x = box.x + i + AShiftX;
      const SBlockPack* mb = masks.block(x + mvp.x, y + mvp.y);
      // Where the mask has no block the destination byte is left as it is, inside R too, so the
      // caller's earlier content shows there.
      if (mb == nullptr) continue;
      const Cardinal m = masks.valueIn(mb, x + mvp.x, y + mvp.y);
      const SBlockPack* sb = selection.block(x + view.x, y + view.y);
      // A fully selected pixel falls back to the default: m = 200 with default 255 and selection
      // 255 gives 255.
      const Byte rest =
          sb != nullptr ? restMask(m, def, selection.valueIn(sb, x + view.x, y + view.y)) : Byte(m);
      if (!isPointInRect(R, {x, y})) {
        *out = rest;
        continue;
      }
      const TTransformInfo* t = rectRecord(FAllTransformInfoArray, x, y);
      if (!pyramids || t == nullptr || !hasSource(*t) ||
          !isPointInRect(first64, t->tiTransformCenter)) {
        *out = rest;
        continue;
      }
      // One choice and one centre serve both samples, so the mask value and its weight come from
      // the same source place.
      const TRipmapChoice ch = chooseRipmap(*t, FXRipmapCount, FYRipmapCount);
      const TPoint c = t->tiTransformCenter;
      const Byte mv =
          sampleRipmapByte(ch, c, f64, 0, [this, def](Byte& o, Integer a, Integer b, TPoint p) {
            getChannelValue4x4(o, *maskRipmap(a, b), p, def);
          });
      // The transformed selection is the weight of mv against the rest: rest 100, mv 200 and cv
      // 128 give 38300 / 255, stored as 150.
      const Byte cv =
          sampleRipmapByte(ch, c, f64, 0, [this](Byte& o, Integer a, Integer b, TPoint p) {
            getChannelValue4x4(o, *selectionRipmap(a, b), p, 0);
          });
      *out = static_cast<Byte>(((Cardinal(rest) * (255u - cv) + Cardinal(mv) * cv) * 32897u) >> 23);
    }
  }
}

}  // namespace vg
