/*
 * Drives the selection and fill tools over one common press, hold and draw path, in which a shape
 * code picks the guide drawers and the selection call. The press starts a point list in FFigure,
 * holds rebuild or extend it, and selectExecute turns the end positions or the list into a
 * selection event. Moves of a selection or of layers stay pending in FMove, marked by
 * stMoveObject, until dragMoveObjectExecute commits them or dragMoveObjectCancel drops them. A new
 * press commits a pending move first, unless a multi-click selection is under way.
 */
#include "drawwindow/selectTools.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "drawwindow/dragTools.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/figureFills.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/windowAccess.h"
#include "layers/maskData.h"
#include "platform/platform.h"
#include "ui/windowFunctions.h"

namespace vg {

namespace {

// The system drag cursor among the program's cursor numbers.
constexpr Integer kSelectDragCursor = -12;

// One row per shape. multi goes into stMultiSelect, which keeps the figure alive between clicks,
// and closed into FIsClosedLine. The guide drawers read the point list, so they depend on the
// layout shapeLHold gives it for the same shape.
struct SShapeTools {
  bool multi, closed;
  void (*selectGuide)(TDrawInput&, TMTC&);
  void (*fillGuide)(TDrawInput&, TMTC&);
};

// Draws nothing until the list holds the four corners, so the fixed count of 4 does not run past
// the valid points.
void showFillGuideBox(TDrawInput& w, TMTC& AImage) {
  if (TDrawWindowAccess::posNum(w.window()) >= 4)
    drawGuideFilled(AImage, figurePoints(w).data(), 4);
}

// A single point has no area to fill and is drawn as an open guide instead.
void showFillGuidePolygon(TDrawInput& w, TMTC& AImage) {
  const Integer n = TDrawWindowAccess::posNum(w.window());
  if (n > 1)
    drawGuideFilled(AImage, figurePoints(w).data(), n);
  else if (n == 1)
    drawGuideOpen(AImage, figurePoints(w).data(), 1);
}

void showFillGuideEllipse(TDrawInput& w, TMTC& AImage) {
  const Integer n = TDrawWindowAccess::posNum(w.window());
  if (n > 2) drawGuideFilled(AImage, figurePoints(w).data(), n);
}

// Indexed by the shape code: 0 rectangle, 1 polygon, 2 ellipse, 3 lasso.
constexpr SShapeTools kShapeTools[4] = {
    {false, true, showGuideBox, showFillGuideBox},
    {true, true, showGuidePolygon, showFillGuidePolygon},
    {false, true, showGuideEllipse, showFillGuideEllipse},
    {false, false, showGuideOpen, showGuideOpen},
};

// The shape must be below 4 because it indexes kShapeTools and kExec without another check.
bool shapeOf(const TDrawInput& w, bool AFill, Byte& AShape) {
  const TToolSubKind k = w.GetToolSubMode();
  const bool ok = AFill ? toolSubKindToFillShape(AShape, k) : toolSubKindToSelectShape(AShape, k);
  return ok && AShape < 4;
}

bool shiftDown(const TDrawInput& w) { return w.keyDown(platform::kVkShift); }
// kVkMenu is the Alt key; the profile decides whether Control takes its place.
bool subtractKeyDown(TDrawInput& w) {
  return w.keyDown(w.profile().UseOldShortCut ? platform::kVkControl : platform::kVkMenu);
}

// False without a document as well, so select_cursorHover can use the document directly after this
// test.
bool hasSelectionImage(const TDrawInput& w) {
  const TPaper* p = w.window().Paper();
  return p != nullptr && p->hasActiveMaskImage();
}

// The press of both families; AFill: the fill tools' order and first position.
void shapeLDown(TDrawInput& w, const TPoint* APos, bool AFill) {
  if (APos == nullptr) return;
  // The order differs on purpose of the family: a fill press commits a pending move even during a
  // multi-click figure, while a selection press then leaves at once. In neither case does the
  // press start a second figure.
  if (AFill) {
    w.tools().dragMoveObjectExecute();
    if (inMultiSelect(w)) return;
    w.FIsSnapping = false;
  } else {
    if (inMultiSelect(w)) return;
    w.tools().dragMoveObjectExecute();
  }
  w.FFigure.FScrollPos = w.scrollPosition();
  Byte shape;
  if (!shapeOf(w, AFill, shape)) return;
  TPoint p = *APos;
  TInputFigureSpace space(w);
  // Grid snapping takes precedence, and ruler snapping is set up only without it. The list starts
  // at the snapped point in both families, but FFirstPos differs: if snapping takes x from 13 to
  // 10, a fill keeps 13 and a selection keeps 10.
  if (w.canSnapGrid()) {
    if (AFill) w.FFirstPos = p;
    snapViewPointToGrid(space, p);
    if (!AFill) w.FFirstPos = p;
  } else {
    if (w.canSnapRuler()) w.initRulerSnap();
    w.FFirstPos = p;
  }
  // A failure here leaves the multi-click bit, the closed flag and FDragging as they were.
  if (!beginPosList(w, p)) return;
  setWindowBit(w, stMultiSelect, kShapeTools[shape].multi);
  w.FFigure.FIsClosedLine = kShapeTools[shape].closed;
  setWindowBit(w, stFirst, false);
  // The lasso needs its first point in the list because holds append to it. The other shapes keep
  // the unsnapped press position in paper coordinates.
  if (shape == 3) {
    figurePosNum(w) = 1;
    figurePoints(w)[0] = p;
  } else {
    w.FFigure.tmpFPos = w.window().geometry().ViewPos2PaperPos(*APos, 0);
  }
  w.FDragging = true;
}

void shapeLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos, bool AFill) {
  if (APos == nullptr || *APos == w.FLastpos) return;
  stdMouseMove(w, AShift, APos);
  Byte shape;
  if (!shapeOf(w, AFill, shape)) return;
  // Growing the point list can throw, so running out of memory and other failures are caught here
  // and go to separate stop calls.
  try {
    TInputFigureSpace space(w);
    std::vector<TPoint>& list = figurePoints(w);
    Integer& n = figurePosNum(w);
    const bool aspect = AFill ? isFillAspectLock(w) : isSelectAspectLock(w);
    const bool centre = AFill ? isFillCenter(w) : isSelectCenter(w);
    if (shape == 1) {
      // The last entry is the loose corner that follows the pointer, corrected against the fixed
      // corner before it. With n = 3, entry 2 is replaced and entry 1 is the reference; n > 1
      // keeps both indexes valid.
      if (inMultiSelect(w) && n > 1) {
        TPoint q = *APos;
        correctLinePos(space, list[static_cast<std::size_t>(n - 2)], q);
        list[static_cast<std::size_t>(n - 1)] = q;
      }
    } else if (shape == 0) {
      const std::array<TPoint, 4> c = calcBoxCorners(space, w.FFirstPos, *APos, aspect, centre);
      // The list only grows here, so its size can exceed the number of corners. The count n, not
      // the size, says how many points are valid.
      if (list.size() < 5) list.resize(5);
      for (std::size_t i = 0; i < 4; ++i) list[i] = c[i];
      n = 4;
      w.FFigure.tmpFPos2 = w.window().geometry().ViewPos2PaperPos(c[2], 0);
    } else if (shape == 2) {
      n = makeEllipseGuide(space, w.FFirstPos, *APos, aspect, centre, list);
      if (list.size() < 4) list.resize(4);
    } else {
      appendLassoPoint(w, *APos);
    }
    w.FLastpos = *APos;
    requestGuideRepaint(w);
    w.setAutoScroll(true);
  } catch (const std::bad_alloc&) {
    w.stopOnOutOfMemory();
  } catch (...) {
    w.stopOnException();
  }
}

void shapeShow(TDrawInput& w, TMTC& AImage, bool AFill) {
  Byte shape;
  // An empty list returns before a drawer takes a pointer to its data.
  if (figurePoints(w).empty() || !shapeOf(w, AFill, shape)) return;
  const SShapeTools& t = kShapeTools[shape];
  (AFill ? t.fillGuide : t.selectGuide)(w, AImage);
}

void spanRects(sRect& r, const sRect& o) {
  r = {std::min(r.x0, o.x0), std::min(r.y0, o.y0), std::max(r.x1, o.x1), std::max(r.y1, o.y1)};
}

}  // namespace

// Once a selection exists, the constrain key no longer counts and only the profile setting locks
// the aspect. isSelectCenter treats its key the same way, while the two fill versions read the
// keys regardless of a selection.
bool isSelectAspectLock(TDrawInput& w) {
  return (!hasSelectionImage(w) && TInputFigureSpace(w).constrainKeyDown()) ||
         w.profile().selectAspectRock;
}
bool isSelectCenter(TDrawInput& w) {
  return (!hasSelectionImage(w) && TInputFigureSpace(w).centerKeyDown()) ||
         w.profile().selectCenter;
}
bool isFillAspectLock(TDrawInput& w) {
  return TInputFigureSpace(w).constrainKeyDown() || w.profile().fillAspectRock;
}
bool isFillCenter(TDrawInput& w) {
  return TInputFigureSpace(w).centerKeyDown() || w.profile().fillCenter;
}

void selectLDown(TDrawInput& w, TShiftState, const TPoint* APos) { shapeLDown(w, APos, false); }
void fillLDown(TDrawInput& w, TShiftState, const TPoint* APos) { shapeLDown(w, APos, true); }
void selectLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  shapeLHold(w, AShift, APos, false);
}
void fillLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  shapeLHold(w, AShift, APos, true);
}

void selectMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  // Between the clicks of a multi-click figure the pointer moves with no button down, so these
  // moves go to the hold handler to keep the loose corner following.
  if (inMultiSelect(w)) {
    selectLHold(w, AShift, APos);
    return;
  }
  stdMouseMove(w, AShift, APos);
  if (APos != nullptr) select_cursorHover(w, *APos);
}

void fillMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (inMultiSelect(w))
    fillLHold(w, AShift, APos);
  else
    stdMouseMove(w, AShift, APos);
}

void selectLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (APos == nullptr) return;
  TDrawWindow& win = w.window();
  win.restoreSmoothZoom();
  TPaper* p = win.Paper();
  // A click without a drag drops the selection, but only outside it (mask value below 128) and
  // with neither Shift nor the subtract key down. A click where the mask is 200 keeps it.
  // figureLUp runs afterwards in either case.
  if (p != nullptr && !windowBit(w, stDirty) && *APos == w.FFirstPos) {
    const Integer level = win.GetImageIndex();
    const TPoint q = win.geometry().ViewPos2PaperPosFloor(*APos, level);
    if (p->getViewMaskValue(q, level) < 128 && !shiftDown(w) && !subtractKeyDown(w))
      p->eventSelectDelete(p->FlowImage(), p->ActiveLayer(), true);
  }
  figureLUp(w, AShift, APos);
}

void selectKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData) {
  // While a button is down or a multi-click figure is open, the keys belong to the figure and must
  // not start a move.
  if (windowBit(w, stLBtn) || windowBit(w, stRBtn) || windowBit(w, stMBtn) || inMultiSelect(w)) {
    figureKeyDown(w, AVKey, AKeyData);
    return;
  }
  TPoint d;
  if (!ui::arrowKeyToOffset(AVKey, &d)) return;
  // Shift makes the step ten times longer: (-1, 0) becomes (-10, 0).
  if (shiftDown(w)) d = {d.x * 10, d.y * 10};
  // The first arrow key starts a pending move and needs a selection; later ones find stMoveObject
  // set and add to that move.
  if (!windowBit(w, stMoveObject)) {
    if (!hasSelectionImage(w)) return;
    beginMoveSelect(w);
    nudgeSelection(w, d.x, d.y);
    TDrawWindowAccess::palette(w.window()).setDragObjectMode(true);
    return;
  }
  switch (w.FMove.FDragObjectType) {
    case DRAGMODE_MOVE_SELECT:
      nudgeSelection(w, d.x, d.y);
      break;
    // A pending layer move is committed by the arrow key, and the key itself shifts nothing.
    case DRAGMODE_MOVE_LAYER:
    case DRAGMODE_MOVE_LAYERSELECT:
      w.tools().dragMoveObjectExecute();
      break;
    default:
      break;
  }
}

void selectShow(TDrawInput& w, TMTC& AImage) { shapeShow(w, AImage, false); }
void fillShow(TDrawInput& w, TMTC& AImage) { shapeShow(w, AImage, true); }

bool selectExecute(TDrawInput& w, const TPoint* A, const TPoint* B) {
  Byte shape;
  if (!shapeOf(w, false, shape)) return false;
  using TExec = bool (*)(TDrawInput&, const TPoint*, const TPoint*);
  // Indexed by the shape code; the lasso shares the polygon call.
  static constexpr TExec kExec[4] = {selectExecRect, selectExecPolygon, selectExecEllipse,
                                     selectExecPolygon};
  TExec exec = kExec[shape];
  // With ruler snapping the rectangle goes out as the polygon from buildFillPolygon, not as an
  // upright box spanned by two positions.
  if (shape == 0 && w.canSnapRuler()) exec = selectExecPolygon;
  if (TPaper* p = w.window().Paper()) p->syncStroke();
  const bool done = exec(w, A, B);
  if (done) w.window().setModified(true);
  return done;
}

bool selectExecRect(TDrawInput& w, const TPoint* A, const TPoint* B) {
  TPaper* paper = w.window().Paper();
  if (paper == nullptr || A == nullptr || B == nullptr || A->x == B->x || A->y == B->y)
    return false;
  const TPointF a = ViewPos2LayerPos(w, *A), b = ViewPos2LayerPos(w, *B);
  // The start is rounded away from the end, so the pixel under the press is included. Dragging x
  // from 10.6 to 20.4 gives 10 and 20; dragging back from 20.4 to 10.6 gives 21 and 11.
  TPointF P0{a.x <= b.x ? std::trunc(a.x) : std::ceil(a.x),
             a.y <= b.y ? std::trunc(a.y) : std::ceil(a.y)};
  TPointF P1{std::nearbyint(b.x), std::nearbyint(b.y)};
  if (w.canSnapGrid()) {
    snapPointToGrid(P0, true, w.gridSnapView());
    snapPointToGrid(P1, true, w.gridSnapView());
  }
  // C keeps the start before the larger edge is lowered by one, which turns the edges into
  // inclusive pixels: 10 and 20 become 10 to 19, and 21 and 11 become 11 to 20.
  const TPointF C = P0;
  (P0.x > P1.x ? P0.x : P1.x) -= 1;
  (P0.y > P1.y ? P0.y : P1.y) -= 1;
  if (isSelectAspectLock(w)) constrainSquare(P0, P1);
  // Mirrors the end around C, with one more pixel off because the end is already inclusive. With C
  // at 50 and the end at 59 the start becomes 40, ten pixels on each side.
  if (isSelectCenter(w)) P0 = {C.x - (P1.x - C.x) - 1, C.y - (P1.y - C.y) - 1};
  return paper->eventSelectRect(paper->FlowImage(), paper->ActiveLayer(), P0, P1,
                                paper->getMaskAddType(), true);
}

bool selectExecEllipse(TDrawInput& w, const TPoint* A, const TPoint* B) {
  TPaper* paper = w.window().Paper();
  if (paper == nullptr || A == nullptr || B == nullptr || *A == *B) return false;
  const TPointF a = ViewPos2LayerPos(w, *A), b = ViewPos2LayerPos(w, *B);
  // With the default rounding mode nearbyint takes halves to the even number, so 2.5 gives 2 and
  // 3.5 gives 4.
  TPointF P0{std::nearbyint(a.x), std::nearbyint(a.y)};
  TPointF P1{std::nearbyint(b.x), std::nearbyint(b.y)};
  const TPointF C = P0;
  if (isSelectAspectLock(w)) constrainSquare(P0, P1);
  // No extra pixel is taken off here, unlike in selectExecRect, because x is lowered only later: C
  // at 50 and an end at 60 give 40 and 60, then 40 to 59.
  if (isSelectCenter(w)) P0 = {C.x - (P1.x - C.x), C.y - (P1.y - C.y)};
  if (w.canSnapGrid()) {
    snapPointToGrid(P0, true, w.gridSnapView());
    snapPointToGrid(P1, true, w.gridSnapView());
  }
  (P0.x > P1.x ? P0.x : P1.x) -= 1;
  P0.y -= 1;
  P1.y -= 1;
  return paper->eventSelectEllipse(paper->FlowImage(), paper->ActiveLayer(), 1, P0, P1,
                                   paper->getMaskAddType(), w.profile().selectAntiAlias, true);
}

// The first position is ignored: the outline comes from buildFillPolygon, which gets only the end
// position. If it fails, no event is sent.
bool selectExecPolygon(TDrawInput& w, const TPoint*, const TPoint* B) {
  TPaper* paper = w.window().Paper();
  if (paper == nullptr || B == nullptr) return false;
  std::vector<TPointF> list;
  if (!buildFillPolygon(w, list, *B)) return false;
  return paper->eventSelectPolygon(paper->FlowImage(), paper->ActiveLayer(), list.data(),
                                   static_cast<Integer>(list.size()), paper->getMaskAddType(),
                                   w.profile().selectAntiAlias, true);
}

void select_cursorHover(TDrawInput& w, TPoint APos) {
  eSYSMODE m;
  Byte s;
  Byte shape;
  if (w.checkSysMode(m, s, false) || !shapeOf(w, false, shape)) return;
  if (!hasSelectionImage(w)) {
    w.setCursor(5);
    return;
  }
  Integer c = 5;
  // The modifier keys win over the drag cursor: subtract gives 7, subtract with Shift 8, Shift
  // alone 6.
  if (subtractKeyDown(w)) {
    c = shiftDown(w) ? 8 : 7;
  } else if (shiftDown(w)) {
    c = 6;
  } else {
    TDrawWindow& win = w.window();
    const Integer level = win.GetImageIndex();
    const TPoint q = win.geometry().ViewPos2PaperPosFloor(APos, level);
    // The same threshold as in selectLUp, so where the drag cursor shows, a plain click does not
    // drop the selection.
    if (win.Paper()->getViewMaskValue(q, level) >= 128) c = kSelectDragCursor;
  }
  // The alternative cursors lie 29 numbers higher, so 7 becomes 36. The negative system cursor is
  // left out of the shift.
  if (c > 0 && w.profile().OtherToolCursor != 0) c += 29;
  w.setCursor(c);
}

void nudgeSelection(TDrawInput& w, Integer dx, Integer dy) {
  TDrawWindow& win = w.window();
  TPaper* p = win.Paper();
  if (p == nullptr) return;
  SPendingMove& mv = w.FMove;
  if (p->eventMoveActiveMask({dx, dy}, false)) {
    // r starts as the old rectangle and is widened to cover the new one too, so the place just
    // left is refreshed as well. Moving {10, 10, 30, 30} by dx = 5 updates {10, 10, 35, 30}.
    sRect r = mv.FDragObjectRect;
    mv.FDragObjectRect = {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
    spanRects(r, mv.FDragObjectRect);
    const sBox vb = win.geometry().PaperBox2ViewBox({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}, 0);
    w.UpdateAnts(&vb);
    TDrawWindowAccess::Repaint(win);
  }
  // The offsets add up over the nudges; dragMoveObjectExecute later passes the sum to the mover
  // for the drag type.
  mv.FDragMoveObjectOffsetX += dx;
  mv.FDragMoveObjectOffsetY += dy;
}

void dragMoveObjectExecute(TDrawInput& w) {
  // stEventExecute stops a nested call from committing the same move twice while the first is
  // still running.
  if (!windowBit(w, stMoveObject) || windowBit(w, stEventExecute)) return;
  TDrawWindow& win = w.window();
  setWindowBit(w, stEventExecute, true);
  win.StopMergeThread();
  SPendingMove& mv = w.FMove;
  const TPoint d{mv.FDragMoveObjectOffsetX, mv.FDragMoveObjectOffsetY};
  if (win.Paper() != nullptr) {
    switch (mv.FDragObjectType) {
      case DRAGMODE_MOVE_LAYER:
        drag_exeMoveLayer(w, d.x, d.y, false);
        break;
      case DRAGMODE_MOVE_LAYER_SELECTAREA:
        drag_exeMoveLayerSelectArea(w);
        break;
      case DRAGMODE_MOVE_SELECT:
        drag_exeMoveSelect(w, d);
        break;
      case DRAGMODE_MOVE_LAYERSELECT:
        drag_exeMoveLayerSelect(w, d);
        break;
      default:
        break;
    }
  }
  // The pending state is cleared even without a document. Both bits are down before the views are
  // updated, so a call back into this function from there returns at its first test.
  mv.FLayerPosList.clear();
  mv.FDragMoveObjectOffsetX = mv.FDragMoveObjectOffsetY = 0;
  setWindowBit(w, stMoveObject, false);
  setWindowBit(w, stEventExecute, false);
  w.palette().UpdateLayerView();
  w.palette().UpdateMaskView();
  TDrawWindowAccess::palette(win).setDragObjectMode(false);
}

void dragMoveObjectCancel(TDrawInput& w) {
  restoreLayerMoveList(w);
  // A lifted area that never moved is dropped with its mover (the document would otherwise
  // keep it and refuse the next start).
  TPaper* p = w.window().Paper();
  // The drag type is tested together with stMoveObject, so this must run before that bit is
  // cleared below.
  if (windowBit(w, stMoveObject) && w.FMove.FDragObjectType == DRAGMODE_MOVE_LAYER_SELECTAREA &&
      p != nullptr)
    p->cancelMoveLayerSelectArea();
  w.FMove.FDragMoveObjectOffsetX = w.FMove.FDragMoveObjectOffsetY = 0;
  setWindowBit(w, stMoveObject, false);
}

}  // namespace vg
