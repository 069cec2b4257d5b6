// Shared preparation of the inverse-mapping forms (fast and plain alike): the quadrilateral of a
// level, its bilinear coefficients, the source rectangle of the level and the projective
// parameters, and the small per-point formulas both forms call.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>

#include "transform/inverseBilinear.h"
#include "transform/inverseMapping.h"
#include "transform/transformGeometry.h"

namespace vg::mapping_detail {

// The unbiased base-2 exponent of x's bits.
inline Integer exponentOf(Single x) {
  Cardinal bits;
  std::memcpy(&bits, &x, 4);
  return static_cast<Integer>((bits >> 23) & 0xFFu) - 127;
}

inline constexpr Single kNaN = std::numeric_limits<Single>::quiet_NaN();
inline constexpr Single kFootprintBias = 1.0f / 256.0f;

struct LevelSetup {
  Single o = 1;                 // 2^level
  TPointF origin;               // bilinear origin: the snapped top-left corner / o
  BilinearQuad<Single> quad{};  // of the snapped corners / o
  TPointF F0;                   // source rectangle's top-left (divided by o when asked)
  Single W1 = 0, H1 = 0;        // its size (divided by o, truncated, when asked)
  TPointF evalShift;            // subtracted from destination points before the projective
                                // map: F0 / o under the newer arithmetic, else (0, 0)
  bool newer = true;
  bool homOk = false;
  HomographyParam hom;    // as solved
  HomographyParam hom64;  // a .. f multiplied by 64
};

// divideSource: F0 and the sizes in level units (else level 0).
LevelSetup prepareLevel(const MappingInput& in, Integer level, bool divideSource);

// A bilinear position (u, v) in source pixels.
inline TPointF bilinearPos(const LevelSetup& s, Single u, Single v) {
  return {s.F0.x + u * s.W1, s.F0.y + v * s.H1};
}
inline bool inLooseUnit(Single u, Single v) {
  return u >= -0.01f && u <= 1.01f && v >= -0.01f && v <= 1.01f;
}
// The footprint's ripmap level and weight; a non-finite or zero footprint gives level 0 with
// weight 0.
inline void footprintLevel(Single l, std::int8_t& level, Byte& weight) {
  if (!(l > 0) || !std::isfinite(l)) {
    level = 0;
    weight = 0;
    return;
  }
  level = static_cast<std::int8_t>(exponentOf(l) >> 1);
  weight = ripmapInterpolateWeight(l);
}
inline Single squaredLength(TPointF p, TPointF q) {
  const Single dx = q.x - p.x, dy = q.y - p.y;
  return (dx * dx + dy * dy) + kFootprintBias;
}
// The integration forms' choice among the solutions of solveInverseBilinear2.
bool chooseIntegrationRoot(Integer set, Single u1, Single v1, Single u2, Single v2, Single& u,
                           Single& v);

}  // namespace vg::mapping_detail
