/*
 * Routes the ruler tool's pointer events to a handler for the kind of the active ruler, as long as
 * that ruler is visible. A press prepares the ruler's temporary data and raises FRulerEditing, a
 * hold changes those data and redraws, and a release sends the result to the document and lowers
 * the flag. The press position and the chosen handle live in FFigure, FFirstPos, FLastpos and
 * FRuler between events, so hold and release rely on an earlier press. Hover moves only highlight
 * handles and set cursors.
 */
#include "drawwindow/rulerTools.h"

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/figureGeometry.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/gridRulerDisplay.h"
#include "drawwindow/windowAccess.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"

namespace vg {

namespace {

// The program's cursors over a circle ruler: its centre handle, anything else.
constexpr Integer kCursorCircleCentre = 26;
constexpr Integer kCursorCircleRuler = 54;

// Null when there is no document, no active ruler or a hidden one. Once it has returned a ruler
// the document exists, which is why the handlers can call rulerIndex without a null check.
TRulerData* visibleRuler(TDrawInput& w) {
  TPaper* p = w.window().Paper();
  TRulerData* r = p != nullptr ? p->getActiveRulerData() : nullptr;
  return r != nullptr && r->visible() ? r : nullptr;
}

// The three perspective kinds share TPerspectiveData, so this test has to come before a
// static_cast to that class.
bool isPers(const TRulerData& r) {
  const TRulerType k = r.rulerType();
  return k == typeRulerPersOne || k == typeRulerPersTwo || k == typeRulerPersThree;
}

Integer rulerIndex(TDrawInput& w) { return w.window().Paper()->getActiveRulerIndex(); }

// The ruler image is rebuilt first, so that the repaint shows the temporary data as they are now.
void refresh(TDrawInput& w) {
  w.window().makeRulerImage();
  TDrawWindowAccess::Repaint(w.window());
}

bool constrainKey(TDrawInput& w) { return TInputFigureSpace(w).constrainKeyDown(); }

// ---- Perspective ----

void persLDown(TDrawInput& w, TPerspectiveData& r, TShiftState AShift, TPoint APos) {
  // Returning here leaves FRulerEditing down, and persLHold and persLUp then do nothing for this
  // drag.
  if (!canUseRuler(w.window().Paper())) return;
  r.calcRelativeControlPoint();
  setPersRelativePos(r, w.window().geometry());
  r.prepareMovePoint();
  w.FFigure.tmpFPos = paperPosOf(w, APos);
  // The modifier keys of the press are kept for the whole drag. persApply reads this copy, so
  // pressing or releasing a key halfway does not change how the handle moves.
  w.FRuler.FPersEditShift = AShift;
  // The call gets no pointer position: index and command come from what the ruler already holds,
  // so the view-dependent positions are set up before it.
  r.getEditCommand(w.FRuler.FPersEditIdx, w.FRuler.FPersEditCmd, AShift);
  w.FLastpos = APos;
  w.window().FRulerEditing = true;
}

// The offset from the press in paper coordinates, not from the previous event, so successive holds
// do not add up rounding. A press at (100, 50) with the pointer now at (130, 40) gives (30, -10).
TPointF persMove(TDrawInput& w, TPoint APos) {
  const TPointF q = paperPosOf(w, APos);
  return {q.x - w.FFigure.tmpFPos.x, q.y - w.FFigure.tmpFPos.y};
}

// Hold and release both come through here, so the recorded edit gets the same correction as the
// preview. ARecord chooses between the document event and a change of the temporary data. Floor
// commands work on four corrected points together, the other commands on one corrected offset for
// the handle FPersEditIdx.
void persApply(TDrawInput& w, TPerspectiveData& r, TPoint APos, bool ARecord) {
  const TPointF m = persMove(w, APos);
  SRulerToolState& s = w.FRuler;
  if (TPerspectiveData::isFloorCommand(s.FPersEditCmd)) {
    TPointF c[4];
    r.getCorrectposFLoor(c[0], c[1], c[2], c[3], m, s.FPersEditCmd, s.FPersEditShift);
    if (ARecord)
      w.window().Paper()->eventPersMoveFloor(rulerIndex(w), s.FPersEditCmd, c, true);
    else
      r.movePointFloor(c[0], c[1], c[2], c[3], s.FPersEditCmd);
  } else {
    const TPointF v = r.getCorrectpos(m, s.FPersEditIdx, s.FPersEditCmd, s.FPersEditShift);
    if (ARecord)
      w.window().Paper()->eventPersMove(rulerIndex(w), s.FPersEditIdx, s.FPersEditCmd, v, true);
    else
      r.movePoint(v, s.FPersEditIdx, s.FPersEditCmd);
  }
}

void persLHold(TDrawInput& w, TPerspectiveData& r, TPoint APos) {
  if (!w.window().FRulerEditing) return;
  persApply(w, r, APos, false);
  w.window().showRuler();
  w.FLastpos = APos;
}

void persLUp(TDrawInput& w, TPerspectiveData& r, TPoint APos) {
  TDrawWindow& win = w.window();
  const TPointF m = persMove(w, APos);
  // A release exactly where the press was records nothing, so a plain click on a handle adds no
  // undo step.
  if (win.FRulerEditing && (m.x != 0 || m.y != 0)) {
    persApply(w, r, APos, true);
    r.completeMovePoint();
    win.FRulerEditing = false;
    win.showRuler();
    win.setModified(true);
  }
  win.FRulerEditing = false;
}

// A double click on an eye-level handle levels the eye line: one recorded edit.
void persDblClk(TDrawInput& w, TPerspectiveData& r, TShiftState AShift) {
  TDrawWindow& win = w.window();
  if (!canUseRuler(win.Paper())) return;
  r.calcRelativeControlPoint();
  setPersRelativePos(r, win.geometry());
  Integer idx = 0, cmd = 0;
  r.getEditCommand(idx, cmd, AShift | ssDouble);
  // Any other command leaves before prepareMovePoint, so a double click elsewhere neither prepares
  // nor records an edit.
  if (cmd != pecEyeLevelReset) return;
  r.prepareMovePoint();
  // The offset is zero because the command alone describes the edit. The move is completed and the
  // window marked modified only when the document accepts it.
  if (win.Paper()->eventPersMove(rulerIndex(w), idx, cmd, {0, 0}, true)) {
    r.completeMovePoint();
    win.setModified(true);
  }
  win.FRulerEditing = false;
  win.showRuler();
}

void pers_cursorHover(TDrawInput& w, TPerspectiveData& r, TPoint APos) {
  TDrawWindow& win = w.window();
  if (!canUseRuler(win.Paper()) || win.FRulerEditing) return;
  setPersViewPos(r, win.geometry(), false);
  const bool hit = r.isInsideControlPoints(APos);
  // Redraws while a handle is under the pointer and once more after the pointer has left it, so
  // that the highlight disappears. FIsActiveRulerPoint holds the previous result for this; moves
  // away from the handles cost no redraw.
  if (hit || w.FRuler.FIsActiveRulerPoint) win.showRuler();
  w.FRuler.FIsActiveRulerPoint = hit;
}

// ---- Parallel ----

void parallelLDown(TDrawInput& w, TParallelData& r, TPoint APos) {
  if (!canUseRuler(w.window().Paper())) return;
  r.prepareRot();
  // parallelLUp lowers this bit again, on a release with or without movement.
  w.window().FDrawWindowState |= stateBit(stShowGlyph);
  w.window().FDrawWindowState &= ~stateBit(stFirst);
  w.FFigure.tmpFPos = w.FFigure.tmpFPos2 = paperPosOf(w, APos);
  w.FFirstPos = w.FLastpos = APos;
  w.window().FRulerEditing = true;
}

// Works on copies of the press and current view positions, so FFirstPos stays the fixed origin of
// the turn. As both points are in view coordinates, the view's rotation and horizontal flip go to
// rotRuler along with them.
void parallelTurn(TDrawInput& w, TParallelData& r, TPoint APos) {
  TPointF p0 = pointF(w.FFirstPos), p1 = pointF(APos);
  parallelCorrectPos(w, p0, p1);
  const TViewGeometry& g = w.window().geometry();
  r.rotRuler(p0, p1, g.FViewRad, g.FViewFlipHorizontal, constrainKey(w));
}

void parallelLHold(TDrawInput& w, TParallelData& r, TPoint APos) {
  if (!w.window().FRulerEditing) return;
  parallelTurn(w, r, APos);
  refresh(w);
  w.FLastpos = APos;
}

void parallelLUp(TDrawInput& w, TParallelData& r, TPoint APos) {
  TDrawWindow& win = w.window();
  if (win.FRulerEditing && !(APos == w.FFirstPos)) {
    // Turns once more for the release position, because the event records the angle found in the
    // temporary data, and the last hold may have seen another position.
    parallelTurn(w, r, APos);
    win.Paper()->eventParallelRulerEdit(rulerIndex(w), r.tmpData().angle, true);
    win.FRulerEditing = false;
    win.showRuler();
    win.setModified(true);
  }
  win.FRulerEditing = false;
  win.FDrawWindowState &= ~(stateBit(stShowGlyph) | stateBit(stDirty));
}

void parallelDblClk(TDrawInput& w, TParallelData& r) {
  TDrawWindow& win = w.window();
  // The angle is put to zero in the ruler and sent through the document event as well, which is
  // what records it. Only an accepted event marks the window modified.
  r.setAngle(0, true);
  if (win.Paper()->eventParallelRulerEdit(rulerIndex(w), 0, true)) win.setModified(true);
  win.FRulerEditing = false;
  win.showRuler();
}

// ---- Radial ----

void radiantLDown(TDrawInput& w, TRadiantData& r, TPoint APos) {
  if (!canUseRuler(w.window().Paper())) return;
  r.prepareMove();
  w.FFigure.tmpFPos = w.FFigure.tmpFPos2 = paperPosOf(w, APos);
  w.FFirstPos = w.FLastpos = APos;
  w.window().FRulerEditing = true;
  // The ruler moves to the pointer at the press itself, without waiting for a drag.
  r.move(w.FFigure.tmpFPos);
  refresh(w);
}

void radiantLHold(TDrawInput& w, TRadiantData& r, TPoint APos) {
  if (!w.window().FRulerEditing) return;
  w.FFigure.tmpFPos = paperPosOf(w, APos);
  r.move(w.FFigure.tmpFPos);
  refresh(w);
  w.FLastpos = APos;
}

// Records the absolute paper position instead of an offset, and makes no test for movement: the
// press has already moved the ruler, so a single click is a complete edit.
void radiantLUp(TDrawInput& w, TPoint APos) {
  TDrawWindow& win = w.window();
  if (!win.FRulerEditing) return;
  w.FFigure.tmpFPos = paperPosOf(w, APos);
  win.Paper()->eventRadiantRulerMove(rulerIndex(w), w.FFigure.tmpFPos, true);
  win.FRulerEditing = false;
  win.showRuler();
  win.setModified(true);
}

// ---- Concentric circles ----

void circleLDown(TDrawInput& w, TCircleRulerData& r, TPoint APos) {
  r.prepareEdit();
  w.FFigure.tmpFPos = w.FFigure.tmpFPos2 = paperPosOf(w, APos);
  w.FFirstPos = w.FLastpos = APos;
  w.window().FRulerEditing = true;
}

// tmpFPos remains the press position and tmpFPos2 follows the pointer, so the result is the total
// offset of the drag. Callers test it for zero after correctMoveVal, which may have altered it for
// the Shift key.
TPointF circleMove(TDrawInput& w, TCircleRulerData& r, TShiftState AShift, TPoint APos) {
  w.FFigure.tmpFPos2 = paperPosOf(w, APos);
  TPointF m{w.FFigure.tmpFPos2.x - w.FFigure.tmpFPos.x, w.FFigure.tmpFPos2.y - w.FFigure.tmpFPos.y};
  r.correctMoveVal(m, (AShift & ssShift) != 0);
  return m;
}

void circleLHold(TDrawInput& w, TCircleRulerData& r, TShiftState AShift, TPoint APos) {
  if (!w.window().FRulerEditing) return;
  const TPointF m = circleMove(w, r, AShift, APos);
  if (m.x == 0 && m.y == 0) return;
  r.move(m);
  w.FLastpos = APos;
  refresh(w);
}

void circleLUp(TDrawInput& w, TCircleRulerData& r, TShiftState AShift, TPoint APos) {
  TDrawWindow& win = w.window();
  if (win.FRulerEditing) {
    const TPointF m = circleMove(w, r, AShift, APos);
    if (m.x != 0 || m.y != 0) {
      // The event needs editCommand to know which part of the ruler the offset applies to. The
      // temporary data cannot stand in for it, as they hold only the preview.
      if (win.Paper()->eventCircleRulerEditMove(rulerIndex(w), r.editCommand(), m, true))
        win.setModified(true);
      win.FRulerEditing = false;
      refresh(w);
    }
  }
  win.FRulerEditing = false;
}

void circle_cursorHover(TDrawInput& w, TCircleRulerData& r, TPoint APos) {
  TDrawWindow& win = w.window();
  const TViewGeometry& g = win.geometry();
  // The view positions are renewed before the hit test, which compares them with the pointer in
  // view coordinates.
  setCircleRulerViewPos(r, g, win.FRulerEditing);
  const bool hit = r.isInsideControlPoints(APos, static_cast<Single>(g.FViewScale) / 36000.0f);
  if (hit || w.FRuler.FIsActiveRulerPoint) win.showRuler();
  w.FRuler.FIsActiveRulerPoint = hit;
  // The centre cursor needs both a hit and an active centre handle; a hit on another handle shows
  // the same cursor as no hit.
  w.setCursor(hit && r.data().ctrlCenter.isActive ? kCursorCircleCentre : kCursorCircleRuler);
}

}  // namespace

// Only APos1 is changed, with APos0 as the pivot. Equal points are left alone because they give no
// direction to step.
void parallelCorrectPos(TDrawInput& w, TPointF& APos0, TPointF& APos1) {
  if (!constrainKey(w) || APos1 == APos0) return;
  APos1 = stepLineAngle(APos0, APos1);
}

void rulerLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  // A pending object move is carried out before the ruler is looked up, even if no ruler turns out
  // to be visible.
  w.tools().dragMoveObjectExecute();
  TRulerData* r = visibleRuler(w);
  if (r == nullptr || APos == nullptr) return;
  if (isPers(*r))
    persLDown(w, static_cast<TPerspectiveData&>(*r), AShift, *APos);
  else if (r->rulerType() == typeRulerParallel)
    parallelLDown(w, static_cast<TParallelData&>(*r), *APos);
  else if (r->rulerType() == typeRulerRadiation)
    radiantLDown(w, static_cast<TRadiantData&>(*r), *APos);
  else if (r->rulerType() == typeRulerCircle)
    circleLDown(w, static_cast<TCircleRulerData&>(*r), *APos);
  // Raised for every visible ruler, also when the handler refused the press. FRulerEditing, not
  // this flag, tells the later events that a ruler edit is running.
  w.FDragging = true;
}

void rulerLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  stdMouseMove(w, AShift, APos);
  TRulerData* r = visibleRuler(w);
  // An event at the position last handled is dropped here, after stdMouseMove has already seen it.
  if (r == nullptr || APos == nullptr || *APos == w.FLastpos) return;
  if (isPers(*r))
    persLHold(w, static_cast<TPerspectiveData&>(*r), *APos);
  else if (r->rulerType() == typeRulerParallel)
    parallelLHold(w, static_cast<TParallelData&>(*r), *APos);
  else if (r->rulerType() == typeRulerRadiation)
    radiantLHold(w, static_cast<TRadiantData&>(*r), *APos);
  else if (r->rulerType() == typeRulerCircle)
    circleLHold(w, static_cast<TCircleRulerData&>(*r), AShift, *APos);
}

void rulerLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  w.FDragging = false;
  TRulerData* r = visibleRuler(w);
  // The ruler can be hidden or gone by the time of the release. The edit is then abandoned without
  // an event, and the flag must still come down, since pers_cursorHover returns early while it is
  // up.
  if (r == nullptr || APos == nullptr) {
    w.window().FRulerEditing = false;
    return;
  }
  if (isPers(*r))
    persLUp(w, static_cast<TPerspectiveData&>(*r), *APos);
  else if (r->rulerType() == typeRulerParallel)
    parallelLUp(w, static_cast<TParallelData&>(*r), *APos);
  else if (r->rulerType() == typeRulerRadiation)
    radiantLUp(w, *APos);
  else if (r->rulerType() == typeRulerCircle)
    circleLUp(w, static_cast<TCircleRulerData&>(*r), AShift, *APos);
  w.window().FRulerEditing = false;
}

void rulerDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  // With the grabber control showing, the double click only resets its scale to 1 and does not
  // reach the ruler.
  if (w.palette().grabberControlVisible()) {
    w.palette().setGrabberScale(1.0f);
    return;
  }
  TRulerData* r = visibleRuler(w);
  if (r == nullptr) {
    stdDblClk(w, AShift, APos);
    return;
  }
  // Radial and circle rulers have no double-click action and fall through.
  if (isPers(*r))
    persDblClk(w, static_cast<TPerspectiveData&>(*r), AShift);
  else if (r->rulerType() == typeRulerParallel)
    parallelDblClk(w, static_cast<TParallelData&>(*r));
}

void rulerMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  stdMouseMove(w, AShift, APos);
  TRulerData* r = visibleRuler(w);
  if (r == nullptr || APos == nullptr) return;
  // Only perspective and circle rulers have a hover hit test; the other kinds get just the
  // standard move.
  if (isPers(*r))
    pers_cursorHover(w, static_cast<TPerspectiveData&>(*r), *APos);
  else if (r->rulerType() == typeRulerCircle)
    circle_cursorHover(w, static_cast<TCircleRulerData&>(*r), *APos);
}

void rulerKeyDown(TDrawInput&, Word, Integer) {}

}  // namespace vg
