/*
 * Draws a bar with two or three markers and turns mouse movement into marker positions from 0 to
 * 1. A press picks a marker with HitTest, PosFromX converts the x, and SetPosition clamps, stores,
 * redraws and reports it; moves repeat the last two steps for the same marker. Drawing goes into
 * FImage, which paintEvent only copies, so a change of look needs Redraw and not just a repaint.
 */
#include "filterui/levelsTrackbar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "filters/filterHelpers.h"
#include "ui/appearanceManager.h"
#include "ui/theme.h"

namespace vg::filterui {

TLevelsTrackbar::TLevelsTrackbar(QWidget* parent, TLevelsTrackbarType AType)
    : QWidget(parent), FType(AType) {
  resize(264, 12);
  layout();
}

void TLevelsTrackbar::SetTrackbarType(TLevelsTrackbarType AType) {
  FType = AType;
  Redraw();
}

void TLevelsTrackbar::SetChannel(TLevelsChannel AChannel) {
  FChannel = AChannel;
  Redraw();
}

void TLevelsTrackbar::SetFocusControl(TLevelsTrackbarPart APart, QWidget* AControl) {
  // ltpNone would index past the three-element array.
  if (APart <= ltpMid) FFocusControls[APart] = AControl;
}

void TLevelsTrackbar::layout() {
  const Integer w = width(), h = height();
  // The 3-pixel inset on each side makes a 264-wide bar 258 wide inside, which lines up with the
  // histogram the levels dialog places 3 pixels further right.
  FInnerRect = {3, 0, 3 + (w - 6), FType == ltInput ? 3 : 8};
  FImage.SetSize(std::max<Integer>(w, 4), std::max<Integer>(h, 4));
}

Integer TLevelsTrackbar::markerX(Single APosition, Integer AImageWidth) const {
  // Gives the image's left edge. Scaling by the width less the image's width keeps the marker
  // inside the widget, flush right at position 1.
  return Integer(roundHalfAway(double(APosition) * double(width() - AImageWidth)));
}

void TLevelsTrackbar::Redraw() {
  if (!FImage.Prepared()) layout();
  ui::TMemoryGraphic& g = FImage;
  g.SetColor(ui::clBtnFace32);
  g.Clear();
  TRect r = FInnerRect;
  g.DrawRectangle(r, 1, ui::clBtnShadow32, ui::clBtnHighlight32, ui::BlendCopy, ui::BlendKeep);
  r = {r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1};
  if (FType == ltInput) {
    g.FillRectangle(r, ui::clWindowFrame32, ui::BlendCopy, ui::BlendKeep);
  } else {
    g.DrawRectangle(r, 1, ui::clWindowFrame32, ui::BlendCopy, ui::BlendKeep);
    r = {r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1};
    // Indexed by TLevelsChannel, so the order must stay RGB, red, green, blue.
    static constexpr Cardinal kEnds[4] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    g.FillRectangle(r, ui::clBlack32, ui::TColor32::fromBgra(kEnds[FChannel]), ui::adLeftRight,
                    ui::BlendCopy, ui::BlendKeep);
  }
  if (ui::AppearanceManager == nullptr) ui::CreateAppearanceManager();
  const Integer y = FType == ltInput ? 3 : 2;
  const auto marker = [&](ui::TTrackPosType kind, Single pos) {
    ui::TMemoryGraphic& m = ui::AppearanceManager->GetPosImage(kind);
    g.BlendImage(markerX(pos, m.Width()), y, m.Width(), m.Height(), m, 0, 0, ui::BlendByte,
                 ui::BlendKeep);
  };
  const Single lo = FPositions[ltpMin], hi = FPositions[ltpMax];
  marker(ui::tpBottomRangeMin, lo);
  // The mid position is relative: 0.5 between 0.2 and 0.8 is drawn at 0.5, and moving either end
  // carries the marker along.
  if (FType == ltInput) marker(ui::tpBottomRangeMid, lo + FPositions[ltpMid] * (hi - lo));
  marker(ui::tpBottomRangeMax, hi);
  // Comes last so that the veil covers the markers too.
  if (!isEnabled())
    g.FillRectangle({0, 0, g.Width(), g.Height()}, ui::clBtnFaceHalf32, ui::BlendByte,
                    ui::BlendKeep);
  update();
}

Single TLevelsTrackbar::PosFromX(Integer x, TLevelsTrackbarPart APart) const {
  const Integer bw = FInnerRect.x1 - FInnerRect.x0;
  const Single r = bw > 0 ? Single(x - FInnerRect.x0) / Single(bw) : 0.0f;
  if (FType == ltOutput) return r;
  const Single lo = FPositions[ltpMin], hi = FPositions[ltpMax];
  switch (APart) {
    case ltpMin:
      return std::min(r, hi);
    case ltpMax:
      return std::max(r, lo);
    case ltpMid:
      // The inverse of the mid placement in Redraw. On a 258-wide bar x = 132 gives r = 0.5, which
      // between 0.25 and 0.75 is again 0.5. Equal ends would divide by zero, so they give 0.
      return hi != lo ? (r - lo) / (hi - lo) : 0.0f;
    default:
      return r;
  }
}

TLevelsTrackbarPart TLevelsTrackbar::HitTest(Integer x) const {
  const Integer bw = FInnerRect.x1 - FInnerRect.x0;
  const Integer at = x - FInnerRect.x0;
  const Single lo = FPositions[ltpMin], hi = FPositions[ltpMax];
  const auto dist = [&](Single p) { return std::abs(at - Integer(roundHalfAway(double(p) * bw))); };
  const Integer dMin = dist(lo), dMax = dist(hi);
  // Distances are compared in whole pixels. On a tie white is preferred to black, and mid to both.
  TLevelsTrackbarPart part = dMax <= dMin ? ltpMax : ltpMin;
  const Integer best = std::min(dMin, dMax);
  if (FType == ltInput && dist(lo + FPositions[ltpMid] * (hi - lo)) <= best) part = ltpMid;
  return part;
}

void TLevelsTrackbar::SetPosition(TLevelsTrackbarPart APart, Single AValue) {
  if (APart > ltpMid) return;
  // Written with negated comparisons so that a NaN becomes 0.
  const Single v = !(AValue > 0) ? 0.0f : !(AValue < 1) ? 1.0f : AValue;
  // Stopping on an equal value ends the echo when bar and number model set each other.
  if (v == FPositions[APart]) return;
  FPositions[APart] = v;
  Redraw();
  DoChange(APart);
}

void TLevelsTrackbar::DoChange(TLevelsTrackbarPart APart) {
  // Stored before the call, because the levels dialog reads ChangePart inside it.
  FChangePart = APart;
  if (FOnChange) FOnChange(this);
}

void TLevelsTrackbar::paintEvent(QPaintEvent*) {
  if (!FImage.Prepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TLevelsTrackbar::resizeEvent(QResizeEvent*) {
  layout();
  Redraw();
}

void TLevelsTrackbar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) Redraw();
}

void TLevelsTrackbar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isVisible() || !isEnabled()) return;
  const Integer x = Integer(e->position().x());
  FDown = HitTest(x);
  // The focus moves before the position is computed: leaving an input edit can make the levels
  // dialog shift the black and white markers, which PosFromX uses as limits.
  if (QWidget* focus = FFocusControls[FDown]) focus->setFocus(Qt::MouseFocusReason);
  SetPosition(FDown, PosFromX(x, FDown));
}

void TLevelsTrackbar::mouseMoveEvent(QMouseEvent* e) {
  // The marker picked at the press is kept for the whole drag, even when another comes nearer.
  if (FDown == ltpNone) return;
  SetPosition(FDown, PosFromX(Integer(e->position().x()), FDown));
}

void TLevelsTrackbar::mouseReleaseEvent(QMouseEvent* e) {
  // Releasing another button does not end the drag.
  if (e->button() == Qt::LeftButton) FDown = ltpNone;
}

}  // namespace vg::filterui
