#include "core/pixelPut.h"

#include <cstring>

#include "core/vtcBlendRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vg {

namespace {

constexpr SByteTable256 makeMulTable() {
  SByteTable256 t{};
  for (Cardinal i = 0; i < 256; ++i)
    for (Cardinal j = 0; j < 256; ++j) t.v[i][j] = Byte(i * j / 255);
  return t;
}

constexpr SByteTable256 makeMulFactorTable() {
  SByteTable256 t{};
  for (Cardinal i = 0; i < 256; ++i)
    for (Cardinal j = 0; j < 256; ++j) t.v[i][j] = Byte(255 - (255 - j) * i / 255);
  return t;
}

constexpr Cardinal kColourMask = 0x00FFFFFFu;
constexpr Cardinal kAlphaMask = 0xFF000000u;

inline void storeColour(psBGRA dst, Cardinal col) {
  dst->setWord((col & kColourMask) | (dst->word() & kAlphaMask));
}

}  // namespace

constexpr SByteTable256 mulTable = makeMulTable();
constexpr SByteTable256 mulFactorTable = makeMulFactorTable();

void buildPutTables() {}

Byte lerpByteInPlace(PByte p, Cardinal v, Cardinal w) {
  *p = Byte(lerp255(v, *p, w));
  return *p;
}

void putPixelStd(psBGRA dst, Cardinal col, Cardinal a) { putPixelStdInline(dst, col, a); }

void putPixelStdSSE(psBGRA dst, Cardinal col, Cardinal a) {
  const Cardinal w = a & 0xFFu;
  if (w == 0) return;
  if (w == 255) {
    storeColour(dst, col);
    return;
  }
  vtcrows::stdPixel(dst, col, w);
}

void putPixelStdAlphaSSE(psBGRA dst, Cardinal col, Cardinal a) {
  const Integer w = Integer(a) * Integer(col >> 24);
  if (w < 255) return;
  if (w == 65025) {
    storeColour(dst, col);
    return;
  }
  vtcrows::stdPixel(dst, col, div255(Cardinal(w)));
}

void putPixelCopy(psBGRA dst, Cardinal col, Cardinal) { dst->setWord(col); }

void putPixelMul(psBGRA dst, Cardinal col, Cardinal a) {
  const Byte* f = mulFactorTable[a];
  dst->b = mulTable[dst->b][f[col & 0xFF]];
  dst->g = mulTable[dst->g][f[(col >> 8) & 0xFF]];
  dst->r = mulTable[dst->r][f[(col >> 16) & 0xFF]];
}

void putPixelAdd(psBGRA dst, Cardinal col, Cardinal a) {
  auto add = [a](Byte& d, Cardinal c) {
    const Cardinal v = d + mul255(a, c);
    d = Byte(v > 255 ? 255 : v);
  };
  add(dst->b, col & 0xFF);
  add(dst->g, (col >> 8) & 0xFF);
  add(dst->r, (col >> 16) & 0xFF);
}

void putPixelSub(psBGRA dst, Cardinal col, Cardinal a) {
  auto sub = [a](Byte& d, Cardinal c) {
    const Integer v = Integer(d) - Integer(mul255(a, c));
    d = Byte(v < 0 ? 0 : v);
  };
  sub(dst->b, col & 0xFF);
  sub(dst->g, (col >> 8) & 0xFF);
  sub(dst->r, (col >> 16) & 0xFF);
}

void putPixelMulA(psBGRA dst, Cardinal col, Cardinal a) {
  putPixelMul(dst, col, srcAlphaWeight(a, col));
}
void putPixelAddA(psBGRA dst, Cardinal col, Cardinal a) {
  putPixelAdd(dst, col, srcAlphaWeight(a, col));
}
void putPixelSubA(psBGRA dst, Cardinal col, Cardinal a) {
  putPixelSub(dst, col, srcAlphaWeight(a, col));
}

void blendPixelBySourceAlpha(psBGRA dst, Cardinal col, Cardinal b) {
  putPixelStd(dst, col, srcAlphaWeight(b & 0xFFu, col));
}

void blendPixelAlphaOver(psBGRA dst, Cardinal col, Cardinal b) {
  if (b == 0) return;
  if (b == 255) {
    dst->setWord(col | kAlphaMask);
    return;
  }
  const Cardinal da = dst->a;
  if (da < 255) {
    // The union alpha never falls below b, so the weight stays within 0..255.
    const Cardinal na = da + mul255(255u - da, b);
    dst->a = Byte(na);
    putPixelStd(dst, col, b * 255u / na);
  } else {
    putPixelStd(dst, col, b);
  }
}

void blendPixelAlphaOverBySrcAlpha(psBGRA dst, Cardinal col, Cardinal a) {
  blendPixelAlphaOver(dst, col, srcAlphaWeight(a, col));
}

void blendPixelAlphaOverWeightsRef(psBGRA dst, Cardinal col, const Byte* w, Integer n) {
  for (Integer k = 0; k < n; ++k) blendPixelAlphaOver(dst + k, col, w[k]);
}

// Per pixel, with d the pixel's alpha and b its weight, every case of blendPixelAlphaOver is one
// formula: the new alpha is na = d + mul255(255 - d, b) (d itself when b is 0 or d is 255, 255
// when b is 255) and the colour moves by the normal put at weight a = b * 255 div max(na, 1)
// (0 when b is 0; b when d is 255; 255 when b is 255 or d is 0). The quotient is taken in
// binary32: numerator and divisor are exact there, and a quotient below an integer k lies at
// least 1/255 below it, far more than the rounding, so truncating gives the integer quotient.
void blendPixelAlphaOverWeights(psBGRA dst, Cardinal col, const Byte* w, Integer n) {
  Integer k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(Integer(col)), zero);
  const __m128i full = _mm_set1_epi32(Integer(col | kAlphaMask));
  const __m128i lo16 = _mm_set1_epi32(0xFFFF);
  const __m128i k255 = _mm_set1_epi32(255);
  const __m128i div255 = _mm_set1_epi32(0x8081);
  const __m128i one = _mm_set1_epi32(1);
  const __m128i colourMask = _mm_set1_epi32(Integer(kColourMask));
  for (; k + 4 <= n; k += 4) {
    Cardinal w4;
    std::memcpy(&w4, w + k, 4);
    if (w4 == 0) continue;
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    if (w4 == 0xFFFFFFFFu) {
      _mm_storeu_si128(p, full);
      continue;
    }
    const __m128i d = _mm_loadu_si128(p);
    // Weights and alphas in the low 16 bits of 32-bit lanes; every product below is at most
    // 255 * 255, so the 16-bit multiplies leave the high halves 0.
    const __m128i b =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(Integer(w4)), zero), zero);
    const __m128i da = _mm_srli_epi32(d, 24);
    __m128i na = k255, a = b;
    // Four opaque pixels stay opaque and take the weight as it is (b * 255 / 255 = b).
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(da, k255)) != 0xFFFF) {
      const __m128i t = _mm_srli_epi32(
          _mm_and_si128(_mm_mulhi_epu16(_mm_mullo_epi16(_mm_sub_epi32(k255, da), b), div255), lo16),
          7);
      na = _mm_add_epi32(da, t);
      const __m128i num = _mm_mullo_epi16(b, k255);
      const __m128i den = _mm_max_epi16(na, one);
      a = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(num), _mm_cvtepi32_ps(den)));
    }
    // a spread to the four bytes of each pixel in 16-bit lanes: pixels 0, 1 and 2, 3.
    const __m128i a16 = _mm_packs_epi32(a, a);
    const __m128i a2 = _mm_unpacklo_epi16(a16, a16);
    const __m128i aLo = _mm_unpacklo_epi32(a2, a2), aHi = _mm_unpackhi_epi32(a2, a2);
    const __m128i k255x16 = _mm_set1_epi16(255);
    auto lerp = [&](__m128i d16, __m128i w16) {
      const __m128i x = _mm_add_epi16(_mm_mullo_epi16(c16, w16),
                                      _mm_mullo_epi16(d16, _mm_sub_epi16(k255x16, w16)));
      return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(SmallInt(0x8081))), 7);
    };
    const __m128i rgb = _mm_packus_epi16(lerp(_mm_unpacklo_epi8(d, zero), aLo),
                                         lerp(_mm_unpackhi_epi8(d, zero), aHi));
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(rgb, colourMask), _mm_slli_epi32(na, 24)));
  }
#endif
  for (; k < n; ++k) blendPixelAlphaOver(dst + k, col, w[k]);
}

void putByteCopy(PByte dst, Byte v) { *dst = v; }
void putByteInvert(PByte dst, Byte v) { *dst = Byte(255 - v); }
void putByteMax(PByte dst, Byte v) {
  if (v > *dst) *dst = v;
}
void putByteMul(PByte dst, Byte v) { *dst = Byte(mul255(v, *dst)); }

}  // namespace vg
