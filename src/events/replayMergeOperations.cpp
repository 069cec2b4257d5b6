// The replayed merges: bind all (paper codes 7 and 10), merge visible (13) and the legacy
// files' merge down, each the document's command with the record flag clear.
#include "events/eventPlayer.h"

namespace vg {

bool IReplayOperations::eventBindLayerAll(TPaper& paper, Integer type, Integer ver) {
  return paper.eventBindLayerAll(paper.FlowImage(), type, ver, false);
}

bool IReplayOperations::eventAllVisibleLayerMerge(TPaper& paper, bool fill, Integer ver) {
  return paper.eventAllVisibleLayerMerge(paper.FlowImage(), fill, ver, false);
}

bool IReplayOperations::EventLayerCombLower(TPaper& paper, Integer layer) {
  return paper.EventLayerCombLower(paper.FlowImage(), layer, false);
}

}  // namespace vg
