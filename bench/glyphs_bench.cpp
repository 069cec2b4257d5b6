// Building the glyph manager (105 picture decodes, 315 recoloured surfaces) beside plain
// QImage decoding of the same pictures. Goal: the whole build within one 16 ms frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "ui/glyphManager.h"

namespace {

QGuiApplication& app() {
  static int argc = 1;
  static char arg0[] = "glyphs_bench";
  static char* argv[] = {arg0, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication a(argc, argv);
  return a;
}

void BM_DecodePictures(benchmark::State& state) {
  app();
  for (auto _ : state) {
    for (int t = 0; t < vg::ui::kGlyphTypeCount; ++t) {
      QImage img = vg::ui::LoadGlyphPicture(vg::ui::TkXGlyphType(t));
      benchmark::DoNotOptimize(img.constBits());
    }
  }
}
BENCHMARK(BM_DecodePictures)->Unit(benchmark::kMillisecond);

void BM_BuildGlyphManager(benchmark::State& state) {
  app();
  for (auto _ : state) {
    vg::ui::TkXGlyphManager m;
    benchmark::DoNotOptimize(m.Surface(314).Seek(0, 0));
  }
}
BENCHMARK(BM_BuildGlyphManager)->Unit(benchmark::kMillisecond);

}  // namespace
