// The figure geometry over a plain view: the 15-degree step, box corners, ellipse axes and
// guide, and the flattening of a curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawwindow/figureGeometry.h"

namespace vg {
namespace {

// View = paper x scale + offset (no turn).
struct PlainSpace final : IFigureSpace {
  Single scale = 1;
  TPointF offset{0, 0};
  bool constrain = false, centre = false, grid = false, ruler = false;
  std::vector<TPointF> boxIn;
  TPointF viewToPaper(TPoint v) const override {
    return {(static_cast<Single>(v.x) - offset.x) / scale,
            (static_cast<Single>(v.y) - offset.y) / scale};
  }
  TPointF paperToView(TPointF p) const override {
    return {p.x * scale + offset.x, p.y * scale + offset.y};
  }
  bool constrainKeyDown() const override { return constrain; }
  bool centerKeyDown() const override { return centre; }
  bool gridSnapActive() const override { return grid; }
  SGridSnapView gridView() const override {
    SGridSnapView g;
    g.gridSize = {10, 10};
    g.paper = {1000, 1000};
    g.zoom = scale;
    return g;
  }
  bool rulerSnapActive() const override { return ruler; }
  bool snapPaint(TPoint, TPoint& B) override {
    B = {B.x, 0};
    return true;
  }
  void snapBox(TPointF a, TPointF b, std::array<TPointF, 4>& q) override {
    boxIn = {a, b};
    q = {TPointF{1.7f, 2.2f}, TPointF{30.9f, 4.0f}, TPointF{28.0f, 25.5f}, TPointF{3.0f, 20.0f}};
  }
};

Single angleDeg(TPoint a, TPoint b) {
  return static_cast<Single>(std::atan2(double(b.y - a.y), double(b.x - a.x)) * 180.0 / M_PI);
}

TEST(FigureLine, ConstrainStepsTo15Degrees) {
  PlainSpace s;
  s.constrain = true;
  struct Case {
    double deg, want;
  } cases[] = {{44, 45}, {52.4, 45}, {52.6, 60}, {7.4, 0}, {7.6, 15}, {-44, -45}, {181, 180}};
  for (const Case& c : cases) {
    const double r = c.deg * M_PI / 180.0;
    TPoint p1{100 + static_cast<Integer>(std::lround(1000 * std::cos(r))),
              100 + static_cast<Integer>(std::lround(1000 * std::sin(r)))};
    EXPECT_TRUE(correctLinePos(s, {100, 100}, p1)) << c.deg;
    EXPECT_NEAR(angleDeg({100, 100}, p1), c.want, 0.1) << c.deg;
    EXPECT_NEAR(std::hypot(p1.x - 100.0, p1.y - 100.0), 1000.0, 2.0) << c.deg;
  }
  TPoint same{100, 100};
  EXPECT_TRUE(correctLinePos(s, {100, 100}, same));
  EXPECT_EQ(same, (TPoint{100, 100}));
  // Without the key nothing changes; with a ruler the ruler decides.
  s.constrain = false;
  TPoint q{130, 117};
  EXPECT_FALSE(correctLinePos(s, {100, 100}, q));
  EXPECT_EQ(q, (TPoint{130, 117}));
  s.ruler = true;
  EXPECT_TRUE(correctLinePos(s, {100, 100}, q));
  EXPECT_EQ(q, (TPoint{130, 0}));
}

TEST(FigureBox, CornersByDirectionSquareAndCentre) {
  PlainSpace s;
  s.scale = 2;  // view 2 px per paper pixel
  // Left to right: the press truncated; right to left: its ceiling.
  auto b = calcBoxCorners(s, {21, 21}, {61, 41}, false, false);  // paper 10.5 -> 30.5
  EXPECT_EQ(b[0], (TPoint{20, 20}));                             // trunc 10.5 = 10
  EXPECT_EQ(b[2], (TPoint{60, 40}));                             // round 30.5 -> 30 (even)
  b = calcBoxCorners(s, {61, 21}, {21, 41}, false, false);       // from x 30.5 leftwards
  EXPECT_EQ(b[0], (TPoint{62, 20}));                             // ceil 30.5 = 31
  EXPECT_EQ(b[1], (TPoint{20, 20}));
  EXPECT_EQ(b[3], (TPoint{62, 40}));
  // Square: 30 right and 10 up becomes 30 x 30 upwards.
  s.scale = 1;
  b = calcBoxCorners(s, {100, 100}, {130, 90}, true, false);
  EXPECT_EQ(b[0], (TPoint{100, 100}));
  EXPECT_EQ(b[1], (TPoint{130, 100}));
  EXPECT_EQ(b[2], (TPoint{130, 70}));
  EXPECT_EQ(b[3], (TPoint{100, 70}));
  // Square with the taller side winning keeps the drag's x sign.
  b = calcBoxCorners(s, {100, 100}, {90, 140}, true, false);
  EXPECT_EQ(b[2], (TPoint{60, 140}));
  // From the centre.
  b = calcBoxCorners(s, {100, 100}, {110, 120}, false, true);
  EXPECT_EQ(b[0], (TPoint{90, 80}));
  EXPECT_EQ(b[1], (TPoint{110, 80}));
  EXPECT_EQ(b[2], (TPoint{110, 120}));
  EXPECT_EQ(b[3], (TPoint{90, 120}));
  // A ruler's plane gives a quadrilateral (truncated corners).
  s.ruler = true;
  b = calcBoxCorners(s, {0, 0}, {30, 25}, false, false);
  EXPECT_EQ(b[0], (TPoint{1, 2}));
  EXPECT_EQ(b[1], (TPoint{30, 4}));
  EXPECT_EQ(b[2], (TPoint{28, 25}));
  ASSERT_EQ(s.boxIn.size(), 2u);
  EXPECT_EQ(s.boxIn[1].x, 30.0f);
  // The grid pulls both spanning corners.
  s.ruler = false;
  s.grid = true;
  b = calcBoxCorners(s, {11, 12}, {38, 41}, false, false);
  EXPECT_EQ(b[0], (TPoint{10, 10}));
  EXPECT_EQ(b[2], (TPoint{40, 40}));
  EXPECT_EQ(b[1], (TPoint{40, 10}));
}

TEST(FigureEllipse, AxisPointsAndGuideThreshold) {
  PlainSpace s;
  const SEllipseAxis e = calcEllipseAxisPoints(s, {10, 20}, {50, 40}, false, false, false);
  EXPECT_EQ(e.left.x, 10.0f);
  EXPECT_EQ(e.left.y, 30.0f);
  EXPECT_EQ(e.right.x, 50.0f);
  EXPECT_EQ(e.top.x, 30.0f);
  EXPECT_EQ(e.top.y, 20.0f);
  const SEllipseAxis c = calcEllipseAxisPoints(s, {10, 20}, {50, 30}, true, true, false);
  EXPECT_EQ(c.span0.x, -30.0f);  // the circle's box is 40 x 40 about the press
  EXPECT_EQ(c.span0.y, -20.0f);
  EXPECT_EQ(c.span1.y, 60.0f);
  std::vector<TPoint> guide;
  EXPECT_EQ(makeEllipseGuide(s, {10, 10}, {21, 21}, false, false, guide), 0);  // 15.6 px
  EXPECT_TRUE(guide.empty());
  const Integer n = makeEllipseGuide(s, {10, 10}, {70, 50}, false, false, guide);
  ASSERT_GT(n, 8);
  ASSERT_EQ(guide.size(), static_cast<std::size_t>(n) + 1);
  for (Integer i = 0; i < n; ++i) {
    const TPoint p = guide[static_cast<std::size_t>(i)];
    const double u = (p.x - 40.0) / 30.0, v = (p.y - 30.0) / 20.0;
    EXPECT_NEAR(u * u + v * v, 1.0, 0.12) << i;
  }
}

TEST(FigureCurve, FlatteningAndDegenerateControl) {
  std::vector<TPoint> list;
  // The control point at the chord's midpoint: a straight segment, its two ends.
  makeCurveGuide({0, 0}, {100, 50}, {50, 25}, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (TPoint{100, 50}));  // P(0) = B
  EXPECT_EQ(list[1], (TPoint{0, 0}));
  makeCurveGuide({0, 0}, {100, 0}, {50, 80}, list);
  ASSERT_GT(list.size(), 8u);
  EXPECT_EQ(list.front(), (TPoint{100, 0}));
  EXPECT_EQ(list.back(), (TPoint{0, 0}));
  // Monotone in x along the curve, apex near y = 40.
  Integer top = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_LE(list[i].x, list[i - 1].x);
    top = std::max(top, list[i].y);
  }
  EXPECT_EQ(top, 40);
  std::vector<TPointF> f;
  makeCurvePaperPoints(f, {0, 0}, {100, 0}, {50, 80});
  EXPECT_EQ(f.size(), list.size());
}

TEST(FigureKeys, OldShortcutsSwapTheKeys) {
  EXPECT_TRUE(constrainKeyOf(true, false, false));
  EXPECT_FALSE(constrainKeyOf(false, true, false));
  EXPECT_TRUE(constrainKeyOf(false, true, true));
  EXPECT_TRUE(centerKeyOf(false, true, false));
  EXPECT_TRUE(centerKeyOf(true, false, true));
  EXPECT_FALSE(centerKeyOf(true, false, false));
}

}  // namespace
}  // namespace vg
