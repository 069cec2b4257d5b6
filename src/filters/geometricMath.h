// Small fixed-point steps the geometric kernels share: the working rectangle in 16.16, the
// rounding conversion to 16.16 formed in 64 bits (equal to floatToFix wherever that fits), and
// a 16.16 value held inside the 32-bit range.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/types.h"
#include "core/exUtils.h"

namespace vg {

inline sRect fixRect16(const sRect& r) {
  return {fixp(std::int64_t(r.x0) * 65536), fixp(std::int64_t(r.y0) * 65536),
          fixp(std::int64_t(r.x1) * 65536), fixp(std::int64_t(r.y1) * 65536)};
}

// llrint of x * 65536 (nearest, halves to even); NaN gives 0, values beyond +-2^62 the nearest
// end.
inline std::int64_t floatToFix64(double x) {
  const double v = x * 65536.0;
  if (!(v == v)) return 0;
  constexpr double kLimit = 4611686018427387904.0;
  if (v >= kLimit) return std::int64_t(kLimit);
  if (v <= -kLimit) return -std::int64_t(kLimit);
  return std::llrint(v);
}

inline fixp clampToFix(std::int64_t v) {
  return fixp(std::clamp<std::int64_t>(v, std::numeric_limits<fixp>::min(),
                                       std::numeric_limits<fixp>::max()));
}

}  // namespace vg
