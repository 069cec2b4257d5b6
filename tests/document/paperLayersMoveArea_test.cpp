// The selected area of several layers moved as one step, and the move as the window drives it:
// targets per layer, copy and cut, masks moved (also past the paper), the selection moving
// along, the recorded event and undo, moves that cannot be made leaving the document as it was,
// and the older forms that recordings hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/hooks.h"
#include "layerStackFixture.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "support/selectMovePlain.h"

namespace vg {
namespace {

using test::PlainSelectMove;
using test::StackDoc;
using Targets = TPaper::TMoveTargets;

// A document with the plain mover and a selection (mask 0, active) over the rectangle.
struct AreaDoc : StackDoc {
  // Set once the StackDoc base is built and put back before the base goes, so a move started by a
  // test gets the plain mover.
  test::ScopedHooks mover{
      [](platform::Hooks& h) { h.createSelectMove = &test::makePlainSelectMove; }};
  // Borrowed: the mask manager owns the mask. Null until the first select() creates it.
  CMaskData* sel = nullptr;
  AreaDoc() {
    PlainSelectMove::failAt = 0;
    PlainSelectMove::renders = 0;
  }
  // Runs also when an ASSERT leaves the test early, so a planned failure does not reach the next
  // test through the static counter.
  ~AreaDoc() { PlainSelectMove::failAt = 0; }
  // The first call creates mask 0 at 32 x 32 and makes it current; later calls write into the same
  // mask. Right and lower bounds are exclusive and pixels outside the rectangle keep their value,
  // so (0, 0, 8, 8) followed by (5, 5, 6, 6) with 0 leaves an 8 x 8 area with a hole of one pixel.
  void select(Integer x0, Integer y0, Integer x1, Integer y1, Byte v = 255) {
    CMaskMngr* mm = paper->__getMaskMngr();
    if (sel == nullptr) {
      EXPECT_EQ(mm->insertMask(0, std::make_unique<CMaskData>(0)), 0);
      mm->setCurIndex(0);
      sel = mm->getMask(0);
      EXPECT_TRUE(sel->createMask(32, 32));
    }
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = x0; x < x1; ++x) sel->Image()->setPixel(x, y, v);
    sel->updateMipmap();
  }
  // The view position is added to get from paper to image. Something moved by (5, 1) from the
  // origin has the view position (-5, -1), so paper point (7, 3) reads its point (2, 2).
  Cardinal color(Integer i, Integer x, Integer y) const {
    const TPoint v = at(i)->ViewPos();
    return at(i)->Image()->getColor(x + v.x, y + v.y);
  }
  Byte alpha(Integer i, Integer x, Integer y) const { return Byte(color(i, x, y) >> 24); }
  // The mask has a view position of its own, which lets an unlinked mask stay while the pixels
  // move.
  Cardinal maskAt(Integer i, Integer x, Integer y) const {
    const TPoint v = at(i)->MaskViewPos();
    return at(i)->LayerMask()->pixelGet2(x + v.x, y + v.y, at(i)->DefaultMaskValue());
  }
  // The mask is 0 apart from a 2 x 2 block of 200 at (2, 2), which cannot be mistaken for an empty
  // 0 or a full 255. A failed ASSERT leaves just this helper; the calling test runs on.
  void maskOf(Integer i, bool linked) {
    ASSERT_TRUE(at(i)->CreateLayerMask(32, 32, 0u));
    at(i)->setMaskViewPos({0, 0});
    at(i)->setLinkMask(linked);
    for (Integer y = 2; y < 4; ++y)
      for (Integer x = 2; x < 4; ++x) at(i)->LayerMask()->setPixel(x, y, 200);
    at(i)->UpdateMaskMipmapCaches();
  }
};

TEST(PaperLayersMoveArea, ACopyKeepsTheSourceAMoveCutsIt) {
  for (const bool copy : {true, false}) {
    AreaDoc d;
    const Integer a = d.add(1, "a", 2, 2);  // (2, 2) - (4, 4)
    d.select(0, 0, 8, 8);
    test::recorderLog().clear();
    const CLayerData* old = d.at(a);
    // After the targets come the selection's index, the offset, the copy flag and whether the step
    // is recorded.
    ASSERT_TRUE(d.paper->EventMultipleLayersMoveSelectedArea(
        d.paper->FlowImage(), Targets{{a, mtLayerImage}}, 0, 5, 1, copy, true));
    // The changed layer is a new object in the old one's place. The old object has to stay alive
    // for undo, which puts that same pointer back.
    EXPECT_NE(d.at(a), old);
    EXPECT_EQ(d.color(a, 7, 3), 0xFF102031u);
    EXPECT_EQ(d.alpha(a, 2, 2), copy ? 255 : 0) << copy;
    EXPECT_EQ(d.at(a)->Caption(), "a");
    // The selection went along; the paper is always redrawn.
    EXPECT_EQ(d.sel->viewPos(), (TPoint{-5, -1}));
    const sRect u = d.paper->LastUpdateRect();
    EXPECT_TRUE(u.x0 <= 0 && u.y0 <= 0 && u.x1 >= 32 && u.y1 >= 32);
    EXPECT_EQ(d.log(), (std::vector<std::string>{"layersMoveArea 151 1:0 5 1 " +
                                                 std::to_string(d.paper->ActiveLayer()) + " 0 " +
                                                 std::to_string(copy)}));
    EXPECT_FALSE(d.paper->isMoveLayerSelectArea());
    ASSERT_TRUE(test::undoOnce(*d.paper));
    EXPECT_EQ(d.at(a), old);
    EXPECT_EQ(d.sel->viewPos(), (TPoint{0, 0}));
    ASSERT_TRUE(test::redoOnce(*d.paper));
    EXPECT_EQ(d.color(a, 7, 3), 0xFF102031u);
    EXPECT_EQ(d.sel->viewPos(), (TPoint{-5, -1}));
  }
}

TEST(PaperLayersMoveArea, AHalfSelectedEdgeHalvesTheSourceAndPastesHalf) {
  AreaDoc d;
  const Integer a = d.add(1, "a", 2, 2);
  d.select(0, 0, 8, 8, 128);
  ASSERT_TRUE(d.paper->EventMultipleLayersMoveSelectedArea(
      d.paper->FlowImage(), Targets{{a, mtLayerImage}}, 0, 10, 0, false, false));
  // For a product of two bytes, * 32897 >> 23 divides by 255, rounding down. A selection of 128
  // leaves 255 - 128 = 127 at the source and pastes 128, so the two parts add up to full alpha.
  EXPECT_EQ(d.alpha(a, 2, 2), (255u * 127u * 32897u) >> 23);
  EXPECT_EQ(d.alpha(a, 12, 2), (255u * 128u * 32897u) >> 23);
}

TEST(PaperLayersMoveArea, TheDragChoosesTargetsByLinkAndType) {
  AreaDoc d;
  const Integer linked = d.add(1, "linked", 2, 2);
  const Integer unlinked = d.add(2, "unlinked", 2, 2);
  d.maskOf(linked, true);
  d.maskOf(unlinked, false);
  const Integer setEnd = d.set(3, "set");
  d.maskOf(setEnd, true);
  d.paper->selectedLayerIndexList() = {linked, unlinked, setEnd};
  d.select(0, 0, 8, 8);
  test::recorderLog().clear();
  // The targets are worked out from the selected list: pixels and mask where the mask is linked (2
  // in the record), the pixels alone where it is not (0), the mask alone for a set (1).
  ASSERT_TRUE(d.paper->MoveLayersSelectedArea(0, 4, 0, false, true));
  ASSERT_EQ(d.log().size(), 1u);
  // The set's begin entry is listed with its end (its mask is the end's) and does nothing.
  EXPECT_EQ(d.log()[0], "layersMoveArea 151 1:2,2:0,3:1," + std::to_string(setEnd) + ":1 4 0 " +
                            std::to_string(d.paper->ActiveLayer()) + " 0 0");
  // The linked mask moved with the pixels, the unlinked one stayed; the set's mask moved.
  EXPECT_EQ(d.maskAt(linked, 6, 2), 200u);
  EXPECT_EQ(d.maskAt(linked, 2, 2), 0u);
  EXPECT_EQ(d.maskAt(unlinked, 2, 2), 200u);
  EXPECT_EQ(d.maskAt(setEnd, 6, 3), 200u);
  EXPECT_TRUE(d.at(setEnd)->LinkMask());
  EXPECT_EQ(d.color(unlinked, 6, 2), 0xFF102032u);
  EXPECT_TRUE(d.pairsHold());
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.maskAt(setEnd, 2, 2), 200u);
  EXPECT_EQ(d.maskAt(linked, 2, 2), 200u);
}

TEST(PaperLayersMoveArea, AMaskMovedLeftOfThePaperLandsAtTheAreaOrigin) {
  AreaDoc d;
  const Integer a = d.add(1, "a", 2, 2);
  d.maskOf(a, false);
  d.select(0, 0, 8, 8);
  // The selected columns 0 to 8 go to -6 to 2, so the mask has to reach left of the paper. Its
  // block lands at 2 - 6 = -4, but its image begins where the moved area begins, at -6.
  ASSERT_TRUE(d.paper->EventMultipleLayersMoveSelectedArea(
      d.paper->FlowImage(), Targets{{a, mtLayerMask}}, 0, -6, 0, false, true));
  sRect r;
  ASSERT_TRUE(d.at(a)->getLayerMaskRect(&r));
  EXPECT_EQ(r.x0, -6);
  EXPECT_EQ(d.maskAt(a, -4, 2), 200u);
  EXPECT_EQ(d.maskAt(a, 2, 2), 0u);
  EXPECT_EQ(d.color(a, 2, 2), 0xFF102031u);  // the pixels stay
  EXPECT_FALSE(d.at(a)->LinkMask());
}

TEST(PaperLayersMoveArea, AMoveThatFailsPartWayChangesNothing) {
  AreaDoc d;
  std::vector<Integer> layers;
  for (Integer k = 1; k <= 4; ++k) layers.push_back(d.add(k, "l" + std::to_string(k), k, k));
  d.select(0, 0, 16, 16);
  test::recorderLog().clear();
  const auto before = d.objects();
  // The failure comes at the third of four layers, when two are already worked out. Their results
  // must be dropped without having entered the stack.
  PlainSelectMove::failAt = 3;
  TPaper::TMoveTargets targets;
  for (const Integer i : layers) targets[i] = mtLayerImage;
  EXPECT_FALSE(d.paper->EventMultipleLayersMoveSelectedArea(d.paper->FlowImage(), targets, 0, 3, 0,
                                                            false, true));
  EXPECT_EQ(d.objects(), before);
  EXPECT_EQ(d.color(3, 3, 3), 0xFF102033u);
  EXPECT_EQ(d.sel->viewPos(), (TPoint{0, 0}));
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
  // Impossible requests: a layer naming nothing, a selection naming nothing, an area past the
  // largest side.
  PlainSelectMove::failAt = 0;
  EXPECT_FALSE(d.paper->EventMultipleLayersMoveSelectedArea(
      d.paper->FlowImage(), Targets{{99, mtLayerImage}}, 0, 1, 0, false, false));
  EXPECT_FALSE(d.paper->EventMultipleLayersMoveSelectedArea(
      d.paper->FlowImage(), Targets{{1, mtLayerImage}}, 7, 1, 0, false, false));
  // The largest 32-bit signed value: added to the selection's right edge at 16 it no longer fits,
  // so the request must not wrap round to a small coordinate.
  EXPECT_FALSE(d.paper->EventMultipleLayersMoveSelectedArea(
      d.paper->FlowImage(), Targets{{1, mtLayerImage}}, 0, 2147483647, 0, false, false));
  // Targets are keyed by layer and cannot name one twice, so the doubled index goes through the
  // list form.
  EXPECT_FALSE(d.paper->EventMultipleLayersMoveSelectedArea(
      d.paper->FlowImage(), std::vector<Integer>{1, 1}, 0, 1, 0, false, false));
  EXPECT_EQ(d.objects(), before);
  EXPECT_FALSE(d.paper->isMoveLayerSelectArea());
}

TEST(PaperLayersMoveArea, TheOlderFormMovesRasterImagesOnlyAndDropsTheirMasks) {
  AreaDoc d;
  const Integer a = d.add(1, "a", 2, 2);
  d.maskOf(a, true);
  const Integer s = d.set(2, "set");
  d.select(0, 0, 8, 8);
  test::recorderLog().clear();
  // The list form carries no target types. The linked mask is dropped instead of moved, and the
  // set has no pixels to move, though its index is still recorded.
  ASSERT_TRUE(d.paper->EventMultipleLayersMoveSelectedArea(
      d.paper->FlowImage(), std::vector<Integer>{a, s}, 0, 3, 0, false, true));
  EXPECT_FALSE(d.at(a)->HasLayerMask());
  EXPECT_EQ(d.color(a, 5, 2), 0xFF102031u);
  EXPECT_EQ(d.log(),
            (std::vector<std::string>{"layersMoveArea 130 1," + std::to_string(s) + " 3 0 " +
                                      std::to_string(d.paper->ActiveLayer()) + " 0 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_TRUE(d.at(a)->HasLayerMask());
}

TEST(PaperLayersMoveArea, DragsAddUpToOneMoveAndTheSelectionMovesOnce) {
  AreaDoc d;
  const Integer a = d.add(1, "a", 2, 2);
  d.paper->selectedLayerIndexList() = {a};
  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
  d.select(0, 0, 8, 8);
  // Without a running move nothing happens.
  d.paper->mouseHoldMoveLayerSelectArea(3, 3);
  d.paper->mouseUpMoveLayerSelectArea(3, 3);
  EXPECT_FALSE(d.paper->endMoveLayerSelectArea());
  EXPECT_EQ(d.sel->viewPos(), (TPoint{0, 0}));
  ASSERT_TRUE(d.paper->startMoveLayerSelectArea(false));
  ISelectMove* running = d.paper->selectSplitter();
  EXPECT_FALSE(d.paper->startMoveLayerSelectArea(true));  // the running one stays
  EXPECT_EQ(d.paper->selectSplitter(), running);
  d.paper->mouseHoldMoveLayerSelectArea(4, 0);
  EXPECT_EQ(running->effectiveOffset(), (TPoint{4, 0}));
  // A hold shows a passing offset that is not added up: its 4 is missing from the sum. The
  // releases add (10, 0) and (0, 5) to (10, 5).
  d.paper->mouseUpMoveLayerSelectArea(10, 0);
  d.paper->mouseUpMoveLayerSelectArea(0, 5);
  EXPECT_EQ(running->sumOffset(), (TPoint{10, 5}));
  EXPECT_EQ(d.sel->viewPos(), (TPoint{-10, -5}));
  test::recorderLog().clear();
  ASSERT_TRUE(d.paper->endMoveLayerSelectArea());
  EXPECT_FALSE(d.paper->isMoveLayerSelectArea());
  EXPECT_EQ(d.color(a, 12, 7), 0xFF102031u);
  EXPECT_EQ(d.alpha(a, 2, 2), 0);
  // The releases have already moved the selection. Ending the move must not shift it again, which
  // would give (-20, -10).
  EXPECT_EQ(d.sel->viewPos(), (TPoint{-10, -5}));
  ASSERT_EQ(d.log().size(), 1u);
  EXPECT_EQ(d.log()[0].rfind("layersMoveArea 151 1:0 10 5", 0), 0u) << d.log()[0];
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.sel->viewPos(), (TPoint{0, 0}));
}

// The merge thread's walk draws through the running mover: starting, dragging and ending it wait
// for a walk that holds the composite lock.
TEST(PaperLayersMoveArea, TheMoverChangesOnlyBetweenWalks) {
  AreaDoc d;
  const Integer a = d.add(1, "a", 2, 2);
  d.paper->selectedLayerIndexList() = {a};
  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
  d.select(0, 0, 8, 8);
  TPaper& p = *d.paper;
  // The first function makes the change, the second tells whether it can be seen. False is
  // expected, since the change has to wait until the walk is over.
  EXPECT_FALSE(test::changedUnderARunningComposite(
      p, [&] { ASSERT_TRUE(p.startMoveLayerSelectArea(false)); },
      [&] { return p.selectSplitter() != nullptr; }));
  // The second function reads through selectSplitter(), which is null before a start, so the start
  // above must have finished by now.
  EXPECT_FALSE(test::changedUnderARunningComposite(
      p, [&] { p.mouseHoldMoveLayerSelectArea(4, 0); },
      [&] {
        return p.selectSplitter()->effectiveOffset() != TPoint{0, 0};
      }));
  EXPECT_FALSE(test::changedUnderARunningComposite(
      p, [&] { p.cancelMoveLayerSelectArea(); }, [&] { return p.selectSplitter() == nullptr; }));
  EXPECT_FALSE(p.isMoveLayerSelectArea());
}

TEST(PaperLayersMoveArea, OpaquePixelsUnderTheSelection) {
  AreaDoc d;
  const Integer a = d.add(1, "a", 20, 20);
  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
  // No selection image.
  EXPECT_FALSE(d.paper->hasOpaquePixelInSelectArea());
  d.select(0, 0, 8, 8);
  EXPECT_FALSE(d.paper->hasOpaquePixelInSelectArea());  // transparent under it
  // The smallest alpha that is not 0, tried below under the smallest selection value. Scaled as 1
  // * 1 / 255 the product would round down to 0, yet the pixel has to count.
  d.at(a)->Image()->setPixel(5, 5, 0x01000000u);
  d.select(5, 5, 6, 6, 1);
  EXPECT_TRUE(d.paper->hasOpaquePixelInSelectArea());  // alpha 1 under 1
  d.select(5, 5, 6, 6, 0);
  EXPECT_FALSE(d.paper->hasOpaquePixelInSelectArea());
  // A linked mask of a layer that moves along counts wherever its pixels are.
  d.maskOf(a, true);
  // No layer pixel lies under a selected point at this stage, so the answer comes from the mask
  // alone.
  EXPECT_TRUE(d.paper->hasOpaquePixelInSelectArea());
}

TEST(PaperLayersMoveArea, TheSingleLayerReplayMovesTheRecordedSelection) {
  AreaDoc d;
  const Integer a = d.add(1, "a", 2, 2);
  d.maskOf(a, true);
  d.select(0, 0, 8, 8);
  CMaskMngr* mm = d.paper->__getMaskMngr();
  // Mask 0 stays current and holds the 8 x 8 area, while the call names mask 1. This tells the two
  // apart: mask 1 gets the new view position and mask 0 keeps its own.
  ASSERT_EQ(mm->insertMask(1, std::make_unique<CMaskData>(1)), 1);
  ASSERT_TRUE(mm->getMask(1)->createMask(32, 32));
  mm->setCurIndex(0);
  ASSERT_TRUE(d.paper->eventLayerMoveSelectArea(d.paper->FlowImage(), a, 1, 6, 0, true, false));
  EXPECT_EQ(d.color(a, 2, 2), 0xFF102031u);  // copied: the source stays
  EXPECT_EQ(d.color(a, 8, 2), 0xFF102031u);
  EXPECT_FALSE(d.at(a)->HasLayerMask());
  EXPECT_EQ(mm->getMask(1)->viewPos(), (TPoint{-6, 0}));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{0, 0}));
  // The 8 x 8 area joined with itself 6 to the right: 8 + 6 = 14 wide.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 14, 8}));
  // Indices naming nothing, and a failure at the second layer.
  EXPECT_FALSE(d.paper->eventLayerMoveSelectArea(d.paper->FlowImage(), a, 9, 1, 0, false, false));
  EXPECT_FALSE(d.paper->eventLayerMoveSelectArea(d.paper->FlowImage(), 9, 0, 1, 0, false, false));
  const Integer b = d.add(2, "b", 4, 4);
  // Linked to a, the new layer goes along in a move that names a alone, so there is a second layer
  // to fail at.
  ASSERT_TRUE(d.paper->eventLayerLink(a, b, false));
  const auto before = d.objects();
  PlainSelectMove::failAt = 2;
  // The move made above has already been counted. Starting from 0 again makes failAt mean the
  // second layer of the next move.
  PlainSelectMove::renders = 0;
  EXPECT_FALSE(d.paper->eventLayerMoveSelectArea(d.paper->FlowImage(), a, 0, 1, 0, false, false));
  EXPECT_EQ(d.objects(), before);
  EXPECT_FALSE(d.paper->isMoveLayerSelectArea());
  // Recorded: the event and its undo step.
  PlainSelectMove::failAt = 0;
  test::recorderLog().clear();
  ASSERT_TRUE(d.paper->eventLayerMoveSelectArea(d.paper->FlowImage(), a, 0, 1, 0, false, true));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layerMoveSelectArea 1 0 1 0 0"}));
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.objects(), before);
}

}  // namespace
}  // namespace vg
