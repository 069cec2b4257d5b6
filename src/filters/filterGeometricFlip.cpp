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

// The same with only the working rectangle copied (every mirrored pixel lies inside it) and
// the layer written in block runs.
bool flipKernel(sFlt4Params* p, Integer len, bool AHorz, bool AVert) {
  if (!isValidFlt4Params(p) || len != kFltLen0) return false;
  const sRect& M = p->maskRect;
  const sRect& D = p->dstRect;
  TMTC copy(M.x1 - M.x0, M.y1 - M.y0);
  if (!copy.isEnable()) return false;
  TPoint at{0, 0};
  sBox box{M.x0, M.y0, M.x1 - M.x0, M.y1 - M.y0};
  copy.copyArea(p->flowTC, &at, &box);
  if (p->fnEffectMask != &effectMaskNone)
    for (Integer y = D.y0; y < D.y1; ++y) {
      psBGRA px = copy.seekPixel(D.x0 - M.x0, y - M.y0);
      for (Integer x = D.x0; x < D.x1; ++x, ++px)
        px->a = Byte(Cardinal(px->a) * effectWeight(p, x, y) / 255);
    }
  const Integer mx = M.x1 - 1, my = M.y1 - 1;
  geoPutRuns(p, p->layerPrt, D, 255, [&](Integer x, Integer y) {
    const Integer sx = AHorz ? mx - x : x - M.x0;
    const Integer sy = AVert ? my - y : y - M.y0;
    return copy.seekPixel(sx, sy)->word();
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
