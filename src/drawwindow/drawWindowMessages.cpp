// The drawing window's message table: the canvas's pointer messages (the brush outline and
// the palette's information pane), moves and sizes (the window bounds the profile remembers),
// maximising and restoring, drops from the tool palette's lists, and the brush outline itself.
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>

#include "drawwindow/brushGhost.h"
#include "drawwindow/drawWindow.h"
#include "ui/listView.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// Pointer, move and size messages

bool TDrawWindow::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // Nothing reaches the tools once the window's input side is gone (its destructor runs).
  if (AWatched != canvas() || FPaper == nullptr || FInput == nullptr)
    return QMdiSubWindow::eventFilter(AWatched, AEvent);
  const bool ghostTool = tools().GetToolSubMode() == tskDrawLocus && FLinks.profile.BrushGhost;
  switch (AEvent->type()) {
    case QEvent::MouseMove: {
      const QPoint p = static_cast<QMouseEvent*>(AEvent)->position().toPoint();
      FGhostCursor = {p.x(), p.y()};
      if (ghostTool || tools().GetToolSubMode() == tskChangePenSize)
        DrawBrushGhost(p.x(), p.y(), true);
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(AEvent);
      if (m->button() != Qt::LeftButton) break;
      const QPoint p = m->position().toPoint();
      FGhostCursor = {p.x(), p.y()};
      if (ghostTool)
        DrawBrushGhost(p.x(), p.y(), true);
      else if (AEvent->type() == QEvent::MouseButtonRelease)
        EraseBrushGhost();
      break;
    }
    case QEvent::ContextMenu:
      // The attached menu opens where the pointer is; the canvas has none of its own.
      if (FPopupMenu == nullptr) break;
      FPopupMenu->popup(static_cast<QContextMenuEvent*>(AEvent)->globalPos());
      return true;
    case QEvent::Leave:
      palette().clearInfomationView();
      palette().clearLoupe();
      EraseBrushGhost();
      break;
    default:
      break;
  }
  return false;
}

void TDrawWindow::storeWindowBounds(bool ASize) {
  if (FPaper == nullptr || !FCalcFormSize || !normalState()) return;
  mainWindow().storeLastWindowPos({x(), y()});
  if (ASize) mainWindow().storeLastWindowSize(width(), height());
}

void TDrawWindow::moveEvent(QMoveEvent* AEvent) {
  QMdiSubWindow::moveEvent(AEvent);
  storeWindowBounds(false);
}

void TDrawWindow::resizeEvent(QResizeEvent* AEvent) {
  QMdiSubWindow::resizeEvent(AEvent);
  storeWindowBounds(true);
  FormResize();
}

void TDrawWindow::windowStateChanged(Qt::WindowStates AOld, Qt::WindowStates ANew) {
  const bool wasActive = AOld.testFlag(Qt::WindowActive);
  const bool isActive = ANew.testFlag(Qt::WindowActive);
  if (isActive && !wasActive) FormActivate();
  if (wasActive && !isActive) FormDeactivate();
  const Qt::WindowStates sizing = Qt::WindowMaximized | Qt::WindowMinimized;
  if ((AOld & sizing) == (ANew & sizing) || !canChangeView()) return;
  if (ANew.testFlag(Qt::WindowMaximized)) {
    mainWindow().setChildWinMax(true);
  } else if (!ANew.testFlag(Qt::WindowMinimized)) {
    // Restored: from a maximised state the profile forgets it; a minimised one keeps it.
    if (!AOld.testFlag(Qt::WindowMinimized)) mainWindow().setChildWinMax(false);
    mainWindow().CalcMDIChildrenFormSize();
  }
}

// ---------------------------------------------------------------------------------------
// Drops from the tool palette's lists

bool TDrawWindow::FormDragOver(const QObject* ASource) const {
  if (m_eventPlaying) return false;
  const eDropSource kind = palette().dropSourceKind(ASource);
  if (kind == dsNone) return false;
  if (kind == dsMaskList && !palette().selectedMaskExists()) return false;
  const TDrawWindow* owner = palette().dropSourceWindow(ASource);
  return owner == nullptr || !owner->tools().isEventProtected();
}

bool TDrawWindow::FormDragDrop(const QObject* ASource) {
  if (!FormDragOver(ASource)) return false;
  TDrawWindow* owner = palette().dropSourceWindow(ASource);
  switch (palette().dropSourceKind(ASource)) {
    case dsLayerList:
      tools().doPasteLayers(owner);
      break;
    case dsMaskList:
      tools().doPasteMask(owner);
      break;
    case dsRulerList:
      tools().doPasteRuler(owner);
      break;
    default:
      return false;
  }
  return true;
}

namespace {

// The palette list a drag comes from: the one its payload names (a drag of this process), else
// the toolkit's drag source.
const QObject* dropSourceOf(const QDropEvent& e) {
  if (const ui::TkXListView* list = ui::TkXListView::ListFromMime(e.mimeData())) return list;
  return e.source();
}

}  // namespace

void TDrawWindow::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (FormDragOver(dropSourceOf(*AEvent)))
    AEvent->acceptProposedAction();
  else
    AEvent->ignore();
}

void TDrawWindow::dragMoveEvent(QDragMoveEvent* AEvent) {
  if (FormDragOver(dropSourceOf(*AEvent)))
    AEvent->acceptProposedAction();
  else
    AEvent->ignore();
}

void TDrawWindow::dropEvent(QDropEvent* AEvent) {
  if (FormDragDrop(dropSourceOf(*AEvent)))
    AEvent->acceptProposedAction();
  else
    AEvent->ignore();
}

// ---------------------------------------------------------------------------------------
// Brush outline: its state and the area shown again; the composition draws it over the view.

void TDrawWindow::DrawBrushGhost(Integer X, Integer Y, bool) {
  if (!FLinks.profile.BrushGhost || FCursor == 56) return;
  eSYSMODE sysMode = SYSMODE_PAINT;
  Integer subMode = 0;
  if (palette().CheckSysMode(sysMode, subMode, false) &&
      !(sysMode == SYSMODE_GRABBER && subMode == 2))
    return;
  if (FPaper == nullptr || FPaper->getLayerCount() < 1) return;
  const CLayerData* layer = FPaper->getLayer(FPaper->ActiveLayer());
  if (!(layer != nullptr && layer->isDrawable()) && FPaper->EditMode() != emLayerMask) return;
  // The old outline disappears where its area is shown again from the clean view.
  const TRect old = FGhostRect;
  FGhostVis = true;
  FGhostCursor = {X, Y};
  FGhostRect = vg::ghostRect(X, Y, palette().ghostSize());
  FGhostRefresh = ghostRefreshArea(old, FGhostRect);
  canvas()->update(FGhostRefresh.x0, FGhostRefresh.y0, FGhostRefresh.x1 - FGhostRefresh.x0,
                   FGhostRefresh.y1 - FGhostRefresh.y0);
}

void TDrawWindow::EraseBrushGhost() {
  if (!FGhostVis || FCursor == 56) return;
  FGhostVis = false;
  FGhostRefresh = FGhostRect;
  canvas()->update(FGhostRect.x0, FGhostRect.y0, FGhostRect.x1 - FGhostRect.x0,
                   FGhostRect.y1 - FGhostRect.y0);
}

}  // namespace vg
