// The normal blit under a mask in eight-pixel AVX2 steps. Only this file of the library is built
// for AVX2 (see src/transform/CMakeLists.txt) and it includes nothing of the engine, so no AVX2
// instruction reaches a function another file may call unasked.
//
// Each colour byte becomes (s w + d (255 - w)) / 255 with w = a k / 255 (a the source alpha, k
// the mask value), every quotient rounded down as (x * 32897) >> 23. For x up to 255 * 255 that
// is the high half of the 16-bit product (x + 1) 257, so the sum is formed plus one, as
// 256 d + 1 - d + (s - d) w: 256 d + 1 is an unpack of d beside bytes of 1, and the one product
// may wrap, since the sum it ends in lies in 1 .. 255 * 255 + 1 (16-bit arithmetic is exact
// modulo 2^16). This takes half the products of s w + d (255 - w) and no shift. The alpha lanes
// take weight 0, which leaves the destination's alpha as it is ((d * 255) / 255 = d).
#include "transform/selectMoveBlend.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace vg::selmove {

#if defined(__AVX2__)
namespace {

// x / 255 rounded down, given x + 1 (x up to 255 * 255).
inline __m256i div255Of1(__m256i x1) { return _mm256_mulhi_epu16(x1, _mm256_set1_epi16(257)); }

// (s w + d (255 - w)) / 255 in 16-bit lanes, from the unpacked s and d and d1 = 256 d + 1.
inline __m256i lerp(__m256i s, __m256i d, __m256i d1, __m256i w) {
  const __m256i sd = _mm256_mullo_epi16(_mm256_sub_epi16(s, d), w);
  return div255Of1(_mm256_add_epi16(_mm256_sub_epi16(d1, d), sd));
}

}  // namespace

std::int32_t stdMaskRowAVX2(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                            std::int32_t n) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(1), one = _mm256_set1_epi32(1);
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  // The weight in the low byte of each pixel's 32-bit lane spread over the colour lanes of the
  // unpacked pixels (two pixels per 128-bit half for lo, the next two for hi), 0 in the alpha
  // lanes.
  // clang-format off
  const __m256i spreadLo = _mm256_setr_epi8(
      0, -1, 0, -1, 0, -1, -1, -1,  4, -1,  4, -1,  4, -1, -1, -1,
      0, -1, 0, -1, 0, -1, -1, -1,  4, -1,  4, -1,  4, -1, -1, -1);
  const __m256i spreadHi = _mm256_setr_epi8(
      8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1, -1, -1,
      8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1, -1, -1);
  // clang-format on
  std::int32_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j));
    if (_mm256_testz_si256(S, alpha)) continue;  // source alpha 0 throughout: weight 0
    const __m128i k8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k + j));
    const auto kBits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(k8));
    if (kBits == 0) continue;  // mask 0 throughout: weight 0
    auto* dp = reinterpret_cast<__m256i*>(d + j);
    const __m256i D = _mm256_loadu_si256(dp);
    // Under mask 255 throughout the weight is the source alpha (a 255 / 255 = a); where that is
    // 255 throughout too, the source colour goes under the alpha kept.
    __m256i W = _mm256_srli_epi32(S, 24);
    if (kBits == ~std::uint64_t{0}) {
      if (_mm256_testc_si256(S, alpha)) {
        _mm256_storeu_si256(dp, _mm256_blendv_epi8(S, D, alpha));
        continue;
      }
    } else {
      // a k + 1 fits the low 16 bits of each 32-bit lane, whose high half stays 0.
      W = div255Of1(_mm256_add_epi16(_mm256_mullo_epi16(W, _mm256_cvtepu8_epi32(k8)), one));
    }
    const __m256i lo = lerp(_mm256_unpacklo_epi8(S, z), _mm256_unpacklo_epi8(D, z),
                            _mm256_unpacklo_epi8(ones, D), _mm256_shuffle_epi8(W, spreadLo));
    const __m256i hi = lerp(_mm256_unpackhi_epi8(S, z), _mm256_unpackhi_epi8(D, z),
                            _mm256_unpackhi_epi8(ones, D), _mm256_shuffle_epi8(W, spreadHi));
    _mm256_storeu_si256(dp, _mm256_packus_epi16(lo, hi));
  }
  return j;
}
#else
std::int32_t stdMaskRowAVX2(std::uint32_t*, const std::uint32_t*, const std::uint8_t*,
                            std::int32_t) {
  return 0;
}
#endif

}  // namespace vg::selmove
