#include "core/shiftedBlockCopy.h"

#include "core/halfReduce.h"
#include "core/blockLevelsAVX2.h"
#include "core/vtc.h"
#include "core/vtcBlendRows.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vg {

namespace {

#if defined(__SSE2__)
inline __m128i loadGroup(const Cardinal* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Pixels R .. R + 3 of the eight pixels lo, hi (lo first), for R in 1..3.
template <int R>
inline __m128i groupShiftedBy(__m128i lo, __m128i hi) {
  return _mm_or_si128(_mm_srli_si128(lo, 4 * R), _mm_slli_si128(hi, 16 - 4 * R));
}

// clear where the alpha byte of a pixel is 0, the pixel otherwise.
inline __m128i visibleOrClear(__m128i v, __m128i clear) {
  const __m128i none = _mm_cmpeq_epi32(_mm_srli_epi32(v, 24), _mm_setzero_si128());
  return _mm_or_si128(_mm_andnot_si128(none, v), _mm_and_si128(none, clear));
}

// What a group passes through on its way out: nothing (a copy of level 0), or pixels of alpha
// 0 made clear (a copy of a reduced level).
struct KeepGroup {
  __m128i operator()(__m128i v) const { return v; }
};
struct ClearInvisible {
  __m128i clear;
  __m128i operator()(__m128i v) const { return visibleOrClear(v, clear); }
};

template <bool Stream>
inline void storeGroup(Cardinal* p, __m128i v) {
  auto* o = reinterpret_cast<__m128i*>(p);
  if constexpr (Stream)
    _mm_stream_si128(o, v);
  else
    _mm_storeu_si128(o, v);
}

// One destination row: the source row is left (pixels a = 4q + R onwards) then right, each E
// pixels; groups of four of their concatenation are loaded whole and shifted by R pixels.
template <int R, bool Stream, class Fix>
void copyRowShifted(Cardinal* out, const Cardinal* left, const Cardinal* right, Integer q,
                    Integer E, Fix fix) {
  const Integer groups = E / 4;
  auto group = [&](Integer g) {
    return g < groups ? loadGroup(left + 4 * g) : loadGroup(right + 4 * (g - groups));
  };
  if constexpr (R == 0) {
    for (Integer j = 0; j < groups; ++j) storeGroup<Stream>(out + 4 * j, fix(group(q + j)));
  } else {
    // Group q + j + 1 <= q + groups lies inside the right block.
    __m128i lo = group(q);
    for (Integer j = 0; j < groups; ++j) {
      const __m128i hi = group(q + j + 1);
      storeGroup<Stream>(out + 4 * j, fix(groupShiftedBy<R>(lo, hi)));
      lo = hi;
    }
  }
}

// Asks for the bytes of one source row (E pixels) to be brought into the cache.
inline void prefetchShiftedRow(const Cardinal* p, Integer E) {
  for (Integer i = 0; i < E; i += 16)
    _mm_prefetch(reinterpret_cast<const char*>(p + i), _MM_HINT_T0);
}

template <int R, bool Stream, class Fix>
void copyRowsShifted(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b, Integer E,
                     const Cardinal* const* ahead, Fix fix) {
  const Integer q = a / 4;
  const Cardinal* const none[2] = {nullptr, nullptr};
  const Cardinal* const* next = ahead != nullptr ? ahead : none;
  for (Integer r = 0; r < E; ++r, out += E) {
    const Integer j = (b + r) >= E ? 1 : 0, row = (b + r) - j * E;
    if (next[j] != nullptr) prefetchShiftedRow(next[j] + std::ptrdiff_t(row) * E, E);
    const Cardinal* left = in[j][0] + std::ptrdiff_t(row) * E;
    const Cardinal* right = a != 0 ? in[j][1] + std::ptrdiff_t(row) * E : left;
    copyRowShifted<R, Stream>(out, left, right, q, E, fix);
  }
}

template <bool Stream, class Fix = KeepGroup>
void copyBlockShifted(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                      Integer E, const Cardinal* const* ahead, Fix fix = {}) {
  switch (a % 4) {
    case 0:
      copyRowsShifted<0, Stream>(out, in, a, b, E, ahead, fix);
      break;
    case 1:
      copyRowsShifted<1, Stream>(out, in, a, b, E, ahead, fix);
      break;
    case 2:
      copyRowsShifted<2, Stream>(out, in, a, b, E, ahead, fix);
      break;
    default:
      copyRowsShifted<3, Stream>(out, in, a, b, E, ahead, fix);
      break;
  }
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Group g (eight pixels) of the source row that is left then right, each groups groups long.
__attribute__((target("avx2"))) inline __m256i sourceGroup8(const Cardinal* left,
                                                            const Cardinal* right, Integer g,
                                                            Integer groups) {
  return _mm256_loadu_si256(
      reinterpret_cast<const __m256i*>(g < groups ? left + 8 * g : right + 8 * (g - groups)));
}

// The shift a of a copy as the AVX2 rows take it: each group of eight destination pixels is
// made from the two groups of the source row that hold it (q and q + 1 of the row's left then
// right block), both turned by the remainder s = a % 8 (one lane permutation) and blended, the
// lanes below 8 - s from the first.
struct Shift8 {
  Integer q, s;
  __m256i turn, first;
};
__attribute__((target("avx2"))) inline Shift8 shift8(Integer a) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const Integer s = a % 8;
  return {a / 8, s,
          _mm256_and_si256(_mm256_add_epi32(lane, _mm256_set1_epi32(s)), _mm256_set1_epi32(7)),
          _mm256_cmpgt_epi32(_mm256_set1_epi32(8 - s), lane)};
}

// The left and right source rows of destination row r, the same row of the blocks named ahead
// asked for.
inline void sourceRows(const Cardinal* const in[2][2], Integer a, Integer b, Integer E, Integer r,
                       const Cardinal* const* ahead, const Cardinal*& left,
                       const Cardinal*& right) {
  const Integer j = (b + r) >= E ? 1 : 0, row = (b + r) - j * E;
  if (ahead != nullptr && ahead[j] != nullptr)
    prefetchShiftedRow(ahead[j] + std::ptrdiff_t(row) * E, E);
  left = in[j][0] + std::ptrdiff_t(row) * E;
  right = a != 0 ? in[j][1] + std::ptrdiff_t(row) * E : left;
}

// One destination row of an edge of 8 * G, its groups left in v as they are stored. Group k
// is source pixels a + 8k on of the row that is left then right: one load where they lie in
// one block (unaligned but for a multiple of 8), and for the one group over the two blocks' seam
// (source group G - 1, where a is not a multiple of 8) the two groups that hold it, each turned
// by the remainder and blended.
template <int G, bool Stream>
__attribute__((target("avx2"), always_inline)) inline void copyRowAVX2(__m256i* v, Cardinal* out,
                                                                       const Cardinal* left,
                                                                       const Cardinal* right,
                                                                       const Shift8& sh) {
  if (sh.s == 0) {
#pragma GCC unroll 8
    for (Integer k = 0; k < G; ++k) v[k] = sourceGroup8(left, right, sh.q + k, G);
  } else {
    const Integer a = 8 * sh.q + sh.s;
#pragma GCC unroll 8
    for (Integer k = 0; k < G; ++k) {
      const Integer g = sh.q + k;
      if (g < G - 1)
        v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + a + 8 * k));
      else if (g > G - 1)
        v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + a + 8 * (k - G)));
      else
        v[k] = _mm256_blendv_epi8(
            _mm256_permutevar8x32_epi32(sourceGroup8(left, right, G, G), sh.turn),
            _mm256_permutevar8x32_epi32(sourceGroup8(left, right, G - 1, G), sh.turn), sh.first);
    }
  }
#pragma GCC unroll 8
  for (Integer k = 0; k < G; ++k) levelsavx2::storeEight<Stream>(out + 8 * k, v[k]);
}

// The AVX2 form for an edge of 8 * G.
template <int G, bool Stream>
__attribute__((target("avx2"))) void copyBlockShiftedAVX2(Cardinal* out,
                                                          const Cardinal* const in[2][2], Integer a,
                                                          Integer b, const Cardinal* const* ahead) {
  constexpr Integer E = 8 * G;
  const Shift8 sh = shift8(a);
  for (Integer r = 0; r < E; ++r, out += E) {
    const Cardinal *left, *right;
    sourceRows(in, a, b, E, r, ahead, left, right);
    __m256i v[G];
    copyRowAVX2<G, Stream>(v, out, left, right, sh);
  }
}

// copyShiftedBlock in the AVX2 form where the edge has one (32-byte stores around the cache
// drain faster than 16-byte ones); false elsewhere.
bool copyShiftedAVX2(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b, Integer E,
                     bool stream, const Cardinal* const* ahead) {
  if (!vtcrows::avx2Available()) return false;
  const bool around = stream && (reinterpret_cast<std::uintptr_t>(out) & 31) == 0;
  switch (E) {
    case 8:
      around ? copyBlockShiftedAVX2<1, true>(out, in, a, b, ahead)
             : copyBlockShiftedAVX2<1, false>(out, in, a, b, ahead);
      return true;
    case 16:
      around ? copyBlockShiftedAVX2<2, true>(out, in, a, b, ahead)
             : copyBlockShiftedAVX2<2, false>(out, in, a, b, ahead);
      return true;
    case 32:
      around ? copyBlockShiftedAVX2<4, true>(out, in, a, b, ahead)
             : copyBlockShiftedAVX2<4, false>(out, in, a, b, ahead);
      return true;
    default:
      return false;
  }
}

// copyBlockShiftedAVX2 for an edge of 32 with the block's four reductions made from the rows in
// registers (levelsavx2::SLevels32). With Uniform every group is compared with the first pixel
// until one differs.
template <bool Stream, bool Uniform>
__attribute__((target("avx2"))) bool copyBlockReducedAVX2(Cardinal* out, Cardinal* const* levels,
                                                          const Cardinal* clears,
                                                          const Cardinal* const in[2][2], Integer a,
                                                          Integer b, const Cardinal* const* ahead) {
  constexpr Integer E = 32;
  const Shift8 sh = shift8(a);
  levelsavx2::SLevels32<Stream, false> lv(levels, clears);
  levelsavx2::SAllLikeFirst same;
  for (Integer r = 0; r < E; r += 2, out += 2 * E) {
    __m256i v[2][4];
#pragma GCC unroll 2
    for (Integer i = 0; i < 2; ++i) {
      const Cardinal *left, *right;
      sourceRows(in, a, b, E, r + i, ahead, left, right);
      copyRowAVX2<4, Stream>(v[i], out + i * E, left, right, sh);
    }
    if constexpr (Uniform) same.pair(v);
    lv.pair(r, v);
  }
  (void)lv.finish();
  return Uniform && same.answer();
}

bool copyReducedAVX2(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                     const Cardinal* const in[2][2], Integer a, Integer b,
                     const Cardinal* const* ahead, bool askUniform) {
  const auto at = [](const Cardinal* p, std::uintptr_t align) {
    return (reinterpret_cast<std::uintptr_t>(p) & (align - 1)) == 0;
  };
  const bool stream = at(out, 32) && at(levels[0], 64) && at(levels[1], 64) && at(levels[2], 64);
  if (stream)
    return askUniform ? copyBlockReducedAVX2<true, true>(out, levels, clears, in, a, b, ahead)
                      : copyBlockReducedAVX2<true, false>(out, levels, clears, in, a, b, ahead);
  return askUniform ? copyBlockReducedAVX2<false, true>(out, levels, clears, in, a, b, ahead)
                    : copyBlockReducedAVX2<false, false>(out, levels, clears, in, a, b, ahead);
}
#endif

// Whether the n pixels at p all equal the first.
bool allLikeFirst(const Cardinal* p, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i)
    if (p[i] != p[0]) return false;
  return true;
}

}  // namespace

void copyShiftedBlock(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                      Integer E, bool stream, const Cardinal* const* ahead) {
#if defined(__x86_64__) || defined(__i386__)
  if (copyShiftedAVX2(out, in, a, b, E, stream, ahead)) return;
#endif
  copyShiftedBlockSSE2(out, in, a, b, E, stream, ahead);
}

void copyShiftedBlockSSE2(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                          Integer E, bool stream, const Cardinal* const* ahead) {
#if defined(__SSE2__)
  if (E % 4 == 0 && E >= 4) {
    if (stream && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0)
      copyBlockShifted<true>(out, in, a, b, E, ahead);
    else
      copyBlockShifted<false>(out, in, a, b, E, ahead);
    return;
  }
#else
  (void)stream;
  (void)ahead;
#endif
  copyShiftedBlockRef(out, in, a, b, E);
}

void shiftedCopyAhead(const CBlockVMTC& img, Integer bx, Integer by, bool lower,
                      const Cardinal* out[2]) {
  for (Integer j = 0; j < 2; ++j) {
    const SBlockPack* p = j == 0 || lower ? img.seekBlockBP(bx, by + j) : nullptr;
    out[j] = p != nullptr && p->commit ? static_cast<const Cardinal*>(p->vAddr) : nullptr;
  }
}

void copyShiftedBlockRef(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                         Integer E) {
  for (Integer r = 0; r < E; ++r, out += E) {
    const Integer j = (b + r) >= E ? 1 : 0, row = (b + r) - j * E;
    std::memcpy(out, in[j][0] + std::ptrdiff_t(row) * E + a, std::size_t(E - a) * 4);
    if (a != 0) std::memcpy(out + (E - a), in[j][1] + std::ptrdiff_t(row) * E, std::size_t(a) * 4);
  }
}

void copyShiftedLevelBlock(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                           Integer E, Cardinal clear, const Cardinal* const* ahead) {
#if defined(__SSE2__)
  if (E % 4 == 0 && E >= 4) {
    copyBlockShifted<false>(out, in, a, b, E, ahead,
                            ClearInvisible{_mm_set1_epi32(static_cast<int>(clear))});
    return;
  }
#else
  (void)ahead;
#endif
  copyShiftedLevelBlockRef(out, in, a, b, E, clear);
}

void copyShiftedLevelBlockRef(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                              Integer E, Cardinal clear) {
  copyShiftedBlockRef(out, in, a, b, E);
  for (Integer i = 0; i < E * E; ++i)
    if ((out[i] >> 24) == 0) out[i] = clear;
}

bool copyShiftedBlockReduced(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                             Integer n, const Cardinal* const in[2][2], Integer a, Integer b,
                             Integer E, bool askUniform, const Cardinal* const* ahead) {
#if defined(__x86_64__) || defined(__i386__)
  if (E == 32 && n == 4 && vtcrows::avx2Available())
    return copyReducedAVX2(out, levels, clears, in, a, b, ahead, askUniform);
#endif
  copyShiftedBlock(out, in, a, b, E, true, ahead);
  reduceSquareLevelsOver(levels, clears, n, out, E);
  return askUniform && allLikeFirst(out, std::size_t(E) * std::size_t(E));
}

bool copyShiftedBlockReducedRef(Cardinal* out, Cardinal* const* levels, const Cardinal* clears,
                                Integer n, const Cardinal* const in[2][2], Integer a, Integer b,
                                Integer E, bool askUniform) {
  copyShiftedBlockRef(out, in, a, b, E);
  const Cardinal* above = out;
  for (Integer k = 0; k < n; ++k) {
    const Integer w = E >> (k + 1);
    auto* d = reinterpret_cast<psBGRA>(levels[k]);
    const auto* p = reinterpret_cast<const sBGRA*>(above);
    for (Integer i = 0; i < w * w; ++i) d[i] = sBGRA::fromWord(clears[k]);
    for (Integer y = 0; y < w; ++y)
      for (Integer x = 0; x < w; ++x) {
        const sBGRA* g = p + std::ptrdiff_t(2 * y) * (2 * w) + 2 * x;
        average2x2PixelsRef(d + std::ptrdiff_t(y) * w + x, g, g + 1, g + 2 * w, g + 2 * w + 1);
      }
    above = levels[k];
  }
  return askUniform && allLikeFirst(out, std::size_t(E) * std::size_t(E));
}

}  // namespace vg
