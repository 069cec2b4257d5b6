/*
 * Checks the helpers the filters share: convolution, samplers, rectangle averages, noise, rounding
 * and 3 x 3 kernel routines. Expected values come from a plain reference routine or from constants
 * small enough to work out by hand. Tests that need a document build a FilterDoc, set its lock,
 * selection and pixels, and rebind the flow image after painting. They then make a Context and
 * pass its parameters straight to the helper. The filter reads the flow image and writes the
 * layer, so a layer change made without a rebind would not reach the source pixels.
 */
#include "filters/filterHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/blendTable.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "filterFixture.h"
#include "filters/filterConvolution.h"
#include "filters/filterCore.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"

namespace vg {
namespace {

using test::FilterDoc;

// A context over the document's layer 0 (the runner keeps the copy alive).
struct Context {
  CFlt4Core core;
  sFlt4Params p;
  // The runner needs a kernel, so clearDstRect is handed over, but the constructor runs no filter;
  // tests call the helper they want with &ctx.p. Failed set-up is reported by EXPECT and does not
  // stop the test.
  explicit Context(FilterDoc& doc) : core(doc.paper.get(), doc.flow(), 0, &clearDstRect, false) {
    EXPECT_TRUE(core.CheckParams());
    EXPECT_TRUE(initFlt4Params(p, core, nullptr));
  }
};

// The convolution as its definition reads, on a flat copy, the kernel trimmed plainly.
void plainConvolution(TMTC& out, const TMTC& src, const sFlt4Params& p,
                      const std::vector<Integer>& k0, sBox box, Integer offset) {
  // Bounds of the nonzero weights, inclusive, starting inverted so that the first one found sets
  // all four.
  Integer x0 = 99, y0 = 99, x1 = -1, y1 = -1;
  for (Integer j = 0; j < box.h; ++j)
    for (Integer i = 0; i < box.w; ++i)
      if (k0[j * box.w + i] != 0) {
        x0 = std::min(x0, i), x1 = std::max(x1, i), y0 = std::min(y0, j), y1 = std::max(y1, j);
      }
  // x1 still at -1 means that every weight is 0, and then the output stays as it came.
  if (x1 < 0) return;
  // The trimmed box keeps its place relative to the pixel. Weights at indexes 5 and 7 of a 4 x 3
  // box at (-1, -1) give columns 1 to 3 of row 1, so t is {0, 0, 3, 1}.
  const sBox t{box.x + x0, box.y + y0, x1 - x0 + 1, y1 - y0 + 1};
  const Integer W = p.layerTC->Width(), H = p.layerTC->Height();
  auto clampB = [](long long v) { return Byte(std::clamp<long long>(v, 0, 255)); };
  for (Integer y = p.dstRect.y0; y < p.dstRect.y1; ++y)
    for (Integer x = p.dstRect.x0; x < p.dstRect.x1; ++x) {
      const Cardinal m = p.fnEffectMask(p.maskData, &p.layerPos, x, y);
      if (m == 0) continue;
      // The part of the window inside the image. It decides whether the pixel is computed at all
      // and bounds the fallback pixel further down, while the sums below still run over the whole
      // trimmed window.
      const Integer cx0 = std::max(x + t.x, 0), cy0 = std::max(y + t.y, 0);
      const Integer cx1 = std::min(x + t.x + t.w, W), cy1 = std::min(y + t.y + t.h, H);
      if (cx0 >= cx1 || cy0 >= cy1) continue;
      long long sr = 0, sg = 0, sb = 0, sa = 0, sk = 0;
      for (Integer j = 0; j < t.h; ++j)
        for (Integer i = 0; i < t.w; ++i) {
          const Integer w = k0[(y0 + j) * box.w + x0 + i];
          if (w == 0) continue;
          // Samples beyond the border repeat the nearest edge pixel, so their weights still count
          // in sk.
          const Integer px = std::clamp(x + t.x + i, 0, W - 1),
                        py = std::clamp(y + t.y + j, 0, H - 1);
          const sBGRA s = sBGRA::fromWord(src.getColor(px, py));
          // Colour is weighted by alpha as well as by the kernel, so transparent samples lend no
          // colour but still pull the mean alpha down through sk.
          const long long a = (long long)s.a * w;
          sr += a * s.r, sg += a * s.g, sb += a * s.b, sa += a, sk += w;
        }
      sBGRA c;
      // Colour is divided by sa and alpha by sk, and negative weights can cancel either one to 0,
      // so both are tested. The divisions truncate before the offset is added, and clamping comes
      // last.
      if (sa != 0 && sk != 0) {
        c = {clampB(sb / sa + offset), clampB(sg / sa + offset), clampB(sr / sa + offset),
             clampB(sa / sk + offset)};
      } else {
        // Without a usable sum the result is the source pixel itself, or the nearest one inside
        // the clipped window when the window does not cover it.
        const sBGRA s =
            sBGRA::fromWord(src.getColor(std::clamp(x, cx0, cx1 - 1), std::clamp(y, cy0, cy1 - 1)));
        c = {clampB(s.b + offset), clampB(s.g + offset), clampB(s.r + offset),
             clampB(s.a + offset)};
      }
      (p.layerPrt ? putPixelStd : blendPixelLerpAlpha)(out.seekPixel(x, y), c.word(), m);
    }
}

// Compares applyConvolution with the plain version over small, negative, trimmed and oversized
// kernels, with both lock states, first without a selection and then inside a soft one.
TEST(FilterConvolution, MatchesItsDefinitionOnRandomLayersAndSelections) {
  const struct {
    sBox box;
    std::vector<Integer> k;
    Integer offset;
    bool locked;
  } cases[] = {
      {{-1, -1, 3, 3}, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 0, false},
      {{-1, -1, 3, 3}, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 3, true},
      {{-2, -2, 5, 5}, std::vector<Integer>(25, 1), -4, false},
      {{-1, -1, 4, 3}, {0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0}, 0, true},  // trimmed to a row
      {{-60, -40, 121, 81},
       [] {
         std::vector<Integer> v(121 * 81, 0);
         // Weights in two opposite corners keep the trim from shrinking the box, so all 121 x 81
         // cells stay in play over a 70 x 50 image.
         v[0] = 1, v[121 * 81 - 1] = 1, v[60 + 40 * 121] = 2;
         return v;
       }(),
       0,
       false},  // wider than the image
  };
  for (unsigned seed = 1; seed <= 2; ++seed)
    for (const auto& c : cases) {
      FilterDoc doc(70, 50, seed + 30);
      doc.layer()->setMaskProtected(c.locked);
      if (seed == 2) doc.selection(4, 3, 60, 40);
      // Made after the lock and the selection are set, because the parameters carry both (layerPrt
      // and maskData).
      Context ctx(doc);
      // The expected image starts as the layer's own pixels, so pixels the reference skips must
      // come out unchanged.
      auto want = doc.pixels();
      plainConvolution(*want, *doc.flow()->getImage(0), ctx.p, c.k, c.box, c.offset);
      ASSERT_TRUE(applyConvolution(&ctx.p, c.k.data(), c.box, c.offset));
      Integer fx = -1, fy = -1;
      EXPECT_TRUE(test::sameImage(*doc.pixels(), *want, &fx, &fy))
          << seed << " box " << c.box.w << "x" << c.box.h << " at " << fx << "," << fy;
    }
}

TEST(FilterConvolution, EdgeCases) {
  FilterDoc doc(40, 30, 7);
  CBlockVMTC* img = doc.layer()->Image();
  img->ClearAll();
  img->setPixel(10, 10, 0x00204060u);  // transparent, inside a transparent neighbourhood
  doc.bind();
  Context ctx(doc);
  auto before = doc.pixels();
  const std::vector<Integer> zero(9, 0);
  // An all-zero kernel succeeds yet writes nothing, and even the offset of 5 is not applied.
  EXPECT_TRUE(applyConvolution(&ctx.p, zero.data(), {-1, -1, 3, 3}, 5));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  sBGRA out;
  const std::vector<Integer> ones(9, 1);
  // All nine samples are transparent, so the alpha sum is 0 and the fallback to the pixel itself
  // applies.
  ASSERT_TRUE(convolveWeightedAt(out, doc.flow()->getImage(0), {40, 30}, 10, 10, ones.data(),
                                 {-1, -1, 3, 3}, 7));
  EXPECT_EQ(out.word(), 0x07274767u);  // the pixel plus the offset, alpha included
  // At x = 50 the window spans columns 49 to 51, wholly outside a width of 40, so there is nothing
  // to compute.
  EXPECT_FALSE(convolveWeightedAt(out, doc.flow()->getImage(0), {40, 30}, 50, 10, ones.data(),
                                  {-1, -1, 3, 3}, 0));
  // The custom matrix refuses a divisor of 0 without writing.
  std::vector<Integer> m(25, 0);
  m[12] = 1;
  EXPECT_FALSE(applyCustomMatrix(&ctx.p, m.data(), {-2, -2, 5, 5}, 0, 0));
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  // Identity matrix over an opaque pixel with offset 10, whatever the lock: put.
  img->setPixel(5, 5, 0x80102030u);
  doc.bind();
  Context ctx2(doc);
  EXPECT_TRUE(applyCustomMatrix(&ctx2.p, m.data(), {-2, -2, 5, 5}, 1, 10));
  // The offset of 10 raises only the colour bytes (0x10 to 0x1A and so on) and alpha stays 0x80,
  // unlike the convolution above, where alpha takes the offset too.
  EXPECT_EQ(img->getColor(5, 5), 0x801A2A3Au);
}

TEST(FilterSamplers, WhollyOutsideGivesTheFadedBackground) {
  FilterDoc doc(40, 30, 7);
  doc.layer()->Image()->fillImageAll(0xFF405060u);
  doc.bind();
  CScaleImageTMTC scaler(doc.flow()->getImage(0), nullptr);
  // Sampler coordinates are 16.16 fixed point, so 40 << 16 is the right edge of the image.
  const sRect bound{0, 0, 40 << 16, 30 << 16};
  const sBGRA bg = sBGRA::fromWord(0xC0112233u);
  sBGRA out;
  // Columns 50 to 52 have no coverage. The lerp callback then gives the background unchanged,
  // while the alpha callback keeps its colour and scales its alpha to 0.
  sampleAreaClipped(out, bg, scaler, {50 << 16, 0, 52 << 16, 2 << 16}, bound, &lerpColorCallback);
  EXPECT_EQ(out.word(), 0xC0112233u);
  sampleAreaClipped(out, bg, scaler, {50 << 16, 0, 52 << 16, 2 << 16}, bound, &scaleAlphaCallback);
  EXPECT_EQ(out.word(), 0x00112233u);
  // Half outside on the left: the inset keeps half a pixel and fades the alpha by coverage.
  samplePixelInset(out, bg, scaler, 0, 5 << 16, bound, &scaleAlphaCallback);
  EXPECT_EQ(out.word() & 0x00FFFFFFu, 0x405060u);
  EXPECT_EQ(out.a, 128);  // 255 * 0.5, halves to even
}

TEST(FilterSamplers, UndefinedColourFollowsTheLock) {
  for (const bool locked : {false, true}) {
    FilterDoc doc(40, 30, 7);
    doc.layer()->setMaskProtected(locked);
    Context ctx(doc);
    CScaleImageFilter s(ctx.p, UndefOutside, false);
    const Cardinal neutral = getModeFillColor(doc.layer()->mode()) & 0x00FFFFFFu;
    // Outside pixels take the neutral colour of the layer's mode, opaque on a locked layer and
    // fully transparent otherwise.
    EXPECT_EQ(s.UndefCol().word(), neutral | (locked ? 0xFF000000u : 0u));
    EXPECT_EQ(static_cast<sBGRA*>(s.seekSrc(-1, 0))->word(), s.UndefCol().word());
    EXPECT_EQ(static_cast<sBGRA*>(s.seekSrc(40, 3))->word(), s.UndefCol().word());
    // A fully selected pixel reads as the flow pixel (the lock's put keeps UndefCol's alpha).
    const sBGRA f = *doc.flow()->getImage(0)->seekPixel(3, 4);
    sBGRA want = s.UndefCol();
    (locked ? putPixelStd : blendPixelLerpAlpha)(&want, f.word(), 255);
    EXPECT_EQ(static_cast<sBGRA*>(s.seekSrc(3, 4))->word(), want.word());
  }
}

TEST(FilterAverages, TransparentLowerHalfHalvesTheRowMeans) {
  TMTC img(4, 4);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) img.seekPixel(x, y)->setWord(y < 2 ? 0xFF8040C8u : 0x00FFFFFFu);
  sBGRA out;
  averageRectRows(out, &img, {0, 0, 4, 4});
  // Each row is averaged first and the rows then count equally, so the two empty rows halve the
  // colour: 0x80 to 0x40, 0x40 to 0x20, 0xC8 to 0x64. Alpha is 510 / 4 = 127, truncated.
  EXPECT_EQ(out.word(), 0x7F402064u);
  averageRect(out, &img, {0, 0, 4, 4});
  // Here colour is weighted by alpha over the whole rectangle, so the transparent half lowers
  // alpha only.
  EXPECT_EQ(out.word(), 0x7F8040C8u);
  averageRect(out, &img, {0, 2, 4, 4});
  // With no alpha at all the result is 0, not the white stored in the transparent pixels.
  EXPECT_EQ(out.word(), 0u);
}

// The row sums four pixels at a time against the plain 64-bit sums: random images with
// transparent runs, rectangles of every width up to 40 at varied offsets and heights.
// Random pixels with transparent and opaque runs from row AFirst on, white and opaque above.
void fillAlphaRuns(TMTC& img, test::Rng& rng, Integer AFirst = 0) {
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) {
      // The low three bits of the draw pick the kind of pixel: one value in eight is transparent,
      // one opaque, and the other six keep a random alpha.
      const uint32_t u = rng();
      img.seekPixel(x, y)->setWord(y < AFirst     ? 0xFFFFFFFFu
                                   : (u & 7) == 0 ? u & 0x00FFFFFFu
                                   : (u & 7) == 1 ? u | 0xFF000000u
                                                  : u);
    }
}

TEST(FilterHelpers, RowAveragesEqualThePlainSums) {
  test::Rng rng{77};
  TMTC img(53, 19);
  fillAlphaRuns(img, rng);
  for (Integer w = 1; w <= 40; ++w)
    for (Integer k = 0; k < 6; ++k) {
      const Integer x0 = Integer(rng() % Cardinal(53 - w + 1)), y0 = Integer(rng() % 10);
      // Stays inside the 53 x 19 image: x0 is at most 53 - w, and the bottom row bound is at most
      // 9 + 9 = 18.
      const sRect r{x0, y0, x0 + w, y0 + 1 + Integer(rng() % 9)};
      sBGRA a, b;
      averageRectRows(a, &img, r);
      averageRectRowsPlain(b, &img, r);
      ASSERT_EQ(a.word(), b.word()) << w << " " << x0 << " " << y0;
    }
}

// Cells side by side averaged a source row at a time against each cell's plain average: random
// widths up to the widest taken (in some rounds up to 20, around the eight- and four-pixel
// steps), pixels white and opaque in the top rows (the largest sums), random with transparent
// runs below.
TEST(FilterHelpers, RowMeansOfCellsSideBySideEqualThePlainAverages) {
  test::Rng rng{78};
  TMTC img(700, 12);
  fillAlphaRuns(img, rng, 3);
  for (Integer round = 0; round < 40; ++round) {
    // Neighbouring entries bound one cell, so cell k runs from edges[k] up to, but not including,
    // edges[k + 1].
    std::vector<Integer> edges{Integer(rng() % 50)};
    while (true) {
      const Integer w = round % 4 == 0   ? kMaxRowMeanWidth
                        : round % 4 == 1 ? 1 + Integer(rng() % 20)
                                         : 1 + Integer(rng() % Cardinal(kMaxRowMeanWidth));
      if (edges.back() + w > 700) break;
      edges.push_back(edges.back() + w);
    }
    const Integer count = Integer(edges.size()) - 1;
    const Integer top = Integer(rng() % 6), bottom = top + 1 + Integer(rng() % 6);
    // One running sum per cell, starting empty. Each source row is added to all cells in one call,
    // and the mean is taken only after the last row.
    std::vector<SRowsAverage> sums(edges.size() - 1);
    for (Integer y = top; y < bottom; ++y)
      addRowMeans(sums.data(), img.seekPixel(0, y), edges.data(), count);
    for (Integer k = 0; k < count; ++k) {
      const sRect r{edges[std::size_t(k)], top, edges[std::size_t(k) + 1], bottom};
      sBGRA a, b;
      storeRowsAverage(a, r, sums[std::size_t(k)]);
      averageRectRowsPlain(b, &img, r);
      ASSERT_EQ(a.word(), b.word()) << round << " " << k;
    }
  }
}

TEST(FilterHelpers, SmallRoutines) {
  // The bilinear read: outside without wrap, and every position having four neighbours with it.
  TMTC img(2, 2);
  img.seekPixel(0, 0)->setWord(0xFF000000u);
  img.seekPixel(1, 0)->setWord(0xFF0000FFu);
  img.seekPixel(0, 1)->setWord(0xFF00FF00u);
  img.seekPixel(1, 1)->setWord(0xFFFF0000u);
  EXPECT_EQ(getBilinearPixelMTC(&img, -5 << 16, 7 << 16, false), 0u);
  // With wrap, positions repeat every 2 pixels: (1.5, 0.25) and (3.5, 2.25) must read the same.
  EXPECT_EQ(getBilinearPixelMTC(&img, (1 << 16) + 0x8000, 0x4000, true),
            getBilinearPixelMTC(&img, (3 << 16) + 0x8000, (2 << 16) + 0x4000, true));
  // At x = 1.5 the right neighbour is column 2, which wraps to column 0 or lies outside, so the
  // two modes must differ.
  EXPECT_NE(getBilinearPixelMTC(&img, (1 << 16) + 0x8000, 0x4000, true),
            getBilinearPixelMTC(&img, (1 << 16) + 0x8000, 0x4000, false));
  const Cardinal mid = getBilinearPixelMTC(&img, 0x8000, 0x8000, false);
  EXPECT_EQ(mid >> 24, 0xFFu);
  EXPECT_EQ(getBilinearPixelMTC(&img, 1 << 16, 1 << 16, false), 0xFFFF0000u);

  EXPECT_EQ(raisedCosineTable()[0], 0.0f);
  EXPECT_FLOAT_EQ(raisedCosineTable()[128], 0.5f);
  // The three values fit (1 - cos(pi * i / 256)) / 2, so the last entry stops just short of 1.
  EXPECT_NEAR(raisedCosineTable()[255], 0.99996f, 1e-5);

  sharedRandSeed() = 0;
  EXPECT_EQ(sharedRandom(100), 0u);  // seed 1
  EXPECT_EQ(sharedRandSeed(), 1u);
  // Each call steps the seed first, here from 1 to 134775813 + 1, and returns the high 32 bits of
  // seed times range, which is 2056.
  EXPECT_EQ(sharedRandom(0x10000), Cardinal((134775814ull * 0x10000) >> 32));
  sharedRandSeed() = 7;
  SNoiseColor g;
  noiseRandomGray(g, 256);
  EXPECT_TRUE(g.c[0] == g.c[1] && g.c[1] == g.c[2]);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(sharedRandom(3), 3u);

  const Integer mods[][3] = {{7, 3, 1}, {-7, 3, 2}, {-6, 3, 0}, {0, 5, 0}, {-1, 5, 4}};
  for (const auto& m : mods) EXPECT_EQ(modPositive(m[0], m[1]), m[2]) << m[0] << " " << m[1];
  // The smallest Integer has no positive counterpart, so a plain negation would overflow.
  // 2147483648 % 7 is 2, giving 5.
  EXPECT_EQ(modPositive(-2147483647 - 1, 7), 7 - Integer(2147483648ll % 7));

  EXPECT_EQ(roundHalfAway(2.5), 3);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
  EXPECT_EQ(roundHalfAway(2.4999), 2);
  EXPECT_EQ(roundHalfAway(-0.4), 0);
  EXPECT_EQ(roundHalfAway(std::nan("")), 0);

  double k[9], n[9];
  for (int i = 0; i < 9; ++i) k[i] = i == 4 ? 2.0 : 0.0;
  // The return value is the sum of the weights, and each weight is divided by it: 2.0 becomes 1.0.
  EXPECT_EQ(normalizeKernel3x3(n, k), 2.0);
  EXPECT_EQ(n[4], 1.0);
  clearMatrix3x3(k);
  EXPECT_EQ(normalizeKernel3x3(n, k), 0.0);
  const Cardinal px[9] = {0, 0, 0, 0, 0x80FF4010u, 0, 0, 0, 0};
  double w[9] = {0, 0, 0, 0, 1.5, 0, 0, 0, 0};
  // All four channels are scaled by 1.5 without alpha weighting: 0x80 to 0xC0, 0x40 to 0x60, 0x10
  // to 0x18, and 0xFF clamps.
  EXPECT_EQ(applyKernel3x3(w, px), 0xC0FF6018u);

  // The accumulators: a transparent pixel adds nothing.
  TMTC one(1, 1);
  one.seekPixel(0, 0)->setWord(0x00FFFFFFu);
  Cardinal b = 0, g2 = 0, r = 0, t = 0;
  EXPECT_EQ(addAlphaWeightedSample(b, g2, r, t, &one, 0, 0, 255), 0u);
  EXPECT_EQ(t, 0u);
  one.seekPixel(0, 0)->setWord(0xFF0A0B0Cu);
  const Cardinal kk = addAlphaWeightedSample(b, g2, r, t, &one, 0, 0, 256);
  EXPECT_EQ(t, 255u * 256);
  EXPECT_EQ(kk, 255u);  // (65280 >> 8) + (65280 >> 16)
  // Colour is summed times the returned factor, so blue adds 12 * 255 = 3060.
  EXPECT_EQ(b, 0x0Cu * 255);
}

TEST(FilterHelpers, WholeRectangleKernels) {
  FilterDoc doc(40, 30, 7);
  doc.selection(0, 0, 40, 30, 255);
  Context ctx(doc);
  // A nonzero last argument is refused here, and 0 does the work.
  EXPECT_FALSE(clearDstRect(&ctx.p, nullptr, 4));
  ASSERT_TRUE(clearDstRect(&ctx.p, nullptr, 0));
  EXPECT_EQ(doc.layer()->Image()->getColor(3, 3) >> 24, 0u);
  // Clearing wrote only to the layer, and without a rebind the flow image still holds the old
  // pixels to copy back.
  ASSERT_TRUE(copyFlowToLayer(&ctx.p, nullptr, 0));
  // Back to the flow's pixels wherever they show; alpha everywhere.
  auto now = doc.pixels();
  const TMTC* flow = doc.flow()->getImage(0);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) {
      const Cardinal f = flow->getColor(x, y), l = now->getColor(x, y);
      if ((f >> 24) != 0)
        ASSERT_EQ(l, f) << x << "," << y;
      else
        ASSERT_EQ(l >> 24, 0u) << x << "," << y;
    }
}

}  // namespace
}  // namespace vg
