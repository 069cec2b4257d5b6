// The four reduced levels of a block of edge 32 made from its rows while they are in registers,
// for the kernels that write a block's rows anyway (a shifted copy, a mirror): each pair of rows
// gives a row of level 1 (the mipmap rule's AVX2 step, averageEightOf), each pair of those a row
// of level 2, four of those two rows of level 3, and level 3 the level-4 block. Each caller is
// compiled for AVX2 (target attribute) and runs it only where avx2Available() answers true.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "core/halfReduceAVX2.h"
#include "core/types.h"

namespace vg::levelsavx2 {

template <bool Stream>
__attribute__((target("avx2"))) inline void storeEight(Cardinal* p, __m256i v) {
  auto* o = reinterpret_cast<__m256i*>(p);
  if constexpr (Stream)
    _mm256_stream_si256(o, v);
  else
    _mm256_storeu_si256(o, v);
}

// Whether the first of the pixels in v is visible and unlike the second (the block whose first
// row they begin holds two colours or more).
__attribute__((target("avx2"))) inline bool firstTwoDiffer(__m256i v) {
  const auto p0 = Cardinal(_mm256_cvtsi256_si32(v)), p1 = Cardinal(_mm256_extract_epi32(v, 1));
  return (p0 >> 24) != 0 && p0 != p1;
}

// Whether every pixel of a block's rows, given two at a time, equals the first pixel of the
// first pair given; once a pair differs the rest are not compared.
struct SAllLikeFirst {
  __m256i first;
  bool begun = false, same = true;

  __attribute__((target("avx2"))) SAllLikeFirst() : first(_mm256_setzero_si256()) {}

  __attribute__((target("avx2"), always_inline)) inline void pair(const __m256i (&v)[2][4]) {
    if (!same) return;
    if (!begun) {
      first = _mm256_permutevar8x32_epi32(v[0][0], _mm256_setzero_si256());
      begun = true;
    }
    __m256i differs = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
      differs = _mm256_or_si256(differs, _mm256_or_si256(_mm256_xor_si256(v[0][k], first),
                                                         _mm256_xor_si256(v[1][k], first)));
    same = _mm256_testz_si256(differs, differs) != 0;
  }
  bool answer() const { return same; }
};

// The levels of one block: levels[k] (32 >> (k + 1) pixels square, rows packed) each reduced
// over clears[k] (where all four alphas of a group are 0 it keeps that colour, alpha 0), stored
// around the cache with Stream (levels[0..2] 64-byte aligned). The rows come two at a time from
// the top, or with Up from the bottom (each level's rows are then stored from its last up: the
// rule does not depend on the order of its four pixels, so a pair of rows reduces alike either
// way round).
template <bool Stream, bool Up>
struct SLevels32 {
  Cardinal* const* levels;
  __m256i keep[4];
  // The even row of level 1 before its odd one, the rows of level 2 since the last rows of
  // level 3, level 3's two registers (rows 0 and 1, rows 2 and 3, as they came), and the first
  // stored rows of levels 1 and 2.
  __m256i oneEven[2] = {}, twoRows[4] = {}, threeRows[2] = {}, firstOne = {}, firstTwo = {};

  __attribute__((target("avx2"))) SLevels32(Cardinal* const* ALevels, const Cardinal* clears)
      : levels(ALevels) {
    for (int k = 0; k < 4; ++k) keep[k] = _mm256_set1_epi32(static_cast<int>(clears[k]));
  }

  // Rows p and p + 1 as they come (p even), eight pixels a register from the left.
  __attribute__((target("avx2"), always_inline)) inline void pair(Integer p,
                                                                  const __m256i (&v)[2][4]) {
    const Integer y1 = p / 2, at1 = Up ? 15 - y1 : y1;
    const __m256i h0 = halfavx2::averageEightOf(v[0][0], v[0][1], v[1][0], v[1][1], keep[0]);
    const __m256i h1 = halfavx2::averageEightOf(v[0][2], v[0][3], v[1][2], v[1][3], keep[0]);
    storeEight<Stream>(levels[0] + 16 * at1, h0);
    storeEight<Stream>(levels[0] + 16 * at1 + 8, h1);
    if (at1 == 0) firstOne = h0;
    if ((y1 & 1) == 0) {
      oneEven[0] = h0;
      oneEven[1] = h1;
      return;
    }
    const Integer y2 = y1 / 2;
    const __m256i q = halfavx2::averageEightOf(oneEven[0], oneEven[1], h0, h1, keep[1]);
    twoRows[y2 & 3] = q;
    // Two rows of level 2 make a cache line: the one that came first waits for the other.
    if ((y2 & 1) != 0) {
      if constexpr (Up) {
        storeEight<Stream>(levels[1] + 8 * (7 - y2), q);
        storeEight<Stream>(levels[1] + 8 * (8 - y2), twoRows[(y2 - 1) & 3]);
      } else {
        storeEight<Stream>(levels[1] + 8 * (y2 - 1), twoRows[(y2 - 1) & 3]);
        storeEight<Stream>(levels[1] + 8 * y2, q);
      }
    }
    if ((Up ? 7 - y2 : y2) == 0) firstTwo = q;
    if ((y2 & 3) != 3) return;
    threeRows[y2 / 4] =
        halfavx2::averageEightOf(twoRows[0], twoRows[2], twoRows[1], twoRows[3], keep[2]);
  }

  // Levels 3 and 4, once the last pair has come; answers bit k - 1 set where level k's block
  // holds two colours by its first two pixels (firstTwoDiffer).
  __attribute__((target("avx2"))) Byte finish() {
    // Rows from the bottom: level 3's rows 3 and 2 are the first register turned, 1 and 0 the
    // second.
    const __m256i r0 =
        Up ? _mm256_permute2x128_si256(threeRows[1], threeRows[1], 0x01) : threeRows[0];
    const __m256i r1 =
        Up ? _mm256_permute2x128_si256(threeRows[0], threeRows[0], 0x01) : threeRows[1];
    storeEight<Stream>(levels[2], r0);
    storeEight<Stream>(levels[2] + 8, r1);
    // Level 3's rows 0 and 2 over rows 1 and 3: the first four groups are level 4.
    const __m256i upper = _mm256_permute2x128_si256(r0, r1, 0x20);
    const __m256i lower = _mm256_permute2x128_si256(r0, r1, 0x31);
    const __m256i four = halfavx2::averageEightOf(upper, upper, lower, lower, keep[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(levels[3]), _mm256_castsi256_si128(four));
    return Byte((firstTwoDiffer(firstOne) ? 1 : 0) | (firstTwoDiffer(firstTwo) ? 2 : 0) |
                (firstTwoDiffer(r0) ? 4 : 0) | (firstTwoDiffer(four) ? 8 : 0));
  }
};

}  // namespace vg::levelsavx2
#endif
