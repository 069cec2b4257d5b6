#include "core/pixelPut.h"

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

// Weight of the alpha-aware puts: a * col alpha / 255 in 32-bit unsigned arithmetic.
inline Cardinal srcAlphaWeight(Cardinal a, Cardinal col) {
  return (a * (col >> 24) * 32897u) >> 23;
}

// The packed lerp for 0 < w < 255; keeps the destination alpha.
inline void packedLerp(psBGRA dst, Cardinal col, Cardinal w) {
  const Cardinal d = dst->word();
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i vd = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Integer(d)), zero);
  const __m128i vc = _mm_unpacklo_epi8(_mm_cvtsi32_si128(Integer(col)), zero);
  // c*w + d*(255-w) <= 65025 fits an unsigned 16-bit lane; mulhi by 0x8081 then >>7 is
  // (x*32897)>>23.
  const __m128i x = _mm_add_epi16(_mm_mullo_epi16(vc, _mm_set1_epi16(SmallInt(w))),
                                  _mm_mullo_epi16(vd, _mm_set1_epi16(SmallInt(255 - w))));
  const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(SmallInt(0x8081))), 7);
  const Cardinal r = Cardinal(_mm_cvtsi128_si32(_mm_packus_epi16(q, zero)));
#else
  // Without SSE2: B and R share one 32-bit word as two 16-bit lanes, G goes alone.
  const Cardinal iw = 255 - w;
  const Cardinal br = (col & 0x00FF00FFu) * w + (d & 0x00FF00FFu) * iw;
  const Cardinal g = ((col >> 8) & 0xFFu) * w + ((d >> 8) & 0xFFu) * iw;
  const Cardinal r = (((br & 0xFFFFu) * 32897u) >> 23) | (((g * 32897u) >> 23) << 8) |
                     ((((br >> 16) * 32897u) >> 23) << 16);
#endif
  dst->setWord((r & kColourMask) | (d & kAlphaMask));
}

inline void storeColour(psBGRA dst, Cardinal col) {
  dst->setWord((col & kColourMask) | (dst->word() & kAlphaMask));
}

}  // namespace

constexpr SByteTable256 mulTable = makeMulTable();
constexpr SByteTable256 mulFactorTable = makeMulFactorTable();

void buildPutTables() {}

Byte lerpByteInPlace(PByte p, Cardinal v, Cardinal w) {
  *p = Byte(((v * w + Cardinal(*p) * (255u - w)) * 32897u) >> 23);
  return *p;
}

void putPixelStd(psBGRA dst, Cardinal col, Cardinal a) {
  if (a == 0) return;
  if (a == 255) {
    storeColour(dst, col);
    return;
  }
  const Cardinal ia = 255u - a;
  dst->b = Byte(((Cardinal(col & 0xFF) * a + Cardinal(dst->b) * ia) * 32897u) >> 23);
  dst->g = Byte(((Cardinal((col >> 8) & 0xFF) * a + Cardinal(dst->g) * ia) * 32897u) >> 23);
  dst->r = Byte(((Cardinal((col >> 16) & 0xFF) * a + Cardinal(dst->r) * ia) * 32897u) >> 23);
}

void putPixelStdSSE(psBGRA dst, Cardinal col, Cardinal a) {
  const Cardinal w = a & 0xFFu;
  if (w == 0) return;
  if (w == 255) {
    storeColour(dst, col);
    return;
  }
  packedLerp(dst, col, w);
}

void putPixelStdAlphaSSE(psBGRA dst, Cardinal col, Cardinal a) {
  const Integer w = Integer(a) * Integer(col >> 24);
  if (w < 255) return;
  if (w == 65025) {
    storeColour(dst, col);
    return;
  }
  packedLerp(dst, col, (Cardinal(w) * 32897u) >> 23);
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
    const Cardinal na = da + (((255u - da) * b * 32897u) >> 23);
    dst->a = Byte(na);
    putPixelStd(dst, col, b * 255u / na);
  } else {
    putPixelStd(dst, col, b);
  }
}

void blendPixelAlphaOverBySrcAlpha(psBGRA dst, Cardinal col, Cardinal a) {
  blendPixelAlphaOver(dst, col, srcAlphaWeight(a, col));
}

void putByteCopy(PByte dst, Byte v) { *dst = v; }
void putByteInvert(PByte dst, Byte v) { *dst = Byte(255 - v); }
void putByteMax(PByte dst, Byte v) {
  if (v > *dst) *dst = v;
}
void putByteMul(PByte dst, Byte v) { *dst = Byte(mul255(v, *dst)); }

}  // namespace vg
