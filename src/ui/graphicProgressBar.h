// The replay progress bar of the tool palette: a filled bar with a text that is the percentage,
// the position of the maximum, the elapsed or the estimated remaining time. The palette feeds
// it while a replay runs and switches the text kind when it is clicked.
#pragma once

#include <QString>

#include <cstdint>
#include <QWidget>

#include "core/exUtils.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

enum TGraphicProgressBarType { gpbPercent, gpbPosition, gpbPastTime, gpbRestTime };

// Milliseconds as hours, minutes, seconds and milliseconds: "h:mm:ss.mmm".
QString FormatSplitTime(std::int64_t ms);
// The estimated time still to go: elapsed x (maximum - position) / position in 64 bits; 0 at
// a position of 0 or less and once the position has passed the maximum.
std::int64_t RestTimeOf(Cardinal pastTime, Integer position, Integer maximum);
// The bar's text of a kind.
QString ProgressText(TGraphicProgressBarType type, const TFraction& fraction, Cardinal pastTime);

class TGraphicProgressBar : public QWidget {
 public:
  explicit TGraphicProgressBar(QWidget* parent = nullptr);

  Integer Position() const { return FFraction.Numerator; }
  void SetPosition(Integer value);
  Integer PositionMax() const { return FFraction.Denominator; }
  void SetPositionMax(Integer value);
  TGraphicProgressBarType TextType() const { return FTextType; }
  void SetTextType(TGraphicProgressBarType value);
  // The clock time (timeGetTime) at which the run began; no redraw.
  Cardinal StartTime() const { return FStartTime; }
  void SetStartTime(Cardinal value) { FStartTime = value; }
  Cardinal PastTime() const;
  std::int64_t RestTime() const;
  // Start time, position and maximum together, with one redraw.
  void SetPositions(Integer position, Integer maximum, Cardinal startTime);
  const TMemoryGraphic& Image() const { return FImage; }
  QString Text() const;

  void DrawImage();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TMemoryGraphic FImage;
  TFraction FFraction{0, 100};
  Cardinal FStartTime = 0;
  TGraphicProgressBarType FTextType = gpbPercent;
};

}  // namespace vg::ui
