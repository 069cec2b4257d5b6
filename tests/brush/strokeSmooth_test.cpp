#include "brush/strokeSmooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace vg {
namespace {

TStrokePacket pk(Single x, Single y, Single p = 1.0f, TStrokeInfo info = siStroking,
                 Single tilt = 1.0f) {
  TStrokePacket r;
  r.info = info;
  r.x = x;
  r.y = y;
  r.pressure = p;
  r.tilt = tilt;
  return r;
}

void expectSame(const TStrokePacket& a, const TStrokePacket& b) {
  EXPECT_EQ(Single(a.x), Single(b.x));
  EXPECT_EQ(Single(a.y), Single(b.y));
  EXPECT_EQ(Single(a.pressure), Single(b.pressure));
  EXPECT_EQ(Single(a.tilt), Single(b.tilt));
}

TEST(StrokePacket, LayoutAndArithmetic) {
  static_assert(offsetof(TStrokePacket, x) == 1);
  static_assert(offsetof(TStrokePacket, pressure) == 9);
  static_assert(offsetof(TStrokePacket, tilt) == 13);

  const TStrokePacket a = pk(1, 2, 0.5f, siEndStroke, 0.25f);
  const TStrokePacket b = pk(4, 8, 0.25f, siBeginStroke, 1.0f);
  struct Case {
    TStrokePacket r;
    Single x, y, p, t;
    // clang-format off
  } cases[] = {
      {a + b, 5, 10, 0.75f, 1.25f},
      {a - b, -3, -6, 0.25f, -0.75f},
      {a * 2.0f, 2, 4, 1.0f, 0.5f},
      {2.0f * a, 2, 4, 1.0f, 0.5f},
      {b / 4.0f, 1, 2, 0.0625f, 0.25f},
      {a / 0.0f, 0, 0, 0, 0},  // division by 0 gives a zero packet
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(Single(c.r.x), Single(c.x));
    EXPECT_EQ(Single(c.r.y), Single(c.y));
    EXPECT_EQ(Single(c.r.pressure), c.p);
    EXPECT_EQ(Single(c.r.tilt), c.t);
  }
  // Arithmetic never sets info of its own.
  EXPECT_EQ((a + b).info, siEndStroke);
  EXPECT_EQ((b / 0.0f).info, siBeginStroke);

  TStrokePacket z = a;
  z.Initialize();
  EXPECT_EQ(z.info, siEndStroke);
  EXPECT_EQ(z.x + z.y + z.pressure + z.tilt, 0.0f);
}

TEST(StrokePacket, FromPenSample) {
  TNormalizePacket pen;
  EXPECT_EQ(pen.Altitude, 1.0f);  // an initialised sample stands upright
  pen.X = 12.5f;
  pen.Y = -3.0f;
  pen.NPressure = 0.75f;
  pen.Altitude = 0.5f;
  pen.Azimuth = 0.9f;
  TStrokePacket p = pk(0, 0, 0, siEndStroke, 0);
  p.SetPenData(pen);
  EXPECT_EQ(p.info, siEndStroke);
  expectSame(p, pk(12.5f, -3.0f, 0.75f, siNoStroke, 0.5f));
  EXPECT_EQ(TStrokePacket::FromPen(pen, siBeginStroke).info, siBeginStroke);
}

TEST(MovingAverage, WindowAndRunningSum) {
  TMovingAverage one(0);  // limited to 1..32
  EXPECT_EQ(one.DataCounts(), 1);
  EXPECT_EQ(TMovingAverage(1000).DataCounts(), 32);

  one.Add(pk(3, 4, 0.5f));
  expectSame(one.GetAverage(), pk(3, 4, 0.5f));
  one.Add(pk(7, 1, 0.25f));
  expectSame(one.GetAverage(), pk(7, 1, 0.25f));  // window 1: the packet itself

  // The first packet fills the window; later ones push the oldest out.
  TMovingAverage avg(4);
  avg.Add(pk(8, 0, 0));
  expectSame(avg.GetAverage(), pk(8, 0, 0));
  const Single xs[] = {12, 16, 20, 24, 28};
  const Single expect[] = {9, 11, 14, 18, 22};  // (8+8+8+12)/4, (8+8+12+16)/4, ...
  for (int i = 0; i < 5; ++i) {
    avg.Add(pk(xs[i], 0, 0));
    EXPECT_EQ(Single(avg.GetAverage().x), expect[i]) << i;
  }
  avg.Clear();
  avg.Add(pk(1, 1, 1));
  expectSame(avg.GetAverage(), pk(1, 1, 1));
}

TEST(StrokeRenderer, SmoothLevelIsWindowMinusOne) {
  TStrokeRenderer r;
  struct Case {
    Integer level, window;
    // clang-format off
  } cases[] = {
      {0, 1},
      {3, 4},
      {kMaxSmoothLevel, kMaxMovingAverageWindow},
      {-5, 1},  // below 0 is not supported: treated as 0
      {std::numeric_limits<Integer>::max(), kMaxMovingAverageWindow},
  };
  // clang-format on
  for (const auto& c : cases) {
    r.SetSmoothLevel(c.level);
    EXPECT_EQ(r.SmoothLevel(), c.window) << c.level;
  }
}

TEST(StrokeRenderer, HugeSmoothLevelStaysCheap) {
  // A recorded level of 2^31 - 1 must not make the first packet fill a 2^31 queue.
  TStrokeRenderer r;
  r.SetSmoothLevel(std::numeric_limits<Integer>::max());
  r.AddPacket(pk(5, 5, 1, siBeginStroke));
  EXPECT_EQ(r.Average().QueueLength(), std::size_t(kMaxMovingAverageWindow));
  for (int i = 0; i < 1000; ++i) {
    r.AddPacket(pk(5.0f + i, 5, 1));
    int n = 0;
    while (r.GetNextPacket().info != siEndInterpolate)
      ASSERT_LE(++n, int(TBSplineInterpolate::kMaxSegmentPackets)) << "packet " << i;
  }
  EXPECT_EQ(r.Average().QueueLength(), std::size_t(kMaxMovingAverageWindow));
}

TEST(BSpline, BeginPacketGivesTwoIdenticalPoints) {
  TBSplineInterpolate s;
  s.Add(pk(10, 20, 0.5f, siBeginStroke));
  ASSERT_EQ(s.Pending().size(), 2u);
  const TStrokePacket a = s.GetNextPacket();
  const TStrokePacket b = s.GetNextPacket();
  expectSame(a, pk(10, 20, 0.5f));
  expectSame(b, pk(10, 20, 0.5f));
  EXPECT_NE(a.info, siEndInterpolate);
  EXPECT_EQ(b.info, siEndInterpolate);
  // An exhausted list hands the last point out again: a zero-length step.
  const TStrokePacket c = s.GetNextPacket();
  EXPECT_EQ(c.info, siEndInterpolate);
  expectSame(c, b);
}

TEST(BSpline, StraightEvenRunIsNotSubdivided) {
  TBSplineInterpolate s;
  s.Add(pk(0, 0, 1, siBeginStroke));
  for (int i = 1; i <= 6; ++i) {
    s.Add(pk(10.0f * i, 5.0f * i, 1));
    if (i >= 3) {  // four evenly spaced control points
      EXPECT_EQ(s.Pending().size(), 2u) << i;
    }
  }
  // The segment runs between the second and third newest control points.
  const TStrokePacket a = s.GetNextPacket();
  const TStrokePacket b = s.GetNextPacket();
  EXPECT_FLOAT_EQ(Single(a.x), 40.0f);
  EXPECT_FLOAT_EQ(Single(b.x), 50.0f);
  EXPECT_FLOAT_EQ(Single(b.y), 25.0f);
}

TEST(BSpline, SharpCornerSubdividesToSixteenths) {
  TBSplineInterpolate s;
  s.Add(pk(0, 0, 0, siBeginStroke));
  s.Add(pk(100000, 0, 1));
  s.Add(pk(100000, 100000, 0.5f));
  s.Add(pk(0, 100000, 0));
  const std::vector<TStrokePacket> list = s.Pending();
  ASSERT_EQ(list.size(), TBSplineInterpolate::kMaxSegmentPackets);
  for (std::size_t k = 0; k < list.size(); ++k) {
    const TStrokePacket p = s.Point(static_cast<Single>(k) / 16.0f);
    expectSame(list[k], p);  // every sixteenth, in order of t; pressure interpolated too
  }
  for (std::size_t k = 0; k + 1 < list.size(); ++k)
    EXPECT_NE(s.GetNextPacket().info, siEndInterpolate);
  EXPECT_EQ(s.GetNextPacket().info, siEndInterpolate);
}

TEST(BSpline, GentleCurveStopsAtHalfPixel) {
  // Each inserted point lies more than half a pixel off its chord; the remaining chords are
  // straight to within half a pixel.
  TBSplineInterpolate s;
  s.Add(pk(0, 0, 1, siBeginStroke));
  s.Add(pk(20, 0, 1));
  s.Add(pk(40, 6, 1));
  s.Add(pk(55, 20, 1));
  const std::vector<TStrokePacket> list = s.Pending();
  EXPECT_GT(list.size(), 2u);
  EXPECT_LT(list.size(), TBSplineInterpolate::kMaxSegmentPackets);
  for (std::size_t k = 0; k + 1 < list.size(); ++k) {
    // Find the t of both ends among the sixteenths and check the middle of the chord.
    int ka = -1, kb = -1;
    for (int q = 0; q <= 16; ++q) {
      const TStrokePacket p = s.Point(q / 16.0f);
      if (p.x == list[k].x && p.y == list[k].y) ka = q;
      if (p.x == list[k + 1].x && p.y == list[k + 1].y) kb = q;
    }
    ASSERT_GE(ka, 0);
    ASSERT_GT(kb, ka);
    const TStrokePacket m = s.Point((ka + kb) / 32.0f);
    const Single dx = m.x - (list[k].x + list[k + 1].x) * 0.5f;
    const Single dy = m.y - (list[k].y + list[k + 1].y) * 0.5f;
    EXPECT_TRUE(dx * dx + dy * dy <= 0.25f || kb - ka == 1) << k;
  }
}

TEST(StrokeRenderer, AveragesThenInterpolatesWithInfo) {
  TStrokeRenderer r;
  r.SetSmoothLevel(1);  // window 2
  r.InitStroke();
  r.AddPacket(pk(0, 0, 0, siBeginStroke));
  TStrokePacket first = r.GetNextPacket();
  EXPECT_EQ(first.info, siBeginStroke);
  expectSame(first, pk(0, 0, 0));
  r.AddPacket(pk(12, 0, 1, siStroking));
  // Averages so far: (0), (0), (0), (6); segment between the 2nd and 3rd newest: all at 0.
  std::vector<TStrokePacket> out;
  for (TStrokePacket p = r.GetNextPacket();; p = r.GetNextPacket()) {
    out.push_back(p);
    if (p.info == siEndInterpolate) break;
  }
  ASSERT_FALSE(out.empty());
  EXPECT_FLOAT_EQ(Single(out.front().x), 0.0f);
  EXPECT_FLOAT_EQ(Single(out.back().x), 1.0f);  // (0 + 4*0 + 6) / 6
  EXPECT_FLOAT_EQ(Single(out.back().pressure), 1.0f / 12.0f);
}

}  // namespace
}  // namespace vg
