// Brush-style puts of the blend modes: the mode's colour against the pixel, painted with the
// scalar normal put; the destination alpha stays. Their colours differ slightly from the blits.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/blendKernels.h"
#include "core/blendShapes.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"

namespace vg {

using namespace blend_detail;

namespace {

// The pixel d picks the half: dark values multiply, light ones screen. As d >= 128 limits the
// product to 2 * 127 * 255 = 64770, the unsigned subtraction from 65025 cannot wrap. The division
// truncates: d = 200, s = 100 gives 47975 / 255 = 188.
Cardinal pOvly(Cardinal d, Cardinal s) {
  return (d >= 128 ? 65025 - 2 * (255 - d) * (255 - s) : 2 * d * s) / 255;
}

// Exact, unlike the hard-light blit.
Cardinal pHardLight(Cardinal d, Cardinal s) {
  // This is pOvly with d and s exchanged, so here the source picks the half.
  return (s >= 128 ? 65025 - 2 * (255 - s) * (255 - d) : 2 * d * s) / 255;
}

Cardinal pSoftLight(Cardinal d, Cardinal s) {
  const Integer D = Integer(d), S = Integer(s);
  Integer v;
  // Below 128 the source darkens d; from there on it moves d towards softLightD(d), which s = 255
  // reaches in full: d = 64 gives (255 * 64 + 255 * (127 - 64)) / 255 = 127.
  if (s < 128)
    v = (255 * D - (255 - 2 * S) * Integer(mul255(d, 255 - d))) / 255;
  else
    v = (255 * D + (2 * S - 255) * (Integer(softLightD(d)) - D)) / 255;
  return Cardinal(v) & 0xFF;
}

// Subtracts as signed numbers, since the unsigned difference would wrap when s is larger than d.
Cardinal pDif(Cardinal d, Cardinal s) { return Cardinal(std::abs(Integer(d) - Integer(s))); }
Cardinal pExclusion(Cardinal d, Cardinal s) { return d + s - 2 * mul255(d, s); }
Cardinal pDark(Cardinal d, Cardinal s) { return std::min(d, s); }
Cardinal pLight(Cardinal d, Cardinal s) { return std::max(d, s); }

template <fptrByteBlend B>
Cardinal rgbOf(const sBGRA* dst, Cardinal col) {
  return blendChannels<B>(dst->word(), col);
}

}  // namespace

Cardinal blendByteScr(Cardinal d, Cardinal s) { return d + s - mul255(d, s); }

// The upper curve of pSoftLight in 16.16 fixed point: a square root above a quarter (d from 64), a
// cubic up to there. For d = 64, b is 16448, the root 32832, and (32832 * 255) >> 16 = 127.
Cardinal softLightD(Cardinal d) {
  const fixp b = fixp(d * 65536 / 255);
  Integer d16;
  if (b > 16384)
    d16 = Integer(std::nearbyint(std::sqrt(b * (1.0 / 65536.0)) * 65536.0));
  else
    d16 = fixMul(fixMul(16 * b - 12 * 65536, b) + 4 * 65536, b);
  const Cardinal u = Cardinal(d16);
  return ((u << 8) - u) >> 16;
}

// These work out the colour only: dst is read, not written, and the put applies the weight later.
Cardinal blendRGBScr(const sBGRA* dst, Cardinal col) { return rgbOf<blendByteScr>(dst, col); }
Cardinal blendRGBOvly(const sBGRA* dst, Cardinal col) { return rgbOf<pOvly>(dst, col); }
Cardinal blendRGBHardLight(const sBGRA* dst, Cardinal col) { return rgbOf<pHardLight>(dst, col); }
Cardinal blendRGBSoftLight(const sBGRA* dst, Cardinal col) { return rgbOf<pSoftLight>(dst, col); }
Cardinal blendRGBDif(const sBGRA* dst, Cardinal col) { return rgbOf<pDif>(dst, col); }
Cardinal blendRGBExclusion(const sBGRA* dst, Cardinal col) { return rgbOf<pExclusion>(dst, col); }
// clang-format off
Cardinal blendRGBDark(const sBGRA* dst, Cardinal col) { return rgbOf<pDark>(dst, col); }
Cardinal blendRGBLight(const sBGRA* dst, Cardinal col) { return rgbOf<pLight>(dst, col); }
Cardinal blendRGBBurn(const sBGRA* dst, Cardinal col) { return rgbOf<blendByteBurn>(dst, col); }
Cardinal blendRGBDodge(const sBGRA* dst, Cardinal col) { return rgbOf<blendByteDodge>(dst, col); }
Cardinal blendRGBLinearLight(const sBGRA* dst, Cardinal col) { return rgbOf<blendByteLinearLight>(dst, col); }
Cardinal blendRGBVividLight(const sBGRA* dst, Cardinal col) { return rgbOf<blendByteVividLight>(dst, col); }
Cardinal blendRGBPinLight(const sBGRA* dst, Cardinal col) { return rgbOf<blendBytePinLight>(dst, col); }
// clang-format on

#define VG_BRUSH_PUT(Name)                                       \
  void putPixel##Name(psBGRA dst, Cardinal col, Cardinal a) {    \
    putPixelStd(dst, blendRGB##Name(dst, col), a);               \
  }                                                              \
  void putPixel##Name##A(psBGRA dst, Cardinal col, Cardinal a) { \
    putPixel##Name(dst, col, srcAlphaWeight(a, col));            \
  }

// Each use defines a pair: the plain put takes the weight as given, the A form first passes it
// with col through srcAlphaWeight. A blendRGB function of the same name must be in scope.
VG_BRUSH_PUT(Scr)
VG_BRUSH_PUT(Ovly)
VG_BRUSH_PUT(HardLight)
VG_BRUSH_PUT(SoftLight)
VG_BRUSH_PUT(Dif)
VG_BRUSH_PUT(Exclusion)
VG_BRUSH_PUT(Dark)
VG_BRUSH_PUT(Light)
VG_BRUSH_PUT(Burn)
VG_BRUSH_PUT(Dodge)
VG_BRUSH_PUT(Hue)
VG_BRUSH_PUT(Saturation)
VG_BRUSH_PUT(Color)
VG_BRUSH_PUT(Luminosity)
VG_BRUSH_PUT(LinearLight)
VG_BRUSH_PUT(VividLight)
VG_BRUSH_PUT(PinLight)

#undef VG_BRUSH_PUT

void putPixelSubNeg(psBGRA dst, Cardinal col, Cardinal a) {
  // Takes the inverted source, weighted by a, away from the pixel and stops at 0; signed so that a
  // negative result can be seen. A source channel of 255 leaves d unchanged.
  auto ch = [a](Byte& d, Cardinal s) {
    const Integer v = Integer(d) - Integer(mul255(255 - s, a));
    d = Byte(v < 0 ? 0 : v);
  };
  ch(dst->b, col & 0xFF);
  ch(dst->g, (col >> 8) & 0xFF);
  ch(dst->r, (col >> 16) & 0xFF);
}

void putPixelSubNegA(psBGRA dst, Cardinal col, Cardinal a) {
  putPixelSubNeg(dst, col, srcAlphaWeight(a, col));
}

}  // namespace vg
