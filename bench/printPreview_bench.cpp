// The print preview's drawing: a 10000 x 10000 picture sampled into the 248 x 248 preview box,
// once and tiled 25 x 25, at quality 1 (each move of a drag) and 4 (at rest). The peer is the
// display frame of 16 ms: the counter frame_share is the time of one drawing over 16 ms (goals:
// at most 0.25 at quality 1, at most 1 at quality 4).
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/TrueCnvs.h"
#include "drawwindow/printLayout.h"
#include "ui/memoryGraphic.h"

namespace {

constexpr vg::Integer kSide = 10000, kBox = 248;

vg::TMTC& bigPicture() {
  static vg::TMTC img(kSide, kSide);
  static const bool filled = [] {
    for (vg::Integer y = 0; y < kSide; ++y) {
      vg::sBGRA* row = img.seekPixel(0, y);
      for (vg::Integer x = 0; x < kSide; ++x)
        row[x] = vg::sBGRA{vg::Byte(x), vg::Byte(y), vg::Byte(x ^ y), 255};
    }
    return true;
  }();
  (void)filled;
  return img;
}

void BM_PrintPreview(benchmark::State& state) {
  const vg::Integer repeat = vg::Integer(state.range(0)), quality = vg::Integer(state.range(1));
  vg::TMTC& pic = bigPicture();
  vg::ui::TMemoryGraphic box(kBox, kBox);
  const vg::TRect rect{0, 0, kBox, kBox};
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    vg::drawPrintPreview(box, rect, {repeat, repeat}, quality, pic);
    benchmark::ClobberMemory();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["frame_share"] = seconds / double(state.iterations()) / 0.016;
}
BENCHMARK(BM_PrintPreview)
    ->ArgNames({"repeat", "quality"})
    ->Args({1, 1})
    ->Args({25, 1})
    ->Args({1, 4})
    ->Args({25, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
