#include "brush/strokeManager.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/penPixel.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "support/rects.h"
#include "support/rounds.h"

namespace vg {
namespace {

// Keeps every dab the manager draws.
class RecordingManager : public TStrokeManager {
 public:
  std::vector<TShapeRenderParam> dabs;
  std::vector<Byte> renderModes;

 protected:
  void RenderDab(const TShapeRenderParam& p) override {
    dabs.push_back(p);
    renderModes.push_back(ShapeRenderer().RenderMode());
    TStrokeManager::RenderDab(p);
  }
};

TStrokePacket pk(TStrokeInfo info, Single x, Single y, Single p = 1.0f) {
  TStrokePacket r;
  r.info = info;
  r.x = x;
  r.y = y;
  r.pressure = p;
  r.tilt = 1.0f;
  return r;
}

// A hard pencil dab without jitter and with a fixed spacing of diameter * space.
TBrushParam plainBrush(Single diameter, Single space) {
  TBrushParam bp;
  bp.Init();
  bp.mode = 0;
  bp.diameter = diameter;
  bp.hardness = 1.0f;
  bp.opacity = 100.0f;
  bp.autoCalcSpace = 0;
  bp.space = space;
  bp.smooth = 0;
  bp.mixColor = 0;
  bp.diameterChange = 0;
  bp.opacityChange = 0;
  return bp;
}

struct Canvas {
  TChannel ch{128, 128};
  TMTC img{128, 128};
};

void setup(TStrokeManager& m, Canvas& c, const TBrushParam& bp, TStrokeInterpolateMode mode,
           Integer seed = 0, bool protectAlpha = false) {
  m.SetBrushParam(bp);
  m.SetInterpolateMode(mode);
  m.SetStrokeTarget(&c.ch, &c.img, nullptr, TPoint{}, false);
  m.SetJitterSeed(seed);
  m.InitStroke(protectAlpha);
}

using test::isEmpty;

TEST(StrokeManager, NewManagerState) {
  TStrokeManager m;
  EXPECT_EQ(m.InterpolateMode(), simBSpline);
  EXPECT_EQ(m.JitterSeed(), 0);
  EXPECT_EQ(Single(m.Parameter().diameter), 0.0f);  // zero-filled, not the Init defaults
  EXPECT_EQ(Integer(m.Parameter().antiAlias), 0);
}

TEST(StrokeManager, ClickWithoutMovementDrawsOneDab) {
  for (auto mode : {simBSpline, simRaw}) {
    Canvas c;
    RecordingManager m;
    TBrushParam bp = plainBrush(12, 0.1f);
    bp.smooth = 3;
    bp.diameterChange = -1;
    bp.minimumDiameter = 0.5f;
    bp.opacityChange = -1;
    bp.opacity = 80;
    setup(m, c, bp, mode);
    TStrokePacket b = pk(siBeginStroke, 30.25f, 40.5f, 0.6f);
    m.AddStrokePacket(b);
    for (int i = 0; i < 3; ++i) {
      TStrokePacket s = pk(siStroking, 30.25f, 40.5f, 0.9f);
      m.AddStrokePacket(s);
    }
    TStrokePacket e = pk(siEndStroke, 30.25f, 40.5f, 0.9f);
    m.AddStrokePacket(e);
    ASSERT_EQ(m.dabs.size(), 1u) << int(mode);
    const TShapeRenderParam& d = m.dabs[0];
    EXPECT_EQ(Single(d.x), 30.25f);
    EXPECT_EQ(Single(d.y), 40.5f);
    // The first packet's pressure, although it travelled with pressure 0.
    EXPECT_FLOAT_EQ(Single(d.diameter), 6.0f + 6.0f * 0.6f);
    EXPECT_EQ(d.opacity, Byte(std::floor(80.0f * 0.6f * 2.55 + 0.5)));
    EXPECT_FALSE(isEmpty(m.StrokeRect()));
    if (mode == simBSpline) {
      EXPECT_EQ(Single(b.pressure), 0.0f);  // the caller's packet is changed
    }
  }
}

TEST(StrokeManager, RawSpacingCarriesOverSegments) {
  Canvas c;
  RecordingManager m;
  setup(m, c, plainBrush(10, 1.0f), simRaw);  // spacing 10
  TStrokePacket p = pk(siBeginStroke, 0, 50);
  m.AddStrokePacket(p);
  ASSERT_EQ(m.dabs.size(), 1u);
  EXPECT_EQ(Single(m.dabs[0].x), 0.0f);

  // Closer than the spacing: nothing, but the distance still to go shrinks by 4.
  p = pk(siStroking, 4, 50);
  m.AddStrokePacket(p);
  EXPECT_EQ(m.dabs.size(), 1u);
  EXPECT_TRUE(isEmpty(m.StrokePartRect()));
  // A segment of length 0 changes nothing.
  m.AddStrokePacket(p);
  EXPECT_EQ(m.dabs.size(), 1u);

  p = pk(siStroking, 30, 50);
  m.AddStrokePacket(p);
  ASSERT_EQ(m.dabs.size(), 3u);
  EXPECT_FLOAT_EQ(Single(m.dabs[1].x), 10.0f);
  EXPECT_FLOAT_EQ(Single(m.dabs[2].x), 20.0f);
  p = pk(siEndStroke, 31, 50);
  m.AddStrokePacket(p);
  ASSERT_EQ(m.dabs.size(), 4u);
  EXPECT_FLOAT_EQ(Single(m.dabs[3].x), 30.0f);
}

TEST(StrokeManager, PressureGrowsDiameterAlongSegment) {
  Canvas c;
  RecordingManager m;
  TBrushParam bp = plainBrush(20, 0.1f);
  bp.diameterChange = -1;
  bp.minimumDiameter = 0.25f;  // dmin 5
  setup(m, c, bp, simRaw);
  TStrokePacket p = pk(siBeginStroke, 10, 64, 0.2f);
  m.AddStrokePacket(p);
  p = pk(siEndStroke, 110, 64, 1.0f);
  m.AddStrokePacket(p);
  ASSERT_GT(m.dabs.size(), 10u);
  // The segment's first dab sits one spacing in but still has the start's diameter; from
  // there the diameter follows the distance travelled.
  EXPECT_FLOAT_EQ(Single(m.dabs[1].diameter), 8.0f);
  for (std::size_t i = 1; i < m.dabs.size(); ++i) {
    const double t = m.dabs[i].x - m.dabs[1].x;
    const double expect = 5.0 + 15.0 * (0.2 + 0.8 * t / 100.0);
    EXPECT_NEAR(Single(m.dabs[i].diameter), expect, 1e-3) << i;
  }
  EXPECT_LE(Single(m.dabs.back().x), 110.0f);
}

TEST(StrokeManager, OpacityFloors) {
  // The single dab is never invisible; a segment dab may be.
  struct Case {
    TStrokeInterpolateMode mode;
    Single opacity, pressure;
    int expectFirst;
    // clang-format off
  } cases[] = {
      {simRaw, 100, 0.0f, 1},          // DrawDabAt: at least 1
      {simRaw, 0.1f, 1.0f, 1},         // floor(0.255 + 0.5) = 0 -> 1
      {simRaw, 100, 1.0f, 255},
      {simRaw, 150, 1.0f, 255},        // past 100 percent: held at full, not wrapped
  };
  // clang-format on
  for (const auto& cs : cases) {
    Canvas c;
    RecordingManager m;
    TBrushParam bp = plainBrush(4, 1.0f);
    bp.opacity = cs.opacity;
    bp.opacityChange = -1;
    setup(m, c, bp, cs.mode);
    TStrokePacket p = pk(siBeginStroke, 20, 20, cs.pressure);
    m.AddStrokePacket(p);
    ASSERT_EQ(m.dabs.size(), 1u);
    EXPECT_EQ(int(m.dabs[0].opacity), cs.expectFirst) << cs.opacity << " " << cs.pressure;
  }
  // Segment dabs: o * 255 / 100 + 0.5 < 1 gives 0.
  Canvas c;
  RecordingManager m;
  TBrushParam bp = plainBrush(4, 1.0f);
  bp.opacity = 0.1f;
  setup(m, c, bp, simRaw);
  TStrokePacket p = pk(siBeginStroke, 20, 20);
  m.AddStrokePacket(p);
  p = pk(siEndStroke, 40, 20);
  m.AddStrokePacket(p);
  ASSERT_GT(m.dabs.size(), 2u);
  EXPECT_EQ(m.dabs[0].opacity, 1);
  EXPECT_EQ(m.dabs[1].opacity, 0);
}

TEST(StrokeManager, LockedAlphaEraserPaintsBackground) {
  Canvas c;
  c.img.fillAll(0xFF102030u);
  RecordingManager m;
  TBrushParam bp = plainBrush(8, 0.5f);
  bp.mode = 2;
  bp.smooth = 1;
  bp.color = sBGRA::fromWord(0xFF0000FFu);
  bp.bgcolor = sBGRA::fromWord(0xFFFFFFFFu);
  setup(m, c, bp, simBSpline, 7, /*protectAlpha*/ true);
  TStrokePacket p = pk(siBeginStroke, 20, 20);
  m.AddStrokePacket(p);
  for (int i = 1; i <= 5; ++i) {
    p = pk(siStroking, 20.0f + 10 * i, 30);
    m.AddStrokePacket(p);
  }
  EXPECT_EQ(m.ShapeRenderer().RenderMode(), 1);
  p = pk(siEndStroke, 80, 30);
  m.AddStrokePacket(p);
  ASSERT_FALSE(m.dabs.empty());
  for (std::size_t i = 0; i < m.dabs.size(); ++i) {
    EXPECT_EQ(m.renderModes[i], 1) << i;
    EXPECT_EQ(m.dabs[i].color.word(), 0xFFFFFFFFu) << i;
  }
  EXPECT_EQ(m.ShapeRenderer().RenderMode(), 2);  // back after the end packet
  EXPECT_EQ(c.img.getColor(50, 30), 0xFFFFFFFFu);
}

TEST(StrokeManager, RectanglesUnionPerPacket) {
  Canvas c;
  RecordingManager m;
  TBrushParam bp = plainBrush(6, 0.5f);
  bp.smooth = 2;
  setup(m, c, bp, simBSpline);
  TRect acc{};
  const Single xs[] = {10, 10.5f, 30, 60, 90, 90};
  for (int i = 0; i < 6; ++i) {
    TStrokePacket p =
        pk(i == 0 ? siBeginStroke : (i == 5 ? siEndStroke : siStroking), xs[i], 20.0f + 10 * i);
    const std::size_t before = m.dabs.size();
    m.AddStrokePacket(p);
    const TRect part = m.StrokePartRect();
    if (m.dabs.size() == before) {
      EXPECT_TRUE(isEmpty(part)) << i;
    }
    if (!isEmpty(part)) {
      if (isEmpty(acc)) {
        acc = part;
      } else {
        acc.x0 = std::min(acc.x0, part.x0);
        acc.y0 = std::min(acc.y0, part.y0);
        acc.x1 = std::max(acc.x1, part.x1);
        acc.y1 = std::max(acc.y1, part.y1);
      }
    }
  }
  EXPECT_EQ(m.StrokeRect(), acc);
  EXPECT_FALSE(isEmpty(acc));
  // A packet outside any stroke draws nothing and leaves the stroke rectangle alone.
  TStrokePacket stray = pk(siNoStroke, 5, 5);
  m.AddStrokePacket(stray);
  EXPECT_EQ(m.StrokeRect(), acc);
}

TEST(StrokeManager, FirstDabPicksUpCanvasColour) {
  Canvas c;
  c.img.fillAll(0xFFFF0000u);  // opaque red
  RecordingManager m;
  TBrushParam bp = plainBrush(8, 1.0f);
  bp.mode = 1;
  bp.mixColor = -1;
  bp.colorMixIntensity = 0.5f;
  bp.color = sBGRA::fromWord(0xFF0000FFu);  // blue
  setup(m, c, bp, simRaw);
  TStrokePacket p = pk(siBeginStroke, 60, 60);
  m.AddStrokePacket(p);
  ASSERT_EQ(m.dabs.size(), 1u);
  // Blue moved towards red by floor(0.5 * 255) = 127.
  const sBGRA col = m.dabs[0].color;
  EXPECT_EQ(col.r, 127);
  EXPECT_EQ(col.b, 128);
  EXPECT_EQ(col.g, 0);
}

// The pick-up fades over diameter x 50 x influence pixels of stroke, never over less than one
// diameter (a small, zero, negative or NaN influence fades over the diameter); the fade is
// floor(e x 255) of what is left, e = (length - distance) / length, and 0 once past the length.
TEST(StrokeManager, ColourFadeLengthIsAtLeastOneDiameter) {
  struct Case {
    Single diameter, influence, total;
    Byte want;
    // clang-format off
  } cases[] = {
      {10, 1, 0, 255},       {10, 1, 250, 127},      {10, 1, 500, 0},     {10, 1, 600, 0},
      {10, 0.03f, 5, 170},   // 15 pixels: 10 / 15 left
      {10, 0.01f, 2.5f, 191},  // 5 pixels raised to 10: 0.75 left
      {10, 0.01f, 5, 127},
      {10, 0, 0, 255},       {10, 0, 1, 229},        // 0.9 x 255 = 229.5
      {8, -1, 4, 127},
      {8, std::numeric_limits<Single>::quiet_NaN(), 2, 191},
  };
  // clang-format on
  TStrokeManager m;
  for (const Case& c : cases) {
    TBrushParam bp = plainBrush(c.diameter, 0.1f);
    bp.colorMixInfluence = c.influence;
    m.SetBrushParam(bp);
    EXPECT_EQ(m.mixFade(c.total), c.want) << c.diameter << ' ' << c.influence << ' ' << c.total;
  }
}

TEST(StrokeManager, SingleFieldUpdates) {
  TStrokeManager m;
  TBrushParam bp = plainBrush(8, 1.0f);
  m.SetBrushParam(bp);
  EXPECT_TRUE(m.SetBrushParam(TBrushParamValue{std::int64_t{4}}, bptSmooth));
  EXPECT_EQ(Integer(m.Parameter().smooth), 4);
  EXPECT_EQ(m.StrokeRenderer().SmoothLevel(), 5);
  EXPECT_TRUE(m.SetBrushParam(TBrushParamValue{2.0}, bptMode));
  EXPECT_EQ(m.ShapeRenderer().RenderMode(), 2);
  EXPECT_FALSE(m.SetBrushParam(TBrushParamValue{std::string("wide")}, bptDiameter));
  EXPECT_EQ(Single(m.Parameter().diameter), 8.0f);
  const TNibRipmap nib;
  m.SetBrushNibRipmap(&nib);
  EXPECT_FALSE(m.SetBrushParam(TBrushParamValue{std::int64_t{0}}, bptPatternRipmap));
  const TNibRipmap* kept = m.Parameter().nibPatternRipmap;
  EXPECT_EQ(kept, &nib);
}

TEST(StrokeManager, WildRecordedValuesFinish) {
  // A smoothing level of 2^31 - 1 and a packet far off the canvas: the stroke ends in time.
  Canvas c;
  RecordingManager m;
  TBrushParam bp = plainBrush(1, 0.1f);
  bp.smooth = std::numeric_limits<Integer>::max();
  const auto t0 = std::chrono::steady_clock::now();
  setup(m, c, bp, simBSpline);
  EXPECT_EQ(m.StrokeRenderer().SmoothLevel(), kMaxMovingAverageWindow);
  TStrokePacket p = pk(siBeginStroke, 10, 10);
  m.AddStrokePacket(p);
  p = pk(siEndStroke, 20, 10);
  m.AddStrokePacket(p);
  EXPECT_FALSE(m.dabs.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));

  // A segment without a finite length draws nothing and leaves the distance to go alone.
  m.SetInterpolateMode(simRaw);
  m.dabs.clear();
  m.InitStroke(false);
  p = pk(siBeginStroke, 10, 10);
  m.AddStrokePacket(p);
  for (Single bad : {std::numeric_limits<Single>::infinity(), std::nanf("")}) {
    TStrokePacket q = pk(siStroking, bad, 10);
    m.AddStrokePacket(q);
    EXPECT_EQ(m.dabs.size(), 1u);
    EXPECT_TRUE(isEmpty(m.StrokePartRect()));
  }
  p = pk(siEndStroke, 10.2f, 10);  // still within the first spacing: nothing
  m.AddStrokePacket(p);
  EXPECT_EQ(m.dabs.size(), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST(StrokeManager, PatternDabsNeedAPyramid) {
  TChannel black(16, 16);  // dark nib pixels paint
  const TNibRipmap pyramid{{&black}};
  for (const TNibRipmap* nib : {static_cast<const TNibRipmap*>(nullptr), &pyramid}) {
    Canvas c;
    RecordingManager m;
    TBrushParam bp = plainBrush(12, 1.0f);
    bp.drawPattern = -1;
    bp.nibPatternWidth = 16;
    m.SetBrushNibRipmap(nib);
    bp.nibPatternRipmap = nib;
    setup(m, c, bp, simRaw);
    TStrokePacket p = pk(siBeginStroke, 40, 40);
    m.AddStrokePacket(p);
    p = pk(siEndStroke, 70, 40);
    m.AddStrokePacket(p);
    EXPECT_EQ(m.dabs.size(), 3u);  // at 40, 52 and 64
    // Without a pyramid the dabs are placed but paint nothing.
    EXPECT_EQ(*c.ch.at(52, 40) != 0, nib != nullptr);
  }
}

TEST(StrokeManager, SpacingFollowsTheDabSize) {
  TStrokeManager m;
  TBrushParam bp = plainBrush(10, 0.3f);
  m.SetBrushParam(bp);
  // Fixed spacing: D * q * space, never below half a pixel.
  EXPECT_FLOAT_EQ(m.DabSpacing(10, 1.0f, 0), 3.0f);
  EXPECT_FLOAT_EQ(m.DabSpacing(10, 0.5f, 1), 1.5f);
  EXPECT_EQ(m.DabSpacing(1, 1.0f, 0), 0.5f);
  EXPECT_EQ(m.DabSpacing(10, 0.0f, 0), 0.5f);
  // Automatic: a quarter of D * q up to 4 pixels, then half the chord at depth z * a / 2 with
  // z = (a - 1) * (0.2 h + 0.8) / a.
  bp.autoCalcSpace = -1;
  m.SetBrushParam(bp);
  struct Case {
    Single D, q, h;
    double want;
    // clang-format off
  } cases[] = {
      {4, 1, 0, 1.0},
      {8, 0.5f, 1, 1.0},
      {2, 1, 0.5f, 0.5},                          // 0.5 is also the floor
      {1, 1, 0, 0.5},                             // 0.25 raised to 0.5
      {10, 1, 1, 5.0 * std::sqrt(1 - 0.81)},      // z = 0.9
      {10, 1, 0, 5.0 * std::sqrt(1 - 0.72 * 0.72)},  // z = 0.72
      {40, 0.5f, 0.5f, 10.0 * std::sqrt(1 - 0.855 * 0.855)},  // a = 20, z = 19 * 0.9 / 20
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_NEAR(m.DabSpacing(c.D, c.q, c.h), c.want, 1e-5) << c.D << ' ' << c.q << ' ' << c.h;
}

std::uint32_t bitsOf(Single v) { return std::bit_cast<std::uint32_t>(v); }

// The stroke arithmetic is Single, rounded at every step in the written order. The bits below
// were worked from the steps in binary32 (library functions in double, narrowed where a Single
// holds them); forming the terms in double and rounding once moves several of them by an ulp.
TEST(StrokeManager, SingleArithmeticWorkedByHand) {
  struct Space {
    Single a, h;
    std::uint32_t want;
    // clang-format off
  } spaces[] = {
      {7.3f, 0.35f, 0x401A4B3Du},
      {13.7f, 0.9f, 0x40373B64u},   // 0x40373B66 when z is formed in double
      {41.3f, 0.15f, 0x4141CCF4u},  // 0x4141CCF5
      {5.1f, 0.6f, 0x3FDBADFBu},    // 0x3FDBADFC
  };
  // clang-format on
  for (const Space& c : spaces)
    EXPECT_EQ(bitsOf(TStrokeManager::CalcAutoSpace(c.a, c.h)), c.want) << c.a << ' ' << c.h;

  // A click at (10.3, 20.7), then a segment to (40.9, 33.1); seed 7, no diameter jitter.
  Canvas c;
  RecordingManager m;
  TBrushParam bp = plainBrush(9, 0.3f);
  bp.autoCalcSpace = -1;
  bp.hardness = 0.35f;
  bp.opacity = 80;
  bp.opacityJitter = 45;
  bp.roundness = 0.8f;
  bp.roundnessJitter = 37;
  bp.angle = 17;
  bp.angleJitter = 23;
  bp.angleDirection = -1;
  bp.sprayJitter = 0.13f;
  setup(m, c, bp, simRaw, 7);
  TStrokePacket p = pk(siBeginStroke, 10.3f, 20.7f);
  m.AddStrokePacket(p);
  p = pk(siEndStroke, 40.9f, 33.1f);
  m.AddStrokePacket(p);
  ASSERT_GE(m.dabs.size(), 4u);
  struct Dab {
    std::uint32_t x, y, roundness, radian;
    int opacity;
    // clang-format off
  } want[] = {
      // the click: roundness - j * roundness * jitter * 0.01, angle + j * 2pi * jitter * 0.01
      {0x4124CCCDu, 0x41A5999Au, 0x3F048FB2u, 0x3FDA027Cu, 171},
      // along the segment: spray across through cos and sin of (direction + pi/2) in Single
      {0x414552FEu, 0x41BBD4E1u, 0x3F3D68C8u, 0x3F84A93Fu, 148},
      {0x41505A59u, 0x41A1EE37u, 0x3F14A263u, 0x3FD6D9C4u, 196},
      {0x418A8C16u, 0x41E7C7D3u, 0x3F05B836u, 0x40070C34u, 172},
  };
  // clang-format on
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const TShapeRenderParam& d = m.dabs[i];
    EXPECT_EQ(bitsOf(d.x), want[i].x) << i;
    EXPECT_EQ(bitsOf(d.y), want[i].y) << i;
    EXPECT_EQ(bitsOf(d.roundness), want[i].roundness) << i;
    EXPECT_EQ(bitsOf(d.radian), want[i].radian) << i;
    EXPECT_EQ(int(d.opacity), want[i].opacity) << i;
    EXPECT_EQ(Single(d.diameter), 9.0f) << i;
  }
}

// Each jitter comes from its own generator, in a fixed draw order per dab, so a recorded seed
// reproduces every dab. Spray V moves a dab across the stroke, spray U along it.
TEST(StrokeManager, JitterDrawsFromItsOwnGenerators) {
  const Integer seed = 424242;
  Canvas c;
  RecordingManager m;
  TBrushParam bp = plainBrush(10, 2.0f);
  bp.diameterJitter = 40;
  bp.opacityJitter = 50;
  bp.roundnessJitter = 30;
  bp.angleJitter = 25;
  bp.sprayJitter = 0.2f;
  setup(m, c, bp, simRaw, seed);
  TStrokePacket p = pk(siBeginStroke, 20, 60);
  m.AddStrokePacket(p);
  p = pk(siEndStroke, 100, 60);
  m.AddStrokePacket(p);
  ASSERT_GE(m.dabs.size(), 2u);

  TXorShift g[8];  // diameter, opacity, roundness, angle, spray U, spray V, hue, saturation
  seedStrokeGenerators(seed, g, 8);
  // The click dab draws diameter, opacity, roundness and angle.
  const Single d0 = Single(10.0 * (1.0 - double(g[0].Next()) * 0.4));
  const Single o0 = g[1].Next();
  const Single q0 = 1.0f - g[2].Next() * 0.3f;
  const Single a0 = g[3].Next();
  const TShapeRenderParam first = m.dabs[0];
  EXPECT_FLOAT_EQ(Single(first.diameter), d0);
  EXPECT_EQ(int(first.opacity), int(std::floor(100 * (1 - o0 * 0.5) * 2.55 + 0.5)));
  EXPECT_FLOAT_EQ(Single(first.roundness), q0);
  EXPECT_NEAR(Single(first.radian), a0 * 2 * 3.14159265358979 * 0.25, 1e-5);

  // The first segment dab: diameter, spray V, spray U, opacity, roundness, angle.
  const Single t = m.DabSpacing(d0, q0, 1.0f);
  const Single dd = Single(10.0 * (1.0 - double(g[0].Next()) * 0.4));
  const Single sv = (g[5].Next() - 0.5f) * 0.2f;
  const Single su = (g[4].Next() - 0.5f) * 0.2f;
  const Single o1 = g[1].Next();
  const Single q1 = 1.0f - g[2].Next() * 0.3f;
  const Single a1 = g[3].Next();
  const TShapeRenderParam seg = m.dabs[1];
  EXPECT_FLOAT_EQ(Single(seg.diameter), dd);
  EXPECT_NEAR(Single(seg.x), 20 + t + su * dd * 10, 1e-4);  // along the stroke (+x)
  EXPECT_NEAR(Single(seg.y), 60 + sv * dd * 10, 1e-4);      // across it
  EXPECT_EQ(int(seg.opacity), int(std::floor(100 * (1 - o1 * 0.5) * 255 / 100 + 0.5)));
  EXPECT_NEAR(Single(seg.roundness), q1, 1e-6);
  EXPECT_NEAR(Single(seg.radian), a1 * 25 * 0.06283185307179587, 1e-5);
}

// The spray's sides on a stroke running down the canvas: spray V moves a dab across the stroke
// (here to -x for a positive draw), spray U along it (+y). Starting a stroke turns the two-axis
// spray on whatever the brush record holds.
TEST(StrokeManager, SprayMovesAcrossAndAlongTheStrokeDirection) {
  for (bool biplane : {true, false}) {
    const Integer seed = 515151;
    Canvas c;
    RecordingManager m;
    TBrushParam bp = plainBrush(10, 2.0f);
    bp.sprayJitter = 0.2f;
    bp.sprayBiplane = biplane ? -1 : 0;
    setup(m, c, bp, simRaw, seed);
    TStrokePacket p = pk(siBeginStroke, 60, 20);
    m.AddStrokePacket(p);
    p = pk(siEndStroke, 60, 100);
    m.AddStrokePacket(p);
    ASSERT_GE(m.dabs.size(), 2u);
    TXorShift g[8];
    seedStrokeGenerators(seed, g, 8);
    const Single sv = (g[5].Next() - 0.5f) * 0.2f;
    const Single su = (g[4].Next() - 0.5f) * 0.2f;
    ASSERT_GT(std::fabs(su), 0.01f);
    ASSERT_GT(std::fabs(sv), 0.01f);
    const Single t = m.DabSpacing(10, 1.0f, 1.0f);
    const TShapeRenderParam& seg = m.dabs[1];
    EXPECT_NEAR(Single(seg.x), 60 - sv * 100, 1e-3) << biplane;
    EXPECT_NEAR(Single(seg.y), 20 + t + su * 100, 1e-3) << biplane;
  }
}

// ---- Dabs off the target ----

// Keeps the dabs that touched the target (bytes of the parameters and the rectangle) and counts
// every dab rendered.
class TouchRecorder : public TStrokeManager {
 public:
  std::vector<std::array<Byte, sizeof(TShapeRenderParam)>> touched;
  std::vector<TRect> rects;
  std::size_t rendered = 0;

 protected:
  void RenderDab(const TShapeRenderParam& p) override {
    ++rendered;
    TStrokeManager::RenderDab(p);
    if (isEmpty(ShapeRenderer().DrawRect())) return;
    std::array<Byte, sizeof(TShapeRenderParam)> bytes;
    std::memcpy(bytes.data(), &p, sizeof p);
    touched.push_back(bytes);
    rects.push_back(ShapeRenderer().DrawRect());
  }
};

struct FarRun {
  std::vector<std::array<Byte, sizeof(TShapeRenderParam)>> touched;
  std::vector<TRect> rects, partRects;
  std::size_t rendered = 0;
  std::vector<Byte> bytes8;
  std::vector<Cardinal> words32;
  std::vector<Cardinal> drawColors;  // after each packet
};

struct FarPoint {
  Single x, y, pressure;
};

FarRun runFar(const TBrushParam& bp, TStrokeInterpolateMode mode, const std::vector<FarPoint>& path,
              bool plain, const TNibRipmap* nib = nullptr) {
  Canvas c;
  for (Integer y = 0; y < 128; ++y)
    for (Integer x = 0; x < 128; ++x)
      c.img.seekPixel(x, y)->setWord(((x / 8 + y / 8) % 2) ? 0xFF2080C0u : 0x80E0A030u);
  TouchRecorder m;
  m.UsePlainDabWalk(plain);
  m.SetBrushNibRipmap(nib);
  setup(m, c, bp, mode, 9091);
  FarRun r;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const TStrokeInfo info =
        i == 0 ? siBeginStroke : (i + 1 == path.size() ? siEndStroke : siStroking);
    TStrokePacket p = pk(info, path[i].x, path[i].y, path[i].pressure);
    m.AddStrokePacket(p);
    r.partRects.push_back(m.StrokePartRect());
    r.drawColors.push_back(m.DrawColor().word());
  }
  r.partRects.push_back(m.StrokeRect());
  r.touched = m.touched;
  r.rects = m.rects;
  r.rendered = m.rendered;
  for (Integer y = 0; y < 128; ++y) {
    r.bytes8.insert(r.bytes8.end(), c.ch.at(0, y), c.ch.at(0, y) + 128);
    for (Integer x = 0; x < 128; ++x) r.words32.push_back(c.img.getColor(x, y));
  }
  return r;
}

bool sameRect(const TRect& a, const TRect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Strokes that leave the canvas for tens of thousands of pixels and come back: skipping the
// dabs out there must leave every dab on the canvas, every byte and the state the stroke goes
// on with exactly as walking them one by one does.
TEST(StrokeManager, DabsOffTheTargetLeaveTheStrokeAsTheyFound) {
  TChannel black(16, 16);
  const TNibRipmap pyramid{{&black}};
  struct Case {
    const char* name;
    TBrushParam bp;
    TStrokeInterpolateMode mode;
    std::size_t farDabs = 100000;  // at least this many dabs off the canvas
  };
  std::vector<Case> cases;
  {
    TBrushParam bp = plainBrush(6, 0.05f);  // spacing 0.5
    cases.push_back({"pencil", bp, simRaw});
    // Pressure moves diameter and opacity; colour pickup, automatic spacing, opacity and angle
    // jitter and spray: the spacing still needs no draw.
    bp = plainBrush(10, 0.1f);
    bp.mode = 1;
    bp.hardness = 0.4f;
    bp.autoCalcSpace = -1;
    bp.diameterChange = -1;
    bp.minimumDiameter = 0.2f;
    bp.opacityChange = -1;
    bp.mixColor = -1;
    bp.colorMixIntensity = 0.8f;
    bp.colorMixInfluence = 300;  // the pickup fades over the first 150000 pixels
    bp.opacityJitter = 40;
    bp.angleJitter = 30;
    bp.sprayJitter = 0.3f;
    bp.color = sBGRA::fromWord(0xFF2040E0u);
    cases.push_back({"colour", bp, simRaw});
    cases.push_back({"colour smoothed", bp, simBSpline});
    // Spacing that follows the pressure: the diameter, and with it the spacing, moves along
    // every segment; by a fixed share of the diameter, and by the chord rule from small dabs
    // (a quarter of the diameter) to large.
    bp = plainBrush(12, 0.3f);
    bp.diameterChange = -1;
    bp.minimumDiameter = 0.1f;
    bp.opacityChange = -1;
    cases.push_back({"spacing by pressure", bp, simRaw});
    cases.push_back({"spacing by pressure smoothed", bp, simBSpline});
    bp = plainBrush(40, 0);
    bp.autoCalcSpace = -1;
    bp.hardness = 0.5f;
    bp.diameterChange = -1;
    bp.minimumDiameter = 0.05f;
    bp.opacityChange = -1;
    bp.mixColor = -1;
    bp.colorMixInfluence = 1000;
    cases.push_back({"chord spacing smoothed", bp, simBSpline, 50000});
    // Diameter and roundness jitter: every dab draws its spacing.
    bp = plainBrush(8, 0.2f);
    bp.diameterJitter = 50;
    bp.roundnessJitter = 40;
    bp.sprayJitter = 0.1f;
    cases.push_back({"size jitter", bp, simRaw});
    // Nib pattern, rounder than round.
    bp = plainBrush(9, 0.1f);
    bp.drawPattern = -1;
    bp.nibPatternWidth = 16;
    bp.roundness = 1.7f;
    bp.nibPatternRipmap = &pyramid;
    cases.push_back({"pattern", bp, simRaw});
  }
  // Out to the right, far up-left past zero, back through the canvas; pressures from a recording
  // may lie outside 0..1 (the diameter then falls below its minimum and keeps moving).
  const std::vector<FarPoint> path = {{60, 60, 0.5f},      {60040, 75, 1.0f}, {-20000, -9000, 0.1f},
                                      {64, 64, -2.0f},     {100, 30, 0.8f},   {20, 110, 0.9f},
                                      {-30000, 110, 0.3f}, {90, 100, 0.6f},   {95, 100, 1.0f}};
  for (const Case& k : cases) {
    const TNibRipmap* nib = k.bp.drawPattern ? &pyramid : nullptr;
    const FarRun plain = runFar(k.bp, k.mode, path, true, nib);
    const FarRun fast = runFar(k.bp, k.mode, path, false, nib);
    SCOPED_TRACE(k.name);
    ASSERT_GT(plain.touched.size(), 20u);
    ASSERT_EQ(fast.touched.size(), plain.touched.size());
    for (std::size_t i = 0; i < plain.touched.size(); ++i) {
      ASSERT_EQ(fast.touched[i], plain.touched[i]) << "dab " << i;
      ASSERT_TRUE(sameRect(fast.rects[i], plain.rects[i])) << "dab " << i;
    }
    ASSERT_EQ(fast.partRects.size(), plain.partRects.size());
    for (std::size_t i = 0; i < plain.partRects.size(); ++i)
      EXPECT_TRUE(sameRect(fast.partRects[i], plain.partRects[i])) << "packet " << i;
    EXPECT_EQ(fast.bytes8, plain.bytes8);
    EXPECT_EQ(fast.words32, plain.words32);
    EXPECT_EQ(fast.drawColors, plain.drawColors);
    // The plain walk renders hundreds of thousands of dabs out there; the skipping one only
    // those near the canvas.
    EXPECT_GT(plain.rendered, k.farDabs);
    EXPECT_LT(fast.rendered, plain.touched.size() + 200);
  }
}

// A stroke through +-1e10 (a damaged or hostile recording): each such segment walked up to 2^24
// dabs off the canvas, seconds apiece. Out there only the dabs near the canvas are rendered.
TEST(StrokeManager, FarPacketsRenderOnlyDabsNearTheTarget) {
  TBrushParam bp = plainBrush(4, 0.01f);  // spacing 0.5
  bp.diameterChange = -1;
  bp.opacityChange = -1;
  bp.opacityJitter = 20;
  const std::vector<FarPoint> path = {
      {10, 10, 1.0f}, {1e10f, 10, 1.0f},  {-1e10f, -1e10f, 0.5f}, {64, 64, 1.0f},
      {70, 64, 1.0f}, {-1e10f, 64, 0.2f}, {1e10f, 1e10f, 1.0f}};
  for (auto mode : {simRaw, simBSpline}) {
    const FarRun fast = runFar(bp, mode, path, false);
    EXPECT_GT(fast.touched.size(), 10u) << int(mode);
    EXPECT_LT(fast.rendered, fast.touched.size() + 100) << int(mode);
  }
  // An infinite spray puts every segment dab at infinity or NaN: none is rendered, only the
  // click dab.
  bp.sprayJitter = std::numeric_limits<Single>::infinity();
  const FarRun spray = runFar(bp, simRaw, path, false);
  EXPECT_EQ(spray.rendered, 1u);
  // A huge dab without area (roundness 0) spaced at half a pixel: none is rendered either.
  bp.sprayJitter = 0;
  bp.diameter = 1e9f;
  bp.roundness = 0;
  const FarRun flat = runFar(bp, simRaw, path, false);
  EXPECT_EQ(flat.rendered, 1u);
}

// Random brushes along random strokes that leave the canvas and come back: stepping over runs
// (a moving diameter among them) leaves every dab and byte as the plain walk does.
TEST(StrokeManager, RandomFarStrokesWalkAsThePlainWalk) {
  std::uint32_t seed = 20261215u;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * float(next() % 100000) / 1e5f; };
  for (int r = 0; r < test::rounds(30); ++r) {
    TBrushParam bp = plainBrush(uniform(1, 80), uniform(0.02f, 1.2f));
    bp.autoCalcSpace = (next() & 1) ? -1 : 0;
    bp.hardness = uniform(0, 1);
    bp.minimumDiameter = uniform(0, 1);
    bp.diameterChange = (next() % 4) ? -1 : 0;
    bp.opacityChange = (next() & 1) ? -1 : 0;
    bp.opacity = uniform(1, 100);
    bp.mixColor = (next() % 3) ? 0 : -1;
    bp.colorMixIntensity = uniform(0, 1);
    bp.colorMixInfluence = uniform(0, 50);
    bp.opacityJitter = (next() & 1) ? uniform(0, 50) : 0;
    bp.angleJitter = (next() & 1) ? uniform(0, 50) : 0;
    bp.sprayJitter = (next() % 3) ? 0 : uniform(0, 0.5f);
    bp.smooth = Integer(next() % 9);
    bp.roundness = uniform(0.2f, 1.0f);
    const TStrokeInterpolateMode mode = (next() & 1) ? simBSpline : simRaw;
    std::vector<FarPoint> path;
    for (int i = 0; i < 6; ++i) {
      const bool far = next() & 1;
      const float reach = far ? uniform(1000, 20000) : 0;
      path.push_back({uniform(0, 128) + ((next() & 1) ? reach : -reach),
                      uniform(0, 128) + ((next() & 1) ? reach : -reach) * uniform(0, 1),
                      uniform(-0.5f, 1.5f)});
    }
    SCOPED_TRACE(::testing::Message() << "round " << r);
    const FarRun plain = runFar(bp, mode, path, true);
    const FarRun fast = runFar(bp, mode, path, false);
    ASSERT_EQ(fast.touched.size(), plain.touched.size());
    for (std::size_t i = 0; i < plain.touched.size(); ++i) {
      ASSERT_EQ(fast.touched[i], plain.touched[i]) << "dab " << i;
      ASSERT_TRUE(sameRect(fast.rects[i], plain.rects[i])) << "dab " << i;
    }
    ASSERT_EQ(fast.partRects.size(), plain.partRects.size());
    for (std::size_t i = 0; i < plain.partRects.size(); ++i)
      EXPECT_TRUE(sameRect(fast.partRects[i], plain.partRects[i])) << "packet " << i;
    EXPECT_EQ(fast.bytes8, plain.bytes8);
    EXPECT_EQ(fast.words32, plain.words32);
    EXPECT_EQ(fast.drawColors, plain.drawColors);
  }
}

// Smoothed strokes out to +-3e7 whose pressure changes from packet to packet: along every
// interpolated piece the diameter moves, and with it the spacing, dab by dab. Tens of millions
// of dabs off the canvas, each once stepped alone (seconds for a recording of a few hundred
// bytes); the runs whose spacings move every position by the same step are stepped over.
TEST(StrokeManager, FarSmoothedPiecesWithMovingSpacingAreSteppedOver) {
  std::vector<FarPoint> path;
  constexpr Single S = 3e7f;
  const FarPoint turns[] = {{5, 5, 0.5f},   {S, 5, 1.0f},  {S, S, 0.1f},   {-S, 10, 0.9f},
                            {5, 5, 0.3f},   {S, -S, 1.0f}, {-S, -S, 0.2f}, {10, S, 0.8f},
                            {S, 10, 0.05f}, {-S, S, 1.0f}, {6, 6, 0.5f}};
  path.assign(std::begin(turns), std::end(turns));
  TBrushParam byShare = plainBrush(12, 0.3f);
  byShare.smooth = 3;
  byShare.diameterChange = -1;
  byShare.minimumDiameter = 0.1f;
  byShare.opacityChange = -1;
  TBrushParam byChord = byShare;
  byChord.diameter = 40;
  byChord.autoCalcSpace = -1;
  byChord.hardness = 0.5f;
  byChord.minimumDiameter = 0.05f;
  byChord.smooth = 30;
  byChord.mixColor = -1;
  byChord.colorMixInfluence = 1000;
  for (const TBrushParam& bp : {byShare, byChord}) {
    Canvas c;
    TouchRecorder m;
    setup(m, c, bp, simBSpline, 77);
    for (std::size_t i = 0; i < path.size(); ++i) {
      TStrokePacket p =
          pk(i == 0 ? siBeginStroke : (i + 1 == path.size() ? siEndStroke : siStroking), path[i].x,
             path[i].y, path[i].pressure);
      m.AddStrokePacket(p);
    }
    // Over 5 * 10^7 dabs by a share of the diameter, over 6 * 10^6 by the chord rule.
    EXPECT_GT(m.touched.size(), 10u) << bp.autoCalcSpace;
    EXPECT_LT(m.SingleSteps(), bp.autoCalcSpace ? 200000u : 20000u) << bp.autoCalcSpace;
  }
}

// ---- Recorded stroke against the checked-in fixture ----

std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}
constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;

struct StrokeResult {
  std::vector<TShapeRenderParam> dabs;
  std::uint64_t dabHash = kFnvBasis, plane8 = kFnvBasis, plane32 = kFnvBasis;
  std::vector<Byte> bytes8;
  std::vector<Cardinal> words32;
};

// A wavy stroke with changing pressure, jitter and spray on, smoothing 2, seed 12345.
std::vector<TStrokePacket> recordedPackets() {
  std::vector<TStrokePacket> v;
  const int n = 40;
  for (int i = 0; i < n; ++i) {
    const Single t = Single(i) / (n - 1);
    const TStrokeInfo info = i == 0 ? siBeginStroke : (i == n - 1 ? siEndStroke : siStroking);
    v.push_back(pk(info, 16.0f + 96.0f * t, 64.0f + 30.0f * std::sin(t * 6.0f),
                   0.3f + 0.7f * std::fabs(std::sin(t * 4.0f))));
  }
  return v;
}

StrokeResult renderRecorded(Byte mode) {
  Canvas c;
  // Opaque diagonal stripes, so that colour pickup has something to mix.
  for (Integer y = 0; y < 128; ++y)
    for (Integer x = 0; x < 128; ++x)
      c.img.seekPixel(x, y)->setWord(((x + y) / 16) % 2 ? 0xFF20A040u : 0xFFE0C010u);
  RecordingManager m;
  TBrushParam bp;
  bp.Init();
  bp.mode = mode;
  bp.diameter = 14;
  bp.hardness = 0.4f;
  bp.minimumDiameter = 0.2f;
  bp.opacity = 70;
  bp.smooth = 2;
  bp.color = sBGRA::fromWord(0xFF2040E0u);
  bp.colorMixIntensity = 0.3f;
  bp.colorMixInfluence = 0.1f;
  bp.diameterJitter = 30;
  bp.opacityJitter = 40;
  bp.roundnessJitter = 30;
  bp.angleJitter = 20;
  bp.sprayJitter = 0.05f;
  bp.angleDirection = -1;
  setup(m, c, bp, simBSpline, 12345);
  for (TStrokePacket p : recordedPackets()) m.AddStrokePacket(p);

  StrokeResult r;
  r.dabs = m.dabs;
  for (const auto& d : m.dabs) {
    r.dabHash = fnv1a(r.dabHash, &d.x, 4);
    r.dabHash = fnv1a(r.dabHash, &d.y, 4);
    r.dabHash = fnv1a(r.dabHash, &d.diameter, 4);
    r.dabHash = fnv1a(r.dabHash, &d.opacity, 1);
    r.dabHash = fnv1a(r.dabHash, &d.color, 4);
  }
  for (Integer y = 0; y < 128; ++y) {
    r.plane8 = fnv1a(r.plane8, c.ch.at(0, y), 128);
    r.plane32 = fnv1a(r.plane32, c.img.seekPixel(0, y), 128 * 4);
    r.bytes8.insert(r.bytes8.end(), c.ch.at(0, y), c.ch.at(0, y) + 128);
    for (Integer x = 0; x < 128; ++x) r.words32.push_back(c.img.getColor(x, y));
  }
  return r;
}

std::string hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

TEST(StrokeManager, RecordedStrokeRepeatsAndMatchesFixture) {
  std::map<std::string, std::string> now;
  for (Byte mode : {Byte(0), Byte(1)}) {
    const StrokeResult a = renderRecorded(mode);
    const StrokeResult b = renderRecorded(mode);
    ASSERT_GT(a.dabs.size(), 20u);
    ASSERT_EQ(a.dabs.size(), b.dabs.size());
    for (std::size_t i = 0; i < a.dabs.size(); ++i) {
      EXPECT_EQ(Single(a.dabs[i].x), Single(b.dabs[i].x)) << i;
      EXPECT_EQ(Single(a.dabs[i].y), Single(b.dabs[i].y)) << i;
      EXPECT_EQ(Single(a.dabs[i].diameter), Single(b.dabs[i].diameter)) << i;
      EXPECT_EQ(a.dabs[i].opacity, b.dabs[i].opacity) << i;
    }
    EXPECT_EQ(a.bytes8, b.bytes8);
    EXPECT_EQ(a.words32, b.words32);
    const std::string m = "mode" + std::to_string(mode);
    now[m + ".dabs"] = std::to_string(a.dabs.size()) + ":" + hex(a.dabHash);
    now[m + ".plane8"] = hex(a.plane8);
    now[m + ".plane32"] = hex(a.plane32);
  }
  // The pencil paints coverage only, the brush colour only.
  const StrokeResult pencil = renderRecorded(0);
  bool anyCoverage = false;
  for (Byte v : pencil.bytes8) anyCoverage |= v != 0;
  EXPECT_TRUE(anyCoverage);

  const std::string path = std::string(VG_TEST_DATA_DIR) + "/stroke_recorded.txt";
  if (std::getenv("VG_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(path);
    for (const auto& [k, v] : now) out << k << " " << v << "\n";
    GTEST_SKIP() << "fixture written to " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "missing fixture " << path;
  std::map<std::string, std::string> want;
  std::string k, v;
  while (in >> k >> v) want[k] = v;
  for (const auto& [key, value] : now) EXPECT_EQ(value, want[key]) << key;
}

TEST(StrokeManager, SeedChangesJitteredDabs) {
  auto run = [](Integer seed) {
    Canvas c;
    RecordingManager m;
    TBrushParam bp = plainBrush(10, 0.3f);
    bp.diameterJitter = 50;
    bp.sprayJitter = 0.1f;
    setup(m, c, bp, simRaw, seed);
    TStrokePacket p = pk(siBeginStroke, 10, 60);
    m.AddStrokePacket(p);
    p = pk(siEndStroke, 110, 60);
    m.AddStrokePacket(p);
    return m.dabs;
  };
  const auto a = run(1), b = run(1), c = run(2);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(Single(a[i].x), Single(b[i].x));
    EXPECT_EQ(Single(a[i].diameter), Single(b[i].diameter));
  }
  bool differ = a.size() != c.size();
  for (std::size_t i = 0; !differ && i < a.size(); ++i) differ = a[i].diameter != c[i].diameter;
  EXPECT_TRUE(differ);
  // Spray moves dabs off the line, within +-5 * sprayJitter diameters.
  bool off = false;
  for (const auto& d : a) {
    off |= d.y != 60.0f;
    EXPECT_LE(std::fabs(d.y - 60.0f), 0.5f * d.diameter * 1.0001f);
  }
  EXPECT_TRUE(off);
}

}  // namespace
}  // namespace vg
