// The oldest free-transform event kind: the layer is split into the moving part and the rest
// before the older pixel transfer maps it, and the selection is moved or mapped nearest through
// the inverse of the bilinear map of the four view corners.
#include <algorithm>
#include <cmath>

#include "core/channel.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "transform/inverseBilinear.h"
#include "transform/selectTransform.h"
#include "transform/transformGeometry.h"

namespace vg {

namespace {

// Builds a second layer from ld under the given index, with ld's attributes and view position.
// Null means createLayer failed, so callers must test the result.
std::unique_ptr<CLayerData> copyOfLayer(CLayerData* ld, Integer index) {
  auto c = std::make_unique<CLayerData>(index, false);
  if (!c->createLayer(ld)) return nullptr;
  c->copyAttr(ld, true);
  c->setViewPos(ld->ViewPos());
  return c;
}

// The visible span of R in a channel of w x h: both ends inclusive; false when it is a single
// column or row (or less).
bool clampedSpan(const sRect& R, Integer w, Integer h, Integer& left, Integer& top, Integer& right,
                 Integer& bottom) {
  // With w = 100, x0 = -5 and x1 = 40 give 0 to 39, while x0 = 120 and x1 = 150 both collapse to
  // 99 and the result is false. The inner max keeps the upper bound from falling below 0 for an
  // empty channel.
  left = std::clamp(R.x0, 0, std::max(w - 1, 0));
  right = std::clamp(R.x1 - 1, 0, std::max(w - 1, 0));
  top = std::clamp(R.y0, 0, std::max(h - 1, 0));
  bottom = std::clamp(R.y1 - 1, 0, std::max(h - 1, 0));
  return left != right && top != bottom;
}

}  // namespace

// Splits the layer into FTrnsImage, which moves, and FDelLayer, which stays, and keeps an unsplit
// copy in FBaseLayer. FViewPoints must already hold the frame, because the update box and image
// position come from it. The pieces reach the members only once all are built, so a false return
// leaves the earlier ones in place, with only FModify reset.
bool TSelectTransform::setTransImage(CLayerData* ALayerData) {
  FModify = false;
  if (ALayerData == nullptr || ALayerData->Image() == nullptr) return false;
  CBlockVMTC* image = ALayerData->Image();
  sRect layerRect;
  if (!image->findRect(&layerRect)) return false;
  sRect r = layerRect;
  const TPoint vp = ALayerData->ViewPos();
  sRect selRect{};
  if (FIsTransformSelect) {
    if (FBaseMask == nullptr || !FBaseMask->hasMask() || !FBaseMask->getMaskEnbRect(&selRect))
      return false;
    r = selRect;
    offsetRect(r, vp.x, vp.y);
    // Only the part of the selection over the layer image is split.
    if (!intersectRect(r, {0, 0, image->Width(), image->Height()})) return false;
  }
  sBox box2 = rectToBox(r);
  inflateBox(box2, 1);
  auto del = copyOfLayer(ALayerData, -1);
  auto trns = std::make_unique<TMTC>(box2.w, box2.h);
  if (del == nullptr || trns->Buffer() == nullptr) return false;
  if (FIsTransformSelect) {
    // The selection's pixel (0, 0) is the selected rectangle's top-left (layer coordinates).
    const TPoint sel0{selRect.x0 + vp.x, selRect.y0 + vp.y};
    const TChannel* cut = FTrnsSelection.get();
    CBlockVMTC* delImage = del->Image();
    for (Integer j = 0; j < box2.h; ++j) {
      psBGRA out = trns->seekPixel(0, j);
      const Integer y = box2.y + j;
      for (Integer i = 0; i < box2.w; ++i, ++out) {
        const Integer x = box2.x + i;
        // The outer ring and pixels outside the layer's found rectangle take nothing from the
        // image, and the continue leaves the staying part's copied pixels as they are.
        if (i == 0 || j == 0 || i == box2.w - 1 || j == box2.h - 1 ||
            !isPointInRect(layerRect, {x, y})) {
          out->setWord(0x00FFFFFFu);
          continue;
        }
        // With selRect.x0 = 10 and vp.x = 5, sel0.x is 15, so layer column 17 reads selection
        // column 2. Outside the cut, or without one, coverage is 0 and the pixel stays behind.
        const Integer sx = x - sel0.x, sy = y - sel0.y;
        const Byte s =
            cut != nullptr && sx >= 0 && sy >= 0 && sx < cut->Width() && sy < cut->Height()
                ? *cut->at(sx, sy)
                : 0;
        const Cardinal px = image->getColor(x, y);
        // Any non-zero coverage moves the whole pixel: 1 and 255 act alike, and the colour is not
        // weighted.
        if (s != 0) {
          out->setWord(px);
          if (psBGRA d = delImage->seekPixelNC(x, y)) d->a = 0;
        } else {
          out->setWord(0);
          if (psBGRA d = delImage->seekPixelNC(x, y)) d->setWord(px);
        }
      }
    }
  } else {
    TPoint at{0, 0};
    sBox b = box2;
    image->bltTo(trns.get(), &at, &b, 255, true);
    del->Image()->clearImage(LM_STD);
    del->Image()->setAlphaAll(0);
  }
  auto base = copyOfLayer(ALayerData, ALayerData->getIndex());
  if (base == nullptr) return false;
  FDelLayer = std::move(del);
  FTrnsImage = std::move(trns);
  FBaseLayer = std::move(base);
  FTrnsImageViewPos = vp;
  FLastUdtBox = rectToBox(cornersBoundRect(FViewPoints));
  FTrnsImagePos = {FLastUdtBox.x, FLastUdtBox.y};
  FLyrTrans = ALayerData->Opacity();
  FIsTransformImage = true;
  return true;
}

// Rebuilds FTrnsResultSelection from the untouched FTrnsSelection on each call, so repeated moves
// do not accumulate rounding losses. Dragging the anchor changes no pixels and returns false
// early. Whatever the mapping does not reach stays 0 from the initial fill.
bool TSelectTransform::transformMask() {
  if (FMarkerTypeNow == mtAnchor || !FIsTransformSelect || FTrnsResultSelection == nullptr ||
      FTrnsSelection == nullptr)
    return false;
  FModify = true;
  TChannel& dst = *FTrnsResultSelection;
  const TChannel& src = *FTrnsSelection;
  dst.PixelFill(0);
  const sRect R = cornersBoundRect(FViewPoints);
  Integer left = 0, top = 0, right = 0, bottom = 0;
  const bool span = clampedSpan(R, dst.Width(), dst.Height(), left, top, right, bottom);
  if (FIsSimpleTrans) {
    if (span) {
      // A frame hanging off the left or top skips the hidden source pixels: R.x0 = -5 makes sx0 5,
      // so destination column 0 reads source column 5. If none remain, cols or rows is not
      // positive and nothing is copied.
      const Integer sx0 = R.x0 < 0 ? -R.x0 : 0, sy0 = R.y0 < 0 ? -R.y0 : 0;
      // Never past the selection's own pixels.
      const Integer cols = std::min(right - left + 1, src.Width() - sx0);
      const Integer rows = std::min(bottom - top + 1, src.Height() - sy0);
      for (Integer j = 0; j < rows; ++j)
        for (Integer i = 0; i < cols; ++i) *dst.at(left + i, top + j) = *src.at(sx0 + i, sy0 + j);
    }
  } else if (span) {
    const TStdTransformPoints& V = FViewPoints;
    const sRect& m = FTrnsMaskRect;
    for (Integer y = top; y <= bottom; ++y) {
      bool failed = false;
      for (Integer x = left; x <= right; ++x) {
        const RoundedBilinear k =
            roundedBilinear(V[mtTopLeft], V[mtTopRight], V[mtBottomRight], V[mtBottomLeft],
                            {static_cast<Single>(x), static_cast<Single>(y)});
        Single u1, v1, u2, v2;
        if (!solveInverseBilinear(k, u1, v1, u2, v2)) {
          failed = true;
          break;
        }
        auto inUnitRange = [](Single u, Single v) { return u >= 0 && u <= 1 && v >= 0 && v <= 1; };
        Single h, v;
        // The inverse yields two candidate solutions, and the first inside the unit square wins.
        // If neither fits, the pixel lies outside the frame and keeps 0.
        if (inUnitRange(u1, v1)) {
          h = u1, v = v1;
        } else if (inUnitRange(u2, v2)) {
          h = u2, v = v2;
        } else {
          continue;
        }
        // With m from 0 to 20, h = 0.5 gives 10.5 and so column 10; h = 1 gives 20, which the
        // clamp brings back to 19 in a source 20 wide.
        const Integer sx = std::clamp(
            static_cast<Integer>(std::trunc(h * static_cast<Single>(m.x1 - m.x0) + m.x0 + 0.5f)), 0,
            src.Width() - 1);
        const Integer sy = std::clamp(
            static_cast<Integer>(std::trunc(v * static_cast<Single>(m.y1 - m.y0) + m.y0 + 0.5f)), 0,
            src.Height() - 1);
        *dst.at(x, y) = *src.at(sx, sy);
      }
      if (failed) break;
    }
  }
  CMaskData* active = FMaskMngr != nullptr ? FMaskMngr->getActiveMask() : nullptr;
  if (active != nullptr && active->Image() != nullptr) {
    // The result is indexed by view coordinates, so the mask that receives it must have no offset
    // of its own.
    active->setViewPos({0, 0});
    TPoint at{0, 0};
    sBox all{0, 0, dst.Width(), dst.Height()};
    active->Image()->copy(&dst, &at, &all);
    active->updateMipmap();
    const sSize paper = FMaskMngr->PaperSize();
    active->updatePreview(paper.x, paper.y);
  }
  return true;
}

}  // namespace vg
