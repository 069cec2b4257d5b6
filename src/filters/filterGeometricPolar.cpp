// Polar coordinates: every destination pixel of the working rectangle samples the flow image at
// a 16.16 position given by its angle and radius about the rectangle's centre (rectangular to
// polar) or the inverse mapping. The two generations differ only in the pixel average: straight
// (code 55) or weighted by alpha (code 98). A record made under another transparency lock is
// refused with a warning (a replay in render or viewer mode ends there).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/blurFilters.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"
#include "filters/filterSelectedArea.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"
#include "layers/layerData.h"
#include "platform/warning.h"

namespace vg {
namespace {

constexpr double kPolarPi = 3.14159265358979323846;

using fptrPolarSampler = void (*)(sBGRA&, const sBGRA&, CScaleImage&, fixp, fixp, const sRect&,
                                  fptrCoverageCallback);

// The 16.16 source position of destination pixel (x, y); both maps keep their per-row values.
struct SPolarToRect {
  Single cx, cy, hw, hh, k;
  std::int64_t xOff, y0Fix;
  Single H;
  Single v = 0;
  SPolarToRect(const sRect& M) {
    const Integer W = M.x1 - M.x0, Hi = M.y1 - M.y0;
    hw = Single(W) / 2.0f;
    hh = Single(Hi) / 2.0f;
    H = Single(Hi);
    cx = Single(Single(M.x0) + hw) - 0.5f;
    cy = Single(Single(M.y0) + hh) - 0.5f;
    k = Single(double(hw) / kPolarPi);
    xOff = floatToFix64(Single(Single(M.x0) + hw));
    y0Fix = std::int64_t(M.y0) * 65536;
  }
  void row(Integer y) { v = (Single(y) - cy) * (1.0f / hh); }
  void at(Integer x, std::int64_t& sx, std::int64_t& sy) const {
    const Single u = (Single(x) - cx) * (1.0f / hw);
    const Single theta = Single(std::atan2(double(u), double(v)));
    sx = floatToFix64(Single(theta * k)) + xOff;
    const Single r2 = u * u + v * v;
    sy = floatToFix64(Single(std::sqrt(double(r2)) * double(H))) + y0Fix;
  }
};

struct SRectToPolar {
  Single cxf, top, a, kx, ky;
  std::int64_t xOff, yOff;
  Single r = 0, ry = 0;
  SRectToPolar(const sRect& M) {
    const Integer W = M.x1 - M.x0, Hi = M.y1 - M.y0;
    const Single hw = Single(W) / 2.0f, hh = Single(Hi) / 2.0f, H = Single(Hi);
    cxf = Single(double(M.x0) + double(hw) - 0.5);
    top = Single(M.y0) - 0.5f;
    a = Single(kPolarPi) / hw;
    kx = hw / H;
    ky = hh / H;
    xOff = floatToFix64(Single(Single(M.x0) + hw));
    yOff = floatToFix64(Single(Single(M.y0) + hh));
  }
  void row(Integer y) {
    r = Single(y) - top;
    ry = r * ky;
  }
  void at(Integer x, std::int64_t& sx, std::int64_t& sy) const {
    const Single theta = (Single(x) - cxf) * a;
    sx = floatToFix64(Single(std::sin(double(theta)) * double(r) * double(kx))) + xOff;
    sy = floatToFix64(Single(std::cos(double(theta)) * double(ry))) + yOff;
  }
};

template <class Map>
void polarBody(sFlt4Params* p, fptrPolarSampler sample) {
  Map map(p->maskRect);
  CScaleImageTMTC scaler(p->flowTC, nullptr);
  const sRect bound = fixRect16(p->maskRect);
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y) {
    map.row(y);
    for (Integer x = D.x0; x < D.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      std::int64_t sx, sy;
      map.at(x, sx, sy);
      sBGRA c;
      sample(c, c, scaler, insetSamplePoint(sx), insetSamplePoint(sy), bound, &lerpColorCallback);
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, c.word(), m);
    }
  }
}

// The same rows in block runs, each sample taken by the sampler over the flow image without
// virtual slots.
template <class Map, bool AAlpha>
void polarRuns(sFlt4Params* p) {
  Map map(p->maskRect);
  const CSelectedAreaSampler sampler(p->flowTC);
  const sRect bound = fixRect16(p->maskRect);
  const bool lock = p->layerPrt, whole = p->fnEffectMask == &effectMaskNone;
  const sRect& D = p->dstRect;
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT;
  for (Integer y = D.y0; y < D.y1; ++y) {
    map.row(y);
    for (Integer x = D.x0; x < D.x1;) {
      const Integer end = std::min(D.x1, (x & ~(unit - 1)) + unit);
      psBGRA px = img->seekPixelNC(x, y);
      for (Integer i = x; px != nullptr && i < end; ++i, ++px) {
        const Cardinal m = whole ? 255u : effectWeight(p, i, y);
        if (m == 0) continue;
        std::int64_t sx, sy;
        map.at(i, sx, sy);
        sBGRA c;
        samplePixelInsetRaw<AAlpha>(c, sampler, insetSamplePoint(sx), insetSamplePoint(sy), bound,
                                    &lerpColorCallback);
        if (lock)
          SGeoPutStd::put(px, c.word(), m);
        else
          SGeoPutBlend::put(px, c.word(), m);
      }
      x = end;
    }
  }
}

template <bool AAlpha>
void polarFast(sFlt4Params* p, Byte AMode) {
  if (AMode == 0)
    polarRuns<SPolarToRect, AAlpha>(p);
  else
    polarRuns<SRectToPolar, AAlpha>(p);
}

// APlain: the per-pixel form through ASample; otherwise the runs with the fast form of the same
// sampler (samplePixelInset2 when AAlpha, samplePixelInset otherwise).
bool polarKernel(sFlt4Params* p, const void* obj, Integer len, fptrPolarSampler sample, bool AAlpha,
                 bool APlain) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Byte mode = r.data0.b0;
  if (mode > 1) return false;
  if ((r.data0.b1 != 0) != p->layerPrt) {
    showWarning(u"");
    return false;
  }
  if (!APlain) {
    if (AAlpha)
      polarFast<true>(p, mode);
    else
      polarFast<false>(p, mode);
  } else if (mode == 0) {
    polarBody<SPolarToRect>(p, sample);
  } else {
    polarBody<SRectToPolar>(p, sample);
  }
  return true;
}

}  // namespace

bool kernelPolar(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset2, true, false);
}
bool kernelPolarOld(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset, false, false);
}
bool kernelPolarPlain(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset2, true, true);
}
bool kernelPolarOldPlain(sFlt4Params* p, const void* obj, Integer len) {
  return polarKernel(p, obj, len, &samplePixelInset, false, true);
}

sFltObj2 gLastPolar{};

Byte runnerLayerLock(const CFlt4Core& ARunner) {
  const CLayerData* layer = ARunner.LayerData();
  return layer != nullptr && layer->MaskProtected() ? 1 : 0;
}

bool lastPolarParam(sFltObj2& ARecord, const CFlt4Core& ARunner) {
  const Byte mode = gLastPolar.data0.b0;
  clearFltObj2(ARecord);
  ARecord.data0.b0 = mode;
  ARecord.data0.b1 = runnerLayerLock(ARunner);
  return true;
}

bool filterPolar(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiPolar), AWindow, AFlow, ALayerIndex, AUseStored);
}

namespace {
bool polarEntry(fptrFilter4 AKernel, Integer ACode, TPaper* APaper, TFlowImage* AFlow,
                Integer ALayerIndex, bool APush, Byte AMode, Byte ALock) {
  sFltObj2 r;
  clearFltObj2(r);
  r.data0.b0 = AMode;
  r.data0.b1 = ALock;
  return runFilterEntry(filterRow(fiPolar), AKernel, APaper, AFlow, ALayerIndex, APush, &r, ACode);
}
}  // namespace

bool eventFilterPolar(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      Byte AMode, Byte ALock) {
  return polarEntry(&kernelPolar, 98, APaper, AFlow, ALayerIndex, APush, AMode, ALock);
}

bool eventFilterPolarOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                         Byte AMode, Byte ALock) {
  return polarEntry(&kernelPolarOld, 55, APaper, AFlow, ALayerIndex, APush, AMode, ALock);
}

}  // namespace vg
