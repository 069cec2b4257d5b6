// What the document-bound lists (layers, saved selections, rulers) ask of their drawing window
// beside its commands: the edit gate, the pending canvas move and the refreshes after a change.
#pragma once

namespace vg {

class TDrawWindow;

// Panel edits run only while the window accepts edit commands (no network, no replay unless
// paused, no stroke).
bool paneCanEdit(TDrawWindow& w);
// Commits a drag-move of the canvas that is still pending.
void paneCommitMove(TDrawWindow& w);
// After the layer stack changed: the document marked modified, the whole view redrawn with
// its ants, the merge restarted for the whole document.
void paneStackChanged(TDrawWindow& w);
// The marching ants rebuilt for the whole view and the canvas repainted.
void paneUpdateAnts(TDrawWindow& w);

}  // namespace vg
