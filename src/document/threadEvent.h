// TThreadEvent: an in-process manual-reset event. Set, it releases every waiter until it is
// reset. The document and its drawing window's merge thread share one by reference.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace vg {

class TThreadEvent {
 public:
  explicit TThreadEvent(bool AInitiallySet) : FSet(AInitiallySet) {}
  TThreadEvent(const TThreadEvent&) = delete;
  TThreadEvent& operator=(const TThreadEvent&) = delete;

  void SetEvent();
  void ResetEvent();
  bool isSet() const;
  // Waits at most AMilliseconds; true when the event is set.
  bool WaitFor(int AMilliseconds) const;
  // Called by SetEvent, on the setting thread, after the waiters are released (nil: none). A
  // user-interface thread that waits in its own event loop posts itself the end from here.
  void setOnSet(std::function<void()> AOnSet);

 private:
  mutable std::mutex FMutex;
  mutable std::condition_variable FCond;
  bool FSet;
  std::function<void()> FOnSet;
};

}  // namespace vg
