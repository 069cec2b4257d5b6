// Snapping through a hosted window: circle-ruler strokes through the ring's seam both ways, the
// stroke begun by the paint level's own begin, the grid target with the grid hidden, strokes
// under a perspective ruler that never move far enough, a two-direction parallel ruler keeping
// its first direction, and figures that fail part-way.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/paper.h"
#include "drawwindow/figureTools.h"
#include "inputFixture.h"
#include "platform/platform.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/rulerMngr.h"
#include "support/hooks.h"

namespace vg {
namespace {

// Records the strokes that reach the document. The two kinds of begin get different names, begin4
// and begin6, so that a test can tell which one the paint level chose; adds and ends are logged
// alike for both kinds.
struct SnapStrokeLog final : IStrokeDocument {
  struct Call {
    std::string what;
    Single x, y, p;
  };
  ePaintLevel level = PAINT_LEVEL_kX6;
  bool throwAtLayer = false, throwAtAdd = false;
  std::vector<Call> calls;
  ePaintLevel paintLevel() const override { return level; }
  Integer activeLayer() const override {
    if (throwAtLayer) throw std::runtime_error("layer");
    return 0;
  }
  void strokeBeginOlder(TStroke*, Single x, Single y, Single p) override {
    calls.push_back({"begin4", x, y, p});
  }
  void strokeAddOlder(TStroke*, Single x, Single y, Single p) override {
    calls.push_back({"add", x, y, p});
  }
  void strokeEndOlder(TStroke*, sBox& b) override {
    // An end has no position and is logged with zeros, so checks on coordinates have to leave it
    // out.
    calls.push_back({"end", 0, 0, 0});
    b = {};
  }
  void strokeBegin6(TStroke*, TStrokePacket& k) override {
    calls.push_back({"begin6", Single{k.x}, Single{k.y}, Single{k.pressure}});
  }
  void strokeAdd6(TStroke*, TStrokePacket& k) override {
    if (throwAtAdd) throw std::runtime_error("add");
    calls.push_back({"add", Single{k.x}, Single{k.y}, Single{k.pressure}});
  }
  void strokeEnd6(TStroke*, sBox& b) override {
    calls.push_back({"end", 0, 0, 0});
    b = {};
  }
  void lastUpdateBox(const TStroke*, sBox& b) const override { b = {}; }
  void setInterpolate(bool) override {}
  bool switchPaintLevel(Integer) override { return true; }
  void setBrushParam(const TBrushParam&) override {}
  void setBrushColor(sBGRA, sBGRA) override {}
};

struct SnapWindow {
  // The hooks are the first member, so they are in place before the window is constructed and are
  // taken down after it is destroyed. The two ruler entries are copied from the global hooks into
  // h once installRulerListFactory has run.
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    installRulerListFactory();
    h.createRulerList = platform::hooks().createRulerList;
    h.rulerOperations = platform::hooks().rulerOperations;
    h.showWarning = [](std::u16string_view) {};
  }};
  test::Window t{300, 240};
  SnapStrokeLog doc;
  explicit SnapWindow(TToolSubKind ATool = tskDrawLocus) {
    t.palette.sub = ATool;
    t.in().setTools(nullptr);
    // The handlers are refreshed after the tool is set, so that the choice is made for ATool.
    t.in().updateEventProcs(false);
    t.in().setStrokeDocument(&doc);
  }
  // The document is declared after the window and so is destroyed before it; the input has to drop
  // its pointer first.
  ~SnapWindow() { t.in().setStrokeDocument(nullptr); }
  TDrawInput& in() { return t.in(); }
  TPaper& paper() { return *t.w->Paper(); }
  TPoint view(TPointF p) {
    const TPointF v = t.w->geometry().PaperPos2ViewPos(p, 0);
    // Rounding to whole view pixels moves a point by up to half a pixel on either axis, so the
    // generated points lie near the ring and not exactly on it.
    return {Integer(std::lround(v.x)), Integer(std::lround(v.y))};
  }
};

// A circle ruler and the view points of its ring at the given angles (degrees).
std::vector<TPoint> ringPath(SnapWindow& s, const TCircleRulerData& c, Single from, Single to,
                             Single step) {
  const SCircleRulerData& d = c.data();
  std::vector<TPoint> pts;
  // The sign lets one loop run either way with both ends included. From 20 to -20 by 2, dir is -1
  // and dir * (to - a) falls from 40 to 0, which gives 21 points.
  const Single dir = to > from ? 1.0f : -1.0f;
  for (Single a = from; dir * (to - a) >= 0; a += dir * step) {
    const double t = a * M_PI / 180.0;
    const double x = d.radius.x * std::cos(t), y = d.radius.y * std::sin(t);
    const double ca = std::cos(d.angle), sa = std::sin(d.angle);
    // The point on the unrotated ellipse is turned by the ruler's angle and then moved to its
    // centre, all in paper coordinates, before it is converted to the view.
    pts.push_back(s.view({static_cast<Single>(d.ctrlCenter.pos.x + x * ca - y * sa),
                          static_cast<Single>(d.ctrlCenter.pos.y + x * sa + y * ca)}));
  }
  return pts;
}

void strokeThrough(SnapWindow& s, const std::vector<TPoint>& pts) {
  s.in().FormMouseDown(mbLeft, ssLeft, pts.front().x, pts.front().y);
  // The last point is sent twice, as a move and again as the release.
  for (std::size_t i = 1; i < pts.size(); ++i) s.in().FormMouseMove(ssLeft, pts[i].x, pts[i].y);
  s.in().FormMouseUp(mbLeft, ssLeft, pts.back().x, pts.back().y);
}

TEST(WindowSnap, CircleStrokeCrossesTheSeamBothWays) {
  for (const bool clockwise : {true, false}) {
    SnapWindow s;
    ASSERT_TRUE(s.t.w->createCircleRuler());
    auto& c = static_cast<TCircleRulerData&>(*s.paper().getActiveRulerData());
    ASSERT_TRUE(s.in().canSnapRuler());
    // Both paths pass through angle 0 of the ring: 340 to 380 crosses it with rising angles, 20 to
    // -20 with falling ones.
    const std::vector<TPoint> path =
        clockwise ? ringPath(s, c, 340, 380, 2) : ringPath(s, c, 20, -20, 2);
    strokeThrough(s, path);
    const auto& calls = s.doc.calls;
    // The count also covers the fixed indexes used further down, such as calls[3].
    ASSERT_GT(calls.size(), 20u) << clockwise;
    EXPECT_EQ(calls.front().what, "begin6");
    EXPECT_EQ(calls.back().what, "end");
    const Single r = std::max(c.data().radius.x, c.data().radius.y);
    // This is the length of one of 1024 equal parts of the ring. A radius of 163 gives about 1,
    // and so a limit of about 2.5 for the widest gap below.
    const Single ringStep = 2 * 3.14159265f * r / 1024;
    Single widest = 0;
    // Starting at 2 leaves out the gap between the begin and the first add, and stopping one short
    // leaves out the end, whose zero coordinates would look like a huge jump.
    for (std::size_t i = 2; i + 1 < calls.size(); ++i) {
      ASSERT_EQ(calls[i].what, "add");
      widest =
          std::max(widest, std::hypot(calls[i].x - calls[i - 1].x, calls[i].y - calls[i - 1].y));
      EXPECT_GE(calls[i].p, 0.0f);
      EXPECT_LE(calls[i].p, 1.0f);
    }
    EXPECT_LE(widest, 2 * ringStep + 0.5f) << clockwise;
    // The pressure ramps up from the begin's 0 over the first arc.
    EXPECT_EQ(calls.front().p, 0.0f);
    EXPECT_GT(calls[3].p, calls[1].p);
  }
}

TEST(WindowSnap, CircleStrokeBeginsWithThePaintLevelsBegin) {
  SnapWindow s;
  s.doc.level = PAINT_LEVEL_kX4;
  ASSERT_TRUE(s.t.w->createCircleRuler());
  auto& c = static_cast<TCircleRulerData&>(*s.paper().getActiveRulerData());
  // Angles from 10 to 60 stay clear of the seam, so this test depends on the choice of begin
  // alone.
  strokeThrough(s, ringPath(s, c, 10, 60, 3));
  ASSERT_FALSE(s.doc.calls.empty());
  EXPECT_EQ(s.doc.calls.front().what, "begin4");
  for (const auto& k : s.doc.calls) EXPECT_NE(k.what, "begin6");
}

TEST(WindowSnap, GridTargetWithTheGridHiddenSnapsNothing) {
  SnapWindow s;
  s.in().setSnapGrid(true);
  // The snap target stays chosen while the grid is hidden; showing the grid again is enough to
  // make it count.
  s.in().FGridVisible = false;
  EXPECT_FALSE(s.in().canSnapGrid());
  EXPECT_FALSE(s.in().canSnap());
  s.in().FGridVisible = true;
  EXPECT_TRUE(s.in().canSnapGrid());
  s.in().setSnapGrid(true);  // choosing it again keeps it
  EXPECT_TRUE(s.in().isSnapGrid());
  // Unlike setSnapGrid, which may be repeated without effect, changeSnap drops the grid target and
  // clears the window's stSnap state.
  s.in().changeSnap();
  EXPECT_FALSE(s.in().canSnapGrid());
  EXPECT_FALSE(hasState(*s.t.w, stSnap));
}

TEST(WindowSnap, PerspectiveStrokeShorterThanTenViewPixelsPaintsNothing) {
  SnapWindow s;
  ASSERT_TRUE(s.t.w->createTwoPointPers());
  ASSERT_TRUE(s.in().canSnapRuler());
  // The farthest point, (107, 106), is 7 and 6 pixels from the press, about 9.2 in all, so the
  // stroke never gets going. In the second path the first move is already 10 and 4 away, about
  // 10.8.
  strokeThrough(s, {{100, 100}, {103, 102}, {106, 104}, {107, 106}});
  EXPECT_TRUE(s.doc.calls.empty());
  strokeThrough(s, {{100, 100}, {110, 104}, {130, 110}, {150, 112}});
  EXPECT_FALSE(s.doc.calls.empty());
}

TEST(WindowSnap, ParallelStrokeKeepsItsFirstDirection) {
  SnapWindow s;
  ASSERT_TRUE(s.t.w->createParallelRuler());
  auto& p = static_cast<TParallelData&>(*s.paper().getActiveRulerData());
  p.setSnapWay(proWay2, false);
  p.setSnapWay(proWay2, true);
  ASSERT_TRUE(s.in().canSnapRuler());
  // Along the ruler first, then straight across it: the points stay on the first line.
  strokeThrough(s, {{60, 100}, {75, 101}, {90, 100}, {100, 100}, {100, 130}, {100, 160}});
  ASSERT_GT(s.doc.calls.size(), 3u);
  const Single y0 = s.doc.calls.front().y;
  for (const auto& k : s.doc.calls) {
    if (k.what != "end") {
      EXPECT_NEAR(k.y, y0, 1.5f);
    }
  }
}

TEST(WindowSnap, AFigureFailingEndsOnlyABegunStroke) {
  {
    SnapWindow s(tskDrawRectangle);
    // Asking for the active layer throws before a begin has reached the document, so the figure
    // reports false, the caption gets no modified mark and there is no stroke to close.
    s.doc.throwAtLayer = true;  // before the first packet
    s.t.w->setModified(false);
    TPoint p1{120, 90};
    EXPECT_FALSE(eventDrawExecute(s.in(), {40, 40}, p1, DRAWMODE_LINE, true));
    EXPECT_EQ(s.t.w->caption().find(" *"), std::string::npos);
    EXPECT_FALSE(s.in().strokes().isStrokingNow());
  }
  {
    SnapWindow s(tskDrawMultiLine);
    s.in().FormMouseDown(mbLeft, ssLeft, 40, 40);
    s.in().FormMouseUp(mbLeft, ssLeft, 40, 40);
    s.in().FormMouseMove(0, 120, 90);
    // Here the begin goes through and the next add throws. The figure then counts as drawn: it
    // returns true, the window is marked modified, and the open stroke still gets its end.
    s.doc.throwAtAdd = true;  // after the first packet
    s.t.w->setModified(false);
    TPoint p1{120, 90};
    EXPECT_TRUE(eventDrawExecute(s.in(), {40, 40}, p1, DRAWMODE_POLYLINE, true));
    EXPECT_NE(s.t.w->caption().find(" *"), std::string::npos);
    EXPECT_FALSE(s.in().strokes().isStrokingNow());
    ASSERT_FALSE(s.doc.calls.empty());
    EXPECT_EQ(s.doc.calls.back().what, "end");
  }
}

}  // namespace
}  // namespace vg
