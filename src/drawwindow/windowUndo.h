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
bool canUndo(TDrawWindow& w);
bool canRedo(TDrawWindow& w);
bool Undo(TDrawWindow& w, udUpdateType& ut);
bool Redo(TDrawWindow& w, udUpdateType& ut);
// False during a stroke or a replay; otherwise true whatever the answer to the question.
bool disposeUndoAll(TDrawWindow& w);
// The active layer is a raster layer whose transparency and edits are not locked.
bool canEditActiveLayerAlpha(TDrawWindow& w);

}  // namespace vg
