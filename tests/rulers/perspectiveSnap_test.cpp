// Perspective guide snapping: the direction a stroke chooses and its projection, the plane a
// box chooses and its quadrilateral, on the layouts of (0, 0, 1000, 800).
#include <gtest/gtest.h>

#include <cmath>

#include "rulers/perspectiveRuler.h"

namespace vg {
namespace {

TPerspectiveData snapLayout(TRulerType kind) {
  TPerspectiveData r(false);
  const TRect box{0, 0, 1000, 800};
  if (kind == typeRulerPersOne) r.initOnePointParam(box);
  if (kind == typeRulerPersTwo) r.initTwoPointParam(box);
  if (kind == typeRulerPersThree) r.initThreePointParam(box);
  return r;
}

Integer snappedPoint(const TPerspectiveData& r) {
  for (std::size_t i = 0; i < r.vanishingPoints().size(); ++i)
    if (r.vanishingPoints()[i].isSnap) return Integer(i);
  return -1;
}

TEST(PerspectiveSnap, ToolsAndStartDistance) {
  TPerspectiveData r = snapLayout(typeRulerPersOne);
  EXPECT_TRUE(r.canSnap(tdPencil6, TToolSubKind(0)));
  EXPECT_TRUE(r.canSnap(tdDodge3, tskDrawLine));
  EXPECT_TRUE(r.canSnap(tdSelectPolygon, TToolSubKind(0)));
  EXPECT_FALSE(r.canSnap(TToolDetail(tdFillRectangle + 1), TToolSubKind(0)));
  EXPECT_FALSE(TPerspectiveData::canSnapStart({0, 0}, {6, 7.9f}));
  EXPECT_TRUE(TPerspectiveData::canSnapStart({0, 0}, {6, 8}));
}

TEST(PerspectiveSnap, StrokeDirections) {
  // One point: along the horizon through the vanishing point the horizon wins.
  {
    TPerspectiveData r = snapLayout(typeRulerPersOne);
    const Single y = r.vanishingPoints()[0].vanishingPoint.pos.y;
    ASSERT_EQ(y, r.eyeLevel().movePoint.pos.y);
    r.setSnapPaint({100, y}, {300, y});
    EXPECT_TRUE(r.isSnapEyeHorizon());
    EXPECT_EQ(snappedPoint(r), -1);
    TPointF c{300, y + 15};
    r.snapPaint({100, y}, c);
    EXPECT_FLOAT_EQ(c.y, y);
    EXPECT_FLOAT_EQ(c.x, 300);
    // An upright stroke snaps upright (not with the floor plane).
    r.setSnapPaint({100, 300}, {102, 400});
    EXPECT_TRUE(r.isSnapEyeVertical());
    c = {102, 400};
    r.snapPaint({100, 300}, c);
    EXPECT_FLOAT_EQ(c.x, 100);
    r.setSnapMode(true, false, false);
    r.setSnapPaint({100, 300}, {102, 400});
    EXPECT_FALSE(r.isSnapEyeVertical());
    // Wall 2: no vanishing point is chosen.
    r.setSnapMode(false, false, true);
    const TPointF vp = r.vanishingPoints()[0].vanishingPoint.pos;
    r.setSnapPaint({vp.x + 100, vp.y + 300}, {vp.x + 110, vp.y + 330});
    EXPECT_EQ(snappedPoint(r), -1);
    r.setSnapMode(false, false, false);
    r.setSnapPaint({vp.x + 100, vp.y + 300}, {vp.x + 110, vp.y + 330});
    EXPECT_EQ(snappedPoint(r), 0);
    c = {vp.x + 110, vp.y + 330};
    r.snapPaint({vp.x + 100, vp.y + 300}, c);
    EXPECT_NEAR((c.y - vp.y) / (c.x - vp.x), 3.0, 1e-4);
  }
  // Two points: the horizon's direction is never offered.
  {
    TPerspectiveData r = snapLayout(typeRulerPersTwo);
    r.setSnapPaint({300, 600}, {400, 600});
    EXPECT_FALSE(r.isSnapEyeHorizon());
    EXPECT_EQ(snappedPoint(r), 1);
  }
  // Three points: an upright stroke goes to the vertical point, unless the floor is chosen.
  {
    TPerspectiveData r = snapLayout(typeRulerPersThree);
    const TPointF v2 = r.vanishingPoints()[2].vanishingPoint.pos;
    r.setSnapPaint({v2.x, 600}, {v2.x + 1, 700});
    EXPECT_FALSE(r.isSnapEyeVertical());
    EXPECT_EQ(snappedPoint(r), 2);
    r.setSnapMode(true, false, false);
    r.setSnapPaint({v2.x, 600}, {v2.x + 1, 700});
    EXPECT_NE(snappedPoint(r), 2);
  }
}

TEST(PerspectiveSnap, BoxPlanes) {
  // One point, wall 2: boxes level with the horizon.
  {
    TPerspectiveData r = snapLayout(typeRulerPersOne);
    r.prepareMovePoint();
    r.rotEyeLevel(0.2f, pecEyeAngle);
    r.completeMovePoint();
    r.setSnapMode(false, false, true);
    r.setSnapBox({100, 500}, {300, 700});
    TPointF p[4];
    r.snapBox({100, 500}, {300, 700}, p[0], p[1], p[2], p[3]);
    EXPECT_NEAR(std::atan2(p[1].y - 500, p[1].x - 100), 0.2, 1e-4);
    EXPECT_NEAR(std::atan2(p[3].y - 700, p[3].x - 300), 0.2 + kRulerPi - 2 * kRulerPi, 1e-4);
    EXPECT_TRUE(p[0].x == 100 && p[2].y == 700);
  }
  // One point on the floor: a trapezoid towards the vanishing point.
  {
    TPerspectiveData r = snapLayout(typeRulerPersOne);
    const TPointF vp = r.vanishingPoints()[0].vanishingPoint.pos;
    r.setSnapBox({vp.x - 100, 500}, {vp.x + 100, 700});
    EXPECT_TRUE(r.snapBoxHorizon());
    TPointF p[4];
    r.snapBox({vp.x - 100, 500}, {vp.x + 100, 700}, p[0], p[1], p[2], p[3]);
    EXPECT_FLOAT_EQ(p[1].y, 700);
    EXPECT_NEAR((p[1].x - vp.x) / (p[1].y - vp.y), -100 / (500 - vp.y), 1e-4);
  }
  // Two points: a floor box becomes a perspective quadrilateral; one whose corners would cross
  // over (a corner outside the two points) stays upright.
  {
    TPerspectiveData r = snapLayout(typeRulerPersTwo);
    TPointF p[4];
    r.setSnapBox({500, 700}, {520, 500});
    ASSERT_TRUE(r.vanishingPoints()[0].isSnap && r.vanishingPoints()[1].isSnap);
    r.snapBox({500, 700}, {520, 500}, p[0], p[1], p[2], p[3]);
    EXPECT_NEAR(p[1].x, 357.894737, 1e-3);
    EXPECT_NEAR(p[3].y, 542.857143, 1e-3);
    r.setSnapBox({100, 500}, {900, 600});
    ASSERT_TRUE(r.vanishingPoints()[0].isSnap && r.vanishingPoints()[1].isSnap);
    r.snapBox({100, 500}, {900, 600}, p[0], p[1], p[2], p[3]);
    EXPECT_TRUE(p[1].x == 900 && p[1].y == 500 && p[3].x == 100 && p[3].y == 600);
  }
}

}  // namespace
}  // namespace vg
