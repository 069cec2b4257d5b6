// The plasma generators against a transcription of their steps on a flat grid, their worked
// cases, and the clouds, clouds 2 and plasma kernels, commands and entries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "brush/paintMode.h"
#include "core/channel.h"
#include "filters/filterCommands.h"
#include "filters/filterHost.h"
#include "filters/renderFilters.h"
#include "renderFixture.h"

namespace vg::test {
namespace {

// ---- The generator written out on a flat grid ----

struct FlatPlasma {
  // W and H are the grid's sides, powers of two at least as large as the requested size. at()
  // neither wraps nor checks its coordinates, so a caller stepping past an edge masks with W - 1
  // or H - 1 first.
  Integer W = 0, H = 0;
  std::vector<std::vector<Integer>> ch;  // one grid per channel, row-major
  Integer& at(Integer c, Integer x, Integer y) {
    return ch[std::size_t(c)][std::size_t(y * W + x)];
  }
};

// Doubles from 1 until n is reached, so 200 gives 256, 256 stays 256, and 1 or less gives 1. The
// power of two is what lets flatPlasma halve its step evenly and wrap with a mask.
Integer sideOf(Integer n) {
  Integer s = 1;
  while (s < n) s *= 2;
  return s;
}

// Midpoint displacement on a grid that wraps at its edges: four start points, then levels of
// halving step, each filling square centres and then edge midpoints. All channels share one random
// sequence and take turns at each point, so the order of points and channels is part of the
// result. Cells that no level reaches keep 128.
FlatPlasma flatPlasma(Integer w, Integer h, Cardinal seed, Single rv, Integer channels) {
  FlatPlasma g;
  g.W = sideOf(w);
  g.H = sideOf(h);
  g.ch.assign(std::size_t(channels), std::vector<Integer>(std::size_t(g.W * g.H), 128));
  Cardinal val = seed;
  Integer amp = 0;
  auto draw = [&] {
    // The product wraps modulo 2^32, and the state advances even when amp is 0, so a zero
    // amplitude does not shift later draws within the same pass.
    val = val * 134775813u + 1u;
    const Cardinal span = Cardinal(2 * amp);
    // Scales the state into -amp to amp - 1: with amp 10 the span is 20, and a state of 0x80000000
    // gives -10 + 10 = 0. The product needs 64 bits, since span times state can exceed 32.
    return -amp + Integer((std::uint64_t(span) * val) >> 32);
  };
  // Puts the state back to the seed as well as setting the amplitude, so each pass replays the
  // same sequence at another scale. Carrying the state over from the previous pass would change
  // every later byte.
  auto restart = [&](Integer a) {
    amp = a;
    val = seed;
  };
  auto clampB = [](Integer v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  // Rounds half up: 2.5 starts with amplitude 3, and 0.6 with 1.
  restart(Integer(std::trunc(double(rv) + 0.5)));
  const Integer mx = g.W - 1, my = g.H - 1;
  // On a side of 1 the half is 0, so start points coincide and the last draw on a cell wins. These
  // bytes wrap through the mask, whereas the later levels clamp.
  for (const auto& [x, y] : {std::pair{0, 0}, {g.W / 2, 0}, {0, g.H / 2}, {g.W / 2, g.H / 2}})
    for (Integer c = 0; c < channels; ++c) g.at(c, x, y) = (128 + draw()) & 0xFF;
  Integer s = std::max(g.W, g.H);
  if (s < 2) return g;
  do {
    s /= 2;
    const Integer hh = s / 2;
    // The centre amplitude shrinks with the step. At roughness 10 and step 256 it is 2560 /
    // 1.41421 = 1810.19, which rounds to 1810.
    restart(Integer(std::trunc(double(rv) * s / std::sqrt(2.0) + 0.5)));
    for (Integer i = 0; i < g.H / s; ++i)
      for (Integer j = 0; j < g.W / s; ++j) {
        // The far corners wrap to the opposite edge: with W = 512 and s = 256, the second square
        // has x0 = 256 and x1 = 512 & 511 = 0.
        const Integer x0 = j * s, y0 = i * s, x1 = (x0 + s) & mx, y1 = (y0 + s) & my;
        for (Integer c = 0; c < channels; ++c) {
          const Integer sum = g.at(c, x0, y0) + g.at(c, x1, y0) + g.at(c, x0, y1) + g.at(c, x1, y1);
          // The sum is never negative, so adding 2 before dividing by 4 rounds the average half
          // up: a sum of 510 gives 128. The draw is added after rounding and the result is held to
          // 0..255.
          g.at(c, x0 + hh, y0 + hh) = clampB(draw() + (sum + 2) / 4);
        }
      }
    // The argument is computed from the centre pass's rounded amplitude before restart replaces
    // it: 1810 / 1.41421 = 1279.86 becomes 1280.
    restart(Integer(std::trunc(amp / std::sqrt(2.0) + 0.5)));
    // A separate pass, because an edge midpoint reads the centres on both sides of it, including
    // the square above or to the left. Merged with the centre loop, it would read wrapped
    // neighbours not yet filled at this level and take its draws in another order.
    for (Integer i = 0; i < g.H / s; ++i)
      for (Integer j = 0; j < g.W / s; ++j) {
        const Integer x0 = j * s, y0 = i * s, x1 = (x0 + s) & mx, y1 = (y0 + s) & my;
        for (Integer c = 0; c < channels; ++c) {
          // Top edge midpoint: the two corners it lies between and the centres below and above. In
          // the top row the centre above wraps to the bottom of the grid.
          const Integer sum = g.at(c, x0, y0) + g.at(c, x1, y0) + g.at(c, x0 + hh, y0 + hh) +
                              g.at(c, x0 + hh, (y0 - hh) & my);
          g.at(c, x0 + hh, y0) = clampB(draw() + (sum + 2) / 4);
        }
        for (Integer c = 0; c < channels; ++c) {
          // Left edge midpoint, the same with the axes exchanged. Its draws follow those of the
          // top edge for all channels, so the two loops cannot be joined.
          const Integer sum = g.at(c, x0, y0) + g.at(c, x0, y1) + g.at(c, x0 + hh, y0 + hh) +
                              g.at(c, (x0 - hh) & mx, y0 + hh);
          g.at(c, x0, y0 + hh) = clampB(draw() + (sum + 2) / 4);
        }
      }
  } while (s > 2);
  // The last level normally has step 2 and half step 1. Only a grid whose longer side is 2 runs a
  // level of step 1, where the half step is 0 and each cell is averaged in place.
  return g;
}

// Compares the whole power-of-two grid, not just the requested part. A failed ASSERT leaves this
// helper only; the calling test goes on to its next check.
void expectChannelIs(const TChannel& ch, FlatPlasma& g, Integer c, const char* what) {
  ASSERT_EQ(ch.Width(), g.W) << what;
  ASSERT_EQ(ch.Height(), g.H) << what;
  for (Integer y = 0; y < g.H; ++y)
    for (Integer x = 0; x < g.W; ++x)
      ASSERT_EQ(Integer(ch.getColor(x, y)), g.at(c, x, y)) << what << " at " << x << ", " << y;
}

TEST(Plasma, EqualsTheWrittenOutStepsForEverySizeAndRoughness) {
  struct Case {
    Integer w, h;
    Cardinal seed;
    Single rv;
  };
  // The sizes cover unequal sides, sides of 1, sizes already a power of two, and 2 x 2 and 1 x 1
  // grids. The largest seed makes the first multiplication wrap.
  const Case cases[] = {{300, 200, 12345, 10},  {2, 2, 7, 3},       {1, 64, 99, 10},
                        {64, 1, 5, 10},         {37, 129, 1, 2.5f}, {2, 2, 17, 0.6f},
                        {5, 3, 0xFFFFFFFFu, 7}, {1, 1, 42, 10},     {256, 256, 3, 1}};
  for (const Case& c : cases) {
    TPlasma one;
    TChannel* ch = one.Generate(c.w, c.h, c.seed, c.rv);
    FlatPlasma g = flatPlasma(c.w, c.h, c.seed, c.rv, 1);
    expectChannelIs(*ch, g, 0, "one");
    TPlasma3 three;
    three.Generate(c.w, c.h, c.seed, c.rv);
    // The three-channel grid needs its own transcription: its channels take turns at the draws, so
    // its first channel is not the single-channel plasma.
    FlatPlasma g3 = flatPlasma(c.w, c.h, c.seed, c.rv, 3);
    expectChannelIs(*three.Channel1(), g3, 0, "three, 1");
    expectChannelIs(*three.Channel2(), g3, 1, "three, 2");
    expectChannelIs(*three.Channel3(), g3, 2, "three, 3");
  }
}

TEST(Plasma, WorkedCases) {
  TPlasma p;
  // 300 x 200: a 512 x 256 grid whose first level has step 256.
  p.Generate(300, 200, 12345, 10);
  EXPECT_EQ(p.GridSize(), (sSize{512, 256}));
  EXPECT_EQ(p.FirstSkip(), 512);
  // The bytes are copied out because the same object generates again below.
  std::vector<Byte> first(512 * 256);
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 512; ++x)
      first[std::size_t(y * 512 + x)] = Byte(p.Channel1()->getColor(x, y));
  // Equal inputs, equal bytes; another seed, another pattern.
  p.Generate(300, 200, 12345, 10);
  Integer same = 0, other = 0;
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 512; ++x)
      same += first[std::size_t(y * 512 + x)] == p.Channel1()->getColor(x, y);
  TPlasma q;
  q.Generate(300, 200, 12346, 10);
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 512; ++x)
      other += first[std::size_t(y * 512 + x)] == q.Channel1()->getColor(x, y);
  EXPECT_EQ(same, 512 * 256);
  EXPECT_LT(other, 512 * 256 / 2);
  // Roughness 0: every byte stays 128.
  p.Generate(40, 30, 77, 0);
  // Roughness 0 makes every amplitude 0, and the average of four 128s is (512 + 2) / 4 = 128. The
  // loops run over the full 64 x 32 grid that 40 x 30 rounds up to.
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 64; ++x) ASSERT_EQ(p.Channel1()->getColor(x, y), 128u);
  // 1 x 64: no level has a column of squares; only (0, 0) and (0, 32) move.
  p.Generate(1, 64, 99, 10);
  for (Integer y = 0; y < 64; ++y)
    if (y != 0 && y != 32) {
      ASSERT_EQ(p.Channel1()->getColor(0, y), 128u) << y;
    }
  EXPECT_NE(p.Channel1()->getColor(0, 0), 128u);
  // 1 x 1: the start point, 128 plus its draw (the last of the four draws on the one byte).
  p.Generate(1, 1, 42, 10);
  SRand r;
  // Ties the shared generator to the plasma's draws: seed 42 with bounds -10 and 10 must yield the
  // same fourth value. The sum stays within 118 to 137, so no byte wrap is involved.
  initRand(r, 42, -10, 10);
  Integer last = 0;
  for (int i = 0; i < 4; ++i) last = nextRand(r);
  EXPECT_EQ(Integer(p.Channel1()->getColor(0, 0)), 128 + last);
  // 2 x 2 with an amplitude that rounds to 0 on its only level: averages rounded half up.
  FlatPlasma g = flatPlasma(2, 2, 17, 0.6f, 1);
  p.Generate(2, 2, 17, 0.6f);
  expectChannelIs(*p.Channel1(), g, 0, "2 x 2");
}

TEST(Plasma, AGridThatCannotBeHadThrowsBeforeWriting) {
  TPlasma p;
  injectPlasmaAllocFaults(1);
  EXPECT_THROW(p.Generate(30, 30, 1, 5), std::bad_alloc);
  injectPlasmaAllocFaults(0);
  // With the injected fault switched off, the size alone must cause the throw: the next power of
  // two above 0x7FFFFFFF is 2^31.
  EXPECT_THROW(p.Generate(0x7FFFFFFF, 4, 1, 5), std::bad_alloc);
}

// ---- Clouds and plasma ----

sFltObj4 cloudRecord(Cardinal a, Cardinal b, Cardinal seed, Integer mode, Integer opacity,
                     Word rough = 256) {
  // a and b are the colours for plasma values 0 and 255. Roughness is in 256ths, so the default
  // 256 means 1.0; it fills the low half of data3, with mode and opacity in the two bytes above.
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = Integer(a);
  r.data1.all = Integer(b);
  r.data2.all = Integer(seed);
  r.data3.w0 = rough;
  r.data3.b2 = Byte(mode);
  r.data3.b3 = Byte(opacity);
  return r;
}

sFltObj4 plasmaRecord(Cardinal seed, bool mono, Word rough, Integer mode, Integer opacity) {
  // The layout differs from the clouds record: the seed comes first, roughness sits in the upper
  // word of data1, and mode and opacity open data2.
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = Integer(seed);
  r.data1.b0 = mono ? 1 : 0;
  r.data1.w1 = rough;
  r.data2.b0 = Byte(mode);
  r.data2.b1 = Byte(opacity);
  return r;
}

TEST(Clouds, BlackToWhiteGreyAndDifference) {
  FilterDoc d{70, 50, 3};
  const sFltObj4 rec = cloudRecord(0xFF000000u, 0xFFFFFFFFu, 555, bmStandard, 255);
  const auto out = runKernel(d, &kernelCloud, &rec, 16);
  TPlasma p;
  p.Generate(70, 50, 555, 1.0f);
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 70; ++x) {
      const Cardinal v = p.Channel1()->getColor(x, y);
      // Between opaque black and white the plasma byte becomes all three colour bytes: 0x80 gives
      // 0xFF808080.
      ASSERT_EQ(out->getColor(x, y), 0xFF000000u | v * 0x010101u) << x << ", " << y;
    }
  // Clouds 2 on an opaque layer: |p - v| per colour byte.
  auto o = softDoc(3, false, true);
  o->selection(0, 0, 70, 50, 255);
  o->bind();
  const auto before = o->pixels();
  const sFltObj4 dif = cloudRecord(0xFF000000u, 0xFFFFFFFFu, 555, bmDifference, 255);
  const auto after = runKernel(*o, &kernelCloud, &dif, 16);
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 70; ++x) {
      // The plasma from the first half still applies, because the selection spans the same 70 x 50
      // and the seed and roughness are unchanged. A layer byte of 0x30 under a plasma byte of 0x80
      // must become 0x50.
      const Integer v = Integer(p.Channel1()->getColor(x, y));
      const Cardinal b = before->getColor(x, y), a = after->getColor(x, y);
      for (Integer s = 0; s < 24; s += 8)
        ASSERT_EQ(Integer((a >> s) & 0xFF), std::abs(Integer((b >> s) & 0xFF) - v))
            << x << ", " << y;
      ASSERT_EQ(a >> 24, 255u);
    }
}

TEST(Clouds, TransparencyAndLock) {
  for (bool locked : {false, true}) {
    FilterDoc d{40, 30, 3};
    // Every pixel starts with alpha 0 over a non-zero colour. At full opacity the clouds make it
    // opaque, unless the layer's transparency is locked, in which case alpha must stay 0.
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 0; x < 40; ++x) d.layer()->Image()->setPixel(x, y, 0x00123456u);
    d.layer()->setMaskProtected(locked);
    d.bind();
    const sFltObj4 rec = cloudRecord(0xFF000000u, 0xFFFFFFFFu, 9, bmStandard, 255);
    const auto out = runKernel(d, &kernelCloud, &rec, 16);
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 0; x < 40; ++x) ASSERT_EQ(out->getColor(x, y) >> 24, locked ? 0u : 255u);
  }
}

TEST(Clouds, RefusedRecordsChangeNothing) {
  FilterDoc d{40, 30, 3};
  const auto before = d.pixels();
  // 22 is the highest mode drawn in these tests, so 23 lies just past it, and 255 is the largest
  // value the record's byte can hold.
  for (Integer mode : {23, 255}) {
    const sFltObj4 c = cloudRecord(0xFF000000u, 0xFFFFFFFFu, 9, mode, 255);
    const sFltObj4 p = plasmaRecord(9, false, 256, mode, 255);
    bool ok = true;
    EXPECT_TRUE(sameImage(*runKernel(d, &kernelCloud, &c, 16, &ok), *before));
    EXPECT_FALSE(ok) << mode;
    EXPECT_TRUE(sameImage(*runKernel(d, &kernelPlasma, &p, 16, &ok), *before));
    EXPECT_FALSE(ok) << mode;
    // The entry must refuse the record too, and with push set it must still leave the log empty.
    EXPECT_FALSE(eventFilterCloud(d.paper.get(), d.flow(), 0, nullptr, true, c));
    EXPECT_TRUE(d.log().empty());
  }
  const sFltObj4 c = cloudRecord(0xFF000000u, 0xFFFFFFFFu, 9, 1, 255);
  bool ok = true;
  // The record is valid but its stated length is one byte short of 16, so the length alone must
  // cause the refusal.
  runKernel(d, &kernelCloud, &c, 15, &ok);
  EXPECT_FALSE(ok);
}

TEST(Clouds, OnePixelSelection) {
  FilterDoc d{40, 30, 3};
  d.selection(10, 12, 1, 1, 255);
  d.bind();
  const sFltObj4 rec = cloudRecord(0xFF000000u, 0xFFFFFFFFu, 42, bmStandard, 255, 2560);
  bool ok = false;
  const auto out = runKernel(d, &kernelCloud, &rec, 16, &ok);
  EXPECT_TRUE(ok);
  TPlasma p;
  // The grid is sized from the selection, not the 40 x 30 layer, and its cell (0, 0) lands on the
  // selection's corner (10, 12). Roughness 2560 / 256 is the 10 passed here.
  p.Generate(1, 1, 42, 10);
  EXPECT_EQ(out->getColor(10, 12), 0xFF000000u | p.Channel1()->getColor(0, 0) * 0x010101u);
}

TEST(Plasma, MonochromeIsCloudsAndOpacityWeights) {
  // Two identical documents, so that neither kernel works on the other's result.
  FilterDoc a{70, 50, 3}, b{70, 50, 3};
  const sFltObj4 mono = plasmaRecord(31, true, 300, bmScreen, 200);
  const sFltObj4 cloud = cloudRecord(0xFF000000u, 0xFFFFFFFFu, 31, bmScreen, 200, 300);
  EXPECT_TRUE(
      sameImage(*runKernel(a, &kernelPlasma, &mono, 16), *runKernel(b, &kernelCloud, &cloud, 16)));
  // The repeat's opacity of 1 % is weight 3 of 255.
  const SPlasma4Last saved = gLastPlasma4;
  gLastPlasma4.opacity = 1;
  gLastPlasma4.contrast = 150;
  sFltObj4 r;
  ASSERT_TRUE(lastPlasma4Param(r));
  EXPECT_EQ(r.data2.b1, 3);
  // A contrast of 150 % becomes roughness in 256ths: 150 * 256 / 100 = 384.
  EXPECT_EQ(r.data1.w1, 384);
  EXPECT_EQ(r.data2.b0, 1);
  gLastPlasma4 = saved;
}

TEST(Plasma, FastFormsEqualTheirTranscriptions) {
  for (const auto& [mode, opacity] :
       {std::pair{0, 100}, {1, 255}, {9, 255}, {10, 100}, {17, 255}, {22, 255}}) {
    // Both end colours are translucent, with alphas 0xC0 and 0x40, so alpha varies along with
    // colour. Roughness 700 is about 2.73, and the seed changes with the mode.
    const sFltObj4 c = cloudRecord(0xC0205080u, 0x40F0E0D0u, 1234 + mode, mode, opacity, 700);
    expectFastEqualsPlain(&kernelCloud, &kernelCloudPlain, &c, 16, "clouds");
    for (bool mono : {false, true}) {
      const sFltObj4 p = plasmaRecord(77 + mode, mono, 512, mode, opacity);
      expectFastEqualsPlain(&kernelPlasma, &kernelPlasmaPlain, &p, 16, "plasma");
    }
  }
}

TEST(Plasma, PreviewsEntriesUndoAndReplay) {
  const sFltObj4 c = cloudRecord(0xFF102030u, 0xFFF0E0D0u, 4321, bmOverlay, 230, 400);
  const sFltObj4 p = plasmaRecord(99, false, 256, bmStandard, 255);
  expectPreviewOfAPartEqualsApplied(&kernelCloud, &c, 16, "clouds");
  expectPreviewOfAPartEqualsApplied(&kernelPlasma, &p, 16, "plasma");
  expectEntryAppliesUndoesAndReplays(
      [&](TPaper* pp, TFlowImage* f, bool push) {
        return eventFilterCloud(pp, f, 0, nullptr, push, c);
      },
      "filter 34/70");
  expectEntryAppliesUndoesAndReplays(
      [&](TPaper* pp, TFlowImage* f, bool push) {
        return eventFilterPlasma(pp, f, 0, nullptr, push, p);
      },
      "filter 34/71");
}

// Stands in for the host's clock, so a test can choose the seed a command will take. It is a
// global because the host record is given plain functions, which cannot capture a local.
Cardinal gClock = 1000;
Cardinal testClock() { return gClock; }
// The palette colours carry alphas 0 and 0x80 on purpose: the record expected below has both as
// 0xFF, so the command must make them opaque.
Cardinal testForeground() { return 0x00112233u; }
Cardinal testBackground() { return 0x80445566u; }

TEST(Clouds, CommandsTakeTheClockAndThePaletteAndRepeatWithANewSeed) {
  const SFilterHost saved = setFilterHost({&testClock, &testForeground, &testBackground});
  resetLastFilter();
  FilterDoc d{70, 50, 3};
  FakeFilterWindow win(d.paper.get());
  gClock = 1000;
  ASSERT_TRUE(filterCloud(&win, d.flow(), 0, false));
  ASSERT_EQ(d.log().size(), 1u);
  // A search limited to position 0 tests for a prefix; the trailing space keeps a longer number
  // such as 700 from matching.
  EXPECT_EQ(d.log()[0].rfind("filter 34/70 ", 0), 0u) << d.log()[0];
  const auto first = d.pixels();
  // The same clock on a twin gives the same pixels: the record is colours, seed 1000, mode 1.
  FilterDoc twin{70, 50, 3};
  const sFltObj4 want = cloudRecord(0xFF112233u, 0xFF445566u, 1000, bmStandard, 255);
  ASSERT_TRUE(eventFilterCloud(twin.paper.get(), twin.flow(), 0, nullptr, false, want));
  EXPECT_TRUE(sameImage(*twin.pixels(), *first));
  // A repeat draws the clock again.
  gClock = 2000;
  ASSERT_TRUE(repeatLastFilter(&win, d.flow(), 0, true));
  FilterDoc twin2{70, 50, 3};
  // The twin gets both seeds in turn, because the repeat works on a layer that already holds the
  // first clouds.
  ASSERT_TRUE(eventFilterCloud(twin2.paper.get(), twin2.flow(), 0, nullptr, false, want));
  const sFltObj4 next = cloudRecord(0xFF112233u, 0xFF445566u, 2000, bmStandard, 255);
  ASSERT_TRUE(eventFilterCloud(twin2.paper.get(), twin2.flow(), 0, nullptr, false, next));
  EXPECT_TRUE(sameImage(*twin2.pixels(), *d.pixels()));
  // Clouds 2 in difference mode.
  ASSERT_TRUE(filterCloud2(&win, d.flow(), 0, false));
  std::string name;
  getLastFilterName(name);
  EXPECT_EQ(name, "雲模様2");
  // A grid that cannot be had: reported, nothing recorded, nothing changed.
  const auto before = d.pixels();
  // Taken after Clouds 2 has been applied, so the failed command is measured against that state.
  const std::size_t events = d.log().size();
  injectPlasmaAllocFaults(1);
  EXPECT_FALSE(filterCloud(&win, d.flow(), 0, false));
  injectPlasmaAllocFaults(0);
  EXPECT_EQ(d.log().size(), events);
  EXPECT_TRUE(sameImage(*d.pixels(), *before));
  // The host functions and the remembered filter outlive this test, so both are put back for the
  // next one.
  setFilterHost(saved);
  resetLastFilter();
}

}  // namespace
}  // namespace vg::test
