// The older generations' replay kernels on a 2048 x 2048 opaque layer: the second generation's
// Gaussian at radius 10 beside libvips' vips_gaussblur (sigma 10, the same bytes as four uchar
// bands) when libvips is installed, and for the closing note the first generation's motion blur
// at distance 50, the second generation's clouds and its floor. Goal: the Gaussian at least a
// quarter of libvips' rate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "document/filterRecords.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "filters/filterCore.h"
#include "filters/legacy/legacyKernels1.h"
#include "filters/legacy/legacyKernels2.h"
#include "filters/legacy/legacyRender2.h"
#include "filters/legacy/legacyScene2.h"
#include "layers/layerData.h"

#if defined(VG_HAVE_VIPS)
#include <vips/vips.h>
#endif

namespace vg {
namespace {

// Runs each replay kernel over one shared document, whose single layer is filled with a fixed
// pattern and then copied. The kernels receive that working copy together with the layer, and the
// libvips benchmark reads its input pixels from the same copy. The document is built on first use
// and is not refilled between benchmarks. Setup stays outside the timed loops, and DoNotOptimize
// keeps the results from being discarded.
constexpr Integer kLegacyBenchSide = 2048;

struct LegacyBenchSettings final : IPaperSettings {
  Integer undoMax() const override { return 0; }
  bool titleFullpath() const override { return false; }
};

// One opaque layer of varied colours and its working copy.
struct LegacyBenchDoc {
  // Must stay ahead of paper: the paper receives its address, and members are destroyed in reverse
  // order, so the settings outlive the paper.
  LegacyBenchSettings settings;
  std::unique_ptr<TPaper> paper;
  std::unique_ptr<CBlockVMTC> copy;
  LegacyBenchDoc() {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, &settings);
    paper->eventEditCreate("bench", paper->FlowImage(), kLegacyBenchSide, kLegacyBenchSide, 72,
                           false, false);
    CBlockVMTC* img = layer().Image();
    // The shift binds tighter than the or, so the top 24 bits of the hash become the colour and
    // alpha stays 255: x = 1, y = 0 hashes to 0x9E3779B1 and is stored as 0xFF9E3779.
    for (Integer y = 0; y < kLegacyBenchSide; ++y)
      for (Integer x = 0; x < kLegacyBenchSide; ++x)
        img->setPixel(x, y, 0xFF000000u | Cardinal(x * 2654435761u ^ y * 40503u) >> 8);
    // Copied only after the fill, so that the working copy holds the pattern.
    copyLayerImageVMTC(&layer(), copy);
  }
  CLayerData& layer() { return *paper->getLayerData(0); }
};

// Callers fetch the document before their loop, which keeps building it out of the measured time.
LegacyBenchDoc& legacyBenchDoc() {
  static LegacyBenchDoc doc;
  return doc;
}

void BM_GaussBlurKernel2Radius10(benchmark::State& state) {
  LegacyBenchDoc& d = legacyBenchDoc();
  for (auto _ : state) benchmark::DoNotOptimize(gaussBlurKernel2(*d.copy, d.layer(), nullptr, 10));
  // Counts pixels, 4,194,304 a pass, so the rates of the Gaussian benchmarks can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * kLegacyBenchSide * kLegacyBenchSide);
}
BENCHMARK(BM_GaussBlurKernel2Radius10)->Unit(benchmark::kMillisecond)->Iterations(3);

// The plain form it replaced, for the before figure.
void BM_GaussBlurKernel2PlainRadius10(benchmark::State& state) {
  LegacyBenchDoc& d = legacyBenchDoc();
  for (auto _ : state)
    benchmark::DoNotOptimize(gaussBlurKernel2Plain(*d.copy, d.layer(), nullptr, 10));
  state.SetItemsProcessed(state.iterations() * kLegacyBenchSide * kLegacyBenchSide);
}
BENCHMARK(BM_GaussBlurKernel2PlainRadius10)->Unit(benchmark::kMillisecond)->Iterations(3);

#if defined(VG_HAVE_VIPS)
void BM_VipsGaussblurSigma10(benchmark::State& state) {
  // VIPS_INIT returns 0 on success. The static runs it once and remembers the outcome for later
  // entries.
  static const bool started = VIPS_INIT("legacyFilters_bench") == 0;
  if (!started) {
    state.SkipWithError("vips did not start");
    return;
  }
  // One worker, as our kernel runs on one thread.
  vips_concurrency_set(1);
  // libvips reads this buffer in place rather than copying it, so it has to outlive every image
  // made from it below.
  std::vector<std::uint32_t> bytes(std::size_t(kLegacyBenchSide) * kLegacyBenchSide);
  const CBlockVMTC& src = *legacyBenchDoc().copy;
  for (Integer y = 0; y < kLegacyBenchSide; ++y)
    for (Integer x = 0; x < kLegacyBenchSide; ++x)
      bytes[std::size_t(y) * kLegacyBenchSide + x] = src.getColor(x, y);
  for (auto _ : state) {
    VipsImage* in = vips_image_new_from_memory(bytes.data(), bytes.size() * 4, kLegacyBenchSide,
                                               kLegacyBenchSide, 4, VIPS_FORMAT_UCHAR);
    VipsImage* blurred = nullptr;
    // Integer precision works with an integer mask on the uchar bands. The trailing nullptr ends
    // the list of optional arguments.
    if (vips_gaussblur(in, &blurred, 10.0, "precision", VIPS_PRECISION_INTEGER, nullptr) == 0) {
      size_t n = 0;
      // libvips evaluates lazily: the call above only sets up the operation, and writing to memory
      // is what computes the pixels. Without it the loop would time almost nothing.
      void* mem = vips_image_write_to_memory(blurred, &n);
      benchmark::DoNotOptimize(mem);
      g_free(mem);
      g_object_unref(blurred);
    }
    // The input is released whether or not the blur succeeded; the output exists only on success
    // and is released inside the branch.
    g_object_unref(in);
  }
  state.SetItemsProcessed(state.iterations() * kLegacyBenchSide * kLegacyBenchSide);
}
// libvips computes in its own worker thread, which the calling thread's processor time would miss,
// hence wall time.
BENCHMARK(BM_VipsGaussblurSigma10)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
#endif

void BM_MotionBlurDistance50(benchmark::State& state) {
  LegacyBenchDoc& d = legacyBenchDoc();
  for (auto _ : state)
    benchmark::DoNotOptimize(filterMotionBlur(*d.copy, d.layer(), nullptr, 50, 0.5f, false));
}
BENCHMARK(BM_MotionBlurDistance50)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Clouds2(benchmark::State& state) {
  LegacyBenchDoc& d = legacyBenchDoc();
  SFltRock2 r;
  r.color0 = sBGRA::fromWord(0xFF204060u);
  r.color1 = sBGRA::fromWord(0xFFE0D0C0u);
  // A fixed seed, so that each run is asked for the same clouds.
  r.seed = 17;
  r.scale = 300;
  r.width = kLegacyBenchSide;
  r.height = kLegacyBenchSide;
  for (auto _ : state) benchmark::DoNotOptimize(rockKernel2(*d.copy, d.layer(), nullptr, r, -1));
}
BENCHMARK(BM_Clouds2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Floor2(benchmark::State& state) {
  LegacyBenchDoc& d = legacyBenchDoc();
  // The record holds plain pointers to these two textures, so they must live until the loop has
  // finished.
  TMTC floor(256, 256), sky(256, 256);
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 256; ++x) {
      // The multipliers are swapped against the layer's pattern: x = 1, y = 0 gives 0xFF00009E.
      // The sky is one flat colour.
      floor.seekPixel(x, y)->setWord(0xFF000000u | Cardinal(x * 40503u ^ y * 2654435761u) >> 8);
      sky.seekPixel(x, y)->setWord(0xFF80C0F0u);
    }
  SFltFloor f;
  // Has to come before the assignments below, which replace some of the values it sets up.
  initFltFloor(f);
  f.sfloor.z = 100;
  f.sfloor.y = 30;
  f.sfloor.eye2scr = 100;
  f.sfloor.skyheight = 100;
  f.sfloor.alpha = 100;
  f.stex[0].tc = &floor;
  f.stex[1].tc = &sky;
  for (auto _ : state) benchmark::DoNotOptimize(floorKernel2(*d.copy, d.layer(), nullptr, f));
}
BENCHMARK(BM_Floor2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vg
