#include "materials/toneRunKernel.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vg {

void toneRunPlain(const Byte* a, const Byte* v, Byte flip, Byte* out, Integer n) {
  for (Integer k = 0; k < n; ++k) {
    const std::uint32_t value = unsigned(v[k]) ^ flip;
    out[k] = static_cast<Byte>((std::uint32_t(a[k]) * value * 32897u) >> 23);
  }
}

void toneRun(const Byte* a, const Byte* v, Byte flip, Byte* out, Integer n) {
  Integer k = 0;
#if defined(__SSE2__)
  // a × v is at most 65025, so it stays exact in 16 bits; its high half after the product by
  // 32897 is (p × 32897) >> 16, and seven more bits to the right give the plain >> 23.
  const __m128i zero = _mm_setzero_si128();
  const __m128i invert = _mm_set1_epi8(static_cast<char>(flip));
  const __m128i scale = _mm_set1_epi16(static_cast<short>(32897));
  for (; k + 16 <= n; k += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i vv =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k)), invert);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vv, zero));
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vv, zero));
    lo = _mm_srli_epi16(_mm_mulhi_epu16(lo, scale), 7);
    hi = _mm_srli_epi16(_mm_mulhi_epu16(hi, scale), 7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
  }
#endif
  toneRunPlain(a + k, v + k, flip, out + k, n - k);
}

}  // namespace vg
