#include "core/mirrorRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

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

}  // namespace

void mirrorRow(Cardinal* out, const Cardinal* in, Integer n) {
  Integer i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) store4(out + i, reversed(load4(in + n - 4 - i)));
#endif
  for (; i < n; ++i) out[i] = in[n - 1 - i];
}

void mirrorRowRef(Cardinal* out, const Cardinal* in, Integer n) {
  for (Integer i = 0; i < n; ++i) out[i] = in[n - 1 - i];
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
