/*
 * Multiplies in 64 bits and divides unsigned magnitudes, restoring the sign last, so both signs
 * round alike.
 */
#include "core/mulDiv.h"

#include <cstdint>
#include <limits>

namespace vg {

Integer MulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  const std::int64_t p = static_cast<std::int64_t>(a) * b;  // |p| < 2^62: no overflow
  const bool negative = (p < 0) != (c < 0);
  const std::uint64_t up =
      p < 0 ? 0 - static_cast<std::uint64_t>(p) : static_cast<std::uint64_t>(p);
  const std::uint64_t uc = c < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(c))
                                 : static_cast<std::uint64_t>(c);
  // Half the divisor is added before the truncating division: 7 × 1 / 2 becomes (7 + 1) / 2 = 4,
  // and −7 gives −4.
  const std::uint64_t q = (up + uc / 2) / uc;
  const std::int64_t r = negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
  if (r > std::numeric_limits<Integer>::max() || r < std::numeric_limits<Integer>::min()) return -1;
  return static_cast<Integer>(r);
}

}  // namespace vg
