// The replayed paper-wide visibility commands (each code calls the document's command of its
// generation with the record flag clear) and the text layer a text status packet creates.
#include "events/eventPlayer.h"
#include "layers/layerData.h"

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

bool IReplayOperations::eventTextLayerAdd(TPaper& paper, Integer idx, Integer w, Integer h,
                                          Byte mode, Byte opacity) {
  if (mode >= LM_MAX_NUM) return false;
  if (!paper.eventLayerAdd(paper.FlowImage(), idx, w, h, TLayerMode(mode), opacity, true, false))
    return false;
  if (CLayerData* ld = paper.getLayer(paper.ActiveLayer())) ld->setLayerType(ltText);
  return true;
}

}  // namespace vg
