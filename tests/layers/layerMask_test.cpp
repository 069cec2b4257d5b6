/*
 * Checks the layer mask of CLayerData through its life: creation from several sources, applying it
 * to the pixels of a copy, detaching, attaching and replacing it, and rebuilding its smaller
 * levels. A mask may reach past the paper, and its view position is the negated paper position of
 * its top left corner, so a mask starting at paper x -20 has view x 20. Pixel coordinates in the
 * checks count from the mask's own corner.
 */
#include <gtest/gtest.h>

#include "layers/layerData.h"
#include "layers/maskData.h"

namespace vg {
namespace {

// The default fill is opaque, so after a mask is applied the alpha of a pixel equals the mask
// value that covered it.
std::unique_ptr<CLayerData> rasterLayer(Integer w, Integer h, Cardinal fill = 0xFF102030u) {
  auto ld = std::make_unique<CLayerData>(0, false);
  EXPECT_TRUE(ld->createLayer(w, h, 48, LM_STD, ltRaster));
  ld->Image()->FillAll(fill);
  return ld;
}

Cardinal alphaAt(const CLayerData& ld, Integer x, Integer y) {
  return ld.Image()->getColor(x, y) >> 24;
}

TEST(LayerMaskCreate, RevealAndHideCoverThePaperOnFiveLevels) {
  for (auto type : {lmReveal, lmHide}) {
    auto ld = rasterLayer(1000, 600);
    ASSERT_TRUE(ld->CreateLayerMask(type));
    const Cardinal v = type == lmReveal ? 255 : 0;
    EXPECT_EQ(ld->DefaultMaskValue(), v);
    EXPECT_TRUE(ld->EnabledLayerMask());
    EXPECT_TRUE(ld->LinkMask());
    // Each row is width, height and block unit. Sizes halve rounding up (125 to 63, 75 to 38) and
    // the block unit halves along, so every level has the same grid of 16 by 10 blocks.
    const Integer sizes[5][3] = {
        {1000, 600, 64}, {500, 300, 32}, {250, 150, 16}, {125, 75, 8}, {63, 38, 4}};
    for (Integer k = 0; k < 5; ++k) {
      const CBlockVCH* m = ld->LayerMasks(k);
      EXPECT_EQ(m->Width(), sizes[k][0]);
      EXPECT_EQ(m->Height(), sizes[k][1]);
      EXPECT_EQ(m->BLOCK_UNIT, sizes[k][2]);
      EXPECT_EQ(m->getColor(m->Width() - 1, m->Height() - 1), v);
      // A mask of one value needs no committed blocks, yet getColor still answers that value.
      EXPECT_EQ(m->getCommitBlockCount(), 0);
    }
    ASSERT_NE(ld->MaskPreview(), nullptr);
    // The multiplication repeats the value in three bytes: 255 gives 0xFFFFFF.
    EXPECT_EQ(ld->MaskPreview()->seekPixel(0, 0)->word(), v * 0x010101u);
  }
}

TEST(LayerMaskCreate, FromASavedSelectionReachingLeftOfThePaper) {
  CMaskData sel(0, 70, 30);  // paper (-20, 10)..(50, 40)
  sel.setViewPos({20, -10});
  sBox all{0, 0, 70, 30};
  sel.Image()->fillArea(&all, 200);
  for (auto type : {lmReveal, lmHide}) {
    auto ld = rasterLayer(100, 100);
    ASSERT_TRUE(ld->CreateLayerMask(&sel, type));
    const CBlockVCH* m = ld->LayerMask();
    // The mask covers the union of paper and selection: x from -20 to 100 makes 120 columns, while
    // y stays within the paper's 0 to 100.
    EXPECT_EQ(m->Width(), 120);
    EXPECT_EQ(m->Height(), 100);
    EXPECT_EQ(ld->MaskViewPos(), (TPoint{20, 0}));
    const bool hide = type == lmHide;
    // With a selection the default is the value for the unselected area, so it is the reverse of
    // the masks made from a type alone: 255 for hide, 0 for reveal.
    EXPECT_EQ(ld->DefaultMaskValue(), hide ? 255 : 0);
    // Hiding inverts the selection: 255 - 200 = 55.
    EXPECT_EQ(m->getColor(0, 10), hide ? 55u : 200u);  // paper (-20, 10)
    EXPECT_EQ(m->getColor(60, 60), hide ? 255u : 0u);  // paper (40, 60), outside the selection
  }
}

TEST(LayerMaskCreate, FromAChannelAndFromAnotherMask) {
  auto ld = rasterLayer(100, 100);
  TChannel ch(120, 100);
  ch.PixelFill(0);
  *ch.at(0, 0) = 77;
  ASSERT_TRUE(ld->CreateLayerMask(&ch, -20, 0, 255));
  EXPECT_EQ(ld->LayerMask()->Width(), 120);
  EXPECT_EQ(ld->MaskViewPos(), (TPoint{20, 0}));
  EXPECT_EQ(ld->LayerMask()->getColor(0, 0), 77u);
  // Switched off before the copy below, so that the copy shows the enabled flag is carried over
  // along with the pixels and the default.
  ld->SetLayerMaskEnabled(false);

  auto other = rasterLayer(100, 100);
  ASSERT_TRUE(other->CreateLayerMask(ld->LayerMaskData(), 5, 0));
  EXPECT_EQ(other->LayerMask()->Width(), 120);
  EXPECT_EQ(other->MaskViewPos(), (TPoint{15, 0}));  // placed at paper (-15, 0)
  EXPECT_EQ(other->LayerMask()->getColor(0, 0), 77u);
  EXPECT_FALSE(other->EnabledLayerMask());
  EXPECT_EQ(other->DefaultMaskValue(), 255);
}

TEST(LayerMaskCreate, FromTransparencyOfATextLayerAndRefusedForSets) {
  CLayerData text(0, false);
  ASSERT_TRUE(text.createLayer(100, 100, 48, LM_STD, ltText));
  // The box spans x 90 to 120 and y -5 to 15, past the paper's right and top edges, which makes
  // the mask rectangle its union with the paper.
  text.setTextBox({90, -5, 30, 20});
  text.makeTextImages();
  TMTC* img = text.TextImages(0);
  ASSERT_NE(img, nullptr);
  img->Resize(30, 20);
  img->fillAll(0x40000000u);
  ASSERT_TRUE(text.CreateLayerMaskFromTransparency());
  sRect r;
  ASSERT_TRUE(text.getLayerMaskRect(&r));
  EXPECT_EQ(r, (sRect{0, -5, 120, 100}));
  EXPECT_EQ(text.MaskViewPos(), (TPoint{0, 5}));
  // Mask row 0 is paper row -5, the first row of the text box. Column 90 is its first column and
  // takes the image's alpha 0x40; column 89 is just outside and is 0.
  EXPECT_EQ(text.LayerMask()->getColor(90, 0), 0x40u);
  EXPECT_EQ(text.LayerMask()->getColor(89, 0), 0u);

  CLayerData set(0, false);
  ASSERT_TRUE(set.createLayer(10, 10, 48, LM_STD, ltSetEnd));
  EXPECT_FALSE(set.CreateLayerMaskFromTransparency());
  EXPECT_FALSE(set.HasLayerMask());
}

TEST(LayerMaskApply, ZeroMaskDisabledMaskAndAHoleOutsideTheNonZeroRectangle) {
  // All zero: the layer becomes transparent whatever the default.
  auto src = rasterLayer(64, 64);
  ASSERT_TRUE(src->CreateLayerMask(64, 64, 0));
  // The default is set against the pixels on purpose: a shortcut for an all-zero mask must not
  // take the default for its value.
  src->LayerMaskData()->DefaultValue = 255;
  CLayerData dst(0, false);
  ASSERT_TRUE(dst.CreateLayerApplyMask(src.get()));
  EXPECT_EQ(alphaAt(dst, 10, 10), 0u);
  EXPECT_FALSE(dst.HasLayerMask());

  // Disabled: pixels unchanged, the copy still loses the mask.
  src->SetLayerMaskEnabled(false);
  CLayerData kept(0, false);
  ASSERT_TRUE(kept.CreateLayerApplyMask(src.get()));
  EXPECT_EQ(alphaAt(kept, 10, 10), 255u);
  EXPECT_FALSE(kept.HasLayerMask());

  // Default 255 and a zero hole outside the non-zero rectangle: it stays hidden.
  auto holed = rasterLayer(100, 100);
  ASSERT_TRUE(holed->CreateLayerMask(100, 100, 255));
  sBox hole{0, 0, 100, 100};
  holed->LayerMask()->fillArea(&hole, 0);
  sBox seen{40, 40, 10, 10};
  holed->LayerMask()->fillArea(&seen, 128);
  CLayerData out(0, false);
  ASSERT_TRUE(out.CreateLayerApplyMask(holed.get()));
  // The point lies inside the mask image but outside the 40 to 50 square that is not zero.
  // Treating everything beyond that square as the default 255 would show it.
  EXPECT_EQ(alphaAt(out, 5, 5), 0u);
  EXPECT_EQ(alphaAt(out, 45, 45), 128u);

  // Default 0: everything outside the mask image is hidden too.
  auto small = rasterLayer(100, 100);
  ASSERT_TRUE(small->CreateLayerMask(30, 30, 0));
  sBox part{0, 0, 30, 30};
  small->LayerMask()->fillArea(&part, 255);
  CLayerData cut(0, false);
  ASSERT_TRUE(cut.CreateLayerApplyMask(small.get()));
  EXPECT_EQ(alphaAt(cut, 10, 10), 255u);
  EXPECT_EQ(alphaAt(cut, 60, 60), 0u);
  // Outside the 30 by 30 mask in y only, whereas (60, 60) is outside in both directions.
  EXPECT_EQ(alphaAt(cut, 10, 60), 0u);
}

TEST(LayerMaskRecord, DetachAttachReplaceAndOrigins) {
  auto ld = rasterLayer(200, 100);
  ASSERT_TRUE(ld->CreateLayerMask(lmHide));
  ld->setMaskViewPos({37, -3});
  EXPECT_EQ(ld->GetMaskMipmapOriginX(9), 3);
  ld->SetLayerMaskEnabled(false);
  ld->setLinkMask(false);
  // Kept as a raw pointer to show below that detaching and attaching hand over the same image and
  // do not copy it.
  CBlockVCH* level0 = ld->LayerMask();
  TLayerMaskData rec;
  ld->DetachLayerMask(&rec);
  EXPECT_FALSE(ld->HasLayerMask());
  // The preview leaves the layer together with the mask.
  EXPECT_EQ(ld->MaskPreview(), nullptr);
  ld->AttachLayerMask(&rec);
  EXPECT_EQ(ld->LayerMask(), level0);
  EXPECT_EQ(ld->MaskViewPos(), (TPoint{37, -3}));
  EXPECT_FALSE(ld->EnabledLayerMask());
  EXPECT_FALSE(ld->LinkMask());
  EXPECT_EQ(ld->DefaultMaskValue(), 0);

  auto fresh = std::make_unique<CBlockVCH>(300, 64);
  sBox b{0, 0, 64, 64};
  fresh->fillArea(&b, 90);
  auto old = ld->ReplaceLayerMask(std::move(fresh));
  // The replaced level 0 comes back to the caller, who owns it from then on.
  EXPECT_EQ(old.get(), level0);
  EXPECT_EQ(ld->LayerMasks(1)->Width(), 150);
  EXPECT_EQ(ld->LayerMasks(4)->getColor(0, 0), 90u);  // rebuilt
  EXPECT_EQ(ld->ReplaceLayerMask(nullptr), nullptr);

  ld->OffsetLayerMask(7, 3);
  // The offset is subtracted from the view position: 37 - 7 = 30 and -3 - 3 = -6.
  EXPECT_EQ(ld->MaskViewPos(), (TPoint{30, -6}));
  ld->DeleteLayerMask();
  EXPECT_FALSE(ld->HasLayerMask());
  // Deleting the mask leaves its view position in place.
  EXPECT_EQ(ld->MaskViewPos(), (TPoint{30, -6}));
}

TEST(LayerMaskLevels, APartialRebuildMatchesAWholeOne) {
  auto ld = rasterLayer(300, 200);
  ASSERT_TRUE(ld->CreateLayerMask(lmReveal));
  // Changes inside block column 1 only, rebuilt over that column's pixels.
  for (Integer i = 0; i < 200; ++i) ld->LayerMask()->setPixel(64 + (i * 37) % 64, i, Cardinal(i));
  sBox flat{64, 100, 64, 64};
  ld->LayerMask()->fillArea(&flat, 3);
  // The box covers x 70 to 120, but pixels from 64 to 127 were changed. The levels can match only
  // if the rebuild widens the box to whole blocks.
  ld->UpdateMaskMipmapCaches(sBox{70, 0, 50, 200});
  auto whole = rasterLayer(300, 200);
  whole->CreateLayerMask(ld->LayerMaskData(), 0, 0);
  // Starts at 1 because level 0 is the source the smaller levels are made from.
  for (Integer k = 1; k < 5; ++k) {
    const CBlockVCH* a = ld->LayerMasks(k);
    const CBlockVCH* b = whole->LayerMasks(k);
    for (Integer y = 0; y < a->Height(); ++y)
      for (Integer x = 0; x < a->Width(); ++x) ASSERT_EQ(a->getColor(x, y), b->getColor(x, y));
  }
}

}  // namespace
}  // namespace vg
