#include "brush/nibPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/penPixel.h"
#include "brush/shapeRenderer.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "support/pixelValues.h"

namespace vg {
namespace {

// A nib pyramid whose outer levels are `widths` wide (square at level 0 of each list) with
// `heights` entries per list, each halving the height (rounded up).
struct Pyramid {
  std::vector<std::unique_ptr<TChannel>> owned;
  TNibRipmap levels;
  Pyramid(std::vector<Integer> widths, int heights, Byte fill = 0) {
    for (Integer w : widths) {
      std::vector<TChannel*> list;
      Integer h = w;
      for (int k = 0; k < heights; ++k) {
        owned.push_back(std::make_unique<TChannel>(w, h));
        owned.back()->PixelFill(fill);
        list.push_back(owned.back().get());
        h = (h + 1) / 2;
      }
      levels.push_back(list);
    }
  }
  TChannel* at(std::size_t i, std::size_t k) const { return levels[i][k]; }
};

TEST(NibPatternLevels, ChoiceByWidthAndRoundness) {
  const Pyramid P({64, 32, 16, 8, 4}, 4);
  struct Case {
    Single width, D, q;
    int big, small, bigK, smallK;
    Single ratio;
  };
  // clang-format off
  const Case cases[] = {
      {64, 20, 1.0f, 1, 2, 0, 0, 0.25f},   // (20 - 16) / (32 - 16)
      {64, 40, 1.0f, 0, 1, 0, 0, 0.25f},   // (40 - 32) / (64 - 32)
      {64, 100, 1.0f, 0, 0, 0, 0, 1.0f},   // wider than the pattern: level 0, ratio 1
      {64, 20, 0.3f, 1, 2, 2, 2, 0.25f},   // 0.3 -> 0.6 -> 1.2: height level 2
      {64, 20, 0.01f, 1, 2, 3, 3, 0.25f},  // the list's last entry
      {64, 1, 1.0f, 3, 4, 0, 0, -0.5f},    // raised to 2, down to 8 and 4: (2 - 4) / (8 - 4)
      {1, 20, 1.0f, 0, 0, 0, 0, 1.0f},     // a one-pixel pattern never steps
  };
  // clang-format on
  for (const Case& c : cases) {
    TNibPatternLevels out;
    ASSERT_TRUE(chooseNibPatternLevels(P.levels, c.width, c.D, c.q, out));
    EXPECT_EQ(out.big, P.at(c.big, c.bigK)) << c.D << " " << c.q;
    EXPECT_EQ(out.small, P.at(c.small, c.smallK)) << c.D << " " << c.q;
    EXPECT_FLOAT_EQ(out.ratio, c.ratio);
  }
}

TEST(NibPatternLevels, OneLevelShortListsAndEmptyPyramids) {
  const Pyramid one({64}, 3);
  TNibPatternLevels out;
  ASSERT_TRUE(chooseNibPatternLevels(one.levels, 500.0f, 10.0f, 0.3f, out));
  EXPECT_EQ(out.big, one.at(0, 2));
  EXPECT_EQ(out.small, one.at(0, 2));
  EXPECT_EQ(out.ratio, 1.0f);

  const Pyramid shortLists({64, 32}, 2);
  ASSERT_TRUE(chooseNibPatternLevels(shortLists.levels, 64.0f, 40.0f, 0.3f, out));
  EXPECT_EQ(out.small, shortLists.at(1, 1));  // wanted 2, the list ends at 1

  // Levels that all halve down to one pixel have the same width: no division by zero.
  const Pyramid ones({1, 1, 1}, 1);
  ASSERT_TRUE(chooseNibPatternLevels(ones.levels, 64.0f, 2.0f, 1.0f, out));
  EXPECT_EQ(out.ratio, 1.0f);

  EXPECT_FALSE(chooseNibPatternLevels(TNibRipmap{}, 64.0f, 10.0f, 1.0f, out));
  EXPECT_FALSE(chooseNibPatternLevels(TNibRipmap{{}}, 64.0f, 10.0f, 1.0f, out));
  EXPECT_FALSE(chooseNibPatternLevels(TNibRipmap{{nullptr}}, 64.0f, 10.0f, 1.0f, out));
}

TEST(NibPatternSampling, FixedPointAgreesWithTheFloatReadAndOutsideReads255) {
  TChannel ch(9, 7);
  for (Integer y = 0; y < 7; ++y)
    for (Integer x = 0; x < 9; ++x) *ch.at(x, y) = Byte((x * 29 + y * 37) % 256);
  // Inside and across the border: the fixed form truncates at each of its three steps
  // where the float form rounds once.
  for (Single v = -1.7f; v < 8.0f; v += 0.23f) {
    for (Single u = -1.9f; u < 10.0f; u += 0.31f) {
      const Integer f = Integer(
          sampleNibFixed(ch, std::llrint(double(u) * 65536), std::llrint(double(v) * 65536)));
      const Integer g = ch.GetBilinerValue(u, v, 255);
      ASSERT_NEAR(f, g, 2) << u << "," << v;
    }
  }
  struct Case {
    double u, v;
    Cardinal want;
  };
  for (const Case c : {Case{-3, 2, 255},
                       {2, -3, 255},
                       {9, 2, 255},
                       {2, 7, 255},
                       {0, 0, 0},
                       {1, 0, 29},
                       {0.5, 0, 14}}) {
    EXPECT_EQ(sampleNibFixed(ch, std::llrint(c.u * 65536), std::llrint(c.v * 65536)), c.want)
        << c.u << "," << c.v;
  }
}

TEST(NibPatternRect, AxisAlignedAndTurnedSpans) {
  const TNibRect r = makeNibRect(10.0f, 5.0f, 1.0f, 0.0f);
  EXPECT_EQ(r.halfWidth, 10.0f);
  EXPECT_EQ(r.halfHeight, 5.0f);
  Single xl = 0, xr = 0;
  ASSERT_TRUE(nibRectSpan(r, 4.9f, xl, xr));
  EXPECT_EQ(xl, -10.0f);
  EXPECT_EQ(xr, 10.0f);
  EXPECT_FALSE(nibRectSpan(r, 5.1f, xl, xr));

  // A square turned by 45 degrees: a diamond whose span shrinks towards the tips.
  const Single h = Single(std::sqrt(0.5));
  const TNibRect d = makeNibRect(4.0f, 4.0f, h, h);
  EXPECT_NEAR(d.halfHeight, 4.0 * std::sqrt(2.0), 1e-5);
  ASSERT_TRUE(nibRectSpan(d, 0.0f, xl, xr));
  EXPECT_NEAR(xr - xl, 8.0 * std::sqrt(2.0), 1e-4);
  ASSERT_TRUE(nibRectSpan(d, 4.0f, xl, xr));
  EXPECT_NEAR(xr - xl, 2.0 * (4.0 * std::sqrt(2.0) - 4.0), 1e-4);
}

// ---------------------------------------------------------------------------------------
// Patterned dabs through the renderer

TShapeRenderParam patternDab(Single x, Single y, Single d, Single q, Single degrees, Byte o,
                             Single hardness = 1.0f) {
  TShapeRenderParam p{};
  p.x = x;
  p.y = y;
  p.diameter = d;
  p.roundness = q;
  p.radian = Single(degrees * std::numbers::pi / 180.0);
  p.radsin = std::sin(p.radian);
  p.radcos = std::cos(p.radian);
  p.hardness = hardness;
  p.opacity = o;
  p.antiAlias = true;
  p.drawPattern = true;
  p.color.setWord(0xFF0000FFu);
  return p;
}

using test::bytesOf;

TEST(NibPatternDab, WhiteNibDrawsNothingBlackNibFillsTheRectangle) {
  TChannel white(16, 16), black(16, 16);
  white.PixelFill(255);
  black.PixelFill(0);
  for (int pass = 0; pass < 2; ++pass) {
    TChannel ch(64, 64);
    TShapeRenderer r;
    r.SetTarget(&ch, nullptr);
    TChannel* nib = pass == 0 ? &white : &black;
    r.SetRipmap(nib, nib, 1.0f);
    r.Rendering(patternDab(32, 32, 20, 0.5f, 0, 200));
    EXPECT_EQ(r.DrawRect(), (TRect{22, 27, 42, 37}));
    for (Integer y = 0; y < 64; ++y) {
      for (Integer x = 0; x < 64; ++x) {
        const bool inside = x >= 22 && x < 42 && y >= 27 && y < 37;
        // The last column and row sample half a texel past the nib, which reads 255 (no
        // paint), so they are drawn weaker.
        const bool rim = x == 41 || y == 36;
        const Byte v = *ch.at(x, y);
        if (pass == 0 || !inside)
          ASSERT_EQ(v, 0) << pass << " " << x << "," << y;
        else if (rim)
          ASSERT_TRUE(v > 0 && v < 200) << x << "," << y;
        else
          ASSERT_EQ(v, 200) << x << "," << y;
      }
    }
  }
}

TEST(NibPatternDab, SoftBlackNibFallsOffAndAntiAliasesItsEdge) {
  TChannel black(8, 8);
  black.PixelFill(0);
  TChannel ch(64, 64);
  TShapeRenderer r;
  r.SetTarget(&ch, nullptr);
  r.SetRipmap(&black, &black, 1.0f);
  r.Rendering(patternDab(32.3f, 31.8f, 30, 0.6f, 0, 255, 0.0f));
  // The box is the rectangle's, not widened by the soft edge.
  EXPECT_EQ(r.DrawRect(), (TRect{17, 22, 48, 41}));
  EXPECT_GT(*ch.at(32, 31), 230);
  for (Integer x = 32; x < 46; ++x) EXPECT_GE(*ch.at(x, 31), *ch.at(x + 1, 31)) << x;
  EXPECT_GT(*ch.at(17, 31), 0);               // partly covered left column
  EXPECT_LT(*ch.at(17, 31), *ch.at(18, 31));  // weaker than its full neighbour
}

TEST(NibPatternDab, VersionOneSamplesTheCoreInFloat) {
  // A gradient nib drawn with float (version 1) and 16.16 (version 2) core sampling: the
  // anti-aliased edge columns are the same, the core differs in places by a little.
  TChannel nib(16, 16);
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) *nib.at(x, y) = Byte(x * 13 + y * 3);
  auto draw = [&](Cardinal version) {
    TChannel ch(64, 64);
    TShapeRenderer r;
    r.SetVersion(version);
    r.SetTarget(&ch, nullptr);
    r.SetRipmap(&nib, &nib, 1.0f);
    r.Rendering(patternDab(32.3f, 32.0f, 23, 0.7f, 0, 255));
    return bytesOf(ch);
  };
  const auto v1 = draw(1), v2 = draw(2);
  int differ = 0;
  for (Integer y = 0; y < 64; ++y) {
    for (Integer x = 0; x < 64; ++x) {
      const std::size_t i = std::size_t(y) * 64 + x;
      if (x == 20 || x == 43) {
        ASSERT_EQ(v1[i], v2[i]) << "edge " << x << "," << y;
      }
      ASSERT_NEAR(v1[i], v2[i], 2);
      differ += v1[i] != v2[i];
    }
  }
  EXPECT_GT(differ, 0);
}

TEST(NibPatternDab, ThirtyTwoBitPutAndEraseWithAPattern) {
  TChannel black(8, 8);
  black.PixelFill(0);
  TMTC img(48, 48);
  img.fillAll(0xFF000000u);
  TShapeRenderer r;
  r.SetTarget(nullptr, &img);
  r.SetRipmap(&black, &black, 1.0f);
  r.SetRenderMode(1);
  TShapeRenderParam p = patternDab(24, 24, 16, 1.0f, 90, 255);
  p.color.setWord(0xFF00FF00u);
  r.Rendering(p);
  EXPECT_EQ(img.seekPixel(24, 24)->word(), 0xFF00FF00u);
  EXPECT_EQ(img.seekPixel(5, 5)->word(), 0xFF000000u);
  r.SetRenderMode(2);
  r.Rendering(p);
  EXPECT_EQ(img.seekPixel(24, 24)->word(), 0x0000FF00u);
  EXPECT_EQ(img.seekPixel(5, 5)->word(), 0xFF000000u);
}

TEST(NibPatternDab, RatioOutsideZeroToOneKeepsTheDensityAByte) {
  // A dab narrower than the smallest level gives a negative ratio (see the level choice);
  // blending white and black with it leaves 0..255, and the density is held inside it.
  TChannel white(8, 8), black(8, 8);
  white.PixelFill(255);
  black.PixelFill(0);
  for (const Cardinal version : {1u, 2u}) {
    TChannel ch(32, 32);
    TShapeRenderer r;
    r.SetVersion(version);
    r.SetTarget(&ch, nullptr);
    r.SetRipmap(&white, &black, -0.5f);  // p = 255 x -0.5 + 0 x 1.5 < 0: full paint
    r.Rendering(patternDab(16, 16, 12, 1.0f, 0, 200));
    EXPECT_EQ(*ch.at(16, 16), 200) << version;
    r.SetRipmap(&black, &white, -0.5f);  // p = 0 + 255 x 1.5 > 255: no paint
    TChannel ch2(32, 32);
    r.SetTarget(&ch2, nullptr);
    r.Rendering(patternDab(16, 16, 12, 1.0f, 0, 200));
    for (Byte b : bytesOf(ch2)) ASSERT_EQ(b, 0) << version;
  }
}

TEST(NibPatternDab, MissingLevelsOrNoAreaDrawNothing) {
  TChannel black(8, 8);
  black.PixelFill(0);
  TChannel ch(32, 32);
  TShapeRenderer r;
  r.SetTarget(&ch, nullptr);
  r.Rendering(patternDab(16, 16, 10, 1.0f, 0, 255));  // no levels set
  r.SetRipmap(&black, &black, 1.0f);
  r.Rendering(patternDab(16, 16, 10, 0.0f, 0, 255));  // roundness 0
  r.Rendering(patternDab(16, 16, 0, 1.0f, 0, 255));   // diameter 0
  for (Byte b : bytesOf(ch)) ASSERT_EQ(b, 0);
}

}  // namespace
}  // namespace vg
