// Throughput of the normal put (scalar against packed) and of every blend mode's blit and mix
// kernel over a 2048 x 2048 image, in pixels per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/blendTable.h"
#include "core/pixelPut.h"

namespace {

using namespace vg;

constexpr std::size_t kSide = 2048;
constexpr std::size_t kPixels = kSide * kSide;

// Destination with a spread of alphas (transparent, opaque and between) and random sources.
struct Images {
  std::vector<sBGRA> dst, src;
  Images() : dst(kPixels), src(kPixels) {
    std::mt19937 rng(1234);
    for (std::size_t i = 0; i < kPixels; ++i) {
      Cardinal d = rng();
      const Cardinal pick = rng() % 4;
      if (pick == 0) d &= 0x00FFFFFFu;
      if (pick == 1) d |= 0xFF000000u;
      dst[i].setWord(d);
      src[i].setWord(rng());
    }
  }
};

const Images& images() {
  static const Images im;
  return im;
}

void runKernel(benchmark::State& state, fptrPixelPut4core fn, Cardinal weight) {
  const Images& im = images();
  std::vector<sBGRA> work(kPixels);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), im.dst.data(), kPixels * sizeof(sBGRA));
    state.ResumeTiming();
    for (std::size_t i = 0; i < kPixels; ++i) fn(&work[i], im.src[i].word(), weight);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}

// Weights cycle through 1..254 so that neither shortcut of the normal put is taken.
void runStd(benchmark::State& state, fptrPixelPut4core fn) {
  const Images& im = images();
  std::vector<sBGRA> work(kPixels);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), im.dst.data(), kPixels * sizeof(sBGRA));
    state.ResumeTiming();
    for (std::size_t i = 0; i < kPixels; ++i) fn(&work[i], im.src[i].word(), 1 + i % 254);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}

void BM_PutPixelStd_Scalar(benchmark::State& state) { runStd(state, putPixelStd); }
void BM_PutPixelStd_Packed(benchmark::State& state) { runStd(state, putPixelStdSSE); }
BENCHMARK(BM_PutPixelStd_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutPixelStd_Packed)->Unit(benchmark::kMillisecond);

const char* const kModeLabels[LM_MAX_NUM] = {
    "MUL",       "ADD",         "SUB",        "STD",        "SCR",        "OVLY",
    "HARDLIGHT", "SOFTLIGHT",   "DIF",        "EXCLUSION",  "DARK",       "LIGHT",
    "BURN",      "DODGE",       "HUE",        "SATURATION", "COLOR",      "LUMINOSITY",
    "SUBNEG",    "LINEARLIGHT", "VIVIDLIGHT", "PINLIGHT",   "PASSTHROUGH"};

// One blit and one mix benchmark per row of the blend table (weight 200).
const bool kRegistered = [] {
  const TLayerParamTable& table = defaultLayerParamTable();
  for (int m = 0; m < LM_MAX_NUM; ++m) {
    const std::string name = kModeLabels[m];
    fptrPixelPut4core blt = table[m].fnBlt, mix = table[m].fnMix;
    benchmark::RegisterBenchmark(("BM_Blt/" + name).c_str(), [blt](benchmark::State& s) {
      runKernel(s, blt, 200);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_Mix/" + name).c_str(), [mix](benchmark::State& s) {
      runKernel(s, mix, 200);
    })->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
