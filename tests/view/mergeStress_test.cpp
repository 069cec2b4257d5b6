// Strokes, layer adds, deletes and paper resizes on the user-interface side while the merge
// thread composites the same document, and a close in the middle of a job. Built alone under
// ThreadSanitizer by scripts/test.sh --tsan.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "document/compositeBands.h"
#include "document/paper.h"
#include "view/mergeThread.h"

namespace vg {
namespace {

using namespace std::chrono_literals;

// The band helpers take part however small the boxes, on any machine, while this test runs.
struct MergeStressBands {
  MergeStressBands() {
    TCompositeBands::setThreads(4);
    TCompositeBands::setMinPixels(0);
  }
  ~MergeStressBands() {
    TCompositeBands::setThreads(0);
    TCompositeBands::setMinPixels(-1);
  }
  MergeStressBands(const MergeStressBands&) = delete;
  MergeStressBands& operator=(const MergeStressBands&) = delete;
};

TEST(MergeStress, EditsDuringMergesAndACloseMidJob) {
  const MergeStressBands bands;
  auto paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
  ASSERT_TRUE(paper->eventEditCreate("s", paper->FlowImage(), 300, 200, 72, false, false));
  auto update = std::make_shared<TThreadEvent>(true);
  paper->setThreadUpdateEvent(update);
  std::mutex qm;
  std::vector<std::function<void()>> queue;
  int ran = 0;
  SMergeWindowLink link;
  link.post = [&](std::function<void()> f) {
    std::lock_guard<std::mutex> lock(qm);
    queue.push_back(std::move(f));
  };
  link.isEventPlaying = [] { return false; };
  link.levelReady = [&](Integer, bool) { ++ran; };
  link.passDone = [&] { ++ran; };
  auto runQueue = [&] {
    std::vector<std::function<void()>> q;
    {
      std::lock_guard<std::mutex> lock(qm);
      q.swap(queue);
    }
    for (auto& f : q) f();
  };
  auto thread = std::make_unique<TUpdateMergedImageThread>(link, update, mergeDocumentOf(*paper));
  thread->SetUpdateMode(umAll);
  std::mt19937 rng(1);
  auto rnd = [&](Integer n) { return static_cast<Integer>(rng() % static_cast<unsigned>(n)); };
  for (int n = 0; n < 240; ++n) {
    const sSize ps = paper->PaperSize();
    switch (n % 4) {
      case 0: {  // a stroke's pixels land in the active layer
        auto lock = std::unique_lock<std::recursive_mutex>(paper->CompositeLock());
        CLayerData* ld = paper->getLayer(paper->ActiveLayer());
        if (ld == nullptr) break;
        const Integer x = rnd(ps.x), y = rnd(ps.y);
        for (Integer k = 0; k < 20; ++k)
          ld->Image()->setPixel(std::min(x + k, ps.x - 1), y, 0xFF000000u | rng());
        ld->updateMipmapCaches(false);
        break;
      }
      case 1: {
        auto lock = std::unique_lock<std::recursive_mutex>(paper->CompositeLock());
        paper->CreateLayer(rnd(paper->getLayerCount() + 1), ps.x, ps.y, LM_STD, 200, true);
        break;
      }
      case 2: {
        auto lock = std::unique_lock<std::recursive_mutex>(paper->CompositeLock());
        if (paper->getLayerCount() > 1)
          paper->__getLayerMngr()->deleteLayer(rnd(paper->getLayerCount()));
        break;
      }
      case 3:
        if (n % 12 == 3) paper->changePaperSize(paper->FlowImage(), 100 + rnd(300), 100 + rnd(300));
        break;
    }
    const sSize s = paper->PaperSize();
    const sRect r{rnd(s.x), rnd(s.y), s.x, s.y};
    thread->SetUpdatePaperRect(&r);
    const Integer L = rnd(5);
    thread->SetMergedMipmapRect({rnd(40), rnd(40), 60, 60}, L);
    thread->SetAllDoneMerge(false);
    thread->SetStartMergeFlag();
    if (n % 5 == 0) std::this_thread::sleep_for(1ms);
    if (n % 7 == 0) runQueue();
  }
  // Close in the middle of a job: nothing queued runs afterwards.
  while (!update->WaitFor(5)) {
  }
  runQueue();
  const int before = ran;
  thread->SetUpdateViewFlag();
  thread->SetUpdatePaperRect(nullptr);
  thread->SetStartMergeFlag();
  std::this_thread::sleep_for(2ms);
  thread.reset();
  runQueue();
  EXPECT_EQ(ran, before);
}

}  // namespace
}  // namespace vg
