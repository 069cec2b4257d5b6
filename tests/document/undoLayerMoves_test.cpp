// The move handlers' own cases: a layer moved with its selection checks the selection before
// the layers change places and names its layer by the whole unique id; the selected layers'
// move undoes and redoes by the offset, with the selection where the command moved it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "document/paper.h"
#include "undoHandlerFixture.h"

namespace vg {
namespace {

TEST(UndoLayerMoves, ALayerMovedWithASelectionThatLostItsChannelFailsUnchanged) {
  test::TableDoc t;
  ASSERT_TRUE(t.p.eventLayerSelectMove(t.p.FlowImage(), 1, 0, TPoint{4, 3}, true));
  // The selection is replaced by one without a channel.
  (void)t.p.__getMaskMngr()->replaceAt(0, std::make_unique<CMaskData>(0));
  const test::DocState before(t.p);
  test::WarningCapture warnings;
  EXPECT_FALSE(test::undoOnce(t.p));
  EXPECT_TRUE(test::DocState(t.p) == before) << test::differs(test::DocState(t.p), before);
}

TEST(UndoLayerMoves, ALayerMovedWithItsSelectionIsNamedByItsWholeId) {
  test::TableDoc t;
  // The record's push packs index and id side by side into one parameter; ids that agree in
  // their low 16 bits stand side by side.
  std::unique_ptr<CLayerData> former = t.lm->__replaceLayerData(1, t.variant(1));
  t.at(0)->__setUniqueID(1);
  t.at(1)->__setUniqueID(65537);
  // The former layer's own id comes from the process's counter: a first test in its process
  // would meet id 1 there.
  former->__setUniqueID(2);
  auto key = [](Integer lo, Integer hi) {
    return static_cast<Int64>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(hi)) << 32 |
                              static_cast<std::uint32_t>(lo));
  };
  CLayerData* zero = t.at(0);
  const CLayerData* kept = former.get();
  ASSERT_TRUE(t.push(TUndoObject::of(former.release()), udcnComplexMoveLayerSelectPos,
                     key(1, 65537), key(0, 0), 4, 3));
  ASSERT_TRUE(test::undoOnce(t.p));
  EXPECT_EQ(t.at(0), zero);
  EXPECT_EQ(t.at(1), kept);
  ASSERT_TRUE(test::redoOnce(t.p));
  EXPECT_EQ(t.at(0), zero);
  EXPECT_EQ(t.at(1)->getUniqueID(), 65537);
}

TEST(UndoLayerMoves, SelectedLayersMoveBackByTheOffsetWithTheirSelection) {
  static const Integer offset[2] = {10, 5};
  for (udCmdName cmd : {udcnComplexMoveSelectedLayers, udcnComplexMoveSelectedLayersMask,
                        udcnComplexMoveSelectedLayersSelectedArea}) {
    SCOPED_TRACE(int(cmd));
    test::TableDoc t;
    const TPoint d{10, 5};
    t.at(5)->moveParallel(&d);
    const bool withSelection = cmd != udcnComplexMoveSelectedLayers;
    if (withSelection) t.moveSelection(d);
    const TPoint layerAfter = t.at(5)->ViewPos(), selAfter = t.selection()->viewPos();
    ASSERT_TRUE(t.push(TUndoObject::of(t.copyList().release()), cmd, 5, test::addressOf(offset), 0,
                       0, TUndoObject::of(new TUndoIntList{5})));
    ASSERT_TRUE(test::undoOnce(t.p));
    EXPECT_EQ(t.at(5)->ViewPos(), (TPoint{layerAfter.x + 10, layerAfter.y + 5}));
    const TPoint selUndone = withSelection ? TPoint{selAfter.x + 10, selAfter.y + 5} : selAfter;
    EXPECT_EQ(t.selection()->viewPos(), selUndone);
    ASSERT_TRUE(test::redoOnce(t.p));
    EXPECT_EQ(t.at(5)->ViewPos(), layerAfter);
    EXPECT_EQ(t.selection()->viewPos(), selAfter);
  }
}

}  // namespace
}  // namespace vg
