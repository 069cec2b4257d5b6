// The geometric and cell filters: polar coordinates, twirl and wave with their samplers, tiles,
// mosaic, the flips, rotation and scaling of recordings and the chromatic aberration, on layers
// whose pixels name their place, through soft selections and transparency locks; refused and
// hostile records; the commands and replay entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "filters/bilinearSampleRows.h"
#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/filterHelpers.h"
#include "filters/filterSelectedArea.h"
#include "filters/geometricFilters.h"
#include "filters/scaleHalfRows.h"
#include "support/hooks.h"

namespace vg::test {
namespace {

// Every pixel opaque with R = x, G = y (low bytes) and blue AB.
void geoCodeLayer(FilterDoc& d, Byte AB = 0x40) {
  CBlockVMTC* img = d.layer()->Image();
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x)
      img->setPixel(x, y, 0xFF000000u | Cardinal(x & 255) << 16 | Cardinal(y & 255) << 8 | AB);
  d.layer()->updateMipmapCaches(false);
  d.bind();
}

// Runs a kernel through a runner without recording; answers the kernel's result.
bool geoRun(FilterDoc& d, fptrFilter4 k, const void* rec, Integer len) {
  CFlt4Core core(d.paper.get(), d.flow(), 0, k, false);
  EXPECT_TRUE(core.CheckParams());
  return core.Filter(rec, len, nullptr);
}

Cardinal px(FilterDoc& d, Integer x, Integer y) { return d.layer()->Image()->getColor(x, y); }
Integer red(Cardinal c) { return Integer((c >> 16) & 255); }
Integer green(Cardinal c) { return Integer((c >> 8) & 255); }

sFltObj2 obj2(Integer a, Integer b = 0) {
  sFltObj2 r;
  r.data0.all = a;
  r.data1.all = b;
  return r;
}

// ---- Polar coordinates ----

TEST(Polar, ToPolarCentreColumnBelowAndCornersFromTheBottom) {
  FilterDoc d{41, 30, 1};
  geoCodeLayer(d);
  const sFltObj2 r = obj2(0);
  ASSERT_TRUE(geoRun(d, &kernelPolar, &r, 8));
  // Straight below the centre (column 20): angle 0, the source's centre column.
  for (Integer y = 16; y < 30; ++y) EXPECT_EQ(red(px(d, 20, y)), 20) << y;
  // The corners lie outside the inscribed ellipse: the bottom row.
  for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {0, 29}, {40, 29}})
    EXPECT_EQ(green(px(d, x, y)), 29) << x << "," << y;
}

TEST(Polar, BackToRectangularTopRowNearTheCentre) {
  FilterDoc d{41, 31, 1};
  geoCodeLayer(d);
  const sFltObj2 r = obj2(1);
  ASSERT_TRUE(geoRun(d, &kernelPolar, &r, 8));
  for (Integer x = 0; x < 41; ++x) {
    EXPECT_NEAR(red(px(d, x, 0)), 20, 1) << x;
    EXPECT_NEAR(green(px(d, x, 0)), 15, 1) << x;
  }
  // The centre column points straight down from the centre.
  for (Integer y = 2; y < 31; ++y) EXPECT_NEAR(red(px(d, 20, y)), 20, 1) << y;
  EXPECT_GT(green(px(d, 20, 30)), 26);
}

TEST(Polar, OnePixelWideRectangleSamplesItsColumn) {
  for (Byte mode : {0, 1}) {
    FilterDoc d{20, 24, 1};
    geoCodeLayer(d);
    // Everything but column 7 red.
    for (Integer y = 0; y < 24; ++y)
      for (Integer x = 0; x < 20; ++x)
        if (x != 7) d.layer()->Image()->setPixel(x, y, 0xFFFF0000u);
    d.bind();
    d.selection(7, 0, 1, 24, 255);
    const sFltObj2 r = obj2(mode);
    ASSERT_TRUE(geoRun(d, &kernelPolar, &r, 8));
    for (Integer y = 0; y < 24; ++y) EXPECT_EQ(red(px(d, 7, y)), 7) << int(mode) << " " << y;
  }
}

// The positions eight columns at a time (arc tangent, sine and cosine from the vector maths
// library, a rounding check and the scalar functions where it fails; the right half of a row
// from its left half's mirror image) against the scalar functions column by column: both
// directions, rectangles of odd and even sides off the origin, whole rows and runs off the
// centre, over enough columns that some go through the fallback.
TEST(Polar, VectorPositionsEqualTheScalarOnes) {
  const std::int64_t fallbacksBefore = polarPlaceFallbacks();
  const sRect masks[] = {{0, 0, 1200, 800}, {-37, 13, 1000, 1333}, {5, 7, 6, 300}};
  std::vector<fixp> vx(1400), vy(1400), sx(1400), sy(1400);
  for (const sRect& M : masks)
    for (Byte mode : {0, 1})
      for (Integer y = M.y0; y < M.y1; ++y) {
        const Integer n = M.x1 - M.x0;
        // Whole rows (mirrored halves), then runs starting a column in (no mirror).
        const Integer x0 = (y & 1) != 0 ? M.x0 + 1 : M.x0;
        polarPositions(M, mode, x0, y, n, true, vx.data(), vy.data());
        polarPositions(M, mode, x0, y, n, false, sx.data(), sy.data());
        for (Integer i = 0; i < n; ++i) {
          const std::size_t k = std::size_t(i);
          ASSERT_EQ(vx[k], sx[k]) << int(mode) << ' ' << M.x0 << ' ' << x0 + i << ' ' << y;
          ASSERT_EQ(vy[k], sy[k]) << int(mode) << ' ' << M.x0 << ' ' << x0 + i << ' ' << y;
        }
      }
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_GT(polarPlaceFallbacks(), fallbacksBefore);
  }
}

// The block runs (positions eight at a time, samples eight at a time) against the
// pixel-by-pixel kernels on larger layers: both directions and averages, the whole layer and
// a view rectangle off the centre; a layer as wide as whole blocks, whose runs go with their
// mirror images, and one that is not.
TEST(Polar, RunsEqualThePlainKernelOnALargerLayer) {
  const struct {
    Integer w;
    bool view;
    Byte mode;
    bool alpha;
  } cases[] = {
      {201, false, 0, true}, {201, true, 1, false}, {256, false, 0, false}, {256, false, 1, true}};
  for (const auto& c : cases) {
    std::unique_ptr<TMTC> out[2];
    for (Integer i = 0; i < 2; ++i) {
      FilterDoc d{c.w, 150, unsigned(7 + c.mode)};
      const sFltObj2 r = obj2(c.mode);
      fptrFilter4 k = c.alpha ? (i == 0 ? &kernelPolar : &kernelPolarPlain)
                              : (i == 0 ? &kernelPolarOld : &kernelPolarOldPlain);
      CFlt4Core core(d.paper.get(), d.flow(), 0, k, false);
      ASSERT_TRUE(core.CheckParams());
      const sRect view{17, 9, 190, 140};
      ASSERT_TRUE(core.Filter(&r, 8, c.view ? &view : nullptr));
      out[i] = d.pixels();
    }
    EXPECT_TRUE(sameImage(*out[0], *out[1])) << c.w << ' ' << int(c.mode) << c.alpha;
  }
}

TEST(Polar, LockMismatchWarnsAndRefuses) {
  WarningCapture warnings;
  FilterDoc d;
  d.layer()->setMaskProtected(true);
  const auto before = d.pixels();
  const Integer undo = d.undoCount();
  EXPECT_FALSE(eventFilterPolar(d.paper.get(), d.flow(), 0, nullptr, true, 0, 0));
  EXPECT_EQ(WarningCapture::count(), 1);
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  EXPECT_EQ(d.undoCount(), undo);
  EXPECT_TRUE(d.log().empty());
  // A mode other than 0 and 1 is refused without a warning.
  EXPECT_FALSE(eventFilterPolar(d.paper.get(), d.flow(), 0, nullptr, true, 2, 1));
  EXPECT_EQ(WarningCapture::count(), 1);
  // The matching lock runs and records.
  EXPECT_TRUE(eventFilterPolar(d.paper.get(), d.flow(), 0, nullptr, true, 0, 1));
  EXPECT_EQ(d.undoCount(), undo + 1);
  ASSERT_FALSE(d.log().empty());
  EXPECT_EQ(d.log().back().rfind("filter 33/98", 0), 0u) << d.log().back();
}

TEST(Polar, GenerationsDifferOnlyWhereAlphaVaries) {
  for (bool opaque : {true, false}) {
    FilterDoc a{60, 40, 5}, b{60, 40, 5};
    if (opaque) {
      geoCodeLayer(a);
      geoCodeLayer(b);
    }
    for (Byte mode : {0, 1}) {
      EXPECT_TRUE(eventFilterPolar(a.paper.get(), a.flow(), 0, nullptr, false, mode, 0));
      EXPECT_TRUE(eventFilterPolarOld(b.paper.get(), b.flow(), 0, nullptr, false, mode, 0));
    }
    EXPECT_EQ(sameImage(*a.pixels(), *b.pixels()), opaque);
  }
}

// ---- Samplers ----

// The bilinear sample as written.
Cardinal geoPlainSample(const TMTC& S, Cardinal x, Cardinal y, bool wrap, bool sat) {
  const Integer W = S.Width(), H = S.Height();
  const Integer x0 = Integer(x >> 16), y0 = Integer(y >> 16);
  Cardinal fx = (x >> 4) & 4095, fy = (y >> 4) & 4095;
  if (fx >= 2048) fx += 1;
  if (fy >= 2048) fy += 1;
  Integer x1 = wrap ? (x0 + 1 >= W ? x0 + 1 - W : x0 + 1) : std::min(x0 + 1, W - 1);
  Integer y1 = wrap ? (y0 + 1 >= H ? y0 + 1 - H : y0 + 1) : std::min(y0 + 1, H - 1);
  const struct {
    Integer x, y;
    Cardinal w;
  } taps[4] = {{x0, y0, (4096 - fx) * (4096 - fy)},
               {x1, y0, fx * (4096 - fy)},
               {x0, y1, (4096 - fx) * fy},
               {x1, y1, fx * fy}};
  std::uint32_t sa = 0, sr = 0, sg = 0, sb = 0, v = 0;
  for (const auto& t : taps) {
    const sBGRA P = *S.seekPixel(t.x, t.y);
    if (P.a == 0) continue;
    const std::uint32_t b = t.w * P.a;
    sa += b;
    std::uint32_t w = (b >> 8) + (b >> 16) + (b >> 24);
    w += w >> 23;
    sr += w * P.r;
    sg += w * P.g;
    sb += w * P.b;
    v += w;
  }
  if (v == 0) return 0x00FFFFFFu;
  std::uint32_t c[3] = {(sb + (1u << 23)) / v, (sg + (1u << 23)) / v, (sr + (1u << 23)) / v};
  if (sat)
    for (auto& k : c)
      if (k > 254) k = 255;
  return (c[0] & 0xFF) | (c[1] & 0xFF) << 8 | (c[2] & 0xFF) << 16 | ((sa + (1u << 23)) >> 24) << 24;
}

TEST(TwirlWaveSamplers, EqualThePlainStepsClampOrWrap) {
  FilterDoc d{40, 30, 44};
  const TMTC& f = *d.flow()->getImage(0);
  Rng rng{71};
  Integer differ = 0;
  for (Integer i = 0; i < 5000; ++i) {
    const Cardinal x = rng() % (Cardinal(f.Width()) * 65536);
    const Cardinal y = rng() % (Cardinal(f.Height()) * 65536);
    ASSERT_EQ(twistSample(&f, x, y).word(), geoPlainSample(f, x, y, false, false));
    ASSERT_EQ(twistSampleSat(&f, x, y).word(), geoPlainSample(f, x, y, false, true));
    ASSERT_EQ(waveSample(&f, x, y).word(), geoPlainSample(f, x, y, true, false));
    const sBGRA s = waveSampleSat(&f, x, y);
    ASSERT_EQ(s.word(), geoPlainSample(f, x, y, true, true));
    // Plain and saturating differ only in channels whose quotient passed 255.
    const sBGRA plain = waveSample(&f, x, y);
    if (s.word() != plain.word()) {
      ++differ;
      for (Integer c = 0; c < 3; ++c) {
        if ((s.word() >> (8 * c) & 255) != (plain.word() >> (8 * c) & 255)) {
          EXPECT_EQ(s.word() >> (8 * c) & 255, 255u);
        }
      }
      EXPECT_EQ(s.a, plain.a);
    }
  }
  EXPECT_GT(differ, 0);
  // Past the last column: clamped to it, or wrapped to column 0.
  TMTC img(4, 2);
  img.fillAll(0xFF000000u);
  img.seekPixel(0, 0)->setWord(0xFFFFFFFFu);
  const Cardinal x = 3 * 65536 + 0x8000;
  EXPECT_EQ(twistSample(&img, x, 0).word(), 0xFF000000u);
  EXPECT_NE(waveSample(&img, x, 0).word(), 0xFF000000u);
}

// The row form over runs of positions against the samplers one by one: all four samplers, runs
// of every length up to past two steps of sixteen (and one of eight), positions on the last row and
// column, and colours whose alphas are mostly 0 or nearly 0 (no weight at all, tiny weights and
// quotients far past 255), then an opaque image (the steps whose taps are all opaque).
TEST(TwirlWaveSamplers, RowFormEqualsTheSamplers) {
  TMTC img(37, 23);
  Rng rng{72};
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) {
      const Cardinal alphas[4] = {0, 1, 2, rng() & 255};
      img.seekPixel(x, y)->setWord((rng() & 0x00FFFFFFu) | alphas[rng() & 3] << 24);
    }
  std::vector<Cardinal> xs(40), ys(40), row(40);
  for (Integer round = 0; round < 600; ++round) {
    if (round == 300)
      for (Integer y = 0; y < img.Height(); ++y)
        for (Integer x = 0; x < img.Width(); ++x) img.seekPixel(x, y)->a = 255;
    const Integer n = round % 41;
    for (Integer i = 0; i < n; ++i) {
      xs[std::size_t(i)] = rng() % (Cardinal(img.Width()) * 65536);
      ys[std::size_t(i)] = rng() % (Cardinal(img.Height()) * 65536);
      if (rng() % 4 == 0) xs[std::size_t(i)] = Cardinal(img.Width() - 1) << 16 | (rng() & 0xFFFF);
      if (rng() % 4 == 0) ys[std::size_t(i)] = Cardinal(img.Height() - 1) << 16 | (rng() & 0xFFFF);
    }
    for (bool wrap : {false, true})
      for (bool sat : {false, true}) {
        CBilinearRows(&img).sample(xs.data(), ys.data(), n, wrap, sat, row.data());
        for (Integer i = 0; i < n; ++i) {
          const Cardinal x = xs[std::size_t(i)], y = ys[std::size_t(i)];
          ASSERT_EQ(row[std::size_t(i)], geoPlainSample(img, x, y, wrap, sat))
              << wrap << sat << ' ' << x << ' ' << y;
        }
      }
  }
}

// The row form's opaque steps (quotients without a division) against the samplers at every
// fraction across, each beside fractions down at 0, half way and full and at random: colours
// of 0, 255 and at random, so that the quotients fall on and next to whole numbers.
TEST(TwirlWaveSamplers, OpaqueRowFormEqualsTheSamplersAtEveryFraction) {
  TMTC img(5, 4);
  Rng rng{74};
  const Cardinal levels[4] = {0, 255, 1, 254};
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) {
      Cardinal c = 0xFF000000u;
      for (Integer k = 0; k < 3; ++k)
        c |= ((rng() & 1) != 0 ? levels[rng() & 3] : rng() & 255) << (8 * k);
      img.seekPixel(x, y)->setWord(c);
    }
  constexpr Integer kFractions = 4096;
  std::vector<Cardinal> xs(kFractions), ys(kFractions), row(kFractions);
  const Cardinal edges[] = {0, 1, 2047, 2048, 2049, 4094, 4095};
  for (Integer round = 0; round < 40; ++round) {
    const Cardinal fy = round < 7 ? edges[round] : rng() & 4095;
    for (Integer i = 0; i < kFractions; ++i) {
      // The fraction's low bits and the pixel do not change the weights.
      xs[std::size_t(i)] = (rng() % Cardinal(img.Width())) << 16 | Cardinal(i) << 4 | (rng() & 15);
      ys[std::size_t(i)] = (rng() % Cardinal(img.Height())) << 16 | fy << 4 | (rng() & 15);
    }
    for (bool wrap : {false, true})
      for (bool sat : {false, true}) {
        CBilinearRows(&img).sample(xs.data(), ys.data(), kFractions, wrap, sat, row.data());
        for (Integer i = 0; i < kFractions; ++i) {
          const Cardinal x = xs[std::size_t(i)], y = ys[std::size_t(i)];
          ASSERT_EQ(row[std::size_t(i)], geoPlainSample(img, x, y, wrap, sat))
              << wrap << sat << ' ' << x << ' ' << y;
        }
      }
  }
}

// The run form of the rotation's raw alpha samples against the area walk point by point: runs
// of every length up to past two steps of eight, points far outside, across the edges (squares
// cut at the sampler's limits), on whole and nearly whole pixel edges, and runs whose squares
// all lie inside, over colours whose alphas are mostly 0 or nearly 0.
TEST(AreaSamples, RawAlphaRowEqualsTheAreaWalk) {
  FilterDoc d{37, 23, 73};
  CBlockVMTC* layer = d.layer()->Image();
  Rng rng{73};
  for (Integer y = 0; y < layer->Height(); ++y)
    for (Integer x = 0; x < layer->Width(); ++x) {
      const Cardinal alphas[4] = {0, 1, 2, rng() & 255};
      layer->setPixel(x, y, (rng() & 0x00FFFFFFu) | alphas[rng() & 3] << 24);
    }
  d.layer()->updateMipmapCaches(false);
  d.bind();
  CFlt4Core core(d.paper.get(), d.flow(), 0, &kernelRotate2, false);
  sFlt4Params p;
  ASSERT_TRUE(initFlt4Params(p, core, nullptr));
  const CSelectedAreaSampler sampler(p);
  bool within = false;
  const auto coordinate = [&](Integer ASide) {
    constexpr fixp kFar = std::numeric_limits<fixp>::max() - 0x10000;
    // Within: the point's square and its neighbours inside the layer.
    if (within) return fixp(0x8000 + Integer(rng() % Cardinal((ASide - 1) << 16)));
    switch (rng() % 8) {
      case 0:
        return (rng() & 1) != 0 ? kFar : -kFar;
      case 1:
        return fixp((Integer(rng() % Cardinal(ASide + 4)) - 2) << 16 | 0x8000);
      case 2:
        return fixp((Integer(rng() % Cardinal(ASide + 4)) - 2) << 16 | 0x7FFF);
      default:
        return fixp(Integer(rng() % Cardinal((ASide + 6) << 16)) - (3 << 16));
    }
  };
  std::vector<fixp> xs(40), ys(40);
  std::vector<Cardinal> fast(40), plain(40);
  for (Integer round = 0; round < 800; ++round) {
    const Integer n = round % 21;
    within = round >= 400;
    for (Integer i = 0; i < n; ++i) {
      xs[std::size_t(i)] = coordinate(layer->Width());
      ys[std::size_t(i)] = coordinate(layer->Height());
    }
    rawAlphaPointRow(sampler, xs.data(), ys.data(), n, fast.data());
    rawAlphaPointRowPlain(sampler, xs.data(), ys.data(), n, plain.data());
    for (Integer i = 0; i < n; ++i)
      ASSERT_EQ(fast[std::size_t(i)], plain[std::size_t(i)])
          << xs[std::size_t(i)] << ' ' << ys[std::size_t(i)];
  }
}

// The run form of the polar coordinates' inset samples (both averages) against the walk point
// by point: the whole layer, a rectangle inside it and bounds one pixel wide or high, runs up to
// past two steps of eight, points far outside, on and next to pixel edges, over colours whose
// alphas are mostly 0 or nearly 0.
TEST(AreaSamples, RawInsetRowEqualsTheInsetSamples) {
  FilterDoc d{37, 23, 79};
  CBlockVMTC* layer = d.layer()->Image();
  Rng rng{79};
  for (Integer y = 0; y < layer->Height(); ++y)
    for (Integer x = 0; x < layer->Width(); ++x) {
      const Cardinal alphas[4] = {0, 1, 2, rng() & 255};
      layer->setPixel(x, y, (rng() & 0x00FFFFFFu) | alphas[rng() & 3] << 24);
    }
  d.layer()->updateMipmapCaches(false);
  d.bind();
  CFlt4Core core(d.paper.get(), d.flow(), 0, &kernelPolar, false);
  sFlt4Params p;
  ASSERT_TRUE(initFlt4Params(p, core, nullptr));
  const CSelectedAreaSampler sampler(p.flowTC);
  const auto coordinate = [&](Integer ASide) {
    constexpr fixp kFar = std::numeric_limits<fixp>::max() - 0x10000;
    switch (rng() % 8) {
      case 0:
        return (rng() & 1) != 0 ? kFar : -kFar;
      case 1:
        return fixp((Integer(rng() % Cardinal(ASide + 4)) - 2) << 16 | 0x8000);
      case 2:
        return fixp((Integer(rng() % Cardinal(ASide + 4)) - 2) << 16 | 0x7FFF);
      case 3:
        return fixp((Integer(rng() % Cardinal(ASide + 4)) - 2) << 16);
      default:
        return fixp(Integer(rng() % Cardinal((ASide + 6) << 16)) - (3 << 16));
    }
  };
  const sRect bounds[] = {fixRect16({0, 0, 37, 23}), fixRect16({3, 2, 30, 20}),
                          fixRect16({5, 0, 6, 23}), fixRect16({0, 22, 37, 23})};
  std::vector<fixp> xs(40), ys(40);
  std::vector<Cardinal> fast(40), plain(40);
  for (const sRect& b : bounds)
    for (Integer round = 0; round < 300; ++round) {
      const Integer n = round % 21;
      for (Integer i = 0; i < n; ++i) {
        xs[std::size_t(i)] = coordinate(layer->Width());
        ys[std::size_t(i)] = coordinate(layer->Height());
      }
      for (bool alpha : {false, true}) {
        if (alpha) {
          rawInsetPixelRow<true>(sampler, xs.data(), ys.data(), b, n, fast.data());
          rawInsetPixelRowPlain<true>(sampler, xs.data(), ys.data(), b, n, plain.data());
        } else {
          rawInsetPixelRow<false>(sampler, xs.data(), ys.data(), b, n, fast.data());
          rawInsetPixelRowPlain<false>(sampler, xs.data(), ys.data(), b, n, plain.data());
        }
        for (Integer i = 0; i < n; ++i)
          ASSERT_EQ(fast[std::size_t(i)], plain[std::size_t(i)])
              << alpha << ' ' << b.x0 << ' ' << b.y0 << ' ' << xs[std::size_t(i)] << ' '
              << ys[std::size_t(i)];
      }
    }
}

TEST(FmodPositive, IntoZeroToB) {
  const double tp = 2 * std::numbers::pi;
  EXPECT_DOUBLE_EQ(fmodPositive(-0.5, tp), tp - 0.5);
  EXPECT_DOUBLE_EQ(fmodPositive(tp, tp), 0.0);
  EXPECT_DOUBLE_EQ(fmodPositive(-tp, tp), 0.0);
  EXPECT_DOUBLE_EQ(fmodPositive(7.5, 3), 1.5);
  EXPECT_DOUBLE_EQ(fmodPositive(-7.5, 3), 1.5);
}

// ---- Twirl ----

TEST(Twirl, OppositeAnglesTurnOppositeWays) {
  for (Integer angle : {90, -90}) {
    FilterDoc d{41, 41, 1};
    geoCodeLayer(d);
    sFltObj2 r = obj2(0);
    r.data0.s0 = SmallInt(angle);
    r.data0.b2 = 1;
    ASSERT_TRUE(geoRun(d, &kernelTwist, &r, 8));
    // Right of the centre: +90 reads from above, -90 from below.
    const Integer g = green(px(d, 28, 20));
    if (angle > 0)
      EXPECT_LT(g, 20);
    else
      EXPECT_GT(g, 20);
  }
}

TEST(Twirl, CentreAndOutsideTheEllipseKept) {
  FilterDoc d{41, 31, 2};
  const auto before = d.pixels();
  sFltObj2 r = obj2(0);
  r.data0.s0 = 300;
  r.data0.b2 = 1;
  ASSERT_TRUE(geoRun(d, &kernelTwist, &r, 8));
  const auto after = d.pixels();
  EXPECT_EQ(after->getColor(20, 15), before->getColor(20, 15));
  Integer changed = 0;
  for (Integer y = 0; y < 31; ++y)
    for (Integer x = 0; x < 41; ++x) {
      const double u = (x - 20.0) / 20.5, v = (y - 15.0) / 15.5;
      if (u * u + v * v >= 1)
        EXPECT_EQ(after->getColor(x, y), before->getColor(x, y)) << x << "," << y;
      else
        changed += after->getColor(x, y) != before->getColor(x, y);
    }
  EXPECT_GT(changed, 100);
}

// The turns four columns at a time (cosine and sine from a series up to 1.6 radians, from the
// vector maths library beyond, a rounding check and the scalar functions where it fails)
// against the pixel-by-pixel kernel on layers large enough that some pixels go through the
// fallback: angles either way, both samplers, odd and even sizes, 91 degrees with every turn
// near the series' bound. Every second row but those of 260 x 180 is placed from the row
// opposite it (their scaled offsets are exactly opposite there).
TEST(Twirl, VectorTurnsEqualThePlainKernelOnLargerLayers) {
  const std::int64_t fallbacksBefore = twirlTurnFallbacks();
  const struct {
    Integer w, h, angle;
  } cases[] = {{301, 200, 90}, {200, 151, -300}, {260, 180, 91}, {256, 256, 135}};
  for (const auto& c : cases) {
    std::unique_ptr<TMTC> out[2];
    for (Integer i = 0; i < 2; ++i) {
      FilterDoc d{c.w, c.h, unsigned(c.angle & 15)};
      sFltObj2 r = obj2(0);
      r.data0.s0 = SmallInt(c.angle);
      r.data0.b2 = c.angle > 0 ? 1 : 0;
      ASSERT_TRUE(geoRun(d, i == 0 ? &kernelTwist : &kernelTwistPlain, &r, 8));
      out[i] = d.pixels();
    }
    EXPECT_TRUE(sameImage(*out[0], *out[1])) << c.angle;
  }
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_GT(twirlTurnFallbacks(), fallbacksBefore);
  }
}

TEST(Twirl, ZeroAngleRecordedUnchanged) {
  FilterDoc d;
  const auto before = d.pixels();
  const Integer undo = d.undoCount();
  const sFltObj2 r = obj2(0x10000);
  ASSERT_TRUE(eventFilterTwist(d.paper.get(), d.flow(), 0, nullptr, true, &r));
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  EXPECT_EQ(d.undoCount(), undo + 1);
  ASSERT_FALSE(d.log().empty());
  EXPECT_EQ(d.log().back().rfind("filter 33/68", 0), 0u) << d.log().back();
}

// ---- Wave ----

sFltObj2 waveRecord(Byte hn, Byte vn, Byte hs, Byte vs, Single phase) {
  sFltObj2 r;
  r.data0.b0 = hn;
  r.data0.b1 = vn;
  r.data0.b2 = hs;
  r.data0.b3 = vs;
  r.data1._float = phase;
  return r;
}

// The wave as written, with 64-bit positions: one pixel of the layer at (x, y).
Cardinal geoPlainWave(const sFlt4Params& p, const sFltObj2& r, Integer gen, Integer x, Integer y) {
  const sRect& M = p.maskRect;
  const Integer Wm = M.x1 - M.x0, Hm = M.y1 - M.y0;
  const Integer W = p.layerTC->Width(), H = p.layerTC->Height();
  const double tp = 2 * std::numbers::pi;
  const auto phi = [&](Integer i, Integer n, Integer count) {
    const double step = n > 1 ? i * tp / (n - 1) : 0.0;
    return Single(fmodPositive(r.data1._float + step * count, tp));
  };
  const auto fix = [](double v) { return std::int64_t(std::llrint(double(Single(v)) * 65536)); };
  const Single pc = phi(x - M.x0, Wm, r.data0.b0), pr = phi(y - M.y0, Hm, r.data0.b1);
  const std::int64_t xH = fix(fmodPositive(std::sin(double(pc)) * r.data0.b2, W));
  const std::int64_t yH = fix(fmodPositive(std::cos(double(pc)) * r.data0.b2, gen == 0 ? W : H));
  const std::int64_t xV = fix(fmodPositive(std::cos(double(pr)) * r.data0.b3, gen == 0 ? H : W));
  const std::int64_t yV = fix(fmodPositive(std::sin(double(pr)) * r.data0.b3, H));
  const std::int64_t mx = std::int64_t(W) * 65536, my = std::int64_t(H) * 65536;
  std::int64_t sx = (std::int64_t(x) * 65536 + xV + xH) % mx;
  std::int64_t sy = (std::int64_t(y) * 65536 + yV + yH) % my;
  if (sx < 0) sx += mx;
  if (sy < 0) sy += my;
  return gen == 2 ? waveSampleSat(p.flowTC, Cardinal(sx), Cardinal(sy)).word()
                  : waveSample(p.flowTC, Cardinal(sx), Cardinal(sy)).word();
}

void expectWaveTranscription(FilterDoc& d, const sFltObj2& r, Integer gen) {
  auto want = d.pixels();
  {
    CFlt4Core core(d.paper.get(), d.flow(), 0, &kernelWave2, false);
    sFlt4Params p;
    ASSERT_TRUE(initFlt4Params(p, core, nullptr));
    const fptrPixelPut4core put = p.layerPrt ? &putPixelStd : &blendPixelLerpAlpha;
    for (Integer y = p.maskRect.y0; y < p.maskRect.y1; ++y)
      for (Integer x = p.maskRect.x0; x < p.maskRect.x1; ++x)
        if (const Cardinal m = effectWeight(&p, x, y))
          put(want->seekPixel(x, y), geoPlainWave(p, r, gen, x, y), m);
  }
  const fptrFilter4 k = gen == 0 ? &kernelWave0 : gen == 1 ? &kernelWave1 : &kernelWave2;
  ASSERT_TRUE(geoRun(d, k, &r, 8));
  EXPECT_TRUE(sameImage(*d.pixels(), *want)) << gen;
}

TEST(Wave, EqualsItsTranscriptionInSoftSelections) {
  for (Integer gen : {0, 1, 2}) {
    FilterDoc d{70, 50, unsigned(3 + gen)};
    d.selection(5, 3, 50, 40);
    expectWaveTranscription(d, waveRecord(3, 2, 17, 9, 0.7f), gen);
  }
  FilterDoc locked{50, 40, 8};
  locked.layer()->setMaskProtected(true);
  expectWaveTranscription(locked, waveRecord(1, 4, 40, 3, -2.5f), 2);
}

// A layer wider than a document allows (up to the widest layer), the flow a copy of its noise,
// under the whole selection, in a filter context of its own.
struct GeoWideLayer {
  CBlockVMTC layer;
  TMTC flow;
  TChannel ch{1, 1};
  CMaskData mask{0};
  sFlt4Params p;
  GeoWideLayer(Integer W, Integer H, unsigned seed) : layer(W, H), flow(W, H) {
    Rng rng{seed};
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x) {
        const Cardinal c = rng() | 0x80000000u;
        flow.seekPixel(x, y)->setWord(c);
        layer.setPixel(x, y, c);
      }
    p.layerTC = &layer;
    p.bkupTC = &layer;
    p.flowTC = &flow;
    p.flowCh = &ch;
    p.maskData = &mask;
    p.fnEffectMask = &effectMaskNone;
    p.maskRect = p.dstRect = {0, 0, W, H};
  }
};

TEST(Wave, WideLayerPositionsIn64Bits) {
  // A layer wider than 32-bit sums of the positions allow.
  const Integer W = 20000, H = 3;
  GeoWideLayer g(W, H, 5);
  const sFltObj2 r = waveRecord(5, 1, 200, 1, 1.0f);
  TMTC want(&g.flow);
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x)
      blendPixelLerpAlpha(want.seekPixel(x, y), geoPlainWave(g.p, r, 2, x, y), 255);
  ASSERT_TRUE(kernelWave2(&g.p, &r, 8));
  EXPECT_TRUE(sameImage(*flatLayer(g.layer), want));
}

// The twirl's positions in 32-bit lanes on a layer nearly as wide as they allow, and the widest
// layer, whose positions take the scalar way: both as the pixel-by-pixel kernel places them.
TEST(Twirl, WideLayersEqualThePlainKernel) {
  const struct { Integer w, h, angle; } cases[] = {{32000, 5, -300}, {32767, 4, 90}};
  for (const auto& c : cases) {
    GeoWideLayer fast(c.w, c.h, 9), plain(c.w, c.h, 9);
    sFltObj2 r = obj2(0);
    r.data0.s0 = SmallInt(c.angle);
    r.data0.b2 = 1;
    ASSERT_TRUE(kernelTwist(&fast.p, &r, 8));
    ASSERT_TRUE(kernelTwistPlain(&plain.p, &r, 8));
    EXPECT_TRUE(sameImage(*flatLayer(fast.layer), *flatLayer(plain.layer))) << c.w;
  }
}

TEST(Wave, Generation0JumpsWhereTheVerticalOffsetIsNegative) {
  FilterDoc a{300, 200, 1}, b{300, 200, 1};
  geoCodeLayer(a);
  geoCodeLayer(b);
  const sFltObj2 r = waveRecord(1, 1, 10, 0, 0.0f);
  ASSERT_TRUE(geoRun(a, &kernelWave0, &r, 8));
  ASSERT_TRUE(geoRun(b, &kernelWave1, &r, 8));
  Integer jumps0 = 0, jumps1 = 0;
  for (Integer x = 0; x < 300; ++x) {
    const Integer g0 = green(px(a, x, 100)), g1 = green(px(b, x, 100));
    jumps0 += std::abs(g0 - 100) > 12;
    jumps1 += std::abs(g1 - 100) > 12;
  }
  EXPECT_EQ(jumps1, 0);
  EXPECT_GT(jumps0, 100);
}

TEST(Wave, WrapsAndNoStrengthRecordsUnchanged) {
  FilterDoc d{40, 20, 1};
  geoCodeLayer(d);
  // Horizontal offsets only: the left columns read past the right edge and wrap.
  const sFltObj2 r = waveRecord(0, 1, 0, 6, 0.0f);
  ASSERT_TRUE(geoRun(d, &kernelWave2, &r, 8));
  EXPECT_EQ(red(px(d, 36, 0)), 2);
  FilterDoc e;
  const auto before = e.pixels();
  const Integer undo = e.undoCount();
  const sFltObj2 none = waveRecord(4, 4, 0, 0, 0.0f);
  ASSERT_TRUE(eventFilterWave(e.paper.get(), e.flow(), 0, nullptr, true, &none, 2));
  EXPECT_TRUE(sameImage(*e.pixels(), *before));
  EXPECT_EQ(e.undoCount(), undo + 1);
}

TEST(Wave, OnePixelRectanglesAndNonFinitePhase) {
  for (auto [w, h] : {std::pair{1, 40}, {40, 1}}) {
    FilterDoc d{60, 60, 4};
    d.selection(7, 9, w, h, 255);
    const sFltObj2 r = waveRecord(3, 3, 30, 30, 0.4f);
    EXPECT_TRUE(geoRun(d, &kernelWave2, &r, 8));
  }
  FilterDoc d;
  const auto before = d.pixels();
  const Integer undo = d.undoCount();
  for (Single bad :
       {std::numeric_limits<Single>::quiet_NaN(), std::numeric_limits<Single>::infinity()}) {
    const sFltObj2 r = waveRecord(1, 1, 10, 10, bad);
    EXPECT_FALSE(eventFilterWave(d.paper.get(), d.flow(), 0, nullptr, true, &r, 2));
  }
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  EXPECT_EQ(d.undoCount(), undo);
}

// ---- Tiles ----

sFltObj4 tileRecord(Byte shape, Byte third, Word width, Cardinal c1, Cardinal c2, Cardinal c3) {
  sFltObj4 r;
  r.data0.b0 = shape;
  r.data0.b1 = third;
  r.data0.w1 = width;
  r.data1.all = Integer(c1);
  r.data2.all = Integer(c2);
  r.data3.all = Integer(c3);
  return r;
}

TEST(Tiles, SquaresTwoAndThreeColours) {
  const Cardinal c[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
  for (Byte third : {0, 1}) {
    FilterDoc d{40, 30, 1};
    geoCodeLayer(d);
    const sFltObj4 r = tileRecord(1, third, 8, c[0], c[1], c[2]);
    ASSERT_TRUE(geoRun(d, &kernelTile, &r, 16));
    const Integer n = 2 + third;
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 0; x < 40; ++x)
        ASSERT_EQ(px(d, x, y), c[(x / 8 + y / 8) % n]) << x << "," << y;
  }
}

TEST(Tiles, ZeroOpacityKeepsThatColoursTiles) {
  FilterDoc d{32, 16, 3};
  const auto before = d.pixels();
  const sFltObj4 r = tileRecord(1, 0, 8, 0x00FF0000u, 0xFF0000FFu, 0);
  ASSERT_TRUE(geoRun(d, &kernelTile, &r, 16));
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 32; ++x)
      if ((x / 8 + y / 8) % 2 == 0)
        EXPECT_EQ(px(d, x, y), before->getColor(x, y));
      else
        EXPECT_EQ(px(d, x, y), 0xFF0000FFu);
}

TEST(Tiles, TrianglesColoursAndMirroredSecondRow) {
  const Cardinal c[3] = {0xFF000010u, 0xFF000020u, 0xFF000030u};
  for (Byte third : {0, 1}) {
    FilterDoc d{64, 40, 1};
    geoCodeLayer(d);
    const sFltObj4 r = tileRecord(0, third, 16, c[0], c[1], c[2]);
    ASSERT_TRUE(geoRun(d, &kernelTile, &r, 16));
    // th = 14: first row left colour 1, middle colour 2, right colour 3 (two colours: 1).
    EXPECT_EQ(px(d, 0, 13), c[0]);
    EXPECT_EQ(px(d, 8, 0), c[1]);
    EXPECT_EQ(px(d, 15, 13), third ? c[2] : c[0]);
    // The second row is mirrored and starts a colour later.
    EXPECT_EQ(px(d, 8, 27), third ? c[2] : c[0]);
    EXPECT_EQ(px(d, 0, 14), c[1]);
  }
}

TEST(Tiles, OddWidthAveragesTheNeighboursInTheMiddleColumn) {
  FilterDoc d{36, 16, 1};
  geoCodeLayer(d, 0);
  // Colour 2 (the middle triangle) at opacity 0: the neighbours alone.
  const sFltObj4 r = tileRecord(0, 1, 9, 0xFF000000u, 0x00000000u, 0xFF0000FEu);
  ASSERT_TRUE(geoRun(d, &kernelTile, &r, 16));
  const Integer th = 8;  // trunc(9 * 0.8660254 + 0.5)
  const Cardinal mid = px(d, 5, th - 1), left = px(d, 4, th - 1), right = px(d, 6, th - 1);
  // Over blue 0: X's 0 and Z's 254 beside, their mean 127 in the middle column, where the
  // bottom row lies 0.72 outside the middle triangle (weight 184).
  EXPECT_EQ(left & 0xFF, 0u);
  EXPECT_EQ(right & 0xFF, 254u);
  EXPECT_NEAR(Integer(mid & 0xFF), 127 * 184 / 255, 1);
}

TEST(Tiles, PatternFollowsTheSelectionAndBadRecordsAreRefused) {
  FilterDoc d{40, 40, 1};
  geoCodeLayer(d);
  d.selection(3, 5, 30, 30, 255);
  const sFltObj4 r = tileRecord(1, 0, 8, 0xFF111111u, 0xFF222222u, 0);
  ASSERT_TRUE(geoRun(d, &kernelTile, &r, 16));
  EXPECT_EQ(px(d, 3, 5), 0xFF111111u);
  EXPECT_EQ(px(d, 11, 5), 0xFF222222u);
  EXPECT_EQ(px(d, 10, 12), 0xFF111111u);
  FilterDoc e;
  const auto before = e.pixels();
  for (const sFltObj4& bad :
       {tileRecord(1, 0, 7, 0, 0, 0), tileRecord(0, 0, 7, 0, 0, 0), tileRecord(1, 2, 8, 0, 0, 0),
        tileRecord(1, 255, 8, 0, 0, 0), tileRecord(2, 0, 8, 0, 0, 0)})
    EXPECT_FALSE(eventFilterTile(e.paper.get(), e.flow(), 0, nullptr, true, &bad));
  EXPECT_TRUE(sameImage(*e.pixels(), *before));
  EXPECT_TRUE(e.log().empty());
}

// ---- Mosaic ----

TEST(Mosaic, GridAtTheLayerOriginEdgeCellsReadOutside) {
  FilterDoc d{40, 40, 1};
  geoCodeLayer(d);
  d.selection(3, 5, 30, 30, 255);
  const auto flow = d.pixels();
  const sFltObj2 r = obj2(8);
  ASSERT_TRUE(geoRun(d, &kernelMosaic4, &r, 8));
  sBGRA cell;
  averageRectRows(cell, flow.get(), {0, 0, 8, 8});
  EXPECT_EQ(px(d, 3, 5), cell.word());
  EXPECT_EQ(px(d, 7, 7), cell.word());
  averageRectRows(cell, flow.get(), {8, 8, 16, 16});
  EXPECT_EQ(px(d, 8, 8), cell.word());
  // The right and bottom cells end at the rectangle.
  averageRectRows(cell, flow.get(), {32, 32, 33, 35});
  EXPECT_EQ(px(d, 32, 34), cell.word());
  // Outside the selection nothing changes.
  EXPECT_EQ(px(d, 2, 5), flow->getColor(2, 5));
  EXPECT_EQ(px(d, 33, 20), flow->getColor(33, 20));
}

// The whole selection under a view rectangle, a row of cells at a time, against cell by cell:
// cells up to and past the widest taken together, both puts.
TEST(Mosaic, WholeSelectionUnderAViewEqualsCellByCell) {
  for (Integer size : {3, 16, 256, 257})
    for (Integer lock : {0, 1}) {
      std::unique_ptr<TMTC> out[2];
      for (Integer i = 0; i < 2; ++i) {
        FilterDoc d{540, 16, unsigned(size + lock)};
        CFlt4Core core(d.paper.get(), d.flow(), 0, i == 0 ? &kernelMosaic4 : &kernelMosaic4Plain,
                       false);
        const sRect view{13, 3, 530, 14};
        const sFltObj2 r = obj2(size, lock);
        ASSERT_TRUE(core.Filter(&r, 8, &view));
        out[i] = d.pixels();
      }
      EXPECT_TRUE(sameImage(*out[0], *out[1])) << size << ' ' << lock;
    }
}

TEST(Mosaic, TransparentCellAndRefusedSizes) {
  FilterDoc d{20, 20, 1};
  geoCodeLayer(d);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) d.layer()->Image()->setPixel(x, y, 0x00FFFFFFu);
  d.bind();
  const sFltObj2 r = obj2(4, 0);
  ASSERT_TRUE(geoRun(d, &kernelMosaic4, &r, 8));
  EXPECT_EQ(px(d, 1, 1) >> 24, 0u);
  EXPECT_EQ(px(d, 5, 1) >> 24, 255u);
  const auto before = d.pixels();
  for (Integer size : {0, -5, std::numeric_limits<Integer>::min()})
    EXPECT_FALSE(eventFilterMosaic4(d.paper.get(), d.flow(), 0, nullptr, true, size, 0));
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  // A huge cell is one cell.
  EXPECT_TRUE(eventFilterMosaic4(d.paper.get(), d.flow(), 0, nullptr, false,
                                 std::numeric_limits<Integer>::max(), 0));
  EXPECT_EQ(px(d, 0, 0), px(d, 19, 19));
}

// ---- Block-run writers against the pixel-by-pixel references ----

// Both kernels over the same document (the whole layer, or a soft selection and a view
// rectangle; locked or not) give the same layer.
// ASmall: a 70 x 44 layer (two blocks across) for the kernels whose plain forms are slow.
void expectSameAsPlain(fptrFilter4 AFast, fptrFilter4 APlain, const void* rec, Integer len,
                       unsigned seed, std::optional<bool> ALocked = std::nullopt,
                       bool ASmall = false, Integer AWidth = 0) {
  for (bool locked : {false, true})
    for (bool view : {false, true}) {
      if (ALocked && *ALocked != locked) continue;
      std::unique_ptr<TMTC> out[2];
      for (Integer i = 0; i < 2; ++i) {
        FilterDoc d{AWidth > 0 ? AWidth : ASmall ? 70 : 150, ASmall ? 44 : 90, seed};
        // Without a view rectangle the whole layer, with one a soft selection.
        if (view) {
          if (ASmall)
            d.selection(3, 2, 62, 40);
          else
            d.selection(7, 5, 130, 80);
        }
        if (locked) d.layer()->setMaskProtected(true);
        CFlt4Core core(d.paper.get(), d.flow(), 0, i == 0 ? AFast : APlain, false);
        ASSERT_TRUE(core.CheckParams());
        const sRect r = ASmall ? sRect{13, 5, 51, 37} : sRect{30, 11, 101, 77};
        ASSERT_TRUE(core.Filter(rec, len, view ? &r : nullptr));
        out[i] = d.pixels();
      }
      EXPECT_TRUE(sameImage(*out[0], *out[1])) << locked << view << seed;
    }
}

TEST(GeometricRuns, TwirlTilesMosaicAndFlipsEqualTheirPixelByPixelForms) {
  for (Word w : {8, 13, 64}) {
    const sFltObj4 r = tileRecord(1, w & 1, w, 0xFF102030u, 0x80405060u, 0x01708090u);
    expectSameAsPlain(&kernelTile, &kernelTilePlain, &r, 16, w);
  }
  for (Integer angle : {90, -300, 999}) {
    sFltObj2 r = obj2(0);
    r.data0.s0 = SmallInt(angle);
    r.data0.b2 = angle > 0 ? 1 : 0;
    expectSameAsPlain(&kernelTwist, &kernelTwistPlain, &r, 8, unsigned(angle & 7));
  }
  expectSameAsPlain(&kernelFlipH, &kernelFlipHPlain, nullptr, 0, 4);
  expectSameAsPlain(&kernelFlipV, &kernelFlipVPlain, nullptr, 0, 5);
  expectSameAsPlain(&kernelFlipBoth, &kernelFlipBothPlain, nullptr, 0, 6);
  for (Integer size : {1, 2, 7, 16, 200}) {
    const sFltObj2 r = obj2(size, size & 1);
    expectSameAsPlain(&kernelMosaic4, &kernelMosaic4Plain, &r, 8, unsigned(size));
  }
}

// The rotation and scaling kernels against their forms through CScaleImageFilter (both
// averages, locked and not: the record's lock byte follows the layer), both polar generations
// in both directions against theirs through CScaleImageTMTC, the three wave generations
// against their divisions and pointers, and the chromatic
// aberration's row kernel against its per-pixel form (offsets inside, past and far past the
// layer), on small whole layers and soft selections under a view rectangle.
TEST(GeometricRuns, RotationScalingAndChromaticEqualTheirPlainForms) {
  const auto rotate = [](Single angle, bool locked) {
    sFltObj2 r = obj2(0);
    r.data0._float = angle;
    r.data1.b0 = locked ? 1 : 0;
    r.data1.b1 = 1;
    return r;
  };
  const auto scale = [](Integer w, Integer h, bool locked) {
    sFltObj4 r;
    r.data0.all = w;
    r.data1.all = h;
    r.data2.b0 = locked ? 1 : 0;
    r.data2.b1 = 1;
    return r;
  };
  unsigned seed = 20;
  for (bool locked : {false, true})
    for (Single angle : {30.0f, -77.3f, 90.0f, 200.5f, 0.001f}) {
      const sFltObj2 r = rotate(angle, locked);
      expectSameAsPlain(&kernelRotate, &kernelRotatePlain, &r, 8, ++seed, locked, true);
      expectSameAsPlain(&kernelRotate2, &kernelRotate2Plain, &r, 8, ++seed, locked, true);
    }
  for (bool locked : {false, true})
    for (Byte mode : {0, 1}) {
      sFltObj2 r = obj2(0);
      r.data0.b0 = mode;
      r.data0.b1 = locked ? 1 : 0;
      expectSameAsPlain(&kernelPolar, &kernelPolarPlain, &r, 8, ++seed, locked, true);
      expectSameAsPlain(&kernelPolarOld, &kernelPolarOldPlain, &r, 8, ++seed, locked, true);
    }
  using KernelOf = bool (*)(sFlt4Params*, const void*, Integer);
  const KernelOf wavePlain[3] = {
      [](sFlt4Params* p, const void* o, Integer l) { return kernelWavePlain(p, o, l, 0); },
      [](sFlt4Params* p, const void* o, Integer l) { return kernelWavePlain(p, o, l, 1); },
      [](sFlt4Params* p, const void* o, Integer l) { return kernelWavePlain(p, o, l, 2); }};
  const KernelOf waveFast[3] = {&kernelWave0, &kernelWave1, &kernelWave2};
  for (Integer gen = 0; gen < 3; ++gen)
    for (Cardinal counts : {0x0C140304u, 0xFF01FF09u}) {
      sFltObj2 r = obj2(Integer(counts));
      r.data1._float = gen == 1 ? -7.5f : 0.3f;
      expectSameAsPlain(waveFast[gen], wavePlain[gen], &r, 8, ++seed, std::nullopt, true);
    }
  const Integer big = std::numeric_limits<Integer>::max(),
                small = std::numeric_limits<Integer>::min();
  const Integer offsets[][6] = {{5, 5, 0, 0, -5, -5},
                                {3, -2, 17, 1, -40, 9},
                                {small, 0, big, 3, 200, -200},
                                {0, 0, 1, 0, 0, 0}};
  for (const auto& o : offsets) {
    sFltObj6 r;
    std::memcpy(static_cast<void*>(&r), o, sizeof r);
    expectSameAsPlain(&kernelChromaticAberration, &kernelChromaticAberrationPlain, &r, 24, ++seed,
                      std::nullopt, true);
  }
  const TPoint sizes[] = {{35, 22}, {-35, 22}, {17, 9},  {300, 17},  {71, -45},
                          {1, 1},   {69, 43},  {14, 11}, {-14, -11}, {35, 44}};
  for (bool locked : {false, true})
    for (const TPoint& wh : sizes) {
      const sFltObj4 r = scale(wh.x, wh.y, locked);
      expectSameAsPlain(&kernelScale, &kernelScalePlain, &r, 16, ++seed, locked, true);
      expectSameAsPlain(&kernelScale2, &kernelScale2Plain, &r, 16, ++seed, locked, true);
    }
  // Halving a width of a multiple of four: the extent's last column starts at the layer's
  // right edge and covers one pixel.
  for (bool locked : {false, true}) {
    const sFltObj4 r = scale(36, 22, locked);
    expectSameAsPlain(&kernelScale2, &kernelScale2Plain, &r, 16, ++seed, locked, true, 72);
    expectSameAsPlain(&kernelScale, &kernelScalePlain, &r, 16, ++seed, locked, true, 72);
  }
}

// Chromatic aberration over a mostly opaque layer (eight-pixel steps whose samples are all
// opaque take the bytes as they are; every 37th pixel is translucent) equals its plain form,
// with and without a soft selection.
TEST(GeometricRuns, ChromaticOverAnOpaqueLayerEqualsItsPlainForm) {
  const Integer offsets[][6] = {{5, 5, 0, 0, -5, -5}, {3, -2, 17, 1, -40, 9}};
  for (const auto& o : offsets)
    for (bool soft : {false, true}) {
      std::unique_ptr<TMTC> out[2];
      for (Integer i = 0; i < 2; ++i) {
        FilterDoc d{150, 90, 3};
        Rng rng{91};
        CBlockVMTC* img = d.layer()->Image();
        for (Integer y = 0; y < 90; ++y)
          for (Integer x = 0; x < 150; ++x) {
            const Cardinal c = rng();
            img->setPixel(x, y, (y * 150 + x) % 37 == 0 ? c : c | 0xFF000000u);
          }
        d.bind();
        if (soft) d.selection(7, 5, 130, 80);
        CFlt4Core core(d.paper.get(), d.flow(), 0,
                       i == 0 ? &kernelChromaticAberration : &kernelChromaticAberrationPlain,
                       false);
        ASSERT_TRUE(core.Filter(o, 24, nullptr));
        out[i] = d.pixels();
      }
      EXPECT_TRUE(sameImage(*out[0], *out[1])) << o[0] << " " << soft;
    }
}

// The packed halving row against the plain one: random pixels with alpha 0, small alphas (sums
// whose alpha stores 0) and opaque ones, several weights, every length up to 40 (the tail past
// the packed steps) and layer pixels that an alpha of 0 leaves coloured. The later rounds are
// mostly opaque (whole opaque steps, and steps with one translucent pixel among them).
TEST(GeometricRuns, HalvingRowEqualsItsPlainForm) {
  Rng rng{77};
  std::vector<Cardinal> r0(96), r1(96);
  std::vector<sBGRA> under(48), fast(48), plain(48);
  for (Integer round = 0; round < 120; ++round) {
    const bool opaque = round >= 60;
    for (std::size_t i = 0; i < r0.size(); ++i) {
      const Cardinal kinds[4] = {0u, 1u + (rng() & 1), 255u, rng() & 0xFFu};
      const auto alphaOf = [&] { return opaque && rng() % 40 != 0 ? 255u : kinds[rng() & 3]; };
      r0[i] = (rng() & 0x00FFFFFFu) | alphaOf() << 24;
      r1[i] = (rng() & 0x00FFFFFFu) | alphaOf() << 24;
    }
    for (sBGRA& u : under) u = sBGRA::fromWord(rng());
    const Single weights[] = {4.0f, 2.0f, 3.7f, 0.25f};
    const Integer n = round % 41;
    fast = under;
    plain = under;
    halveRowAlpha(r0.data() + 1, r1.data(), weights[round & 3], fast.data(), n);
    halveRowAlphaPlain(r0.data() + 1, r1.data(), weights[round & 3], plain.data(), n);
    for (std::size_t i = 0; i < fast.size(); ++i)
      ASSERT_EQ(fast[i].word(), plain[i].word()) << "round " << round << " pixel " << i;
  }
}

// ---- Flips, rotation and scaling ----

std::unique_ptr<TMTC> geoAfter(unsigned seed, fptrFilter4 k, const void* rec, Integer len,
                               bool locked = false, bool* ok = nullptr) {
  FilterDoc d{50, 36, seed};
  d.selection(4, 3, 40, 30);
  if (locked) d.layer()->setMaskProtected(true);
  const bool r = geoRun(d, k, rec, len);
  if (ok != nullptr) *ok = r;
  return d.pixels();
}

sFltObj2 rotateRecord(Single angle, Byte lock, Byte gen = 1) {
  sFltObj2 r;
  r.data0._float = angle;
  r.data1.b0 = lock;
  r.data1.b1 = gen;
  return r;
}

sFltObj4 scaleRecord(Integer w, Integer h, Byte lock, Byte gen = 1) {
  sFltObj4 r;
  r.data0.all = w;
  r.data1.all = h;
  r.data2.b0 = lock;
  r.data2.b1 = gen;
  return r;
}

TEST(Flips, OnlySelectedPixelsTravel) {
  FilterDoc d{30, 20, 1};
  geoCodeLayer(d);
  d.selection(0, 0, 10, 20, 255);
  ASSERT_TRUE(geoRun(d, &kernelFlipH, nullptr, 0));
  for (Integer y = 0; y < 20; ++y) {
    EXPECT_EQ(red(px(d, 0, y)), 9);
    EXPECT_EQ(red(px(d, 9, y)), 0);
    EXPECT_EQ(red(px(d, 15, y)), 15);
  }
  // A half selection: the mirrored pixel comes with half its alpha, put at half weight.
  FilterDoc e{8, 1, 1};
  geoCodeLayer(e);
  e.selection(0, 0, 8, 1, 128);
  ASSERT_TRUE(geoRun(e, &kernelFlipBoth, nullptr, 0));
  EXPECT_LT(px(e, 0, 0) >> 24, 255u);
  sFltObj2 rec;
  EXPECT_FALSE(geoRun(e, &kernelFlipV, &rec, 8));
}

TEST(Rotate, WholeAndHalfTurns) {
  const auto flipBoth = geoAfter(6, &kernelFlipBoth, nullptr, 0);
  const auto copied = geoAfter(6, &copyFlowToLayer, nullptr, 0);
  for (Single a : {180.0f, -180.0f, 540.0f}) {
    const sFltObj2 r = rotateRecord(a, 0);
    EXPECT_TRUE(sameImage(*geoAfter(6, &kernelRotate2, &r, 8), *flipBoth)) << a;
    EXPECT_TRUE(sameImage(*geoAfter(6, &kernelRotate, &r, 8), *flipBoth)) << a;
  }
  for (Single a : {360.0f, -360.0f, 720.0f}) {
    const sFltObj2 r = rotateRecord(a, 0);
    EXPECT_TRUE(sameImage(*geoAfter(6, &kernelRotate2, &r, 8), *copied)) << a;
  }
}

TEST(Rotate, QuarterTurnOfAWideRectangleLeavesUndefinedCorners) {
  for (bool locked : {false, true}) {
    FilterDoc d{40, 20, 1};
    geoCodeLayer(d);
    if (locked) d.layer()->setMaskProtected(true);
    const sFltObj2 r = rotateRecord(90.0f, locked);
    ASSERT_TRUE(geoRun(d, &kernelRotate2, &r, 8));
    // Normal mode's neutral colour: transparent white, or opaque on a locked layer.
    for (const Cardinal c : {px(d, 0, 0), px(d, 39, 19)}) {
      if (locked)
        EXPECT_EQ(c, 0xFFFFFFFFu);
      else
        EXPECT_EQ(c >> 24, 0u);
    }
    // The centre comes from the centre.
    EXPECT_NEAR(red(px(d, 20, 10)), 20, 1);
  }
}

TEST(Rotate, LockMismatchNonFiniteAndOldGeneration) {
  FilterDoc d;
  const auto before = d.pixels();
  for (const sFltObj2& r : {rotateRecord(30.0f, 1), rotateRecord(NAN, 0), rotateRecord(INFINITY, 0),
                            rotateRecord(30.0f, 1, 0)})
    EXPECT_FALSE(geoRun(d, &kernelRotate2, &r, 8));
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  EXPECT_TRUE(d.log().empty());
  // Generation byte 0 runs the oldest kernel, whatever the code.
  const sFltObj2 old = rotateRecord(30.0f, 0, 0);
  EXPECT_TRUE(
      sameImage(*geoAfter(2, &kernelRotate2, &old, 8), *geoAfter(2, &kernelRotateOld, &old, 8)));
  const sFltObj2 cur = rotateRecord(30.0f, 0, 1);
  EXPECT_FALSE(
      sameImage(*geoAfter(2, &kernelRotate2, &cur, 8), *geoAfter(2, &kernelRotateOld, &cur, 8)));
}

TEST(Scale, OwnSizeMirrorsAndZero) {
  const auto copied = geoAfter(7, &copyFlowToLayer, nullptr, 0);
  const auto cleared = geoAfter(7, &clearDstRect, nullptr, 0);
  const struct {
    Integer w, h;
    fptrFilter4 k;
  } cases[] = {{40, 30, &copyFlowToLayer},  {-40, 30, &kernelFlipH}, {40, -30, &kernelFlipV},
               {-40, -30, &kernelFlipBoth}, {0, 30, &clearDstRect},  {12, 0, &clearDstRect}};
  for (const auto& c : cases) {
    const sFltObj4 r = scaleRecord(c.w, c.h, 0);
    EXPECT_TRUE(sameImage(*geoAfter(7, &kernelScale2, &r, 16), *geoAfter(7, c.k, nullptr, 0)))
        << c.w << "x" << c.h;
  }
  EXPECT_FALSE(sameImage(*copied, *cleared));
}

TEST(Scale, ShrinkAveragesSpansEnlargeTakesPixels) {
  // 2 x 2 blocks of one colour each: halving gives each block's colour.
  FilterDoc d{32, 16, 1};
  CBlockVMTC* img = d.layer()->Image();
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 32; ++x)
      img->setPixel(x, y, 0xFF000000u | Cardinal((x / 2) * 8) << 16 | Cardinal((y / 2) * 8) << 8);
  d.bind();
  const sFltObj4 half = scaleRecord(16, 8, 0);
  ASSERT_TRUE(geoRun(d, &kernelScale2, &half, 16));
  // The half-size image sits in the middle: (8..24, 4..12); source block (2 (x - 8), ...).
  EXPECT_EQ(px(d, 8, 4), 0xFF000000u);
  EXPECT_EQ(px(d, 9, 5), 0xFF080800u);
  EXPECT_EQ(px(d, 23, 11), 0xFF783800u);
  // Outside the scaled image: transparent on an unlocked layer.
  EXPECT_EQ(px(d, 2, 2) >> 24, 0u);
  EXPECT_EQ(px(d, 30, 14) >> 24, 0u);
  // Doubling: each pixel averages the one-pixel square about its centre's source position,
  // (x + 0.5) / 2 + 8 here.
  FilterDoc e{32, 16, 1};
  geoCodeLayer(e);
  const sFltObj4 twice = scaleRecord(64, 32, 0);
  ASSERT_TRUE(geoRun(e, &kernelScale2, &twice, 16));
  for (Integer x = 1; x < 31; ++x) EXPECT_NEAR(red(px(e, x, 8)), (x + 0.5) / 2 + 7.5, 1) << x;
  EXPECT_EQ(red(px(e, 16, 8)), 15);
  EXPECT_EQ(red(px(e, 17, 8)), 16);
}

TEST(Scale, LockedOutsideTakesUndefinedColourKeepsAlpha) {
  FilterDoc d{32, 16, 1};
  geoCodeLayer(d);
  d.layer()->setMaskProtected(true);
  const sFltObj4 r = scaleRecord(16, 8, 1);
  ASSERT_TRUE(geoRun(d, &kernelScale, &r, 16));
  EXPECT_EQ(px(d, 1, 1), 0xFFFFFFFFu);
  const sFltObj4 bad = scaleRecord(16, 8, 0);
  const auto before = d.pixels();
  EXPECT_FALSE(geoRun(d, &kernelScale2, &bad, 16));
  EXPECT_FALSE(geoRun(d, &kernelScaleOld, &bad, 16));
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
}

TEST(Scale, OldestGenerationTakesTheRightEdgeAsWidth) {
  // Rectangle (10, 0)..(30, 16) scaled to 30 x 16: the oldest factors are 30/30 and 16/16, so
  // every pixel samples itself; the current ones shrink the rectangle.
  FilterDoc d{40, 16, 1};
  geoCodeLayer(d);
  d.selection(10, 0, 20, 16, 255);
  const auto before = d.pixels();
  const sFltObj4 r = scaleRecord(30, 16, 0, 0);
  ASSERT_TRUE(geoRun(d, &kernelScale2, &r, 16));
  for (Integer y = 1; y < 15; ++y)
    for (Integer x = 11; x < 29; ++x) ASSERT_EQ(px(d, x, y), before->getColor(x, y)) << x;
  FilterDoc e{40, 16, 1};
  geoCodeLayer(e);
  e.selection(10, 0, 20, 16, 255);
  const sFltObj4 cur = scaleRecord(30, 16, 0, 1);
  ASSERT_TRUE(geoRun(e, &kernelScale2, &cur, 16));
  EXPECT_NE(px(e, 12, 8), before->getColor(12, 8));
}

// ---- Chromatic aberration ----

sFltObj6 chromaRecord(Integer hr, Integer vr, Integer hg, Integer vg, Integer hb, Integer vb) {
  sFltObj6 r;
  r.data0.all = hr;
  r.data1.all = vr;
  r.data2.all = hg;
  r.data3.all = vg;
  r.data4.all = hb;
  r.data5.all = vb;
  return r;
}

TEST(Chromatic, EasyShiftsRedAndBlueOppositeWaysEdgesRepeat) {
  FilterDoc d{40, 10, 1};
  CBlockVMTC* img = d.layer()->Image();
  for (Integer y = 0; y < 10; ++y)
    for (Integer x = 0; x < 40; ++x)
      img->setPixel(x, y,
                    0xFF000000u | Cardinal(x) << 16 | Cardinal(x + 100) << 8 | Cardinal(x + 50));
  d.bind();
  const sFltObj6 r = chromaRecord(5, 0, 0, 0, -5, 0);
  ASSERT_TRUE(geoRun(d, &kernelChromaticAberration, &r, 24));
  for (Integer x = 0; x < 40; ++x) {
    const Cardinal c = px(d, x, 4);
    EXPECT_EQ(red(c), std::max(x - 5, 0)) << x;
    EXPECT_EQ(green(c), x + 100) << x;
    EXPECT_EQ(Integer(c & 255), std::min(x + 5, 39) + 50) << x;
    EXPECT_EQ(c >> 24, 255u);
  }
}

TEST(Chromatic, TransparentSourceGivesWhiteHalfSelectionHalfWay) {
  FilterDoc d{20, 4, 1};
  CBlockVMTC* img = d.layer()->Image();
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 20; ++x) img->setPixel(x, y, x < 10 ? 0x00000000u : 0x80000000u);
  d.bind();
  d.selection(0, 0, 20, 2, 255);
  const sFltObj6 r = chromaRecord(-1, 0, -1, 0, -1, 0);
  ASSERT_TRUE(geoRun(d, &kernelChromaticAberration, &r, 24));
  // Column 9 reads column 10 (alpha 128, black): 127 over white; column 5 reads transparent.
  EXPECT_EQ(px(d, 5, 0), 0x00FFFFFFu);
  EXPECT_EQ(px(d, 9, 0), 0x007F7F7Fu);
  EXPECT_EQ(px(d, 12, 0), 0x807F7F7Fu);
  // Unselected rows unchanged.
  EXPECT_EQ(px(d, 5, 3), 0u);
  FilterDoc e{20, 4, 1};
  geoCodeLayer(e, 0);
  e.selection(0, 0, 20, 4, 128);
  const sFltObj6 s = chromaRecord(4, 0, 0, 0, 0, 0);
  ASSERT_TRUE(geoRun(e, &kernelChromaticAberration, &s, 24));
  EXPECT_NEAR(red(px(e, 10, 1)), 8, 1);
}

TEST(Chromatic, ZerosRecordedUnchangedAndDefaults) {
  FilterDoc d;
  const auto before = d.pixels();
  const Integer undo = d.undoCount();
  const Integer zeros[6] = {};
  ASSERT_TRUE(eventFilterChromaticAberration(d.paper.get(), d.flow(), 0, nullptr, true, zeros));
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  EXPECT_EQ(d.undoCount(), undo + 1);
  ASSERT_FALSE(d.log().empty());
  EXPECT_EQ(d.log().back().rfind("filter 35/128", 0), 0u) << d.log().back();
  sFltObj6 last;
  ASSERT_TRUE(lastChromaticAberrationParam(last));
  EXPECT_TRUE(equalFltObj6(last, chromaRecord(5, 5, 0, 0, -5, -5)));
  // Offsets at the ends of the 32-bit range repeat the edges.
  const sFltObj6 far = chromaRecord(std::numeric_limits<Integer>::min(), 0,
                                    std::numeric_limits<Integer>::max(), 0, 0, 0);
  EXPECT_TRUE(geoRun(d, &kernelChromaticAberration, &far, 24));
}

// ---- Commands and replay entries ----

TEST(GeometricCommands, EntriesWithoutPushGiveTheCommandsPixels) {
  struct Case {
    eFilterId id;
    std::function<bool(FilterDoc&)> entry;
  };
  const Case cases[] = {
      {fiPolar,
       [](FilterDoc& d) {
         return eventFilterPolar(d.paper.get(), d.flow(), 0, nullptr, false, 0, 0);
       }},
      {fiTwist,
       [](FilterDoc& d) {
         const sFltObj2 r = obj2(50 | 0x10000);
         return eventFilterTwist(d.paper.get(), d.flow(), 0, nullptr, false, &r);
       }},
      {fiWave,
       [](FilterDoc& d) {
         const sFltObj2 r = waveRecord(1, 1, 10, 10, 0.0f);
         return eventFilterWave(d.paper.get(), d.flow(), 0, nullptr, false, &r, 2);
       }},
      {fiTile,
       [](FilterDoc& d) {
         const sFltObj4 r = tileRecord(1, 0, 32, 0xFF000000u, 0xFF000000u, 0xFF000000u);
         return eventFilterTile(d.paper.get(), d.flow(), 0, nullptr, false, &r);
       }},
      {fiMosaic4,
       [](FilterDoc& d) {
         return eventFilterMosaic4(d.paper.get(), d.flow(), 0, nullptr, false, 16, 0);
       }},
      {fiChromaticAberration,
       [](FilterDoc& d) {
         const Integer v[6] = {5, 5, 0, 0, -5, -5};
         return eventFilterChromaticAberration(d.paper.get(), d.flow(), 0, nullptr, false, v);
       }},
  };
  for (const Case& c : cases) {
    FilterDoc a{60, 40, 11}, b{60, 40, 11};
    a.selection(3, 2, 50, 30);
    b.selection(3, 2, 50, 30);
    FakeFilterWindow win(a.paper.get());
    const Integer undo = a.undoCount();
    ASSERT_TRUE(runFilterCommand(filterRow(c.id), &win, a.flow(), 0, true)) << c.id;
    EXPECT_EQ(a.undoCount(), undo + 1);
    const Integer undoB = b.undoCount();
    b.log().clear();  // one recorder log for both documents
    ASSERT_TRUE(c.entry(b)) << c.id;
    EXPECT_EQ(b.undoCount(), undoB);
    EXPECT_TRUE(b.log().empty());
    EXPECT_TRUE(sameImage(*a.pixels(), *b.pixels())) << c.id;
  }
}

TEST(GeometricCommands, ReplayOnlyRowsAndOlderCodes) {
  FilterDoc d;
  ASSERT_TRUE(eventFilterFlipH(d.paper.get(), d.flow(), 0, nullptr, true));
  ASSERT_TRUE(eventFilterRotate(d.paper.get(), d.flow(), 0, nullptr, true, 0x41F00000u, 0, 1));
  ASSERT_TRUE(eventFilterScale2(d.paper.get(), d.flow(), 0, nullptr, true, 30, 20, 0, 1));
  ASSERT_TRUE(eventFilterPolarOld(d.paper.get(), d.flow(), 0, nullptr, true, 1, 0));
  const sFltObj2 w = waveRecord(2, 2, 5, 5, 0.0f);
  ASSERT_TRUE(eventFilterWave(d.paper.get(), d.flow(), 0, nullptr, true, &w, 0));
  ASSERT_EQ(d.log().size(), 5u);
  const char* codes[] = {"filter 32/82", "filter 33/58", "filter 34/96", "filter 33/55",
                         "filter 33/69"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(d.log()[i].rfind(codes[i], 0), 0u) << d.log()[i];
  EXPECT_FALSE(filterRow(fiRotate).command);
  EXPECT_EQ(filterRow(fiMosaic4).kernel, &kernelMosaic4);
}

}  // namespace
}  // namespace vg::test
