/*
 * Keeps a radial ruler as two records, a stored one and a temporary one. prepareMove copies the
 * stored record to the temporary one, move and the temporary setters then change that copy, and
 * drawRuler shows it while editing is true. Canvas turns, flips, resizing and offsets change only
 * the stored centre, which is also the one snapPaint uses. The temporary record lags behind those
 * changes until prepareMove runs.
 */
#include "rulers/radiantRuler.h"

#include <cmath>

#include "core/exUtils.h"
#include "rulers/rulerDraw.h"

namespace vg {

TRadiantData::TRadiantData(const TRect& r, bool initial) : TRulerData(typeRulerRadiation, initial) {
  // Halving in floating point keeps the half pixel: a rectangle from 0 to 101 has its centre at
  // 50.5.
  FRulerData.pos = {Single(r.x0) + Single(r.x1 - r.x0) / 2, Single(r.y0) + Single(r.y1 - r.y0) / 2};
  FTmpRulerData = FRulerData;
}

std::unique_ptr<TRulerData> TRadiantData::clone() const {
  return std::make_unique<TRadiantData>(*this);
}

bool TRadiantData::canSnap(TToolDetail tool, TToolSubKind subKind) const {
  return canSnapPaintingTool(tool, subKind);
}

void TRadiantData::FlipHorizontal(TPointF c) { FRulerData.pos = flipPointH(FRulerData.pos, c); }
void TRadiantData::FlipVertical(TPointF c) { FRulerData.pos = flipPointV(FRulerData.pos, c); }
void TRadiantData::Rot90(TPointF c) { FRulerData.pos = rotPoint90(FRulerData.pos, c); }
void TRadiantData::Rot180(TPointF c) { FRulerData.pos = rotPoint180(FRulerData.pos, c); }
void TRadiantData::Rot270(TPointF c) { FRulerData.pos = rotPoint270(FRulerData.pos, c); }

void TRadiantData::changeSize(TPointF ratio) {
  FRulerData.pos = {FRulerData.pos.x * ratio.x, FRulerData.pos.y * ratio.y};
}

void TRadiantData::movePos(TPoint offset) {
  FRulerData.pos = {FRulerData.pos.x + Single(offset.x), FRulerData.pos.y + Single(offset.y)};
}

void TRadiantData::prepareMove() {
  FTmpRulerData = FRulerData;
  FTmpDens = FDens;
}

void TRadiantData::setColor(Cardinal color, bool temporary) {
  (temporary ? FTmpRulerData : FRulerData).color = color;
}

void TRadiantData::setSpace(Word space, bool temporary) {
  (temporary ? FTmpRulerData : FRulerData).space = space;
}

void TRadiantData::copyData(const TRadiantData& other) {
  FRulerData = other.FRulerData;
  FTmpRulerData = other.FTmpRulerData;
}

void TRadiantData::copyData(const SRadiantData& record) {
  FRulerData = record;
  FTmpRulerData = record;
}

std::vector<Single> radiantRayAngles(Word space, Single viewRad, bool viewFlip) {
  // A step of 0 would never reach 360 and the loop would not end. A spacing of 7 gives 52 rays,
  // from 0 to 357, with a last gap of 3 degrees.
  const Single s = space == 0 ? 1.0f : Single(space);
  const Single viewDeg = viewRad * 180.0f / kRulerPi;
  std::vector<Single> out;
  for (Single t = 0; t < 360.0f; t += s) {
    Single f = t - viewDeg;
    if (viewFlip) f = 180.0f - f;
    // drawRuler picks the quadrant from an angle in −180..180. In a flipped view turned by 30
    // degrees, t = 0 becomes −30, then 210, then −150.
    if (f > 180.0f) {
      f -= 360.0f;
    } else if (f < -180.0f) {
      f += 360.0f;
    }
    out.push_back(f);
  }
  return out;
}

void TRadiantData::drawRuler(TMTC& img, TPointF P, Single viewRad, Single, bool viewFlip,
                             bool editing) const {
  if (!FVisible || img.Width() <= 0 || img.Height() <= 0) return;
  const SRadiantData& d = editing ? FTmpRulerData : FRulerData;
  drawRulerSegment(img, {P.x - 5, P.y}, {P.x + 5, P.y}, d.color);
  drawRulerSegment(img, {P.x, P.y - 5}, {P.x, P.y + 5}, d.color);
  const Single W = Single(img.Width()), H = Single(img.Height());
  for (const Single f : radiantRayAngles(d.space, viewRad, viewFlip)) {
    const double rad = double(f) * 3.14159265358979323846 / 180.0;
    const TPointF dir{static_cast<Single>(std::cos(rad)), static_cast<Single>(std::sin(rad))};
    const TPointF Q{P.x + 20 * dir.x, P.y + 20 * dir.y};
    const TPointF Q2{Q.x + dir.x, Q.y + dir.y};
    const bool right = f > -90.0f && f < 90.0f;
    const bool down = f >= 0.0f;
    // Beyond both borders of its quadrant already: nothing of the ray is in the view.
    if ((right ? Q.x >= W : Q.x <= 0) && (down ? Q.y >= H : Q.y <= 0)) continue;
    const Single xb = right ? W : 0.0f;
    TPointF end;
    const bool met = intersectLinesClamped(end, Q, Q2, {xb, 0}, {xb, 1}, kRulerLineLimit);
    // The side border is tried first. In a 100 by 50 view with the centre at (50, 25), the
    // 45-degree ray meets x = 100 at y = 75, past the bottom, so it ends at (75, 50) instead.
    if (!met || end.y >= H) {
      const Single yb = down ? H : 0.0f;
      if (!intersectLinesClamped(end, Q, Q2, {0, yb}, {1, yb}, kRulerLineLimit)) continue;
    }
    drawRulerSegment(img, Q, end, d.color);
  }
}

void TRadiantData::snapPaint(TPointF start, TPointF& current) const {
  const TPointF c = FRulerData.pos;
  // A stroke starting on the centre has no ray to follow.
  if (start.x == c.x && start.y == c.y) return;
  // The line followed is the one through start, whatever rays the spacing draws: centre (0, 0),
  // start (10, 0) and current (30, 8) give (30, 0).
  rulerLineFoot(current, start, vectorAngle(c, start));
}

}  // namespace vg
