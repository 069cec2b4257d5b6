// Small geometry of the free-transform frame: rounding of positions, the frame's derived points,
// bounding rectangles, the near test and the convexity test.
#pragma once

#include <cmath>

#include "core/exUtils.h"
#include "core/types.h"
#include "transform/transformTypes.h"

namespace vg {

// The one conversion of a whole-valued position to an integer: NaN, infinities and values
// outside the 32-bit range give kNoSource, the marker of a pixel without a source.
inline Integer positionToInt(Single v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return kNoSource;
  return static_cast<Integer>(v);
}
inline Integer floorPos(Single v) { return positionToInt(std::floor(v)); }
// To nearest, halves to even.
inline Integer roundPos(Single v) { return positionToInt(std::nearbyint(v)); }
// pos + off, kNoSource staying (and arising on overflow).
inline Integer offsetPos(Integer pos, Integer off) {
  if (pos == kNoSource) return kNoSource;
  const std::int64_t r = static_cast<std::int64_t>(pos) + off;
  return r < kNoSource || r > 2147483647 ? kNoSource : static_cast<Integer>(r);
}

// Trunc(x + 0.5) for x > 0, else Trunc(x - 0.5).
inline Integer roundHalfAway(Single x) {
  return positionToInt(std::trunc(x > 0 ? x + 0.5f : x - 0.5f));
}

inline TPointF midPoint(TPointF p, TPointF q) { return {(p.x + q.x) / 2.0f, (p.y + q.y) / 2.0f}; }

// The edge points as midpoints of their corners.
void updateEdgeMidpoints(TStdTransformPoints& p);
// The intersection of the lines joining opposite edge midpoints; when they are parallel, the
// mean of the left and right midpoints' X and of the top and bottom midpoints' Y.
TPointF calcQuadCenter(const TStdTransformPoints& p);
// updateEdgeMidpoints, then the centre.
void updateDerivedPoints(TStdTransformPoints& p);
// A frame of the rectangle (x0, y0) - (x1, y1); the anchor on the centre.
TStdTransformPoints rectPoints(Single x0, Single y0, Single x1, Single y1);

// ((p - centre) scaled by (sx, sy)) turned by angle about centre.
TPointF rotateScalePoint(TPointF p, Single angle, TPointF centre, Single sx, Single sy);

// roundHalfAway of the smallest and largest corner coordinates.
sRect cornersBoundRect(const TStdTransformPoints& p);
// The smallest box holding both (an empty box counts as nothing).
sBox boxHull(const sBox& a, const sBox& b);

// p lies in the square of half-side d around m, closed on the low sides and open on the high
// sides; d = 0 asks for equality.
bool isNearPoint(TPointF m, TPointF p, Single d);

// The corner quadrilateral is convex (or degenerate in the way the sign test lets through).
bool pointsAreConvex(const TStdTransformPoints& p);

}  // namespace vg
