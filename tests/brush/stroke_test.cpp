/*
 * Tests the state of a brush stroke: clamped settings, pen width by pressure, opacity under a
 * bound paint window, presets per draw mode and the pixel ranges a stroke touches. Some setters
 * also set the Changed mark, which the tests clear before checking whether the next call sets it.
 * The fixture gives each test a fresh stroke, and the table tests build another one per row so
 * that no setting carries over.
 */
#include "brush/stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/airMap.h"
#include "brush/pixelSetters.h"

namespace vg {
namespace {

constexpr Single kNaN = std::numeric_limits<Single>::quiet_NaN();
constexpr Single kInf = std::numeric_limits<Single>::infinity();

// A window whose level can change after binding. The stroke has to ask for the level at each
// query, because a copy taken at binding time would go stale.
struct LevelWindow : IPaintWindow {
  ePaintLevel level = PAINT_LEVEL_kX6;
  ePaintLevel paintLevel() const override { return level; }
};

struct StrokeTest : ::testing::Test {
  TStroke s;
};

TEST_F(StrokeTest, CreateDefaults) {
  TStroke t(7);
  EXPECT_EQ(t.VersionID(), 7);
  EXPECT_EQ(t.DrawMode(), DM_PEN);
  EXPECT_EQ(t.AirMap(), ABMAP_LINEAR);
  EXPECT_EQ(t.BgCol(), 0x00FFFFFFu);
  EXPECT_EQ(t.MaskFGValue(), 255u);
  EXPECT_EQ(t.MaskBGValue(), 0u);
  EXPECT_FLOAT_EQ(t.PenGamma(), 1);
  EXPECT_FLOAT_EQ(t.getOpaque(), 1);
  EXPECT_EQ(t.actPenTC, -1);
  EXPECT_FALSE(t.isScreenToneON() || t.isGradationON() || t.isMaskProtected() || t.rawPointMode());
}

TEST_F(StrokeTest, SettersMarkAndClamp) {
  s.SetPenWidth(1000);
  EXPECT_FLOAT_EQ(s.PenWidth(), 500);
  EXPECT_TRUE(s.Changed());
  s.SetPenWidth(0);
  EXPECT_FLOAT_EQ(s.PenWidth(), 0.1f);
  // The spacing is clamped to 2 and stored even though DM_PEN does not use it. The stored value
  // shows up once DM_AIRBRUSH is selected below.
  s.setPenSpacing(5);
  EXPECT_FLOAT_EQ(s.m_penSpacing, 2);
  EXPECT_FLOAT_EQ(s.getPenSpacing(), 1.0f / 6);  // DM_PEN: the table's spacing
  s.SetDrawMode(DM_AIRBRUSH);
  EXPECT_FLOAT_EQ(s.getPenSpacing(), 2);
  s.SetPenGamma(2);
  s.SetChanged(false);
  // Storing the value gamma already has leaves the mark clear, while 9 is clamped to 6, differs
  // from 2 and sets it.
  s.SetPenGamma(2);
  EXPECT_FALSE(s.Changed());
  s.SetPenGamma(9);
  EXPECT_FLOAT_EQ(s.PenGamma(), 6);
  EXPECT_TRUE(s.Changed());
  s.SetChanged(false);
  s.setOpaque(0);  // no mark
  EXPECT_FLOAT_EQ(s.m_opaque, 0.01f);
  EXPECT_FALSE(s.Changed());
  s.SetPenMinAdd(150);
  EXPECT_FLOAT_EQ(s.PenMin(), 100);
  s.SetPenEffectAdd(-5);
  EXPECT_FLOAT_EQ(s.PenEffect(), 0);
}

// NaN goes to the low end and ±∞ to the ends, so no NaN reaches a dab size.
TEST_F(StrokeTest, ClampingSettersAndAddersTakeNonFiniteValues) {
  // One row per setter or adder. Lambdas without captures convert to plain function pointers, so
  // both kinds share one signature; lo and hi are the ends where non-finite values must land.
  struct Case {
    const char* name;
    void (*set)(TStroke&, Single);
    Single (*get)(const TStroke&);
    Single lo, hi;
  } const cases[] = {
      {"width", [](TStroke& t, Single v) { t.SetPenWidth(v); },
       [](const TStroke& t) { return t.PenWidth(); }, 0.1f, 500},
      {"gamma", [](TStroke& t, Single v) { t.SetPenGamma(v); },
       [](const TStroke& t) { return t.PenGamma(); }, 0.01f, 6},
      {"opaque", [](TStroke& t, Single v) { t.setOpaque(v); },
       [](const TStroke& t) { return t.m_opaque; }, 0.01f, 1},
      {"spacing", [](TStroke& t, Single v) { t.setPenSpacing(v); },
       [](const TStroke& t) { return t.m_penSpacing; }, 0.02f, 2},
      {"width+", [](TStroke& t, Single v) { t.SetPenWidthAdd(v); },
       [](const TStroke& t) { return t.PenWidth(); }, 0.1f, 500},
      {"min+", [](TStroke& t, Single v) { t.SetPenMinAdd(v); },
       [](const TStroke& t) { return t.PenMin(); }, 0, 100},
      {"effect+", [](TStroke& t, Single v) { t.SetPenEffectAdd(v); },
       [](const TStroke& t) { return t.PenEffect(); }, 0, 100},
      {"env+", [](TStroke& t, Single v) { t.SetPenEnvAdd(v); },
       [](const TStroke& t) { return t.PenEnv(); }, 0, 100},
      {"speed+", [](TStroke& t, Single v) { t.SetPenSpeedAdd(v); },
       [](const TStroke& t) { return t.PenSpeed(); }, 0, 100},
  };
  // The three calls build on each other, which matters for the adders: NaN puts the setting at lo,
  // +∞ must lift it from there to hi, and -∞ must bring it back down to lo.
  for (const Case& c : cases) {
    TStroke t;
    c.set(t, kNaN);
    EXPECT_EQ(c.get(t), c.lo) << c.name;
    c.set(t, kInf);
    EXPECT_EQ(c.get(t), c.hi) << c.name;
    c.set(t, -kInf);
    EXPECT_EQ(c.get(t), c.lo) << c.name;
  }
  TStroke t;
  // With PenIfSize on, the width depends on both PenMin and the pressure, so a NaN in either one
  // could otherwise spread into the result.
  t.SetPenIfSize(true);
  t.SetPenWidth(10);
  t.SetPenMin(kNaN);
  EXPECT_FALSE(std::isnan(t.GetPenWidth(0.5f)));
  EXPECT_FALSE(std::isnan(t.GetPenWidth(kNaN)));
}

TEST_F(StrokeTest, PenWidthByPressure) {
  s.SetPenWidth(20);
  // PenMin is a percentage of the full width: pressure 0 gives 20 * 25 / 100 = 5, and pressure 1
  // gives the full 20.
  s.SetPenMin(25);
  s.SetPenIfSize(true);
  EXPECT_FLOAT_EQ(s.GetPenWidth(0), 5);
  EXPECT_FLOAT_EQ(s.GetPenWidth(1), 20);
  // This mode ignores the pressure even with PenIfSize on, so pressure 0 still gives the full
  // width.
  s.SetDrawMode(DM_BLUR2);
  EXPECT_FLOAT_EQ(s.GetPenWidth(0), 20);
}

TEST_F(StrokeTest, OpacityFollowsTheFirstPaintLevel) {
  s.setOpaque(0.5f);
  EXPECT_FLOAT_EQ(s.getOpaque(), 0.5f);
  // 0.5 * 255 is 127.5, and the fraction is dropped.
  EXPECT_EQ(s.OpaqueDWORD(), 127);
  LevelWindow w;
  bindPaintWindow(s, &w);
  EXPECT_EQ(s.OpaqueDWORD(), 127);
  w.level = PAINT_LEVEL_kX1;
  EXPECT_FLOAT_EQ(s.getOpaque(), 1);
  EXPECT_EQ(s.OpaqueDWORD(), 255);
  // Another stroke, bound to no document, keeps its own opacity.
  TStroke other;
  other.setOpaque(0.5f);
  EXPECT_EQ(other.OpaqueDWORD(), 127);
  // Getting 127 back shows that level kX1 only changed the reported opacity, not the stored one.
  // Unbinding also matters for lifetime: w is a local and is destroyed before the fixture's
  // stroke.
  bindPaintWindow(s, nullptr);
  EXPECT_EQ(s.OpaqueDWORD(), 127);
}

TEST_F(StrokeTest, InitPenSettingPerMode) {
  struct Row {
    TDrawMode dm;
    Single min, width, effect, env, speed, spacing, opacity;
    bool size, trans, edge;
    eAirMap map;
  } const rows[] = {
      {DM_PEN, 75, 1, 0, 0, 0, 0.5f, 1, true, true, false, ABMAP_PINTOP},
      {DM_WC, 33.3f, 16, 65, 40, 30, 0.5f, 1, true, true, false, ABMAP_PINTOP},
      {DM_BLUR, 100, 12, 10, 0, 0, 0.5f, 1, false, false, false, ABMAP_PINTOP},
      {DM_ERASE, 100, 12, 0, 0, 0, 0.5f, 1, false, true, true, ABMAP_PINTOP},
      {DM_BLUR2, 0, 0.1f, 0, 0, 0, 0.5f, 1, false, false, false, ABMAP_PINTOP},
      {DM_AIRBRUSH, 60, 30, 0, 0, 0, 0.15f, 0.1f, true, true, false, ABMAP_LINEAR},
      {DM_RUBPEN, 60, 15, 0, 0, 0, 0.04f, 0.6f, false, true, false, ABMAP_LINEAR},
      {DM_DARKEN, 60, 25, 50, 0, 0, 0.15f, 0.2f, true, true, false, ABMAP_CIRCLE},
      {DM_LIGHTEN, 60, 25, 50, 0, 0, 0.15f, 0.2f, true, true, false, ABMAP_CIRCLE},
  };
  for (const Row& r : rows) {
    TStroke t;
    // Map, gamma and screen tone are moved off their defaults first, so the checks below see the
    // preset write them. An expected ABMAP_LINEAR, for example, cannot be just the value a new
    // stroke starts with.
    t.m_abMap = ABMAP_PINTOP;
    t.SetPenGamma(3);
    t.switchScreenTone(true, false);
    t.initPenSetting(r.dm);
    EXPECT_FLOAT_EQ(t.PenMin(), r.min) << int(r.dm);
    EXPECT_FLOAT_EQ(t.PenWidth(), r.width) << int(r.dm);
    EXPECT_FLOAT_EQ(t.PenEffect(), r.effect) << int(r.dm);
    EXPECT_FLOAT_EQ(t.PenEnv(), r.env) << int(r.dm);
    EXPECT_FLOAT_EQ(t.PenSpeed(), r.speed) << int(r.dm);
    // Spacing and opacity are read from the stored fields, because getPenSpacing may answer from
    // the mode's table and getOpaque depends on the bound window.
    EXPECT_FLOAT_EQ(t.m_penSpacing, r.spacing) << int(r.dm);
    EXPECT_FLOAT_EQ(t.m_opaque, r.opacity) << int(r.dm);
    EXPECT_EQ(t.PenIfSize(), r.size) << int(r.dm);
    EXPECT_EQ(t.PenIfTrans(), r.trans) << int(r.dm);
    EXPECT_EQ(t.PenIfEdge(), r.edge) << int(r.dm);
    EXPECT_EQ(t.AirMap(), r.map) << int(r.dm);
    EXPECT_FLOAT_EQ(t.PenGamma(), 1);
    EXPECT_FALSE(t.isScreenToneON());
    // The pen surface has to follow the map: its table must be the one for the mode's map, not the
    // one for the map set before the preset.
    EXPECT_EQ(t.penSurface().airMap, airMapTable(r.map)) << int(r.dm);
  }
}

TEST_F(StrokeTest, SupportTablesAndSwitches) {
  s.SetDrawMode(DM_ERASE);
  EXPECT_FALSE(s.isScreenToneSupported());
  EXPECT_TRUE(s.IfPenIfEdgeEnabled());
  s.SetDrawMode(DM_WC);
  EXPECT_TRUE(s.IfPenSpeedEnabled() && s.isGradationSupported());
  s.SetDrawMode(static_cast<TDrawMode>(200));  // from a recording: read as DM_PEN
  EXPECT_FLOAT_EQ(s.getPenSpacing(), 1.0f / 6);
  s.SetChanged(false);
  EXPECT_TRUE(s.switchScreenTone(true, true));
  EXPECT_TRUE(s.Changed());
  EXPECT_FALSE(s.switchScreenTone(true, true));
  s.SetChanged(false);
  // Unlike the screen tone switch, this one reports the change through its return value but leaves
  // the mark clear.
  EXPECT_TRUE(s.switchMaskProtection(true, true));
  EXPECT_FALSE(s.Changed());
}

TEST_F(StrokeTest, UpdateRanges) {
  // The fields are x0, x1, y0, y1, and the box is left, top, width, height. Edges move outwards to
  // even coordinates: x 3.2..10.1 becomes 2..12 and y 5.9..12 becomes 4..12, giving a size of 10
  // by 8.
  s.updtRange = {3.2f, 10.1f, 5.9f, 12.0f};
  sBox b;
  s.GetMinimumMoveRange(b);
  EXPECT_EQ(b, (sBox{2, 4, 10, 8}));

  s.SetPenWidth(3);
  // For a width of 3 the range reaches 5 pixels beyond the end points, so x 10..20 becomes 5..25
  // and y 10..12 becomes 5..17.
  s.setStrokePos(10, 10, 1, 20, 12, 1);
  s.MinimumRectUpdate();
  EXPECT_FLOAT_EQ(s.updtRange.x0, 5);
  EXPECT_FLOAT_EQ(s.updtRange.x1, 25);
  EXPECT_FLOAT_EQ(s.updtRange.y0, 5);
  EXPECT_FLOAT_EQ(s.updtRange.y1, 17);
  s.setStrokePos(-10, 0, 1, 0, 0, 1);
  s.MinimumRectUpdate();
  // The stroke range is the union of both moves, whereas updtRange covers the latest one. x
  // -15..25 and y -5..17 widen to the even edges -16..26 and -6..18, hence 42 by 24.
  s.GetMinimumStrokeRange(b);
  EXPECT_EQ(b, (sBox{-16, -6, 42, 24}));
  SStrokeData sd;
  s.getSD(sd, 2);
  EXPECT_FLOAT_EQ(sd.x, -10);

  // Ranges from wild recorded positions: the edges are held where the width still fits.
  constexpr Integer kEdge = 1 << 29;
  // With edges held to ±2^29 the widest box measures 2^30, which still fits a signed 32-bit
  // integer. A NaN edge counts as 0, so in the last row x runs from 0 to 500000000 and y from -2
  // to 0.
  const struct {
    SUpdateRange range;
    sBox want;
  } far[] = {
      // x0, x1, y0, y1
      {{-1e30f, 1e30f, -3e9f, 3e9f}, {-kEdge, -kEdge, 2 * kEdge, 2 * kEdge}},
      {{-kInf, kInf, 0, 1}, {-kEdge, 0, 2 * kEdge, 2}},
      {{std::nanf(""), 5e8f, -1, std::nanf("")}, {0, -2, 500000000, 2}},
  };
  for (const auto& f : far) {
    s.updtRange = f.range;
    s.GetMinimumMoveRange(b);
    EXPECT_EQ(b, f.want);
  }
}

}  // namespace
}  // namespace vg
