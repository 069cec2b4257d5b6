// Chromatic aberration: red, green and blue of the working rectangle each read from the flow
// image at their own pixel offset (clamped into the layer), every sample flattened over white by
// its own alpha; the pixel keeps its alpha, and a soft selection mixes the colour in by its
// value.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"
#include "layers/maskData.h"

namespace vg {
namespace {

Cardinal chromaticChannel(const sBGRA* s, Byte v) {
  return (Cardinal(v) * s->a + (255 - Cardinal(s->a)) * 255) / 255;
}

Integer chromaticClamp(Integer v, std::int64_t off, Integer hi) {
  return Integer(std::clamp<std::int64_t>(std::int64_t(v) - off, 0, hi));
}

}  // namespace

bool kernelChromaticAberrationPlain(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen6) return false;
  Integer o[6];
  std::memcpy(o, obj, sizeof o);
  if (std::all_of(o, o + 6, [](Integer v) { return v == 0; })) return true;
  const sRect& D = p->dstRect;
  const Integer dw = D.x1 - D.x0, dh = D.y1 - D.y0;
  TMTC t(dw, dh);
  if (!t.isEnable()) return false;
  TPoint at{0, 0};
  sBox box{D.x0, D.y0, dw, dh};
  t.copyArea(p->flowTC, &at, &box);
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  const bool hasMask = p->maskData != nullptr && p->maskData->hasMask();
  for (Integer y = D.y0; y < D.y1; ++y) {
    const Integer ry = chromaticClamp(y, o[1], H - 1), gy = chromaticClamp(y, o[3], H - 1),
                  by = chromaticClamp(y, o[5], H - 1);
    psBGRA row = t.seekPixel(0, y - D.y0);
    for (Integer x = D.x0; x < D.x1; ++x) {
      const sBGRA* sr = p->flowTC->seekPixel(chromaticClamp(x, o[0], W - 1), ry);
      const sBGRA* sg = p->flowTC->seekPixel(chromaticClamp(x, o[2], W - 1), gy);
      const sBGRA* sb = p->flowTC->seekPixel(chromaticClamp(x, o[4], W - 1), by);
      psBGRA tp = &row[x - D.x0];
      const Cardinal col = chromaticChannel(sb, sb->b) | chromaticChannel(sg, sg->g) << 8 |
                           chromaticChannel(sr, sr->r) << 16 | Cardinal(tp->a) << 24;
      if (hasMask) {
        const Byte m = Byte(p->maskData->getMaskValue(x - p->layerPos.x, y - p->layerPos.y));
        if (m == 255)
          tp->setWord(col);
        else if (m != 0)
          putPixelStd(tp, col, m);
      } else {
        tp->setWord(col);
      }
    }
  }
  p->layerTC->bltFrom(&t, D.x0, D.y0, 255);
  return true;
}

namespace {

// The channel values of eight pixels side by side: v of each word (bits AShift..AShift + 7)
// over white by the word's own alpha, each (v * a + (255 - a) * 255) div 255 in 16-bit lanes
// (the sum stays below 65536, where div255's multiply-shift is the exact quotient).
__m128i chromaticLanes(__m128i w0, __m128i w1, int AShift) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  const __m128i v =
      _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(w0, _mm_cvtsi32_si128(AShift)), byte),
                      _mm_and_si128(_mm_srl_epi32(w1, _mm_cvtsi32_si128(AShift)), byte));
  const __m128i a = _mm_packs_epi32(_mm_srli_epi32(w0, 24), _mm_srli_epi32(w1, 24));
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i n =
      _mm_add_epi16(_mm_mullo_epi16(v, a), _mm_mullo_epi16(_mm_sub_epi16(c255, a), c255));
  return _mm_srli_epi16(_mm_mulhi_epu16(n, _mm_set1_epi16(short(32897))), 7);
}

__m128i loadWords(const sBGRA* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// One row: dst[x - x0] for x0 <= x < x1 from the three source rows at their offsets (clamped
// into 0..W - 1), alpha from the pixel's own row.
void chromaticRow(psBGRA dst, const sBGRA* own, const sBGRA* rr, const sBGRA* gr, const sBGRA* br,
                  const std::int64_t* o, Integer W, Integer x0, Integer x1) {
  // Where every source column lies inside the layer, eight pixels at a time.
  std::int64_t lo = x0, hi = x1;
  for (Integer k = 0; k < 6; k += 2) {
    lo = std::max(lo, o[k]);
    hi = std::min(hi, std::int64_t(W) + o[k]);
  }
  Integer x = x0;
  const auto one = [&](Integer i) {
    const sBGRA* sr = &rr[chromaticClamp(i, o[0], W - 1)];
    const sBGRA* sg = &gr[chromaticClamp(i, o[2], W - 1)];
    const sBGRA* sb = &br[chromaticClamp(i, o[4], W - 1)];
    dst[i - x0].setWord(chromaticChannel(sb, sb->b) | chromaticChannel(sg, sg->g) << 8 |
                        chromaticChannel(sr, sr->r) << 16 | Cardinal(own[i].a) << 24);
  };
  if (lo < hi) {
    for (; x < Integer(lo); ++x) one(x);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 8 <= Integer(hi); x += 8) {
      const sBGRA* r = rr + (x - o[0]);
      const sBGRA* g = gr + (x - o[2]);
      const sBGRA* b = br + (x - o[4]);
      // The rows come from memory in order; asking ahead keeps the loads from waiting.
      _mm_prefetch(reinterpret_cast<const char*>(b + 256), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(r + 256), _MM_HINT_T0);
      const __m128i r0 = loadWords(r), r1 = loadWords(r + 4), g0 = loadWords(g),
                    g1 = loadWords(g + 4), b0 = loadWords(b), b1 = loadWords(b + 4);
      __m128i* d = reinterpret_cast<__m128i*>(dst + (x - x0));
      // Opaque samples over white are their own values: the bytes are taken as they are.
      const __m128i all = _mm_and_si128(_mm_and_si128(_mm_and_si128(r0, r1), _mm_and_si128(g0, g1)),
                                        _mm_and_si128(b0, b1));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alpha), alpha)) == 0xFFFF) {
        const auto pick = [&](__m128i rw, __m128i gw, __m128i bw, const sBGRA* ow) {
          return _mm_or_si128(_mm_or_si128(_mm_and_si128(bw, _mm_set1_epi32(0xFF)),
                                           _mm_and_si128(gw, _mm_set1_epi32(0xFF00))),
                              _mm_or_si128(_mm_and_si128(rw, _mm_set1_epi32(0xFF0000)),
                                           _mm_and_si128(loadWords(ow), alpha)));
        };
        _mm_storeu_si128(d, pick(r0, g0, b0, own + x));
        _mm_storeu_si128(d + 1, pick(r1, g1, b1, own + x + 4));
        continue;
      }
      const __m128i rv = chromaticLanes(r0, r1, 16);
      const __m128i gv = chromaticLanes(g0, g1, 8);
      const __m128i bv = chromaticLanes(b0, b1, 0);
      // B | G << 8 and R | 0 << 8 as 16-bit pairs, then interleaved into words.
      const __m128i bg = _mm_or_si128(bv, _mm_slli_epi16(gv, 8));
      const __m128i lo4 = _mm_unpacklo_epi16(bg, rv), hi4 = _mm_unpackhi_epi16(bg, rv);
      _mm_storeu_si128(d, _mm_or_si128(lo4, _mm_and_si128(loadWords(own + x), alpha)));
      _mm_storeu_si128(d + 1, _mm_or_si128(hi4, _mm_and_si128(loadWords(own + x + 4), alpha)));
    }
  }
  for (; x < x1; ++x) one(x);
}

}  // namespace

// The same rows, each computed whole (eight pixels at a time where no offset leaves the layer)
// and copied into the layer's block runs; with a selection image each pixel is then mixed into
// its flow pixel as the plain form does.
bool kernelChromaticAberration(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen6) return false;
  Integer oi[6];
  std::memcpy(oi, obj, sizeof oi);
  if (std::all_of(oi, oi + 6, [](Integer v) { return v == 0; })) return true;
  std::int64_t o[6];
  std::copy(oi, oi + 6, o);
  const sRect& D = p->dstRect;
  const Integer W = p->layerTC->Width(), H = p->layerTC->Height();
  const bool hasMask = p->maskData != nullptr && p->maskData->hasMask();
  const TMTC* flow = p->flowTC;
  const sBGRA* own = nullptr;
  const sBGRA *rr = nullptr, *gr = nullptr, *br = nullptr;
  Integer rowY = D.y0 - 1;
  std::vector<sBGRA> line(std::size_t(D.x1 - D.x0));
  forRowRuns(p->layerTC, D, [&](psBGRA px, Integer x, Integer end, Integer y) {
    if (y != rowY) {
      rowY = y;
      own = flow->seekPixel(0, y);
      rr = flow->seekPixel(0, chromaticClamp(y, o[1], H - 1));
      gr = flow->seekPixel(0, chromaticClamp(y, o[3], H - 1));
      br = flow->seekPixel(0, chromaticClamp(y, o[5], H - 1));
      chromaticRow(line.data(), own, rr, gr, br, o, W, D.x0, D.x1);
    }
    if (px == nullptr) return;
    std::memcpy(static_cast<void*>(px), line.data() + (x - D.x0),
                std::size_t(end - x) * sizeof(sBGRA));
    if (hasMask)
      for (Integer i = x; i < end; ++i) {
        const Byte m = Byte(p->maskData->getMaskValue(i - p->layerPos.x, y - p->layerPos.y));
        if (m == 255) continue;
        const Cardinal col = px[i - x].word();
        px[i - x] = own[i];
        if (m != 0) putPixelStd(&px[i - x], col, m);
      }
  });
  return true;
}

sFltObj6 gLastChromatic{{.all = 5}, {.all = 5}, {}, {}, {.all = -5}, {.all = -5}};

bool lastChromaticAberrationParam(sFltObj6& ARecord) {
  ARecord = gLastChromatic;
  return true;
}

bool filterChromaticAberration(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                               bool AUseStored) {
  return runFilterCommand(filterRow(fiChromaticAberration), AWindow, AFlow, ALayerIndex,
                          AUseStored);
}

bool eventFilterChromaticAberration(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                                    bool APush, const Integer* AValues) {
  sFltObj6 r;
  std::memcpy(static_cast<void*>(&r), AValues, sizeof r);
  return runFilterEntry(filterRow(fiChromaticAberration), nullptr, APaper, AFlow, ALayerIndex,
                        APush, &r);
}

}  // namespace vg
