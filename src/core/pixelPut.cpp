#include "core/pixelPut.h"

#include "core/vtcBlendRows.h"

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

void putByteCopy(PByte dst, Byte v) { *dst = v; }
void putByteInvert(PByte dst, Byte v) { *dst = Byte(255 - v); }
void putByteMax(PByte dst, Byte v) {
  if (v > *dst) *dst = v;
}
void putByteMul(PByte dst, Byte v) { *dst = Byte(mul255(v, *dst)); }

}  // namespace vg
