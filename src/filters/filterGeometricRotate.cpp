// Rotation of the working rectangle about its centre, reached from recordings: every
// destination pixel averages the one-pixel square around its rotated source position. Code 58
// averages straight, code 97 by alpha, and a record whose generation byte is 0 runs the oldest
// kernel, whose sampler fades towards the layer mode's colour where the square leaves the
// rectangle. Half turns mirror both ways and whole turns copy the flow image back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/blendTable.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"
#include "filters/filterSelectedArea.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"

namespace vg {
namespace {

using I64 = std::int64_t;
constexpr Single kRotatePi = Single(3.14159265358979323846);

enum eRotateStep { rsDone, rsRun };

// Validation, the angle's reduction and its shortcuts; rsRun leaves the turn's cosine and sine
// and the centre, all 16.16.
eRotateStep rotateSetup(sFlt4Params* p, const sFltObj2& r, bool& AResult, I64& cosF, I64& sinF,
                        I64& cx, I64& cy) {
  const Single angle = r.data0._float;
  if (!std::isfinite(angle)) {
    AResult = false;
    return rsDone;
  }
  const Single q = angle / 360.0f;
  const Single a = Single(double(angle) - 360.0 * double(std::trunc(q)));
  if (a == 0.0f) {
    AResult = copyFlowToLayer(p, nullptr, 0);
    return rsDone;
  }
  if (std::fabs(a) == 180.0f) {
    AResult = kernelFlipBoth(p, nullptr, 0);
    return rsDone;
  }
  if ((r.data1.b0 != 0) != p->layerPrt) {
    AResult = false;
    return rsDone;
  }
  Single phi = a * kRotatePi;
  phi = phi / 180.0f;
  cosF = floatToFix64(Single(std::cos(double(-phi))));
  sinF = floatToFix64(Single(std::sin(double(-phi))));
  const sRect& M = p->maskRect;
  cx = floatToFix64(Single((double(M.x1) - M.x0) / 2 + M.x0));
  cy = floatToFix64(Single((double(M.y1) - M.y0) / 2 + M.y0));
  return rsRun;
}

template <class Sample>
void rotateLoop(sFlt4Params* p, I64 cosF, I64 sinF, I64 cx, I64 cy, Sample sample) {
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y) {
    const I64 dy = I64(y) * 65536 - cy + 32768;
    for (Integer x = D.x0; x < D.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      const I64 dx = I64(x) * 65536 - cx + 32768;
      const I64 sx = ((dx * cosF) >> 16) - ((dy * sinF) >> 16) + cx;
      const I64 sy = ((dx * sinF) >> 16) + ((dy * cosF) >> 16) + cy;
      sBGRA c;
      sample(c, insetSamplePoint(sx), insetSamplePoint(sy));
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, c.word(), m);
    }
  }
}

// The same pixels written block by block (the source square a block reads stays in cache,
// where a whole rotated row would read a new source row every few pixels), each sample taken by
// the selected-area sampler; where the selected values inside the layer are the flow pixels
// themselves, up to alpha-0 pixels that the alpha form weighs 0 anyway (the whole selection on
// an unlocked layer), the samples of a run read them raw, together (outside the layer both
// give the undefined colour). Along a run dx grows by 65536, so each product shifted by 16
// grows by the cosine or sine exactly: the positions are sums.
template <bool AAlpha>
void rotateRuns(sFlt4Params* p, I64 cosF, I64 sinF, I64 cx, I64 cy) {
  const CSelectedAreaSampler sampler(*p);
  const bool lock = p->layerPrt, whole = p->fnEffectMask == &effectMaskNone;
  const bool raw = AAlpha && whole && !lock;
  CBlockVMTC* img = p->layerTC;
  const std::size_t unit = std::size_t(img->BLOCK_UNIT);
  std::vector<fixp> qx(raw ? unit : 0), qy(qx.size());
  std::vector<Cardinal> col(qx.size());
  const I64 lo = I64(std::numeric_limits<fixp>::min()) + 0x10000;
  const I64 hi = I64(std::numeric_limits<fixp>::max()) - 0x10000;
  forBlockRuns(img, p->dstRect, [&](psBGRA px, Integer x, Integer end, Integer y) {
    if (px == nullptr) return;
    const I64 dy = I64(y) * 65536 - cy + 32768;
    const I64 dx = I64(x) * 65536 - cx + 32768;
    I64 sx = ((dx * cosF) >> 16) - ((dy * sinF) >> 16) + cx;
    I64 sy = ((dx * sinF) >> 16) + ((dy * cosF) >> 16) + cy;
    if (raw) {
      const Integer n = end - x;
      for (std::size_t j = 0; j < std::size_t(n); ++j, sx += cosF, sy += sinF) {
        qx[j] = fixp(std::clamp(sx, lo, hi));
        qy[j] = fixp(std::clamp(sy, lo, hi));
      }
      rawAlphaPointRow(sampler, qx.data(), qy.data(), n, col.data());
      geoPutRow(p, px, x, y, n, col.data(), nullptr);
      return;
    }
    for (Integer i = x; i < end; ++i, ++px, sx += cosF, sy += sinF) {
      const Cardinal m = whole ? 255u : effectWeight(p, i, y);
      if (m == 0) continue;
      sBGRA c;
      sampler.point<AAlpha>(c, fixp(std::clamp(sx, lo, hi)), fixp(std::clamp(sy, lo, hi)));
      if (lock)
        SGeoPutStd::put(px, c.word(), m);
      else
        SGeoPutBlend::put(px, c.word(), m);
    }
  });
}

bool rotateKernel(sFlt4Params* p, const void* obj, Integer len, bool AAlpha, bool APlain) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  if (r.data1.b1 == 0) return kernelRotateOld(p, obj, len);
  bool result = true;
  I64 cosF = 0, sinF = 0, cx = 0, cy = 0;
  if (rotateSetup(p, r, result, cosF, sinF, cx, cy) == rsDone) return result;
  if (!APlain) {
    if (AAlpha)
      rotateRuns<true>(p, cosF, sinF, cx, cy);
    else
      rotateRuns<false>(p, cosF, sinF, cx, cy);
    return true;
  }
  CScaleImageFilter filt(*p, r.data1.b0 != 0 ? UndefOutside : NoOutside, false);
  if (AAlpha)
    rotateLoop(p, cosF, sinF, cx, cy, [&](sBGRA& c, fixp x, fixp y) { filt.GetColorAA2(c, x, y); });
  else
    rotateLoop(p, cosF, sinF, cx, cy, [&](sBGRA& c, fixp x, fixp y) { filt.GetColorAA(c, x, y); });
  return true;
}

}  // namespace

bool kernelRotate(sFlt4Params* p, const void* obj, Integer len) {
  return rotateKernel(p, obj, len, false, false);
}
bool kernelRotate2(sFlt4Params* p, const void* obj, Integer len) {
  return rotateKernel(p, obj, len, true, false);
}
bool kernelRotatePlain(sFlt4Params* p, const void* obj, Integer len) {
  return rotateKernel(p, obj, len, false, true);
}
bool kernelRotate2Plain(sFlt4Params* p, const void* obj, Integer len) {
  return rotateKernel(p, obj, len, true, true);
}

bool kernelRotateOld(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  bool result = true;
  I64 cosF = 0, sinF = 0, cx = 0, cy = 0;
  if (rotateSetup(p, r, result, cosF, sinF, cx, cy) == rsDone) return result;
  const sBGRA bg = sBGRA::fromWord(getModeFillColor(p->layerMode) | 0xFF000000u);
  const fptrCoverageCallback cb = p->layerPrt ? &lerpColorCallback : &scaleAlphaCallback;
  CScaleImageTMTC scaler(p->flowTC, nullptr);
  const sRect bound = fixRect16(p->maskRect);
  rotateLoop(p, cosF, sinF, cx, cy,
             [&](sBGRA& c, fixp x, fixp y) { samplePixelClipped(c, bg, scaler, x, y, bound, cb); });
  return true;
}

namespace {
bool rotateEntry(fptrFilter4 AKernel, Integer ACode, TPaper* APaper, TFlowImage* AFlow,
                 Integer ALayerIndex, bool APush, Cardinal AAngle, Byte ALock, Byte AGeneration) {
  sFltObj2 r;
  clearFltObj2(r);
  r.data0.all = Integer(AAngle);
  r.data1.b0 = ALock;
  r.data1.b1 = AGeneration;
  return runFilterEntry(filterRow(fiRotate), AKernel, APaper, AFlow, ALayerIndex, APush, &r, ACode);
}
}  // namespace

bool eventFilterRotate(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       Cardinal AAngle, Byte ALock, Byte AGeneration) {
  return rotateEntry(&kernelRotate, 58, APaper, AFlow, ALayerIndex, APush, AAngle, ALock,
                     AGeneration);
}
bool eventFilterRotate2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                        Cardinal AAngle, Byte ALock, Byte AGeneration) {
  return rotateEntry(&kernelRotate2, 97, APaper, AFlow, ALayerIndex, APush, AAngle, ALock,
                     AGeneration);
}

}  // namespace vg
