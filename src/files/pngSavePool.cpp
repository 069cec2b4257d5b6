/*
 * Runs a bounded queue between the callers of add and a fixed set of workers. A worker takes a job
 * under FMutex, encodes it with the lock released, then takes the lock again to update FBusy and
 * FFailures. Each kind of wait has its own condition: FWake for workers, FRoom for a full queue,
 * FIdle for waitAll.
 */
#include "files/pngSavePool.h"

#include <cstdlib>

#include "core/bmpFile.h"
#include "files/imageFile.h"

namespace vg {

TPNGSaveThread::TPNGSaveThread(Integer threads, Integer queueLimit)
    : FLimit(std::size_t(queueLimit < 1 ? 1 : queueLimit)) {
  for (Integer i = 0; i < (threads < 1 ? 1 : threads); ++i)
    FThreads.emplace_back([this] { run(); });
}

TPNGSaveThread::~TPNGSaveThread() {
  // The queue is drained before FStop is set, and the threads are joined before the members they
  // use are destroyed.
  waitAll();
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  FWake.notify_all();
  for (std::thread& t : FThreads) t.join();
}

TPNGSaveThread& TPNGSaveThread::shared() {
  static TPNGSaveThread pool;
  return pool;
}

void TPNGSaveThread::add(std::unique_ptr<TMTC> image, std::string path, Integer dpi) {
  if (image == nullptr) return;
  std::unique_lock<std::mutex> lock(FMutex);
  FRoom.wait(lock, [this] { return FQueue.size() < FLimit; });
  FQueue.push_back({std::move(image), std::move(path), dpi});
  lock.unlock();
  FWake.notify_one();
}

void TPNGSaveThread::waitAll() {
  std::unique_lock<std::mutex> lock(FMutex);
  FIdle.wait(lock, [this] { return FQueue.empty() && FBusy == 0; });
}

Integer TPNGSaveThread::failures() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FFailures;
}

bool TPNGSaveThread::write(const Job& job) {
  BITMAPINFOHEADER info{};
  PByte pixels = nullptr;
  sBox box{0, 0, job.image->Width(), job.image->Height()};
  if (!makeBMP32(*job.image, job.dpi, &box, info, pixels)) return false;
  const bool ok = savePngFile(job.path, &info, pixels, 0) == 0;
  std::free(pixels);
  return ok;
}

void TPNGSaveThread::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
      // Reached with an empty queue only after FStop, so jobs still queued at that time are
      // written first.
      if (FQueue.empty()) return;
      job = std::move(FQueue.front());
      FQueue.pop_front();
      // Counted under the same lock as the pop, so waitAll cannot find the queue empty while this
      // job is still unwritten.
      ++FBusy;
    }
    FRoom.notify_one();
    const bool ok = write(job);
    job.image.reset();
    {
      std::lock_guard<std::mutex> lock(FMutex);
      --FBusy;
      if (!ok) ++FFailures;
    }
    FIdle.notify_all();
  }
}

}  // namespace vg
