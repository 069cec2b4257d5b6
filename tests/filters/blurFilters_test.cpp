// The fixed convolutions, find edges, the worker threads and the gaussian blur: worked values,
// the kernels against plain transcriptions of their steps on random layers under soft
// selections, hostile records, the thread manager's failure path, and the commands and replay
// entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/pixelPut.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/filterPointOps.h"
#include "filters/filterThreads.h"
#include "support/hooks.h"

namespace vg::test {
namespace {

// Gives the bits of a float as an integer, through memcpy because reading it through a cast
// pointer would break the aliasing rules. The commands take and log a record's values as such
// integers.
Cardinal blurBits(Single f) {
  Cardinal b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The single amount or sigma goes into data0. The kernels that take one are called with length 8
// for the whole two-value record.
sFltObj2 blurRecord(Single s) {
  sFltObj2 r;
  r.data0._float = s;
  return r;
}

// The layer after the kernel ran through a runner (no event, no undo); ok receives the answer.
std::unique_ptr<TMTC> blurRun(FilterDoc& d, fptrFilter4 k, const void* rec, Integer len,
                              bool* ok = nullptr) {
  // Goes through Filter instead of EventFilter, on layer 0 with push off. A failed CheckParams is
  // reported but does not stop the run, so the answer of Filter still has to be looked at: tests
  // that care about it pass ok, and the others compare the pixels.
  CFlt4Core core(d.paper.get(), d.flow(), 0, k, false);
  EXPECT_TRUE(core.CheckParams());
  const bool r = core.Filter(rec, len, nullptr);
  if (ok != nullptr) *ok = r;
  return d.pixels();
}

// The kernel context of the fixture's runner, for the plain references.
struct BlurCtx {
  // p is filled from core and shares its buffers, so both live in one object and core is declared
  // first. The kernel named in the constructor is never run; it is there because the runner needs
  // one.
  CFlt4Core core;
  sFlt4Params p;
  explicit BlurCtx(FilterDoc& d) : core(d.paper.get(), d.flow(), 0, &kernelBlur, false) {
    EXPECT_TRUE(initFlt4Params(p, core, nullptr));
  }
};

// The alpha-weighted convolution as written: per channel sum w A C over sum w A, alpha sum w A
// over sum w, the pixel itself where no weight meets alpha; edge pixels repeated.
Cardinal blurPlainConvolution(const TMTC& f, Integer x, Integer y, const Integer* w, Integer r) {
  const Integer s = 2 * r + 1;
  std::int64_t sb = 0, sg = 0, sr = 0, sa = 0, sw = 0;
  for (Integer j = 0; j < s; ++j)
    for (Integer i = 0; i < s; ++i) {
      // A zero weight would add nothing to any of the five sums, so skipping it saves work without
      // changing the result.
      const Integer k = w[j * s + i];
      if (k == 0) continue;
      const sBGRA P = sBGRA::fromWord(f.PixelGet(x + i - r, y + j - r));
      const std::int64_t a = std::int64_t(P.a) * k;
      sb += a * P.b;
      sg += a * P.g;
      sr += a * P.r;
      sa += a;
      sw += k;
    }
  // Guards both divisions. With negative weights the sums can also cancel to zero over visible
  // pixels, and the pixel is then kept as well.
  if (sa == 0 || sw == 0) return f.getColor(x, y);
  // Negative side weights can push a channel out of range, and an unclamped value would spill into
  // the neighbouring channel when shifted. With the table 8 and four times -1, an opaque centre of
  // 200 among 100s gives (1600 - 400) / 4 = 300, stored as 255.
  auto c = [](std::int64_t v) { return Cardinal(std::clamp<std::int64_t>(v, 0, 255)); };
  return c(sb / sa) | c(sg / sa) << 8 | c(sr / sa) << 16 | c(sa / sw) << 24;
}

// ---- Fixed convolutions ----

TEST(BlurFilters, CustomSharpenSideWeights) {
  const struct {
    Single a;
    Integer f;
  } cases[] = {{0.0f, 0}, {0.01f, 11}, {0.1f, 51}, {0.3f, 107}, {0.5f, 151}, {1.0f, 240}};
  for (const auto& c : cases) EXPECT_EQ(sharpCustomSide(c.a), c.f) << c.a;
  // 999 minus the four side weights is the sum the kernel divides by. It is still positive at
  // amount 1, where 999 - 960 leaves 39.
  EXPECT_EQ(999 - 4 * sharpCustomSide(0.3f), 571);
  EXPECT_EQ(999 - 4 * sharpCustomSide(1.0f), 39);
  // Hostile amounts: not a number, negative (a root of a negative) and huge.
  EXPECT_EQ(sharpCustomSide(std::numeric_limits<Single>::quiet_NaN()), 0);
  EXPECT_EQ(sharpCustomSide(-1.0f), 0);
  // An infinite amount has to saturate, because converting a float that does not fit an integer is
  // undefined.
  EXPECT_EQ(sharpCustomSide(std::numeric_limits<Single>::infinity()),
            std::numeric_limits<Integer>::max());
}

// expectTable builds its own document for each table, so no kernel sees the output of the one
// before it. The member doc serves the worked cases.
class ConvolutionKernels : public ::testing::Test {
 protected:
  FilterDoc doc{70, 50, 21};
  void SetUp() override { doc.selection(4, 2, 60, 45); }

  // The kernel against the plain convolution of its 3 x 3 (r 1) or 5 x 5 (r 2) table.
  void expectTable(fptrFilter4 k, const void* rec, Integer len, const Integer* w, Integer r) {
    // Same size, seed and selection on each call, so the tables all start from identical pixels.
    FilterDoc d{70, 50, 21};
    d.selection(4, 2, 60, 45);
    BlurCtx ctx(d);
    // The plain loop reads the flow image and writes into a separate copy, so a pixel already
    // convolved never enters a neighbour's sum.
    const TMTC& flow = *d.flow()->getImage(0);
    auto expected = d.pixels();
    // The way a result is written back depends on the layer's protection, so the reference picks
    // its put function from the same parameter as the kernel's context.
    const fptrPixelPut4core put = filterPut(ctx.p.layerPrt);
    const sRect& dr = ctx.p.dstRect;
    // Pixels of weight 0 are not written at all and must come out of the kernel untouched; partial
    // weights are blended by put.
    for (Integer y = dr.y0; y < dr.y1; ++y)
      for (Integer x = dr.x0; x < dr.x1; ++x)
        if (const Cardinal m = effectWeight(&ctx.p, x, y))
          put(expected->seekPixel(x, y), blurPlainConvolution(flow, x, y, w, r), m);
    bool ok = false;
    // The kernel runs last, on the same document, once the reference has been finished from the
    // unfiltered pixels.
    const auto got = blurRun(d, k, rec, len, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sameImage(*got, *expected));
  }
};

// The weights of the fixed tables add up to 8, 9, 14, 25, 4 and 4, which are the divisors for
// alpha. A table changed in a kernel has to be changed here too.
TEST_F(ConvolutionKernels, TableKernelsEqualThePlainConvolution) {
  const Integer blur[9] = {0, 1, 0, 1, 4, 1, 0, 1, 0};
  const Integer blurOld[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  const Integer strong[9] = {1, 2, 1, 2, 2, 2, 1, 2, 1};
  std::vector<Integer> box25(25, 1);
  const Integer sharp[9] = {0, -1, 0, -1, 8, -1, 0, -1, 0};
  const Integer sharpStrong[9] = {-1, -1, -1, -1, 12, -1, -1, -1, -1};
  expectTable(&kernelBlur, nullptr, 0, blur, 1);
  expectTable(&kernelBlurOld, nullptr, 0, blurOld, 1);
  expectTable(&kernelBlurStrong, nullptr, 0, strong, 1);
  expectTable(&kernelBlurStrongOld, nullptr, 0, box25.data(), 2);
  expectTable(&kernelSharp4, nullptr, 0, sharp, 1);
  expectTable(&kernelSharpStrong4, nullptr, 0, sharpStrong, 1);
  for (Single a : {0.3f, 1.0f, 0.01f}) {
    const sFltObj2 rec = blurRecord(a);
    const Integer f = sharpCustomSide(a);
    // Amount 0.3 gives sides of -107 around 999, a sum of 571; amount 0.01 gives sides of -11 and
    // a sum of 955.
    const Integer custom[9] = {0, -f, 0, -f, 999, -f, 0, -f, 0};
    expectTable(&kernelSharpCustom4, &rec, 8, custom, 1);
  }
}

TEST_F(ConvolutionKernels, WorkedCases) {
  // Amount 0 trims to the centre weight: nothing changes; a wrong length is refused.
  const auto before = doc.pixels();
  // With side weight 0 each channel is 999 A C / (999 A) = C and alpha is 999 A / 999 = A, so even
  // the integer divisions lose nothing.
  sFltObj2 zero = blurRecord(0.0f);
  bool ok = false;
  EXPECT_TRUE(sameImage(*blurRun(doc, &kernelSharpCustom4, &zero, 8, &ok), *before));
  EXPECT_TRUE(ok);
  blurRun(doc, &kernelSharpCustom4, &zero, 0, &ok);
  EXPECT_FALSE(ok);
  // A layer of one opaque colour with one bright pixel on the border: the blur repeats it.
  FilterDoc flat{8, 6, 1};
  // The pixels are written straight into the layer's image, so bind has to follow before the
  // kernel runs.
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 8; ++x) flat.layer()->Image()->setPixel(x, y, 0xFF102030u);
  flat.layer()->Image()->setPixel(0, 0, 0xFF90A0B0u);
  flat.bind();
  const auto blurred = blurRun(flat, &kernelBlur, nullptr, 0);
  // (0, 0): 4c + c (left, repeated) + c (top, repeated) + right + below = 6 c + 2 f, over 8.
  const Cardinal r00 = (6 * 0x90 + 2 * 0x10) / 8, g00 = (6 * 0xA0 + 2 * 0x20) / 8,
                 b00 = (6 * 0xB0 + 2 * 0x30) / 8;
  // Red is (6 * 144 + 2 * 16) / 8 = 112, green 128 and blue 144. Alpha stays 255 because each tap
  // is opaque.
  EXPECT_EQ(blurred->getColor(0, 0), 0xFF000000u | r00 << 16 | g00 << 8 | b00);
  // Code 1 averages a 5 x 5 box: the bright pixel repeated 9 times around the corner.
  FilterDoc flat2{8, 6, 1};
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 8; ++x) flat2.layer()->Image()->setPixel(x, y, 0xFF102030u);
  flat2.layer()->Image()->setPixel(0, 0, 0xFF90A0B0u);
  flat2.bind();
  const auto boxed = blurRun(flat2, &kernelBlurStrongOld, nullptr, 0);
  // Offsets -2, -1 and 0 land on index 0 in both directions, which makes 3 x 3 = 9 of the 25 taps.
  // Red is (1296 + 256) / 25 = 62 after truncation.
  EXPECT_EQ(boxed->getColor(0, 0) & 0xFF0000u, Cardinal((9 * 0x90 + 16 * 0x10) / 25) << 16);
  // A fully transparent neighbourhood keeps the pixel.
  FilterDoc clear{8, 6, 1};
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 8; ++x) clear.layer()->Image()->setPixel(x, y, 0x00123456u);
  clear.bind();
  const auto kept = blurRun(clear, &kernelSharpStrong4, nullptr, 0);
  // The sum of weight times alpha is 0 here, so there is no colour to compute. The colour bits
  // under the zero alpha have to survive too.
  EXPECT_EQ(kept->getColor(3, 3), 0x00123456u);
}

// ---- Find edges ----

Integer blurPlainEdge(const TMTC& f, Integer x, Integer y, Integer shift) {
  // The eight weights add up to 20 and the sum is divided by 5, so a uniform difference d darkens
  // the result by 4 d. A difference of 10 on all sides gives 255 - 200 / 5 = 215, and from 64
  // upwards the clamp gives 0.
  const Integer w[8] = {2, 3, 2, 3, 3, 2, 3, 2};
  const Integer dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1}, dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  // The shift selects one channel, and the difference is taken on the raw byte without weighting
  // by alpha, unlike in the convolutions.
  const Integer c = Integer(f.PixelGet(x, y) >> shift & 0xFF);
  Integer s = 0;
  for (Integer k = 0; k < 8; ++k)
    s += w[k] * std::abs(c - Integer(f.PixelGet(x + dx[k], y + dy[k]) >> shift & 0xFF));
  return std::clamp(255 - s / 5, 0, 255);
}

TEST(FindEdge, EqualsThePlainLoopAndKeepsAlpha) {
  for (bool locked : {false, true}) {
    FilterDoc d{70, 50, 31};
    // Protection is set before the context is built, because the parameters are filled from the
    // layer's state at that moment.
    d.layer()->setMaskProtected(locked);
    d.selection(0, 5, 66, 45);
    BlurCtx ctx(d);
    const TMTC& flow = *d.flow()->getImage(0);
    auto expected = d.pixels();
    const sRect& dr = ctx.p.dstRect;
    for (Integer y = dr.y0; y < dr.y1; ++y)
      for (Integer x = dr.x0; x < dr.x1; ++x)
        if (const Cardinal m = effectWeight(&ctx.p, x, y)) {
          const Cardinal c = Cardinal(blurPlainEdge(flow, x, y, 0)) |
                             Cardinal(blurPlainEdge(flow, x, y, 8)) << 8 |
                             Cardinal(blurPlainEdge(flow, x, y, 16)) << 16 | 0xFF000000u;
          // putPixelStd is used for the protected and the unprotected layer alike. The colour
          // passed in carries alpha 255, yet the check further down requires the layer's own alpha
          // to remain.
          putPixelStd(expected->seekPixel(x, y), c, m);
        }
    const auto before = d.pixels();
    const auto got = blurRun(d, &kernelFindEdge, nullptr, 0);
    EXPECT_TRUE(sameImage(*got, *expected)) << locked;
    for (Integer y = 0; y < 50; ++y)
      for (Integer x = 0; x < 70; ++x)
        ASSERT_EQ(got->getColor(x, y) >> 24, before->getColor(x, y) >> 24);
  }
  // Agreeing colours give white, whatever the alpha; a record length is refused.
  FilterDoc flat{6, 4, 1};
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 6; ++x) flat.layer()->Image()->setPixel(x, y, 0x00405060u);
  flat.bind();
  EXPECT_EQ(blurRun(flat, &kernelFindEdge, nullptr, 0)->getColor(2, 2), 0x00FFFFFFu);
  // ok starts as true so that the false can only come from the run. The record is null while the
  // length says 4, so the kernel has to refuse on the length before reading anything.
  bool ok = true;
  blurRun(flat, &kernelFindEdge, nullptr, 4, &ok);
  EXPECT_FALSE(ok);
}

// ---- Worker threads ----

struct BlurCountingThread final : TBaseFilterThread {
  // The counter is atomic because several workers may raise it at the same time. It belongs to the
  // test and has to outlive execute.
  std::atomic<Integer>* n;
  explicit BlurCountingThread(std::atomic<Integer>* c) : n(c) {}
  void Execute() override { ++*n; }
};

// Fails inside the worker, so the manager has to turn the exception into an answer instead of
// letting it escape.
struct BlurThrowingThread final : TBaseFilterThread {
  void Execute() override { throw std::runtime_error("worker"); }
};

TEST(FilterThreads, ExecuteRunsEveryWorkerAndReportsAFailure) {
  TFilterThreadManager empty;
  // With no worker to run, the answer is false, not an empty success.
  EXPECT_FALSE(empty.execute());
  std::atomic<Integer> n{0};
  TFilterThreadManager m;
  for (Integer i = 0; i < 8; ++i) m.add(std::make_unique<BlurCountingThread>(&n));
  // A null worker is dropped by add, which is why the count stays at 8.
  m.add(nullptr);
  EXPECT_EQ(m.count(), 8);
  EXPECT_TRUE(m.execute());
  EXPECT_EQ(n.load(), 8);
  // execute gives its workers up, so running again needs new ones to be added.
  EXPECT_EQ(m.count(), 0);
  // A throwing worker: no hang, every other worker joined, the message, false.
  WarningCapture warnings;
  TFilterThreadManager f;
  f.add(std::make_unique<BlurCountingThread>(&n));
  f.add(std::make_unique<BlurThrowingThread>());
  f.add(std::make_unique<BlurCountingThread>(&n));
  EXPECT_FALSE(f.execute());
  // The 8 from before plus the two counting workers on either side of the throwing one: a failure
  // does not keep the others from finishing.
  EXPECT_EQ(n.load(), 10);
  ASSERT_EQ(WarningCapture::count(), 1);
  EXPECT_EQ(WarningCapture::warnings()[0], u"例外発生のため実行できません");
}

// ---- Gaussian blur ----

TEST(GaussBlur, WeightTables) {
  std::vector<Integer> t(7);
  // An entry at distance d from the middle is 2048 * exp(-d * d / (2 sigma * sigma)), truncated.
  // For sigma 1 that is 2048, 1242.2, 277.2 and 22.7, and the seven entries add up to 5130.
  makeGaussWeightTable(t.data(), 1.0f, 3);
  EXPECT_EQ(t, (std::vector<Integer>{22, 277, 1242, 2048, 1242, 277, 22}));
  EXPECT_EQ(gaussHalfWidth(1.0f), 3);
  const Integer e10 = gaussHalfWidth(10.0f);
  EXPECT_EQ(e10, 30);
  std::vector<Integer> t10(std::size_t(2 * e10 + 1));
  makeGaussWeightTable(t10.data(), 10.0f, e10);
  EXPECT_EQ(std::accumulate(t10.begin(), t10.end(), 0), 51182);
  // The half widths fit three sigma rounded to the nearest integer: 0.3 and 0.45 give 0, 0.6 gives
  // 1.
  EXPECT_EQ(gaussHalfWidth(0.1f), 0);
  EXPECT_EQ(gaussHalfWidth(0.15f), 0);
  EXPECT_EQ(gaussHalfWidth(0.2f), 1);
  // With half width 1 the table takes the first three entries of t, middle at index 1. At sigma
  // 0.2 a neighbour's weight is 2048 * exp(-12.5), far below 1, so it truncates to 0.
  makeGaussWeightTable(t.data(), 0.2f, 1);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[2], 0);
  makeGaussWeightTable(t.data(), 0.5f, 1);
  EXPECT_EQ(t[0], 277);
  // The older kernel's normalised tables: symmetric, summing to about 65536, radius where the
  // weight falls under 1 %.
  std::vector<Integer> rows(21), cols(9);
  Integer rx = 0, ry = 0;
  // The row table has 21 entries with its middle at index 10. At sigma 2 a normalised weight is
  // about 2.7 % at distance 4 and 0.9 % at distance 5, hence the radius 5.
  makeGaussKernels(rows.data(), cols.data(), 2.0, 21, 9, rx, ry);
  EXPECT_EQ(rows[10 - 3], rows[10 + 3]);
  EXPECT_NEAR(std::accumulate(rows.begin(), rows.end(), 0), 65536, 12);
  EXPECT_EQ(rx, 5);
  EXPECT_EQ(ry, 5);
}

class GaussKernel : public ::testing::Test {
 protected:
  // The processor count is a global setting that outlives a test, so 0 is put back before the next
  // one runs.
  void TearDown() override { setFilterProcessorCount(0); }
};

TEST_F(GaussKernel, SmallRadiiChangeNothingAndADotSpreads) {
  // Sigma 0.1 and 0.15 have half width 0, and 0.2 has side weights that truncate to 0. The
  // negative, undefined and infinite ones are accepted as blurs that do nothing: the answer is
  // true, not a refusal.
  for (Single s : {0.1f, 0.15f, 0.2f, -1.0f, std::numeric_limits<Single>::quiet_NaN(),
                   std::numeric_limits<Single>::infinity()}) {
    FilterDoc d{40, 30, 5};
    const auto before = d.pixels();
    const sFltObj2 rec = blurRecord(s);
    bool ok = false;
    EXPECT_TRUE(sameImage(*blurRun(d, &kernelGauss, &rec, 8, &ok), *before)) << s;
    EXPECT_TRUE(ok);
  }
  FilterDoc dot{21, 21, 1};
  for (Integer y = 0; y < 21; ++y)
    for (Integer x = 0; x < 21; ++x) dot.layer()->Image()->setPixel(x, y, 0);
  dot.layer()->Image()->setPixel(10, 10, 0xFF4080C0u);
  dot.bind();
  const sFltObj2 one = blurRecord(1.0f);
  const auto spread = blurRun(dot, &kernelGauss, &one, 8);
  // Colour at full strength, alpha falling off with the weights (2048/5130 then 1242/5130).
  EXPECT_EQ(spread->getColor(10, 10), 0x004080C0u | Cardinal(255 * 2048 / 5130 * 2048 / 5130)
                                                        << 24);
  EXPECT_EQ(spread->getColor(11, 10) & 0xFFFFFFu, 0x4080C0u);
  EXPECT_EQ(spread->getColor(11, 10) >> 24, Cardinal(255 * 2048 / 5130 * 1242 / 5130));
  // Distance 4 lies beyond the half width of 3, so neither colour nor alpha arrives here.
  EXPECT_EQ(spread->getColor(14, 10), 0u);
}

TEST_F(GaussKernel, EqualsThePlainPassesOnEveryProcessorCount) {
  // The cases stretch the window against the layer: sigma 100 has a half width of 300 on 40 x 30
  // pixels, and one layer is 3 pixels wide. Protected layers are covered with and without a
  // selection.
  struct Case {
    Single sigma;
    Integer w, h;
    bool select;
    bool locked = false;
  } cases[] = {{2.4f, 70, 50, true},       {1.0f, 70, 50, false}, {20.0f, 70, 50, true},
               {100.0f, 40, 30, true},     {5.0f, 3, 90, false},  {2.0f, 83, 41, true, true},
               {3.0f, 51, 67, false, true}};
  for (const Case& c : cases) {
    const sFltObj2 rec = blurRecord(c.sigma);
    // The reference and each threaded run must be prepared identically, or a difference in the
    // images would say nothing about the kernel.
    const auto prepare = [&](FilterDoc& d) {
      if (c.select) d.selection(3, 4, c.w - 10, c.h - 6);
      if (c.locked) {
        d.layer()->setMaskProtected(true);
        d.bind();
      }
    };
    FilterDoc ref{c.w, c.h, 17};
    prepare(ref);
    const auto expected = blurRun(ref, &kernelGaussPlain, &rec, 8);
    // 200 exceeds the rows and the columns of each layer here, so the split has to cope with more
    // processors than lines.
    for (Integer n : {1, 2, 8, 200}) {
      setFilterProcessorCount(n);
      FilterDoc d{c.w, c.h, 17};
      prepare(d);
      EXPECT_TRUE(sameImage(*blurRun(d, &kernelGauss, &rec, 8), *expected))
          << c.sigma << " on " << n;
    }
  }
}

TEST_F(GaussKernel, ASelectionNearAnEdgeEqualsTheWholeLayerBlur) {
  const sFltObj2 rec = blurRecord(5.0f);
  FilterDoc whole{80, 60, 23};
  const auto all = blurRun(whole, &kernelGauss, &rec, 8);
  // Sigma 5 has a half width of 15. Gap 0 touches the edge, gap 3 leaves the window reaching over
  // it, and gap 50 keeps the window clear of that edge.
  for (Integer gap : {0, 3, 50}) {
    // A band along each edge: left, top, right, bottom.
    const sBox boxes[4] = {{gap, 10, 20, 40},
                           {10, gap, 40, 8},
                           {80 - gap - 20, 10, 20, 40},
                           {10, 60 - gap - 8, 40, 8}};
    for (const sBox& b : boxes) {
      if (b.x < 0 || b.y < 0) continue;
      FilterDoc d{80, 60, 23};
      // Full strength 255, so a selected pixel takes the blurred value unblended and can be
      // compared directly. Reading stops at the layer's edge and not at the selection's, or the
      // border pixels would differ.
      d.selection(b.x, b.y, b.w, b.h, 255);
      const auto got = blurRun(d, &kernelGauss, &rec, 8);
      for (Integer y = b.y; y < b.y + b.h; ++y)
        for (Integer x = b.x; x < b.x + b.w; ++x)
          ASSERT_EQ(got->getColor(x, y), all->getColor(x, y)) << gap << " " << x << "," << y;
    }
  }
}

TEST_F(GaussKernel, AFailingWorkerLeavesTheBackup) {
  WarningCapture warnings;
  setFilterProcessorCount(4);
  FilterDoc d{70, 50, 9};
  const auto before = d.pixels();
  const sFltObj2 rec = blurRecord(3.0f);
  injectFilterWorkerFaults(1);
  // ok starts as true, so the false below is the run's own answer.
  bool ok = true;
  EXPECT_TRUE(sameImage(*blurRun(d, &kernelGauss, &rec, 8, &ok), *before));
  EXPECT_FALSE(ok);
  EXPECT_EQ(WarningCapture::count(), 1);
  // The fault setting is global and TearDown does not clear it, so a later gaussian test would
  // fail if it stayed on.
  injectFilterWorkerFaults(0);
}

TEST_F(GaussKernel, OlderKernelWeightsTapsFromTheWindowStart) {
  // A column of opaque pixels with one bright row at the top edge: the column pass's weights
  // start at the window's first entry, so the top pixel weighs its own row with the first
  // weight actually taken, and alpha is the unweighted tap mean.
  FilterDoc d{1, 9, 1};
  for (Integer y = 0; y < 9; ++y) d.layer()->Image()->setPixel(0, y, 0xFF000000u);
  d.layer()->Image()->setPixel(0, 0, 0x80FF0000u);
  d.bind();
  const sFltObj2 rec = blurRecord(1.0f);
  const auto got = blurRun(d, &kernelGaussOld, &rec, 8);
  std::vector<Integer> rows(1), cols(9);
  Integer rx = 0, ry = 0;
  makeGaussKernels(rows.data(), cols.data(), 1.0, 1, 9, rx, ry);
  // The tap range and the weight indices below are worked out for radius 3, so nothing after this
  // holds for another one.
  ASSERT_EQ(ry, 3);
  // Row 0: taps l = -3..3, rows 0..3 taken with the weights cols[1], cols[2], cols[3], cols[4].
  const std::uint64_t a0 = 0x80u * std::uint64_t(cols[1] >> 5);
  std::uint64_t sp = a0;
  for (Integer i = 2; i <= 4; ++i) sp += 255u * std::uint64_t(cols[std::size_t(i)] >> 5);
  const Cardinal red = Cardinal(255 * a0 / sp);
  // The three taps above the layer are left out and not repeated, so four remain: (128 + 765) / 4
  // = 223.
  const Cardinal alpha = (0x80 + 3 * 255) / 4;
  // The row pass over one column reads the one pixel with the row table's middle weight.
  EXPECT_EQ(got->getColor(0, 0), alpha << 24 | red << 16);
}

// ---- Commands and entries ----

TEST(BlurCommands, EntriesRecordTheirCodesAndReplayAsApplied) {
  struct Entry {
    // The last argument is push. A std::function lets the lambdas that capture the gauss record
    // share one type with those that capture nothing.
    std::function<bool(TPaper*, TFlowImage*, bool)> run;
    const char* prefix;
  };
  const sFltObj2 gauss = blurRecord(2.0f);
  const Entry entries[] = {
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterBlur(p, f, 0, nullptr, push, true);
       },
       "filter 32/64"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterBlur(p, f, 0, nullptr, push, false);
       },
       "filter 32/0"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterBlurStrong(p, f, 0, nullptr, push, true);
       },
       "filter 32/65"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterBlurStrong(p, f, 0, nullptr, push, false);
       },
       "filter 32/1"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterSharp4(p, f, 0, nullptr, push);
       },
       "filter 32/12"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterSharpStrong4(p, f, 0, nullptr, push);
       },
       "filter 32/13"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterFindEdge(p, f, 0, nullptr, push);
       },
       "filter 32/53"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterSharpCustom4(p, f, 0, nullptr, push, blurBits(0.5f));
       },
       "filter 33/14"},
      {[&](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterGauss(p, f, 0, nullptr, push, gauss);
       },
       "filter 33/112"},
      {[&](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterGaussOld(p, f, 0, nullptr, push, gauss);
       },
       "filter 33/67"},
  };
  for (const Entry& e : entries) {
    // Two documents with the same default pixels: the first runs with push off, as a replay does,
    // and the second records. Equal images show that a replay repeats what was applied.
    FilterDoc d;
    ASSERT_TRUE(e.run(d.paper.get(), d.flow(), false)) << e.prefix;
    EXPECT_TRUE(d.log().empty()) << e.prefix;
    const auto replayed = d.pixels();
    FilterDoc again;
    ASSERT_TRUE(e.run(again.paper.get(), again.flow(), true)) << e.prefix;
    ASSERT_EQ(again.log().size(), 1u) << e.prefix;
    // The space after the prefix keeps "filter 32/1" from also accepting "filter 32/12". rfind
    // with position 0 tests only the start of the string.
    EXPECT_EQ(again.log()[0].rfind(std::string(e.prefix) + " ", 0), 0u) << again.log()[0];
    EXPECT_TRUE(sameImage(*again.pixels(), *replayed)) << e.prefix;
    EXPECT_EQ(again.undoCount(), 1) << e.prefix;
  }
  // The codes passed with false above still have to lead to the same row as the newer codes, or
  // older records could not be replayed.
  EXPECT_EQ(findFilterEntry(32, 0), &filterRow(fiBlur));
  EXPECT_EQ(findFilterEntry(32, 1), &filterRow(fiBlurStrong));
  EXPECT_EQ(findFilterEntry(33, 67), &filterRow(fiGauss));
}

TEST(BlurCommands, RepeatUsesTheLastValues) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  resetLastFilter();
  // These stored values are globals, so they are saved here and put back at the end, together with
  // the last filter.
  const sFltObj2 savedSharp = gLastSharpCustom4, savedGauss = gLastGauss;
  gLastSharpCustom4.data0._float = 0.8f;
  gLastGauss.data0._float = 2.4f;
  // The final true asks for the stored values without a dialog; the log shows that they were the
  // ones used.
  ASSERT_TRUE(filterSharpCustom4(&win, doc.flow(), 0, true));
  EXPECT_EQ(doc.log().back().rfind("filter 33/14 0 ", 0), 0u) << doc.log().back();
  ASSERT_TRUE(filterGauss(&win, doc.flow(), 0, true));
  EXPECT_EQ(doc.log().back().rfind("filter 33/112 0 ", 0), 0u) << doc.log().back();
  // The log writes a float as the integer value of its bits, so the search is for those digits and
  // not for "2.4".
  EXPECT_NE(doc.log().back().find(std::to_string(Integer(blurBits(2.4f)))), std::string::npos)
      << doc.log().back();
  ASSERT_TRUE(filterBlur(&win, doc.flow(), 0, true));
  ASSERT_TRUE(filterFindEdge(&win, doc.flow(), 0, true));
  std::string name;
  getLastFilterName(name);
  EXPECT_EQ(name, "輪郭検出");
  gLastSharpCustom4 = savedSharp;
  gLastGauss = savedGauss;
  resetLastFilter();
}

}  // namespace
}  // namespace vg::test
