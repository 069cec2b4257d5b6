/*
 * Does the pixel arithmetic shared by several filters, from area averages to kernels and
 * resampling. The row averages go from alpha-weighted sums of a row, through that row's mean, to
 * storeRowsMeans; averageRectRows does this for a rectangle in one call, while addRowMeans and
 * storeRowsAverage spread it over calls for a row of cells. The bilinear readers share one
 * template and differ only in how they fetch a pixel. The random seed is the only state here that
 * changes between calls, and each draw advances it.
 */
#include "filters/cpuFeatures.h"
#include "filters/filterHelpers.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/TrueCnvs.h"
#include "core/penPixel.h"
#include "core/vtc.h"

namespace vg {

// ---- Area averages ----

namespace {

// The sums of one row of n pixels: B * A, G * A, R * A and A. Four pixels at a time in 32-bit
// lanes (each product fits 16 bits, so the lanes hold up to 65536 pixels); wider rows add in
// 64 bits, pixel by pixel.
struct SRowSums {
  std::int64_t b = 0, g = 0, r = 0, a = 0;
};
// The sums of the pixels p[x] for x from 0 while four more remain, in 32-bit lanes, four at a
// time; x ends at the first pixel left.
__m128i rowAlphaLanes(const sBGRA* p, Integer n, Integer& x) {
  const __m128i z = _mm_setzero_si128();
  // Each pixel's alpha in the three colour lanes, 1 in its own.
  const auto weighted = [](__m128i v) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                    _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_insert_epi16(_mm_insert_epi16(a, 1, 3), 1, 7);
    // The low 16 bits are the whole product when read as unsigned, since 255 * 255 = 65025.
    return _mm_mullo_epi16(v, a);
  };
  __m128i acc = z;
  for (x = 0; x + 4 <= n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
    const __m128i lo = weighted(_mm_unpacklo_epi8(v, z)), hi = weighted(_mm_unpackhi_epi8(v, z));
    // Interleaving with zeros widens without a sign; products above 32767 would turn negative if
    // they were widened as signed.
    acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(lo, z), _mm_unpackhi_epi16(lo, z)));
    acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(hi, z), _mm_unpackhi_epi16(hi, z)));
  }
  return acc;
}

SRowSums rowAlphaSums(const sBGRA* p, Integer n) {
  SRowSums s;
  Integer x = 0;
  // 65536 pixels of 255 * 255 add up to 4261478400, still below 2^32, so the lanes are read back
  // as unsigned. For a wider row x stays 0 and the loop below sums it all.
  if (n <= 65536) {
    alignas(16) std::uint32_t l[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), rowAlphaLanes(p, n, x));
    s = {l[0], l[1], l[2], l[3]};
  }
  for (; x < n; ++x) {
    s.r += std::int64_t(p[x].r) * p[x].a;
    s.g += std::int64_t(p[x].g) * p[x].a;
    s.b += std::int64_t(p[x].b) * p[x].a;
    s.a += p[x].a;
  }
  return s;
}

// The row means' sum over the rows and the total alpha over the area, as averageRectRows ends.
void storeRowsMeans(sBGRA& out, const sRect& r, Single mr, Single mg, Single mb,
                    std::int64_t total) {
  if (total == 0) {
    out.setWord(0);
    return;
  }
  // The divisor counts the skipped rows too, so a transparent row pulls the colour down: an opaque
  // row of red 200 above a transparent one gives red 100 and alpha 127.
  const Single rows = Single(r.y1 - r.y0);
  // Widened before multiplying, so the area of a large rectangle does not overflow.
  const std::int64_t areaPx = std::int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
  out.r = Byte(std::clamp<Single>(std::trunc(mr / rows), 0, 255));
  out.g = Byte(std::clamp<Single>(std::trunc(mg / rows), 0, 255));
  out.b = Byte(std::clamp<Single>(std::trunc(mb / rows), 0, 255));
  out.a = Byte(std::min<std::int64_t>(total / areaPx, 255));
}

}  // namespace

void averageRectRows(sBGRA& out, const TMTC* img, const sRect& r) {
  Single mr = 0, mg = 0, mb = 0;
  std::int64_t total = 0;
  for (Integer y = r.y0; y < r.y1; ++y) {
    const SRowSums s = rowAlphaSums(img->seekPixel(r.x0, y), r.x1 - r.x0);
    // A row without alpha would divide 0 by 0 and turn the running means into NaN.
    if (s.a == 0) continue;
    total += s.a;
    mr += Single(s.r) / Single(s.a);
    mg += Single(s.g) / Single(s.a);
    mb += Single(s.b) / Single(s.a);
  }
  storeRowsMeans(out, r, mr, mg, mb, total);
}

namespace {

// One cell's sums of a row of n pixels at p, the first x of them summed in acc: the rest added
// pixel by pixel, then the row's means added to the cell's (a row without alpha adds nothing).
inline void addCellMeans(SRowsAverage& avg, const sBGRA* p, Integer n, Integer x, __m128i acc) {
  const __m128i z = _mm_setzero_si128();
  for (; x < n; ++x) {
    // B * A, G * A, R * A and A of one pixel.
    const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(p[x].word())), z);
    const __m128i a = _mm_insert_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), 1, 3);
    acc = _mm_add_epi32(acc, _mm_unpacklo_epi16(_mm_mullo_epi16(v, a), z));
  }
  // Lane 3 holds the alpha sum, as alpha is the fourth byte of a pixel.
  const Integer a = _mm_cvtsi128_si32(_mm_shuffle_epi32(acc, _MM_SHUFFLE(3, 3, 3, 3)));
  if (a == 0) return;
  avg.total += a;
  // Each sum below 2^24: exact in single, as the 64-bit sums convert.
  const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(acc), _mm_set1_ps(Single(a)));
  _mm_storeu_ps(avg.mean, _mm_add_ps(_mm_loadu_ps(avg.mean), q));
}

// Neighbouring cells share an edge, so edges needs count + 1 entries. A cell whose two edges are
// equal sums to zero alpha and stays as it was.
void addRowMeansSse2(SRowsAverage* avg, const sBGRA* row, const Integer* edges, Integer count) {
  for (Integer k = 0; k < count; ++k) {
    const sBGRA* p = row + edges[k];
    Integer x = 0;
    const __m128i acc = rowAlphaLanes(p, edges[k + 1] - edges[k], x);
    addCellMeans(avg[k], p, edges[k + 1] - edges[k], x, acc);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#define VG_ROW_MEANS_TARGET __attribute__((target("avx2")))

// The sums of rowAlphaLanes eight pixels a step: in each 128-bit half the bytes of two pixels'
// channel spread as a pair of 16-bit lanes, times the pair of their alphas (1 for the alpha
// channel), added pairwise; pixels 0 and 1 of the half, then 2 and 3. The sums are whole
// numbers, so the order they are added in does not matter.
VG_ROW_MEANS_TARGET void addRowMeansAvx2(SRowsAverage* avg, const sBGRA* row, const Integer* edges,
                                         Integer count) {
  // A shuffle index with its top bit set writes a zero byte, which widens each picked byte to 16
  // bits.
  constexpr char z = -1;
  const __m256i spread01 = _mm256_setr_epi8(0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z,  //
                                            0, z, 4, z, 1, z, 5, z, 2, z, 6, z, 3, z, 7, z);
  const __m256i spread23 = _mm256_setr_epi8(8, z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z, 8,
                                            z, 12, z, 9, z, 13, z, 10, z, 14, z, 11, z, 15, z);
  const __m256i alphas01 = _mm256_setr_epi8(3, z, 7, z, 3, z, 7, z, 3, z, 7, z, z, z, z, z,  //
                                            3, z, 7, z, 3, z, 7, z, 3, z, 7, z, z, z, z, z);
  const __m256i alphas23 = _mm256_setr_epi8(11, z, 15, z, 11, z, 15, z, 11, z, 15, z, z, z, z, z,
                                            11, z, 15, z, 11, z, 15, z, 11, z, 15, z, z, z, z, z);
  // Fills the lanes that the alpha shuffles leave zero, so the alpha channel is multiplied by 1
  // and summed unweighted.
  const __m256i ones = _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1);
  for (Integer k = 0; k < count; ++k) {
    const sBGRA* p = row + edges[k];
    const Integer n = edges[k + 1] - edges[k];
    __m256i acc8 = _mm256_setzero_si256();
    Integer x = 0;
    for (; x + 8 <= n; x += 8) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + x));
      const __m256i a01 = _mm256_or_si256(_mm256_shuffle_epi8(v, alphas01), ones);
      const __m256i a23 = _mm256_or_si256(_mm256_shuffle_epi8(v, alphas23), ones);
      // The multiply treats its lanes as signed, which does no harm as both factors are at most
      // 255. A pair adds up to at most 130050 in its 32-bit lane, leaving B, G, R, A sums in each
      // half.
      acc8 = _mm256_add_epi32(acc8, _mm256_madd_epi16(_mm256_shuffle_epi8(v, spread01), a01));
      acc8 = _mm256_add_epi32(acc8, _mm256_madd_epi16(_mm256_shuffle_epi8(v, spread23), a23));
    }
    Integer x4 = 0;
    // At most seven pixels remain, and four of them may still go in one step. x4 counts from p +
    // x, so x + x4 is where the pixel loop resumes.
    __m128i acc = rowAlphaLanes(p + x, n - x, x4);
    acc = _mm_add_epi32(
        acc, _mm_add_epi32(_mm256_castsi256_si128(acc8), _mm256_extracti128_si256(acc8, 1)));
    addCellMeans(avg[k], p, n, x + x4, acc);
  }
}

#endif

}  // namespace

// Call it once per source row, on records that start at zero. The means are added in single
// precision, where order can change the last bits, so matching averageRectRows exactly needs the
// rows from top to bottom.
void addRowMeans(SRowsAverage* avg, const sBGRA* row, const Integer* edges, Integer count) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  const bool avx2 = filtersHaveAvx2();
  if (avx2) {
    addRowMeansAvx2(avg, row, edges, count);
    return;
  }
#endif
  addRowMeansSse2(avg, row, edges, count);
}

void storeRowsAverage(sBGRA& out, const sRect& r, const SRowsAverage& s) {
  // The means lie in B, G, R order while the parameters run R, G, B, hence the falling indexes.
  storeRowsMeans(out, r, s.mean[2], s.mean[1], s.mean[0], s.total);
}

void averageRectRowsPlain(sBGRA& out, const TMTC* img, const sRect& r) {
  Single mr = 0, mg = 0, mb = 0;
  std::int64_t total = 0;
  for (Integer y = r.y0; y < r.y1; ++y) {
    // Only the summing of a row differs from averageRectRows; the division and the final step are
    // the same, so equal sums give equal pixels.
    std::int64_t sr = 0, sg = 0, sb = 0, sa = 0;
    const sBGRA* p = img->seekPixel(r.x0, y);
    for (Integer x = r.x0; x < r.x1; ++x, ++p) {
      sr += std::int64_t(p->r) * p->a;
      sg += std::int64_t(p->g) * p->a;
      sb += std::int64_t(p->b) * p->a;
      sa += p->a;
    }
    if (sa == 0) continue;
    total += sa;
    mr += Single(sr) / Single(sa);
    mg += Single(sg) / Single(sa);
    mb += Single(sb) / Single(sa);
  }
  storeRowsMeans(out, r, mr, mg, mb, total);
}

void averageRect(sBGRA& out, const TMTC* img, const sRect& r) {
  // One set of sums covers the whole area, so a transparent row has no pull on the colour: opaque
  // red 200 above a transparent row stays 200, where averageRectRows gives 100.
  std::int64_t sr = 0, sg = 0, sb = 0, sa = 0;
  for (Integer y = r.y0; y < r.y1; ++y) {
    const sBGRA* p = img->seekPixel(r.x0, y);
    for (Integer x = r.x0; x < r.x1; ++x, ++p) {
      sr += std::int64_t(p->r) * p->a;
      sg += std::int64_t(p->g) * p->a;
      sb += std::int64_t(p->b) * p->a;
      sa += p->a;
    }
  }
  if (sa == 0) {
    out.setWord(0);
    return;
  }
  const std::int64_t areaPx = std::int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
  // An alpha-weighted mean of bytes cannot exceed 255, so the colours need no clamp.
  out.r = Byte(sr / sa);
  out.g = Byte(sg / sa);
  out.b = Byte(sb / sa);
  out.a = Byte(std::min<std::int64_t>(sa / areaPx, 255));
}

// ---- Whole-rectangle kernels ----

namespace {
// Walks dstRect and blends each layer pixel towards colour(x, y) by its effect weight;
// skipUnselected leaves pixels of weight 0 alone. The record is checked before its rectangle is
// read, and an answer of false means nothing was blended.
template <class Colour>
bool blendOverDst(sFlt4Params* p, Integer len, bool skipUnselected, Colour colour) {
  if (!isValidFlt4Params(p) || len != 0) return false;
  const sRect& r = p->dstRect;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      const Cardinal w = effectWeight(p, x, y);
      if (w == 0 && skipUnselected) continue;
      // A null pixel is passed over, and colour is not asked for it.
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) blendPixelLerpAlpha(px, colour(x, y), w);
    }
  return true;
}
}  // namespace

bool clearDstRect(sFlt4Params* p, const void*, Integer len) {
  return blendOverDst(p, len, true, [](Integer, Integer) { return Cardinal(0); });
}

bool copyFlowToLayer(sFlt4Params* p, const void*, Integer len) {
  return blendOverDst(p, len, false,
                      [p](Integer x, Integer y) { return p->flowTC->seekPixel(x, y)->word(); });
}

// ---- Random colours ----

std::uint32_t& sharedRandSeed() {
  // Handed out by reference, so a caller that assigns it restarts the sequence; equal seeds give
  // equal draws.
  static std::uint32_t seed = 0;
  return seed;
}

Cardinal sharedRandom(Cardinal range) {
  std::uint32_t& s = sharedRandSeed();
  // The product wraps modulo 2^32 by design of the generator. From seed 0 the states are 1 and
  // then 134775814, so with range 256 the draws are 0 and 8.
  s = s * 134775813u + 1u;
  // Taking the high half of the 64-bit product keeps the result below range without a division; a
  // range of 0 gives 0.
  return Cardinal((std::uint64_t(s) * range) >> 32);
}

void noiseRandomColor(SNoiseColor& out, Cardinal range) {
  // This advances the generator three times and noiseRandomGray only once, so the choice between
  // them also shifts the draws that follow.
  for (Cardinal& c : out.c) c = sharedRandom(range);
}

void noiseRandomGray(SNoiseColor& out, Cardinal range) {
  const Cardinal v = sharedRandom(range);
  out.c[0] = out.c[1] = out.c[2] = v;
}

// ---- Weighted samples ----

Cardinal addAlphaWeightedSample2(Cardinal& sb, Cardinal& sg, Cardinal& sr, Cardinal& total,
                                 const TMTC* img, Integer x, Integer y, Cardinal w) {
  const sBGRA* p = img->seekPixel(x, y);
  // Leaves before the total is touched, so a transparent pixel adds neither colour nor weight.
  if (p->a == 0) return 0;
  const Cardinal k = addSampleAlphaWeight(total, p, w);
  // Alpha counts twice, since k already contains it. With alpha 128 and weight 256, k is 128 and f
  // about 64.25, so a channel of 200 adds 12850.
  const double f = double(p->a) / 255.0 * double(k);
  sb += Cardinal(std::trunc(double(p->b) * f));
  sg += Cardinal(std::trunc(double(p->g) * f));
  sr += Cardinal(std::trunc(double(p->r) * f));
  return k;
}

const float* raisedCosineTable() {
  // Built on the first call and kept for the life of the program, so the pointer stays valid. The
  // values rise from 0 through 0.5 at index 128 to just under 1.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = float((1.0 - std::cos(i * M_PI / 256.0)) / 2.0);
    return t;
  }();
  return table.data();
}

// ---- Second-generation sampling ----

Integer modPositive(Integer a, Integer b) {
  if (a >= 0) return a % b;
  // |a| taken in 64 bits: the most negative Integer has no positive counterpart.
  const Integer m = Integer(-std::int64_t(a) % b);
  // For a = -7 and b = 5, m is 2 and the answer 3. An exact multiple must give 0, as b - 0 would
  // be b itself.
  return m == 0 ? 0 : b - m;
}

bool isInsideSize(Integer w, Integer h, Integer x, Integer y) {
  return x >= 0 && y >= 0 && x < w && y < h;
}
bool isInsideVMTC(const CBlockVMTC* img, Integer x, Integer y) {
  return isInsideSize(img->Width(), img->Height(), x, y);
}
bool isInsideMTC(const TMTC* img, Integer x, Integer y) {
  return isInsideSize(img->Width(), img->Height(), x, y);
}

namespace {
void addWeighted(Cardinal c, Integer& sa, Integer& sr, Integer& sg, Integer& sb, Integer w) {
  // The colours are weighted by w alone and not by their alpha, so transparent pixels still add
  // their colour.
  const sBGRA p = sBGRA::fromWord(c);
  sa += w * p.a;
  sr += w * p.r;
  sg += w * p.g;
  sb += w * p.b;
}

template <class Read>
Cardinal bilinear(Integer w, Integer h, fixp fx16, fixp fy16, bool wrap, Read read) {
  // fx is the share of the left column and 255 - fx that of the right. A position of 0x14000 has
  // the fraction byte 64, so column 1 weighs 191 and column 2 weighs 64.
  const Integer fx = 255 - ((fx16 >> 8) & 255);
  const Integer fy = 255 - ((fy16 >> 8) & 255);
  Integer x = fx16 / 0x10000, y = fy16 / 0x10000;
  Integer x1 = x + 1, y1 = y + 1;
  if (wrap) {
    x %= w;
    // The remainder keeps the sign of x, so a negative one is moved up by one width.
    if (x < 0) x += w;
    y %= h;
    if (y < 0) y += h;
    // The neighbour past the last column is column 0, and the rows below wrap the same way.
    x1 = x + 1 < w ? x + 1 : 0;
    y1 = y + 1 < h ? y + 1 : 0;
  }
  const struct {
    Integer x, y, wt;
  } n[4] = {{x, y, fx * fy},
            {x1, y, (255 - fx) * fy},
            {x, y1, fx * (255 - fy)},
            {x1, y1, (255 - fx) * (255 - fy)}};
  // The four weights add up to 255 * 255 = 65025, so a sum reaches at most 16581375 and fits 32
  // bits.
  Integer sw = 0, sa = 0, sr = 0, sg = 0, sb = 0;
  for (const auto& q : n) {
    // A neighbour outside is dropped together with its weight, and dividing by sw spreads the mix
    // over the rest, so borders do not darken.
    if (!isInsideSize(w, h, q.x, q.y)) continue;
    sw += q.wt;
    addWeighted(read(q.x, q.y), sa, sr, sg, sb, q.wt);
  }
  // Zero when no neighbour lies inside, or when those inside have no weight.
  if (sw == 0) return 0;
  return Cardinal(sb / sw) | Cardinal(sg / sw) << 8 | Cardinal(sr / sw) << 16 |
         Cardinal(sa / sw) << 24;
}
}  // namespace

bool addWeightedPixelVMTC(const CBlockVMTC* img, Integer x, Integer y, Integer& sa, Integer& sr,
                          Integer& sg, Integer& sb, Integer w) {
  // The test comes before the read, so a position outside leaves the sums as they were.
  if (!isInsideVMTC(img, x, y)) return false;
  addWeighted(img->getColor(x, y), sa, sr, sg, sb, w);
  return true;
}

bool addWeightedPixelMTC(const TMTC* img, Integer x, Integer y, Integer& sa, Integer& sr,
                         Integer& sg, Integer& sb, Integer w) {
  if (!isInsideMTC(img, x, y)) return false;
  addWeighted(img->seekPixel(x, y)->word(), sa, sr, sg, sb, w);
  return true;
}

Cardinal getBilinearPixelVMTC(const CBlockVMTC* img, fixp x, fixp y, bool wrap) {
  return bilinear(img->Width(), img->Height(), x, y, wrap,
                  [img](Integer px, Integer py) { return img->getColor(px, py); });
}

Cardinal getBilinearPixelMTC(const TMTC* img, fixp x, fixp y, bool wrap) {
  return bilinear(img->Width(), img->Height(), x, y, wrap,
                  [img](Integer px, Integer py) { return img->seekPixel(px, py)->word(); });
}

void putBilinearWrapPixel(const CBlockVMTC* src, CBlockVMTC* dst, Integer x, Integer y, fixp sx,
                          fixp sy) {
  dst->setPixel(x, y, getBilinearPixelVMTC(src, sx, sy, true));
}

void clearMatrix3x3(double m[9]) { std::fill(m, m + 9, 0.0); }

double normalizeKernel3x3(double dst[9], const double src[9]) {
  double sum = 0;
  for (int i = 0; i < 9; ++i) sum += src[i];
  // A kernel such as eight -1 around an 8 sums to 0 and is copied unscaled. The sum is complete
  // before dst is written, so dst may be src.
  const double d = sum == 0 ? 1.0 : sum;
  for (int i = 0; i < 9; ++i) dst[i] = src[i] / d;
  return sum;
}

Cardinal applyKernel3x3(const double w[9], const Cardinal px[9]) {
  Cardinal out = 0;
  for (int ch = 0; ch < 4; ++ch) {
    double s = 0;
    for (int i = 0; i < 9; ++i) s += w[i] * double((px[i] >> (8 * ch)) & 0xFFu);
    // Both bounds must hold before the cast below, since converting a double outside the range of
    // Cardinal is undefined.
    const double c = s > 0 ? std::min(s, 255.0) : 0.0;  // NaN counts as 0
    out |= Cardinal(c) << (8 * ch);
  }
  return out;
}

std::int64_t roundHalfAway(double x) {
  if (std::isnan(x)) return 0;
  // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
  const double r = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  // As a double this literal rounds up to 2^63, one past the largest result, so the test uses >=
  // to keep that value from the cast.
  constexpr double kLimit = 9223372036854775807.0;
  if (r >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (r <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(r);
}

double fmodPositive(double a, double b) {
  // The remainder takes the sign of a: -7 by 5 gives -2, which the steps below lift to 3. The
  // extra steps cover rounding in the quotient, and NaN fails both comparisons and falls through.
  const double r = a - b * std::trunc(a / b);
  if (r >= b) return r - b;
  if (r < 0) {
    const double q = r + b;
    return q < 0 ? r + 2 * b : q;
  }
  return r;
}

}  // namespace vg
