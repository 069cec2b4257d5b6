/*
 * Averages a scaler's pixels over small 16.16 rectangles for the geometric filters and fades the
 * result where a rectangle leaves its bound. The free functions cut the rectangle to the bound,
 * let the scaler average what remains, then pass the ratio of remaining to full area to the
 * caller's callback. CScaleImageFilter is one such scaler: its seekSrc mixes flow pixels into the
 * neutral colour by selection weight.
 */
#include "filters/filterSamplers.h"

#include <algorithm>
#include <cmath>

#include "core/TrueCnvs.h"
#include "core/blendTable.h"
#include "core/vtc.h"
#include "filters/filterPointOps.h"

namespace vg {
namespace {

Byte roundClampByte(Single v) {
  const Single r = std::nearbyint(v);
  return Byte(std::clamp<Single>(r, 0.0f, 255.0f));
}

fixp area(const sRect& r) { return fixMul(r.x1 - r.x0, r.y1 - r.y0); }

void clampInto(sRect& r, const sRect& b) {
  r.x0 = std::clamp(r.x0, b.x0, b.x1);
  r.x1 = std::clamp(r.x1, b.x0, b.x1);
  r.y0 = std::clamp(r.y0, b.y0, b.y1);
  r.y1 = std::clamp(r.y1, b.y0, b.y1);
}

template <bool AAlpha>
void sampleInset(sBGRA& out, CScaleImage& s, const sRect& r0, const sRect& b,
                 fptrCoverageCallback cb) {
  const fixp a = area(r0);
  sRect r = r0;
  // These clamps leave a half-pixel strip even for a rectangle wholly outside: with a bound of 0
  // to 0x40000, the span -0x28000 to -0x18000 becomes 0 to 0x8000. The bound must be at least
  // 0x8000 wide and high, since std::clamp needs its low limit not above its high one.
  r.x0 = std::clamp(r.x0, b.x0, b.x1 - 0x8000);
  r.y0 = std::clamp(r.y0, b.y0, b.y1 - 0x8000);
  r.x1 = std::clamp(r.x1, b.x0 + 0x8000, b.x1);
  r.y1 = std::clamp(r.y1, b.y0 + 0x8000, b.y1);
  const fixp a2 = area(r);
  if constexpr (AAlpha)
    s.calcSrcRectNC2(reinterpret_cast<PByte>(&out), &r);
  else
    s.calcSrcRectNC(reinterpret_cast<PByte>(&out), &r);
  // The sample is its own background here, so lerpColorCallback leaves the colour as it was, while
  // scaleAlphaCallback fades the alpha.
  if (a2 < a) cb(&out, &out, Single(a2) / Single(a));
}

sRect pixelRect(fixp x, fixp y) { return {x - 0x8000, y - 0x8000, x + 0x8000, y + 0x8000}; }

}  // namespace

void lerpColorCallback(psBGRA c, const sBGRA* bg, Single t) {
  const Single u = 1.0f - t;
  c->r = roundClampByte(Single(c->r) * t + Single(bg->r) * u);
  c->g = roundClampByte(Single(c->g) * t + Single(bg->g) * u);
  c->b = roundClampByte(Single(c->b) * t + Single(bg->b) * u);
}

void scaleAlphaCallback(psBGRA c, const sBGRA*, Single t) {
  c->a = roundClampByte(Single(c->a) * t);
}

void sampleAreaClipped(sBGRA& out, const sBGRA& bg, CScaleImage& s, const sRect& r0, const sRect& b,
                       fptrCoverageCallback cb) {
  const fixp a = area(r0);
  sRect r = r0;
  clampInto(r, b);
  const fixp a2 = area(r);
  // A rectangle wholly outside has collapsed onto an edge, so there is nothing to average; the
  // callback below still runs, with t = 0, if the full area was positive.
  if (a2 < 1)
    out = bg;
  else
    s.calcSrcRectNC(reinterpret_cast<PByte>(&out), &r);
  if (a2 < a) cb(&out, &bg, Single(a2) / Single(a));
}

void sampleAreaInset(sBGRA& out, const sBGRA&, CScaleImage& s, const sRect& r, const sRect& b,
                     fptrCoverageCallback cb) {
  sampleInset<false>(out, s, r, b, cb);
}

void sampleAreaInset2(sBGRA& out, const sBGRA&, CScaleImage& s, const sRect& r, const sRect& b,
                      fptrCoverageCallback cb) {
  sampleInset<true>(out, s, r, b, cb);
}

void samplePixelClipped(sBGRA& out, const sBGRA& bg, CScaleImage& s, fixp x, fixp y, const sRect& b,
                        fptrCoverageCallback cb) {
  sampleAreaClipped(out, bg, s, pixelRect(x, y), b, cb);
}
void samplePixelInset(sBGRA& out, const sBGRA& bg, CScaleImage& s, fixp x, fixp y, const sRect& b,
                      fptrCoverageCallback cb) {
  sampleAreaInset(out, bg, s, pixelRect(x, y), b, cb);
}
void samplePixelInset2(sBGRA& out, const sBGRA& bg, CScaleImage& s, fixp x, fixp y, const sRect& b,
                       fptrCoverageCallback cb) {
  sampleAreaInset2(out, bg, s, pixelRect(x, y), b, cb);
}

CScaleImageFilter::CScaleImageFilter(const sFlt4Params& AParam, eEdgeType AEdgeType,
                                     bool AUseOutMask)
    : param(AParam) {
  // The source is one column and one row larger than the layer, so an average may run over the far
  // edge: in a layer 100 wide, column 100 reads as FUndefCol.
  const sSize s{param.layerTC->Width() + 1, param.layerTC->Height() + 1};
  srcSize = s;
  dstSize = s;
  srcBox = {};
  dstBox = {};
  rate = {0x10000, 0x10000};
  SetUseOutMask(AUseOutMask);
  SetEdgeType(AEdgeType);
  fnPut = filterPut(param.layerPrt);
  FUndefCol = sBGRA::fromWord((getModeFillColor(param.layerMode) & 0x00FFFFFFu) |
                              (param.layerPrt ? 0xFF000000u : 0u));
}

void CScaleImageFilter::SetEdgeType(eEdgeType AValue) {
  FEdgeType = AValue;
  fnSeek = &CScaleImageFilter::seekSelected;
}

void CScaleImageFilter::SetUseOutMask(bool AValue) {
  FUseOutMask = AValue;
  fnSeek = &CScaleImageFilter::seekSelected;
}

void* CScaleImageFilter::seekSelected(Integer x, Integer y) {
  // fnPut mixes into what SrcCol holds, so it must start from the neutral colour at every call;
  // the returned pointer shows this pixel only until the next call.
  SrcCol = FUndefCol;
  if (x >= 0 && y >= 0 && x < param.layerTC->Width() && y < param.layerTC->Height())
    fnPut(&SrcCol, param.flowTC->seekPixel(x, y)->word(), effectWeight(&param, x, y));
  return &SrcCol;
}

void* CScaleImageFilter::seekSrc(Integer x, Integer y) { return (this->*fnSeek)(x, y); }

void* CScaleImageFilter::seekDst(Integer x, Integer y) { return param.layerTC->seekPixelNC(x, y); }

void CScaleImageFilter::GetColorAA(sBGRA& out, const sRect& r) {
  calcSrcRectNC(reinterpret_cast<PByte>(&out), &r);
}
void CScaleImageFilter::GetColorAA(sBGRA& out, fixp x, fixp y) {
  // The far sides reach one unit beyond a full pixel: x = 0x18000 gives 0x10000 to 0x20001, all of
  // column 1 and 1/65536 of column 2.
  const sRect r{x - 0x8000, y - 0x8000, x + 0x8001, y + 0x8001};
  GetColorAA(out, r);
}
void CScaleImageFilter::GetColorAA2(sBGRA& out, const sRect& r) {
  calcSrcRectNC2(reinterpret_cast<PByte>(&out), &r);
}
void CScaleImageFilter::GetColorAA2(sBGRA& out, fixp x, fixp y) {
  const sRect r{x - 0x8000, y - 0x8000, x + 0x8001, y + 0x8001};
  GetColorAA2(out, r);
}

}  // namespace vg
