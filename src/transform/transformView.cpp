// The view composite of a free transform: the entry points the document's compositing calls on
// the merge thread, their dispatch by target, and the renderer of a plain layer image with its
// three mappings (nearest at any level; area average and ripmap at level 0).
//
// Every renderer weights the pixel's final alpha a (after screen tone and layer mask) by the
// call's opacity w0 and hands (w0 * a) / 255 to the pixel kernel. The screen tone is taken at
// the destination pixel; a linked layer mask is read at the source, an unlinked one where the
// pixel lands. The paper-layout arrays are computed and read under FPaperLayoutLock.
#include <algorithm>
#include <cmath>

#include "core/blendKernels.h"
#include "core/boxAverage.h"
#include "core/dibCore.h"
#include "core/pixelPut.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "transform/blockReader.h"
#include "transform/resampleDetail.h"
#include "transform/ripmapSample.h"
#include "transform/selectTransform.h"
#include "transform/viewDetail.h"

namespace vg {

using namespace resample;
using namespace view;

namespace {
// Pixels ahead of the one drawn whose source the nearest renderer asks for.
constexpr Integer kSourceAhead = 8;
}  // namespace

// ---------------------------------------------------------------------------------------
// Entry points

void TSelectTransform::BltTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer,
                                         const TPoint* ADstPos, const sBox* APaperBox,
                                         Integer AImageIndex, Cardinal AOpacity) {
  // The null test must come first, because the call below reads the kernel through ASrcLayer. A
  // quadrilateral that is not convex leaves the destination as it was.
  if (ASrcLayer == nullptr || !transformPointsIsConvex()) return;
  renderTarget(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex, AOpacity,
               ASrcLayer->GetBltFuncPtr());
}

// Follows the same path as BltTransformImage and differs in the kernel, here the layer's mix
// function. AMixVersion has no effect on the result.
void TSelectTransform::MixTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer,
                                         const TPoint* ADstPos, const sBox* APaperBox,
                                         Integer AImageIndex, Cardinal AMixVersion,
                                         Cardinal AOpacity) {
  (void)AMixVersion;
  if (ASrcLayer == nullptr || !transformPointsIsConvex()) return;
  renderTarget(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex, AOpacity,
               ASrcLayer->GetMixFuncPtr());
}

// The kernel is fixed to putPixelCopy and nothing is read from the layer here, so the null test in
// renderTarget is the first one ASrcLayer meets.
void TSelectTransform::CopyTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer,
                                          const TPoint* ADstPos, const sBox* APaperBox,
                                          Integer AImageIndex, Cardinal AOpacity) {
  renderTarget(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex, AOpacity, putPixelCopy);
}

void TSelectTransform::renderTarget(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                                    const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity,
                                    fptrPixelPut4core f) {
  // AImageIndex is the reduction level, 0 to 4; the renderers use it as a shift count. The kernel
  // may be null too, since it comes from the layer in two of the entry points.
  if (ADstImage == nullptr || ASrcLayer == nullptr || ADstPos == nullptr || APaperBox == nullptr ||
      f == nullptr || AImageIndex < 0 || AImageIndex > 4)
    return;
  switch (FTransformTarget) {
    case ttLayerImage:
      TransformLayer(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex, AOpacity, f);
      break;
    case ttLayerImageWithSelection:
      TransformLayerWithSelection(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex, AOpacity,
                                  f);
      break;
    case ttLayerMask:
      TransformLayerMask(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex, AOpacity, f);
      break;
    case ttLayerMaskWithSelection:
      TransformLayerMaskWithSelection(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex,
                                      AOpacity, f);
      break;
    // With a selection as the target no layer pixel changes, so nothing is drawn.
    case ttSelection:
      break;
  }
}

// Treats an image target like a mask target: both go to the mask renderers, and the target decides
// just whether the selection takes part. The kernel is the layer's mix function.
void TSelectTransform::BlendTransformMask(TMTC* ADstImage, const TMTC* ASrcImage,
                                          CLayerData* ASrcLayer, const TPoint* ADstPos,
                                          const sBox* APaperBox, Integer AImageIndex,
                                          Cardinal AOpacity) {
  if (ADstImage == nullptr || ASrcLayer == nullptr || ADstPos == nullptr || APaperBox == nullptr ||
      AImageIndex < 0 || AImageIndex > 4 || !transformPointsIsConvex())
    return;
  const fptrPixelPut4core f = ASrcLayer->GetMixFuncPtr();
  if (f == nullptr) return;
  switch (FTransformTarget) {
    case ttLayerImage:
    case ttLayerMask:
      // With a source image, APaperBox is read as a box inside that image and the paper position
      // comes from ADstPos. Without one, the box is in paper coordinates and the pixels come from
      // the layer.
      if (ASrcImage != nullptr)
        TransformLayerMask(ADstImage, ASrcImage, ASrcLayer, ADstPos, APaperBox, AImageIndex,
                           AOpacity, f);
      else
        TransformLayerMask(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex, AOpacity, f);
      break;
    case ttLayerImageWithSelection:
    case ttLayerMaskWithSelection:
      if (ASrcImage != nullptr)
        TransformLayerMaskWithSelection(ADstImage, ASrcImage, ASrcLayer, ADstPos, APaperBox,
                                        AImageIndex, AOpacity, f);
      else
        TransformLayerMaskWithSelection(ADstImage, ASrcLayer, ADstPos, APaperBox, AImageIndex,
                                        AOpacity, f);
      break;
    case ttSelection:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// The layer image

void TSelectTransform::TransformLayer(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                                      const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity,
                                      fptrPixelPut4core ABltFunction) {
  // Below, x and y are paper pixels at level L, each standing for 1 << L level-0 pixels a side: x
  // = 5 at L = 2 begins at level-0 column 20.
  const Integer L = AImageIndex;
  const CBlockVMTC* image = ASrcLayer->Image();
  if (image == nullptr) return;
  // Working copies, because the clipping moves the position and the box together while the
  // caller's own are const.
  TPoint pos = *ADstPos;
  sBox box = *APaperBox;
  if (!clipBltBox(ADstImage->size(), FPaperSize, pos, box)) return;
  const Cardinal w0 = opacityWeight(ASrcLayer, AOpacity);
  if (w0 == 0) return;
  sRect content;
  if (!ASrcLayer->findRect(&content)) return;
  // An image position is the paper position plus vp: with vp.x = 30, paper column 70 reads image
  // column 100. The content rectangle is in image coordinates, so vp is subtracted from it
  // wherever paper coordinates are needed.
  const TPoint vp = ASrcLayer->ViewPos();
  const TStdTransformPoints snap = snapViewPoints();
  sRect bound = cornerRect(snap, 0);
  calcTransformedBoundRect(
      {content.x0 - vp.x, content.y0 - vp.y, content.x1 - vp.x, content.y1 - vp.y}, bound, 0);
  // Rounding outwards keeps the reduced pixels that are covered in part: level-0 bounds 5 to 9 at
  // L = 2 become 1 to 3, so pixels 1 and 2 are drawn, which span columns 4 to 11.
  sRect area{floorShift(bound.x0, L), floorShift(bound.y0, L), ceilShift(bound.x1, L),
             ceilShift(bound.y1, L)};
  if (!intersectRect(area, cornerRectOnPaper(snap, FPaperSize, L))) return;
  // The second clipping moves the box alone, so the destination must follow by the same amount: if
  // box.x goes from 10 to 14, pos.x goes from 3 to 7. Without this the picture would shift.
  const sBox before = box;
  if (!clipBoxToRect(box, area)) return;
  pos.x += box.x - before.x;
  pos.y += box.y - before.y;

  // Held until the method returns, since the loops go on reading the position arrays and
  // FBaseImage, which are members shared between calls.
  std::lock_guard<std::mutex> lock(FPaperLayoutLock);
  setupBilinearColorProc();
  TMaskRead mask(ASrcLayer);
  const TToneRead tone(ASrcLayer);
  TImageReader pixels(image);
  // The nearest branch takes any L. If one of the other two mappings meets an L above 0, no branch
  // runs and the destination stays as it is.
  const eMappingMethod mapping = viewMappingType();
  // Shared end of the nearest path. src is the source in level-0 paper coordinates. Example: alpha
  // 128 under a mask value of 128 gives 64, and with w0 = 128 the kernel gets the weight 32.
  auto put = [&](psBGRA d, sBGRA c, Byte a, Integer x, Integer y, Integer level, TPoint src) {
    a = tone.apply(a, x, y, level);
    // An unlinked mask stays on the paper, so it is read at the destination pixel, shifted up to
    // level 0.
    if (mask.enabled())
      a = static_cast<Byte>(mul255(
          a, mask.linked() ? mask.atPaper(src.x, src.y) : mask.atPaper(x << level, y << level)));
    if (a == 0) return;
    c.a = a;
    ABltFunction(d, c.word(), mul255(w0, a));
  };
  const Integer stride = ADstImage->getSkipLineSize();

  if (mapping == mmNearestNeighbor) {
    if (ensurePaperCentres(L)) {
      const TTransformInfo* info = FTransformInfoArray.data.get();
      psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
      for (Integer y = box.y; y < box.y + box.h; ++y, row += stride) {
        psBGRA d = row;
        // The array covers the whole paper, row after row, so the index uses the paper width and
        // not the box width. The widening comes before the multiplication so that the product is
        // not limited to the range of Integer.
        const TTransformInfo* t = info + std::ptrdiff_t(y) * FPaperSize.x + box.x;
        for (Integer x = box.x; x < box.x + box.w; ++x, ++d, ++t) {
          // The source pixels lie apart (turned, scaled, a reduced level read from the full
          // image): ask for the one a few pixels on while this one is drawn.
          if (x + kSourceAhead < box.x + box.w) {
            // The test above keeps this entry inside the box's row, so on the last row the
            // look-ahead cannot run past the end of the array.
            const TTransformInfo* a = t + kSourceAhead;
            const TPoint ap{(a->tiTransformCenter.x >> 6) + vp.x,
                            (a->tiTransformCenter.y >> 6) + vp.y};
            if (isPointInRect(content, ap)) pixels.prefetch(ap.x, ap.y);
          }
          // Centres are in 1/64 pixel. The shift rounds down for negative values too: 650 gives
          // pixel 10 and -10 gives -1, so a source just left of 0 is not taken for pixel 0.
          const TPoint s{t->tiTransformCenter.x >> 6, t->tiTransformCenter.y >> 6};
          const TPoint ip{s.x + vp.x, s.y + vp.y};
          if (!isPointInRect(content, ip)) continue;
          const SBlockPack* b = pixels.block(ip.x, ip.y);
          // A null block has no pixels to read, so the destination pixel is left alone.
          if (b == nullptr) continue;
          const sBGRA c = sBGRA::fromWord(pixels.valueIn(b, ip.x, ip.y));
          put(d, c, c.a, x, y, L, s);
        }
      }
    }
  } else if (mapping == mmIntegration && L == 0) {
    // The content rectangle in paper coordinates, the same system as the grid in FCalcPosArray
    // that gridFootprint compares it with.
    const sFRect R{Single(content.x0 - vp.x), Single(content.y0 - vp.y), Single(content.x1 - vp.x),
                   Single(content.y1 - vp.y)};
    if (ensurePaperGrid() && fillBaseImage(image, content)) {
      // A linked mask weights the content before it is averaged: the mask over the footprint.
      if (mask.enabled() && mask.linked()) {
        for (Integer y = content.y0; y < content.y1; ++y) {
          // Only the copy in FBaseImage is weighted; the layer keeps its own alpha. Column 0 and
          // row 0 of the copy are content.x0 and content.y0.
          psBGRA p = FBaseImage->seekPixel(0, y - content.y0);
          for (Integer x = content.x0; x < content.x1; ++x, ++p)
            p->a = static_cast<Byte>(mul255(p->a, mask.atPaper(x - vp.x, y - vp.y)));
        }
      }
      // Read after fillBaseImage, because a Resize there can change the line size.
      const Integer skip = FBaseImage->getSkipLineSize();
      psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
      for (Integer y = box.y; y < box.y + box.h; ++y, row += stride) {
        psBGRA d = row;
        for (Integer x = box.x; x < box.x + box.w; ++x, ++d) {
          sFRect F;
          Single A0 = 0, A1 = 0;
          if (!gridFootprint(FCalcPosArray, x, y, R, F, A0, A1)) continue;
          // The footprint is in paper coordinates; passing the origin of R makes it relative to
          // FBaseImage, in 1/64 pixel.
          const TRect b = footprint64(F, R.x0, R.y0);
          sBGRA c{0, 0, 0, 0};
          averageFootprint(c, *FBaseImage, skip, b);
          c.a = partAlpha(c.a, A0, A1);
          if (c.a == 0) continue;
          // The linked mask is in the average already: read the unlinked one only.
          Byte a = tone.apply(c.a, x, y, 0);
          if (mask.enabled() && !mask.linked())
            a = static_cast<Byte>(mul255(a, mask.atPaper(x, y)));
          if (a == 0) continue;
          c.a = a;
          ABltFunction(d, c.word(), mul255(w0, a));
        }
      }
    }
  } else if (mapping == mmAnisotropic && L == 0) {
    // The callee takes no lock and uses FCalcBilinearColorProc, so it depends on the lock and the
    // setupBilinearColorProc call above.
    renderLayerRipmap(ADstImage, ASrcLayer, pos, box, content, w0, ABltFunction);
  }
  // Also reached when renderLayerRipmap gave up on the flag, so that a stop meant for this drawing
  // does not cut the next one short.
  FStopMergeFlag = false;
}

// Copies the content to the top-left of a buffer that is kept between calls. The buffer may be
// larger than the content and hold older pixels beyond it, so readers must stay within the
// content's size. Returns false if it cannot grow.
bool TSelectTransform::fillBaseImage(const CBlockVMTC* image, const sRect& content) {
  const sSize need = rectSize(content);
  if (FBaseImage == nullptr) FBaseImage = std::make_unique<TMTC>();
  // Each side grows on its own and does not shrink: a 300 x 100 buffer asked for 200 x 150 becomes
  // 300 x 150.
  if ((FBaseImage->Width() < need.x || FBaseImage->Height() < need.y) &&
      !FBaseImage->Resize(std::max(need.x, FBaseImage->Width()),
                          std::max(need.y, FBaseImage->Height())))
    return false;
  TPoint at{0, 0};
  sBox cb = rectToBox(content);
  image->CopyToEx(FBaseImage.get(), &at, &cb);
  return true;
}

// Picks the averaging kernel by how many pixels the footprint b touches. b is in 1/64 pixel
// relative to the image's top-left: x0 = 130 and x1 = 200 give columns 2 and 3, so more than one
// column. A footprint within one pixel needs no average and takes that pixel's value.
void TSelectTransform::averageFootprint(sBGRA& c, const TMTC& image, Integer skip, const TRect& b) {
  const Integer px = b.x0 >> 6, py = b.y0 >> 6;
  const bool oneColumn = px == (b.x1 >> 6), oneRow = py == (b.y1 >> 6);
  const sBGRA* p = image.seekPixel(px, py);
  if (oneColumn && oneRow)
    c = *p;
  else if (oneColumn)
    averageColumn64(&c, p, skip, &b);
  else if (oneRow)
    averageRow64(&c, p, &b);
  else
    averageBox64(&c, p, skip, &b);
}

// Copies the content into ripmap level (0, 0), builds the reduced levels from it, then samples one
// chosen level combination for each paper pixel. The caller must hold FPaperLayoutLock and must
// clear FStopMergeFlag afterwards, since the early returns leave it set.
void TSelectTransform::renderLayerRipmap(TMTC* ADstImage, CLayerData* ASrcLayer, TPoint pos,
                                         const sBox& box, const sRect& content, Cardinal w0,
                                         fptrPixelPut4core f) {
  if (!ensurePaperRecords() || FStopMergeFlag.load() || !hasRipmaps(rkImage)) return;
  const TPoint vp = ASrcLayer->ViewPos();
  TMaskRead mask(ASrcLayer);
  const TToneRead tone(ASrcLayer);
  const TStdTransformPoints& Fp = FFirstPoints;
  Integer nx = 0, ny = 0;
  ripmapLevels(nx, ny);
  // Where the content's top-left falls in level (0, 0), whose origin is the source quadrilateral's
  // left and top. With content.x0 = 100, vp.x = 30 and a left of 50.7 the result is 100 - 30 - 50
  // = 20.
  const TPoint dpos{content.x0 - vp.x - static_cast<Integer>(std::trunc(Fp[mtLeft].x)),
                    content.y0 - vp.y - static_cast<Integer>(std::trunc(Fp[mtTop].y))};
  CBlockVMTC* l0 = imageRipmap(0, 0);
  // The level is reused between calls and the content may cover just part of it, so old pixels
  // must go first.
  l0->ClearAll();
  {
    TPoint at = dpos;
    sBox cb = rectToBox(content);
    l0->copyArea(ASrcLayer->Image(), &at, &cb);
  }
  const sRect r{dpos.x, dpos.y, dpos.x + content.x1 - content.x0, dpos.y + content.y1 - content.y0};
  // A linked mask goes into the pyramid: each content pixel meets the mask of its paper position.
  if (mask.enabled() && mask.linked()) {
    // dpos can be negative and the content can reach past the level, hence the limits on both
    // sides.
    for (Integer y = std::max(r.y0, 0); y < std::min(r.y1, l0->Height()); ++y)
      for (Integer x = std::max(r.x0, 0); x < std::min(r.x1, l0->Width()); ++x) {
        const Cardinal c = l0->getColor(x, y);
        if ((c >> 24) == 0) continue;
        // Undoes dpos to get back to the paper: with the numbers above, level column 20 gives 20 -
        // 20 + 100 - 30 = 70.
        const Byte m = mask.atPaper(x - dpos.x + content.x0 - vp.x, y - dpos.y + content.y0 - vp.y);
        psBGRA p = l0->seekPixelNC(x, y);
        if (p != nullptr) p->a = static_cast<Byte>(mul255(p->a, m));
      }
  }
  // Has to follow the mask weighting, because the reduced levels take their alpha from level (0,
  // 0).
  buildImageRipmaps(nx, ny, r);
  if (FStopMergeFlag.load()) return;
  const sRect content64{resample::times64(content.x0), resample::times64(content.y0),
                        resample::times64(content.x1), resample::times64(content.y1)};
  const TPoint first64{resample::times64(floorPos(Fp[mtTopLeft].x)),
                       resample::times64(floorPos(Fp[mtTopLeft].y))};
  // Kept in 64 bits so that neither the multiplication by 64 nor the sum with a centre can
  // overflow for a far-off view position.
  const std::int64_t vx64 = std::int64_t(vp.x) * 64, vy64 = std::int64_t(vp.y) * 64;
  const TCalcBilinearColorProc sample = FCalcBilinearColorProc;
  const Integer stride = ADstImage->getSkipLineSize();
  const TTransformInfo* info = FTransformInfoArray.data.get();
  psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
  for (Integer y = box.y; y < box.y + box.h; ++y, row += stride) {
    psBGRA d = row;
    const TTransformInfo* t = info + std::ptrdiff_t(y) * FPaperSize.x + box.x;
    for (Integer x = box.x; x < box.x + box.w; ++x, ++d, ++t) {
      // A relaxed read is enough: the flag just asks the loop to end and no other data depends on
      // its order. Pixels already drawn stay.
      if (FStopMergeFlag.load(std::memory_order_relaxed)) return;
      if (!hasSource(*t)) continue;
      const TPoint c = t->tiTransformCenter;
      const std::int64_t cx = c.x + vx64, cy = c.y + vy64;
      // The upper edges are excluded: with content.x1 = 10 a centre at 639 is drawn and one at 640
      // is not.
      if (!(content64.x0 <= cx && cx < content64.x1 && content64.y0 <= cy && cy < content64.y1))
        continue;
      const TRipmapChoice ch = chooseRipmap(*t, FXRipmapCount, FYRipmapCount);
      sBGRA col = sampleRipmapColor(ch, c, first64,
                                    [this, sample](sBGRA& o, Integer a, Integer b, TPoint p) {
                                      sample(o, *imageRipmap(a, b), p);
                                    });
      Byte a = tone.apply(col.a, x, y, 0);
      if (mask.enabled() && !mask.linked()) a = static_cast<Byte>(mul255(a, mask.atPaper(x, y)));
      if (a == 0) continue;
      col.a = a;
      f(d, col.word(), mul255(w0, a));
    }
  }
}

}  // namespace vg
