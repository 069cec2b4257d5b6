// The layer list over 10,000 layers (sets nested four deep, every other set collapsed, half
// the layers selected) in a 210 x 600 list, in lvListM and lvText: a row scroll, a page scroll
// and a repaint after a visibility change, each redrawing the rows and painting the list
// offscreen, and a drag over the rows (each move repaints the shown list at once, through its
// window's backing store, as in the program); beside it a QListView of 10,000 names scrolled a row
// and a page. Goals: a scroll or repaint within a 16 ms frame at the 99th percentile, a drag move
// within 8.3 ms. The 99th percentile of the wall time is reported as the counter p99_ms, that of
// the thread's processor time as cpu_p99_ms (the machine is shared: a frame's wall time includes
// the time other processes held the core).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "roundTiming.h"
#include "document/paper.h"
#include "drawwindow/drawWindow.h"
#include "layers/layerMngr.h"
#include "rulers/rulerMngr.h"
#include "toolpalette/layerListView.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace {

using namespace vg;

void ensureListApp() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "layerList_bench";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
  ui::SetThemeColor32();
  ui::CreateAppearanceManager();
  ui::CreateGlyphManager();
  installRulerListFactory();
}

constexpr Integer kLayers = 10000;

// The window and its document of 10,000 entries: blocks of 25 entries, each a set holding a
// set holding a set holding a set of layers (eight set entries, 17 layers), every other
// block's outer set collapsed; every other layer selected.
struct TBenchDoc {
  std::unique_ptr<TDrawWindow> window;
  TBenchDoc() {
    ensureListApp();
    window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
    window->CreateNewPaper("bench", 64, 48, 72, false, false);
    window->StopMergeThread();
    TPaper& p = *window->Paper();
    CLayerMngr& lm = *p.__getLayerMngr();
    lm.setLayerLimit(kLayers + 10);
    Integer block = 0;
    while (p.getLayerCount() + 25 <= kLayers) {
      const Integer base = p.getLayerCount();
      for (Integer d = 0; d < 4; ++d) lm.InsertLayerSet(base + d, LM_PASSTHROUGH, "set", 255, true);
      // The innermost set's end sits at base + 4.
      for (Integer k = 0; k < 17; ++k) {
        const Integer at = base + 4 + k;
        p.CreateLayer(at, 16, 16, LM_STD, 255, true);
        p.getLayer(at)->setCaption("layer " + std::to_string(at));
      }
      if (block % 2 == 1) p.eventLayersetExpand(p.getLayerCount() - 1);
      ++block;
    }
    p.EventLayerActive(p.FlowImage(), 4, emLayerImage);
    for (Integer i = 0; i < p.getLayerCount(); i += 2) p.selectLayer(i);
  }
};

TBenchDoc& benchDoc() {
  static TBenchDoc d;
  return d;
}

// The rows redrawn (AForce) or drawn when the list asks for it, and the list painted offscreen.
void paintList(ui::TkXListView& list, QImage& target, bool AForce) {
  list.DrawItems(AForce);
  list.render(&target);
}

void runList(benchmark::State& state, ui::TListViewType type, int what) {
  TBenchDoc& doc = benchDoc();
  TLayerListView list;
  list.SetSupportCommand({ui::lvcSelect, ui::lvcMove, ui::lvcDrag, ui::lvcDrop});
  list.SetBounds(0, 0, 210, 600);
  list.SetListType(type);
  list.Attach(doc.window.get());
  // Shown, as in the program: a drag move repaints the list at once (through the window's
  // backing store), which a hidden widget skips.
  list.show();
  QCoreApplication::processEvents();
  QImage target(210, 600, QImage::Format_ARGB32);
  vgbench::FrameTimes times;
  const Integer rows = list.GetRowCount(), count = list.GetItemCount();
  Integer pos = 0;
  bool accept = false;
  if (what == 3) {
    list.DragOver(&list, 100, 300, ui::dsDragEnter, accept);
  }
  vgbench::mark("start");
  for (auto _ : state) {
    times.start();
    switch (what) {
      case 0:  // a row scroll
        pos = (pos + 1) % std::max(count - rows, 1);
        list.SetScrollPosition(pos);
        paintList(list, target, false);
        break;
      case 1:  // a page scroll
        pos = (pos + rows) % std::max(count - rows, 1);
        list.SetScrollPosition(pos);
        paintList(list, target, false);
        break;
      case 2: {  // a visibility change, then the repaint
        CLayerData* ld = doc.window->Paper()->getLayer(5);
        ld->setVisible(!ld->Visible());
        paintList(list, target, true);
        break;
      }
      default:  // a drag move over the rows
        pos = (pos + 7) % 560;
        list.DragOver(&list, 100, 20 + pos, ui::dsDragMove, accept);
        break;
    }
    times.stop();
  }
  vgbench::mark("end");
  times.report(state);
  list.Detach();
}

void BM_LayerListRowScroll(benchmark::State& s) { runList(s, ui::TListViewType(s.range(0)), 0); }
void BM_LayerListPageScroll(benchmark::State& s) { runList(s, ui::TListViewType(s.range(0)), 1); }
void BM_LayerListVisibilityRepaint(benchmark::State& s) {
  runList(s, ui::TListViewType(s.range(0)), 2);
}
void BM_LayerListDragMove(benchmark::State& s) { runList(s, ui::TListViewType(s.range(0)), 3); }

void BM_QListViewScroll(benchmark::State& state) {
  ensureListApp();
  QStringList names;
  for (Integer i = 0; i < kLayers; ++i) names << QStringLiteral("layer %1").arg(i);
  QStringListModel model(names);
  QListView view;
  view.setModel(&model);
  view.resize(210, 600);
  view.show();
  QImage target(210, 600, QImage::Format_ARGB32);
  QScrollBar* bar = view.verticalScrollBar();
  const int step = state.range(0) != 0 ? bar->pageStep() : bar->singleStep();
  vgbench::FrameTimes times;
  int pos = 0;
  for (auto _ : state) {
    times.start();
    pos = (pos + step) % std::max(bar->maximum(), 1);
    bar->setValue(pos);
    view.render(&target);
    times.stop();
  }
  times.report(state);
}

}  // namespace

BENCHMARK(BM_LayerListRowScroll)->Arg(ui::lvListM)->Arg(ui::lvText)->Iterations(1000);
BENCHMARK(BM_LayerListPageScroll)->Arg(ui::lvListM)->Arg(ui::lvText)->Iterations(1000);
BENCHMARK(BM_LayerListVisibilityRepaint)->Arg(ui::lvListM)->Arg(ui::lvText)->Iterations(1000);
BENCHMARK(BM_LayerListDragMove)->Arg(ui::lvListM)->Arg(ui::lvText)->Iterations(1000);
BENCHMARK(BM_QListViewScroll)->Arg(0)->Arg(1)->Iterations(1000);
