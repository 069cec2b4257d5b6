// Throughput of the normal put (scalar against packed) and of every blend mode's blit and mix
// over a 2048 x 2048 image. The modes run as the layer composite runs them: through their rows
// (rowKernelOf; pixel by pixel where a kernel has none) at layer opacity 255, so the weight of
// each pixel is its source alpha. Beside them, in interleaved rounds (thread processor time,
// medians and ranges of the per-round ratios):
//   per_pixel  the same kernel called pixel by pixel through its pointer, as before the rows;
//   pixman     pixman's operator of the mode (OVER for the normal mode, the PDF separable and
//              HSL operators for the others) over the same pixels, premultiplied; modes pixman
//              has no operator for (subtract, negative subtract, linear, vivid and pin light,
//              pass-through) show no pixman figures.
// Ratios are the other's time over ours: above 1 means ours is faster.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/blendTable.h"
#include "core/pixelPut.h"
#include "core/vtcBlendRows.h"
#include "roundTiming.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr std::size_t kSide = 2048;
constexpr std::size_t kPixels = kSide * kSide;
constexpr int kRounds = 5;

// Destination with a spread of alphas (transparent, opaque and between) and random sources.
struct Images {
  std::vector<sBGRA> dst, src;
  // The same pixels premultiplied, as pixman's a8r8g8b8 (the same byte order as ours).
  std::vector<std::uint32_t> dstP, srcP;
  Images() : dst(kPixels), src(kPixels), dstP(kPixels), srcP(kPixels) {
    std::mt19937 rng(1234);
    for (std::size_t i = 0; i < kPixels; ++i) {
      Cardinal d = rng();
      const Cardinal pick = rng() % 4;
      if (pick == 0) d &= 0x00FFFFFFu;
      if (pick == 1) d |= 0xFF000000u;
      dst[i].setWord(d);
      src[i].setWord(rng());
      dstP[i] = premultiplied(dst[i]);
      srcP[i] = premultiplied(src[i]);
    }
  }
  static std::uint32_t premultiplied(sBGRA p) {
    const auto m = [&](Cardinal c) { return (c * p.a + 127) / 255; };
    return m(p.b) | (m(p.g) << 8) | (m(p.r) << 16) | (Cardinal(p.a) << 24);
  }
};

const Images& images() {
  static const Images im;
  return im;
}

// Weights cycle through 1..254 so that neither shortcut of the normal put is taken.
void runStd(benchmark::State& state, fptrPixelPut4core fn) {
  const Images& im = images();
  std::vector<sBGRA> work(kPixels);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), im.dst.data(), kPixels * sizeof(sBGRA));
    state.ResumeTiming();
    for (std::size_t i = 0; i < kPixels; ++i) fn(&work[i], im.src[i].word(), 1 + i % 254);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kPixels));
}

void BM_PutPixelStd_Scalar(benchmark::State& state) { runStd(state, putPixelStd); }
void BM_PutPixelStd_Packed(benchmark::State& state) { runStd(state, putPixelStdSSE); }
BENCHMARK(BM_PutPixelStd_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutPixelStd_Packed)->Unit(benchmark::kMillisecond);

const char* const kModeLabels[LM_MAX_NUM] = {
    "MUL",       "ADD",         "SUB",        "STD",        "SCR",        "OVLY",
    "HARDLIGHT", "SOFTLIGHT",   "DIF",        "EXCLUSION",  "DARK",       "LIGHT",
    "BURN",      "DODGE",       "HUE",        "SATURATION", "COLOR",      "LUMINOSITY",
    "SUBNEG",    "LINEARLIGHT", "VIVIDLIGHT", "PINLIGHT",   "PASSTHROUGH"};

#if defined(VG_HAVE_PIXMAN)
// pixman's operator of each mode, or -1 where it has none.
constexpr int kPixmanOps[LM_MAX_NUM] = {PIXMAN_OP_MULTIPLY,
                                        PIXMAN_OP_ADD,
                                        -1,
                                        PIXMAN_OP_OVER,
                                        PIXMAN_OP_SCREEN,
                                        PIXMAN_OP_OVERLAY,
                                        PIXMAN_OP_HARD_LIGHT,
                                        PIXMAN_OP_SOFT_LIGHT,
                                        PIXMAN_OP_DIFFERENCE,
                                        PIXMAN_OP_EXCLUSION,
                                        PIXMAN_OP_DARKEN,
                                        PIXMAN_OP_LIGHTEN,
                                        PIXMAN_OP_COLOR_BURN,
                                        PIXMAN_OP_COLOR_DODGE,
                                        PIXMAN_OP_HSL_HUE,
                                        PIXMAN_OP_HSL_SATURATION,
                                        PIXMAN_OP_HSL_COLOR,
                                        PIXMAN_OP_HSL_LUMINOSITY,
                                        -1,
                                        -1,
                                        -1,
                                        -1,
                                        -1};
#endif

constexpr Cardinal kOpacity = 255;

// The whole image through the kernel's rows, a row of the image at a time.
void oursRows(sBGRA* work, const Images& im, fptrPixelPut4core fn, const vtcrows::SRowKernel* r) {
  for (std::size_t y = 0; y < kPixels; y += kSide) {
    if (r != nullptr) {
      r->rowSrcAlpha(work + y, im.src.data() + y, Integer(kSide), kOpacity);
    } else {
      for (std::size_t j = y; j < y + kSide; ++j)
        fn(&work[j], im.src[j].word(), mul255(kOpacity, im.src[j].a));
    }
  }
}

void oursPerPixel(sBGRA* work, const Images& im, fptrPixelPut4core fn) {
  for (std::size_t j = 0; j < kPixels; ++j)
    fn(&work[j], im.src[j].word(), mul255(kOpacity, im.src[j].a));
}

// Rounds of ours, the per-pixel kernel and pixman's operator one after the other.
void runMode(benchmark::State& state, int mode, fptrPixelPut4core fn) {
  const Images& im = images();
  const vtcrows::SRowKernel* rows = vtcrows::rowKernelOf(fn);
  std::vector<sBGRA> work(kPixels);
#if defined(VG_HAVE_PIXMAN)
  std::vector<std::uint32_t> workP(kPixels);
  const int op = kPixmanOps[mode];
  const int stride = int(kSide * 4);
  pixman_image_t* srcImg = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, int(kSide), int(kSide), const_cast<std::uint32_t*>(im.srcP.data()), stride);
  pixman_image_t* dstImg =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, int(kSide), int(kSide), workP.data(), stride);
#else
  (void)mode;
  const int op = -1;
#endif
  std::vector<double> ours, perPixel, pixman, vsPerPixel, vsPixman;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      double t[3] = {0, 0, 0};
      for (int which = 0; which < 3; ++which) {
        if (which == 2 && op < 0) continue;
        if (which < 2) std::memcpy(work.data(), im.dst.data(), kPixels * sizeof(sBGRA));
#if defined(VG_HAVE_PIXMAN)
        else
          std::memcpy(workP.data(), im.dstP.data(), kPixels * 4);
#endif
        const double t0 = vgbench::threadSeconds();
        if (which == 0) oursRows(work.data(), im, fn, rows);
        if (which == 1) oursPerPixel(work.data(), im, fn);
#if defined(VG_HAVE_PIXMAN)
        if (which == 2)
          pixman_image_composite32(pixman_op_t(op), srcImg, nullptr, dstImg, 0, 0, 0, 0, 0, 0,
                                   int(kSide), int(kSide));
#endif
        benchmark::ClobberMemory();
        t[which] = vgbench::threadSeconds() - t0;
      }
      ours.push_back(t[0] * 1e3);
      perPixel.push_back(t[1] * 1e3);
      vsPerPixel.push_back(t[1] / t[0]);
      if (op >= 0) {
        pixman.push_back(t[2] * 1e3);
        vsPixman.push_back(t[2] / t[0]);
      }
    }
  }
#if defined(VG_HAVE_PIXMAN)
  pixman_image_unref(srcImg);
  pixman_image_unref(dstImg);
#endif
  vgbench::reportSpread(state, "ours_ms", ours);
  vgbench::reportSpread(state, "per_pixel_ms", perPixel);
  vgbench::reportSpread(state, "vs_per_pixel", vsPerPixel);
  if (!pixman.empty()) {
    vgbench::reportSpread(state, "pixman_ms", pixman);
    vgbench::reportSpread(state, "vs_pixman", vsPixman);
  }
  state.counters["rows"] = rows != nullptr ? 1 : 0;
}

// One blit and one mix benchmark per row of the blend table.
const bool kRegistered = [] {
  const TLayerParamTable& table = defaultLayerParamTable();
  for (int m = 0; m < LM_MAX_NUM; ++m) {
    const std::string name = kModeLabels[m];
    fptrPixelPut4core blt = table[m].fnBlt, mix = table[m].fnMix;
    benchmark::RegisterBenchmark(("BM_Blt/" + name).c_str(),
                                 [m, blt](benchmark::State& s) { runMode(s, m, blt); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("BM_Mix/" + name).c_str(),
                                 [m, mix](benchmark::State& s) { runMode(s, m, mix); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
