// The AVX2 steps of the 2x2 mipmap rule (average2x2Pixels): eight output pixels from sixteen
// pixels of each of two rows, for the row and block reductions of halfReduce.cpp and for the
// kernels that reduce rows they hold in registers (a block copied and halved in one pass). Each
// caller is compiled for AVX2 (target attribute) and runs it only where avx2Available() answers
// true.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "core/types.h"

namespace vg::halfavx2 {

__attribute__((target("avx2"))) inline __m256i evenPixels(__m256i a, __m256i b) {
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
}
__attribute__((target("avx2"))) inline __m256i oddPixels(__m256i a, __m256i b) {
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0xDD));
}
__attribute__((target("avx2"))) inline __m256i loadEight(const sBGRA* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

// Constants of the steps read whole from memory, where an instruction takes them as its operand:
// made from an immediate, a lane at a time, the compiler makes them again in every step once
// the registers run short. The empty statement hides where the table's address comes from, so
// its values are not folded back into immediates.
struct alignas(32) SHalfConsts {
  std::int16_t ones16[16];
  float halves[8];
};
inline constexpr SHalfConsts kHalfConsts{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                                         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}};
inline const SHalfConsts* halfConsts() {
  const SHalfConsts* c = &kHalfConsts;
  __asm__("" : "+r"(c));
  return c;
}

// (x + 0.5) * rcp truncated: floor(x / den) for rcp = 1 / den (see averageEight); c the
// constants.
__attribute__((target("avx2"))) inline __m256i quotientNear(__m256 x, __m256 rcp,
                                                            const SHalfConsts* c) {
  return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(x, _mm256_load_ps(c->halves)), rcp));
}

// One row's part of the sums of averageEight from its sixteen pixels x0, x1. Each 32-bit lane
// holds the pair of one channel of a group side by side in its two 16-bit halves, so that one
// 16-bit multiply-add gives both products (each below 2^16) added; a byte shuffle lays them out
// within each 128-bit part (its four pixels, two groups: [b b] [b b] [g g] [g g] and [r r] [r r]
// [a a] [a a]), and the 64-bit unpacks put the groups of x0 beside those of x1 (groups in the
// order 0 1 4 5 2 3 6 7). The alphas are added in 16-bit lanes.
struct SQuadSums {
  __m256i b, g, r, a;
};
__attribute__((target("avx2"))) inline void addRowPairs(SQuadSums& s, __m256i x0, __m256i x1) {
  const __m256i toBG = _mm256_setr_epi8(0, -1, 4, -1, 8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1, 0,
                                        -1, 4, -1, 8, -1, 12, -1, 1, -1, 5, -1, 9, -1, 13, -1);
  const __m256i toRA = _mm256_setr_epi8(2, -1, 6, -1, 10, -1, 14, -1, 3, -1, 7, -1, 11, -1, 15, -1,
                                        2, -1, 6, -1, 10, -1, 14, -1, 3, -1, 7, -1, 11, -1, 15, -1);
  const __m256i bg0 = _mm256_shuffle_epi8(x0, toBG), bg1 = _mm256_shuffle_epi8(x1, toBG);
  const __m256i ra0 = _mm256_shuffle_epi8(x0, toRA), ra1 = _mm256_shuffle_epi8(x1, toRA);
  const __m256i a = _mm256_unpackhi_epi64(ra0, ra1);
  s.a = _mm256_add_epi16(s.a, a);
  s.b = _mm256_add_epi32(s.b, _mm256_madd_epi16(_mm256_unpacklo_epi64(bg0, bg1), a));
  s.g = _mm256_add_epi32(s.g, _mm256_madd_epi16(_mm256_unpackhi_epi64(bg0, bg1), a));
  s.r = _mm256_add_epi32(s.r, _mm256_madd_epi16(_mm256_unpacklo_epi64(ra0, ra1), a));
}

// Eight groups: the sums in 32-bit lanes (addRowPairs), each colour sum (below 2^18, exact in
// binary32) divided by the alpha sum and truncated as in finishQuads, through one reciprocal
// per group: (sum + 0.5) * (1 / den) truncated. Exact: sum + 0.5 is exact, the two roundings
// move the product by at most 2^-23 of it (the quotient is at most 255, so below 3.1e-5), and
// (sum + 0.5) / den lies at least 0.5 / 1020 from every whole number. A group whose alpha sum
// is 0 divides by 0 (no trap: the exceptions are masked) and is replaced by the kept colour.
// The alpha (si + 3) >> 2 is the rounding-up halving done twice, ((si + 1) >> 1 + 1) >> 1 (for
// si = 4k + r, r = 0..3, both are k + (r != 0)), which needs no constant but 0.
__attribute__((target("avx2"))) inline __m256i averageEight(__m256i u0, __m256i u1, __m256i l0,
                                                            __m256i l1, __m256i d) {
  const SHalfConsts* c = halfConsts();
  const __m256i zero = _mm256_setzero_si256();
  SQuadSums sums{zero, zero, zero, zero};
  addRowPairs(sums, u0, u1);
  addRowPairs(sums, l0, l1);
  const __m256i sb = sums.b, sg = sums.g, sr = sums.r;
  // The alpha sums (each 16-bit half at most 510) added across the halves.
  const __m256i si =
      _mm256_madd_epi16(sums.a, _mm256_load_si256(reinterpret_cast<const __m256i*>(c->ones16)));
  const __m256 rcp = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(si));
  const __m256i b = quotientNear(_mm256_cvtepi32_ps(sb), rcp, c);
  const __m256i g = quotientNear(_mm256_cvtepi32_ps(sg), rcp, c);
  const __m256i r = quotientNear(_mm256_cvtepi32_ps(sr), rcp, c);
  const __m256i a = _mm256_avg_epu16(_mm256_avg_epu16(si, zero), zero);
  // The four bytes of each group into one word: packed to bytes b r g a (four groups of each
  // within each 128-bit part), then interleaved. The lanes of a group whose alpha sum is 0 hold
  // anything (packed with saturation); they are replaced below.
  const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(b, r), _mm256_packus_epi32(g, a));
  const __m256i out = _mm256_shuffle_epi8(
      bytes, _mm256_setr_epi8(0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15, 0, 8, 4, 12, 1,
                              9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15));
  // Where the alpha sum is 0 the destination keeps its colour bytes (its alpha becomes 0): d
  // taken into the groups' order, so that a d the same for every call is reordered once.
  const __m256i kept =
      _mm256_and_si256(_mm256_permute4x64_epi64(d, 0xD8), _mm256_set1_epi32(0x00FFFFFF));
  return _mm256_permute4x64_epi64(_mm256_blendv_epi8(out, kept, _mm256_cmpeq_epi32(si, zero)),
                                  0xD8);
}

// Whether all sixteen source pixels are opaque.
__attribute__((target("avx2"))) inline bool allOpaque(__m256i u0, __m256i u1, __m256i l0,
                                                      __m256i l1) {
  const __m256i all = _mm256_and_si256(_mm256_and_si256(u0, u1), _mm256_and_si256(l0, l1));
  // Every alpha bit set in the four: no bit of the alpha mask is clear in their product.
  return _mm256_testc_si256(all, _mm256_set1_epi32(static_cast<Integer>(0xFF000000u))) != 0;
}

// Eight groups of opaque pixels: the alpha-weighted mean with four weights of 255 is the plain
// mean of each colour, sum * 255 / 1020 = sum / 4 truncated, and the alpha (1020 + 3) >> 2 is
// 255 = 1020 >> 2: every byte is its four bytes' sum shifted right by 2, found in bytes without
// widening. For the bytes a, b of the upper row and c, d of the lower one, with x and y the
// rounding-up averages of a, b and of c, d and z that of x and y, 4z is the sum plus the low bits
// of a + b and of c + d plus twice that of x + y, each at most 1: floor(sum / 4) is z, less 1
// where any of the three is 1 (checked over every four bytes).
__attribute__((target("avx2"))) inline __m256i averageEightOpaque(__m256i u0, __m256i u1,
                                                                  __m256i l0, __m256i l1) {
  // Even and odd pixels of each row, groups in the order 0 1 4 5 2 3 6 7 as in averageEight.
  const __m256i ue = evenPixels(u0, u1), uo = oddPixels(u0, u1);
  const __m256i le = evenPixels(l0, l1), lo = oddPixels(l0, l1);
  const __m256i x = _mm256_avg_epu8(ue, uo), y = _mm256_avg_epu8(le, lo);
  const __m256i odd = _mm256_or_si256(
      _mm256_xor_si256(x, y), _mm256_or_si256(_mm256_xor_si256(ue, uo), _mm256_xor_si256(le, lo)));
  const __m256i down = _mm256_and_si256(odd, _mm256_set1_epi8(1));
  return _mm256_permute4x64_epi64(_mm256_sub_epi8(_mm256_avg_epu8(x, y), down), 0xD8);
}

// Eight groups: groups 0 to 3 from the pixel pairs of u0 over l0, groups 4 to 7 from those of
// u1 over l1 (eight pixels each); where a group's alpha sum is 0, the colour bytes of d.
__attribute__((target("avx2"), always_inline)) inline __m256i averageEightOf(__m256i u0, __m256i u1,
                                                                             __m256i l0, __m256i l1,
                                                                             __m256i d) {
  return allOpaque(u0, u1, l0, l1) ? averageEightOpaque(u0, u1, l0, l1)
                                   : averageEight(u0, u1, l0, l1, d);
}

// The same, the pixels read from memory.
__attribute__((target("avx2"), always_inline)) inline __m256i averageEightFrom(
    const sBGRA* u0, const sBGRA* u1, const sBGRA* l0, const sBGRA* l1, __m256i d) {
  return averageEightOf(loadEight(u0), loadEight(u1), loadEight(l0), loadEight(l1), d);
}

}  // namespace vg::halfavx2
#endif
