// The document's recorded ruler operations over the real ruler list: what each records (a spy
// recorder that also notes the newest undo command at the time of the event, so the order of
// event and undo step shows), what it pushes, what it changes, and undo and redo by identity.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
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

// Runs the document's ruler operations on a real TPaper and checks the event written, the undo
// step pushed and the change made. OpsDoc installs platform hooks whose factory hands the paper an
// OpsSpyRecorder, and the ruler events it receives end in its log method, which appends an OpsCall
// to the list behind opsLog. The newest undo command is read at that moment, so a test can see
// whether an event went out before its undo step. That list is shared by all documents and tests:
// OpsDoc empties it once set up, and a test clears it before the step it measures.
struct OpsCall {
  std::string what;  // "ruler", "rect", "pers", "parallel", "radiant", "circle"
  // The identity stays −1 when the handle holds no ruler. p0 and p1 change their meaning with the
  // kind of event: positions in the list, opacity, spacing, a rectangle corner or a command.
  Integer code = -1, idx = -1, id = -1, p0 = 0, p1 = 0;
  Integer undoTop = -1;  // the newest undo command when the event was written
};

// A local static gives one list for the whole process, built on first use. It outlives each
// OpsDoc, so entries stay until somebody clears them.
std::vector<OpsCall>& opsLog() {
  static std::vector<OpsCall> log;
  return log;
}

// Keeps a reference to the paper and must not outlive it. Events that do not concern rulers are
// accepted and dropped, so they never disturb the counts the tests make.
class OpsSpyRecorder final : public IPaperRecorder {
 public:
  explicit OpsSpyRecorder(TPaper& p) : paper_(p) {}
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}

  void pushEventRuler(Integer idx, const TUndoObject& r, Byte code, Integer p0,
                      Integer p1) override {
    log("ruler", code, idx, r, p0, p1);
  }
  // Of the rectangle only the far corner is kept: the 1000 by 800 sheet shows as p0 = 1000 and p1
  // = 800, an all-zero rectangle as 0 and 0.
  void pushEventRuler(Integer idx, const TUndoObject& r, const TRect& rect, Byte code) override {
    log("rect", code, idx, r, rect.x1, rect.y1);
  }
  // The three perspective overloads share one name in the log. Only this one has a vanishing index
  // to put in idx; the others leave −1. Points and angles are not kept.
  void pushEventRulerPers(const TUndoObject& r, Byte code, Integer vi, Integer cmd,
                          TPointF) override {
    log("pers", code, vi, r, cmd, 0);
  }
  void pushEventRulerPers(const TUndoObject& r, Byte code, Integer cmd, const TPointF*) override {
    log("pers", code, -1, r, cmd, 0);
  }
  void pushEventRulerPers(const TUndoObject& r, Byte code, Integer cmd, Single) override {
    log("pers", code, -1, r, cmd, 0);
  }
  void pushEventRulerParallel(const TUndoObject& r, Byte code, Single, Cardinal, Byte opacity,
                              Word space, Byte way) override {
    // Code 37 is the change of snap way, so p1 holds the way for it and the spacing for the other
    // codes.
    log("parallel", code, -1, r, opacity, code == 37 ? way : space);
  }
  void pushEventRulerRadiant(const TUndoObject& r, Byte code, TPointF, Cardinal, Byte opacity,
                             Word space) override {
    log("radiant", code, -1, r, opacity, space);
  }
  void pushEventRulerMoveCircle(const TUndoObject& r, Byte code, Integer cmd, TPointF) override {
    log("circle", code, -1, r, cmd, 0);
  }
  void pushEventRulerOptCircle(const TUndoObject& r, Byte code, Single, const sFSize&) override {
    log("circle", code, -1, r, 0, 0);
  }
  void pushEventRulerOptCircle2(const TUndoObject& r, Byte code, Cardinal dc,
                                const sFSize&) override {
    // The opacity sits in the top byte: for 0x42112233 the shift leaves 0x42.
    log("circle", code, -1, r, Integer(dc >> 24), 0);
  }

 private:
  void log(const char* what, Integer code, Integer idx, const TUndoObject& r, Integer p0,
           Integer p1) {
    // Filled by position, so this list must follow the order of the fields in OpsCall. The last −1
    // stands until an undo step is found.
    OpsCall c{what, code, idx, -1, p0, p1, -1};
    if (const TRulerData* d = r.as<TRulerData>()) c.id = d->uniqueID();
    // The undo manager is asked for at each event and may be absent or empty; undoTop then stays
    // −1.
    if (CUndoMngrEx* um = paper_.getUndoMngr(); um != nullptr && um->getTopUndo() != nullptr)
      c.undoTop = um->getTopUndo()->cmdName;
    opsLog().push_back(c);
  }
  TPaper& paper_;
};

struct OpsSettings final : IPaperSettings {
  // Undo depth handed to the paper; the last test sets it to 0 to run without undo.
  Integer depth = 30;
  Integer undoMax() const override { return depth; }
  bool titleFullpath() const override { return false; }
};

// A document with the ruler library and the spy recorder.
struct OpsDoc {
  // Saved by its initializer, before the constructor body installs anything, so the destructor can
  // put back what was there.
  platform::Hooks oldHooks = platform::hooks();
  // The paper receives a pointer to this, so it is declared before the paper and destroyed after
  // it.
  OpsSettings settings;
  std::unique_ptr<TPaper> paper;
  // Points into the list owned by the paper and is valid only while the paper lives.
  TRulerMngr* rl = nullptr;

  explicit OpsDoc(Integer undoDepth = 30) {
    // The depth, the list factory and the hooks are all set before the paper is built, so it finds
    // them from the start.
    settings.depth = undoDepth;
    installRulerListFactory();
    platform::Hooks h = platform::hooks();
    h.showWarning = [](std::u16string_view) {};
    h.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<OpsSpyRecorder>(p);
    };
    platform::installHooks(h);
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, &settings);
    EXPECT_TRUE(paper->startPaintMode());
    paper->eventEditCreate("rulers", paper->FlowImage(), 1000, 800, 72, false, false);
    rl = rulerMngrOf(paper->__getRulerMngr());
    // Drops what the set-up wrote and what earlier tests left, so each document starts with an
    // empty log.
    opsLog().clear();
  }
  ~OpsDoc() {
    // The paper and its recorder go first, while the hooks they were created under are still
    // installed.
    paper.reset();
    platform::installHooks(oldHooks);
  }
  CUndoData* top() const { return paper->getUndoMngr()->getTopUndo(); }
  // Gives −1 on an empty undo stack, so "nothing was pushed" can be tested like any command.
  Integer topCmd() const { return top() != nullptr ? Integer(top()->cmdName) : -1; }
  // Takes one undo or redo step on the active layer and returns whether it succeeded. The changed
  // rectangle and the update type are not needed here and are dropped.
  bool step(bool redo) {
    Integer idx = paper->ActiveLayer();
    TRect r{};
    udUpdateType ut = 0;
    return redo ? paper->eventLayerRedo(paper->FlowImage(), idx, r, ut)
                : paper->eventLayerUndo(paper->FlowImage(), idx, r, ut);
  }
  // Lists the rulers by identity in their order. A duplicate carries the identity of its source,
  // so one number may appear twice.
  std::vector<Integer> ids() const {
    std::vector<Integer> v;
    for (Integer i = 0; i < rl->count(); ++i) v.push_back(rl->uniqueID(i));
    return v;
  }
};

constexpr TRect kOpsPaper{0, 0, 1000, 800};

TEST(RulerOperations, InitialRulersAndAccessors) {
  for (Word version : {Word(0), Word(1)}) {
    OpsDoc d;
    d.paper->setInitialtRuler(version);
    // Version 1 adds the circle ruler at index 2, which moves the perspective rulers up by one.
    const Integer n = version == 0 ? 5 : 6;
    ASSERT_EQ(d.paper->getRulerCount(), n);
    EXPECT_EQ(d.paper->getActiveRulerIndex(), n - 1);
    EXPECT_EQ(d.paper->getActiveRulerData()->rulerType(), typeRulerPersThree);
    EXPECT_EQ(d.paper->getActiveRulerData()->title(), u"3点透視");
    EXPECT_EQ(d.paper->getRulerData(0)->title(), u"平行線");
    EXPECT_EQ(d.paper->getRulerData(1)->title(), u"放射線");
    EXPECT_EQ(d.paper->getRulerData(2)->rulerType(),
              version == 0 ? typeRulerPersOne : typeRulerCircle);
    for (Integer i = 0; i < n; ++i) EXPECT_FALSE(d.paper->getRulerData(i)->visible());
    EXPECT_EQ(d.paper->getRulerData(n), nullptr);
    EXPECT_EQ(d.paper->getRulerData(-1), nullptr);
    EXPECT_TRUE(opsLog().empty());
    // Setting up the initial rulers is neither recorded nor undoable.
    EXPECT_EQ(d.topCmd(), -1);
    d.paper->setSelectRulerIndex(1);
    EXPECT_EQ(d.paper->getSelectRulerIndex(), 1);
    d.paper->deleteInitialtRuler();
    EXPECT_EQ(d.paper->getRulerCount(), 0);
  }
}

TEST(RulerOperations, ActivateMoveDuplicateRemove) {
  OpsDoc d;
  d.paper->setInitialtRuler(1);
  // Activating as it is: refused, unrecorded; with the other visibility: event 4, undo 134.
  EXPECT_FALSE(d.paper->eventRulerActivate(5, false, true));
  EXPECT_TRUE(opsLog().empty());
  ASSERT_TRUE(d.paper->eventRulerActivate(5, true, true));
  ASSERT_EQ(opsLog().size(), 1u);
  EXPECT_EQ(opsLog()[0].code, 4);
  EXPECT_EQ(opsLog()[0].p0, 1);
  EXPECT_EQ(d.topCmd(), udcnRulerActivate);
  EXPECT_TRUE(d.paper->getRulerData(5)->visible());
  ASSERT_TRUE(d.step(false));
  EXPECT_FALSE(d.paper->getRulerData(5)->visible());

  // Move (2, 0) on A, B, C.
  d.paper->deleteInitialtRuler();
  // Each new ruler lands right after the active one and becomes active, so three in a row stand in
  // the order of creation.
  for (Integer k = 0; k < 3; ++k) ASSERT_TRUE(d.paper->eventCreateParallelRuler(false));
  const std::vector<Integer> abc = d.ids();
  opsLog().clear();
  ASSERT_TRUE(d.paper->eventRulerMove(2, 0, true));
  EXPECT_EQ(d.ids(), (std::vector<Integer>{abc[2], abc[0], abc[1]}));
  EXPECT_EQ(d.paper->getActiveRulerIndex(), 0);
  ASSERT_EQ(d.topCmd(), udcnRulerMove);
  EXPECT_EQ(d.top()->dataVal0.all, 0);
  // The identity kept is that of A, which stood at the destination before the move, not that of
  // the moved ruler C. The event below carries the same one.
  EXPECT_EQ(d.top()->dataVal1.all, abc[0]);
  EXPECT_EQ(d.top()->dataVal2.all, 2);
  ASSERT_EQ(opsLog().size(), 1u);
  EXPECT_EQ(opsLog()[0].code, 3);
  EXPECT_EQ(opsLog()[0].id, abc[0]);
  // The source first, then the destination, as the replay reads them.
  EXPECT_EQ(opsLog()[0].p0, 2);
  EXPECT_EQ(opsLog()[0].p1, 0);
  ASSERT_TRUE(d.step(false));
  EXPECT_EQ(d.ids(), abc);
  ASSERT_TRUE(d.step(true));
  EXPECT_EQ(d.ids(), (std::vector<Integer>{abc[2], abc[0], abc[1]}));

  // Duplicate: the copy's index and the source's identity, recorded after the change.
  opsLog().clear();
  ASSERT_TRUE(d.paper->eventRulerDuplicate(1, true));
  ASSERT_EQ(d.topCmd(), udcnRulerDuplicate);
  // The copy goes right after its source: ruler 1 is duplicated, so the copy is at 2 and becomes
  // active.
  EXPECT_EQ(d.top()->dataVal0.all, 2);
  EXPECT_EQ(d.top()->dataVal1.all, abc[0]);
  EXPECT_EQ(d.paper->getActiveRulerIndex(), 2);
  ASSERT_EQ(opsLog().size(), 1u);
  EXPECT_EQ(opsLog()[0].code, 1);
  EXPECT_EQ(opsLog()[0].id, abc[0]);
  EXPECT_EQ(opsLog()[0].undoTop, udcnRulerMove);  // the event went first
  ASSERT_TRUE(d.step(false));
  EXPECT_EQ(d.ids().size(), 3u);

  // Remove 1 with 2 active: event, undo and removal all take ruler 1.
  const std::vector<Integer> before = d.ids();
  // Activated without recording, so neither the log nor the undo stack gains an entry. Ruler 2 is
  // active so that mixing up the active and the given index would show below.
  d.paper->eventRulerActivate(2, true, false);
  opsLog().clear();
  ASSERT_TRUE(d.paper->eventRulerRemove(1, true));
  ASSERT_EQ(opsLog().size(), 1u);
  EXPECT_EQ(opsLog()[0].code, 2);
  EXPECT_EQ(opsLog()[0].idx, 1);
  EXPECT_EQ(opsLog()[0].id, before[1]);
  EXPECT_EQ(d.ids(), (std::vector<Integer>{before[0], before[2]}));
  // Undo brings back the same ruler at its old place, not a new one with a new identity.
  ASSERT_TRUE(d.step(false));
  EXPECT_EQ(d.ids(), before);
  // Without the flag the ruler is freed and nothing recorded.
  opsLog().clear();
  ASSERT_TRUE(d.paper->eventRulerRemove(0, false));
  EXPECT_TRUE(opsLog().empty());
  EXPECT_EQ(d.paper->getRulerCount(), 2);
}

TEST(RulerOperations, NamesOpacityVisibilityAndNewRulers) {
  OpsDoc d;
  ASSERT_TRUE(d.paper->eventCreateOnePointPers(kOpsPaper, true));
  ASSERT_EQ(opsLog().size(), 1u);
  EXPECT_EQ(opsLog()[0].what, "rect");
  EXPECT_EQ(opsLog()[0].code, 0);
  EXPECT_EQ(opsLog()[0].p0, 1000);
  EXPECT_EQ(d.topCmd(), udcnRulerInsert);
  EXPECT_TRUE(d.paper->getActiveRulerData()->visible());
  ASSERT_TRUE(d.paper->eventCreateParallelRuler(true));
  EXPECT_EQ(opsLog()[1].p0, 0);  // an all-zero rectangle
  // Fast add: kinds 1..6 only.
  EXPECT_FALSE(d.paper->eventRulerAddFast(0, u"x", 0, 100, kOpsPaper, true));
  EXPECT_FALSE(d.paper->eventRulerAddFast(0, u"x", 7, 100, kOpsPaper, true));
  // The two refused kinds left nothing behind: these are still the two rulers made above.
  EXPECT_EQ(d.paper->getRulerCount(), 2);
  ASSERT_TRUE(d.paper->eventRulerAddFast(0, u"guide", typeRulerCircle, 77, kOpsPaper, true));
  const TRulerData* added = d.paper->getActiveRulerData();
  EXPECT_EQ(added->title(), u"guide");
  EXPECT_EQ(added->dens(), 77);
  EXPECT_EQ(opsLog().back().code, 9);
  // Rename: the new title goes with the event; undo and redo swap the titles.
  opsLog().clear();
  // Copied by value, because the rename below replaces the title inside the ruler.
  const std::u16string old = d.paper->getRulerData(0)->title();
  ASSERT_TRUE(d.paper->eventRulerChangeName(0, u"床", true));
  EXPECT_EQ(d.topCmd(), udcnRulerName);
  ASSERT_TRUE(d.step(false));
  EXPECT_EQ(d.paper->getRulerData(0)->title(), old);
  ASSERT_TRUE(d.step(true));
  EXPECT_EQ(d.paper->getRulerData(0)->title(), u"床");
  // Opacity: event before undo; visibility: after the change.
  ASSERT_TRUE(d.paper->eventRulerChangeDens(0, 40, true));
  EXPECT_EQ(opsLog().back().p0, 40);
  // The newest undo command is still the rename, so the opacity event went out before its own step
  // was pushed.
  EXPECT_EQ(opsLog().back().undoTop, udcnRulerName);
  EXPECT_EQ(d.topCmd(), udcnRulerDens);
  ASSERT_TRUE(d.step(false));
  // 153 is the opacity a new ruler starts with. It also shows that ruler 0 is not the guide added
  // above with 77.
  EXPECT_EQ(d.paper->getRulerData(0)->dens(), 153);
  d.paper->eventRulerVisible(0, false, true);
  EXPECT_EQ(opsLog().back().code, 7);
  EXPECT_EQ(d.topCmd(), udcnRulerVisible);
  ASSERT_TRUE(d.step(false));
  EXPECT_TRUE(d.paper->getRulerData(0)->visible());
  // An index equal to the count addresses nothing.
  const Integer n = d.paper->getRulerCount();
  opsLog().clear();
  EXPECT_FALSE(d.paper->eventRulerActivate(n, true, true));
  EXPECT_FALSE(d.paper->eventRulerMove(0, n, true));
  EXPECT_FALSE(d.paper->eventRulerDuplicate(n, true));
  EXPECT_FALSE(d.paper->eventRulerRemove(n, true));
  EXPECT_FALSE(d.paper->eventRulerChangeName(n, u"x", true));
  EXPECT_FALSE(d.paper->eventRulerChangeDens(n, 1, true));
  EXPECT_FALSE(d.paper->eventPersMove(n, 0, pecVanishing, {1, 1}, true));
  EXPECT_FALSE(d.paper->eventParallelRulerEdit(n, 1, true));
  EXPECT_FALSE(d.paper->eventRadiantRulerMove(n, {1, 1}, true));
  EXPECT_FALSE(d.paper->eventCircleRulerEditOpt(n, 0, {5, 5}, true));
  // A refused operation leaves no event either, so a replay never meets an index that named
  // nothing.
  EXPECT_TRUE(opsLog().empty());
  EXPECT_EQ(d.paper->getRulerCount(), n);
}

TEST(RulerOperations, PerspectiveEditsRecordUndoAndReplay) {
  OpsDoc d;
  ASSERT_TRUE(d.paper->eventCreateTwoPointPers(kOpsPaper, false));
  auto* r = dynamic_cast<TPerspectiveData*>(d.paper->getActiveRulerData());
  ASSERT_NE(r, nullptr);
  // A copy by value: the ruler behind r changes with each edit, undo and redo below.
  const TPerspectiveData original = *r;
  // The window's drag: prepared, recorded, then committed by the window.
  r->prepareMovePoint();
  ASSERT_TRUE(d.paper->eventPersMove(0, -1, pecEyeMove, {520, 430}, true));
  r->completeMovePoint();
  EXPECT_EQ(r->eyeLevel().movePoint.pos.x, 520);
  ASSERT_EQ(opsLog().size(), 1u);
  EXPECT_EQ(opsLog()[0].code, 16);
  EXPECT_EQ(opsLog()[0].p0, pecEyeMove);
  EXPECT_EQ(d.topCmd(), udcnRulerPersEdit);
  ASSERT_TRUE(d.step(false));
  // The same pointer is read after undo and redo, since both change the state of the ruler in
  // place.
  EXPECT_EQ(r->eyeLevel().movePoint.pos.x, original.eyeLevel().movePoint.pos.x);
  ASSERT_TRUE(d.step(true));
  EXPECT_EQ(r->eyeLevel().movePoint.pos.x, 520);
  // A replayed move prepares and commits itself; the same move recorded gives the same ruler.
  OpsDoc e;
  // Two documents are alive at once and share one log. Building the second emptied it, and locals
  // are destroyed in reverse order, so the hooks are restored in reverse order too.
  ASSERT_TRUE(e.paper->eventCreateTwoPointPers(kOpsPaper, false));
  ASSERT_TRUE(e.paper->eventPersMove(0, -1, pecEyeMove, {520, 430}, false));
  auto* q = dynamic_cast<TPerspectiveData*>(e.paper->getActiveRulerData());
  // Exact equality: both ways of making the move must run the same arithmetic, or a replay would
  // drift from the original.
  EXPECT_EQ(q->gridPoint().floorPoint3.pos.x, r->gridPoint().floorPoint3.pos.x);
  EXPECT_TRUE(opsLog().empty());
  // Command 0, a vanishing index naming no point, commands of the other family, non-finite
  // values: refused, unchanged, unrecorded.
  const TPointF corners[4] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  const TPointF nanCorners[4] = {{1, 1}, {std::nanf(""), 2}, {3, 3}, {4, 4}};
  const Single inf = std::numeric_limits<Single>::infinity();
  // Kept by value, to show after the refusals that eye level and floor are where they were.
  const TPerspectiveData kept = *q;
  EXPECT_FALSE(e.paper->eventPersMove(0, -1, pecNone, {1, 1}, true));
  // A two-point ruler has the vanishing indices 0 and 1, so 2 is the first one past the end.
  EXPECT_FALSE(e.paper->eventPersMove(0, 2, pecVanishing, {1, 1}, true));
  EXPECT_FALSE(e.paper->eventPersMove(0, -1, pecLine1Move, {1, 1}, true));
  EXPECT_FALSE(e.paper->eventPersMove(0, -1, pecFloor1, {1, 1}, true));
  EXPECT_FALSE(e.paper->eventPersMove(0, -1, 26, {1, 1}, true));
  EXPECT_FALSE(e.paper->eventPersMove(0, -1, pecEyeMove, {std::nanf(""), 1}, true));
  EXPECT_FALSE(e.paper->eventPersMove(0, -1, pecEyeMove, {1, inf}, true));
  EXPECT_FALSE(e.paper->eventPersMoveFloor(0, pecLine1Move, corners, true));
  // One bad coordinate in one of the four corners refuses the whole move; the other corners are
  // not applied.
  EXPECT_FALSE(e.paper->eventPersMoveFloor(0, pecFloor1, nanCorners, true));
  EXPECT_FALSE(e.paper->eventPersRot(0, *q, inf, true));
  EXPECT_TRUE(opsLog().empty());
  EXPECT_EQ(e.topCmd(), -1);
  EXPECT_EQ(q->eyeLevel().movePoint.pos.x, kept.eyeLevel().movePoint.pos.x);
  EXPECT_EQ(q->gridPoint().floorPoint2.pos.y, kept.gridPoint().floorPoint2.pos.y);
  // One point: a vanishing index of 1 names nothing.
  ASSERT_TRUE(e.paper->eventCreateOnePointPers(kOpsPaper, false));
  // The one-point ruler was created after the two-point one and so has index 1. Its only vanishing
  // index is 0.
  EXPECT_FALSE(e.paper->eventPersMove(1, 1, pecVanishing, {1, 1}, false));
  EXPECT_TRUE(e.paper->eventPersMove(1, 0, pecVanishing, {400, 80}, false));
  // The eye-level turn and the option change push copies of the ruler.
  ASSERT_TRUE(d.paper->eventPersRot(0, *r, 0.25f, false));
  EXPECT_EQ(r->eyeLevel().angle, 0.25f);
  // setLineOpacityAll writes the temporary colours, so these are refreshed first; the option event
  // then makes them the stored ones.
  r->prepareMovePoint();
  r->setLineOpacityAll(10);
  ASSERT_TRUE(d.paper->eventRulerChangeOption(0, *r, true));
  EXPECT_EQ(opsLog().back().code, 19);
  EXPECT_EQ(d.topCmd(), udcnRulerOption);
  EXPECT_EQ(r->eyeLevel().color >> 24, 10u);
  ASSERT_TRUE(d.step(false));
  // Back to full opacity: the undo step held the stored ruler from before the option change.
  EXPECT_EQ(r->eyeLevel().color >> 24, 0xFFu);
}

TEST(RulerOperations, OtherKindsEditsInTheirOrder) {
  OpsDoc d;
  ASSERT_TRUE(d.paper->eventCreateParallelRuler(false));
  ASSERT_TRUE(d.paper->eventCreateRadiantRuler(kOpsPaper, false));
  ASSERT_TRUE(d.paper->eventCreateCircleRuler(kOpsPaper, false));
  // Each pointer is taken once and used through the edits and undo steps below, which change the
  // rulers in place.
  auto* par = dynamic_cast<TParallelData*>(d.paper->getRulerData(0));
  auto* rad = dynamic_cast<TRadiantData*>(d.paper->getRulerData(1));
  auto* cir = dynamic_cast<TCircleRulerData*>(d.paper->getRulerData(2));
  ASSERT_TRUE(par != nullptr && rad != nullptr && cir != nullptr);
  // Kind checks: an edit of one kind on a ruler of another is refused.
  EXPECT_FALSE(d.paper->eventParallelRulerEdit(1, 0.5f, true));
  EXPECT_FALSE(d.paper->eventRadiantRulerMove(0, {1, 1}, true));
  EXPECT_FALSE(d.paper->eventCircleRulerEditMove(0, cmdCenter, {1, 1}, true));
  // Parallel: the stored angle again is refused; a new one recorded before its undo step.
  EXPECT_FALSE(d.paper->eventParallelRulerEdit(0, par->data().angle, true));
  EXPECT_TRUE(opsLog().empty());
  ASSERT_TRUE(d.paper->eventParallelRulerEdit(0, 0.5f, true));
  // The rulers were created without recording, so −1 shows that the event went out before the
  // first undo step existed.
  EXPECT_EQ(opsLog().back().undoTop, -1);
  EXPECT_EQ(d.topCmd(), udcnRulerParallelEdit);
  // Options: undo step first, the event carries the edited opacity.
  par->prepareRot();
  par->setTmpDens(90);
  // Opacity and spacing are set on the temporary data; the option event carries them over to the
  // stored ones, as the checks of 70 and 90 show.
  par->setSpace(70, true);
  ASSERT_TRUE(d.paper->eventRulerChangeOption(0, *par, true));
  EXPECT_EQ(opsLog().back().code, 34);
  EXPECT_EQ(opsLog().back().undoTop, udcnRulerParallelEdit);
  EXPECT_EQ(opsLog().back().p0, 90);
  EXPECT_EQ(opsLog().back().p1, 70);
  EXPECT_EQ(par->data().space, 70);
  EXPECT_EQ(par->dens(), 90);
  ASSERT_TRUE(d.step(false));
  // 50 is the spacing the ruler was created with; the angle edit before it is a separate undo
  // step.
  EXPECT_EQ(par->data().space, 50);
  ASSERT_TRUE(d.paper->eventParallelChangeSnapWay(0, proWay3, true));
  EXPECT_EQ(opsLog().back().p1, proWay3);
  EXPECT_EQ(par->data().snapWay, proWay3);
  // The raw value 3 names no snap way and is refused.
  EXPECT_FALSE(d.paper->eventParallelChangeSnapWay(0, 3, true));
  // Radiant.
  ASSERT_TRUE(d.paper->eventRadiantRulerMove(1, {12, 34}, true));
  EXPECT_EQ(rad->data().pos.x, 12);
  EXPECT_EQ(d.topCmd(), udcnRulerRadiantEdit);
  ASSERT_TRUE(d.step(false));
  EXPECT_NE(rad->data().pos.x, 12);
  ASSERT_TRUE(d.paper->eventRadiantChangeOption(1, 0xFF112233u, 60, 15, true));
  EXPECT_EQ(rad->data().space, 15);
  EXPECT_EQ(rad->dens(), 60);
  // Circle: the option event packs the opacity over the colour.
  ASSERT_TRUE(d.paper->eventCircleRulerChangeOption(2, 0xFF112233u, 0x42, {40, 30}, true));
  EXPECT_EQ(opsLog().back().code, 40);
  // The opacity is passed as 0x42 beside a colour whose top byte is 0xFF; the event shows 0x42, so
  // the given opacity replaces that byte.
  EXPECT_EQ(opsLog().back().p0, 0x42);
  EXPECT_EQ(cir->data().radius, (sFSize{40, 30}));
  EXPECT_EQ(cir->dens(), 0x42);
  ASSERT_TRUE(d.step(false));
  EXPECT_NE(cir->data().radius, (sFSize{40, 30}));
  ASSERT_TRUE(d.paper->eventCircleRulerEditOpt(2, 0.5f, {20, 10}, false));
  EXPECT_EQ(cir->data().angle, 0.5f);
  const TPointF centre = cir->data().ctrlCenter.pos;
  ASSERT_TRUE(d.paper->eventCircleRulerEditMove(2, cmdCenter, {5, 6}, false));
  // For the circle the value is an offset, unlike the radiant ruler above: 5 is added to the old
  // centre.
  EXPECT_EQ(cir->data().ctrlCenter.pos.x, centre.x + 5);
  // Refused with recording off as well, so a replayed event cannot put a non-finite angle into the
  // ruler.
  EXPECT_FALSE(d.paper->eventCircleRulerEditOpt(2, std::nanf(""), {20, 10}, false));
}

// Without undo the removed ruler and every edit's copy are freed (the sanitizer build checks
// for leaks).
TEST(RulerOperations, WithoutUndoNothingIsLeft) {
  OpsDoc d(0);
  d.paper->setInitialtRuler(1);
  // Returns true even though no undo step can hold the ruler: the removal itself succeeded.
  EXPECT_TRUE(d.paper->eventRulerRemove(0, true));
  EXPECT_EQ(d.topCmd(), -1);
  // With the parallel ruler gone the others move down by one: radiant 0, circle 1 and the three
  // perspective rulers 2 to 4.
  auto* pers = dynamic_cast<TPerspectiveData*>(d.paper->getRulerData(4));
  ASSERT_NE(pers, nullptr);
  // A recorded move expects a prepared ruler, here as in the window's drag.
  pers->prepareMovePoint();
  EXPECT_TRUE(d.paper->eventPersMove(4, -1, pecEyeMove, {100, 100}, true));
  EXPECT_TRUE(d.paper->eventPersRot(4, *pers, 0.1f, true));
  EXPECT_TRUE(d.paper->eventPersChangeOption(4, *pers, true));
  EXPECT_TRUE(d.paper->eventRadiantChangeOption(0, 0, 1, 2, true));
  EXPECT_TRUE(d.paper->eventCircleRulerEditOpt(1, 0.2f, {3, 4}, true));
  // Still empty after the whole run of edits: with depth 0 no step is kept.
  EXPECT_EQ(d.topCmd(), -1);
}

}  // namespace
}  // namespace vg
