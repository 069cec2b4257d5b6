// The program from start to exit: the application object, the display and warning hooks,
// the command line with the single-instance rule, the profile, the main window and its
// message loop, and the shut-down that stores the profile.
#pragma once

#include <functional>

#include "base/types.h"

namespace vg::app {

class TMainForm;

// Loads the profile; True when start-up may go on (always).
bool initApplication();
// Stores the active drawing window's bounds when it is in its normal state, then saves the
// profile. Always True.
bool exitApplication();

// The whole program; the process's exit status (in render and viewer mode the run's code). An
// error that escapes start-up is written to stderr and gives a non-zero status. onStarted,
// when given, runs once the main window is shown and the message loop runs (tests drive the
// program through it).
int runApplication(int& argc, char** argv, const std::function<void(TMainForm&)>& onStarted = {});

}  // namespace vg::app
