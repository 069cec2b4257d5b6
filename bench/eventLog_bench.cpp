// The event log of a replay: 10^6 appends of a recorded mix (stroke runs of 200, two codes
// alternating, long runs of one other code, hidden codes between) into a shown 210 x 300 log of
// capacity 50, each followed by the event pump the replay runs (which paints what changed);
// beside it a QListView over a QStringListModel given the same folded entries. Goals: an append
// without a paint under 1 us; a paint of the log within 1 ms; the whole run within 2x of the
// QListView's. Times are the thread's processor time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStringListModel>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "drawwindow/eventListView.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace {

using namespace vg;

void ensureApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "eventLog_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
    ui::SetThemeColor32();
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int kAppends = 1000000;

// The recorded mix, in blocks of 600: 200 strokes, 100 of two codes alternating, 300 of one
// other code; every seventh event a hidden one (layer activation or undo).
const std::vector<TEventCode>& mix() {
  static const std::vector<TEventCode> codes = [] {
    std::vector<TEventCode> v;
    v.reserve(kAppends);
    for (int i = 0; v.size() < std::size_t(kAppends); ++i) {
      const int k = i % 600;
      TEventCode c = ecLayer_Draw_Stroke;
      if (k >= 200 && k < 300) c = k % 2 ? ecLayer_Property_Name : ecLayer_Property_Visibility;
      if (k >= 300) c = ecLayer_Property_Blend_Opacity;
      if (v.size() % 7 == 6) c = v.size() % 2 ? ecLayer_Property_Activate : ecEvent_Undo;
      v.push_back(c);
    }
    return v;
  }();
  return codes;
}

// Counts the redraws of the rows, so that appends that painted can be told apart.
class TCountingLog : public TEventListView {
 public:
  void DrawItemsNormal() override {
    ++redraws;
    TEventListView::DrawItemsNormal();
  }
  long redraws = 0;
};

struct ShownLog {
  ShownLog() {
    log.SetBounds(0, 0, 210, 300);
    log.SetCapacity(50);
    log.SetCanAppend(true);
    log.show();
    QApplication::processEvents();
  }
  TCountingLog log;
};

// Appends alone, without the event pump, over the mix; counters: the median time of an append
// that drew nothing (a stroke run between its tenths, a hidden code) and of one that redrew, in
// wall time per call (the thread clock costs more than such an append).
void BM_EventLogAppend(benchmark::State& state) {
  ensureApp();
  ShownLog s;
  const auto& codes = mix();
  std::size_t at = 0;
  std::vector<double> quiet, drawing;
  for (auto _ : state) {
    const long before = s.log.redraws;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(s.log.AppendItem(codes[at]));
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    (s.log.redraws == before ? quiet : drawing).push_back(ns);
    if (++at == codes.size()) at = 0;
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (!quiet.empty()) state.counters["quiet_median_ns"] = median(quiet);
  if (!drawing.empty()) state.counters["drawing_median_us"] = median(drawing) / 1000;
  state.counters["quiet_share"] = double(quiet.size()) / double(quiet.size() + drawing.size());
}

// One paint of the shown log with its rows drawn (a full redraw and the copy to the window).
void BM_EventLogPaint(benchmark::State& state) {
  ensureApp();
  ShownLog s;
  for (TEventCode c : mix()) {
    s.log.AppendItem(c);
    if (s.log.GetItemCount() == 50) break;
  }
  QImage target(210, 300, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const double t0 = threadSeconds();
    s.log.DrawItems(true);
    s.log.render(&target);
    state.SetIterationTime(threadSeconds() - t0);
  }
}

// The whole run: every append followed by the event pump.
void BM_EventLogRun(benchmark::State& state) {
  ensureApp();
  for (auto _ : state) {
    ShownLog s;
    const double t0 = threadSeconds();
    for (TEventCode c : mix()) {
      s.log.AppendItem(c);
      QCoreApplication::processEvents();
    }
    state.SetIterationTime(threadSeconds() - t0);
  }
}

// The peer: the same folded entries in a QStringListModel shown by a QListView.
void BM_QListViewRun(benchmark::State& state) {
  ensureApp();
  for (auto _ : state) {
    QStringListModel model;
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.resize(210, 300);
    view.show();
    QApplication::processEvents();
    const double t0 = threadSeconds();
    TEventCode last = ecNop;
    int count = 0;
    for (TEventCode c : mix()) {
      if (c == ecLayer_Property_Activate || c == ecEvent_Undo) {
        QCoreApplication::processEvents();
        continue;
      }
      const QString name = QString::fromStdU16String(std::u16string(getEventCodeName(c)));
      if (c == last) {
        ++count;
        if (c != ecLayer_Draw_Stroke || count % 10 == 0) {
          const QModelIndex row = model.index(model.rowCount() - 1);
          model.setData(row, name + QStringLiteral(" \u00D7 ") + QString::number(count));
          view.scrollTo(row);
        }
      } else {
        if (model.rowCount() >= 50) model.removeRows(0, 1);
        model.insertRows(model.rowCount(), 1);
        const QModelIndex row = model.index(model.rowCount() - 1);
        model.setData(row, name);
        view.setCurrentIndex(row);
        last = c;
        count = 1;
      }
      QCoreApplication::processEvents();
    }
    state.SetIterationTime(threadSeconds() - t0);
  }
}

BENCHMARK(BM_EventLogAppend)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EventLogPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventLogRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QListViewRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
