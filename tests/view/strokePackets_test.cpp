// The stroke road into a recording fake document: pressure curve, begin, continue and end,
// the point limit, modifier keys before the pen, replays and the kX4 and kX5 generations.
#include "view/strokePackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brush/stroke.h"

namespace vg {
namespace {

// Logs every stroke call with its stroke object and packet.
struct RecordingDocument final : IStrokeDocument {
  struct Call {
    std::string what;
    const TStroke* stroke;
    Single x, y, p;
    TStrokeInfo info;
  };
  // With kX6 as the starting level, samples sent through AddPacket arrive in strokeBegin6,
  // strokeAdd6 and strokeEnd6 until a test switches the level.
  ePaintLevel level = PAINT_LEVEL_kX6;
  std::vector<Call> calls;
  bool interpolate = true;
  sBox lastBox{0, 0, 4, 4};

  ePaintLevel paintLevel() const override { return level; }
  Integer activeLayer() const override { return 3; }
  void strokeBeginOlder(TStroke* s, Single x, Single y, Single p) override {
    calls.push_back({"beginOlder", s, x, y, p, siBeginStroke});
  }
  void strokeAddOlder(TStroke* s, Single x, Single y, Single p) override {
    calls.push_back({"addOlder", s, x, y, p, siStroking});
  }
  void strokeEndOlder(TStroke* s, sBox& b) override {
    // An end call brings no packet, so the zero position and pressure logged here are fillers and
    // say nothing about the last point.
    calls.push_back({"endOlder", s, 0, 0, 0, siEndStroke});
    b = {0, 0, 10, 10};
  }
  void strokeBegin6(TStroke* s, TStrokePacket& k) override {
    calls.push_back({"begin", s, k.x, k.y, k.pressure, k.info});
  }
  void strokeAdd6(TStroke* s, TStrokePacket& k) override {
    calls.push_back({"add", s, k.x, k.y, k.pressure, k.info});
  }
  void strokeEnd6(TStroke* s, sBox& b) override {
    calls.push_back({"end", s, 0, 0, 0, siEndStroke});
    b = {0, 0, 10, 10};
  }
  void lastUpdateBox(const TStroke*, sBox& b) const override { b = lastBox; }
  void setInterpolate(bool on) override { interpolate = on; }
  bool switchPaintLevel(Integer l) override {
    // Accepts and stores whatever level it is given, so when the road's own switchPaintLevel
    // returns false, the refusal came from the road and not from here.
    level = static_cast<ePaintLevel>(l);
    return true;
  }
  void setBrushParam(const TBrushParam&) override {}
  void setBrushColor(sBGRA, sBGRA) override {}

  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const Call& c : calls) v.push_back(c.what);
    return v;
  }
};

// A window at 200 % with the paper origin at the client origin; merges and views are counted.
struct FakeWindow final : IStrokeWindow {
  TStroke main;
  bool playing = false, modifier = false;
  int merges = 0, shown = 0, modified = 0;
  // The interface method is const yet hands out a stroke that gets written to. The cast is defined
  // behaviour because the fixture holds the window as a non-const object.
  TStroke* mainStroke() const override { return const_cast<TStroke*>(&main); }
  bool isEventPlaying() const override { return playing; }
  bool modifierHeld() const override { return modifier; }
  // The two offsets differ, and so does the scale below, so a swapped axis or a skipped step in
  // the conversion changes the result.
  TPointF clientOrigin() const override { return {100, 50}; }
  TPointF viewToPaper(TPointF p) const override { return {p.x / 2, p.y / 2}; }
  void showPaperBox(const sBox&) override { ++shown; }
  void startMerge(const sBox&) override { ++merges; }
  void setModified() override { ++modified; }
};

TNormalizePacket sample(Single x, Single y, Single p) {
  TNormalizePacket k;
  k.X = x;
  k.Y = y;
  k.NPressure = p;
  return k;
}

// The road works on win and the stroking flag by reference, so both are declared before it and
// outlive it. Each test gets a new fixture, so logs and counters start empty.
struct StrokeRoad : ::testing::Test {
  RecordingDocument doc;
  FakeWindow win;
  bool stroking = false;
  TStrokePackets road{win, stroking};
  void SetUp() override { road.setDocument(&doc); }
};

TEST_F(StrokeRoad, PressureGammaAndClientToPaper) {
  road.setPressureGamma(2.0f);
  road.AddPacket(sample(140, 90, 0.5f), siBeginStroke, true);  // screen position
  ASSERT_EQ(doc.calls.size(), 1u);
  EXPECT_EQ(doc.calls[0].what, "begin");
  // 0.5 raised to the gamma of 2 gives 0.25. Pressures of 0 and 1 are the same under any positive
  // gamma, so only a middle value can show the curve.
  EXPECT_FLOAT_EQ(doc.calls[0].p, 0.25f);
  EXPECT_FLOAT_EQ(doc.calls[0].x, 20.0f);  // (140 - 100) / 2
  EXPECT_FLOAT_EQ(doc.calls[0].y, 20.0f);  // (90 - 50) / 2
  EXPECT_EQ(doc.calls[0].stroke, &win.main);
  EXPECT_EQ(win.main.m_drawLayer, 3);  // the stroke draws on the active layer
  EXPECT_TRUE(stroking);
}

TEST_F(StrokeRoad, BeginContinueEndAndMerge) {
  road.AddPacket(sample(10, 10, 0.5f), siBeginStroke, false);
  road.AddPacket(sample(12, 10, 1.0f), siStroking, false);
  // The end sample makes two calls: first an add with its own position and pressure, then the end.
  // Three samples therefore log four calls.
  road.AddPacket(sample(14, 10, 0.0f), siEndStroke, false);
  EXPECT_EQ(doc.names(), (std::vector<std::string>{"begin", "add", "add", "end"}));
  EXPECT_FLOAT_EQ(doc.calls[1].p, 1.0f);
  EXPECT_FLOAT_EQ(doc.calls[2].p, 0.0f);  // the release is the last point
  EXPECT_EQ(win.merges, 1);
  EXPECT_EQ(win.modified, 1);
  EXPECT_FALSE(stroking);
  EXPECT_EQ(road.cntStroking, 0u);
  // An end without a stroke does nothing.
  road.AddPacket(sample(14, 10, 0.0f), siEndStroke, false);
  EXPECT_EQ(doc.calls.size(), 4u);
  EXPECT_EQ(win.merges, 1);
}

TEST_F(StrokeRoad, ALoneStrokingSampleBegins) {
  road.AddPacket(sample(10, 10, 0.7f), siStroking, false);
  ASSERT_EQ(doc.calls.size(), 1u);
  EXPECT_EQ(doc.calls[0].what, "begin");
  EXPECT_EQ(doc.calls[0].info, siBeginStroke);
}

// The begin is not counted, so 60001 stroking samples leave the counter at 60001. The limit is
// tested before a point is added: the last sample of the loop finds 60000 and still passes, the
// next one finds 60001 and ends the stroke.
TEST_F(StrokeRoad, PointLimitEndsMergesAndBeginsAgain) {
  road.AddPacket(sample(0, 0, 1), siBeginStroke, false);
  for (Cardinal i = 0; i < 60001; ++i) road.AddPacket(sample(1, 1, 1), siStroking, false);
  EXPECT_EQ(road.cntStroking, 60001u);  // the 60001st point is still added
  EXPECT_EQ(doc.calls.back().what, "add");
  EXPECT_EQ(win.merges, 0);
  road.AddPacket(sample(2, 2, 1), siStroking, false);  // ends
  EXPECT_EQ(doc.calls.back().what, "end");
  EXPECT_EQ(win.merges, 1);
  EXPECT_FALSE(stroking);
  // The pen never left the paper, so this sample is still siStroking. It begins a stroke because
  // none is running, by the same rule as a lone stroking sample.
  road.AddPacket(sample(3, 3, 1), siStroking, false);  // begins anew
  EXPECT_EQ(doc.calls.back().what, "begin");
  EXPECT_TRUE(stroking);
}

TEST_F(StrokeRoad, ModifierBeforeThePenBlocksOnlyTheBegin) {
  win.modifier = true;
  road.AddPacket(sample(1, 1, 1), siBeginStroke, false);
  EXPECT_TRUE(doc.calls.empty());
  EXPECT_FALSE(stroking);
  win.modifier = false;
  road.AddPacket(sample(1, 1, 1), siBeginStroke, false);
  win.modifier = true;  // pressed during the stroke: the stroke goes on
  road.AddPacket(sample(2, 1, 1), siStroking, false);
  road.AddPacket(sample(3, 1, 0), siEndStroke, false);
  EXPECT_EQ(doc.names(), (std::vector<std::string>{"begin", "add", "add", "end"}));
}

// Begin and end are both dropped while events play, and a level switch is refused too, although no
// stroke is running.
TEST_F(StrokeRoad, NothingDuringAReplay) {
  win.playing = true;
  road.AddPacket(sample(1, 1, 1), siBeginStroke, false);
  road.AddPacket(sample(1, 1, 0), siEndStroke, false);
  EXPECT_TRUE(doc.calls.empty());
  EXPECT_FALSE(road.switchPaintLevel(PAINT_LEVEL_kX4));
}

TEST_F(StrokeRoad, kX4AndkX5PaintWithTheMainStrokeThroughTheOlderMethods) {
  for (const ePaintLevel level : {PAINT_LEVEL_kX4, PAINT_LEVEL_kX5}) {
    SCOPED_TRACE(int(level));
    // Emptied for each level, since the names are compared with the whole log and the first pass
    // would otherwise still be in it.
    doc.calls.clear();
    ASSERT_TRUE(road.switchPaintLevel(level));
    TStroke other;
    TStrokePacket k;
    k.info = siBeginStroke;
    k.x = 4;
    k.y = 6;
    k.pressure = 1;
    road.doPaint(k, &other, false, false);
    k.info = siStroking;
    road.doPaint(k, &other, false, false);
    // Adds the last point before ending, which accounts for the second addOlder in the expected
    // list.
    road.chkStrokeEnd(k, &other, false, true, false);
    EXPECT_EQ(doc.names(),
              (std::vector<std::string>{"beginOlder", "addOlder", "addOlder", "endOlder"}));
    // The calls were made with &other, so finding win.main in every entry shows that the older
    // levels replace the stroke they are given.
    for (const auto& c : doc.calls) EXPECT_EQ(c.stroke, &win.main);
  }
  // kX6 strokes with the stroke it is given.
  road.switchPaintLevel(PAINT_LEVEL_kX6);
  doc.calls.clear();
  TStroke other;
  TStrokePacket k;
  k.info = siBeginStroke;
  road.doPaint(k, &other, false, false);
  EXPECT_EQ(doc.calls[0].stroke, &other);
}

TEST_F(StrokeRoad, NoPaintLevelSwitchDuringAStroke) {
  road.AddPacket(sample(1, 1, 1), siBeginStroke, false);
  EXPECT_FALSE(road.switchPaintLevel(PAINT_LEVEL_kX4));
  // The fake stores any level that reaches it, so an unchanged level shows that the refused switch
  // was not passed on to the document.
  EXPECT_EQ(doc.level, PAINT_LEVEL_kX6);
}

TEST_F(StrokeRoad, BrushParamSetsTheGamma) {
  TBrushParam bp;
  bp.Init();
  bp.pressureGamma = 3.0f;
  road.SetBrushParam(bp);
  // The fake's setBrushParam ignores its argument, so the gamma read here was kept by the road
  // itself.
  EXPECT_FLOAT_EQ(road.pressureGamma(), 3.0f);
}

}  // namespace
}  // namespace vg
