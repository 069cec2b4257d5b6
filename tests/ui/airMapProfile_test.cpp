// The air-map profile preview against a plain supersampled reference.
#include "ui/airMapProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vg::ui {
namespace {

// The coverage buffer of 4w × 4h sub-samples, filled column by column, then counted per pixel.
std::vector<Byte> referenceRed(Integer w, Integer h, TPaintAirMap m, Single flat, Single add,
                               Byte bg, Byte fg) {
  std::vector<Byte> cover(static_cast<std::size_t>(16) * w * h, 0);
  const TAirMapFunction f = getAirMapFunction(m);
  for (Integer i = 0; i < 4 * w; ++i) {
    // Both halves count in from their own edge, but column 2 * w belongs to the left half and
    // reaches the full distance: w = 2 gives 0 1 2 3 4 2 1 0, so x is 0 in that one column only.
    const Integer d = i <= 2 * w ? i : std::max(4 * w - i - 1, 0);
    const Single x = std::max(1.0f - Single(d) / Single(2 * w), 0.0f);
    // Adding 0.5 before the cast rounds to the nearest sub-row: a value of 0.5 with h = 1 gives
    // 2.5, cut to 2. A height above 4 * h needs no clamp, since the loop below ends at the
    // buffer's last row.
    const Integer H = Integer(ApplyMapProc(f, x, flat, add) * Single(4 * h) + 0.5f);
    for (Integer j = 0; j < 4 * h; ++j) cover[j * 4 * w + i] = j < H;
  }
  std::vector<Byte> out(static_cast<std::size_t>(w) * h);
  for (Integer r = 0; r < h; ++r)
    for (Integer c = 0; c < w; ++c) {
      Integer n = 0;
      for (Integer dy = 0; dy < 4; ++dy)
        for (Integer dx = 0; dx < 4; ++dx) n += cover[(4 * r + dy) * 4 * w + 4 * c + dx];
      out[(h - 1 - r) * w + c] = BlendByte(bg, fg, Single(n) / 16.0f);  // row 0 at the bottom
    }
  return out;
}

TEST(AirMapProfile, MatchesTheSupersampledReference) {
  struct Case {
    Integer w, h;
    TPaintAirMap map;
    Single flat, add;
  } const cases[] = {{1, 1, pamLinear, 0, 0},     {7, 5, pamGamma, 0, 0},
                     {16, 8, pamCircle, 0.3f, 0}, {9, 12, pamPinTop, 0, 0.25f},
                     {20, 6, pamRoundTop, 0, 0},  {5, 3, pamNo, 0, 0}};
  for (const Case& c : cases) {
    TMemoryGraphic g(c.w + 4, c.h + 4, TColor32{10, 20, 30, 0});
    const TRect r{2, 2, 2 + c.w, 2 + c.h};
    ASSERT_TRUE(drawAirMapProfile(g, r, c.map, c.flat, c.add, TColor32{0, 0, 250, 255}));
    // The colours list blue, green, red, alpha, so 30 and 250 are the red bytes of the ground and
    // of the profile; red alone is compared with the reference.
    const auto want = referenceRed(c.w, c.h, c.map, c.flat, c.add, 30, 250);
    for (Integer y = 0; y < c.h; ++y)
      for (Integer x = 0; x < c.w; ++x) {
        const TColor32 p = g.GetPixel(2 + x, 2 + y);
        ASSERT_EQ(p.r, want[y * c.w + x]) << c.w << "x" << c.h << " at " << x << "," << y;
        // Opaque across the whole rectangle, although the ground's alpha is 0.
        ASSERT_EQ(p.a, 255);
      }
    EXPECT_EQ(g.GetPixel(1, 1), (TColor32{10, 20, 30, 0}));  // outside the rectangle
  }
}

TEST(AirMapProfile, OnePixelFromOneBlock) {
  TMemoryGraphic g(1, 1, TColor32{0, 0, 0, 0});
  ASSERT_TRUE(
      drawAirMapProfile(g, TRect{0, 0, 1, 1}, pamLinear, 0, 0, TColor32{255, 255, 255, 255}));
  // Sub-columns at distances 1, 0.5, 0, 1: heights 0, 2, 4, 0 of 4: 6 of 16 covered.
  EXPECT_EQ(g.GetPixel(0, 0), (TColor32{95, 95, 95, 255}));
}

TEST(AirMapProfile, RefusesEmptyAndOutsideRectangles) {
  TMemoryGraphic g(8, 8, TColor32{1, 2, 3, 4});
  // Right and bottom are exclusive: on this 8 x 8 surface an end of 8 still fits, 9 does not. The
  // first two rectangles are empty, the next two start at -1.
  for (TRect r : {TRect{0, 0, 0, 5}, TRect{0, 0, 5, 0}, TRect{-1, 0, 4, 4}, TRect{0, -1, 4, 4},
                  TRect{4, 4, 9, 8}, TRect{4, 4, 8, 9}})
    EXPECT_FALSE(drawAirMapProfile(g, r, pamLinear, 0, 0, TColor32{9, 9, 9, 9}));
  // Checked after all six calls, so a refusal that had already drawn something would show here.
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) ASSERT_EQ(g.GetPixel(x, y), (TColor32{1, 2, 3, 4}));
}

}  // namespace
}  // namespace vg::ui
