// The mirrored row copies against their plain references over random rows of every length
// up to a block row and more, pixels of alpha 0 frequent.
#include "core/mirrorRows.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/rng.h"

namespace vg {
namespace {

TEST(MirrorRows, FastFormsEqualThePlainOnes) {
  test::Rng r{17};
  for (Integer n = 0; n <= 70; ++n)
    for (int round = 0; round < 4; ++round) {
      std::vector<Cardinal> in(std::size_t(n) + 1);
      for (Cardinal& p : in) p = (r() % 3 == 0 ? 0u : r() << 24) | (r() & 0x00FFFFFFu);
      const Cardinal clear = r();
      std::vector<Cardinal> a(in.size(), 0xDEADBEEFu), b = a;
      mirrorRow(a.data(), in.data(), n);
      mirrorRowRef(b.data(), in.data(), n);
      ASSERT_EQ(a, b) << n;
      for (const bool mirrored : {false, true}) {
        levelRow(a.data(), in.data(), n, mirrored, clear);
        levelRowRef(b.data(), in.data(), n, mirrored, clear);
        ASSERT_EQ(a, b) << n << " " << mirrored;
      }
    }
}

}  // namespace
}  // namespace vg
