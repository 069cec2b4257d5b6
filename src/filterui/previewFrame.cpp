/*
 * Shows a zoomable excerpt of a layer that the user can drag about. FSrcTC holds the excerpt in
 * layer pixels, FDstTC the same excerpt at display size, and FViewTC the finished box with
 * background, frame and checkerboard. Changes of zoom go through ValueChange, which resizes the
 * first two and moves the excerpt; DrawViewTC then fills FSrcTC and composeView does the rest.
 * While the mouse drags or zooms, FDrag and FScale select a quicker drawing. TPreviewLayer adds a
 * choice between the active layer and the whole picture, and measures in paper coordinates.
 */
#include "filterui/previewFrame.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/pixelPut.h"
#include "core/resample.h"
#include "core/scaleImage.h"
#include "document/flowImage.h"
#include "document/layerMaskedRect.h"
#include "document/paper.h"
#include "filters/filterWindow.h"
#include "layers/layerData.h"
#include "platform/qt/qtDisplaySurface.h"
#include "ui/theme.h"

namespace vg::filterui {

namespace {

// The frame's size when made: a 200 x 200 box above the zoom row.
constexpr Integer kFrameWidth = 200, kFrameHeight = 222;
constexpr Integer kZoomRowHeight = 22;

// Forces the alpha byte to 255 whatever the theme colour carries.
Cardinal opaque(const ui::TColor32& c) { return 0xFF000000u | c.bgra(); }

}  // namespace

TPreviewPaintBox::TPreviewPaintBox(QWidget* parent) : QWidget(parent) {
  // Tells Qt not to clear the widget before painting, which avoids flicker as the image covers the
  // box.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPaintBox::paintEvent(QPaintEvent*) {
  if (image == nullptr || image->Width() <= 0) return;
  QPainter p(this);
  platform::qt::QPainterTarget target(p, size());
  target.blit(image->pixelRows(), 0, 0);
}

void TPreviewPaintBox::mousePressEvent(QMouseEvent* e) {
  if (onDown) onDown(e);
}
void TPreviewPaintBox::mouseMoveEvent(QMouseEvent* e) {
  if (onMove) onMove(e);
}
void TPreviewPaintBox::mouseReleaseEvent(QMouseEvent* e) {
  if (onUp) onUp(e);
}

TPreviewFrame::TPreviewFrame(QWidget* parent)
    : QWidget(parent), Timer1(100, [this] {
        // A tick can still arrive after the timer was switched off, so the state is tested again.
        if (Timer1.Enabled()) DrawViewTC();
      }) {
  const Integer bw = kFrameWidth, bh = kFrameHeight - kZoomRowHeight;
  FViewTC = std::make_unique<TMTC>(bw, bh);
  // Two pixels less each way leave room for the one-pixel frame around the picture.
  FDstTC = std::make_unique<TMTC>(bw - 2, bh - 2);
  FSrcTC = std::make_unique<TMTC>(bw - 2, bh - 2);
  ScaleImage = std::make_unique<CScaleImageTMTC>(FSrcTC.get(), FDstTC.get());

  PaintBox1 = new TPreviewPaintBox(this);
  PaintBox1->image = FViewTC.get();
  PaintBox1->onDown = [this](QMouseEvent* e) {
    PaintBox1MouseDown(e->button(), Integer(e->position().x()), Integer(e->position().y()));
  };
  PaintBox1->onMove = [this](QMouseEvent* e) {
    PaintBox1MouseMove(e->buttons(), Integer(e->position().x()), Integer(e->position().y()));
  };
  PaintBox1->onUp = [this](QMouseEvent*) { PaintBox1MouseUp(); };

  Static1 = new QLabel(QString::fromUtf8("倍率"), this);
  Track1 = new ui::TGraphicTrackbar(this);
  Track1->SetCenterLine(true);
  Track1->SetOnInFilter([this](QObject*, Single& p) { Track1InFilter(p); });
  Track1->SetOnOutFilter([this](QObject*, Single& p) { Track1OutFilter(p); });
  Track1->SetOnChange([this](QObject*) { ValueChange(Track1); });
  // The bar's mouse press and release are watched from here, to know when a zoom drag begins and
  // ends.
  Track1->installEventFilter(this);
  Label1 = new ui::TNumLabel(this);
  Label1->SetFormatString(QStringLiteral("%1.1f"));
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Static1Unit = new QLabel(QStringLiteral("%"), this);

  // Start values only; Attach sets the real lower limit from the layer's size.
  Num1.SetValues(nullptr, 1600, 6.25f, 1600);
  Num1.SetValueDefault(100);
  Num1.SetAmount(1);
  Label1->SetAssociate(&Num1);
  Track1->SetPosition(0.5f);
  Num1.SetOnChange([this](ui::TNumMngr*) { ValueChange(&Num1); });
  resize(kFrameWidth, kFrameHeight);
  layoutFrame();
}

// Label1 is a child widget and is deleted after Num1, a member, so it must let go of the number
// first. The timer and the change handler are silenced so that neither calls into a half-destroyed
// frame.
TPreviewFrame::~TPreviewFrame() {
  Timer1.SetEnabled(false);
  Num1.SetOnChange(nullptr);
  Label1->SetAssociate(nullptr);
}

QRect TPreviewFrame::paintBoxBounds(Integer AWidth, Integer AHeight) const {
  return {0, 0, int(AWidth), int(AHeight - kZoomRowHeight)};
}

void TPreviewFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutFrame();
}

// The order matters: the paint box gets its size first, because the view image and the limits in
// SetDstWidth and SetDstHeight are taken from it. At a width of 200 the track bar gets 200 - 32 -
// 58 = 110 pixels.
void TPreviewFrame::layoutFrame() {
  const Integer w = width(), h = height();
  const QRect box = paintBoxBounds(w, h);
  PaintBox1->setGeometry(box);
  const Integer y = h - kZoomRowHeight + 2;
  Static1->setGeometry(0, int(y), 32, 18);
  Track1->setGeometry(32, int(y), std::max(10, int(w) - 32 - 58), 18);
  Label1->setGeometry(int(w) - 56, int(y), 44, 18);
  Static1Unit->setGeometry(int(w) - 12, int(y), 12, 18);
  FViewTC->Resize(std::max(1, box.width()), std::max(1, box.height()));
  PaintBox1->image = FViewTC.get();
  SetDstWidth(FViewTC->Width() - 2);
  SetDstHeight(FViewTC->Height() - 2);
  DrawViewTC();
}

// Without a layer the box's inner width stands in, so the size calculations still have something
// to work on.
Integer TPreviewFrame::GetSrcWidth() const {
  return FLayerData != nullptr ? FLayerData->Image()->Width() : PaintBox1->width() - 2;
}
Integer TPreviewFrame::GetSrcHeight() const {
  return FLayerData != nullptr ? FLayerData->Image()->Height() : PaintBox1->height() - 2;
}

// Keeps the excerpt inside the layer: with a source 300 wide and an excerpt of 100, the left edge
// stays in 0..200. If the excerpt is the wider one, the upper limit is negative and the outer max
// gives 0.
void TPreviewFrame::SetSrcLeft(Integer v) {
  FSrcPos.x =
      FLayerData == nullptr ? 0 : std::max<Integer>(0, std::min(v, SrcWidth() - SrcAdjWidth()));
}
void TPreviewFrame::SetSrcTop(Integer v) {
  FSrcPos.y =
      FLayerData == nullptr ? 0 : std::max<Integer>(0, std::min(v, SrcHeight() - SrcAdjHeight()));
}

// The width is held between 1 and the box's inner width, and the picture is centred: 120 pixels in
// a box of 200 start at 40.
void TPreviewFrame::SetDstWidth(Integer v) {
  const Integer w = std::max<Integer>(1, std::min(v, PaintBox1->width() - 2));
  FDstTC->Resize(w, FDstTC->Height() > 0 ? FDstTC->Height() : 1);
  FDstLeft = std::max<Integer>(0, (PaintBox1->width() - DstWidth()) / 2);
}
void TPreviewFrame::SetDstHeight(Integer v) {
  const Integer h = std::max<Integer>(1, std::min(v, PaintBox1->height() - 2));
  FDstTC->Resize(FDstTC->Width() > 0 ? FDstTC->Width() : 1, h);
  FDstTop = std::max<Integer>(0, (PaintBox1->height() - DstHeight()) / 2);
}

// For a rectangle from 100 to 200 and an excerpt of 60 the left edge is (300 - 60) / 2 = 120, so
// 120..180 is shown. The setters then clamp it to the layer.
void TPreviewFrame::centreOn(const sRect& r) {
  SetSrcLeft((r.x0 + r.x1 - SrcAdjWidth()) / 2);
  SetSrcTop((r.y0 + r.y1 - SrcAdjHeight()) / 2);
}

bool TPreviewFrame::Attach(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex) {
  FDrawWindow = AWindow;
  FFlowImage = AFlow;
  TPaper* paper = AWindow != nullptr ? AWindow->filterPaper() : nullptr;
  FLayerData = paper != nullptr ? paper->getLayerData(ALayerIndex) : nullptr;
  if (AWindow == nullptr || AFlow == nullptr || FLayerData == nullptr) {
    // Dropping the layer sends the size getters back to the box's own measures.
    FLayerData = nullptr;
    return false;
  }
  // The zoom at which the whole layer fits: 800 x 600 in 198 x 198 gives the smaller of 24.75 and
  // 33.
  const double fit =
      std::min(double(DstWidth()) * 100 / SrcWidth(), double(DstHeight()) * 100 / SrcHeight());
  // A layer smaller than the box would fit above 100 %, but 100 must stay within reach, so the
  // limit is capped there.
  const Single low = Single(std::min(fit, 100.0));
  // With 100 as the lowest zoom it lies at the left end of the bar, so a centre mark would
  // mislead.
  Track1->SetCenterLine(low != 100);
  Num1.SetValues(nullptr, 100, low, 1600);
  sRect r;
  const bool ok = getLayerMaskedRect(FLayerData, paper->getActiveMaskData(), r);
  centreOn(r);
  return ok;
}

// Setting the partner control calls back in here, and UpdateValue turns that inner call away. It
// is cleared only after the drawing.
void TPreviewFrame::ValueChange(const void* ASender) {
  if (UpdateValue) return;
  UpdateValue = true;
  if (ASender == Track1)
    Num1.SetPosition(Track1->GetPosition());
  else
    Track1->SetPosition(Num1.Position());
  Label1->UpdateValues();
  const Single value = Num1.Value();
  const double z = value / 100.0f;
  // The picture is the scaled layer cut to the box: 800 pixels at 50 % would be 400, so 198 are
  // shown.
  SetDstWidth(std::min<Integer>(truncToInt(SrcWidth() * z + 0.5), PaintBox1->width() - 2));
  SetDstHeight(std::min<Integer>(truncToInt(SrcHeight() * z + 0.5), PaintBox1->height() - 2));
  // The old excerpt size is needed below and must be read before FSrcTC is resized.
  const Integer oldW = SrcAdjWidth(), oldH = SrcAdjHeight();
  // Back from display to layer pixels: 198 at 50 % cover 396, and at 400 % they cover 50.
  const Integer w = std::max(1, truncToInt(double(DstWidth()) * 100 / value + 0.5));
  const Integer h = std::max(1, truncToInt(double(DstHeight()) * 100 / value + 0.5));
  FSrcTC->Resize(w, h);
  // Half the change in size goes to each side, so the middle stays put: from left 0, width 396, to
  // width 50 the left becomes 173, and the middle is 198 both times.
  SetSrcLeft(SrcLeft() - (w - oldW) / 2);
  SetSrcTop(SrcTop() - (h - oldH) / 2);
  DrawViewTC();
  UpdateValue = false;
}

// Bends the bar so that 100 % lies in its middle. For 25..1600 %, b = 0.25, e = 16 and g = 20; 100
// % has the even position 0.75 / 15.75, about 0.048, and comes out as 15 / 30 = 0.5. The ends 0
// and 1 stay where they are.
void TPreviewFrame::Track1InFilter(Single& p) const {
  const Single b = Num1.ValueMin() / 100, e = Num1.ValueMax() / 100;
  // At b = 1 the divisor of g would be 0, so the scale is left even.
  if (b == 1) return;
  p = std::clamp(p, 0.0f, 1.0f);
  const Single g = (e - 1) / (1 - b);
  const Single f = p * (e - b) + b;
  p = (f * g - g * b) / (f * (g - 1) + e - g * b);
}

// The inverse of Track1InFilter: with the same limits 0.5 goes back to about 0.048, which is 100
// %. A change to one formula needs the matching change to the other.
void TPreviewFrame::Track1OutFilter(Single& p) const {
  const Single b = Num1.ValueMin() / 100, e = Num1.ValueMax() / 100;
  if (b == 1) return;
  p = std::clamp(p, 0.0f, 1.0f);
  const Single g = (e - 1) / (1 - b);
  p = ((p * (e - g * b) + g * b) / (g - p * (g - 1)) - b) / (e - b);
}

Cardinal TPreviewFrame::frameColour() { return opaque(ui::clWindowFrame32); }
Cardinal TPreviewFrame::backgroundColour() { return opaque(ui::clBtnFace32); }

// Smooth scaling is the default when no window is bound.
bool TPreviewFrame::smoothZoom() const {
  return FDrawWindow == nullptr || FDrawWindow->filterSmoothZoom();
}

void TPreviewFrame::DrawViewTC() {
  if (FFlowImage == nullptr) return;
  const TMTC* flow = FFlowImage->getImage(0);
  // Cleared first, so that parts of the excerpt without flow pixels stay transparent.
  FSrcTC->fillAll(0);
  if (flow != nullptr) {
    TPoint at{0, 0};
    sBox box{FSrcPos.x, FSrcPos.y, SrcAdjWidth(), SrcAdjHeight()};
    FSrcTC->copyArea(flow, &at, &box);
  }
  // Nearest-pixel scaling keeps up with the mouse; the smooth kind waits until the button is
  // released.
  composeView(FDrag || FScale || !smoothZoom());
}

void TPreviewFrame::composeView(bool ANearest) {
  if (ANearest) {
    const sBox d{0, 0, DstWidth(), DstHeight()};
    const sBox s{0, 0, SrcAdjWidth(), SrcAdjHeight()};
    FDstTC->stretchImage(FSrcTC.get(), &d, &s);
  } else {
    scaleImageToTMTC(FDstTC.get(), FSrcTC.get(), false, 0);
  }
  FViewTC->fillAll(backgroundColour());
  // The frame lies one pixel outside the picture, in the margin that the size limits leave free.
  FViewTC->drawBox(FDstLeft - 1, FDstTop - 1, DstWidth() + 2, DstHeight() + 2, frameColour(), 255);
  for (Integer y = 0; y < DstHeight(); ++y) {
    const Integer vy = FDstTop + y;
    if (vy < 0 || vy >= FViewTC->Height()) continue;
    psBGRA d = FViewTC->seekPixel(FDstLeft, vy);
    const sBGRA* s = FDstTC->seekPixel(0, y);
    for (Integer x = 0; x < DstWidth() && FDstLeft + x < FViewTC->Width(); ++x, ++d, ++s) {
      // Squares of 8 pixels: x = 8, y = 0 gives the light grey, x = 8, y = 8 the darker one. The
      // pattern shows through wherever the picture is transparent.
      d->setWord((((x >> 3) ^ (y >> 3)) & 1) != 0 ? 0xFFE0E0E0u : 0xFFC8C8C8u);
      blendPixelBySourceAlpha(d, s->word(), 255);
    }
  }
  PaintBox1->update();
}

void TPreviewFrame::PaintBox1MouseDown(Qt::MouseButton AButton, Integer X, Integer Y) {
  if (AButton != Qt::LeftButton) return;
  FLastX = X;
  FLastY = Y;
  // Moves only shift the excerpt; the timer does the drawing every 100 ms, so a slow draw does not
  // run for each mouse event.
  Timer1.SetEnabled(true);
}

void TPreviewFrame::PaintBox1MouseMove(Qt::MouseButtons AButtons, Integer X, Integer Y) {
  if (!(AButtons & Qt::LeftButton)) return;
  FDrag = true;
  const Integer oldL = SrcLeft(), oldT = SrcTop();
  // Display pixels become layer pixels: with 396 shown in 198, a move of 5 to the right shifts the
  // excerpt by 10 to the left.
  SetSrcLeft(SrcLeft() + (FLastX - X) * SrcAdjWidth() / DstWidth());
  SetSrcTop(SrcTop() + (FLastY - Y) * SrcAdjHeight() / DstHeight());
  // The anchor moves only when the excerpt did. At 400 %, 3 pixels give 3 * 50 / 198 = 0, but the
  // fourth gives 1, so small steps add up instead of being lost.
  if (SrcLeft() != oldL) FLastX = X;
  if (SrcTop() != oldT) FLastY = Y;
}

void TPreviewFrame::PaintBox1MouseUp() {
  // Cleared before the draw, so that the last picture is the full-quality one.
  FDrag = false;
  Timer1.SetEnabled(false);
  DrawViewTC();
}

void TPreviewFrame::Track1MouseDown() { FScale = true; }

void TPreviewFrame::Track1MouseUp() {
  FScale = false;
  Timer1.SetEnabled(false);
  DrawViewTC();
}

bool TPreviewFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Track1) {
    if (event->type() == QEvent::MouseButtonPress) Track1MouseDown();
    // Before the bar takes the release: the redraw after it is the still one.
    if (event->type() == QEvent::MouseButtonRelease) {
      // Cleared ahead of the bar's own handling, so a value change it sends on release already
      // draws as still.
      FScale = false;
      Timer1.SetEnabled(false);
      // Queued to run after the bar has handled the release. With the frame as context, Qt drops
      // the call if the frame is destroyed first.
      QMetaObject::invokeMethod(
          this, [this] { Track1MouseUp(); }, Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- TPreviewLayer ----

TPreviewLayer::TPreviewLayer(QWidget* parent) : TPreviewFrame(parent) {
  Label2 = new QLabel(QString::fromUtf8("対象(&T)"), this);
  Label2->setGeometry(0, 4, 60, 18);
  ComboBox1 = new QComboBox(this);
  ComboBox1->addItem(QString::fromUtf8("アクティブレイヤ"));
  ComboBox1->addItem(QString::fromUtf8("表示画像"));
  // Chosen before the signal is connected, so the setup causes no draw.
  ComboBox1->setCurrentIndex(0);
  ComboBox1->setGeometry(60, 0, 140, 22);
  Label2->setBuddy(ComboBox1);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { DrawViewTC(); });
  // The base constructor has already laid out the frame, but with its own paintBoxBounds, as
  // overrides are not reached from there. This call makes room for the target row.
  layoutFrame();
}

// 26 pixels go to the target row and 22 to the zoom row, 48 together.
QRect TPreviewLayer::paintBoxBounds(Integer AWidth, Integer AHeight) const {
  return {0, 26, int(AWidth), int(AHeight - 48)};
}

// Measures the paper and not the layer, so positions mean the same for both choices of target.
Integer TPreviewLayer::GetSrcWidth() const {
  TPaper* paper = DrawWindow() != nullptr ? DrawWindow()->filterPaper() : nullptr;
  return FLayerData != nullptr && paper != nullptr ? paper->PaperSize().x : PaintBox1->width() - 2;
}
Integer TPreviewLayer::GetSrcHeight() const {
  TPaper* paper = DrawWindow() != nullptr ? DrawWindow()->filterPaper() : nullptr;
  return FLayerData != nullptr && paper != nullptr ? paper->PaperSize().y : PaintBox1->height() - 2;
}

void TPreviewLayer::DrawViewTC() {
  if (FFlowImage == nullptr) return;
  TPaper* paper = DrawWindow() != nullptr ? DrawWindow()->filterPaper() : nullptr;
  FSrcTC->fillAll(0);
  TPoint at{0, 0};
  if (ComboBox1 == nullptr || ComboBox1->currentIndex() != 1) {
    const TMTC* flow = FFlowImage->getImage(0);
    const TPoint v = FLayerData != nullptr ? FLayerData->ViewPos() : TPoint{};
    // The excerpt is in paper coordinates and the flow image in the layer's, so the view position
    // is added: paper x 10 with a view position of 5 reads layer x 15.
    sBox box{FSrcPos.x + v.x, FSrcPos.y + v.y, SrcAdjWidth(), SrcAdjHeight()};
    if (flow != nullptr) FSrcTC->copyArea(flow, &at, &box);
  } else if (paper != nullptr && paper->VRAM() != nullptr) {
    sBox box{FSrcPos.x, FSrcPos.y, SrcAdjWidth(), SrcAdjHeight()};
    FSrcTC->copyArea(paper->VRAM(), &at, &box);
    if (paper->isVisCanvasColor()) {
      for (Integer y = 0; y < FSrcTC->Height(); ++y) {
        psBGRA p = FSrcTC->seekPixel(0, y);
        // A visible canvas colour leaves nothing transparent, so the alpha is filled to keep the
        // checkerboard from showing through.
        for (Integer x = 0; x < FSrcTC->Width(); ++x, ++p) p->a = 0xFF;
      }
    }
  }
  composeView(FDrag || !smoothZoom());
}

}  // namespace vg::filterui
