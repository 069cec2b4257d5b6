// The geometry of the transform commands, the drag protocol, numeric edits, arrow keys and flips.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "transform/selectTransform.h"

namespace vg {
namespace {

// Drives a TSelectTransform through mouse drags, numeric edits, arrow moves and flips, and checks
// the points that come out. Square builds a fresh object before each test, and a test calls SetUp
// again when it needs an untouched frame halfway through. A drag sets the mode, finds the marker
// under the start point, derives the command from the keys and then sends positions between
// dragStart and dragEnd; the command depends on mode and marker, so that order has to be kept.
constexpr Single kPi = std::numbers::pi_v<Single>;

// A fresh 100 x 100 frame at the origin on a 400 x 400 paper for every SetUp.
struct Square : ::testing::Test {
  std::unique_ptr<TSelectTransform> obj;
  void SetUp() override {
    obj = std::make_unique<TSelectTransform>(nullptr, nullptr, 0);
    ASSERT_TRUE(obj->setFirstParam({0, 0, 100, 100}, ttLayerImage, {400, 400}, mmAnisotropic));
  }
  // Sets all point sets to the corners, as a finished drag leaves them.
  void setFrame(TPointF TL, TPointF TR, TPointF BR, TPointF BL) {
    obj->setTransformPoints(TL, TR, BR, BL);
    // The first call gives only the corners; this takes the whole set of kPointCount points, so
    // that the second call can store them all.
    const TStdTransformPoints p = obj->ViewMarkerPoints();
    obj->setTransformPoints(p.data(), kPointCount);
  }
  // One drag from `from` by the steps, with the command the mode and keys give.
  TSelectTransform& tt() { return *obj; }
  void drag(eTransformMode mode, Byte shift, TPointF from, std::initializer_list<TPointF> to) {
    ASSERT_TRUE(tt().setTransformMode(mode));
    tt().setMarkerTypeInPos(from, 5);
    tt().SetTransformCommand(shift);
    tt().dragStart(from);
    // Each step is a position on the paper, not a distance from the one before.
    for (TPointF p : to) tt().transform(p);
    tt().dragEnd();
  }
  void expectCorners(std::initializer_list<TPointF> want, Single tol = 1e-3f) {
    // The corners are listed clockwise from the top left. k has already moved on when a message is
    // printed, hence the k - 1.
    Integer k = 0;
    for (TPointF w : want) {
      const TPointF p = tt().getViewMarkerPoint(eMarkerType(k++));
      EXPECT_NEAR(p.x, w.x, tol) << "corner " << k - 1;
      EXPECT_NEAR(p.y, w.y, tol) << "corner " << k - 1;
    }
  }
};

TEST_F(Square, ScaleSlidesTheNeighboursDistortMovesOneCorner) {
  drag(tmScale, csNone, {100, 100}, {{150, 120}});
  expectCorners({{0, 0}, {150, 0}, {150, 120}, {0, 120}});
  EXPECT_EQ(tt().getViewMarkerPoint(mtCenter), (TPointF{75, 60}));
  EXPECT_FLOAT_EQ(tt().scaleW(), 150.0f);
  EXPECT_FLOAT_EQ(tt().scaleH(), 120.0f);
  EXPECT_FALSE(tt().isSimpleMove());
  SetUp();
  drag(tmDistort, csNone, {100, 100}, {{150, 120}});
  expectCorners({{0, 0}, {100, 0}, {150, 120}, {0, 100}});
}

TEST_F(Square, ScaleAnchorAboutTheCentre) {
  // The corner moves by 50 in x, and the left side moves the same distance the other way, so the
  // anchor at (50, 50) stays in the middle.
  drag(tmScale, csAlt, {100, 100}, {{150, 100}});
  ASSERT_EQ(tt().transformCommand(), tcScaleAnchor);
  expectCorners({{-50, 0}, {150, 0}, {150, 100}, {-50, 100}});
  EXPECT_EQ(tt().getViewMarkerPoint(mtAnchor), (TPointF{50, 50}));
}

TEST_F(Square, MoveAndMoveOneSide) {
  // The larger component wins and the other becomes 0; with equal sizes, as in (5, -5), the
  // vertical one is kept.
  struct Case {
    TPointF by, want;
  } cases[] = {{{7, -3}, {7, 0}}, {{3, -7}, {0, -7}}, {{5, -5}, {0, -5}}};
  for (const Case& c : cases) {
    SetUp();
    drag(tmScale, csShift, {30, 30}, {{30 + c.by.x, 30 + c.by.y}});
    ASSERT_EQ(tt().transformCommand(), tcMoveOneSide);
    expectCorners({c.want,
                   {100 + c.want.x, c.want.y},
                   {100 + c.want.x, 100 + c.want.y},
                   {c.want.x, 100 + c.want.y}});
    EXPECT_TRUE(tt().isSimpleMove());
  }
  SetUp();
  // The whole way is (3.7, 2.2), giving (3, 2). Cutting each step by itself would give (1, 0) and
  // (2, 1), or (3, 1) in total.
  drag(tmRotate, csNone, {30, 30}, {{31.5f, 30.9f}, {33.7f, 32.2f}});  // moves by Int of the sum
  expectCorners({{3, 2}, {103, 2}, {103, 102}, {3, 102}});
  EXPECT_EQ(tt().getViewMarkerPoint(mtAnchor), (TPointF{53, 52}));
}

TEST_F(Square, RotateDragWrapsTheFrameAngle) {
  std::vector<TPointF> path;
  // Small steps of 10 degrees take the angle past the half turn, so it has to wrap: 270 degrees is
  // reported as -90.
  for (Integer deg = 10; deg <= 270; deg += 10) {
    const Single a = Single(deg) * kPi / 180;
    path.push_back({50 + 100 * std::cos(a), 50 + 100 * std::sin(a)});
  }
  ASSERT_TRUE(tt().setTransformMode(tmRotate));
  tt().setMarkerTypeInPos({150, 50}, 5);
  tt().SetTransformCommand(csNone);
  ASSERT_EQ(tt().transformCommand(), tcRotate);
  tt().dragStart({150, 50});
  for (TPointF p : path) tt().transform(p);
  tt().dragEnd();
  EXPECT_NEAR(tt().frameAngle(), -kPi / 2, 1e-5);
  EXPECT_NEAR(tt().lastOptAngle(), -kPi / 2, 1e-5);
  // A quarter turn about the centre: the corners go round by one place.
  expectCorners({{0, 100}, {0, 0}, {100, 0}, {100, 100}}, 1e-3f);
  // The unrotated frame stays the square.
  EXPECT_EQ(tt().getTransformMarkerPoint(mtBottomRight), (TPointF{100, 100}));
}

TEST_F(Square, NearWholeCoordinatesSnap) {
  // 10.003 is near enough to a whole number to snap, while 10.005 is not and keeps its fraction
  // through the move.
  tt().setTransformPoints({10.003f, 0}, {100, 10.005f}, {100, 100}, {0, 100});
  drag(tmScale, csNone, {40, 40}, {{40, 41}});  // a move by (0, 1)
  EXPECT_EQ(tt().getViewMarkerPoint(mtTopLeft).x, 10.0f);
  EXPECT_FLOAT_EQ(tt().getViewMarkerPoint(mtTopRight).y, 11.005f);
}

TEST_F(Square, NumericScaleRotateAndAnchor) {
  // Scales are percentages of the original size, not of the current one: 200 gives sides of 200,
  // and the 150 that follows gives 150 and not 300.
  tt().changeTransformParam(tcScale, 200, 200, 0);
  expectCorners({{-50, -50}, {150, -50}, {150, 150}, {-50, 150}});
  tt().changeTransformParam(tcScale, 150, 150, 0);  // three quarters of the current size
  expectCorners({{-25, -25}, {125, -25}, {125, 125}, {-25, 125}});
  EXPECT_EQ(tt().scaleW(), 150.0f);
  tt().changeTransformParam(tcRotate, 0, 0, kPi / 2);
  EXPECT_NEAR(tt().frameAngle(), kPi / 2, 1e-6);
  expectCorners({{125, -25}, {125, 125}, {-25, 125}, {-25, -25}});
  tt().changeTransformParam(tcAnchor, 3, 4, 0);
  EXPECT_EQ(tt().getViewMarkerPoint(mtAnchor), (TPointF{3, 4}));
}

TEST_F(Square, NumericSkewLeansTheSides) {
  tt().changeTransformParam(tcSkew, 0, 0, 0);  // 0 and 0: nothing
  expectCorners({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  tt().setDistortionH(kPi / 4);
  // The lean comes from the angle set here, not from the arguments. At 45 degrees a height of 100
  // shifts the top by 50 and the bottom by -50, so the centre stays.
  tt().changeTransformParam(tcSkew, 0, 0, 0);
  expectCorners({{50, 0}, {150, 0}, {50, 100}, {-50, 100}});
  EXPECT_EQ(tt().getViewMarkerPoint(mtCenter), (TPointF{50, 50}));
  SetUp();
  tt().setDistortionV(kPi / 4);
  tt().changeTransformParam(tcSkew, 0, 0, 0);
  expectCorners({{0, 50}, {100, -50}, {100, 50}, {0, 150}});
  // A frame turned by a quarter skews along its own axes.
  SetUp();
  tt().changeTransformParam(tcRotate, 0, 0, kPi / 2);
  tt().setDistortionH(kPi / 4);
  tt().changeTransformParam(tcSkew, 0, 0, 0);
  expectCorners({{100, 50}, {100, 150}, {0, 50}, {0, -50}});
}

TEST_F(Square, ArrowMoveCarriesIntoTheNextDrag) {
  drag(tmScale, csNone, {100, 100}, {{150, 120}});
  const TStdTransformPoints before = tt().ViewMarkerPoints();
  tt().setTransformOfs({1, 0});
  for (Integer k = 0; k < kPointCount; ++k) {
    EXPECT_EQ(tt().getViewMarkerPoint(eMarkerType(k)).x, before[k].x + 1) << k;
    EXPECT_EQ(tt().getViewMarkerPoint(eMarkerType(k)).y, before[k].y) << k;
  }
  // These calls carry the offset over into the unrotated points as well, which the next check
  // reads.
  tt().dragEnd();
  tt().calcTransformParam();
  EXPECT_EQ(tt().getTransformMarkerPoint(mtTopLeft), (TPointF{1, 0}));
  drag(tmDistort, csNone, {151, 120}, {{152, 121}});
  expectCorners({{1, 0}, {151, 0}, {152, 121}, {1, 120}});
}

TEST_F(Square, FlipsKeepCornerNames) {
  // Only the corners change. The anchor stays at (50, 50), so the flips below map x to 100 - x and
  // y to 100 - y.
  tt().setTransformPoints({0, 0}, {100, 0}, {100, 50}, {0, 50});
  tt().flipHorizontal();
  expectCorners({{100, 0}, {0, 0}, {0, 50}, {100, 50}});
  EXPECT_EQ(tt().getTransformMarkerPoint(mtTopLeft), (TPointF{100, 0}));
  tt().flipVertical();  // about the anchor's Y, 50
  expectCorners({{100, 100}, {0, 100}, {0, 50}, {100, 50}});
  EXPECT_TRUE(tt().modifyOriginal());
}

// Intersection of line a-b with line c-d.
TPointF meet(TPointF a, TPointF b, TPointF c, TPointF d) {
  // Works in double. The divisor is 0 for parallel lines, so callers must pass lines that really
  // cross.
  const double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
  const double s = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / (d1x * d2y - d1y * d2x);
  return {Single(a.x + s * d1x), Single(a.y + s * d1y)};
}

TEST_F(Square, CornerScaleKeepsSidesTowardsTheVanishingPoints) {
  // No opposite sides are parallel here: top and bottom meet at (620, 100), left and right at
  // about (47.4, -136.8).
  setFrame({20, 0}, {80, 10}, {100, 100}, {0, 100});
  auto vps = [&] {
    const TPointF TL = tt().getViewMarkerPoint(mtTopLeft), TR = tt().getViewMarkerPoint(mtTopRight);
    const TPointF BL = tt().getViewMarkerPoint(mtBottomLeft),
                  BR = tt().getViewMarkerPoint(mtBottomRight);
    return std::make_pair(meet(TL, TR, BL, BR), meet(TR, BR, TL, BL));
  };
  const auto [v1, v2] = vps();
  drag(tmScale, csNone, {80, 10}, {{90, 4}});
  EXPECT_EQ(tt().getViewMarkerPoint(mtTopRight), (TPointF{90, 4}));
  EXPECT_EQ(tt().getViewMarkerPoint(mtBottomLeft), (TPointF{0, 100}));  // the opposite corner stays
  const auto [w1, w2] = vps();
  EXPECT_NEAR(w1.x, v1.x, 0.05);
  EXPECT_NEAR(w1.y, v1.y, 0.05);
  EXPECT_NEAR(w2.x, v2.x, 0.05);
  EXPECT_NEAR(w2.y, v2.y, 0.05);
}

}  // namespace
}  // namespace vg
