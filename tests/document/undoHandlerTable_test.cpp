// The complex undo handlers, one table: each row makes its operation's change by hand (or
// through the document's own command) and pushes the record the command pushes; undo, redo
// and undo again must leave layers (pixels, ids, order, set pairs, attributes, layer masks)
// and saved selections identical to each side, and a record whose layer has gone must fail
// without changing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/exUtils2.h"
#include "document/paper.h"
#include "document/undoLayerLists.h"
#include "layers/maskMngr.h"
#include "paperFixture.h"
#include "undoHandlerFixture.h"

namespace vg {
namespace {

using test::addressOf;
using test::differs;
using test::DocState;
using test::TableDoc;

// Runs three tests over two tables of rows, each row being a function that changes a fresh
// TableDoc and leaves an undo record. The rows of handlerRows mostly build the change and the
// record by hand, while those of commandRows call the document's commands. A DocState taken after
// the row's preparation and one taken after its run are the two sides that undoRedoTwice expects
// to see again. The third test takes the handler rows that name a gone layer, swaps that layer
// after the push, and expects undo to fail and leave the document alone.
struct HandlerRow {
  const char* name;
  // Makes the change and pushes its record; false when that failed.
  std::function<bool(TableDoc&)> run;
  // The index of a layer whose removal must make the record fail (-1: not applicable).
  Integer gone;
  // Sets the document up before the state the undo must come back to (optional).
  std::function<void(TableDoc&)> prepare = nullptr;
};

// Mixes the two ways a layer can move: layer 1 is exchanged for a copy and its former object goes
// into the list, while layer 5 and the mask of set end 4 are only shifted. Undo therefore has to
// swap one back and shift the others by the opposite offset.
bool moveSelected(TableDoc& t, udCmdName cmd) {
  // Static, because the record gets its address as a number and the array must outlive this
  // function.
  static const Integer offset[2] = {10, 5};
  const TPoint d{10, 5};
  auto copies = t.copyList();
  t.replace(*copies, 1, 1);
  t.at(5)->moveParallel(&d);
  t.at(4)->OffsetLayerMask(d.x, d.y);
  // Of the three commands that come here, the plain layer move is the one that leaves the
  // selection where it is.
  if (cmd != udcnComplexMoveSelectedLayers) t.moveSelection(d);
  auto selected = std::make_unique<TUndoIntList>(TUndoIntList{1, 4, 5});
  if (!t.push(TUndoObject::of(copies.get()), cmd, 1, addressOf(offset), 0, 0,
              TUndoObject::of(selected.get())))
    return false;
  // The push was given raw pointers, so both lists are let go only once it has succeeded. On the
  // early return above, the unique_ptrs still delete them.
  copies.release();
  selected.release();
  return true;
}

// Replaces each layer in which by its variant and keeps the former one in the slot of the same
// number. The indices must be ascending and not empty, as the first goes into the record and the
// last sets the length of a transform's list: {3, 4} gives five slots, 0 to 4. A smaller last
// index would cut off and delete a former layer.
bool exchangeCopies(TableDoc& t, udCmdName cmd, std::vector<Integer> which, bool withSelection) {
  auto copies = t.copyList();
  for (Integer i : which) t.replace(*copies, i, i);
  TUndoObject sel;
  if (withSelection) {
    auto turned = std::make_unique<CMaskData>(0, 40, 30);
    sBox b{20, 2, 5, 20};
    turned->Image()->fillArea(&b, 99);
    turned->updateMipmap();
    // The former selection leaves the mask manager here and travels in the record's last argument.
    sel = TUndoObject::of(t.p.__getMaskMngr()->replaceAt(0, std::move(turned)).release());
  }
  // A transform's list is as long as the entries it reaches.
  if (cmd == udcnComplexTransformLayer) copies->resize(std::size_t(which.back() + 1));
  if (!t.push(TUndoObject::of(copies.get()), cmd, which.front(), 0, 0, 0, sel)) return false;
  copies.release();
  return true;
}

// Collects one old value per layer in index order, each read just before it is changed. Set begin
// 2 is left unchanged by three of the four cases, but its value is pushed all the same, so that
// list position and layer index stay equal.
bool layerValues(TableDoc& t, udCmdName cmd) {
  auto values = std::make_unique<TUndoByteList>();
  for (Integer i = 0; i < t.p.getLayerCount(); ++i) {
    CLayerData* ld = t.at(i);
    switch (cmd) {
      case udcnComplexOpacity:
        values->push_back(ld->Opacity());
        // Gives 40, 50, 70, 80 and 90 to layers 0, 1, 3, 4 and 5, so values put back on the wrong
        // layer would show.
        if (i != 2) ld->setOpacity(Byte(40 + 10 * i));
        break;
      case udcnComplexMaskprotect:
        values->push_back(ld->MaskProtected());
        if (i != 2) ld->setMaskProtected(i % 2 == 0);
        break;
      case udcnComplexLockLayers:
        values->push_back(ld->Locked());
        // Unlike the other cases this one also writes to the set's begin entry: odd indices are
        // locked, even ones unlocked.
        ld->setLocked(i % 2 == 1);
        break;
      default:
        values->push_back(ld->isClipped());
        // Asks for clipping from index 3 up and for none below. The result is ignored; what counts
        // is the state that DocState reads afterwards.
        if (i != 2) (void)ld->ChangeUnderLyrClip(i >= 3);
        break;
    }
  }
  if (!t.push(TUndoObject::of(values.get()), cmd, 3, 0, 0, 0)) return false;
  values.release();
  return true;
}

// Layers 0 and 1 merged into one at 0 (an older group or a clipping group).
bool mergeRun(TableDoc& t, udCmdName cmd) {
  // Copied before the pops, while index 0 is still the lower layer.
  auto merged = t.variant(0);
  auto list = std::make_unique<CLayerMngr::TLayerList>();
  // Popping index 0 twice takes both layers, because the second moves down after the first pop.
  // The list ends up bottom first: former 0, then former 1.
  list->push_back(t.lm->popAt(0));
  list->push_back(t.lm->popAt(0));
  t.lm->insertAt(0, std::move(merged));
  t.lm->renumberIndex();
  if (!t.push(TUndoObject::of(list.get()), cmd, 0, 2, 0, 0)) return false;
  list.release();
  return true;
}

const std::vector<HandlerRow>& handlerRows() {
  // Built on the first call and then kept, so the tests that loop over the table share it. The
  // rows hold no document; each run works on the one it is given.
  static const std::vector<HandlerRow> rows = {
      {"insert layers (a new order)",
       [](TableDoc& t) {
         // Holds unique ids rather than indices, bottom first, and is filled before the moves, so
         // it describes the order undo has to restore.
         auto order = std::make_unique<TUndoIntList>();
         for (Integer i = 0; i < t.p.getLayerCount(); ++i) order->push_back(t.id(i));
         t.lm->moveLayer(5, 0);
         t.lm->moveLayer(0, 2);
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(order.get()), udcnComplexInsertLayers, 4, 0, 0, 0))
           return false;
         order.release();
         return true;
       },
       -1},
      {"delete layers",
       [](TableDoc& t) {
         auto list = std::make_unique<TUndoLayerList>();
         // The higher index goes first: popping 1 before 5 would move the former layer 5 to index
         // 4.
         list->push_back(t.lm->popAt(5).release());
         list->push_back(t.lm->popAt(1).release());
         t.lm->chkCurIndex();
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(list.get()), udcnComplexDeleteLayers, 5, 0, 0, 0)) {
           // The list holds raw pointers that were released from their owners, so destroying it
           // would not delete the two layers.
           for (CLayerData* l : *list) delete l;
           return false;
         }
         list.release();
         return true;
       },
       -1},
      {"duplicate layers",
       [](TableDoc& t) {
         auto list = std::make_unique<TUndoLayerList>();
         t.lm->insertAt(5, t.variant(5));
         t.lm->insertAt(1, t.variant(0));
         t.lm->renumberIndex();
         // The first copy went in at 5 and was pushed up to 6 by the second one at 1. So 6 and 1
         // are the copies, while the originals are at 7 and 0.
         list->push_back(t.at(6));
         list->push_back(t.at(1));
         if (!t.push(TUndoObject::of(list.get()), udcnComplexDuplicateLayers, 0, 6, 0, 0))
           return false;
         // Only the list itself changes hands; the layers it points to stay in the layer manager.
         list.release();
         return true;
       },
       6},
      {"paste layers",
       [](TableDoc& t) {
         auto list = std::make_unique<TUndoLayerList>();
         // One past the top index 5, so the copy becomes the highest layer and no other index
         // changes.
         t.lm->insertAt(6, t.variant(5));
         t.lm->renumberIndex();
         list->push_back(t.at(6));
         if (!t.push(TUndoObject::of(list.get()), udcnComplexPasteLayers, 0, 6, 0, 0)) return false;
         list.release();
         return true;
       },
       6},
      {"split with the selection",
       [](TableDoc& t) {
         CLayerData* src = t.at(1);
         SByteImage before;
         initByteImage(before);
         sBox whole{0, 0, src->Image()->Width(), src->Image()->Height()};
         // Must come before the hole is made: these alpha values are what the record needs to fill
         // it again.
         if (!captureByteImageAlpha(&before, src->Image(), &whole)) return false;
         // The split-off layer above it takes what the selection covered.
         t.lm->insertAt(2, t.variant(1));
         t.lm->renumberIndex();
         SByteImage hole;
         initByteImage(hole);
         // 10 x 8 is the size of the saved selection, and the 80 bytes are all set to zero.
         // Written back at (3, 4), they clear the alpha of layer 1 exactly where TableDoc's
         // selection lies.
         allocByteImage(hole, 10, 8);
         std::fill(hole.data, hole.data + 80, Byte{0});
         sBox at{3, 4, 10, 8};
         restoreByteImageAlpha(&hole, src->Image(), &at);
         freeByteImage(hole);
         src->updateMipmapCaches(true);
         // The record names the source by index and id and the split-off layer by pointer, and it
         // carries the address of the captured bytes. After a successful push this row must not
         // free them, so only the failure path does.
         if (!t.push(TUndoObject::of(t.at(2)), udcnComplexSplitWithMask, 1, t.id(1), 0,
                     addressOf(before.data))) {
           freeByteImage(before);
           return false;
         }
         return true;
       },
       1},
      {"layers moved together (a copy and a shift)",
       [](TableDoc& t) { return t.p.eventLayerMoveEx2(t.p.FlowImage(), 0, 3, 2, true, true); }, -1,
       [](TableDoc& t) {
         // The common link index joins layer 5 to the move that starts from layer 0.
         t.at(0)->setLinkIndex(1);
         t.at(5)->setLinkIndex(1);
         // Layer 5 reaches past the paper on every side, so it only shifts; layer 0 grows.
         auto wide = std::make_unique<CLayerData>(5, false);
         // At 60 x 40 with view position (10, 5), the layer spans x -10 to 49 and y -5 to 34 on a
         // 40 x 30 paper. The margins of 10 and 5 exceed the move of 3 and 2, so it still covers
         // the paper afterwards.
         ASSERT_TRUE(wide->createLayer(60, 40, 64, LM_STD, ltRaster));
         test::fillSparseLayer(*wide->Image(), 9, 3);
         wide->updateMipmapCaches(false);
         wide->setViewPos({10, 5});
         wide->setVisible(true);
         // The link set above belonged to the layer now being replaced; the new object needs its
         // own.
         wide->setLinkIndex(1);
         t.lm->__replaceLayerData(5, std::move(wide)).reset();
       }},
      {"layer moved with its selection",
       [](TableDoc& t) {
         // The command pushes the record itself, so its result is the row's result.
         return t.p.eventLayerSelectMove(t.p.FlowImage(), 1, 0, TPoint{4, 3}, true);
       },
       1},
      {"selected layers moved",
       [](TableDoc& t) { return moveSelected(t, udcnComplexMoveSelectedLayers); }, -1},
      {"selected layers moved with the selection",
       [](TableDoc& t) { return moveSelected(t, udcnComplexMoveSelectedLayersMask); }, -1},
      {"selected layers' selected area moved",
       [](TableDoc& t) { return moveSelected(t, udcnComplexMoveSelectedLayersSelectedArea); }, -1},
      {"group moved",
       [](TableDoc& t) {
         static const Integer offset[2] = {-6, 2};
         const TPoint d{-6, 2};
         // Two slots for the two layers of the group. Slot 0 gets the former layer 0; slot 1 stays
         // null, as layer 1 is only shifted.
         auto copies = std::make_unique<CLayerMngr::TLayerList>(2);
         t.replace(*copies, 0, 0);
         t.at(1)->moveParallel(&d);
         t.p.moveSelect(0, d, false);
         if (!t.push(TUndoObject::of(copies.get()), udcnComplexMoveLayerGroupSelPos, 0, 2,
                     addressOf(offset), 0))
           return false;
         copies.release();
         return true;
       },
       0},
      {"linked layers moved",
       [](TableDoc& t) {
         static const Integer offset[2] = {7, -3};
         const TPoint d{7, -3};
         // Here the list spans the whole document and only slot 5 is filled; layer 0 is shifted in
         // place.
         auto copies = t.copyList();
         t.replace(*copies, 5, 5);
         t.at(0)->moveParallel(&d);
         t.p.moveSelect(0, d, false);
         if (!t.push(TUndoObject::of(copies.get()), udcnComplexMoveLayerLinkSelPos, 0,
                     addressOf(offset), 0, 0))
           return false;
         copies.release();
         return true;
       },
       0,
       [](TableDoc& t) {
         // Set before the first DocState is taken, so link index 2 belongs to both sides and is
         // not part of the change.
         t.at(0)->setLinkIndex(2);
         t.at(5)->setLinkIndex(2);
       }},
      {"set members trimmed",
       [](TableDoc& t) {
         // Only member 3 is exchanged, while the record names the set by the index and id of its
         // end entry 4.
         auto copies = t.copyList();
         t.replace(*copies, 3, 3);
         if (!t.push(TUndoObject::of(copies.get()), udcnComplexCutOutsideLayerset, 4, t.id(4), 0,
                     0))
           return false;
         copies.release();
         return true;
       },
       -1},
      {"selected layers flipped",
       [](TableDoc& t) {
         return exchangeCopies(t, udcnComplexFlipSelectedLayersHorizontally, {1, 5}, true);
       },
       -1},
      {"selected layers turned",
       [](TableDoc& t) {
         // The replacements are mirrored, not turned. The record exchanges whole layers, so pixels
         // that differ are enough.
         return exchangeCopies(t, udcnComplexRotateSelectedLayers90, {0, 3}, false);
       },
       -1},
      {"transform of a set",
       [](TableDoc& t) {
         return exchangeCopies(t, udcnComplexTransformLayer, {3, 4}, true);
       },
       -1},
      {"alpha cleared inside the selection",
       [](TableDoc& t) { return t.p.eventLayerDeleteWithMaskEx(5, true); }, 5},
      {"opacity", [](TableDoc& t) { return layerValues(t, udcnComplexOpacity); }, -1},
      {"transparency lock", [](TableDoc& t) { return layerValues(t, udcnComplexMaskprotect); }, -1},
      {"edit lock", [](TableDoc& t) { return layerValues(t, udcnComplexLockLayers); }, -1},
      {"clipping", [](TableDoc& t) { return layerValues(t, udcnComplexClippingLayers); }, -1},
      {"clipping group released",
       [](TableDoc& t) {
         // The set and layer 5 were clipped onto layer 1.
         (void)t.at(2)->ChangeUnderLyrClip(false);
         (void)t.at(5)->ChangeUnderLyrClip(false);
         // The list counts the set's three entries.
         return t.push(TUndoObject(), udcnComplexLayerReleaseClippingGroup, 1, 1, 0, 4);
       },
       1,
       [](TableDoc& t) {
         (void)t.at(2)->ChangeUnderLyrClip(true);
         (void)t.at(5)->ChangeUnderLyrClip(true);
       }},
      {"text edited",
       [](TableDoc& t) {
         CLayerData* tl = t.at(6);
         std::shared_ptr<TFontList> chars = tl->textList();
         // Pushed before the edit, while the layer still has its old box, caption and images. The
         // 4 and 5 match the text position that addTextLayer set.
         if (!t.push(TUndoObject::of(&chars), udcnComplexEditTextLayer, 6, 4, 5, 0)) return false;
         tl->setTextList(TableDoc::textList(u"XYZ"));
         tl->setCaption("XYZ");
         tl->setTextBox({1, 1, 30, 12});
         tl->setTextDstPos({2, 3});
         auto images = std::make_unique<TMTCList>();
         for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
           // Other size and other colour than the 16 x 16 images of addTextLayer, so the text
           // image hash has to change as well.
           images->push_back(std::make_unique<TMTC>(32 >> k, 16 >> k));
           images->back()->fillAll(0xFF00FF00u);
         }
         (void)tl->replaceTextImages(std::move(images));
         return true;
       },
       6, [](TableDoc& t) { t.addTextLayer(u"AB"); }},
      {"text moved by (5, 0)",
       [](TableDoc& t) {
         CLayerData* tl = t.at(6);
         // Also pushed ahead of the change. If moveText then refuses, the row returns false and
         // the test stops there.
         if (!t.push(TUndoObject(), udcnComplexMoveTextLayer, 6, 4, 5, 0)) return false;
         return tl->moveText(5, 0);
       },
       6, [](TableDoc& t) { t.addTextLayer(u"AB"); }},
      {"layer mask added",
       [](TableDoc& t) {
         // Layer 0 had no mask before, so the record has no former object to carry.
         t.d.mask(0, 0);
         return t.push(TUndoObject(), udcnComplexAddLayerMask, 0, 0, 0, 0);
       },
       0},
      {"layer mask added from the selection",
       [](TableDoc& t) {
         t.d.mask(0, 255);
         // A new 40 x 30 selection takes the place of the old one, and the old object is what the
         // record receives.
         PMaskData old = t.p.__getMaskMngr()->replaceAt(0, std::make_unique<CMaskData>(0, 40, 30));
         return t.push(TUndoObject::of(old.release()), udcnComplexAddLayerMaskFromSelection, 0, 0,
                       0, 0);
       },
       0},
      {"layer mask deleted",
       [](TableDoc& t) {
         auto md = std::make_unique<TLayerMaskData>();
         // The mask leaves the layer and goes into md, which is then handed to the record for undo
         // to attach again.
         t.at(1)->DetachLayerMask(md.get());
         return t.push(TUndoObject(), udcnComplexDeleteLayerMask, 1, 0, 0, 0,
                       TUndoObject::of(md.release()));
       },
       1},
      {"layer mask replaced, the selection moved",
       [](TableDoc& t) {
         auto old = std::make_unique<TLayerMaskData>();
         t.at(1)->DetachLayerMask(old.get());
         t.d.mask(1, 128);
         t.at(1)->setMaskViewPos({2, 3});
         // The same shift of (3, 4) appears in the push below; the two must agree for undo to
         // bring the selection back.
         t.moveSelection({3, 4});
         return t.push(TUndoObject::of(t.at(1)), udcnComplexMoveLayerMask, 0, 3, 4, 1,
                       TUndoObject::of(old.release()));
       },
       1},
      {"merged down",
       [](TableDoc& t) {
         auto list = std::make_unique<CLayerMngr::TLayerList>(2);
         // Read before the pop, since index 1 names another layer afterwards. The id of layer 0 in
         // the push is the opposite case: it is read after the replacement and so belongs to the
         // merged layer.
         const Integer upperId = t.id(1);
         (*list)[0] = t.lm->__replaceLayerData(0, t.variant(0));
         (*list)[1] = t.lm->popAt(1);
         t.lm->chkCurIndex();
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(list.get()), udcnComplexBindLayer, 1, upperId, t.id(0),
                     t.id(0)))
           return false;
         list.release();
         return true;
       },
       0},
      {"flattened",
       [](TableDoc& t) {
         auto merged = t.variant(0);
         auto list = std::make_unique<TUndoLayerList>(6, nullptr);
         // Slots are numbered by former index, and the pops run from 5 down to 0 so that each
         // index is still right when used. The set at 2 to 4 is not taken, so its slots stay null
         // and it ends up above the merged layer.
         for (Integer i : {5, 1, 0}) (*list)[std::size_t(i)] = t.lm->popAt(i).release();
         t.lm->insertAt(0, std::move(merged));
         t.lm->chkCurIndex();
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(list.get()), udcnComplexBindAllLayers, 0, t.id(0), 0, 0)) {
           // Slots 2 to 4 are null, and deleting a null pointer does nothing.
           for (CLayerData* l : *list) delete l;
           return false;
         }
         list.release();
         return true;
       },
       -1},
      {"group merged", [](TableDoc& t) { return mergeRun(t, udcnComplexBindLayerGroup); }, -1},
      {"clipping group merged",
       [](TableDoc& t) { return mergeRun(t, udcnComplexLayerBindClippingGroup); }, -1},
      {"set merged",
       [](TableDoc& t) {
         auto merged = t.variant(3);
         // Must be read before merged is moved into the layer manager, which leaves the pointer
         // empty.
         const Integer mergedId = merged->getUniqueID();
         auto list = std::make_unique<CLayerMngr::TLayerList>();
         // Pops from the end entry down, so the list is top first: former 4, 3, 2. The merged
         // layer then takes index 2 and former layer 5 ends at 3.
         for (Integer k = 4; k >= 2; --k) list->push_back(t.lm->popAt(k));
         t.lm->insertAt(2, std::move(merged));
         t.lm->chkCurIndex();
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(list.get()), udcnComplexMergeLayerset, 2, mergedId, 2, 4))
           return false;
         list.release();
         return true;
       },
       2},
      {"clipping group merged (later generation)",
       [](TableDoc& t) {
         auto merged = t.variant(0);
         auto list = std::make_unique<CLayerMngr::TLayerList>();
         // Top first, former 1 and then former 0; the older merge records built by mergeRun list
         // the same two layers bottom first.
         for (Integer k = 1; k >= 0; --k) list->push_back(t.lm->popAt(k));
         t.lm->insertAt(0, std::move(merged));
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(list.get()), udcnComplexBindClippingGroupEx, 0, 0, 1, 0))
           return false;
         list.release();
         return true;
       },
       -1},
      {"older group's head deleted",
       [](TableDoc& t) {
         t.lm->modifyGroup(1, 1, -1, true);
         const Integer id = t.id(0);
         // The push comes while layer 0 is still in place to be found by index and id. The shift
         // puts 1 into the upper half of the parameter and leaves the lower half 0.
         if (!t.push(TUndoObject(), udcnComplexDelLayerGroup, 0, id, Int64{1} << 32, 0))
           return false;
         (void)t.lm->removeAt(0).release();  // the record holds it
         return true;
       },
       -1, [](TableDoc& t) { t.at(1)->setGroupLevel(1); }},
      {"older group's layers deleted",
       [](TableDoc& t) {
         auto list = std::make_unique<CLayerMngr::TLayerList>();
         list->push_back(t.lm->popAt(0));
         list->push_back(t.lm->popAt(0));
         t.lm->chkCurIndex();
         t.lm->renumberIndex();
         // Read after the pops, so this is the id of the layer that was at index 2. It goes into
         // the upper 32 bits: an id of 7 gives 0x700000000.
         const Int64 key = Int64{t.id(0)} << 32;
         if (!t.push(TUndoObject::of(list.get()), udcnComplexDelGroupLayers, 0, 2, 0, key))
           return false;
         list.release();
         return true;
       },
       -1},
      {"older group restacked",
       [](TableDoc& t) {
         const Integer id = t.id(0);
         if (t.lm->moveLayers(2, 0, 1) != 1) return false;
         // Two numbers share one parameter: 1 in the upper half and the id in the lower, so an id
         // of 5 gives 0x100000005. The unsigned cast keeps a negative id from spreading its sign
         // into the upper half.
         return t.push(TUndoObject(), udcnComplexMoveLayerGroup, Int64{2} << 32, 0,
                       (Int64{1} << 32) | static_cast<std::uint32_t>(id), 1);
       },
       -1},
      {"set added",
       [](TableDoc& t) {
         const Integer end = t.lm->InsertLayerSet(6, LM_STD, "new", 255, true);
         // A new set takes two entries, begin at 6 and end at 7, and the call returns the index of
         // the end.
         if (end != 7) return false;
         return t.push(TUndoObject::of(new CLayerMngr::TLayerList()), udcnComplexAddLayerset, 6,
                       t.id(6), 5, 0);
       },
       6},
      {"set moved",
       [](TableDoc& t) {
         // Taken before the move, because index 4 may hold a different layer after it.
         const Integer endId = t.id(4);
         if (!t.lm->MoveLayerSet(4, 0)) return false;
         return t.push(TUndoObject(), udcnComplexInsertLayerset, 4, 0, endId, 4);
       },
       -1},
      {"set duplicated",
       [](TableDoc& t) {
         auto b = t.variant(2), m = t.variant(3), e = t.variant(4);
         // The copies are paired with each other while b and e still own them; after the moves
         // below both pointers are empty.
         b->setLayerSetPair(e.get());
         e->setLayerSetPair(b.get());
         // Each insertion at 5 pushes the earlier ones up, so the order ends as begin 5, member 6,
         // end 7, with the former layer 5 at 8.
         t.lm->insertAt(5, std::move(e));
         t.lm->insertAt(5, std::move(m));
         t.lm->insertAt(5, std::move(b));
         t.lm->renumberIndex();
         return t.push(TUndoObject::of(new CLayerMngr::TLayerList()), udcnComplexDuplicateLayerset,
                       7, 5, 0, 0);
       },
       7},
      {"set deleted",
       [](TableDoc& t) {
         auto list = std::make_unique<CLayerMngr::TLayerList>();
         // Inserting at the front while popping from the top gives a bottom-first list: former 2,
         // 3, 4.
         for (Integer k = 4; k >= 2; --k) list->insert(list->begin(), t.lm->popAt(k));
         t.lm->chkCurIndex();
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(list.get()), udcnComplexDeleteLayerset, 2, 4, 1, 0))
           return false;
         list.release();
         return true;
       },
       -1},
      {"set made of the selected layers",
       [](TableDoc& t) {
         auto order = std::make_unique<TUndoLayerList>();
         for (Integer i = 0; i < t.p.getLayerCount(); ++i) order->push_back(t.at(i));
         if (t.lm->InsertLayerSet(6, LM_STD, "sel", 255, true) != 7) return false;
         // The two new entries are noted by pointer before the moves, because 6 and 7 name them
         // only until then. Neither this list nor order owns its layers.
         auto made = std::make_unique<TUndoLayerList>(TUndoLayerList{t.at(6), t.at(7)});
         t.lm->moveLayer(6, 5);
         t.lm->moveLayer(6, 0);
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(order.get()), udcnComplexAddLayersetFromSelectedLayers, 0, 0,
                     0, 0, TUndoObject::of(made.get())))
           return false;
         order.release();
         made.release();
         return true;
       },
       -1},
  };
  return rows;
}

// Undo, redo, undo, redo: each side as it was.
void undoRedoTwice(TableDoc& t, const DocState& before, const DocState& after) {
  // The second round shows that a redo left the record able to undo again. A failed ASSERT leaves
  // only this helper, so the caller still goes on to its next row.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(test::undoOnce(t.p));
    EXPECT_TRUE(DocState(t.p) == before) << differs(DocState(t.p), before);
    ASSERT_TRUE(test::redoOnce(t.p));
    EXPECT_TRUE(DocState(t.p) == after) << differs(DocState(t.p), after);
  }
}

void prepareRow(TableDoc& t, const HandlerRow& r) {
  // A row that gives no prepare has an empty function, and calling that would throw.
  if (r.prepare) r.prepare(t);
}

TEST(UndoHandlerTable, EveryRecordUndoesRedoesAndUndoesAgain) {
  // Declared outside the loop, so the count at the end covers every row.
  test::WarningCapture warnings;
  for (const HandlerRow& r : handlerRows()) {
    SCOPED_TRACE(r.name);
    TableDoc t;
    prepareRow(t, r);
    const DocState before(t.p);
    // A row that fails here ends the whole test, and the rows after it are not run.
    ASSERT_TRUE(r.run(t));
    const DocState after(t.p);
    // Without a difference between the two sides, the comparisons that follow would pass even if
    // undo did nothing.
    EXPECT_FALSE(before == after) << "the operation changed nothing";
    undoRedoTwice(t, before, after);
  }
  EXPECT_EQ(warnings.count(), 0);
}

// Each command that pushes a complex record, run on the table's document: its own record
// undone, redone, undone and redone.
const std::vector<HandlerRow>& commandRows() {
  constexpr Integer kVer = 0x80000;
  // Clips the set, through its begin entry, and layer 5, so that the clipping group commands have
  // a group to release or merge.
  static const auto clipOntoOne = [](TableDoc& t) {
    (void)t.at(2)->ChangeUnderLyrClip(true);
    (void)t.at(5)->ChangeUnderLyrClip(true);
  };
  // Gives the linked-move commands, which start from layer 0, a second layer to carry along.
  static const auto linkZeroAndFive = [](TableDoc& t) {
    t.at(0)->setLinkIndex(1);
    t.at(5)->setLinkIndex(1);
  };
  // Every row has -1 as its gone layer, because the test of missing layers loops over handlerRows
  // only.
  static const std::vector<HandlerRow> rows = {
      {"set created", [](TableDoc& t) { return t.p.eventLayersetCreate(1, LM_STD, "s", true); },
       -1},
      {"set of selected layers",
       [](TableDoc& t) {
         return t.p.eventLayersetCreateFromSelectedLayers(5, LM_STD, "s", {0, 5}, true);
       },
       -1},
      {"set deleted", [](TableDoc& t) { return t.p.eventLayersetDelete(4, true); }, -1},
      {"set moved", [](TableDoc& t) { return t.p.eventLayersetInsert(4, 0, true); }, -1},
      {"set duplicated", [](TableDoc& t) { return t.p.eventLayersetDuplicate(4, false, true); },
       -1},
      {"set merged", [](TableDoc& t) { return t.p.eventLayersetMerge(4, kVer, true); }, -1},
      {"layer mask made", [](TableDoc& t) { return t.p.EventLayerMaskCreate(0, lmHide, true); },
       -1},
      {"layer mask from transparency",
       [](TableDoc& t) { return t.p.EventLayerMaskCreateFromTransparency(0, true); }, -1},
      {"layer mask from the selection",
       [](TableDoc& t) { return t.p.EventLayerMaskCreateFromSelection(0, 0, lmReveal, true); }, -1},
      {"layer mask deleted", [](TableDoc& t) { return t.p.EventLayerMaskDelete(1, true); }, -1},
      {"layer mask merged", [](TableDoc& t) { return t.p.EventLayerMaskMerge(1, true); }, -1},
      {"layer mask moved with the selection",
       [](TableDoc& t) { return t.p.EventLayerMaskMove(1, 3, 4, true, true); }, -1},
      {"layer mask switched off",
       [](TableDoc& t) { return t.p.EventLayerMaskEnable(1, false, true); }, -1},
      {"clipping group released",
       [](TableDoc& t) { return t.p.eventReleaseClippingGroup(5, true); }, -1, clipOntoOne},
      {"clipping group merged",
       [](TableDoc& t) { return t.p.eventBindClippingGroupEx(1, kVer, true); }, -1, clipOntoOne},
      {"clipping group merged (older)",
       [](TableDoc& t) { return t.p.eventBindClippingGroup(0, true); }, -1,
       [](TableDoc& t) { (void)t.at(1)->ChangeUnderLyrClip(true); }},
      {"visible layers merged",
       [](TableDoc& t) {
         return t.p.eventAllVisibleLayerMerge(t.p.FlowImage(), false, kVer, true);
       },
       -1},
      {"all layers bound",
       [](TableDoc& t) { return t.p.eventBindLayerAll(t.p.FlowImage(), 0, kVer, true); }, -1},
      {"merged down", [](TableDoc& t) { return t.p.EventLayerCombLower(t.p.FlowImage(), 1, true); },
       -1},
      {"merged down (by version)",
       [](TableDoc& t) { return t.p.eventLayerBindBelowEx(t.p.FlowImage(), 1, kVer, true); }, -1},
      {"merged down (older)",
       [](TableDoc& t) { return t.p.eventLayerBindBelow(t.p.FlowImage(), 1, kVer, true); }, -1},
      {"layers linked", [](TableDoc& t) { return t.p.eventLayerLink(0, 5, true); }, -1},
      {"linked layers moved",
       [](TableDoc& t) {
         return t.p.eventLayerLinkMove(t.p.FlowImage(), 0, TPoint{3, 2}, true);
       },
       -1, linkZeroAndFive},
      {"linked layers moved with the selection",
       [](TableDoc& t) {
         return t.p.eventLayerLinkSelectMove(t.p.FlowImage(), 0, 0, TPoint{3, 2}, true);
       },
       -1, linkZeroAndFive},
  };
  return rows;
}

TEST(UndoHandlerTable, EveryCommandsRecordUndoesRedoesAndUndoesAgain) {
  test::WarningCapture warnings;
  for (const HandlerRow& r : commandRows()) {
    SCOPED_TRACE(r.name);
    TableDoc t;
    prepareRow(t, r);
    const DocState before(t.p);
    const Integer pushed = t.p.getUndoMngr()->getUndoCnt();
    ASSERT_TRUE(r.run(t));
    // Exactly one new record is required. With two, a single undo would stop halfway; with none,
    // there would be no record of the command to undo.
    ASSERT_EQ(t.p.getUndoMngr()->getUndoCnt(), pushed + 1);
    const DocState after(t.p);
    undoRedoTwice(t, before, after);
  }
  EXPECT_EQ(warnings.count(), 0);
}

TEST(UndoHandlerTable, ARecordWhoseLayerIsGoneFailsChangingNothing) {
  test::WarningCapture warnings;
  for (const HandlerRow& r : handlerRows()) {
    // Rows with -1 take no part in this test.
    if (r.gone < 0) continue;
    SCOPED_TRACE(r.name);
    TableDoc t;
    prepareRow(t, r);
    ASSERT_TRUE(r.run(t));
    // The layer leaves behind the record's back; a layer of the same size takes its place, so
    // that only the identity differs.
    std::unique_ptr<CLayerData> taken = t.lm->__replaceLayerData(r.gone, t.variant(r.gone));
    // Taken after the swap, so it includes the substitute layer. The former layer stays alive in
    // taken during the undo, so a pointer to it in the record does not dangle.
    const DocState before(t.p);
    EXPECT_FALSE(test::undoOnce(t.p));
    // DocState also compares layer addresses, so a failed undo that had exchanged any layer object
    // would be noticed.
    EXPECT_TRUE(DocState(t.p) == before) << differs(DocState(t.p), before);
  }
}

}  // namespace
}  // namespace vg
