// Dab rate of the version-6 shape renderer on its 8-bit and 32-bit put paths, beside
// libmypaint's dab on its own tiled surface (when the library is available), at the same
// diameters and hardness.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "brush/penPixel.h"
#include "brush/shapeRenderer.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

#ifdef VG_HAVE_LIBMYPAINT
extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
}
#endif

namespace {

using namespace vg;

constexpr Integer kCanvas = 1024;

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
  resetPenPixelSlots();
  TChannel ch(kCanvas, kCanvas);
  TMTC img(kCanvas, kCanvas);
  img.fillAll(0xFFFFFFFFu);
  TShapeRenderer r;
  r.SetTarget(&ch, &img);
  r.SetRenderMode(renderMode);
  std::int64_t i = 0;
  for (auto _ : state) {
    r.Rendering(benchDab(diameter, hardness, i++));
    benchmark::ClobberMemory();
  }
  state.counters["dabs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Dab8Bit(benchmark::State& state) { runRenderer(state, 0); }
void BM_Dab32BitPut(benchmark::State& state) { runRenderer(state, 1); }

void dabArgs(benchmark::internal::Benchmark* b) {
  for (int d : {4, 32, 256})
    for (int h : {0, 50, 100}) b->Args({d, h});
  b->ArgNames({"diameter", "hardness%"});
}

BENCHMARK(BM_Dab8Bit)->Apply(dabArgs);
BENCHMARK(BM_Dab32BitPut)->Apply(dabArgs);

#ifdef VG_HAVE_LIBMYPAINT
// libmypaint renders the dabs queued between begin_atomic and end_atomic; one dab per
// atomic section, so each iteration pays for one whole dab. Its tile work runs on one
// thread here (OMP_NUM_THREADS=1), as ours does.
void BM_LibMyPaintDab(benchmark::State& state) {
  const float diameter = float(state.range(0));
  const float hardness = float(state.range(1)) / 100.0f;
  MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kCanvas, kCanvas);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
  std::int64_t i = 0;
  for (auto _ : state) {
    const float x = kCanvas / 2 + float(i % 7) * 0.37f;
    const float y = kCanvas / 2 + float(i % 5) * 0.29f;
    ++i;
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, x, y, diameter / 2, 0.4f, 0.6f, 0.2f, 200.0f / 255.0f, hardness,
                             1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
  }
  mypaint_surface_unref(s);
  state.counters["dabs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibMyPaintDab)->Apply(dabArgs);

// Before the OpenMP runtime of libmypaint starts.
const int kSingleThread = [] { return setenv("OMP_NUM_THREADS", "1", 0); }();
#endif

}  // namespace
