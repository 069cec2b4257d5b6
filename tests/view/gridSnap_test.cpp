// Grid snapping of strokes and points, the square constraint and the rectangle fill's corners.
#include "view/gridSnap.h"

#include <gtest/gtest.h>

namespace vg {
namespace {

SGridSnapView grid(Integer step) {
  SGridSnapView g;
  g.gridSize = {step, step};
  g.paper = {200, 200};
  g.zoom = 1;
  return g;
}

TEST(GridLock, NoPaintWithinTheDeadZoneThenOneLine) {
  TStrokeGridLock lock;
  const TPoint first{50, 50};
  lock.begin(first, {50, 50});
  TPointF P{52, 54};
  // (2, 4): 4 + 16 = 20 <= 24; (4, 2) likewise; (0, 5) = 25 is out.
  EXPECT_FALSE(lock.snap(P, {52, 54}, {52, 54}, grid(16), true, 0, false));
  EXPECT_FALSE(lock.snap(P, {54, 52}, {54, 52}, grid(16), true, 0, false));
  P = {58, 52};
  ASSERT_TRUE(lock.snap(P, {58, 52}, {58, 52}, grid(16), true, 0, false));
  EXPECT_EQ(P, (TPointF{58, 48}));  // horizontal motion: the line y = 48
  EXPECT_EQ(lock.FSnapY, 48);
  // The rest of the stroke keeps that line whatever the motion.
  P = {80, 90};
  ASSERT_TRUE(lock.snap(P, {80, 90}, {80, 90}, grid(16), true, 0, false));
  EXPECT_EQ(P, (TPointF{80, 48}));
  lock.end();
  EXPECT_FALSE(lock.isSnapping());
  EXPECT_FALSE(lock.locked());
}

TEST(GridLock, ThirtyDegreesIsHorizontalSixtyVertical) {
  const TPoint o{100, 100};
  // 30° and 60° below the horizontal (y grows downwards), and their mirrors.
  EXPECT_TRUE(snapAxisIsHorizontal(o, {186, 150}, 0, false));
  EXPECT_FALSE(snapAxisIsHorizontal(o, {150, 186}, 0, false));
  EXPECT_TRUE(snapAxisIsHorizontal(o, {14, 50}, 0, false));
  EXPECT_FALSE(snapAxisIsHorizontal(o, {50, 14}, 0, false));
  EXPECT_TRUE(snapAxisIsHorizontal(o, {14, 150}, 0, false));
  EXPECT_FALSE(snapAxisIsHorizontal(o, {150, 14}, 0, false));
  // A view turned by 90°: the screen's horizontal is the paper's vertical.
  EXPECT_FALSE(snapAxisIsHorizontal(o, {186, 100}, 1.5707964f, false));
  TStrokeGridLock lock;
  lock.begin(o, {100, 100});
  TPointF P{150, 186};
  ASSERT_TRUE(lock.snap(P, {150, 186}, {150, 186}, grid(16), true, 0, false));
  EXPECT_EQ(lock.FSnapX, 144);  // a vertical line
  EXPECT_EQ(P.x, 144.0f);
}

TEST(GridLock, BadGridSizesSnapNothing) {
  for (Integer step : {0, -3}) {
    TStrokeGridLock lock;
    lock.begin({10, 10}, {10, 10});
    TPointF P{37.5f, 41.25f};
    ASSERT_TRUE(lock.snap(P, {37.5f, 41.25f}, {40, 40}, grid(step), true, 0, false));
    EXPECT_EQ(P, (TPointF{37.5f, 41.25f})) << step;
    TPointF Q{37.5f, 41.25f};
    snapPointToGrid(Q, true, grid(step));
    EXPECT_EQ(Q, (TPointF{37.5f, 41.25f})) << step;
    snapPointToGrid(Q, false, grid(step));
    EXPECT_EQ(Q, (TPointF{37.5f, 41.25f})) << step;
  }
}

TEST(GridPoint, OneAxisAtAnyDistanceBothWithinThePull) {
  TPointF P{37, 58};  // 5 from x = 32, 6 from y = 64 (step 16)
  snapPointToGrid(P, false, grid(16));
  EXPECT_EQ(P, (TPointF{32, 58}));  // only the nearer line
  P = {33, 62};
  snapPointToGrid(P, true, grid(16));
  EXPECT_EQ(P, (TPointF{32, 64}));
  P = {40, 63};  // x is 8 away (beyond the pull of 4 or 5): only y snaps
  snapPointToGrid(P, true, grid(16));
  EXPECT_EQ(P, (TPointF{40, 64}));
}

TEST(GridPoint, NearestLineStaysOnThePaper) {
  EXPECT_EQ(nearestGridLine(7.9f, 16, 200), 0);
  EXPECT_EQ(nearestGridLine(8.5f, 16, 200), 16);
  EXPECT_EQ(nearestGridLine(-30, 16, 200), 0);
  EXPECT_EQ(nearestGridLine(1000, 16, 200), 224);  // limited to line 13, then the half-step rule
}

TEST(Figures, SquareAndRectangleCorners) {
  TPointF B{30, -5};
  constrainSquare({10, 10}, B);
  EXPECT_EQ(B, (TPointF{30, -10}));
  B = {4, 40};
  constrainSquare({10, 10}, B);
  EXPECT_EQ(B, (TPointF{-20, 40}));
  TPoint a, b;
  fillRectCorners({10.6f, 10.6f}, {20.4f, 20.4f}, a, b);
  EXPECT_EQ(a, (TPoint{10, 10}));
  EXPECT_EQ(b, (TPoint{20, 20}));  // the executor then takes one off the larger side: 19
  fillRectCorners({20.4f, 20.4f}, {10.6f, 10.6f}, a, b);
  EXPECT_EQ(a, (TPoint{21, 21}));
  EXPECT_EQ(b, (TPoint{11, 11}));
}

}  // namespace
}  // namespace vg
