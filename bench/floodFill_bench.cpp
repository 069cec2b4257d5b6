// The flood fill engine on 4096 x 4096 images, one thread: uniform, a 1-pixel maze, a 1-pixel
// spiral, an H-tree of 1-pixel corridors, smooth noise at tolerance 30 and a 1-pixel
// checkerboard of two colours within the tolerance.
//
// Fill/<pattern> times the fast kernel (state array, span queue and coverage writes included)
// and reports, in interleaved rounds:
// - aa_share: (fill with anti-alias - fill) / fill (goal 1 or less: the edge pass costs at most
//   the fill's own time);
// - sel_share: (fill limited to a selection covering the image - fill) / fill;
// - vs_opencv, when OpenCV's image processing is installed: cv::floodFill's time / ours on the
//   same pixels as premultiplied 8-bit BGR (fixed range, 4-connected, one thread; it is checked
//   to fill exactly the pixels we fill before timing). Goals: 0.5 or more for uniform, maze,
//   spiral and noise, 0.25 or more for the H-tree and the checkerboard.
// Plain/<pattern> reports plain_over_fast, the plain kernel's time over the fast one's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../tests/support/floodPatterns.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/vch.h"
#include "document/floodFill.h"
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

struct Pattern {
  std::unique_ptr<TMTC> img = std::make_unique<TMTC>();
  TPoint seed;
  Byte tol = 0;
};

const Pattern& pattern(Integer which) {
  static std::unique_ptr<Pattern> cache[6];
  std::unique_ptr<Pattern>& p = cache[which];
  if (p) return *p;
  p = std::make_unique<Pattern>();
  switch (which) {
    case 0:
      p->img->Resize(kSide, kSide);
      p->img->fillAll(0xFF3080C0);
      p->seed = {kSide / 2, kSide / 2};
      break;
    case 1:
      test::paintGrid(*p->img, test::mazeGrid(kSide, 5), 0xFF000000, 0xFFFFFFFF);
      break;
    case 2:
      test::paintGrid(*p->img, test::spiralGrid(kSide), 0xFF000000, 0xFFFFFFFF);
      break;
    case 3:
      test::paintGrid(*p->img, test::hTreeGrid(kSide), 0xFF000000, 0xFFFFFFFF);
      p->seed = {kSide / 2, kSide / 2};
      break;
    case 4:
      test::paintNoise(*p->img, kSide, kSide, 32, 3, 17, false);
      p->seed = {kSide / 2, kSide / 2};
      p->tol = 30;
      break;
    default:
      test::paintChecker(*p->img, kSide, kSide, 0xFF646464, 0xFF6E6E6E);
      p->seed = {kSide / 2, kSide / 2};
      p->tol = 30;
      break;
  }
  return *p;
}

const CBlockVCH& wholeSelection() {
  static std::unique_ptr<CBlockVCH> s = [] {
    auto c = std::make_unique<CBlockVCH>(kSide, kSide);
    sBox all{0, 0, kSide, kSide};
    c->fillArea(&all, 255);
    return c;
  }();
  return *s;
}

template <class F>
double timeOnce(F&& f) {
  const double t0 = threadSeconds();
  f();
  return threadSeconds() - t0;
}

SFloodFillSetup setupFor(const Pattern& p, TChannel& cov, bool aa, bool sel) {
  SFloodFillSetup s;
  s.image = p.img.get();
  s.coverage = &cov;
  s.view = {0, 0, kSide, kSide};
  s.tolerance = p.tol;
  s.antiAlias = aa;
  if (sel) s.selection = &wholeSelection();
  return s;
}

#if defined(VG_HAVE_OPENCV)
// The pattern as premultiplied 8-bit BGR.
cv::Mat premultipliedBgr(const TMTC& img) {
  cv::Mat m(img.Height(), img.Width(), CV_8UC3);
  for (Integer y = 0; y < img.Height(); ++y) {
    const sBGRA* s = img.seekPixel(0, y);
    Byte* d = m.ptr<Byte>(y);
    for (Integer x = 0; x < img.Width(); ++x) {
      d[3 * x] = Byte(s[x].b * s[x].a / 255);
      d[3 * x + 1] = Byte(s[x].g * s[x].a / 255);
      d[3 * x + 2] = Byte(s[x].r * s[x].a / 255);
    }
  }
  return m;
}
#endif

void Fill(benchmark::State& st) {
  const Pattern& p = pattern(Integer(st.range(0)));
  TChannel cov(kSide, kSide);
  std::vector<double> aaShare, selShare, vsCv;
#if defined(VG_HAVE_OPENCV)
  cv::setNumThreads(1);
  const cv::Mat bgr = premultipliedBgr(*p.img);
  const cv::Scalar diff(p.tol, p.tol, p.tol);
  const int flags = 4 | cv::FLOODFILL_FIXED_RANGE;
  {
    // The same pixels: OpenCV's mask against our coverage.
    cov.PixelFill(0);
    floodFillFast(setupFor(p, cov, false, false), p.seed);
    cv::Mat work = bgr.clone();
    cv::Mat mask(kSide + 2, kSide + 2, CV_8U, cv::Scalar(0));
    cv::floodFill(work, mask, {p.seed.x, p.seed.y}, cv::Scalar(1, 2, 3), nullptr, diff, diff,
                  flags | (255 << 8));
    for (Integer y = 0; y < kSide; ++y)
      if (std::memcmp(mask.ptr<Byte>(y + 1) + 1, cov.at(0, y), std::size_t(kSide)) != 0) {
        st.SkipWithError("OpenCV fills other pixels than ours");
        return;
      }
  }
#endif
  for (auto _ : st) {
    cov.PixelFill(0);
    const double fill = timeOnce([&] { floodFillFast(setupFor(p, cov, false, false), p.seed); });
    cov.PixelFill(0);
    const double aa = timeOnce([&] { floodFillFast(setupFor(p, cov, true, false), p.seed); });
    cov.PixelFill(0);
    const double sel = timeOnce([&] { floodFillFast(setupFor(p, cov, false, true), p.seed); });
    aaShare.push_back((aa - fill) / fill);
    selShare.push_back((sel - fill) / fill);
#if defined(VG_HAVE_OPENCV)
    cv::Mat work = bgr.clone();
    const double cvTime = timeOnce([&] {
      cv::floodFill(work, {p.seed.x, p.seed.y}, cv::Scalar(1, 2, 3), nullptr, diff, diff, flags);
    });
    vsCv.push_back(cvTime / fill);
#endif
  }
  reportSpread(st, "aa_share", aaShare);
  reportSpread(st, "sel_share", selShare);
  if (!vsCv.empty()) reportSpread(st, "vs_opencv", vsCv);
}
BENCHMARK(Fill)
    ->ArgName("pattern")  // 0 uniform, 1 maze, 2 spiral, 3 H-tree, 4 noise, 5 checkerboard
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void Plain(benchmark::State& st) {
  const Pattern& p = pattern(Integer(st.range(0)));
  TChannel a(kSide, kSide), b(kSide, kSide);
  std::vector<double> ratio;
  for (auto _ : st) {
    a.PixelFill(0);
    b.PixelFill(0);
    const double pl = timeOnce([&] { floodFillPlain(setupFor(p, a, true, false), p.seed); });
    const double f = timeOnce([&] { floodFillFast(setupFor(p, b, true, false), p.seed); });
    ratio.push_back(pl / f);
  }
  if (std::memcmp(a.Buffer(), b.Buffer(), std::size_t(kSide) * kSide) != 0)
    st.SkipWithError("the plain and fast kernels differ");
  reportSpread(st, "plain_over_fast", ratio);
}
BENCHMARK(Plain)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
