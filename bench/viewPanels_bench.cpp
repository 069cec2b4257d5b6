// The view panels' per-move work: the loupe's DrawImages (256 x 256 out of a 4000 x 4000 merged
// image, nearest pixel, turned 0 or 30 degrees, at magnifications 1 to 0.125, flattened over the
// checkerboard) beside pixman's nearest-filter affine composite (PIXMAN_OP_SRC) of the same box,
// and the navigator's frame rebuild (UpdatePreview with the border).
//
// Compare items per second (loupe pictures a second): the goals are at least half of pixman's
// rate, and a picture within an eighth of a 120 Hz pen interval (about 1 ms), which the
// per-iteration time shows directly.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>

#include "core/TTC.h"
#include "ui/loupeControl.h"
#include "ui/previewControl.h"

#if VG_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace vg::ui {
namespace {

constexpr Integer kSource = 4000;
constexpr Integer kLoupe = 260;  // a 256 x 256 content box

const TMTC& mergedImage() {
  static const TMTC* img = [] {
    auto* t = new TMTC(kSource, kSource);
    for (Integer y = 0; y < kSource; ++y) {
      psBGRA p = t->seekPixel(0, y);
      for (Integer x = 0; x < kSource; ++x) {
        const Cardinal v = Cardinal(x * 2654435761u) ^ Cardinal(y * 40503u);
        // A quarter of the pixels translucent, so that the flattening has work.
        p[x].setWord((v & 3) == 0 ? (v & 0x7FFFFFFFu) : (v | 0xFF000000u));
      }
    }
    return t;
  }();
  return *img;
}

const Single kMagnifications[4] = {1, 0.5f, 0.25f, 0.125f};

void BM_LoupeDrawImages(benchmark::State& state) {
  const TMTC& src = mergedImage();
  const Single zoom = kMagnifications[state.range(0)];
  const Single rot = Single(state.range(1) * M_PI / 180);
  TTC image(kLoupe, kLoupe, false);
  image.fillAll(0xFFCCCCCC);
  for (auto _ : state) {
    DrawLoupeView(image, src, 2000, 2000, rot, zoom, lbTransparent, true);
    benchmark::DoNotOptimize(image.getColor(100, 100));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoupeDrawImages)->ArgsProduct({{0, 1, 2, 3}, {0, 30}})->Unit(benchmark::kMicrosecond);

#if VG_HAVE_PIXMAN
void BM_PixmanNearestAffine(benchmark::State& state) {
  const TMTC& src = mergedImage();
  const double zoom = kMagnifications[state.range(0)];
  const double rot = double(state.range(1)) * M_PI / 180;
  const platform::PixelRows rows = src.pixelRows();
  pixman_image_t* s = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, kSource, kSource, reinterpret_cast<uint32_t*>(rows.top), int(rows.rowStep));
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, nullptr, 0);
  // Destination (x, y) maps to the source about the box's centre, as the loupe's does.
  pixman_f_transform f;
  pixman_f_transform_init_identity(&f);
  pixman_f_transform_translate(&f, nullptr, -128, -128);
  pixman_f_transform_scale(&f, nullptr, zoom, zoom);
  pixman_f_transform_rotate(&f, nullptr, std::cos(rot), std::sin(rot));
  pixman_f_transform_translate(&f, nullptr, 2000, 2000);
  pixman_transform xf;
  pixman_transform_from_pixman_f_transform(&xf, &f);
  pixman_image_set_transform(s, &xf);
  pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 256, 256);
    benchmark::DoNotOptimize(pixman_image_get_data(d)[100]);
  }
  state.SetItemsProcessed(state.iterations());
  pixman_image_unref(s);
  pixman_image_unref(d);
}
BENCHMARK(BM_PixmanNearestAffine)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 30}})
    ->Unit(benchmark::kMicrosecond);
#endif

QApplication& app() {
  static int argc = 1;
  static char arg0[] = "viewPanels_bench";
  static char* argv[] = {arg0, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication a(argc, argv);
  return a;
}

void BM_NavigatorFrameRebuild(benchmark::State& state) {
  app();
  QWidget host;
  TPreviewControl nav(&host);
  nav.setGeometry(0, 0, 204, 204);
  nav.SetWindow(&host);
  nav.SetClientSize({1200, 800});
  nav.SetDisplaySize({4000, 3000});
  nav.UpdatePreview(psModifyImage | psModifyBorder);
  Integer i = 0;
  for (auto _ : state) {
    nav.SetDisplayRotation(Single(i % 360) * 0.0174533f);
    nav.SetDisplayCenter({1000 + i % 2000, 1500});
    ++i;
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_NavigatorFrameRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vg::ui
