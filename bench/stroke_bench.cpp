// One 2000-packet interpolated stroke (smoothing 2, jitter on) through the version-6 stroke
// manager into a 4096 x 4096 flow image (8-bit plane and 32-bit plane), at diameters 20 and
// 200, for the pencil (8-bit coverage) and the brush (32-bit colour). Reports packets per
// second, the worst time of a single packet (worst_packet_ms, the maximum over all runs) and
// the 99.9th percentile of the packet times (p999_packet_ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "core/penPixel.h"
#include "brush/strokeManager.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace {

using namespace vg;

constexpr Integer kSide = 4096;
constexpr int kPackets = 2000;

// Filled once so that no page is first touched inside a timed packet.
struct Flow {
  TChannel alpha{kSide, kSide};
  TMTC image{kSide, kSide};
  Flow() {
    alpha.PixelFill(0);
    image.fillAll(0x00FFFFFFu);
  }
};

Flow& flow() {
  static Flow f;
  return f;
}

// A looping stroke across the canvas with changing speed and pressure.
std::vector<TStrokePacket> strokePackets() {
  std::vector<TStrokePacket> v;
  v.reserve(kPackets);
  for (int i = 0; i < kPackets; ++i) {
    const double t = double(i) / (kPackets - 1);
    TStrokePacket p;
    p.info = i == 0 ? siBeginStroke : (i == kPackets - 1 ? siEndStroke : siStroking);
    p.x = Single(2048 + 1700 * std::sin(t * 9.0) * std::cos(t * 2.0));
    p.y = Single(2048 + 1700 * std::sin(t * 5.0 + 0.5));
    p.pressure = Single(0.35 + 0.65 * std::fabs(std::sin(t * 17.0)));
    p.tilt = 1.0f;
    v.push_back(p);
  }
  return v;
}

void BM_Stroke(benchmark::State& state) {
  const Single diameter = Single(state.range(0));
  const Byte mode = Byte(state.range(1));
  Flow& f = flow();
  TStrokeManager m;
  TBrushParam bp;
  bp.Init();
  bp.mode = mode;
  bp.diameter = diameter;
  bp.hardness = 0.5f;
  bp.minimumDiameter = 0.2f;
  bp.opacity = 80;
  bp.smooth = 2;
  bp.color = sBGRA::fromWord(0xFF3060C0u);
  bp.colorMixIntensity = 0.3f;
  bp.diameterJitter = 20;
  bp.opacityJitter = 20;
  bp.roundnessJitter = 20;
  bp.angleJitter = 10;
  bp.sprayJitter = 0.02f;
  m.SetBrushParam(bp);
  m.SetInterpolateMode(simBSpline);
  m.SetStrokeTarget(&f.alpha, &f.image, nullptr, TPoint{}, false);
  const std::vector<TStrokePacket> packets = strokePackets();

  double worst = 0;
  std::vector<double> times;  // every packet's time, for a percentile beside the maximum
  Integer seed = 1;
  for (auto _ : state) {
    m.SetJitterSeed(seed++);
    m.InitStroke(false);
    for (TStrokePacket p : packets) {
      const auto t0 = std::chrono::steady_clock::now();
      m.AddStrokePacket(p);
      const auto t1 = std::chrono::steady_clock::now();
      const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
      worst = std::max(worst, ms);
      times.push_back(ms);
    }
    benchmark::DoNotOptimize(m.StrokeRect());
  }
  state.counters["packets_per_s"] =
      benchmark::Counter(double(state.iterations()) * kPackets, benchmark::Counter::kIsRate);
  state.counters["worst_packet_ms"] = worst;
  // The maximum also catches the scheduler on a busy machine; the 99.9th percentile does not.
  if (!times.empty()) {
    const std::size_t k = std::min(times.size() - 1, times.size() * 999 / 1000);
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(k), times.end());
    state.counters["p999_packet_ms"] = times[k];
  }
}

BENCHMARK(BM_Stroke)
    ->ArgNames({"diameter", "mode"})
    ->Args({20, 0})
    ->Args({200, 0})
    ->Args({20, 1})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond);

// A stroke from a damaged or hostile recording: five segments out to +-far and back through a
// 512 x 512 canvas, dabs of 4 pixels at a spacing of 0.5. Arguments: far (pixels) and whether
// every dab is walked (plain = 1, the reference) or dabs that draw nothing are stepped over
// (plain = 0). Compare plain/far:100000 with plain 0 for the ratio; the plain walk of far 1e10
// takes seconds per segment, so only the skipping walk runs there.
void BM_FarStroke(benchmark::State& state) {
  const Single far = Single(state.range(0));
  TChannel alpha(512, 512);
  TMTC image(512, 512);
  TStrokeManager m;
  TBrushParam bp;
  bp.Init();
  bp.mode = 0;
  bp.diameter = 4;
  bp.hardness = 0.5f;
  bp.opacity = 80;
  bp.autoCalcSpace = 0;
  bp.space = 0.01f;
  bp.smooth = 0;
  bp.diameterChange = -1;
  bp.opacityChange = -1;
  bp.opacityJitter = 20;
  bp.angleJitter = 10;
  m.SetBrushParam(bp);
  m.SetInterpolateMode(simRaw);
  m.SetStrokeTarget(&alpha, &image, nullptr, TPoint{}, false);
  m.UsePlainDabWalk(state.range(1) != 0);
  const Single xy[][2] = {{100, 100},  {far, 200}, {-far, -far}, {256, 256},
                          {-far, 300}, {far, far}, {400, 400}};
  Integer seed = 1;
  for (auto _ : state) {
    m.SetJitterSeed(seed++);
    m.InitStroke(false);
    const int n = int(std::size(xy));
    for (int i = 0; i < n; ++i) {
      TStrokePacket p;
      p.info = i == 0 ? siBeginStroke : (i == n - 1 ? siEndStroke : siStroking);
      p.x = xy[i][0];
      p.y = xy[i][1];
      p.pressure = (i % 2) ? 1.0f : 0.4f;
      p.tilt = 1.0f;
      m.AddStrokePacket(p);
    }
    benchmark::DoNotOptimize(m.StrokeRect());
  }
}

BENCHMARK(BM_FarStroke)
    ->ArgNames({"far", "plain"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({10000000000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
