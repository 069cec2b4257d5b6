// Dab rate of the version-6 shape renderer on its 8-bit and 32-bit put paths, beside
// libmypaint's dab on its own tiled surface (when the library is available), at the same
// diameters (4 to 256) and hardness. Each reports "px/dab", the pixels one dab changes: our soft
// dab reaches twice its radius at hardness 0, libmypaint's stays within its radius, and libmypaint
// draws nothing at all at hardness 0, so its hardness-0 row is drawn at 1%. Both sides draw kBatch
// dabs per iteration (libmypaint's in one atomic section, as a stroke queues them) and are timed on
// the process's CPU time. libmypaint's tile work runs on as many OpenMP threads as OMP_NUM_THREADS
// in the environment of the run says (1 for a fair pair):
//   OMP_NUM_THREADS=1 build/bench/brush_bench --benchmark_repetitions=5
//     --benchmark_enable_random_interleaving=true
// The Masked rows draw the 8-bit dab at block centres spread over the canvas, under no mask, a
// mask that is 255 everywhere, and a checkerboard of 0 and 255 blocks (half empty).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/penPixel.h"
#include "brush/shapeRenderer.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/vch.h"

#ifdef VG_HAVE_LIBMYPAINT
extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
#include <mypaint-tiled-surface.h>
}
#endif

namespace {

using namespace vg;

constexpr Integer kCanvas = 1024;
constexpr int kBatch = 16;

// Hardness is passed in percent so that the benchmark names stay readable.
TShapeRenderParam benchDab(Single diameter, Single hardness, std::int64_t i) {
  TShapeRenderParam p{};
  // A small cycle of sub-pixel offsets, so that no two consecutive dabs are the same.
  p.x = kCanvas / 2 + Single(i % 7) * 0.37f;
  p.y = kCanvas / 2 + Single(i % 5) * 0.29f;
  p.diameter = diameter;
  p.roundness = 1.0f;
  p.radcos = 1.0f;
  p.hardness = hardness;
  p.opacity = 200;
  p.antiAlias = true;
  p.color.setWord(0xFF336699u);
  return p;
}

void runRenderer(benchmark::State& state, Byte renderMode) {
  const Single diameter = Single(state.range(0));
  const Single hardness = Single(state.range(1)) / 100.0f;
  TChannel ch(kCanvas, kCanvas);
  TMTC img(kCanvas, kCanvas);
  img.fillAll(0xFFFFFFFFu);
  TShapeRenderer r;
  r.SetTarget(&ch, &img);
  r.SetRenderMode(renderMode);
  // Pixels changed by one dab on a fresh target.
  {
    TChannel ch1(kCanvas, kCanvas);
    TMTC img1(kCanvas, kCanvas);
    img1.fillAll(0xFFFFFFFFu);
    TShapeRenderer r1;
    r1.SetTarget(&ch1, &img1);
    r1.SetRenderMode(renderMode);
    r1.Rendering(benchDab(diameter, hardness, 0));
    Integer n = 0;
    for (Integer y = 0; y < kCanvas; ++y)
      for (Integer x = 0; x < kCanvas; ++x)
        n += renderMode == 0 ? (*ch1.at(x, y) != 0) : (img1.getColor(x, y) != 0xFFFFFFFFu);
    state.counters["px/dab"] = double(n);
  }
  std::int64_t i = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k) r.Rendering(benchDab(diameter, hardness, i++));
    benchmark::ClobberMemory();
  }
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

void BM_Dab8Bit(benchmark::State& state) { runRenderer(state, 0); }
void BM_Dab32BitPut(benchmark::State& state) { runRenderer(state, 1); }

void dabArgs(benchmark::internal::Benchmark* b) {
  for (int d : {4, 8, 16, 32, 64, 128, 256})
    for (int h : {0, 50, 100}) b->Args({d, h});
  b->ArgNames({"diameter", "hardness%"});
  b->MeasureProcessCPUTime();
}

BENCHMARK(BM_Dab8Bit)->Apply(dabArgs);
BENCHMARK(BM_Dab32BitPut)->Apply(dabArgs);

// 8-bit dabs of hardness 0.5 at the centres of 64-pixel blocks, cycling over 13 x 11 blocks;
// mask 0: none, 1: 255 everywhere, 2: blocks alternately 0 and 255.
void BM_Dab8BitMasked(benchmark::State& state) {
  const Single diameter = Single(state.range(0));
  const int maskKind = int(state.range(1));
  TChannel ch(kCanvas, kCanvas);
  TMTC img(kCanvas, kCanvas);
  CBlockVCH mask(kCanvas, kCanvas, 64, 255);
  for (Integer by = 0; maskKind == 2 && by < kCanvas / 64; ++by)
    for (Integer bx = 0; bx < kCanvas / 64; ++bx)
      if ((bx + by) % 2 != 0) mask.seekBlock(bx * 64, by * 64, false)->bgCol.setWord(0);
  TShapeRenderer r;
  r.SetTarget(&ch, &img);
  r.SetRenderMode(0);
  r.SetMask(&mask, TPoint{}, maskKind != 0);
  std::int64_t i = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBatch; ++k, ++i) {
      TShapeRenderParam p = benchDab(diameter, 0.5f, i);
      p.x += Single(i % 13 - 8) * 64 + 32;
      p.y += Single((i / 13) % 11 - 8) * 64 + 32;
      r.Rendering(p);
    }
    benchmark::ClobberMemory();
  }
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Dab8BitMasked)
    ->ArgsProduct({{4, 32, 128}, {0, 1, 2}})
    ->ArgNames({"diameter", "mask"})
    ->MeasureProcessCPUTime();

#ifdef VG_HAVE_LIBMYPAINT
// libmypaint renders the dabs queued between begin_atomic and end_atomic: kBatch dabs per
// section, as a stroke queues them.
// Pixels of a libmypaint surface (16-bit RGBA tiles) that differ from its untouched corner.
int paintedPixels(MyPaintFixedTiledSurface* surface) {
  MyPaintTiledSurface* tiled = reinterpret_cast<MyPaintTiledSurface*>(surface);
  int n = 0;
  std::uint64_t blank = 0;
  for (int ty = 0; ty < kCanvas / MYPAINT_TILE_SIZE; ++ty) {
    for (int tx = 0; tx < kCanvas / MYPAINT_TILE_SIZE; ++tx) {
      MyPaintTileRequest req;
      mypaint_tile_request_init(&req, 0, tx, ty, TRUE);
      mypaint_tiled_surface_tile_request_start(tiled, &req);
      for (int k = 0; req.buffer != nullptr && k < MYPAINT_TILE_SIZE * MYPAINT_TILE_SIZE; ++k) {
        std::uint64_t px;
        std::memcpy(&px, req.buffer + k * 4, sizeof px);
        if (tx == 0 && ty == 0 && k == 0) blank = px;
        n += px != blank;
      }
      mypaint_tiled_surface_tile_request_end(tiled, &req);
    }
  }
  return n;
}

void BM_LibMyPaintDab(benchmark::State& state) {
  const float diameter = float(state.range(0));
  // libmypaint returns at once from a dab of hardness 0 (nothing drawn); 1% is the nearest
  // hardness it really draws.
  const float hardness = std::max(float(state.range(1)), 1.0f) / 100.0f;
  if (state.range(1) == 0) state.SetLabel("drawn at hardness 1%");
  {
    MyPaintFixedTiledSurface* one = mypaint_fixed_tiled_surface_new(kCanvas, kCanvas);
    MyPaintSurface* s1 = mypaint_fixed_tiled_surface_interface(one);
    mypaint_surface_begin_atomic(s1);
    mypaint_surface_draw_dab(s1, kCanvas / 2, kCanvas / 2, diameter / 2, 0.4f, 0.6f, 0.2f,
                             200.0f / 255.0f, hardness, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    MyPaintRectangle roi1;
    mypaint_surface_end_atomic(s1, &roi1);
    state.counters["px/dab"] = double(paintedPixels(one));
    mypaint_surface_unref(s1);
  }
  MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kCanvas, kCanvas);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
  std::int64_t i = 0;
  for (auto _ : state) {
    mypaint_surface_begin_atomic(s);
    for (int k = 0; k < kBatch; ++k, ++i) {
      const float x = kCanvas / 2 + float(i % 7) * 0.37f;
      const float y = kCanvas / 2 + float(i % 5) * 0.29f;
      mypaint_surface_draw_dab(s, x, y, diameter / 2, 0.4f, 0.6f, 0.2f, 200.0f / 255.0f, hardness,
                               1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
  }
  mypaint_surface_unref(s);
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibMyPaintDab)->Apply(dabArgs);
#endif

}  // namespace
