/*
 * Lays out one-, two- and three-point perspective guides in a rectangle, derives the grid's
 * handles by intersecting guide lines, and keeps the stored, temporary and view copies in step. A
 * layout computes the stored copy, duplicates it into the temporary one and passes angles, colours
 * and visibility on to the view copy. View positions are not computed from paper positions here:
 * the handle placement expects the view's move points, floor points, angles and view parameters to
 * be set already. Flips and quarter turns run one point function and one angle function over the
 * stored and view copies through a shared visitor.
 */
#include "rulers/perspectiveRuler.h"

#include <cmath>

#include "core/exUtils.h"

namespace vg {
namespace {

// A line placed on the horizontal through its vanishing point at offset, then turned about the
// vanishing point by angle; both rotation handles start on its move point.
SPersLineData placedLine(TPointF vp, Single offset, Single angle) {
  // The three handles coincide at first. Only the view copy gets its rotation handles spread
  // apart, in calcRelativeControlPoint.
  SPersLineData l;
  TPointF p{vp.x + offset, vp.y};
  rotatePoint(p, vp, angle);
  l.movePoint.pos = l.rotPoint1.pos = l.rotPoint2.pos = p;
  l.angle = angle;
  return l;
}

// Both lines use the same offset, so their move points are equally far from the vanishing point
// and differ only in direction.
SVanishingPoint placedPoint(TPointF vp, Single offset, Single angle1, Single angle2) {
  SVanishingPoint v;
  v.vanishingPoint.pos = vp;
  v.persLine1 = placedLine(vp, offset, angle1);
  v.persLine2 = placedLine(vp, offset, angle2);
  return v;
}

// Points a and b fix the first line, c and d the second. Callers check the result where a later
// step depends on the crossing.
bool meet(TPointF& out, TPointF a, TPointF b, TPointF c, TPointF d) {
  return intersectLinesClamped(out, a, b, c, d, kRulerLineLimit);
}

// Widening alpha to Cardinal before the shift keeps values from 0x80 up out of the sign bit of
// int. For example, 0xFF67C764 with alpha 0x80 becomes 0x8067C764.
Cardinal withAlpha(Cardinal color, Byte alpha) {
  return (color & 0x00FFFFFFu) | (Cardinal(alpha) << 24);
}

}  // namespace

// The 0 for other kinds doubles as a "not a perspective" answer: initTmpViewData then leaves the
// view array's length alone.
Integer vanishingCountOf(Integer kind) {
  switch (kind) {
    case typeRulerPersOne:
      return 1;
    case typeRulerPersTwo:
      return 2;
    case typeRulerPersThree:
      return 3;
    default:
      return 0;
  }
}

TPerspectiveData::TPerspectiveData(bool initial) : TRulerData(typeRulerUnknown, initial) {}

TPerspectiveData::TPerspectiveData(const TPerspectiveData& source) : TRulerData(source) {
  copyAll(source);
}

std::unique_ptr<TRulerData> TPerspectiveData::clone() const {
  return std::make_unique<TPerspectiveData>(*this);
}

// Copies the three geometry copies and nothing else. The ruler type belongs to the base class,
// which the copy constructor handles separately, so a direct call keeps the target's own type.
// Snap flags, height lock and view parameters are not carried over either; a clone starts with
// their defaults.
void TPerspectiveData::copyAll(const TPerspectiveData& s) {
  FEyeLevel = s.FEyeLevel;
  FTmpEyeLevel = s.FTmpEyeLevel;
  FViewEyeLevel = s.FViewEyeLevel;
  FVanishingPoints = s.FVanishingPoints;
  FTmpVanishings = s.FTmpVanishings;
  FViewVanishings = s.FViewVanishings;
  FGridPoint = s.FGridPoint;
  FTmpGridPoint = s.FTmpGridPoint;
  FViewGridPoint = s.FViewGridPoint;
}

void TPerspectiveData::initOnePointParam(const TRect& r) { layout(typeRulerPersOne, r); }
void TPerspectiveData::initTwoPointParam(const TRect& r) { layout(typeRulerPersTwo, r); }
void TPerspectiveData::initThreePointParam(const TRect& r) { layout(typeRulerPersThree, r); }

// Builds the stored copy first, then derives the other two from it. The order matters: vanishing
// points give the floor corners, floor corner 1 gives the height and width handles, and the
// duplication comes last so that it picks up the finished geometry.
void TPerspectiveData::layout(TRulerType kind, const TRect& r) {
  FRulerType = kind;
  const Single L = Single(r.x0), T = Single(r.y0);
  const Single w = Single(r.x1 - r.x0), h = Single(r.y1 - r.y0);
  const bool one = kind == typeRulerPersOne;
  // For a 1000 by 1000 rectangle at the origin the anchor is (600, 100) with one vanishing point,
  // to the right of that point at (500, 100). Otherwise it is the centre, (500, 500).
  const TPointF anchor = one ? TPointF{L + 3 * w / 5, T + h / 10} : TPointF{L + w / 2, T + h / 2};
  FEyeLevel = SPersLineData{};
  FEyeLevel.movePoint.pos = FEyeLevel.rotPoint1.pos = FEyeLevel.rotPoint2.pos = anchor;
  FViewEyeLevel.color = 0xFF000000u;

  const Single pi = kRulerPi;
  const SVanishingPoint centre =
      placedPoint({L + w / 2, T + h / 10}, w / 10, 7 * pi / 12, 5 * pi / 12);
  FVanishingPoints.clear();
  if (one) {
    FVanishingPoints.push_back(centre);
  } else {
    // The first two points sit on the anchor's height, so the eye level at angle 0 runs through
    // both. With a width of 1000 they are at x = 200 and x = 800, and their line angles mirror
    // each other: 60 and 15 degrees against 120 and 165.
    FVanishingPoints.push_back(placedPoint({L + w / 5, anchor.y}, w / 5, pi / 3, pi / 12));
    FVanishingPoints.push_back(
        placedPoint({L + 4 * w / 5, anchor.y}, w / 5, 2 * pi / 3, 11 * pi / 12));
    // The third point is appended last because the floor and the diagonal are computed from
    // entries 0 and 1.
    if (kind == typeRulerPersThree) FVanishingPoints.push_back(centre);
  }

  // g refers to the stored grid itself, so calcDiagonalPoint(false, ...) further down already sees
  // the new corners. The reset means that corners after a failed intersection keep their default
  // position.
  SPersGridData& g = FGridPoint;
  g = SPersGridData{};
  // Floor corners; the first intersection that fails ends the step.
  if (one) {
    const SVanishingPoint& v = FVanishingPoints[0];
    const TPointF vp = v.vanishingPoint.pos;
    // The floor's front and back edges are horizontals, each given by a point and a second one a
    // unit to its right. With a height of 1000 and the anchor at y = 100 they lie at y = 900 and y
    // = 300.
    const TPointF h1{anchor.x, anchor.y + 4 * h / 5}, h2{anchor.x, anchor.y + h / 5};
    const TPointF h1b{h1.x + 1, h1.y}, h2b{h2.x + 1, h2.y};
    const TPointF m1 = v.persLine1.movePoint.pos, m2 = v.persLine2.movePoint.pos;
    (void)(meet(g.floorPoint1.pos, vp, m1, h1, h1b) && meet(g.floorPoint2.pos, vp, m2, h1, h1b) &&
           meet(g.floorPoint3.pos, vp, m1, h2, h2b) && meet(g.floorPoint4.pos, vp, m2, h2, h2b));
  } else {
    const SVanishingPoint& l = FVanishingPoints[0];
    const SVanishingPoint& rt = FVanishingPoints[1];
    const TPointF lp = l.vanishingPoint.pos, rp = rt.vanishingPoint.pos;
    // Each corner crosses a line of the left point with a line of the right one. Corner 1 pairs
    // the two first lines, corner 4 the two second lines, and corners 2 and 3 mix them.
    const TPointF l1 = l.persLine1.movePoint.pos, l2 = l.persLine2.movePoint.pos;
    const TPointF r1 = rt.persLine1.movePoint.pos, r2 = rt.persLine2.movePoint.pos;
    (void)(meet(g.floorPoint1.pos, lp, l1, rp, r1) && meet(g.floorPoint2.pos, lp, l2, rp, r1) &&
           meet(g.floorPoint3.pos, lp, l1, rp, r2) && meet(g.floorPoint4.pos, lp, l2, rp, r2));
  }
  const TPointF f1 = g.floorPoint1.pos;
  // Both height handles start at the same place, a third of the rectangle's height above corner 1.
  g.heightPoint1.pos = {f1.x, f1.y - h / 3};
  g.heightPoint2 = g.heightPoint1;
  g.widthPoint.pos = {f1.x, f1.y - h / 5};
  // Negative when corner 1 lies below the anchor, as y grows downwards: with the anchor at y = 100
  // and the corner at y = 900 it is -400.
  g.screenDistance = (anchor.y - f1.y) / 2;
  const TPointF wy{g.widthPoint.pos.x + 1, g.widthPoint.pos.y};
  if (one) {
    const TPointF f3 = g.floorPoint3.pos;
    // The width handle goes a fifth of the way from the front edge to the back one, on the line
    // from the vanishing point to the middle of the front edge. With edges at y = 900 and y = 300
    // that is y = 780.
    const TPointF a{f1.x, f1.y - (f1.y - f3.y) / 5};
    const TPointF mid{(f1.x + g.floorPoint2.pos.x) / 2, f1.y};
    meet(g.widthPoint.pos, a, {a.x + 1, a.y}, FVanishingPoints[0].vanishingPoint.pos, mid);
  } else {
    TPointF d;
    // Without a diagonal point, the middle between the two vanishing points stands in, so there is
    // still a line from corner 1 to place the width handle on.
    if (!calcDiagonalPoint(false, d)) {
      const TPointF p0 = FVanishingPoints[0].vanishingPoint.pos;
      d = {(p0.x + FVanishingPoints[1].vanishingPoint.pos.x) / 2, p0.y};
    }
    if (d.x == f1.x && d.y == f1.y) {
      d.y += 10 * static_cast<Single>(std::cos(double(-FTmpEyeLevel.angle)));
    }
    // The provisional width handle fixes the horizontal to intersect, so its position is copied
    // before the result is written over it.
    const TPointF start = g.widthPoint.pos;
    meet(g.widthPoint.pos, f1, d, start, wy);
  }
  FTmpEyeLevel = FEyeLevel;
  FTmpVanishings = FVanishingPoints;
  FTmpGridPoint = FGridPoint;
  // The view array must have its new length before initViewData, which fills just the entries that
  // exist in both arrays.
  FViewVanishings.resize(FVanishingPoints.size());
  initViewData(false);
}

// Drops a perpendicular from floor corner 1 to the line through the first two vanishing points,
// then divides the gap between those points in the ratio sqrt(d0) : sqrt(d1), where d0 and d1 are
// the distances from the foot. This is where the bisector of the right angle seen from the
// viewer's position meets the horizon. The result is written at the very end, so out is untouched
// on failure.
bool TPerspectiveData::calcDiagonalPoint(bool temporary, TPointF& out) const {
  const TArrayVanishingPoint& vps = temporary ? FTmpVanishings : FVanishingPoints;
  const SPersGridData& g = temporary ? FTmpGridPoint : FGridPoint;
  if (vps.size() < 2) return false;
  const Single theta = FEyeLevel.angle;
  const TPointF f1 = g.floorPoint1.pos;
  // A second point one unit from corner 1, at right angles to the eye level. At angle 0 it is
  // straight below the corner.
  const TPointF down{f1.x - static_cast<Single>(std::sin(double(theta))),
                     f1.y + static_cast<Single>(std::cos(double(theta)))};
  const TPointF p0 = vps[0].vanishingPoint.pos, p1 = vps[1].vanishingPoint.pos;
  TPointF c;
  if (!meet(c, f1, down, p0, p1)) return false;
  const double d0 = std::hypot(double(c.x) - p0.x, double(c.y) - p0.y);
  const double d1 = std::hypot(double(c.x) - p1.x, double(c.y) - p1.y);
  // A foot on a vanishing point leaves no right angle to bisect, and d0 = 0 would also divide by
  // zero.
  if (d0 == 0 || d1 == 0) return false;
  // With d0 = 100 and d1 = 400 the offset is 500 / (2 + 1), about 166.7 from p0. It is laid off
  // horizontally first and then turned about p0 by the eye angle.
  TPointF r{p0.x + static_cast<Single>((d0 + d1) / (std::sqrt(d1 / d0) + 1)), p0.y};
  const Single a = (temporary ? FTmpEyeLevel : FEyeLevel).angle;
  if (a != 0) rotatePoint(r, p0, a);
  out = r;
  return true;
}

// Turns corner 1 back about the anchor by the eye angle, which makes the eye level horizontal, so
// comparing y is enough. A corner exactly on the eye level counts as below.
bool TPerspectiveData::isFloorBelowEye(bool temporary) const {
  TPointF f = FGridPoint.floorPoint1.pos;
  const TPointF anchor = FEyeLevel.movePoint.pos;
  rotatePoint(f, anchor, -(temporary ? FTmpEyeLevel : FEyeLevel).angle);
  return !(f.y < anchor.y);
}

// Resizes the three arrays together to keep their lengths equal. A negative count is treated as 0,
// surviving entries keep their values and added ones get defaults.
void TPerspectiveData::setVanishingLength(Integer count) {
  const std::size_t n = std::size_t(std::max(count, 0));
  FVanishingPoints.resize(n);
  FTmpVanishings.resize(n);
  FViewVanishings.resize(n);
}

// Discards whatever the temporary copy held by refilling it from the stored one. The kind is used
// just to size the view array.
void TPerspectiveData::initTmpViewData(Integer kind) {
  FTmpEyeLevel = FEyeLevel;
  FTmpVanishings = FVanishingPoints;
  FTmpGridPoint = FGridPoint;
  if (const Integer n = vanishingCountOf(kind); n > 0) FViewVanishings.resize(std::size_t(n));
  initViewData(false);
}

// Copies angles, colours and visibility but no positions or active flags, because view positions
// are in another coordinate system and must not be overwritten with paper values.
void TPerspectiveData::initViewData(bool isEditing) {
  const SPersLineData& eye = isEditing ? FTmpEyeLevel : FEyeLevel;
  const TArrayVanishingPoint& vps = isEditing ? FTmpVanishings : FVanishingPoints;
  const SPersGridData& g = isEditing ? FTmpGridPoint : FGridPoint;
  const auto copyLine = [](SPersLineData& to, const SPersLineData& from) {
    to.angle = from.angle;
    to.color = from.color;
    to.visible = from.visible;
  };
  copyLine(FViewEyeLevel, eye);
  for (std::size_t i = 0; i < FViewVanishings.size() && i < vps.size(); ++i) {
    copyLine(FViewVanishings[i].persLine1, vps[i].persLine1);
    copyLine(FViewVanishings[i].persLine2, vps[i].persLine2);
  }
  FViewGridPoint.floorColor = g.floorColor;
  FViewGridPoint.wall1Color = g.wall1Color;
  FViewGridPoint.wall2Color = g.wall2Color;
  FViewGridPoint.floorVisible = g.floorVisible;
  FViewGridPoint.wall1Visible = g.wall1Visible;
  FViewGridPoint.wall2Visible = g.wall2Visible;
}

// Refreshes the angles alone, leaving the view's colours and visibility as they are. The angles
// remain paper angles; the canvas rotation and mirroring are applied when handles are placed.
void TPerspectiveData::setPaperToViewAngle(bool isEditing) {
  const SPersLineData& eye = isEditing ? FTmpEyeLevel : FEyeLevel;
  const TArrayVanishingPoint& vps = isEditing ? FTmpVanishings : FVanishingPoints;
  FViewEyeLevel.angle = eye.angle;
  for (std::size_t i = 0; i < FViewVanishings.size() && i < vps.size(); ++i) {
    FViewVanishings[i].persLine1.angle = vps[i].persLine1.angle;
    FViewVanishings[i].persLine2.angle = vps[i].persLine2.angle;
  }
}

// Places each line's rotation handles 37 view pixels to either side of its move point, along the
// line as it appears on screen. For an unrotated view and angle 0 they are at +37 and -37 in x; a
// mirrored view turns the angle into pi and swaps the two sides.
void TPerspectiveData::calcRelativeControlPoint() {
  const auto a = [this](Single x) {
    const Single v = x - FCanvasViewRad;
    return FCanvasFlipHorizon ? kRulerPi - v : v;
  };
  const auto handles = [&](SPersLineData& l) {
    const Single b = a(l.angle);
    const Single dx = 37 * static_cast<Single>(std::cos(double(b)));
    const Single dy = 37 * static_cast<Single>(std::sin(double(b)));
    const TPointF m = l.movePoint.pos;
    l.rotPoint1.pos = {m.x + dx, m.y + dy};
    l.rotPoint2.pos = {m.x - dx, m.y - dy};
  };
  handles(FViewEyeLevel);
  for (SVanishingPoint& v : FViewVanishings) {
    handles(v.persLine1);
    handles(v.persLine2);
  }
  levelHandles(FViewGridPoint.horizonLevel.pos, FViewGridPoint.groundLevel.pos);
}

void TPerspectiveData::levelHandles(TPointF& horizon, TPointF& ground) const {
  const auto a = [this](Single x) {
    const Single v = x - FCanvasViewRad;
    return FCanvasFlipHorizon ? kRulerPi - v : v;
  };
  // Picks the perpendicular so that the horizon handle points away from the floor and the ground
  // handle points the opposite way. With the floor below and the eye level at angle 0, an anchor
  // at (100, 100) puts the horizon handle at (100, 83).
  const bool below = isFloorBelowEye(false);
  const Single eye = FViewEyeLevel.angle;
  const Single o = below ? a(eye - kRulerHalfPi) : a(eye + kRulerHalfPi);
  const Single u = below ? a(eye + kRulerHalfPi) : a(eye - kRulerHalfPi);
  const TPointF anchor = FViewEyeLevel.movePoint.pos;
  horizon = {anchor.x + 17 * static_cast<Single>(std::cos(double(o))),
             anchor.y + 17 * static_cast<Single>(std::sin(double(o)))};
  const SPersGridData& vg = FViewGridPoint;
  // One-point grids hang the ground handle on the middle of the front edge, the others on corner
  // 1.
  const TPointF base = FRulerType == typeRulerPersOne
                           ? TPointF{(vg.floorPoint1.pos.x + vg.floorPoint2.pos.x) / 2,
                                     (vg.floorPoint1.pos.y + vg.floorPoint2.pos.y) / 2}
                           : vg.floorPoint1.pos;
  ground = {base.x + 17 * static_cast<Single>(std::cos(double(u))),
            base.y + 17 * static_cast<Single>(std::sin(double(u)))};
}

// Passes handles by reference, so fn may change them in place. A handle added to any of these
// structures must be listed here too, or transforms and flag clearing will miss it.
template <class Fn>
void TPerspectiveData::forEachControl(SPersLineData& eye, TArrayVanishingPoint& vps,
                                      SPersGridData& g, Fn fn) {
  const auto line = [&](SPersLineData& l) {
    fn(l.movePoint);
    fn(l.rotPoint1);
    fn(l.rotPoint2);
  };
  line(eye);
  for (SVanishingPoint& v : vps) {
    fn(v.vanishingPoint);
    line(v.persLine1);
    line(v.persLine2);
  }
  for (SControlPoint* p :
       {&g.floorPoint1, &g.floorPoint2, &g.floorPoint3, &g.floorPoint4, &g.heightPoint1,
        &g.heightPoint2, &g.widthPoint, &g.horizonLevel, &g.groundLevel}) {
    fn(*p);
  }
}

template <class Fn>
void TPerspectiveData::forEachPoint(SPersLineData& eye, TArrayVanishingPoint& vps, SPersGridData& g,
                                    Fn fn) {
  forEachControl(eye, vps, g, [&](SControlPoint& c) { fn(c.pos); });
}

// Angles are stored separately from the points, so both must be transformed together. angleFn is a
// plain function pointer, which is why the lambdas passed for it capture nothing, while pointFn
// can carry the centre.
template <class Fn>
void TPerspectiveData::transformStoredAndView(Fn pointFn, Single (*angleFn)(Single)) {
  const auto apply = [&](SPersLineData& eye, TArrayVanishingPoint& vps, SPersGridData& g) {
    forEachPoint(eye, vps, g, [&](TPointF& p) { p = pointFn(p); });
    eye.angle = angleFn(eye.angle);
    for (SVanishingPoint& v : vps) {
      v.persLine1.angle = angleFn(v.persLine1.angle);
      v.persLine2.angle = angleFn(v.persLine2.angle);
    }
  };
  apply(FEyeLevel, FVanishingPoints, FGridPoint);
  apply(FViewEyeLevel, FViewVanishings, FViewGridPoint);
}

void TPerspectiveData::FlipHorizontal(TPointF c) {
  transformStoredAndView([c](TPointF p) { return flipPointH(p, c); }, flipRulerAngle);
}

// Mirroring top to bottom reverses the sense of turning, so pi/3 becomes -pi/3.
void TPerspectiveData::FlipVertical(TPointF c) {
  transformStoredAndView([c](TPointF p) { return flipPointV(p, c); }, [](Single a) { return -a; });
}

void TPerspectiveData::Rot180(TPointF c) {
  transformStoredAndView([c](TPointF p) { return rotPoint180(p, c); },
                         [](Single a) { return wrapRulerAngle(a + kRulerPi); });
}

// The angle gains the same quarter turn as the points; Rot270 subtracts it instead. Wrapping stops
// repeated turns from piling up in the angle.
void TPerspectiveData::Rot90(TPointF c) {
  transformStoredAndView([c](TPointF p) { return rotPoint90(p, c); },
                         [](Single a) { return wrapRulerAngle(a + kRulerHalfPi); });
}

void TPerspectiveData::Rot270(TPointF c) {
  transformStoredAndView([c](TPointF p) { return rotPoint270(p, c); },
                         [](Single a) { return wrapRulerAngle(a - kRulerHalfPi); });
}

// Scales the stored positions about the paper origin: a ratio of (2, 2) takes (100, 50) to (200,
// 100). The temporary copy follows at the next initTmpViewData.
void TPerspectiveData::changeSize(TPointF ratio) {
  forEachPoint(FEyeLevel, FVanishingPoints, FGridPoint, [&](TPointF& p) {
    p = {p.x * ratio.x, p.y * ratio.y};
  });
}

// A shift leaves directions unchanged, so the angles need no update.
void TPerspectiveData::movePos(TPoint o) {
  forEachPoint(FEyeLevel, FVanishingPoints, FGridPoint, [&](TPointF& p) {
    p = {p.x + Single(o.x), p.y + Single(o.y)};
  });
}

// Like the setters below, this writes the three copies at once, so a later initViewData from
// either source keeps the new value.
void TPerspectiveData::setEyeLevelColor(Cardinal color) {
  FEyeLevel.color = FTmpEyeLevel.color = FViewEyeLevel.color = color;
}

void TPerspectiveData::setVanishingsColor(Integer index, Cardinal color) {
  for (TArrayVanishingPoint* a : {&FVanishingPoints, &FTmpVanishings, &FViewVanishings}) {
    // The index is checked against each array on its own, and one out of range is ignored.
    if (index < 0 || index >= Integer(a->size())) continue;
    (*a)[std::size_t(index)].persLine1.color = color;
    (*a)[std::size_t(index)].persLine2.color = color;
  }
}

void TPerspectiveData::setFloorColor(Cardinal c) {
  FGridPoint.floorColor = FTmpGridPoint.floorColor = FViewGridPoint.floorColor = c;
}
void TPerspectiveData::setWall1Color(Cardinal c) {
  FGridPoint.wall1Color = FTmpGridPoint.wall1Color = FViewGridPoint.wall1Color = c;
}
void TPerspectiveData::setWall2Color(Cardinal c) {
  FGridPoint.wall2Color = FTmpGridPoint.wall2Color = FViewGridPoint.wall2Color = c;
}
void TPerspectiveData::setFloorVisible(bool v) {
  FGridPoint.floorVisible = FTmpGridPoint.floorVisible = FViewGridPoint.floorVisible = v;
}
void TPerspectiveData::setWall1Visible(bool v) {
  FGridPoint.wall1Visible = FTmpGridPoint.wall1Visible = FViewGridPoint.wall1Visible = v;
}
void TPerspectiveData::setWall2Visible(bool v) {
  FGridPoint.wall2Visible = FTmpGridPoint.wall2Visible = FViewGridPoint.wall2Visible = v;
}

void TPerspectiveData::setLineOpacityAll(Byte alpha) {
  FTmpEyeLevel.color = withAlpha(FEyeLevel.color, alpha);
  for (std::size_t i = 0; i < FTmpVanishings.size() && i < FVanishingPoints.size(); ++i) {
    const Cardinal c = withAlpha(FVanishingPoints[i].persLine1.color, alpha);
    FTmpVanishings[i].persLine1.color = c;
    FTmpVanishings[i].persLine2.color = c;
  }
  FTmpGridPoint.floorColor = withAlpha(FGridPoint.floorColor, alpha);
  FTmpGridPoint.wall1Color = withAlpha(FGridPoint.wall1Color, alpha);
  FTmpGridPoint.wall2Color = withAlpha(FGridPoint.wall2Color, alpha);
}

// Clears the flags in each copy because they are held per copy and initViewData does not carry
// them across.
void TPerspectiveData::clearActiveAll() {
  const auto clear = [](SPersLineData& eye, TArrayVanishingPoint& vps, SPersGridData& g) {
    forEachControl(eye, vps, g, [](SControlPoint& c) { c.isActive = false; });
  };
  clear(FEyeLevel, FVanishingPoints, FGridPoint);
  clear(FTmpEyeLevel, FTmpVanishings, FTmpGridPoint);
  clear(FViewEyeLevel, FViewVanishings, FViewGridPoint);
}

}  // namespace vg
