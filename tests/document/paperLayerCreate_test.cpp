// Adding, deleting, duplicating, restacking and renaming layers: the limit, the insertion
// points, the group levels, the repaint areas, what is recorded and when.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A document of fully transparent layers, recording into the spy.
struct CreateDoc {
  // Members are built in declaration order, so the spy is in place before the document exists, and
  // the document is destroyed first.
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper;
  explicit CreateDoc(Integer side = 32, Integer preview = 64)
      : paper(std::make_unique<TPaper>(nullptr, preview, preview, nullptr, 0, nullptr)) {
    paper->eventEditCreate("c", paper->FlowImage(), side, side, 72, false, true);
    // Creating the document may write events of its own. Clearing them lets the tests compare the
    // whole log with their expected lines.
    test::recorderLog().clear();
  }
  CLayerMngr* lm() const { return paper->__getLayerMngr(); }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  TFlowImage* flow() const { return paper->FlowImage(); }
  // Adds a paper-sized layer on top and returns its index. CreateLayer writes no event, so tests
  // can build their layers without disturbing the log.
  Integer layer() {
    const sSize s = paper->PaperSize();
    return paper->CreateLayer(paper->getLayerCount(), s.x, s.y, LM_STD, 255, true);
  }
  // The right and bottom edges are exclusive: box(0, 2, 2, 5, 5) paints x and y from 2 to 4, the
  // same form as the repaint rectangles checked below.
  void box(Integer i, Integer x0, Integer y0, Integer x1, Integer y1) {
    for (Integer y = y0; y < y1; ++y)
      for (Integer x = x0; x < x1; ++x) at(i)->Image()->setPixel(x, y, 0xFF102030u);
    at(i)->updateMipmapCaches(false);
  }
  const std::vector<std::string>& log() const { return test::recorderLog(); }
};

TEST(PaperLayerCreate, TheEntryLimitRefusesEveryAddUnrecorded) {
  CreateDoc d(8, 1);
  // Bare entries: only their number matters here.
  while (d.paper->getLayerCount() < 9999)
    d.lm()->insertAt(d.paper->getLayerCount(), std::make_unique<CLayerData>(0, false));
  // The entries were put straight into the manager, so their indexes are renumbered once after the
  // loop, before any command uses them.
  d.lm()->renumberIndex();
  EXPECT_TRUE(d.paper->CanLayerAdd(-1));
  // The count is 9999 for all three calls, yet 22 is accepted and 23 refused, so the answer
  // depends on the argument as well as on the number of entries.
  EXPECT_TRUE(d.paper->CanLayerAdd(22));
  EXPECT_FALSE(d.paper->CanLayerAdd(23));
  // This add takes the last free place and brings the count to exactly 10000, from where
  // everything below must fail.
  EXPECT_TRUE(d.paper->eventLayerAddFast(d.flow(), LM_STD, true));
  ASSERT_EQ(d.paper->getLayerCount(), 10000);
  test::recorderLog().clear();
  EXPECT_FALSE(d.paper->CanLayerAdd(-1));
  EXPECT_FALSE(d.paper->CanLayerAdd(0));
  EXPECT_FALSE(d.paper->eventLayerAdd(d.flow(), LM_STD, true));
  EXPECT_FALSE(d.paper->eventLayerAddFast(d.flow(), LM_STD, true));
  EXPECT_FALSE(d.paper->eventLayerAddEx(d.flow(), 0, 8, 8, LM_STD, 255, 0, "", true, true));
  EXPECT_FALSE(d.paper->eventLayerAddFastEx(d.flow(), 0, 8, 8, LM_STD, 255, 0, "", true, true));
  EXPECT_FALSE(d.paper->eventLayerCopy(d.flow(), 3, true));
  // A restack is refused at the limit too, although it moves an existing entry.
  EXPECT_FALSE(d.paper->EventLayerInsert(d.flow(), 3, 7, true));
  EXPECT_EQ(d.paper->getLayerCount(), 10000);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerCreate, ShortAddsGoAboveTheActiveEntryOrInsideAnExpandedSet) {
  CreateDoc d;
  d.layer();  // 0 from the new document, 1 here
  // The document holds layers 0 and 1, so the set's begin entry becomes 2 and its end entry 3. The
  // returned index is that of the end entry.
  const Integer end = d.lm()->InsertLayerSet(d.paper->getLayerCount(), LM_STD, "s", 255, true);
  ASSERT_EQ(end, 3);
  // ExpandLayerSet toggles the state: here it collapses the set, and the same call further down
  // expands it. The check keeps it from expanding a set that is already collapsed.
  if (d.at(end)->IsExpand()) d.lm()->ExpandLayerSet(end);
  d.paper->EventLayerActive(d.flow(), end, emLayerImage);
  ASSERT_TRUE(d.paper->eventLayerAddFast(d.flow(), LM_STD, true));
  EXPECT_EQ(d.paper->ActiveLayer(), 4);  // above the collapsed set
  EXPECT_EQ(d.at(3)->LayerType(), ltSetEnd);

  d.lm()->ExpandLayerSet(end);
  ASSERT_TRUE(d.at(end)->IsExpand());
  // The previous add made its own layer active, so the set must be activated again before the
  // second add.
  d.paper->EventLayerActive(d.flow(), end, emLayerImage);
  ASSERT_TRUE(d.paper->eventLayerAddFast(d.flow(), LM_STD, true));
  EXPECT_EQ(d.paper->ActiveLayer(), 3);  // inside, just below the end entry
  // The new layer took index 3 and pushed the end entry up to 4, which keeps the layer between the
  // begin and end entries.
  EXPECT_EQ(d.at(4)->LayerType(), ltSetEnd);
  EXPECT_EQ(d.log().back(), "layerCreate 176 3 32x32 3 255 1 0");
  // The plain add clears its layer: at the first generation's level it is opaque.
  d.paper->setPaintLevel(PAINT_LEVEL_kX1);
  ASSERT_TRUE(d.paper->eventLayerAdd(d.flow(), LM_STD, true));
  // The active entry is now the layer at 3 inside the set, so the plain add lands directly above
  // it at 4, still below the end entry.
  EXPECT_EQ(d.paper->ActiveLayer(), 4);
  EXPECT_EQ(d.log().back(), "layerCreate 0 4 32x32 3 255 1 0");
  EXPECT_EQ(d.at(4)->Image()->getColor(3, 3) >> 24, 255u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
}

TEST(PaperLayerCreate, ANewLayerTakesTheLevelOfTheLayerBelow) {
  CreateDoc d;
  d.layer();
  d.layer();  // 0, 1, 2
  d.at(0)->setGroupLevel(1);
  d.at(1)->setGroupLevel(3);
  d.at(2)->setGroupLevel(2);
  // With levels 1, 3, 2 from the bottom, inserting at 2 takes 3 from index 1, and inserting at 1
  // takes 1 from index 0. At 0 nothing lies below, so the level is 0.
  EXPECT_EQ(d.at(d.paper->CreateLayer(2, 8, 8, LM_STD, 255, true))->getGroupLevel(), 3);
  EXPECT_EQ(d.at(d.paper->CreateLayer(1, 8, 8, LM_STD, 255, true))->getGroupLevel(), 1);
  EXPECT_EQ(d.at(d.paper->CreateLayer(0, 8, 8, LM_STD, 255, true))->getGroupLevel(), 0);
  const Integer top = d.paper->CreateLayer(99, 8, 8, LM_MUL, ltRaster, 255, true);
  EXPECT_EQ(d.at(top)->getGroupLevel(), 2);  // past the end: the top layer's
  // Between a lower level below and a higher one above: the upper one's level.
  d.at(0)->setGroupLevel(0);
  d.at(2)->setGroupLevel(4);
  // The levels are now 0, 0, 4 from the bottom. The first call raises index 1 to 4, the second
  // finds nothing left to change, and index 0 has no layer below to compare with.
  d.at(1)->setGroupLevel(0);
  EXPECT_TRUE(d.paper->chgGroupLevelOnInsertLayer(1));
  EXPECT_EQ(d.at(1)->getGroupLevel(), 4);
  EXPECT_FALSE(d.paper->chgGroupLevelOnInsertLayer(1));
  EXPECT_FALSE(d.paper->chgGroupLevelOnInsertLayer(0));
}

TEST(PaperLayerCreate, DeletingNeedsOneEntryLeftAndRepaintsTheClippedLayers) {
  CreateDoc d;
  d.paper->EventLayerActive(d.flow(), 0, emLayerImage);
  // The last remaining entry can't be deleted, and both the query and the command have to agree on
  // it.
  EXPECT_FALSE(d.paper->CanLayerDelete());
  EXPECT_FALSE(d.paper->EventLayerDelete(d.flow(), 0, true));
  d.layer();
  d.layer();  // 0 base, 1 and 2 clipped onto it
  d.at(1)->ChangeUnderLyrClip(true);
  d.at(2)->ChangeUnderLyrClip(true);
  d.box(0, 2, 2, 5, 5);
  d.box(2, 20, 10, 25, 30);
  d.paper->EventLayerActive(d.flow(), 0, emLayerImage);
  EXPECT_TRUE(d.paper->CanLayerDelete());
  const Integer id0 = d.at(0)->getUniqueID();
  test::recorderLog().clear();
  ASSERT_TRUE(d.paper->EventLayerDelete(d.flow(), 0, true));
  // Layer 2 loses its clipping base, so its pixels are repainted with those of the deleted layer:
  // {2, 2, 5, 5} joined with {20, 10, 25, 30} gives {2, 2, 25, 30}. Layer 1 is empty and adds
  // nothing.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{2, 2, 25, 30}));
  EXPECT_EQ(d.paper->getLayerCount(), 2);
  // A different id at index 0 proves that the base itself went and the layer above moved down into
  // its place.
  EXPECT_NE(d.at(0)->getUniqueID(), id0);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layercmd 0 0 1"}));
  EXPECT_TRUE(d.paper->getUndoMngr()->canUndo());
  // A selected set holding every entry cannot go.
  CreateDoc s;
  // The set goes in below the existing layer, which ends up at end + 1 and is deleted next. Two
  // entries remain, but both belong to the set, so deleting it would leave none.
  const Integer end = s.lm()->InsertLayerSet(0, LM_STD, "s", 255, true);
  s.paper->DeleteLayer(end + 1);
  s.paper->EventLayerActive(s.flow(), end, emLayerImage);
  ASSERT_EQ(s.paper->getLayerCount(), 2);
  EXPECT_FALSE(s.paper->CanLayerDelete());
}

TEST(PaperLayerCreate, DeleteRoutesSetsAndGroupHeadsAway) {
  CreateDoc d;
  d.layer();
  d.layer();
  d.at(2)->setGroupLevel(1);  // 1 heads a first-generation group
  // The pointer identifies the member after the delete, when its index has dropped from 2 to 1.
  // Its level falls from 1 to 0 because its head is gone.
  const CLayerData* member = d.at(2);
  // The head goes alone through the group delete, its member one level lower.
  EXPECT_TRUE(d.paper->doLayerDelete(d.flow(), 1, true));
  EXPECT_EQ(d.at(1), member);
  EXPECT_EQ(member->getGroupLevel(), 0);
  const Integer end = d.lm()->InsertLayerSet(2, LM_STD, "s", 255, true);
  const Integer before = d.paper->getLayerCount();
  // A set goes whole through the set delete.
  EXPECT_TRUE(d.paper->doLayerDelete(d.flow(), end, true));
  // The empty set consists of a begin and an end entry, and deleting it through the end entry
  // removes both.
  EXPECT_EQ(d.paper->getLayerCount(), before - 2);
  EXPECT_TRUE(d.paper->doLayerDelete(d.flow(), 0, true));
  EXPECT_FALSE(d.paper->doLayerDelete(d.flow(), 99, true));
}

TEST(PaperLayerCreate, AddExFillsWithTheColourAndKeepsTheDefaultCaption) {
  CreateDoc d;
  ASSERT_TRUE(
      d.paper->eventLayerAddEx(d.flow(), 1, 32, 32, LM_STD, 200, 0x80112233u, "", true, true));
  CLayerData* ld = d.at(1);
  EXPECT_EQ(ld->Caption(), d.lm()->makeDefaultCaption(0));
  EXPECT_EQ(ld->Opacity(), 200);
  // The samples include all four corners of the 32 x 32 layer and points inside it, so a fill that
  // stops short of an edge fails here.
  for (Integer y : {0, 17, 31})
    for (Integer x : {0, 9, 31}) EXPECT_EQ(ld->Image()->getColor(x, y), 0x80112233u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  // The event writes the colour in decimal: 0x80112233 is 2148606515.
  EXPECT_EQ(d.log().back(), "layerCreateEx 14 1 32x32 3 200 2148606515 '' 1 0");
  ASSERT_TRUE(d.paper->eventLayerAddFastEx(d.flow(), 2, 32, 32, LM_STD, 255, 0xFF00FF00u, "ink",
                                           true, true));
  EXPECT_EQ(d.at(2)->Caption(), "ink");
  EXPECT_EQ(d.at(2)->Image()->getColor(5, 5), 0xFF00FF00u);
}

TEST(PaperLayerCreate, AFailedCreationIsNotRecordedAndWarns) {
  CreateDoc d;
  test::WarningCapture warn;
  // This makes an undo step first, so the check below can show that a failed creation empties the
  // history and does not merely skip adding to it.
  d.paper->EventLayerTrans(0, 7, true);
  ASSERT_TRUE(d.paper->getUndoMngr()->canUndo());
  test::recorderLog().clear();
  // A layer of 0 by 0 pixels can't be created, which forces the failure path: no event, a warning,
  // and an unchanged layer count.
  EXPECT_FALSE(d.paper->eventLayerAddFast(d.flow(), 1, 0, 0, LM_STD, 255, true, true));
  EXPECT_TRUE(d.log().empty());
  ASSERT_FALSE(warn.warnings().empty());
  EXPECT_EQ(warn.warnings().back(), kCommandMemoryFailText);
  EXPECT_FALSE(d.paper->getUndoMngr()->canUndo());
  EXPECT_EQ(d.paper->getLayerCount(), 1);
}

TEST(PaperLayerCreate, CopyAndRestackRecordOnceDone) {
  CreateDoc d;
  d.layer();
  d.layer();
  d.box(0, 1, 1, 4, 4);
  d.at(0)->setCaption("base");
  ASSERT_TRUE(d.paper->eventLayerCopy(d.flow(), 0, true));
  EXPECT_EQ(d.paper->getLayerCount(), 4);
  // The copy goes directly above its source, at index 1, and becomes the active layer.
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  EXPECT_EQ(d.at(1)->Caption(), d.at(0)->Caption());
  EXPECT_SAME_IMAGE(*test::flatten(*d.at(1)->Image()), *test::flatten(*d.at(0)->Image()));
  // Only the copied pixels need repainting, so the area is the painted box and not the whole
  // canvas.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{1, 1, 4, 4}));
  const Integer id = d.at(0)->getUniqueID();
  ASSERT_TRUE(d.paper->EventLayerInsert(d.flow(), 0, 3, true));
  // The id travels with the layer, which shows that the entry was moved to index 3 rather than
  // copied there.
  EXPECT_EQ(d.at(3)->getUniqueID(), id);
  EXPECT_EQ(d.paper->ActiveLayer(), 3);
  // Both commands name layer 0 as their source; the restack also carries its target index 3 before
  // its code.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layercmd 0 0 3", "layercmd 0 3 4"}));
  // Moving a layer onto its own place is refused, as is copying a layer that does not exist.
  EXPECT_FALSE(d.paper->EventLayerInsert(d.flow(), 2, 2, true));
  EXPECT_FALSE(d.paper->eventLayerCopy(d.flow(), 9, true));
}

TEST(PaperLayerCreate, RenamingRecordsEvenWithoutAnUndoRecord) {
  CreateDoc d;
  ASSERT_TRUE(d.paper->eventLayerName(d.flow(), 0, "Ink", true));
  EXPECT_EQ(d.at(0)->Caption(), "Ink");
  // With the undo manager gone the rename must still succeed and be logged, so recording can't
  // depend on an undo step having been made.
  d.paper->freeUndoMngr();  // no undo record can be made now
  ASSERT_TRUE(d.paper->eventLayerName(d.flow(), 0, "Wash", true));
  EXPECT_EQ(d.at(0)->Caption(), "Wash");
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layerName 0 Ink", "layerName 0 Wash"}));
  EXPECT_FALSE(d.paper->eventLayerName(d.flow(), 4, "x", true));
}

TEST(PaperLayerCreate, RenameUndoesAndRedoes) {
  CreateDoc d;
  d.at(0)->setCaption("one");
  ASSERT_TRUE(d.paper->eventLayerName(d.flow(), 0, "two", true));
  Integer idx = 0;
  TRect r;
  udUpdateType ut;
  ASSERT_TRUE(d.paper->eventLayerUndo(d.flow(), idx, r, ut));
  // Undo must bring back the caption set directly before the command, and redo the one given by
  // the command.
  EXPECT_EQ(d.at(0)->Caption(), "one");
  ASSERT_TRUE(d.paper->eventLayerRedo(d.flow(), idx, r, ut));
  EXPECT_EQ(d.at(0)->Caption(), "two");
}

// Each recorded command and its replay (flag clear) leave the same layers.
TEST(PaperLayerCreate, ReplayGivesTheRecordedLayers) {
  // The function pointer accepts only lambdas without captures, so each entry gets its document
  // and the record flag as arguments. Add a new command by adding a row.
  struct Op {
    const char* name;
    bool (*run)(CreateDoc&, bool);
  };
  const Op ops[] = {
      {"add", [](CreateDoc& d, bool u) { return d.paper->eventLayerAdd(d.flow(), LM_ADD, u); }},
      {"fast",
       [](CreateDoc& d, bool u) { return d.paper->eventLayerAddFast(d.flow(), LM_MUL, u); }},
      {"ex",
       [](CreateDoc& d, bool u) {
         return d.paper->eventLayerAddEx(d.flow(), 1, 40, 36, LM_STD, 90, 0x40302010u, "t", true,
                                         u);
       }},
      {"fastEx",
       [](CreateDoc& d, bool u) {
         return d.paper->eventLayerAddFastEx(d.flow(), 2, 32, 32, LM_STD, 90, 0x40302010u, "t",
                                             false, u);
       }},
      {"delete", [](CreateDoc& d, bool u) { return d.paper->EventLayerDelete(d.flow(), 1, u); }},
      {"copy", [](CreateDoc& d, bool u) { return d.paper->eventLayerCopy(d.flow(), 1, u); }},
      {"insert", [](CreateDoc& d, bool u) { return d.paper->EventLayerInsert(d.flow(), 0, 2, u); }},
      {"name", [](CreateDoc& d, bool u) { return d.paper->eventLayerName(d.flow(), 2, "n", u); }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    // Both documents start with the same layers. One runs the command as recorded and the other as
    // a replay, so a difference afterwards comes from the flag.
    CreateDoc a, b;
    for (CreateDoc* d : {&a, &b}) {
      d->layer();
      d->layer();
      // Layers 1 and 2 get different boxes and layer 0 stays blank, so deleting, copying or moving
      // the wrong layer shows up in the images.
      d->box(1, 3, 3, 9, 12);
      d->box(2, 0, 20, 32, 22);
    }
    ASSERT_TRUE(op.run(a, true));
    ASSERT_TRUE(op.run(b, false));
    ASSERT_EQ(a.paper->getLayerCount(), b.paper->getLayerCount());
    EXPECT_EQ(a.paper->ActiveLayer(), b.paper->ActiveLayer());
    // The repaint area has to match too, as a replay with a smaller one could leave old pixels on
    // screen although the layers are equal.
    EXPECT_EQ(a.paper->LastUpdateRect(), b.paper->LastUpdateRect());
    for (Integer i = 0; i < a.paper->getLayerCount(); ++i) {
      EXPECT_SAME_IMAGE(*test::flatten(*a.at(i)->Image()), *test::flatten(*b.at(i)->Image()));
      EXPECT_EQ(a.at(i)->Caption(), b.at(i)->Caption());
      EXPECT_EQ(a.at(i)->Opacity(), b.at(i)->Opacity());
      EXPECT_EQ(a.at(i)->Visible(), b.at(i)->Visible());
    }
  }
}

TEST(PaperLayerCreate, FirstGenerationFormsWorkOnTheTop) {
  CreateDoc d;
  d.layer();
  d.box(0, 0, 0, 2, 2);
  d.paper->EventLayerActive(d.flow(), 0, emLayerImage);
  d.paper->orgEventLayerCopy(d.flow(), 0);
  EXPECT_EQ(d.paper->getLayerCount(), 3);
  // The source is layer 0, yet the copy lands on top at index 2, whereas eventLayerCopy would put
  // it at 1.
  EXPECT_EQ(d.paper->ActiveLayer(), 2);
  EXPECT_SAME_IMAGE(*test::flatten(*d.at(2)->Image()), *test::flatten(*d.at(0)->Image()));
  d.paper->orgEventLayerAdd(d.flow(), LM_STD);
  EXPECT_EQ(d.paper->ActiveLayer(), 3);
  d.paper->orgEventLayerDelete(d.flow(), 3);
  EXPECT_EQ(d.paper->getLayerCount(), 3);
  // None of these three forms writes an event, unlike the commands tested above when their record
  // flag is set.
  EXPECT_TRUE(d.log().empty());
}

}  // namespace
}  // namespace vg
