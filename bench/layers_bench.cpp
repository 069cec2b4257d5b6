// Mipmap upkeep of a layer: a 512 x 512 dirty rectangle (the end of a stroke) and a whole
// 8000 x 8000 layer (after a filter or a file read), every level-0 block painted. Mpix/s counts
// level-0 pixels of the rectangle per second.
#include <benchmark/benchmark.h>

#include <memory>

#include "layers/layerData.h"

namespace {

using vg::Cardinal;
using vg::CBlockVMTC;
using vg::CLayerData;
using vg::Integer;

// A layer whose every block is committed and holds a varied, partly transparent picture.
std::unique_ptr<CLayerData> paintedLayer(Integer w, Integer h) {
  auto ld = std::make_unique<CLayerData>(0, false);
  if (!ld->createLayer(w, h, 128, vg::LM_STD, vg::ltRaster)) return nullptr;
  CBlockVMTC* img = ld->Image();
  for (Integer by = 0; by < img->repSize.y; ++by) {
    for (Integer bx = 0; bx < img->repSize.x; ++bx) {
      vg::psBlockPack p = img->seekBlockBP(bx, by, true);
      Cardinal* px = static_cast<Cardinal*>(p->vAddr);
      const Integer n = p->size.x * p->size.y;
      Cardinal v = Cardinal(bx * 2654435761u) ^ Cardinal(by * 40503u);
      for (Integer i = 0; i < n; ++i) {
        v = v * 1664525u + 1013904223u;
        px[i] = v;
      }
    }
  }
  return ld;
}

void runUpdate(benchmark::State& state, Integer w, Integer h, const vg::TRect& r) {
  auto ld = paintedLayer(w, h);
  if (ld == nullptr) {
    state.SkipWithError("layer could not be made");
    return;
  }
  ld->updateMipmapCaches(false);  // every reduced block committed before timing
  for (auto _ : state) {
    ld->updateMipmapCaches(r, false);
    benchmark::ClobberMemory();
  }
  const double pixels = double(r.x1 - r.x0) * double(r.y1 - r.y0);
  state.counters["Mpix/s"] =
      benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_MipmapDirty512(benchmark::State& state) {
  // Unaligned, as a stroke's box is: 17 x 17 level-0 blocks.
  runUpdate(state, 4096, 4096, vg::TRect{1000, 1000, 1512, 1512});
}
BENCHMARK(BM_MipmapDirty512)->Unit(benchmark::kMicrosecond);

void BM_MipmapWhole8000(benchmark::State& state) {
  runUpdate(state, 8000, 8000, vg::TRect{0, 0, 8000, 8000});
}
BENCHMARK(BM_MipmapWhole8000)->Unit(benchmark::kMillisecond);

}  // namespace
