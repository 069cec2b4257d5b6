// The brush stroke preview: taking a brush (SetPaintParam with its nib) and drawing its sample
// stroke, for each of the 26 paint modes, at 300 x 80 and 600 x 120, with round nibs of 30 and
// 200 pixels and a 512 x 512 image nib. Each row is one whole redraw; the goal is a 16 ms frame
// ("ms/frame"). Beside them, libmypaint (when installed) draws the same path with a comparable
// dab: its round dab at the generation-6 spacing, pressure on size and opacity, on a fixed tiled
// surface of the preview's size. The generation-6 rows against those give the rate ratio.
//   OMP_NUM_THREADS=1 build/bench/brushControls_bench --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "brush/paintParam.h"
#include "core/channel.h"
#include "ui/brushStrokePreview.h"

#ifdef VG_HAVE_LIBMYPAINT
extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
}
#endif

namespace {

using namespace vg;
using namespace vg::ui;

QApplication& benchApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "brushControls_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
  }
  return *static_cast<QApplication*>(QApplication::instance());
}

constexpr Integer kSizes[2][2] = {{300, 80}, {600, 120}};
enum Nib { nibRound30, nibRound200, nibImage512 };

// A soft disc of 512 x 512 as the image nib.
std::unique_ptr<TChannel> imageNib() {
  auto ch = std::make_unique<TChannel>(512, 512);
  for (Integer y = 0; y < 512; ++y) {
    for (Integer x = 0; x < 512; ++x) {
      const double d = std::hypot(x - 255.5, y - 255.5) / 256.0;
      *ch->at(x, y) = Byte(d >= 1 ? 0 : 255 * (1 - d * d));
    }
  }
  return ch;
}

TPaintParam benchBrush(TPaintMode mode, Nib nib, const TChannel* image) {
  TPaintParam p(mode);
  p.SetDiameter(nib == nibRound200 ? 200.0f : 30.0f);
  p.FPrsRadius = true;
  p.FPrsDensity = true;
  if (nib == nibImage512) p.SetShapeImage(image);
  return p;
}

void BM_StrokePreview(benchmark::State& state) {
  benchApp();
  const auto mode = TPaintMode(state.range(0));
  const Integer* size = kSizes[state.range(1)];
  const auto nib = Nib(state.range(2));
  static const std::unique_ptr<TChannel> image = imageNib();
  TPaintParam brush = benchBrush(mode, nib, image.get());
  TBrushStrokePreview preview;
  preview.setAttribute(Qt::WA_DontShowOnScreen);
  preview.resize(size[0], size[1]);
  preview.show();
  preview.SetColor(0xFF3060B0);
  for (auto _ : state) {
    preview.SetPaintParam(brush, true, true);
    benchmark::DoNotOptimize(preview.PreviewImage().getColor(size[0] / 2, size[1] / 2));
  }
  state.counters["ms/frame"] = benchmark::Counter(
      double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StrokePreview)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kPaintModeCount - 1, 1), {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

#ifdef VG_HAVE_LIBMYPAINT
// The generation-6 path at spacing 0.1 of the diameter, each dab sized and weighted by the
// pressure, as the preview draws it.
void BM_LibMyPaintPreviewPath(benchmark::State& state) {
  const Integer* size = kSizes[state.range(0)];
  const float diameter = std::min(float(state.range(1)), float(size[1]) * 0.5f);
  const Integer w = size[0], h = size[1];
  const Integer r = Integer(std::lround(std::min(float(h / 2), diameter * 0.35f * 0.2f)));
  const std::vector<TBrushSamplePoint> path = BrushSamplePath(w, h, r, 4);
  for (auto _ : state) {
    MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(int(w), int(h));
    MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
    mypaint_surface_begin_atomic(s);
    for (std::size_t i = 1; i < path.size(); ++i) {
      const TBrushSamplePoint& a = path[i - 1];
      const TBrushSamplePoint& b = path[i];
      const float len = std::hypot(b.x - a.x, b.y - a.y);
      const float p = (a.pressure + b.pressure) / 2;
      const float step = std::max(1.0f, 0.1f * diameter * std::max(p, 0.2f));
      for (float t = 0; t < len; t += step) {
        const float u = t / len;
        const float pr = a.pressure + (b.pressure - a.pressure) * u;
        mypaint_surface_draw_dab(s, a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u,
                                 diameter / 2 * std::max(pr, 0.2f), 0.2f, 0.4f, 0.7f, pr, 0.8f,
                                 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
      }
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
    mypaint_surface_unref(s);
  }
  state.counters["ms/frame"] = benchmark::Counter(
      double(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LibMyPaintPreviewPath)
    ->ArgsProduct({{0, 1}, {30, 200}})
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
