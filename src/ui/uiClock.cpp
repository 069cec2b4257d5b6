/*
 * Provides a replaceable millisecond clock and the repeating timers driven by it. Live timers sit
 * in one shared list, joined in the constructor and left in the destructor. On the system source
 * each timer's QTimer calls fire; under another source those timeouts are ignored and runDueTimers
 * compares FDue with the clock instead.
 */
#include "ui/uiClock.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vg::ui {
namespace {

Cardinal steadyMilliseconds() {
  using namespace std::chrono;
  return Cardinal(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TimeSource g_source = steadyMilliseconds;

bool systemClock() { return g_source == steadyMilliseconds; }

std::vector<TUiTimer*>& timers() {
  static std::vector<TUiTimer*> all;
  return all;
}

}  // namespace

Cardinal timeGetTime() { return g_source(); }

TimeSource setTimeSource(TimeSource source) {
  const TimeSource old = g_source;
  g_source = source != nullptr ? source : steadyMilliseconds;
  return old;
}

TUiTimer::TUiTimer(Cardinal interval, std::function<void()> onTimer)
    : FInterval(std::max<Cardinal>(interval, 1)), FOnTimer(std::move(onTimer)) {
  FTimer.setInterval(int(FInterval));
  QObject::connect(&FTimer, &QTimer::timeout, [this] {
    if (systemClock()) fire();
  });
  timers().push_back(this);
}

TUiTimer::~TUiTimer() { std::erase(timers(), this); }

void TUiTimer::SetEnabled(bool on) {
  if (on == FEnabled) return;
  FEnabled = on;
  if (on) {
    FDue = timeGetTime() + FInterval;
    FTimer.start();
  } else {
    FTimer.stop();
  }
}

void TUiTimer::SetInterval(Cardinal interval) {
  FInterval = std::max<Cardinal>(interval, 1);
  FTimer.setInterval(int(FInterval));
  if (FEnabled) {
    FDue = timeGetTime() + FInterval;
    FTimer.start();
  }
}

void TUiTimer::fire() {
  if (FOnTimer) FOnTimer();
}

void runDueTimers() {
  if (systemClock()) return;
  const Cardinal now = timeGetTime();
  for (;;) {
    // The earliest due timer; a timer may disable, enable or free timers while it fires.
    TUiTimer* next = nullptr;
    for (TUiTimer* t : timers()) {
      // The unsigned difference is read as signed, so the test survives a wrap of the counter: now
      // 4 and FDue 10 give -6, not yet due.
      if (!t->FEnabled || Integer(now - t->FDue) < 0) continue;
      if (next == nullptr || Integer(t->FDue - next->FDue) < 0) next = t;
    }
    if (next == nullptr) return;
    // Advanced before firing, because the callback may free the timer. Stepping from FDue, not
    // from now, catches up on missed intervals: FDue 100, interval 100 and now 350 fire three
    // times.
    next->FDue += next->FInterval;
    next->fire();
  }
}

}  // namespace vg::ui
