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

// A layer of uniform blocks only (no block committed) still has its pixels found: opaque uniform
// blocks cover the whole paper, recoloured or not; a fill of the colour channels alone leaves a
// transparent layer transparent.
TEST(PaperLayerRect, UniformBlocksOnly) {
  RectDoc d;
  const Integer a = d.clearLayer();
  d.at(a)->Image()->FillAll(0xFF102030u);
  d.at(a)->updateMipmapCaches(false);
  ASSERT_EQ(d.at(a)->Image()->getCommitBlockCount(), 0);
  EXPECT_EQ(d.rect(a), (sRect{0, 0, 64, 48}));
  ASSERT_TRUE(d.at(a)->Image()->fillImageAll(0xFF405060u));
  d.at(a)->updateMipmapCaches(false);
  EXPECT_EQ(d.at(a)->Image()->getCommitBlockCount(), 0);
  EXPECT_EQ(d.rect(a), (sRect{0, 0, 64, 48}));
  const Integer b = d.clearLayer();
  ASSERT_TRUE(d.at(b)->Image()->fillImageAll(0xFF405060u));
  d.at(b)->updateMipmapCaches(false);
  EXPECT_EQ(d.at(b)->Image()->getColor(5, 5), 0x00405060u);
  sRect r;
  EXPECT_FALSE(d.paper->calcLayerRect(b, &r, false));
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

// A 64 x 48 layer mask of default 255 and one value 0 at mask (x, y).
void maskDot(CLayerData* ALayer, Integer AX, Integer AY) {
  ASSERT_TRUE(ALayer->CreateLayerMask(Integer{64}, Integer{48}, Cardinal{255}));
  ALayer->LayerMask()->setPixel(AX, AY, 0);
}

TEST(PaperLayerRect, TransformRectangleFollowsTheMaskMode) {
  RectDoc d;
  const Integer a = d.clearLayer();
  d.dot(a, 12, 7);
  maskDot(d.at(a), 40, 30);
  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerImage);
  sRect r;
  // Pixels only while the mask is not linked; pixels and mask when it is.
  d.at(a)->setLinkMask(false);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_EQ(r, (sRect{12, 7, 13, 8}));
  d.at(a)->setLinkMask(true);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_EQ(r, (sRect{12, 7, 41, 31}));
  // Editing the mask: unlinked gives the mask's area alone, linked the union.
  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerMask);
  ASSERT_EQ(d.paper->EditMode(), emLayerMask);
  d.at(a)->setLinkMask(false);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_EQ(r, (sRect{40, 30, 41, 31}));
  d.at(a)->setLinkMask(true);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_EQ(r, (sRect{12, 7, 41, 31}));
  // A mask of only its default value has no area; an invalid index none either.
  d.at(a)->setLinkMask(false);
  d.at(a)->LayerMask()->setPixel(40, 30, 255);
  EXPECT_FALSE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_FALSE(d.paper->calcTransformLayerRect(-1, &r));
}

TEST(PaperLayerRect, OlderTransformRectangleKeepsItsSteps) {
  RectDoc d;
  d.paper->SetLayerBindVersion(0xB0000);
  const Integer a = d.clearLayer();
  d.dot(a, 12, 7);
  d.at(a)->setViewPos({2, 0});
  maskDot(d.at(a), 40, 30);
  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerMask);
  sRect r;
  // Mask editing with a linked mask: the pixels' rectangle in image coordinates (12, 7), not
  // paper ones (10, 7), joined plainly with the mask's area.
  d.at(a)->setLinkMask(true);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_EQ(r, (sRect{12, 7, 41, 31}));
  EXPECT_TRUE(d.paper->calcTransformLayerRectBefore6208(a, &r));
  // Unlinked: the mask alone; no mask at all: false.
  d.at(a)->setLinkMask(false);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_EQ(r, (sRect{40, 30, 41, 31}));
  const Integer b = d.clearLayer();
  d.dot(b, 3, 3);
  d.paper->EventLayerActive(d.paper->FlowImage(), b, emLayerImage);
  d.paper->SetEditMode(emLayerMask);
  EXPECT_FALSE(d.paper->calcTransformLayerRect(b, &r));
  // Outside mask editing the newer walk answers, in paper coordinates.
  d.paper->SetEditMode(emLayerImage);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(b, &r));
  EXPECT_EQ(r, (sRect{3, 3, 4, 4}));
  // At 0x000B0001 the newer rule holds: the linked pixels in paper coordinates.
  d.paper->SetLayerBindVersion(0xB0001);
  d.paper->EventLayerActive(d.paper->FlowImage(), a, emLayerMask);
  d.at(a)->setLinkMask(true);
  ASSERT_TRUE(d.paper->calcTransformLayerRect(a, &r));
  EXPECT_EQ(r, (sRect{10, 7, 41, 31}));
}

TEST(PaperLayerRect, AllViewRectangleWidensThePaper) {
  RectDoc d;
  sRect r;
  d.paper->calcAllViewLayerRect(&r);
  EXPECT_EQ(r, (sRect{0, 0, 64, 48}));
  // A visible layer past the paper widens it; a hidden one or one of opacity 0 does not.
  const Integer a = d.clearLayer();
  d.at(a)->setViewPos({-10, 0});  // paper x = image x + 10
  d.dot(a, 60, 1);
  d.paper->calcAllViewLayerRect(&r);
  EXPECT_EQ(r, (sRect{0, 0, 71, 48}));
  d.at(a)->setVisible(false);
  d.paper->calcAllViewLayerRect(&r);
  EXPECT_EQ(r, (sRect{0, 0, 64, 48}));
  d.at(a)->setVisible(true);
  d.at(a)->setOpacity(0);
  d.paper->calcAllViewLayerRect(&r);
  EXPECT_EQ(r, (sRect{0, 0, 64, 48}));
  d.at(a)->setOpacity(255);
  // Entries clipped onto a layer are passed over.
  const Integer c = d.clearLayer();
  d.at(c)->setViewPos({0, -20});
  d.dot(c, 5, 20);  // paper y 40: inside
  d.dot(c, 5, 35);  // paper y 55: past the bottom
  d.at(c)->ChangeUnderLyrClip(true);
  d.paper->calcAllViewLayerRect(&r);
  EXPECT_EQ(r, (sRect{0, 0, 71, 48}));
  d.at(c)->ChangeUnderLyrClip(false);
  d.paper->calcAllViewLayerRect(&r);
  EXPECT_EQ(r, (sRect{0, 0, 71, 56}));
  // A text layer joins at its text position with its text image's size.
  const Integer t = d.textLayer({0, 0, 1, 1});
  d.at(t)->setTextDstPos({-5, -6});
  d.paper->calcAllViewLayerRect(&r);
  EXPECT_EQ(r, (sRect{-5, -6, 71, 56}));
}

}  // namespace
}  // namespace vg
