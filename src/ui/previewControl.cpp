/*
 * Shows a whole document reduced to a thumbnail, with a frame marking the part the window
 * displays, and lets the mouse move or turn that frame. Layout code fits the document into the
 * widget and yields two rates, one for document pixels and one for window pixels. From these and
 * the centre, scale and rotation, calcBorder derives the four corners that both drawing and hit
 * tests use. Setters recompute that geometry and notify the owner, whose draw handler fills
 * FPreview; rebuild then composes thumbnail, frame and surround into FImage, which paintEvent
 * copies to the screen.
 */
#include "ui/previewControl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/qt/qtDisplaySurface.h"
#include "ui/baseForms.h"
#include "ui/theme.h"
#include "ui/singleCompare.h"

namespace vg::ui {

namespace {

QCursor defaultCursorOf(Integer id) {
  switch (id) {
    case kCursorFingertip:
      return QCursor(Qt::CrossCursor);
    case kCursorGrabber:
      return QCursor(Qt::OpenHandCursor);
    default:
      return QCursor(Qt::ArrowCursor);
  }
}

// One source serves all controls. It is never null, since the setter puts the default back when
// given null.
TScreenCursorSource gCursorSource = defaultCursorOf;

// Turns p about c. With y pointing down a positive angle is clockwise on screen: at 90 degrees the
// offset (1, 0) becomes (0, 1).
TPointF turn(TPointF p, TPointF c, Single cs, Single sn) {
  const Single x = p.x - c.x, y = p.y - c.y;
  return {cs * x - sn * y + c.x, sn * x + cs * y + c.y};
}

}  // namespace

// Controls already showing a cursor keep it until their cursor id changes, as showCursor skips an
// unchanged id.
void SetScreenCursorSource(TScreenCursorSource source) {
  gCursorSource = source != nullptr ? source : defaultCursorOf;
}
QCursor ScreenCursorOf(Integer id) { return gCursorSource(id); }

// Returns false and leaves the outputs alone when the document has an empty side. Otherwise a 1024
// x 512 document in a 260 x 260 control, without a forced size, gets the rates 0.25 and 0.5; the
// smaller wins, the height becomes 512 * 0.25 + 4 = 132, and the rectangle is 0,64 to 260,196.
bool CalcPreviewLayout(sSize display, sSize force, bool useForce, Integer w, Integer h,
                       Single scale, TRect& rect, Single& rate, Single& borderRate) {
  const Integer dw = display.x, dh = display.y;
  if (dw <= 0 || dh <= 0) return false;
  Integer fw = force.x, fh = force.y;
  // One side of the forced size is cut to the document's proportions: 200 x 200 for a 1000 x 2000
  // document becomes 100 x 200.
  if (dw < dh) {
    fw = Integer(double(fw) * dw / dh + 0.5);
  } else {
    fh = Integer(double(fh) * dh / dw + 0.5);
  }
  // The forced size counts only the thumbnail, so the four frame pixels are added, and it is used
  // only if the total fits the control.
  if (useForce && fw + 4 <= w && fh + 4 <= h) {
    fw += 4;
    fh += 4;
  } else {
    fw = w;
    fh = h;
  }
  // Five is four frame pixels plus one, which keeps the inner area and the rates above zero.
  fw = std::max<Integer>(fw, 5);
  fh = std::max<Integer>(fh, 5);
  const Single rx = Single(fw - 4) / Single(dw);
  const Single ry = Single(fh - 4) / Single(dh);
  if (ry > rx) {
    rate = rx;
    fh = std::max<Integer>(Integer(Single(dh) * rx) + 4, 5);
  } else {
    rate = ry;
    fw = std::max<Integer>(Integer(Single(dw) * ry) + 4, 5);
  }
  // A window pixel covers 1 / scale document pixels: with rate 0.25 and scale 2 it is 0.125
  // thumbnail pixels, so a window 800 wide gives a frame about 100 wide.
  borderRate = rate / scale;
  const Integer left = (w - fw) / 2, top = (h - fh) / 2;
  rect = TRect{left, top, left + fw, top + fh};
  return true;
}

void CalcPreviewBorder(const TRect& inner, TPoint centre, sSize client, Single rate,
                       Single borderRate, Single cos, Single sin, TPointF corners[4]) {
  const TPointF c{Single(centre.x) * rate + Single(inner.x0),
                  Single(centre.y) * rate + Single(inner.y0)};
  // Distances run between the centres of the first and last pixels: a client 801 wide reaches 400
  // to each side.
  const Single hw = Single(client.x - 1) / 2, hh = Single(client.y - 1) / 2;
  // The order is top left, top right, bottom right, bottom left before rotation. Other code relies
  // on it: 0 and 2 are a diagonal, 0 and 1 the top edge.
  const TPointF window[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  for (int i = 0; i < 4; ++i) {
    const TPointF& p = window[i];
    corners[i] = {(cos * p.x - sin * p.y) * borderRate + c.x,
                  (sin * p.x + cos * p.y) * borderRate + c.y};
  }
}

TPoint PreviewPointToDocument(TPointF p, const TRect& inner, const TPointF corners[4], Single rate,
                              bool reverse) {
  const Single iw = Single(inner.x1 - inner.x0), ih = Single(inner.y1 - inner.y0);
  Single x = p.x - Single(inner.x0), y = p.y - Single(inner.y0);
  // Reversed movement mirrors the point through the middle of the thumbnail: x = 30 of 200 becomes
  // 170.
  if (reverse) {
    x = iw - x;
    y = ih - y;
  }
  // The point may leave the thumbnail by half the difference between its width and the horizontal
  // distance of corners 0 and 2. With widths 200 and 120 that is 40, so x is held to -40 .. 240
  // before division by the rate; at rate 0.25, x = 100 is document column 400.
  const Single mx = std::fabs(std::fabs(corners[2].x - corners[0].x) - iw) / 2;
  const Single my = std::fabs(std::fabs(corners[2].y - corners[0].y) - ih) / 2;
  return {Integer(std::clamp(x, -mx, iw + mx) / rate), Integer(std::clamp(y, -my, ih + my) / rate)};
}

Single PreviewPointerAngle(TPoint p, TPoint centre, bool counterRotate) {
  // With the x distance as first argument the angle is 0 straight below the centre and a quarter
  // turn to the right of it, growing counterclockwise on screen.
  const auto a = Single(std::atan2(double(p.x - centre.x), double(p.y - centre.y)));
  return counterRotate ? -a : a;
}

bool PreviewInsideFrame(TPointF p, const TPointF corners[4], Single rotation) {
  TPointF b0 = corners[0], b2 = corners[2];
  // Turning the point and the diagonal back about the frame's centre makes the frame upright, so a
  // plain range test is enough. The rotation must be the one the corners were built with; the
  // edges count as inside.
  if (rotation != 0) {
    const TPointF c{(b0.x + b2.x) / 2, (b0.y + b2.y) / 2};
    const auto cs = Single(std::cos(double(-rotation))), sn = Single(std::sin(double(-rotation)));
    b0 = turn(b0, c, cs, sn);
    b2 = turn(b2, c, cs, sn);
    p = turn(p, c, cs, sn);
  }
  return b0.x <= p.x && p.x <= b2.x && b0.y <= p.y && p.y <= b2.y;
}

TPreviewControl::TPreviewControl(QWidget* parent)
    : QWidget(parent), FImage(true), FBorderColor(clHighlight32.bgra()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Tracking delivers movements without a pressed button, which the idle cursor choice in
  // mouseMoveEvent depends on.
  setMouseTracking(true);
}

TRect TPreviewControl::InnerRect() const {
  return {FPreviewRect.x0 + 2, FPreviewRect.y0 + 2, FPreviewRect.x1 - 2, FPreviewRect.y1 - 2};
}

// True means the rectangle changed, which callers take as the sign to resize FPreview. The rates
// are stored even if the rectangle is the same.
bool TPreviewControl::calcLayout() {
  TRect rect;
  Single rate = 0, borderRate = 0;
  if (!CalcPreviewLayout(FDisplaySize, FForceSize, FUseForce, width(), height(), FDisplayScale,
                         rect, rate, borderRate)) {
    return false;
  }
  FRate = rate;
  FBorderRate = borderRate;
  if (rect == FPreviewRect) return false;
  FPreviewRect = rect;
  calcBorder();
  return true;
}

void TPreviewControl::calcBorder() {
  CalcPreviewBorder(InnerRect(), FDisplayCenter, FClientSize, FRate, FBorderRate, FDisplayCos,
                    FDisplaySin, FBorderPos);
}

void TPreviewControl::doResize() {
  if (FOnResize) FOnResize(this);
}

void TPreviewControl::layoutChanged() {
  if (!calcLayout()) return;
  // Resized before the owner is told, so its handler finds the new size in place.
  FPreview.Resize(InnerWidth(), InnerHeight());
  doResize();
}

void TPreviewControl::SetWindow(QWidget* value) {
  if (value == FWindow) return;
  FWindow = value;
  doResize();
}

void TPreviewControl::SetClientSize(sSize value) {
  if (value == FClientSize) return;
  FClientSize = value;
  layoutChanged();
}

void TPreviewControl::SetDisplaySize(sSize value) {
  if (value == FDisplaySize) return;
  FDisplaySize = value;
  layoutChanged();
}

void TPreviewControl::SetUseForce(bool value) {
  if (value == FUseForce) return;
  FUseForce = value;
  layoutChanged();
}

void TPreviewControl::SetForceSize(sSize value) {
  if (value == FForceSize || value.x < 5 || value.y < 5) return;
  FForceSize = value;
  layoutChanged();
}

// The frame is moved and redrawn before the notification; a handler that sets the same centre
// again stops at the first test.
void TPreviewControl::SetDisplayCenter(TPoint value) {
  if (value == FDisplayCenter) return;
  FDisplayCenter = value;
  calcBorder();
  UpdatePreview(psModifyBorder);
  if (FOnDisplayCenterChange) FOnDisplayCenterChange(this, value.x, value.y);
}

void TPreviewControl::SetDisplayScale(Single value) {
  if (same(value, FDisplayScale)) return;
  FDisplayScale = value;
  FBorderRate = FRate / value;
  calcBorder();
  UpdatePreview(psModifyBorder);
}

void TPreviewControl::SetDisplayRotation(Single value) {
  if (same(value, FDisplayRotation)) return;
  FDisplayRotation = value;
  FDisplayCos = Single(std::cos(double(value)));
  FDisplaySin = Single(std::sin(double(value)));
  calcBorder();
  UpdatePreview(psModifyBorder);
  if (FOnDisplayRotationChange) FOnDisplayRotationChange(this, value);
}

void TPreviewControl::Scroll(Qt::KeyboardModifiers shift, Integer wheelDelta, TPoint mousePos) {
  if (FOnMouseWheel) FOnMouseWheel(shift, wheelDelta, mousePos);
}

// The state replaces the previous one and is not merged with it, so a caller wanting both image
// and border redrawn passes both bits.
void TPreviewControl::UpdatePreview(TPreviewStatus state) {
  FState = state;
  rebuild();
  update();
}

void TPreviewControl::rebuild() {
  if (!FImage.isEnable()) return;
  if (FWindow == nullptr) {
    FImage.fillAll(clBtnFace32.bgra());
    return;
  }
  if (FState == 0) return;
  // The owner renders the thumbnail only when the image bit is set; a border change reuses the
  // pixels kept in FPreview.
  if ((FState & psModifyImage) != 0 && FOnDrawImage) {
    FOnDrawImage(this, FPreview, InnerWidth(), InnerHeight());
  }
  // The copy also wipes the old frame lines, and they return only if the border bit is set.
  if (FPreview.isEnable()) FImage.copyArea(FPreviewRect.x0 + 2, FPreviewRect.y0 + 2, &FPreview);
  if ((FState & psModifyBorder) != 0) drawBorder();
  // The surround comes last because a frame can reach past the thumbnail, and its lines there must
  // be painted over.
  drawSurround();
  FState = 0;
}

void TPreviewControl::drawBorder() {
  const bool aa = FDisplayRotation != 0;
  for (int i = 0; i < 4; ++i) {
    const TPointF& a = FBorderPos[i];
    const TPointF& b = FBorderPos[(i + 1) % 4];
    FImage.drawLine(a.x, a.y, b.x, b.y, FBorderColor, aa);
  }
  // The small circle sits in the middle of the top edge and tells which way up a turned frame is.
  FImage.drawCircle((FBorderPos[0].x + FBorderPos[1].x) / 2,
                    (FBorderPos[0].y + FBorderPos[1].y) / 2, 2, FBorderColor, 1, true, false);
}

void TPreviewControl::drawSurround() {
  const Integer w = FImage.m_dwWidth, h = FImage.m_dwHeight;
  const TRect& r = FPreviewRect;
  const Cardinal face = clBtnFace32.bgra();
  // The top and bottom strips span the full width, and the side strips fill only the height
  // between them, so the four do not overlap.
  FImage.fillBox(0, 0, w, r.y0, face, 255);
  FImage.fillBox(0, r.y1, w, h - r.y1, face, 255);
  FImage.fillBox(0, r.y0, r.x0, r.y1 - r.y0, face, 255);
  FImage.fillBox(r.x1, r.y0, w - r.x1, r.y1 - r.y0, face, 255);
  const sBox box{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  FImage.drawBox(&box, clBtnShadow32.bgra(), clBtnHighlight32.bgra(), 255);
  FImage.drawBox(r.x0 + 1, r.y0 + 1, box.w - 2, box.h - 2, clWindowFrame32.bgra(), 255);
}

void TPreviewControl::paintEvent(QPaintEvent*) {
  if (!isVisible() || parentWidget() == nullptr) return;
  QPainter p(this);
  // The control paints every pixel itself (opaque paint): without a window or a picture it
  // shows the face colour, never what the backing store held.
  if (FWindow == nullptr || !FImage.isEnable()) {
    p.fillRect(rect(), QColor(clBtnFace32.r, clBtnFace32.g, clBtnFace32.b));
    return;
  }
  platform::qt::QPainterTarget target(p, size());
  target.blit(FImage.pixelRows(), 0, 0);
}

void TPreviewControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Below five pixels the old picture and layout are kept.
  if (width() < 5 || height() < 5) return;
  if (width() == FImage.m_dwWidth && height() == FImage.m_dwHeight) return;
  FImage.Resize(width(), height());
  if (calcLayout()) FPreview.Resize(InnerWidth(), InnerHeight());
  // Sent even if the layout is unchanged, since FImage has a new size and gets its content in the
  // next rebuild.
  doResize();
}

// The right and bottom ends are exclusive.
bool TPreviewControl::inInner(TPoint p) const {
  const TRect r = InnerRect();
  return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

TPointF TPreviewControl::frameCentre() const {
  // The midpoint of a diagonal is the centre whatever the rotation.
  return {(FBorderPos[0].x + FBorderPos[2].x) / 2, (FBorderPos[0].y + FBorderPos[2].y) / 2};
}

Single TPreviewControl::pointerAngle(TPoint p) const {
  const TPoint c{(FPreviewRect.x0 + FPreviewRect.x1) / 2, (FPreviewRect.y0 + FPreviewRect.y1) / 2};
  return PreviewPointerAngle(p, c, FCounterRotate);
}

void TPreviewControl::showCursor(Integer id) {
  if (id == FCursorId) return;
  FCursorId = id;
  setCursor(ScreenCursorOf(id));
}

void TPreviewControl::startRotation(TPoint p) {
  FDragState = pdsRotation;
  // Cleared so that a release before the drag distance is passed counts as a click.
  FDraged = false;
  FLastRotation = pointerAngle(p) - FDisplayRotation;
  showCursor(kCursorArrowId);
}

void TPreviewControl::mousePressEvent(QMouseEvent* event) {
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  // Outside the picture the press belongs to the window below.
  if (FDragState != pdsNone || !CanGraphicHover(this) || !inInner(p)) {
    event->ignore();
    return;
  }
  if (event->button() == Qt::RightButton) {
    FLastPosition = p;
    startRotation(p);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  FLastPosition = p;
  if ((event->modifiers() & Qt::AltModifier) != 0) {
    startRotation(p);
    return;
  }
  const TPointF pf{Single(p.x), Single(p.y)};
  if (PreviewInsideFrame(pf, FBorderPos, FDisplayRotation)) {
    FDragState = pdsInnerBorderMove;
    const TPointF c = frameCentre();
    // Keeps the distance from the centre to the grabbed point, so the frame does not jump: centre
    // 100 pressed at 110 stores 10, and a pointer at 130 moves the centre to 120.
    FBorderCenterDiffPos = {pf.x - c.x, pf.y - c.y};
  } else {
    FDragState = pdsOuterBorderMove;
    // A press outside the frame brings its centre to the pointer at once, and later movements
    // follow without an offset.
    SetDisplayCenter(PreviewPointToDocument(pf, InnerRect(), FBorderPos, FRate, FReverseMove));
  }
  showCursor(kCursorGrabber);
}

void TPreviewControl::mouseMoveEvent(QMouseEvent* event) {
  if (!BeginGraphicHover(this)) return;
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  const TPointF pf{Single(p.x), Single(p.y)};
  const bool turning =
      (event->modifiers() & Qt::AltModifier) != 0 || (event->buttons() & Qt::RightButton) != 0;
  switch (FDragState) {
    case pdsNone:
      if (turning) {
        showCursor(kCursorArrowId);
      } else {
        showCursor(PreviewInsideFrame(pf, FBorderPos, FDisplayRotation) ? kCursorGrabber
                                                                        : kCursorFingertip);
      }
      break;
    case pdsInnerBorderMove:
      SetDisplayCenter(PreviewPointToDocument(
          TPointF{pf.x - FBorderCenterDiffPos.x, pf.y - FBorderCenterDiffPos.y}, InnerRect(),
          FBorderPos, FRate, FReverseMove));
      break;
    case pdsOuterBorderMove:
      SetDisplayCenter(PreviewPointToDocument(pf, InnerRect(), FBorderPos, FRate, FReverseMove));
      break;
    case pdsRotation: {
      if (!FDraged && turning) {
        const Integer d = QApplication::startDragDistance();
        // The threshold must be passed on one axis. Once set, the flag stays until the drag ends,
        // so returning to the start still counts as turning.
        FDraged = std::abs(p.x - FLastPosition.x) > d || std::abs(p.y - FLastPosition.y) > d;
      }
      if (FDraged) SetDisplayRotation(FLastRotation - pointerAngle(p));
      break;
    }
  }
}

void TPreviewControl::endDrag() {
  if (FDragState == pdsRotation) {
    if (!FDraged) {
      // A rotation press released without a real drag is the reset to upright.
      SetDisplayRotation(0);
    } else {
      FDraged = false;
    }
  }
  FDragState = pdsNone;
}

void TPreviewControl::mouseReleaseEvent(QMouseEvent* event) {
  if (HasNoStdEvents(this)) return;
  // Releasing either button ends the drag, whichever one began it.
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) endDrag();
}

}  // namespace vg::ui
