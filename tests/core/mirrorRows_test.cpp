// The mirrored block and row copies (the block also stored around the cache) against their plain
// references over random pixels, pixels of alpha 0 frequent: rows of every length up to a block
// row and more, blocks of every edge a level has (and a few it has not), square and not, with
// rows packed or apart.
#include "core/mirrorRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/rng.h"

namespace vg {
namespace {

Cardinal pixelOftenClear(test::Rng& r) {
  return (r() % 3 == 0 ? 0u : r() << 24) | (r() & 0x00FFFFFFu);
}

TEST(MirrorRows, LevelRowEqualsThePlainOne) {
  test::Rng r{17};
  for (Integer n = 0; n <= 70; ++n)
    for (int round = 0; round < 4; ++round) {
      std::vector<Cardinal> in(std::size_t(n) + 1);
      for (Cardinal& p : in) p = pixelOftenClear(r);
      const Cardinal clear = r();
      std::vector<Cardinal> a(in.size(), 0xDEADBEEFu), b = a;
      for (const bool mirrored : {false, true}) {
        levelRow(a.data(), in.data(), n, mirrored, clear);
        levelRowRef(b.data(), in.data(), n, mirrored, clear);
        ASSERT_EQ(a, b) << n << " " << mirrored;
      }
    }
}

TEST(MirrorRows, BlocksEqualThePlainOnes) {
  test::Rng r{29};
  for (const Integer w : {0, 1, 2, 3, 4, 6, 8, 12, 16, 31, 32, 37})
    for (const Integer h : {1, 2, 3, 4, 5, 8, 16, 32})
      for (const Integer gap : {0, 3}) {
        // Rows past the block's width, the source's further apart (levels: packed).
        const Integer outStride = w + gap, inStride = w + 2 * gap;
        std::vector<Cardinal> in(std::size_t(inStride * h) + 1);
        for (Cardinal& p : in) p = pixelOftenClear(r);
        const Cardinal clear = r();
        for (const bool mirrored : {false, true}) {
          std::vector<Cardinal> a(std::size_t(outStride * h) + 1, 0xDEADBEEFu), b = a;
          mirrorBlock(a.data(), outStride, in.data(), inStride, w, h, mirrored);
          mirrorBlockRef(b.data(), outStride, in.data(), inStride, w, h, mirrored);
          ASSERT_EQ(a, b) << w << "x" << h << " gap " << gap << " " << mirrored;
          // Streamed, also from an odd word (stores before the first 16-byte boundary).
          for (const std::size_t at : {std::size_t(0), std::size_t(1)}) {
            std::vector<Cardinal> c(a.size() + 1, 0xDEADBEEFu);
            const bool two =
                mirrorBlockStreamed(c.data() + at, outStride, in.data(), inStride, w, h, mirrored);
            ASSERT_TRUE(std::equal(b.begin(), b.end(), c.begin() + std::ptrdiff_t(at)))
                << w << "x" << h << " gap " << gap << " " << mirrored << " at " << at;
            ASSERT_EQ(two, w > 0 && std::any_of(b.begin(), b.begin() + w,
                                                [&](Cardinal p) { return p != b[0]; }));
          }
          if (gap != 0) continue;
          levelBlock(a.data(), in.data(), w, h, mirrored, clear);
          levelBlockRef(b.data(), in.data(), w, h, mirrored, clear);
          ASSERT_EQ(a, b) << w << "x" << h << " " << mirrored;
        }
      }
}

}  // namespace
}  // namespace vg
