// A floating tool window: an undecorated tool window with a caption strip of our own that
// stacks panes (TDockViewManager) from top to bottom. A drag on the caption moves the window,
// snapping it to monitor edges, the main window and the other tool windows; a double click
// collapses or expands every pane. Only the last pane stretches; the window's size limits
// follow the panes'.
#pragma once

#include <QPoint>
#include <QPointer>
#include <vector>

#include "ui/baseForms.h"

namespace vg::ui {

class TCustomDockView;
class TDockViewManager;
class TDockFloatManager;

class TDockFloatForm : public TBaseForm {
 public:
  // Height of the caption strip above the client area.
  static constexpr Integer kCaptionHeight = 14;

  explicit TDockFloatForm(QWidget* parent = nullptr);
  ~TDockFloatForm() override;

  TDockFloatManager* DockFloatManager() const { return FManager; }
  void SetManager(TDockFloatManager* manager) { FManager = manager; }
  // The area the panes live in, below the caption.
  QWidget* Client() const { return FClient; }
  Integer ClientWidth() const { return width(); }
  Integer ClientHeight() const { return height() - kCaptionHeight; }
  void SetClientHeight(Integer h);
  // A form that is no dock site takes no views and ignores caption double clicks.
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool value) { FDockSite = value; }

  bool IsValidIndex(Integer index) const { return index >= 0 && index < GetCount(); }
  Integer IndexOf(const TDockViewManager* pane) const;
  Integer IndexOf(const TCustomDockView* view) const;
  TDockViewManager* GetPane(Integer index) const {
    return IsValidIndex(index) ? FPanes[index] : nullptr;
  }
  Integer GetCount() const { return Integer(FPanes.size()); }

  TDockViewManager* AddPane() { return InsertPane(-1); }
  // A new pane at index when valid, else at the end.
  TDockViewManager* InsertPane(Integer index);
  // Frees the pane (once control returns to the event loop); the form goes with its last pane.
  void RemovePane(TDockViewManager* pane);
  // Into the pane at index, or a new pane at the end when index is not valid.
  TCustomDockView* DockView(Integer index, TCustomDockView* view);
  // Out of its pane (which, and then the form, may go); nullptr when the view is not here.
  TCustomDockView* UnDockView(TCustomDockView* view);
  // The pane whose span holds the client y of pos, -1 below the last.
  Integer PointToIndex(QPoint pos) const;

  Integer CalcClientHeight() const;
  void ClearAligns();
  Integer SetAligns(bool adjust);
  void AlignPanes(bool adjust) {
    ClearAligns();
    SetAligns(adjust);
  }
  // Shows the form, keeping the bounds it had.
  void ShowMM();
  void ShowPane(TDockViewManager* pane, Integer index);

  bool GetCollapsed() const;
  void SetCollapsed(bool value);
  bool RestoreVisible() const { return FRestoreVisible; }
  void HideForMinimize(bool alreadyMinimized);
  void RestoreFromMinimize();

  // The drop target under pos (client coordinates): a pane index to dock as a tab, index +
  // pane count to insert a new pane before that pane, -1 to append one. dockRect (screen
  // coordinates) is the pane's dock rectangle for it; left alone without panes.
  Integer CalcDockRect(TRect& dockRect, QPoint pos) const;
  // A dock drag over the screen point: whether the form takes the view there, and where.
  bool DockOver(TCustomDockView* view, QPoint screen, TRect& dockRect) const;
  // Size limits from the panes (setMinimumSize / setMaximumSize of the window).
  void UpdateSizeLimits();
  // The snapped window rectangle for the cursor while the caption is dragged.
  TRect MovingRect(QPoint cursor) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void placePanes();

  TDockFloatManager* FManager = nullptr;
  QWidget* FClient;
  std::vector<TDockViewManager*> FPanes;
  QPoint FMovingPosition;
  bool FMoving = false;
  bool FRestoreVisible = false;
  bool FAligned = false;
  bool FDockSite = true;
};

}  // namespace vg::ui
