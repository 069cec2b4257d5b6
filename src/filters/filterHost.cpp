/*
 * Keeps one record of callbacks for the whole process and answers the clock and the two colours
 * through it, with a built-in value for each null callback. The record is read on each call, so a
 * new host takes effect at once.
 */
#include "filters/filterHost.h"

#include <chrono>

namespace vg {
namespace {

SFilterHost gFilterHost;

}  // namespace

SFilterHost setFilterHost(const SFilterHost& AHost) {
  // Copied before the overwrite, so the caller can restore it later.
  const SFilterHost old = gFilterHost;
  gFilterHost = AHost;
  return old;
}

const SFilterHost& filterHost() { return gFilterHost; }

Cardinal filterClock() {
  if (gFilterHost.clock != nullptr) return gFilterHost.clock();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return Cardinal(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

Cardinal filterForegroundColor() {
  return gFilterHost.foreground != nullptr ? gFilterHost.foreground() : 0xFF000000u;
}

Cardinal filterBackgroundColor() {
  return gFilterHost.background != nullptr ? gFilterHost.background() : 0xFFFFFFFFu;
}

}  // namespace vg
