// The normal blit under a mask in eight-pixel AVX2 steps. Only this file of the library is built
// for AVX2 (see src/transform/CMakeLists.txt) and all it takes of the engine is the blend rows'
// packed arithmetic, whose code is in an unnamed namespace, so no AVX2 instruction reaches a
// function another file may call unasked.
//
// Each colour byte becomes (s w + d (255 - w)) / 255 with w = a k / 255 (a the source alpha, k
// the mask value), every quotient rounded down as (x * 32897) >> 23. For x up to 255 * 255 that
// is the high half of the 16-bit product (x + 1) 257, so the sum is formed plus one, as
// 256 d + 1 - d + (s - d) w: 256 d + 1 is an unpack of d beside bytes of 1, and the one product
// may wrap, since the sum it ends in lies in 1 .. 255 * 255 + 1 (16-bit arithmetic is exact
// modulo 2^16). This takes half the products of s w + d (255 - w) and no shift. The alpha lanes
// take weight 0, which leaves the destination's alpha as it is ((d * 255) / 255 = d).
#include "transform/selectMoveBlend.h"

#include <algorithm>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>

#include "core/blendRowsVec.h"
#endif

namespace vg::selmove {

#if defined(__AVX2__)
namespace {

using vtcrows::vec::Avx2;

// x / 255 rounded down, given x + 1 (x up to 255 * 255).
inline __m256i div255Of1(__m256i x1) { return _mm256_mulhi_epu16(x1, _mm256_set1_epi16(257)); }

// (s w + d (255 - w)) / 255 in 16-bit lanes, from the unpacked s and d and d1 = 256 d + 1.
inline __m256i lerp(__m256i s, __m256i d, __m256i d1, __m256i w) {
  const __m256i sd = _mm256_mullo_epi16(_mm256_sub_epi16(s, d), w);
  return div255Of1(_mm256_add_epi16(_mm256_sub_epi16(d1, d), sd));
}

// The weights in the low byte of each pixel's 32-bit lane spread over the colour lanes of the
// unpacked pixels (two pixels per 128-bit half for lo, the next two for hi), 0 in the alpha
// lanes.
inline __m256i spreadLoOf(__m256i W) {
  // clang-format off
  return _mm256_shuffle_epi8(W, _mm256_setr_epi8(
      0, -1, 0, -1, 0, -1, -1, -1,  4, -1,  4, -1,  4, -1, -1, -1,
      0, -1, 0, -1, 0, -1, -1, -1,  4, -1,  4, -1,  4, -1, -1, -1));
  // clang-format on
}
inline __m256i spreadHiOf(__m256i W) {
  // clang-format off
  return _mm256_shuffle_epi8(W, _mm256_setr_epi8(
      8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1, -1, -1,
      8, -1, 8, -1, 8, -1, -1, -1, 12, -1, 12, -1, 12, -1, -1, -1));
  // clang-format on
}

}  // namespace

std::int32_t stdMaskRowAVX2(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                            std::int32_t n) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(1), one = _mm256_set1_epi32(1);
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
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
                            _mm256_unpacklo_epi8(ones, D), spreadLoOf(W));
    const __m256i hi = lerp(_mm256_unpackhi_epi8(S, z), _mm256_unpackhi_epi8(D, z),
                            _mm256_unpackhi_epi8(ones, D), spreadHiOf(W));
    _mm256_storeu_si256(dp, _mm256_packus_epi16(lo, hi));
  }
  return j;
}

namespace {

// a b / 255 rounded down as (a b 32897) >> 23 in 32-bit lanes (a b up to 255 * 255).
inline __m256i mul255x8(__m256i a, __m256i b) {
  return _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(a, b), _mm256_set1_epi32(32897)),
                           23);
}

// The moved pixels mixed over the own ones and weighted, eight pixels in 32-bit lanes: the own
// pixel's colour in S, its alpha and mask value in XA (low and second byte), the moved pixel's
// colour in MV, its weight, mask value and mask weight in QA (bytes 0 to 2). The mix is
// mixPixelStd's: at weight a over alpha dA the alpha a + dA - a dA / 255 and each colour byte
// (p h + q a) / alpha with h = dA (255 - a) / 255, exact (a 0 gives the own pixel, dA 0 or a
// 255 the moved colour, dA 255 the normal put); the mask blendBy(m0, v, s), the weight the
// mixed alpha times the mask / 255.
inline __m256i mixMovedOver(__m256i S, __m256i XA, __m256i MV, __m256i QA) {
  const __m256i byte = _mm256_set1_epi32(0xFF), c255 = _mm256_set1_epi32(255);
  const __m256i a = _mm256_and_si256(QA, byte);
  const __m256i v = _mm256_and_si256(_mm256_srli_epi32(QA, 8), byte);
  const __m256i s = _mm256_srli_epi32(QA, 16);
  const __m256i dA = _mm256_and_si256(XA, byte), m0 = _mm256_srli_epi32(XA, 8);
  const __m256i h = mul255x8(dA, _mm256_sub_epi32(c255, a));
  const __m256i outA = _mm256_sub_epi32(_mm256_add_epi32(a, dA), mul255x8(dA, a));
  // Each quotient below by the blend rows' exact division (x <= 255 outA < 2^16).
  const __m256i r = vtcrows::vec::recipAbove<Avx2>(_mm256_max_epi32(outA, _mm256_set1_epi32(1)));
  // p h + q a as one multiply-add of the 16-bit pairs (p, q) and (h, a).
  const __m256i ha = _mm256_or_si256(h, _mm256_slli_epi32(a, 16));
  __m256i out = _mm256_setzero_si256();
  for (int c = 0; c < 24; c += 8) {
    const __m256i p = _mm256_and_si256(_mm256_srli_epi32(S, c), byte);
    const __m256i q = _mm256_and_si256(_mm256_srli_epi32(MV, c), byte);
    const __m256i x = _mm256_madd_epi16(_mm256_or_si256(p, _mm256_slli_epi32(q, 16)), ha);
    out = _mm256_or_si256(
        out, _mm256_sll_epi32(vtcrows::vec::quotientAbove<Avx2>(x, r), _mm_cvtsi32_si128(c)));
  }
  const __m256i mv =
      _mm256_madd_epi16(_mm256_or_si256(m0, _mm256_slli_epi32(v, 16)),
                        _mm256_or_si256(_mm256_sub_epi32(c255, s), _mm256_slli_epi32(s, 16)));
  const __m256i m = _mm256_srli_epi32(_mm256_mullo_epi32(mv, _mm256_set1_epi32(32897)), 23);
  return _mm256_or_si256(out, _mm256_slli_epi32(mul255x8(outA, m), 24));
}

// An address `count` 32-bit words on from p (count may be negative: the lanes read there are
// masked off).
inline const int* wordsOn(const std::uint32_t* p, std::int32_t count) {
  return reinterpret_cast<const int*>(reinterpret_cast<std::uintptr_t>(p) +
                                      static_cast<std::uintptr_t>(std::intptr_t(count) * 4));
}

// The group at j of a row of cachedViewRowAVX2 where the moved place covers some of it: the
// lanes in [lo, hi) read the moved side, the others take it as nothing moved.
__attribute__((noinline)) __m256i movedGroup(const std::uint32_t* stay, const std::uint16_t* xaux,
                                             const std::uint32_t* mv, const std::uint32_t* qaux,
                                             std::int32_t j, std::int32_t lo, std::int32_t hi) {
  const __m256i x =
      _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(j));
  const __m256i inQ = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(lo), x),
                                          _mm256_cmpgt_epi32(_mm256_set1_epi32(hi), x));
  const __m256i XA =
      _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xaux + j)));
  // Own pixels cut away throughout (weight 0): the moved ones as kept, nothing in the others.
  if (_mm256_testz_si256(XA, XA)) return _mm256_maskload_epi32(wordsOn(mv, j - lo), inQ);
  const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stay + j));
  const __m256i QA = _mm256_maskload_epi32(wordsOn(qaux, j - lo), inQ);
  if (_mm256_testz_si256(QA, QA)) return S;
  return mixMovedOver(S, XA, _mm256_maskload_epi32(wordsOn(mv, j - lo), inQ), QA);
}

}  // namespace

bool cachedViewRowAVX2(std::uint32_t* d, const std::uint32_t* stay, const std::uint16_t* xaux,
                       const std::uint32_t* mv, const std::uint32_t* qaux, std::int32_t n,
                       std::int32_t lo, std::int32_t hi, std::int32_t cutLo, std::int32_t cutHi) {
  const __m256i z = _mm256_setzero_si256(), ones = _mm256_set1_epi8(1);
  const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xFF000000u));
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // The normal blit of S over D at the weights in S's alpha bytes, the destination's alpha kept.
  const auto put = [&](__m256i S, __m256i D) {
    if (_mm256_testc_si256(S, alpha)) return _mm256_blendv_epi8(S, D, alpha);
    const __m256i W = _mm256_srli_epi32(S, 24);
    const __m256i rlo = lerp(_mm256_unpacklo_epi8(S, z), _mm256_unpacklo_epi8(D, z),
                             _mm256_unpacklo_epi8(ones, D), spreadLoOf(W));
    const __m256i rhi = lerp(_mm256_unpackhi_epi8(S, z), _mm256_unpackhi_epi8(D, z),
                             _mm256_unpackhi_epi8(ones, D), spreadHiOf(W));
    return _mm256_packus_epi16(rlo, rhi);
  };
  // The whole groups from j0 to j1 drawn from the source src gives them.
  const auto draw = [&](std::int32_t j0, std::int32_t j1, auto&& src) {
    for (std::int32_t j = j0; j < j1; j += 8) {
      const __m256i S = src(j);
      if (_mm256_testz_si256(S, alpha)) continue;  // weight 0 throughout
      auto* dp = reinterpret_cast<__m256i*>(d + j);
      _mm256_storeu_si256(dp, put(S, _mm256_loadu_si256(dp)));
    }
  };
  const auto ownAt = [&](std::int32_t j) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stay + j));
  };
  const auto edgeAt = [&](std::int32_t j) { return movedGroup(stay, xaux, mv, qaux, j, lo, hi); };
  const std::int32_t whole = n & ~7;
  if (hi <= lo) {
    draw(0, whole, ownAt);
  } else {
    // Own pixels before the moved place [0, a) and after it [b, whole); the groups between
    // over it, those wholly in [c0, c1) ([g0, g1)) from the moved pixels as kept (the own ones
    // cut away there).
    const std::int32_t a = std::min(whole, lo & ~7), b = std::min(whole, (hi + 7) & ~7);
    const std::int32_t c0 = std::max(lo, cutLo), c1 = std::min(hi, cutHi);
    std::int32_t g0 = b, g1 = b;
    if (c1 - c0 >= 8) {
      g0 = std::clamp((c0 + 7) & ~7, a, b);
      g1 = std::clamp(c1 & ~7, g0, b);
    }
    draw(0, a, ownAt);
    draw(a, g0, edgeAt);
    draw(g0, g1, [&](std::int32_t j) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mv + (j - lo)));
    });
    draw(g1, b, edgeAt);
    draw(b, whole, ownAt);
  }
  if (const std::int32_t j = whole; j < n) {
    // The last pixels (fewer than eight) through masked loads and stores of the destination.
    const __m256i S = j >= hi || j + 8 <= lo ? ownAt(j) : edgeAt(j);
    if (_mm256_testz_si256(S, alpha)) return true;
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - j), lane);
    int* dp = reinterpret_cast<int*>(d + j);
    _mm256_maskstore_epi32(dp, keep, put(S, _mm256_maskload_epi32(dp, keep)));
  }
  return true;
}
#else
std::int32_t stdMaskRowAVX2(std::uint32_t*, const std::uint32_t*, const std::uint8_t*,
                            std::int32_t) {
  return 0;
}
bool cachedViewRowAVX2(std::uint32_t*, const std::uint32_t*, const std::uint16_t*,
                       const std::uint32_t*, const std::uint32_t*, std::int32_t, std::int32_t,
                       std::int32_t, std::int32_t, std::int32_t) {
  return false;
}
#endif

}  // namespace vg::selmove
