// TTrackArea: a two-dimensional position pad. A surface in the theme's colours shows a 3 x 3
// grid, the round thumb at the position (each axis 0..1) and a bevelled frame; a left-button
// press or drag moves the position, focuses the associated control and reports the change.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "base/types.h"
#include "ui/memoryGraphic.h"

namespace vg::filterui {

class TTrackArea : public QWidget {
 public:
  explicit TTrackArea(QWidget* parent = nullptr);

  Single HorzPos() const { return FPosition.x; }
  Single VertPos() const { return FPosition.y; }
  // Nothing when both equal the position; otherwise stored, reported, redrawn.
  void SetPosition(Single X, Single Y);
  void SetFocusControl(QWidget* AControl) { FFocusControl = AControl; }
  void SetOnChange(std::function<void(TTrackArea*)> AChange) { FOnChange = std::move(AChange); }
  // The position under a client point: ((x - 2) / (w - 4), (y - 2) / (h - 4)); an axis whose
  // side is below 5 gives 0.5.
  TPointF PosFromPoint(Integer x, Integer y) const;
  const ui::TMemoryGraphic& Surface() const { return FImage; }
  void Redraw();

 protected:
  void DoChange();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void trackTo(Integer x, Integer y);

  ui::TMemoryGraphic FImage;
  TPointF FPosition{0.5f, 0.5f};
  TPoint FGrid{3, 3};
  bool FDown = false;
  QPointer<QWidget> FFocusControl;
  std::function<void(TTrackArea*)> FOnChange;
};

}  // namespace vg::filterui
