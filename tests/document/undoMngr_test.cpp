// The layers' own undo manager (first-generation documents): image steps of one layer, its
// limits, copies, and the layer list's view of it.
#include "document/undoMngr.h"

#include <gtest/gtest.h>

#include "core/blockMemory.h"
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

// A 200 x 136 layer (partial edge blocks) with noise, a uniform block and untouched blocks.
std::unique_ptr<CLayerData> noisyLayer() {
  auto ld = std::make_unique<CLayerData>(0, false);
  EXPECT_TRUE(ld->createLayer(200, 136, 48, LM_STD, ltRaster));
  std::uint32_t s = 11;
  for (Integer y = 0; y < 136; y += 2)
    for (Integer x = (y / 2) % 3; x < 160; x += 3) {
      s ^= s << 13, s ^= s >> 17, s ^= s << 5;
      ld->Image()->setPixel(x, y, s);
    }
  sBox uniform{160, 96, 32, 32};
  ld->Image()->fillImage(&uniform, 0x40102030u);
  ld->updateMipmapCaches(true);
  return ld;
}

// Every pixel of every level as stored (transparent colours included), each level's committed
// block count after its pixels.
std::vector<Cardinal> exactLevels(const TBlockVMTCList& levels) {
  std::vector<Cardinal> v;
  for (const auto& lv : levels) {
    for (Integer y = 0; y < lv->Height(); ++y)
      for (Integer x = 0; x < lv->Width(); ++x) v.push_back(lv->getColor(x, y));
    v.push_back(static_cast<Cardinal>(lv->getCommitBlockCount()));
  }
  return v;
}

TEST_F(LayerUndo, ImageRecordsRoundTripEveryLevelBitForBit) {
  const sBox boxes[] = {
      {37, 45, 70, 50},    // odd offsets inside
      {199, 135, 1, 1},    // the last pixel: partial blocks on every level
      {-10, 100, 60, 90},  // reaching outside: clipped
      {0, 0, 200, 136},    // the whole layer
  };
  for (const sBox& box : boxes) {
    SCOPED_TRACE(::testing::Message() << box.x << "," << box.y << " " << box.w << "x" << box.h);
    auto ld = noisyLayer();
    const TBlockVMTCList& levels = ld->ImageList();
    CUndoMngr m(4, 4);
    const auto before = exactLevels(levels);
    ASSERT_TRUE(m.pushUndo(0, 1, levels, &box, 0));
    // Paint inside the box: pixels, a uniform area and a transparent one; levels follow.
    sBox in = box;
    ASSERT_TRUE(clipBoxToSize(in, {200, 136}));
    for (Integer y = in.y; y < in.y + in.h; ++y)
      for (Integer x = in.x + (y & 1); x < in.x + in.w; x += 2)
        ld->Image()->setPixel(x, y, 0xFF000000u | Cardinal(x * 977 + y));
    sBox half{in.x, in.y, (in.w + 1) / 2, (in.h + 1) / 2};
    ld->Image()->clearImage(&half, LM_STD);
    ld->updateMipmapCaches(in, false);
    const auto after = exactLevels(levels);
    ASSERT_NE(before, after);
    for (int round = 0; round < 2; ++round) {
      sBox b;
      ASSERT_TRUE(m.popUndo(levels, &b));
      EXPECT_EQ(exactLevels(levels), before);
      ASSERT_TRUE(m.popRedo(levels, &b));
      EXPECT_EQ(exactLevels(levels), after);
    }
  }
}

TEST_F(LayerUndo, RestoreAfterTheLayerWasRebuilt) {
  struct Case {
    sSize size;  // the layer's new size; {0, 0}: a list of three levels instead
    bool restores;
  };
  const Case cases[] = {
      {{200, 136}, true},  // same size: fresh tables without views
      {{300, 250}, true},
      {{150, 120}, false},  // the saved blocks lie past the grid
      {{0, 0}, false},
  };
  const sBox box{150, 100, 40, 30};  // widened: (128, 96, 64, 64)
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y);
    auto ld = noisyLayer();
    const TBlockVMTCList& levels = ld->ImageList();
    // The saved pixels of every level, read before the push.
    std::vector<std::vector<Cardinal>> saved;
    for (Integer k = 0; k < 5; ++k) {
      std::vector<Cardinal> v;
      for (Integer y = 96 >> k; y < 136 >> k; ++y)
        for (Integer x = 128 >> k; x < 192 >> k; ++x) v.push_back(levels[k]->getColor(x, y));
      saved.push_back(v);
    }
    CUndoMngr m(4, 4);
    ASSERT_TRUE(m.pushUndo(0, 1, levels, &box, 0));
    TBlockVMTCList three;
    if (c.size.x > 0) {
      ld->Resize(c.size.x, c.size.y);
    } else {
      for (Integer k = 0; k < 3; ++k)
        three.push_back(std::make_unique<CBlockVMTC>(200 >> k, 136 >> k, 32 >> k));
    }
    const TBlockVMTCList& target = c.size.x > 0 ? levels : three;
    sBox b;
    ASSERT_EQ(m.popUndo(target, &b), c.restores);
    if (!c.restores) {
      EXPECT_EQ(m.getUndoCnt(), 1);
      EXPECT_EQ(m.getRedoCnt(), 0);
      continue;
    }
    EXPECT_EQ(b, (sBox{128, 96, 64, 64}));
    for (Integer k = 0; k < 5; ++k) {
      std::size_t i = 0;
      for (Integer y = 96 >> k; y < 136 >> k; ++y)
        for (Integer x = 128 >> k; x < 192 >> k; ++x, ++i)
          ASSERT_EQ(levels[k]->getColor(x, y), saved[k][i]) << k << ": " << x << "," << y;
    }
    // Drawing through the views of the restored blocks lands in them.
    sBox part{130, 98, 3, 2};
    ASSERT_TRUE(ld->Image()->effectXor(&part, 0x00FFFFFFu));
    EXPECT_EQ(ld->Image()->getColor(131, 99), saved[0][3 * 64 + 3] ^ 0x00FFFFFFu);
  }
}

// What freeing the record gives back to this thread's block memory: its blocks, each rounded up
// to the 16-byte classes the memory is kept in.
std::size_t heldByRecord(const CUndoData& r) {
  auto round16 = [](std::size_t n) { return (n + 15) / 16 * 16; };
  std::size_t n = 0;
  for (const auto& lv : r.mipmaps) {
    const SBlockPack* p = lv->getBlockBase();
    for (Integer i = 0; i < lv->getBlockCount(); ++i) {
      if (p[i].commit) n += round16(p[i].vLength);
    }
  }
  return n;
}

TEST_F(LayerUndo, FreedRecordsGiveBackTheirBlocks) {
  blockMemoryRelease();
  void* probe = blockMemoryAlloc(16);
  blockMemoryFree(probe, 16);
  if (blockMemoryKept() == 0) GTEST_SKIP() << "block memory is not kept in this build";
  auto ld = noisyLayer();
  const TBlockVMTCList& levels = ld->ImageList();
  const sBox box{20, 10, 150, 100};
  CUndoMngr m(4, 4);
  ASSERT_TRUE(m.pushUndo(0, 1, levels, &box, 0));
  const CUndoData* rec = m.undoList.getAt(0);
  std::size_t held = heldByRecord(*rec), kept = blockMemoryKept();
  EXPECT_EQ(held, rec->getUsedMemSize());
  m.cleanUndoAll();
  EXPECT_EQ(blockMemoryKept() - kept, held);
  // Restored once, it holds the layer's former blocks; freed on the redo list, it gives them
  // back.
  ASSERT_TRUE(m.pushUndo(0, 1, levels, &box, 0));
  sBox b;
  ASSERT_TRUE(m.popUndo(levels, &b));
  held = heldByRecord(*m.redoList.getAt(0));
  kept = blockMemoryKept();
  m.cleanRedoAll();
  EXPECT_EQ(blockMemoryKept() - kept, held);
  blockMemoryRelease();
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
