/*
 * Keeps the event as a flag guarded by a mutex, with a condition variable that wakes the waiters
 * once the flag is set.
 */
#include "document/threadEvent.h"

#include <chrono>

namespace vg {

void TThreadEvent::SetEvent() {
  std::function<void()> onSet;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FSet = true;
    // Copied under the lock and called after its release, so the callback can use this event
    // itself without a deadlock.
    onSet = FOnSet;
  }
  FCond.notify_all();
  if (onSet) onSet();
}

void TThreadEvent::setOnSet(std::function<void()> AOnSet) {
  std::lock_guard<std::mutex> lock(FMutex);
  FOnSet = std::move(AOnSet);
}

void TThreadEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(FMutex);
  FSet = false;
}

bool TThreadEvent::isSet() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FSet;
}

bool TThreadEvent::WaitFor(int AMilliseconds) const {
  std::unique_lock<std::mutex> lock(FMutex);
  return FCond.wait_for(lock, std::chrono::milliseconds(AMilliseconds), [this] { return FSet; });
}

}  // namespace vg
