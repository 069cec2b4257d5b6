/*
 * Keeps a position as two fractions and draws it into an off-screen image, which paintEvent merely
 * copies to the widget. A mouse press or drag goes through trackTo, which converts the point with
 * PosFromPoint, clamps it, redraws and then reports. SetPosition is the way in for code; it stores
 * the values unclamped and reports before it redraws. Whatever changes the position or the size
 * must end in Redraw, or the old image stays on screen.
 */
#include "filterui/trackArea.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/appearanceManager.h"
#include "ui/baseForms.h"
#include "ui/theme.h"

namespace vg::filterui {

using namespace vg::ui;

TTrackArea::TTrackArea(QWidget* parent) : QWidget(parent), FImage(clBtnFace32) {
  // Qt then skips erasing the background, so the image has to cover the widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTrackArea::resizeEvent(QResizeEvent*) {
  if (FImage.Width() != width() && FImage.Height() != height()) {
    FImage.SetSize(std::max(width(), 4), std::max(height(), 4));
    Redraw();
  }
}

void TTrackArea::Redraw() {
  if (!FImage.Prepared()) return;
  FImage.SetColor(clBtnFace32);
  FImage.Clear();
  const Integer w = width(), h = height();
  for (Integer i = 1; i <= FGrid.x; ++i) {
    // With w = 105 the three lines fall at x = 27, 52 and 77.
    const Integer x = i * (w - 5) / (FGrid.x + 1) + 2;
    FImage.FillRectangle({x, 0, x + 1, h}, clBtnShadow32, BlendCopy, BlendKeep);
  }
  for (Integer i = 1; i <= FGrid.y; ++i) {
    const Integer y = i * (h - 5) / (FGrid.y + 1) + 2;
    FImage.FillRectangle({0, y, w, y + 1}, clBtnShadow32, BlendCopy, BlendKeep);
  }
  // A pad may be drawn before anything else has created the manager, so it is created on demand.
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  TMemoryGraphic& thumb = AppearanceManager->GetPosImage(tpRound);
  // Centres the thumb: w = 105, a thumb 9 wide and position 0.5 give 50 - 4.5 + 2.5 = 48, so its
  // middle pixel is 52, on the middle grid line.
  const Integer tx = Integer(FPosition.x * Single(w - 5) - Single(thumb.Width()) / 2 + 2.5f);
  const Integer ty = Integer(FPosition.y * Single(h - 5) - Single(thumb.Height()) / 2 + 2.5f);
  FImage.BlendImage(tx, ty, thumb.Width(), thumb.Height(), thumb, 0, 0, BlendByte, BlendKeep);
  // The frame comes last because a thumb at position 0 overlaps the border.
  FImage.DrawRectangle({0, 0, w, h}, 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendKeep);
  FImage.DrawRectangle({1, 1, w - 1, h - 1}, 1, clWindowFrame32, BlendCopy, BlendKeep);
  update();
}

void TTrackArea::paintEvent(QPaintEvent*) {
  if (!isVisible() || !FImage.Prepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

// The result is not limited: a point left of or above the pad gives a negative fraction. The test
// for 5 keeps the divisor above zero.
TPointF TTrackArea::PosFromPoint(Integer x, Integer y) const {
  const Integer w = width(), h = height();
  return {w < 5 ? 0.5f : Single(x - 2) / Single(w - 4),
          h < 5 ? 0.5f : Single(y - 2) / Single(h - 4)};
}

void TTrackArea::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TTrackArea::SetPosition(Single X, Single Y) {
  // Also ends the recursion when a change handler sets the same position again, since FPosition is
  // stored before DoChange.
  if (X == FPosition.x && Y == FPosition.y) return;
  FPosition = {X, Y};
  DoChange();
  Redraw();
}

// Reports on every call, even when the clamped position has not moved.
void TTrackArea::trackTo(Integer x, Integer y) {
  const TPointF p = PosFromPoint(x, y);
  FPosition = {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
  Redraw();
  DoChange();
}

void TTrackArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this)) return;
  FDown = true;
  if (FFocusControl != nullptr) FFocusControl->setFocus(Qt::MouseFocusReason);
  const QPoint p = event->position().toPoint();
  trackTo(p.x(), p.y());
}

void TTrackArea::mouseMoveEvent(QMouseEvent* event) {
  // Qt keeps sending moves to the pressed widget when the pointer leaves it; trackTo's clamp then
  // holds the thumb at the edge.
  if (!FDown || !BeginGraphicHover(this)) return;
  const QPoint p = event->position().toPoint();
  trackTo(p.x(), p.y());
}

void TTrackArea::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button during a drag does not end it.
  if (event->button() == Qt::LeftButton) FDown = false;
}

}  // namespace vg::filterui
