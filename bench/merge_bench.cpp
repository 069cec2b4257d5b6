// Compositing a document into its merged images: a 4096 x 4096 document of 30 layers, each with
// half of its blocks committed (random pixels of mixed alpha) and half uniform transparent,
// arranged in three layer sets (one pass-through at 128 with a mask) and two clipping groups;
// the whole document and a 256 x 256 box through UpdateMergedImages, and the eyedropper's
// one-pixel composite. Beside them a flat stack of 30 LM_STD layers composited into level 0
// and, when pixman is available, pixman's OVER of the same kind of layers as the yardstick.
// Mpix/s counts layer-pixels (layers x pixels of level 0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/paper.h"
#include "../tests/support/rng.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSize = 4096;
constexpr Integer kLayers = 30;

using XorShift = test::Rng;

Cardinal pixelAt(XorShift& rng) {
  const uint32_t r = rng();
  const uint32_t k = r >> 29;
  const Cardinal a = k < 3 ? 255 : (k < 5 ? 0 : (r >> 8) & 0xFF);
  return (a << 24) | (rng() & 0x00FFFFFFu);
}

// Half of the blocks committed with random pixels, the rest uniform transparent.
void fillHalf(CLayerData* ld, uint32_t seed) {
  CBlockVMTC* img = ld->Image();
  XorShift rng{0x9E3779B9u * (seed + 1)};
  for (Integer by = 0; by < img->repSize.y; ++by)
    for (Integer bx = 0; bx < img->repSize.x; ++bx) {
      if ((bx + by + seed) % 2 != 0) continue;
      psBlockPack p = img->seekBlockBP(bx, by, true);
      auto* px = static_cast<Cardinal*>(p->vAddr);
      for (Integer j = 0; j < p->size.x * p->size.y; ++j) px[j] = pixelAt(rng);
    }
  ld->updateMipmapCaches(false);
}

void addMask(CLayerData* ld) {
  auto list = std::make_unique<TBlockVCHList>();
  Integer w = ld->Image()->Width(), h = ld->Image()->Height();
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    auto m = std::make_unique<CBlockVCH>(w, h, 64 >> k, 255);
    for (Integer y = 0; y < h; y += 2)
      for (Integer x = 0; x < w / 2; ++x) m->setPixel(x, y, Cardinal((x + y) & 0xFF));
    list->push_back(std::move(m));
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  ld->LayerMaskData()->Masks = std::move(list);
  ld->LayerMaskData()->Enabled = true;
  ld->LayerMaskData()->DefaultValue = 255;
}

struct Doc {
  std::unique_ptr<TPaper> paper;
  uint32_t filled = 0;
  std::vector<CLayerData*> open;

  explicit Doc(bool flat) {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
    paper->eventEditCreate("bench", paper->FlowImage(), kSize, kSize, 350, false, false);
    fillHalf(paper->getLayer(0), filled++);
    if (flat) {
      while (filled < kLayers) raster(LM_STD, 255, false);
      return;
    }
    const TLayerMode modes[] = {LM_STD, LM_MUL, LM_SCR, LM_OVLY, LM_ADD};
    auto mode = [&] { return modes[filled % 5]; };
    for (int i = 0; i < 4; ++i) raster(mode(), 200, false);
    raster(LM_STD, 255, false);  // clipping group at the top level
    raster(LM_MUL, 180, true);
    raster(LM_SCR, 255, true);
    openSet(LM_STD, 230);
    for (int i = 0; i < 5; ++i) raster(mode(), 220, false);
    raster(LM_STD, 255, false);  // clipping group inside the set
    raster(LM_OVLY, 255, true);
    close();
    addMask(paper->getLayer(openSet(LM_PASSTHROUGH, 128) + 1));
    for (int i = 0; i < 6; ++i) raster(mode(), 210, false);
    close();
    openSet(LM_MUL, 255);
    while (filled < kLayers) raster(mode(), 190, false);
    close();
    paper->makeMergedImage();
  }
  Integer at() const { return open.empty() ? paper->getLayerCount() : open.back()->getIndex(); }
  void raster(TLayerMode m, Byte op, bool clipped) {
    const Integer i = paper->CreateLayer(at(), kSize, kSize, m, op, true);
    fillHalf(paper->getLayer(i), filled++);
    if (clipped) paper->getLayer(i)->ChangeUnderLyrClip(true);
  }
  Integer openSet(TLayerMode m, Byte op) {
    CLayerMngr* lm = paper->__getLayerMngr();
    const Integer end = lm->InsertLayerSet(at(), m, "set", 255, true);
    lm->getLayer(end)->setOpacity(op);
    open.push_back(lm->getLayer(end));
    return end - 1;
  }
  void close() { open.pop_back(); }
};

Doc& structured() {
  static Doc d(false);
  return d;
}

Doc& flat() {
  static Doc d(true);
  return d;
}

void layerPixels(benchmark::State& state, double pixels) {
  state.counters["Mpix/s"] = benchmark::Counter(
      pixels * double(kLayers) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_Merge_Structured_Whole(benchmark::State& state) {
  TPaper& p = *structured().paper;
  for (auto _ : state) {
    p.UpdateMergedImages(nullptr);
    benchmark::ClobberMemory();
  }
  layerPixels(state, double(kSize) * kSize);
}

void BM_Merge_Structured_Box256(benchmark::State& state) {
  TPaper& p = *structured().paper;
  const sBox box{1900, 1200, 256, 256};
  for (auto _ : state) {
    p.UpdateMergedImages(&box);
    benchmark::ClobberMemory();
  }
  layerPixels(state, 256.0 * 256.0);
}

void BM_Merge_Flat_STD_Level0(benchmark::State& state) {
  TPaper& p = *flat().paper;
  for (auto _ : state) {
    p.UpdateMergedImage(0, nullptr, nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  layerPixels(state, double(kSize) * kSize);
}

void BM_Eyedropper_Structured(benchmark::State& state) {
  TPaper& p = *structured().paper;
  XorShift rng{7};
  Cardinal sum = 0;
  for (auto _ : state) {
    sum += p.EyedropperPixel(Integer(rng() % kSize), Integer(rng() % kSize));
  }
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_Merge_Structured_Whole)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Merge_Structured_Box256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Merge_Flat_STD_Level0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Eyedropper_Structured)->Unit(benchmark::kMicrosecond);

#if defined(VG_HAVE_PIXMAN)
// Four layers of the flat kind as premultiplied a8r8g8b8 (transparent blocks zero); the rate
// per layer-pixel is what the flat composite is compared with.
constexpr int kPixmanLayers = 4;

void BM_PixmanOver_PerLayerPixel(benchmark::State& state) {
  static std::vector<std::vector<uint32_t>> bits;
  static std::vector<pixman_image_t*> layers;
  static std::vector<uint32_t> viewBits(size_t(kSize) * kSize, 0xFFFFFFFFu);
  static pixman_image_t* view = nullptr;
  if (view == nullptr) {
    const int stride = kSize * 4;
    TPaper& p = *flat().paper;
    for (int i = 0; i < kPixmanLayers; ++i) {
      const CBlockVMTC* L = p.getLayer(i)->Image();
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
    view = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, viewBits.data(), stride);
  }
  for (auto _ : state) {
    for (auto* l : layers)
      pixman_image_composite32(PIXMAN_OP_OVER, l, nullptr, view, 0, 0, 0, 0, 0, 0, kSize, kSize);
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(kSize) * kSize * kPixmanLayers * double(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PixmanOver_PerLayerPixel)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
