// The running free transform in the document's composite: while a transform of layers runs the
// composite draws the layers that move with it through the transformer (a clipping group's base
// copied by it, its mask applied once), so that a whole-pixel move shows at full size what
// applying it makes; layers that stay are drawn as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compositeCheck.h"
#include "document/paper.h"
#include "document/paperFixture.h"
#include "document/paperTransformOps.h"
#include "transform/paperTransform.h"
#include "transform/selectTransform.h"

namespace vg {
namespace {

constexpr Integer kViewW = 64, kViewH = 48;

struct TransformViewDoc {
  test::SpyScope spy;
  const IFreeTransformOperations* saved = setFreeTransformOperations(&freeTransformOperations());
  std::unique_ptr<TPaper> paper = test::makePaper();
  TransformViewDoc() {
    paper->eventEditCreate("t", paper->FlowImage(), kViewW, kViewH, 72, false, true);
    block(0, 0, 0, kViewW, kViewH, 3);
  }
  ~TransformViewDoc() {
    if (paper->FreeTransformer() != nullptr) doTransformEnd(*paper, false);
    (void)setFreeTransformOperations(saved);
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  Integer add(bool clipped = false) {
    const Integer i = paper->CreateLayer(paper->getLayerCount(), kViewW, kViewH, LM_STD, 255, true);
    if (clipped) at(i)->ChangeUnderLyrClip(true);
    return i;
  }
  void block(Integer i, Integer x0, Integer y0, Integer x1, Integer y1, Cardinal seed) {
    test::gradedBlock(at(i), x0, y0, x1, y1, seed);
  }
  std::vector<Cardinal> composite() { return test::compositeLevel0(*paper); }
  // Entry i made a text layer whose text images hold graded pixels over (x0, y0) - (x1, y1).
  void textBlock(Integer i, Integer x0, Integer y0, Integer x1, Integer y1, Cardinal seed) {
    CLayerData* ld = at(i);
    ld->setTextLayer(true);
    auto list = std::make_unique<TMTCList>();
    for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
      list->push_back(std::make_unique<TMTC>(kViewW >> k, kViewH >> k));
      list->back()->fillAll(0x00FFFFFFu);
    }
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = x0; x < x1; ++x) {
        const Cardinal a = 96 + Cardinal(x * 7 + y * 13 + Integer(seed)) % 160;
        (*list)[0]->setColor(x, y, (Cardinal(x * 5) << 16) | (Cardinal(y * 5) << 8) | seed, 255);
        (*list)[0]->seekPixel(x, y)->a = Byte(a);
      }
    (void)ld->replaceTextImages(std::move(list));
    ld->setTextBox({0, 0, kViewW, kViewH});
    ld->updateTextImageMipmap();
  }
};

TEST(TransformComposite, AWholePixelMoveShowsWhatApplyingMakes) {
  for (const bool canvas : {true, false}) {
    TransformViewDoc d;
    d.paper->switchVisCanvasColor(canvas, false, false, false);
    // a: masked, transformed; b: clipped onto a and c: both stay.
    const Integer a = d.add();
    d.block(a, 10, 8, 34, 30, 11);
    ASSERT_TRUE(test::gradedMask(d.at(a), {kViewW, kViewH}, {8, 6, 40, 30}, true));
    const Integer b = d.add(true);
    d.block(b, 4, 14, 44, 24, 23);
    const Integer c = d.add();
    d.block(c, 30, 20, 60, 44, 37);
    d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
    const std::vector<Cardinal> before = d.composite();

    ASSERT_TRUE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
    for (Integer k = 0; k < 5; ++k) doTransformKeyMove(*d.paper, {1, 0});
    for (Integer k = 0; k < 3; ++k) doTransformKeyMove(*d.paper, {0, -1});
    // The merge thread's pass takes the points' snapshot the preview maps from.
    TSelectTransform* t = d.paper->FreeTransformer();
    bool changed = false;
    t->SnapViewPoints(changed);
    if (changed) t->FPosCalculated = t->FAllPosCalculated = false;
    const std::vector<Cardinal> live = d.composite();
    EXPECT_NE(test::firstDifference(live, before, kViewW), "none");
    doTransformEnd(*d.paper, true);
    ASSERT_EQ(d.paper->FreeTransformer(), nullptr);
    EXPECT_EQ(test::firstDifference(d.composite(), live, kViewW), "none") << canvas;
  }
}

TEST(TransformComposite, ATextLayersMaskMovedAloneShowsWhatApplyingMakes) {
  // The text layer alone, and as the base of a clipped raster layer; canvas shown and hidden.
  for (const bool clippedOn : {false, true})
    for (const bool canvas : {true, false}) {
      SCOPED_TRACE(testing::Message() << "clipped " << clippedOn << " canvas " << canvas);
      TransformViewDoc d;
      d.paper->switchVisCanvasColor(canvas, false, false, false);
      const Integer text = d.add();
      d.textBlock(text, 6, 6, 40, 36, 19);
      ASSERT_TRUE(test::gradedMask(d.at(text), {kViewW, kViewH}, {10, 10, 30, 28}, false));
      if (clippedOn) {
        const Integer b = d.add(true);
        d.block(b, 4, 14, 44, 24, 23);
      }
      d.paper->EventLayerActive(d.paper->FlowImage(), text, emLayerMask);
      const std::vector<Cardinal> before = d.composite();

      ASSERT_TRUE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
      ASSERT_EQ(d.paper->FreeTransformer()->Target(), ttLayerMask);
      for (Integer k = 0; k < 4; ++k) doTransformKeyMove(*d.paper, {1, 0});
      doTransformKeyMove(*d.paper, {0, 2});
      TSelectTransform* t = d.paper->FreeTransformer();
      bool changed = false;
      t->SnapViewPoints(changed);
      if (changed) t->FPosCalculated = t->FAllPosCalculated = false;
      const std::vector<Cardinal> live = d.composite();
      EXPECT_NE(test::firstDifference(live, before, kViewW), "none");
      doTransformEnd(*d.paper, true);
      ASSERT_EQ(d.paper->FreeTransformer(), nullptr);
      EXPECT_EQ(test::firstDifference(d.composite(), live, kViewW), "none");
    }
}

}  // namespace
}  // namespace vg
