// The document's free transform: starting, key moves, modifier changes, applying and
// cancelling, the recorded operations with their undo, replay and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/vch.h"
#include "document/paper.h"
#include "document/paperTransformOps.h"
#include "document/paperFixture.h"
#include "layers/maskData.h"
#include "transform/paperTransform.h"
#include "transform/selectTransform.h"

namespace vg {
namespace {

// Installs the transform table while it lives.
struct TransformOpsScope {
  // The setter returns the table that was installed before, and the destructor puts it back.
  // Scopes may therefore nest, provided they end in reverse order, as local objects and members
  // do.
  explicit TransformOpsScope(const IFreeTransformOperations* AOps)
      : saved(setFreeTransformOperations(AOps)) {}
  ~TransformOpsScope() { (void)setFreeTransformOperations(saved); }
  const IFreeTransformOperations* saved;
};

// A 64 x 48 document whose layer 1 holds an opaque 8 x 8 square at (10, 10), with the
// transform operations installed and the spy recorder.
struct TransformDoc {
  // Members are built in this order and destroyed in reverse, so the transform table is in place
  // before the paper exists and is given back only after the paper is gone.
  test::SpyScope spy;
  TransformOpsScope ops{&freeTransformOperations()};
  std::unique_ptr<TPaper> paper = test::makePaper();
  Integer layer = -1;
  TransformDoc() {
    paper->eventEditCreate("t", paper->FlowImage(), 64, 48, 72, false, true);
    layer = addLayer();
    square(layer, 10, 10, 0xFF204080u);
    paper->EventLayerActive(paper->FlowImage(), layer, emLayerImage);
    // Creating the document and its layer may already have written entries. Clearing the log last
    // means that a test counts only what it causes itself.
    log().clear();
  }
  // Appends at the top of the layer list and returns the new index, which is how the tests address
  // layers.
  Integer addLayer() {
    return paper->CreateLayer(paper->getLayerCount(), 64, 48, LM_STD, 255, true);
  }
  void square(Integer i, Integer x, Integer y, Cardinal c) {
    for (Integer v = y; v < y + 8; ++v)
      for (Integer u = x; u < x + 8; ++u) at(i)->Image()->setPixel(u, v, c);
    // The pixels are written directly into the image, so the layer's mipmap caches have to be
    // brought up to date afterwards.
    at(i)->updateMipmapCaches(false);
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  std::vector<std::string>& log() { return test::recorderLog(); }
  TSelectTransform* t() const { return paper->FreeTransformer(); }
  // Makes a selection from a box given as left, top, width and height, unlike sRect, which holds
  // two corners: {2, 3, 10, 10} selects (2, 3) to (12, 13). The mask manager takes ownership, so
  // tests fetch the mask again through getActiveMask.
  void select(sBox b) {
    auto sel = std::make_unique<CMaskData>(0, 64, 48);
    sel->Image()->fillArea(&b, 255);
    sel->updateMipmap();
    CMaskMngr* mm = paper->__getMaskMngr();
    mm->setCurIndex(mm->insertAt(0, std::move(sel)));
  }
  // Sends n separate key moves, each applied on top of the one before: three steps of {1, 0} take
  // a corner from x 10 to x 13.
  void keys(Integer n, TPoint step) {
    for (Integer k = 0; k < n; ++k) doTransformKeyMove(*paper, step);
  }
  sRect rect(Integer i) {
    // The odd start value cannot be mistaken for a real area, so a failed calculation also shows
    // in the caller's comparison.
    sRect r{-99, -99, -99, -99};
    EXPECT_TRUE(paper->calcLayerRect(i, &r, false));
    return r;
  }
  // The layer's pixel at a paper position.
  Cardinal pixel(Integer i, Integer x, Integer y) const {
    // The view position is the paper's origin inside the layer image, so it is added to a paper
    // position. With a view position of (30, 0), paper x -30 is image column 0.
    const TPoint v = at(i)->ViewPos();
    return at(i)->Image()->getColor(x + v.x, y + v.y);
  }
  // The index, area and update type that the call hands back are dropped; the tests judge an undo
  // by its return value and by the document afterwards.
  bool undo() {
    Integer idx;
    TRect r;
    udUpdateType u;
    return paper->eventLayerUndo(paper->FlowImage(), idx, r, u);
  }
  bool redo() {
    Integer idx;
    TRect r;
    udUpdateType u;
    return paper->eventLayerRedo(paper->FlowImage(), idx, r, u);
  }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
};

TEST(PaperTransform, KeyMovesShiftByWholePixelsAndApply) {
  TransformDoc d;
  ASSERT_TRUE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
  ASSERT_NE(d.t(), nullptr);
  EXPECT_EQ(d.t()->Target(), ttLayerImage);
  EXPECT_TRUE(isTransformImage(*d.paper));
  EXPECT_FALSE(isTransformSelection(*d.paper));
  // A second starter keeps the running transform.
  TSelectTransform* running = d.t();
  // Both starters must refuse while a transform runs, and the pointer check shows that the running
  // one was not replaced by a fresh one.
  EXPECT_FALSE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
  EXPECT_FALSE(doSelectTransform(*d.paper, mmAnisotropic));
  EXPECT_EQ(d.t(), running);

  d.keys(3, {1, 0});
  // Key moves shift the frame without selecting a command, so the command still reads as idle
  // although the markers have moved.
  EXPECT_EQ(d.t()->transformCommand(), tcDoNothing);
  EXPECT_FLOAT_EQ(d.t()->getViewMarkerPoint(mtTopLeft).x, 13.0f);
  EXPECT_FLOAT_EQ(d.t()->getViewMarkerPoint(mtBottomRight).x, 21.0f);
  // The update area covers the last step alone: the square went from columns 12 to 20 to columns
  // 13 to 21, and the union of both is 12 to 21. The old place must be included, or its pixels
  // would stay on screen.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{12, 10, 21, 18}));

  // Kept to compare object identity later: applying puts a new layer object in place, and undo
  // must bring back this very one, not a copy.
  CLayerData* before = d.at(d.layer);
  doTransformEnd(*d.paper, true);
  EXPECT_EQ(d.t(), nullptr);
  // Inside the paper: a paper-sized replacement at view position (0, 0).
  CLayerData* after = d.at(d.layer);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->Image()->Width(), 64);
  EXPECT_EQ(after->Image()->Height(), 48);
  EXPECT_EQ(after->ViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(d.rect(d.layer), (sRect{13, 10, 21, 18}));
  EXPECT_EQ(d.pixel(d.layer, 13, 10), 0xFF204080u);
  // The top byte is the alpha. Column 12 belonged to the square before the move, so a zero here
  // shows that the old pixels were cleared.
  EXPECT_EQ(d.pixel(d.layer, 12, 10) >> 24, 0u);
  // The three key moves and the apply add up to a single recorded operation.
  ASSERT_EQ(d.log().size(), 1u);
  EXPECT_EQ(d.log()[0], "freeTransform 80 1 2 1 0 2 100 3 4");

  // Undo brings the old layer object back, redo the transformed one.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(d.layer), before);
  EXPECT_EQ(d.rect(d.layer), (sRect{10, 10, 18, 18}));
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.at(d.layer), after);

  // Key moves and drags without a transform do nothing.
  doTransformKeyMove(*d.paper, {1, 0});
  // The transformer is gone after the apply, so these calls run without one and must return
  // without effect.
  doTransformDrag(*d.paper, {5, 5});
  EXPECT_FALSE(changeTransformCommand(*d.paper, csShift, true));
  doTransformEnd(*d.paper, true);
  // Still the entry of the first apply: undo, redo and the calls without a transform added
  // nothing.
  EXPECT_EQ(d.log().size(), 1u);
}

TEST(PaperTransform, LeavingThePaperGrowsTheLayerAndTheSelection) {
  TransformDoc d;
  d.square(d.layer, 0, 0, 0xFF00FF00u);
  // The selection reaches to (20, 20) and so holds both squares, which move together.
  d.select({0, 0, 20, 20});
  ASSERT_TRUE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
  EXPECT_EQ(d.t()->Target(), ttLayerImageWithSelection);
  EXPECT_TRUE(isTransformSelection(*d.paper));
  // Thirty steps left take the green square from paper x 0 to x -30, wholly outside the paper.
  d.keys(30, {-1, 0});
  doTransformEnd(*d.paper, true);
  const CLayerData* ld = d.at(d.layer);
  EXPECT_EQ(ld->ViewPos(), (TPoint{30, 0}));
  // The new layer covers the paper and what hangs over it: 64 columns plus the 30 to the left give
  // 94, and the view position of 30 keeps the paper's origin in place.
  EXPECT_EQ(ld->Image()->Width(), 94);
  const CMaskData* sel = d.paper->__getMaskMngr()->getActiveMask();
  // The selection mask grows by the same 30 columns, so it stays in register with the layer.
  EXPECT_EQ(sel->viewPos(), (TPoint{30, 0}));
  ASSERT_EQ(d.log().size(), 1u);
  EXPECT_EQ(d.log()[0], "freeTransform 33 1 2 1 2 2 100 3 4");
  // The square left the paper at the left but stays in the layer.
  EXPECT_EQ(d.pixel(d.layer, -30, 0), 0xFF00FF00u);
  // Undo gives back the selection where it lay when the transform began.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.paper->__getMaskMngr()->getActiveMask()->viewPos(), (TPoint{0, 0}));
  EXPECT_EQ(d.at(d.layer)->ViewPos(), (TPoint{0, 0}));
}

TEST(PaperTransform, ApplyingUnchangedCancelsUnrecorded) {
  TransformDoc d;
  d.select({2, 3, 10, 10});
  CMaskData* sel = d.paper->__getMaskMngr()->getActiveMask();
  ASSERT_TRUE(doSelectTransform(*d.paper, mmAnisotropic));
  EXPECT_EQ(d.t()->Target(), ttSelection);
  // Asks to apply, but no move was made. The transform ends like a cancel: no log entry, no undo
  // step, and the same mask object still active.
  doTransformEnd(*d.paper, true);
  EXPECT_EQ(d.t(), nullptr);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), 0);
  EXPECT_EQ(d.paper->__getMaskMngr()->getActiveMask(), sel);
  sRect r;
  ASSERT_TRUE(sel->getMaskEnbRect(&r));
  EXPECT_EQ(r, (sRect{2, 3, 12, 13}));
}

TEST(PaperTransform, SelectionTransformIsUndoable) {
  TransformDoc d;
  d.select({2, 3, 10, 10});
  CMaskData* sel = d.paper->__getMaskMngr()->getActiveMask();
  ASSERT_TRUE(doSelectTransform(*d.paper, mmAnisotropic));
  // Five steps down move the selected rows from 3 to 13 to rows 8 to 18.
  d.keys(5, {0, 1});
  doTransformEnd(*d.paper, true);
  ASSERT_EQ(d.log().size(), 1u);
  EXPECT_EQ(d.log()[0], "freeTransform 33 1 2 1 1 2 100 3 4");
  CMaskData* moved = d.paper->__getMaskMngr()->getActiveMask();
  // Applying replaces the mask object. The checks further down compare pointers, since undo and
  // redo exchange the two objects and do not compute the selection again.
  EXPECT_NE(moved, sel);
  sRect r;
  ASSERT_TRUE(moved->getMaskEnbRect(&r));
  EXPECT_EQ(r, (sRect{2, 8, 12, 18}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.paper->__getMaskMngr()->getActiveMask(), sel);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.paper->__getMaskMngr()->getActiveMask(), moved);
}

TEST(PaperTransform, SeveralLayersAndASelectionMakeOneEvent) {
  TransformDoc d;
  const Integer second = d.addLayer();
  d.square(second, 30, 20, 0xFF0000FFu);
  // Adds the second layer to the selected ones while the first stays selected; the next check
  // makes sure of that, as the starter below works on several layers.
  d.paper->selectLayer(second);
  ASSERT_TRUE(d.paper->SelectedMultipleLayers());
  // The selection covers the whole paper, so both squares lie inside it.
  d.select({0, 0, 64, 48});
  ASSERT_TRUE(doSelectedLayersTransform(*d.paper, tmFreeTransform));
  EXPECT_EQ(d.t()->Target(), ttLayerImageWithSelection);
  d.keys(2, {1, 0});
  doTransformEnd(*d.paper, true);
  ASSERT_EQ(d.log().size(), 1u);
  // One entry names both layers in its brackets. The active layer is read from the document, so
  // the test does not depend on which of the two is active.
  EXPECT_EQ(d.log()[0], "layersTransform " + std::to_string(d.paper->ActiveLayer()) + " [1,2] 2 4");
  EXPECT_EQ(d.rect(d.layer), (sRect{12, 10, 20, 18}));
  EXPECT_EQ(d.rect(second), (sRect{32, 20, 40, 28}));
  ASSERT_TRUE(d.undo());
  // A single undo is enough to bring the second layer back as well, from x 32 to x 30.
  EXPECT_EQ(d.rect(second), (sRect{30, 20, 38, 28}));
}

TEST(PaperTransform, MaskEditingTransformsTheUnlinkedMask) {
  TransformDoc d;
  CLayerData* ld = d.at(d.layer);
  ASSERT_TRUE(ld->CreateLayerMask(Integer{64}, Integer{48}, Cardinal{255}));
  sBox hole{40, 30, 4, 4};
  // The mask is 255 all over apart from this hole, and the hole is what counts as the mask's area:
  // the box {40, 30, 4, 4} becomes the first rectangle (40, 30) to (44, 34).
  ld->LayerMask()->fillArea(&hole, 0);
  d.paper->EventLayerActive(d.paper->FlowImage(), d.layer, emLayerMask);
  // The link decides the target. With the mask active and unlinked it is transformed alone; once
  // it is linked again further down, the same starter takes the layer image.
  ld->setLinkMask(false);
  ASSERT_TRUE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
  EXPECT_EQ(d.t()->Target(), ttLayerMask);
  sRect first;
  d.t()->calcFirstRect(first);
  EXPECT_EQ(first, (sRect{40, 30, 44, 34}));
  // A mask target also counts as a selection transform here, although there is no selection in the
  // document.
  EXPECT_TRUE(isTransformSelection(*d.paper));
  d.keys(2, {0, -1});
  doTransformEnd(*d.paper, true);
  ASSERT_EQ(d.log().size(), 1u);
  EXPECT_EQ(d.log()[0], "freeTransform 33 1 2 1 3 2 100 3 4");
  // The pixels stayed; the mask's hole moved up by 2.
  EXPECT_EQ(d.rect(d.layer), (sRect{10, 10, 18, 18}));
  sRect m;
  ASSERT_TRUE(d.paper->calcLayerMaskRect(d.layer, &m));
  EXPECT_EQ(m, (sRect{40, 28, 44, 32}));
  // A linked mask starts a layer-image transform.
  ld = d.at(d.layer);
  ld->setLinkMask(true);
  ASSERT_TRUE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
  EXPECT_EQ(d.t()->Target(), ttLayerImage);
  // Passing false cancels the transform, so nothing of this second start is applied.
  doTransformEnd(*d.paper, false);
}

TEST(PaperTransform, EmptyLayerFallsBackToTheSelection) {
  TransformDoc d;
  const Integer empty = d.addLayer();
  d.paper->EventLayerActive(d.paper->FlowImage(), empty, emLayerImage);
  // The layer has no pixels and there is no selection yet, so nothing can be transformed and no
  // transformer may be left behind.
  EXPECT_FALSE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
  EXPECT_EQ(d.t(), nullptr);
  // The layer is still empty, but the same call now succeeds with the selection as its target.
  d.select({1, 1, 5, 5});
  ASSERT_TRUE(doLayerTransform(*d.paper, tmFreeTransform, mmAnisotropic));
  EXPECT_EQ(d.t()->Target(), ttSelection);
  doTransformEnd(*d.paper, false);
}

TEST(PaperTransform, ShiftMidDragRerunsAndTheUpdateOnlyGrows) {
  TransformDoc d;
  ASSERT_TRUE(doLayerTransform(*d.paper, tmScale, mmAnisotropic));
  // The drag takes hold of the square's bottom right corner at (18, 18); with the plain command
  // that corner then follows the pointer exactly, to (30, 22).
  doTransformDragStart(*d.paper, {18, 18}, 4, csNone);
  doTransformDrag(*d.paper, {30, 22});
  const TPointF plain = d.t()->getViewMarkerPoint(mtBottomRight);
  EXPECT_EQ(plain, (TPointF{30, 22}));
  // Kept as the lower bound for the areas after the modifier changes.
  const sRect r0 = d.paper->LastUpdateRect();
  // Shift: the drag goes on from the pointer with the proportional command.
  EXPECT_TRUE(changeTransformCommand(*d.paper, csShift, true));
  EXPECT_EQ(d.t()->transformCommand(), tcScaleProportionally);
  doTransformDrag(*d.paper, {34, 23});
  const TPointF tl = d.t()->getViewMarkerPoint(mtTopLeft);
  const TPointF br = d.t()->getViewMarkerPoint(mtBottomRight);
  EXPECT_NE(br, (TPointF{34, 26}));
  const sRect r1 = d.paper->LastUpdateRect();
  // The proportional frame may cover less than the plain one did. The update area must still
  // contain the earlier area, or what was drawn there would not be refreshed.
  EXPECT_LE(r1.x0, r0.x0);
  EXPECT_GE(r1.x1, r0.x1);
  (void)tl;
  // The same modifiers again change nothing; releasing Shift gives the plain command back.
  EXPECT_FALSE(changeTransformCommand(*d.paper, csShift, true));
  EXPECT_TRUE(changeTransformCommand(*d.paper, csNone, true));
  EXPECT_EQ(d.t()->transformCommand(), tcScale);
  const sRect r2 = d.paper->LastUpdateRect();
  // Releasing Shift changes the frame once more, and the area again may only grow, now compared
  // with the one drawn under Shift.
  EXPECT_LE(r2.x0, r1.x0);
  EXPECT_GE(r2.x1, r1.x1);
  EXPECT_GE(r2.y1, r1.y1);
  doTransformDragEnd(*d.paper);
  // Cancelling after a drag must leave no trace: no log entry, and the layer's area back at its
  // start.
  doTransformEnd(*d.paper, false);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.rect(d.layer), (sRect{10, 10, 18, 18}));
}

// The corners of the square moved by (ox, oy).
std::vector<TPointF> movedSquare(Single ox, Single oy) {
  // The corners run clockwise from the top left, the order in which eventFreeTransformEx is given
  // its points. An offset of (2, 0) gives (12, 10), (20, 10), (20, 18), (12, 18).
  return {{10 + ox, 10 + oy}, {18 + ox, 10 + oy}, {18 + ox, 18 + oy}, {10 + ox, 18 + oy}};
}

TEST(PaperTransform, ReplayedTransformEqualsTheRecordedOne) {
  // Two separate documents with the same starting content: one is transformed by dragging, the
  // other gets the resulting points. Comparing them shows that the points alone are enough to
  // repeat the result.
  TransformDoc live, replay;
  ASSERT_TRUE(doLayerTransform(*live.paper, tmFreeTransform, mmAnisotropic));
  doTransformDragStart(*live.paper, {18, 18}, 4, csNone);
  doTransformDrag(*live.paper, {27, 25});
  doTransformDragEnd(*live.paper);
  // The points are copied while the transform still runs, because ending it removes the
  // transformer that holds them.
  const TStdTransformPoints pts = live.t()->ViewMarkerPoints();
  doTransformEnd(*live.paper, true);
  ASSERT_EQ(replay.undoCount(), 0);
  // Both documents write to one shared log, so the live document's entry has to go before the
  // replay is checked for writing none.
  test::recorderLog().clear();
  ASSERT_TRUE(replay.paper->eventFreeTransformEx(tmHomography, pts.data(), 4, false, ttLayerImage,
                                                 mmAnisotropic, 100, 3, false));
  // The replay changes the layer but must not record itself: no undo step, no log entry, and no
  // transformer left running.
  EXPECT_EQ(replay.undoCount(), 0);
  EXPECT_TRUE(replay.log().empty());
  EXPECT_EQ(replay.t(), nullptr);
  for (Integer y = 0; y < 48; ++y)
    for (Integer x = 0; x < 64; ++x)
      ASSERT_EQ(live.pixel(live.layer, x, y), replay.pixel(replay.layer, x, y)) << x << "," << y;
}

TEST(PaperTransform, RecordedValuesAreCheckedBeforeAnythingChanges) {
  TransformDoc d;
  const auto pts = movedSquare(2, 0);
  CLayerData* before = d.at(d.layer);
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  // A single coordinate is NaN and the rest are ordinary numbers, so each point has to be checked,
  // not just the first.
  const std::vector<TPointF> bad = {{10, 10}, {nan, 10}, {18, 18}, {10, 18}};
  // Each case differs in one respect from the call after the loop, which succeeds. That call shows
  // that the refusals come from the changed value and not from the document or the other
  // arguments.
  struct Case {
    const char* name;
    Byte mapping, target;
    Integer perspective, count;
    const TPointF* points;
  } cases[] = {
      {"mapping 0", mmNearestNeighbor, ttLayerImage, 100, 4, pts.data()},
      {"mapping 3", 3, ttLayerImage, 100, 4, pts.data()},
      {"target 9", mmAnisotropic, 9, 100, 4, pts.data()},
      {"perspective 101", mmAnisotropic, ttLayerImage, 101, 4, pts.data()},
      {"count 2", mmAnisotropic, ttLayerImage, 100, 2, pts.data()},
      {"NaN point", mmAnisotropic, ttLayerImage, 100, 4, bad.data()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(d.paper->eventFreeTransformEx(tmHomography, c.points, c.count, false, c.target,
                                               c.mapping, c.perspective, 3, false))
        << c.name;
    // No transformer may stay behind and the layer object must be the same one. This also lets the
    // cases share one document without affecting each other.
    EXPECT_EQ(d.t(), nullptr) << c.name;
    EXPECT_EQ(d.at(d.layer), before) << c.name;
  }
  // The same values with the anisotropic mapping run.
  EXPECT_TRUE(d.paper->eventFreeTransformEx(tmHomography, pts.data(), 4, false, ttLayerImage,
                                            mmAnisotropic, 100, 3, false));
  // The points lie 2 pixels right of the square, so its columns 10 to 18 become 12 to 20.
  EXPECT_EQ(d.rect(d.layer), (sRect{12, 10, 20, 18}));
  // A corner at x 40000 would make a layer past the largest side: refused, unchanged.
  before = d.at(d.layer);
  const std::vector<TPointF> far = {{10, 10}, {40000, 10}, {40000, 18}, {10, 18}};
  EXPECT_FALSE(d.paper->eventFreeTransformEx(tmHomography, far.data(), 4, false, ttLayerImage,
                                             mmAnisotropic, 100, 3, false));
  EXPECT_EQ(d.at(d.layer), before);
  EXPECT_EQ(d.t(), nullptr);
  // A layer-mask target on a layer without a mask: false, the update rectangle still set.
  d.paper->SetLastUpdateRect({0, 0, 0, 0});
  EXPECT_FALSE(d.paper->eventFreeTransformEx(tmHomography, pts.data(), 4, false, ttLayerMask,
                                             mmAnisotropic, 100, 3, false));
  EXPECT_NE(d.paper->LastUpdateRect(), (sRect{0, 0, 0, 0}));
  EXPECT_EQ(d.at(d.layer), before);
  // Without the transform library nothing transforms.
  {
    // Hides the fixture's table until the end of this block, then puts it back. The same points
    // have succeeded above, so the missing table is the only reason for the refusal.
    TransformOpsScope none{nullptr};
    EXPECT_FALSE(d.paper->eventFreeTransformEx(tmHomography, pts.data(), 4, false, ttLayerImage,
                                               mmAnisotropic, 100, 3, false));
  }
}

TEST(PaperTransform, AReplayedMaskTransformRebuildsOnlyTheActiveMask) {
  TransformDoc d;
  const Integer other = d.addLayer();
  d.square(other, 30, 20, 0xFF0000FFu);
  // Both layers get the same unlinked mask with the same hole, so only the choice of the active
  // layer can make their results differ.
  for (const Integer i : {d.layer, other}) {
    ASSERT_TRUE(d.at(i)->CreateLayerMask(Integer{64}, Integer{48}, Cardinal{255}));
    sBox hole{40, 30, 4, 4};
    d.at(i)->LayerMask()->fillArea(&hole, 0);
    d.at(i)->setLinkMask(false);
  }
  d.paper->EventLayerActive(d.paper->FlowImage(), d.layer, emLayerMask);
  CLayerData* active = d.at(d.layer);
  CLayerData* stays = d.at(other);
  // The hole 2 up: the recorded corners of the mask area.
  const std::vector<TPointF> pts = {{40, 28}, {44, 28}, {44, 32}, {40, 32}};
  ASSERT_TRUE(d.paper->eventFreeTransformEx(tmHomography, pts.data(), 4, true, ttLayerMask,
                                            mmAnisotropic, 100, 3, false));
  EXPECT_EQ(d.t(), nullptr);
  // The layer object is replaced although only its mask moved; the next checks show that its
  // pixels kept their place and that the other layer is still the same object.
  EXPECT_NE(d.at(d.layer), active);
  EXPECT_EQ(d.at(other), stays);
  EXPECT_EQ(d.rect(d.layer), (sRect{10, 10, 18, 18}));
  sRect m;
  ASSERT_TRUE(d.paper->calcLayerMaskRect(d.layer, &m));
  EXPECT_EQ(m, (sRect{40, 28, 44, 32}));
  ASSERT_TRUE(d.paper->calcLayerMaskRect(other, &m));
  // The other mask's hole stays in rows 30 to 34, while the active one went to rows 28 to 32.
  EXPECT_EQ(m, (sRect{40, 30, 44, 34}));
}

TEST(PaperTransform, ALayerThatCannotBeRebuiltLeavesEveryLayerAsItWas) {
  TransformDoc d;
  // A second layer reaching 32710 pixels left of the paper: the transformed area still fits a
  // layer, so the new selection is built, but joined with the paper the layers' area passes the
  // largest layer side and their rebuild fails.
  const Integer wide = d.paper->CreateLayer(d.paper->getLayerCount(), 32760, 48, LM_STD, 255, true);
  // A refused creation would give no usable index, so this is checked before the layer is
  // accessed.
  ASSERT_GE(wide, 0);
  d.at(wide)->setViewPos({32710, 0});
  // Column 0 lies at paper x -32710. Two key steps take it to -32708, and from there to the
  // paper's right edge at 64 are 32772 pixels.
  d.at(wide)->Image()->setPixel(0, 5, 0xFF00FF00u);
  d.at(wide)->updateMipmapCaches(false);
  d.paper->selectLayer(wide);
  ASSERT_TRUE(d.paper->SelectedMultipleLayers());
  d.select({0, 0, 64, 48});
  // The old objects are remembered so that the checks can tell an untouched document from one that
  // was rebuilt to look the same.
  CLayerData* first = d.at(d.layer);
  CLayerData* second = d.at(wide);
  CMaskData* sel = d.paper->__getMaskMngr()->getActiveMask();
  ASSERT_TRUE(doSelectedLayersTransform(*d.paper, tmFreeTransform));
  d.keys(2, {1, 0});
  doTransformEnd(*d.paper, true);
  EXPECT_EQ(d.t(), nullptr);
  // All or nothing: if one layer or the selection had been exchanged before the failure and not
  // put back, one of these three pointers would differ.
  EXPECT_EQ(d.at(d.layer), first);
  EXPECT_EQ(d.at(wide), second);
  EXPECT_EQ(d.paper->__getMaskMngr()->getActiveMask(), sel);
  EXPECT_EQ(d.rect(d.layer), (sRect{10, 10, 18, 18}));
  EXPECT_TRUE(d.log().empty());
  // A failed apply must not leave an undo step either, since there is nothing to take back.
  EXPECT_EQ(d.undoCount(), 0);
}

TEST(PaperTransform, OlderDocumentsKeepTheirSetMasks) {
  // The two versions lie on either side of the change: 0xB0000 keeps the set's mask as it was, and
  // 0xB0001 transforms it with the members. The document is built afresh for each.
  for (const Cardinal version : {Cardinal{0xB0000}, Cardinal{0xB0001}}) {
    TransformDoc d;
    d.paper->SetLayerBindVersion(version);
    CLayerMngr* lm = d.paper->__getLayerMngr();
    // A set with a linked mask holding one layer; the set is transformed with its member.
    const Integer end0 = lm->InsertLayerSet(d.paper->getLayerCount(), LM_STD, "s", 255, true);
    // Creating the layer at the index of the set's end places it inside the set and pushes the end
    // up by one, hence member + 1 below.
    const Integer member = d.paper->CreateLayer(end0, 64, 48, LM_STD, 255, true);
    const Integer setEnd = member + 1;
    d.square(member, 20, 20, 0xFF112233u);
    CLayerData* set = d.at(setEnd);
    // Confirms that computed index before the mask is put on the layer; on another layer type the
    // test would prove nothing about sets.
    ASSERT_EQ(set->LayerType(), ltSetEnd);
    ASSERT_TRUE(set->CreateLayerMask(Integer{64}, Integer{48}, Cardinal{255}));
    sBox hole{40, 30, 4, 4};
    set->LayerMask()->fillArea(&hole, 0);
    set->setLinkMask(true);
    d.paper->EventLayerActive(d.paper->FlowImage(), setEnd, emLayerImage);
    ASSERT_EQ(d.paper->ActiveLayer(), setEnd);
    CLayerData* memberBefore = d.at(member);
    const std::vector<TPointF> pts = {{20, 20}, {47, 20}, {47, 37}, {20, 37}};
    ASSERT_TRUE(d.paper->eventFreeTransformEx(tmHomography, pts.data(), 4, false, ttLayerImage,
                                              mmAnisotropic, 100, 3, false));
    // The member is rebuilt under both versions; only the treatment of the set's own layer depends
    // on the version.
    EXPECT_NE(d.at(member), memberBefore) << version;
    if (version == 0xB0000)
      EXPECT_EQ(d.at(setEnd), set) << "the set mask stays";
    else
      EXPECT_NE(d.at(setEnd), set) << "the set mask is rebuilt";
    EXPECT_TRUE(d.at(setEnd)->HasLayerMask());
  }
}

}  // namespace
}  // namespace vg
