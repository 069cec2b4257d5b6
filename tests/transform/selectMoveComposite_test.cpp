// The live view of a move of the selected area: while the move runs the document's composite
// draws every moving layer, layer mask and set mask through the mover, so that at full size it
// shows what the move makes of the layers when it ends; layers that stay are drawn as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compositeCheck.h"
#include "document/compositeBands.h"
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
  explicit MoveViewDoc(Integer side = kMoveSide) : StackDoc(side) { installSelectMoveFactory(); }

  void block(Integer i, Integer x0, Integer y0, Integer x1, Integer y1, Cardinal seed) {
    test::gradedBlock(at(i), x0, y0, x1, y1, seed);
  }
  void maskOf(Integer i, bool linked, const sRect& r = {6, 4, 40, 36}) {
    ASSERT_TRUE(test::gradedMask(at(i), paper->PaperSize(), r, linked));
  }
  // The active selection: graded over r's first four columns, 255 over the rest of r.
  void select(const sRect& r = {8, 8, 26, 22}) {
    CMaskMngr* mm = paper->__getMaskMngr();
    ASSERT_EQ(mm->insertMask(0, std::make_unique<CMaskData>(0)), 0);
    mm->setCurIndex(0);
    CMaskData* sel = mm->getMask(0);
    ASSERT_TRUE(sel->createMask(paper->PaperSize().x, paper->PaperSize().y));
    for (Integer y = r.y0; y < r.y1; ++y)
      for (Integer x = r.x0; x < r.x1; ++x)
        sel->Image()->setPixel(x, y, x < r.x0 + 4 ? Cardinal((x - r.x0 + 1) * 50) : 255u);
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

// Every merged level composited whole with n band threads (bands apart however small), read back.
std::vector<std::vector<Cardinal>> levelsOnThreads(TPaper& paper, Integer n) {
  TCompositeBands::setThreads(n);
  TCompositeBands::setMinPixels(0);
  std::vector<std::vector<Cardinal>> out;
  for (Integer L = 0; L < kMergedLevels; ++L) {
    TTC* m = paper.MergedImage(L);
    m->fillAll(0x12345678);
    paper.makeMergedImage(L);
    out.emplace_back();
    for (Integer y = 0; y < m->Height(); ++y)
      for (Integer x = 0; x < m->Width(); ++x) out.back().push_back(m->getColor(x, y));
  }
  TCompositeBands::setThreads(0);
  TCompositeBands::setMinPixels(-1);
  return out;
}

// While a drag runs the bands of a composite render the moving layers on several threads at
// once, each band through working strips of its own: the bytes of one thread, at every level,
// moving and copying, over the canvas colour and a hidden canvas.
TEST(SelectMoveComposite, BandsOnSeveralThreadsDrawTheDragAsOneThreadDoes) {
  constexpr Integer side = 3 * kMergeBandRows + 77;
  for (const bool copy : {false, true})
    for (const bool canvas : {true, false}) {
      SCOPED_TRACE(testing::Message() << "copy " << copy << " canvas " << canvas);
      MoveViewDoc d(side);
      d.paper->switchVisCanvasColor(canvas, false, false, false);
      d.block(0, 0, 0, side, side, 7);
      // a: linked mask, moves with it; b: clipped onto a, stays; c: no mask, moves; e: unlinked
      // mask, its image moves alone.
      const Integer a = d.add(1, "a");
      d.block(a, 4, 6, side - 30, side - 9, 11);
      d.maskOf(a, true, {6, 20, side - 5, side - 40});
      const Integer b = d.add(2, "b", 0, 0, true);
      d.block(b, 10, 2, 300, side, 23);
      const Integer c = d.add(3, "c");
      d.block(c, 40, 100, side, 420, 37);
      const Integer e = d.add(4, "e");
      d.block(e, 0, 16, 200, side, 41);
      d.maskOf(e, false, {0, 30, side, 300});
      d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
      d.paper->selectLayer(c);
      d.paper->selectLayer(e);
      d.select({20, 30, side - 60, side - 25});
      ASSERT_TRUE(d.paper->startMoveLayerSelectArea(copy));
      d.paper->mouseUpMoveLayerSelectArea(37, -21);
      d.paper->mouseHoldMoveLayerSelectArea(-13, 45);
      ASSERT_TRUE(d.paper->CompositeBandsRunApart());
      const auto one = levelsOnThreads(*d.paper, 1);
      const auto four = levelsOnThreads(*d.paper, 4);
      for (Integer L = 0; L < kMergedLevels; ++L)
        EXPECT_EQ(test::firstDifference(one[std::size_t(L)], four[std::size_t(L)],
                                        d.paper->MergedImage(L)->Width()),
                  "none")
            << "level " << L;
    }
}

}  // namespace
}  // namespace vg
