// The pointer on the free transform's markers: press, drag, release and hover, and the cursor
// of each command and direction.
#include <cmath>
#include <new>

#include "document/paper.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/transformOptions.h"
#include "drawwindow/transformTool.h"
#include "drawwindow/windowAccess.h"
#include "platform/platform.h"
#include "transform/paperTransform.h"
#include "transform/selectTransform.h"

namespace vg {

namespace {

constexpr Integer kPointerCursorMove = 39, kPointerCursorAnchor = 52, kPointerCursorSkew = 53;
constexpr Integer kPointerCursorArrow = 0;
constexpr Single kPointerHitPixels = 10.0f;
constexpr Single kPointerRadToDeg = 57.29577951308232f;
constexpr Integer kPointerStatusPanel = 3;

// Eight sectors of 45 degrees, the first centred on 0: the rotate cursors 44 .. 51 in turn; the
// scale cursors 40 .. 43 repeat after half a turn.
// clang-format off
constexpr Integer kRotateSectorCursor[8] = {44, 45, 46, 47, 48, 49, 50, 51};
constexpr Integer kScaleSectorCursor[8]  = {40, 41, 42, 43, 40, 41, 42, 43};
// clang-format on

Integer pointerSector(Single ADegrees) {
  // Casting a NaN or an infinity to an integer is undefined, so such angles take sector 0.
  if (!std::isfinite(ADegrees)) return 0;
  Single a = std::fmod(ADegrees, 360.0f);
  // fmod keeps the sign of its argument: -30 stays -30 and becomes 330 here.
  if (a < 0) a += 360.0f;
  // The added half sector centres each one on its direction: 30 gives 52.5 / 45, sector 1, while
  // 350 gives 372.5 / 45, sector 8, which wraps to 0.
  const Integer s = static_cast<Integer>((a + 22.5f) / 45.0f);
  return s >= 8 ? 0 : s;
}

TSelectTransform* pointerTransformer(const TDrawInput& w) {
  const TPaper* p = w.window().Paper();
  return p != nullptr ? p->FreeTransformer() : nullptr;
}

// Dividing by the zoom level keeps the reach at 10 view pixels: at level 2 it is 5 paper units.
Single pointerHitDistance(const TDrawInput& w) {
  return kPointerHitPixels / w.window().geometry().GetZoomLevel();
}

// The marker across the frame from a corner or an edge marker.
bool pointerSymmetric(eMarkerType AMarker, eMarkerType& AOther) {
  switch (AMarker) {
    case mtTopLeft:
      AOther = mtBottomRight;
      return true;
    case mtTopRight:
      AOther = mtBottomLeft;
      return true;
    case mtBottomRight:
      AOther = mtTopLeft;
      return true;
    case mtBottomLeft:
      AOther = mtTopRight;
      return true;
    case mtTop:
      AOther = mtBottom;
      return true;
    case mtRight:
      AOther = mtLeft;
      return true;
    case mtBottom:
      AOther = mtTop;
      return true;
    case mtLeft:
      AOther = mtRight;
      return true;
    default:
      // AOther is left unset here, so a caller must test the result before reading it.
      return false;
  }
}

void pointerStatus(TDrawInput& w, const TSelectTransform& t) {
  TDrawWindowAccess::mainWindow(w.window())
      .outputStatusText(kPointerStatusPanel,
                        t.transformPointsIsConvex() ? "" : "凹みのある形には変形できません。");
}

}  // namespace

// The keys combine as bits, Alt 1, Ctrl 2 and Shift 4, so Shift with Alt gives 5. The key handlers
// in the transform tool use the same packing.
eCommandShiftType transformShiftType(bool AShift, bool ACtrl, bool AAlt) {
  return static_cast<eCommandShiftType>((AAlt ? 1 : 0) | (ACtrl ? 2 : 0) | (AShift ? 4 : 0));
}

Integer transformScaleCursor(Single ADegrees) {
  return kScaleSectorCursor[pointerSector(ADegrees)];
}

Integer transformRotateCursor(Single ADegrees) {
  return kRotateSectorCursor[pointerSector(ADegrees)];
}

void dragLDown_transform(TDrawInput& w, TShiftState AShift, TPoint APos) {
  TSelectTransform* t = pointerTransformer(w);
  if (t == nullptr) return;
  TDrawWindow& win = w.window();
  // dragLHold_transform works only while this flag is set, so without a merge thread a press
  // starts a drag whose holds do nothing.
  if (win.mergeThread() != nullptr) win.mergeThread()->SetFreeTransformDrag(true);
  w.FFigure.FScrollPos = w.scrollPosition();
  w.FFirstPos = APos;
  doTransformDragStart(
      *win.Paper(), paperPosOf(w, APos), pointerHitDistance(w),
      transformShiftType((AShift & ssShift) != 0, (AShift & ssCtrl) != 0, (AShift & ssAlt) != 0));
  win.StopMergeThread();
  setTransformCursor(w, APos);
  setWindowBit(w, stFirst, false);
}

// Repeated calls at an unchanged position cost nothing, because FLastpos is stored once a step's
// transform and read-outs are done.
void dragLHold_transform(TDrawInput& w, TPoint APos) {
  TSelectTransform* t = pointerTransformer(w);
  TDrawWindow& win = w.window();
  if (t == nullptr || APos == w.FLastpos || win.mergeThread() == nullptr ||
      !win.mergeThread()->FreeTransformDrag())
    return;
  try {
    TPaper& p = *win.Paper();
    doTransformDrag(p, paperPosOf(w, APos));
    ITransformOptions& o = w.transformOptions();
    const TPointF a = t->getViewMarkerPoint(mtAnchor);
    o.setTransDat(a.x, a.y);
    o.setTransScale(t->scaleW(), t->scaleH());
    o.setTransAngle(t->lastOptAngle() * kPointerRadToDeg);
    w.FLastpos = APos;
    const sRect r = p.LastUpdateRect();
    // Moving the anchor changes no pixels, so a repaint of the view is enough and no merge pass is
    // started.
    if (t->transformCommand() == tcAnchor) {
      TDrawWindowAccess::Repaint(win);
    } else if (isTransformImage(p)) {
      win.StartMergeThread(&r, false, false);
    } else if (isTransformSelection(p)) {
      t->SnapViewPoints();
      // The rectangle holds two corners while the box wants a corner and a size: 10, 20, 110, 70
      // becomes 10, 20, 100, 50. Only the ants inside that part are updated.
      const sBox vb = win.geometry().PaperBox2ViewBox({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}, 0);
      w.UpdateAnts(&vb);
      TDrawWindowAccess::Repaint(win);
    }
    pointerStatus(w, *t);
    setTransformCursor(w, APos);
  } catch (const std::bad_alloc&) {
    // Nothing thrown by a drag step leaves this handler; running out of memory is reported apart
    // from other failures.
    w.stopOnOutOfMemory();
  } catch (...) {
    w.stopOnException();
  }
}

bool dragLUp_transform(TDrawInput& w, TPoint APos) {
  (void)APos;
  // The button bit is cleared before the checks below, so it goes down even when the transform has
  // ended during the press.
  setWindowBit(w, stLBtn, false);
  TSelectTransform* t = pointerTransformer(w);
  if (t == nullptr) return false;
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  // The pass of the drag's last step is withdrawn and waited for without serving events: a
  // close or another press cannot run inside the release.
  if (t->transformCommand() != tcAnchor) win.StopMergeThread();
  const bool image = isTransformImage(p), selection = isTransformSelection(p);
  if (image || selection) {
    doTransformDragEnd(p);
    if (image) {
      // The released points are the ones shown and tested from now on (the merge pass would
      // take them too, later).
      t->SnapViewPoints();
      // The drag flag is lowered before the pass below starts, so that pass runs as one outside a
      // drag.
      if (win.mergeThread() != nullptr) win.mergeThread()->SetFreeTransformDrag(false);
      const sRect r = p.LastUpdateRect();
      win.StartMergeThread(&r, true, false);
    } else {
      t->SnapViewPoints();
      w.UpdateAnts(nullptr);
      TDrawWindowAccess::Repaint(win);
    }
    pointerStatus(w, *t);
  }
  setWindowBit(w, stFirst, false);
  // The document changes only when the transform is applied.
  return false;
}

void dragMouseMove_transform(TDrawInput& w, TPoint APos) {
  if (w.keyDown(platform::kVkSpace)) return;
  drag_hitTransformMarker(w, APos);
}

void drag_hitTransformMarker(TDrawInput& w, TPoint APos) {
  TSelectTransform* t = pointerTransformer(w);
  // While a hooked system mode is on, hovering leaves the marker and the cursor alone unless the
  // middle button bit is set.
  if (t == nullptr || (windowBit(w, stHookSysMode) && !windowBit(w, stMBtn))) return;
  // The marker is looked up first because the scale cursors read it back through markerTypeNow.
  t->setMarkerTypeInPos(paperPosOf(w, APos), pointerHitDistance(w));
  setTransformCursor(w, APos);
}

void setTransformCursor(TDrawInput& w, TPoint APos) {
  const TSelectTransform* t = pointerTransformer(w);
  if (t == nullptr) return;
  // During a press the command already in force decides the cursor; on hover it is worked out from
  // the modifier keys held now.
  const eTransformCommand c =
      windowBit(w, stLBtn) ? t->transformCommand()
                           : t->GetTransformCommand(transformShiftType(
                                 w.keyDown(platform::kVkShift), w.keyDown(platform::kVkControl),
                                 w.keyDown(platform::kVkMenu)));
  switch (c) {
    case tcMove:
    case tcMoveOneSide:
      w.setCursor(kPointerCursorMove);
      break;
    case tcAnchor:
      w.setCursor(kPointerCursorAnchor);
      break;
    case tcScale:
    case tcScaleProportionally:
    case tcScaleAnchor:
    case tcScaleAnchorProportionally: {
      eMarkerType other;
      Single a = 0;
      // The move across the frame gives the scale direction. Without an opposite marker or a
      // usable angle the previous cursor stays.
      if (!pointerSymmetric(t->markerTypeNow(), other) ||
          !t->getCurAngle(t->markerTypeNow(), other, a))
        return;
      // The angle is measured on the paper, so the view's rotation is added to match the screen:
      // 30 on the paper in a view turned by 20 gives 50, sector 1 and cursor 41.
      w.setCursor(transformScaleCursor(a * kPointerRadToDeg + w.window().geometry().FViewDegree));
      break;
    }
    case tcRotate: {
      const TPointF anchor =
          w.window().geometry().PaperPos2ViewPos(t->getViewMarkerPoint(mtAnchor), 0);
      // Client y grows downwards, so the sign is turned to make angles run counterclockwise. A
      // pointer straight above the anchor gives 90, sector 2 and cursor 46. Both points are in
      // view coordinates, so the view's rotation is not added again.
      const Single a = -std::atan2(static_cast<Single>(APos.y) - anchor.y,
                                   static_cast<Single>(APos.x) - anchor.x) *
                       kPointerRadToDeg;
      w.setCursor(transformRotateCursor(a));
      break;
    }
    case tcDoNothing:
      w.setCursor(kPointerCursorArrow);
      break;
    default:
      // The range test relies on the skew and distort commands standing together in the enum, from
      // tcSkew to tcDistortAnchor. A command outside it leaves the cursor unchanged.
      if (c >= tcSkew && c <= tcDistortAnchor) w.setCursor(kPointerCursorSkew);
      break;
  }
}

}  // namespace vg
