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

struct HandlerRow {
  const char* name;
  // Makes the change and pushes its record; false when that failed.
  std::function<bool(TableDoc&)> run;
  // The index of a layer whose removal must make the record fail (-1: not applicable).
  Integer gone;
  // Sets the document up before the state the undo must come back to (optional).
  std::function<void(TableDoc&)> prepare = nullptr;
};

bool moveSelected(TableDoc& t, udCmdName cmd) {
  static const Integer offset[2] = {10, 5};
  const TPoint d{10, 5};
  auto copies = t.copyList();
  t.replace(*copies, 1, 1);
  t.at(5)->moveParallel(&d);
  t.at(4)->OffsetLayerMask(d.x, d.y);
  if (cmd != udcnComplexMoveSelectedLayers) t.moveSelection(d);
  auto selected = std::make_unique<TUndoIntList>(TUndoIntList{1, 4, 5});
  if (!t.push(TUndoObject::of(copies.get()), cmd, 1, addressOf(offset), 0, 0,
              TUndoObject::of(selected.get())))
    return false;
  copies.release();
  selected.release();
  return true;
}

bool exchangeCopies(TableDoc& t, udCmdName cmd, std::vector<Integer> which, bool withSelection) {
  auto copies = t.copyList();
  for (Integer i : which) t.replace(*copies, i, i);
  TUndoObject sel;
  if (withSelection) {
    auto turned = std::make_unique<CMaskData>(0, 40, 30);
    sBox b{20, 2, 5, 20};
    turned->Image()->fillArea(&b, 99);
    turned->updateMipmap();
    sel = TUndoObject::of(t.p.__getMaskMngr()->replaceAt(0, std::move(turned)).release());
  }
  // A transform's list is as long as the entries it reaches.
  if (cmd == udcnComplexTransformLayer) copies->resize(std::size_t(which.back() + 1));
  if (!t.push(TUndoObject::of(copies.get()), cmd, which.front(), 0, 0, 0, sel)) return false;
  copies.release();
  return true;
}

bool layerValues(TableDoc& t, udCmdName cmd) {
  auto values = std::make_unique<TUndoByteList>();
  for (Integer i = 0; i < t.p.getLayerCount(); ++i) {
    CLayerData* ld = t.at(i);
    switch (cmd) {
      case udcnComplexOpacity:
        values->push_back(ld->Opacity());
        if (i != 2) ld->setOpacity(Byte(40 + 10 * i));
        break;
      case udcnComplexMaskprotect:
        values->push_back(ld->MaskProtected());
        if (i != 2) ld->setMaskProtected(i % 2 == 0);
        break;
      case udcnComplexLockLayers:
        values->push_back(ld->Locked());
        ld->setLocked(i % 2 == 1);
        break;
      default:
        values->push_back(ld->isClipped());
        if (i != 2) (void)ld->ChangeUnderLyrClip(i >= 3);
        break;
    }
  }
  if (!t.push(TUndoObject::of(values.get()), cmd, 3, 0, 0, 0)) return false;
  values.release();
  return true;
}

const std::vector<HandlerRow>& handlerRows() {
  static const std::vector<HandlerRow> rows = {
      {"insert layers (a new order)",
       [](TableDoc& t) {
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
         list->push_back(t.lm->popAt(5).release());
         list->push_back(t.lm->popAt(1).release());
         t.lm->chkCurIndex();
         t.lm->renumberIndex();
         if (!t.push(TUndoObject::of(list.get()), udcnComplexDeleteLayers, 5, 0, 0, 0)) {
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
         list->push_back(t.at(6));
         list->push_back(t.at(1));
         if (!t.push(TUndoObject::of(list.get()), udcnComplexDuplicateLayers, 0, 6, 0, 0))
           return false;
         list.release();
         return true;
       },
       6},
      {"paste layers",
       [](TableDoc& t) {
         auto list = std::make_unique<TUndoLayerList>();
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
         if (!captureByteImageAlpha(&before, src->Image(), &whole)) return false;
         // The split-off layer above it takes what the selection covered.
         t.lm->insertAt(2, t.variant(1));
         t.lm->renumberIndex();
         SByteImage hole;
         initByteImage(hole);
         allocByteImage(hole, 10, 8);
         std::fill(hole.data, hole.data + 80, Byte{0});
         sBox at{3, 4, 10, 8};
         restoreByteImageAlpha(&hole, src->Image(), &at);
         freeByteImage(hole);
         src->updateMipmapCaches(true);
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
         t.at(0)->setLinkIndex(1);
         t.at(5)->setLinkIndex(1);
         // Layer 5 reaches past the paper on every side, so it only shifts; layer 0 grows.
         auto wide = std::make_unique<CLayerData>(5, false);
         ASSERT_TRUE(wide->createLayer(60, 40, 64, LM_STD, ltRaster));
         test::fillSparseLayer(*wide->Image(), 9, 3);
         wide->updateMipmapCaches(false);
         wide->setViewPos({10, 5});
         wide->setVisible(true);
         wide->setLinkIndex(1);
         t.lm->__replaceLayerData(5, std::move(wide)).reset();
       }},
      {"layer moved with its selection",
       [](TableDoc& t) {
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
         t.at(0)->setLinkIndex(2);
         t.at(5)->setLinkIndex(2);
       }},
      {"set members trimmed",
       [](TableDoc& t) {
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
         // The set (counted once) and layer 5 were clipped onto layer 1.
         (void)t.at(2)->ChangeUnderLyrClip(false);
         (void)t.at(5)->ChangeUnderLyrClip(false);
         return t.push(TUndoObject(), udcnComplexLayerReleaseClippingGroup, 1, 1, 0, 2);
       },
       1,
       [](TableDoc& t) {
         (void)t.at(2)->ChangeUnderLyrClip(true);
         (void)t.at(5)->ChangeUnderLyrClip(true);
       }},
  };
  return rows;
}

void prepareRow(TableDoc& t, const HandlerRow& r) {
  if (r.prepare) r.prepare(t);
}

TEST(UndoHandlerTable, EveryRecordUndoesRedoesAndUndoesAgain) {
  test::WarningCapture warnings;
  for (const HandlerRow& r : handlerRows()) {
    SCOPED_TRACE(r.name);
    TableDoc t;
    prepareRow(t, r);
    const DocState before(t.p);
    ASSERT_TRUE(r.run(t));
    const DocState after(t.p);
    EXPECT_FALSE(before == after) << "the operation changed nothing";
    ASSERT_TRUE(test::undoOnce(t.p));
    EXPECT_TRUE(DocState(t.p) == before) << differs(DocState(t.p), before);
    ASSERT_TRUE(test::redoOnce(t.p));
    EXPECT_TRUE(DocState(t.p) == after) << differs(DocState(t.p), after);
    ASSERT_TRUE(test::undoOnce(t.p));
    EXPECT_TRUE(DocState(t.p) == before) << differs(DocState(t.p), before);
    ASSERT_TRUE(test::redoOnce(t.p));
    EXPECT_TRUE(DocState(t.p) == after) << differs(DocState(t.p), after);
  }
  EXPECT_EQ(warnings.count(), 0);
}

TEST(UndoHandlerTable, ARecordWhoseLayerIsGoneFailsChangingNothing) {
  test::WarningCapture warnings;
  for (const HandlerRow& r : handlerRows()) {
    if (r.gone < 0) continue;
    SCOPED_TRACE(r.name);
    TableDoc t;
    prepareRow(t, r);
    ASSERT_TRUE(r.run(t));
    // The layer leaves behind the record's back; a layer of the same size takes its place, so
    // that only the identity differs.
    std::unique_ptr<CLayerData> taken = t.lm->__replaceLayerData(r.gone, t.variant(r.gone));
    const DocState before(t.p);
    EXPECT_FALSE(test::undoOnce(t.p));
    EXPECT_TRUE(DocState(t.p) == before) << differs(DocState(t.p), before);
  }
}

}  // namespace
}  // namespace vg
