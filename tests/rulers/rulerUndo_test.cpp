// The ruler undo records through the document's undo manager over the real ruler list: the
// document made with its TRulerMngr, records pushed as the recorded ruler operations push them,
// and undo and redo taken through the document's own steps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/paper.h"
#include "platform/platform.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "rulers/rulerMngr.h"

namespace vg {
namespace {

struct Settings final : IPaperSettings {
  Integer undoMax() const override { return 30; }
  bool titleFullpath() const override { return false; }
};

struct RulerDoc {
  platform::Hooks oldHooks = platform::hooks();
  Settings settings;
  std::unique_ptr<TPaper> paper;
  TRulerMngr* rl = nullptr;
  int warnings = 0;

  RulerDoc() {
    installRulerListFactory();
    platform::Hooks h = platform::hooks();
    h.showWarning = [](std::u16string_view) {};
    platform::installHooks(h);
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, &settings);
    EXPECT_TRUE(paper->startPaintMode());
    paper->eventEditCreate("rulers", paper->FlowImage(), 200, 160, 72, false, false);
    rl = rulerMngrOf(paper->__getRulerMngr());
  }
  ~RulerDoc() {
    paper.reset();
    platform::installHooks(oldHooks);
  }
  CUndoMngrEx& um() { return *paper->getUndoMngr(); }
  // A ruler record as the document pushes it.
  bool push(udCmdName cn, Integer idx, Int64 p2 = 0, Int64 p3 = 0, TUndoObject obj = {}) {
    return um().pushUndo(obj, cn, idx, rl->uniqueID(idx), p2, p3, 0, {});
  }
  udUpdateType step(bool redo, bool& ok) {
    Integer idx = paper->ActiveLayer();
    TRect r{};
    udUpdateType ut = 0;
    ok = redo ? paper->eventLayerRedo(paper->FlowImage(), idx, r, ut)
              : paper->eventLayerUndo(paper->FlowImage(), idx, r, ut);
    return ut;
  }
  bool undo() {
    bool ok = false;
    step(false, ok);
    return ok;
  }
  bool redo() {
    bool ok = false;
    step(true, ok);
    return ok;
  }
  // The rulers' ids in list order.
  std::vector<Integer> ids() const {
    std::vector<Integer> v;
    for (Integer i = 0; i < rl->count(); ++i) v.push_back(rl->uniqueID(i));
    return v;
  }
};

constexpr TRect kPaper{0, 0, 200, 160};

TEST(RulerUndo, InsertRemoveDuplicateAndMoveGoBackAndForth) {
  RulerDoc d;
  ASSERT_NE(d.rl, nullptr);
  ASSERT_NE(d.paper->getUndoMngr(), nullptr);
  d.rl->createParallelRuler(false);
  d.rl->createRadiantRuler(kPaper, false);
  d.rl->createCircleRuler(kPaper, false);
  const std::vector<Integer> abc = d.ids();

  // Insert: undo takes the new ruler out into the record, redo puts the same ruler back.
  d.rl->createParallelRuler(false);
  const TRulerData* inserted = d.rl->getRulerData(3);
  ASSERT_TRUE(d.push(udcnRulerInsert, 3));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.ids(), abc);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.rl->getRulerData(3), inserted);
  EXPECT_EQ(d.rl->activeIndex(), 3);

  // Remove: the record holds the removed ruler; undo reinserts it, active.
  const std::vector<Integer> four = d.ids();
  TUndoObject removed = d.rl->takeOut(1);
  ASSERT_TRUE(removed);
  ASSERT_TRUE(d.um().pushUndo(removed, udcnRulerRemove, 1, four[1], 0, 0, 0, {}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.ids(), four);
  EXPECT_EQ(d.rl->activeIndex(), 1);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.rl->count(), 3);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.ids(), four);

  // Duplicate: the copy goes and comes back.
  ASSERT_TRUE(d.rl->duplicateData(1));
  const std::vector<Integer> five = d.ids();
  ASSERT_TRUE(d.push(udcnRulerDuplicate, 2));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.ids(), four);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.ids(), five);

  // Move 0 -> 3: the record names the new index, the ruler found there and the old index.
  const Integer foundAt3 = d.rl->uniqueID(3);
  ASSERT_TRUE(d.rl->moveData(0, 3));
  const std::vector<Integer> moved = d.ids();
  ASSERT_TRUE(d.um().pushUndo(TUndoObject(), udcnRulerMove, 3, foundAt3, 0, 0, 0, {}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.ids(), five);
  EXPECT_EQ(d.rl->activeIndex(), 0);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.ids(), moved);
  EXPECT_EQ(d.rl->activeIndex(), 3);
}

TEST(RulerUndo, RulersHeldByDiscardedRecordsAreFreed) {
  // Under the leak checker: an undone insert leaves its ruler in the redo list, which the next
  // push empties; a removal's record is dropped when the document goes.
  RulerDoc d;
  d.rl->createParallelRuler(false);
  d.rl->createCircleRuler(kPaper, false);
  ASSERT_TRUE(d.push(udcnRulerInsert, 1));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.rl->count(), 1);
  ASSERT_TRUE(d.push(udcnRulerVisible, 0, 0, 1));
  EXPECT_EQ(d.um().getRedoCnt(), 0);
  d.rl->createRadiantRuler(kPaper, false);
  const Integer id = d.rl->uniqueID(1);
  ASSERT_TRUE(d.um().pushUndo(d.rl->takeOut(1), udcnRulerRemove, 1, id, 0, 0, 0, {}));
}

TEST(RulerUndo, EditsExchangeTheRulersStateWithTheSavedCopy) {
  RulerDoc d;
  d.rl->createParallelRuler(false);
  d.rl->createRadiantRuler(kPaper, false);
  d.rl->createCircleRuler(kPaper, false);
  d.rl->createTwoPointPers(kPaper, false);

  // Parallel: the copy is made before the change.
  auto* par = static_cast<TParallelData*>(d.rl->getRulerData(0));
  par->setAngle(0.5f, false);
  auto parCopy = std::make_unique<TParallelData>(*par);
  par->setAngle(1.25f, false);
  ASSERT_TRUE(
      d.push(udcnRulerParallelEdit, 0, 0, 0, TUndoObject::of<TRulerData>(parCopy.release())));

  // Radiant with its density.
  auto* rad = static_cast<TRadiantData*>(d.rl->getRulerData(1));
  auto radCopy = std::make_unique<TRadiantData>(*rad);
  rad->setRulerPos({40, 30});
  rad->setDens(77);
  ASSERT_TRUE(
      d.push(udcnRulerRadiantEdit, 1, 0, 0, TUndoObject::of<TRulerData>(radCopy.release())));

  // Circle.
  auto* cir = static_cast<TCircleRulerData*>(d.rl->getRulerData(2));
  const Single radiusWas = cir->data().radius.x;
  auto cirCopy = std::make_unique<TCircleRulerData>(*cir);
  cir->changeSize({2, 2});
  const Single radiusNow = cir->data().radius.x;
  ASSERT_NE(radiusNow, radiusWas);
  ASSERT_TRUE(d.push(udcnRulerCircleEdit, 2, 0, 0, TUndoObject::of<TRulerData>(cirCopy.release())));

  // Perspective: a handle moved; the saved copy's handles are inactive after the exchange.
  auto* per = static_cast<TPerspectiveData*>(d.rl->getRulerData(3));
  const TPointF vpWas = per->vanishingPoints()[0].vanishingPoint.pos;
  auto perCopy = std::make_unique<TPerspectiveData>(*per);
  per->movePos({15, -5});
  per->vanishingPoints()[0].vanishingPoint.isActive = true;
  const TPointF vpNow = per->vanishingPoints()[0].vanishingPoint.pos;
  ASSERT_TRUE(d.push(udcnRulerPersEdit, 3, 0, 0, TUndoObject::of<TRulerData>(perCopy.release())));

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.undo()) << i;
  EXPECT_EQ(per->vanishingPoints()[0].vanishingPoint.pos, vpWas);
  EXPECT_EQ(cir->data().radius.x, radiusWas);
  EXPECT_NE(rad->dens(), 77);
  EXPECT_NE(rad->data().pos, (TPointF{40, 30}));
  EXPECT_EQ(par->data().angle, 0.5f);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.redo()) << i;
  EXPECT_EQ(par->data().angle, 1.25f);
  EXPECT_EQ(rad->dens(), 77);
  EXPECT_EQ(rad->data().pos, (TPointF{40, 30}));
  EXPECT_EQ(cir->data().radius.x, radiusNow);
  EXPECT_EQ(per->vanishingPoints()[0].vanishingPoint.pos, vpNow);
  // The edit's active handle came back with the redo only as the state that was saved: the
  // record's copy had its handles cleared.
  EXPECT_FALSE(per->vanishingPoints()[0].vanishingPoint.isActive);
}

TEST(RulerUndo, NameDensityVisibilityAndActivation) {
  RulerDoc d;
  d.rl->createParallelRuler(false);
  d.rl->createRadiantRuler(kPaper, false);
  d.rl->setTitle(0, "新しい");
  ASSERT_TRUE(d.push(udcnRulerName, 0, reinterpret_cast<std::intptr_t>("古い"),
                     reinterpret_cast<std::intptr_t>("新しい")));
  d.rl->setDensity(1, 40);
  ASSERT_TRUE(d.push(udcnRulerDens, 1, 255, 40));
  d.rl->setVisible(1, false);
  ASSERT_TRUE(d.push(udcnRulerVisible, 1, 1, 0));
  // Activation of ruler 0 (the active one was 1), made visible.
  ASSERT_TRUE(d.push(udcnRulerActivate, 0, 1, 0));
  d.rl->setActiveIndex(0);
  d.rl->setVisible(0, true);

  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.rl->activeIndex(), 1);
  EXPECT_FALSE(d.rl->visible(0));
  ASSERT_TRUE(d.undo());
  EXPECT_TRUE(d.rl->visible(1));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.rl->getRulerData(1)->dens(), 255);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.rl->getRulerData(0)->title(), u"古い");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.rl->getRulerData(0)->title(), u"新しい");
  EXPECT_EQ(d.rl->getRulerData(1)->dens(), 40);
  EXPECT_FALSE(d.rl->visible(1));
  EXPECT_TRUE(d.rl->visible(0));
  EXPECT_EQ(d.rl->activeIndex(), 0);
}

TEST(RulerUndo, ARecordThatNoLongerFitsFailsAndEmptiesTheHistory) {
  RulerDoc d;
  d.rl->createParallelRuler(false);
  d.rl->createCircleRuler(kPaper, false);
  // A radiant edit on what is a parallel ruler: the kind does not match.
  auto copy = std::make_unique<TRadiantData>(kPaper, false);
  ASSERT_TRUE(d.push(udcnRulerVisible, 1, 1, 0));
  ASSERT_TRUE(d.push(udcnRulerRadiantEdit, 0, 0, 0, TUndoObject::of<TRulerData>(copy.release())));
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(d.um().getUndoCnt(), 0);
  EXPECT_EQ(d.um().getRedoCnt(), 0);
  // An insert whose ruler was replaced by another one: the id check refuses to take it out.
  d.rl->createParallelRuler(false);
  ASSERT_TRUE(d.push(udcnRulerInsert, 2));
  d.rl->deleteAt(2);
  d.rl->createRadiantRuler(kPaper, false);
  ASSERT_EQ(d.rl->count(), 3);
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(d.rl->count(), 3);
}

TEST(RulerUndo, AWholeListFlipSwapsTheListsBack) {
  RulerDoc d;
  d.rl->createRadiantRuler(kPaper, false);
  auto* rad = static_cast<TRadiantData*>(d.rl->getRulerData(0));
  rad->setRulerPos({30, 40});
  // The command flips the layers and keeps the list it replaced in its record.
  std::unique_ptr<TRulerMngr> flipped = d.rl->FlipHorizontalAll({100, 80}, true);
  ASSERT_NE(flipped, nullptr);
  const TPointF flippedPos = static_cast<TRadiantData*>(flipped->getRulerData(0))->data().pos;
  ASSERT_NE(flippedPos, (TPointF{30, 40}));
  CLayerData* ld = d.paper->getLayer(0);
  applyLayerCmd(ld, udcnCmdFlipLRAll, ld->Image(), wholeLayerBox(ld));
  TUndoObject old = d.paper->replaceRulerList(TUndoObject::of<IRulerList>(flipped.release()));
  ASSERT_TRUE(old);
  ASSERT_TRUE(d.um().pushUndo(old, udcnCmdFlipLRAll, 0, 0, 0, 0, sBox{0, 0, 200, 160}, 0, 0, {}));
  auto posNow = [&] {
    return static_cast<TRadiantData*>(rulerMngrOf(d.paper->__getRulerMngr())->getRulerData(0))
        ->data()
        .pos;
  };
  EXPECT_EQ(posNow(), flippedPos);
  bool ok = false;
  const udUpdateType ut = d.step(false, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(udHas(ut, udutRuler));
  EXPECT_EQ(posNow(), (TPointF{30, 40}));
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(posNow(), flippedPos);
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST(RulerPaste, APastedRulerKeepsItsTitleIsActiveAndUndoes) {
  RulerDoc d;
  d.rl->createParallelRuler(false);
  d.rl->createCircleRuler(kPaper, false);
  const std::vector<Integer> two = d.ids();
  // The clipboard's ruler: a copy of one of the list's with the title it was copied with.
  d.rl->setTitle(0, "clipboard ruler");
  std::unique_ptr<TRulerData> clip = d.rl->getRulerData(0)->clone();
  d.rl->setTitle(0, "first");
  const TRulerData* pasted = clip.get();
  ASSERT_TRUE(d.paper->eventPasteNewRuler(1, TUndoObject::of(clip.release()), true));
  ASSERT_EQ(d.rl->count(), 3);
  EXPECT_EQ(d.rl->getRulerData(1), pasted);
  EXPECT_EQ(pasted->title(), u"clipboard ruler");
  EXPECT_EQ(d.rl->activeIndex(), 1);
  EXPECT_EQ(d.um().getTopUndo()->cmdName, udcnRulerInsert);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.ids(), two);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.rl->getRulerData(1), pasted);
  EXPECT_EQ(d.rl->activeIndex(), 1);

  // Past the end (and a handle that is no ruler) nothing is inserted; the ruler is freed (the
  // leak checker watches).
  const Integer steps = d.um().getUndoCnt();
  EXPECT_FALSE(d.paper->eventPasteNewRuler(
      9, TUndoObject::of<TRulerData>(std::make_unique<TParallelData>(false).release()), true));
  EXPECT_FALSE(d.paper->eventPasteNewRuler(0, TUndoObject::copyOf("x", 1), true));
  EXPECT_EQ(d.rl->count(), 3);
  EXPECT_EQ(d.um().getUndoCnt(), steps);
}

}  // namespace
}  // namespace vg
