/*
 * Blends one source pixel into a destination pixel with a separate formula for each group of layer
 * modes, and ties every mode to its kernel in a table indexed by mode. The kernels weight the
 * source alpha by a, form a union alpha, then divide a weighted colour sum by it, so a zero union
 * has to leave before the division. Channel results pass through one clamping helper before they
 * are stored.
 */
#include "core/mergeKernels.h"

#include <algorithm>
#include <cstdlib>

#include "core/pixelPut.h"

namespace vg {

namespace {

inline Byte clampByte(Integer v) { return Byte(std::clamp(v, 0, 255)); }

// Common start of the own-formula merges: f destination alpha, g weighted source alpha,
// h their product, n the union alpha, written at once. False when n = 0 (nothing more).
struct MergeAlphas {
  Integer f, g, h, n;
};

inline bool mergeStart(psBGRA dst, Cardinal col, Cardinal a, MergeAlphas& m) {
  // Read before dst->a is replaced below; the channel formulas still weight the old colour by this
  // value.
  m.f = dst->a;
  m.g = Integer(mul255(col >> 24, a));
  m.h = Integer(mul255(Cardinal(m.f), Cardinal(m.g)));
  m.n = m.g + m.f - m.h;
  dst->a = Byte(m.n);
  return m.n != 0;
}

// f may return values outside 0..255; clampByte brings them back before the store. Alpha is not
// touched here, so each kernel writes it itself.
template <class F>
inline void eachChannel(psBGRA dst, Cardinal col, F f) {
  dst->b = clampByte(f(Integer(dst->b), Integer(col & 0xFF)));
  dst->g = clampByte(f(Integer(dst->g), Integer((col >> 8) & 0xFF)));
  dst->r = clampByte(f(Integer(dst->r), Integer((col >> 16) & 0xFF)));
}

}  // namespace

void mergePixelMul(psBGRA dst, Cardinal col, Cardinal a) {
  // Here f is the source weight and g the destination alpha, the reverse of MergeAlphas.
  const Integer f = Integer(srcAlphaWeight(a, col));
  const Integer g = dst->a;
  const Integer h = Integer(mul255(Cardinal(f), Cardinal(g)));
  const Integer n = f + g - h;
  dst->a = Byte(n);
  // The zero alpha is already stored; leaving here keeps n = 0 out of the division.
  if (n < 1) return;
  eachChannel(dst, col, [&](Integer d, Integer s) {
    return (d * g + f * s - h * (d + s - Integer(mul255(Cardinal(d), Cardinal(s))))) / n;
  });
}

void mergePixelAdd(psBGRA dst, Cardinal col, Cardinal a) {
  // 255 * 255 * 32897 still fits 32 bits, and the shift by 23 then divides by 255: a = 128 with
  // source alpha 255 gives f = 128.
  const Cardinal w = a * (col >> 24) * 32897u;
  const Integer f = Integer(w >> 23);
  const Integer g = dst->a;
  const Integer h = Integer(mul255(Cardinal(f), Cardinal(g)));
  if (f + g == h) return;
  Integer n = f + g - h;
  // With both alphas present the colours are summed over 255 and the result is opaque.
  if (g != 0 && w > 0x7FFFFFu) n = 255;
  // With d = 200, s = 100 and both alphas 128, (25600 + 12800) / 255 gives 150.
  eachChannel(dst, col, [&](Integer d, Integer s) { return (g * d + f * s) / n; });
  dst->a = Byte(n);
}

void mergePixelScr(psBGRA dst, Cardinal col, Cardinal a) {
  MergeAlphas m;
  if (!mergeStart(dst, col, a, m)) return;
  eachChannel(dst, col, [&](Integer d, Integer s) {
    return (m.f * d + m.g * s - m.h * Integer(mul255(Cardinal(d), Cardinal(s)))) / m.n;
  });
}

void mergePixelDif(psBGRA dst, Cardinal col, Cardinal a) {
  MergeAlphas m;
  if (!mergeStart(dst, col, a, m)) return;
  eachChannel(dst, col, [&](Integer d, Integer s) {
    const Integer l = m.f * d;
    // With everything opaque, d = 200 and s = 50 give l = 51000, a distance of 38250 and a result
    // of 150.
    return ((255 - m.g) * l + m.g * std::abs(255 * s - l)) / (255 * m.n);
  });
}

void mergePixelDark(psBGRA dst, Cardinal col, Cardinal a) {
  MergeAlphas m;
  if (!mergeStart(dst, col, a, m)) return;
  eachChannel(dst, col, [&](Integer d, Integer s) {
    const Integer over = 65025 - 255 * m.f + m.f * d;  // the destination over white, times 255
    return (over * (255 - m.g) + m.g * std::min(255 * s, over)) / (255 * m.n);
  });
}

void mergePixelLight(psBGRA dst, Cardinal col, Cardinal a) {
  MergeAlphas m;
  if (!mergeStart(dst, col, a, m)) return;
  eachChannel(dst, col, [&](Integer d, Integer s) {
    const Integer l = m.f * d;
    // Over a destination of alpha 0, l is 0 and n equals g, so the result is s itself.
    return (l * (255 - m.g) + m.g * std::max(l, 255 * s)) / (255 * m.n);
  });
}

// clang-format off
const std::array<fptrPixelPut4core, LM_MAX_NUM> layerMergePutTable = {
    mergePixelMul,                  // LM_MUL
    mergePixelAdd,                  // LM_ADD
    mergePixelAdd,                  // LM_SUB
    blendPixelAlphaOverBySrcAlpha,  // LM_STD
    mergePixelScr,                  // LM_SCR
    mergePixelOvly,                 // LM_OVLY
    mergePixelHardLight,            // LM_HARDLIGHT
    mergePixelSoftLight,            // LM_SOFTLIGHT
    mergePixelDif,                  // LM_DIF
    mergePixelExclusion,            // LM_EXCLUSION
    mergePixelDark,                 // LM_DARK
    mergePixelLight,                // LM_LIGHT
    mergePixelBurn,                 // LM_BURN
    mergePixelDodge,                // LM_DODGE
    mergePixelHue,                  // LM_HUE
    mergePixelSaturation,           // LM_SATURATION
    mergePixelColor,                // LM_COLOR
    mergePixelLuminosity,           // LM_LUMINOSITY
    mergePixelSubNeg,               // LM_SUBNEG
    mergePixelLinearLight,          // LM_LINEARLIGHT
    mergePixelVividLight,           // LM_VIVIDLIGHT
    mergePixelPinLight,             // LM_PINLIGHT
    blendPixelAlphaOverBySrcAlpha,  // LM_PASSTHROUGH
};
// clang-format on

}  // namespace vg
