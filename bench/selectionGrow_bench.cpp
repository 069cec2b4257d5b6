// Growing and shrinking a 4096 x 4096 anti-aliased selection (discs with soft edges over about
// half of it) by n = 1, 8 and 64 pixels, one thread.
//
// Expand/n and Contract/n time the whole channel step of the commands (the selection copied
// into the working image, the octagon filter, the result placed in the destination); their
// counter copies_share is (whole - filter alone) / filter alone in interleaved rounds (goal at
// n = 8: 0.5 or less). Plain/n times the plain sliding-window kernel beside the fast one
// (plain_over_fast: how many times slower the plain one is), Passes/n the window passes.
//
// Yardstick when OpenCV's image processing is installed: cv::dilate and cv::erode with the
// same octagon (border 0; the outputs are checked equal to ours before timing) and with the
// (2n + 1) x (2n + 1) square, which OpenCV filters separably. Ratio/n reports, in interleaved
// rounds, vs_octagon = OpenCV octagon time / our time (goal 1 or more at every n) and
// vs_square = OpenCV square time / our time (goal at n = 64: 0.25 or more), for dilate and
// erode alike (the grow's figures; the shrink's carry the suffix _shrink).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/channel.h"
#include "core/exUtils.h"
#include "document/selectionGrow.h"
#include "layers/maskData.h"
#include "roundTiming.h"

#if defined(VG_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace vg;
using vgbench::reportSpread;
using vgbench::threadSeconds;

constexpr Integer kSide = 4096;

// Discs with a soft edge of about 3 pixels.
std::unique_ptr<CMaskData> makeSelection() {
  auto md = std::make_unique<CMaskData>(0, kSide, kSide);
  struct Disc {
    float x, y, r;
  };
  const Disc discs[] = {{1100, 1200, 900}, {3000, 1000, 700}, {2200, 2900, 1100}, {600, 3500, 400}};
  std::vector<Byte> row(kSide);
  for (Integer y = 0; y < kSide; ++y) {
    for (Integer x = 0; x < kSide; ++x) {
      float best = 0;
      for (const Disc& d : discs) {
        const float dist = std::hypot(float(x) - d.x, float(y) - d.y);
        best = std::max(best, std::clamp((d.r - dist) / 3.0f + 0.5f, 0.0f, 1.0f));
      }
      row[std::size_t(x)] = Byte(std::lround(best * 255.0f));
    }
    md->Image()->copyLine(0, y, row.data(), kSide);
  }
  md->Image()->shrinkMemory();
  return md;
}

const CMaskData& selection() {
  static const std::unique_ptr<CMaskData> md = makeSelection();
  return *md;
}

// The working image the commands filter: the used rectangle, widened by n for a grow.
struct Work {
  Integer w = 0, h = 0;
  std::vector<Byte> src, dst;
  SGrowImage in() { return {src.data(), w, h, w}; }
  SGrowImage out() { return {dst.data(), w, h, w}; }
};
Work makeWork(Integer n, bool grow) {
  CBlockVCH* S = selection().Image();
  sRect R;
  S->findRect(&R);
  const Integer m = grow ? n : 0;
  Work k;
  k.w = rectW(R) + 2 * m;
  k.h = rectH(R) + 2 * m;
  k.src.assign(std::size_t(k.w) * std::size_t(k.h), 0);
  k.dst.assign(k.src.size(), 0);
  for (Integer y = 0; y < rectH(R); ++y)
    S->getLine(R.x0, R.y0 + y, k.src.data() + std::size_t(y + m) * std::size_t(k.w) + m, rectW(R));
  return k;
}

template <class F>
double timeOnce(F&& f) {
  const double t0 = threadSeconds();
  f();
  return threadSeconds() - t0;
}

void wholeCommand(benchmark::State& st, bool grow) {
  const Integer n = Integer(st.range(0));
  Work k = makeWork(n, grow);
  std::vector<double> share;
  for (auto _ : st) {
    TChannel D;
    TPoint vp;
    const double whole = timeOnce([&] {
      (grow ? expandSelectionChannel : contractSelectionChannel)(D, &selection(), n, 0, vp);
    });
    const double filter = timeOnce([&] { growSelectionFast(k.in(), k.out(), n, grow); });
    share.push_back((whole - filter) / filter);
    benchmark::DoNotOptimize(D.seek(0, 0));
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kSide * kSide);
  reportSpread(st, "copies_share", share);
}
void Expand(benchmark::State& st) { wholeCommand(st, true); }
void Contract(benchmark::State& st) { wholeCommand(st, false); }
BENCHMARK(Expand)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Contract)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

// Another kernel beside the fast one on the grow by n (their bytes checked equal), reporting
// the other's time over the fast one's.
template <class Kernel>
void besideFast(benchmark::State& st, Kernel AOther, const char* ACounter) {
  const Integer n = Integer(st.range(0));
  Work k = makeWork(n, true);
  std::vector<Byte> fast(k.dst.size());
  std::vector<double> ratio;
  for (auto _ : st) {
    const double p = timeOnce([&] { AOther(k.in(), k.out(), n, true); });
    const double f = timeOnce([&] {
      growSelectionFast(k.in(), SGrowImage{fast.data(), k.w, k.h, k.w}, n, true);
    });
    ratio.push_back(p / f);
  }
  if (fast != k.dst) st.SkipWithError("the kernels differ");
  reportSpread(st, ACounter, ratio);
}

using KernelFn = bool (*)(const SGrowImage&, const SGrowImage&, Integer, bool);

void Plain(benchmark::State& st) {
  besideFast(st, KernelFn(growSelectionPlain), "plain_over_fast");
}
BENCHMARK(Plain)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);

// The window passes, to which the fast kernel hands counts from kGrowPassesFrom on: below that
// count passes_over_fast tells where the switch pays.
void Passes(benchmark::State& st) {
  besideFast(st, KernelFn(growSelectionPasses), "passes_over_fast");
}
BENCHMARK(Passes)->Arg(8)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

#if defined(VG_HAVE_OPENCV)
cv::Mat octagon(Integer n) {
  cv::Mat k(2 * n + 1, 2 * n + 1, CV_8U, cv::Scalar(0));
  for (Integer dy = -n; dy <= n; ++dy)
    for (Integer dx = -n; dx <= n; ++dx)
      if (std::abs(dy) <= octagonHeight(n, dx)) k.at<Byte>(dy + n, dx + n) = 1;
  return k;
}

void Ratio(benchmark::State& st) {
  cv::setNumThreads(1);
  const Integer n = Integer(st.range(0));
  for (bool grow : {true, false}) {
    Work k = makeWork(n, grow);
    cv::Mat in(k.h, k.w, CV_8U, k.src.data());
    cv::Mat out;
    const cv::Mat oct = octagon(n);
    const cv::Mat square = cv::getStructuringElement(cv::MORPH_RECT, {2 * n + 1, 2 * n + 1});
    auto cvRun = [&](const cv::Mat& kernel) {
      if (grow)
        cv::dilate(in, out, kernel, {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
      else
        cv::erode(in, out, kernel, {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    };
    growSelectionFast(k.in(), k.out(), n, grow);
    cvRun(oct);
    if (std::memcmp(out.data, k.dst.data(), k.dst.size()) != 0) {
      st.SkipWithError("OpenCV's octagon filter differs from ours");
      return;
    }
    std::vector<double> vsOct, vsSquare;
    for (Integer round = 0; round < (n >= 64 ? 1 : 3); ++round) {
      const double ours = timeOnce([&] { growSelectionFast(k.in(), k.out(), n, grow); });
      const double o = timeOnce([&] { cvRun(oct); });
      const double s = timeOnce([&] { cvRun(square); });
      vsOct.push_back(o / ours);
      vsSquare.push_back(s / ours);
    }
    reportSpread(st, grow ? "vs_octagon" : "vs_octagon_shrink", vsOct);
    reportSpread(st, grow ? "vs_square" : "vs_square_shrink", vsSquare);
  }
  for (auto _ : st) {
  }
}
BENCHMARK(Ratio)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
