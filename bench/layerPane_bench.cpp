// The layer pane over a document of 10,000 layers with 5,000 of them selected: the whole pane
// refreshed from the window (UpdateLayerView: the controls read back and the list redrawn and
// painted offscreen) and one live opacity step of a drag (the selected layers take the new
// opacity unrecorded and a merge is asked for). Goal: each within a 16 ms frame; the 99th
// percentile is reported as the counter p99_ms and its share of the frame as frame_ratio; the
// thread's processor time per frame as cpu_p50_ms and cpu_p99_ms (the machine is shared).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "roundTiming.h"
#include "document/paper.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "layers/layerMngr.h"
#include "rulers/rulerMngr.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/toolForm.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace {

using namespace vg;

constexpr Integer kLayers = 10000;
constexpr double kFrameMs = 16.0;

void ensurePaneApp() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "layerPane_bench";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
  ui::SetThemeColor32();
  ui::CreateAppearanceManager();
  ui::CreateGlyphManager();
  installRulerListFactory();
}

// The palette with its layer pane shown, and a window of 10,000 small layers, every other
// one selected, attached to it.
struct TPaneBench {
  std::unique_ptr<QWidget> owner;
  TToolForm* form = nullptr;
  std::unique_ptr<TDrawWindow> window;
  TPaneBench() {
    ensurePaneApp();
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), nullptr, 96);
    form->InitFirstTime();
    TkXDockView* pane = form->View(pvLayer);
    pane->setParent(owner.get());
    pane->setGeometry(0, 0, 220, 600);
    SDrawWindowLinks links;
    links.palette = form;
    window = std::make_unique<TDrawWindow>(links);
    window->input().setPalette(form);
    window->CreateNewPaper("bench", 64, 48, 72, false, false);
    window->StopMergeThread();
    TPaper& p = *window->Paper();
    p.__getLayerMngr()->setLayerLimit(kLayers + 10);
    while (p.getLayerCount() < kLayers) {
      const Integer at = p.getLayerCount();
      p.CreateLayer(at, 16, 16, LM_STD, 255, true);
    }
    p.EventLayerActive(p.FlowImage(), 0, emLayerImage);
    for (Integer i = 0; i < kLayers; i += 2) p.selectLayer(i);
    form->SetWindow(window.get());
  }
  ~TPaneBench() {
    form->SetWindow(nullptr);
    window->StopMergeThread();
    form->View(pvLayer)->setParent(nullptr);
    window.reset();
    destroyToolForm(form);
  }
};

TPaneBench& paneBench() {
  static TPaneBench b;
  return b;
}

void BM_LayerPaneUpdate(benchmark::State& state) {
  TPaneBench& b = paneBench();
  QImage target(220, 600, QImage::Format_ARGB32);
  vgbench::FrameTimes times;
  vgbench::mark("start");
  for (auto _ : state) {
    times.start();
    b.form->UpdateLayerView();
    b.form->View(pvLayer)->render(&target);
    times.stop();
  }
  vgbench::mark("end");
  state.counters["frame_ratio"] = times.report(state) / kFrameMs;
}

// The list alone redrawn and painted, for comparison with the whole refresh.
void BM_LayerPaneListOnly(benchmark::State& state) {
  TPaneBench& b = paneBench();
  QImage target(220, 600, QImage::Format_ARGB32);
  vgbench::FrameTimes times;
  for (auto _ : state) {
    times.start();
    b.form->LayerList()->DrawItems(true);
    b.form->View(pvLayer)->render(&target);
    times.stop();
  }
  state.counters["frame_ratio"] = times.report(state) / kFrameMs;
}

void BM_LayerPaneOpacityStep(benchmark::State& state) {
  TPaneBench& b = paneBench();
  b.form->LayerDensityStart();
  vgbench::FrameTimes times;
  Integer k = 0;
  for (auto _ : state) {
    const Single value = (k++ % 2) != 0 ? 40.0f : 60.0f;
    times.start();
    b.form->NumLyrDens.SetValue(value);
    times.stop();
  }
  b.form->LayerDensityEnd();
  state.counters["frame_ratio"] = times.report(state) / kFrameMs;
}

}  // namespace

BENCHMARK(BM_LayerPaneUpdate)->Iterations(500);
BENCHMARK(BM_LayerPaneListOnly)->Iterations(500);
BENCHMARK(BM_LayerPaneOpacityStep)->Iterations(500);
