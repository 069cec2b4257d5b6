/*
 * Works out sizes, limits and hit areas for the print preview as plain functions that share no
 * state. A copy is first fitted to its cell, then the block of copies is centred on the paper, and
 * both are scaled down into the preview box. Presses are tested against the block rectangle that
 * comes out of this.
 */
#include "dialogs/printFormLayout.h"

#include <algorithm>
#include <cstdlib>

namespace vg::dialogs {

TPointSingle fitPrintCopy(const TRect& APrintable, Integer ARepeatX, Integer ARepeatY,
                          sSize AImage) {
  if (AImage.x < 1 || AImage.y < 1 || ARepeatX < 1 || ARepeatY < 1) return {};
  const Single w = Single(APrintable.x1 - APrintable.x0) / Single(ARepeatX);
  const Single h = Single(APrintable.y1 - APrintable.y0) / Single(ARepeatY);
  // The smaller factor makes both sides fit. An area of 4000 x 6000 split 2 x 2 gives cells of
  // 2000 x 3000, so a 1000 x 1000 image gets factor 2 and prints 2000 x 2000.
  const Single f = std::min(w / Single(AImage.x), h / Single(AImage.y));
  return {Single(AImage.x) * f, Single(AImage.y) * f};
}

// The offset turns negative when the block is larger than the paper. Two copies 2000 wide on 5000
// dots start at 500.
TPointSingle centrePrintBlock(sSize APhysical, TPointSingle ACopy, Integer ARepeatX,
                              Integer ARepeatY) {
  return {(Single(APhysical.x) - ACopy.x * Single(ARepeatX)) / 2,
          (Single(APhysical.y) - ACopy.y * Single(ARepeatY)) / 2};
}

void printScaleRanges(sSize AImage, Integer APPI, Integer ADpiX, TRangeSingle& AScaleRange,
                      TRangeSingle& APhysicalRange) {
  // Leaves both ranges as the caller passed them when a side or the resolution is below 1.
  if (AImage.x < 1 || AImage.y < 1 || ADpiX < 1) return;
  const Single s = Single(std::min(AImage.x, AImage.y)), l = Single(std::max(AImage.x, AImage.y));
  // 1000 / s is 10 mm per pixel of the shorter side, times 100 for percent. For 1000 x 2000 pixels
  // at 254 dpi that is 1 mm or 10 dots, so 10 %; the maximum is 50 mm or 500 %.
  APhysicalRange.MinValue = ConvertUnit(1000.0f / s, Single(ADpiX), utmm, utpixel);
  APhysicalRange.MaxValue = ConvertUnit(100000.0f / l, Single(ADpiX), utmm, utpixel);
  AScaleRange.MinValue = APhysicalRange.MinValue * Single(APPI) / Single(ADpiX);
  AScaleRange.MaxValue = APhysicalRange.MaxValue * Single(APPI) / Single(ADpiX);
}

TRangeSingle printPositionRange(Single AResolution, TUnitType AUnit) {
  const Single m = ConvertUnit(25000, AResolution, utmm, AUnit);
  return {-m, m};
}

// The limits shift so that the other side stays within bounds too. Ratio 2 allows 20 to 1000 mm,
// leaving the other side 10 to 500; ratio 0.5 allows 10 to 500 mm.
TRangeSingle printSizeRange(Single ARatio, Single AResolution, TUnitType AUnit) {
  const Single lo = ARatio < 1 ? 10.0f : ARatio * 10.0f;
  const Single hi = ARatio < 1 ? ARatio * 1000.0f : 1000.0f;
  return {ConvertUnit(lo, AResolution, utmm, AUnit), ConvertUnit(hi, AResolution, utmm, AUnit)};
}

Single printFieldStep(TUnitType AUnit) { return AUnit == utinch || AUnit == utcm ? 0.1f : 1.0f; }

QString formatPrintLength(Single ALength, Single AResolution, TUnitType AUnit) {
  const Single v = ConvertUnit(ALength, AResolution, utpixel, AUnit);
  return QString::asprintf(AUnit == utpixel ? "%1.0f" : "%1.2f", double(v));
}

TRect previewPaperRect(sSize ABox, sSize APhysical) {
  const Integer W = ABox.x, H = ABox.y, a = APhysical.x, b = APhysical.y;
  // Leaves 4 pixels around the paper and shrinks only its shorter side. In a 108 x 108 box, paper
  // of 2000 x 1000 becomes 100 x 50 at (4, 29).
  Integer w = W - 8, h = H - 8;
  if (a > 0 && b > 0) {
    if (b < a) {
      h = (H - 8) * b / a;
    } else if (a < b) {
      w = (W - 8) * a / b;
    }
  }
  const Integer x = (W - w) / 2, y = (H - h) / 2;
  return {x, y, x + w, y + h};
}

TRect previewBlockRect(const TRect& AInner, sSize APhysical, TPointSingle AOffset,
                       TPointSingle ACopy, Integer ARepeatX, Integer ARepeatY) {
  if (APhysical.x < 1 || APhysical.y < 1)
    return {AInner.x0, AInner.y0, AInner.x0 + 1, AInner.y0 + 1};
  const Single sx = Single(AInner.x1 - AInner.x0) / Single(APhysical.x);
  const Single sy = Single(AInner.y1 - AInner.y0) / Single(APhysical.y);
  // A block that would round to nothing still gets one pixel.
  const Integer w = std::max(Integer(ACopy.x * sx * Single(ARepeatX) + 0.5f), 1);
  const Integer h = std::max(Integer(ACopy.y * sy * Single(ARepeatY) + 0.5f), 1);
  const Integer x = AInner.x0 + Integer(AOffset.x * sx + 0.5f);
  const Integer y = AInner.y0 + Integer(AOffset.y * sy + 0.5f);
  return {x, y, x + w, y + h};
}

TPrintPreviewPart previewPartAt(const TRect& ABlock, TPoint APoint, bool ACentred) {
  // The frame is drawn one pixel outside the block: its corner pixels.
  const Integer l = ABlock.x0 - 1, t = ABlock.y0 - 1, r = ABlock.x1, b = ABlock.y1;
  const auto near = [&APoint](Integer x, Integer y) {
    return std::abs(APoint.x - x) <= 5 && std::abs(APoint.y - y) <= 5;
  };
  // Corners come before the inside and stay active for a centred block. On a block so small that
  // the squares overlap, the first match wins, starting at the left top.
  if (near(l, t)) return pppLeftTop;
  if (near(r, t)) return pppRightTop;
  if (near(l, b)) return pppLeftBottom;
  if (near(r, b)) return pppRightBottom;
  if (!ACentred && APoint.x >= ABlock.x0 && APoint.x < ABlock.x1 && APoint.y >= ABlock.y0 &&
      APoint.y < ABlock.y1)
    return pppInner;
  return pppNone;
}

}  // namespace vg::dialogs
