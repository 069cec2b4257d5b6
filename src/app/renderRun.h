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
// Ends the run: writes the first marker of the run, writes the code and 0 as two 32-bit
// little-endian numbers to the "w" descriptor when it is open, keeps the code as the
// program's exit status and closes the main window once the event loop runs.
void renderQuit(const QString& eventPath, Integer code);
// The code of the run's end, -1 while it has not ended.
Integer renderExitCode();
// Forgets the run's end (tests).
void resetRenderRun();

}  // namespace vg::app
