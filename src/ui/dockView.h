// A dock view: one panel of a tool window (tools, colour, layers, brushes ...). Views are
// grouped into panes (TDockViewManager): a pane shows a tab per view on its strip and, below
// it, the one active view. The view keeps its tab images, its display and collapse flags, and
// places itself when a dock drag of its tab ends.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "ui/appearanceManager.h"
#include "ui/memoryGraphic.h"

class QMenu;
class QWheelEvent;

namespace vg::ui {

class TDockViewManager;
class TDockFloatForm;
class TDockFloatManager;

enum TDockViewDisplayState { ddsDisplay, ddsNotActive, ddsCollapsed, ddsParentHide };

// A new view's width at the screen's dots per inch (Qt's logical pixels are at 96).
Integer DockViewDefaultWidth(Integer screenDpi = 96);
inline constexpr Integer kDockViewDefaultHeight = 96;

class TCustomDockView : public QWidget {
 public:
  explicit TCustomDockView(QWidget* parent = nullptr);
  ~TCustomDockView() override;

  const QString& Caption() const { return FCaption; }
  // Redraws the two tab images (and the pane's strip) when the caption changes.
  void SetCaption(const QString& value);
  QMenu* PopupMenu() const;
  void SetPopupMenu(QMenu* menu);

  TTabState TabState() const { return FTabState; }
  // Inactive hides the view; active shows the pane, uncollapses the view and shows it.
  void SetTabState(TTabState value);
  bool Collapsed() const { return FCollapsed; }
  // The active view is visible exactly while displayed and not collapsed.
  void SetCollapsed(bool value);
  bool Display() const { return FDisplay; }
  // True shows the view in its pane; False hides it there (the view stays marked displayed
  // when its pane has no displayed active view left).
  void SetDisplay(bool value);
  TDockViewDisplayState GetDisplayState() const;

  TDockViewManager* DockViewManager() const { return FManager; }
  TDockFloatForm* DockFloatForm() const;
  TDockFloatManager* DockFloatManager() const;
  // The main window's active document window (nullptr without).
  QWidget* ActiveMDIChild() const;

  Integer GetTabWidth() const { return FImage[FTabState].Width(); }
  TMemoryGraphic& GetTabImage() { return FImage[FTabState]; }
  TMemoryGraphic& TabImage(TTabState state) { return FImage[state]; }
  // The view's own visibility flag (shown once its window is).
  bool Shown() const { return !isHidden(); }

  // Attaches the view to a pane (parenting it to the pane's form), or detaches it (nullptr).
  void SetManager(TDockViewManager* pane);
  // The pane goes with its form and the view with it: only the link is dropped.
  void ForgetManager() { FManager = nullptr; }
  // The window rectangle a float form holding only this view would have, at (0, 0) less the
  // form's caption.
  TRect GetFloatRect() const;
  // Places the view after a dock drag ended over target at pos (target's client coordinates).
  void DoEndDock(TDockFloatForm* target, QPoint pos);
  // The drag was cancelled.
  void DragCanceled();

  // The wheel offered to every view by the float manager; true when the view used it.
  virtual bool MouseWheel(QWheelEvent* event);

  void SetOnPaint(std::function<void(TCustomDockView*)> e) { FOnPaint = std::move(e); }

  // Left position of the tab in its strip (set by the pane's layout).
  Integer FTabLeft = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  virtual void DoPaint();

 private:
  void redrawStrip();

  TMemoryGraphic FImage[2];
  QString FCaption;
  TDockViewManager* FManager = nullptr;
  TTabState FTabState = tsDeactive;
  bool FDisplay = true;
  bool FCollapsed = false;
  QPointer<QMenu> FPopupMenu;
  std::function<void(TCustomDockView*)> FOnPaint;
};

}  // namespace vg::ui
