// The choice of pixel setters for a stroke and the state it depends on: the drawing window
// whose document is painted (its paint level, selection, edit mode, view positions, gradation
// colour and screen-tone manager), the selection offset, the lock that keeps a caller's own
// setter installed, and the position setters for the selection, the screen tone and the
// gradation. Process-wide, user-interface thread only.
#pragma once

#include "core/modedef.h"
#include "core/penPixel.h"
#include "core/types.h"

namespace vg {

class TStroke;

// The working selection as the setters read it.
class IPaintSelection {
 public:
  virtual ~IPaintSelection() = default;
  virtual bool hasMask() const = 0;
  virtual TPoint viewPos() const = 0;
  // The weight w limited by the selection at (x, y) of its own coordinates.
  virtual Cardinal effectMask(Integer x, Integer y, Cardinal w) const = 0;
};

// The document's screen-tone manager.
class IPaintTone {
 public:
  virtual ~IPaintTone() = default;
  virtual Cardinal effectScreenTone(Integer x, Integer y, Cardinal w) const = 0;
};

// What the pixel setters read of the drawing window and its document. The drawing window
// implements it; tests bring a fake.
class IPaintWindow {
 public:
  virtual ~IPaintWindow() = default;
  virtual ePaintLevel paintLevel() const = 0;
  // The active selection when the document's selection is enabled, else nil.
  virtual IPaintSelection* enabledSelection() const { return nullptr; }
  virtual TEditMode editMode() const { return emOther; }
  virtual TPoint layerViewPos() const { return {}; }
  virtual TPoint layerMaskViewPos() const { return {}; }
  // The gradation colour at (x, y) as 0xAABBGGRR (red in the low byte).
  virtual Cardinal calcGradColor(Integer /*x*/, Integer /*y*/) const { return 0; }
  virtual IPaintTone* toneMngr() const { return nullptr; }
};

// The drawing window given to the pixel setters, or nil; refreshes the selection state.
void setActiveDrawWindow(IPaintWindow* window);
IPaintWindow* activeDrawWindow();
// The selection the setters use (nil: none) and the offset from dab to selection coordinates.
IPaintSelection* currentSelection();
TPoint selectionOffset();

// While locked, selectPixelSetters leaves the installed setters as they are.
void setPixelSettersLock(bool locked);
bool pixelSettersLocked();

// The setters chosen for the current stroke; a renderer draws with it current
// (PenSurfaceScope).
TPenSurface& strokePenSurface();

// Refreshes the selection state, switches the air map to the stroke's (not forced) and, unless
// locked, chooses the position setters by the stroke's tone and gradation switches and whether
// the selection holds a mask, and the final 32-bit put by its mask protection.
void selectPixelSetters(TStroke& stroke);

// selectPixelSetters; then the stroke's mask protection := AProtect (which selects again); with
// AKeepPut false the final 32-bit put becomes putPixelStd; AChannelPut 0 makes the final 8-bit
// put putChannelMax, 1 lerpByteInPlace, any other value leaves it. The document calls it at the
// start of every stroke, the drawing window on activation, undo, redo and new layers.
void preparePixelSetters(TStroke& AStroke, bool AProtect, bool AKeepPut, Integer AChannelPut);
// Rebuilds the stroke's air map (forced), then prepares the setters unprotected, keeping the
// final 32-bit put, with putChannelMax as the final 8-bit put.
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
