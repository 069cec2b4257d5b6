#include "ui/uiClock.h"

#include <chrono>

namespace vg::ui {
namespace {

Cardinal steadyMilliseconds() {
  using namespace std::chrono;
  return Cardinal(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TimeSource g_source = steadyMilliseconds;

}  // namespace

Cardinal timeGetTime() { return g_source(); }

TimeSource setTimeSource(TimeSource source) {
  const TimeSource old = g_source;
  g_source = source != nullptr ? source : steadyMilliseconds;
  return old;
}

}  // namespace vg::ui
