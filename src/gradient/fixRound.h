// The gradient's rounding of a double to 16.16: to nearest with ties to even, the low 32 bits of
// the 64-bit result taken; a value that is not a number, infinite or beyond the 64-bit range
// gives 0 (the low half of the processor's integer-indefinite value).
#pragma once

#include <cmath>

#include "core/types.h"

namespace vg {

inline Integer roundFixWrap(double x) {
  if (!(std::fabs(x) < 9223372036854775808.0)) return 0;
  return static_cast<Integer>(static_cast<Cardinal>(static_cast<std::uint64_t>(std::llrint(x))));
}

// a / b * 65536 rounded as above (a zero b gives 0).
inline Integer fixDivWrap(double a, double b) { return roundFixWrap(a / b * 65536.0); }

}  // namespace vg
