/*
 * Checks a single mask: its five image levels, reads through the view position, the preview,
 * copying, image replacement, transfers to and from pixel images, and mirrored copies. The
 * coordinate rule behind the expected numbers is that a paper point plus the view position gives a
 * pixel of the full-size image. Tests that look at reduced levels write to the full-size image
 * first and then call updateMipmap, because the levels are rebuilt only by that call.
 */
#include "layers/maskData.h"

#include <gtest/gtest.h>

#include <vector>

namespace vg {
namespace {

TEST(MaskDataLevels, EveryLevelHalvesAndSharesTheBlockGrid) {
  CMaskData md(0, 1000, 600);
  ASSERT_TRUE(md.hasMask());
  // Odd sizes round up when halved, so 125 x 75 becomes 63 x 38. The block side halves too, which
  // keeps the grid at 16 x 10 on each level: 1000 / 64 and 63 / 4 both round up to 16.
  const Integer sizes[5][3] = {
      {1000, 600, 64}, {500, 300, 32}, {250, 150, 16}, {125, 75, 8}, {63, 38, 4}};
  for (Integer k = 0; k < 5; ++k) {
    const CBlockVCH* lv = md.getMaskImage(k);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->Width(), sizes[k][0]) << k;
    EXPECT_EQ(lv->Height(), sizes[k][1]) << k;
    EXPECT_EQ(lv->BLOCK_UNIT, sizes[k][2]) << k;
    EXPECT_EQ(lv->repSize, (sSize{16, 10})) << k;
    EXPECT_EQ(lv->getCommitBlockCount(), 0) << k;
  }
  EXPECT_EQ(md.getMaskImage(5), nullptr);
  EXPECT_EQ(md.getMaskImage(-1), nullptr);
  EXPECT_FALSE(CMaskData(1).hasMask());
  EXPECT_FALSE(maskHasImage(nullptr));
}

TEST(MaskDataLevels, ReducedLevelsAverageCommittedBlocksAndCopyUniformOnes) {
  CMaskData md(0, 130, 70);
  CBlockVCH* m = md.Image();
  // The 130 x 70 image has three block columns and two rows. This fills the middle block of the
  // top row with varied values, while the fills below give one value to their areas.
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 64; x < 128; ++x) m->setPixel(x, y, Cardinal((x * 7 + y * 13) & 0xFF));
  sBox b{0, 64, 64, 6};
  m->fillArea(&b, 200);  // part of a block: committed
  sBox u{128, 0, 2, 64};
  m->fillArea(&u, 0);
  ASSERT_TRUE(md.updateMipmap());
  for (Integer k = 1; k < 5; ++k) {
    const CBlockVCH* up = md.getMaskImage(k - 1);
    const CBlockVCH* lv = md.getMaskImage(k);
    for (Integer y = 0; y < lv->Height(); ++y)
      for (Integer x = 0; x < lv->Width(); ++x) {
        // Each reduced pixel stands for a 2 x 2 group one level up. The tolerance of 1.0 allows
        // for rounding of the quarter sum.
        const Cardinal s = up->pixelGet2(2 * x, 2 * y, 0) + up->pixelGet2(2 * x + 1, 2 * y, 0) +
                           up->pixelGet2(2 * x, 2 * y + 1, 0) +
                           up->pixelGet2(2 * x + 1, 2 * y + 1, 0);
        const Cardinal e = lv->getColor(x, y);
        // Edge padding of a block may hold values beyond the image: compare inside pairs only.
        if (2 * x + 1 < up->Width() && 2 * y + 1 < up->Height()) {
          EXPECT_NEAR(double(e), s / 4.0, 1.0) << k << " " << x << "," << y;
        }
      }
  }
}

TEST(MaskDataReads, ViewOffsetsValuesAndWeights) {
  CMaskData md(0, 100, 80);
  md.setViewPos({5, -5});
  // Each level halves the offset and rounds away from zero, so 5 gives 3, 2, 1, 1 and -5 mirrors
  // it. A level outside 0 to 4 is clamped to the nearest one, as the reads at 7 and -3 show.
  const Integer ex[5] = {5, 3, 2, 1, 1}, ey[5] = {-5, -3, -2, -1, -1};
  for (Integer k = 0; k < 5; ++k) {
    EXPECT_EQ(md.getViewX(k), ex[k]);
    EXPECT_EQ(md.getViewY(k), ey[k]);
  }
  EXPECT_EQ(md.getViewX(7), 1);
  EXPECT_EQ(md.getViewX(-3), 5);

  md.Image()->setPixel(10, 0, 255);  // paper (5, 5)
  md.Image()->setPixel(11, 0, 1);
  EXPECT_EQ(md.getMaskValue(5, 5), 255u);
  EXPECT_EQ(md.getMaskValue(-6, 5), 0xFFFFFFFFu);  // outside level 0
  EXPECT_EQ(md.getMaskValue(-6, 5, 0), 0u);        // same point through the level read
  EXPECT_EQ(md.getMaskValue(0, 0, 9), 0u);         // no such level
  // effectMaskNC and effectMask take image pixels rather than paper points: (10, 0) here is paper
  // (5, 5).
  EXPECT_EQ(md.effectMaskNC(10, 0, 255), 255u);
  EXPECT_EQ(md.effectMaskNC(11, 0, 255), 1u);
  EXPECT_EQ(md.effectMask(-1, 0, 255), 0u);
  sRect r;
  md.getMaskRect(&r);
  EXPECT_EQ(r, (sRect{-5, 5, 95, 85}));
  ASSERT_TRUE(md.getMaskEnbRect(&r));
  // Right and bottom edges are exclusive: image pixels 10 and 11 of row 0 become paper x 5 to 7
  // and y 5 to 6. The block variant below widens this to the whole 64-pixel block.
  EXPECT_EQ(r, (sRect{5, 5, 7, 6}));
  ASSERT_TRUE(md.getMaskEnbBlkRect(&r));
  EXPECT_EQ(r, (sRect{-5, 5, 59, 69}));
}

TEST(MaskDataPreview, SizesFollowThePaperAndRedrawKeepsTheSize) {
  struct Case {
    Integer pw, ph, w, h;
  } cases[] = {{800, 600, 64, 48}, {600, 800, 48, 64}, {1, 1000, 1, 64}};
  for (const Case& c : cases) {
    CMaskData md(0, c.pw, c.ph);
    ASSERT_TRUE(md.makePreview(c.pw, c.ph, 64, 64));
    EXPECT_EQ(md.Preview()->Width(), c.w);
    EXPECT_EQ(md.Preview()->Height(), c.h);
  }
  CMaskData md(0, 800, 600);
  sBox all{0, 0, 800, 600};
  md.Image()->fillArea(&all, 255);
  md.updateMipmap();
  ASSERT_TRUE(md.makePreview(800, 600, 64, 64));
  EXPECT_EQ(md.Preview()->seekPixel(10, 10)->word(), 0x00FFFFFFu);
  // A marker pixel, so that the second makePreview call must redraw it to pass.
  md.Preview()->seekPixel(0, 0)->setWord(0x12345678);
  ASSERT_TRUE(md.makePreview(800, 600, 64, 64));  // same size: drawn over, not cleared first
  EXPECT_EQ(md.Preview()->seekPixel(0, 0)->word(), 0x00FFFFFFu);
}

TEST(MaskDataCopy, FreshIdsAndADeepCopy) {
  CMaskData a(3, 50, 40), b(4);
  // Ids are handed out in order of construction, and a is constructed before b.
  EXPECT_EQ(b.getUniqueID(), a.getUniqueID() + 1);
  a.setCaption(u"abc");
  a.setViewPos({-7, 9});
  a.Image()->setPixel(1, 2, 77);
  a.updateMipmap();
  CMaskData c(&a);
  EXPECT_NE(c.getUniqueID(), a.getUniqueID());
  EXPECT_EQ(c.getIndex(), 3);
  EXPECT_EQ(c.Caption(), u"abc");
  EXPECT_EQ(c.viewPos(), (TPoint{-7, 9}));
  EXPECT_EQ(c.Image()->getColor(1, 2), 77u);
  // Writing to the copy must not reach the source, which would happen if both shared one image.
  c.Image()->setPixel(1, 2, 5);
  EXPECT_EQ(a.Image()->getColor(1, 2), 77u);
  EXPECT_EQ(c.levelCount(), 5);
}

TEST(MaskDataReplace, LevelsFollowTheNewSizeBlankUntilRebuilt) {
  CMaskData md(0, 100, 100);
  auto fresh = std::make_unique<CBlockVCH>(300, 50);
  sBox all{0, 0, 300, 50};
  fresh->fillArea(&all, 9);
  auto old = md.Replace(std::move(fresh));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->Width(), 100);
  EXPECT_EQ(md.Image()->Width(), 300);
  EXPECT_EQ(md.getMaskImage(1)->Width(), 150);
  // The height 50 goes through 25, 13 and 7 to 4. Replace resizes the levels at once but leaves
  // their pixels blank.
  EXPECT_EQ(md.getMaskImage(4)->Height(), 4);
  EXPECT_EQ(md.getMaskImage(1)->getColor(3, 3), 0u);
  md.updateMipmap();
  EXPECT_EQ(md.getMaskImage(4)->getColor(3, 3), 9u);
  EXPECT_EQ(md.Replace(nullptr), nullptr);
}

TEST(MaskDataTransfers, CopyToClearsEveryAlphaAndEffectToMultiplies) {
  CMaskData md(0, 10, 10);
  md.setViewPos({-5, 0});  // mask at paper (5, 0)..(15, 10)
  sBox all{0, 0, 10, 10};
  md.Image()->fillArea(&all, 128);
  CBlockVMTC img(40, 20);
  img.FillAll(0xFF112233u);
  ASSERT_TRUE(md.copyTo(&img, sRect{0, 0, 40, 20}));
  // Pixels outside the mask lose their alpha here, whereas effectTo below leaves them as they
  // were.
  EXPECT_EQ((img.getColor(0, 0) >> 24), 0);
  EXPECT_EQ((img.getColor(30, 15) >> 24), 0);
  EXPECT_EQ((img.getColor(5, 0) >> 24), 128);
  EXPECT_EQ((img.getColor(14, 9) >> 24), 128);

  TMTC tc(20, 5);
  tc.fillAll(0x80FFFFFFu);
  ASSERT_TRUE(md.effectTo(&tc));
  EXPECT_EQ(tc.seekPixel(4, 0)->a, 0x80);  // outside the mask: kept
  EXPECT_EQ(tc.seekPixel(5, 0)->a, maskWeight(128, 0x80));
  CMaskData empty(0);
  EXPECT_TRUE(empty.effectTo(&tc));
}

TEST(MaskDataFromImage, TransparencyAndValues) {
  CBlockVMTC img(70, 40);
  img.FillAll(0x00FFFFFFu);
  // The only pixel with alpha lies in the second block column, so one block takes memory and the
  // other stays uniform.
  img.seekPixelNC(65, 3)->setWord(0x80000000u);
  CMaskData md(0);
  ASSERT_TRUE(md.createMaskFromLayerTransparency(&img));
  EXPECT_EQ(md.Image()->getColor(65, 3), 0x80u);
  EXPECT_EQ(md.Image()->getCommitBlockCount(), 1);
  ASSERT_TRUE(md.createMaskFromValue(&img, true));
  EXPECT_EQ(md.Image()->getColor(0, 0), 0u);  // transparent pixels weigh nothing
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST(MaskDataFlip, MirroredCopiesOfTheNonEmptyRectangle) {
  CMaskData src(0, 130, 70);
  src.setViewPos({3, -2});
  src.Image()->setPixel(13, 3, 50);  // paper (10, 5)
  src.Image()->setPixel(23, 3, 90);  // paper (20, 5)
  src.Image()->setPixel(16, 60, 7);  // paper (13, 62)
  sRect r;
  ASSERT_TRUE(src.getMaskEnbRect(&r));
  EXPECT_EQ(r, (sRect{10, 5, 21, 63}));
  CMaskData lr(0, 130, 70), tb(0, 130, 70);
  lr.setViewPos({3, -2});
  tb.setViewPos({3, -2});
  // The strips are working buffers sized from the rectangle: its full width by 64 rows for
  // left-right, and 64 columns by its full height for top-bottom.
  TChannel rowStrip(r.x1 - r.x0, 64), colStrip(64, r.y1 - r.y0);
  lr.flipLRFrom(&src, &rowStrip, r);
  tb.flipTBFrom(&src, &colStrip, r);
  // Mirroring stays within the rectangle. Left-right maps x to 30 - x, so 10 and 20 trade places
  // and 13 goes to 17; top-bottom maps y to 67 - y, so 5 and 62 trade places.
  EXPECT_EQ(lr.getMaskValue(20, 5), 50u);
  EXPECT_EQ(lr.getMaskValue(10, 5), 90u);
  EXPECT_EQ(lr.getMaskValue(17, 62), 7u);
  EXPECT_EQ(tb.getMaskValue(10, 62), 50u);
  EXPECT_EQ(tb.getMaskValue(20, 62), 90u);
  EXPECT_EQ(tb.getMaskValue(13, 5), 7u);
  EXPECT_EQ(tb.getMaskValue(10, 5), 0u);
}

}  // namespace
}  // namespace vg
