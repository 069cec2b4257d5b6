#include "brush/blurDab.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/dabCoverage.h"
#include "core/vtc.h"

namespace vg {
namespace {

// A 40 × 30 source with varied colours; alpha 0 on a band when transparentBand.
void fillSource(CBlockVMTC& src, bool transparentBand) {
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const Cardinal a = transparentBand && x >= 10 && x < 14 ? 0 : 55 + (x * 13 + y * 7) % 200;
      src.setPixel(x, y,
                   a << 24 | Cardinal((x * 37) % 256) << 16 | Cardinal((y * 53) % 256) << 8 |
                       Cardinal((x * y) % 256));
    }
}

bool sameImage(const TMTC& a, const TMTC& b) {
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y)) return false;
  return true;
}

// Records what the circular dabs hand to the circle-pixel callback.
std::vector<std::tuple<Integer, Integer, Cardinal, Cardinal>> g_puts;
void recordPut(TMTC*, Integer x, Integer y, Cardinal col, Cardinal w) {
  g_puts.emplace_back(x, y, col, w);
}

TEST(BlurDab, LegacyEqualsThePlainForm) {
  CBlockVMTC src(40, 30);
  fillSource(src, false);
  struct Case {
    Single cx, cy, r;
    Integer g;
  } const cases[] = {{20, 15, 6, 2},
                     {3.3f, 4.7f, 5.5f, 0},
                     {39, 29, 8, 4},
                     {-2, 10, 7.25f, 1},
                     {20, 15, 0.7f, 1},
                     {10.5f, 20.25f, 12, 7},
                     // windows wider than the source: reads past an edge repeat it
                     {20, 15, 6, 45},
                     {2, 27, 9.5f, 130}};
  for (const Case& c : cases) {
    TMTC a(40, 30), b(40, 30);
    a.fillAll(0x80808080);
    b.fillAll(0x80808080);
    blurCircleLegacy(&a, &src, c.cx, c.cy, c.r, c.g);
    blurCircleLegacyRef(&b, &src, c.cx, c.cy, c.r, c.g);
    EXPECT_TRUE(sameImage(a, b)) << c.cx << "," << c.cy << " r " << c.r;
  }
  // r below 0.75 draws nothing; g = 0 averages 3 × 3 (the centre pixel at full weight would
  // need r large; compare with g = 1 instead).
  TMTC none(40, 30), g0(40, 30), g1(40, 30);
  none.fillAll(0x80808080);
  blurCircleLegacy(&none, &src, 20, 15, 0.74f, 1);
  TMTC blank(40, 30);
  blank.fillAll(0x80808080);
  EXPECT_TRUE(sameImage(none, blank));
  g0.fillAll(0);
  g1.fillAll(0);
  blurCircleLegacy(&g0, &src, 20, 15, 5, 0);
  blurCircleLegacy(&g1, &src, 20, 15, 5, 1);
  EXPECT_TRUE(sameImage(g0, g1));
}

// A window millions of pixels wide (a damaged recording's blur strength) over a tiny source
// weighs each edge pixel by how often the window reads it, at the cost of the source alone.
TEST(BlurDab, HugeWindowOverATinySource) {
  CBlockVMTC src(3, 2);
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 3; ++x) src.setPixel(x, y, 0xFF000000u | Cardinal(x * 60 + y * 90));
  for (const Integer g : {1, 4, 37}) {
    TMTC a(3, 2), b(3, 2);
    a.fillAll(0);
    b.fillAll(0);
    blurCircleLegacy(&a, &src, 1.5f, 1, 6, g);
    blurCircleLegacyRef(&b, &src, 1.5f, 1, 6, g);
    EXPECT_TRUE(sameImage(a, b)) << g;
  }
  // Blue of the mean over a (2g + 1)² window centred on (1, 0) with g = 5000000: columns
  // -4999999..0 read x 0, 2..5000001 read x 2; rows at or below 0 read row 0, the rest row 1.
  TMTC huge(3, 2);
  huge.fillAll(0);
  const Integer g = 5000000;
  blurCircleLegacy(&huge, &src, 1.5f, 0.5f, 6, g);
  const std::uint64_t side = 2 * std::uint64_t(g) + 1, below = g + 1, above = g;
  std::uint64_t sum = 0;
  for (Integer x = 0; x < 3; ++x) {
    const std::uint64_t cols = x == 0 ? g : x == 1 ? 1 : g;
    sum += cols * (below * Cardinal(x * 60) + above * Cardinal(x * 60 + 90));
  }
  // Pixel (1, 0): squared distance 8 in quarter pixels, radius 24: weight 255 - 8 * 255 / 576.
  TMTC want(3, 2);
  want.fillAll(0);
  want.kx11_PixelPut(1, 0, Cardinal(sum / (side * side)), 252);
  EXPECT_EQ(huge.getColor(1, 0), want.getColor(1, 0));
}

TEST(BlurDab, FlowBox3x3) {
  CBlockVMTC src(8, 8);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) src.setPixel(x, y, 0xFF000000u | Cardinal(x * 30 + y));
  TChannel strength(8, 8), mask(8, 8);
  strength.PixelFill(32);
  *strength.at(1, 1) = 1;   // copies
  *strength.at(2, 2) = 0;   // copies
  *strength.at(5, 5) = 64;  // centre weight 1
  mask.PixelFill(255);
  *mask.at(3, 3) = 128;  // 32 × 128 >> 8 = 16: centre weight 16
  TMTC dst(8, 8);
  dst.fillAll(0x12000000);
  blurFlowBox3x3(&dst, &src, &strength, sBox{0, 0, 8, 8}, &mask);
  auto blue = [&](Integer x, Integer y) { return dst.getColor(x, y) & 0xFF; };
  auto srcBlue = [&](Integer x, Integer y) {
    return Cardinal(std::clamp(x, 0, 7) * 30 + std::clamp(y, 0, 7));
  };
  auto mean = [&](Integer x, Integer y, Cardinal centre) {
    Cardinal s = 0;
    for (Integer j = -1; j <= 1; ++j)
      for (Integer i = -1; i <= 1; ++i) s += srcBlue(x + i, y + j) * ((i || j) ? 1 : centre);
    return s / (centre + 8);
  };
  EXPECT_EQ(blue(1, 1), srcBlue(1, 1));
  EXPECT_EQ(blue(2, 2), srcBlue(2, 2));
  EXPECT_EQ(blue(4, 4), mean(4, 4, 1));  // strength 32: a plain box blur
  EXPECT_EQ(blue(5, 5), mean(5, 5, 1));
  EXPECT_EQ(blue(3, 3), mean(3, 3, 16));
  EXPECT_EQ(blue(0, 0), mean(0, 0, 1));        // edges read clamped
  EXPECT_EQ(dst.getColor(4, 4) >> 24, 0x12u);  // destination alpha kept
}

TEST(BlurDab, CircularDabsEqualTheUncachedForms) {
  const fptrCirclePixel saved = getCirclePixelCallback();
  setCirclePixelCallback(recordPut);
  CBlockVMTC src(40, 30);
  fillSource(src, true);
  TMTC dst(40, 30);
  struct Case {
    Single cx, cy, r, opacity;
    Integer g;
  } const cases[] = {{20, 15, 6, 1, 2},        {3.3f, 4.7f, 5.5f, 0.5f, 0}, {39, 29, 8, 0.8f, 4},
                     {11.5f, 10, 7.25f, 1, 1}, {20, 15, 0.4f, 1, 1},        {-30, 10, 12, 1, 3}};
  for (const Case& c : cases) {
    for (bool weighted : {true, false}) {
      g_puts.clear();
      const bool r1 = weighted
                          ? blurCircleAlphaWeighted(&dst, &src, c.cx, c.cy, c.r, c.opacity, c.g)
                          : blurCircleColorOnly(&dst, &src, c.cx, c.cy, c.r, c.opacity, c.g);
      auto fast = g_puts;
      g_puts.clear();
      const bool r2 = weighted ? drawDabBlockImage(&dst, &src, c.cx, c.cy, c.r, c.opacity, c.g)
                               : drawDabBlockImage2(&dst, &src, c.cx, c.cy, c.r, c.opacity, c.g);
      EXPECT_EQ(r1, r2) << c.cx;
      ASSERT_EQ(fast.size(), g_puts.size()) << c.cx << " weighted " << weighted;
      for (std::size_t i = 0; i < fast.size(); ++i) {
        auto [x, y, col, w] = fast[i];
        auto [rx, ry, rcol, rw] = g_puts[i];
        EXPECT_EQ(x, rx);
        EXPECT_EQ(y, ry);
        EXPECT_EQ(w, rw);
        // The plain dab's alpha is the window mean (the uncached form takes one pixel's).
        const Cardinal keep = weighted ? 0xFFFFFFFFu : 0x00FFFFFFu;
        EXPECT_EQ(col & keep, rcol & keep) << x << "," << y;
      }
    }
  }
  // Over a transparent source the alpha-weighted dab writes nothing.
  CBlockVMTC clear(20, 20);
  g_puts.clear();
  EXPECT_TRUE(blurCircleAlphaWeighted(&dst, &clear, 10, 10, 5, 1, 1));
  EXPECT_TRUE(g_puts.empty());
  setCirclePixelCallback(saved);
}

}  // namespace
}  // namespace vg
