// The figure tools through a hosted window: the strokes a box, a curve, a polygon and a polyline
// send to the document (a logging stand-in), the multi-click protocol, Esc and Space, grid
// snapping, and the stroke switches restored afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawwindow/figureTools.h"
#include "inputFixture.h"

namespace vg {
namespace {

using test::Window;

// Stands in for the document and records what the figure tools send. It reports the X6 paint level
// and logs just the calls ending in 6; the Older ones are empty, so a stroke sent through them
// would leave the log bare and fail the tests.
struct FigureStrokeLog final : IStrokeDocument {
  // Positions are in paper coordinates; FigureWindow::view turns them back into view points for
  // comparison.
  struct Call {
    std::string what;
    Single x, y, p;
  };
  std::vector<Call> calls;
  // Kept apart from calls, so that interpolation switches don't disturb the sequence that kinds()
  // spells.
  std::vector<bool> interpolate;
  ePaintLevel paintLevel() const override { return PAINT_LEVEL_kX6; }
  Integer activeLayer() const override { return 0; }
  void strokeBeginOlder(TStroke*, Single, Single, Single) override {}
  void strokeAddOlder(TStroke*, Single, Single, Single) override {}
  void strokeEndOlder(TStroke*, sBox&) override {}
  void strokeBegin6(TStroke*, TStrokePacket& k) override {
    calls.push_back({"begin", Single{k.x}, Single{k.y}, Single{k.pressure}});
  }
  void strokeAdd6(TStroke*, TStrokePacket& k) override {
    calls.push_back({"add", Single{k.x}, Single{k.y}, Single{k.pressure}});
  }
  void strokeEnd6(TStroke*, sBox& b) override {
    // An end carries no position. Its zeros are placeholders, so loops over positions or pressures
    // must leave it out.
    calls.push_back({"end", 0, 0, 0});
    b = {};
  }
  void lastUpdateBox(const TStroke*, sBox& b) const override { b = {}; }
  void setInterpolate(bool on) override { interpolate.push_back(on); }
  bool switchPaintLevel(Integer) override { return true; }
  void setBrushParam(const TBrushParam&) override {}
  void setBrushColor(sBGRA, sBGRA) override {}
  // Spells the log by first letters: begin, add, add, end gives "baae".
  std::string kinds() const {
    std::string s;
    for (const Call& c : calls) s += c.what[0];
    return s;
  }
};

// Hosts a window with one figure tool selected and the log as its stroke document, and plays mouse
// gestures in view coordinates.
struct FigureWindow {
  Window t{200, 150};
  FigureStrokeLog doc;
  explicit FigureWindow(TToolSubKind ATool) {
    t.palette.sub = ATool;
    t.in().setTools(nullptr);
    t.in().updateEventProcs(false);
    t.in().setStrokeDocument(&doc);
  }
  // Members are destroyed in reverse order, doc before t, so the log is detached here while both
  // still exist.
  ~FigureWindow() { t.in().setStrokeDocument(nullptr); }
  TDrawInput& in() { return t.in(); }
  void down(TPoint p, TShiftState s = ssLeft) { in().FormMouseDown(mbLeft, s, p.x, p.y); }
  void move(TPoint p, TShiftState s = 0) { in().FormMouseMove(s, p.x, p.y); }
  void up(TPoint p) { in().FormMouseUp(mbLeft, ssLeft, p.x, p.y); }
  // Ends with a buttonless move to the same point, as a real pointer would hover between the
  // clicks of a polygon or polyline.
  void click(TPoint p) {
    down(p);
    up(p);
    move(p);
  }
  // The first press and release come as an ordinary click; only the second press carries ssDouble.
  void dblClick(TPoint p) {
    down(p);
    up(p);
    down(p, ssLeft | ssDouble);
    up(p);
  }
  // The paper position of a logged packet as a view point.
  TPoint view(const FigureStrokeLog::Call& c) {
    const TPointF v = t.w->geometry().PaperPos2ViewPos(TPointF{c.x, c.y}, 0);
    // Rounding to the nearest pixel absorbs the float error of the trip to paper and back, so
    // tests can compare points exactly.
    return {static_cast<Integer>(std::lround(v.x)), static_cast<Integer>(std::lround(v.y))};
  }
  bool multi() const { return hasState(*t.w, stMultiSelect); }
};

TEST(FigureTools, ABoxIsOneStrokeAtPressureOne) {
  FigureWindow f(tskDrawRectangle);
  TStroke& pen = f.t.main.pen;
  // Both switches start on, so the checks after the stroke would notice if the tool had left them
  // off.
  pen.SetPenIfTrans(true);
  pen.SetPenIfSize(true);
  f.down({40, 40});
  f.move({80, 70}, ssLeft);
  EXPECT_TRUE(hasState(*f.t.w, stShowGlyph));
  EXPECT_EQ(figurePosNum(f.in()), 4);
  f.up({80, 70});
  ASSERT_EQ(f.doc.kinds(), "baaaae");  // begin, four moves (the last closes), end
  for (std::size_t i = 0; i + 1 < f.doc.calls.size(); ++i) EXPECT_EQ(f.doc.calls[i].p, 1.0f);
  EXPECT_EQ(f.view(f.doc.calls[0]), (TPoint{40, 40}));
  EXPECT_EQ(f.view(f.doc.calls[2]), (TPoint{80, 70}));
  EXPECT_EQ(f.view(f.doc.calls[4]), (TPoint{40, 40}));  // closed back to the start
  // Switches restored, interpolation on again.
  EXPECT_TRUE(pen.PenIfTrans());
  EXPECT_TRUE(pen.PenIfSize());
  EXPECT_FALSE(pen.m_bDrawShape);
  EXPECT_FALSE(pen.m_bRawPoint);
  // Guards back(), which is undefined on an empty vector.
  ASSERT_FALSE(f.doc.interpolate.empty());
  EXPECT_TRUE(f.doc.interpolate.back());
  EXPECT_FALSE(hasState(*f.t.w, stShowGlyph));
  EXPECT_NE(f.t.w->caption().find(" *"), std::string::npos);
}

TEST(FigureTools, CurveDroppedWhereReleasedAndPaintedByTheNextClick) {
  FigureWindow f(tskDrawCurve);
  // A press and release on one spot gives no chord, so curve mode isn't entered and nothing is
  // painted.
  f.down({30, 30});
  f.up({30, 30});
  EXPECT_FALSE(f.multi());
  EXPECT_FALSE(f.t.w->FIsCurveMode);
  EXPECT_TRUE(f.doc.calls.empty());
  // Chord from A to B, then the control point chosen by a click.
  f.down({30, 30});
  f.move({130, 30}, ssLeft);
  f.up({130, 30});
  EXPECT_TRUE(f.t.w->FIsCurveMode);
  f.move({80, 90});
  EXPECT_GT(figurePosNum(f.in()), 4);
  f.down({80, 90});
  f.up({80, 90});
  EXPECT_FALSE(f.t.w->FIsCurveMode);
  ASSERT_GT(f.doc.calls.size(), 4u);
  EXPECT_EQ(f.doc.calls.front().what, "begin");
  EXPECT_EQ(f.doc.calls.back().what, "end");
  EXPECT_EQ(f.view(f.doc.calls.front()), (TPoint{130, 30}));  // P(0) is the chord's end B
  // View y grows downwards, so the lowest point has the largest y. The curve's middle lies at 30/4
  // + 90/2 + 30/4 = 60, past the limit of 55, while a bare chord would stay at 30.
  Single lowest = 0;
  for (const auto& c : f.doc.calls)
    if (c.what != "end") lowest = std::max(lowest, c.y);
  EXPECT_GT(lowest, f.t.w->geometry().ViewPos2PaperPos(TPoint{0, 55}, 0).y);
}

TEST(FigureTools, PolygonDoubleClickOnTheLastPointAddsNone) {
  FigureWindow f(tskDrawPolygon);
  f.click({20, 20});
  EXPECT_TRUE(f.multi());
  f.click({120, 20});
  f.move({120, 100});
  f.dblClick({120, 100});
  EXPECT_FALSE(f.multi());
  // Three corners and the closing move back to the first. A duplicate from the second press would
  // add another "a".
  ASSERT_EQ(f.doc.kinds(), "baaae");
  EXPECT_EQ(f.view(f.doc.calls[0]), (TPoint{20, 20}));
  EXPECT_EQ(f.view(f.doc.calls[1]), (TPoint{120, 20}));
  EXPECT_EQ(f.view(f.doc.calls[2]), (TPoint{120, 100}));
  EXPECT_EQ(f.view(f.doc.calls[3]), (TPoint{20, 20}));
}

TEST(FigureTools, EscapePaintsNothingSpacePaintsToThePointer) {
  FigureWindow f(tskDrawMultiLine);
  f.click({20, 20});
  f.click({60, 20});
  f.move({60, 80});
  f.in().KeyDown(27, 0, false);
  EXPECT_FALSE(f.multi());
  EXPECT_TRUE(f.doc.calls.empty());
  f.click({20, 20});
  f.click({60, 20});
  f.move({60, 80});
  // Space takes the pointer's place as the last point without a click: two clicked points plus
  // (60, 80) make "baae". The log was still empty after Esc, so it holds this polyline alone.
  f.in().KeyDown(32, 0, false);
  EXPECT_FALSE(f.multi());
  ASSERT_EQ(f.doc.kinds(), "baae");
  EXPECT_EQ(f.view(f.doc.calls[2]), (TPoint{60, 80}));
}

TEST(FigureTools, GridSnappedPolylineEndsAtItsLastPoint) {
  FigureWindow f(tskDrawMultiLine);
  f.in().profile().gridSize = {10, 10};
  f.in().FGridVisible = true;
  f.in().setSnapGrid(true);
  // Stops here if snapping isn't in force, since the positions below would then mean nothing.
  ASSERT_TRUE(f.in().canSnapGrid());
  const TPoint a = f.t.at(20, 20), b = f.t.at(60, 20);
  f.click({a.x + 2, a.y - 2});
  f.click({b.x - 1, b.y + 2});
  // At one view pixel per paper pixel this is paper (90, 57), which snaps to (90, 60). The
  // tolerance of 1 below would reject the unsnapped 57.
  f.move({b.x + 30, b.y + 37});
  // The double click's first release places the snapped point; the polyline ends there, not
  // at the pointer.
  f.dblClick({b.x + 30, b.y + 37});
  ASSERT_EQ(f.doc.kinds(), "baae");
  const std::vector<std::pair<Single, Single>> want = {{20, 20}, {60, 20}, {90, 60}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(f.doc.calls[i].x, want[i].first, 1.0f) << i;
    EXPECT_NEAR(f.doc.calls[i].y, want[i].second, 1.0f) << i;
  }
}

// Uses the window's own document instead of the log, so the stroke really reaches the layer's
// pixels.
TEST(FigureTools, ARealBoxPaintsAndUndoesAsOneStroke) {
  Window t(120, 90);
  t.palette.sub = tskDrawRectangle;
  t.in().setTools(nullptr);
  t.in().updateEventProcs(false);
  const TPoint a = t.at(20, 20), b = t.at(80, 60);
  t.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
  t.in().FormMouseMove(ssLeft, b.x, b.y);
  t.in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
  // The pixels are read only after the merge has been waited for.
  t.waitMerge();
  // Black outline on the white layer, the inside left white.
  EXPECT_EQ(t.layerPixel(50, 20) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(t.layerPixel(20, 40) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(t.layerPixel(80, 40) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(t.layerPixel(50, 60) & 0x00FFFFFFu, 0u);
  // The mask drops the top byte, so only colour is compared. The four samples above lie midway
  // along the sides, this one at the box's centre.
  EXPECT_EQ(t.layerPixel(50, 40) & 0x00FFFFFFu, 0x00FFFFFFu);
  TPaper* p = t.w->Paper();
  ASSERT_TRUE(p->CanLayerUndo(p->ActiveLayer()));
}

}  // namespace
}  // namespace vg
