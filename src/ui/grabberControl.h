// The grabber: the small on-canvas control with which the user turns and zooms the view of a
// drawing window. A ring with a knob sets the rotation, a bar with a knob the scale (1/32 to
// 32), four buttons round the ring set 0, 90, 180 and -90 degrees, two at the ends of the bar
// step the zoom, and three icons ask for 100 %, fit to window and a horizontal flip. It holds a
// scale and a rotation and reports changes; its owner changes the view. The drawing window
// paints it into its back buffer through PaintTo and leaves presses outside every part to the
// canvas below.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

#include "ui/appearanceManager.h"
#include "ui/memoryGraphic.h"

class QPainter;

namespace vg::ui {

enum TGrabberControlPart {
  gcNone,
  gcRotation,
  gcScale,
  gcButton000,
  gcButton090,
  gcButton180,
  gcButton270,
  gcButtonZoomIn,
  gcButtonZoomOut,
  gcRoundScale,
  gcRoundRotation,
  gcZoomCancel,
  gcActualPixel,
  gcFlipHorizon,
};

// Where the parts of a grabber of a size class lie, for button pictures of buttonSize and icons
// of iconSize.
struct TGrabberLayout {
  sSize size;
  TRect circle;
  TRect bar;
  std::array<TRect, 7> buttons;  // by TGrabberPosType; gpRound's stays empty
  std::array<TRect, 3> icons;    // 100 %, fit to window, flip
};
TGrabberLayout CalcGrabberLayout(TGrabberSize sizeClass, sSize buttonSize, sSize iconSize);
// The top-left corners of the knobs (knobWidth wide) for a rotation in degrees and a scale.
TPoint GrabberRingKnob(const TGrabberLayout& l, Single rotation, bool reverse, Integer knobWidth);
TPoint GrabberBarKnob(const TGrabberLayout& l, Single scale, Integer knobWidth);
// The part at a point of the control; the ring and the bar themselves are never hit.
TGrabberControlPart GrabberHitTest(const TGrabberLayout& l, TPoint p, TPoint ringKnob,
                                   TPoint barKnob, sSize knobSize);
// A rotation wrapped into [-180, 180); 0 for a value that is not finite.
Single WrapGrabberRotation(Single value);
// The zoom steps of the drawing window (36000 = 100 %): the next step above, the last below;
// the value unchanged past the table's ends.
using TZoomStep = void (*)(Integer& scale);
// The scale of a bar position x, snapped to the nearer zoom step (a tie going up) when snap.
Single GrabberBarScale(const TGrabberLayout& l, Integer x, bool snap, TZoomStep up, TZoomStep down);
// The nearer of the zoom steps above and below a scale (a tie going up).
double SnapGrabberScale(double scale, TZoomStep up, TZoomStep down);
// An angle in degrees to a multiple of 15: Trunc(angle / 15 + 0.5) x 15.
double SnapGrabberAngle(double angle);
// The rotation of a ring position, snapped to 15 degrees when snap.
Single GrabberRingRotation(const TGrabberLayout& l, TPoint p, bool reverse, bool snap);
// The hint of a part ("short|status line"); empty for gcNone.
QString GrabberHint(TGrabberControlPart part, bool reverse);

class TGrabberControl : public QWidget {
 public:
  using Notify = std::function<void(TGrabberControl* sender)>;

  explicit TGrabberControl(QWidget* parent = nullptr);

  Single Scale() const { return FScale; }
  // Stored unclamped; a change notifies and repaints.
  void SetScale(Single value);
  Single Rotation() const { return FRotation; }
  void SetRotation(Single value);
  bool Reverse() const { return FIsReverse; }
  // Nothing is redrawn or fired.
  void SetReverse(bool value) { FIsReverse = value; }
  TGrabberControlPart DragPart() const { return FDragPart; }
  TGrabberControlPart ActivePart() const { return FActivePart; }
  TGrabberSize GrabberSizeType() const { return FGrabberSizeType; }
  // False when the size class is unchanged; else lays the control out anew at (0, 0).
  bool changeSize(TGrabberSize value);
  const TGrabberLayout& Layout() const { return FLayout; }
  // The owner's zoom steps and whether knob drags snap by default (Shift then frees them).
  void SetZoomSteps(TZoomStep up, TZoomStep down);
  void SetForceDispParam(bool value) { FForceDispParam = value; }
  // The full hint of the part under the pointer ("short|status line").
  const QString& HintText() const { return FHint; }

  TGrabberControlPart GetAreaType(Integer x, Integer y) const;
  TPoint RingKnobPos() const;
  TPoint BarKnobPos() const;
  // The picture without the knobs.
  const TMemoryGraphic& Image() const { return FImage; }
  // Blends the picture and the two knobs onto a painter or an image at (x, y).
  void PaintTo(QPainter& painter, Integer x, Integer y) const;
  void PaintTo(QImage& target, Integer x, Integer y) const;
  void DrawImages();

  void SetOnChange(Notify e) { FOnChange = std::move(e); }
  void SetOnGrabberEnter(Notify e) { FOnGrabberEnter = std::move(e); }
  void SetOnGrabberExit(Notify e) { FOnGrabberExit = std::move(e); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void layOut();
  void DrawPart(TGrabberControlPart part, bool hot);
  void SetActivePart(TGrabberControlPart part);
  void UpdateHint(TGrabberControlPart hit);
  void clickPart(TGrabberControlPart part);
  void dragKnob(TPoint p, bool shift);
  void hitTestAt(TPoint p);
  void doChange();
  TMemoryGraphic& knob() const;
  template <class Target>
  void paintOnto(Target& target, Integer x, Integer y) const;

  TMemoryGraphic FImage;
  Single FScale = 1.0f;
  Single FRotation = 0;
  bool FIsReverse = false;
  TGrabberControlPart FActivePart = gcNone, FDragPart = gcNone, FHintPart = gcNone;
  TGrabberSize FGrabberSizeType = gsMiddle;
  TGrabberLayout FLayout;
  TZoomStep FZoomStepUp = nullptr, FZoomStepDown = nullptr;
  bool FForceDispParam = false;
  QString FHint;
  Notify FOnChange, FOnGrabberEnter, FOnGrabberExit;
};

}  // namespace vg::ui
