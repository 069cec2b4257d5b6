// Several layers mirrored and turned as one group: where each layer's content lands in the
// group's rectangle, layers growing to hold it, the layers that take no part, the older
// generation's attributes, what is recorded, undo, and replays equal to live commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/groupTurn.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "layerStackFixture.h"

namespace vg {
namespace {

using test::StackDoc;

// The colour at a paper point of a layer (0 outside its image).
Cardinal turnPixel(const CLayerData* ld, Integer x, Integer y) {
  const TPoint v = ld->ViewPos();
  const CBlockVMTC* img = ld->Image();
  const Integer u = x + v.x, w = y + v.y;
  if (u < 0 || w < 0 || u >= img->Width() || w >= img->Height()) return 0;
  return img->getColor(u, w);
}

bool turnOpaqueAt(const CLayerData* ld, Integer x, Integer y) {
  return (turnPixel(ld, x, y) >> 24) != 0;
}

sRect turnContentRect(TPaper& p, Integer i) {
  sRect r{};
  EXPECT_TRUE(p.calcLayerRect(i, &r, false));
  return r;
}

TEST(PaperLayersFlip, AFlipSwapsTheContentSidesAndGrowsTheLayers) {
  StackDoc d;
  const Integer a = d.add(1, "a", 0, 0);
  // "b" is wider than the paper, its dot past the paper's right edge.
  const Integer b = d.paper->CreateLayer(2, 64, 32, LM_STD, 255, true);
  d.at(b)->setViewPos({0, 0});
  d.dot(b, 60, 20, 0xFF0000FFu);
  test::recorderLog().clear();
  const CLayerData* oldA = d.at(a);
  ASSERT_TRUE(d.paper->EventMultipleLayersFlipHorizontally({a, b}, true));
  // The group is (0, 0) - (62, 22): a's dot goes to x 60, b's to x 0.
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 60, 0));
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 61, 1));
  EXPECT_FALSE(turnOpaqueAt(d.at(a), 0, 0));
  EXPECT_GE(d.at(a)->Image()->Width(), 62);
  EXPECT_EQ(turnPixel(d.at(b), 0, 20), 0xFF0000FFu);
  EXPECT_FALSE(turnOpaqueAt(d.at(b), 60, 20));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 62, 22}));
  EXPECT_EQ(d.at(a)->Caption(), "a");
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 144 0 1,2 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.at(a), oldA);
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 0, 0));
}

TEST(PaperLayersFlip, TextLayersAndSetsTakeNoPartAndRebuiltLayersHaveNoMask) {
  StackDoc d;
  const Integer a = d.add(1, "a", 4, 4);
  const Integer t = d.add(2, "t", 0, 0);
  d.at(t)->setLayerType(ltText);
  const Integer end = d.set(3, "s");
  const Integer c = d.add(end + 1, "c", 10, 4);
  ASSERT_TRUE(d.at(a)->CreateLayerMask(32, 32, 255u));
  const auto before = d.objects();
  ASSERT_TRUE(d.paper->EventMultipleLayersFlipVertically({a, t, end, c}, true));
  EXPECT_EQ(d.at(t), before[std::size_t(t)]);
  EXPECT_EQ(d.at(end), before[std::size_t(end)]);
  EXPECT_NE(d.at(a), before[std::size_t(a)]);
  EXPECT_FALSE(d.at(a)->HasLayerMask());
  // The group is the raster layers' (4, 4) - (12, 6) alone; a flip top-bottom keeps both rows.
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 4, 4));
  EXPECT_TRUE(turnOpaqueAt(d.at(c), 10, 5));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_TRUE(d.at(a)->HasLayerMask());
  // Nothing with content listed: refused, nothing recorded.
  test::recorderLog().clear();
  EXPECT_FALSE(d.paper->EventMultipleLayersFlipHorizontally({t, end}, true));
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayersFlip, AQuarterTurnKeepsTheCentre) {
  StackDoc d(200);
  const Integer a = d.add(1, "a", 50, 80);
  d.dot(a, 148, 118, 0xFF00FF00u);  // content (50, 80) - (150, 120): 100 x 40
  ASSERT_TRUE(d.paper->EventMultipleLayersRotate90({a}, true));
  EXPECT_EQ(turnContentRect(*d.paper, a), (sRect{80, 50, 120, 150}));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{50, 50, 150, 150}));
  // Clockwise: the top-left corner goes to the top-right.
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 119, 50));
  EXPECT_EQ(turnPixel(d.at(a), 80, 149), 0xFF00FF00u);
  ASSERT_TRUE(d.paper->EventMultipleLayersRotate270({a}, true));
  EXPECT_EQ(turnContentRect(*d.paper, a), (sRect{50, 80, 150, 120}));
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 50, 80));
  EXPECT_EQ(turnPixel(d.at(a), 148, 118), 0xFF00FF00u);
  ASSERT_TRUE(d.paper->EventMultipleLayersRotate180({a}, true));
  EXPECT_EQ(turnContentRect(*d.paper, a), (sRect{50, 80, 150, 120}));
  EXPECT_EQ(turnPixel(d.at(a), 50, 80), 0xFF00FF00u);
}

TEST(PaperLayersFlip, OddDifferencesFollowTheFloorAndCeilingRule) {
  // 101 x 40 about (100.5, 100): x takes the floor, y the ceiling.
  EXPECT_EQ(turnedGroupRect(sRect{50, 80, 151, 120}), (sRect{80, 50, 120, 151}));
  // 40 x 101: x the ceiling, y the floor.
  EXPECT_EQ(turnedGroupRect(sRect{80, 50, 120, 151}), (sRect{50, 80, 151, 120}));
  EXPECT_EQ(turnedGroupRect(sRect{0, 0, 100, 40}), (sRect{30, -30, 70, 70}));
}

TEST(PaperLayersFlip, InASelectionTheSelectionFlipsEvenOverEmptyLayers) {
  StackDoc d;
  const Integer empty = d.paper->CreateLayer(1, 32, 32, LM_STD, 255, true);
  CMaskMngr* mm = d.paper->__getMaskMngr();
  ASSERT_EQ(mm->insertMask(0, std::make_unique<CMaskData>(0)), 0);
  CMaskData* md = mm->getMask(0);
  ASSERT_TRUE(md->createMask(32, 32));
  md->Image()->setPixel(2, 3, 255);
  md->Image()->setPixel(5, 4, 255);
  test::recorderLog().clear();
  ASSERT_TRUE(d.paper->EventMultipleLayersFlipHorizontally({empty}, 0, true));
  const CMaskData* now = mm->getMask(0);
  ASSERT_NE(now, md);
  EXPECT_EQ(now->Image()->getColor(5, 3), 255u);
  EXPECT_EQ(now->Image()->getColor(2, 4), 255u);
  EXPECT_EQ(now->Image()->getColor(2, 3), 0u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{2, 3, 6, 5}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 145 0 1 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(mm->getMask(0), md);
  // The selected part of a layer flips; the rest stays.
  const Integer a = d.add(2, "a", 2, 3);  // (2, 3) - (4, 5), half of it selected
  d.dot(a, 20, 20, 0xFF0000FFu);
  ASSERT_TRUE(d.paper->EventMultipleLayersFlipHorizontally({a}, 0, false));
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 5, 3));
  EXPECT_TRUE(turnOpaqueAt(d.at(a), 20, 20));
  EXPECT_EQ(mm->getMask(0)->Image()->getColor(5, 3), 255u);
  // A selection without an image: refused.
  ASSERT_EQ(mm->insertMask(1, std::make_unique<CMaskData>(1)), 1);
  EXPECT_FALSE(d.paper->EventMultipleLayersFlipHorizontally({a}, 1, true));
}

TEST(PaperLayersFlip, TheOlderGenerationResetsTheAttributes) {
  StackDoc d;
  const Integer a = d.add(1, "a", 4, 4);
  d.at(a)->setOpacity(100);
  d.at(a)->setLocked(true);
  d.at(a)->setMaskProtected(true);
  ASSERT_TRUE(d.paper->EventMultipleLayersFlipHorizontallyBefore5512({a}, true));
  EXPECT_EQ(d.at(a)->Opacity(), 255);
  EXPECT_FALSE(d.at(a)->Locked());
  EXPECT_FALSE(d.at(a)->MaskProtected());
  EXPECT_TRUE(d.at(a)->Visible());
  EXPECT_EQ(d.at(a)->Caption(), "a");
  ASSERT_TRUE(d.paper->EventMultipleLayersRotate90({a}, false));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.at(a)->Opacity(), 100);
  // The current generation keeps them.
  ASSERT_TRUE(d.paper->EventMultipleLayersRotate180({a}, true));
  EXPECT_EQ(d.at(a)->Opacity(), 100);
  EXPECT_TRUE(d.at(a)->Locked());
}

TEST(PaperLayersFlip, ReplaysGiveTheRecordedLayers) {
  using Member = bool (TPaper::*)(const std::vector<Integer>&, bool);
  const Member members[] = {
      &TPaper::EventMultipleLayersFlipHorizontally, &TPaper::EventMultipleLayersFlipVertically,
      &TPaper::EventMultipleLayersRotate90, &TPaper::EventMultipleLayersRotate180,
      &TPaper::EventMultipleLayersRotate270};
  for (const Member m : members) {
    StackDoc live, replay;
    for (StackDoc* d : {&live, &replay}) {
      d->add(1, "a", 3, 1);
      d->add(2, "b", 17, 9);
      d->dot(2, 20, 25, 0xFF123456u);
    }
    ASSERT_TRUE((live.paper.get()->*m)({1, 2}, true));
    test::recorderLog().clear();
    ASSERT_TRUE((replay.paper.get()->*m)({1, 2}, false));
    EXPECT_TRUE(replay.log().empty());
    for (Integer i = 1; i <= 2; ++i)
      for (Integer y = -8; y < 40; ++y)
        for (Integer x = -8; x < 40; ++x)
          ASSERT_EQ(turnPixel(live.at(i), x, y), turnPixel(replay.at(i), x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace vg
