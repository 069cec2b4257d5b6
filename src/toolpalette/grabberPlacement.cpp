// The grabber control over the attached drawing window: kept in the window's canvas while the
// hand tool is on, hidden and taken off otherwise, centred when a window is attached, mirrored
// with the view; and the brush outline at the cursor while the pen size is dragged.
#include <QCursor>

#include <algorithm>

#include "drawwindow/drawWindow.h"
#include "toolpalette/toolForm.h"
#include "ui/grabberControl.h"
#include "view/viewGeometry.h"

namespace vg {

ui::TGrabberControl* TToolForm::ensureGrabber() {
  if (FGrbCtrl != nullptr) return FGrbCtrl;
  FGrbCtrl = new ui::TGrabberControl(nullptr);
  FGrbCtrl->hide();
  FGrbCtrl->changeSize(ui::TGrabberSize(std::clamp<Integer>(appProfile().GrabberSize, 0, 2)));
  FGrbCtrl->SetScale(NumDispScale.Value() / 100);
  FGrbCtrl->SetRotation(NumDispRot.Value());
  FGrbCtrl->SetOnChange([this](ui::TGrabberControl*) { FGrbCtrlChange(); });
  return FGrbCtrl;
}

ui::TGrabberControl* TToolForm::GrabberControl() const { return FGrbCtrl; }

bool TToolForm::grabberControlVisible() const {
  return FGrbCtrl != nullptr && FGrbCtrl->isVisible();
}

void TToolForm::setGrabberControlVisible(bool visible) {
  if (FGrbCtrl == nullptr) return;
  // Only over a window: a control without a parent would be a window of its own.
  FGrbCtrl->setVisible(visible && FGrbCtrl->parentWidget() != nullptr);
  if (FGrbCtrl->isVisible()) FGrbCtrl->raise();
}

void TToolForm::centerGrabberControl(TPoint p) {
  if (FGrbCtrl != nullptr)
    FGrbCtrl->move(p.x - FGrbCtrl->width() / 2, p.y - FGrbCtrl->height() / 2);
}

void TToolForm::setGrabberScale(Single scale) {
  if (FGrbCtrl != nullptr) FGrbCtrl->SetScale(scale);
}

void TToolForm::setGrabberReverse(bool reverse) {
  if (FGrbCtrl == nullptr) return;
  FGrbCtrl->SetReverse(reverse);
  FGrbCtrl->update();
}

bool TToolForm::keepGrabberPlace(TDrawWindow* w) {
  ui::TGrabberControl* g = ensureGrabber();
  const bool keep = w != nullptr && g->isVisible() && g->parentWidget() == w->canvasWidget() &&
                    appProfile().UseGrabCtrl;
  if (!keep) {
    g->hide();
    g->setParent(nullptr);
  }
  return keep;
}

void TToolForm::placeGrabber(TDrawWindow* w) {
  ui::TGrabberControl* g = ensureGrabber();
  QWidget* canvas = w->canvasWidget();
  if (canvas == nullptr) return;
  g->move(-g->width(), -g->height());
  g->setParent(canvas);
  const bool visible = appProfile().UseGrabCtrl && FToolSubMode == tskGrabberPosition && !FIsPlay;
  g->setVisible(visible);
  g->SetReverse(w->geometry().FViewFlipHorizontal);
  if (visible) {
    w->EraseBrushGhost();
  } else if (FToolSubMode == tskChangePenSize && appProfile().BrushGhost) {
    // The outline goes where the cursor is over the window's canvas.
    const QPoint cursor = canvas->mapFromGlobal(QCursor::pos());
    w->EraseBrushGhost();
    w->DrawBrushGhost(cursor.x(), cursor.y(), true);
  }
  g->move((canvas->width() - g->width()) / 2, (canvas->height() - g->height()) / 2);
}

}  // namespace vg
