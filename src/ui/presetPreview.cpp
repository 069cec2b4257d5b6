/*
 * Renders small material previews through two surfaces: a subclass fills FWork in DrawPreview, and
 * DrawImages lays it inside the frame on FImage, which paintEvent copies to the widget. The
 * setters store their input and call Redraw, which runs those two steps in that order. resizeEvent
 * gives both surfaces their size, so a value set earlier is just kept until then. The gradient and
 * tone kinds first render into their own FMTC buffer and then transfer it to FWork. They hold
 * plain pointers to their material, which has to outlive its display because a later resize draws
 * from it again.
 */
#include "ui/presetPreview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/channel.h"
#include "core/patObj.h"
#include "core/scaleImage.h"
#include "core/tone.h"
#include "gradient/gradObj.h"
#include "gradient/gradation.h"
#include "ui/baseForms.h"
#include "ui/nibPreview.h"
#include "ui/theme.h"

namespace vg::ui {

namespace {

// The pixels of a 32-bit image as surface colours (the same byte order).
const TColor32* imagePixels(const TMTC& image) {
  // The cast relies on the pixels lying in one contiguous block from the first one, and the
  // pointer is good only until the image is resized.
  return reinterpret_cast<const TColor32*>(image.seekPixel(0, 0));
}

}  // namespace

// --- the base

TPresetPreview::TPresetPreview(QWidget* parent)
    : QWidget(parent),
      FImage(clBtnFace32),
      FWork(clWindow32),
      FCheckColor1(TColor32::fromBgra(0xFFFFFFFF)),
      FCheckColor2(TColor32::fromBgra(0xFFCCCCCC)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  SetNoStdEvents(this, true);
}

TPresetPreview::~TPresetPreview() = default;

void TPresetPreview::DrawPreview() { FWork.Clear(); }

void TPresetPreview::DrawImages() {
  if (!FImage.GetPrepared()) return;
  const Integer w = FImage.Width(), h = FImage.Height();
  // Two nested one-pixel rings fill the frame: the outer touches the widget's edge, the inner lies
  // one pixel further in. The rectangles give their right and bottom ends, not a size.
  FImage.DrawRectangle(TRect{0, 0, w, h}, 1, clBtnShadow32, BlendCopy, BlendKeep);
  FImage.DrawRectangle(TRect{1, 1, w - 1, h - 1}, 1, clWindow32, BlendCopy, BlendKeep);
  if (FUseCheckBoard) {
    FImage.FillCheckBoard(FPreviewRect, FCheckSize, FCheckColor1, FCheckColor2, BlendCopy,
                          BlendKeep);
  }
  if (FWork.GetPrepared()) {
    // Over the checkerboard the work surface is blended, so its transparent parts let the board
    // show; without a board it simply replaces the inner square.
    if (FUseCheckBoard) {
      FImage.BlendImage(FPreviewRect.x0, FPreviewRect.y0, FWork.Width(), FWork.Height(), FWork, 0,
                        0, BlendByte, BlendKeep);
    } else {
      FImage.BlendImage(FPreviewRect.x0, FPreviewRect.y0, FWork.Width(), FWork.Height(), FWork, 0,
                        0, BlendCopy, BlendCopy);
    }
  }
  if (parentWidget() != nullptr) update();
}

void TPresetPreview::Redraw() {
  // The work surface must be filled first, because DrawImages copies what it holds at that moment.
  if (FWork.GetPrepared()) DrawPreview();
  if (FImage.GetPrepared()) DrawImages();
}

void TPresetPreview::paintEvent(QPaintEvent*) {
  if (parentWidget() == nullptr || !isVisible() || !FImage.GetPrepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TPresetPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const Integer w = width(), h = height();
  if (FImage.GetPrepared() && FImage.Width() == w && FImage.Height() == h) return;
  FImage.SetSize(w, h);
  // Two pixels go to the frame on each side: a 40 x 40 widget gets a 36 x 36 work surface, placed
  // at 2,2 to 38,38.
  FWork.SetSize(w - 4, h - 4);
  FPreviewRect = {2, 2, 2 + FWork.Width(), 2 + FWork.Height()};
  Redraw();
}

// --- nib

TPenNibPreview::TPenNibPreview(QWidget* parent) : TPresetPreview(parent) {
  initShapeImageParam(FShapeImageParam);
}

void TPenNibPreview::SetShapeImageParam(const TShapeImageParam& param) {
  FShapeImageParam = param;
  Redraw();
}

void TPenNibPreview::DrawPreview() {
  FWork.Clear();
  drawNibShape(FWork, FShapeImageParam, clWindowText32, clWindowText32, true, 1.0f);
}

// --- swatch

void TSwatchPreview::SetColor(TColor32 color) {
  // Clear fills with the surface's own colour, so DrawPreview sets that colour first; a full alpha
  // here keeps the swatch solid.
  color.a = 255;
  FColor = color;
  Redraw();
}

void TSwatchPreview::DrawPreview() {
  FWork.SetColor(FColor);
  FWork.Clear();
}

// --- gradient

TGradientPreview::TGradientPreview(QWidget* parent) : TPresetPreview(parent) {
  FUseCheckBoard = true;
}

TGradientPreview::~TGradientPreview() { FGradObj = nullptr; }

// There is no test for an unchanged gradient, so passing the same pointer again after editing the
// object refreshes the picture.
void TGradientPreview::SetGradient(const CGradObj* gradient, const SGradAttr& attr) {
  FGradObj = gradient;
  FGradAttr = attr;
  Redraw();
}

void TGradientPreview::DrawPreview() {
  FWork.Clear();
  if (!FMTC.Resize(FWork.Width(), FWork.Height())) return;
  if (FGradObj != nullptr) {
    CGradation::drawGradPreview(FMTC, *FGradObj, FGradAttr);
  } else {
    // Zero pixels have no alpha, so the later blend leaves the checkerboard untouched.
    FMTC.fillAll(0);
  }
  FWork.Copy(0, 0, FMTC.m_dwWidth, FMTC.m_dwHeight, imagePixels(FMTC), 0, 0, FMTC.m_dwWidth,
             FMTC.m_dwHeight);
}

// --- tone

Single TonePreviewCell(Single dpi, Integer zoom, Single line) {
  // At 600 dpi, zoom 100 and 60 lines the divisor is 6000 and the cell 600 x 100 / 6000 = 10
  // pixels. A negative or NaN input falls through to the last test and gives 0.
  const Single divisor = line * 100.0f;
  if (divisor == 0) return 0.0f;
  const Single cell = dpi * Single(zoom) / divisor;
  return std::isfinite(cell) && cell > 0 ? cell : 0.0f;
}

TTonePreview::TTonePreview(QWidget* parent)
    : TPresetPreview(parent), FToneMaker(std::make_unique<CToneMaker>()) {}

// The destructor is defined here, where CToneMaker is a complete type, because the header only
// declares it and unique_ptr needs the full type to delete it. The tone itself is not deleted.
TTonePreview::~TTonePreview() { FToneObj = nullptr; }

void TTonePreview::SetTone(const CPat8* tone) {
  FToneObj = tone;
  Redraw();
}

bool TTonePreview::fillBuffer() {
  const Integer w = FMTC.m_dwWidth, h = FMTC.m_dwHeight;
  const auto grey = [](Cardinal v) { return 0xFF000000u | v << 16 | v << 8 | v; };
  if (FToneObj == nullptr) {
    FMTC.fillAll(0xFFFFFFFF);
    return true;
  }
  const bool nega = FToneObj->Fnega;
  const TPoint ofs = FToneObj->ofs;
  if (const auto* tone = dynamic_cast<const CPat8Tone*>(FToneObj)) {
    const SToneAttr& a = tone->toneAttr;
    const Single cell = TonePreviewCell(a.dpi, tone->zoom, a.line);
    // A cell that is not finite and positive shows no tone.
    if (cell == 0) {
      FMTC.fillAll(0xFFFFFFFF);
      return true;
    }
    FToneMaker->buildTone(eTonePatType(Byte(a.pattern)), cell, a.degree, a.percent, a.band);
    for (Integer y = 0; y < h; ++y) {
      for (Integer x = 0; x < w; ++x) {
        // The tone value counts as ink: 255 is drawn black and 0 white, unless Fnega swaps them.
        // Subtracting the offset moves the pattern right and down as it grows.
        const Cardinal c = FToneMaker->getTone(x - ofs.x, y - ofs.y, 0) & 0xFF;
        FMTC.seekPixel(x, y)->setWord(grey(nega ? c : 255 - c));
      }
    }
    return true;
  }
  const TChannel* pattern = FToneObj->FPattern;
  if (pattern == nullptr) return false;
  // Zoom is a percentage, so a pattern 64 wide at zoom 50 makes a tile 32 wide. The 64-bit product
  // cannot overflow before the limits are tested.
  const std::int64_t tw = std::int64_t(pattern->m_dwWidth) * FToneObj->zoom / 100;
  const std::int64_t th = std::int64_t(pattern->m_dwHeight) * FToneObj->zoom / 100;
  // The sides and the area a tone set's working copy may have.
  if (tw < 1 || th < 1 || tw > 32767 || th > 32767 || tw * th > (std::int64_t(1) << 24))
    return false;
  TChannel tile{Integer(tw), Integer(th)};
  if (!tile.isEnable()) return false;
  CScaleImageCH scaler(pattern, &tile);
  const sBox src{0, 0, pattern->m_dwWidth, pattern->m_dwHeight};
  const sBox dst{0, 0, tile.m_dwWidth, tile.m_dwHeight};
  if (!scaler.scale(&src, &dst)) return false;
  // The offset wraps in 64 bits: any offset lands in the tile.
  const std::int64_t ox = ((-std::int64_t(ofs.x)) % tw + tw) % tw;
  // The remainder keeps the sign of a negative number, hence the added th and the second
  // remainder: offset 3 in a tile of 8 gives -3, then 5, and row 3 reads tile row 0.
  const std::int64_t oy = ((-std::int64_t(ofs.y)) % th + th) % th;
  for (Integer y = 0; y < h; ++y) {
    const Integer ty = Integer((oy + y) % th);
    for (Integer x = 0; x < w; ++x) {
      const Byte v = *static_cast<const Byte*>(tile.seek(Integer((ox + x) % tw), ty));
      FMTC.seekPixel(x, y)->setWord(grey(nega ? v : 255 - v));
    }
  }
  return true;
}

void TTonePreview::DrawPreview() {
  FWork.Clear();
  if (!FMTC.Resize(FWork.Width(), FWork.Height())) return;
  if (!fillBuffer()) return;
  // Multiplying leaves the cleared window colour where the buffer is white and darkens it where
  // there is ink.
  FWork.BlendImage(0, 0, FMTC.m_dwWidth, FMTC.m_dwHeight, imagePixels(FMTC), 0, 0, FMTC.m_dwWidth,
                   FMTC.m_dwHeight, BlendMultiply, BlendKeep);
}

}  // namespace vg::ui
