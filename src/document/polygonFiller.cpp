// The polygon filler.
#include "document/polygonFiller.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "brush/stroke.h"
#include "core/penPixel.h"

namespace vg {

CPolygonFiller::CPolygonFiller(TPaper* APaper, TStroke* AStroke, TEditMode AEditMode,
                               bool AAntiAlias, bool AClipToSelection, Integer ALayerIndex)
    : CFillMngr(APaper, AStroke, AEditMode, AAntiAlias, AClipToSelection, ALayerIndex) {}

bool CPolygonFiller::initPolygonFill(const TPointF* APoints, Integer ACount) {
  // Cleared first, so that after a failed return below polygonFill fills nothing and answers 0.
  initOk = false;
  if (Stroke == nullptr || fillScanLineMode == rmNone || APoints == nullptr || ACount < 3)
    return false;
  // A NaN y would break the strict ordering that the sort below relies on.
  for (Integer i = 0; i < ACount; ++i)
    if (!std::isfinite(APoints[i].x) || !std::isfinite(APoints[i].y)) return false;
  try {
    fPosArray.assign(APoints, APoints + ACount);
    idxYArray.resize(std::size_t(ACount));
    edgeArray.resize(std::size_t(ACount));
  } catch (const std::bad_alloc&) {
    return false;
  }
  nump = ACount;
  fillFRect = fRectFromPoints(APoints[0], APoints[1]);
  for (Integer i = 2; i < ACount; ++i) {
    const TPointF p = APoints[i];
    if (p.x < fillFRect.x0) fillFRect.x0 = p.x;
    if (p.x + 1.0f > fillFRect.x1) fillFRect.x1 = p.x + 1.0f;
    if (p.y < fillFRect.y0) fillFRect.y0 = p.y;
    if (p.y + 1.0f > fillFRect.y1) fillFRect.y1 = p.y + 1.0f;
  }
  FMinY = fillFRect.y0;
  FMaxY = fillFRect.y1;
  xRng = {floorToInt(fillFRect.x0), ceilToInt(fillFRect.x1)};
  // A far-off vertex saturates the range; the edge array is clamped to the clip width anyway.
  const std::int64_t spanW = std::min<std::int64_t>(std::int64_t{xRng.max} - xRng.min, INT32_MAX);
  if (!clipFillRect() || !allocEdgeArray(Integer(spanW))) return false;
  // Indices are sorted rather than points, because a vertex's neighbours are found by its place in
  // the original order.
  for (Integer i = 0; i < nump; ++i) idxYArray[std::size_t(i)] = i;
  std::stable_sort(idxYArray.begin(), idxYArray.end(), [this](std::int32_t a, std::int32_t b) {
    return fPosArray[std::size_t(a)].y < fPosArray[std::size_t(b)].y;
  });
  initOk = true;
  return true;
}

// Enters an edge at the centre of row ARow, even when that row is well below the upper vertex.
// polygonFill passes one vertex at or above the centre and one below it, so the y difference is
// not 0. From (2, 1) to (6, 5) at row 1, dx is 1 and x is 1 * (1 - 1 + 0.5) + 2 = 2.5.
void CPolygonFiller::addEdge(Integer AFrom, Integer ATo, Integer ARow) {
  const TPointF a = fPosArray[std::size_t(AFrom)], b = fPosArray[std::size_t(ATo)];
  const TPointF& r = a.y < b.y ? a : b;  // the upper vertex
  const TPointF& l = a.y < b.y ? b : a;
  SEdge e;
  e.dx = (l.x - r.x) / (l.y - r.y);
  e.x = e.dx * (Single(ARow) - r.y + 0.5f) + r.x;
  e.key = AFrom;
  if (nact < nump) edgeArray[std::size_t(nact++)] = e;
}

// Fills the gap with the last edge; the order this upsets is restored by the sort in each row. An
// unknown key changes nothing, as happens for edges lying wholly above a clipped first row.
void CPolygonFiller::removeEdge(Integer AKey) {
  for (Integer k = 0; k < nact; ++k)
    if (edgeArray[std::size_t(k)].key == AKey) {
      edgeArray[std::size_t(k)] = edgeArray[std::size_t(--nact)];
      return;
    }
}

Integer CPolygonFiller::polygonFill(CDibCore* ATarget) {
  if (!initOk || ATarget == nullptr) return 0;
  imageTC = ATarget;
  const PenSurfaceScope surface(Stroke->penSurface());
  // The first row whose centre is not above FMinY: 2.3 gives row 2 (centre 2.5), 2.6 gives row 3.
  const Integer top = std::max(ceilToInt(FMinY - 0.5f), clipRect.y0);
  const Integer bottom = std::min(floorToInt(FMaxY - 0.5f), clipRect.y1 - 1);
  nact = 0;
  Integer taken = 0;
  Integer rows = 0;
  for (Integer i = top; i <= bottom; ++i) {
    const Single centre = Single(i) + 0.5f;
    // Vertices reached by this row's centre start or end their edges.
    while (taken < nump && fPosArray[std::size_t(idxYArray[std::size_t(taken)])].y <= centre) {
      const Integer h = idxYArray[std::size_t(taken++)];
      const Integer m = h == 0 ? nump - 1 : h - 1;
      const Integer t = h == nump - 1 ? 0 : h + 1;
      // The edge to the previous vertex has that vertex as its first; the next edge has h.
      const Single my = fPosArray[std::size_t(m)].y, ty = fPosArray[std::size_t(t)].y;
      // A neighbour at or above the previous row's centre means the edge ends here; one below this
      // centre means it starts. In between, the edge crosses no row centre and is not entered.
      if (my <= Single(i) - 0.5f)
        removeEdge(m);
      else if (my > centre)
        addEdge(m, h, i);
      if (ty <= Single(i) - 0.5f)
        removeEdge(h);
      else if (ty > centre)
        addEdge(h, t, i);
    }
    std::sort(edgeArray.begin(), edgeArray.begin() + nact,
              [](const SEdge& a, const SEdge& b) { return a.x < b.x; });
    scanIY = i;
    scanFA = 1.0f;
    for (Integer k = 0; k + 1 < nact; k += 2) {
      const SEdge& l = edgeArray[std::size_t(k)];
      const SEdge& r = edgeArray[std::size_t(k + 1)];
      if (!(l.x < r.x)) continue;
      scanFX0 = l.x;
      scanDY0 = l.dx;
      scanFX1 = r.x;
      scanDY1 = r.dx;
      fillScanLine();
    }
    // Steps to the next row's centre, only after the spans have used this row's x.
    for (Integer k = 0; k < nact; ++k) edgeArray[std::size_t(k)].x += edgeArray[std::size_t(k)].dx;
    ++rows;
  }
  return rows;
}

}  // namespace vg
