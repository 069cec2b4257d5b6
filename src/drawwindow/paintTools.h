// Colour pick-up and the single-click tools' helpers (the procedures themselves are in
// eventProcs.h with the other records).
#pragma once

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

class TDrawInput;

// The paper point under a client position lies in the paper and no file is read or written.
bool canPickupColor(TDrawInput& w, const TPoint& APos);
// The colour under a client position (0 when it cannot be picked).
sBGRA pickUpColor(TDrawInput& w, const TPoint& APos, TColorPickerSource ASource);
// Sets the palette's foreground or background colour from the picked pixel, unless it is
// transparent or equal to the current colour.
void doColorPicker(TDrawInput& w, const TPoint& APos, TColorPickerDst ADst,
                   TColorPickerSource ASource);
// Queues a single click with the selection's combine mode of this moment.
void singlePushDown(TDrawInput& w, const TPoint& APos);
TPoint viewPosToLayerPos(TDrawInput& w, const TPoint& APos);
// The magic wand's cursor number for a selection, the held Shift and subtract keys.
Integer wandCursor(bool AHasSelection, Integer AOtherToolCursor, bool AShift, bool ASubtract);
void wandCursorHover(TDrawInput& w);

}  // namespace vg
