// The limits that keep a dragged perspective guide sound: vanishing lines on their side of the
// horizon and in their quadrant, floor corners in their order, height points on their wall,
// the width point on the floor, and the check that refuses a vanishing point folding the floor.
// All read the temporary copy; most compare in the levelled frame (the horizon horizontal).
#include <algorithm>
#include <cmath>

#include "rulers/perspectiveGeom.h"
#include "rulers/perspectiveRuler.h"

namespace vg {

using namespace persgeom;

namespace {

// Radians in one degree. Multiplying turns degrees into radians, and the deg lambda in lineLimit
// divides by it to go back, so the angle limits below can be written in degrees.
constexpr Single kLimitDeg = kRulerPi / 180;

Single degToRad(Single deg) { return deg * kLimitDeg; }

}  // namespace

// Returns target itself when it is allowed, otherwise the nearest position the rules settle on.
// The command decides which of the two lines of vanishing point vi is being dragged, and whether
// its move point or a rotation handle. An index outside FTmpVanishings leaves target as it is.
TPointF TPerspectiveData::lineLimit(TPointF target, Integer vi, Integer command) const {
  if (vi < 0 || vi >= Integer(FTmpVanishings.size())) return target;
  const Levelled lv{FTmpEyeLevel.movePoint.pos, FTmpEyeLevel.angle};
  // Turning the anchor about itself changes nothing, so E is the level of the whole horizon in the
  // levelled frame. Larger y is below it.
  const Single E = lv.in(FTmpEyeLevel.movePoint.pos).y;
  const SVanishingPoint& v = FTmpVanishings[std::size_t(vi)];
  const bool first = command >= pecLine1Move && command <= pecLine1Rot2;
  const SPersLineData& line = first ? v.persLine1 : v.persLine2;
  if (FRulerType == typeRulerPersOne) {
    TPointF t = lv.in(target);
    const Single my = lv.in(line.movePoint.pos).y;
    // The side is read from the line's present move point, so a drag cannot carry it across the
    // horizon. With E = 100 and the move point at 150, a target at y = 90 becomes 101. A move
    // point exactly on the horizon sets no limit.
    if (my > E && t.y < E + 1) {
      t.y = E + 1;
      return lv.out(t);
    }
    if (my < E && t.y > E - 1) {
      t.y = E - 1;
      return lv.out(t);
    }
    return target;
  }
  const Single eye = FTmpEyeLevel.angle;
  if (command == pecLine1Move || command == pecLine2Move) {
    TPointF t = lv.in(target);
    const TPointF vp = lv.in(v.vanishingPoint.pos);
    bool changed = false;
    // The lines of vanishing point 0 keep their move points at least 1 to its right, those of
    // vanishing point 1 at least 1 to its left.
    if (vi == 0 ? t.x < vp.x + 1 : t.x > vp.x - 1)
      t.x = vi == 0 ? vp.x + 1 : vp.x - 1, changed = true;
    if (lv.in(line.movePoint.pos).y >= E) {
      if (t.y < vp.y + 1) t.y = vp.y + 1, changed = true;
    } else if (t.y > vp.y - 1) {
      t.y = vp.y - 1, changed = true;
    }
    // The dragged line takes part with its already corrected point, the other with its stored one,
    // so the angle test below sees the pair as it would be after the drag.
    const TPointF m1 = first ? t : lv.in(v.persLine1.movePoint.pos);
    const TPointF m2 = first ? lv.in(v.persLine2.movePoint.pos) : t;
    const Single a1 = dirTo(vp, m1), a2 = dirTo(vp, m2);
    const Single half = degToRad(0.5f);
    const bool above = (vi == 0 && a2 >= 0) || (vi == 1 && a2 < 0);
    Single limit = 0;
    bool violated = false;
    if (above && a1 < a2 + half) {
      limit = first ? a2 + half : a1 - half;
      violated = true;
    } else if (!above && a1 > a2 - half) {
      limit = first ? a2 - half : a1 + half;
      violated = true;
    }
    if (violated) {
      TPointF p = t;
      if (rulerLineFoot(p, vp, limit)) t = p, changed = true;
    }
    // Handing back target untouched when nothing was corrected avoids the rounding of a turn into
    // the levelled frame and back.
    return changed ? lv.out(t) : target;
  }
  // A rotation handle: handle 2 looks the other way.
  const bool handle2 = command == pecLine1Rot2 || command == pecLine2Rot2;
  // Handle 2 lies opposite handle 1, so half a turn is added to its direction. Both handles then
  // give the same alpha for the same line, and the last statement takes the half turn off again.
  const Single flip = handle2 ? kRulerPi : 0;
  const bool below = lv.in(line.movePoint.pos).y > E;
  const auto deg = [](Single a) { return a / kLimitDeg; };
  bool set = false;
  Single alpha = 0;
  const TPointF anchor = FTmpEyeLevel.movePoint.pos, along = towards(anchor, eye);
  TPointF from = line.movePoint.pos;
  if (first) {
    alpha = wrapRulerAngle(dirTo(from, target) - eye + flip);
    const Single d = deg(alpha);
    // Line 1 counts as above when its move point is on or above the horizon.
    const bool lineBelow = below;
    if (vi == 0 && lineBelow) {
      if (d >= -90 && d < 0.5f)
        alpha = degToRad(0.5f), set = true;
      else if (d > 89.5f || d < -90)
        alpha = degToRad(89.5f), set = true;
    } else if (vi == 0) {
      if (d > -0.5f && d <= 90)
        alpha = degToRad(-0.5f), set = true;
      else if (d <= -89.5f || d > 90)
        alpha = degToRad(-89.5f), set = true;
    } else if (lineBelow) {
      if (d >= -90 && d < 90.5f)
        alpha = degToRad(90.5f), set = true;
      else if (d > 179.5f || d < -90)
        alpha = degToRad(179.5f), set = true;
    } else {
      if (d >= -90.5f && d <= 90)
        alpha = degToRad(-90.5f), set = true;
      else if (d <= -179.5f || d > 90)
        alpha = degToRad(-179.5f), set = true;
    }
  } else {
    TPointF prov;
    if (!meetAt(prov, from, target, anchor, along)) return target;
    alpha = wrapRulerAngle(dirTo(from, target) - eye + flip);
    const Single a1 = wrapRulerAngle(dirTo(prov, v.persLine1.movePoint.pos) - eye);
    const Single d2 = deg(alpha), d1 = deg(a1);
    Single turnTo = 0;
    bool turn = false;
    if (vi == 0 && below) {
      if (d2 >= -180 && d2 < 0.5f)
        alpha = degToRad(0.5f), set = true;
      else if (d1 > 89.5f)
        turnTo = 89.5f, turn = true;
    } else if (vi == 0) {
      if (d2 > -0.5f && d2 <= 90)
        alpha = degToRad(-0.5f), set = true;
      else if (d1 >= -180 && d1 < -89.5f)
        turnTo = -89.5f, turn = true;
    } else if (below) {
      if (d2 > 179.5f || d2 <= 0)
        alpha = degToRad(179.5f), set = true;
      else if (d1 >= 0 && d1 < 90.5f)
        turnTo = 90.5f, turn = true;
    } else {
      if (d2 < -179.5f || d2 >= 0)
        alpha = degToRad(-179.5f), set = true;
      else if (d1 > -90.5f && d1 < 0)
        turnTo = -90.5f, turn = true;
    }
    if (turn) {
      const TPointF m1 = v.persLine1.movePoint.pos;
      TPointF np;
      if (!meetAt(np, m1, towards(m1, degToRad(turnTo) + eye), anchor, along)) return target;
      alpha = wrapRulerAngle(dirTo(np, from) - eye);
      set = true;
    }
  }
  if (!set) return target;
  // Only the direction is limited: the result lies 10 from the move point however far away target
  // was. Adding eye turns the angle back from the levelled frame.
  return step(from, alpha - flip + eye, 10);
}

TPointF TPerspectiveData::floorLimit(TPointF target, Integer command) const {
  // Both command ranges reduce to a corner index 0 to 3. The test relies on the pecFloorCtrl1
  // range lying above the pecFloor1 one.
  const Integer k = command >= pecFloorCtrl1 ? command - pecFloorCtrl1 : command - pecFloor1;
  if (k < 0 || k > 3) return target;
  const Levelled lv{FTmpEyeLevel.movePoint.pos, FTmpEyeLevel.angle};
  const Single E = lv.in(FTmpEyeLevel.movePoint.pos).y;
  const SPersGridData& g = FTmpGridPoint;
  const TPointF c[4] = {lv.in(g.floorPoint1.pos), lv.in(g.floorPoint2.pos),
                        lv.in(g.floorPoint3.pos), lv.in(g.floorPoint4.pos)};
  // The side comes from FGridPoint, not from the temporary corners used for the other comparisons,
  // so changes to those during a drag do not switch it.
  const bool below = lv.in(FGridPoint.floorPoint1.pos).y >= E;
  TPointF t = lv.in(target);
  const TPointF before = t;
  if (FRulerType == typeRulerPersOne) {
    const Single s = below ? 1 : -1;          // towards the viewer on the floor's side
    const auto atLeast = [&](Single bound) {  // on the floor side of bound
      // Multiplying by s mirrors the comparison, so one set of rules serves a floor on either
      // side. With corner 3 at y = 150 below the horizon, corner 1 is kept at 151 or more; with
      // corner 3 at 50 above it, at 49 or less.
      if (s * t.y < s * bound) t.y = bound;
    };
    const auto atMost = [&](Single bound) {
      if (s * t.y > s * bound) t.y = bound;
    };
    switch (k) {
      case 0:
        atLeast(c[2].y + s);
        break;
      case 1:
        atLeast(c[3].y + s);
        break;
      case 2:
        atMost(c[0].y - s);
        // The horizon limit comes after the near corner's, so it wins if the two conflict.
        atLeast(E + s);
        break;
      default:
        atMost(c[1].y - s);
        atLeast(E + s);
        break;
    }
  } else {
    if (below) {
      switch (k) {
        case 0: {
          // Corner 1 is the one nearest the viewer, so it must pass the furthest of the other
          // corners and the horizon.
          const Single m = std::max({c[1].y, c[2].y, c[3].y, E});
          if (t.y <= m) t.y = m + 1;
          break;
        }
        case 1:
        case 2:
          if (t.y >= c[0].y)
            t.y = c[0].y - 0.5f;
          else if (t.y <= c[3].y)
            t.y = c[3].y + 0.5f;
          break;
        default:
          if (t.y >= c[1].y)
            t.y = c[1].y - 0.5f;
          else if (t.y >= c[2].y)
            t.y = c[2].y - 0.5f;
          if (t.y >= c[0].y)
            t.y = c[0].y - 0.5f;
          else if (t.y <= E)
            t.y = E + 0.5f;
          break;
      }
    } else {
      switch (k) {
        case 0: {
          const Single m = std::min({c[1].y, c[2].y, c[3].y, E});
          if (t.y >= m) t.y = m - 0.5f;
          break;
        }
        case 1:
        case 2:
          if (t.y <= c[0].y)
            t.y = c[0].y + 0.5f;
          else if (t.y >= c[3].y)
            t.y = c[3].y - 0.5f;
          break;
        default:
          if (t.y <= c[0].y)
            t.y = c[0].y + 0.5f;
          else if (t.y >= E)
            t.y = E - 0.5f;
          if (t.y <= c[1].y)
            t.y = c[1].y + 0.5f;
          else if (t.y <= c[2].y)
            t.y = c[2].y + 0.5f;
          break;
      }
    }
    // Sideways, corner 3 is the left end and corner 2 the right end, with corners 1 and 4 between
    // them. This holds on both sides of the horizon, so it needs no mirrored version.
    switch (k) {
      case 0:
        if (t.x <= c[2].x)
          t.x = c[2].x + 0.5f;
        else if (t.x >= c[1].x)
          t.x = c[1].x - 0.5f;
        break;
      case 1:
        if (t.x <= c[0].x)
          t.x = c[0].x + 0.5f;
        else if (t.x <= c[2].x)
          t.x = c[2].x + 0.5f;
        break;
      case 2:
        if (t.x >= c[0].x)
          t.x = c[0].x - 0.5f;
        else if (t.x >= c[1].x)
          t.x = c[1].x - 0.5f;
        break;
      default:
        if (t.x <= c[2].x)
          t.x = c[2].x + 0.5f;
        else if (t.x >= c[1].x)
          t.x = c[1].x - 0.5f;
        break;
    }
    if (FTmpVanishings.size() >= 2) {
      // Only the pecFloorCtrl1 commands for corners 2 and 3 also stop half a unit short of the
      // vanishing point on their side; the plain pecFloor1 commands skip this.
      if (command == pecFloorCtrl1 + 1) {
        const Single vx = lv.in(FTmpVanishings[1].vanishingPoint.pos).x - 0.5f;
        if (t.x > vx) t.x = vx;
      } else if (command == pecFloorCtrl1 + 2) {
        const Single vx = lv.in(FTmpVanishings[0].vanishingPoint.pos).x + 0.5f;
        if (t.x < vx) t.x = vx;
      }
    }
  }
  return samePoint(t, before) ? target : lv.out(t);
}

// Height point 1 belongs to the wall over the edge from corner 1 to corner 2, which runs to
// vanishing point 1; height point 2 to the wall from corner 1 to corner 3, which runs to vanishing
// point 0.
TPointF TPerspectiveData::heightLimit(TPointF target, Integer command, Word shift) const {
  const bool first = command == pecHeight1;
  const Levelled lv{FTmpEyeLevel.movePoint.pos, FTmpEyeLevel.angle};
  const SPersGridData& g = FTmpGridPoint;
  const TPointF c1 = g.floorPoint1.pos;
  const TPointF other = first ? g.floorPoint2.pos : g.floorPoint3.pos;
  const bool lock = (shift & kPersCtrl) != 0 || FLockHeight;
  // The locked height is measured from the point in FGridPoint, so it does not drift with the
  // temporary copy.
  const TPointF sh = first ? FGridPoint.heightPoint1.pos : FGridPoint.heightPoint2.pos;
  if (FRulerType != typeRulerPersThree) {
    TPointF t = lv.in(target);
    const TPointF before = t;
    const TPointF a = lv.in(c1), b = lv.in(other);
    t.x = std::clamp(t.x, std::min(a.x, b.x), std::max(a.x, b.x));
    if (lock && FRulerType == typeRulerPersTwo && FTmpVanishings.size() >= 2) {
      const TPointF vp = lv.in(FTmpVanishings[first ? 1 : 0].vanishingPoint.pos);
      const TPointF h = lv.in(sh);
      TPointF ta, tb;
      // ta and tb are where the line from the stored height point to the vanishing point crosses
      // the uprights over the two corners. A point outside their range of y takes the whole
      // crossing, x included: with ta.y = 50 and tb.y = 70, a target at 40 becomes ta. A point
      // between them is not pulled onto the line.
      if (meetAt(ta, h, vp, a, {a.x, a.y + 1}) && meetAt(tb, h, vp, b, {b.x, b.y + 1})) {
        const Single lo = std::min(ta.y, tb.y), hi = std::max(ta.y, tb.y);
        if (t.y < lo)
          t = ta.y == lo ? ta : tb;
        else if (t.y > hi)
          t = ta.y == hi ? ta : tb;
      }
    }
    return samePoint(t, before) ? target : lv.out(t);
  }
  if (FTmpVanishings.size() < 3) return target;
  const TPointF v2 = FTmpVanishings[2].vanishingPoint.pos;
  const TPointF vpEdge = FTmpVanishings[first ? 1 : 0].vanishingPoint.pos;
  TPointF t = target;
  // Between the uprights through the edge's two corners.
  const Single d1 = dirTo(v2, c1), d2 = dirTo(v2, other), dt = dirTo(v2, t);
  const Single lo = std::min(d1, d2), hi = std::max(d1, d2);
  // With three vanishing points the uprights converge on v2, so the sideways range is an angle
  // seen from there. A point outside is slid parallel to the horizon onto the nearer corner's
  // upright.
  if (dt < lo || dt > hi) {
    const TPointF nearer = std::fabs(dt - d1) <= std::fabs(dt - d2) ? c1 : other;
    const TPointF lt = lv.in(t);
    TPointF p;
    if (meetAt(p, lv.in(v2), lv.in(nearer), lt, {lt.x + 1, lt.y})) t = lv.out(p);
  }
  if (lock) {
    TPointF ta, tb;
    if (meetAt(ta, sh, vpEdge, c1, v2) && meetAt(tb, sh, vpEdge, other, v2)) {
      // The same band as in the two-point case, measured by distance from v2. Squared distances
      // are enough because they are only compared with each other.
      const Single la = dist2Of(v2, ta), lb = dist2Of(v2, tb), l = dist2Of(v2, t);
      const Single near = std::min(la, lb), far = std::max(la, lb);
      if (l < near)
        t = la == near ? ta : tb;
      else if (l > far)
        t = la == far ? ta : tb;
    }
  }
  // 0.1 short of the vertical vanishing point's level, on the floor's side.
  {
    const Single E = lv.in(FTmpEyeLevel.movePoint.pos).y;
    const bool floorBelow = lv.in(c1).y >= E;
    const TPointF lvp = lv.in(v2), lt = lv.in(t);
    const Single bound = floorBelow ? lvp.y + 0.1f : lvp.y - 0.1f;
    if (floorBelow ? lt.y < bound : lt.y > bound) {
      TPointF p;
      // The replacement lies on the line from v2 through the stored height point, so target's
      // sideways position is given up here.
      if (meetAt(p, lvp, lv.in(sh), {0, bound}, {1, bound})) t = lv.out(p);
    }
  }
  // Never beyond its edge.
  TPointF onEdge;
  // onEdge is where the upright through t meets the floor edge; being further from v2 than that
  // would put the point past the floor. This runs last, on the already corrected point.
  if (meetAt(onEdge, t, v2, c1, vpEdge) && dist2Of(v2, t) > dist2Of(v2, onEdge)) t = onEdge;
  return t;
}

TPointF TPerspectiveData::widthLimit(TPointF target) const {
  const Levelled lv{FTmpEyeLevel.movePoint.pos, FTmpEyeLevel.angle};
  const Single E = lv.in(FTmpEyeLevel.movePoint.pos).y;
  const SPersGridData& g = FTmpGridPoint;
  const TPointF c1 = lv.in(g.floorPoint1.pos);
  const bool below = c1.y >= E;
  if (FRulerType == typeRulerPersOne) {
    const TPointF c2 = lv.in(g.floorPoint2.pos), c3 = lv.in(g.floorPoint3.pos),
                  c4 = lv.in(g.floorPoint4.pos);
    const TPointF t = lv.in(target);
    const Single s = below ? 1 : -1;
    // Past the near or far edge the point goes to the middle of that edge, 0.1 inside, and
    // target's x is dropped. With corners 1 and 2 at (0, 200) and (100, 200) below the horizon, a
    // target at y = 210 gives (50, 199.9).
    if (s * t.y >= s * c1.y) return lv.out({(c1.x + c2.x) / 2, (c1.y + c2.y) / 2 - s * 0.1f});
    if (s * t.y <= s * c3.y) return lv.out({(c3.x + c4.x) / 2, (c3.y + c4.y) / 2 + s * 0.1f});
    return target;
  }
  if (FTmpVanishings.size() < 2) return target;
  const TPointF v0 = FTmpVanishings[0].vanishingPoint.pos;
  const TPointF v1 = FTmpVanishings[1].vanishingPoint.pos;
  const TPointF p1 = g.floorPoint1.pos;
  TPointF d;
  // d is where the line from corner 1 through target meets the horizon, taken as the line joining
  // the two vanishing points.
  if (!meetAt(d, p1, target, v0, v1)) return target;
  const Single ty = lv.in(target).y;
  if (below ? ty < c1.y : ty > c1.y) {
    // x1 and x2 are the crossings with the two far edges, through corner 2 to v0 and through
    // corner 3 to v1. The one nearer corner 1 is where the line leaves the floor, and a target
    // beyond it is set 0.1 back inside. On equal distances the smaller x wins.
    TPointF x1, x2;
    const bool ok1 = meetAt(x1, p1, d, g.floorPoint2.pos, v0);
    const bool ok2 = meetAt(x2, p1, d, g.floorPoint3.pos, v1);
    if (!ok1 && !ok2) return target;
    TPointF exit;
    if (!ok1) {
      exit = x2;
    } else if (!ok2) {
      exit = x1;
    } else {
      const Single e1 = dist2Of(p1, x1), e2 = dist2Of(p1, x2);
      exit = e2 < e1 || (e2 == e1 && x2.x < x1.x) ? x2 : x1;
    }
    if (dist2Of(p1, target) > dist2Of(p1, exit)) return step(exit, dirTo(exit, p1), 0.1f);
    return target;
  }
  // A target level with corner 1 or on the viewer's side of it is put 0.1 from that corner,
  // towards d.
  return step(p1, dirTo(p1, d), 0.1f);
}

// True when the temporary corners still form a usable floor. It changes nothing, so the caller has
// to act on a refusal.
bool TPerspectiveData::floorCheck() const {
  const Levelled lv{FTmpEyeLevel.movePoint.pos, FTmpEyeLevel.angle};
  const Single E = lv.in(FTmpEyeLevel.movePoint.pos).y;
  const SPersGridData& g = FTmpGridPoint;
  const TPointF c1 = lv.in(g.floorPoint1.pos), c2 = lv.in(g.floorPoint2.pos),
                c3 = lv.in(g.floorPoint3.pos), c4 = lv.in(g.floorPoint4.pos);
  if (FRulerType == typeRulerPersOne) {
    // A one-point floor only needs each pair, corners 1 and 2 and corners 3 and 4, to share a
    // side. A corner exactly on the horizon counts as a side of its own.
    const auto side = [E](Single y) { return y > E ? 1 : y < E ? -1 : 0; };
    return side(c1.y) == side(c2.y) && side(c3.y) == side(c4.y);
  }
  const bool below = c1.y >= E;
  const Single s = below ? 1 : -1;  // larger s*y is nearer the viewer
  const auto lower = [s](Single a, Single b) { return s * a > s * b; };
  // Equal levels fail, as every comparison is strict. From the viewer the order is corner 1, then
  // 2 and 3 in either order, then 4, then the horizon. Below a horizon at 100, levels 300, 200,
  // 220 and 150 for corners 1 to 4 pass; raising corner 4's value to 200 fails against corner 2.
  if (!(lower(c1.y, c2.y) && lower(c1.y, c3.y) && lower(c1.y, c4.y) && lower(c1.y, E)))
    return false;
  if (!(lower(c1.y, c2.y) && lower(c2.y, c4.y) && lower(c1.y, c3.y) && lower(c3.y, c4.y)))
    return false;
  if (!lower(c4.y, E)) return false;
  return c3.x < c1.x && c1.x < c2.x && c3.x < c4.x && c4.x < c2.x;
}

}  // namespace vg
