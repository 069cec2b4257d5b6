// What the document-bound lists (layers, saved selections, rulers) ask of their drawing window:
// the edit gate, the pending canvas move, the refreshes after a change, and the window
// commands behind the lists' gestures. The commands that open dialogs or build selections from
// a layer answer through TPaneWindowCommands, which the program fills with the window's own
// commands; unfilled they answer false and change nothing.
#pragma once

#include <functional>
#include <memory>

#include "core/types.h"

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
// The whole view redrawn (ants rebuilt) and repainted.
void paneRedrawView(TDrawWindow& w);
// The marching ants rebuilt for the whole view and the canvas repainted.
void paneUpdateAnts(TDrawWindow& w);

// The visibility of one layer at once (AUndo: recorded as one step); the merge restarts.
bool paneLayerVisible(TDrawWindow& w, Integer AIndex, bool AVisible, bool AUndo);
// The eye drag's end: the flagged layers (one flag per layer index) take AVisible, recorded as
// one step whose undo gives back ABackup (one byte per layer index, ABackupCount of them).
bool paneLayersVisible(TDrawWindow& w, bool AVisible, const bool* ATargets, Integer ACount,
                       std::unique_ptr<Byte[]>& ABackup, bool AUndo);
// Every layer shown (or hidden); only the layer shown.
bool paneLayerVisAll(TDrawWindow& w, bool AVisible);
bool paneVisibleOnlyOneLayer(TDrawWindow& w, Integer AIndex);
// The active layer's layer mask switched on or off.
bool paneSwitchLayerMaskEnable(TDrawWindow& w);

// The window commands of the document-command issue, filled by the program.
struct TPaneWindowCommands {
  // The selection from a layer's opacity (AInvert: inverted) or from its layer mask.
  std::function<bool(TDrawWindow&, Integer layer, bool invert)> selectLayerOpacity;
  std::function<bool(TDrawWindow&, Integer layer)> selectLayerMask;
  // The property dialogs of the active layer and the active saved selection.
  std::function<bool(TDrawWindow&)> layerInfoWin;
  std::function<bool(TDrawWindow&)> maskInfoWin;
  // The layer at the index deleted; the selected layers duplicated.
  std::function<bool(TDrawWindow&, Integer layer)> deleteLayer;
  std::function<bool(TDrawWindow&)> duplicateSelectedLayer;
};
// Installs the commands; answers the ones replaced.
TPaneWindowCommands installPaneWindowCommands(TPaneWindowCommands ACommands);
const TPaneWindowCommands& paneWindowCommands();

}  // namespace vg
