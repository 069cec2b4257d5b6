/*
 * Solves the ellipse equation at six evenly spaced offsets across one pixel column, cuts each
 * chord to the rows being drawn and reduces the results to a row range and a sub-column range. A
 * run-time check picks either an eight-lane AVX2 routine or a scalar loop. Both must round alike
 * and treat ties alike, so a change to one formula has to be made in both.
 */
#include "brush/nibColumn.h"

#include <algorithm>
#include <bit>
#include <cmath>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/vtcBlendRows.h"

namespace vg {

namespace {

// Taken off the lower limit so that its floor stays on the last row: lastRow 9 gives 9.833, not
// 10.
constexpr Single kNibSixth = 1.0f / 6;
// Half a sub-column, which moves each sample to the middle of its strip: 1/12 for q = 1, 11/12 for
// q = 6.
constexpr Single kNibTwelfth = 1.0f / 12;

// Floor by the truncating conversion (the values stay inside the Integer range).
inline Integer nibFloor(Single v) {
  // Conversion truncates toward zero, so -0.5 first becomes 0 and the comparison then lowers it to
  // -1.
  const Integer t = static_cast<Integer>(v);
  return t - (v < static_cast<Single>(t) ? 1 : 0);
}

#if defined(__x86_64__)
// std::max(x, y) is max_ps(y, x) and std::min(x, y) min_ps(y, x): they pick the same operand on
// ties and unordered values.
__attribute__((target("avx2"))) void nibColumnAvx2(Integer i, Single fa, Single A, Single B,
                                                   Single yc, Integer firstRow, Integer lastRow,
                                                   Integer nb, SNibColumn& c) {
  // static_cast<Single>(q - 1) / 6 for q = 1..8, folded with the same rounding.
  const __m256 sub = _mm256_setr_ps(0.0f / 6, 1.0f / 6, 2.0f / 6, 3.0f / 6, 4.0f / 6, 5.0f / 6,
                                    6.0f / 6, 7.0f / 6);
  // Added in the same order as the scalar expression; regrouping the terms could change the last
  // bit.
  const __m256 t = _mm256_add_ps(
      _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(static_cast<Single>(i)), sub), _mm256_set1_ps(fa)),
      _mm256_set1_ps(kNibTwelfth));
  const __m256 tt = _mm256_mul_ps(t, t);
  const __m256 AA = _mm256_set1_ps(A * A);
  const __m256 inside = _mm256_cmp_ps(tt, AA, _CMP_LT_OQ);
  const __m256 u = _mm256_div_ps(
      _mm256_mul_ps(_mm256_set1_ps(B), _mm256_sqrt_ps(_mm256_sub_ps(AA, tt))), _mm256_set1_ps(A));
  const __m256 ycv = _mm256_set1_ps(yc);
  // Lanes outside the ellipse took the root of a negative number and hold NaN; the mask turns them
  // into 0.
  const __m256 top = _mm256_and_ps(
      inside, _mm256_max_ps(_mm256_set1_ps(static_cast<Single>(firstRow)), _mm256_sub_ps(ycv, u)));
  const __m256 bot = _mm256_and_ps(
      inside, _mm256_min_ps(_mm256_set1_ps(static_cast<Single>(lastRow + 1) - kNibSixth),
                            _mm256_add_ps(ycv, u)));
  const __m256 counted = _mm256_and_ps(
      inside,
      _mm256_and_ps(
          _mm256_cmp_ps(top, _mm256_set1_ps(static_cast<Single>(nb - 1) - kNibSixth), _CMP_LE_OQ),
          _mm256_cmp_ps(bot, _mm256_setzero_ps(), _CMP_GE_OQ)));
  // Lane 0 is q = 1, hence the offset; the two spare lanes spill into elements 7 and 8, so the
  // arrays need nine.
  _mm256_storeu_ps(c.tq + 1, t);
  _mm256_storeu_ps(c.top + 1, top);
  _mm256_storeu_ps(c.bot + 1, bot);
  const unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(counted)) & 0x3Fu;
  alignas(32) Integer floorTop[8], floorBot[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(floorTop),
                     _mm256_cvttps_epi32(_mm256_floor_ps(top)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(floorBot),
                     _mm256_cvttps_epi32(_mm256_floor_ps(bot)));
  c.jTop = nb;
  c.jBot = -1;
  for (Integer k = 0; k < 6; ++k) {
    const bool on = ((mask >> k) & 1u) != 0;
    c.counts[k + 1] = on;
    if (!on) continue;
    c.jTop = std::min(c.jTop, floorTop[k]);
    c.jBot = std::max(c.jBot, floorBot[k]);
  }
  // Bit k stands for q = k + 1: mask 0b011110 gives qMin 2 and qMax 5.
  c.qMin = mask != 0 ? std::countr_zero(mask) + 1 : 7;
  c.qMax = mask != 0 ? 32 - std::countl_zero(mask) : 0;
}
#endif

}  // namespace

void nibColumnPlain(Integer i, Single fa, Single A, Single B, Single yc, Integer firstRow,
                    Integer lastRow, Integer nb, SNibColumn& c) {
  c.jTop = nb;
  c.jBot = -1;
  c.qMin = 7;
  c.qMax = 0;
  for (Integer q = 1; q <= 6; ++q) {
    c.top[q] = c.bot[q] = 0;
    c.counts[q] = false;
    const Single t = static_cast<Single>(i) + static_cast<Single>(q - 1) / 6 - fa + kNibTwelfth;
    c.tq[q] = t;
    // Written as a negation so that NaN is rejected too. A zero A never passes, which keeps the
    // division below defined.
    if (!(t * t < A * A)) continue;
    // Half the chord at offset t: A = 5, B = 2.5, t = 3 gives 2.5 * 4 / 5 = 2.
    const Single u = B * std::sqrt(A * A - t * t) / A;
    c.top[q] = std::max(yc - u, static_cast<Single>(firstRow));
    c.bot[q] = std::min(yc + u, static_cast<Single>(lastRow + 1) - kNibSixth);
    // A chord that fails here keeps its top and bot but stays out of the ranges.
    if (!(c.top[q] <= static_cast<Single>(nb - 1) - kNibSixth && c.bot[q] >= 0)) continue;
    c.counts[q] = true;
    c.jTop = std::min(c.jTop, nibFloor(c.top[q]));
    c.jBot = std::max(c.jBot, nibFloor(c.bot[q]));
    c.qMin = std::min(c.qMin, q);
    c.qMax = std::max(c.qMax, q);
  }
}

void nibColumnWide(Integer i, Single fa, Single A, Single B, Single yc, Integer firstRow,
                   Integer lastRow, Integer nb, SNibColumn& c) {
#if defined(__x86_64__)
  if (vtcrows::avx2Available()) {
    nibColumnAvx2(i, fa, A, B, yc, firstRow, lastRow, nb, c);
    return;
  }
#endif
  nibColumnPlain(i, fa, A, B, yc, firstRow, lastRow, nb, c);
}

}  // namespace vg
