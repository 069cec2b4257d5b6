// TSelectTransform's markers: which marker lies under the pointer, the inside test, angles,
// the command for a marker and the modifier keys, and moving the anchor.
#include <cmath>

#include "transform/inverseBilinear.h"
#include "transform/selectTransform.h"
#include "transform/transformCommandTable.h"
#include "transform/transformGeometry.h"

namespace vg {

TPointF TSelectTransform::getMarkerPoints(eMarkerType markerType) const {
  if (markerType >= kPointCount) return {0, 0};
  return FViewPoints[markerType];
}

// The anchor is tested first because it may lie exactly on another marker and must stay reachable
// there. Corners come before edge midpoints, so they win where a small frame makes the squares
// overlap. The centre is not tested, so a hit on it normally counts as the inside.
void TSelectTransform::setMarkerTypeInPos(TPointF pos, Single ADistance) {
  if (isNearPoint(FViewPoints[mtAnchor], pos, ADistance)) {
    FMarkerTypeNow = mtAnchor;
    return;
  }
  for (Integer m = mtTopLeft; m <= mtLeft; ++m) {
    if (isNearPoint(FViewPoints[m], pos, ADistance)) {
      FMarkerTypeNow = static_cast<eMarkerType>(m);
      return;
    }
  }
  FMarkerTypeNow = isInsideQuad(pos) ? mtInnerBoundary : mtOuterBoundary;
}

bool TSelectTransform::isInsideQuad(TPointF pos) const {
  const RoundedBilinear k =
      roundedBilinear(FViewPoints[mtTopLeft], FViewPoints[mtTopRight], FViewPoints[mtBottomRight],
                      FViewPoints[mtBottomLeft], pos);
  Single u1, v1, u2, v2;
  // A position that cannot be solved counts as outside.
  if (!solveInverseBilinear(k, u1, v1, u2, v2)) return false;
  return inUnit(u1, v1) || inUnit(u2, v2);
}

bool TSelectTransform::getAngle(Single& angle, TPointF pos) const {
  angle = std::atan2(pos.y - FViewPoints[mtAnchor].y, pos.x - FViewPoints[mtAnchor].x);
  return true;
}

bool TSelectTransform::getAngle(Single& angle, TPointF pos1, TPointF pos2) {
  angle = std::atan2(pos1.y - pos2.y, pos1.x - pos2.x);
  return true;
}

bool TSelectTransform::getCurAngle(eMarkerType markerType1, eMarkerType markerType2,
                                   Single& angle) const {
  if (markerType1 >= kPointCount || markerType2 >= kPointCount) return false;
  getAngle(angle, FViewPoints[markerType1], FViewPoints[markerType2]);
  // The sign is flipped against getAngle: a first marker 10 straight along +y from the second
  // gives minus a quarter turn.
  angle = -angle;
  return true;
}

// Works from FMarkerTypeNow, so setMarkerTypeInPos has to run first. Classes 2 to 5 are settled
// here, and the remaining ones go to the command table.
eTransformCommand TSelectTransform::GetTransformCommand(Byte ACommandShift) const {
  switch (getMarkerClass(FMarkerTypeNow)) {
    case 2:
      return tcAnchor;
    case 3:
      // Tests the Shift bit alone, so csShiftAlt (5) also gives tcMoveOneSide.
      return (ACommandShift & csShift) ? tcMoveOneSide : tcMove;
    case 4:
      return FTransformMode == tmRotate || FTransformMode == tmFreeTransform ? tcRotate
                                                                             : tcDoNothing;
    case 5:
      return tcDoNothing;
    default:
      break;
  }
  const eTransformCommand c =
      commandTableEntry(FTransformMode, getMarkerClass(FMarkerTypeNow), ACommandShift);
  return c == tcScale && FForceScaleProportionally ? tcScaleProportionally : c;
}

void TSelectTransform::SetTransformCommand(Byte ACommandShift) {
  FTransformCommand = GetTransformCommand(ACommandShift);
}

void TSelectTransform::MoveAnchor(TPointF pos) {
  {
    // The inner block releases the lock before snapAnchorToMarker takes it again.
    Guard g(FPointsLock);
    FViewPoints[mtAnchor] = pos;
  }
  snapAnchorToMarker(pos, 8.0f);
}

// Tries the centre first, then corners and edge midpoints, and otherwise leaves the anchor at pos.
// With distance 8, a marker at (100, 50) captures pos (95, 55). Only a snap to the centre clears
// FIsMovedAnchor; an anchor on a corner or edge still counts as moved.
void TSelectTransform::snapAnchorToMarker(TPointF pos, Single distance) {
  FMarkerTypeOnAnchor = mtNone;
  FIsMovedAnchor = true;
  TPointF anchor = pos;
  if (isNearPoint(FViewPoints[mtCenter], pos, distance)) {
    anchor = FViewPoints[mtCenter];
    FMarkerTypeOnAnchor = mtCenter;
    FIsMovedAnchor = false;
  } else {
    for (Integer m = mtTopLeft; m <= mtLeft; ++m) {
      if (isNearPoint(FViewPoints[m], pos, distance)) {
        anchor = FViewPoints[m];
        FMarkerTypeOnAnchor = static_cast<eMarkerType>(m);
        break;
      }
    }
  }
  Guard g(FPointsLock);
  FViewPoints[mtAnchor] = anchor;
}

}  // namespace vg
