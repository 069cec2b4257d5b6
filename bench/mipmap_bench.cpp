// Half-size reductions of whole images: the next mipmap level of a fully painted layer image
// and the display reduction of the merge thread, in source megapixels per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/TTC.h"
#include "core/resample.h"
#include "core/vtc.h"

namespace {

using namespace vg;

constexpr Integer kSide = 8000;

// Every block committed and holding varied pixels (alpha included), as a painted layer does.
std::unique_ptr<CBlockVMTC> paintedLayer() {
  auto img = std::make_unique<CBlockVMTC>(kSide, kSide);
  std::mt19937 rng(1);
  for (Integer y = 0; y < kSide; ++y)
    for (Integer x = 0; x < kSide; x += 7) img->setPixel(x, y, rng());
  return img;
}

void setMpix(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter(
      double(kSide) * kSide * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MakeMipmap8000(benchmark::State& state) {
  auto img = paintedLayer();
  for (auto _ : state) {
    std::unique_ptr<CBlockVMTC> mip(img->MakeMipmap());
    benchmark::DoNotOptimize(mip.get());
  }
  setMpix(state);
}
BENCHMARK(BM_MakeMipmap8000)->Unit(benchmark::kMillisecond);

void BM_ReduceTTCForDisplay8000(benchmark::State& state) {
  const bool weighted = state.range(0) != 0;
  TTC src(kSide, kSide, false), dst(kSide / 2, kSide / 2, false);
  std::mt19937 rng(2);
  for (Integer y = 0; y < kSide; ++y) {
    psBGRA p = src.seekPixel(0, y);
    for (Integer x = 0; x < kSide; ++x) p[x].setWord(rng());
  }
  const sBox box{0, 0, kSide / 2, kSide / 2};
  for (auto _ : state) {
    reduceTTCForDisplay(&dst, &src, &box, weighted, false, false);
    benchmark::DoNotOptimize(dst.Buffer());
  }
  setMpix(state);
}
BENCHMARK(BM_ReduceTTCForDisplay8000)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("alphaWeighted")
    ->Unit(benchmark::kMillisecond);

}  // namespace
