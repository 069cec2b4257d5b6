// A 2000-sample tablet stroke through the window's share of the pen road: each Qt tablet event
// converted to a sample, its stroke phase chosen as the routing step chooses it, and the sample
// sent along the stroke road into a document that only records the calls. The goal is the
// window's share of a 120 Hz tablet's budget: under 5 % of 2 ms per packet, reported as
// share_of_2ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "brush/stroke.h"
#include "drawwindow/penInput.h"
#include "view/strokePackets.h"

namespace vg {
namespace {

struct RecordingDocument final : IStrokeDocument {
  std::vector<TStrokePacket> calls;
  ePaintLevel paintLevel() const override { return PAINT_LEVEL_kX6; }
  Integer activeLayer() const override { return 0; }
  void strokeBeginOlder(TStroke*, Single, Single, Single) override {}
  void strokeAddOlder(TStroke*, Single, Single, Single) override {}
  void strokeEndOlder(TStroke*, sBox&) override {}
  void strokeBegin6(TStroke*, TStrokePacket& k) override { calls.push_back(k); }
  void strokeAdd6(TStroke*, TStrokePacket& k) override { calls.push_back(k); }
  void strokeEnd6(TStroke*, sBox& b) override { b = {0, 0, 1, 1}; }
  void lastUpdateBox(const TStroke*, sBox& b) const override { b = {0, 0, 8, 8}; }
  void setInterpolate(bool) override {}
  bool switchPaintLevel(Integer) override { return true; }
  void setBrushParam(const TBrushParam&) override {}
  void setBrushColor(sBGRA, sBGRA) override {}
};

struct Window final : IStrokeWindow {
  TStroke stroke;
  int shown = 0;
  TStroke* mainStroke() const override { return const_cast<TStroke*>(&stroke); }
  TPointF viewToPaper(TPointF p) const override { return {p.x * 0.5f + 3, p.y * 0.5f + 7}; }
  void showPaperBox(const sBox&) override { ++shown; }
  void startMerge(const sBox&) override {}
};

QGuiApplication& app() {
  static int argc = 1;
  static char arg0[] = "input_bench";
  static char* argv[] = {arg0, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

void BM_TabletStroke2000(benchmark::State& state) {
  app();
  QPointingDevice pen("pen", 42, QInputDevice::DeviceType::Stylus,
                      QPointingDevice::PointerType::Pen,
                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                          QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt,
                      1, 2);
  std::vector<std::unique_ptr<QTabletEvent>> events;
  for (int i = 0; i < 2000; ++i) {
    const QEvent::Type t = i == 0      ? QEvent::TabletPress
                           : i == 1999 ? QEvent::TabletRelease
                                       : QEvent::TabletMove;
    const QPointF pos(100 + i * 0.37, 200 + 40 * std::sin(i * 0.01));
    events.push_back(std::make_unique<QTabletEvent>(
        t, &pen, pos, pos, 0.2 + 0.6 * ((i % 100) / 100.0), 10.0, -20.0, 0, 0, 0, Qt::NoModifier,
        Qt::LeftButton, Qt::LeftButton));
  }
  RecordingDocument doc;
  Window win;
  bool stroking = false;
  TStrokePackets road(win, stroking);
  road.setDocument(&doc);
  road.setPressureGamma(1.4f);
  doc.calls.reserve(4096);
  for (auto _ : state) {
    doc.calls.clear();
    bool down = false;
    for (const auto& e : events) {
      const TNormalizePacket p = tabletPacket(*e, false);
      // The routing step's choice of phase.
      if (e->type() != QEvent::TabletRelease && p.NPressure > 0) {
        road.AddPacket(p, down ? siStroking : siBeginStroke, false);
        down = true;
      } else if (down) {
        road.AddPacket(p, siEndStroke, false);
        down = false;
      }
    }
    benchmark::DoNotOptimize(doc.calls.data());
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.counters["share_of_2ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 2000 * 0.002,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TabletStroke2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vg
