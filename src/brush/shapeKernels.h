// The kernels of the dab driver, each fast form beside its plain reference: the fall-off
// tables, the sub-row crossings of an elliptical dab, their coverage and ends, the fall-off
// runs and the weight and constant-weight runs of the 8-bit target. Pure functions of their
// arguments (the tables are built once, on first use).
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "brush/blendProc8.h"
#include "core/types.h"

namespace vg {

// ---- Fall-off tables (built on first use, never changed) ----

// Both tables are kShapeTableSize x kShapeTableSize, row-major.
inline constexpr Integer kShapeTableSize = 1025;
// Table units: 1024 is the dab's outer rim.
inline constexpr Integer kShapeTableRim = 1024;

// entry [v][u] = min(floor(sqrt(u^2 + v^2)), 1024).
const Word* shapeDistanceTable();
// Row h (hardness index 0..1024), column d (distance 0..1024): density 0..65535. Rows
// 0..1023 fall along a logistic curve from d = h to 0 at d = 1024; row 1024 is a hard dab.
const Word* shapeFalloffTable();
// Checked single entries (indices clamped into 0..1024).
Word shapeDistance(Integer u, Integer v);
Word shapeFalloff(Integer h, Integer d);
// The distance from which fall-off row h is 0 as a byte (entry >> 8) up to the rim; 1025 when
// its rim is not.
Integer shapeFalloffZeroFrom(Integer h);

// ---- Sub-row crossings of an elliptical dab ----

// The sixteen sub-rows Y = base + (k - 1) / 16 (k = 1..16, offsets from the centre) of the
// ellipse C X^2 + B X Y + E Y^2 = 1 centred at column x: where D = B^2 Y^2 - 4 C (E Y^2 - 1)
// is positive the sub-row crosses from xl = (-B Y - sqrt D) / 2C + x to xr = (-B Y + sqrt D)
// / 2C + x.
struct TEllipseSpans {
  Single xl[16];
  Single xr[16];
  bool crosses[16];
};
// Plain reference, one sub-row at a time.
void ellipseSpansRef(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out);
// Four sub-rows per step in SSE; the same IEEE operations in the same order, so the same
// results bit for bit.
void ellipseSpans(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out);

// Coverage, out of 256, of one pixel column by the sixteen sub-rows, given each sub-row's
// ends L and R in sixteenths and the column's first sixteenth c16 (all from one origin):
// 256 - sum of min(max(L - c16, 0), 16) + min(max(c16 - R + 15, 0), 16). A sub-row that
// misses the dab holds L = R beyond every column, so it counts as uncovered.
Cardinal subRowCoverageRef(const Integer* L, const Integer* R, Integer c16);
// The same in SSE2 (the differences saturate to 16 bits before the clamp, which does not
// change the clamped terms).
Cardinal subRowCoverage(const Integer* L, const Integer* R, Integer c16);

// Sub-row ends of one pixel row in sixteenths, from the driver's origin: L[k] = floor(16 xl
// + 0.5) - 1 - origin16 and R[k] likewise for xr, each crossing first clamped to
// [clampLo, clampHi]; a sub-row that misses holds L = R = miss. first and last are the
// lowest and highest crossing k (1..16; last < first when none), minL and maxR the smallest
// floor(xl) and largest floor(xr); maxL and minR the largest L and smallest R of all sixteen
// (a miss included), which bound the columns every sub-row covers. The caller keeps every
// value within 32 bits.
struct TSubRowEnds {
  alignas(16) Integer L[16];
  alignas(16) Integer R[16];
  Integer first, last, minL, maxR;
  Integer maxL, minR;
};
void subRowEndsRef(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                   Integer miss, TSubRowEnds& out);
// SSE2 floors of the same single-precision values.
void subRowEnds(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                Integer miss, TSubRowEnds& out);

// The sub-row ends of an ellipse's row straight from its coefficients: the same as
// ellipseSpans followed by subRowEnds, eight sub-rows per step in AVX2 (the caller checks
// vtcrows::avx2Available() and keeps subRowEnds' 32-bit bounds).
void ellipseEndsAVX2(Single B, Single C, Single E, Single x, Single base, Single clampLo,
                     Single clampHi, Integer origin16, Integer miss, TSubRowEnds& out);

// ---- Fall-off runs ----

// Fall-off byte (0..255) of the pixel at 16.16 table coordinates (U, V) under hardness index
// h: the fall-off table's [h][distance[min(|V| >> 16, 1024)][min(|U| >> 16, 1024)]] >> 8.
Cardinal falloffAtRef(Integer h, std::int64_t U, std::int64_t V);
// The distance from a single-precision square root in place of the table: for the integers
// u^2 + v^2 <= 2 x 1024^2 the rounded root never reaches the next integer, so its floor is
// the table's entry.
Cardinal falloffAt(Integer h, std::int64_t U, std::int64_t V);
// The fall-off bytes of kFalloffRun consecutive pixels at (U + k dU, V + k dV).
inline constexpr Integer kFalloffRun = 16;
void falloffRunRef(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                   Byte* out);
// Four pixels per step in SSE2 (falls back to the reference beyond 32-bit coordinates).
void falloffRun(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                Byte* out);
// The same two on the fall-off row of one hardness index (shapeFalloffTable() + h x
// kShapeTableSize), for the dab loops.
// The fall-off byte at (U, V) on one fall-off row, the distance from a square root.
[[gnu::always_inline]] inline Cardinal falloffAtRow(const Word* row, std::int64_t U,
                                                    std::int64_t V) {
  const std::int64_t au = U < 0 ? -U : U, av = V < 0 ? -V : V;
  const Integer ui = Integer(std::min<std::int64_t>(au >> 16, kShapeTableRim));
  const Integer vi = Integer(std::min<std::int64_t>(av >> 16, kShapeTableRim));
  const Integer d = _mm_cvttss_si32(_mm_sqrt_ss(_mm_set_ss(Single(ui * ui + vi * vi))));
  return Cardinal(row[std::min(d, kShapeTableRim)]) >> 8;
}
void falloffRunRow(const Word* row, std::int64_t U, std::int64_t V, std::int64_t dU,
                   std::int64_t dV, Byte* out);
// Its two forms: four pixels per step in SSE2, eight in AVX2 (falloffRunRow takes AVX2 where
// vtcrows::avx2Available() answers true).
void falloffRunRowSSE2(const Word* row, std::int64_t U, std::int64_t V, std::int64_t dU,
                       std::int64_t dV, Byte* out);
void falloffRunRowAVX2(const Word* row, std::int64_t U, std::int64_t V, std::int64_t dU,
                       std::int64_t dV, Byte* out);

// n fall-off bytes on one fall-off row at (U + k dU, V + k dV), n a multiple of 8 up to
// kFalloffRowMax: the plain reference pixel by pixel, and the fast form (AVX2 where available
// and every coordinate fits 32-bit lanes, else SSE2 runs of sixteen and single pixels).
inline constexpr Integer kFalloffRowMax = 64;
void falloffRowRef(const Word* row, std::int64_t U, std::int64_t V, std::int64_t dU,
                   std::int64_t dV, Integer n, Byte* out);
void falloffRow(const Word* row, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                Integer n, Byte* out);
// Its AVX2 form for coordinates within 32-bit lanes.
void falloffRowAVX2(const Word* row, std::int64_t U, std::int64_t V, std::int64_t dU,
                    std::int64_t dV, Integer n, Byte* out);

// Index of the first full (255) byte of the n fall-off bytes at f, n when none; f is read up
// to the next multiple of 16.
inline Integer firstFullFalloff(const Byte* f, Integer n = kFalloffRun) {
  const __m128i full = _mm_set1_epi8(char(255));
  for (Integer k = 0; k < n; k += 16) {
    unsigned m = unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + k)), full)));
    if (n - k < 16) m &= (1u << (n - k)) - 1;
    if (m != 0) return k + Integer(__builtin_ctz(m));
  }
  return n;
}
// Index of the last full byte of the n at f, -1 when none; f is read up to the next multiple
// of 16.
inline Integer lastFullFalloff(const Byte* f, Integer n = kFalloffRun) {
  const __m128i full = _mm_set1_epi8(char(255));
  for (Integer k = (n - 1) & ~15; k >= 0; k -= 16) {
    unsigned m = unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + k)), full)));
    if (n - k < 16) m &= (1u << (n - k)) - 1;
    if (m != 0) return k + 31 - Integer(__builtin_clz(m));
  }
  return -1;
}
// (x * 32897) >> 23 of 16-bit lanes: the high half of the product, then 7 more bits.
inline __m128i div255Epu16(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(32897))), 7);
}
// The fall-off weights o x f / 255 (the 8-bit product) of a run; the fast form also answers
// which weights are not 0 (bit k for w[k]).
void falloffWeightsRef(const Byte* f, Byte o, Byte* w);
inline unsigned falloffWeights(const Byte* f, Byte o, Byte* w) {
  const __m128i zero = _mm_setzero_si128(), vo = _mm_set1_epi16(short(o));
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
  const __m128i lo = div255Epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), vo));
  const __m128i hi = div255Epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), vo));
  const __m128i r = _mm_packus_epi16(lo, hi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w), r);
  return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(r, zero))) & 0xFFFFu;
}
// The weights of n fall-off bytes (n at most kFalloffRowMax) and the span [first, last] of
// those not 0 (first > last when all are 0): the plain reference, and sixteen at a time (f
// read and w written up to the next multiple of 16).
void falloffWeightSpanRef(const Byte* f, Byte o, Byte* w, Integer n, Integer& first, Integer& last);
inline void falloffWeightSpan(const Byte* f, Byte o, Byte* w, Integer n, Integer& first,
                              Integer& last) {
  first = n;
  last = -1;
  for (Integer k = 0; k < n; k += kFalloffRun) {
    unsigned nz = falloffWeights(f + k, o, w + k);
    if (n - k < kFalloffRun) nz &= (1u << (n - k)) - 1;
    if (nz == 0) continue;
    first = std::min(first, k + Integer(__builtin_ctz(nz)));
    last = k + 31 - Integer(__builtin_clz(nz));
  }
}

// ---- Weights under a selection mask row ----

// w[k] = div255(w[k] x m[k]) for k < n; answers whether any weight is left above 0.
bool maskWeightsRef(Byte* w, const Byte* m, Integer n);
// Sixteen at a time in SSE2 (the product's division as div255Epu16).
bool maskWeights(Byte* w, const Byte* m, Integer n);
// out[k] = div255(w x m[k]) for k < n; answers whether any is above 0.
bool constMaskWeightsRef(Byte* out, Byte w, const Byte* m, Integer n);
bool constMaskWeights(Byte* out, Byte w, const Byte* m, Integer n);

// ---- Weight runs (the fall-off of an unmasked elliptical dab) ----

// Blend8Max / Blend8Mix of the n bytes at dst with value v, byte k with weight w[k].
void blend8MaxWeightsRef(PByte dst, Byte v, const Byte* w, Integer n);
void blend8MaxWeights(PByte dst, Byte v, const Byte* w, Integer n);
void blend8MixWeightsRef(PByte dst, Byte v, const Byte* w, Integer n);
void blend8MixWeights(PByte dst, Byte v, const Byte* w, Integer n);

// ---- Constant-weight runs (the core of an unmasked elliptical dab) ----

// Blend8Max / Blend8Mix of the n bytes at dst with value v and weight w.
void blend8MaxRunRef(PByte dst, Integer n, Byte v, Byte w);
void blend8MaxRun(PByte dst, Integer n, Byte v, Byte w);
void blend8MixRunRef(PByte dst, Integer n, Byte v, Byte w);
void blend8MixRun(PByte dst, Integer n, Byte v, Byte w);

// ---- The 8-bit target's rows ----

// The rows of one byte blend procedure: each puts what the procedure called byte by byte
// puts. Each byte is on its own, so rows may be put in any order.
struct SByteRows {
  T8BitBlendProc pixel;
  // pixel(dst + k, v, w) for k < n.
  void (*run)(PByte dst, Integer n, Byte v, Byte w);
  // pixel(dst + k, v, w[k]) for k < n.
  void (*weights)(PByte dst, Byte v, const Byte* w, Integer n);
};

// The procedures with rows: packed, and the plain references beside them.
// clang-format off
inline constexpr SByteRows kByteRows[] = {
    {Blend8Max, blend8MaxRun, blend8MaxWeights},
    {Blend8Mix, blend8MixRun, blend8MixWeights},
};
inline constexpr SByteRows kByteRowsPlain[] = {
    {Blend8Max, blend8MaxRunRef, blend8MaxWeightsRef},
    {Blend8Mix, blend8MixRunRef, blend8MixWeightsRef},
};
// clang-format on
static_assert(std::size(kByteRows) == std::size(kByteRowsPlain));

// Index of proc's row in kByteRows, -1 when it has none (it is then called byte by byte).
inline Integer byteRowsIndex(T8BitBlendProc proc) {
  for (std::size_t i = 0; i < std::size(kByteRows); ++i)
    if (kByteRows[i].pixel == proc) return Integer(i);
  return -1;
}

}  // namespace vg
