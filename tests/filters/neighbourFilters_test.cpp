// Motion and zoom blur with their two-point samplers, the custom matrix, emboss and the
// brightness median: worked values, the kernels against plain transcriptions of their steps on
// random layers under soft selections, hostile records, and their commands and replay entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/pixelPut.h"
#include "core/scaleImage.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"

namespace vg::test {
namespace {

using I64 = std::int64_t;

// Runs one kernel on the document through CFlt4Core and returns the layer's pixels afterwards. The
// kernel writes into d, so comparing two methods takes two documents of the same seed. When given,
// ok receives Filter's answer, which is how the tests tell a refused record from one that changed
// nothing.
std::unique_ptr<TMTC> nbRun(FilterDoc& d, fptrFilter4 k, const void* rec, Integer len,
                            bool* ok = nullptr) {
  CFlt4Core core(d.paper.get(), d.flow(), 0, k, false);
  EXPECT_TRUE(core.CheckParams());
  const bool r = core.Filter(rec, len, nullptr);
  if (ok != nullptr) *ok = r;
  return d.pixels();
}

// Gives the plain versions the same rectangles, lock state and weights that a kernel gets. The
// core must stay declared before p, because the constructor fills p from it. The kernel named here
// only serves to build the core; it is not run through this struct.
struct NbCtx {
  CFlt4Core core;
  sFlt4Params p;
  explicit NbCtx(FilterDoc& d) : core(d.paper.get(), d.flow(), 0, &kernelBlur, false) {
    EXPECT_TRUE(initFlt4Params(p, core, nullptr));
  }
};

// ---- The two-point sampler as written ----

Cardinal nbPlainPair(const TMTC& S, fixp px, fixp py, fixp qx, fixp qy, bool clamped) {
  // Each of the two 16.16 points contributes four bilinear taps. The four weights of a point add
  // up to about 2^23, those of both to 2^24, so with alpha 255 the alpha sum still fits in 32
  // bits, even with the rounding term added.
  const Integer W = S.Width(), H = S.Height();
  std::uint32_t sa = 0, sr = 0, sg = 0, sb = 0, v = 0;
  for (const auto& [x, y] : {std::pair{px, py}, std::pair{qx, qy}}) {
    // The fraction keeps 12 bits, 0 to 4095. Adding 1 from 2048 on lets the far tap reach the full
    // 4096, but makes the halfway point uneven: 0.5 gives 2049 to the far pixel and 2047 to the
    // near one.
    Integer fx = (x >> 4) & 0xFFF, fy = (y >> 4) & 0xFFF;
    if (fx >= 2048) fx += 1;
    if (fy >= 2048) fy += 1;
    const Integer gx = 4096 - fx, gy = 4096 - fy;
    // On the last column or row the far tap falls back on the same pixel, so nothing outside the
    // image is read.
    const Integer x0 = x >> 16, y0 = y >> 16, x1 = std::min(x0 + 1, W - 1),
                  y1 = std::min(y0 + 1, H - 1);
    const struct {
      Integer x, y, w;
    } taps[4] = {{x0, y0, (gx * gy) >> 1},
                 {x1, y0, (fx * gy) >> 1},
                 {x0, y1, (gx * fy) >> 1},
                 {x1, y1, (fx * fy) >> 1}};
    for (const auto& t : taps) {
      const sBGRA P = *S.seekPixel(t.x, t.y);
      if (P.a == 0) continue;
      const std::uint32_t b = std::uint32_t(t.w) * P.a;
      sa += b;
      // Shifts stand in for a division by 255. A full tap of 2^23 at alpha 255 gives 8355840 +
      // 32640 + 127 = 8388607, so two full points times a channel of 255 still fit in 32 bits.
      std::uint32_t w = (b >> 8) + (b >> 16) + (b >> 24);
      w += w >> 23;
      sr += w * P.r;
      sg += w * P.g;
      sb += w * P.b;
      v += w;
    }
  }
  // This avoids a division by zero. It is reached when both areas are transparent, and also when
  // the covered taps are so light that each product b is below 256 and shifts down to 0.
  if (v == 0) return 0x00FFFFFFu;
  // The rounding term is a fixed 2^23, which is half the divisor only for opaque areas. With
  // little coverage v is small and the term pushes the quotient past 255, so the choice between
  // wrapping and clamping shows in the result.
  std::uint32_t c[4] = {(sb + (1u << 23)) / v, (sg + (1u << 23)) / v, (sr + (1u << 23)) / v,
                        (sa + (1u << 23)) >> 24};
  if (clamped)
    for (auto& k : c)
      if (k > 254) k = 255;
  return (c[0] & 0xFF) | (c[1] & 0xFF) << 8 | (c[2] & 0xFF) << 16 | (c[3] & 0xFF) << 24;
}

// The random points cover the whole 40 x 30 image up to its last fraction, so the repeated taps at
// the right and bottom edges are tested too.
TEST(PairSamplers, EqualThePlainStepsAndWrapOrClamp) {
  FilterDoc d{40, 30, 44};
  const TMTC& f = *d.flow()->getImage(0);
  Rng rng{77};
  for (Integer i = 0; i < 4000; ++i) {
    const fixp px = fixp(rng() % (40u * 65536)), py = fixp(rng() % (30u * 65536));
    const fixp qx = fixp(rng() % (40u * 65536)), qy = fixp(rng() % (30u * 65536));
    ASSERT_EQ(sampleBilinearPair(&f, px, py, qx, qy), nbPlainPair(f, px, py, qx, qy, false));
    ASSERT_EQ(sampleBilinearPairClamped(&f, px, py, qx, qy), nbPlainPair(f, px, py, qx, qy, true));
  }
  // An area of alpha 1: the channel sums overflow a byte and wrap, or stop at 255.
  TMTC one(4, 4);
  // With alpha 1 everywhere v is 65782 and a channel of 255 comes out as (255 * 65782 + 2^23) /
  // 65782 = 382. The plain form keeps the low byte, 126, and the clamped one gives 255.
  one.fillAll(0x01FFFFFFu);
  const Cardinal wrapped = sampleBilinearPair(&one, 0x18000, 0x18000, 0x8000, 0x8000);
  const Cardinal clamped = sampleBilinearPairClamped(&one, 0x18000, 0x18000, 0x8000, 0x8000);
  EXPECT_EQ(clamped & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_NE(wrapped & 0xFFFFFFu, 0xFFFFFFu);
  // Nothing covered: transparent white.
  TMTC clear(4, 4);
  clear.fillAll(0x00102030u);
  EXPECT_EQ(sampleBilinearPair(&clear, 0x10000, 0x10000, 0x20000, 0x20000), 0x00FFFFFFu);
}

// The count matches a step that starts at half the distance and is halved while it is at least
// 0.5. Distance 4 runs steps 2, 1 and 0.5, so three passes; distance 0 starts below the limit and
// runs none.
TEST(MotionBlur, PassCountsByDistance) {
  const struct {
    Integer d, n;
  } cases[] = {{0, 0},  {1, 1},  {2, 2},  {3, 2},  {4, 3},  {7, 3},  {8, 4},
               {15, 4}, {16, 5}, {31, 5}, {32, 6}, {63, 6}, {64, 7}, {100, 7}};
  for (const auto& c : cases) EXPECT_EQ(blurPassCount(c.d), c.n) << c.d;
}

// ---- Motion and zoom blur as written ----

void nbStore(psBGRA d, Cardinal c, bool locked) {
  // On a locked layer only the colour bits are replaced. The alpha that stays is the one already
  // in the target buffer, which is why that buffer has to start as a copy of the image.
  d->setWord(locked ? (d->word() & 0xFF000000u) | (c & 0xFFFFFFu) : c);
}

// The passes on a copy of the flow image (which may be larger than the layer) and on T, of
// the layer's size, then T into the layer over r at each weight. The pass gets the layer's size.
template <class Pass>
std::unique_ptr<TMTC> nbPasses(FilterDoc& d, Single s, const sRect& r, Pass pass) {
  NbCtx ctx(d);
  const TMTC& flow = *d.flow()->getImage(0);
  TMTC F(&flow), T(d.layer()->Image()->Width(), d.layer()->Image()->Height());
  // T starts with the flow image's pixels, because a pass writes only its own rectangle and, on a
  // locked layer, only colours. Without this, later passes and the final put would read unset
  // pixels or alpha.
  flow.bltEx(&T, 0, 0, 255);
  TMTC* src = &F;
  TMTC* dst = &T;
  // Source and target swap after each pass, and the step halves. Distance 5 starts at 2.5 and runs
  // 2.5, 1.25 and 0.625; the next value, 0.3125, ends the loop.
  while (double(s) >= 0.5) {
    pass(*src, *dst, s, ctx.p.layerPrt, T.Width(), T.Height());
    std::swap(src, dst);
    s = Single(double(s) * 0.5);
  }
  auto expected = d.pixels();
  const fptrPixelPut4core put = filterPut(ctx.p.layerPrt);
  // The result is read from T whatever the number of passes. Odd passes write T and even ones F,
  // so with an even count the last pass does not show: distance 2 runs steps 1 and 0.5, and T
  // holds the pass of step 1. Pixels of weight 0 keep the layer's value.
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x)
      if (const Cardinal m = effectWeight(&ctx.p, x, y))
        put(expected->seekPixel(x, y), T.getColor(x, y), m);
  return expected;
}

// The part that may change is where the destination and the mask rectangle overlap. If they do not
// meet, the bounds come out reversed and the loops over them do nothing.
sRect nbWork(FilterDoc& d) {
  NbCtx ctx(d);
  const sFlt4Params& p = ctx.p;
  return {std::max(p.dstRect.x0, p.maskRect.x0), std::max(p.dstRect.y0, p.maskRect.y0),
          std::min(p.dstRect.x1, p.maskRect.x1), std::min(p.dstRect.y1, p.maskRect.y1)};
}

std::unique_ptr<TMTC> nbPlainMotion(FilterDoc& d, Integer dist, Integer angle, bool v2) {
  // The angle is negated here, unlike in the plain version of the older records further down.
  // WorkedCases pins this by matching version 0 at 30 degrees with version 2 at -30.
  const Single theta = -Single(angle) * Single(3.14159265358979323846) / 180.0f;
  const Single c = Single(std::cos(double(theta))), n = Single(std::sin(double(theta)));
  const sRect R = nbWork(d);
  return nbPasses(d, Single(dist) / 2.0f, R,
                  [&](const TMTC& S, TMTC& D, Single s, bool locked, Integer W, Integer H) {
                    const fixp dx = floatToFix(c * s), dy = floatToFix(n * s);
                    // Each pass covers the work rectangle widened by its reach, rounded up,
                    // because the next pass reads beyond the rectangle. A step of 2.5 at 0 degrees
                    // widens it by 3 columns and no rows; the later, shorter steps stay within
                    // that margin.
                    const Integer ex = Integer(std::ceil(std::abs(dx) / 65536.0)),
                                  ey = Integer(std::ceil(std::abs(dy) / 65536.0));
                    for (Integer y = std::max(0, R.y0 - ey); y < std::min(H, R.y1 + ey); ++y)
                      for (Integer x = std::max(0, R.x0 - ex); x < std::min(W, R.x1 + ex); ++x) {
                        // The two points lie at equal distances on either side of the pixel. The
                        // upper limit is one unit below the image size, so its whole part is still
                        // the last column or row.
                        const fixp Px = std::clamp(x * 65536 + dx, 0, W * 65536 - 1),
                                   Py = std::clamp(y * 65536 + dy, 0, H * 65536 - 1),
                                   Qx = std::clamp(x * 65536 - dx, 0, W * 65536 - 1),
                                   Qy = std::clamp(y * 65536 - dy, 0, H * 65536 - 1);
                        nbStore(D.seekPixel(x, y), nbPlainPair(S, Px, Py, Qx, Qy, v2), locked);
                      }
                  });
}

// The angle's place depends on the version: version 0 keeps it as a Single in data1, the others as
// a whole number in the upper half of data0. The distance is stored in one byte, so it must stay
// within 0 to 255.
sFltObj2 nbMotion(Integer dist, Integer version, Integer angle) {
  sFltObj2 r;
  r.data0.b0 = Byte(dist);
  r.data0.b1 = Byte(version);
  if (version != 0)
    r.data0.s1 = SmallInt(angle);
  else
    r.data1._float = Single(angle);
  return r;
}

// The plain passes and the kernel each get their own document, built from the same seed with the
// same lock and selection, so neither can see the other's output. The cases cover odd and even
// pass counts, both samplers and locked layers.
TEST(MotionBlur, EqualsThePlainPasses) {
  const struct {
    Integer dist, angle;
    bool v2, locked;
  } cases[] = {{1, 0, true, false},   {2, 30, true, false}, {5, 135, false, false},
               {20, -45, true, true}, {9, 90, false, true}, {100, 10, true, false}};
  for (const auto& c : cases) {
    FilterDoc ref{60, 44, 51};
    ref.layer()->setMaskProtected(c.locked);
    ref.selection(5, 3, 45, 35);
    const auto expected = nbPlainMotion(ref, c.dist, c.angle, c.v2);
    FilterDoc d{60, 44, 51};
    d.layer()->setMaskProtected(c.locked);
    d.selection(5, 3, 45, 35);
    const TMTC flowBefore(d.flow()->getImage(0));
    const sFltObj2 rec = nbMotion(c.dist, c.v2 ? 2 : 1, c.angle);
    bool ok = false;
    const auto got = nbRun(d, &kernelBlurMove4, &rec, 8, &ok);
    Integer fx = -1, fy = -1;
    EXPECT_TRUE(sameImage(*got, *expected, &fx, &fy))
        << c.dist << " " << c.angle << " at " << fx << "," << fy << " " << std::hex
        << got->getColor(fx, fy) << " vs " << expected->getColor(fx, fy);
    EXPECT_TRUE(ok);
    // The flow image is the backup again.
    EXPECT_TRUE(sameImage(*d.flow()->getImage(0), flowBefore));
  }
}

TEST(MotionBlur, WorkedCases) {
  // Distance 1 at 0 degrees on an opaque layer: 4096 / 2049 / 2047 of 8192.
  FilterDoc d{5, 1, 1};
  // Step 0.5 puts the points for pixel 2 at 1.5 and 2.5. Pixel 2 itself gets 2049 from one and
  // 2047 from the other, pixel 3 gets 2049 and pixel 1 gets 2047. With 200, 100 and 0 this comes
  // to 1028196 / 8192, so 125.
  const Cardinal px[5] = {0xFF000000u, 0xFF000000u, 0xFF0000C8u, 0xFF000064u, 0xFF000000u};
  for (Integer x = 0; x < 5; ++x) d.layer()->Image()->setPixel(x, 0, px[x]);
  d.bind();
  const sFltObj2 one = nbMotion(1, 2, 0);
  const auto got = nbRun(d, &kernelBlurMove4, &one, 8);
  EXPECT_EQ(got->getColor(2, 0) & 0xFF,
            Cardinal((200 * 4096 + 100 * 2049 + 0 * 2047 + 4096) / 8192));
  // Distance 2 gives the first pass (step 1) only.
  FilterDoc a{30, 20, 8}, b{30, 20, 8};
  const sFltObj2 two = nbMotion(2, 2, 0);
  const auto twoPasses = nbRun(a, &kernelBlurMove4, &two, 8);
  EXPECT_TRUE(sameImage(*twoPasses, *nbPlainMotion(b, 2, 0, true)));
  // Version 0 at +30 and version 2 at -30 blur along the same axis: a unit box around a point
  // covers the pixels the bilinear taps do, so one pass over a dot lights the same pixels;
  // version 2 at +30 lights the mirrored ones.
  auto lit = [](Integer version, Integer angle) {
    // Blurs a single white dot on opaque black and lists the positions whose blue is no longer 0,
    // as y * 21 + x. The scan runs in row order, so two lists can be compared directly.
    FilterDoc dot{21, 21, 1};
    for (Integer y = 0; y < 21; ++y)
      for (Integer x = 0; x < 21; ++x) dot.layer()->Image()->setPixel(x, y, 0xFF000000u);
    dot.layer()->Image()->setPixel(10, 10, 0xFFFFFFFFu);
    dot.bind();
    const sFltObj2 r = nbMotion(1, version, angle);
    const auto out = nbRun(dot, &kernelBlurMove4, &r, 8);
    std::vector<Integer> on;
    for (Integer y = 0; y < 21; ++y)
      for (Integer x = 0; x < 21; ++x)
        if ((out->getColor(x, y) & 0xFF) != 0) on.push_back(y * 21 + x);
    return on;
  };
  const auto old30 = lit(0, 30);
  // The dot has to spread over several pixels; otherwise the comparisons of direction below would
  // prove little.
  EXPECT_GT(old30.size(), 2u);
  EXPECT_EQ(old30, lit(2, -30));
  EXPECT_NE(old30, lit(2, 30));
  // Distance 0: version 0 returns at once, the others put the pixels back.
  for (Integer v : {0, 2}) {
    FilterDoc z{20, 10, 3};
    const auto before = z.pixels();
    const sFltObj2 r = nbMotion(0, v, 10);
    bool ok = false;
    EXPECT_TRUE(sameImage(*nbRun(z, &kernelBlurMove4, &r, 8, &ok), *before));
    EXPECT_TRUE(ok);
  }
}

// Rebuilds version 0 by hand for distance 6, with steps 3, 1.5 and 0.75. Unlike the newer form,
// each pass is copied back before the next, so the last one counts in the result whatever the
// number of passes.
TEST(MotionBlur, OlderRecordsSampleWithTheAreaSampler) {
  FilterDoc d{40, 30, 12};
  d.selection(2, 2, 30, 25);
  NbCtx ctx(d);
  const TMTC& flow = *d.flow()->getImage(0);
  TMTC F(&flow), T(&flow);
  CScaleImageTMTC scaler(&F, nullptr);
  const sRect bounds{0, 0, 40 * 65536, 30 * 65536};
  const Single theta = 30.0f * Single(3.14159265358979323846) / 180.0f;
  const Single c = Single(std::cos(double(theta))), n = Single(std::sin(double(theta)));
  const sRect& dr = ctx.p.dstRect;
  for (Single s = 3.0f; s >= 0.5f; s = s / 2.0f) {
    // The angle is used as given here, without the change of sign that the newer versions make.
    const fixp dx = floatToFix(c * s), dy = floatToFix(n * s);
    const Integer ex = Integer(std::ceil(std::abs(dx) / 65536.0)),
                  ey = Integer(std::ceil(std::abs(dy) / 65536.0));
    for (Integer y = std::max(0, dr.y0 - ey); y < std::min(30, dr.y1 + ey); ++y)
      for (Integer x = std::max(0, dr.x0 - ex); x < std::min(40, dr.x1 + ex); ++x) {
        sBGRA a, b;
        // The area sampler is given pixel centres, so half a pixel, 32768, is added to each
        // coordinate. The two-point sampler is given the bare pixel position instead.
        samplePixelInset(a, a, scaler, x * 65536 + dx + 32768, y * 65536 + dy + 32768, bounds,
                         &lerpColorCallback);
        samplePixelInset(b, b, scaler, x * 65536 - dx + 32768, y * 65536 - dy + 32768, bounds,
                         &lerpColorCallback);
        // Colours are averaged by alpha, and the new alpha is the plain mean. Reds 200 at alpha
        // 255 and 40 at alpha 85 give 54400 / 340 = 160 at alpha 170. When both samples are
        // transparent there is nothing to divide by, so only alpha is written and the colour
        // stays.
        const Cardinal al = Cardinal(a.a) + b.a;
        psBGRA t = T.seekPixel(x, y);
        t->a = Byte(al / 2);
        if (al != 0) {
          t->r = Byte((a.r * a.a + b.r * b.a) / al);
          t->g = Byte((a.g * a.a + b.g * b.a) / al);
          t->b = Byte((a.b * a.a + b.b * b.a) / al);
        }
      }
    // The scaler was built on F, so the result is copied back into F. Swapping the two buffers
    // would leave the scaler reading the old source.
    T.bltEx(&F, 0, 0, 255);
  }
  auto expected = d.pixels();
  for (Integer y = dr.y0; y < dr.y1; ++y)
    for (Integer x = dr.x0; x < dr.x1; ++x)
      if (const Cardinal m = effectWeight(&ctx.p, x, y))
        blendPixelLerpAlpha(expected->seekPixel(x, y), T.getColor(x, y), m);
  const sFltObj2 rec = nbMotion(6, 0, 30);
  EXPECT_TRUE(sameImage(*nbRun(d, &kernelBlurMove4, &rec, 8), *expected));
}

// The offsets are signed 16-bit pixel distances from the middle of the mask rectangle. The amount
// shares data1 with the version, which selects the clamped or the wrapping sampler.
sFltObj2 nbZoom(Integer ox, Integer oy, Integer amount, Integer version = 1) {
  sFltObj2 r;
  r.data0.s0 = SmallInt(ox);
  r.data0.s1 = SmallInt(oy);
  r.data1.b0 = Byte(amount);
  r.data1.b2 = Byte(version);
  return r;
}

std::unique_ptr<TMTC> nbPlainZoom(FilterDoc& d, const sFltObj2& rec) {
  NbCtx ctx(d);
  const sRect M = ctx.p.maskRect;
  // The centre lies midway between the first and last pixel: a rectangle 101 wide gives 100 *
  // 32768, which is pixel 50 exactly, and an even width falls between two pixels. The sum needs 64
  // bits, since an offset of 32767 nearly fills 32 bits by itself.
  const I64 cx = I64(rec.data0.s0) * 65536 + I64(M.x0 + M.x1 - 1) * 32768;
  const I64 cy = I64(rec.data0.s1) * 65536 + I64(M.y0 + M.y1 - 1) * 32768;
  const Single D =
      Single(std::sqrt(double((M.x1 - M.x0) * (M.x1 - M.x0) + (M.y1 - M.y0) * (M.y1 - M.y0))));
  // The shift grows with the distance from the centre and reaches s pixels at one diagonal of the
  // mask rectangle. Dividing by the diagonal makes the strength follow the size of the area.
  const Single k = 65536.0f / D;
  // Only version 1 clamps the sampled channels; version 0 lets them wrap. In motion blur it is
  // version 2 that clamps.
  const bool v1 = rec.data1.b2 == 1;
  const sRect R = nbWork(d);
  return nbPasses(d, Single(rec.data1.b0) / 2.0f, R,
                  [&](const TMTC& S, TMTC& Dst, Single s, bool locked, Integer W, Integer H) {
                    // No point of the work rectangle should reach further than the step while the
                    // centre is close by, so the pass is widened by the step rounded up, and cut
                    // at the image's edges.
                    const Integer e = Integer(std::ceil(s));
                    const Integer xa = std::max(0, R.x0 - e), xb = std::min(W, R.x1 + e);
                    const Integer ya = std::max(0, R.y0 - e), yb = std::min(H, R.y1 + e);
                    const I64 X0 = I64(xa) * 65536, Y0 = I64(ya) * 65536;
                    const I64 z = std::llrint(double(Single(s * k)));
                    const I64 dy = ((Y0 - cy) * z) >> 16, dx = ((X0 - cx) * z) >> 16;
                    // The shift is worked out once, at the first row, and then grows by z with
                    // every pixel. Recomputing it per pixel could round the lowest bit
                    // differently, and the comparison with the kernel is exact.
                    I64 qyp = Y0 + dy, qym = Y0 - dy;
                    for (Integer y = ya; y < yb; ++y) {
                      I64 qxp = X0 + dx, qxm = X0 - dx;
                      for (Integer x = xa; x < xb; ++x) {
                        auto cl = [](I64 v, Integer lim) {
                          // The clamp is done in 64 bits before narrowing to fixp, so a position
                          // far outside the image ends on its edge instead of wrapping.
                          return fixp(std::clamp<I64>(v, 0, I64(lim) * 65536 - 1));
                        };
                        nbStore(Dst.seekPixel(x, y),
                                nbPlainPair(S, cl(qxp, W), cl(qyp, H), cl(qxm, W), cl(qym, H), v1),
                                locked);
                        qxp += 65536 + z;
                        qxm += 65536 - z;
                      }
                      qyp += 65536 + z;
                      qym += 65536 - z;
                    }
                  });
}

// The cases run from the smallest amount to offsets at both ends of the 16-bit range, where the
// centre lies far outside the layer and most points have to be clamped to an edge.
TEST(ZoomBlur, EqualsThePlainPasses) {
  const sFltObj2 cases[] = {nbZoom(0, 0, 1), nbZoom(10, -20, 9), nbZoom(-300, 500, 40, 0),
                            nbZoom(3, 4, 2), nbZoom(32767, -32768, 100)};
  for (const sFltObj2& rec : cases) {
    FilterDoc ref{60, 44, 61};
    ref.selection(6, 4, 44, 34);
    const auto expected = nbPlainZoom(ref, rec);
    FilterDoc d{60, 44, 61};
    d.selection(6, 4, 44, 34);
    EXPECT_TRUE(sameImage(*nbRun(d, &kernelBlurZoom, &rec, 8), *expected)) << rec.data0.s0;
  }
}

TEST(ZoomBlur, WorkedCases) {
  // 101 x 101 at the origin, amount 1: z = 229 and the centre pixel keeps its value.
  FilterDoc d{101, 101, 19};
  const auto before = d.pixels();
  const sFltObj2 rec = nbZoom(0, 0, 1);
  const auto got = nbRun(d, &kernelBlurZoom, &rec, 8);
  // The diagonal is about 142.84, so 0.5 * 65536 / 142.84 = 229.4, rounded to 229. At pixel 50 the
  // start shift of -50 * 229 and fifty steps of 229 cancel out, so both points land exactly on the
  // pixel with fraction 0.
  EXPECT_EQ(std::llrint(double(Single(0.5f * (65536.0f / Single(std::sqrt(101.0 * 101 * 2)))))),
            229);
  // A transparent centre becomes transparent white; otherwise it keeps its colour.
  const Cardinal c = before->getColor(50, 50);
  EXPECT_EQ(got->getColor(50, 50), (c >> 24) == 0 ? 0x00FFFFFFu : c) << std::hex << c;
  // A degenerate work rectangle never arises from a runner; a wrong length is refused.
  bool ok = true;
  nbRun(d, &kernelBlurZoom, &rec, 4, &ok);
  EXPECT_FALSE(ok);
}

// ---- Custom matrix and emboss ----

sFltObjComplex nbCustom(const SFltCustom& c) {
  // The record only points at c, so c has to outlive it. Changing c afterwards also changes what
  // the record describes, and the checks below use this to run several matrices through one
  // record.
  sFltObjComplex r;
  initFltObjComplex(r, 1, 108);
  r.data = &c;
  return r;
}

TEST(CustomMatrix, EqualsThePlainSumAndRefusesBadRecords) {
  SFltCustom c;
  defaultCustom55(c);
  EXPECT_EQ(c.matrix[12], 4);
  EXPECT_EQ(c.scale, 4);
  // A random matrix of -10 to 10 with a negative divisor, run on a locked layer, covers signs and
  // clamping that the default matrix may not reach.
  SFltCustom odd;
  Rng rng{5};
  for (Integer i = 0; i < 25; ++i) odd.matrix[i] = Integer(rng() % 21) - 10;
  odd.scale = -3;
  odd.offset = 40;
  for (const SFltCustom* m : {&c, &odd}) {
    FilterDoc d{50, 40, 71};
    d.layer()->setMaskProtected(m == &odd);
    d.selection(3, 2, 40, 36);
    NbCtx ctx(d);
    const TMTC& flow = *d.flow()->getImage(0);
    auto expected = d.pixels();
    const sRect& dr = ctx.p.dstRect;
    for (Integer y = dr.y0; y < dr.y1; ++y)
      for (Integer x = dr.x0; x < dr.x1; ++x) {
        const Cardinal w = effectWeight(&ctx.p, x, y);
        if (w == 0) continue;
        I64 s[3] = {0, 0, 0};
        for (Integer j = 0; j < 5; ++j)
          for (Integer i = 0; i < 5; ++i) {
            // Matrix entry 12, at row 2 and column 2, falls on the pixel itself; the others reach
            // two pixels each way. The source is the flow image, so pixels already written do not
            // feed into their neighbours.
            const Cardinal p = flow.PixelGet(x + i - 2, y + j - 2);
            for (Integer k = 0; k < 3; ++k)
              s[k] += I64(m->matrix[j * 5 + i]) * ((p >> (8 * k)) & 0xFF);
          }
        Cardinal col = 0;
        // The division truncates towards zero before the offset is added: a sum of 100 with scale
        // -3 and offset 40 gives -33 + 40 = 7. Alpha is left out of the word.
        for (Integer k = 0; k < 3; ++k)
          col |= Cardinal(std::clamp<I64>(m->offset + s[k] / m->scale, 0, 255)) << (8 * k);
        putPixelStd(expected->seekPixel(x, y), col, w);
      }
    const sFltObjComplex rec = nbCustom(*m);
    EXPECT_TRUE(sameImage(*nbRun(d, &kernelCustom55, &rec, 54), *expected));
  }
  // Centre 1: unchanged; offset 255: white; a negative sum at offset 128 on a flat area: 0.
  FilterDoc flat{8, 8, 1};
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) flat.layer()->Image()->setPixel(x, y, 0x80406080u);
  flat.bind();
  SFltCustom id;
  initFltCustom(id);
  id.matrix[12] = 1;
  sFltObjComplex rec = nbCustom(id);
  EXPECT_EQ(nbRun(flat, &kernelCustom55, &rec, 54)->getColor(3, 3), 0x80406080u);
  id.offset = 255;
  EXPECT_EQ(nbRun(flat, &kernelCustom55, &rec, 54)->getColor(3, 3), 0x80FFFFFFu);
  FilterDoc flat2{8, 8, 1};
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) flat2.layer()->Image()->setPixel(x, y, 0xFF406080u);
  flat2.bind();
  // The channels 64, 96 and 128 become -128, -192 and -256. Adding 128 gives 0 or less, so each
  // ends at 0 while alpha stays 255.
  id.matrix[12] = -2;
  id.offset = 128;
  EXPECT_EQ(nbRun(flat2, &kernelCustom55, &rec, 54)->getColor(3, 3), 0xFF000000u);
  // Hostile records: divisor 0 and -1 (no trap), a wrong count, lengths, no data.
  id.scale = 0;
  bool ok = true;
  nbRun(flat2, &kernelCustom55, &rec, 54, &ok);
  EXPECT_FALSE(ok);
  id.scale = -1;
  nbRun(flat2, &kernelCustom55, &rec, 54, &ok);
  EXPECT_TRUE(ok);
  for (auto mutate : std::vector<std::function<void(sFltObjComplex&)>>{
           [](sFltObjComplex& r) { r.count = 2; }, [](sFltObjComplex& r) { r.eachLen = 100; },
           [](sFltObjComplex& r) { r.allLen = 216; },
           [](sFltObjComplex& r) { r.data = nullptr; }}) {
    // Each case starts from a good record with the matrix that was accepted just above and spoils
    // one field, so a refusal can only come from that field.
    sFltObjComplex bad = nbCustom(id);
    mutate(bad);
    nbRun(flat2, &kernelCustom55, &bad, 54, &ok);
    EXPECT_FALSE(ok);
  }
  nbRun(flat2, &kernelCustom55, &rec, 8, &ok);
  EXPECT_FALSE(ok);
}

// The angle is in whole degrees, the height is a Single in pixels and the amount is a percentage,
// so 350 scales differences by 3.5.
sFltObj4 nbEmboss(Integer angle, Single h, Integer amount) {
  sFltObj4 r;
  r.data0.all = angle;
  r.data1._float = h;
  r.data2.all = amount;
  return r;
}

TEST(Emboss, EqualsThePlainStepsAndKeepsAlpha) {
  const sFltObj4 cases[] = {nbEmboss(120, 3.0f, 100), nbEmboss(-45, 10.0f, 350),
                            nbEmboss(7, 0.1f, 1), nbEmboss(-400, 60.0f, 500)};
  for (const sFltObj4& rec : cases) {
    FilterDoc d{50, 40, 81};
    d.selection(2, 3, 44, 33);
    NbCtx ctx(d);
    const TMTC& flow = *d.flow()->getImage(0);
    CScaleImageTMTC scaler(&flow, nullptr);
    const sRect bounds{0, 0, 50 * 65536, 40 * 65536};
    const Single amount = Single(rec.data2.all / 100.0);
    fixp off[2][2];
    // The two samples lie half the height from the pixel's centre in opposite directions: height 3
    // puts them 1.5 pixels away on each side. The remainder keeps its sign, so -400 degrees
    // becomes -40.
    for (Integer k = 0; k < 2; ++k) {
      const Single t =
          Single((rec.data0.all + 180 * k) % 360) * Single(3.14159265358979323846) / 180.0f;
      off[k][0] = floatToFix(Single(std::cos(double(t)) * double(rec.data1._float) / 2.0)) + 32768;
      off[k][1] = floatToFix(Single(std::sin(double(t)) * double(rec.data1._float) / 2.0)) + 32768;
    }
    auto expected = d.pixels();
    const sRect& dr = ctx.p.dstRect;
    for (Integer y = dr.y0; y < dr.y1; ++y)
      for (Integer x = dr.x0; x < dr.x1; ++x) {
        const Cardinal m = effectWeight(&ctx.p, x, y);
        if (m == 0) continue;
        sBGRA a, b;
        samplePixelInset(a, a, scaler, x * 65536 + off[0][0], y * 65536 + off[0][1], bounds,
                         &lerpColorCallback);
        samplePixelInset(b, b, scaler, x * 65536 + off[1][0], y * 65536 + off[1][1], bounds,
                         &lerpColorCallback);
        // Equal samples give 127.5, cut to 127. A difference of 10 at amount 100 gives 137, and a
        // difference of 40 at 350 gives 267.5, clamped to 255.
        auto ch = [&](Byte p, Byte q) {
          const Single v = Single(Integer(p) - Integer(q)) * amount + 127.5f;
          return Cardinal(std::clamp(Integer(std::trunc(v)), 0, 255));
        };
        putPixelStd(expected->seekPixel(x, y),
                    ch(a.b, b.b) | ch(a.g, b.g) << 8 | ch(a.r, b.r) << 16, m);
      }
    EXPECT_TRUE(sameImage(*nbRun(d, &kernelEmboss4, &rec, 16), *expected)) << rec.data0.all;
  }
  // A flat area gives 127, alpha kept.
  FilterDoc flat{8, 8, 1};
  for (Integer y = 0; y < 8; ++y)
    for (Integer x = 0; x < 8; ++x) flat.layer()->Image()->setPixel(x, y, 0x40A0B0C0u);
  flat.bind();
  const sFltObj4 rec = nbEmboss(120, 3.0f, 100);
  EXPECT_EQ(nbRun(flat, &kernelEmboss4, &rec, 16)->getColor(4, 4), 0x407F7F7Fu);
  // Hostile heights: not a number or infinite samples at the pixel itself or clamped.
  for (Single h : {std::numeric_limits<Single>::quiet_NaN(),
                   std::numeric_limits<Single>::infinity(), -1e30f}) {
    // The angle and the amount are at the ends of their range too, so turning the angle by 180
    // degrees and scaling the difference have to cope with extremes as well.
    const sFltObj4 hostile =
        nbEmboss(std::numeric_limits<Integer>::max(), h, std::numeric_limits<Integer>::min());
    bool ok = false;
    nbRun(flat, &kernelEmboss4, &hostile, 16, &ok);
    EXPECT_TRUE(ok);
  }
}

// ---- Median ----

sFltObj2 nbMedian(Integer r, bool lock = false) {
  sFltObj2 rec;
  rec.data0.b0 = Byte(r);
  rec.data0.b1 = lock ? 1 : 0;
  return rec;
}

// One histogram serves for the three colours, so the picked value shows up in three equal bytes.
// With two values and threshold 1 either could be the middle; the cases pin the choice: 10 out of
// 10 and 200, but 200 out of 100 and 200.
TEST(Median, PickFromBelowOrAbove) {
  Cardinal h0[256] = {}, h[256] = {}, hA[256] = {};
  h[10] = 1;
  h[200] = 1;
  hA[255] = 2;
  Cardinal c = 0;
  medianPick(c, h, h, h, hA, 1, 2);
  EXPECT_EQ(c, 0xFF0A0A0Au);
  std::fill(h, h + 256, 0);
  h[100] = 1;
  h[200] = 1;
  medianPick(c, h, h, h, hA, 1, 2);
  EXPECT_EQ(c, 0xFFC8C8C8u);
  // Threshold 0 on empty colour histograms: 0.
  medianPick(c, h0, h0, h0, hA, 0, 2);
  EXPECT_EQ(c, 0xFF000000u);
}

// The kernel is compared with its plain form on equal documents. Radius 60 is larger than the 20 x
// 9 layer, so the square sticks out on every side wherever it stands.
TEST(Median, SlidingHistogramsEqualThePlainSquares) {
  for (const auto& [r, w, h, locked] :
       {std::tuple{1, 50, 40, false}, std::tuple{3, 50, 40, true}, std::tuple{8, 30, 20, false},
        std::tuple{60, 20, 9, false}}) {
    FilterDoc a{w, h, 91}, b{w, h, 91};
    for (FilterDoc* d : {&a, &b}) {
      d->layer()->setMaskProtected(locked);
      d->selection(1, 2, w - 3, h - 3);
    }
    const sFltObj2 rec = nbMedian(r);
    EXPECT_TRUE(
        sameImage(*nbRun(a, &kernelMedian4, &rec, 8), *nbRun(b, &kernelMedian4Plain, &rec, 8)))
        << r;
  }
}

TEST(Median, WorkedCases) {
  FilterDoc d{9, 9, 1};
  for (Integer y = 0; y < 9; ++y)
    for (Integer x = 0; x < 9; ++x) d.layer()->Image()->setPixel(x, y, 0xFF204060u);
  d.layer()->Image()->setPixel(4, 4, 0xFFFFFFFFu);
  d.layer()->Image()->setPixel(0, 8, 0x00000000u);
  d.bind();
  const sFltObj2 one = nbMedian(1);
  const auto got = nbRun(d, &kernelMedian4, &one, 8);
  // The 3 x 3 square around the white pixel holds eight pixels of the flat colour and one white,
  // so the white one is outvoted.
  EXPECT_EQ(got->getColor(4, 4), 0xFF204060u);
  // Fully transparent: the median is transparent black (the blend then keeps the colour bits);
  // on a locked layer the put takes the black.
  FilterDoc clear{6, 6, 1};
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 6; ++x) clear.layer()->Image()->setPixel(x, y, 0x00123456u);
  clear.bind();
  EXPECT_EQ(nbRun(clear, &kernelMedian4, &one, 8)->getColor(2, 2) >> 24, 0u);
  const sFltObj2 oneLocked = nbMedian(1, true);
  EXPECT_EQ(nbRun(clear, &kernelMedian4, &oneLocked, 8)->getColor(2, 2), 0u);
  // A record made on a locked layer keeps alpha.
  FilterDoc half{6, 6, 1};
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 6; ++x)
      half.layer()->Image()->setPixel(x, y, x < 3 ? 0x10FF0000u : 0xF000FF00u);
  half.bind();
  const auto before = half.pixels();
  // Radius 2 mixes pixels from both halves, whose alphas are 0x10 and 0xF0. Nothing in this test
  // locks the layer; the flag in the record is what keeps alpha.
  const sFltObj2 locked = nbMedian(2, true);
  const auto kept = nbRun(half, &kernelMedian4, &locked, 8);
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 6; ++x)
      ASSERT_EQ(kept->getColor(x, y) >> 24, before->getColor(x, y) >> 24);
}

// ---- Commands and entries ----

TEST(NeighbourCommands, EntriesRecordTheirCodesAndReplayAsApplied) {
  // The matrix and both records are declared before the table because its lambdas hold them by
  // reference, and they have to live as long as the entries run.
  SFltCustom custom;
  defaultCustom55(custom);
  const sFltObj2 zoom = nbZoom(5, -3, 6), median = nbMedian(2);
  struct Entry {
    std::function<bool(TPaper*, TFlowImage*, bool)> run;
    const char* prefix;
  };
  const Entry entries[] = {
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterBlurMove4(p, f, 0, nullptr, push, 7, 2, 135, 0);
       },
       "filter 33/4"},
      {[&](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterBlurZoom(p, f, 0, nullptr, push, zoom);
       },
       "filter 33/66"},
      {[&](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterCustom55(p, f, 0, nullptr, push, &custom);
       },
       "filter 38/51"},
      {[](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterEmboss4(p, f, 0, nullptr, push, -45, 0x40400000u, 100);
       },
       "filter 34/50"},
      {[&](TPaper* p, TFlowImage* f, bool push) {
         return eventFilterMedian4(p, f, 0, nullptr, push, median);
       },
       "filter 33/86"},
  };
  // Each entry runs twice on fresh documents of the same content. Without push it must leave the
  // log empty; with push it adds one step under its code. Both runs must give the same pixels, so
  // recording does not affect the result.
  for (const Entry& e : entries) {
    FilterDoc d;
    ASSERT_TRUE(e.run(d.paper.get(), d.flow(), false)) << e.prefix;
    EXPECT_TRUE(d.log().empty()) << e.prefix;
    const auto replayed = d.pixels();
    FilterDoc again;
    ASSERT_TRUE(e.run(again.paper.get(), again.flow(), true)) << e.prefix;
    ASSERT_EQ(again.log().size(), 1u) << e.prefix;
    EXPECT_EQ(again.log()[0].rfind(std::string(e.prefix) + " ", 0), 0u) << again.log()[0];
    EXPECT_TRUE(sameImage(*again.pixels(), *replayed)) << e.prefix;
  }
}

TEST(NeighbourCommands, RepeatRecords) {
  FilterDoc doc{70, 50, 3};
  FakeFilterWindow win(doc.paper.get());
  resetLastFilter();
  // These last values are globals shared with other tests, so they are copied here and written
  // back at the end.
  const sFltObj2 savedMove = gLastBlurMove4, savedZoom = gLastBlurZoom, savedMedian = gLastMedian4;
  const sFltObj4 savedEmboss = gLastEmboss4;
  const Integer savedW = gLastBlurZoomWidth, savedH = gLastBlurZoomHeight;
  // Motion: -45 and 20 without the dialog.
  gLastBlurMove4 = nbMotion(20, 2, -45);
  ASSERT_TRUE(filterBlurMove4(&win, doc.flow(), 0, true));
  sFltObj2 r;
  ASSERT_TRUE(lastBlurMove4Param(r));
  EXPECT_EQ(r.data0.b0, 20);
  EXPECT_EQ(r.data0.s1, -45);
  EXPECT_EQ(r.data0.b1, 2);
  // Zoom: the offsets of a 40 x 30 rectangle, repeated on the same size and on twice the size.
  doc.selection(0, 0, 40, 30, 255);
  doc.bind();
  gLastBlurZoom = nbZoom(10, -20, 5);
  gLastBlurZoomWidth = 40;
  gLastBlurZoomHeight = 30;
  {
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelBlurZoom, false);
    ASSERT_TRUE(lastBlurZoomParam(r, core));
    EXPECT_EQ(r.data0.s0, 10);
    EXPECT_EQ(r.data0.s1, -20);
    EXPECT_EQ(r.data1.b2, 1);
  }
  doc.selection(0, 0, 80, 60, 255);
  doc.bind();
  {
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelBlurZoom, false);
    ASSERT_TRUE(lastBlurZoomParam(r, core));
    // The layer is 70 x 50: the work rectangle is what of the selection lies on it.
    EXPECT_EQ(r.data0.s0, 18);
    EXPECT_EQ(r.data0.s1, -33);
  }
  ASSERT_TRUE(filterBlurZoom(&win, doc.flow(), 0, true));
  EXPECT_EQ(doc.log().back().rfind("filter 33/66 0 ", 0), 0u) << doc.log().back();
  gLastBlurZoomWidth = 0;
  // Without a kept width there is nothing to scale the offsets by, so the repeat is refused.
  EXPECT_FALSE(filterBlurZoom(&win, doc.flow(), 0, true));
  // Median: the radius and the layer's lock.
  gLastMedian4 = nbMedian(3);
  doc.layer()->setMaskProtected(true);
  {
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelMedian4, false);
    ASSERT_TRUE(lastMedian4Param(r, core));
    EXPECT_EQ(r.data0.b0, 3);
    // The kept record has no lock flag, yet the new one does: the flag comes from the layer at the
    // time of the repeat, while the radius comes from the last use.
    EXPECT_EQ(r.data0.b1, 1);
  }
  doc.layer()->setMaskProtected(false);
  // Emboss and custom from their last values.
  sFltObj4 e;
  ASSERT_TRUE(lastEmboss4Param(e));
  EXPECT_EQ(e.data0.all, gLastEmboss4.data0.all);
  ASSERT_TRUE(filterEmboss4(&win, doc.flow(), 0, true));
  ASSERT_TRUE(filterCustom55(&win, doc.flow(), 0, true));
  EXPECT_EQ(doc.log().back().rfind("filter 38/51 0 ", 0), 0u) << doc.log().back();
  gLastBlurMove4 = savedMove;
  gLastBlurZoom = savedZoom;
  gLastMedian4 = savedMedian;
  gLastEmboss4 = savedEmboss;
  gLastBlurZoomWidth = savedW;
  gLastBlurZoomHeight = savedH;
  resetLastFilter();
}

}  // namespace
}  // namespace vg::test
