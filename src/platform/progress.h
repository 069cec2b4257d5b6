// Progress reporting of long file operations: the modeless progress dialog of the document and
// event files (two message lines and a step bar) and the message pump that keeps the window
// responsive while they run. The UI installs the real implementation; the defaults make no
// dialog, show nothing and pump nothing, so the engine and tests run silently.
//
// The pump the UI installs repaints and processes window-system events only; it delivers no
// user input (no clicks or keys reach the program while a file is being written).
#pragma once

#include <string_view>

#include "base/types.h"

namespace vg {

// A progress dialog the UI made; opaque to the engine. Every call below accepts nil.
class TProgressDlg;

struct ProgressHooks {
  // Shows a modeless dialog for steps steps with two message lines; nil when none is shown.
  TProgressDlg* (*show)(Integer steps, std::u16string_view msg1, std::u16string_view msg2);
  // Closes and frees the dialog.
  void (*close)(TProgressDlg* dlg);
  // Sets the second message line and repaints it at once.
  void (*setMsg2)(TProgressDlg* dlg, std::u16string_view text);
  // Advances the bar by d steps.
  void (*incStep)(TProgressDlg* dlg, Integer d);
  // Processes pending window messages without delivering user input.
  void (*pump)();
};

TProgressDlg* showProgressDlg(Integer steps, std::u16string_view msg1, std::u16string_view msg2);
void closeProgressDlg(TProgressDlg* dlg);
void progressSetMsg2(TProgressDlg* dlg, std::u16string_view text);
void progressIncStep(TProgressDlg* dlg, Integer d);
void processPendingMessages();

// Installs the hooks (a null member keeps the silent default for it) and answers the hooks
// that were in force. Installed once at start-up, or by a test around the code it checks.
ProgressHooks setProgressHooks(const ProgressHooks& hooks);

}  // namespace vg
