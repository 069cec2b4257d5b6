// Several layers flipped and turned as one group: 10 layers of 4096 x 4096 with every block
// committed (dense) or one block in ten committed (the others uniform), flipped left-right,
// top-bottom and turned by 90 degrees, beside OpenCV's flip and rotate of the same dense BGRA
// bytes, per layer (the outputs are compared once, before timing); and the move of 20 layers
// that keep covering the paper, which shifts them in place and copies no pixel (copiedMB: the
// committed bytes the moves leave in block memory the layers did not hold before).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

constexpr Integer kSide = 4096, kLayers = 10, kMoveLayers = 20;

void fillLayer(CLayerData* ld, Integer salt, bool dense) {
  CBlockVMTC* img = ld->Image();
  const Integer e = img->BLOCK_UNIT;
  for (Integer k = 0; k < img->getBlockCount(); ++k) {
    psBlockPack b = img->getBlockBase() + k;
    if (!dense && (k + salt) % 10 != 0) {
      b->bgCol.setWord(0x40000000u + Cardinal(salt));
      continue;
    }
    if (!img->commitBlock(b)) continue;
    auto* px = static_cast<Cardinal*>(b->vAddr);
    for (Integer j = 0; j < e * e; ++j) px[j] = 0xFF000000u | Cardinal(j * 2654435761u + k);
  }
  ld->updateMipmapCaches(false);
}

// A document of kLayers paper-sized layers (index 0 is the paper's own layer, also filled).
std::unique_ptr<TPaper> makeFlipDoc(bool dense, Integer layers = kLayers) {
  auto p = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
  p->eventEditCreate("bench", p->FlowImage(), kSide, kSide, 72, false, false);
  for (Integer i = 1; i < layers; ++i) p->CreateLayer(i, kSide, kSide, LM_STD, 255, true);
  for (Integer i = 0; i < layers; ++i) fillLayer(p->getLayer(i), i, dense);
  return p;
}

std::vector<Integer> allLayers(const TPaper& p) {
  std::vector<Integer> v;
  for (Integer i = 0; i < p.getLayerCount(); ++i) v.push_back(i);
  return v;
}

enum Op : int { kFlipLR, kFlipTB, kTurn90 };

bool runOp(TPaper& p, int op, const std::vector<Integer>& list, bool back) {
  switch (op) {
    case kFlipLR:
      return p.EventMultipleLayersFlipHorizontally(list, false);
    case kFlipTB:
      return p.EventMultipleLayersFlipVertically(list, false);
    default:
      return back ? p.EventMultipleLayersRotate270(list, false)
                  : p.EventMultipleLayersRotate90(list, false);
  }
}

#ifdef VG_HAVE_OPENCV
cv::Mat layerBytes(const CLayerData* ld);
// OpenCV's operation on src into dst (written before), timed on this thread.
double openCvSeconds(int op, const cv::Mat& src, cv::Mat& dst);
#endif

// Args: operation, dense (1) or one block in ten (0). One untimed round first: OpenCV writes
// into a destination its earlier rounds already touched, and so do we once the blocks freed by
// a round are taken again by the next (the first round's fresh pages cost more than its work).
// With OpenCV, each round of the dense document also times OpenCV's operation on one dense
// layer's bytes and reports OpenCV's time over ours per layer (opencv_over_ours_per_layer).
void BM_MultiLayerFlip(benchmark::State& state) {
  const int op = int(state.range(0));
  const bool dense = state.range(1) != 0;
  auto p = makeFlipDoc(dense);
  const std::vector<Integer> list = allLayers(*p);
#ifdef VG_HAVE_OPENCV
  const cv::Mat src = dense ? layerBytes(p->getLayer(1)) : cv::Mat();
  cv::Mat dst;
  if (dense) (void)openCvSeconds(op, src, dst);
#endif
  if (!runOp(*p, op, list, false)) state.SkipWithError("refused");
  bool back = true;
  std::vector<double> faults, ratio;
  for (auto _ : state) {
    vgbench::mark("begin");
    const double f0 = vgbench::threadMinorFaults();
    const double t0 = vgbench::threadSeconds();
    if (!runOp(*p, op, list, back)) state.SkipWithError("refused");
    const double ours = vgbench::threadSeconds() - t0;
    faults.push_back(vgbench::threadMinorFaults() - f0);
    vgbench::mark("end");
#ifdef VG_HAVE_OPENCV
    if (dense) ratio.push_back(openCvSeconds(op, src, dst) / (ours / double(list.size())));
#endif
    (void)ours;
    back = !back;
  }
  vgbench::reportSpread(state, "faults", faults);
  if (!ratio.empty()) vgbench::reportSpread(state, "opencv_over_ours_per_layer", ratio);
}
BENCHMARK(BM_MultiLayerFlip)
    ->ArgsProduct({{kFlipLR, kFlipTB, kTurn90}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

#ifdef VG_HAVE_OPENCV
// The dense layer 1's pixels as one BGRA matrix.
cv::Mat layerBytes(const CLayerData* ld) {
  const CBlockVMTC* img = ld->Image();
  cv::Mat m(img->Height(), img->Width(), CV_8UC4);
  for (Integer y = 0; y < img->Height(); ++y) {
    auto* row = m.ptr<Cardinal>(y);
    for (Integer x = 0; x < img->Width(); ++x) row[x] = img->getColor(x, y);
  }
  return m;
}

double openCvSeconds(int op, const cv::Mat& src, cv::Mat& dst) {
  const double t0 = vgbench::threadSeconds();
  if (op == kFlipLR) cv::flip(src, dst, 1);
  if (op == kFlipTB) cv::flip(src, dst, 0);
  if (op == kTurn90) cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE);
  benchmark::DoNotOptimize(dst.data);
  return vgbench::threadSeconds() - t0;
}

// Our result of the operation on layer 1 against OpenCV's, once.
bool sameAsOpenCV(int op) {
  auto p = makeFlipDoc(true, 2);
  const cv::Mat before = layerBytes(p->getLayer(1));
  if (!runOp(*p, op, {1}, false)) return false;
  const CLayerData* ld = p->getLayer(1);
  cv::Mat want;
  if (op == kFlipLR) cv::flip(before, want, 1);
  if (op == kFlipTB) cv::flip(before, want, 0);
  if (op == kTurn90) cv::rotate(before, want, cv::ROTATE_90_CLOCKWISE);
  const TPoint v = ld->ViewPos();
  for (Integer y = 0; y < kSide; ++y)
    for (Integer x = 0; x < kSide; ++x)
      if (ld->Image()->getColor(x + v.x, y + v.y) != want.at<Cardinal>(y, x)) return false;
  return true;
}

void BM_OpenCVPerLayer(benchmark::State& state) {
  const int op = int(state.range(0));
  static const bool same[3] = {sameAsOpenCV(kFlipLR), sameAsOpenCV(kFlipTB), sameAsOpenCV(kTurn90)};
  if (!same[op]) state.SkipWithError("outputs differ");
  auto p = makeFlipDoc(true, 2);
  const cv::Mat src = layerBytes(p->getLayer(1));
  cv::Mat dst;
  for (auto _ : state) {
    if (op == kFlipLR) cv::flip(src, dst, 1);
    if (op == kFlipTB) cv::flip(src, dst, 0);
    if (op == kTurn90) cv::rotate(src, dst, cv::ROTATE_90_CLOCKWISE);
    benchmark::DoNotOptimize(dst.data);
  }
}
BENCHMARK(BM_OpenCVPerLayer)->DenseRange(kFlipLR, kTurn90)->Unit(benchmark::kMillisecond);
#endif

// 20 layers a block wider than the paper on every side (above the paper's own layer) move back
// and forth by one pixel.
void BM_CoveringMove(benchmark::State& state) {
  auto p = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
  p->eventEditCreate("bench", p->FlowImage(), kSide, kSide, 72, false, false);
  for (Integer i = 1; i <= kMoveLayers; ++i)
    p->CreateLayer(i, kSide + 128, kSide + 128, LM_STD, 255, true);
  std::vector<Integer> list;
  for (Integer i = 1; i <= kMoveLayers; ++i) {
    p->getLayer(i)->setViewPos({64, 64});
    fillLayer(p->getLayer(i), i, false);
    list.push_back(i);
  }
  Integer d = 1;
  std::uint64_t copied = 0;
  std::vector<double> faults;
  for (auto _ : state) {
    state.PauseTiming();
    const vgbench::BlockAddresses before = vgbench::blockAddresses(*p);
    state.ResumeTiming();
    const double f0 = vgbench::threadMinorFaults();
    if (!p->EventMultipleLayersMove(p->FlowImage(), list, d, d, false, false))
      state.SkipWithError("refused");
    faults.push_back(vgbench::threadMinorFaults() - f0);
    state.PauseTiming();
    copied += vgbench::bytesInNewBlocks(*p, before);
    state.ResumeTiming();
    d = -d;
  }
  state.counters["copiedMB"] = double(copied) / 1048576.0;
  vgbench::reportSpread(state, "faults", faults);
}
BENCHMARK(BM_CoveringMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vg
