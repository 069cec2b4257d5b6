// The floor and lighting filters and the lighting dialog's views. The floor kernel on a
// 4096 x 4096 opaque layer, both surfaces, colour fog, 256 x 256 noise textures, one thread,
// beside OpenCV's remap (INTER_LINEAR, BORDER_WRAP) reading the same texture through maps of
// the texel positions the kernel steps through; each light kind over 2048 x 2048; the top view's
// redraw (160 x 160 lit) and the side view's. Goals: the floor at least half remap's rate, each
// light within 100 ms, each view's redraw within 4 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "filters/filterCore.h"
#include "filters/floorFilters.h"
#include "filters/lightingFilters.h"
#include "filterui/lightControls.h"

#include "filterBenchDoc.h"

#if defined(VG_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace vg {
namespace {

constexpr Integer kLfSide = bench::kFilterBenchSide;

QApplication& lightingBenchApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "lightingFloor_bench";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
  }
  return *static_cast<QApplication*>(QApplication::instance());
}

std::unique_ptr<TMTC> noiseTexture(Cardinal ASeed) {
  auto t = std::make_unique<TMTC>(256, 256);
  Cardinal s = ASeed;
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 256; ++x) {
      s = s * 134775813u + 1;
      t->seekPixel(x, y)->setWord(0xFF000000u | s >> 8);
    }
  return t;
}

struct FloorBenchRecord {
  std::unique_ptr<TMTC> t0 = noiseTexture(1), t1 = noiseTexture(2);
  SFltFloor r;
  FloorBenchRecord() {
    initFltFloor(r);
    SFltFloorParam& f = r.sfloor;
    f.x = f.z = 50;
    f.y = 40;
    f.head = 0.3f;
    f.pitch = 0.1f;
    f.eye2scr = 100;
    f.skyheight = 100;
    f.alpha = 60;
    f.farcol = sBGRA::fromWord(0xFF8090A0u);
    f.texEnbFlag = 3;
    f.drawfar = 1;
    f.version = 3;
    f.maxfar = 50;
    f.tex0w = f.tex0h = f.tex1w = f.tex1h = 256;
    r.stex[0].tc = t0.get();
    r.stex[1].tc = t1.get();
  }
};

// Arg 0: the kernel; 1: its plain reference.
void BM_Floor(benchmark::State& state) {
  bench::FilterBenchDoc doc(false);
  FloorBenchRecord rec;
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0,
                 state.range(0) == 0 ? &kernelFloor : &kernelFloorPlain, false);
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(&rec.r, kFltLenFloor, nullptr));
  state.SetItemsProcessed(state.iterations() * std::int64_t(kLfSide) * kLfSide);
}
BENCHMARK(BM_Floor)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Args: the light's kind over 2048 x 2048 of the layer; 0 the kernel, 1 its plain reference.
void BM_Lighting(benchmark::State& state) {
  bench::FilterBenchDoc doc(false);
  SFltLight l;
  clearFltLight(l);
  l.kind = Integer(state.range(0));
  l.power = 180;
  l.color = sBGRA::fromWord(0xFFFCF9E9u);
  l.range = 200;
  l.posx = l.posy = 0.5f;
  l.posz = 50;
  l.theta = -2.0f;
  l.phi = 0.5f;
  l.wide = l.kind == flkPoint ? 0 : 40;
  sFltObjComplex r;
  initFltObjComplex(r, 1, 56);
  r.data0.all = Integer(0xFFFFFEC7u);
  r.data1.all = 20;
  r.data = &l;
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0,
                 state.range(1) == 0 ? &kernelLighting : &kernelLightingPlain, false);
  const sRect view{0, 0, 2048, 2048};
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(&r, kFltLenComplex, &view));
  state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_Lighting)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

// Arg 0: the top view of a spot light (160 x 160 lit); 1: the side view.
void BM_LightViews(benchmark::State& state) {
  lightingBenchApp();
  bench::FilterBenchDoc doc(false);
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, &kernelLighting, false);
  filterui::TLightPreview top;
  top.resize(200, 200);
  top.Attach(&core);
  SFltLight l;
  clearFltLight(l);
  l.kind = flkSpot;
  l.power = 180;
  l.color = sBGRA::fromWord(0xFFFCF9E9u);
  l.range = 200;
  l.posx = l.posy = 0.5f;
  l.posz = 50;
  l.phi = 0.5f;
  l.wide = 40;
  top.SetParams(l, ui::TColor32::fromBgra(0xFFFFFEC7u), 0, true);
  filterui::TLightControl side;
  side.resize(112, 250);
  side.SetKind(filterui::lkSpot);
  Single d = 0.2f;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      top.DrawImages();
    } else {
      d = d > 0.8f ? 0.2f : d + 0.01f;
      side.SetDistance(d);  // the fall-off drawn again and the view redrawn
    }
  }
}
BENCHMARK(BM_LightViews)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

#if defined(VG_HAVE_OPENCV)
// remap over the floor's texel positions: the ceiling's rows and the floor's (v mirrored), each
// row's positions stepped as the kernel steps them, in texels.
void BM_OpenCvRemapFloor(benchmark::State& state) {
  cv::setNumThreads(1);
  FloorBenchRecord rec;
  cv::Mat tex(256, 256, CV_8UC4);
  for (Integer y = 0; y < 256; ++y)
    for (Integer x = 0; x < 256; ++x) tex.at<std::uint32_t>(y, x) = rec.t0->getColor(x, y);
  cv::Mat mx(kLfSide, kLfSide, CV_32FC1, cv::Scalar(0)),
      my(kLfSide, kLfSide, CV_32FC1, cv::Scalar(0));
  const sRect M{0, 0, kLfSide, kLfSide};
  SFloorCamera c;
  setupFloorCamera(c, rec.r, M, M);
  for (Integer y = kLfSide - 1; y >= 0; --y) {
    SFloorRow row;
    if (c.K != 0 && floorRowSpan(row, c)) {
      auto* px = mx.ptr<float>(y);
      auto* py = my.ptr<float>(y);
      for (Integer x = 0; x < kLfSide; ++x) {
        px[x] = float(row.u) / 65536.0f;
        py[x] = float(row.v) / 65536.0f;
        row.u = (row.u + row.du) & row.mask;
        row.v = (row.v + row.dv) & row.vmask;
      }
    }
    floorNextRow(c);
  }
  cv::Mat dst;
  for (auto _ : state) {
    cv::remap(tex, dst, mx, my, cv::INTER_LINEAR, cv::BORDER_WRAP);
    benchmark::DoNotOptimize(dst.data);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kLfSide) * kLfSide);
}
BENCHMARK(BM_OpenCvRemapFloor)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vg
