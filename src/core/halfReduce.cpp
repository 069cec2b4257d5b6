// Half-size reduction kernels: the 2x2 pixel rules, the mipmap block reduction and the three
// region reductions between layer images, each region reduction with its plain reference.
#include "core/halfReduce.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/exUtils.h"
#include "core/halfReduceAVX2.h"
#include "core/streamStores.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// Pixel rules. Every input is read before dst is written, so dst may be one of them.

namespace {

// Division of a weighted colour sum x (at most 255 * 1020 < 2^18) by an alpha sum s (1..1020) as
// (x * kRecip[s]) >> 32 with kRecip[s] = ceil(2^32 / s). Exact: with e = kRecip[s] * s - 2^32
// (0 <= e < s) the product is x / s + x * e / (s * 2^32), and x * e < 2^18 * 2^10 keeps the
// excess below 1 / s, so it never carries past the next multiple of s.
constexpr Cardinal kMaxAlphaSum = 4 * 255;
struct ReciprocalTable {
  std::uint64_t v[kMaxAlphaSum + 1] = {};
  constexpr ReciprocalTable() {
    for (Cardinal d = 1; d <= kMaxAlphaSum; ++d) v[d] = ((std::uint64_t(1) << 32) + d - 1) / d;
  }
};
constexpr ReciprocalTable kRecip;

inline Cardinal divByAlphaSum(Cardinal x, Cardinal s) {
  return static_cast<Cardinal>((std::uint64_t(x) * kRecip.v[s]) >> 32);
}

inline void average2x2PixelsInline(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                                   const sBGRA* p11) {
  const Cardinal a0 = p00->a, a1 = p01->a, a2 = p10->a, a3 = p11->a;
  const Cardinal s = a0 + a1 + a2 + a3;
  if (s > 0) {
    const Cardinal b = divByAlphaSum(p00->b * a0 + p01->b * a1 + p10->b * a2 + p11->b * a3, s);
    const Cardinal g = divByAlphaSum(p00->g * a0 + p01->g * a1 + p10->g * a2 + p11->g * a3, s);
    const Cardinal r = divByAlphaSum(p00->r * a0 + p01->r * a1 + p10->r * a2 + p11->r * a3, s);
    dst->b = static_cast<Byte>(b);
    dst->g = static_cast<Byte>(g);
    dst->r = static_cast<Byte>(r);
  }
  dst->a = static_cast<Byte>((s + 3) >> 2);
}

}  // namespace

void average2x2Pixels(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                      const sBGRA* p11) {
  average2x2PixelsInline(dst, p00, p01, p10, p11);
}

void average2x2PixelsRef(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                         const sBGRA* p11) {
  const Cardinal a0 = p00->a, a1 = p01->a, a2 = p10->a, a3 = p11->a;
  const Cardinal s = a0 + a1 + a2 + a3;
  if (s > 0) {
    const Cardinal b = (p00->b * a0 + p01->b * a1 + p10->b * a2 + p11->b * a3) / s;
    const Cardinal g = (p00->g * a0 + p01->g * a1 + p10->g * a2 + p11->g * a3) / s;
    const Cardinal r = (p00->r * a0 + p01->r * a1 + p10->r * a2 + p11->r * a3) / s;
    dst->b = static_cast<Byte>(b);
    dst->g = static_cast<Byte>(g);
    dst->r = static_cast<Byte>(r);
  }
  // Rounds up: one pixel of alpha 1 among three transparent ones keeps alpha 1.
  dst->a = static_cast<Byte>((s + 3) >> 2);
}

Cardinal divideByAlphaSum(Cardinal x, Cardinal s) { return divByAlphaSum(x, s); }

#if defined(__SSE2__)
namespace {

// The three colour sums and the alpha sum of one output pixel, [B, G, R, s] in 32-bit lanes,
// from its upper pair e0, o0 and lower pair e1, o1 (the pixel's word in the low 32 bits of each).
inline __m128i quadSums(__m128i e0, __m128i o0, __m128i e1, __m128i o1) {
  const __m128i zero = _mm_setzero_si128();
  // The alpha pair's weights become 1, so that its lane sums the alphas themselves.
  const __m128i colourWeights = _mm_set_epi16(0, 0, -1, -1, -1, -1, -1, -1);
  const __m128i alphaOnes = _mm_set_epi16(1, 1, 0, 0, 0, 0, 0, 0);
  const auto pair = [&](__m128i e, __m128i o) {
    // b_e b_o g_e g_o r_e r_o a_e a_o in 16-bit lanes, each pair times (a_e, a_o) and added.
    const __m128i v = _mm_unpacklo_epi8(_mm_unpacklo_epi8(e, o), zero);
    const __m128i w =
        _mm_or_si128(_mm_and_si128(_mm_shuffle_epi32(v, 0xFF), colourWeights), alphaOnes);
    return _mm_madd_epi16(v, w);
  };
  return _mm_add_epi32(pair(e0, o0), pair(e1, o1));
}

// Four output pixels from their sums: each colour sum divided by the alpha sum in binary32
// (sums below 2^18 and divisors up to 1020 are exact there, and a quotient below an integer
// lies at least 1 / (1020 * 255) below it relatively, far above the rounding, so truncation
// gives the integer quotient); the alpha (s + 3) >> 2; the colours of d where s is 0.
inline __m128i finishQuads(__m128i q0, __m128i q1, __m128i q2, __m128i q3, __m128i d) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaLane = _mm_set_epi32(-1, 0, 0, 0);
  const auto one = [&](__m128i q) {
    const __m128i s = _mm_shuffle_epi32(q, 0xFF);
    // s is at most 1020: the 16-bit maximum with 1 keeps it and turns 0 into 1.
    const __m128i den = _mm_max_epi16(s, _mm_set1_epi32(1));
    const __m128i c = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(q), _mm_cvtepi32_ps(den)));
    const __m128i a = _mm_srli_epi32(_mm_add_epi32(s, _mm_set1_epi32(3)), 2);
    return _mm_or_si128(_mm_andnot_si128(alphaLane, c), _mm_and_si128(alphaLane, a));
  };
  const __m128i out =
      _mm_packus_epi16(_mm_packs_epi32(one(q0), one(q1)), _mm_packs_epi32(one(q2), one(q3)));
  // The four alpha sums side by side; where one is 0 the destination keeps its colour bytes.
  const __m128i s = _mm_unpackhi_epi64(_mm_unpackhi_epi32(q0, q1), _mm_unpackhi_epi32(q2, q3));
  const __m128i keep =
      _mm_andnot_si128(_mm_set1_epi32(static_cast<Integer>(0xFF000000u)), _mm_cmpeq_epi32(s, zero));
  return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, out));
}

}  // namespace
#endif

#if defined(__SSE2__)
namespace {

inline __m128i loadFour(const sBGRA* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Four groups: groups 0 and 1 from the pixel pairs of u0 over l0, groups 2 and 3 from those of
// u1 over l1 (four pixels each); where a group's alpha sum is 0, the colour bytes of d.
inline __m128i averageFour(const sBGRA* u0, const sBGRA* u1, const sBGRA* l0, const sBGRA* l1,
                           __m128i d) {
  // Even and odd source pixels of the four groups, upper and lower row.
  const __m128 a0 = _mm_castsi128_ps(loadFour(u0)), b0 = _mm_castsi128_ps(loadFour(u1));
  const __m128 a1 = _mm_castsi128_ps(loadFour(l0)), b1 = _mm_castsi128_ps(loadFour(l1));
  const __m128i e0 = _mm_castps_si128(_mm_shuffle_ps(a0, b0, 0x88));
  const __m128i o0 = _mm_castps_si128(_mm_shuffle_ps(a0, b0, 0xDD));
  const __m128i e1 = _mm_castps_si128(_mm_shuffle_ps(a1, b1, 0x88));
  const __m128i o1 = _mm_castps_si128(_mm_shuffle_ps(a1, b1, 0xDD));
  const __m128i q0 = quadSums(e0, o0, e1, o1);
  const __m128i q1 = quadSums(_mm_srli_si128(e0, 4), _mm_srli_si128(o0, 4), _mm_srli_si128(e1, 4),
                              _mm_srli_si128(o1, 4));
  const __m128i q2 = quadSums(_mm_srli_si128(e0, 8), _mm_srli_si128(o0, 8), _mm_srli_si128(e1, 8),
                              _mm_srli_si128(o1, 8));
  const __m128i q3 = quadSums(_mm_srli_si128(e0, 12), _mm_srli_si128(o0, 12),
                              _mm_srli_si128(e1, 12), _mm_srli_si128(o1, 12));
  return finishQuads(q0, q1, q2, q3, d);
}

}  // namespace
#endif

void average2x2PixelsRowSSE2(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w) {
  Integer j = 0;
#if defined(__SSE2__)
  for (; j + 4 <= w; j += 4, s0 += 8, s1 += 8) {
    __m128i* d = reinterpret_cast<__m128i*>(dst + j);
    _mm_storeu_si128(d, averageFour(s0, s0 + 4, s1, s1 + 4, _mm_loadu_si128(d)));
  }
#endif
  for (; j < w; ++j, s0 += 2, s1 += 2) average2x2PixelsInline(dst + j, s0, s0 + 1, s1, s1 + 1);
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

using namespace halfavx2;

// The rows of reduceBlockOverAVX2 for w a multiple of 8, with or without the rows past the cache
// (the test made once, not for every eight pixels).
template <bool Rows>
__attribute__((target("avx2"))) void reduceRowsOverAVX2(__m256i* out, const sBGRA* s, Integer w,
                                                        __m256i keep, Cardinal* rows,
                                                        std::ptrdiff_t rowsStep) {
  const Integer ss = 2 * w;
  for (Integer i = 0; i < w; ++i, s += 2 * ss)
    for (Integer j = 0; j < w; j += 8, ++out) {
      const __m256i q =
          averageEightFrom(s + 2 * j, s + 2 * j + 8, s + ss + 2 * j, s + ss + 2 * j + 8, keep);
      _mm256_storeu_si256(out, q);
      if constexpr (Rows)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(rows + i * rowsStep + j), q);
    }
}

// A block of edge w (8 or more, a multiple of 8, or 4) reduced from one of edge 2w over pixels
// of colour clear: for edge 4 one step takes two rows, the source row pairs lying 2 * 8 pixels
// apart. With rows (w a multiple of 8), each row also past the cache to rows + i * rowsStep.
__attribute__((target("avx2"))) void reduceBlockOverAVX2(sBGRA* d, const sBGRA* s, Integer w,
                                                         Cardinal clear, Cardinal* rows = nullptr,
                                                         std::ptrdiff_t rowsStep = 0) {
  const __m256i keep = _mm256_set1_epi32(static_cast<Integer>(clear));
  const Integer ss = 2 * w;
  auto* out = reinterpret_cast<__m256i*>(d);
  if (w == 4) {
    for (Integer i = 0; i < w; i += 2, s += 4 * ss, ++out)
      _mm256_storeu_si256(out, averageEightFrom(s, s + 2 * ss, s + ss, s + 3 * ss, keep));
    return;
  }
  if (rows != nullptr)
    reduceRowsOverAVX2<true>(out, s, w, keep, rows, rowsStep);
  else
    reduceRowsOverAVX2<false>(out, s, w, keep, rows, rowsStep);
}

}  // namespace

__attribute__((target("avx2"))) void average2x2PixelsRowAVX2(psBGRA dst, const sBGRA* s0,
                                                             const sBGRA* s1, Integer w) {
  if (!vtcrows::avx2Available()) {
    average2x2PixelsRowSSE2(dst, s0, s1, w);
    return;
  }
  Integer j = 0;
  for (; j + 8 <= w; j += 8, s0 += 16, s1 += 16) {
    __m256i* d = reinterpret_cast<__m256i*>(dst + j);
    _mm256_storeu_si256(d, averageEightFrom(s0, s0 + 8, s1, s1 + 8, _mm256_loadu_si256(d)));
  }
  average2x2PixelsRowSSE2(dst + j, s0, s1, w - j);
}

void average2x2PixelsRow(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w) {
  if (vtcrows::avx2Available())
    average2x2PixelsRowAVX2(dst, s0, s1, w);
  else
    average2x2PixelsRowSSE2(dst, s0, s1, w);
}
#else
void average2x2PixelsRowAVX2(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w) {
  average2x2PixelsRowSSE2(dst, s0, s1, w);
}
void average2x2PixelsRow(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w) {
  average2x2PixelsRowSSE2(dst, s0, s1, w);
}
#endif

void average2x2PixelsRowRef(psBGRA dst, const sBGRA* s0, const sBGRA* s1, Integer w) {
  for (Integer j = 0; j < w; ++j, s0 += 2, s1 += 2)
    average2x2PixelsRef(dst + j, s0, s0 + 1, s1, s1 + 1);
}

void average2x2Colors(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                      const sBGRA* p11) {
  const Cardinal b = (Cardinal(p00->b) + p01->b + p10->b + p11->b) >> 2;
  const Cardinal g = (Cardinal(p00->g) + p01->g + p10->g + p11->g) >> 2;
  const Cardinal r = (Cardinal(p00->r) + p01->r + p10->r + p11->r) >> 2;
  dst->b = static_cast<Byte>(b);
  dst->g = static_cast<Byte>(g);
  dst->r = static_cast<Byte>(r);
}

void averagePairAlpha(psBGRA dst, const sBGRA* p, const sBGRA* q) {
  const Cardinal ap = p->a, aq = q->a;
  const Cardinal s = ap + aq;
  if (s == 0) return;
  const sBGRA out{static_cast<Byte>((p->b * ap + q->b * aq) / s),
                  static_cast<Byte>((p->g * ap + q->g * aq) / s),
                  static_cast<Byte>((p->r * ap + q->r * aq) / s), static_cast<Byte>(s >> 1)};
  *dst = out;
}

void averageQuadAlpha(psBGRA dst, const sBGRA* p00, const sBGRA* p01, const sBGRA* p10,
                      const sBGRA* p11) {
  const Cardinal a0 = p00->a, a1 = p01->a, a2 = p10->a, a3 = p11->a;
  const Cardinal s = a0 + a1 + a2 + a3;
  if (s == 0) return;
  const sBGRA out{static_cast<Byte>((p00->b * a0 + p01->b * a1 + p10->b * a2 + p11->b * a3) / s),
                  static_cast<Byte>((p00->g * a0 + p01->g * a1 + p10->g * a2 + p11->g * a3) / s),
                  static_cast<Byte>((p00->r * a0 + p01->r * a1 + p10->r * a2 + p11->r * a3) / s),
                  static_cast<Byte>(s >> 2)};
  *dst = out;
}

// ---------------------------------------------------------------------------------------
// Mipmap block reduction

namespace {

// Rows 0 .. h - 1 of w pixels at d (ds pixels apart) from the 2x2 groups of the rows at s (ss
// pixels apart).
void reduceRows2x2(psBGRA d, Integer ds, const sBGRA* s, Integer ss, Integer w, Integer h) {
  for (Integer i = 0; i < h; ++i) {
    const sBGRA* s0 = s + std::ptrdiff_t(2 * i) * ss;
    average2x2PixelsRow(d + std::ptrdiff_t(i) * ds, s0, s0 + ss, w);
  }
}

}  // namespace

void reduceVMTCBlock2x2(psBlockPack dst, const SBlockPack* src) {
  if (dst == nullptr || src == nullptr) return;
  if (!dst->commit || !src->commit || dst->vAddr == nullptr || src->vAddr == nullptr) return;
  // The destination edge is half the source edge; never step past either memory.
  reduceRows2x2(static_cast<psBGRA>(dst->vAddr), dst->size.x, static_cast<const sBGRA*>(src->vAddr),
                src->size.x, std::min(dst->size.x, src->size.x / 2),
                std::min(dst->size.y, src->size.y / 2));
}

void reduceSquareLevelsOver(Cardinal* const* levels, const Cardinal* clears, Integer n,
                            const Cardinal* from, Integer E) {
  for (Integer k = 0; k < n; ++k) {
    reduceSquare2x2Over(reinterpret_cast<psBGRA>(levels[k]), reinterpret_cast<const sBGRA*>(from),
                        E >> (k + 1), clears[k]);
    from = levels[k];
  }
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// reduceLevels16Over by the AVX2 steps: level 2's eight rows one step each, kept in registers for
// level 3's two steps (two rows each), and those for level 4's one (its first four groups).
__attribute__((target("avx2"))) void reduceLevels16OverAVX2(Cardinal* const* out,
                                                            const Cardinal* clears,
                                                            const Cardinal* from,
                                                            Cardinal* const* rows,
                                                            const std::ptrdiff_t* steps) {
  using namespace halfavx2;
  const auto* s = reinterpret_cast<const sBGRA*>(from);
  const __m256i keep2 = _mm256_set1_epi32(static_cast<Integer>(clears[0]));
  __m256i r[8];
#pragma GCC unroll 8
  for (Integer i = 0; i < 8; ++i) {
    const sBGRA* row = s + 32 * i;
    r[i] = averageEightFrom(row, row + 8, row + 16, row + 24, keep2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[0] + 8 * i), r[i]);
    if (rows[0] != nullptr)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(rows[0] + i * steps[0]), r[i]);
  }
  const __m256i keep3 = _mm256_set1_epi32(static_cast<Integer>(clears[1]));
  const __m256i t0 = averageEightOf(r[0], r[2], r[1], r[3], keep3);  // rows 0 and 1
  const __m256i t1 = averageEightOf(r[4], r[6], r[5], r[7], keep3);  // rows 2 and 3
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[1]), t0);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[1] + 8), t1);
  if (rows[1] != nullptr) {
    const __m128i q[4] = {_mm256_castsi256_si128(t0), _mm256_extracti128_si256(t0, 1),
                          _mm256_castsi256_si128(t1), _mm256_extracti128_si256(t1, 1)};
    const bool aligned = reinterpret_cast<std::uintptr_t>(rows[1]) % 16 == 0 && steps[1] % 4 == 0;
    for (Integer i = 0; i < 4; ++i) {
      auto* at = reinterpret_cast<__m128i*>(rows[1] + i * steps[1]);
      if (aligned)
        _mm_stream_si128(at, q[i]);
      else
        _mm_storeu_si128(at, q[i]);
    }
  }
  // Level 3's rows 0 and 2 over rows 1 and 3.
  const __m256i upper = _mm256_permute2x128_si256(t0, t1, 0x20);
  const __m256i lower = _mm256_permute2x128_si256(t0, t1, 0x31);
  const __m256i four = averageEightOf(upper, upper, lower, lower,
                                      _mm256_set1_epi32(static_cast<Integer>(clears[2])));
  const __m128i l4 = _mm256_castsi256_si128(four);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2]), l4);
  if (rows[2] != nullptr) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[2]), l4);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[2] + steps[2]), _mm_unpackhi_epi64(l4, l4));
  }
}
#endif

}  // namespace

void reduceLevels16Over(Cardinal* const* out, const Cardinal* clears, const Cardinal* from,
                        Cardinal* const* rows, const std::ptrdiff_t* steps) {
#if defined(__x86_64__) || defined(__i386__)
  if (vtcrows::avx2Available() &&
      (rows[0] == nullptr ||
       (reinterpret_cast<std::uintptr_t>(rows[0]) % 32 == 0 && steps[0] % 8 == 0))) {
    reduceLevels16OverAVX2(out, clears, from, rows, steps);
    return;
  }
#endif
  reduceSquareLevelsOver(out, clears, 3, from, 16);
  for (Integer k = 0; k < 3; ++k) {
    const Integer w = 8 >> k;
    if (rows[k] != nullptr)
      for (Integer i = 0; i < w; ++i)
        streamWords(rows[k] + i * steps[k], out[k] + i * w, std::size_t(w));
  }
}

void reduceSquare2x2OverStreamed(psBGRA dst, const sBGRA* src, Integer w, Cardinal clear,
                                 Cardinal* rows, std::ptrdiff_t rowsStep) {
#if defined(__x86_64__) || defined(__i386__)
  if (w >= 8 && w % 8 == 0 && vtcrows::avx2Available()) {
    reduceBlockOverAVX2(dst, src, w, clear, rows, rowsStep);
    return;
  }
#endif
  reduceSquare2x2Over(dst, src, w, clear);
  for (Integer i = 0; i < w; ++i)
    streamWords(rows + i * rowsStep, reinterpret_cast<const Cardinal*>(dst) + i * w,
                std::size_t(w));
}

void reduceSquare2x2Over(psBGRA dst, const sBGRA* src, Integer w, Cardinal clear) {
#if defined(__x86_64__) || defined(__i386__)
  if ((w == 4 || (w >= 8 && w % 8 == 0)) && vtcrows::avx2Available()) {
    reduceBlockOverAVX2(dst, src, w, clear);
    return;
  }
#endif
#if defined(__SSE2__)
  if (w == 2) {
    // The two rows in one four-group step: source rows 0 and 2 above rows 1 and 3.
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(dst),
        averageFour(src, src + 8, src + 4, src + 12, _mm_set1_epi32(static_cast<Integer>(clear))));
    return;
  }
#endif
  fillDWords(dst, clear, Cardinal(w * w * 4));
  reduceRows2x2(dst, w, src, 2 * w, w, w);
}

void reduceVMTCBlock2x2Over(psBlockPack dst, const SBlockPack* src, Cardinal clear) {
  if (dst == nullptr || src == nullptr) return;
  if (!dst->commit || !src->commit || dst->vAddr == nullptr || src->vAddr == nullptr) return;
  const Integer w = dst->size.x;
  auto* d = static_cast<psBGRA>(dst->vAddr);
  const auto* s = static_cast<const sBGRA*>(src->vAddr);
  // Square blocks of half the edge, as the levels of a layer have them.
  if (dst->size.y == w && src->size.x == 2 * w && src->size.y == 2 * w &&
      Cardinal(w * w * 4) == dst->vLength) {
    reduceSquare2x2Over(d, s, w, clear);
    return;
  }
  fillDWords(d, clear, dst->vLength);
  reduceVMTCBlock2x2(dst, src);
}

void reduceVMTCBlock2x2OverRef(psBlockPack dst, const SBlockPack* src, Cardinal clear) {
  if (dst == nullptr || src == nullptr) return;
  if (!dst->commit || !src->commit || dst->vAddr == nullptr || src->vAddr == nullptr) return;
  auto* d = static_cast<psBGRA>(dst->vAddr);
  const auto* s = static_cast<const sBGRA*>(src->vAddr);
  for (Cardinal i = 0; i < dst->vLength / 4; ++i) d[i] = sBGRA::fromWord(clear);
  const Integer w = std::min(dst->size.x, src->size.x / 2);
  const Integer h = std::min(dst->size.y, src->size.y / 2);
  const Integer ds = dst->size.x, ss = src->size.x;
  for (Integer i = 0; i < h; ++i)
    for (Integer j = 0; j < w; ++j) {
      const sBGRA* p = s + std::ptrdiff_t(2 * i) * ss + 2 * j;
      average2x2PixelsRef(d + std::ptrdiff_t(i) * ds + j, p, p + 1, p + ss, p + ss + 1);
    }
}

// ---------------------------------------------------------------------------------------
// Region reductions

namespace {

enum class Halve { X, Y, XY };

constexpr bool halvesX(Halve f) { return f != Halve::Y; }
constexpr bool halvesY(Halve f) { return f != Halve::X; }

struct Region {
  Integer x0, y0, x1, y1;
};

// Rounds r outwards to the block units of the form (2E in a halved direction, else E) and
// clamps it to the source. Answers false when the images do not fit together or nothing is
// left. A negative start is taken as 0 so that the walk stays on the block grid.
bool roundRegion(Halve form, const CBlockVMTC* dst, const CBlockVMTC* src, const sRect* r,
                 Region& out) {
  if (dst == nullptr || src == nullptr || r == nullptr) return false;
  if (!dst->isEnable() || !src->isEnable()) return false;
  if (dst->BLOCK_UNIT != src->BLOCK_UNIT || src->BLOCK_UNIT < 2) return false;
  const Integer S = src->BLOCK_SHIFT;
  const Cardinal xs = halvesX(form) ? S + 1 : S;
  const Cardinal ys = halvesY(form) ? S + 1 : S;
  const Integer w = src->Width(), h = src->Height();
  // Clamping the right and bottom before rounding gives the same result as after it and keeps
  // the addition of a unit from overflowing.
  const Integer x0 = std::max<Integer>(r->x0, 0), y0 = std::max<Integer>(r->y0, 0);
  const Integer x1 = std::min(r->x1, w), y1 = std::min(r->y1, h);
  out.x0 = static_cast<Integer>((static_cast<Cardinal>(x0) >> xs) << xs);
  out.y0 = static_cast<Integer>((static_cast<Cardinal>(y0) >> ys) << ys);
  out.x1 = std::min(
      static_cast<Integer>(((static_cast<Cardinal>(x1) + (Cardinal(1) << xs)) >> xs) << xs), w);
  out.y1 = std::min(
      static_cast<Integer>(((static_cast<Cardinal>(y1) + (Cardinal(1) << ys)) >> ys) << ys), h);
  return out.x0 < out.x1 && out.y0 < out.y1;
}

// Fills one part of a destination block from one source block. d is the part's first
// destination pixel, ds the destination row step; cols and rows count source pixels.
void reducePart(Halve form, psBGRA d, Integer ds, const SBlockPack* sp, Integer cols,
                Integer rows) {
  if (sp == nullptr || cols <= 0 || rows <= 0) return;
  const Integer dcols = halvesX(form) ? (cols + 1) / 2 : cols;
  const Integer drows = halvesY(form) ? (rows + 1) / 2 : rows;
  if (!sp->commit || sp->vAddr == nullptr) {
    // Every group of a uniform block gives its colour; a transparent one writes nothing.
    if (sp->bgCol.a == 0) return;
    for (Integer v = 0; v < drows; ++v) std::fill_n(d + std::ptrdiff_t(v) * ds, dcols, sp->bgCol);
    return;
  }
  const Integer ss = sp->size.x;
  const auto* s = static_cast<const sBGRA*>(sp->vAddr);
  const Integer hc = cols / 2, hr = rows / 2;
  switch (form) {
    case Halve::X:
      for (Integer v = 0; v < rows; ++v) {
        const sBGRA* sr = s + std::ptrdiff_t(v) * ss;
        psBGRA dr = d + std::ptrdiff_t(v) * ds;
        for (Integer u = 0; u < hc; ++u) averagePairAlpha(dr + u, sr + 2 * u, sr + 2 * u + 1);
        if (cols & 1) dr[hc] = sr[cols - 1];
      }
      break;
    case Halve::Y:
      for (Integer v = 0; v < hr; ++v) {
        const sBGRA* s0 = s + std::ptrdiff_t(2 * v) * ss;
        const sBGRA* s1 = s0 + ss;
        psBGRA dr = d + std::ptrdiff_t(v) * ds;
        for (Integer u = 0; u < cols; ++u) averagePairAlpha(dr + u, s0 + u, s1 + u);
      }
      if (rows & 1)
        std::copy_n(s + std::ptrdiff_t(rows - 1) * ss, cols, d + std::ptrdiff_t(hr) * ds);
      break;
    case Halve::XY:
      for (Integer v = 0; v < hr; ++v) {
        const sBGRA* s0 = s + std::ptrdiff_t(2 * v) * ss;
        const sBGRA* s1 = s0 + ss;
        psBGRA dr = d + std::ptrdiff_t(v) * ds;
        for (Integer u = 0; u < hc; ++u)
          averageQuadAlpha(dr + u, s0 + 2 * u, s0 + 2 * u + 1, s1 + 2 * u, s1 + 2 * u + 1);
        if (cols & 1) averagePairAlpha(dr + hc, s0 + cols - 1, s1 + cols - 1);
      }
      if (rows & 1) {
        const sBGRA* sr = s + std::ptrdiff_t(rows - 1) * ss;
        psBGRA dr = d + std::ptrdiff_t(hr) * ds;
        for (Integer u = 0; u < hc; ++u) averagePairAlpha(dr + u, sr + 2 * u, sr + 2 * u + 1);
        if (cols & 1) dr[hc] = sr[cols - 1];
      }
      break;
  }
}

// One destination block: its source blocks start at source block (sbx, sby); c and r are the
// source columns and rows it covers (at most two units in each halved direction).
void reduceBlock(Halve form, CBlockVMTC* dst, CBlockVMTC* src, Integer bx, Integer by, Integer sbx,
                 Integer sby, Integer c, Integer r) {
  psBlockPack dp = dst->seekBlockBP(bx, by, true);
  // A destination block that could not be committed stays uniform and is skipped.
  if (dp == nullptr || !dp->commit || dp->vAddr == nullptr) return;
  const Integer E = src->BLOCK_UNIT, half = E / 2, ds = dp->size.x;
  auto* d = static_cast<psBGRA>(dp->vAddr);
  const Integer cl = halvesX(form) ? std::min(c, E) : c, cr = halvesX(form) ? c - E : 0;
  const Integer rt = halvesY(form) ? std::min(r, E) : r, rb = halvesY(form) ? r - E : 0;
  // Parts: upper-left always; right and lower ones only in a halved direction with pixels left.
  reducePart(form, d, ds, src->seekBlockBP(sbx, sby, false), cl, rt);
  if (cr > 0) reducePart(form, d + half, ds, src->seekBlockBP(sbx + 1, sby, false), cr, rt);
  if (rb > 0) {
    psBGRA dl = d + std::ptrdiff_t(half) * ds;
    reducePart(form, dl, ds, src->seekBlockBP(sbx, sby + 1, false), cl, rb);
    if (cr > 0) reducePart(form, dl + half, ds, src->seekBlockBP(sbx + 1, sby + 1, false), cr, rb);
  }
}

void reduceRegion(Halve form, CBlockVMTC* dst, CBlockVMTC* src, const sRect* rect) {
  Region g;
  if (!roundRegion(form, dst, src, rect, g)) return;
  const Integer S = src->BLOCK_SHIFT, E = src->BLOCK_UNIT;
  const Integer colStep = halvesX(form) ? 2 * E : E;
  const Integer rowStep = halvesY(form) ? 2 * E : E;
  const Integer cshift = halvesX(form) ? S + 1 : S;
  const Integer rshift = halvesY(form) ? S + 1 : S;
  // Full units first, then one partial unit where the region stops at the source's edge.
  for (Integer y = g.y0; y < g.y1; y += rowStep) {
    const Integer r = std::min(rowStep, g.y1 - y);
    for (Integer x = g.x0; x < g.x1; x += colStep) {
      const Integer c = std::min(colStep, g.x1 - x);
      reduceBlock(form, dst, src, x >> cshift, y >> rshift, x >> S, y >> S, c, r);
    }
  }
}

// ---- Reference: image coordinates, one destination pixel at a time ----

// The value a group takes from a uniform source block, or nothing for a transparent one.
bool uniformSource(const CBlockVMTC* src, Integer x, Integer y, sBGRA& col) {
  const SBlockPack* p = src->seekBlock(x, y);
  if (p == nullptr || p->commit) return false;
  col = p->bgCol;
  return true;
}

sBGRA pixelOf(const CBlockVMTC* src, Integer x, Integer y) {
  return sBGRA::fromWord(src->getColor(x, y));
}

void reduceRegionRef(Halve form, CBlockVMTC* dst, CBlockVMTC* src, const sRect* rect) {
  Region g;
  if (!roundRegion(form, dst, src, rect, g)) return;
  const bool hx = halvesX(form), hy = halvesY(form);
  const Integer dx0 = hx ? g.x0 / 2 : g.x0, dx1 = hx ? (g.x1 + 1) / 2 : g.x1;
  const Integer dy0 = hy ? g.y0 / 2 : g.y0, dy1 = hy ? (g.y1 + 1) / 2 : g.y1;
  // Every destination block of the region is committed, written or not.
  const Integer S = dst->BLOCK_SHIFT;
  for (Integer by = dy0 >> S; by <= (dy1 - 1) >> S; ++by)
    for (Integer bx = dx0 >> S; bx <= (dx1 - 1) >> S; ++bx) dst->seekBlockBP(bx, by, true);
  for (Integer y = dy0; y < dy1; ++y) {
    for (Integer x = dx0; x < dx1; ++x) {
      const Integer sx = hx ? 2 * x : x, sy = hy ? 2 * y : y;
      const bool pairX = hx && sx + 1 < g.x1, pairY = hy && sy + 1 < g.y1;
      psBlockPack dp = dst->seekBlockBP(x >> S, y >> S, false);
      if (dp == nullptr || !dp->commit) continue;
      psBGRA d = dst->seekPixelNC(x, y);
      if (d == nullptr) continue;
      sBGRA u;
      if (uniformSource(src, sx, sy, u)) {
        if (u.a != 0) *d = u;
        continue;
      }
      const sBGRA p00 = pixelOf(src, sx, sy);
      if (pairX && pairY) {
        const sBGRA p01 = pixelOf(src, sx + 1, sy), p10 = pixelOf(src, sx, sy + 1),
                    p11 = pixelOf(src, sx + 1, sy + 1);
        averageQuadAlpha(d, &p00, &p01, &p10, &p11);
      } else if (pairX) {
        const sBGRA p01 = pixelOf(src, sx + 1, sy);
        averagePairAlpha(d, &p00, &p01);
      } else if (pairY) {
        const sBGRA p10 = pixelOf(src, sx, sy + 1);
        averagePairAlpha(d, &p00, &p10);
      } else {
        *d = p00;  // a last single column, row or corner is copied as it is
      }
    }
  }
}

}  // namespace

void reduceVMTCHalfX(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r) {
  reduceRegion(Halve::X, dst, src, r);
}
void reduceVMTCHalfY(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r) {
  reduceRegion(Halve::Y, dst, src, r);
}
void reduceVMTCHalfXY(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r) {
  reduceRegion(Halve::XY, dst, src, r);
}

void reduceVMTCHalfXRef(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r) {
  reduceRegionRef(Halve::X, dst, src, r);
}
void reduceVMTCHalfYRef(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r) {
  reduceRegionRef(Halve::Y, dst, src, r);
}
void reduceVMTCHalfXYRef(CBlockVMTC* dst, CBlockVMTC* src, const sRect* r) {
  reduceRegionRef(Halve::XY, dst, src, r);
}

}  // namespace vg
