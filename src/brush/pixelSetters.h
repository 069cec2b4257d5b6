// The choice of pixel setters for a stroke and the state it depends on: the document the
// stroke paints (through its drawing window: paint level, selection, edit mode, view
// positions, gradation colour and screen tone), the selection offset, the lock that keeps a
// caller's own setter installed, and the position setters for the selection, the screen tone
// and the gradation. All of it lives in the stroke's own pen surface.
#pragma once

#include "core/modedef.h"
#include "core/paintWindow.h"
#include "core/penPixel.h"
#include "core/types.h"

namespace vg {

class TStroke;

// Binds the stroke's surface to the document painted through window (nil: none) and refreshes
// its selection state. The document binds its window at every stroke's begin; the drawing
// window binds the tool stroke when it is activated.
void bindPaintWindow(TStroke& stroke, const IPaintWindow* window);
// The surface's tone, selection and offset read anew from its window: without a window or
// with the selection disabled there is none; a selection without a mask has offset (0, 0);
// otherwise the offset is the selection's view position minus the active layer's (image edit
// mode) or its mask's (mask edit mode), and is kept in other edit modes.
void refreshSelectionState(TPenSurface& surface);

// On the stroke's surface: refreshes the selection state, points the air map at the stroke's
// and, unless locked, chooses the position setters by the stroke's tone and gradation switches
// and whether the selection holds a mask, and the final 32-bit put by its mask protection.
void selectPixelSetters(TStroke& stroke);

// selectPixelSetters; then the stroke's mask protection := AProtect (which selects again); with
// AKeepPut false the final 32-bit put becomes putPixelStd; AChannelPut 0 makes the final 8-bit
// put putChannelMax, 1 lerpByteInPlace, any other value leaves it. The document calls it at the
// start of every stroke.
void preparePixelSetters(TStroke& AStroke, bool AProtect, bool AKeepPut, Integer AChannelPut);
// Prepares the setters unprotected, keeping the final 32-bit put, with putChannelMax as the
// final 8-bit put.
void resetPixelSetters(TStroke& AStroke);

// The plain setters for a stroke that does (not) protect the destination alpha.
void selectPixelSetters(TPenSurface& ASurface, bool AProtect);
// selectPixelSetters; then with AKeepPut false the final 32-bit put becomes putPixelStd;
// AChannelPut 0 makes the final 8-bit put putChannelMax, 1 lerpByteInPlace, any other value
// leaves it.
void preparePixelSetters(TPenSurface& ASurface, bool AProtect, bool AKeepPut, Integer AChannelPut);

// Position setters (pixel address, x, y, value or colour, weight).
void setPixel1Masked(PByte dst, Integer x, Integer y, Cardinal value, Cardinal w);
void setPixel1Toned(PByte dst, Integer x, Integer y, Cardinal value, Cardinal w);
void setPixel1MaskedToned(PByte dst, Integer x, Integer y, Cardinal value, Cardinal w);
void setPixel4Masked(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);
void setPixel4Toned(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);
void setPixel4MaskedToned(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);
void setPixel4Gradation(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);
void setPixel4MaskedGradation(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);
void setPixel4TonedGradation(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);
void setPixel4MaskedTonedGradation(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);
// Erases through the selection: the final put at the selection's weight, then the pixel's
// alpha loses that weight (a transparent pixel stays transparent).
void erasePixelMasked(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w);

}  // namespace vg
