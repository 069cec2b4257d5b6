// The live view of a move of the selected area: while the move runs the document's composite
// draws every moving layer, layer mask and set mask through the mover, so that at full size it
// shows what the move makes of the layers when it ends; layers that stay are drawn as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compositeCheck.h"
#include "document/layerStackFixture.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "support/hooks.h"
#include "transform/selectMove.h"

namespace vg {
namespace {

constexpr Integer kMoveSide = 48;

struct MoveViewDoc : test::StackDoc {
  test::ScopedHooks keep{[](platform::Hooks&) {}};
  MoveViewDoc() : StackDoc(kMoveSide) { installSelectMoveFactory(); }

  void block(Integer i, Integer x0, Integer y0, Integer x1, Integer y1, Cardinal seed) {
    test::gradedBlock(at(i), x0, y0, x1, y1, seed);
  }
  void maskOf(Integer i, bool linked) {
    ASSERT_TRUE(test::gradedMask(at(i), {kMoveSide, kMoveSide}, {6, 4, 40, 36}, linked));
  }
  // The active selection: graded over (8, 8) - (26, 22).
  void select() {
    CMaskMngr* mm = paper->__getMaskMngr();
    ASSERT_EQ(mm->insertMask(0, std::make_unique<CMaskData>(0)), 0);
    mm->setCurIndex(0);
    CMaskData* sel = mm->getMask(0);
    ASSERT_TRUE(sel->createMask(kMoveSide, kMoveSide));
    for (Integer y = 8; y < 22; ++y)
      for (Integer x = 8; x < 26; ++x)
        sel->Image()->setPixel(x, y, x < 12 ? Cardinal(x * 20) : 255u);
    sel->updateMipmap();
  }
  std::vector<Cardinal> composite() { return test::compositeLevel0(*paper); }
};

TEST(SelectMoveComposite, TheLiveViewShowsTheMoveTheEndMakes) {
  // Canvas shown (the blt family) and hidden (the mix family).
  for (const bool canvas : {true, false}) {
    MoveViewDoc d;
    d.paper->switchVisCanvasColor(canvas, false, false, false);
    d.block(0, 0, 0, kMoveSide, kMoveSide, 7);
    // a: linked mask, moves with its mask; b: clipped onto a, stays; c: no mask, moves;
    // e: unlinked mask, not selected, stays.
    const Integer a = d.add(1, "a");
    d.block(a, 4, 6, 30, 28, 11);
    d.maskOf(a, true);
    const Integer b = d.add(2, "b", 0, 0, true);
    d.block(b, 10, 2, 40, 20, 23);
    const Integer c = d.add(3, "c");
    d.block(c, 14, 12, 34, 40, 37);
    const Integer e = d.add(4, "e");
    d.block(e, 0, 16, 20, 30, 41);
    d.maskOf(e, false);
    d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
    d.paper->selectLayer(c);
    d.select();
    const std::vector<Cardinal> before = d.composite();

    ASSERT_TRUE(d.paper->startMoveLayerSelectArea(false));
    d.paper->mouseUpMoveLayerSelectArea(7, 5);
    d.paper->mouseHoldMoveLayerSelectArea(-3, 2);
    const std::vector<Cardinal> dragging = d.composite();
    EXPECT_NE(test::firstDifference(dragging, before, kMoveSide), "none");
    d.paper->mouseUpMoveLayerSelectArea(-3, 2);
    const std::vector<Cardinal> released = d.composite();
    EXPECT_EQ(test::firstDifference(released, dragging, kMoveSide), "none") << canvas;

    ASSERT_TRUE(d.paper->endMoveLayerSelectArea());
    EXPECT_FALSE(d.paper->isMoveLayerSelectArea());
    EXPECT_EQ(test::firstDifference(d.composite(), released, kMoveSide), "none") << canvas;
  }
}

TEST(SelectMoveComposite, ASetMovesItsMembersAndItsMask) {
  for (const bool canvas : {true, false}) {
    MoveViewDoc d;
    d.paper->switchVisCanvasColor(canvas, false, false, false);
    d.block(0, 0, 0, kMoveSide, kMoveSide, 5);
    // A normal set holding m (moving with the set) under n, clipped onto a layer outside it.
    const Integer end = d.set(1, "S", LM_STD);
    const Integer m = d.add(end, "m");
    d.block(m, 2, 4, 36, 30, 13);
    const Integer setEnd = end + 1;
    d.maskOf(setEnd, true);
    const Integer top = d.add(d.count(), "top");
    d.block(top, 20, 0, 48, 24, 29);
    d.paper->EventLayerActive(d.paper->FlowImage(), setEnd, emLayerImage);
    d.select();
    const std::vector<Cardinal> before = d.composite();

    ASSERT_TRUE(d.paper->startMoveLayerSelectArea(false));
    d.paper->mouseUpMoveLayerSelectArea(9, -4);
    const std::vector<Cardinal> live = d.composite();
    EXPECT_NE(test::firstDifference(live, before, kMoveSide), "none");
    ASSERT_TRUE(d.paper->endMoveLayerSelectArea());
    EXPECT_EQ(test::firstDifference(d.composite(), live, kMoveSide), "none") << canvas;
  }
}

}  // namespace
}  // namespace vg
