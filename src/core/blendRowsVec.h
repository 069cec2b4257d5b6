// The packed pixel arithmetic of the blend rows, written once over a vector type: included by
// vtcBlendRows.cpp (SSE2, four pixels a step), vtcBlendRowsAVX2.cpp (built for AVX2, eight
// pixels a step) and vtcBlendRowsAVX512.cpp (built for AVX-512, sixteen). Everything with code
// is in an unnamed namespace, so each of these files has its own copies; the files built for
// AVX2 and AVX-512 include nothing else from the engine.
//
// Pixels are BGRA words. A step unpacks its pixels into two registers of 16-bit lanes (lo and
// hi; with AVX2 and AVX-512 the unpacks work per 128-bit part, and the pack at the end undoes
// them), so a per-pixel value such as a weight or an alpha is broadcast over its pixel's four
// lanes in the same layout. div255(x) = (x * 32897) >> 23 is mulhi(x, 0x8081) >> 7 for every
// 16-bit x.
#pragma once

#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__AVX2__) || defined(__AVX512BW__)
#include <immintrin.h>
#endif

#include "core/hueWordsVec.h"

namespace vg::vtcrows::vec {

// The blend of a row form; every packed form names one.
enum class RowOp {
  Std,
  Mul,
  Scr,
  Ovly,
  MixStd,
  MixMul,
  MixScr,
  MixOvly,
  Add,
  Sub,
  HardLight,
  SoftLight,
  Dif,
  Exclusion,
  Dark,
  Light,
  Burn,
  Dodge,
  SubNeg,
  LinearLight,
  VividLight,
  PinLight,
  MixAdd,
  MixSub,
  MixHardLight,
  MixSoftLight,
  MixDif,
  MixExclusion,
  MixDark,
  MixLight,
  MixBurn,
  MixDodge,
  MixSubNeg,
  MixLinearLight,
  MixVividLight,
  MixPinLight,
  // The hue-based modes: AVX2 only (their SSE2 rows are the kernel pixel by pixel).
  Hue,
  Saturation,
  SaturationOld,
  Color,
  Luminosity,
  MixHue,
  MixSaturation,
  MixSaturationOld,
  MixColor,
  MixLuminosity,
  Count
};

// The packed parts of the four row forms of one blend: each draws whole steps from the start
// of the row and answers how many pixels it drew (the caller draws the rest pixel by pixel).
struct VecRows {
  std::int32_t (*srcAlpha)(std::uint32_t* d, const std::uint32_t* s, std::int32_t n,
                           std::uint32_t a);
  std::int32_t (*weights)(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* w,
                          std::int32_t n);
  std::int32_t (*constWeights)(std::uint32_t* d, std::uint32_t col, const std::uint8_t* w,
                               std::int32_t n);
  std::int32_t (*konst)(std::uint32_t* d, std::uint32_t col, std::int32_t n, std::uint32_t w);
  // The masked forms: weight mul255(mul255(a, source alpha), k), mul255(a, k) and, for one
  // colour, mul255(c, k).
  std::int32_t (*srcAlphaMask)(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                               std::int32_t n, std::uint32_t a);
  std::int32_t (*mask)(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                       std::int32_t n, std::uint32_t a);
  std::int32_t (*constMask)(std::uint32_t* d, std::uint32_t col, const std::uint8_t* k,
                            std::int32_t n, std::uint32_t c);
};

// The AVX2 forms, or nullptr where they were not built (vtcBlendRowsAVX2.cpp).
const VecRows* avx2Rows(RowOp op);
// The AVX-512 forms (sixteen pixels a step), or nullptr where they were not built or the blend
// has none (the hue-based ones) (vtcBlendRowsAVX512.cpp).
const VecRows* avx512Rows(RowOp op);

// hcyToBgr's colour words (B | G << 8 | R << 16) of n lanes (h 0..359, c and y 0..255) by the
// AVX2 steps of the hue-based rows, for the tests; false where those were not built.
bool hcyWordsAVX2(const std::int32_t* h, const std::int32_t* c, const std::int32_t* y,
                  std::uint32_t* out, std::int32_t n);
// The normal mix of s at opacity a over the row mixStdRowOverClear(d, b, n, ab, bg) writes, by
// the AVX2 planes steps without storing that row first; answers the pixels written (a multiple
// of sixteen; 0 where the AVX2 forms were not built).
std::int32_t mixOverClearBaseAVX2(std::uint32_t* d, const std::uint32_t* b, std::uint32_t ab,
                                  std::uint32_t bg, const std::uint32_t* s, std::int32_t n,
                                  std::uint32_t a);
// mixOverClearBaseAVX2 over a block of edge 1 << shift (rows packed, n its pixels), the pixels
// also put around the cache in the block memory blockOut and, unless rowsOut is nil, in the rows
// of rowsOut (block row i at rowsOut + i * rowsStep); both 32-byte aligned, rowsStep a multiple
// of eight. The blocks of n pixels at ahead0 and ahead1 are asked for meanwhile.
std::int32_t mixOverClearBaseStreamedAVX2(std::uint32_t* d, std::uint32_t* blockOut,
                                          std::uint32_t* rowsOut, std::ptrdiff_t rowsStep,
                                          std::int32_t shift, const std::uint32_t* b,
                                          std::uint32_t ab, std::uint32_t bg,
                                          const std::uint32_t* s, std::int32_t n, std::uint32_t a,
                                          const std::uint32_t* ahead0, const std::uint32_t* ahead1);

// The soft-light results as 256 rows of 256 bytes, [s][d] (defined beside the table), with
// three more readable bytes after the last (the AVX2 lookup reads four bytes at each index).
const std::uint8_t* softLightBytes();

namespace {

#if defined(__SSE2__)
struct Sse2 {
  using R = __m128i;
  static constexpr std::int32_t N = 4;
  static R load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const R*>(p)); }
  static void store(std::uint32_t* p, R v) { _mm_storeu_si128(reinterpret_cast<R*>(p), v); }
  static R set32(std::uint32_t v) { return _mm_set1_epi32(std::int32_t(v)); }
  static R set16(std::uint32_t v) { return _mm_set1_epi16(std::int16_t(v)); }
  static R zero() { return _mm_setzero_si128(); }
  static R lo(R v) { return _mm_unpacklo_epi8(v, zero()); }
  static R hi(R v) { return _mm_unpackhi_epi8(v, zero()); }
  static R pack(R l, R h) { return _mm_packus_epi16(l, h); }
  static R add(R a, R b) { return _mm_add_epi16(a, b); }
  static R sub(R a, R b) { return _mm_sub_epi16(a, b); }
  static R mul(R a, R b) { return _mm_mullo_epi16(a, b); }
  static R mulhi(R a, R b) { return _mm_mulhi_epu16(a, b); }
  static R srl7(R a) { return _mm_srli_epi16(a, 7); }
  static R and_(R a, R b) { return _mm_and_si128(a, b); }
  static R or_(R a, R b) { return _mm_or_si128(a, b); }
  static R andnot(R m, R b) { return _mm_andnot_si128(m, b); }
  static R gt16(R a, R b) { return _mm_cmpgt_epi16(a, b); }
  static R eq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
  static R max16(R a, R b) { return _mm_max_epi16(a, b); }
  static R min16(R a, R b) { return _mm_min_epi16(a, b); }
  // a - b, 0 where b > a (unsigned lanes).
  static R subsat(R a, R b) { return _mm_subs_epu16(a, b); }
  static R srl1(R a) { return _mm_srli_epi16(a, 1); }
  static R srl6(R a) { return _mm_srli_epi16(a, 6); }
  static R sll8(R a) { return _mm_slli_epi16(a, 8); }
  // The 16-bit lanes to and from memory.
  static void put16(std::uint16_t* p, R v) { _mm_storeu_si128(reinterpret_cast<R*>(p), v); }
  static R get16(const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const R*>(p)); }
  // t[i] for the index i in each 16-bit lane.
  static R lookup16(const std::uint8_t* t, R idx) {
    alignas(16) std::uint16_t v[8];
    put16(v, idx);
    for (int k = 0; k < 8; ++k) v[k] = t[v[k]];
    return get16(v);
  }
  // All ones in lane 3 of each pixel (its alpha) of an unpacked register.
  static R alphaLanes() { return _mm_set1_epi64x(std::int64_t(0xFFFF000000000000u)); }
  // Lane 3 of each pixel (its alpha) over the pixel's four lanes.
  static R alpha16(R v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }
  static bool noAlpha(R v) {
    const R a = _mm_and_si128(v, set32(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, zero())) == 0xFFFF;
  }
  // Whether every pixel's alpha is 255.
  static bool fullAlpha(R v) {
    const R m = set32(0xFF000000u);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, m), m)) == 0xFFFF;
  }
  // The colour lanes of c with the alpha lanes of a (unpacked registers).
  static R withAlpha(R c, R a) { return or_(andnot(alphaLanes(), c), and_(alphaLanes(), a)); }
  // Whether every lane of the compare result m is set.
  static bool all16(R m) { return _mm_movemask_epi8(m) == 0xFFFF; }
  // N weight bytes, each repeated over its pixel's four bytes.
  static R spread(const std::uint8_t* w) {
    std::uint32_t packed;
    __builtin_memcpy(&packed, w, 4);
    R v = _mm_cvtsi32_si128(std::int32_t(packed));
    v = _mm_unpacklo_epi8(v, v);
    return _mm_unpacklo_epi16(v, v);
  }
  // 32-bit lanes: the products of the 16-bit lanes a and b (both below 2^16), low and high half.
  static void mul32(R a, R b, R& l, R& h) {
    const R pl = _mm_mullo_epi16(a, b), ph = _mm_mulhi_epu16(a, b);
    l = _mm_unpacklo_epi16(pl, ph);
    h = _mm_unpackhi_epi16(pl, ph);
  }
  static void widen(R a, R& l, R& h) {
    l = _mm_unpacklo_epi16(a, zero());
    h = _mm_unpackhi_epi16(a, zero());
  }
  static R add32(R a, R b) { return _mm_add_epi32(a, b); }
  static R sub32(R a, R b) { return _mm_sub_epi32(a, b); }
  // Whole quotients of 32-bit lanes below 2^24 by lanes 1..255 (see quotient()).
  static R div32(R x, R n) {
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(x), _mm_cvtepi32_ps(n)));
  }
  static R narrow(R l, R h) { return _mm_packs_epi32(l, h); }
  static R set64(std::uint64_t v) { return _mm_set1_epi64x(std::int64_t(v)); }
  // The bits of 1.0f / n for 32-bit lanes n (1..255), correctly rounded.
  static R recip32(R n) {
    return _mm_castps_si128(_mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(n)));
  }
  // Lane K of each 128-bit part of the float bits r, over that part's four lanes.
  template <int K>
  static R bcast4(R r) {
    const __m128 f = _mm_castsi128_ps(r);
    return _mm_castps_si128(_mm_shuffle_ps(f, f, K * 0x55));
  }
  // x * r truncated, for 32-bit lanes x below 2^16 and float bits r (see quotientAbove).
  static R mulTrunc(R x, R r) {
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x), _mm_castsi128_ps(r)));
  }
  // The spread of the low 16 bits of 32-bit lanes 0 and 2 of x (lanes 1 and 3 with K = 2) over
  // the four 16-bit lanes of the first and the second pixel of an unpacked register.
  template <int K>
  static R spreadPair(R x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, K * 0x55), K * 0x55);
  }
  // 32-bit lanes 0 1 2 3 as 0 2 1 3 (each way).
  static R swapMiddle32(R x) { return _mm_shuffle_epi32(x, 0xD8); }
  static R srl32by24(R x) { return _mm_srli_epi32(x, 24); }
  static R sll32by24(R x) { return _mm_slli_epi32(x, 24); }
};
#endif

#if defined(__AVX2__)
struct Avx2 {
  using R = __m256i;
  static constexpr std::int32_t N = 8;
  static R load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const R*>(p));
  }
  static void store(std::uint32_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<R*>(p), v); }
  // Around the cache; p is 32-byte aligned.
  static void stream(std::uint32_t* p, R v) { _mm256_stream_si256(reinterpret_cast<R*>(p), v); }
  static R set32(std::uint32_t v) { return _mm256_set1_epi32(std::int32_t(v)); }
  static R set16(std::uint32_t v) { return _mm256_set1_epi16(std::int16_t(v)); }
  static R zero() { return _mm256_setzero_si256(); }
  static R lo(R v) { return _mm256_unpacklo_epi8(v, zero()); }
  static R hi(R v) { return _mm256_unpackhi_epi8(v, zero()); }
  static R pack(R l, R h) { return _mm256_packus_epi16(l, h); }
  static R add(R a, R b) { return _mm256_add_epi16(a, b); }
  static R sub(R a, R b) { return _mm256_sub_epi16(a, b); }
  static R mul(R a, R b) { return _mm256_mullo_epi16(a, b); }
  static R mulhi(R a, R b) { return _mm256_mulhi_epu16(a, b); }
  static R srl7(R a) { return _mm256_srli_epi16(a, 7); }
  static R and_(R a, R b) { return _mm256_and_si256(a, b); }
  static R or_(R a, R b) { return _mm256_or_si256(a, b); }
  static R andnot(R m, R b) { return _mm256_andnot_si256(m, b); }
  // m ? a : b for m all ones or all zeros in each byte (one instruction for the three of
  // select).
  static R blendMask(R m, R a, R b) { return _mm256_blendv_epi8(b, a, m); }
  static R gt16(R a, R b) { return _mm256_cmpgt_epi16(a, b); }
  static R eq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
  static R eq8(R a, R b) { return _mm256_cmpeq_epi8(a, b); }
  static R max16(R a, R b) { return _mm256_max_epi16(a, b); }
  static R min16(R a, R b) { return _mm256_min_epi16(a, b); }
  static R subsat(R a, R b) { return _mm256_subs_epu16(a, b); }
  static R srl1(R a) { return _mm256_srli_epi16(a, 1); }
  static R srl6(R a) { return _mm256_srli_epi16(a, 6); }
  static R sll8(R a) { return _mm256_slli_epi16(a, 8); }
  static void put16(std::uint16_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<R*>(p), v); }
  static R get16(const std::uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const R*>(p));
  }
  static R alphaLanes() { return _mm256_set1_epi64x(std::int64_t(0xFFFF000000000000u)); }
  static R alpha16(R v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }
  static bool noAlpha(R v) { return _mm256_testz_si256(v, set32(0xFF000000u)) != 0; }
  static bool fullAlpha(R v) { return _mm256_testc_si256(v, set32(0xFF000000u)) != 0; }
  static R withAlpha(R c, R a) { return _mm256_blend_epi16(c, a, 0x88); }
  static bool all16(R m) { return _mm256_movemask_epi8(m) == -1; }
  static R spread(const std::uint8_t* w) {
    std::uint64_t packed;
    __builtin_memcpy(&packed, w, 8);
    __m128i v = _mm_cvtsi64_si128(std::int64_t(packed));
    v = _mm_unpacklo_epi8(v, v);
    return _mm256_set_m128i(_mm_unpackhi_epi16(v, v), _mm_unpacklo_epi16(v, v));
  }
  static void mul32(R a, R b, R& l, R& h) {
    const R pl = _mm256_mullo_epi16(a, b), ph = _mm256_mulhi_epu16(a, b);
    l = _mm256_unpacklo_epi16(pl, ph);
    h = _mm256_unpackhi_epi16(pl, ph);
  }
  static void widen(R a, R& l, R& h) {
    l = _mm256_unpacklo_epi16(a, zero());
    h = _mm256_unpackhi_epi16(a, zero());
  }
  static R add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
  static R div32(R x, R n) {
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(x), _mm256_cvtepi32_ps(n)));
  }
  static R narrow(R l, R h) { return _mm256_packs_epi32(l, h); }
  static R set64(std::uint64_t v) { return _mm256_set1_epi64x(std::int64_t(v)); }
  static R recip32(R n) {
    return _mm256_castps_si256(_mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(n)));
  }
  template <int K>
  static R bcast4(R r) {
    return _mm256_castps_si256(_mm256_permute_ps(_mm256_castsi256_ps(r), K * 0x55));
  }
  static R mulTrunc(R x, R r) {
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(x), _mm256_castsi256_ps(r)));
  }
  // The spread of the low 16 bits of 32-bit lanes 0 and 2 of x (lanes 1 and 3 with K = 2) over
  // the four 16-bit lanes of the first and the second pixel of an unpacked register.
  template <int K>
  static R spreadPair(R x) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, K * 0x55), K * 0x55);
  }
  // 32-bit lanes 0 1 2 3 as 0 2 1 3 (each way).
  static R swapMiddle32(R x) { return _mm256_shuffle_epi32(x, 0xD8); }
  static R srl32by24(R x) { return _mm256_srli_epi32(x, 24); }
  static R sll32by24(R x) { return _mm256_slli_epi32(x, 24); }
  static R eq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
  // Sixteen pixels (x the first eight, y the next) as planes of 16-bit lanes, one a channel, in
  // the order 0-3 8-11 | 4-7 12-15 (the first and the second 128-bit part); fromPlanes undoes
  // it. Within each 128-bit part the byte shuffle turns four BGRA words into four bytes of each
  // channel (a 4 x 4 transpose, its own inverse).
  static R transposeBytes(R v) {
    return _mm256_shuffle_epi8(
        v, _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                            9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
  }
  static void toPlanes(R x, R y, R& b, R& g, R& r, R& a) {
    const R tx = transposeBytes(x), ty = transposeBytes(y);
    const R bg = _mm256_unpacklo_epi32(tx, ty), ra = _mm256_unpackhi_epi32(tx, ty);
    b = lo(bg);
    g = hi(bg);
    r = lo(ra);
    a = hi(ra);
  }
  // The planes (lanes 0..255) back into sixteen pixels.
  static void fromPlanes(R b, R g, R r, R a, R& x, R& y) {
    const R bg = _mm256_shuffle_epi32(pack(b, g), 0xD8),
            ra = _mm256_shuffle_epi32(pack(r, a), 0xD8);
    x = transposeBytes(_mm256_unpacklo_epi64(bg, ra));
    y = transposeBytes(_mm256_unpackhi_epi64(bg, ra));
  }
  // floor(65536 / n) for 16-bit lanes n (1..255), 65535 for n = 1: exact, since 65536 / n is
  // either whole or at least 1/255 from the next whole number, far more than its rounding error.
  static R recip16(R n) {
    R l, h;
    widen(n, l, h);
    const __m256 k = _mm256_set1_ps(65536.0f);
    return _mm256_packus_epi32(_mm256_cvttps_epi32(_mm256_div_ps(k, _mm256_cvtepi32_ps(l))),
                               _mm256_cvttps_epi32(_mm256_div_ps(k, _mm256_cvtepi32_ps(h))));
  }
};
#endif

#if defined(__AVX512BW__)
// Sixteen pixels a step. The unpacks and packs work per 128-bit quarter as the AVX2 ones do per
// half, so every lane layout above carries over; compares answer lanes of all ones or zeros.
struct Avx512 {
  using R = __m512i;
  static constexpr std::int32_t N = 16;
  static R load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
  static void store(std::uint32_t* p, R v) { _mm512_storeu_si512(p, v); }
  static R set32(std::uint32_t v) { return _mm512_set1_epi32(std::int32_t(v)); }
  static R set16(std::uint32_t v) { return _mm512_set1_epi16(std::int16_t(v)); }
  static R zero() { return _mm512_setzero_si512(); }
  static R lo(R v) { return _mm512_unpacklo_epi8(v, zero()); }
  static R hi(R v) { return _mm512_unpackhi_epi8(v, zero()); }
  static R pack(R l, R h) { return _mm512_packus_epi16(l, h); }
  static R add(R a, R b) { return _mm512_add_epi16(a, b); }
  static R sub(R a, R b) { return _mm512_sub_epi16(a, b); }
  static R mul(R a, R b) { return _mm512_mullo_epi16(a, b); }
  static R mulhi(R a, R b) { return _mm512_mulhi_epu16(a, b); }
  static R srl7(R a) { return _mm512_srli_epi16(a, 7); }
  static R and_(R a, R b) { return _mm512_and_si512(a, b); }
  static R or_(R a, R b) { return _mm512_or_si512(a, b); }
  static R andnot(R m, R b) { return _mm512_andnot_si512(m, b); }
  static R gt16(R a, R b) { return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b)); }
  static R eq16(R a, R b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
  static R max16(R a, R b) { return _mm512_max_epi16(a, b); }
  static R min16(R a, R b) { return _mm512_min_epi16(a, b); }
  static R subsat(R a, R b) { return _mm512_subs_epu16(a, b); }
  static R srl1(R a) { return _mm512_srli_epi16(a, 1); }
  static R srl6(R a) { return _mm512_srli_epi16(a, 6); }
  static R sll8(R a) { return _mm512_slli_epi16(a, 8); }
  static void put16(std::uint16_t* p, R v) { _mm512_storeu_si512(p, v); }
  static R get16(const std::uint16_t* p) { return _mm512_loadu_si512(p); }
  static R alphaLanes() { return _mm512_set1_epi64(std::int64_t(0xFFFF000000000000u)); }
  static R alpha16(R v) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(v, 0xFF), 0xFF); }
  static bool noAlpha(R v) { return _mm512_test_epi32_mask(v, set32(0xFF000000u)) == 0; }
  static bool fullAlpha(R v) {
    const R m = set32(0xFF000000u);
    return _mm512_cmpeq_epi32_mask(_mm512_and_si512(v, m), m) == 0xFFFF;
  }
  static R withAlpha(R c, R a) { return _mm512_mask_blend_epi16(__mmask32(0x88888888u), c, a); }
  static bool all16(R m) { return _mm512_movepi16_mask(m) == 0xFFFFFFFFu; }
  static R spread(const std::uint8_t* w) {
    const R v = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
    const R v2 = _mm512_or_si512(v, _mm512_slli_epi32(v, 8));
    return _mm512_or_si512(v2, _mm512_slli_epi32(v2, 16));
  }
  static void mul32(R a, R b, R& l, R& h) {
    const R pl = _mm512_mullo_epi16(a, b), ph = _mm512_mulhi_epu16(a, b);
    l = _mm512_unpacklo_epi16(pl, ph);
    h = _mm512_unpackhi_epi16(pl, ph);
  }
  static void widen(R a, R& l, R& h) {
    l = _mm512_unpacklo_epi16(a, zero());
    h = _mm512_unpackhi_epi16(a, zero());
  }
  static R add32(R a, R b) { return _mm512_add_epi32(a, b); }
  static R sub32(R a, R b) { return _mm512_sub_epi32(a, b); }
  static R div32(R x, R n) {
    return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(x), _mm512_cvtepi32_ps(n)));
  }
  static R narrow(R l, R h) { return _mm512_packs_epi32(l, h); }
  static R set64(std::uint64_t v) { return _mm512_set1_epi64(std::int64_t(v)); }
  static R recip32(R n) {
    return _mm512_castps_si512(_mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_cvtepi32_ps(n)));
  }
  template <int K>
  static R bcast4(R r) {
    return _mm512_castps_si512(_mm512_permute_ps(_mm512_castsi512_ps(r), K * 0x55));
  }
  static R mulTrunc(R x, R r) {
    return _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(x), _mm512_castsi512_ps(r)));
  }
  // The spread of the low 16 bits of 32-bit lanes 0 and 2 of x (lanes 1 and 3 with K = 2) over
  // the four 16-bit lanes of the first and the second pixel of an unpacked register.
  template <int K>
  static R spreadPair(R x) {
    return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(x, K * 0x55), K * 0x55);
  }
  // 32-bit lanes 0 1 2 3 as 0 2 1 3 (each way).
  static R swapMiddle32(R x) { return _mm512_shuffle_epi32(x, _MM_PERM_ENUM(0xD8)); }
  static R srl32by24(R x) { return _mm512_srli_epi32(x, 24); }
  static R sll32by24(R x) { return _mm512_slli_epi32(x, 24); }
};
#endif

// ---- Lane arithmetic shared by the blends (16-bit lanes holding bytes unless said) ----

template <class V>
inline typename V::R div255(typename V::R x) {
  return V::srl7(V::mulhi(x, V::set16(0x8081)));
}

template <class V>
inline typename V::R inv(typename V::R x) {
  return V::sub(V::set16(255), x);
}

// m ? a : b, m all ones or all zeros per lane.
template <class V>
inline typename V::R select(typename V::R m, typename V::R a, typename V::R b) {
  if constexpr (requires { V::blendMask(m, a, b); })
    return V::blendMask(m, a, b);
  else
    return V::or_(V::and_(m, a), V::andnot(m, b));
}

// The normal put: div255(s*w + d*(255-w)).
template <class V>
inline typename V::R lerp(typename V::R s, typename V::R d, typename V::R w) {
  return div255<V>(V::add(V::mul(s, w), V::mul(d, inv<V>(w))));
}

// floor(x / n) for 32-bit lanes x = xl, xh (below 2^24) and 16-bit lanes n (1..255), back in
// 16-bit lanes. Exact: x and n are exact in binary32 and the quotient is rounded once; a
// quotient q that is not whole lies at least 1/255 from the next whole number, far more than
// its rounding error (q is below 2^10 here).
template <class V>
inline typename V::R quotient(typename V::R xl, typename V::R xh, typename V::R n) {
  typename V::R nl, nh;
  V::widen(n, nl, nh);
  return V::narrow(V::div32(xl, nl), V::div32(xh, nh));
}

// The float bits of 1.0f / n (32-bit lanes n, 1..255) raised by four units in the last place:
// r lies between (1 + 2^-23) / n and (1 + 2^-20) / n (the rounding of 1.0f / n moves it by at
// most 2^-24 of it, four units add 2^-22 to 2^-21 of it).
template <class V>
inline typename V::R recipAbove(typename V::R n) {
  return V::add32(V::recip32(n), V::set32(4));
}

// floor(x / n) for 32-bit lanes x below 2^16 and r = recipAbove(n) over the same lanes: x * r
// truncated. Exact: the product's rounding moves it by at most 2^-24 of it, so it lies above
// x / n (at least the quotient) and below (x / n) * (1 + 2^-19); x / n is at most q + 1 - 1 / n
// and x / n * 2^-19 < 1 / n for x below 2^19, so the product stays below q + 1.
template <class V>
inline typename V::R quotientAbove(typename V::R x, typename V::R r) {
  return V::mulTrunc(x, r);
}

// floor(x / n) for 16-bit lanes x (at most 255 * n) and n (1..255), with m = floor(65536 / n)
// (65535 for n = 1) over the same lanes. mulhi(x, m) falls short of x / n by
// x * (65536 - m * n) / (65536 * n) < x / 65536 < 1, so it is the quotient or one less; the
// remainder it leaves (below 2n) tells which.
template <class V>
[[gnu::always_inline]] inline typename V::R quotientBelow(typename V::R x, typename V::R n,
                                                          typename V::R m) {
  using R = typename V::R;
  const R q = V::mulhi(x, m);
  const R r = V::sub(x, V::mul(q, n));
  return V::sub(q, V::gt16(r, V::sub(n, V::set16(1))));
}

// Blend colours B(d, s) of the separable modes.
struct ScrColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    return div255<V>(V::sub(V::set16(65025), V::mul(inv<V>(d), inv<V>(s))));
  }
};

struct OvlyColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    const typename V::R p = V::mul(inv<V>(d), inv<V>(s));
    const typename V::R up = div255<V>(V::sub(V::set16(65025), V::add(p, p)));
    const typename V::R q = V::mul(d, s);
    const typename V::R down = div255<V>(V::add(q, q));
    return select<V>(V::gt16(d, V::set16(127)), up, down);
  }
};

// div255(2 * x) for lanes x below 2^16 (2x itself may pass 16 bits): (x * 65794) >> 23 is
// (x * 32897) >> 22, mulhi by 0x8081 then >> 6.
template <class V>
inline typename V::R twiceDiv255(typename V::R x) {
  return V::srl6(V::mulhi(x, V::set16(0x8081)));
}

// floor(x / n) for 16-bit lanes x (below 2^16, unsigned) and n (1..255); quotients past 32767
// come back as 32767.
template <class V>
inline typename V::R quotient16(typename V::R x, typename V::R n) {
  typename V::R xl, xh;
  V::widen(x, xl, xh);
  return quotient<V>(xl, xh, n);
}

struct SubColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    return V::subsat(d, s);
  }
};

struct DifColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    return V::sub(V::max16(d, s), V::min16(d, s));
  }
};

struct ExclusionColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    return V::sub(V::add(d, s), twiceDiv255<V>(V::mul(d, s)));
  }
};

struct DarkColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    return V::min16(d, s);
  }
};

struct LightColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    return V::max16(d, s);
  }
};

// p = (d*s*65794) >> 23; from s = 128 on, 2(d + s) - 255 - p.
struct HardLightColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    using R = typename V::R;
    const R p = twiceDiv255<V>(V::mul(d, s));
    const R e = V::add(d, s);
    const R up = V::sub(V::sub(V::add(e, e), V::set16(255)), p);
    return select<V>(V::gt16(s, V::set16(127)), up, p);
  }
};

// The table's [s][d], lane by lane (the SSE2 rows; the wider ones take SoftLightWords).
struct SoftLightColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    static const std::uint8_t* const t = softLightBytes();  // asked once, not at every step
    return V::lookup16(t, V::or_(V::sll8(s), d));
  }
};

// The same as colour words (AVX2 and AVX-512): one gather of four bytes per colour channel of
// each pixel, where the lanes above gather the alpha lanes too.
struct SoftLightWords {
#if defined(__AVX2__)
  static __m256i of(__m256i s, __m256i d) {
    static const int* const t = reinterpret_cast<const int*>(softLightBytes());
    const __m256i k = _mm256_set1_epi32(0xFF), k8 = _mm256_set1_epi32(0xFF00);
    const __m256i ib =
        _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(s, k), 8), _mm256_and_si256(d, k));
    const __m256i ig =
        _mm256_or_si256(_mm256_and_si256(s, k8), _mm256_and_si256(_mm256_srli_epi32(d, 8), k));
    const __m256i ir = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(s, 8), k8),
                                       _mm256_and_si256(_mm256_srli_epi32(d, 16), k));
    const __m256i b = _mm256_and_si256(_mm256_i32gather_epi32(t, ib, 1), k);
    const __m256i g = _mm256_and_si256(_mm256_i32gather_epi32(t, ig, 1), k);
    const __m256i r = _mm256_and_si256(_mm256_i32gather_epi32(t, ir, 1), k);
    return _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16)));
  }
#endif
#if defined(__AVX512BW__)
  static __m512i of(__m512i s, __m512i d) {
    static const int* const t = reinterpret_cast<const int*>(softLightBytes());
    const __m512i k = _mm512_set1_epi32(0xFF), k8 = _mm512_set1_epi32(0xFF00);
    const __m512i ib =
        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(s, k), 8), _mm512_and_si512(d, k));
    const __m512i ig =
        _mm512_or_si512(_mm512_and_si512(s, k8), _mm512_and_si512(_mm512_srli_epi32(d, 8), k));
    const __m512i ir = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(s, 8), k8),
                                       _mm512_and_si512(_mm512_srli_epi32(d, 16), k));
    const __m512i b = _mm512_and_si512(_mm512_i32gather_epi32(ib, t, 1), k);
    const __m512i g = _mm512_and_si512(_mm512_i32gather_epi32(ig, t, 1), k);
    const __m512i r = _mm512_and_si512(_mm512_i32gather_epi32(ir, t, 1), k);
    return _mm512_or_si512(b, _mm512_or_si512(_mm512_slli_epi32(g, 8), _mm512_slli_epi32(r, 16)));
  }
#endif
};

// s = 0: 255 where d = 255, else 0; otherwise q = (255-d)*255/s, 0 past 254, else 255 - q.
struct BurnColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    using R = typename V::R;
    const R zero = V::zero(), k255 = V::set16(255);
    const R q = quotient16<V>(V::mul(inv<V>(d), k255), V::max16(s, V::set16(1)));
    const R r = V::andnot(V::gt16(q, V::set16(254)), inv<V>(q));
    return select<V>(V::eq16(s, zero), V::and_(V::eq16(d, k255), k255), r);
  }
};

// s = 255: 255 where d is not 0, else 0; otherwise q = d*255/(255-s), at most 255.
struct DodgeColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    using R = typename V::R;
    const R zero = V::zero(), k255 = V::set16(255);
    const R q = quotient16<V>(V::mul(d, k255), V::max16(inv<V>(s), V::set16(1)));
    const R r = V::min16(q, k255);
    return select<V>(V::eq16(s, k255), V::andnot(V::eq16(d, zero), k255), r);
  }
};

// One division per lane: from s = 128 on min(255, (d*255/(255-s)) / 2), below it
// 255 - min(255, ((255-d)*255/s) / 2); s = 255 gives 255 and s = 0 gives 0.
struct VividLightColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    using R = typename V::R;
    const R k255 = V::set16(255);
    const R high = V::gt16(s, V::set16(127));
    const R x = V::mul(select<V>(high, d, inv<V>(d)), k255);
    const R n = V::max16(select<V>(high, inv<V>(s), s), V::set16(1));
    const R m = V::min16(V::srl1(quotient16<V>(x, n)), k255);
    const R r = select<V>(high, m, inv<V>(m));
    return V::andnot(V::eq16(s, V::zero()), V::or_(r, V::and_(V::eq16(s, k255), k255)));
  }
};

// 2s + d - 256 held to 0..255.
struct LinearLightColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    const typename V::R e = V::sub(V::add(V::add(s, s), d), V::set16(256));
    return V::max16(V::min16(e, V::set16(255)), V::zero());
  }
};

// min(2s, max(2s - 255, d)).
struct PinLightColour {
  template <class V>
  static typename V::R of(typename V::R s, typename V::R d) {
    const typename V::R s2 = V::add(s, s);
    return V::min16(s2, V::max16(V::sub(s2, V::set16(255)), d));
  }
};

// ---- The blends: px(s, d, w) in 16-bit lanes; kKeepsAlpha: the destination alpha stays ----

// The blit of a separable mode: the normal put of B(d, s) at weight w (weight 0 leaves d).
template <class C>
struct BltOf {
  static constexpr bool kKeepsAlpha = true;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    return lerp<V>(C::template of<V>(s, d), d, w);
  }
};

// The normal put itself (weight 255 gives the source colour, 0 the destination).
struct StdBlt {
  static constexpr bool kKeepsAlpha = true;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    return lerp<V>(s, d, w);
  }
};

// Multiply: d * (255 - w*(255-s)/255) / 255, each division truncating.
struct MulBlt {
  static constexpr bool kKeepsAlpha = true;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    return div255<V>(V::mul(d, inv<V>(div255<V>(V::mul(w, inv<V>(s))))));
  }
};

// The choices every mix makes before its own formula: weight 0 leaves the pixel, a transparent
// destination takes the source colour at alpha w, an opaque one the blit; general is the
// formula for the rest, whose alpha is w + dA - dA*w/255 (which also holds for the others).
template <class V, class Blt>
inline typename V::R mixSelect(typename V::R s, typename V::R d, typename V::R w, typename V::R dA,
                               typename V::R outA, typename V::R general) {
  using R = typename V::R;
  R r = select<V>(V::eq16(dA, V::set16(255)), Blt::template px<V>(s, d, w), general);
  r = select<V>(V::eq16(dA, V::zero()), s, r);
  r = select<V>(V::eq16(w, V::zero()), d, r);
  return select<V>(V::alphaLanes(), outA, r);
}

template <class V>
inline typename V::R unionAlpha(typename V::R w, typename V::R dA) {
  return V::sub(V::add(w, dA), div255<V>(V::mul(dA, w)));
}

// The mix towards blend colour c: c moved towards the source where the destination is thin,
// then the union-alpha average with a whole division (before mixSelect's choices).
template <class V>
inline typename V::R mixTowards(typename V::R s, typename V::R d, typename V::R w, typename V::R dA,
                                typename V::R outA, typename V::R c) {
  using R = typename V::R;
  const R t = lerp<V>(s, c, inv<V>(dA));
  R al, ah, bl, bh;
  V::mul32(div255<V>(V::mul(d, dA)), inv<V>(w), al, ah);
  V::mul32(t, w, bl, bh);
  // outA is 0 only where w and dA are: mixSelect leaves that pixel as it is.
  return quotient<V>(V::add32(al, bl), V::add32(ah, bh), V::max16(outA, V::set16(1)));
}

// The mix of a separable mode.
template <class C, class Blt>
struct MixOf {
  static constexpr bool kKeepsAlpha = false;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    using R = typename V::R;
    const R dA = V::alpha16(d);
    const R outA = unionAlpha<V>(w, dA);
    const R q = mixTowards<V>(s, d, w, dA, outA, C::template of<V>(s, d));
    return mixSelect<V, Blt>(s, d, w, dA, outA, q);
  }
};

// The blit and the mix of a mode whose blend colour is worked out on whole colour words
// (W::of(S, D), eight pixels at once); px then gets that colour's lanes t beside s and d.
template <class W>
struct WordBlt {
  using Words = W;
  static constexpr bool kKeepsAlpha = true;
  template <class V>
  static typename V::R px(typename V::R, typename V::R d, typename V::R w, typename V::R t) {
    return lerp<V>(t, d, w);
  }
};

template <class W>
struct WordMix {
  using Words = W;
  static constexpr bool kKeepsAlpha = false;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w, typename V::R t) {
    using R = typename V::R;
    const R dA = V::alpha16(d);
    const R outA = unionAlpha<V>(w, dA);
    R r = select<V>(V::eq16(dA, V::set16(255)), lerp<V>(t, d, w),
                    mixTowards<V>(s, d, w, dA, outA, t));
    r = select<V>(V::eq16(dA, V::zero()), s, r);
    r = select<V>(V::eq16(w, V::zero()), d, r);
    return select<V>(V::alphaLanes(), outA, r);
  }
};

// The normal mix: a full weight also takes the source colour. Its colour is
// floor((d*h + s*w) / outA) with h = dA*(255-w)/255 and outA the union alpha, the division
// exact (divByAlpha); that one formula also gives the kernel's short cuts (a transparent
// destination or a full weight: the source colour; an opaque destination: the normal put,
// whose div255 is the same floor below 65281), so only weight 0 over a transparent pixel, which
// stays as it is, needs a choice.
struct MixStd {
  static constexpr bool kKeepsAlpha = false;
  // Whole steps: one reciprocal per pixel for both halves (whole below).
  static constexpr bool kWholeStep = true;
  struct Blt {
    template <class V>
    static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
      return lerp<V>(s, d, w);
    }
  };
  // Destinations all transparent or all opaque (most of a layer, and the whole of a new one)
  // need no division: the source colour at alpha w, or the normal put at alpha 255 (= w + 255 -
  // w), wherever w is not 0.
  // (The normal put at w = 0 is d itself: div255(d * 255) = d.)
  template <class V>
  static typename V::R transparent(typename V::R s, typename V::R d, typename V::R w) {
    return V::withAlpha(select<V>(V::eq16(w, V::zero()), d, s), w);
  }
  template <class V>
  static typename V::R opaque(typename V::R s, typename V::R d, typename V::R w) {
    return V::withAlpha(Blt::px<V>(s, d, w), V::set16(255));
  }
  // One half of a step: the quotients floor((d*h + s*w) / outA) through the reciprocals K0 and
  // K1 of r (see whole), h spread over each pixel's lanes. d*h + s*w is at most 255 * outA
  // (h + w <= outA), so it fits 16-bit lanes; the alpha lanes' quotients are replaced.
  template <class V, int K0, int K1>
  static typename V::R half(typename V::R s, typename V::R d, typename V::R w, typename V::R h,
                            typename V::R r) {
    using R = typename V::R;
    R xl, xh;
    V::widen(V::add(V::mul(d, h), V::mul(s, w)), xl, xh);
    return V::narrow(quotientAbove<V>(xl, V::template bcast4<K0>(r)),
                     quotientAbove<V>(xh, V::template bcast4<K1>(r)));
  }
  template <class V>
  static typename V::R whole(typename V::R S, typename V::R D, typename V::R wl, typename V::R wh) {
    using R = typename V::R;
    const R sl = V::lo(S), sh = V::hi(S), dl = V::lo(D), dh = V::hi(D);
    if (V::noAlpha(D)) return V::pack(transparent<V>(sl, dl, wl), transparent<V>(sh, dh, wh));
    if (V::fullAlpha(D)) return V::pack(opaque<V>(sl, dl, wl), opaque<V>(sh, dh, wh));
    // What depends on the pixel alone, once per pixel in the low 16 bits of a 32-bit lane (the
    // high 16 bits 0 or unused): the low half's pixels (in each 128-bit part) in lanes 0 and 2,
    // the high half's in lanes 1 and 3. The weight, the destination alpha, the union alpha and
    // h = dA*(255-w)/255; where w and dA are both 0 (outA 0, divisor 1) h is taken as 1, so
    // that the quotient is d itself, as the pixel stays; elsewhere w = 0 gives h = dA = outA
    // and the quotient d already.
    const R w = V::or_(V::and_(wl, V::set64(0xFFFFu)), V::and_(wh, V::set64(0xFFFFull << 32)));
    const R dA = V::swapMiddle32(V::srl32by24(D));
    const R outA = unionAlpha<V>(w, dA);
    const R h = V::sub(div255<V>(V::mul(dA, V::sub(V::set32(255), w))), V::eq16(outA, V::zero()));
    const R r = recipAbove<V>(V::max16(outA, V::set32(1)));
    const R q = V::pack(half<V, 0, 2>(sl, dl, wl, V::template spreadPair<0>(h), r),
                        half<V, 1, 3>(sh, dh, wh, V::template spreadPair<2>(h), r));
    return V::or_(V::and_(q, V::set32(0x00FFFFFFu)), V::sll32by24(V::swapMiddle32(outA)));
  }
  // The same formula over planes of 16-bit lanes, one a channel (sixteen pixels of the AVX2
  // rows, see rowSrcAlphaPlanes): no lane of a quotient is spent on an alpha, and the per-pixel
  // values need no spreading. In two halves: planesBegin takes the source's colour planes, the
  // weights and the destination's four planes and starts the quotients (their reciprocals take
  // longest); planesEnd gives the result's four planes. A row begins the next step before it ends
  // this one, so that the reciprocals of one step are made while the other is finished. The
  // quotients by quotientBelow. Always inlined: as a call it takes and gives the planes through
  // memory.
  template <class V>
  struct Pending {
    typename V::R xb, xg, xr, n, m, outA;
  };
  template <class V, class R = typename V::R>
  [[gnu::always_inline]] static Pending<V> planesBegin(R sb, R sg, R sr, R w, R db, R dg, R dr,
                                                       R dA) {
    Pending<V> p;
    p.outA = unionAlpha<V>(w, dA);
    const R h = V::sub(div255<V>(V::mul(dA, inv<V>(w))), V::eq16(p.outA, V::zero()));
    p.n = V::max16(p.outA, V::set16(1));
    p.m = V::recip16(p.n);
    p.xb = V::add(V::mul(db, h), V::mul(sb, w));
    p.xg = V::add(V::mul(dg, h), V::mul(sg, w));
    p.xr = V::add(V::mul(dr, h), V::mul(sr, w));
    return p;
  }
  template <class V, class R = typename V::R>
  [[gnu::always_inline]] static void planesEnd(Pending<V> p, R& db, R& dg, R& dr, R& dA) {
    db = quotientBelow<V>(p.xb, p.n, p.m);
    dg = quotientBelow<V>(p.xg, p.n, p.m);
    dr = quotientBelow<V>(p.xr, p.n, p.m);
    dA = p.outA;
  }
};

// The multiply mix: (d*dA + s*w - f*(d + s - d*s/255)) / outA with f = w*dA/255.
struct MixMul {
  static constexpr bool kKeepsAlpha = false;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    using R = typename V::R;
    const R dA = V::alpha16(d);
    const R f = div255<V>(V::mul(w, dA));
    const R outA = V::sub(V::add(w, dA), f);
    const R e = V::sub(V::add(d, s), div255<V>(V::mul(d, s)));
    R al, ah, bl, bh, cl, ch;
    V::mul32(d, dA, al, ah);
    V::mul32(s, w, bl, bh);
    V::mul32(f, e, cl, ch);
    const R q = quotient<V>(V::sub32(V::add32(al, bl), cl), V::sub32(V::add32(ah, bh), ch),
                            V::max16(outA, V::set16(1)));
    return mixSelect<V, MulBlt>(s, d, w, dA, outA, q);
  }
};

// Add: min(255, d + s*w/255).
struct AddBlt {
  static constexpr bool kKeepsAlpha = true;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    return V::min16(V::add(d, div255<V>(V::mul(s, w))), V::set16(255));
  }
};

// Subtract: d - s*w/255, at least 0.
struct SubBlt {
  static constexpr bool kKeepsAlpha = true;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    return V::subsat(d, div255<V>(V::mul(s, w)));
  }
};

// Negative subtract: subtract with the inverted source colour.
struct SubNegBlt {
  static constexpr bool kKeepsAlpha = true;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    return SubBlt::px<V>(inv<V>(s), d, w);
  }
};

// The add mix: min(255, (d*dA + s*w) / outA).
struct MixAdd {
  static constexpr bool kKeepsAlpha = false;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    using R = typename V::R;
    const R dA = V::alpha16(d);
    const R outA = unionAlpha<V>(w, dA);
    R al, ah, bl, bh;
    V::mul32(d, dA, al, ah);
    V::mul32(s, w, bl, bh);
    const R q = quotient<V>(V::add32(al, bl), V::add32(ah, bh), V::max16(outA, V::set16(1)));
    return mixSelect<V, AddBlt>(s, d, w, dA, outA, V::min16(q, V::set16(255)));
  }
};

// The negative-subtract mix: the subtract mix with the inverted source, except that a
// transparent destination takes the source as it is.
struct MixSubNeg {
  static constexpr bool kKeepsAlpha = false;
  template <class V>
  static typename V::R px(typename V::R s, typename V::R d, typename V::R w) {
    using R = typename V::R;
    const R r = MixOf<SubColour, SubBlt>::px<V>(inv<V>(s), d, w);
    const R asIs = V::andnot(V::eq16(w, V::zero()), V::eq16(V::alpha16(d), V::zero()));
    return select<V>(V::andnot(V::alphaLanes(), asIs), s, r);
  }
};

// ---- The four row forms over whole steps ----

// One step with the weights already in 16-bit lanes (wl for the pixels of lo, wh for hi).
template <class V, class Op>
inline typename V::R stepLanes(typename V::R S, typename V::R D, typename V::R wl,
                               typename V::R wh) {
  using R = typename V::R;
  R r;
  if constexpr (requires { Op::kWholeStep; }) {
    r = Op::template whole<V>(S, D, wl, wh);
  } else if constexpr (requires { typename Op::Words; }) {
    const R T = Op::Words::of(S, D);
    r = V::pack(Op::template px<V>(V::lo(S), V::lo(D), wl, V::lo(T)),
                Op::template px<V>(V::hi(S), V::hi(D), wh, V::hi(T)));
  } else {
    r = V::pack(Op::template px<V>(V::lo(S), V::lo(D), wl),
                Op::template px<V>(V::hi(S), V::hi(D), wh));
  }
  if constexpr (Op::kKeepsAlpha) return select<V>(V::set32(0xFF000000u), D, r);
  return r;
}

template <class V, class Op>
inline typename V::R step(typename V::R S, typename V::R D, typename V::R W) {
  return stepLanes<V, Op>(S, D, V::lo(W), V::hi(W));
}

// Where the planes rows read the destination: the row itself, left where a step adds nothing.
struct DstInPlace {
  static constexpr bool kWritesAll = false;
  const std::uint32_t* d;
  template <class V>
  typename V::R at(std::int32_t j) const {
    return V::load(d + j);
  }
};

// The destination as mixStdRowOverClear(d, b, n, ab, bg) leaves it, made from the base row b in
// registers: each base pixel's colour at alpha mul255(ab, its alpha), bg where that is 0. Every
// step is then written. Full: ab is 255, where mul255(ab, alpha) is the alpha itself; bg being
// clear (alpha 0), the destination is then the base row but for the colour of its clear pixels,
// so a step may take the base pixels as they are (raw) and mend that colour in its planes
// (mendPlanes) or words (mend) where it needs the destination's colour.
template <bool Full>
struct DstOverClear {
  static constexpr bool kWritesAll = true;
  static constexpr bool kRawAlpha = Full;
  const std::uint32_t* b;
  std::uint32_t ab, bg;
  template <class V>
  typename V::R raw(std::int32_t j) const {
    return V::load(b + j);
  }
  template <class V>
  typename V::R mend(typename V::R B) const {
    return select<V>(V::eq32(V::and_(B, V::set32(0xFF000000u)), V::zero()), V::set32(bg), B);
  }
  // The colour planes of sixteen raw pixels with bg's colour where the alpha plane da is 0.
  template <class V>
  [[gnu::always_inline]] void mendPlanes(typename V::R& db, typename V::R& dg, typename V::R& dr,
                                         typename V::R da) const {
    using R = typename V::R;
    // Byte lanes: the high byte of every 16-bit lane is 0 in the planes and in bg's, so the
    // compare of bytes selects the same as that of the lanes (and is a blend's mask as it is).
    const R clear = V::eq8(da, V::zero());
    db = select<V>(clear, V::set16(bg & 0xFFu), db);
    dg = select<V>(clear, V::set16((bg >> 8) & 0xFFu), dg);
    dr = select<V>(clear, V::set16((bg >> 16) & 0xFFu), dr);
  }
  template <class V>
  typename V::R at(std::int32_t j) const {
    using R = typename V::R;
    const R B = V::load(b + j);
    if constexpr (Full) return mend<V>(B);
    // mul255(ab, alpha) in the low 16 bits of each 32-bit lane (the high halves stay 0).
    const R w = div255<V>(V::mul(V::srl32by24(B), V::set32(ab)));
    const R out = V::or_(V::and_(B, V::set32(0x00FFFFFFu)), V::sll32by24(w));
    return select<V>(V::eq32(w, V::zero()), V::set32(bg), out);
  }
};

// Where the planes rows put the pixels they draw: the row d itself.
struct OutRow {
  std::uint32_t* d;
  template <class V>
  [[gnu::always_inline]] void put(std::int32_t j, typename V::R x) const {
    V::store(d + j, x);
  }
};

// The pixels of a block of edge 1 << shift (rows packed) put in the row d through the cache and,
// around it, at the same places of the block memory b and, with Rows, in the rows of r (block
// row i at r + i * step); b and r 32-byte aligned, step a multiple of eight. Each cache line's
// worth of pixels also asks for the line at the same place of the blocks ahead0 and ahead1 (the
// next blocks the caller draws from: their first line is a miss otherwise). Shift is the block's
// shift where it is known when compiled (5, that of a layer's blocks), 0 where the member shift
// gives it. The place in the rows of pixel j is r + j + (j >> shift) * gap, gap the
// words between the end of one block row and the start of the next there (step - edge).
template <bool Rows, int Shift = 0>
struct OutBlockStreamed {
  std::uint32_t* d;
  std::uint32_t* b;
  std::uint32_t* r;
  std::ptrdiff_t gap;
  std::int32_t shift;
  const std::uint32_t* ahead0;
  const std::uint32_t* ahead1;
  OutBlockStreamed(std::uint32_t* d_, std::uint32_t* b_, std::uint32_t* r_, std::ptrdiff_t step,
                   std::int32_t shift_, const std::uint32_t* a0, const std::uint32_t* a1)
      : d(d_),
        b(b_),
        r(r_),
        gap(step - (std::ptrdiff_t{1} << shift_)),
        shift(shift_),
        ahead0(a0),
        ahead1(a1) {}
  template <class V>
  [[gnu::always_inline]] void put(std::int32_t j, typename V::R x) const {
    if ((j & 15) == 0) {
      __builtin_prefetch(ahead0 + j);
      __builtin_prefetch(ahead1 + j);
    }
    V::store(d + j, x);
    V::stream(b + j, x);
    if constexpr (Rows) V::stream(rowAt(j), x);
  }
  // A whole step of sixteen pixels x, y at j (a multiple of sixteen): one cache line's worth,
  // within one block row where the rows are sixteen pixels or longer.
  template <class V>
  [[gnu::always_inline]] void putStep(std::int32_t j, typename V::R x, typename V::R y) const {
    static_assert(V::N == 8);
    const std::ptrdiff_t i = j;
    __builtin_prefetch(ahead0 + i);
    __builtin_prefetch(ahead1 + i);
    V::store(d + i, x);
    V::store(d + i + 8, y);
    V::stream(b + i, x);
    V::stream(b + i + 8, y);
    if constexpr (Rows) {
      std::uint32_t* at = rowAt(j);
      V::stream(at, x);
      if constexpr (Shift >= 4)
        V::stream(at + 8, y);
      else
        V::stream(shift >= 4 ? at + 8 : rowAt(j + 8), y);
    }
  }
  std::uint32_t* rowAt(std::int32_t j) const {
    const std::ptrdiff_t i = j;
    return r + i + (i >> (Shift > 0 ? Shift : shift)) * gap;
  }
};

// Puts that take a whole step of V::N * 2 pixels at once (putStep).
template <class V, class Out>
concept PutsSteps = requires(const Out& out, typename V::R x) {
  out.template putStep<V>(0, x, x);
};

// The step's pixels x, y put at j.
template <class V, class Out>
[[gnu::always_inline]] inline void putStep(const Out& out, std::int32_t j, typename V::R x,
                                           typename V::R y) {
  if constexpr (PutsSteps<V, Out>) {
    out.template putStep<V>(j, x, y);
  } else {
    out.template put<V>(j, x);
    out.template put<V>(j + V::N, y);
  }
}

// A step begun by MixStd::planesBegin, finished: its sixteen pixels x, y.
template <class V>
[[gnu::always_inline]] inline void finishPlanesStep(MixStd::Pending<V> p, typename V::R& x,
                                                    typename V::R& y) {
  typename V::R db, dg, dr, da;
  MixStd::planesEnd<V>(p, db, dg, dr, da);
  V::fromPlanes(db, dg, dr, da, x, y);
}
// The same put at j.
template <class V, class Out>
[[gnu::always_inline]] inline void finishPlanesStep(MixStd::Pending<V> p, const Out& out,
                                                    std::int32_t j) {
  typename V::R x, y;
  finishPlanesStep<V>(p, x, y);
  putStep<V>(out, j, x, y);
}

// What one step of the normal mix's planes rows (below) does at j: nothing (no source alpha
// over a destination left as it is), its pixels x and y (a short cut), or its quotients begun in
// p (finishPlanesStep ends them).
enum class PlanesStep { None, Done, Begun };
template <class V, bool Full, class Dst>
[[gnu::always_inline]] inline PlanesStep beginMixStdStep(const Dst& dst, const std::uint32_t* s,
                                                         std::int32_t j, typename V::R va,
                                                         typename V::R& x, typename V::R& y,
                                                         MixStd::Pending<V>& p) {
  using R = typename V::R;
  constexpr std::int32_t N = V::N;
  const R S0 = V::load(s + j), S1 = V::load(s + j + N);
  if (V::noAlpha(V::or_(S0, S1))) {
    if constexpr (!Dst::kWritesAll) return PlanesStep::None;
    x = dst.template at<V>(j);
    y = dst.template at<V>(j + N);
    return PlanesStep::Done;
  }
  // Where the destination's alpha is the base's own, its colour is mended only where needed.
  constexpr bool kRaw = requires { requires Dst::kRawAlpha; };
  R D0, D1;
  if constexpr (kRaw) {
    D0 = dst.template raw<V>(j);
    D1 = dst.template raw<V>(j + N);
  } else {
    D0 = dst.template at<V>(j);
    D1 = dst.template at<V>(j + N);
  }
  // Both halves all opaque or both all transparent: the short cuts.
  if (V::fullAlpha(V::and_(D0, D1)) || V::noAlpha(V::or_(D0, D1))) {
    if constexpr (kRaw) {
      D0 = dst.template mend<V>(D0);
      D1 = dst.template mend<V>(D1);
    }
    auto half = [&](R S, R D) __attribute__((always_inline)) {
      if (V::noAlpha(S)) return D;
      R wl = V::alpha16(V::lo(S)), wh = V::alpha16(V::hi(S));
      if constexpr (!Full) {
        wl = div255<V>(V::mul(wl, va));
        wh = div255<V>(V::mul(wh, va));
      }
      return MixStd::whole<V>(S, D, wl, wh);
    };
    x = half(S0, D0);
    y = half(S1, D1);
    return PlanesStep::Done;
  }
  R sb, sg, sr, sa, db, dg, dr, da;
  V::toPlanes(S0, S1, sb, sg, sr, sa);
  V::toPlanes(D0, D1, db, dg, dr, da);
  if constexpr (kRaw) dst.template mendPlanes<V>(db, dg, dr, da);
  const R w = Full ? sa : div255<V>(V::mul(sa, va));
  p = MixStd::planesBegin<V>(sb, sg, sr, w, db, dg, dr, da);
  return PlanesStep::Begun;
}

// The normal mix's source-alpha rows sixteen pixels a step where the vector type has planes
// (AVX2): a step without source alpha writes the destination as it is (where the destination
// is made in registers) or nothing; one whose destination is all transparent or all opaque
// keeps the short cuts; the rest take MixStd::planesBegin and planesEnd, the quotients of each
// such step begun before the one before it is finished (its stores may follow the next step's
// loads: the source row is not the destination row shifted). The destination pixels come from
// dst (the row itself or a row made in registers), the results go to out. Full: a is 255 (the
// weights are the source alphas). Answers the pixels drawn.
template <class V, bool Full, class Dst, class Out>
std::int32_t mixStdPlanesRow(const Out& out, const Dst& dst, const std::uint32_t* s, std::int32_t n,
                             std::uint32_t a) {
  using R = typename V::R;
  constexpr std::int32_t N = V::N;
  const R va = V::set16(a);
  std::int32_t j = 0;
  std::int32_t pendingAt = -1;  // the step begun and not yet finished
  MixStd::Pending<V> pending{}, next{};
  for (; j + 2 * N <= n; j += 2 * N) {
    R x, y;
    const PlanesStep k = beginMixStdStep<V, Full>(dst, s, j, va, x, y, next);
    if (k == PlanesStep::Done) {
      putStep<V>(out, j, x, y);
    } else if (k == PlanesStep::Begun) {
      if (pendingAt >= 0) finishPlanesStep<V>(pending, out, pendingAt);
      pending = next;
      pendingAt = j;
    }
  }
  if (pendingAt >= 0) finishPlanesStep<V>(pending, out, pendingAt);
  return j;
}

template <class V, class Op, class Dst, class Out = OutRow>
std::int32_t rowSrcAlphaPlanesFrom([[maybe_unused]] const Out& out, [[maybe_unused]] const Dst& dst,
                                   [[maybe_unused]] const std::uint32_t* s,
                                   [[maybe_unused]] std::int32_t n,
                                   [[maybe_unused]] std::uint32_t a) {
  if constexpr (std::is_same_v<Op, MixStd> &&
                requires(typename V::R v) { V::toPlanes(v, v, v, v, v, v); }) {
    return a == 255 ? mixStdPlanesRow<V, true>(out, dst, s, n, a)
                    : mixStdPlanesRow<V, false>(out, dst, s, n, a);
  }
  return 0;
}

template <class V, class Op>
std::int32_t rowSrcAlphaPlanes(std::uint32_t* d, const std::uint32_t* s, std::int32_t n,
                               std::uint32_t a) {
  return rowSrcAlphaPlanesFrom<V, Op>(OutRow{d}, DstInPlace{d}, s, n, a);
}

// The weights mul255(a, alpha of each source pixel) over each pixel's lanes; at opacity 255
// the source alpha itself (mul255(255, x) = x).
template <class V, class Op>
std::int32_t rowSrcAlpha(std::uint32_t* d, const std::uint32_t* s, std::int32_t n,
                         std::uint32_t a) {
  using R = typename V::R;
  std::int32_t j = rowSrcAlphaPlanes<V, Op>(d, s, n, a);
  if (a == 255) {
    for (; j + V::N <= n; j += V::N) {
      const R S = V::load(s + j);
      if (V::noAlpha(S)) continue;  // weight 0 everywhere: every blend leaves the pixels
      V::store(d + j,
               stepLanes<V, Op>(S, V::load(d + j), V::alpha16(V::lo(S)), V::alpha16(V::hi(S))));
    }
    return j;
  }
  const R va = V::set16(a);
  for (; j + V::N <= n; j += V::N) {
    const R S = V::load(s + j);
    if (V::noAlpha(S)) continue;
    V::store(d + j, stepLanes<V, Op>(S, V::load(d + j), div255<V>(V::mul(V::alpha16(V::lo(S)), va)),
                                     div255<V>(V::mul(V::alpha16(V::hi(S)), va))));
  }
  return j;
}

template <class V, class Op>
std::int32_t rowWeights(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* w,
                        std::int32_t n) {
  std::int32_t j = 0;
  for (; j + V::N <= n; j += V::N)
    V::store(d + j, step<V, Op>(V::load(s + j), V::load(d + j), V::spread(w + j)));
  return j;
}

template <class V, class Op>
std::int32_t rowConstWeights(std::uint32_t* d, std::uint32_t col, const std::uint8_t* w,
                             std::int32_t n) {
  const typename V::R S = V::set32(col);
  std::int32_t j = 0;
  for (; j + V::N <= n; j += V::N)
    V::store(d + j, step<V, Op>(S, V::load(d + j), V::spread(w + j)));
  return j;
}

template <class V, class Op>
std::int32_t rowConst(std::uint32_t* d, std::uint32_t col, std::int32_t n, std::uint32_t w) {
  if ((w & 0xFFu) == 0) return n;  // weight 0 leaves every pixel
  const typename V::R S = V::set32(col), W = V::set32((w & 0xFFu) * 0x01010101u);
  std::int32_t j = 0;
  for (; j + V::N <= n; j += V::N) V::store(d + j, step<V, Op>(S, V::load(d + j), W));
  return j;
}

template <class V, class Op>
std::int32_t rowSrcAlphaMask(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                             std::int32_t n, std::uint32_t a) {
  using R = typename V::R;
  const R va = V::set16(a);
  std::int32_t j = 0;
  if (a == 255) {  // mul255(255, x) = x
    for (; j + V::N <= n; j += V::N) {
      const R S = V::load(s + j);
      if (V::noAlpha(S)) continue;  // weight 0 everywhere
      const R K = V::spread(k + j);
      const R wl = div255<V>(V::mul(V::alpha16(V::lo(S)), V::lo(K)));
      const R wh = div255<V>(V::mul(V::alpha16(V::hi(S)), V::hi(K)));
      V::store(d + j, stepLanes<V, Op>(S, V::load(d + j), wl, wh));
    }
    return j;
  }
  for (; j + V::N <= n; j += V::N) {
    const R S = V::load(s + j);
    if (V::noAlpha(S)) continue;
    const R K = V::spread(k + j);
    const R wl = div255<V>(V::mul(div255<V>(V::mul(V::alpha16(V::lo(S)), va)), V::lo(K)));
    const R wh = div255<V>(V::mul(div255<V>(V::mul(V::alpha16(V::hi(S)), va)), V::hi(K)));
    V::store(d + j, stepLanes<V, Op>(S, V::load(d + j), wl, wh));
  }
  return j;
}

template <class V, class Op>
std::int32_t rowMask(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* k,
                     std::int32_t n, std::uint32_t a) {
  using R = typename V::R;
  const R va = V::set16(a & 0xFFu);
  std::int32_t j = 0;
  for (; j + V::N <= n; j += V::N) {
    const R K = V::spread(k + j);
    V::store(d + j,
             stepLanes<V, Op>(V::load(s + j), V::load(d + j), div255<V>(V::mul(V::lo(K), va)),
                              div255<V>(V::mul(V::hi(K), va))));
  }
  return j;
}

template <class V, class Op>
std::int32_t rowConstMask(std::uint32_t* d, std::uint32_t col, const std::uint8_t* k,
                          std::int32_t n, std::uint32_t c) {
  using R = typename V::R;
  const R S = V::set32(col), vc = V::set16(c & 0xFFu);
  std::int32_t j = 0;
  for (; j + V::N <= n; j += V::N) {
    const R K = V::spread(k + j);
    V::store(d + j, stepLanes<V, Op>(S, V::load(d + j), div255<V>(V::mul(V::lo(K), vc)),
                                     div255<V>(V::mul(V::hi(K), vc))));
  }
  return j;
}

template <class V, class Op>
constexpr VecRows kRowsOf{rowSrcAlpha<V, Op>, rowWeights<V, Op>,      rowConstWeights<V, Op>,
                          rowConst<V, Op>,    rowSrcAlphaMask<V, Op>, rowMask<V, Op>,
                          rowConstMask<V, Op>};

// The hue-based modes: eight-pixel steps only.
template <class V>
const VecRows* hueRowsOf([[maybe_unused]] RowOp op) {
#if defined(__AVX2__)
  if constexpr (V::N == 8) {
    switch (op) {
      case RowOp::Hue:
        return &kRowsOf<V, WordBlt<HueWords>>;
      case RowOp::Saturation:
        return &kRowsOf<V, WordBlt<SaturationWords>>;
      case RowOp::SaturationOld:
        return &kRowsOf<V, WordBlt<SaturationOldWords>>;
      case RowOp::Color:
        return &kRowsOf<V, WordBlt<ColorWords>>;
      case RowOp::Luminosity:
        return &kRowsOf<V, WordBlt<LuminosityWords>>;
      case RowOp::MixHue:
        return &kRowsOf<V, WordMix<HueWords>>;
      case RowOp::MixSaturation:
        return &kRowsOf<V, WordMix<SaturationWords>>;
      case RowOp::MixSaturationOld:
        return &kRowsOf<V, WordMix<SaturationOldWords>>;
      case RowOp::MixColor:
        return &kRowsOf<V, WordMix<ColorWords>>;
      case RowOp::MixLuminosity:
        return &kRowsOf<V, WordMix<LuminosityWords>>;
      default:
        break;
    }
  }
#endif
  return nullptr;
}

// The blends in RowOp order.
template <class V>
const VecRows* rowsOf(RowOp op) {
  switch (op) {
    case RowOp::Std:
      return &kRowsOf<V, StdBlt>;
    case RowOp::Mul:
      return &kRowsOf<V, MulBlt>;
    case RowOp::Scr:
      return &kRowsOf<V, BltOf<ScrColour>>;
    case RowOp::Ovly:
      return &kRowsOf<V, BltOf<OvlyColour>>;
    case RowOp::MixStd:
      return &kRowsOf<V, MixStd>;
    case RowOp::MixMul:
      return &kRowsOf<V, MixMul>;
    case RowOp::MixScr:
      return &kRowsOf<V, MixOf<ScrColour, BltOf<ScrColour>>>;
    case RowOp::MixOvly:
      return &kRowsOf<V, MixOf<OvlyColour, BltOf<OvlyColour>>>;
    case RowOp::Add:
      return &kRowsOf<V, AddBlt>;
    case RowOp::Sub:
      return &kRowsOf<V, SubBlt>;
    case RowOp::HardLight:
      return &kRowsOf<V, BltOf<HardLightColour>>;
    case RowOp::SoftLight:
      if constexpr (V::N >= 8)
        return &kRowsOf<V, WordBlt<SoftLightWords>>;
      else
        return &kRowsOf<V, BltOf<SoftLightColour>>;
    case RowOp::Dif:
      return &kRowsOf<V, BltOf<DifColour>>;
    case RowOp::Exclusion:
      return &kRowsOf<V, BltOf<ExclusionColour>>;
    case RowOp::Dark:
      return &kRowsOf<V, BltOf<DarkColour>>;
    case RowOp::Light:
      return &kRowsOf<V, BltOf<LightColour>>;
    case RowOp::Burn:
      return &kRowsOf<V, BltOf<BurnColour>>;
    case RowOp::Dodge:
      return &kRowsOf<V, BltOf<DodgeColour>>;
    case RowOp::SubNeg:
      return &kRowsOf<V, SubNegBlt>;
    case RowOp::LinearLight:
      return &kRowsOf<V, BltOf<LinearLightColour>>;
    case RowOp::VividLight:
      return &kRowsOf<V, BltOf<VividLightColour>>;
    case RowOp::PinLight:
      return &kRowsOf<V, BltOf<PinLightColour>>;
    case RowOp::MixAdd:
      return &kRowsOf<V, MixAdd>;
    case RowOp::MixSub:
      return &kRowsOf<V, MixOf<SubColour, SubBlt>>;
    case RowOp::MixHardLight:
      return &kRowsOf<V, MixOf<HardLightColour, BltOf<HardLightColour>>>;
    case RowOp::MixSoftLight:
      if constexpr (V::N >= 8)
        return &kRowsOf<V, WordMix<SoftLightWords>>;
      else
        return &kRowsOf<V, MixOf<SoftLightColour, BltOf<SoftLightColour>>>;
    case RowOp::MixDif:
      return &kRowsOf<V, MixOf<DifColour, BltOf<DifColour>>>;
    case RowOp::MixExclusion:
      return &kRowsOf<V, MixOf<ExclusionColour, BltOf<ExclusionColour>>>;
    case RowOp::MixDark:
      return &kRowsOf<V, MixOf<DarkColour, BltOf<DarkColour>>>;
    case RowOp::MixLight:
      return &kRowsOf<V, MixOf<LightColour, BltOf<LightColour>>>;
    case RowOp::MixBurn:
      return &kRowsOf<V, MixOf<BurnColour, BltOf<BurnColour>>>;
    case RowOp::MixDodge:
      return &kRowsOf<V, MixOf<DodgeColour, BltOf<DodgeColour>>>;
    case RowOp::MixSubNeg:
      return &kRowsOf<V, MixSubNeg>;
    case RowOp::MixLinearLight:
      return &kRowsOf<V, MixOf<LinearLightColour, BltOf<LinearLightColour>>>;
    case RowOp::MixVividLight:
      return &kRowsOf<V, MixOf<VividLightColour, BltOf<VividLightColour>>>;
    case RowOp::MixPinLight:
      return &kRowsOf<V, MixOf<PinLightColour, BltOf<PinLightColour>>>;
    case RowOp::Count:
      break;
    default:
      return hueRowsOf<V>(op);
  }
  return nullptr;
}

}  // namespace

}  // namespace vg::vtcrows::vec
