// The replayed free transforms and text-layer operations: the document's operations with the
// record flag clear. Their values are checked there, before anything changes.
#include "events/eventPlayer.h"

namespace vg {

bool IReplayOperations::eventTextMove(TPaper& paper, Integer idx, Integer dx, Integer dy) {
  return paper.eventTextMove(idx, dx, dy, false);
}

bool IReplayOperations::eventRasterizeText(TPaper& paper, Integer idx) {
  return paper.eventRasterizeText(idx, false);
}

bool IReplayOperations::eventFreeTransform(TPaper& paper, const TPointF (&corners)[4], bool simple,
                                           Byte code) {
  return paper.eventFreeTransform(corners[0], corners[1], corners[2], corners[3], simple, code);
}

bool IReplayOperations::eventFreeTransformEx(TPaper& paper, Byte code, const SReplayTransform& t) {
  const Integer count = static_cast<Integer>(t.points.size());
  if (code == 131)
    return paper.eventSelectedLayersTransform(t.layers, t.method, t.points.data(), count, t.simple,
                                              t.target, t.mapping, t.perspective, t.version, false);
  return paper.eventFreeTransformEx(t.method, t.points.data(), count, t.simple, t.target, t.mapping,
                                    t.perspective, t.version, false);
}

}  // namespace vg
