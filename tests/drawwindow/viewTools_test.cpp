// The view tools: rotation steps and drags, the pen-size drag, auto-scroll, the zoom tool's
// inversions, centring and the mirror.
#include "drawwindow/viewTools.h"

#include <gtest/gtest.h>

#include <cmath>

#include "inputFixture.h"

namespace vg {
namespace {

using test::Window;

// Sums are folded by a full turn once they pass 180 either way: 170 + 30 = 200 becomes -160, and
// -170 - 30 = -200 becomes 160. The window step through doRotate has to fold the same way.
TEST(ViewTools, RotationStepsStayWithinAHalfTurn) {
  EXPECT_FLOAT_EQ(rotatedDegree(170, 30), -160);
  EXPECT_FLOAT_EQ(rotatedDegree(-170, -30), 160);
  EXPECT_FLOAT_EQ(rotatedDegree(10, 15), 25);
  Window t;
  t.w->SetViewDegree(170);
  doRotate(t.in(), 30);
  EXPECT_FLOAT_EQ(t.w->geometry().FViewDegree, -160);
}

// Screen y grows downwards, so a sweep from the right to a point below is -90 and over the top is
// positive; the mirrored flag negates it. The end (-100, -1) lies about 0.57 degrees short of the
// half turn, which the 0.6 tolerance admits and which keeps the sign unambiguous.
TEST(ViewTools, AHalfTurnSweepTurnsByHalfATurnMirroredTheOtherWay) {
  const Single a = sweptAngle({100, 0}, {-100, -1}, false);
  EXPECT_NEAR(a * 57.29578f, 180.0f, 0.6f);
  EXPECT_NEAR(sweptAngle({100, 0}, {0, 100}, false) * 57.29578f, -90.0f, 1e-3f);
  EXPECT_NEAR(sweptAngle({100, 0}, {0, 100}, true) * 57.29578f, 90.0f, 1e-3f);
  EXPECT_EQ(sweptAngle({100, 0}, {100, 0}, false), 0.0f);
}

TEST(ViewTools, RotationDragIsMeasuredFromThePress) {
  Window t;
  t.palette.sub = tskGrabberRotation;
  t.in().updateEventProcs(false);
  t.w->SetViewDegree(20);
  const sSize vp = t.w->geometry().FViewportSize;
  const TPoint c{vp.x / 2, vp.y / 2};
  t.in().FormMouseDown(mbLeft, ssLeft, c.x + 60, c.y);
  // An intermediate stop a quarter turn up. If each move added its whole sweep to the current
  // angle, the result would be about 20 + 90 + 179 instead of 20 + 179.
  t.in().FormMouseMove(ssLeft, c.x, c.y - 60);
  t.in().FormMouseMove(ssLeft, c.x - 60, c.y - 1);
  t.in().FormMouseUp(mbLeft, ssLeft, c.x - 60, c.y - 1);
  // 20 plus the half turn swept (the drag does not fold the angle into -180..180).
  EXPECT_NEAR(std::remainder(t.w->geometry().FViewDegree - 200.0f, 360.0f), 0.0f, 1.0f);
  EXPECT_EQ(t.w->FDrawWindowState & stateBit(stRotate), 0u);
}

TEST(ViewTools, PenSizeDrag) {
  // The three results fit distance / zoom * 100: 50 / 2 * 100 = 2500 and -3 / 0.5 * 100 = -600.
  EXPECT_EQ(penSizeDelta(50, 2.0f), 2500);
  EXPECT_EQ(penSizeDelta(0, 2.0f), 0);
  EXPECT_EQ(penSizeDelta(-3, 0.5f), -600);
  struct Palette final : IInputPalette {
    // -1 marks that no radius was set. The radius stays 10 whatever is set, so the expected value
    // below starts from 10.
    Single radius = 10, set = -1;
    Single GetSelectNibRadius() const override { return radius; }
    Single radiusSpan() const override { return 500; }
    void SetPenRadius(Single r) override { set = r; }
    TToolSubKind toolSubMode() const override { return tskChangePenSize; }
  } pal;
  // Declared after pal and so destroyed before it: the input is handed a pointer to pal, which has
  // to outlive the window.
  Window t;
  t.in().setPalette(&pal);
  t.in().updateEventProcs(false);
  t.w->ChangeZoom(2 * kZoom100, false);
  t.in().FormMouseDown(mbLeft, ssLeft, 40, 40);
  t.in().FormMouseMove(ssLeft, 40, 60);  // d = 0: nothing set
  EXPECT_EQ(pal.set, -1.0f);
  // 50 pixels to the right at double zoom give 2500; divided by the span of 500 that adds 5, so 15
  // is set.
  t.in().FormMouseMove(ssLeft, 90, 40);
  EXPECT_FLOAT_EQ(pal.set, 10.0f + 2500.0f / 500.0f);
  t.in().FormMouseUp(mbLeft, ssLeft, 90, 40);
}

TEST(ViewTools, AutoScrollSteps) {
  const sSize vp{200, 150};
  TPoint d;
  EXPECT_FALSE(calcAutoScrollDelta(vp, true, {100, 75}, d));
  // The same point scrolls in the next check, so the flag alone stops it here.
  EXPECT_FALSE(calcAutoScrollDelta(vp, false, {-3, 75}, d));
  ASSERT_TRUE(calcAutoScrollDelta(vp, true, {-3, 75}, d));
  EXPECT_EQ(d, (TPoint{64, 0}));  // 19 from the inner box, capped at 16
  ASSERT_TRUE(calcAutoScrollDelta(vp, true, {190, 140}, d));
  // The inner box is inset by 16 and its last inside pixel is (183, 133), so 190 and 140 are each
  // 7 beyond it; every pixel counts 4, and the sign is negative past the right and bottom edges.
  EXPECT_EQ(d, (TPoint{-4 * 7, -4 * 7}));
  // x = 15 is one pixel outside the inner box, while y = 16 is already inside and adds nothing.
  ASSERT_TRUE(calcAutoScrollDelta(vp, true, {15, 16}, d));
  EXPECT_EQ(d, (TPoint{4, 0}));
}

// The right button and Alt each reverse the tool's direction, Ctrl only with the old shortcuts on,
// and the hook state switches the modifier's reversal off.
TEST(ViewTools, ZoomToolInversions) {
  Window t;
  struct Row {
    TToolSubKind tool;
    bool right;
    TShiftState shift;
    bool hooked;
    bool oldShortCut;
    bool zoomIn;
  };
  const Row rows[] = {
      {tskZoomIn, false, 0, false, false, true},
      {tskZoomOut, false, 0, false, false, false},
      {tskZoomOut, true, 0, false, false, true},
      {tskZoomIn, false, ssAlt, false, false, false},
      {tskZoomIn, false, ssCtrl, false, false, true},
      {tskZoomIn, false, ssCtrl, false, true, false},
      {tskZoomIn, false, ssAlt, true, false, true},  // hooked: no modifier inversion
  };
  for (const Row& r : rows) {
    // Each row starts from 100 % again, because the result is read by comparing the scale with it.
    t.w->ChangeZoom(kZoom100, false);
    t.palette.sub = r.tool;
    t.in().profile().UseOldShortCut = r.oldShortCut;
    // The whole state is overwritten, so no bit of the former row carries over.
    t.w->FDrawWindowState =
        (r.right ? stateBit(stRBtn) : 0) | (r.hooked ? stateBit(stHookSysMode) : 0);
    const TPoint p{50, 50};
    zoomLDown(t.in(), r.shift, &p);
    EXPECT_EQ(t.w->geometry().FViewScale > kZoom100, r.zoomIn)
        << r.tool << " " << r.right << " " << r.shift << " " << r.hooked;
  }
  t.w->FDrawWindowState = 0;
}

TEST(ViewTools, CentringClampsAndMirrorTwiceRestores) {
  Window t(80, 60);
  t.w->ChangeZoom(4 * kZoom100, false);
  SetDisplayCenter(t.in(), 500, -20);  // clamped to (79, 0)
  const TPoint c = t.w->geometry().GetViewCenterPaperPos();
  EXPECT_NEAR(c.x, 79, 1);
  EXPECT_NEAR(c.y, 0, 1);
  // Moves the view off the clamped position first. The centre and the scroll position are then
  // compared exactly, so two reversals may not drift even by a rounding step.
  scrollViewBy(t.in(), 13, 0);
  const TPoint before = t.w->geometry().FViewCenter;
  const Integer bar = t.w->input().scrollPosition().x;
  dispatchReverse(t.in());
  EXPECT_TRUE(t.w->geometry().FViewFlipHorizontal);
  dispatchReverse(t.in());
  EXPECT_FALSE(t.w->geometry().FViewFlipHorizontal);
  EXPECT_EQ(t.w->geometry().FViewCenter, before);
  EXPECT_EQ(t.w->input().scrollPosition().x, bar);
}

TEST(ViewTools, HandToolWithoutMovementScrollsNothing) {
  Window t;
  t.w->ChangeZoom(4 * kZoom100, false);
  t.palette.sub = tskGrabberPosition;
  t.in().updateEventProcs(false);
  const TPoint before = t.w->geometry().FViewCenter;
  t.in().FormMouseDown(mbLeft, ssLeft, 40, 40);
  t.in().FormMouseMove(ssLeft, 40, 40);
  t.in().FormMouseUp(mbLeft, ssLeft, 40, 40);
  EXPECT_EQ(t.w->geometry().FViewCenter, before);
  // The counter-check: a drag of 10 pixels does move the centre, which shows that the hand tool
  // was really connected when the still drag left it alone.
  t.in().FormMouseDown(mbLeft, ssLeft, 40, 40);
  t.in().FormMouseMove(ssLeft, 30, 40);
  t.in().FormMouseUp(mbLeft, ssLeft, 30, 40);
  EXPECT_NE(t.w->geometry().FViewCenter, before);
}

}  // namespace
}  // namespace vg
