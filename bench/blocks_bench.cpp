// Memory held by sparse layer images, and the cost of the common block operations.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "core/blockMemory.h"
#include "core/vtc.h"

namespace {

using vg::CBlockVMTC;

// Heap bytes in use (glibc: arena chunks plus mmapped blocks), to measure what an image holds
// including allocator overhead.
long heapInUse() {
  const struct mallinfo2 mi = mallinfo2();
  return static_cast<long>(mi.uordblks + mi.hblkhd);
}

// Drops the image of the last iteration and gives the block memory it leaves kept for reuse back
// to the C library, so that each iteration measures the memory of one fresh image (blocks taken
// from the keep would count as no bytes at all).
void freshHeap(std::unique_ptr<CBlockVMTC>& keep) {
  keep.reset();
  vg::blockMemoryRelease();
}

void report(benchmark::State& state, long bytes, const CBlockVMTC& img) {
  const long blocks = img.getBlockCount();
  const long committed = img.getCommitBlockCount();
  state.counters["bytes"] = double(bytes);
  state.counters["blocks"] = double(blocks);
  state.counters["committed"] = double(committed);
  state.counters["bytes_per_block"] = double(bytes) / double(blocks);
  // What the untouched blocks cost once the committed ones (their memory) are taken out.
  const long perCommitted = long(img.unitBytes);
  state.counters["bytes_per_untouched_block"] =
      double(bytes - committed * perCommitted) / double(blocks);
}

void BM_EmptyLayer10000(benchmark::State& state) {
  long bytes = 0;
  std::unique_ptr<CBlockVMTC> keep;
  for (auto _ : state) {
    state.PauseTiming();
    freshHeap(keep);
    state.ResumeTiming();
    const long before = heapInUse();
    keep = std::make_unique<CBlockVMTC>(10000, 10000);
    bytes = heapInUse() - before;
    benchmark::DoNotOptimize(keep.get());
  }
  report(state, bytes, *keep);
}
BENCHMARK(BM_EmptyLayer10000)->Unit(benchmark::kMillisecond);

// A 512 x 512 area filled at an unaligned spot: the covered inner blocks stay uniform, the
// border blocks are committed.
void BM_Fill512OnLayer10000(benchmark::State& state) {
  long bytes = 0;
  std::unique_ptr<CBlockVMTC> keep;
  for (auto _ : state) {
    state.PauseTiming();
    freshHeap(keep);
    state.ResumeTiming();
    const long before = heapInUse();
    keep = std::make_unique<CBlockVMTC>(10000, 10000);
    vg::sBox box{4007, 3013, 512, 512};
    keep->maskImage(&box, 0xFFFFFFFFu, 0xFF203040u);
    bytes = heapInUse() - before;
  }
  report(state, bytes, *keep);
}
BENCHMARK(BM_Fill512OnLayer10000)->Unit(benchmark::kMillisecond);

// A 512 x 512 stroke written pixel by pixel: every touched block is committed.
void BM_Stroke512OnLayer10000(benchmark::State& state) {
  long bytes = 0;
  std::unique_ptr<CBlockVMTC> keep;
  for (auto _ : state) {
    state.PauseTiming();
    freshHeap(keep);
    state.ResumeTiming();
    const long before = heapInUse();
    keep = std::make_unique<CBlockVMTC>(10000, 10000);
    for (int y = 3013; y < 3013 + 512; ++y)
      for (int x = 4007; x < 4007 + 512; ++x)
        if (vg::psBGRA p = keep->seekPixelNC(x, y)) p->setWord(0xFF203040u ^ vg::Cardinal(x * y));
    bytes = heapInUse() - before;
  }
  report(state, bytes, *keep);
}
BENCHMARK(BM_Stroke512OnLayer10000)->Unit(benchmark::kMillisecond);

void BM_GetColor(benchmark::State& state) {
  CBlockVMTC img(2048, 2048);
  vg::sBox box{5, 5, 1000, 1000};
  img.effectXor(&box, 0x00FF00FFu);
  vg::Cardinal acc = 0;
  for (auto _ : state) {
    for (int y = 0; y < 2048; y += 7)
      for (int x = 0; x < 2048; ++x) acc += img.getColor(x, y);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_GetColor);

void BM_ShrinkMemory(benchmark::State& state) {
  CBlockVMTC img(2048, 2048);
  for (auto _ : state) {
    state.PauseTiming();
    vg::sBox box{1, 1, 2046, 2046};
    img.fillImage(&box, 0x00000000u);
    state.ResumeTiming();
    benchmark::DoNotOptimize(img.shrinkMemory(true));
  }
}
BENCHMARK(BM_ShrinkMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
