// The lighting filter: the light models' values at the places that pin them down, the ambient
// shift, refused records (the header's count and length, unknown kinds, values that are not
// finite), huge powers, the fast kernel against the plain one, previews of a part, the entry
// and the repeat record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "filters/filterCommands.h"
#include "core/exUtils.h"
#include "filters/lightGainRows.h"
#include "filters/lightingFilters.h"
#include "renderFixture.h"

namespace vg::test {
namespace {

SFltLight makeLight(Integer kind, Integer power, Cardinal color, Integer range, Single x, Single y,
                    Integer z, Single theta = 0, Single phi = 0, Integer wide = 0) {
  SFltLight l;
  clearFltLight(l);
  l.kind = kind;
  l.power = power;
  l.color = sBGRA::fromWord(color);
  l.range = range;
  l.posx = x;
  l.posy = y;
  l.posz = z;
  l.theta = theta;
  l.phi = phi;
  l.wide = wide;
  return l;
}

sFltObjComplex lightHeader(const SFltLight& l, Cardinal ambient, Integer lightness) {
  sFltObjComplex r;
  initFltObjComplex(r, 1, 56);
  r.data0.all = Integer(ambient);
  r.data1.all = lightness;
  r.data = &l;
  return r;
}

struct SLit {
  bool lit;
  Integer r, g, b;
};

SLit litAt(const SFltLight& l, Integer w, Integer h, Integer x, Integer y) {
  const auto m = createLight4(l, w, h);
  SLit s{};
  s.lit = m->CalcPixel(s.r, s.g, s.b, x, y);
  return s;
}

TEST(LightModels, PointLightStrengthAndFallOff) {
  // On its own spot in the image plane: the colour at full strength, past 255.
  const SFltLight full = makeLight(flkPoint, 300, 0xFFFCF9E9u, 100, 0.5f, 0.5f, 0);
  SLit s = litAt(full, 100, 100, 50, 50);
  EXPECT_TRUE(s.lit);
  EXPECT_EQ(s.r, 756);
  EXPECT_EQ(s.g, 747);
  EXPECT_EQ(s.b, 699);
  // Half the radius away: cos(pi / 4) squared, a half.
  const SFltLight half = makeLight(flkPoint, 100, 0xFFC8C8C8u, 100, 0.5f, 0.5f, 0);
  s = litAt(half, 100, 100, 50, 100);
  EXPECT_TRUE(s.lit);
  EXPECT_EQ(s.r, 100);
  EXPECT_EQ(lightDistanceFilter(0.5f), 0.5f);
  // The radius itself is out.
  EXPECT_FALSE(litAt(half, 100, 100, 150, 50).lit);
  // Radius 0 lights nothing, not even its own spot.
  const SFltLight none = makeLight(flkPoint, 100, 0xFFFFFFFFu, 0, 0.5f, 0.5f, 0);
  for (const auto& [x, y] : {std::pair{50, 50}, {51, 50}, {0, 0}}) {
    s = litAt(none, 100, 100, x, y);
    EXPECT_FALSE(s.lit);
    EXPECT_EQ(s.r + s.g + s.b, 0);
  }
}

TEST(LightModels, DirectionalLightsConesAndPieces) {
  // Straight down onto the pixel: both fall-offs' cone factor is 1.
  EXPECT_EQ(spotLightFilter(0, 0), 1.0f);
  EXPECT_EQ(warmLightFilter(0, 0), 1.0f);
  for (Integer kind : {flkWarm, flkSpot}) {
    const SFltLight l = makeLight(kind, 100, 0xFF646464u, 100, 0.5f, 0.5f, 10, 0, 0, 60);
    const SLit s = litAt(l, 100, 100, 50, 50);
    EXPECT_TRUE(s.lit) << kind;
    // d = 0.1: cos(0.05 pi) = 0.98768834 of 100.
    EXPECT_EQ(s.r, 98) << kind;
    // In the image plane at its own foot: no direction, no light (and no division by 0).
    const SFltLight flat = makeLight(kind, 100, 0xFFFFFFFFu, 100, 0.5f, 0.5f, 0, 0, 0, 60);
    EXPECT_FALSE(litAt(flat, 100, 100, 50, 50).lit) << kind;
    // No cone at all, and no radius: nothing lit anywhere.
    const SFltLight closed = makeLight(kind, 100, 0xFFFFFFFFu, 100, 0.5f, 0.5f, 10, 0, 0, 0);
    const SFltLight noRange = makeLight(kind, 100, 0xFFFFFFFFu, 0, 0.5f, 0.5f, 10, 0, 0, 60);
    for (Integer y = 0; y < 100; y += 9)
      for (Integer x = 0; x < 100; x += 7) {
        ASSERT_FALSE(litAt(closed, 100, 100, x, y).lit) << kind;
        ASSERT_FALSE(litAt(noRange, 100, 100, x, y).lit) << kind;
      }
  }
  // An opening of 180: the factor is 1 and the whole lower half-space is in the cone.
  const SFltLight wide = makeLight(flkSpot, 100, 0xFFFFFFFFu, 500, 0.5f, 0.5f, 10, 0, 0, 180);
  const auto m = createLight4(wide, 100, 100);
  EXPECT_EQ(static_cast<const TDirLight4&>(*m).FWide, 1.0f);
  EXPECT_TRUE(litAt(wide, 100, 100, 0, 0).lit);
  // The spot's three pieces meet at 0.8 and 0.2.
  EXPECT_NEAR(spotLightFilter(0, 0.9f), 0.8f, 1e-6);
  EXPECT_NEAR(spotLightFilter(0, std::nextafter(0.9f, 0.0f)), 0.8f, 1e-6);
  EXPECT_NEAR(spotLightFilter(0, 0.95f), 0.2f, 1e-6);
  EXPECT_NEAR(spotLightFilter(0, std::nextafter(0.95f, 0.0f)), 0.2f, 1e-6);
  EXPECT_NEAR(spotLightFilter(0, 1.0f), 0.0f, 1e-6);
  // Unknown kinds have no model.
  EXPECT_EQ(createLight4(makeLight(3, 100, 0, 100, 0.5f, 0.5f, 0), 10, 10), nullptr);
}

TEST(Lighting, AmbientShiftKeepsAlphaAndClamps) {
  // A light far off the layer: only the ambient shift acts.
  const SFltLight away = makeLight(flkPoint, 100, 0xFFFFFFFFu, 1, 40.0f, 40.0f, 0);
  struct Case {
    Cardinal ambient;
    Integer lightness;
    bool same;  // the layer unchanged, else every colour black
  };
  for (const Case& c :
       {Case{0xFFFFFFFFu, 100, true}, Case{0xFFFFFFFFu, 0, false}, Case{0xFF123456u, 0, false}}) {
    auto d = softDoc(3, false);
    const auto before = d->pixels();
    const sFltObjComplex r = lightHeader(away, c.ambient, c.lightness);
    bool ok = false;
    const auto out = runKernel(*d, &kernelLighting, &r, 54, &ok);
    ASSERT_TRUE(ok);
    for (Integer y = 0; y < 50; ++y)
      for (Integer x = 0; x < 70; ++x) {
        const Cardinal was = before->getColor(x, y), is = out->getColor(x, y);
        ASSERT_EQ(is >> 24, was >> 24) << x << ", " << y;
        if (c.same || d->layer()->Image()->getColor(x, y) == was) {
          ASSERT_EQ(is, was) << x << ", " << y;
        }
      }
    if (!c.same) {
      // Fully selected pixels are black now.
      FilterDoc f{20, 20, 3};
      bool ok2 = false;
      const auto black = runKernel(f, &kernelLighting, &r, 54, &ok2);
      ASSERT_TRUE(ok2);
      for (Integer y = 0; y < 20; ++y)
        for (Integer x = 0; x < 20; ++x) ASSERT_EQ(black->getColor(x, y) & 0xFFFFFF, 0u);
    }
  }
  // A full-strength light on its own spot clamps at 255.
  FilterDoc f{21, 21, 3};
  const SFltLight on = makeLight(flkPoint, 300, 0xFFFCF9E9u, 100, 10.0f / 21, 10.0f / 21, 0);
  const sFltObjComplex r = lightHeader(on, 0xFFFFFFFFu, 100);
  const auto out = runKernel(f, &kernelLighting, &r, 54);
  EXPECT_EQ(out->getColor(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Lighting, RefusedRecordsLeaveTheLayerAlone) {
  const SFltLight good = makeLight(flkSpot, 180, 0xFFFCF9E9u, 200, 0.5f, 0.5f, 50, -2.0f, 0.5f, 10);
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single inf = std::numeric_limits<Single>::infinity();
  struct Case {
    const char* what;
    SFltLight light;
    Word count, eachLen, allLen;
    Integer len;
  };
  SFltLight kind3 = good, posNaN = good, headInf = good, phiNaN = good, posyInf = good;
  kind3.kind = 3;
  posNaN.posx = nan;
  headInf.theta = inf;
  phiNaN.phi = nan;
  posyInf.posy = -inf;
  const Case cases[] = {
      {"count 0", good, 0, 56, 0, 54},         {"55 bytes", good, 1, 55, 55, 54},
      {"allLen 55", good, 1, 56, 55, 54},      {"length 46", good, 1, 56, 56, 46},
      {"kind 3", kind3, 1, 56, 56, 54},        {"posx NaN", posNaN, 1, 56, 56, 54},
      {"heading inf", headInf, 1, 56, 56, 54}, {"tilt NaN", phiNaN, 1, 56, 56, 54},
      {"posy -inf", posyInf, 1, 56, 56, 54},
  };
  for (const Case& c : cases) {
    auto d = softDoc(3, false);
    const auto before = d->pixels();
    sFltObjComplex r = lightHeader(c.light, 0xFFFFFFFFu, 50);
    r.count = c.count;
    r.eachLen = c.eachLen;
    r.allLen = c.allLen;
    bool ok = true;
    EXPECT_TRUE(sameImage(*runKernel(*d, &kernelLighting, &r, c.len, &ok), *before)) << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(kernelLightingPlain(nullptr, &r, c.len)) << c.what;
  }
  sFltObjComplex noData = lightHeader(good, 0xFFFFFFFFu, 50);
  noData.data = nullptr;
  FilterDoc d;
  bool ok = true;
  runKernel(d, &kernelLighting, &noData, 54, &ok);
  EXPECT_FALSE(ok);
}

TEST(Lighting, HugeValuesStayDefined) {
  // The largest power lights at 255; a huge lightness and light height stay defined.
  const SFltLight strong =
      makeLight(flkPoint, std::numeric_limits<Integer>::max(), 0xFFFFFFFFu, 500, 0.5f, 0.5f, 0);
  FilterDoc d{30, 30, 3};
  sFltObjComplex r = lightHeader(strong, 0xFFFFFFFFu, 0);
  bool ok = false;
  auto out = runKernel(d, &kernelLighting, &r, 54, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(out->getColor(15, 15) & 0xFFFFFF, 0xFFFFFFu);
  // The smallest lightness darkens past any light.
  r = lightHeader(strong, 0xFFFFFFFFu, std::numeric_limits<Integer>::min());
  FilterDoc dark{30, 30, 3};
  out = runKernel(dark, &kernelLighting, &r, 54, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(out->getColor(15, 15) & 0xFFFFFF, 0u);
  for (Integer kind : {flkWarm, flkSpot}) {
    const SFltLight far = makeLight(kind, std::numeric_limits<Integer>::max(), 0xFFFFFFFFu,
                                    std::numeric_limits<Integer>::max(), 1e30f, -1e30f,
                                    std::numeric_limits<Integer>::max(), 1e30f, -1e30f, 1 << 30);
    r = lightHeader(far, 0xFFFFFFFFu, std::numeric_limits<Integer>::max());
    FilterDoc e{30, 30, 3};
    runKernel(e, &kernelLighting, &r, 54, &ok);
    EXPECT_TRUE(ok);
    FilterDoc f{30, 30, 3};
    runKernel(f, &kernelLightingPlain, &r, 54, &ok);
    EXPECT_TRUE(ok);
  }
}

TEST(Lighting, FastEqualsPlainPreviewsEntryAndRepeat) {
  Rng rng{41};
  auto unit = [&] { return Single(rng() % 20001) / 10000.0f - 0.5f; };
  for (Integer i = 0; i < 9; ++i) {
    const Integer kind = i % 3;
    const SFltLight l = makeLight(kind, Integer(1 + rng() % 500), rng() | 0xFF000000u,
                                  Integer(1 + rng() % 200), unit(), unit(), Integer(rng() % 120),
                                  unit() * 7, unit() * 1.5f + 0.75f, Integer(3 + rng() % 178));
    const sFltObjComplex r = lightHeader(l, rng() | 0xFF000000u, Integer(rng() % 201) - 100);
    expectFastEqualsPlain(&kernelLighting, &kernelLightingPlain, &r, 54,
                          "lighting kind " + std::to_string(kind));
    // Without a selection (every weight 255).
    FilterDoc a{61, 43, 5}, b{61, 43, 5};
    EXPECT_TRUE(sameImage(*runKernel(a, &kernelLighting, &r, 54),
                          *runKernel(b, &kernelLightingPlain, &r, 54)))
        << "whole layer, kind " << kind;
  }
  // Lightness far outside -100..100 (ambient shifts beyond 1024 either way) and lights far
  // above 255.
  for (Integer lightness : {600, -700, 450, std::numeric_limits<Integer>::min()})
    for (Integer kind : {flkPoint, flkWarm, flkSpot}) {
      const SFltLight l = makeLight(kind, 4000, 0xFF80FF20u, 90, 0.4f, 0.45f, 20, 1.0f, 0.6f, 60);
      const sFltObjComplex r = lightHeader(l, 0xFF40C0FFu, lightness);
      FilterDoc a{61, 43, 6}, b{61, 43, 6};
      EXPECT_TRUE(sameImage(*runKernel(a, &kernelLighting, &r, 54),
                            *runKernel(b, &kernelLightingPlain, &r, 54)))
          << "lightness " << lightness << ", kind " << kind;
    }
  const SFltLight spot = makeLight(flkSpot, 180, 0xFFFCF9E9u, 200, 0.3f, 0.6f, 50, -2.0f, 0.5f, 40);
  const sFltObjComplex r = lightHeader(spot, 0xFFFFFEC7u, 20);
  expectPreviewOfAPartEqualsApplied(&kernelLighting, &r, 54, "lighting");
  expectEntryAppliesUndoesAndReplays(
      [&](TPaper* p, TFlowImage* f, bool push) {
        return eventFilterLighting(p, f, 0, nullptr, push, r);
      },
      "filter 38/74");
  // The repeat record: whole degrees turned to radians, nothing angular for a point light.
  const SLighting4Last saved = gLastLighting4;
  gLastLighting4.kind = flkWarm;
  gLastLighting4.heading = -120;
  gLastLighting4.tilt = 30;
  gLastLighting4.diffuse = 10;
  gLastLighting4.lightness = 7;
  sFltObjComplex rec;
  SFltLight light;
  ASSERT_TRUE(lastLighting4Param(rec, light));
  EXPECT_EQ(static_cast<const void*>(+rec.data), static_cast<const void*>(&light));
  EXPECT_EQ(+rec.count, 1);
  EXPECT_EQ(+rec.eachLen, 56);
  EXPECT_EQ(+rec.data1.all, 7);
  EXPECT_EQ(Cardinal(rec.data0.all), 0xFFFFFEC7u);
  EXPECT_EQ(light.kind, flkWarm);
  EXPECT_EQ(light.theta, Single(-120 * 3.14159265358979323846 / 180));
  EXPECT_EQ(light.phi, Single(30 * 3.14159265358979323846 / 180));
  EXPECT_EQ(light.wide, 10);
  EXPECT_EQ(light.power, 300);
  EXPECT_EQ(light.posz, 50);
  gLastLighting4.kind = flkPoint;
  ASSERT_TRUE(lastLighting4Param(rec, light));
  EXPECT_EQ(light.theta, 0.0f);
  EXPECT_EQ(light.phi, 0.0f);
  EXPECT_EQ(light.wide, 0);
  gLastLighting4 = saved;
}

// The factors along rows, four lanes at a time, equal the one-at-a-time form bit for bit and
// give the models' colours; over millions of lanes some of them go through the rounding check's
// fallback. Lights of every kind, negative and tiny ranges, lights on the image plane, cones of
// every width; rows of lengths that leave every remainder of four.
TEST(LightGainRows, VectorRowsEqualTheModels) {
  Rng rng{97};
  auto unit = [&] { return Single(rng() % 20001) / 10000.0f; };
  std::int64_t lanes = 0, rechecked = 0;
  for (Integer i = 0; i < 60; ++i) {
    const std::int64_t fallbacksBefore = lightGainFallbacks();
    const Integer kind = i % 3;
    const Integer w = i % 11 == 3 ? 512 : 509 + Integer(rng() % 4), h = 300;
    Integer range = Integer(1 + rng() % 150);
    if (i % 17 == 5) range = -range;
    // Every eleventh light stands in the image plane with its foot on a pixel.
    const bool foot = i % 11 == 3;
    const Integer z = foot ? 0 : Integer(rng() % 120);
    const Single px = foot ? 0.5f : unit() - 0.5f, py = foot ? 0.5f : unit() - 0.5f;
    const SFltLight l = makeLight(kind, Integer(1 + rng() % 900), rng() | 0xFF000000u, range, px,
                                  py, z, unit() * 7 - 7, unit() * 1.6f, Integer(1 + rng() % 359));
    const auto model = createLight4(l, w, h);
    ASSERT_NE(model, nullptr);
    std::vector<Single> fast(static_cast<std::size_t>(w)), plain(static_cast<std::size_t>(w));
    for (Integer y = 0; y < h; y += 1 + i % 3) {
      lightGainRow(*model, kind, y, 0, w, fast.data());
      lightGainRowPlain(*model, kind, y, 0, w, plain.data());
      lanes += w;
      ASSERT_EQ(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(Single)), 0)
          << "light " << i << " row " << y;
      for (Integer x = y % 7; x < w; x += 7) {
        Integer R, G, B;
        const bool lit = model->CalcPixel(R, G, B, x, y);
        ASSERT_EQ(truncToInt(model->FR * fast[std::size_t(x)]), lit ? R : 0)
            << "light " << i << " at " << x << ", " << y;
        ASSERT_EQ(truncToInt(model->FB * fast[std::size_t(x)]), lit ? B : 0);
      }
    }
    // Lanes redone because of the rounding check (a negative distance is redone every time).
    if (range > 0) rechecked += lightGainFallbacks() - fallbacksBefore;
    // A row starting inside the frame, of every length modulo four.
    for (Integer n = 1; n <= 9; ++n) {
      lightGainRow(*model, kind, h / 2, 37, n, fast.data());
      lightGainRowPlain(*model, kind, h / 2, 37, n, plain.data());
      ASSERT_EQ(std::memcmp(fast.data(), plain.data(), std::size_t(n) * sizeof(Single)), 0);
    }
  }
  EXPECT_GT(lanes, 5000000);
  if (__builtin_cpu_supports("avx2")) {
    EXPECT_GT(rechecked, 0);
  }
}

}  // namespace
}  // namespace vg::test
