// Compositing a layer stack into a view: 10 layers of 4096 x 4096, each with half of its blocks
// committed (random pixels of mixed alpha) and half uniform transparent, drawn into an opaque
// TMTC in several blend modes, with a block-channel mask and with a screen tone. Beside it, when
// pixman is available, pixman's OVER over the same pixels (premultiplied, transparent half
// zero) as a yardstick. Figures: Mpix/s counts every pixel of every layer (10 x 4096 x 4096 per
// iteration), transparent blocks included.
//
// The normal blit also runs at 4096 and 8192 pixels square with half-empty and fully stored
// layers (args: size, full), each beside pixman's OVER on the same pixels and a memcpy of the
// bytes the composite must read (every stored layer pixel and the view once per layer). One
// stack is held at a time (an 8192 stack is 2.7 GB), so run these without interleaving.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/blendTable.h"
#include "core/blendKernels.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "../tests/support/rng.h"
#include "roundTiming.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSize = 4096;
constexpr Integer kLayers = 10;

using XorShift = test::Rng;

// Alpha as painted layers hold it: mostly opaque or empty, with soft edges between.
Cardinal pixelAt(XorShift& rng) {
  const uint32_t r = rng();
  const uint32_t k = r >> 29;
  Cardinal a = k < 3 ? 255 : (k < 5 ? 0 : (r >> 8) & 0xFF);
  return (a << 24) | (rng() & 0x00FFFFFFu);
}

struct Stack {
  Integer size;
  bool full;
  std::vector<std::unique_ptr<CBlockVMTC>> layers;
  std::unique_ptr<CBlockVCH> mask;
  std::unique_ptr<CPat8Tone> tone;
  std::unique_ptr<TMTC> view;
  size_t storedBytes = 0;  // of all layers together

  // full: every block stored; otherwise half of them stay uniform transparent.
  Stack(Integer size, bool full) : size(size), full(full) {
    for (Integer i = 0; i < kLayers; ++i) {
      auto L = std::make_unique<CBlockVMTC>(size, size);
      XorShift rng{uint32_t(0x9E3779B9u * (i + 1))};
      for (Integer by = 0; by < L->repSize.y; ++by)
        for (Integer bx = 0; bx < L->repSize.x; ++bx) {
          if (!full && (bx + by + i) % 2 != 0) continue;
          psBlockPack p = L->seekBlockBP(bx, by, true);
          Cardinal* px = static_cast<Cardinal*>(p->vAddr);
          for (Integer j = 0; j < p->size.x * p->size.y; ++j) px[j] = pixelAt(rng);
          storedBytes += size_t(p->size.x) * p->size.y * 4;
        }
      layers.push_back(std::move(L));
    }
    // A layer mask: half its blocks hold gradients, the rest are uniform 255 or 96.
    mask = std::make_unique<CBlockVCH>(size, size);
    for (Integer y = 0; y < size; y += 64)
      for (Integer x = 0; x < size; x += 64) {
        const Integer b = (x / 64 + y / 64);
        if (b % 2 == 0) {
          for (Integer yy = 0; yy < 64; ++yy)
            for (Integer xx = 0; xx < 64; ++xx)
              mask->setPixel(x + xx, y + yy, Cardinal(xx * 4 + yy));
        } else {
          sBox box{x, y, 64, 64};
          mask->fillArea(&box, b % 4 == 1 ? 255 : 96);
        }
      }
    tone = std::make_unique<CPat8Tone>();
    SToneAttr a;
    initToneAttr(a);
    a.pattern = tptRound;
    a.dpi = 350;
    a.line = 60;
    a.percent = 30;
    a.degree = 45;
    tone->build(&a, nullptr, true, nullptr);
    view = std::make_unique<TMTC>(size, size);
    view->fillAll(0xFFFFFFFFu);
  }
};

// The one stack held (built on first use, replaced when another is asked for).
std::unique_ptr<Stack>& heldStack() {
  static std::unique_ptr<Stack> s;
  return s;
}

Stack& stack(Integer size = kSize, bool full = false) {
  std::unique_ptr<Stack>& s = heldStack();
  if (s == nullptr || s->size != size || s->full != full) {
    s.reset();
    s = std::make_unique<Stack>(size, full);
  }
  return *s;
}

enum class Variant { Plain, Mask, Tone };

void report(benchmark::State& state, Integer size = kSize) {
  const double pixels = double(kLayers) * size * size;
  state.counters["Mpix/s"] =
      benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Every layer of s once into its view.
void compositeOnce(fptrPixelPut4core fn, Variant v, Stack& s) {
  for (const auto& L : s.layers) {
    TPoint dp{0, 0};
    sBox box{0, 0, s.size, s.size};
    const TPoint mp{0, 0};
    switch (v) {
      case Variant::Plain:
        L->bltToEx(s.view.get(), &dp, &box, 255, fn);
        break;
      case Variant::Mask:
        L->bltToExWithMask(s.view.get(), s.mask.get(), &dp, &mp, &box, 255, 255, fn);
        break;
      case Variant::Tone:
        L->bltToExWithPattern(s.view.get(), s.tone.get(), 0, &dp, &box, nullptr, 255, fn);
        break;
    }
  }
  benchmark::ClobberMemory();
}

void compositeStack(benchmark::State& state, fptrPixelPut4core fn, Variant v, Stack& s) {
  for (auto _ : state) compositeOnce(fn, v, s);
  report(state, s.size);
}

void compositeStack(benchmark::State& state, fptrPixelPut4core fn, Variant v) {
  compositeStack(state, fn, v, stack());
}

fptrPixelPut4core blitOf(TLayerMode m) { return defaultLayerParamTable()[m].fnBlt; }

// The normal blit behind another address: the per-pixel reference path.
void plainStd(psBGRA dst, Cardinal col, Cardinal a) { bltPixelStd(dst, col, a); }

void BM_Stack_LM_STD(benchmark::State& st) { compositeStack(st, blitOf(LM_STD), Variant::Plain); }
void BM_Stack_LM_STD_PlainKernel(benchmark::State& st) {
  compositeStack(st, plainStd, Variant::Plain);
}
void BM_Stack_LM_MUL(benchmark::State& st) { compositeStack(st, blitOf(LM_MUL), Variant::Plain); }
void BM_Stack_LM_SOFTLIGHT(benchmark::State& st) {
  compositeStack(st, blitOf(LM_SOFTLIGHT), Variant::Plain);
}
void BM_Stack_LM_HUE(benchmark::State& st) { compositeStack(st, blitOf(LM_HUE), Variant::Plain); }
void BM_Stack_LM_STD_BlockMask(benchmark::State& st) {
  compositeStack(st, blitOf(LM_STD), Variant::Mask);
}
void BM_Stack_LM_STD_Tone(benchmark::State& st) {
  compositeStack(st, blitOf(LM_STD), Variant::Tone);
}

BENCHMARK(BM_Stack_LM_STD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stack_LM_STD_PlainKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stack_LM_MUL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stack_LM_SOFTLIGHT)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stack_LM_HUE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stack_LM_STD_BlockMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stack_LM_STD_Tone)->Unit(benchmark::kMillisecond);

void BM_Sized_LM_STD(benchmark::State& st) {
  compositeStack(st, blitOf(LM_STD), Variant::Plain, stack(Integer(st.range(0)), st.range(1) != 0));
}

// memcpy of the bytes the composite reads: the stored layer pixels and, once per layer, the
// view, from one buffer into another.
struct MemcpyPeer {
  size_t perLayer;
  std::vector<Byte> from, to;
  explicit MemcpyPeer(const Stack& s)
      : perLayer(s.storedBytes / kLayers + size_t(s.size) * s.size * 4),
        from(perLayer, 1),
        to(perLayer, 0) {}
  void once() {
    for (Integer i = 0; i < kLayers; ++i) std::memcpy(to.data(), from.data(), perLayer);
    benchmark::ClobberMemory();
  }
};

void BM_Sized_Memcpy(benchmark::State& st) {
  Stack& s = stack(Integer(st.range(0)), st.range(1) != 0);
  MemcpyPeer m(s);
  for (auto _ : st) m.once();
  report(st, s.size);
  st.counters["read_GB"] = double(m.perLayer) * kLayers / 1e9;
}

using vgbench::reportSpread;
using vgbench::threadSeconds;

#if defined(VG_HAVE_PIXMAN)
// The same layers as premultiplied a8r8g8b8 images (uniform transparent blocks are zero).
struct PixmanStack {
  Integer size;
  bool full;
  std::vector<std::vector<uint32_t>> bits;
  std::vector<pixman_image_t*> layers;
  std::vector<uint32_t> viewBits;
  pixman_image_t* view = nullptr;

  explicit PixmanStack(Stack& s) : size(s.size), full(s.full) {
    const int stride = size * 4;
    for (const auto& L : s.layers) {
      std::vector<uint32_t> b(size_t(size) * size, 0);
      for (Integer y = 0; y < size; ++y)
        for (Integer x = 0; x < size; ++x) {
          const Cardinal c = L->getColor(x, y);
          const Cardinal a = c >> 24;
          auto pm = [a](Cardinal v) { return (v * a + 127) / 255; };
          b[size_t(y) * size + x] =
              (a << 24) | (pm((c >> 16) & 0xFF) << 16) | (pm((c >> 8) & 0xFF) << 8) | pm(c & 0xFF);
        }
      bits.push_back(std::move(b));
      layers.push_back(
          pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, bits.back().data(), stride));
    }
    viewBits.assign(size_t(size) * size, 0xFFFFFFFFu);
    view = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, viewBits.data(), stride);
  }
  ~PixmanStack() {
    for (auto* l : layers) pixman_image_unref(l);
    pixman_image_unref(view);
  }
};

// The pixman stack of the held stack (one at a time, as the stack).
PixmanStack& pixmanStack(Integer size = kSize, bool full = false) {
  static std::unique_ptr<PixmanStack> p;
  if (p == nullptr || p->size != size || p->full != full) {
    p.reset();
    p = std::make_unique<PixmanStack>(stack(size, full));
  }
  return *p;
}

void pixmanOnce(PixmanStack& p) {
  for (auto* l : p.layers)
    pixman_image_composite32(PIXMAN_OP_OVER, l, nullptr, p.view, 0, 0, 0, 0, 0, 0, p.size, p.size);
  benchmark::ClobberMemory();
}

void pixmanOver(benchmark::State& state, PixmanStack& p) {
  for (auto _ : state) pixmanOnce(p);
  report(state, p.size);
}

void BM_Stack_PixmanOver(benchmark::State& state) { pixmanOver(state, pixmanStack()); }
BENCHMARK(BM_Stack_PixmanOver)->Unit(benchmark::kMillisecond);

void BM_Sized_PixmanOver(benchmark::State& st) {
  pixmanOver(st, pixmanStack(Integer(st.range(0)), st.range(1) != 0));
}

// Rounds of ours, pixman's OVER and the memcpy one after the other on the same stack (the first
// of the three changes with each round), in thread processor time: per round the ratios peer time /
// ours, reported as median and range. Time: ours alone.
void BM_Sized_Rounds(benchmark::State& st) {
  Stack& s = stack(Integer(st.range(0)), st.range(1) != 0);
  PixmanStack& p = pixmanStack(s.size, s.full);
  MemcpyPeer m(s);
  const fptrPixelPut4core fn = blitOf(LM_STD);
  std::vector<double> vsPixman, vsMemcpy;
  for (auto _ : st) {
    double t[3];
    const Integer first = Integer(vsPixman.size() % 3);
    for (Integer k = 0; k < 3; ++k) {
      const Integer which = (first + k) % 3;
      st.PauseTiming();
      if (which != 0) {
        const double t0 = threadSeconds();
        which == 1 ? pixmanOnce(p) : m.once();
        t[which] = threadSeconds() - t0;
      }
      st.ResumeTiming();
      if (which == 0) {
        const double t0 = threadSeconds();
        compositeOnce(fn, Variant::Plain, s);
        t[0] = threadSeconds() - t0;
      }
    }
    vsPixman.push_back(t[1] / t[0]);
    vsMemcpy.push_back(t[2] / t[0]);
  }
  reportSpread(st, "vs_pixman", vsPixman);
  reportSpread(st, "vs_memcpy", vsMemcpy);
}
#endif

// Each size and filling: ours, pixman's, memcpy's, before the next stack is built.
void registerSized() {
  for (Integer size : {4096, 8192})
    for (Integer full : {0, 1}) {
      benchmark::RegisterBenchmark("BM_Sized_LM_STD", BM_Sized_LM_STD)
          ->Args({size, full})
          ->ArgNames({"size", "full"})
          ->Unit(benchmark::kMillisecond);
#if defined(VG_HAVE_PIXMAN)
      benchmark::RegisterBenchmark("BM_Sized_PixmanOver", BM_Sized_PixmanOver)
          ->Args({size, full})
          ->ArgNames({"size", "full"})
          ->Unit(benchmark::kMillisecond);
#endif
      benchmark::RegisterBenchmark("BM_Sized_Memcpy", BM_Sized_Memcpy)
          ->Args({size, full})
          ->ArgNames({"size", "full"})
          ->Unit(benchmark::kMillisecond);
#if defined(VG_HAVE_PIXMAN)
      benchmark::RegisterBenchmark("BM_Sized_Rounds", BM_Sized_Rounds)
          ->Args({size, full})
          ->ArgNames({"size", "full"})
          ->Iterations(7)
          ->Unit(benchmark::kMillisecond);
#endif
    }
}
[[maybe_unused]] const bool kSizedRegistered = (registerSized(), true);

// Every blend mode's blit and the masked and toned normal blit beside the plain normal blit, 10
// half-empty layers of 2048 x 2048: interleaved rounds (thread processor time) of the normal
// blit, the case, and the case's kernel behind another address (so that it is called pixel by
// pixel, as kernels without rows are). vs_std: normal time / the case's; per_pixel_vs_std: the
// same for the kernel called pixel by pixel.
constexpr Integer kRatioSize = 2048;
constexpr int kRatioRounds = 5;

fptrPixelPut4core gPerPixel = nullptr;
void perPixelKernel(psBGRA dst, Cardinal col, Cardinal a) { gPerPixel(dst, col, a); }

void ratioRounds(benchmark::State& st, fptrPixelPut4core fn, Variant v) {
  Stack& s = stack(kRatioSize, false);
  const fptrPixelPut4core std = blitOf(LM_STD);
  std::vector<double> vsStd, perPixelVsStd;
  for (auto _ : st)
    for (int round = 0; round < kRatioRounds; ++round) {
      double t[3];
      for (int which = 0; which < 3; ++which) {
        gPerPixel = fn;
        const double t0 = threadSeconds();
        if (which == 0) compositeOnce(std, Variant::Plain, s);
        if (which == 1) compositeOnce(fn, v, s);
        if (which == 2) compositeOnce(perPixelKernel, v, s);
        t[which] = threadSeconds() - t0;
      }
      vsStd.push_back(t[0] / t[1]);
      perPixelVsStd.push_back(t[0] / t[2]);
    }
  reportSpread(st, "vs_std", vsStd);
  reportSpread(st, "per_pixel_vs_std", perPixelVsStd);
}

const char* const kModeNames[LM_MAX_NUM] = {
    "MUL",       "ADD",         "SUB",        "STD",        "SCR",        "OVLY",
    "HARDLIGHT", "SOFTLIGHT",   "DIF",        "EXCLUSION",  "DARK",       "LIGHT",
    "BURN",      "DODGE",       "HUE",        "SATURATION", "COLOR",      "LUMINOSITY",
    "SUBNEG",    "LINEARLIGHT", "VIVIDLIGHT", "PINLIGHT",   "PASSTHROUGH"};

void registerRatios() {
  for (int m = 0; m < LM_MAX_NUM; ++m) {
    const fptrPixelPut4core fn = blitOf(TLayerMode(m));
    benchmark::RegisterBenchmark(
        (std::string("BM_Ratio/") + kModeNames[m]).c_str(),
        [fn](benchmark::State& st) { ratioRounds(st, fn, Variant::Plain); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark(
      "BM_Ratio/STD_BlockMask",
      [](benchmark::State& st) { ratioRounds(st, blitOf(LM_STD), Variant::Mask); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "BM_Ratio/STD_Tone",
      [](benchmark::State& st) { ratioRounds(st, blitOf(LM_STD), Variant::Tone); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}
[[maybe_unused]] const bool kRatiosRegistered = (registerRatios(), true);

}  // namespace
