// The free transform as the document reaches it: the transform library owns the transform
// object (TSelectTransform) and installs this table at start-up
// (setFreeTransformOperations); the document keeps the running object and hands the recorded
// operations of a replay to it. Without the table nothing transforms (the operations answer
// false).
#pragma once

#include <vector>

#include "core/types.h"

namespace vg {

class CLayerData;
class TMTC;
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

  // ---- The running transform in the document's composite ----
  // Called under the composite lock (the merge thread or the user-interface thread). Whether
  // the running transform draws the layers that move with it: a transform of layers whose
  // corners form a convex quadrilateral. Otherwise the layers are drawn as they are.
  virtual bool drawsTransformedLayers(const TPaper& APaper) const {
    (void)APaper;
    return false;
  }
  // Whether the running transform of layers moves the active layer's mask alone (its pixels
  // stay): a text layer is then drawn through its transformed mask.
  virtual bool movesLayerMaskOnly(const TPaper& APaper) const {
    (void)APaper;
    return false;
  }
  // The transformed layer's level-ALevel paper box ABox drawn at ADstPos of ADst with the
  // layer's blt kernel (Blt), its mix kernel (Mix) or stored (Copy: the base of a clipping
  // group), its layer mask applied.
  virtual void BltTransformImage(const TPaper& APaper, TMTC* ADst, CLayerData* ALayer,
                                 TPoint ADstPos, const sBox& ABox, Integer ALevel) const {
    (void)APaper, (void)ADst, (void)ALayer, (void)ADstPos, (void)ABox, (void)ALevel;
  }
  virtual void MixTransformImage(const TPaper& APaper, TMTC* ADst, CLayerData* ALayer,
                                 TPoint ADstPos, const sBox& ABox, Integer ALevel) const {
    (void)APaper, (void)ADst, (void)ALayer, (void)ADstPos, (void)ABox, (void)ALevel;
  }
  virtual void CopyTransformImage(const TPaper& APaper, TMTC* ADst, CLayerData* ALayer,
                                  TPoint ADstPos, const sBox& ABox, Integer ALevel) const {
    (void)APaper, (void)ADst, (void)ALayer, (void)ADstPos, (void)ABox, (void)ALevel;
  }
  // A set's composite (ASrc, its (0, 0) at the paper box's origin) put through the set's
  // transformed mask (ALayer holds it) at ADstPos.
  virtual void BlendTransformMask(const TPaper& APaper, TMTC* ADst, const TMTC* ASrc,
                                  CLayerData* ALayer, TPoint ADstPos, const sBox& ABox,
                                  Integer ALevel) const {
    (void)APaper, (void)ADst, (void)ASrc, (void)ALayer, (void)ADstPos, (void)ABox, (void)ALevel;
  }
};

// The table in force (nil: none). Installed once at start-up, before other threads run; tests
// swap it while no engine thread runs.
const IFreeTransformOperations* freeTransformOperationsInstalled();
// Installs the table (nil removes it); answers the one it replaces.
const IFreeTransformOperations* setFreeTransformOperations(const IFreeTransformOperations* AOps);

}  // namespace vg
