/*
 * Checks the brush outline that is drawn by XOR and taken away by drawing it again. Its pixels
 * come from a callback walk around an ellipse in a rectangle, and a helper gathers them into a set
 * that serves as the expected shape. Two tests examine that shape itself, for repeats, symmetry,
 * extent and closure. The XOR test then compares an image with it, and the last test covers the
 * area to repaint.
 */
#include "drawwindow/brushGhost.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace vg {
namespace {

// The set swallows repeated pixels while the counter does not, so the two differ when the walk
// visits a pixel twice.
std::set<std::pair<Integer, Integer>> outline(const TRect& r, int* calls = nullptr) {
  std::set<std::pair<Integer, Integer>> s;
  int n = 0;
  forEachEllipseOutlinePixel(r, [&](Integer x, Integer y) {
    s.insert({x, y});
    ++n;
  });
  if (calls) *calls = n;
  return s;
}

TEST(BrushGhost, OutlineVisitsEachPixelOnceTouchesTheRectAndIsSymmetric) {
  for (const TRect r :
       {ghostRect(20, 30, {0, 0}), ghostRect(20, 30, {1, 1}), ghostRect(20, 30, {7, 3}),
        ghostRect(0, 0, {40, 40}), TRect{3, 5, 13, 9}, TRect{-5, -5, 60, 20}}) {
    int calls = 0;
    const auto s = outline(r, &calls);
    EXPECT_EQ(static_cast<int>(s.size()), calls) << "a pixel drawn twice would XOR itself away";
    Integer minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    // Rectangles are half open: TRect{3, 5, 13, 9} must be touched at x 3 and 12. The mirror of x
    // 3 is 3 + 13 - 1 - 3 = 12.
    for (auto [x, y] : s) {
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
      // Mirror images about the rectangle's centre are outline pixels too.
      EXPECT_TRUE(s.count({r.x0 + r.x1 - 1 - x, y})) << x << "," << y;
      EXPECT_TRUE(s.count({x, r.y0 + r.y1 - 1 - y})) << x << "," << y;
    }
    EXPECT_EQ(minX, r.x0);
    EXPECT_EQ(maxX, r.x1 - 1);
    EXPECT_EQ(minY, r.y0);
    EXPECT_EQ(maxY, r.y1 - 1);
  }
  // A zero half size is one pixel; an empty rectangle nothing.
  EXPECT_EQ(outline(ghostRect(4, 9, {0, 0})), (std::set<std::pair<Integer, Integer>>{{4, 9}}));
  EXPECT_TRUE(outline(TRect{5, 5, 5, 9}).empty());
}

TEST(BrushGhost, OutlineIsClosedAndOneRingThick) {
  const TRect r = ghostRect(50, 50, {20, 12});
  const auto s = outline(r);
  // Closed: every outline pixel has two 8-neighbours on the outline at least.
  for (auto [x, y] : s) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && s.count({x + dx, y + dy})) ++n;
    EXPECT_GE(n, 2) << x << "," << y;
  }
  // The centre is not on it.
  EXPECT_FALSE(s.count({50, 50}));
}

TEST(BrushGhost, XorTwiceRestoresAndClipsToImageAndBox) {
  TMTC img;
  img.Resize(40, 30);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x)
      *img.seekPixel(x, y) = sBGRA::fromWord(0x80000000u + x * 977 + y);
  TMTC before;
  before.Resize(40, 30);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) *before.seekPixel(x, y) = *img.seekPixel(x, y);
  const TRect r = ghostRect(35, 5, {10, 8});  // reaches past the right and top edges
  const TRect all{0, 0, 40, 30};
  xorEllipse(img, r, kGhostColor, all);
  const auto s = outline(r);
  int changed = 0;
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const Cardinal a = before.getColor(x, y), b = img.getColor(x, y);
      if (s.count({x, y})) {
        EXPECT_EQ(b, a ^ kGhostColor);
        ++changed;
      } else {
        EXPECT_EQ(b, a);
      }
    }
  // Guards against an outline wholly outside the image, where the loop above would pass without
  // testing the XOR.
  EXPECT_GT(changed, 10);
  xorEllipse(img, r, kGhostColor, all);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) EXPECT_EQ(img.getColor(x, y), before.getColor(x, y));
  // Only the clip box is touched.
  xorEllipse(img, r, kGhostColor, {30, 0, 40, 6});
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      // The clip box is half open too: columns 30 to 39 and rows 0 to 5.
      const bool in = x >= 30 && y < 6 && s.count({x, y});
      EXPECT_EQ(img.getColor(x, y), before.getColor(x, y) ^ (in ? kGhostColor : 0u));
    }
}

TEST(BrushGhost, RefreshAreaIsTheUnionTenPixelsLarger) {
  // An empty first rectangle adds nothing. Counted as a point at the origin, it would give -10
  // instead of 0 at the left and top.
  EXPECT_EQ(ghostRefreshArea({}, {10, 10, 21, 21}), (TRect{0, 0, 31, 31}));
  // The union is (10, 5, 41, 21), and ten more on each side gives (0, -5, 51, 31). The negative
  // top is not clipped.
  EXPECT_EQ(ghostRefreshArea({30, 5, 41, 16}, {10, 10, 21, 21}), (TRect{0, -5, 51, 31}));
}

}  // namespace
}  // namespace vg
