// A dock drag of a view's tab: the strip that started it keeps the mouse, asks the form under
// the pointer where the view would land and shows that place with the one translucent target
// window; the drop places the view, or floats it in a new form where no form is.
#pragma once

#include <QPointer>
#include <QWidget>

#include "base/types.h"

namespace vg::ui {

class TCustomDockView;
class TDockFloatForm;

// The translucent target: frameless, on top, the mouse passing through it, in the highlight
// colour at opacity 100 / 255. One is made on the first drag and kept.
QWidget* DockTargetWindow();

class TDockDrag {
 public:
  // grabOffset: the pointer's place in a float form holding only the view.
  TDockDrag(TCustomDockView* view, QPoint grabOffset);
  ~TDockDrag();
  TDockDrag(const TDockDrag&) = delete;
  TDockDrag& operator=(const TDockDrag&) = delete;

  // Follows the pointer: the target form and the dock rectangle, shown by the target window.
  void Move(QPoint screen);
  // Ends the drag at the point and places the view.
  void Drop(QPoint screen);
  // Ends the drag without placing the view.
  void Cancel();

  TDockFloatForm* Target() const { return FTarget; }
  const TRect& DockRect() const { return FDockRect; }

 private:
  QPointer<TCustomDockView> FView;
  QPoint FGrabOffset;
  QPointer<TDockFloatForm> FTarget;
  TRect FDockRect;
};

}  // namespace vg::ui
