// One drag step of the move tool on a 10-layer 4096 x 4096 document (half of each layer's
// blocks committed, half uniform) shown 1920 x 1080 at 100 % and at 50 %: every layer put at
// the new offset (moveLayerView), the view recomposited and rendered, then composed and copied
// to the canvas (displayClientView). Each step is timed alone; the counters give the mean and
// the 99th percentile in milliseconds. Beside it, when pixman is installed, pixman's OVER of
// the same ten layers' view pixels (ten 1920 x 1080 composites). Goals: the 99th percentile
// within a 16 ms frame; at least half of pixman's rate.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/compositeBands.h"
#include "document/paper.h"
#include "drawwindow/dragTools.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "halfFilledLayer.h"
#include "layers/layerData.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSize = 4096;
constexpr Integer kLayers = 10;
const QSize kClient(1920, 1080);

std::unique_ptr<TPaper> moveDocument() {
  auto paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
  paper->eventEditCreate("move", paper->FlowImage(), kSize, kSize, 350, false, false);
  uint32_t seed = 0;
  vgbench::fillHalfLayer(paper->getLayer(0), seed++);
  const TLayerMode modes[] = {LM_STD, LM_MUL, LM_SCR, LM_OVLY};
  for (Integer i = 1; i < kLayers; ++i) {
    const Integer at =
        paper->CreateLayer(paper->getLayerCount(), kSize, kSize, modes[i % 4], 220, true);
    vgbench::fillHalfLayer(paper->getLayer(at), seed++);
  }
  paper->makeMergedImage();
  return paper;
}

struct MoveRig {
  std::unique_ptr<TDrawWindow> window;
  QImage canvas{kClient, QImage::Format_ARGB32};
  MoveRig() {
    if (QApplication::instance() == nullptr) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char arg0[] = "moveTool_bench";
      static char* argv[] = {arg0, nullptr};
      new QApplication(argc, argv);
    }
    SDrawWindowLinks links;
    links.profile.showScrollBar = false;
    links.profile.useZoomAntialias = true;
    window = std::make_unique<TDrawWindow>(links);
    window->resize(kClient.width() + 8, kClient.height() + 30);
    window->show();
    window->AttachPaper(moveDocument());
    window->updateViewport();
  }
};

MoveRig& moveRig() {
  static MoveRig r;
  return r;
}

void moveTimed(benchmark::State& state, const std::function<void(Integer)>& work) {
  std::vector<double> ms;
  ms.reserve(4096);
  Integer step = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    work(step++);
    const auto t1 = std::chrono::steady_clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    ms.push_back(s * 1e3);
  }
  if (ms.empty()) return;
  double sum = 0;
  for (double v : ms) sum += v;
  std::sort(ms.begin(), ms.end());
  state.counters["mean_ms"] = sum / double(ms.size());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

void BM_MoveTool_DragStep(benchmark::State& state) {
  const Integer scale = static_cast<Integer>(state.range(0));
  // 1: every band of the composite on this thread; 0: the band helpers' default.
  TCompositeBands::setThreads(static_cast<Integer>(state.range(1)));
  TDrawWindow& w = *moveRig().window;
  w.StopMergeThread();
  w.SetViewDegree(0);
  w.ChangeZoom(scale, false, false);
  w.MoveToCenter();
  w.ChangeZoom(scale, false, true);
  TDrawInput& in = w.input();
  // Every layer moves along with the active one.
  TPaper& p = *w.Paper();
  std::vector<Integer> all;
  for (Integer i = 0; i < p.getLayerCount(); ++i) all.push_back(i);
  p.selectedLayerIndexList() = all;
  beginMoveLayer(in, false, false);
  const TPoint first{kClient.width() / 2, kClient.height() / 2};
  in.FFirstPos = first;
  QImage& canvas = moveRig().canvas;
  moveTimed(state, [&](Integer step) {
    // The pointer goes back and forth over a few pixels, as a slow drag does.
    const Integer d = 1 + step % 8;
    moveLayerView(in, {first.x + d, first.y + d / 2}, d, d / 2);
    QPainter painter(&canvas);
    w.displayClientView(painter, {0, 0, kClient.width(), kClient.height()});
  });
  state.counters["layers"] = static_cast<double>(in.FMove.FLayerPosList.size());
  state.counters["threads"] = static_cast<double>(TCompositeBands::threads());
  dragMoveObjectCancel(in);
  TCompositeBands::setThreads(0);
}
BENCHMARK(BM_MoveTool_DragStep)
    ->ArgsProduct({{kZoom100, kZoom100 / 2}, {0, 1}})
    ->ArgNames({"scale", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#if defined(VG_HAVE_PIXMAN)
// Ten layers' view pixels OVER one another, premultiplied as pixman wants them.
void BM_MoveTool_PixmanOver(benchmark::State& state) {
  const int W = kClient.width(), H = kClient.height();
  std::vector<std::vector<uint32_t>> bits;
  std::vector<pixman_image_t*> layers;
  uint32_t s = 12345;
  for (int i = 0; i < kLayers; ++i) {
    bits.emplace_back(size_t(W) * H);
    for (auto& px : bits.back()) {
      const uint32_t c = vgbench::halfFillPixel(s);
      const uint32_t a = c >> 24;
      auto pre = [a](uint32_t v) { return v * a / 255; };
      px = (a << 24) | (pre((c >> 16) & 0xFF) << 16) | (pre((c >> 8) & 0xFF) << 8) | pre(c & 0xFF);
    }
    layers.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, bits.back().data(), W * 4));
  }
  std::vector<uint32_t> dstBits(size_t(W) * H, 0xFFFFFFFFu);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, dstBits.data(), W * 4);
  moveTimed(state, [&](Integer) {
    for (auto* l : layers)
      pixman_image_composite32(PIXMAN_OP_OVER, l, nullptr, dst, 0, 0, 0, 0, 0, 0, W, H);
  });
  for (auto* l : layers) pixman_image_unref(l);
  pixman_image_unref(dst);
}
BENCHMARK(BM_MoveTool_PixmanOver)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
