// Worker threads of the filter kernels: a kernel fills a manager with workers, each owning one
// part of the work, and execute runs them all at once and waits until every one has finished.
// The gaussian blur runs its row pass and then its column pass in bands on them. A worker that
// throws still counts itself off; execute then joins every worker, shows the failure message
// and answers false, so the kernel gives up with nothing left running.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "base/types.h"

namespace vg {

// The number of logical processors the kernels split their work for: the one set for tests
// (setFilterProcessorCount), otherwise what the system reports, at least 1.
Integer filterProcessorCount();
// 0 goes back to the system's count.
void setFilterProcessorCount(Integer ACount);

// Makes the bodies of the next ACount workers throw before they start their work (tests of the
// failure path).
void injectFilterWorkerFaults(Integer ACount);

// The message shown when a worker failed ("could not run because of an exception").
inline constexpr Word kFilterThreadFailureMsg = 64945;

class TBaseFilterThread {
 public:
  virtual ~TBaseFilterThread() = default;
  // The worker's part of the work, run once on its own thread.
  virtual void Execute() = 0;
};

class TFilterThreadManager {
 public:
  TFilterThreadManager() = default;
  ~TFilterThreadManager();
  TFilterThreadManager(const TFilterThreadManager&) = delete;
  TFilterThreadManager& operator=(const TFilterThreadManager&) = delete;

  // Appends a worker; nil is ignored. Workers start only in execute.
  void add(std::unique_ptr<TBaseFilterThread> AThread);
  Integer count() const { return Integer(FThreadList.size()); }
  // Runs every worker on a thread of its own and waits for all of them; the workers are freed
  // afterwards. False at once without workers; false, after the failure message, when a
  // worker threw or a thread could not be started (every started one is joined first).
  bool execute();

 private:
  // The body of one thread: the worker run, its exception kept, then counted off.
  void run(TBaseFilterThread& AThread);
  void signalDone();

  std::vector<std::unique_ptr<TBaseFilterThread>> FThreadList;
  std::mutex FCritical;
  std::condition_variable FEvent;
  Integer FThreadCont = 0;
  std::exception_ptr FFailure;
};

}  // namespace vg
