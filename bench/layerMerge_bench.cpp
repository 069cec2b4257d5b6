// Merging layers beside the plain work they stand for, in interleaved rounds of thread time:
//   MergeVisible     merge visible (the current generation) of 30 layers on a 4096 x 4096 paper
//                    beside memcpy of the merged image it copies; ratio = ours / memcpy (goal:
//                    at most 3).
//   SecondGeneration merge visible of the older compositing generation over two dense
//                    4096 x 4096 layers beside pixman OVER of one such image onto another;
//                    ratio = pixman time per pixel / our time per layer-pixel (goal: at least
//                    0.4).
//   MergeDown        eventLayerBindBelowEx of two dense 4096 x 4096 layers beside the same
//                    pixman OVER; ratio = pixman / ours (goal: at least 0.5).
//   LinkMove         a 20-layer link move whose layers all still cover the paper; the counter
//                    copied_layers counts layers replaced by grown copies (goal: 0, no pixel
//                    copied) beside the time per move.
// ours_ms and pixman_ms (memcpy_ms) give the two times of those rounds (CPU milliseconds;
// pixman's only with pixman). Without pixman the two pixman ratios are not reported. The counter
// faults gives the minor page faults of our timed command per round (the first round writes fresh
// memory; later rounds should fault none). VG_BENCH_MARKS=1 prints each round's start and end on
// the monotonic clock.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "document/paper.h"
#include "roundTiming.h"

#if defined(VG_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using namespace vg;

constexpr Integer kSide = 4096;
constexpr int kRounds = 3;

// A patch of random opaque and half-transparent pixels.
void fillPatch(CLayerData* ld, Integer x0, Integer y0, Integer w, Integer h, unsigned seed) {
  std::mt19937 rng(seed);
  CBlockVMTC* img = ld->Image();
  const TPoint v = ld->ViewPos();
  for (Integer y = y0; y < y0 + h; ++y)
    for (Integer x = x0; x < x0 + w; ++x) {
      Cardinal c = rng();
      c = (c & 0x00FFFFFFu) | ((c & 1) != 0 ? 0xFF000000u : 0x80000000u);
      img->setPixel(x + v.x, y + v.y, c);
    }
  ld->updateMipmapCaches(true);
}

std::unique_ptr<TPaper> newPaper(Integer side) {
  auto p = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
  p->eventEditCreate("bench", p->FlowImage(), side, side, 350, false, false);
  return p;
}

// The 30 layers of the merge-visible document: a 512 x 512 patch each, spread over the paper.
void addVisibleLayers(TPaper& p) {
  for (Integer i = p.getLayerCount(); i < 30; ++i)
    p.CreateLayer(i, kSide, kSide, LM_STD, 230, true);
  for (Integer i = 0; i < 30; ++i)
    fillPatch(p.getLayer(i), (i * 421) % (kSide - 512), (i * 977) % (kSide - 512), 512, 512,
              unsigned(i + 1));
}

void BM_MergeVisible(benchmark::State& state) {
  std::unique_ptr<TPaper> p = newPaper(kSide);
  addVisibleLayers(*p);
  p->makeMergedImage(0);
  const TTC* level0 = p->MergedImage(0);
  const std::size_t bytes = std::size_t(level0->Width()) * std::size_t(level0->Height()) * 4;
  std::vector<Byte> copy(bytes);
  std::vector<double> ratio, faults, ours, peer;
  for (auto _ : state) {
    // The merged image stays as it was: the merge copies it and recomposites nothing.
    p->__getLayerMngr()->deleteAll();
    addVisibleLayers(*p);
    double t0 = vgbench::threadSeconds();
    std::memcpy(copy.data(), level0->Buffer(), bytes);
    benchmark::DoNotOptimize(copy.data());
    const double tCopy = vgbench::threadSeconds() - t0;
    vgbench::mark("begin");
    const double f0 = vgbench::threadMinorFaults();
    t0 = vgbench::threadSeconds();
    p->eventAllVisibleLayerMerge(p->FlowImage(), true, 0xC0000, false);
    const double tOurs = vgbench::threadSeconds() - t0;
    faults.push_back(vgbench::threadMinorFaults() - f0);
    vgbench::mark("end");
    ratio.push_back(tOurs / tCopy);
    ours.push_back(tOurs * 1e3);
    peer.push_back(tCopy * 1e3);
  }
  vgbench::reportSpread(state, "ours_over_memcpy", ratio);
  vgbench::reportSpread(state, "faults", faults);
  vgbench::reportSpread(state, "ours_ms", ours);
  vgbench::reportSpread(state, "memcpy_ms", peer);
}
BENCHMARK(BM_MergeVisible)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

// Two dense layers of the paper's size.
void addDenseLayers(TPaper& p) {
  if (p.getLayerCount() < 2) p.CreateLayer(1, kSide, kSide, LM_STD, 255, true);
  for (Integer i = 0; i < 2; ++i) fillPatch(p.getLayer(i), 0, 0, kSide, kSide, unsigned(40 + i));
}

#if defined(VG_HAVE_PIXMAN)
struct PixmanPair {
  std::vector<std::uint32_t> src, dst, start;
  pixman_image_t* s = nullptr;
  pixman_image_t* d = nullptr;
  PixmanPair() : src(std::size_t(kSide) * kSide), dst(src.size()), start(src.size()) {
    std::mt19937 rng(7);
    auto premul = [](Cardinal c) {
      const Cardinal a = c >> 24;
      auto m = [&](Cardinal v) { return (v * a + 127) / 255; };
      return m(c & 0xFF) | (m((c >> 8) & 0xFF) << 8) | (m((c >> 16) & 0xFF) << 16) | (a << 24);
    };
    for (std::size_t i = 0; i < src.size(); ++i) {
      src[i] = premul((rng() & 0x00FFFFFFu) | ((rng() & 1) != 0 ? 0xFF000000u : 0x80000000u));
      start[i] = premul((rng() & 0x00FFFFFFu) | 0xFF000000u);
    }
    s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, src.data(), kSide * 4);
    d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, dst.data(), kSide * 4);
  }
  ~PixmanPair() {
    pixman_image_unref(s);
    pixman_image_unref(d);
  }
  double over() {
    std::memcpy(dst.data(), start.data(), dst.size() * 4);
    const double t0 = vgbench::threadSeconds();
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kSide, kSide);
    return vgbench::threadSeconds() - t0;
  }
};
#endif

void BM_SecondGeneration(benchmark::State& state) {
  std::unique_ptr<TPaper> p = newPaper(kSide);
#if defined(VG_HAVE_PIXMAN)
  PixmanPair px;
#endif
  std::vector<double> ratio, faults, ours, peer;
  for (auto _ : state) {
    while (p->getLayerCount() > 1) p->__getLayerMngr()->deleteLayer(1);
    addDenseLayers(*p);
    vgbench::mark("begin");
    const double f0 = vgbench::threadMinorFaults();
    const double t0 = vgbench::threadSeconds();
    p->eventAllVisibleLayerMerge(p->FlowImage(), true, 0x80000, false);
    const double tOurs = vgbench::threadSeconds() - t0;
    faults.push_back(vgbench::threadMinorFaults() - f0);
    vgbench::mark("end");
    ours.push_back(tOurs * 1e3);
#if defined(VG_HAVE_PIXMAN)
    // Two layer-pixels per paper pixel.
    const double tPeer = px.over();
    peer.push_back(tPeer * 1e3);
    ratio.push_back(tPeer / (tOurs / 2));
#else
    ratio.push_back(tOurs);
#endif
  }
  vgbench::reportSpread(state, "pixman_over_ours_per_layer_pixel", ratio);
  vgbench::reportSpread(state, "faults", faults);
  vgbench::reportSpread(state, "ours_ms", ours);
  if (!peer.empty()) vgbench::reportSpread(state, "pixman_ms", peer);
}
BENCHMARK(BM_SecondGeneration)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_MergeDown(benchmark::State& state) {
  std::unique_ptr<TPaper> p = newPaper(kSide);
#if defined(VG_HAVE_PIXMAN)
  PixmanPair px;
#endif
  std::vector<double> ratio, faults, ours, peer;
  for (auto _ : state) {
    while (p->getLayerCount() > 1) p->__getLayerMngr()->deleteLayer(1);
    addDenseLayers(*p);
    vgbench::mark("begin");
    const double f0 = vgbench::threadMinorFaults();
    const double t0 = vgbench::threadSeconds();
    p->eventLayerBindBelowEx(p->FlowImage(), 1, 0xC0000, false);
    const double tOurs = vgbench::threadSeconds() - t0;
    faults.push_back(vgbench::threadMinorFaults() - f0);
    vgbench::mark("end");
    ours.push_back(tOurs * 1e3);
#if defined(VG_HAVE_PIXMAN)
    const double tPeer = px.over();
    peer.push_back(tPeer * 1e3);
    ratio.push_back(tPeer / tOurs);
#else
    ratio.push_back(tOurs);
#endif
  }
  vgbench::reportSpread(state, "pixman_over_ours", ratio);
  vgbench::reportSpread(state, "faults", faults);
  vgbench::reportSpread(state, "ours_ms", ours);
  if (!peer.empty()) vgbench::reportSpread(state, "pixman_ms", peer);
}
BENCHMARK(BM_MergeDown)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_LinkMove(benchmark::State& state) {
  // Layers of 1200 x 1200 around a 1024 x 1024 paper: a move of one pixel keeps them covering.
  std::unique_ptr<TPaper> p = newPaper(1024);
  CLayerMngr* lm = p->__getLayerMngr();
  for (Integer i = 0; i < 20; ++i) {
    if (i > 0) p->CreateLayer(i, 1200, 1200, LM_STD, 255, true);
    CLayerData* ld = p->getLayer(i);
    if (ld->Image()->Width() != 1200) {
      p->__getLayerMngr()->deleteLayer(i);
      p->CreateLayer(i, 1200, 1200, LM_STD, 255, true);
      ld = p->getLayer(i);
    }
    ld->setViewPos({88, 88});
    fillPatch(ld, 100 + 20 * i, 100, 256, 256, unsigned(i + 3));
    if (i > 0) lm->linkLayer(0, i);
  }
  std::vector<const CBlockVMTC*> images;
  for (Integer i = 0; i < 20; ++i) images.push_back(p->getLayer(i)->Image());
  Integer step = 1;
  for (auto _ : state) {
    p->eventLayerLinkMove(nullptr, 0, {step, -step}, false);
    step = -step;
  }
  Integer copied = 0;
  for (Integer i = 0; i < 20; ++i) copied += p->getLayer(i)->Image() != images[std::size_t(i)];
  state.counters["copied_layers"] = double(copied);
}
BENCHMARK(BM_LinkMove)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
