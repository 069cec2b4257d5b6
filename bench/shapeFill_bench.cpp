// Shape fills on a 4000 x 4000 layer, anti-aliased, one thread: a star of 1000 vertices (radii
// 1950 and 1200 about the centre) and a 3900 x 3000 ellipse, each into an 8-bit channel (the
// selection and mask target) and into the flow image's 32-bit pixels; and the fill of a whole
// 4000 x 4000 layer (eventFillAll, no undo) beside a memset of its pixels.
//
// Yardstick when installed: Cairo filling the same paths (even-odd, default anti-alias) into
// an A8 and an ARGB32 surface. The Ratio benchmarks run ours and the yardstick in interleaved
// rounds and report the median rate ratio (ours / theirs; the goal is 0.7 or more for the
// shapes) with its range; FillAllRatio reports memset time / fill-all time (the goal, 0.5 or
// more, is "within 2x of a memset").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "brush/stroke.h"
#include "core/channel.h"
#include "core/pixelPut.h"
#include "document/ellipseFiller.h"
#include "document/paper.h"
#include "document/polygonFiller.h"
#include "roundTiming.h"

#if defined(VG_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace {

using namespace vg;
using vgbench::reportSpread;
using vgbench::threadSeconds;

constexpr Integer kSide = 4000;
constexpr Integer kStarPoints = 1000;
constexpr Single kCentre = 2000.0f;
const TPointF kEllipse0{50.0f, 500.0f}, kEllipse1{3949.0f, 3499.0f};

std::vector<TPointF> star() {
  std::vector<TPointF> p;
  for (Integer i = 0; i < kStarPoints; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / kStarPoints;
    const double r = i % 2 == 0 ? 1950.0 : 1200.0;
    p.push_back({Single(kCentre + r * std::cos(a)), Single(kCentre + r * std::sin(a))});
  }
  return p;
}

// A small document whose active layer is 4000 x 4000 (the fillers' clip), a stroke at full
// opacity, and the two targets.
struct Setup {
  std::unique_ptr<TPaper> paper;
  TStroke stroke;
  Integer layer = -1;
  TChannel a8{kSide, kSide};
  TMTC argb{kSide, kSide};
  std::vector<TPointF> points = star();
  Setup() {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
    paper->eventEditCreate("b", paper->FlowImage(), 64, 64, 72, false, false);
    paper->setActiveStroke(&stroke);
    stroke.setOpaque(1.0f);
    stroke.SetDrawColor(0xFF336699u);
    layer = paper->CreateLayer(1, kSide, kSide, LM_STD, 255, true);
    paper->EventLayerActive(paper->FlowImage(), layer, emLayerImage);
    a8.PixelFill(0);
    argb.PixelFill(0);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void fillStar(Setup& s, CDibCore* target, bool channel) {
  CPolygonFiller f(s.paper.get(), &s.stroke, emLayerImage, true, false);
  if (channel) f.setAlphaMode(255);
  f.initPolygonFill(s.points.data(), Integer(s.points.size()));
  f.polygonFill(target);
}

void fillEllipse(Setup& s, CDibCore* target, bool channel) {
  CEllipseFiller f(s.paper.get(), &s.stroke, 1, emLayerImage, true, false);
  if (channel) f.setAlphaMode(255);
  f.initEllipseFill(kEllipse0, kEllipse1);
  f.ellipseFill(target);
}

void BM_StarA8(benchmark::State& st) {
  Setup& s = setup();
  for (auto _ : st) fillStar(s, &s.a8, true);
}
void BM_StarFlow(benchmark::State& st) {
  Setup& s = setup();
  for (auto _ : st) fillStar(s, &s.argb, false);
}
void BM_EllipseA8(benchmark::State& st) {
  Setup& s = setup();
  for (auto _ : st) fillEllipse(s, &s.a8, true);
}
void BM_EllipseFlow(benchmark::State& st) {
  Setup& s = setup();
  for (auto _ : st) fillEllipse(s, &s.argb, false);
}
BENCHMARK(BM_StarA8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarFlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipseA8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipseFlow)->Unit(benchmark::kMillisecond);

void BM_FillAll(benchmark::State& st) {
  Setup& s = setup();
  for (auto _ : st) s.paper->eventFillAll(s.paper->FlowImage(), s.layer, 0xFF204060u, false, false);
}
void BM_Memset(benchmark::State& st) {
  std::vector<Cardinal> px(std::size_t(kSide) * kSide);
  Byte v = 0;
  for (auto _ : st) {
    std::memset(px.data(), ++v, px.size() * 4);
    benchmark::DoNotOptimize(px.data());
  }
}
BENCHMARK(BM_FillAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memset)->Unit(benchmark::kMillisecond);

// memset time / fill-all time over interleaved rounds.
void BM_FillAllRatio(benchmark::State& st) {
  Setup& s = setup();
  std::vector<Cardinal> px(std::size_t(kSide) * kSide);
  std::vector<double> ratios;
  Byte v = 0;
  for (auto _ : st) {
    const double t0 = threadSeconds();
    s.paper->eventFillAll(s.paper->FlowImage(), s.layer, 0xFF204060u, false, false);
    const double t1 = threadSeconds();
    std::memset(px.data(), ++v, px.size() * 4);
    benchmark::DoNotOptimize(px.data());
    const double t2 = threadSeconds();
    ratios.push_back((t2 - t1) / (t1 - t0));
  }
  reportSpread(st, "ratio", ratios);
}
BENCHMARK(BM_FillAllRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

#if defined(VG_HAVE_CAIRO)
struct CairoTarget {
  cairo_surface_t* surface;
  cairo_t* cr;
  explicit CairoTarget(cairo_format_t f) {
    surface = cairo_image_surface_create(f, kSide, kSide);
    cr = cairo_create(surface);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1.0);
  }
  ~CairoTarget() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void star(const std::vector<TPointF>& p) {
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (std::size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_surface_flush(surface);
  }
  void ellipse() {
    const double cx = (kEllipse0.x + kEllipse1.x + 1.0) / 2.0;
    const double cy = (kEllipse0.y + kEllipse1.y + 1.0) / 2.0;
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, (kEllipse1.x + 1.0 - kEllipse0.x) / 2.0,
                (kEllipse1.y + 1.0 - kEllipse0.y) / 2.0);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * 3.14159265358979);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_surface_flush(surface);
  }
};

void BM_CairoStarA8(benchmark::State& st) {
  CairoTarget t(CAIRO_FORMAT_A8);
  const auto p = star();
  for (auto _ : st) t.star(p);
}
void BM_CairoStarARGB32(benchmark::State& st) {
  CairoTarget t(CAIRO_FORMAT_ARGB32);
  const auto p = star();
  for (auto _ : st) t.star(p);
}
void BM_CairoEllipseA8(benchmark::State& st) {
  CairoTarget t(CAIRO_FORMAT_A8);
  for (auto _ : st) t.ellipse();
}
void BM_CairoEllipseARGB32(benchmark::State& st) {
  CairoTarget t(CAIRO_FORMAT_ARGB32);
  for (auto _ : st) t.ellipse();
}
BENCHMARK(BM_CairoStarA8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoStarARGB32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoEllipseA8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoEllipseARGB32)->Unit(benchmark::kMillisecond);

// Our rate / Cairo's rate for one shape and target pair, over interleaved rounds.
template <class Ours, class Theirs>
void ratioRounds(benchmark::State& st, Ours ours, Theirs theirs) {
  std::vector<double> ratios;
  for (auto _ : st) {
    const double t0 = threadSeconds();
    ours();
    const double t1 = threadSeconds();
    theirs();
    const double t2 = threadSeconds();
    ratios.push_back((t2 - t1) / (t1 - t0));
  }
  reportSpread(st, "ratio", ratios);
}

void BM_StarA8Ratio(benchmark::State& st) {
  Setup& s = setup();
  CairoTarget t(CAIRO_FORMAT_A8);
  ratioRounds(
      st, [&] { fillStar(s, &s.a8, true); }, [&] { t.star(s.points); });
}
void BM_StarFlowRatio(benchmark::State& st) {
  Setup& s = setup();
  CairoTarget t(CAIRO_FORMAT_ARGB32);
  ratioRounds(
      st, [&] { fillStar(s, &s.argb, false); }, [&] { t.star(s.points); });
}
void BM_EllipseA8Ratio(benchmark::State& st) {
  Setup& s = setup();
  CairoTarget t(CAIRO_FORMAT_A8);
  ratioRounds(
      st, [&] { fillEllipse(s, &s.a8, true); }, [&] { t.ellipse(); });
}
void BM_EllipseFlowRatio(benchmark::State& st) {
  Setup& s = setup();
  CairoTarget t(CAIRO_FORMAT_ARGB32);
  ratioRounds(
      st, [&] { fillEllipse(s, &s.argb, false); }, [&] { t.ellipse(); });
}
BENCHMARK(BM_StarA8Ratio)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_StarFlowRatio)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_EllipseA8Ratio)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_EllipseFlowRatio)->Unit(benchmark::kMillisecond)->Iterations(9);
#endif

}  // namespace
