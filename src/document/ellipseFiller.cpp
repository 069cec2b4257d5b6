// The ellipse filler.
#include "document/ellipseFiller.h"

#include <algorithm>
#include <cmath>

#include "brush/stroke.h"
#include "core/penPixel.h"

namespace vg {

// The constructor only stores settings; initEllipseFill must succeed before ellipseFill draws
// anything.
CEllipseFiller::CEllipseFiller(TPaper* APaper, TStroke* AStroke, Integer AVersion,
                               TEditMode AEditMode, bool AAntiAlias, bool AClipToSelection,
                               Integer ALayerIndex)
    : CFillMngr(APaper, AStroke, AEditMode, AAntiAlias, AClipToSelection, ALayerIndex),
      version(AVersion) {}

// Corners (0,0) and (10,6) give the side points (0,3) and (10,3) and the top point (5,0). initOk
// is set last, so a failure at any step leaves ellipseFill returning 0.
bool CEllipseFiller::initEllipseFill(TPointF AP0, TPointF AP1) {
  initOk = false;
  if (Stroke == nullptr || fillScanLineMode == rmNone) return false;
  if (!std::isfinite(AP0.x) || !std::isfinite(AP0.y) || !std::isfinite(AP1.x) ||
      !std::isfinite(AP1.y))
    return false;
  const sFRect r = fRectFromPoints(AP0, AP1);
  const Single my = (r.y0 + r.y1) / 2.0f;
  pos0 = {r.x0, my};
  pos1 = {r.x1, my};
  pos2 = {(r.x0 + r.x1) / 2.0f, r.y0};
  initRotEllipse(re, pos0, pos1, pos2);
  if (!re.enable) return false;
  // The x range of the row points and the rows that have any.
  dots = 0;
  FFirstRow = 0;
  FLastRow = -1;
  TPointF p[2];
  for (Integer y = re.rngY.min;; ++y) {
    const Integer k = rotEllipseRowPoints(re, y, p);
    // Rows without points are passed over; the first one with points seeds rngX.
    if (k > 0) {
      if (dots == 0) {
        FFirstRow = y;
        rngX = {p[0].x, p[k - 1].x};
      }
      rngX.min = std::min(rngX.min, p[0].x);
      rngX.max = std::max(rngX.max, p[k - 1].x);
      FLastRow = y;
      dots += k;
    }
    // Testing after the body handles the last row without stepping y beyond it.
    if (y >= re.rngY.max) break;
  }
  if (dots == 0) return false;
  fillFRect = {rngX.min, re.rngFY.min, rngX.max, re.rngFY.max};
  fillBoxNC = fRectToBox(fillFRect);
  if (!clipFillRect()) return false;
  // setEllipseSlopes measures on fillBoxNC, so version 0 gets its slopes from fillBox instead of
  // the whole ellipse's box.
  if (version == 0) fillBoxNC = fillBox;
  const Integer need = ceilToInt(rngX.max) - floorToInt(rngX.min);
  if (!allocEdgeArray(need)) return false;
  initOk = true;
  return true;
}

// Reads scanIY, so the row must be set first. The slope is the ellipse's change of x per row: in a
// 20 x 10 box, 3 rows above the centre, e = -3 and g = 4, so h = 10 * -3 / (5 * 4) = -1.5 and the
// two ends get 1.5 and -1.5.
void CEllipseFiller::setEllipseSlopes() {
  const Single a = Single(fillBoxNC.w);
  const Single b = Single(fillBoxNC.h) / 2.0f;
  const Single e = Single(scanIY - fillBoxNC.y) - b;
  const Single f = b * b - e * e;
  // At or beyond the top and bottom f is not positive; 0.1 avoids a bad root and a division by
  // zero.
  const Single g = f > 0.0f ? std::sqrt(f) : 0.1f;
  Single h = g == 0.0f ? 10.0f : (a / 2.0f) * e / (b * g);
  if (h == 0.0f) h = 0.1f;
  scanDY0 = -h;
  scanDY1 = h;
}

Integer CEllipseFiller::ellipseFill(CDibCore* ATarget) {
  if (!initOk || ATarget == nullptr) return 0;
  imageTC = ATarget;
  const PenSurfaceScope surface(Stroke->penSurface());
  // Only the rows inside the clip are worked out.
  const Integer y0 = std::max(FFirstRow, clipRect.y0);
  const Integer y1 = std::min(FLastRow, clipRect.y1 - 1);
  Integer rows = 0;
  TPointF p[2];
  for (Integer y = y0; y <= y1; ++y) {
    const Integer k = rotEllipseRowPoints(re, y, p);
    if (k == 0) continue;
    scanIY = y;
    scanFX0 = p[0].x;
    scanFX1 = p[k - 1].x;
    // The end rows are covered in part: a top at 2.25 gives 0.75, a bottom at 9.4 gives 0.4.
    // Comparing with FFirstRow rather than y0 keeps a row cut by the clip at full coverage.
    if (y == FFirstRow)
      scanFA = std::floor(re.rngFY.min) + 1.0f - re.rngFY.min;
    else if (y == FLastRow)
      scanFA = 1.0f - (std::ceil(re.rngFY.max) - re.rngFY.max);
    else
      scanFA = 1.0f;
    setEllipseSlopes();
    fillScanLine();
    ++rows;
  }
  return rows;
}

}  // namespace vg
