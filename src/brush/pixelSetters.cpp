/*
 * Decides how a stroke writes a single pixel, and holds the variants that weaken the write by the
 * selection, the screen tone or the gradation. For a stroke, the surface's window state is
 * refreshed first, then three switches pick one table row of function pointers. When a pixel is
 * drawn, the chosen setter lowers the weight step by step and passes what is left to the surface's
 * finalPut1 or finalPut4, which does the blending. The setters take no surface argument but read
 * currentPenSurface(), so the surface that was prepared has to be the current one while pixels are
 * drawn.
 */
#include "brush/pixelSetters.h"

#include "brush/airMap.h"
#include "brush/stroke.h"

namespace vg {

namespace {

const TPenSurface& cur() { return currentPenSurface(); }

// Pixel coordinates become selection coordinates by adding the stored offset, so
// refreshSelectionState must have run since either view moved. Without a selection the weight
// passes unchanged.
Cardinal masked(Integer x, Integer y, Cardinal w) {
  const TPenSurface& s = cur();
  return s.selection ? s.selection->effectMask(x + s.selectionOffset.x, y + s.selectionOffset.y, w)
                     : w;
}
Cardinal toned(Integer x, Integer y, Cardinal w) {
  const IPaintTone* t = cur().tone;
  return t ? t->effectScreenTone(x, y, w) : w;
}
// The gradation colour with red and blue exchanged: 0xAARRGGBB.
Cardinal gradColour(Integer x, Integer y) {
  // For example 0x80112233 becomes 0x80332211: alpha and green stay, the outer colour bytes trade
  // places. Without a window the result is 0, whose zero alpha makes setPixel4Gradation write
  // nothing.
  const IPaintWindow* win = cur().window;
  const Cardinal c = win ? win->calcGradColor(x, y) : 0;
  return (c & 0xFF00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

// One combination of the three switches with its 8-bit and 32-bit setter. A gradation changes only
// the 32-bit one: rows that differ just in gradation share set1.
struct SetterRow {
  bool tone, gradation, mask;
  fptrSetPixelEx1 set1;
  fptrSetPixelEx4 set4;
};

// clang-format off
constexpr SetterRow kSetters[] = {
  // tone   grad   mask
  {false, false, false, callSetPixel1,        callSetPixel4},
  {false, false, true,  setPixel1Masked,      setPixel4Masked},
  {false, true,  false, callSetPixel1,        setPixel4Gradation},
  {false, true,  true,  setPixel1Masked,      setPixel4MaskedGradation},
  {true,  false, false, setPixel1Toned,       setPixel4Toned},
  {true,  false, true,  setPixel1MaskedToned, setPixel4MaskedToned},
  {true,  true,  false, setPixel1Toned,       setPixel4TonedGradation},
  {true,  true,  true,  setPixel1MaskedToned, setPixel4MaskedTonedGradation},
};
// clang-format on
constexpr bool settersInOrder() {
  // Bit 2 of the row index is tone, bit 1 gradation and bit 0 mask, the sum selectPixelSetters
  // forms. Row 5 = 4 + 1 is therefore tone with mask.
  for (int i = 0; i < 8; ++i)
    if (kSetters[i].tone != ((i & 4) != 0) || kSetters[i].gradation != ((i & 2) != 0) ||
        kSetters[i].mask != ((i & 1) != 0))
      return false;
  return true;
}
// A row moved or inserted out of order stops the build instead of installing the wrong setter.
static_assert(settersInOrder());

}  // namespace

void refreshSelectionState(TPenSurface& surface) {
  const IPaintWindow* window = surface.window;
  // Both pointers are assigned before the early returns, so a surface that lost its window or
  // selection keeps no stale one.
  surface.tone = window ? window->toneMngr() : nullptr;
  surface.selection = window ? window->enabledSelection() : nullptr;
  if (!surface.selection) return;
  if (!surface.selection->hasMask()) {
    surface.selectionOffset = {};
    return;
  }
  const TPoint s = surface.selection->viewPos();
  switch (window->editMode()) {
    case emLayerImage: {
      const TPoint l = window->layerViewPos();
      // With the selection at x = 30 and the layer at x = 10 the offset is 20, so layer pixel 5
      // asks the selection for column 25.
      surface.selectionOffset = {s.x - l.x, s.y - l.y};
      break;
    }
    case emLayerMask: {
      const TPoint l = window->layerMaskViewPos();
      surface.selectionOffset = {s.x - l.x, s.y - l.y};
      break;
    }
    default:
      break;  // kept as it was
  }
}

void bindPaintWindow(TStroke& stroke, const IPaintWindow* window) {
  // The window is stored first because the refresh reads everything from it.
  stroke.penSurface().window = window;
  refreshSelectionState(stroke.penSurface());
}

void selectPixelSetters(TStroke& stroke) {
  TPenSurface& s = stroke.penSurface();
  // Has to come before the mask test below, which looks at the refreshed selection.
  refreshSelectionState(s);
  s.airMap = airMapTable(stroke.m_abMap);
  // A locked surface still gets the fresh selection state and air map; only its function pointers
  // stay.
  if (s.locked) return;
  const bool mask = s.selection && s.selection->hasMask();
  const SetterRow& r = kSetters[(stroke.isScreenToneON() ? 4 : 0) +
                                (stroke.isGradationON() ? 2 : 0) + (mask ? 1 : 0)];
  s.setPixel1 = r.set1;
  s.setPixel4 = r.set4;
  s.finalPut4 = stroke.isMaskProtected() ? putPixelStd : blendPixelAlphaOver;
}

void setPixel1Masked(PByte dst, Integer x, Integer y, Cardinal value, Cardinal w) {
  w = masked(x, y, w);
  if (w) cur().finalPut1(dst, value, w);
}
void setPixel1Toned(PByte dst, Integer x, Integer y, Cardinal value, Cardinal w) {
  w = toned(x, y, w);
  if (w) cur().finalPut1(dst, value, w);
}
void setPixel1MaskedToned(PByte dst, Integer x, Integer y, Cardinal value, Cardinal w) {
  // Mask and tone each scale the weight in turn, and the single final put happens in
  // setPixel1Toned.
  w = masked(x, y, w);
  if (w) setPixel1Toned(dst, x, y, value, w);
}
void setPixel4Masked(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  w = masked(x, y, w);
  if (w) cur().finalPut4(dst, col, w);
}
void setPixel4Toned(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  w = toned(x, y, w);
  if (w) cur().finalPut4(dst, col, w);
}
void setPixel4MaskedToned(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  w = masked(x, y, w);
  if (w) setPixel4Toned(dst, x, y, col, w);
}
void setPixel4Gradation(psBGRA dst, Integer x, Integer y, Cardinal /*col*/, Cardinal w) {
  const Cardinal g = gradColour(x, y);
  // The caller's colour is ignored. The gradation's own alpha scales the weight, so a transparent
  // part of the gradation leaves the pixel untouched.
  w = mul255(w, g >> 24);
  if (w) cur().finalPut4(dst, g, w);
}
void setPixel4MaskedGradation(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  w = masked(x, y, w);
  if (w) setPixel4Gradation(dst, x, y, col, w);
}
void setPixel4TonedGradation(psBGRA dst, Integer x, Integer y, Cardinal /*col*/, Cardinal w) {
  w = toned(x, y, w);
  if (w) cur().finalPut4(dst, gradColour(x, y), w);
}
void setPixel4MaskedTonedGradation(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  w = masked(x, y, w);
  if (w) setPixel4TonedGradation(dst, x, y, col, w);
}

void erasePixelMasked(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  w = masked(x, y, w);
  if (!w) return;
  // Alpha is read before the put, which may change it; the old value tells whether the pixel was
  // transparent. At w = 100 the alpha left by the put is scaled by 155/255.
  const Byte before = dst->a;
  cur().finalPut4(dst, col, w);
  dst->a = before ? static_cast<Byte>(mul255(dst->a, 255 - w)) : 0;
}

void selectPixelSetters(TPenSurface& ASurface, bool AProtect) {
  // Unlike the stroke overload this one ignores the lock and leaves tone, selection and air map as
  // they are.
  ASurface.setPixel1 = &callSetPixel1;
  ASurface.setPixel4 = &callSetPixel4;
  ASurface.finalPut4 = AProtect ? &putPixelStd : &blendPixelAlphaOver;
}

namespace {
void applyFinalPuts(TPenSurface& ASurface, bool AKeepPut, Integer AChannelPut) {
  if (!AKeepPut) ASurface.finalPut4 = &putPixelStd;
  if (AChannelPut == 0)
    ASurface.finalPut1 = &putChannelMax;
  else if (AChannelPut == 1)
    ASurface.finalPut1 = &lerpByteInPlace;
}
}  // namespace

void preparePixelSetters(TPenSurface& ASurface, bool AProtect, bool AKeepPut, Integer AChannelPut) {
  selectPixelSetters(ASurface, AProtect);
  applyFinalPuts(ASurface, AKeepPut, AChannelPut);
}

void preparePixelSetters(TStroke& AStroke, bool AProtect, bool AKeepPut, Integer AChannelPut) {
  selectPixelSetters(AStroke);
  // The final puts come last, since choosing the setters assigns finalPut4 again and would undo an
  // override made earlier.
  AStroke.switchMaskProtection(AProtect, true);
  applyFinalPuts(AStroke.penSurface(), AKeepPut, AChannelPut);
}

void resetPixelSetters(TStroke& AStroke) { preparePixelSetters(AStroke, false, true, 0); }

}  // namespace vg
