// The replayed paper-wide visibility commands: each code calls the document's command of its
// generation with the record flag clear.
#include "events/eventPlayer.h"

namespace vg {

bool IReplayOperations::eventLayerVis(TPaper& paper, Byte code, Integer idx, bool visible) {
  switch (code) {
    case 24:
      return paper.eventLayerVisAll(idx, visible, false);
    case 25:
      return paper.eventLayerVisOnly(idx, false);
    case 26:
      paper.eventLayerVisFlip(idx, false);
      return true;
    case 27:
      return paper.eventLayerVisOnlyEx(idx, false);
    default:
      return false;
  }
}

}  // namespace vg
