// Compositing a layer stack into a view: 10 layers of 4096 x 4096, each with half of its blocks
// committed (random pixels of mixed alpha) and half uniform transparent, drawn into an opaque
// TMTC in several blend modes, with a block-channel mask and with a screen tone. Beside it, when
// pixman is available, pixman's OVER over the same pixels (premultiplied, transparent half
// zero) as a yardstick. Figures: Mpix/s counts every pixel of every layer (10 x 4096 x 4096 per
// iteration), transparent blocks included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/blendTable.h"
#include "core/blendKernels.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSize = 4096;
constexpr Integer kLayers = 10;
constexpr double kPixelsPerIteration = double(kLayers) * kSize * kSize;

struct XorShift {
  uint32_t s;
  uint32_t operator()() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

// Alpha as painted layers hold it: mostly opaque or empty, with soft edges between.
Cardinal pixelAt(XorShift& rng) {
  const uint32_t r = rng();
  const uint32_t k = r >> 29;
  Cardinal a = k < 3 ? 255 : (k < 5 ? 0 : (r >> 8) & 0xFF);
  return (a << 24) | (rng() & 0x00FFFFFFu);
}

struct Stack {
  std::vector<std::unique_ptr<CBlockVMTC>> layers;
  std::unique_ptr<CBlockVCH> mask;
  std::unique_ptr<CPat8Tone> tone;
  std::unique_ptr<TMTC> view;

  Stack() {
    for (Integer i = 0; i < kLayers; ++i) {
      auto L = std::make_unique<CBlockVMTC>(kSize, kSize);
      XorShift rng{uint32_t(0x9E3779B9u * (i + 1))};
      for (Integer by = 0; by < L->repSize.y; ++by)
        for (Integer bx = 0; bx < L->repSize.x; ++bx) {
          if ((bx + by + i) % 2 != 0) continue;  // half the blocks stay uniform transparent
          psBlockPack p = L->seekBlockBP(bx, by, true);
          Cardinal* px = static_cast<Cardinal*>(p->vAddr);
          for (Integer j = 0; j < p->size.x * p->size.y; ++j) px[j] = pixelAt(rng);
        }
      layers.push_back(std::move(L));
    }
    // A layer mask: half its blocks hold gradients, the rest are uniform 255 or 96.
    mask = std::make_unique<CBlockVCH>(kSize, kSize);
    for (Integer y = 0; y < kSize; y += 64)
      for (Integer x = 0; x < kSize; x += 64) {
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
    view = std::make_unique<TMTC>(kSize, kSize);
    view->fillAll(0xFFFFFFFFu);
  }
};

Stack& stack() {
  static Stack s;
  return s;
}

enum class Variant { Plain, Mask, Tone };

void report(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter(
      kPixelsPerIteration * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void compositeStack(benchmark::State& state, fptrPixelPut4core fn, Variant v) {
  Stack& s = stack();
  for (auto _ : state) {
    for (const auto& L : s.layers) {
      TPoint dp{0, 0};
      sBox box{0, 0, kSize, kSize};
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
  report(state);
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

#if defined(VG_HAVE_PIXMAN)
// The same layers as premultiplied a8r8g8b8 images (uniform transparent blocks are zero).
struct PixmanStack {
  std::vector<std::vector<uint32_t>> bits;
  std::vector<pixman_image_t*> layers;
  std::vector<uint32_t> viewBits;
  pixman_image_t* view = nullptr;

  PixmanStack() {
    Stack& s = stack();
    const int stride = kSize * 4;
    for (const auto& L : s.layers) {
      std::vector<uint32_t> b(size_t(kSize) * kSize, 0);
      for (Integer y = 0; y < kSize; ++y)
        for (Integer x = 0; x < kSize; ++x) {
          const Cardinal c = L->getColor(x, y);
          const Cardinal a = c >> 24;
          auto pm = [a](Cardinal v) { return (v * a + 127) / 255; };
          b[size_t(y) * kSize + x] =
              (a << 24) | (pm((c >> 16) & 0xFF) << 16) | (pm((c >> 8) & 0xFF) << 8) | pm(c & 0xFF);
        }
      bits.push_back(std::move(b));
      layers.push_back(
          pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, bits.back().data(), stride));
    }
    viewBits.assign(size_t(kSize) * kSize, 0xFFFFFFFFu);
    view = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, viewBits.data(), stride);
  }
  ~PixmanStack() {
    for (auto* l : layers) pixman_image_unref(l);
    pixman_image_unref(view);
  }
};

void BM_Stack_PixmanOver(benchmark::State& state) {
  static PixmanStack p;
  for (auto _ : state) {
    for (auto* l : p.layers)
      pixman_image_composite32(PIXMAN_OP_OVER, l, nullptr, p.view, 0, 0, 0, 0, 0, 0, kSize, kSize);
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_Stack_PixmanOver)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
