// The tone filters on a 4096 x 4096 layer, one thread, the whole layer and inside a feathered
// selection: levels, curve contrast, colour balance and posterize beside OpenCV's LUT on the
// same 8UC4 bytes; hue/saturation beside an OpenCV HLS round trip (BGR to HLS and back); the
// histogram's counting beside OpenCV's calcHist of four channels. Goals: the table filters at
// least a third of LUT's rate, hue/saturation and the histogram half of OpenCV's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/vtc.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "filters/filterCore.h"
#include "filters/toneFilters.h"
#include "filterui/histogram.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

#include "filterBenchDoc.h"

#if defined(VG_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace vg {
namespace {

// Sets up a document or an OpenCV image with its parameters ahead of each timed loop, so the loop
// holds little but the filter, the count or the OpenCV call under test. Every benchmark credits
// the full square of pixels per iteration, which lets items per second be divided directly between
// ours and OpenCV's. The OpenCV half is built only with VG_HAVE_OPENCV, and its benchmarks all
// draw their source from benchBgra.
constexpr Integer kSide = bench::kFilterBenchSide;
// Widened before multiplying: at a side of 4096 this is 16,777,216, and 128 iterations of it
// already exceed a signed 32-bit count.
constexpr std::int64_t kPixels = std::int64_t(kSide) * kSide;

// Arg: 0 levels, 1 curve contrast, 2 colour balance, 3 posterize, 4 hue/saturation.
void BM_Tone(benchmark::State& state, bool feathered) {
  bench::FilterBenchDoc doc(feathered);
  sFltObj4 contrast;
  contrast.data0.all = 20;
  contrast.data1.all = 35;
  sFltObj4 gamma;
  const Single e[3] = {1.4f, 0.8f, 1.1f};
  // The three floats go in as raw bytes, filling the first 12 of the 16 bytes handed to the
  // kernel.
  std::memcpy(static_cast<void*>(&gamma), e, sizeof e);
  sFltObj6 levels = gLastLevels4;
  reinterpret_cast<Byte*>(&levels)[0] = 20;
  reinterpret_cast<Byte*>(&levels)[4] = 80;
  sFltObj2 poster;
  poster.data0.all = 5;
  sFltObj4 hls;
  hls.data0.all = 40;
  hls.data1.all = 30;
  hls.data2.all = 10;
  struct Run {
    fptrFilter4 k;
    const void* rec;
    Integer len;
  };
  // The benchmark argument indexes this table, so its order must match the list above and
  // DenseRange must end at the last entry. Each length is the byte size passed along with the
  // untyped record.
  const Run runs[] = {{&kernelLevels4, &levels, 24},
                      {&kernelContrast4, &contrast, 16},
                      {&kernelGamma4, &gamma, 16},
                      {&kernelPoster4, &poster, 8},
                      {&kernelHLS4, &hls, 16}};
  const Run& r = runs[state.range(0)];
  CFlt4Core core(doc.paper.get(), doc.paper->FlowImage(), 0, r.k, false);
  for (auto _ : state) benchmark::DoNotOptimize(core.Filter(r.rec, r.len, nullptr));
  // A feathered run is credited with the whole layer too, so its rate shows the selection's cost
  // against the whole run.
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK_CAPTURE(BM_Tone, whole, false)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Tone, feathered, true)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_Histogram(benchmark::State& state, bool feathered) {
  bench::FilterBenchDoc doc(feathered);
  const CMaskData* md = doc.paper->getActiveMaskData();
  const TMTC* flow = doc.paper->FlowImage()->getImage(0);
  const sRect r{0, 0, kSide, kSide};
  static Single tables[4][256];
  Single sum = 0;
  for (auto _ : state) {
    filterui::countHistogram(tables, sum, *flow, r, md, TPoint{},
                             md->hasMask() ? &effectMaskSelection : &effectMaskNone);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK_CAPTURE(BM_Histogram, whole, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Histogram, feathered, true)->Unit(benchmark::kMillisecond);

#if defined(VG_HAVE_OPENCV)
cv::Mat benchBgra() {
  // OpenCV would otherwise spread work over its thread pool; the setting is global and outlasts
  // this call.
  cv::setNumThreads(1);
  cv::Mat m(kSide, kSide, CV_8UC4);
  for (Integer y = 0; y < kSide; ++y) {
    auto* row = m.ptr<std::uint32_t>(y);
    // The shift binds tighter than the OR, so the hash's top 24 bits become the colour under an
    // alpha of 255: x = 1, y = 0 gives 0xFF9E3779.
    for (Integer x = 0; x < kSide; ++x)
      row[x] = 0xFF000000u | Cardinal(x * 2654435761u ^ y * 40503u) >> 8;
  }
  return m;
}

void BM_OpenCvLut(benchmark::State& state) {
  cv::Mat src = benchBgra(), dst;
  cv::Mat lut(1, 256, CV_8UC4);
  // Four channels give each one its own table: entry 200 holds 55, 100, 200, 200.
  for (Integer i = 0; i < 256; ++i)
    lut.at<cv::Vec4b>(0, i) = cv::Vec4b(Byte(255 - i), Byte(i / 2), Byte(i), Byte(i));
  for (auto _ : state) {
    cv::LUT(src, lut, dst);
    benchmark::DoNotOptimize(dst.data);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_OpenCvLut)->Unit(benchmark::kMillisecond);

void BM_OpenCvHlsRoundTrip(benchmark::State& state) {
  cv::Mat bgr, hls, back;
  // The HLS conversions take three channels, so alpha is dropped here, untimed.
  cv::cvtColor(benchBgra(), bgr, cv::COLOR_BGRA2BGR);
  for (auto _ : state) {
    cv::cvtColor(bgr, hls, cv::COLOR_BGR2HLS_FULL);
    cv::cvtColor(hls, back, cv::COLOR_HLS2BGR_FULL);
    benchmark::DoNotOptimize(back.data);
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_OpenCvHlsRoundTrip)->Unit(benchmark::kMillisecond);

void BM_OpenCvCalcHist(benchmark::State& state) {
  cv::Mat src = benchBgra();
  const int histSize = 256;
  const float range[] = {0, 256};
  const float* ranges[] = {range};
  cv::Mat hist;
  for (auto _ : state) {
    // One pass per channel, yet the four together count as a single image of pixels.
    for (int c = 0; c < 4; ++c) {
      cv::calcHist(&src, 1, &c, cv::Mat(), hist, 1, &histSize, ranges);
      benchmark::DoNotOptimize(hist.data);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_OpenCvCalcHist)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace vg
