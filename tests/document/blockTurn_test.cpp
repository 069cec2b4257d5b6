// The block-by-block quarter turn against the plain per-pixel turn, on sparse images of odd
// and even sizes with uniform, committed and transparent blocks.
#include <gtest/gtest.h>

#include <memory>

#include "document/blockTurn.h"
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
      }
  // A wrong destination size is refused.
  CBlockVMTC src(40, 20), dst(40, 20);
  EXPECT_FALSE(turnBlockImage90(src, dst, true));
}

}  // namespace
}  // namespace vg
