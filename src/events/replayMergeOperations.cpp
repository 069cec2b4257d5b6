// The replayed merges of the paper group: bind all (codes 7 and 10) and merge visible (13),
// each the document's command with the record flag clear.
#include "events/eventPlayer.h"

namespace vg {

bool IReplayOperations::eventBindLayerAll(TPaper& paper, Integer type, Integer ver) {
  return paper.eventBindLayerAll(paper.FlowImage(), type, ver, false);
}

bool IReplayOperations::eventAllVisibleLayerMerge(TPaper& paper, bool fill, Integer ver) {
  return paper.eventAllVisibleLayerMerge(paper.FlowImage(), fill, ver, false);
}

}  // namespace vg
