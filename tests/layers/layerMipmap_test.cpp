// Upkeep of a layer's reduced levels and the bounds searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>

#include "core/halfReduce.h"
#include "layers/layerData.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

using test::blankLayer;
using test::sameLevels;

Integer commitCount(const CBlockVMTC* img) { return img->getCommitBlockCount(); }

// Level k + 1 as the 2x2 mipmap rule of level k would give it, read pixel by pixel through
// the block grid (padding of edge blocks included).
void expectLevelIsReductionOf(const CBlockVMTC* lo, const CBlockVMTC* hi) {
  const Integer w = hi->repSize.x * hi->BLOCK_UNIT, h = hi->repSize.y * hi->BLOCK_UNIT;
  for (Integer y = 0; y < h; ++y) {
    for (Integer x = 0; x < w; ++x) {
      const sBGRA p00 = sBGRA::fromWord(lo->getColor(2 * x, 2 * y));
      const sBGRA p01 = sBGRA::fromWord(lo->getColor(2 * x + 1, 2 * y));
      const sBGRA p10 = sBGRA::fromWord(lo->getColor(2 * x, 2 * y + 1));
      const sBGRA p11 = sBGRA::fromWord(lo->getColor(2 * x + 1, 2 * y + 1));
      sBGRA want = sBGRA::fromWord(hi->getColor(x, y));
      if (p00.a + p01.a + p10.a + p11.a == 0) {
        // All transparent: only the alpha is defined.
        ASSERT_EQ(want.a, 0) << x << "," << y;
        continue;
      }
      average2x2Pixels(&want, &p00, &p01, &p10, &p11);
      ASSERT_EQ(hi->getColor(x, y), want.word()) << x << "," << y;
    }
  }
}

TEST(LayerMipmap, WholeUpdateMatchesThePixelRule) {
  for (const bool shrink : {false, true}) {
    SCOPED_TRACE(shrink);
    auto ld = blankLayer(150, 70);  // edge blocks on both sides
    std::mt19937 rng(7);
    for (Integer i = 0; i < 3000; ++i) {
      const Integer x = Integer(rng() % 150), y = Integer(rng() % 70);
      ld->Image()->setPixel(x, y, Cardinal(rng()));
    }
    // A uniform opaque block and a committed block of one colour beside random ones.
    sBox b{96, 0, 32, 32};
    ld->Image()->maskImage(&b, 0xFFFFFFFFu, 0xFF336699u);
    ld->updateMipmapCaches(shrink);
    for (Integer k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      expectLevelIsReductionOf(ld->Images(k), ld->Images(k + 1));
    }
  }
}

// The one-pass copy of a flat image into a layer against bltFrom at 255 and the shrink: the
// same blocks on every level, for sources of uniform blocks (opaque, half and wholly
// transparent with and without a colour, clear white) and noisy ones, over a blank layer and
// a painted one, whole and in parts on and off the block grid and past an edge.
TEST(LayerMipmap, CopyFromShrunkMatchesCopyThenShrink) {
  const Cardinal kValues[] = {0xFF336699u, 0x80336699u, 0x00336699u, 0x00FFFFFFu, 0u};
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    std::mt19937 rng{unsigned(round)};
    TMTC src(150, 70);
    for (Integer by = 0; by < 3; ++by)
      for (Integer bx = 0; bx < 5; ++bx) {
        const bool noisy = rng() % 3 == 0;
        const Cardinal v = kValues[rng() % 5];
        for (Integer y = by * 32; y < std::min<Integer>(70, by * 32 + 32); ++y)
          for (Integer x = bx * 32; x < std::min<Integer>(150, bx * 32 + 32); ++x)
            src.seekPixel(x, y)->setWord(noisy ? Cardinal(rng()) : v);
      }
    auto fast = blankLayer(150, 70);
    auto plain = blankLayer(150, 70);
    if (round % 2 == 1)
      for (int i = 0; i < 400; ++i) {
        const Integer x = Integer(rng() % 150), y = Integer(rng() % 70);
        const Cardinal c = Cardinal(rng());
        fast->Image()->setPixel(x, y, c);
        plain->Image()->setPixel(x, y, c);
      }
    fast->updateMipmapCaches(true);
    plain->updateMipmapCaches(true);
    // Whole, a part on the block grid, a part off it (both copied a band of block rows at a
    // time), and a part past the bottom edge (clipped, copied whole).
    const sBox kBoxes[] = {{0, 0, 150, 70}, {32, 32, 64, 38}, {3, 9, 120, 50}, {10, 20, 100, 50}};
    const TPoint kAt[] = {{0, 0}, {32, 0}, {5, 17}, {20, 40}};
    TPoint at1 = kAt[(round / 2) % 4], at2 = at1;
    sBox box1 = kBoxes[(round / 2) % 4], box2 = box1;
    ASSERT_TRUE(fast->copyFromShrunk(&src, &at1, &box1));
    ASSERT_TRUE(plain->copyFromShrunkPlain(&src, &at2, &box2));
    EXPECT_TRUE(sameLevels(*fast, *plain));
  }
}

// The banded copy of a layer image with its levels against the three whole passes, over
// sources of noisy, uniform committed and uncommitted blocks, into blank and painted layers
// larger and smaller than the source, at offsets on and off the block grid and past each edge,
// reducing every level or copying those the offset halves evenly into from the source's levels.
// The source's levels hold colours under alpha 0 that no reduction into a new block leaves
// (they were reduced from other pixels first).
TEST(LayerMipmap, BandedCopyWithLevelsMatchesTheWholePasses) {
  struct Case {
    sSize dst;
    TPoint at;
  };
  const Case kCases[] = {{{150, 100}, {0, 0}},    {{200, 160}, {18, 30}}, {{200, 160}, {32, 64}},
                         {{90, 70}, {-50, -40}},  {{90, 70}, {-32, 5}},   {{120, 50}, {40, 7}},
                         {{100, 100}, {-150, 0}}, {{64, 64}, {0, 100}},   {{220, 180}, {12, 40}},
                         {{100, 90}, {-36, -8}},  {{230, 170}, {50, 30}}};
  const Cardinal kValues[] = {0xFF336699u, 0x00336699u, 0x00FFFFFFu, 0u};
  for (int round = 0; round < 2 * int(std::size(kCases)); ++round) {
    const Case& c = kCases[round / 2];
    const bool painted = round % 2 == 1;
    SCOPED_TRACE(round);
    std::mt19937 rng{unsigned(round) + 11u};
    auto src = blankLayer(150, 100);
    CBlockVMTC* s = src->Image();
    for (Integer k = 0; k < s->getBlockCount(); ++k) {
      psBlockPack b = s->getBlockBase() + k;
      ASSERT_TRUE(s->commitBlock(b));
      auto* px = static_cast<Cardinal*>(b->vAddr);
      for (Cardinal j = 0; j < b->vLength / 4; ++j) px[j] = 0xFF000000u | Cardinal(rng());
    }
    src->updateMipmapCaches(false);
    for (Integer k = 0; k < s->getBlockCount(); ++k) {
      psBlockPack b = s->getBlockBase() + k;
      const unsigned kind = rng() % 4;
      const Cardinal v = kValues[rng() % 4];
      if (kind == 0) {
        s->decommitBlock(b);
        b->bgCol.setWord(v);
        continue;
      }
      auto* px = static_cast<Cardinal*>(b->vAddr);
      for (Cardinal j = 0; j < b->vLength / 4; ++j) px[j] = kind == 1 ? v : Cardinal(rng());
    }
    src->updateMipmapCaches(false);
    for (const int mode : {0, 1, 2, 3}) {
      const bool shrink = (mode & 1) != 0, fromLevels = (mode & 2) != 0;
      auto fast = blankLayer(c.dst.x, c.dst.y);
      auto plain = blankLayer(c.dst.x, c.dst.y);
      if (painted)
        for (int i = 0; i < 300; ++i) {
          const Integer x = Integer(rng() % Cardinal(c.dst.x));
          const Integer y = Integer(rng() % Cardinal(c.dst.y));
          const Cardinal v = Cardinal(rng());
          fast->Image()->setPixel(x, y, v);
          plain->Image()->setPixel(x, y, v);
        }
      fast->copyImageWithLevels(s, c.at, shrink, fromLevels ? &src->ImageList() : nullptr);
      plain->copyImageWithLevelsPlain(s, c.at, shrink);
      EXPECT_TRUE(sameLevels(*fast, *plain)) << "shrink " << shrink << " levels " << fromLevels;
    }
  }
}

// The closing pass over a layer whose levels were rebuilt over its pixels (over the whole or
// over the part written, with or without giving back uniform level blocks), after which level 0
// gave back its uniform blocks or not: the same blocks and bytes as the plain pass, over noisy
// blocks, uniform ones (opaque, transparent with a colour, clear) and blocks left blank. The
// last rounds write every block, noisy but for one uniform block or none, so that every level
// block owns memory unless the rebuild gave the uniform one's back.
TEST(LayerMipmap, SettleAfterARebuildMatchesThePlainPass) {
  const Cardinal kValues[] = {0xFF336699u, 0x00336699u, 0u, 0x80FFFFFFu};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::mt19937 rng{unsigned(round) + 101u};
    const bool whole = round >= 16;
    const bool part = !whole && round % 2 == 1;
    const bool shrinkLevels = whole ? round % 2 == 1 : round % 4 >= 2;
    const bool shrinkBase = !whole && round >= 8;
    const sBox written = part ? sBox{20, 40, 100, 70} : sBox{0, 0, 150, 130};
    auto settled = blankLayer(150, 130);
    auto plain = blankLayer(150, 130);
    // Per block of the grid: noisy (0) or one of the values.
    Cardinal kind[5][5];
    for (auto& row : kind)
      for (Cardinal& k : row) k = whole || rng() % 3 == 0 ? 0 : 1 + rng() % 4;
    if (round >= 18) kind[2][3] = 1;
    for (Integer y = written.y; y < written.y + written.h; ++y)
      for (Integer x = written.x; x < written.x + written.w; ++x) {
        const Cardinal k = kind[y / 32][x / 32];
        const Cardinal c = k == 0 ? Cardinal(rng()) : kValues[k - 1];
        settled->Image()->setPixel(x, y, c);
        plain->Image()->setPixel(x, y, c);
      }
    for (CLayerData* ld : {settled.get(), plain.get()}) {
      ld->updateMipmapCaches(written, shrinkLevels);
      if (shrinkBase) ld->Image()->shrinkMemory(false);
    }
    settled->settleMipmapCaches();
    plain->updateMipmapCaches(false);
    EXPECT_TRUE(sameLevels(*settled, *plain));
  }
}

TEST(LayerMipmap, RectangleOutsideLeavesEveryLevel) {
  auto ld = blankLayer(100, 40);
  ld->Image()->setPixel(5, 5, 0xFF0000FFu);
  for (const TRect r : {TRect{100, 0, 200, 40}, TRect{-50, -50, 0, 10}, TRect{10, 10, 10, 30}}) {
    ld->updateMipmapCaches(r, true);
    for (Integer k = 1; k < 5; ++k) EXPECT_EQ(commitCount(ld->Images(k)), 0) << k;
    EXPECT_EQ(ld->Images(1)->getColor(2, 2), 0x00FFFFFFu);
  }
}

TEST(LayerMipmap, OnePixelRebuildsOneBlockPerLevel) {
  auto ld = blankLayer(300, 300);
  ld->Image()->setPixel(0, 0, 0xFF204080u);
  ld->updateMipmapCaches(0, 0, 1, 1, false);
  for (Integer k = 1; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(commitCount(ld->Images(k)), 1);
    EXPECT_TRUE(ld->Images(k)->seekBlockBP(0, 0)->commit);
  }
  // Alpha rounds up level by level: 255 -> 64 -> 16 -> 4 -> 1.
  EXPECT_EQ(ld->Images(1)->getColor(0, 0), 0x40204080u);
  EXPECT_EQ(ld->Images(4)->getColor(0, 0), 0x01204080u);
  EXPECT_EQ(ld->Images(1)->getColor(1, 0) >> 24, 0u);
}

TEST(LayerMipmap, UniformBlocksPassTheirColourDown) {
  auto ld = blankLayer(64, 64);
  ld->Image()->setPixel(3, 3, 0xFF000000u);
  ld->updateMipmapCaches(false);
  for (Integer k = 1; k < 5; ++k) ASSERT_EQ(commitCount(ld->Images(k)), 1);

  // The block is cleared to one colour and given back; without shrinking the reduced blocks
  // stay committed and are filled, with shrinking they are given back too.
  sBox b{0, 0, 32, 32};
  ld->Image()->maskImage(&b, 0xFFFFFFFFu, 0xFF808080u);
  ld->Image()->shrinkMemory(false);
  ASSERT_EQ(commitCount(ld->Image()), 0);
  ld->updateMipmapCaches(false);
  for (Integer k = 1; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(commitCount(ld->Images(k)), 1);
    EXPECT_EQ(ld->Images(k)->getColor(0, 0), 0xFF808080u);
  }
  // Level 1 took the colour; the levels below reduce the committed, filled block above them.
  EXPECT_EQ(ld->Images(1)->seekBlockBP(0, 0)->bgCol.word(), 0xFF808080u);
  ld->updateMipmapCaches(true);
  for (Integer k = 1; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(commitCount(ld->Images(k)), 0);
    EXPECT_EQ(ld->Images(k)->seekBlockBP(0, 0)->bgCol.word(), 0xFF808080u);
  }
}

TEST(LayerMipmap, ShrinkGivesBackReducedBlocksThatBecameUniform) {
  auto ld = blankLayer(64, 64);
  sBox b{32, 32, 32, 32};
  ld->Image()->maskImage(&b, 0xFFFFFFFFu, 0xFF112233u);
  ld->Image()->setPixel(40, 40, 0xFF112233u);  // commits the block; it stays one colour
  ASSERT_EQ(commitCount(ld->Image()), 1);
  ld->updateMipmapCaches(sBox{32, 32, 32, 32}, true);
  for (Integer k = 1; k < 5; ++k) {
    EXPECT_EQ(commitCount(ld->Images(k)), 0) << k;
    EXPECT_EQ(ld->Images(k)->getColor((32 >> k) + 1, (32 >> k) + 1), 0xFF112233u) << k;
  }
}

TEST(LayerBounds, FindRectIsExactAndCommitsNothing) {
  auto ld = blankLayer(500, 300);
  TRect r;
  EXPECT_FALSE(ld->findRect(&r));
  EXPECT_FALSE(ld->findRect(nullptr));

  ld->Image()->setPixel(123, 45, 0xFF000000u);
  ld->updateMipmapCaches(true);
  ASSERT_TRUE(ld->findRect(&r));
  EXPECT_EQ(r, (TRect{123, 45, 124, 46}));

  ld->Image()->setPixel(401, 280, 0x01FFFFFFu);
  ld->updateMipmapCaches(true);
  const Integer before = commitCount(ld->Image());
  ASSERT_TRUE(ld->findRect(&r));
  EXPECT_EQ(r, (TRect{123, 45, 402, 281}));
  EXPECT_EQ(commitCount(ld->Image()), before);

  // A uniform block with alpha counts whole, clipped to the image.
  sBox b{480, 0, 20, 32};
  ld->Image()->fillImage(&b, 0x80000000u);
  ld->Image()->setAlpha(&b, 0x80);
  ld->updateMipmapCaches(true);
  ASSERT_TRUE(ld->findRect(&r));
  EXPECT_EQ(r, (TRect{123, 0, 500, 281}));
}

TEST(LayerBounds, FindRectAgreesWithThePlainSearch) {
  std::mt19937 rng(11);
  for (Integer round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto ld = blankLayer(200 + round, 90);
    for (Integer i = Integer(rng() % 4); i > 0; --i)
      ld->Image()->setPixel(Integer(rng() % 220), Integer(rng() % 90),
                            0x01000000u | (rng() & 0xFFFFFFu));
    ld->updateMipmapCaches(true);
    TRect fast, plain;
    const bool a = ld->findRect(&fast);
    const bool b = static_cast<const CBlockVMTC*>(ld->Image())->findRect(&plain);
    ASSERT_EQ(a, b);
    if (a) {
      EXPECT_EQ(fast, plain);
    }
  }
}

TEST(LayerBounds, FindMaskRectAgainstTheDefaultValue) {
  auto ld = blankLayer(100, 100);
  TRect r;
  EXPECT_FALSE(ld->findMaskRect(&r));  // no mask
  auto masks = std::make_unique<TBlockVCHList>();
  masks->push_back(std::make_unique<CBlockVCH>(100, 100, 64, 255));
  ld->LayerMaskData()->Masks = std::move(masks);
  ld->LayerMaskData()->DefaultValue = 255;
  EXPECT_FALSE(ld->findMaskRect(&r));
  EXPECT_FALSE(ld->findMaskRect(nullptr));
  ld->LayerMask()->setPixel(70, 8, 0);
  ASSERT_TRUE(ld->findMaskRect(&r));
  EXPECT_EQ(r, (TRect{70, 8, 71, 9}));
}

}  // namespace
}  // namespace vg
