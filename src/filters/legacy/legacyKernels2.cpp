/*
 * Blurs, bends, embosses and sharpens a layer from an earlier copy of its image. Each kernel
 * checks its numbers and the masked rectangle, works out its tables or geometry, then writes the
 * selected pixels with colours taken from the copy. A neutral setting copies the whole image back
 * instead, except in the sharpening, which just answers true. The Gaussian exists in a plain form
 * and a four-lane form that share their setup and must do the same double operations in the same
 * order. Sample positions are 16.16 in 32 bits, so wave, twist and emboss test their displacements
 * or reach before writing.
 */
#include "filters/legacy/legacyKernels2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "base/targetClones.h"
#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "document/layerMaskedRect.h"
#include "filters/filterHelpers.h"
#include "filters/legacy/legacyKernels1.h"
#include "filters/legacy/legacyMath.h"
#include "layers/layerData.h"

namespace vg {
namespace {

// Five decimals only: the value goes into angles and so into sample positions, and more digits
// could move them.
constexpr double kLegacyTwoPi = 6.28318;
// The largest 16.16 whole part that stays inside 32 bits.
constexpr double kLegacyFixedLimit = 32767.0;

// NaN fails ordered comparisons, so a test such as ARadius <= 0 would let it through; this check
// therefore comes first.
bool legacyFinite2(std::initializer_list<Single> values) {
  for (Single v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The double sums of one Gaussian tap run: weights, alphas, taps, and colours by weight and
// alpha.
struct SGaussSums2 {
  // Alpha is kept twice, plain in a for the result's alpha and weighted in wa as the divisor of
  // the colours.
  double w = 0, a = 0, n = 0, wa = 0, r = 0, g = 0, b = 0;
  void add(double t, Cardinal p) {
    const double alpha = double(p >> 24);
    w += t;
    a += alpha;
    n += 1;
    wa += t * alpha;
    r += t * double((p >> 16) & 0xFF) * alpha;
    g += t * double((p >> 8) & 0xFF) * alpha;
    b += t * double(p & 0xFF) * alpha;
  }
  // An empty run leaves n at 0, and a run of fully transparent taps leaves a at 0; neither has a
  // colour to give.
  bool usable() const { return w != 0 && a != 0 && n != 0; }
  // The alpha is the plain mean of the taps, not the Gaussian one: three taps with alphas 255, 0,
  // 0 give 85 whichever of them is opaque.
  Cardinal colour() const {
    return Cardinal(Byte(legacyTrunc(b / wa))) | Cardinal(Byte(legacyTrunc(g / wa))) << 8 |
           Cardinal(Byte(legacyTrunc(r / wa))) << 16 | Cardinal(Byte(legacyTrunc(a / n))) << 24;
  }
};

// Four neighbouring pixels' Gaussian sums, each lane running the scalar sequence of
// SGaussSums2::add (the same double operations in the same order; no reassociation). The
// weight and tap count are the same for every lane.
using TGauss2Lanes = double __attribute__((vector_size(32)));
using TGauss2Words = Cardinal __attribute__((vector_size(16)));
using TGauss2Ints = int __attribute__((vector_size(16)));
constexpr Integer kGauss2Lanes = 4;

// w and n stay scalar because the four pixels share each tap's weight; only what depends on the
// pixel has lanes.
struct SGaussSums2x4 {
  double w = 0, n = 0;
  TGauss2Lanes a = {}, wa = {}, r = {}, g = {}, b = {};
  __attribute__((always_inline)) void add(double t, const Cardinal* p) {
    TGauss2Words q;
    // Reads p[0] to p[3] with no alignment needed; the caller answers for all four words being
    // there.
    __builtin_memcpy(&q, p, sizeof q);
    // The bytes are at most 255, so reading them as signed integers for the conversion changes
    // nothing.
    const TGauss2Lanes alpha = __builtin_convertvector(TGauss2Ints(q >> 24), TGauss2Lanes);
    const TGauss2Lanes cr = __builtin_convertvector(TGauss2Ints((q >> 16) & 0xFF), TGauss2Lanes);
    const TGauss2Lanes cg = __builtin_convertvector(TGauss2Ints((q >> 8) & 0xFF), TGauss2Lanes);
    const TGauss2Lanes cb = __builtin_convertvector(TGauss2Ints(q & 0xFF), TGauss2Lanes);
    const TGauss2Lanes tv = {t, t, t, t};
    w += t;
    a += alpha;
    n += 1;
    // Multiplied from left to right as in the scalar form: weight, colour, then alpha. Another
    // grouping could round differently and part the two forms.
    wa += tv * alpha;
    r += tv * cr * alpha;
    g += tv * cg * alpha;
    b += tv * cb * alpha;
  }
  // The scalar sums of lane i.
  SGaussSums2 lane(Integer i) const {
    // Goes back to the scalar type so that usable and colour exist only once.
    SGaussSums2 s;
    s.w = w;
    s.a = a[i];
    s.n = n;
    s.wa = wa[i];
    s.r = r[i];
    s.g = g[i];
    s.b = b[i];
    return s;
  }
};

// The taps j of [-radius, radius] whose table index count div 2 + j and position pos + j both
// lie in [0, count) and [0, limit): [lo, hi], empty when lo > hi.
void gauss2TapRange(Integer radius, Integer count, Integer pos, Integer limit, Integer& lo,
                    Integer& hi) {
  // Gives the same taps as skipping one by one. Radius 5, count 100, position 2 and limit 100
  // leave -2..5, eight taps.
  lo = std::max({-radius, -(count / 2), -pos});
  hi = std::min({radius, count - 1 - count / 2, limit - 1 - pos});
}

void legacyPutLocked(psBGRA p, Cardinal col, Cardinal w, bool ALocked) {
  if (ALocked)
    putPixelStd(p, col, w);
  else
    blendPixelLerpAlpha(p, col, w);
}

// The working copy back over the layer image.
bool legacyRestoreLayer(const CBlockVMTC& ACopy, CLayerData& ALayer) {
  // The cast only suits copyArea's parameter type. Its answer becomes the kernel's answer.
  return ALayer.Image()->copyArea(const_cast<CBlockVMTC*>(&ACopy));
}

// The wrapping sample of the copy at (sx, sy) into layer pixel (x, y): the whole pixel, or its
// colour at coverage w on a locked layer.
void legacyPutSample(const CBlockVMTC& ACopy, CBlockVMTC& AImage, Integer x, Integer y, fixp sx,
                     fixp sy, Cardinal w, bool ALocked) {
  // On an unlocked layer w is not used, so a partly selected pixel is replaced as a whole; the
  // callers have already skipped weight 0.
  if (!ALocked) {
    putBilinearWrapPixel(&ACopy, &AImage, x, y, sx, sy);
  } else if (psBGRA p = AImage.seekPixelNC(x, y)) {
    putPixelStd(p, getBilinearPixelVMTC(&ACopy, sx, sy, true), w);
  }
}

bool legacyRect2(const CLayerData& ALayer, const CMaskData* ASelection, sRect& r) {
  return getLayerMaskedRect(&ALayer, ASelection, r);
}

}  // namespace

// Both old coordinates are saved first, because y needs x from before the turn. A quarter turn
// takes (0, 1) to about (-1, 0).
void TVector2::Rotate(Single ARad) {
  const double c = std::cos(double(ARad)), s = std::sin(double(ARad));
  const double ox = x, oy = y;
  x = Single(ox * c - oy * s);
  y = Single(ox * s + oy * c);
}

Single TVector2::Size() const { return Single(std::sqrt(double(x) * x + double(y) * y)); }

void TVector2::Mul(Single AFactor) {
  x = x * AFactor;
  y = y * AFactor;
}

// Builds one table per axis, as long as the image side, centred at count / 2 and scaled to a sum
// of about 1. The radius marks how far the taps need to go.
void makeGaussKernelsFloat(std::vector<Single>& AP, std::vector<Single>& AQ, double ASigma,
                           Integer ACountP, Integer ACountQ, Integer& ARadiusP, Integer& ARadiusQ) {
  auto one = [ASigma](std::vector<Single>& t, Integer count, Integer& radius) {
    t.assign(std::size_t(std::max(count, 0)), 0.0f);
    const Integer c = count / 2;
    double sum = 0;
    for (Integer i = 0; i < count; ++i) {
      const double d = double(i - c);
      t[std::size_t(i)] = Single(std::exp(-(d * d) / (ASigma * 2 * ASigma)));
      sum += t[std::size_t(i)];
    }
    radius = 0;
    for (Integer i = 0; i < count; ++i) {
      t[std::size_t(i)] = Single(t[std::size_t(i)] / sum);
      // The scan runs upwards, so the last weight of at least 0.01 decides. For sigma 2 the weight
      // is 0.027 at distance 4 and 0.009 at 5, which makes the radius 5. If no weight gets that
      // far the radius stays 0 and only the centre tap is used.
      if (t[std::size_t(i)] >= 0.01f) radius = std::abs(i - c) + 1;
    }
  };
  one(AP, ACountP, ARadiusP);
  one(AQ, ACountQ, ARadiusQ);
}

namespace {

// What both forms of the Gaussian start from: the work rectangle, the layer image and the
// float tables with their radii.
struct SGauss2Setup {
  // Both kernels unpack this struct by position, so a member moved or added here must be changed
  // in their bindings too.
  sRect work;
  CBlockVMTC* img = nullptr;
  Integer W = 0, H = 0, rx = 0, ry = 0;
  std::vector<Single> kx, ky;
};

// The checks both forms make first; false with the kernel's answer in AAnswer when it ends
// there (not finite, nothing selected, or a radius of 0 or less restoring the copy).
bool gauss2Setup(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 Single ARadius, SGauss2Setup& g, bool& AAnswer) {
  AAnswer = false;
  if (!legacyFinite2({ARadius})) return false;
  if (!legacyRect2(ALayer, ASelection, g.work)) return false;
  // Must come before the tables, whose exponent divides by the square of the radius.
  if (ARadius <= 0) {
    AAnswer = legacyRestoreLayer(ACopy, ALayer);
    return false;
  }
  g.img = ALayer.Image();
  g.W = g.img->Width();
  g.H = g.img->Height();
  // The radius serves as sigma; the width sizes the horizontal table and the height the vertical
  // one.
  makeGaussKernelsFloat(g.kx, g.ky, ARadius, g.W, g.H, g.rx, g.ry);
  return true;
}

}  // namespace

// The tap-by-tap form, easier to follow: a vertical pass from the copy into temp, then a
// horizontal pass from temp into the layer.
bool gaussBlurKernel2Plain(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                           Single ARadius) {
  SGauss2Setup g;
  bool answer = false;
  if (!gauss2Setup(ACopy, ALayer, ASelection, ARadius, g, answer)) return answer;
  const auto& [work, img, W, H, rx, ry, kx, ky] = g;
  // The vertical pass into a temporary image of transparent white up to the rectangle's right
  // and bottom.
  TMTC temp(work.x1, work.y1);
  // Alpha 0 adds no colour, but such a tap still counts in n and so lowers the mean alpha. Columns
  // left of the rectangle keep this value, since the vertical pass starts at work.x0.
  for (Integer y = 0; y < work.y1; ++y)
    for (Integer x = 0; x < work.x1; ++x) temp.seekPixel(x, y)->setWord(0x00FFFFFFu);
  for (Integer x = work.x0; x < work.x1; ++x)
    for (Integer y = work.y0; y < work.y1; ++y) {
      SGaussSums2 s;
      for (Integer j = -ry; j <= ry; ++j) {
        const Integer k = H / 2 + j, yy = y + j;
        // Taps outside the table or the image are left out, not clamped. The colours stay in scale
        // because they are divided by the weights actually added.
        if (k < 0 || k >= H || yy < 0 || yy >= H) continue;
        s.add(ky[std::size_t(k)], ACopy.getColor(x, yy));
      }
      // A run without colour leaves the transparent white in place.
      if (s.usable()) temp.seekPixel(x, y)->setWord(s.colour());
    }
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  const bool locked = ALayer.MaskProtected();
  for (Integer y = work.y0; y < work.y1; ++y)
    for (Integer x = work.x0; x < work.x1; ++x) {
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      SGaussSums2 s;
      for (Integer j = -rx; j <= rx; ++j) {
        const Integer k = W / 2 + j, xx = x + j;
        // temp ends at work.x1, so taps to the right of the rectangle are dropped even where the
        // image goes on.
        if (k < 0 || k >= W || xx < 0 || xx >= W || xx >= temp.Width()) continue;
        s.add(kx[std::size_t(k)], temp.seekPixel(xx, y)->word());
      }
      if (!s.usable()) continue;
      if (psBGRA p = img->seekPixel(x, y)) legacyPutLocked(p, s.colour(), w, locked);
    }
  return true;
}

// Built twice: for processors with AVX2 (four doubles to a register) and for any other.
VG_CLONES_AVX2 bool gaussBlurKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer,
                                     const CMaskData* ASelection, Single ARadius) {
  SGauss2Setup g;
  bool answer = false;
  if (!gauss2Setup(ACopy, ALayer, ASelection, ARadius, g, answer)) return answer;
  const auto& [work, img, W, H, rx, ry, kx, ky] = g;
  // The copy's rows that the vertical taps reach, flat, for the work columns; rows a cache line
  // apart from a power of two, so that a column's taps do not share one cache set.
  const Integer sy0 = std::max(work.y0 - ry, 0), sy1 = std::min(work.y1 + ry, H);
  // 16 words are the 64 bytes of spacing; the loops below do not read them.
  const Integer sw = work.x1 - work.x0 + 16;
  std::vector<Cardinal> src(std::size_t(sw) * std::size_t(std::max(sy1 - sy0, 0)));
  for (Integer y = sy0; y < sy1; ++y) {
    Cardinal* row = src.data() + std::size_t(y - sy0) * std::size_t(sw);
    for (Integer x = work.x0; x < work.x1; ++x) row[x - work.x0] = ACopy.getColor(x, y);
    std::fill(row + (work.x1 - work.x0), row + sw, 0u);
  }
  TMTC temp(work.x1, work.y1);
  for (Integer y = 0; y < work.y1; ++y)
    for (Integer x = 0; x < work.x1; ++x) temp.seekPixel(x, y)->setWord(0x00FFFFFFu);
  // The vertical pass: every column of a row takes the same taps.
  for (Integer y = work.y0; y < work.y1; ++y) {
    Integer lo = 0, hi = -1;
    gauss2TapRange(ry, H, y, H, lo, hi);
    // Rows of temp are addressed as plain runs of pixel words from here on, here for writing and
    // in the second pass for reading.
    Cardinal* out = reinterpret_cast<Cardinal*>(temp.seekPixel(0, y));
    // Points at row y itself, so a negative j steps back to the rows above it.
    const Cardinal* base = src.data() + std::size_t(y - sy0) * std::size_t(sw);
    Integer x = work.x0;
    for (; x + kGauss2Lanes <= work.x1; x += kGauss2Lanes) {
      SGaussSums2x4 s;
      for (Integer j = lo; j <= hi; ++j)
        s.add(ky[std::size_t(H / 2 + j)], base + std::ptrdiff_t(j) * sw + (x - work.x0));
      for (Integer i = 0; i < kGauss2Lanes; ++i) {
        // Each lane is tested for itself: the weights are shared but the alphas are not, and one
        // column may be transparent beside an opaque one.
        const SGaussSums2 one = s.lane(i);
        if (one.usable()) out[x + i] = one.colour();
      }
    }
    // The up to three columns left over take the same taps through the scalar sums.
    for (; x < work.x1; ++x) {
      SGaussSums2 s;
      for (Integer j = lo; j <= hi; ++j)
        s.add(ky[std::size_t(H / 2 + j)], base[std::ptrdiff_t(j) * sw + (x - work.x0)]);
      if (s.usable()) out[x] = s.colour();
    }
  }
  // The horizontal pass: four pixels at once where their taps are the same, one by one at the
  // edges.
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  const bool locked = ALayer.MaskProtected();
  // Reads only temp and writes only the layer, so testing the weight after the sums costs time but
  // does not change a pixel.
  auto put = [&](Integer x, Integer y, const SGaussSums2& s) {
    const Cardinal w = sel.weight(x, y);
    if (w == 0 || !s.usable()) return;
    if (psBGRA p = g.img->seekPixel(x, y)) legacyPutLocked(p, s.colour(), w, locked);
  };
  // Four pixels whose taps all lie in [0, lim) take the whole table range [klo, khi].
  const Integer lim = std::min(work.x1, W);
  const Integer klo = std::max(-rx, -(W / 2)), khi = std::min(rx, W - 1 - W / 2);
  for (Integer y = work.y0; y < work.y1; ++y) {
    const Cardinal* row = reinterpret_cast<const Cardinal*>(temp.seekPixel(0, y));
    Integer x = work.x0;
    while (x < work.x1) {
      Integer lo = 0, hi = -1;
      gauss2TapRange(rx, W, x, lim, lo, hi);
      // The first pixel decides on the left and the fourth on the right. With W = 100, a
      // full-width rectangle and radius 5, steps of four can start at x = 5..91; the pixels
      // outside that go one by one with shortened runs.
      if (x + klo >= 0 && x + kGauss2Lanes - 1 + khi < lim) {
        SGaussSums2x4 s;
        for (Integer j = lo; j <= hi; ++j) s.add(kx[std::size_t(W / 2 + j)], row + x + j);
        for (Integer i = 0; i < kGauss2Lanes; ++i) put(x + i, y, s.lane(i));
        x += kGauss2Lanes;
      } else {
        SGaussSums2 s;
        for (Integer j = lo; j <= hi; ++j) s.add(kx[std::size_t(W / 2 + j)], row[x + j]);
        put(x, y, s);
        ++x;
      }
    }
  }
  return true;
}

bool waveKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 Single AAmpX, Single AAmpY, Single AFreqX, Single AFreqY, Single APhase) {
  if (!legacyFinite2({AAmpX, AAmpY, AFreqX, AFreqY, APhase})) return false;
  sRect work;
  if (!legacyRect2(ALayer, ASelection, work)) return false;
  // Tests amplitude times frequency, so an axis counts as still when either is 0; both axes must
  // be still for the copy to go back.
  if (AFreqX * AAmpX == 0 && AFreqY * AAmpY == 0) return legacyRestoreLayer(ACopy, ALayer);
  CBlockVMTC* img = ALayer.Image();
  const Integer W = img->Width(), H = img->Height();
  // The displacements per column and per row, 16.16.
  auto table = [APhase](Integer count, Single amp, Single freq, std::vector<Integer>& cosT,
                        std::vector<Integer>& sinT) {
    cosT.resize(std::size_t(count));
    sinT.resize(std::size_t(count));
    for (Integer i = 0; i < count; ++i) {
      const Single u = Single(double(i) / count * kLegacyTwoPi);
      const double arg = double(freq * (u + APhase));
      std::int64_t c, s;
      // A displacement that does not fit ends the kernel while the layer is still untouched.
      if (!legacyFixed(double(amp) * std::cos(arg) * 65536.0, c) ||
          !legacyFixed(double(amp) * std::sin(arg) * 65536.0, s))
        return false;
      cosT[std::size_t(i)] = Integer(c);
      sinT[std::size_t(i)] = Integer(s);
    }
    return true;
  };
  std::vector<Integer> xc, xs, yc, ys;
  if (!table(W, AAmpX, AFreqX, xc, xs) || !table(H, AAmpY, AFreqY, yc, ys)) return false;
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  const bool locked = ALayer.MaskProtected();
  for (Integer y = work.y0; y < work.y1; ++y)
    for (Integer x = work.x0; x < work.x1; ++x) {
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      // The column's and the row's displacements simply add up.
      const fixp sx = wrapAdd(wrapAdd(wrapMul(x, 65536), xc[std::size_t(x)]), yc[std::size_t(y)]);
      const fixp sy = wrapAdd(wrapAdd(wrapMul(y, 65536), xs[std::size_t(x)]), ys[std::size_t(y)]);
      legacyPutSample(ACopy, *img, x, y, sx, sy, w, locked);
    }
  return true;
}

bool twistKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  Single ATurns, bool AInscribed, Single ACenterX, Single ACenterY) {
  if (!legacyFinite2({ATurns, ACenterX, ACenterY})) return false;
  sRect work;
  if (!legacyRect2(ALayer, ASelection, work)) return false;
  if (ATurns == 0) return legacyRestoreLayer(ACopy, ALayer);
  CBlockVMTC* img = ALayer.Image();
  const Integer W = img->Width(), H = img->Height();
  const Single theta = Single(double(ATurns) * kLegacyTwoPi);
  // The centre is given as a fraction of the side: 0.5 of 400 is 200.
  const std::int64_t cx = legacyTrunc(Single(Single(W) * ACenterX));
  const std::int64_t cy = legacyTrunc(Single(Single(H) * ACenterY));
  // Twice the distance from the centre to the farther edge. For 400 x 300 with the centre at (100,
  // 150), ew is 600, eh is 300 and r is 150.
  const std::int64_t ew = (W / 2 + std::llabs(cx - W / 2)) * 2;
  const std::int64_t eh = (H / 2 + std::llabs(cy - H / 2)) * 2;
  const std::int64_t r = std::min(ew, eh) / 2;
  Single R = Single(r);
  // Not inscribed, the circle reaches the farthest corner, sqrt(300 * 300 + 150 * 150) = 335.4 in
  // that example.
  if (!AInscribed) R = Single(std::sqrt((ew / 2.0) * (ew / 2.0) + (eh / 2.0) * (eh / 2.0)));
  // A turned point stays within its distance of the centre: the farthest corner of the
  // rectangle (or R when nearer) bounds every sample.
  double reach = 0;
  for (Integer x : {work.x0, work.x1 - 1})
    for (Integer y : {work.y0, work.y1 - 1})
      reach = std::max(reach, std::hypot(double(x - cx), double(y - cy)));
  // One pixel is added as a margin before the comparison with the 16.16 limit.
  reach = std::min(reach, double(R)) + 1;
  if (double(std::llabs(cx)) + reach >= kLegacyFixedLimit ||
      double(std::llabs(cy)) + reach >= kLegacyFixedLimit)
    return false;
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  const bool locked = ALayer.MaskProtected();
  // After the last refusal and before the loop: pixels the loop skips, outside the circle or the
  // selection, end up as the copy has them.
  if (!legacyRestoreLayer(ACopy, ALayer)) return false;
  for (Integer y = work.y0; y < work.y1; ++y)
    for (Integer x = work.x0; x < work.x1; ++x) {
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      // A cheap square test that spares the square root for pixels that cannot lie in the circle.
      if (AInscribed && !(std::llabs(cx - x) < r && std::llabs(cy - y) < r)) continue;
      TVector2 v(Single(x - cx), Single(y - cy));
      const Single d = v.Size();
      // The rim itself is excluded, which also keeps a radius of 0 from reaching the division.
      if (!(d < R)) continue;
      // The turn is full at the centre and fades to none at the rim: R = 100, d = 25 and half a
      // turn give 0.75 * 180 = 135 degrees.
      const Single t = Single(1.0 - double(d / R));
      v.Rotate(theta * t);
      // The vector was relative to the centre; sampling needs image coordinates.
      v.x = v.x + Single(cx);
      v.y = v.y + Single(cy);
      const fixp sx = legacyTrunc(Single(v.x * 65536.0f));
      const fixp sy = legacyTrunc(Single(v.y * 65536.0f));
      legacyPutSample(ACopy, *img, x, y, sx, sy, w, locked);
    }
  return true;
}

bool embossKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                   Single AAngle, Single ADistance) {
  if (!legacyFinite2({AAngle, ADistance})) return false;
  sRect work;
  if (!legacyRect2(ALayer, ASelection, work)) return false;
  if (ADistance <= 0) return legacyRestoreLayer(ACopy, ALayer);
  // Angle 0 points down the image, so dx = 0 and dy is the distance.
  TVector2 v(0, 1);
  v.Rotate(AAngle);
  v.Mul(ADistance);
  const double dx = v.x, dy = v.y;
  // Bounds x - dx and x + dx for the whole rectangle, so the products with 65536 below stay inside
  // 32 bits.
  const double reachX = std::fabs(dx) + std::max(std::abs(work.x0), std::abs(work.x1)) + 1;
  const double reachY = std::fabs(dy) + std::max(std::abs(work.y0), std::abs(work.y1)) + 1;
  if (reachX >= kLegacyFixedLimit || reachY >= kLegacyFixedLimit) return false;
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  for (Integer y = work.y0; y < work.y1; ++y)
    for (Integer x = work.x0; x < work.x1; ++x) {
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      // Two samples at equal distances on opposite sides of the pixel; their difference is the
      // relief.
      const Cardinal p1 = getBilinearPixelVMTC(&ACopy, legacyTrunc((x - dx) * 65536),
                                               legacyTrunc((y - dy) * 65536), true);
      const Cardinal p2 = getBilinearPixelVMTC(&ACopy, legacyTrunc((x + dx) * 65536),
                                               legacyTrunc((y + dy) * 65536), true);
      Cardinal col = 0;
      for (Integer c = 0; c < 3; ++c) {
        const Integer a = Integer((p1 >> (8 * c)) & 0xFF), b = Integer((p2 >> (8 * c)) & 0xFF);
        // Half the difference lies in -127..127, so the result is 1..255 and needs no clamp. Equal
        // samples give the grey 128, and 200 against 100 gives 178.
        col |= Cardinal((a - b) / 2 + 128) << (8 * c);
      }
      col |= (((p1 >> 24) + (p2 >> 24)) / 2) << 24;
      if (psBGRA p = img->seekPixelNC(x, y)) putPixelStd(p, col, w);
    }
  return true;
}

// The centre weight of the sharpening, falling from 20 at strength 0 through 6.09 at 0.5 to 4.1 at
// 1. Against the four neighbours of -1 that leaves 16 down to 0.1, so the neighbours count for
// more as the strength grows.
double sharpCustomStrength(Single AStrength) {
  return std::pow(1.0 - double(AStrength), 3) * 15.9 + 4.1;
}

bool filterSharpCustom2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                        Single AStrength) {
  if (!legacyFinite2({AStrength})) return false;
  // Answers true without looking at the selection and without copying anything back.
  if (AStrength <= 0) return true;
  sRect work;
  if (!legacyRect2(ALayer, ASelection, work)) return false;
  const double c = sharpCustomStrength(AStrength);
  const double raw[9] = {0, -1, 0, -1, c, -1, 0, -1, 0};
  double k[9];
  normalizeKernel3x3(k, raw);
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  // Walks the whole image, the rectangle having served only as a test; weight 0 skips the rest.
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) {
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      Cardinal px[9];
      legacyNeighbours(ACopy, x, y, px);
      if (psBGRA p = img->seekPixelNC(x, y)) putPixelStd(p, applyKernel3x3(k, px), w);
    }
  return true;
}

// The entry points hand their arguments on unchanged; this one takes the four-lane form, not the
// plain one.
bool filterGaussBlur2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                      Single ARadius) {
  return gaussBlurKernel2(ACopy, ALayer, ASelection, ARadius);
}
bool filterWave2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 Single AAmpX, Single AAmpY, Single AFreqX, Single AFreqY, Single APhase) {
  return waveKernel2(ACopy, ALayer, ASelection, AAmpX, AAmpY, AFreqX, AFreqY, APhase);
}
bool filterTwist2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  Single ATurns, bool AInscribed, Single ACenterX, Single ACenterY) {
  return twistKernel2(ACopy, ALayer, ASelection, ATurns, AInscribed, ACenterX, ACenterY);
}
bool filterEmboss2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                   Single AAngle, Single ADistance) {
  return embossKernel2(ACopy, ALayer, ASelection, AAngle, ADistance);
}

}  // namespace vg
