#include "core/mirrorRows.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "core/streamStores.h"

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

bool mirrorBlockStreamed(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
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
  // The first row written is a row of the source, in one order or the other.
  if (w <= 0 || h <= 0) return false;
  const Cardinal* first = in + std::ptrdiff_t(mirrored ? 0 : h - 1) * inStride;
  return std::any_of(first + 1, first + w, [&](Cardinal c) { return c != first[0]; });
}

void mirrorBlockRef(Cardinal* out, Integer outStride, const Cardinal* in, Integer inStride,
                    Integer w, Integer h, bool mirrored) {
  for (Integer y = 0; y < h; ++y)
    for (Integer i = 0; i < w; ++i)
      out[std::ptrdiff_t(y) * outStride + i] = mirrored
                                                   ? in[std::ptrdiff_t(y) * inStride + (w - 1 - i)]
                                                   : in[std::ptrdiff_t(h - 1 - y) * inStride + i];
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

void levelBlock(Cardinal* out, const Cardinal* in, Integer w, Integer h, bool mirrored,
                Cardinal clear) {
#if defined(__SSE2__)
  const __m128i c = _mm_set1_epi32(static_cast<int>(clear));
  if (w == 2 && h % 2 == 0) {
    // Two rows a step: the pixels of each row swapped (left-right), or the two rows taken
    // from the mirrored pair of rows, swapped (top-bottom).
    for (Integer y = 0; y < h; y += 2) {
      const __m128i v = mirrored ? _mm_shuffle_epi32(load4(in + 2 * y), 0xB1)
                                 : _mm_shuffle_epi32(load4(in + 2 * (h - 2 - y)), 0x4E);
      store4(out + 2 * y, visibleOr(v, c));
    }
    return;
  }
  if (w % 4 == 0) {
    // The source rows are read top to bottom both ways (top-bottom, written bottom to top):
    // a block read upwards comes in behind the prefetcher.
    for (Integer y = 0; y < h; ++y) {
      const Cardinal* r = in + std::ptrdiff_t(y) * w;
      if (mirrored) {
        Cardinal* o = out + std::ptrdiff_t(y) * w;
        for (Integer i = 0; i < w; i += 4)
          store4(o + i, visibleOr(reversed(load4(r + w - 4 - i)), c));
      } else {
        Cardinal* o = out + std::ptrdiff_t(h - 1 - y) * w;
        for (Integer i = 0; i < w; i += 4) store4(o + i, visibleOr(load4(r + i), c));
      }
    }
    return;
  }
#endif
  for (Integer y = 0; y < h; ++y)
    levelRow(out + std::ptrdiff_t(y) * w, in + std::ptrdiff_t(mirrored ? y : h - 1 - y) * w, w,
             mirrored, clear);
}

void levelBlockRef(Cardinal* out, const Cardinal* in, Integer w, Integer h, bool mirrored,
                   Cardinal clear) {
  for (Integer y = 0; y < h; ++y)
    levelRowRef(out + std::ptrdiff_t(y) * w, in + std::ptrdiff_t(mirrored ? y : h - 1 - y) * w, w,
                mirrored, clear);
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
