// The mirror images of the working rectangle (left-right, top-bottom, both), reached from
// recordings and from the rotation and scaling kernels. The source is the flow image with the
// selection folded into its alpha, so that only selected pixels travel, and each lands at its
// mirrored place through the selection there.
#include <emmintrin.h>

#include <algorithm>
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

// Four source words in the order the destination takes them (reversed for a left-right flip),
// put at full weight over the four destination words at d: locked, the colour over the kept
// alpha; unlocked, the whole word, or only alpha 0 where the source is transparent (the
// destination is read only then).
template <bool AReverse, bool ALock>
void flipPut4(const sBGRA* src, __m128i* d) {
  __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  if constexpr (AReverse) c = _mm_shuffle_epi32(c, _MM_SHUFFLE(0, 1, 2, 3));
  const __m128i alpha = _mm_set1_epi32(Integer(0xFF000000u));
  if constexpr (ALock) {
    _mm_storeu_si128(
        d, _mm_or_si128(_mm_andnot_si128(alpha, c), _mm_and_si128(alpha, _mm_loadu_si128(d))));
    return;
  }
  const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(c, alpha), _mm_setzero_si128());
  if (_mm_movemask_epi8(clear) != 0)
    c = _mm_or_si128(_mm_andnot_si128(clear, c),
                     _mm_and_si128(clear, _mm_andnot_si128(alpha, _mm_loadu_si128(d))));
  _mm_storeu_si128(d, c);
}

// Destination pixels x0..x1 of px from source row src: pixel x from column mx - x when
// mirrored, else from column x; at full weight, four at a time.
template <bool AReverse, bool ALock>
void flipRow(psBGRA px, const sBGRA* src, Integer x0, Integer x1, Integer mx) {
  Integer x = x0;
  for (; x + 4 <= x1; x += 4, px += 4) {
    const sBGRA* s = AReverse ? src + (mx - x - 3) : src + x;
    // The source rows come from memory in order (or in reverse); asking ahead keeps the loads
    // from waiting.
    _mm_prefetch(reinterpret_cast<const char*>(AReverse ? s - 128 : s + 128), _MM_HINT_T0);
    flipPut4<AReverse, ALock>(s, reinterpret_cast<__m128i*>(px));
  }
  for (; x < x1; ++x, ++px) {
    const Cardinal c = src[AReverse ? mx - x : x].word();
    if (ALock)
      SGeoPutStd::put(px, c, 255);
    else
      SGeoPutBlend::put(px, c, 255);
  }
}

template <bool AReverse>
void flipRows(sFlt4Params* p, bool AVert, Integer mx, Integer my) {
  const sRect& D = p->dstRect;
  const bool lock = p->layerPrt;
  forRowRuns(p->layerTC, D, [&](psBGRA px, Integer x, Integer end, Integer y) {
    if (px == nullptr) return;
    const sBGRA* src = p->flowTC->seekPixel(0, AVert ? my - y : y);
    if (lock)
      flipRow<AReverse, true>(px, src, x, end, mx);
    else
      flipRow<AReverse, false>(px, src, x, end, mx);
  });
}

// The same without a copy: each mirrored pixel is read from the flow image and, when it lies in
// the destination, its alpha takes its own selection weight there; the layer is written in
// block runs, under the whole selection a row of the flow image at a time.
bool flipKernel(sFlt4Params* p, Integer len, bool AHorz, bool AVert) {
  if (!isValidFlt4Params(p) || len != kFltLen0) return false;
  const sRect& M = p->maskRect;
  const sRect& D = p->dstRect;
  const bool whole = p->fnEffectMask == &effectMaskNone;
  const Integer mx = M.x0 + M.x1 - 1, my = M.y0 + M.y1 - 1;
  if (whole) {
    if (AHorz)
      flipRows<true>(p, AVert, mx, my);
    else
      flipRows<false>(p, AVert, mx, my);
    return true;
  }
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
