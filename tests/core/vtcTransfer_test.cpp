// Transfers between layer images and flat images. The main check is a property test on random
// sparse images (uniform and committed blocks, edge blocks included): each transfer gives the
// pixels of the same flat routine run on a flattened copy, and commits exactly what it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/TTC.h"
#include "core/blendTable.h"
#include "core/channel.h"
#include "core/layerAttr.h"
#include "core/mixParam.h"
#include "core/oldBlt.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "support/sparseImageFixture.h"
#include "support/rounds.h"
#include "support/blockImages.h"

namespace vg {
namespace {

using test::flatten;
using test::sameBlocks;

constexpr Integer kW = 100, kH = 70;  // 4 x 3 blocks of 32, edge blocks 4 and 6 pixels short

Cardinal randomColor(std::mt19937& rng) {
  const Cardinal c = rng() & 0x00FFFFFFu;
  switch (rng() % 4) {
    case 0:
      return c;  // transparent, with a colour
    case 1:
      return c | 0xFF000000u;  // opaque
    default:
      return c | (rng() << 24);
  }
}

// Every block gets one of: uniform transparent white, uniform of another value (transparent
// colours included), committed random pixels, committed but uniform.
void randomizeLayer(CBlockVMTC& L, std::mt19937& rng) {
  for (Integer by = 0; by < L.repSize.y; ++by)
    for (Integer bx = 0; bx < L.repSize.x; ++bx) {
      psBlockPack p = L.seekBlockBP(bx, by, false);
      const sBox b = p->box;
      switch (rng() % 4) {
        case 0:
          p->bgCol.setWord(0x00FFFFFFu);
          break;
        case 1:
          p->bgCol.setWord(randomColor(rng));
          break;
        case 2:
          for (Integer y = b.y; y < b.y + b.h; ++y)
            for (Integer x = b.x; x < b.x + b.w; ++x) L.setPixel(x, y, randomColor(rng));
          break;
        default: {
          const Cardinal c = randomColor(rng);
          for (Integer y = b.y; y < b.y + b.h; ++y)
            for (Integer x = b.x; x < b.x + b.w; ++x) L.setPixel(x, y, c);
        }
      }
    }
}

void randomizeFlat(TMTC& img, std::mt19937& rng) {
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) img.seekPixel(x, y)->setWord(randomColor(rng));
}

std::vector<bool> commitMap(const CBlockVMTC& L) {
  std::vector<bool> m;
  for (Integer i = 0; i < L.getBlockCount(); ++i) m.push_back(L.getBlockBase()[i].commit);
  return m;
}

// Mismatching pixel count, with the first mismatch reported.
::testing::AssertionResult samePixels(const TMTC& a, const TMTC& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  for (Integer y = 0; y < a.Height(); ++y)
    for (Integer x = 0; x < a.Width(); ++x)
      if (a.getColor(x, y) != b.getColor(x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                             << a.getColor(x, y) << " vs " << b.getColor(x, y);
  return ::testing::AssertionSuccess();
}

// Every block the clipped destination area (dp, box) touches is committed, as is every block
// that was before (drawn false: nothing touched).
void expectCommittedWhereTouched(const CBlockVMTC& L, bool drawn, TPoint dp, const sBox& box,
                                 const std::vector<bool>& before) {
  for (Integer i = 0; i < L.getBlockCount(); ++i) {
    const SBlockPack& p = L.getBlockBase()[i];
    const bool touched = drawn && p.box.x < dp.x + box.w && dp.x < p.box.x + p.box.w &&
                         p.box.y < dp.y + box.h && dp.y < p.box.y + p.box.h;
    EXPECT_EQ(bool(p.commit), touched || before[i]) << "block " << i;
  }
}

// Both calls clipped position and box alike.
void expectSameClip(TPoint dp1, const sBox& b1, TPoint dp2, const sBox& b2) {
  EXPECT_EQ(dp1, dp2);
  EXPECT_EQ(b1.x, b2.x);
  EXPECT_EQ(b1.y, b2.y);
  EXPECT_EQ(b1.w, b2.w);
  EXPECT_EQ(b1.h, b2.h);
}

// Pixel by pixel over to's size (to and from may differ in row order).
void copyPixels(const TMTC& from, TMTC& to) {
  for (Integer y = 0; y < to.Height(); ++y)
    for (Integer x = 0; x < to.Width(); ++x) to.seekPixel(x, y)->setWord(from.getColor(x, y));
}

// A position and box that are often partly or wholly outside either image.
void randomPlacement(std::mt19937& rng, TPoint& dp, sBox& box) {
  auto r = [&](Integer lo, Integer hi) { return lo + Integer(rng() % Cardinal(hi - lo + 1)); };
  box = {r(-20, 90), r(-20, 60), r(0, 120), r(0, 90)};
  dp = {r(-40, 80), r(-40, 60)};
}

Cardinal randomWeight(std::mt19937& rng) {
  static const Cardinal kWeights[] = {0, 1, 128, 254, 255};
  return rng() % 2 ? kWeights[rng() % 5] : rng() % 256;
}

struct Fixture {
  explicit Fixture(unsigned seed) : rng(seed), L(kW, kH) {
    randomizeLayer(L, rng);
    randomizeFlat(flat, rng);
    randomPlacement(rng, dp, box);
  }
  std::mt19937 rng;
  CBlockVMTC L;
  TMTC flat{90, 60};
  TPoint dp;
  sBox box;
};

const int kRounds = test::rounds(300);

// ---------------------------------------------------------------------------------------
// Flat image -> layer image

TEST(VtcTransferProperty, BltFromMatchesFlatCopyAndCommitsTouchedBlocks) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(round);
    const Cardinal alpha = randomWeight(f.rng);
    const auto Fp = flatten(f.L);
    TMTC& F = *Fp;
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    const bool r1 = f.L.bltFrom(&f.flat, &dp1, &b1, alpha);
    const bool r2 = clipBltBox(F.size(), f.flat.size(), dp2, b2);
    if (r2) f.flat.bltEx(&F, &dp2, &b2, alpha);
    SCOPED_TRACE(round);
    ASSERT_EQ(r1, r2);
    if (r1) {
      EXPECT_EQ(dp1, dp2);
      EXPECT_EQ(b1.x, b2.x);
      EXPECT_EQ(b1.w, b2.w);
      EXPECT_EQ(b1.h, b2.h);
    }
    ASSERT_TRUE(samePixels(*flatten(f.L), F));
    expectCommittedWhereTouched(f.L, r1, dp1, b1, before);
  }
}

// A source given as rows, each in memory of its own, against bltFrom at 255 of the same
// pixels on a twin: the same pixels, committed blocks, clipping and answer, placed at random
// (partly or wholly outside) and on the block grid.
TEST(VtcTransferProperty, CopyFromRowsIsBltFromAtFullOpacity) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(40000 + round);
    SCOPED_TRACE(round);
    const Integer w = Integer(f.rng() % 121), h = Integer(f.rng() % 91);
    TMTC src(std::max<Integer>(w, 1), std::max<Integer>(h, 1));
    randomizeFlat(src, f.rng);
    std::vector<std::vector<Cardinal>> rowMemory;
    std::vector<const Byte*> rows;
    for (Integer y = 0; y < h; ++y) {
      const auto* from = reinterpret_cast<const Cardinal*>(src.seekPixel(0, y));
      rowMemory.emplace_back(from, from + w);
      rows.push_back(reinterpret_cast<const Byte*>(rowMemory.back().data()));
    }
    if (round % 3 == 0) f.dp = {32 * Integer(f.rng() % 3), 32 * Integer(f.rng() % 2)};
    CBlockVMTC R(&f.L);
    TPoint dp = f.dp;
    sBox box{0, 0, w, h};
    const bool r1 = f.L.copyFromRows(rows.data(), w, h, &f.dp);
    const bool r2 = R.bltFrom(&src, &dp, &box, 255);
    ASSERT_EQ(r1, r2);
    ASSERT_TRUE(samePixels(*flatten(f.L), *flatten(R)));
    EXPECT_EQ(commitMap(f.L), commitMap(R));
  }
}

// A flat image of uniform rectangles (transparent colours and clear white among them) with
// a few noisy ones, so that whole blocks of a copy often read one value.
void patchyFlat(TMTC& img, std::mt19937& rng) {
  img.PixelFill(randomColor(rng));
  for (int k = 0; k < 6; ++k) {
    const Integer x0 = Integer(rng() % Cardinal(img.Width())),
                  y0 = Integer(rng() % Cardinal(img.Height()));
    const Integer x1 = std::min(img.Width(), x0 + 20 + Integer(rng() % 60));
    const Integer y1 = std::min(img.Height(), y0 + 20 + Integer(rng() % 60));
    const bool noise = rng() % 3 == 0;
    const Cardinal c = rng() % 4 == 0 ? 0x00FFFFFFu : randomColor(rng);
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = x0; x < x1; ++x) img.seekPixel(x, y)->setWord(noise ? randomColor(rng) : c);
  }
}

// The one-pass copy against bltFrom at 255 and shrinkMemory over the area: the same blocks,
// values and pixels, the same clipping, from a top-down and a bottom-up source, placed at
// random and on the block grid.
TEST(VtcTransferProperty, CopyFromShrunkMatchesCopyThenShrink) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(20000 + round);
    SCOPED_TRACE(round);
    CBlockVMTC R(&f.L);
    for (Integer i = 0; i < R.getBlockCount(); ++i) {
      R.getBlockBase()[i].bgCol = f.L.getBlockBase()[i].bgCol;
      if (!f.L.getBlockBase()[i].commit) R.decommitBlock(R.getBlockBase() + i);
    }
    ASSERT_TRUE(sameBlocks(f.L, R));
    TTC up(f.flat.Width(), f.flat.Height(), round % 2 == 0);
    patchyFlat(up, f.rng);
    if (round % 3 != 0) {
      f.dp = {32 * Integer(f.rng() % 3) - 32, 32 * Integer(f.rng() % 3) - 32};
      f.box.w = std::max<Integer>(f.box.w, 64);
      f.box.h = std::max<Integer>(f.box.h, 64);
    }
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    const bool r1 = f.L.copyFromShrunk(&up, &dp1, &b1);
    const bool r2 = R.copyFromShrunkPlain(&up, &dp2, &b2);
    ASSERT_EQ(r1, r2);
    if (r1) expectSameClip(dp1, b1, dp2, b2);
    ASSERT_TRUE(sameBlocks(f.L, R));
  }
}

TEST(VtcTransferProperty, MixFromMatchesFlatAlphaOver) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(1000 + round);
    const auto Fp = flatten(f.L);
    TMTC& F = *Fp;
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    const bool r1 = f.L.mixFrom(&f.flat, &dp1, &b1, randomWeight(f.rng));  // alpha takes no part
    const bool r2 = f.flat.bltPartEx2(&F, &dp2, &b2, 255, blendPixelAlphaOverBySrcAlpha);
    SCOPED_TRACE(round);
    ASSERT_EQ(r1, r2);
    ASSERT_TRUE(samePixels(*flatten(f.L), F));
    expectCommittedWhereTouched(f.L, r1, dp1, b1, before);
  }
}

TEST(VtcTransfer, BltFromAlphaZeroCommitsWithoutWritingAndShrinkGivesBack) {
  CBlockVMTC L(kW, kH);
  TMTC src(40, 40);
  src.PixelFill(0xFF123456u);
  TPoint dp{10, 10};
  sBox box{0, 0, 40, 40};
  EXPECT_TRUE(L.bltFrom(&src, &dp, &box, 0));
  EXPECT_EQ(L.getCommitBlockCount(), 4);  // blocks (0,0) (1,0) (0,1) (1,1)
  for (Integer y = 0; y < kH; ++y)
    for (Integer x = 0; x < kW; ++x) ASSERT_EQ(L.getColor(x, y), 0x00FFFFFFu);
  EXPECT_EQ(L.shrinkMemory(false), 4);
  EXPECT_EQ(L.getCommitBlockCount(), 0);
}

TEST(VtcTransfer, BltFromWholeImageOverload) {
  CBlockVMTC L(kW, kH);
  TMTC src(3, 2);
  src.PixelFill(0x80102030u);
  EXPECT_TRUE(L.bltFrom(&src, 31, 68, 255));
  EXPECT_EQ(L.getColor(31, 68), 0x80102030u);
  EXPECT_EQ(L.getColor(33, 69), 0x80102030u);
  EXPECT_EQ(L.getColor(34, 69), 0x00FFFFFFu);
  EXPECT_FALSE(L.bltFrom(&src, kW, 0, 255));
}

// A layer whose block memory cannot be had: the pieces are skipped, nothing breaks.
class StarvedLayer : public CBlockVMTC {
 public:
  using CBlockVMTC::CBlockVMTC;

 protected:
  void* allocBlockMemory(std::size_t) override { return nullptr; }
};

TEST(VtcTransfer, BltFromSkipsBlocksThatCannotBeCommitted) {
  StarvedLayer L(64, 64);
  TMTC src(64, 64);
  src.PixelFill(0xFF000000u);
  TPoint dp{0, 0};
  sBox box{0, 0, 64, 64};
  EXPECT_TRUE(L.bltFrom(&src, &dp, &box, 255));
  EXPECT_TRUE(L.mixFrom(&src, &dp, &box, 255));
  EXPECT_EQ(L.getCommitBlockCount(), 0);
  EXPECT_EQ(L.getColor(5, 5), 0x00FFFFFFu);
}

TEST(VtcTransferProperty, BltFromCHMatchesFlatChannelCopyAndCommitsTouchedBlocks) {
  const TLayerParamTable& T = defaultLayerParamTable();
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(8000 + round);
    TChannel ch(90, 60);  // bottom-up rows
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 90; ++x) *ch.at(x, y) = Byte(randomWeight(f.rng));
    const Cardinal col = randomColor(f.rng);
    const fptrPixelPut4core fn = f.rng() % 3 == 0 ? putPixelCopy : T[f.rng() % T.size()].fnPut;
    const auto Fp = flatten(f.L);
    TMTC& F = *Fp;
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    const bool r1 = f.L.bltFromCH(&ch, &dp1, &b1, col, fn);
    const bool r2 = F.copyArea(&ch, &dp2, &b2, col, fn);
    SCOPED_TRACE(round);
    ASSERT_EQ(r1, r2);
    if (r1) expectSameClip(dp1, b1, dp2, b2);
    ASSERT_TRUE(samePixels(*flatten(f.L), F));
    expectCommittedWhereTouched(f.L, r1, dp1, b1, before);
  }
}

TEST(VtcTransfer, BltFromCHCommitsWhereCoverageIsZeroAndSkipsStarvedBlocks) {
  CBlockVMTC L(kW, kH);
  TChannel ch(40, 10);  // all 0: putPixelStd writes nothing
  TPoint dp{20, 0};
  sBox box{0, 0, 40, 10};
  EXPECT_TRUE(L.bltFromCH(&ch, &dp, &box, 0xFF112233u, putPixelStd));
  EXPECT_EQ(L.getCommitBlockCount(), 2);
  EXPECT_EQ(L.getColor(30, 5), 0x00FFFFFFu);
  EXPECT_EQ(L.shrinkMemory(false), 2);

  StarvedLayer S(64, 64);
  ch.PixelFill(255);
  dp = {0, 0};
  box = {0, 0, 40, 10};
  EXPECT_TRUE(S.bltFromCH(&ch, &dp, &box, 0xFF112233u, putPixelCopy));
  EXPECT_EQ(S.getCommitBlockCount(), 0);
  EXPECT_EQ(S.getColor(5, 5), 0x00FFFFFFu);
}

// ---------------------------------------------------------------------------------------
// Layer image -> flat image

TEST(VtcTransferProperty, MixToMatchesFlatMixAndCommitsNothing) {
  const TLayerParamTable& T = defaultLayerParamTable();
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(2000 + round);
    const Cardinal dA = randomWeight(f.rng), sA = randomWeight(f.rng);
    const fptrPixelPut4core fn = T[f.rng() % T.size()].fnMix;
    const auto Fp = flatten(f.L);
    TMTC& F = *Fp;
    TMTC D(&f.flat);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    // Only the low bytes of the two weights count.
    const bool r1 = f.L.mixTo(&f.flat, &dp1, &b1, dA + 0x300, sA + 0x7700, fn);
    D.mixWith(&F, &dp2, &b2, dA, sA, fn);
    SCOPED_TRACE(round);
    EXPECT_EQ(r1, clipBltBox(D.size(), F.size(), dp2, b2));
    ASSERT_TRUE(samePixels(f.flat, D));
    EXPECT_EQ(commitMap(f.L), before);
  }
}

TEST(VtcTransferProperty, LayerBltToMatchesFlatBlitAndCommitsNothing) {
  const TLayerParamTable& T = defaultLayerParamTable();
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(3000 + round);
    // The alpha-weighted puts change nothing where the source is transparent, so skipping
    // transparent uniform blocks cannot show.
    const fptrPixelPut4core fn = T[f.rng() % T.size()].fnPutA;
    const Cardinal op = 1 + f.rng() % 255;
    const auto Fp = flatten(f.L);
    TMTC& F = *Fp;
    TMTC D(&f.flat);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    const bool r1 = f.L.layerBltTo(&f.flat, op, fn, &dp1, &b1);
    const bool r2 = F.bltPartEx2(&D, &dp2, &b2, op, fn);
    SCOPED_TRACE(round);
    EXPECT_EQ(r1, r2);
    ASSERT_TRUE(samePixels(f.flat, D));
    EXPECT_EQ(commitMap(f.L), before);
  }
}

TEST(VtcTransfer, LayerBltToOpacityZeroDrawsNothingOpacityOneDraws) {
  CBlockVMTC L(kW, kH);
  L.FillAll(0xFF0000FFu);
  TMTC D(kW, kH);
  D.PixelFill(0xFF000000u);
  TPoint dp{0, 0};
  sBox box{0, 0, kW, kH};
  EXPECT_FALSE(L.layerBltTo(&D, 0, putPixelStd, &dp, &box));
  EXPECT_EQ(D.getColor(50, 50), 0xFF000000u);
  EXPECT_TRUE(L.layerBltTo(&D, 255, putPixelStd, &dp, &box));
  EXPECT_EQ(D.getColor(50, 50), 0xFF0000FFu);
  D.PixelFill(0xFF000000u);
  EXPECT_TRUE(L.layerBltTo(&D, 1, putPixelStd, &dp, &box));
  EXPECT_NE(D.getColor(50, 50), 0xFF000000u);
}

// bltTo's own rules, checked per pixel: committed blocks go through bltEx (255 copies, 1..254
// put at that weight, 0 nothing); uniform blocks become bgCol exactly, except that with fast a
// transparent one is skipped.
TEST(VtcTransferProperty, BltToFollowsBlockRulesIncludingFastSkipAndUniformFill) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(4000 + round);
    const Cardinal alpha = randomWeight(f.rng);
    const bool fast = f.rng() % 2;
    TMTC D(&f.flat);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp = f.dp;
    sBox box = f.box;
    const bool r = f.L.bltTo(&f.flat, &dp, &box, alpha, fast);
    SCOPED_TRACE(round);
    if (r) {
      for (Integer i = 0; i < box.h; ++i)
        for (Integer j = 0; j < box.w; ++j) {
          const Integer sx = box.x + j, sy = box.y + i;
          const SBlockPack* p = f.L.seekBlock(sx, sy);
          psBGRA d = D.seekPixel(dp.x + j, dp.y + i);
          const Cardinal s = f.L.getColor(sx, sy);
          if (!p->commit) {
            if (!fast || p->bgCol.a != 0) d->setWord(s);
          } else if (alpha == 255) {
            d->setWord(s);
          } else if (alpha != 0) {
            putPixelStd(d, s, alpha);
          }
        }
    }
    ASSERT_TRUE(samePixels(f.flat, D));
    EXPECT_EQ(commitMap(f.L), before);
  }
}

TEST(VtcTransfer, BltToOfNewImageFastSkipAndUniformFill) {
  struct Case {
    Cardinal alpha;
    bool fast;
    Cardinal expect;
  };
  for (const Case c : {Case{255, true, 0xFF000000u}, Case{255, false, 0x00FFFFFFu},
                       Case{128, false, 0x00FFFFFFu}, Case{0, false, 0x00FFFFFFu}}) {
    CBlockVMTC L(kW, kH);
    TMTC D(kW, kH);
    D.PixelFill(0xFF000000u);
    EXPECT_TRUE(L.bltTo(&D, 0, 0, c.alpha, c.fast));
    for (Integer y = 0; y < kH; ++y)
      for (Integer x = 0; x < kW; ++x) ASSERT_EQ(D.getColor(x, y), c.expect) << c.alpha;
    EXPECT_EQ(L.getCommitBlockCount(), 0);
  }
}

TEST(VtcTransfer, BltToBottomUpImageMatchesTopDown) {
  for (int round = 0; round < 30; ++round) {
    Fixture f(5000 + round);
    TTC up(f.flat.Width(), f.flat.Height(), false);
    copyPixels(f.flat, up);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    f.L.bltTo(&f.flat, &dp1, &b1, 200, false);
    f.L.bltTo(&up, &dp2, &b2, 200, false);
    TMTC copy(&up);  // read back row by row through the row table
    copyPixels(up, copy);
    ASSERT_TRUE(samePixels(f.flat, copy)) << round;
  }
}

TEST(VtcTransferProperty, CopyToExMatchesFlatCopyAndCommitsNothing) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(9000 + round);
    const auto Fp = flatten(f.L);
    TMTC D(&f.flat);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    f.L.CopyToEx(&f.flat, &dp1, &b1);
    const bool r = D.copyArea(Fp.get(), &dp2, &b2);
    SCOPED_TRACE(round);
    if (r) expectSameClip(dp1, b1, dp2, b2);
    ASSERT_TRUE(samePixels(f.flat, D));
    EXPECT_EQ(commitMap(f.L), before);
  }
}

TEST(VtcTransfer, CopyToExIntoBottomUpImageMatchesTopDown) {
  for (int round = 0; round < 30; ++round) {
    Fixture f(9500 + round);
    TTC up(f.flat.Width(), f.flat.Height(), false);
    copyPixels(f.flat, up);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    f.L.CopyToEx(&f.flat, &dp1, &b1);
    f.L.CopyToEx(&up, &dp2, &b2);
    TMTC copy(&up);
    copyPixels(up, copy);
    ASSERT_TRUE(samePixels(f.flat, copy)) << round;
  }
}

// The band-wise copy, through the cache and around it, against the piece-by-piece reference,
// into top-down and bottom-up images, with runs of uniform blocks of one value and of several.
TEST(VtcTransferProperty, CopyToExMatchesPieceByPieceCopy) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(9800 + round);
    SCOPED_TRACE(round);
    if (round % 4 == 0)  // a row of uniform blocks of one value
      for (Integer bx = 0; bx < f.L.repSize.x; ++bx) {
        psBlockPack p = f.L.seekBlockBP(bx, 1, false);
        f.L.decommitBlock(p);
        p->bgCol.setWord(0x80402010u);
      }
    // Streamed block by block (c) and row by row across the band, as for blocks just made (e).
    TTC a(f.flat.Width(), f.flat.Height(), round % 2 == 0),
        b(f.flat.Width(), f.flat.Height(), round % 2 == 0),
        c(f.flat.Width(), f.flat.Height(), round % 2 == 0),
        e(f.flat.Width(), f.flat.Height(), round % 2 == 0);
    copyPixels(f.flat, a);
    copyPixels(f.flat, b);
    copyPixels(f.flat, c);
    copyPixels(f.flat, e);
    TPoint dp1 = f.dp, dp2 = f.dp, dp3 = f.dp, dp4 = f.dp;
    sBox b1 = f.box, b2 = f.box, b3 = f.box, b4 = f.box;
    f.L.CopyToEx(&a, &dp1, &b1);
    f.L.CopyToExPlain(&b, &dp2, &b2);
    copyToExStreaming(f.L, &c, &dp3, &b3);
    copyToExStreaming(f.L, &e, &dp4, &b4, true);
    expectSameClip(dp1, b1, dp2, b2);
    expectSameClip(dp3, b3, dp2, b2);
    expectSameClip(dp4, b4, dp2, b2);
    ASSERT_TRUE(samePixels(a, b));
    ASSERT_TRUE(samePixels(c, b));
    ASSERT_TRUE(samePixels(e, b));
  }
}

// A band of more pieces than the copy lays down in one stretch: committed and uniform blocks
// in turn, runs of equal values among them, from an unaligned start.
TEST(VtcTransfer, CopyToExOfAWideBandMatchesPieceByPieceCopy) {
  CBlockVMTC L(32 * 150 + 7, 40);
  std::mt19937 rng(3);
  for (Integer bx = 0; bx < L.repSize.x; ++bx)
    for (Integer by = 0; by < L.repSize.y; ++by) {
      psBlockPack p = L.seekBlockBP(bx, by, false);
      if (bx % 3 == 0) {
        for (Integer y = p->box.y; y < p->box.y + p->box.h; ++y)
          for (Integer x = p->box.x; x < p->box.x + p->box.w; ++x) L.setPixel(x, y, rng());
      } else {
        p->bgCol.setWord(bx % 7 == 1 ? 0x11223344u : 0xFF000000u | Cardinal(bx));
      }
    }
  TTC a(L.Width(), 50, true), b(L.Width(), 50, true), c(L.Width(), 50, true),
      e(L.Width(), 50, true);
  TPoint dp1{0, 3}, dp2{0, 3}, dp3{0, 3}, dp4{0, 3};
  sBox b1{5, 1, L.Width(), 39}, b2 = b1, b3 = b1, b4 = b1;
  L.CopyToEx(&a, &dp1, &b1);
  L.CopyToExPlain(&b, &dp2, &b2);
  copyToExStreaming(L, &c, &dp3, &b3);
  copyToExStreaming(L, &e, &dp4, &b4, true);
  EXPECT_TRUE(samePixels(a, b));
  EXPECT_TRUE(samePixels(c, b));
  EXPECT_TRUE(samePixels(e, b));
}

TEST(VtcTransferProperty, MixToExMatchesFlatMixExAndCommitsNothing) {
  const TLayerParamTable& T = defaultLayerParamTable();
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(10000 + round);
    const Cardinal dA = randomWeight(f.rng), sA = randomWeight(f.rng);
    bsMixTypeFlag flags;
    if (f.rng() % 2) flags.include(mtfInitSrc);
    if (f.rng() % 2) flags.include(mtfNopSrcTP);
    const sTCMixParam mix{sBGRA::fromWord(randomColor(f.rng)), flags, T[f.rng() % T.size()].fnPut,
                          T[f.rng() % T.size()].fnPut};
    const auto Fp = flatten(f.L);
    TMTC D(&f.flat);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    // Only the low bytes of the two weights count.
    const bool r1 = f.L.mixToEx(&f.flat, &dp1, &b1, dA + 0x500, sA + 0x1200, &mix);
    D.mixWithEx(Fp.get(), &dp2, &b2, dA, sA, &mix);
    SCOPED_TRACE(round);
    EXPECT_EQ(r1, clipBltBox(D.size(), Fp->size(), dp2, b2));
    ASSERT_TRUE(samePixels(f.flat, D));
    EXPECT_EQ(commitMap(f.L), before);
  }
}

TEST(VtcTransferProperty, CopyToChannelOnlyClips) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(11000 + round);
    TChannel ch(90, 60);
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 90; ++x) *ch.at(x, y) = Byte(f.rng());
    TChannel want(ch);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp1 = f.dp, dp2 = f.dp;
    sBox b1 = f.box, b2 = f.box;
    const bool r1 = f.L.copyToChannel(&ch, &dp1, &b1, Byte(f.rng() % 4));
    const bool r2 = clipBltBox(ch.size(), *f.L.PSZ(), dp2, b2);
    SCOPED_TRACE(round);
    ASSERT_EQ(r1, r2);
    if (r1) expectSameClip(dp1, b1, dp2, b2);
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 90; ++x) ASSERT_EQ(*ch.at(x, y), *want.at(x, y));
    EXPECT_EQ(commitMap(f.L), before);
  }
}

TEST(VtcTransfer, MixToWithSourceWeightZeroChangesNothing) {
  Fixture f(77);
  TMTC D(&f.flat);
  TPoint dp{0, 0};
  sBox box{0, 0, kW, kH};
  EXPECT_TRUE(f.L.mixTo(&f.flat, &dp, &box, 128, 0, putPixelStd));
  EXPECT_TRUE(samePixels(f.flat, D));
  static const sTCMixParam mix{sBGRA::fromWord(0u), bsMixTypeFlag{}, putPixelStd, putPixelStd};
  EXPECT_TRUE(f.L.mixToEx(&f.flat, &dp, &box, 128, 0, &mix));
  EXPECT_TRUE(samePixels(f.flat, D));
}

using test::FakeLayer;

// Per pixel: a transparent uniform block leaves the destination; every other pixel gets the
// mode's legacy put at the layer's opacity (0 included).
TEST(VtcTransferProperty, LayerOldBltToUsesLegacyRoutineAtLayerOpacity) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(6000 + round);
    static const TLayerMode kModes[] = {LM_MUL, LM_ADD, LM_SUB, TLayerMode(3), TLayerMode(10)};
    FakeLayer ld;
    ld.mode = kModes[f.rng() % 5];
    ld.opacity = Byte(randomWeight(f.rng));
    const SOldBltRoutine* rec = getOldBltRoutine(ld.mode);
    TMTC D(&f.flat);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp = f.dp;
    sBox box = f.box;
    const bool r = f.L.layerOldBltTo(&f.flat, &ld, &dp, &box);
    SCOPED_TRACE(round);
    if (r)
      for (Integer i = 0; i < box.h; ++i)
        for (Integer j = 0; j < box.w; ++j) {
          const SBlockPack* p = f.L.seekBlock(box.x + j, box.y + i);
          if (!p->commit && p->bgCol.a == 0) continue;
          rec->fnPut(D.seekPixel(dp.x + j, dp.y + i), f.L.getColor(box.x + j, box.y + i),
                     ld.opacity);
        }
    ASSERT_TRUE(samePixels(f.flat, D));
    EXPECT_EQ(commitMap(f.L), before);
  }
}

// ---------------------------------------------------------------------------------------
// Layer image -> channel

TEST(VtcTransfer, BltToChannelUniformAlphaUnionAndBefore5504Replace) {
  CBlockVMTC L(64, 64);
  L.seekBlockBP(1, 0, false)->bgCol.setWord(0x80FFFFFFu);  // the only visible block: x 32..63
  struct Case {
    bool before5504;
    Byte start, expect;
  };
  for (const Case c :
       {Case{false, 0, 128}, Case{false, 128, 192}, Case{true, 0, 128}, Case{true, 128, 128}}) {
    TChannel ch(64, 64);
    ch.PixelFill(c.start);
    TPoint dp{0, 0};
    sBox box{0, 0, 64, 64};
    const bool r = c.before5504 ? L.bltToChannelBefore5504(&ch, &dp, &box, ctAlpha)
                                : L.bltToChannel(&ch, &dp, &box, ctAlpha);
    EXPECT_TRUE(r);
    EXPECT_EQ(*ch.at(40, 10), c.expect);
    EXPECT_EQ(*ch.at(10, 10), c.start);  // transparent uniform block: left alone
    EXPECT_EQ(*ch.at(40, 40), c.start);
  }
  EXPECT_EQ(L.getCommitBlockCount(), 0);
}

TEST(VtcTransfer, BltToChannelColourByteOfTransparentBlocks) {
  CBlockVMTC L(64, 32);
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 32; x < 64; ++x) L.setPixel(x, y, 0x00FFFFFFu);  // committed, transparent
  TChannel ch(64, 32);
  TPoint dp{0, 0};
  sBox box{0, 0, 64, 32};
  EXPECT_TRUE(L.bltToChannel(&ch, &dp, &box, ctBlue));
  EXPECT_EQ(*ch.at(5, 5), 0);     // uniform 0x00FFFFFF: skipped although blue is 255
  EXPECT_EQ(*ch.at(40, 5), 255);  // committed: every pixel counts
  EXPECT_FALSE(L.bltToChannel(&ch, &dp, &box, 4));  // a pixel has no fifth byte
}

TEST(VtcTransferProperty, BltToChannelMatchesPerPixelUnion) {
  for (int round = 0; round < kRounds; ++round) {
    Fixture f(7000 + round);
    const Byte type = Byte(f.rng() % 4);
    const bool old = f.rng() % 2;
    TChannel ch(90, 60);  // bottom-up rows
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 90; ++x) *ch.at(x, y) = Byte(f.rng());
    TChannel want(ch);
    const std::vector<bool> before = commitMap(f.L);
    TPoint dp = f.dp;
    sBox box = f.box;
    const bool r = old ? f.L.bltToChannelBefore5504(&ch, &dp, &box, type)
                       : f.L.bltToChannel(&ch, &dp, &box, type);
    SCOPED_TRACE(round);
    if (r)
      for (Integer i = 0; i < box.h; ++i)
        for (Integer j = 0; j < box.w; ++j) {
          const SBlockPack* p = f.L.seekBlock(box.x + j, box.y + i);
          const Cardinal v = (f.L.getColor(box.x + j, box.y + i) >> (8 * type)) & 0xFF;
          PByte c = want.at(dp.x + j, dp.y + i);
          if (!p->commit && p->bgCol.a == 0) continue;
          if (!p->commit && old)
            *c = Byte(v);
          else
            *c = Byte(*c + v - mul255(*c, v));
        }
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 90; ++x) ASSERT_EQ(*ch.at(x, y), *want.at(x, y)) << x << "," << y;
    EXPECT_EQ(commitMap(f.L), before);
  }
}

}  // namespace
}  // namespace vg
