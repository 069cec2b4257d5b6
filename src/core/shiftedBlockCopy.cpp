#include "core/shiftedBlockCopy.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
template <int R, bool Stream>
void copyRowShifted(Cardinal* out, const Cardinal* left, const Cardinal* right, Integer q,
                    Integer E) {
  const Integer groups = E / 4;
  auto group = [&](Integer g) {
    return g < groups ? loadGroup(left + 4 * g) : loadGroup(right + 4 * (g - groups));
  };
  if constexpr (R == 0) {
    for (Integer j = 0; j < groups; ++j) storeGroup<Stream>(out + 4 * j, group(q + j));
  } else {
    // Group q + j + 1 <= q + groups lies inside the right block.
    __m128i lo = group(q);
    for (Integer j = 0; j < groups; ++j) {
      const __m128i hi = group(q + j + 1);
      storeGroup<Stream>(out + 4 * j, groupShiftedBy<R>(lo, hi));
      lo = hi;
    }
  }
}

template <int R, bool Stream>
void copyRowsShifted(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                     Integer E) {
  const Integer q = a / 4;
  for (Integer r = 0; r < E; ++r, out += E) {
    const Integer j = (b + r) >= E ? 1 : 0, row = (b + r) - j * E;
    const Cardinal* left = in[j][0] + std::ptrdiff_t(row) * E;
    const Cardinal* right = a != 0 ? in[j][1] + std::ptrdiff_t(row) * E : left;
    copyRowShifted<R, Stream>(out, left, right, q, E);
  }
}

template <bool Stream>
void copyBlockShifted(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                      Integer E) {
  switch (a % 4) {
    case 0:
      copyRowsShifted<0, Stream>(out, in, a, b, E);
      break;
    case 1:
      copyRowsShifted<1, Stream>(out, in, a, b, E);
      break;
    case 2:
      copyRowsShifted<2, Stream>(out, in, a, b, E);
      break;
    default:
      copyRowsShifted<3, Stream>(out, in, a, b, E);
      break;
  }
}
#endif

}  // namespace

void copyShiftedBlock(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                      Integer E, bool stream) {
#if defined(__SSE2__)
  if (E % 4 == 0 && E >= 4) {
    if (stream && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0)
      copyBlockShifted<true>(out, in, a, b, E);
    else
      copyBlockShifted<false>(out, in, a, b, E);
    return;
  }
#else
  (void)stream;
#endif
  copyShiftedBlockRef(out, in, a, b, E);
}

void copyShiftedBlockRef(Cardinal* out, const Cardinal* const in[2][2], Integer a, Integer b,
                         Integer E) {
  for (Integer r = 0; r < E; ++r, out += E) {
    const Integer j = (b + r) >= E ? 1 : 0, row = (b + r) - j * E;
    std::memcpy(out, in[j][0] + std::ptrdiff_t(row) * E + a, std::size_t(E - a) * 4);
    if (a != 0) std::memcpy(out + (E - a), in[j][1] + std::ptrdiff_t(row) * E, std::size_t(a) * 4);
  }
}

void streamedStoresDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace vg
