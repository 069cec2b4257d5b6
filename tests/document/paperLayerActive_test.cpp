// The active layer, the list of selected layers, the hit test under a point, the move test of
// the layer list and the opacity backup.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 32 x 32 document whose layers start fully transparent.
struct ActiveDoc {
  std::unique_ptr<TPaper> paper = test::makePaper();
  ActiveDoc() { paper->eventEditCreate("a", paper->FlowImage(), 32, 32, 72, false, true); }
  CLayerMngr* lm() const { return paper->__getLayerMngr(); }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  Integer layer() { return paper->CreateLayer(paper->getLayerCount(), 32, 32, LM_STD, 255, true); }
  void dot(Integer i, Integer x, Integer y) {
    at(i)->Image()->setPixel(x, y, 0xFF405060u);
    at(i)->updateMipmapCaches(false);
  }
  std::vector<Integer> selected() const { return paper->selectedLayerIndexList(); }
};

TEST(PaperLayerActive, ActivationAndTheSelectedList) {
  ActiveDoc d;
  for (int k = 0; k < 6; ++k) d.layer();
  const Integer end = d.lm()->InsertLayerSet(d.paper->getLayerCount(), LM_STD, "s", 255, true);
  // A set begin entry activates its end entry, listed alone.
  d.paper->selectLayer(2);
  d.paper->EventLayerActive(d.paper->FlowImage(), end - 1, emLayerImage);
  EXPECT_EQ(d.paper->ActiveLayer(), end);
  EXPECT_EQ(d.selected(), (std::vector<Integer>{end}));
  // Invalid: nothing changes.
  d.paper->EventLayerActive(d.paper->FlowImage(), 99, emLayerImage);
  EXPECT_EQ(d.paper->ActiveLayer(), end);
  // Without a layer mask the mask and other edit modes become the image mode.
  d.paper->EventLayerActive(d.paper->FlowImage(), 1, emOther);
  EXPECT_EQ(d.paper->EditMode(), emLayerImage);
  d.paper->EventLayerActive(d.paper->FlowImage(), 1, emLayerMask);
  EXPECT_EQ(d.paper->EditMode(), emLayerImage);

  d.paper->selectLayers(5, 2);
  EXPECT_EQ(d.selected(), (std::vector<Integer>{1, 2, 3, 4, 5}));
  d.paper->selectLayer(3);        // listed already
  d.paper->selectLayer(end - 1);  // a set begin entry
  d.paper->selectLayer(-1);
  EXPECT_EQ(d.selected().size(), 5u);
  EXPECT_TRUE(d.paper->SelectedLayer(4));
  EXPECT_FALSE(d.paper->SelectedLayer(6));
  d.paper->deselectLayer(1);  // the active one stays
  d.paper->deselectLayer(3);
  EXPECT_EQ(d.selected(), (std::vector<Integer>{1, 2, 4, 5}));
  d.paper->deselectLayersExceptActive();
  EXPECT_EQ(d.selected(), (std::vector<Integer>{1}));
  d.paper->deselectAllLayers();
  EXPECT_TRUE(d.selected().empty());
  EXPECT_FALSE(d.paper->SelectLinkGroup());
}

TEST(PaperLayerActive, QueriesOverTheSelectedLayers) {
  ActiveDoc d;
  const Integer a = d.layer(), b = d.layer();
  d.paper->deselectAllLayers();
  EXPECT_TRUE(d.paper->CanSelectedLayersMaskProtect());
  EXPECT_TRUE(d.paper->SelectedLayersIsCliped());
  EXPECT_TRUE(d.paper->SelectedLayersIsLocked());
  EXPECT_FALSE(d.paper->SelectedLayersIsProtectedMask());

  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
  d.paper->selectLayer(b);
  d.at(b)->setMaskProtected(true);
  EXPECT_FALSE(d.paper->SelectedLayersIsProtectedMask());
  d.at(b)->setMaskProtected(false);
  d.at(a)->setMaskProtected(true);
  EXPECT_TRUE(d.paper->SelectedLayersIsProtectedMask());

  d.at(b)->ChangeUnderLyrClip(true);
  EXPECT_FALSE(d.paper->SelectedLayersIsCliped());
  d.at(a)->ChangeUnderLyrClip(true);
  EXPECT_TRUE(d.paper->SelectedLayersIsCliped());
  d.at(a)->setLocked(true);
  EXPECT_FALSE(d.paper->SelectedLayersIsLocked());
  d.at(b)->setLocked(true);
  EXPECT_TRUE(d.paper->SelectedLayersIsLocked());
  d.at(b)->setLayerType(ltText);
  EXPECT_FALSE(d.paper->CanSelectedLayersMaskProtect());
}

TEST(PaperLayerActive, HitTestFindsTheTopLayerShowingAPixel) {
  ActiveDoc d;
  const Integer base = d.layer(), clip = d.layer();
  d.dot(clip, 3, 3);
  d.at(clip)->ChangeUnderLyrClip(true);
  const Integer lower = d.layer(), upper = d.layer();
  d.dot(lower, 6, 6);
  d.dot(upper, 6, 6);
  d.dot(base, 9, 9);
  d.dot(clip, 9, 9);
  const Integer end = d.lm()->InsertLayerSet(d.paper->getLayerCount(), LM_STD, "s", 255, false);
  const Integer inSet = d.paper->CreateLayer(end, 32, 32, LM_STD, 255, true);
  d.dot(inSet, 12, 12);
  const Integer faint = d.layer(), onFaint = d.layer();
  d.at(faint)->setOpacity(0);
  d.dot(faint, 15, 15);
  d.dot(onFaint, 15, 15);
  d.at(onFaint)->ChangeUnderLyrClip(true);
  d.dot(onFaint, 18, 18);

  struct Case {
    Integer x, y, hit;
  } cases[] = {
      {3, 3, -1},     // clipped over a transparent base
      {9, 9, clip},   // clipped over an opaque base
      {6, 6, upper},  // topmost wins
      {12, 12, -1},   // inside a hidden set
      {15, 15, -1},   // opacity 0 with what is clipped onto it
      {18, 18, -1},   // clipped onto an opacity-0 layer
      {20, 20, -1},   // nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(d.paper->getTopLevelLayerIndex(c.x, c.y), c.hit) << c.x << "," << c.y;
  d.at(inSet + 1)->setVisible(true);  // the set's end entry, above its member
  EXPECT_EQ(d.paper->getTopLevelLayerIndex(12, 12), inSet);

  d.paper->EventLayerActive(d.paper->FlowImage(), lower, emLayerImage);
  bool active = true;
  d.paper->EventLayerActive(20, 20, active);
  EXPECT_FALSE(active);
  EXPECT_EQ(d.paper->ActiveLayer(), lower);
  d.paper->EventLayerActive(6, 6, active);
  EXPECT_TRUE(active);
  EXPECT_EQ(d.paper->ActiveLayer(), upper);
}

TEST(PaperLayerActive, MovingTheSelectedLayers) {
  ActiveDoc d;
  for (int k = 0; k < 4; ++k) d.layer();  // 0..4
  const Integer end = d.lm()->InsertLayerSet(d.paper->getLayerCount(), LM_STD, "s", 255, true);
  d.paper->CreateLayer(end, 32, 32, LM_STD, 255, true);  // begin 5, member 6, end 7
  d.layer();                                             // 8, the top
  ASSERT_EQ(d.paper->MaxLayerIndex(), 8);
  // One layer: its own place or the one above leaves it where it is.
  d.paper->EventLayerActive(d.paper->FlowImage(), 2, emLayerImage);
  EXPECT_FALSE(d.paper->CanMoveSelectedLayers(2));
  EXPECT_FALSE(d.paper->CanMoveSelectedLayers(3));
  EXPECT_TRUE(d.paper->CanMoveSelectedLayers(4));
  // Several: the gap between two listed layers, a set into itself, a listed bottom or top.
  d.paper->selectLayer(3);
  d.paper->selectLayer(7);
  EXPECT_FALSE(d.paper->CanMoveSelectedLayers(3));
  EXPECT_TRUE(d.paper->CanMoveSelectedLayers(2));
  EXPECT_FALSE(d.paper->CanMoveSelectedLayers(6));
  EXPECT_FALSE(d.paper->CanMoveSelectedLayers(7));
  EXPECT_TRUE(d.paper->CanMoveSelectedLayers(5));
  EXPECT_TRUE(d.paper->CanMoveSelectedLayers(0));
  d.paper->selectLayer(0);
  d.paper->selectLayer(8);
  EXPECT_FALSE(d.paper->CanMoveSelectedLayers(0));
  EXPECT_FALSE(d.paper->CanMoveSelectedLayers(8));
}

TEST(PaperLayerActive, OpacityBackupRestoresOnlyTheSameLayerCount) {
  ActiveDoc d;
  d.layer();
  d.layer();
  ASSERT_EQ(d.paper->getLayerCount(), 3);
  for (Integer i = 0; i < 3; ++i) d.at(i)->setOpacity(static_cast<Byte>(10 * (i + 1)));
  d.paper->BackupAllLayersOpacity();
  for (Integer i = 0; i < 3; ++i) d.at(i)->setOpacity(200);
  d.paper->RestoreAllLayersOpacity();
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(d.at(i)->Opacity(), 10 * (i + 1));

  d.paper->BackupAllLayersOpacity();
  for (Integer i = 0; i < 3; ++i) d.at(i)->setOpacity(77);
  ASSERT_TRUE(d.lm()->deleteLayer(1));
  d.paper->RestoreAllLayersOpacity();  // the count changed: nothing restored, backup dropped
  EXPECT_EQ(d.at(0)->Opacity(), 77);
  EXPECT_EQ(d.at(1)->Opacity(), 77);
  d.layer();
  d.paper->RestoreAllLayersOpacity();
  EXPECT_EQ(d.at(0)->Opacity(), 77);
}

}  // namespace
}  // namespace vg
