// Small plane helpers the perspective guide's editing, limits, snapping and drawing share:
// clamped line intersections, directions, feet and the levelled frame (positions turned about
// the eye-level anchor so that the horizon is horizontal).
#pragma once

#include <cmath>

#include "core/exUtils.h"
#include "rulers/rulerData.h"

namespace vg::persgeom {

// The intersection of line a-b with line c-d, clamped to ±2^31; false for parallel lines.
inline bool meetAt(TPointF& out, TPointF a, TPointF b, TPointF c, TPointF d) {
  return intersectLinesClamped(out, a, b, c, d, kRulerLineLimit);
}
// p moved len along direction angle.
inline TPointF step(TPointF p, Single angle, Single len = 1) {
  return {p.x + len * static_cast<Single>(std::cos(double(angle))),
          p.y + len * static_cast<Single>(std::sin(double(angle)))};
}
inline Single dirTo(TPointF from, TPointF to) { return vectorAngle(from, to); }
inline Single distOf(TPointF a, TPointF b) { return hypotF(a.x - b.x, a.y - b.y); }
inline Single dist2Of(TPointF a, TPointF b) {
  const Single dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}
inline bool finitePos(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool samePoint(TPointF a, TPointF b) { return a.x == b.x && a.y == b.y; }
// Each coordinate limited to ±2^31 (NaN becomes the upper limit).
inline TPointF clampPos(TPointF p) {
  const auto c = [](Single v) {
    if (std::isnan(v) || v > kRulerLineLimit) return kRulerLineLimit;
    return v < -kRulerLineLimit ? -kRulerLineLimit : v;
  };
  return {c(p.x), c(p.y)};
}
// The foot of p on line a-b; false when a and b coincide or the lines do not meet.
inline bool footOnLine(TPointF& out, TPointF p, TPointF a, TPointF b) {
  const TPointF q{p.x - (b.y - a.y), p.y + (b.x - a.x)};
  if (samePoint(a, b)) return false;
  return meetAt(out, a, b, p, q);
}
// The line through p in direction angle, as its second point.
inline TPointF towards(TPointF p, Single angle) { return step(p, angle, 1); }

// Positions turned about an anchor by minus an angle (none when the angle is exactly 0).
struct Levelled {
  TPointF anchor;
  Single angle = 0;
  TPointF in(TPointF p) const {
    if (angle != 0) rotatePoint(p, anchor, -angle);
    return p;
  }
  TPointF out(TPointF p) const {
    if (angle != 0) rotatePoint(p, anchor, angle);
    return p;
  }
};

}  // namespace vg::persgeom
