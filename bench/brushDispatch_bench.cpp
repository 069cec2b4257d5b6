// The palette's brush dispatch against a window's document: DispatchPaintParam with a round nib
// and with a 512 x 512 image nib (the settings written into the stroke, the engine records, the
// nib and the window's version-6 brush), and one move of the option pane's size slider (the
// edit written into the working settings, the frames shown again with their previews, the
// brush dispatched). Goals: a dispatch within an eighth of a 120 Hz pen interval (1 ms), a
// slider move within a 16 ms frame; the counters goal_ratio give the mean time over the goal.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <memory>
#include <string>

#include "paletteBenchApp.h"
#include "core/channel.h"
#include "document/paper.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "materialui/penMethodListView.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/toolForm.h"

namespace {

using namespace vg;

struct TDispatchBench : vgbench::PaletteWindow {
  explicit TDispatchBench(bool imageNib, Integer level = PAINT_LEVEL_kX6) : PaletteWindow(1000) {
    form->SetWindow(window.get());
    window->Paper()->switchPaintLevel(level);
    if (imageNib) {
      TChannel nib(512, 512);
      nib.fillBox(128, 128, 256, 256, 200);
      form->DrpPenMtd()->SetAliasParam(ppShapeImage, &nib);
    }
  }
};

using Clock = std::chrono::steady_clock;

// The mean wall time of one iteration over the goal.
void reportGoal(benchmark::State& state, Clock::duration spent, double goalMs) {
  const double ms = std::chrono::duration<double, std::milli>(spent).count();
  state.counters["goal_ratio"] = ms / double(state.iterations()) / goalMs;
}

// Arguments: the nib (0 round, 1 image) and the document's paint level (6, 5, 4).
void BM_DispatchPaintParam(benchmark::State& state) {
  const Integer level = state.range(1) == 6   ? PAINT_LEVEL_kX6
                        : state.range(1) == 5 ? PAINT_LEVEL_kX5
                                              : PAINT_LEVEL_kX4;
  TDispatchBench b(state.range(0) != 0, level);
  const Clock::time_point t0 = Clock::now();
  for (auto _ : state) b.form->DispatchPaintParam();
  reportGoal(state, Clock::now() - t0, 1.0);
  state.SetLabel(std::string(state.range(0) != 0 ? "512x512 image nib" : "round nib") + " kX" +
                 std::to_string(state.range(1)));
}
BENCHMARK(BM_DispatchPaintParam)->ArgsProduct({{0, 1}, {6, 5, 4}})->Unit(benchmark::kMicrosecond);

void BM_SizeSliderMove(benchmark::State& state) {
  TDispatchBench b(state.range(0) != 0);
  ui::TNumMngr& size = *b.form->FrameOptBrush()->FrameOptBrush->Size().num;
  Single v = 20;
  const Clock::time_point t0 = Clock::now();
  for (auto _ : state) {
    v = v == 20 ? 24 : 20;
    size.SetValue(v);
  }
  reportGoal(state, Clock::now() - t0, 16.0);
  state.SetLabel(state.range(0) != 0 ? "512x512 image nib" : "round nib");
}
BENCHMARK(BM_SizeSliderMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
