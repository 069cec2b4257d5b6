/*
 * Gives each worker a std::thread and gathers them through a counter. execute sets FThreadCont
 * before the first start; run keeps what a worker throws, and signalDone lowers the count under
 * FCritical, which also guards FFailure while threads run. The atomics are shared by every
 * manager.
 */
#include "filters/filterThreads.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "platform/warning.h"

namespace vg {
namespace {

std::atomic<Integer> gProcessorCount{0};
std::atomic<Integer> gInjectedFaults{0};

// "例外発生のため実行できません"
constexpr char16_t kFailureText[] =
    u"\u4F8B\u5916\u767A\u751F\u306E\u305F\u3081\u5B9F\u884C"
    u"\u3067\u304D\u307E\u305B\u3093";

}  // namespace

Integer filterProcessorCount() {
  const Integer set = gProcessorCount.load();
  if (set > 0) return set;
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : Integer(n);
}

void setFilterProcessorCount(Integer ACount) { gProcessorCount.store(ACount > 0 ? ACount : 0); }

void injectFilterWorkerFaults(Integer ACount) { gInjectedFaults.store(std::max(ACount, 0)); }

TFilterThreadManager::~TFilterThreadManager() = default;

void TFilterThreadManager::add(std::unique_ptr<TBaseFilterThread> AThread) {
  if (AThread != nullptr) FThreadList.push_back(std::move(AThread));
}

void TFilterThreadManager::signalDone() {
  std::lock_guard<std::mutex> lock(FCritical);
  if (--FThreadCont == 0) FEvent.notify_all();
}

void TFilterThreadManager::run(TBaseFilterThread& AThread) {
  // Counted off whatever the body does, so that the wait always ends.
  struct Done {
    // Declared outside the try, so it fires after the handler has stored the failure and released
    // FCritical, which signalDone locks again.
    TFilterThreadManager& m;
    ~Done() { m.signalDone(); }
  } done{*this};
  try {
    // Two workers may both see 1; fetch_sub then returns 1 to one and 0 to the other, so just one
    // throws.
    if (gInjectedFaults.load() > 0 && gInjectedFaults.fetch_sub(1) > 0)
      throw std::runtime_error("injected worker fault");
    AThread.Execute();
  } catch (...) {
    std::lock_guard<std::mutex> lock(FCritical);
    if (FFailure == nullptr) FFailure = std::current_exception();
  }
}

bool TFilterThreadManager::execute() {
  if (FThreadList.empty()) return false;
  FFailure = nullptr;
  FThreadCont = Integer(FThreadList.size());
  std::vector<std::thread> threads;
  threads.reserve(FThreadList.size());
  bool started = true;
  for (std::size_t i = 0; i < FThreadList.size(); ++i) {
    try {
      threads.emplace_back([this, w = FThreadList[i].get()] { run(*w); });
    } catch (const std::system_error&) {
      // The workers not started are counted off here.
      std::lock_guard<std::mutex> lock(FCritical);
      // With 8 workers and a failure at i = 5, 3 come off; the wait tests the count before
      // sleeping, so reaching 0 here needs no notify.
      FThreadCont -= Integer(FThreadList.size() - i);
      started = false;
      break;
    }
  }
  {
    std::unique_lock<std::mutex> lock(FCritical);
    FEvent.wait(lock, [this] { return FThreadCont <= 0; });
  }
  // A thread may still be leaving run when the count reaches 0, so the join must precede the
  // clear.
  for (std::thread& t : threads) t.join();
  FThreadList.clear();
  if (started && FFailure == nullptr) return true;
  FFailure = nullptr;
  showWarning(kFailureText);
  return false;
}

}  // namespace vg
