// The user warning of the engine: memory faults in block images and similar conditions that
// the user should see. The application shell installs the real message box; until then (and in
// tests) the default shows nothing and records nothing.
#pragma once

#include <string_view>

namespace vg {

// Receives the warning text (UTF-16). Must not throw.
using fptrShowWarning = void (*)(std::u16string_view text);

// Shows the text through the installed hook; does nothing with the default hook.
void showWarning(std::u16string_view text);

// Installs a hook (nil restores the default) and answers the one it replaces. Installed once
// at start-up by the shell, or by a test around the code it checks.
fptrShowWarning setShowWarningHook(fptrShowWarning hook);

}  // namespace vg
