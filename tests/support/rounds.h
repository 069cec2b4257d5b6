// Rounds of the randomised property tests: all of them in the plain build; under the
// sanitizers, which run the same loops many times slower, a tenth (at least one). The cases
// a test draws first are the same in both builds.
#pragma once

namespace vg::test {

constexpr int rounds(int n) {
#ifdef VG_SANITIZE_BUILD
  return n >= 10 ? n / 10 : 1;
#else
  return n;
#endif
}

}  // namespace vg::test
