// Area samplers of the geometric filters over a CScaleImage in 16.16 rectangles, the coverage
// callbacks that fade a sample that lies partly outside its bound, and CScaleImageFilter, the
// area-averaging sampler over the flow image that reads unselected and outside pixels as the
// layer mode's neutral colour.
#pragma once

#include "base/types.h"
#include "core/exUtils.h"
#include "core/scaleImage.h"
#include "filters/filterParams.h"

namespace vg {

// Called with the sample, a background colour and the covered fraction t (0..1).
using fptrCoverageCallback = void (*)(psBGRA AColor, const sBGRA* ABackground, Single t);

// R, G and B moved to colour * t + background * (1 - t), rounded to nearest (halves to even).
void lerpColorCallback(psBGRA AColor, const sBGRA* ABackground, Single t);
// Alpha scaled by t, rounded to nearest (halves to even); the colour stays.
void scaleAlphaCallback(psBGRA AColor, const sBGRA* ABackground, Single t);

// The average over r with r's corners clamped into the bound; the background when less than
// one unit of area is left, and the callback with the covered fraction when some was cut.
void sampleAreaClipped(sBGRA& AOut, const sBGRA& ABackground, CScaleImage& AScaler, const sRect& r,
                       const sRect& ABound, fptrCoverageCallback ACallback);
// r clamped so that at least half a pixel stays inside the bound, always averaged; the
// callback gets (out, out, fraction) when some was cut.
void sampleAreaInset(sBGRA& AOut, const sBGRA& AUnused, CScaleImage& AScaler, const sRect& r,
                     const sRect& ABound, fptrCoverageCallback ACallback);
// sampleAreaInset with the alpha-weighted average.
void sampleAreaInset2(sBGRA& AOut, const sBGRA& AUnused, CScaleImage& AScaler, const sRect& r,
                      const sRect& ABound, fptrCoverageCallback ACallback);
// The same around a 16.16 point: the pixel-sized rectangle centred on it.
void samplePixelClipped(sBGRA& AOut, const sBGRA& ABackground, CScaleImage& AScaler, fixp x, fixp y,
                        const sRect& ABound, fptrCoverageCallback ACallback);
void samplePixelInset(sBGRA& AOut, const sBGRA& AUnused, CScaleImage& AScaler, fixp x, fixp y,
                      const sRect& ABound, fptrCoverageCallback ACallback);
void samplePixelInset2(sBGRA& AOut, const sBGRA& AUnused, CScaleImage& AScaler, fixp x, fixp y,
                       const sRect& ABound, fptrCoverageCallback ACallback);

enum eEdgeType : Byte { NoOutside, UndefOutside, RepeatOutside, WrapOutside };

// Samples the flow image through the selection: a selected pixel reads as the flow pixel put
// or blended (by the layer's lock) into UndefCol at its weight, an unselected one and every
// position outside the layer as UndefCol, the mode's neutral colour (opaque on a
// transparency-locked layer, transparent otherwise). Writes go to the layer image. One shared
// pixel is handed out, so it serves one caller at a time.
class CScaleImageFilter : public CScaleImage {
 public:
  CScaleImageFilter(const sFlt4Params& AParam, eEdgeType AEdgeType, bool AUseOutMask);

  void SetEdgeType(eEdgeType AValue);
  void SetUseOutMask(bool AValue);
  eEdgeType EdgeType() const { return FEdgeType; }
  bool UseOutMask() const { return FUseOutMask; }
  const sBGRA& UndefCol() const { return FUndefCol; }

  // The area average over a 16.16 rectangle, not clipped to the image; around a 16.16 point
  // the rectangle (x - 0x8000, y - 0x8000, x + 0x8001, y + 0x8001). The 2 forms weight by
  // alpha.
  void GetColorAA(sBGRA& AOut, const sRect& r);
  void GetColorAA(sBGRA& AOut, fixp x, fixp y);
  void GetColorAA2(sBGRA& AOut, const sRect& r);
  void GetColorAA2(sBGRA& AOut, fixp x, fixp y);

  void* seekSrc(Integer x, Integer y) override;
  void* seekDst(Integer x, Integer y) override;

 private:
  void* seekSelected(Integer x, Integer y);

  sFlt4Params param;
  sBGRA SrcCol{};
  bool FUseOutMask = false;
  eEdgeType FEdgeType = NoOutside;
  sBGRA FUndefCol{};
  void* (CScaleImageFilter::*fnSeek)(Integer, Integer) = nullptr;
  fptrPixelPut4core fnPut = nullptr;
};

}  // namespace vg
