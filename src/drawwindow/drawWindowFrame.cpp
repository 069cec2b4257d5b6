// Sizing a drawing window's frame to its zoomed paper and keeping it inside the workspace;
// the preferences taken again, and the corner between the scroll bars.
#include <QPainter>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/frameSize.h"

namespace vg {

void TDrawWindow::formSizeCorrect(bool mv, bool AForce) {
  // A window placed inside another control (the palette's material window) keeps its size.
  if (parentWidget() != nullptr && mdiArea() == nullptr) return;
  SFrameFit fit;
  fit.mv = mv;
  fit.normalState = normalState();
  fit.force = AForce;
  fit.current = {x(), y(), width(), height()};
  fit.paper = FPaper != nullptr ? FPaper->PaperSize() : sSize{};
  fit.zoom = FView.geometry().GetZoomLevel();
  fit.hBarVisible = fit.vBarVisible = FLinks.profile.showScrollBar;
  fit.hBarHeight = fit.vBarWidth = 16;
  // The frame around the client: border on each side and caption, as the style draws them.
  if (const QWidget* client = widget(); client != nullptr) {
    fit.frameX = std::max(0, (width() - client->width()) / 2);
    fit.frameY = fit.frameX;
    fit.captionY = std::max(0, height() - client->height() - 2 * fit.frameY);
  }
  fit.paletteWidth = palette().width();
  fit.mdiChildCount = mainWindow().mdiChildCount();
  fit.main = mainWindow().frameMetrics();
  const std::optional<sBox> b = fitFrame(fit, cascadeCounter());
  if (!b) {
    update();
    return;
  }
  setGeometry(b->x, b->y, b->w, b->h);
  moveInsideWorkspace();
  FCalcFormSize = true;
}

void TDrawWindow::moveInsideWorkspace() {
  const sBox b =
      vg::moveInsideWorkspace({x(), y(), width(), height()}, mainWindow().frameMetrics());
  if (b.x != x() || b.y != y()) move(b.x, b.y);
}

void TDrawWindow::setProfile(const SDrawWindowProfile& AProfile) { FLinks.profile = AProfile; }

void TDrawWindow::dispatchProfile(bool) {
  // A document that records nothing has no ring of event starts to resize.
  if (FPaper != nullptr && FPaper->__getEventMngr() != nullptr) FPaper->dispatchUndoCount();
  const bool hBar = HorzScrollBar->isVisibleTo(widget());
  updateViewport();
  if (FPaper == nullptr || HorzScrollBar->isVisibleTo(widget()) == hBar) return;
  SetThreadViewIndex();
  BltPaperView(nullptr);
  FInput->UpdateAnts(nullptr);
  Repaint();
}

void TDrawWindow::paintScrollCorner(QPainter& APainter) {
  if (!FLinks.profile.showScrollBar) return;
  const sSize vp = FViewportSetup.viewport;
  APainter.fillRect(vp.x, vp.y, VertScrollBar->width(), HorzScrollBar->height(),
                    widget()->palette().color(QPalette::Button));
}

}  // namespace vg
