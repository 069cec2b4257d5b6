// The per-mode pixel kernels of the blend modes (all fptrPixelPut4core: dst, col, a).
//   bltPixelX  composites over an opaque destination; the destination alpha stays.
//   mixPixelX  composites over a destination of any alpha and rewrites it with the union alpha.
//   putPixelX  brush put: the mode's colour (blendRGBX) painted with putPixelStd at weight a.
//   putPixelXA the brush put at weight a * col alpha / 255.
// Every kernel touches only the 4 bytes at dst, and weight 0 leaves the pixel as it is.
#pragma once

#include "core/types.h"

namespace vg {

// ---- Blit and mix kernels of the separable, normal and pass-through modes ----
void bltPixelMul(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelAdd(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelSub(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelStd(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelScr(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelOvly(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelHardLight(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelSoftLight(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelDif(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelExclusion(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelDark(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelLight(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelBurn(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelDodge(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelSubNeg(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelLinearLight(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelVividLight(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelPinLight(psBGRA dst, Cardinal col, Cardinal a);

void mixPixelMul(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelAdd(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelSub(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelStd(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelScr(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelOvly(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelHardLight(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelSoftLight(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelDif(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelExclusion(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelDark(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelLight(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelBurn(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelDodge(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelSubNeg(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelLinearLight(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelVividLight(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelPinLight(psBGRA dst, Cardinal col, Cardinal a);
// The source alpha stays inside col; the weight a is the layer's opacity.
void mixPixelPassThrough(psBGRA dst, Cardinal col, Cardinal a);
// Documents up to version 0x70000: interpolates the straight bytes, alpha included.
void mixPixelPassThroughOld(psBGRA dst, Cardinal col, Cardinal a);

// ---- Hue-based modes (floating-point hue-chroma-luma model) ----
void bltPixelHue(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelSaturation(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelColor(psBGRA dst, Cardinal col, Cardinal a);
void bltPixelLuminosity(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelHue(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelSaturation(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelColor(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelLuminosity(psBGRA dst, Cardinal col, Cardinal a);
// Documents up to version 0xA0000: a grey destination takes hue 0 instead of being kept.
void bltPixelSaturationOld(psBGRA dst, Cardinal col, Cardinal a);
void mixPixelSaturationOld(psBGRA dst, Cardinal col, Cardinal a);

// Hue in whole degrees 0..359 of a colour that is not grey (max != min); ties to even.
Integer calcHue(Cardinal r, Cardinal g, Cardinal b);

// ---- Brush puts: colour functions, puts and alpha puts ----
// The integer chroma-and-luma setter of the brush puts; the result keeps col's alpha byte.
Cardinal setChromaLuma(Cardinal col, Integer sat, Integer lum);

// Per-channel byte functions shared by blits and brush puts (d destination, s source).
Cardinal blendByteScr(Cardinal d, Cardinal s);  // brush form: d + s - mul255(d, s)
Cardinal blendByteBurn(Cardinal d, Cardinal s);
Cardinal blendByteDodge(Cardinal d, Cardinal s);
Cardinal blendByteVividLight(Cardinal d, Cardinal s);
Cardinal blendByteLinearLight(Cardinal d, Cardinal s);
Cardinal blendBytePinLight(Cardinal d, Cardinal s);
// The soft-light curve D(d) of the brush put, 16.16 fixed point scaled back to a byte.
Cardinal softLightD(Cardinal d);

Cardinal blendRGBScr(const sBGRA* dst, Cardinal col);
Cardinal blendRGBOvly(const sBGRA* dst, Cardinal col);
Cardinal blendRGBHardLight(const sBGRA* dst, Cardinal col);
Cardinal blendRGBSoftLight(const sBGRA* dst, Cardinal col);
Cardinal blendRGBDif(const sBGRA* dst, Cardinal col);
Cardinal blendRGBExclusion(const sBGRA* dst, Cardinal col);
Cardinal blendRGBDark(const sBGRA* dst, Cardinal col);
Cardinal blendRGBLight(const sBGRA* dst, Cardinal col);
Cardinal blendRGBBurn(const sBGRA* dst, Cardinal col);
Cardinal blendRGBDodge(const sBGRA* dst, Cardinal col);
Cardinal blendRGBHue(const sBGRA* dst, Cardinal col);
Cardinal blendRGBSaturation(const sBGRA* dst, Cardinal col);
Cardinal blendRGBColor(const sBGRA* dst, Cardinal col);
Cardinal blendRGBLuminosity(const sBGRA* dst, Cardinal col);
Cardinal blendRGBLinearLight(const sBGRA* dst, Cardinal col);
Cardinal blendRGBVividLight(const sBGRA* dst, Cardinal col);
Cardinal blendRGBPinLight(const sBGRA* dst, Cardinal col);

void putPixelScr(psBGRA dst, Cardinal col, Cardinal a);
void putPixelOvly(psBGRA dst, Cardinal col, Cardinal a);
void putPixelHardLight(psBGRA dst, Cardinal col, Cardinal a);
void putPixelSoftLight(psBGRA dst, Cardinal col, Cardinal a);
void putPixelDif(psBGRA dst, Cardinal col, Cardinal a);
void putPixelExclusion(psBGRA dst, Cardinal col, Cardinal a);
void putPixelDark(psBGRA dst, Cardinal col, Cardinal a);
void putPixelLight(psBGRA dst, Cardinal col, Cardinal a);
void putPixelBurn(psBGRA dst, Cardinal col, Cardinal a);
void putPixelDodge(psBGRA dst, Cardinal col, Cardinal a);
void putPixelHue(psBGRA dst, Cardinal col, Cardinal a);
void putPixelSaturation(psBGRA dst, Cardinal col, Cardinal a);
void putPixelColor(psBGRA dst, Cardinal col, Cardinal a);
void putPixelLuminosity(psBGRA dst, Cardinal col, Cardinal a);
void putPixelSubNeg(psBGRA dst, Cardinal col, Cardinal a);
void putPixelLinearLight(psBGRA dst, Cardinal col, Cardinal a);
void putPixelVividLight(psBGRA dst, Cardinal col, Cardinal a);
void putPixelPinLight(psBGRA dst, Cardinal col, Cardinal a);

void putPixelScrA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelOvlyA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelHardLightA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelSoftLightA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelDifA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelExclusionA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelDarkA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelLightA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelBurnA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelDodgeA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelHueA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelSaturationA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelColorA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelLuminosityA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelSubNegA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelLinearLightA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelVividLightA(psBGRA dst, Cardinal col, Cardinal a);
void putPixelPinLightA(psBGRA dst, Cardinal col, Cardinal a);

}  // namespace vg
