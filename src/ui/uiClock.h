// The millisecond clock of the user interface (timeGetTime): drag-to-close timing and the
// repeat of held buttons. Tests replace the time source to step it.
#pragma once

#include <QTimer>

#include <functional>

#include "base/types.h"

namespace vg::ui {

Cardinal timeGetTime();
using TimeSource = Cardinal (*)();
// Installs a time source (nullptr: the system's); answers the one it replaces.
TimeSource setTimeSource(TimeSource source);

// A repeating timer of the user interface, first firing one interval after it is enabled. On the
// system clock it runs from the event loop; under a replaced time source it fires only from
// runDueTimers, so that tests step it.
class TUiTimer {
 public:
  TUiTimer(Cardinal interval, std::function<void()> onTimer);
  ~TUiTimer();
  TUiTimer(const TUiTimer&) = delete;
  TUiTimer& operator=(const TUiTimer&) = delete;

  void SetEnabled(bool on);
  bool Enabled() const { return FEnabled; }
  Cardinal Interval() const { return FInterval; }
  // A new interval (at least 1); an enabled timer starts over, next firing one interval from now.
  void SetInterval(Cardinal interval);

 private:
  friend void runDueTimers();
  void fire();

  Cardinal FInterval;
  bool FEnabled = false;
  Cardinal FDue = 0;
  std::function<void()> FOnTimer;
  QTimer FTimer;
};

// Fires every enabled timer whose time has come on the replaced time source, earliest first,
// as often as the elapsed time asks. Nothing on the system clock.
void runDueTimers();

}  // namespace vg::ui
