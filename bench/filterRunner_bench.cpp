// The filter runner on a 4096 x 4096 layer: invert and grayscale over the whole layer and inside
// a feathered selection, and the runner's copy of the layer with one preview taken back, each
// beside memcpy of the same bytes (the layer's 64 MiB). Goals: the copy and the take-back at
// least half of memcpy's rate, invert (a copy out, the pass, a copy back) at least a quarter.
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

namespace vg {
namespace {

constexpr Integer kSide = 4096;
constexpr std::size_t kBytes = std::size_t(kSide) * kSide * 4;

struct BenchSettings final : IPaperSettings {
  Integer undoMax() const override { return 0; }
  bool titleFullpath() const override { return false; }
};

// A document with one opaque layer of varied colours, optionally a feathered selection (a
// disc whose edge fades over 256 pixels).
struct BenchDoc {
  BenchSettings settings;
  std::unique_ptr<TPaper> paper;
  explicit BenchDoc(bool feathered) {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, &settings);
    paper->eventEditCreate("bench", paper->FlowImage(), kSide, kSide, 72, false, false);
    CBlockVMTC* img = paper->getLayerData(0)->Image();
    for (Integer y = 0; y < kSide; ++y)
      for (Integer x = 0; x < kSide; ++x)
        img->setPixel(x, y, 0xFF000000u | Cardinal(x * 2654435761u ^ y * 40503u) >> 8);
    paper->EventLayerActive(paper->FlowImage(), 0, emLayerImage);
    if (feathered) {
      const Integer idx = paper->getActiveMaskIndex();
      auto md = std::make_unique<CMaskData>(idx, kSide, kSide);
      for (Integer y = 0; y < kSide; ++y)
        for (Integer x = 0; x < kSide; ++x) {
          const double d = std::hypot(x - kSide / 2.0, y - kSide / 2.0);
          const double v = std::clamp((1800.0 - d), 0.0, 255.0);
          md->Image()->setPixel(x, y, Cardinal(v));
        }
      md->updateMipmap();
      CMaskMngr* mm = paper->__getMaskMngr();
      while (mm->getMaskCount() <= idx) mm->insertMask(mm->getMaskCount());
      mm->replaceAt(idx, std::move(md));
    }
  }
};

void BM_Memcpy(benchmark::State& state) {
  std::vector<Byte> a(kBytes, 1), b(kBytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The runner's copy of the layer (made when it binds).
void BM_Backup(benchmark::State& state) {
  BenchDoc doc(false);
  for (auto _ : state) {
    std::unique_ptr<CBlockVMTC> copy;
    copyLayerImageVMTC(doc.paper->getLayerData(0), copy);
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond);

// A preview taken back: the whole layer from the copy, its mipmaps and preview refreshed.
void BM_Recovery(benchmark::State& state) {
  BenchDoc doc(false);
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, &kernelNega, false);
  for (auto _ : state) {
    state.PauseTiming();
    core.Updates(nullptr, 0);
    state.ResumeTiming();
    core.Recovery(nullptr);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Recovery)->Unit(benchmark::kMillisecond);

// The kernel alone (Filter), whole layer or feathered selection: arg 0 invert, 1 grayscale.
void BM_Kernel(benchmark::State& state, bool feathered) {
  BenchDoc doc(feathered);
  const fptrFilter4 k = state.range(0) == 0 ? &kernelNega : &kernelMono;
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, k, false);
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(nullptr, 0, nullptr));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK_CAPTURE(BM_Kernel, whole, false)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Kernel, feathered, true)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vg
