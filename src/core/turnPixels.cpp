#include "core/turnPixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vg {

namespace {

#if defined(__SSE2__)
// Four destination rows (y .. y + 3) of four pixels (x .. x + 3): source rows x .. x + 3 are
// loaded four pixels each and transposed. Read downwards the lanes are y .. y + 3; upwards
// (inStepY -1) the load starts three pixels back, so lane l is y + 3 - l.
template <bool Down>
inline void turnTile4(Cardinal* out, std::ptrdiff_t os, const Cardinal* in, std::ptrdiff_t sx) {
  const Cardinal* p = Down ? in : in - 3;
  const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + sx));
  const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * sx));
  const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * sx));
  const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
  const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
  const __m128i c0 = _mm_unpacklo_epi64(t0, t1), c1 = _mm_unpackhi_epi64(t0, t1);
  const __m128i c2 = _mm_unpacklo_epi64(t2, t3), c3 = _mm_unpackhi_epi64(t2, t3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Down ? c0 : c3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + os), Down ? c1 : c2);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * os), Down ? c2 : c1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * os), Down ? c3 : c0);
}

// The rows of whole tiles: answers the rows done (h rounded down to four).
template <bool Down>
Integer turnTiles(Cardinal* out, std::ptrdiff_t os, const Cardinal* in, std::ptrdiff_t sx,
                  Integer w, Integer h) {
  const std::ptrdiff_t sy = Down ? 1 : -1;
  Integer y = 0;
  for (; y + 4 <= h; y += 4) {
    Cardinal* o = out + y * os;
    const Cardinal* s = in + y * sy;
    Integer x = 0;
    for (; x + 4 <= w; x += 4) turnTile4<Down>(o + x, os, s + x * sx, sx);
    for (; x < w; ++x)
      for (Integer l = 0; l < 4; ++l) o[l * os + x] = s[x * sx + l * sy];
  }
  return y;
}
#endif

}  // namespace

void turnPixels(Cardinal* out, std::ptrdiff_t outStride, const Cardinal* in, std::ptrdiff_t inStepX,
                Integer inStepY, Integer w, Integer h) {
  Integer y = 0;
#if defined(__SSE2__)
  y = inStepY > 0 ? turnTiles<true>(out, outStride, in, inStepX, w, h)
                  : turnTiles<false>(out, outStride, in, inStepX, w, h);
#endif
  turnPixelsRef(out + y * outStride, outStride, in + std::ptrdiff_t(y) * inStepY, inStepX, inStepY,
                w, h - y);
}

void turnPixelsRef(Cardinal* out, std::ptrdiff_t outStride, const Cardinal* in,
                   std::ptrdiff_t inStepX, Integer inStepY, Integer w, Integer h) {
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      out[y * outStride + x] = in[x * inStepX + std::ptrdiff_t(y) * inStepY];
}

}  // namespace vg
