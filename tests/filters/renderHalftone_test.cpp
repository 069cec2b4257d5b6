// Colour halftone: tables and refused diameters, full dots over a transparent source, the first
// dot on the centre, alpha kept, equal results on one to eight processors (three workers
// sharing the white buffer), the replay kernel beside the command's and its low-memory path,
// previews of a part and the entry.
#include <gtest/gtest.h>

#include "filters/filterCommands.h"
#include "filters/filterThreads.h"
#include "filters/renderFilters.h"
#include "renderFixture.h"

namespace vg::test {
namespace {

sFltObj4 halftoneRecord(Integer d, Integer red, Integer green, Integer blue) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = d;
  r.data1.all = red;
  r.data2.all = green;
  r.data3.all = blue;
  return r;
}

void fillLayer(FilterDoc& d, Integer w, Integer h, Cardinal c) {
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) d.layer()->Image()->setPixel(x, y, c);
  d.bind();
}

struct ProcessorCount {
  explicit ProcessorCount(Integer n) { setFilterProcessorCount(n); }
  ~ProcessorCount() { setFilterProcessorCount(0); }
};

TEST(Halftone, TablesAndRefusedDiameters) {
  SHalftoneTables t;
  const sRect M{10, 20, 71, 60};
  ASSERT_TRUE(makeHalftoneTables(t, halftoneRecord(8, -30, 450, 0), M));
  EXPECT_EQ(t.centre.x, 40.5f);
  EXPECT_EQ(t.centre.y, 40.0f);
  // Blue at 0 degrees: the legs run right, down, left, up, each d * sqrt 2 long.
  EXPECT_NEAR(t.step[0][0].x, 8 * std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(t.step[0][0].y, 0, 1e-5);
  EXPECT_NEAR(t.step[0][1].y, 8 * std::sqrt(2.0), 1e-5);
  // Green 450 -> 90; red -30 -> 60.
  EXPECT_NEAR(t.step[1][0].y, 8 * std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(t.step[2][0].x, 8 * std::sqrt(2.0) / 2, 1e-5);
  EXPECT_EQ(t.strength[255], 8 * 255);
  FilterDoc d{40, 30, 3};
  const auto before = d.pixels();
  for (Integer bad : {0, -3}) {
    const sFltObj4 r = halftoneRecord(bad, 0, 0, 0);
    for (fptrFilter4 k : {&kernelHalftone, &kernelHalftoneReplay}) {
      bool ok = true;
      EXPECT_TRUE(sameImage(*runKernel(d, k, &r, 16, &ok), *before));
      EXPECT_FALSE(ok) << bad;
    }
    EXPECT_FALSE(eventFilterHalftone(d.paper.get(), d.flow(), 0, nullptr, true, r));
  }
  EXPECT_TRUE(d.log().empty());
}

TEST(Halftone, TransparentSourceGivesFullDotsAndKeepsAlpha) {
  FilterDoc d{60, 50, 3};
  fillLayer(d, 60, 50, 0x00FFFFFFu);
  const sFltObj4 r = halftoneRecord(6, 0, 0, 0);
  const auto out = runKernel(d, &kernelHalftone, &r, 16);
  // The first dot sits on the centre: full ink there in every channel.
  EXPECT_EQ(out->getColor(30, 25), 0x00000000u);
  Integer inked = 0;
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 60; ++x) {
      const Cardinal c = out->getColor(x, y);
      ASSERT_EQ(c >> 24, 0u);
      // All three screens coincide at equal angles.
      ASSERT_EQ(c & 0xFF, (c >> 8) & 0xFF);
      ASSERT_EQ(c & 0xFF, (c >> 16) & 0xFF);
      inked += (c & 0xFF) < 128;
    }
  EXPECT_GT(inked, 60 * 50 / 3);
  // 0 and 90 degrees walk one lattice.
  FilterDoc e{60, 50, 3};
  fillLayer(e, 60, 50, 0xFF606060u);
  const sFltObj4 q = halftoneRecord(7, 90, 0, 90);
  const auto lat = runKernel(e, &kernelHalftone, &q, 16);
  Integer differ = 0;
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 60; ++x) {
      const Cardinal c = lat->getColor(x, y);
      differ += std::abs(Integer(c & 0xFF) - Integer((c >> 8) & 0xFF)) > 1;
      differ += std::abs(Integer(c & 0xFF) - Integer((c >> 16) & 0xFF)) > 1;
    }
  EXPECT_LT(differ, 60);
}

TEST(HalftoneThreads, OneToEightProcessorsAndTheLockGiveTheSamePixels) {
  const sFltObj4 r = halftoneRecord(5, 18, 72, 0);
  for (bool locked : {false, true}) {
    std::unique_ptr<TMTC> first;
    for (Integer n : {1, 2, 3, 8}) {
      ProcessorCount count(n);
      auto d = softDoc(3, locked);
      const auto before = d->pixels();
      auto out = runKernel(*d, &kernelHalftone, &r, 16);
      for (Integer y = 0; y < 50; ++y)
        for (Integer x = 0; x < 70; ++x)
          ASSERT_EQ(out->getColor(x, y) >> 24, before->getColor(x, y) >> 24);
      if (first == nullptr)
        first = std::move(out);
      else
        EXPECT_TRUE(sameImage(*out, *first)) << n;
    }
  }
}

TEST(Halftone, ReplayBesideTheCommandAndItsLowMemoryPath) {
  // On an opaque layer the replay differs from the command only at dot edges.
  FilterDoc a{70, 50, 3}, b{70, 50, 3};
  fillLayer(a, 70, 50, 0xFF8040C0u);
  fillLayer(b, 70, 50, 0xFF8040C0u);
  const sFltObj4 r = halftoneRecord(8, 18, 72, 0);
  const auto cmd = runKernel(a, &kernelHalftone, &r, 16);
  const auto rep = runKernel(b, &kernelHalftoneReplay, &r, 16);
  Integer differ = 0;
  for (Integer y = 0; y < 50; ++y)
    for (Integer x = 0; x < 70; ++x) differ += cmd->getColor(x, y) != rep->getColor(x, y);
  EXPECT_LT(differ, 70 * 50 / 3);
  // The low-memory path gives the normal path's pixels, also under a soft selection.
  for (bool locked : {false, true}) {
    auto n = softDoc(4, locked), l = softDoc(4, locked);
    const auto normal = runKernel(*n, &kernelHalftoneReplay, &r, 16);
    injectHalftoneBufferFaults(1);
    const auto low = runKernel(*l, &kernelHalftoneReplay, &r, 16);
    injectHalftoneBufferFaults(0);
    EXPECT_TRUE(sameImage(*low, *normal)) << locked;
  }
}

TEST(Halftone, PreviewsAndEntry) {
  const sFltObj4 r = halftoneRecord(6, 18, 72, 0);
  expectPreviewOfAPartEqualsApplied(&kernelHalftone, &r, 16, "halftone");
  expectPreviewOfAPartEqualsApplied(&kernelHalftoneReplay, &r, 16, "halftone replay");
  expectEntryAppliesUndoesAndReplays(
      [&](TPaper* p, TFlowImage* f, bool push) {
        return eventFilterHalftone(p, f, 0, nullptr, push, r);
      },
      "filter 34/48");
  // The entry always replays with the replay kernel.
  auto a = softDoc(7, false), b = softDoc(7, false);
  ASSERT_TRUE(eventFilterHalftone(a->paper.get(), a->flow(), 0, nullptr, false, r));
  EXPECT_TRUE(sameImage(*a->pixels(), *runKernel(*b, &kernelHalftoneReplay, &r, 16)));
}

}  // namespace
}  // namespace vg::test
