// The layer rectangles: a raster layer's pixels, a text box, a set's members, a first-generation
// group and everything that moves with a layer, all in paper coordinates.
#include <gtest/gtest.h>

#include <memory>

#include "core/vch.h"
#include "document/paper.h"
#include "layers/maskData.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 64 x 48 document whose layers 1 and up start fully transparent.
struct RectDoc {
  std::unique_ptr<TPaper> paper = test::makePaper();
  RectDoc() { paper->eventEditCreate("r", paper->FlowImage(), 64, 48, 72, false, false); }
  Integer clearLayer() {
    return paper->CreateLayer(paper->getLayerCount(), 64, 48, LM_STD, 255, true);
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  void dot(Integer i, Integer x, Integer y) {
    at(i)->Image()->setPixel(x, y, 0xFF102030u);
    at(i)->updateMipmapCaches(false);
  }
  Integer textLayer(sBox box) {
    const Integer i = clearLayer();
    at(i)->setLayerType(ltText);
    at(i)->setTextBox(box);
    // A rendered text image of 7 x 5 at level 0.
    auto images = std::make_unique<TMTCList>();
    for (Integer k = 0; k < kLayerMipmapLevels; ++k)
      images->push_back(std::make_unique<TMTC>(7 >> k | 1, 5 >> k | 1));
    at(i)->replaceTextImages(std::move(images));
    return i;
  }
  sRect rect(Integer i, bool clip = false) {
    sRect r{-99, -99, -99, -99};
    EXPECT_TRUE(paper->calcLayerRect(i, &r, clip));
    return r;
  }
};

TEST(PaperLayerRect, RasterTextAndSetEntries) {
  RectDoc d;
  const Integer a = d.clearLayer();
  d.dot(a, 12, 7);
  d.at(a)->setViewPos({2, 0});
  EXPECT_EQ(d.rect(a), (sRect{10, 7, 11, 8}));
  // An empty raster layer and invalid indices answer false.
  const Integer empty = d.clearLayer();
  sRect r;
  EXPECT_FALSE(d.paper->calcLayerRect(empty, &r, false));
  EXPECT_FALSE(d.paper->calcLayerRect(-1, &r, false));
  EXPECT_FALSE(d.paper->calcLayerRect(d.paper->getLayerCount(), &r, false));
  // A text layer: its box position with its text image's size, not the box's own size.
  const Integer t = d.textLayer({5, 6, 3, 2});
  EXPECT_EQ(d.rect(t), (sRect{5, 6, 12, 11}));

  // An empty set is false, its begin entry always; a set of one text layer gives the text box.
  CLayerMngr* lm = d.paper->__getLayerMngr();
  const Integer end = lm->InsertLayerSet(d.paper->getLayerCount(), LM_STD, "s", 255, true);
  EXPECT_FALSE(d.paper->calcLayerRect(end, &r, false));
  EXPECT_FALSE(d.paper->calcLayerRect(end - 1, &r, false));
  const Integer member = d.paper->CreateLayer(end, 64, 48, LM_STD, 255, true);
  d.at(member)->setLayerType(ltText);
  d.at(member)->setTextBox({-4, 3, 1, 1});
  d.at(member)->replaceTextImages(d.at(t)->replaceTextImages(nullptr));
  const Integer end2 = end + 1;
  ASSERT_EQ(d.at(end2)->LayerType(), ltSetEnd);
  EXPECT_EQ(d.rect(end2), (sRect{-4, 3, 3, 8}));
  // A raster member joins by its corners.
  const Integer m2 = d.paper->CreateLayer(end2, 64, 48, LM_STD, 255, true);
  d.dot(m2, 63, 47);
  EXPECT_EQ(d.rect(end2 + 1), (sRect{-4, 3, 64, 48}));
  EXPECT_FALSE(d.paper->calcLayerRect(end2 - 2, &r, false));  // the begin entry
}

TEST(PaperLayerRect, ClippingToTheActiveSelectionMayInvert) {
  RectDoc d;
  const Integer a = d.clearLayer();
  d.dot(a, 2, 2);
  d.dot(a, 20, 10);
  auto sel = std::make_unique<CMaskData>(0, 64, 48);
  sBox on{10, 5, 30, 30};
  sel->Image()->fillArea(&on, 255);
  sel->updateMipmap();
  CMaskMngr* mm = d.paper->__getMaskMngr();
  mm->setCurIndex(mm->insertAt(0, std::move(sel)));
  EXPECT_EQ(d.rect(a), (sRect{2, 2, 21, 11}));
  EXPECT_EQ(d.rect(a, true), (sRect{10, 5, 21, 11}));
  // Off the layer: still true, the rectangle inverted.
  const Integer b = d.clearLayer();
  d.dot(b, 50, 40);
  const sRect off = d.rect(b, true);
  EXPECT_GT(off.x0, off.x1);
}

TEST(PaperLayerRect, MaskGroupAndMoveRectangles) {
  RectDoc d;
  const Integer parent = d.clearLayer();
  const Integer member = d.clearLayer();
  const Integer after = d.clearLayer();
  d.dot(member, 100 - 0, 0);  // outside the image: ignored
  d.at(member)->setViewPos({-100, -100});
  d.dot(member, 9, 9);
  d.dot(member, 0, 0);
  d.dot(after, 1, 1);
  d.at(member)->setGroupLevel(1);
  sRect r;
  EXPECT_EQ(d.rect(member), (sRect{100, 100, 110, 110}));
  // The empty parent keeps the origin; the entry back at the parent's level ends the group.
  ASSERT_TRUE(d.paper->calcLayerGroupRect(parent, &r));
  EXPECT_EQ(r, (sRect{0, 0, 110, 110}));
  EXPECT_FALSE(d.paper->calcLayerGroupRect(-1, &r));

  // Moving a layer linked to a text layer includes the text box; a set begin is refused.
  const Integer t = d.textLayer({30, 40, 1, 1});
  CLayerMngr* lm = d.paper->__getLayerMngr();
  ASSERT_TRUE(lm->linkLayer(after, t));
  ASSERT_TRUE(d.paper->calcMoveLayerRect(after, &r));
  EXPECT_EQ(r, (sRect{1, 1, 37, 45}));
  EXPECT_FALSE(d.paper->calcMoveLayerRect(parent, &r));  // empty and alone

  // The mask rectangle: values off the default, through the mask's view position.
  EXPECT_FALSE(d.paper->calcLayerMaskRect(after, &r));
  auto list = std::make_unique<TBlockVCHList>();
  for (Integer k = 0; k < kLayerMipmapLevels; ++k)
    list->push_back(std::make_unique<CBlockVCH>(64 >> k, 48 >> k, 64 >> k, 255));
  (*list)[0]->setPixel(5, 6, 0);
  d.at(after)->LayerMaskData()->Masks = std::move(list);
  d.at(after)->LayerMaskData()->DefaultValue = 255;
  d.at(after)->setMaskViewPos({3, -2});
  ASSERT_TRUE(d.paper->calcLayerMaskRect(after, &r));
  EXPECT_EQ(r, (sRect{2, 8, 3, 9}));
}

}  // namespace
}  // namespace vg
