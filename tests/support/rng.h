// A small xorshift generator for random test inputs: stable across platforms, unlike the
// standard distributions, so a failing case can be drawn again from its seed.
#pragma once

#include <cstdint>

namespace vg {
namespace test {

struct Rng {
  uint32_t s;
  uint32_t operator()() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
};

}  // namespace test
}  // namespace vg
