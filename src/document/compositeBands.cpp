#include "document/compositeBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/TrueCnvs.h"
#include "document/paper.h"

namespace vg {

namespace {

// A helper's buffers, one pair per merged level.
struct SHelperBuffers {
  std::array<std::unique_ptr<TMTC>, kMergedLevels> clip, set;
};

TMTC* bufferAtLeast(std::unique_ptr<TMTC>& b, Integer w, Integer h) {
  w = std::max<Integer>(w, 1);
  h = std::max<Integer>(h, 1);
  if (b == nullptr || b->Width() < w || b->Height() < h) {
    b = std::make_unique<TMTC>(std::max(w, b != nullptr ? b->Width() : 0),
                               std::max(h, b != nullptr ? b->Height() : 0));
    b->fillAll(kClearPixel);
  }
  return b.get();
}

class TBandHelpers {
 public:
  ~TBandHelpers() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    for (auto& t : FThreads) t.join();
  }

  Integer threads() const {
    const Integer n = FThreadsWanted.load(std::memory_order_relaxed);
    if (n > 0) return std::min(n, TCompositeBands::kMaxThreads);
    const auto hw = static_cast<Integer>(std::thread::hardware_concurrency());
    return std::clamp<Integer>(hw, 1, TCompositeBands::kMaxThreads);
  }
  void setThreads(Integer n) { FThreadsWanted.store(std::max<Integer>(n, 0)); }
  Int64 minPixels() const { return FMinPixels.load(std::memory_order_relaxed); }
  void setMinPixels(Int64 n) {
    FMinPixels.store(n < 0 ? TCompositeBands::kDefaultMinPixels : n, std::memory_order_relaxed);
  }

  bool tryRun(Integer count, TCompositeBands::Job job, void* ctx) {
    const Integer n = std::min(threads(), count);
    if (n < 2) return false;
    bool idle = false;
    if (!FBusy.compare_exchange_strong(idle, true, std::memory_order_acquire)) return false;
    try {
      startHelpers(n - 1);
    } catch (...) {
      FBusy.store(false, std::memory_order_release);
      return false;  // no thread could be made: the caller composites alone
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FJob = job;
      FCtx = ctx;
      FCount = count;
      FNext.store(0, std::memory_order_relaxed);
      FTakingPart = n - 1;
      FRunning = n - 1;
      FError = nullptr;
      ++FGeneration;
    }
    FWake.notify_all();
    std::exception_ptr own;
    try {
      work(0, job, ctx, count);
    } catch (...) {
      own = std::current_exception();
      FNext.store(count, std::memory_order_relaxed);  // the rest is not started
    }
    std::exception_ptr err;
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FDone.wait(lock, [this] { return FRunning == 0; });
      err = FError;
      FError = nullptr;
    }
    FBusy.store(false, std::memory_order_release);
    if (own != nullptr) std::rethrow_exception(own);
    if (err != nullptr) std::rethrow_exception(err);
    return true;
  }

  TMTC* buffer(bool clip, Integer h, Integer level, Integer w, Integer rows) {
    SHelperBuffers& b = FBuffers[static_cast<std::size_t>(h)];
    auto& slot =
        (clip ? b.clip
              : b.set)[static_cast<std::size_t>(std::clamp<Integer>(level, 0, kMergedLevels - 1))];
    return bufferAtLeast(slot, w, rows);
  }

 private:
  void work(Integer h, TCompositeBands::Job job, void* ctx, Integer count) {
    for (Integer k = FNext.fetch_add(1, std::memory_order_relaxed); k < count;
         k = FNext.fetch_add(1, std::memory_order_relaxed))
      job(ctx, h, k);
  }

  // Makes helpers 1..n that are not there yet (the caller is helper 0).
  void startHelpers(Integer n) {
    while (static_cast<Integer>(FThreads.size()) < n) {
      const Integer h = static_cast<Integer>(FThreads.size()) + 1;
      Cardinal now = 0;
      {
        std::lock_guard<std::mutex> lock(FMutex);
        now = FGeneration;
      }
      FThreads.emplace_back([this, h, now] { helperLoop(h, now); });
    }
  }

  // A helper wakes for each composite after the one it was made in (seen).
  void helperLoop(Integer h, Cardinal seen) {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
      FWake.wait(lock, [&] { return FStop || FGeneration != seen; });
      if (FStop) return;
      seen = FGeneration;
      if (h > FTakingPart) continue;
      const TCompositeBands::Job job = FJob;
      void* ctx = FCtx;
      const Integer count = FCount;
      lock.unlock();
      std::exception_ptr err;
      try {
        work(h, job, ctx, count);
      } catch (...) {
        err = std::current_exception();
        FNext.store(count, std::memory_order_relaxed);
      }
      lock.lock();
      if (err != nullptr && FError == nullptr) FError = err;
      if (--FRunning == 0) FDone.notify_all();
    }
  }

  std::atomic<Integer> FThreadsWanted{0};
  std::atomic<Int64> FMinPixels{TCompositeBands::kDefaultMinPixels};
  std::atomic<bool> FBusy{false};
  std::mutex FMutex;
  std::condition_variable FWake, FDone;
  std::vector<std::thread> FThreads;
  std::array<SHelperBuffers, TCompositeBands::kMaxThreads> FBuffers;
  bool FStop = false;
  Cardinal FGeneration = 0;
  TCompositeBands::Job FJob = nullptr;
  void* FCtx = nullptr;
  Integer FCount = 0;
  Integer FTakingPart = 0;
  Integer FRunning = 0;
  std::exception_ptr FError;
  std::atomic<Integer> FNext{0};
};

TBandHelpers& bandHelpers() {
  static TBandHelpers helpers;
  return helpers;
}

}  // namespace

Integer TCompositeBands::threads() { return bandHelpers().threads(); }

void TCompositeBands::setThreads(Integer n) { bandHelpers().setThreads(n); }

Int64 TCompositeBands::minPixels() { return bandHelpers().minPixels(); }

void TCompositeBands::setMinPixels(Int64 n) { bandHelpers().setMinPixels(n); }

bool TCompositeBands::tryRun(Integer count, Job job, void* ctx) {
  return bandHelpers().tryRun(count, job, ctx);
}

TMTC* TCompositeBands::clipBuffer(Integer h, Integer level, Integer w, Integer rows) {
  return bandHelpers().buffer(true, h, level, w, rows);
}

TMTC* TCompositeBands::setBuffer(Integer h, Integer level, Integer w, Integer rows) {
  return bandHelpers().buffer(false, h, level, w, rows);
}

}  // namespace vg
