// Moving layers: the move state and grow geometry, moves in place and by growing, the moves
// with a saved selection and with linked layers, the first generation's shift, and the refusal
// of sizes and positions past the limits.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 32 x 32 document of transparent layers recording into the spy; layer 0 is paper-sized.
struct MoveDoc {
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  MoveDoc() {
    paper->eventEditCreate("m", paper->FlowImage(), 32, 32, 72, false, true);
    dots(0);
    test::recorderLog().clear();
  }
  CLayerMngr* lm() const { return paper->__getLayerMngr(); }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  TFlowImage* flow() const { return paper->FlowImage(); }
  // An enlarged layer on top: w x h with the paper at image (vx, vy).
  Integer layer(Integer w, Integer h, Integer vx, Integer vy) {
    const Integer i = paper->CreateLayer(paper->getLayerCount(), w, h, LM_STD, 255, true);
    at(i)->setViewPos({vx, vy});
    dots(i);
    return i;
  }
  // A few pixels of their own per layer, at its image's corners and middle.
  void dots(Integer i) {
    CBlockVMTC* img = at(i)->Image();
    const Integer w = img->Width(), h = img->Height();
    img->setPixel(0, 0, 0xFF000001u + Cardinal(i));
    img->setPixel(w - 1, h - 1, 0xFF000100u + Cardinal(i));
    img->setPixel(w / 2, h / 3, 0x80102030u + Cardinal(i));
    at(i)->updateMipmapCaches(false);
  }
  const std::vector<std::string>& log() const { return test::recorderLog(); }
  Integer width(Integer i) const { return at(i)->Image()->Width(); }
};

// Image, size, view position and mask position of every layer.
struct MoveSnapshot {
  std::vector<std::unique_ptr<TMTC>> images;
  std::vector<TPoint> views, maskViews;
  explicit MoveSnapshot(const MoveDoc& d) {
    for (Integer i = 0; i < d.paper->getLayerCount(); ++i) {
      images.push_back(test::flatten(*d.at(i)->Image()));
      views.push_back(d.at(i)->ViewPos());
      maskViews.push_back(d.at(i)->MaskViewPos());
    }
  }
  void expectSame(const MoveDoc& d) const {
    ASSERT_EQ(Integer(images.size()), d.paper->getLayerCount());
    for (Integer i = 0; i < d.paper->getLayerCount(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_SAME_IMAGE(*images[std::size_t(i)], *test::flatten(*d.at(i)->Image()));
      EXPECT_EQ(views[std::size_t(i)], d.at(i)->ViewPos());
      EXPECT_EQ(maskViews[std::size_t(i)], d.at(i)->MaskViewPos());
    }
  }
};

TEST(PaperLayerMove, APaperSizedLayerGrowsTowardsTheMove) {
  MoveDoc d;
  EXPECT_EQ(d.paper->calcLayerMoveState(d.at(0), 1, 0), 1);
  EXPECT_EQ(d.paper->calcLayerMoveState(d.at(0), 0, -2), 2);
  EXPECT_EQ(d.paper->calcLayerMoveState(d.at(0), 0, 0), 0);
  const Cardinal corner = d.at(0)->Image()->getColor(0, 0);
  ASSERT_TRUE(d.paper->eventLayerMove(d.flow(), 0, 1, 0, true));
  EXPECT_EQ(d.width(0), 33);
  EXPECT_EQ(d.at(0)->ViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(d.at(0)->Image()->getColor(1, 0), corner);
  EXPECT_EQ(d.at(0)->Image()->getColor(0, 0) >> 24, 0u);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layerMoveEx 0 1 1 0 1"}));
  EXPECT_TRUE(d.paper->getUndoMngr()->canUndo());

  MoveDoc e;
  ASSERT_TRUE(e.paper->eventLayerMove(e.flow(), 0, -1, 0, false));
  EXPECT_EQ(e.width(0), 33);
  EXPECT_EQ(e.at(0)->ViewPos(), (TPoint{1, 0}));
  EXPECT_EQ(e.at(0)->Image()->getColor(0, 0), corner);
  EXPECT_TRUE(e.log().empty());
}

TEST(PaperLayerMove, AnEnlargedLayerStillCoveringOnlyShifts) {
  MoveDoc d;
  const Integer i = d.layer(40, 36, 4, 2);
  const std::unique_ptr<TMTC> before = test::flatten(*d.at(i)->Image());
  CLayerData* object = d.at(i);
  ASSERT_TRUE(d.paper->eventLayerMove(d.flow(), i, 3, -2, true));
  EXPECT_EQ(d.at(i), object);
  EXPECT_EQ(d.at(i)->ViewPos(), (TPoint{1, 4}));
  EXPECT_SAME_IMAGE(*before, *test::flatten(*d.at(i)->Image()));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layerMove 1 3 -2"}));
  // The old and the new place of the pixels: image (0, 0) and (39, 35) at view (4, 2) and (1, 4).
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{-4, -4, 39, 34}));
  Integer idx = 0;
  TRect r;
  udUpdateType ut;
  ASSERT_TRUE(d.paper->eventLayerUndo(d.flow(), idx, r, ut));
  EXPECT_EQ(d.at(i)->ViewPos(), (TPoint{4, 2}));
  ASSERT_TRUE(d.paper->eventLayerRedo(d.flow(), idx, r, ut));
  EXPECT_EQ(d.at(i)->ViewPos(), (TPoint{1, 4}));
}

TEST(PaperLayerMove, ALinkedMaskLeavingThePaperSetsItsOwnFlags) {
  MoveDoc d;
  const Integer i = d.layer(40, 40, 4, 4);
  const Integer side = 40;
  ASSERT_TRUE(d.at(i)->CreateLayerMask(side, side, 255u));
  d.at(i)->setMaskViewPos({0, 0});
  d.at(i)->setLinkMask(true);
  sRect m;
  ASSERT_TRUE(d.at(i)->getLayerMaskRect(&m));
  EXPECT_EQ(d.paper->calcLayerMoveState(d.at(i), 1, 0), 4);
  EXPECT_EQ(d.paper->calcLayerMoveState(d.at(i), 0, 1), 8);
  EXPECT_EQ(d.paper->calcLayerMoveState(d.at(i), 0, -9), 10);
  d.at(i)->setLinkMask(false);
  EXPECT_EQ(d.paper->calcLayerMoveState(d.at(i), 1, 0), 0);
}

TEST(PaperLayerMove, GrowthPastTheLimitsIsRefusedUnchanged) {
  MoveDoc d;
  const MoveSnapshot s(d);
  for (const Integer dx : {40000, INT_MAX, INT_MIN, -32767}) {
    SCOPED_TRACE(dx);
    EXPECT_FALSE(d.paper->eventLayerMove(d.flow(), 0, dx, 0, true));
    EXPECT_FALSE(d.paper->eventLayerMoveEx(d.flow(), 0, 1, dx, 0, 1, true));
    EXPECT_FALSE(d.paper->eventLayerMoveEx2(d.flow(), 0, dx, 0, false, true));
  }
  TPoint v, o;
  sSize sz;
  EXPECT_TRUE(d.paper->calcLayerMoveGeometry(d.at(0), 3, 32735, -32735, v, sz, o));
  EXPECT_EQ(sz, (sSize{32767, 32767}));
  EXPECT_EQ(v, (TPoint{0, 32735}));
  EXPECT_EQ(o, (TPoint{32735, 0}));
  EXPECT_FALSE(d.paper->calcLayerMoveGeometry(d.at(0), 1, 32736, 0, v, sz, o));
  // Without growth the view position alone may not pass 32 bits either.
  d.at(0)->setViewPos({INT_MAX - 1, 0});
  EXPECT_FALSE(d.paper->calcLayerMoveGeometry(d.at(0), 2, -2, 1, v, sz, o));
  d.at(0)->setViewPos({0, 0});
  s.expectSame(d);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerMove, LinkedLayersMoveTogetherOrNotAtAll) {
  MoveDoc d;
  d.layer(32, 32, 0, 0);
  const Integer wide = d.layer(kMaxLayerSide, 32, 0, 0);  // cannot grow across
  d.layer(40, 40, 4, 4);
  for (Integer i = 1; i < 4; ++i) d.lm()->linkLayer(0, i);
  const MoveSnapshot s(d);
  // Layer 0 and 1 grow, layer 2 (the third) would pass the side limit.
  EXPECT_FALSE(d.paper->eventLayerMoveEx2(d.flow(), 0, 1, 0, false, true));
  s.expectSame(d);
  EXPECT_TRUE(d.log().empty());
  EXPECT_FALSE(d.paper->getUndoMngr()->canUndo());
  // Upwards every one can: the paper-sized ones grow, the wide one grows down, the enlarged one
  // shifts.
  ASSERT_TRUE(d.paper->eventLayerMoveEx2(d.flow(), 1, 0, -2, false, true));
  EXPECT_EQ(d.at(0)->Image()->Height(), 34);
  EXPECT_EQ(d.at(wide)->Image()->Height(), 34);
  EXPECT_EQ(d.at(3)->ViewPos(), (TPoint{4, 6}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layerMoveEx2 1 0 -2 0"}));
  EXPECT_TRUE(d.paper->getUndoMngr()->canUndo());
}

TEST(PaperLayerMove, TheSelectionMovesWithTheLayerOnlyWhenItHasAnImage) {
  MoveDoc d;
  CMaskMngr* mm = d.paper->__getMaskMngr();
  // A selection without an image: only the layers move.
  auto empty = std::make_unique<CMaskData>(0);
  ASSERT_EQ(mm->insertMask(0, std::move(empty)), 0);
  mm->setCurIndex(0);
  ASSERT_TRUE(d.paper->eventLayerMoveEx2(d.flow(), 0, 2, 0, true, false));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{0, 0}));
  // With an image the selection goes along.
  ASSERT_TRUE(mm->getMask(0)->createMask(32, 32));
  const Integer i = d.layer(40, 40, 4, 4);
  ASSERT_TRUE(d.paper->eventLayerSelectMove(d.flow(), i, 0, TPoint{2, 1}, true));
  EXPECT_EQ(d.at(i)->ViewPos(), (TPoint{2, 3}));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{-2, -1}));
  EXPECT_EQ(d.log().back(), "layerSelectMove 1 0 2 1");
  Integer idx = 0;
  TRect r;
  udUpdateType ut;
  ASSERT_TRUE(d.paper->eventLayerUndo(d.flow(), idx, r, ut));
  EXPECT_EQ(d.at(i)->ViewPos(), (TPoint{4, 4}));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{0, 0}));
  // Leaving the paper: the layer grows, the selection moves.
  ASSERT_TRUE(d.paper->eventLayerSelectMove(d.flow(), 0, 0, TPoint{-3, 0}, true));
  EXPECT_EQ(d.width(0), 37);
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{3, 0}));
  EXPECT_EQ(d.log().back(), "layerSelectMoveEx 0 0 1 -3 0");
}

TEST(PaperLayerMove, TheFirstGenerationShiftRebuildsAtThePaperSize) {
  MoveDoc d;
  const Integer i = d.layer(40, 40, 0, 0);
  const Cardinal corner = d.at(i)->Image()->getColor(0, 0);
  d.paper->orgEventLayerMove(d.flow(), i, 0, 0);
  EXPECT_EQ(d.width(i), 32);
  EXPECT_EQ(d.at(i)->Image()->Height(), 32);
  EXPECT_EQ(d.at(i)->Image()->getColor(0, 0), corner);
  d.paper->orgEventLayerMove(d.flow(), i, 5, 3);
  EXPECT_EQ(d.at(i)->Image()->getColor(5, 3), corner);
  EXPECT_EQ(d.at(i)->Image()->getColor(0, 0), getModeFillColor(LM_STD) & 0x00FFFFFFu);
  EXPECT_TRUE(d.log().empty());
}

// Each recorded move and its replay (flag clear) leave the same layers.
TEST(PaperLayerMove, ReplayGivesTheRecordedLayers) {
  struct Op {
    const char* name;
    bool (*run)(MoveDoc&, bool);
  };
  const Op ops[] = {
      {"grow", [](MoveDoc& d, bool u) { return d.paper->eventLayerMove(d.flow(), 0, 3, -5, u); }},
      {"shift", [](MoveDoc& d, bool u) { return d.paper->eventLayerMove(d.flow(), 1, 2, 2, u); }},
      {"ex",
       [](MoveDoc& d, bool u) { return d.paper->eventLayerMoveEx(d.flow(), 1, 3, 9, 9, 1, u); }},
      {"ex2",
       [](MoveDoc& d, bool u) { return d.paper->eventLayerMoveEx2(d.flow(), 0, -4, 1, false, u); }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    MoveDoc a, b;
    for (MoveDoc* d : {&a, &b}) {
      d->layer(40, 40, 4, 4);
      d->lm()->linkLayer(0, 1);
    }
    if (std::string(op.name) == "grow" || std::string(op.name) == "shift") {
      a.lm()->getLayer(1)->unlink();
      a.lm()->getLayer(0)->unlink();
      b.lm()->getLayer(1)->unlink();
      b.lm()->getLayer(0)->unlink();
    }
    ASSERT_TRUE(op.run(a, true));
    ASSERT_TRUE(op.run(b, false));
    MoveSnapshot(a).expectSame(b);
    EXPECT_EQ(a.paper->LastUpdateRect(), b.paper->LastUpdateRect());
  }
}

}  // namespace
}  // namespace vg
