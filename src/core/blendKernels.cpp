// Blit and mix kernels of the separable, normal, multiply/add/subtract and pass-through modes.
#include "core/blendKernels.h"

#include <algorithm>
#include <cstdlib>

#include "core/blendShapes.h"
#include "core/blendTable.h"
#include "core/pixelPut.h"

namespace vg {

using namespace blend_detail;

namespace {

// ---- Blend results B(d, s) of the blits (d destination, s source) ----

Cardinal bScr(Cardinal d, Cardinal s) { return div255(65025u - (255 - d) * (255 - s)); }

// The destination picks the branch, which keeps 2ds within the byte range: d = 64, s = 128 gives
// 16384 / 255, about 64. A bright d uses the screen form instead.
Cardinal bOvly(Cardinal d, Cardinal s) {
  if (d >= 128) return div255(65025u - 2 * (255 - d) * (255 - s));
  return div255(2 * d * s);
}

// 65794 = 2 * 32897: not the exact 2ds/255 for large products, and kept that way.
Cardinal bHardLight(Cardinal d, Cardinal s) {
  // The largest product, 255 * 255 * 65794, still fits 32 unsigned bits. For d = 128, s = 192 p is
  // 192 and the result 640 - 255 - 192 = 193.
  const Cardinal p = (d * s * 65794u) >> 23;
  if (s >= 128) return Cardinal(2 * Integer(d + s) - 255 - Integer(p));
  return p;
}

// The source picks the table row and the destination the column, the reverse of the argument
// order.
Cardinal bSoftLight(Cardinal d, Cardinal s) { return softLightTable()[s][d]; }
Cardinal bDif(Cardinal d, Cardinal s) { return Cardinal(std::abs(Integer(d) - Integer(s))); }
Cardinal bExclusion(Cardinal d, Cardinal s) { return d + s - div255(2 * d * s); }
Cardinal bDark(Cardinal d, Cardinal s) { return std::min(d, s); }
Cardinal bLight(Cardinal d, Cardinal s) { return std::max(d, s); }
// The test comes first because an unsigned difference below 0 would wrap.
Cardinal bSub(Cardinal d, Cardinal s) { return d > s ? d - s : 0; }

// Lifts a byte function to a whole colour word, the form the blit and mix shapes take as template
// argument.
template <fptrByteBlend B>
Cardinal colourOf(Cardinal d, Cardinal s) {
  return blendChannels<B>(d, s);
}

inline Cardinal inverted(Cardinal col) { return col ^ 0x00FFFFFFu; }

}  // namespace

// ---- Per-channel byte functions shared with the brush puts ----

Cardinal blendByteBurn(Cardinal d, Cardinal s) {
  // Settles the zero divisor: white stays white, anything else turns black.
  if (s == 0) return d == 255 ? 255 : 0;
  const Cardinal q = (255 - d) * 255 / s;
  // For d = 200, s = 100 q is 140 and the result 115. Larger quotients end at 0 before the
  // subtraction could wrap.
  return q > 254 ? 0 : 255 - q;
}

Cardinal blendByteDodge(Cardinal d, Cardinal s) {
  // Settles the zero divisor: black stays black, anything else turns white.
  if (s == 255) return d != 0 ? 255 : 0;
  const Cardinal q = d * 255 / (255 - s);
  return q > 254 ? 255 : q;
}

Cardinal blendByteVividLight(Cardinal d, Cardinal s) {
  // Unlike dodge, a full source gives 255 even over black; likewise a source of 0 gives 0 even
  // over white, where burn keeps 255.
  if (s == 255) return 255;
  // Half the dodge quotient for bright sources, half the burn quotient for dark ones. With d =
  // 200, s = 100 the latter is 140 / 2 = 70, giving 185.
  if (s >= 128) return std::min<Cardinal>(255, (d * 255 / (255 - s)) >> 1);
  if (s == 0) return 0;
  return 255 - std::min<Cardinal>(255, ((255 - d) * 255 / s) >> 1);
}

Cardinal blendByteLinearLight(Cardinal d, Cardinal s) {
  // A source of 128 is neutral: d = 100 gives 356 - 256 = 100. The test precedes the subtraction
  // because the values are unsigned.
  const Cardinal e = 2 * s + d;
  return e <= 256 ? 0 : std::min<Cardinal>(255, e - 256);
}

Cardinal blendBytePinLight(Cardinal d, Cardinal s) {
  // Limits d to the range 2s - 255 to 2s. For s = 200 that starts at 145, so d = 100 becomes 145.
  // Signed, since the lower end is negative for s below 128.
  const Integer s2 = 2 * Integer(s);
  return Cardinal(std::min(s2, std::max(s2 - 255, Integer(d))));
}

// ---- Separable blits and mixes ----

#define VG_SEPARABLE_MODE(Name, B)                            \
  void bltPixel##Name(psBGRA dst, Cardinal col, Cardinal a) { \
    bltShape<colourOf<B>>(dst, col, a);                       \
  }                                                           \
  void mixPixel##Name(psBGRA dst, Cardinal col, Cardinal a) { \
    mixShape<colourOf<B>, bltPixel##Name>(dst, col, a);       \
  }

// Each line defines a blit and a mix. The mix shape gets both the colour function and the blit of
// the same mode, so the two must stay paired.
VG_SEPARABLE_MODE(Scr, bScr)
VG_SEPARABLE_MODE(Ovly, bOvly)
VG_SEPARABLE_MODE(HardLight, bHardLight)
VG_SEPARABLE_MODE(SoftLight, bSoftLight)
VG_SEPARABLE_MODE(Dif, bDif)
VG_SEPARABLE_MODE(Exclusion, bExclusion)
VG_SEPARABLE_MODE(Dark, bDark)
VG_SEPARABLE_MODE(Light, bLight)
VG_SEPARABLE_MODE(Burn, blendByteBurn)
VG_SEPARABLE_MODE(Dodge, blendByteDodge)
VG_SEPARABLE_MODE(LinearLight, blendByteLinearLight)
VG_SEPARABLE_MODE(VividLight, blendByteVividLight)
VG_SEPARABLE_MODE(PinLight, blendBytePinLight)

#undef VG_SEPARABLE_MODE

// ---- Multiply, add, subtract ----

void bltPixelMul(psBGRA dst, Cardinal col, Cardinal a) {
  const Cardinal w = a & 0xFF;
  if (w == 0) return;
  auto ch = [w](Byte& d, Cardinal s) {
    // The weight fades the darkening, not the result: black at weight 51 leaves 204 / 255 of d, so
    // 100 becomes 80. Alpha is not touched.
    d = Byte(w == 255 ? mul255(s, d) : mul255(d, 255 - mul255(w, 255 - s)));
  };
  ch(dst->b, col & 0xFF);
  ch(dst->g, (col >> 8) & 0xFF);
  ch(dst->r, (col >> 16) & 0xFF);
}

void bltPixelAdd(psBGRA dst, Cardinal col, Cardinal a) {
  const Cardinal w = a & 0xFF;
  if (w == 0) return;
  auto ch = [w](Byte& d, Cardinal s) {
    // The source is scaled before it is added: d = 200, s = 100 at weight 51 gives 220, at full
    // weight 255 after the limit.
    d = Byte(std::min<Cardinal>(255, d + (w == 255 ? s : mul255(s, w))));
  };
  ch(dst->b, col & 0xFF);
  ch(dst->g, (col >> 8) & 0xFF);
  ch(dst->r, (col >> 16) & 0xFF);
}

void bltPixelSub(psBGRA dst, Cardinal col, Cardinal a) {
  const Cardinal w = a & 0xFF;
  if (w == 0) return;
  auto ch = [w](Byte& d, Cardinal s) { d = Byte(bSub(d, w == 255 ? s : mul255(s, w))); };
  ch(dst->b, col & 0xFF);
  ch(dst->g, (col >> 8) & 0xFF);
  ch(dst->r, (col >> 16) & 0xFF);
}

namespace {

// Steps 1 to 3 of the mix shape; true when they settled the pixel.
inline bool mixShortcuts(psBGRA dst, Cardinal col, Cardinal a, fptrPixelPut4core blt) {
  // Weight 0 is tested first so that a transparent pixel is not overwritten. When false is
  // returned, a and the destination alpha are both nonzero, so the callers' union alpha can serve
  // as divisor.
  if (a == 0) return true;
  const Cardinal dA = dst->a;
  if (dA == 0) {
    dst->setWord((col & 0x00FFFFFFu) | ((a & 0xFF) << 24));
    return true;
  }
  if (dA == 255) {
    blt(dst, col, a);
    return true;
  }
  return false;
}

}  // namespace

void mixPixelMul(psBGRA dst, Cardinal col, Cardinal a) {
  if (mixShortcuts(dst, col, a, bltPixelMul)) return;
  const Cardinal dA = dst->a;
  // The share covered by both layers. Only there do the colours multiply; elsewhere each keeps its
  // own. With a = 51 and dA = 100, f is 20 and outA 131; black over 255 gives 20400 / 131, about
  // 156.
  const Cardinal f = mul255(a, dA);
  const Cardinal outA = a + dA - f;
  auto ch = [&](Byte& d, Cardinal s) {
    // Never below 0: d*dA + s*a >= f*(d + s - d*s/255) for byte operands.
    const Cardinal x = d * dA + s * a - f * (d + s - mul255(d, s));
    d = Byte(divByAlpha(x, outA));
  };
  ch(dst->b, col & 0xFF);
  ch(dst->g, (col >> 8) & 0xFF);
  ch(dst->r, (col >> 16) & 0xFF);
  dst->a = Byte(outA);
}

void mixPixelAdd(psBGRA dst, Cardinal col, Cardinal a) {
  if (mixShortcuts(dst, col, a, bltPixelAdd)) return;
  const Cardinal dA = dst->a;
  const Cardinal outA = a + dA - mul255(dA, a);
  auto ch = [&](Byte& d, Cardinal s) {
    // The overlap is counted for both colours, so the quotient can pass 255: two 255 channels with
    // a = 51 and dA = 100 give 38505 / 131 = 293, cut to 255.
    const Cardinal q = (d * dA + s * a) / outA;
    d = Byte(q >= 255 ? 255 : q);
  };
  ch(dst->b, col & 0xFF);
  ch(dst->g, (col >> 8) & 0xFF);
  ch(dst->r, (col >> 16) & 0xFF);
  dst->a = Byte(outA);
}

void mixPixelSub(psBGRA dst, Cardinal col, Cardinal a) {
  // Paired by hand, because the subtract blit scales the source itself instead of using the common
  // blit shape.
  mixShape<colourOf<bSub>, bltPixelSub>(dst, col, a);
}

// ---- Subtract-negative: subtract with the inverted source colour ----

void bltPixelSubNeg(psBGRA dst, Cardinal col, Cardinal a) { bltPixelSub(dst, inverted(col), a); }

void mixPixelSubNeg(psBGRA dst, Cardinal col, Cardinal a) {
  if (a == 0) return;
  // Has to come before the call below, which receives the inverted colour and would store that in
  // an empty pixel.
  if (dst->a == 0) {  // the source as it is, not inverted
    dst->setWord((col & 0x00FFFFFFu) | ((a & 0xFF) << 24));
    return;
  }
  mixPixelSub(dst, inverted(col), a);
}

// ---- Normal ----

void bltPixelStd(psBGRA dst, Cardinal col, Cardinal a) { putPixelStdSSE(dst, col, a); }

void mixPixelStd(psBGRA dst, Cardinal col, Cardinal a) {
  if (a == 0) return;
  const Cardinal dA = dst->a;
  if (a == 255 || dA == 0) {
    dst->setWord((col & 0x00FFFFFFu) | ((a & 0xFF) << 24));
    return;
  }
  if (dA == 255) {
    bltPixelStd(dst, col, a);
    return;
  }
  // What the source leaves of the destination: dA = 100 and a = 51 give 80, and outA is 131, the
  // sum of both weights. Channel 200 under 100 becomes 21100 / 131, about 161.
  const Cardinal h = mul255(dA, 255 - a);
  const Cardinal outA = a + dA - mul255(dA, a);
  dst->b = Byte(divByAlpha(dst->b * h + (col & 0xFF) * a, outA));
  dst->g = Byte(divByAlpha(dst->g * h + ((col >> 8) & 0xFF) * a, outA));
  dst->r = Byte(divByAlpha(dst->r * h + ((col >> 16) & 0xFF) * a, outA));
  dst->a = Byte(outA);
}

// ---- Pass-through ----

namespace {

// Steps 1 to 3 shared by the current and the older pass-through mix.
inline bool passThroughShortcuts(psBGRA dst, Cardinal col, Cardinal a) {
  const Cardinal sA = col >> 24;
  if (a == 0 || sA == 0) return true;
  // Full opacity replaces the pixel, alpha included, even if the source is translucent.
  if (a == 255 || dst->a == 0) {  // before the opaque test: the source alpha is kept
    dst->setWord(col);
    dst->a = Byte(mul255(sA, a));
    return true;
  }
  if (dst->a == 255) {
    bltPixelStd(dst, col, a);
    return true;
  }
  return false;
}

}  // namespace

void mixPixelPassThrough(psBGRA dst, Cardinal col, Cardinal a) {
  if (passThroughShortcuts(dst, col, a)) return;
  // Linear interpolation of premultiplied values.
  const Cardinal sA = mul255(col >> 24, a);
  // The alphas are interpolated, not united: with both alphas 100 and a = 51, the parts are 20 and
  // 80 and n stays 100.
  const Cardinal dA = mul255(dst->a, 255 - a);
  const Cardinal n = sA + dA;
  dst->b = Byte(divByAlpha(dst->b * dA + (col & 0xFF) * sA, n));
  dst->g = Byte(divByAlpha(dst->g * dA + ((col >> 8) & 0xFF) * sA, n));
  dst->r = Byte(divByAlpha(dst->r * dA + ((col >> 16) & 0xFF) * sA, n));
  dst->a = Byte(n);
}

void mixPixelPassThroughOld(psBGRA dst, Cardinal col, Cardinal a) {
  if (passThroughShortcuts(dst, col, a)) return;
  const Cardinal ia = 255 - a;
  // The weights add up to 255: 100 and 200 at a = 51 give 30600 / 255 = 120. Neither alpha weights
  // the colour, so a faint pixel's colour counts as much as an opaque one's.
  auto ch = [&](Byte& x, Cardinal y) { x = Byte(div255(x * ia + y * a)); };
  ch(dst->b, col & 0xFF);
  ch(dst->g, (col >> 8) & 0xFF);
  ch(dst->r, (col >> 16) & 0xFF);
  ch(dst->a, col >> 24);
}

}  // namespace vg
