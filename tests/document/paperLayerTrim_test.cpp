// How far layers reach beyond the paper, and trimming them back to it.
#include <gtest/gtest.h>

#include <memory>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 32 x 32 document with a spy recorder; the background is layer 0.
struct TrimDoc {
  // Declared before the paper, so the spy is in place while the paper is made and outlives it on
  // destruction.
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  TrimDoc() {
    paper->eventEditCreate("t", paper->FlowImage(), 32, 32, 72, false, false);
    // Drops whatever creating the document logged, so a test can compare the whole log with its
    // own commands.
    test::recorderLog().clear();
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  CLayerMngr* lm() const { return paper->__getLayerMngr(); }
  // A raster layer of w x h at the index whose pixels each carry their own image position.
  Integer layer(Integer idx, Integer w, Integer h) {
    // The returned index is the one used from here on. The layer starts with opacity 255 and is as
    // large as asked, even beyond the paper.
    const Integer i = paper->CreateLayer(idx, w, h, LM_STD, 255, true);
    // The column goes into bits 8 and up, the row into the low byte: image position (8, 4) becomes
    // 0xFF000804. Heights must stay within 256, or the row would run into the column.
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x)
        at(i)->Image()->setPixel(x, y, 0xFF000000u | Cardinal(x << 8 | y));
    // The pixels were written straight into the image, so the caches built from it are refreshed
    // here.
    at(i)->updateMipmapCaches(false);
    return i;
  }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
};

TEST(PaperLayerTrim, ReachBeyondThePaper) {
  TrimDoc d;
  // Starts with odd values, so the checks below prove that the rectangle is written even when the
  // result is 0.
  sRect r{1, 2, 3, 4};
  EXPECT_EQ(d.paper->findMaxRect(1, 0, r), 0);
  EXPECT_EQ(r, (sRect{0, 0, 32, 32}));
  EXPECT_EQ(d.paper->findMaxVisRect(5, 3, r, true), 0);  // no valid index in the range
  EXPECT_EQ(r, (sRect{0, 0, 32, 32}));

  const Integer big = d.layer(1, 48, 40);
  // The view position is the image point shown at the paper's origin, so the image spans -8 to 48
  // - 8 = 40 across and -4 to 40 - 4 = 36 down.
  d.at(big)->setViewPos({8, 4});
  const Integer hidden = d.layer(2, 36, 32);
  d.at(hidden)->setVisible(false);
  // The result counts the layers taken in, not those that reach beyond: the background, which fits
  // the paper, is one of the 3.
  EXPECT_EQ(d.paper->findMaxRect(r), 3);
  EXPECT_EQ(r, (sRect{-8, -4, 40, 36}));
  EXPECT_EQ(d.paper->findMaxVisRect(r, true), 2);
  EXPECT_EQ(r, (sRect{-8, -4, 40, 36}));
  // With false the hidden layers are gathered instead of the visible ones, here the single 36 x 32
  // layer, so the left and top edges return to 0.
  EXPECT_EQ(d.paper->findMaxVisRect(r, false), 1);
  EXPECT_EQ(r, (sRect{0, 0, 36, 32}));
  // Only the whole image counts, not the used pixels: an empty oversized layer reaches too.
  EXPECT_EQ(d.paper->findMaxRect(2, 1, r), 1);
  EXPECT_EQ(r, (sRect{0, 0, 36, 32}));

  EXPECT_TRUE(d.paper->isIndexValid(0));
  EXPECT_TRUE(d.paper->isIndexValid(2));
  EXPECT_FALSE(d.paper->isIndexValid(3));
  EXPECT_FALSE(d.paper->isIndexValid(-1));
}

TEST(PaperLayerTrim, ARasterLayerKeepsExactlyItsPaperPixels) {
  TrimDoc d;
  const Integer i = d.layer(1, 48, 40);
  d.at(i)->setViewPos({8, 4});
  // Kept to show that the trim puts a new layer object at the index instead of cutting the old
  // image in place.
  CLayerData* old = d.at(i);
  // The layer must be active first: permission is taken from the active layer, and the flow image
  // check further down relies on it too.
  d.paper->EventLayerActive(d.paper->FlowImage(), i, emLayerImage);
  const Integer before = d.undoCount();
  ASSERT_TRUE(d.paper->eventLayerCutOutsideEx(nullptr, i, true));
  CLayerData* now = d.at(i);
  ASSERT_NE(now, old);
  ASSERT_EQ(now->Image()->Width(), 32);
  ASSERT_EQ(now->Image()->Height(), 32);
  EXPECT_EQ(now->ViewPos(), (TPoint{0, 0}));
  EXPECT_FALSE(now->hasExtendSize());
  // Paper point (x, y) showed image point (x + 8, y + 4) before the trim. Each of the 32 x 32
  // pixels is checked, so a shift by one in either direction fails at once.
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x)
      ASSERT_EQ(now->Image()->getColor(x, y), 0xFF000000u | Cardinal((x + 8) << 8 | (y + 4)))
          << x << "," << y;
  EXPECT_EQ(test::recorderLog(), (std::vector<std::string>{"layercmd 1 1 142"}));
  EXPECT_EQ(d.undoCount(), before + 1);
  // The flow image is bound to the new layer.
  EXPECT_EQ(d.paper->FlowImage()->getImage(0)->getColor(3, 5), now->Image()->getColor(3, 5));
  // Nothing reaches beyond any more: refused, nothing recorded.
  EXPECT_FALSE(d.paper->eventLayerCutOutsideEx(nullptr, i, true));
  EXPECT_EQ(test::recorderLog().size(), 1u);
}

TEST(PaperLayerTrim, PermissionComesFromTheActiveLayer) {
  TrimDoc d;
  const Integer big = d.layer(1, 48, 48);
  const Integer small = d.layer(2, 32, 32);
  // The active layer fits the paper exactly, so the trim of the other layer is refused although
  // that one is 16 pixels too wide and too high.
  d.paper->EventLayerActive(d.paper->FlowImage(), small, emLayerImage);
  CLayerData* old = d.at(big);
  EXPECT_FALSE(d.paper->eventLayerCutOutsideEx(nullptr, big, true));
  EXPECT_EQ(d.at(big), old);
  EXPECT_TRUE(test::recorderLog().empty());
  // There are three layers, 0 to 2, so index 7 names none.
  EXPECT_FALSE(d.paper->eventLayerCutOutsideEx(nullptr, 7, true));
}

TEST(PaperLayerTrim, ASetTrimsOnlyItsRasterMembersThatReachBeyond) {
  TrimDoc d;
  // outer set { small, text, inner set { deep }, wide }
  CLayerData* background = d.at(0);
  // An inserted set takes two entries, begin at 1 and end at 2, and the end's index is returned.
  // Members are held by pointer from here on because each later insertion moves the indexes.
  const Integer outerEnd = d.lm()->InsertLayerSet(1, LM_STD, "outer", 255, true);
  CLayerData* outer = d.at(outerEnd);
  // Inserting at the end's index pushes the end up by one, which places the new layer inside the
  // set.
  const Integer wide = d.layer(outerEnd, 40, 32);
  CLayerData* wideL = d.at(wide);
  const Integer innerEnd = d.lm()->InsertLayerSet(wide, LM_STD, "inner", 255, true);
  CLayerData* inner = d.at(innerEnd);
  CLayerData* deepL = d.at(d.layer(innerEnd, 32, 50));
  // The pair of a set's end is its begin, so this lands just below the whole inner set and still
  // inside the outer one.
  CLayerData* textL = d.at(d.layer(inner->LayerSetPair()->getIndex(), 64, 64));
  // At 64 x 64 the layer reaches well beyond the paper, so only its type can spare it from the
  // trim.
  textL->setLayerType(ltText);
  CLayerData* smallL = d.at(d.layer(textL->getIndex(), 32, 32));
  CLayerData* outside = d.at(d.layer(0, 50, 50));  // below the set: untouched
  // Indexes are read back from the layers after this. The stack is now outside 0, background 1,
  // outer begin 2, small 3, text 4, inner begin 5, deep 6, inner end 7, wide 8, outer end 9.
  d.lm()->renumberIndex();
  const Integer end = outer->getIndex();
  // The set's end stands for the whole set, both as the active layer and as the target of the
  // trim.
  d.paper->EventLayerActive(d.paper->FlowImage(), end, emLayerImage);
  ASSERT_EQ(d.paper->ActiveLayer(), end);
  const Integer before = d.undoCount();
  ASSERT_TRUE(d.paper->eventLayerCutOutsideEx(nullptr, end, true));

  // Replaced: wide and deep, at the same places and trimmed to 32 x 32.
  for (Integer i = 0; i < d.paper->getLayerCount(); ++i) {
    CLayerData* l = d.at(i);
    EXPECT_NE(l, wideL);
    EXPECT_NE(l, deepL);
  }
  EXPECT_EQ(d.at(smallL->getIndex()), smallL);
  EXPECT_EQ(d.at(textL->getIndex()), textL);
  EXPECT_EQ(d.at(outside->getIndex()), outside);
  EXPECT_EQ(d.at(end), outer);
  EXPECT_EQ(d.at(inner->getIndex()), inner);
  // Going from the end to its begin and back must return the same object, so replacing members has
  // not broken the set's pairing.
  EXPECT_EQ(inner->LayerSetPair()->LayerSetPair(), inner);
  Integer trimmed = 0;
  for (Integer i = 0; i < d.paper->getLayerCount(); ++i) {
    CLayerData* l = d.at(i);
    // Text and set entries drop out by type, and the layer below the set keeps its 50 x 50 image.
    if (l->LayerType() != ltRaster || l == outside) continue;
    EXPECT_EQ(l->Image()->Width(), 32) << i;
    EXPECT_EQ(l->Image()->Height(), 32) << i;
    // The small layer and the background were 32 x 32 from the start, so just deep and wide are
    // counted.
    if (l != smallL && l != background) ++trimmed;
  }
  EXPECT_EQ(trimmed, 2);
  EXPECT_EQ(test::recorderLog(), (std::vector<std::string>{"layercmd " + std::to_string(end) + " " +
                                                           std::to_string(end) + " 142"}));
  EXPECT_EQ(d.undoCount(), before + 1);
}

TEST(PaperLayerTrim, TheOlderTrimRebuildsARasterLayer) {
  TrimDoc d;
  const Integer i = d.layer(1, 40, 40);
  // Paper (0, 0) now shows image point (5, 6), and paper (31, 31) shows (36, 37). The two colour
  // checks below test these opposite corners.
  d.at(i)->setViewPos({5, 6});
  // Opacity and caption are given unusual values because the layer is built anew, and they must be
  // carried over to the new one.
  d.at(i)->setOpacity(99);
  d.at(i)->setCaption("kept");
  const Integer before = d.undoCount();
  ASSERT_TRUE(d.paper->eventLayerCutOutside(d.paper->FlowImage(), i, true));
  CLayerData* now = d.at(i);
  ASSERT_EQ(now->Image()->Width(), 32);
  EXPECT_EQ(now->Opacity(), 99);
  EXPECT_EQ(now->Caption(), "kept");
  EXPECT_EQ(now->Image()->getColor(0, 0), 0xFF000000u | Cardinal(5 << 8 | 6));
  EXPECT_EQ(now->Image()->getColor(31, 31), 0xFF000000u | Cardinal(36 << 8 | 37));
  EXPECT_EQ(test::recorderLog(), (std::vector<std::string>{"layercmd 1 1 8"}));
  EXPECT_EQ(d.undoCount(), before + 1);
  // Replayed (flag clear): the same change, nothing recorded.
  const Integer j = d.layer(2, 40, 40);
  ASSERT_TRUE(d.paper->eventLayerCutOutside(d.paper->FlowImage(), j, false));
  EXPECT_EQ(d.at(j)->Image()->Width(), 32);
  EXPECT_EQ(test::recorderLog().size(), 1u);
  EXPECT_EQ(d.undoCount(), before + 1);
  // A set end is not rebuilt by this generation.
  const Integer set = d.lm()->InsertLayerSet(3, LM_STD, "s", 255, true);
  d.layer(set, 40, 40);
  EXPECT_FALSE(d.paper->eventLayerCutOutside(d.paper->FlowImage(), set + 1, true));
}

}  // namespace
}  // namespace vg
