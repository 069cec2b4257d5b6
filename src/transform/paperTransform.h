// The document's free transform: starting a transform of the selection, of the active layer
// (its image, its layer mask, with or without the selection) or of several selected layers,
// driving it from marker drags, cursor keys, flips, modifier keys, numeric fields and the
// perspective slider, and ending it by applying (the recorded, undoable operations) or
// cancelling. The running object is the document's FreeTransformer(); after each operation
// LastUpdateRect() holds the paper rectangle to recomposite.
//
// The recorded operations rebuild layers and the selection as new objects swapped into the
// lists (the replaced ones go to the undo record, or are freed on replay); every replacement
// is built before the first one is swapped in, so a transform that cannot be made leaves the
// document as it was.
//
// User-interface thread only; the drawing window stops its merge thread before
// doTransformEnd.
#pragma once

#include <vector>

#include "core/types.h"
#include "transform/transformTypes.h"

namespace vg {

class TPaper;
class IFreeTransformOperations;

// ---- Queries ----
// A transform with its first parameters set whose target is not the selection alone.
bool isTransformImage(const TPaper& APaper);
// The same whose target is not a plain layer image (the layer-mask targets count).
bool isTransformSelection(const TPaper& APaper);

// ---- Starting (false, nothing made, while a transform runs) ----
bool doSelectTransform(TPaper& APaper, eMappingMethod AMappingType);
bool doLayerTransform(TPaper& APaper, eTransformMode ATransformMode, eMappingMethod AMappingType);
bool doSelectedLayersTransform(TPaper& APaper, eTransformMode ATransformMode);
bool doSelectedLayersTransform(TPaper& APaper, const std::vector<Integer>& AIndexList,
                               eTransformMode ATransformMode, eMappingMethod AMappingType);

// ---- Driving (nothing without a running transform) ----
void SetTransformMode(TPaper& APaper, eTransformMode ATransformMode);
void doTransformDragStart(TPaper& APaper, TPointF APos, Single ACanDragDistance,
                          eCommandShiftType AShiftType);
void doTransformDrag(TPaper& APaper, TPointF APos);
void doTransformDragEnd(TPaper& APaper);
// One cursor-key step of one paper pixel.
void doTransformKeyMove(TPaper& APaper, TPoint AOffset);
void doTransformPerspective(TPaper& APaper, Cardinal ARatio);
void doTransformFlipLR(TPaper& APaper);
void doTransformFlipTB(TPaper& APaper);
// The tool palette's numeric fields.
void doTransform(TPaper& APaper, eTransformCommand AType, Single AX, Single AY, Single AAngle);
// A modifier key pressed or released (bits: 1 Alt, 2 Ctrl, 4 Shift); true when the command
// changed (the drag is then re-run at its last position).
bool changeTransformCommand(TPaper& APaper, Byte AType, bool ADragReset);

// ---- Ending ----
// Applies (recorded, when the points were changed) or cancels; the object is freed either way.
void doTransformEnd(TPaper& APaper, bool AApply);

// ---- The recorded operations (AUndo set: the running transform; clear: a replay) ----
bool eventFreeTransformEx(TPaper& APaper, Byte ATransformMethod, const TPointF* AControlPoints,
                          Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                          Byte AMappingType, Integer APerspective, Integer AProcVersion,
                          bool AUndo);
// Documents up to layer-bind version 0x000B0000: set masks are not rebuilt.
bool eventFreeTransformExBefore6208(TPaper& APaper, Byte ATransformMethod,
                                    const TPointF* AControlPoints, Integer APointCount,
                                    bool AIsSimple, Byte ATransformTarget, Byte AMappingType,
                                    Integer APerspective, Integer AProcVersion, bool AUndo);
bool eventSelectedLayersTransform(TPaper& APaper, const std::vector<Integer>& AIndexList,
                                  Byte ATransformMethod, const TPointF* AControlPoints,
                                  Integer APointCount, bool AIsSimple, Byte ATransformTarget,
                                  Byte AMappingType, Integer APerspective, Integer AProcVersion,
                                  bool AUndo);
// The oldest recorded form (replay only): codes 32 selection, 56 layer, 57 layer with selection.
bool eventFreeTransform(TPaper& APaper, TPointF ATopLeft, TPointF ATopRight, TPointF ABottomRight,
                        TPointF ABottomLeft, bool ASimple, Byte ACode);

// The table the document reaches these through; installFreeTransformOperations installs it
// (program start-up).
const IFreeTransformOperations& freeTransformOperations();
void installFreeTransformOperations();

}  // namespace vg
