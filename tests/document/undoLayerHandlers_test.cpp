// The complex undo handlers of one layer added, deleted, restacked or exchanged, of visibility,
// links and the layer mask's switch and offset: each record undone, redone and undone again
// leaves the list as it was on that side, and a record whose layer is gone changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// The list as undo must put it back: per entry its id, visibility, link, layer-mask switch and
// position, and the layer object itself.
struct ListState {
  std::vector<Integer> ids, links;
  std::vector<bool> visible, maskOn;
  std::vector<TPoint> maskPos;
  std::vector<const CLayerData*> objects;
  explicit ListState(const TPaper& p) {
    for (Integer i = 0; i < p.getLayerCount(); ++i) {
      const CLayerData* ld = p.getLayer(i);
      ids.push_back(ld->getUniqueID());
      links.push_back(ld->getLinkIndex());
      visible.push_back(ld->Visible());
      maskOn.push_back(ld->HasLayerMask() && ld->EnabledLayerMask());
      maskPos.push_back(ld->HasLayerMask() ? ld->MaskViewPos() : TPoint{});
      objects.push_back(ld);
    }
  }
  bool operator==(const ListState&) const = default;
};

// A document of four raster layers, the second with a layer mask; undo on.
struct HandlerDoc {
  test::DocBuilder d{40, 30};
  TPaper& p = *d.paper;
  HandlerDoc() {
    for (Integer k = 0; k < 3; ++k) d.raster(LM_STD);
    d.mask(1, 0);
  }
  CLayerData* at(Integer i) const { return p.getLayer(i); }
  Integer id(Integer i) const { return at(i)->getUniqueID(); }
};

// Undo, redo, undo: each side as it was.
void roundTrip(TPaper& p, const ListState& before, const ListState& after) {
  ASSERT_TRUE(test::undoOnce(p));
  EXPECT_TRUE(ListState(p) == before);
  ASSERT_TRUE(test::redoOnce(p));
  EXPECT_TRUE(ListState(p) == after);
  ASSERT_TRUE(test::undoOnce(p));
  EXPECT_TRUE(ListState(p) == before);
}

TEST(UndoLayerHandlers, AddedLayerGoesAndComesBack) {
  HandlerDoc h;
  const ListState before(h.p);
  const Integer at = h.p.CreateLayer(2, 40, 30, LM_STD, 255, true);
  ASSERT_TRUE(h.p.pushUndo(TUndoObject(), udcnComplexAddLayer, at, h.id(at), h.p.ActiveLayer(), 0,
                           TUndoObject()));
  roundTrip(h.p, before, ListState(h.p));
}

TEST(UndoLayerHandlers, DeletedLayerComesBackAndGoes) {
  HandlerDoc h;
  const ListState before(h.p);
  CLayerData* gone = h.at(2);
  ASSERT_TRUE(h.p.pushUndo(TUndoObject(), udcnComplexDelLayer, 2, gone->getUniqueID(), 0, 0,
                           TUndoObject()));
  (void)h.p.__getLayerMngr()->removeAt(2).release();  // the record holds it now
  roundTrip(h.p, before, ListState(h.p));
}

TEST(UndoLayerHandlers, RestackedLayerMovesBack) {
  HandlerDoc h;
  const ListState before(h.p);
  const Integer id = h.id(0);
  h.p.__getLayerMngr()->moveLayer(3, 0);
  h.p.__getLayerMngr()->renumberIndex();
  ASSERT_TRUE(h.p.pushUndo(TUndoObject(), udcnComplexMoveLayer, 0, 3, id, 0, TUndoObject()));
  roundTrip(h.p, before, ListState(h.p));
}

TEST(UndoLayerHandlers, VisibilityExchangesWithItsBytes) {
  HandlerDoc h;
  const ListState before(h.p);
  std::unique_ptr<Byte[]> backup;
  ASSERT_TRUE(h.p.__getLayerMngr()->makeVisBackup(backup, false));
  h.at(1)->setVisible(false);
  h.at(3)->setVisible(false);
  ASSERT_TRUE(h.p.pushUndo(TUndoObject(), udcnComplexVisible, 1, 0, 0, 0,
                           TUndoObject::copyOf(backup.get(), 4)));
  roundTrip(h.p, before, ListState(h.p));
  // The record is its own inverse: its side flag never changes.
  EXPECT_FALSE(h.p.getUndoMngr()->getTopRedo()->bNowRedo);
}

TEST(UndoLayerHandlers, LinksExchange) {
  HandlerDoc h;
  const ListState before(h.p);
  h.at(0)->setLinkIndex(5);
  h.at(2)->setLinkIndex(5);
  ASSERT_TRUE(h.p.pushUndo(TUndoObject(), udcnComplexLinkLayer, 0, 0, 2, 0, TUndoObject()));
  roundTrip(h.p, before, ListState(h.p));
}

TEST(UndoLayerHandlers, LayerMaskSwitchAndOffset) {
  HandlerDoc h;
  const ListState before(h.p);
  h.at(1)->SetLayerMaskEnabled(false);
  ASSERT_TRUE(
      h.p.pushUndo(TUndoObject(), udcnComplexSwitchLayerMaskEnabled, 1, 0, 0, 0, TUndoObject()));
  roundTrip(h.p, before, ListState(h.p));

  // The offset is stored as applied and negated at each restore.
  const TPoint start = h.at(1)->MaskViewPos();
  h.at(1)->setMaskViewPos({start.x - 3, start.y - 4});
  ASSERT_TRUE(h.p.pushUndo(TUndoObject::of(h.at(1)), udcnComplexParallelMoveLayerMask, 0, 3, 4, 0,
                           TUndoObject()));
  ASSERT_TRUE(test::undoOnce(h.p));
  EXPECT_EQ(h.at(1)->MaskViewPos(), start);
  const CUndoData* rec = h.p.getUndoMngr()->getTopRedo();
  EXPECT_EQ(rec->dataVal1.i0, -3);
  EXPECT_EQ(rec->dataVal2.i0, -4);
  ASSERT_TRUE(test::redoOnce(h.p));
  EXPECT_EQ(h.at(1)->MaskViewPos(), (TPoint{start.x - 3, start.y - 4}));
}

// A record whose layer has left the list fails and changes nothing.
TEST(UndoLayerHandlers, ARecordWhoseLayerIsGoneChangesNothing) {
  struct Row {
    udCmdName cmd;
    const char* name;
  };
  for (const Row& r : {Row{udcnComplexAddLayer, "add"}, Row{udcnComplexMoveLayer, "move"}}) {
    HandlerDoc h;
    const Integer id = h.id(2);
    if (r.cmd == udcnComplexAddLayer)
      ASSERT_TRUE(h.p.pushUndo(TUndoObject(), r.cmd, 2, id, 0, 0, TUndoObject()));
    else
      ASSERT_TRUE(h.p.pushUndo(TUndoObject(), r.cmd, 0, 2, id, 0, TUndoObject()));
    // The layer is deleted behind the record's back.
    std::unique_ptr<CLayerData> taken = h.p.__getLayerMngr()->removeAt(2);
    const ListState before(h.p);
    test::WarningCapture warnings;
    EXPECT_FALSE(test::undoOnce(h.p)) << r.name;
    EXPECT_TRUE(ListState(h.p) == before) << r.name;
  }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// A transformed saved selection and the one it replaced change places at each restore.
TEST(UndoLayerHandlers, TransformedSelectionExchanges) {
  HandlerDoc h;
  CMaskMngr* mm = h.p.__getMaskMngr();
  auto before = std::make_unique<CMaskData>(0, 40, 30);
  before->Image()->setPixel(2, 3, 200);
  mm->replaceAt(0, std::move(before));
  const CMaskData* original = mm->getMask(0);
  auto turned = std::make_unique<CMaskData>(0, 40, 30);
  turned->Image()->setPixel(5, 6, 99);
  // The record keeps the selection from before; the list holds the transformed one.
  PMaskData old = mm->replaceAt(0, std::move(turned));
  const CMaskData* now = mm->getMask(0);
  ASSERT_TRUE(h.p.pushUndo(TUndoObject::of(old.release()), udcnMaskTransform, 0, 0, 0, 0x001E0028,
                           TUndoObject()));
  ASSERT_TRUE(test::undoOnce(h.p));
  EXPECT_EQ(mm->getMask(0), original);
  ASSERT_TRUE(test::redoOnce(h.p));
  EXPECT_EQ(mm->getMask(0), now);
  EXPECT_EQ(mm->getMask(0)->Image()->PixelGet(5, 6), 99u);
}

}  // namespace
}  // namespace vg
