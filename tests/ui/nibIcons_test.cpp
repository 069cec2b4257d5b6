// The nib icons of the nib lists: room for the nib, a standard nib's ellipse in the ink over the
// two backgrounds, image nibs with anti-aliasing (the picture's blank parts cut out of the
// ellipse) and without (the picture in ink), and the cache by identity and icon generation.
#include "ui/nibIcons.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/channel.h"
#include "support/rng.h"

namespace vg::ui {
namespace {

const TNibIconColors kColors{TColor32::fromBgra(0xFFFFFFFF), TColor32::fromBgra(0xFF3070C0),
                             TColor32::fromBgra(0xFF000000)};

bool isColor(TColor32 p, TColor32 c) { return p.r == c.r && p.g == c.g && p.b == c.b; }

// A picture blank (255) around a dark square in its middle third.
std::unique_ptr<TChannel> squarePicture(Integer side) {
  auto c = std::make_unique<TChannel>(side, side);
  c->PixelFill(255);
  for (Integer y = side / 3; y < 2 * side / 3; ++y)
    for (Integer x = side / 3; x < 2 * side / 3; ++x) *c->at(x, y) = 0;
  return c;
}

// The inline sample equals the picture's own bilinear value: random points over the picture
// and around it, the corners and edges exactly, and positions that are not finite.
TEST(NibIcons, TheSampleEqualsThePicturesBilinearValue) {
  auto pic = std::make_unique<TChannel>(37, 23);
  test::Rng rng{12345};
  for (Integer y = 0; y < 23; ++y)
    for (Integer x = 0; x < 37; ++x) *pic->at(x, y) = static_cast<Byte>(rng());
  const auto same = [&](Single x, Single y) {
    ASSERT_EQ(NibIconSample(*pic, x, y), pic->GetBilinerValue(x, y, 255)) << x << "," << y;
  };
  for (int i = 0; i < 200000; ++i) {
    const Single x = static_cast<Single>(rng() % 46000) / 1000.0f - 4.0f;
    const Single y = static_cast<Single>(rng() % 32000) / 1000.0f - 4.0f;
    same(x, y);
  }
  for (const Single x : {-1.0f, -0.5f, -0.0f, 0.0f, 0.25f, 35.5f, 36.0f, 36.25f, 37.0f})
    for (const Single y : {-1.0f, -0.0f, 0.0f, 0.5f, 21.75f, 22.0f, 22.5f, 23.0f}) same(x, y);
  const Single inf = std::numeric_limits<Single>::infinity();
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  for (const Single odd : {inf, -inf, nan, 1e30f, -1e30f}) {
    same(odd, 3);
    same(3, odd);
  }
}

TEST(NibIcons, StandardNibOverBothBackgrounds) {
  CPenShapeObj nib;
  SPenParam pen;
  initPenParam(pen, 100);  // larger than the surface: fitted into it
  SGradeMapParam map;
  initGradeMapParam(map);
  map.flatRate = 1000;  // full density throughout
  nib.setData(&map, &pen, nullptr);
  TMemoryGraphic normal, selected;
  ASSERT_TRUE(MakeNibIcons(nib, 32, 32, normal, selected, kColors));
  EXPECT_TRUE(isColor(normal.GetPixel(16, 16), kColors.ink));
  EXPECT_TRUE(isColor(selected.GetPixel(16, 16), kColors.ink));
  EXPECT_TRUE(isColor(normal.GetPixel(0, 0), kColors.background));
  EXPECT_TRUE(isColor(selected.GetPixel(0, 0), kColors.pressed));
  // Fitted: the radius is min(w, h) / 2 - 1.5, so the border rows stay clear.
  EXPECT_TRUE(isColor(normal.GetPixel(16, 0), kColors.background));
  EXPECT_FALSE(isColor(normal.GetPixel(16, 2), kColors.background));
  // No room below R = 1.
  EXPECT_FALSE(MakeNibIcons(nib, 4, 32, normal, selected, kColors));
  EXPECT_TRUE(MakeNibIcons(nib, 5, 5, normal, selected, kColors));
}

TEST(NibIcons, ImageNibsWithAndWithoutAntiAliasing) {
  CPenShapeObj nib;
  SGradeMapParam map;
  initGradeMapParam(map);
  map.flatRate = 1000;
  nib.setData(&map, nullptr, nullptr);
  ASSERT_TRUE(nib.attachImage(squarePicture(30), false));
  TMemoryGraphic normal, selected;
  // Anti-aliased: the ellipse in ink, the picture's blank parts back to the item background.
  ASSERT_TRUE(MakeNibIcons(nib, 48, 48, normal, selected, kColors));
  EXPECT_TRUE(isColor(normal.GetPixel(24, 24), kColors.ink));
  EXPECT_TRUE(isColor(normal.GetPixel(12, 24), kColors.background));
  EXPECT_TRUE(isColor(selected.GetPixel(12, 24), kColors.background));
  // The cut-out colour is the normal background in both surfaces, around the picture too.
  EXPECT_TRUE(isColor(selected.GetPixel(1, 1), kColors.background));
  // Not anti-aliased: only the picture's dark part in ink.
  nib.setAntiOff(true);
  ASSERT_TRUE(MakeNibIcons(nib, 48, 48, normal, selected, kColors));
  EXPECT_TRUE(isColor(normal.GetPixel(24, 24), kColors.ink));
  EXPECT_TRUE(isColor(normal.GetPixel(12, 24), kColors.background));
  EXPECT_TRUE(isColor(selected.GetPixel(12, 24), kColors.pressed));
  EXPECT_EQ(normal.GetPixel(24, 24).a, 255);
  // A pyramid gives the reduction the surface needs; the picture looks the same.
  ASSERT_NE(nib.GetImageRipmap(), nullptr);
  ASSERT_TRUE(MakeNibIcons(nib, 12, 12, normal, selected, kColors));
  EXPECT_TRUE(isColor(normal.GetPixel(6, 6), kColors.ink));
  EXPECT_TRUE(isColor(normal.GetPixel(2, 6), kColors.background));
}

TEST(NibIcons, CacheRedrawsOnANewGenerationOrSize) {
  TNibIconCache cache(kColors);
  CPenShapeObj nib;
  SGradeMapParam map;
  initGradeMapParam(map);
  map.flatRate = 1000;
  nib.setData(&map, nullptr, nullptr);
  const TMemoryGraphic* a = cache.icon(nib, 32, 32, false);
  ASSERT_NE(a, nullptr);
  const TColor32 before = a->GetPixel(16, 16);
  EXPECT_EQ(cache.icon(nib, 32, 32, false), a);
  // A thin nib after FreeIcon: drawn again.
  SPenParam pen;
  initPenParam(pen, 1);
  nib.setData(nullptr, &pen, nullptr);
  nib.FreeIcon();
  const TMemoryGraphic* b = cache.icon(nib, 32, 32, false);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(isColor(before, kColors.ink));
  EXPECT_TRUE(isColor(b->GetPixel(10, 16), kColors.background));  // the radius is 1 now
  EXPECT_EQ(cache.icon(nib, 32, 32, false), b);
  EXPECT_EQ(cache.icon(nib, 48, 48, false)->Width(), 48);
  EXPECT_EQ(cache.icon(nib, 4, 4, true), nullptr);
  CPenShapeObj other;
  other.setData(nullptr, nullptr, nullptr);
  cache.icon(other, 32, 32, true);
  EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
}  // namespace vg::ui
