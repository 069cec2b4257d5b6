// A full canvas paint of a 2560 x 1440 drawing window: the paper view copied into the
// composition image and drawn onto the window's surface (displayClientView), offscreen, beside
// the floor of that work: a memcpy of the same bytes and QPainter::drawImage of an upright
// image of that size. The surface is either at device pixel ratio 1 or at ratio 2 (each paper
// pixel drawn as 2 x 2 device pixels, as on a 2x screen at 100 %).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <memory>
#include <vector>

#include "document/paper.h"
#include "drawwindow/drawWindow.h"

namespace {

using namespace vg;

constexpr int kW = 2560, kH = 1440;

QApplication& app() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "canvasPaint_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
  }
  return *static_cast<QApplication*>(QApplication::instance());
}

// A surface like the window system's backing store at the given ratio.
QImage surface(int ratio) {
  QImage s(kW * ratio, kH * ratio, QImage::Format_ARGB32_Premultiplied);
  s.setDevicePixelRatio(ratio);
  s.fill(Qt::black);
  return s;
}

struct Window {
  std::unique_ptr<TDrawWindow> window;
  Window() {
    app();
    SDrawWindowLinks links;
    links.profile.showScrollBar = false;
    window = std::make_unique<TDrawWindow>(links);
    window->resize(kW + 8, kH + 30);
    window->show();
    auto paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
    paper->eventEditCreate("canvas", paper->FlowImage(), kW, kH, 350, false, false);
    paper->makeMergedImage();
    window->AttachPaper(std::move(paper));
    window->updateViewport();
    window->UpdatePaperView(nullptr);
  }
};

Window& rig() {
  static Window w;
  return w;
}

void BM_CanvasPaint(benchmark::State& state) {
  const int ratio = int(state.range(0));
  TDrawWindow& w = *rig().window;
  QImage target = surface(ratio);
  const sBox all{0, 0, kW, kH};
  for (auto _ : state) {
    QPainter p(&target);
    w.displayClientView(p, all);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_CanvasPaint)->Arg(1)->Arg(2)->ArgName("ratio")->Unit(benchmark::kMillisecond);

// The floor: one memcpy of the view's bytes into an upright image and its draw.
void BM_MemcpyAndDrawImage(benchmark::State& state) {
  const int ratio = int(state.range(0));
  app();
  QImage target = surface(ratio);
  std::vector<Byte> view(std::size_t(kW) * kH * 4, 0x7F);
  QImage upright(kW, kH, QImage::Format_RGB32);
  for (auto _ : state) {
    std::memcpy(upright.bits(), view.data(), view.size());
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), upright);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_MemcpyAndDrawImage)->Arg(1)->Arg(2)->ArgName("ratio")->Unit(benchmark::kMillisecond);

}  // namespace
