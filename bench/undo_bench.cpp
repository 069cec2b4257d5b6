// Undo of pixels: pushing an image record of a 256 x 256 and a 2048 x 2048 box of a 4096 x 4096
// layer (every block painted) beside memcpy of the same bytes, separately and interleaved in one
// loop; undo and redo of the large box (blocks are exchanged, not copied); and 200 pushes into a
// document manager that trims. The push reports the bytes one record holds (block tables, block
// views, block memory) as record_bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "document/undoData.h"
#include "document/undoMngrEx.h"
#include "layers/layerMngr.h"

namespace {

using vg::Cardinal;
using vg::Integer;

std::unique_ptr<vg::CLayerData> paintedLayer(Integer w, Integer h) {
  auto ld = std::make_unique<vg::CLayerData>(0, false);
  if (!ld->createLayer(w, h, 128, vg::LM_STD, vg::ltRaster)) return nullptr;
  for (const auto& lv : ld->ImageList()) {
    for (Integer by = 0; by < lv->repSize.y; ++by)
      for (Integer bx = 0; bx < lv->repSize.x; ++bx) {
        vg::psBlockPack p = lv->seekBlockBP(bx, by, true);
        auto* px = static_cast<Cardinal*>(p->vAddr);
        Cardinal v = Cardinal(bx * 2654435761u) ^ Cardinal(by * 40503u);
        for (Integer i = 0; i < p->size.x * p->size.y; ++i) px[i] = v = v * 1664525u + 1013904223u;
      }
  }
  return ld;
}

// Bytes a record of an aligned box of side n keeps over the five levels.
std::size_t recordBytes(Integer n) {
  std::size_t b = 0;
  for (Integer k = 0; k < 5; ++k) b += std::size_t(n >> k) * std::size_t(n >> k) * 4;
  return b;
}

// What a record of the box holds: per level its block table, the views of its blocks and their
// memory.
double heldBytes(const vg::TBlockVMTCList& levels, const vg::sBox& box) {
  vg::CUndoData rec(1, box, vg::udcnNothing, false);
  rec.copy(levels, box);
  std::size_t n = 0;
  for (const auto& lv : rec.mipmaps) {
    const vg::SBlockPack* p = lv->getBlockBase();
    n += std::size_t(lv->getBlockCount()) * sizeof(vg::SBlockPack);
    for (Integer i = 0; i < lv->getBlockCount(); ++i) n += p[i].commit ? p[i].vLength : 0;
  }
  return double(n);
}

void BM_UndoPush(benchmark::State& state) {
  const Integer n = static_cast<Integer>(state.range(0));
  auto ld = paintedLayer(4096, 4096);
  vg::CUndoMngr m(8, 8);
  const vg::sBox box{1024, 1024, n, n};
  for (auto _ : state) {
    m.pushUndo(0, 1, ld->ImageList(), &box, 0);
    state.PauseTiming();
    m.cleanUndoAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(recordBytes(n)));
  state.counters["record_bytes"] = heldBytes(ld->ImageList(), box);
}
BENCHMARK(BM_UndoPush)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  const std::size_t bytes = recordBytes(static_cast<Integer>(state.range(0)));
  std::vector<char> src(bytes, 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpySameBytes)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

// The push beside memcpy of the same bytes, interleaved in one loop and timed in thread CPU
// time, so that both see the same state of the machine and caches: push_per_memcpy is the
// memcpy's time over the push's (the goal: at least 0.5).
void BM_UndoPushPerMemcpy(benchmark::State& state) {
  const Integer n = static_cast<Integer>(state.range(0));
  auto ld = paintedLayer(4096, 4096);
  vg::CUndoMngr m(8, 8);
  const vg::sBox box{1024, 1024, n, n};
  const std::size_t bytes = recordBytes(n);
  std::vector<char> src(bytes, 1), dst(bytes);
  auto now = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  };
  double push = 0, copy = 0;
  for (auto _ : state) {
    double t0 = now();
    m.pushUndo(0, 1, ld->ImageList(), &box, 0);
    double t1 = now();
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::ClobberMemory();
    double t2 = now();
    push += t1 - t0;
    copy += t2 - t1;
    state.PauseTiming();
    m.cleanUndoAll();
    state.ResumeTiming();
  }
  state.counters["push_per_memcpy"] = push > 0 ? copy / push : 0;
}
BENCHMARK(BM_UndoPushPerMemcpy)->Arg(256)->Arg(2048)->Unit(benchmark::kMicrosecond);

// One undo or one redo of the 2048 x 2048 box (the pair is timed and halved).
void BM_UndoRedo2048(benchmark::State& state) {
  auto ld = paintedLayer(4096, 4096);
  vg::CUndoMngr m(8, 8);
  const vg::sBox box{1024, 1024, 2048, 2048};
  m.pushUndo(0, 1, ld->ImageList(), &box, 0);
  vg::sBox b;
  for (auto _ : state) {
    m.popUndo(ld->ImageList(), &b);
    m.popRedo(ld->ImageList(), &b);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_UndoRedo2048)->Unit(benchmark::kMicrosecond);

// 200 pushes of 64 x 64 stroke boxes into a document manager holding 30 heavy records.
void BM_Push200Trim(benchmark::State& state) {
  vg::CLayerMngr lm(4, 16);
  lm.insertAt(0, paintedLayer(1024, 1024));
  lm.renumberIndex();
  for (auto _ : state) {
    vg::CUndoMngrEx m(nullptr, &lm, 30, 30, vg::kUndoAutoExtend);
    for (Integer i = 0; i < 200; ++i)
      m.pushUndo(lm.getLayer(0), vg::sBox{(i * 37) % 960, (i * 53) % 960, 64, 64},
                 vg::udcnImageStroke, 0);
    benchmark::DoNotOptimize(m.getUndoCnt());
  }
}
BENCHMARK(BM_Push200Trim)->Unit(benchmark::kMillisecond);

}  // namespace
