// Compositing a document's layer list into a view through the layer compositing members (not
// the bare kernels): 10 raster layers of 4096 x 4096 in a CLayerMngr, with half of each
// layer's blocks committed (random pixels of mixed alpha) and half uniform transparent, as in
// composite_bench. Three of the layers sit in an LM_PASSTHROUGH layer set, two are clipped onto
// a base (a clipping group composited through a 128-row clipping buffer), one has a tone.
//
// The walk below is the part of the document's merge that the layer list decides: hidden
// entries, pass-through sets of opacity 255 composited straight, other sets through a set
// buffer over the backdrop, clipping groups through a clipping buffer. Figures: Mpix/s counts
// every pixel of every layer (10 x box pixels per iteration), for the whole image and for a
// 256 x 256 dirty rectangle (what one pen move costs). Compare with BM_Stack_LM_STD of
// composite_bench (the same pixels through the bare blit kernel).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/TrueCnvs.h"
#include "layers/layerComposite.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "../tests/support/rng.h"

namespace {

using namespace vg;

constexpr Integer kSize = 4096;
constexpr Integer kRasterLayers = 10;
constexpr Integer kBandRows = 128;
constexpr Cardinal kVersion = 0xC0000;

using XorShift = test::Rng;

Cardinal pixelAt(XorShift& rng) {
  const uint32_t r = rng();
  const uint32_t k = r >> 29;
  Cardinal a = k < 3 ? 255 : (k < 5 ? 0 : (r >> 8) & 0xFF);
  return (a << 24) | (rng() & 0x00FFFFFFu);
}

std::unique_ptr<CLayerData> makeLayer(Integer i) {
  auto ld = std::make_unique<CLayerData>(0, false);
  ld->createLayer(kSize, kSize, 64, LM_STD, ltRaster);
  CBlockVMTC* L = ld->Image();
  XorShift rng{uint32_t(0x9E3779B9u * (i + 1))};
  for (Integer by = 0; by < L->repSize.y; ++by)
    for (Integer bx = 0; bx < L->repSize.x; ++bx) {
      if ((bx + by + i) % 2 != 0) continue;  // half the blocks stay uniform transparent
      psBlockPack p = L->seekBlockBP(bx, by, true);
      Cardinal* px = static_cast<Cardinal*>(p->vAddr);
      for (Integer j = 0; j < p->size.x * p->size.y; ++j) px[j] = pixelAt(rng);
    }
  ld->setVisible(true);
  return ld;
}

struct Document {
  CLayerMngr layers{kLayerListLimit, 64};
  std::unique_ptr<TMTC> view, clipBuffer, setBuffer;
  bool shapeOk = false;

  Document() {
    layers.setPaperSize(kSize, kSize);
    layers.SetLayerParamTable(kVersion);
    // Bottom to top: 0 STD, 1 MUL, 2 STD base, 3 SCR clipped, 4 STD clipped, 5 set begin,
    // 6 OVLY, 7 STD, 8 MUL, 9 set end, 10 ADD, 11 STD at 128 with a tone.
    const TLayerMode modes[kRasterLayers] = {LM_STD,  LM_MUL, LM_STD, LM_SCR, LM_STD,
                                             LM_OVLY, LM_STD, LM_MUL, LM_ADD, LM_STD};
    for (Integer i = 0; i < kRasterLayers; ++i) {
      const Integer at = layers.insertAt(-1, makeLayer(i));
      layers.SetLayerMode(at, modes[i]);
    }
    layers.renumberIndex();
    layers.getLayer(3)->ChangeUnderLyrClip(true);
    layers.getLayer(4)->ChangeUnderLyrClip(true);
    layers.InsertLayerSet(5, LM_PASSTHROUGH, "set", 255, true);      // begin 5, end 6
    for (Integer k = 0; k < 3; ++k) layers.moveLayer(6 + k, 7 + k);  // three members into it
    layers.renumberIndex();
    CLayerData* top = layers.getLayer(layers.getMaxIndex());
    top->setOpacity(128);
    top->SetEffectTone(true);
    // The walk below relies on this shape.
    shapeOk = layers.getLayer(5)->LayerType() == ltSetBegin &&
              layers.getLayer(9)->LayerType() == ltSetEnd && layers.countClipMember(2) == 2 &&
              layers.getLayerCount() == kRasterLayers + 2;
    view = std::make_unique<TMTC>(kSize, kSize);
    clipBuffer = std::make_unique<TMTC>(kSize, kBandRows);
    setBuffer = std::make_unique<TMTC>(kSize, kBandRows);
    clipBuffer->fillAll(0x00FFFFFFu);
    setBuffer->fillAll(0x00FFFFFFu);
  }

  Integer endOf(Integer begin) const {
    Integer i = begin;
    while (layers.getLayer(i) != layers.getLayer(begin)->LayerSetPair()) ++i;
    return i;
  }

  void drawEntry(CLayerData* ld, TMTC* dst, TPoint dp, const sBox& paper, bool mix) {
    sBox box{paper.x + ld->GetMipmapOriginX(0), paper.y + ld->GetMipmapOriginY(0), paper.w,
             paper.h};
    if (mix)
      ld->mixToEx(dst, 0, &dp, &box, kVersion, 255, nullptr);
    else
      ld->bltToEx(dst, 0, &dp, &box, kVersion, 255, nullptr);
  }

  // A raster base and its c clipped layers, band by band through the clipping buffer.
  void clippingGroup(Integer base, Integer c, const sBox& paper) {
    CLayerData* b = layers.getLayer(base);
    for (Integer y = 0; y < paper.h; y += kBandRows) {
      const sBox band{paper.x, paper.y + y, paper.w, std::min(kBandRows, paper.h - y)};
      TPoint at{0, 0};
      sBox src{band.x + b->GetMipmapOriginX(0), band.y + b->GetMipmapOriginY(0), band.w, band.h};
      b->Image()->CopyToEx(clipBuffer.get(), &at, &src);
      for (Integer k = 1; k <= c; ++k) {
        CLayerData* m = layers.getLayer(base + k);
        if (m->Visible() && m->Opacity() != 0) drawEntry(m, clipBuffer.get(), {0, 0}, band, false);
      }
      TPoint dp{band.x, band.y};
      sBox cb{0, 0, band.w, band.h};
      const TPoint mp{band.x + b->MaskViewPos().x, band.y + b->MaskViewPos().y};
      bltLayerImageWithMask(view.get(), clipBuffer.get(), b->LayerMask(), &dp, &cb, &mp, b, 0,
                            kVersion, 255, false, nullptr);
      sBox clear{0, 0, band.w, band.h};
      clipBuffer->fillBox(&clear, 0x00FFFFFFu);
    }
  }

  // A set that cannot composite straight: its members over a copy of the backdrop, put back
  // through the set's mode and opacity.
  void layerSet(Integer begin, const sBox& paper) {
    const Integer end = endOf(begin);
    CLayerData* e = layers.getLayer(end);
    for (Integer y = 0; y < paper.h; y += kBandRows) {
      const sBox band{paper.x, paper.y + y, paper.w, std::min(kBandRows, paper.h - y)};
      TPoint at{0, 0};
      sBox back = band;
      setBuffer->copyArea(view.get(), &at, &back);
      for (Integer j = begin + 1; j < end; ++j) {
        CLayerData* m = layers.getLayer(j);
        if (m->Visible() && m->Opacity() != 0) drawEntry(m, setBuffer.get(), {0, 0}, band, true);
      }
      TPoint dp{band.x, band.y};
      sBox sb{0, 0, band.w, band.h};
      TPoint mp{band.x, band.y};
      mixLayerImageWithMask(view.get(), setBuffer.get(), e->LayerMask(), e, &dp, &sb, &mp, 0,
                            kVersion, 255, nullptr);
      sBox clear{0, 0, band.w, band.h};
      setBuffer->fillBox(&clear, 0x00FFFFFFu);
    }
  }

  void merge(const sBox& paper) {
    sBox canvas = paper;
    view->fillBox(&canvas, 0xFFFFFFFFu);
    for (Integer i = 0; i <= layers.getMaxIndex(); ++i) {
      CLayerData* ld = layers.getLayer(i);
      const Integer c = layers.countClipMember(i);
      if (!ld->Visible() || ld->Opacity() == 0) {
        if (ld->LayerType() == ltSetBegin) i = endOf(i);
        i += c;
        continue;
      }
      if (ld->LayerType() == ltSetEnd) continue;
      if (ld->LayerType() == ltSetBegin) {
        if (ld->mode() == LM_PASSTHROUGH && ld->Opacity() == 255 && !ld->EnabledLayerMask())
          continue;  // the members composite straight into the view
        layerSet(i, paper);
        i = endOf(i) + c;
        continue;
      }
      if (c > 0) {
        clippingGroup(i, c, paper);
        i += c;
        continue;
      }
      drawEntry(ld, view.get(), {paper.x, paper.y}, paper, false);
    }
  }
};

Document& doc() {
  static Document d;
  return d;
}

void run(benchmark::State& state, const sBox& paper, Byte setOpacity) {
  Document& d = doc();
  if (!d.shapeOk) {
    state.SkipWithError("the layer list does not have the expected shape");
    return;
  }
  d.layers.getLayer(d.endOf(5))->setOpacity(setOpacity);
  for (auto _ : state) {
    d.merge(paper);
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(
      double(kRasterLayers) * paper.w * paper.h * double(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

void BM_LayerList_Whole(benchmark::State& st) { run(st, {0, 0, kSize, kSize}, 255); }
void BM_LayerList_Dirty256(benchmark::State& st) { run(st, {1000, 1000, 256, 256}, 255); }
// The same with the pass-through set at opacity 200: its members go through the set buffer.
void BM_LayerList_Whole_SetBuffered(benchmark::State& st) { run(st, {0, 0, kSize, kSize}, 200); }
void BM_LayerList_Dirty256_SetBuffered(benchmark::State& st) {
  run(st, {1000, 1000, 256, 256}, 200);
}

BENCHMARK(BM_LayerList_Whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerList_Dirty256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerList_Whole_SetBuffered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerList_Dirty256_SetBuffered)->Unit(benchmark::kMicrosecond);

}  // namespace
