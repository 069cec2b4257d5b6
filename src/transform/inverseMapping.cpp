/*
 * Maps destination pixels and grid points back into the source image of a four-corner transform,
 * by a projective map, an inverted bilinear map or a blend of both, as in.ratio says. prepareLevel
 * turns the input into constants for one level; the row loops then step sums along x and divide
 * them. mapInversePos writes pixel centres, mapTransformInfo adds ripmap levels measured between
 * neighbouring grid points, and mapGridPositions writes the grid points themselves. Where
 * VG_MAPPING_LANES is defined, four-lane code repeats the scalar arithmetic in the same order, so
 * a change to one belongs in the other too.
 */
#include "transform/inverseMapping.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "transform/inverseMappingDetail.h"
#include "transform/mappingLanes.h"

namespace vg {

using namespace mapping_detail;

// ---------------------------------------------------------------------------------------
// Preparation

bool mappingHomography(const MappingInput& in, Integer level, HomographyParam& p) {
  // Solved into a local, so that p keeps its old value when the system is singular or a
  // coefficient is not finite in Single.
  HomographyParam q;
  if (!solveHomography(in.first, in.snap, level, in.newer, q)) return false;
  for (Single v : {q.a, q.b, q.c, q.d, q.e, q.f, q.g, q.h})
    if (!std::isfinite(v)) return false;
  p = q;
  return true;
}

namespace mapping_detail {

// The destination corners are divided by 2^level in both modes; divideSource decides whether the
// source origin F0 and size W1, H1 are divided as well or stay in level 0 pixels. The homography
// does not follow divideSource: it is solved in level units, and callers that want undivided
// results must scale its quotient.
LevelSetup prepareLevel(const MappingInput& in, Integer level, bool divideSource) {
  LevelSetup s;
  s.o = static_cast<Single>(1 << level);
  TPointF c[4];
  for (Integer k = 0; k < 4; ++k) {
    c[k] = in.snap[k];
    if (level > 0) c[k] = {c[k].x / s.o, c[k].y / s.o};
  }
  s.origin = c[mtTopLeft];
  s.quad = makeBilinearQuad<Single>(c[mtTopLeft], c[mtTopRight], c[mtBottomRight], c[mtBottomLeft]);
  s.F0 = in.first[mtTopLeft];
  s.W1 = static_cast<Single>(in.firstWidth);
  s.H1 = static_cast<Single>(in.firstHeight);
  if (divideSource && level > 0) {
    s.F0 = {s.F0.x / s.o, s.F0.y / s.o};
    // Integer division drops the remainder: a width of 101 becomes 50 at level 1.
    s.W1 = static_cast<Single>(in.firstWidth / (1 << level));
    s.H1 = static_cast<Single>(in.firstHeight / (1 << level));
  }
  s.newer = in.newer;
  // With newer set, solveHomography takes the top left corner of in.first off both sides. A
  // destination point therefore needs the same shift taken off before evaluation, and the source
  // origin added to the result afterwards. The shift is in level units whatever divideSource says,
  // like the homography.
  s.evalShift =
      in.newer ? TPointF{in.first[mtTopLeft].x / s.o, in.first[mtTopLeft].y / s.o} : TPointF{0, 0};
  s.homOk = mappingHomography(in, level, s.hom);
  // NaN coefficients carry through to the positions, so a failed solve cannot pass for a real
  // mapping.
  if (!s.homOk) s.hom = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  s.hom64 = s.hom;
  // Only the numerators are scaled, which makes the quotients come out in 1/64 pixels; g and h
  // form the shared denominator and must stay as they are.
  s.hom64.a = s.hom.a * 64.0f;
  s.hom64.b = s.hom.b * 64.0f;
  s.hom64.c = s.hom.c * 64.0f;
  s.hom64.d = s.hom.d * 64.0f;
  s.hom64.e = s.hom.e * 64.0f;
  s.hom64.f = s.hom.f * 64.0f;
  return s;
}

// Bits 0 and 1 of set tell which solutions exist, as solveInverseBilinear2 returns them. Of two,
// one inside 0..1 wins, the first before the second. If both lie outside, the one whose larger
// absolute coordinate is smaller wins, and a tie goes to the first: (1.5, 0.2) against (-3, 0.5)
// compares 1.5 with 3 and takes the first. chooseRoot differs here, as it falls back to the second
// without comparing.
bool chooseIntegrationRoot(Integer set, Single u1, Single v1, Single u2, Single v2, Single& u,
                           Single& v) {
  const bool has1 = set & 1, has2 = set & 2;
  if (has1 && has2) {
    if (inUnit(u1, v1)) {
      u = u1, v = v1;
    } else if (inUnit(u2, v2)) {
      u = u2, v = v2;
    } else if (std::max(std::fabs(u1), std::fabs(v1)) <= std::max(std::fabs(u2), std::fabs(v2))) {
      u = u1, v = v1;
    } else {
      u = u2, v = v2;
    }
    return true;
  }
  if (has1 || has2) {
    u = has1 ? u1 : u2;
    v = has1 ? v1 : v2;
    return true;
  }
  u = v = kNaN;
  return false;
}

}  // namespace mapping_detail

// The bounding box of the snapped corners in pixels of the level, x1 and y1 exclusive. The right
// and bottom edges are rounded up so that partly covered pixels are kept: a right edge at 11 is
// 5.5 at level 1 and gives x1 = 6.
sRect mappingDestRect(const MappingInput& in, Integer level, bool clampToPaper) {
  const Single o = static_cast<Single>(1 << level);
  Single x0 = in.snap[0].x, y0 = in.snap[0].y, x1 = x0, y1 = y0;
  for (Integer k = 1; k < 4; ++k) {
    x0 = std::min(x0, in.snap[k].x);
    y0 = std::min(y0, in.snap[k].y);
    x1 = std::max(x1, in.snap[k].x);
    y1 = std::max(y1, in.snap[k].y);
  }
  if (clampToPaper) {
    // The clamp has to come before the division, because the paper size is not divided by the
    // level's scale.
    x0 = std::max(0.0f, x0);
    y0 = std::max(0.0f, y0);
    x1 = std::min(x1, static_cast<Single>(in.paper.x));
    y1 = std::min(y1, static_cast<Single>(in.paper.y));
  }
  sRect r{floorPos(x0 / o), floorPos(y0 / o), positionToInt(std::ceil(x1 / o)),
          positionToInt(std::ceil(y1 / o))};
  // A coordinate that has no integer form, or a quadrilateral wholly off the paper after clamping,
  // ends as the empty rectangle.
  if (r.x0 == kNoSource || r.y0 == kNoSource || r.x1 == kNoSource || r.y1 == kNoSource ||
      r.x1 <= r.x0 || r.y1 <= r.y0)
    return {};
  return r;
}

// The fractional part of the square root's mantissa as a weight, from the bits of a positive x.
// Halving m for an odd exponent field puts m at x * 2^30 with x brought into 1..4 by a power of 4,
// so 1 and 4 give the same weight. The loop then searches for r, about the square root of m, in
// units of 1/32768. For x = 1 all six steps go down, from 49152 to 33024, and the weight is 1.
Byte ripmapInterpolateWeight(Single x) {
  Cardinal bits;
  std::memcpy(&bits, &x, 4);
  Cardinal m = ((bits & 0x7FFFFFu) | 0x800000u) << 8;
  if ((bits >> 23) & 1u) m >>= 1;
  // The middle of 32768 .. 65536, which is where the square root of m lies; the steps 8192 down to
  // 256 close in on it.
  Cardinal r = 49152;
  for (Integer k = 13; k >= 8; --k) {
    // r is at most 65024 in this comparison, so r * r still fits in 32 bits.
    if (m < r * r) {
      r -= 1u << k;
    } else {
      r += 1u << k;
    }
  }
  // 8355840 is 255 * 32768, so this is (r - 32768) * 255 / 32768 rounded down. r ends within 33024
  // .. 65280, hence a weight within 1 .. 253.
  return static_cast<Byte>((r * 255u - 8355840u) >> 15);
}

// ---------------------------------------------------------------------------------------
// Pixel centres

namespace {

// Bilinear serves ratio 0, Projective ratios from 100 up and Blend those between; as a template
// argument it keeps the choice out of the pixel loops.
enum class Ratio { Bilinear, Blend, Projective };

// Pixels are taken in runs: the sums of a run are walked serially (each one rounded in the
// written order), then divided and converted four lanes at a time.
constexpr Integer kRun = 64;

// The projective numerators and denominator along a row, advanced by a, d and g per pixel.
struct ProjectiveWalk {
  Single nx, ny, den;
  Single a, d, g;
  // The sums of the next m pixels; the walk moves past them.
  void take(Integer m, Single* x, Single* y, Single* w) {
    // The sums grow by repeated Single addition and carry their rounding along. Computing a * x
    // afresh for a pixel would give slightly different values, while splitting a row into other
    // run lengths changes nothing.
    for (Integer i = 0; i < m; ++i) {
      x[i] = nx;
      y[i] = ny;
      w[i] = den;
      nx = nx + a;
      ny = ny + d;
      den = den + g;
    }
  }
};

// The sums at (px, py), stepping one pixel along x: numerators from n, the denominator from dn.
ProjectiveWalk walkFrom(const HomographyParam& n, const HomographyParam& dn, Single px, Single py) {
  // The two parameter sets are separate so that numerators scaled by 64 can go with the unscaled
  // denominator.
  return {(n.a * px + n.b * py) + n.c,
          (n.d * px + n.e * py) + n.f,
          (dn.g * px + dn.h * py) + 1.0f,
          n.a,
          n.d,
          dn.g};
}

// Centres of the next m (<= kRun) pixels of the walk: round((n * scale) / den) offset by off.
void projectiveCentres(ProjectiveWalk& w, Single scale, TPoint off, Integer m,
                       TTransformInfo* out) {
  // The aligned loads below need the 16-byte alignment, and m above kRun would write past these
  // arrays.
  alignas(16) Single X[kRun], Y[kRun], D[kRun];
  w.take(m, X, Y, D);
  Integer i = 0;
#ifdef VG_MAPPING_LANES
  using namespace mapping_lanes;
  const __m128 sc = _mm_set1_ps(scale);
  for (; i + 4 <= m; i += 4) {
    const __m128 d = _mm_load_ps(D + i);
    const __m128i cx = roundPos4(_mm_div_ps(_mm_mul_ps(_mm_load_ps(X + i), sc), d));
    const __m128i cy = roundPos4(_mm_div_ps(_mm_mul_ps(_mm_load_ps(Y + i), sc), d));
    storeCentres4(out + i, offsetPos4(cx, off.x), offsetPos4(cy, off.y));
  }
#endif
  // Finishes the up to three pixels left by the lanes, or does the whole run without them.
  for (; i < m; ++i)
    out[i].tiTransformCenter = {offsetPos(roundPos((X[i] * scale) / D[i]), off.x),
                                offsetPos(roundPos((Y[i] * scale) / D[i]), off.y)};
}

// Ratio 100: the projective centres (offsetPos by 0 changes nothing, so the older arithmetic
// shares the path).
void projectivePosRows(const LevelSetup& s, Single scale, TPoint off, const sRect& rect,
                       TTransformInfo* out, std::ptrdiff_t stride) {
  // hom64 makes the centres come out in 1/64 pixels. out stands for pixel (0, 0), so rows and
  // columns are indexed by absolute coordinates, and the 0.5 puts the evaluation at pixel centres.
  const HomographyParam& h = s.hom64;
  const Single px0 = (static_cast<Single>(rect.x0) + 0.5f) - s.evalShift.x;
  for (Integer y = rect.y0; y < rect.y1; ++y) {
    TTransformInfo* row = out + y * stride;
    const Single py = (static_cast<Single>(y) + 0.5f) - s.evalShift.y;
    ProjectiveWalk w = walkFrom(h, s.hom, px0, py);
    // projectiveCentres leaves w at the start of the next run, so the runs must be taken in order
    // from rect.x0.
    for (Integer x = rect.x0; x < rect.x1; x += kRun)
      projectiveCentres(w, scale, off, std::min(kRun, rect.x1 - x), row + x);
  }
}

// Ratios below 100: the bilinear solution, blended with the projective position above 0.
template <Ratio R, bool Newer>
struct BilinearCentres {
  // r weights the projective position and r1 the bilinear one; F0x64 and F0y64 are the source
  // origin in 1/64 pixels.
  const LevelSetup& s;
  Single scale, r, r1, F0x64, F0y64;

  // One pixel: q its point relative to the bilinear origin with the row's stepped products,
  // (nx, ny, den) its projective sums.
  TPoint pixel(Single qx, Single qy, Single B, Single C, Single nx, Single ny, Single den) const {
    const BilinearRoots<Single> roots = bilinearRoots<true>(s.quad, B, C, qx, qy);
    Single u, v;
    chooseRoot(roots, u, v);
    // u and v are fractions of the source size: with W1 = 100 and F0x64 = 0, u = 0.5 gives 3200,
    // which is pixel 50 in 1/64 units.
    const Single bx = u * s.W1 * 64.0f + F0x64;
    const Single by = v * s.H1 * 64.0f + F0y64;
    if constexpr (R == Ratio::Bilinear) {
      // v can be infinite although a root exists, when both of its denominators are 0, so testing
      // for NaN alone would not do.
      if (std::isfinite(u) && std::isfinite(v)) return {floorPos(bx), floorPos(by)};
      return {kNoSource, kNoSource};
    } else {
      Single hx = (nx * scale) / den, hy = (ny * scale) / den;
      // The newer homography is relative to the source origin, which is added back here; the older
      // one already yields absolute positions.
      if constexpr (Newer) {
        hx = hx + F0x64;
        hy = hy + F0y64;
      }
      // Without a root, or too far outside the quadrilateral, the bilinear share is dropped and
      // the projective position stands alone.
      if (std::isnan(u) || !inLooseUnit(u, v)) return {floorPos(hx), floorPos(hy)};
      return {floorPos(hx * r + bx * r1), floorPos(hy * r + by * r1)};
    }
  }

#ifdef VG_MAPPING_LANES
  // nearbyint of four values (sign of zero kept; 2^23 and beyond, infinities and NaN as they are).
  static __m128 roundCoef4(__m128 v) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    // From 2^23 on a Single has no fraction left, and large ones would not fit the integer
    // conversion. NaN fails the comparison and so passes through as well.
    const __m128 small = _mm_cmplt_ps(_mm_andnot_ps(sign, v), _mm_set1_ps(8388608.0f));
    // The trip through integers loses a negative zero: -0.3 becomes 0, and putting the sign bit
    // back makes it -0, as nearbyint gives.
    const __m128 r = _mm_or_ps(_mm_cvtepi32_ps(_mm_cvtps_epi32(v)), _mm_and_ps(sign, v));
    return _mm_or_ps(_mm_and_ps(small, r), _mm_andnot_ps(small, v));
  }
  static __m128 select(__m128 m, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
  }
  // v of the root u: from the first denominator a.X u + b.X unless it is 0.
  __m128 vOf(__m128 u, __m128 qx, __m128 qy) const {
    const BilinearQuad<Single>& k = s.quad;
    const __m128 d1 = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(k.ax), u), _mm_set1_ps(k.bx));
    // This comparison is true for NaN, like != in the scalar code. Numerator and denominator are
    // picked by the same mask, so one division is enough.
    const __m128 first = _mm_cmpneq_ps(d1, _mm_setzero_ps());
    const __m128 n1 = _mm_sub_ps(qx, _mm_mul_ps(_mm_set1_ps(k.cx), u));
    const __m128 n2 = _mm_sub_ps(qy, _mm_mul_ps(_mm_set1_ps(k.cy), u));
    const __m128 d2 = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(k.ay), u), _mm_set1_ps(k.by));
    return _mm_div_ps(select(first, n1, n2), select(first, d1, d2));
  }
  static __m128 within(__m128 u, __m128 v, __m128 lo, __m128 hi) {
    return _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, lo), _mm_cmple_ps(u, hi)),
                      _mm_and_ps(_mm_cmpge_ps(v, lo), _mm_cmple_ps(v, hi)));
  }
  // Four pixels of a quadrilateral whose rounded A is not 0 (the quadratic case).
  void pixels4(Single A, __m128 qx, __m128 qy, __m128 B, __m128 C, __m128 nx, __m128 ny, __m128 den,
               TTransformInfo* out) const {
    using namespace mapping_lanes;
    B = roundCoef4(B);
    C = roundCoef4(C);
    const __m128 D = _mm_sub_ps(_mm_mul_ps(B, B), _mm_mul_ps(_mm_set1_ps(4.0f * A), C));
    // False for a NaN discriminant too, which then counts as no root, as in bilinearRoots.
    const __m128 some = _mm_cmpge_ps(D, _mm_setzero_ps());
    const __m128 one = _mm_cmpeq_ps(D, _mm_setzero_ps());
    const __m128 twoA = _mm_set1_ps(2.0f * A);
    const __m128 negB = _mm_xor_ps(B, _mm_set1_ps(-0.0f));
    // Lanes without a root take the square root of 0 instead of a negative number; their results
    // are overwritten by none below.
    const __m128 sq = _mm_sqrt_ps(_mm_and_ps(some, D));
    // At D = 0 the plain -B is divided, since adding the zero square root would turn -0 into +0
    // and part from the scalar result.
    const __m128 u1 = _mm_div_ps(select(one, negB, _mm_add_ps(negB, sq)), twoA);
    const __m128 v1 = vOf(u1, qx, qy);
    const __m128 u2 = _mm_div_ps(_mm_sub_ps(negB, sq), twoA);
    const __m128 v2 = vOf(u2, qx, qy);
    // The rule of chooseRoot: the second root only where two exist and the first lies outside
    // 0..1.
    const __m128 second =
        _mm_andnot_ps(_mm_or_ps(one, within(u1, v1, _mm_setzero_ps(), _mm_set1_ps(1.0f))), some);
    // All bits set is a NaN, so or-ing this mask in makes u and v NaN where there is no root.
    const __m128 none = _mm_andnot_ps(some, _mm_castsi128_ps(_mm_set1_epi32(-1)));
    const __m128 u = _mm_or_ps(select(second, u2, u1), none);
    const __m128 v = _mm_or_ps(select(second, v2, v1), none);
    const __m128 bx = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(u, _mm_set1_ps(s.W1)), _mm_set1_ps(64.0f)),
                                 _mm_set1_ps(F0x64));
    const __m128 by = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(v, _mm_set1_ps(s.H1)), _mm_set1_ps(64.0f)),
                                 _mm_set1_ps(F0y64));
    __m128i cx, cy;
    if constexpr (R == Ratio::Bilinear) {
      const __m128 inf = _mm_set1_ps(std::numeric_limits<Single>::infinity());
      const __m128 sign = _mm_set1_ps(-0.0f);
      // Clearing the sign bit and comparing with infinity rejects both infinities, and NaN as
      // well; such lanes get kNoSource.
      const __m128i finite = _mm_castps_si128(_mm_and_ps(
          _mm_cmplt_ps(_mm_andnot_ps(sign, u), inf), _mm_cmplt_ps(_mm_andnot_ps(sign, v), inf)));
      const __m128i noneI = _mm_set1_epi32(kNoSource);
      cx = _mm_or_si128(_mm_and_si128(finite, floorPos4(bx)), _mm_andnot_si128(finite, noneI));
      cy = _mm_or_si128(_mm_and_si128(finite, floorPos4(by)), _mm_andnot_si128(finite, noneI));
    } else {
      const __m128 sc = _mm_set1_ps(scale);
      __m128 hx = _mm_div_ps(_mm_mul_ps(nx, sc), den), hy = _mm_div_ps(_mm_mul_ps(ny, sc), den);
      if constexpr (Newer) {
        hx = _mm_add_ps(hx, _mm_set1_ps(F0x64));
        hy = _mm_add_ps(hy, _mm_set1_ps(F0y64));
      }
      // The bounds are those of the loose range. NaN fails each comparison, so a lane without a
      // root takes the projective position with no separate test.
      const __m128 blend = within(u, v, _mm_set1_ps(-0.01f), _mm_set1_ps(1.01f));
      const __m128 vr = _mm_set1_ps(r), vr1 = _mm_set1_ps(r1);
      cx = floorPos4(select(blend, _mm_add_ps(_mm_mul_ps(hx, vr), _mm_mul_ps(bx, vr1)), hx));
      cy = floorPos4(select(blend, _mm_add_ps(_mm_mul_ps(hy, vr), _mm_mul_ps(by, vr1)), hy));
    }
    storeCentres4(out, cx, cy);
  }
#endif

  // Writes the centres of all pixels of rect, with out standing for pixel (0, 0). Of B = q.X a.Y -
  // q.Y a.X - kbc and C = q.X b.Y - q.Y b.X only the q.X products change along a row, so these are
  // stepped while the q.Y products are computed once per row.
  void rows(const MappingInput& in, const sRect& rect, TTransformInfo* out,
            std::ptrdiff_t stride) const {
    (void)in;
    const HomographyParam& h = s.hom64;
    const BilinearQuad<Single>& k = s.quad;
    const Single px0 = (static_cast<Single>(rect.x0) + 0.5f) - s.evalShift.x;
    const Single qx0 = (static_cast<Single>(rect.x0) + 0.5f) - s.origin.x;
    const Single qXaY0 = qx0 * k.ay, qXbY0 = qx0 * k.by;
#ifdef VG_MAPPING_LANES
    // Rounded just as bilinearRoots does it, so both paths agree on the case: A = 0.4 becomes 0
    // and is linear. The linear case branches per pixel on its denominators and is left to the
    // scalar loop.
    const Single A = std::nearbyint(k.A);
    const bool lanes = A != 0;
#endif
    // X, Y and D start at zero because the pure bilinear case never fills them, yet still passes
    // them on to pixels4 and pixel.
    alignas(16) Single Q[kRun], QA[kRun], QB[kRun], X[kRun] = {}, Y[kRun] = {}, D[kRun] = {};
    for (Integer y = rect.y0; y < rect.y1; ++y) {
      TTransformInfo* row = out + y * stride;
      const Single py = (static_cast<Single>(y) + 0.5f) - s.evalShift.y;
      ProjectiveWalk w = walkFrom(h, s.hom, px0, py);
      // q.X, q.X a.Y and q.X b.Y step like the projective sums.
      ProjectiveWalk q{qx0, qXaY0, qXbY0, 1.0f, k.ay, k.by};
      const Single qy = (static_cast<Single>(y) + 0.5f) - s.origin.y;
      const Single qYaX = qy * k.ax, qYbX = qy * k.bx;
      for (Integer x0 = rect.x0; x0 < rect.x1; x0 += kRun) {
        const Integer m = std::min(kRun, rect.x1 - x0);
        q.take(m, Q, QA, QB);
        if constexpr (R == Ratio::Blend) w.take(m, X, Y, D);
        Integer i = 0;
#ifdef VG_MAPPING_LANES
        if (lanes) {
          const __m128 vqy = _mm_set1_ps(qy);
          for (; i + 4 <= m; i += 4) {
            const __m128 B =
                _mm_sub_ps(_mm_sub_ps(_mm_load_ps(QA + i), _mm_set1_ps(qYaX)), _mm_set1_ps(k.kbc));
            const __m128 C = _mm_sub_ps(_mm_load_ps(QB + i), _mm_set1_ps(qYbX));
            pixels4(A, _mm_load_ps(Q + i), vqy, B, C, _mm_load_ps(X + i), _mm_load_ps(Y + i),
                    _mm_load_ps(D + i), row + x0 + i);
          }
        }
#endif
        // Takes the remainder of the run, or the whole run when the rounded A is 0.
        for (; i < m; ++i)
          row[x0 + i].tiTransformCenter =
              pixel(Q[i], qy, (QA[i] - qYaX) - k.kbc, QB[i] - qYbX, X[i], Y[i], D[i]);
      }
    }
  }
};

// origin is the pixel that out[0] stands for; with (0, 0) out is indexed by absolute coordinates.
void fillNoSource(const sRect& rect, TTransformInfo* out, std::ptrdiff_t stride, TPoint origin) {
  for (Integer y = rect.y0; y < rect.y1; ++y) {
    TTransformInfo* row = out + (y - origin.y) * stride - origin.x;
    for (Integer x = rect.x0; x < rect.x1; ++x) row[x].tiTransformCenter = {kNoSource, kNoSource};
  }
}

}  // namespace

void mapInversePos(const MappingInput& in, Integer level, bool inPaperUnits, const sRect& rect,
                   TTransformInfo* out, std::ptrdiff_t stride) {
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
  // In paper units the source origin and size stay undivided, and scale brings the projective
  // quotient, which is in level units, up to match them.
  const LevelSetup s = prepareLevel(in, level, !inPaperUnits);
  // Ratio 0 goes on without a homography, since its positions come from the bilinear solution
  // alone.
  if (in.ratio > 0 && !s.homOk) {
    fillNoSource(rect, out, stride, {0, 0});
    return;
  }
  const Single scale = inPaperUnits ? s.o : 1.0f;
  if (in.ratio >= 100) {
    // The purely projective centres move by whole pixels only: the origin is made an integer first
    // and then multiplied by 64. The blends below add its fraction too.
    const Integer offX = in.newer ? floorPos(s.F0.x) : 0, offY = in.newer ? floorPos(s.F0.y) : 0;
    projectivePosRows(s, scale, {offX * 64, offY * 64}, rect, out, stride);
  } else if (in.ratio == 0) {
    // Newer makes no difference here, because only the projective share of a blend looks at it.
    BilinearCentres<Ratio::Bilinear, false>{
        s, scale, in.blend, 1.0f - in.blend, s.F0.x * 64.0f, s.F0.y * 64.0f}
        .rows(in, rect, out, stride);
  } else if (in.newer) {
    BilinearCentres<Ratio::Blend, true>{
        s, scale, in.blend, 1.0f - in.blend, s.F0.x * 64.0f, s.F0.y * 64.0f}
        .rows(in, rect, out, stride);
  } else {
    BilinearCentres<Ratio::Blend, false>{
        s, scale, in.blend, 1.0f - in.blend, s.F0.x * 64.0f, s.F0.y * 64.0f}
        .rows(in, rect, out, stride);
  }
}

// ---------------------------------------------------------------------------------------
// Transform info

namespace {

// One grid row: the positions the footprints measure (blend, projective or bilinear) and, for
// the blend, the bilinear positions (NaN without a solution) and whether they lie within
// -0.01 .. 1.01.
struct GridRow {
  std::vector<Single> px, py, bx, by;
  std::vector<std::uint8_t> bilInRange;
  // The last three stay empty unless a blend is computed, so only the Blend branches may index
  // them.
  GridRow(std::size_t n, bool blend)
      : px(n), py(n), bx(blend ? n : 0), by(blend ? n : 0), bilInRange(blend ? n : 0) {}
};

// Grid points X = x0 .. x1 of grid row Y into row.
template <Ratio R>
void gridRow(const MappingInput& in, const LevelSetup& s, Integer x0, Integer x1, Integer Y,
             bool laterRow, GridRow& row) {
  // Grid points are pixel corners, so no 0.5 is added, and the unscaled homography gives positions
  // in whole pixels rather than 1/64.
  const HomographyParam& h = s.hom;
  const Single px0 = static_cast<Single>(x0) - s.evalShift.x;
  const Single py = static_cast<Single>(Y) - s.evalShift.y;
  ProjectiveWalk w = walkFrom(h, h, px0, py);
  const Integer n = x1 - x0;
  if constexpr (R == Ratio::Projective) {
    const bool shift = s.newer;
    alignas(16) Single X[kRun], Yn[kRun], D[kRun];
    for (Integer i0 = 0; i0 <= n; i0 += kRun) {
      // A row has n + 1 grid points, one more than pixels: for n = 64 this makes a run of 64 and a
      // run of 1.
      const Integer m = std::min(kRun, n + 1 - i0);
      w.take(m, X, Yn, D);
      Single* ox = row.px.data() + i0;
      Single* oy = row.py.data() + i0;
      Integer i = 0;
#ifdef VG_MAPPING_LANES
      const __m128 fx = _mm_set1_ps(s.F0.x), fy = _mm_set1_ps(s.F0.y);
      for (; i + 4 <= m; i += 4) {
        const __m128 d = _mm_load_ps(D + i);
        __m128 hx = _mm_div_ps(_mm_load_ps(X + i), d), hy = _mm_div_ps(_mm_load_ps(Yn + i), d);
        if (shift) {
          hx = _mm_add_ps(hx, fx);
          hy = _mm_add_ps(hy, fy);
        }
        // Stored unaligned, because the vector's memory carries no promise of 16-byte alignment.
        _mm_storeu_ps(ox + i, hx);
        _mm_storeu_ps(oy + i, hy);
      }
#endif
      for (; i < m; ++i) {
        TPointF hom{X[i] / D[i], Yn[i] / D[i]};
        if (shift) hom = {hom.x + s.F0.x, hom.y + s.F0.y};
        ox[i] = hom.x;
        oy[i] = hom.y;
      }
    }
  } else {
    const Single r = in.blend, r1 = 1.0f - r;
    const BilinearQuad<Single>& k = s.quad;
    Single qx = static_cast<Single>(x0) - s.origin.x;
    const Single qy = static_cast<Single>(Y) - s.origin.y;
    Single qXaY = qx * k.ay, qXbY = qx * k.by;
    const Single qYaX = qy * k.ax, qYbX = qy * k.bx;
    const Single F0x = s.newer ? s.F0.x : 0.0f, F0y = s.newer ? s.F0.y : 0.0f;
    for (Integer i = 0; i <= n; ++i) {
      const BilinearRoots<Single> roots =
          bilinearRoots<true>(k, (qXaY - qYaX) - k.kbc, qXbY - qYbX, qx, qy);
      Single u, v;
      // At ratio 0 the first point of every grid row but the top one picks between two roots by
      // the sign of -B + sqrt(D), without looking at 0..1. Sending it through chooseRoot could
      // yield the other root and so change the centre and the footprint of the pixels touching it.
      if (R == Ratio::Bilinear && laterRow && i == 0 && roots.n == 2) {
        const bool first = roots.num1 > 0;
        u = first ? roots.u1 : roots.u2;
        v = first ? roots.v1 : roots.v2;
      } else {
        chooseRoot(roots, u, v);
      }
      TPointF bil{kNaN, kNaN};
      bool inRange = false;
      if (!std::isnan(u)) {
        bil = bilinearPos(s, u, v);
        inRange = inLooseUnit(u, v);
      }
      if constexpr (R == Ratio::Bilinear) {
        row.px[i] = bil.x;
        row.py[i] = bil.y;
      } else {
        TPointF hom{w.nx / w.den, w.ny / w.den};
        if (s.newer) hom = {hom.x + F0x, hom.y + F0y};
        // The grid position blends in the bilinear point even outside the loose range; the range
        // is only recorded here, for gridCentres to test.
        const TPointF pos =
            std::isnan(bil.x) ? hom : TPointF{hom.x * r + bil.x * r1, hom.y * r + bil.y * r1};
        row.px[i] = pos.x;
        row.py[i] = pos.y;
        row.bx[i] = bil.x;
        row.by[i] = bil.y;
        row.bilInRange[i] = inRange;
        // Stepped by hand, since this loop needs one point at a time; the order of additions is
        // that of take.
        w.nx = w.nx + h.a;
        w.ny = w.ny + h.d;
        w.den = w.den + h.g;
      }
      qx = qx + 1.0f;
      qXaY = qXaY + k.ay;
      qXbY = qXbY + k.by;
    }
  }
}

// The centres of pixels i0 .. i0 + m - 1 (grid points i and i + 1 of both rows) at ratios below
// 100; the blend's projective centre comes from the walk.
template <Ratio R>
void gridCentres(const MappingInput& in, const LevelSetup& s, ProjectiveWalk& w, const GridRow& top,
                 const GridRow& bottom, Integer i0, Integer m, TTransformInfo* out) {
  if constexpr (R == Ratio::Bilinear) {
    for (Integer j = 0; j < m; ++j) {
      const Integer i = i0 + j;
      const Single x00 = top.px[i], x10 = top.px[i + 1], x01 = bottom.px[i], x11 = bottom.px[i + 1];
      if (std::isnan(x00) || std::isnan(x10) || std::isnan(x01) || std::isnan(x11)) {
        out[j].tiTransformCenter = {kNoSource, kNoSource};
      } else {
        const Single y00 = top.py[i], y10 = top.py[i + 1], y01 = bottom.py[i],
                     y11 = bottom.py[i + 1];
        // The mean of the four corners times 64 is their sum times 16: x values 10, 11, 10, 11 add
        // up to 42 and give 672, which is 10.5 pixels.
        out[j].tiTransformCenter = {floorPos((((x00 + x10) + x01) + x11) * 16.0f),
                                    floorPos((((y00 + y10) + y01) + y11) * 16.0f)};
      }
    }
  } else {
    const Single r = in.blend, r1 = 1.0f - r;
    const Single F0x = s.newer ? s.F0.x : 0.0f, F0y = s.newer ? s.F0.y : 0.0f;
    alignas(16) Single X[kRun], Y[kRun], D[kRun];
    // Must run once for every run of the row, even if no pixel ends up blended, to keep the walk
    // in step with i0.
    w.take(m, X, Y, D);
    for (Integer j = 0; j < m; ++j) {
      const Integer i = i0 + j;
      const Single cx = X[j] / D[j] + F0x, cy = Y[j] / D[j] + F0y;
      // The range is tested at the bottom right grid point alone. Its flag is also 0 when that
      // point has no solution, so only the other three need a NaN test.
      if (!bottom.bilInRange[i + 1] || std::isnan(top.bx[i]) || std::isnan(top.bx[i + 1]) ||
          std::isnan(bottom.bx[i])) {
        out[j].tiTransformCenter = {floorPos(cx * 64.0f), floorPos(cy * 64.0f)};
      } else {
        const Single ax = (((top.bx[i] + top.bx[i + 1]) + bottom.bx[i]) + bottom.bx[i + 1]) * 0.25f;
        const Single ay = (((top.by[i] + top.by[i + 1]) + bottom.by[i]) + bottom.by[i + 1]) * 0.25f;
        out[j].tiTransformCenter = {floorPos((ax * r1 + cx * r) * 64.0f),
                                    floorPos((ay * r1 + cy * r) * 64.0f)};
      }
    }
  }
}

// The ripmap levels and weights of pixels i0 .. i0 + m - 1 from the footprints top[i] ->
// top[i + 1] (u) and top[i] -> bottom[i] (v); mu / mv raised to the levels written.
void gridFootprints(const GridRow& top, const GridRow& bottom, Integer i0, Integer m,
                    TTransformInfo* out, Integer& mu, Integer& mv) {
  // Reads top[i0 + m] as well, the right corner of the last pixel, which is why a grid row holds
  // one point more than the pixels.
  const Single* tx = top.px.data() + i0;
  const Single* ty = top.py.data() + i0;
  const Single* bx = bottom.px.data() + i0;
  const Single* by = bottom.py.data() + i0;
  Integer j = 0;
#ifdef VG_MAPPING_LANES
  using namespace mapping_lanes;
  if (m >= 4) {
    const __m128 bias = _mm_set1_ps(kFootprintBias);
    // Seeded with the incoming maxima, so the horizontal maximum after the loop still covers
    // earlier runs and rows.
    __m128i vmu = _mm_set1_epi32(mu), vmv = _mm_set1_epi32(mv);
    for (; j + 4 <= m; j += 4) {
      const __m128 x0 = _mm_loadu_ps(tx + j), y0 = _mm_loadu_ps(ty + j);
      const __m128 dxu = _mm_sub_ps(_mm_loadu_ps(tx + j + 1), x0);
      const __m128 dyu = _mm_sub_ps(_mm_loadu_ps(ty + j + 1), y0);
      const __m128 dxv = _mm_sub_ps(_mm_loadu_ps(bx + j), x0);
      const __m128 dyv = _mm_sub_ps(_mm_loadu_ps(by + j), y0);
      const __m128 lu = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dxu, dxu), _mm_mul_ps(dyu, dyu)), bias);
      const __m128 lv = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dxv, dxv), _mm_mul_ps(dyv, dyv)), bias);
      __m128i uLevel, uWeight, vLevel, vWeight;
      footprintLevel4(lu, uLevel, uWeight);
      footprintLevel4(lv, vLevel, vWeight);
      storeLevels4(out + j, uLevel, uWeight, vLevel, vWeight);
      vmu = max4(vmu, uLevel);
      vmv = max4(vmv, vLevel);
    }
    mu = hmax4(vmu);
    mv = hmax4(vmv);
  }
#endif
  for (; j < m; ++j) {
    TTransformInfo& t = out[j];
    const TPointF g00{tx[j], ty[j]};
    footprintLevel(squaredLength(g00, {tx[j + 1], ty[j + 1]}), t.tiURipmapLevel,
                   t.tiURipmapInterpolate);
    footprintLevel(squaredLength(g00, {bx[j], by[j]}), t.tiVRipmapLevel, t.tiVRipmapInterpolate);
    mu = std::max<Integer>(mu, t.tiURipmapLevel);
    mv = std::max<Integer>(mv, t.tiVRipmapLevel);
  }
}

// Walks the rectangle with two grid rows, the upper and lower corners of the current pixel row.
// For each run the centres are written first and then the footprints. maxU and maxV are only ever
// raised, so a caller can gather them over several rectangles.
template <Ratio R>
bool transformInfoRows(const MappingInput& in, const LevelSetup& s, const sRect& rect,
                       TTransformInfo* out, std::ptrdiff_t stride, TPoint origin,
                       const std::atomic<bool>* stop, Integer& maxU, Integer& maxV) {
  const Integer n = rect.x1 - rect.x0;
  GridRow rowA(static_cast<std::size_t>(n + 1), R == Ratio::Blend), rowB = rowA;
  GridRow* top = &rowA;
  GridRow* bottom = &rowB;
  gridRow<R>(in, s, rect.x0, rect.x1, rect.y0, false, *top);
  const TPoint off64{s.newer ? floorPos(s.F0.x) * 64 : 0, s.newer ? floorPos(s.F0.y) * 64 : 0};
  const Single px0 = (static_cast<Single>(rect.x0) + 0.5f) - s.evalShift.x;
  // projectiveCentres expects numerators scaled by 64, while gridCentres multiplies by 64 itself
  // after blending.
  const HomographyParam& hc = R == Ratio::Projective ? s.hom64 : s.hom;
  Integer mu = maxU, mv = maxV;
  bool completed = true;
  // The stop flag is polled after the first pixel, then after every run.
  Integer firstRun = 1;
  for (Integer y = rect.y0; y < rect.y1 && completed; ++y) {
    gridRow<R>(in, s, rect.x0, rect.x1, y + 1, true, *bottom);
    TTransformInfo* row = out + (y - origin.y) * stride - origin.x + rect.x0;
    const Single py = (static_cast<Single>(y) + 0.5f) - s.evalShift.y;
    ProjectiveWalk w = walkFrom(hc, s.hom, px0, py);
    for (Integer i = 0; i < n;) {
      // A first row of 100 pixels is taken as runs of 1, 64 and 35, later rows as 64 and 36.
      const Integer m = std::min(firstRun > 0 ? firstRun : kRun, n - i);
      firstRun = 0;
      if constexpr (R == Ratio::Projective) {
        projectiveCentres(w, 1.0f, off64, m, row + i);
      } else {
        gridCentres<R>(in, s, w, *top, *bottom, i, m, row + i);
      }
      gridFootprints(*top, *bottom, i, m, row + i, mu, mv);
      i += m;
      // Polled after the run is written, so a stop seen after the very last run also returns
      // false. The pixels up to here are complete, and the maxima reported cover them.
      if (stop && stop->load(std::memory_order_relaxed)) {
        completed = false;
        break;
      }
    }
    // The lower grid row serves as the upper one of the next pixel row, so each grid row is
    // computed once.
    std::swap(top, bottom);
  }
  maxU = mu;
  maxV = mv;
  return completed;
}

}  // namespace

bool mapTransformInfo(const MappingInput& in, const sRect& rect, TTransformInfo* out,
                      std::ptrdiff_t stride, TPoint origin, const std::atomic<bool>* stop,
                      Integer& maxU, Integer& maxV) {
  // An empty rectangle counts as completed and leaves maxU and maxV as they were.
  if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return true;
  // Works at level 0 only. homOk is not tested: after a failed solve the projective and blended
  // grid positions are NaN, while ratio 0 does not use the homography.
  const LevelSetup s = prepareLevel(in, 0, false);
  if (in.ratio >= 100)
    return transformInfoRows<Ratio::Projective>(in, s, rect, out, stride, origin, stop, maxU, maxV);
  if (in.ratio == 0)
    return transformInfoRows<Ratio::Bilinear>(in, s, rect, out, stride, origin, stop, maxU, maxV);
  return transformInfoRows<Ratio::Blend>(in, s, rect, out, stride, origin, stop, maxU, maxV);
}

// ---------------------------------------------------------------------------------------
// Grid positions of the integration mapping

void mapGridPositions(const MappingInput& in, Integer level, const sRect& rect, TPointF* out,
                      std::ptrdiff_t stride, TPoint origin) {
  // The bounds are inclusive here, so a rectangle of zero width still has one column of grid
  // points, and out needs room for one more point than pixels in each direction.
  if (rect.x1 < rect.x0 || rect.y1 < rect.y0) return;
  const LevelSetup s = prepareLevel(in, level, true);
  const bool convex = pointsAreConvex(in.snap);
  // A quadrilateral that is not convex is mapped by the bilinear solution alone, even at ratio
  // 100.
  const bool useHom = convex && in.ratio != 0;
  const Single r = in.blend, r1 = 1.0f - r;
  const TPointF TL = {in.snap[0].x / s.o, in.snap[0].y / s.o};
  const TPointF TR = {in.snap[1].x / s.o, in.snap[1].y / s.o};
  const TPointF BR = {in.snap[2].x / s.o, in.snap[2].y / s.o};
  const TPointF BL = {in.snap[3].x / s.o, in.snap[3].y / s.o};
  const Single shX = s.newer ? s.F0.x : 0.0f, shY = s.newer ? s.F0.y : 0.0f;
  for (Integer Y = rect.y0; Y <= rect.y1; ++Y) {
    TPointF* row = out + (Y - origin.y) * stride - origin.x;
    const Single px0 = static_cast<Single>(rect.x0) - s.evalShift.x;
    const Single py = static_cast<Single>(Y) - s.evalShift.y;
    Single nx = (s.hom.a * px0 + s.hom.b * py) + s.hom.c;
    Single ny = (s.hom.d * px0 + s.hom.e * py) + s.hom.f;
    Single den = (s.hom.g * px0 + s.hom.h * py) + 1.0f;
    for (Integer X = rect.x0; X <= rect.x1; ++X) {
      TPointF& p = row[X];
      const bool needBil = !useHom || in.ratio < 100;
      Single u = kNaN, v = kNaN;
      bool hasBil = false;
      if (needBil) {
        Single u1, v1, u2, v2;
        const TPointF q{static_cast<Single>(X) - TL.x, static_cast<Single>(Y) - TL.y};
        const Integer set = solveInverseBilinear2(TL, TR, BR, BL, q, u1, v1, u2, v2);
        // Takes the integration rule for two roots, so a point outside the quadrilateral may get
        // another root than in mapInversePos.
        hasBil = chooseIntegrationRoot(set, u1, v1, u2, v2, u, v);
      }
      if (useHom) {
        p = {nx / den + shX, ny / den + shY};
        // Without a bilinear solution the projective position is kept unblended.
        if (in.ratio < 100 && hasBil) {
          const TPointF b = bilinearPos(s, u, v);
          p = {p.x * r + b.x * r1, p.y * r + b.y * r1};
        }
      } else {
        p = hasBil ? bilinearPos(s, u, v) : TPointF{kNaN, kNaN};
      }
      // The sums advance for every grid point, whichever branch was taken, so that they stay in
      // step with X.
      nx = nx + s.hom.a;
      ny = ny + s.hom.d;
      den = den + s.hom.g;
    }
  }
}

}  // namespace vg
