// The main window's idle pass of the command gates (the update handler of every action, the
// layer, selection and filter commands among them, each taking the window's state), at 100 and
// 10000 layers with sets, layer masks and saved selections, against the 10 ms update period;
// and the hook's work per tablet event against one interval of a 120 Hz pen. Reported as
// ratios: the pass should stay under 0.1 of its period, a tablet event under 0.01 of its
// interval.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdlib>

#include "profile/appProfile.h"
#include "app/inputRouting.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "document/paper.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"

namespace {

using namespace vg;
using namespace vg::app;

QApplication& app() {
  static QTemporaryDir cfg;
  static int argc = 1;
  static char name[] = "gates_bench";
  static char* argv[] = {name, nullptr};
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("XDG_CONFIG_HOME", qPrintable(cfg.path()), 1);
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

struct Fixture {
  std::unique_ptr<TMainForm> form;
  explicit Fixture(Integer layers) {
    app();
    form = std::make_unique<TMainForm>();
    form->doFirstActivate();
    form->createNewDocument(256, 256, 72, false, true, QStringLiteral("bench"));
    TPaper* p = form->AC()->Paper();
    for (Integer i = 1; i < layers; ++i)
      p->__getLayerMngr()->addLayer(256, 256, LM_STD, false, 255, true);
    // A layer mask on every tenth layer, a set every hundred layers, a few saved selections;
    // the active layer in the middle of the stack, with a mask.
    for (Integer i = 0; i < layers; i += 10) p->getLayer(i)->CreateLayerMask(lmReveal);
    for (Integer i = layers - 1; i > 0; i -= 100)
      p->eventLayersetCreate(i, LM_PASSTHROUGH, "set", false);
    p->EventLayerActive(p->getActiveFlow(), p->getLayerCount() / 2, emLayerImage);
    for (Integer i = 0; i < 4; ++i)
      p->eventSelectInsert(p->getActiveFlow(), p->ActiveLayer(), -1, false);
  }
};

void BM_GatesIdlePass(benchmark::State& state) {
  Fixture f(Integer(state.range(0)));
  for (auto _ : state) f.form->actions().updateAll();
  state.counters["pass_over_period"] = benchmark::Counter(
      0.010, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GatesIdlePass)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TabletEventFilter(benchmark::State& state) {
  Fixture f(1);
  f.form->show();
  TDrawWindow* w = f.form->AC();
  const QPointF screen = w->widget()->mapToGlobal(QPointF(10, 10));
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), screen, Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  bool stroking = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.form->input().routeEvent(w->widget(), &move));
    SPenPacketState s;
    s.pressed = true;
    s.forWindow = f.form->input().isPacketForWindow(w, screen);
    benchmark::DoNotOptimize(routePenPacket(s, stroking));
  }
  state.counters["event_over_120Hz"] = benchmark::Counter(
      1.0 / 120.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TabletEventFilter)->Unit(benchmark::kMicrosecond);

}  // namespace
