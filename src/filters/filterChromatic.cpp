// Chromatic aberration: red, green and blue of the working rectangle each read from the flow
// image at their own pixel offset (clamped into the layer), every sample flattened over white by
// its own alpha; the pixel keeps its alpha, and a soft selection mixes the colour in by its
// value.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/cpuFeatures.h"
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

// The flow rows one output row reads: its own (for alpha) and the three channels' sources.
struct SChromaticRows {
  const sBGRA* own;
  const sBGRA* r;
  const sBGRA* g;
  const sBGRA* b;
};

// Columns [lo, hi) of the rectangle whose three source columns all lie inside the layer.
struct SChromaticSpan {
  Integer lo;
  Integer hi;
};

SChromaticSpan chromaticInside(const std::int64_t* o, Integer W, Integer x0, Integer x1) {
  std::int64_t lo = x0, hi = x1;
  for (Integer k = 0; k < 6; k += 2) {
    lo = std::max(lo, o[k]);
    hi = std::min(hi, std::int64_t(W) + o[k]);
  }
  if (lo >= hi) return {x0, x0};
  return {Integer(lo), Integer(hi)};
}

void chromaticOne(psBGRA d, const SChromaticRows& R, const std::int64_t* o, Integer W, Integer i) {
  const sBGRA* sr = &R.r[chromaticClamp(i, o[0], W - 1)];
  const sBGRA* sg = &R.g[chromaticClamp(i, o[2], W - 1)];
  const sBGRA* sb = &R.b[chromaticClamp(i, o[4], W - 1)];
  d->setWord(chromaticChannel(sb, sb->b) | chromaticChannel(sg, sg->g) << 8 |
             chromaticChannel(sr, sr->r) << 16 | Cardinal(R.own[i].a) << 24);
}

// Eight pixels at x, all sources inside their rows: each channel over white by its own alpha.
void chromaticEight(psBGRA d, const SChromaticRows& R, const std::int64_t* o, Integer x) {
  const sBGRA* r = R.r + (x - o[0]);
  const sBGRA* g = R.g + (x - o[2]);
  const sBGRA* b = R.b + (x - o[4]);
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  const __m128i rv = chromaticLanes(loadWords(r), loadWords(r + 4), 16);
  const __m128i gv = chromaticLanes(loadWords(g), loadWords(g + 4), 8);
  const __m128i bv = chromaticLanes(loadWords(b), loadWords(b + 4), 0);
  // B | G << 8 and R | 0 << 8 as 16-bit pairs, then interleaved into words.
  const __m128i bg = _mm_or_si128(bv, _mm_slli_epi16(gv, 8));
  const __m128i lo4 = _mm_unpacklo_epi16(bg, rv), hi4 = _mm_unpackhi_epi16(bg, rv);
  __m128i* dv = reinterpret_cast<__m128i*>(d);
  _mm_storeu_si128(dv, _mm_or_si128(lo4, _mm_and_si128(loadWords(R.own + x), alpha)));
  _mm_storeu_si128(dv + 1, _mm_or_si128(hi4, _mm_and_si128(loadWords(R.own + x + 4), alpha)));
}

// dst[x - x0] for x0 <= x < x1 (S: the row's inside columns), eight pixels at a time inside;
// the form for processors without AVX2.
void chromaticSpanSse2(psBGRA dst, const SChromaticRows& R, const std::int64_t* o, Integer W,
                       Integer x0, Integer x1, SChromaticSpan S) {
  Integer x = x0;
  const Integer lo = std::clamp(S.lo, x0, x1), hi = std::clamp(S.hi, x0, x1);
  for (; x < lo; ++x) chromaticOne(dst + (x - x0), R, o, W, x);
  for (; x + 8 <= hi; x += 8) chromaticEight(dst + (x - x0), R, o, x);
  for (; x < x1; ++x) chromaticOne(dst + (x - x0), R, o, W, x);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VG_CHROMATIC_AVX2 1
#define VG_CHROMATIC_TARGET __attribute__((target("avx2")))

VG_CHROMATIC_TARGET inline __m256i load8(const sBGRA* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// chromaticSpanSse2 in 256-bit steps: where all three samples of the eight pixels are opaque
// (over white they are their own values) the bytes are picked as they are.
VG_CHROMATIC_TARGET void chromaticSpanAvx2(psBGRA dst, const SChromaticRows& R,
                                           const std::int64_t* o, Integer W, Integer x0, Integer x1,
                                           SChromaticSpan S) {
  Integer x = x0;
  const Integer lo = std::clamp(S.lo, x0, x1), hi = std::clamp(S.hi, x0, x1);
  for (; x < lo; ++x) chromaticOne(dst + (x - x0), R, o, W, x);
  const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i gMask = _mm256_set1_epi32(0xFF00), rMask = _mm256_set1_epi32(0xFF0000);
  // Walking pointers in locals: the stores may alias anything, so fields would be reloaded.
  const sBGRA *r = R.r + (x - o[0]), *g = R.g + (x - o[2]), *b = R.b + (x - o[4]), *own = R.own + x;
  psBGRA d = dst + (x - x0);
  for (; x + 8 <= hi; x += 8, r += 8, g += 8, b += 8, own += 8, d += 8) {
    const __m256i rw = load8(r), gw = load8(g), bw = load8(b);
    if (!_mm256_testc_si256(_mm256_and_si256(_mm256_and_si256(rw, gw), bw), alpha)) {
      chromaticEight(d, R, o, x);
      continue;
    }
    const __m256i bg = _mm256_blendv_epi8(bw, gw, gMask);
    const __m256i bgr = _mm256_blendv_epi8(bg, rw, rMask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(bgr, load8(own), alpha));
  }
  for (; x < x1; ++x) chromaticOne(dst + (x - x0), R, o, W, x);
}

#endif

using ChromaticSpanFn = void (*)(psBGRA, const SChromaticRows&, const std::int64_t*, Integer,
                                 Integer, Integer, SChromaticSpan);

ChromaticSpanFn chromaticSpanFn() {
#if defined(VG_CHROMATIC_AVX2)
  if (filtersHaveAvx2()) return &chromaticSpanAvx2;
#endif
  return &chromaticSpanSse2;
}

}  // namespace

// The same pixels written straight into the layer's block runs (eight at a time where no
// offset leaves the layer); with a selection image each pixel is then mixed into its flow pixel
// as the plain form does.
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
  const SChromaticSpan inside = chromaticInside(o, W, D.x0, D.x1);
  const ChromaticSpanFn span = chromaticSpanFn();
  SChromaticRows R{};
  Integer rowY = D.y0 - 1;
  forRowRuns(p->layerTC, D, [&](psBGRA px, Integer x, Integer end, Integer y) {
    if (px == nullptr) return;
    if (y != rowY) {
      rowY = y;
      R = {flow->seekPixel(0, y), flow->seekPixel(0, chromaticClamp(y, o[1], H - 1)),
           flow->seekPixel(0, chromaticClamp(y, o[3], H - 1)),
           flow->seekPixel(0, chromaticClamp(y, o[5], H - 1))};
    }
    span(px, R, o, W, x, end, inside);
    if (hasMask)
      for (Integer i = x; i < end; ++i) {
        const Byte m = Byte(p->maskData->getMaskValue(i - p->layerPos.x, y - p->layerPos.y));
        if (m == 255) continue;
        const Cardinal col = px[i - x].word();
        px[i - x] = R.own[i];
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
