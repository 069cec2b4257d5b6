// The window's marching ants over its document's active selection, and the timer tick that
// moves them and blinks the caret.
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"
#include "drawwindow/paperAntsSelection.h"

namespace vg {

// Creates the selection adapter on first use; the const_cast lets const callers trigger that.
const IAntsSelection& TDrawInput::antsSelection() const {
  if (FAntsSelection == nullptr)
    const_cast<TDrawInput*>(this)->FAntsSelection = std::make_unique<TPaperAntsSelection>(FWindow);
  return *FAntsSelection;
}

void TDrawInput::UpdateAnts(const sBox* AViewBox, Integer ADX, Integer ADY) {
  // Called for its side effect: FAntsSelection must exist before the offsets are written through
  // it.
  antsSelection();
  FAntsSelection->dx = ADX;
  FAntsSelection->dy = ADY;
  const TViewGeometry& g = FWindow.geometry();
  FAnts.resize(g.FViewportSize);
  FAnts.UpdateAnts(AViewBox, g.blitParams(), g.GetImageIndex(), *FAntsSelection);
  // The offset holds for this rebuild only; left in place, it would carry over into later DrawAnts
  // and ShiftAnts calls, which use the same object.
  FAntsSelection->dx = FAntsSelection->dy = 0;
}

void TDrawInput::DrawAnts(TMTC& ADst, const sBox& ABox) {
  // Ants built for another viewport size are not drawn until they have been rebuilt.
  if (FAnts.size() != FWindow.geometry().FViewportSize) return;
  FAnts.DrawAnts(ADst, ABox, antsSelection());
}

void TDrawInput::ShiftAnts(Integer AShiftX, Integer AShiftY) {
  const TViewGeometry& g = FWindow.geometry();
  // After a size change there is nothing usable to shift, so the ants are rebuilt whole.
  if (FAnts.size() != g.FViewportSize) {
    UpdateAnts(nullptr);
    return;
  }
  FAnts.ShiftAnts(AShiftX, AShiftY, g.blitParams(), g.GetImageIndex(), antsSelection());
}

void TDrawInput::SwitchSelectionEdgeVisibility() {
  TPaper* p = FWindow.Paper();
  if (p == nullptr) return;
  const bool now = p->eventMaskVisible(!p->isMaskVisible(), true);
  if (now) UpdateAnts(nullptr);
  // Needed when hiding too, to clear the ants already on screen.
  TDrawWindowAccess::Repaint(FWindow);
}

void TDrawInput::Timer1Timer() {
  if (FWindow.Paper() == nullptr) return;
  if (antsSelection().shown()) {
    FAnts.advance();
    TDrawWindowAccess::Repaint(FWindow);
  }
  if (tools().hasTextEditor() && FCaret.tick(tools().isKeyPressing())) tools().drawCaret();
}

}  // namespace vg
