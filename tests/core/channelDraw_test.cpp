/*
 * Checks channel drawing and edge code against values worked out by hand or by a second, plain
 * calculation. Most tests fill a small channel, call one drawing method and compare it through
 * pixels(), which reads in image order, so results do not depend on how rows are stored. The
 * random tests recompute each pixel from its definition, and the inflate test runs on bottom-up
 * and top-down channels alike. Two pieces of drawing state outlive a channel, the current pen
 * surface and the channel draw callback, so a test that replaces one must put it back before
 * anything else draws.
 */
#include "core/channelDraw.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/penPixel.h"

using namespace vg;

namespace {

// A top-down view over the same storage scheme: the drawing and edge code must walk it through
// the row table and the row step exactly as the bottom-up channel.
class TopDownChannel : public TChannel {
 public:
  TopDownChannel(Integer w, Integer h) {
    Resize(w, h);
    // Row 0 now begins at offset 0 and each further row w bytes later. This has to come after
    // Resize, and getSkipLineSize must report the matching positive step, or code that walks by
    // step and code that looks rows up would reach different bytes.
    for (Integer y = 0; y < h; ++y) m_pTable[y] = y * w;
  }
  Integer getSkipLineSize() const override { return m_dwWidth; }
};

// Reads through getColor from the top row down, so two channels with opposite row orders but equal
// images give equal vectors.
std::vector<Byte> pixels(const TChannel& c) {
  std::vector<Byte> v;
  for (Integer y = 0; y < c.Height(); ++y)
    for (Integer x = 0; x < c.Width(); ++x) v.push_back(Byte(c.getColor(x, y)));
  return v;
}

// The counterpart of pixels(), in the same order. v needs at least Width * Height bytes, since the
// index is not checked.
void load(TChannel& c, const std::vector<Byte>& v) {
  std::size_t i = 0;
  for (Integer y = 0; y < c.Height(); ++y)
    for (Integer x = 0; x < c.Width(); ++x) *c.at(x, y) = v[i++];
}

// Global because the put hook below is a plain function with nowhere else to keep a count. A test
// has to zero it before drawing.
int g_putCount = 0;
auto countingPut(PByte dst, Cardinal value, Cardinal weight) {
  ++g_putCount;
  // Forwards to the maximum put, so counting leaves the drawn bytes as that put makes them.
  return putChannelMax(dst, value, weight);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Legacy puts

TEST(LegacyPut, DeltaTableAndPuts) {
  const auto& T = legacyDeltaTable();
  // The first index is the weight w and the second the difference d as a byte. An entry is 2 * w *
  // d / 255 cut toward zero: 2 * 128 * 127 / 255 = 127.498 gives 127.
  EXPECT_EQ(T[128][127], 127);
  EXPECT_EQ(std::uint8_t(T[255][127]), 254);  // kept to a byte; added modulo 256
  EXPECT_EQ(T[64][0x80], -64);                // d = -128: 2 * 64 * -128 / 255 = -64.25
  EXPECT_EQ(T[0][50], 0);
  Byte b = 0;
  putPixelLegacy8(&b, 255, 128);
  EXPECT_EQ(b, 127);
  b = 77;
  putPixelLegacy8(&b, 200, 0);
  EXPECT_EQ(b, 77);
  // Full weight must land exactly on the value. Stepping by twice the halved difference would miss
  // it: (200 - 77) / 2 is 61, and 77 + 122 is 199.
  putPixelLegacy8(&b, 200, 255);
  EXPECT_EQ(b, 200);
  b = 255;
  putPixelLegacy8(&b, 0, 128);
  EXPECT_EQ(b, 255 - 127);
  b = 0;
  putPixelLegacy8(&b, 255, 254);
  EXPECT_EQ(b, 253);  // 0 + 253

  sBGRA p{0, 100, 255, 9};
  putPixelLegacy(&p, 0xFF'FF'00'FFu, 128);  // a=FF r=FF g=00 b=FF
  // Alpha keeps its 9 through all three puts, although the words carry FF and 00 there; just the
  // colour bytes are blended.
  EXPECT_EQ(p.a, 9);
  EXPECT_EQ(p.b, 127);
  putPixelLegacy(&p, 0x00'11'22'33u, 255);
  EXPECT_EQ(p, (sBGRA{0x33, 0x22, 0x11, 9}));
  putPixelLegacy(&p, 0xFFFFFFFFu, 0);
  EXPECT_EQ(p, (sBGRA{0x33, 0x22, 0x11, 9}));
}

// ---------------------------------------------------------------------------------------
// Circles

TEST(ChannelCircle, ZeroRadiusAndSmallSquare) {
  TChannel c(20, 20);
  c.DrawCircle8(10, 10, 0, 255, 1.0f, true, false);
  for (Byte v : pixels(c)) EXPECT_EQ(v, 0);
  c.DrawCircle8(10, 10, 2.0f, 255, 1.0f, false, false);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 20; ++x) {
      // Without anti-aliasing this small circle comes out as the full square 10 - 2 to 10 + 2,
      // corners included, with no value between 0 and 255.
      const bool in = x >= 8 && x <= 12 && y >= 8 && y <= 12;
      EXPECT_EQ(c.getColor(x, y), in ? 255u : 0u) << x << "," << y;
    }
}

// With the default maximum put and an empty channel, an anti-aliased circle leaves
// mul255(color, o * n / 25) in each pixel, n being its 5 x 5 sub-samples inside the circle.
TEST(ChannelCircle, AntialiasedMatchesSubsampleReference) {
  std::mt19937 rng(7);
  // Centres range past both sides of the 20-pixel channel, so some circles are cut off at an edge
  // or miss the channel altogether.
  std::uniform_real_distribution<float> pos(-3.0f, 23.0f), rad(0.1f, 9.0f), al(0.1f, 1.0f);
  for (int iter = 0; iter < 60; ++iter) {
    const float mx = pos(rng), my = pos(rng), r = rad(rng), alpha = al(rng);
    const Byte color = Byte(rng() & 255);
    TChannel c(20, 20);
    c.DrawCircle8(mx, my, r, color, alpha, true, false);
    // Radius, centre and weight are all truncated to integers, the first two in fifths of a pixel.
    // A centre of 10.5 becomes 52, a radius of 4 becomes 20 and an alpha of 0.5 becomes 127.
    // Rounding instead would shift the rim.
    const int R = int(r * 5.0f), o = int(alpha * 255.0f);
    const int cx = int(mx * 5.0f), cy = int(my * 5.0f);
    // The bounding square is truncated too, and a pixel outside it is expected to stay 0 whatever
    // its sub-samples would give.
    const int bx0 = int(mx - r), bx1 = int(mx + r), by0 = int(my - r), by1 = int(my + r);
    for (Integer y = 0; y < 20; ++y)
      for (Integer x = 0; x < 20; ++x) {
        Cardinal expect = 0;
        if (x >= bx0 && x <= bx1 && y >= by0 && y <= by1) {
          int n = 0;
          for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 5; ++k) {
              const int u = 5 * x - cx + k, t = 5 * y - cy + j;
              // Strictly less: a sub-sample exactly on the circle counts as outside.
              if (u * u + t * t < R * R) ++n;
            }
          // The weight is cut to an integer before the colour is applied. With o = 127 and n = 13
          // it is 1651 / 25 = 66, and mul255 sees 66 rather than a fraction.
          expect = mul255(color, Cardinal(o * n / 25));
        }
        ASSERT_EQ(c.getColor(x, y), expect) << "circle " << iter << " at " << x << "," << y;
      }
  }
}

TEST(ChannelCircle, InteriorWeightAndUntouchedCorners) {
  TChannel c(24, 24);
  TPenSurface counting;
  counting.finalPut1 = countingPut;
  // While this scope lives, circle puts go through countingPut, so g_putCount equals the number of
  // pixels visited.
  const PenSurfaceScope scope(counting);
  g_putCount = 0;
  c.DrawCircle8(10.5f, 10.5f, 4, 255, 0.5f, true, false);
  EXPECT_EQ(c.getColor(10, 10), mul255(255, 127));  // interior: weight o = 127
  // Bounding square 6..14; its corner pixels have all four corners outside and are not visited.
  int visited = 0;
  for (Integer y = 6; y <= 14; ++y)
    for (Integer x = 6; x <= 14; ++x) {
      // Tests a pixel corner in fifths: the centre 10.5 is 52 and the radius 4 is 20, squared 400.
      // For pixel (6, 6) the nearest corner (7, 7) gives 17 * 17 * 2 = 578, so the whole pixel is
      // skipped.
      const auto in = [&](int a, int b) {
        const int u = 5 * a - 52, t = 5 * b - 52;
        return u * u + t * t < 400;
      };
      if (in(x, y) || in(x + 1, y) || in(x, y + 1) || in(x + 1, y + 1)) ++visited;
    }
  EXPECT_EQ(g_putCount, visited);
  // The square has 9 * 9 = 81 pixels. If none were skipped, the count above would not show that
  // corners are left out.
  EXPECT_LT(visited, 81);
}

TEST(ChannelCircle, MaximumModeIsIdempotent) {
  for (bool ex : {false, true}) {
    TChannel c(30, 30);
    for (int i = 0; i < 2; ++i) {
      const std::vector<Byte> before = pixels(c);
      if (ex)
        c.exDrawCircle8(12.3f, 14.7f, 6.2f, 200, 0.8f, true, true);
      else
        c.DrawCircle8(12.3f, 14.7f, 6.2f, 200, 0.8f, true, true);
      // The second identical draw must change nothing, while the first must change something, or
      // two empty channels would pass as equal.
      if (i == 1)
        EXPECT_EQ(pixels(c), before);
      else
        EXPECT_NE(pixels(c), before);
    }
  }
}

TEST(ChannelCircle, ExDrawWritesOnlyThroughTheCallback) {
  struct Rec {
    Integer x, y;
    Cardinal v, w;
  };
  // Static so that the lambda below can reach it without a capture, which would stop it converting
  // to a function pointer. Being static, it also has to be cleared first.
  static std::vector<Rec> calls;
  calls.clear();
  setChannelDrawCallback([](TChannel*, Integer x, Integer y, Cardinal v, Cardinal w) {
    calls.push_back({x, y, v, w});
    return true;
  });
  TChannel c(10, 10);
  // The circle spans -1.5 to 3.5 on both axes, so its square sticks out at the left and top and
  // the clipping is put to work.
  c.exDrawCircle8(1.0f, 1.0f, 2.5f, 255, 1.0f, false, false);
  setChannelDrawCallback(nullptr);  // back to the pen's channel pixel
  EXPECT_EQ(getChannelDrawCallback(), penChannelPixel);
  for (Byte v : pixels(c)) EXPECT_EQ(v, 0);
  ASSERT_FALSE(calls.empty());
  for (const Rec& r : calls) {
    EXPECT_TRUE(c.inside(r.x, r.y));  // the walk never leaves the channel
    EXPECT_EQ(r.v, 255u);
    EXPECT_EQ(r.w, 255u);
  }
  // Default sink draws into the channel.
  c.exDrawCircle8(5.0f, 5.0f, 2.5f, 255, 1.0f, true, false);
  EXPECT_EQ(c.getColor(5, 5), 255u);
}

TEST(ChannelCircle, Kx11SmoothCentreAndTinyRadius) {
  TChannel c(20, 20);
  c.kx11_DrawCircle(10, 10, 5, 200, 1.0f, false, true);
  // The smooth form scales by a shift of 8 rather than a division by 255, so full weight falls
  // just short: 200 * 255 / 256 is 199.
  EXPECT_EQ(c.getColor(10, 10), (200u * 255) >> 8);
  EXPECT_EQ(c.getColor(0, 0), 0u);
  // A radius under one sub-sample covers nothing and must not divide by zero.
  TChannel d(5, 5);
  d.kx11_DrawCircle(2, 2, 0.1f, 255, 1.0f, false, true);
  d.kx11_DrawCircle(2, 2, 0.1f, 255, 1.0f, true, true);
  for (Byte v : pixels(d)) EXPECT_EQ(v, 0);
  // Without smoothing the interior is h itself.
  c.PixelFill(0);
  c.kx11_DrawCircle(10, 10, 5, 200, 0.5f, false, false);
  EXPECT_EQ(c.getColor(10, 10), 100u);
}

// ---------------------------------------------------------------------------------------
// Spans

TEST(ChannelSpan, AntiXLineExample) {
  TChannel c(10, 3);
  c.PixelFill(77);
  c.kx61DrawAntiXLine(2.0f, 6.0f, 1, 255, 1.0f, false);
  // The span stores columns 1 to 7, zero weights included, so the background 77 is wiped to 0 at
  // 1, 6 and 7 but survives at 0, 8 and 9. Column 2 begins exactly on the end of the span and
  // loses one of 64 positions: 255 * 63 / 64 = 251.
  const Cardinal expect[10] = {77, 0, 251, 255, 255, 255, 0, 0, 77, 77};
  for (Integer x = 0; x < 10; ++x) {
    EXPECT_EQ(c.getColor(x, 1), expect[x]) << x;
    EXPECT_EQ(c.getColor(x, 0), 77u);
  }
  // The vertical span is the transpose.
  TChannel v(3, 10);
  v.PixelFill(77);
  v.kx61DrawAntiYLine(2.0f, 6.0f, 1, 255, 1.0f, false);
  for (Integer y = 0; y < 10; ++y) EXPECT_EQ(v.getColor(1, y), expect[y]) << y;
  // Maximum mode keeps larger bytes.
  c.kx61DrawAntiXLine(2.0f, 6.0f, 1, 255, 1.0f, true);
  EXPECT_EQ(c.getColor(8, 1), 77u);
  EXPECT_EQ(c.getColor(1, 1), 0u);
}

TEST(ChannelSpan, ExAntiLinesAlwaysMaximum) {
  TChannel c(10, 10);
  *c.at(5, 4) = 250;
  // Here the span is given by centre and half length: 5 with 2 runs from 3 to 7.
  c.exDrawAntiXLine(5.0f, 4.0f, 2.0f, 0, 1.0f, false);
  EXPECT_EQ(c.getColor(5, 4), 255u);
  EXPECT_EQ(c.getColor(3, 4), 251u);  // 63 of 64 positions strictly inside
  EXPECT_EQ(c.getColor(4, 4), 255u);
  EXPECT_EQ(c.getColor(8, 4), 0u);
  c.exDrawAntiYLine(2.0f, 5.0f, 1.0f, 0, 0.5f, false);
  EXPECT_EQ(c.getColor(2, 5), 127u);
}

// ---------------------------------------------------------------------------------------
// Edge crossings and polygons

TEST(ChannelPolygon, EdgeCrossings) {
  Single x = -1, slope = -1;
  bool flat = false;
  EXPECT_FALSE(edgeCrossX(0, 0, 10, 0, 0, x, flat, slope));  // horizontal
  EXPECT_FALSE(edgeCrossX(0, 0, 10, 4, 5, x, flat, slope));  // misses the line
  // The edge is given lower end first, so direction must not matter. At y = 2 it is halfway, x =
  // 5. The slope is dx / dy = 10 / 4, and flat is set because the edge is wider than it is high.
  EXPECT_TRUE(edgeCrossX(10, 4, 0, 0, 2, x, flat, slope));
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_TRUE(flat);
  EXPECT_FLOAT_EQ(slope, 2.5f);
  Single y = -1;
  EXPECT_FALSE(edgeCrossY(3, 0, 3, 9, 3, y, flat, slope));  // vertical
  // The slope is now dy / dx = 8 / 2, so x = 1 gives y = 4. The meaning of flat does not swap with
  // the axes: this edge is higher than wide, so it is false.
  EXPECT_TRUE(edgeCrossY(0, 0, 2, 8, 1, y, flat, slope));
  EXPECT_FLOAT_EQ(y, 4.0f);
  EXPECT_FALSE(flat);
  EXPECT_FLOAT_EQ(slope, 4.0f);
}

TEST(ChannelPolygon, TooFewPointsDrawNothing) {
  TChannel c(10, 10);
  TPoint pts[5] = {{1, 1}, {1, 1}, {6, 1}, {6, 1}, {1, 1}};  // three after removing repeats
  c.DrawPolyRect(pts, 5);
  // Both ends coincide, so the line has no direction in which to be widened.
  c.DrawNLine(4, 4, 4, 4, 3, 255);
  for (Byte v : pixels(c)) EXPECT_EQ(v, 0);
}

TEST(ChannelPolygon, RectangleAndTriangle) {
  TChannel c(12, 12);
  // Four points in five slots: DrawPolygon writes the closing point just past the count it is
  // given, so the array must have room for one more.
  TPoint rect[5] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
  c.DrawPolygon(rect, 4);
  EXPECT_EQ(rect[4], (TPoint{2, 2}));
  for (Integer y = 0; y < 12; ++y)
    for (Integer x = 0; x < 12; ++x) {
      // The fill is half-open: columns 2 to 7 and rows 2 to 5, without the far edges at 8 and 6.
      const bool in = x >= 2 && x < 8 && y >= 2 && y < 6;
      // The top-left pixel starts exactly on both edges: 63/64 in either pass.
      const Cardinal expect = (x == 2 && y == 2) ? 251u : in ? 255u : 0u;
      EXPECT_EQ(c.getColor(x, y), expect) << x << "," << y;
    }
  TChannel t(12, 12);
  // DrawPolyRect takes a list that is already closed, and its count includes the repeated first
  // point.
  TPoint tri[4] = {{1, 1}, {10, 1}, {1, 10}, {1, 1}};
  t.DrawPolyRect(tri, 4);
  EXPECT_EQ(t.getColor(2, 2), 255u);
  EXPECT_EQ(t.getColor(9, 9), 0u);
  // The slanted side lies on x + y = 11. This pixel sums to 9 and is inside; (9, 9) is far beyond
  // it.
  EXPECT_GT(t.getColor(5, 4), 0u);
}

// A comb whose rows cross thousands of edges: the crossing lists must hold them all.
TEST(ChannelPolygon, LassoWithThousandsOfCrossings) {
  // Each tooth has two upright sides, so a row between 5 and 30 crosses 2 * 1500 = 3000 edges.
  const Integer teeth = 1500;
  std::vector<TPoint> pts;
  pts.push_back({1, 35});
  for (Integer i = 0; i < teeth; ++i) {
    pts.push_back({4 * i + 1, 30});
    pts.push_back({4 * i + 1, 5});
    pts.push_back({4 * i + 3, 5});
    pts.push_back({4 * i + 3, 30});
  }
  pts.push_back({4 * teeth - 1, 35});
  pts.push_back({1, 35});  // room for the closing point
  TChannel c(4 * teeth + 4, 40);
  // The count leaves out the last element, which is the slot for the closing point.
  c.DrawPolygon(pts.data(), Integer(pts.size()) - 1);
  for (Integer i = 0; i < teeth; ++i) {
    ASSERT_EQ(c.getColor(4 * i + 2, 15), 255u) << i;
    ASSERT_EQ(c.getColor(4 * i + 1, 15), 255u) << i;
    ASSERT_EQ(c.getColor(4 * i + 3, 15), 0u) << i;
    ASSERT_EQ(c.getColor(4 * i + 4, 15), 0u) << i;
    // The last tooth has no base to its right: its column 4 * i + 3 is already the right edge of
    // the polygon.
    if (i + 1 < teeth) {
      ASSERT_EQ(c.getColor(4 * i + 3, 32), 255u) << i;  // the base
    }
  }
}

TEST(ChannelPolygon, ThickLine) {
  TChannel c(20, 20);
  c.DrawNLine(2, 10, 17, 10, 4, 0);
  // A thickness of 4 reaches about 2 rows to either side of y = 10. Rows 3 and 16 are well clear
  // of that; the rim itself is not pinned down.
  EXPECT_EQ(c.getColor(10, 10), 255u);
  EXPECT_EQ(c.getColor(10, 9), 255u);
  EXPECT_EQ(c.getColor(10, 3), 0u);
  EXPECT_EQ(c.getColor(10, 16), 0u);
}

TEST(ChannelPattern, DotGridAndBadPitch) {
  TChannel c(20, 20);
  // Dots start at 2.5 and repeat every 5, at 7.5, 12.5 and 17.5, each centred in a pixel. Pixel
  // (5, 5) lies between them.
  c.drawPattern(2.5f, 2.5f, 20, 20, 5, 5, 1.0f);
  EXPECT_EQ(c.getColor(2, 2), 255u);
  EXPECT_EQ(c.getColor(17, 17), 255u);
  EXPECT_EQ(c.getColor(5, 5), 0u);
  TChannel d(6, 6);
  d.drawPattern(2, 2, 6, 6, 10, 10, 1.0f);  // a dot centred on a pixel corner
  EXPECT_EQ(d.getColor(2, 2), 224u);        // 22 of 25 sub-samples
  const std::vector<Byte> before = pixels(c);
  c.drawPattern(0, 0, 20, 20, 0, 5, 1.0f);  // would never end
  c.drawPattern(0, 0, 20, 20, 5, -1, 1.0f);
  EXPECT_EQ(pixels(c), before);
}

// ---------------------------------------------------------------------------------------
// Edges and inflation

TEST(ChannelEdge, ModifyEdgeClassifies) {
  TChannel c(7, 7);
  c.fillBox(2, 2, 3, 3, 9);
  *c.at(0, 6) = 9;  // a lone byte on the border
  static std::vector<std::pair<PByte, bool>> seen;
  seen.clear();
  sBox box{0, 0, 7, 7};
  EXPECT_TRUE(c.modifyEdge(&box, [](PByte d, bool e) { seen.push_back({d, e}); }));
  // Nine bytes of the 3 x 3 block and the lone one; zero bytes are not reported.
  ASSERT_EQ(seen.size(), 10u);
  // Just the middle of the block is surrounded by filled bytes. The lone byte has empty neighbours
  // and also touches the border, so it is edge.
  for (const auto& s : seen) EXPECT_EQ(s.second, s.first != c.at(3, 3));
  EXPECT_EQ(seen.front().first, c.at(2, 2));  // row by row from the top
  EXPECT_EQ(seen.back().first, c.at(0, 6));

  // A fully filled channel: only the border is edge.
  TChannel f(4, 4);
  f.PixelFill(1);
  box = {0, 0, 4, 4};
  f.modifyEdge(&box, solidifyInterior);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x)
      EXPECT_EQ(f.getColor(x, y), (x == 0 || y == 0 || x == 3 || y == 3) ? 1u : 255u);
  box = {9, 9, 2, 2};
  EXPECT_FALSE(f.modifyEdge(&box, solidifyInterior));
}

TEST(ChannelEdge, InflateSinglePixel) {
  TChannel c(6, 5);
  *c.at(2, 2) = 7;
  *c.at(5, 0) = 3;  // at the corner, its ring is cut off
  // Any non-zero byte counts as filled, so 7 and 3 both become 255. The ring must come from the
  // original shape: a fresh 100 must not grow a ring of its own.
  c.makeInflate(255, 100);
  // clang-format off
  const std::vector<Byte> expect = {
      0, 0, 0,   0,   100, 255,  //
      0, 100, 100, 100, 100, 100,  //
      0, 100, 255, 100, 0,   0,    //
      0, 100, 100, 100, 0,   0,    //
      0, 0,   0,   0,   0,   0,
  };
  // clang-format on
  EXPECT_EQ(pixels(c), expect);
}

TEST(ChannelEdge, InflateAARing) {
  TChannel c(5, 5);
  *c.at(2, 2) = 1;
  c.makeInflateAA(255);
  // clang-format off
  const std::vector<Byte> expect = {
      0, 0,  0,   0,  0,  //
      0, 42, 84,  42, 0,  //
      0, 84, 255, 84, 0,  //
      0, 42, 84,  42, 0,  //
      0, 0,  0,   0,  0,
  };
  // clang-format on
  EXPECT_EQ(pixels(c), expect);
  TChannel r(3, 1);
  *r.at(0, 0) = 255;
  *r.at(2, 0) = 255;
  r.makeInflateAA(255);
  // The gap has two direct neighbours: 42 + 2 * 42 = 126.
  EXPECT_EQ(r.getColor(1, 0), 126u);
}

// makeInflate against its definition (the eight-connected ring), makeInflateAA against 42 plus
// 42 per direct neighbour holding vIn, on random shapes, bottom-up and top-down.
TEST(ChannelEdge, InflateMatchesReferenceOnRandomShapes) {
  std::mt19937 rng(11);
  for (int iter = 0; iter < 40; ++iter) {
    // Sizes go down to one row or one column, where a pixel lacks neighbours on both sides.
    const Integer w = 1 + Integer(rng() % 13), h = 1 + Integer(rng() % 11);
    std::vector<Byte> src(std::size_t(w * h));
    for (Byte& b : src) b = (rng() % 5 == 0) ? Byte(1 + rng() % 255) : 0;
    auto nz = [&](Integer x, Integer y) {
      // Everything outside the channel counts as empty, so border pixels need no special case.
      return x >= 0 && y >= 0 && x < w && y < h && src[std::size_t(y * w + x)] != 0;
    };
    std::vector<Byte> ring(src.size()), aa(src.size());
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x) {
        const std::size_t i = std::size_t(y * w + x);
        if (src[i]) {
          ring[i] = aa[i] = 255;
          continue;
        }
        bool any = false;
        for (Integer dy = -1; dy <= 1; ++dy)
          for (Integer dx = -1; dx <= 1; ++dx) any = any || nz(x + dx, y + dy);
        ring[i] = any ? 100 : 0;
        // A pixel touched only at a corner gets 42, and one with four direct neighbours 42 + 168 =
        // 210, which still fits a byte.
        if (any)
          aa[i] = Byte(42 + 42 * (nz(x - 1, y) + nz(x + 1, y) + nz(x, y - 1) + nz(x, y + 1)));
      }
    TChannel bu(w, h);
    TopDownChannel td(w, h);
    for (TChannel* c : {static_cast<TChannel*>(&bu), static_cast<TChannel*>(&td)}) {
      // Each inflation works in place, so the source shape is loaded again before the next one.
      load(*c, src);
      c->makeInflate(255, 100);
      ASSERT_EQ(pixels(*c), ring) << iter;
      load(*c, src);
      c->makeInflateAA(255);
      ASSERT_EQ(pixels(*c), aa) << iter;
      load(*c, src);
      c->makeInflateNA(9);
      // This variant sets the filled bytes and adds no ring.
      for (std::size_t i = 0; i < src.size(); ++i) ASSERT_EQ(pixels(*c)[i], src[i] ? 9 : 0);
    }
    sRect rb{}, rt{};
    load(bu, src);
    load(td, src);
    // Both rectangles start zeroed, so they can still be compared when a random shape is empty.
    ASSERT_EQ(bu.findRect(&rb), td.findRect(&rt));
    EXPECT_EQ(rb, rt);
  }
}

// ---------------------------------------------------------------------------------------
// Mirrors

TEST(ChannelMirror, FlipsAndHalfTurn) {
  TChannel c(4, 1);
  load(c, {1, 2, 3, 4});
  c.flipLR();
  EXPECT_EQ(pixels(c), (std::vector<Byte>{4, 3, 2, 1}));
  // With an odd width the middle byte has no partner and stays where it is.
  TChannel o(3, 1);
  load(o, {1, 2, 3});
  o.flipLR();
  EXPECT_EQ(pixels(o), (std::vector<Byte>{3, 2, 1}));

  TChannel g(5, 3);
  std::vector<Byte> v(15);
  for (int i = 0; i < 15; ++i) v[i] = Byte(i + 1);
  load(g, v);
  g.rot180();
  std::vector<Byte> rev(v.rbegin(), v.rend());
  EXPECT_EQ(pixels(g), rev);
  g.rot180();
  EXPECT_EQ(pixels(g), v);
  g.flipTB();
  EXPECT_EQ(pixels(g), (std::vector<Byte>{11, 12, 13, 14, 15, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5}));
  // The second flip restores 1 to 15, the starting point for the rectangle cases.
  g.flipTB();

  // Rectangle forms are clipped and touch nothing outside.
  g.flipLR(TRect{3, 1, 9, 9});  // columns 3..4 of rows 1..2
  EXPECT_EQ(pixels(g), (std::vector<Byte>{1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11, 12, 13, 15, 14}));
  // Repeating the flip undoes it, so the half turn below again starts from 1 to 15.
  g.flipLR(TRect{3, 1, 9, 9});
  g.rot180(TRect{1, 0, 3, 3});  // odd height: the middle row is reversed in place
  EXPECT_EQ(pixels(g), (std::vector<Byte>{1, 13, 12, 4, 5, 6, 8, 7, 9, 10, 11, 3, 2, 14, 15}));
  g.flipTB(TRect{20, 0, 30, 3});  // outside: nothing
  EXPECT_EQ(pixels(g), (std::vector<Byte>{1, 13, 12, 4, 5, 6, 8, 7, 9, 10, 11, 3, 2, 14, 15}));
}
