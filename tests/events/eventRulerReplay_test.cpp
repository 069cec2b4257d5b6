// Ruler operations recorded live through the real recorder, saved as an event file and replayed
// into a fresh document: after every recorded event the replayed ruler list equals the live one
// (count, active ruler, and every ruler's kind, title, density, visibility and document record).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eventReplayFixture.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/rulerMngr.h"
#include "rulers/rulerRecords.h"

namespace vg::test {
namespace {

// One snapshot of a document's ruler list, taken of the live document and of the replayed one. The
// defaulted comparisons cover the members as declared, so a field added here joins the check
// without further code.
struct RulerListState {
  struct Ruler {
    Integer kind;
    std::u16string title;
    Byte dens;
    bool visible;
    std::vector<Byte> record;
    bool operator==(const Ruler&) const = default;
  };
  std::vector<Ruler> rulers;
  Integer active;

  // Reads through the installed ruler operations, so a RulerLibrary must be alive when a snapshot
  // is taken. The active index comes from the paper itself, the other values from the event info
  // that the hook fills in.
  explicit RulerListState(TPaper& p) : active(p.getActiveRulerIndex()) {
    const IRulerOperations* ops = platform::hooks().rulerOperations;
    for (Integer i = 0; i < p.getRulerCount(); ++i) {
      SRulerEventInfo info;
      ops->rulerEventInfo(TUndoObject::of<TRulerData>(p.getRulerData(i)), info);
      rulers.push_back({info.kind, info.title, info.dens, info.visible, info.record});
    }
  }
  bool operator==(const RulerListState&) const = default;
};

// Meant for two snapshots already found unequal: once the counts and the single rulers match, only
// the active index is left to differ, so the last line names it without comparing it.
std::string rulerListDiff(const RulerListState& a, const RulerListState& b) {
  if (a.rulers.size() != b.rulers.size())
    return "ruler count " + std::to_string(a.rulers.size()) + " vs " +
           std::to_string(b.rulers.size());
  for (std::size_t i = 0; i < a.rulers.size(); ++i)
    if (!(a.rulers[i] == b.rulers[i])) return "ruler " + std::to_string(i);
  return "active ruler";
}

// The ruler list and operations of the ruler library for the life of the object.
struct RulerLibrary {
  // installRulerListFactory changes the installed hooks, not h. So h is installed for a moment and
  // read back with the ruler entries added, and then the former table is restored, which leaves
  // the installing for the life of the object to ScopedHooks.
  ScopedHooks hooks{[](platform::Hooks& h) {
    const platform::Hooks saved = platform::hooks();
    platform::installHooks(h);
    installRulerListFactory();
    h = platform::hooks();
    platform::installHooks(saved);
  }};
};

// Looked up when a step runs, not when the list of steps is built, so the index fits the ruler
// that the steps before have left active.
Integer activeRuler(ReplayDoc& d) { return d.paper->getActiveRulerIndex(); }

TEST(EventRulerRoundTrip, RulerOperationsReplayStepByStep) {
  RulerLibrary library;
  const TRect rect{0, 0, 64, 48};
  // The order of the steps matters: a creation is expected to leave its ruler active, and the
  // edits after it go to that ruler. With "circle move" placed behind the radiant creation, for
  // instance, its cast would give null and the step would fail.
  recordAndReplaySteps<RulerListState>(
      {
          {"parallel", [](ReplayDoc& d) { return d.paper->eventCreateParallelRuler(true); }},
          {"rename",
           [](ReplayDoc& d) {
             return d.paper->eventRulerChangeName(activeRuler(d), u"平行", true);
           }},
          {"density",
           [](ReplayDoc& d) { return d.paper->eventRulerChangeDens(activeRuler(d), 120, true); }},
          {"parallel turn",
           [](ReplayDoc& d) { return d.paper->eventParallelRulerEdit(activeRuler(d), 30, true); }},
          {"parallel options",
           [](ReplayDoc& d) {
             return d.paper->eventParallelChangeOption(activeRuler(d), 0xFF112233u, 99, 12, true);
           }},
          {"parallel snap",
           [](ReplayDoc& d) {
             return d.paper->eventParallelChangeSnapWay(activeRuler(d), 1, true);
           }},
          {"circle", [=](ReplayDoc& d) { return d.paper->eventCreateCircleRuler(rect, true); }},
          // A recorded edit follows the window's preparation of the drag.
          {"circle move",
           [](ReplayDoc& d) {
             auto* r = dynamic_cast<TCircleRulerData*>(d.paper->getActiveRulerData());
             // A wrong kind of active ruler fails the step instead of calling through a null
             // pointer.
             if (r == nullptr) return false;
             r->prepareEdit();
             // The command set here is the same 1 that the event gets as its second argument.
             r->setEditCommand(TCircleRulerEditCommand(1));
             return d.paper->eventCircleRulerEditMove(activeRuler(d), 1, {3, 2}, true);
           }},
          {"circle options",
           [](ReplayDoc& d) {
             auto* r = dynamic_cast<TCircleRulerData*>(d.paper->getActiveRulerData());
             if (r == nullptr) return false;
             r->prepareEdit();
             return d.paper->eventCircleRulerEditOpt(activeRuler(d), 15, sFSize{20, 10}, true);
           }},
          {"circle colour",
           [](ReplayDoc& d) {
             return d.paper->eventCircleRulerChangeOption(activeRuler(d), 0x00445566u, 128,
                                                          sFSize{30, 12}, true);
           }},
          {"radiant", [=](ReplayDoc& d) { return d.paper->eventCreateRadiantRuler(rect, true); }},
          {"radiant move",
           [](ReplayDoc& d) {
             return d.paper->eventRadiantRulerMove(activeRuler(d), {9, 7}, true);
           }},
          {"radiant options",
           [](ReplayDoc& d) {
             return d.paper->eventRadiantChangeOption(activeRuler(d), 0xFF00FF00u, 50, 8, true);
           }},
          {"one point", [=](ReplayDoc& d) { return d.paper->eventCreateOnePointPers(rect, true); }},
          {"eye level",
           [](ReplayDoc& d) {
             auto* r = dynamic_cast<TPerspectiveData*>(d.paper->getActiveRulerData());
             if (r == nullptr) return false;
             r->prepareMovePoint();
             // The result is kept so that completeMovePoint runs after the move whether it
             // succeeded or not.
             const bool moved =
                 d.paper->eventPersMove(activeRuler(d), 0, pecEyeMove, {20, 15}, true);
             r->completeMovePoint();
             return moved;
           }},
          {"pers options",
           [](ReplayDoc& d) {
             auto* r = dynamic_cast<TPerspectiveData*>(d.paper->getActiveRulerData());
             if (r == nullptr) return false;
             r->prepareMovePoint();
             // The changes go into the values being edited, and the event then takes the whole
             // ruler as the carrier of its options.
             r->tmpEyeLevel().color = 0xFF123456u;
             r->tmpGridPoint().wall1Visible = false;
             return d.paper->eventPersChangeOption(activeRuler(d), *r, true);
           }},
          {"duplicate", [](ReplayDoc& d) { return d.paper->eventRulerDuplicate(0, true); }},
          {"restack", [](ReplayDoc& d) { return d.paper->eventRulerMove(0, 2, true); }},
          {"hide",
           [](ReplayDoc& d) {
             // The result of this call does not decide the step; the visible flag in the compared
             // snapshots shows whether the replay did the same.
             d.paper->eventRulerVisible(1, false, true);
             return true;
           }},
          {"activate", [](ReplayDoc& d) { return d.paper->eventRulerActivate(0, true, true); }},
          {"paste",
           [](ReplayDoc& d) {
             std::unique_ptr<TRulerData> copy = d.paper->getRulerData(0)->clone();
             copy->setTitle(u"copy");
             // release ends the ownership of copy, so the clone is not deleted when the lambda
             // returns while the paper may still hold it.
             return d.paper->eventPasteNewRuler(1, TUndoObject::of<TRulerData>(copy.release()),
                                                true);
           }},
          {"remove", [](ReplayDoc& d) { return d.paper->eventRulerRemove(2, true); }},
      },
      64, 48, "rulers.zv6", rulerListDiff,
      [](ReplayDoc& live) {
        // The initial rulers a replayed creation makes (the recorded ruler version 1).
        if (live.paper->getRulerCount() == 0) live.paper->setInitialtRuler(1);
      },
      false);
}

TEST(EventRulerRoundTrip, OnePointOptionsCarryOnlyTheFirstPoint) {
  RulerLibrary library;
  EventHooks hooks;
  ReplayDoc d(64, 48);
  ASSERT_TRUE(d.paper->eventCreateOnePointPers(TRect{0, 0, 64, 48}, true));
  auto* r = dynamic_cast<TPerspectiveData*>(d.paper->getActiveRulerData());
  ASSERT_NE(r, nullptr);
  // Comes before the info is taken, because the colour is compared with tmpVanishings, the values
  // being edited.
  r->prepareMovePoint();
  SRulerEventInfo info;
  ASSERT_TRUE(
      platform::hooks().rulerOperations->rulerEventInfo(TUndoObject::of<TRulerData>(r), info));
  Cardinal c1;
  std::memcpy(&c1, info.persOptions + 4, 4);
  EXPECT_EQ(c1, r->tmpVanishings()[0].persLine1.color);
  // The colour of the first point fills bytes 4 to 7. The eight bytes behind it, room for two more
  // such values, stay zero.
  for (std::size_t at = 8; at < 16; ++at) EXPECT_EQ(info.persOptions[at], 0) << at;
  EXPECT_EQ(info.persOptions[30], 0);
  EXPECT_EQ(info.persOptions[31], 0);
  EXPECT_EQ(info.record.size(), std::size_t(kPersRulerRecordSize));
}

}  // namespace
}  // namespace vg::test
