/*
 * Tracks a dragged tab and decides where its view lands. Move stores the form under the pointer
 * and the rectangle to show; without a form that takes the view, the rectangle is that of a new
 * window. Drop runs Move once more, so target and rectangle belong to the release point, and then
 * acts on them. Once the view is placed or the drag is cancelled, FView is null and later moves do
 * nothing.
 */
#include "ui/dockDrag.h"

#include <QPainter>

#include "ui/dockFloatForm.h"
#include "ui/dockFloatManager.h"
#include "ui/dockView.h"
#include "ui/qtRect.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

class TTransparentForm : public QWidget {
 public:
  TTransparentForm()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowOpacity(100.0 / 255.0);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(clHighlight32.r, clHighlight32.g, clHighlight32.b));
  }
};

}  // namespace

QWidget* DockTargetWindow() {
  // Lives until the application ends.
  static QPointer<TTransparentForm> form;
  if (form == nullptr) form = new TTransparentForm();
  return form;
}

TDockDrag::TDockDrag(TCustomDockView* view, QPoint grabOffset)
    : FView(view), FGrabOffset(grabOffset) {
  DockTargetWindow();
}

TDockDrag::~TDockDrag() { DockTargetWindow()->hide(); }

void TDockDrag::Move(QPoint screen) {
  if (FView == nullptr) return;
  TDockFloatManager* manager = FView->DockFloatManager();
  TDockFloatForm* form = manager != nullptr ? manager->FormAt(screen) : nullptr;
  TRect rect;
  if (form != nullptr && form->DockOver(FView, screen, rect)) {
    FTarget = form;
  } else {
    // Nowhere to dock: the rectangle of a form holding only the view, snapped.
    FTarget = nullptr;
    const TRect f = FView->GetFloatRect();
    const QPoint tl = screen - FGrabOffset;
    // Keeps the grabbed point under the pointer: at 500, 300 with an offset of 20, 10 the corner
    // goes to 480, 290, and only the size comes from GetFloatRect.
    rect = {tl.x(), tl.y(), tl.x() + f.x1 - f.x0, tl.y() + f.y1 - f.y0};
    // Passing false keeps the view's present form among the windows to snap to.
    if (manager != nullptr) manager->SnapFloatRect(rect, FView->DockFloatForm(), false);
  }
  FDockRect = rect;
  QWidget* target = DockTargetWindow();
  target->setGeometry(toQRect(rect));
  if (target->isHidden()) target->show();
}

void TDockDrag::Drop(QPoint screen) {
  Move(screen);
  DockTargetWindow()->hide();
  TCustomDockView* view = FView;
  if (view == nullptr) return;
  TDockFloatForm* target = FTarget;
  if (target == nullptr) {
    TDockFloatManager* manager = view->DockFloatManager();
    if (manager == nullptr) return;
    target = manager->AddForm();
    if (target == nullptr) return;
    // The form must be in place before mapFromGlobal below, whose result depends on its position.
    target->setGeometry(toQRect(FDockRect));
  }
  view->DoEndDock(target, target->Client()->mapFromGlobal(screen));
  FView = nullptr;
}

void TDockDrag::Cancel() {
  DockTargetWindow()->hide();
  if (FView != nullptr) FView->DragCanceled();
  FView = nullptr;
}

}  // namespace vg::ui
