/*
 * Paints slider controls into an off-screen image and turns mouse positions into a stored
 * position, which is normally 0 to 1. Layout sizes the image and sets the inner rectangle,
 * DrawImage renders the current state into it, and paintEvent just copies it to the screen, so a
 * state change shows after a redraw followed by a paint. A press or drag goes through
 * PointToPosition to TrackTo, which stores, draws, repaints and notifies in that order. The
 * labelled bar overrides layout, hit mapping and drawing for the horizontal case and reuses the
 * base code for vertical bars and dials.
 */
#include "ui/trackBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/pixelPut.h"
#include "platform/displaySurface.h"
#include "ui/appearanceManager.h"
#include "ui/baseForms.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

constexpr Single kPi = Single(std::numbers::pi);

bool isDial(TGraphicTrackbarOrientation o) { return o == gtClockWise || o == gtCounterClockWise; }

TRect boxRect(Integer x, Integer y, Integer w, Integer h) { return {x, y, x + w, y + h}; }

}  // namespace

TGraphicTrackbar::TGraphicTrackbar(QWidget* parent) : QWidget(parent) {
  FImage.SetColor(clBtnFace32);
  FImage.SetSize(4, 4);
  // Qt skips erasing the background with this attribute, so paintEvent has to cover the control
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A virtual call in a constructor runs this class's version, so the derived class calls
  // UpdateLayout again in its own constructor.
  UpdateLayout();
}

void TGraphicTrackbar::SetOrientation(TGraphicTrackbarOrientation value) {
  FOrientation = value;
  // Needed before drawing: ensureLayout notices only a changed size, so a new orientation would
  // otherwise be drawn with the old inner rectangle.
  UpdateLayout();
  DrawImage();
}

void TGraphicTrackbar::SetAlignRot(TGraphicTrackbarAlignRot value) {
  FAlignRot = value;
  DrawImage();
}

void TGraphicTrackbar::SetCenterLine(bool value) {
  FCenterLine = value;
  DrawImage();
}

void TGraphicTrackbar::SetPosition(Single value) {
  // Testing for value > 0 first also turns a NaN into 0. The filter then sees a clamped value, but
  // its own result is not clamped again.
  Single p = value > 0 ? std::min(value, 1.0f) : 0.0f;
  if (FOnInFilter) FOnInFilter(this, p);
  if (p == FPosition) return;
  FPosition = p;
  DrawImage();
  // Paints at once, so the new position is on screen before the change handler runs. FPosition is
  // already stored, so a handler that sets the same position again returns at the comparison
  // above.
  repaint();
  NotifyChange();
}

Single TGraphicTrackbar::GetPosition() const {
  // The filter works on a copy, so reading the position leaves the stored one as it is.
  Single p = FPosition;
  if (FOnOutFilter) FOnOutFilter(const_cast<TGraphicTrackbar*>(this), p);
  return p;
}

void TGraphicTrackbar::NotifyChange() {
  if (FOnChange) FOnChange(this);
}

void TGraphicTrackbar::UpdateLayout() {
  const Integer w = width(), h = height();
  switch (FOrientation) {
    case gtHorizontal:
      // Leaves 3 pixels free at each side: a width of 100 gives x from 3 to 97.
      FInnerRect = boxRect(3, 0, w - 6, 8);
      break;
    case gtVertical:
      FInnerRect = boxRect((w - 8) / 2, 2, 8, h - 4);
      break;
    default: {
      const Integer side = std::min(w, h) - 2;
      FInnerRect = boxRect(1, 1, side, side);
    }
  }
  // The image is at least 4 by 4, even for a control with no size yet. ensureLayout repeats these
  // limits and must stay in step with them.
  FImage.SetSize(w < 5 ? 4 : w, h < 5 ? 4 : h);
}

// Finds the turn from the control's centre to the point, as the inverse of the needle drawing in
// drawGrooveOrDial. Negating both offsets puts angle 0 to the left of the centre, and the angle
// grows clockwise because y points down. With gtTop, position 0 is straight down, 0.25 left and
// 0.5 up.
Single TGraphicTrackbar::dialPosition(Integer x, Integer y) const {
  const Single dx = Single(x) - Single(width()) / 2, dy = Single(y) - Single(height()) / 2;
  Single a = std::atan2(-dy, -dx);
  switch (FAlignRot) {
    case gtTop:
      a -= kPi / 2;
      break;
    case gtRight:
      a += kPi;
      break;
    case gtBottom:
      a += kPi / 2;
      break;
    case gtLeft:
      break;
  }
  // The shifts above can push the result out of range, with gtTop down to -0.25 and with gtBottom
  // up to 1.25, so whole turns are added or removed below.
  Single p = a / (2 * kPi) + 0.5f;
  while (p < 0) p += 1;
  while (p > 1) p -= 1;
  return p;
}

Single TGraphicTrackbar::PointToPosition(Integer x, Integer y) const {
  if (FOrientation == gtHorizontal) {
    // With a width of 109 the usable span is 100, so x = 53 gives 0.5. A control too narrow for
    // any span yields 0 and avoids the division.
    const Integer d = x - 3, w = width() - 9;
    if (w <= 0 || d <= 0) return 0;
    if (d >= w) return 1;
    return Single(d) / Single(w);
  }
  if (FOrientation == gtVertical) {
    // The vertical scale runs upwards, with 1 at the top. With a height of 107, y = 28 gives (100
    // - 25) / 100 = 0.75.
    const Integer d = y - 3, h = height() - 7;
    if (h <= 0 || d <= 0) return 1;
    if (d >= h) return 0;
    return Single(h - d) / Single(h);
  }
  return dialPosition(x, y);
}

void TGraphicTrackbar::drawGrooveOrDial(Single position) {
  TMemoryGraphic& g = FImage;
  const TRect& in = FInnerRect;
  const TRect inset{in.x0 + 1, in.y0 + 1, in.x1 - 1, in.y1 - 1};
  if (!isDial(FOrientation)) {
    g.DrawRectangle(in, 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendKeep);
    g.DrawRectangle(inset, 1, clWindowFrame32, BlendCopy, BlendKeep);
  }
  // The thumb images come from the shared manager, which is created here if no one has done so
  // yet.
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  if (FOrientation == gtHorizontal) {
    if (FCenterLine) {
      const Integer x = in.x0 + (in.x1 - in.x0) / 2;
      g.FillRectangle({x, inset.y0, x + 1, inset.y1}, clWindowFrame32, BlendCopy, BlendKeep);
    }
    TMemoryGraphic& t = AppearanceManager->GetPosImage(tpBottomInner);
    // The thumb travels over the width left beside it, so it stays fully inside at 0 and 1; adding
    // 0.5 rounds to the nearest pixel. The centre line is drawn earlier so that the thumb covers
    // it.
    const Integer x = Integer(position * Single(width() - t.Width()) + 0.5f);
    g.BlendImage(x, 2, t.Width(), t.Height(), t, 0, 0, BlendByte, BlendKeep);
  } else if (FOrientation == gtVertical) {
    TMemoryGraphic& t = AppearanceManager->GetPosImage(tpVertical);
    const Integer y = Integer((1 - position) * Single(height() - t.Height()) + 0.5f);
    if (FCenterLine) {
      const Integer cy = in.y0 + (in.y1 - in.y0) / 2;
      g.FillRectangle({inset.x0, cy, inset.x1, cy + 1}, clWindowFrame32, BlendCopy, BlendKeep);
    }
    g.BlendImage((width() - 10) / 2, y, t.Width(), t.Height(), t, 0, 0, BlendByte, BlendKeep);
  } else {
    g.DrawCircle({in.x0, in.y0}, std::min(in.x1 - in.x0, in.y1 - in.y0), 1, clWindowFrame32,
                 BlendByte, BlendKeep);
    const Single cx = Single(g.Width()) / 2, cy = Single(g.Height()) / 2;
    const Single r = std::min(cx, cy) - 2;
    // Uses the same zero directions as dialPosition; change both together. With gtTop and position
    // 0.25, theta is 0 and the needle ends at cx - r, pointing left.
    Single theta = position * 2 * kPi;
    switch (FAlignRot) {
      case gtTop:
        theta -= kPi / 2;
        break;
      case gtBottom:
        theta += kPi / 2;
        break;
      case gtLeft:
        theta += kPi;
        break;
      case gtRight:
        break;
    }
    g.DrawLine({cx, cy}, {cx - r * std::cos(theta), cy - r * std::sin(theta)}, clWindowFrame32,
               BlendByte, BlendKeep);
  }
}

void TGraphicTrackbar::ensureLayout() {
  // A hidden control gets its resize event only when shown; its size counts at once.
  const Integer w = width() < 5 ? 4 : width(), h = height() < 5 ? 4 : height();
  // The inner rectangle is renewed along with the image, through the virtual UpdateLayout.
  if (FImage.Width() != w || FImage.Height() != h) UpdateLayout();
}

void TGraphicTrackbar::DrawImage() {
  ensureLayout();
  if (!FImage.Prepared()) return;
  // The colour is read from the theme on each draw, so a later theme change is picked up at the
  // next redraw.
  FImage.SetColor(clBtnFace32);
  FImage.Clear();
  drawGrooveOrDial(FPosition);
}

void TGraphicTrackbar::TrackTo(Integer x, Integer y) {
  // Unlike SetPosition, this bypasses the in-filter and notifies even when the position has not
  // changed.
  FPosition = std::clamp(PointToPosition(x, y), 0.0f, 1.0f);
  DrawImage();
  repaint();
  NotifyChange();
}

void TGraphicTrackbar::paintEvent(QPaintEvent*) {
  if (!isVisible() || !FImage.Prepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TGraphicTrackbar::resizeEvent(QResizeEvent*) {
  if (FImage.Width() != width() || FImage.Height() != height()) {
    UpdateLayout();
    DrawImage();
    update();
  }
}

void TGraphicTrackbar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) DrawImage();
}

void TGraphicTrackbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this)) return;
  FDown = true;
  // FFocusControl is a QPointer, which becomes null when its widget is destroyed, so this test
  // also covers a deleted control.
  if (FFocusControl != nullptr) FFocusControl->setFocus(Qt::MouseFocusReason);
  const QPoint p = event->position().toPoint();
  TrackTo(p.x(), p.y());
}

void TGraphicTrackbar::mouseMoveEvent(QMouseEvent* event) {
  // BeginGraphicHover stands first so that it is called on moves without a pressed button too.
  if (BeginGraphicHover(this) && FDown) {
    const QPoint p = event->position().toPoint();
    TrackTo(p.x(), p.y());
  }
}

void TGraphicTrackbar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDown = false;
}

// --- the labelled bar

TLabeledGraphicTrackbar::TLabeledGraphicTrackbar(QWidget* parent) : TGraphicTrackbar(parent) {
  // Copied once, so the theme colours must be filled before the control is constructed.
  FInnerRectBgColor = clBtnFace32;
  // The field starts as GradHorizontal, so this call passes the unchanged test and fills the four
  // corner colours.
  SetGradationType(GradVertical);
  UpdateLayout();
}

void TLabeledGraphicTrackbar::Repaint() {
  DrawImage();
  repaint();
}

void TLabeledGraphicTrackbar::SetIconImage(const QImage& png) {
  FPngIcon = png;
  Repaint();
}

void TLabeledGraphicTrackbar::SetLabelAlign(TLabelAlign value) {
  FLabelAlign = value;
  if (value == laRight) {
    FLabelFormat |= platform::kDtRight;
  } else {
    FLabelFormat &= ~platform::kDtRight;
  }
  Repaint();
}

void TLabeledGraphicTrackbar::SetMinimumWidth(Integer value) {
  // The limit is the width at the time of the call, so give the control its size first.
  value = std::clamp(value, 0, std::max(width(), 0));
  if (value == FMinimumWidth) return;
  FMinimumWidth = value;
  Repaint();
}

void TLabeledGraphicTrackbar::SetBarColor1(TColor32 c) {
  if (c == FBarColor1) return;
  FBarColor1 = c;
  Repaint();
}

void TLabeledGraphicTrackbar::SetBarColor2(TColor32 c) {
  if (c == FBarColor2) return;
  FBarColor2 = c;
  Repaint();
}

void TLabeledGraphicTrackbar::SetGradationType(TGradationType value) {
  if (value == FGradationType) return;
  FGradationType = value;
  // GradHorizontal changes colour from top to bottom, GradVertical from left to right.
  if (value == GradHorizontal) {
    FTopLeftColor = FTopRightColor = FBarColor1;
    FBottomLeftColor = FBottomRightColor = FBarColor2;
  } else {
    FTopLeftColor = FBottomLeftColor = FBarColor1;
    FTopRightColor = FBottomRightColor = FBarColor2;
  }
  Repaint();
}

void TLabeledGraphicTrackbar::SetDrawType(TkXTrackbarType value) {
  FType = value;
  Repaint();
}

void TLabeledGraphicTrackbar::SetCaption(const QString& text) {
  FCaption = text;
  Repaint();
}

void TLabeledGraphicTrackbar::UpdateLayout() {
  if (FOrientation == gtHorizontal) {
    FInnerRect = boxRect(3, 0, width() - 10, height() - 5);
    const Integer w = width(), h = height();
    FImage.SetSize(w < 5 ? 4 : w, h < 5 ? 4 : h);
  } else {
    TGraphicTrackbar::UpdateLayout();
  }
}

// Has no upper limit in the horizontal case, so a drag beyond the right end can exceed 1. With a
// width of 109, no icon and no minimum width, x = 153 gives 1.5; TrackTo then cuts it to
// FPositionMax.
Single TLabeledGraphicTrackbar::PointToPosition(Integer x, Integer y) const {
  if (FOrientation == gtHorizontal) {
    const Integer icon = HasIconImage() ? 16 : 0;
    const Integer d = x - FMinimumWidth - 3 - icon, w = width() - FMinimumWidth - 9 - icon;
    if (w <= 0 || d <= 0) return 0;
    return Single(d) / Single(w);
  }
  if (FOrientation == gtVertical) {
    const Integer d = y - 3, h = height() - 7;
    if (h <= 0 || d <= 0) return 1;
    return Single(h - d) / Single(h);
  }
  return dialPosition(x, y);
}

void TLabeledGraphicTrackbar::DrawImage() {
  ensureLayout();
  if (!FImage.Prepared()) return;
  TMemoryGraphic& g = FImage;
  g.SetColor(clBtnFace32);
  g.Clear();
  if (FOrientation != gtHorizontal) {
    drawGrooveOrDial(std::min(FPosition, 1.0f));
    return;
  }
  TRect b = FInnerRect;
  // Below a width of 23 or a height of 21 only the cleared background remains, since the inner
  // rectangle ends 7 pixels from the right and 5 from the bottom.
  if (b.x1 < 16 || b.y1 < 16) return;
  g.FillRectangle(b, FInnerRectBgColor, BlendCopy, BlendKeep);
  if (HasIconImage()) {
    // Takes the middle 16 by 16 pixels of the picture: a 24 by 24 icon is read from (4, 4). The
    // bar then starts 16 pixels further right.
    BlendPngImage(g, 0, 1, FPngIcon, (FPngIcon.width() - 16) / 2, (FPngIcon.height() - 16) / 2, 16,
                  16);
    b.x0 += 16;
  }
  g.DrawRectangle(b, 1, clWindowFrame32, BlendCopy, BlendKeep);
  // Wipes the upper half of the frame just drawn, so it must follow it. The fill of Type1
  // therefore starts at b.y0 rather than one pixel lower.
  if (FType == Type1) {
    g.FillRectangle({b.x0, b.y0, b.x1, b.y0 + (b.y1 - b.y0) / 2}, FInnerRectBgColor, BlendCopy,
                    BlendKeep);
  }
  // A drag may store more than 1 when FPositionMax allows it, but the bar is drawn as full at
  // most.
  const Single p = std::min(FPosition, 1.0f);
  const TRect r{b.x0 + 1, FType == Type1 ? b.y0 : b.y0 + 1, b.x1 - 1, b.y1 - 1};
  if (FType == Type3) {
    FillStripes(g, r, {2, 1}, FBarColor1, FBarColor2, BlendCopy, BlendKeep);
  } else {
    g.FillRectangle(r, FTopLeftColor, FTopRightColor, FBottomRightColor, FBottomLeftColor,
                    BlendCopy, BlendKeep);
  }
  // The minimum width is filled even at position 0 and the position scales the rest. With r from 4
  // to 104, a minimum of 20 and p = 0.25, e is 4 + 20 + 20 = 44.
  const Integer e =
      r.x0 + FMinimumWidth + Integer(std::floor(Single(r.x1 - r.x0 - FMinimumWidth) * p + 0.5f));
  // The colours were laid over the full width and the unfilled part is now covered, so the
  // gradient does not shrink with the position.
  g.FillRectangle({e, r.y0, r.x1, r.y1}, FInnerRectBgColor, BlendCopy, BlendKeep);
  if (b.x0 + 1 < e) {
    g.DrawLine({Single(b.x0 + 1), Single(r.y0)}, {Single(e), Single(r.y0)},
               TColor32::fromBgra(0x80FFFFFF), BlendByte, BlendKeep);
    g.DrawLine({Single(b.x0 + 1), Single(r.y1 - 1)}, {Single(b.x1), Single(r.y1 - 1)},
               TColor32::fromBgra(0x28000000), BlendByte, BlendKeep);
  }
  if (FIsCursorEnter) {
    g.FillRectangle({e - 1, r.y0 + 1, e + 1, r.y1}, clHighlight32, BlendCopy, BlendKeep);
  } else if (b.x0 + 1 < e) {
    g.DrawLine({Single(e), Single(r.y0)}, {Single(e), Single(r.y1 - 1)},
               TColor32::fromBgra(0x80C0C0C0), BlendByte, BlendKeep);
  }
  TRect text{b.x0 + 3, b.y0, b.x1 - 3, b.y1};
  g.DrawText(FCaption, text, font(), clMenuText32, FLabelFormat);
  if (FCenterLine) {
    // The mark takes the lowest third of the bar: with b.y0 = 0 and b.y1 = 22 it runs from y = 14
    // to 21.
    const Integer x = b.x0 + (b.x1 - b.x0) / 2, d = b.y1 - 1;
    g.FillRectangle({x - 1, d - (d - b.y0) / 3, x, d}, clWindowFrame32, BlendCopy, BlendKeep);
  }
}

void TLabeledGraphicTrackbar::TrackTo(Integer x, Integer y) {
  // std::clamp needs FPositionMax to be at least 0.
  FPosition = std::clamp(PointToPosition(x, y), 0.0f, FPositionMax);
  DrawImage();
  repaint();
  NotifyChange();
}

void TLabeledGraphicTrackbar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this)) return;
  // A press on the icon neither moves the bar nor starts a drag.
  if (onIcon(Integer(event->position().x()))) {
    FDown = false;
    return;
  }
  TGraphicTrackbar::mousePressEvent(event);
}

void TLabeledGraphicTrackbar::mouseMoveEvent(QMouseEvent* event) {
  // Set before the base handler, which may redraw the bar with this flag.
  FIsCursorEnter = FDown || onIcon(Integer(event->position().x()));
  TGraphicTrackbar::mouseMoveEvent(event);
}

void TLabeledGraphicTrackbar::enterEvent(QEnterEvent*) {
  FIsCursorEnter = true;
  Repaint();
}

void TLabeledGraphicTrackbar::leaveEvent(QEvent*) {
  FIsCursorEnter = false;
  Repaint();
}

void BlendPngImage(TMemoryGraphic& surface, Integer dx, Integer dy, const QImage& png, Integer sx,
                   Integer sy, Integer w, Integer h) {
  if (!surface.Prepared() || png.isNull()) return;
  if (!ClipBlock(dx, dy, w, h, sx, sy, png.width(), png.height(), surface.Width(),
                 surface.Height())) {
    return;
  }
  // Must be asked of the original picture, because the ARGB32 copy has an alpha channel in any
  // case.
  const bool alpha = png.hasAlphaChannel();
  const QImage src = png.convertToFormat(QImage::Format_ARGB32);
  const auto mix = [](Byte d, Byte s, Cardinal a) { return Byte(lerp255(s, d, a)); };
  for (Integer i = 0; i < h; ++i) {
    // The cast relies on TColor32 holding b, g, r, a in the byte order of ARGB32 on a
    // little-endian machine.
    const auto* s = reinterpret_cast<const TColor32*>(src.constScanLine(sy + i)) + sx;
    PColor32 d = surface.Seek(dx, dy + i);
    for (Integer j = 0; j < w; ++j) {
      if (!alpha) {
        d[j] = TColor32{s[j].b, s[j].g, s[j].r, d[j].a};
      } else {
        d[j] = TColor32{mix(d[j].b, s[j].b, s[j].a), mix(d[j].g, s[j].g, s[j].a),
                        mix(d[j].r, s[j].r, s[j].a), d[j].a};
      }
    }
  }
}

bool FillStripes(TMemoryGraphic& surface, const TRect& r, sSize cell, TColor32 c1, TColor32 c2,
                 TBlendProc blendRGB, TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  // A cell side below 1 is refused, as zero would make the remainders below divide by zero.
  if (cell.x < 1 || cell.y < 1 || !surface.CalcDrawRect(dx, dy, dw, dh, r)) return false;
  for (Integer i = 0; i < dh; ++i) {
    const Integer f = dh - 1 - i;
    const bool even = i % (2 * cell.y) < cell.y;
    PColor32 p = surface.Seek(dx, dy + i);
    for (Integer j = 0; j < dw; ++j) {
      // Combining the column phase, counted from the bottom row, with the row parity shifts the
      // pattern sideways on each row. For a cell of 2 by 1 and two rows, the top row starts c1 c2
      // c2 c1 and the next c2 c2 c1 c1, one pixel to the left.
      const bool first = (j + f) % (2 * cell.x) < cell.x;
      const TColor32 c = (even == first) ? c1 : c2;
      const Single w = Single(c.a) / 255.0f;
      p[j].r = blendRGB(p[j].r, c.r, w);
      p[j].g = blendRGB(p[j].g, c.g, w);
      p[j].b = blendRGB(p[j].b, c.b, w);
      p[j].a = blendA(p[j].a, c.a, 1.0f);
    }
  }
  return true;
}

}  // namespace vg::ui
