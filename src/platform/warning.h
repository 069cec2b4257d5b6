// The user warning of the engine: memory faults in block images and similar conditions that
// the user should see. It goes to the hook table's showWarning (platform/platform.h), which the
// application shell fills with its message box; until then (and in tests) nothing is shown.
#pragma once

#include <string_view>

namespace vg {

// Shows the text through the installed hook; does nothing with the default hook.
void showWarning(std::u16string_view text);
// Asks the question with OK and Cancel through the installed hook; true for OK. Without a hook
// the answer is Cancel.
bool askWarningOkCancel(std::u16string_view text);
// Asks the question with Yes and No through the installed hook; true for Yes. Without a hook the
// answer is No.
bool askYesNo(std::u16string_view text);

}  // namespace vg
