/*
 * Turns zoom, hand, rotation and pen-size input, and the view commands that share it, into changes
 * of the window's geometry and scroll positions, followed by a repaint. The grabber procedures run
 * as press, hold and release: the press records starting values in TDrawInput, the holds work out
 * a scroll, an angle or a radius from them, and the release ends the drag once. Scrolling by hand
 * and by the auto-scroll timer meets in scrollViewBy, and setting an angle meets in
 * dispatchRotate. The scroll positions live in the viewport setup, and the bars are set from them.
 */
#include "drawwindow/viewTools.h"

#include <algorithm>
#include <cmath>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"
#include "platform/platform.h"

namespace vg {

namespace {

// Fills AMode from the current tool sub-mode; when it returns false the callers leave without
// reading AMode. As used below, 0 is the hand, 1 rotation and 2 the pen-size drag.
bool grabberMode(const TDrawInput& w, Byte& AMode) {
  return toolSubKindToGrabberMode(AMode, w.GetToolSubMode());
}

}  // namespace

void TDrawInput::updateMousePos(const TPoint& APos) {
  FViewCursorPos = APos;
  FPaperCursorPos = FWindow.geometry().ViewPos2PaperPos(APos, 0);
  palette().UpdateInfomationView(static_cast<Single>(APos.x), static_cast<Single>(APos.y));
  if (palette().loupeVisible()) {
    const bool fix = FWindow.FStroking || capsLockOn();
    palette().UpdateLoupeView({static_cast<Integer>(std::nearbyint(FPaperCursorPos.x)),
                               static_cast<Integer>(std::nearbyint(FPaperCursorPos.y))},
                              fix);
  }
}

TPoint TDrawInput::scrollPosition() const {
  const SViewportSetup& s = TDrawWindowAccess::viewportSetup(FWindow);
  return {s.horz.Position, s.vert.Position};
}

void stdMouseMove(TDrawInput& w, TShiftState, const TPoint* APos) {
  const TPaper* p = w.window().Paper();
  if (APos != nullptr && p != nullptr && p->Ready()) w.updateMousePos(*APos);
}

void stdDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  Byte m;
  if (grabberMode(w, m)) grabberDblClk(w, AShift, APos);
}

void doZoom(TDrawInput& w, TPoint APos, bool AZoomIn, bool AAlt) {
  TDrawWindow& win = w.window();
  if (!TDrawWindowAccess::canChangeView(win)) return;
  // Alt is ignored while Space is held, so that combination zooms without the resize variant.
  const bool alt = AAlt && !w.keyDown(platform::kVkSpace);
  if (AZoomIn)
    win.ZoomIn(alt, APos.x, APos.y);
  else
    win.ZoomOut(alt, APos.x, APos.y);
}

void doZoom(TDrawInput& w, bool AZoomIn) {
  const sSize vp = w.window().geometry().FViewportSize;
  doZoom(w, {vp.x / 2, vp.y / 2}, AZoomIn, false);
}

// Each condition reverses the direction again, so two cancel out: with the zoom-in tool, the right
// button plus the inverting key still zooms in. The key is not consulted in stHookSysMode. The
// final false keeps Alt from also being taken as a request to resize the window.
void zoomLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (APos == nullptr) return;
  const TDrawWindow& win = w.window();
  bool zin = w.GetToolSubMode() == tskZoomIn;
  if (hasState(win, stRBtn)) zin = !zin;
  if (!hasState(win, stHookSysMode)) {
    const TShiftState inv = w.profile().UseOldShortCut ? ssCtrl : ssAlt;
    if ((AShift & inv) != 0) zin = !zin;
  }
  doZoom(w, *APos, zin, false);
}

void zoomLDoubleClick(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (w.palette().grabberControlVisible())
    w.palette().setGrabberScale(1.0f);
  else
    zoomLDown(w, AShift, APos);
}

// Wraps once only, so both arguments are expected within -180..180: 170 + 30 gives 200, which
// becomes -160. Exactly 180 and -180 are both left as they are.
Single rotatedDegree(Single ADegree, Single AAngle) {
  Single x = ADegree + AAngle;
  if (x < -180.0f) x = x + 360.0f;
  if (x > 180.0f) x = x - 360.0f;
  return x;
}

void dispatchRotate(TDrawInput& w, Single ADegree, bool AFirst) {
  TDrawWindow& win = w.window();
  TDrawWindowAccess::mainWindow(win).outputStatusRot(ADegree);
  // Has to be read before SetViewDegree below replaces the angle.
  if (AFirst) w.FBeginRotRad = win.geometry().FViewRad;
  win.SetViewDegree(ADegree);
  win.updateViewport();
  if (!win.getDoneMerge(win.GetImageIndex()) && win.mergeThread() != nullptr)
    win.mergeThread()->SetUpdateViewFlag();
  win.BltPaperView(nullptr);
  TDrawWindowAccess::Repaint(win);
  w.palette().SetDisplayRotation(win.geometry().FViewRad);
}

void doRotate(TDrawInput& w, Single AAngle) {
  dispatchRotate(w, rotatedDegree(w.window().geometry().FViewDegree, AAngle), false);
}

void dispatchReverse(TDrawInput& w) {
  TDrawWindow& win = w.window();
  TViewGeometry& g = win.geometry();
  g.SetViewFlipHorizontal(!g.FViewFlipHorizontal);
  win.BltPaperView(nullptr);
  SScrollBarSetup& h = TDrawWindowAccess::viewportSetup(win).horz;
  // The part hidden before the page becomes the part hidden after it, as a mirror requires: with
  // Max 1000, PageSize 300 and Position 100, the new Position is 600.
  h.Position = h.Max - h.PageSize - h.Position;
  TDrawWindowAccess::syncScrollBars(win);
  TDrawWindowAccess::Repaint(win);
  w.palette().SetDisplayRotation(g.FViewRad);
  w.palette().setGrabberReverse(g.FViewFlipHorizontal);
}

// The delta is subtracted because the paper follows it: dragging right lowers the horizontal
// position.
void scrollViewBy(TDrawInput& w, Integer dx, Integer dy) {
  TDrawWindow& win = w.window();
  SScrollBarSetup& h = TDrawWindowAccess::viewportSetup(win).horz;
  SScrollBarSetup& v = TDrawWindowAccess::viewportSetup(win).vert;
  const Integer oldH = h.Position, oldV = v.Position;
  // The inner max keeps the upper bound from falling below 0 when the page is larger than the
  // range, which std::clamp does not allow.
  h.Position = std::clamp(oldH - dx, 0, std::max(0, h.Max - h.PageSize));
  v.Position = std::clamp(oldV - dy, 0, std::max(0, v.Max - v.PageSize));
  TDrawWindowAccess::syncScrollBars(win);
  // Shifts by what the clamp let through, not by the request: from position 5 a dx of 20 ends at 0
  // and shifts the image by -5. Passing the raw delta would separate the image from the scroll
  // position.
  win.ShiftPaperView(h.Position - oldH, v.Position - oldV);
  TDrawWindowAccess::palette(win).SetDisplayCenter(win.geometry().GetViewCenterPaperPos());
  TDrawWindowAccess::Repaint(win);
}

void SetDisplayCenter(TDrawInput& w, Integer dx, Integer dy) {
  TDrawWindow& win = w.window();
  const TViewGeometry& g = win.geometry();
  const sSize paper = g.FPaperSize;
  // The paper's last pixel is size - 1; the max keeps the bounds valid for an empty paper.
  const TPoint p{std::clamp(dx, 0, std::max(0, paper.x - 1)),
                 std::clamp(dy, 0, std::max(0, paper.y - 1))};
  const TPoint v = g.PaperPos2ViewPos(p, 0);
  // The point's distance from the viewport's middle is the scroll needed: at view x 500 in a
  // viewport 800 wide, the position grows by 100.
  const Integer sx = v.x - g.FViewportSize.x / 2;
  const Integer sy = v.y - g.FViewportSize.y / 2;
  TDrawWindowAccess::viewportSetup(win).horz.Position += sx;
  TDrawWindowAccess::viewportSetup(win).vert.Position += sy;
  TDrawWindowAccess::syncScrollBars(win);
  win.ShiftPaperView(sx, sy);
  TDrawWindowAccess::Repaint(win);
}

// The quiet area is the viewport less 16 pixels on each side. Outside it the delta is four times
// the overshoot, capped at 64, and points back inwards: in a width of 800 the last quiet x is 783,
// so a cursor at 790 gives 4 * (783 - 790) = -28, which scrollViewBy turns into a higher position.
// ADelta is written only when the result is true.
bool calcAutoScrollDelta(sSize AViewport, bool AUseAutoScroll, TPoint APos, TPoint& ADelta) {
  if (!AUseAutoScroll) return false;
  const Integer x0 = 16, y0 = 16;
  const Integer x1 = x0 + AViewport.x - 32, y1 = y0 + AViewport.y - 32;  // exclusive
  if (APos.x >= x0 && APos.x < x1 && APos.y >= y0 && APos.y < y1) return false;
  const Integer cx = std::clamp(APos.x, x0, std::max(x0, x1 - 1));
  const Integer cy = std::clamp(APos.y, y0, std::max(y0, y1 - 1));
  ADelta.x = 4 * std::clamp(cx - APos.x, -16, 16);
  ADelta.y = 4 * std::clamp(cy - APos.y, -16, 16);
  return true;
}

bool doAutoScroll(TDrawInput& w, TPoint APos) {
  TPoint d;
  if (!calcAutoScrollDelta(w.window().geometry().FViewportSize, w.profile().useAutoScroll, APos, d))
    return false;
  w.m_bAutoScrolled = true;
  scrollViewBy(w, d.x, d.y);
  TDrawWindowAccess::offsetPosList(w.window(), d.x, d.y);
  w.FFirstPos.x += d.x;
  w.FFirstPos.y += d.y;
  return true;
}

// Uses the present cursor position, so scrolling goes on while the pointer rests near the edge and
// sends no moves.
void TDrawInput::TimerAutoScrollTimer() { doAutoScroll(*this, cursorClientPos()); }

// Truncation is towards zero, so small drags count as none: 3 pixels at zoom 400 give 0.75 and
// thus 0, and -6 pixels give -1.
Integer penSizeDelta(Integer dx, Single AZoomLevel) {
  const Single v = static_cast<Single>(dx * 100) / AZoomLevel;
  return static_cast<Integer>(std::trunc(v));
}

// The cross and dot products give the signed angle over the full circle without dividing. Client y
// grows downwards, so from (100, 0) to (0, 100) the result is -pi/2, or pi/2 in a mirrored view.
Single sweptAngle(TPoint a, TPoint b, bool AFlipped) {
  const auto cross = static_cast<Single>(a.x * b.y - a.y * b.x);
  const auto dot = static_cast<Single>(a.x * b.x + a.y * b.y);
  Single angle = -std::atan2(cross, dot);
  if (AFlipped) angle = -angle;
  return angle;
}

bool grabberScroll(TDrawInput& w, const TPoint& APos) {
  if (APos == w.FLastpos) return false;
  scrollViewBy(w, APos.x - w.FLastpos.x, APos.y - w.FLastpos.y);
  // Moving the reference makes each hold scroll only by the movement since the previous one.
  w.FLastpos = APos;
  return true;
}

// The angle is measured from FFirstPos and added to the angle at the start, so rounding does not
// build up over the moves. FLastpos serves only to skip a repeated position.
void grabberRotate(TDrawInput& w, const TPoint& APos) {
  if (APos == w.FLastpos) return;
  TDrawWindow& win = w.window();
  const sSize vp = win.geometry().FViewportSize;
  const TPoint c{vp.x / 2, vp.y / 2};
  const TPoint a{w.FFirstPos.x - c.x, w.FFirstPos.y - c.y};
  const TPoint b{APos.x - c.x, APos.y - c.y};
  const Single angle = sweptAngle(a, b, win.geometry().FViewFlipHorizontal);
  const bool first = !hasState(win, stRotate);
  dispatchRotate(w, (angle + w.FBeginRotRad) * 57.29577951308232f, first);
  win.FDrawWindowState |= stateBit(stDirty);
  w.FLastpos = APos;
}

// FLastpos is not advanced here: the distance runs from the press, and the radius is worked out
// from FOrgRadius each time rather than from the last radius.
bool grabberPenSize(TDrawInput& w, const TPoint& APos) {
  TDrawWindow& win = w.window();
  const Integer d = penSizeDelta(APos.x - w.FLastpos.x, win.geometry().GetZoomLevel());
  if (d == 0) return false;
  const Single span = w.palette().radiusSpan();
  w.palette().SetPenRadius(w.FOrgRadius + static_cast<Single>(d) / span);
  win.FDrawWindowState |= stateBit(stDirty);
  return true;
}

void grabberDown(TDrawInput& w, TShiftState, const TPoint* APos) {
  Byte m;
  if (!grabberMode(w, m) || APos == nullptr) return;
  TDrawWindow& win = w.window();
  // Arms grabberUp, which does its closing work only while this flag is false.
  w.bUnUpdateFlg = false;
  if ((m == 0 && hasState(win, stRBtn)) || m == 1) {
    win.BeginRotate();
    w.FBeginRotRad = win.geometry().FViewRad;
  } else if (m == 2) {
    w.FOrgRadius = w.palette().GetSelectNibRadius();
  }
  w.FLastpos = *APos;
}

void grabberHold(TDrawInput& w, TShiftState, const TPoint* APos) {
  Byte m;
  if (!grabberMode(w, m) || APos == nullptr) return;
  const TDrawWindow& win = w.window();
  if (m == 0) {
    if (hasState(win, stRBtn))
      grabberRotate(w, *APos);
    else
      grabberScroll(w, *APos);
  } else if (m == 1) {
    // Without a rotation in progress the move is ignored.
    if (hasState(win, stRotate)) grabberRotate(w, *APos);
  } else {
    grabberPenSize(w, *APos);
  }
}

void grabberUp(TDrawInput& w, TShiftState, const TPoint*) {
  Byte m;
  if (!grabberMode(w, m)) return;
  TDrawWindow& win = w.window();
  // A hand drag with the right button was begun as a rotation in grabberDown, so it must also be
  // closed as one.
  if (m == 0 && hasState(win, stRBtn)) m = 1;
  // Lets the closing work run once per press; a second release returns here.
  if (w.bUnUpdateFlg) return;
  w.bUnUpdateFlg = true;
  if (m == 1) {
    win.EndRotate();
  } else if (m == 2) {
    w.palette().penSizeDragEnd();
  }
  win.SetThreadViewIndex();
}

// In rotation mode the view goes back to angle 0, and in hand mode the zoom is reset if the
// profile asks for it.
void grabberDblClk(TDrawInput& w, TShiftState, const TPoint*) {
  Byte m;
  if (!grabberMode(w, m)) return;
  TDrawWindow& win = w.window();
  win.FDrawWindowState |= stateBit(stLBtn);
  if (m == 1) {
    win.geometry().SetViewRad(0);
    win.EndRotate();
    win.UpdateView();
    w.palette().SetDisplayRotation(0);
  } else if (m == 0 && w.profile().actualPixelsWithHandDoubleClick) {
    win.ZoomReset(false);
  }
}

void grabberKeyDown(TDrawInput&, Word, Integer) {}

}  // namespace vg
