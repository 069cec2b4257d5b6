/*
 * Forwards the palette lists' edit gate, move commit and refreshes to the drawing window, so that
 * list code can call them through a forward declaration alone.
 */
#include "toolpalette/paneCommands.h"

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"

namespace vg {

bool paneCanEdit(TDrawWindow& w) { return canAcceptEditCmd(w, false, false, true, true); }

void paneCommitMove(TDrawWindow& w) { w.commitPendingMove(); }

void paneStackChanged(TDrawWindow& w) {
  w.setModified(true);
  w.UpdatePaperView(nullptr);
  w.StartMergeThread(nullptr, false, false);
  w.UpdateView();
}

void paneUpdateAnts(TDrawWindow& w) {
  w.input().UpdateAnts(nullptr);
  w.UpdateView();
}

}  // namespace vg
