// A layer combined with a selection or the paper: each operation on a random sparse layer and
// a random selection (uniform and varying blocks, both placed off the paper origin) against a
// flat model computed pixel by pixel from the selection values.
#include "layers/maskedArea.h"

#include <gtest/gtest.h>

#include "core/pixelPut.h"
#include "support/layerGeometryFixture.h"

namespace vg {
namespace {

using test::makePlacedLayer;
using test::makeSelection;
using test::pixelsOf;
using test::sameImage;
using test::selectionAt;

constexpr sSize kAreaPaper{120, 90};

// Mode 1 scales the alpha by the unselected share, a * (255 - m) div 255. Mode 0 divides by 65025
// - a * m instead and so removes less: (200, 100) leaves 175 against 121. An opaque pixel is a
// case of its own in mode 0: (255, 128) gives 127, where the quotient would be 255.
TEST(CutAlpha, RulesOfBothModes) {
  struct Case {
    Cardinal a, m, mode0, mode1;
  };
  const Case cases[] = {
      {128, 128, 85, 63},  // (128 * 127 * 255) div (65025 - 16384); (127 * 128) div 255
      {255, 128, 127, 127}, {255, 0, 255, 255}, {0, 200, 0, 0},
      {254, 254, 127, 0},   {1, 1, 0, 0},       {200, 100, 175, 121},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cutAlphaMode0(c.a, c.m), c.mode0) << c.a << " " << c.m;
    EXPECT_EQ(cutAlphaMode1(c.a, c.m), c.mode1) << c.a << " " << c.m;
  }
  // The mode-0 alpha never exceeds the alpha it starts from (so no clamping is needed).
  for (Cardinal a = 0; a < 256; ++a)
    for (Cardinal m = 0; m < 255; ++m) ASSERT_LE(cutAlphaMode0(a, m), a) << a << " " << m;
}

TEST(CutMaskedArea, EveryModeMatchesTheFlatModel) {
  for (Integer mode : {0, 1}) {
    auto L = makePlacedLayer(150, 100, {20, 10}, kAreaPaper, 11);
    auto M = makeSelection(130, 110, {-15, 30}, 5);
    const auto before = pixelsOf(*L);
    ASSERT_TRUE(cutMaskedArea(L.get(), M.get(), mode));
    auto model = std::make_unique<TMTC>(before.get());
    for (Integer y = 0; y < model->Height(); ++y)
      for (Integer x = 0; x < model->Width(); ++x) {
        // The layer's view position is (20, 10), so layer pixel (x, y) lies at paper (x - 20, y -
        // 10), and selectionAt is asked in paper coordinates. A result of 0 or less leaves the
        // pixel as it was.
        const int m = selectionAt(*M, x - 20, y - 10);
        if (m <= 0) continue;
        psBGRA p = model->seekPixel(x, y);
        p->a = m == 255 ? 0 : (mode == 0 ? cutAlphaMode0(p->a, m) : cutAlphaMode1(p->a, m));
      }
    EXPECT_TRUE(sameImage(*pixelsOf(*L), *model)) << "mode " << mode;
    // The reduced levels follow level 0.
    const auto level1 = test::flatten(*L->Images(1));
    // The level was captured before this rebuild. Equality afterwards shows that the cut had
    // already refreshed it; taking the copy later would compare the rebuild with itself.
    L->updateMipmapCaches(false);
    EXPECT_TRUE(sameImage(*level1, *test::flatten(*L->Images(1))));
  }
}

TEST(CutMaskedArea, RefusalsChangeNothing) {
  auto L = makePlacedLayer(100, 80, {0, 0}, kAreaPaper, 3);
  const auto before = pixelsOf(*L);
  auto M = makeSelection(64, 64, {0, 0}, 9);
  auto off = makeSelection(64, 64, {-200, 0}, 9);  // lies right of the layer
  // Has no mask image at all, unlike the selection placed out of reach; both are refused, as is a
  // null pointer.
  CMaskData empty(0);
  EXPECT_FALSE(cutMaskedArea(L.get(), M.get(), 2));
  EXPECT_FALSE(cutMaskedArea(L.get(), M.get(), -1));
  EXPECT_FALSE(cutMaskedArea(L.get(), off.get(), 0));
  EXPECT_FALSE(cutMaskedArea(L.get(), &empty, 0));
  EXPECT_FALSE(cutMaskedArea(L.get(), nullptr, 0));
  EXPECT_TRUE(sameImage(*pixelsOf(*L), *before));
}

TEST(CopyMaskedArea, KeepsOnlyTheSelectedPart) {
  auto L = makePlacedLayer(150, 100, {20, 10}, kAreaPaper, 21);
  L->setCaption("top");
  L->setOpacity(77);
  // Only the blocks of the selection's middle row hold values: the bands around are cleared.
  auto M = makeSelection(200, 200, {40, 20}, 8);
  // Blocks are 64 pixels, so these boxes blank block row 0 and rows 2 and 3, leaving values only
  // in mask rows 64 to 127. With the selection placed at (40, 20) that is paper y 44 to 107.
  sBox top{0, 0, 200, 64}, bottom{0, 128, 200, 72};
  M->Image()->fillArea(&top, 0);
  M->Image()->fillArea(&bottom, 0);
  for (Integer y = 64; y < 128; ++y)
    for (Integer x = 64; x < 128; ++x) M->Image()->setPixel(x, y, Cardinal((x * 5 + y) & 0xFF));
  M->Image()->shrinkMemory();
  const auto before = pixelsOf(*L);
  auto N = copyMaskedArea(L.get(), M.get());
  ASSERT_NE(N, nullptr);
  EXPECT_TRUE(sameImage(*pixelsOf(*L), *before));  // the source is left alone
  EXPECT_EQ(N->Caption(), "top");
  EXPECT_EQ(N->Opacity(), 77);
  EXPECT_EQ(N->ViewPos(), (TPoint{20, 10}));
  sRect rb;
  // The rectangle is used in paper coordinates, like px and py, and its far edges are exclusive.
  ASSERT_TRUE(M->getMaskEnbBlkRect(&rb));
  auto model = std::make_unique<TMTC>(before.get());
  for (Integer y = 0; y < model->Height(); ++y)
    for (Integer x = 0; x < model->Width(); ++x) {
      const Integer px = x - 20, py = y - 10;
      psBGRA p = model->seekPixel(x, y);
      const bool inside = px >= rb.x0 && px < rb.x1 && py >= rb.y0 && py < rb.y1;
      // Only the alpha is scaled or cleared. The colour stays even where the result is fully
      // transparent, and the comparison relies on that.
      p->a = inside ? Byte(mul255(Cardinal(selectionAt(*M, px, py)), p->a)) : 0;
    }
  EXPECT_TRUE(sameImage(*pixelsOf(*N), *model));
}

TEST(CopyMaskedArea, NoSelectionCopiesAllAndAMissedLayerComesOutTransparent) {
  auto L = makePlacedLayer(100, 70, {5, 5}, kAreaPaper, 4);
  const auto before = pixelsOf(*L);
  CMaskData empty(0);
  // A null selection and one without a mask image both mean that nothing restricts the copy. This
  // differs from cutMaskedArea, which refuses them.
  for (const CMaskData* none :
       {static_cast<const CMaskData*>(nullptr), static_cast<const CMaskData*>(&empty)}) {
    auto N = copyMaskedArea(L.get(), none);
    ASSERT_NE(N, nullptr);
    EXPECT_TRUE(sameImage(*pixelsOf(*N), *before));
  }
  auto far = makeSelection(64, 64, {0, -500}, 2);
  sBox all{0, 0, 64, 64};
  // Fully selected, so the transparent result can only come from the selection's place: it covers
  // paper y 500 to 563, far below the layer.
  far->Image()->fillArea(&all, 255);
  auto N = copyMaskedArea(L.get(), far.get());
  ASSERT_NE(N, nullptr);
  auto model = std::make_unique<TMTC>(before.get());
  model->setAlphaAll(0);
  EXPECT_TRUE(sameImage(*pixelsOf(*N), *model));
}

TEST(PutImageWithMask, WeightsBySelectionAndSetsAlphaOnlyInTheAlphaForm) {
  for (bool alpha : {false, true}) {
    auto L = makePlacedLayer(100, 80, {10, 0}, kAreaPaper, 31);
    // Makes layer columns 0 to 39 transparent. The paste covers columns 0 to 51, so it meets both
    // transparent and untouched pixels.
    sBox clear{0, 0, 40, 80};
    L->Image()->setAlpha(&clear, 0);
    auto M = makeSelection(128, 128, {0, 0}, 12);
    const auto S = test::makeDest(60, 50, 77, false);
    const auto before = pixelsOf(*L);
    TPoint P{-5, 20};
    sBox B{3, 0, 60, 50};
    const bool ok = alpha ? putImageWithMaskAlpha(L.get(), S.get(), P, B, M.get())
                          : putImageWithMask(L.get(), S.get(), P, B, M.get());
    ASSERT_TRUE(ok);
    // The position and source box are passed by reference and come back clipped. The 60-wide
    // source first cuts the width from 60 to 57, as the box starts at 3; the 5 columns left of the
    // layer then move the box to 8 and leave 52.
    EXPECT_EQ(P, (TPoint{0, 20}));  // clipped together
    EXPECT_EQ(B, (sBox{8, 0, 52, 50}));
    auto model = std::make_unique<TMTC>(before.get());
    int raised = 0;
    for (Integer i = 0; i < B.h; ++i)
      for (Integer j = 0; j < B.w; ++j) {
        // The position is in layer pixels, so 10 is taken off x to reach the paper, matching the
        // layer's view position of (10, 0).
        const int m = selectionAt(*M, P.x + j - 10, P.y + i);
        if (m <= 0) continue;
        psBGRA d = model->seekPixel(P.x + j, P.y + i);
        const Cardinal s = S->getColor(B.x + j, B.y + i);
        // Kept from before the blend, to check that the plain form leaves the alpha alone and to
        // count transparent pixels that become visible in the alpha form.
        const Byte a0 = d->a;
        putPixelStd(d, s, Cardinal(m));
        if (alpha) {
          // The alpha is replaced by the source alpha weighted with the selection, not added to
          // what was there, so a weak selection can also lower it.
          d->a = Byte(mul255(Cardinal(m), s >> 24));
          raised += a0 == 0 && d->a != 0;
        } else {
          ASSERT_EQ(d->a, a0);
        }
      }
    EXPECT_TRUE(sameImage(*pixelsOf(*L), *model)) << alpha;
    if (alpha) {
      // Without this count the comparison could pass even if no transparent pixel had been
      // selected.
      EXPECT_GT(raised, 0);  // selected parts of the transparent area show
    }
  }
}

TEST(PutImageWithMask, NothingOverlappingAnswersFalse) {
  auto L = makePlacedLayer(64, 64, {0, 0}, kAreaPaper, 1);
  auto M = makeSelection(64, 64, {0, 0}, 1);
  const auto S = test::makeDest(10, 10, 1, false);
  // Column 64 is the first one past the 64-pixel layer. The second attempt starts the box at
  // column 10, just past the 10-pixel source, so each side of the clipping is tried on its own.
  TPoint P{64, 0};
  sBox B{0, 0, 10, 10};
  EXPECT_FALSE(putImageWithMask(L.get(), S.get(), P, B, M.get()));
  P = {0, 0};
  B = {10, 0, 5, 5};
  EXPECT_FALSE(putImageWithMaskAlpha(L.get(), S.get(), P, B, M.get()));
}

TEST(CutOutsideLayer, MovesThePixelsButNotTheMask) {
  auto L = makePlacedLayer(160, 120, {20, 15}, kAreaPaper, 41);
  L->setCaption("trim");
  L->setOpacity(99);
  // A mask whose origin is not the paper's: paper (x, y) is mask pixel (x + 6, y + 4).
  ASSERT_TRUE(L->CreateLayerMask(Integer{140}, Integer{100}, 255));
  for (Integer y = 0; y < 100; ++y)
    for (Integer x = 0; x < 140; ++x) L->LayerMask()->setPixel(x, y, Cardinal((x * 3 + y) & 0xFF));
  L->setMaskViewPos({6, 4});
  L->UpdateMaskMipmapCaches();
  const Integer dx = 7, dy = -5;
  auto N = cutOutsideLayer(L.get(), kAreaPaper, dx, dy);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Image()->Width(), kAreaPaper.x);
  EXPECT_EQ(N->Image()->Height(), kAreaPaper.y);
  EXPECT_EQ(N->ViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(N->viewSize(), kAreaPaper);
  EXPECT_EQ(N->Caption(), "trim");
  EXPECT_EQ(N->Opacity(), 99);
  const auto src = pixelsOf(*L);
  for (Integer y = 0; y < kAreaPaper.y; ++y)
    for (Integer x = 0; x < kAreaPaper.x; ++x) {
      // The shift and the view position add up: paper (0, 0) takes layer pixel (27, 10) and paper
      // (119, 89) takes (146, 99).
      const Integer sx = x + dx + 20, sy = y + dy + 15;
      const Cardinal want =
          sx >= 0 && sy >= 0 && sx < 160 && sy < 120 ? src->getColor(sx, sy) : 0x00FFFFFFu;
      ASSERT_EQ(N->Image()->getColor(x, y), want) << x << "," << y;
    }
  ASSERT_NE(N->LayerMask(), nullptr);
  EXPECT_EQ(N->MaskViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(N->DefaultMaskValue(), 255);
  for (Integer y = 0; y < kAreaPaper.y; ++y)
    for (Integer x = 0; x < kAreaPaper.x; ++x) {
      // The shift is deliberately absent: the mask keeps its place on the paper while the pixels
      // move beneath it. Its own origin is folded into the new mask, which starts at (0, 0) and
      // has mask pixel (6, 4) as its first value.
      const Integer mx = x + 6, my = y + 4;
      const Cardinal want = mx < 140 && my < 100 ? L->LayerMask()->getColor(mx, my) : 255;
      ASSERT_EQ(N->LayerMask()->getColor(x, y), want) << x << "," << y;
    }
}

TEST(CutOutsideLayer, APaperThatCannotBeHeldGivesNil) {
  auto L = makePlacedLayer(64, 64, {0, 0}, kAreaPaper, 1);
  // A width of 40000 and a width of 0 are both refused with null, so callers must test the result
  // before using it.
  EXPECT_EQ(cutOutsideLayer(L.get(), {40000, 10}, 0, 0), nullptr);
  EXPECT_EQ(cutOutsideLayer(L.get(), {0, 10}, 0, 0), nullptr);
  // A window that misses the layer entirely gives a blank layer.
  auto far = cutOutsideLayer(L.get(), {10, 10}, 0x7FFFFFFF, 0);
  ASSERT_NE(far, nullptr);
  // Blank here means that no block was committed at all, and its pixels read as white with alpha
  // 0.
  EXPECT_EQ(far->Image()->getCommitBlockCount(), 0);
  EXPECT_EQ(far->Image()->getColor(0, 0), 0x00FFFFFFu);
}

}  // namespace
}  // namespace vg
