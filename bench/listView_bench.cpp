// The owner-drawn list: scroll steps of a 210 x 600 list in lvIconS, lvListM and lvText, each
// SetScrollPosition + DrawItems + a paint into an offscreen image, one row and one page at a
// time; beside it a QListView over a QStringListModel of the same names, scrolled and rendered
// alike. Goals: every step's 99th percentile within a 16 ms frame, and the cost independent of
// the item count (only visible rows are drawn): 10,000 items against one view's worth (and 10).
// Counters: p99_ms and median_ms of the steps in thread processor time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <time.h>

#include <algorithm>
#include <vector>

#include "ui/appearanceManager.h"
#include "ui/listView.h"
#include "ui/theme.h"

namespace {

using namespace vg;
using namespace vg::ui;

void ensureApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "listView_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
    SetThemeColor32();
    CreateAppearanceManager();
  }
}

QString nameOf(Integer i) { return QStringLiteral("Preset %1").arg(i); }

// Items with a name and a solid preview.
class TBenchListView : public TkXListView {
 public:
  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  explicit TBenchListView(Integer count) : FCount(count) {}
  Integer GetItemCount() const override { return FCount; }
  TListViewItemTypes GetItemType(Integer) const override { return {}; }
  QString GetItemName(Integer AIndex) const override { return nameOf(AIndex); }
  void DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       TListViewItemStatus) override {
    const TColor32 c = MakeColor32(Byte(AIndex * 37), Byte(AIndex * 11), Byte(AIndex * 5), 255);
    AImage.FillRectangle(ARect, c, BlendCopy, BlendCopy);
  }
  bool CanDropItem(Integer, Integer, bool) const override { return false; }
  bool CanMoveItem(Integer, Integer, bool) const override { return false; }
  bool CreateItem(bool) override { return false; }
  bool CreateItem(CPenShapeObj*, bool) override { return false; }
  bool DeleteItem(Integer, bool) override { return false; }
  bool DuplicateItem(TkXListView*, Integer, Integer, bool) override { return false; }

 private:
  Integer FCount;
};

// The thread's processor time in milliseconds: steady under a loaded machine, where wall time
// measures the other processes.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void report(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["median_ms"] = ms[ms.size() / 2];
}

enum Count : int { kMany = 10000, kFew = 10, kOneView = -1 };

// Args: layout, items (kOneView: as many as one view shows), step (0 a row, 1 a page).
void BM_ListViewScroll(benchmark::State& state) {
  ensureApp();
  const auto type = TListViewType(state.range(0));
  Integer count = Integer(state.range(1));
  if (count == kOneView) {
    TBenchListView probe(1);
    probe.SetSupportType(TListViewTypes::FromBits(1023));
    probe.SetBounds(0, 0, 210, 600);
    probe.SetListType(type);
    count = probe.GetColumnCount() * probe.GetRowCount();
  }
  TBenchListView v(count);
  v.SetSupportType(TListViewTypes::FromBits(1023));
  v.SetSupportCommand({lvcSelect});
  v.SetBounds(0, 0, 210, 600);
  v.SetListType(type);
  QImage target(210, 600, QImage::Format_ARGB32_Premultiplied);
  const Integer step = state.range(2) == 0 ? 1 : v.GetRowCount();
  const Integer last = std::max(v.GetScrollMax() + 1 - v.GetRowCount(), 0);
  Integer pos = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const double t0 = threadMs();
    pos = pos + step > last ? 0 : pos + step;
    v.SetScrollPosition(pos);
    v.DrawItems(true);
    v.render(&target);
    ms.push_back(threadMs() - t0);
    benchmark::DoNotOptimize(target.constBits());
  }
  state.counters["items"] = count;
  report(state, ms);
}

// The peer: a QListView of the same names in a 210 x 600 view, scrolled by a row (its single
// step) or a page and rendered into an image.
void BM_QListViewScroll(benchmark::State& state) {
  ensureApp();
  const Integer count = Integer(state.range(0));
  QStringList names;
  for (Integer i = 0; i < count; ++i) names << nameOf(i);
  QStringListModel model(names);
  QListView view;
  view.setModel(&model);
  view.setUniformItemSizes(true);
  view.resize(210, 600);
  QImage target(210, 600, QImage::Format_ARGB32_Premultiplied);
  view.render(&target);  // lays the items out
  QScrollBar* bar = view.verticalScrollBar();
  const int step = state.range(1) == 0 ? bar->singleStep() : bar->pageStep();
  std::vector<double> ms;
  for (auto _ : state) {
    const double t0 = threadMs();
    const int next = bar->value() + step > bar->maximum() ? 0 : bar->value() + step;
    bar->setValue(next);
    view.render(&target);
    ms.push_back(threadMs() - t0);
    benchmark::DoNotOptimize(target.constBits());
  }
  report(state, ms);
}

void layouts(benchmark::internal::Benchmark* b) {
  for (int type : {lvIconS, lvListM, lvText}) {
    for (int items : {kMany, kOneView, kFew}) {
      for (int step : {0, 1}) b->Args({type, items, step});
    }
  }
}

BENCHMARK(BM_ListViewScroll)->Apply(layouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QListViewScroll)
    ->Args({kMany, 0})
    ->Args({kMany, 1})
    ->Args({kFew, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
