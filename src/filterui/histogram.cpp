#include "filterui/histogram.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/colorConv.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "layers/maskData.h"
#include "platform/qt/qtDisplaySurface.h"
#include "ui/theme.h"

namespace vg::filterui {

namespace {
constexpr Integer kViewWidth = 258, kViewHeight = 102;
}  // namespace

namespace {

// Opaque, fully covered pixels add exactly 1 (65025 x (1 / 65025) is 1 in single precision),
// and a single-precision sum of ones is the count up to 2^24, where it stops growing: while
// every pixel has that weight, whole-number counts give the same bins in any order. False at
// the first pixel of another weight (nothing written then).
bool countUnitHistogram(Single t[4][256], Single& ASum, const TMTC& AImage, Integer x0, Integer y0,
                        Integer x1, Integer y1, const CMaskData* AMaskData, TPoint ALayerPos,
                        fptrEffectMaskOnLayer AEffect) {
  static_assert(sizeof(Cardinal) == 4);
  const Single unit = Single(65025) * (1.0f / 65025.0f);
  if (unit != 1.0f) return false;
  std::vector<std::uint64_t> counts(2 * 4 * 256, 0);
  std::uint64_t total = 0;
  const bool whole = AEffect == &effectMaskNone;
  for (Integer y = y0; y < y1; ++y) {
    const sBGRA* p = AImage.seekPixel(x0, y);
    for (Integer x = x0; x < x1; ++x, ++p) {
      const Cardinal c = whole ? 255u : AEffect(AMaskData, &ALayerPos, x, y);
      const Cardinal w = c * p->a;
      if (w == 0) continue;
      if (w != 65025) return false;
      // Two sets of bins, alternating, so that neighbours of one colour do not wait on each
      // other.
      std::uint64_t* h = counts.data() + (x & 1) * 1024;
      ++h[p->r];
      ++h[256 + p->g];
      ++h[512 + p->b];
      ++h[768 + calcLuma(p)];
      ++total;
    }
  }
  constexpr std::uint64_t kStuck = std::uint64_t(1) << 24;
  for (Integer k = 0; k < 4; ++k)
    for (Integer i = 0; i < 256; ++i)
      t[k][i] = Single(std::min(counts[k * 256 + i] + counts[1024 + k * 256 + i], kStuck));
  ASum = Single(std::min(total, kStuck));
  return true;
}

}  // namespace

void countHistogram(Single t[4][256], Single& ASum, const TMTC& AImage, const sRect& ARect,
                    const CMaskData* AMaskData, TPoint ALayerPos, fptrEffectMaskOnLayer AEffect) {
  // The rectangle kept inside the image.
  const Integer x0 = std::max(ARect.x0, 0), y0 = std::max(ARect.y0, 0);
  const Integer x1 = std::min(ARect.x1, AImage.Width());
  const Integer y1 = std::min(ARect.y1, AImage.Height());
  if (countUnitHistogram(t, ASum, AImage, x0, y0, x1, y1, AMaskData, ALayerPos, AEffect)) return;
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
