// Inverting the bilinear map of a quadrilateral, P(u, v) = TL + c u + b v + a u v with
// a = BR - TR - BL + TL, b = BL - TL, c = TR - TL: for a point q (relative to TL) the roots of
// A u^2 + B u + C = 0 with A = a.X c.Y - a.Y c.X, B = q.X a.Y - q.Y a.X - (c.X b.Y - b.X c.Y),
// C = q.X b.Y - q.Y b.X, and v from u.
#pragma once

#include <cmath>
#include <limits>

#include "core/types.h"
#include "transform/transformTypes.h"

namespace vg {

// The quadrilateral's coefficient vectors; e = BR - TR and f = BR - BL serve the linear case.
template <class T>
struct BilinearQuad {
  T ax, ay, bx, by, cx, cy, ex, ey, fx, fy;
  T A;    // a.X c.Y - a.Y c.X
  T kbc;  // c.X b.Y - b.X c.Y
};

// Up to two roots; NaN marks a missing u or v.
template <class T>
struct BilinearRoots {
  Integer n = 0;
  T u1 = std::numeric_limits<T>::quiet_NaN(), v1 = std::numeric_limits<T>::quiet_NaN();
  T u2 = std::numeric_limits<T>::quiet_NaN(), v2 = std::numeric_limits<T>::quiet_NaN();
  T num1 = 0;  // -B + sqrt(D) of two quadratic roots
};

template <class T>
BilinearQuad<T> makeBilinearQuad(TPointF TL, TPointF TR, TPointF BR, TPointF BL) {
  BilinearQuad<T> k;
  k.ax = ((T(BR.x) - T(TR.x)) - T(BL.x)) + T(TL.x);
  k.ay = ((T(BR.y) - T(TR.y)) - T(BL.y)) + T(TL.y);
  k.bx = T(BL.x) - T(TL.x);
  k.by = T(BL.y) - T(TL.y);
  k.cx = T(TR.x) - T(TL.x);
  k.cy = T(TR.y) - T(TL.y);
  k.ex = T(BR.x) - T(TR.x);
  k.ey = T(BR.y) - T(TR.y);
  k.fx = T(BR.x) - T(BL.x);
  k.fy = T(BR.y) - T(BL.y);
  k.A = k.ax * k.cy - k.ay * k.cx;
  k.kbc = k.cx * k.by - k.bx * k.cy;
  return k;
}

// Rounds to a whole number (halves to even) when Round, else passes the value on.
template <bool Round, class T>
inline T roundCoef(T v) {
  if constexpr (Round) return std::nearbyint(v);
  return v;
}

// The roots for B and C given (as computed, before rounding), with A = k.A; q is needed by the
// linear case. When Round, A, B and C are rounded to whole numbers. v of a root whose both
// denominators are 0 is the plain quotient (infinite or NaN).
template <bool Round, class T>
inline BilinearRoots<T> bilinearRoots(const BilinearQuad<T>& k, T B, T C, T qx, T qy) {
  BilinearRoots<T> r;
  const T A = roundCoef<Round>(k.A);
  B = roundCoef<Round>(B);
  C = roundCoef<Round>(C);
  auto vOf = [&](T u) {
    const T d1 = k.ax * u + k.bx;
    if (d1 != 0) return (qx - k.cx * u) / d1;
    return (qy - k.cy * u) / (k.ay * u + k.by);
  };
  if (A != 0) {
    const T D = B * B - T(4) * A * C;
    if (D < 0 || std::isnan(D)) return r;
    const T twoA = T(2) * A;
    if (D == 0) {
      r.n = 1;
      r.u1 = -B / twoA;
      r.v1 = vOf(r.u1);
      return r;
    }
    const T sq = std::sqrt(D);
    r.n = 2;
    r.num1 = -B + sq;
    r.u1 = r.num1 / twoA;
    r.v1 = vOf(r.u1);
    r.u2 = (-B - sq) / twoA;
    r.v2 = vOf(r.u2);
    return r;
  }
  if (B == 0) return r;
  if (k.bx == 0 && k.ex == 0) C = roundCoef<Round>(qy * k.cx - qx * k.cy);
  const T root = -C / B;
  const T d1 = k.ax * root + k.bx;
  r.n = 1;
  if (d1 != 0) {
    r.u1 = root;
    r.v1 = (qx - k.cx * root) / d1;
  } else if (k.cy != 0) {
    r.v1 = root;
    r.u1 = (qy - k.ey * root) / k.cy;
  } else {
    r.u1 = qx / (k.cx != 0 ? k.cx : k.fx);
    r.v1 = qy / (k.by != 0 ? k.by : k.fy);
  }
  return r;
}

// B and C of the point q, computed directly.
template <bool Round, class T>
inline BilinearRoots<T> bilinearRootsAt(const BilinearQuad<T>& k, T qx, T qy) {
  const T B = (qx * k.ay - qy * k.ax) - k.kbc;
  const T C = qx * k.by - qy * k.bx;
  return bilinearRoots<Round>(k, B, C, qx, qy);
}

inline bool inUnit(Single u, Single v) { return u >= 0 && u <= 1 && v >= 0 && v <= 1; }

// The usual root choice: the first root, or the second when the first lies outside 0..1 and a
// second exists. False (u, v NaN) without a root.
inline bool chooseRoot(const BilinearRoots<Single>& r, Single& u, Single& v) {
  if (r.n == 0) {
    u = v = std::numeric_limits<Single>::quiet_NaN();
    return false;
  }
  if (r.n == 2 && !inUnit(r.u1, r.v1)) {
    u = r.u2;
    v = r.v2;
  } else {
    u = r.u1;
    v = r.v1;
  }
  return true;
}

// The coefficient vectors of the corners TL, TR, BR, BL and the point q = pos - TL, each
// component rounded half away from zero, as solveInverseBilinear takes them.
struct RoundedBilinear {
  TPointF a, b, c, q, e, f;
};
RoundedBilinear roundedBilinear(TPointF TL, TPointF TR, TPointF BR, TPointF BL, TPointF pos);
// solveInverseBilinear of the rounded form.
bool solveInverseBilinear(const RoundedBilinear& k, Single& u1, Single& v1, Single& u2, Single& v2);

// Both solutions from coefficient vectors already rounded half away from zero, with A, B and C
// kept exact; -1 for a missing u or v (also for a v whose two denominators are 0). False
// without a solution.
bool solveInverseBilinear(TPointF a, TPointF b, TPointF c, TPointF q, TPointF e, TPointF f,
                          Single& u1, Single& v1, Single& u2, Single& v2);

// Single inputs (corner form), A, B, C rounded to whole numbers. Bit 0 of the answer: the first
// solution exists; bit 1: the second (the linear case gives bit 0 alone).
Integer solveInverseBilinear2(TPointF TL, TPointF TR, TPointF BR, TPointF BL, TPointF q, Single& u1,
                              Single& v1, Single& u2, Single& v2);

// The roots of A x^2 + B x + C; both the linear root when A = 0; false when D < 0 or A = B = 0.
bool solveQuadratic(Single A, Single B, Single C, Single& r1, Single& r2);

}  // namespace vg
