// The material lists at their heaviest: 500 brush presets in large icons, 300 gradients and 300
// tones in the large list, each scrolled by a page and drawn again (DrawItems, then the paint of
// the whole control into an image). Every iteration is one frame; the goal is the 99th
// percentile within a 16 ms frame ("p99_ms", beside the mean "ms").
//   build/bench/presetLists_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/toneMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/toneListView.h"
#include "ui/appearanceManager.h"
#include "ui/theme.h"

namespace {

using namespace vg;
using namespace vg::ui;

void benchApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "presetLists_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
    SetThemeColor32();
    CreateAppearanceManager();
  }
}

// Scrolls the list down a page at a time (back to the top at the end) and draws each frame.
void runFrames(benchmark::State& state, TkXListView& list) {
  list.SetSupportCommand({lvcSelect});
  list.SetBounds(0, 0, 260, 420);
  list.show();
  list.SelectItem(0, true);
  QImage frame(list.size(), QImage::Format_ARGB32);
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Integer next = list.GetScrollPosition() + list.GetScrollPageSize();
    if (next > list.GetScrollMax() + 1 - list.GetScrollPageSize()) next = 0;
    list.SetScrollPosition(next);
    list.DrawItems(true);
    list.render(&frame);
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

void BM_BrushIconsLarge(benchmark::State& state) {
  benchApp();
  CPenMethodMngr set;
  set.makeDefault();
  const Integer base = set.count();
  for (Integer i = base; i < 500; ++i) set.appendMethodDup(set.getObj(i % base));
  TPenMethodListView list;
  list.SetListType(lvIconL);
  list.Attach(&set, nullptr);
  runFrames(state, list);
}
BENCHMARK(BM_BrushIconsLarge)->Unit(benchmark::kMillisecond);

void BM_GradientsListLarge(benchmark::State& state) {
  benchApp();
  CGradMngr set;
  set.makeDefault();
  const Integer base = set.count();
  for (Integer i = base; i < 300; ++i) set.duplicateGrad(i % base);
  set.setCurGrad(0);
  TGradientListView list;
  list.SetListType(lvListL);
  list.Attach(&set);
  runFrames(state, list);
}
BENCHMARK(BM_GradientsListLarge)->Unit(benchmark::kMillisecond);

void BM_TonesListLarge(benchmark::State& state) {
  benchApp();
  CToneMngr set;
  set.makeDefault();
  for (Integer i = set.count(); i < 300; ++i) {
    set.appendPattern(Single(32 + i % 5 * 8), Single(32 + i % 5 * 8), Single(4 + i % 7), 1.5f);
  }
  set.setCurPat(0);
  TToneListView list;
  list.SetListType(lvListL);
  list.Attach(&set);
  runFrames(state, list);
}
BENCHMARK(BM_TonesListLarge)->Unit(benchmark::kMillisecond);

}  // namespace
