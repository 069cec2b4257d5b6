#include "view/mergeThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace vg {
namespace {

using namespace std::chrono_literals;

struct MergeCall {
  Integer level;
  sRect rect;
  friend bool operator==(const MergeCall&, const MergeCall&) = default;
};

// A document that records every composite and can hold the thread inside one.
class MergeRecorder final : public IMergeDocument {
 public:
  sSize size{80, 80};
  std::atomic<bool> stop{false};

  sSize paperSize() const override { return size; }
  void UpdateMergedImage(Integer ALevel, const sBox& b, TMTC* clip, TMTC* set) override {
    std::unique_lock<std::mutex> lock(m_);
    EXPECT_NE(clip, nullptr);
    EXPECT_NE(set, nullptr);
    calls_.push_back({ALevel, {b.x, b.y, b.x + b.w, b.y + b.h}});
    if (hold_) {
      held_ = true;
      cv_.notify_all();
      cv_.wait(lock, [&] { return !hold_; });
      held_ = false;
    }
  }
  bool StopMergeFlag() const override { return stop; }
  void SetStopMergeFlag(bool f) override { stop = f; }

  std::vector<MergeCall> calls() {
    std::lock_guard<std::mutex> lock(m_);
    return calls_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(m_);
    calls_.clear();
  }
  // The next composite waits inside until release().
  void holdNext() {
    std::lock_guard<std::mutex> lock(m_);
    hold_ = true;
  }
  void waitHeld() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return held_; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(m_);
    hold_ = false;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<MergeCall> calls_;
  bool hold_ = false, held_ = false;
};

// The window's side: a queue the test runs by hand as the user-interface thread would.
struct MergeWindow {
  std::mutex m;
  std::vector<std::function<void()>> queue;
  std::atomic<bool> playing{false};
  std::vector<std::pair<Integer, bool>> ready;
  int passes = 0;

  SMergeWindowLink link() {
    return {[this](std::function<void()> f) {
              std::lock_guard<std::mutex> lock(m);
              queue.push_back(std::move(f));
            },
            [this] { return playing.load(); },
            [this](Integer l, bool v) { ready.emplace_back(l, v); }, [this] { ++passes; }};
  }
  void runQueue() {
    std::vector<std::function<void()>> q;
    {
      std::lock_guard<std::mutex> lock(m);
      q.swap(queue);
    }
    for (auto& f : q) f();
  }
};

struct MergeRig {
  MergeWindow window;
  MergeRecorder* doc = nullptr;
  std::shared_ptr<TThreadEvent> update = std::make_shared<TThreadEvent>(true);
  std::unique_ptr<TUpdateMergedImageThread> thread;

  MergeRig() {
    auto d = std::make_unique<MergeRecorder>();
    doc = d.get();
    thread = std::make_unique<TUpdateMergedImageThread>(window.link(), update, std::move(d));
  }
  // Starts a job and waits until the thread is idle again.
  void runJob() {
    thread->SetStartMergeFlag();
    waitIdle();
  }
  void waitIdle() {
    while (thread->startEvent().isSet() || !update->isSet()) std::this_thread::sleep_for(1ms);
  }
};

TEST(MergeThread, VisibleBandsFirstThenTheOtherLevelsNearestFirst) {
  MergeRig r;
  const sRect U{0, 0, 80, 80};
  r.thread->SetUpdatePaperRect(&U);
  r.thread->SetMergedMipmapRect({10, 10, 10, 10}, 1);  // level 1: (10, 10)..(20, 20)
  r.runJob();
  const std::vector<MergeCall> want = {
      {1, {0, 0, 40, 10}}, {1, {0, 0, 10, 40}}, {1, {20, 0, 40, 40}}, {1, {0, 20, 40, 40}},
      {0, {0, 0, 80, 80}}, {2, {0, 0, 20, 20}}, {3, {0, 0, 10, 10}},  {4, {0, 0, 5, 5}},
  };
  EXPECT_EQ(r.doc->calls(), want);
  for (Integer i = 0; i < 5; ++i) EXPECT_TRUE(r.thread->getDoneMerge(i));
  // A change inside the visible part needs no band at the visible level; the others follow
  // rounded outward.
  r.doc->clear();
  const sRect small{25, 25, 27, 30};
  r.thread->SetUpdatePaperRect(&small);  // all done: replaces
  r.runJob();
  const std::vector<MergeCall> want2 = {
      {0, {25, 25, 27, 30}},
      {2, {6, 6, 7, 8}},
      {3, {3, 3, 4, 4}},
      {4, {1, 1, 2, 2}},
  };
  EXPECT_EQ(r.doc->calls(), want2);
  EXPECT_EQ(r.window.passes, 0);  // nothing runs until the window's queue does
  r.window.runQueue();
  EXPECT_EQ(r.window.passes, 2);
}

TEST(MergeThread, RequestRectanglesAddWhileWorkIsPendingAndReplaceWhenDone) {
  MergeRig r;
  const sRect a{0, 0, 10, 10}, b{30, 40, 50, 60}, empty{5, 5, 5, 9};
  r.thread->SetUpdatePaperRect(&a);
  EXPECT_EQ(r.thread->UpdatePaperRect(), a);
  r.thread->setDoneMerge(3, false);
  r.thread->SetUpdatePaperRect(&b);  // a level is not done: the union
  EXPECT_EQ(r.thread->UpdatePaperRect(), (sRect{0, 0, 50, 60}));
  r.thread->AddUpdatePaperRect(&empty);
  EXPECT_EQ(r.thread->UpdatePaperRect(), (sRect{0, 0, 50, 60}));
  r.thread->SetAllDoneMerge(true);
  r.thread->SetUpdatePaperRect(&b);
  EXPECT_EQ(r.thread->UpdatePaperRect(), b);
  r.thread->SetUpdatePaperRect(nullptr);  // the whole paper
  EXPECT_EQ(r.thread->UpdatePaperRect(), (sRect{0, 0, 80, 80}));
}

TEST(MergeThread, ANewRequestInterruptsAndTheNextJobCoversTheUnion) {
  MergeRig r;
  const sRect a{0, 0, 8, 8};
  r.thread->SetUpdatePaperRect(&a);
  r.thread->SetMergedMipmapRect({40, 40, 10, 10}, 0);  // a is left of and above the view
  r.doc->holdNext();
  r.thread->SetStartMergeFlag();
  r.doc->waitHeld();  // inside the first band
  const sRect b{60, 60, 64, 64};
  r.thread->SetUpdatePaperRect(&b);  // levels are not done: added
  r.thread->SetStartMergeFlag();
  r.doc->release();
  r.waitIdle();
  // The first job stopped after its first band; the second composited the union.
  const std::vector<MergeCall> calls = r.doc->calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], (MergeCall{0, {0, 0, 8, 8}}));
  EXPECT_EQ(calls[1], (MergeCall{0, {0, 0, 64, 40}}));  // the union's top band
  EXPECT_EQ(calls.back(), (MergeCall{4, {0, 0, 4, 4}}));
  for (Integer i = 0; i < 5; ++i) EXPECT_TRUE(r.thread->getDoneMerge(i));
}

TEST(MergeThread, StopFlagEndsThePassAndIsClearedAfterwards) {
  MergeRig r;
  r.thread->SetUpdatePaperRect(nullptr);
  r.thread->SetMergedMipmapRect({10, 10, 10, 10}, 0);
  r.doc->holdNext();
  r.thread->SetStartMergeFlag();
  r.doc->waitHeld();
  r.doc->stop = true;
  r.doc->release();
  r.waitIdle();
  EXPECT_EQ(r.doc->calls().size(), 1u);
  EXPECT_FALSE(r.doc->stop);
  EXPECT_FALSE(r.thread->getDoneMerge(0));
}

TEST(MergeThread, ViewIndexIsIgnoredWhileARequestIsPending) {
  MergeRig r;
  r.thread->SetViewMipmapIndex(2);
  EXPECT_EQ(r.thread->ViewMipmapIndex(), 2);
  r.thread->SetUpdatePaperRect(nullptr);
  r.thread->SetMergedMipmapRect({0, 0, 1, 1}, 0);
  r.doc->holdNext();
  r.thread->SetStartMergeFlag();
  r.doc->waitHeld();
  r.thread->SetStartMergeFlag();  // pending while the thread is busy
  r.thread->SetViewMipmapIndex(3);
  EXPECT_EQ(r.thread->ViewMipmapIndex(), 2);
  r.doc->release();
  r.waitIdle();
  r.thread->SetViewMipmapIndex(3);
  EXPECT_EQ(r.thread->ViewMipmapIndex(), 3);
}

TEST(MergeThread, NoThreadWorkWhileAReplayPlays) {
  MergeRig r;
  r.window.playing = true;
  r.thread->SetUpdatePaperRect(nullptr);
  r.runJob();
  EXPECT_TRUE(r.doc->calls().empty());
}

TEST(MergeThread, ViewReadinessIsQueuedAndShownOnlyWhenAsked) {
  MergeRig r;
  r.thread->SetUpdatePaperRect(nullptr);
  r.thread->SetMergedMipmapRect({0, 0, 40, 40}, 1);
  r.runJob();
  r.window.runQueue();
  EXPECT_TRUE(r.window.ready.empty());  // no view update asked for
  r.thread->SetUpdateViewFlag();
  r.thread->SetUpdatePaperRect(nullptr);
  r.runJob();
  r.window.runQueue();
  ASSERT_EQ(r.window.ready.size(), 6u);  // each level, then the whole pass
  EXPECT_EQ(r.window.ready.front(), (std::pair<Integer, bool>{1, false}));
  EXPECT_EQ(r.window.ready.back(), (std::pair<Integer, bool>{-1, false}));
  // The view pass shows at once.
  r.window.ready.clear();
  r.thread->SetUpdateMode(umViewOnly);
  r.runJob();
  r.window.runQueue();
  ASSERT_EQ(r.window.ready.size(), 1u);
  EXPECT_EQ(r.window.ready[0], (std::pair<Integer, bool>{1, true}));
}

TEST(MergeThread, AWithdrawnJobsQueuedCallsDoNothing) {
  MergeRig r;
  r.thread->SetUpdateViewFlag();
  r.thread->SetUpdatePaperRect(nullptr);
  r.thread->SetMergedMipmapRect({0, 0, 10, 10}, 0);
  r.doc->holdNext();
  r.thread->SetStartMergeFlag();
  r.doc->waitHeld();
  r.thread->ResetStartMergeFlag();  // as the window's stop does
  r.doc->release();
  r.waitIdle();
  r.window.runQueue();
  EXPECT_TRUE(r.window.ready.empty());
  // The next request's calls run again.
  r.thread->SetUpdateViewFlag();
  r.runJob();
  r.window.runQueue();
  EXPECT_FALSE(r.window.ready.empty());
}

TEST(MergeThread, ClosingMidJobLeavesNothingToRun) {
  MergeRig r;
  r.thread->SetUpdateViewFlag();
  r.thread->SetUpdatePaperRect(nullptr);
  r.thread->SetMergedMipmapRect({0, 0, 10, 10}, 0);
  r.runJob();  // a finished job's calls wait in the queue
  r.thread->SetUpdatePaperRect(nullptr);
  r.doc->holdNext();
  r.thread->SetStartMergeFlag();
  r.doc->waitHeld();
  MergeRecorder* d = r.doc;
  std::thread closer([&] { r.thread.reset(); });
  std::this_thread::sleep_for(5ms);
  d->release();
  closer.join();
  // Every queued call, of the finished job and of the one cut short, now does nothing.
  r.window.runQueue();
  EXPECT_TRUE(r.window.ready.empty());
  EXPECT_EQ(r.window.passes, 0);
}

}  // namespace
}  // namespace vg
