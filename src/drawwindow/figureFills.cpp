/*
 * Turns a drag or a list of clicked points in the view into a filled rectangle, ellipse or polygon
 * on the active layer or its mask. fillExecute picks the executor from the tool's sub mode. The
 * executor maps view points to the edit target, applies the square, centre and grid options, and
 * passes the shape to the window's tools. Polygons take their points from the window's position
 * list instead of the two drag ends. An executor that returns false leaves the window's modified
 * flag as it was.
 */
#include "drawwindow/figureFills.h"

#include <algorithm>
#include <cmath>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "view/gridSnap.h"
#include "drawwindow/windowAccess.h"

namespace vg {

namespace {

TPointF layerOffset(TPointF p, TPoint o) {
  return {p.x + static_cast<Single>(o.x), p.y + static_cast<Single>(o.y)};
}

// The point in the edit target's coordinates; false outside the layer image and its mask.
bool toTarget(TDrawInput& w, TPoint v, TPointF& out, bool& mask) {
  const TPaper* p = w.window().Paper();
  if (p == nullptr) return false;
  if (p->EditMode() == emLayerImage) {
    out = ViewPos2LayerPos(w, v);
    mask = false;
    return true;
  }
  if (p->EditMode() == emLayerMask) {
    out = ViewPos2LayerMaskPos(w, v);
    mask = true;
    return true;
  }
  return false;
}

// The snapped value is cut toward zero, not rounded, on its way back to integers.
void snapToGridInt(TDrawInput& w, TPoint& p) {
  TPointF f{static_cast<Single>(p.x), static_cast<Single>(p.y)};
  snapPointToGrid(f, true, w.gridSnapView());
  p = {static_cast<Integer>(std::trunc(f.x)), static_cast<Integer>(std::trunc(f.y))};
}

// Takes one off the far edge, whichever way the drag ran: 10 and 20 become 10 and 19, while 20 and
// 10 become 19 and 10. Equal values lower b.
void reduceLarger(Integer& a, Integer& b) {
  if (a > b)
    --a;
  else
    --b;
}

}  // namespace

// Without an active layer there is no offset to add, and the paper position is returned as it is.
TPointF ViewPos2LayerPos(TDrawInput& w, TPoint AViewPos) {
  const TPointF pp = w.window().geometry().ViewPos2PaperPos(AViewPos, 0);
  const TPaper* p = w.window().Paper();
  const CLayerData* l = p != nullptr ? p->getActiveLayerData() : nullptr;
  return l != nullptr ? layerOffset(pp, l->ViewPos()) : pp;
}

// The mask has an offset of its own, so the same view point can give different positions in the
// image and in the mask.
TPointF ViewPos2LayerMaskPos(TDrawInput& w, TPoint AViewPos) {
  const TPointF pp = w.window().geometry().ViewPos2PaperPos(AViewPos, 0);
  const TPaper* p = w.window().Paper();
  const CLayerData* l = p != nullptr ? p->getActiveLayerData() : nullptr;
  return l != nullptr ? layerOffset(pp, l->MaskViewPos()) : pp;
}

// The order matters: the square is made first, then mirrored about the start, then snapped, and
// the far edges are reduced last so that snapping cannot undo it.
bool fillExecRect(TDrawInput& w, const TPoint* A, const TPoint* B) {
  TPointF fa, fb;
  bool mask = false;
  if (A == nullptr || B == nullptr || !toTarget(w, *A, fa, mask) || !toTarget(w, *B, fb, mask))
    return false;
  TPoint a, b;
  fillRectCorners(fa, fb, a, b);
  const TPoint c = a;
  if (w.tools().isFillAspectLock()) {
    TPointF sb{static_cast<Single>(b.x), static_cast<Single>(b.y)};
    constrainSquare({static_cast<Single>(a.x), static_cast<Single>(a.y)}, sb);
    b = {static_cast<Integer>(sb.x), static_cast<Integer>(sb.y)};
  }
  // The start point becomes the centre. With c at (50, 50) and b at (60, 70), a moves to (40, 30).
  if (w.tools().isFillCenter()) a = {c.x - (b.x - c.x), c.y - (b.y - c.y)};
  if (w.canSnapGrid()) {
    snapToGridInt(w, a);
    snapToGridInt(w, b);
  }
  reduceLarger(a.x, b.x);
  reduceLarger(a.y, b.y);
  return w.tools().fillRect(a, b, mask);
}

bool fillExecEllipse(TDrawInput& w, const TPoint* A, const TPoint* B) {
  if (A == nullptr || B == nullptr || *A == *B) return false;
  TPointF fa, fb;
  bool mask = false;
  if (!toTarget(w, *A, fa, mask) || !toTarget(w, *B, fb, mask)) return false;
  // Rounds to whole pixels before the options are applied. In the default rounding mode halves go
  // to the even number, so 2.5 becomes 2.
  TPointF a{std::nearbyint(fa.x), std::nearbyint(fa.y)};
  TPointF b{std::nearbyint(fb.x), std::nearbyint(fb.y)};
  const TPointF c = a;
  if (w.tools().isFillAspectLock()) constrainSquare(a, b);
  if (w.tools().isFillCenter()) a = {c.x - (b.x - c.x), c.y - (b.y - c.y)};
  if (w.canSnapGrid()) {
    snapPointToGrid(a, true, w.gridSnapView());
    snapPointToGrid(b, true, w.gridSnapView());
  }
  if (a.x > b.x)
    a.x -= 1;
  else
    b.x -= 1;
  a.y -= 1;
  b.y -= 1;
  return w.tools().fillEllipse(a, b, w.profile().fillFigureAntiAlias, mask);
}

// Collects the vertices in target coordinates. It fails with fewer than three usable points and
// then leaves AList untouched.
bool buildFillPolygon(TDrawInput& w, std::vector<TPointF>& AList, TPoint ALastPos) {
  TDrawWindow& win = w.window();
  std::vector<TPoint> pts(win.getPosList(), win.getPosList() + TDrawWindowAccess::posNum(win));
  const auto posNum = static_cast<Integer>(pts.size());
  if (posNum < 2) return false;
  Integer n;
  const bool snapping = w.canSnapRuler() || w.canSnapGrid();
  const TToolSubKind k = w.GetToolSubMode();
  if (!snapping) {
    n = posNum - 1;
    // Without snapping, the last stored point gives way to the current position. With snapping the
    // stored points are used and ALastPos is ignored.
    pts[static_cast<std::size_t>(n)] = ALastPos;
  } else if (k == tskFillPolygon || k == tskSelectPolygon) {
    n = posNum - 2;
  } else {
    n = posNum;
  }
  // Here n is the index of a candidate last point, taken in only if it differs from the one
  // before. Of five points without snapping, n starts at 4 and becomes 5, or stays 4 when the last
  // two coincide.
  if (n >= 1 && n < posNum &&
      !(pts[static_cast<std::size_t>(n)] == pts[static_cast<std::size_t>(n - 1)]))
    n = n + 1;
  if (n <= 2) return false;
  n = std::min(n, posNum);
  AList.clear();
  for (Integer i = 0; i < n; ++i) {
    TPointF p;
    bool mask;
    if (!toTarget(w, pts[static_cast<std::size_t>(i)], p, mask)) p = {};
    AList.push_back(p);
  }
  return true;
}

bool fillExecPolygon(TDrawInput& w, const TPoint* A, const TPoint* B) {
  (void)A;
  const TPaper* p = w.window().Paper();
  if (B == nullptr || p == nullptr) return false;
  // The edit mode is checked before the list is built, so toTarget does not fail for its points
  // and none falls back to the origin.
  const bool mask = p->EditMode() == emLayerMask;
  if (!mask && p->EditMode() != emLayerImage) return false;
  std::vector<TPointF> list;
  if (!buildFillPolygon(w, list, *B)) return false;
  return w.tools().fillPolygon(list, w.profile().fillFigureAntiAlias, mask);
}

bool fillExecute(TDrawInput& w, const TPoint* A, const TPoint* B) {
  Byte shape;
  // The limit of 3 keeps the index inside the executor table.
  if (!toolSubKindToFillShape(shape, w.GetToolSubMode()) || shape > 3) return false;
  using TExec = bool (*)(TDrawInput&, const TPoint*, const TPoint*);
  static constexpr TExec kExecutors[4] = {fillExecRect, fillExecPolygon, fillExecEllipse,
                                          fillExecPolygon};
  TExec exec = kExecutors[shape];
  // With ruler snapping a rectangle is filled as a polygon from the stored points, so its sides
  // need not follow the axes.
  if (shape == 0 && w.canSnapRuler()) exec = fillExecPolygon;
  // Called before the executor, so the stroke is synchronised before the fill changes the target.
  if (TPaper* p = w.window().Paper()) p->syncStroke();
  const bool done = exec(w, A, B);
  if (done) w.window().setModified(true);
  return done;
}

}  // namespace vg
