// The filter runner on a 4096 x 4096 layer: invert and grayscale over the whole layer and inside
// a feathered selection, and the runner's copy of the layer with one preview taken back, each
// beside memcpy of the same bytes (the layer's 64 MiB). Goals: the copy and the take-back at
// least half of memcpy's rate, invert (a copy out, the pass, a copy back) at least a quarter.
// Each round of the copy, the take-back and the kernels also times a memcpy of the layer's bytes
// between two buffers written before, on the same thread just before ours; the counter
// rate_over_memcpy is the median of memcpy's time over ours per round (_lo, _hi the range).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/vch.h"
#include "core/vtc.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "filters/filterCore.h"
#include "filters/filterTable.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

#include "filterBenchDoc.h"
#include "roundTiming.h"

namespace vg {
namespace {

constexpr Integer kSide = bench::kFilterBenchSide;
constexpr std::size_t kBytes = std::size_t(kSide) * kSide * 4;

void BM_Memcpy(benchmark::State& state) {
  std::vector<Byte> a(kBytes, 1), b(kBytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The peer of a round: memcpy of the layer's bytes between two buffers written before.
struct MemcpyPeer {
  std::vector<Byte> a = std::vector<Byte>(kBytes, 1), b = std::vector<Byte>(kBytes, 2);
  std::vector<double> ratio;
  double tPeer = 0;
  void before() {
    const double t0 = vgbench::threadSeconds();
    std::memcpy(b.data(), a.data(), kBytes);
    benchmark::ClobberMemory();
    tPeer = vgbench::threadSeconds() - t0;
  }
  void after(double tOurs) { ratio.push_back(tPeer / tOurs); }
  void report(benchmark::State& state) {
    vgbench::reportSpread(state, "rate_over_memcpy", ratio);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
  }
};

// The runner's copy of the layer (made when it binds).
void BM_Backup(benchmark::State& state) {
  bench::FilterBenchDoc doc(false);
  MemcpyPeer peer;
  for (auto _ : state) {
    peer.before();
    const double t0 = vgbench::threadSeconds();
    std::unique_ptr<CBlockVMTC> copy;
    copyLayerImageVMTC(doc.paper->getLayerData(0), copy);
    benchmark::DoNotOptimize(copy.get());
    copy.reset();
    peer.after(vgbench::threadSeconds() - t0);
  }
  peer.report(state);
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(25);

// A preview taken back: the whole layer from the copy, its mipmaps and preview refreshed.
void BM_Recovery(benchmark::State& state) {
  bench::FilterBenchDoc doc(false);
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, &kernelNega, false);
  MemcpyPeer peer;
  for (auto _ : state) {
    state.PauseTiming();
    core.Updates(nullptr, 0);
    peer.before();
    state.ResumeTiming();
    const double t0 = vgbench::threadSeconds();
    core.Recovery(nullptr);
    peer.after(vgbench::threadSeconds() - t0);
  }
  peer.report(state);
}
BENCHMARK(BM_Recovery)->Unit(benchmark::kMillisecond)->Iterations(25);

// The kernel alone (Filter), whole layer or feathered selection: arg 0 invert, 1 grayscale.
void BM_Kernel(benchmark::State& state, bool feathered) {
  bench::FilterBenchDoc doc(feathered);
  const fptrFilter4 k = state.range(0) == 0 ? &kernelNega : &kernelMono;
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, k, false);
  MemcpyPeer peer;
  for (auto _ : state) {
    peer.before();
    const double t0 = vgbench::threadSeconds();
    benchmark::DoNotOptimize(core.Filter(nullptr, 0, nullptr));
    peer.after(vgbench::threadSeconds() - t0);
  }
  peer.report(state);
}
BENCHMARK_CAPTURE(BM_Kernel, whole, false)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(BM_Kernel, feathered, true)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

}  // namespace
}  // namespace vg
