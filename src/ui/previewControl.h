// The navigator: a scaled picture of the whole document with a frame that outlines the part the
// active drawing window shows, turned by the view's rotation. Dragging the frame scrolls the
// view, a press outside it centres the view there, and dragging with Alt or the right button
// turns it (Alt+click alone resets the angle). The host supplies the picture and carries out
// the moves and turns the control reports.
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/TTC.h"

namespace vg::ui {

enum TPreviewState { psModifyImage = 1, psModifyBorder = 2 };
// A set of TPreviewState.
using TPreviewStatus = Byte;
enum TPreviewDragState { pdsNone, pdsInnerBorderMove, pdsOuterBorderMove, pdsRotation };

// The cursors the navigator shows, by the program's cursor ids.
inline constexpr Integer kCursorFingertip = 17;
inline constexpr Integer kCursorGrabber = 31;
inline constexpr Integer kCursorArrowId = 0;
// The cursor of an id: the program installs its cursor table; the default stands in with the
// toolkit's own shapes.
using TScreenCursorSource = QCursor (*)(Integer id);
void SetScreenCursorSource(TScreenCursorSource source);
QCursor ScreenCursorOf(Integer id);

// The layout of a w x h navigator for a document: the preview rectangle (the picture with its
// two-pixel frame, centred), preview pixels per document pixel (rate) and per window pixel
// (borderRate). With useForce the preview keeps to the forced size (its longer side, the
// document's aspect) when it fits. False, nothing set, for an empty document.
bool CalcPreviewLayout(sSize display, sSize force, bool useForce, Integer w, Integer h,
                       Single scale, TRect& rect, Single& rate, Single& borderRate);
// The view frame's corners in control coordinates (the window's top-left, top-right,
// bottom-right, bottom-left): the window's half sizes turned by the angle (cos, sin), scaled by
// borderRate, about the view centre in the preview.
void CalcPreviewBorder(const TRect& inner, TPoint centre, sSize client, Single rate,
                       Single borderRate, Single cos, Single sin, TPointF corners[4]);
// The document point under a control point; the view centre may leave the document by half the
// difference between the frame's extent and the preview's size.
TPoint PreviewPointToDocument(TPointF p, const TRect& inner, const TPointF corners[4], Single rate,
                              bool reverse);
// The pointer's angle about the preview centre: 0 straight below, +pi/2 to the right; negated
// with counterRotate.
Single PreviewPointerAngle(TPoint p, TPoint centre, bool counterRotate);
// Whether a point lies inside the (turned) frame, edges included.
bool PreviewInsideFrame(TPointF p, const TPointF corners[4], Single rotation);

class TPreviewControl : public QWidget {
 public:
  using DrawImageEvent =
      std::function<void(TPreviewControl* sender, TMTC& image, Integer w, Integer h)>;
  using CenterChangeEvent = std::function<void(TPreviewControl* sender, Integer x, Integer y)>;
  using RotationChangeEvent = std::function<void(TPreviewControl* sender, Single value)>;
  using MouseWheelEvent =
      std::function<void(Qt::KeyboardModifiers shift, Integer wheelDelta, TPoint mousePos)>;
  using Notify = std::function<void(TPreviewControl* sender)>;

  explicit TPreviewControl(QWidget* parent = nullptr);

  // The drawing window shown; nothing is drawn without one.
  QWidget* Window() const { return FWindow; }
  void SetWindow(QWidget* value);
  sSize ClientSize() const { return FClientSize; }
  void SetClientSize(sSize value);
  sSize DisplaySize() const { return FDisplaySize; }
  void SetDisplaySize(sSize value);
  TPoint DisplayCenter() const { return FDisplayCenter; }
  void SetDisplayCenter(TPoint value);
  Single DisplayScale() const { return FDisplayScale; }
  void SetDisplayScale(Single value);
  // Radians.
  Single DisplayRotation() const { return FDisplayRotation; }
  void SetDisplayRotation(Single value);
  bool UseForce() const { return FUseForce; }
  void SetUseForce(bool value);
  sSize ForceSize() const { return FForceSize; }
  // Ignored with a side below 5.
  void SetForceSize(sSize value);
  bool ReverseMove() const { return FReverseMove; }
  void SetReverseMove(bool value) { FReverseMove = value; }
  bool CounterRotate() const { return FCounterRotate; }
  void SetCounterRotate(bool value) { FCounterRotate = value; }
  Cardinal BorderColor() const { return FBorderColor; }
  void SetBorderColor(Cardinal value) { FBorderColor = value; }

  const TRect& PreviewRect() const { return FPreviewRect; }
  TRect InnerRect() const;
  Integer InnerWidth() const { return FPreviewRect.x1 - FPreviewRect.x0 - 4; }
  Integer InnerHeight() const { return FPreviewRect.y1 - FPreviewRect.y0 - 4; }
  Single Rate() const { return FRate; }
  Single BorderRate() const { return FBorderRate; }
  const TPointF* BorderPos() const { return FBorderPos; }
  TPreviewDragState DragState() const { return FDragState; }
  Integer CursorId() const { return FCursorId; }
  TMTC& Preview() { return FPreview; }
  const TTC& Image() const { return FImage; }

  // Rebuilds the picture for the work in state and repaints.
  void UpdatePreview(TPreviewStatus state);
  // The dock view's mouse wheel, passed on to the host.
  void Scroll(Qt::KeyboardModifiers shift, Integer wheelDelta, TPoint mousePos);

  void SetOnDrawImage(DrawImageEvent e) { FOnDrawImage = std::move(e); }
  void SetOnDisplayCenterChange(CenterChangeEvent e) { FOnDisplayCenterChange = std::move(e); }
  void SetOnDisplayRotationChange(RotationChangeEvent e) {
    FOnDisplayRotationChange = std::move(e);
  }
  void SetOnMouseWheel(MouseWheelEvent e) { FOnMouseWheel = std::move(e); }
  void SetOnResize(Notify e) { FOnResize = std::move(e); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool calcLayout();
  void calcBorder();
  void layoutChanged();
  void rebuild();
  void drawBorder();
  void drawSurround();
  bool inInner(TPoint p) const;
  TPointF frameCentre() const;
  Single pointerAngle(TPoint p) const;
  void startRotation(TPoint p);
  void showCursor(Integer id);
  void endDrag();
  void doResize();

  QPointer<QWidget> FWindow;
  TTC FImage;
  TMTC FPreview;
  Cardinal FBorderColor;
  sSize FClientSize;
  sSize FDisplaySize;
  TPoint FDisplayCenter;
  Single FDisplayScale = 1;
  Single FDisplayRotation = 0, FDisplayCos = 1, FDisplaySin = 0;
  TRect FPreviewRect;
  Single FRate = 1, FBorderRate = 1;
  TPreviewStatus FState = 0;
  TPointF FBorderPos[4];
  bool FReverseMove = false;
  bool FCounterRotate = true;
  bool FDraged = false;
  TPoint FLastPosition;
  Single FLastRotation = 0;
  TPreviewDragState FDragState = pdsNone;
  TPointF FBorderCenterDiffPos;
  bool FUseForce = false;
  sSize FForceSize{32, 32};
  Integer FCursorId = kCursorArrowId;
  MouseWheelEvent FOnMouseWheel;
  DrawImageEvent FOnDrawImage;
  CenterChangeEvent FOnDisplayCenterChange;
  RotationChangeEvent FOnDisplayRotationChange;
  Notify FOnResize;
};

}  // namespace vg::ui
