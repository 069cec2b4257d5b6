// Scaling of the working rectangle about its centre to a new width and height (negative sizes
// mirror), reached from recordings: shrinking averages the whole source span of a destination
// pixel, enlarging the one-pixel square around its source position; outside the scaled image
// the layer takes the undefined colour. Code 57 averages straight, code 96 by alpha, and a
// record whose generation byte is 0 runs the oldest kernel, which measures the factors from the
// rectangle's right and bottom edges and compares its shortcuts with the layer's size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/blendTable.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "filters/filterCommands.h"
#include "filters/filterHelpers.h"
#include "filters/filterPointOps.h"
#include "filters/filterSamplers.h"
#include "filters/filterSelectedArea.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"
#include "filters/scaleHalfRows.h"

namespace vg {
namespace {

using I64 = std::int64_t;

// The span of destination pixel offset d (16.16) at factor k, in increasing order.
void scaleSpan(I64 d, I64 k, I64 c, fixp& lo, fixp& hi) {
  I64 a, b;
  if ((k < 0 ? -k : k) < 65536) {
    const I64 s = (((d + 32768) * k) >> 16) + c;
    a = s - 32768;
    b = s + 32768;
  } else {
    a = ((d * k) >> 16) + c;
    b = (((d + 65536) * k) >> 16) + c;
  }
  if (a > b) std::swap(a, b);
  lo = clampToFix(a);
  hi = clampToFix(b);
}

// The shortcuts shared by the generations, against the size (w, h): a zero size clears, the
// own size copies and its negations mirror. True when one of them ran (its answer in AResult).
bool scaleShortcut(sFlt4Params* p, Integer W2, Integer H2, Integer w, Integer h, bool& AResult) {
  if (W2 == 0 || H2 == 0) {
    AResult = clearDstRect(p, nullptr, 0);
    return true;
  }
  const I64 nw = -I64(w), nh = -I64(h);
  if (H2 == h) {
    if (W2 == w)
      AResult = copyFlowToLayer(p, nullptr, 0);
    else if (W2 == nw)
      AResult = kernelFlipH(p, nullptr, 0);
    else
      return false;
    return true;
  }
  if (H2 == nh) {
    if (W2 == w)
      AResult = kernelFlipV(p, nullptr, 0);
    else if (W2 == nw)
      AResult = kernelFlipBoth(p, nullptr, 0);
    else
      return false;
    return true;
  }
  return false;
}

// Rows and pixels of both generations: inside the scaled extent the span's colour, outside the
// layer pixel through the callback with the background at fraction 0.
template <class Sample>
void scaleLoop(sFlt4Params* p, I64 kx, I64 ky, Integer W2, Integer H2, const sBGRA& bg,
               fptrCoverageCallback cb, Sample sample) {
  const sRect& M = p->maskRect;
  const I64 cx = floatToFix64(Single((double(M.x1) - M.x0) / 2 + M.x0));
  const I64 cy = floatToFix64(Single((double(M.y1) - M.y0) / 2 + M.y0));
  const I64 X1 = floatToFix64(Single(std::fabs(double(W2) / 2))) + 32768;
  const I64 Y1 = floatToFix64(Single(std::fabs(double(H2) / 2))) + 32768;
  const fptrPixelPut4core put = filterPut(p->layerPrt);
  const sRect& D = p->dstRect;
  for (Integer y = D.y0; y < D.y1; ++y) {
    const I64 dy = I64(y) * 65536 - cy;
    sRect span{};
    scaleSpan(dy, ky, cy, span.y0, span.y1);
    const bool rowInside = dy >= -Y1 && dy < Y1;
    for (Integer x = D.x0; x < D.x1; ++x) {
      const I64 dx = I64(x) * 65536 - cx;
      psBGRA px = p->layerTC->seekPixelNC(x, y);
      const Cardinal m = effectWeight(p, x, y);
      if (px == nullptr || m == 0) continue;
      sBGRA c;
      if (rowInside && dx >= -X1 && dx < X1) {
        scaleSpan(dx, kx, cx, span.x0, span.x1);
        sample(c, span);
      } else {
        c = *px;
        cb(&c, &bg, 0.0f);
      }
      put(px, c.word(), m);
    }
  }
}

// The area walk of one destination pixel splits into a span along each source row and the
// sum of those spans down the column, so the spans of a source row are shared by every
// destination row that reads it. SScaleRows keeps the spans of the last few source rows; each
// destination row adds them in the walk's order (leading part, whole rows, trailing part), so
// every pixel gets the sums the per-pixel walk gives.
template <bool AAlpha>
class CScaleRows {
 public:
  CScaleRows(const CSelectedAreaSampler& ASampler, std::vector<SAreaAxis> ACols, Integer ALo,
             Integer AHi)
      : FSampler(ASampler),
        FCols(std::move(ACols)),
        FLo(ALo),
        FWords(std::size_t(AHi - ALo + 1)),
        FLanes(FWords.size()) {
    for (SRow& r : FRows) r.spans.resize(FCols.size());
  }

  // The sums of destination row geometry ay for every column, and the weights to store with.
  void sums(const SAreaAxis& ay, std::vector<SLanes4>& AOut) {
    AOut.resize(FCols.size());
    Integer py = ay.p;
    if (ay.n < 0) {
      const std::vector<SLanes4>& h = spans(py);
      std::copy(h.begin(), h.end(), AOut.begin());
      return;
    }
    if (ay.lead > 0) {
      const __m128 f = _mm_set1_ps(fixToFloat(ay.lead));
      const std::vector<SLanes4>& h = spans(py++);
      for (std::size_t i = 0; i < h.size(); ++i) AOut[i].v = _mm_mul_ps(h[i].v, f);
    } else {
      std::fill(AOut.begin(), AOut.end(), SLanes4{_mm_setzero_ps()});
    }
    for (Integer k = 0; k < ay.n; ++k) {
      const std::vector<SLanes4>& h = spans(py++);
      for (std::size_t i = 0; i < h.size(); ++i) AOut[i].v = _mm_add_ps(AOut[i].v, h[i].v);
    }
    if (ay.trail > 0) {
      const __m128 f = _mm_set1_ps(fixToFloat(ay.trail));
      const std::vector<SLanes4>& h = spans(py);
      for (std::size_t i = 0; i < h.size(); ++i)
        AOut[i].v = _mm_add_ps(AOut[i].v, _mm_mul_ps(h[i].v, f));
    }
  }

 private:
  struct SRow {
    Integer y = 0;
    bool valid = false;
    std::vector<SLanes4> spans;
  };

  // The spans of source row y: a column inside one pixel takes that pixel, any other its
  // leading part, whole pixels and trailing part added from zero.
  const std::vector<SLanes4>& spans(Integer y) {
    for (SRow& r : FRows)
      if (r.valid && r.y == y) return r.spans;
    SRow& r = FRows[FNext];
    FNext = (FNext + 1) % kRows;
    r.y = y;
    r.valid = true;
    FSampler.selectedRow(y, FLo, FLo + Integer(FLanes.size()), FWords.data());
    for (std::size_t i = 0; i < FLanes.size(); ++i)
      FLanes[i].v = CSelectedAreaSampler::lanes<AAlpha>(FWords[i]);
    for (std::size_t i = 0; i < FCols.size(); ++i) {
      const SAreaAxis& a = FCols[i];
      const SLanes4* l = &FLanes[std::size_t(a.p - FLo)];
      if (a.n < 0) {
        r.spans[i] = l[0];
        continue;
      }
      __m128 acc = _mm_setzero_ps();
      if (a.lead > 0) acc = _mm_add_ps(acc, _mm_mul_ps((l++)->v, _mm_set1_ps(fixToFloat(a.lead))));
      for (Integer k = 0; k < a.n; ++k) acc = _mm_add_ps(acc, (l++)->v);
      if (a.trail > 0) acc = _mm_add_ps(acc, _mm_mul_ps(l->v, _mm_set1_ps(fixToFloat(a.trail))));
      r.spans[i].v = acc;
    }
    return r.spans;
  }

  static constexpr std::size_t kRows = 3;
  const CSelectedAreaSampler& FSampler;
  std::vector<SAreaAxis> FCols;
  Integer FLo;
  std::vector<Cardinal> FWords;
  std::vector<SLanes4> FLanes;
  SRow FRows[kRows];
  std::size_t FNext = 0;
};

// Pixels x0..x1 of row y (px the first) outside the scaled extent: an unlocked pixel keeps its
// colour and loses alpha by its weight, a locked one takes the undefined colour at its weight
// (what the callback at fraction 0 and the put give there).
void scaleOutside(const sFlt4Params* p, psBGRA px, Integer x0, Integer x1, Integer y, bool lock,
                  Cardinal undef) {
  if (p->fnEffectMask == &effectMaskNone) {
    // Each word kept under a mask, the rest taken from a constant: four at a time.
    Cardinal* w = reinterpret_cast<Cardinal*>(px);
    const Cardinal keep = lock ? 0xFF000000u : 0x00FFFFFFu;
    const Cardinal put = lock ? undef & 0x00FFFFFFu : 0u;
    const __m128i k = _mm_set1_epi32(Integer(keep)), c = _mm_set1_epi32(Integer(put));
    Integer i = x0;
    for (; i + 4 <= x1; i += 4, w += 4) {
      __m128i* q = reinterpret_cast<__m128i*>(w);
      _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), k), c));
    }
    for (; i < x1; ++i, ++w) *w = (*w & keep) | put;
    return;
  }
  for (Integer i = x0; i < x1; ++i, ++px) {
    const Cardinal m = effectWeight(p, i, y);
    if (m == 0) continue;
    if (lock)
      SGeoPutStd::put(px, undef, m);
    else
      px->a = Byte(div255(Cardinal(px->a) * (255 - m)));
  }
}

// The sums of CScaleRows where every inside column and row spans whole source pixels only (no
// leading or trailing part, as when shrinking by a whole factor): each lane of the walk then
// adds whole numbers, and with the largest sum below 2^24 every single step is exact, so the
// sums are made in 32-bit integers in any order and give the same singles.
class CScaleWholeRows {
 public:
  // Whether the geometry allows it: whole spans on both axes and sums below 2^24 (a lane adds
  // at most 65025 with alpha, 255 without).
  static bool fits(const std::vector<SAreaAxis>& cols, const std::vector<SAreaAxis>& rows,
                   bool AAlpha) {
    Integer nx = 0, ny = 0;
    const auto whole = [](const SAreaAxis& a) { return a.n >= 1 && a.lead == 0 && a.trail == 0; };
    for (const SAreaAxis& a : cols) {
      if (!whole(a)) return false;
      nx = std::max(nx, a.n);
    }
    for (const SAreaAxis& a : rows) {
      if (!whole(a)) return false;
      ny = std::max(ny, a.n);
    }
    return I64(nx) * ny * (AAlpha ? 65025 : 255) < (I64(1) << 24);
  }

  CScaleWholeRows(const CSelectedAreaSampler& ASampler, const std::vector<SAreaAxis>& ACols)
      : FSampler(ASampler), FCols(ACols), FSums(ACols.size()) {
    // The words read: each column's n pixels, and one more after an odd n (read in pairs).
    Integer hi = 0;
    FLo = ACols.front().p;
    for (const SAreaAxis& a : ACols) {
      FLo = std::min(FLo, a.p);
      hi = std::max(hi, a.p + a.n + (a.n & 1));
    }
    FWords.resize(std::size_t(hi - FLo));
    FInside.resize(ACols.size());
    for (std::size_t i = 0; i < ACols.size(); ++i) {
      const SAreaAxis& a = ACols[i];
      FInside[i] = a.p >= 0 && a.p + a.n + (a.n & 1) <= ASampler.width();
      if (!FInside[i]) FOutside.push_back(i);
      FAllPairs = FAllPairs && (a.n == 1 || a.n == 2);
    }
    FAllInside = FOutside.empty();
  }

  // The sums of the destination row with geometry ay, as singles.
  // The columns [skip0, skip1) are not wanted where the row is halved (their entries are left
  // as they were).
  template <bool AAlpha>
  const std::vector<SLanes4>& sums(const SAreaAxis& ay, std::size_t skip0 = 0,
                                   std::size_t skip1 = 0) {
    FOut.resize(FSums.size());
    if (FAllPairs && ay.n == 2) {  // halving
      const Cardinal* r0 = FSampler.rawRow<AAlpha>(ay.p);
      const Cardinal* r1 = FSampler.rawRow<AAlpha>(ay.p + 1);
      if (r0 != nullptr && r1 != nullptr) {
        // Halving: the two pixels of both rows at once.
        FWords2.resize(FWords.size());
        for (const std::size_t i : FOutside) {
          const Integer p = FCols[i].p;
          FSampler.selectedRow(ay.p, p, p + 2, FWords.data() + (p - FLo));
          FSampler.selectedRow(ay.p + 1, p, p + 2, FWords2.data() + (p - FLo));
        }
        const __m128i z = _mm_setzero_si128();
        for (std::size_t i = 0; i < FCols.size(); ++i) {
          if (i == skip0 && skip0 < skip1) i = skip1;
          if (i >= FCols.size()) break;
          const Integer p = FCols[i].p;
          const bool in = FInside[i] != 0;
          // A column of one pixel (at the layer's edge) adds only the first of the pair.
          const __m128i keep = FCols[i].n == 2 ? _mm_set1_epi32(-1) : _mm_set_epi32(0, 0, -1, -1);
          const __m128i v0 =
              _mm_and_si128(pairLanes<AAlpha>((in ? r0 : FWords.data() - FLo) + p), keep);
          const __m128i v1 =
              _mm_and_si128(pairLanes<AAlpha>((in ? r1 : FWords2.data() - FLo) + p), keep);
          const __m128i a = _mm_add_epi32(_mm_unpacklo_epi16(v0, z), _mm_unpackhi_epi16(v0, z));
          const __m128i b = _mm_add_epi32(_mm_unpacklo_epi16(v1, z), _mm_unpackhi_epi16(v1, z));
          FOut[i].v = _mm_cvtepi32_ps(_mm_add_epi32(a, b));
        }
        return FOut;
      }
    }
    std::fill(FSums.begin(), FSums.end(), SLanesI{_mm_setzero_si128()});
    const Integer count = Integer(FWords.size());
    for (Integer k = 0; k < ay.n; ++k) {
      // Where the selected values are the flow pixels themselves (or differ only where alpha
      // is 0, which the alpha form weighs 0), columns inside the layer read the row in place.
      const Cardinal* raw = FSampler.rawRow<AAlpha>(ay.p + k);
      const Cardinal* words = FWords.data() - FLo;
      if (raw == nullptr) {
        FSampler.selectedRow(ay.p + k, FLo, FLo + count, FWords.data());
      } else {
        for (const std::size_t i : FOutside) {
          const SAreaAxis& a = FCols[i];
          FSampler.selectedRow(ay.p + k, a.p, a.p + a.n + (a.n & 1), FWords.data() + (a.p - FLo));
        }
      }
      for (std::size_t i = 0; i < FCols.size(); ++i) {
        const SAreaAxis& a = FCols[i];
        const Cardinal* w = (raw != nullptr && FInside[i] ? raw : words) + a.p;
        __m128i acc = FSums[i].v;
        Integer j = 0;
        for (; j + 2 <= a.n; j += 2) {
          const __m128i v = pairLanes<AAlpha>(w + j);
          acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(v, _mm_setzero_si128()),
                                                 _mm_unpackhi_epi16(v, _mm_setzero_si128())));
        }
        if (j < a.n) {
          const __m128i v = pairLanes<AAlpha>(w + j);
          acc = _mm_add_epi32(acc, _mm_unpacklo_epi16(v, _mm_setzero_si128()));
        }
        FSums[i].v = acc;
      }
    }
    for (std::size_t i = 0; i < FSums.size(); ++i) FOut[i].v = _mm_cvtepi32_ps(FSums[i].v);
    return FOut;
  }

 private:
  struct alignas(16) SLanesI {
    __m128i v;
  };

  // CSelectedAreaSampler::lanes of two words as eight 16-bit lanes (after an odd count the
  // second is read, never added).
  template <bool AAlpha>
  [[gnu::always_inline]] static __m128i pairLanes(const Cardinal* w) {
    __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w)),
                                  _mm_setzero_si128());
    if constexpr (AAlpha) {
      __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                      _MM_SHUFFLE(3, 3, 3, 3));
      a = _mm_or_si128(_mm_and_si128(a, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1)),
                       _mm_set_epi16(1, 0, 0, 0, 1, 0, 0, 0));
      v = _mm_mullo_epi16(v, a);  // at most 255 * 255: fits an unsigned 16-bit lane
    }
    return v;
  }

  const CSelectedAreaSampler& FSampler;
  const std::vector<SAreaAxis>& FCols;
  Integer FLo;
  std::vector<Cardinal> FWords, FWords2;
  std::vector<char> FInside;          // the column's words lie inside the layer
  std::vector<std::size_t> FOutside;  // the other columns
  bool FAllInside = true, FAllPairs = true;
  std::vector<SLanesI> FSums;
  std::vector<SLanes4> FOut;
};

// The rows of scaleLoop written in block runs with the samples of CScaleRows.
template <bool AAlpha>
void scaleRuns(sFlt4Params* p, I64 kx, I64 ky, Integer W2, Integer H2) {
  const sRect& M = p->maskRect;
  const I64 cx = floatToFix64(Single((double(M.x1) - M.x0) / 2 + M.x0));
  const I64 cy = floatToFix64(Single((double(M.y1) - M.y0) / 2 + M.y0));
  const I64 X1 = floatToFix64(Single(std::fabs(double(W2) / 2))) + 32768;
  const I64 Y1 = floatToFix64(Single(std::fabs(double(H2) / 2))) + 32768;
  const CSelectedAreaSampler sampler(*p);
  const Cardinal undef = sampler.UndefCol().word();
  const bool lock = p->layerPrt, whole = p->fnEffectMask == &effectMaskNone;
  const sRect& D = p->dstRect;
  // The inside columns [cx0, cx1) of dstRect and their geometry.
  std::vector<SAreaAxis> cols;
  Integer cx0 = D.x1, cx1 = D.x1, lo = 0, hi = 0;
  for (Integer x = D.x0; x < D.x1; ++x) {
    const I64 dx = I64(x) * 65536 - cx;
    if (dx < -X1 || dx >= X1) continue;
    if (cols.empty()) cx0 = x;
    cx1 = x + 1;
    fixp a = 0, b = 0;
    scaleSpan(dx, kx, cx, a, b);
    const SAreaAxis ax = areaAxis(a, b, sampler.XLimit());
    const Integer last = ax.p + std::max<Integer>(ax.n + 1, 0);
    lo = cols.empty() ? ax.p : std::min(lo, ax.p);
    hi = cols.empty() ? last : std::max(hi, last);
    cols.push_back(ax);
  }
  std::vector<Single> weightX(cols.size()), lenX(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) lenX[i] = fixToFloat(cols[i].len);
  CScaleRows<AAlpha> rows(sampler, cols, lo, hi);
  std::vector<SLanes4> sums;
  CBlockVMTC* img = p->layerTC;
  const Integer unit = img->BLOCK_UNIT;
  // The scaled extent's rows [ry0, ry1) and columns [cx0, cx1) of dstRect; the rest of dstRect
  // only loses alpha or takes the undefined colour, written block by block.
  Integer ry0 = D.y1, ry1 = D.y1;
  for (Integer y = D.y0; y < D.y1 && !cols.empty(); ++y) {
    const I64 dy = I64(y) * 65536 - cy;
    if (dy < -Y1 || dy >= Y1) continue;
    if (ry0 == D.y1) ry0 = y;
    ry1 = y + 1;
  }
  if (ry0 == D.y1) ry0 = ry1 = D.y0;
  const auto outside = [&](const sRect& r) {
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
    forBlockRuns(img, r, [&](psBGRA px, Integer x0, Integer x1, Integer y) {
      if (px != nullptr) scaleOutside(p, px, x0, x1, y, lock, undef);
    });
  };
  outside({D.x0, D.y0, D.x1, ry0});
  outside({D.x0, ry0, cx0, ry1});
  outside({cx1, ry0, D.x1, ry1});
  outside({D.x0, ry1, D.x1, D.y1});
  std::vector<SAreaAxis> rowAxes;
  for (Integer y = ry0; y < ry1; ++y) {
    fixp a = 0, b = 0;
    scaleSpan(I64(y) * 65536 - cy, ky, cy, a, b);
    rowAxes.push_back(areaAxis(a, b, sampler.YLimit()));
  }
  std::unique_ptr<CScaleWholeRows> wholeRows;
  if (CScaleWholeRows::fits(cols, rowAxes, AAlpha))
    wholeRows = std::make_unique<CScaleWholeRows>(sampler, cols);
  // Halving by alpha over the whole selection of an unlocked layer: the longest stretch
  // [f0, f1) of columns that each take a pair of source pixels inside the layer, next to the
  // previous column's, is averaged and put in one pass from two source rows; the other columns
  // take their sums as before.
  std::size_t f0 = 0, f1 = 0;
  if (AAlpha && wholeRows != nullptr && whole && !lock) {
    const auto pairAt = [&](std::size_t i) {
      return cols[i].n == 2 && cols[i].p >= 0 && cols[i].p + 2 <= sampler.width();
    };
    for (std::size_t i = 0; i < cols.size();) {
      if (!pairAt(i)) {
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      while (j < cols.size() && pairAt(j) && cols[j].p == cols[j - 1].p + 2) ++j;
      if (j - i > f1 - f0) f0 = i, f1 = j;
      i = j;
    }
  }
  fixp lastLen = 0;
  bool lastInside = false, weightsSet = false;
  for (Integer y = ry0; y < ry1; ++y) {
    const SAreaAxis& ay = rowAxes[std::size_t(y - ry0)];
    const Cardinal* r0 = f0 < f1 && ay.n == 2 ? sampler.rawRow<AAlpha>(ay.p) : nullptr;
    const Cardinal* r1 = r0 != nullptr ? sampler.rawRow<AAlpha>(ay.p + 1) : nullptr;
    // The columns [h0, h1) of dstRect halved in one pass.
    const Integer h0 = r1 != nullptr ? cx0 + Integer(f0) : cx1;
    const Integer h1 = r1 != nullptr ? cx0 + Integer(f1) : cx1;
    const std::vector<SLanes4>& rowSums =
        wholeRows != nullptr
            ? wholeRows->sums<AAlpha>(ay, std::size_t(h0 - cx0), std::size_t(h1 - cx0))
            : (rows.sums(ay, sums), sums);
    const Single lenY = fixToFloat(ay.len);
    // The weights depend on the row only through its length and whether it is one pixel.
    if (!weightsSet || ay.len != lastLen || (ay.n < 0) != lastInside) {
      weightsSet = true;
      lastLen = ay.len;
      lastInside = ay.n < 0;
      for (std::size_t i = 0; i < cols.size(); ++i)
        weightX[i] =
            ay.n < 0 ? (cols[i].n < 0 ? 1.0f : lenX[i]) : (cols[i].n < 0 ? lenY : lenX[i] * lenY);
    }
    const auto store = [&](psBGRA px, Integer i0, Integer i1) {
      for (Integer i = i0; i < i1; ++i, ++px) {
        const Cardinal m = whole ? 255u : effectWeight(p, i, y);
        if (m == 0) continue;
        const std::size_t k = std::size_t(i - cx0);
        const Cardinal v = CSelectedAreaSampler::store<AAlpha>(rowSums[k].v, weightX[k]);
        if (lock)
          SGeoPutStd::put(px, v, m);
        else
          SGeoPutBlend::put(px, v, m);
      }
    };
    for (Integer x = cx0; x < cx1;) {
      const Integer end = std::min(cx1, (x & ~(unit - 1)) + unit);
      psBGRA px = img->seekPixelNC(x, y);
      if (px != nullptr) {
        const Integer a = std::clamp(h0, x, end), b = std::clamp(h1, a, end);
        store(px, x, a);
        if (a < b) {
          // Two whole pixels by two whole rows: every column of the stretch weighs the same.
          const Integer c = cols[std::size_t(a - cx0)].p;
          halveRowAlpha(r0 + c, r1 + c, weightX[std::size_t(a - cx0)], px + (a - x), b - a);
        }
        store(px + (b - x), b, end);
      }
      x = end;
    }
  }
}

bool scaleKernel(sFlt4Params* p, const void* obj, Integer len, bool AAlpha, bool APlain) {
  if (!isValidFlt4Params(p) || len != kFltLen4) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  if (r.data2.b1 == 0) return kernelScaleOld(p, obj, len);
  const bool lock = r.data2.b0 != 0;
  if (lock != p->layerPrt) return false;
  const Integer W2 = r.data0.all, H2 = r.data1.all;
  const sRect& M = p->maskRect;
  const Integer w = M.x1 - M.x0, h = M.y1 - M.y0;
  bool result = true;
  if (scaleShortcut(p, W2, H2, w, h, result)) return result;
  const I64 kx = floatToFix64(Single(double(w) / double(W2)));
  const I64 ky = floatToFix64(Single(double(h) / double(H2)));
  if (!APlain) {
    if (AAlpha)
      scaleRuns<true>(p, kx, ky, W2, H2);
    else
      scaleRuns<false>(p, kx, ky, W2, H2);
    return true;
  }
  const fptrCoverageCallback cb = p->layerPrt ? &lerpColorCallback : &scaleAlphaCallback;
  CScaleImageFilter filt(*p, lock ? UndefOutside : NoOutside, false);
  const sBGRA undef = filt.UndefCol();
  if (AAlpha)
    scaleLoop(p, kx, ky, W2, H2, undef, cb,
              [&](sBGRA& c, const sRect& s) { filt.GetColorAA2(c, s); });
  else
    scaleLoop(p, kx, ky, W2, H2, undef, cb,
              [&](sBGRA& c, const sRect& s) { filt.GetColorAA(c, s); });
  return true;
}

}  // namespace

bool kernelScale(sFlt4Params* p, const void* obj, Integer len) {
  return scaleKernel(p, obj, len, false, false);
}
bool kernelScale2(sFlt4Params* p, const void* obj, Integer len) {
  return scaleKernel(p, obj, len, true, false);
}
bool kernelScalePlain(sFlt4Params* p, const void* obj, Integer len) {
  return scaleKernel(p, obj, len, false, true);
}
bool kernelScale2Plain(sFlt4Params* p, const void* obj, Integer len) {
  return scaleKernel(p, obj, len, true, true);
}

bool kernelScaleOld(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen4) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  if ((r.data2.b0 != 0) != p->layerPrt) return false;
  const Integer W2 = r.data0.all, H2 = r.data1.all;
  bool result = true;
  if (scaleShortcut(p, W2, H2, p->layerTC->Width(), p->layerTC->Height(), result)) return result;
  const sRect& M = p->maskRect;
  const I64 kx = floatToFix64(Single(double(M.x1) / double(W2)));
  const I64 ky = floatToFix64(Single(double(M.y1) / double(H2)));
  const fptrCoverageCallback cb = p->layerPrt ? &lerpColorCallback : &scaleAlphaCallback;
  const sBGRA bg = sBGRA::fromWord(getModeFillColor(p->layerMode) | 0xFF000000u);
  CScaleImageTMTC scaler(p->flowTC, nullptr);
  const sRect bound = fixRect16(M);
  scaleLoop(p, kx, ky, W2, H2, bg, cb,
            [&](sBGRA& c, const sRect& s) { sampleAreaClipped(c, bg, scaler, s, bound, cb); });
  return true;
}

namespace {
bool scaleEntry(fptrFilter4 AKernel, Integer ACode, TPaper* APaper, TFlowImage* AFlow,
                Integer ALayerIndex, bool APush, Integer AWidth, Integer AHeight, Byte ALock,
                Byte AGeneration) {
  sFltObj4 r;
  clearFltObj4(r);
  r.data0.all = AWidth;
  r.data1.all = AHeight;
  r.data2.b0 = ALock;
  r.data2.b1 = AGeneration;
  return runFilterEntry(filterRow(fiScale), AKernel, APaper, AFlow, ALayerIndex, APush, &r, ACode);
}
}  // namespace

bool eventFilterScale(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                      Integer AWidth, Integer AHeight, Byte ALock, Byte AGeneration) {
  return scaleEntry(&kernelScale, 57, APaper, AFlow, ALayerIndex, APush, AWidth, AHeight, ALock,
                    AGeneration);
}
bool eventFilterScale2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                       Integer AWidth, Integer AHeight, Byte ALock, Byte AGeneration) {
  return scaleEntry(&kernelScale2, 96, APaper, AFlow, ALayerIndex, APush, AWidth, AHeight, ALock,
                    AGeneration);
}

}  // namespace vg
