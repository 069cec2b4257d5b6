// Snapping to a perspective guide: a stroke chooses one direction (the horizon, the upright or
// the line towards a vanishing point) and is projected onto the line of that direction through
// its start; a dragged box is put on the floor or on a wall. Reads the stored copy.
#include <cmath>

#include "rulers/perspectiveGeom.h"
#include "rulers/perspectiveRuler.h"

namespace vg {

using namespace persgeom;

namespace {

// setSnapMode stores one of these bits or 0, so finding one bit set also says that the other two
// are clear. With 0, every direction of the ruler's kind competes.
constexpr TPersSnapStateSet kSnapFloor = 1u << pssFloor;
constexpr TPersSnapStateSet kSnapWall1 = 1u << pssWall1;
constexpr TPersSnapStateSet kSnapWall2 = 1u << pssWall2;

// π taken off or added when the angle, times 10000 and truncated, lies beyond ±31415.
Single foldAngle(Single a) {
  // The shift is a half turn, not a full one, so the result names the same line in the opposite
  // direction: 3.2 gives 32000 and becomes about 0.058. π itself truncates to 31415 and stays.
  const double t = std::trunc(double(a) * 10000);
  if (t > 31415) return a - kRulerPi;
  if (t < -31415) return a + kRulerPi;
  return a;
}

Single cutTo4(Single a) { return static_cast<Single>(std::trunc(double(a) * 10000) / 10000); }

}  // namespace

// Relies on the order of TToolDetail up to tdDodge3. The sub-kind is ignored, so unlike
// canSnapPaintingTool this accepts shape drawing too.
bool TPerspectiveData::canSnap(TToolDetail tool, TToolSubKind) const {
  return tool <= tdDodge3 || tool == tdFillRectangle || tool == tdFillPolygon ||
         tool == tdSelectRectangle || tool == tdSelectPolygon;
}

bool TPerspectiveData::canSnapStart(TPointF start, TPointF current) {
  return dist2Of(start, current) >= 100;
}

// The first true argument wins: floor and wall1 together store the floor bit alone, and three
// false ones clear the state.
void TPerspectiveData::setSnapMode(bool floor, bool wall1, bool wall2) {
  FSnapState = floor ? kSnapFloor : wall1 ? kSnapWall1 : wall2 ? kSnapWall2 : 0;
}

// Picks the candidate whose angle differs least from the stroke's, with f as the best difference
// so far, and records it in an eye flag or an isSnap mark for snapPaint. Ties keep the earlier
// candidate. On a one-point ruler with eye level 0, a stroke at 0.3 starts with the horizon at f =
// 0.3, the upright loses with 1.27, and a vanishing point direction of 0.1 wins with 0.2.
void TPerspectiveData::setSnapPaint(TPointF s, TPointF c) {
  const Single d = wrapRulerAngle(dirTo(s, c));
  const Single theta = FEyeLevel.angle;
  FIsSnapEyeHorizon = false;
  Single f = 3.1415927f;
  if (FRulerType == typeRulerPersOne && (FSnapState & kSnapWall1) == 0) {
    f = std::min({std::fabs(d - theta), std::fabs(d - foldAngle(wrapRulerAngle(theta))),
                  std::fabs(d - foldAngle(wrapRulerAngle(theta - kRulerPi)))});
    FIsSnapEyeHorizon = true;
  }
  FIsSnapEyeVetical = false;
  if ((FRulerType == typeRulerPersOne || FRulerType == typeRulerPersTwo) &&
      (FSnapState & kSnapFloor) == 0) {
    for (const Single a : {foldAngle(wrapRulerAngle(theta + kRulerHalfPi)),
                           foldAngle(wrapRulerAngle(theta - kRulerHalfPi))}) {
      if (std::fabs(d - a) < std::fabs(f)) {
        FIsSnapEyeHorizon = false;
        FIsSnapEyeVetical = true;
        f = d - a;
      }
    }
  }
  SVanishingPoint* winner = nullptr;
  const std::size_t n = std::min(FViewVanishings.size(), FVanishingPoints.size());
  for (std::size_t i = 0; i < n; ++i) {
    SVanishingPoint& v = FVanishingPoints[i];
    // Cleared before the exclusions below, so a point that the state rules out also loses its mark
    // from an earlier stroke.
    v.isSnap = false;
    if (FRulerType == typeRulerPersOne && (FSnapState & kSnapWall2) != 0) break;
    if (FRulerType != typeRulerPersOne) {
      if (i == 1 && (FSnapState & kSnapWall1) != 0) continue;
      if (i == 0 && (FSnapState & kSnapWall2) != 0) continue;
      if (FRulerType == typeRulerPersThree && i == 2 && (FSnapState & kSnapFloor) != 0) continue;
    }
    const TPointF p = v.vanishingPoint.pos;
    for (const Single g : {dirTo(p, s), dirTo(s, p)}) {
      if (std::fabs(d - g) < std::fabs(f)) {
        FIsSnapEyeHorizon = false;
        FIsSnapEyeVetical = false;
        if (winner != nullptr) winner->isSnap = false;
        v.isSnap = true;
        winner = &v;
        f = d - g;
      }
    }
  }
}

// Needs the choice setSnapPaint made. c moves to where the chosen line through s meets the
// perpendicular through c: with eye level 0 and the horizon chosen, s (10, 10) and c (50, 14) give
// (50, 10). With nothing chosen c stays.
void TPerspectiveData::snapPaint(TPointF s, TPointF& c) const {
  const Single theta = FEyeLevel.angle;
  TPointF out;
  if (FIsSnapEyeHorizon) {
    if (meetAt(out, s, towards(s, theta), c, towards(c, theta + kRulerHalfPi))) c = out;
    return;
  }
  if (FIsSnapEyeVetical) {
    const TPointF down{s.x - static_cast<Single>(std::sin(double(theta))),
                       s.y + static_cast<Single>(std::cos(double(theta)))};
    if (meetAt(out, s, down, c, towards(c, theta))) c = out;
    return;
  }
  for (const SVanishingPoint& v : FVanishingPoints) {
    if (!v.isSnap) continue;
    const TPointF p = v.vanishingPoint.pos;
    // A stroke starting on the point has no direction to follow: it is left as drawn.
    if (meetAt(out, s, p, c, towards(c, dirTo(s, p) + kRulerHalfPi))) c = out;
    return;
  }
}

// The angles run from the vanishing point to two opposite corners. horizon means both corners lie
// on one side of the eye-level line through the point, vertical that both lie on one side of its
// perpendicular. At eye level 0, angles 0.5 and 2.0 give horizon only. An angle1 equal to theta
// fits no branch and leaves both false.
bool TPerspectiveData::checkCanSnapBox(Single angle1, Single angle2, bool& horizon,
                                       bool& vertical) const {
  const Single theta = FEyeLevel.angle;
  const Single a = wrapRulerAngle(angle1 - theta), b = wrapRulerAngle(angle2 - theta);
  constexpr Single P = 1.5707f, Q = 3.1415f;
  horizon = vertical = false;
  if (a > 0 && a <= P) {
    horizon = b > 0 && b < Q;
    vertical = b > -P && b < P;
  } else if (a > P && a < Q) {
    horizon = b > 0 && b < Q;
    vertical = (b > P && b <= Q) || (b >= -Q && b < -P);
  } else if (a > -P && a < 0) {
    horizon = b > -Q && b < 0;
    vertical = b > -P && b < P;
  } else if (a > -Q && a < -P) {
    horizon = b > -Q && b < 0;
    vertical = (b > -Q && b < -P) || (b > P && b < Q);
  }
  return horizon || vertical;
}

void TPerspectiveData::setSnapBox(TPointF c1, TPointF c2) {
  const auto angles = [&](std::size_t i, bool cut, Single& a1, Single& a2) {
    const TPointF p = FVanishingPoints[i].vanishingPoint.pos;
    a1 = foldAngle(dirTo(p, c1));
    a2 = foldAngle(dirTo(p, c2));
    if (cut) a1 = cutTo4(a1), a2 = cutTo4(a2);
  };
  bool h = false, v = false;
  Single a1 = 0, a2 = 0;
  if (FRulerType == typeRulerPersOne) {
    // Cleared before the return, so in the wall2 state snapBox finds neither flag set even if the
    // point keeps an older mark.
    FSnapBoxHoriozon = FSnapBoxVertical = false;
    if ((FSnapState & kSnapWall2) != 0 || FVanishingPoints.empty()) return;
    angles(0, false, a1, a2);
    FVanishingPoints[0].isSnap = checkCanSnapBox(a1, a2, h, v);
    if (!FVanishingPoints[0].isSnap) return;
    if ((FSnapState & kSnapFloor) != 0) {
      FSnapBoxHoriozon = h;
      FSnapBoxVertical = false;
    } else {
      FSnapBoxHoriozon = (FSnapState & kSnapWall1) != 0 ? false : h;
      FSnapBoxVertical = v;
    }
    return;
  }
  if (FVanishingPoints.size() < 2) return;
  FVanishingPoints[0].isSnap = FVanishingPoints[1].isSnap = false;
  if ((FSnapState & kSnapWall1) != 0) {
    angles(0, true, a1, a2);
    if (checkCanSnapBox(a1, a2, h, v)) FVanishingPoints[0].isSnap = v;
  } else if ((FSnapState & kSnapWall2) != 0) {
    angles(1, false, a1, a2);
    if (checkCanSnapBox(a1, a2, h, v)) FVanishingPoints[1].isSnap = v;
  } else {
    angles(0, false, a1, a2);
    if (!checkCanSnapBox(a1, a2, h, v)) return;
    bool both = h;
    if (FRulerType == typeRulerPersThree) {
      // Angles past a quarter turn are folded back by one before adding: 0.4 and -0.9 add to 1.3
      // and mark both points, while 0.4 and -1.3 add to 1.7 and mark neither.
      Single e = std::fabs(a1), f = std::fabs(a2);
      if (e > 1.5707f) e -= 1.5707f;
      if (f > 1.5707f) f -= 1.5707f;
      both = e + f < 1.5707f;
    }
    FVanishingPoints[0].isSnap = FVanishingPoints[1].isSnap = both;
  }
}

// The dragged corners stay as p1 and p3; only p2 and p4 are moved, guided by the marks and flags
// that setSnapBox left.
void TPerspectiveData::snapBox(TPointF c1, TPointF c2, TPointF& p1, TPointF& p2, TPointF& p3,
                               TPointF& p4) const {
  const Single theta = FEyeLevel.angle;
  p1 = c1, p2 = {c2.x, c1.y}, p3 = c2, p4 = {c1.x, c2.y};
  const TPointF up2 = p2, up4 = p4;
  const auto along = [&](TPointF p) { return towards(p, theta); };
  const auto across = [&](TPointF p) { return towards(p, theta + kRulerHalfPi); };
  const auto convex = [&] {
    // A simple four-sided shape has inner angles adding to 2π, which truncates to 628318. A
    // crossed one falls short, and p2 and p4 go back to the corners of the upright rectangle.
    const Single sum = angleBetween(p4, p1, p2) + angleBetween(p1, p2, p3) +
                       angleBetween(p2, p3, p4) + angleBetween(p3, p4, p1);
    if (std::trunc(double(sum) * 100000) != 628318) p2 = up2, p4 = up4;
  };
  if (FRulerType == typeRulerPersOne) {
    if (FVanishingPoints.empty()) return;
    if ((FSnapState & kSnapWall2) != 0) {
      (void)meetAt(p2, c1, along(c1), c2, across(c2));
      (void)meetAt(p4, c1, across(c1), c2, along(c2));
    }
    if (!FVanishingPoints[0].isSnap) return;
    const TPointF vp = FVanishingPoints[0].vanishingPoint.pos;
    // Two sides run to the vanishing point and two stay parallel to the eye level: with the point
    // at (0, 0), eye level 0, c1 (10, 10) and c2 (40, 20), p2 becomes (20, 20) and p4 (20, 10).
    if (FSnapBoxHoriozon) {
      (void)meetAt(p2, vp, c1, c2, along(c2));
      (void)meetAt(p4, vp, c2, c1, along(c1));
    } else if (FSnapBoxVertical) {
      (void)meetAt(p2, vp, c1, c2, across(c2));
      (void)meetAt(p4, vp, c2, c1, across(c1));
    }
    return;
  }
  if (FVanishingPoints.size() < 2) return;
  const bool s0 = FVanishingPoints[0].isSnap, s1 = FVanishingPoints[1].isSnap;
  const TPointF v0 = FVanishingPoints[0].vanishingPoint.pos;
  const TPointF v1 = FVanishingPoints[1].vanishingPoint.pos;
  const bool three = FRulerType == typeRulerPersThree && FVanishingPoints.size() >= 3;
  if (s0 && s1) {
    (void)meetAt(p2, v0, c1, v1, c2);
    (void)meetAt(p4, v0, c2, v1, c1);
    convex();
    return;
  }
  if (s0 || s1) {
    const TPointF vk = s0 ? v0 : v1;
    if (three) {
      const TPointF v2 = FVanishingPoints[2].vanishingPoint.pos;
      (void)meetAt(p2, c1, vk, c2, v2);
      (void)meetAt(p4, c2, vk, c1, v2);
      convex();
    } else {
      (void)meetAt(p2, c1, vk, c2, across(c2));
      (void)meetAt(p4, c2, vk, c1, across(c1));
    }
    return;
  }
  if (three) convex();
}

}  // namespace vg
