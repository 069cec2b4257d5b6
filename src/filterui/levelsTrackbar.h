// The marker bar of the levels dialog: an input bar with black, mid-tone and white markers
// (the mid marker placed relative to the other two) or an output bar with two markers over a
// gradient from black to the channel's colour.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "base/types.h"
#include "ui/memoryGraphic.h"

namespace vg::filterui {

enum TLevelsTrackbarType { ltInput, ltOutput };
enum TLevelsChannel { lcRGB, lcRed, lcGreen, lcBlue };
enum TLevelsTrackbarPart { ltpMin, ltpMax, ltpMid, ltpNone };

class TLevelsTrackbar : public QWidget {
 public:
  explicit TLevelsTrackbar(QWidget* parent = nullptr, TLevelsTrackbarType AType = ltInput);

  TLevelsTrackbarType TrackbarType() const { return FType; }
  void SetTrackbarType(TLevelsTrackbarType AType);
  TLevelsChannel Channel() const { return FChannel; }
  void SetChannel(TLevelsChannel AChannel);
  Single PositionMin() const { return FPositions[ltpMin]; }
  Single PositionMax() const { return FPositions[ltpMax]; }
  Single PositionMid() const { return FPositions[ltpMid]; }
  void SetPositionMin(Single v) { SetPosition(ltpMin, v); }
  void SetPositionMax(Single v) { SetPosition(ltpMax, v); }
  void SetPositionMid(Single v) { SetPosition(ltpMid, v); }
  // Clamped to 0..1; a new value is stored, drawn and reported.
  virtual void SetPosition(TLevelsTrackbarPart APart, Single AValue);
  TLevelsTrackbarPart ChangePart() const { return FChangePart; }
  TLevelsTrackbarPart Down() const { return FDown; }
  void SetFocusControl(TLevelsTrackbarPart APart, QWidget* AControl);
  void SetOnChange(std::function<void(TLevelsTrackbar*)> AEvent) { FOnChange = std::move(AEvent); }

  const TRect& InnerRect() const { return FInnerRect; }
  const ui::TMemoryGraphic& Surface() const { return FImage; }
  // The position a client x stands for, for the marker being dragged (or APart).
  Single PosFromX(Integer x, TLevelsTrackbarPart APart) const;
  // The marker nearest to a client x.
  TLevelsTrackbarPart HitTest(Integer x) const;
  // Lays out, draws the surface and repaints.
  void Redraw();

 protected:
  virtual void DoChange(TLevelsTrackbarPart APart);
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void layout();
  Integer markerX(Single APosition, Integer AImageWidth) const;

  TLevelsTrackbarType FType;
  TLevelsChannel FChannel = lcRGB;
  Single FPositions[3] = {0, 1, 0.5f};
  TLevelsTrackbarPart FDown = ltpNone;
  TRect FInnerRect;
  ui::TMemoryGraphic FImage;
  QPointer<QWidget> FFocusControls[3];
  std::function<void(TLevelsTrackbar*)> FOnChange;
  TLevelsTrackbarPart FChangePart = ltpNone;
};

}  // namespace vg::filterui
