// The free transform as the document reaches it: the transform library owns the transform
// object (TSelectTransform) and installs this table at start-up
// (setFreeTransformOperations); the document keeps the running object and hands the recorded
// operations of a replay to it. Without the table nothing transforms (the operations answer
// false).
#pragma once

#include <vector>

#include "core/types.h"

namespace vg {

class TPaper;
class TSelectTransform;

class IFreeTransformOperations {
 public:
  virtual ~IFreeTransformOperations() = default;
  // Frees a transform object the document still holds when it closes.
  virtual void releaseFreeTransformer(TSelectTransform* ATransformer) const = 0;
  // The recorded operations (record flag AUndo); see TPaper's members of the same names.
  virtual bool eventFreeTransformEx(TPaper& APaper, Byte ATransformMethod,
                                    const TPointF* AControlPoints, Integer APointCount,
                                    bool AIsSimple, Byte ATransformTarget, Byte AMappingType,
                                    Integer APerspective, Integer AProcVersion,
                                    bool AUndo) const = 0;
  virtual bool eventSelectedLayersTransform(TPaper& APaper, const std::vector<Integer>& AIndexList,
                                            Byte ATransformMethod, const TPointF* AControlPoints,
                                            Integer APointCount, bool AIsSimple,
                                            Byte ATransformTarget, Byte AMappingType,
                                            Integer APerspective, Integer AProcVersion,
                                            bool AUndo) const = 0;
  virtual bool eventFreeTransform(TPaper& APaper, TPointF ATopLeft, TPointF ATopRight,
                                  TPointF ABottomRight, TPointF ABottomLeft, bool ASimple,
                                  Byte ACode) const = 0;
};

// The table in force (nil: none). Installed once at start-up, before other threads run; tests
// swap it while no engine thread runs.
const IFreeTransformOperations* freeTransformOperationsInstalled();
// Installs the table (nil removes it); answers the one it replaces.
const IFreeTransformOperations* setFreeTransformOperations(const IFreeTransformOperations* AOps);

}  // namespace vg
