// HSV and HSL conversions, and the ramps, planes and wheels painted with them.
#include "ui/colorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "copyByHand.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {
namespace {

constexpr Single kPi = Single(std::numbers::pi);

TEST(ColorModel, ConversionTable) {
  struct ToModel {
    bool hsv;
    Single r, g, b, h, s, v;
  };
  const ToModel to[] = {
      {true, 1, 0, 0, 0, 1, 1},
      {true, 0, 0, 1, -2 * kPi / 3, 1, 1},
      {true, 0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
      {true, 0, 1, 0, 2 * kPi / 3, 1, 1},
      {true, 1, 1, 0, kPi / 3, 1, 1},
      {false, 0, 0, 0, 0, 0, 0},
      {false, 1, 1, 1, 0, 0, 1},
      {false, 1, 0, 0, 0, 1, 0.5f},
      {false, 0.25f, 0.5f, 0.25f, 2 * kPi / 3, 1.0f / 3, 0.375f},
  };
  for (const ToModel& c : to) {
    Single h = -9, s = -9, v = -9;
    if (c.hsv)
      RGBToHSVSingle(h, s, v, c.r, c.g, c.b);
    else
      RGBToHSLSingle(h, s, v, c.r, c.g, c.b);
    EXPECT_NEAR(h, c.h, 1e-6) << c.hsv << " " << c.r << c.g << c.b;
    EXPECT_NEAR(s, c.s, 1e-6);
    EXPECT_NEAR(v, c.v, 1e-6);
  }

  struct ToBytes {
    bool hsv;
    Single h, s, v;
    int r, g, b;
  };
  const ToBytes bytes[] = {
      {true, 0, 1, 1, 255, 0, 0},
      {true, 2 * kPi / 3, 1, 1, 0, 255, 0},
      {true, -2 * kPi / 3, 1, 1, 0, 0, 255},
      {true, 4 * kPi / 3, 1, 1, 0, 0, 255},
      {true, kPi, 1, 1, 0, 255, 255},
      {true, 1.0f, 0, 0.5f, 128, 128, 128},
      {true, 0, 2, 1.5f, 255, 0, 0},  // clamped
      {false, 0, 0, 0.5f, 128, 128, 128},
      {false, 2.5f, 0, 0.5f, 128, 128, 128},
      {false, 0, 1, 0.5f, 255, 0, 0},
      {false, -2 * kPi / 3, 1, 0.5f, 0, 0, 255},
  };
  for (const ToBytes& c : bytes) {
    Byte r, g, b;
    if (c.hsv)
      HSVToRGBBytes(r, g, b, c.h, c.s, c.v);
    else
      HSLToRGBBytes(r, g, b, c.h, c.s, c.v);
    // Within one hue step of the exact colour.
    EXPECT_NEAR(r, c.r, 1) << c.hsv << " h=" << c.h;
    EXPECT_NEAR(g, c.g, 1) << c.hsv << " h=" << c.h;
    EXPECT_NEAR(b, c.b, 1) << c.hsv << " h=" << c.h;
  }

  // The Single forms agree with the byte forms within a step all round the circle.
  for (int i = -1536; i < 1536; i += 37) {
    const Single h = Single(i) * 2 * kPi / 1536;
    Single r, g, b;
    Byte rb, gb, bb;
    HSVToRGBSingle(r, g, b, h, 0.7f, 0.9f);
    HSVToRGBBytes(rb, gb, bb, h, 0.7f, 0.9f);
    EXPECT_NEAR(r * 255, rb, 2);
    EXPECT_NEAR(g * 255, gb, 2);
    EXPECT_NEAR(b * 255, bb, 2);
    HSLToRGBSingle(r, g, b, h, 0.7f, 0.4f);
    HSLToRGBBytes(rb, gb, bb, h, 0.7f, 0.4f);
    EXPECT_NEAR(r * 255, rb, 1);
    EXPECT_NEAR(b * 255, bb, 1);
  }
}

TEST(ColorRamps, HueAndSaturationRamps) {
  TMemoryGraphic g(256, 2);
  ASSERT_TRUE(
      g.FillHueRectangle({0, 0, 256, 2}, 0, 1, 1, 1, adLeftRight, BlendCopy, BlendCopy, true));
  EXPECT_EQ(g.GetPixel(0, 1).bgra(), 0xFFFF0000u);
  EXPECT_EQ(g.GetPixel(128, 0).bgra(), 0xFF00FFFFu);  // cyan half way round
  EXPECT_NE(g.GetPixel(255, 0).bgra(), 0xFFFF0000u);  // one step short of red again
  EXPECT_GT(g.GetPixel(255, 0).b, 0);

  TMemoryGraphic s(11, 3);
  s.FillSaturationRectangle({0, 0, 11, 3}, 0, 1, 1, adRightLeft, BlendCopy, BlendCopy, true);
  EXPECT_EQ(s.GetPixel(0, 0).bgra(), 0xFFFF0000u);   // S = 1 on the left
  EXPECT_EQ(s.GetPixel(10, 2).bgra(), 0xFFFFFFFFu);  // S = 0 on the right
  // Density: colour weighted by D, alpha byte Trunc(D * 255 + 0.5) through BlendA.
  TMemoryGraphic d(4, 4, TColor32::fromBgra(0xFF000000));
  d.FillValueRectangle({0, 0, 4, 4}, 0, 0, 0.5f, adTopBottom, BlendByte, BlendCopy, true);
  EXPECT_EQ(d.GetPixel(0, 3).bgra(), 0x807F7F7Fu);
  // A one-pixel ramp has its start value.
  TMemoryGraphic one(1, 1);
  one.FillSaturationRectangle({0, 0, 1, 1}, 0, 1, 1, adLeftRight, BlendCopy, BlendCopy, true);
  EXPECT_EQ(one.GetPixel(0, 0).bgra(), 0xFFFFFFFFu);
  one.FillSaturationRectangle({0, 0, 1, 1}, 0, 1, 1, adRightLeft, BlendCopy, BlendCopy, true);
  EXPECT_EQ(one.GetPixel(0, 0).bgra(), 0xFFFF0000u);
}

TEST(ColorRamps, PlanesUseEachParametersAxis) {
  TMemoryGraphic g(8, 6);
  g.FillSaturationValueRectangle({0, 0, 8, 6}, 0, 1, adLeftRight, adBottomTop, BlendCopy, BlendCopy,
                                 true);
  EXPECT_EQ(g.GetPixel(7, 0).bgra(), 0xFFFF0000u);  // S = 1, V = 1
  EXPECT_EQ(g.GetPixel(0, 0).bgra(), 0xFFFFFFFFu);  // S = 0, V = 1
  EXPECT_EQ(g.GetPixel(5, 5).bgra(), 0xFF000000u);  // V = 0
  TMemoryGraphic h(6, 6);
  h.FillHueValueRectangle({0, 0, 6, 6}, 0, 1, 1, adTopBottom, adTopBottom, BlendCopy, BlendCopy,
                          true);
  EXPECT_EQ(h.GetPixel(3, 0).bgra(), 0xFF000000u);  // both along the rows: V = 0 at the top
  for (Integer y = 0; y < 6; ++y) EXPECT_EQ(h.GetPixel(0, y), h.GetPixel(5, y));
  EXPECT_EQ(h.GetPixel(2, 5).r, 255);  // V = 1 and a hue of 5/6 turn: red-magenta
  EXPECT_EQ(h.GetPixel(2, 5).g, 0);
}

// The fills store whole pixels when both procs copy; a copying proc the fills cannot recognise
// takes the per-pixel blend rule, the reference: both give the same bytes, at full and half
// density, in every direction and both models, over a surface that is not blank.
using test::copyByHand;

TEST(ColorRamps, StoredWholeAsTheBlendRuleGives) {
  using Fill = bool (*)(TMemoryGraphic&, const TRect&, Single d, TAppearanceDirection, TBlendProc,
                        TBlendProc, bool hsv);
  const Fill fills[] = {
      [](TMemoryGraphic& g, const TRect& r, Single d, TAppearanceDirection dir, TBlendProc b,
         TBlendProc a,
         bool hsv) { return g.FillHueRectangle(r, 0.3f, 0.8f, 0.6f, d, dir, b, a, hsv); },
      [](TMemoryGraphic& g, const TRect& r, Single d, TAppearanceDirection dir, TBlendProc b,
         TBlendProc a,
         bool hsv) { return g.FillSaturationRectangle(r, 2.0f, 0.7f, d, dir, b, a, hsv); },
      [](TMemoryGraphic& g, const TRect& r, Single d, TAppearanceDirection dir, TBlendProc b,
         TBlendProc a, bool hsv) { return g.FillValueRectangle(r, 4.0f, 0.9f, d, dir, b, a, hsv); },
      [](TMemoryGraphic& g, const TRect& r, Single d, TAppearanceDirection dir, TBlendProc b,
         TBlendProc a,
         bool hsv) { return g.FillHueValueRectangle(r, 1, 0.5f, d, dir, adBottomTop, b, a, hsv); },
      [](TMemoryGraphic& g, const TRect& r, Single d, TAppearanceDirection dir, TBlendProc b,
         TBlendProc a, bool hsv) {
        return g.FillHueSaturationRectangle(r, 1, 0.5f, d, dir, adTopBottom, b, a, hsv);
      },
      [](TMemoryGraphic& g, const TRect& r, Single d, TAppearanceDirection dir, TBlendProc b,
         TBlendProc a, bool hsv) {
        return g.FillSaturationValueRectangle(r, 5.5f, d, adLeftRight, dir, b, a, hsv);
      },
      [](TMemoryGraphic& g, const TRect& r, Single, TAppearanceDirection, TBlendProc b,
         TBlendProc a, bool) { return g.FillRectangle(r, TColor32::fromBgra(0x80336699), b, a); },
  };
  const TRect r{-3, 2, 37, 29};  // clipped on the left
  int i = 0;
  for (const Fill fill : fills) {
    for (const Single d : {1.0f, 0.5f}) {
      for (const TAppearanceDirection dir : {adTopBottom, adBottomTop, adLeftRight, adRightLeft}) {
        for (const bool hsv : {true, false}) {
          TMemoryGraphic fast(40, 30), reference(40, 30);
          for (TMemoryGraphic* g : {&fast, &reference}) {
            for (Integer y = 0; y < 30; ++y) {
              for (Integer x = 0; x < 40; ++x) {
                g->SetPixel(x, y, TColor32::fromBgra(Cardinal(x * 40503 + y * 9973) | 0x1000000u));
              }
            }
          }
          ASSERT_TRUE(fill(fast, r, d, dir, BlendCopy, BlendCopy, hsv));
          ASSERT_TRUE(fill(reference, r, d, dir, copyByHand, copyByHand, hsv));
          ASSERT_EQ(fast.Image(), reference.Image())
              << "fill " << i << " d " << d << " dir " << dir;
        }
      }
    }
    ++i;
  }
}

TEST(ColorWheels, SizesAndRim) {
  TMemoryGraphic g(101, 101, TColor32::fromBgra(0));
  EXPECT_FALSE(g.FillHueSaturationCircle(TPoint{0, 0}, 1, 0, 1, 1, BlendCopy, BlendCopy, true));
  EXPECT_EQ(g.GetPixel(0, 0).bgra(), 0u);
  ASSERT_TRUE(g.FillHueSaturationCircle(TPoint{0, 0}, 101, 0, 1, 1, BlendCopy, BlendCopy, true));
  EXPECT_EQ(g.GetPixel(50, 50).bgra(), 0xFFFFFFFFu);  // grey (white at V = 1) in the centre
  const TColor32 rim = g.GetPixel(100, 50);
  EXPECT_EQ(rim.a, 255);  // full coverage
  Single h, s, v;
  RGBToHSVSingle(h, s, v, rim.r / 255.0f, rim.g / 255.0f, rim.b / 255.0f);
  EXPECT_NEAR(s, 1, 1e-6);
  EXPECT_NEAR(h, 0.0101f, 0.006);
  // Counter-clockwise on screen: green-ward above the centre line, blue-ward below.
  EXPECT_GT(g.GetPixel(90, 20).g, g.GetPixel(90, 20).b);
  EXPECT_GT(g.GetPixel(90, 80).b, g.GetPixel(90, 80).g);
  EXPECT_EQ(g.GetPixel(0, 0).bgra(), 0u);

  // The hue circle of diameter 1 is one pixel; the ring leaves its hole.
  TMemoryGraphic one(3, 3, TColor32::fromBgra(0));
  EXPECT_TRUE(one.FillHueCircle(TPoint{1, 1}, 1, 0, 1, 1, 1, BlendCopy, BlendCopy, true));
  // Its hue is measured about (n / 2, n / 2) = (0.5, 0.5): H + 3pi/4, a green-cyan.
  EXPECT_EQ(one.GetPixel(1, 1).bgra(), 0xFF00FF40u);
  EXPECT_EQ(one.GetPixel(0, 1).bgra(), 0u);
  TMemoryGraphic ring(21, 21, TColor32::fromBgra(0));
  ring.DrawHueCircle(TPoint{0, 0}, 21, 3, 0, 1, 1, 1, BlendCopy, BlendCopy, true);
  EXPECT_EQ(ring.GetPixel(10, 10).bgra(), 0u);
  EXPECT_EQ(ring.GetPixel(20, 10).a, 255);
  TMemoryGraphic value(21, 21, TColor32::fromBgra(0));
  value.FillHueValueCircle(TPoint{0, 0}, 21, 0, 1, 1, BlendCopy, BlendCopy, true);
  EXPECT_EQ(value.GetPixel(10, 10).bgra(), 0xFF000000u);  // black in the centre
}

}  // namespace
}  // namespace vg::ui

namespace vg::ui {
namespace {

using test::byteByHand;
using test::keepByHand;

// The wheels take each pixel's distance and angle from a table made once per size and blend
// with BlendByte and BlendKeep called directly. Against the plain per-pixel computation, written
// out here, and against the same procs the fills cannot recognise: the same bytes, also when
// the size changes back and forth.
TEST(ColorWheels, TablesAndDirectBlendsGiveThePlainResult) {
  for (const Integer n : {7, 20, 33, 20, 2, 33}) {
    const auto prefill = [&](TMemoryGraphic& g) {
      for (Integer y = 0; y < n + 4; ++y) {
        for (Integer x = 0; x < n + 4; ++x) {
          g.SetPixel(x, y, TColor32::fromBgra(Cardinal(x * 40503 + y * 9973) | 0x1000000u));
        }
      }
    };
    TMemoryGraphic fast(n + 4, n + 4), procs(n + 4, n + 4), plain(n + 4, n + 4);
    prefill(fast);
    prefill(procs);
    prefill(plain);
    const Single h = 0.4f, s = 0.8f, d = 0.75f;
    ASSERT_TRUE(fast.FillHueValueCircle(TPoint{2, 1}, n, h, s, d, BlendByte, BlendKeep, true));
    ASSERT_TRUE(procs.FillHueValueCircle(TPoint{2, 1}, n, h, s, d, byteByHand, keepByHand, true));
    const Single r = Single(n - 1) / 2.0f, mid = Single(n) / 2.0f;
    for (Integer y = 0; y < n; ++y) {
      for (Integer x = 0; x < n; ++x) {
        const Single px = Single(x) - r, py = Single(y) - r;
        const Single dist = std::sqrt(px * px + py * py);
        const Single k = r + 1.0f - dist;
        if (k <= 0) continue;
        const Single angle = std::atan2(mid - Single(y), Single(x) - mid);
        TColor32 c;
        HSVToRGBBytes(c.r, c.g, c.b, h + angle, s, std::clamp(dist / r, 0.0f, 1.0f));
        TColor32 p = plain.GetPixel(2 + x, 1 + y);
        const Single w = d * std::min(k, 1.0f);
        p.r = BlendByte(p.r, c.r, w);
        p.g = BlendByte(p.g, c.g, w);
        p.b = BlendByte(p.b, c.b, w);
        plain.SetPixel(2 + x, 1 + y, p);
      }
    }
    EXPECT_EQ(fast.Image(), plain.Image()) << "size " << n;
    EXPECT_EQ(procs.Image(), plain.Image()) << "size " << n;
  }
}

}  // namespace
}  // namespace vg::ui
