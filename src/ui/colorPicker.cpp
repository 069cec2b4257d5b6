/*
 * Implements the colour pickers' shared base, the plane-and-bar and slider kinds, and the exchange
 * of one kind for another. A picture is built in three layers: FBack caches the costly part under
 * a key, FWork is FBack plus the bars, and FImage is FWork plus the markers, composed at paint
 * time. Mouse input is turned into component values, stored in FManager, announced through
 * DoChange and then redrawn. A change handler may swap the picker and take its manager away, so
 * code that goes on after DoChange tests FManager first.
 */
#include "ui/colorPicker.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <bit>

#include "ui/appearanceManager.h"
#include "ui/hueCirclePicker.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

constexpr Integer kRoundMarker = 11;  // the round marker's sides without a theme

// MakeColor32 receives blue first, so the arguments are reversed here; the arrays in this code
// keep red at index 0.
TColor32 opaque(Byte r, Byte g, Byte b) { return MakeColor32(b, g, r, 255); }
TColor32 opaque(const std::array<Integer, 3>& c) {
  return opaque(Byte(c[0]), Byte(c[1]), Byte(c[2]));
}

// The picture is borrowed from the appearance manager and not owned by the picker. Null means no
// theme, and callers then use fixed marker sizes for the layout.
TMemoryGraphic* themeMarker(TTrackPosType type) {
  return AppearanceManager != nullptr ? &AppearanceManager->GetPosImage(type) : nullptr;
}

std::array<Integer, 3> bytesOf(TColor32 c) { return {c.r, c.g, c.b}; }

}  // namespace

// --- the base

TCustomColorPicker::TCustomColorPicker(TColorPickerSpace space, QWidget* parent)
    : QWidget(parent),
      FType(space),
      FManager(std::make_unique<TColorManager>()),
      FPos(themeMarker(tpRound)),
      FImage(clBtnFace32),
      FWork(clBtnFace32) {}

TCustomColorPicker::~TCustomColorPicker() = default;

// Takes ownership and destroys the manager held before. It neither redraws nor notifies, so the
// caller has to trigger UpdateImage afterwards.
void TCustomColorPicker::AttachManager(std::unique_ptr<TColorManager> manager) {
  FManager = std::move(manager);
}

// Leaves FManager null. The picker is inert from then on: GetColors returns a default value, and
// setters and mouse handlers leave early.
std::unique_ptr<TColorManager> TCustomColorPicker::DetachManager() { return std::move(FManager); }

void TCustomColorPicker::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // Recorded before setGeometry so that the resize event it causes finds the size already known
  // and does not render a second time. Negative sizes become 0.
  m_laidOut = QSize(std::max(width, 0), std::max(height, 0));
  setGeometry(left, top, width, height);
  UpdateImage();
}

void TCustomColorPicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Catches size changes that did not come through SetBounds, such as those made by a layout.
  if (size() != m_laidOut) {
    m_laidOut = size();
    UpdateImage();
  }
}

// Keeps the colour and changes the space it is expressed in, without notifying. Spaces that this
// kind does not list are ignored.
void TCustomColorPicker::SetColorSpace(Integer space) {
  if (space == FType || !GetSupportSpaces().Contains(space) || !FManager) return;
  TColorPickerValue v = GetColors();
  v.space = TColorPickerSpace(space);
  FManager->SetColors(v);
  // Must precede UpdateImage, which picks its axes and fills by FType.
  FType = TColorPickerSpace(space);
  UpdateImage();
  Paint();
}

// Every kind redraws after the flags, also when a flag did not change.
void TCustomColorPicker::SetSliderColorChange(bool value) {
  FSliderColorChange = value;
  UpdateImage();
  Paint();
}

void TCustomColorPicker::SetAlwaysRgbPal(bool value) {
  FAlwaysRgbPal = value;
  UpdateImage();
  Paint();
}

TColorPickerValue TCustomColorPicker::GetColors() const {
  return FManager ? FManager->Colors() : TColorPickerValue{};
}

// The comparison yields 0 for no change, 2 when the picture has to be redrawn, and otherwise a
// change that is stored and announced only. The notification comes last, so nothing here touches
// FManager after a handler may have detached it.
void TCustomColorPicker::SetColors(const TColorPickerValue& value) {
  if (!FManager) return;
  const Integer r = IsEqualPickerColor(FManager->Colors(), value);
  if (r == 0) return;
  FManager->SetColors(value);
  if (r == 2) {
    UpdateImage();
    Paint();
  }
  DoChange();
}

void TCustomColorPicker::DoChange() {
  // A copy: the handler may replace this picker's callbacks or swap the picker away.
  const Notify notify = FOnChange;
  if (notify) notify(this);
}

void TCustomColorPicker::Paint() {
  if (isVisible()) repaint();
}

// Makes FImage and FWork match the layout and keeps them when the size is unchanged. A height of 0
// is compared as 1. Callers that pass false for clear rely on UseBackground to overwrite the whole
// of FWork.
bool TCustomColorPicker::PrepareSurfaces(Integer width, Integer height, bool clear) {
  if (width <= 0) return false;
  if (FImage.GetPrepared() && FImage.Width() == std::max(width, 1) &&
      FImage.Height() == std::max(height, 1) && FWork.GetPrepared()) {
    if (clear) FWork.Clear();
    return true;
  }
  FImage.SetColor(clBtnFace32);
  FWork.SetColor(clBtnFace32);
  return FImage.SetSize(width, height) && FWork.SetSize(width, height);
}

TCustomColorPicker::TBackgroundKey& TCustomColorPicker::TBackgroundKey::operator<<(Integer v) {
  // Values beyond the array's capacity are dropped, and keys that differ only there would compare
  // equal. The array must hold a kind's own values plus the six that BeginBackground appends.
  if (FCount < Integer(FValues.size())) FValues[std::size_t(FCount++)] = Cardinal(v);
  return *this;
}

TCustomColorPicker::TBackgroundKey& TCustomColorPicker::TBackgroundKey::operator<<(Single v) {
  // Compares floats by bit pattern, so the smallest change counts. 0 and -0 differ too, which
  // costs no more than one extra redraw.
  return *this << Integer(std::bit_cast<Cardinal>(v));
}

TCustomColorPicker::TBackgroundKey& TCustomColorPicker::TBackgroundKey::operator<<(TColor32 c) {
  return *this << Integer(c.bgra());
}

// Returns true when the caller has to draw FBack anew, false when the cached picture still fits.
// FWork must be prepared first, as its size and colour enter the key along with the frame colours,
// so a change of those colours also forces a redraw.
bool TCustomColorPicker::BeginBackground(TBackgroundKey key) {
  key << FWork.Width() << FWork.Height() << FWork.Color() << clWindowFrame32 << clBtnShadow32
      << clBtnHighlight32;
  if (FBackValid && key == FBackKey && FBack.GetPrepared() && FBack.Width() == FWork.Width() &&
      FBack.Height() == FWork.Height()) {
    return false;
  }
  // Cleared until the surface is ready: if SetSize fails the cache stays invalid and UseBackground
  // reports the failure.
  FBackValid = false;
  FBack.SetColor(FWork.Color());
  if (!FBack.SetSize(FWork.Width(), FWork.Height())) return true;
  FBack.Clear();
  FBackKey = key;
  // Set before the caller has drawn anything, so a true result obliges the caller to fill FBack at
  // once.
  FBackValid = true;
  return true;
}

// Copies the cached picture over all of FWork, which also removes the bars of the previous colour.
// Call it after BeginBackground and before drawing the bars.
bool TCustomColorPicker::UseBackground() {
  if (!FBackValid) return false;
  return FWork.Copy(0, 0, FBack.Width(), FBack.Height(), FBack.Seek(0, 0), 0, 0, FBack.Width(),
                    FBack.Height());
}

Integer TCustomColorPicker::MarkerWidth() const { return FPos ? FPos->Width() : kRoundMarker; }
Integer TCustomColorPicker::MarkerHeight() const { return FPos ? FPos->Height() : kRoundMarker; }

void TCustomColorPicker::BlendMarker(TPoint p) {
  if (FPos == nullptr) return;
  FImage.BlendImage(p.x, p.y, FPos->Width(), FPos->Height(), *FPos, 0, 0, BlendByte, BlendKeep);
}

// Gives a component as a share of its range. Hue is in radians and may be negative: -2pi/3 becomes
// -1/3, which the slider picker folds into 0 to 1 itself.
Single TCustomColorPicker::Fraction(Integer index) const {
  const Single c = Components()[std::size_t(index)];
  return IsHueComponent(index) ? c / kTwoPiSingle : c;
}

// Both frames lie outside r, at 1 and 2 pixels distance, so they leave the fill intact but need a
// 2 pixel border around it.
void TCustomColorPicker::DrawSunkenFrame(TMemoryGraphic& g, const TRect& r) {
  g.DrawRectangle(GrowRect(r, 1), 1, clWindowFrame32, BlendCopy, BlendCopy);
  g.DrawRectangle(GrowRect(r, 2), 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendCopy);
}

void TCustomColorPicker::ComposeImage() {
  if (!FManager || !FWork.GetPrepared() || !FImage.GetPrepared()) return;
  // Copying the whole of FWork wipes the markers of the previous paint, so a marker can move
  // without the gradients being rendered again.
  FImage.Copy(0, 0, FWork.Width(), FWork.Height(), FWork.Seek(0, 0), 0, 0, FWork.Width(),
              FWork.Height());
  DrawMarkers();
}

void TCustomColorPicker::paintEvent(QPaintEvent*) {
  if (parentWidget() == nullptr || isHidden() || !FManager) return;
  ComposeImage();
  QPainter painter(this);
  // The picture starts at FMargin, which is why TColorPicker subtracts the margin from mouse
  // positions.
  FImage.Draw(painter, FMargin.x, FMargin.y, FImage.Width(), FImage.Height(), 0, 0);
}

void TCustomColorPicker::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  bool handled = false;
  const ContextPopupEvent popup = FOnContextPopup;
  const QPointer<QMenu> menu = FPopupMenu;
  const QPoint global = event->globalPos();
  // A handler that sets handled to true suppresses the popup menu.
  if (popup) popup(this, event->pos(), handled);
  // The handler may have swapped this picker away: only the copies are used from here on.
  if (!handled && menu) menu->popup(global);
}

void TCustomColorPicker::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Counts as a click only when the button is released inside the widget; dragging out and letting
  // go cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    const Notify click = FOnClick;
    if (click) click(this);
  }
}

// --- the plane-and-bar picker

TColorPicker::TColorPicker(QWidget* parent) : TCustomColorPicker(cpHSV, parent) {}

TColorPickerSpaces TColorPicker::GetSupportSpaces() const {
  return {cpRGB, cpGRB, cpBRG, cpHSV, cpSHV, cpVHS, cpHSL, cpSHL, cpLHS};
}

// Renders in two stages: the square comes from the cache, the bar is drawn afresh on every call.
// Margins, rectangles and FAH are stored because marker placement and mouse handling read them
// later.
bool TColorPicker::UpdateImage() {
  if (!FManager) return false;
  const TPlaneBarLayout l = PlaneBarLayout(width(), height(), MarkerWidth() / 2);
  FMargin = l.margin;
  FAH = l.ah;
  if (!PrepareSurfaces(l.aw, l.ah, false)) return false;
  FSquareRect = l.square;
  FBarRect = l.bar;
  const bool rgb = Model() == cmRGB;
  // The square shows the two axes at the bar's component; a drag on the square keeps it.
  const Integer bar = kSpaceAxes[FType].bar;
  TBackgroundKey key;
  key << Integer(FType) << FSquareRect.x0 << FSquareRect.y0 << FSquareRect.x1 << FSquareRect.y1;
  if (rgb) {
    // The RGB square is drawn from byte values, so the key holds the byte, and a change too small
    // to alter it does not rebuild the square.
    key << bytesOf(FManager->Color32())[std::size_t(bar)];
  } else {
    key << Components()[std::size_t(bar)];
  }
  if (BeginBackground(key)) {
    if (rgb) {
      DrawRGBImage(FBack, cpSquare);
    } else {
      DrawHSVImage(FBack, cpSquare);
    }
    DrawSunkenFrame(FBack, FSquareRect);
  }
  if (!UseBackground()) return false;
  // The bar stays out of the cache because with FSliderColorChange it depends on the two
  // components that a drag on the square changes.
  if (rgb) {
    DrawRGBImage(FWork, cpBar);
  } else {
    DrawHSVImage(FWork, cpBar);
  }
  DrawSunkenFrame(FWork, FBarRect);
  return true;
}

void TColorPicker::DrawRGBImage(TMemoryGraphic& g, TColorPickerPart part) {
  const TSpaceAxes ax = kSpaceAxes[FType];
  const std::array<Integer, 3> cur = bytesOf(FManager->Color32());
  if (part == cpBar) {
    std::array<Integer, 3> top{}, bottom{};
    // With the flag set the bar shows the colours really reachable from the current one. For (200,
    // 100, 50) with red on the bar it runs from (255, 100, 50) down to (0, 100, 50); without the
    // flag, from (255, 0, 0) to black.
    for (Integer i = 0; i < 3; ++i) top[i] = bottom[i] = FSliderColorChange ? cur[i] : 0;
    top[ax.bar] = 255;
    bottom[ax.bar] = 0;
    g.FillRectangle(FBarRect, opaque(top), opaque(bottom), adTopBottom, BlendCopy, BlendCopy);
    return;
  }
  const auto corner = [&](Integer x, Integer y) {
    std::array<Integer, 3> c{};
    c[ax.bar] = cur[ax.bar];
    c[ax.x] = x;
    c[ax.y] = y;
    return opaque(c);
  };
  // The corners go clockwise from the top left. The y component is 255 at the top, matching the
  // inverted y in GetSquarePos.
  g.FillRectangle(FSquareRect, corner(0, 255), corner(255, 255), corner(255, 0), corner(0, 0),
                  BlendCopy, BlendCopy);
}

void TColorPicker::DrawHSVImage(TMemoryGraphic& g, TColorPickerPart part) {
  const bool hsv = Model() == cmHSV;
  const TComponents c = Components();
  // The purest colour of a hue lies at value 1 in HSV but at lightness 0.5 in HSL, where 1 is
  // white. Bars that ignore the current colour use this level.
  const Single full = hsv ? 1.0f : 0.5f;
  const bool scc = FSliderColorChange;
  const bool square = part == cpSquare;
  switch (kSpaceAxes[FType].bar) {
    case 0:  // hue on the bar
      if (square) {
        g.FillSaturationValueRectangle(FSquareRect, c[0], 1, adLeftRight, adBottomTop, BlendCopy,
                                       BlendCopy, hsv);
      } else {
        g.FillHueRectangle(FBarRect, 0, scc ? c[1] : 1.0f, scc ? c[2] : full, 1, adBottomTop,
                           BlendCopy, BlendCopy, hsv);
      }
      break;
    case 1:  // saturation on the bar
      if (square) {
        g.FillHueValueRectangle(FSquareRect, 0, c[1], 1, adLeftRight, adBottomTop, BlendCopy,
                                BlendCopy, hsv);
      } else {
        g.FillSaturationRectangle(FBarRect, c[0], scc ? c[2] : full, 1, adBottomTop, BlendCopy,
                                  BlendCopy, hsv);
      }
      break;
    default:  // value or lightness on the bar
      if (square) {
        g.FillHueSaturationRectangle(FSquareRect, 0, c[2], 1, adLeftRight, adBottomTop, BlendCopy,
                                     BlendCopy, hsv);
      } else {
        // Without FSliderColorChange the saturation is 0, so the bar is a plain grey ramp.
        g.FillValueRectangle(FBarRect, c[0], scc ? c[1] : 0.0f, 1, adBottomTop, BlendCopy,
                             BlendCopy, hsv);
      }
      break;
  }
}

// The distance a marker can travel, in pixels. A height of 200 and a marker 11 wide give 200 - 10
// - 1 = 189, so offsets run from 0 to 189.
Integer TColorPicker::markerAxis() const { return FWork.Height() - 2 * (MarkerWidth() / 2) - 1; }

TPoint TColorPicker::GetSquarePos() const {
  const Integer e = markerAxis();
  const TSpaceAxes ax = kSpaceAxes[FType];
  const Single fe = Single(e);
  // Rows count downwards while values grow upwards, hence fe - fe * f: with e = 189 the value 1
  // maps to offset 0 and the value 0 to 189.
  return {AxisMarker(e, fe * Fraction(ax.x)), AxisMarker(e, fe - fe * Fraction(ax.y))};
}

TPoint TColorPicker::GetBarPos() const {
  const Integer e = markerAxis();
  const Single fe = Single(e);
  // The column is fixed by the picture height kept in FAH; only the row follows the value.
  return {FAH + 3, AxisMarker(e, fe - fe * Fraction(kSpaceAxes[FType].bar))};
}

void TColorPicker::DrawMarkers() {
  BlendMarker(GetSquarePos());
  BlendMarker(GetBarPos());
}

// After the base has stored the colour, the bar and square components are written back in the
// picker's own space. Both of these setters notify without comparing, so one call can raise the
// change event up to three times, and FManager is tested between the steps.
void TColorPicker::SetColors(const TColorPickerValue& value) {
  TCustomColorPicker::SetColors(value);
  if (!FManager) return;
  const TSpaceAxes ax = kSpaceAxes[FType];
  SetBarValue(Components()[ax.bar]);
  if (!FManager) return;
  const TComponents c = Components();
  SetSquareValue(c[ax.x], c[ax.y]);
  if (FManager) Paint();
}

// Replaces the two components on the square's axes and keeps the one on the bar. It stores and
// notifies even when the values are the same.
void TColorPicker::SetSquareValue(Single x, Single y) {
  if (!FManager) return;
  const TSpaceAxes ax = kSpaceAxes[FType];
  TComponents c = Components();
  c[ax.x] = x;
  c[ax.y] = y;
  FManager->SetValues(c[0], c[1], c[2], FType);
  DoChange();
  if (!FManager) return;  // swapped away by the handler
  UpdateImage();
  Paint();
}

void TColorPicker::SetBarValue(Single v) {
  if (!FManager) return;
  TComponents c = Components();
  c[kSpaceAxes[FType].bar] = v;
  FManager->SetValues(c[0], c[1], c[2], FType);
  DoChange();
  if (!FManager) return;
  UpdateImage();
  Paint();
}

void TColorPicker::SquarePosToValue(TPoint q) {
  Single x = 0, y = 0;
  // Only the x axis is asked about hue, because a square that shows hue has it running from left
  // to right. A false result leaves the colour alone.
  if (PlaneSquareValue(FSquareRect, q.x, q.y, IsHueComponent(kSpaceAxes[FType].x), x, y)) {
    SetSquareValue(x, y);
  }
}

void TColorPicker::BarPosToValue(TPoint q) {
  Single v = 0;
  if (PlaneBarValue(FBarRect, q.y, IsHueComponent(kSpaceAxes[FType].bar), v)) SetBarValue(v);
}

void TColorPicker::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !FManager) return;
  const QPoint p = event->position().toPoint();
  const TPoint q{p.x() - FMargin.x, p.y() - FMargin.y};
  if (RectContains(FSquareRect, q.x, q.y)) {
    // The part is fixed at the press and kept until release, so a drag that leaves the square
    // still moves the square's marker and does not jump to the bar.
    FDragPart = cpSquare;
    SquarePosToValue(q);
  } else if (RectContains(FBarRect, q.x, q.y)) {
    FDragPart = cpBar;
    BarPosToValue(q);
  } else {
    FDragPart = cpNone;
  }
}

void TColorPicker::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!FManager) return;
  const QPoint p = event->position().toPoint();
  const TPoint q{p.x() - FMargin.x, p.y() - FMargin.y};
  if (FDragPart == cpSquare) {
    SquarePosToValue(q);
  } else if (FDragPart == cpBar) {
    BarPosToValue(q);
  }
}

void TColorPicker::mouseReleaseEvent(QMouseEvent* event) {
  // The drag ends before the base reports the click, whose handler may swap this picker away;
  // nothing is touched after that call.
  if (event->button() == Qt::LeftButton) FDragPart = cpNone;
  TCustomColorPicker::mouseReleaseEvent(event);
}

// --- the slider picker

TSliderColorPicker::TSliderColorPicker(QWidget* parent) : TCustomColorPicker(cpRGB, parent) {
  // Replaces the round marker that the base constructor chose, since slider markers sit below
  // their bars. Without a theme the layout assumes a marker 9 wide and 7 high.
  if (AppearanceManager != nullptr) FPos = &AppearanceManager->GetPosImage(tpBottomOuterSmall);
}

TColorPickerSpaces TSliderColorPicker::GetSupportSpaces() const { return {cpRGB, cpHSV, cpHSL}; }

bool TSliderColorPicker::UpdateImage() {
  if (!FManager) return false;
  const Integer pw = FPos ? FPos->Width() : 9;
  FLayout = SliderLayout(width(), height(), pw);
  FMargin = FLayout.margin;
  if (!PrepareSurfaces(FLayout.aw, FLayout.ah, false)) return false;
  // The palette below the bars shows every hue at every lightness, whatever the colour.
  const TRect& area = FLayout.area;
  TBackgroundKey key;
  // The area is all the palette depends on, so changing the colour reuses the cached picture.
  key << area.x0 << area.y0 << area.x1 << area.y1;
  // BeginBackground has to stand first in the condition: it prepares FBack even when the area is
  // too low for a palette, and UseBackground needs that.
  if (BeginBackground(key) && RectHeight(area) > 4) {
    FBack.DrawRectangle(GrowRect(area, 2), 1, clBtnShadow32, clBtnHighlight32, BlendCopy,
                        BlendCopy);
    FBack.DrawRectangle(GrowRect(area, 1), 1, clWindowFrame32, BlendCopy, BlendCopy);
    // The closing false selects HSL, in which full saturation at rising lightness runs from black
    // through the pure hue to white.
    FBack.FillHueValueRectangle(area, 0, 1, 1, adLeftRight, adBottomTop, BlendCopy, BlendCopy,
                                false);
  }
  if (!UseBackground()) return false;
  for (Integer k = 0; k < 3; ++k) {
    if (FType == cpRGB) {
      DrawRGBBar(k);
    } else {
      DrawHSVBar(k, FType == cpHSV);
    }
  }
  return true;
}

void TSliderColorPicker::DrawRGBBar(Integer k) {
  // The gradient is fitted to the bar with the marker's height taken into account, since
  // GetMarkerPos puts the marker at the bar's lower edge.
  const TRect grad = SliderGradientRect(FLayout.bars[k], FPos ? FPos->Height() : 7);
  const std::array<Integer, 3> cur = bytesOf(FManager->Color32());
  std::array<Integer, 3> left{}, right{};
  for (Integer i = 0; i < 3; ++i) left[i] = right[i] = FSliderColorChange ? cur[i] : 0;
  left[k] = 0;
  right[k] = 255;
  FWork.FillRectangle(grad, opaque(left), opaque(right), adLeftRight, BlendCopy, BlendCopy);
  DrawSunkenFrame(FWork, grad);
}

void TSliderColorPicker::DrawHSVBar(Integer k, bool isHSV) {
  // Uses the same fills and defaults as the bars of TColorPicker, laid left to right instead of
  // bottom to top.
  const TRect grad = SliderGradientRect(FLayout.bars[k], FPos ? FPos->Height() : 7);
  const TComponents c = Components();
  const bool scc = FSliderColorChange;
  const Single full = isHSV ? 1.0f : 0.5f;
  if (k == 0) {
    FWork.FillHueRectangle(grad, 0, scc ? c[1] : 1.0f, scc ? c[2] : full, 1, adLeftRight, BlendCopy,
                           BlendCopy, isHSV);
  } else if (k == 1) {
    FWork.FillSaturationRectangle(grad, c[0], scc ? c[2] : full, 1, adLeftRight, BlendCopy,
                                  BlendCopy, isHSV);
  } else {
    FWork.FillValueRectangle(grad, c[0], scc ? c[1] : 0.0f, 1, adLeftRight, BlendCopy, BlendCopy,
                             isHSV);
  }
  DrawSunkenFrame(FWork, grad);
}

TPoint TSliderColorPicker::GetMarkerPos(Integer k) const {
  Single f = Fraction(k);
  // Folds a hue outside the bar back by one turn: -1/3 becomes 2/3 and 1.25 becomes 0.25. Exactly
  // 1 stays at the right end.
  if (IsHueComponent(k)) {
    if (f < 0) {
      f += 1;
    } else if (f > 1) {
      f -= 1;
    }
  }
  const Integer pw = FPos ? FPos->Width() : 9, ph = FPos ? FPos->Height() : 7;
  const TRect& bar = FLayout.bars[k];
  return {SliderMarkerLeft(bar, f, pw), bar.y1 - ph};
}

void TSliderColorPicker::DrawMarkers() {
  for (Integer k = 0; k < 3; ++k) BlendMarker(GetMarkerPos(k));
}

void TSliderColorPicker::SetColors(const TColorPickerValue& value) {
  TCustomColorPicker::SetColors(value);
  // A handler called by the base setter may detach the manager, so FManager is tested before each
  // read of the components.
  for (Integer k = 0; k < 3 && FManager; ++k) SetComponent(k, Components()[k]);
}

// Returns whether the value differed from the stored one. It is true even if the handler then took
// the manager away, as the change had been made by that point.
bool TSliderColorPicker::SetComponent(Integer k, Single value) {
  if (!FManager) return false;
  TComponents c = Components();
  if (c[k] == value) return false;
  c[k] = value;
  FManager->SetValues(c[0], c[1], c[2], FType);
  DoChange();
  if (!FManager) return true;
  UpdateImage();
  Paint();
  return true;
}

void TSliderColorPicker::pickPalette(Integer x, Integer y) {
  // Read from FWork, which carries no markers; FImage could return a marker's pixel. Callers must
  // pass a point inside the palette area.
  const TColor32 p = FWork.GetPixel(x, y);
  // This is 1/255, turning a byte into 0 to 1, so 51 gives 0.2. The values are handed over as RGB
  // whatever space the sliders show.
  constexpr double k = 0.00392156862745098;
  FManager->SetValues(Single(p.r * k), Single(p.g * k), Single(p.b * k), cpRGB);
  DoChange();
  if (!FManager) return;
  UpdateImage();
  Paint();
}

void TSliderColorPicker::barTo(Integer k, Integer x) {
  Single t = 0;
  if (SliderBarValue(FLayout.bars[k], x, IsHueComponent(k), t)) SetComponent(k, t);
}

void TSliderColorPicker::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !FManager) return;
  // Client coordinates serve as picture coordinates.
  const QPoint p = event->position().toPoint();
  const Integer k = SliderBarAt(FLayout, p.y());
  if (k >= 0) {
    // FDragIndex is 0 to 2 for a bar, 3 for the palette and -1 when nothing is dragged.
    FDragIndex = k;
    barTo(k, p.x());
  } else if (RectContains(FLayout.area, p.x(), p.y()) && PartTakesInput(FLayout.area)) {
    FDragIndex = 3;
    pickPalette(p.x(), p.y());
  }
}

void TSliderColorPicker::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!FManager) return;
  const QPoint p = event->position().toPoint();
  if (FDragIndex == 3) {
    const TRect& a = FLayout.area;
    // Rectangles exclude their right and bottom edges, hence the - 1: for an area from 10 to 110
    // the last readable column is 109. A drag beyond the palette picks the nearest border pixel.
    pickPalette(std::clamp(p.x(), a.x0, a.x1 - 1), std::clamp(p.y(), a.y0, a.y1 - 1));
  } else if (FDragIndex >= 0 && FDragIndex < 3) {
    barTo(FDragIndex, p.x());
  }
}

void TSliderColorPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDragIndex = -1;
  TCustomColorPicker::mouseReleaseEvent(event);
}

// --- kinds

Integer GetColorPickerKind(const QObject* picker) {
  if (dynamic_cast<const TColorPicker*>(picker) != nullptr) return 0;
  if (dynamic_cast<const TSliderColorPicker*>(picker) != nullptr) return 1;
  if (dynamic_cast<const TTriangleColorPicker*>(picker) != nullptr) return 2;
  if (dynamic_cast<const TCircleColorPicker*>(picker) != nullptr) return 3;
  // A null pointer fails every cast and ends here, so null and unknown classes both count as kind
  // 0.
  return 0;
}

// Replaces the picker by one of another kind in the same place, carrying over its colour, flags,
// menu and callbacks. An unknown kind returns false and leaves the old picker in use. When the
// kind already matches, space is ignored. The picker must not be null unless kind is 0.
bool ChangeColorPickerKind(TCustomColorPicker*& picker, Integer kind, Integer space) {
  if (GetColorPickerKind(picker) == kind) return true;
  TCustomColorPicker* old = picker;
  TCustomColorPicker* n = nullptr;
  switch (kind) {
    case 0:
      n = new TColorPicker();
      break;
    case 1:
      n = new TSliderColorPicker();
      break;
    case 2:
      n = new TTriangleColorPicker();
      break;
    case 3:
      n = new TCircleColorPicker();
      break;
    default:
      old->show();
      return false;
  }
  QWidget* parent = old->parentWidget();
  const QRect bounds = old->geometry();
  // Hidden until it is fully set up, so that no half-configured picker shows.
  n->hide();
  n->setParent(parent);
  old->hide();
  old->setParent(nullptr);
  // Moving the manager carries the colour over and makes the old picker inert. It has to come
  // before SetColorSpace, which does nothing without a manager.
  n->AttachManager(old->DetachManager());
  // A space of 16 or more, or one the new kind does not support, leaves it in the space it was
  // constructed with.
  if (space < 16 && n->SupportSpaces().Contains(space)) n->SetColorSpace(space);
  n->SetSliderColorChange(old->SliderColorChange());
  n->SetAlwaysRgbPal(old->AlwaysRgbPal());
  n->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
  n->SetPopupMenu(old->PopupMenu());
  n->SetOnClick(old->OnClick());
  n->SetOnChange(old->OnChange());
  n->SetOnContextPopup(old->OnContextPopup());
  picker = n;
  // The swap may run inside a handler of the old picker, whose methods are still on the call stack
  // and will test FManager on return. Deleting it at once would leave them working on freed
  // memory.
  old->deleteLater();
  n->show();
  return true;
}

}  // namespace vg::ui
