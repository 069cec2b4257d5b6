// Noise and diffuse: the generator's jump, the draws written out, worked cases, refused
// records, the fast forms against the plain ones, previews of a part, entries and repeats.
#include <gtest/gtest.h>

#include <cstring>

#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/filterHost.h"
#include "filters/renderFilters.h"
#include "renderFixture.h"

namespace vg::test {
namespace {

// The seed goes in as a bit pattern: the cast to Integer keeps all 32 bits, so seeds above
// 0x7FFFFFFF come back intact when read as unsigned. The fields not set here keep what
// clearFltObj4 gave them, which matters where whole records are compared.
sFltObj4 noiseRecord(Integer amount, bool gray, Cardinal seed) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = amount;
  r.data1.all = gray ? 1 : 0;
  r.data2.all = Integer(seed);
  return r;
}

// Byte b2 carries the lock state the record was made under. It has to agree with the layer the
// kernel runs on, or the record is refused, so a test that locks its layer must pass lock as true.
sFltObj4 difuseRecord(Integer range, Integer mode, Cardinal seed, bool radial, bool lock) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = range;
  r.data1.all = mode;
  r.data2.all = Integer(seed);
  r.data3.b0 = radial ? 1 : 0;
  r.data3.b2 = lock ? 1 : 0;
  return r;
}

// An opaque layer whose pixels name their place: (x, y, x ^ y).
void fillNamed(FilterDoc& d, Integer w, Integer h) {
  // Red holds x, green y and blue x ^ y, so an output pixel tells where it was taken from, and
  // blue serves as a check on the other two. This is unambiguous for sides up to 256.
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      d.layer()->Image()->setPixel(
          x, y, 0xFF000000u | Cardinal(x) << 16 | Cardinal(y) << 8 | Cardinal((x ^ y) & 0xFF));
  d.bind();
}

// Compares generator states, not drawn values: n single draws and one jump by n must end on the
// same state from the same start. The count 0 must leave the state untouched.
TEST(SharedRandom, JumpEqualsTheDrawsItSkips) {
  for (std::uint64_t n : {0ull, 1ull, 2ull, 7ull, 1000ull, 123457ull}) {
    sharedRandSeed() = 0xDEADBEEFu;
    for (std::uint64_t i = 0; i < n; ++i) sharedRandom(5);
    const std::uint32_t want = sharedRandSeed();
    sharedRandSeed() = 0xDEADBEEFu;
    skipSharedRandom(n);
    EXPECT_EQ(sharedRandSeed(), want) << n;
  }
}

TEST(Noise, DrawsWrittenOutOverTheWholeLayer) {
  FilterDoc d{30, 20, 3};
  const auto before = d.pixels();
  const sFltObj4 rec = noiseRecord(40, false, 777);
  const auto out = runKernel(d, &kernelNoise4, &rec, 16);
  Cardinal s = 777;
  // One step is s * 134775813 + 1 modulo 2^32, and the high half of s * n scales it to 0..n-1.
  // From 777 the first step gives 1641591598; times 80, shifted right by 32, that is 30, so the
  // first red offset is 30 - 40 = -10.
  auto draw = [&](Cardinal n) {
    s = s * 134775813u + 1u;
    return Integer((std::uint64_t(s) * n) >> 32);
  };
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 30; ++x) {
      // The order is part of the result: rows from the top, pixels from the left, and three draws
      // per pixel for red, green and blue. Separate declarators are evaluated in sequence; as
      // arguments of one call the draws could come in another order. Offsets run from -40 to 39.
      const Integer dr = draw(80) - 40, dg = draw(80) - 40, db = draw(80) - 40;
      const Cardinal b = before->getColor(x, y);
      auto ch = [](Cardinal c, Integer s2, Integer off) {
        return Cardinal(std::clamp(Integer((c >> s2) & 0xFF) + off, 0, 255)) << s2;
      };
      const Cardinal want = (b & 0xFF000000u) | ch(b, 16, dr) | ch(b, 8, dg) | ch(b, 0, db);
      ASSERT_EQ(out->getColor(x, y), want) << x << ", " << y;
    }
}

TEST(Noise, WorkedCases) {
  // Amount 0 keeps every pixel.
  FilterDoc d{40, 30, 3};
  const auto before = d.pixels();
  const sFltObj4 zero = noiseRecord(0, false, 5);
  // With amount 0 the range of a draw is 0, so each offset is 0 whatever the seed.
  EXPECT_TRUE(sameImage(*runKernel(d, &kernelNoise4, &zero, 16), *before));
  // Greyscale: one offset for R, G and B of a grey pixel.
  FilterDoc g{40, 30, 3};
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) g.layer()->Image()->setPixel(x, y, 0xFF808080u);
  g.bind();
  const sFltObj4 gray = noiseRecord(60, true, 99);
  const auto out = runKernel(g, &kernelNoise4, &gray, 16);
  Integer moved = 0;
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const Cardinal c = out->getColor(x, y);
      ASSERT_EQ(c & 0xFF, (c >> 8) & 0xFF);
      ASSERT_EQ(c & 0xFF, (c >> 16) & 0xFF);
      moved += c != 0xFF808080u;
    }
  // An offset may be 0, so some pixels can keep their grey; the bound asks that more than 1000 of
  // the 1200 change.
  EXPECT_GT(moved, 1000);
  // The largest amount drives each channel to an end; alpha stays.
  FilterDoc big{40, 30, 3};
  const auto start = big.pixels();
  // Twice this amount is 0xFFFFFFFE, which still fits an unsigned 32-bit range. Offsets then
  // spread over nearly the whole 32-bit span, so one small enough to leave a channel between the
  // ends is very rare, and the fixed seed keeps the outcome repeatable.
  const sFltObj4 most = noiseRecord(0x7FFFFFFF, false, 3);
  const auto ends = runKernel(big, &kernelNoise4, &most, 16);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const Cardinal c = ends->getColor(x, y);
      for (Integer s = 0; s < 24; s += 8)
        ASSERT_TRUE(((c >> s) & 0xFF) == 0 || ((c >> s) & 0xFF) == 255);
      ASSERT_EQ(c >> 24, start->getColor(x, y) >> 24);
    }
}

TEST(Difuse, RangeOneMovesAtMostAPixelClampedAtTheEdges) {
  FilterDoc d{30, 20, 3};
  fillNamed(d, 30, 20);
  const sFltObj4 rec = difuseRecord(1, 0, 4242, false, false);
  const auto out = runKernel(d, &kernelDifuse, &rec, 16);
  Integer moved = 0;
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 30; ++x) {
      const Cardinal c = out->getColor(x, y);
      // Red and green give the source position back, to be compared with the place the pixel
      // landed on.
      const Integer sx = Integer((c >> 16) & 0xFF), sy = Integer((c >> 8) & 0xFF);
      ASSERT_LE(std::abs(sx - x), 1) << x << ", " << y;
      ASSERT_LE(std::abs(sy - y), 1) << x << ", " << y;
      ASSERT_TRUE(sx < 30 && sy < 20);
      // Blue must fit the same source, which shows that a whole pixel was copied and not channels
      // of different ones.
      ASSERT_EQ(c & 0xFF, Cardinal((sx ^ sy) & 0xFF));
      moved += sx != x || sy != y;
    }
  EXPECT_GT(moved, 300);
}

TEST(Difuse, RadialOnAOnePixelWideOrHighLayerStaysOnIt) {
  // The 1 by 1 case takes the w == 1 branch below, so there only red is checked.
  for (const auto& [w, h] : {std::pair{30, 1}, {1, 30}, {1, 1}}) {
    FilterDoc d{w, h, 3};
    fillNamed(d, w, h);
    const sFltObj4 rec = difuseRecord(5, 0, 77, true, false);
    bool ok = false;
    const auto out = runKernel(d, &kernelDifuse, &rec, 16, &ok);
    EXPECT_TRUE(ok);
    // Every sample is a mix of the row's (column's) own pixels: the other coordinate stays 0.
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x) {
        const Cardinal c = out->getColor(x, y);
        ASSERT_EQ(w == 1 ? (c >> 16) & 0xFF : (c >> 8) & 0xFF, 0u) << x << ", " << y;
      }
  }
}

TEST(Difuse, DarkerNeverRaisesLighterNeverLowers) {
  for (bool radial : {false, true})
    for (Integer mode : {1, 2}) {
      FilterDoc d{50, 40, 5};
      const auto before = d.pixels();
      const sFltObj4 rec = difuseRecord(4, mode, 11, radial, false);
      bool ok = false;
      const auto out = runKernel(d, &kernelDifuse, &rec, 16, &ok);
      EXPECT_TRUE(ok);
      // Without this a kernel that did nothing would pass, since equal bytes satisfy both
      // comparisons.
      EXPECT_FALSE(sameImage(*out, *before));
      for (Integer y = 0; y < 40; ++y)
        for (Integer x = 0; x < 50; ++x)
          for (Integer s = 0; s < 32; s += 8) {
            const Cardinal a = (out->getColor(x, y) >> s) & 0xFF,
                           b = (before->getColor(x, y) >> s) & 0xFF;
            if (mode == 1) {
              ASSERT_LE(a, b) << x << ", " << y << " byte " << s / 8;
            } else {
              ASSERT_GE(a, b) << x << ", " << y << " byte " << s / 8;
            }
          }
    }
}

TEST(Difuse, RefusedRecordsChangeNothing) {
  FilterDoc d{40, 30, 3};
  const auto before = d.pixels();
  // In order: a mode above and one below 0..2, a range too large in the plain and the radial form,
  // a negative range, and a lock flag on an unlocked layer.
  const sFltObj4 bad[] = {
      difuseRecord(1, 3, 5, false, false),     difuseRecord(1, -1, 5, true, false),
      difuseRecord(40000, 0, 5, false, false), difuseRecord(40000, 0, 5, true, false),
      difuseRecord(-2, 0, 5, false, false),    difuseRecord(1, 0, 5, false, true)};
  for (const sFltObj4& r : bad) {
    bool ok = true;
    EXPECT_TRUE(sameImage(*runKernel(d, &kernelDifuse, &r, 16, &ok), *before));
    EXPECT_FALSE(ok);
  }
  // Recorded on a locked layer, replayed on an unlocked one: false, unchanged, nothing recorded.
  d.log().clear();
  // The last argument is the record's lock. Push is on, so the empty log shows that a refusal
  // comes before any recording.
  EXPECT_FALSE(eventFilterDifuse(d.paper.get(), d.flow(), 0, nullptr, true, 2, 0, 7, 0, 0, 1));
  EXPECT_TRUE(d.log().empty());
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  // And the other way round.
  d.layer()->setMaskProtected(true);
  d.bind();
  EXPECT_FALSE(eventFilterDifuse(d.paper.get(), d.flow(), 0, nullptr, true, 2, 0, 7, 1, 0, 0));
  // The same values with the matching lock are accepted, so the refusal above was due to the lock
  // alone.
  EXPECT_TRUE(eventFilterDifuse(d.paper.get(), d.flow(), 0, nullptr, false, 2, 0, 7, 1, 0, 1));
}

TEST(NoiseAndDifuse, FastFormsEqualTheirTranscriptions) {
  for (bool gray : {false, true}) {
    const sFltObj4 n = noiseRecord(70, gray, 1234);
    expectFastEqualsPlain(&kernelNoise4, &kernelNoise4Plain, &n, 16, "noise");
  }
  for (bool radial : {false, true})
    for (Integer mode : {0, 1, 2})
      for (bool lock : {false, true}) {
        // The record's lock must be the layer's: the other half is refused by both.
        const sFltObj4 r = difuseRecord(3 + mode, mode, 555 + mode, radial, lock);
        // The helper runs each record on locked and unlocked layers. Where the lock disagrees,
        // both kernels must return the same result and leave equal pixels.
        expectFastEqualsPlain(&kernelDifuse, &kernelDifusePlain, &r, 16, "diffuse");
        if (radial)
          expectFastEqualsPlain(&kernelDifuseRadial, &kernelDifuseRadialPlain, &r, 16, "radial");
      }
}

TEST(NoiseAndDifuse, PreviewsEntriesUndoAndReplay) {
  const sFltObj4 n = noiseRecord(33, false, 8);
  const sFltObj4 plain = difuseRecord(5, 0, 9, false, false),
                 radial = difuseRecord(6, 2, 10, true, false);
  expectPreviewOfAPartEqualsApplied(&kernelNoise4, &n, 16, "noise");
  expectPreviewOfAPartEqualsApplied(&kernelDifuse, &plain, 16, "diffuse");
  expectPreviewOfAPartEqualsApplied(&kernelDifuse, &radial, 16, "radial diffuse");
  expectEntryAppliesUndoesAndReplays(
      [](TPaper* p, TFlowImage* f, bool push) {
        return eventFilterNoise4(p, f, 0, nullptr, push, 33, 1, 8);
      },
      "filter 34/25");
  expectEntryAppliesUndoesAndReplays(
      [](TPaper* p, TFlowImage* f, bool push) {
        // The final 0 matches the unlocked layer the helper builds; a 1 would be refused.
        return eventFilterDifuse(p, f, 0, nullptr, push, 6, 0, 10, 1, 0, 0);
      },
      "filter 34/59");
}

// The host takes a plain function as its clock, so the time it reports lives in a global that the
// test can set.
Cardinal gNoiseClock = 10;
Cardinal noiseClock() { return gNoiseClock; }

TEST(NoiseAndDifuse, RepeatsTakeANewSeedAndTheLayersLock) {
  const SFilterHost saved = setFilterHost({&noiseClock, nullptr, nullptr});
  const sFltObj4 savedNoise = gLastNoise4, savedDifuse = gLastDifuse4;
  // Both stored seeds are 0 and the diffuse record is unlocked, so the 1234 and the lock expected
  // below can only come from the clock and the layer.
  gLastNoise4 = noiseRecord(12, true, 0);
  gLastDifuse4 = difuseRecord(3, 2, 0, true, false);
  FilterDoc d{40, 30, 3};
  gNoiseClock = 1234;
  sFltObj4 r;
  ASSERT_TRUE(lastNoise4Param(r));
  EXPECT_TRUE(equalFltObj4(r, noiseRecord(12, true, 1234)));
  d.layer()->setMaskProtected(true);
  d.bind();
  {
    CFlt4Core core(d.paper.get(), d.flow(), 0, &kernelDifuse, false);
    // Unlike the noise call, this one also takes the core, through which the layer's lock reaches
    // the record.
    ASSERT_TRUE(lastDifuse4Param(r, core));
    EXPECT_TRUE(equalFltObj4(r, difuseRecord(3, 2, 1234, true, true)));
  }
  // The repeat command runs with them: a locked layer's diffuse is not refused.
  resetLastFilter();
  FakeFilterWindow win(d.paper.get());
  EXPECT_TRUE(filterDifuse(&win, d.flow(), 0, true));
  EXPECT_TRUE(filterNoise4(&win, d.flow(), 0, true));
  ASSERT_EQ(d.log().size(), 2u);
  // Diffuse ran first, so the noise event is the second entry.
  EXPECT_EQ(d.log()[1].rfind("filter 34/25 ", 0), 0u) << d.log()[1];
  // The last records, the host and the last filter are global state shared with other tests, so
  // they are put back here.
  gLastNoise4 = savedNoise;
  gLastDifuse4 = savedDifuse;
  setFilterHost(saved);
  resetLastFilter();
}

}  // namespace
}  // namespace vg::test
