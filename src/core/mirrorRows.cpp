#include "core/mirrorRows.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <xmmintrin.h>
#endif

#include "core/blockLevelsAVX2.h"
#include "core/halfReduce.h"
#include "core/shiftedBlockCopy.h"
#include "core/streamStores.h"
#include "core/vtcBlendRows.h"

namespace vg {

namespace {

#if defined(__SSE2__)
inline __m128i load4(const Cardinal* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store4(Cardinal* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// The four pixels in reverse order.
inline __m128i reversed(__m128i v) { return _mm_shuffle_epi32(v, 0x1B); }
// clear where the alpha byte of a pixel is 0, the pixel otherwise.
inline __m128i visibleOr(__m128i v, __m128i clear) {
  const __m128i none = _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_setzero_si128());
  return _mm_or_si128(_mm_andnot_si128(none, v), _mm_and_si128(none, clear));
}
#endif

inline Cardinal visibleOr(Cardinal p, Cardinal clear) { return (p >> 24) != 0 ? p : clear; }

// Whether the first row mirrorBlockStreamed writes, a row of the source in one order or the
// other, holds two colours or more.
bool firstRowTwoColoured(const Cardinal* in, Integer inStride, Integer w, Integer h,
                         bool mirrored) {
  if (w <= 0 || h <= 0) return false;
  const Cardinal* first = in + std::ptrdiff_t(mirrored ? 0 : h - 1) * inStride;
  return std::any_of(first + 1, first + w, [&](Cardinal c) { return c != first[0]; });
}

}  // namespace

void mirrorBlock(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride, Integer w,
                 Integer h, bool mirrored) {
  for (Integer y = 0; y < h; ++y) {
    Cardinal* o = out + std::ptrdiff_t(y) * outStride;
    const Cardinal* r = in + std::ptrdiff_t(mirrored ? y : h - 1 - y) * inStride;
    Integer i = 0;
#if defined(__SSE2__)
    if (mirrored)
      for (; i + 4 <= w; i += 4) store4(o + i, reversed(load4(r + w - 4 - i)));
    else
      for (; i + 4 <= w; i += 4) store4(o + i, load4(r + i));
#endif
    for (; i < w; ++i) o[i] = mirrored ? r[w - 1 - i] : r[i];
  }
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The words of a row of n from d before d's first 32-byte boundary (all n when d is not word
// aligned).
std::size_t headWords32(const Cardinal* d, std::size_t n) {
  const auto a = reinterpret_cast<std::uintptr_t>(d);
  if (a % alignof(Cardinal) != 0) return n;
  const std::size_t k = ((32 - a % 32) % 32) / sizeof(Cardinal);
  return k < n ? k : n;
}

// Eight pixels of a row from r: r[i..i + 8), or mirrored the eight that end at r[w - i]
// reversed.
__attribute__((target("avx2"), always_inline)) inline __m256i eightOfRow(const Cardinal* r,
                                                                         Integer w, Integer i,
                                                                         bool mirrored) {
  if (!mirrored) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + i));
  const __m256i back = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_permutevar8x32_epi32(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r + w - 8 - i)), back);
}

// The rows of mirrorBlockStreamed with 32-byte stores around the cache from each row's first
// 32-byte boundary on, four at a time after their four loads: the processor keeps the fewer,
// wider stores draining at a higher rate than 16-byte ones (a layer's block rows are 128 bytes,
// two cache lines).
__attribute__((target("avx2"))) void mirrorRowsStreamedAVX2(Cardinal* out, Integer outStride,
                                                            const Cardinal* in, Integer inStride,
                                                            Integer w, Integer h, bool mirrored) {
  for (Integer y = 0; y < h; ++y) {
    Cardinal* o = out + std::ptrdiff_t(mirrored ? y : h - 1 - y) * outStride;
    const Cardinal* r = in + std::ptrdiff_t(y) * inStride;
    Integer i = 0;
    for (const auto head = Integer(headWords32(o, std::size_t(w))); i < head; ++i)
      o[i] = mirrored ? r[w - 1 - i] : r[i];
    for (; i + 32 <= w; i += 32) {
      const __m256i a = eightOfRow(r, w, i, mirrored), b = eightOfRow(r, w, i + 8, mirrored);
      const __m256i c = eightOfRow(r, w, i + 16, mirrored), d = eightOfRow(r, w, i + 24, mirrored);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(o + i), a);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(o + i + 8), b);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(o + i + 16), c);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(o + i + 24), d);
    }
    for (; i + 8 <= w; i += 8)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(o + i), eightOfRow(r, w, i, mirrored));
    for (; i < w; ++i) o[i] = mirrored ? r[w - 1 - i] : r[i];
  }
}

// mirrorBlockReduced for an edge of 32 and four levels: the rows read top to bottom (with Up,
// top-bottom, stored from the bottom up, and the levels' rows as well), each row's four groups
// stored after their loads and handed on to the reductions two rows at a time.
template <bool Stream, bool Up>
__attribute__((target("avx2"))) bool mirrorBlockReducedAVX2(Cardinal* out, Cardinal* const* levels,
                                                            const Cardinal* clears,
                                                            const Cardinal* in, Byte& twoColoured) {
  constexpr Integer E = 32;
  levelsavx2::SLevels32<Stream, Up> lv(levels, clears);
  levelsavx2::SAllLikeFirst same;
  for (Integer r = 0; r < E; r += 2) {
    __m256i v[2][4];
#pragma GCC unroll 2
    for (Integer i = 0; i < 2; ++i) {
      const Cardinal* row = in + std::ptrdiff_t(r + i) * E;
      Cardinal* o = out + std::ptrdiff_t(Up ? E - 1 - (r + i) : r + i) * E;
#pragma GCC unroll 4
      for (Integer k = 0; k < 4; ++k) v[i][k] = eightOfRow(row, E, 8 * k, !Up);
#pragma GCC unroll 4
      for (Integer k = 0; k < 4; ++k) levelsavx2::storeEight<Stream>(o + 8 * k, v[i][k]);
    }
    same.pair(v);
    lv.pair(r, v);
  }
  twoColoured = lv.finish();
  return same.answer();
}

bool mirrorReducedAVX2(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                       const Cardinal* in, bool mirrored, Byte& twoColoured) {
  const auto at = [](const Cardinal* p, std::uintptr_t align) {
    return (reinterpret_cast<std::uintptr_t>(p) & (align - 1)) == 0;
  };
  const bool stream = at(out, 32) && at(levels[0], 64) && at(levels[1], 64) && at(levels[2], 64);
  if (stream)
    return mirrored ? mirrorBlockReducedAVX2<true, false>(out, levels, clears, in, twoColoured)
                    : mirrorBlockReducedAVX2<true, true>(out, levels, clears, in, twoColoured);
  return mirrored ? mirrorBlockReducedAVX2<false, false>(out, levels, clears, in, twoColoured)
                  : mirrorBlockReducedAVX2<false, true>(out, levels, clears, in, twoColoured);
}

}  // namespace
#endif

bool mirrorBlockStreamed(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
                         Integer w, Integer h, bool mirrored) {
#if defined(__x86_64__) || defined(__i386__)
  if (vtcrows::avx2Available()) {
    mirrorRowsStreamedAVX2(out, outStride, in, inStride, w, h, mirrored);
    return firstRowTwoColoured(in, inStride, w, h, mirrored);
  }
#endif
  mirrorRowsStreamedSSE2(out, outStride, in, inStride, w, h, mirrored);
  return firstRowTwoColoured(in, inStride, w, h, mirrored);
}

void mirrorRowsStreamedSSE2(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
                            Integer w, Integer h, bool mirrored) {
  // The source is read top to bottom in both directions: rows read bottom to top would come in
  // no faster than the stores drain (top-bottom, the rows are written bottom to top instead).
  for (Integer y = 0; y < h; ++y) {
    Cardinal* o = out + std::ptrdiff_t(mirrored ? y : h - 1 - y) * outStride;
    const Cardinal* r = in + std::ptrdiff_t(y) * inStride;
    if (!mirrored) {
      streamWords(o, r, std::size_t(w));
      continue;
    }
    Integer i = 0;
#if defined(__SSE2__)
    for (const auto head = Integer(streamDetail::headWords(o, std::size_t(w))); i < head; ++i)
      o[i] = r[w - 1 - i];
    for (; i + 4 <= w; i += 4)
      _mm_stream_si128(reinterpret_cast<__m128i*>(o + i), reversed(load4(r + w - 4 - i)));
#endif
    for (; i < w; ++i) o[i] = r[w - 1 - i];
  }
}

void mirrorBlockRef(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
                    Integer w, Integer h, bool mirrored) {
  for (Integer y = 0; y < h; ++y)
    for (Integer i = 0; i < w; ++i)
      out[std::ptrdiff_t(y) * outStride + i] = mirrored
                                                   ? in[std::ptrdiff_t(y) * inStride + (w - 1 - i)]
                                                   : in[std::ptrdiff_t(h - 1 - y) * inStride + i];
}

namespace {

// Bit k set where levels[k] (k < n, of edge E >> (k + 1)) holds two colours by its first two
// pixels.
Byte levelsTwoColoured(const Cardinal* const* levels, Integer n, Integer E) {
  Byte bits = 0;
  for (Integer k = 0; k < n; ++k) {
    const Cardinal* p = levels[k];
    if ((E >> (k + 1)) >= 2 && (p[0] >> 24) != 0 && p[0] != p[1]) bits |= Byte(1u << k);
  }
  return bits;
}

}  // namespace

bool mirrorBlockReduced(Cardinal* out, Cardinal* const* levels, const Cardinal* clears, Integer n,
                        const Cardinal* in, Integer E, bool mirrored, Byte& twoColoured) {
#if defined(__x86_64__) || defined(__i386__)
  if (E == 32 && n == 4 && vtcrows::avx2Available())
    return mirrorReducedAVX2(out, levels, clears, in, mirrored, twoColoured);
#endif
  mirrorBlockStreamed(out, E, in, E, E, E, mirrored);
  reduceSquareLevelsOver(levels, clears, n, out, E);
  twoColoured = levelsTwoColoured(levels, n, E);
  return std::all_of(out, out + std::ptrdiff_t(E) * E, [&](Cardinal c) { return c == out[0]; });
}

bool mirrorBlockReducedRef(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                           Integer n, const Cardinal* in, Integer E, bool mirrored,
                           Byte& twoColoured) {
  // The plain mirror, then the plain copy of it with its reductions.
  std::vector<Cardinal> tile(std::size_t(E) * std::size_t(E));
  mirrorBlockRef(tile.data(), E, in, E, E, E, mirrored);
  const Cardinal* const from[2][2] = {{tile.data(), tile.data()}, {tile.data(), tile.data()}};
  const bool uniform =
      copyShiftedBlockReducedRef(out, levels, clears, n, from, 0, 0, E, /*askUniform=*/true);
  twoColoured = levelsTwoColoured(levels, n, E);
  return uniform;
}

void levelRow(Cardinal* out, const Cardinal* in, Integer n, bool mirrored, Cardinal clear) {
  Integer i = 0;
#if defined(__SSE2__)
  const __m128i c = _mm_set1_epi32(static_cast<int>(clear));
  if (mirrored)
    for (; i + 4 <= n; i += 4) store4(out + i, visibleOr(reversed(load4(in + n - 4 - i)), c));
  else
    for (; i + 4 <= n; i += 4) store4(out + i, visibleOr(load4(in + i), c));
#endif
  for (; i < n; ++i) out[i] = visibleOr(mirrored ? in[n - 1 - i] : in[i], clear);
}

void levelRowRef(Cardinal* out, const Cardinal* in, Integer n, bool mirrored, Cardinal clear) {
  for (Integer i = 0; i < n; ++i) {
    const Cardinal p = mirrored ? in[n - 1 - i] : in[i];
    out[i] = (p & 0xFF000000u) == 0 ? clear : p;
  }
}

void prefetchBytes(const void* p, Integer n) {
#if defined(__x86_64__) || defined(__i386__)
  const char* c = static_cast<const char*>(p);
  for (Integer i = 0; i < n; i += 64) _mm_prefetch(c + i, _MM_HINT_T0);
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace vg
