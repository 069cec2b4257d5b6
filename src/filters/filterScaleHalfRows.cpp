#include <immintrin.h>

#include "filters/cpuFeatures.h"
#include "filters/filterSelectedArea.h"
#include "filters/geometricMath.h"
#include "filters/scaleHalfRows.h"

namespace vg {

void halveRowAlphaPlain(const Cardinal* r0, const Cardinal* r1, Single weight, sBGRA* dst,
                        Integer n) {
  for (Integer k = 0; k < n; ++k) {
    Cardinal sum[4] = {0, 0, 0, 0};
    for (const Cardinal w : {r0[2 * k], r0[2 * k + 1], r1[2 * k], r1[2 * k + 1]}) {
      const Cardinal a = w >> 24;
      for (int c = 0; c < 3; ++c) sum[c] += ((w >> (8 * c)) & 0xFFu) * a;
      sum[3] += a;
    }
    const __m128 acc = _mm_setr_ps(Single(sum[0]), Single(sum[1]), Single(sum[2]), Single(sum[3]));
    SGeoPutBlend::put(dst + k, CSelectedAreaSampler::store<true>(acc, weight), 255);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {

#define VG_HALF_TARGET __attribute__((target("avx2")))

// The four 32-bit sums B * A, G * A, R * A, A of the pixel pairs (0, 1) (AOdd false) or (2, 3)
// of each 128-bit half of v: the bytes spread as 16-bit pairs of the two pixels' channel, times
// the pairs of their alphas (1 for the alpha channel), added pairwise.
template <bool AOdd>
VG_HALF_TARGET __m256i halfPairSums(__m256i v) {
  constexpr char o = AOdd ? 8 : 0, z = -1;
  const __m256i spread = _mm256_setr_epi8(
      o + 0, z, o + 4, z, o + 1, z, o + 5, z, o + 2, z, o + 6, z, o + 3, z, o + 7, z,  //
      o + 0, z, o + 4, z, o + 1, z, o + 5, z, o + 2, z, o + 6, z, o + 3, z, o + 7, z);
  const __m256i alphas =
      _mm256_setr_epi8(o + 3, z, o + 7, z, o + 3, z, o + 7, z, o + 3, z, o + 7, z, z, z, z, z,  //
                       o + 3, z, o + 7, z, o + 3, z, o + 7, z, o + 3, z, o + 7, z, z, z, z, z);
  const __m256i ones = _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1);
  const __m256i m = _mm256_or_si256(_mm256_shuffle_epi8(v, alphas), ones);
  return _mm256_madd_epi16(_mm256_shuffle_epi8(v, spread), m);
}

// store<true> of one pixel's sums in each 128-bit half of s: the colour sums over the alpha sum
// and the alpha sum over the weight in singles, plus 0.01 in doubles, held to 0..255 and
// truncated (an alpha sum of 0 divides to NaN, which the hold makes 0, giving alpha 0 as the
// plain store's early answer does).
VG_HALF_TARGET __m128i halfStore(__m256i s, __m256 weight, __m128i& AHigh) {
  const __m256 f = _mm256_cvtepi32_ps(s);
  const __m256 den = _mm256_blend_ps(_mm256_shuffle_ps(f, f, 0xFF), weight, 0x88);
  const __m256 q = _mm256_div_ps(f, den);
  const __m256d add = _mm256_set1_pd(0.01), zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255.0);
  __m256d lo = _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(q)), add);
  __m256d hi = _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(q, 1)), add);
  lo = _mm256_min_pd(_mm256_max_pd(lo, zero), top);  // max_pd gives its second operand for NaN
  hi = _mm256_min_pd(_mm256_max_pd(hi, zero), top);
  AHigh = _mm256_cvttpd_epi32(hi);
  return _mm256_cvttpd_epi32(lo);
}

// Four opaque pixels' averages of eight opaque pixels in each of v0 and v1: where all four
// alphas of a pixel are a, each colour sum is a times the sum S of the four channel bytes and
// the alpha sum 4a, so the quotient is S / 4 exactly, and adding 0.01 and truncating gives
// S >> 2; with weight 4 the alpha is 4 * 255 / 4, 255 again. Bytes spread as pairs of two
// neighbouring pixels' channel, added pairwise, both rows added, shifted and packed.
VG_HALF_TARGET __m128i halfOpaque(__m256i v0, __m256i v1) {
  const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,  //
                                         0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i s = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(v0, pairs), ones),
                                     _mm256_maddubs_epi16(_mm256_shuffle_epi8(v1, pairs), ones));
  const __m256i b = _mm256_packus_epi16(_mm256_srli_epi16(s, 2), _mm256_setzero_si256());
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(b, _MM_SHUFFLE(3, 1, 2, 0)));
}

VG_HALF_TARGET void halveRowAlphaAvx2(const Cardinal* r0, const Cardinal* r1, Single weight,
                                      sBGRA* dst, Integer n) {
  const __m256 w = _mm256_set1_ps(weight);
  const __m128i alpha = _mm_set1_epi32(Integer(0xFF000000u));
  const __m256i alpha8 = _mm256_set1_epi32(Integer(0xFF000000u));
  const bool four = weight == 4.0f;
  Integer k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 2 * k));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + 2 * k));
    // All sixteen pixels opaque at weight 4: the averages without a division.
    const __m256i a = _mm256_and_si256(_mm256_and_si256(v0, v1), alpha8);
    if (four && _mm256_testc_si256(a, alpha8)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), halfOpaque(v0, v1));
      continue;
    }
    // Pixels 0 and 2 of the four, then 1 and 3.
    const __m256i even = _mm256_add_epi32(halfPairSums<false>(v0), halfPairSums<false>(v1));
    const __m256i odd = _mm256_add_epi32(halfPairSums<true>(v0), halfPairSums<true>(v1));
    __m128i c2, c3;
    const __m128i c0 = halfStore(even, w, c2);
    const __m128i c1 = halfStore(odd, w, c3);
    const __m128i c = _mm_packus_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
    // An alpha of 0 clears the layer pixel's alpha only (the layer is read only then).
    __m128i* out = reinterpret_cast<__m128i*>(dst + k);
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(c, alpha), _mm_setzero_si128());
    if (_mm_movemask_epi8(clear) == 0) {
      _mm_storeu_si128(out, c);
      continue;
    }
    const __m128i kept = _mm_andnot_si128(alpha, _mm_loadu_si128(out));
    _mm_storeu_si128(out, _mm_blendv_epi8(c, kept, clear));
  }
  halveRowAlphaPlain(r0 + 2 * k, r1 + 2 * k, weight, dst + k, n - k);
}

}  // namespace
#endif

void halveRowAlpha(const Cardinal* r0, const Cardinal* r1, Single weight, sBGRA* dst, Integer n) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  const bool avx2 = filtersHaveAvx2();
  if (avx2) {
    halveRowAlphaAvx2(r0, r1, weight, dst, n);
    return;
  }
#endif
  halveRowAlphaPlain(r0, r1, weight, dst, n);
}

}  // namespace vg
