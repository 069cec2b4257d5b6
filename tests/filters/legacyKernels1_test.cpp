// The first generation's kernels: the tables of the tone filters, the sharpen's vertical taps,
// the noise's draws, the mosaic's cells and the blurs' refusals of positions outside 32 bits.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "legacyFixture.h"
#include "filters/filterCore.h"
#include "filters/legacy/legacyKernels1.h"
#include "filters/legacy/legacyMath.h"

namespace vg::test {
namespace {

Cardinal rgb(Cardinal r, Cardinal g, Cardinal b, Cardinal a = 255) {
  return b | g << 8 | r << 16 | a << 24;
}

TEST(LegacyKernels1, PosterizeStepsOneIndexLate) {
  std::array<Byte, 256> t{};
  ASSERT_TRUE(posterizeTable(2, t));
  EXPECT_EQ(t[128], 0);
  EXPECT_EQ(t[129], 255);
  ASSERT_TRUE(posterizeTable(3, t));
  for (Integer i = 0; i < 256; ++i) EXPECT_EQ(t[i], i <= 85 ? 0 : i <= 170 ? 127 : 255) << i;
  ASSERT_TRUE(posterizeTable(254, t));
  EXPECT_EQ(t[255], 254);
  for (Integer levels : {1, 255, 0, -3}) {
    SCOPED_TRACE(levels);
    LegacyDoc d;
    const auto before = d.pixels();
    EXPECT_FALSE(filterPosterize(d.layer(), nullptr, levels));
    EXPECT_TRUE(d.pixels() == before);
  }
  // Through the layer: colours mapped, alpha kept, transparent pixels left.
  LegacyDoc d;
  d.set(0, 0, rgb(128, 129, 200, 90));
  d.set(1, 0, 0x00818181u);
  ASSERT_TRUE(filterPosterize(d.layer(), nullptr, 2));
  EXPECT_EQ(d.img().getColor(0, 0), rgb(0, 255, 255, 90));
  EXPECT_EQ(d.img().getColor(1, 0), 0x00818181u);
}

TEST(LegacyKernels1, SharpenTakesOnlyThePixelsAboveAndBelow) {
  // Vertical stripes: every column one colour, so the taps above and below equal the centre.
  LegacyDoc d(12, 8);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 12; ++x) d.set(x, y, x % 2 ? rgb(250, 10, 128) : rgb(5, 240, 60));
  auto before = d.pixels();
  ASSERT_TRUE(filterSharpen(d.copy(), d.layer(), nullptr));
  EXPECT_TRUE(d.pixels() == before);
  ASSERT_TRUE(filterSharpenStrong(d.copy(), d.layer(), nullptr));
  EXPECT_TRUE(d.pixels() == before);
  // A horizontal edge: (9c - above - below) / 7, and (3c - above - below) for the strong one.
  for (bool strong : {false, true}) {
    LegacyDoc e(6, 6);
    for (Integer y = 0; y < 6; ++y)
      for (Integer x = 0; x < 6; ++x) e.set(x, y, y < 3 ? rgb(100, 100, 100) : rgb(160, 160, 160));
    ASSERT_TRUE(strong ? filterSharpenStrong(e.copy(), e.layer(), nullptr)
                       : filterSharpen(e.copy(), e.layer(), nullptr));
    const Cardinal above = e.img().getColor(2, 2) & 0xFF, below = e.img().getColor(2, 3) & 0xFF;
    EXPECT_EQ(above, strong ? 40u : Cardinal((900 - 100 - 160) / 7));
    EXPECT_EQ(below, strong ? 220u : Cardinal((1440 - 100 - 160) / 7));
    EXPECT_EQ(e.img().getColor(2, 0) & 0xFF, 100u);
    EXPECT_EQ(e.img().getColor(2, 3) >> 24, 255u);
  }
}

TEST(LegacyKernels1, NoiseDrawsPerDrawingPixelInRowOrder) {
  LegacyDoc a;
  a.fillOpaqueRandom(11);
  LegacyDoc b;
  b.fillOpaqueRandom(11);
  ASSERT_TRUE(filterNoise(a.copy(), a.layer(), nullptr, 40, false, 7));
  ASSERT_TRUE(filterNoise(b.copy(), b.layer(), nullptr, 40, false, 7));
  EXPECT_TRUE(a.pixels() == b.pixels());
  // The first pixel's numbers: R, then G, then B, each draw(40) - 20.
  LegacyDoc c;
  c.fill(rgb(100, 100, 100));
  // A transparent pixel first draws nothing: the first drawing pixel takes the first numbers.
  c.set(0, 0, 0);
  ASSERT_TRUE(filterNoise(c.copy(), c.layer(), nullptr, 40, false, 7));
  TLegacyRandom r{7};
  const Integer dr = Integer(r.draw(40)) - 20, dg = Integer(r.draw(40)) - 20,
                db = Integer(r.draw(40)) - 20;
  EXPECT_EQ(c.img().getColor(1, 0),
            rgb(Cardinal(100 + dr), Cardinal(100 + dg), Cardinal(100 + db)));
  EXPECT_EQ(c.img().getColor(0, 0), 0u);
  // Monochrome moves the three channels alike.
  LegacyDoc m;
  m.fill(rgb(120, 120, 120, 200));
  ASSERT_TRUE(filterNoise(m.copy(), m.layer(), nullptr, 60, true, 3));
  bool moved = false;
  for (Cardinal p : m.pixels()) {
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    EXPECT_EQ(p >> 24, 200u);
    moved = moved || (p & 0xFF) != 120;
  }
  EXPECT_TRUE(moved);
}

TEST(LegacyKernels1, HueSaturationTables) {
  std::array<Integer, 256> sat{}, light{};
  ASSERT_TRUE(hueSaturationTables(0, 0, sat, light));
  for (Integer s = 0; s < 256; ++s)
    EXPECT_EQ(sat[s], Integer(std::trunc(s * 255.0 / 256 * 65536.0))) << s;
  // Saturation 100 is 254 steps: everything above 1 saturates.
  ASSERT_TRUE(hueSaturationTables(100, 0, sat, light));
  EXPECT_EQ(sat[2], 255 * 65536);
  EXPECT_EQ(sat[255], 255 * 65536);
  // Lightness 0: the identity ramp to 128, then 128 + 127 j / 127.
  EXPECT_EQ(light[0], 0);
  EXPECT_EQ(light[128], 128 * 65536);
  EXPECT_EQ(light[255], 255 * 65536);
  for (Integer l : {-127, 127, 60}) EXPECT_TRUE(hueSaturationTables(0, l, sat, light)) << l;
  for (auto [s, l] : {std::pair{0, 128}, std::pair{0, -128}, std::pair{101, 0}, std::pair{-101, 0}})
    EXPECT_FALSE(hueSaturationTables(s, l, sat, light)) << s << " " << l;
  // A grey stays grey whatever the hue turn; a full turn leaves colours as they were.
  LegacyDoc d;
  d.set(0, 0, rgb(90, 90, 90));
  d.set(1, 0, rgb(200, 40, 10));
  LegacyDoc e;
  e.set(0, 0, rgb(90, 90, 90));
  e.set(1, 0, rgb(200, 40, 10));
  ASSERT_TRUE(filterHueSaturation(d.layer(), nullptr, 360, 0, 0));
  ASSERT_TRUE(filterHueSaturation(e.layer(), nullptr, 0, 0, 0));
  EXPECT_EQ(d.img().getColor(0, 0), rgb(90, 90, 90));
  EXPECT_EQ(d.img().getColor(1, 0), e.img().getColor(1, 0));
  // The hue shift is taken in 32 bits: far turns answer without overflow.
  EXPECT_TRUE(filterHueSaturation(d.layer(), nullptr, std::numeric_limits<Integer>::max(), 0, 0));
}

TEST(LegacyKernels1, MotionBlurOfDistanceZeroLeavesTheLayer) {
  LegacyDoc d;
  d.fillOpaqueRandom(4);
  d.set(3, 3, 0);
  const auto before = d.pixels();
  ASSERT_TRUE(filterMotionBlur(d.copy(), d.layer(), nullptr, 0.0f, 0.7f, false));
  EXPECT_TRUE(d.pixels() == before);
  ASSERT_TRUE(filterRadialBlur(d.copy(), d.layer(), nullptr, 0.0f, 5, 5, false));
  EXPECT_TRUE(d.pixels() == before);
  // A horizontal blur averages along the row only.
  LegacyDoc h(16, 4);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 16; ++x) h.set(x, y, x < 8 ? rgb(0, 0, 0) : rgb(240, 240, 240));
  ASSERT_TRUE(filterMotionBlur(h.copy(), h.layer(), nullptr, 2.0f, 0.0f, true));
  EXPECT_EQ(h.img().getColor(0, 1), rgb(0, 0, 0));
  EXPECT_EQ(h.img().getColor(15, 2), rgb(240, 240, 240));
  const Cardinal mid = h.img().getColor(8, 1) & 0xFF;
  EXPECT_GT(mid, 0u);
  EXPECT_LT(mid, 240u);
  EXPECT_EQ(h.img().getColor(8, 1), h.img().getColor(8, 3));
}

TEST(LegacyKernels1, PositionsOutside32BitsAndParametersNotFiniteAreRefused) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single inf = std::numeric_limits<Single>::infinity();
  struct Case {
    const char* name;
    std::function<bool(LegacyDoc&)> run;
  };
  const std::vector<Case> cases = {
      {"angle NaN",
       [&](LegacyDoc& d) { return filterMotionBlur(d.copy(), d.layer(), nullptr, 5, nan, false); }},
      {"distance 1e30",
       [&](LegacyDoc& d) {
         return filterMotionBlur(d.copy(), d.layer(), nullptr, 1e30f, 0.2f, false);
       }},
      {"distance 32768",
       [&](LegacyDoc& d) {
         return filterMotionBlur(d.copy(), d.layer(), nullptr, 32768, 0, false);
       }},
      {"distance infinite",
       [&](LegacyDoc& d) { return filterMotionBlur(d.copy(), d.layer(), nullptr, inf, 0, false); }},
      {"centre 2^30",
       [&](LegacyDoc& d) {
         return filterRadialBlur(d.copy(), d.layer(), nullptr, 10, 1 << 30, 4, false);
       }},
      {"centre -2^30",
       [&](LegacyDoc& d) {
         return filterRadialBlur(d.copy(), d.layer(), nullptr, 10, 4, -(1 << 30), false);
       }},
      {"amount NaN",
       [&](LegacyDoc& d) {
         return filterRadialBlur(d.copy(), d.layer(), nullptr, nan, 4, 4, false);
       }},
      {"mosaic 1",
       [&](LegacyDoc& d) { return filterMosaic(d.copy(), d.layer(), nullptr, 1, false); }},
      {"mosaic huge",
       [&](LegacyDoc& d) { return filterMosaic(d.copy(), d.layer(), nullptr, 1 << 30, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LegacyDoc d;
    d.fillOpaqueRandom(2);
    const auto before = d.pixels();
    EXPECT_FALSE(c.run(d));
    EXPECT_TRUE(d.pixels() == before);
  }
  // Just inside: the largest distance runs.
  LegacyDoc d(4, 4);
  EXPECT_TRUE(filterMotionBlur(d.copy(), d.layer(), nullptr, 40, 0.3f, false));
}

TEST(LegacyKernels1, MosaicCellsAverageByAlphaWithSums64Bits) {
  // A cell of 300 over opaque white: the sums pass 32 bits and the colour stays white.
  LegacyDoc w(300, 300);
  w.fill(0xFFFFFFFFu);
  ASSERT_TRUE(filterMosaic(w.copy(), w.layer(), nullptr, 300, false));
  for (Cardinal p : w.pixels()) ASSERT_EQ(p, 0xFFFFFFFFu);
  // A partial cell at the right repeats its edge column.
  LegacyDoc d(5, 2);
  d.fill(rgb(0, 0, 0));
  d.set(4, 0, rgb(200, 100, 40));
  d.set(4, 1, rgb(200, 100, 40));
  ASSERT_TRUE(filterMosaic(d.copy(), d.layer(), nullptr, 4, true));
  // Cell 1 covers columns 4..7, all read from column 4.
  EXPECT_EQ(d.img().getColor(4, 0), rgb(200, 100, 40));
  EXPECT_EQ(d.img().getColor(0, 0), rgb(0, 0, 0));
  // Colours weighted by alpha; alpha is the plain average.
  LegacyDoc a(2, 1);
  a.set(0, 0, rgb(200, 0, 0, 255));
  a.set(1, 0, rgb(0, 0, 200, 85));
  ASSERT_TRUE(filterMosaic(a.copy(), a.layer(), nullptr, 2, false));
  // Rows clamp: the cell reads row 0 twice.
  EXPECT_EQ(a.img().getColor(0, 0), rgb(150, 0, 50, 170));
}

TEST(LegacyKernels1, AnEmptySelectionRefusesTheRectangleKernelsOnly) {
  struct Case {
    const char* name;
    bool expect;
    std::function<bool(LegacyDoc&)> run;
  };
  const std::vector<Case> cases = {
      {"sharpen", false,
       [](LegacyDoc& d) { return filterSharpen(d.copy(), d.layer(), d.selection()); }},
      {"grayscale", false, [](LegacyDoc& d) { return filterGrayscale(d.layer(), d.selection()); }},
      {"levels", false,
       [](LegacyDoc& d) { return filterLevels(d.layer(), d.selection(), 10, 128, 240, 0, 255); }},
      {"contrast", false,
       [](LegacyDoc& d) { return filterBrightnessContrast(d.layer(), d.selection(), 30, 10); }},
      {"hue", false,
       [](LegacyDoc& d) { return filterHueSaturation(d.layer(), d.selection(), 30, 10, 5); }},
      {"posterize", false,
       [](LegacyDoc& d) { return filterPosterize(d.layer(), d.selection(), 4); }},
      {"mosaic", false,
       [](LegacyDoc& d) { return filterMosaic(d.copy(), d.layer(), d.selection(), 4, false); }},
      {"noise", true,
       [](LegacyDoc& d) { return filterNoise(d.copy(), d.layer(), d.selection(), 50, false, 0); }},
      {"motion", true,
       [](LegacyDoc& d) {
         return filterMotionBlur(d.copy(), d.layer(), d.selection(), 6, 0.4f, false);
       }},
      {"radial", true,
       [](LegacyDoc& d) {
         return filterRadialBlur(d.copy(), d.layer(), d.selection(), 6, 3, 3, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LegacyDoc d;
    d.fillOpaqueRandom(8);
    d.doc.selection(2, 2, 10, 8, 0);
    const auto before = d.pixels();
    EXPECT_EQ(c.run(d), c.expect);
    EXPECT_TRUE(d.pixels() == before);
  }
}

TEST(LegacyKernels1, ASoftSelectionWeighsEveryKernel) {
  // Inside a selection of 255 the kernel's pixels; outside the layer's own; the weight is taken
  // at the layer pixel moved by the selection's offset.
  LegacyDoc whole;
  whole.fillOpaqueRandom(21);
  ASSERT_TRUE(filterLevels(whole.layer(), nullptr, 20, 100, 220, 10, 250));
  LegacyDoc part;
  part.fillOpaqueRandom(21);
  const auto before = part.pixels();
  part.doc.selection(4, 3, 6, 5, 255);
  ASSERT_TRUE(filterLevels(part.layer(), part.selection(), 20, 100, 220, 10, 250));
  for (Integer y = 0; y < part.img().Height(); ++y)
    for (Integer x = 0; x < part.img().Width(); ++x) {
      const bool in = x >= 4 && x < 10 && y >= 3 && y < 8;
      const std::size_t i = std::size_t(y * part.img().Width() + x);
      EXPECT_EQ(part.img().getColor(x, y), in ? whole.pixels()[i] : before[i]) << x << "," << y;
    }
}

TEST(LegacyKernels1, CurveExponent) {
  EXPECT_EQ(curveExponent(0.0f), 1.0f);
  EXPECT_EQ(curveExponent(-50.0f), Single(1.0 - 50.0f * 0.007));
  EXPECT_EQ(curveExponent(50.0f), Single(1.0 / double(Single(1.0 - 50.0f * 0.007))));
  EXPECT_EQ(legacyTrunc(std::nan("")), 0);
  EXPECT_EQ(legacyTrunc(4294967296.0 + 5), 5);
  EXPECT_EQ(legacyTrunc(-2.9), -2);
}

}  // namespace
}  // namespace vg::test
