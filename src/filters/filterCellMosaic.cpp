// Mosaic: a square grid anchored at the layer's origin; every cell that meets the working
// rectangle takes the average colour of the flow image over the cell (edge cells reading
// outside the rectangle) and writes it inside, through the selection.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"

namespace vg {

namespace {

// The put at full weight over the n pixels at w: the colour over the kept alpha (APutStd), else
// the whole word, or only alpha 0 when the colour is transparent. Each word keeps the bits of a
// mask and takes the rest from a constant, four at a time; with nothing kept, only stores.
void putRunWhole(Cardinal* w, Integer n, bool APutStd, Cardinal col) {
  const Cardinal keep = APutStd ? 0xFF000000u : (col >> 24) != 0 ? 0u : 0x00FFFFFFu;
  const Cardinal put = APutStd ? col & 0x00FFFFFFu : (col >> 24) != 0 ? col : 0u;
  const __m128i k = _mm_set1_epi32(Integer(keep)), c = _mm_set1_epi32(Integer(put));
  Integer i = 0;
  if (keep == 0)
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i), c);
  for (; i + 4 <= n; i += 4) {
    __m128i* q = reinterpret_cast<__m128i*>(w + i);
    _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), k), c));
  }
  for (; i < n; ++i) w[i] = (w[i] & keep) | put;
}

// The same over every pixel of r, in block runs.
void putRunsWhole(CBlockVMTC* img, const sRect& r, bool APutStd, Cardinal col) {
  const Integer unit = img->BLOCK_UNIT;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1;) {
      const Integer end = std::min(r.x1, (x & ~(unit - 1)) + unit);
      if (auto* w = reinterpret_cast<Cardinal*>(img->seekPixelNC(x, y)))
        putRunWhole(w, end - x, APutStd, col);
      x = end;
    }
}

// The mosaic over the whole selection with cells up to kMaxRowMeanWidth wide, a row of cells at
// a time: the cells that meet the destination averaged together, each source row read once
// along them, then their colours written row by row in block runs. The same colours and
// pixels as cell by cell.
void mosaicCellRows(sFlt4Params* p, Integer s, bool APutStd) {
  using I64 = std::int64_t;
  const sRect& M = p->maskRect;
  const sRect& D = p->dstRect;
  // The cells of a row that meet the destination's columns, side by side: their edges, and
  // the columns each writes.
  std::vector<Integer> edges, x0s;
  Integer x1 = 0;
  for (Integer cx = M.x0 / s; cx <= (M.x1 - 1) / s; ++cx) {
    const Integer left = Integer(I64(cx) * s);
    const Integer right = Integer(std::min<I64>((I64(cx) + 1) * s, M.x1));
    if (std::max(left, D.x0) >= std::min(right, D.x1)) continue;
    if (edges.empty()) edges.push_back(left);
    edges.push_back(right);
    x0s.push_back(std::max(left, D.x0));
    x1 = std::min(right, D.x1);
  }
  const Integer count = Integer(x0s.size());
  if (count == 0) return;
  std::vector<SRowsAverage> sums(std::size_t(count), SRowsAverage{});
  std::vector<Cardinal> cols(sums.size());
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT;
  for (Integer cy = M.y0 / s; cy <= (M.y1 - 1) / s; ++cy) {
    const Integer top = Integer(I64(cy) * s);
    const Integer bottom = Integer(std::min<I64>((I64(cy) + 1) * s, M.y1));
    const Integer y0 = std::max(top, D.y0), y1 = std::min(bottom, D.y1);
    if (y0 >= y1) continue;
    std::fill(sums.begin(), sums.end(), SRowsAverage{});
    for (Integer y = top; y < bottom; ++y)
      addRowMeans(sums.data(), p->flowTC->seekPixel(0, y), edges.data(), count);
    for (Integer k = 0; k < count; ++k) {
      sBGRA c;
      storeRowsAverage(c, {edges[std::size_t(k)], top, edges[std::size_t(k) + 1], bottom},
                       sums[std::size_t(k)]);
      cols[std::size_t(k)] = c.word();
    }
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = x0s[0]; x < x1;) {
        const Integer end = std::min(x1, (x & ~(unit - 1)) + unit);
        if (auto* w = reinterpret_cast<Cardinal*>(img->seekPixelNC(x, y))) {
          // The cells side by side from the one holding x (cells are s wide from edges[0]).
          for (Integer i = x, k = (x - edges[0]) / s; i < end; ++k) {
            const Integer e = std::min(end, k + 1 < count ? x0s[std::size_t(k) + 1] : x1);
            putRunWhole(w + (i - x), e - i, APutStd, cols[std::size_t(k)]);
            i = e;
          }
        }
        x = end;
      }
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
  if (AFast && p->fnEffectMask == &effectMaskNone && s <= kMaxRowMeanWidth) {
    mosaicCellRows(p, s, putStd);
    return true;
  }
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
