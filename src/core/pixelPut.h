// Byte arithmetic and the elementary 32-bit and 8-bit pixel puts.
// Every kernel is bit-exact: stored documents and recordings are re-rendered through them.
#pragma once

#include "core/types.h"

namespace vg {

// The fixed-point division (x*32897) >> 23 in 32-bit unsigned arithmetic (the product wraps,
// as in mul255); equals x/255 for x up to 65535, rounded down.
constexpr Cardinal div255(Cardinal x) { return (x * 32897u) >> 23; }

// a weighted w/255 against b.
constexpr Cardinal lerp255(Cardinal a, Cardinal b, Cardinal w) {
  return div255(a * w + b * (255u - w));
}

// Weight of the alpha-aware puts: a * col alpha / 255 in 32-bit unsigned arithmetic (a is not
// masked to a byte).
constexpr Cardinal srcAlphaWeight(Cardinal a, Cardinal col) { return div255(a * (col >> 24)); }

// Stores and returns the byte at p moved towards v by w/255.
Byte lerpByteInPlace(PByte p, Cardinal v, Cardinal w);

// mulTable[i][j] = i*j div 255; mulFactorTable[i][j] = 255 - (255-j)*i div 255, the
// multiply factor of colour j at weight i. Built at compile time, so usable at any time.
struct SByteTable256 {
  Byte v[256][256];
  constexpr const Byte* operator[](Cardinal i) const { return v[i]; }
};
extern const SByteTable256 mulTable;
extern const SByteTable256 mulFactorTable;
// The module's start-up step. Both tables are compile-time constants, so there is nothing left
// to fill; start-up code may still call it in its place in the initialisation order.
void buildPutTables();

// --- 32-bit puts (fptrPixelPut4core); only putPixelCopy touches the destination alpha ---

// Normal put, scalar reference: the whole weight is compared with 0 and 255.
void putPixelStd(psBGRA dst, Cardinal col, Cardinal a);
// putPixelStd written out here, for loops that inline it.
inline void putPixelStdInline(psBGRA dst, Cardinal col, Cardinal a) {
  if (a == 0) return;
  if (a == 255) {
    dst->setWord((col & 0x00FFFFFFu) | (dst->word() & 0xFF000000u));
    return;
  }
  dst->b = Byte(lerp255(col & 0xFF, dst->b, a));
  dst->g = Byte(lerp255((col >> 8) & 0xFF, dst->g, a));
  dst->r = Byte(lerp255((col >> 16) & 0xFF, dst->r, a));
}
// Normal put in packed 16-bit lanes; uses the low byte of the weight. Same bytes as putPixelStd.
void putPixelStdSSE(psBGRA dst, Cardinal col, Cardinal a);
// putPixelStdSSE at weight mul255(a, col alpha).
void putPixelStdAlphaSSE(psBGRA dst, Cardinal col, Cardinal a);
// Stores the whole word, alpha included.
void putPixelCopy(psBGRA dst, Cardinal col, Cardinal a);
// d := mul255(d, 255 - mul255(a, 255 - c)), through the two tables.
void putPixelMul(psBGRA dst, Cardinal col, Cardinal a);
// d := min(255, d + mul255(a, c)).
void putPixelAdd(psBGRA dst, Cardinal col, Cardinal a);
// d := max(0, d - mul255(a, c)).
void putPixelSub(psBGRA dst, Cardinal col, Cardinal a);

// The brush engine's alpha-aware puts: the weight is a * col alpha / 255 (not masked to a byte).
void putPixelMulA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelAddA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelSubA(psBGRA dst, Cardinal col, Cardinal a);
// putPixelStd at weight (b and 0xFF) * col alpha / 255.
void blendPixelBySourceAlpha(psBGRA dst, Cardinal col, Cardinal b);
// Paints col over the pixel with weight b and raises the pixel's alpha as an "over" union.
void blendPixelAlphaOver(psBGRA dst, Cardinal col, Cardinal b);
// blendPixelAlphaOver with the colour's own alpha scaled by a.
void blendPixelAlphaOverBySrcAlpha(psBGRA dst, Cardinal col, Cardinal a);
// blendPixelAlphaOver of the n pixels at dst with colour col, pixel k with weight w[k]: the
// reference one pixel at a time, and four pixels at a time (the same bytes).
void blendPixelAlphaOverWeightsRef(psBGRA dst, Cardinal col, const Byte* w, Integer n);
void blendPixelAlphaOverWeights(psBGRA dst, Cardinal col, const Byte* w, Integer n);

// --- 8-bit puts of channels (fptrMixPixel1) ---
void putByteCopy(PByte dst, Byte v);
void putByteInvert(PByte dst, Byte v);
void putByteMax(PByte dst, Byte v);
void putByteMul(PByte dst, Byte v);

}  // namespace vg
