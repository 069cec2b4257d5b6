// Mosaic: a square grid anchored at the layer's origin; every cell that meets the working
// rectangle takes the average colour of the flow image over the cell (edge cells reading
// outside the rectangle) and writes it inside, through the selection.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/geometricFilters.h"

namespace vg {

bool kernelMosaic4(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Integer s = r.data0.all;
  if (s < 1) return false;
  const fptrPixelPut4core put = filterPut(r.data1.all != 0 || p->layerPrt);
  const sRect& M = p->maskRect;
  const sRect& D = p->dstRect;
  using I64 = std::int64_t;
  for (Integer cy = M.y0 / s; cy <= (M.y1 - 1) / s; ++cy) {
    const Integer top = Integer(I64(cy) * s);
    const Integer bottom = Integer(std::min<I64>((I64(cy) + 1) * s, M.y1));
    for (Integer cx = M.x0 / s; cx <= (M.x1 - 1) / s; ++cx) {
      const Integer left = Integer(I64(cx) * s);
      const Integer right = Integer(std::min<I64>((I64(cx) + 1) * s, M.x1));
      sBGRA c;
      averageRectRows(c, p->flowTC, {left, top, right, bottom});
      const Integer ya = std::max(top, D.y0), yb = std::min(bottom, D.y1);
      const Integer xa = std::max(left, D.x0), xb = std::min(right, D.x1);
      for (Integer y = ya; y < yb; ++y)
        for (Integer x = xa; x < xb; ++x) {
          const Cardinal m = effectWeight(p, x, y);
          if (m == 0) continue;
          if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, c.word(), m);
        }
    }
  }
  return true;
}

sFltObj2 gLastMosaic4{{.all = 16}, {}};

bool lastMosaic4Param(sFltObj2& ARecord, const CFlt4Core& ARunner) {
  const Integer size = gLastMosaic4.data0.all;
  clearFltObj2(ARecord);
  ARecord.data0.all = size;
  ARecord.data1.all = runnerLayerLock(ARunner);
  return true;
}

bool filterMosaic4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                   bool AUseStored) {
  return runFilterCommand(filterRow(fiMosaic4), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterMosaic4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                        Integer ASize, Integer ALock) {
  sFltObj2 r;
  clearFltObj2(r);
  r.data0.all = ASize;
  r.data1.all = ALock;
  return runFilterEntry(filterRow(fiMosaic4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

}  // namespace vg
