// The area average of CScaleImageFilter (the flow image seen through the selection, the layer
// mode's neutral colour outside) without its virtual slots: the same walk over the 16.16
// rectangle, the four channels of each sample added side by side in single (each lane in the
// order the slots add), the selected value of each source pixel formed in place, and the same
// stores. GetColorAA and GetColorAA2 stay the references; both give the same bytes.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "base/types.h"
#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/scaleImage.h"
#include "filters/filterParams.h"
#include "filters/filterSamplers.h"
#include "filters/geometricMath.h"

namespace vg {

// Four single lanes as an element of a container.
struct alignas(16) SLanes4 {
  __m128 v;
};

// One axis of the area walk: the first pixel p, the covered parts of the leading and trailing
// pixels, the count n of whole pixels between them (negative when the span lies inside one
// pixel) and the span's length, after the clamps at the limit.
struct SAreaAxis {
  Integer p = 0;
  fixp lead = 0, trail = 0;
  Integer n = 0;
  fixp len = 0;
};

inline SAreaAxis areaAxis(fixp a0, fixp a1, fixp ALimit) {
  const auto floorOf = [](fixp v) { return fixp(Cardinal(v) & 0xFFFF0000u); };
  const auto ceilOf = [](fixp v) { return fixp((Cardinal(v) + 0xFFFFu) & 0xFFFF0000u); };
  if (a1 > ALimit) a1 = ALimit;
  // Where the rounded rate outruns the source the span takes the last pixel instead.
  if (a0 >= ALimit) a0 = ALimit - kFixOne;
  const fixp c = ceilOf(a0);
  return {a0 >> 16, c - a0, a1 - floorOf(a1), (floorOf(a1) - c) >> 16, a1 - a0};
}

class CSelectedAreaSampler {
 public:
  explicit CSelectedAreaSampler(const sFlt4Params& AParam);
  // Over a plain image instead, as CScaleImageTMTC reads it (the image's own bounds): the raw
  // forms (ARaw true) of area and point read its pixels as they are.
  explicit CSelectedAreaSampler(const TMTC* AImage);

  const sBGRA& UndefCol() const { return FUndefCol; }
  fixp XLimit() const { return FXLimit; }
  fixp YLimit() const { return FYLimit; }

  // CScaleImageFilter::GetColorAA (AAlpha false) or GetColorAA2 over (x0, y0) - (x1, y1); with
  // ARaw CScaleImageTMTC::calcSrcRectNC (2) over the plain image.
  template <bool AAlpha, bool ARaw = false>
  void area(sBGRA& AOut, fixp x0, fixp y0, fixp x1, fixp y1) const;
  // Around a 16.16 point: the rectangle (x - 0x8000, y - 0x8000, x + 0x8001, y + 0x8001).
  template <bool AAlpha>
  void point(sBGRA& AOut, fixp x, fixp y) const {
    area<AAlpha>(AOut, x - 0x8000, y - 0x8000, x + 0x8001, y + 0x8001);
  }

  // The flow row y, or nil outside the layer.
  const sBGRA* rowOf(Integer y) const {
    return y >= 0 && y < FHeight ? FImage->seekPixel(0, y) : nullptr;
  }
  // The selected value of pixel x of row y (row as rowOf gives it): the flow pixel put into
  // the undefined colour at its selection weight; the undefined colour outside the layer.
  template <bool ARaw = false>
  [[gnu::always_inline]] Cardinal selected(const sBGRA* row, Integer x, Integer y) const {
    if (row == nullptr || x < 0 || x >= FWidth) return FUndefCol.word();
    if constexpr (ARaw) return row[x].word();
    const Cardinal m = FWhole ? 255u : effectWeight(&FParam, x, y);
    sBGRA c = FUndefCol;
    if (FParam.layerPrt)
      SGeoPutStd::put(&c, row[x].word(), m);
    else
      SGeoPutBlend::put(&c, row[x].word(), m);
    return c.word();
  }

  // selected(row y, x) for x0 <= x < x1 into AOut; the whole selection without a call per
  // pixel.
  void selectedRow(Integer y, Integer x0, Integer x1, Cardinal* AOut) const {
    const sBGRA* row = rowOf(y);
    if (!FWhole || row == nullptr) {
      for (Integer x = x0; x < x1; ++x) *AOut++ = selected(row, x, y);
      return;
    }
    const Cardinal undef = FUndefCol.word();
    const Integer a = std::clamp(0, x0, x1), b = std::clamp(FWidth, a, x1);
    for (Integer x = x0; x < a; ++x) *AOut++ = undef;
    // At full weight the put takes the colour over the undefined colour's alpha, the blend the
    // whole pixel, or the undefined colour at alpha 0 where the pixel is transparent.
    if (FParam.layerPrt)
      for (Integer x = a; x < b; ++x)
        *AOut++ = (row[x].word() & 0x00FFFFFFu) | (undef & 0xFF000000u);
    else
      for (Integer x = a; x < b; ++x) {
        const Cardinal c = row[x].word();
        *AOut++ = (c >> 24) != 0 ? c : undef & 0x00FFFFFFu;
      }
    for (Integer x = b; x < x1; ++x) *AOut++ = undef;
  }

  // The flow row y itself where its pixels are the words selectedRow gives inside the layer, or
  // for the alpha form (AAlpha) differ from them only where alpha is 0 (both weigh 0 there):
  // the whole selection on an unlocked layer; nil otherwise or outside the layer.
  template <bool AAlpha>
  const Cardinal* rawRow(Integer y) const {
    if (!AAlpha || !FWhole || FParam.layerPrt) return nullptr;
    return reinterpret_cast<const Cardinal*>(rowOf(y));
  }
  Integer width() const { return FWidth; }
  Integer height() const { return FHeight; }
  const TMTC* image() const { return FImage; }

  // B, G, R, A of a word as four singles; the alpha form B * A, G * A, R * A, A.
  template <bool AAlpha>
  [[gnu::always_inline]] static __m128 lanes(Cardinal w) {
    const __m128i z = _mm_setzero_si128();
    __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(w)), z);
    if constexpr (AAlpha) {
      __m128i a = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
      a = _mm_insert_epi16(a, 1, 3);
      v = _mm_mullo_epi16(v, a);  // at most 255 * 255: fits an unsigned 16-bit lane
    }
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, z));
  }

  // storeAverageBGRA (AAlpha false) or storeAverageAlphaBGRA of the sums B, G, R, A, the four
  // channels side by side: the same single and double steps, truncByte as a clamp of the
  // double into 0..255 (NaN to 0) before truncation.
  template <bool AAlpha>
  static Cardinal store(__m128 acc, Single weight) {
    __m128d lo, hi;
    if constexpr (AAlpha) {
      const Single a = _mm_cvtss_f32(_mm_shuffle_ps(acc, acc, _MM_SHUFFLE(3, 3, 3, 3)));
      if (a == 0.0f) return 0x00FFFFFFu;
      const __m128 q = _mm_div_ps(acc, _mm_setr_ps(a, a, a, weight));
      const __m128d add = _mm_set1_pd(0.01);
      lo = _mm_add_pd(_mm_cvtps_pd(q), add);
      hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(q, q)), add);
    } else {
      const __m128d add = _mm_set1_pd(0.01), w = _mm_set1_pd(double(weight));
      lo = _mm_div_pd(_mm_add_pd(_mm_cvtps_pd(acc), add), w);
      hi = _mm_div_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(acc, acc)), add), w);
    }
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0);
    lo = _mm_min_pd(_mm_max_pd(lo, zero), top);  // max_pd gives its second operand for NaN
    hi = _mm_min_pd(_mm_max_pd(hi, zero), top);
    const __m128i i = _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
    const __m128i b = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    return Cardinal(_mm_cvtsi128_si32(b));
  }

  // One row span as CScaleImage::addSrcSpan adds it: a leading part pixel, n whole ones, a
  // trailing part pixel.
  template <bool AAlpha, bool ARaw = false>
  [[gnu::always_inline]] __m128 span(__m128 acc, Integer x, Integer y, fixp lead, fixp trail,
                                     Integer n) const {
    const sBGRA* row = rowOf(y);
    if (lead > 0) {
      acc = _mm_add_ps(
          acc, _mm_mul_ps(lanes<AAlpha>(selected<ARaw>(row, x, y)), _mm_set1_ps(fixToFloat(lead))));
      ++x;
    }
    for (Integer k = 0; k < n; ++k, ++x)
      acc = _mm_add_ps(acc, lanes<AAlpha>(selected<ARaw>(row, x, y)));
    if (trail > 0)
      acc = _mm_add_ps(acc, _mm_mul_ps(lanes<AAlpha>(selected<ARaw>(row, x, y)),
                                       _mm_set1_ps(fixToFloat(trail))));
    return acc;
  }

 private:
  sFlt4Params FParam;
  const TMTC* FImage = nullptr;
  bool FWhole = true;
  Integer FWidth = 0, FHeight = 0;
  fixp FXLimit = 0, FYLimit = 0;
  sBGRA FUndefCol{};
};

template <bool AAlpha, bool ARaw>
void CSelectedAreaSampler::area(sBGRA& AOut, fixp x0, fixp y0, fixp x1, fixp y1) const {
  const SAreaAxis ax = areaAxis(x0, x1, FXLimit), ay = areaAxis(y0, y1, FYLimit);
  Integer py = ay.p;
  __m128 acc = _mm_setzero_ps();
  Single weight;
  if (ax.n < 0 && ay.n < 0) {
    acc = lanes<AAlpha>(selected<ARaw>(rowOf(py), ax.p, py));
    weight = 1.0f;
  } else if (ax.n < 0) {
    if (ay.lead > 0) {
      acc = span<AAlpha, ARaw>(acc, ax.p, py, ay.lead, 0, 0);
      ++py;
    }
    for (Integer k = 0; k < ay.n; ++k, ++py) acc = span<AAlpha, ARaw>(acc, ax.p, py, 0, 0, 1);
    if (ay.trail > 0) acc = span<AAlpha, ARaw>(acc, ax.p, py, ay.trail, 0, 0);
    weight = fixToFloat(ay.len);
  } else if (ay.n < 0) {
    acc = span<AAlpha, ARaw>(acc, ax.p, py, ax.lead, ax.trail, ax.n);
    weight = fixToFloat(ax.len);
  } else {
    if (ay.lead > 0) {
      acc = _mm_mul_ps(span<AAlpha, ARaw>(acc, ax.p, py, ax.lead, ax.trail, ax.n),
                       _mm_set1_ps(fixToFloat(ay.lead)));
      ++py;
    }
    for (Integer k = 0; k < ay.n; ++k, ++py)
      acc =
          _mm_add_ps(acc, span<AAlpha, ARaw>(_mm_setzero_ps(), ax.p, py, ax.lead, ax.trail, ax.n));
    if (ay.trail > 0)
      acc = _mm_add_ps(
          acc, _mm_mul_ps(span<AAlpha, ARaw>(_mm_setzero_ps(), ax.p, py, ax.lead, ax.trail, ax.n),
                          _mm_set1_ps(fixToFloat(ay.trail))));
    weight = fixToFloat(ax.len) * fixToFloat(ay.len);
  }
  AOut.setWord(store<AAlpha>(acc, weight));
}

// AOut[i] := point<true> at (xs[i], ys[i]) of the raw form (area<true, true>) for i < n, for a
// sampler whose undefined colour has alpha 0, so that a pixel outside the image adds nothing
// to any sum: eight points a step where the processor has AVX2 (the four pixels gathered, or
// read as two pairs per point where every square lies inside the image, each channel's sums in
// single lanes in the order area takes them), one by one otherwise and for the rest of the
// run. Both give area's words.
void rawAlphaPointRow(const CSelectedAreaSampler& ASampler, const fixp* xs, const fixp* ys,
                      Integer n, Cardinal* AOut);
// The same one point at a time through area.
void rawAlphaPointRowPlain(const CSelectedAreaSampler& ASampler, const fixp* xs, const fixp* ys,
                           Integer n, Cardinal* AOut);

// AOut[i] := samplePixelInsetRaw<AAlpha> at (xs[i], ys[i]) in ABound with lerpColorCallback
// for i < n, for a sampler over a plain image (the raw form): eight points a step where the
// processor has AVX2 and the bound is a rectangle of whole pixels inside the image (each
// square's two columns and two rows gathered, the sums in single lanes in the order area takes
// them; the callback is left out there, as it moves no byte: it blends the sample with itself),
// one by one otherwise and for the rest of the run. Both give the same words.
template <bool AAlpha>
void rawInsetPixelRow(const CSelectedAreaSampler& ASampler, const fixp* xs, const fixp* ys,
                      const sRect& ABound, Integer n, Cardinal* AOut);
// The same one point at a time through samplePixelInsetRaw.
template <bool AAlpha>
void rawInsetPixelRowPlain(const CSelectedAreaSampler& ASampler, const fixp* xs, const fixp* ys,
                           const sRect& ABound, Integer n, Cardinal* AOut);

// samplePixelInset (AAlpha false) or samplePixelInset2 over a CScaleImageTMTC of the sampler's
// plain image: the pixel-sized rectangle around (x, y) held at least half a pixel inside the
// bound, averaged, and the callback with the covered fraction when some was cut.
template <bool AAlpha>
void samplePixelInsetRaw(sBGRA& AOut, const CSelectedAreaSampler& ASampler, fixp x, fixp y,
                         const sRect& b, fptrCoverageCallback cb) {
  const sRect r0{x - 0x8000, y - 0x8000, x + 0x8000, y + 0x8000};
  const fixp a = fixMul(r0.x1 - r0.x0, r0.y1 - r0.y0);
  sRect r = r0;
  r.x0 = std::clamp(r.x0, b.x0, b.x1 - 0x8000);
  r.y0 = std::clamp(r.y0, b.y0, b.y1 - 0x8000);
  r.x1 = std::clamp(r.x1, b.x0 + 0x8000, b.x1);
  r.y1 = std::clamp(r.y1, b.y0 + 0x8000, b.y1);
  const fixp a2 = fixMul(r.x1 - r.x0, r.y1 - r.y0);
  ASampler.area<AAlpha, true>(AOut, r.x0, r.y0, r.x1, r.y1);
  if (a2 < a) cb(&AOut, &AOut, Single(a2) / Single(a));
}

}  // namespace vg
