#include "filterui/histogram.h"

#include <QPainter>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/channel.h"
#include "core/colorConv.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/vch.h"
#include "layers/maskData.h"
#include "platform/qt/qtDisplaySurface.h"
#include "ui/theme.h"

namespace vg::filterui {

Single addOnesInOrder(Single t, std::uint64_t n) {
  while (n > 0) {
    // Where t + n is a single below 2^24, every step on the way is exact (t is a multiple of
    // the ulp of t + n, and so is each t + j).
    const double e = double(t) + double(n);
    if (e <= 16777216.0 && double(Single(e)) == e) return Single(e);
    if (t < 1.0f || t >= 16777216.0f) {
      // One step; past 2^24 the sum stops growing within a step or two.
      const Single s = t + 1.0f;
      if (s == t) return t;
      t = s;
      --n;
      continue;
    }
    // Inside t's binade [2^(ex-1), 2^ex) the ulp is at most 1, so the steps that stay below
    // its top are exact; the step across it rounds.
    int ex = 0;
    std::frexp(t, &ex);
    const double k = std::ceil(std::ldexp(1.0, ex) - double(t)) - 1;
    if (k >= double(n)) return Single(e);  // not reached: t + n would have been exact
    t = Single(double(t) + k);
    n -= std::uint64_t(k);
    t = t + 1.0f;
    --n;
  }
  return t;
}

namespace {
constexpr Integer kViewWidth = 258, kViewHeight = 102;
}  // namespace

namespace {

// The counting in pixel order with every weight-1 addition (an opaque, fully covered pixel:
// 65025 x (1 / 65025) is 1 in single precision) held back as a whole-number count per bin and
// handed to addOnesInOrder before the next addition of another weight, so that each bin and
// the sum go through the same single-precision steps as the plain count. The selection's
// weights are read a band of rows at a time. False (nothing written) for a weight procedure
// other than none or the selection's.
class CHistogramRuns {
 public:
  explicit CHistogramRuns(Single t[4][256]) : FT(&t[0][0]), FOnes(2 * kBins, 0) {
    std::fill(FT, FT + kBins, 0.0f);
  }

  // One row of w pixels at p under the weights m (nil: all 255): an opaque, fully covered
  // pixel adds to its bins' counts, in one of two sets alternating by column so that
  // neighbours of one colour do not wait on each other; any other pixel adds its weight to its
  // bins and the sum after everything held. A stretch of kChunk pixels that is all opaque and
  // fully covered takes the counting alone, one without a weight is passed over.
  template <bool AMask>
  void row(const sBGRA* p, const Byte* m, Integer w) {
    Integer i = 0;
    for (; i + kChunk <= w; i += kChunk) {
      const EChunk kind = chunkKind(p + i, AMask ? m + i : nullptr);
      if (kind == EChunk::Full)
        countChunk(p + i);
      else if (kind == EChunk::Mixed)
        pixels<AMask>(p + i, AMask ? m + i : nullptr, kChunk);
    }
    pixels<AMask>(p + i, AMask ? m + i : nullptr, w - i);
  }

  Single finish() {
    releaseAll();
    FSum = addOnes(FSum, FCount);
    FCount = 0;
    return FSum;
  }

 private:
  static constexpr std::size_t kBins = 1024, kList = 16;
  static constexpr Integer kChunk = 64;

  enum class EChunk { None, Full, Mixed };

  // None when the weights are all 0, Full when they and the alphas are all 255.
  static EChunk chunkKind(const sBGRA* p, const Byte* m) {
    if (m != nullptr) {
      __m128i all = _mm_set1_epi8(-1), any = _mm_setzero_si128();
      for (Integer k = 0; k < kChunk; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + k));
        all = _mm_and_si128(all, v);
        any = _mm_or_si128(any, v);
      }
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF)
        return EChunk::None;
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_set1_epi8(-1))) != 0xFFFF) return EChunk::Mixed;
    }
    __m128i alpha = _mm_set1_epi8(-1);
    for (Integer k = 0; k < kChunk; k += 4)
      alpha = _mm_and_si128(alpha, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)));
    const __m128i top = _mm_set1_epi32(Integer(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(alpha, top), top)) == 0xFFFF
               ? EChunk::Full
               : EChunk::Mixed;
  }

  // kChunk opaque, fully covered pixels: their lumas four at a time (in single precision,
  // where every product and sum of calcLumaRGB is a whole number below 2^24, so exact), then
  // the counts, two pixels a step into the two sets.
  void countChunk(const sBGRA* p) {
    alignas(16) std::int32_t luma[kChunk];
    const __m128i bytes = _mm_set1_epi32(0xFF);
    for (Integer k = 0; k < kChunk; k += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
      const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(v, bytes));
      const __m128 g = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), bytes));
      const __m128 r = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), bytes));
      const __m128 sum = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(r, _mm_set1_ps(19595.0f)), _mm_mul_ps(g, _mm_set1_ps(38469.0f))),
          _mm_mul_ps(b, _mm_set1_ps(7472.0f)));
      _mm_store_si128(reinterpret_cast<__m128i*>(luma + k),
                      _mm_cvttps_epi32(_mm_mul_ps(sum, _mm_set1_ps(1.0f / 65536.0f))));
    }
    for (std::size_t k = 0; FCount + k < kList; ++k) FHeld[FCount + k] = p[k].word();
    FCount += kChunk;
    std::uint32_t* const h0 = FOnes.data();
    std::uint32_t* const h1 = h0 + kBins;
    for (Integer k = 0; k < kChunk; k += 2) {
      const Cardinal a = p[k].word(), b = p[k + 1].word();
      ++h0[(a >> 16) & 0xFF];
      ++h0[256 + ((a >> 8) & 0xFF)];
      ++h0[512 + (a & 0xFF)];
      ++h0[768 + luma[k]];
      ++h1[(b >> 16) & 0xFF];
      ++h1[256 + ((b >> 8) & 0xFF)];
      ++h1[512 + (b & 0xFF)];
      ++h1[768 + luma[k + 1]];
    }
  }

  // n pixels one at a time.
  template <bool AMask>
  void pixels(const sBGRA* p, const Byte* m, Integer n) {
    std::uint32_t* const ones = FOnes.data();
    std::uint64_t count = FCount;
    for (Integer i = 0; i < n; ++i) {
      // The pixel as one word, so that the counts' stores do not make its bytes read again.
      const Cardinal px = p[i].word();
      const Cardinal wt = (AMask ? m[i] : 255u) * (px >> 24);
      if (wt == 0) continue;
      const Cardinal r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      const Cardinal l = calcLumaRGB(r, g, b);
      if (wt == 65025) [[likely]] {
        std::uint32_t* h = ones + (std::size_t(i) & 1) * kBins;
        ++h[r];
        ++h[256 + g];
        ++h[512 + b];
        ++h[768 + l];
        if (count < kList) FHeld[count] = px;
        ++count;
        continue;
      }
      const Single f = Single(wt) * (1.0f / 65025.0f);
      if (count != 0) {
        FCount = count;
        release();
        count = 0;
      }
      FT[r] += f;
      FT[256 + g] += f;
      FT[512 + b] += f;
      FT[768 + l] += f;
      FSum += f;
    }
    FCount = count;
  }

  // An exact stretch (nothing held included) inline.
  static Single addOnes(Single v, std::uint64_t n) {
    const double e = double(v) + double(n);
    if (e <= 16777216.0 && double(Single(e)) == e) [[likely]]
      return Single(e);
    return addOnesInOrder(v, n);
  }
  void flush(std::size_t k) {
    FT[k] = addOnes(FT[k], std::uint64_t(FOnes[k]) + FOnes[kBins + k]);
    FOnes[k] = FOnes[kBins + k] = 0;
  }
  // flush of every bin, four at a time where all four stretches are exact.
  void releaseAll() {
    const __m128d top = _mm_set1_pd(16777216.0);
    for (std::size_t k = 0; k < kBins; k += 4) {
      const __m128 t = _mm_loadu_ps(FT + k);
      const __m128i n =
          _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&FOnes[k])),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(&FOnes[kBins + k])));
      const __m128d lo = _mm_add_pd(_mm_cvtps_pd(t), _mm_cvtepi32_pd(n));
      const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(t, t)),
                                    _mm_cvtepi32_pd(_mm_shuffle_epi32(n, _MM_SHUFFLE(3, 2, 3, 2))));
      const __m128 sl = _mm_cvtpd_ps(lo), sh = _mm_cvtpd_ps(hi);
      const __m128d okLo = _mm_and_pd(_mm_cmpeq_pd(_mm_cvtps_pd(sl), lo), _mm_cmple_pd(lo, top));
      const __m128d okHi = _mm_and_pd(_mm_cmpeq_pd(_mm_cvtps_pd(sh), hi), _mm_cmple_pd(hi, top));
      if ((_mm_movemask_pd(okLo) & _mm_movemask_pd(okHi)) != 3) [[unlikely]] {
        for (std::size_t j = k; j < k + 4; ++j) flush(j);
        continue;
      }
      _mm_storeu_ps(FT + k, _mm_movelh_ps(sl, sh));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&FOnes[k]), _mm_setzero_si128());
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&FOnes[kBins + k]), _mm_setzero_si128());
    }
  }
  // Every held count into its bin: through the pixels held when they are few, else every bin.
  void release() {
    if (FCount <= kList) {
      for (std::size_t j = 0; j < FCount; ++j) {
        const Cardinal px = FHeld[j];
        const Cardinal r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        flush(r);
        flush(256 + g);
        flush(512 + b);
        flush(768 + calcLumaRGB(r, g, b));
      }
    } else {
      releaseAll();
    }
    FSum = addOnes(FSum, FCount);
    FCount = 0;
  }

  Single* FT;
  std::vector<std::uint32_t> FOnes;
  Cardinal FHeld[kList] = {};
  std::uint64_t FCount = 0;  // pixels held since the last release
  Single FSum = 0;
};

bool countHistogramRuns(Single t[4][256], Single& ASum, const TMTC& AImage, Integer x0, Integer y0,
                        Integer x1, Integer y1, const CMaskData* AMaskData, TPoint ALayerPos,
                        fptrEffectMaskOnLayer AEffect) {
  const bool whole = AEffect == &effectMaskNone;
  if (!whole &&
      (AEffect != &effectMaskSelection || AMaskData == nullptr || AMaskData->Image() == nullptr))
    return false;
  const Single unit = Single(65025) * (1.0f / 65025.0f);
  if (unit != 1.0f) return false;
  // The held counts are added as signed 32-bit lanes.
  if (std::int64_t(std::max(x1 - x0, 0)) * std::max(y1 - y0, 0) >= (std::int64_t(1) << 31))
    return false;
  CHistogramRuns runs(t);
  const Integer w = x1 - x0;
  constexpr Integer kBand = 64;
  std::unique_ptr<TChannel> band;
  sRect mr{};
  if (!whole && w > 0) {
    band = std::make_unique<TChannel>(w, kBand);
    AMaskData->getMaskRect(&mr);
  }
  const CBlockVCH* mask = whole ? nullptr : AMaskData->Image();
  for (Integer by = y0; by < y1; by += kBand) {
    const Integer rows = std::min(kBand, y1 - by);
    if (band != nullptr) {
      // The weights of the band: the selection's values inside its image, 0 outside it.
      band->fillBox(0, 0, w, rows, 0);
      const Integer px0 = std::max(x0 - ALayerPos.x, mr.x0);
      const Integer px1 = std::min(x1 - ALayerPos.x, mr.x1);
      const Integer py0 = std::max(by - ALayerPos.y, mr.y0);
      const Integer py1 = std::min(by + rows - ALayerPos.y, mr.y1);
      if (px0 < px1 && py0 < py1) {
        TPoint dpos{px0 + ALayerPos.x - x0, py0 + ALayerPos.y - by};
        sBox box{px0 - mr.x0, py0 - mr.y0, px1 - px0, py1 - py0};
        mask->copyTo(band.get(), &dpos, &box, false);
      }
    }
    for (Integer y = by; y < by + rows; ++y) {
      const sBGRA* p = AImage.seekPixel(x0, y);
      if (band != nullptr)
        runs.row<true>(p, band->at(0, y - by), w);
      else
        runs.row<false>(p, nullptr, w);
    }
  }
  ASum = runs.finish();
  return true;
}

}  // namespace

void countHistogram(Single t[4][256], Single& ASum, const TMTC& AImage, const sRect& ARect,
                    const CMaskData* AMaskData, TPoint ALayerPos, fptrEffectMaskOnLayer AEffect) {
  // The rectangle kept inside the image.
  const Integer x0 = std::max(ARect.x0, 0), y0 = std::max(ARect.y0, 0);
  const Integer x1 = std::min(ARect.x1, AImage.Width());
  const Integer y1 = std::min(ARect.y1, AImage.Height());
  if (countHistogramRuns(t, ASum, AImage, x0, y0, x1, y1, AMaskData, ALayerPos, AEffect)) return;
  countHistogramPlain(t, ASum, AImage, ARect, AMaskData, ALayerPos, AEffect);
}

void countHistogramPlain(Single t[4][256], Single& ASum, const TMTC& AImage, const sRect& ARect,
                         const CMaskData* AMaskData, TPoint ALayerPos,
                         fptrEffectMaskOnLayer AEffect) {
  std::fill(&t[0][0], &t[0][0] + 4 * 256, 0.0f);
  Single sum = 0;
  const Integer x0 = std::max(ARect.x0, 0), y0 = std::max(ARect.y0, 0);
  const Integer x1 = std::min(ARect.x1, AImage.Width());
  const Integer y1 = std::min(ARect.y1, AImage.Height());
  const bool whole = AEffect == &effectMaskNone;
  for (Integer y = y0; y < y1; ++y) {
    const sBGRA* p = AImage.seekPixel(x0, y);
    for (Integer x = x0; x < x1; ++x, ++p) {
      const Cardinal c = whole ? 255u : AEffect(AMaskData, &ALayerPos, x, y);
      const Cardinal w = c * p->a;
      if (w == 0) continue;
      const Single f = Single(w) * (1.0f / 65025.0f);
      t[0][p->r] += f;
      t[1][p->g] += f;
      t[2][p->b] += f;
      t[3][calcLuma(p)] += f;
      sum += f;
    }
  }
  ASum = sum;
}

CHistogram::CHistogram(QWidget* parent) : QWidget(parent) {
  FViewTC = std::make_unique<TMTC>(kViewWidth, kViewHeight);
  FViewTC->fillAll(0xFFFFFFFFu);
  DrawFrame();
  Redraw();
  resize(kViewWidth, kViewHeight);
}

CHistogram::CHistogram(QWidget* parent, const QWidget* APaintBox) : CHistogram(parent) {
  if (APaintBox != nullptr) setGeometry(APaintBox->geometry());
}

CHistogram::~CHistogram() {
  FlowTC = nullptr;
  MaskData = nullptr;
}

bool CHistogram::CheckParams() const {
  return parentWidget() != nullptr && FlowTC != nullptr && MaskData != nullptr &&
         Int64(MaskRect.x1 - MaskRect.x0) * (MaskRect.y1 - MaskRect.y0) > 0 &&
         fnEffectMask != nullptr;
}

bool CHistogram::SetParams(const TMTC* AFlowTC, TPoint ALayerPos, const CMaskData* AMaskData,
                           const sRect& AMaskRect) {
  FlowTC = AFlowTC;
  LayerPos = ALayerPos;
  MaskData = AMaskData;
  MaskRect = AMaskRect;
  fnEffectMask = maskHasImage(AMaskData) ? &effectMaskSelection : &effectMaskNone;
  CalcHistogram();
  Redraw();
  update();
  return AFlowTC != nullptr && AMaskData != nullptr &&
         Int64(AMaskRect.x1 - AMaskRect.x0) * (AMaskRect.y1 - AMaskRect.y0) > 0;
}

void CHistogram::SetHistogramType(eHistogramType AType) {
  FType = AType;
  Redraw();
  update();
}

void CHistogram::CalcHistogram() {
  if (!CheckParams()) return;
  countHistogram(HistogramTable, FSum, *FlowTC, MaskRect, MaskData, LayerPos, fnEffectMask);
  for (Integer k = 0; k < 4; ++k) {
    const Single* t = HistogramTable[k];
    FMax[k] = *std::max_element(t, t + 256);
    FMinColor[k] = 255;
    FMaxColor[k] = 0;
    FLevels[k] = 0;
    for (Integer i = 0; i < 256; ++i) {
      if (t[i] == 0) continue;
      FMinColor[k] = std::min(FMinColor[k], i);
      FMaxColor[k] = i;
      ++FLevels[k];
    }
  }
}

void CHistogram::DrawFrame() {
  const Cardinal shadow = 0xFF000000u | ui::clBtnShadow32.bgra();
  const Cardinal light = 0xFF000000u | ui::clBtnHighlight32.bgra();
  const sBox box{0, 0, FViewTC->Width(), FViewTC->Height()};
  FViewTC->drawBox(&box, shadow, light, 255);
}

void CHistogram::Redraw() {
  const sBox inner{1, 1, FViewTC->Width() - 2, FViewTC->Height() - 2};
  FViewTC->fillBoxNC(&inner, 0x00FFFFFFu);
  switch (FType) {
    case HISTOGRAM_RGB:
      DrawChannel(0, 0xFFCC5555u, &putPixelMul);
      DrawChannel(1, 0xFF55CC55u, &putPixelMul);
      DrawChannel(2, 0xFF5555CCu, &putPixelMul);
      break;
    case HISTOGRAM_R:
      DrawChannel(0, 0xFFCC5555u, &putPixelMul);
      break;
    case HISTOGRAM_G:
      DrawChannel(1, 0xFF55CC55u, &putPixelMul);
      break;
    case HISTOGRAM_B:
      DrawChannel(2, 0xFF5555CCu, &putPixelMul);
      break;
    case HISTOGRAM_Y:
      DrawChannel(3, 0xFF000000u, &putPixelStd);
      break;
  }
}

void CHistogram::DrawChannel(Integer k, Cardinal AColor, fptrPixelPut4core APut) {
  if (FLevels[k] == 0) return;
  const Single s = std::min(FMax[k], 4 * FSum / Single(FLevels[k]));
  if (s == 0) return;
  for (Integer x = 1; x <= 256; ++x) {
    const Single b = HistogramTable[k][x - 1];
    const Integer h = std::clamp(roundF(100 - 100 / s * b), 0, 100);
    if (h < 100) FViewTC->drawLine(x, h + 1, 255, x, 100, 255, AColor, APut);
  }
}

void CHistogram::paintEvent(QPaintEvent*) {
  // The inside is white with a clear alpha byte: shown as it stands, alpha ignored.
  QImage image = platform::qt::toQImage(FViewTC->pixelRows());
  image.reinterpretAsFormat(QImage::Format_RGB32);
  QPainter p(this);
  p.drawImage(0, 0, image);
}

}  // namespace vg::filterui
