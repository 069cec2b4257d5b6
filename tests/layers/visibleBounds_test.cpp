// The bounds of a layer's visible pixels: the edge-inwards search against the block-by-block
// scan over random images of few visible pixels, uniform blocks with and without alpha, and
// committed blocks that hold nothing visible.
#include <gtest/gtest.h>

#include <memory>

#include "core/exUtils.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/visibleBounds.h"
#include "support/layerFixture.h"
#include "support/rng.h"

namespace vg {
namespace {

// A w x h image whose blocks are uniform (transparent or not) or committed with visible
// pixels at the given density (in 1/1024; 0 leaves a committed block with nothing visible).
std::unique_ptr<CLayerData> boundsLayer(Integer w, Integer h, test::Rng& r, Cardinal density) {
  auto ld = test::blankLayer(w, h);
  CBlockVMTC* img = ld->Image();
  for (Integer k = 0; k < img->getBlockCount(); ++k) {
    psBlockPack p = img->getBlockBase() + k;
    const Cardinal kind = r() % 8;
    if (kind == 0) {
      p->bgCol.setWord(0x80FFFFFFu);  // uniform and visible
      continue;
    }
    if (kind < 4) {
      p->bgCol.setWord(r() & 0x00FFFFFFu);  // uniform and transparent
      continue;
    }
    if (!img->commitBlock(p)) continue;
    auto* px = static_cast<Cardinal*>(p->vAddr);
    for (Cardinal j = 0; j < p->vLength / 4; ++j)
      px[j] = (r() % 1024 < density ? (r() % 255 + 1) << 24 : 0u) | (r() & 0x00FFFFFFu);
  }
  return ld;
}

TEST(VisibleBounds, EdgeSearchEqualsTheBlockScan) {
  test::Rng r{11};
  const Cardinal densities[] = {0, 1, 4, 64, 1024};
  for (Integer round = 0; round < 400; ++round) {
    const Integer w = 1 + Integer(r() % 200), h = 1 + Integer(r() % 200);
    auto ld = boundsLayer(w, h, r, densities[r() % 5]);
    // Mostly uniform transparent: the search walks far before it finds anything.
    if (round % 4 == 0)
      for (Integer k = 0; k < ld->Image()->getBlockCount(); ++k)
        if (r() % 4 != 0) {
          psBlockPack p = ld->Image()->getBlockBase() + k;
          ld->Image()->decommitBlock(p);
          p->bgCol.setWord(0);
        }
    const Integer x0 = Integer(r() % (w + 20)) - 10, y0 = Integer(r() % (h + 20)) - 10;
    const TRect search =
        round % 3 == 0 ? TRect{0, 0, w, h}
                       : TRect{x0, y0, x0 + Integer(r() % (w + 10)), y0 + Integer(r() % (h + 10))};
    TRect want{-7, -7, -7, -7}, got{-7, -7, -7, -7};
    const bool wantFound = visibleBoundsPlain(ld->Image(), search, &want);
    const bool gotFound = visibleBoundsFast(ld->Image(), search, &got);
    ASSERT_EQ(gotFound, wantFound) << round;
    ASSERT_EQ(got.x0, want.x0) << round;
    ASSERT_EQ(got.y0, want.y0) << round;
    ASSERT_EQ(got.x1, want.x1) << round;
    ASSERT_EQ(got.y1, want.y1) << round;
  }
}

TEST(VisibleBounds, SinglePixelsAtEveryCornerOfABlock) {
  for (const TPoint at : {TPoint{0, 0}, TPoint{31, 31}, TPoint{32, 0}, TPoint{95, 64},
                          TPoint{63, 95}, TPoint{99, 99}}) {
    auto ld = test::blankLayer(100, 100);
    ld->Image()->setPixel(at.x, at.y, 0x01000000u);
    TRect got{};
    ASSERT_TRUE(visibleBoundsFast(ld->Image(), TRect{0, 0, 100, 100}, &got));
    EXPECT_EQ(got.x0, at.x);
    EXPECT_EQ(got.y0, at.y);
    EXPECT_EQ(got.x1, at.x + 1);
    EXPECT_EQ(got.y1, at.y + 1);
    EXPECT_FALSE(visibleBoundsFast(ld->Image(), TRect{0, 0, at.x, 100}, &got));
  }
}

}  // namespace
}  // namespace vg
