// The ruler kinds: parallel drawing paths and snapping, radiant rays and snapping, circle
// handles, drags and snapping, perspective layouts and transforms; damaged values drawn and
// snapped without faults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/TTC.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"

namespace vg {
namespace {

// Exercises the drawing, snapping, dragging and whole-image turns, flips and scaling of the ruler
// kinds directly on their data objects, with no document around them. Drawing tests render into a
// cleared Image and then count or probe the pixels whose colour changed. Snapping tests first fix
// a guide direction or a snap ellipse from a stroke start and pointer, then pass pointer positions
// through it. Handle drags follow a fixed order: hit test, prepare, correct the movement, move.
// Edits land in temporary data, and the stored data follow only on a commit, so the tests read the
// two separately.
constexpr Cardinal kClear = 0x00FFFFFFu;
// Radians in one degree: the rulers take angles in radians, while the cases below are written in
// degrees, so 30 * kDeg is about 0.5236.
constexpr Single kDeg = kRulerPi / 180;

// A cleared ruler image and counts of what was drawn.
struct Image {
  TTC img;
  // The fill has to come first, because set() tells drawn from undrawn only by comparing with
  // kClear.
  Image(Integer w, Integer h) : img(w, h, false) { img.fillAll(kClear); }
  // A pixel drawn in exactly kClear would count as untouched. The coordinates go to the image as
  // they are, so callers keep them inside it.
  bool set(Integer x, Integer y) const { return img.getColor(x, y) != kClear; }
  // Adds the bool of each pixel as 0 or 1, so a fully drawn row gives the image width.
  Integer row(Integer y) const {
    Integer n = 0;
    for (Integer x = 0; x < img.Width(); ++x) n += set(x, y);
    return n;
  }
  Integer column(Integer x) const {
    Integer n = 0;
    for (Integer y = 0; y < img.Height(); ++y) n += set(x, y);
    return n;
  }
  // Sums over the rows, so a pixel where two lines cross counts once, not once per line.
  Integer total() const {
    Integer n = 0;
    for (Integer y = 0; y < img.Height(); ++y) n += row(y);
    return n;
  }
};

// Builds a ruler ready to draw or snap. The false arguments write the stored data rather than the
// temporary copy, so no commit step is needed. Visibility is switched on because a hidden ruler
// draws nothing.
TParallelData parallel(Single angle, TParallelRulerSnapWay way, Word space = 50) {
  TParallelData p(false);
  p.setAngle(angle, false);
  p.setSnapWay(way, false);
  p.setSpace(space, false);
  p.setVisible(true);
  return p;
}

TEST(ParallelRuler, AxisAlignedFastPathAndGeneralPath) {
  {
    Image im(100, 100);
    parallel(0, proWay1).drawRuler(im.img, 0, 1, false, false);
    EXPECT_EQ(im.row(50), 100);
    EXPECT_EQ(im.total(), 100);  // one line, y = 50
  }
  {
    Image im(100, 100);
    parallel(0, proWay2).drawRuler(im.img, 0, 1, false, false);
    EXPECT_EQ(im.row(50), 100);
    EXPECT_EQ(im.column(0), 100);
    EXPECT_EQ(im.column(50), 100);
    // Three lines of 100 pixels, less the two crossings at (0, 50) and (50, 50) that total()
    // counts once: 298. Any stray line would raise the sum.
    EXPECT_EQ(im.total(), 100 + 100 + 100 - 2);
  }
  {
    Image im(100, 100);  // 0.7 degrees truncates to 0: exact horizontal lines
    parallel(0.7f * kDeg, proWay1).drawRuler(im.img, 0, 1, false, false);
    EXPECT_EQ(im.row(50), 100);
  }
  {
    Image im(100, 100);  // 2 degrees: the general path, slightly slanted
    parallel(2 * kDeg, proWay1).drawRuler(im.img, 0, 1, false, false);
    // Over 100 pixels a 2-degree line climbs about 3.5 rows, so it cannot fill row 50.
    EXPECT_LT(im.row(50), 100);
    EXPECT_GT(im.total(), 0);
  }
  {
    Image im(100, 100);  // a turned view leaves the fast path as well
    parallel(0, proWay1).drawRuler(im.img, 0.3f, 1, false, false);
    // The ruler angle is still 0 here. The view turn of 0.3 radians alone tilts the line by about
    // 31 rows over the width.
    EXPECT_LT(im.row(50), 100);
  }
}

TEST(ParallelRuler, EveryWayAndDamagedSpacingDraw) {
  for (auto way : {proWay1, proWay2, proWay3}) {
    for (Single a : {0.0f, 30 * kDeg, -120 * kDeg}) {
      for (bool flip : {false, true}) {
        // A fresh image for each of the 18 combinations, so pixels left by one cannot satisfy the
        // check of the next.
        Image im(64, 48);
        parallel(a, way, 0).drawRuler(im.img, 0.5f, 1, flip, false);  // spacing 0 as 1
        EXPECT_GT(im.total(), 0);
      }
    }
  }
  Image im(64, 48);
  TParallelData hidden = parallel(0, proWay1);
  // Angle, snap way and spacing stay valid, so the empty image below comes from the visible flag
  // alone.
  hidden.setVisible(false);
  hidden.drawRuler(im.img, 0, 1, false, false);
  EXPECT_EQ(im.total(), 0);
  // Non-finite angles draw nothing and do not fault.
  parallel(std::numeric_limits<Single>::quiet_NaN(), proWay3).drawRuler(im.img, 0, 1, false, false);
  parallel(std::numeric_limits<Single>::infinity(), proWay2)
      .drawRuler(im.img, 0.1f, 1, false, false);
}

TEST(ParallelRuler, SnapDirectionStartAndFoot) {
  // With two snap ways and angle 0 the guides lie at 0 and 90 degrees. setSnapType picks the one
  // nearer to the stroke: 50 degrees is 40 away from the second and 50 from the first. 180 degrees
  // runs along the first guide backwards and so still picks it.
  TParallelData p = parallel(0, proWay2);
  struct Case {
    Single degrees;
    TParallelRulerSnapType expected;
  };
  // At exactly 45 degrees the steps pick the second direction (single-precision direction,
  // differences in double stored as singles); 44 and 46 fall either side.
  for (const Case c : {Case{50, prsSnap2}, Case{40, prsSnap1}, Case{45, prsSnap2},
                       Case{44, prsSnap1}, Case{46, prsSnap2}, Case{180, prsSnap1}}) {
    // The tie is given as exactly (1, 1), since cosine and sine of 45 degrees rounded to singles
    // need not come out equal, and a difference in the last bit could decide the case.
    const TPointF end = c.degrees == 45 ? TPointF{1, 1}
                                        : TPointF{100 * std::cos(c.degrees * kDeg),
                                                  100 * std::sin(c.degrees * kDeg)};
    p.setSnapType({0, 0}, end);
    EXPECT_EQ(p.snapType(), c.expected) << c.degrees;
  }
  TParallelData three = parallel(0, proWay3);
  // The end lies only one unit from the start: the direction decides the guide, not the length.
  three.setSnapType({0, 0}, {std::cos(62 * kDeg), std::sin(62 * kDeg)});
  EXPECT_EQ(three.snapType(), prsSnap2);
  three.setSnapType({0, 0}, {std::cos(118 * kDeg), std::sin(118 * kDeg)});
  EXPECT_EQ(three.snapType(), prsSnap3);

  // With a single guide there is nothing to choose, so snapping may start before the pointer has
  // moved at all.
  EXPECT_TRUE(parallel(0, proWay1).canSnapStart({5, 5}, {5, 5}));
  // With two guides the stroke must first travel far enough to show its direction. (6, 7) is about
  // 9.22 away and refused, (6, 8) is exactly 10 and accepted, which fits an inclusive limit of 10.
  EXPECT_FALSE(p.canSnapStart({0, 0}, {6, 7}));
  EXPECT_TRUE(p.canSnapStart({0, 0}, {6, 8}));

  TParallelData q = parallel(0, proWay1);
  q.setSnapType({10, 10}, {30, 17});
  TPointF cur{30, 17};
  // The pointer drops to the foot of its perpendicular on the guide through the start: the 20
  // units along the guide stay, the 7 across it go, giving (30, 10).
  q.snapPaint({10, 10}, cur);
  EXPECT_NEAR(cur.x, 30, 1e-4);
  EXPECT_NEAR(cur.y, 10, 1e-4);
  TPointF same{10, 10};
  // A pointer still on the start has no offset to project and must come back exactly, hence
  // equality rather than a tolerance.
  q.snapPaint({10, 10}, same);
  EXPECT_EQ(same, (TPointF{10, 10}));
  // The choice is kept in the ruler, and the loop above left it on the first guide, so it is set
  // anew before snapping. (1, 10) points at about 84 degrees.
  p.setSnapType({0, 0}, {1, 10});  // the 90-degree guide
  TPointF up{7, 40};
  p.snapPaint({0, 0}, up);
  EXPECT_NEAR(up.x, 0, 1e-4);
  EXPECT_NEAR(up.y, 40, 1e-4);
}

TEST(ParallelRuler, CanSnapTools) {
  TParallelData p(false);
  EXPECT_TRUE(p.canSnap(tdPencil6, tskDrawLocus));
  EXPECT_TRUE(p.canSnap(tdDodge3, tskDrawLocus));
  // tdDodge3 is the last tool accepted from this end of the range; the very next value is refused.
  EXPECT_FALSE(p.canSnap(TToolDetail(tdDodge3 + 1), tskDrawLocus));
  for (auto k : {tskDrawLine, tskDrawCurve, tskDrawMultiLine, tskDrawRectangle, tskDrawEllipse,
                 tskDrawPolygon}) {
    // The same pencil passed with tskDrawLocus above, so the refusal here comes from the stroke
    // kind alone.
    EXPECT_FALSE(p.canSnap(tdPencil6, k)) << int(k);
  }
}

TEST(ParallelRuler, FlipsTurnsAndDrags) {
  TParallelData p = parallel(0, proWay1);
  p.FlipHorizontal({});
  // Mirroring turns an angle a into π − a. From 0 that is π, which is stored as −π; mirrored again
  // it becomes 2π and wraps back to exactly 0.
  EXPECT_EQ(p.data().angle, -kRulerPi);
  p.FlipHorizontal({});
  EXPECT_EQ(p.data().angle, 0.0f);
  p.setAngle(3, false);
  p.Rot90({});
  // 3 + π/2 is about 4.571, past π, so a full turn comes off and leaves about −1.712. The expected
  // value is added up in this order to match the single-precision rounding.
  EXPECT_EQ(p.data().angle, (3.0f + kRulerHalfPi) - kRulerTwoPi);
  p.setAngle(1, false);
  p.FlipVertical({});
  EXPECT_EQ(p.data().angle, -1.0f);

  // Starts the edit: rotRuler then writes only the temporary angle, and the stored one keeps its
  // value until copyDataTmpToOrg.
  p.prepareRot();
  p.rotRuler({0, 0}, {10, 10}, 0, false, false);
  EXPECT_NEAR(p.tmpData().angle, kRulerPi / 4, 1e-6);
  p.rotRuler({0, 0}, {100, 1}, 30 * kDeg, false, true);  // 30.57 degrees corrected to 31
  EXPECT_NEAR(p.tmpData().angle, 31 * kDeg, 1e-6);
  p.rotRuler({0, 0}, {10, 0}, 30 * kDeg, true, false);  // mirrored: π − (0 − 30°)
  // 180 + 30 gives 210 degrees, which wraps to −150, so the expected value needs the same
  // wrapping.
  EXPECT_NEAR(p.tmpData().angle, wrapRulerAngle(kRulerPi + 30 * kDeg), 1e-6);
  p.copyDataTmpToOrg();
  EXPECT_EQ(p.data().angle, p.tmpData().angle);
}

TEST(RadiantRuler, RaysCentreTurnsAndSnapping) {
  // One ray for each multiple of the spacing below 360: 0, 10, up to 350.
  EXPECT_EQ(radiantRayAngles(10, 0, false).size(), 36u);
  const std::vector<Single> seven = radiantRayAngles(7, 0, false);
  // 360 / 7 is about 51.4, so the multiples 0 to 51 fit, 52 in all. The last gap, from 357 round
  // to 0, is only 3 degrees wide.
  EXPECT_EQ(seven.size(), 52u);
  EXPECT_EQ(seven.back(), -3.0f);  // 357 wrapped
  EXPECT_EQ(radiantRayAngles(180, 0, false).size(), 2u);
  EXPECT_EQ(radiantRayAngles(0, 0, false).size(), 360u);  // damaged spacing as 1
  // The view turn goes in as radians but the rays come out in degrees. Turning the view by 30
  // moves the first ray to −30; mirrored, it becomes 180 + 30 = 210, wrapped to −150.
  EXPECT_NEAR(radiantRayAngles(10, 30 * kDeg, false)[0], -30, 1e-4);
  EXPECT_NEAR(radiantRayAngles(10, 30 * kDeg, true)[0], -150, 1e-4);

  TRadiantData r({0, 0, 100, 200}, false);
  EXPECT_EQ(r.data().pos, (TPointF{50, 100}));
  r.setVisible(true);
  Image im(100, 100);
  // The centre is passed in view coordinates and is independent of the stored position, which is
  // still (50, 100).
  r.drawRuler(im.img, {50, 50}, 0, 1, false, false);
  EXPECT_TRUE(im.set(45, 50) && im.set(55, 50) && im.set(50, 45) && im.set(50, 55));  // cross
  EXPECT_FALSE(im.set(60, 50));  // rays start 20 pixels out
  // 25 pixels right of the centre, so on the 0-degree ray, beyond the 20-pixel gap.
  EXPECT_TRUE(im.set(75, 50));
  Image outside(100, 100);  // a centre outside the view still draws the rays that cross it
  r.drawRuler(outside.img, {-40, 50}, 0, 1, false, false);
  EXPECT_GT(outside.total(), 0);

  r.setRulerPos({10, 20});
  // The argument is the centre before the turn. For a sheet of 100 by 200 the point (x, y) goes to
  // (200 − y, x), so (10, 20) becomes (180, 10).
  r.Rot90({50, 100});
  EXPECT_EQ(r.data().pos, (TPointF{180, 10}));

  r.setRulerPos({0, 0});
  TPointF cur{10, 3};
  // The guide runs from the ruler centre through the stroke start, here along the x axis, so (10,
  // 3) falls to (10, 0).
  r.snapPaint({5, 0}, cur);
  EXPECT_NEAR(cur.x, 10, 1e-4);
  EXPECT_NEAR(cur.y, 0, 1e-4);
  TPointF onCentre{7, 7};
  r.snapPaint({0, 0}, onCentre);  // a stroke from the centre is not moved
  EXPECT_EQ(onCentre, (TPointF{7, 7}));
}

TCircleRulerData circle(sFSize radius = {100, 100}, Single angle = 0) {
  TCircleRulerData c({0, 0, 400, 400}, false);  // centre (200, 200)
  // The true arguments write the temporary data, so both setters must run before endEdit, or the
  // stored ruler keeps its default shape.
  c.setRadius(radius, true);
  c.setAngle(angle, true);
  c.endEdit();  // the temporary data with their recomputed handles become the stored ones
  // Drawing takes the handle positions from the view copy. Copying the stored data stands for a
  // view at scale 1 with no turn or shift.
  c.viewData() = c.data();
  c.setVisible(true);
  return c;
}

TEST(CircleRuler, LayoutHandlesAndHitTest) {
  TCircleRulerData c({0, 0, 400, 100}, false);
  EXPECT_EQ(c.data().radius, (sFSize{100, 100}));
  EXPECT_EQ(c.data().ctrlCenter.pos, (TPointF{200, 50}));
  // Centre minus radius, 50 − 100. The handle lies above the given rectangle and is not pulled
  // back into it.
  EXPECT_EQ(c.data().ctrlTop.pos, (TPointF{200, -50}));
  EXPECT_EQ(c.data().ctrlRight.pos, (TPointF{300, 50}));

  EXPECT_EQ(TCircleRulerData::centreArm(0.05f), 1);
  // At both ends of the zoom the hit half-size is one more than the drawn arm, 2 over 1 and 21
  // over 20, so the centre stays clickable when its cross is tiny.
  EXPECT_EQ(TCircleRulerData::centreHitHalf(0.05f), 2);
  EXPECT_EQ(TCircleRulerData::centreArm(5), 20);
  EXPECT_EQ(TCircleRulerData::centreHitHalf(5), 21);

  TCircleRulerData h = circle();
  EXPECT_TRUE(h.isInsideControlPoints({204, 96}, 1));  // top handle at (200, 100)
  // A hit marks the handle in the stored and the temporary data alike.
  EXPECT_TRUE(h.data().ctrlTop.isActive && h.tmpData().ctrlTop.isActive);
  EXPECT_FALSE(h.isInsideControlPoints({205, 100}, 1));  // right bound exclusive
  // A miss clears the mark left by the earlier hit, so a later prepareEdit cannot pick up an old
  // handle.
  EXPECT_FALSE(h.data().ctrlTop.isActive);
  EXPECT_TRUE(h.isInsideControlPoints({210, 190}, 1));  // centre, half-size 11
  EXPECT_TRUE(h.data().ctrlCenter.isActive);
  h.prepareEdit();
  // prepareEdit turns the active handle into the edit command, so the hit test has to come before
  // it.
  EXPECT_EQ(h.editCommand(), cmdCenter);
}

TEST(CircleRuler, DragsTurnAndShiftKeepsToTheAxis) {
  TCircleRulerData c = circle();
  c.isInsideControlPoints({200, 100}, 1);
  c.prepareEdit();
  ASSERT_EQ(c.editCommand(), cmdTop);
  TPointF v{30, 0};
  c.correctMoveVal(v, false);
  c.move(v);
  EXPECT_GT(c.tmpData().angle, 0);  // clockwise
  // The handle starts at (0, −100) from the centre and is moved to (30, −100), so the radius
  // becomes √(900 + 10000), about 104.4. Only the dragged axis changes its length.
  EXPECT_NEAR(c.tmpData().radius.y, std::hypot(30.0, 100.0), 1e-3);
  EXPECT_EQ(c.tmpData().radius.x, 100);

  TPointF s{30, -20};
  c.correctMoveVal(s, true);
  EXPECT_NEAR(s.x, 0, 1e-4);  // x dropped
  EXPECT_NEAR(s.y, -20, 1e-4);
  c.move(s);
  EXPECT_EQ(c.tmpData().angle, 0);
  // 100 + 20, not 104.4 + 20: each move is measured from the stored state at the start of the
  // drag, not from the previous move.
  EXPECT_NEAR(c.tmpData().radius.y, 120, 1e-3);

  TCircleRulerData m = circle();
  m.isInsideControlPoints({200, 200}, 1);
  m.prepareEdit();
  TPointF cv{40, 10};
  m.correctMoveVal(cv, true);  // nearer the x axis: the centre slides along it
  EXPECT_NEAR(cv.y, 0, 1e-4);
  m.move(cv);
  EXPECT_NEAR(m.tmpData().ctrlCenter.pos.x, 240, 1e-3);
  EXPECT_NEAR(m.tmpData().ctrlTop.pos.x, 240, 1e-3);  // the whole ruler moves

  TCircleRulerData none = circle();
  // Without a hit there is no active handle and so no command, and the correction reduces any
  // movement to zero.
  none.prepareEdit();
  TPointF nv{5, 5};
  none.correctMoveVal(nv, false);
  EXPECT_EQ(nv, (TPointF{0, 0}));
}

TEST(CircleRuler, SnapIndexAndEllipseThroughThePointer) {
  TCircleRulerData c = circle({100, 50});
  const TPointF C = c.data().ctrlCenter.pos;
  const Single t = 359.9f * kDeg;
  // Rounded up past the last ring point, the angle is the ring's first point.
  EXPECT_EQ(c.getSnapIndex({C.x + 100 * std::cos(t), C.y + 50 * std::sin(t)}), 0);
  c.makeSnapPoints({C.x + 30, C.y + 40});
  const sFSize r = c.snapRadius();
  // The snap ellipse keeps the ruler's 2:1 shape and is scaled to pass through the pointer: r.y is
  // √(15² + 40²), about 42.7, and r.x twice that.
  EXPECT_NEAR(r.x, 2 * r.y, 1e-3);
  EXPECT_NEAR((30 / r.x) * (30 / r.x) + (40 / r.y) * (40 / r.y), 1.0, 1e-4);
  // Only the direction from the centre counts. A pointer 300 to the right lands on the ellipse at
  // r.x, about 85.4.
  const TPointF on = c.getSnapPos({C.x + 300, C.y});
  EXPECT_NEAR(on.x, C.x + r.x, 1e-3);
  EXPECT_NEAR(on.y, C.y, 1e-3);

  // A start on the centre (0/0) leaves the snap ellipse as it was.
  c.makeSnapPoints(C);
  EXPECT_EQ(c.snapRadius(), r);
}

TEST(CircleRuler, TurnsFlipsAndDamagedRadii) {
  TCircleRulerData c = circle({100, 50}, -2);
  c.Rot270({200, 200});
  // −2 − π/2 is about −3.571, below −π, so a full turn is added, giving about 2.712.
  EXPECT_EQ(c.data().angle, (-2.0f - kRulerHalfPi) + kRulerTwoPi);
  c.changeSize({2, 1});
  // The factors apply to the two radii as they stand, 100 × 2 and 50 × 1, although the ellipse is
  // turned by about 155 degrees at this point.
  EXPECT_EQ(c.data().radius, (sFSize{200, 50}));

  for (sFSize bad :
       {sFSize{0, 50}, sFSize{-3, -3}, sFSize{std::numeric_limits<Single>::infinity(), 1},
        sFSize{std::numeric_limits<Single>::quiet_NaN(), 4}}) {
    TCircleRulerData d = circle(bad);
    Image im(400, 400);
    d.drawRuler(im.img, 0, 1, false, false, true);
    // Only the cross and the handles; no ellipse.
    EXPECT_FALSE(im.set(300, 200) && im.set(100, 200) && im.set(200, 300));
    const TPointF p{250, 230};
    d.makeSnapPoints(p);
    // With no usable ellipse to snap to, the pointer comes back unchanged, exactly.
    EXPECT_EQ(d.getSnapPos(p), p);
  }
  TCircleRulerData ok = circle();
  Image im(400, 400);
  ok.drawRuler(im.img, 0, 1, false, false, false);
  // The counterpart with a good radius: the same three pixels are set, so they are the right
  // places to look at in the loop above.
  EXPECT_TRUE(im.set(300, 200) && im.set(100, 200) && im.set(200, 300));
}

TEST(CircleRuler, HandlesFarOffTheViewAreNotDrawn) {
  // View positions a damaged file or a huge zoom can give: near the ends of the integer range,
  // beyond it, and not numbers. Those handles are left out; the others are drawn.
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  // 2147483520 is the largest single below 2^31 and still converts to a 32-bit integer. 3e9 lies
  // beyond that range and NaN has no integer value, so converting either would be undefined.
  const TPointF far[] = {{-2147483520.0f, 100}, {100, 2147483520.0f}, {3e9f, -3e9f}, {nan, 50}};
  for (const TPointF p : far) {
    TCircleRulerData c = circle();
    // Only the view copy is damaged; the stored handle stays at (200, 100), the place probed
    // below.
    c.viewData().ctrlTop.pos = p;
    Image im(400, 400);
    c.drawRuler(im.img, 0, 1, false, false, true);
    EXPECT_TRUE(im.set(200, 300 - 5));   // the bottom handle's outline
    EXPECT_FALSE(im.set(200, 100 - 5));  // nothing at the top handle's place
  }
}

TEST(PerspectiveRuler, OnePointLayout) {
  TPerspectiveData p(false);
  p.initOnePointParam({0, 0, 1000, 800});
  EXPECT_EQ(p.rulerType(), typeRulerPersOne);
  // The expected positions are written to one decimal, so a tenth of a pixel is the closest match
  // they allow.
  const auto near = [](TPointF a, TPointF b) {
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f;
  };
  EXPECT_TRUE(near(p.eyeLevel().movePoint.pos, {600, 80}));
  ASSERT_EQ(p.vanishingPoints().size(), 1u);
  EXPECT_TRUE(near(p.vanishingPoints()[0].vanishingPoint.pos, {500, 80}));
  const SPersGridData& g = p.gridPoint();
  EXPECT_TRUE(near(g.floorPoint1.pos, {328.5f, 720}));
  EXPECT_TRUE(near(g.floorPoint2.pos, {671.5f, 720}));
  // The far edge lies on the lines from the near corners to the vanishing point. At y = 240 a
  // quarter of the way from 80 to 720 is left, so x is 500 − 171.5 / 4, about 457.1.
  EXPECT_TRUE(near(g.floorPoint3.pos, {457.1f, 240}));
  EXPECT_TRUE(near(g.floorPoint4.pos, {542.9f, 240}));
  EXPECT_TRUE(near(g.heightPoint1.pos, {328.5f, 453.3f}));
  EXPECT_EQ(g.heightPoint2.pos, g.heightPoint1.pos);
  EXPECT_TRUE(near(g.widthPoint.pos, {500, 624}));
  EXPECT_NEAR(g.screenDistance, -320, 0.01);
  EXPECT_EQ(p.tmpGridPoint().widthPoint.pos, g.widthPoint.pos);
}

TEST(PerspectiveRuler, TwoPointLayoutAndDiagonal) {
  TPerspectiveData p(false);
  p.initTwoPointParam({0, 0, 1000, 800});
  const auto near = [](TPointF a, TPointF b) {
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f;
  };
  ASSERT_EQ(p.vanishingPoints().size(), 2u);
  EXPECT_TRUE(near(p.vanishingPoints()[0].vanishingPoint.pos, {200, 400}));
  EXPECT_TRUE(near(p.vanishingPoints()[1].vanishingPoint.pos, {800, 400}));
  // The vanishing points are 300 to either side of x = 500. The near corner lies 300 · tan 60°
  // below the eye level at 400, the far one 300 · tan 15°.
  EXPECT_TRUE(near(p.gridPoint().floorPoint1.pos, {500, 919.6f}));
  EXPECT_TRUE(near(p.gridPoint().floorPoint4.pos, {500, 480.4f}));
  TPointF d;
  ASSERT_TRUE(p.calcDiagonalPoint(false, d));
  // Floor points 1 and 4 share x = 500, so the line through them meets the eye level y = 400 at
  // (500, 400).
  EXPECT_TRUE(near(d, {500, 400}));
  TPerspectiveData three(false);
  three.initThreePointParam({0, 0, 1000, 800});
  EXPECT_EQ(three.vanishingPoints().size(), 3u);
  // The view list has to match the stored one in length, since both are addressed by the same
  // index.
  EXPECT_EQ(three.viewVanishings().size(), 3u);
}

// Every stored position of a perspective ruler, in order.
std::vector<TPointF> points(const TPerspectiveData& p) {
  // The order is fixed, so entry i of two lists is the same handle. Two vanishing points give 3 +
  // 2 · 7 + 9 = 26 entries; angles and colours are not among them.
  std::vector<TPointF> out;
  const auto line = [&](const SPersLineData& l) {
    out.push_back(l.movePoint.pos);
    out.push_back(l.rotPoint1.pos);
    out.push_back(l.rotPoint2.pos);
  };
  line(p.eyeLevel());
  for (const SVanishingPoint& v : p.vanishingPoints()) {
    out.push_back(v.vanishingPoint.pos);
    line(v.persLine1);
    line(v.persLine2);
  }
  const SPersGridData& g = p.gridPoint();
  for (auto* c : {&g.floorPoint1, &g.floorPoint2, &g.floorPoint3, &g.floorPoint4, &g.heightPoint1,
                  &g.heightPoint2, &g.widthPoint, &g.horizonLevel, &g.groundLevel}) {
    out.push_back(c->pos);
  }
  return out;
}

TEST(PerspectiveRuler, CopiesTransformsAndOpacity) {
  TPerspectiveData p(false);
  p.initTwoPointParam({0, 0, 1000, 800});
  p.setLockHeight(true);
  p.setSnapState(2);
  p.setViewParams(0.5f, 2, true);
  TPerspectiveData copy(p);
  EXPECT_EQ(points(copy), points(p));
  // A copy takes the geometry but not the working state: height lock, snap state and view turn
  // start afresh.
  EXPECT_FALSE(copy.lockHeight());
  EXPECT_EQ(copy.snapState(), 0);
  EXPECT_EQ(copy.canvasViewRad(), 0);

  const std::vector<TPointF> before = points(p);
  const TPointF c{500, 400};
  p.Rot90(c);
  EXPECT_NE(points(p), before);
  // After the quarter turn the sheet is 800 by 1000, so its centre is (400, 500) and the way back
  // needs the coordinates swapped.
  p.Rot270({c.y, c.x});
  const std::vector<TPointF> back = points(p);
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_NEAR(back[i].x, before[i].x, 1e-3) << i;
    EXPECT_NEAR(back[i].y, before[i].y, 1e-3) << i;
  }
  p.FlipHorizontal(c);
  p.FlipHorizontal(c);
  const std::vector<TPointF> twice = points(p);
  for (std::size_t i = 0; i < back.size(); ++i) {
    // Compared with the state after the two turns, not with the first one, so only the rounding of
    // the flips counts.
    EXPECT_NEAR(twice[i].x, back[i].x, 1e-3) << i;
    EXPECT_NEAR(twice[i].y, back[i].y, 1e-3) << i;
  }
  const Single a0 = p.eyeLevel().angle;
  EXPECT_EQ(a0, 0);
  p.FlipHorizontal(c);
  EXPECT_EQ(p.eyeLevel().angle, -kRulerPi);
  p.FlipHorizontal(c);
  EXPECT_EQ(p.eyeLevel().angle, 0);

  const Single line = p.vanishingPoints()[0].persLine1.angle;
  p.changeSize({2, 0.5f});
  // Uneven scaling moves the points but leaves the stored line angle exactly as it was.
  EXPECT_EQ(p.vanishingPoints()[0].persLine1.angle, line);

  p.setLineOpacityAll(0);
  EXPECT_EQ(p.tmpEyeLevel().color >> 24, 0u);
  // Only the top byte, the opacity, is cleared; the colour below it stays. The stored colours keep
  // 0xFF because the call writes the temporary data.
  EXPECT_EQ(p.tmpGridPoint().floorColor, 0x0067C764u);
  EXPECT_EQ(p.gridPoint().floorColor, 0xFF67C764u);
  EXPECT_EQ(p.eyeLevel().color, 0xFF000000u);
}

TEST(PerspectiveRuler, HandlesSitAwayFromTheFloor) {
  TPerspectiveData p(false);
  p.initOnePointParam({0, 0, 1000, 800});
  // The view copy as the drawing window writes it at scale 1, no turn.
  p.viewEyeLevel().movePoint = p.eyeLevel().movePoint;
  p.viewGridPoint().floorPoint1 = p.gridPoint().floorPoint1;
  p.viewGridPoint().floorPoint2 = p.gridPoint().floorPoint2;
  for (std::size_t i = 0; i < p.vanishingPoints().size(); ++i) {
    p.viewVanishings()[i].persLine1.movePoint = p.vanishingPoints()[i].persLine1.movePoint;
  }
  // Derives the turning and level handles from the view positions copied above, so those must be
  // in place first.
  p.calcRelativeControlPoint();
  const TPointF a = p.eyeLevel().movePoint.pos;
  EXPECT_NEAR(p.viewEyeLevel().rotPoint1.pos.x, a.x + 37, 1e-3);
  EXPECT_NEAR(p.viewEyeLevel().rotPoint2.pos.x, a.x - 37, 1e-3);
  EXPECT_TRUE(p.isFloorBelowEye(false));
  EXPECT_NEAR(p.viewGridPoint().horizonLevel.pos.y, a.y - 17, 1e-3);  // above: away from the floor
  EXPECT_NEAR(p.viewGridPoint().groundLevel.pos.y, 720 + 17, 1e-3);   // below the near edge
  // Midway between the near corners: (328.5 + 671.5) / 2.
  EXPECT_NEAR(p.viewGridPoint().groundLevel.pos.x, 500, 1e-2);
}

}  // namespace
}  // namespace vg
