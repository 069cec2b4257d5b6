// The pressure curve control: the pen-pressure response of a brush, pressure x in 0..1 becoming
// x ^ Gamma, drawn as the tinted area under the curve with the value in the corner. Dragging
// right or down raises the value and left or up lowers it, by 0.01 a pixel below 1.00 and 0.05
// above it; a drag that crosses 1.00 stops there, Shift snaps to steps of 0.05 and a double
// click resets it to 1.00. The owner applies the value; the control only reports changes.
#pragma once

#include <QWidget>

#include <functional>

#include "core/TTC.h"

namespace vg::ui {

// The value after one drag movement of d pixels (the horizontal plus the vertical movement)
// from gamma: the next value, kept to 0.05 .. 6.00, or exactly 1 when the movement crosses
// 1.00. Values beyond the drag range start from their own hundredths.
Single PressureGammaDragValue(Single gamma, Integer d, bool shift);

// The picture of a w x h control at gamma: the frames, the supersampled curve reduced into the
// inner box (work is the 4x image, sized here) and the dotted cross.
void DrawPressureGamma(TMTC& image, TMTC& work, Single gamma);

class TPressureGamma : public QWidget {
 public:
  using Notify = std::function<void(TPressureGamma* sender)>;

  explicit TPressureGamma(QWidget* parent = nullptr);

  Single Gamma() const { return FGamma; }
  // A negative value becomes 0 and one that is not finite the default 1; an unchanged value
  // does nothing. Otherwise stores, notifies, then redraws.
  void SetGamma(Single value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool Dragging() const { return FDragging; }
  void SetOnChange(Notify e) { FOnChange = std::move(e); }

  const TTC& Image() const { return FImage; }
  // The value text as it is written in the corner.
  QString ValueText() const;

 protected:
  virtual void DoChange();
  void DrawImages();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TTC FImage;
  TMTC FWork;
  Single FGamma = 1.0f;
  TPoint FLastPos{65536, 65536};
  bool FDragging = false;
  bool FReadOnly = false;
  Notify FOnChange;
};

}  // namespace vg::ui
