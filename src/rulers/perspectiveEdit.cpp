// Editing a perspective guide: a handle drag works on the temporary copy, recomputed from the
// stored copy at every pen move; the commit copies it back. Corrections for the modifier keys,
// the moves of each command and the re-derivation of what depends on the moved point.
#include <cmath>

#include "rulers/perspectiveGeom.h"
#include "rulers/perspectiveRuler.h"

namespace vg {

using namespace persgeom;

namespace {

// Corners are numbered 0 to 3 here; a k outside 0 to 2 gives corner 4, so callers check the range
// first.
SControlPoint& cornerOf(SPersGridData& g, Integer k) {
  switch (k) {
    case 0:
      return g.floorPoint1;
    case 1:
      return g.floorPoint2;
    case 2:
      return g.floorPoint3;
    default:
      return g.floorPoint4;
  }
}
const SControlPoint& cornerOf(const SPersGridData& g, Integer k) {
  // The cast just reuses the switch above; nothing is written through it.
  return cornerOf(const_cast<SPersGridData&>(g), k);
}

// The corner a floor command moves (0..3), -1 for another command.
Integer floorCornerOf(Integer command) {
  if (command >= pecFloor1 && command <= pecFloor1 + 3) return command - pecFloor1;
  if (command >= pecFloorCtrl1 && command <= pecFloorCtrl1 + 3) return command - pecFloorCtrl1;
  return -1;
}

// The line's angle becomes the direction from vp to p; its move point keeps its distance.
void reaimLine(SPersLineData& l, TPointF vp, TPointF p) {
  // The distance is read before the move point is overwritten. With vp = (0, 0), a move point at
  // (30, 40) and p = (100, 0), the distance is 50 and the point goes to (50, 0).
  const Single d = distOf(l.movePoint.pos, vp);
  l.angle = dirTo(vp, p);
  l.movePoint.pos = step(vp, l.angle, d);
}

constexpr Single kStep15 = kRulerPi / 12;

}  // namespace

// Must run before a drag: the edit methods write the temporary copy but measure from the stored
// one. It also brings over the active flags, from which getEditCommand picks the command.
void TPerspectiveData::prepareMovePoint() {
  FTmpEyeLevel = FEyeLevel;
  FTmpVanishings = FVanishingPoints;
  FTmpGridPoint = FGridPoint;
  FTmpDens = FDens;
}

// Makes the temporary geometry the stored one, so the next drag measures from here. The view copy
// receives the same coordinates, with no conversion at this point.
void TPerspectiveData::completeMovePoint() {
  FEyeLevel = FTmpEyeLevel;
  FVanishingPoints = FTmpVanishings;
  FGridPoint = FTmpGridPoint;
  FViewEyeLevel = FTmpEyeLevel;
  FViewVanishings = FTmpVanishings;
  FViewGridPoint = FTmpGridPoint;
}

// Changes the flags of the view copy alone; the stored and temporary copies keep theirs.
void TPerspectiveData::setActiveStatusAll(bool flag) {
  FViewEyeLevel.movePoint.isActive = FViewEyeLevel.rotPoint1.isActive =
      FViewEyeLevel.rotPoint2.isActive = flag;
  for (SVanishingPoint& v : FViewVanishings) {
    v.vanishingPoint.isActive = flag;
    for (SPersLineData* l : {&v.persLine1, &v.persLine2})
      l->movePoint.isActive = l->rotPoint1.isActive = l->rotPoint2.isActive = flag;
  }
  SPersGridData& g = FViewGridPoint;
  for (SControlPoint* p :
       {&g.floorPoint1, &g.floorPoint2, &g.floorPoint3, &g.floorPoint4, &g.heightPoint1,
        &g.heightPoint2, &g.widthPoint, &g.horizonLevel, &g.groundLevel})
    p->isActive = flag;
}

bool TPerspectiveData::isFloorCommand(Integer command) { return floorCornerOf(command) >= 0; }

// Turns the active flag into a command, testing the horizon first, then the vanishing points, the
// floor corners and the remaining handles; the first flag found wins. vpIndex stays -1 unless the
// handle belongs to a vanishing point. The flags are read from the temporary copy, so
// prepareMovePoint has to come after the hit test.
void TPerspectiveData::getEditCommand(Integer& vpIndex, Integer& command, Word shift) const {
  vpIndex = -1;
  command = pecNone;
  const SPersLineData& e = FTmpEyeLevel;
  if (e.movePoint.isActive) {
    command = pecEyeMove;
    return;
  }
  if (e.rotPoint1.isActive || e.rotPoint2.isActive) {
    // A double click on either rotation handle asks for a level horizon instead of a turn.
    command = (shift & kPersDouble) != 0 ? pecEyeLevelReset
              : e.rotPoint1.isActive     ? pecEyeRot1
                                         : pecEyeRot2;
    return;
  }
  for (std::size_t i = 0; i < FTmpVanishings.size(); ++i) {
    const SVanishingPoint& v = FTmpVanishings[i];
    // The order of this list must match the order of the commands from pecVanishing on, because
    // the index is added to it. The list of the remaining handles further down depends on
    // pecHeight1 in the same way.
    const bool flags[7] = {v.vanishingPoint.isActive,      v.persLine1.movePoint.isActive,
                           v.persLine1.rotPoint1.isActive, v.persLine1.rotPoint2.isActive,
                           v.persLine2.movePoint.isActive, v.persLine2.rotPoint1.isActive,
                           v.persLine2.rotPoint2.isActive};
    for (Integer k = 0; k < 7; ++k) {
      if (!flags[k]) continue;
      vpIndex = Integer(i);
      command = pecVanishing + k;
      return;
    }
  }
  const SPersGridData& g = FTmpGridPoint;
  // Ctrl has to be held without Shift or Alt to select the Ctrl variant of a corner move; other
  // bits in shift do not matter.
  const bool ctrlOnly = (shift & (kPersShift | kPersAlt | kPersCtrl)) == kPersCtrl;
  for (Integer k = 0; k < 4; ++k) {
    if (cornerOf(g, k).isActive) {
      command = (ctrlOnly ? pecFloorCtrl1 : pecFloor1) + k;
      return;
    }
  }
  const SControlPoint* rest[5] = {&g.heightPoint1, &g.heightPoint2, &g.widthPoint, &g.horizonLevel,
                                  &g.groundLevel};
  for (Integer k = 0; k < 5; ++k) {
    if (rest[k]->isActive) {
      command = pecHeight1 + k;
      return;
    }
  }
}

TPointF TPerspectiveData::modifierRule(TPointF raw, TPointF base, TPointF disp, Integer command,
                                       Word shift) const {
  // Each rule below wants exactly one key, so a combination such as Shift with Alt leaves the
  // position as it is.
  const Word keys = shift & (kPersShift | kPersAlt | kPersCtrl);
  if (keys == kPersShift && (command == pecEyeRot1 || command == pecEyeRot2)) {
    const TPointF a = FTmpEyeLevel.movePoint.pos;
    // On the anchor itself there is no direction to round.
    if (samePoint(raw, a)) return raw;
    Single ang = dirTo(a, raw);
    // The angle is made positive first, so that cutting off the fraction after adding half a step
    // rounds to the nearest step.
    if (ang < 0) ang += kRulerTwoPi;
    // Despite its name, deg counts steps of 15 degrees: 50 degrees gives trunc(57.5 / 15) = 3,
    // which is 45 degrees, and 53 gives trunc(60.5 / 15) = 4, which is 60. The pen's distance from
    // the anchor is kept.
    const Single deg = static_cast<Single>(std::trunc((double(ang) * 180 / kRulerPiD + 7.5) / 15));
    const Single r = distOf(raw, a);
    return step(a, deg * kStep15, r);
  }
  if (keys == kPersShift) {
    const Single theta = FEyeLevel.angle;
    Single dx = disp.x, dy = disp.y;
    // Which axis the drag follows is decided in the horizon's own frame, so the displacement is
    // measured there once the horizon is tilted.
    if (theta != 0) {
      const Levelled lv{FEyeLevel.movePoint.pos, theta};
      const TPointF r = lv.in(raw), b = lv.in(base);
      dx = r.x - b.x, dy = r.y - b.y;
      // NaN would make the comparison below false whatever the other value is; a large number lets
      // it decide.
      if (std::isnan(dx)) dx = kRulerLineLimit;
      if (std::isnan(dy)) dy = kRulerLineLimit;
    }
    TPointF p = raw;
    // The larger component chooses between the horizon's direction and the one square to it, a tie
    // going to the horizon. On a level horizon a drag of (30, -12) keeps the 30 and loses the -12.
    const Single along = std::fabs(dx) >= std::fabs(dy) ? theta : theta + kRulerHalfPi;
    return rulerLineFoot(p, base, along) ? p : raw;
  }
  if (keys == kPersAlt && command >= pecFloor1 && command <= pecFloor1 + 3) {
    // Alt keeps the corner on one of the two floor edges that meet in it, whichever is nearer to
    // the pen. The table lists the corner at the other end of each edge, so corner 1 is paired
    // with 2 and 3. The edges come from the stored floor and so stay put during the drag.
    static constexpr Integer kNeighbours[4][2] = {{1, 2}, {0, 3}, {0, 3}, {1, 2}};
    const Integer k = command - pecFloor1;
    const TPointF c = cornerOf(FGridPoint, k).pos;
    TPointF f1, f2;
    if (!footOnLine(f1, raw, c, cornerOf(FGridPoint, kNeighbours[k][0]).pos) ||
        !footOnLine(f2, raw, c, cornerOf(FGridPoint, kNeighbours[k][1]).pos))
      return raw;
    return dist2Of(f2, raw) < dist2Of(f1, raw) ? f2 : f1;
  }
  return raw;
}

// Turns a pen displacement into a permitted position for one handle, ready for movePoint. The
// displacement is added to the stored position, not to the last temporary one, so rounding does
// not build up over a drag. A vanishing point index out of range, or a command with no case here,
// gives (0, 0); floor corners go through getCorrectposFLoor.
TPointF TPerspectiveData::getCorrectpos(TPointF disp, Integer vi, Integer command,
                                        Word shift) const {
  const auto vpOk = [&] { return vi >= 0 && vi < Integer(FVanishingPoints.size()); };
  const bool one = FRulerType == typeRulerPersOne;
  TPointF res{0, 0};
  const auto rawOf = [&](TPointF base) { return TPointF{base.x + disp.x, base.y + disp.y}; };
  switch (command) {
    case pecEyeMove:
    case pecEyeRot1:
    case pecEyeRot2: {
      const TPointF base = command == pecEyeMove   ? FEyeLevel.movePoint.pos
                           : command == pecEyeRot1 ? FEyeLevel.rotPoint1.pos
                                                   : FEyeLevel.rotPoint2.pos;
      res = modifierRule(rawOf(base), base, disp, command, shift);
      break;
    }
    case pecVanishing: {
      if (!vpOk()) return res;
      const TPointF base = FVanishingPoints[std::size_t(vi)].vanishingPoint.pos;
      // The third vanishing point may go anywhere, subject to the modifier keys. The other two
      // have to stay on the horizon.
      if (vi == 2) {
        res = modifierRule(rawOf(base), base, disp, command, shift);
        break;
      }
      const TPointF raw = rawOf(base);
      const TPointF a = FEyeLevel.movePoint.pos, b = FEyeLevel.rotPoint1.pos;
      // The raw position is carried onto the horizon along its perpendicular. If the two lines do
      // not meet, the point stays at its stored place.
      if (!meetAt(res, a, b, raw, towards(raw, FEyeLevel.angle + kRulerHalfPi))) res = base;
      break;
    }
    case pecLine1Move:
    case pecLine2Move:
    case pecLine1Rot1:
    case pecLine1Rot2:
    case pecLine2Rot1:
    case pecLine2Rot2: {
      if (!vpOk()) return res;
      const SVanishingPoint& v = FVanishingPoints[std::size_t(vi)];
      const SPersLineData& l = command <= pecLine1Rot2 ? v.persLine1 : v.persLine2;
      if (command == pecLine1Move || command == pecLine2Move) {
        res = modifierRule(rawOf(l.movePoint.pos), l.movePoint.pos, disp, command, shift);
      } else {
        const bool h1 = command == pecLine1Rot1 || command == pecLine2Rot1;
        // Rotation handles take the displacement as it is, without the modifier rules.
        res = rawOf(h1 ? l.rotPoint1.pos : l.rotPoint2.pos);
      }
      if (vi != 2) res = lineLimit(res, vi, command);
      break;
    }
    case pecHeight1:
    case pecHeight2: {
      const TPointF base =
          command == pecHeight1 ? FGridPoint.heightPoint1.pos : FGridPoint.heightPoint2.pos;
      res = rawOf(base);
      // With the height locked, the point slides along a line that is level in space, so its
      // height above the floor does not change.
      if ((shift & kPersCtrl) != 0 || FLockHeight) {
        const Single theta = FTmpEyeLevel.angle;
        // With one vanishing point the front edge is parallel to the horizon, and so is the line
        // of equal height.
        if (one) {
          TPointF p = res;
          if (rulerLineFoot(p, base, theta)) res = p;
        } else if (FTmpVanishings.size() >= 2) {
          // Height point 1 stands over the edge from corner 1 to corner 2, which runs to the
          // second vanishing point, and height point 2 over the one that runs to the first; hence
          // the crossed indices.
          const TPointF vp = FTmpVanishings[command == pecHeight1 ? 1 : 0].vanishingPoint.pos;
          TPointF p;
          if (meetAt(p, base, vp, res, towards(res, theta + kRulerHalfPi))) res = p;
        }
      }
      res = heightLimit(res, command, shift);
      break;
    }
    case pecWidth: {
      const TPointF raw = rawOf(FGridPoint.widthPoint.pos);
      const TPointF w = FTmpGridPoint.widthPoint.pos;
      TPointF a, b;
      // The width point slides on a fixed track: the line from the vanishing point through its
      // present place, or, with more vanishing points, the line from corner 1 to the diagonal
      // point.
      bool track = false;
      if (one) {
        if (!FTmpVanishings.empty()) {
          a = FTmpVanishings[0].vanishingPoint.pos, b = w;
          track = true;
        }
      } else {
        a = FTmpGridPoint.floorPoint1.pos;
        track = calcDiagonalPoint(true, b);
      }
      // Without a track (no length or no diagonal point) the width point stays.
      if (!track || !footOnLine(res, raw, a, b)) {
        res = w;
        break;
      }
      res = widthLimit(res);
      break;
    }
    case pecHorizon:
    case pecGround: {
      const TPointF base =
          command == pecHorizon ? FGridPoint.horizonLevel.pos : FGridPoint.groundLevel.pos;
      // Both levels move square to the horizon: the horizon handle on the line through the anchor,
      // the ground handle on the line through its own stored place.
      const TPointF through =
          command == pecHorizon ? FEyeLevel.movePoint.pos : FGridPoint.groundLevel.pos;
      res = rawOf(base);
      TPointF p = res;
      if (rulerLineFoot(p, through, FEyeLevel.angle + kRulerHalfPi)) res = p;
      break;
    }
    default:
      return res;
  }
  return clampPos(res);
}

// Works out the four corners for a floor drag, in the form movePointFloor takes them. It also
// rewrites the other corners of the temporary copy, so it is not a plain query. An unknown command
// leaves the outputs untouched.
void TPerspectiveData::getCorrectposFLoor(TPointF& c1, TPointF& c2, TPointF& c3, TPointF& c4,
                                          TPointF disp, Integer command, Word shift) {
  const Integer k = floorCornerOf(command);
  if (k < 0) return;
  const TPointF base = cornerOf(FGridPoint, k).pos;
  TPointF target = modifierRule({base.x + disp.x, base.y + disp.y}, base, disp, command, shift);
  rederiveOtherCorners(command);
  target = clampPos(floorLimit(target, command));
  rederiveOtherCorners(command);
  // The moved corner goes out as the corrected target, the other three as they stand in the
  // temporary copy.
  TPointF* outs[4] = {&c1, &c2, &c3, &c4};
  for (Integer i = 0; i < 4; ++i) *outs[i] = cornerOf(FTmpGridPoint, i).pos;
  *outs[k] = target;
}

// Fits the other floor corners to the moved one, which it reads from the temporary copy, so that
// opposite edges keep running to the same vanishing point. It works on local copies in c and
// writes them back at the end.
void TPerspectiveData::rederiveOtherCorners(Integer command) {
  const Integer k = floorCornerOf(command);
  if (k < 0 || FTmpVanishings.empty()) return;
  SPersGridData& g = FTmpGridPoint;
  TPointF c[4] = {g.floorPoint1.pos, g.floorPoint2.pos, g.floorPoint3.pos, g.floorPoint4.pos};
  const auto write = [&] {
    for (Integer i = 0; i < 4; ++i) cornerOf(g, i).pos = c[i];
  };
  const Single theta = FTmpEyeLevel.angle;
  if (FRulerType == typeRulerPersOne) {
    const TPointF vp = FTmpVanishings[0].vanishingPoint.pos;
    // A plain move with one vanishing point keeps that point, so the other corner on the same side
    // line has to follow. A Ctrl move leaves it alone, because movePointFloor then finds a new
    // vanishing point from that side line.
    if (command <= pecFloor1 + 3) {
      // The corner sharing the moved corner's side line slides along its edge.
      static constexpr Integer kSide[4] = {2, 3, 0, 1};
      // For corner 1 the follower is corner 3, which slides parallel to the horizon until it is
      // back on the line from the vanishing point through corner 1.
      const Integer s = kSide[k];
      if (!meetAt(c[s], c[s], towards(c[s], theta), vp, c[k])) return write();
    }
    // The corner sharing the moved corner's edge slides along its side line.
    static constexpr Integer kEdge[4] = {1, 0, 3, 2};
    static constexpr Integer kSidePartner[4] = {2, 3, 0, 1};
    // For corner 1 this is corner 2, which moves along its own side line until the edge between
    // the two is parallel to the horizon again.
    const Integer e = kEdge[k];
    (void)meetAt(c[e], c[e], c[kSidePartner[e]], c[k], towards(c[k], theta));
    return write();
  }
  if (FTmpVanishings.size() < 2) return;
  TPointF vp0 = FTmpVanishings[0].vanishingPoint.pos, vp1 = FTmpVanishings[1].vanishingPoint.pos;
  // v0 and v1 keep the present vanishing points, while vp0 and vp1 may be replaced just below.
  const TPointF v0 = vp0, v1 = vp1;
  // A plain move lets the vanishing points follow the edges: the line through corners 1 and 3 and
  // the one through corners 1 and 2 are carried to the horizon again. If either fails to meet it,
  // nothing is written.
  if (command <= pecFloor1 + 3) {
    const TPointF a = FTmpEyeLevel.movePoint.pos, b = towards(a, theta);
    if (!meetAt(vp0, c[0], c[2], a, b) || !meetAt(vp1, c[0], c[1], a, b)) return;
  }
  switch (command) {
    case pecFloor1:
    case pecFloor1 + 3:
    case pecFloorCtrl1 + 3:
      if (meetAt(c[1], vp0, c[3], vp1, c[0])) (void)meetAt(c[2], v0, c[0], v1, c[3]);
      break;
    case pecFloor1 + 1:
    // c
    case pecFloor1 + 2:
      (void)meetAt(c[3], vp0, c[1], vp1, c[2]);
      break;
    case pecFloorCtrl1:
      // The Ctrl moves keep both vanishing points and the corner opposite the moved one, and the
      // two neighbours slide along their lines. Here corner 4 stays, corner 2 moves along its line
      // to the first vanishing point and corner 3 along its line to the second.
      if (meetAt(c[1], v0, c[1], v1, c[0])) (void)meetAt(c[2], v0, c[0], v1, c[2]);
      break;
    case pecFloorCtrl1 + 1:
      // Corner 3 is the fixed one here, while corners 1 and 4 slide.
      if (meetAt(c[0], v1, c[1], v0, c[0])) (void)meetAt(c[3], v0, c[1], v1, c[2]);
      break;
    case pecFloorCtrl1 + 2:
      // Corner 2 is the fixed one here, again with corners 1 and 4 sliding.
      if (meetAt(c[0], v0, c[2], v1, c[0])) (void)meetAt(c[3], v0, c[1], v1, c[2]);
      break;
    default:
      break;
  }
  write();
}

// Turns the guide about the horizon's anchor. The starting points are the stored ones, so d is the
// whole turn since the drag began and not the last step; repeated calls do not add up. Line angles
// grow by the same d, which keeps the lines aimed at their vanishing points.
void TPerspectiveData::turnAboutAnchor(Single d) {
  const TPointF a = FTmpEyeLevel.movePoint.pos;
  const auto turned = [&](TPointF p) {
    rotatePoint(p, a, d);
    return p;
  };
  for (std::size_t i = 0; i < FTmpVanishings.size() && i < FVanishingPoints.size(); ++i) {
    const SVanishingPoint& s = FVanishingPoints[i];
    SVanishingPoint& t = FTmpVanishings[i];
    t.vanishingPoint.pos = turned(s.vanishingPoint.pos);
    t.persLine1.movePoint.pos = turned(s.persLine1.movePoint.pos);
    t.persLine2.movePoint.pos = turned(s.persLine2.movePoint.pos);
    t.persLine1.angle = s.persLine1.angle + d;
    t.persLine2.angle = s.persLine2.angle + d;
  }
  const SPersGridData& s = FGridPoint;
  SPersGridData& t = FTmpGridPoint;
  for (Integer k = 0; k < 4; ++k) cornerOf(t, k).pos = turned(cornerOf(s, k).pos);
  t.heightPoint1.pos = turned(s.heightPoint1.pos);
  // One-point guides have no second wall, so the second height point is left alone.
  if (FRulerType != typeRulerPersOne) t.heightPoint2.pos = turned(s.heightPoint2.pos);
  t.widthPoint.pos = turned(s.widthPoint.pos);
}

// Sets the horizon to an absolute angle and turns the rest of the guide by the difference from the
// stored one. Other commands are ignored.
void TPerspectiveData::rotEyeLevel(Single angle, Integer command) {
  if (command != pecEyeLevelReset && command != pecEyeAngle) return;
  FTmpEyeLevel.angle = angle;
  turnAboutAnchor(wrapRulerAngle(angle - FEyeLevel.angle));
  FViewEyeLevel = FTmpEyeLevel;
  FViewVanishings = FTmpVanishings;
}

// Applies an already corrected position to the temporary copy and re-derives what depends on the
// moved handle. A case that returns early, on a bad index or a failed intersection, also skips the
// refresh of the view copy at the end. Floor corners are handled by movePointFloor.
void TPerspectiveData::movePoint(TPointF pos, Integer vi, Integer command) {
  const bool one = FRulerType == typeRulerPersOne;
  const bool vpOk = vi >= 0 && vi < Integer(FTmpVanishings.size()) &&
                    FTmpVanishings.size() == FVanishingPoints.size();
  SPersGridData& g = FTmpGridPoint;
  const Single theta = FTmpEyeLevel.angle;
  switch (command) {
    case pecEyeMove: {
      const TPointF s = FEyeLevel.movePoint.pos;
      // The whole guide shifts by the anchor's distance from its stored place, so repeated pen
      // moves do not accumulate.
      const TPointF off{pos.x - s.x, pos.y - s.y};
      const auto moved = [&](TPointF p) { return TPointF{p.x + off.x, p.y + off.y}; };
      FTmpEyeLevel.movePoint.pos = pos;
      for (std::size_t i = 0; i < FTmpVanishings.size() && i < FVanishingPoints.size(); ++i) {
        const SVanishingPoint& sv = FVanishingPoints[i];
        SVanishingPoint& tv = FTmpVanishings[i];
        tv.vanishingPoint.pos = moved(sv.vanishingPoint.pos);
        tv.persLine1.movePoint.pos = moved(sv.persLine1.movePoint.pos);
        tv.persLine2.movePoint.pos = moved(sv.persLine2.movePoint.pos);
      }
      for (Integer k = 0; k < 4; ++k) cornerOf(g, k).pos = moved(cornerOf(FGridPoint, k).pos);
      g.heightPoint1.pos = moved(FGridPoint.heightPoint1.pos);
      g.heightPoint2.pos = moved(FGridPoint.heightPoint2.pos);
      g.widthPoint.pos = moved(FGridPoint.widthPoint.pos);
      break;
    }
    case pecEyeRot1:
    case pecEyeRot2: {
      (command == pecEyeRot1 ? FTmpEyeLevel.rotPoint1 : FTmpEyeLevel.rotPoint2).pos = pos;
      Single a = dirTo(FTmpEyeLevel.movePoint.pos, pos);
      // The second handle lies opposite the first, so half a turn is added: with the handle at 180
      // degrees the sum is 360, which is a level horizon again.
      if (command == pecEyeRot2) a += kRulerPi;
      FTmpEyeLevel.angle = wrapRulerAngle(a);
      turnAboutAnchor(FTmpEyeLevel.angle - FEyeLevel.angle);
      break;
    }
    case pecEyeLevelReset:
      rotEyeLevel(0, pecEyeLevelReset);
      break;
    case pecVanishing: {
      if (!vpOk) return;
      SVanishingPoint& v = FTmpVanishings[std::size_t(vi)];
      if (vi == 2) {
        v.vanishingPoint.pos = pos;
        // The move points of the two lines stay where they are, and the lines turn to keep passing
        // through them.
        v.persLine1.angle = dirTo(pos, v.persLine1.movePoint.pos);
        v.persLine2.angle = dirTo(pos, v.persLine2.movePoint.pos);
        rederiveHeights();
        break;
      }
      const TPointF oldPoint = v.vanishingPoint.pos;
      // The whole grid is saved, because floorCheck works on the corners after they have been
      // written and a refusal must undo them together with the vanishing point.
      const SPersGridData oldGrid = g;
      v.vanishingPoint.pos = pos;
      TPointF c[4] = {g.floorPoint1.pos, g.floorPoint2.pos, g.floorPoint3.pos, g.floorPoint4.pos};
      bool ok;
      if (one) {
        // Corners 1 and 2 stay, while corners 3 and 4 slide along the far edge onto the new side
        // lines.
        ok = meetAt(c[2], pos, c[0], c[2], c[3]) && meetAt(c[3], pos, c[1], c[2], c[3]);
      } else {
        const TPointF v0 = FTmpVanishings[0].vanishingPoint.pos;
        const TPointF v1 = FTmpVanishings[1].vanishingPoint.pos;
        // The edge from corner 1 to the other vanishing point stays: for vi = 0 corners 3 and 4
        // slide along their lines to v1, for vi = 1 corners 2 and 4 along theirs to v0.
        ok = vi == 0 ? meetAt(c[2], v0, c[0], v1, c[2]) && meetAt(c[3], v0, c[1], v1, c[3])
                     : meetAt(c[1], v1, c[0], v0, c[1]) && meetAt(c[3], v1, c[2], v0, c[3]);
      }
      if (ok)
        for (Integer k = 0; k < 4; ++k) cornerOf(g, k).pos = c[k];
      if (!floorCheck()) {
        v.vanishingPoint.pos = oldPoint;
        g = oldGrid;
        break;
      }
      TPointF m;
      // The move point slides parallel to the horizon onto the new line, so it keeps its distance
      // from the horizon.
      if (meetAt(m, pos, g.floorPoint1.pos, v.persLine1.movePoint.pos,
                 towards(v.persLine1.movePoint.pos, theta))) {
        v.persLine1.angle = dirTo(pos, g.floorPoint1.pos);
        v.persLine1.movePoint.pos = m;
      }
      const TPointF line2 = vi == 1 ? g.floorPoint3.pos : g.floorPoint2.pos;
      if (meetAt(m, pos, line2, v.persLine2.movePoint.pos,
                 towards(v.persLine2.movePoint.pos, theta))) {
        v.persLine2.angle = dirTo(pos, g.floorPoint4.pos);
        v.persLine2.movePoint.pos = m;
      }
      rederiveHeights();
      rederiveWidth();
      break;
    }
    case pecLine1Move:
    case pecLine2Move: {
      if (!vpOk) return;
      SVanishingPoint& v = FTmpVanishings[std::size_t(vi)];
      SPersLineData& l = command == pecLine1Move ? v.persLine1 : v.persLine2;
      l.movePoint.pos = pos;
      l.angle = dirTo(v.vanishingPoint.pos, pos);
      // The floor hangs on the lines of the first two vanishing points; the third one shapes
      // neither floor nor width.
      if (vi < 2) {
        rederiveCornersOnLine(vi, command);
        rederiveHeights();
        rederiveWidth();
      }
      break;
    }
    case pecLine1Rot1:
    case pecLine1Rot2:
    case pecLine2Rot1:
    case pecLine2Rot2: {
      if (!vpOk) return;
      SVanishingPoint& v = FTmpVanishings[std::size_t(vi)];
      const bool first = command <= pecLine1Rot2;
      const SPersLineData& l = first ? v.persLine1 : v.persLine2;
      TPointF np;
      bool ok;
      // Turning a line about its move point shifts the vanishing point: it goes where the turned
      // line crosses the horizon.
      if (vi < 2) {
        ok = meetAt(np, pos, l.movePoint.pos, FTmpEyeLevel.movePoint.pos,
                    FTmpEyeLevel.rotPoint1.pos);
      } else {
        const SPersLineData& other = first ? v.persLine2 : v.persLine1;
        // The third vanishing point is not tied to the horizon, so it slides along the other line,
        // which thereby keeps its direction.
        ok = meetAt(np, pos, l.movePoint.pos, FVanishingPoints[2].vanishingPoint.pos,
                    other.movePoint.pos);
      }
      if (!ok) return;
      v.vanishingPoint.pos = clampPos(np);
      // Both lines are aimed again from the clamped point, so they agree with it even when the
      // clamp has changed it.
      v.persLine1.angle = dirTo(v.vanishingPoint.pos, v.persLine1.movePoint.pos);
      v.persLine2.angle = dirTo(v.vanishingPoint.pos, v.persLine2.movePoint.pos);
      if (vi < 2) {
        rederiveCornersOnLine(vi, command);
        rederiveWidth();
      }
      rederiveHeights();
      break;
    }
    case pecHeight1:
    case pecHeight2:
      moveHeight(pos, command);
      break;
    case pecWidth:
      g.widthPoint.pos = pos;
      break;
    case pecHorizon:
    case pecGround:
      moveHorizonOrGround(pos, command == pecGround);
      break;
    default:
      return;
  }
  FViewEyeLevel = FTmpEyeLevel;
  FViewVanishings = FTmpVanishings;
}

// Places one height point and, with two or three vanishing points, adjusts the other so that the
// top edges of both walls meet in one point over corner 1. If an intersection fails, the other
// height point keeps its place.
void TPerspectiveData::moveHeight(TPointF pos, Integer command) {
  SPersGridData& g = FTmpGridPoint;
  const bool first = command == pecHeight1;
  (first ? g.heightPoint1 : g.heightPoint2).pos = pos;
  if (FRulerType == typeRulerPersOne || FTmpVanishings.size() < 2) return;
  const TPointF v0 = FTmpVanishings[0].vanishingPoint.pos;
  const TPointF v1 = FTmpVanishings[1].vanishingPoint.pos;
  const TPointF c1 = g.floorPoint1.pos;
  TPointF& other = first ? g.heightPoint2.pos : g.heightPoint1.pos;
  const TPointF vpThis = first ? v1 : v0, vpOther = first ? v0 : v1;
  TPointF top;
  if (FRulerType == typeRulerPersTwo) {
    const Single up = FTmpEyeLevel.angle + kRulerHalfPi;
    // top is the shared corner: the wall's top edge, carried on to the upright of corner 1. From
    // there the other wall's top edge runs to its own vanishing point and cuts the upright of the
    // other height point.
    if (!meetAt(top, pos, vpThis, c1, towards(c1, up))) return;
    TPointF o;
    if (meetAt(o, top, vpOther, other, towards(other, up))) other = o;
    return;
  }
  if (FTmpVanishings.size() < 3) return;
  const TPointF v2 = FTmpVanishings[2].vanishingPoint.pos;
  TPointF foot, o;
  if (!meetAt(top, pos, vpThis, c1, v2)) return;
  // With a third vanishing point the uprights converge, so the foot of the other height point is
  // found first and its upright drawn from there.
  if (!meetAt(foot, other, v2, c1, vpOther)) return;
  if (meetAt(o, top, vpOther, foot, v2)) other = o;
}

// Raises or lowers the horizon, or the ground line, while the other one stays. The new corners are
// worked out in locals from the stored copy; a false return means that the temporary copy has not
// been touched.
bool TPerspectiveData::moveHorizonOrGround(TPointF pos, bool ground) {
  const bool one = FRulerType == typeRulerPersOne;
  if (FTmpVanishings.empty() || FVanishingPoints.size() != FTmpVanishings.size()) return false;
  if (!one && FTmpVanishings.size() < 2) return false;
  const SPersGridData& s = FGridPoint;
  const TPointF base = ground ? s.groundLevel.pos : s.horizonLevel.pos;
  const TPointF off{pos.x - base.x, pos.y - base.y};
  const auto moved = [&](TPointF p) { return TPointF{p.x + off.x, p.y + off.y}; };
  const Single up = FEyeLevel.angle + kRulerHalfPi;
  const auto perp = [&](TPointF p) { return towards(p, up); };
  TPointF c[4] = {s.floorPoint1.pos, s.floorPoint2.pos, s.floorPoint3.pos, s.floorPoint4.pos};
  TPointF v0 = FVanishingPoints[0].vanishingPoint.pos;
  TPointF v1 = one ? v0 : FVanishingPoints[1].vanishingPoint.pos;
  TPointF anchor = FEyeLevel.movePoint.pos;
  if (ground) {
    // Moving the ground takes the near corners along: corner 1, and with one vanishing point
    // corner 2 as well. Moving the horizon takes the anchor and the first two vanishing points.
    c[0] = moved(c[0]);
    if (one) c[1] = moved(c[1]);
  } else {
    v0 = moved(v0);
    v1 = moved(v1);
    anchor = moved(anchor);
  }
  if (one) {
    // The far corners keep their place along the horizon and move square to it until they are back
    // on their side lines.
    if (!meetAt(c[2], v0, c[0], s.floorPoint3.pos, perp(s.floorPoint3.pos)) ||
        !meetAt(c[3], v0, c[1], s.floorPoint4.pos, perp(s.floorPoint4.pos)))
      return false;
  } else {
    // With corner 1 level with the horizon the floor would shrink to a line, so the move is
    // refused.
    if (ground ? c[0].y == FEyeLevel.movePoint.pos.y : v0.y == s.floorPoint1.pos.y) return false;
    // Corners 3 and 2 move square to the horizon onto the lines from corner 1; corner 4 then
    // follows as the crossing of the two remaining edges.
    if (!meetAt(c[2], v0, c[0], s.floorPoint3.pos, perp(s.floorPoint3.pos)) ||
        !meetAt(c[1], v1, c[0], s.floorPoint2.pos, perp(s.floorPoint2.pos)) ||
        !meetAt(c[3], v0, c[1], v1, c[2]))
      return false;
  }
  SPersGridData& g = FTmpGridPoint;
  for (Integer k = 0; k < 4; ++k) cornerOf(g, k).pos = c[k];
  FTmpEyeLevel.movePoint.pos = anchor;
  // A third vanishing point is left where it is.
  const std::size_t n = one ? 1 : 2;
  const TPointF vps[2] = {v0, v1};
  for (std::size_t i = 0; i < n; ++i) {
    SVanishingPoint& v = FTmpVanishings[i];
    v.vanishingPoint.pos = vps[i];
    reaimLine(v.persLine1, vps[i], c[0]);
    reaimLine(v.persLine2, vps[i], c[3]);
  }
  // This has to wait until the new corners and vanishing points are written, because the ratios
  // are applied to the temporary copy.
  rederiveWidth();
  if (FRulerType == typeRulerPersThree) rederiveHeights();
  return true;
}

// Takes the corners from getCorrectposFLoor, writes them to the temporary copy and brings the
// vanishing points, their lines, the width point and the height points into line with them.
void TPerspectiveData::movePointFloor(TPointF c1, TPointF c2, TPointF c3, TPointF c4,
                                      Integer command) {
  const Integer k = floorCornerOf(command);
  if (k < 0 || FTmpVanishings.empty()) return;
  SPersGridData& g = FTmpGridPoint;
  TPointF c[4] = {c1, c2, c3, c4};
  for (Integer i = 0; i < 4; ++i) cornerOf(g, i).pos = c[i];
  const TPointF a = FTmpEyeLevel.movePoint.pos, b = towards(a, FTmpEyeLevel.angle);
  if (FRulerType == typeRulerPersOne) {
    SVanishingPoint& v = FTmpVanishings[0];
    if (command >= pecFloorCtrl1) {
      static constexpr Integer kPartner[4] = {2, 3, 0, 1};
      static constexpr Integer kOpposite[4] = {3, 2, 1, 0};
      static constexpr Integer kRemaining[4] = {1, 0, 3, 2};
      TPointF vp;
      // A Ctrl move with one vanishing point turns a side line, so the vanishing point moves to
      // where that line crosses the horizon.
      if (meetAt(vp, c[k], c[kPartner[k]], a, b)) {
        v.vanishingPoint.pos = vp;
        // The other side line must run to the new point too. For corner 1, the opposite corner 4
        // slides parallel to the horizon onto the line from the new point through corner 2.
        TPointF& o = c[kOpposite[k]];
        (void)meetAt(o, o, towards(o, FTmpEyeLevel.angle), vp, c[kRemaining[k]]);
        for (Integer i = 0; i < 4; ++i) cornerOf(g, i).pos = c[i];
      }
      reaimLine(v.persLine1, v.vanishingPoint.pos, c[0]);
      reaimLine(v.persLine2, v.vanishingPoint.pos, c[3]);
    } else {
      // Corners 1 and 3 lie on line 1, corners 2 and 4 on line 2.
      SPersLineData& l = (k == 0 || k == 2) ? v.persLine1 : v.persLine2;
      reaimLine(l, v.vanishingPoint.pos, c[k]);
    }
  } else {
    if (FTmpVanishings.size() < 2) return;
    // With more vanishing points the roles are reversed: a plain move takes them along with the
    // edges, a Ctrl move keeps them.
    if (command < pecFloorCtrl1) {
      TPointF vp0, vp1;
      if (!meetAt(vp0, c[0], c[2], a, b) || !meetAt(vp1, c[0], c[1], a, b)) return;
      FTmpVanishings[0].vanishingPoint.pos = vp0;
      FTmpVanishings[1].vanishingPoint.pos = vp1;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      SVanishingPoint& v = FTmpVanishings[i];
      reaimLine(v.persLine1, v.vanishingPoint.pos, c[0]);
      reaimLine(v.persLine2, v.vanishingPoint.pos, c[3]);
    }
  }
  rederiveWidth();
  rederiveHeights();
  FViewEyeLevel = FTmpEyeLevel;
  FViewVanishings = FTmpVanishings;
}

// Puts the floor corners back on the lines of vanishing point vi after a line or the point itself
// has moved. It returns false at the first failed intersection, and corners fitted before that
// keep their new places.
bool TPerspectiveData::rederiveCornersOnLine(Integer vi, Integer command) {
  SPersGridData& g = FTmpGridPoint;
  if (FRulerType == typeRulerPersOne) {
    const SVanishingPoint& v = FTmpVanishings[0];
    const TPointF vp = v.vanishingPoint.pos;
    const Single theta = FEyeLevel.angle;
    const auto along = [&](TPointF p) { return towards(p, theta); };
    const SPersGridData& s = FGridPoint;
    const TPointF m1 = v.persLine1.movePoint.pos, m2 = v.persLine2.movePoint.pos;
    return meetAt(g.floorPoint1.pos, vp, m1, s.floorPoint1.pos, along(s.floorPoint1.pos)) &&
           meetAt(g.floorPoint2.pos, vp, m2, s.floorPoint2.pos, along(s.floorPoint2.pos)) &&
           meetAt(g.floorPoint3.pos, vp, m1, s.floorPoint3.pos, along(s.floorPoint3.pos)) &&
           meetAt(g.floorPoint4.pos, vp, m2, s.floorPoint4.pos, along(s.floorPoint4.pos));
  }
  if (FTmpVanishings.size() < 2) return false;
  const SVanishingPoint& p0 = FTmpVanishings[0];
  const SVanishingPoint& p1 = FTmpVanishings[1];
  const TPointF v0 = p0.vanishingPoint.pos, v1 = p1.vanishingPoint.pos;
  TPointF& c1 = g.floorPoint1.pos;
  TPointF& c2 = g.floorPoint2.pos;
  TPointF& c3 = g.floorPoint3.pos;
  TPointF& c4 = g.floorPoint4.pos;
  const bool moveLine1 = command == pecLine1Move;
  const bool moveLine2 = command == pecLine2Move;
  // A rotation command has moved the vanishing point, so both lines have changed and both pairs of
  // corners need fitting.
  const bool both = !moveLine1 && !moveLine2;
  if (vi == 0) {
    const TPointF l1 = p0.persLine1.movePoint.pos, l2 = p0.persLine2.movePoint.pos;
    if (moveLine1 || both) {
      const TPointF old1 = c1;
      if (!meetAt(c1, v0, l1, v1, old1) || !meetAt(c3, v0, l1, v1, c3)) return false;
      if (both && !meetAt(c2, v0, l2, v1, c1)) return false;
    }
    if (moveLine2 && !meetAt(c2, v0, l2, v1, c2)) return false;
    // Corner 4 comes last because it is the crossing of the lines through corners 2 and 3, which
    // must be final by then.
    if (moveLine2 || both) return meetAt(c4, v0, c2, v1, c3);
    return true;
  }
  const TPointF l1 = p1.persLine1.movePoint.pos, l2 = p1.persLine2.movePoint.pos;
  if (moveLine1 || both) {
    const TPointF old1 = c1;
    if (!meetAt(c1, v1, l1, v0, old1) || !meetAt(c2, v1, l1, v0, c2)) return false;
    if (both && !meetAt(c3, v1, l2, v0, c1)) return false;
  }
  if (moveLine2 && !meetAt(c3, v1, l2, v0, c3)) return false;
  if (moveLine2 || both) return meetAt(c4, v0, c2, v1, c3);
  return true;
}

// Carries the height points over to the changed floor. Place along the edge and height are
// measured on the stored copy and applied to the temporary one, so the corners and vanishing
// points there must be final first.
void TPerspectiveData::rederiveHeights() {
  const SPersGridData& s = FGridPoint;
  SPersGridData& t = FTmpGridPoint;
  const Single up = FEyeLevel.angle + kRulerHalfPi;
  const auto perp = [&](TPointF p) { return towards(p, up); };
  // k of a height point's foot along the edge c1 -> other (stored), and the new foot.
  const auto newFoot = [&](TPointF f, TPointF sc1, TPointF sOther, TPointF tc1, TPointF tOther) {
    const Single edge = distOf(sc1, sOther);
    // On an edge 200 long, a foot 50 from the far end gives k = 0.75. Measuring from the far end
    // lets a foot before corner 1 come out negative: 250 gives -0.25. An edge of no length puts
    // the foot on corner 1.
    const Single k = edge != 0 ? 1 - distOf(f, sOther) / edge : 0;
    return TPointF{tc1.x + k * (tOther.x - tc1.x), tc1.y + k * (tOther.y - tc1.y)};
  };
  if (FRulerType == typeRulerPersOne) {
    TPointF f;
    if (!meetAt(f, s.floorPoint1.pos, s.floorPoint2.pos, s.heightPoint1.pos,
                perp(s.heightPoint1.pos)))
      return;
    const TPointF nf =
        newFoot(f, s.floorPoint1.pos, s.floorPoint2.pos, t.floorPoint1.pos, t.floorPoint2.pos);
    // The height point shifts by as much as its foot, so the wall keeps its height in pixels.
    t.heightPoint1.pos = {s.heightPoint1.pos.x + (nf.x - f.x), s.heightPoint1.pos.y + (nf.y - f.y)};
    return;
  }
  if (FTmpVanishings.size() < 2 || FVanishingPoints.size() < 2) return;
  const bool three = FRulerType == typeRulerPersThree;
  if (three && (FTmpVanishings.size() < 3 || FVanishingPoints.size() < 3)) return;
  const TPointF sv2 = three ? FVanishingPoints[2].vanishingPoint.pos : TPointF{};
  const TPointF tv2 = three ? FTmpVanishings[2].vanishingPoint.pos : TPointF{};
  // One wall: its height point, the other corner of its edge and the vanishing point of its
  // horizontal edges.
  const auto wall = [&](TPointF sh, TPointF sOther, TPointF tOther, Integer vpIdx,
                        TPointF& out) -> bool {
    const TPointF svp = FVanishingPoints[std::size_t(vpIdx)].vanishingPoint.pos;
    const TPointF tvp = FTmpVanishings[std::size_t(vpIdx)].vanishingPoint.pos;
    TPointF f, top, topNew, res;
    if (!meetAt(f, s.floorPoint1.pos, sOther, sh, three ? sv2 : perp(sh))) return false;
    const TPointF nf = newFoot(f, s.floorPoint1.pos, sOther, t.floorPoint1.pos, tOther);
    // The wall's top edge is followed to the upright of corner 1, where the height can be compared
    // between the old and the new floor.
    if (!meetAt(top, sh, svp, s.floorPoint1.pos, three ? sv2 : perp(s.floorPoint1.pos)))
      return false;
    if (three) {
      const Single whole = distOf(s.floorPoint1.pos, sv2);
      // With converging uprights the height is kept as a share of the way to the third vanishing
      // point: 60 out of 300 gives r = 0.2, and with the new way 200 long the top lies 40 from
      // corner 1.
      const Single r = whole != 0 ? distOf(s.floorPoint1.pos, top) / whole : 0;
      const Single along = r * distOf(t.floorPoint1.pos, tv2);
      topNew = step(t.floorPoint1.pos, dirTo(t.floorPoint1.pos, tv2), along);
    } else {
      // With parallel uprights the top simply moves along with corner 1.
      topNew = {top.x + (t.floorPoint1.pos.x - s.floorPoint1.pos.x),
                top.y + (t.floorPoint1.pos.y - s.floorPoint1.pos.y)};
    }
    if (!meetAt(res, topNew, tvp, nf, three ? tv2 : perp(nf))) return false;
    out = res;
    return true;
  };
  if (!wall(s.heightPoint1.pos, s.floorPoint2.pos, t.floorPoint2.pos, 1, t.heightPoint1.pos))
    return;
  (void)wall(s.heightPoint2.pos, s.floorPoint3.pos, t.floorPoint3.pos, 0, t.heightPoint2.pos);
}

// Keeps the width point at the same share of its track, from the near end to the far end, when the
// floor changes. A point 50 along a stored track of 200 gives r = 0.25 and goes to a quarter of
// the new one, subject to widthLimit.
void TPerspectiveData::rederiveWidth() {
  const SPersGridData& s = FGridPoint;
  SPersGridData& t = FTmpGridPoint;
  TPointF from, to, tFrom, tTo;
  if (FRulerType == typeRulerPersOne) {
    const auto mid = [](TPointF a, TPointF b) { return TPointF{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    // With one vanishing point the track runs from the middle of the near edge to the middle of
    // the far edge; otherwise it runs from corner 1 to the diagonal point.
    from = mid(s.floorPoint1.pos, s.floorPoint2.pos);
    to = mid(s.floorPoint3.pos, s.floorPoint4.pos);
    tFrom = mid(t.floorPoint1.pos, t.floorPoint2.pos);
    tTo = mid(t.floorPoint3.pos, t.floorPoint4.pos);
  } else {
    from = s.floorPoint1.pos;
    tFrom = t.floorPoint1.pos;
    // Without a diagonal point the width point is left where it is.
    if (!calcDiagonalPoint(false, to) || !calcDiagonalPoint(true, tTo)) return;
  }
  const Single whole = distOf(from, to);
  // A track of no length has no share to keep, so the width point stays.
  if (whole == 0) return;
  const Single r = distOf(from, s.widthPoint.pos) / whole;
  t.widthPoint.pos = widthLimit({tFrom.x + r * (tTo.x - tFrom.x), tFrom.y + r * (tTo.y - tFrom.y)});
}

}  // namespace vg
