// Selections made from a layer's transparency or density, a layer set's members and a layer
// mask: where the new entry goes, its values, placement and title, and the older generations.
#include <gtest/gtest.h>

#include "selectionFixture.h"

namespace vg {
namespace {

using test::SelDoc;

// Leaves three entries with the middle one active. A new entry placed after the target then gets
// index 2, which is neither the front nor the end of the list (3), so a wrong placement shows in
// the index.
void threeTargets(SelDoc& d) {
  d.boxSelection(0, 0, 0, 40, 30, {3, 3, 8, 6}, 255);
  d.randomSelection(1, 2, 4, 30, 20, 5);
  d.masks()->insertMask(2);
  d.masks()->setCurIndex(1);
}

TEST(SelectFromLayer, InsertedAfterTheTargetAndActive) {
  SelDoc d;
  threeTargets(d);
  CLayerData* ld = d.paper->getLayer(0);
  ld->setCaption("bg");
  // White at alpha 0x80. The selection is expected to hold 0x80 here, so mlcMask takes the alpha
  // and not the colour.
  ld->Image()->setPixel(5, 6, 0x80FFFFFFu);
  const test::SelState was1 = test::selState(d.masks()->getMask(1), {0, 0, 40, 30});
  const Integer id1 = d.masks()->getMask(1)->getUniqueID();
  // A target of -1 means the active entry, here 1; the event log below carries the resolved index,
  // not -1.
  ASSERT_TRUE(d.paper->eventSelectFromLayer(d.flow(), 0, -1, mlcMask, matNew, true));
  EXPECT_EQ(d.masks()->getMaskCount(), 4);
  EXPECT_EQ(d.masks()->getCurIndex(), 2);
  EXPECT_EQ(d.masks()->getMask(1)->getUniqueID(), id1);
  EXPECT_EQ(test::selState(d.masks()->getMask(1), {0, 0, 40, 30}), was1);
  const CMaskData* md = d.masks()->getMask(2);
  EXPECT_EQ(test::selAt(md, 5, 6), 0x80);
  // "選択範囲(caption)": the caption is ASCII here.
  std::u16string want = u"選択範囲(";
  for (char ch : ld->Caption()) want += char16_t(ch);
  EXPECT_EQ(md->Caption(), want + u")");
  EXPECT_TRUE(d.paper->isMaskEnable());
  EXPECT_EQ(d.log(), std::vector<std::string>{"select2 0 1 1 0 23"});
  // Two indices share this value: the low half is 1, the target, and the high half is 2, the new
  // entry.
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->dataVal2.all, 0x00020001);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.masks()->getMaskCount(), 3);
  EXPECT_EQ(d.masks()->getCurIndex(), 1);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.masks()->getMaskCount(), 4);
  // Looked up again instead of through md, because the undo took out the entry md pointed at.
  EXPECT_EQ(test::selAt(d.masks()->getMask(2), 5, 6), 0x80);
  // Another add type is not taken.
  EXPECT_FALSE(d.paper->eventSelectFromLayer(d.flow(), 0, -1, mlcMask, matAdd, true));
  // A layer index or a target index out of range makes the call return false.
  EXPECT_FALSE(d.paper->eventSelectFromLayer(d.flow(), 3, -1, mlcMask, matNew, true));
  EXPECT_FALSE(d.paper->eventSelectFromLayer(d.flow(), 0, 9, mlcMask, matNew, true));
}

// Density grows with both darkness and opacity: opaque white gives 0, opaque black 255, and black
// at alpha 0x80 gives 128.
TEST(SelectFromLayer, DensityOfWhiteBlackAndHalfBlack) {
  SelDoc d;
  CLayerData* ld = d.paper->getLayer(0);
  ld->Image()->setPixel(1, 1, 0xFFFFFFFFu);
  ld->Image()->setPixel(2, 1, 0xFF000000u);
  ld->Image()->setPixel(3, 1, 0x80000000u);
  ASSERT_TRUE(d.paper->eventSelectFromLayer(d.flow(), 0, -1, mlcValue, matNew, false));
  const CMaskData* md = d.paper->getActiveMaskData();
  EXPECT_EQ(test::selAt(md, 1, 1), 0);
  EXPECT_EQ(test::selAt(md, 2, 1), 255);
  EXPECT_EQ(test::selAt(md, 3, 1), 128);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(SelectFromLayer, TextLayerLinesUpWithItsBox) {
  SelDoc d;
  const Integer t = d.paper->CreateLayer(1, 40, 30, LM_STD, ltText, 255, true);
  CLayerData* ld = d.paper->getLayer(t);
  ld->setTextBox({7, 4, 10, 6});
  // The text image is filled by hand, so its alpha is a flat 0x60 that does not depend on any
  // font.
  ld->makeTextImages();
  ld->TextImages(0)->Resize(10, 6);
  ld->TextImages(0)->fillAll(0x60000000u);
  ASSERT_TRUE(d.paper->eventSelectFromLayer(d.flow(), t, -1, mlcMask, matNew, true));
  const CMaskData* md = d.paper->getActiveMaskData();
  // The view position is added to a paper point to reach the image pixel, so it is the box origin
  // negated. Paper 7,4 reads pixel 0,0 and 16,9 reads the last pixel, 9,5; 6,4 falls left of the
  // box and reads 0.
  EXPECT_EQ(md->viewPos(), (TPoint{-7, -4}));
  EXPECT_EQ(test::selAt(md, 7, 4), 0x60);
  EXPECT_EQ(test::selAt(md, 16, 9), 0x60);
  EXPECT_EQ(test::selAt(md, 6, 4), 0);
}

TEST(SelectFromLayer, LayerSetUnitesItsUnclippedMembers) {
  SelDoc d;
  CLayerMngr* lm = d.paper->__getLayerMngr();
  const Integer end = lm->InsertLayerSet(1, LM_STD, "set", 255, true);
  ASSERT_GT(end, 0);
  const Integer base = d.paper->CreateLayer(end, 40, 30, LM_STD, 255, true);
  const Integer clipped = d.paper->CreateLayer(base + 1, 40, 30, LM_STD, 255, true);
  const Integer setEnd = clipped + 1;
  d.paper->getLayer(clipped)->ChangeUnderLyrClip(true);
  d.paper->getLayer(base)->Image()->setPixel(4, 4, 0x90000000u);
  d.paper->getLayer(clipped)->Image()->setPixel(9, 9, 0xFF000000u);
  // A member reaching past the paper.
  const Integer wide = d.paper->CreateLayer(base, 50, 40, LM_STD, 255, true);
  // Inserting at base moved the earlier members and the set's end up by one. That is why their
  // pixels were set before the insertion and why the end is setEnd + 1 from here on.
  d.paper->getLayer(wide)->setViewPos({6, 5});
  d.paper->getLayer(wide)->Image()->setPixel(0, 0, 0xFF000000u);
  for (Integer i : {wide, wide + 1, wide + 2}) d.paper->getLayer(i)->updateMipmapCaches(true);
  ASSERT_EQ(d.paper->getLayer(setEnd + 1)->LayerType(), ltSetEnd);
  ASSERT_NE(d.paper->getLayer(setEnd + 1)->LayerSetPair(), nullptr);
  sRect setRect;
  ASSERT_TRUE(d.paper->calcLayerRect(setEnd + 1, &setRect, false));
  ASSERT_TRUE(d.paper->eventSelectFromLayerset(d.flow(), setEnd + 1, -1, true));
  const CMaskData* md = d.paper->getActiveMaskData();
  EXPECT_EQ(md->Caption(), u"set");
  EXPECT_EQ(md->viewPos(), (TPoint{6, 5}));
  EXPECT_EQ(test::selAt(md, 4, 4), 0x90);
  EXPECT_EQ(test::selAt(md, 9, 9), 0);
  // With a view position of 6,5 the wide member's pixel 0,0 lies at paper -6,-5, outside the
  // paper, and is still selected.
  EXPECT_EQ(test::selAt(md, -6, -5), 255);
  // The image covers the paper too.
  sRect r;
  md->getMaskRect(&r);
  // The far corner is the paper's 40,30, not the wide member's own edge at 44,35.
  EXPECT_EQ(r, (sRect{-6, -5, 40, 30}));
  EXPECT_EQ(d.log(), std::vector<std::string>{"select2 5 0 1 0 34"});
  // The older set generation on a plain layer lands one entry further on.
  d.log().clear();
  // The selection just made became the active entry, so the target is set back to 0 before -1 is
  // used again.
  d.masks()->setCurIndex(0);
  ASSERT_TRUE(d.paper->eventSelectFromLayersetBefore5504(d.flow(), 0, -1, false));
  EXPECT_EQ(d.masks()->getCurIndex(), 2);
  EXPECT_EQ(d.masks()->getMask(2)->Caption().substr(0, 2), u"明度");
}

TEST(SelectFromLayer, FromTheLayerMask) {
  SelDoc d;
  CLayerData* ld = d.paper->getLayer(0);
  // Without a layer mask the call fails, and the single log entry expected at the end shows that
  // it recorded nothing.
  EXPECT_FALSE(d.paper->eventSelectFromLayerMask(0, -1, matNew, true));
  ASSERT_TRUE(ld->CreateLayerMaskFromTransparency());
  ld->LayerMask()->setPixel(3, 2, 77);
  ASSERT_TRUE(d.paper->eventSelectFromLayerMask(0, -1, matNew, true));
  const CMaskData* md = d.paper->getActiveMaskData();
  EXPECT_EQ(d.masks()->getCurIndex(), 1);
  EXPECT_EQ(md->viewPos(), ld->MaskViewPos());
  // The pixel was set in mask image coordinates; subtracting the mask's view position turns it
  // into a paper point.
  EXPECT_EQ(test::selAt(md, 3 - ld->MaskViewPos().x, 2 - ld->MaskViewPos().y), 77);
  EXPECT_EQ(d.log(), std::vector<std::string>{"select2 0 0 0 0 35"});
}

}  // namespace
}  // namespace vg
