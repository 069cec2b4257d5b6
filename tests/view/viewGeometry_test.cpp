/*
 * Exercises zoom steps, pyramid levels, coordinate conversion, centre clamping and scroll bar
 * setup of a 2D paper view with GoogleTest. Each test builds its own TViewGeometry, sets sizes,
 * scale and angle, then checks the results against worked numbers or an independent floating-point
 * calculation. Scale 36000 means 100 %, each level halves the image, and the view centre is held
 * in 1/32768 of a pixel of the current level. randomView supplies three of the tests with varied
 * views from fixed seeds, so a failing case repeats on the next run.
 */
#include "view/viewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vg {
namespace {

TEST(ViewZoom, TableSteps) {
  struct Row {
    Integer from, up, down;
  };
  // A value between entries moves to the nearest entry on the requested side: 36001 goes up to
  // 48000 and down to 36000. Past either end, the step leading further out leaves the value alone,
  // so 5 stays 5 going down but rises to 1125.
  const Row rows[] = {
      {1200, 1500, 1125},          {1152000, 1152000, 864000}, {1125, 1500, 1125},
      {36001, 48000, 36000},       {36000, 48000, 27000},      {5, 1125, 5},
      {2000000, 2000000, 1152000},
  };
  for (const Row& r : rows) {
    // Two copies, because both step functions change their argument in place.
    Integer u = r.from, d = r.from;
    zoomStepUp(u);
    zoomStepDown(d);
    EXPECT_EQ(u, r.up) << r.from;
    EXPECT_EQ(d, r.down) << r.from;
  }
}

TEST(ViewZoom, LevelsAndLevelZooms) {
  struct Row {
    Integer scale, level;
    Single z;
  };
  // The level is the deepest one whose full scale, 36000 halved once per level, still covers the
  // requested scale. So 18000 is level 1 at zoom 1, while 18001 falls back to level 0 and is
  // shrunk. Level 4 is the last, which is why 1125 is drawn from it at 0.5 instead of from a
  // smaller image.
  const Row rows[] = {{18000, 1, 1.0f}, {24000, 0, 24000 / 36000.0f}, {2250, 4, 1.0f},
                      {1125, 4, 0.5f},  {18001, 0, 18001 / 36000.0f}, {9001, 1, 9001 / 18000.0f},
                      {9000, 2, 1.0f},  {4501, 2, 4501 / 9000.0f},    {4500, 3, 1.0f},
                      {72000, 0, 2.0f}, {1152000, 0, 32.0f}};
  for (const Row& r : rows) {
    TViewGeometry g;
    g.ChangeZoom(r.scale);
    EXPECT_EQ(g.GetImageIndex(), r.level) << r.scale;
    EXPECT_FLOAT_EQ(g.GetZoomLevel(g.GetImageIndex()), r.z) << r.scale;
  }
  // Never a fifth level.
  for (Integer s = 1; s < 3000; s += 7) EXPECT_LE(imageIndexForScale(s), 4);
}

TEST(ViewZoom, ChangeZoomClampsAndLimitsStop) {
  TViewGeometry g;
  g.ChangeZoom(5);
  EXPECT_EQ(g.FViewScale, 1125);
  EXPECT_FALSE(g.ZoomOut(0, 0));
  EXPECT_EQ(g.FViewScale, 1125);
  g.ChangeZoom(2000000);
  EXPECT_EQ(g.FViewScale, 1152000);
  EXPECT_FALSE(g.ZoomIn(0, 0));
  EXPECT_EQ(g.FViewScale, 1152000);
}

TEST(ViewZoom, FitToWindow) {
  TViewGeometry g;
  g.FViewportSize = {824, 624};
  g.FPaperSize = {1000, 1000};
  // The fit leaves 24 pixels free in each direction: 800/1000 and 600/1000, and the smaller ratio
  // wins, 0.6 * 36000 = 21600.
  EXPECT_EQ(g.ZoomAutoScale(false), 21600);
  EXPECT_EQ(g.ZoomAutoScale(true), 21600);
  g.FPaperSize = {100, 100};
  EXPECT_EQ(g.ZoomAutoScale(false), 36000);  // never enlarged without zin
  EXPECT_EQ(g.ZoomAutoScale(true), 36000 * 600 / 100);
  g.FPaperSize = {0, 100};
  EXPECT_FALSE(g.ZoomAutoScale(true).has_value());
  // Turned a quarter, the paper's sides swap.
  g.FPaperSize = {2000, 500};
  g.SetViewDegree(90);
  // Height now limits: 600/2000 gives 10800. Without the swap, the width would give 800/2000, or
  // 14400.
  EXPECT_EQ(g.ZoomAutoScale(true), 36000 * 600 / 2000);
  // With a margin of 80 the fit of a 1000 x 1000 paper in 824 x 624 is 544/1000.
  g.SetViewDegree(0);
  g.FPaperSize = {1000, 1000};
  g.ChangeZoom(19584);
  EXPECT_FALSE(g.CanZoomAuto());
  g.ChangeZoom(21600);
  EXPECT_TRUE(g.CanZoomAuto());
}

TEST(ViewZoom, QuarterTurnsAreExact) {
  TViewGeometry g;
  const Single degrees[] = {0, 90, 180, 270, -90, 360};
  for (Single d : degrees) {
    g.SetViewDegree(d);
    // Compared exactly on purpose: sine and cosine taken from a rounded radian angle would leave a
    // tiny non-zero remainder at 90 degrees.
    EXPECT_TRUE(g.FViewSin == 0 || g.FViewCos == 0) << d;
    EXPECT_EQ(std::fabs(g.FViewSin) + std::fabs(g.FViewCos), 1.0f) << d;
  }
  g.SetViewDegree(30);
  EXPECT_NEAR(g.FViewSin, 0.5f, 1e-6);
  EXPECT_EQ(g.FShiftSin, static_cast<Integer>(g.FViewSin * 32768.0));
}

// Random views: zoom from the table, any angle, flip, odd and even viewports.
TViewGeometry randomView(std::mt19937& rng) {
  TViewGeometry g;
  // The order of the rng calls fixes which views a seed yields; adding or moving one changes every
  // later case.
  g.FPaperSize = {static_cast<Integer>(rng() % 3000 + 1), static_cast<Integer>(rng() % 3000 + 1)};
  g.FViewportSize = {static_cast<Integer>(rng() % 900 + 100),
                     static_cast<Integer>(rng() % 700 + 100)};
  g.ChangeZoom(kZoomTable[rng() % kZoomTable.size()]);
  g.SetViewDegree(static_cast<Single>(rng() % 3600) / 10.0f - 180.0f);
  g.SetViewFlipHorizontal(rng() % 2 == 0);
  g.MoveToCenter();
  // Cast before subtracting, since rng() is unsigned and would wrap below zero. The shift is at
  // most about 3 level pixels (100000 / 32768).
  g.FViewCenter.x += static_cast<Integer>(rng() % 200000) - 100000;
  g.FViewCenter.y += static_cast<Integer>(rng() % 200000) - 100000;
  return g;
}

TEST(ViewConversion, CentreToPaperAndBackWithinAPixel) {
  std::mt19937 rng(7);
  for (int n = 0; n < 400; ++n) {
    const TViewGeometry g = randomView(rng);
    const TPoint c{g.FViewportSize.x / 2, g.FViewportSize.y / 2};
    for (Integer level = 0; level < 5; ++level) {
      const TPointF p = g.ViewPos2PaperPos(c, level);
      const TPointF back = g.PaperPos2ViewPos(p, level);
      EXPECT_NEAR(back.x, c.x, 1.0) << n;
      EXPECT_NEAR(back.y, c.y, 1.0) << n;
    }
    // Any point near the centre, through the integer overloads.
    const TPoint q{c.x + static_cast<Integer>(rng() % 41) - 20,
                   c.y + static_cast<Integer>(rng() % 41) - 20};
    const TPointF pf = g.ViewPos2PaperPos(q, g.GetImageIndex());
    const TPointF qf = g.PaperPos2ViewPos(pf, g.GetImageIndex());
    EXPECT_NEAR(qf.x, q.x, 1.0);
    EXPECT_NEAR(qf.y, q.y, 1.0);
    // Points left of or above the paper have negative coordinates, where floor and a plain cast
    // differ: -0.3 must become -1, not 0.
    const TPoint fl = g.ViewPos2PaperPosFloor(q, 0);
    const TPointF f0 = g.ViewPos2PaperPos(q, 0);
    EXPECT_EQ(fl.x, static_cast<Integer>(std::floor(f0.x)));
  }
}

TEST(ViewConversion, PointUnderTheCursorSurvivesZoomSteps) {
  std::mt19937 rng(11);
  for (int n = 0; n < 300; ++n) {
    TViewGeometry g = randomView(rng);
    const TPoint cur{static_cast<Integer>(rng() % g.FViewportSize.x),
                     static_cast<Integer>(rng() % g.FViewportSize.y)};
    // Both readings use level 0, so they stay comparable even when the step switches the drawn
    // level.
    const TPointF before = g.ViewPos2PaperPos(cur, 0);
    const bool in = rng() % 2 == 0;
    // At the end of the table the step returns false and there is nothing to compare.
    if (!(in ? g.ZoomIn(cur.x, cur.y) : g.ZoomOut(cur.x, cur.y))) continue;
    const TPointF after = g.ViewPos2PaperPos(cur, 0);
    // Within a view pixel of the coarser of the two zooms.
    const double tol = 1.5 / std::min<double>(g.GetZoomLevel(), 1.0) + 1.0;
    EXPECT_NEAR(after.x, before.x, tol) << n;
    EXPECT_NEAR(after.y, before.y, tol) << n;
  }
}

TEST(ViewConversion, BoxesAreWidenedByFive) {
  TViewGeometry g;
  g.FViewportSize = {100, 80};
  g.FPaperSize = {200, 200};
  g.MoveToCenter();  // paper (100, 100) at view (50, 40)
  // The view covers paper from (50, 60) with size 100 x 80; five more on each side gives (45, 55)
  // and 110 x 90.
  EXPECT_EQ(g.ViewBox2PaperBox({0, 0, 100, 80}, 0), (sBox{45, 55, 110, 90}));
  EXPECT_EQ(g.PaperBox2ViewBox({50, 60, 100, 80}, 0), (sBox{-5, -5, 110, 90}));
  // Level 1 halves.
  EXPECT_EQ(g.ViewBox2PaperBox({0, 0, 100, 80}, 1), (sBox{20, 25, 60, 50}));
}

TEST(ViewClamp, AFarCentreIsPulledBackToTheBound) {
  std::mt19937 rng(3);
  for (int n = 0; n < 200; ++n) {
    TViewGeometry g = randomView(rng);
    // About 6100 level pixels, further than the largest paper and viewport from randomView can
    // allow, so the clamp has to act at any angle.
    g.FViewCenter.x += (rng() % 2 ? 1 : -1) * 200000000;
    g.clampViewCenter();
    // Offset from the image centre along the view's axes, against the bound.
    const sSize m = g.levelSize();
    const double s = g.FViewSin, c = g.FViewCos;
    const double G = g.FViewCenter.x - m.x * 16384.0, K = g.FViewCenter.y - m.y * 16384.0;
    const double I = G * c + K * s, J = -G * s + K * c;
    // Half the width of the rotated image's bounding box, found as the larger reach of its two
    // diagonals.
    const double ex = std::max(std::fabs((m.x / 2) * c - (m.y / 2) * s),
                               std::fabs((m.x / 2) * c + (m.y / 2) * s));
    const double z = g.GetZoomLevel(g.GetImageIndex());
    const double Fx = (ex + (g.FViewportSize.x / 2) / z) * 32768.0;
    const double ey = std::max(std::fabs((m.x / 2) * s + (m.y / 2) * c),
                               std::fabs((m.x / 2) * s - (m.y / 2) * c));
    const double Fy = (ey + (g.FViewportSize.y / 2) / z) * 32768.0;
    // Inside the bound, and on its edge: the rotated image just reaches the viewport.
    // (Single sines: turning back and forth is exact only to a few units in 10^7.)
    const double tx = 2.0 + 1e-6 * Fx, ty = 2.0 + 1e-6 * Fy;
    EXPECT_LE(std::fabs(I), Fx + tx) << n;
    EXPECT_LE(std::fabs(J), Fy + ty) << n;
    // At least one axis must sit on its bound; without this check, a clamp that jumped back to the
    // image centre would pass too.
    EXPECT_TRUE(std::fabs(std::fabs(I) - Fx) <= tx || std::fabs(std::fabs(J) - Fy) <= ty) << n;
  }
  // A centre inside the bound stays.
  TViewGeometry g;
  g.FPaperSize = {100, 100};
  g.FViewportSize = {50, 50};
  // The offset from the centre is about 1.63 million units, within the bound of (50 + 25) * 32768
  // = 2457600.
  g.FViewCenter = {12345, 54321};
  g.clampViewCenter();
  EXPECT_EQ(g.FViewCenter, (TPoint{12345, 54321}));
}

TEST(ViewCentre, SimpleScalesSnapToWholeLevelPixels) {
  TViewGeometry g;
  g.FPaperSize = {301, 201};
  g.ChangeZoom(18000);  // level 1, z = 1
  g.MoveToCenter();     // (301 << 13, 201 << 13), snapped to whole level pixels
  // 301 << 13 is 75.25 level pixels, cut to 75; 201 << 13 is 50.25, cut to 50.
  EXPECT_EQ(g.FViewCenter, (TPoint{(301 << 13) / 32768 * 32768, (201 << 13) / 32768 * 32768}));
  g.ChangeZoom(24000);  // not simple: untouched
  g.FViewCenter = {1000, -1000};
  g.adjustViewCenter();
  EXPECT_EQ(g.FViewCenter, (TPoint{1000, -1000}));
  g.ChangeZoom(72000);  // above 100 %: untouched
  g.adjustViewCenter();
  EXPECT_EQ(g.FViewCenter.x, 1000);
}

TEST(ViewZoom, ResetKeepsThePaperInsideAndShrinksTheMargin) {
  TViewGeometry g;
  g.FPaperSize = {100, 100};
  g.ChangeZoom(72000);  // 200 %, level 0
  g.FViewCenter = {-32768 * 10, 50 * 32768};
  g.ZoomReset();
  EXPECT_EQ(g.FViewScale, 36000);
  // x lies 10 pixels off the paper and that distance is halved, while y is on the paper and keeps
  // its place.
  EXPECT_EQ(g.FViewCenter, (TPoint{-32768 * 5, 50 * 32768}));
  g.ChangeZoom(18000);  // 50 %, level 1: centre in level-1 units
  const TPoint c = g.FViewCenter;
  g.ZoomReset();
  // Going from level 1 to level 0 doubles coordinates; for x the halving of the outside distance
  // cancels that.
  EXPECT_EQ(g.FViewCenter, (TPoint{c.x /* outside: c * 1.0 */, c.y * 2}));
}

TEST(ViewScrollBars, PositionAndRangeFollowTheView) {
  TViewGeometry g;
  g.FPaperSize = {400, 300};
  g.FViewportSize = {200, 100};
  g.MoveToCenter();
  const SViewportSetup s = g.viewportSetup({217, 117}, true, 17, 17);
  EXPECT_EQ(s.viewport, (sSize{200, 100}));
  EXPECT_EQ(s.horz.PageSize, 200);
  // The range is the paper plus one viewport on either side, so the paper can be scrolled just out
  // of sight.
  EXPECT_EQ(s.horz.Max, 400 + 400);
  EXPECT_EQ(s.horz.Position, 200 + 100);  // centred: (Max - Page) / 2
  EXPECT_EQ(s.vert.Max, 300 + 200);
  EXPECT_EQ(s.vert.Position, 150 + 50);
  EXPECT_EQ(s.horz.SmallChange, 20);
  // Moving the bar by 30 shifts the view by 30, limited at the end.
  EXPECT_EQ(TViewGeometry::scrollShift(s.horz, s.horz.Position + 30), 30);
  // The largest position is Max - PageSize = 600, so from 300 the shift stops at 300.
  EXPECT_EQ(TViewGeometry::scrollShift(s.horz, 100000),
            s.horz.Max - s.horz.PageSize - s.horz.Position);
  const SViewportSetup hidden = g.viewportSetup({217, 117}, false, 17, 17);
  EXPECT_EQ(hidden.viewport, (sSize{217, 117}));
  EXPECT_FALSE(hidden.barsVisible);
}

}  // namespace
}  // namespace vg
