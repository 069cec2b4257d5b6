// The PNG writer of replay export frames: each frame is a job that owns its copy of the image
// and writes it with savePngFile on a small bounded pool of worker threads, so the user-
// interface thread goes on at once. At most a fixed number of jobs wait; adding one more waits
// for room. waitAll blocks until every job added so far has been written (the process must not
// end before its frames are on disk).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

class TPNGSaveThread {
 public:
  // threads: the workers (at least 1); queueLimit: jobs waiting at most (at least 1).
  explicit TPNGSaveThread(Integer threads = 2, Integer queueLimit = 8);
  ~TPNGSaveThread();  // waits for every job
  TPNGSaveThread(const TPNGSaveThread&) = delete;
  TPNGSaveThread& operator=(const TPNGSaveThread&) = delete;

  // Writes the image (taken over) to path as an RGBA PNG at dpi.
  void add(std::unique_ptr<TMTC> image, std::string path, Integer dpi);
  void waitAll();
  // Jobs whose file could not be written so far.
  Integer failures() const;

  // The process-wide pool of the replay export.
  static TPNGSaveThread& shared();

 private:
  struct Job {
    std::unique_ptr<TMTC> image;
    std::string path;
    Integer dpi;
  };
  void run();
  static bool write(const Job& job);

  mutable std::mutex FMutex;
  std::condition_variable FWake, FRoom, FIdle;
  std::deque<Job> FQueue;
  std::size_t FLimit;
  Integer FBusy = 0;
  Integer FFailures = 0;
  bool FStop = false;
  std::vector<std::thread> FThreads;
};

}  // namespace vg
