#include "document/compositeBands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    Cardinal gen = 0;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FJob = job;
      FCtx = ctx;
      FCount = count;
      FTakingPart = n - 1;
      FError = nullptr;
      FFailed.store(false, std::memory_order_relaxed);
      FDoneBands.store(0, std::memory_order_relaxed);
      gen = ++FGeneration;
      FClaim.store(std::uint64_t{gen} << 32, std::memory_order_release);
    }
    FWake.notify_all();
    work(0, gen, job, ctx, count);
    // Only the bands a helper took are waited for: a helper that wakes late finds every band
    // taken (or a later round's) and takes none of this round.
    std::exception_ptr err;
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FDone.wait(lock, [&] { return FDoneBands.load(std::memory_order_acquire) == count; });
      err = FError;
      FError = nullptr;
    }
    FBusy.store(false, std::memory_order_release);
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
  // The next band of round gen, or -1 when that round has none left (or is over).
  Integer claim(Cardinal gen, Integer count) {
    std::uint64_t v = FClaim.load(std::memory_order_acquire);
    for (;;) {
      if (Cardinal(v >> 32) != gen) return -1;
      const auto k = static_cast<Integer>(v & 0xFFFFFFFFu);
      if (k >= count) return -1;
      if (FClaim.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) return k;
    }
  }

  // Runs the bands of round gen this thread takes. After a band threw, the rest are taken and
  // counted but not run; the first exception reaches the caller.
  void work(Integer h, Cardinal gen, TCompositeBands::Job job, void* ctx, Integer count) {
    for (Integer k = claim(gen, count); k >= 0; k = claim(gen, count)) {
      if (!FFailed.load(std::memory_order_relaxed)) {
        try {
          job(ctx, h, k);
        } catch (...) {
          std::lock_guard<std::mutex> lock(FMutex);
          if (FError == nullptr) FError = std::current_exception();
          FFailed.store(true, std::memory_order_relaxed);
        }
      }
      if (FDoneBands.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> lock(FMutex);
        FDone.notify_all();
      }
    }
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
      work(h, seen, job, ctx, count);
      lock.lock();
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
  std::exception_ptr FError;
  // The round's generation (high half) and its next band (low half).
  std::atomic<std::uint64_t> FClaim{0};
  std::atomic<Integer> FDoneBands{0};
  std::atomic<bool> FFailed{false};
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
