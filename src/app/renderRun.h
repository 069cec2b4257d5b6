// The end of an unattended (render or viewer mode) run: the marker file of a failure code
// beside the results, the code handed to the controlling process, and the program's exit with
// that code.
#pragma once

#include <QString>

#include "base/types.h"

namespace vg::app {

// The marker extension of a code (".bad" 10, ".prt" 11, ".him" 12, ".ill" 14), empty for the
// others.
QString renderMarkerExtension(Integer code);
// The folder results and markers go to: the "o" folder, or the event file's own folder when
// none was given.
QString renderOutputFolder(const QString& eventPath);
// The "o" folder of an unattended run taken from the caller's working folder and made when it
// is missing. False when it cannot be made (the results then cannot be written).
bool prepareRenderOutput();
// Ends the run: writes the first marker of the run, writes the code and 0 as two 32-bit
// little-endian numbers to the "w" descriptor when it is open, keeps the code as the
// program's exit status and closes the main window once the event loop runs. A failure (any
// code but 8) prints one line on stderr with the file and the reason: reason when given, else
// the code's meaning and the text of a box the run could not show.
void renderQuit(const QString& eventPath, Integer code, const QString& reason = {});
// The meaning of a code of an unattended run, as the failure line gives it.
QString renderCodeText(Integer code);
// A box an unattended run did not show: its text becomes the reason of the run's failure.
void noteSuppressedBox(const QString& text);
// The code of the run's end, -1 while it has not ended.
Integer renderExitCode();
// Forgets the run's end (tests).
void resetRenderRun();

}  // namespace vg::app
