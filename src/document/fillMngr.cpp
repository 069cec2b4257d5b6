// The fill manager's set-up, the box shape, the edge factors and the row routines.
#include "document/fillMngr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/dibCore.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"
#include "document/edgeRamp.h"
#include "document/paper.h"
#include "layers/maskData.h"

namespace vg {

namespace {

using i64 = std::int64_t;

// One limit shared by every filler. It starts at the largest size, so allocEdgeArray refuses
// nothing on size until setEdgeArrayLimit lowers it.
std::size_t gEdgeArrayLimit = std::numeric_limits<std::size_t>::max();

// trunc(v) held to 0..255 (v is a weight of single products, never above 255 in range).
Byte weightOf(Single v) {
  // Written as a negated comparison so that a NaN gives 0 too; with v <= 0 it would reach the
  // cast, where its value is undefined.
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<Byte>(v);
}

// The pixel weight of the anti-aliased row: the end pixels by their horizontal coverage, the
// others by the edge factor, the image mode and the 8-bit modes in their own order of products.
struct SRowWeights {
  Single base, o, u;
  bool image;
  // The test for k == 0 comes first, so in a row of one pixel only the left coverage o counts and
  // u is not applied.
  Byte at(Integer k, Integer count, Single e) const {
    if (k == 0) return weightOf(base * o * e * 255.0f);
    if (k == count - 1) return weightOf(base * u * e * 255.0f);
    if (image) return weightOf(base * 255.0f * e);
    return weightOf(static_cast<Single>(weightOf(base * 255.0f)) * e);
  }
};

}  // namespace

void CFillMngr::setEdgeArrayLimit(std::size_t ABytes) { gEdgeArrayLimit = ABytes; }
std::size_t CFillMngr::edgeArrayLimit() { return gEdgeArrayLimit; }

CFillMngr::CFillMngr(TPaper* APaper, TStroke* AStroke, TEditMode AEditMode, bool AAntiAlias,
                     bool AClipToSelection, Integer ALayerIndex)
    : Paper(APaper), Stroke(AStroke), FAntiAlias(AAntiAlias), FEditMode(AEditMode) {
  const CLayerData* ld = Paper == nullptr  ? nullptr
                         : ALayerIndex < 0 ? Paper->getLayer(Paper->ActiveLayer())
                                           : Paper->getLayer(ALayerIndex);
  // Without a layer image, or in another edit mode, the clip stays empty and the mode rmNone.
  // initBoxFill then returns false until setAlphaMode or setAlphaMaskMode and setClipRect have
  // supplied both.
  if (ld != nullptr && ld->Image() != nullptr &&
      (AEditMode == emLayerImage || AEditMode == emLayerMask)) {
    TPoint shift{};
    if (AEditMode == emLayerImage) {
      clipRect = {0, 0, ld->Image()->Width(), ld->Image()->Height()};
      shift = ld->ViewPos();
    } else {
      // The mask's clip starts at its view position instead of 0: a shift of (10, 5) with a view
      // of 100 x 80 gives {10, 5, 110, 85}.
      shift = ld->MaskViewPos();
      const sSize vs = ld->viewSize();
      clipRect = {shift.x, shift.y, shift.x + vs.x, shift.y + vs.y};
    }
    const CMaskData* sel = Paper->getActiveMaskData();
    if (AClipToSelection && Paper->isMaskEnable() && sel != nullptr && sel->hasMask()) {
      sRect r;
      if (sel->getMaskEnbRect(&r) && clipRectToSize(r, Paper->PaperSize())) {
        // The selection's rectangle is held to the paper first and then moved by the layer's or
        // mask's shift into target coordinates. It replaces the clip set above and is not
        // intersected with it, which is why fillScanLine still clips each row to the target's
        // size.
        offsetRect(r, shift.x, shift.y);
        clipRect = r;
      } else {
        clipRect.x1 = 0;
        clipRect.y1 = 0;
      }
    }
    // The float copy is what clipFillRect intersects with, while the row routines use the integer
    // one, so the two must change together.
    clipFRect = {Single(clipRect.x0), Single(clipRect.y0), Single(clipRect.x1),
                 Single(clipRect.y1)};
    if (AEditMode == emLayerImage)
      fillScanLineMode = rmImage;
    else if (Stroke != nullptr)
      setAlphaMaskMode(Stroke->MaskFGValue() & 0xFF);
  }
  dispatchMode();
}

CFillMngr::~CFillMngr() = default;

// Does nothing without a stroke or a paper. The constructor calls it whether or not a clip was
// found.
void CFillMngr::dispatchMode() {
  if (Stroke == nullptr || Paper == nullptr) return;
  bindPaintWindow(*Stroke, Paper->PaintWindow());
  // The protection flag comes from the paper's active layer; the constructor's ALayerIndex is not
  // kept.
  const CLayerData* active = Paper->getLayer(Paper->ActiveLayer());
  preparePixelSetters(*Stroke, active != nullptr && active->MaskProtected(),
                      Paper->getActPaintLevel() != PAINT_LEVEL_kX1, FEditMode);
}

// Overrides the mode the constructor chose. The value is the tone that each pixel's weight scales,
// not a weight itself.
void CFillMngr::setAlphaMode(Cardinal AValue) {
  fillScanLineMode = rmAlpha;
  color = AValue & 0xFF;
}

void CFillMngr::setAlphaMaskMode(Cardinal AValue) {
  fillScanLineMode = rmAlphaMask;
  color = AValue & 0xFF;
}

// Belongs before initBoxFill, which derives fillBox and the array sizes from the clip. Widening
// the clip afterwards makes fillRowFast drop rows longer than its weight array.
void CFillMngr::setClipRect(const sRect& ARect) {
  clipRect = ARect;
  clipFRect = {Single(ARect.x0), Single(ARect.y0), Single(ARect.x1), Single(ARect.y1)};
}

bool CFillMngr::allocEdgeArray(Integer ANeed) {
  // The difference is taken in 64 bits so that extreme clip coordinates cannot overflow; a
  // reversed clip counts as width 0.
  const i64 clipW = std::max<i64>(0, i64{clipRect.x1} - clipRect.x0);
  // For example, a need of 300 in a clip 200 wide gives 205 entries, which at five bytes each is
  // 1025 bytes to hold against the limit.
  const i64 n = std::clamp<i64>(ANeed, 0, clipW) + 5;
  const std::size_t bytes = std::size_t(n) * (sizeof(Single) + sizeof(Byte));
  if (bytes > gEdgeArrayLimit) return false;
  try {
    efctArray.assign(std::size_t(n), 1.0f);
    FWeights.assign(std::size_t(n), 0);
  } catch (const std::bad_alloc&) {
    // A failed allocation becomes a plain false; initBoxFill then leaves initOk off and boxFill
    // draws nothing.
    return false;
  }
  return true;
}

// fillFRect itself is replaced by the clipped rectangle. Since the clip lies on whole pixels, a
// side cut by it has no fraction left and boxFill gives it full coverage.
bool CFillMngr::clipFillRect() {
  if (!intersectFRect(fillFRect, clipFRect)) return false;
  fillBox = fRectToBox(fillFRect);
  return fillBox.w > 0 && fillBox.h > 0;
}

bool CFillMngr::initBoxFill(TPointF AP0, TPointF AP1) {
  // Cleared first, so a failed set-up cannot leave boxFill working with the previous shape.
  initOk = false;
  if (Stroke == nullptr || fillScanLineMode == rmNone) return false;
  // Has to come before the bounds are turned into integers, because converting a NaN or an
  // infinity is undefined.
  if (!std::isfinite(AP0.x) || !std::isfinite(AP0.y) || !std::isfinite(AP1.x) ||
      !std::isfinite(AP1.y))
    return false;
  fillFRect = fRectFromPoints(AP0, AP1);
  // The order matters: clipFillRect sets the fillBox.w that the array is sized from.
  if (!clipFillRect() || !allocEdgeArray(fillBox.w)) return false;
  initOk = true;
  return true;
}

Integer CFillMngr::boxFill(CDibCore* ATarget) {
  if (!initOk || ATarget == nullptr) return 0;
  imageTC = ATarget;
  const PenSurfaceScope surface(Stroke->penSurface());
  scanFX0 = fillFRect.x0;
  scanFX1 = fillFRect.x1;
  // A slope this small means upright sides: 1 / 0.01 = 100 pixels' worth of coverage per pixel, so
  // no ramp is made and only the end pixels are softened, by their horizontal coverage.
  scanDY0 = scanDY1 = 0.01f;
  const Integer h = fillBox.h;
  for (Integer r = 0; r < h; ++r) {
    scanIY = fillBox.y + r;
    // The outer rows are weighted by the part of them the box covers. With y from 2.25 to 5.5, row
    // 2 gets 3 - 2.25 = 0.75 and row 5 gets 1 - (6 - 5.5) = 0.5. A box one row high takes the
    // first branch alone.
    if (r == 0)
      scanFA = Single(scanIY + 1) - fillFRect.y0;
    else if (r == h - 1)
      scanFA = 1.0f - (std::ceil(fillFRect.y1) - fillFRect.y1);
    else
      scanFA = 1.0f;
    fillScanLine();
  }
  return h;
}

void CFillMngr::fillScanLine() {
  // The negated test also drops a row whose coverage is NaN.
  if (!(scanFA > 0.0f) || fillScanLineMode == rmNone || imageTC == nullptr) return;
  // The clip, never past the target.
  sRect clip = clipRect;
  if (!clipRectToSize(clip, imageTC->size())) return;
  if (scanIY < clip.y0 || scanIY >= clip.y1) return;
  // The row covers the pixels first to endC - 1. With scanFX0 = 2.25 and scanFX1 = 5.5 these are 2
  // to 5, the left one covered by o = 0.75 and the right one by u = 0.5.
  const Integer first = floorToInt(scanFX0);
  const Integer endC = ceilToInt(scanFX1);
  if (endC < clip.x0 || first >= clip.x1) return;
  Integer start = first, end = endC - 1;
  Single o = Single(first + 1) - scanFX0;
  Single u = 1.0f - (Single(endC) - scanFX1);
  // An end cut off by the clip is an inner pixel of the shape, so it takes full horizontal
  // coverage; otherwise a soft seam would show along the clip. The uncut first is still passed on,
  // because the edge factors count from the true edge.
  if (start < clip.x0) {
    start = clip.x0;
    o = 1.0f;
  }
  if (end >= clip.x1) {
    end = clip.x1 - 1;
    u = 1.0f;
  }
  // Catches the empty rows left over, such as one that ends exactly at the clip's left side (endC
  // == clip.x0).
  if (end < start) return;
  if (FPlainRows)
    fillRowPlain(start, end, first, o, u);
  else
    fillRowFast(start, end, first, o, u);
}

void CFillMngr::fillRowFast(Integer AStart, Integer AEnd, Integer AFirst, Single o, Single u) {
  const Integer count = AEnd - AStart + 1;
  // FWeights is sized once at set-up; a row wider than that is skipped rather than written past
  // its end.
  if (std::size_t(count) > FWeights.size()) return;
  Byte* w = FWeights.data();
  const Single base = Stroke->getOpaque() * scanFA;
  // The pixels runLo..runHi all take the weight runW.
  Integer runLo = 0, runHi = count - 1;
  Byte runW;
  // Without anti-aliasing one weight serves the whole row: 255 in the channel mode or with
  // FFillWithAlpha off, else the opacity times the row coverage.
  if (!FAntiAlias) {
    runW = fillScanLineMode == rmAlpha || !FFillWithAlpha ? Byte(255) : weightOf(base * 255.0f);
    std::memset(w, runW, std::size_t(count));
  } else {
    // Every factor is 1 but in the ramps at both ends: the weights between are one value, and
    // only the ramps' pixels and the two end pixels are worked out one by one (the right ramp
    // after the left, as the factors are written).
    const SRowWeights rw{base, o, u, fillScanLineMode == rmImage};
    // Index 1 of count + 2 is neither the first nor the last pixel, so at() takes its inner
    // formula whatever the real count is.
    runW = rw.at(1, count + 2, 1.0f);
    std::memset(w, runW, std::size_t(count));
    // Factor indices count from the unclipped left pixel: with AFirst = 2 and the visible pixels
    // 10 to 19, from is 8 and to is 17.
    const i64 from = i64{AStart} - AFirst, to = i64{AEnd} - AFirst;
    // n is one past the row's last pixel. The right ramp counts back from it, so its factor 0
    // falls outside the row and the last pixel takes factor 1.
    const i64 n = i64{ceilToInt(scanFX1)} - AFirst;
    Single eFirst = 1.0f, eLast = 1.0f;
    Integer leftEnd = 0, rightStart = count - 1;
    // Stores the inner weight for factor k and notes how far each ramp reaches in. Where the ramps
    // overlap, the later call wins, so the left ramp must be run first.
    auto put = [&](i64 k, Single e, bool right) {
      if (k < from || k > to) return;
      const Integer p = Integer(k - from);
      w[p] = rw.at(1, count + 2, e);
      // The end pixels' factors are kept aside because their weights also need o and u, which are
      // applied after both ramps.
      if (p == 0) eFirst = e;
      if (p == count - 1) eLast = e;
      if (right)
        rightStart = std::min(rightStart, p);
      else
        leftEnd = std::max(leftEnd, p);
    };
    // Only the factors of the pixels from..to are worked out (put ignores the rest).
    edgeRamp(edgeRampStep(scanDY0), from, std::min(n, to),
             [&](i64 j, Single e) { put(j, e, false); });
    // Only pixels up to to are wanted, that is j >= n - to: with n = 10 and to = 9 the ramp starts
    // at j = 1.
    edgeRamp(edgeRampStep(scanDY1), std::max<i64>(0, n - to), n - from,
             [&](i64 j, Single e) { put(n - j, e, true); });
    // Must follow the ramps, which have written these two pixels with the inner formula. A single
    // pixel keeps the left end's weight.
    w[0] = rw.at(0, count, eFirst);
    if (count > 1) w[count - 1] = rw.at(count - 1, count, eLast);
    runLo = leftEnd + 1;
    runHi = rightStart - 1;
  }
  // The ramps meet, so no constant run is left. These values make spans hand 0 to count - 1 to
  // perWeights, skip constant and end with an empty range.
  if (runHi < runLo) {
    runLo = count;
    runHi = count - 1;
  }
  const TPenSurface& ps = Stroke->penSurface();
  // The pointer stands at pixel AStart, so dst and w share the index k from here on.
  void* row = imageTC->seek(AStart, scanIY);
  // The pixels k0..k1 - 1 by their own weights.
  auto spans = [&](auto perWeights, auto constant) {
    perWeights(0, runLo);
    if (runLo <= runHi) constant(runLo, runHi + 1);
    perWeights(runHi + 1, count);
  };
  switch (fillScanLineMode) {
    case rmImage: {
      auto* dst = static_cast<psBGRA>(row);
      const Cardinal col = Stroke->DrawColor();
      // The row forms stand in only for the plain setter with a known put function. Any other
      // setter is called for each pixel, since it takes the pixel's position as well.
      if (ps.setPixel4 == callSetPixel4 && ps.finalPut4 == putPixelStd) {
        spans(
            [&](Integer a, Integer b) { vtcrows::stdRowConstWeights(dst + a, col, w + a, b - a); },
            [&](Integer a, Integer b) { vtcrows::stdRowConst(dst + a, col, b - a, runW); });
      } else if (ps.setPixel4 == callSetPixel4 && ps.finalPut4 == blendPixelAlphaOver) {
        blendPixelAlphaOverWeights(dst, col, w, count);
      } else {
        for (Integer k = 0; k < count; ++k) ps.setPixel4(dst + k, AStart + k, scanIY, col, w[k]);
      }
      break;
    }
    case rmAlphaMask: {
      auto* dst = static_cast<PByte>(row);
      // The plain setter is bypassed and its put function called directly, without a position.
      if (ps.setPixel1 == callSetPixel1) {
        const fptrPixelPut1core put = ps.finalPut1;
        for (Integer k = 0; k < count; ++k) put(dst + k, color, w[k]);
      } else {
        for (Integer k = 0; k < count; ++k) ps.setPixel1(dst + k, AStart + k, scanIY, color, w[k]);
      }
      break;
    }
    case rmAlpha: {
      auto* dst = static_cast<PByte>(row);
      // This mode uses the put function and never setPixel1, in both row routines.
      const fptrPixelPut1core put = ps.finalPut1;
      if (put == putChannelMax) {
        spans(
            [&](Integer a, Integer b) {
              for (Integer k = a; k < b; ++k) {
                const Byte v = static_cast<Byte>(mul255(color, w[k]));
                if (v > dst[k]) dst[k] = v;
              }
            },
            [&](Integer a, Integer b) {
              const Byte v = static_cast<Byte>(mul255(color, runW));
              // No byte exceeds 255, so the run can be set without comparing it with what is
              // there.
              if (v == 255) {
                std::memset(dst + a, 255, std::size_t(b - a));
              } else {
                for (Integer k = a; k < b; ++k) dst[k] = std::max(dst[k], v);
              }
            });
      } else {
        for (Integer k = 0; k < count; ++k) put(dst + k, color, w[k]);
      }
      break;
    }
    case rmNone:
      break;
  }
}

void CFillMngr::fillRowPlain(Integer AStart, Integer AEnd, Integer AFirst, Single o, Single u) {
  // makeEdgeCoverage over the whole row: factor k belongs to pixel floor(scanFX0) + k.
  const i64 n = i64{ceilToInt(scanFX1)} - AFirst;
  // Holds factors for the whole row, also outside the clip, plus entry n, which the right ramp's
  // factor 0 writes to.
  std::vector<Single> ef(std::size_t(n + 1), 1.0f);
  // A ramp from one end: factor j from the left, or j from the right (n - j).
  auto ramp = [&](Single ASlope, bool AFromRight) {
    const Single s = std::fabs(ASlope);
    // b is the coverage gained per pixel, the inverse of the slope; 1000 replaces the division by
    // zero. Slopes up to 1 cross at most one pixel per row and get no ramp.
    const Single b = s == 0.0f ? 1000.0f : 1.0f / s;
    if (!(b < 1.0f)) return;
    Single e = 0.0f;
    // Each factor is the mean coverage across one pixel as it climbs from e to f. Slope 4 gives b
    // = 0.25 and the factors 0.125, 0.375, 0.625 and 0.875.
    for (i64 j = 0; e < 1.0f && j <= n; ++j) {
      const Single f = e + b;
      Single g = e + f;
      // In the pixel where the climb passes 1, the part above 1 is cut off. With b = 0.4 the third
      // pixel runs from 0.8 to 1.2 and gets (2.0 - 0.1) / 2 = 0.95.
      if (f > 1.0f) g -= (f - 1.0f) * (f - 1.0f) / b;
      ef[std::size_t(AFromRight ? n - j : j)] = std::clamp(g / 2.0f, 0.0f, 1.0f);
      e = f;
    }
  };
  ramp(scanDY0, false);
  // The right ramp is written second and overwrites the left where they overlap; fillRowFast
  // relies on the same order.
  ramp(scanDY1, true);
  const Single base = Stroke->getOpaque() * scanFA;
  const Integer count = AEnd - AStart + 1;
  const TPenSurface& ps = Stroke->penSurface();
  // The weights repeat the products of SRowWeights in the same order, so that truncation gives the
  // same bytes in both routines.
  for (Integer k = 0; k < count; ++k) {
    const Integer x = AStart + k;
    const Single e = ef[std::size_t(x - AFirst)];
    Cardinal w;
    if (!FAntiAlias) {
      w = fillScanLineMode == rmAlpha || !FFillWithAlpha ? 255u : Cardinal(Integer(base * 255.0f));
    } else if (k == 0) {
      w = Cardinal(Integer(base * o * e * 255.0f));
    } else if (k == count - 1) {
      w = Cardinal(Integer(base * u * e * 255.0f));
    } else if (fillScanLineMode == rmImage) {
      w = Cardinal(Integer(base * 255.0f * e));
    } else {
      w = Cardinal(Integer(Single(Integer(base * 255.0f)) * e));
    }
    void* p = imageTC->seek(x, scanIY);
    switch (fillScanLineMode) {
      case rmImage:
        ps.setPixel4(static_cast<psBGRA>(p), x, scanIY, Stroke->DrawColor(), w);
        break;
      case rmAlphaMask:
        ps.setPixel1(static_cast<PByte>(p), x, scanIY, color, w);
        break;
      case rmAlpha:
        ps.finalPut1(static_cast<PByte>(p), color, w);
        break;
      case rmNone:
        break;
    }
  }
}

}  // namespace vg
