// The canvas overlays of one 1920 x 1080 repaint: the grid of 16-pixel cells at 100 %, at 25 %
// and turned 30 degrees, and a two-point perspective ruler's image blended over the view at
// its opacity. Beside the blend, when pixman is available, pixman's OVER of the same ruler
// pixels (premultiplied) through a solid mask of the opacity, as a yardstick. Goals: the grid
// and the blend each under 2 ms (an eighth of a 16 ms frame); the blend at least half as fast
// as pixman.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/TrueCnvs.h"
#include "drawwindow/gridRulerDisplay.h"
#include "rulers/perspectiveRuler.h"
#include "view/viewGeometry.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kW = 1920, kH = 1080;

TViewGeometry overlayView(Integer AScale, Single ADegree) {
  TViewGeometry g;
  g.FViewportSize = {kW, kH};
  g.FPaperSize = {4000, 3000};
  g.ChangeZoom(AScale);
  g.SetViewDegree(ADegree);
  g.MoveToCenter();
  return g;
}

void BM_Grid(benchmark::State& state) {
  const TViewGeometry g =
      overlayView(static_cast<Integer>(state.range(0)), static_cast<Single>(state.range(1)));
  TMTC view(kW, kH);
  view.fillAll(0xFFF0F0F0u);
  for (auto _ : state) {
    drawGrid(view, g, {0, 0, kW, kH}, {16, 16}, 0x80000000u);
    benchmark::DoNotOptimize(view.seekPixel(0, 0));
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_Grid)
    ->Args({kZoom100, 0})
    ->Args({kZoom100 / 4, 0})
    ->Args({kZoom100, 30})
    ->Unit(benchmark::kMicrosecond);

// The memory yardstick of both: one view-sized copy (8 MiB read, 8 MiB written). The grid at
// 100 % writes into every cache line of the view (a line each 16 pixels, 64 bytes) and the
// blend reads two view-sized images, so neither can be much faster than this.
void BM_ViewCopy(benchmark::State& state) {
  std::vector<std::uint32_t> src(std::size_t(kW) * kH, 0xFFF0F0F0u), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_ViewCopy)->Unit(benchmark::kMicrosecond);

// The ruler image of a two-point perspective ruler over the whole view.
struct RulerPixels {
  TMTC ruler{kW, kH};
  TMTC view{kW, kH};
  RulerPixels() {
    TPerspectiveData p(false);
    p.initTwoPointParam(TRect{0, 0, kW, kH});
    p.initTmpViewData(typeRulerPersTwo);
    p.setVisible(true);
    TViewGeometry g;
    g.FViewportSize = {kW, kH};
    g.FPaperSize = {kW, kH};
    g.MoveToCenter();
    p.initViewData(false);
    setPersViewPos(p, g, false);
    p.setPaperToViewAngle(false);
    ruler.fillAll(0x00FFFFFFu);
    p.drawPers(ruler, 0, 1, false, true);
    view.fillAll(0xFFF0F0F0u);
  }
};

void BM_RulerBlend(benchmark::State& state) {
  RulerPixels px;
  for (auto _ : state) {
    blendRulerImage(px.view, px.ruler, 153, {0, 0, kW, kH});
    benchmark::DoNotOptimize(px.view.seekPixel(0, 0));
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_RulerBlend)->Unit(benchmark::kMicrosecond);

#if defined(VG_HAVE_PIXMAN)
void BM_PixmanOverRuler(benchmark::State& state) {
  RulerPixels px;
  std::vector<std::uint32_t> src(std::size_t(kW) * kH), dst(std::size_t(kW) * kH, 0xFFF0F0F0u);
  for (Integer y = 0; y < kH; ++y)
    for (Integer x = 0; x < kW; ++x) {
      const std::uint32_t c = px.ruler.seekPixel(x, y)->word();
      const std::uint32_t a = c >> 24;
      auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
      src[std::size_t(y) * kW + x] =
          (a << 24) | (pre((c >> 16) & 0xFF) << 16) | (pre((c >> 8) & 0xFF) << 8) | pre(c & 0xFF);
    }
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dst.data(), kW * 4);
  const pixman_color_t opacity{0, 0, 0, static_cast<std::uint16_t>(153 * 257)};
  pixman_image_t* m = pixman_image_create_solid_fill(&opacity);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(dst.data());
  }
  pixman_image_unref(m);
  pixman_image_unref(d);
  pixman_image_unref(s);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_PixmanOverRuler)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
