// The document's undo manager: limits of heavy and light records, pushes, and every restore
// through the layer list (image, alpha, pixel command, value, complex, ruler records).
#include "document/undoMngrEx.h"

#include <gtest/gtest.h>

#include <string>

#include "layers/maskMngr.h"
#include "undoFixture.h"

namespace vg {
namespace {

using test::digest;
using test::sameDigest;
using test::UndoDoc;

// n records on the undo list, top first: 'I' heavy image, 'V' light value.
std::string shape(const CUndoMngrEx& m) {
  std::string s;
  // Index 0 is the top of the list. Whatever is not an image record shows as V, so the letters are
  // exact just for tests that push these two kinds.
  for (Integer i = 0; i < m.undoList.count(); ++i)
    s += m.undoList.getAt(i)->dataType == uddtImage ? 'I' : 'V';
  return s;
}

bool pushImage(UndoDoc& d, Integer layer = 0) {
  return d.um->pushUndo(d.layer(layer), sBox{0, 0, 8, 8}, udcnImageBox, 0);
}
// The first number, 10, is the opacity the layer would get. The opacity itself is not changed
// here, since the callers look at the lists and not at the layer. The push's own answer comes
// back, so a refusal can be expected too.
bool pushValue(UndoDoc& d, Integer layer = 0) {
  return d.um->pushUndo(d.layer(layer), 10, 0, udcnValueLayerTrans, 0);
}

TEST(UndoLimits, HeavyRecordsCountLightOnesRideAlong) {
  {
    UndoDoc d(1, 16, 16, 3);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pushImage(d));
    EXPECT_EQ(shape(*d.um), "III");
    // Three heavy records fill the limit, so this light push drops the oldest of them: III becomes
    // VII rather than VIII.
    ASSERT_TRUE(pushValue(d));
    EXPECT_EQ(shape(*d.um), "VII");
    // Counting the one above, 41 light pushes leave 35 records, which is the limit of 3 plus 32.
    // Both remaining heavy records have left at the bottom by then.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(pushValue(d));
    EXPECT_EQ(shape(*d.um), std::string(35, 'V'));
  }
  {
    // With a limit of 1 a light push at the limit evicts the heavy record.
    UndoDoc d(1, 16, 16, 1);
    // 32 light records fit below a heavy one although the limit is 1, which makes 33 records in
    // all.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(pushValue(d));
    ASSERT_TRUE(pushImage(d));
    EXPECT_EQ(shape(*d.um), "I" + std::string(32, 'V'));
    // Records leave from the bottom, so reaching the heavy one takes the 32 light ones beneath it
    // as well. Just the new record remains.
    ASSERT_TRUE(pushValue(d));
    EXPECT_EQ(shape(*d.um), "V");
  }
}

TEST(UndoLimits, RefusedPushKeepsRedoAndChangeLimitClamps) {
  UndoDoc d(1, 16, 16, 3);
  ASSERT_TRUE(pushImage(d));
  ASSERT_TRUE(pushValue(d));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.um->getRedoCnt(), 1);
  // Both pushes are refused: the first names a link command but brings no object, the second gives
  // a pixel box to a command that stores a value. The redo list may be cleared only once a push is
  // accepted, or a refused one would cost a redo step.
  EXPECT_FALSE(d.um->pushUndo(TUndoObject(), udcnComplexLinkLayers, 0, 0, 0, 0, 0, {}));
  EXPECT_FALSE(d.um->pushUndo(d.layer(0), sBox{0, 0, 8, 8}, udcnValueLayerTrans, 0));
  EXPECT_EQ(d.um->getRedoCnt(), 1);
  ASSERT_TRUE(pushValue(d));
  EXPECT_EQ(d.um->getRedoCnt(), 0);

  // The redo limit may not exceed the undo limit, so 20 is cut to 10. The answer tells whether
  // anything changed after that cut, which is why asking for 10 and 10 next gives false.
  EXPECT_TRUE(d.um->changeLimit(10, 20));
  EXPECT_EQ(d.um->undoMaxCnt, 10);
  EXPECT_EQ(d.um->redoMaxCnt, 10);
  EXPECT_FALSE(d.um->changeLimit(10, 10));
  // An undo limit of 0 pulls the redo limit of 5 down to 0 too. Until here the list held the light
  // record on top of the heavy one.
  EXPECT_TRUE(d.um->changeLimit(0, 5));
  EXPECT_EQ(d.um->undoMaxCnt, 0);
  EXPECT_EQ(d.um->redoMaxCnt, 0);
  EXPECT_EQ(shape(*d.um), "V");  // the heavy records are gone, the light one stays
  EXPECT_FALSE(pushValue(d));    // undo is disabled now
  EXPECT_EQ(d.um->getTopRedoLayerID(), -1);
}

// With no limit left, moving a light record to the other list must still end.
TEST(UndoLimits, ZeroLimitsNeverSpin) {
  UndoDoc d(1, 16, 16, 3);
  ASSERT_TRUE(pushValue(d));
  d.um->changeLimit(0, 0);
  // The light record still moves across: a limit of 0 bars new pushes, not the exchange between
  // the lists.
  EXPECT_TRUE(d.undo());
  EXPECT_EQ(d.um->getRedoCnt(), 1);

  UndoDoc z(1, 16, 16, 0);  // a hand-edited profile
  // pushUndo refuses at a limit of 0, so the record is built by hand and put on the list directly.
  auto r = std::make_unique<CUndoData>(z.layer(0)->getUniqueID());
  r->setValue(r->layerID, udcnValueLayerVisible, slotOf(0), slotOf(1), {}, {});
  z.um->undoList.addTop(std::move(r));
  EXPECT_TRUE(z.undo());
  EXPECT_TRUE(z.redo());
}

TEST(UndoRestore, ImageRecordUndoesAndRedoesExactly) {
  UndoDoc d(2, 100, 70);
  CLayerData* ld = d.layer(1);
  const auto before = digest(ld);
  ASSERT_TRUE(d.um->pushUndo(ld, sBox{40, 30, 30, 20}, udcnImageStroke, 0));
  const CUndoData* rec = d.um->getTopUndo();
  // The box spans x 40 to 70 and y 30 to 50. Widened to 32-pixel blocks this becomes x 32 to 96
  // and y 0 to 64, stored as origin and size.
  EXPECT_EQ(rec->getBox(), (sBox{32, 0, 64, 64}));
  EXPECT_EQ(rec->layerIdx, 1);
  ld->Image()->fillImageAll(0xFF123456u);
  ld->updateMipmapCaches(true);
  const auto painted = digest(ld);
  Integer idx = -1;
  TRect r;
  Cardinal ut = 0;
  // Called on the layer list directly rather than through the fixture, to see the layer index and
  // the changed area it reports. The area comes as corners, so 32 plus 64 gives 96.
  ASSERT_TRUE(d.lm.doUndo(d.um.get(), idx, r, ut));
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(r, (TRect{32, 0, 96, 64}));
  // Inside the saved blocks the old pixels are back, outside the painting stays.
  for (Integer y = 0; y < 70; y += 7)
    for (Integer x = 0; x < 100; x += 3) {
      const bool saved = x >= 32 && x < 96 && y < 64;
      // Two entries stand before the pixels in the digest, and the rows are 100 long: pixel (33,
      // 7) is entry 2 + 700 + 33 = 735.
      EXPECT_EQ(ld->Image()->getColor(x, y), (saved ? before : painted)[2 + y * 100 + x])
          << x << "," << y;
    }
  // Redo can match the painted layer only if undo kept the painted blocks while it put the old
  // ones back.
  ASSERT_TRUE(d.redo());
  EXPECT_TRUE(sameDigest(digest(ld), painted));
  EXPECT_EQ(d.um->getUndoCnt(), 1);
}

TEST(UndoRestore, AlphaFillMakesANewRecordEachWay) {
  UndoDoc d(1, 50, 40);
  CLayerData* ld = d.layer(0);
  const auto before = digest(ld);
  ASSERT_TRUE(d.um->pushUndo(ld, sBox{0, 0, 50, 40}, udcnAlphaFill, 2));
  ld->fillAlpha(0xFF);
  ld->updateMipmapCaches(true);
  const auto filled = digest(ld);
  // Kept to compare its address with that of the record undo leaves on the redo list.
  const CUndoData* pushed = d.um->getTopUndo();
  ASSERT_TRUE(d.undo());
  EXPECT_TRUE(sameDigest(digest(ld), before));
  const CUndoData* mirror = d.um->getTopRedo();
  ASSERT_NE(mirror, nullptr);
  EXPECT_NE(mirror, pushed);
  // The edit mode given to the push, 2, has to reach the new record, as redo works from that one.
  EXPECT_EQ(mirror->FRedoEditMode, 2);
  // Redo builds yet another record for the undo list, and the second undo shows that this one
  // holds the old alpha again.
  ASSERT_TRUE(d.redo());
  EXPECT_TRUE(sameDigest(digest(ld), filled));
  EXPECT_NE(d.um->getTopUndo(), mirror);
  ASSERT_TRUE(d.undo());
  EXPECT_TRUE(sameDigest(digest(ld), before));
}

TEST(UndoRestore, ValueRecordOfAGoneLayerIsDropped) {
  UndoDoc d(2, 16, 16);
  ASSERT_TRUE(pushImage(d, 0));
  ASSERT_TRUE(pushValue(d, 1));
  // The top record now names a layer that no longer exists. Undo answers false and drops that one
  // record, with no warning and without clearing the history, so the next undo reaches the image
  // record of layer 0.
  d.lm.deleteLayer(1);
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(d.um->getUndoCnt(), 1);
  EXPECT_TRUE(test::warnings().empty());
  EXPECT_TRUE(d.undo());
}

TEST(UndoRestore, WholeListFlipRestoresPixelsAndRulers) {
  UndoDoc d(3, 40, 30);
  std::vector<std::vector<Cardinal>> before;
  for (Integer i = 0; i < 3; ++i) before.push_back(digest(d.layer(i)));
  // State 100 marks the old ruler list and 200 the new one, so the checks can tell which of them
  // the paper holds.
  d.paper.rulers->add(urkParallel, 1, 100);
  // The command flips every layer and hands the ruler list it replaced to the record.
  for (Integer i = 0; i < 3; ++i)
    applyLayerCmd(d.layer(i), udcnCmdFlipLRAll, d.layer(i)->Image(), wholeLayerBox(d.layer(i)));
  auto flipped = std::make_unique<test::FakeRulers>();
  flipped->add(urkParallel, 1, 200);
  TUndoObject old = d.paper.replaceRulerList(TUndoObject::of(flipped.release()));
  // Pushed after the flip, the record is given the old rulers but no old pixels. Undo has to get
  // those by flipping again, which works because a left-right flip is its own inverse.
  ASSERT_TRUE(d.um->pushUndo(old, udcnCmdFlipLRAll, 0, 0, 0, 0, sBox{0, 0, 40, 30}, 0, 0, {}));
  Integer idx = -1;
  TRect r;
  Cardinal ut = 0;
  ASSERT_TRUE(d.lm.doUndo(d.um.get(), idx, r, ut));
  EXPECT_TRUE(udHas(static_cast<udUpdateType>(ut), udutRuler));
  for (Integer i = 0; i < 3; ++i) EXPECT_TRUE(sameDigest(digest(d.layer(i)), before[i])) << i;
  EXPECT_EQ(d.paper.rulers->items[0]->state, 100);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.paper.rulers->items[0]->state, 200);
  EXPECT_NE(digest(d.layer(0)), before[0]);
  EXPECT_EQ(d.um->getUndoCnt(), 1);
  EXPECT_EQ(d.um->getRedoCnt(), 0);
  // The record made the round trip over the redo list and must be marked as an undo record again.
  EXPECT_FALSE(d.um->getTopUndo()->bNowRedo);
}

// A visible-layer command's record names the layers it changed; a hidden layer is left alone.
TEST(UndoRestore, VisibleLayerCommandLeavesOtherLayersAlone) {
  UndoDoc d(3, 40, 30);
  const auto hidden = digest(d.layer(1));
  // Layer 1 is not made invisible here. It stands for a hidden layer because it is neither flipped
  // nor named in the record's ids.
  for (Integer i : {0, 2})
    applyLayerCmd(d.layer(i), udcnCmdVisFlipLR, d.layer(i)->Image(), wholeLayerBox(d.layer(i)));
  const auto flipped0 = digest(d.layer(0));
  ASSERT_TRUE(d.um->pushUndo(d.layer(0), sBox{0, 0, 40, 30}, udcnCmdVisFlipLR, 0));
  // The ids are set by hand after the push. Undo and redo must both go by them, or layer 1 would
  // come out mirrored.
  d.um->getTopUndo()->FLayerIDs = {d.layer(0)->getUniqueID(), d.layer(2)->getUniqueID()};
  ASSERT_TRUE(d.undo());
  EXPECT_NE(digest(d.layer(0)), flipped0);
  EXPECT_TRUE(sameDigest(digest(d.layer(1)), hidden));
  ASSERT_TRUE(d.redo());
  EXPECT_TRUE(sameDigest(digest(d.layer(0)), flipped0));
  EXPECT_TRUE(sameDigest(digest(d.layer(1)), hidden));
}

TEST(UndoComplex, BuilderRowsAndEmptyHandlerSlots) {
  UndoDoc d(2, 16, 16);
  // An id no layer has: nothing pushed, the lists as they were.
  ASSERT_TRUE(pushValue(d));
  ASSERT_TRUE(d.undo());
  EXPECT_FALSE(d.um->pushUndo(TUndoObject(), udcnComplexAddLayer, 1, 999999, 0, 0, 0, {}));
  EXPECT_EQ(d.um->getUndoCnt(), 0);
  EXPECT_EQ(d.um->getRedoCnt(), 1);

  const Integer id1 = d.layer(1)->getUniqueID();
  // The push is given an empty object and no box, so the record finds the layer and its size
  // through the id. Of the numbers, 7 lands in dataVal1, 3 becomes the undo mode and 4 the redo
  // mode.
  ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnComplexAddLayer, 1, id1, 7, 8, 3, 4, {}));
  CUndoData* add = d.um->getTopUndo();
  EXPECT_EQ(add->dataObj.as<CLayerData>(), d.layer(1));
  EXPECT_EQ(add->layerID, id1);
  EXPECT_EQ(add->getBox(), (sBox{0, 0, 16, 16}));
  EXPECT_EQ(add->dataVal1.all, 7);
  EXPECT_EQ(add->FUndoEditMode, 3);
  EXPECT_EQ(add->FRedoEditMode, 4);

  auto layers = std::make_unique<CLayerMngr>(4, 16);
  ASSERT_TRUE(
      d.um->pushUndo(TUndoObject::of(layers.release()), udcnComplexResize, 1, 20, 30, 40, 0, {}));
  CUndoData* rs = d.um->getTopUndo();
  // The push is not told the paper, yet the record keeps a pointer to it. The last of the numbers
  // 20, 30 and 40 goes to dataVal0.
  EXPECT_EQ(slotPtr(rs->dataVal3), static_cast<void*>(&d.paper));
  EXPECT_EQ(rs->dataVal0.all, 40);
  EXPECT_EQ(rs->layerIdx, 1);

  // The move command gets the address of two offsets packed into a number. The record must hold
  // the values themselves, since the array belongs to the caller; the second one, -6, shows up in
  // dataVal1.
  const Integer p[2] = {5, -6};
  ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnComplexMoveLayersPos, 0,
                             static_cast<Int64>(reinterpret_cast<std::intptr_t>(p)), 9, 0, 0, {}));
  EXPECT_EQ(d.um->getTopUndo()->dataVal1.all, -6);

  // Without their handlers the restores fail; a failed undo empties the history.
  EXPECT_FALSE(d.undo());
  // One warning, and all three records pushed above are gone, not just the one that failed.
  EXPECT_EQ(test::warnings().size(), 1u);
  EXPECT_EQ(d.um->getUndoCnt(), 0);
  EXPECT_EQ(d.um->getRedoCnt(), 0);
}

TEST(UndoValue, RenameTwiceUndoTwiceRedoTwice) {
  UndoDoc d(1, 16, 16);
  CLayerData* ld = d.layer(0);
  ld->setCaption("a");
  // The texts go in as addresses cast to numbers. The string from is gone when the lambda returns,
  // so the record needs its own copy for a later undo to bring back "a".
  auto rename = [&](const char* to) {
    std::string from = ld->Caption();
    ASSERT_TRUE(d.um->pushUndo(
        ld, static_cast<Int64>(reinterpret_cast<std::intptr_t>(from.c_str())),
        static_cast<Int64>(reinterpret_cast<std::intptr_t>(to)), udcnValueLayerName, 0));
    ld->setCaption(to);
  };
  // Two records result, a to b and b to c. The last undo below checks that the second still has
  // its texts the right way round after a full trip through both lists.
  rename("b");
  rename("c");
  ASSERT_TRUE(d.undo());
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(ld->Caption(), "a");
  ASSERT_TRUE(d.redo());
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(ld->Caption(), "c");
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(ld->Caption(), "b");
}

TEST(UndoValue, PropertyChangeExchangesOnlyItsBits) {
  UndoDoc d(1, 16, 16);
  CLayerData* ld = d.layer(0);
  ld->setCaption("same");
  ld->setOpacity(200);
  ld->setDitherEnable(true);
  ld->SetSheetColor(lscRed, 0);
  const TLayerMode mode = ld->mode();
  // The name goes along as a buffer of 5 bytes, four letters and the closing zero, and the bits
  // say which properties change. This must run before the change: the old opacity of 200 is not
  // passed in, so the record has to read it from the layer.
  auto push = [&](Integer bits) {
    TUndoObject buf = TUndoObject::copyOf("same", 5);
    ASSERT_TRUE(
        d.um->pushUndo(TUndoObject::of(ld), udcnValueLayerProperties, bits, 0, 0, 0, 0, buf));
  };
  push(0x4);  // opacity only
  ld->setOpacity(50);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(ld->Opacity(), 200);
  // These properties were set to known values above, so a restore that writes more than the
  // opacity from unfilled fields would show here.
  EXPECT_EQ(ld->mode(), mode);
  EXPECT_TRUE(ld->ditherEnable());
  EXPECT_EQ(ld->SheetColor(), lscRed);
  EXPECT_EQ(ld->Caption(), "same");
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(ld->Opacity(), 50);

  // The edit lock goes both ways with the record.
  push(0x80);
  ld->setLocked(true);
  // The first undo runs while the layer is locked, so the lock must not stop the restore. The
  // second round shows that the record still carries the right state after being exchanged once.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(d.undo());
    EXPECT_FALSE(ld->Locked());
    ASSERT_TRUE(d.redo());
    EXPECT_TRUE(ld->Locked());
  }
}

TEST(UndoValue, SimpleValuesExchange) {
  UndoDoc d(2, 16, 16);
  CLayerData* ld = d.layer(1);
  // (visible, opacity, mask protection, link, clipping, paper colour)
  ASSERT_TRUE(d.um->pushUndo(ld, 0, 0, udcnValueLayerVisible, 0));
  // The pushes for visibility, mask protection and clipping are given the new value, 0 or 1, and
  // find the old one on the layer. So the change has to follow its push.
  ld->setVisible(false);
  ASSERT_TRUE(d.um->pushUndo(ld, 1, 0, udcnValueLayerMaskProtected, 0));
  ld->setMaskProtected(true);
  ASSERT_TRUE(d.um->pushUndo(ld, 1, 0, udcnValueLayerClipping, 0));
  ld->ChangeUnderLyrClip(true);
  // The position record is given the position to go back to.
  const TPoint was = ld->ViewPos();
  ASSERT_TRUE(d.um->pushUndo(ld, was.x, was.y, udcnValueLayerPos, 0));
  ld->setViewPos({5, 6});
  // The object is the paper here, not a layer. The old colour is not passed in, yet the undos must
  // bring back 0x00FFFFFF.
  ASSERT_TRUE(
      d.um->pushUndo(TUndoObject::of(&d.paper), udcnValuePaperColor, 0x123456, 0, 0, 0, 0, {}));
  d.paper.color = 0x123456;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.paper.color, 0x00FFFFFFu);
  EXPECT_EQ(ld->ViewPos(), was);
  EXPECT_FALSE(ld->isClipped());
  EXPECT_FALSE(ld->MaskProtected());
  EXPECT_TRUE(ld->Visible());
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.paper.color, 0x123456u);
  EXPECT_EQ(ld->ViewPos(), (TPoint{5, 6}));
  EXPECT_TRUE(ld->isClipped());
  EXPECT_TRUE(ld->MaskProtected());
  EXPECT_FALSE(ld->Visible());
}

TEST(UndoRuler, RecordsExchangeWithTheRulerList) {
  UndoDoc d(1, 16, 16);
  test::FakeRulers& rl = *d.paper.rulers;
  // The arguments are kind, id and state. The records below refer to the rulers by index and by
  // these ids.
  rl.add(urkParallel, 11, 1);
  rl.add(urkPerspective, 12, 2);
  // An insert: undo takes it out, redo puts it back.
  rl.add(urkRadiant, 13);
  // Pushed once the ruler is in the list, with its index 2 and id 13. Redo has to bring back the
  // same id at the same place and make it the active ruler.
  ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnRulerInsert, 2, 13, 0, 0, 0, {}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(rl.count(), 2);
  ASSERT_TRUE(d.redo());
  ASSERT_EQ(rl.count(), 3);
  EXPECT_EQ(rl.uniqueID(2), 13);
  EXPECT_EQ(rl.active, 2);
  // A perspective edit exchanges the state with the saved copy.
  auto saved = new test::FakeRuler{12, urkPerspective, true, "", 255, 1};
  // The live state was 2 and becomes 9, while the saved copy holds 1. So the 1 after undo must
  // come from the copy, and redo proves that the 9 was kept in exchange.
  rl.items[1]->state = 9;
  ASSERT_TRUE(d.um->pushUndo(TUndoObject::of(saved), udcnRulerOption, 1, 12, 0, 0, 0, {}));
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(rl.items[1]->state, 1);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(rl.items[1]->state, 9);
  // The same command on a parallel ruler fails and clears the history.
  auto saved0 = new test::FakeRuler{11, urkParallel, true, "", 255, 0};
  ASSERT_TRUE(d.um->pushUndo(TUndoObject::of(saved0), udcnRulerOption, 0, 11, 0, 0, 0, {}));
  EXPECT_FALSE(d.undo());
  // The perspective record from before is lost too, not just the one that failed.
  EXPECT_EQ(d.um->getUndoCnt(), 0);
  // Names, density and visibility take val2 on undo and val3 on redo.
  ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnRulerName, 0, 11,
                             static_cast<Int64>(reinterpret_cast<std::intptr_t>("old")),
                             static_cast<Int64>(reinterpret_cast<std::intptr_t>("new")), 0, {}));
  // The test does not set these names or densities on the ruler itself, so the values checked
  // below must come from the records.
  ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnRulerDens, 0, 11, 10, 20, 0, {}));
  ASSERT_TRUE(d.undo());
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(rl.items[0]->title, "old");
  EXPECT_EQ(rl.items[0]->dens, 10);
  ASSERT_TRUE(d.redo());
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(rl.items[0]->title, "new");
  EXPECT_EQ(rl.items[0]->dens, 20);
}

// Random edits, then undo all and redo all: every step's state comes back exactly.
TEST(UndoRoundTrip, RandomStepsUndoAndRedoBitForBit) {
  // The limit of 200 is far above the 40 steps, so no record is evicted and the whole run can be
  // undone.
  UndoDoc d(3, 90, 70, 200, 99);
  std::uint32_t s = 12345;
  // A xorshift generator with a fixed start gives the same steps on every run. The result lies in
  // 0 to n - 1, so n must not be 0.
  auto rnd = [&](Integer n) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<Integer>(s % static_cast<std::uint32_t>(n));
  };
  // Joins the pixels, opacity and visibility of the three layers with the current selection's
  // index and the id and position of each selection. A selection too many or too few changes the
  // length as well.
  auto state = [&] {
    std::vector<Cardinal> all;
    for (Integer i = 0; i < 3; ++i) {
      auto dg = digest(d.layer(i));
      all.insert(all.end(), dg.begin(), dg.end());
      all.push_back(d.layer(i)->Opacity());
      all.push_back(d.layer(i)->Visible());
    }
    const CMaskMngr& mm = *d.paper.masks;
    all.push_back(static_cast<Cardinal>(mm.getCurIndex()));
    for (Integer i = 0; i < mm.getMaskCount(); ++i) {
      all.push_back(static_cast<Cardinal>(mm.getMask(i)->getUniqueID()));
      all.push_back(static_cast<Cardinal>(mm.getMask(i)->viewPos().x));
      all.push_back(static_cast<Cardinal>(mm.getMask(i)->viewPos().y));
    }
    return all;
  };
  // states[0] is the start and states[k] the document after k steps, so 40 steps give 41 entries.
  std::vector<std::vector<Cardinal>> states{state()};
  for (int step = 0; step < 40; ++step) {
    const Integer li = rnd(3);
    CLayerData* ld = d.layer(li);
    CMaskMngr& mm = *d.paper.masks;
    switch (rnd(5)) {
      case 3: {  // a selection inserted and made current
        const Integer was = mm.getCurIndex();
        const Integer at = mm.insertMask(rnd(mm.getMaskCount() + 1));
        ASSERT_GE(at, 0);
        // The old and the new current index travel in one number, as its words w0 and w1, so that
        // undo can go back to the one and redo on to the other.
        LDATA64 cur{};
        cur.w0 = static_cast<Word>(was);
        cur.w1 = static_cast<Word>(at);
        mm.setCurIndex(at);
        // Pushed after the insertion, because the new selection's id is not known earlier.
        ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnMaskInsert, li, at,
                                   mm.getMask(at)->getUniqueID(), cur.all, 0, {}));
        break;
      }
      case 4: {  // a selection moved
        const Integer mi = rnd(mm.getMaskCount());
        // Each offset lies between -4 and 4. The record is given the way back: for a move by 3 it
        // gets -3.
        const Integer dx = rnd(9) - 4, dy = rnd(9) - 4;
        CMaskData* md = mm.getMask(mi);
        md->setViewPos({md->viewPos().x + dx, md->viewPos().y + dy});
        ASSERT_TRUE(d.um->pushUndo(TUndoObject(), udcnMaskMovePos, li, mi, -dx, -dy, 0, {}));
        break;
      }
      case 0: {  // a stroke box
        // The box may reach past the 90 x 70 layer, up to x 79 + 30 = 109, so clipping is tested
        // as well. The push comes before the fill, while the old pixels are still there.
        const sBox b{rnd(80), rnd(60), 1 + rnd(30), 1 + rnd(30)};
        ASSERT_TRUE(d.um->pushUndo(ld, b, udcnImageStroke, 0));
        sBox fb = b;
        ld->Image()->fillImage(&fb, 0xFF000000u | static_cast<Cardinal>(rnd(0xFFFFFF)));
        ld->updateMipmapCaches(b, true);
        break;
      }
      case 1:  // an alpha fill
        ASSERT_TRUE(d.um->pushUndo(ld, wholeLayerBox(ld), udcnAlphaFill, 0));
        ld->fillAlpha(static_cast<Cardinal>(rnd(256)));
        ld->updateMipmapCaches(true);
        break;
      // rnd(5) gives 0 to 4, so this is case 2: opacity or visibility, picked by one more draw.
      default:
        if (rnd(2) == 0) {
          const Integer v = rnd(256);
          ASSERT_TRUE(d.um->pushUndo(ld, v, 0, udcnValueLayerTrans, 0));
          ld->setOpacity(static_cast<Byte>(v));
        } else {
          ASSERT_TRUE(d.um->pushUndo(ld, !ld->Visible(), 0, udcnValueLayerVisible, 0));
          ld->setVisible(!ld->Visible());
        }
        break;
    }
    states.push_back(state());
  }
  // Undoing step k must give the state before it. After 40 undos the list is empty, and a further
  // one answers false.
  for (std::size_t k = states.size() - 1; k > 0; --k) {
    ASSERT_TRUE(d.undo()) << k;
    ASSERT_TRUE(sameDigest(state(), states[k - 1])) << "undo to " << k - 1;
  }
  EXPECT_FALSE(d.undo());
  for (std::size_t k = 1; k < states.size(); ++k) {
    ASSERT_TRUE(d.redo()) << k;
    ASSERT_TRUE(sameDigest(state(), states[k])) << "redo to " << k;
  }
}

}  // namespace
}  // namespace vg
