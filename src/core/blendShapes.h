// The two shapes the mode kernels share: a blit (blend colour, then the packed normal put)
// and a mix (weight 0, transparent and opaque shortcuts, then the union-alpha formula).
// Only the kernel sources include this.
#pragma once

#include "core/pixelPut.h"
#include "core/types.h"

namespace vg::blend_detail {

using fptrByteBlend = Cardinal (*)(Cardinal d, Cardinal s);
// Blend colour of a whole pixel: (destination word, source word) -> colour word.
using fptrColourBlend = Cardinal (*)(Cardinal d, Cardinal s);

// Applies a byte blend to B, G and R; the alpha byte of the result is 0.
template <fptrByteBlend B>
inline Cardinal blendChannels(Cardinal d, Cardinal s) {
  return B(d & 0xFF, s & 0xFF) | (B((d >> 8) & 0xFF, (s >> 8) & 0xFF) << 8) |
         (B((d >> 16) & 0xFF, (s >> 16) & 0xFF) << 16);
}

template <fptrColourBlend T>
inline void bltShape(psBGRA dst, Cardinal col, Cardinal a) {
  if ((a & 0xFF) == 0) return;  // the normal put does nothing at weight 0
  putPixelStdSSE(dst, T(dst->word(), col), a);
}

template <fptrColourBlend T, fptrPixelPut4core Blt>
inline void mixShape(psBGRA dst, Cardinal col, Cardinal a) {
  if (a == 0) return;
  const Cardinal dA = dst->a;
  if (dA == 0) {
    dst->setWord((col & 0x00FFFFFFu) | ((a & 0xFF) << 24));
    return;
  }
  if (dA == 255) {
    Blt(dst, col, a);
    return;
  }
  // Where the destination is thin the source shows unchanged: move the blend towards it.
  sBGRA t = sBGRA::fromWord(T(dst->word(), col));
  putPixelStdSSE(&t, col, 255 - dA);
  const Cardinal outA = a + dA - mul255(dA, a);
  const Cardinal ia = 255 - a;
  dst->b = Byte((mul255(dst->b, dA) * ia + Cardinal(t.b) * a) / outA);
  dst->g = Byte((mul255(dst->g, dA) * ia + Cardinal(t.g) * a) / outA);
  dst->r = Byte((mul255(dst->r, dA) * ia + Cardinal(t.r) * a) / outA);
  dst->a = Byte(outA);
}

}  // namespace vg::blend_detail
