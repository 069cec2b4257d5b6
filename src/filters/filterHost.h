// What the filters take from the program around them: the millisecond clock whose value seeds
// the render, noise and diffuse filters, and the tool palette's foreground and background
// colours. The program installs its own at start-up; until then the clock is the system's
// steady clock in milliseconds and the colours are opaque black and white.
#pragma once

#include "base/types.h"

namespace vg {

struct SFilterHost {
  Cardinal (*clock)() = nullptr;       // milliseconds
  Cardinal (*foreground)() = nullptr;  // a BGRA word; the filters set the alpha themselves
  Cardinal (*background)() = nullptr;
};

// Installs the host's procedures (a nil one falls back to the default); answers the old ones.
SFilterHost setFilterHost(const SFilterHost& AHost);
const SFilterHost& filterHost();

Cardinal filterClock();
Cardinal filterForegroundColor();
Cardinal filterBackgroundColor();

}  // namespace vg
