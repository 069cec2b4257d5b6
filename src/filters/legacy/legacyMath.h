// The arithmetic the older filter generations compute with, written out so that their results
// stay the same everywhere: truncation to a 64-bit integer whose low 32 bits an Integer keeps,
// and 16.16 sample positions that must stay inside 32 bits.
#pragma once

#include <cstdint>
#include <limits>

#include "base/types.h"

namespace vg {

inline constexpr std::int64_t kLegacyTruncInvalid = std::numeric_limits<std::int64_t>::min();

// Toward zero as a 64-bit integer; NaN and values outside the 64-bit range give -2^63.
inline std::int64_t legacyTrunc64(double v) {
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return kLegacyTruncInvalid;
  return static_cast<std::int64_t>(v);
}
// The low 32 bits of legacyTrunc64 (NaN gives 0).
inline Integer legacyTrunc(double v) {
  return static_cast<Integer>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(legacyTrunc64(v))));
}
// A 16.16 position or step: NaN gives 0 (the low bits of -2^63); false when the value does not
// fit 32 bits (an infinity included).
inline bool legacyFixed(double v, std::int64_t& out) {
  if (v != v) {
    out = 0;
    return true;
  }
  const std::int64_t t = legacyTrunc64(v);
  if (t == kLegacyTruncInvalid || t < std::numeric_limits<Integer>::min() ||
      t > std::numeric_limits<Integer>::max())
    return false;
  out = t;
  return true;
}
// Both ends of the run start + k * step (k = 0 ... n) inside 32 bits, so that every sample is.
inline bool legacyRunFits(std::int64_t start, std::int64_t step, Integer n) {
  const std::int64_t last = start + step * std::int64_t(n < 0 ? 0 : n);
  return last >= std::numeric_limits<Integer>::min() && last <= std::numeric_limits<Integer>::max();
}
inline Integer legacyClampByte(std::int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : Integer(v); }

}  // namespace vg
