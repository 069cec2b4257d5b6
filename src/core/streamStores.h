// Writing a large flat image that will not be read again soon (a copy of a whole layer, a cleared
// level) without first reading each destination line into the cache: the stores go around the
// cache (non-temporal stores) where the processor has them, so a copy of tens of megabytes costs
// the writes alone. The bytes are those of memcpy and fillDWords; streamDone orders the stores
// before what follows and is called once after a run of them.
//
// Non-temporal stores of 16 bytes from the first 16-byte boundary of the destination on; the
// words before it and after the last whole 16 bytes are stored as usual. Inline: a copy of a
// layer calls them once for every block row it lays down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/types.h"

namespace vg {

namespace streamDetail {

// The words before d's first 16-byte boundary (all n when d is not word aligned).
inline std::size_t headWords(const Cardinal* d, std::size_t n) {
  const auto a = reinterpret_cast<std::uintptr_t>(d);
  if (a % alignof(Cardinal) != 0) return n;
  const std::size_t k = ((16 - a % 16) % 16) / sizeof(Cardinal);
  return k < n ? k : n;
}

}  // namespace streamDetail

// n words from s to d (not overlapping).
inline void streamWords(Cardinal* d, const Cardinal* s, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (const std::size_t head = streamDetail::headWords(d, n); i < head; ++i)
    std::memcpy(d + i, s + i, sizeof(Cardinal));
  for (; i + 4 <= n; i += 4)
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#endif
  for (; i < n; ++i) std::memcpy(d + i, s + i, sizeof(Cardinal));
}

// n words of d set to v.
inline void streamFill(Cardinal* d, Cardinal v, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (const std::size_t head = streamDetail::headWords(d, n); i < head; ++i)
    std::memcpy(d + i, &v, sizeof v);
  const __m128i w = _mm_set1_epi32(static_cast<int>(v));
  // A cache line's worth a turn (a large clear is a run of stores and little else).
  for (; i + 16 <= n; i += 16) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), w);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 4), w);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 8), w);
    _mm_stream_si128(reinterpret_cast<__m128i*>(d + i + 12), w);
  }
  for (; i + 4 <= n; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), w);
#endif
  for (; i < n; ++i) std::memcpy(d + i, &v, sizeof v);
}

inline void streamDone() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace vg
