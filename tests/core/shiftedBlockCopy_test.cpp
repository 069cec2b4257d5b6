// The copy of a block out of the four around it against its plain reference, for every shift
// of every block edge the layer images use, stored through the cache and past it, into aligned
// and unaligned memory, in the widest form the processor has and in the 16-byte one, with and
// without blocks asked for ahead (which change nothing); the blocks a shift does not reach are not
// given. The level form (alpha 0 written as a given colour) over pixels of which one in four has
// alpha 0. The reduced form (the copy and up to four levels of its 2x2 reductions) over opaque
// pixels, pixels of any alpha, groups wholly clear on every level and blocks of one colour (alone
// or beside one pixel unlike it), asked whether the copy is of one colour, into memory aligned as
// block memory is (the levels are then stored around the cache too) or not.
#include "core/shiftedBlockCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/streamStores.h"
#include "support/levelPlaces.h"
#include "support/rng.h"

namespace vg {
namespace {

TEST(ShiftedBlockCopy, FastFormEqualsThePlainOne) {
  test::Rng r{41};
  for (const Integer E : {4, 8, 16, 32}) {
    const std::size_t n = std::size_t(E) * std::size_t(E);
    std::vector<Cardinal> blocks(4 * n);
    for (Cardinal& p : blocks) p = r() % 4 == 0 ? r() & 0x00FFFFFFu : r();
    // Spare pixels in front, so that the output can start on a 32-byte boundary or off one.
    std::vector<Cardinal> fast(n + 8), plain(n);
    for (Integer a = 0; a < E; ++a)
      for (Integer b = 0; b < E; ++b)
        for (const int form : {0, 1, 2, 3, 4})
          for (const Integer skew : {0, 1}) {
            // Through the cache and past it, the level form, and the 16-byte form both ways.
            const bool stream = form == 1 || form == 4, level = form == 2, sse2 = form >= 3;
            const Cardinal clear = 0x00A0B0C0u;
            const Cardinal* in[2][2] = {};
            // The next run's blocks: the upper one alone on the unaligned pass.
            const Cardinal* ahead[2] = {blocks.data() + n,
                                        skew == 0 ? blocks.data() + 3 * n : nullptr};
            for (Integer j = 0; j < 2; ++j)
              for (Integer i = 0; i < 2; ++i)
                if ((i == 0 || a != 0) && (j == 0 || b != 0))
                  in[j][i] = blocks.data() + std::size_t(2 * j + i) * n;
            std::fill(fast.begin(), fast.end(), 0u);
            Cardinal* out = fast.data() +
                            (8 - reinterpret_cast<std::uintptr_t>(fast.data()) % 32 / 4) % 8 + skew;
            if (level) {
              copyShiftedLevelBlock(out, in, a, b, E, clear, ahead);
              copyShiftedLevelBlockRef(plain.data(), in, a, b, E, clear);
            } else if (sse2) {
              copyShiftedBlockSSE2(out, in, a, b, E, stream, skew == 0 ? ahead : nullptr);
              streamDone();
              copyShiftedBlockRef(plain.data(), in, a, b, E);
            } else {
              copyShiftedBlock(out, in, a, b, E, stream, skew == 0 ? ahead : nullptr);
              streamDone();
              copyShiftedBlockRef(plain.data(), in, a, b, E);
            }
            ASSERT_TRUE(std::equal(plain.begin(), plain.end(), out))
                << "E " << E << " a " << a << " b " << b << " form " << form << " skew " << skew;
          }
  }
}

TEST(ShiftedBlockCopy, ReducedFormEqualsThePlainOne) {
  test::Rng r{43};
  // Source pixels: opaque (the reduction's fast step), any alpha (one in four 0, so that some
  // groups are wholly clear), one colour, one colour but for a pixel, any alpha in two of the
  // blocks beside two wholly clear ones of random colours (clear groups on every level), and
  // opaque but for one row of any alpha in each block (groups of opaque rows beside others on
  // every level).
  for (const int kind : {0, 1, 2, 3, 4, 5})
    for (const Integer E : {4, 8, 16, 32}) {
      const std::size_t n = std::size_t(E) * std::size_t(E);
      std::vector<Cardinal> blocks(4 * n);
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Cardinal c = r();
        const bool clearBlock = kind == 4 && (i / n == 0 || i / n == 3);
        blocks[i] = kind == 0 || kind == 5   ? c | 0xFF000000u
                    : kind == 1 || kind == 4 ? (c % 4 == 0 || clearBlock ? c & 0x00FFFFFFu : c)
                                             : 0x80123456u;
      }
      // The unlike pixel in the lower half of the first block: past the first rows of most copies.
      if (kind == 3) blocks[n / 2 + r() % (n / 2)] = 0x80123457u;
      for (std::size_t k = 0; kind == 5 && k < 4; ++k) {
        const std::size_t row = r() % std::size_t(E);
        for (std::size_t x = 0; x < std::size_t(E); ++x) blocks[k * n + row * E + x] = r();
      }
      // The levels one after the other, each with a clear colour of its own (the first on a
      // cache line, as block memory has them, where the copy is aligned).
      test::LevelPlaces at(E);
      const Cardinal clears[4] = {0x00A0B0C0u, 0x00010203u, 0x00FFFFFFu, 0x00112233u};
      for (Integer levels = 0; levels <= 4 && (E >> levels) >= 1; ++levels)
        for (Integer a = 0; a < E; ++a)
          for (Integer b = 0; b < E; ++b)
            for (const bool ask : {false, true})
              for (const Integer skew : {0, 1}) {
                const Cardinal* in[2][2] = {};
                const Cardinal* ahead[2] = {blocks.data() + n, blocks.data() + 3 * n};
                for (Integer j = 0; j < 2; ++j)
                  for (Integer i = 0; i < 2; ++i)
                    if ((i == 0 || a != 0) && (j == 0 || b != 0))
                      in[j][i] = blocks.data() + std::size_t(2 * j + i) * n;
                // Aligned for the stores around the cache, or one pixel off.
                at.place(levels, skew);
                const bool one = copyShiftedBlockReduced(at.out, at.fastAt, clears, levels, in, a,
                                                         b, E, ask, skew == 0 ? ahead : nullptr);
                streamDone();
                const bool plainOne = copyShiftedBlockReducedRef(at.plain.data(), at.plainAt,
                                                                 clears, levels, in, a, b, E, ask);
                const auto where = [&] {
                  return ::testing::Message()
                         << "kind " << kind << " E " << E << " levels " << levels << " a " << a
                         << " b " << b << " ask " << ask << " skew " << skew;
                };
                ASSERT_TRUE(at.blockEqual()) << where();
                ASSERT_TRUE(at.levelsEqual()) << where();
                ASSERT_EQ(one, plainOne) << where();
                if (kind == 2) {
                  ASSERT_EQ(one, ask) << where();
                }
              }
    }
}

}  // namespace
}  // namespace vg
