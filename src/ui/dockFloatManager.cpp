/*
 * Owns the floating tool windows of one main window, hides and restores them together, offers them
 * the mouse wheel and gathers what a dragged window may snap to. The list holds guarded pointers:
 * a form deleted elsewhere becomes null but keeps its entry, so loops test each one before use.
 * Minimize and Restore work as a pair through FMinimized and the visibility each form remembers.
 */
#include "ui/dockFloatManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>

#include "ui/dockFloatForm.h"
#include "ui/dockSnap.h"
#include "ui/dockView.h"
#include "ui/dockViewManager.h"
#include "ui/qtRect.h"

namespace vg::ui {
namespace {

// A native window exists only once the widget has needed one, so forms never shown are passed
// over, as are null entries.
bool hasWindow(const QWidget* w) { return w != nullptr && w->windowHandle() != nullptr; }

}  // namespace

TDockFloatManager::TDockFloatManager(QWidget* owner) : QObject(owner), FOwner(owner) {}

TDockFloatManager::~TDockFloatManager() {
  const std::vector<QPointer<TDockFloatForm>> forms = std::move(FForms);
  // Emptied before the deletes, so that calls made while a form is destroyed no longer find it
  // listed.
  FForms.clear();
  for (const QPointer<TDockFloatForm>& f : forms) delete f.data();
}

TDockFloatForm* TDockFloatManager::AddForm() {
  auto* form = new TDockFloatForm(FOwner);
  if (AddForm(form) == nullptr) {
    delete form;
    return nullptr;
  }
  return form;
}

TDockFloatForm* TDockFloatManager::AddForm(TDockFloatForm* form) {
  if (form == nullptr) return nullptr;
  FForms.emplace_back(form);
  form->SetManager(this);
  return FForms.back() == form ? form : nullptr;
}

Integer TDockFloatManager::RemoveForm(TDockFloatForm* form) {
  const Integer index = IndexOf(form);
  if (index < 0) return -1;
  FForms.erase(FForms.begin() + index);
  form->hide();
  // The form itself calls this from RemovePane when its last pane goes, so it is hidden at once
  // but freed only from the event loop.
  form->deleteLater();
  return index;
}

bool TDockFloatManager::RemoveView(TCustomDockView* view) {
  TDockFloatForm* form = view != nullptr ? view->DockFloatForm() : nullptr;
  if (form == nullptr || IndexOf(form) < 0) return false;
  form->UnDockView(view);
  return true;
}

Integer TDockFloatManager::IndexOf(const TDockFloatForm* form) const {
  for (Integer i = 0; i < GetCount(); ++i) {
    if (FForms[i] == form) return i;
  }
  return -1;
}

TDockFloatForm* TDockFloatManager::GetForm(Integer index) const {
  return IsValidIndex(index) ? FForms[index].data() : nullptr;
}

bool TDockFloatManager::HasWindow(const QWidget* w) const {
  if (w == nullptr) return false;
  // The top-level window is compared, so a widget nested anywhere in a form counts as belonging to
  // it.
  const QWidget* top = w->window();
  return std::any_of(FForms.begin(), FForms.end(),
                     [top](const QPointer<TDockFloatForm>& f) { return f == top && hasWindow(f); });
}

void TDockFloatManager::Minimize() {
  for (const QPointer<TDockFloatForm>& f : FForms) {
    if (hasWindow(f)) f->HideForMinimize(FMinimized);
  }
  // Set after the loop, because the forms need the earlier state: on the first call they get false
  // and record whether they were visible.
  FMinimized = true;
}

void TDockFloatManager::Restore() {
  for (const QPointer<TDockFloatForm>& f : FForms) {
    if (hasWindow(f)) f->RestoreFromMinimize();
  }
  FMinimized = false;
  if (FOwner != nullptr) FOwner->activateWindow();
}

// Asks the tabs form by form and pane by pane, inactive ones included, and stops at the first that
// takes the event.
bool TDockFloatManager::Performs(QWheelEvent* event) {
  for (const QPointer<TDockFloatForm>& f : FForms) {
    if (!hasWindow(f)) continue;
    for (Integer p = 0; p < f->GetCount(); ++p) {
      TDockViewManager* pane = f->GetPane(p);
      for (Integer i = 0; i < pane->GetCount(); ++i) {
        if (pane->GetTab(i)->MouseWheel(event)) return true;
      }
    }
  }
  return false;
}

QWidget* TDockFloatManager::ActiveMDIChild() const {
  const auto* main = qobject_cast<const QMainWindow*>(FOwner.data());
  if (main == nullptr) return nullptr;
  const auto* area = main->findChild<QMdiArea*>();
  return area != nullptr ? area->activeSubWindow() : nullptr;
}

bool TDockFloatManager::SnapFloatRect(TRect& rect, const TDockFloatForm* form,
                                      bool excludeForm) const {
  std::vector<TRect> monitors;
  for (const QScreen* s : QGuiApplication::screens()) monitors.push_back(toRect(s->geometry()));
  TRect client;
  const TRect* mainClient = nullptr;
  if (FOwner != nullptr) {
    const QWidget* area = FOwner;
    if (const auto* main = qobject_cast<const QMainWindow*>(FOwner.data())) {
      // With an MDI area the windows snap to the space of the documents and not to the whole main
      // window.
      if (const auto* mdi = main->findChild<QMdiArea*>()) area = mdi->viewport();
    }
    // Built from mapToGlobal because a child widget's own geometry is relative to its parent,
    // while the monitor and form rectangles are in screen coordinates.
    client = toRect(QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
    mainClient = &client;
  }
  std::vector<TRect> others;
  for (const QPointer<TDockFloatForm>& f : FForms) {
    if (f == nullptr || (excludeForm && f == form) || !f->isVisible()) continue;
    others.push_back(toRect(f->frameGeometry()));
  }
  return SnapFloatRectTo(rect, monitors, mainClient, others);
}

// Where two forms overlap, the one added earlier is returned, since the list order decides and not
// the stacking on screen.
TDockFloatForm* TDockFloatManager::FormAt(QPoint screen) const {
  for (const QPointer<TDockFloatForm>& f : FForms) {
    if (f != nullptr && f->isVisible() && f->frameGeometry().contains(screen)) return f;
  }
  return nullptr;
}

}  // namespace vg::ui
