// The document's side of the free transform: the recorded operations go to the transform
// library's table; without it they refuse.
#include <vector>

#include "document/paper.h"
#include "document/paperTransformOps.h"

namespace vg {
namespace {

// Not owned: nothing here deletes the table, so whoever installs it must keep it alive for as long
// as it is in force.
const IFreeTransformOperations* g_transformOps = nullptr;

const IFreeTransformOperations* transformOps() { return g_transformOps; }

}  // namespace

const IFreeTransformOperations* freeTransformOperationsInstalled() { return g_transformOps; }

// Answering the old table lets a caller put it back: with A in force, installing B answers A, and
// installing A again later answers B.
const IFreeTransformOperations* setFreeTransformOperations(const IFreeTransformOperations* AOps) {
  const IFreeTransformOperations* old = g_transformOps;
  g_transformOps = AOps;
  return old;
}

// The index argument is ignored; the scan covers the whole document and stops at the first text
// layer that can be drag-moved. getLayer(i) is dereferenced unchecked, which rests on i staying
// below getLayerCount().
bool TPaper::hasTransformTextLayer(Integer) const {
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (CanDragMoveLayerImage(i) && getLayer(i)->LayerType() == ltText) return true;
  return false;
}

bool TPaper::eventFreeTransformEx(Byte ATransformMethod, const TPointF* AControlPoints,
                                  Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                                  Byte AMappingType, Integer APerspective, Integer AProcVersion,
                                  bool AUndo) {
  // Read once into a local, so the null test and the call use the same table.
  const IFreeTransformOperations* ops = transformOps();
  return ops != nullptr && ops->eventFreeTransformEx(
                               *this, ATransformMethod, AControlPoints, APointCount, AIsSimple,
                               ATransformTarget, AMappingType, APerspective, AProcVersion, AUndo);
}

// The index list and the control points go on unchecked, and false means either no table or a
// refusal by the operation itself.
bool TPaper::eventSelectedLayersTransform(const std::vector<Integer>& AIndexList,
                                          Byte ATransformMethod, const TPointF* AControlPoints,
                                          Integer APointCount, bool AIsSimple,
                                          Byte ATransformTarget, Byte AMappingType,
                                          Integer APerspective, Integer AProcVersion, bool AUndo) {
  const IFreeTransformOperations* ops = transformOps();
  return ops != nullptr &&
         ops->eventSelectedLayersTransform(*this, AIndexList, ATransformMethod, AControlPoints,
                                           APointCount, AIsSimple, ATransformTarget, AMappingType,
                                           APerspective, AProcVersion, AUndo);
}

// The corners run clockwise from the top left, and their order must match the table's signature.
// Unlike the two operations above, this one takes no AUndo.
bool TPaper::eventFreeTransform(TPointF ATopLeft, TPointF ATopRight, TPointF ABottomRight,
                                TPointF ABottomLeft, bool ASimple, Byte ACode) {
  const IFreeTransformOperations* ops = transformOps();
  return ops != nullptr && ops->eventFreeTransform(*this, ATopLeft, ATopRight, ABottomRight,
                                                   ABottomLeft, ASimple, ACode);
}

}  // namespace vg
