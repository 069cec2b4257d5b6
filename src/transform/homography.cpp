/*
 * Finds the projective map of four point pairs as a linear system of eight equations, two per
 * corner, in the unknowns a to h. solveHomography fills the matrix, has invertMatrix8 replace it
 * by its inverse and multiplies that by the right-hand side. The work is done in double and
 * narrowed to Single at the end.
 */
#include "transform/homography.h"

#include <cmath>
#include <utility>

namespace vg {

bool invertMatrix8(double m[8][8]) {
  Integer swapRow[8];
  for (Integer col = 0; col < 8; ++col) {
    Integer piv = col;
    for (Integer r = col + 1; r < 8; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[piv][col])) piv = r;
    if (m[piv][col] == 0) return false;
    swapRow[col] = piv;
    if (piv != col)
      for (Integer j = 0; j < 8; ++j) std::swap(m[piv][j], m[col][j]);
    const double p = m[col][col];
    // The pivot column makes room for the inverse's column: the 1 stored here becomes 1 / p by the
    // division, and the 0 stored at m[r][col] below becomes -f / p.
    m[col][col] = 1;
    for (Integer j = 0; j < 8; ++j) m[col][j] /= p;
    for (Integer r = 0; r < 8; ++r) {
      if (r == col) continue;
      const double f = m[r][col];
      if (f == 0) continue;
      m[r][col] = 0;
      for (Integer j = 0; j < 8; ++j) m[r][j] -= f * m[col][j];
    }
  }
  // The swaps are undone last one first, since each was made on top of the earlier ones.
  for (Integer col = 7; col >= 0; --col)
    if (swapRow[col] != col)
      for (Integer r = 0; r < 8; ++r) std::swap(m[r][col], m[r][swapRow[col]]);
  return true;
}

bool solveHomography(const TStdTransformPoints& target, const TStdTransformPoints& src,
                     Integer level, bool relative, HomographyParam& p) {
  const Single o = static_cast<Single>(1 << level);
  const TPointF base = relative ? target[mtTopLeft] : TPointF{0, 0};
  double m[8][8] = {};
  double rhs[8];
  for (Integer k = 0; k < 4; ++k) {
    const double x = (src[k].x - base.x) / o, y = (src[k].y - base.y) / o;
    const double X = (target[k].x - base.x) / o, Y = (target[k].y - base.y) / o;
    double* r0 = m[2 * k];
    double* r1 = m[2 * k + 1];
    // X (g x + h y + 1) = a x + b y + c, with the unknowns moved to the left and X alone on the
    // right.
    r0[0] = x, r0[1] = y, r0[2] = 1, r0[6] = -X * x, r0[7] = -X * y;
    r1[3] = x, r1[4] = y, r1[5] = 1, r1[6] = -Y * x, r1[7] = -Y * y;
    rhs[2 * k] = X;
    rhs[2 * k + 1] = Y;
  }
  if (!invertMatrix8(m)) return false;
  double v[8];
  for (Integer i = 0; i < 8; ++i) {
    double s = 0;
    for (Integer j = 0; j < 8; ++j) s += m[i][j] * rhs[j];
    v[i] = s;
  }
  p = {static_cast<Single>(v[0]), static_cast<Single>(v[1]), static_cast<Single>(v[2]),
       static_cast<Single>(v[3]), static_cast<Single>(v[4]), static_cast<Single>(v[5]),
       static_cast<Single>(v[6]), static_cast<Single>(v[7])};
  return true;
}

}  // namespace vg
