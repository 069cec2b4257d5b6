// The classic stroke's drawing side: the stroke start with each draw mode's start step, the
// pen samples with midpoint smoothing, and the segment drawn as a line of dabs in unit steps
// along its longer axis into the flow image and its 8-bit plane.
#include <algorithm>
#include <cmath>

#include "brush/airMap.h"
#include "brush/blurDab.h"
#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/blendTable.h"
#include "core/channel.h"
#include "core/channelDraw.h"
#include "core/vtc.h"

namespace vg {

namespace {

// Drops the fraction towards zero. The value must fit an Integer, since the conversion is
// undefined otherwise, so callers clamp or range-check first.
Integer trunc(Single v) { return static_cast<Integer>(v); }

// Keeps later conversions to Integer defined and the step count of a segment bounded. A null image
// counts as 0 by 0, leaving only the margin around the origin.
bool nearImage(Single x, Single y, const TMTC* img) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const Single w = img != nullptr ? static_cast<Single>(img->Width()) : 0.0f;
  const Single h = img != nullptr ? static_cast<Single>(img->Height()) : 0.0f;
  return x >= -kFarOutside && y >= -kFarOutside && x <= w + kFarOutside && y <= h + kFarOutside;
}

// The pixel at (x, y) with both coordinates clamped into the image.
sBGRA clampedPixel(const TMTC* img, Integer x, Integer y) {
  // Without a pixel the clamps below would get an upper bound under their lower one, which
  // std::clamp does not allow.
  if (img->Width() <= 0 || img->Height() <= 0) return {};
  x = std::clamp(x, 0, img->Width() - 1);
  y = std::clamp(y, 0, img->Height() - 1);
  return sBGRA::fromWord(img->getColor(x, y));
}

}  // namespace

void TStroke::startDrawMode(const TMTC* dst, Single x, Single y, Single p) {
  switch (m_drawMode) {
    case DM_WC: {
      if (dst == nullptr || dst->Width() <= 0 || dst->Height() <= 0) break;
      // The bound of 1e9 leaves room to add the offsets of -5 to 5 without overflow.
      const Integer cx = std::isfinite(x) ? trunc(std::clamp(x, -1.0e9f, 1.0e9f)) : 0;
      const Integer cy = std::isfinite(y) ? trunc(std::clamp(y, -1.0e9f, 1.0e9f)) : 0;
      Cardinal r = 0, g = 0, b = 0;
      // Averages an 11 by 11 block, hence the divisor 121. Coordinates past an edge repeat the
      // edge pixel, so the number of samples stays the same there.
      for (Integer j = -5; j <= 5; ++j)
        for (Integer i = -5; i <= 5; ++i) {
          const sBGRA c = clampedPixel(dst, cx + i, cy + j);
          r += c.r;
          g += c.g;
          b += c.b;
        }
      SWaterColorWork& w = m_wcWork;
      w.firstCol.r = static_cast<Byte>(r / 121);
      w.firstCol.g = static_cast<Byte>(g / 121);
      w.firstCol.b = static_cast<Byte>(b / 121);
      w.penCol.R = w.firstCol.r;
      w.penCol.G = w.firstCol.g;
      w.penCol.B = w.firstCol.b;
      w.blendCol[0] = w.firstCol;
      // The weight falls as the effect rises: 0 gives 255, 25 gives 255 - 63 = 192, and 100 gives
      // 0.
      const Single effect = std::clamp(m_penEffect, 0.0f, 100.0f);
      putPixelLegacy(&w.blendCol[0], m_drawColor,
                     static_cast<Cardinal>(255 - trunc(effect * 255.0f / 100.0f)));
      break;
    }
    case DM_RUBPEN:
      initRubPen(dst, x, y, p, m_penWidth);
      break;
    case DM_DARKEN:
      // An effect of 100 passes 1.2 here; DM_LIGHTEN passes the reciprocal, about 0.833.
      buildPenGamma(1.0f + 0.002f * m_penEffect);
      break;
    case DM_LIGHTEN:
      buildPenGamma(1.0f / (1.0f + 0.002f * m_penEffect));
      break;
    default:
      break;
  }
}

void TStroke::initBeginStroke(const TMTC* ADstImage, Single _x, Single _y, Single _p,
                              Cardinal ABGColor) {
  InitBeginStrokeOld(ADstImage, _x, _y, _p, ABGColor, 0, 0);
}

void TStroke::InitBeginStrokeOld(const TMTC* dst, Single _x, Single _y, Single _p,
                                 Cardinal ABGColor, Single AShiftX, Single AShiftY) {
  m_penPutCount = 0;
  m_penCount = 0;
  m_penProgress = 0;
  curLayerBG = sBGRA::fromWord(ABGColor);
  updtRangeAll = {};
  // Only the stored samples take the shift; the draw mode's start step reads the image at the
  // unshifted position.
  strokeData.fill({_x + AShiftX, _y + AShiftY, 0});
  startDrawMode(dst, _x, _y, _p);
}

// Unlike InitBeginStrokeOld, this leaves updtRangeAll as it was and applies no shift.
void TStroke::InitPreviewStroke(Single AX, Single AY, Single AP, const TMTC* ADstImage) {
  m_penPutCount = 0;
  m_penCount = 0;
  m_penProgress = 0;
  curLayerBG = sBGRA::fromWord(0x00FFFFFF);
  strokeData.fill({AX, AY, 0});
  startDrawMode(ADstImage, AX, AY, AP);
}

void TStroke::AddStroke(Single x, Single y, Single p) {
  // Runs from the oldest entry down so that no sample is overwritten before it is copied.
  for (std::size_t i = strokeData.size() - 1; i > 0; --i) strokeData[i] = strokeData[i - 1];
  strokeData[0] = {x, y, p};
  if (m_bRawPoint) return;
  const SStrokeData& a = strokeData[0];
  const SStrokeData& b = strokeData[2];
  // Entry 2 was smoothed by the previous call, so the smoothing carries on along the stroke: after
  // a start at x = 0, samples 8 and 16 give middles of 4 and then 10.
  strokeData[1] = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.p + b.p) / 2};
}

// Counts steps of DrawLine between dabs, at least 1 for widths that are not negative. Pen and
// eraser take the smaller result of the two ends so the thin end is not left with gaps: widths 20
// and 6 give min(3, 1) = 1.
Integer TStroke::dabInterval(Single p1, Single p2) const {
  const Single W = m_penWidth;
  switch (m_drawMode) {
    case DM_PEN:
      return std::min(trunc(GetPenWidth(p1) / 8) + 1, trunc(GetPenWidth(p2) / 8) + 1);
    case DM_ERASE:
      return std::min(trunc(GetPenWidth(p1) / 4) + 1, trunc(GetPenWidth(p2) / 4) + 1);
    case DM_WC:
      return trunc(W / 12) + 1;
    case DM_BLUR:
    case DM_BLUR2:
      return trunc(W / 4) + 1;
    default:
      return 1;
  }
}

void TStroke::DrawLine(Single x1, Single y1, Single p1, Single x2, Single y2, Single p2,
                       TMTC* imageflow, TChannel* alphaflow, const CBlockVMTC* layerImage,
                       TLayerMode layerMode) {
  // Must come before any conversion or accumulation: a NaN pressure would pass through std::clamp
  // and stay in m_penProgress for the rest of the stroke.
  if (!nearImage(x1, y1, imageflow) || !nearImage(x2, y2, imageflow) || !std::isfinite(p1) ||
      !std::isfinite(p2))
    return;
  MinimumRectUpdate();
  const Single dx = x2 - x1, dy = y2 - y1;
  const Single len = std::sqrt(dx * dx + dy * dy);
  const Cardinal eraseColor = getModeFillColor(layerMode);
  const Single W = m_penWidth;
  const Integer l = std::max(dabInterval(p1, p2), 1);
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  const Single major = xMajor ? std::fabs(dx) : std::fabs(dy);
  // The extra step covers the end point and gives a zero-length segment one step. From (0, 0) to
  // (10, 4) there are 11 steps of (1, 0.4), the last at (10, 4).
  Integer n = trunc(major) + 1;
  Single sx, sy;
  if (xMajor) {
    sx = dx > 0 ? 1.0f : -1.0f;
    sy = major != 0 ? dy / major : 0.0f;
  } else {
    sy = dy > 0 ? 1.0f : -1.0f;
    sx = major != 0 ? dx / major : 0.0f;
  }
  Single sp = major != 0 ? (p2 - p1) / major : 0.0f;
  const bool sizeByPressure = IfPenIfSizeEnabled() && m_penIfSize;
  const bool transByPressure = IfPenIfTransEnabled() && m_penIfTrans;
  const bool half = (m_drawMode == DM_PEN &&
                     (sizeByPressure ? GetPenWidth(p1) < 2 || GetPenWidth(p2) < 2 : W < 2)) ||
                    (m_drawMode == DM_ERASE && W < 3);
  // Twice the steps at half the size cover the same path, with thin dabs placed every half pixel.
  if (half) {
    n *= 2;
    sx /= 2;
    sy /= 2;
    sp /= 2;
  }
  // Spreads four times the true length over the whole steps, so a horizontal segment of 10 at full
  // pressure adds 11 * (10 / 11 * 4) = 40 to m_penProgress.
  const Single progressStep = len / static_cast<Single>(trunc(major) + 1) * 4;
  Single x = x1, y = y1, p = p1;
  for (Integer i = 0; i < n; ++i) {
    // m_penCount runs on across segments, which keeps the spacing even at the joins. With l = 3, a
    // first segment of 11 steps puts dabs at counts 0, 3, 6 and 9, and the next segment's first
    // dab falls at count 12, one step in.
    if (m_penCount % l == 0) {
      p = std::clamp(p, 0.0f, 1.0f);
      const Single cx = x + 0.5f, cy = y + 0.5f;
      switch (m_drawMode) {
        case DM_PEN: {
          if (alphaflow == nullptr) break;
          const Single R = GetPenWidth(p);
          const Single alpha = transByPressure ? p : 1.0f;
          // Widths between 1 and 8 get both the circle and the line below; at 1 or less only the
          // line is drawn.
          if (R > 1) alphaflow->kx11_DrawCircle(cx, cy, R, 255, alpha, true, false);
          if (R < 8) {
            // The line runs across the direction of travel: vertical for a mostly horizontal
            // segment.
            if (xMajor)
              alphaflow->kx61DrawAntiYLine(cy - R, cy + R, trunc(cx), 255, alpha, true);
            else
              alphaflow->kx61DrawAntiXLine(cx - R, cx + R, trunc(cy), 255, alpha, true);
          }
          break;
        }
        case DM_WC:
          if (imageflow != nullptr) drawWaterColourDab(imageflow, cx, cy, p, transByPressure);
          break;
        case DM_BLUR:
          if (imageflow != nullptr && layerImage != nullptr)
            blurCircleLegacy(imageflow, layerImage, cx, cy, W,
                             trunc(W * std::clamp(m_penEffect, 0.0f, 100.0f) / 100));
          break;
        case DM_ERASE:
          if (imageflow != nullptr)
            imageflow->kx11_DrawCircle(cx, cy, W, eraseColor, transByPressure ? p : 1.0f, true,
                                       m_penIfEdge);
          break;
        case DM_BLUR2:
          // Pressure sets the value written, from 0 to 32, whatever the transparency setting: 0.5
          // writes 16.
          if (alphaflow != nullptr)
            alphaflow->kx11_DrawCircle(cx, cy, W, static_cast<Byte>(trunc(p * 32)), 1.0f, true,
                                       true);
          break;
        default:
          break;  // drawn by the document's stroke code
      }
    }
    // Counts steps without a dab too, since the spacing test depends on it.
    ++m_penCount;
    p += sp;
    m_penProgress += progressStep * p;
    x += sx;
    y += sy;
  }
}

void TStroke::drawWaterColourDab(TMTC* img, Single cx, Single cy, Single p, bool trans) {
  const Single W = m_penWidth;
  // With size by pressure the radius runs from a third of W to all of it: for W = 30, pressure 0
  // gives 10, 0.5 gives 20 and 1 gives 30.
  const Single R = IfPenIfSizeEnabled() && m_penIfSize ? W / 3 + W / 3 * 2 * p : W;
  SWaterColorWork& w = m_wcWork;
  // The colour runs from the first colour towards the draw colour along the stroke.
  const Single D = m_penSpeed * W * 2;
  // A zero D means the draw colour applies at once. Otherwise D = 100 with a progress of 25 gives
  // 0.25, passed on as 63.
  const Single E = std::clamp(D != 0 ? m_penProgress / D : 1.0f, 0.0f, 1.0f);
  // Each dab starts again from the untouched blendCol[0], so the mixes below do not pile up from
  // dab to dab.
  w.blendCol[1] = w.blendCol[0];
  putPixelLegacy(&w.blendCol[1], m_drawColor, static_cast<Cardinal>(trunc(E * 255)));
  // The colours around the dab are picked up.
  const Integer ix = trunc(cx), iy = trunc(cy);
  // Sampled one pixel beyond the radius on four sides, before this dab is drawn.
  const sBGRA around[4] = {
      clampedPixel(img, ix, trunc(cy - (R + 1))), clampedPixel(img, ix, trunc(cy + (R + 1))),
      clampedPixel(img, trunc(cx - (R + 1)), iy), clampedPixel(img, trunc(cx + (R + 1)), iy)};
  Cardinal r = 0, g = 0, b = 0;
  for (const sBGRA& c : around) {
    r += c.r;
    g += c.g;
    b += c.b;
  }
  // Largest change of a channel per dab, so penCol trails the surroundings. With m_penEnv at 50
  // the limit is 5: from 100, an average of 200 gives 105, while 103 is taken directly. At 0
  // penCol stays put.
  const Single L = m_penEnv / 10;
  auto follow = [L](Single& c, Cardinal avg) {
    const Single a = static_cast<Single>(avg);
    if (std::fabs(a - c) < L)
      c = a;
    else
      c += a > c ? L : -L;
  };
  follow(w.penCol.R, r / 4);
  follow(w.penCol.G, g / 4);
  follow(w.penCol.B, b / 4);
  auto byte = [](Single v) { return static_cast<Cardinal>(std::clamp(trunc(v), 0, 255)); };
  const Cardinal pen =
      0xFF000000u | byte(w.penCol.R) << 16 | byte(w.penCol.G) << 8 | byte(w.penCol.B);
  const Single env = std::clamp(m_penEnv, 0.0f, 100.0f);
  putPixelLegacy(&w.blendCol[1], pen, static_cast<Cardinal>(trunc(env * 255 / 100)));
  // The low opacity lets overlapping dabs build up the colour gradually.
  img->kx11_DrawCircle(cx, cy, R, w.blendCol[1].word(), 0.35f * (trans ? p : 1.0f), true,
                       m_penIfEdge);
}

}  // namespace vg
