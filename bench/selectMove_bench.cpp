// The move of the selected area: the live view of a drag (five masked layers of a 4000 x 3000
// paper, a selection over its left half, both image and mask moving) at levels 0 to 3 in the
// document's bands of rows, beside memcpy of the same layer-pixel bytes in the same bands (five
// sources, one destination, one thread); the same drag as the program composites it (a document
// of those layers brought up to date by TPaper::UpdateMergedImage, its bands on one thread and on
// the band helpers); and the search for something to move under the selection over 100 sparse
// 8000 x 8000 layers (one block in a hundred committed and wholly transparent, so every committed
// block is read through), beside memcpy of the committed bytes; and the rectangle a transform of
// those linked layers takes, beside the same memcpy. Counters: layer-pixels (or committed bytes)
// per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "document/compositeBands.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "platform/platform.h"
#include "transform/selectMove.h"

namespace vg {
namespace {

constexpr sSize kDragPaper{4000, 3000};
constexpr Integer kDragLayers = 5;

// A drag layer's pixels (every block committed, graded alphas) and its linked layer mask (a
// sparse pattern of values in a mask of 255).
void fillDragLayer(CLayerData* ld) {
  CBlockVMTC* img = ld->Image();
  for (Integer b = 0; b < img->getBlockCount(); ++b) {
    psBlockPack p = img->getBlockBase() + b;
    if (!img->commitBlock(p)) continue;
    auto* px = static_cast<Cardinal*>(p->vAddr);
    for (Integer j = 0; j < 32 * 32; ++j) px[j] = (Cardinal(j * 7 + b) << 24) | 0x00336699u;
  }
  ld->CreateLayerMask(kDragPaper.x, kDragPaper.y, 255);
  CBlockVCH* m = ld->LayerMask();
  for (Integer y = 0; y < kDragPaper.y; y += 3)
    for (Integer x = 0; x < kDragPaper.x; x += 64) m->setPixel(x, y, Cardinal(x + y) & 0xFF);
  ld->setLinkMask(true);
  ld->updateMipmapCaches(false);
  ld->UpdateMaskMipmapCaches();
}

// The selection over the paper's left half.
void selectLeftHalf(CMaskData* sel) {
  sel->createMask(kDragPaper.x, kDragPaper.y);
  sBox half{0, 0, kDragPaper.x / 2, kDragPaper.y};
  sel->Image()->fillArea(&half, 255);
  sel->updateMipmap();
}

// The offset of the drag: (37, 11) released, then (100, -40) held.
constexpr TPoint kDragOffset{137, -29};

struct DragScene {
  std::vector<std::unique_ptr<CLayerData>> layers;
  std::unique_ptr<CMaskData> sel;
  std::unique_ptr<TSelectMove> mover;
  DragScene() {
    for (Integer k = 0; k < kDragLayers; ++k) {
      auto ld = std::make_unique<CLayerData>(k, false);
      ld->createLayer(kDragPaper.x, kDragPaper.y, 64, LM_STD, ltRaster);
      ld->setViewSize(kDragPaper);
      fillDragLayer(ld.get());
      layers.push_back(std::move(ld));
    }
    sel = std::make_unique<CMaskData>(0);
    selectLeftHalf(sel.get());
    mover = std::make_unique<TSelectMove>();
    mover->setParam(sel.get(), kDragPaper, false);
    mover->addOffset(37, 11);
    mover->moveOffset(kDragOffset.x - 37, kDragOffset.y - 11);
  }
};

DragScene& dragScene() {
  static DragScene s;
  return s;
}

sSize levelPaper(Integer L) { return mipmapLevelSize(kDragPaper, L); }

// The document composites a view in bands of rows (kMergeBandRows, halved per level), every
// layer over one band before the next band: the drag render and its peer walk the same bands.
template <class Fn>
void forEachBand(Integer L, Fn&& fn) {
  const Integer h = levelPaper(L).y, rows = mipmapLevelSize({0, kMergeBandRows}, L).y;
  for (Integer y = 0; y < h; y += rows) fn(y, std::min(rows, h - y));
}

void BM_SelectMoveDragView(benchmark::State& state) {
  const Integer L = Integer(state.range(0));
  DragScene& s = dragScene();
  const sSize p = levelPaper(L);
  TMTC dst(p.x, p.y);
  dst.PixelFill(0xFFFFFFFFu);
  for (auto _ : state) {
    forEachBand(L, [&](Integer y, Integer rows) {
      for (const auto& ld : s.layers)
        s.mover->BltMoveImage(&dst, ld.get(), TPoint{0, y}, sBox{0, y, p.x, rows}, L, mtBoth);
    });
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(double(p.x) * p.y * kDragLayers / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SelectMoveDragView)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same drag as the program composites it: a document of the five layers (all selected, the
// first active), the selection moving by the mover the document starts, every merged level
// brought up to date by TPaper::UpdateMergedImage (the canvas colour, then the layers band by
// band, the bands of a round on the band helpers where the walk allows). Arguments: the level
// and the band threads (0: the program's default, the machine's threads up to the helpers'
// limit); counter "threads" the number used.
struct DragDocument {
  std::unique_ptr<TPaper> paper;
  DragDocument() {
    installSelectMoveFactory();
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
    paper->eventEditCreate("bench", paper->FlowImage(), kDragPaper.x, kDragPaper.y, 72, false,
                           false);
    for (Integer k = 1; k < kDragLayers; ++k)
      paper->CreateLayer(k, kDragPaper.x, kDragPaper.y, LM_STD, 255, true);
    for (Integer k = 0; k < kDragLayers; ++k) fillDragLayer(paper->getLayer(k));
    paper->EventLayerActive(paper->FlowImage(), 0, emLayerImage);
    paper->selectLayers(0, kDragLayers - 1);
    CMaskMngr* mm = paper->__getMaskMngr();
    mm->insertMask(0, std::make_unique<CMaskData>(0));
    mm->setCurIndex(0);
    selectLeftHalf(mm->getMask(0));
    if (!paper->startMoveLayerSelectArea(false)) std::abort();
    paper->mouseHoldMoveLayerSelectArea(kDragOffset.x, kDragOffset.y);
  }
};

DragDocument& dragDocument() {
  static DragDocument d;
  return d;
}

void BM_SelectMoveDragComposite(benchmark::State& state) {
  const Integer L = Integer(state.range(0));
  TPaper& paper = *dragDocument().paper;
  if (!paper.CompositeBandsRunApart() && state.range(1) != 1)
    state.SkipWithError("the drag's bands cannot run apart");
  TCompositeBands::setThreads(Integer(state.range(1)));
  for (auto _ : state) {
    paper.UpdateMergedImage(L, nullptr, nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = double(TCompositeBands::threads());
  TCompositeBands::setThreads(0);
  const sSize p = levelPaper(L);
  state.counters["Mpix/s"] = benchmark::Counter(double(p.x) * p.y * kDragLayers / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SelectMoveDragComposite)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The peer: memcpy of the same layer-pixel bytes in the same bands, each layer's level image its
// own source (as the render reads five layers' own blocks) into one destination of the level's
// size (as the render puts every layer into one image). One source copied five times would stay
// in the cache at the smaller levels, where the render's five layers do not.
void BM_MemcpyDragPixels(benchmark::State& state) {
  const Integer L = Integer(state.range(0));
  const sSize p = levelPaper(L);
  const std::size_t row = std::size_t(p.x) * 4, bytes = row * std::size_t(p.y);
  std::vector<std::vector<Byte>> a;
  for (Integer k = 0; k < kDragLayers; ++k) a.emplace_back(bytes, Byte(1 + k));
  std::vector<Byte> b(bytes, 0);
  for (auto _ : state) {
    forEachBand(L, [&](Integer y, Integer rows) {
      const std::size_t at = row * std::size_t(y), n = row * std::size_t(rows);
      for (const auto& src : a) std::memcpy(b.data() + at, src.data() + at, n);
    });
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["Mpix/s"] = benchmark::Counter(double(p.x) * p.y * kDragLayers / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MemcpyDragPixels)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

constexpr Integer kSearchSide = 8000, kSearchLayers = 100;

struct SearchScene {
  std::unique_ptr<TPaper> paper;
  double committedBytes = 0;
  SearchScene() {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
    paper->eventEditCreate("bench", paper->FlowImage(), kSearchSide, kSearchSide, 72, false, false);
    for (Integer i = 1; i < kSearchLayers; ++i)
      paper->CreateLayer(i, kSearchSide, kSearchSide, LM_STD, 255, true);
    for (Integer i = 0; i < kSearchLayers; ++i) {
      CBlockVMTC* img = paper->getLayer(i)->Image();
      // Transparent throughout first (the document's own layer starts opaque white).
      for (Integer b = 0; b < img->getBlockCount(); ++b) {
        psBlockPack p = img->getBlockBase() + b;
        img->decommitBlock(p);
        p->bgCol.setWord(0x00FFFFFFu);
      }
      // One block in a hundred committed, transparent throughout, one opaque corner pixel to
      // give the layer a used rectangle.
      for (Integer b = i % 100; b < img->getBlockCount(); b += 100) {
        psBlockPack p = img->getBlockBase() + b;
        if (!img->commitBlock(p)) continue;
        std::memset(p->vAddr, 0, p->vLength);
        committedBytes += p->vLength;
      }
      img->setPixel(kSearchSide - 1, kSearchSide - 1, 0xFF000000u);
      img->setPixel(0, 0, 0xFF000000u);
      if (i > 0) paper->eventLayerLink(0, i, false);
    }
    paper->EventLayerActive(paper->FlowImage(), 0, emLayerImage);
    CMaskMngr* mm = paper->__getMaskMngr();
    mm->insertMask(0, std::make_unique<CMaskData>(0));
    mm->setCurIndex(0);
    CMaskData* sel = mm->getMask(0);
    sel->createMask(kSearchSide, kSearchSide);
    // Everything but the two corner pixels.
    sBox all{1, 1, kSearchSide - 2, kSearchSide - 2};
    sel->Image()->fillArea(&all, 255);
  }
};

SearchScene& searchScene() {
  static SearchScene s;
  return s;
}

void BM_HasOpaquePixelInSelectArea(benchmark::State& state) {
  SearchScene& s = searchScene();
  for (auto _ : state) {
    const bool found = s.paper->hasOpaquePixelInSelectArea();
    if (found) state.SkipWithError("found something");
    benchmark::DoNotOptimize(found);
  }
  state.counters["MB/s"] =
      benchmark::Counter(s.committedBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HasOpaquePixelInSelectArea)->Unit(benchmark::kMillisecond);

// The rectangle a free transform of the first layer takes: the 100 linked layers' used
// rectangles, each found over the committed blocks.
void BM_CalcTransformLayerRect(benchmark::State& state) {
  SearchScene& s = searchScene();
  for (auto _ : state) {
    sRect r;
    const bool found = s.paper->calcTransformLayerRect(0, &r);
    if (!found || r.x1 != kSearchSide || r.y1 != kSearchSide) state.SkipWithError("wrong rect");
    benchmark::DoNotOptimize(r);
  }
  state.counters["MB/s"] =
      benchmark::Counter(s.committedBytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CalcTransformLayerRect)->Unit(benchmark::kMillisecond);

void BM_MemcpyCommittedBytes(benchmark::State& state) {
  // 100 layers of 250 x 250 blocks, one in a hundred committed: 625 blocks of 4 KiB each.
  const std::size_t bytes = std::size_t(kSearchLayers) * 625 * 4096;
  std::vector<Byte> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["MB/s"] =
      benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MemcpyCommittedBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vg
