// The free transform as the drawing window runs it: starting a transform of the selection
// outline or of the selected layers, the transform sub-modes of the drag record, ending it
// applied or cancelled (with the question asked before a tool change or a close), the flips,
// quarter turns and perspective ratio of the option pane, the layer flip and turn commands that
// run through a transform, the modifier and arrow keys during a transform, the frame and its
// markers drawn over the view; and the pointer on the markers: press, drag, release, hover and
// the cursor of each command and direction. The transformation itself is the document's free
// transformer.
#pragma once

#include "core/modedef.h"
#include "core/types.h"
#include "drawwindow/eventProcs.h"
#include "transform/transformTypes.h"

namespace vg {

class TDrawInput;
class TMTC;

// ---- The transform tool ----
// The current sub-mode is one of the three transform sub-modes.
bool isFreeTransform(const TDrawInput& w);
// Starts a transform of the selection outline; false without a selection.
bool transformSelect(TDrawInput& w);
// Starts a transform of the selected layers in the mode, or switches the mode of the running
// one; false when none runs afterwards.
bool transformLayer(TDrawInput& w, eTransformMode AMode);
// Ends the running transform, applied or not; false when it stays open (a button held, or a
// concave shape to apply).
bool transformEnd(TDrawInput& w, bool AApply);
// Asks whether to apply: 6 apply, 7 discard, 2 cancel.
Integer showTransformEndDialog(TDrawInput& w);
// The layer flips and quarter turns: a transform is opened when none runs, then flipped or
// turned and left open.
bool FlipLayersHorizontally(TDrawInput& w);
bool FlipLayersVertically(TDrawInput& w);
bool RotateLayers90(TDrawInput& w);
bool RotateLayers180(TDrawInput& w);
bool RotateLayers270(TDrawInput& w);
void TransformFlipLR(TDrawInput& w);
void TransformFlipTB(TDrawInput& w);
void TransformRotate90(TDrawInput& w);
void TransformRotate180(TDrawInput& w);
void TransformRotate270(TDrawInput& w);
// The rotation field's value (degrees) after a quarter turn from AFrom: within -180 .. 180.
Single quarterTurnAngle(Single AFrom, Single AStep);
void setPerspectiveRatio(TDrawInput& w, Cardinal ARatio);
// A command of the option pane's numbers on the running transform (the angle in radians): the
// transform changed, then the pixels re-merged and the outline's ants rebuilt. Nothing without
// a transform.
void applyTransformCommand(TDrawInput& w, eTransformCommand ACommand, Single AX, Single AY,
                           Single AAngle);
void changeTransformParamStart(TDrawInput& w);
void changeTransformParamEnd(TDrawInput& w);
void transformKeyDown(TDrawInput& w, Word AVKey);
void transformKeyUp(TDrawInput& w, Word AVKey);
// The frame and its markers, XOR over the composition image (drawing it twice removes it).
void drawTransformFrame(TDrawInput& w, TMTC& AImage);

// ---- The pointer on the markers ----
void dragLDown_transform(TDrawInput& w, TShiftState AShift, TPoint APos);
void dragLHold_transform(TDrawInput& w, TPoint APos);
bool dragLUp_transform(TDrawInput& w, TPoint APos);
void dragMouseMove_transform(TDrawInput& w, TPoint APos);
void drag_hitTransformMarker(TDrawInput& w, TPoint APos);
void setTransformCursor(TDrawInput& w, TPoint APos);
// The key set of a shift state (1 Alt, 2 Ctrl, 4 Shift).
eCommandShiftType transformShiftType(bool AShift, bool ACtrl, bool AAlt);
// The cursors of the scale and rotate commands for a direction in degrees (0 .. 360 counter-
// clockwise on the screen; other values are brought into that range).
Integer transformScaleCursor(Single ADegrees);
Integer transformRotateCursor(Single ADegrees);

}  // namespace vg
