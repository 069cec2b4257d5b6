// The navigator and the loupe over the attached window's document, as the palette drives them:
// - BM_LoupePenSample: UpdateLoupeView per pen sample during a stroke at 25 % on a ten-layer
//   4096 x 4096 document, the loupe 320 x 320 at 100 % (its 640 x 640 box of the full-size
//   merged image composited again, then drawn). Goal: the 99th percentile within a 120 Hz pen
//   interval (8.3 ms); counters p99_ms and interval_ratio (p99 / 8.3).
// - BM_NavigatorMakeImage: FPreviewMakeImage of a 10000 x 10000 document into a 200 x 200
//   navigator. Goal: within a 16 ms frame; counters p99_ms and frame_ratio (p99 / 16).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "paletteBenchApp.h"
#include "roundTiming.h"
#include "core/TrueCnvs.h"
#include "document/compositeBands.h"
#include "document/paper.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "layers/layerMngr.h"
#include "toolpalette/toolForm.h"
#include "ui/loupeControl.h"
#include "ui/previewControl.h"
#include "view/viewGeometry.h"

namespace {

using namespace vg;
using Clock = std::chrono::steady_clock;

// Translucent noise of side x side: every layer has pixels the composite must blend.
std::unique_ptr<TMTC> noiseImage(Integer side, Cardinal seed) {
  auto img = std::make_unique<TMTC>(side, side);
  for (Integer y = 0; y < side; ++y) {
    psBGRA p = img->seekPixel(0, y);
    for (Integer x = 0; x < side; ++x) {
      const Cardinal v = (Cardinal(x) * 2654435761u) ^ (Cardinal(y) * 40503u) ^ seed;
      p[x].setWord((v & 0x00FFFFFFu) | ((0x40u + (v >> 26)) << 24));
    }
  }
  return img;
}

// The palette with a window attached whose document is side x side with the given layers.
struct TNavBench : vgbench::PaletteWindow {
  TNavBench(Integer side, Integer layers) : PaletteWindow(side) {
    window->StopMergeThread();
    TPaper& p = *window->Paper();
    {
      const std::unique_ptr<TMTC> noise = noiseImage(side, 0);
      p.bltToLayer(0, noise.get(), 0, 0, 255);
    }
    for (Integer i = 1; i < layers; ++i) {
      p.CreateLayer(i, LM_STD, 255, true);
      const std::unique_ptr<TMTC> noise = noiseImage(side, Cardinal(i) * 977u);
      p.bltToLayer(i, noise.get(), 0, 0, 255);
    }
    p.EventLayerActive(p.FlowImage(), 0, emLayerImage);
    p.makeMergedImage();
    form->SetWindow(window.get());
  }
};

void BM_LoupePenSample(benchmark::State& state) {
  // 1: every band of the composite on this thread; 0: the band helpers' default.
  TCompositeBands::setThreads(static_cast<Integer>(state.range(0)));
  TNavBench b(4096, 10);
  b.window->ChangeZoom(9000, false, true);
  b.window->FStroking = true;
  ui::TLoupeControl* loupe = b.form->Loupe();
  loupe->setGeometry(0, 0, 320, 320);
  loupe->SetMagnification(1.0f);
  std::vector<double> ms;
  Integer k = 0;
  for (auto _ : state) {
    // A pen crossing the document, a few pixels a sample.
    const TPoint p{600 + Integer((k * 7) % 2800), 900 + Integer((k * 3) % 2200)};
    ++k;
    const auto t0 = Clock::now();
    b.form->UpdateLoupeView(p, false);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  b.window->FStroking = false;
  const double p99 = vgbench::percentile99(ms);
  state.counters["image_index"] = double(b.window->GetImageIndex());
  state.counters["p99_ms"] = p99;
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["interval_ratio"] = p99 / 8.3;
  state.counters["threads"] = static_cast<double>(TCompositeBands::threads());
  TCompositeBands::setThreads(0);
}
BENCHMARK(BM_LoupePenSample)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(400);

void BM_NavigatorMakeImage(benchmark::State& state) {
  TNavBench b(10000, 1);
  ui::TPreviewControl* nav = b.form->Preview();
  nav->setGeometry(0, 0, 204, 204);
  b.form->FPreviewMakeImage();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    b.form->FPreviewMakeImage();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  const double p99 = vgbench::percentile99(ms);
  state.counters["inner_w"] = double(nav->InnerWidth());
  state.counters["inner_h"] = double(nav->InnerHeight());
  state.counters["p99_ms"] = p99;
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["frame_ratio"] = p99 / 16.0;
}
BENCHMARK(BM_NavigatorMakeImage)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
