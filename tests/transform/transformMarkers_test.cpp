// Marker hit tests, the command for a marker and the modifier keys, and moving the anchor.
#include <gtest/gtest.h>

#include "transform/selectTransform.h"

namespace vg {
namespace {

// A 100 x 100 frame at the origin on a 400 x 400 paper.
struct MarkerSquare : ::testing::Test {
  TSelectTransform t{nullptr, nullptr, 0};
  void SetUp() override {
    ASSERT_TRUE(t.setFirstParam({0, 0, 100, 100}, ttLayerImage, {400, 400}, mmAnisotropic));
  }
  eMarkerType hit(TPointF p, Single d) {
    t.setMarkerTypeInPos(p, d);
    return t.markerTypeNow();
  }
};

TEST_F(MarkerSquare, HitOrderAndDistance) {
  EXPECT_EQ(hit({95, 95}, 5), mtBottomRight);
  EXPECT_EQ(hit({105, 100}, 5), mtOuterBoundary);  // the square is open on the high side
  EXPECT_EQ(hit({104.9f, 104.9f}, 5), mtBottomRight);
  EXPECT_EQ(hit({50, 50}, 5), mtAnchor);  // the anchor before the centre
  EXPECT_EQ(hit({30, 30}, 5), mtInnerBoundary);
  EXPECT_EQ(hit({-30, 30}, 5), mtOuterBoundary);
  EXPECT_EQ(hit({100, 50}, 0), mtRight);  // distance 0: equality only
  EXPECT_EQ(hit({100.5f, 50}, 0), mtOuterBoundary);
  // The anchor on a corner: the anchor wins; two corners in reach: the earlier one.
  t.MoveAnchor({100, 0});
  EXPECT_EQ(hit({99, 1}, 5), mtAnchor);
  t.setTransformPoints({0, 0}, {4, 0}, {100, 100}, {0, 100});
  EXPECT_EQ(hit({3, 1}, 5), mtTopLeft);
}

TEST_F(MarkerSquare, CommandsByModeClassAndKeys) {
  struct Case {
    TPointF at;
    eTransformMode mode;
    Byte shift;
    bool force;
    eTransformCommand want;
  } cases[] = {
      {{100, 100}, tmScale, csShift, false, tcScaleProportionally},
      {{100, 100}, tmScale, csNone, true, tcScaleProportionally},
      {{100, 100}, tmFreeTransform, csCtrl, true, tcDistort},
      {{50, 0}, tmFreeTransform, csShift, true, tcScaleProportionally},
      {{100, 100}, tmSkew, csAlt, false, tcSkewSymmetry},
      {{100, 50}, tmDistort, csShiftAlt, false, tcSkewAnchor},
      {{52, 52}, tmDistort, csShift, false, tcAnchor},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(t.setTransformMode(c.mode));
    t.setForceScaleProportionally(c.force);
    t.setMarkerTypeInPos(c.at, 5);
    EXPECT_EQ(t.GetTransformCommand(c.shift), c.want) << c.at.x << "," << c.at.y;
  }
  // Inside and outside drags in every mode.
  t.setForceScaleProportionally(false);
  for (Integer m = 0; m < kTransformModeCount; ++m) {
    ASSERT_TRUE(t.setTransformMode(Byte(m)));
    t.setMarkerTypeInPos({30, 30}, 5);
    EXPECT_EQ(t.GetTransformCommand(csNone), tcMove);
    EXPECT_EQ(t.GetTransformCommand(csShift), tcMoveOneSide);
    EXPECT_EQ(t.GetTransformCommand(csShiftCtrlAlt), tcMoveOneSide);
    t.setMarkerTypeInPos({200, 30}, 5);
    const bool rotates = m == tmRotate || m == tmFreeTransform;
    EXPECT_EQ(t.GetTransformCommand(csCtrl), rotates ? tcRotate : tcDoNothing) << m;
  }
}

TEST_F(MarkerSquare, SkewSymmetryLeavesTheFrame) {
  ASSERT_TRUE(t.setTransformMode(tmSkew));
  t.setMarkerTypeInPos({100, 100}, 5);
  t.SetTransformCommand(csAlt);
  ASSERT_EQ(t.transformCommand(), tcSkewSymmetry);
  const TStdTransformPoints before = t.ViewMarkerPoints();
  t.dragStart({100, 100});
  t.transform({130, 120});
  t.dragEnd();
  EXPECT_EQ(t.ViewMarkerPoints(), before);
}

TEST_F(MarkerSquare, MoveAnchorSnapsToNearMarkers) {
  t.MoveAnchor({97, 2});
  EXPECT_EQ(t.getViewMarkerPoint(mtAnchor), (TPointF{100, 0}));
  t.setMarkerTypeInPos({20, 20}, 1);
  t.setTransformOfs({3, 4});  // the anchor on mtTopRight follows that marker
  EXPECT_EQ(t.getViewMarkerPoint(mtAnchor), (TPointF{103, 4}));
  t.MoveAnchor({50 + 3 + 3, 50 + 4});
  EXPECT_EQ(t.getViewMarkerPoint(mtAnchor), t.getViewMarkerPoint(mtCenter));
  t.setTransformOfs({1, 0});  // on the centre and not moved: follows the centre
  EXPECT_EQ(t.getViewMarkerPoint(mtAnchor), t.getViewMarkerPoint(mtCenter));
  t.MoveAnchor({250, 250});  // nothing near: stays there
  t.setTransformOfs({1, 0});
  EXPECT_EQ(t.getViewMarkerPoint(mtAnchor), (TPointF{250, 250}));
}

TEST_F(MarkerSquare, AnglesAndInsideTest) {
  Single a;
  t.getAngle(a, {50, 150});
  EXPECT_FLOAT_EQ(a, 1.5707964f);
  EXPECT_TRUE(t.getCurAngle(mtTopRight, mtTopLeft, a));
  EXPECT_FLOAT_EQ(a, -0.0f);
  t.setTransformPoints({0, 0}, {100, 20}, {90, 100}, {10, 80});
  EXPECT_TRUE(t.isInsideQuad({50, 50}));
  EXPECT_TRUE(t.isInsideQuad({98, 25}));
  EXPECT_FALSE(t.isInsideQuad({50, 5}));
  EXPECT_FALSE(t.isInsideQuad({120, 50}));
}

}  // namespace
}  // namespace vg
