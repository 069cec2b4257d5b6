// Several layers moved by one offset: which layers and masks a drag takes along, layers shifted
// in place or copied where they stop covering the paper, masks made again, the selection
// moving along, what is recorded, undo, and a move that cannot be made leaving all as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/undoLayerLists.h"
#include "layers/maskData.h"
#include "layerStackFixture.h"

namespace vg {
namespace {

using test::StackDoc;

struct LayersMoveDoc : StackDoc {
  // Raster layers of side x side at (0, 0) on the 32 x 32 paper, a dot at (x, y) each.
  Integer big(Integer idx, const std::string& cap, Integer side, Integer x, Integer y) {
    const Integer i = paper->CreateLayer(idx, side, side, LM_STD, 255, true);
    at(i)->setCaption(cap);
    at(i)->setViewPos({0, 0});
    dot(i, x, y, 0xFF405060u + Cardinal(i));
    return i;
  }
  // The colour at a paper point of layer i.
  Cardinal paperColor(Integer i, Integer x, Integer y) const {
    const TPoint v = at(i)->ViewPos();
    return at(i)->Image()->getColor(x + v.x, y + v.y);
  }
  const CUndoData* top() const { return paper->getUndoMngr()->getTopUndo(); }
};

TEST(PaperLayersMove, CoveringMoveShiftsEveryLayerInPlace) {
  LayersMoveDoc d;
  d.big(1, "a", 64, 10, 10);
  d.big(2, "b", 64, 20, 20);
  test::recorderLog().clear();
  const auto before = d.objects();
  // The view positions go from (0, 0) to (2, 3). The paper then needs image columns 2 to 34 and
  // rows 3 to 35, within the 64 there are, so no pixels have to be copied. The dot at (10, 10)
  // shows at (8, 7).
  ASSERT_TRUE(d.paper->EventMultipleLayersMove(d.paper->FlowImage(), {1, 2}, -2, -3, false, true));
  EXPECT_EQ(d.objects(), before);  // nothing copied
  EXPECT_EQ(d.paperColor(1, 8, 7), 0xFF405061u);
  EXPECT_EQ(d.paperColor(2, 18, 17), 0xFF405062u);
  const CUndoData* rec = d.top();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->cmdName, udcnComplexMoveSelectedLayers);
  // The undo step has one slot for each stack entry, null where the layer object was not replaced.
  // Here no slot holds an object to put back, so undo has to shift the layers back by the offset.
  CUndoLayers slots(rec->dataObj);
  ASSERT_EQ(slots.count(), d.count());
  for (Integer k = 0; k < slots.count(); ++k) EXPECT_EQ(slots.at(k), nullptr) << k;
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layersMove 128 1,2 -2 -3 0 0 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.paperColor(1, 10, 10), 0xFF405061u);
  EXPECT_EQ(d.paperColor(2, 20, 20), 0xFF405062u);
}

TEST(PaperLayersMove, LeavingThePaperCopiesTheLayerAndRebuildsAnUnlinkedMaskInPlace) {
  LayersMoveDoc d;
  const Integer i = d.add(1, "a", 10, 10);
  ASSERT_TRUE(d.at(i)->CreateLayerMask(32, 32, 255u));
  d.at(i)->setMaskViewPos({0, 0});
  d.at(i)->setLinkMask(false);
  sRect maskBefore;
  ASSERT_TRUE(d.at(i)->getLayerMaskRect(&maskBefore));
  const CLayerData* old = d.at(i);
  ASSERT_TRUE(d.paper->EventMultipleLayersMove(d.paper->FlowImage(), {i}, 5, 2, false, true));
  EXPECT_NE(d.at(i), old);
  EXPECT_EQ(d.paperColor(i, 15, 12), 0xFF102031u);
  EXPECT_EQ(d.at(i)->Caption(), "a");
  ASSERT_TRUE(d.at(i)->HasLayerMask());
  EXPECT_FALSE(d.at(i)->LinkMask());
  sRect maskAfter;
  ASSERT_TRUE(d.at(i)->getLayerMaskRect(&maskAfter));
  // The replaced layer gets its mask made again on the same paper rectangle: unlinked, it must not
  // follow the (5, 2) the pixels went.
  EXPECT_EQ(maskAfter, maskBefore);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.at(i), old);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.paperColor(i, 15, 12), 0xFF102031u);
}

TEST(PaperLayersMove, AMoveThatCannotBeMadeChangesNothing) {
  // The third of four layers cannot grow past the largest side: the move is refused before
  // the first layer changes.
  LayersMoveDoc d;
  d.add(1, "a", 1, 1);
  d.add(2, "b", 3, 3);
  // Already as wide as a layer may be. Moved right by 4 it would need 4 more columns to go on
  // covering the paper's left edge.
  const Integer w = d.paper->CreateLayer(3, kMaxLayerSide, 32, LM_STD, 255, true);
  d.at(w)->setViewPos({0, 0});
  d.dot(w, 5, 5, 0xFF00FF00u);
  d.add(4, "c", 7, 7);
  test::recorderLog().clear();
  const auto before = d.objects();
  // Comparing objects is not enough: a layer shifted in place keeps its pointer, so a half-made
  // move would show in the view positions alone.
  std::vector<TPoint> views;
  for (Integer k = 0; k < d.count(); ++k) views.push_back(d.at(k)->ViewPos());
  EXPECT_FALSE(
      d.paper->EventMultipleLayersMove(d.paper->FlowImage(), {1, 2, 3, 4}, 4, 0, false, true));
  EXPECT_EQ(d.objects(), before);
  for (Integer k = 0; k < d.count(); ++k) EXPECT_EQ(d.at(k)->ViewPos(), views[std::size_t(k)]);
  EXPECT_EQ(d.paperColor(1, 1, 1), 0xFF102031u);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
  // Impossible lists.
  EXPECT_FALSE(d.paper->EventMultipleLayersMove(d.paper->FlowImage(), {1, 1}, 1, 0, false, true));
  EXPECT_FALSE(d.paper->EventMultipleLayersMove(d.paper->FlowImage(), {9}, 1, 0, false, true));
}

TEST(PaperLayersMove, TheDragTakesSelectedUnlockedLayers) {
  LayersMoveDoc d;
  d.big(1, "a", 64, 10, 10);
  d.big(2, "b", 64, 10, 10);
  d.big(3, "c", 64, 10, 10);
  d.paper->EventLayerActive(d.paper->FlowImage(), 1, emLayerImage);
  d.paper->selectLayer(2);
  d.paper->selectLayer(3);
  // Locked after it was selected, so the lock is what keeps it out of the drag. Layer 0 is refused
  // below for not being selected.
  d.at(3)->setLocked(true);
  EXPECT_TRUE(d.paper->CanDragMoveLayerImage(1));
  EXPECT_TRUE(d.paper->CanDragMoveLayerImage(2));
  EXPECT_FALSE(d.paper->CanDragMoveLayerImage(3));
  EXPECT_FALSE(d.paper->CanDragMoveLayerImage(0));
  test::recorderLog().clear();
  ASSERT_TRUE(d.paper->MoveLayers(-1, -1, false, true));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layersMove 128 1,2 -1 -1 1 0 0"}));
}

TEST(PaperLayersMove, EditingAnUnlinkedMaskMovesOnlyTheMask) {
  LayersMoveDoc d;
  const Integer i = d.big(1, "a", 64, 10, 10);
  ASSERT_TRUE(d.at(i)->CreateLayerMask(32, 32, 255u));
  d.at(i)->setMaskViewPos({0, 0});
  d.at(i)->setLinkMask(false);
  d.paper->EventLayerActive(d.paper->FlowImage(), i, emLayerMask);
  // The checks below depend on this mode: while the image is edited, a selected, unlocked layer
  // can be dragged by its pixels.
  ASSERT_EQ(d.paper->EditMode(), emLayerMask);
  EXPECT_FALSE(d.paper->CanDragMoveLayerImage(i));
  EXPECT_TRUE(d.paper->CanDragMoveLayerMask(i));
  test::recorderLog().clear();
  const TPoint view = d.at(i)->ViewPos();
  ASSERT_TRUE(d.paper->MoveLayers(-1, -2, false, true));
  EXPECT_EQ(d.at(i)->ViewPos(), view);
  ASSERT_EQ(d.log().size(), 1u);
  // The drag is recorded as a mask move and not as layersMove with an empty list. Only the start
  // of the entry is compared.
  EXPECT_EQ(d.log()[0].rfind("maskMove", 0), 0u);
}

TEST(PaperLayersMove, TheSelectionMovesAlong) {
  LayersMoveDoc d;
  d.big(1, "a", 64, 10, 10);
  CMaskMngr* mm = d.paper->__getMaskMngr();
  ASSERT_EQ(mm->insertMask(0, std::make_unique<CMaskData>(0)), 0);
  ASSERT_TRUE(mm->getMask(0)->createMask(32, 32));
  mm->setCurIndex(0);
  // The flag before the last takes the current selection along. Its view position becomes the
  // negative of the offset, (2, 1) for (-2, -1). The step goes under a command name of its own,
  // and one undo puts back both the selection and the layer.
  ASSERT_TRUE(d.paper->EventMultipleLayersMove(d.paper->FlowImage(), {1}, -2, -1, true, true));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{2, 1}));
  EXPECT_EQ(d.top()->cmdName, udcnComplexMoveSelectedLayersMask);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{0, 0}));
  EXPECT_EQ(d.paperColor(1, 10, 10), 0xFF405061u);
}

}  // namespace
}  // namespace vg
