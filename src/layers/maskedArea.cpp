/*
 * Applies the values of a saved selection to layer pixels, and cuts a layer to a paper-sized
 * window. The selection loops walk image coordinates and subtract the layer's view position to ask
 * for the value at the matching paper point. Cutting works in place, copying works on a fresh
 * layer, and both put functions share one template. Functions that finish a layer refresh its
 * reduced levels and preview after the pixels are done.
 */
#include "layers/maskedArea.h"

#include <algorithm>
#include <cstdint>

#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/layerGeometry.h"
#include "layers/maskData.h"

namespace vg {

namespace {

using i64 = std::int64_t;

// Outside the selection image getMaskValue answers all bits set.
constexpr Cardinal kOutsideSelection = 0xFFFFFFFFu;

// The rectangle r (paper coordinates) shifted into the image of a layer at view position v.
sRect toImage(const sRect& r, TPoint v) { return {r.x0 + v.x, r.y0 + v.y, r.x1 + v.x, r.y1 + v.y}; }

// Shared body of the two put functions. P and B are clipped first, and the loop relies on the
// clipped values to stay inside both images.
template <bool SetAlpha>
bool putWithMask(CLayerData* L, const TMTC* S, TPoint& P, sBox& B, const CMaskData* M) {
  CBlockVMTC* img = L != nullptr ? L->Image() : nullptr;
  if (img == nullptr || S == nullptr || !S->isEnable()) return false;
  if (!clipBltBox(img->imageSize, S->size(), P, B)) return false;
  // Without a selection P and B come back clipped and the answer is true, but no pixel is written.
  if (M == nullptr) return true;
  const TPoint vp = L->ViewPos();
  for (Integer i = 0; i < B.h; ++i)
    for (Integer j = 0; j < B.w; ++j) {
      // With a view position of 10, image column 25 asks for paper column 15.
      const Cardinal m = M->getMaskValue(P.x + j - vp.x, P.y + i - vp.y);
      if (m == 0 || m == kOutsideSelection) continue;
      psBGRA d = img->seekPixelNC(P.x + j, P.y + i);
      if (d == nullptr) continue;
      const Cardinal s = S->getColor(B.x + j, B.y + i);
      putPixelStd(d, s, m);
      // Comes after the colour put so that this value is the one that remains: m = 128 with an
      // opaque source gives 128. Pixels with m = 0 were skipped and keep their alpha.
      if constexpr (SetAlpha) d->a = static_cast<Byte>(mul255(m, s >> 24));
    }
  return true;
}

}  // namespace

// Solves c + r * (1 - c / 255) = a for r, where c = a * m / 255 is the cut part. For a = 200 and m
// = 128 this is 200 * 127 * 255 / (65025 - 25600) = 164. Both arguments must be 0..255.
Byte cutAlphaMode0(Cardinal a, Cardinal m) {
  // For an opaque pixel the formula below would give 255 for every m under 255 and divide by zero
  // at 255. Any smaller a keeps the divisor at 255 or more.
  if (a == 255) return static_cast<Byte>(255 - m);
  return static_cast<Byte>((a * (255 - m) * 255) / (65025 - a * m));
}

// The plain product: a = 200 and m = 128 leave 99, where mode 0 leaves 164.
Byte cutAlphaMode1(Cardinal a, Cardinal m) { return static_cast<Byte>(((255 - m) * a) / 255); }

// ---------------------------------------------------------------------------------------

bool cutMaskedArea(CLayerData* ALayer, const CMaskData* AMask, Integer AMode) {
  if (!maskHasImage(AMask) || ALayer == nullptr) return false;
  CBlockVMTC* img = ALayer->Image();
  if (img == nullptr) return false;
  const TPoint vp = ALayer->ViewPos();
  sRect rl, rm;
  ALayer->getLayerRect(&rl);
  AMask->getMaskRect(&rm);
  rl = toImage(rl, vp);
  rm = toImage(rm, vp);
  // The overlap is left in rm, which bounds the loop and the level update below.
  if (!intersectRect(rm, rl)) return false;
  // Tested before the first pixel is touched, so an unknown mode changes nothing.
  if (AMode != 0 && AMode != 1) return false;
  auto rule = AMode == 0 ? &cutAlphaMode0 : &cutAlphaMode1;
  for (Integer y = rm.y0; y < rm.y1; ++y)
    for (Integer x = rm.x0; x < rm.x1; ++x) {
      const Cardinal m = AMask->getMaskValue(x - vp.x, y - vp.y);
      // The outside value has to be dropped before the rule, whose 255 - m would wrap around.
      if (m == 0 || m == kOutsideSelection) continue;
      psBGRA p = img->seekPixelNC(x, y);
      if (p == nullptr) continue;
      // Both rules also give 0 at m = 255; this just saves the call.
      p->a = m == 255 ? 0 : rule(p->a, m);
    }
  ALayer->updateMipmapCaches(rm, false);
  ALayer->updatePreview();
  return true;
}

std::unique_ptr<CLayerData> copyMaskedArea(CLayerData* ALayer, const CMaskData* AMask) {
  if (ALayer == nullptr) return nullptr;
  std::unique_ptr<CLayerData> ld;
  try {
    ld = std::make_unique<CLayerData>(ALayer->getIndex(), false);
    if (!ld->createLayer(ALayer)) return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  CBlockVMTC* img = ld->Image();
  if (maskHasImage(AMask) && img != nullptr) {
    const TPoint vp = ld->ViewPos();
    const sRect rl{0, 0, img->Width(), img->Height()};
    sRect rb;
    // False here, or no overlap with the image after the shift, means nothing is selected and the
    // whole copy becomes transparent.
    bool overlap = AMask->getMaskEnbBlkRect(&rb);
    if (overlap) {
      rb = toImage(rb, vp);
      overlap = intersectRect(rb, rl);
    }
    if (!overlap) {
      img->setAlphaAll(0);
    } else {
      auto clear = [&](Integer x0, Integer y0, Integer x1, Integer y1) {
        sBox b{x0, y0, x1 - x0, y1 - y0};
        if (b.w > 0 && b.h > 0) img->setAlpha(&b, 0);
      };
      // Four strips around rb clear what lies outside it. For a 100 x 80 image and rb from (20,
      // 10) to (60, 50) they measure 100 x 10, 20 x 40, 40 x 40 and 100 x 30. The intersection
      // keeps rb inside the image, and clear passes over empty strips.
      clear(rl.x0, rl.y0, rl.x1, rb.y0);  // above
      clear(rl.x0, rb.y0, rb.x0, rb.y1);  // left
      clear(rb.x1, rb.y0, rl.x1, rb.y1);  // right
      clear(rl.x0, rb.y1, rl.x1, rl.y1);  // below
      for (Integer y = rb.y0; y < rb.y1; ++y)
        for (Integer x = rb.x0; x < rb.x1; ++x) {
          const Cardinal m = AMask->getMaskValue(x - vp.x, y - vp.y);
          // Unlike in cutMaskedArea, 0 is not skipped: here it must clear the pixel.
          if (m == 255) continue;
          psBGRA p = img->seekPixelNC(x, y);
          if (p != nullptr) p->a = static_cast<Byte>(mul255(m & 0xFFu, p->a));
        }
    }
    ld->updatePreview();
  }
  if (img != nullptr) img->shrinkMemory(false);
  ld->updateMipmapCaches(false);
  ld->updatePreview();
  return ld;
}

bool putImageWithMask(CLayerData* ALayer, const TMTC* ASrc, TPoint& APos, sBox& ABox,
                      const CMaskData* AMask) {
  return putWithMask<false>(ALayer, ASrc, APos, ABox, AMask);
}

bool putImageWithMaskAlpha(CLayerData* ALayer, const TMTC* ASrc, TPoint& APos, sBox& ABox,
                           const CMaskData* AMask) {
  return putWithMask<true>(ALayer, ASrc, APos, ABox, AMask);
}

std::unique_ptr<CLayerData> cutOutsideLayer(CLayerData* ALayer, sSize APaper, Integer ADX,
                                            Integer ADY) {
  if (ALayer == nullptr) return nullptr;
  const TPoint vp = ALayer->ViewPos();
  // Where the paper window starts in the source image, summed in 64 bits because offset and view
  // position together may exceed an Integer.
  const i64 sx = i64{ADX} + vp.x, sy = i64{ADY} + vp.y;
  auto ld = makeGeometryLayer(ALayer, APaper.x, APaper.y, layerPreviewLimit(ALayer));
  if (ld == nullptr) return nullptr;
  // A window that misses the image copies nothing (and its far edge may not fit 32 bits).
  if (CBlockVMTC* src = ALayer->Image(); src != nullptr && sx < src->Width() &&
                                         sy < src->Height() && sx + APaper.x > 0 &&
                                         sy + APaper.y > 0) {
    TPoint dp{0, 0};
    // The tests above put sx and sy between minus the paper size and the image size, so they fit
    // an Integer.
    sBox box{static_cast<Integer>(sx), static_cast<Integer>(sy), APaper.x, APaper.y};
    ld->Image()->copyArea(src, &dp, &box);
    ld->Image()->shrinkMemory(false);
  }
  const bool hasMask = ALayer->HasLayerMask() && ALayer->LayerMask() != nullptr;
  if (hasMask) {
    // A default of 255 makes the new mask revealing, any other value hiding, so the parts the copy
    // does not cover keep that meaning.
    if (!ld->CreateLayerMask(ALayer->DefaultMaskValue() == 255 ? lmReveal : lmHide)) return nullptr;
    ld->setLinkMask(ALayer->LinkMask());
    ld->SetLayerMaskEnabled(ALayer->LayerMaskData()->Enabled);
    const TPoint mv = ALayer->MaskViewPos();
    TPoint dp{0, 0};
    // The window starts at the mask's own view position; ADX and ADY play no part.
    sBox box{mv.x, mv.y, APaper.x, APaper.y};
    ld->LayerMask()->copyArea(ALayer->LayerMask(), &dp, &box, false);
    ld->UpdateMaskMipmapCaches();
  }
  // Must precede the reset of the mask position below, so that the zero origin stands whatever the
  // attributes bring along.
  ld->copyAttr(ALayer, true);
  // The mask was cut at its own place on the paper: its origin is the paper's origin.
  ld->setMaskViewPos({0, 0});
  if (hasMask) ld->UpdateMaskPreview();
  ld->updateMipmapCaches(false);
  ld->updatePreview();
  return ld;
}

}  // namespace vg
