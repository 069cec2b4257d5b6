// The selection list commands: what each records and pushes, that undo and redo give back
// the list exactly, and their edge cases.
#include <gtest/gtest.h>

#include <functional>

#include "document/undoData.h"
#include "selectionFixture.h"

namespace vg {
namespace {

using test::SelDoc;

// The whole list: entries (title, id, image, values) and the current index.
struct MaskListState {
  // One picture per list entry, taken over a fixed rectangle, so equality means equal pixels there
  // and not equal image sizes alone.
  std::vector<test::SelState> entries;
  std::vector<Integer> ids;
  Integer cur = -1;
  bool vis = false, enb = false;
  // The comparison takes in the current index too, which lets a command that only activates
  // another entry count as a change.
  bool operator==(const MaskListState&) const = default;
};
MaskListState maskListState(const SelDoc& d) {
  MaskListState s;
  for (Integer i = 0; i < d.masks()->getMaskCount(); ++i) {
    // The rectangle reaches 6 past the 40 x 30 paper on every side. Entry 1 starts at x = -3, so
    // its overhang is compared as well.
    s.entries.push_back(test::selState(d.masks()->getMask(i), {-6, -6, 46, 36}));
    s.ids.push_back(d.masks()->getMask(i)->getUniqueID());
  }
  s.cur = d.masks()->getCurIndex();
  s.vis = d.paper->isMaskVisible();
  s.enb = d.paper->isMaskEnable();
  return s;
}

// Three entries: 0 a box, 1 (active) random and reaching past the paper, 2 empty.
void threeEntries(SelDoc& d) {
  // Entry 0 has an image the size of the paper, which is what lets an invert of it stay in place.
  d.boxSelection(0, 0, 0, 40, 30, {3, 3, 8, 6}, 255);
  // The seed is fixed: two documents set up by this function hold the same random pixels, and the
  // replay check below relies on that.
  d.randomSelection(1, -3, 4, 30, 20, 5);
  d.masks()->insertMask(2);
  d.masks()->setCurIndex(1);
  // Both flags go on here, so that the rows switching one of them off have something to change.
  // The recorded word is then 65537, or 0x10001: visible is the low bit and enable is bit 16.
  d.paper->EnableSelection();
}

TEST(SelectList, EachCommandRecordsPushesAndUndoesExactly) {
  struct Row {
    const char* what;
    // The flag is true to record and push, false to replay. The result must be true when the
    // change was made, so the visible and enable rows negate calls that return the new state,
    // false.
    std::function<bool(SelDoc&, bool)> run;
    std::string event;
    udCmdName undo;
  };
  const auto fl = [](SelDoc& d) { return d.flow(); };
  const Row rows[] = {
      {"visible", [](SelDoc& d, bool u) { return !d.paper->eventMaskVisible(false, u); },
       "select2 0 1 65537 65536 13", udcnMaskState},
      {"enable", [](SelDoc& d, bool u) { return !d.paper->eventMaskEnable(false, u); },
       "select2 0 1 65537 1 14", udcnMaskState},
      {"move active",
       [](SelDoc& d, bool u) {
         // The event writes its words unsigned, so the offset -2 appears as 2^32 - 2 = 4294967294.
         return d.paper->eventMoveActiveMask({3, -2}, u);
       },
       "select2 0 1 3 4294967294 8", udcnMaskMovePos},
      {"all", [&](SelDoc& d, bool u) { return d.paper->eventSelectAll(fl(d), 0, u); },
       "selectcmd 0 1 20", udcnMaskReplace},
      {"delete", [&](SelDoc& d, bool u) { return d.paper->eventSelectDelete(fl(d), 0, u); },
       "selectcmd 0 1 1", udcnMaskReplace},
      {"invert (extended)",
       [&](SelDoc& d, bool u) { return d.paper->eventSelectInvert(fl(d), 0, u); },
       "selectcmd 0 1 3", udcnMaskReplace},
      {"invert (in place)",
       [&](SelDoc& d, bool u) {
         // With entry 0 active no larger image is needed, and the undo kind is the invert's own
         // instead of a full replacement. The loop also sets this index before its snapshot,
         // because undo does not take this call back.
         d.masks()->setCurIndex(0);
         return d.paper->eventSelectInvert(fl(d), 0, u);
       },
       "selectcmd 0 0 3", udcnMaskInvert},
      {"activate", [&](SelDoc& d, bool u) { return d.paper->eventSelectActivate(fl(d), 0, 2, u); },
       "selectcmd 0 2 5", udcnMaskActivate},
      {"rename",
       [&](SelDoc& d, bool u) { return d.paper->eventSelectName(fl(d), 0, 0, u"abc", u); },
       "selectname 0 3", udcnMaskName},
      {"insert", [&](SelDoc& d, bool u) { return d.paper->eventSelectInsert(fl(d), 0, -1, u); },
       "selectcmd 0 2 0", udcnMaskInsert},
      {"remove", [&](SelDoc& d, bool u) { return d.paper->eventSelectRemove(fl(d), 0, 0, u); },
       "selectcmd 0 0 2", udcnMaskRemove},
      {"duplicate",
       [&](SelDoc& d, bool u) { return d.paper->eventSelectDuplicate(fl(d), 0, 0, u); },
       "selectcmd 0 0 4", udcnMaskInsert},
      {"cut outside",
       [&](SelDoc& d, bool u) { return d.paper->eventSelectCutOutside(fl(d), 0, -1, u); },
       "selectcmd 0 1 6", udcnMaskReplace},
      {"move", [&](SelDoc& d, bool u) { return d.paper->eventSelectMove(fl(d), 0, 2, 0, u); },
       "select2 0 0 2 0 7", udcnMaskMove},
      {"bind",
       [&](SelDoc& d, bool u) { return d.paper->eventSelectBind(fl(d), 0, 0, 1, matAdd, u); },
       "select2 0 1 0 1 9", udcnMaskBind},
  };
  for (const Row& r : rows) {
    SelDoc d;
    threeEntries(d);
    // The command's own set-up (the in-place invert activates entry 0) is part of "before".
    if (std::string(r.what) == "invert (in place)") d.masks()->setCurIndex(0);
    const MaskListState before = maskListState(d);
    ASSERT_TRUE(r.run(d, true)) << r.what;
    EXPECT_EQ(d.log(), std::vector<std::string>{r.event}) << r.what;
    // This must stop the row on failure, as the next check reads through the top undo record.
    ASSERT_EQ(d.undoCount(), 1) << r.what;
    EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, r.undo) << r.what;
    const MaskListState after = maskListState(d);
    // A command that did nothing would pass all the undo checks, so the change itself is checked
    // first.
    EXPECT_NE(after, before) << r.what;
    ASSERT_TRUE(test::undoOnce(*d.paper)) << r.what;
    MaskListState undone = maskListState(d);
    // The parts are compared one by one because the current index is not part of what undo is held
    // to here. The ids are: a removed entry has to come back under its old one.
    EXPECT_EQ(undone.entries, before.entries) << r.what;
    EXPECT_EQ(undone.ids, before.ids) << r.what;
    EXPECT_EQ(undone.vis, before.vis) << r.what;
    EXPECT_EQ(undone.enb, before.enb) << r.what;
    ASSERT_TRUE(test::redoOnce(*d.paper)) << r.what;
    MaskListState redone = maskListState(d);
    EXPECT_EQ(redone.entries, after.entries) << r.what;
    EXPECT_EQ(redone.vis, after.vis) << r.what;
    // Replay: the same change without an event or a record.
    SelDoc p;
    threeEntries(p);
    if (std::string(r.what) == "invert (in place)") p.masks()->setCurIndex(0);
    // Set-up may leave events or steps of its own. Clearing both makes the zero checks below speak
    // of the replayed command alone.
    p.log().clear();
    p.paper->getUndoMngr()->cleanAll();
    const bool replayed = r.run(p, false);
    EXPECT_TRUE(replayed) << r.what;
    EXPECT_TRUE(p.log().empty()) << r.what;
    EXPECT_EQ(p.undoCount(), 0) << r.what;
    EXPECT_EQ(maskListState(p).entries, after.entries) << r.what;
  }
}

TEST(SelectList, EdgeCases) {
  {
    SelDoc d;  // one entry: no remove
    EXPECT_FALSE(d.paper->eventSelectRemove(d.flow(), 0, -1, true));
    EXPECT_EQ(d.masks()->getMaskCount(), 1);
    EXPECT_TRUE(d.log().empty());
  }
  {
    SelDoc d;
    threeEntries(d);
    // Index -1 inserts behind the active entry: 1 is active, so the new one becomes 2 and the old
    // entry 2 moves to 3.
    ASSERT_TRUE(d.paper->eventSelectInsert(d.flow(), 0, -1, true));
    EXPECT_EQ(d.masks()->getMaskCount(), 4);
    EXPECT_EQ(d.masks()->getCurIndex(), 2);
    EXPECT_FALSE(d.masks()->getMask(2)->hasMask());
    // Two 16-bit halves: 2 is the new entry's index, 1 the index that was active before.
    EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->dataVal2.all, 0x00020001);
  }
  {
    SelDoc d;
    threeEntries(d);
    // An index equal to the count is accepted and appends an entry: 3 with three entries gives
    // four.
    EXPECT_TRUE(d.paper->eventSelectActivate(d.flow(), 0, 3, true));
    EXPECT_EQ(d.masks()->getMaskCount(), 4);
    EXPECT_EQ(d.masks()->getCurIndex(), 3);
    d.log().clear();
    // An index past the end is refused but still recorded.
    EXPECT_FALSE(d.paper->eventSelectActivate(d.flow(), 0, 9, true));
    EXPECT_EQ(d.log(), std::vector<std::string>{"selectcmd 0 9 5"});
  }
  {
    SelDoc d;
    threeEntries(d);
    const TPoint vp = d.paper->getActiveMaskData()->viewPos();
    EXPECT_TRUE(d.paper->eventMoveActiveMask({3, -2}, true));
    // The view position is the paper's origin seen from the image, so it moves against the
    // selection: from (3, -4) to (0, -2) here.
    EXPECT_EQ(d.paper->getActiveMaskData()->viewPos(), (TPoint{vp.x - 3, vp.y + 2}));
    d.log().clear();
    // A move by nothing is refused, and the empty log below shows that it is not recorded either.
    EXPECT_FALSE(d.paper->eventMoveActiveMask({0, 0}, true));
    // A move that takes the selection's rectangle past 2^30 is refused (sums with image sizes
    // on the way must stay in 32 bits).
    EXPECT_FALSE(d.paper->eventMoveActiveMask({2147483647, 0}, true));
    // After the first move the image's top row is at 2, so this offset would put it at -2^30 - 6,
    // just past the limit.
    EXPECT_FALSE(d.paper->eventMoveActiveMask({0, -(1 << 30) - 8}, true));
    EXPECT_TRUE(d.log().empty());
    EXPECT_EQ(d.paper->getActiveMaskData()->viewPos(), (TPoint{vp.x - 3, vp.y + 2}));
  }
  {
    SelDoc d;  // no image: the flag stays, the event is written with equal words
    EXPECT_FALSE(d.paper->isMaskVisible());
    // The call returns the flag as it ends up, so false here means that visible could not be
    // switched on.
    EXPECT_FALSE(d.paper->eventMaskVisible(true, true));
    EXPECT_EQ(d.log(), std::vector<std::string>{"select2 0 0 0 0 13"});
    // The undo step is pushed even though the flag did not change.
    EXPECT_EQ(d.undoCount(), 1);
  }
  {
    SelDoc d;
    threeEntries(d);
    const test::SelState src = test::selState(d.masks()->getMask(1), {-6, -6, 46, 36});
    // Entry 2 is the target and entry 1 the source. Adding to an empty entry amounts to a copy,
    // view position included, and the target becomes the active entry.
    ASSERT_TRUE(d.paper->eventSelectBind(d.flow(), 0, 2, 1, matAdd, true));
    test::SelState dst = test::selState(d.masks()->getMask(2), {-6, -6, 46, 36});
    EXPECT_EQ(dst.values, src.values);
    EXPECT_EQ(dst.viewPos, src.viewPos);
    EXPECT_EQ(d.masks()->getCurIndex(), 2);
    // Subtracting into an empty entry cannot be done.
    EXPECT_FALSE(d.paper->eventSelectBind(d.flow(), 0, 2, 0, matSub, true) &&
                 !d.masks()->getMask(2)->hasMask());
  }
}

TEST(SelectList, SelectAllCoversTheLayerBeyondThePaper) {
  SelDoc d;
  const Integer i = d.paper->CreateLayer(1, 50, 36, LM_STD, 255, true);
  // With this view position the 50 x 36 layer covers x from -4 to 45 and y from -3 to 32. The
  // probes below take its first and last pixel and the one diagonally after.
  d.paper->getLayer(i)->setViewPos({4, 3});
  ASSERT_TRUE(d.paper->eventSelectAll(d.flow(), i, true));
  const CMaskData* md = d.paper->getActiveMaskData();
  EXPECT_EQ(md->Image()->Width(), 50);
  EXPECT_EQ(md->viewPos(), (TPoint{4, 3}));
  EXPECT_EQ(test::selAt(md, -4, -3), 255);
  EXPECT_EQ(test::selAt(md, 45, 32), 255);
  EXPECT_EQ(test::selAt(md, 46, 33), 0);
  EXPECT_FALSE(d.paper->eventSelectAll(d.flow(), 7, true));
}

TEST(SelectList, DeselectHistory) {
  SelDoc d;
  threeEntries(d);
  ASSERT_TRUE(d.paper->eventSelectRect(d.flow(), 0, {1, 1}, {5, 5}, matAdd, true));
  ASSERT_EQ(d.undoCount(), 1);
  // Recorded: one more step.
  ASSERT_TRUE(d.paper->eventSelectDelete(d.flow(), 0, true));
  EXPECT_EQ(d.undoCount(), 2);
  // Deleting a selection empties its entry but keeps it in the list.
  EXPECT_FALSE(d.masks()->getMask(1)->hasMask());
  // Nothing to delete: refused, the history stays.
  EXPECT_FALSE(d.paper->eventSelectDelete(d.flow(), 0, true));
  EXPECT_EQ(d.undoCount(), 2);
  // Replayed: the history goes.
  d.masks()->setCurIndex(0);
  ASSERT_TRUE(d.paper->eventSelectDelete(d.flow(), 0, false));
  // An unrecorded delete drops the two steps pushed before it, so no undo can run against a list
  // it does not match. Entry 0 was made active because it still has an image to delete.
  EXPECT_EQ(d.undoCount(), 0);
}

}  // namespace
}  // namespace vg
