// The user-interface surface: building the theme's 131 shared images at start-up, and the
// hue-saturation wheel of the colour picker (256 x 256) beside QPainter filling the same
// circle with a conical gradient. Goals: the wheel under 2 ms, the images under 20 ms.
#include <benchmark/benchmark.h>

#include <QConicalGradient>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "ui/appearanceManager.h"
#include "ui/memoryGraphic.h"

namespace {

using namespace vg;
using namespace vg::ui;

void ensureApp() {
  if (QGuiApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "uiSurface_bench";
    static char* argv[] = {arg0, nullptr};
    new QGuiApplication(argc, argv);
  }
}

void BM_BuildAppearanceImages(benchmark::State& state) {
  ensureApp();
  for (auto _ : state) {
    TAppearanceManager m;
    benchmark::DoNotOptimize(&m.ClippingImage());
  }
}
BENCHMARK(BM_BuildAppearanceImages)->Unit(benchmark::kMillisecond);

void BM_HueSaturationWheel(benchmark::State& state) {
  TMemoryGraphic g(256, 256, TColor32::fromBgra(0));
  for (auto _ : state) {
    g.FillHueSaturationCircle(TPoint{0, 0}, 256, 0, 1, 1, BlendCopy, BlendCopy, true);
    benchmark::DoNotOptimize(g.Seek(0, 0));
  }
}
BENCHMARK(BM_HueSaturationWheel)->Unit(benchmark::kMicrosecond);

// The peer: QPainter's anti-aliased ellipse filled with a hue gradient (no saturation ramp).
void BM_QPainterConicalCircle(benchmark::State& state) {
  ensureApp();
  QImage img(256, 256, QImage::Format_ARGB32);
  QConicalGradient hue(127.5, 127.5, 0);
  for (int i = 0; i <= 6; ++i) hue.setColorAt(i / 6.0, QColor::fromHsvF((i % 6) / 6.0, 1, 1));
  for (auto _ : state) {
    img.fill(0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hue);
    p.drawEllipse(QRectF(0, 0, 256, 256));
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
}
BENCHMARK(BM_QPainterConicalCircle)->Unit(benchmark::kMicrosecond);

}  // namespace
