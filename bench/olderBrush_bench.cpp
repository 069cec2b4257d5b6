// Dab rate of the older engines: the version-4 pencil (8-bit flow alpha) and air-brush
// (32-bit) dabs and the classic circular blur dab, at diameter 32 through the plain setter
// chain, beside libmypaint's dab at hardness 1 and 0.5 (when the library is available).
// The version-4 dab reads its nib map once per pixel; the maps are built once (the radius does
// not change between dabs).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "brush/blurDab.h"
#include "brush/penRender.h"
#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/penPixel.h"
#include "core/vtc.h"

#ifdef VG_HAVE_LIBMYPAINT
extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
}
#endif

namespace {

using namespace vg;

constexpr Integer kCanvas = 512;
constexpr Single kRadius = 16;  // diameter 32

SPenLocus locusOf(std::int64_t i) {
  return {kCanvas / 2 + Single(i % 7) * 0.37f, kCanvas / 2 + Single(i % 5) * 0.29f, 0.8f};
}

void BM_V4PencilDab(benchmark::State& state) {
  TStroke stroke;
  CPenRender pen(&stroke, false);
  pen.changeMode(PRMODE_Std, 255, -1, kRenderTypeFlowAlpha);
  TPenSurface surface;
  const PenSurfaceScope scope(surface);
  TChannel ch(kCanvas, kCanvas);
  std::int64_t i = 0;
  for (auto _ : state) {
    pen.render1(&ch, locusOf(i++), kRadius, 255);
    benchmark::ClobberMemory();
  }
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_V4PencilDab);

void BM_V4AirBrushDab(benchmark::State& state) {
  TStroke stroke;
  CPenRender pen(&stroke, false);
  SGradeMapParam g;
  initGradeMapParam(g);
  g.mapType = GMAP_ROUNDTOP;
  pen.changeGradeParam(g);
  TPenSurface surface;
  const PenSurfaceScope scope(surface);
  TMTC img(kCanvas, kCanvas);
  img.fillAll(0xFFFFFFFFu);
  std::int64_t i = 0;
  for (auto _ : state) {
    pen.render(&img, locusOf(i++), kRadius, 0xFF336699u);
    benchmark::ClobberMemory();
  }
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_V4AirBrushDab);

void BM_ClassicBlurDab(benchmark::State& state) {
  CBlockVMTC src(kCanvas, kCanvas);
  for (Integer y = 0; y < kCanvas; y += 3)
    for (Integer x = 0; x < kCanvas; x += 5) src.setPixel(x, y, 0xFF000000u | Cardinal(x ^ y));
  TMTC img(kCanvas, kCanvas);
  const Integer g = Integer(state.range(0));
  std::int64_t i = 0;
  for (auto _ : state) {
    const SPenLocus l = locusOf(i++);
    blurCircleLegacy(&img, &src, l.x, l.y, kRadius, g);
    benchmark::ClobberMemory();
  }
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassicBlurDab)->Arg(1)->Arg(8)->ArgName("window");

#ifdef VG_HAVE_LIBMYPAINT
void BM_LibMyPaintDab32(benchmark::State& state) {
  const float hardness = float(state.range(0)) / 100.0f;
  MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kCanvas, kCanvas);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
  std::int64_t i = 0;
  for (auto _ : state) {
    const SPenLocus l = locusOf(i++);
    mypaint_surface_begin_atomic(s);
    mypaint_surface_draw_dab(s, l.x, l.y, kRadius, 0.4f, 0.6f, 0.2f, 0.8f, hardness, 1.0f, 1.0f,
                             0.0f, 0.0f, 0.0f);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
  }
  mypaint_surface_unref(s);
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibMyPaintDab32)->Arg(100)->Arg(50)->ArgName("hardness%");

// Before the OpenMP runtime of libmypaint starts.
const int kSingleThread = [] { return setenv("OMP_NUM_THREADS", "1", 0); }();
#endif

}  // namespace
