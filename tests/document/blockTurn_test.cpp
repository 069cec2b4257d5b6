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
