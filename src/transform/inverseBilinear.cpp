/*
 * Wraps the root templates of the header for callers that want plain output values. The vector
 * form solves in double with A, B and C unrounded, the corner form in Single with them rounded, so
 * the two can take different branches near A = 0. solveQuadratic stands apart from both.
 */
#include "transform/inverseBilinear.h"

#include "transform/transformGeometry.h"

namespace vg {

bool solveInverseBilinear(TPointF a, TPointF b, TPointF c, TPointF q, TPointF e, TPointF f,
                          Single& u1, Single& v1, Single& u2, Single& v2) {
  u1 = v1 = u2 = v2 = -1;
  // Whole-valued inputs: the products are exact in double.
  BilinearQuad<double> k;
  k.ax = a.x;
  k.ay = a.y;
  k.bx = b.x;
  k.by = b.y;
  k.cx = c.x;
  k.cy = c.y;
  k.ex = e.x;
  k.ey = e.y;
  k.fx = f.x;
  k.fy = f.y;
  k.A = k.ax * k.cy - k.ay * k.cx;
  k.kbc = k.cx * k.by - k.bx * k.cy;
  const BilinearRoots<double> r = bilinearRootsAt<false>(k, double(q.x), double(q.y));
  if (r.n == 0) return false;
  // A root can exist while its v is infinite or NaN, so true may still come with a -1.
  auto out = [](double x) { return std::isfinite(x) ? static_cast<Single>(x) : -1.0f; };
  u1 = out(r.u1);
  v1 = out(r.v1);
  if (r.n == 2) {
    u2 = out(r.u2);
    v2 = out(r.v2);
  }
  return true;
}

RoundedBilinear roundedBilinear(TPointF TL, TPointF TR, TPointF BR, TPointF BL, TPointF pos) {
  auto rnd = [](Single x, Single y) {
    return TPointF{static_cast<Single>(roundHalfAway(x)), static_cast<Single>(roundHalfAway(y))};
  };
  // The order must follow the fields a, b, c, q, e, f; the differences are taken in Single before
  // they are rounded.
  return {rnd(((BR.x - TR.x) - BL.x) + TL.x, ((BR.y - TR.y) - BL.y) + TL.y),
          rnd(BL.x - TL.x, BL.y - TL.y),
          rnd(TR.x - TL.x, TR.y - TL.y),
          rnd(pos.x - TL.x, pos.y - TL.y),
          rnd(BR.x - TR.x, BR.y - TR.y),
          rnd(BR.x - BL.x, BR.y - BL.y)};
}

bool solveInverseBilinear(const RoundedBilinear& k, Single& u1, Single& v1, Single& u2,
                          Single& v2) {
  return solveInverseBilinear(k.a, k.b, k.c, k.q, k.e, k.f, u1, v1, u2, v2);
}

Integer solveInverseBilinear2(TPointF TL, TPointF TR, TPointF BR, TPointF BL, TPointF q, Single& u1,
                              Single& v1, Single& u2, Single& v2) {
  const BilinearQuad<Single> k = makeBilinearQuad<Single>(TL, TR, BR, BL);
  const BilinearRoots<Single> r = bilinearRootsAt<true>(k, q.x, q.y);
  u1 = r.u1;
  v1 = r.v1;
  u2 = r.u2;
  v2 = r.v2;
  // Two roots set both bits, hence 3; without a root the four outputs are NaN.
  return r.n == 0 ? 0 : r.n == 1 ? 1 : 3;
}

bool solveQuadratic(Single A, Single B, Single C, Single& r1, Single& r2) {
  if (A == 0) {
    if (B == 0) return false;
    r1 = r2 = -C / B;
    return true;
  }
  const Single D = B * B - 4.0f * A * C;
  if (D < 0) return false;
  const Single sq = std::sqrt(D);
  // A = 1, B = -3, C = 2 gives D = 1 and the roots 2 and 1; for a negative A, r1 is the smaller
  // one.
  r1 = (-B + sq) / (2.0f * A);
  r2 = (-B - sq) / (2.0f * A);
  return true;
}

}  // namespace vg
