// The hue-based modes: blit and mix kernels in the floating-point hue-chroma-luma model, and
// the integer chroma-and-luma colour functions of their brush puts.
#include <algorithm>
#include <cmath>

#include "core/blendKernels.h"
#include "core/blendShapes.h"
#include "core/colorConv.h"

namespace vg {

using namespace blend_detail;

namespace {

// Recombines the hue, chroma and luma of a destination and a source colour, in two families that
// both start from these measures. The t functions rebuild a colour through hcyToBgr and are handed
// as template arguments to the blit and mix shapes. The blendRGB functions stay in integers: they
// pass one colour, with the chroma and luma to give it, to setChromaLuma. A grey colour has no
// hue, so hue() is asked only after grey() has answered false.
struct Measures {
  Cardinal r, g, b;
  Cardinal mx, mn;
  bool grey() const { return mx == mn; }
  Cardinal chroma() const { return mx - mn; }
  Cardinal luma() const { return calcLumaRGB(r, g, b); }
  Cardinal hue() const { return Cardinal(calcHue(r, g, b)); }
};

inline Measures measure(Cardinal w) {
  Measures m{(w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, 0, 0};
  m.mx = std::max({m.r, m.g, m.b});
  m.mn = std::min({m.r, m.g, m.b});
  return m;
}

inline Cardinal grey(Cardinal v) { return v | (v << 8) | (v << 16); }

// hcyToBgr fills its bytes in the order B, G, R; the packed word has alpha byte 0.
inline Cardinal hcy(Cardinal h, Cardinal c, Cardinal y) {
  Byte bgr[3];
  hcyToBgr(sHCY{h, c, y}, bgr);
  return Cardinal(bgr[0]) | (Cardinal(bgr[1]) << 8) | (Cardinal(bgr[2]) << 16);
}

// Blend colours t(d, s) of the blits and mixes.
Cardinal tHue(Cardinal d, Cardinal s) {
  const Measures md = measure(d), ms = measure(s);
  if (ms.grey()) return grey(md.luma());
  return hcy(ms.hue(), md.chroma(), md.luma());
}

// A grey destination has no hue to keep: the mix keeps the destination colour itself.
Cardinal tSaturation(Cardinal d, Cardinal s) {
  const Measures md = measure(d), ms = measure(s);
  if (md.grey()) return d;
  return hcy(md.hue(), ms.chroma(), md.luma());
}

// Unlike tSaturation, a grey destination is given hue 0 and so takes on a red tint as strong as
// the source's chroma.
Cardinal tSaturationOld(Cardinal d, Cardinal s) {
  const Measures md = measure(d), ms = measure(s);
  return hcy(md.grey() ? 0 : md.hue(), ms.chroma(), md.luma());
}

Cardinal tColor(Cardinal d, Cardinal s) {
  const Measures md = measure(d), ms = measure(s);
  return hcy(ms.grey() ? 0 : ms.hue(), ms.chroma(), md.luma());
}

// Hue 0 for a grey destination is only a placeholder that keeps calcHue from dividing by 0: the
// chroma passed is 0 too.
Cardinal tLuminosity(Cardinal d, Cardinal s) {
  const Measures md = measure(d), ms = measure(s);
  return hcy(md.grey() ? 0 : md.hue(), md.chroma(), ms.luma());
}

}  // namespace

// Hue in whole degrees, 0..359. The colour must not be grey, as D would be 0.
Integer calcHue(Cardinal r, Cardinal g, Cardinal b) {
  const Integer R = Integer(r), G = Integer(g), B = Integer(b);
  const Integer mx = std::max({R, G, B}), mn = std::min({R, G, B});
  const double D = double(mx - mn);
  Integer h;
  if (mx == R)
    h = Integer(nearestWhole(double((G - B) * 60) / D));
  else if (mx == G)
    h = Integer(nearestWhole(double((B - R) * 60) / D)) + 120;
  else
    h = Integer(nearestWhole(double((R - G) * 60) / D)) + 240;
  // Only the red sector can go negative: 255, 0, 128 gives -30, hence 330. Rounding comes before
  // the wrap, so 360 never results.
  if (h < 0) h += 360;
  return h;
}

void bltPixelHue(psBGRA dst, Cardinal col, Cardinal a) { bltShape<tHue>(dst, col, a); }

void bltPixelSaturation(psBGRA dst, Cardinal col, Cardinal a) {
  if (measure(dst->word()).grey()) return;  // nothing at all, not even a put
  bltShape<tSaturation>(dst, col, a);
}

void bltPixelColor(psBGRA dst, Cardinal col, Cardinal a) { bltShape<tColor>(dst, col, a); }
void bltPixelLuminosity(psBGRA dst, Cardinal col, Cardinal a) {
  bltShape<tLuminosity>(dst, col, a);
}
// Has no early return for grey, so grey destinations reach the shape and are tinted.
void bltPixelSaturationOld(psBGRA dst, Cardinal col, Cardinal a) {
  bltShape<tSaturationOld>(dst, col, a);
}

// Each mix names its blend colour and the blit of the same mode; the two must be changed together.
void mixPixelHue(psBGRA dst, Cardinal col, Cardinal a) { mixShape<tHue, bltPixelHue>(dst, col, a); }
void mixPixelSaturation(psBGRA dst, Cardinal col, Cardinal a) {
  mixShape<tSaturation, bltPixelSaturation>(dst, col, a);
}
void mixPixelColor(psBGRA dst, Cardinal col, Cardinal a) {
  mixShape<tColor, bltPixelColor>(dst, col, a);
}
void mixPixelLuminosity(psBGRA dst, Cardinal col, Cardinal a) {
  mixShape<tLuminosity, bltPixelLuminosity>(dst, col, a);
}
void mixPixelSaturationOld(psBGRA dst, Cardinal col, Cardinal a) {
  mixShape<tSaturationOld, bltPixelSaturationOld>(dst, col, a);
}

// ---- Integer chroma-and-luma setter of the brush puts ----

Cardinal setChromaLuma(Cardinal col, Integer sat, Integer lum) {
  const Integer R = Integer((col >> 16) & 0xFF), G = Integer((col >> 8) & 0xFF),
                B = Integer(col & 0xFF);
  const Integer mn = std::min({R, G, B}), mx = std::max({R, G, B});
  const Cardinal alpha = col & 0xFF000000u;
  // Also keeps the divisions by mx - mn below from dividing by 0.
  if (sat == 0 || mx == mn) {
    const Cardinal v = Cardinal(lum) & 0xFF;
    return alpha | grey(v);
  }
  // Stretches the spread to sat with the smallest channel at 0: 200, 100, 50 with sat 75 becomes
  // 75, 25, 0, whose luma y is 37.
  Integer x[3] = {(R - mn) * sat / (mx - mn), (G - mn) * sat / (mx - mn),
                  (B - mn) * sat / (mx - mn)};
  const Integer y = Integer(Cardinal(x[0] * 19595 + x[1] * 38469 + x[2] * 7472) >> 16);
  const Integer diff = lum - y;
  // Continuing with lum 100, diff is 63 and 200 + 63 passes 255: u is 125, 175, 200, v is 162, and
  // the result 136, 88, 64 has luma 99.
  if (mx + diff > 255) {
    // Too bright to shift: scale the distances from the unscaled maximum towards white.
    const Integer w = 255 - lum;
    const Integer u[3] = {mx - x[0], mx - x[1], mx - x[2]};
    Integer v = (u[0] * 19595 + u[1] * 38469 + u[2] * 7472) >> 16;
    // v can be 0 or negative when sat exceeds mx; held at 1, it stays a valid divisor.
    if (v <= 1) v = 1;
    for (int i = 0; i < 3; ++i) x[i] = 255 - u[i] * w / v;
  } else if (diff < 0) {
    // Here y > lum >= 0, so y is not 0; scaling keeps the channels' ratios.
    for (int i = 0; i < 3; ++i) x[i] = x[i] * lum / y;
  } else {
    for (int i = 0; i < 3; ++i) x[i] += diff;
  }
  // A sat above mx can push a channel past 255, which would spill into the neighbouring byte.
  for (int i = 0; i < 3; ++i) x[i] = std::clamp(x[i], 0, 255);
  return alpha | (Cardinal(x[0]) << 16) | (Cardinal(x[1]) << 8) | Cardinal(x[2]);
}

Cardinal blendRGBHue(const sBGRA* dst, Cardinal col) {
  const Measures md = measure(dst->word());
  return setChromaLuma(col, Integer(md.chroma()), Integer(md.luma()));
}

// The destination is the colour reshaped, so its hue and alpha byte carry through.
Cardinal blendRGBSaturation(const sBGRA* dst, Cardinal col) {
  const Measures md = measure(dst->word()), ms = measure(col);
  return setChromaLuma(dst->word(), Integer(ms.chroma()), Integer(md.luma()));
}

// The chroma is col's own, so the stretch only subtracts the minimum, without rounding.
Cardinal blendRGBColor(const sBGRA* dst, Cardinal col) {
  const Measures md = measure(dst->word()), ms = measure(col);
  return setChromaLuma(col, Integer(ms.chroma()), Integer(md.luma()));
}

Cardinal blendRGBLuminosity(const sBGRA* dst, Cardinal col) {
  const Measures md = measure(dst->word()), ms = measure(col);
  return setChromaLuma(dst->word(), Integer(md.chroma()), Integer(ms.luma()));
}

}  // namespace vg
