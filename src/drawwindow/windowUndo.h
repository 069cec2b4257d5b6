// Undo, redo and command gating of a drawing window: whether an edit command may run now, the
// undo and redo steps with the window-side work each needs (a pending move committed, the view,
// the merge thread, the scroll bars and the fit after a canvas change, the palette's lists),
// and discarding all undo data after a question.
#pragma once

#include "core/types.h"
#include "document/undoCommands.h"

namespace vg {

class TDrawWindow;

bool canAcceptEditCmd(TDrawWindow& w, bool netOK, bool playOK, bool needPause, bool ACheckStroking);
// The gate of the canvas and layer commands: no replay, paused, no stroke in progress.
inline bool mayEditDocument(TDrawWindow& w) {
  return canAcceptEditCmd(w, false, false, true, true);
}
bool canUndo(TDrawWindow& w);
bool canRedo(TDrawWindow& w);
bool Undo(TDrawWindow& w, udUpdateType& ut);
bool Redo(TDrawWindow& w, udUpdateType& ut);
// False during a stroke or a replay; otherwise true whatever the answer to the question.
bool disposeUndoAll(TDrawWindow& w);
// The active layer is a raster layer whose transparency and edits are not locked.
bool canEditActiveLayerAlpha(TDrawWindow& w);
// Selections are enabled in the document and the saved selection AMaskIndex (negative: the
// active one) holds a selected area.
bool isMaskEnable(TDrawWindow& w, Integer AMaskIndex = -1);
// Every selected layer may have its transparency locked; the first selected one has it.
bool canMaskProtect(TDrawWindow& w);
bool SelectedLayersIsProtectedMask(TDrawWindow& w);
// Commits a pending move, then toggles the transparency lock of the active layer, or with
// several layers selected locks them all unless the first one is locked (then unlocks them).
bool doSelectedLayersProtectMask(TDrawWindow& w);

}  // namespace vg
