// The drawing window as the filter commands see it.
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"

namespace vg {

// Passes the filter commands' requests on to the window's own edit check, merge thread, modified
// flag and zoom setting; only the redraw has an order to keep, with the paper view updated before
// the repaint.
bool TDrawWindow::filterCanAcceptEdit(bool ANetOK, bool APlayOK, bool ANeedPause,
                                      bool ACheckStroking) {
  return vg::canAcceptEditCmd(*this, ANetOK, APlayOK, ANeedPause, ACheckStroking);
}

void TDrawWindow::filterStartMerge(const sRect* APaperRect, bool AUpdateLists, bool AForce) {
  StartMergeThread(APaperRect, AUpdateLists, AForce);
}

void TDrawWindow::filterSetModified(bool AModified) { setModified(AModified); }

void TDrawWindow::filterRedrawView() {
  UpdatePaperView(nullptr);
  Repaint();
}

bool TDrawWindow::filterSmoothZoom() const { return FView.m_bSmoothZoom; }

}  // namespace vg
