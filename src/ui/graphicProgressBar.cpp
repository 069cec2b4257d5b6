/*
 * Renders a progress bar with its text into an off-screen image, which painting merely copies to
 * the widget. Changes to the position, maximum or text kind redraw that image and schedule a
 * repaint. The time texts read the clock while the image is drawn, so they stand still between
 * redraws.
 */
#include "ui/graphicProgressBar.h"

#include <QPainter>

#include <algorithm>

#include "platform/displaySurface.h"
#include "ui/controlColors.h"
#include "ui/theme.h"
#include "ui/uiClock.h"

namespace vg::ui {

// The remainders peel off the larger units: 3723004 ms leaves 123004 after the hour, hence 2
// minutes, and 3004 within the minute, giving "1:02:03.004".
QString FormatSplitTime(std::int64_t ms) {
  const std::int64_t h = ms / 3600000;
  const std::int64_t m = ms % 3600000 / 60000;
  const std::int64_t rest = ms % 60000;
  return QString::asprintf("%lld:%2.2lld:%2.2lld.%3.3lld", static_cast<long long>(h),
                           static_cast<long long>(m), static_cast<long long>(rest / 1000),
                           static_cast<long long>(rest % 1000));
}

// Multiplying before dividing keeps the precision: 1000 ms at 30 of 100 gives 70000 / 30 = 2333,
// not 33 * 70 = 2310. The guard also keeps a zero position out of the division.
std::int64_t RestTimeOf(Cardinal pastTime, Integer position, Integer maximum) {
  if (position <= 0 || position >= maximum) return 0;
  return std::int64_t(pastTime) * (std::int64_t(maximum) - position) / position;
}

QString ProgressText(TGraphicProgressBarType type, const TFraction& fraction, Cardinal pastTime) {
  switch (type) {
    case gpbPosition:
      return QString::asprintf("%d / %d", fraction.Numerator, fraction.Denominator);
    case gpbPastTime:
      return QStringLiteral("経過: ") + FormatSplitTime(pastTime);
    case gpbRestTime:
      return QStringLiteral("残り: ") +
             FormatSplitTime(RestTimeOf(pastTime, fraction.Numerator, fraction.Denominator));
    default: {
      Single percent = fractionToFloat(fraction) * 100.0f;
      // Written as a negated comparison so that a NaN also ends up as 0.
      if (!(percent > 0)) percent = 0;
      if (percent > 100) percent = 100;
      return QString::asprintf("%1.2f%%", double(percent));
    }
  }
}

TGraphicProgressBar::TGraphicProgressBar(QWidget* parent) : QWidget(parent), FImage(clBtnFace32) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGraphicProgressBar::SetPosition(Integer value) {
  if (value == FFraction.Numerator) return;
  FFraction.Numerator = value;
  DrawImage();
}

void TGraphicProgressBar::SetPositionMax(Integer value) {
  if (value == FFraction.Denominator) return;
  FFraction.Denominator = value;
  DrawImage();
}

void TGraphicProgressBar::SetTextType(TGraphicProgressBarType value) {
  if (value == FTextType) return;
  FTextType = value;
  DrawImage();
}

Cardinal TGraphicProgressBar::PastTime() const { return timeGetTime() - FStartTime; }

std::int64_t TGraphicProgressBar::RestTime() const {
  return RestTimeOf(PastTime(), FFraction.Numerator, FFraction.Denominator);
}

// Stores all three values before drawing, so no frame mixes old and new ones; it redraws even when
// nothing changed, which refreshes a time text.
void TGraphicProgressBar::SetPositions(Integer position, Integer maximum, Cardinal startTime) {
  FStartTime = startTime;
  FFraction = TFraction{position, maximum};
  DrawImage();
}

QString TGraphicProgressBar::Text() const { return ProgressText(FTextType, FFraction, PastTime()); }

void TGraphicProgressBar::DrawImage() {
  // The two one-pixel frames take 4 pixels in each direction, so anything smaller has no room for
  // them.
  if (!FImage.GetPrepared() || FImage.Width() < 4 || FImage.Height() < 4) return;
  const TControlColors colors = ControlColors();
  const Integer w = FImage.Width(), h = FImage.Height();
  FImage.DrawRectangle(TRect{0, 0, w, h}, 1, colors.outerFrame, BlendCopy, BlendCopy);
  FImage.DrawRectangle(TRect{1, 1, w - 1, h - 1}, 1, colors.innerFrame, BlendCopy, BlendCopy);
  TRect inner{2, 2, w - 2, h - 2};
  FImage.FillRectangle(inner, clBtnFace32, BlendCopy, BlendCopy);
  // Held to the rectangle before it becomes an integer: a maximum of 0 reads as 32767.
  const Single filled = Single(inner.x1 - inner.x0) * fractionToFloat(FFraction) + 0.5f;
  // The conversion truncates, so the added 0.5 rounds to the nearest pixel: 2/3 of 100 pixels is
  // 67.17 and fills 67.
  const auto fill = Integer(std::clamp(double(filled), 0.0, double(inner.x1 - inner.x0)));
  FImage.FillRectangle(TRect{inner.x0, inner.y0, inner.x0 + fill, inner.y1}, colors.progress,
                       BlendCopy, BlendCopy);
  // Drawn last so that the text lies over both the filled and the empty part.
  FImage.DrawText(Text(), inner, font(), colors.text,
                  platform::kDtRight | platform::kDtVCenter | platform::kDtSingleLine |
                      platform::kDtEndEllipsis);
  update();
}

void TGraphicProgressBar::paintEvent(QPaintEvent*) {
  if (!FImage.GetPrepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, width(), height(), 0, 0);
}

void TGraphicProgressBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (width() == FImage.Width() && height() == FImage.Height()) return;
  // The lower bound of 4 meets the size check in DrawImage even when the widget itself is smaller.
  FImage.SetSize(std::max(width(), 4), std::max(height(), 4));
  DrawImage();
}

}  // namespace vg::ui
