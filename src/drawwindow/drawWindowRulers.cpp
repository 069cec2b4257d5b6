// The window's ruler commands: new rulers of each kind fitted to the visible part of the paper,
// a named ruler added after the active one, the active ruler duplicated or removed. Each commits
// a pending move first, is one recorded document event, makes the rulers the snap target and
// shows the ruler again.
#include <algorithm>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/gridRulerDisplay.h"
#include "rulers/perspectiveRuler.h"

namespace vg {

namespace {

bool isPersKind(Integer k) {
  return k == typeRulerPersOne || k == typeRulerPersTwo || k == typeRulerPersThree;
}

// After a ruler was made: rulers become the snap target, its handles follow the view, and the
// window shows it and is modified.
void afterRulerCreated(TDrawWindow& w, TDrawInput* in) {
  TPaper* p = w.Paper();
  TRulerData* r = p != nullptr ? p->getActiveRulerData() : nullptr;
  if (r != nullptr && isPersKind(r->rulerType()))
    setPersViewPos(static_cast<TPerspectiveData&>(*r), w.geometry(), false);
  if (in != nullptr) {
    in->setSnapRuler(true);
    in->FRuler.FIsActiveRulerPoint = false;
    in->mainWindow().rulersChanged();
  }
  w.FRulerEditing = false;
  w.showRuler();
  w.setModified(true);
}

}  // namespace

void TDrawWindow::commitPendingMove() {
  if (FInput != nullptr && hasState(*this, stMoveObject)) FInput->tools().dragMoveObjectExecute();
  tools().dragMoveObjectExecute();
}

TRect TDrawWindow::visiblePaperRect() const {
  const TViewGeometry& g = FView.geometry();
  const TPoint a = g.ViewPos2PaperPosFloor(TPoint{0, 0}, 0);
  const TPoint b = g.ViewPos2PaperPosFloor(TPoint{g.FViewportSize.x, g.FViewportSize.y}, 0);
  return {a.x, a.y, b.x, b.y};
}

bool TDrawWindow::createOnePointPers() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!FPaper->eventCreateOnePointPers(visiblePaperRect(), true)) return false;
  afterRulerCreated(*this, FInput.get());
  return true;
}

bool TDrawWindow::createTwoPointPers() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!FPaper->eventCreateTwoPointPers(visiblePaperRect(), true)) return false;
  afterRulerCreated(*this, FInput.get());
  return true;
}

bool TDrawWindow::createThreePointPers() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!FPaper->eventCreateThreePointPers(visiblePaperRect(), true)) return false;
  afterRulerCreated(*this, FInput.get());
  return true;
}

bool TDrawWindow::createParallelRuler() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!FPaper->eventCreateParallelRuler(true)) return false;
  afterRulerCreated(*this, FInput.get());
  return true;
}

bool TDrawWindow::createRadiantRuler() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!FPaper->eventCreateRadiantRuler(visiblePaperRect(), true)) return false;
  afterRulerCreated(*this, FInput.get());
  return true;
}

bool TDrawWindow::createCircleRuler() {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!FPaper->eventCreateCircleRuler(visiblePaperRect(), true)) return false;
  afterRulerCreated(*this, FInput.get());
  return true;
}

bool TDrawWindow::addNewRulerFast(const std::u16string& AName, Integer AType, Byte AOpaque) {
  if (FPaper == nullptr) return false;
  commitPendingMove();
  if (!FPaper->eventRulerAddFast(FPaper->getActiveRulerIndex(), AName, AType, AOpaque,
                                 visiblePaperRect(), true))
    return false;
  afterRulerCreated(*this, FInput.get());
  return true;
}

bool TDrawWindow::duplicateRuler(bool AUndo) {
  if (FPaper == nullptr || FPaper->getRulerCount() <= 0) return false;
  commitPendingMove();
  const bool done = FPaper->eventRulerDuplicate(FPaper->getActiveRulerIndex(), AUndo);
  showRuler();
  if (FInput != nullptr) FInput->mainWindow().rulersChanged();
  setModified(true);
  return done;
}

bool TDrawWindow::removeRuler(bool AUndo) {
  if (FPaper == nullptr || FPaper->getRulerCount() <= 0) return false;
  commitPendingMove();
  const bool done = FPaper->eventRulerRemove(FPaper->getActiveRulerIndex(), AUndo);
  showRuler();
  if (FInput != nullptr) FInput->mainWindow().rulersChanged();
  setModified(true);
  return done;
}

}  // namespace vg
