// The geometric and cell filters on a 4096 x 4096 opaque noise layer, whole selection, one
// thread, beside OpenCV's imgproc on the same bytes: polar beside warpPolar; twirl 90 degrees
// and wave beside remap (INTER_LINEAR, BORDER_WRAP for the wave) on maps built beforehand; the
// three flips beside flip; rotation by 30 degrees (code 97) beside warpAffine; scaling to half
// and mosaic 16 beside resize INTER_AREA; tiles and chromatic aberration beside a memcpy of the
// layer. Goals: polar, twirl, wave, flips and mosaic at least half their peer's rate, rotation
// and scaling a quarter, tiles and chromatic a quarter of memcpy's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "filters/filterCore.h"
#include "filters/geometricFilters.h"

#include "filterBenchDoc.h"

#if defined(VG_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace vg {
namespace {

constexpr Integer kGeoSide = bench::kFilterBenchSide;
constexpr std::int64_t kGeoPixels = std::int64_t(kGeoSide) * kGeoSide;

// Arg: 0 polar, 1 twirl 90, 2 wave, 3 flip left-right, 4 rotation 30 (97), 5 scaling to half
// (96), 6 mosaic 16, 7 tiles, 8 chromatic aberration, 9 the runner alone (a chromatic record of
// zeros, which changes nothing), 10 flip top-bottom, 11 flip both ways.
void BM_Geometric(benchmark::State& state) {
  bench::FilterBenchDoc doc(false);
  sFltObj2 polar;
  sFltObj2 twirl;
  twirl.data0.s0 = 90;
  twirl.data0.b2 = 1;
  sFltObj2 wave;
  wave.data0.all = 4 | 3 << 8 | 20 << 16 | 12 << 24;
  wave.data1._float = 0.3f;
  sFltObj2 rotate;
  rotate.data0._float = 30.0f;
  rotate.data1.b1 = 1;
  sFltObj4 scale;
  scale.data0.all = kGeoSide / 2;
  scale.data1.all = kGeoSide / 2;
  scale.data2.b1 = 1;
  sFltObj2 mosaic;
  mosaic.data0.all = 16;
  sFltObj4 tiles;
  tiles.data0.all = 1 | 1 << 8 | 32 << 16;
  tiles.data1.all = Integer(0xFF102030u);
  tiles.data2.all = Integer(0xC0405060u);
  tiles.data3.all = Integer(0x80708090u);
  sFltObj6 chroma;
  chroma.data0.all = 5;
  chroma.data1.all = 5;
  chroma.data4.all = -5;
  chroma.data5.all = -5;
  const sFltObj6 zeros;
  struct Run {
    fptrFilter4 k;
    const void* rec;
    Integer len;
  };
  const Run runs[] = {{&kernelPolar, &polar, 8},
                      {&kernelTwist, &twirl, 8},
                      {&kernelWave2, &wave, 8},
                      {&kernelFlipH, nullptr, 0},
                      {&kernelRotate2, &rotate, 8},
                      {&kernelScale2, &scale, 16},
                      {&kernelMosaic4, &mosaic, 8},
                      {&kernelTile, &tiles, 16},
                      {&kernelChromaticAberration, &chroma, 24},
                      {&kernelChromaticAberration, &zeros, 24},
                      {&kernelFlipV, nullptr, 0},
                      {&kernelFlipBoth, nullptr, 0}};
  const Run& r = runs[state.range(0)];
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, r.k, false);
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(r.rec, r.len, nullptr));
  state.SetItemsProcessed(state.iterations() * kGeoPixels);
}
BENCHMARK(BM_Geometric)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

void BM_LayerMemcpy(benchmark::State& state) {
  std::vector<std::uint32_t> a(std::size_t(kGeoPixels), 0xFF123456u), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetItemsProcessed(state.iterations() * kGeoPixels);
}
BENCHMARK(BM_LayerMemcpy)->Unit(benchmark::kMillisecond);

#if defined(VG_HAVE_OPENCV)
// The peer's call once before the timed rounds, so that its output matrix is allocated and its
// pages touched, as the layer's are for the kernels: a first touch of 64 MiB costs more than
// most of these calls on this kind of machine.
template <class Call>
void timeWarm(benchmark::State& state, Call call, const cv::Mat& dst) {
  call();
  for (auto _ : state) {
    call();
    benchmark::DoNotOptimize(dst.data);
  }
}

cv::Mat geoBgra() {
  cv::setNumThreads(1);
  cv::Mat m(kGeoSide, kGeoSide, CV_8UC4);
  for (Integer y = 0; y < kGeoSide; ++y) {
    auto* row = m.ptr<std::uint32_t>(y);
    for (Integer x = 0; x < kGeoSide; ++x)
      row[x] = 0xFF000000u | Cardinal(x * 2654435761u ^ y * 40503u) >> 8;
  }
  return m;
}

void BM_OpenCvWarpPolar(benchmark::State& state) {
  cv::Mat src = geoBgra(), dst;
  const cv::Point2f c(kGeoSide / 2.0f, kGeoSide / 2.0f);
  timeWarm(
      state,
      [&] {
        cv::warpPolar(src, dst, src.size(), c, kGeoSide / 2.0,
                      cv::INTER_LINEAR | cv::WARP_FILL_OUTLIERS);
      },
      dst);
  state.SetItemsProcessed(state.iterations() * kGeoPixels);
}
BENCHMARK(BM_OpenCvWarpPolar)->Unit(benchmark::kMillisecond);

// Arg 0: the twirl's map (90 degrees inside the inscribed circle); 1: a wave's map, wrapping.
void BM_OpenCvRemap(benchmark::State& state) {
  cv::Mat src = geoBgra(), dst;
  cv::Mat mx(kGeoSide, kGeoSide, CV_32FC1), my(kGeoSide, kGeoSide, CV_32FC1);
  const double h = kGeoSide / 2.0, e = -std::numbers::pi / 2;
  for (Integer y = 0; y < kGeoSide; ++y)
    for (Integer x = 0; x < kGeoSide; ++x) {
      const double dx = x - h + 0.5, dy = y - h + 0.5, d = std::hypot(dx, dy) / h;
      double sx = x, sy = y;
      if (state.range(0) == 0 && d < 1) {
        const double t = (1 - d) * (1 - d) * e;
        sx = dx * std::cos(t) - dy * std::sin(t) + h - 0.5;
        sy = dx * std::sin(t) + dy * std::cos(t) + h - 0.5;
      } else if (state.range(0) == 1) {
        sx = x + 20 * std::sin(x * 8 * std::numbers::pi / kGeoSide) + 12 * std::cos(y * 0.004);
        sy = y + 20 * std::cos(x * 8 * std::numbers::pi / kGeoSide) + 12 * std::sin(y * 0.004);
      }
      mx.at<float>(y, x) = float(sx);
      my.at<float>(y, x) = float(sy);
    }
  const int border = state.range(0) == 1 ? cv::BORDER_WRAP : cv::BORDER_REPLICATE;
  timeWarm(
      state, [&] { cv::remap(src, dst, mx, my, cv::INTER_LINEAR, border); }, dst);
  state.SetItemsProcessed(state.iterations() * kGeoPixels);
}
BENCHMARK(BM_OpenCvRemap)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Arg: cv::flip's code (1 left-right, 0 top-bottom, -1 both).
void BM_OpenCvFlip(benchmark::State& state) {
  cv::Mat src = geoBgra(), dst;
  const int code = int(state.range(0));
  timeWarm(
      state, [&] { cv::flip(src, dst, code); }, dst);
  state.SetItemsProcessed(state.iterations() * kGeoPixels);
}
BENCHMARK(BM_OpenCvFlip)->Arg(1)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

void BM_OpenCvWarpAffine30(benchmark::State& state) {
  cv::Mat src = geoBgra(), dst;
  const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(kGeoSide / 2.0f, kGeoSide / 2.0f), 30, 1);
  timeWarm(
      state, [&] { cv::warpAffine(src, dst, m, src.size(), cv::INTER_LINEAR); }, dst);
  state.SetItemsProcessed(state.iterations() * kGeoPixels);
}
BENCHMARK(BM_OpenCvWarpAffine30)->Unit(benchmark::kMillisecond);

// Arg: the reduction (2: scaling to half, 16: the mosaic's cells).
void BM_OpenCvResizeArea(benchmark::State& state) {
  cv::Mat src = geoBgra(), dst;
  const int f = int(state.range(0));
  timeWarm(
      state,
      [&] { cv::resize(src, dst, cv::Size(kGeoSide / f, kGeoSide / f), 0, 0, cv::INTER_AREA); },
      dst);
  state.SetItemsProcessed(state.iterations() * kGeoPixels);
}
BENCHMARK(BM_OpenCvResizeArea)->Arg(2)->Arg(16)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vg
