// The preset editors' interactive steps, each one frame: a tone slider step (ValueChange: the
// candidate rebuilt, the preview drawn) at line spacing 4 and 128; a stop drag step of the
// gradient editor (the stops written into the working gradient with GetColorSlotGroup, the
// preview drawn) with 2 and 200 stops; a brush frame change with its stroke preview. The goal
// is each within a 16 ms frame: the 99th percentile ("p99_ms") beside the mean ("ms").
//   build/bench/presetEditors_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <vector>

#include "materials/builtinIcons.h"
#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/toneMngr.h"
#include "materialui/brushEditorForm.h"
#include "materialui/gradEditorForm.h"
#include "materialui/penMtdEditorFrame.h"
#include "materialui/toneEditorForm.h"
#include "ui/appearanceManager.h"
#include "ui/brushStrokePreview.h"
#include "ui/glyphManager.h"
#include "ui/gradientEdit.h"
#include "ui/presetPreview.h"
#include "ui/theme.h"

namespace {

using namespace vg;
using namespace vg::ui;

void editorBenchApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "presetEditors_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
    SetThemeColor32();
    CreateAppearanceManager();
    CreateGlyphManager();
    setBuiltinIconStore(&builtinIconStore());
  }
}

// Times each iteration's step (which draws into frame) and reports the mean and the 99th
// percentile in milliseconds.
template <class Step>
void timeFrames(benchmark::State& state, QWidget& shown, Step step) {
  QImage frame(shown.size(), QImage::Format_ARGB32);
  std::vector<double> ms;
  int i = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    step(i++);
    shown.render(&frame);
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(frame.constBits());
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  state.counters["ms"] = ms.empty() ? 0 : sum / double(ms.size());
  state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_ToneSliderStep(benchmark::State& state) {
  editorBenchApp();
  CToneMngr set;
  set.makeDefault();
  set.setCurPat(0);
  TFormToneEditor f(nullptr, &set);
  f.show();
  f.BtnShapeRemoveClick();  // a generated tone
  f.LineWidth.SetValue(Single(state.range(0)));
  timeFrames(state, *f.Preview(), [&](int i) { f.Density.SetValue(Single(20 + i % 2)); });
}
BENCHMARK(BM_ToneSliderStep)->Arg(4)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_StopDragStep(benchmark::State& state) {
  editorBenchApp();
  CGradMngr set;
  set.appendGrad(0xFF000000u, 0xFFFFFFFFu);
  set.setCurGrad(0);
  TFormGradEditor f(nullptr, &set);
  f.show();
  TGradientEdit& e = *f.GradEdit();
  const Integer stops = Integer(state.range(0));
  for (Integer k = 1; k < stops - 1; ++k) e.AddPosition(Single(k) / Single(stops - 1), false);
  const Integer dragged = stops > 2 ? stops / 2 : 1;
  if (stops > 2) e.SetSelectIndex(dragged);
  Single lo = 0, hi = 1;
  e.GetRange(lo, hi, dragged);
  timeFrames(state, *f.Preview(), [&](int i) {
    if (stops > 2) e.SetPosition(i % 2 != 0 ? lo + (hi - lo) / 3 : hi - (hi - lo) / 3, dragged);
    f.ValueChange(&e);
  });
}
BENCHMARK(BM_StopDragStep)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_BrushFrameChange(benchmark::State& state) {
  editorBenchApp();
  CPenMethodMngr brushes;
  brushes.makeDefault();
  brushes.setCurIndex(0);
  CPenShapeMngr nibs;
  TPaintParam working;
  working.Read(brushes.getCurObj(), false);
  TFormBrushEditor f(nullptr, &brushes, &nibs, working);
  f.SetEditorType(beEditPenMtd);
  f.show();
  timeFrames(state, *f.StrokePreview(),
             [&](int i) { f.GrpPenMtd->Density.SetValue(Single(60 + i % 2)); });
}
BENCHMARK(BM_BrushFrameChange)->Unit(benchmark::kMillisecond);

}  // namespace
