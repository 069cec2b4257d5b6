// Places for a block of edge E and its reduced levels, for the kernels that make the levels from
// a block's rows and store them around the cache: the block from a 32-byte boundary and the
// levels one after the other from a cache line (as block memory has them), or each one pixel
// off; beside them the places of the plain forms, packed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/types.h"

namespace vg {
namespace test {

struct LevelPlaces {
  explicit LevelPlaces(Integer E)
      : n(std::size_t(E) * std::size_t(E)),
        fast(n + 8),
        plain(n),
        fastLevels(n + 32),
        plainLevels(n) {}

  // Clears the fast places and lays out the first levels levels, aligned or skew pixels off.
  void place(Integer levels, Integer skew) {
    std::fill(fast.begin(), fast.end(), 0u);
    std::fill(fastLevels.begin(), fastLevels.end(), 0u);
    fastBase = fastLevels.data() +
               (16 - reinterpret_cast<std::uintptr_t>(fastLevels.data()) % 64 / 4) % 16 + skew;
    used = 0;
    for (Integer k = 0; k < 4; ++k) fastAt[k] = plainAt[k] = nullptr;
    for (Integer k = 0; k < levels; ++k) {
      fastAt[k] = fastBase + used;
      plainAt[k] = plainLevels.data() + used;
      used += std::ptrdiff_t(n >> (2 * (k + 1)));
    }
    out = fast.data() + (8 - reinterpret_cast<std::uintptr_t>(fast.data()) % 32 / 4) % 8 + skew;
  }
  // Whether the fast block and levels equal the plain ones.
  bool blockEqual() const { return std::equal(plain.begin(), plain.end(), out); }
  bool levelsEqual() const {
    return std::equal(plainLevels.begin(), plainLevels.begin() + used, fastBase);
  }

  std::size_t n;
  std::vector<Cardinal> fast, plain, fastLevels, plainLevels;
  Cardinal* out = nullptr;
  Cardinal* fastBase = nullptr;
  Cardinal* fastAt[4] = {};
  Cardinal* plainAt[4] = {};
  std::ptrdiff_t used = 0;
};

}  // namespace test
}  // namespace vg
