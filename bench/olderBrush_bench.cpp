// Dab rate of the older engines: the version-4 and version-5 pencil (8-bit flow alpha) and
// air-brush (32-bit) dabs and the classic circular blur dab, at diameter 32 through the plain
// setter chain (chain 0) and the masked, toned and gradation chain (chain 1), beside
// libmypaint's dab at hardness 1 and 0.5 (when the library is available). Then a 2000-point
// stroke per generation (kX2, kX4, kX5) through the document at diameters 20 and 200: points
// per second, the worst point in thread processor time (and which point it was) and the end.
// The version-4 dab reads its nib map once per pixel; the maps are built once (the radius does
// not change between dabs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "brush/blurDab.h"
#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/penPixel.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "../tests/support/penOwner.h"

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

// The full setter chain: a selection with a mask, a screen tone and a gradation.
class TBenchSelection final : public IPaintSelection {
 public:
  bool hasMask() const override { return true; }
  TPoint viewPos() const override { return {0, 0}; }
  Cardinal effectMask(Integer x, Integer y, Cardinal w) const override {
    return w * Cardinal(192 + ((x ^ y) & 63)) / 255;
  }
};
class TBenchTone final : public IPaintTone {
 public:
  Cardinal effectScreenTone(Integer x, Integer y, Cardinal w) const override {
    return ((x + y) & 3) != 0 ? w : 0;
  }
};
class TBenchWindow final : public IPaintWindow {
 public:
  ePaintLevel paintLevel() const override { return PAINT_LEVEL_kX4; }
  IPaintSelection* enabledSelection() const override { return &FSelection; }
  TEditMode editMode() const override { return emLayerImage; }
  Cardinal calcGradColor(Integer x, Integer) const override {
    return 0xFF000000u | Cardinal(x & 0xFF) << 8;
  }
  IPaintTone* toneMngr() const override { return &FTone; }

 private:
  mutable TBenchSelection FSelection;
  mutable TBenchTone FTone;
};

// The setters a dab goes through: chain 0 the plain ones, chain 1 masked, toned, gradation.
struct SChain {
  TBenchWindow window;
  TPenSurface plain;
  TStroke& stroke;
  bool full;
  SChain(TStroke& AStroke, bool AFull) : stroke(AStroke), full(AFull) {
    if (!full) return;
    stroke.m_bUseTone = stroke.m_bUseGradation = true;
    bindPaintWindow(stroke, &window);
    selectPixelSetters(stroke);
  }
  ~SChain() {
    if (full) bindPaintWindow(stroke, nullptr);
  }
  TPenSurface& surface() { return full ? stroke.penSurface() : plain; }
};

// The version-5 kernels' interior form for one benchmark (wide where the processor has it).
struct WideForm {
  explicit WideForm(bool wide) { setRoundNibWideForm(wide); }
  ~WideForm() { setRoundNibWideForm(true); }
};

void dabCounters(benchmark::State& state, Single r) {
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["px/s"] =
      benchmark::Counter(double(state.iterations()) * 3.14159 * r * r, benchmark::Counter::kIsRate);
}

void BM_V4PencilDab(benchmark::State& state) {
  TStroke stroke;
  CPenRender pen(&stroke, false);
  pen.changeMode(PRMODE_Std, 255, -1, kRenderTypeFlowAlpha);
  SChain chain(stroke, state.range(0) != 0);
  const PenSurfaceScope scope(chain.surface());
  TChannel ch(kCanvas, kCanvas);
  std::int64_t i = 0;
  for (auto _ : state) {
    pen.render1(&ch, locusOf(i++), kRadius, 255);
    benchmark::ClobberMemory();
  }
  dabCounters(state, kRadius);
}
BENCHMARK(BM_V4PencilDab)->Arg(0)->Arg(1)->ArgName("chain");

void BM_V4AirBrushDab(benchmark::State& state) {
  TStroke stroke;
  CPenRender pen(&stroke, false);
  SGradeMapParam g;
  initGradeMapParam(g);
  g.mapType = GMAP_ROUNDTOP;
  pen.changeGradeParam(g);
  SChain chain(stroke, state.range(0) != 0);
  const PenSurfaceScope scope(chain.surface());
  TMTC img(kCanvas, kCanvas);
  img.fillAll(0xFFFFFFFFu);
  std::int64_t i = 0;
  for (auto _ : state) {
    pen.render(&img, locusOf(i++), kRadius, 0xFF336699u);
    benchmark::ClobberMemory();
  }
  dabCounters(state, kRadius);
}
BENCHMARK(BM_V4AirBrushDab)->Arg(0)->Arg(1)->ArgName("chain");

void BM_V5PencilDab(benchmark::State& state) {
  TStroke stroke;
  CPenRender5 pen(&stroke, false);
  SPenParam prm;
  initPenParam(prm, kRadius);
  pen.changePenParam(prm);
  pen.changeMode(PRMODE_Std, 255, -1, kRenderTypeFlowAlpha);
  SChain chain(stroke, state.range(0) != 0);
  const PenSurfaceScope scope(chain.surface());
  const WideForm form(state.range(1) != 0);
  TChannel ch(kCanvas, kCanvas);
  std::int64_t i = 0;
  for (auto _ : state) {
    const SPenLocus l = locusOf(i++);
    pen.render1chPen(&ch, {l.x, l.y, 1}, kRadius, 255);  // sets its own final put
    benchmark::ClobberMemory();
  }
  dabCounters(state, kRadius);
}
BENCHMARK(BM_V5PencilDab)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"chain", "wide"});

void BM_V5AirBrushDab(benchmark::State& state) {
  TStroke stroke;
  CPenRender5 pen(&stroke, false);
  SPenParam prm;
  initPenParam(prm, kRadius);
  pen.changePenParam(prm);
  SGradeMapParam g;
  initGradeMapParam(g);
  g.mapType = GMAP_ROUNDTOP;
  pen.changeGradeParam(g);
  pen.changeMode(PRMODE_Std, 255, -1, 0);
  SChain chain(stroke, state.range(0) != 0);
  const PenSurfaceScope scope(chain.surface());
  const WideForm form(state.range(1) != 0);
  TMTC img(kCanvas, kCanvas);
  img.fillAll(0xFFFFFFFFu);
  std::int64_t i = 0;
  for (auto _ : state) {
    const SPenLocus l = locusOf(i++);
    pen.render4chPen(&img, {l.x, l.y, 0.8f}, kRadius, 0xFF336699u);
    benchmark::ClobberMemory();
  }
  dabCounters(state, kRadius);
}
BENCHMARK(BM_V5AirBrushDab)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"chain", "wide"});

// ---- 2000-point strokes through the document ----

using TBenchOwner = vg::test::PenOwner;

constexpr Integer kStrokePaper = 1024;
constexpr int kStrokePoints = 2000;

// The thread's processor time in milliseconds: the worst point is not the time the thread
// waited for a processor on a loaded machine.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A zigzag over the paper, 1.5 px between points, pressure rising and falling.
SStrokeData strokePoint(int k) {
  const Single t = Single(k) * 1.5f;
  const Single run = Single(kStrokePaper - 240);
  const int leg = int(t / run);
  const Single u = t - Single(leg) * run;
  const Single x = 120 + (leg % 2 ? run - u : u);
  const Single y = 120 + Single(leg) * 90 + 20 * std::sin(t / 40);
  return {x, y, 0.3f + 0.6f * Single((k * 7) % 100) / 100};
}

// Arg 0: the paint level (2, 4, 5), arg 1: the diameter.
void BM_OlderStroke(benchmark::State& state) {
  const Integer level = Integer(state.range(0));
  const Single r = Single(state.range(1)) / 2;
  TBenchOwner owner;
  auto paper = std::make_unique<TPaper>(&owner, 64, 64, nullptr, 0, nullptr);
  paper->startPaintMode();
  paper->eventEditCreate("bench", paper->FlowImage(), kStrokePaper, kStrokePaper, 72, false, false);
  paper->switchPaintLevel(level == 2   ? PAINT_LEVEL_kX2
                          : level == 4 ? PAINT_LEVEL_kX4
                                       : PAINT_LEVEL_kX5);
  owner.stroke.m_drawLayer = 0;
  owner.stroke.SetDrawColor(0x3060A0u);
  SPenParam prm;
  initPenParam(prm, r);
  owner.pen.changePenParam(prm);
  owner.pen5.changePenParam(prm);
  if (level == 2) {
    owner.stroke.initPenSetting(DM_PEN);
    owner.stroke.SetDrawMode(DM_PEN);
    owner.stroke.SetPenWidth(2 * r);  // the classic pen width is its diameter
  }
  TFlowImage* flow = paper->FlowImage();
  TStroke* st = &owner.stroke;
  double worst = 0;
  int worstAt = 0;
  double end = 0;  // the stroke end (the whole box into the layer), reported apart
  for (auto _ : state) {
    for (int k = 0; k < kStrokePoints; ++k) {
      const SStrokeData d = strokePoint(k);
      const Single p = k == kStrokePoints - 1 ? 0.0f : d.p;
      const double t0 = threadMs();
      switch (level) {
        case 2:
          if (k == 0)
            paper->eventStrokeBegin2(flow, st, d.x, d.y, p, false);
          else
            paper->EventStrokeAdd2(flow, st, d.x, d.y, p, false, nullptr);
          break;
        case 4:
          if (k == 0)
            paper->eventStrokeBegin4(flow, st, d.x, d.y, p, false);
          else
            paper->eventStrokeAdd4(flow, st, d.x, d.y, p, false);
          break;
        default:
          if (k == 0)
            paper->eventStrokeBegin5(flow, st, d.x, d.y, p, false);
          else
            paper->eventStrokeAdd5(flow, st, d.x, d.y, p, false);
          break;
      }
      if (threadMs() - t0 > worst) {
        worst = threadMs() - t0;
        worstAt = k;
      }
    }
    sBox box;
    const double t0 = threadMs();
    if (level == 2)
      paper->EventStrokeEnd(flow, st, box, false);
    else if (level == 4)
      paper->eventStrokeEnd4(flow, st, box, false);
    else
      paper->eventStrokeEnd5(flow, st, box, false);
    end = std::max(end, threadMs() - t0);
  }
  state.counters["points/s"] =
      benchmark::Counter(double(state.iterations()) * kStrokePoints, benchmark::Counter::kIsRate);
  state.counters["worst_ms"] = worst;
  state.counters["worst_at"] = worstAt;
  state.counters["end_ms"] = end;
}
BENCHMARK(BM_OlderStroke)
    ->ArgsProduct({{2, 4, 5}, {20, 200}})
    ->ArgNames({"level", "diameter"})
    ->Unit(benchmark::kMillisecond);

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
  dabCounters(state, kRadius);
}
BENCHMARK(BM_ClassicBlurDab)->Arg(1)->Arg(8)->ArgName("window");

#ifdef VG_HAVE_LIBMYPAINT
constexpr int kMyPaintBatch = 16;

void BM_LibMyPaintDab32(benchmark::State& state) {
  const float hardness = float(state.range(0)) / 100.0f;
  MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kCanvas, kCanvas);
  MyPaintSurface* s = mypaint_fixed_tiled_surface_interface(surface);
  // libmypaint renders the dabs queued in one atomic section together, as a stroke queues them:
  // kMyPaintBatch dabs per section, each counted as one.
  std::int64_t i = 0;
  for (auto _ : state) {
    mypaint_surface_begin_atomic(s);
    for (int k = 0; k < kMyPaintBatch; ++k) {
      const SPenLocus l = locusOf(i++);
      mypaint_surface_draw_dab(s, l.x, l.y, kRadius, 0.4f, 0.6f, 0.2f, 0.8f, hardness, 1.0f, 1.0f,
                               0.0f, 0.0f, 0.0f);
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
    benchmark::DoNotOptimize(roi);
  }
  mypaint_surface_unref(s);
  state.counters["dabs/s"] =
      benchmark::Counter(double(state.iterations()) * kMyPaintBatch, benchmark::Counter::kIsRate);
  state.counters["px/s"] =
      benchmark::Counter(double(state.iterations()) * kMyPaintBatch * 3.14159 * kRadius * kRadius,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LibMyPaintDab32)->Arg(100)->Arg(50)->ArgName("hardness%");

// Before the OpenMP runtime of libmypaint starts.
const int kSingleThread = [] { return setenv("OMP_NUM_THREADS", "1", 0); }();
#endif

}  // namespace
