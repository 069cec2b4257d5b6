/*
 * Runs the drag tools of the drawing window: moving layers, the selection or both, drawing out a
 * gradient or a crop box, and passing transform drags on to the tools object. A press opens or
 * continues a pending move, kept in w.FMove and flagged by stMoveObject; holds preview it, and
 * each release or arrow key adds its step to the running offset. The drag_exe functions later
 * carry the pending move out. Gradient and crop are applied at the release itself. FDrag.FCanDrag,
 * decided by the press, gates hold and release, and isDragMode guarantees the paper that the
 * handlers dereference.
 */
#include "drawwindow/dragTools.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <vector>

#include "document/paper.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/figureFills.h"
#include "drawwindow/figureGeometry.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/selectTools.h"
#include "drawwindow/windowAccess.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "platform/platform.h"
#include "ui/windowFunctions.h"

namespace vg {

namespace {

// The "no" cursor doubles as state: dragMouseMove sets it where a drag may not start, and
// dragLDown refuses the press while it is showing.
constexpr Integer kDragCursorMove = 26, kDragCursorArea = 55, kDragCursorNo = 56;
constexpr const char* kDragNeedImageText = "移動するには選択範囲内に画像が必要です";
constexpr const char* kDragMoveFailedText = "レイヤー移動に失敗しました";
constexpr Integer kDragStatusPanel = 3;

sRect dragShifted(const sRect& r, Integer dx, Integer dy) {
  return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

// An empty rectangle is not skipped: {10, 10, 20, 20} joined with {0, 0, 0, 0} gives {0, 0, 20,
// 20}.
sRect dragUnion(const sRect& a, const sRect& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

sBox dragViewBox(TDrawWindow& win, const sRect& r) {
  return win.geometry().PaperBox2ViewBox({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}, 0);
}

void dragInfo(TDrawInput& w, Integer x, Integer y, TInfomationUpdateOption AOption) {
  w.palette().showInfomation(static_cast<Single>(x), static_cast<Single>(y), AOption);
}

void dragInfoOffset(TDrawInput& w) {
  dragInfo(w, w.FMove.FDragMoveObjectOffsetX, w.FMove.FDragMoveObjectOffsetY, iuoOffsetUV);
}

void dragObjectModeOn(TDrawInput& w) {
  TDrawWindowAccess::palette(w.window()).setDragObjectMode(true);
}

bool dragHasSelectionImage(const TDrawInput& w) {
  const TPaper* p = w.window().Paper();
  return p != nullptr && p->hasActiveMaskImage();
}

bool dragPending(const TDrawInput& w) { return windowBit(w, stMoveObject); }
// FDragObjectType has a meaning only while stMoveObject is set, so the two are tested together.
bool dragPendingKind(const TDrawInput& w, eDRAGMODE AKind) {
  return dragPending(w) && w.FMove.FDragObjectType == AKind;
}

TPoint dragPaperPoint(TDrawInput& w, TPoint APos) {
  return w.window().geometry().ViewPos2PaperPosFloor(APos, 0);
}

// The selection's value under a client position at the shown level.
Integer dragSelectionValue(TDrawInput& w, TPoint APos) {
  // The position is converted at the same level the mask is read from; mixing levels would look up
  // the wrong pixel.
  TDrawWindow& win = w.window();
  const Integer level = win.GetImageIndex();
  return win.Paper()->getViewMaskValue(win.geometry().ViewPos2PaperPosFloor(APos, level), level);
}

// The counterpart of dragPlaceLayer: the kind of origin recorded here must be the kind written
// back there, text box origin for text layers and ViewPos for the others.
TPoint dragLayerOrigin(const CLayerData& ld) {
  return ld.isTextLayer() ? ld.textBoxOrg() : ld.ViewPos();
}

// Puts one listed layer at the total offset: its image (unless only its mask moves) and its
// mask (unless only its image moves), as asked.
void dragPlaceLayer(TPaper& p, const SLayerMoveInfo& e, TPoint ATotal, bool AImage, bool AMask) {
  // Positions are computed from the recorded start, not from where the layer is now, so repeated
  // calls do not add up and a total of {0, 0} puts the layer back.
  CLayerData* ld = p.getLayer(e.idx);
  if (ld == nullptr) return;
  if (AImage && e.target != mtLayerMask) {
    // The signs differ because a text box origin moves with the layer while a view position runs
    // against it. For a total of (5, 0), a text origin of (20, 10) becomes (25, 10) and a view
    // position of (0, 0) becomes (-5, 0).
    if (ld->isTextLayer())
      ld->setTextBoxOrg({e.viewPos.x + ATotal.x, e.viewPos.y + ATotal.y});
    else
      ld->setViewPos({e.viewPos.x - ATotal.x, e.viewPos.y - ATotal.y});
  }
  if (AMask && e.target != mtLayerImage && ld->HasLayerMask())
    ld->setMaskViewPos({e.maskViewPos.x - ATotal.x, e.maskViewPos.y - ATotal.y});
}

void dragPlaceLayers(TDrawInput& w, TPoint ATotal, bool AImage, bool AMask) {
  TDrawWindow& win = w.window();
  // One lock spans the whole list, so no other holder of the edit lock finds some layers moved and
  // others not.
  auto lock = win.editLock();
  for (const SLayerMoveInfo& e : w.FMove.FLayerPosList)
    dragPlaceLayer(*win.Paper(), e, ATotal, AImage, AMask);
}

sRect dragLayerRect(TPaper& p) {
  sRect r{};
  // The rectangle is reset on failure, so a partly written result is not used.
  if (!p.calcMoveLayerRect(p.ActiveLayer(), &r)) r = {};
  return r;
}

// The topmost layer with a pixel under the press made active (the click-select of the move
// tools); false over transparency everywhere.
bool dragClickSelect(TDrawInput& w, TPoint APos) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  const TPoint q = dragPaperPoint(w, APos);
  const Integer idx = p.getTopLevelLayerIndex(q.x, q.y);
  if (idx < 0) return false;
  if (idx != p.ActiveLayer()) {
    // A pending move belongs to the layers listed when it began, so it is carried out before
    // another layer becomes active.
    w.tools().dragMoveObjectExecute();
    p.EventLayerActive(p.FlowImage(), idx, emLayerImage);
    w.palette().UpdateLayerView();
  }
  return true;
}

// The modifier that frees a drag from its usual rule: Shift with the old shortcuts, otherwise Alt.
// The gradient release takes it as "set only", the crop release as permission to leave the paper.
bool dragFreeKey(TDrawInput& w, TShiftState AShift) {
  return w.profile().UseOldShortCut ? (AShift & ssShift) != 0 : (AShift & ssAlt) != 0;
}

void dragLHold_moveLayer(TDrawInput& w, TPoint APos, bool ALock) {
  TPoint p = APos;
  calcViewBound(w, p, true);
  Integer dx = 0, dy = 0;
  // dx and dy count from the press, not from the last hold; a movement that rounds to no paper
  // pixel is not previewed.
  if (!viewDeltaToPaper(w, p, dx, dy)) return;
  if (ALock) dragAxisLock(dx, dy);
  moveLayerView(w, p, dx, dy);
}

void dragLHold_moveSelect(TDrawInput& w, TPoint APos, bool ALock) {
  // A combined move that began without a selection image is pending as a plain layer move, so
  // there is no outline to shift.
  if (dragPendingKind(w, DRAGMODE_MOVE_LAYER)) return;
  calcViewBound(w, APos, true);
  Integer dx = 0, dy = 0;
  // The result is ignored on purpose: with a delta of zero the outline still has to be drawn back
  // at its starting place.
  viewDeltaToPaper(w, APos, dx, dy);
  if (ALock) dragAxisLock(dx, dy);
  w.UpdateAnts(nullptr, -dx, -dy);
  TDrawWindowAccess::Repaint(w.window());
  w.FLastpos = APos;
  setWindowBit(w, stDirty, true);
  // Shows the offset of the earlier drags plus the current one, while FMove itself stays unchanged
  // until the release.
  dragInfo(w, dx + w.FMove.FDragMoveObjectOffsetX, dy + w.FMove.FDragMoveObjectOffsetY,
           iuoOffsetUV);
}

// The releases answer whether the document changed.
bool dragLUp_moveLayer(TDrawInput& w, TPoint APos, bool ALock) {
  TPoint p = APos;
  calcViewBound(w, p, true);
  Integer dx = 0, dy = 0;
  if (!viewDeltaToPaper(w, p, dx, dy)) return false;
  if (ALock) dragAxisLock(dx, dy);
  w.FLastpos = APos;
  // Adds the step to the pending offset and places the layers; the move stays open, so another
  // drag or an arrow key can continue it.
  moveLayerBy(w, dx, dy);
  dragObjectModeOn(w);
  return dx != 0 || dy != 0;
}

bool dragLUp_moveSelect(TDrawInput& w, TPoint APos, bool ALock) {
  TDrawWindow& win = w.window();
  TPoint p = APos;
  calcViewBound(w, p, true);
  Integer dx = 0, dy = 0;
  viewDeltaToPaper(w, p, dx, dy);
  if (ALock) dragAxisLock(dx, dy);
  SPendingMove& mv = w.FMove;
  // The old and the new place are joined before FDragObjectRect is overwritten, so the outline
  // update covers both.
  const sRect moved = dragShifted(mv.FDragObjectRect, dx, dy);
  const sRect r = dragUnion(moved, mv.FDragObjectRect);
  mv.FDragObjectRect = moved;
  if (win.Paper()->eventMoveActiveMask({dx, dy}, false)) {
    const sBox vb = dragViewBox(win, r);
    w.UpdateAnts(&vb);
  }
  TDrawWindowAccess::Repaint(win);
  // Successive drags add up: steps of (5, 0) and (3, 2) leave a pending offset of (8, 2).
  mv.FDragMoveObjectOffsetX += dx;
  mv.FDragMoveObjectOffsetY += dy;
  dragInfoOffset(w);
  dragObjectModeOn(w);
  return dx != 0 || dy != 0;
}

bool dragLUp_moveLayerSelect(TDrawInput& w, TPoint APos, bool ALock) {
  TPoint p = APos;
  calcViewBound(w, p, true);
  Integer dx = 0, dy = 0;
  viewDeltaToPaper(w, p, dx, dy);
  if (ALock) dragAxisLock(dx, dy);
  w.FLastpos = APos;
  moveLayerSelectBy(w, dx, dy);
  dragObjectModeOn(w);
  return dx != 0 || dy != 0;
}

void dragCommonTail(TDrawInput& w, TShiftState AShift, TPoint APos) {
  stdMouseMove(w, AShift, &APos);
  // The difference from tmpPos, which the press stored, is what the palette shows as the size of
  // the drag.
  w.FDrag.tmpPos2 = dragPaperPoint(w, APos);
  dragInfo(w, w.FDrag.tmpPos2.x - w.FDrag.tmpPos.x, w.FDrag.tmpPos2.y - w.FDrag.tmpPos.y,
           iuoSelectEnd);
  w.setAutoScroll(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Modes and geometry

bool isTransformDragMode(eDRAGMODE AMode) {
  return AMode == DRAGMODE_TRANSFORM_SELECT || AMode == DRAGMODE_TRANSFORM_LAYER ||
         AMode == DRAGMODE_TRANSFORM_SELECT_WITH_LAYER;
}

bool isDragMode(const TDrawInput& w, eDRAGMODE& AMode) {
  // A true answer also means the window has a paper, which is why the handlers use Paper() without
  // testing it again. On false, AMode must not be relied on.
  return toolSubKindToDragMode(AMode, w.GetToolSubMode()) && w.window().Paper() != nullptr;
}

TPoint calcViewBoundAt(TPoint APos, Single AZoom, bool ALeft) {
  // A zoom that is not finite, is below 1 or reaches a million counts as 1, which also keeps the
  // conversion to an integer within range.
  const Integer z = std::isfinite(AZoom) && AZoom >= 1.0f && AZoom < 1.0e6f
                        ? static_cast<Integer>(std::floor(AZoom))
                        : 1;
  // Snaps to the top-left corner of the zoomed pixel: at zoom 4, (10, 7) becomes (8, 4). The
  // division truncates towards zero, so -3 becomes 0 and not -4.
  TPoint p{z * (APos.x / z), z * (APos.y / z)};
  // The other edge lies z + 1 back from the snapped point, so at zoom 4 (8, 4) becomes (3, -1). At
  // zoom 1 both variants return the point unchanged.
  if (!ALeft && z > 1) {
    p.x -= z + 1;
    p.y -= z + 1;
  }
  return p;
}

void calcViewBound(const TDrawInput& w, TPoint& APos, bool ALeft) {
  APos = calcViewBoundAt(APos, w.window().geometry().GetZoomLevel(), ALeft);
}

bool viewDeltaToPaperAt(TPoint AFrom, TPoint ATo, Single ACos, Single ASin, bool AMirror,
                        Single AZoom, Integer& dx, Integer& dy) {
  Single fx = static_cast<Single>(ATo.x - AFrom.x);
  const Single fy = static_cast<Single>(ATo.y - AFrom.y);
  // The mirror is undone before the rotation, since it acts on the horizontal view axis.
  if (AMirror) fx = -fx;
  // Without rotation, a view step of (8, 0) at zoom 2 is (4, 0) on the paper, or (-4, 0) when
  // mirrored; with cosine 0 and sine 1 it is (0, 4). AZoom must not be 0.
  dx = figureToInt((ACos * fx - ASin * fy) / AZoom);
  dy = figureToInt((ASin * fx + ACos * fy) / AZoom);
  return dx != 0 || dy != 0;
}

bool viewDeltaToPaper(const TDrawInput& w, TPoint APos, Integer& dx, Integer& dy) {
  // The start is always FFirstPos, so the result is the whole movement since the press.
  const TViewGeometry& g = w.window().geometry();
  return viewDeltaToPaperAt(w.FFirstPos, APos, g.FViewCos, g.FViewSin, g.FViewFlipHorizontal,
                            g.GetZoomLevel(), dx, dy);
}

void dragAxisLock(Integer& dx, Integer& dy) {
  // A tie keeps the vertical part: (5, -5) becomes (0, -5).
  if (std::abs(dx) > std::abs(dy))
    dy = 0;
  else
    dx = 0;
}

void dragSetFirstPos(TDrawInput& w, TPoint APos) {
  // Snapped the same way as the hold and release positions, so both ends of the delta lie on one
  // zoom grid.
  calcViewBound(w, APos, true);
  w.FFirstPos = APos;
  setWindowBit(w, stDirty, true);
}

// ---------------------------------------------------------------------------------------
// The pending move

Integer makeLayerMoveList(TDrawInput& w) {
  std::vector<SLayerMoveInfo>& list = w.FMove.FLayerPosList;
  list.clear();
  const TPaper* p = w.window().Paper();
  if (p == nullptr) return 0;
  // Runs from the highest index down and lists each layer of which at least the image or the mask
  // may be dragged.
  for (Integer i = p->getLayerCount() - 1; i >= 0; --i) {
    const CLayerData* ld = p->getLayer(i);
    if (ld == nullptr) continue;
    const bool image = p->CanDragMoveLayerImage(i), mask = p->CanDragMoveLayerMask(i);
    if (!image && !mask) continue;
    SLayerMoveInfo e;
    e.idx = i;
    e.viewPos = dragLayerOrigin(*ld);
    // The target limits what dragPlaceLayer touches: a layer whose mask alone may move keeps its
    // image in place, and the reverse.
    e.target = image ? (mask ? mtBoth : mtLayerImage) : mtLayerMask;
    if (ld->HasLayerMask()) e.maskViewPos = ld->MaskViewPos();
    list.push_back(e);
  }
  return static_cast<Integer>(list.size());
}

bool restoreLayerMoveList(TDrawInput& w) {
  std::vector<SLayerMoveInfo>& list = w.FMove.FLayerPosList;
  if (list.empty()) return false;
  // A total of zero writes the recorded positions back. Clearing the list afterwards makes a
  // second call answer false and change nothing.
  if (w.window().Paper() != nullptr) dragPlaceLayers(w, {0, 0}, true, true);
  list.clear();
  return true;
}

bool beginMoveLayer(TDrawInput& w, bool AArea, bool ACopy) {
  TPaper* p = w.window().Paper();
  if (p == nullptr) return false;
  SPendingMove& mv = w.FMove;
  if (AArea) {
    // Tried before FMove is touched, so a refusal leaves the record of the move as it was.
    if (!p->startMoveLayerSelectArea(ACopy)) return false;
    const CMaskData* m = p->getActiveMaskData();
    mv.FDragObjectType = DRAGMODE_MOVE_LAYER_SELECTAREA;
    mv.FOrgObjectPos = m != nullptr ? m->viewPos() : TPoint{};
    sRect r{};
    if (m != nullptr) m->getMaskEnbRect(&r);
    mv.FDragObjectRect = r;
  } else {
    // An empty list is no failure: the move becomes pending all the same, with no layer to place.
    makeLayerMoveList(w);
    mv.FDragObjectType = DRAGMODE_MOVE_LAYER;
    mv.FDragObjectRect = dragLayerRect(*p);
  }
  mv.FDragObjectHoldRect = mv.FDragObjectRect;
  mv.FDragMoveObjectOffsetX = mv.FDragMoveObjectOffsetY = 0;
  setWindowBit(w, stMoveObject, true);
  // Redo steps are dropped when a move begins, not when it is carried out, so a move that is
  // cancelled later has discarded them too.
  p->disposeRedo();
  return true;
}

void beginMoveSelect(TDrawInput& w) {
  TPaper* p = w.window().Paper();
  const CMaskData* m = p != nullptr ? p->getActiveMaskData() : nullptr;
  SPendingMove& mv = w.FMove;
  mv.FDragMoveObjectOffsetX = mv.FDragMoveObjectOffsetY = 0;
  // The selection's starting place; drag_exeMoveSelect returns there before it applies the whole
  // offset.
  mv.FOrgObjectPos = m != nullptr ? m->viewPos() : TPoint{};
  sRect r{};
  if (m != nullptr) m->getMaskEnbRect(&r);
  mv.FDragObjectRect = mv.FDragObjectHoldRect = r;
  mv.FDragObjectType = DRAGMODE_MOVE_SELECT;
  setWindowBit(w, stMoveObject, true);
  if (p != nullptr) p->disposeRedo();
}

void beginMoveLayerSelect(TDrawInput& w) {
  TPaper* p = w.window().Paper();
  if (p == nullptr) return;
  SPendingMove& mv = w.FMove;
  mv.FDragObjectRect = dragLayerRect(*p);
  // Without a selection image this falls back to DRAGMODE_MOVE_LAYER, the kind that the hold and
  // step functions test to leave the selection out.
  const CMaskData* m = p->hasActiveMaskImage() ? p->getActiveMaskData() : nullptr;
  if (m != nullptr) {
    mv.FOrgObjectPos = m->viewPos();
    sRect r{};
    // The tracked rectangle covers the layers and the selection together, unless the selection has
    // no enabled area.
    if (m->getMaskEnbRect(&r)) mv.FDragObjectRect = dragUnion(mv.FDragObjectRect, r);
    mv.FDragObjectType = DRAGMODE_MOVE_LAYERSELECT;
  } else {
    mv.FDragObjectType = DRAGMODE_MOVE_LAYER;
  }
  mv.FDragObjectHoldRect = mv.FDragObjectRect;
  makeLayerMoveList(w);
  mv.FDragMoveObjectOffsetX = mv.FDragMoveObjectOffsetY = 0;
  setWindowBit(w, stMoveObject, true);
  p->disposeRedo();
}

void moveLayerView(TDrawInput& w, TPoint APos, Integer dx, Integer dy) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  SPendingMove& mv = w.FMove;
  if (dragPendingKind(w, DRAGMODE_MOVE_LAYER_SELECTAREA)) {
    // The paper itself holds the picked-up area and receives the movement since the press; the
    // listed layers are not involved in this kind of move.
    p.mouseHoldMoveLayerSelectArea(dx, dy);
    const sRect r = dragUnion(dragShifted(mv.FDragObjectHoldRect, dx, dy), mv.FDragObjectHoldRect);
    const sBox vb = dragViewBox(win, r);
    win.view().UpdatePaperView(&vb);
    w.UpdateAnts(&vb, -dx, -dy);
    TDrawWindowAccess::Repaint(win);
    // Rebuilt from FDragObjectRect, which holds leave alone, because dx and dy count from the
    // press and must not be added to an already shifted rectangle.
    mv.FDragObjectHoldRect = dragShifted(mv.FDragObjectRect, dx, dy);
    dragInfo(w, dx, dy, iuoOffsetUV);
  } else {
    // The stored offset is only read here. With (10, 0) stored, holds of 3 and then 5 pixels show
    // the layers at 13 and then 15, not 18.
    const TPoint total{mv.FDragMoveObjectOffsetX + dx, mv.FDragMoveObjectOffsetY + dy};
    dragPlaceLayers(w, total, true, true);
    win.UpdatePaperView(nullptr);
    TDrawWindowAccess::Repaint(win);
    dragInfo(w, total.x, total.y, iuoOffsetUV);
  }
  w.FLastpos = APos;
  setWindowBit(w, stDirty, true);
}

void moveLayerBy(TDrawInput& w, Integer dx, Integer dy) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  SPendingMove& mv = w.FMove;
  // Both the place being left and the new one need redrawing, so the union is taken before the
  // rectangle and the offsets advance.
  const sRect moved = dragShifted(mv.FDragObjectRect, dx, dy);
  const sRect u = dragUnion(moved, mv.FDragObjectRect);
  mv.FDragObjectRect = moved;
  mv.FDragMoveObjectOffsetX += dx;
  mv.FDragMoveObjectOffsetY += dy;
  // The two kinds take different amounts: the paper's picked-up area gets just this step, while
  // listed layers are placed at the total from their recorded start.
  if (dragPendingKind(w, DRAGMODE_MOVE_LAYER_SELECTAREA)) {
    p.mouseUpMoveLayerSelectArea(dx, dy);
  } else {
    dragPlaceLayers(w, {mv.FDragMoveObjectOffsetX, mv.FDragMoveObjectOffsetY}, true, true);
  }
  const sBox vb = dragViewBox(win, u);
  win.UpdatePaperView(&vb);
  TDrawWindowAccess::Repaint(win);
  // The merge takes the area in paper coordinates, whereas the view update above takes the same
  // area as a view box.
  win.StartMergeThread(&u, false, false);
  setWindowBit(w, stDirty, true);
  dragInfoOffset(w);
}

void moveLayerSelectBy(TDrawInput& w, Integer dx, Integer dy) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  SPendingMove& mv = w.FMove;
  // The selection moves by the step alone, and only when the pending kind includes it; the layers
  // below are placed at the running total.
  if (dragPendingKind(w, DRAGMODE_MOVE_LAYERSELECT) && p.eventMoveActiveMask({dx, dy}, false))
    w.UpdateAnts(nullptr);
  mv.FDragMoveObjectOffsetX += dx;
  mv.FDragMoveObjectOffsetY += dy;
  dragPlaceLayers(w, {mv.FDragMoveObjectOffsetX, mv.FDragMoveObjectOffsetY}, true, false);
  win.UpdatePaperView(nullptr);
  // Measured after the layers were placed, so it is their new extent; joined with the old one it
  // gives the area to merge again.
  const sRect now = dragLayerRect(p);
  const sRect r = dragUnion(now, mv.FDragObjectRect);
  mv.FDragObjectRect = now;
  TDrawWindowAccess::Repaint(win);
  win.StartMergeThread(&r, false, false);
  setWindowBit(w, stDirty, true);
  dragInfoOffset(w);
  dragObjectModeOn(w);
}

void dragKeyMove(TDrawInput& w, Word AVKey) {
  TPoint d;
  if (!ui::arrowKeyToOffset(AVKey, &d)) return;
  // Shift makes the step ten times larger: (1, 0) becomes (10, 0).
  if (w.keyDown(platform::kVkShift)) d = {d.x * 10, d.y * 10};
  eDRAGMODE m;
  if (!isDragMode(w, m)) return;
  if (m == DRAGMODE_MOVE_LAYERSELECT) {
    // Only the first arrow key opens the move; later ones add to the same pending offset.
    if (!dragPending(w)) beginMoveLayerSelect(w);
    moveLayerSelectBy(w, d.x, d.y);
  } else if (m == DRAGMODE_MOVE_LAYER) {
    if (!dragPending(w)) {
      bool area = false;
      // A key has no position to test against the selection, so a selection image is enough to
      // choose the area move, provided there are opaque pixels inside it.
      if (dragHasSelectionImage(w)) {
        w.FDrag.FCanDrag = w.window().Paper()->hasOpaquePixelInSelectArea();
        area = true;
      } else {
        w.FDrag.FCanDrag = true;
      }
      if (!w.FDrag.FCanDrag || !beginMoveLayer(w, area, false)) return;
    }
    moveLayerBy(w, d.x, d.y);
  } else {
    return;
  }
  w.window().setModified(true);
  dragObjectModeOn(w);
}

void drag_exeMoveLayer(TDrawInput& w, Integer dx, Integer dy, bool AMoveMask) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  // The preview has already shifted the layers, so they go back first. With (8, 2) pending,
  // MoveLayers would otherwise start from the previewed place and end at (16, 4).
  restoreLayerMoveList(w);
  bool ok = true;
  // An offset of zero only restores and redraws; it makes no edit and counts as success.
  if (dx != 0 || dy != 0) {
    auto lock = win.editLock();
    ok = p.MoveLayers(dx, dy, AMoveMask, true);
  }
  win.UpdatePaperView(nullptr);
  TDrawWindowAccess::Repaint(win);
  const sRect r = p.LastUpdateRect();
  win.StartMergeThread(&r, true, false);
  // The offsets are cleared whether or not the move worked, but stMoveObject is left as it is
  // here.
  w.FMove.FDragMoveObjectOffsetX = w.FMove.FDragMoveObjectOffsetY = 0;
  if (!ok) w.mainWindow().showWarning(kDragMoveFailedText);
}

void drag_exeMoveLayerSelectArea(TDrawInput& w) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  bool ok;
  {
    // No offset is passed because the paper was given each step by mouseUpMoveLayerSelectArea. The
    // block ends the lock before the view update and the merge start.
    auto lock = win.editLock();
    ok = p.endMoveLayerSelectArea();
    // The window's move ends here either way: one that could not be put down goes back to where
    // it began rather than stay lifted with nothing left to end it.
    if (!ok) p.cancelMoveLayerSelectArea();
  }
  win.UpdatePaperView(nullptr);
  TDrawWindowAccess::Repaint(win);
  const sRect r = p.LastUpdateRect();
  win.StartMergeThread(&r, true, false);
  w.FMove.FDragMoveObjectOffsetX = w.FMove.FDragMoveObjectOffsetY = 0;
  if (!ok) w.mainWindow().showWarning(kDragMoveFailedText);
}

void drag_exeMoveSelect(TDrawInput& w, TPoint AOffset) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  // The releases have already moved the selection, so it returns to its start before the full
  // offset is applied; otherwise the movement would count twice.
  if (CMaskData* m = p.getActiveMaskData(); m != nullptr) m->setViewPos(w.FMove.FOrgObjectPos);
  if (p.eventMoveActiveMask(AOffset, true)) w.UpdateAnts(nullptr);
  TDrawWindowAccess::Repaint(win);
  w.FMove.FDragMoveObjectOffsetX = w.FMove.FDragMoveObjectOffsetY = 0;
}

void drag_exeMoveLayerSelect(TDrawInput& w, TPoint AOffset) {
  TPaper& p = *w.window().Paper();
  // The selection goes back to its start here, as drag_exeMoveLayer does for the layers, so both
  // set out from where the move began.
  if (CMaskData* m = p.getActiveMaskData(); m != nullptr && p.hasActiveMaskImage())
    m->setViewPos(w.FMove.FOrgObjectPos);
  drag_exeMoveLayer(w, AOffset.x, AOffset.y, true);
}

// ---------------------------------------------------------------------------------------
// Gradient and crop

void handPaletteGradient(IInputMainWindow& AMain, TPaper& APaper) {
  std::uint64_t attr = 0;
  // Each part is handed over only when the palette supplies it; otherwise the paper keeps the
  // setting it has.
  if (CColorSlotGroup* group = AMain.currentGradientGroup()) APaper.setMainGradGroup(*group);
  if (AMain.currentGradientAttr(attr)) APaper.dispatchGradType(attr);
}

bool dragLUp_gradation(TDrawInput& w, TShiftState AShift, TPoint APos) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  // Both ends are converted to layer coordinates, since the gradient is applied to the active
  // layer and not to the paper as a whole.
  const TPointF from = ViewPos2LayerPos(w, w.FFirstPos), to = ViewPos2LayerPos(w, APos);
  // Has to precede eventLayerGradation, so that the gradient uses what the palette shows now.
  handPaletteGradient(w.mainWindow(), p);
  const bool setOnly = dragFreeKey(w, AShift);
  bool done;
  {
    auto lock = win.editLock();
    done = p.eventLayerGradation(p.FlowImage(), p.ActiveLayer(), from, to, setOnly, true);
  }
  // The guide state ends before the view is updated and repainted with the result.
  setWindowBit(w, stShowGlyph, false);
  setWindowBit(w, stDirty, false);
  win.UpdatePaperView(nullptr);
  TDrawWindowAccess::Repaint(win);
  const sRect r = p.LastUpdateRect();
  win.StartMergeThread(&r, true, false);
  return done;
}

void dragCorrectSquare(TPointF p0, TPointF& p1) {
  const Single w = p1.x - p0.x, h = p1.y - p0.y;
  // The longer side wins and each direction is kept: from (0, 0), the corner (30, -50) becomes
  // (50, -50). A side of zero grows to the positive direction.
  const Single side = std::max(std::fabs(w), std::fabs(h));
  p1.x = p0.x + (w < 0 ? -side : side);
  p1.y = p0.y + (h < 0 ? -side : side);
}

bool dragLUp_crop(TDrawInput& w, TShiftState AShift, TPoint APos) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  const TPointF a = paperPosOf(w, w.FFirstPos);
  TPointF b = paperPosOf(w, APos);
  if (TInputFigureSpace(w).constrainKeyDown()) dragCorrectSquare(a, b);
  setWindowBit(w, stShowGlyph, false);
  setWindowBit(w, stDirty, false);
  // Both edges are rounded down after sorting, so the drag direction does not matter: 2.7 to 9.2
  // gives columns 2 up to 9, a width of 7.
  Integer x0 = figureToInt(std::floor(std::min(a.x, b.x)));
  Integer y0 = figureToInt(std::floor(std::min(a.y, b.y)));
  Integer x1 = figureToInt(std::floor(std::max(a.x, b.x)));
  Integer y1 = figureToInt(std::floor(std::max(a.y, b.y)));
  // By default the box is cut to the paper; with the free key it may reach past the edges.
  if (!dragFreeKey(w, AShift)) {
    const sSize ps = p.PaperSize();
    x0 = std::clamp(x0, 0, ps.x);
    x1 = std::clamp(x1, 0, ps.x);
    y0 = std::clamp(y0, 0, ps.y);
    y1 = std::clamp(y1, 0, ps.y);
  }
  bool done = false;
  // A box wholly outside the paper collapses in the clamping: on a paper 100 wide, 120 to 150
  // becomes 100 to 100, and no edit is made.
  if (x1 > x0 && y1 > y0) {
    // The merge is stopped before the crop replaces the paper's extent, and started again only
    // after zoom, rulers and view match the new size.
    win.StopMergeThread();
    {
      auto lock = win.editLock();
      done = p.eventEditCrop2(p.FlowImage(), p.ActiveLayer(), {x0, y0, x1 - x0, y1 - y0}, true, 1);
    }
    if (done) {
      if (win.CheckZoomAuto()) {
        win.ZoomAuto(false, (TDrawWindowAccess::profile(win).EnbAutoSize & 4) == 0, true);
        win.MoveToCenter();
      }
      win.makeRulerImage();
      win.SetThreadViewIndex();
      win.UpdatePaperView(nullptr);
      TDrawWindowAccess::Repaint(win);
      // The palette learns the new size (its preview) when the pass has run.
      if (win.mergeThread() != nullptr) win.mergeThread()->SetResizePreview(true);
      const sRect r = p.LastUpdateRect();
      win.StartMergeThread(&r, true, false);
      return true;
    }
  }
  // Reached when nothing was cropped; the repaint follows the clearing of stShowGlyph above.
  TDrawWindowAccess::Repaint(win);
  return done;
}

// ---------------------------------------------------------------------------------------
// The record

void dragLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  eDRAGMODE m;
  if (APos == nullptr || !isDragMode(w, m)) return;
  SDragState& d = w.FDrag;
  // dragMouseMove has already judged this position, so the press relies on the cursor and only
  // records the refusal for hold and release.
  if (w.cursor() == kDragCursorNo) {
    d.FCanDrag = false;
    return;
  }
  d.FCanDrag = true;
  w.FDragging = true;
  w.FLastpos = *APos;
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  switch (m) {
    case DRAGMODE_MOVE_LAYER: {
      // A picked-up area that is still pending is simply dragged further, wherever the press
      // falls; click-select and a new start are skipped.
      if (!dragPendingKind(w, DRAGMODE_MOVE_LAYER_SELECTAREA)) {
        if (w.profile().layerMoveClickSelect && !dragClickSelect(w, *APos)) {
          d.FCanDrag = false;
          return;
        }
        bool area = false;
        // Any selection value above 0 under the press chooses the area move, which in turn needs
        // an opaque pixel inside the selection.
        if (p.hasActiveMaskImage() && dragSelectionValue(w, *APos) > 0) {
          area = true;
          d.FCanDrag = p.hasOpaquePixelInSelectArea();
        }
        if (dragPending(w)) {
          // A press inside the selection cannot continue a pending layer move: that move is
          // carried out first and an area move begins. A press outside continues it.
          if (w.FMove.FDragObjectType == DRAGMODE_MOVE_LAYER && area) {
            w.tools().dragMoveObjectExecute();
            if (!d.FCanDrag || !beginMoveLayer(w, true, false)) d.FCanDrag = false;
          }
        } else if (!d.FCanDrag || !beginMoveLayer(w, area, false)) {
          d.FCanDrag = false;
          return;
        }
      }
      if (const CLayerData* ld = p.getLayer(p.ActiveLayer())) d.tmpPos = ld->ViewPos();
      dragInfo(w, 0, 0, iuoOffsetUV);
      break;
    }
    case DRAGMODE_MOVE_SELECT:
      // Later presses skip the start, so the offset and the original place of the first one stay
      // valid.
      if (!dragPending(w)) {
        if (!p.hasActiveMaskImage()) {
          d.FCanDrag = false;
          return;
        }
        beginMoveSelect(w);
      }
      dragSetFirstPos(w, *APos);
      dragInfoOffset(w);
      break;
    case DRAGMODE_MOVE_LAYERSELECT:
      if (w.profile().layerMoveClickSelect && !dragClickSelect(w, *APos)) {
        d.FCanDrag = false;
        return;
      }
      if (!dragPending(w)) beginMoveLayerSelect(w);
      if (const CLayerData* ld = p.getLayer(p.ActiveLayer())) d.tmpPos2 = ld->ViewPos();
      dragSetFirstPos(w, *APos);
      dragInfoOffset(w);
      break;
    case DRAGMODE_GRADATION:
    case DRAGMODE_CROP: {
      // Gradient and crop edit the paper directly, so a pending move is carried out before their
      // first point is set.
      w.tools().dragMoveObjectExecute();
      if (!beginPosList(w, *APos)) return;
      w.FFigure.FIsClosedLine = m == DRAGMODE_CROP;
      const TPointF f = paperPosOf(w, *APos);
      // Kept with its fraction for the gradient's distance display during the hold.
      w.FFigure.tmpFPos = f;
      d.tmpPos = dragPaperPoint(w, *APos);
      dragInfo(w, d.tmpPos.x, d.tmpPos.y, iuoSelectStart);
      break;
    }
    default:
      if (isTransformDragMode(m)) {
        w.tools().transformLDown(AShift, *APos);
        w.FLastpos = *APos;
        d.tmpPos = dragPaperPoint(w, *APos);
        dragInfo(w, d.tmpPos.x, d.tmpPos.y, iuoSelectStart);
      }
      break;
  }
}

void dragLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  eDRAGMODE m;
  // A repeated position is skipped, as is a drag that the press refused.
  if (APos == nullptr || *APos == w.FLastpos || !isDragMode(w, m) || !w.FDrag.FCanDrag) return;
  const bool lock = (AShift & ssShift) != 0;
  switch (m) {
    case DRAGMODE_MOVE_SELECT:
      dragLHold_moveSelect(w, *APos, lock);
      w.setAutoScroll(true);
      break;
    case DRAGMODE_MOVE_LAYERSELECT:
      // Both parts compute their delta from the press, so the change of FLastpos in the first does
      // not disturb the second.
      dragLHold_moveSelect(w, *APos, lock);
      dragLHold_moveLayer(w, *APos, lock);
      w.setAutoScroll(true);
      break;
    case DRAGMODE_MOVE_LAYER:
      dragLHold_moveLayer(w, *APos, lock);
      w.setAutoScroll(true);
      break;
    case DRAGMODE_GRADATION: {
      // A reference into the window's figure state: setting it to 2 is what lets dragShow draw the
      // line. At 0 no line was begun, and the points are not touched.
      Integer& n = figurePosNum(w);
      if (n <= 0) break;
      n = 2;
      std::vector<TPoint>& list = figurePoints(w);
      TInputFigureSpace space(w);
      TPoint q = *APos;
      correctLinePos(space, list[0], q);
      list[1] = q;
      w.FLastpos = *APos;
      requestGuideRepaint(w);
      w.FFigure.tmpFPos2 = paperPosOf(w, *APos);
      w.palette().showInfomation(w.FFigure.tmpFPos2.x - w.FFigure.tmpFPos.x,
                                 w.FFigure.tmpFPos2.y - w.FFigure.tmpFPos.y, iuoSelectEnd);
      w.setAutoScroll(true);
      break;
    }
    case DRAGMODE_CROP: {
      TInputFigureSpace space(w);
      const std::array<TPoint, 4> c =
          calcBoxCorners(space, w.FFirstPos, *APos, space.constrainKeyDown(), false);
      std::vector<TPoint>& list = figurePoints(w);
      // The corners overwrite existing entries, so the list must already hold four.
      if (list.size() < 4) break;
      std::copy(c.begin(), c.end(), list.begin());
      figurePosNum(w) = 4;
      w.FLastpos = *APos;
      requestGuideRepaint(w);
      dragCommonTail(w, AShift, *APos);
      break;
    }
    default:
      if (isTransformDragMode(m)) {
        w.tools().transformLHold(AShift, *APos);
        dragCommonTail(w, AShift, *APos);
      }
      break;
  }
}

void dragLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  // Cleared before the checks, so even a release that is otherwise ignored ends the dragging
  // state.
  w.FDragging = false;
  eDRAGMODE m;
  if (APos == nullptr || !isDragMode(w, m) || !w.FDrag.FCanDrag) return;
  TDrawWindow& win = w.window();
  bool changed = false;
  try {
    win.restoreSmoothZoom();
    // A release where the press was is a click. It cancels a pending move that has no offset yet,
    // while one with an offset from earlier drags stays open. Transform drags handle such a
    // release themselves.
    if (*APos == w.FFirstPos && !isTransformDragMode(m)) {
      if (w.FMove.FDragMoveObjectOffsetX == 0 && w.FMove.FDragMoveObjectOffsetY == 0 &&
          dragPending(w))
        dragMoveObjectCancel(w);
    } else {
      const bool lock = (AShift & ssShift) != 0;
      switch (m) {
        case DRAGMODE_MOVE_LAYER:
          changed = dragLUp_moveLayer(w, *APos, lock);
          break;
        case DRAGMODE_MOVE_SELECT:
          changed = dragLUp_moveSelect(w, *APos, lock);
          break;
        case DRAGMODE_MOVE_LAYERSELECT:
          changed = dragLUp_moveLayerSelect(w, *APos, lock);
          break;
        case DRAGMODE_GRADATION: {
          TPoint q = *APos;
          if (TDrawWindowAccess::posNum(win) > 0) {
            TInputFigureSpace space(w);
            // The same correction as during the hold, so the gradient follows the guide line that
            // was shown.
            correctLinePos(space, figurePoints(w)[0], q);
          }
          changed = dragLUp_gradation(w, AShift, q);
          break;
        }
        case DRAGMODE_CROP:
          changed = dragLUp_crop(w, AShift, *APos);
          break;
        default:
          if (isTransformDragMode(m)) changed = w.tools().transformLUp(AShift, *APos);
          break;
      }
    }
  } catch (...) {
    // The drag state is reset before the exception travels on; otherwise the window would still
    // appear to be in the middle of a drag.
    setWindowBit(w, stDirty, false);
    setWindowBit(w, stShowGlyph, false);
    throw;
  }
  // Only a release that changed something marks the document modified (a click in place
  // leaves it as it was).
  if (changed) win.setModified(true);
  setWindowBit(w, stDirty, false);
  setWindowBit(w, stShowGlyph, false);
}

void dragDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  stdDblClk(w, AShift, APos);
  eDRAGMODE m;
  if (!isDragMode(w, m) || !isTransformDragMode(m)) return;
  // The button bits are cleared before the transform ends, so the window no longer counts a button
  // as held.
  setWindowBit(w, stLBtn, false);
  setWindowBit(w, stRBtn, false);
  setWindowBit(w, stMBtn, false);
  w.tools().transformEnd(true);
}

void dragRDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  eDRAGMODE m;
  if (isDragMode(w, m)) rbtnPickDown(w, AShift, APos);
}
void dragRHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  eDRAGMODE m;
  if (isDragMode(w, m)) rbtnPickHold(w, AShift, APos);
}
void dragRUp(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  eDRAGMODE m;
  if (isDragMode(w, m)) rbtnPickUp(w, AShift, APos);
}

void dragMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  eDRAGMODE m;
  if (APos == nullptr || !isDragMode(w, m)) return;
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  // Locked layers show the "no" cursor, which makes dragLDown refuse the press. The early return
  // leaves the status text unchanged.
  if (p.SelectedLayersIsLocked()) {
    w.setCursor(kDragCursorNo);
    return;
  }
  stdMouseMove(w, AShift, APos);
  if (m == DRAGMODE_MOVE_LAYER) {
    eSYSMODE sys;
    Byte sub;
    // When a held key has switched to another tool for the moment, the cursor is left to that
    // tool.
    const bool other =
        w.checkSysMode(sys, sub, true) && sysModeToToolSubKind(sys, sub) != tskLayerDragMove;
    if (!other) {
      // A pending area move keeps its cursor everywhere. Otherwise a selection value below 128
      // means a plain layer move, and from 128 up the choice depends on opaque pixels inside the
      // selection.
      if (dragPendingKind(w, DRAGMODE_MOVE_LAYER_SELECTAREA))
        w.setCursor(kDragCursorArea);
      else if (!p.hasActiveMaskImage() || dragSelectionValue(w, *APos) < 128)
        w.setCursor(kDragCursorMove);
      else
        w.setCursor(p.hasOpaquePixelInSelectArea() ? kDragCursorArea : kDragCursorNo);
    }
  } else if (isTransformDragMode(m)) {
    w.tools().transformMouseMove(*APos);
  } else if (w.cursor() == kDragCursorNo) {
    w.setCursor(w.palette().toolCursor(w.GetToolSubMode()));
  }
  // The empty text clears the message as soon as the cursor changes back.
  TDrawWindowAccess::mainWindow(win).outputStatusText(
      kDragStatusPanel, w.cursor() == kDragCursorNo ? kDragNeedImageText : "");
}

void dragKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData) {
  eDRAGMODE m;
  if (!isDragMode(w, m)) return;
  if (m == DRAGMODE_MOVE_LAYER || m == DRAGMODE_MOVE_LAYERSELECT) {
    // Arrow keys are ignored while a button is down, because a drag in progress works on the same
    // pending offset.
    if (!windowBit(w, stLBtn) && !windowBit(w, stRBtn)) dragKeyMove(w, AVKey);
  } else if (isTransformDragMode(m)) {
    w.tools().transformKeyDown(AVKey, AKeyData);
  }
}

void dragShow(TDrawInput& w, TMTC& AImage) {
  eDRAGMODE m;
  if (!isDragMode(w, m) || figurePoints(w).empty()) return;
  const Integer n = TDrawWindowAccess::posNum(w.window());
  // The point count decides whether there is a guide to draw: two points for the gradient line,
  // four for the crop box, so a press without a hold draws nothing unless that count is reached.
  if (m == DRAGMODE_GRADATION && n >= 2)
    drawGuideOpen(AImage, figurePoints(w).data(), 2);
  else if (m == DRAGMODE_CROP && n >= 4)
    drawGuideFilled(AImage, figurePoints(w).data(), 4);
}

void dragForceEnd(TDrawInput&, const TPoint*) {}

}  // namespace vg
