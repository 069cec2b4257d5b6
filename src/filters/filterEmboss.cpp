// The custom 5 x 5 matrix and emboss: the matrix through the plain custom convolution, the
// relief as the scaled difference of two area samples half a height apart along the angle,
// centred on mid-grey. Both keep the layer's alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterConvolution.h"
#include "filters/filterCore.h"
#include "filters/filterSamplers.h"

namespace vg {
namespace {

using I64 = std::int64_t;

constexpr Single kEmbossPi = Single(3.14159265358979323846);
constexpr Word kCustomBytes = Word(sizeof(SFltCustom));
// The record is copied as raw bytes and its length is checked against this size, so the struct
// must stay at 25 weights, a scale and an offset of 4 bytes each, without padding.
static_assert(sizeof(SFltCustom) == 108);

// clang-format off
constexpr Integer kDefaultMatrix[25] = {0,  0,  0, 0, 0,
                                        0, -2, -3, 0, 0,
                                        0, -3,  4, 3, 0,
                                        0,  0,  3, 2, 0,
                                        0,  0,  0, 0, 0};
// clang-format on

Byte embossChannel(Byte a, Byte b, Single amount) {
  // Equal samples give 127.5, the mid-grey. At amount 1 the value can run from -127.5 to 382.5,
  // well outside a byte, so the conversion goes through truncByte.
  const Single v = Single(Integer(a) - Integer(b)) * amount + 127.5f;
  return truncByte(v);
}

}  // namespace

// The weights add up to 4, the same as the scale, so a flat area keeps its value: 100 everywhere
// gives 400 / 4 = 100.
void defaultCustom55(SFltCustom& AData) {
  std::memcpy(AData.matrix, kDefaultMatrix, sizeof kDefaultMatrix);
  AData.scale = 4;
  AData.offset = 0;
}

// Accepts exactly one element of the size of SFltCustom, with all three header fields agreeing,
// before it copies from data. The box places the weights from -2 to 2 around the pixel on both
// axes.
bool kernelCustom55(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLenComplex || obj == nullptr) return false;
  const auto* r = static_cast<const sFltObjComplex*>(obj);
  if (r->count != 1 || r->eachLen != kCustomBytes || r->allLen != kCustomBytes ||
      r->data == nullptr)
    return false;
  SFltCustom c;
  std::memcpy(&c, r->data, sizeof c);
  return applyCustomMatrix(p, c.matrix, sBox{-2, -2, 5, 5}, c.scale, c.offset);
}

bool kernelEmboss4(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen4 || obj == nullptr) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  // The amount is a percentage: 100 gives a factor of 1.
  const Single amount = Single(double(r.data2.all) / 100.0);
  const Single h = r.data1._float;
  fixp off[2][2];
  for (Integer k = 0; k < 2; ++k) {
    // The second sample lies opposite the first, 180 degrees on. With an angle of 120 and a height
    // of 3 the first offset is cos(120) * 3 / 2 = -0.75 pixels in x and about 1.3 in y, and the
    // second has both signs turned.
    const I64 deg = (I64(r.data0.all) + 180 * k) % 360;
    const Single theta = Single(deg) * kEmbossPi / 180.0f;
    off[k][0] = floatToFixSat(Single(std::cos(double(theta)) * double(h) / 2.0));
    off[k][1] = floatToFixSat(Single(std::sin(double(theta)) * double(h) / 2.0));
  }
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  // Widened to 64 bits and capped, since a side of 32768 pixels or more no longer fits a signed
  // 32-bit value with 16 fraction bits.
  const sRect bounds{0, 0, fixp(std::min<I64>(I64(W) * 65536, std::numeric_limits<fixp>::max())),
                     fixp(std::min<I64>(I64(H) * 65536, std::numeric_limits<fixp>::max()))};
  CScaleImageTMTC scaler(p->flowTC, nullptr);
  const sRect& d = p->dstRect;
  for (Integer y = d.y0; y < d.y1; ++y)
    for (Integer x = d.x0; x < d.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      // The added 32768 is half a pixel, so the offsets start from the pixel's centre.
      const I64 X = I64(x) * 65536 + 32768, Y = I64(y) * 65536 + 32768;
      sBGRA a, b;
      samplePixelInset(a, a, scaler, insetSamplePoint(X + off[0][0]),
                       insetSamplePoint(Y + off[0][1]), bounds, &lerpColorCallback);
      samplePixelInset(b, b, scaler, insetSamplePoint(X + off[1][0]),
                       insetSamplePoint(Y + off[1][1]), bounds, &lerpColorCallback);
      sBGRA c;
      c.b = embossChannel(a.b, b.b, amount);
      c.g = embossChannel(a.g, b.g, amount);
      c.r = embossChannel(a.r, b.r, amount);
      c.a = 255;
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) putPixelStd(px, c.word(), m);
    }
  return true;
}

SFltCustom gLastCustom55Data = [] {
  SFltCustom c;
  defaultCustom55(c);
  return c;
}();
sFltObjComplex gLastCustom55 = [] {
  sFltObjComplex r;
  initFltObjComplex(r, 1, kCustomBytes);
  r.data = &gLastCustom55Data;
  return r;
}();
// The height is stored as the bits of a float, which kernelEmboss4 reads through _float:
// 0x40400000 is 3.0.
sFltObj4 gLastEmboss4{{.all = 120}, {.all = 0x40400000}, {.all = 100}, {}};

// ARecord ends up pointing at the caller's AData, not at the stored matrix, so AData must outlive
// ARecord and can be edited without touching the stored values.
bool lastCustom55Param(sFltObjComplex& ARecord, SFltCustom& AData) {
  initFltCustom(AData);
  AData = gLastCustom55Data;
  initFltObjComplex(ARecord, 1, kCustomBytes);
  ARecord.data = &AData;
  return true;
}

bool lastEmboss4Param(sFltObj4& ARecord) {
  // Cleared first because the assignments below leave the fourth field out.
  clearFltObj4(ARecord);
  ARecord.data0 = gLastEmboss4.data0;
  ARecord.data1 = gLastEmboss4.data1;
  ARecord.data2 = gLastEmboss4.data2;
  return true;
}

bool filterCustom55(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored) {
  return runFilterCommand(filterRow(fiCustom55), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool filterEmboss4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                   bool AUseStored) {
  return runFilterCommand(filterRow(fiEmboss4), AWindow, AFlow, ALayerIndex, AUseStored);
}

// The record only points at AData, which must stay alive during the call; kernelCustom55 refuses a
// null one.
bool eventFilterCustom55(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         const SFltCustom* AData) {
  sFltObjComplex r;
  initFltObjComplex(r, 1, kCustomBytes);
  r.data = AData;
  return runFilterEntry(filterRow(fiCustom55), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

// AHeight carries the bits of a float, not a whole number: a height of 3 is passed as 0x40400000,
// while a plain 3 would be read as a value next to zero.
bool eventFilterEmboss4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                        Integer AAngle, Cardinal AHeight, Integer AAmount) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = AAngle;
  r.data1.all = Integer(AHeight);
  r.data2.all = AAmount;
  return runFilterEntry(filterRow(fiEmboss4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

}  // namespace vg
