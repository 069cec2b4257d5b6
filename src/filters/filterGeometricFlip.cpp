// The mirror images of the working rectangle (left-right, top-bottom, both), reached from
// recordings and from the rotation and scaling kernels. The source is the flow image with the
// selection folded into its alpha, so that only selected pixels travel, and each lands at its
// mirrored place through the selection there.
#include <cstdint>

#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterPointOps.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"

namespace vg {

bool maskAlphaBySelection(TMTC* img, const sFlt4Params* p, const sRect* ARect) {
  if (!isValidFlt4Params(p) || img == nullptr || !img->isEnable()) return false;
  const sRect& r = ARect != nullptr ? *ARect : p->dstRect;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      psBGRA px = img->seekPixel(x, y);
      px->a = Byte(Cardinal(px->a) * effectWeight(p, x, y) / 255);
    }
  return true;
}

namespace {

// The pixel-by-pixel form: the flow image copied whole, the selection folded into its alpha over
// the destination, each selected pixel located and put by itself.
bool flipKernelPlain(sFlt4Params* p, Integer len, bool AHorz, bool AVert) {
  if (!isValidFlt4Params(p) || len != kFltLen0) return false;
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  TMTC copy(p->layerTC->Width(), p->layerTC->Height());
  if (!copy.isEnable()) return false;
  copy.copyArea(0, 0, p->flowTC);
  const sRect& D = p->dstRect;
  maskAlphaBySelection(&copy, p, &D);
  const sRect& M = p->maskRect;
  const Integer mx = M.x0 + M.x1 - 1, my = M.y0 + M.y1 - 1;
  for (Integer y = D.y0; y < D.y1; ++y) {
    const Integer sy = AVert ? my - y : y;
    for (Integer x = D.x0; x < D.x1; ++x) {
      const Cardinal m = effectWeight(p, x, y);
      if (m == 0) continue;
      const Integer sx = AHorz ? mx - x : x;
      if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, copy.seekPixel(sx, sy)->word(), m);
    }
  }
  return true;
}

// The same without a copy: each mirrored pixel is read from the flow image and, when it lies in
// the destination, its alpha takes its own selection weight there; the layer is written in
// block runs.
bool flipKernel(sFlt4Params* p, Integer len, bool AHorz, bool AVert) {
  if (!isValidFlt4Params(p) || len != kFltLen0) return false;
  const sRect& M = p->maskRect;
  const sRect& D = p->dstRect;
  const bool whole = p->fnEffectMask == &effectMaskNone;
  const Integer mx = M.x0 + M.x1 - 1, my = M.y0 + M.y1 - 1;
  const TMTC* flow = p->flowTC;
  geoPutRuns(p, p->layerPrt, D, 255, [&](Integer x, Integer y) {
    const Integer sx = AHorz ? mx - x : x, sy = AVert ? my - y : y;
    sBGRA c = *flow->seekPixel(sx, sy);
    if (!whole && isPointInRect(D, {sx, sy}))
      c.a = Byte(Cardinal(c.a) * effectWeight(p, sx, sy) / 255);
    return c.word();
  });
  return true;
}

}  // namespace

bool kernelFlipHPlain(sFlt4Params* p, const void*, Integer len) {
  return flipKernelPlain(p, len, true, false);
}
bool kernelFlipVPlain(sFlt4Params* p, const void*, Integer len) {
  return flipKernelPlain(p, len, false, true);
}
bool kernelFlipBothPlain(sFlt4Params* p, const void*, Integer len) {
  return flipKernelPlain(p, len, true, true);
}

bool kernelFlipH(sFlt4Params* p, const void*, Integer len) {
  return flipKernel(p, len, true, false);
}
bool kernelFlipV(sFlt4Params* p, const void*, Integer len) {
  return flipKernel(p, len, false, true);
}
bool kernelFlipBoth(sFlt4Params* p, const void*, Integer len) {
  return flipKernel(p, len, true, true);
}

bool eventFilterFlipH(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush) {
  return runFilterEntry(filterRow(fiFlipH), nullptr, APaper, AFlow, ALayerIndex, APush, nullptr);
}
bool eventFilterFlipV(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush) {
  return runFilterEntry(filterRow(fiFlipV), nullptr, APaper, AFlow, ALayerIndex, APush, nullptr);
}
bool eventFilterFlipBoth(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                         bool APush) {
  return runFilterEntry(filterRow(fiFlipBoth), nullptr, APaper, AFlow, ALayerIndex, APush, nullptr);
}

}  // namespace vg
