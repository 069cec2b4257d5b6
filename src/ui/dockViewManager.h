// A pane of a floating tool window: a tab strip showing one tab per dock view and, below it,
// the active view. The strip draws overlapping tabs and a menu arrow, keeps a hit map of its
// tabs, starts dock drags from a pressed tab, and on every pane but the first acts as the
// splitter that resizes the view above with its top 4 pixels.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "ui/appearanceManager.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

class TCustomDockView;
class TDockFloatForm;
class TDockFloatManager;
class TDockDrag;

enum TDockTabSplitterPart { dtspNone, dtspTab, dtspSplitter };

inline constexpr Integer kDockStripWidth = 200;
inline constexpr Integer kDockFirstStripHeight = 19;
inline constexpr Integer kDockStripHeight = 23;
// The top band of a non-first strip: separator and splitter.
inline constexpr Integer kDockSplitterHeight = 4;

class TDockViewManager : public QWidget {
 public:
  // A pane of form (parented to the form's client area).
  explicit TDockViewManager(TDockFloatForm* form);
  ~TDockViewManager() override;

  TDockFloatForm* DockFloatForm() const { return FForm; }
  TDockFloatManager* DockFloatManager() const;

  bool IsValidIndex(Integer index) const;
  Integer IndexOf(const TCustomDockView* view) const;
  TCustomDockView* GetTab(Integer index) const;
  Integer GetCount() const { return Integer(FTabs.size()); }

  Integer AddTab(TCustomDockView* view) { return InsertTab(-1, view); }
  // Inserted at index when valid, else appended; the view becomes the active tab.
  Integer InsertTab(Integer index, TCustomDockView* view);
  // Detaches the view; -1 when it is not in the pane. When it was the last tab the pane asks
  // its form to remove it: the pane is freed once control returns to the event loop and
  // must not be used after the call.
  Integer RemoveTab(TCustomDockView* view);

  Integer ActiveIndex() const { return FActiveIndex; }
  // Activates the tab; a value outside 0 .. count - 1 activates none (-1).
  void SetActiveIndex(Integer value);
  TCustomDockView* ActiveView() const { return GetTab(FActiveIndex); }
  bool GetCollapsed() const;
  void SetCollapsed(bool value);
  bool IsActiveDisplayed() const;
  Integer GetDisplayedCount() const;
  Integer GetNextDisplayIndex(Integer index) const;
  void ShowView(TCustomDockView* view);
  void HideView(TCustomDockView* view);

  bool First() const { return FFirst; }
  void SetFirst(bool value);
  bool Last() const { return FLast; }
  void SetLast(bool value) { FLast = value; }
  Integer StripHeight() const { return FFirst ? kDockFirstStripHeight : kDockStripHeight; }

  // Sizes for the form's layout and limits (0 for a maximum means no limit).
  Integer GetPaneHeight() const;
  Integer GetMinPaneWidth() const;
  Integer GetMinPaneHeight() const;
  Integer GetMaxPaneWidth() const;
  Integer GetMaxPaneHeight() const;

  // The dock target shown for this pane, in the form's client coordinates: a band across the
  // top (diff < 0), the pane with its view (0), a band across the bottom (diff > 0).
  TRect GetDockRect(Integer diff) const;
  // Places the strip at top and the visible active view below it (the last pane fills the
  // rest of the client area); answers the bottom of what it placed.
  Integer SetPaneTop(Integer top);
  // Takes the strip and view out of the form's alignment, keeping the view's height.
  void ClearAlign();
  // Places strip and view again by the alignments SetPaneTop gave (after a resize).
  Integer Realign(Integer top);

  void LayoutTabs();
  void DrawTabs();
  // The tab under a point of the strip, -1 for none.
  Integer TabIndexAt(QPoint pos) const;
  TRect ArrowRect() const;
  TGlyphState ArrowState() const { return FArrowState; }
  TDockTabSplitterPart DragPart() const { return FDragPart; }
  void SetDragPart(TDockTabSplitterPart part) { FDragPart = part; }
  // The active view of the nearest pane above showing a displayed, uncollapsed view.
  TCustomDockView* GetPrevPaneView() const;
  const TMemoryGraphic& Image() const { return FImage; }
  // True while a dock drag started from this strip runs.
  bool Dragging() const { return FDrag != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum Align { alNone, alTop, alClient };
  void popupMenu();
  void setArrowState(TGlyphState state);
  void endDrag();

  TDockFloatForm* FForm;
  std::vector<TCustomDockView*> FTabs;
  TMemoryGraphic FImage;
  TMemoryGraphic FTabHit;
  Integer FActiveIndex = -1;
  bool FFirst = true;
  bool FLast = true;
  TDockTabSplitterPart FDragPart = dtspNone;
  QPoint FLButtonDownPos;
  TGlyphState FArrowState = gsNone;
  Align FStripAlign = alNone;
  Align FViewAlign = alNone;
  std::unique_ptr<TDockDrag> FDrag;
};

}  // namespace vg::ui
