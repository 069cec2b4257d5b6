// Showing a repainted area in a drawing window: a 256 x 256 paper rectangle of a 10-layer
// 4096 x 4096 document (half of each layer's blocks committed, half uniform; a pass-through set
// and a clipping group) recomposited at the shown level and rendered into the view
// (UpdatePaperView), then composed and copied to the window's canvas (displayClientView), at
// 100 %, 66.7 %, 150 % and 100 % turned by 30 degrees. Each iteration is timed alone; the
// counters give the mean and the 99th percentile in milliseconds. Beside it, when pixman is
// installed, the same amount of work as pixman does it: ten OVER composites of 256 x 256 pixels
// and an affine blit of the view box (nearest at 100 %, bilinear otherwise).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/compositeBands.h"
#include "document/paper.h"
#include "drawwindow/drawWindow.h"
#include "halfFilledLayer.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSize = 4096;
constexpr Integer kLayers = 10;
constexpr Integer kDirty = 256;
const QSize kClient(1600, 1000);

// Ten raster layers: four plain, a clipping group of two, three in a pass-through set, one on
// top.
std::unique_ptr<TPaper> makeDocument() {
  auto paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
  paper->eventEditCreate("view", paper->FlowImage(), kSize, kSize, 350, false, false);
  uint32_t seed = 0;
  vgbench::fillHalfLayer(paper->getLayer(0), seed++);
  auto raster = [&](Integer at, TLayerMode m, Byte op, bool clipped) {
    const Integer i = paper->CreateLayer(at, kSize, kSize, m, op, true);
    vgbench::fillHalfLayer(paper->getLayer(i), seed++);
    if (clipped) paper->getLayer(i)->ChangeUnderLyrClip(true);
    return i;
  };
  const TLayerMode modes[] = {LM_STD, LM_MUL, LM_SCR, LM_OVLY};
  for (int i = 0; i < 3; ++i) raster(paper->getLayerCount(), modes[i % 4], 220, false);
  raster(paper->getLayerCount(), LM_STD, 255, false);
  raster(paper->getLayerCount(), LM_MUL, 200, true);
  CLayerMngr* lm = paper->__getLayerMngr();
  const Integer end = lm->InsertLayerSet(paper->getLayerCount(), LM_PASSTHROUGH, "set", 255, true);
  for (int i = 0; i < 3; ++i) raster(lm->getLayer(end)->getIndex(), modes[(i + 1) % 4], 230, false);
  raster(paper->getLayerCount(), LM_SCR, 180, false);
  paper->makeMergedImage();
  return paper;
}

struct Rig {
  std::unique_ptr<TDrawWindow> window;
  QImage canvas{kClient, QImage::Format_ARGB32};
  Rig() {
    if (QApplication::instance() == nullptr) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      static int argc = 1;
      static char arg0[] = "view_bench";
      static char* argv[] = {arg0, nullptr};
      new QApplication(argc, argv);
    }
    SDrawWindowLinks links;
    links.profile.showScrollBar = false;
    links.profile.useZoomAntialias = true;
    window = std::make_unique<TDrawWindow>(links);
    window->resize(kClient.width() + 8, kClient.height() + 30);
    window->show();
    window->AttachPaper(makeDocument());
    window->updateViewport();
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

void timed(benchmark::State& state, const std::function<void()>& work) {
  std::vector<double> ms;
  ms.reserve(4096);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    work();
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

// Zoom (36000 = 100 %) and angle of each view.
struct ViewCase {
  Integer scale;
  Single degree;
};
constexpr ViewCase kViews[] = {{36000, 0}, {24000, 0}, {54000, 0}, {36000, 30}};

// What the part measures: 0 both, 1 the recomposite and render (UpdatePaperView), 2 the
// composition and copy to the canvas (displayClientView).
void repaint(benchmark::State& state, int part) {
  const ViewCase v = kViews[state.range(0)];
  // 1: every band of the composite on this thread; 0: the band helpers' default.
  TCompositeBands::setThreads(static_cast<Integer>(state.range(1)));
  TDrawWindow& w = *rig().window;
  w.SetViewDegree(v.degree);
  w.ChangeZoom(v.scale, false, false);
  w.MoveToCenter();
  w.ChangeZoom(v.scale, false, true);
  // The dirty rectangle sits at the view centre, as the per-dab repaint converts it.
  const sBox paperBox{kSize / 2 - kDirty / 2, kSize / 2 - kDirty / 2, kDirty, kDirty};
  const sBox box = w.geometry().PaperBox2ViewBox(paperBox, 0);
  QImage& canvas = rig().canvas;
  timed(state, [&] {
    if (part != 2) w.UpdatePaperView(&box);
    if (part != 1) {
      QPainter p(&canvas);
      p.setClipRect(box.x, box.y, box.w, box.h);
      w.displayClientView(p, box);
    }
  });
  state.counters["view_px"] = double(box.w) * box.h;
  state.counters["threads"] = static_cast<double>(TCompositeBands::threads());
  TCompositeBands::setThreads(0);
}

void BM_View_RepaintDirtyRect(benchmark::State& state) { repaint(state, 0); }
void BM_View_UpdatePaperViewOnly(benchmark::State& state) { repaint(state, 1); }
void BM_View_DisplayClientViewOnly(benchmark::State& state) { repaint(state, 2); }
BENCHMARK(BM_View_RepaintDirtyRect)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"view", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View_UpdatePaperViewOnly)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"view", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View_DisplayClientViewOnly)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"view", "threads"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#if defined(VG_HAVE_PIXMAN)
struct PixmanRig {
  std::vector<std::vector<uint32_t>> bits;
  std::vector<pixman_image_t*> layers;
  std::vector<uint32_t> dstBits, srcBits, viewBits;
  pixman_image_t* dst = nullptr;
  pixman_image_t* src = nullptr;
  pixman_image_t* view = nullptr;
  PixmanRig() {
    uint32_t s = 12345;
    for (int i = 0; i < kLayers; ++i) {
      bits.emplace_back(size_t(kDirty) * kDirty);
      for (auto& px : bits.back()) px = vgbench::halfFillPixel(s);
      // pixman wants premultiplied pixels.
      for (auto& px : bits.back()) {
        const uint32_t a = px >> 24;
        const uint32_t r = ((px >> 16) & 0xFF) * a / 255, g = ((px >> 8) & 0xFF) * a / 255,
                       b = (px & 0xFF) * a / 255;
        px = (a << 24) | (r << 16) | (g << 8) | b;
      }
      layers.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kDirty, kDirty, bits.back().data(),
                                                kDirty * 4));
    }
    dstBits.assign(size_t(kDirty) * kDirty, 0xFFFFFFFFu);
    dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDirty, kDirty, dstBits.data(), kDirty * 4);
    constexpr int kSrc = 1024;
    srcBits.resize(size_t(kSrc) * kSrc);
    for (auto& px : srcBits) px = 0xFF000000u | (vgbench::halfFillPixel(s) & 0xFFFFFF);
    src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSrc, kSrc, srcBits.data(), kSrc * 4);
    viewBits.assign(size_t(kClient.width()) * kClient.height(), 0);
    view = pixman_image_create_bits(PIXMAN_x8r8g8b8, kClient.width(), kClient.height(),
                                    viewBits.data(), kClient.width() * 4);
  }
  ~PixmanRig() {
    for (auto* l : layers) pixman_image_unref(l);
    pixman_image_unref(dst);
    pixman_image_unref(src);
    pixman_image_unref(view);
  }
};

void BM_View_PixmanEquivalent(benchmark::State& state) {
  static PixmanRig p;
  const ViewCase v = kViews[state.range(0)];
  const double z = v.scale / 36000.0, a = v.degree * M_PI / 180.0;
  // The view box of the dirty rectangle (with the window's 5-pixel margins).
  const double side =
      std::abs(std::cos(a)) * (kDirty + 10) * z + std::abs(std::sin(a)) * (kDirty + 10) * z;
  const int boxSide = int(std::ceil(side));
  // View pixel -> source pixel: rotate back and scale by 1 / z about the source centre.
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-boxSide / 2.0),
                             pixman_double_to_fixed(-boxSide / 2.0));
  pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(a)),
                          pixman_double_to_fixed(std::sin(a)));
  pixman_transform_scale(&t, nullptr, pixman_double_to_fixed(1 / z), pixman_double_to_fixed(1 / z));
  pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(512), pixman_int_to_fixed(512));
  pixman_image_set_transform(p.src, &t);
  const bool nearest = v.scale == 36000 && v.degree == 0;
  pixman_image_set_filter(p.src, nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
                          0);
  timed(state, [&] {
    for (auto* l : p.layers)
      pixman_image_composite32(PIXMAN_OP_OVER, l, nullptr, p.dst, 0, 0, 0, 0, 0, 0, kDirty, kDirty);
    pixman_image_composite32(PIXMAN_OP_SRC, p.src, nullptr, p.view, 0, 0, 0, 0, 100, 100, boxSide,
                             boxSide);
  });
  state.counters["view_px"] = double(boxSide) * boxSide;
}
BENCHMARK(BM_View_PixmanEquivalent)
    ->DenseRange(0, 3)
    ->ArgName("view")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
