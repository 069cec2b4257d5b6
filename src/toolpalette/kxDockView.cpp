/*
 * Records and restores where a palette pane sits, passes its resizing and menu activity to
 * callbacks, and sends wheel turns to the right control. The place goes out through GetViewParam,
 * which asks the float form, its manager and the tab group for indexes. MouseWheel checks that the
 * pointer is over the pane and hands over to RouteWheel, which tries the focused control, then the
 * widgets under the pointer, then the pane's own callback. Unset callbacks are skipped.
 */
#include "toolpalette/kxDockView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QWheelEvent>

#include "drawwindow/drawWindow.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/qtInput.h"
#include "ui/dockFloatForm.h"
#include "ui/dockFloatManager.h"
#include "ui/dockViewManager.h"
#include "ui/listView.h"
#include "ui/previewControl.h"

namespace vg {

bool IsValidViewParam(const TDockFloatViewParam& p) {
  return p.ParentForm >= 0 && p.ParentPane >= 0 && p.ViewIndex >= 0 && p.Width > 0 && p.Height > 0;
}

TkXDockView::TkXDockView(QWidget* parent) : ui::TCustomDockView(parent) {}

void TkXDockView::SetViewParam(const TDockFloatViewParam& p) {
  setGeometry(x(), y(), p.Width, p.Height);
  SetDisplay(p.Visible);
}

void TkXDockView::GetViewParam(TDockFloatViewParam& p) const {
  ui::TDockFloatForm* form = DockFloatForm();
  ui::TDockFloatManager* manager = DockFloatManager();
  // A missing manager, form or group gives -1, which IsValidViewParam rejects. The form at manager
  // index 1 is stored as 0.
  p.ParentForm = manager != nullptr ? manager->IndexOf(form) - 1 : -1;
  ui::TDockViewManager* pane = DockViewManager();
  p.ParentPane = form != nullptr ? form->IndexOf(pane) : -1;
  p.ViewIndex = pane != nullptr ? pane->IndexOf(this) : -1;
  p.Visible = Display();
  p.Width = width();
  p.Height = height();
}

void TkXDockView::ResetViewSize() { setGeometry(x(), y(), minimumWidth(), minimumHeight()); }

void TkXDockView::SetOnResize(TNotifyEvent e) {
  FOnResize = std::move(e);
  // Called at once because the pane may already have its final size, and no resize event would
  // follow.
  if (FOnResize) FOnResize(this);
}

void TkXDockView::resizeEvent(QResizeEvent* event) {
  ui::TCustomDockView::resizeEvent(event);
  if (FOnResize) FOnResize(this);
}

void TkXDockView::WatchMenu(QMenu* menu) {
  if (menu == nullptr) return;
  QObject::connect(menu, &QMenu::aboutToShow, this, [this] { EnterMenuLoop(); });
  QObject::connect(menu, &QMenu::aboutToHide, this, [this] { ExitMenuLoop(); });
  QObject::connect(menu, &QMenu::hovered, this, [this](QAction* a) {
    bool ok = false;
    // An action whose data is no integer becomes 0, which MenuSelect ignores.
    const int id = a != nullptr ? a->data().toInt(&ok) : 0;
    MenuSelect(ok ? id : 0);
  });
}

void TkXDockView::EnterMenuLoop() {
  if (FOnEnterMenuLoop) FOnEnterMenuLoop(this);
}

void TkXDockView::ExitMenuLoop() {
  if (FOnExitMenuLoop) FOnExitMenuLoop(this);
}

void TkXDockView::MenuSelect(Integer itemId) {
  if (Tag == 8 && itemId != 0 && FOnMenuItemSelect) FOnMenuItemSelect(this, itemId - 1000);
}

namespace {

template <class T>
T* kxAncestorOf(QWidget* w, const QWidget* stop) {
  // Climbs from the widget towards the pane, excluding the pane itself, so the inner parts of a
  // list count as the list. A null start finds nothing.
  for (; w != nullptr && w != stop; w = w->parentWidget()) {
    if (auto* t = dynamic_cast<T*>(w)) return t;
  }
  return nullptr;
}

}  // namespace

bool TkXDockView::RouteWheel(Qt::KeyboardModifiers shift, Integer wheelDelta, QPoint screenPos) {
  if (GetDisplayState() != ui::ddsDisplay) return false;
  // A focused edit or page control keeps the wheel.
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr &&
      (qobject_cast<QLineEdit*>(focus) != nullptr || qobject_cast<QTabWidget*>(focus) != nullptr)) {
    const QPoint local = focus->mapFromGlobal(screenPos);
    // The event is built anew in the focused control's coordinates; the turn goes in as a vertical
    // angle delta.
    QWheelEvent e(local, screenPos, QPoint(), QPoint(0, wheelDelta), Qt::NoButton, shift,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(focus, &e);
    return true;
  }
  QWidget* under = childAt(mapFromGlobal(screenPos));
  const TPoint pos{screenPos.x(), screenPos.y()};
  if (auto* list = kxAncestorOf<ui::TkXListView>(under, this)) {
    return list->Scroll(shift, wheelDelta, pos);
  }
  if (auto* preview = kxAncestorOf<ui::TPreviewControl>(under, this)) {
    preview->Scroll(shift, wheelDelta, pos);
    return true;
  }
  if (auto* window = kxAncestorOf<TDrawWindow>(under, this)) {
    // The drawing window expects positions relative to itself, whereas lists and previews get the
    // screen point.
    const QPoint client = window->mapFromGlobal(screenPos);
    return window->input().FormMouseWheel(shiftFromQt(shift, Qt::NoButton, false, false),
                                          wheelDelta, TPoint{client.x(), client.y()});
  }
  // Over the pane itself, its own wheel event.
  if (FOnMouseWheel && under == nullptr) {
    FOnMouseWheel(shift, wheelDelta, screenPos);
    return true;
  }
  return false;
}

bool TkXDockView::MouseWheel(QWheelEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  if (!rect().contains(mapFromGlobal(global))) return false;
  return RouteWheel(event->modifiers(), event->angleDelta().y(), global);
}

}  // namespace vg
