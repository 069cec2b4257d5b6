// The view composite while the selected part of a layer (or of its layer mask) is transformed:
// at every pixel the kept part in place (the layer's alpha, or its mask, cut by the base
// selection), and inside the transformed quadrilateral's bounds the moved part that the
// transform brings there laid over it.
#include <algorithm>
#include <cmath>

#include "core/blendKernels.h"
#include "core/boxAverage.h"
#include "core/channel.h"
#include "core/dibCore.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "transform/blockReader.h"
#include "transform/resampleDetail.h"
#include "transform/ripmapSample.h"
#include "transform/samplingKernels.h"
#include "transform/selectTransform.h"
#include "transform/viewDetail.h"

namespace vg {

using namespace resample;
using namespace view;

namespace {

// The base selection with its view position: the value and whether the position lies in the
// selection's block grid (outside it counts as unselected).
struct TSelectionRead {
  // Paper positions go in and the view position is added here, so callers do not convert. The
  // constructor tests the mask for null before it reads anything from it, and then uses a view
  // position of 0, 0.
  TChannelReader reader;
  TPoint view;
  explicit TSelectionRead(const CMaskData* m)
      : reader(m != nullptr ? m->Image() : nullptr), view(m != nullptr ? m->viewPos() : TPoint{}) {}
  // Both a position outside the grid and an unselected one give 0; inGrid tells them apart, so
  // that callers can skip the weighting outside.
  Byte at(Integer px, Integer py, bool& inGrid) {
    const SBlockPack* b = reader.block(px + view.x, py + view.y);
    inGrid = b != nullptr;
    return inGrid ? static_cast<Byte>(reader.valueIn(b, px + view.x, py + view.y)) : 0;
  }
  Byte at(Integer px, Integer py) {
    bool g;
    return at(px, py, g);
  }
};

// The bounds of the quadrilateral at the level limited to the box (collapsing onto its nearest
// edge when they miss it).
sRect viewBoxOf(const TStdTransformPoints& snap, sSize paper, Integer L, const sBox& paperBox) {
  sRect r = cornerRectOnPaper(snap, paper, L);
  intersectRectBox(r, paperBox);
  return r;
}

// Goes from f to moved by weight / 255. The factor 32897 with the shift by 23 is a division by 255
// rounded down, exact over this range; the largest sum, 65025, times 32897 still fits in 32
// unsigned bits. Example: f = 200, moved = 100, weight = 51 gives 45900 / 255 = 180.
inline Byte mixMoved(Byte f, Byte moved, Byte weight) {
  return static_cast<Byte>(((Cardinal(f) * (255u - weight) + Cardinal(moved) * weight) * 32897u) >>
                           23);
}

}  // namespace

// The three pyramids of a with-selection transform from the source rectangle: the layer's
// colour with its alpha cut to the selection, the layer mask cut to the selection (filled with
// the default first), and the selection itself. Each level (0, 0) starts at the source
// rectangle's top-left, which is the selection's non-empty box's top-left.
void TSelectTransform::buildSelectionPyramids(const CLayerData* ld, bool image, bool mask) {
  const CBlockVCH* sel = FBaseMask != nullptr ? FBaseMask->Image() : nullptr;
  if (sel == nullptr) return;
  Integer nx = 0, ny = 0;
  ripmapLevels(nx, ny);
  // The paper position of the source rectangle's corner. Each copy below adds the view position of
  // the image it reads, so pixel (0, 0) means the same paper position in all three pyramids.
  const TPoint ftl{floorPos(FFirstPoints[mtTopLeft].x), floorPos(FFirstPoints[mtTopLeft].y)};
  const sRect r{0, 0, FFirstWidth, FFirstHeight};
  sRect selBox;
  const bool any = sel->findRect(&selBox);
  if (image && hasRipmaps(rkImage) && ld->Image() != nullptr) {
    CBlockVMTC* l0 = imageRipmap(0, 0);
    l0->ClearAll();
    const TPoint vp = ld->ViewPos();
    TPoint at{0, 0};
    // Box in image coordinates: with ftl.x = 50 and vp.x = 30 the copy starts at image column 80.
    sBox b{ftl.x + vp.x, ftl.y + vp.y, FFirstWidth, FFirstHeight};
    l0->copyArea(ld->Image(), &at, &b);
    if (any) {
      TPoint at2{0, 0};
      sBox sb = rectToBox(selBox);
      sel->effectToAlphaChannel(l0, &at2, &sb, false);
    }
    // Comes after the cut, so that the reduced levels average pixels whose alpha already carries
    // the selection.
    buildImageRipmaps(nx, ny, r);
  }
  if (mask && hasRipmaps(rkMask) && ld->LayerMask() != nullptr) {
    const Byte def = ld->DefaultMaskValue();
    const TPoint mvp = ld->MaskViewPos();
    CBlockVCH* l0 = maskRipmap(0, 0);
    sBox all{0, 0, l0->Width(), l0->Height()};
    l0->fillArea(&all, def);
    TPoint at{0, 0};
    sBox b{ftl.x + mvp.x, ftl.y + mvp.y, FFirstWidth, FFirstHeight};
    l0->copyArea(ld->LayerMask(), &at, &b, false);
    if (any) {
      TPoint at2{0, 0};
      sBox sb = rectToBox(selBox);
      sel->effectToChannel(l0, &at2, &sb, false, 0);
    }
    buildMaskRipmaps(nx, ny, r, def);
  }
  // The selection is needed as a weight for the moved mask alone; the colour pyramid carries it in
  // its alpha.
  if (mask && hasRipmaps(rkSelection)) {
    const TPoint v = FBaseMask->viewPos();
    TPoint at{0, 0};
    sBox b{ftl.x + v.x, ftl.y + v.y, FFirstWidth, FFirstHeight};
    selectionRipmap(0, 0)->copyArea(sel, &at, &b, false);
    buildSelectionRipmaps(nx, ny, r);
  }
}

// Reads the mask pyramid or the selection pyramid at one centre. Callers pass the same ch and
// centre for both reads, so the value and its weight in mixMoved come from the same footprint. The
// default passed for the sampling is 0.
Byte TSelectTransform::movedMask(const TRipmapChoice& ch, TPoint centre, TPoint first64,
                                 bool mask) const {
  return sampleRipmapByte(
      ch, centre, first64, 0, [this, mask](Byte& o, Integer a, Integer b, TPoint p) {
        getBilinearChannelValue(o, mask ? *maskRipmap(a, b) : *selectionRipmap(a, b), p);
      });
}

TSelectTransform::TMaskSource TSelectTransform::layerPixels(const CLayerData* ld, const sBox& box,
                                                            TImageReader& reader) {
  TMaskSource src;
  src.paperX = box.x;
  src.paperY = box.y;
  const TPoint vp = ld->ViewPos();
  // Ignores the source box position and reads the layer at the paper position shifted up to level
  // 0: x = 5 at L = 2 with vp.x = 30 reads image column 50. The reader is held by reference and
  // must outlive the returned source.
  src.pixel = [&reader, vp](Integer, Integer, Integer x, Integer y, Integer L) {
    return sBGRA::fromWord(reader.get((x << L) + vp.x, (y << L) + vp.y));
  };
  return src;
}

TSelectTransform::TMaskSource TSelectTransform::imagePixels(const TMTC* image, TPoint pos) {
  TMaskSource src;
  src.paperX = pos.x;
  src.paperY = pos.y;
  // Makes renderMaskTarget take the mask's full extent as its region.
  src.wholeMask = true;
  // The result is dereferenced without a test, so sx and sy must lie inside the image; the callers
  // clip their box to the image's size beforehand. The image pointer must stay valid while the
  // source is used.
  src.pixel = [image](Integer sx, Integer sy, Integer, Integer, Integer) {
    return *image->seekPixel(sx, sy);
  };
  return src;
}

// ---------------------------------------------------------------------------------------
// A layer with the selection

void TSelectTransform::TransformLayerWithSelection(TMTC* ADstImage, CLayerData* ASrcLayer,
                                                   const TPoint* ADstPos, const sBox* APaperBox,
                                                   Integer AImageIndex, Cardinal AOpacity,
                                                   fptrPixelPut4core ABltFunction) {
  const Integer L = AImageIndex;
  TPoint pos = *ADstPos;
  sBox box = *APaperBox;
  if (!clipBltBox(ADstImage->size(), FPaperSize, pos, box)) return;
  const Cardinal w0 = opacityWeight(ASrcLayer, AOpacity);
  if (w0 == 0 || ASrcLayer->Image() == nullptr) return;
  std::lock_guard<std::mutex> lock(FPaperLayoutLock);
  const TPoint vp = ASrcLayer->ViewPos();
  sRect content{};
  // An empty layer does not end the drawing, unlike in TransformLayer; hasContent just switches
  // off the moved part.
  const bool hasContent = ASrcLayer->findRect(&content);
  // Outside this box no pixel can receive the moved part, so the loops draw the kept part alone
  // there.
  const sRect viewBox = viewBoxOf(snapViewPoints(), FPaperSize, L, box);
  setupBilinearColorProc();
  TImageReader pixels(ASrcLayer->Image());
  TSelectionRead sel(FBaseMask.get());
  TMaskRead mask(ASrcLayer);
  const TToneRead tone(ASrcLayer);
  const Byte def = mask.defaultValue();
  const eMappingMethod mapping = viewMappingType();
  const Integer stride = ADstImage->getSkipLineSize();

  // The kept mask factor at a level-0 paper position under selection value s: a linked mask's
  // selected part has moved away and the default takes its place.
  auto keptFactor = [&](TPoint p, Byte s) -> Byte {
    // 255 leaves the alpha unchanged when there is no mask to apply.
    if (!mask.enabled()) return 255;
    const Byte f = mask.atPaper(p.x, p.y);
    return mask.linked() ? towards(f, def, s) : f;
  };
  // Last step of all three mappings. B holds the kept part with the moved part laid over it, and f
  // is the mask factor for both together, applied before the tone.
  auto finish = [&](psBGRA d, sBGRA B, Byte f, Integer x, Integer y) {
    B.a = tone.apply(static_cast<Byte>(mul255(B.a, f)), x, y, L);
    ABltFunction(d, B.word(), mul255(w0, B.a));
  };

  if (mapping == mmNearestNeighbor) {
    if (!ensurePaperCentres(L)) return;
    const TTransformInfo* info = FTransformInfoArray.data.get();
    psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
    for (Integer y = box.y; y < box.y + box.h; ++y, row += stride) {
      psBGRA d = row;
      for (Integer x = box.x; x < box.x + box.w; ++x, ++d) {
        // The kept part is read from the full-size image at any level, at the reduced pixel's
        // top-left.
        const TPoint p{x << L, y << L};
        sBGRA B = sBGRA::fromWord(pixels.get(p.x + vp.x, p.y + vp.y));
        bool inGrid = false;
        const Byte s = sel.at(p.x, p.y, inGrid);
        // What remains after the selected part has left: alpha 200 under a selection value of 102
        // becomes 200 * 153 / 255 = 120.
        if (inGrid) B.a = static_cast<Byte>(mul255(B.a, 255u - s));
        Byte f = keptFactor(p, inGrid ? s : 0);
        if (isPointInRect(viewBox, {x, y})) {
          // Clipping has put x and y on the paper, so the index needs no further test.
          const TTransformInfo& t = info[std::ptrdiff_t(y) * FPaperSize.x + x];
          const TPoint q{t.tiTransformCenter.x >> 6, t.tiTransformCenter.y >> 6};
          if (hasContent && isPointInRect(content, {q.x + vp.x, q.y + vp.y})) {
            sBGRA C = sBGRA::fromWord(pixels.get(q.x + vp.x, q.y + vp.y));
            // The selection is read at the source here, whereas s above was read at the
            // destination: e says how much of the source pixel moves, s how much of the pixel in
            // place has gone.
            const Byte e = sel.at(q.x, q.y);
            C.a = static_cast<Byte>(mul255(C.a, e));
            // Lays the moved pixel over the kept one, weighted by its own alpha after the
            // selection's cut.
            mixPixelStd(&B, C.word(), C.a);
            if (mask.enabled() && mask.linked()) f = mixMoved(f, mask.atPaper(q.x, q.y), e);
          }
        }
        finish(d, B, f, x, y);
      }
    }
  } else if (mapping == mmIntegration && L == 0) {
    if (!ensurePaperGrid()) return;
    const sFRect R{Single(content.x0 - vp.x), Single(content.y0 - vp.y), Single(content.x1 - vp.x),
                   Single(content.y1 - vp.y)};
    if (hasContent) {
      // The copy serves twice: the kept part reads it pixel by pixel and the moved part averages
      // over it.
      if (!fillBaseImage(ASrcLayer->Image(), content)) return;
      const sSize need = rectSize(content);
      if (FSplitSelection == nullptr) FSplitSelection = std::make_unique<TChannel>();
      if ((FSplitSelection->Width() < need.x || FSplitSelection->Height() < need.y) &&
          !FSplitSelection->Resize(std::max(need.x, FSplitSelection->Width()),
                                   std::max(need.y, FSplitSelection->Height())))
        return;
      // The buffer is reused and may be larger than the selection, so it is zeroed first; whatever
      // the copy does not reach then counts as unselected.
      FSplitSelection->PixelFill(0);
      if (FBaseMask != nullptr && FBaseMask->Image() != nullptr) {
        const TPoint v = FBaseMask->viewPos();
        // The copy moves the destination with a box that starts left of or above the
        // selection's image, so its rows and columns stay aligned with the content's.
        TPoint at{0, 0};
        // The content's corner in selection coordinates, by way of the paper: content.x0 = 100,
        // vp.x = 30 and v.x = 5 give 75. This gives FSplitSelection the same origin as FBaseImage.
        sBox sb{content.x0 - vp.x + v.x, content.y0 - vp.y + v.y, need.x, need.y};
        FBaseMask->Image()->copyTo(FSplitSelection.get(), &at, &sb, false);
      }
    }
    // Integer twin of R, used to find the kept pixel in the two buffers.
    const sRect Ri{content.x0 - vp.x, content.y0 - vp.y, content.x1 - vp.x, content.y1 - vp.y};
    psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
    for (Integer y = box.y; y < box.y + box.h; ++y, row += stride) {
      psBGRA d = row;
      for (Integer x = box.x; x < box.x + box.w; ++x, ++d) {
        // Alpha is the top byte, so this is white with alpha 0, the kept part where the layer has
        // no content.
        sBGRA B = sBGRA::fromWord(0x00FFFFFFu);
        if (hasContent && isPointInRect(Ri, {x, y})) {
          B = *FBaseImage->seekPixel(x - Ri.x0, y - Ri.y0);
          B.a = static_cast<Byte>(mul255(B.a, 255u - *FSplitSelection->at(x - Ri.x0, y - Ri.y0)));
        }
        bool inGrid = false;
        const Byte s = sel.at(x, y, inGrid);
        Byte f = keptFactor({x, y}, inGrid ? s : 0);
        // Without a moved part a pixel of alpha 0 is skipped, while inside the view box each pixel
        // goes on to finish.
        if (!isPointInRect(viewBox, {x, y})) {
          if (B.a > 0) finish(d, B, f, x, y);
          continue;
        }
        sFRect F;
        Single A0 = 0, A1 = 0;
        if (hasContent && gridFootprint(FCalcPosArray, x, y, R, F, A0, A1)) {
          const TRect b = footprint64(F, R.x0, R.y0);
          sBGRA M{0, 0, 0, 0};
          // One footprint serves both buffers because they share the same origin. The selection
          // weights the pixels inside the average, so M holds just the moved part.
          averageBoxWithMask64(&M, FBaseImage.get(), FSplitSelection.get(), &b);
          M.a = partAlpha(M.a, A0, A1);
          mixPixelStd(&B, M.word(), M.a);
          // A linked mask moves with the selection: its value at the footprint's centre.
          if (mask.enabled() && mask.linked()) {
            // F is in paper coordinates, so the centre can be read directly from the mask and the
            // selection: 10.2 to 13.4 has its centre at 11.8 and reads column 11. The mask is not
            // averaged here.
            const TPoint q{floorPos((F.x0 + F.x1) * 0.5f), floorPos((F.y0 + F.y1) * 0.5f)};
            f = mixMoved(f, mask.atPaper(q.x, q.y), sel.at(q.x, q.y));
          }
        }
        finish(d, B, f, x, y);
      }
    }
  } else if (mapping == mmAnisotropic && L == 0) {
    // The flag is cleared on this way out too, so that the next drawing does not stop on an old
    // request.
    if (!ensurePaperRecords() || FStopMergeFlag.load()) {
      FStopMergeFlag = false;
      return;
    }
    // The mask pyramids are built just for a linked mask; an unlinked one stays in place and
    // keptFactor has covered it.
    const bool movesMask = mask.enabled() && mask.linked();
    buildSelectionPyramids(ASrcLayer, true, movesMask);
    // Tested again after the build, since a stop during it may leave the levels incomplete.
    if (FStopMergeFlag.load() || !hasRipmaps(rkImage)) {
      FStopMergeFlag = false;
      return;
    }
    const sRect first = firstRect(FFirstPoints);
    // The source rectangle in 1/64 pixel, the unit of tiTransformCenter, so the loop can compare
    // the two directly.
    const sRect first64{resample::times64(first.x0), resample::times64(first.y0),
                        resample::times64(first.x1), resample::times64(first.y1)};
    const TPoint f64{first64.x0, first64.y0};
    const TCalcBilinearColorProc sample = FCalcBilinearColorProc;
    const TTransformInfo* info = FTransformInfoArray.data.get();
    psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
    for (Integer y = box.y; y < box.y + box.h && !FStopMergeFlag.load(); ++y, row += stride) {
      psBGRA d = row;
      for (Integer x = box.x; x < box.x + box.w; ++x, ++d) {
        // Ends the row; the outer loop's own test then ends the drawing, and control still reaches
        // the line that clears the flag.
        if (FStopMergeFlag.load(std::memory_order_relaxed)) break;
        sBGRA B = sBGRA::fromWord(pixels.get(x + vp.x, y + vp.y));
        bool inGrid = false;
        const Byte s = sel.at(x, y, inGrid);
        if (inGrid) B.a = static_cast<Byte>(mul255(B.a, 255u - s));
        Byte f = keptFactor({x, y}, inGrid ? s : 0);
        const TTransformInfo& t = info[std::ptrdiff_t(y) * FPaperSize.x + x];
        // The pyramids start at the source rectangle's corner and are built for its size, so a
        // centre outside it brings no moved part.
        if (isPointInRect(viewBox, {x, y}) && hasSource(t) &&
            isPointInRect(first64, t.tiTransformCenter)) {
          const TRipmapChoice ch = chooseRipmap(t, FXRipmapCount, FYRipmapCount);
          const TPoint c = t.tiTransformCenter;
          // The alpha of M already contains the selection, so no separate selection read is needed
          // before the mix.
          const sBGRA M = sampleRipmapColor(
              ch, c, f64, [this, sample](sBGRA& o, Integer a, Integer b, TPoint p) {
                sample(o, *imageRipmap(a, b), p);
              });
          mixPixelStd(&B, M.word(), M.a);
          if (movesMask && hasRipmaps(rkMask) && hasRipmaps(rkSelection)) {
            f = mixMoved(f, movedMask(ch, c, f64, true), movedMask(ch, c, f64, false));
          }
        }
        finish(d, B, f, x, y);
      }
    }
  }
  FStopMergeFlag = false;
}

// ---------------------------------------------------------------------------------------
// A layer mask with the selection

void TSelectTransform::renderMaskWithSelection(TMTC* ADstImage, const TMaskSource& src,
                                               CLayerData* ld, TPoint pos, const sBox& box,
                                               Integer L, Cardinal w0, fptrPixelPut4core f) {
  // Shared by both overloads, which hold FPaperLayoutLock around the call and clear FStopMergeFlag
  // after it; the returns in here can therefore leave the flag set. The colour stays in place, and
  // the mask factor alone combines the kept and the moved part.
  TSelectionRead sel(FBaseMask.get());
  TMaskRead mask(ld);
  const TToneRead tone(ld);
  const Byte def = mask.defaultValue();
  // Built from the paper position and not from box, whose corner is a position in the source image
  // in the second overload. The loop tests paper coordinates against the resulting view box.
  const sBox paperBox{src.paperX, src.paperY, box.w, box.h};
  const sRect viewBox = viewBoxOf(snapViewPoints(), FPaperSize, L, paperBox);
  const sRect first = firstRect(FFirstPoints);
  const sRect first64{resample::times64(first.x0), resample::times64(first.y0),
                      resample::times64(first.x1), resample::times64(first.y1)};
  const TPoint f64{first64.x0, first64.y0};
  const eMappingMethod mapping = viewMappingType();
  const Integer stride = ADstImage->getSkipLineSize();
  // The area average has no path of its own here: each mapping other than nearest uses the
  // ripmaps, at level 0.
  const bool ripmap = mapping != mmNearestNeighbor;
  if (ripmap) {
    if (L != 0) return;
    if (!ensurePaperRecords() || FStopMergeFlag.load()) return;
    // Without an enabled mask the factor stays 255 and the pyramids would not be read. The layer's
    // colour is not asked for, because it does not move.
    if (mask.enabled()) buildSelectionPyramids(ld, false, true);
    if (FStopMergeFlag.load()) return;
  } else if (!ensurePaperCentres(L)) {
    return;
  }
  // If either pyramid is missing, the ripmap path draws the kept mask without the moved part.
  const bool pyramids = hasRipmaps(rkMask) && hasRipmaps(rkSelection);
  const TTransformInfo* info = FTransformInfoArray.data.get();
  psBGRA row = ADstImage->seekPixel(pos.x, pos.y);
  for (Integer j = 0; j < box.h; ++j, row += stride) {
    // The stop flag is watched in the ripmap path; a nearest drawing runs to its end.
    if (ripmap && FStopMergeFlag.load()) return;
    psBGRA d = row;
    for (Integer i = 0; i < box.w; ++i, ++d) {
      if (ripmap && FStopMergeFlag.load(std::memory_order_relaxed)) return;
      const Integer x = src.paperX + i, y = src.paperY + j;
      const TPoint p{x << L, y << L};
      sBGRA c = src.pixel(box.x + i, box.y + j, x, y, L);
      Byte fac = 255;
      if (mask.enabled()) {
        bool inGrid = false;
        const Byte s = sel.at(p.x, p.y, inGrid);
        fac = mask.atPaper(p.x, p.y);
        // Moves the factor towards the mask's default by the selection value, because the selected
        // part of the mask has left this place.
        if (inGrid) fac = towards(fac, def, s);
        // In the second overload the box is clipped to the source image, so the paper position may
        // fall outside the array; such a pixel gets the kept factor alone.
        const TTransformInfo* t = x >= 0 && y >= 0 && x < FPaperSize.x && y < FPaperSize.y
                                      ? info + std::ptrdiff_t(y) * FPaperSize.x + x
                                      : nullptr;
        // The moved mask comes from sources inside the source rectangle.
        if (t != nullptr && isPointInRect(viewBox, {x, y}) && hasSource(*t) &&
            isPointInRect(first64, t->tiTransformCenter)) {
          const TPoint ctr = t->tiTransformCenter;
          if (!ripmap) {
            const TPoint q{ctr.x >> 6, ctr.y >> 6};
            // Mask and selection are read at the same source pixel, so the value that moves and
            // its weight belong together.
            fac = mixMoved(fac, mask.atPaper(q.x, q.y), sel.at(q.x, q.y));
          } else if (pyramids) {
            const TRipmapChoice ch = chooseRipmap(*t, FXRipmapCount, FYRipmapCount);
            fac = mixMoved(fac, movedMask(ch, ctr, f64, true), movedMask(ch, ctr, f64, false));
          }
        }
      }
      c.a = tone.apply(static_cast<Byte>(mul255(c.a, fac)), x, y, L);
      f(d, c.word(), mul255(w0, c.a));
    }
  }
}

void TSelectTransform::TransformLayerMaskWithSelection(TMTC* ADstImage, CLayerData* ASrcLayer,
                                                       const TPoint* ADstPos, const sBox* APaperBox,
                                                       Integer AImageIndex, Cardinal AOpacity,
                                                       fptrPixelPut4core ABltFunction) {
  TPoint pos = *ADstPos;
  sBox box = *APaperBox;
  if (!clipBltBox(ADstImage->size(), FPaperSize, pos, box)) return;
  const Cardinal w0 = opacityWeight(ASrcLayer, AOpacity);
  // A layer without a mask is not turned away here: renderMaskWithSelection asks mask.enabled()
  // and otherwise draws the pixels with the factor 255.
  if (w0 == 0 || ASrcLayer->Image() == nullptr) return;
  std::lock_guard<std::mutex> lock(FPaperLayoutLock);
  TImageReader pixels(ASrcLayer->Image());
  // Follows the clipping, as src takes its paper position from the box. pixels is declared before
  // it because src refers to it.
  const TMaskSource src = layerPixels(ASrcLayer, box, pixels);
  renderMaskWithSelection(ADstImage, src, ASrcLayer, pos, box, AImageIndex, w0, ABltFunction);
  FStopMergeFlag = false;
}

void TSelectTransform::TransformLayerMaskWithSelection(TMTC* ADstImage, const TMTC* ASrcImage,
                                                       CLayerData* ASrcLayer, const TPoint* ADstPos,
                                                       const sBox* ASrcBox, Integer AImageIndex,
                                                       Cardinal AOpacity,
                                                       fptrPixelPut4core ABltFunction) {
  TPoint pos = *ADstPos;
  sBox box = *ASrcBox;
  if (!clipBltBox(ADstImage->size(), ASrcImage->size(), pos, box)) return;
  const Cardinal w0 = opacityWeight(ASrcLayer, AOpacity);
  // The layer's own image is not needed, since the pixels come from ASrcImage; the layer supplies
  // the mask, the tone and the opacity.
  if (w0 == 0) return;
  std::lock_guard<std::mutex> lock(FPaperLayoutLock);
  // pos is read after the clipping, so the paper position moves along with the first pixel drawn.
  const TMaskSource src = imagePixels(ASrcImage, pos);
  renderMaskWithSelection(ADstImage, src, ASrcLayer, pos, box, AImageIndex, w0, ABltFunction);
  FStopMergeFlag = false;
}

}  // namespace vg
