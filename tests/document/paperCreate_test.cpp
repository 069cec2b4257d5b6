/*
 * Checks how a document comes into being and changes its paper: buffer sizes, the first layer, the
 * canvas colour, refused sizes and the memory given back on closing. The tests drive a TPaper
 * directly and read the recorded events from one shared log, which they clear after the set-up so
 * that only the command under test shows. A new size must reach the merged images, the band
 * buffers, the layer manager and the selections together, and a refused one must reach none of
 * them. Changing the size also waits for the merge thread's event, except while a replay plays.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/blockMemory.h"
#include "core/blockPool.h"
#include "core/bufferMemory.h"
#include "core/hugePages.h"
#include "document/paper.h"
#include "paperFixture.h"
#include "platform/progress.h"

namespace vg {
namespace {

using test::recorderLog;

TEST(NewDocument, SizesLevelsBandsLayerAndEvents) {
  // Declared before the paper, so the recorder hook is in place while the paper is made and is
  // removed only after the paper is gone.
  test::SpyScope spy;
  auto p = test::makePaper();
  TStroke stroke;
  p->setActiveStroke(&stroke);
  recorderLog().clear();
  ASSERT_TRUE(p->eventEditCreate("new", p->FlowImage(), 1000, 700, 350, false, false));
  // Each level halves the one before and rounds up: 125 becomes 63 and 175 becomes 88. The band
  // heights halve from 128 and do not depend on the paper's height.
  const sSize levels[] = {{1000, 700}, {500, 350}, {250, 175}, {125, 88}, {63, 44}};
  const Integer bands[] = {128, 64, 32, 16, 8};
  for (Integer n = 0; n < kMergedLevels; ++n) {
    EXPECT_EQ(p->MergedImage(n)->Width(), levels[n].x);
    EXPECT_EQ(p->MergedImage(n)->Height(), levels[n].y);
    EXPECT_EQ(p->ClipBuffer(n)->Width(), levels[n].x);
    EXPECT_EQ(p->ClipBuffer(n)->Height(), bands[n]);
    EXPECT_EQ(p->SetBuffer(n)->Width(), levels[n].x);
    EXPECT_EQ(p->SetBuffer(n)->Height(), bands[n]);
  }
  EXPECT_EQ(p->PaperSize(), (sSize{1000, 700}));
  EXPECT_EQ(p->PaperDPI(), 350);
  EXPECT_EQ(p->Filename(), "new");
  EXPECT_TRUE(p->Ready());
  ASSERT_EQ(p->getLayerCount(), 1);
  const CLayerData* ld = p->getLayer(0);
  EXPECT_EQ(ld->Caption(), "レイヤー1");
  EXPECT_EQ(ld->mode(), LM_STD);
  EXPECT_EQ(ld->Opacity(), 255);
  EXPECT_TRUE(ld->Visible());
  EXPECT_EQ(ld->Image()->getColor(500, 300) >> 24, 255u);
  EXPECT_EQ(p->ActiveLayer(), 0);
  EXPECT_EQ(p->FlowImage()->LayerIndex(), 0);
  EXPECT_EQ(stroke.m_drawLayer, 0);
  EXPECT_EQ(p->LastUpdateRect(), (sRect{0, 0, 1000, 700}));
  EXPECT_EQ(p->VRAM()->getColor(999, 699), 0xFFFFFFFFu);
  TPoint g0, g1;
  p->getGradationFX(g0, g1);
  EXPECT_EQ(g0, (TPoint{0, 0}));
  // The second end lies at the paper's width times 65536, on the same row as the first.
  EXPECT_EQ(g1, (TPoint{1000 * 65536, 0}));
  const std::vector<std::string> events = {"create 1000x700 1000x700 350 0 0 1", "begin"};
  EXPECT_EQ(recorderLog(), events);
}

TEST(NewDocument, TransparencyFlagsAndTheFirstGeneration) {
  struct Row {
    ePaintLevel level;
    bool canvasT, layerT;
    TLayerMode mode;
    Cardinal alpha;
    sSize layer;
  };
  // The paper is 16 x 12 and the layer asked for is 24 x 20, so a mix-up of the two sizes shows.
  // At PAINT_LEVEL_kX1 the layer takes the paper's size, multiplies and stays opaque whatever was
  // asked.
  const Row rows[] = {
      {PAINT_LEVEL_kX6, false, true, LM_STD, 0, {24, 20}},
      {PAINT_LEVEL_kX6, true, false, LM_STD, 255, {24, 20}},
      {PAINT_LEVEL_kX5, false, false, LM_STD, 255, {24, 20}},
      {PAINT_LEVEL_kX1, true, true, LM_MUL, 255, {16, 12}},  // the flag is ignored
  };
  for (const Row& r : rows) {
    auto p = test::makePaper();
    p->setPaintLevel(r.level);
    ASSERT_TRUE(p->eventEditCreate("x", p->FlowImage(), 16, 12, 24, 20, 72, r.canvasT, r.layerT));
    const CLayerData* ld = p->getLayer(0);
    EXPECT_EQ(ld->mode(), r.mode);
    EXPECT_EQ(ld->Image()->Width(), r.layer.x);
    EXPECT_EQ(ld->Image()->Height(), r.layer.y);
    EXPECT_EQ(ld->Image()->getColor(3, 3) >> 24, r.alpha);
    EXPECT_EQ(ld->Images(2)->getColor(1, 1) >> 24, r.alpha);
    EXPECT_EQ(p->isVisCanvasColor(), !r.canvasT);
  }
}

TEST(NewDocument, NothingIsRecordedWhileAReplayPlays) {
  test::SpyScope spy;
  auto p = test::makePaper();
  p->attachEventPlayer(std::make_unique<test::TestPlayer>());
  recorderLog().clear();
  ASSERT_TRUE(p->eventEditCreate("r", p->FlowImage(), 8, 8, 72, false, false));
  EXPECT_TRUE(recorderLog().empty());
  EXPECT_TRUE(p->Ready());
}

TEST(NewDocument, SidesOutOfRangeChangeNothing) {
  struct Row {
    Integer pw, ph, lw, lh;
  };
  // Each row spoils one side only. 10001 and 32768 lie beyond what a paper side and a layer side
  // may be; 0 and -1 lie below.
  const Row rows[] = {{0, 8, 8, 8}, {8, -1, 8, 8}, {10001, 8, 8, 8}, {8, 8, 32768, 8},
                      {8, 8, 8, 0}, {8, 8, -1, 8}, {8, 10001, 8, 8}, {-1, 8, 8, 8}};
  for (const Row& r : rows) {
    test::SpyScope spy;
    auto p = test::makePaper();
    ASSERT_TRUE(p->eventEditCreate("a", p->FlowImage(), 20, 10, 72, false, false));
    recorderLog().clear();
    // A marker rectangle that no composite of this 20 x 10 paper would leave, so a repaint by the
    // refused call would show.
    p->SetLastUpdateRect({1, 1, 2, 2});
    EXPECT_FALSE(p->eventEditCreate("b", p->FlowImage(), r.pw, r.ph, r.lw, r.lh, 72, true, true));
    // changePaperSize takes only the paper's sides, so rows that spoil a layer side would be valid
    // sizes for it and are left out.
    const bool paperBad = r.pw < 1 || r.ph < 1 || r.pw > 10000 || r.ph > 10000;
    if (paperBad) {
      EXPECT_FALSE(p->changePaperSize(p->FlowImage(), r.pw, r.ph));
    }
    EXPECT_EQ(p->PaperSize(), (sSize{20, 10}));
    EXPECT_EQ(p->__getLayerMngr()->PaperSize(), (sSize{20, 10}));
    EXPECT_EQ(p->getLayerCount(), 1);
    EXPECT_EQ(p->Filename(), "a");
    EXPECT_TRUE(p->isVisCanvasColor());
    EXPECT_EQ(p->MergedImage(0)->Width(), 20);
    // Five levels of height 10 run 10, 5, 3, 2, 1.
    EXPECT_EQ(p->MergedImage(4)->Height(), 1);
    EXPECT_EQ(p->ClipBuffer(0)->Width(), 20);
    EXPECT_EQ(p->LastUpdateRect(), (sRect{1, 1, 2, 2}));
    EXPECT_TRUE(recorderLog().empty());
  }
  // The limits themselves are accepted.
  auto p = test::makePaper();
  EXPECT_TRUE(p->changePaperSize(p->FlowImage(), 10000, 1));
}

TEST(PaperColor, RecordedChangeWritesTheEventBeforeTheColour) {
  test::SpyScope spy;
  auto p = test::makePaper();
  p->changePaperSize(p->FlowImage(), 6, 5);
  recorderLog().clear();
  EXPECT_TRUE(p->EventEditPC(0x102030, false));
  EXPECT_EQ(p->CanvasColor(), 0x102030u);
  EXPECT_TRUE(recorderLog().empty());
  EXPECT_EQ(p->LastUpdateRect(), (sRect{0, 0, 6, 5}));
  EXPECT_TRUE(p->EventEditPC(0xABCDEF, true));
  // In decimal 11259375 is 0xABCDEF and 1056816 is 0x102030. The spy reads the canvas colour while
  // the event is written, so seeing the old one proves the order.
  EXPECT_EQ(recorderLog(), std::vector<std::string>{"color 11259375 over 1056816"});
  EXPECT_EQ(p->CanvasColor(), 0xABCDEFu);
  // Setting the colour alone neither records nor recomposites.
  p->VRAM()->fillAll(7);
  p->changePaperColor(0x000001);
  EXPECT_EQ(p->CanvasColor(), 1u);
  EXPECT_EQ(p->VRAM()->getColor(0, 0), 7u);
  EXPECT_EQ(recorderLog().size(), 1u);
}

// Counts the pump calls of the progress hook while it lives.
struct PumpCounter {
  // The counter is static because the hook lambda captures nothing, so it outlives this object and
  // must be zeroed here. The hooks replaced are kept for the destructor to put back.
  PumpCounter() {
    count() = 0;
    ProgressHooks h{};
    h.pump = [] { ++count(); };
    saved = setProgressHooks(h);
  }
  ~PumpCounter() { setProgressHooks(saved); }
  static std::atomic<int>& count() {
    static std::atomic<int> n{0};
    return n;
  }
  ProgressHooks saved{};
};

TEST(PaperSize, WaitsForTheMergeThreadPumpingUnlessAReplayPlays) {
  PumpCounter pump;
  auto p = test::makePaper();
  EXPECT_TRUE(p->changePaperSize(p->FlowImage(), 8, 8));  // idle thread: no wait, no pump
  EXPECT_EQ(PumpCounter::count(), 0);
  // An event that is not set makes the merge thread look busy, so the next size change has to
  // wait.
  p->ThreadUpdateEvent().ResetEvent();
  std::atomic<bool> set{false};
  // The stand-in merge thread finishes only once the waiting side has pumped twice (or after
  // ten seconds, when the count below fails): no assumption about how the threads are scheduled.
  std::thread merge([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (PumpCounter::count() < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set before the event, so that a caller released by the event is sure to find it true.
    set = true;
    p->ThreadUpdateEvent().SetEvent();
  });
  EXPECT_TRUE(p->changePaperSize(p->FlowImage(), 30, 20));
  EXPECT_TRUE(set.load());
  // Nothing before the join may leave the test early, hence EXPECT and not ASSERT: destroying a
  // thread that is still joinable ends the program.
  merge.join();
  EXPECT_GE(PumpCounter::count(), 2);
  EXPECT_EQ(p->MergedImage(1)->Width(), 15);
  // During a replay there is no wait.
  p->ThreadUpdateEvent().ResetEvent();
  // The event stays unset and no thread is left to set it, so a wait here would never end.
  p->attachEventPlayer(std::make_unique<test::TestPlayer>());
  const int pumped = PumpCounter::count();
  EXPECT_TRUE(p->changePaperSize(p->FlowImage(), 31, 20));
  EXPECT_EQ(p->MergedImage(0)->Width(), 31);
  EXPECT_EQ(PumpCounter::count(), pumped);
}

TEST(PaperSize, ResizesWorkingAndSavedSelections) {
  auto p = test::makePaper();
  // Only the first-generation new document has working selections.
  ASSERT_TRUE(p->eventEditCreate("a", p->FlowImage(), 20, 10, 72, false, false));
  EXPECT_EQ(p->Select(), nullptr);
  p = test::makePaper();
  ASSERT_TRUE(p->LayerCreate("a", p->FlowImage(), 20, 10, 72, false, false));
  ASSERT_NE(p->Select(), nullptr);
  EXPECT_EQ(p->Select()->width(), 20);
  CMaskMngr* masks = p->__getMaskMngr();
  EXPECT_EQ(masks->PaperSize(), (sSize{20, 10}));
  ASSERT_TRUE(p->Select()->EventSelectAll(0));
  EXPECT_TRUE(p->Select()->SelectOn(3, 3));
  // Kept for comparison: the paper goes from 20 x 10 to 10 x 40, so the preview must become
  // narrower and end up taller than wide.
  const Integer previewW = masks->getMask(0)->Preview()->Width();

  EXPECT_TRUE(p->changePaperSize(p->FlowImage(), 10, 40));
  EXPECT_EQ(p->Select()->width(), 10);
  EXPECT_EQ(p->Select()->height(), 40);
  EXPECT_FALSE(p->Select()->SelectOn(3, 3));  // the active selection starts anew
  EXPECT_EQ(masks->PaperSize(), (sSize{10, 40}));
  // Every saved selection's preview is drawn for the new paper.
  EXPECT_LT(masks->getMask(0)->Preview()->Width(), previewW);
  EXPECT_GT(masks->getMask(0)->Preview()->Height(), masks->getMask(0)->Preview()->Width());

  // A refused size reaches neither.
  EXPECT_FALSE(p->changePaperSize(p->FlowImage(), 0, 40));
  EXPECT_EQ(p->Select()->width(), 10);
  EXPECT_EQ(masks->PaperSize(), (sSize{10, 40}));
}

TEST(NewDocument, ClosingGivesItsBlockMemoryBack) {
  // The layers' blocks, their views and the merged buffers of a closed document are neither
  // kept for reuse nor held by the pool afterwards: the pool's chunks are offered back to the
  // system, and the next document of the same size takes them again instead of fresh memory.
  blockMemoryRelease();
  // Memory kept from earlier tests is dropped first, so the figures below start from a known
  // state.
  bufferMemoryRelease();
  hugePageDropOffered();
  const std::size_t mapped = blockPoolMappedBytes();
  std::size_t offered = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::size_t pooled = 0;
    {
      test::SpyScope spy;
      auto p = test::makePaper();
      ASSERT_TRUE(p->eventEditCreate("new", p->FlowImage(), 1200, 900, 350, false, false));
      ASSERT_EQ(p->CreateLayer(1, 1200, 900, LM_STD, 255, true), 1);
      CBlockVMTC* img = p->getLayer(1)->Image();
      // Steps of 5 and 7 spread the writes over the whole layer. The product stays at or below
      // 1195 * 896 = 1070720, under 2^24, so it cannot reach the alpha byte.
      for (Integer y = 0; y < 900; y += 7)
        for (Integer x = 0; x < 1200; x += 5) img->setPixel(x, y, 0xFF000000u | Cardinal(x * y));
      EXPECT_GT(img->getCommitBlockCount(), 1000);
      pooled = blockPoolMappedBytes() - mapped;  // 0 under AddressSanitizer (nothing pooled)
      if (round == 1) {
        // In the second round, what is still on offer plus what the pool now maps may not exceed
        // the first round's offer; more would mean fresh memory was taken.
        EXPECT_LE(hugePageOffered() + pooled, offered);
      }
    }
    // The block above has ended, so the paper and its recorder are already destroyed when these
    // counts are read.
    EXPECT_EQ(blockMemoryKept(), 0u);
    EXPECT_EQ(bufferMemoryKept(), 0u);
    EXPECT_EQ(blockPoolMappedBytes(), mapped);
    EXPECT_GE(hugePageOffered(), pooled);
    EXPECT_LE(hugePageOffered(), kHugePageOfferLimit);
    offered = hugePageOffered();
  }
}

}  // namespace
}  // namespace vg
