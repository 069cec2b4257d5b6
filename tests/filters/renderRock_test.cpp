// Clouds and rocks: octave grids, the rock levels, tiles repeating from the layer's origin,
// the amplitudes of the two kinds, refused records, the fast colouring against the plain one,
// previews of a part, the entry and the repeat record.
#include <gtest/gtest.h>

#include "core/channel.h"
#include "filters/filterCommands.h"
#include "filters/filterHost.h"
#include "filters/renderFilters.h"
#include "renderFixture.h"

namespace vg::test {
namespace {

sFltObj6 rockRecord(Cardinal a, Cardinal b, Cardinal seed, Integer w, Integer h, Integer contrast,
                    Integer softness) {
  sFltObj6 r;
  clearFltObj6(r);
  r.data0.all = Integer(a);
  r.data1.all = Integer(b);
  r.data2.all = Integer(seed);
  r.data3.w0 = Word(w);
  r.data3.w1 = Word(h);
  r.data4.w0 = Word(contrast);
  r.data4.w1 = Word(softness);
  return r;
}

// A transparent, unlocked layer: a full-weight put lays the colour down as it is.
void clearLayer(FilterDoc& d, Integer w, Integer h) {
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) d.layer()->Image()->setPixel(x, y, 0x00FFFFFFu);
  d.bind();
}

TEST(Rocks, OctaveGridsAndLevels) {
  const Integer want[6] = {1, 1, 1, 2, 6, 20};
  for (Integer i = 0; i < 6; ++i) EXPECT_EQ(cloudOctaveSide(20, i), want[i]) << i;
  EXPECT_EQ(cloudOctaveSide(256, 0), 4);
  EXPECT_EQ(cloudOctaveSide(256, 4), 85);
  // Softness 1: 255 except exactly mid-grey; softness 100: a ramp over 50 levels each side.
  for (Cardinal b = 0; b < 256; ++b) EXPECT_EQ(rockLevel(b, 1), b == 128 ? 0u : 255u) << b;
  EXPECT_EQ(rockLevel(128, 100), 0u);
  EXPECT_EQ(rockLevel(129, 100), 5u);
  EXPECT_EQ(rockLevel(177, 100), 250u);
  EXPECT_EQ(rockLevel(79, 100), 250u);
  EXPECT_EQ(rockLevel(178, 100), 255u);
  EXPECT_EQ(rockLevel(78, 100), 255u);
}

TEST(Rocks, TilesRepeatFromTheLayersOriginAndKindsShareTheirGrids) {
  FilterDoc d{1000, 600, 3};
  clearLayer(d, 1000, 600);
  const sFltObj6 clouds = rockRecord(0xFFFFFFFFu, 0xFF000000u, 77, 256, 256, 100, 0);
  bool ok = false;
  const auto out = runKernel(d, &kernelRock, &clouds, 24, &ok);
  ASSERT_TRUE(ok);
  TChannel tile;
  renderCloudTexture(tile, 77, 256, 256, 1.0f);
  for (const auto& [x, y] : {std::pair{10, 10}, {266, 266}, {778, 522}, {999, 599}, {0, 0}}) {
    const Cardinal b = tile.getColor(x % 256, y % 256);
    EXPECT_EQ(out->getColor(x, y), 0xFF000000u | b * 0x010101u) << x << ", " << y;
  }
  EXPECT_EQ(out->getColor(10, 10), out->getColor(266, 266));
  // Rocks at contrast 200 draw the same texture as clouds at 100 (half the amplitude).
  FilterDoc r{300, 260, 3};
  clearLayer(r, 300, 260);
  const sFltObj6 rocks = rockRecord(0xFFFFFFFFu, 0xFF000000u, 77, 256, 256, 200, 100);
  const auto rockOut = runKernel(r, &kernelRock, &rocks, 24);
  for (Integer y = 0; y < 260; y += 7)
    for (Integer x = 0; x < 300; x += 5) {
      const Cardinal level = rockLevel(tile.getColor(x % 256, y % 256), 100);
      ASSERT_EQ(rockOut->getColor(x, y), 0xFF000000u | level * 0x010101u) << x << ", " << y;
    }
}

TEST(Rocks, RefusedRecordsAndTheLock) {
  FilterDoc d{60, 40, 3};
  const auto before = d.pixels();
  for (const sFltObj6& r :
       {rockRecord(0, 0xFFFFFFFFu, 1, 20, 20, 0, 0), rockRecord(0, 0xFFFFFFFFu, 1, 0, 20, 100, 0),
        rockRecord(0, 0xFFFFFFFFu, 1, 20, 0, 100, 10)}) {
    bool ok = true;
    EXPECT_TRUE(sameImage(*runKernel(d, &kernelRock, &r, 24, &ok), *before));
    EXPECT_FALSE(ok);
  }
  bool ok = true;
  const sFltObj6 good = rockRecord(0, 0xFFFFFFFFu, 1, 20, 20, 100, 0);
  runKernel(d, &kernelRock, &good, 16, &ok);
  EXPECT_FALSE(ok);
  // A lock keeps every alpha; without it the colour is laid over with full alpha.
  for (bool locked : {true, false}) {
    FilterDoc l{60, 40, 3};
    clearLayer(l, 60, 40);
    l.layer()->setMaskProtected(locked);
    l.bind();
    const auto out = runKernel(l, &kernelRock, &good, 24);
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 60; ++x) ASSERT_EQ(out->getColor(x, y) >> 24, locked ? 0u : 255u);
  }
}

TEST(Rocks, FastEqualsPlainPreviewsEntryAndRepeat) {
  for (Integer softness : {0, 1, 37, 100}) {
    const sFltObj6 r = rockRecord(0x80FF2040u, 0xFF10E0A0u, 99 + softness, 23, 31, 250, softness);
    expectFastEqualsPlain(&kernelRock, &kernelRockPlain, &r, 24, "rocks");
  }
  const sFltObj6 r = rockRecord(0xFF204060u, 0xFFE0C0A0u, 5, 20, 26, 400, 30);
  expectPreviewOfAPartEqualsApplied(&kernelRock, &r, 24, "rocks");
  expectEntryAppliesUndoesAndReplays(
      [&](TPaper* p, TFlowImage* f, bool push) {
        return eventFilterRock(p, f, 0, nullptr, push, r);
      },
      "filter 35/72");
  // The repeat record: a new seed, the last kind's contrast; without wrap-around the layer's size.
  const SClouds4Last saved = gLastClouds4;
  static Cardinal clock = 0;
  clock = 4321;
  const SFilterHost host = setFilterHost({[] { return clock; }, nullptr, nullptr});
  FilterDoc d{70, 50, 3};
  CFlt4Core core(d.paper.get(), d.flow(), 0, &kernelRock, false);
  gLastClouds4.rocks = true;
  gLastClouds4.contrast[1] = 333;
  gLastClouds4.softness = 12;
  gLastClouds4.width = 40;
  gLastClouds4.height = 30;
  sFltObj6 rec;
  ASSERT_TRUE(lastClouds4Param(rec, core));
  EXPECT_TRUE(equalFltObj6(rec, rockRecord(0, 0x00FFFFFFu, 4321, 40, 30, 333, 12)));
  gLastClouds4.rocks = false;
  gLastClouds4.wrap = false;
  ASSERT_TRUE(lastClouds4Param(rec, core));
  EXPECT_TRUE(equalFltObj6(rec, rockRecord(0, 0x00FFFFFFu, 4321, 70, 50, 100, 0)));
  gLastClouds4 = saved;
  setFilterHost(host);
}

}  // namespace
}  // namespace vg::test
