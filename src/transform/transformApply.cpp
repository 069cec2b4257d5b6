// Applying a free transform: the transformed pixels of a layer image, its layer mask and the
// selection written into plain destinations by area average (integration) or from ripmap
// pyramids with 4 x 4 samplers (anisotropic), and the rectangles the callers size them by.
//
// Every loop writes only the pixels a source reaches; the others keep what the caller filled in.
// A destination pixel takes the record of its own paper position, so a destination that does
// not hold the whole transformed rectangle never reads a record of another pixel. Arithmetic
// with NaN or infinity stays quiet: C++ floating point raises no exceptions here.
#include <algorithm>
#include <cmath>

#include "core/boxAverage.h"
#include "core/channel.h"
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

// Takes 64-bit coordinates because callers add an origin in 64ths to a centre. The right and
// bottom edges are outside, so neighbouring rectangles never both claim a point.
bool inRect64(const sRect& r64, std::int64_t x, std::int64_t y) {
  return r64.x0 <= x && x < r64.x1 && r64.y0 <= y && y < r64.y1;
}

sRect times64(const sRect& r) {
  // The qualifier is needed: inside this function the plain name finds the rectangle version
  // itself and hides the one for single numbers.
  return {resample::times64(r.x0), resample::times64(r.y0), resample::times64(r.x1),
          resample::times64(r.y1)};
}

// The box of the destination to write: ADstBox clipped to the destination and to the
// transformed rectangle moved into destination coordinates; false when nothing is left.
bool applyBox(const sBox* ADstBox, sSize dstSize, const sRect& transformed, Integer shiftX,
              Integer shiftY, sBox& box) {
  box = *ADstBox;
  if (!clipBoxToSize(box, dstSize)) return false;
  sRect t = transformed;
  // A destination pixel is a transformed position minus the shift. With the transformed rectangle
  // at x 100 to 150 and a shift of 90 it lies at 10 to 60, and a destination 40 wide leaves 10 to
  // 40. The pixel loops add the shift back to find their record.
  offsetRect(t, -shiftX, -shiftY);
  return clipBoxToRect(box, t);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rectangles

void TSelectTransform::calcTransformRect(sRect& ATransformRect) const {
  ATransformRect = cornerRect(FViewPoints, 0);
}

void TSelectTransform::calcFirstRect(sRect& ARect) const { ARect = firstRect(FFirstPoints); }

// Maps the four corners of ASrcRect, given in pixels of level L, and bounds the results at the
// same level. If no homography can be solved, AResult keeps the value the caller passed in.
void TSelectTransform::calcTransformedBoundRect(const sRect& ASrcRect, sRect& AResult,
                                                Integer L) const {
  const MappingInput in = mappingInput(false);
  const TStdTransformPoints& V = in.snap;
  const TStdTransformPoints& F = FFirstPoints;
  // The size of one level 0 pixel at level L: for L = 2 it is 0.25.
  const Single s = 1.0f / static_cast<Single>(1 << L);
  const TPointF corners[4] = {{static_cast<Single>(ASrcRect.x0), static_cast<Single>(ASrcRect.y0)},
                              {static_cast<Single>(ASrcRect.x1), static_cast<Single>(ASrcRect.y0)},
                              {static_cast<Single>(ASrcRect.x1), static_cast<Single>(ASrcRect.y1)},
                              {static_cast<Single>(ASrcRect.x0), static_cast<Single>(ASrcRect.y1)}};
  // The bilinear point of a corner, at level 0.
  auto bilinear = [&](TPointF p) {
    // The first points are scaled down to level L to match p, while the view points stay at level
    // 0. With first points from x 0 to 200 and L = 1, a corner at x 50 gives fx = 50 / 100 = 0.5;
    // a top edge from 20 to 220 then gives top.x = 120, which callers multiply by s to get 60.
    const Single fx = (p.x - F[mtTopLeft].x * s) / (F[mtBottomRight].x * s - F[mtTopLeft].x * s);
    const Single fy = (p.y - F[mtTopLeft].y * s) / (F[mtBottomRight].y * s - F[mtTopLeft].y * s);
    const TPointF top{V[mtTopLeft].x + (V[mtTopRight].x - V[mtTopLeft].x) * fx,
                      V[mtTopLeft].y + (V[mtTopRight].y - V[mtTopLeft].y) * fx};
    const TPointF bottom{V[mtBottomLeft].x + (V[mtBottomRight].x - V[mtBottomLeft].x) * fx,
                         V[mtBottomLeft].y + (V[mtBottomRight].y - V[mtBottomLeft].y) * fx};
    return TPointF{top.x + (bottom.x - top.x) * fy, top.y + (bottom.y - top.y) * fy};
  };
  auto bound = [](const TPointF* q) {
    Single x0 = q[0].x, y0 = q[0].y, x1 = x0, y1 = y0;
    for (Integer k = 1; k < 4; ++k) {
      // fmin and fmax return the other operand when one is NaN, so a corner that could not be
      // computed drops out as long as another one is a number.
      x0 = std::fmin(x0, q[k].x);
      y0 = std::fmin(y0, q[k].y);
      x1 = std::fmax(x1, q[k].x);
      y1 = std::fmax(y1, q[k].y);
    }
    // Rounds outwards so that partly covered pixels are included: 10.3 to 20.1 becomes 10 to 21.
    return sRect{floorPos(x0), floorPos(y0), positionToInt(std::ceil(x1)),
                 positionToInt(std::ceil(y1))};
  };
  TPointF q[4];
  // Points that are not convex have no usable perspective mapping, and a ratio of 0 gives it no
  // weight, so both cases take the bilinear points alone.
  if (!pointsAreConvex(V) || in.ratio == 0) {
    for (Integer k = 0; k < 4; ++k) {
      const TPointF b = bilinear(corners[k]);
      q[k] = {b.x * s, b.y * s};
    }
    AResult = bound(q);
    return;
  }
  HomographyParam h;
  if (!solveHomography(V, F, L, in.newer, h)) return;
  // The newer procedure solves relative to the top left view point at level L. That point is
  // subtracted from each corner before the mapping and added again after the division; for the
  // older one the offset is zero.
  const TPointF o = in.newer ? TPointF{V[mtTopLeft].x * s, V[mtTopLeft].y * s} : TPointF{0, 0};
  for (Integer k = 0; k < 4; ++k) {
    const TPointF d{corners[k].x - o.x, corners[k].y - o.y};
    const Single w = h.g * d.x + h.h * d.y + 1.0f;
    TPointF P{(h.a * d.x + h.b * d.y + h.c) / w + o.x, (h.d * d.x + h.e * d.y + h.f) / w + o.y};
    // Below 100 percent the perspective point is mixed with the bilinear one, which needs the
    // factor s because it is at level 0. With a ratio of 25, P.x = 40 and a scaled bilinear x of
    // 60, the result is (40 * 25 + 60 * 75) * 0.01 = 55.
    if (in.ratio != 100) {
      const TPointF b = bilinear(corners[k]);
      const Single R = static_cast<Single>(in.ratio);
      const Single Rb = static_cast<Single>(100 - in.ratio);
      P = {(P.x * R + b.x * Rb * s) * 0.01f, (P.y * R + b.y * Rb * s) * 0.01f};
    }
    q[k] = P;
  }
  AResult = bound(q);
}

// ---------------------------------------------------------------------------------------
// Layer images

void TSelectTransform::CopyTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer,
                                          const sBox* ADstBox, Integer AShiftX, Integer AShiftY,
                                          Integer AImageIndex) {
  if (ADstImage == nullptr || ASrcLayer == nullptr || ADstBox == nullptr ||
      ASrcLayer->Image() == nullptr)
    return;
  sBox box;
  if (!applyBox(ADstBox, ADstImage->size(), cornerRect(FViewPoints, AImageIndex), AShiftX, AShiftY,
                box))
    return;
  // Both mappings write at level 0 only.
  if (AImageIndex != 0) return;
  // Subtracting this origin turns a position in the layer's block image into one in the
  // coordinates of the first points.
  const TPoint origin{ASrcLayer->GetMipmapOriginX(0), ASrcLayer->GetMipmapOriginY(0)};
  sRect found;
  // found bounds the layer's content in block image coordinates. A layer without content returns
  // here and the destination keeps what it had.
  if (FMappingType == mmNearestNeighbor || !ASrcLayer->findRect(&found)) return;
  const CBlockVMTC* image = ASrcLayer->Image();

  if (FMappingType == mmIntegration) {
    // The content rectangle in the coordinates the grid uses: with found.x0 = 300 and an origin of
    // 256 it starts at 44.
    const sFRect src{
        static_cast<Single>(found.x0 - origin.x), static_cast<Single>(found.y0 - origin.y),
        static_cast<Single>(found.x1 - origin.x), static_cast<Single>(found.y1 - origin.y)};
    const sSize need = rectSize(found);
    if (FBaseImage == nullptr) FBaseImage = std::make_unique<TMTC>();
    // The working image only grows, and each side keeps its larger value: 300 x 100 with a need of
    // 200 x 150 becomes 300 x 150. Resizing to the need alone would shrink the other side.
    if ((FBaseImage->Width() < need.x || FBaseImage->Height() < need.y) &&
        !FBaseImage->Resize(std::max(need.x, FBaseImage->Width()),
                            std::max(need.y, FBaseImage->Height())))
      return;
    // The image is reused between calls, so pixels of an earlier layer would otherwise remain in
    // it.
    FBaseImage->fillAll(0);
    TPoint at{0, 0};
    sBox fb = rectToBox(found);
    image->CopyToEx(FBaseImage.get(), &at, &fb);
    if (!ensureRectGrid(0)) return;
    const TMappingArray<TPointF>& G = FAllCalcPosArray;
    for (Integer dy = box.y; dy < box.y + box.h; ++dy) {
      psBGRA out = ADstImage->seekPixel(box.x, dy);
      for (Integer dx = box.x; dx < box.x + box.w; ++dx, ++out) {
        sFRect F;
        Single A0 = 0, A1 = 0;
        if (!gridFootprint(G, dx + AShiftX, dy + AShiftY, src, F, A0, A1)) continue;
        // The content was copied to (0, 0) of the working image, so the footprint is taken
        // relative to the corner of src and expressed in 64ths of a pixel.
        const TRect b = footprint64(F, src.x0, src.y0);
        sBGRA c{0, 0, 0, 0};
        averageTMTCBox64(&c, FBaseImage.get(), &b);
        // Only alpha is adjusted with the two areas from gridFootprint; the averaged colour stays
        // as it is.
        c.a = partAlpha(c.a, A0, A1);
        *out = c;
      }
    }
    return;
  }

  // Ripmap mapping.
  if (!ensureRectRecords() || !hasRipmaps(rkImage)) return;
  Integer nx = 0, ny = 0;
  ripmapLevels(nx, ny);
  const TStdTransformPoints& Fp = FFirstPoints;
  // Where the content goes in ripmap level 0, which begins at the truncated left and top of the
  // first points. With found.x0 = 300, an origin of 256 and a left of 20.7 it is 300 - 256 - 20 =
  // 24.
  const TPoint dpos{found.x0 - origin.x - static_cast<Integer>(std::trunc(Fp[mtLeft].x)),
                    found.y0 - origin.y - static_cast<Integer>(std::trunc(Fp[mtTop].y))};
  CBlockVMTC* l0 = imageRipmap(0, 0);
  // Level 0 is kept between calls, and the copy below covers only the new content, so the old
  // content has to go first.
  l0->ClearAll();
  {
    TPoint at = dpos;
    sBox fb = rectToBox(found);
    l0->copyArea(const_cast<CBlockVMTC*>(image), &at, &fb);
  }
  // Passes the area just filled, in level 0 coordinates and with the size of found. The smaller
  // levels derive from level 0, so this has to follow the copy.
  buildImageRipmaps(nx, ny,
                    {dpos.x, dpos.y, dpos.x + found.x1 - found.x0, dpos.y + found.y1 - found.y0});
  const sRect found64 = times64(found);
  // The corner of the first points in 64ths, handed to the sampler together with the centre
  // because the centres are not relative to the ripmap.
  const TPoint first64{resample::times64(floorPos(Fp[mtTopLeft].x)),
                       resample::times64(floorPos(Fp[mtTopLeft].y))};
  // Widened before the multiplication: an origin of 40000000 times 64 is 2560000000, more than a
  // signed 32-bit number can hold.
  const std::int64_t ox64 = std::int64_t(origin.x) * 64, oy64 = std::int64_t(origin.y) * 64;
  for (Integer dy = box.y; dy < box.y + box.h; ++dy) {
    psBGRA out = ADstImage->seekPixel(box.x, dy);
    for (Integer dx = box.x; dx < box.x + box.w; ++dx, ++out) {
      const TTransformInfo* t = rectRecord(FAllTransformInfoArray, dx + AShiftX, dy + AShiftY);
      if (t == nullptr || !hasSource(*t)) continue;
      const TPoint c = t->tiTransformCenter;
      // Adding the origin brings the centre into block image coordinates. A centre outside the
      // content is skipped, so that pixel keeps the caller's value instead of becoming
      // transparent.
      if (!inRect64(found64, c.x + ox64, c.y + oy64)) continue;
      // The levels are chosen per pixel, since the reduction can differ along the two axes and
      // across the transformed shape.
      const TRipmapChoice ch = chooseRipmap(*t, FXRipmapCount, FYRipmapCount);
      *out = sampleRipmapColor(ch, c, first64, [this](sBGRA& o, Integer a, Integer b, TPoint p) {
        getColor4x4(o, *imageRipmap(a, b), p);
      });
    }
  }
}

// ---------------------------------------------------------------------------------------
// Layer masks and the selection

void TSelectTransform::CopyTransformMask(TChannel* ADstImage, CLayerData* ASrcLayer,
                                         const sBox* ADstBox, Integer AShiftX, Integer AShiftY,
                                         Integer AImageIndex) {
  if (ADstImage == nullptr || ASrcLayer == nullptr || ADstBox == nullptr ||
      !ASrcLayer->HasLayerMask())
    return;
  sBox box;
  if (!applyBox(ADstBox, ADstImage->size(), cornerRect(FViewPoints, AImageIndex), AShiftX, AShiftY,
                box))
    return;
  const CBlockVCH* mask = ASrcLayer->LayerMask();
  // Integration is not refused here: masks go through the ripmaps for that mapping type as well,
  // unlike layer images.
  if (AImageIndex != 0 || FMappingType == mmNearestNeighbor || mask == nullptr) return;
  const TPoint origin{ASrcLayer->GetMaskMipmapOriginX(0), ASrcLayer->GetMaskMipmapOriginY(0)};
  const Byte def = ASrcLayer->DefaultMaskValue();
  sRect found;
  // The search is given the default value, so a mask with nothing besides it returns here and
  // leaves the destination alone.
  if (!mask->findRect(&found, def)) return;
  if (!ensureRectRecords() || !hasRipmaps(rkMask)) return;
  Integer nx = 0, ny = 0;
  ripmapLevels(nx, ny);
  const TStdTransformPoints& Fp = FFirstPoints;
  const TPoint dpos{found.x0 - origin.x - static_cast<Integer>(std::trunc(Fp[mtLeft].x)),
                    found.y0 - origin.y - static_cast<Integer>(std::trunc(Fp[mtTop].y))};
  CBlockVCH* l0 = maskRipmap(0, 0);
  {
    sBox all{0, 0, l0->Width(), l0->Height()};
    // The copy covers only found, while samples near its edge read beyond it. Filling with the
    // default first makes those read the mask's real value there, not leftovers of an earlier
    // mask.
    l0->fillArea(&all, def);
    TPoint at = dpos;
    sBox fb = rectToBox(found);
    l0->copyArea(mask, &at, &fb, false);
  }
  buildMaskRipmaps(
      nx, ny, {dpos.x, dpos.y, dpos.x + found.x1 - found.x0, dpos.y + found.y1 - found.y0}, def);
  const sRect found64 = times64(found);
  const TPoint first64{resample::times64(floorPos(Fp[mtTopLeft].x)),
                       resample::times64(floorPos(Fp[mtTopLeft].y))};
  const std::int64_t ox64 = std::int64_t(origin.x) * 64, oy64 = std::int64_t(origin.y) * 64;
  for (Integer dy = box.y; dy < box.y + box.h; ++dy) {
    PByte out = ADstImage->at(box.x, dy);
    for (Integer dx = box.x; dx < box.x + box.w; ++dx, ++out) {
      const TTransformInfo* t = rectRecord(FAllTransformInfoArray, dx + AShiftX, dy + AShiftY);
      if (t == nullptr || !hasSource(*t)) continue;
      const TPoint c = t->tiTransformCenter;
      // As for images, centres outside found are left to the caller, who has to have filled the
      // destination suitably, for instance with the default mask value.
      if (!inRect64(found64, c.x + ox64, c.y + oy64)) continue;
      const TRipmapChoice ch = chooseRipmap(*t, FXRipmapCount, FYRipmapCount);
      *out = sampleRipmapByte(ch, c, first64, def,
                              [this, def](Byte& o, Integer a, Integer b, TPoint p) {
                                getChannelValue4x4(o, *maskRipmap(a, b), p, def);
                              });
    }
  }
}

// Writes the selection at level 0 from the rectangle arrays. A null box stands for the whole
// channel, and the clipping uses the snapped view points, whereas the layer functions use
// FViewPoints.
void TSelectTransform::CopyTransformSelection(TChannel* ADstChannel, const sBox* ADstBox,
                                              Integer AShiftX, Integer AShiftY,
                                              Integer AImageIndex) {
  if (ADstChannel == nullptr || AImageIndex != 0) return;
  sBox box = ADstBox != nullptr ? *ADstBox : sizeToBox(ADstChannel->size());
  // From version 2 on the box arrives in transformed coordinates and is moved into the channel
  // here: x 100 with a shift of 90 becomes 10. For earlier versions it is taken as channel
  // coordinates already.
  if (FTransformProcVersion >= 2) offsetBox(box, -AShiftX, -AShiftY);
  if (!clipBoxToSize(box, ADstChannel->size())) return;
  sRect t = cornerRect(snapViewPoints(), 0);
  offsetRect(t, -AShiftX, -AShiftY);
  if (!clipBoxToRect(box, t)) return;
  if (FBaseMask == nullptr || FBaseMask->Image() == nullptr) return;
  const CBlockVCH* sel = FBaseMask->Image();
  const TPoint view = FBaseMask->viewPos();
  const sRect paperSrc = firstRect(FFirstPoints);
  sRect srcRect = paperSrc;
  // The same source rectangle twice: paperSrc in the coordinates of the first points, srcRect in
  // those of the mask image, which are further along by view.
  offsetRect(srcRect, view.x, view.y);
  const TStdTransformPoints& Fp = FFirstPoints;

  if (FMappingType == mmIntegration) {
    // Clears the whole channel, not just the box, so anything the loop skips ends up unselected.
    // The ripmap branch below does no such clearing.
    ADstChannel->PixelFill(0);
    const sSize need = rectSize(srcRect);
    if (need.x <= 0 || need.y <= 0) return;
    if (FBaseSelection == nullptr) FBaseSelection = std::make_unique<TChannel>();
    if ((FBaseSelection->Width() < need.x || FBaseSelection->Height() < need.y) &&
        !FBaseSelection->Resize(std::max(need.x, FBaseSelection->Width()),
                                std::max(need.y, FBaseSelection->Height())))
      return;
    FBaseSelection->PixelFill(0);
    TPoint at{0, 0};
    sBox sb = rectToBox(srcRect);
    sel->copyTo(FBaseSelection.get(), &at, &sb, false);
    if (ensureRectGrid(0)) {
      // Without the view offset, because the grid positions are in the coordinates of the first
      // points. The working channel begins at this corner, which is why footprint64 subtracts it.
      const sFRect src{static_cast<Single>(paperSrc.x0), static_cast<Single>(paperSrc.y0),
                       static_cast<Single>(paperSrc.x1), static_cast<Single>(paperSrc.y1)};
      const TMappingArray<TPointF>& G = FAllCalcPosArray;
      for (Integer dy = box.y; dy < box.y + box.h; ++dy) {
        PByte out = ADstChannel->at(box.x, dy);
        for (Integer dx = box.x; dx < box.x + box.w; ++dx, ++out) {
          sFRect F;
          Single A0 = 0, A1 = 0;
          if (!gridFootprint(G, dx + AShiftX, dy + AShiftY, src, F, A0, A1)) continue;
          const TRect b = footprint64(F, src.x0, src.y0);
          Byte v = 0;
          averageChannelBox64(&v, FBaseSelection.get(), &b);
          *out = partAlpha(v, A0, A1);
        }
      }
    }
  } else if (FMappingType == mmAnisotropic) {
    sRect found;
    // The operands run left to right, so an empty selection costs no record calculation. If one of
    // them fails, the channel stays unchanged.
    if (sel->findRect(&found) && ensureRectRecords() && hasRipmaps(rkSelection)) {
      Integer nx = 0, ny = 0;
      ripmapLevels(nx, ny);
      const TPoint dpos{found.x0 - view.x - static_cast<Integer>(std::trunc(Fp[mtLeft].x)),
                        found.y0 - view.y - static_cast<Integer>(std::trunc(Fp[mtTop].y))};
      {
        TPoint at = dpos;
        sBox fb = rectToBox(found);
        selectionRipmap(0, 0)->copyArea(sel, &at, &fb, false);
      }
      buildSelectionRipmaps(
          nx, ny, {dpos.x, dpos.y, dpos.x + found.x1 - found.x0, dpos.y + found.y1 - found.y0});
      // Tests against the full source rectangle, not found as for layers. Pixels from its
      // unselected parts are therefore written too, instead of keeping the caller's value.
      const sRect src64 = times64(srcRect);
      const TPoint first64{resample::times64(floorPos(Fp[mtTopLeft].x)),
                           resample::times64(floorPos(Fp[mtTopLeft].y))};
      const std::int64_t vx64 = std::int64_t(view.x) * 64, vy64 = std::int64_t(view.y) * 64;
      for (Integer dy = box.y; dy < box.y + box.h; ++dy) {
        PByte out = ADstChannel->at(box.x, dy);
        for (Integer dx = box.x; dx < box.x + box.w; ++dx, ++out) {
          const TTransformInfo* r = rectRecord(FAllTransformInfoArray, dx + AShiftX, dy + AShiftY);
          if (r == nullptr || !hasSource(*r)) continue;
          const TPoint c = r->tiTransformCenter;
          if (!inRect64(src64, c.x + vx64, c.y + vy64)) continue;
          const TRipmapChoice ch = chooseRipmap(*r, FXRipmapCount, FYRipmapCount);
          *out =
              sampleRipmapByte(ch, c, first64, 0, [this](Byte& o, Integer a, Integer b, TPoint p) {
                getChannelValue4x4(o, *selectionRipmap(a, b), p, 0);
              });
        }
      }
    }
  } else {
    return;
  }
  // The next user computes its arrays afresh.
  FAllPosCalculated = false;
}

// Writes the selection at a mipmap level from 0 to 4 by taking one source pixel per destination
// pixel, whatever FMappingType says. There is no shift: a channel position is the paper position
// at that level.
void TSelectTransform::CopyTransformSelection(TChannel* ADstChannel, const sBox* ADstBox,
                                              Integer AImageIndex) {
  if (ADstChannel == nullptr || AImageIndex < 0 || AImageIndex > 4) return;
  // Held to the end, because ensurePaperCentres may rewrite the array that the loop then reads
  // through a plain pointer.
  std::lock_guard<std::mutex> lock(FPaperLayoutLock);
  sBox box = ADstBox != nullptr ? *ADstBox : sizeToBox(ADstChannel->size());
  if (!clipBoxToSize(box, ADstChannel->size())) return;
  const sRect r = cornerRectOnPaper(snapViewPoints(), FPaperSize, AImageIndex);
  if (!clipBoxToRect(box, r)) return;
  const CBlockVCH* sel = FBaseMask != nullptr ? FBaseMask->getMaskImage(AImageIndex) : nullptr;
  if (sel == nullptr) return;
  const TPoint view{FBaseMask->getViewX(AImageIndex), FBaseMask->getViewY(AImageIndex)};
  const Single s = static_cast<Single>(1 << AImageIndex);
  const TStdTransformPoints& Fp = FFirstPoints;
  // Rounded outwards at the chosen level, then moved into mask image coordinates. At level 2,
  // first points from 10 to 101 become 2.5 to 25.25 and so 2 to 26, before view is added.
  const sRect src{floorPos(Fp[mtTopLeft].x / s) + view.x, floorPos(Fp[mtTopLeft].y / s) + view.y,
                  positionToInt(std::ceil(Fp[mtBottomRight].x / s)) + view.x,
                  positionToInt(std::ceil(Fp[mtBottomRight].y / s)) + view.y};
  // Comes before the centres are requested, so if they cannot be had the channel is left fully
  // unselected. The returns above leave it unchanged.
  ADstChannel->PixelFill(0);
  if (!ensurePaperCentres(AImageIndex)) return;
  const TTransformInfo* info = FTransformInfoArray.data.get();
  const std::ptrdiff_t stride = FPaperSize.x;
  // Centres are in 64ths of a level 0 pixel: 6 bits remove the fraction and one more bit goes per
  // level. At level 2 a centre of 6500 gives 6500 >> 8 = 25, the same as 101.56 / 4 rounded down.
  const Integer shift = 6 + AImageIndex;
  TChannelReader reader(sel);
  for (Integer y = box.y; y < box.y + box.h; ++y) {
    PByte out = ADstChannel->at(box.x, y);
    // Found anew for each row, because the records advance by the paper width while the loop
    // covers only the box.
    const TTransformInfo* t = info + std::ptrdiff_t(y) * stride + box.x;
    for (Integer x = box.x; x < box.x + box.w; ++x, ++out, ++t) {
      const Integer sx = (t->tiTransformCenter.x >> shift) + view.x;
      const Integer sy = (t->tiTransformCenter.y >> shift) + view.y;
      if (!isPointInRect(src, {sx, sy})) continue;
      *out = static_cast<Byte>(reader.get(sx, sy));
    }
  }
}

}  // namespace vg
