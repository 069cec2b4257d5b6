// Whether the current tool may act in this window, and the cursor it shows.
#include "drawwindow/dragTools.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/paintTools.h"
#include "drawwindow/windowAccess.h"
#include "platform/platform.h"

namespace vg {

TToolSubKind TDrawInput::effectiveToolSubMode() const {
  eSYSMODE m;
  Byte sub;
  if (checkSysMode(m, sub, false)) {
    const TToolSubKind k = sysModeToToolSubKind(m, sub);
    if (k != kNoToolSubKind) return k;
  }
  return GetToolSubMode();
}

// The first test that matches decides: saving, loading or a missing paper refuses every tool,
// while a paper with no layers allows them all, so the active layer is not consulted there.
bool TDrawInput::canUseTools(TShiftState AShift) const {
  const TPaper* p = FWindow.Paper();
  if (FWindow.FSavingToFile || FWindow.FLoadingFromFile || p == nullptr) return false;
  if (p->getLayerCount() == 0) return true;
  const TToolSubKind tool = effectiveToolSubMode();
  const eSYSMODE mode = toolSubKindToSysMode(tool);
  const IToolPalette& pal = TDrawWindowAccess::palette(FWindow);
  // When the palette serves neither this window nor its material window, only colour picking stays
  // possible. UpdateControls passes an empty shift state, so the right-button exception does not
  // count for the hover cursor.
  if (pal.window() != &FWindow && pal.materialWindow() != &FWindow) {
    if (mode == SYSMODE_SPUIT) return true;
    return (AShift & ssRight) != 0 && FProfile.UseRBtnPicker;
  }
  const CLayerData* l = p->getActiveLayerData();
  const bool locked = p->ActiveLayerIsLocked();
  const bool drawable = l != nullptr && l->isDrawable();
  // Mask editing excuses a layer that is not drawable, but not a locked one. Tools outside the
  // list below still pass.
  if (locked || (!drawable && p->EditMode() != emLayerMask)) {
    if (mode == SYSMODE_PAINT || mode == SYSMODE_DRAW || mode == SYSMODE_FILL ||
        tool == tskSeedFill || tool == tskSeedErase || tool == tskGradient)
      return false;
    if (locked && tool == tskFillText && l != nullptr && l->LayerType() == ltText) return false;
    return true;
  }
  if (p->EditMode() == emLayerMask && mode == SYSMODE_PAINT && palette().toolSmudgesOrBlurs())
    return false;
  return true;
}

void TDrawInput::UpdateControls() { UpdateControls(cursorClientPos().x, cursorClientPos().y); }

void TDrawInput::UpdateControls(Integer X, Integer Y) {
  const TToolSubKind tool = effectiveToolSubMode();
  if (!canUseTools(0)) {
    if (tool != tskChangePenSize) tools().hideBrushOutline();
    setCursor(56);
    return;
  }
  if (tool == tskFillText) {
    // These are the values of kCursorText and kCursorMove.
    setCursor(tools().isInTextDisplayRect({X, Y}) ? 27 : 26);
  } else if (tool != tskDrawLocus) {
    setCursor(palette().toolCursor(tool));
    if (tool != tskChangePenSize) tools().hideBrushOutline();
  } else if (FProfile.BrushGhost && !FProfile.ShowGhostCenter) {
    setCursor(-1);
  } else {
    setCursor(palette().brushCursor());
  }
  if (tool == tskMagicWand) wandCursorHover(*this);
  eDRAGMODE dm;
  // The tool's hover handler runs after the cursor is chosen above, so a cursor it sets itself, as
  // the transform markers do, is the one that stays.
  if (toolSubKindToDragMode(dm, tool)) {
    const TPoint pos{X, Y};
    dragMouseMove(*this, 0, &pos);
  }
  updateGrabberControl(tool, X, Y);
}

void TDrawInput::updateGrabberControl(TToolSubKind ATool, Integer X, Integer Y) {
  if (isMaterialWindow()) return;
  const bool show = ATool == tskGrabberPosition && FProfile.UseGrabCtrl && !stateHas(stMBtn) &&
                    !FWindow.m_eventPlaying;
  IInputPalette& pal = palette();
  // Leaving here when nothing changes keeps the control from being centred again on each pointer
  // move.
  if (show == pal.grabberControlVisible()) return;
  if (!show) {
    pal.setGrabberControlVisible(false);
    TDrawWindowAccess::clearGhostVisible(FWindow);
    return;
  }
  // Chosen as the palette's own tool, the control opens mid-view: a viewport of 800 x 600 puts it
  // at 400, 300. Chosen only through a system mode, it opens at the pointer.
  if (pal.toolSubMode() == tskGrabberPosition) {
    const sSize c = FWindow.geometry().FViewportSize;
    pal.centerGrabberControl({c.x / 2, c.y / 2});
  } else if (ATool != GetToolSubMode()) {
    pal.centerGrabberControl({X, Y});
  }
  pal.setGrabberControlVisible(true);
}

void TDrawInput::setCursor(Integer ACursor) {
  FCursor = ACursor;
  mainWindow().applyCursor(ACursor);
}

bool TDrawInput::capsLockOn() const {
  const auto fn = platform::hooks().isCapsLockOn;
  return fn != nullptr && fn();
}

}  // namespace vg
