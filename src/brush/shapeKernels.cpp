/*
 * Computes the weights of elliptical and soft round brush shapes and blends rows of 8-bit pixels
 * with them. For a hard edge, ellipseSpans finds where sixteen sub-rows of a pixel row cross the
 * ellipse, subRowEnds rounds the crossings to sixteenths of a pixel, and subRowCoverage counts the
 * covered cells of one pixel. For a soft edge, the fall-off functions walk a line through shape
 * space and look up distance and then weight in tables built once on first use. The weights can
 * then be scaled by an opacity and a selection mask row before the blend8 functions apply them.
 * Many kernels exist as a plain loop, named with Ref, and as an SSE2 or AVX2 form of the same
 * calculation, so a change to one form has to be carried to the others.
 */
#include "brush/shapeKernels.h"

#include <emmintrin.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/blendProc8.h"
#include "core/vtcBlendRows.h"

namespace vg {

namespace {

using Int64 = std::int64_t;

constexpr Integer kN = kShapeTableSize;

// ---------------------------------------------------------------------------------------
// Tables

struct ShapeTables {
  // Row v, column u: the whole part of the distance of (u, v) from the centre, held at the rim.
  std::vector<Word> dist;
  // Row h, column d: the 16-bit weight at distance d when full weight reaches out to h. Lookups
  // for pixels use the high byte only.
  std::vector<Word> fall;
  // For each h the distance from which the high byte stays 0, or kN when the row never gets there.
  std::vector<Integer> zeroFrom;
};

ShapeTables buildShapeTables() {
  ShapeTables t;
  t.dist.resize(std::size_t(kN) * kN);
  // One entry more than the rows: a 32-bit gather of the last row's rim reads past it.
  t.fall.resize(std::size_t(kN) * kN + 1);
  for (Integer v = 0; v < kN; ++v) {
    for (Integer u = 0; u < kN; ++u) {
      // sqrt is correctly rounded, so floor of it is exact for these integers.
      const Integer d = static_cast<Integer>(std::floor(std::sqrt(double(u * u + v * v))));
      // (3, 4) gives 5. The corner (1024, 1024) would give 1448 and is held at 1024, so a stored
      // distance is itself a valid column of the fall-off table.
      t.dist[std::size_t(v) * kN + u] = static_cast<Word>(std::min(d, kShapeTableRim));
    }
  }
  // Logistic fall-off from d = h (1.0) to d = 1024 (0.0), with the ends held in single
  // precision as the recorded strokes were drawn with them.
  const Single a = static_cast<Single>(1.0 / (1.0 + std::exp(6.0)));
  // The logistic curve runs from about 0.8808 at the inner end to about 0.0025 at the rim.
  // Subtracting a and dividing by b stretches that piece to the full range 1 to 0.
  const Single b = static_cast<Single>(1.0 / (1.0 + std::exp(-2.0)) - double(a));
  // The rim row is left out because its divisor kShapeTableRim - h would be 0; it is filled
  // separately below.
  for (Integer h = 0; h < kShapeTableRim; ++h) {
    Word* row = &t.fall[std::size_t(h) * kN];
    for (Integer d = 0; d < kN; ++d) {
      // Distances inside h give 0 and so full weight. For h = 512 and d = 768 the value is 0.5, ex
      // is 2, and the entry becomes 8709, which a pixel lookup reads as 34.
      const Single tt =
          static_cast<Single>(double(std::max(d - h, 0)) / double(kShapeTableRim - h));
      const Single ex = -(tt * -8.0f + 2.0f);
      const double v = ((1.0 / (1.0 + std::exp(double(ex)))) - double(a)) / double(b) * 65535.0;
      const double f = std::floor(v);
      // With the ends rounded to single precision v can land slightly outside 0 to 65535; the
      // limits keep the cast to Word in range.
      row[d] = static_cast<Word>(f <= 0.0 ? 0.0 : (f >= 65535.0 ? 65535.0 : f));
    }
  }
  // With h at the rim there is no fall-off: each distance, the rim included, has full weight.
  std::fill_n(&t.fall[std::size_t(kShapeTableRim) * kN], kN, Word(65535));
  t.zeroFrom.resize(std::size_t(kN));
  for (Integer h = 0; h < kN; ++h) {
    // Scans inward from the far end and stops at the first entry whose high byte is not 0. The rim
    // row stops at once and keeps kN.
    Integer z = kN;
    while (z > 0 && (t.fall[std::size_t(h) * kN + std::size_t(z - 1)] >> 8) == 0) --z;
    t.zeroFrom[std::size_t(h)] = z;
  }

  return t;
}

const ShapeTables& shapeTables() {
  // The language builds a local static once, even when several threads arrive together. Afterwards
  // the tables are only read, so pointers into them stay good while the program runs.
  static const ShapeTables t = buildShapeTables();
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Sub-row spans

void ellipseSpansRef(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out) {
  for (Integer k = 0; k < 16; ++k) {
    const Single Y = base + Single(k) * 0.0625f;
    const Single D = B * B * Y * Y - 4.0f * C * (E * Y * Y - 1.0f);
    // A line that misses the ellipse has a negative D. Holding it at 0 avoids the root of a
    // negative number, and the crosses flag still records the miss.
    const Single sq = std::sqrt(std::max(D, 0.0f));
    out.xl[k] = (-B * Y - sq) / (2.0f * C) + x;
    out.xr[k] = (-B * Y + sq) / (2.0f * C) + x;
    out.crosses[k] = D > 0.0f && out.xl[k] <= out.xr[k];  // false for NaN too
  }
}

// Four sub-rows at a time, with the products grouped as in ellipseSpansRef. Regrouping them would
// change the rounding and could move an edge by a sixteenth.
void ellipseSpans(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out) {
  const __m128 vBB = _mm_set1_ps(B * B), vNegB = _mm_set1_ps(-B), vE = _mm_set1_ps(E);
  const __m128 v4C = _mm_set1_ps(4.0f * C), v2C = _mm_set1_ps(2.0f * C), vX = _mm_set1_ps(x);
  const __m128 vOne = _mm_set1_ps(1.0f), vZero = _mm_setzero_ps(), vBase = _mm_set1_ps(base);
  for (Integer k = 0; k < 16; k += 4) {
    // _mm_set_ps takes the highest lane first, so lane 0 holds sub-row k and the stores below keep
    // the order.
    const __m128 kf = _mm_set_ps(Single(k + 3), Single(k + 2), Single(k + 1), Single(k));
    const __m128 Y = _mm_add_ps(vBase, _mm_mul_ps(kf, _mm_set1_ps(0.0625f)));
    const __m128 bbyy = _mm_mul_ps(_mm_mul_ps(vBB, Y), Y);
    const __m128 eyy = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(vE, Y), Y), vOne);
    const __m128 D = _mm_sub_ps(bbyy, _mm_mul_ps(v4C, eyy));
    const __m128 sq = _mm_sqrt_ps(_mm_max_ps(D, vZero));
    const __m128 nby = _mm_mul_ps(vNegB, Y);
    const __m128 xl = _mm_add_ps(_mm_div_ps(_mm_sub_ps(nby, sq), v2C), vX);
    const __m128 xr = _mm_add_ps(_mm_div_ps(_mm_add_ps(nby, sq), v2C), vX);
    _mm_storeu_ps(out.xl + k, xl);
    _mm_storeu_ps(out.xr + k, xr);
    // Both comparisons are false for NaN, so such a sub-row counts as not crossed. Each lane's
    // sign bit becomes one flag.
    const int m = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(D, vZero), _mm_cmple_ps(xl, xr)));
    for (Integer j = 0; j < 4; ++j) out.crosses[k + j] = (m >> j) & 1;
  }
}

// ---------------------------------------------------------------------------------------
// Coverage

Cardinal subRowCoverageRef(const Integer* L, const Integer* R, Integer c16) {
  // A pixel is a grid of 16 × 16 cells, and the sum collects the cells outside the span. L and R
  // are the first and last covered cell, c16 the pixel's first. With c16 = 32, L = 36 and R = 100
  // a sub-row loses 4 cells on the left and none on the right; sixteen such rows give 256 - 64 =
  // 192.
  Int64 sum = 0;
  for (Integer k = 0; k < 16; ++k) {
    sum += std::clamp<Int64>(Int64(L[k]) - c16, 0, 16) +
           std::clamp<Int64>(Int64(c16) - R[k] + 15, 0, 16);
  }
  // With L at most R a sub-row loses 16 cells at the most, so the result stays within 0 to 256. A
  // full pixel is 256, which does not fit a byte.
  return Cardinal(256 - sum);
}

// The differences are taken in 32 bits, where subRowCoverageRef widens to 64, so they must not
// overflow here.
Cardinal subRowCoverage(const Integer* L, const Integer* R, Integer c16) {
  const __m128i c = _mm_set1_epi32(c16), c15 = _mm_set1_epi32(c16 + 15);
  const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi16(16);
  auto lterms = [&](Integer k) {
    const __m128i a = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(L + k)), c);
    const __m128i b =
        _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(L + k + 4)), c);
    // Packing to 16 bits saturates, so a far-off end keeps its sign and still clamps to 0 or 16.
    return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), sixteen);
  };
  auto rterms = [&](Integer k) {
    const __m128i a = _mm_sub_epi32(c15, _mm_loadu_si128(reinterpret_cast<const __m128i*>(R + k)));
    const __m128i b =
        _mm_sub_epi32(c15, _mm_loadu_si128(reinterpret_cast<const __m128i*>(R + k + 4)));
    return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), sixteen);
  };
  __m128i s =
      _mm_add_epi16(_mm_add_epi16(lterms(0), lterms(8)), _mm_add_epi16(rterms(0), rterms(8)));
  // Folds the eight lanes into lane 0. A lane holds four terms of at most 16, so the 16-bit sums
  // cannot overflow.
  s = _mm_add_epi16(s, _mm_srli_si128(s, 8));
  s = _mm_add_epi16(s, _mm_srli_si128(s, 4));
  s = _mm_add_epi16(s, _mm_srli_si128(s, 2));
  return 256u - Cardinal(_mm_cvtsi128_si32(s) & 0xFFFF);
}

// ---------------------------------------------------------------------------------------
// Sub-row ends

void subRowEndsRef(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                   Integer miss, TSubRowEnds& out) {
  // first and last count sub-rows from 1. The pair 0 and -1 means none crossed, and a loop from
  // first to last then does nothing.
  out.first = 0;
  out.last = -1;
  out.minL = out.maxR = 0;
  for (Integer k = 1; k <= 16; ++k) {
    // A miss gets the same value for both ends. If that value lies outside the pixel asked for,
    // subRowCoverage takes all 16 cells away for this sub-row.
    if (!sp.crosses[k - 1]) {
      out.L[k - 1] = out.R[k - 1] = miss;
      continue;
    }
    // Clamping comes before the conversion to whole numbers, so a distant crossing cannot leave
    // the range of Integer as long as the limits fit.
    const Single xl = std::clamp(sp.xl[k - 1], clampLo, clampHi);
    const Single xr = std::clamp(sp.xr[k - 1], clampLo, clampHi);
    // Rounds to the nearest sixteenth, then counts from origin16. For xl = 2.3 and origin16 = 32:
    // 36.8 + 0.5 gives 37, less 1 is 36, less 32 is 4.
    out.L[k - 1] = Integer(std::floor(16.0f * xl + 0.5f)) - 1 - origin16;
    out.R[k - 1] = Integer(std::floor(16.0f * xr + 0.5f)) - 1 - origin16;
    // minL and maxR are whole pixels and do not have the origin taken off, unlike L and R.
    const Integer fl = Integer(std::floor(xl)), fr = Integer(std::floor(xr));
    if (out.last < out.first) {
      out.first = k;
      out.minL = fl;
      out.maxR = fr;
    } else {
      out.minL = std::min(out.minL, fl);
      out.maxR = std::max(out.maxR, fr);
    }
    out.last = k;
  }
  // Taken over all sixteen entries, misses included. One missed sub-row is enough to shrink the
  // stretch from maxL to minR, which all sub-rows cover, to the miss position at most.
  out.maxL = *std::max_element(out.L, out.L + 16);
  out.minR = *std::min_element(out.R, out.R + 16);
}

namespace {

// floor of four floats within 32 bits: truncate, then one less where that rose.
inline __m128i floorPs(__m128 x) {
  // For -1.5 truncation gives -1, which is above -1.5. The comparison mask is -1 as an integer, so
  // adding it gives -2.
  const __m128i t = _mm_cvttps_epi32(x);
  return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), x)));
}
// SSE2 has no signed 32-bit minimum, so it is built from a comparison and a bitwise choice.
inline __m128i minEpi32(__m128i a, __m128i b) {
  const __m128i m = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
}
inline __m128i maxEpi32(__m128i a, __m128i b) {
  const __m128i m = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}
inline Integer hmin(__m128i v) {
  // Compares the two halves, then the two neighbours, which leaves the smallest of the four in
  // lane 0.
  v = minEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = minEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(v);
}
inline Integer hmax(__m128i v) {
  v = maxEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = maxEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(v);
}

// first and last from the crossing bits, minL and maxR from the lanes of the crossing floors,
// maxL and minR from the lanes of the ends.
inline void finishEnds(unsigned mask, __m128i vmin, __m128i vmax, __m128i vmaxL, __m128i vminR,
                       TSubRowEnds& out) {
  // These two are set before the early return because they include the miss values and are valid
  // even when nothing crosses.
  out.maxL = hmax(vmaxL);
  out.minR = hmin(vminR);
  // Also protects the bit counts below, whose builtins are undefined for 0.
  if (mask == 0) {
    out.first = 0;
    out.last = -1;
    out.minL = out.maxR = 0;
    return;
  }
  // Bit k stands for sub-row k + 1. A mask of 0x0FF0 has 4 zeros below and 20 above, so first is 5
  // and last is 12.
  out.first = Integer(__builtin_ctz(mask)) + 1;
  out.last = 32 - Integer(__builtin_clz(mask));
  out.minL = hmin(vmin);
  out.maxR = hmax(vmax);
}

}  // namespace

void subRowEnds(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                Integer miss, TSubRowEnds& out) {
  const __m128 lo = _mm_set1_ps(clampLo), hi = _mm_set1_ps(clampHi);
  const __m128 v16 = _mm_set1_ps(16.0f), half = _mm_set1_ps(0.5f);
  // off combines the two subtractions of subRowEndsRef, the 1 and the origin.
  const __m128i off = _mm_set1_epi32(origin16 + 1), vMiss = _mm_set1_epi32(miss);
  // These are the neutral starting values; the missed lanes are also filled with them below, so
  // they never win the minimum or maximum of the pixel floors.
  const __m128i big = _mm_set1_epi32(0x7FFFFFFF), small = _mm_set1_epi32(Integer(0x80000000u));
  __m128i vmin = big, vmax = small, vmaxL = small, vminR = big;
  unsigned mask = 0;
  for (Integer k = 0; k < 16; k += 4) {
    // Crossing flags of four sub-rows as all-ones lanes.
    const __m128i cr = _mm_sub_epi32(
        _mm_setzero_si128(),
        _mm_set_epi32(sp.crosses[k + 3], sp.crosses[k + 2], sp.crosses[k + 1], sp.crosses[k]));
    // std::clamp(x, lo, hi) = x < lo ? lo : (hi < x ? hi : x); the crossings are never NaN.
    const __m128 xl = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sp.xl + k), lo), hi);
    const __m128 xr = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sp.xr + k), lo), hi);
    const __m128i L = _mm_sub_epi32(floorPs(_mm_add_ps(_mm_mul_ps(v16, xl), half)), off);
    const __m128i R = _mm_sub_epi32(floorPs(_mm_add_ps(_mm_mul_ps(v16, xr), half)), off);
    const __m128i Lk = _mm_or_si128(_mm_and_si128(cr, L), _mm_andnot_si128(cr, vMiss));
    const __m128i Rk = _mm_or_si128(_mm_and_si128(cr, R), _mm_andnot_si128(cr, vMiss));
    // An aligned store: L and R of TSubRowEnds must start on 16-byte boundaries.
    _mm_store_si128(reinterpret_cast<__m128i*>(out.L + k), Lk);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.R + k), Rk);
    vmaxL = maxEpi32(vmaxL, Lk);
    vminR = minEpi32(vminR, Rk);
    vmin = minEpi32(vmin, _mm_or_si128(_mm_and_si128(cr, floorPs(xl)), _mm_andnot_si128(cr, big)));
    vmax =
        maxEpi32(vmax, _mm_or_si128(_mm_and_si128(cr, floorPs(xr)), _mm_andnot_si128(cr, small)));
    mask |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(cr))) << k;
  }
  finishEnds(mask, vmin, vmax, vmaxL, vminR, out);
}

#if defined(__x86_64__) || defined(__i386__)
// floor of eight floats within 32 bits.
__attribute__((target("avx2"))) inline __m256i floorI(__m256 v) {
  return _mm256_cvttps_epi32(_mm256_floor_ps(v));
}

// The lane-wise min and max of the two halves.
__attribute__((target("avx2"))) inline __m128i halvesMin(__m256i v) {
  return _mm_min_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}
__attribute__((target("avx2"))) inline __m128i halvesMax(__m256i v) {
  return _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// Eight sub-rows per step: the IEEE operations of ellipseSpans and subRowEnds in their order.
__attribute__((target("avx2"))) void ellipseEndsAVX2(Single B, Single C, Single E, Single x,
                                                     Single base, Single clampLo, Single clampHi,
                                                     Integer origin16, Integer miss,
                                                     TSubRowEnds& out) {
  // Runs both steps in registers without storing the spans in between. The target attribute
  // compiles AVX2 code whatever the build flags are, so callers must know that the processor has
  // AVX2.
  const __m256 vBB = _mm256_set1_ps(B * B), vNegB = _mm256_set1_ps(-B), vE = _mm256_set1_ps(E);
  const __m256 v4C = _mm256_set1_ps(4.0f * C), v2C = _mm256_set1_ps(2.0f * C);
  const __m256 vX = _mm256_set1_ps(x), vOne = _mm256_set1_ps(1.0f), vZero = _mm256_setzero_ps();
  const __m256 vBase = _mm256_set1_ps(base), step = _mm256_set1_ps(0.0625f);
  const __m256 lo = _mm256_set1_ps(clampLo), hi = _mm256_set1_ps(clampHi);
  const __m256 v16 = _mm256_set1_ps(16.0f), half = _mm256_set1_ps(0.5f);
  const __m256i off = _mm256_set1_epi32(origin16 + 1), vMiss = _mm256_set1_epi32(miss);
  const __m256i big = _mm256_set1_epi32(0x7FFFFFFF),
                small = _mm256_set1_epi32(Integer(0x80000000u));
  __m256i vmin = big, vmax = small, vmaxL = small, vminR = big;
  unsigned mask = 0;
  for (Integer k = 0; k < 16; k += 8) {
    const __m256 kf = _mm256_setr_ps(Single(k), Single(k + 1), Single(k + 2), Single(k + 3),
                                     Single(k + 4), Single(k + 5), Single(k + 6), Single(k + 7));
    const __m256 Y = _mm256_add_ps(vBase, _mm256_mul_ps(kf, step));
    const __m256 bbyy = _mm256_mul_ps(_mm256_mul_ps(vBB, Y), Y);
    const __m256 eyy = _mm256_sub_ps(_mm256_mul_ps(_mm256_mul_ps(vE, Y), Y), vOne);
    const __m256 D = _mm256_sub_ps(bbyy, _mm256_mul_ps(v4C, eyy));
    const __m256 sq = _mm256_sqrt_ps(_mm256_max_ps(D, vZero));
    const __m256 nby = _mm256_mul_ps(vNegB, Y);
    const __m256 xl0 = _mm256_add_ps(_mm256_div_ps(_mm256_sub_ps(nby, sq), v2C), vX);
    const __m256 xr0 = _mm256_add_ps(_mm256_div_ps(_mm256_add_ps(nby, sq), v2C), vX);
    const __m256 crf =
        _mm256_and_ps(_mm256_cmp_ps(D, vZero, _CMP_GT_OQ), _mm256_cmp_ps(xl0, xr0, _CMP_LE_OQ));
    const __m256i cr = _mm256_castps_si256(crf);
    // Crossing ends are never NaN; the others are replaced below.
    const __m256 xl = _mm256_min_ps(_mm256_max_ps(xl0, lo), hi);
    const __m256 xr = _mm256_min_ps(_mm256_max_ps(xr0, lo), hi);
    const __m256i L = _mm256_sub_epi32(floorI(_mm256_add_ps(_mm256_mul_ps(v16, xl), half)), off);
    const __m256i R = _mm256_sub_epi32(floorI(_mm256_add_ps(_mm256_mul_ps(v16, xr), half)), off);
    const __m256i Lk = _mm256_blendv_epi8(vMiss, L, cr), Rk = _mm256_blendv_epi8(vMiss, R, cr);
    // Unaligned stores, since the 16-byte alignment that subRowEnds relies on is not enough for
    // aligned 32-byte ones.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.L + k), Lk);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.R + k), Rk);
    vmaxL = _mm256_max_epi32(vmaxL, Lk);
    vminR = _mm256_min_epi32(vminR, Rk);
    vmin = _mm256_min_epi32(vmin, _mm256_blendv_epi8(big, floorI(xl), cr));
    vmax = _mm256_max_epi32(vmax, _mm256_blendv_epi8(small, floorI(xr), cr));
    mask |= unsigned(_mm256_movemask_ps(crf)) << k;
  }
  // The eight lanes are halved to four first, so the SSE2 finishEnds serves both versions.
  finishEnds(mask, halvesMin(vmin), halvesMax(vmax), halvesMax(vmaxL), halvesMin(vminR), out);
}
#else
void ellipseEndsAVX2(Single B, Single C, Single E, Single x, Single base, Single clampLo,
                     Single clampHi, Integer origin16, Integer miss, TSubRowEnds& out) {
  // Other targets reach the result through the two separate steps, with the spans in a local.
  TEllipseSpans sp;
  ellipseSpans(B, C, E, x, base, sp);
  subRowEnds(sp, clampLo, clampHi, origin16, miss, out);
}
#endif

// ---------------------------------------------------------------------------------------
// Fall-off runs

Cardinal falloffAtRef(Integer h, std::int64_t U, std::int64_t V) {
  const ShapeTables& t = shapeTables();
  // U and V carry 16 fraction bits. The sign goes before the shift, because shifting a negative
  // number rounds away from zero and would make the shape lopsided. U = 3 << 16 and V = -4 << 16
  // give columns 3 and 4, distance 5 and entry 5 of row h. h itself is not checked and must lie
  // within 0 to the rim.
  const Int64 au = U < 0 ? -U : U, av = V < 0 ? -V : V;
  const Int64 ui = std::min<Int64>(au >> 16, kShapeTableRim);
  const Int64 vi = std::min<Int64>(av >> 16, kShapeTableRim);
  return Cardinal(t.fall[std::size_t(h) * kN + t.dist[std::size_t(vi) * kN + std::size_t(ui)]]) >>
         8;
}

Cardinal falloffAt(Integer h, std::int64_t U, std::int64_t V) {
  return falloffAtRow(shapeTables().fall.data() + std::size_t(h) * kN, U, V);
}

void falloffRunRef(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                   Byte* out) {
  for (Integer k = 0; k < kFalloffRun; ++k) {
    out[k] = Byte(falloffAtRef(h, U, V));
    U += dU;
    V += dV;
  }
}

namespace {
// Lanes hold 32-bit coordinates: every one of the sixteen must fit; otherwise the run is
// taken pixel by pixel.
bool falloffRunBeyondLanes(const Word* row, Int64& U, Int64& V, Int64 dU, Int64 dV, Byte* out) {
  // The last of the sixteen positions is at most 2^30 + 15 × 2^25 = 1577058304 from zero, below
  // 2^31, so the lanes cannot overflow.
  constexpr Int64 kLim = Int64(1) << 30, kStepLim = Int64(1) << 25;
  if (U >= -kLim && U <= kLim && V >= -kLim && V <= kLim && dU >= -kStepLim && dU <= kStepLim &&
      dV >= -kStepLim && dV <= kStepLim)
    return false;
  // Beyond the limits the run is finished here in 64 bits. True tells the caller that out is
  // filled; on false nothing was written.
  for (Integer k = 0; k < kFalloffRun; ++k) {
    out[k] = Byte(falloffAtRow(row, U, V));
    U += dU;
    V += dV;
  }
  return true;
}
}  // namespace

void falloffRunRowSSE2(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Byte* out) {
  if (falloffRunBeyondLanes(row, U, V, dU, dV, out)) return;
  const Integer u = Integer(U), v = Integer(V), du = Integer(dU), dv = Integer(dV);
  // Lane j starts j steps along the walk, and each pass then moves all four lanes on by four
  // steps.
  __m128i vu = _mm_set_epi32(u + 3 * du, u + 2 * du, u + du, u);
  __m128i vv = _mm_set_epi32(v + 3 * dv, v + 2 * dv, v + dv, v);
  const __m128i du4 = _mm_set1_epi32(4 * du), dv4 = _mm_set1_epi32(4 * dv);
  const __m128i rim = _mm_set1_epi32(kShapeTableRim);
  auto absIndex = [&](__m128i x) {
    // Absolute value without a dedicated instruction: for -5 the mask is -1, the exclusive or
    // gives 4 and subtracting -1 gives 5.
    const __m128i sgn = _mm_srai_epi32(x, 31);
    return minEpi32(_mm_srli_epi32(_mm_sub_epi32(_mm_xor_si128(x, sgn), sgn), 16), rim);
  };
  alignas(16) Integer dist[kFalloffRun];
  for (Integer k = 0; k < kFalloffRun; k += 4) {
    // u in the low and v in the high half of each lane: one madd gives u^2 + v^2.
    const __m128i uv = _mm_or_si128(absIndex(vu), _mm_slli_epi32(absIndex(vv), 16));
    // Both indices are at most 1024, so they fit the signed 16-bit halves madd reads. The sum is
    // at most 2097152, below 2^24, so it converts to float exactly.
    const __m128 sq = _mm_cvtepi32_ps(_mm_madd_epi16(uv, uv));
    // Truncation gives the table's distance: even just below a perfect square the single-precision
    // root does not round up to the next whole number. The corners are held at the rim as in the
    // table.
    _mm_store_si128(reinterpret_cast<__m128i*>(dist + k),
                    minEpi32(_mm_cvttps_epi32(_mm_sqrt_ps(sq)), rim));
    vu = _mm_add_epi32(vu, du4);
    vv = _mm_add_epi32(vv, dv4);
  }
  // SSE2 cannot index a table with a vector, so the distances go through memory and are looked up
  // singly.
  for (Integer k = 0; k < kFalloffRun; ++k) out[k] = Byte(row[dist[k]] >> 8);
}

#if defined(__x86_64__) || defined(__i386__)
// min(|x| >> 16, rim) of each lane.
__attribute__((target("avx2"))) inline __m256i tableIndexAVX2(__m256i x, __m256i rim) {
  return _mm256_min_epi32(_mm256_srli_epi32(_mm256_abs_epi32(x), 16), rim);
}

// n fall-off bytes (a multiple of 8, at most kFalloffRowMax), eight distances per step, the
// table entries read one by one with the distances taken from the register two at a time (on
// the processors measured, loads from the row, which stays in the first-level cache, beat
// gathers, and a trip of the distances through memory stalls on the reloads).
__attribute__((target("avx2"))) void falloffRowAVX2(const Word* row, Int64 U, Int64 V, Int64 dU,
                                                    Int64 dV, Integer n, Byte* out) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i du1 = _mm256_set1_epi32(Integer(dU)), dv1 = _mm256_set1_epi32(Integer(dV));
  // Lane arithmetic wraps at 32 bits, so each lane is right as long as its true position fits,
  // even if the step alone does not.
  __m256i vu = _mm256_add_epi32(_mm256_set1_epi32(Integer(U)), _mm256_mullo_epi32(lane, du1));
  __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(Integer(V)), _mm256_mullo_epi32(lane, dv1));
  const __m256i du8 = _mm256_slli_epi32(du1, 3), dv8 = _mm256_slli_epi32(dv1, 3);
  const __m256i rim = _mm256_set1_epi32(kShapeTableRim);
  // pair holds two neighbouring 32-bit distances, and half picks the lower or the upper one.
  auto entry = [row](std::uint64_t pair, int half) {
    return Byte(row[std::uint32_t(pair >> (32 * half))] >> 8);
  };
  for (Integer k = 0; k < n; k += 8) {
    const __m256i uv =
        _mm256_or_si256(tableIndexAVX2(vu, rim), _mm256_slli_epi32(tableIndexAVX2(vv, rim), 16));
    const __m256 sq = _mm256_cvtepi32_ps(_mm256_madd_epi16(uv, uv));
    const __m256i dist = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_sqrt_ps(sq)), rim);
    const __m128i a = _mm256_castsi256_si128(dist), b = _mm256_extracti128_si256(dist, 1);
    const std::uint64_t d0 = std::uint64_t(_mm_cvtsi128_si64(a));
    const std::uint64_t d1 = std::uint64_t(_mm_extract_epi64(a, 1));
    const std::uint64_t d2 = std::uint64_t(_mm_cvtsi128_si64(b));
    const std::uint64_t d3 = std::uint64_t(_mm_extract_epi64(b, 1));
    out[k] = entry(d0, 0);
    out[k + 1] = entry(d0, 1);
    out[k + 2] = entry(d1, 0);
    out[k + 3] = entry(d1, 1);
    out[k + 4] = entry(d2, 0);
    out[k + 5] = entry(d2, 1);
    out[k + 6] = entry(d3, 0);
    out[k + 7] = entry(d3, 1);
    // After the last pass this may wrap; the value is not used again.
    vu = _mm256_add_epi32(vu, du8);
    vv = _mm256_add_epi32(vv, dv8);
  }
}

__attribute__((target("avx2"))) void falloffRunRowAVX2(const Word* row, Int64 U, Int64 V, Int64 dU,
                                                       Int64 dV, Byte* out) {
  // The row kernel makes no range check of its own, so it has to happen here.
  if (falloffRunBeyondLanes(row, U, V, dU, dV, out)) return;
  falloffRowAVX2(row, U, V, dU, dV, kFalloffRun, out);
}
#else
void falloffRowAVX2(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Integer n, Byte* out) {
  falloffRowRef(row, U, V, dU, dV, n, out);
}
void falloffRunRowAVX2(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Byte* out) {
  falloffRunRowSSE2(row, U, V, dU, dV, out);
}
#endif

void falloffRunRow(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Byte* out) {
  // The processor is asked at run time, which lets one build run with and without AVX2.
  if (vtcrows::avx2Available())
    falloffRunRowAVX2(row, U, V, dU, dV, out);
  else
    falloffRunRowSSE2(row, U, V, dU, dV, out);
}

void falloffRowRef(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Integer n, Byte* out) {
  // Walks in 64 bits and takes one pixel at a time, so neither the lane limits nor the
  // multiple-of-8 rule for n applies.
  for (Integer k = 0; k < n; ++k) {
    out[k] = Byte(falloffAtRow(row, U, V));
    U += dU;
    V += dV;
  }
}

void falloffRow(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Integer n, Byte* out) {
  // The lanes hold U + k dU and V + k dV for k < n in 32 bits: both ends of each walk must.
  constexpr Int64 kLim = (Int64(1) << 31) - 1;
  // Bounds the step so that da * (n - 1) cannot overflow 64 bits while the far end is tested.
  constexpr Int64 kStepLim = Int64(1) << 40;
  // The walk is a straight line, so if both ends fit, everything between does too. From 0 with a
  // step of 2^28, n = 8 ends at 1879048192 and fits, while n = 16 does not.
  auto fits = [&](Int64 a, Int64 da) {
    return a >= -kLim && a <= kLim && da >= -kStepLim && da <= kStepLim &&
           a + da * (n - 1) >= -kLim && a + da * (n - 1) <= kLim;
  };
  if (fits(U, dU) && fits(V, dV) && vtcrows::avx2Available()) {
    // This path writes eight bytes per pass, so n has to be a multiple of 8 or it would write past
    // the end of out.
    falloffRowAVX2(row, U, V, dU, dV, n, out);
    return;
  }
  Integer k = 0;
  // Each run makes its own lane check, so a walk that is too long as a whole can still use the
  // lanes for the stretches that fit.
  for (; k + kFalloffRun <= n; k += kFalloffRun) {
    falloffRunRowSSE2(row, U, V, dU, dV, out + k);
    U += dU * kFalloffRun;
    V += dV * kFalloffRun;
  }
  for (; k < n; ++k) {
    out[k] = Byte(falloffAtRow(row, U, V));
    U += dU;
    V += dV;
  }
}

void falloffRun(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                Byte* out) {
  falloffRunRow(shapeTables().fall.data() + std::size_t(h) * kN, U, V, dU, dV, out);
}

void falloffWeightsRef(const Byte* f, Byte o, Byte* w) {
  // A fall-off of 200 at o = 128 gives 25600 / 255, so 100.
  for (Integer k = 0; k < kFalloffRun; ++k) w[k] = Byte(div255(Cardinal(o) * f[k]));
}

void falloffWeightSpanRef(const Byte* f, Byte o, Byte* w, Integer n, Integer& first,
                          Integer& last) {
  // If every weight is 0 these values remain, and a loop from first to last does nothing.
  first = n;
  last = -1;
  for (Integer k = 0; k < n; ++k) {
    w[k] = Byte(div255(Cardinal(o) * f[k]));
    // The scaled weight is tested, not the fall-off: a fall-off of 1 at o = 100 already gives 0.
    // Weights 0, 0, 7, 0, 9, 0 give first 2 and last 4, so zeros can lie inside the span.
    if (w[k] == 0) continue;
    first = std::min(first, k);
    last = k;
  }
}

// ---------------------------------------------------------------------------------------
// Weights under a selection mask row

bool maskWeightsRef(Byte* w, const Byte* m, Integer n) {
  Cardinal any = 0;
  // Works in place, and collects the bits of all results so the caller learns whether the row has
  // anything left to draw.
  for (Integer k = 0; k < n; ++k) any |= w[k] = Byte(div255(Cardinal(w[k]) * m[k]));
  return any != 0;
}

bool constMaskWeightsRef(Byte* out, Byte w, const Byte* m, Integer n) {
  Cardinal any = 0;
  for (Integer k = 0; k < n; ++k) any |= out[k] = Byte(div255(Cardinal(w) * m[k]));
  return any != 0;
}

namespace {
// div255(a[k] x b[k]) of sixteen bytes.
inline __m128i mulDiv255Epu8(__m128i a, __m128i b) {
  // The bytes are widened to 16 bits before multiplying. The largest product, 255 × 255 = 65025,
  // fits an unsigned lane, and after the division each result fits a byte again.
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo =
      div255Epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
  const __m128i hi =
      div255Epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
  return _mm_packus_epi16(lo, hi);
}
}  // namespace

bool maskWeights(Byte* w, const Byte* m, Integer n) {
  __m128i any = _mm_setzero_si128();
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(w + k);
    const __m128i r =
        mulDiv255Epu8(_mm_loadu_si128(p), _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + k)));
    _mm_storeu_si128(p, r);
    any = _mm_or_si128(any, r);
  }
  if (k < n) {
    // The last few through the same sixteen lanes, on copies (the rest of the lanes are 0).
    alignas(16) Byte tw[16] = {}, tm[16] = {};
    std::memcpy(tw, w + k, std::size_t(n - k));
    std::memcpy(tm, m + k, std::size_t(n - k));
    const __m128i r = mulDiv255Epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(tw)),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(tm)));
    _mm_store_si128(reinterpret_cast<__m128i*>(tw), r);
    // Only the n - k real bytes go back, so whatever follows the row in memory is untouched. The
    // padding lanes are 0 and cannot affect the returned flag.
    std::memcpy(w + k, tw, std::size_t(n - k));
    any = _mm_or_si128(any, r);
  }
  // All sixteen bytes equal to 0 give 0xFFFF, meaning that no weight is left. An empty row also
  // returns false.
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF;
}

bool constMaskWeights(Byte* out, Byte w, const Byte* m, Integer n) {
  const __m128i vw = _mm_set1_epi8(char(w));
  __m128i any = _mm_setzero_si128();
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i r = mulDiv255Epu8(vw, _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + k)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), r);
    any = _mm_or_si128(any, r);
  }
  if (k < n) {
    // The mask padding must be 0: the constant weight fills all sixteen lanes, and only a zero
    // mask byte keeps the extra ones out of the flag.
    alignas(16) Byte tm[16] = {};
    std::memcpy(tm, m + k, std::size_t(n - k));
    alignas(16) Byte tw[16];
    const __m128i r = mulDiv255Epu8(vw, _mm_load_si128(reinterpret_cast<const __m128i*>(tm)));
    _mm_store_si128(reinterpret_cast<__m128i*>(tw), r);
    std::memcpy(out + k, tw, std::size_t(n - k));
    any = _mm_or_si128(any, r);
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF;
}

// ---------------------------------------------------------------------------------------
// Constant-weight runs

void blend8MaxRunRef(PByte dst, Integer n, Byte v, Byte w) {
  for (Integer k = 0; k < n; ++k) Blend8Max(dst + k, v, w);
}

void blend8MaxRun(PByte dst, Integer n, Byte v, Byte w) {
  // The weighted value is the same along the whole run and is worked out once. At v = 200 and w =
  // 128 it is about 100: a pixel of 40 rises to it, one of 120 stays. Repeating the run changes
  // nothing more.
  const Byte m = Byte(mul255(v, w));
  const __m128i vm = _mm_set1_epi8(char(m));
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    _mm_storeu_si128(p, _mm_max_epu8(_mm_loadu_si128(p), vm));
  }
  for (; k < n; ++k)
    if (m > dst[k]) dst[k] = m;
}

void blend8MixRunRef(PByte dst, Integer n, Byte v, Byte w) {
  for (Integer k = 0; k < n; ++k) Blend8Mix(dst + k, v, w);
}

void blend8MaxWeightsRef(PByte dst, Byte v, const Byte* w, Integer n) {
  for (Integer k = 0; k < n; ++k) Blend8Max(dst + k, v, w[k]);
}

void blend8MaxWeights(PByte dst, Byte v, const Byte* w, Integer n) {
  const __m128i zero = _mm_setzero_si128(), vv = _mm_set1_epi16(short(v));
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i ww = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
    const __m128i lo = div255Epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(ww, zero), vv));
    const __m128i hi = div255Epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(ww, zero), vv));
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    _mm_storeu_si128(p, _mm_max_epu8(_mm_loadu_si128(p), _mm_packus_epi16(lo, hi)));
  }
  // The rest of the row goes through the scalar blend. It must agree with the lanes to the last
  // bit, or the result would depend on where the row is split.
  for (; k < n; ++k) Blend8Max(dst + k, v, w[k]);
}

void blend8MixWeightsRef(PByte dst, Byte v, const Byte* w, Integer n) {
  for (Integer k = 0; k < n; ++k) Blend8Mix(dst + k, v, w[k]);
}

void blend8MixWeights(PByte dst, Byte v, const Byte* w, Integer n) {
  const __m128i zero = _mm_setzero_si128(), vv = _mm_set1_epi16(short(v)),
                v255 = _mm_set1_epi16(255);
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i ww = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    const __m128i d = _mm_loadu_si128(p);
    auto half = [&](__m128i d16, __m128i w16) {
      // The two weights add up to 255, so the sum is at most 65025 and fits 16 bits. A pixel of
      // 100 with v = 200 and w = 51 gives 20400 + 10200 = 30600, divided by 255 is 120.
      return div255Epu16(
          _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(v255, w16)), _mm_mullo_epi16(vv, w16)));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(ww, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(ww, zero));
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
  }
  for (; k < n; ++k) Blend8Mix(dst + k, v, w[k]);
}

void blend8MixRun(PByte dst, Integer n, Byte v, Byte w) {
  // target * (255 - w) + v * w stays below 65536.
  const __m128i iw = _mm_set1_epi16(short(255 - w)), vw = _mm_set1_epi16(short(Cardinal(v) * w));
  const __m128i zero = _mm_setzero_si128();
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    const __m128i d = _mm_loadu_si128(p);
    const __m128i lo =
        div255Epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), iw), vw));
    const __m128i hi =
        div255Epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iw), vw));
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
  }
  for (; k < n; ++k) Blend8Mix(dst + k, v, w);
}

// ---------------------------------------------------------------------------------------
// Tables

const Word* shapeDistanceTable() { return shapeTables().dist.data(); }
const Word* shapeFalloffTable() { return shapeTables().fall.data(); }

Word shapeDistance(Integer u, Integer v) {
  // Negative coordinates become 0 here, whereas falloffAtRef takes their absolute value.
  u = std::clamp(u, 0, kShapeTableRim);
  v = std::clamp(v, 0, kShapeTableRim);
  return shapeTables().dist[std::size_t(v) * kN + u];
}

Integer shapeFalloffZeroFrom(Integer h) {
  // From the returned distance on, the weight byte is 0, so a caller can leave those pixels out.
  // At the rim hardness the result is kN, beyond the last distance.
  return shapeTables().zeroFrom[std::size_t(std::clamp(h, 0, kShapeTableRim))];
}

Word shapeFalloff(Integer h, Integer d) {
  // Returns the full 16-bit entry; the run functions deliver only its high byte.
  h = std::clamp(h, 0, kShapeTableRim);
  d = std::clamp(d, 0, kShapeTableRim);
  return shapeTables().fall[std::size_t(h) * kN + d];
}

}  // namespace vg
