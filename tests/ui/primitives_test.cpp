// Rectangles, frames, gradients, check boards, triangles, lines, circles and ellipses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "ui/memoryGraphic.h"

#include "copyByHand.h"

namespace vg::ui {
namespace {

constexpr TColor32 kWhite = TColor32::fromBgra(0xFFFFFFFF);
constexpr TColor32 kBlack = TColor32::fromBgra(0xFF000000);
constexpr TColor32 kZero = TColor32::fromBgra(0x00000000);

// The weight each pixel received: primitives drawn in white with (BlendByte, BlendKeep) over
// black give red = Trunc(255 * weight).
TMemoryGraphic blackSurface(Integer w, Integer h) { return TMemoryGraphic(w, h, kBlack); }

// Counting blend: every call adds one to the blue byte, so a test can see how often a pixel
// went through the procedures.
Byte CountOnce(Byte bg, Byte, Single) { return Byte(bg + 1); }

int countTouched(const TMemoryGraphic& g) {
  int n = 0;
  for (Integer y = 0; y < g.Height(); ++y) {
    for (Integer x = 0; x < g.Width(); ++x) n += g.GetPixel(x, y).a != 0;
  }
  return n;
}

TEST(Frames, PinwheelBands) {
  // One-pixel frame: the 36 outline pixels, each exactly once.
  TMemoryGraphic g(12, 12, kZero);
  ASSERT_TRUE(g.DrawRectangle({0, 0, 10, 10}, 1, kWhite, BlendKeep, CountOnce));
  for (Integer y = 0; y < 12; ++y) {
    for (Integer x = 0; x < 12; ++x) {
      const bool outline = x < 10 && y < 10 && (x == 0 || y == 0 || x == 9 || y == 9);
      ASSERT_EQ(g.GetPixel(x, y).a, outline ? 1 : 0) << x << "," << y;
    }
  }
  // Half-transparent: every outline pixel blended once, so all alike.
  TMemoryGraphic h = blackSurface(10, 10);
  h.DrawRectangle({0, 0, 10, 10}, 1, TColor32::fromBgra(0x80FFFFFF), BlendByte, BlendKeep);
  EXPECT_EQ(h.GetPixel(0, 0), h.GetPixel(9, 9));
  EXPECT_EQ(h.GetPixel(9, 0), h.GetPixel(0, 9));
  EXPECT_EQ(h.GetPixel(0, 0).r, 128);  // weight 128 / 255

  // Width 2: the top band covers columns 0..8 of rows 0 and 1, the right band columns 8..9 of
  // rows 0..8 (so (8, 0) is blended by both).
  TMemoryGraphic w2(10, 10, kZero);
  w2.DrawRectangle({0, 0, 10, 10}, 2, kWhite, BlendKeep, CountOnce);
  EXPECT_EQ(w2.GetPixel(0, 1).a, 2);  // top and left
  EXPECT_EQ(w2.GetPixel(8, 0).a, 2);  // top and right
  EXPECT_EQ(w2.GetPixel(9, 0).a, 1);  // right only
  EXPECT_EQ(w2.GetPixel(9, 9).a, 1);  // the right band stops at row 8
  EXPECT_EQ(w2.GetPixel(2, 2).a, 0);

  // Width 6 in 10 x 10: one colour draws, four colours need twice the width.
  TMemoryGraphic w6(10, 10, kZero);
  EXPECT_TRUE(w6.DrawRectangle({0, 0, 10, 10}, 6, kWhite, BlendCopy, BlendCopy));
  EXPECT_FALSE(
      w6.DrawRectangle({0, 0, 10, 10}, 6, kWhite, kWhite, kWhite, kWhite, BlendCopy, BlendCopy));

  // Asked for at (-5, 0): drawn around the visible part (0, 0, 5, 10).
  TMemoryGraphic off(10, 10, kZero);
  off.DrawRectangle({-5, 0, 5, 10}, 1, kWhite, BlendKeep, CountOnce);
  EXPECT_EQ(off.GetPixel(0, 5).a, 1);
  EXPECT_EQ(off.GetPixel(4, 5).a, 1);
  EXPECT_EQ(off.GetPixel(2, 5).a, 0);
  EXPECT_EQ(countTouched(off), 26);
}

TEST(Frames, TwoColourBevelAndRoundCorners) {
  TMemoryGraphic g(6, 6, kZero);
  const TColor32 tl = TColor32::fromBgra(0xFF111111), br = TColor32::fromBgra(0xFF222222);
  g.DrawRectangle({0, 0, 6, 6}, 1, tl, br, BlendCopy, BlendCopy);
  EXPECT_EQ(g.GetPixel(0, 5), tl);  // left band reaches the bottom row
  EXPECT_EQ(g.GetPixel(5, 0), br);  // right band starts at the top row
  EXPECT_EQ(g.GetPixel(4, 0), tl);
  EXPECT_EQ(g.GetPixel(1, 5), br);

  TMemoryGraphic r = blackSurface(10, 8);
  ASSERT_TRUE(r.DrawRoundRectangle({0, 0, 10, 8}, 1, kWhite, BlendByte, BlendKeep));
  for (TPoint corner : {TPoint{0, 0}, TPoint{9, 0}, TPoint{0, 7}, TPoint{9, 7}}) {
    EXPECT_EQ(r.GetPixel(corner.x, corner.y), kBlack);
  }
  EXPECT_EQ(r.GetPixel(1, 1).r, 127);  // weight 0.5
  EXPECT_EQ(r.GetPixel(8, 6).r, 127);
  EXPECT_EQ(r.GetPixel(2, 0).r, 255);
  EXPECT_EQ(r.GetPixel(0, 2).r, 255);
  EXPECT_EQ(r.GetPixel(4, 4), kBlack);
}

TEST(Gradients, RampsOverTheClippedRectangle) {
  // Eleven rows black to white: row 5 is Trunc(127.5).
  TMemoryGraphic g(3, 11, kZero);
  ASSERT_TRUE(g.FillRectangle({0, 0, 3, 11}, kBlack, kWhite, adTopBottom, BlendCopy, BlendCopy));
  EXPECT_EQ(g.GetPixel(1, 5).r, 127);
  EXPECT_EQ(g.GetPixel(1, 0).r, 0);
  EXPECT_EQ(g.GetPixel(1, 10).r, 255);
  g.FillRectangle({0, 0, 3, 11}, kBlack, kWhite, adBottomTop, BlendCopy, BlendCopy);
  EXPECT_EQ(g.GetPixel(1, 0).r, 255);

  // Half outside: the whole ramp inside the visible half.
  TMemoryGraphic h(5, 2, kZero);
  h.FillRectangle({2, 0, 12, 2}, kBlack, kWhite, adLeftRight, BlendCopy, BlendCopy);
  EXPECT_EQ(h.GetPixel(2, 0).r, 0);
  EXPECT_EQ(h.GetPixel(4, 1).r, 255);
  EXPECT_EQ(h.GetPixel(3, 0).r, 127);
  EXPECT_EQ(h.GetPixel(1, 0), kZero);

  // Four corners: top-left, top-right, bottom-right, bottom-left.
  TMemoryGraphic q(3, 3, kZero);
  const TColor32 c0 = TColor32::fromBgra(0xFF000000), c1 = TColor32::fromBgra(0xFFFF0000),
                 c2 = TColor32::fromBgra(0xFFFFFF00), c3 = TColor32::fromBgra(0xFF0000FF);
  q.FillRectangle({0, 0, 3, 3}, c0, c1, c2, c3, BlendCopy, BlendCopy);
  EXPECT_EQ(q.GetPixel(0, 0), c0);
  EXPECT_EQ(q.GetPixel(2, 0), c1);
  EXPECT_EQ(q.GetPixel(2, 2), c2);
  EXPECT_EQ(q.GetPixel(0, 2), c3);
}

TEST(Gradients, CheckBoardStartsAtTheClippedOrigin) {
  const TColor32 a = TColor32::fromBgra(0xFF101010), b = TColor32::fromBgra(0xFFE0E0E0);
  TMemoryGraphic g(12, 12, kZero);
  g.FillCheckBoard({-2, 0, 10, 12}, {4, 4}, a, b, BlendCopy, BlendCopy);
  struct Case {
    Integer x, y;
    TColor32 c;
  };
  for (const Case& c :
       {Case{0, 0, a}, Case{4, 0, b}, Case{4, 4, a}, Case{3, 7, b}, Case{8, 9, a}}) {
    EXPECT_EQ(g.GetPixel(c.x, c.y), c.c) << c.x << "," << c.y;
  }
  EXPECT_EQ(g.GetPixel(10, 0), kZero);
  // The copied rows agree with the pixel path, cells of every phase and clipped on all sides.
  for (const TRect& r : {TRect{-3, -5, 11, 12}, TRect{1, 2, 12, 9}, TRect{0, 0, 3, 2}}) {
    for (const sSize cell : {sSize{1, 1}, sSize{2, 3}, sSize{5, 4}}) {
      TMemoryGraphic fast(12, 12, kZero), plain(12, 12, kZero);
      fast.FillCheckBoard(r, cell, a, b, BlendCopy, BlendCopy);
      plain.FillCheckBoard(r, cell, a, b, test::copyByHand, test::copyByHand);
      EXPECT_EQ(fast.Image(), plain.Image()) << r.x0 << "," << r.y0 << " " << cell.x;
    }
  }
}

TEST(Triangles, CoverageRampAndApex) {
  TMemoryGraphic g = blackSurface(9, 9);
  ASSERT_TRUE(g.FillIsoscelesTriangle({0, 0, 9, 9}, kWhite, adLeftRight, BlendByte, BlendKeep));
  EXPECT_EQ(g.GetPixel(0, 0).r, Byte(255 * 0.625f));
  EXPECT_EQ(g.GetPixel(0, 4).r, 255);
  EXPECT_EQ(g.GetPixel(8, 4).r, Byte(255 * 0.625f));
  EXPECT_EQ(g.GetPixel(8, 0), kBlack);
  // Mirrored direction, and the vertical pair, by symmetry.
  TMemoryGraphic m = blackSurface(9, 9);
  m.FillIsoscelesTriangle({0, 0, 9, 9}, kWhite, adRightLeft, BlendByte, BlendKeep);
  TMemoryGraphic v = blackSurface(9, 9);
  v.FillIsoscelesTriangle({0, 0, 9, 9}, kWhite, adTopBottom, BlendByte, BlendKeep);
  for (Integer y = 0; y < 9; ++y) {
    for (Integer x = 0; x < 9; ++x) {
      ASSERT_EQ(m.GetPixel(8 - x, y), g.GetPixel(x, y));
      ASSERT_EQ(v.GetPixel(y, x), g.GetPixel(x, y));
    }
  }
  // Three colours: the base corners and the apex carry their colours.
  const TColor32 c0 = TColor32::fromBgra(0xFFFF0000), c1 = TColor32::fromBgra(0xFF00FF00),
                 c2 = TColor32::fromBgra(0xFF0000FF);
  TMemoryGraphic t(9, 9, kZero);
  ASSERT_TRUE(t.FillIsoscelesTriangle({0, 0, 9, 9}, c0, c1, c2, adLeftRight, BlendCopy, BlendCopy));
  EXPECT_EQ(t.GetPixel(0, 0).r, 255);
  EXPECT_EQ(t.GetPixel(0, 8).b, 255);
  EXPECT_EQ(t.GetPixel(8, 4).g, 255);
  EXPECT_FALSE(
      t.FillIsoscelesTriangle({0, 0, 1, 9}, c0, c1, c2, adLeftRight, BlendCopy, BlendCopy));
}

TEST(Lines, WeightsAlongTheWalk) {
  struct Case {
    TPointSingle p0, p1;
    Integer x, y;
    Byte red;  // Trunc(255 * weight) of white over black
  };
  const Byte quarter = Byte(255.0f * Single(16383) / 65535.0f);
  const Byte half = Byte(255.0f * Single(32767) / 65535.0f);
  const Byte eighth = Byte(255.0f * Single(32767 >> 2) / 65535.0f);
  const Case cases[] = {
      {{2, 5}, {8, 5}, 2, 5, 255},
      {{2, 5}, {8, 5}, 7, 5, 255},
      {{2, 5}, {8, 5}, 8, 5, quarter},
      {{2, 5}, {8, 5}, 5, 6, 0},
      {{2, 5.5f}, {8, 5.5f}, 4, 5, half},
      {{2, 5.5f}, {8, 5.5f}, 4, 6, 127},
      {{2, 5.5f}, {8, 5.5f}, 8, 5, eighth},
      {{3, 0}, {3, 9}, 3, 4, 255},  // vertical on whole coordinates: still drawn
      {{8, 5}, {2, 5}, 2, 5, 255},  // walked from the smaller end whatever the order
  };
  for (const Case& c : cases) {
    TMemoryGraphic g = blackSurface(12, 12);
    ASSERT_TRUE(g.DrawLine(c.p0, c.p1, kWhite, BlendByte, BlendKeep));
    EXPECT_EQ(g.GetPixel(c.x, c.y).r, c.red) << c.p0.x << "," << c.p0.y << " " << c.x << "," << c.y;
  }
  // Ending on the bottom row: no lower neighbour is passed there.
  TMemoryGraphic b(12, 12, kZero);
  b.DrawLine({1, 11}, {9, 11}, kWhite, BlendKeep, CountOnce);
  EXPECT_EQ(b.GetPixel(4, 11).a, 1);
  EXPECT_EQ(b.GetPixel(4, 10).a, 0);
  TMemoryGraphic poly = blackSurface(12, 12);
  const TPointSingle pts[] = {{1, 1}, {8, 1}, {8, 8}};
  EXPECT_TRUE(poly.DrawPolyLine(pts, 3, kWhite, BlendCopy, BlendCopy));
  EXPECT_FALSE(poly.DrawPolyLine(pts, 1, kWhite, BlendCopy, BlendCopy));
  EXPECT_EQ(poly.GetPixel(8, 5), kWhite);
}

// Lines that end on or past the right and bottom edges of a 7 x 5 surface: the clamped ends
// can round to the column or row just past the surface, which lies in the next row or past the
// buffer.
TEST(Lines, EdgesOfTheSurfaceWriteNothingOutside) {
  const TPointSingle ends[][2] = {
      {{7, 0}, {7, 4}},       {{6.6f, 0}, {6.6f, 4.9f}}, {{0, 5}, {6, 5}},
      {{0, 4.6f}, {7, 4.6f}}, {{2, 1}, {9, 5}},          {{0, 0}, {7, 5}},
      {{6.9f, 4.9f}, {0, 0}}, {{7, 5}, {7, 5}},          {{3, 4.5f}, {30, 6}},
  };
  for (const auto& e : ends) {
    TMemoryGraphic g(7, 5, kZero);
    g.DrawLine(e[0], e[1], kWhite, BlendCopy, BlendCopy);
    g.DrawLine(e[1], e[0], kWhite, BlendCopy, BlendCopy);
    // Column 0 of every row but the first would take the pixel just past the previous row.
    for (Integer y = 1; y < 5; ++y) {
      const bool onLine = e[0].x < 1 || e[1].x < 1;
      if (!onLine) {
        EXPECT_EQ(g.GetPixel(0, y), kZero) << e[0].x << "," << e[0].y;
      }
    }
  }
}

TEST(Circles, CoverageAndRings) {
  TMemoryGraphic g = blackSurface(11, 11);
  ASSERT_TRUE(g.FillCircle(TPoint{0, 0}, 11, kWhite, BlendByte, BlendKeep));
  EXPECT_EQ(g.GetPixel(5, 0).r, 255);
  EXPECT_EQ(g.GetPixel(0, 0), kBlack);
  const Single k11 = 6.0f - std::sqrt(32.0f);
  EXPECT_NEAR(g.GetPixel(1, 1).r / 255.0, 0.34, 0.01);
  EXPECT_EQ(g.GetPixel(1, 1).r, Byte(255.0f * k11));

  // The float-centre form agrees with the square form when centred on a pixel.
  TMemoryGraphic f = blackSurface(11, 11);
  f.FillCircle(TPointSingle{5, 5}, 5.0f, kWhite, BlendByte, BlendKeep);
  for (Integer y = 0; y < 11; ++y) {
    for (Integer x = 0; x < 11; ++x) ASSERT_EQ(f.GetPixel(x, y), g.GetPixel(x, y));
  }

  struct Ring {
    Integer edge;
    bool hole;
  };
  for (const Ring& r : {Ring{4, true}, Ring{5, false}, Ring{7, false}}) {
    TMemoryGraphic d = blackSurface(11, 11);
    d.DrawCircle(TPoint{0, 0}, 11, r.edge, kWhite, BlendByte, BlendKeep);
    EXPECT_EQ(d.GetPixel(5, 5) == kBlack, r.hole) << r.edge;
    EXPECT_EQ(d.GetPixel(5, 0).r, 255);
  }
}

TEST(Ellipses, AxesFociAndTwoColours) {
  TMemoryGraphic g(40, 40, kZero);
  ASSERT_TRUE(g.FillEllipse({20, 20}, {3, 10}, 0, kWhite, BlendCopy, BlendCopy));
  Integer minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (Integer y = 0; y < 40; ++y) {
    for (Integer x = 0; x < 40; ++x) {
      if (g.GetPixel(x, y).a == 0) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  // Along the x axis although Radius.y was the larger: 20 wide, 6 high between the vertices.
  EXPECT_EQ(maxX - minX, 20);
  EXPECT_EQ(maxY - minY, 6);

  const TColor32 inner = TColor32::fromBgra(0xFFFF0000), outer = TColor32::fromBgra(0xFF0000FF);
  struct Case {
    Single minRad;
    TColor32 centre;
  };
  for (const Case& c : {Case{0, outer}, Case{1, inner}, Case{0.5f, inner}}) {
    TMemoryGraphic e(40, 40, kZero);
    e.FillEllipse({20, 20}, {8, 6}, c.minRad, 0.5f, inner, outer, BlendCopy, BlendCopy);
    EXPECT_EQ(e.GetPixel(20, 20), c.centre) << c.minRad;
  }
  TMemoryGraphic half(40, 40, kZero);
  half.FillEllipse({20, 20}, {8, 8}, 0.5f, 0, inner, outer, BlendCopy, BlendCopy);
  EXPECT_EQ(half.GetPixel(27, 20), outer);  // the ring

  // GradientEllipse with AFlat 1 is the plain ellipse; otherwise the density falls off.
  TMemoryGraphic plain = blackSurface(30, 30), flat = blackSurface(30, 30),
                 falling = blackSurface(30, 30);
  const TMapProc linear = [](Single a) { return 1.0f - a; };
  plain.FillEllipse({15, 15}, {9, 5}, 0.3f, kWhite, BlendByte, BlendKeep);
  flat.GradientEllipse({15, 15}, {9, 5}, 0.3f, kWhite, linear, 1, 0, BlendByte, BlendKeep);
  falling.GradientEllipse({15, 15}, {9, 5}, 0.3f, kWhite, linear, 0, 0, BlendByte, BlendKeep);
  for (Integer y = 0; y < 30; ++y) {
    for (Integer x = 0; x < 30; ++x) ASSERT_EQ(flat.GetPixel(x, y), plain.GetPixel(x, y));
  }
  EXPECT_EQ(falling.GetPixel(15, 15).r, 255);
  EXPECT_LT(falling.GetPixel(20, 17).r, plain.GetPixel(20, 17).r);
  EXPECT_FALSE(
      falling.GradientEllipse({15, 15}, {0, 5}, 0, kWhite, linear, 0, 0, BlendByte, BlendKeep));
}

// The gradient ellipse in the icons' blend (its procs called directly) equals the same blend
// through procs of its own (the general path), and its weights put on a second surface give the
// first's pixels.
TEST(Ellipses, TheIconBlendEqualsTheGeneralPath) {
  const TMapProc linear = [](Single a) { return 1.0f - a; };
  const TBlendProc byteProc = [](Byte bg, Byte fg, Single a) { return BlendByte(bg, fg, a); };
  const TBlendProc keepProc = [](Byte bg, Byte, Single) { return bg; };
  for (const Single flat : {0.0f, 0.3f}) {
    for (const TColor32 ink : {kWhite, TColor32::fromBgra(0x80306090)}) {
      TMemoryGraphic direct = blackSurface(40, 30), general = blackSurface(40, 30),
                     shared = blackSurface(40, 30);
      ASSERT_TRUE(direct.GradientEllipse({19.5f, 14.2f}, {17, 6}, 0.7f, ink, linear, flat, 0.1f,
                                         BlendByte, BlendKeep));
      ASSERT_TRUE(general.GradientEllipse({19.5f, 14.2f}, {17, 6}, 0.7f, ink, linear, flat, 0.1f,
                                          byteProc, keepProc));
      TEllipseWeights weights;
      ASSERT_TRUE(direct.GradientEllipseWeights({19.5f, 14.2f}, {17, 6}, 0.7f, linear, flat, 0.1f,
                                                weights));
      shared.PutWeights(weights, ink, BlendByte, BlendKeep);
      for (Integer y = 0; y < 30; ++y) {
        for (Integer x = 0; x < 40; ++x) {
          ASSERT_EQ(general.GetPixel(x, y), direct.GetPixel(x, y)) << x << "," << y;
          ASSERT_EQ(shared.GetPixel(x, y), direct.GetPixel(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(Ellipses, ApplyMapProc) {
  const TMapProc square = [](Single a) { return (1.0f - a) * (1.0f - a); };
  struct Case {
    Single t, flat, add, expected;
  };
  const Case cases[] = {
      {0, 0, 0, 1},          {0.5f, 0, 0, 0.25f},     {0.3f, 0.5f, 0, 1},  // Map(0)
      {0.3f, 0.5f, 0.2f, 1}, {0.75f, 0.5f, 0, 0.25f}, {1, 0, 0.5f, 0.5f},
      {0.5f, 1, 0, 1},       {0.5f, 0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(ApplyMapProc(square, c.t, c.flat, c.add), c.expected)
        << c.t << " " << c.flat << " " << c.add;
  }
  const TMapProc high = [](Single) { return 0.5f; };
  EXPECT_FLOAT_EQ(ApplyMapProc(high, 0.4f, 0.5f, 0.5f), 0.75f);
}

// Every primitive drawn across the right and bottom edges of a 7 x 5 surface, with random
// coordinates: nothing outside the asked-for box changes, and (under the sanitizer) nothing past
// the buffer is touched.
TEST(Clipping, FuzzedShapesAtTheEdges) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<Integer> pos(-3, 9), size(0, 12);
  std::uniform_real_distribution<Single> fpos(-3, 10), frad(0, 6);
  const TColor32 c = TColor32::fromBgra(0x80C08040);
  for (int round = 0; round < 400; ++round) {
    const Integer x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
    const TRect r{x, y, x + w, y + h};
    const TRect sq{x, y, x + w, y + w};
    const TPointSingle p0{fpos(rng), fpos(rng)}, p1{fpos(rng), fpos(rng)};
    const Single rad = frad(rng);
    struct Shape {
      TRect box;  // nothing outside it may change
      std::function<void(TMemoryGraphic&)> draw;
    };
    const auto around = [](TPointSingle p, Single e) {
      return TRect{Integer(std::floor(p.x - e - 1)), Integer(std::floor(p.y - e - 1)),
                   Integer(std::ceil(p.x + e + 2)), Integer(std::ceil(p.y + e + 2))};
    };
    // The walk rounds its ends to whole pixels and steps the minor axis past them by at most one.
    const TRect lineBox{Integer(std::floor(std::min(p0.x, p1.x))) - 1,
                        Integer(std::floor(std::min(p0.y, p1.y))) - 1,
                        Integer(std::ceil(std::max(p0.x, p1.x))) + 2,
                        Integer(std::ceil(std::max(p0.y, p1.y))) + 2};
    const Shape shapes[] = {
        {r, [&](TMemoryGraphic& g) { g.FillRectangle(r, c, BlendByte, BlendCopy); }},
        {r,
         [&](TMemoryGraphic& g) {
           g.FillRectangle(r, c, kWhite, adLeftRight, BlendByte, BlendByte);
         }},
        {r,
         [&](TMemoryGraphic& g) {
           g.FillRectangle(r, c, kWhite, kBlack, c, BlendByte, BlendByte);
         }},
        {r,
         [&](TMemoryGraphic& g) {
           g.FillCheckBoard(r, {2, 3}, c, kWhite, BlendCopy, BlendCopy);
         }},
        {r, [&](TMemoryGraphic& g) { g.DrawRectangle(r, 1 + round % 3, c, BlendByte, BlendByte); }},
        {r,
         [&](TMemoryGraphic& g) {
           g.DrawRectangle(r, 1, c, kWhite, c, kBlack, BlendCopy, BlendCopy);
         }},
        {r, [&](TMemoryGraphic& g) { g.DrawRoundRectangle(r, 2, c, BlendByte, BlendCopy); }},
        {r,
         [&](TMemoryGraphic& g) {
           g.FillIsoscelesTriangle(r, c, TAppearanceDirection(round % 4), BlendByte, BlendByte);
         }},
        {r,
         [&](TMemoryGraphic& g) {
           g.FillIsoscelesTriangle(r, c, kWhite, kBlack, TAppearanceDirection(round % 4), BlendCopy,
                                   BlendByte);
         }},
        {sq,
         [&](TMemoryGraphic& g) {
           g.FillCircle(TPoint{x, y}, w, c, BlendCopy, BlendByte);
         }},
        {sq,
         [&](TMemoryGraphic& g) {
           g.DrawCircle(TPoint{x, y}, w, 1 + round % 3, c, BlendCopy, BlendByte);
         }},
        {sq,
         [&](TMemoryGraphic& g) {
           g.FillHueCircle(TPoint{x, y}, w, 1, 1, 1, 1, BlendCopy, BlendCopy, true);
         }},
        {sq,
         [&](TMemoryGraphic& g) {
           g.FillHueSaturationCircle(TPoint{x, y}, w, 1, 1, 1, BlendCopy, BlendCopy, false);
         }},
        {sq,
         [&](TMemoryGraphic& g) {
           g.DrawHueCircle(TPoint{x, y}, w, 2, 1, 1, 1, 1, BlendCopy, BlendCopy, true);
         }},
        {r,
         [&](TMemoryGraphic& g) {
           g.FillHueRectangle(r, 1, 1, 1, 1, TAppearanceDirection(round % 4), BlendCopy, BlendCopy,
                              true);
         }},
        {r,
         [&](TMemoryGraphic& g) {
           g.FillSaturationValueRectangle(r, 1, 1, adRightLeft, adTopBottom, BlendCopy, BlendCopy,
                                          false);
         }},
        {lineBox, [&](TMemoryGraphic& g) { g.DrawLine(p0, p1, c, BlendCopy, BlendCopy); }},
        {around(p0, rad + 1),
         [&](TMemoryGraphic& g) { g.FillCircle(p0, rad, c, BlendCopy, BlendCopy); }},
        {around(p0, rad + 1),
         [&](TMemoryGraphic& g) {
           g.FillEllipse(p0, {rad, rad / 2}, 0.7f, c, BlendCopy, BlendCopy);
         }},
        {around(p0, rad + 1),
         [&](TMemoryGraphic& g) {
           g.FillEllipse(p0, {rad, rad / 3}, 0.4f, 1.2f, c, kWhite, BlendByte, BlendByte);
         }},
        {around(p0, rad + 1),
         [&](TMemoryGraphic& g) {
           g.GradientEllipse(
               p0, {rad, rad / 2}, 2.0f, c, [](Single a) { return 1 - a; }, 0.2f, 0.1f, BlendByte,
               BlendByte);
         }},
    };
    for (const Shape& s : shapes) {
      const auto index = &s - shapes;
      TMemoryGraphic g(7, 5, kZero);
      s.draw(g);
      for (Integer py = 0; py < 5; ++py) {
        for (Integer px = 0; px < 7; ++px) {
          const bool inBox = px >= s.box.x0 && px < s.box.x1 && py >= s.box.y0 && py < s.box.y1;
          if (!inBox) {
            ASSERT_EQ(g.GetPixel(px, py), kZero)
                << "shape " << index << " round " << round << " p0 " << p0.x << "," << p0.y
                << " p1 " << p1.x << "," << p1.y << " at " << px << "," << py;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vg::ui
