// The ellipse through three points and its points: a1 and b1 are the ends of one axis (their
// middle is the centre), c lies on the ellipse. Rows of points for the fillers (one or two
// points per integer row) and outline points for the drawing window.
#pragma once

#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

// Held in memory only, so laid out naturally.
struct SRotEllipse {
  bool enable;
  Single det;
  TPointF a0, b0, c0;  // the three points
  TPointF a1, b1, c1;  // the same relative to the centre
  TPointF o1;          // the centre
  Single A2, B2, L, M, N, P, Q, k1;
  sFRange rngFY;
  sRange rngY;
};

// Sets the ellipse up: L x^2 + 2M x y + N y^2 = A2 B2 around o1. enable is false for equal axis
// ends, collinear points, non-finite points or a size whose terms P or k1 are not finite.
void initRotEllipse(SRotEllipse& re, TPointF a, TPointF b, TPointF c);
// The points of integer row y (0, 1 or 2; two from left to right); answers their count.
Integer rotEllipseRowPoints(const SRotEllipse& re, Integer y, TPointF* APoints);

// Row mode: the row points of every row of the ellipse, at most ACapacity (2 per row);
// outline mode: 4k - 4 points around the ellipse from a quarter arc of k points, at most
// ACapacity. ACount receives the number written; false for an invalid ellipse.
bool makeEllipsePoints(TPointF* APoints, Integer ACapacity, TPointF a, TPointF b, TPointF c,
                       Integer& ACount, bool AOutline);
// The room makeEllipsePoints needs in row mode (2 per row); 0 for an invalid ellipse.
Integer ellipseRowPointCapacity(TPointF a, TPointF b, TPointF c);

}  // namespace vg
