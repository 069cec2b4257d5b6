// One attribute of several layers in one step: the opacity, transparency lock, edit lock and
// clipping of listed layers, what is recorded, the repaint area and the undo of every layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/undoLayerLists.h"
#include "layerStackFixture.h"

namespace vg {
namespace {

using test::StackDoc;

// L0, "a" (dot at 0,0), "b" (dot at 10,10), "c" (dot at 20,20).
struct AttrDoc : StackDoc {
  AttrDoc() {
    add(1, "a", 0, 0);
    add(2, "b", 10, 10);
    add(3, "c", 20, 20);
    // Adding the layers may have logged entries of its own; the tests compare the log from here.
    test::recorderLog().clear();
  }
};

TEST(PaperLayersAttribute, OpacityOfListedLayersUndoneToTheirOwnValues) {
  AttrDoc d;
  // Layers 1 and 3 start with different opacities, so an undo that kept a single old value for the
  // whole list would fail.
  d.at(1)->setOpacity(10);
  d.at(3)->setOpacity(30);
  ASSERT_TRUE(d.paper->EventMultipleLayersOpacity({1, 3}, 128, true));
  EXPECT_EQ(d.at(1)->Opacity(), 128);
  EXPECT_EQ(d.at(2)->Opacity(), 255);
  EXPECT_EQ(d.at(3)->Opacity(), 128);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 116 0 1,3 128"}));
  // One rectangle around both changed dots, (0, 0) to (2, 2) and (20, 20) to (22, 22). It also
  // covers "b", which is not changed.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 22, 22}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.at(1)->Opacity(), 10);
  EXPECT_EQ(d.at(3)->Opacity(), 30);
}

TEST(PaperLayersAttribute, ASetEndsOpacityReachesItsBegin) {
  AttrDoc d;
  // The set is empty, so its begin is the entry directly below its end.
  const Integer end = d.set(4, "s");
  // With the flag clear the values change as usual, but neither the log nor the undo list grows.
  ASSERT_TRUE(d.paper->EventMultipleLayersOpacity({end}, 77, false));
  EXPECT_EQ(d.at(end)->Opacity(), 77);
  EXPECT_EQ(d.at(end - 1)->Opacity(), 77);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(PaperLayersAttribute, ProtectionOnlyOnRasterLayersUndoHoldsEveryLayer) {
  AttrDoc d;
  // A text layer in the list does not make the command fail. It is passed over, though the log
  // still names it.
  d.at(2)->setLayerType(ltText);
  // Remembered because the command is expected to leave the last repaint rectangle alone.
  const sRect was = d.paper->LastUpdateRect();
  ASSERT_TRUE(d.paper->EventMultipleLayersMaskProtect({1, 2}, true, true));
  EXPECT_TRUE(d.at(1)->MaskProtected());
  EXPECT_FALSE(d.at(2)->MaskProtected());
  EXPECT_EQ(d.paper->LastUpdateRect(), was);  // no pixel changes
  const CUndoData* rec = d.paper->getUndoMngr()->getTopUndo();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->cmdName, udcnComplexMaskprotect);
  ASSERT_NE(rec->dataObj.as<TUndoByteList>(), nullptr);
  // The record has a byte for each of the four layers, not just for the two listed.
  EXPECT_EQ(Integer(rec->dataObj.as<TUndoByteList>()->size()), d.count());
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 117 0 1,2 1"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_FALSE(d.at(1)->MaskProtected());
}

TEST(PaperLayersAttribute, LockOnASetEndLeavesItsBegin) {
  AttrDoc d;
  const Integer end = d.set(4, "s");
  ASSERT_TRUE(d.paper->EventMultipleLayersLocked({1, end}, true, true));
  EXPECT_TRUE(d.at(1)->Locked());
  EXPECT_TRUE(d.at(end)->Locked());
  // Unlike opacity, the lock stays on the set's end and is not passed on to its begin.
  EXPECT_FALSE(d.at(end - 1)->Locked());
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layers 120 0 1," + std::to_string(end) + " 1"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_FALSE(d.at(1)->Locked());
  EXPECT_FALSE(d.at(end)->Locked());
}

TEST(PaperLayersAttribute, ClippingRectangleCoversTheClippedLayersBothWays) {
  // Switched on: "c" clips onto "b", which carried nothing clipped before; switched off, the
  // rectangle gathers the layers that were clipped on.
  AttrDoc d;
  ASSERT_TRUE(d.paper->EventMultipleLayersClipping({3}, true, true));
  EXPECT_TRUE(d.at(3)->isClipped());
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{20, 20, 22, 22}));
  // Now "b" clips onto "a" while "c" is still clipped above it, so both dots, 10 to 12 and 20 to
  // 22, need repainting.
  ASSERT_TRUE(d.paper->EventMultipleLayersClipping({2}, true, true));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{10, 10, 22, 22}));  // b with c clipped on
  ASSERT_TRUE(d.paper->EventMultipleLayersClipping({2}, false, true));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{10, 10, 22, 22}));  // c stays clipped onto b
  EXPECT_FALSE(d.at(2)->isClipped());
  // Takes back the switching off alone, which leaves "b" clipped as the second command had made
  // it.
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_TRUE(d.at(2)->isClipped());
}

TEST(PaperLayersAttribute, ImpossibleListsAreRefusedUnchanged) {
  // A negative index, one past the stack and a duplicate. Each list gets a fresh document, and one
  // bad entry is enough to refuse the whole command.
  for (const std::vector<Integer>& list :
       {std::vector<Integer>{-1}, std::vector<Integer>{99}, std::vector<Integer>{2, 2}}) {
    AttrDoc d;
    EXPECT_FALSE(d.paper->EventMultipleLayersOpacity(list, 1, true));
    EXPECT_FALSE(d.paper->EventMultipleLayersLocked(list, true, true));
    for (Integer i = 0; i < d.count(); ++i) {
      EXPECT_EQ(d.at(i)->Opacity(), 255);
      EXPECT_FALSE(d.at(i)->Locked());
    }
    EXPECT_TRUE(d.log().empty());
    EXPECT_EQ(d.undoCount(), 0);
  }
}

TEST(PaperLayersAttribute, EntriesPassTheSelectedLayers) {
  AttrDoc d;
  d.paper->selectLayer(2);
  d.paper->selectLayer(3);
  // The list is read from the paper and not assumed, so the loop below checks whichever layers the
  // paper counts as selected.
  const std::vector<Integer> sel = d.paper->selectedLayerIndexList();
  ASSERT_TRUE(d.paper->LockLayers(true, false));
  ASSERT_TRUE(d.paper->ChangeLayersOpacity(9, false));
  for (const Integer i : sel) {
    EXPECT_TRUE(d.at(i)->Locked()) << i;
    EXPECT_EQ(d.at(i)->Opacity(), 9) << i;
  }
  // Layer 1 was not selected and must be left alone.
  EXPECT_FALSE(d.at(1)->Locked());
}

}  // namespace
}  // namespace vg
