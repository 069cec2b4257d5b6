// Perspective guide editing and its limits: drags as the drawing window drives them (handles
// placed from the view at scale 1, prepare, correct, move, commit) on the layouts of
// (0, 0, 1000, 800).
#include <gtest/gtest.h>

#include <cmath>

#include "rulers/perspectiveRuler.h"

namespace vg {
namespace {

constexpr Single kPersDeg = kRulerPi / 180;
constexpr TRect kLayout{0, 0, 1000, 800};

TPerspectiveData layoutOf(TRulerType kind) {
  TPerspectiveData r(false);
  if (kind == typeRulerPersOne) r.initOnePointParam(kLayout);
  if (kind == typeRulerPersTwo) r.initTwoPointParam(kLayout);
  if (kind == typeRulerPersThree) r.initThreePointParam(kLayout);
  return r;
}

// The window's press: view positions from the stored ones (an unturned view at scale 1), the
// handle positions derived there and taken back into the stored copy, then prepare.
void press(TPerspectiveData& r) {
  r.viewEyeLevel().movePoint.pos = r.eyeLevel().movePoint.pos;
  for (std::size_t i = 0; i < r.vanishingPoints().size(); ++i) {
    SVanishingPoint& v = r.viewVanishings()[i];
    const SVanishingPoint& s = r.vanishingPoints()[i];
    v.vanishingPoint.pos = s.vanishingPoint.pos;
    v.persLine1.movePoint.pos = s.persLine1.movePoint.pos;
    v.persLine2.movePoint.pos = s.persLine2.movePoint.pos;
  }
  r.viewGridPoint() = r.gridPoint();
  r.initViewData(false);
  r.setViewParams(0, 1, false);
  r.calcRelativeControlPoint();
  r.eyeLevel().rotPoint1 = r.viewEyeLevel().rotPoint1;
  r.eyeLevel().rotPoint2 = r.viewEyeLevel().rotPoint2;
  for (std::size_t i = 0; i < r.vanishingPoints().size(); ++i) {
    SVanishingPoint& s = r.vanishingPoints()[i];
    const SVanishingPoint& v = r.viewVanishings()[i];
    s.persLine1.rotPoint1 = v.persLine1.rotPoint1;
    s.persLine1.rotPoint2 = v.persLine1.rotPoint2;
    s.persLine2.rotPoint1 = v.persLine2.rotPoint1;
    s.persLine2.rotPoint2 = v.persLine2.rotPoint2;
  }
  r.gridPoint().horizonLevel = r.viewGridPoint().horizonLevel;
  r.gridPoint().groundLevel = r.viewGridPoint().groundLevel;
  r.prepareMovePoint();
}

// One pen move of a drag (no commit).
void moveBy(TPerspectiveData& r, Integer cmd, Integer vi, TPointF disp, Word shift = 0) {
  if (TPerspectiveData::isFloorCommand(cmd)) {
    TPointF c[4];
    r.getCorrectposFLoor(c[0], c[1], c[2], c[3], disp, cmd, shift);
    r.movePointFloor(c[0], c[1], c[2], c[3], cmd);
  } else {
    r.movePoint(r.getCorrectpos(disp, vi, cmd, shift), vi, cmd);
  }
}

void drag(TPerspectiveData& r, Integer cmd, Integer vi, TPointF disp, Word shift = 0) {
  press(r);
  moveBy(r, cmd, vi, disp, shift);
  r.completeMovePoint();
}

bool samePos(TPointF a, TPointF b) { return a.x == b.x && a.y == b.y; }

TPointF corner(const SPersGridData& g, int k) {
  const SControlPoint* c[4] = {&g.floorPoint1, &g.floorPoint2, &g.floorPoint3, &g.floorPoint4};
  return c[k]->pos;
}

TEST(PerspectiveEdit, EditCommandsFollowTheActiveHandleAndKeys) {
  TPerspectiveData r = layoutOf(typeRulerPersTwo);
  Integer vi = 0, cmd = 0;
  r.prepareMovePoint();
  r.getEditCommand(vi, cmd, 0);
  EXPECT_EQ(cmd, pecNone);
  EXPECT_EQ(vi, -1);
  struct Case {
    SControlPoint* handle;
    Word shift;
    Integer cmd, vi;
  };
  SVanishingPoint& v1 = r.vanishingPoints()[1];
  SPersGridData& g = r.gridPoint();
  const Case cases[] = {
      {&r.eyeLevel().movePoint, 0, pecEyeMove, -1},
      {&r.eyeLevel().movePoint, kPersDouble, pecEyeMove, -1},  // a double click does nothing
      {&r.eyeLevel().rotPoint2, 0, pecEyeRot2, -1},
      {&r.eyeLevel().rotPoint2, kPersDouble, pecEyeLevelReset, -1},
      {&v1.vanishingPoint, 0, pecVanishing, 1},
      {&v1.persLine2.rotPoint1, 0, pecLine2Rot1, 1},
      {&g.floorPoint3, 0, pecFloor1 + 2, -1},
      {&g.floorPoint3, kPersCtrl, pecFloorCtrl1 + 2, -1},
      {&g.floorPoint3, kPersCtrl | kPersShift, pecFloor1 + 2, -1},
      {&g.heightPoint2, kPersCtrl, pecHeight2, -1},
      {&g.groundLevel, 0, pecGround, -1},
  };
  for (const Case& c : cases) {
    c.handle->isActive = true;
    r.prepareMovePoint();
    r.getEditCommand(vi, cmd, c.shift);
    EXPECT_EQ(cmd, c.cmd);
    EXPECT_EQ(vi, c.vi);
    c.handle->isActive = false;
  }
}

TEST(PerspectiveEdit, DragsCorrectTheirTargetsAndCommit) {
  // A release at the press changes nothing; until the commit the stored copy stays.
  for (TRulerType kind : {typeRulerPersOne, typeRulerPersTwo, typeRulerPersThree}) {
    TPerspectiveData r = layoutOf(kind);
    press(r);
    const SPersGridData before = r.gridPoint();
    for (Integer cmd : {pecEyeMove, pecLine1Move, pecHeight1, pecWidth}) {
      press(r);
      moveBy(r, cmd, 0, {0, 0});
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(corner(r.tmpGridPoint(), k).x, corner(before, k).x, 1e-3) << cmd << " " << k;
        EXPECT_NEAR(corner(r.tmpGridPoint(), k).y, corner(before, k).y, 1e-3) << cmd << " " << k;
      }
    }
    press(r);
    moveBy(r, pecEyeMove, -1, {40, 25});
    EXPECT_TRUE(samePos(corner(r.gridPoint(), 0), corner(before, 0)));
    r.completeMovePoint();
    EXPECT_EQ(r.gridPoint().floorPoint1.pos.x, before.floorPoint1.pos.x + 40);
  }
  // Shift on a rotation handle: eye angles in 15 degree steps.
  {
    TPerspectiveData r = layoutOf(typeRulerPersTwo);
    press(r);
    const TPointF a = r.eyeLevel().movePoint.pos, h = r.eyeLevel().rotPoint1.pos;
    const TPointF to{a.x + 37 * std::cos(22 * kPersDeg), a.y + 37 * std::sin(22 * kPersDeg)};
    drag(r, pecEyeRot1, -1, {to.x - h.x, to.y - h.y}, kPersShift);
    EXPECT_NEAR(r.eyeLevel().angle, 15 * kPersDeg, 1e-5);
    const TPointF to2{a.x + 37 * std::cos(23 * kPersDeg), a.y + 37 * std::sin(23 * kPersDeg)};
    TPerspectiveData r2 = layoutOf(typeRulerPersTwo);
    press(r2);
    drag(r2, pecEyeRot1, -1, {to2.x - h.x, to2.y - h.y}, kPersShift);
    EXPECT_NEAR(r2.eyeLevel().angle, 30 * kPersDeg, 1e-5);
  }
  // Shift elsewhere: equal parts go along the horizon.
  {
    TPerspectiveData r = layoutOf(typeRulerPersOne);
    const TPointF a = r.eyeLevel().movePoint.pos;
    drag(r, pecEyeMove, -1, {30, 30}, kPersShift);
    EXPECT_TRUE(samePos(r.eyeLevel().movePoint.pos, {a.x + 30, a.y}));
    drag(r, pecEyeMove, -1, {10, -31}, kPersShift);
    EXPECT_TRUE(samePos(r.eyeLevel().movePoint.pos, {a.x + 30, a.y - 31}));
  }
  // Alt slides a corner along the nearer of its edges.
  {
    TPerspectiveData r = layoutOf(typeRulerPersOne);
    press(r);
    const TPointF c1 = r.gridPoint().floorPoint1.pos, c2 = r.gridPoint().floorPoint2.pos;
    TPointF o[4];
    r.getCorrectposFLoor(o[0], o[1], o[2], o[3], {-50, 4}, pecFloor1, kPersAlt);
    EXPECT_NEAR(o[0].y, c1.y, 1e-3);  // on the near edge (level)
    EXPECT_NEAR(o[0].x, c1.x - 50, 1e-3);
    EXPECT_FLOAT_EQ(c2.y, c1.y);
  }
}

TEST(PerspectiveEdit, EyeLevelTurnsAndLevels) {
  TPerspectiveData r = layoutOf(typeRulerPersThree);
  const TPerspectiveData before = r;
  // Command 21 at the stored angle leaves the ruler as it is.
  r.prepareMovePoint();
  r.rotEyeLevel(r.eyeLevel().angle, pecEyeAngle);
  r.completeMovePoint();
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(samePos(corner(r.gridPoint(), k), corner(before.gridPoint(), k)));
  EXPECT_TRUE(samePos(r.vanishingPoints()[2].vanishingPoint.pos,
                      before.vanishingPoints()[2].vanishingPoint.pos));
  // A turn moves everything about the anchor; levelling brings it back.
  r.prepareMovePoint();
  r.rotEyeLevel(0.3f, pecEyeAngle);
  r.completeMovePoint();
  EXPECT_EQ(r.eyeLevel().angle, 0.3f);
  EXPECT_FALSE(samePos(r.gridPoint().floorPoint1.pos, before.gridPoint().floorPoint1.pos));
  EXPECT_NEAR(r.vanishingPoints()[0].persLine1.angle,
              before.vanishingPoints()[0].persLine1.angle + 0.3f, 1e-6);
  r.prepareMovePoint();
  r.movePoint({0, 0}, -1, pecEyeLevelReset);
  r.completeMovePoint();
  EXPECT_EQ(r.eyeLevel().angle, 0.0f);
  EXPECT_NEAR(r.gridPoint().floorPoint1.pos.x, before.gridPoint().floorPoint1.pos.x, 1e-2);
  EXPECT_NEAR(r.gridPoint().floorPoint1.pos.y, before.gridPoint().floorPoint1.pos.y, 1e-2);
  // Other commands leave rotEyeLevel alone.
  r.prepareMovePoint();
  r.rotEyeLevel(1.0f, pecEyeMove);
  EXPECT_EQ(r.tmpEyeLevel().angle, 0.0f);
}

TEST(PerspectiveEdit, VanishingPointMovesKeepTheFloorSound) {
  TPerspectiveData r = layoutOf(typeRulerPersTwo);
  const TPerspectiveData before = r;
  // Point 0 dragged beyond point 1 would fold the floor: point and floor return.
  press(r);
  moveBy(r, pecVanishing, 0, {700, 0});
  EXPECT_TRUE(samePos(r.tmpVanishings()[0].vanishingPoint.pos,
                      before.vanishingPoints()[0].vanishingPoint.pos));
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(samePos(corner(r.tmpGridPoint(), k), corner(before.gridPoint(), k)));
  // A small move slides along the horizon (a vertical part is dropped) and carries the far
  // corners along.
  moveBy(r, pecVanishing, 0, {-60, 25});
  const TPointF vp = r.tmpVanishings()[0].vanishingPoint.pos;
  EXPECT_NEAR(vp.x, before.vanishingPoints()[0].vanishingPoint.pos.x - 60, 1e-3);
  EXPECT_NEAR(vp.y, before.vanishingPoints()[0].vanishingPoint.pos.y, 1e-3);
  EXPECT_TRUE(samePos(r.tmpGridPoint().floorPoint1.pos, before.gridPoint().floorPoint1.pos));
  EXPECT_FALSE(samePos(r.tmpGridPoint().floorPoint3.pos, before.gridPoint().floorPoint3.pos));
  // Line 1 of point 0 now aims at corner 1, line 2 at corner 4.
  const SVanishingPoint& v = r.tmpVanishings()[0];
  const auto aim = [&](TPointF p) { return std::atan2(p.y - vp.y, p.x - vp.x); };
  EXPECT_NEAR(v.persLine1.angle, aim(r.tmpGridPoint().floorPoint1.pos), 1e-5);
  EXPECT_NEAR(v.persLine2.angle, aim(r.tmpGridPoint().floorPoint4.pos), 1e-5);
}

// ---- Limits ----

TEST(PerspectiveLimits, FloorCornersStopShortOfTheirNeighbours) {
  // One point, floor below the eye: the near corner dragged past the far edge stops 1 below it.
  {
    TPerspectiveData r = layoutOf(typeRulerPersOne);
    press(r);
    TPointF o[4];
    r.getCorrectposFLoor(o[0], o[1], o[2], o[3], {0, -600}, pecFloor1, 0);
    EXPECT_EQ(o[0].y, r.tmpGridPoint().floorPoint3.pos.y + 1);
  }
  // The same with the floor above the eye: 1 above the far edge.
  {
    TPerspectiveData r = layoutOf(typeRulerPersOne);
    r.FlipVertical({500, 400});
    press(r);
    ASSERT_LT(r.gridPoint().floorPoint1.pos.y, r.eyeLevel().movePoint.pos.y);
    TPointF o[4];
    r.getCorrectposFLoor(o[0], o[1], o[2], o[3], {0, 600}, pecFloor1, 0);
    EXPECT_EQ(o[0].y, r.tmpGridPoint().floorPoint3.pos.y - 1);
  }
  // Two points, floor above the eye: the far corner dragged up past a side corner stops 0.5
  // below it.
  {
    TPerspectiveData r = layoutOf(typeRulerPersTwo);
    r.FlipVertical({500, 400});
    press(r);
    TPointF o[4];
    r.getCorrectposFLoor(o[0], o[1], o[2], o[3], {0, -400}, pecFloor1 + 3, 0);
    EXPECT_NEAR(o[3].y, std::max(o[1].y, o[2].y) + 0.5f, 1e-3);
  }
}

TEST(PerspectiveLimits, VanishingLinesKeepTheirQuadrant) {
  const auto lineAngleAfter = [](bool flipped, Single towardsDeg, Integer cmd) {
    TPerspectiveData r = layoutOf(typeRulerPersTwo);
    if (flipped) r.FlipVertical({500, 400});
    press(r);
    const SPersLineData& l = r.vanishingPoints()[0].persLine1;
    const TPointF m = l.movePoint.pos;
    const TPointF h = cmd == pecLine1Rot1 ? l.rotPoint1.pos : l.rotPoint2.pos;
    const Single a = towardsDeg * kPersDeg + (cmd == pecLine1Rot2 ? kRulerPi : 0);
    const TPointF to{m.x + 30 * std::cos(a), m.y + 30 * std::sin(a)};
    moveBy(r, cmd, 0, {to.x - h.x, to.y - h.y});
    return r.tmpVanishings()[0].persLine1.angle / kPersDeg;
  };
  // Below the horizon: past the upright 89.5, onto the horizon 0.5 (either handle).
  EXPECT_NEAR(lineAngleAfter(false, 100, pecLine1Rot1), 89.5, 1e-3);
  EXPECT_NEAR(lineAngleAfter(false, -5, pecLine1Rot1), 0.5, 1e-3);
  EXPECT_NEAR(lineAngleAfter(false, 100, pecLine1Rot2), 89.5, 1e-3);
  EXPECT_NEAR(lineAngleAfter(false, 40, pecLine1Rot1), 40, 1e-3);
  // Above the horizon: -89.5 and -0.5.
  EXPECT_NEAR(lineAngleAfter(true, -100, pecLine1Rot1), -89.5, 1e-3);
  EXPECT_NEAR(lineAngleAfter(true, 5, pecLine1Rot1), -0.5, 1e-3);
}

TEST(PerspectiveLimits, LinesOfOnePointStayHalfADegreeApart) {
  TPerspectiveData r = layoutOf(typeRulerPersTwo);
  press(r);
  const SVanishingPoint& v = r.vanishingPoints()[0];  // line 1 at 60, line 2 at 15 degrees
  const TPointF p = v.vanishingPoint.pos, m = v.persLine1.movePoint.pos;
  const Single len = std::hypot(m.x - p.x, m.y - p.y);
  const TPointF to{p.x + len * std::cos(10 * kPersDeg), p.y + len * std::sin(10 * kPersDeg)};
  moveBy(r, pecLine1Move, 0, {to.x - m.x, to.y - m.y});
  EXPECT_NEAR(r.tmpVanishings()[0].persLine1.angle / kPersDeg, 15.5, 1e-3);
  // Line 2 dragged past line 1 stops half a degree short of it.
  press(r);
  const TPointF m2 = v.persLine2.movePoint.pos;
  const TPointF to2{p.x + len * std::cos(70 * kPersDeg), p.y + len * std::sin(70 * kPersDeg)};
  moveBy(r, pecLine2Move, 0, {to2.x - m2.x, to2.y - m2.y});
  EXPECT_NEAR(r.tmpVanishings()[0].persLine2.angle / kPersDeg, 59.5, 1e-3);
}

TEST(PerspectiveLimits, WidthPointStaysOnTheFloor) {
  TPerspectiveData r = layoutOf(typeRulerPersOne);
  press(r);
  const TPointF c1 = r.gridPoint().floorPoint1.pos, c2 = r.gridPoint().floorPoint2.pos;
  const TPointF w = r.getCorrectpos({0, 1000}, -1, pecWidth, 0);
  EXPECT_EQ(w.x, (c1.x + c2.x) / 2);
  EXPECT_EQ(w.y, (c1.y + c2.y) / 2 - 0.1f);
  // Two points: behind the near corner it goes 0.1 into the floor along the diagonal.
  TPerspectiveData t = layoutOf(typeRulerPersTwo);
  press(t);
  const TPointF w2 = t.getCorrectpos({0, 1000}, -1, pecWidth, 0);
  const TPointF f1 = t.gridPoint().floorPoint1.pos;
  EXPECT_NEAR(std::hypot(w2.x - f1.x, w2.y - f1.y), 0.1, 1e-3);
  EXPECT_LT(w2.y, f1.y);
}

TEST(PerspectiveLimits, HeightPointsStayOnTheirWall) {
  TPerspectiveData r = layoutOf(typeRulerPersTwo);
  press(r);
  const SPersGridData& g = r.gridPoint();
  const TPointF t = r.getCorrectpos({-2000, 0}, -1, pecHeight1, 0);
  EXPECT_EQ(t.x, std::min(g.floorPoint1.pos.x, g.floorPoint2.pos.x));
  // Dragging height point 1 up raises height point 2 with it (one common height).
  const SPersGridData before = r.gridPoint();
  press(r);
  moveBy(r, pecHeight1, -1, {0, -40});
  r.completeMovePoint();
  EXPECT_EQ(r.gridPoint().heightPoint1.pos.y, before.heightPoint1.pos.y - 40);
  EXPECT_LT(r.gridPoint().heightPoint2.pos.y, before.heightPoint2.pos.y - 10);
}

}  // namespace
}  // namespace vg
