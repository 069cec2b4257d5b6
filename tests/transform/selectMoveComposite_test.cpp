// The live view of a move of the selected area: while the move runs the document's composite
// draws every moving layer, layer mask and set mask through the mover, so that at full size it
// shows what the move makes of the layers when it ends; layers that stay are drawn as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layerStackFixture.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "support/hooks.h"
#include "transform/selectMove.h"

namespace vg {
namespace {

constexpr Integer kSide = 48;

struct MoveViewDoc : test::StackDoc {
  test::ScopedHooks keep{[](platform::Hooks&) {}};
  MoveViewDoc() : StackDoc(kSide) { installSelectMoveFactory(); }

  // A block of graded colours and alphas over (x0, y0) - (x1, y1).
  void block(Integer i, Integer x0, Integer y0, Integer x1, Integer y1, Cardinal seed) {
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = x0; x < x1; ++x) {
        const Cardinal a = 96 + Cardinal(x * 7 + y * 13 + Integer(seed)) % 160;
        at(i)->Image()->setPixel(
            x, y, (a << 24) | (Cardinal(x * 5) << 16) | (Cardinal(y * 5) << 8) | seed);
      }
    at(i)->updateMipmapCaches(false);
  }
  // A layer mask over the paper, graded over (6, 4) - (40, 36), opaque elsewhere.
  void maskOf(Integer i, bool linked) {
    ASSERT_TRUE(at(i)->CreateLayerMask(kSide, kSide, 255u));
    at(i)->setMaskViewPos({0, 0});
    at(i)->setLinkMask(linked);
    for (Integer y = 4; y < 36; ++y)
      for (Integer x = 6; x < 40; ++x)
        at(i)->LayerMask()->setPixel(x, y, Cardinal(x * 11 + y * 3) & 0xFF);
    at(i)->UpdateMaskMipmapCaches();
  }
  // The active selection: graded over (8, 8) - (26, 22).
  void select() {
    CMaskMngr* mm = paper->__getMaskMngr();
    ASSERT_EQ(mm->insertMask(0, std::make_unique<CMaskData>(0)), 0);
    mm->setCurIndex(0);
    CMaskData* sel = mm->getMask(0);
    ASSERT_TRUE(sel->createMask(kSide, kSide));
    for (Integer y = 8; y < 22; ++y)
      for (Integer x = 8; x < 26; ++x)
        sel->Image()->setPixel(x, y, x < 12 ? Cardinal(x * 20) : 255u);
    sel->updateMipmap();
  }
  std::vector<Cardinal> composite() {
    paper->UpdateMergedImages(nullptr);
    const TTC* m = paper->MergedImage(0);
    std::vector<Cardinal> px;
    for (Integer y = 0; y < m->Height(); ++y)
      for (Integer x = 0; x < m->Width(); ++x) px.push_back(m->getColor(x, y));
    return px;
  }
};

// Where two composites differ: the first such pixel, or "none".
std::string firstDifference(const std::vector<Cardinal>& a, const std::vector<Cardinal>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return "(" + std::to_string(i % kSide) + ", " + std::to_string(i / kSide) + ")";
  return a.size() == b.size() ? "none" : "size";
}

TEST(SelectMoveComposite, TheLiveViewShowsTheMoveTheEndMakes) {
  // Canvas shown (the blt family) and hidden (the mix family).
  for (const bool canvas : {true, false}) {
    MoveViewDoc d;
    d.paper->switchVisCanvasColor(canvas, false, false, false);
    d.block(0, 0, 0, kSide, kSide, 7);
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
    EXPECT_NE(firstDifference(dragging, before), "none");
    d.paper->mouseUpMoveLayerSelectArea(-3, 2);
    const std::vector<Cardinal> released = d.composite();
    EXPECT_EQ(firstDifference(released, dragging), "none") << canvas;

    ASSERT_TRUE(d.paper->endMoveLayerSelectArea());
    EXPECT_FALSE(d.paper->isMoveLayerSelectArea());
    EXPECT_EQ(firstDifference(d.composite(), released), "none") << canvas;
  }
}

TEST(SelectMoveComposite, ASetMovesItsMembersAndItsMask) {
  for (const bool canvas : {true, false}) {
    MoveViewDoc d;
    d.paper->switchVisCanvasColor(canvas, false, false, false);
    d.block(0, 0, 0, kSide, kSide, 5);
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
    EXPECT_NE(firstDifference(live, before), "none");
    ASSERT_TRUE(d.paper->endMoveLayerSelectArea());
    EXPECT_EQ(firstDifference(d.composite(), live), "none") << canvas;
  }
}

}  // namespace
}  // namespace vg
