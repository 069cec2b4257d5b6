// The second generation's kernels: the Gaussian's float tables, its alpha-weighted colour and
// plain-mean alpha, the wave's column and row shifts, the twirl's circle, the emboss's
// differences and the custom sharpen's centre weight.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

#include "legacyFixture.h"
#include "filters/filterCore.h"
#include "filters/legacy/legacyKernels2.h"

namespace vg::test {
namespace {

// A fully transparent layer to start from; opaque random colours on demand.
struct ClearDoc : LegacyDoc {
  explicit ClearDoc(Integer w = 24, Integer h = 16) : LegacyDoc(w, h) { fill(0); }
  void fillOpaque(unsigned seed) { fillOpaqueRandom(seed, 0xFF000000u); }
};

TEST(LegacyKernels2, GaussTablesAreNormalisedWithTheirRadius) {
  std::vector<Single> p, q;
  Integer rp = -1, rq = -1;
  makeGaussKernelsFloat(p, q, 2.0, 41, 9, rp, rq);
  ASSERT_EQ(p.size(), 41u);
  ASSERT_EQ(q.size(), 9u);
  EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 1.0, 1e-5);
  EXPECT_EQ(p[20], *std::max_element(p.begin(), p.end()));
  // The last tap of 0.01 or more: exp(-d^2 / 8) / 5.01 >= 0.01 up to d = 4.
  EXPECT_EQ(rp, 5);
  EXPECT_GE(p[24], 0.01f);
  EXPECT_LT(p[25], 0.01f);
  EXPECT_EQ(rq, 5);
}

TEST(LegacyKernels2, GaussWeighsColourByAlphaAndAveragesAlpha) {
  // r <= 0 leaves the layer (true); a tiny r keeps colours but averages alpha over three taps.
  for (Single r : {0.0f, -2.0f}) {
    ClearDoc d;
    d.fillOpaque(3);
    const auto before = d.pixels();
    EXPECT_TRUE(gaussBlurKernel2(d.copy(), d.layer(), nullptr, r));
    EXPECT_TRUE(d.pixels() == before);
  }
  ClearDoc d(9, 9);
  d.set(4, 4, 0xFF2080C0u);
  ASSERT_TRUE(gaussBlurKernel2(d.copy(), d.layer(), nullptr, 0.05f));
  // The centre keeps its colour; its alpha is the mean of three vertical taps, then of three
  // horizontal ones: 255 / 3 = 85, then (0 + 85 + 0) / 3 = 28.
  EXPECT_EQ(d.img().getColor(4, 4), 0x1C2080C0u);
  // A neighbour's only opaque tap weighs nothing at this radius: alpha spreads, colour does not.
  EXPECT_EQ(d.img().getColor(5, 4) >> 24, 28u);
  EXPECT_EQ(d.img().getColor(4, 5) >> 24, 28u);
  // A pixel whose taps are all transparent is left alone.
  EXPECT_EQ(d.img().getColor(0, 0), 0u);
  // No colour bleeds out of transparency: beside a transparent half every pixel with an opaque
  // tap keeps the opaque half's colour (powers of two, so the weighted mean is exact).
  ClearDoc h(16, 6);
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 8; ++x) h.set(x, y, 0xFF808040u);
  ASSERT_TRUE(gaussBlurKernel2(h.copy(), h.layer(), nullptr, 1.5f));
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 16; ++x) {
      const Cardinal p = h.img().getColor(x, y);
      if ((p >> 24) != 0) {
        EXPECT_EQ(p & 0xFFFFFFu, 0x808040u) << x << "," << y;
      }
    }
  EXPECT_LT(h.img().getColor(8, 2) >> 24, 255u);
  EXPECT_GT(h.img().getColor(8, 2) >> 24, 0u);
  // Not finite: refused.
  EXPECT_FALSE(gaussBlurKernel2(d.copy(), d.layer(), nullptr, std::nanf("")));
}

TEST(LegacyKernels2, FastGaussEqualsItsPlainForm) {
  // Random layers (alpha 0 included), whole or behind a soft selection away from the corner,
  // locked or not, radii from below one tap to wider than the layer.
  struct Case {
    Integer w, h;
    Single radius;
    bool select, locked;
  };
  const Case cases[] = {{37, 23, 1.5f, false, false}, {37, 23, 3.0f, true, false},
                        {64, 48, 10.0f, true, true},  {64, 48, 0.7f, false, true},
                        {5, 3, 2.0f, false, false},   {9, 41, 25.0f, true, false},
                        {70, 12, 6.3f, true, true},   {33, 33, 0.05f, true, false}};
  unsigned seed = 40;
  for (const Case& c : cases) {
    ++seed;
    std::vector<Cardinal> out[2];
    for (int fast = 0; fast < 2; ++fast) {
      LegacyDoc d(c.w, c.h, seed);
      d.fillOpaqueRandom(seed, (seed & 1) != 0 ? 0u : 0x01000000u);
      d.layer().setMaskProtected(c.locked);
      const CMaskData* sel =
          c.select ? d.doc.selection(c.w / 5, c.h / 4, c.w / 2 + 1, c.h / 2 + 1, -1, seed)
                   : nullptr;
      const CBlockVMTC& copy = d.copy();
      ASSERT_TRUE(fast != 0 ? gaussBlurKernel2(copy, d.layer(), sel, c.radius)
                            : gaussBlurKernel2Plain(copy, d.layer(), sel, c.radius));
      out[fast] = d.pixels();
    }
    EXPECT_TRUE(out[0] == out[1]) << c.w << "x" << c.h << " r " << c.radius;
  }
}

TEST(LegacyKernels2, WaveShiftsByTheColumnAmplitudeWhenItsFrequencyIsZero) {
  ClearDoc flat;
  flat.fillOpaque(9);
  auto before = flat.pixels();
  EXPECT_TRUE(waveKernel2(flat.copy(), flat.layer(), nullptr, 5, 0, 0, 3, 0.5f));
  EXPECT_TRUE(flat.pixels() == before);
  // fx 0: every column moves by ax; the y terms are below one 16.16 step.
  ClearDoc d;
  d.fillOpaque(9);
  before = d.pixels();
  ASSERT_TRUE(waveKernel2(d.copy(), d.layer(), nullptr, 3, 1e-6f, 0, 1, 0));
  const Integer W = d.img().Width();
  for (Integer y = 0; y < d.img().Height(); ++y)
    for (Integer x = 0; x < W; ++x)
      ASSERT_EQ(d.img().getColor(x, y), before[std::size_t(y * W + (x + 3) % W)]) << x << "," << y;
  // Amplitudes from 32768 put positions outside 32 bits; NaN is not a value.
  for (Single amp : {32768.0f, 1e30f, std::nanf("")}) {
    ClearDoc e;
    e.fillOpaque(2);
    const auto keep = e.pixels();
    EXPECT_FALSE(waveKernel2(e.copy(), e.layer(), nullptr, amp, 0, 1, 0, 0)) << amp;
    EXPECT_TRUE(e.pixels() == keep);
  }
}

TEST(LegacyKernels2, AnInscribedTwirlLeavesTheOutsideOfItsSquare) {
  ClearDoc d(30, 20);
  d.fillOpaque(12);
  const auto before = d.pixels();
  ASSERT_TRUE(twistKernel2(d.copy(), d.layer(), nullptr, 0.5f, true, 0.5f, 0.5f));
  // Centre (15, 10), r = min(30, 20) / 2 = 10: only |x - 15| < 10 and |y - 10| < 10 may change.
  bool changed = false;
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 30; ++x) {
      const Cardinal now = d.img().getColor(x, y), was = before[std::size_t(y * 30 + x)];
      if (std::abs(x - 15) >= 10) {
        EXPECT_EQ(now, was) << x << "," << y;
      }
      changed = changed || now != was;
    }
  EXPECT_TRUE(changed);
  // Not inscribed: the corners turn as well (R reaches the farthest corner).
  ClearDoc e(30, 20);
  e.fillOpaque(12);
  ASSERT_TRUE(twistKernel2(e.copy(), e.layer(), nullptr, 0.5f, false, 0.5f, 0.5f));
  EXPECT_NE(e.img().getColor(2, 2), before[2 * 30 + 2]);
  // Zero turns: unchanged; a centre far outside: refused.
  ClearDoc f;
  f.fillOpaque(1);
  const auto keep = f.pixels();
  EXPECT_TRUE(twistKernel2(f.copy(), f.layer(), nullptr, 0, true, 0.5f, 0.5f));
  EXPECT_FALSE(twistKernel2(f.copy(), f.layer(), nullptr, 1, false, 1e6f, 0.5f));
  EXPECT_FALSE(twistKernel2(f.copy(), f.layer(), nullptr, std::nanf(""), false, 0.5f, 0.5f));
  EXPECT_TRUE(f.pixels() == keep);
}

TEST(LegacyKernels2, EmbossOfAFlatAreaIsMidGreyWithItsAlpha) {
  ClearDoc d;
  d.fill(0x7A336699u);
  ASSERT_TRUE(embossKernel2(d.copy(), d.layer(), nullptr, 0.7f, 2.5f));
  for (Cardinal p : d.pixels()) ASSERT_EQ(p, 0x7A808080u);
  // An edge: differences halved around 128.
  ClearDoc e(8, 8);
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) e.set(x, y, y < 4 ? 0xFF000000u : 0xFFC8C8C8u);
  ASSERT_TRUE(embossKernel2(e.copy(), e.layer(), nullptr, 0, 1));
  // (0, 1) turned by 0: p1 one row up, p2 one row down.
  EXPECT_EQ(e.img().getColor(3, 3) & 0xFF, Cardinal((0 - 200) / 2 + 128));
  EXPECT_EQ(e.img().getColor(3, 4) & 0xFF, Cardinal((0 - 200) / 2 + 128));
  EXPECT_EQ(e.img().getColor(3, 1) & 0xFF, 128u);
  ClearDoc f;
  EXPECT_FALSE(embossKernel2(f.copy(), f.layer(), nullptr, 0, 1e9f));
}

TEST(LegacyKernels2, CustomSharpenOfStrengthOneWeighsTheCentre4Point1) {
  EXPECT_DOUBLE_EQ(sharpCustomStrength(1.0f), 4.1);
  EXPECT_DOUBLE_EQ(sharpCustomStrength(0.0f), 20.0);
  ClearDoc d(7, 7);
  d.fill(0xFF000000u);
  d.set(3, 3, 0xFF050505u);
  const auto before = d.pixels();
  ClearDoc z(7, 7);
  z.fill(0xFF000000u);
  EXPECT_TRUE(filterSharpCustom2(z.copy(), z.layer(), nullptr, 0));
  ASSERT_TRUE(filterSharpCustom2(d.copy(), d.layer(), nullptr, 1));
  // 4.1 * 5 / 0.1 = 205 at the centre; its neighbours go below 0 and stay 0.
  EXPECT_EQ(d.img().getColor(3, 3), 0xFFCDCDCDu);
  EXPECT_EQ(d.img().getColor(3, 2), 0xFF000000u);
  EXPECT_FALSE(d.pixels() == before);
}

TEST(LegacyKernels2, AnEmptySelectionRefusesEveryKernel) {
  const std::vector<std::function<bool(ClearDoc&, const CMaskData*)>> runs = {
      [](ClearDoc& d, const CMaskData* s) { return filterGaussBlur2(d.copy(), d.layer(), s, 2); },
      [](ClearDoc& d, const CMaskData* s) {
        return filterWave2(d.copy(), d.layer(), s, 3, 3, 1, 1, 0);
      },
      [](ClearDoc& d, const CMaskData* s) {
        return filterTwist2(d.copy(), d.layer(), s, 1, true, 0.5f, 0.5f);
      },
      [](ClearDoc& d, const CMaskData* s) { return filterEmboss2(d.copy(), d.layer(), s, 1, 2); },
      [](ClearDoc& d, const CMaskData* s) {
        return filterSharpCustom2(d.copy(), d.layer(), s, 0.5f);
      },
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    ClearDoc d;
    d.fillOpaque(4);
    d.doc.selection(3, 3, 8, 8, 0);
    const auto before = d.pixels();
    EXPECT_FALSE(runs[i](d, d.doc.paper->getActiveMaskData()));
    EXPECT_TRUE(d.pixels() == before);
  }
}

}  // namespace
}  // namespace vg::test
