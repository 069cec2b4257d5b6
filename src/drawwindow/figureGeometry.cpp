/*
 * Turns pairs of view positions into figure geometry: corrected segment ends, box corners, ellipse
 * axes and outlines, and flattened curves. Boxes and ellipses are built in paper coordinates,
 * where squaring, centring and snapping take place in that order, and go back to view coordinates
 * last. Nothing is kept between calls; the modifier keys, grid and ruler come from the
 * IFigureSpace or the arguments.
 */
#include "drawwindow/figureGeometry.h"

#include <algorithm>
#include <cmath>

#include "document/rotEllipse.h"

namespace vg {

namespace {

TPointF viewPointF(TPoint p) { return {static_cast<Single>(p.x), static_cast<Single>(p.y)}; }

TPoint truncPoint(TPointF p) { return {figureToInt(p.x), figureToInt(p.y)}; }

TPoint floorPoint(TPointF p) {
  return {figureToInt(std::floor(p.x)), figureToInt(std::floor(p.y))};
}

// The figure's outline room: four quarter arcs of at most 1025 points.
constexpr Integer kEllipseOutlineMax = 4 * 1025;

// A point of the quadratic curve; P(0) = B, P(1) = A.
TPointF curveAt(TPointF A, TPointF B, TPointF C, Single t) {
  const Single u = 1.0f - t;
  const Single a = t * t, c = 2.0f * t * u, b = u * u;
  return {a * A.x + c * C.x + b * B.x, a * A.y + c * C.y + b * B.y};
}

// The points strictly inside (t0, t1), in order of t.
void subdivideCurve(std::vector<TPointF>& out, TPointF A, TPointF B, TPointF C, Single t0,
                    Single t1, TPointF E0, TPointF E1) {
  // A piece is split only while it spans at least 1/256 of t, so at most 511 inner points arise
  // and the room reserved by flattenCurve is enough.
  if (t1 - t0 < 1.0f / 256.0f) return;
  const Single tm = (t0 + t1) / 2.0f;
  const TPointF M = curveAt(A, B, C, tm);
  const Single dx = M.x - (E0.x + E1.x) / 2.0f;
  const Single dy = M.y - (E0.y + E1.y) / 2.0f;
  // Compares the curve's middle with the chord's middle; 0.0625 is 0.25 squared. Halving t
  // quarters the gap: 4 pixels become 1, then 0.25, which still splits, then 0.0625, which stops.
  if (dx * dx + dy * dy < 0.0625f) return;
  subdivideCurve(out, A, B, C, t0, tm, E0, M);
  out.push_back(M);
  subdivideCurve(out, A, B, C, tm, t1, M, E1);
}

void flattenCurve(std::vector<TPointF>& out, TPointF A, TPointF B, TPointF C) {
  out.clear();
  out.reserve(1024);
  const TPointF P0 = curveAt(A, B, C, 0.0f), P1 = curveAt(A, B, C, 1.0f);
  out.push_back(P0);
  subdivideCurve(out, A, B, C, 0.0f, 1.0f, P0, P1);
  out.push_back(P1);
}

}  // namespace

Integer figureToInt(Single v) {
  // NaN is the only value unequal to itself. The limits are tested before the cast because
  // converting an out-of-range float is undefined; 2147483647.0f is held as 2147483648, so what
  // passes the test fits.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<Integer>(v);
}

void snapViewPointToGrid(const IFigureSpace& S, TPoint& P) {
  TPointF q = S.viewToPaper(P);
  snapPointToGrid(q, true, S.gridView());
  P = truncPoint(S.paperToView(q));
}

void snapPaperPointToGridInt(const IFigureSpace& S, TPointF& P) {
  snapPointToGrid(P, true, S.gridView());
  P = {std::trunc(P.x), std::trunc(P.y)};
}

TPointF stepLineAngle(TPointF p0, TPointF p1) {
  const Single dx = p1.x - p0.x, dy = p1.y - p0.y;
  Single a = std::atan2(dy, dx);
  if (a < 0) a += 6.28318530717959f;
  // The angle is not negative here, so adding half a step and truncating rounds to the nearest
  // step: 40 degrees gives 47.5 / 15, so 3 steps or 45 degrees.
  const Single k = std::trunc((a + kFigureHalfAngleStep) / kFigureAngleStep);
  const Single b = k * kFigureAngleStep;
  const Single r = std::sqrt(dx * dx + dy * dy);
  return {p0.x + r * std::cos(b), p0.y + r * std::sin(b)};
}

bool correctLinePos(IFigureSpace& S, TPoint p0, TPoint& p1) {
  // The grid takes precedence over the ruler. A grid-snapped end still goes through the angle step
  // below, while the ruler's answer is final and bypasses the constrain key.
  if (S.gridSnapActive())
    snapViewPointToGrid(S, p1);
  else if (S.rulerSnapActive())
    return S.snapPaint(p0, p1);
  if (!S.constrainKeyDown()) return false;
  if (!(p1 == p0)) {
    const TPointF q = stepLineAngle(viewPointF(p0), viewPointF(p1));
    // The small offset keeps a result such as 99.9999 from being truncated to 99.
    p1 = truncPoint({q.x + 0.01f, q.y + 0.01f});
  }
  return true;
}

std::array<TPoint, 4> calcBoxCorners(IFigureSpace& S, TPoint AFirst, TPoint ACurrent, bool ASquare,
                                     bool AFromCentre) {
  TPointF A = S.viewToPaper(AFirst);
  TPointF B = S.viewToPaper(ACurrent);
  // The start is rounded away from the current point, so the box covers its pixel: 10.4 becomes 10
  // when dragging right and 11 when dragging left.
  A.x = A.x <= B.x ? std::trunc(A.x) : std::ceil(A.x);
  A.y = A.y <= B.y ? std::trunc(A.y) : std::ceil(A.y);
  B = {std::nearbyint(B.x), std::nearbyint(B.y)};
  std::array<TPointF, 4> P = {A, TPointF{B.x, A.y}, B, TPointF{A.x, B.y}};
  if (ASquare) {
    const Single dx = B.x - A.x, dy = B.y - A.y;
    // The longer side sets the square's size and the shorter keeps its direction: dx = 30, dy =
    // -10 gives dy = -30.
    if (std::fabs(dy) < std::fabs(dx)) {
      const Single s = std::copysign(std::fabs(dx), dy);
      P[2] = {B.x, A.y + s};
      P[3] = {A.x, A.y + s};
    } else {
      const Single s = std::copysign(std::fabs(dy), dx);
      P[1] = {A.x + s, A.y};
      P[2] = {A.x + s, B.y};
    }
  }
  if (AFromCentre) {
    // Mirrors the far corner through the start: start (50, 50) and corner (70, 60) give (30, 40).
    P[0] = {2 * A.x - P[2].x, 2 * A.y - P[2].y};
    P[1].y = P[0].y;
    P[3].x = P[0].x;
  }
  if (S.gridSnapActive()) {
    snapPaperPointToGridInt(S, P[0]);
    snapPaperPointToGridInt(S, P[2]);
    P[1] = {P[2].x, P[0].y};
    P[3] = {P[0].x, P[2].y};
  } else if (S.rulerSnapActive()) {
    // q starts as a copy of the box because snapBox may leave it unwritten; the unsnapped corners
    // then remain.
    std::array<TPointF, 4> q = P;
    S.snapBox(P[0], P[2], q);
    for (std::size_t i = 0; i < 4; ++i) P[i] = {std::trunc(q[i].x), std::trunc(q[i].y)};
  }
  std::array<TPoint, 4> out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = floorPoint(S.paperToView(P[i]));
  return out;
}

SEllipseAxis calcEllipseAxisPoints(const IFigureSpace& S, TPoint AFirst, TPoint ACurrent,
                                   bool ACircle, bool AFromCentre, bool AToView) {
  TPointF P = S.viewToPaper(AFirst);
  TPointF Q = S.viewToPaper(ACurrent);
  const TPointF C = P;
  if (ACircle) constrainSquare(P, Q);
  if (AFromCentre) P = {C.x - (Q.x - C.x), C.y - (Q.y - C.y)};
  if (S.gridSnapActive()) {
    snapPointToGrid(P, true, S.gridView());
    snapPointToGrid(Q, true, S.gridView());
  }
  SEllipseAxis r;
  r.span0 = P;
  r.span1 = Q;
  const Single left = std::min(P.x, Q.x), right = std::max(P.x, Q.x);
  const Single top = std::min(P.y, Q.y), bottom = std::max(P.y, Q.y);
  r.left = {left, (top + bottom) / 2};
  r.right = {right, (top + bottom) / 2};
  r.top = {(left + right) / 2, top};
  if (AToView) {
    r.left = S.paperToView(r.left);
    r.right = S.paperToView(r.right);
    r.top = S.paperToView(r.top);
  }
  return r;
}

Integer makeEllipseGuide(const IFigureSpace& S, TPoint AFirst, TPoint ACurrent, bool ACircle,
                         bool AFromCentre, std::vector<TPoint>& AList) {
  AList.clear();
  const double dx = double(ACurrent.x) - AFirst.x, dy = double(ACurrent.y) - AFirst.y;
  // 256 is 16 squared; doubles keep the differences and squares of large coordinates from
  // overflowing.
  if (dx * dx + dy * dy < 256.0) return 0;
  const SEllipseAxis e = calcEllipseAxisPoints(S, AFirst, ACurrent, ACircle, AFromCentre, false);
  std::vector<TPointF> outline(static_cast<std::size_t>(kEllipseOutlineMax));
  Integer n = 0;
  if (!makeEllipsePoints(outline.data(), kEllipseOutlineMax, e.left, e.right, e.top, n, true) ||
      n <= 0)
    return 0;
  AList.resize(static_cast<std::size_t>(n) + 1);
  for (Integer i = 0; i < n; ++i)
    AList[static_cast<std::size_t>(i)] =
        floorPoint(S.paperToView(outline[static_cast<std::size_t>(i)]));
  // The spare entry repeats the first point to close the outline; the answered count leaves it
  // out.
  AList[static_cast<std::size_t>(n)] = AList[0];
  return n;
}

void makeCurveGuide(TPoint A, TPoint B, TPoint C, std::vector<TPoint>& AList) {
  std::vector<TPointF> pts;
  flattenCurve(pts, viewPointF(A), viewPointF(B), viewPointF(C));
  AList.resize(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i)
    AList[i] = floorPoint({pts[i].x + 0.5f, pts[i].y + 0.5f});
}

void makeCurvePaperPoints(std::vector<TPointF>& APoints, TPointF A, TPointF B, TPointF C) {
  flattenCurve(APoints, A, B, C);
}

}  // namespace vg
