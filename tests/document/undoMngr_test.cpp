// The layers' own undo manager (first-generation documents): image steps of one layer, its
// limits, copies, and the layer list's view of it.
#include "document/undoMngr.h"

#include <gtest/gtest.h>

#include "layers/layerMngr.h"
#include "platform/platform.h"
#include "undoFixture.h"

namespace vg {
namespace {

class LayerUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = platform::hooks();
    installLayerUndoMngr();
  }
  void TearDown() override { platform::installHooks(old_); }
  platform::Hooks old_;

  static std::unique_ptr<CLayerData> makeLayer(Integer w, Integer h, bool undo) {
    auto ld = std::make_unique<CLayerData>(0, undo);
    EXPECT_TRUE(ld->createLayer(w, h, 48, LM_STD, ltRaster));
    return ld;
  }
};

TEST_F(LayerUndo, PartStepRestoresEveryLevelAndRedoes) {
  auto ld = makeLayer(100, 70, true);
  ASSERT_TRUE(ld->hasUndo());
  ld->Image()->setPixel(50, 40, 0xFF0000FFu);
  ld->updateMipmapCaches(false);
  const sBox box{40, 30, 30, 20};
  ASSERT_TRUE(ld->pushImagePart(&box));
  EXPECT_TRUE(ld->canUndo());
  EXPECT_GT(ld->calcUndoMemSize(), 0u);

  ld->Image()->setPixel(50, 40, 0xFFFF0000u);
  ld->Image()->setPixel(60, 45, 0xFF00FF00u);
  ld->Image()->setPixel(90, 60, 0xFF00FF00u);  // outside the saved blocks: stays
  ld->updateMipmapCaches(false);
  const Cardinal painted4 = ld->Images(4)->getColor(3, 2);

  TMTC view(100, 70);
  view.fillAll(0);
  TRect r;
  ASSERT_TRUE(ld->doUndo(&view, r));
  // The step keeps whole blocks: the box widened to the 32-pixel grid.
  EXPECT_EQ(r, (TRect{32, 0, 96, 64}));
  EXPECT_EQ(ld->Image()->getColor(50, 40), 0xFF0000FFu);
  EXPECT_EQ(ld->Image()->getColor(60, 45), 0x00FFFFFFu);
  EXPECT_EQ(ld->Image()->getColor(90, 60), 0x00FFFFFFu);
  EXPECT_EQ(ld->Image()->getColor(20, 60), 0x00FFFFFFu);
  EXPECT_EQ(view.getColor(50, 40), 0xFF0000FFu);
  EXPECT_EQ(view.getColor(10, 10), 0u);  // outside the box the view is untouched
  EXPECT_FALSE(ld->canUndo());
  EXPECT_TRUE(ld->canRedo());

  ASSERT_TRUE(ld->doRedo(nullptr, r));
  EXPECT_EQ(ld->Image()->getColor(50, 40), 0xFFFF0000u);
  EXPECT_EQ(ld->Images(4)->getColor(3, 2), painted4);

  // A new step clears the redo list; the lists keep at most 8 steps.
  ASSERT_TRUE(ld->doUndo(nullptr, r));
  for (Integer i = 0; i < 10; ++i) ASSERT_TRUE(ld->pushImageAll());
  EXPECT_FALSE(ld->canRedo());
  Integer n = 0;
  while (ld->doUndo(nullptr, r)) ++n;
  EXPECT_EQ(n, 8);

  // A copy of the layer copies its steps.
  ld->disposeUndo();
  EXPECT_FALSE(ld->canRedo());
  ASSERT_TRUE(ld->pushImageAll());
  CLayerData copy(0, true);
  ASSERT_TRUE(copy.createLayer(ld.get()));
  EXPECT_TRUE(copy.canUndo());
  ASSERT_TRUE(copy.doUndo(nullptr, r));
  EXPECT_TRUE(ld->canUndo());  // the copy's steps are its own
}

TEST_F(LayerUndo, LimitsRefusalsAndRestoreOnAResizedLayer) {
  CUndoMngr m(0, 0);
  auto ld = makeLayer(40, 40, false);
  const sBox all{0, 0, 40, 40};
  EXPECT_FALSE(m.pushUndo(0, 1, ld->ImageList(), &all, 0));  // undo disabled
  CUndoMngr m2(2, 2);
  EXPECT_FALSE(m2.pushUndo(0, 1, ld->ImageList(), nullptr, 0));
  const sBox outside{50, 50, 4, 4};
  EXPECT_FALSE(m2.pushUndo(0, 1, ld->ImageList(), &outside, 0));
  // Below a capacity of 4 the list still holds 4, then the limit trims to 2.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(m2.pushUndo(0, 1, ld->ImageList(), &all, 7));
  EXPECT_EQ(m2.getUndoCnt(), 2);
  // A record that no longer fits the layer stays put and the restore fails.
  ld->Resize(16, 16);
  sBox b;
  EXPECT_FALSE(m2.popUndo(ld->ImageList(), &b));
  EXPECT_EQ(m2.getUndoCnt(), 2);
}

TEST_F(LayerUndo, LayerListSeesTheOwnManagers) {
  CLayerMngr m{24, 16};
  for (int i = 0; i < 3; ++i) m.insertAt(i, makeLayer(16, 16, i == 1));
  m.renumberIndex();
  EXPECT_TRUE(m.hasUndoMngr());
  m.getLayer(1)->Image()->setPixel(3, 3, 0xFF000000u);
  ASSERT_TRUE(m.getLayer(1)->pushImageAll());
  EXPECT_GT(m.calcUndoMemSize(), 0u);
  m.freeUndoMngrAll();
  EXPECT_FALSE(m.hasUndoMngr());
  EXPECT_EQ(m.calcUndoMemSize(), 0u);
}

}  // namespace
}  // namespace vg
