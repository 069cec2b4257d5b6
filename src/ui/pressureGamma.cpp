/*
 * Turns mouse movement into a gamma value and draws the matching response curve. A press records
 * the pointer, each drag movement passes its distance through PressureGammaDragValue, and SetGamma
 * stores the result, notifies the owner and redraws. The curve is rendered into FImage when the
 * value or size changes, while the value text is added on top at paint time. FLastPos advances
 * with each drag movement, so every step starts from the gamma reached so far and not from the one
 * at the press.
 */
#include "ui/pressureGamma.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/scaleImage.h"
#include "platform/qt/qtDisplaySurface.h"
#include "ui/baseForms.h"
#include "ui/singleCompare.h"
#include "ui/theme.h"

namespace vg::ui {

Single PressureGammaDragValue(Single gamma, Integer d, bool shift) {
  // Hundredths in 64 bits: an owner's value far beyond the range starts from its own (held)
  // hundredths and still lands on the range's end.
  const std::int64_t f = truncToInt(static_cast<double>(gamma) * 100.0 + 0.5);
  std::int64_t step = d;
  // From 1.00 upwards a pixel counts five hundredths: gamma 1.20 with d = 2 has f = 120 and step =
  // 10, giving 1.30. Leaving 1.00 downwards keeps single hundredths.
  if (f > 100 || (f == 100 && step > 0)) step *= 5;
  // Stops a movement that would jump over 1.00: 0.98 with d = 5 would reach 103 and returns 1. A
  // start at exactly 100 fails both tests, so the value can leave again in either direction.
  if ((f < 100 && f + step > 100) || (f > 100 && f + step < 100)) return 1.0f;
  // With Shift the hundredths are first cut to a multiple of five and then moved in fives: 0.52
  // with d = 1 becomes (10 + 1) * 5 = 55, or 0.55.
  std::int64_t v = shift ? (f / 5 + step) * 5 : f + step;
  v = std::min<std::int64_t>(std::max<std::int64_t>(v, 5), 600);
  return static_cast<Single>(v) / 100.0f;
}

void DrawPressureGamma(TMTC& image, TMTC& work, Single gamma) {
  const Integer w = image.m_dwWidth, h = image.m_dwHeight;
  // Two frame pixels on each side take four from width and height, so five is the least that
  // leaves an inner box; smaller images stay as they were.
  if (!image.isEnable() || w < 5 || h < 5) return;
  image.drawBox(0, 0, w, h, clGrayText32.bgra(), 255);
  image.drawBox(1, 1, w - 2, h - 2, clWindow32.bgra(), 255);
  const sBox box{2, 2, w - 4, h - 4};
  if (!work.Resize(box.w * 4, box.h * 4)) return;
  const Integer ww = work.m_dwWidth, hw = work.m_dwHeight;
  work.fillAll(clBtnFace32.bgra());
  const Cardinal highlight = clHighlight32.bgra();
  for (Integer i = 0; i < ww; ++i) {
    const double v = std::pow(static_cast<double>(i) / ww, static_cast<double>(gamma));
    // Rows count downwards, so the curve height is taken from the bottom: at half width with gamma
    // 2 and hw = 160, v is 0.25 and the column is filled from row 120 down. Gamma 0 makes v 1
    // everywhere and fills the box.
    const Integer y = truncToInt(hw - v * hw + 0.5);
    work.drawLine(i, y, 128, i, hw, 128, highlight, putPixelStd);
  }
  const sBox src{0, 0, ww, hw};
  CScaleImageTMTC scaler(&work, &image);
  scaler.scale(&src, &box);
  // The dotted cross: two-pixel dashes every second pixel, placed from both ends inwards.
  const Cardinal text = clWindowText32.bgra();
  // With an inner box 40 wide at x = 2, k runs from 9 to 0 and puts dashes at 20 down to 2 and at
  // 23 up to 41, so the line is symmetrical and touches both sides.
  const Integer ym = (box.h - 1) / 2 + box.y;
  for (Integer k = (box.w - 1) / 4; k >= 0; --k) {
    for (const Integer x : {box.x + 2 * k, box.x + box.w - 2 * k - 1})
      image.drawLine(x, ym, 51, x, ym + 1, 51, text, putPixelStd);
  }
  const Integer xm = (box.w - 1) / 2 + box.x;
  for (Integer k = (box.h - 1) / 4; k >= 0; --k) {
    for (const Integer y : {box.y + 2 * k, box.y + box.h - 2 * k - 1})
      image.drawLine(xm, y, 51, xm + 1, y, 51, text, putPixelStd);
  }
}

TPressureGamma::TPressureGamma(QWidget* parent) : QWidget(parent), FImage(true) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(QStringLiteral("筆圧補正"));
  setStatusTip(QStringLiteral(
      "ドラッグ: 筆圧補正を変更, Shift + ドラッグ: アジャスト, ダブルクリック: リセット"));
}

QString TPressureGamma::ValueText() const { return QString::asprintf("%0.2f", double(FGamma)); }

void TPressureGamma::SetGamma(Single value) {
  // Values from presets and recordings: one that is not finite takes the default.
  if (!std::isfinite(value)) value = 1.0f;
  if (value < 0) value = 0;
  if (same(value, FGamma)) return;
  FGamma = value;
  // The value is stored before the notification, so a handler that reads Gamma sees the new one,
  // and setting that same value again ends at the test above.
  DoChange();
  DrawImages();
}

void TPressureGamma::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  SetNoStdEvents(this, value);
}

void TPressureGamma::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TPressureGamma::DrawImages() {
  DrawPressureGamma(FImage, FWork, FGamma);
  if (parentWidget() != nullptr) update();
}

void TPressureGamma::paintEvent(QPaintEvent*) {
  if (parentWidget() == nullptr || !isVisible() || !FImage.isEnable()) return;
  QPainter p(this);
  platform::qt::QPainterTarget target(p, size());
  target.blit(FImage.pixelRows(), 0, 0);
  p.setPen(QColor(clWindowFrame32.r, clWindowFrame32.g, clWindowFrame32.b));
  p.setFont(font());
  // The rectangle is inset by the two frame pixels to keep the text inside the inner box.
  p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
             ValueText());
}

void TPressureGamma::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() == FImage.m_dwWidth && height() == FImage.m_dwHeight) return;
  // The image keeps at least one pixel each way; if it cannot be resized, nothing is redrawn.
  if (!FImage.Resize(std::max(width(), 1), std::max(height(), 1))) return;
  DrawImages();
}

void TPressureGamma::mousePressEvent(QMouseEvent* event) {
  if (!CanGraphicHover(this)) {
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  FLastPos = {p.x(), p.y()};
  FDragging = true;
}

void TPressureGamma::mouseMoveEvent(QMouseEvent* event) {
  if (!BeginGraphicHover(this) || !FDragging) return;
  const QPoint p = event->position().toPoint();
  // Both axes add up: 3 right and 2 down give 5, while 3 right and 3 up cancel out.
  const Integer d = (p.x() - FLastPos.x) + (p.y() - FLastPos.y);
  FLastPos = {p.x(), p.y()};
  SetGamma(PressureGammaDragValue(FGamma, d, event->modifiers().testFlag(Qt::ShiftModifier)));
}

void TPressureGamma::mouseReleaseEvent(QMouseEvent* event) {
  if (!FReadOnly && event->button() == Qt::LeftButton) FDragging = false;
}

void TPressureGamma::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A disabled control lets the mouse through to what lies below it.
  if (event->type() == QEvent::EnabledChange)
    setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
}

void TPressureGamma::mouseDoubleClickEvent(QMouseEvent* event) {
  if (FReadOnly || event->button() != Qt::LeftButton) return;
  // Qt sends the double click in place of the second press, so the reset starts no drag.
  SetGamma(1.0f);
}

}  // namespace vg::ui
