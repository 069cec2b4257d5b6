// The window's grid and ruler overlays: the ruler image kept in step with the view and the
// active ruler, the grid and the ruler drawn into each composed view box.
#include <algorithm>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/gridRulerDisplay.h"

namespace vg {

// Keeps a ruler image as large as the viewport and mixes it, like the grid, into FVRAMImage one
// box at a time. The image must be made before it is mixed, so showRuler makes it, then composes
// the view, then repaints.
void TDrawWindow::SwitchVisibleGrid() {
  if (FInput == nullptr) return;
  FInput->FGridVisible = !FInput->FGridVisible;
  UpdateView();
  Repaint();
}

bool TDrawWindow::makeRulerImage() {
  if (FPaper == nullptr || FRulerImage == nullptr || !canUseRuler(FPaper.get())) return false;
  const sSize vp = FView.geometry().FViewportSize;
  // An empty viewport still gives a 1 x 1 image.
  const Integer w = std::max(vp.x, 1), h = std::max(vp.y, 1);
  if (FRulerImage->Width() != w || FRulerImage->Height() != h) FRulerImage->Resize(w, h);
  const bool controls =
      FInput != nullptr && toolSubKindToSysMode(FInput->GetToolSubMode()) == SYSMODE_RULER;
  return vg::makeRulerImage(*FRulerImage, *FPaper, FView.geometry(), FRulerEditing, m_eventPlaying,
                            controls);
}

bool TDrawWindow::mixRulerImage(const sBox& ABox) {
  if (FPaper == nullptr || FRulerImage == nullptr || FRulerImage->Width() <= 0) return false;
  // Clips the box to the image's right edge: x 700, width 200 on an 800 wide image leaves 100
  // columns.
  const Integer x1 = std::min(ABox.x + ABox.w, FRulerImage->Width());
  const Integer y1 = std::min(ABox.y + ABox.h, FRulerImage->Height());
  if (x1 <= ABox.x || y1 <= ABox.y) return false;
  return vg::mixRulerImage(*FVRAMImage, *FRulerImage, *FPaper, FRulerEditing,
                           {ABox.x, ABox.y, x1 - ABox.x, y1 - ABox.y});
}

void TDrawWindow::drawGrid(const sBox& ABox) {
  if (FInput == nullptr || !FInput->FGridVisible || FPaper == nullptr) return;
  const sSize grid = FInput->profile().gridSize;
  vg::drawGrid(*FVRAMImage, FView.geometry(), ABox, grid, FInput->profile().GridColor);
  const Single z = FView.geometry().GetZoomLevel();
  // A hidden grid returns earlier, so these counts then keep their last values.
  FInput->FCroppingXCnt = gridSkipCount(grid.x, z);
  FInput->FCroppingYCnt = gridSkipCount(grid.y, z);
}

void TDrawWindow::showRuler() {
  // The result is ignored because a removed ruler also needs the view composed again to disappear.
  makeRulerImage();
  BltPaperView(nullptr);
  Repaint();
}

}  // namespace vg
