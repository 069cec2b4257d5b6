// Ruler drawing into a 1920 x 1080 ruler image, beside clearing that image to 0x00FFFFFF, which
// every overlay redraw does first. The goal: each kind within twice the clear. The report's
// "vs_clear" counter is the ratio (time of the drawing / time of the clear).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/TTC.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/radiantRuler.h"

namespace vg {
namespace {

constexpr Integer kW = 1920, kH = 1080;
constexpr Single kDeg = kRulerPi / 180;

TTC& image() {
  static TTC img(kW, kH, false);
  return img;
}

// Nanoseconds of one clear, measured once.
double clearNanos() {
  static const double ns = [] {
    TTC& img = image();
    const int n = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) img.fillAll(0x00FFFFFFu);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
  }();
  return ns;
}

template <class Draw>
void run(benchmark::State& state, Draw draw) {
  TTC& img = image();
  img.fillAll(0x00FFFFFFu);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    draw(img);
    benchmark::ClobberMemory();
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double per =
      std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
  state.counters["vs_clear"] = per / clearNanos();
}

void BM_Clear(benchmark::State& state) {
  run(state, [](TTC& img) { img.fillAll(0x00FFFFFFu); });
}
BENCHMARK(BM_Clear);

void BM_Parallel(benchmark::State& state) {
  TParallelData p(false);
  p.setVisible(true);
  p.setSnapWay(TParallelRulerSnapWay(state.range(0)), false);
  p.setAngle(Single(state.range(1)) * kDeg, false);
  run(state, [&](TTC& img) { p.drawRuler(img, 0, 1, false, false); });
}
BENCHMARK(BM_Parallel)->ArgsProduct({{0, 1, 2}, {0, 30}});

void BM_ParallelTurnedMirrored(benchmark::State& state) {
  TParallelData p(false);
  p.setVisible(true);
  p.setSnapWay(proWay3, false);
  run(state, [&](TTC& img) { p.drawRuler(img, 0.4f, 1, true, false); });
}
BENCHMARK(BM_ParallelTurnedMirrored);

void BM_Radiant(benchmark::State& state) {
  TRadiantData r({0, 0, kW, kH}, false);
  r.setVisible(true);
  run(state, [&](TTC& img) { r.drawRuler(img, {kW / 2.0f, kH / 2.0f}, 0.3f, 1, true, false); });
}
BENCHMARK(BM_Radiant);

void BM_CircleWithHandles(benchmark::State& state) {
  TCircleRulerData c({0, 0, kW, kH}, false);
  c.setVisible(true);
  c.viewData() = c.data();
  run(state, [&](TTC& img) { c.drawRuler(img, 0.2f, 1.5f, false, false, true); });
}
BENCHMARK(BM_CircleWithHandles);

}  // namespace
}  // namespace vg
