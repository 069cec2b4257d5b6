/*
 * Derives the free-transform frame's secondary points from its four corners and answers geometric
 * questions about frames and boxes. After a corner changes, the midpoints and centre are stale
 * until updateDerivedPoints runs; it does the midpoints first because the centre is computed from
 * them. That refresh leaves the anchor alone, which only rectPoints sets here.
 */
#include "transform/transformGeometry.h"

#include <algorithm>

#include "core/exUtils.h"

namespace vg {

void updateEdgeMidpoints(TStdTransformPoints& p) {
  p[mtTop] = midPoint(p[mtTopLeft], p[mtTopRight]);
  p[mtRight] = midPoint(p[mtTopRight], p[mtBottomRight]);
  p[mtBottom] = midPoint(p[mtBottomLeft], p[mtBottomRight]);
  p[mtLeft] = midPoint(p[mtTopLeft], p[mtBottomLeft]);
}

TPointF calcQuadCenter(const TStdTransformPoints& p) {
  TPointF c;
  if (intersectLines(c, p[mtTop], p[mtBottom], p[mtLeft], p[mtRight])) return c;
  return {(p[mtLeft].x + p[mtRight].x) / 2.0f, (p[mtTop].y + p[mtBottom].y) / 2.0f};
}

void updateDerivedPoints(TStdTransformPoints& p) {
  updateEdgeMidpoints(p);
  p[mtCenter] = calcQuadCenter(p);
}

TStdTransformPoints rectPoints(Single x0, Single y0, Single x1, Single y1) {
  TStdTransformPoints p{};
  p[mtTopLeft] = {x0, y0};
  p[mtTopRight] = {x1, y0};
  p[mtBottomRight] = {x1, y1};
  p[mtBottomLeft] = {x0, y1};
  updateEdgeMidpoints(p);
  p[mtCenter] = {(x0 + x1) / 2.0f, (y0 + y1) / 2.0f};
  p[mtAnchor] = p[mtCenter];
  return p;
}

TPointF rotateScalePoint(TPointF p, Single angle, TPointF centre, Single sx, Single sy) {
  // Scaling comes before turning, so it acts along the unturned axes: (3, 0) about (1, 0) with sx
  // = 2 and a quarter turn gives (1, 4).
  const Single dx = (p.x - centre.x) * sx;
  const Single dy = (p.y - centre.y) * sy;
  const Single cs = std::cos(angle), sn = std::sin(angle);
  return {cs * dx - sn * dy + centre.x, sn * dx + cs * dy + centre.y};
}

sRect cornersBoundRect(const TStdTransformPoints& p) {
  Single x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
  // Relies on eMarkerType numbering the corners 0 to 3.
  for (Integer i = 1; i < 4; ++i) {
    x0 = std::min(x0, p[i].x);
    y0 = std::min(y0, p[i].y);
    x1 = std::max(x1, p[i].x);
    y1 = std::max(y1, p[i].y);
  }
  return {roundHalfAway(x0), roundHalfAway(y0), roundHalfAway(x1), roundHalfAway(y1)};
}

sBox boxHull(const sBox& a, const sBox& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const Integer x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const Integer x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool isNearPoint(TPointF m, TPointF p, Single d) {
  // The half-open test below could never hold for d = 0.
  if (d == 0) return m == p;
  return m.x - d <= p.x && p.x < m.x + d && m.y - d <= p.y && p.y < m.y + d;
}

static Single cross(TPointF p, TPointF q) { return p.x * q.y - p.y * q.x; }
static TPointF sub(TPointF p, TPointF q) { return {p.x - q.x, p.y - q.y}; }

bool pointsAreConvex(const TStdTransformPoints& p) {
  const TPointF TL = p[mtTopLeft], TR = p[mtTopRight], BR = p[mtBottomRight], BL = p[mtBottomLeft];
  // Each diagonal must have the other two corners on opposite sides. An upright square makes all
  // four tests true and a mirrored one makes all four false; a mixture means a dented or crossed
  // frame.
  const bool c1 = cross(sub(TR, BL), sub(TL, BL)) < 0;
  const bool c2 = cross(sub(TR, BL), sub(BR, BL)) > 0;
  const bool c3 = cross(sub(BR, TL), sub(TR, TL)) < 0;
  const bool c4 = cross(sub(BR, TL), sub(BL, TL)) > 0;
  return (c1 && c2 && c3 && c4) || (!c1 && !c2 && !c3 && !c4);
}

}  // namespace vg
