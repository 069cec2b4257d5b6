// The mirrored block and row copies (the block also stored around the cache) against their plain
// references over random pixels, pixels of alpha 0 frequent: rows of every length up to a block
// row and more, blocks of every edge a level has (and a few it has not), square and not, with
// rows packed or apart.
#include "core/mirrorRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/streamStores.h"
#include "support/levelPlaces.h"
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
        // Rows past the block's width, the source's further apart.
        const Integer outStride = w + gap, inStride = w + 2 * gap;
        std::vector<Cardinal> in(std::size_t(inStride * h) + 1);
        for (Cardinal& p : in) p = pixelOftenClear(r);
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
        }
      }
}

// The streamed block in both its forms (the wide stores where the processor has them) against
// the plain one, written from every word of a 32-byte line: rows long enough for several
// steps of four wide stores, with the words before the first boundary and after the last.
TEST(MirrorRows, StreamedBlocksEqualThePlainOnesFromEveryWord) {
  test::Rng r{53};
  for (const Integer w : {7, 8, 9, 24, 32, 33, 40, 63, 64, 71, 96, 129})
    for (const Integer gap : {0, 5}) {
      const Integer h = 3, outStride = w + gap, inStride = w + 2 * gap;
      std::vector<Cardinal> in(std::size_t(inStride * h));
      for (Cardinal& p : in) p = pixelOftenClear(r);
      for (const bool mirrored : {false, true}) {
        std::vector<Cardinal> want(std::size_t(outStride * h), 0xDEADBEEFu);
        mirrorBlockRef(want.data(), outStride, in.data(), inStride, w, h, mirrored);
        const bool two =
            std::any_of(want.begin(), want.begin() + w, [&](Cardinal p) { return p != want[0]; });
        for (std::size_t at = 0; at < 8; ++at) {
          // A buffer whose word `at` starts a 32-byte line.
          std::vector<Cardinal> buf(want.size() + 16, 0xDEADBEEFu);
          const auto lead = (32 - reinterpret_cast<std::uintptr_t>(buf.data()) % 32) % 32 / 4;
          Cardinal* out = buf.data() + lead + 8 - at;
          for (const bool wide : {true, false}) {
            std::fill(buf.begin(), buf.end(), 0xDEADBEEFu);
            if (wide)
              ASSERT_EQ(mirrorBlockStreamed(out, outStride, in.data(), inStride, w, h, mirrored),
                        two);
            else
              mirrorRowsStreamedSSE2(out, outStride, in.data(), inStride, w, h, mirrored);
            ASSERT_TRUE(std::equal(want.begin(), want.end(), out))
                << w << " gap " << gap << " " << mirrored << " at " << at << " wide " << wide;
            ASSERT_TRUE(std::all_of(buf.data(), out, [](Cardinal p) { return p == 0xDEADBEEFu; }));
            ASSERT_TRUE(std::all_of(out + want.size(), buf.data() + buf.size(),
                                    [](Cardinal p) { return p == 0xDEADBEEFu; }));
          }
        }
      }
    }
}

// The mirror with its reductions against the plain mirror and reduction, both ways, for every
// edge a block and its levels have: source pixels opaque (the reduction's fast step), of any
// alpha (one in four 0), of one colour, of one colour but for a pixel, with a wholly clear
// quarter of random colours (clear groups on every level), and in columns of two colours two
// pixels wide (levels 1 on of one colour across a row, so that the first two pixels tell no
// two colours there). Stored aligned for the stores around the cache, or a pixel off.
TEST(MirrorRows, ReducedBlockEqualsThePlainOne) {
  test::Rng r{61};
  for (const int kind : {0, 1, 2, 3, 4, 5})
    for (const Integer E : {4, 8, 16, 32}) {
      const std::size_t n = std::size_t(E) * std::size_t(E);
      std::vector<Cardinal> in(n);
      for (std::size_t i = 0; i < n; ++i) {
        const Cardinal c = r();
        const Integer x = Integer(i) % E, y = Integer(i) / E;
        const bool clearQuarter = kind == 4 && x < E / 2 && y >= E / 2;
        in[i] = kind == 0                ? c | 0xFF000000u
                : kind == 1 || kind == 4 ? (c % 4 == 0 || clearQuarter ? c & 0x00FFFFFFu : c)
                : kind == 5              ? ((x / 2) % 2 == 0 ? 0xFF102030u : 0x80405060u)
                                         : 0x80123456u;
      }
      if (kind == 3) in[r() % n] = 0x80123457u;
      const Cardinal clears[4] = {0x00A0B0C0u, 0x00010203u, 0x00FFFFFFu, 0x00112233u};
      test::LevelPlaces at(E);
      for (Integer levels = 0; levels <= 4 && (E >> levels) >= 1; ++levels)
        for (const bool mirrored : {false, true})
          for (const Integer skew : {0, 1}) {
            at.place(levels, skew);
            Byte two = 0xFF, plainTwo = 0xEE;
            const bool one =
                mirrorBlockReduced(at.out, at.fastAt, clears, levels, in.data(), E, mirrored, two);
            streamDone();
            const bool plainOne = mirrorBlockReducedRef(at.plain.data(), at.plainAt, clears, levels,
                                                        in.data(), E, mirrored, plainTwo);
            const auto where = [&] {
              return ::testing::Message() << "kind " << kind << " E " << E << " levels " << levels
                                          << " mirrored " << mirrored << " skew " << skew;
            };
            ASSERT_TRUE(at.blockEqual()) << where();
            ASSERT_TRUE(at.levelsEqual()) << where();
            ASSERT_EQ(one, plainOne) << where();
            ASSERT_EQ(one, kind == 2) << where();
            ASSERT_EQ(two, plainTwo) << where();
            // The plain mirror and reduction are the mirror and the reduction of the mirror.
            std::vector<Cardinal> mirror(n);
            mirrorBlockRef(mirror.data(), E, in.data(), E, E, E, mirrored);
            ASSERT_EQ(mirror, at.plain) << where();
          }
    }
}

}  // namespace
}  // namespace vg
