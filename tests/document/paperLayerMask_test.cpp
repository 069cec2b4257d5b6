// Layer masks as document commands: empty masks, masks from transparency (a set's from its
// members) and from a saved selection, delete, merge, move (shifted or made anew), link and
// switch; what is recorded, the edit modes the records keep, and how a failed write or undo
// push leaves the layer and the selection.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "layerStackFixture.h"
#include "layers/maskData.h"

namespace vg {
namespace {

using test::StackDoc;

// A saved selection of the paper's size at list index 0, made active: v over the box.
CMaskData* selectBox(StackDoc& d, sBox box, Byte v) {
  auto sel = std::make_unique<CMaskData>(0, 32, 32);
  sel->Image()->fillArea(&box, v);
  sel->updateMipmap();
  sel->setCaption(u"keep");
  CMaskMngr* mm = d.paper->__getMaskMngr();
  mm->setCurIndex(mm->insertAt(0, std::move(sel)));
  // The manager owns the entry after the move; the pointer returned is borrowed, and tests compare
  // it later to tell whether the same object is still in the list.
  return mm->getMask(0);
}

// Reads the mask at a paper position by adding the mask's view position, which is where the
// paper's origin lies inside the mask. With a view position of (16, 16), paper (4, 4) reads mask
// pixel (20, 20). The layer must have a mask, as the pointer is used unchecked.
Cardinal maskAt(const CLayerData* ld, Integer x, Integer y) {
  const TPoint v = ld->MaskViewPos();
  return ld->LayerMask()->getColor(x + v.x, y + v.y);
}

TEST(PaperLayerMask, HideMasksEverythingAndRevealNothing) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  ASSERT_TRUE(d.paper->EventLayerMaskCreate(1, lmHide, false));
  // Alpha is the top byte, so a mask level of 0 turns the painted pixel fully transparent.
  EXPECT_EQ(d.at(1)->GetMaskedColor(4, 4) >> 24, 0u);
  EXPECT_EQ(maskAt(d.at(1), 31, 31), 0u);
  ASSERT_TRUE(d.paper->EventLayerMaskCreate(0, lmReveal, false));
  d.add(2, "b", 6, 6);
  ASSERT_TRUE(d.paper->EventLayerMaskCreate(2, lmReveal, false));
  EXPECT_EQ(d.at(2)->GetMaskedColor(6, 6), 0xFF102032u);
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.paper->EditMode(), emLayerImage);  // replay leaves the edit mode alone
}

TEST(PaperLayerMask, RecordedCreateEditsTheMaskAndItsRecordRestoresTheImage) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  ASSERT_TRUE(d.paper->EventLayerMaskCreate(1, lmReveal, true));
  EXPECT_EQ(d.paper->EditMode(), emLayerMask);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"maskCreate 1 0"}));
  const CUndoData* top = d.paper->getUndoMngr()->getTopUndo();
  EXPECT_EQ(top->cmdName, udcnComplexAddLayerMask);
  // The record keeps the mode on both sides of the command: undo goes back to editing the image,
  // redo to editing the mask.
  EXPECT_EQ(top->FUndoEditMode, emLayerImage);
  EXPECT_EQ(top->FRedoEditMode, emLayerMask);
  // A layer keeps one mask.
  EXPECT_FALSE(d.paper->EventLayerMaskCreate(1, lmHide, true));
  // The refused hide would have made this 0; 255 and the single undo record show that it neither
  // replaced the mask nor pushed anything.
  EXPECT_EQ(maskAt(d.at(1), 3, 3), 255u);
  EXPECT_EQ(d.undoCount(), 1);
}

TEST(PaperLayerMask, AnEmptySetsTransparencyHidesAllAndCoversThePaper) {
  StackDoc d;
  const Integer e = d.set(1, "S");
  ASSERT_TRUE(d.paper->EventLayerMaskCreateFromTransparency(e, true));
  sRect r;
  ASSERT_TRUE(d.at(e)->getLayerMaskRect(&r));
  // The bounds are inequalities because a mask may reach past the paper; what matters is that all
  // 32 x 32 pixels are covered.
  EXPECT_LE(r.x0, 0);
  EXPECT_LE(r.y0, 0);
  EXPECT_GE(r.x1, 32);
  EXPECT_GE(r.y1, 32);
  EXPECT_EQ(maskAt(d.at(e), 0, 0), 0u);
  EXPECT_EQ(maskAt(d.at(e), 31, 31), 0u);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"maskFromTransparency 2 0"}));
}

TEST(PaperLayerMask, ASetsTransparencyUnitesItsMembersButNotWhatIsClippedOnThem) {
  StackDoc d;
  const Integer e0 = d.set(1, "S");
  d.add(2, "m", 4, 4);
  d.add(3, "clipped", 10, 10, true);
  d.add(4, "n", 4, 5);
  // set() gave the end entry, index 2, and the layers added at 2, 3 and 4 went in before it, so
  // the end entry is now at 5.
  const Integer e = e0 + 3;
  ASSERT_EQ(d.shape(), "L0 < m clipped n >S");
  ASSERT_TRUE(d.paper->EventLayerMaskCreateFromTransparency(e, false));
  EXPECT_EQ(maskAt(d.at(e), 4, 4), 255u);
  // No layer's mark starts at (5, 6): the mark add() paints reaches past the pixel it is given.
  EXPECT_EQ(maskAt(d.at(e), 5, 6), 255u);
  // Only the clipped layer has paint here, so 0 shows that it was left out of the union.
  EXPECT_EQ(maskAt(d.at(e), 10, 10), 0u);
  EXPECT_EQ(maskAt(d.at(e), 20, 20), 0u);
  EXPECT_FALSE(d.paper->EventLayerMaskCreateFromTransparency(e, false));  // has one now
  EXPECT_FALSE(d.paper->EventLayerMaskCreateFromTransparency(1, false));  // a begin entry
}

TEST(PaperLayerMask, FromASelectionLeavesTheEntryTitledAndEmpty) {
  StackDoc d;
  d.add(1, "a");
  selectBox(d, {2, 2, 6, 6}, 200);
  ASSERT_TRUE(d.paper->EventLayerMaskCreateFromSelection(1, 0, lmReveal, true));
  const CMaskData* now = d.paper->__getMaskMngr()->getMask(0);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->Caption(), u"keep");
  // The entry stays in the list with its caption, but its levels have gone to the layer. That is
  // why a second use of the same entry is refused below.
  EXPECT_FALSE(now->hasMask());
  EXPECT_EQ(maskAt(d.at(1), 3, 3), 200u);
  EXPECT_EQ(maskAt(d.at(1), 10, 10), 0u);
  EXPECT_EQ(d.paper->EditMode(), emLayerMask);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"maskFromSelection 1 0 0"}));
  // An empty selection has nothing to give.
  EXPECT_FALSE(d.paper->EventLayerMaskCreateFromSelection(0, 0, lmReveal, true));
}

TEST(PaperLayerMask, FromASelectionWithAFailingPushPutsTheSelectionBack) {
  for (bool failUndo : {true, false}) {
    SCOPED_TRACE(failUndo ? "undo push" : "event");
    StackDoc d;
    d.add(1, "a");
    // Kept to check identity as well as content: after the failure the list must hold this very
    // object, not a copy.
    CMaskData* sel = selectBox(d, {2, 2, 6, 6}, 200);
    const TPoint viewPos = d.at(1)->MaskViewPos();
    // There are two ways to fail after the command has begun: without an undo manager no record
    // can be pushed, and with one the recorder refuses the event's write. Both must end in the
    // same restored state.
    if (failUndo)
      d.paper->freeUndoMngr();
    else
      test::SpyRecorder::failWrite = "maskFromSelection";
    EXPECT_FALSE(d.paper->EventLayerMaskCreateFromSelection(1, 0, lmHide, true));
    EXPECT_EQ(d.paper->__getMaskMngr()->getMask(0), sel);
    EXPECT_TRUE(sel->hasMask());
    EXPECT_EQ(sel->Image()->getColor(3, 3), 200u);
    EXPECT_EQ(sel->Caption(), u"keep");
    EXPECT_FALSE(d.at(1)->HasLayerMask());
    EXPECT_EQ(d.at(1)->MaskViewPos(), viewPos);
    EXPECT_EQ(d.paper->EditMode(), emLayerImage);
  }
}

TEST(PaperLayerMask, MergeAppliesTheMaskToRasterLayersOnly) {
  StackDoc d;
  d.add(1, "a", 4, 4);
  ASSERT_TRUE(d.paper->EventLayerMaskCreate(1, lmHide, false));
  const Integer e = d.set(2, "S");
  ASSERT_TRUE(d.paper->EventLayerMaskCreate(e, lmHide, false));
  EXPECT_FALSE(d.paper->EventLayerMaskMerge(e, true));
  EXPECT_FALSE(d.paper->EventLayerMaskMerge(0, true));  // no mask
  const CLayerData* before = d.at(1);
  ASSERT_TRUE(d.paper->EventLayerMaskMerge(1, true));
  // The merge puts a new layer object in the old one's place, so a layer pointer taken before the
  // call must not be used afterwards; here it is only compared.
  EXPECT_NE(d.at(1), before);
  EXPECT_FALSE(d.at(1)->HasLayerMask());
  // The mask's 0 is now in the pixel's own alpha, so the layer looks the same without a mask, and
  // the update rectangle stays empty.
  EXPECT_EQ(d.at(1)->GetMaskedColor(4, 4) >> 24, 0u);
  EXPECT_EQ(d.paper->LastUpdateRect(), sRect{});
  EXPECT_EQ(d.paper->EditMode(), emLayerImage);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"maskMerge 1"}));
}

TEST(PaperLayerMask, MergeOnATextLayerIsRefused) {
  StackDoc d;
  d.add(1, "t");
  // Type and mask are set on the layer directly, not by commands, so an empty log at the end
  // speaks for the merge alone.
  d.at(1)->setLayerType(ltText);
  d.at(1)->CreateLayerMask(lmHide);
  EXPECT_FALSE(d.paper->EventLayerMaskMerge(1, true));
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerMask, AMaskStillCoveringThePaperShiftsOtherwiseItIsMadeAnew) {
  StackDoc d;
  d.add(1, "a");
  // A mask of 64 x 64 with the paper at (16, 16) inside it.
  CLayerData* ld = d.at(1);
  auto ch = std::make_unique<TChannel>(64, 64);
  ch->PixelFill(255);
  *ch->at(20, 20) = 7;
  // The position is the mask's corner on the paper, so (-16, -16) gives a view position of (16,
  // 16). The marker 7 at mask (20, 20) therefore lies at paper (4, 4).
  ASSERT_TRUE(ld->CreateLayerMask(ch.get(), -16, -16, 255));
  ASSERT_EQ(ld->MaskViewPos(), (TPoint{16, 16}));
  const CBlockVCH* mask = ld->LayerMask();
  ASSERT_TRUE(d.paper->EventLayerMaskMove(1, 10, -16, false, true));
  EXPECT_EQ(ld->LayerMask(), mask);  // shifted: the same levels
  // A move is subtracted from the view position: 16 - 10 = 6 and 16 + 16 = 32. The paper then
  // spans 6 to 37 across and 32 to 63 down, which just fits in 64, so no new mask is needed.
  EXPECT_EQ(ld->MaskViewPos(), (TPoint{6, 32}));
  EXPECT_EQ(maskAt(ld, 14, -12), 7u);
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexParallelMoveLayerMask);
  // Seven more to the right would put the view position at 6 - 7 = -1, leaving the paper's left
  // column outside the mask, so shifting is no longer enough.
  ASSERT_TRUE(d.paper->EventLayerMaskMove(1, 7, 0, false, true));
  EXPECT_NE(ld->LayerMask(), mask);  // made anew around the paper
  // The marker went from x 14 to 21 and is still above the paper at y -12: making the mask anew
  // keeps levels that lie off the paper.
  EXPECT_EQ(maskAt(ld, 21, -12), 7u);
  sRect r;
  ASSERT_TRUE(ld->getLayerMaskRect(&r));
  EXPECT_LE(r.x0, 0);
  EXPECT_GE(r.x1, 32);
  // The undo record's name tells a rebuilt mask from a shifted one, while the event is maskMove
  // for both.
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexMoveLayerMask);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"maskMove 1 0 10 -16 0", "maskMove 1 0 7 0 0"}));
}

TEST(PaperLayerMask, MovesPast32BitPositionsAreRefused) {
  StackDoc d;
  d.add(1, "a");
  ASSERT_TRUE(d.paper->EventLayerMaskCreate(1, lmReveal, false));
  const TPoint was = d.at(1)->MaskViewPos();
  const CBlockVCH* mask = d.at(1)->LayerMask();
  // The move is subtracted from the view position, and the negation of the smallest 32-bit value
  // does not fit in 32 bits.
  EXPECT_FALSE(d.paper->EventLayerMaskMove(1, std::numeric_limits<Integer>::min(), 0, false, true));
  EXPECT_FALSE(
      d.paper->EventLayerMaskMove(1, 0, -std::numeric_limits<Integer>::max(), false, true));
  EXPECT_FALSE(d.paper->EventLayerMaskMove(1, 40000, 0, false, true));  // no mask that wide
  EXPECT_EQ(d.at(1)->MaskViewPos(), was);
  EXPECT_EQ(d.at(1)->LayerMask(), mask);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerMask, LinkWithoutAMaskSetsTheFlag) {
  StackDoc d;
  d.add(1, "a");
  ASSERT_FALSE(d.at(1)->HasLayerMask());
  ASSERT_TRUE(d.paper->EventLayerMaskLink(1, true, true));
  // The mask settings exist even on a layer without a mask, so the flag can be set before there is
  // a mask to link.
  EXPECT_TRUE(d.at(1)->LayerMaskData()->Link);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"maskLink 1 1"}));
  // The stack holds only indices 0 and 1, so 4 is out of range.
  EXPECT_FALSE(d.paper->EventLayerMaskLink(4, true, true));
}

// Each recorded command with its event write failing, then with no undo record possible:
// false, the layer and its mask as they were, no record left.
TEST(PaperLayerMask, AFailedWriteOrUndoPushLeavesTheLayerAsItWas) {
  struct Case {
    const char* event;
    bool withMask;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the paper
    // of its own run as the argument.
    bool (*run)(TPaper&);
  };
  const Case cases[] = {
      {"maskCreate ", false, [](TPaper& p) { return p.EventLayerMaskCreate(1, lmHide, true); }},
      {"maskFromTransparency", false,
       [](TPaper& p) { return p.EventLayerMaskCreateFromTransparency(1, true); }},
      {"maskDelete", true, [](TPaper& p) { return p.EventLayerMaskDelete(1, true); }},
      {"maskMerge", true, [](TPaper& p) { return p.EventLayerMaskMerge(1, true); }},
      {"maskMove", true, [](TPaper& p) { return p.EventLayerMaskMove(1, 3, 2, false, true); }},
      {"maskLink", true, [](TPaper& p) { return p.EventLayerMaskLink(1, false, true); }},
      {"maskEnable", true, [](TPaper& p) { return p.EventLayerMaskEnable(1, false, true); }},
  };
  for (const Case& c : cases) {
    for (bool failUndo : {false, true}) {
      SCOPED_TRACE(std::string(c.event) + (failUndo ? " undo" : " event"));
      StackDoc d;
      d.add(1, "a", 4, 4);
      if (c.withMask) {
        // Made unrecorded, so it leaves no undo record behind and the count checked at the end can
        // be 0.
        ASSERT_TRUE(d.paper->EventLayerMaskCreate(1, lmReveal, false));
      }
      const CLayerData* layer = d.at(1);
      const CBlockVCH* mask = layer->LayerMask();
      // The settings are copied out by value, since a pointer to them would show any change the
      // command made and the comparison would prove nothing.
      TLayerMaskData m;
      m.ViewPos = layer->LayerMaskData()->ViewPos;
      m.Enabled = layer->LayerMaskData()->Enabled;
      m.Link = layer->LayerMaskData()->Link;
      m.DefaultValue = layer->LayerMaskData()->DefaultValue;
      if (failUndo)
        d.paper->freeUndoMngr();
      else
        test::SpyRecorder::failWrite = c.event;
      EXPECT_FALSE(c.run(*d.paper));
      // The same object must remain, even for the merge, which replaces the layer when it
      // succeeds.
      EXPECT_EQ(d.at(1), layer);
      EXPECT_EQ(d.at(1)->LayerMask(), mask);
      const TLayerMaskData& now = *d.at(1)->LayerMaskData();
      EXPECT_EQ(now.ViewPos, m.ViewPos);
      EXPECT_EQ(now.Enabled, m.Enabled);
      EXPECT_EQ(now.Link, m.Link);
      EXPECT_EQ(now.DefaultValue, m.DefaultValue);
      // With the undo manager freed there are no records to count.
      if (!failUndo) {
        EXPECT_EQ(d.undoCount(), 0);
      }
    }
  }
}

// The commands replayed with the flag clear on a twin give the recorded layers and masks.
TEST(PaperLayerMask, ReplayedCommandsGiveTheRecordedMasks) {
  // The order matters. Layer 2's mask, the box at level 130, moves by (3, 5), still covers the
  // mark at (8, 8) and is merged; only then is the layer free to take a new mask from its
  // transparency. Layer 1's mask is switched off and then deleted. The selection is made
  // separately in each document because the command empties it.
  auto run = [](StackDoc& d, bool rec) {
    d.add(1, "a", 4, 4);
    d.add(2, "b", 8, 8);
    selectBox(d, {1, 1, 9, 9}, 130);
    EXPECT_TRUE(d.paper->EventLayerMaskCreate(1, lmHide, rec));
    EXPECT_TRUE(d.paper->EventLayerMaskCreateFromSelection(2, 0, lmReveal, rec));
    EXPECT_TRUE(d.paper->EventLayerMaskMove(2, 3, 5, false, rec));
    EXPECT_TRUE(d.paper->EventLayerMaskEnable(1, false, rec));
    EXPECT_TRUE(d.paper->EventLayerMaskMerge(2, rec));
    EXPECT_TRUE(d.paper->EventLayerMaskCreateFromTransparency(2, rec));
    EXPECT_TRUE(d.paper->EventLayerMaskDelete(1, rec));
  };
  StackDoc live, replay;
  run(live, true);
  run(replay, false);
  ASSERT_EQ(live.count(), replay.count());
  for (Integer i = 0; i < live.count(); ++i) {
    EXPECT_TRUE(StackDoc::sameLayer(*live.at(i), *replay.at(i))) << i;
    EXPECT_EQ(live.at(i)->HasLayerMask(), replay.at(i)->HasLayerMask());
  }
  // Layer 2 is the one left with a mask. Reading by paper position compares what the masks cover,
  // whatever their view positions are.
  for (Integer y = 0; y < 32; ++y)
    for (Integer x = 0; x < 32; ++x)
      ASSERT_EQ(maskAt(live.at(2), x, y), maskAt(replay.at(2), x, y));
}

}  // namespace
}  // namespace vg
