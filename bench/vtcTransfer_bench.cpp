// Drawing a layer image into a flat image: bltTo of a 4096 x 4096 layer whose blocks are half
// committed (a checker board of blocks) and half uniform, into a TMTC.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/vtc.h"

namespace {

using namespace vg;

constexpr Integer kSize = 4096;

// Committed blocks hold varied pixels; uniform ones read as `uniform`.
std::unique_ptr<CBlockVMTC> makeLayer(Cardinal uniform) {
  auto L = std::make_unique<CBlockVMTC>(kSize, kSize);
  L->FillAll(uniform);
  for (Integer by = 0; by < L->repSize.y; ++by)
    for (Integer bx = (by & 1); bx < L->repSize.x; bx += 2) {
      const sBox b = L->seekBlockBP(bx, by, false)->box;
      for (Integer y = b.y; y < b.y + b.h; ++y)
        for (Integer x = b.x; x < b.x + b.w; ++x)
          L->setPixel(x, y, 0x80000000u | Cardinal(x * 0x010203 + y * 0x030201));
    }
  return L;
}

// range(0): alpha; range(1): fast; range(2): alpha of the uniform blocks (0 or 255).
void BM_BltToHalfCommitted(benchmark::State& state) {
  const Cardinal alpha = Cardinal(state.range(0));
  const bool fast = state.range(1) != 0;
  const Cardinal uniform = state.range(2) != 0 ? 0xFF336699u : 0x00FFFFFFu;
  static std::unique_ptr<CBlockVMTC> L;
  static Cardinal built = 1;
  if (built != uniform) {
    L = makeLayer(uniform);
    built = uniform;
  }
  TMTC dst(kSize, kSize);
  dst.PixelFill(0xFF000000u);
  for (auto _ : state) {
    benchmark::DoNotOptimize(L->bltTo(&dst, 0, 0, alpha, fast));
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(double(kSize) * kSize / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BltToHalfCommitted)
    ->ArgNames({"alpha", "fast", "opaqueUniform"})
    ->Args({255, 0, 1})
    ->Args({255, 1, 0})
    ->Args({128, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
