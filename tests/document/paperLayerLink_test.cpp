// Linked layers as document commands: the link switch and its numbers, and moving a layer with
// everything linked to it (shifted where the layers still cover the paper, grown where one
// would not), also with a saved selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layerStackFixture.h"
#include "layers/maskData.h"

namespace vg {
namespace {

using test::StackDoc;

TEST(PaperLayerLink, LinkNumbersJoinAndClear) {
  StackDoc d;
  d.add(1, "a");
  d.add(2, "b");
  ASSERT_TRUE(d.paper->eventLayerLink(0, 1, true));
  const Integer n = d.at(0)->getLinkIndex();
  EXPECT_NE(n, 0);
  EXPECT_EQ(d.at(1)->getLinkIndex(), n);
  ASSERT_TRUE(d.paper->eventLayerLink(1, 2, true));  // a third joins
  EXPECT_EQ(d.at(2)->getLinkIndex(), n);
  EXPECT_TRUE(d.paper->isLinked(0, 2));
  ASSERT_TRUE(d.paper->eventLayerLink(0, 2, true));  // unlink: two left
  EXPECT_EQ(d.at(2)->getLinkIndex(), 0);
  ASSERT_TRUE(d.paper->eventLayerLink(0, 1, true));  // unlinking the last pair clears both
  EXPECT_EQ(d.at(0)->getLinkIndex(), 0);
  EXPECT_EQ(d.at(1)->getLinkIndex(), 0);
  EXPECT_EQ(d.log(),
            (std::vector<std::string>{"link 64 0 1", "link 64 1 2", "link 65 0 2", "link 65 0 1"}));
  EXPECT_EQ(d.undoCount(), 4);
}

TEST(PaperLayerLink, ALayerWithItselfOrAnInvalidIndexIsRefusedUnrecorded) {
  StackDoc d;
  d.add(1, "a");
  d.add(2, "b");
  EXPECT_FALSE(d.paper->eventLayerLink(2, 2, true));
  EXPECT_FALSE(d.paper->eventLayerLink(0, 5, true));
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(PaperLayerLink, OptimizeClearsLoneNumbers) {
  StackDoc d;
  d.add(1, "a");
  d.at(1)->setLinkIndex(7);
  d.paper->optimizeLinkIndex();
  EXPECT_EQ(d.at(1)->getLinkIndex(), 0);
  std::unique_ptr<Integer[]> backup;
  d.paper->GetLinkIndexBackup(backup);
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup[1], 0);
}

// A visible raster layer of w x h in LM_STD, empty.
std::unique_ptr<CLayerData> plainLayer(CLayerMngr& lm, Integer w, Integer h) {
  auto ld = std::make_unique<CLayerData>(0, false);
  EXPECT_TRUE(ld->createLayer(w, h, 64, LM_STD, ltRaster));
  ld->SetLayerParam(&lm.LayerParamTable()[LM_STD]);
  ld->setViewSize({32, 32});
  ld->setVisible(true);
  return ld;
}

// Three linked layers of 48 x 48 with the paper of 32 at (8, 8) inside them.
struct LinkDoc : StackDoc {
  LinkDoc() {
    for (Integer i = 1; i < 3; ++i) add(i, "l" + std::to_string(i));
    for (Integer i = 0; i < 3; ++i) {
      std::unique_ptr<CLayerData> big = plainLayer(*lm(), 48, 48);
      big->setViewPos({8, 8});
      big->Image()->setPixel(8 + 2 * i, 8, 0xFF000010u + Cardinal(i));
      big->updateMipmapCaches(false);
      big->setCaption(at(i)->Caption());
      lm()->__replaceLayerData(i, std::move(big));
    }
    paper->eventLayerLink(0, 1, false);
    paper->eventLayerLink(0, 2, false);
  }
};

TEST(PaperLayerLink, ACoveringMoveChangesOnlyViewPositions) {
  LinkDoc d;
  const auto before = d.objects();
  const CBlockVMTC* img = d.at(1)->Image();
  ASSERT_TRUE(d.paper->eventLayerMove(d.paper->FlowImage(), 1, 3, -2, true));
  EXPECT_EQ(d.objects(), before);
  EXPECT_EQ(d.at(1)->Image(), img);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(d.at(i)->ViewPos(), (TPoint{5, 10})) << i;
    EXPECT_EQ(d.at(i)->GetMaskedColor(3 + 2 * i, -2), 0xFF000010u + Cardinal(i)) << i;
  }
  EXPECT_EQ(d.log(), (std::vector<std::string>{"linkMove 1 3 -2"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexMoveLayerLinkPos);
}

TEST(PaperLayerLink, ALeavingLayerGrowsOnThatAxisOnly) {
  LinkDoc d;
  // Layer 2 made paper-sized: a move across uncovers the paper for it alone, and what leaves
  // the paper on the left is kept by growing that way.
  std::unique_ptr<CLayerData> small = plainLayer(*d.lm(), 32, 32);
  small->Image()->setPixel(2, 4, 0xFF0000AAu);
  small->setLinkIndex(d.at(0)->getLinkIndex());
  d.lm()->__replaceLayerData(2, std::move(small));
  const CLayerData* keep0 = d.at(0);
  const CLayerData* old2 = d.at(2);
  ASSERT_TRUE(d.paper->eventLayerLinkMove(d.paper->FlowImage(), 0, {-5, 0}, true));
  EXPECT_EQ(d.at(0), keep0);
  EXPECT_EQ(d.at(0)->ViewPos(), (TPoint{13, 8}));
  EXPECT_NE(d.at(2), old2);
  EXPECT_EQ(d.at(2)->Image()->Height(), 32);
  EXPECT_EQ(d.at(2)->Image()->Width(), 37);
  EXPECT_EQ(d.at(2)->GetMaskedColor(-3, 4), 0xFF0000AAu);
  EXPECT_EQ(d.at(2)->getLinkIndex(), d.at(0)->getLinkIndex());
}

TEST(PaperLayerLink, ASelectMoveWithAnEmptySelectionIsTheLinkMove) {
  LinkDoc d;
  ASSERT_TRUE(d.paper->eventLayerLinkSelectMove(d.paper->FlowImage(), 0, 0, {2, 2}, true));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"linkMove 0 2 2"}));
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(d.at(i)->ViewPos(), (TPoint{6, 6}));
  // With a selection image the selection moves too.
  auto sel = std::make_unique<CMaskData>(0, 32, 32);
  sBox box{1, 1, 4, 4};
  sel->Image()->fillArea(&box, 255);
  sel->updateMipmap();
  CMaskMngr* mm = d.paper->__getMaskMngr();
  mm->setCurIndex(mm->insertAt(0, std::move(sel)));
  ASSERT_TRUE(d.paper->eventLayerSelectMove(d.paper->FlowImage(), 0, 0, {1, 0}, true));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{-1, 0}));
  EXPECT_EQ(d.log().back(), "linkSelectMove 0 0 1 0");
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexMoveLayerLinkSelPos);
}

TEST(PaperLayerLink, ReplayedMovesGiveTheRecordedLayers) {
  LinkDoc live, replay;
  for (auto* d : {&live, &replay}) {
    const bool rec = d == &live;
    EXPECT_TRUE(d->paper->eventLayerLinkMove(d->paper->FlowImage(), 1, {4, 4}, rec));
    EXPECT_TRUE(d->paper->eventLayerLinkMove(d->paper->FlowImage(), 2, {-20, 3}, rec));
  }
  for (Integer i = 0; i < 3; ++i) EXPECT_TRUE(StackDoc::sameLayer(*live.at(i), *replay.at(i)));
}

}  // namespace
}  // namespace vg
