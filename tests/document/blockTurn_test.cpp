// The block-by-block quarter turn against the plain per-pixel turn, on sparse images of odd
// and even sizes with uniform, committed and transparent blocks; the levels turned from the old
// ones against levels rebuilt from the turned image.
#include <gtest/gtest.h>

#include <memory>

#include "document/blockTurn.h"
#include "support/layerGeometryFixture.h"
#include "support/rng.h"
#include "support/sparseImageFixture.h"

namespace vg {
namespace {

TEST(BlockTurn, AgreesWithThePlainTurnAndKeepsUniformBlocksUncommitted) {
  const sSize sizes[] = {{1, 1}, {32, 32}, {33, 17}, {70, 101}, {96, 64}, {131, 45}};
  for (const sSize s : sizes)
    for (const bool right : {true, false})
      for (unsigned seed = 1; seed <= 3; ++seed) {
        CBlockVMTC src(s.x, s.y);
        test::fillSparseLayer(src, seed, 3 + seed);
        CBlockVMTC fast(s.y, s.x, src.BLOCK_UNIT), plain(s.y, s.x, src.BLOCK_UNIT);
        ASSERT_TRUE(turnBlockImage90(src, fast, right));
        const TPoint at{0, 0};
        src.rot90(&at, &plain, right);
        for (Integer y = 0; y < s.x; ++y)
          for (Integer x = 0; x < s.y; ++x)
            ASSERT_EQ(fast.getColor(x, y), plain.getColor(x, y))
                << s.x << "x" << s.y << " right " << right << " seed " << seed << " at " << x << ","
                << y;
        // Blocks outside the sparse source's committed ones stay uncommitted where the
        // source blocks they read are of one colour: a uniform source turns uncommitted.
        CBlockVMTC flat(s.x, s.y), flatTurned(s.y, s.x, flat.BLOCK_UNIT);
        flat.fillImageAll(0x80402010u + seed);
        ASSERT_TRUE(turnBlockImage90(flat, flatTurned, right));
        for (Integer k = 0; k < flatTurned.getBlockCount(); ++k)
          EXPECT_FALSE(flatTurned.getBlockBase()[k].commit);
        EXPECT_EQ(flatTurned.PixelGet(0, 0), flat.PixelGet(0, 0));
        // Committed blocks of one colour but the last word of the last one: every turned block
        // is committed or given back with its colour as shrinkMemory leaves the plain turn.
        CBlockVMTC held(s.x, s.y), heldTurned(s.y, s.x, held.BLOCK_UNIT);
        held.fillImageAll(0x20304050u);
        for (Integer k = 0; k < held.getBlockCount(); ++k)
          ASSERT_TRUE(held.commitBlock(held.getBlockBase() + k));
        psBlockPack last = held.getBlockBase() + (held.getBlockCount() - 1);
        static_cast<Cardinal*>(last->vAddr)[last->vLength / 4 - 1] = 0x20304051u;
        ASSERT_TRUE(turnBlockImage90(held, heldTurned, right));
        CBlockVMTC heldPlain(s.y, s.x, held.BLOCK_UNIT);
        held.rot90(&at, &heldPlain, right);
        heldPlain.shrinkMemory(false);
        for (Integer k = 0; k < heldTurned.getBlockCount(); ++k) {
          const SBlockPack& f = heldTurned.getBlockBase()[k];
          const SBlockPack& q = heldPlain.getBlockBase()[k];
          ASSERT_EQ(f.commit, q.commit) << s.x << "x" << s.y << " block " << k;
          if (!f.commit) {
            EXPECT_EQ(f.bgCol.word(), q.bgCol.word());
          }
        }
      }
  // A wrong destination size is refused.
  CBlockVMTC src(40, 20), dst(40, 20);
  EXPECT_FALSE(turnBlockImage90(src, dst, true));
}

// Committed source blocks whose pixels are one colour over bands of rows or columns and varied
// elsewhere (a colour a band may share with the uncommitted blocks beside it, or the colour an
// edge block's padding holds). A destination block that reads source memory is committed or
// given back with its colour as the plain turn shrunk leaves it (an edge block's padding holds
// the colour it was committed with); one that reads only uncommitted blocks is uncommitted where
// its pixels are of one colour. The pixels are the plain turn's. Edges of 8, 16 and 32 over
// sizes that split the source blocks at every offset.
TEST(BlockTurn, CommittedBlocksReadOnlyWhereOfOneColourTurnUncommitted) {
  const Cardinal colours[] = {0x00FFFFFFu, 0x40336699u, 0xFF102030u};
  test::Rng r{0x5EED};
  for (int round = 0; round < 60; ++round) {
    const Integer e = Integer{8} << (round % 3);
    const sSize s{Integer(1 + r() % 90), Integer(1 + r() % 90)};
    CBlockVMTC src(s.x, s.y, e);
    for (Integer k = 0; k < src.getBlockCount(); ++k) {
      psBlockPack p = src.getBlockBase() + k;
      const Cardinal c = colours[r() % 3];
      p->bgCol.setWord(c);
      if (r() % 4 == 0) continue;  // uncommitted
      ASSERT_TRUE(src.commitBlock(p));
      auto* px = static_cast<Cardinal*>(p->vAddr);
      // A band of rows or of columns from a random edge keeps the colour; the rest varies.
      const bool rows = r() % 2 == 0, low = r() % 2 == 0;
      const Integer band = Integer(r() % Cardinal(e + 1));
      for (Integer y = 0; y < e; ++y)
        for (Integer x = 0; x < e; ++x) {
          const Integer at = rows ? y : x;
          const bool inBand = low ? at < band : at >= e - band;
          px[y * e + x] = inBand ? c : r() | 0x01000000u;
        }
    }
    for (const bool right : {true, false}) {
      SCOPED_TRACE(testing::Message() << s.x << "x" << s.y << " edge " << e << " round " << round
                                      << (right ? " clockwise" : " back"));
      CBlockVMTC fast(s.y, s.x, e), plain(s.y, s.x, e);
      ASSERT_TRUE(turnBlockImage90(src, fast, right));
      const TPoint at{0, 0};
      src.rot90(&at, &plain, right);
      plain.shrinkMemory(false);
      for (Integer k = 0; k < fast.getBlockCount(); ++k) {
        const SBlockPack& f = fast.getBlockBase()[k];
        const SBlockPack& q = plain.getBlockBase()[k];
        const sBox& b = f.box;
        // The source rectangle the block reads, and whether any block of it holds memory.
        const Integer x0 = right ? b.y : s.x - (b.y + b.h), y0 = right ? s.y - (b.x + b.w) : b.x;
        const Integer x1 = x0 + b.h, y1 = y0 + b.w;
        bool memory = false;
        for (Integer by = y0 / e; by <= (y1 - 1) / e; ++by)
          for (Integer bx = x0 / e; bx <= (x1 - 1) / e; ++bx)
            memory = memory || src.seekBlockBP(bx, by)->commit;
        if (memory) {
          ASSERT_EQ(f.commit, q.commit) << "block " << k;
          if (!f.commit) {
            ASSERT_EQ(f.bgCol.word(), q.bgCol.word()) << "block " << k;
          }
        } else {
          bool one = true;
          for (Integer y = b.y; y < b.y + b.h; ++y)
            for (Integer x = b.x; x < b.x + b.w; ++x)
              one = one && plain.getColor(x, y) == plain.getColor(b.x, b.y);
          ASSERT_EQ(f.commit, !one) << "block " << k;
        }
      }
      for (Integer y = 0; y < s.x; ++y)
        for (Integer x = 0; x < s.y; ++x)
          ASSERT_EQ(fast.getColor(x, y), plain.getColor(x, y)) << "at " << x << "," << y;
    }
  }
}

// A layer turned as the canvas turns it, once or twice (the second time back when back), its
// levels either turned from the old ones or rebuilt. A new layer's levels are as wide as its
// blocks, a turned one's half its width rounded up: the second turn reads the other kind.
std::unique_ptr<CLayerData> turnedLayer(Integer w, Integer h, uint32_t seed, bool right, bool twice,
                                        bool back, bool turnLevels) {
  auto S = test::layerWithLevelHistory(w, h, {0, 0}, {w, h}, seed);
  for (int turn = 0; turn < (twice ? 2 : 1); ++turn) {
    const bool r = turn == 1 && back ? !right : right;
    const CBlockVMTC& img = *S->Image();
    auto fresh = std::make_unique<CBlockVMTC>(img.Height(), img.Width(), img.BLOCK_UNIT);
    EXPECT_TRUE(turnBlockImage90(img, *fresh, r));
    if (turnLevels) {
      const TBlockVMTCList old = S->replaceImageAndLevels(std::move(fresh));
      TurnedLevels levels(old, r);
      S->updateMipmapCaches(levels);
    } else {
      S->replaceImage(std::move(fresh));
      S->updateMipmapCaches(true);
    }
  }
  return S;
}

// Levels turned from the old ones equal the rebuilt levels byte for byte (padding, uniform
// blocks and their colours included): sides that halve evenly down to every level, to some
// levels only and to none, with edge blocks on either side, and random sizes, turned once or
// twice; the old levels hold colours under alpha 0 from earlier content.
TEST(BlockTurn, TurnedLevelsEqualRebuiltOnes) {
  // clang-format off
  const sSize listed[] = {{64, 64}, {96, 128}, {128, 72}, {72, 128}, {100, 96}, {97, 65},
                          {160, 48}, {33, 64}, {200, 120}, {256, 40}, {31, 31}};
  // clang-format on
  test::Rng r{53};
  uint32_t seed = 90;
  for (int round = 0; round < 30; ++round) {
    const sSize s =
        round < int(std::size(listed))
            ? listed[round]
            : sSize{16 * Integer(1 + r() % 14), 8 * Integer(1 + r() % 30) + Integer(r() % 2)};
    for (const bool right : {true, false})
      for (const bool twice : {false, true}) {
        const bool back = twice && seed % 2 == 0;
        SCOPED_TRACE(testing::Message() << s.x << "x" << s.y << (right ? " clockwise" : " back")
                                        << (twice ? (back ? " and back" : " twice") : ""));
        auto fast = turnedLayer(s.x, s.y, seed, right, twice, back, true);
        auto plain = turnedLayer(s.x, s.y, seed, right, twice, back, false);
        EXPECT_TRUE(test::sameLevels(*fast, *plain));
        ++seed;
      }
  }
}

}  // namespace
}  // namespace vg
