// The millisecond clock of the user interface (timeGetTime): drag-to-close timing and the
// repeat of held buttons. Tests replace the time source to step it.
#pragma once

#include "base/types.h"

namespace vg::ui {

Cardinal timeGetTime();
using TimeSource = Cardinal (*)();
// Installs a time source (nullptr: the system's); answers the one it replaces.
TimeSource setTimeSource(TimeSource source);

}  // namespace vg::ui
