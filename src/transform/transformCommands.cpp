// TSelectTransform's commands: how a marker drag, a numeric edit, an arrow-key move or a flip
// changes the frame. Commands work on the unrotated frame FTransPoints (the view points turned
// back by FFrameAngle about FDatumPos); applyTransPoints turns the result into FViewPoints.
#include <cmath>
#include <numbers>

#include "core/exUtils.h"
#include "transform/selectTransform.h"
#include "transform/transformCommandTable.h"
#include "transform/transformGeometry.h"

namespace vg {

namespace {

constexpr Single kPi = std::numbers::pi_v<Single>;

// Only one turn is added or removed, enough for the sum of two angles that are each within half a
// turn. For example, 3.5 becomes about -2.78.
Single wrapAngle(Single a) {
  if (a < -kPi) return a + 2 * kPi;
  if (a > kPi) return a - 2 * kPi;
  return a;
}

TPointF add(TPointF p, Single dx, Single dy) { return {p.x + dx, p.y + dy}; }

// Int(x): truncated toward zero (kept as a Single).
Single Int(Single x) { return std::trunc(x); }

// The output is written only on success, so for lines without an intersection the point keeps its
// former position.
bool intersect(TPointF& out, TPointF a, TPointF b, TPointF c, TPointF d) {
  TPointF r;
  if (!intersectLines(r, a, b, c, d)) return false;
  out = r;
  return true;
}

// Only the four corners are turned; edge points and centre are stale until updateDerivedPoints
// runs. Each corner depends only on its own index, so p and from may be the same array.
void turnCorners(TStdTransformPoints& p, const TStdTransformPoints& from, Single angle,
                 TPointF centre) {
  for (Integer k = 0; k < 4; ++k) p[k] = rotateScalePoint(from[k], angle, centre, 1, 1);
}

bool isCorner(eMarkerType m) { return getMarkerClass(m) == 0; }
bool isEdge(eMarkerType m) { return getMarkerClass(m) == 1; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Point moves

void TSelectTransform::moveCornerPoint(eMarkerType m, eMarkerType o, Single dx, Single dy,
                                       bool free) {
  // A free move shifts this corner alone. Otherwise the opposite corner stays put and both
  // neighbours are recomputed so that the sides keep their directions or their vanishing points.
  TStdTransformPoints& P = FTransPoints;
  P[m] = add(P[m], dx, dy);
  if (free) return;
  const auto [c1, c2] = getAdjacentCorners(m);
  // c1 shares a top or bottom side with o and a left or right side with m, so it lies where the
  // line from o to the first vanishing point meets the line from m to the second. c2 is the mirror
  // case.
  if (FHasVanishingPoint1 && FHasVanishingPoint2) {
    if (intersect(P[c1], P[o], FVanishingPoint1, FVanishingPoint2, P[m]))
      intersect(P[c2], P[m], FVanishingPoint1, FVanishingPoint2, P[o]);
    return;
  }
  // The old side, shifted along with the corner, is cut with the side that stays. For a frame from
  // (0,0) to (100,50) whose top left moves by (10,5), the bottom left becomes (10,50) and the top
  // right (100,5).
  if (intersect(P[c1], P[m], add(P[c1], dx, dy), P[o], P[c1]))
    intersect(P[c2], P[c2], P[o], add(P[c2], dx, dy), P[m]);
}

// Moves an edge with its two end corners. In the free case they simply shift; otherwise they slide
// along the adjoining sides as these were at the start of the drag, so movement along the edge has
// no effect on a rectangle.
void TSelectTransform::moveEdgePoint(eMarkerType m, eMarkerType o, Single dx, Single dy,
                                     bool free) {
  (void)o;
  TStdTransformPoints& P = FTransPoints;
  const TStdTransformPoints& S = FDragStartTransPoints;
  const auto [c1, c2] = getAdjacentCorners(m);
  P[m] = add(P[m], dx, dy);
  if (free) {
    P[c1] = add(P[c1], dx, dy);
    P[c2] = add(P[c2], dx, dy);
    return;
  }
  const TPointF V1 = FVanishingPoint1, V2 = FVanishingPoint2;
  if (FHasVanishingPoint1 && FHasVanishingPoint2) {
    // For top and bottom, the moved edge runs through the first vanishing point and its corners
    // slide on lines to the second; for left and right the two roles are exchanged.
    if (m == mtTop || m == mtBottom) {
      if (intersect(P[c1], P[m], V1, V2, S[c1])) intersect(P[c2], P[m], V1, V2, S[c2]);
    } else {
      if (intersect(P[c1], S[c1], V1, V2, P[m])) intersect(P[c2], S[c2], V1, V2, P[m]);
    }
    return;
  }
  // The shift only fixes the line of the new edge; the corners are then put where that line meets
  // the old sides. A rectangle's top edge at y = 0 moved by (7,-10) keeps its x values and goes to
  // y = -10.
  P[c1] = add(P[c1], dx, dy);
  P[c2] = add(P[c2], dx, dy);
  if (intersect(P[c1], P[c1], P[c2], S[getSymmetricMarker(c2)], S[c1]))
    intersect(P[c2], P[c2], P[c1], S[getSymmetricMarker(c1)], S[c2]);
}

// The stored anchor comes from the view points, so for a turned frame it is rotated back to match
// the unrotated corners. An anchor that was not moved is used as it is.
TPointF TSelectTransform::frameAnchor() const {
  const TStdTransformPoints& S = FDragStartTransPoints;
  TPointF g = S[mtAnchor];
  if (FFrameAngle != 0 && FIsMovedAnchor) g = rotateScalePoint(g, -FFrameAngle, S[mtCenter], 1, 1);
  return g;
}

// Corners and edges end differently. For a corner the frame is scaled about the anchor at once and
// ox and oy stay 0; for an edge nothing moves and ox and oy tell the caller how far to move the
// opposite edge.
void TSelectTransform::calcAnchoredDelta(Single dx, Single dy, Single& ox, Single& oy, bool flagA,
                                         bool flagB) {
  const TStdTransformPoints& S = FDragStartTransPoints;
  const eMarkerType m = FMarkerTypeNow;
  const TPointF g = frameAnchor();
  ox = oy = 0;
  if (isCorner(m)) {
    if (flagB) return;
    // The distance from anchor to corner is rounded to tenths. If it is 0 the scale stays at 100
    // percent, which avoids dividing by zero.
    const Single ux = static_cast<Single>(roundHalfAway((S[m].x - g.x) * 10)) * 0.1f;
    const Single uy = static_cast<Single>(roundHalfAway((S[m].y - g.y) * 10)) * 0.1f;
    // With the anchor at 50, the corner at 100 and dx = 25, the new distance 75 over 50 gives 150
    // percent.
    const Single sx = ux != 0 ? (S[m].x + dx - g.x) / ux * 100 : 100;
    const Single sy = uy != 0 ? (S[m].y + dy - g.y) / uy * 100 : 100;
    // scaleCornersAbout divides by these fields; setting them to 100 makes the percentages count
    // from the start of the drag.
    FScaleW = FScaleH = 100;
    scaleCornersAbout(S, sx, sy, g);
    return;
  }
  if (!isEdge(m)) return;
  const eMarkerType o = getSymmetricMarker(m);
  // The opposite edge moves in proportion to its distance from the anchor. With the dragged edge
  // at 100, the anchor at 75 and the other edge at 0, t is 3, so it goes three times as far the
  // other way.
  const Single t = hypotF(S[o].x - g.x, S[o].y - g.y) / hypotF(S[m].x - g.x, S[m].y - g.y);
  if (m == mtTop || m == mtBottom) {
    ox = flagB ? -dx * t : 0;
    oy = flagA ? 0 : -dy * t;
  } else {
    ox = flagA ? 0 : -dx * t;
    oy = (!flagA && flagB) ? -dy * t : 0;
  }
}

// a and b are target percentages and FScaleW and FScaleH the present ones, so the applied factor
// is their quotient: going from 50 to 100 doubles the width. The fields are not updated here; that
// is left to the caller.
void TSelectTransform::scaleCornersAbout(const TStdTransformPoints& q, Single a, Single b,
                                         TPointF c) {
  for (Integer k = 0; k < 4; ++k)
    FTransPoints[k] = rotateScalePoint(q[k], 0, c, a / FScaleW, b / FScaleH);
  updateDerivedPoints(FTransPoints);
}

// Replaces the movement by its projection on the line through the corner. The target is mirrored
// in the diagonal's direction, and the line between target and mirror image crosses the diagonal
// at a right angle. For a corner at (100,100) opposite (0,0), a movement of (20,0) becomes
// (10,10).
void TSelectTransform::calcProportionalDelta(Single& dx, Single& dy, bool anchored) {
  const eMarkerType m = FMarkerTypeNow;
  if (!isCorner(m)) return;
  const TStdTransformPoints& S = FDragStartTransPoints;
  const eMarkerType o = getSymmetricMarker(m);
  const Single th = std::atan2(S[m].y - S[o].y, S[m].x - S[o].x);
  const Single c2 = std::cos(2 * th), s2 = std::sin(2 * th);
  const TPointF t = add(S[m], dx, dy);
  const TPointF tr{c2 * t.x + s2 * t.y, s2 * t.x - c2 * t.y};
  // With an anchor the corner is kept on the line to the anchor instead of the line to the
  // opposite corner.
  const TPointF L = anchored ? frameAnchor() : S[o];
  TPointF p;
  if (!intersectLines(p, S[m], L, t, tr)) return;
  dx = p.x - S[m].x;
  dy = p.y - S[m].y;
}

// Restricts the movement to the lines of the frame's own sides, so a skew does not change their
// direction. Where a needed intersection does not exist the result is false and runCommand drops
// the command.
bool TSelectTransform::calcSkewDelta(Single& dx, Single& dy) {
  const eMarkerType m = FMarkerTypeNow;
  const TStdTransformPoints& S = FDragStartTransPoints;
  const TPointF t = add(S[m], dx, dy);
  TPointF res;
  if (isCorner(m)) {
    const auto [h, v] = getSideCorners(m);
    TPointF H, V;
    if (!intersectLines(H, S[m], S[h], t, add(t, 0, -1))) return false;
    if (!intersectLines(V, S[m], S[v], t, add(t, -1, 0))) return false;
    // Of the two candidates, one on each side line, the longer movement wins, and a tie goes to H.
    // On a rectangle (12,5) becomes (12,0).
    res = std::fabs(H.x - S[m].x) >= std::fabs(V.y - S[m].y) ? H : V;
  } else if (isEdge(m)) {
    // An edge slides along its own line: the target is carried over vertically for top and bottom,
    // horizontally for left and right.
    const auto [e1, e2] = getSideCorners(m);
    const TPointF d = (m == mtTop || m == mtBottom) ? add(t, 0, -1) : add(t, -1, 0);
    if (!intersectLines(res, S[e1], S[e2], t, d)) return false;
  } else {
    return true;
  }
  dx = res.x - S[m].x;
  dy = res.y - S[m].y;
  return true;
}

// The first point comes from the top and bottom sides, the second from left and right. Parallel
// sides have none, and the point moves use the perspective rule only when both exist.
void TSelectTransform::calcVanishingPoints() {
  const TStdTransformPoints& P = FTransPoints;
  FHasVanishingPoint1 = intersectLines(FVanishingPoint1, P[mtTopLeft], P[mtTopRight],
                                       P[mtBottomLeft], P[mtBottomRight]);
  FHasVanishingPoint2 = intersectLines(FVanishingPoint2, P[mtTopRight], P[mtBottomRight],
                                       P[mtTopLeft], P[mtBottomLeft]);
}

void TSelectTransform::updateRotateAngle(TPointF pos) {
  Single a;
  getAngle(a, pos);
  // Only the change since the last pointer angle is added, then wrapped. A pointer going from 3.1
  // to -3.1 gives -6.2, which becomes about 0.08 instead of nearly a full turn back.
  FRotateAngle = wrapAngle(FRotateAngle + (a - FLastAngle));
  FLastAngle = a;
  FIsSimpleTrans = false;
}

// The moves change corners and at most the dragged edge point, so the other points are rebuilt
// from the corners. The centre is noted because dragEnd measures the frame's displacement from it.
void TSelectTransform::finishCommand() {
  updateDerivedPoints(FTransPoints);
  FLastDatumPos = FTransPoints[mtCenter];
  FIsSimpleTrans = false;
}

// ---------------------------------------------------------------------------------------
// One command with the accumulated movement

void TSelectTransform::runCommand(TPointF pos) {
  const eTransformCommand cmd = FTransformCommand;
  const eMarkerType m = FMarkerTypeNow;
  const eMarkerType o = getSymmetricMarker(m);
  // The total movement is truncated, not each step, so fractions of slow drags add up: 3.7 acts as
  // 3 and -3.7 as -3.
  Single dx = Int(FMoveDx), dy = Int(FMoveDy);
  switch (cmd) {
    case tcAnchor:
      MoveAnchor(pos);
      return;
    case tcRotate:
      updateRotateAngle(pos);
      return;
    case tcSkewSymmetry:
    case tcDoNothing:
      return;
    default:
      break;
  }
  // Each run starts again from the frame at the start of the drag, because the movement is the
  // total so far; continuing from the last result would apply it repeatedly.
  FTransPoints = FDragStartTransPoints;
  switch (cmd) {
    case tcMove:
    case tcMoveOneSide: {
      if (cmd == tcMoveOneSide) {
        // The smaller component is dropped; when both are equal the vertical one is kept.
        if (std::fabs(dx) > std::fabs(dy)) {
          dy = 0;
        } else {
          dx = 0;
        }
      }
      for (Integer k = mtTopLeft; k <= mtLeft; ++k) FTransPoints[k] = add(FTransPoints[k], dx, dy);
      FTransPoints[mtCenter] = calcQuadCenter(FTransPoints);
      // The datum moves with the frame, since applyTransPoints turns the frame about it. Returning
      // here skips finishCommand, so FIsSimpleTrans keeps its value for a plain move.
      FDatumPos = FLastDatumPos = FTransPoints[mtCenter];
      return;
    }
    case tcScale:
    case tcScaleProportionally:
      if (isCorner(m)) {
        if (cmd == tcScaleProportionally) calcProportionalDelta(dx, dy, false);
        moveCornerPoint(m, o, dx, dy, false);
      } else if (isEdge(m)) {
        moveEdgePoint(m, o, dx, dy, false);
      } else {
        return;
      }
      break;
    case tcScaleAnchor:
      if (isCorner(m)) {
        Single ox, oy;
        // For a corner this call has already scaled the frame, so ox and oy are not needed.
        calcAnchoredDelta(dx, dy, ox, oy, false, false);
      } else if (isEdge(m)) {
        Single ox, oy;
        calcAnchoredDelta(dx, dy, ox, oy, false, false);
        moveEdgePoint(m, o, dx, dy, false);
        // The second call moves the opposite edge by the proportional amount, so the anchor keeps
        // its relative place between the edges.
        moveEdgePoint(o, m, Int(ox), Int(oy), false);
      } else {
        return;
      }
      break;
    case tcScaleAnchorProportionally:
      if (isCorner(m)) {
        Single ox, oy;
        calcProportionalDelta(dx, dy, true);
        calcAnchoredDelta(dx, dy, ox, oy, true, false);
      } else if (isEdge(m)) {
        // The anchor plays no part for an edge here: it is moved exactly as by tcScale.
        moveEdgePoint(m, o, dx, dy, false);
      } else {
        return;
      }
      break;
    case tcSkew:
      if (!isCorner(m) && !isEdge(m)) return;
      if (!calcSkewDelta(dx, dy)) return;
      if (isCorner(m)) {
        moveCornerPoint(m, o, dx, dy, true);
      } else {
        moveEdgePoint(m, o, dx, dy, true);
      }
      break;
    case tcSkewAnchor: {
      if (!isEdge(m)) return;
      Single ox, oy;
      calcAnchoredDelta(dx, dy, ox, oy, true, false);
      moveEdgePoint(m, o, dx, dy, false);
      moveEdgePoint(o, m, 0, 0, false);
      break;
    }
    case tcPerspective: {
      if (!isCorner(m)) return;
      if (!calcSkewDelta(dx, dy)) return;
      moveCornerPoint(m, o, dx, dy, true);
      const auto [e1, e2] = getSideCorners(m);
      // The neighbour on the side along which the corner slid moves by the opposite amount. If the
      // top left goes by (10,0), the top right goes by (-10,0) and the top side becomes 20
      // shorter.
      moveCornerPoint(std::fabs(dx) < std::fabs(dy) ? e2 : e1, m, -dx, -dy, true);
      break;
    }
    case tcDistort:
      if (isCorner(m)) {
        moveCornerPoint(m, o, dx, dy, true);
      } else if (isEdge(m)) {
        moveEdgePoint(m, o, dx, dy, true);
      } else {
        return;
      }
      break;
    case tcDistortSymmetry:
      if (!isCorner(m)) return;
      moveCornerPoint(m, o, dx, dy, true);
      moveCornerPoint(o, m, -dx, -dy, true);
      break;
    case tcDistortAnchor: {
      if (!isEdge(m)) return;
      Single ox, oy;
      calcAnchoredDelta(dx, dy, ox, oy, false, true);
      moveEdgePoint(m, o, dx, dy, true);
      moveEdgePoint(o, m, Int(ox), Int(oy), true);
      break;
    }
    default:
      return;
  }
  finishCommand();
}

// ---------------------------------------------------------------------------------------
// The drag protocol

void TSelectTransform::saveTransStartPoints() {
  // At frame angle 0 the view points already are the unrotated frame, so they can be taken
  // directly.
  FDragStartTransPoints = FFrameAngle != 0 ? FTransPoints : FViewPoints;
}

// Must run before the first transform(pos): it sets the pointer position and angle from which
// later changes are measured, and the start frame that each command run begins from.
void TSelectTransform::dragStart(TPointF pos) {
  getAngle(FLastAngle, pos);
  FDragStartPos = FLastDragPos = pos;
  FMoveDx = FMoveDy = 0;
  FRotateAngle = 0;
  saveTransStartPoints();
  calcVanishingPoints();
}

void TSelectTransform::addMoveDelta(TPointF d) {
  const eTransformCommand c = FTransformCommand;
  const bool framed =
      (c >= tcScale && c <= tcScaleAnchorProportionally) || (c >= tcSkew && c <= tcDistortAnchor);
  // Commands that act along the frame's axes need the movement in the unrotated frame; moving and
  // rotating use it as seen in the view. The ranges in the condition depend on the order of the
  // command enum.
  if (FFrameAngle != 0 && framed) d = rotateScalePoint(d, -FFrameAngle, {0, 0}, 1, 1);
  FMoveDx += d.x;
  FMoveDy += d.y;
}

void TSelectTransform::transform(TPointF pos) {
  FModify = true;
  // The pointer's last position is the base of the next difference, so a repeated position has
  // nothing to add.
  if (pos == FLastDragPos) return;
  if (FTransformCommand == tcDoNothing) return;
  addMoveDelta({pos.x - FLastDragPos.x, pos.y - FLastDragPos.y});
  runCommand(pos);
  // The numeric parameters are read from the view points, so after they are rebuilt.
  applyTransPoints();
  calcTransformParam();
  FLastDragPos = pos;
  FPosCalculated = false;
}

// Runs the current command again with the movement gathered so far; no new movement is added.
void TSelectTransform::transform() {
  if (FTransformCommand != tcDoNothing) runCommand(FLastDragPos);
  applyTransPoints();
  calcTransformParam();
  FPosCalculated = false;
}

void TSelectTransform::applyTransPoints() {
  const eTransformCommand cmd = FTransformCommand;
  TStdTransformPoints V = FViewPoints;
  // For tcAnchor the corners stay as they are in the view. For other commands the result comes
  // from FTransPoints, but with the anchor kept from the view points.
  if (cmd != tcAnchor) {
    const TPointF anchor = V[mtAnchor];
    V = FTransPoints;
    V[mtAnchor] = anchor;
    if (FFrameAngle != 0 || FRotateAngle != 0) {
      if (FFrameAngle != 0) {
        turnCorners(V, FTransPoints, FFrameAngle, FDatumPos);
        updateDerivedPoints(V);
      }
      // The drag's own rotation comes after the frame angle and turns about the anchor, not the
      // datum. The derived points are rebuilt after each turn because only corners are turned.
      if (FRotateAngle != 0 && cmd == tcRotate) {
        turnCorners(V, V, FRotateAngle, V[mtAnchor]);
        updateDerivedPoints(V);
      }
    }
  }
  // A moved anchor that sits on a marker is put back on it while an edge is the active marker; an
  // unmoved anchor at the centre follows the new centre, except in rotation and anchored scaling.
  if (FIsMovedAnchor && FMarkerTypeOnAnchor != mtNone && isEdge(FMarkerTypeNow)) {
    V[mtAnchor] = cmd == tcRotate ? FTransPoints[mtAnchor] : V[FMarkerTypeOnAnchor];
  } else if (!FIsMovedAnchor && FMarkerTypeOnAnchor == mtCenter && cmd != tcRotate &&
             cmd != tcScaleAnchor) {
    V[mtAnchor] = V[mtCenter];
  }
  FTransPoints[mtAnchor] = V[mtAnchor];
  for (TPointF& p : V) {
    for (Single* c : {&p.x, &p.y}) {
      // Coordinates within 1/256 of a whole number are snapped to it, removing small rounding
      // errors of the turns: 99.998 becomes 100, while 99.99 stays.
      const Single w = std::round(*c);
      if (std::fabs(*c - w) <= 1.0f / 256.0f) *c = w;
    }
  }
  setViewPoints(V);
}

void TSelectTransform::dragEnd() {
  FMoveDx = FMoveDy = 0;
  FLastUdtBox = rectToBox(cornersBoundRect(FViewPoints));
  // The rotation of this drag becomes part of the frame angle. FRotateAngle is not cleared here
  // but at the next start, so a second call for the same drag would add it twice.
  FFrameAngle = wrapAngle(FFrameAngle + FRotateAngle);
  // Unless the frame was turned about its centre, the centre may have moved in the view. The
  // unrotated frame is shifted by the same distance, so turning it about the new datum gives the
  // view points again.
  if (!(FMarkerTypeOnAnchor == mtCenter && FTransformCommand == tcRotate)) {
    FDatumPos = FViewPoints[mtCenter];
    const Single sx = FDatumPos.x - FLastDatumPos.x, sy = FDatumPos.y - FLastDatumPos.y;
    for (Integer k = 0; k < 4; ++k) FTransPoints[k] = add(FTransPoints[k], sx, sy);
    updateDerivedPoints(FTransPoints);
  }
  calcVanishingPoints();
  FLastDatumPos = FViewPoints[mtCenter];
  FPosCalculated = false;
}

// ---------------------------------------------------------------------------------------
// Numeric parameters

void TSelectTransform::calcTransformParam() {
  const eTransformCommand c = FTransformCommand;
  if (c >= tcScale && c <= tcScaleAnchorProportionally) {
    TStdTransformPoints p = FViewPoints;
    // Turning the corners back makes the bounding box measure the frame itself and not its rotated
    // outline; the choice of pivot does not affect width and height.
    if (FFrameAngle != 0) turnCorners(p, FViewPoints, -FFrameAngle, FViewPoints[mtAnchor]);
    Single x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (Integer k = 1; k < 4; ++k) {
      x0 = std::min(x0, p[k].x), x1 = std::max(x1, p[k].x);
      y0 = std::min(y0, p[k].y), y1 = std::max(y1, p[k].y);
    }
    const Single w = x1 - x0, h = y1 - y0;
    if (w != static_cast<Single>(FFirstWidth) || h != static_cast<Single>(FFirstHeight)) {
      // The percentage is cut down to tenths: width 100 of a first width 300 gives 333 and then
      // 33.3.
      FScaleW = std::floor(w / static_cast<Single>(FFirstWidth) * 1000) * 0.1f;
      FScaleH = std::floor(h / static_cast<Single>(FFirstHeight) * 1000) * 0.1f;
    }
  } else if (c == tcRotate) {
    FLastOptAngle = FFrameAngle + FRotateAngle;
  }
}

void TSelectTransform::applyDistortion() {
  TStdTransformPoints& P = FTransPoints;
  const Single w = std::fabs(static_cast<Single>(roundHalfAway(P[mtRight].x - P[mtLeft].x)));
  const Single h = std::fabs(static_cast<Single>(roundHalfAway(P[mtBottom].y - P[mtTop].y)));
  if (FDistortionH == 0 && FDistortionV == 0) return;
  // Each side moves by half the offset, in opposite directions, so the centre of a parallelogram
  // stays. With height 100 and a tangent of 0.2, the top corners move right by 10 and the bottom
  // ones left by 10.
  const Single dh = h * std::tan(FDistortionH) / 2;
  const Single dv = w * std::tan(FDistortionV) / 2;
  P[mtTopLeft] = add(P[mtTopLeft], dh, dv);
  P[mtTopRight] = add(P[mtTopRight], dh, -dv);
  P[mtBottomRight] = add(P[mtBottomRight], -dh, -dv);
  P[mtBottomLeft] = add(P[mtBottomLeft], -dh, dv);
  updateDerivedPoints(P);
  FLastDatumPos = P[mtCenter];
}

// Handles a numeric edit as a complete drag: save the start, change the frame, rebuild the view
// points, end the drag. dx and dy are a position for tcAnchor and percentages for tcScale; angle
// is the wanted total angle, not a change.
void TSelectTransform::changeTransformParam(eTransformCommand activeType, Single dx, Single dy,
                                            Single angle) {
  FModify = true;
  FMoveDx = FMoveDy = FRotateAngle = 0;
  saveTransStartPoints();
  calcVanishingPoints();
  FPosCalculated = false;
  switch (activeType) {
    case tcAnchor:
      MoveAnchor({dx, dy});
      FTransformCommand = tcAnchor;
      break;
    case tcScale: {
      FIsSimpleTrans = false;
      TPointF c = FTransPoints[mtAnchor];
      if (FFrameAngle != 0 && FIsMovedAnchor)
        c = rotateScalePoint(c, -FFrameAngle, FTransPoints[mtCenter], 1, 1);
      // The corners are copied because scaleCornersAbout writes FTransPoints while reading its
      // source.
      const TStdTransformPoints q = FTransPoints;
      scaleCornersAbout(q, dx, dy, c);
      FLastDatumPos = FTransPoints[mtCenter];
      // The new percentages are stored only after scaling, which divides by the old ones: from 50
      // to 75 the frame grows by 1.5.
      FScaleW = dx;
      FScaleH = dy;
      FTransformCommand = tcScale;
      break;
    }
    case tcRotate:
      // The entered angle is absolute, so only its difference from the last one is applied.
      FRotateAngle = wrapAngle(angle - FLastOptAngle);
      FLastOptAngle = angle;
      FIsSimpleTrans = false;
      FTransformCommand = tcRotate;
      break;
    case tcSkew:
      FIsSimpleTrans = false;
      applyDistortion();
      FTransformCommand = tcSkew;
      break;
    default:
      break;
  }
  // The view points have to be rebuilt first, because dragEnd takes the centre and the bounding
  // box from them.
  applyTransPoints();
  dragEnd();
}

// ---------------------------------------------------------------------------------------
// Arrow keys and flips

void TSelectTransform::setTransformOfs(TPoint ofs) {
  TStdTransformPoints V = FViewPoints;
  // The old centre is kept to recognise, by exact comparison, an anchor lying on it; such an
  // anchor moves along.
  const TPointF oldCentre = V[mtCenter];
  for (Integer k = 0; k < 4; ++k)
    V[k] = add(V[k], static_cast<Single>(ofs.x), static_cast<Single>(ofs.y));
  updateDerivedPoints(V);
  if (FIsMovedAnchor) {
    // A moved anchor follows the marker it is attached to; without one it stays in place.
    if (FMarkerTypeOnAnchor < kPointCount) V[mtAnchor] = V[FMarkerTypeOnAnchor];
  } else if (V[mtAnchor] == oldCentre) {
    V[mtAnchor] = V[mtCenter];
  }
  setViewPoints(V);
  FModify = true;
}

void TSelectTransform::flipHorizontal() { flip(true); }
void TSelectTransform::flipVertical() { flip(false); }

void TSelectTransform::flip(bool horizontal) {
  TStdTransformPoints V = FViewPoints;
  for (Integer k = 0; k < 4; ++k) {
    if (horizontal) {
      // Mirrors the corner in the anchor: with the anchor at 50, a corner at 20 goes to 80. The
      // corners keep their indices, so the top left marker can end up on the right.
      V[k].x = 2 * V[mtAnchor].x - V[k].x;
    } else {
      V[k].y = 2 * V[mtAnchor].y - V[k].y;
    }
  }
  updateDerivedPoints(V);
  setViewPoints(V);
  // The flip is made on the view points, so the unrotated frame is derived from them by turning
  // back about the datum; otherwise the next command would start from the frame before the flip.
  turnCorners(FTransPoints, V, -FFrameAngle, FDatumPos);
  updateDerivedPoints(FTransPoints);
  FPosCalculated = false;
  FModify = true;
}

}  // namespace vg
