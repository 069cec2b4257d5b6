// Small fixed-point steps the geometric kernels share: the working rectangle in 16.16, the
// rounding conversion to 16.16 formed in 64 bits (equal to floatToFix wherever that fits), and
// a 16.16 value held inside the 32-bit range.
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "base/types.h"
#include "core/exUtils.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/filterParams.h"

namespace vg {

inline sRect fixRect16(const sRect& r) {
  return {fixp(std::int64_t(r.x0) * 65536), fixp(std::int64_t(r.y0) * 65536),
          fixp(std::int64_t(r.x1) * 65536), fixp(std::int64_t(r.y1) * 65536)};
}

// llrint of x * 65536 (nearest, halves to even); NaN gives 0, values beyond +-2^62 the nearest
// end.
inline std::int64_t floatToFix64(double x) {
  const double v = x * 65536.0;
  if (!(v == v)) return 0;
  constexpr double kLimit = 4611686018427387904.0;
  if (v >= kLimit) return std::int64_t(kLimit);
  if (v <= -kLimit) return -std::int64_t(kLimit);
  return std::llrint(v);
}

inline fixp clampToFix(std::int64_t v) {
  return fixp(std::clamp<std::int64_t>(v, std::numeric_limits<fixp>::min(),
                                       std::numeric_limits<fixp>::max()));
}

// The puts of the kernels as types, so that the run loops below inline them.
struct SGeoPutStd {
  static void put(psBGRA px, Cardinal c, Cardinal w) { putPixelStdInline(px, c, w); }
};
struct SGeoPutBlend {
  // At full weight the blend takes the colour whole, or only its alpha 0 when it is transparent.
  static void put(psBGRA px, Cardinal c, Cardinal w) {
    if (w != 255) {
      blendPixelLerpAlpha(px, c, w);
    } else if ((c >> 24) != 0) {
      px->setWord(c);
    } else {
      px->a = 0;
    }
  }
};

// run(px, x0, x1, y) for each row piece of r that lies in one block of the image, px its first
// pixel (nil where the block cannot be committed), block by block: the rows of a block top to
// bottom, the blocks of a block row left to right, the block rows top to bottom. A writer that
// reads nothing else walks each block's memory in order so, instead of a short piece of it per
// image row.
template <class Run>
void forBlockRuns(CBlockVMTC* img, const sRect& r, Run run) {
  const Integer unit = img->BLOCK_UNIT;
  for (Integer by = r.y0; by < r.y1;) {
    const Integer yEnd = std::min(r.y1, (by & ~(unit - 1)) + unit);
    for (Integer bx = r.x0; bx < r.x1;) {
      const Integer xEnd = std::min(r.x1, (bx & ~(unit - 1)) + unit);
      for (Integer y = by; y < yEnd; ++y) run(img->seekPixelNC(bx, y), bx, xEnd, y);
      bx = xEnd;
    }
    by = yEnd;
  }
}

// run(px, x0, x1, y) for each row piece of r that lies in one block of the image, px its first
// pixel (nil where the block cannot be committed), in row order: the rows top to bottom, the
// pieces of a row left to right. Each block is looked up once per band of block rows (its rows
// evenly spaced in its memory, checked at the band's last row; else looked up row by row).
template <class Run>
void forRowRuns(CBlockVMTC* img, const sRect& r, Run run) {
  const Integer unit = img->BLOCK_UNIT;
  std::vector<psBGRA> base;
  std::vector<std::ptrdiff_t> step;
  for (Integer by = r.y0; by < r.y1;) {
    const Integer yEnd = std::min(r.y1, (by & ~(unit - 1)) + unit);
    base.clear();
    step.clear();
    bool even = true;
    for (Integer bx = r.x0; bx < r.x1;) {
      const Integer xEnd = std::min(r.x1, (bx & ~(unit - 1)) + unit);
      psBGRA p0 = img->seekPixelNC(bx, by);
      std::ptrdiff_t d = 0;
      if (p0 != nullptr && yEnd - by > 1) {
        psBGRA p1 = img->seekPixelNC(bx, by + 1);
        psBGRA pl = img->seekPixelNC(bx, yEnd - 1);
        d = p1 - p0;
        even = even && p1 != nullptr && pl == p0 + d * (yEnd - 1 - by);
      }
      base.push_back(p0);
      step.push_back(d);
      bx = xEnd;
    }
    for (Integer y = by; y < yEnd; ++y) {
      std::size_t k = 0;
      for (Integer bx = r.x0; bx < r.x1; ++k) {
        const Integer xEnd = std::min(r.x1, (bx & ~(unit - 1)) + unit);
        psBGRA px = !even                ? img->seekPixelNC(bx, y)
                    : base[k] != nullptr ? base[k] + step[k] * (y - by)
                                         : nullptr;
        run(px, bx, xEnd, y);
        bx = xEnd;
      }
    }
    by = yEnd;
  }
}

// blendPixelLerpAlpha(px + j, col, w) for j < n with col opaque: every byte, alpha included,
// moves to col's by w / 255 (the alpha that comes out is at least w, so the colour always
// follows), four pixels at a time in 16-bit lanes; at w = 255 every pixel becomes col.
inline void blendRowOpaqueConst(psBGRA px, Integer n, Cardinal col, Cardinal w) {
  if (w == 0) return;
  if (w == 255) {
    std::fill_n(reinterpret_cast<Cardinal*>(px), n, col);
    return;
  }
  const __m128i z = _mm_setzero_si128();
  const __m128i cw = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(Integer(col)), z),
                                     _mm_set1_epi16(SmallInt(w)));
  const __m128i iw = _mm_set1_epi16(SmallInt(255 - w)), div = _mm_set1_epi16(SmallInt(0x8081));
  Integer j = 0;
  for (; j + 4 <= n; j += 4) {
    __m128i* d = reinterpret_cast<__m128i*>(px + j);
    const __m128i v = _mm_loadu_si128(d);
    const __m128i lo = _mm_add_epi16(cw, _mm_mullo_epi16(_mm_unpacklo_epi8(v, z), iw));
    const __m128i hi = _mm_add_epi16(cw, _mm_mullo_epi16(_mm_unpackhi_epi8(v, z), iw));
    _mm_storeu_si128(d, _mm_packus_epi16(_mm_srli_epi16(_mm_mulhi_epu16(lo, div), 7),
                                         _mm_srli_epi16(_mm_mulhi_epu16(hi, div), 7)));
  }
  for (; j < n; ++j) blendPixelLerpAlpha(px + j, col, w);
}

// Every pixel of r (inside the layer) with a selection weight m for which colour (x, y, c)
// answers true takes c at weight AScale * m / 255, row by row, in runs that lie side by side in
// one block of the layer. The same as locating and putting each such pixel by itself; the
// blocks a run touches are committed even where nothing is written.
template <class Put, class Colour>
void geoPutRunsIf(sFlt4Params* p, const sRect& r, Cardinal AScale, Colour colour) {
  CBlockVMTC* img = p->layerTC;
  const bool whole = p->fnEffectMask == &effectMaskNone;
  const Integer unit = img->BLOCK_UNIT;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1;) {
      const Integer end = std::min(r.x1, (x & ~(unit - 1)) + unit);
      psBGRA px = img->seekPixelNC(x, y);
      if (px != nullptr)
        for (Integer i = x; i < end; ++i, ++px) {
          const Cardinal m = whole ? 255u : effectWeight(p, i, y);
          Cardinal c;
          if (m != 0 && colour(i, y, c)) Put::put(px, c, AScale * m / 255);
        }
      x = end;
    }
}

// The colours col[j] put on px[j] for the pixels x0 + j (j < n) of row y that are wanted
// (AWanted nil or AWanted[j] not 0) and selected, at their selection weight: locked, the normal
// put; unlocked, the blend. Under the whole selection four pixels at a time: locked, the colour
// over the kept alpha; unlocked, the whole word, or alpha 0 where the colour is transparent.
inline void geoPutRow(const sFlt4Params* p, psBGRA px, Integer x0, Integer y, Integer n,
                      const Cardinal* col, const char* AWanted) {
  const bool lock = p->layerPrt, whole = p->fnEffectMask == &effectMaskNone;
  Integer j = 0;
  if (whole) {
    const __m128i z = _mm_setzero_si128(), rgb = _mm_set1_epi32(0x00FFFFFF);
    for (; j + 4 <= n; j += 4) {
      __m128i* d = reinterpret_cast<__m128i*>(px + j);
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + j));
      const __m128i old = _mm_loadu_si128(d);
      const __m128i kept = _mm_and_si128(old, rgb);
      __m128i put;
      if (lock) {
        put = _mm_or_si128(_mm_and_si128(c, rgb), _mm_andnot_si128(rgb, old));
      } else {
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(c, 24), z);
        put = _mm_or_si128(_mm_and_si128(clear, kept), _mm_andnot_si128(clear, c));
      }
      if (AWanted != nullptr) {
        Integer w4;
        std::memcpy(&w4, AWanted + j, 4);
        const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(w4), z);
        const __m128i want =
            _mm_xor_si128(_mm_cmpeq_epi32(_mm_unpacklo_epi16(w, z), z), _mm_set1_epi32(-1));
        put = _mm_or_si128(_mm_and_si128(want, put), _mm_andnot_si128(want, old));
      }
      _mm_storeu_si128(d, put);
    }
  }
  for (; j < n; ++j) {
    if (AWanted != nullptr && AWanted[j] == 0) continue;
    const Cardinal m = whole ? 255u : effectWeight(p, x0 + j, y);
    if (m == 0) continue;
    if (lock)
      SGeoPutStd::put(px + j, col[j], m);
    else
      SGeoPutBlend::put(px + j, col[j], m);
  }
}

template <class Colour>
void geoPutRunsIf(sFlt4Params* p, bool APut, const sRect& r, Cardinal AScale, Colour colour) {
  if (APut)
    geoPutRunsIf<SGeoPutStd>(p, r, AScale, colour);
  else
    geoPutRunsIf<SGeoPutBlend>(p, r, AScale, colour);
}

// geoPutRunsIf with a colour (x, y) for every selected pixel.
template <class Colour>
void geoPutRuns(sFlt4Params* p, bool APut, const sRect& r, Cardinal AScale, Colour colour) {
  geoPutRunsIf(p, APut, r, AScale, [&](Integer x, Integer y, Cardinal& c) {
    c = colour(x, y);
    return true;
  });
}

}  // namespace vg
