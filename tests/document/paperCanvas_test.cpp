// The whole canvas's geometry: the anchor offset, quarter turns and their undo, crop and canvas
// size with their undo, the memory question, and a turn that fails part-way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// Runs whole-canvas operations on small documents (turns, resize, crop, change of resolution) and
// checks that undo, redo, refusal and failure leave exactly the expected state. Each test that
// makes a document installs a CanvasScope first, which sends recorder events and warning questions
// to shared logs and answers Cancel. A test then typically takes a CanvasSnapshot, runs one event,
// checks paper size and log, and compares further snapshots after undo and redo. Both logs are
// static and outlive a test, so the scope empties them, and setup that may write events is
// followed by another clear.
std::vector<std::u16string>& canvasQuestions() {
  static std::vector<std::u16string> q;
  return q;
}

// The spy recorder for every document made in the scope; questions are answered Cancel and
// logged.
struct CanvasScope {
  // The hooks member is initialised before this body runs, although it is declared below it, so
  // the spies are already installed when the logs are emptied.
  CanvasScope() {
    test::recorderLog().clear();
    canvasQuestions().clear();
  }
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<test::SpyRecorder>(p);
    };
    h.askWarningOkCancel = [](std::u16string_view t) {
      // Copies the text, because the view need not outlive the call.
      canvasQuestions().emplace_back(t);
      // False means Cancel, so an operation that asks a question cannot go on. A test that expects
      // success therefore also shows that nothing was asked, or checks the question log for it.
      return false;
    };
  }};
};

// Everything undo must put back: per layer its id, type, view position and size, pixels and
// layer mask; per selection its view position and channel; the paper size.
struct CanvasSnapshot {
  // Everything is held by value, so a snapshot stays valid after the document replaces or frees
  // its images. The defaulted comparison sees only these members: a new property that undo must
  // restore has to be added here as well.
  sSize paper;
  std::vector<Integer> ids;
  std::vector<TPoint> viewPos, maskPos, selPos;
  std::vector<std::vector<Cardinal>> pixels, masks, sels;
  std::vector<sBox> textBoxes;

  explicit CanvasSnapshot(const TPaper& p) : paper(p.PaperSize()) {
    for (Integer i = 0; i < p.getLayerCount(); ++i) {
      const CLayerData* ld = p.getLayer(i);
      ids.push_back(ld->getUniqueID());
      viewPos.push_back(ld->ViewPos());
      textBoxes.push_back(ld->textBox());
      std::vector<Cardinal> px;
      const CBlockVMTC* img = ld->Image();
      // The size goes in ahead of the pixels, so that two images with the same pixel run but
      // different shapes, such as 50x101 and 101x50, never compare equal.
      px.push_back(Cardinal(img->Width()));
      px.push_back(Cardinal(img->Height()));
      for (Integer y = 0; y < img->Height(); ++y)
        for (Integer x = 0; x < img->Width(); ++x) px.push_back(img->PixelGet(x, y));
      pixels.push_back(std::move(px));
      std::vector<Cardinal> m;
      // maskPos gets an entry only for a layer with a mask, while masks gets one for every layer,
      // empty if there is none. A mask that moves to another layer therefore still shows as a
      // difference.
      if (ld->HasLayerMask()) {
        maskPos.push_back(ld->MaskViewPos());
        const CBlockVCH* ch = ld->LayerMask();
        m.push_back(Cardinal(ch->Width()));
        for (Integer y = 0; y < ch->Height(); ++y)
          for (Integer x = 0; x < ch->Width(); ++x) m.push_back(ch->PixelGet(x, y));
      }
      masks.push_back(std::move(m));
    }
    // The cast is only there to reach the manager from a const document; the loop below just
    // reads.
    const CMaskMngr* mm = const_cast<TPaper&>(p).__getMaskMngr();
    for (Integer i = 0; i < mm->getMaskCount(); ++i) {
      const CMaskData* md = mm->getMask(i);
      selPos.push_back(md->viewPos());
      std::vector<Cardinal> s;
      if (md->hasMask()) {
        const CBlockVCH* ch = md->Image();
        s.push_back(Cardinal(ch->Width()));
        for (Integer y = 0; y < ch->Height(); ++y)
          for (Integer x = 0; x < ch->Width(); ++x) s.push_back(ch->PixelGet(x, y));
      }
      sels.push_back(std::move(s));
    }
  }
  bool operator==(const CanvasSnapshot&) const = default;
};

// A saved selection of the paper's size with a few set pixels, placed at AViewPos.
void addCanvasSelection(TPaper& p, TPoint AViewPos) {
  const sSize s = p.PaperSize();
  auto md = std::make_unique<CMaskData>(0, s.x, s.y);
  // The seven pixels step by 3 across and 5 down with rising values, from 40 at (0, 0) to 220 at
  // (18, 30) on a 64x40 paper. The pattern has no symmetry, so a turn, flip or shift of the
  // channel shows up in a snapshot.
  for (Integer k = 0; k < 7; ++k) md->Image()->setPixel(k * 3 % s.x, k * 5 % s.y, 40 + k * 30);
  md->updateMipmap();
  md->setViewPos(AViewPos);
  p.__getMaskMngr()->replaceAt(0, std::move(md));
}

// A document of three raster layers (one with a layer mask) and a saved selection.
struct CanvasDoc {
  // Member order matters: the scope must come before the builder so that the hooks are in place
  // when the document is made, and p binds to the builder's paper, so it comes last. Destruction
  // runs the other way, with the document gone before the hooks.
  CanvasScope scope;
  test::DocBuilder d;
  TPaper& p;
  CanvasDoc(Integer w, Integer h) : d(w, h), p(*d.paper) {
    d.raster(LM_STD);
    d.raster(LM_MUL);
    d.mask(1, 30);
    addCanvasSelection(p, {2, 3});
    // Drops whatever the setup recorded, so that tests can compare the whole log with a single
    // expected event.
    test::recorderLog().clear();
  }
};

// The offset is the size difference, halved on a centred axis with truncation toward zero. From
// 100 to 97 gives -3 / 2 = -1, and from 100 to 95 gives -5 / 2 = -2; rounding down would give -2
// and -3.
TEST(PaperCanvas, PlaceOffsetByAnchor) {
  struct Row {
    sSize n, o;
    pgType place;
    TPoint expect;
  };
  const Row rows[] = {
      {{101, 50}, {100, 50}, pgtC, {0, 0}},     {{100, 50}, {101, 50}, pgtC, {0, 0}},
      {{97, 50}, {100, 50}, pgtC, {-1, 0}},     {{150, 120}, {100, 100}, pgtC, {25, 10}},
      {{150, 120}, {100, 100}, pgtTL, {0, 0}},  {{150, 120}, {100, 100}, pgtL, {0, 10}},
      {{150, 120}, {100, 100}, pgtBL, {0, 20}}, {{150, 120}, {100, 100}, pgtT, {25, 0}},
      {{150, 120}, {100, 100}, pgtB, {25, 20}}, {{150, 120}, {100, 100}, pgtTR, {50, 0}},
      {{150, 120}, {100, 100}, pgtR, {50, 10}}, {{150, 120}, {100, 100}, pgtBR, {50, 20}},
      {{90, 95}, {100, 100}, pgtC, {-5, -2}},   {{150, 120}, {100, 100}, pgtMaxNum, {0, 0}},
  };
  for (const Row& r : rows) {
    // Starts from a value no row expects, so a call that leaves the offset unwritten fails,
    // including the pgtMaxNum row, which must yield (0, 0).
    TPoint o{99, 99};
    calcPlaceOffset(r.n, r.o, o, r.place);
    EXPECT_EQ(o, r.expect) << r.n.x << "x" << r.n.y << " from " << r.o.x << " at " << r.place;
  }
}

TEST(PaperCanvas, ClockwiseThenCounterClockwiseRestoresEverything) {
  CanvasDoc c(101, 50);
  const CanvasSnapshot before(c.p);
  ASSERT_TRUE(c.p.EventEditRotateAll(c.p.FlowImage(), true, true));
  EXPECT_EQ(c.p.PaperSize(), (sSize{50, 101}));
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"global 48"});
  // Guards the comparisons below: if the snapshot could not tell a turned document from the
  // original, they would pass without proving anything.
  EXPECT_FALSE(CanvasSnapshot(c.p) == before);
  ASSERT_TRUE(c.p.EventEditRotateAll(c.p.FlowImage(), false, true));
  EXPECT_TRUE(CanvasSnapshot(c.p) == before);
  // And the same through undo: the two turns undone restore the first turn's state, then the
  // start.
  ASSERT_TRUE(test::undoOnce(c.p));
  EXPECT_EQ(c.p.PaperSize(), (sSize{50, 101}));
  ASSERT_TRUE(test::undoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == before);
  // Two turns were undone and one is redone, so the top undo record is now that of the first,
  // clockwise turn.
  ASSERT_TRUE(test::redoOnce(c.p));
  EXPECT_EQ(c.p.PaperSize(), (sSize{50, 101}));
  EXPECT_EQ(c.p.getUndoMngr()->getTopUndo()->dataVal1.all, 1);
}

TEST(PaperCanvas, TurnMovesATextBoxAboutTheCentre) {
  CanvasScope scope;
  test::DocBuilder d(101, 50);
  TPaper& p = *d.paper;
  const Integer t = d.raster(LM_STD);
  d.at(t)->setLayerType(ltText);
  d.at(t)->setTextBox({10, 20, 30, 8});
  d.at(t)->setTextDstPos({12, 25});
  ASSERT_TRUE(p.EventEditRotate(p.FlowImage(), true, true));
  EXPECT_EQ(p.PaperSize(), (sSize{50, 101}));
  // The box's corner turns but its size stays 30x8, not swapped. On a paper 50 high, (10, 20) goes
  // to (50 - 20, 10) = (30, 10).
  EXPECT_EQ(d.at(t)->textBox(), (sBox{30, 10, 30, 8}));
  // The text position moves by the same step as the box, (+20, -10), so it keeps its distance of
  // (2, 5) from the box's corner: (12, 25) becomes (32, 15).
  EXPECT_EQ(d.at(t)->textDstPos(), (TPoint{32, 15}));
}

// Unlike EventEditRotateAll, these two turns change the paper and the layer pixels but must leave
// layer masks and selections unturned, in both content and position. Each variant gets a fresh
// document.
TEST(PaperCanvas, OlderTurnsLeaveLayerMasksAndSelections) {
  for (const bool withRuler : {false, true}) {
    CanvasDoc c(64, 40);
    const CanvasSnapshot before(c.p);
    TFlowImage* f = c.p.FlowImage();
    ASSERT_TRUE(withRuler ? c.p.EventEditRotateWithRuler(f, false, true)
                          : c.p.EventEditRotate(f, false, true));
    EXPECT_EQ(test::recorderLog(), std::vector<std::string>{withRuler ? "global 44" : "global 5"});
    const CanvasSnapshot after(c.p);
    EXPECT_EQ(after.paper, (sSize{40, 64}));
    EXPECT_NE(after.pixels, before.pixels);
    EXPECT_EQ(after.masks, before.masks);
    EXPECT_EQ(after.maskPos, before.maskPos);
    EXPECT_EQ(after.sels, before.sels);
    EXPECT_EQ(after.selPos, before.selPos);
    ASSERT_TRUE(test::undoOnce(c.p));
    EXPECT_TRUE(CanvasSnapshot(c.p) == before);
    EXPECT_EQ(c.p.getUndoMngr()->getTopRedo()->dataVal1.all, 1);
  }
}

TEST(PaperCanvas, ATurnFailingPartWayLeavesTheDocumentAsItWas) {
  CanvasScope scope;
  test::WarningCapture warnings;
  test::DocBuilder d(70, 45);
  TPaper& p = *d.paper;
  for (Integer k = 0; k < 4; ++k) d.raster(LM_STD);
  d.mask(3, 200);
  addCanvasSelection(p, {1, 1});
  const CanvasSnapshot before(p);
  test::recorderLog().clear();
  // Makes the turn fail at 2, with more layers still to come, so that a turn which changed the
  // document as it went would leave it half turned.
  p.setRotateFaultAt(2);
  EXPECT_FALSE(p.EventEditRotateAll(p.FlowImage(), true, true));
  p.setRotateFaultAt(-1);
  EXPECT_TRUE(CanvasSnapshot(p) == before);
  EXPECT_TRUE(test::recorderLog().empty());
  // A failed turn must leave no undo record, since undoing it would turn a document that was never
  // turned.
  EXPECT_EQ(p.getUndoMngr()->getUndoCnt(), 0);
  // The user is told once that the rotation failed for lack of memory.
  EXPECT_EQ(warnings.warnings(),
            std::vector<std::u16string>{u"メモリ不足により回転の実行に失敗しました"});
}

// The merge thread walks the layers under the composite lock: a turn must not replace a layer's
// blocks while a walk holds it (a freed block table under the walk).
TEST(PaperCanvas, AQuarterTurnWaitsForARunningComposite) {
  CanvasDoc c(64, 40);
  // Kept only to compare addresses. It must not be dereferenced after the turn, which replaces the
  // layer's image.
  const CBlockVMTC* const unturned = c.p.getLayer(0)->Image();
  bool turned = false;
  EXPECT_FALSE(test::changedUnderARunningComposite(
      c.p, [&] { turned = c.p.EventEditRotateAll(c.p.FlowImage(), true, true); },
      [&] { return c.p.getLayer(0)->Image() != unturned; }));
  // Shows that the turn was held back rather than refused: it still completes once the walk is
  // over. The lambdas capture locals by reference, so the helper has to be finished with them when
  // it returns.
  EXPECT_TRUE(turned);
  EXPECT_EQ(c.p.PaperSize(), (sSize{40, 64}));
}

TEST(PaperCanvas, ResizeAtTheCentreUndoesAndRedoesWithItsSelections) {
  CanvasDoc c(100, 100);
  const CanvasSnapshot before(c.p);
  ASSERT_TRUE(c.p.eventEditResize2(c.p.FlowImage(), 150, 120, pgtC, 3, true));
  EXPECT_EQ(c.p.PaperSize(), (sSize{150, 120}));
  // Written once the change stands.
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"resize 150x120 4 3 at 150x120"});
  // A view position says where the paper starts inside the image, so the anchor offset is
  // subtracted. Growing 100x100 to 150x120 about the centre gives (25, 10), and (2, 3) becomes
  // (-23, -7).
  EXPECT_EQ(c.p.__getMaskMngr()->getMask(0)->viewPos(), (TPoint{2 - 25, 3 - 10}));
  const CanvasSnapshot after(c.p);
  ASSERT_TRUE(test::undoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == before);
  ASSERT_TRUE(test::redoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == after);
  // Undone a second time, because the redo has to leave a record that can itself be undone.
  ASSERT_TRUE(test::undoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == before);
  EXPECT_TRUE(canvasQuestions().empty());
}

TEST(PaperCanvas, CropUndoesAndRedoesWithItsSelections) {
  CanvasDoc c(260, 150);
  const CanvasSnapshot before(c.p);
  const sBox box{30, 40, 200, 100};
  ASSERT_TRUE(c.p.eventEditCrop2(c.p.FlowImage(), 1, box, true, 1));
  EXPECT_EQ(c.p.PaperSize(), (sSize{200, 100}));
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"crop 1 30,40,200,100 1"});
  // Cropping moves the paper's origin to the box's corner, so that corner is added: (2 + 30, 3 +
  // 40).
  EXPECT_EQ(c.p.__getMaskMngr()->getMask(0)->viewPos(), (TPoint{32, 43}));
  const CanvasSnapshot after(c.p);
  ASSERT_TRUE(test::undoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == before);
  ASSERT_TRUE(test::redoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == after);
  // Refused boxes change nothing.
  test::recorderLog().clear();
  for (const sBox& bad : {sBox{0, 0, 0, 10}, sBox{0, 0, 10001, 10}, sBox{0, 0, 10, -1}})
    EXPECT_FALSE(c.p.eventEditCrop2(c.p.FlowImage(), 1, bad, true, 1));
  EXPECT_TRUE(test::recorderLog().empty());
  EXPECT_TRUE(CanvasSnapshot(c.p) == after);
}

TEST(PaperCanvas, CancelOnTheMemoryQuestionLeavesEverything) {
  CanvasScope scope;
  test::DocBuilder d(100, 80);
  TPaper& p = *d.paper;
  // A layer that reaches far to the left: the copy of a canvas grown to the right cannot hold it.
  const Integer wide = p.CreateLayer(1, 32700, 80, LM_STD, 255, true);
  // The paper shows the last 100 columns, 32600 to 32699. Widening it to 400 with the left edge
  // fixed would take the view to 32600 + 400 = 33000, past the image's right edge.
  p.getLayer(wide)->setViewPos({32600, 0});
  ASSERT_TRUE(p.eventLayerCmd(p.FlowImage(), 0, udcnCmdNot, true));
  test::recorderLog().clear();
  const CanvasSnapshot before(p);
  EXPECT_FALSE(p.eventEditResize2(p.FlowImage(), 400, 80, pgtL, 3, true));
  EXPECT_EQ(canvasQuestions().size(), 1u);
  EXPECT_TRUE(test::recorderLog().empty());
  EXPECT_TRUE(CanvasSnapshot(p) == before);
  // The record made before the resize is still the only one: cancelling neither adds to the
  // history nor clears it.
  EXPECT_EQ(p.getUndoMngr()->getUndoCnt(), 1);
}

TEST(PaperCanvas, WithoutUndoTheResizeRunsInPlaceAndClearsTheHistory) {
  CanvasScope scope;
  test::TestSettings settings;
  settings.undo = 0;
  auto p = test::makePaper(&settings);
  p->eventEditCreate("doc", p->FlowImage(), 60, 40, 72, false, false);
  addCanvasSelection(*p, {0, 0});
  test::recorderLog().clear();
  ASSERT_TRUE(p->eventEditResize2(p->FlowImage(), 80, 30, pgtBR, 3, true));
  EXPECT_TRUE(canvasQuestions().empty());
  EXPECT_EQ(p->PaperSize(), (sSize{80, 30}));
  EXPECT_EQ(p->getLayer(0)->viewSize(), (sSize{80, 30}));
  // The bottom right anchor takes the whole difference, (80 - 60, 30 - 40) = (20, -10), and
  // subtracting it from (0, 0) gives (-20, 10).
  EXPECT_EQ(p->__getMaskMngr()->getMask(0)->viewPos(), (TPoint{-20, 10}));
  EXPECT_EQ(p->getUndoMngr()->getUndoCnt(), 0);
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"resize 80x30 8 3 at 80x30"});
}

TEST(PaperCanvas, ResizeToTheSameSizeChangesNoPixel) {
  CanvasDoc c(64, 48);
  const CanvasSnapshot before(c.p);
  // With no change in size the offset is (0, 0) for every anchor. Each pass works on the result of
  // the one before but is compared with the very first state, so even a small drift would add up
  // and show.
  for (Integer place = pgtTL; place < pgtMaxNum; ++place) {
    ASSERT_TRUE(c.p.eventEditResize2(c.p.FlowImage(), 64, 48, pgType(place), 3, true));
    const CanvasSnapshot after(c.p);
    EXPECT_EQ(after.pixels, before.pixels) << place;
    EXPECT_EQ(after.viewPos, before.viewPos) << place;
    EXPECT_EQ(after.selPos, before.selPos) << place;
  }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// Halving in place: a 1001 x 1001 image at (3, 3) becomes 501 x 501 (500.5 rounds up) at
// (2, 2), then (1, 1) so that the paper stays inside it.
TEST(PaperResolution, HalvingInPlaceRoundsAndKeepsThePaperInside) {
  CanvasScope scope;
  test::TestSettings settings;
  settings.undo = 0;
  auto p = test::makePaper(&settings);
  p->eventEditCreate("doc", p->FlowImage(), 1000, 1000, 72, false, false);
  const Integer i = p->CreateLayer(1, 1001, 1001, LM_STD, 255, true);
  p->getLayer(i)->setViewPos({3, 3});
  test::recorderLog().clear();
  ASSERT_TRUE(p->eventEditResolutionHQ3(p->FlowImage(), 500, 500, 1, true, true));
  EXPECT_TRUE(canvasQuestions().empty());
  EXPECT_EQ(p->PaperSize(), (sSize{500, 500}));
  const CLayerData* ld = p->getLayer(i);
  EXPECT_EQ(ld->Image()->Width(), 501);
  EXPECT_EQ(ld->Image()->Height(), 501);
  // Position 3 / 2 = 1.5 rounds to 2, but 2 + 500 = 502 would pass the 501 pixels of the image, so
  // the position is pulled back to 501 - 500 = 1.
  EXPECT_EQ(ld->ViewPos(), (TPoint{1, 1}));
  EXPECT_EQ(ld->viewSize(), (sSize{500, 500}));
  // The in-place path records the event too.
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"resolution 39 500x500 1"});
}

// Here undo is on, so the old layers, masks and selections must come back exactly. Scaling up
// again could not do that, because halving loses pixels.
TEST(PaperResolution, UndoPutsTheListsBack) {
  CanvasDoc c(120, 80);
  const CanvasSnapshot before(c.p);
  ASSERT_TRUE(c.p.eventEditResolutionHQ3(c.p.FlowImage(), 60, 40, 1, true, true));
  EXPECT_EQ(c.p.PaperSize(), (sSize{60, 40}));
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"resolution 39 60x40 1"});
  const CanvasSnapshot after(c.p);
  ASSERT_TRUE(test::undoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == before);
  ASSERT_TRUE(test::redoOnce(c.p));
  EXPECT_TRUE(CanvasSnapshot(c.p) == after);
  // Refused sizes change nothing.
  test::recorderLog().clear();
  // A zero width and a width of 10001 are both turned down before anything is recorded.
  EXPECT_FALSE(c.p.eventEditResolutionHQ3(c.p.FlowImage(), 0, 40, 1, true, true));
  EXPECT_FALSE(c.p.eventEditResize2(c.p.FlowImage(), 10001, 40, pgtC, 3, true));
  EXPECT_TRUE(test::recorderLog().empty());
}

}  // namespace
}  // namespace vg
