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
#include "filters/geometricMath.h"

namespace vg {

namespace {

// The puts at full weight over every pixel of r, in block runs: the colour over the kept alpha
// (APutStd), else the whole word, or only alpha 0 when the colour is transparent.
void putRunsWhole(CBlockVMTC* img, const sRect& r, bool APutStd, Cardinal col) {
  const Integer unit = img->BLOCK_UNIT;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1;) {
      const Integer end = std::min(r.x1, (x & ~(unit - 1)) + unit);
      if (auto* w = reinterpret_cast<Cardinal*>(img->seekPixelNC(x, y))) {
        if (APutStd)
          for (Integer i = x; i < end; ++i, ++w) *w = (*w & 0xFF000000u) | (col & 0x00FFFFFFu);
        else if ((col >> 24) != 0)
          std::fill_n(w, end - x, col);
        else
          for (Integer i = x; i < end; ++i, ++w) *w &= 0x00FFFFFFu;
      }
      x = end;
    }
}

template <bool AFast>
bool mosaicBody(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2) return false;
  sFltObj2 r;
  std::memcpy(&r, obj, sizeof r);
  const Integer s = r.data0.all;
  if (s < 1) return false;
  const bool putStd = r.data1.all != 0 || p->layerPrt;
  const fptrPixelPut4core put = filterPut(putStd);
  const sRect& M = p->maskRect;
  const sRect& D = p->dstRect;
  using I64 = std::int64_t;
  for (Integer cy = M.y0 / s; cy <= (M.y1 - 1) / s; ++cy) {
    const Integer top = Integer(I64(cy) * s);
    const Integer bottom = Integer(std::min<I64>((I64(cy) + 1) * s, M.y1));
    for (Integer cx = M.x0 / s; cx <= (M.x1 - 1) / s; ++cx) {
      const Integer left = Integer(I64(cx) * s);
      const Integer right = Integer(std::min<I64>((I64(cx) + 1) * s, M.x1));
      const sRect w{std::max(left, D.x0), std::max(top, D.y0), std::min(right, D.x1),
                    std::min(bottom, D.y1)};
      if constexpr (AFast) {
        // A cell that misses the destination is not averaged.
        if (w.x0 >= w.x1 || w.y0 >= w.y1) continue;
      }
      sBGRA c;
      averageRectRows(c, p->flowTC, {left, top, right, bottom});
      const Cardinal col = c.word();
      if constexpr (AFast) {
        if (p->fnEffectMask == &effectMaskNone)
          putRunsWhole(p->layerTC, w, putStd, col);
        else
          geoPutRuns(p, putStd, w, 255, [col](Integer, Integer) { return col; });
        continue;
      }
      for (Integer y = w.y0; y < w.y1; ++y)
        for (Integer x = w.x0; x < w.x1; ++x) {
          const Cardinal m = effectWeight(p, x, y);
          if (m == 0) continue;
          if (psBGRA px = p->layerTC->seekPixelNC(x, y)) put(px, col, m);
        }
    }
  }
  return true;
}

}  // namespace

bool kernelMosaic4(sFlt4Params* p, const void* obj, Integer len) {
  return mosaicBody<true>(p, obj, len);
}
bool kernelMosaic4Plain(sFlt4Params* p, const void* obj, Integer len) {
  return mosaicBody<false>(p, obj, len);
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
