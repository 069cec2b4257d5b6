// The gaussian blur of a 4096 x 4096 noise layer at sigma 2, 20 and 100 on all processors,
// beside libvips' vips_gaussblur of the same RGBA bytes at integer precision with a mask as
// wide (min_ampl 0.011 gives 6 sigma + 1 taps) on its own thread pool, when libvips is
// installed. Goals: at least half of libvips' rate at sigma 2 and 20, a quarter at 100. The
// brightness median (radius 1, 8, 50) and the custom 5 x 5 matrix over the same layer are timed
// alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "filters/blurFilters.h"
#include "filters/filterCore.h"
#include "filters/filterThreads.h"
#include "layers/layerData.h"

#include "filterBenchDoc.h"

#ifdef VG_HAVE_VIPS
#include <vips/vips.h>
#endif

namespace vg {
namespace {

constexpr Integer kSide = bench::kFilterBenchSide;
constexpr std::int64_t kPixels = std::int64_t(kSide) * kSide;

// A noise layer: every byte random (alpha included), so that the alpha weighting does work.
struct NoiseDoc : bench::FilterBenchDoc {
  NoiseDoc() : FilterBenchDoc(false) {
    CBlockVMTC* img = paper->getLayerData(0)->Image();
    std::uint32_t s = 12345;
    for (Integer y = 0; y < kSide; ++y)
      for (Integer x = 0; x < kSide; ++x) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        img->setPixel(x, y, s);
      }
    paper->EventLayerActive(paper->FlowImage(), 0, emLayerImage);
  }
};

sFltObj2 sigmaRecord(Single s) {
  sFltObj2 r;
  r.data0._float = s;
  return r;
}

void BM_Gauss(benchmark::State& state) {
  setFilterProcessorCount(0);
  NoiseDoc doc;
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, &kernelGauss, false);
  const sFltObj2 rec = sigmaRecord(Single(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(&rec, 8, nullptr));
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.counters["threads"] = double(filterProcessorCount());
}
BENCHMARK(BM_Gauss)->Arg(2)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VG_HAVE_VIPS
void BM_VipsGaussblur(benchmark::State& state) {
  if (VIPS_INIT("gaussBlur_bench") != 0) {
    state.SkipWithError("libvips did not start");
    return;
  }
  NoiseDoc doc;
  // The same bytes as one flat RGBA buffer.
  std::vector<Byte> bytes(std::size_t(kPixels) * 4);
  const TMTC* flow = doc.paper->FlowImage()->getImage(0);
  for (Integer y = 0; y < kSide; ++y)
    std::memcpy(&bytes[std::size_t(y) * kSide * 4], flow->seekPixel(0, y), std::size_t(kSide) * 4);
  VipsImage* in =
      vips_image_new_from_memory(bytes.data(), bytes.size(), kSide, kSide, 4, VIPS_FORMAT_UCHAR);
  const double sigma = double(state.range(0));
  for (auto _ : state) {
    VipsImage* out = nullptr;
    if (vips_gaussblur(in, &out, sigma, "min_ampl", 0.011, "precision", VIPS_PRECISION_INTEGER,
                       nullptr) != 0) {
      state.SkipWithError("vips_gaussblur failed");
      break;
    }
    std::size_t size = 0;
    void* mem = vips_image_write_to_memory(out, &size);
    benchmark::DoNotOptimize(mem);
    g_free(mem);
    g_object_unref(out);
  }
  g_object_unref(in);
  state.SetItemsProcessed(state.iterations() * kPixels);
  state.counters["threads"] = double(vips_concurrency_get());
}
BENCHMARK(BM_VipsGaussblur)
    ->Arg(2)
    ->Arg(20)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

void BM_Median(benchmark::State& state) {
  NoiseDoc doc;
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, &kernelMedian4, false);
  sFltObj2 rec;
  rec.data0.b0 = Byte(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(&rec, 8, nullptr));
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Median)->Arg(1)->Arg(8)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Custom55(benchmark::State& state) {
  NoiseDoc doc;
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, &kernelCustom55, false);
  SFltCustom data;
  defaultCustom55(data);
  sFltObjComplex rec;
  initFltObjComplex(rec, 1, 108);
  rec.data = &data;
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(&rec, 54, nullptr));
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Custom55)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vg
