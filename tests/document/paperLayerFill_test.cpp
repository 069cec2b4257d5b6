// Clearing a whole layer, the first generation's whole-layer fill and the whole layer-mask
// fill.
#include <gtest/gtest.h>

#include <memory>

#include "core/blendTable.h"
#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 64 x 48 document with a spy recorder.
struct FillDoc {
  // Declared before the paper, so it is constructed first and destroyed last.
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  FillDoc() {
    paper->eventEditCreate("f", paper->FlowImage(), 64, 48, 72, false, false);
    // Creating the document may itself log, and the tests compare the whole log, so they start
    // from an empty one.
    test::recorderLog().clear();
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  Integer layer(Integer w = 64, Integer h = 48, TLayerMode mode = LM_STD) {
    return paper->CreateLayer(paper->getLayerCount(), w, h, mode, 255, true);
  }
  // The ranges are half-open: x1 and y1 are not painted. The pixels are written straight into the
  // image, so the mipmap caches are brought up to date afterwards.
  void paint(Integer i, Integer x0, Integer x1, Integer y0, Integer y1, Cardinal c) {
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = x0; x < x1; ++x) at(i)->Image()->setPixel(x, y, c);
    at(i)->updateMipmapCaches(false);
  }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
};

TEST(PaperLayerClear, OnlyRasterLayersAreCleared) {
  FillDoc d;
  const Integer t = d.layer();
  d.at(t)->setLayerType(ltText);
  const Integer end =
      d.paper->__getLayerMngr()->InsertLayerSet(d.paper->getLayerCount(), LM_STD, "s", 255, true);
  // The calls below ask for recording, so the log and this count show that a refused clear leaves
  // no trace.
  const Integer before = d.undoCount();
  for (Integer i : {t, end, end - 1, -1, end + 1})
    EXPECT_FALSE(d.paper->EventLayerClear(d.paper->FlowImage(), i, true)) << i;
  EXPECT_TRUE(test::recorderLog().empty());
  EXPECT_EQ(d.undoCount(), before);
}

TEST(PaperLayerClear, TheUpdateIsWhatTheLayerUsedBefore) {
  FillDoc d;
  // An enlarged layer whose paper origin lies at image column 40, pixels in columns 40 to 99.
  const Integer i = d.layer(120, 48);
  d.at(i)->setViewPos({40, 0});
  d.paint(i, 40, 100, 3, 9, 0xFF336699u);
  const Integer before = d.undoCount();
  ASSERT_TRUE(d.paper->EventLayerClear(d.paper->FlowImage(), i, true));
  // Image columns 40 to 99 less the view position of 40 give paper columns 0 to 59, and the far
  // edges are exclusive, hence 60 and 9.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 3, 60, 9}));
  EXPECT_EQ(test::recorderLog(), (std::vector<std::string>{"layercmd 1 1 2"}));
  EXPECT_EQ(d.undoCount(), before + 1);
  EXPECT_EQ(d.at(i)->Image()->getColor(50, 5) >> 24, 0u);
  // Undo brings the pixels back.
  Integer idx = -1;
  TRect r;
  udUpdateType ut;
  ASSERT_TRUE(d.paper->eventLayerUndo(d.paper->FlowImage(), idx, r, ut));
  EXPECT_EQ(d.at(i)->Image()->getColor(50, 5), 0xFF336699u);

  // An empty layer repaints nothing.
  const Integer e = d.layer();
  ASSERT_TRUE(d.paper->EventLayerClear(d.paper->FlowImage(), e, false));
  const sRect u = d.paper->LastUpdateRect();
  // Either axis may be the empty one; the test does not fix where the empty rectangle lies.
  EXPECT_TRUE(u.x1 <= u.x0 || u.y1 <= u.y0);
  EXPECT_EQ(test::recorderLog().size(), 1u);  // replay records nothing
}

TEST(PaperLayerClear, ModesNeutralColourAndThePaintLevel) {
  FillDoc d;
  const Integer m = d.layer(64, 48, LM_MUL);
  d.paint(m, 0, 64, 0, 48, 0xFF123456u);
  ASSERT_TRUE(d.paper->EventLayerClear(d.paper->FlowImage(), m, false));
  // A cleared pixel is transparent but still carries the mode's neutral colour, so the whole value
  // is compared, not just the alpha.
  EXPECT_EQ(d.at(m)->Image()->getColor(7, 7), getModeFillColor(LM_MUL) & 0x00FFFFFFu);
  EXPECT_EQ(d.at(m)->Image()->getColor(63, 47) >> 24, 0u);

  // The first generation: an opaque layer and the whole paper, even when it was empty.
  const Integer e = d.layer();
  d.paper->setPaintLevel(PAINT_LEVEL_kX1);
  ASSERT_TRUE(d.paper->EventLayerClear(d.paper->FlowImage(), e, false));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 64, 48}));
  EXPECT_EQ(d.at(e)->Image()->getColor(10, 10) >> 24, 255u);
}

TEST(PaperLayerFill, FirstGenerationFillFollowsTheProtection) {
  // Declared before d, so it outlives the document that is given its address.
  TStroke stroke;
  FillDoc d;
  d.paper->setActiveStroke(&stroke);
  const Integer i = d.layer();
  d.paint(i, 0, 10, 0, 10, 0x80102030u);
  // Unprotected: opaque colour everywhere.
  d.paper->orgEventLayerFill(d.paper->FlowImage(), i, 0x00AABBCCu);
  // The colour's own alpha of 0 is ignored: the half-transparent (5, 5) and the empty (50, 40)
  // both end at alpha 255.
  EXPECT_EQ(d.at(i)->Image()->getColor(5, 5), 0xFFAABBCCu);
  EXPECT_EQ(d.at(i)->Image()->getColor(50, 40), 0xFFAABBCCu);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 64, 48}));
  // Protected above kX1: the alpha stays.
  const Integer j = d.layer();
  d.paint(j, 0, 10, 0, 10, 0x80102030u);
  stroke.switchMaskProtection(true, false);
  d.paper->orgEventLayerFill(d.paper->FlowImage(), j, 0x00AABBCCu);
  // The painted pixel 0x80102030 takes the new colour AABBCC and keeps its alpha of 0x80.
  EXPECT_EQ(d.at(j)->Image()->getColor(5, 5), 0x80AABBCCu);
  EXPECT_EQ(d.at(j)->Image()->getColor(50, 40) >> 24, 0u);
  EXPECT_TRUE(test::recorderLog().empty());
}

}  // namespace
}  // namespace vg
