// The float manager: owns every floating tool window of the main window, makes new ones when a
// view is torn off, minimises and restores them together, offers the mouse wheel to the views
// and snaps moving windows to the monitors, the main window and each other.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

#include "base/types.h"

class QWheelEvent;
class QWidget;

namespace vg::ui {

class TCustomDockView;
class TDockFloatForm;

class TDockFloatManager : public QObject {
 public:
  // owner: the main window (forms are its tool windows; may be null in tests).
  explicit TDockFloatManager(QWidget* owner);
  ~TDockFloatManager() override;

  QWidget* Owner() const { return FOwner; }
  // A new empty form (not shown), or nullptr when it could not be added.
  TDockFloatForm* AddForm();
  // Takes the form over (the manager frees it); nullptr when it was not appended.
  TDockFloatForm* AddForm(TDockFloatForm* form);
  // Removes the form and frees it once control returns to the event loop; its former index.
  Integer RemoveForm(TDockFloatForm* form);
  // Undocks the view when its form is one of ours.
  bool RemoveView(TCustomDockView* view);

  bool IsValidIndex(Integer index) const { return index >= 0 && index < GetCount(); }
  Integer IndexOf(const TDockFloatForm* form) const;
  TDockFloatForm* GetForm(Integer index) const;
  Integer GetCount() const { return Integer(FForms.size()); }
  // True when w is, or lies in, one of the forms that have a window.
  bool HasWindow(const QWidget* w) const;

  bool Minimized() const { return FMinimized; }
  void SetMinimized(bool value) { value ? Minimize() : Restore(); }
  void Minimize();
  void Restore();

  // Offers the wheel to every view of every form in list order; true when one used it.
  bool Performs(QWheelEvent* event);
  // The main window's active document window, nullptr without.
  QWidget* ActiveMDIChild() const;
  // Snaps a form's window rectangle (screen coordinates) to the monitors, the main window's
  // client area and the other forms (form itself skipped with excludeForm); True when snapped.
  bool SnapFloatRect(TRect& rect, const TDockFloatForm* form, bool excludeForm) const;
  // The form under a screen point (the first in list order that is shown), nullptr for none.
  TDockFloatForm* FormAt(QPoint screen) const;

 private:
  QPointer<QWidget> FOwner;
  std::vector<QPointer<TDockFloatForm>> FForms;
  bool FMinimized = false;
};

}  // namespace vg::ui
