// The Qt implementation of the engine's platform hooks: key state from the application event
// filter and Qt's modifier and button state, cursors as application override cursors, debugger
// output to stderr, and the Qt drawing context of display images. The program installs them at
// start-up with installHooks.
#pragma once

#include "platform/platform.h"

namespace vg::platform::qt {

// The hook table; needs a QGuiApplication when its members are called.
Hooks qtHooks();

}  // namespace vg::platform::qt
