// The first-generation commands of legacy event files that are reached through the replay
// operations.
#include "events/eventPlayer.h"

namespace vg {

bool IReplayOperations::EventEditUndoDisposeIndex(TPaper& paper, Integer layer) {
  CLayerData* l = paper.getLayerData(layer);
  if (l == nullptr) return false;
  l->disposeUndo();
  return true;
}

}  // namespace vg
