// A pane of the tool palette: a dock view that knows where it sits (its place record, saved in
// the profile and applied again at start), resets to its minimum size, forwards the menu loop
// of its menus (the layer pane previews blend modes while the user moves through the blend-mode
// menu) and routes the mouse wheel to the list, preview or drawing window under the pointer.
#pragma once

#include <QPoint>

#include <functional>

#include "profile/appProfile.h"
#include "ui/dockView.h"

class QMenu;

namespace vg {

// A place record is valid when its three indexes are at least 0 and its size is not empty.
bool IsValidViewParam(const TDockFloatViewParam& p);

class TkXDockView : public ui::TCustomDockView {
 public:
  using TMenuItemSelectEvent = std::function<void(TkXDockView* sender, Integer index)>;
  using TNotifyEvent = std::function<void(TkXDockView* sender)>;
  using TMouseWheelEvent =
      std::function<void(Qt::KeyboardModifiers shift, Integer wheelDelta, QPoint screenPos)>;

  explicit TkXDockView(QWidget* parent = nullptr);

  // The pane's identity: 1 option, 2 navigator, 3 information, 4 event, 5 swatch, 6 colour,
  // 7 brush set, 8 layer, 9 mask, 10 ruler, 11 loupe, 12 nib set, 13 material.
  Integer Tag = 0;

  // Keeps left and top; takes the record's size and display flag.
  void SetViewParam(const TDockFloatViewParam& p);
  // Where the pane sits: its float form's index in the manager less one (the palette is form
  // 0), its group in that form, its tab in the group, its display flag and size.
  void GetViewParam(TDockFloatViewParam& p) const;
  // Back to the minimum size of its limits, keeping left and top.
  void ResetViewSize();

  void SetOnMenuItemSelect(TMenuItemSelectEvent e) { FOnMenuItemSelect = std::move(e); }
  void SetOnEnterMenuLoop(TNotifyEvent e) { FOnEnterMenuLoop = std::move(e); }
  void SetOnExitMenuLoop(TNotifyEvent e) { FOnExitMenuLoop = std::move(e); }
  void SetOnMouseWheel(TMouseWheelEvent e) { FOnMouseWheel = std::move(e); }
  // Lays the pane's controls out for its size (run at once and on every resize).
  void SetOnResize(TNotifyEvent e);

  // The menu loop of a menu opened from the pane: its showing and hiding start and end the
  // loop; hovering an item whose data is an item identifier selects it.
  void WatchMenu(QMenu* menu);
  void EnterMenuLoop();
  void ExitMenuLoop();
  // Only the layer pane (tag 8) reports a selection, as identifier - 1000; 0 reports nothing.
  void MenuSelect(Integer itemId);

  // A wheel turned at a screen point over the pane. A focused edit or page control keeps the
  // wheel (it is sent there); otherwise the list, preview or drawing window under the pointer
  // scrolls, or the pane's own wheel event runs. Nothing over a hidden or collapsed pane.
  // Answers whether the wheel was taken.
  bool RouteWheel(Qt::KeyboardModifiers shift, Integer wheelDelta, QPoint screenPos);
  bool MouseWheel(QWheelEvent* event) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TNotifyEvent FOnResize;
  TMenuItemSelectEvent FOnMenuItemSelect;
  TNotifyEvent FOnEnterMenuLoop;
  TNotifyEvent FOnExitMenuLoop;
  TMouseWheelEvent FOnMouseWheel;
};

}  // namespace vg
