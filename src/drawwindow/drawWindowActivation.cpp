// Activation of a drawing window: binding the tool palette, the brush engine and the tool
// procedures to it, and releasing the stroke managers when another window takes over.
#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/paintWindowAdapter.h"

namespace vg {

void TDrawWindow::FormActivate() {
  if (FPaper == nullptr || !FPaper->Ready()) return;
  TDrawWindow* other = palette().window();
  if (other != nullptr && other != this) {
    // Another window's open transform and text edit end before this one takes the tools.
    if (other->tools().isFreeTransform()) other->tools().transformEnd(false);
    if (other->tools().hasTextEditor()) other->tools().endTextEdit();
    other->WaitStrokeEnd();
  }
  mainWindow().UpdateEnable(true);
  palette().setDragObjectMode((FDrawWindowState & stateBit(stMoveObject)) != 0);
  // The tool's procedures are installed anew with a forced end of the old ones, unless the
  // press that activated the window has already begun an operation here (the window system
  // may deliver the press before the activation): that operation goes on.
  const TDrawWindowState buttons = stateBit(stLBtn) | stateBit(stRBtn) | stateBit(stMBtn);
  tools().updateEventProcs((FDrawWindowState & buttons) == 0);
  tools().dispatchProfile(false);
  // The tool stroke is bound to this window's document: its setters follow the active layer's
  // transparency lock and the document's paint level, edit mode, selection and tone.
  if (TStroke* stroke = FPaper->getActiveStroke()) {
    const CLayerData* layer = FPaper->getLayer(FPaper->ActiveLayer());
    stroke->switchMaskProtection(layer != nullptr && layer->MaskProtected(), false);
    bindPaintWindow(*stroke, FPaintWindow.get());
    selectPixelSetters(*stroke);
  }
  tools().switchPaintLevel(mainWindow().mainPaintLevel());
  FPaper->dispatchStrokeMngr(true);
  if (palette().window() != this) PaperChangeReadyState(FPaper->Ready());
  updateCaption(false);
  tools().UpdateControls();
}

void TDrawWindow::SetBrushParam(const TBrushParam& AParam) {
  FInput->strokes().SetBrushParam(AParam);
}

void TDrawWindow::SetBrushColor(sBGRA AColor, sBGRA ABGColor) {
  FInput->strokes().SetBrushColor(AColor, ABGColor);
}

void TDrawWindow::FormDeactivate() {
  if (FPaper != nullptr) FPaper->dispatchStrokeMngr(false);
  EraseBrushGhost();
  FIsCurveMode = false;
}

}  // namespace vg
