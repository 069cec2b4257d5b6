// Whole-canvas geometry on a document of 20 layers of 4000 x 3000: the quarter turn of the
// canvas with every block committed and with one block in ten committed, beside OpenCV's quarter
// turn of the same dense pixels (in every round, and in rounds of its own); canvas resize and
// crop beside a memcpy of the committed bytes;
// the undo and redo of a resize (which exchange lists and copy no pixel: copiedMB counts the
// committed bytes that undo and redo leave in block memory the document did not hold before,
// faults the minor page faults of each undo and redo). Resize and crop time the memcpy in every
// round beside the command and report the per-round ratio (over_memcpy: median, _lo, _hi) and
// the minor page faults of their timed commands.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "blockMemory.h"
#include "document/paper.h"
#include "roundTiming.h"

#ifdef VG_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace vg {
namespace {

constexpr Integer kW = 4000, kH = 3000, kLayers = 20;

// A document of kLayers layers; every block committed with varied pixels (dense), or every
// tenth block (sparse), the others uniform.
std::unique_ptr<TPaper> makeCanvasDoc(bool dense) {
  auto p = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
  p->eventEditCreate("bench", p->FlowImage(), kW, kH, 72, false, false);
  for (Integer i = 1; i < kLayers; ++i) p->CreateLayer(i, kW, kH, LM_STD, 255, true);
  for (Integer i = 0; i < kLayers; ++i) {
    CBlockVMTC* img = p->getLayer(i)->Image();
    const Integer e = img->BLOCK_UNIT;
    for (Integer k = 0; k < img->getBlockCount(); ++k) {
      psBlockPack b = img->getBlockBase() + k;
      if (!dense && (k + i) % 10 != 0) {
        b->bgCol.setWord(0x40000000u + Cardinal(i));
        continue;
      }
      if (!img->commitBlock(b)) continue;
      auto* px = static_cast<Cardinal*>(b->vAddr);
      for (Integer j = 0; j < e * e; ++j) px[j] = 0xFF000000u | Cardinal(j * 2654435761u + k);
    }
    p->getLayer(i)->updateMipmapCaches(false);
  }
  return p;
}

std::uint64_t committedBytes(const TPaper& p) {
  std::uint64_t n = 0;
  for (Integer i = 0; i < p.getLayerCount(); ++i) {
    const CBlockVMTC* img = p.getLayer(i)->Image();
    for (Integer k = 0; k < img->getBlockCount(); ++k)
      if (img->getBlockBase()[k].commit) n += img->getBlockBase()[k].vLength;
  }
  return n;
}

// Each timed command follows an untimed one of its kind: OpenCV and memcpy write into memory
// their earlier rounds already touched, and so do we once the blocks freed by one command are
// taken again by the next (the first command's fresh pages cost more than its work).
// The dense turn is timed beside OpenCV's turn of the same dense pixels in every round (the
// order alternating by round; the machine is shared, and a peer timed in separate rounds swings
// too widely to judge a ratio): of_opencv is OpenCV's time over ours per round (median, _lo,
// _hi), ours_ms and opencv_ms the times.
void BM_RotateAll(benchmark::State& state) {
  const bool dense = state.range(0) != 0;
  auto p = makeCanvasDoc(dense);
#ifdef VG_HAVE_OPENCV
  std::vector<cv::Mat> src, dst(dense ? kLayers : 0);
  for (Integer i = 0; dense && i < kLayers; ++i) {
    src.emplace_back(kH, kW, CV_8UC4);
    cv::randu(src.back(), cv::Scalar::all(0), cv::Scalar::all(255));
    cv::rotate(src[i], dst[i], cv::ROTATE_90_CLOCKWISE);
  }
#endif
  std::vector<double> ratio, oursMs, peerMs;
  const auto peer = [&] {
    const double t0 = vgbench::threadSeconds();
#ifdef VG_HAVE_OPENCV
    for (std::size_t i = 0; i < src.size(); ++i)
      cv::rotate(src[i], dst[i], cv::ROTATE_90_CLOCKWISE);
    if (!dst.empty()) benchmark::DoNotOptimize(dst[0].data);
#endif
    return vgbench::threadSeconds() - t0;
  };
  p->EventEditRotateAll(p->FlowImage(), true, false);
  bool right = false;
  for (auto _ : state) {
    const bool peerFirst = (oursMs.size() & 1) != 0;
    double peerSeconds = 0;
    if (peerFirst) {
      state.PauseTiming();
      peerSeconds = peer();
      state.ResumeTiming();
    }
    const double t0 = vgbench::threadSeconds();
    vgbench::mark("begin");
    p->EventEditRotateAll(p->FlowImage(), right, false);
    vgbench::mark("end");
    const double t = vgbench::threadSeconds() - t0;
    right = !right;
    state.PauseTiming();
    if (!peerFirst) peerSeconds = peer();
    state.ResumeTiming();
    oursMs.push_back(t * 1e3);
    peerMs.push_back(peerSeconds * 1e3);
    ratio.push_back(peerSeconds / t);
  }
  state.counters["committedMB"] = double(committedBytes(*p)) / 1048576.0;
  vgbench::reportSpread(state, "ours_ms", oursMs);
#ifdef VG_HAVE_OPENCV
  if (dense) {
    vgbench::reportSpread(state, "of_opencv", ratio);
    vgbench::reportSpread(state, "opencv_ms", peerMs);
  }
#endif
}
BENCHMARK(BM_RotateAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(6);

#ifdef VG_HAVE_OPENCV
void BM_OpenCvRotate(benchmark::State& state) {
  std::vector<cv::Mat> src, dst(kLayers);
  for (Integer i = 0; i < kLayers; ++i) {
    src.emplace_back(kH, kW, CV_8UC4);
    cv::randu(src.back(), cv::Scalar::all(0), cv::Scalar::all(255));
  }
  // One untimed turn, as ours has: the timed ones write into memory already touched.
  for (Integer i = 0; i < kLayers; ++i) cv::rotate(src[i], dst[i], cv::ROTATE_90_CLOCKWISE);
  for (auto _ : state) {
    for (Integer i = 0; i < kLayers; ++i) cv::rotate(src[i], dst[i], cv::ROTATE_90_CLOCKWISE);
    benchmark::DoNotOptimize(dst[0].data);
  }
}
BENCHMARK(BM_OpenCvRotate)->Unit(benchmark::kMillisecond)->Iterations(4);
#endif

// Undoes the last command and drops its redo record, so that the next round starts from the
// same document.
void undoAndDrop(TPaper& p) {
  Integer idx = 0;
  TRect r;
  udUpdateType ut = 0;
  p.eventLayerUndo(p.FlowImage(), idx, r, ut);
  p.disposeRedo();
}

// The peer of resize and crop: a memcpy of the committed bytes into a buffer written before,
// timed in every round beside our command (the machine is shared, so a peer timed in separate
// rounds swings too widely to judge a ratio). The order of the two alternates by round.
struct PeerRounds {
  explicit PeerRounds(std::uint64_t n) : a(n, 1), b(n, 2) {}
  template <class F>
  void round(F&& ours) {
    const bool peerFirst = (ratio.size() & 1) != 0;
    if (peerFirst) peer();
    const double f0 = vgbench::threadMinorFaults();
    const double t0 = vgbench::threadSeconds();
    vgbench::mark("begin");
    ours();
    vgbench::mark("end");
    const double t = vgbench::threadSeconds() - t0;
    faults.push_back(vgbench::threadMinorFaults() - f0);
    if (!peerFirst) peer();
    ratio.push_back(t / peerSeconds);
    oursMs.push_back(t * 1e3);
    peerMs.push_back(peerSeconds * 1e3);
  }
  void peer() {
    const double t0 = vgbench::threadSeconds();
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    peerSeconds = vgbench::threadSeconds() - t0;
  }
  void report(benchmark::State& state) const {
    vgbench::reportSpread(state, "over_memcpy", ratio);
    vgbench::reportSpread(state, "ours_ms", oursMs);
    vgbench::reportSpread(state, "memcpy_ms", peerMs);
    vgbench::reportSpread(state, "faults", faults);
    state.counters["MB"] = double(a.size()) / 1048576.0;
  }
  std::vector<Byte> a, b;
  double peerSeconds = 0;
  std::vector<double> ratio, oursMs, peerMs, faults;
};

// Resize and crop, each followed by its undo so that every round starts from the same
// document; the plain pass times the step, the undo pass the undo and redo alone.
void BM_Resize2(benchmark::State& state) {
  auto p = makeCanvasDoc(true);
  PeerRounds rounds(committedBytes(*p));
  p->eventEditResize2(p->FlowImage(), kW + 100, kH + 60, pgtC, 3, true);
  undoAndDrop(*p);
  for (auto _ : state) {
    rounds.round([&] { p->eventEditResize2(p->FlowImage(), kW + 100, kH + 60, pgtC, 3, true); });
    state.PauseTiming();
    undoAndDrop(*p);
    state.ResumeTiming();
  }
  rounds.report(state);
}
BENCHMARK(BM_Resize2)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_Crop2(benchmark::State& state) {
  auto p = makeCanvasDoc(true);
  PeerRounds rounds(committedBytes(*p));
  p->eventEditCrop2(p->FlowImage(), 0, sBox{50, 40, kW - 100, kH - 80}, true, 1);
  undoAndDrop(*p);
  for (auto _ : state) {
    rounds.round([&] {
      p->eventEditCrop2(p->FlowImage(), 0, sBox{50, 40, kW - 100, kH - 80}, true, 1);
    });
    state.PauseTiming();
    undoAndDrop(*p);
    state.ResumeTiming();
  }
  rounds.report(state);
}
BENCHMARK(BM_Crop2)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_ResizeUndoRedo(benchmark::State& state) {
  auto p = makeCanvasDoc(true);
  const vgbench::BlockAddresses before = vgbench::blockAddresses(*p);
  p->eventEditResize2(p->FlowImage(), kW + 100, kH + 60, pgtC, 3, true);
  const vgbench::BlockAddresses after = vgbench::blockAddresses(*p);
  Integer idx = 0;
  TRect r;
  udUpdateType ut = 0;
  std::uint64_t copied = 0;
  std::vector<double> faults;
  for (auto _ : state) {
    const double f0 = vgbench::threadMinorFaults();
    p->eventLayerUndo(p->FlowImage(), idx, r, ut);
    state.PauseTiming();
    copied += vgbench::bytesInNewBlocks(*p, before);
    state.ResumeTiming();
    p->eventLayerRedo(p->FlowImage(), idx, r, ut);
    faults.push_back(vgbench::threadMinorFaults() - f0);
    state.PauseTiming();
    copied += vgbench::bytesInNewBlocks(*p, after);
    state.ResumeTiming();
  }
  state.counters["copiedMB"] = double(copied) / 1048576.0;
  vgbench::reportSpread(state, "faults", faults);
}
BENCHMARK(BM_ResizeUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpyCommitted(benchmark::State& state) {
  auto p = makeCanvasDoc(true);
  const std::uint64_t n = committedBytes(*p);
  std::vector<Byte> a(n, 1), b(n);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n);
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["MB"] = double(n) / 1048576.0;
}
BENCHMARK(BM_MemcpyCommitted)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vg
