// Four destination pixels at once (SSE2): the position conversions of transformGeometry.h and
// the footprint level of inverseMappingDetail.h on four lanes, each lane equal bit for bit to
// the scalar helper. Without SSE2 (VG_MAPPING_LANES undefined) the mapping keeps to the scalar
// helpers.
#pragma once

#if defined(__SSE2__)
#define VG_MAPPING_LANES 1
#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <limits>

#include "transform/inverseMappingDetail.h"

namespace vg::mapping_lanes {

// roundPos: the conversion rounds to nearest under the current rounding mode, as nearbyint does,
// and gives 0x80000000 (kNoSource) for NaN and for values outside the 32-bit range.
inline __m128i roundPos4(__m128 v) { return _mm_cvtps_epi32(v); }

// floorPos: truncation, one less where truncation went up; kNoSource (NaN, out of range) stays.
inline __m128i floorPos4(__m128 v) {
  const __m128i t = _mm_cvttps_epi32(v);
  const __m128i up = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), v));
  const __m128i keep = _mm_cmpeq_epi32(t, _mm_set1_epi32(kNoSource));
  return _mm_add_epi32(t, _mm_andnot_si128(keep, up));
}

// offsetPos: pos + off, kNoSource staying and arising on overflow.
inline __m128i offsetPos4(__m128i pos, Integer off) {
  const __m128i r = _mm_add_epi32(pos, _mm_set1_epi32(off));
  const __m128i over = off >= 0 ? _mm_cmpgt_epi32(pos, r) : _mm_cmpgt_epi32(r, pos);
  const __m128i none = _mm_set1_epi32(kNoSource);
  const __m128i bad = _mm_or_si128(over, _mm_cmpeq_epi32(pos, none));
  return _mm_or_si128(_mm_andnot_si128(bad, r), _mm_and_si128(bad, none));
}

// The larger of each lane pair (signed).
inline __m128i max4(__m128i a, __m128i b) {
  const __m128i m = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}
inline Integer hmax4(__m128i v) {
  v = max4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = max4(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(v);
}

// footprintLevel of four footprints. The weight's six-step search for the square root of the
// mantissa m (halved for an odd exponent) compares m with (256 j)^2, i.e. M = m >> 16 with j^2,
// over the even j 130 .. 254; it ends on the odd j = 129 + 2 t with t the number of those j with
// j^2 <= M, t = isqrt(M) / 2 - 64 (M lies in 2^14 .. 2^16, where the Single square root of an
// integer never rounds up to the next whole number).
inline void footprintLevel4(__m128 l, __m128i& level, __m128i& weight) {
  const __m128 valid =
      _mm_and_ps(_mm_cmpgt_ps(l, _mm_setzero_ps()),
                 _mm_cmplt_ps(l, _mm_set1_ps(std::numeric_limits<Single>::infinity())));
  const __m128i bits = _mm_castps_si128(l);
  const __m128i e = _mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF));
  const __m128i lv = _mm_srai_epi32(_mm_sub_epi32(e, _mm_set1_epi32(127)), 1);
  const __m128i mant =
      _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x7FFFFF)), _mm_set1_epi32(0x800000));
  const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(e, _mm_set1_epi32(1)), _mm_set1_epi32(1));
  const __m128i M = _mm_or_si128(_mm_and_si128(odd, _mm_srli_epi32(mant, 9)),
                                 _mm_andnot_si128(odd, _mm_srli_epi32(mant, 8)));
  const __m128i root = _mm_cvttps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(M)));
  const __m128i t = _mm_sub_epi32(_mm_srli_epi32(root, 1), _mm_set1_epi32(64));
  const __m128i r = _mm_slli_epi32(_mm_add_epi32(_mm_set1_epi32(129), _mm_add_epi32(t, t)), 8);
  const __m128i w = _mm_srli_epi32(
      _mm_sub_epi32(_mm_sub_epi32(_mm_slli_epi32(r, 8), r), _mm_set1_epi32(8355840)), 15);
  level = _mm_and_si128(lv, _mm_castps_si128(valid));
  weight = _mm_and_si128(w, _mm_castps_si128(valid));
}

// The centres of four records.
inline void storeCentres4(TTransformInfo* out, __m128i x, __m128i y) {
  const __m128i lo = _mm_unpacklo_epi32(x, y), hi = _mm_unpackhi_epi32(x, y);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[0].tiTransformCenter), lo);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[1].tiTransformCenter), _mm_srli_si128(lo, 8));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[2].tiTransformCenter), hi);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[3].tiTransformCenter), _mm_srli_si128(hi, 8));
}

// The ripmap levels and weights of four records.
inline void storeLevels4(TTransformInfo* out, __m128i uLevel, __m128i uWeight, __m128i vLevel,
                         __m128i vWeight) {
  static_assert(offsetof(TTransformInfo, tiURipmapInterpolate) ==
                    offsetof(TTransformInfo, tiURipmapLevel) + 1 &&
                offsetof(TTransformInfo, tiVRipmapLevel) ==
                    offsetof(TTransformInfo, tiURipmapLevel) + 2 &&
                offsetof(TTransformInfo, tiVRipmapInterpolate) ==
                    offsetof(TTransformInfo, tiURipmapLevel) + 3);
  const __m128i ff = _mm_set1_epi32(0xFF);
  __m128i word = _mm_or_si128(_mm_and_si128(uLevel, ff), _mm_slli_epi32(uWeight, 8));
  word = _mm_or_si128(word, _mm_slli_epi32(_mm_and_si128(vLevel, ff), 16));
  word = _mm_or_si128(word, _mm_slli_epi32(vWeight, 24));
  for (Integer k = 0; k < 4; ++k) {
    const std::int32_t v = _mm_cvtsi128_si32(word);
    std::memcpy(&out[k].tiURipmapLevel, &v, 4);
    word = _mm_srli_si128(word, 4);
  }
}

}  // namespace vg::mapping_lanes

#endif
