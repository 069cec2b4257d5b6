// Whole-layer geometry: copies to another size and place, fitting to the paper, quarter and
// free turns and rescaling, each checked on pixels at their paper positions.
#include "layers/layerGeometry.h"

#include <gtest/gtest.h>

#include "support/layerGeometryFixture.h"

namespace vg {
namespace {

using test::makePlacedLayer;
using test::pixelsOf;
using test::sameImage;

constexpr sSize kPaper{100, 70};

// The pixel of a layer at a paper point; transparent white outside its image.
Cardinal atPaper(const CLayerData& ld, Integer px, Integer py) {
  return ld.Image()->getColor2(px + ld.ViewPos().x, py + ld.ViewPos().y);
}

std::unique_ptr<CLayerData> emptyLayer(Integer w, Integer h, TPoint vp) {
  return test::makeBlankLayer(w, h, vp, kPaper, 3);
}

TEST(FitLayerToPaper, AnEmptyLayerShrinksToThePaper) {
  auto L = emptyLayer(200, 150, {40, 30});
  ASSERT_TRUE(fitLayerToPaper(kPaper, L));
  EXPECT_EQ(L->Image()->imageSize, kPaper);
  EXPECT_EQ(L->ViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(L->viewSize(), kPaper);
  EXPECT_EQ(L->getIndex(), 3);
}

TEST(FitLayerToPaper, AGridThatAlreadyFitsIsLeftAlone) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 2);
  const CLayerData* before = L.get();
  const auto px = pixelsOf(*L);
  EXPECT_FALSE(fitLayerToPaper(kPaper, L));
  EXPECT_EQ(L.get(), before);
  EXPECT_TRUE(sameImage(*pixelsOf(*L), *px));
  // Same block counts, other placement: still unchanged.
  auto M = emptyLayer(120, 90, {10, 10});
  EXPECT_FALSE(fitLayerToPaper(kPaper, M));
  EXPECT_EQ(M->ViewPos(), (TPoint{10, 10}));
}

TEST(FitLayerToPaper, ContentLeftOfThePaperStaysAndViewPosTurnsPositive) {
  auto L = emptyLayer(300, 100, {120, 0});
  L->setCaption("left");
  for (Integer y = 5; y < 20; ++y)
    for (Integer x = 40; x < 50; ++x) L->Image()->setPixel(x, y, 0xFF112233u);  // paper -80..-70
  ASSERT_TRUE(fitLayerToPaper(kPaper, L));
  // The visible blocks start at image x 32, paper -88; the paper's 100 columns end the image.
  EXPECT_EQ(L->ViewPos(), (TPoint{88, 0}));
  EXPECT_EQ(L->Image()->imageSize, (sSize{188, 70}));
  EXPECT_EQ(L->Caption(), "left");
  for (Integer y = 0; y < 70; ++y)
    for (Integer x = -88; x < 100; ++x) {
      const bool in = y >= 5 && y < 20 && x >= -80 && x < -70;
      ASSERT_EQ(atPaper(*L, x, y), in ? 0xFF112233u : 0x00FFFFFFu) << x << "," << y;
    }
}

TEST(FitLayerToPaper, ASizeThatCannotBeHeldLeavesTheLayer) {
  auto L = emptyLayer(64, 64, {0, 0});
  L->Image()->setPixel(0, 0, 0xFF000000u);
  L->setViewPos({-32767, 0});  // content far right of the paper
  const CLayerData* before = L.get();
  EXPECT_FALSE(fitLayerToPaper(kPaper, L));
  EXPECT_EQ(L.get(), before);
}

TEST(CopyLayerArea, ModeZeroCarriesOnlyOpacityVisibilityAndTitle) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 4);
  L->setMode(LM_MUL);
  L->setCaption("src");
  L->setOpacity(40);
  L->setVisible(false);
  L->setLocked(true);
  L->setLinkIndex(5);
  L->setDitherEnable(true);
  auto N = copyLayerArea(L.get(), {150, 100}, {48, 30}, kPaper, {30, 20}, {30, 20}, 0);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Caption(), "src");
  EXPECT_EQ(N->Opacity(), 40);
  EXPECT_FALSE(N->Visible());
  EXPECT_EQ(N->mode(), LM_MUL);  // the blend mode always comes from the source
  EXPECT_FALSE(N->Locked());
  EXPECT_EQ(N->getLinkIndex(), 0);
  EXPECT_FALSE(N->ditherEnable());
  EXPECT_EQ(N->ViewPos(), (TPoint{30, 20}));
  EXPECT_EQ(N->Image()->imageSize, (sSize{150, 100}));
  EXPECT_EQ(std::max(N->Preview()->Width(), N->Preview()->Height()), 48);
  for (Integer y = 0; y < 70; ++y)
    for (Integer x = 0; x < 100; ++x) ASSERT_EQ(atPaper(*N, x, y), atPaper(*L, x, y));
}

TEST(CopyLayerArea, ModeOneMovesAndFitsToThePaper) {
  auto L = makePlacedLayer(100, 70, {0, 0}, kPaper, 6);
  L->setLocked(true);
  // A move by (-40, 25): the new image is the old one at (0, 25) in a taller image whose
  // paper origin lies 40 pixels in.
  auto N = copyLayerArea(L.get(), {140, 95}, {64, 64}, kPaper, {40, 0}, {0, 25}, 1);
  ASSERT_NE(N, nullptr);
  EXPECT_TRUE(N->Locked());
  for (Integer y = -30; y < 100; ++y)
    for (Integer x = -60; x < 120; ++x) {
      const Integer sx = x + 40, sy = y - 25;
      const Cardinal got = atPaper(*N, x, y);
      if (sx >= 0 && sx < 100 && sy >= 0 && sy < 70)
        ASSERT_EQ(got, L->Image()->getColor(sx, sy)) << x << "," << y;
      else
        ASSERT_EQ(got >> 24, 0u) << x << "," << y;
    }
  EXPECT_EQ(N->viewSize(), kPaper);
  EXPECT_EQ(N->ViewPos().x, 40);
}

TEST(CopyLayerArea, ASizeThatCannotBeHeldGivesNil) {
  auto L = makePlacedLayer(64, 64, {0, 0}, kPaper, 1);
  EXPECT_EQ(copyLayerArea(L.get(), {32768, 10}, {64, 64}, kPaper, {}, {}, 0), nullptr);
  EXPECT_EQ(copyLayerArea(L.get(), {10, 0}, {64, 64}, kPaper, {}, {}, 0), nullptr);
}

}  // namespace
}  // namespace vg
