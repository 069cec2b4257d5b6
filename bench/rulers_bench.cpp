// Ruler drawing into a 1920 x 1080 ruler image, beside clearing that image to 0x00FFFFFF, which
// every overlay redraw does first. The goal: each kind within twice the clear. The report's
// "vs_clear" counter is the ratio (time of the drawing / time of the clear). Perspective guides
// also time a drag step (correction, move, drawing; goal: a quarter of a 16 ms frame, counter
// "vs_frame_quarter") and the hit test (goal: 0.01 of a 120 Hz pen interval, "vs_pen").
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/TTC.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"

namespace vg {
namespace {

constexpr Integer kW = 1920, kH = 1080;
constexpr Single kDeg = kRulerPi / 180;

TTC& image() {
  static TTC img(kW, kH, false);
  return img;
}

// Nanoseconds of one clear, measured once.
double clearNanos() {
  static const double ns = [] {
    TTC& img = image();
    const int n = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) img.fillAll(0x00FFFFFFu);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
  }();
  return ns;
}

template <class Draw>
void run(benchmark::State& state, Draw draw) {
  TTC& img = image();
  img.fillAll(0x00FFFFFFu);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    draw(img);
    benchmark::ClobberMemory();
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double per =
      std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
  state.counters["vs_clear"] = per / clearNanos();
}

void BM_Clear(benchmark::State& state) {
  run(state, [](TTC& img) { img.fillAll(0x00FFFFFFu); });
}
BENCHMARK(BM_Clear);

void BM_Parallel(benchmark::State& state) {
  TParallelData p(false);
  p.setVisible(true);
  p.setSnapWay(TParallelRulerSnapWay(state.range(0)), false);
  p.setAngle(Single(state.range(1)) * kDeg, false);
  run(state, [&](TTC& img) { p.drawRuler(img, 0, 1, false, false); });
}
BENCHMARK(BM_Parallel)->ArgsProduct({{0, 1, 2}, {0, 30}});

void BM_ParallelTurnedMirrored(benchmark::State& state) {
  TParallelData p(false);
  p.setVisible(true);
  p.setSnapWay(proWay3, false);
  run(state, [&](TTC& img) { p.drawRuler(img, 0.4f, 1, true, false); });
}
BENCHMARK(BM_ParallelTurnedMirrored);

void BM_Radiant(benchmark::State& state) {
  TRadiantData r({0, 0, kW, kH}, false);
  r.setVisible(true);
  run(state, [&](TTC& img) { r.drawRuler(img, {kW / 2.0f, kH / 2.0f}, 0.3f, 1, true, false); });
}
BENCHMARK(BM_Radiant);

void BM_CircleWithHandles(benchmark::State& state) {
  TCircleRulerData c({0, 0, kW, kH}, false);
  c.setVisible(true);
  c.viewData() = c.data();
  run(state, [&](TTC& img) { c.drawRuler(img, 0.2f, 1.5f, false, false, true); });
}
BENCHMARK(BM_CircleWithHandles);

// A perspective guide laid out on a paper seen at the view scale: view positions are the paper
// positions times the scale (the layout fills the image at scale 1).
TPerspectiveData perspectiveAt(Integer kind, Single scale) {
  TPerspectiveData r(false);
  const TRect box{0, 0, Integer(kW / scale), Integer(kH / scale)};
  if (kind == 1) r.initOnePointParam(box);
  if (kind == 2) r.initTwoPointParam(box);
  if (kind == 3) r.initThreePointParam(box);
  const auto v = [scale](TPointF p) { return TPointF{p.x * scale, p.y * scale}; };
  r.viewEyeLevel().movePoint.pos = v(r.eyeLevel().movePoint.pos);
  for (std::size_t i = 0; i < r.vanishingPoints().size(); ++i) {
    const SVanishingPoint& s = r.vanishingPoints()[i];
    SVanishingPoint& d = r.viewVanishings()[i];
    d.vanishingPoint.pos = v(s.vanishingPoint.pos);
    d.persLine1.movePoint.pos = v(s.persLine1.movePoint.pos);
    d.persLine2.movePoint.pos = v(s.persLine2.movePoint.pos);
  }
  const SPersGridData& g = r.gridPoint();
  SPersGridData& d = r.viewGridPoint();
  d.floorPoint1.pos = v(g.floorPoint1.pos);
  d.floorPoint2.pos = v(g.floorPoint2.pos);
  d.floorPoint3.pos = v(g.floorPoint3.pos);
  d.floorPoint4.pos = v(g.floorPoint4.pos);
  d.heightPoint1.pos = v(g.heightPoint1.pos);
  d.heightPoint2.pos = v(g.heightPoint2.pos);
  d.widthPoint.pos = v(g.widthPoint.pos);
  r.initViewData(false);
  r.setPaperToViewAngle(false);
  r.setViewParams(0, scale, false);
  r.calcRelativeControlPoint();
  r.setVisible(true);
  return r;
}

constexpr Single kPersScales[3] = {1, 0.25f, 0.0625f};

void BM_PerspectiveWithHandles(benchmark::State& state) {
  const Single scale = kPersScales[state.range(1)];
  TPerspectiveData r = perspectiveAt(Integer(state.range(0)), scale);
  run(state, [&](TTC& img) { r.drawPers(img, 0, scale, false, true); });
}
BENCHMARK(BM_PerspectiveWithHandles)->ArgsProduct({{1, 2, 3}, {0, 1, 2}});

// One pen move of a floor-corner drag on the three-point guide: correction, move, drawing.
void BM_PerspectiveDragStep(benchmark::State& state) {
  TPerspectiveData r = perspectiveAt(3, 1);
  r.prepareMovePoint();
  TTC& img = image();
  Single dx = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    dx = dx > 20 ? 0 : dx + 1;
    TPointF c[4];
    r.getCorrectposFLoor(c[0], c[1], c[2], c[3], {dx, dx / 2}, pecFloor1, 0);
    r.movePointFloor(c[0], c[1], c[2], c[3], pecFloor1);
    img.fillAll(0x00FFFFFFu);
    r.drawPers(img, 0, 1, false, true);
    benchmark::ClobberMemory();
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double per =
      std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
  state.counters["vs_frame_quarter"] = per / (16e6 / 4);
}
BENCHMARK(BM_PerspectiveDragStep);

void BM_PerspectiveHitTest(benchmark::State& state) {
  TPerspectiveData r = perspectiveAt(3, 1);
  Integer x = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    x = (x + 37) % kW;
    benchmark::DoNotOptimize(r.isInsideControlPoints({x, kH / 2}));
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double per =
      std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
  state.counters["vs_pen"] = per / (1e9 / 120 * 0.01);
}
BENCHMARK(BM_PerspectiveHitTest);

}  // namespace
}  // namespace vg
