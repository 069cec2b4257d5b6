/*
 * Runs one pane of a tool form: a strip of tabs with the active view laid out below it.
 * SetActiveIndex and SetCollapsed clear the form's alignment, switch the views and then align
 * again. DrawTabs paints the strip into FImage and the tab indices into FTabHit; paintEvent copies
 * the first and the mouse handlers look tabs up in the second. A press sets FDragPart, later moves
 * start a tab drag or resize a view above, and release or Escape ends it.
 */
#include "ui/dockViewManager.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

#include "ui/baseForms.h"
#include "ui/dockDrag.h"
#include "ui/dockFloatForm.h"
#include "ui/dockView.h"
#include "ui/graphicTabControl.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// A widget's maximum as the layout counts it: 0 for no limit.
Integer limitOf(Integer qtMax) { return qtMax >= QWIDGETSIZE_MAX ? 0 : qtMax; }

}  // namespace

TDockViewManager::TDockViewManager(TDockFloatForm* form) : QWidget(form->Client()), FForm(form) {
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  // paintEvent covers the whole strip from FImage, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves must arrive with no button held too, for the arrow's highlight.
  setMouseTracking(true);
  setMinimumWidth(kDockStripWidth);
  setFixedHeight(kDockFirstStripHeight);
  resize(kDockStripWidth, kDockFirstStripHeight);
  FTabHit.SetColor(clTransparent32);
  FTabHit.SetSize(kDockStripWidth, kDockFirstStripHeight);
  FImage.SetColor(clBtnFace32);
  FImage.SetSize(kDockStripWidth, kDockFirstStripHeight);
}

TDockViewManager::~TDockViewManager() {
  // Views still here go with the form's client area; they forget the pane first.
  for (TCustomDockView* v : FTabs) {
    // A view that already belongs to another pane keeps its link.
    if (v->DockViewManager() == this) v->ForgetManager();
  }
}

TDockFloatManager* TDockViewManager::DockFloatManager() const { return FForm->DockFloatManager(); }

bool TDockViewManager::IsValidIndex(Integer index) const {
  return index >= 0 && index < GetCount() && FTabs[index] != nullptr;
}

Integer TDockViewManager::IndexOf(const TCustomDockView* view) const {
  const auto it = std::find(FTabs.begin(), FTabs.end(), view);
  return it == FTabs.end() ? -1 : Integer(it - FTabs.begin());
}

TCustomDockView* TDockViewManager::GetTab(Integer index) const {
  return IsValidIndex(index) ? FTabs[index] : nullptr;
}

// An index without a tab means append: with 2 tabs, both -1 and 2 insert at 2. The new view
// becomes the active one. It must have left its former pane before, since only this pane's list is
// updated here.
Integer TDockViewManager::InsertTab(Integer index, TCustomDockView* view) {
  if (!IsValidIndex(index)) index = GetCount();
  FTabs.insert(FTabs.begin() + index, view);
  view->SetManager(this);
  SetActiveIndex(index);
  return index;
}

Integer TDockViewManager::RemoveTab(TCustomDockView* view) {
  const Integer index = IndexOf(view);
  if (index < 0) return -1;
  // Taken out of the list first, so that SetActiveIndex below no longer touches the view, which
  // may be in its destructor.
  FTabs.erase(FTabs.begin() + index);
  view->SetManager(nullptr);
  if (!FTabs.empty()) {
    // Keeps the index in range: when tab 2 of three is active and removed, tab 1 becomes active.
    SetActiveIndex(std::clamp(FActiveIndex, 0, GetCount() - 1));
  } else {
    // Frees this pane (and perhaps the form) once control returns to the event loop.
    FForm->RemovePane(this);
  }
  return index;
}

void TDockViewManager::SetActiveIndex(Integer value) {
  // Alignment is off while views are hidden and shown, so that no half-switched state is laid out.
  FForm->ClearAligns();
  for (TCustomDockView* v : FTabs) v->hide();
  // An invalid value leaves the pane without an active view; ActiveView() users have to test for
  // null.
  FActiveIndex = IsValidIndex(value) ? value : -1;
  for (Integer i = 0; i < GetCount(); ++i)
    FTabs[i]->SetTabState(i == FActiveIndex ? tsActive : tsDeactive);
  // Activating a tab that is not displayed displays it. SetDisplay sets the flag before it calls
  // back through ShowView, so a nested pass would not enter this branch again.
  if (TCustomDockView* active = ActiveView(); active != nullptr && !active->Display())
    active->SetDisplay(true);
  // Comes after the visibility changes, since SetPaneTop chooses the alignments from Shown().
  FForm->SetAligns(true);
  DrawTabs();
  update();
}

bool TDockViewManager::GetCollapsed() const {
  const TCustomDockView* v = ActiveView();
  return v != nullptr && v->Collapsed();
}

void TDockViewManager::SetCollapsed(bool value) {
  FForm->ClearAligns();
  // All tabs take the flag, although GetCollapsed reads only the active view's.
  for (TCustomDockView* v : FTabs) v->SetCollapsed(value);
  FForm->SetAligns(true);
}

bool TDockViewManager::IsActiveDisplayed() const {
  const TCustomDockView* v = ActiveView();
  return v != nullptr && v->Display();
}

Integer TDockViewManager::GetDisplayedCount() const {
  return Integer(std::count_if(FTabs.begin(), FTabs.end(),
                               [](const TCustomDockView* v) { return v->Display(); }));
}

// Searches to the right of index first, then to the left, and never returns index itself. With
// tabs 0, 2 and 3 displayed, 0 gives 2 and 3 gives 2.
Integer TDockViewManager::GetNextDisplayIndex(Integer index) const {
  for (Integer i = index + 1; i < GetCount(); ++i) {
    if (FTabs[i]->Display()) return i;
  }
  // The minimum keeps an index past the end from reading outside the list.
  for (Integer i = std::min(index, GetCount()) - 1; i >= 0; --i) {
    if (FTabs[i]->Display()) return i;
  }
  return -1;
}

void TDockViewManager::ShowView(TCustomDockView* view) {
  const Integer index = IndexOf(view);
  if (index >= 0) FForm->ShowPane(this, index);
}

// Expects the view's display flag to be cleared already, as SetDisplay does. With no displayed
// view left, the form hides if this is its only pane; otherwise the pane shrinks to its strip.
void TDockViewManager::HideView(TCustomDockView* view) {
  if (IndexOf(view) < 0) return;
  if (GetDisplayedCount() > 0) {
    SetActiveIndex(GetNextDisplayIndex(FActiveIndex));
  } else if (FForm->GetCount() == 1) {
    FForm->hide();
  } else {
    SetCollapsed(true);
  }
}

void TDockViewManager::SetFirst(bool value) {
  if (value == FFirst) return;
  FFirst = value;
  // The strip's height depends on FFirst, as only later panes carry the splitter band on top;
  // hence also the redraw.
  setFixedHeight(StripHeight());
  DrawTabs();
}

Integer TDockViewManager::GetPaneHeight() const {
  const TCustomDockView* v = ActiveView();
  if (v == nullptr) return 0;
  if (GetCollapsed()) return StripHeight();
  return StripHeight() + v->height();
}

// The view's minimum counts only while it is shown and at least as wide as the strip's own.
Integer TDockViewManager::GetMinPaneWidth() const {
  const TCustomDockView* v = ActiveView();
  if (v != nullptr && v->Shown() && v->minimumWidth() >= minimumWidth()) return v->minimumWidth();
  return minimumWidth();
}

Integer TDockViewManager::GetMinPaneHeight() const {
  if (!IsActiveDisplayed()) return 0;
  if (GetCollapsed()) return StripHeight();
  // IsActiveDisplayed above has ruled out a null active view.
  return StripHeight() + ActiveView()->minimumHeight();
}

Integer TDockViewManager::GetMaxPaneWidth() const {
  const TCustomDockView* v = ActiveView();
  const Integer own = limitOf(maximumWidth());
  // 0 stands for no limit here. A strip without limit and a view limited to 300 give 300; a strip
  // limited to 400 and a view without limit give 400.
  if (v != nullptr && v->Shown() && limitOf(v->maximumWidth()) >= own)
    return limitOf(v->maximumWidth());
  return own;
}

Integer TDockViewManager::GetMaxPaneHeight() const {
  const TCustomDockView* v = ActiveView();
  // With no view shown the pane cannot grow beyond its strip. A shown view without a limit returns
  // 0 below, not the strip height.
  if (v == nullptr || !v->Shown()) return StripHeight();
  const Integer max = limitOf(v->maximumHeight());
  return max <= 0 ? 0 : max + StripHeight();
}

// The drop mark: a bar 8 high across the upper edge for a negative diff, the pane itself for 0, a
// bar across the lower edge for a positive one. For a later pane at y = 100 with a strip of 20 and
// a view of 96, the bars span 98 to 106 and 212 to 220.
TRect TDockViewManager::GetDockRect(Integer diff) const {
  const TCustomDockView* v = ActiveView();
  const Integer viewH = v != nullptr && v->Shown() ? v->height() : 0;
  const Integer l = x(), r = x() + width(), t = y();
  if (diff < 0) {
    const Integer top = t - (FFirst ? 4 : 2);
    return {l, top, r, top + 8};
  }
  if (diff == 0) return {l, t + (FFirst ? 0 : 4), r, t + height() + viewH};
  const Integer top = t + height() - 4 + viewH;
  return {l, top, r, top + 8};
}

Integer TDockViewManager::SetPaneTop(Integer top) {
  const TCustomDockView* v = ActiveView();
  const bool viewShown = v != nullptr && v->Shown();
  // In the last pane one part is set to fill the rest of the form: the view if it is shown,
  // otherwise the strip.
  FStripAlign = FLast && !viewShown ? alClient : alTop;
  FViewAlign = viewShown ? (FLast ? alClient : alTop) : alNone;
  return Realign(top);
}

// Until SetPaneTop sets them again, Realign moves nothing and returns top unchanged.
void TDockViewManager::ClearAlign() {
  FStripAlign = alNone;
  FViewAlign = alNone;
}

Integer TDockViewManager::Realign(Integer top) {
  const Integer w = FForm->ClientWidth(), clientH = FForm->ClientHeight();
  Integer bottom = top;
  if (FStripAlign != alNone) {
    setGeometry(0, top, w, height());
    bottom = top + height();
  }
  TCustomDockView* v = ActiveView();
  if (v != nullptr && FViewAlign != alNone) {
    // In the last pane the view gets what is left: client height 300 and bottom 120 give 180,
    // never less than 0.
    const Integer h = FViewAlign == alClient ? std::max(0, clientH - bottom) : v->height();
    v->setGeometry(0, bottom, w, h);
    // Reads the height back instead of adding h, because Qt holds the view to its size limits:
    // with 40 left and a minimum of 96, it is 96 high.
    bottom += v->height();
  }
  return bottom;
}

void TDockViewManager::LayoutTabs() {
  const std::size_t n = FTabs.size();
  std::vector<Integer> widths(n), lefts(n);
  // A plain bool array, since std::vector<bool> packs its values and cannot be viewed as a span of
  // bool.
  std::unique_ptr<bool[]> shown(new bool[n]);
  for (std::size_t i = 0; i < n; ++i) {
    widths[i] = FTabs[i]->GetTabWidth();
    shown[i] = FTabs[i]->Display();
    // The previous positions go into the layout, and its results are written back to the views
    // below.
    lefts[i] = FTabs[i]->FTabLeft;
  }
  LayoutOverlappingTabs(widths, std::span<const bool>(shown.get(), n), width(), 30, Integer(n),
                        lefts);
  for (std::size_t i = 0; i < n; ++i) FTabs[i]->FTabLeft = lefts[i];
}

void TDockViewManager::DrawTabs() {
  const Integer w = width(), h = height();
  // Both images must keep the widget's size, as mouse positions are used directly as pixels of
  // FTabHit.
  if (FImage.Width() != w || FImage.Height() != h) {
    FImage.SetSize(w, h);
    FTabHit.SetSize(w, h);
  }
  FImage.Clear();
  FTabHit.Clear();
  Integer frameTop = 0;
  if (!FFirst) {
    FImage.DrawRectangle({0, 1, w, 3}, 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendKeep);
    frameTop = kDockSplitterHeight;
  }
  FImage.DrawRectangle({0, frameTop, w, h}, 1, clBtnShadow32, clBtnHighlight32, BlendCopy,
                       BlendKeep);
  FImage.DrawRectangle({1, frameTop + 1, w - 1, h - 1}, 1, clWindowFrame32, BlendCopy, BlendKeep);
  // Without an active tab only the frame is drawn; everything below relies on a valid index.
  if (!IsValidIndex(FActiveIndex)) return;
  LayoutTabs();
  const Integer top = frameTop + 1;
  // Draws the tab and marks its index in FTabHit at the same place, so hits follow what is seen
  // where tabs overlap.
  const auto draw = [&](Integer i) {
    TCustomDockView* v = FTabs[i];
    DrawTabWithHit(FImage, FTabHit, v->GetTabImage(), v->FTabLeft, top, i);
  };
  // Tabs are drawn from both ends towards the active one, which comes last and lies on top. With
  // four tabs and 1 active the order is 0, 3, 2, 1.
  for (Integer i = 0; i < FActiveIndex; ++i) {
    if (FTabs[i]->Display()) draw(i);
  }
  for (Integer i = GetCount() - 1; i > FActiveIndex; --i) {
    if (FTabs[i]->Display()) draw(i);
  }
  draw(FActiveIndex);
  // The arrow looks disabled when the active view has no menu, whatever the hover state.
  const TGlyphState state = ActiveView()->PopupMenu() != nullptr ? FArrowState : gsDisabled;
  TMemoryGraphic& menu = AppearanceManager->GetMenuImage(state);
  // ArrowRect has to follow this position, or clicks and highlight miss the drawn arrow.
  FImage.BlendImage(w - 19, (h - frameTop - 15) / 2 + frameTop, menu.Width(), menu.Height(), menu,
                    0, 0, BlendByte, BlendKeep);
}

Integer TDockViewManager::TabIndexAt(QPoint pos) const {
  return HitIndexAt(FTabHit, pos.x(), pos.y());
}

TRect TDockViewManager::ArrowRect() const {
  const Integer x0 = width() - 19, y0 = (height() - 15) / 2 + (FFirst ? 0 : 2);
  return {x0, y0, x0 + 17, y0 + 15};
}

// Finds the view the splitter resizes: the nearest open one above, passing over panes that are
// collapsed or not displayed. The first pane gets nullptr.
TCustomDockView* TDockViewManager::GetPrevPaneView() const {
  for (Integer i = FForm->IndexOf(this) - 1; i >= 0; --i) {
    TCustomDockView* v = FForm->GetPane(i)->ActiveView();
    if (v != nullptr && v->Display() && !v->Collapsed()) return v;
  }
  return nullptr;
}

void TDockViewManager::paintEvent(QPaintEvent*) {
  if (!isVisible()) return;
  if (FImage.Width() != width() || FImage.Height() != height()) DrawTabs();
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TDockViewManager::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  DrawTabs();
}

void TDockViewManager::setArrowState(TGlyphState state) {
  // Mouse moves call this constantly; the strip is redrawn only on a real change.
  if (state == FArrowState) return;
  FArrowState = state;
  DrawTabs();
  update();
}

static bool inRect(const TRect& r, QPoint p) {
  return p.x() >= r.x0 && p.x() < r.x1 && p.y() >= r.y0 && p.y() < r.y1;
}

// Needs an active view with a menu, which mousePressEvent checks.
void TDockViewManager::popupMenu() {
  QMenu* menu = ActiveView()->PopupMenu();
  setArrowState(gsActive);
  // exec runs its own event loop, in which this pane may be freed; the guarded pointer shows that
  // before a member is used.
  const QPointer<TDockViewManager> self(this);
  menu->exec(mapToGlobal(QPoint(ArrowRect().x0, height())));
  if (self == nullptr) return;
  // The pointer may have moved while the menu was open, so the highlight is taken from where it is
  // now.
  setArrowState(inRect(ArrowRect(), mapFromGlobal(QCursor::pos())) ? gsActive : gsNone);
}

void TDockViewManager::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this)) return;
  const QPoint pos = event->position().toPoint();
  FLButtonDownPos = pos;
  const TCustomDockView* active = ActiveView();
  // The arrow is tested before the tabs and returns without setting FDragPart, so pressing it
  // starts no drag.
  if (inRect(ArrowRect(), pos) && active != nullptr && active->PopupMenu() != nullptr) {
    popupMenu();
    return;
  }
  if (FFirst || pos.y() >= kDockSplitterHeight) {
    const Integer i = TabIndexAt(pos);
    if (!IsValidIndex(i)) return;
    FDragPart = dtspTab;
    // Activating a tab uncollapses its view. Skipping this for the active tab leaves a collapsed
    // pane collapsed, so that a double click can toggle it.
    if (i != FActiveIndex) SetActiveIndex(i);
  } else {
    FDragPart = dtspSplitter;
  }
}

void TDockViewManager::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint pos = event->position().toPoint();
  const QPoint screen = event->globalPosition().toPoint();
  // A running drag takes all moves; hover and splitter handling wait until it ends.
  if (FDrag != nullptr) {
    FDrag->Move(screen);
    return;
  }
  if (!BeginGraphicHover(this)) return;
  if (FDragPart == dtspTab) {
    // A press turns into a drag only beyond half the strip's height: on a strip of 20, after more
    // than 10 pixels either way.
    const Integer half = height() / 2;
    if (std::abs(pos.x() - FLButtonDownPos.x()) > half ||
        std::abs(pos.y() - FLButtonDownPos.y()) > half) {
      TCustomDockView* view = ActiveView();
      if (view == nullptr) return;
      // The pointer keeps its place on the strip of a form holding only the view.
      FDrag = std::make_unique<TDockDrag>(
          view,
          QPoint(FLButtonDownPos.x(), FLButtonDownPos.y() + TDockFloatForm::kCaptionHeight +
                                          (FFirst ? 0 : kDockFirstStripHeight - kDockStripHeight)));
      // The grabs bring moves and the release here even outside the strip, and the Escape key to
      // keyPressEvent.
      grabMouse();
      grabKeyboard();
      FDrag->Move(screen);
      return;
    }
  } else if (FDragPart == dtspSplitter) {
    if (TCustomDockView* v = GetPrevPaneView(); v != nullptr) {
      // Alignment is dropped so the new height stands until AlignPanes places the panes again.
      FForm->ClearAligns();
      // The position is relative to the strip, which moves along. Pressed at 1 and moved to 6, the
      // view grows by 5; the strip follows and the pointer is at 1 again, so growth does not add
      // up twice.
      v->resize(v->width(), v->height() + pos.y() - FLButtonDownPos.y());
    }
    FForm->AlignPanes(true);
    FForm->repaint();
  }
  setArrowState(inRect(ArrowRect(), pos) ? gsActive : gsNone);
}

void TDockViewManager::endDrag() {
  releaseKeyboard();
  releaseMouse();
  FDrag.reset();
}

void TDockViewManager::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  FDragPart = dtspNone;
  if (FDrag == nullptr) return;
  // The drop may free this pane and its form (later, from the event loop): nothing of them
  // is used after it but the drag object this pane still holds.
  FDrag->Drop(event->globalPosition().toPoint());
  endDrag();
}

// The base handler is not called, as Qt's default treats a double click as another press, which
// would set FDragPart.
void TDockViewManager::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this)) return;
  if (TabIndexAt(event->position().toPoint()) >= 0) SetCollapsed(!GetCollapsed());
}

void TDockViewManager::keyPressEvent(QKeyEvent* event) {
  if (FDrag != nullptr && event->key() == Qt::Key_Escape) {
    FDrag->Cancel();
    endDrag();
    // The button may still be down; with dtspTab left set, the next move would start a new drag.
    FDragPart = dtspNone;
    return;
  }
  QWidget::keyPressEvent(event);
}

void TDockViewManager::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (!BeginControlHover(this)) return;
  setArrowState(inRect(ArrowRect(), event->position().toPoint()) ? gsActive : gsNone);
}

void TDockViewManager::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Takes the highlight off when the pointer leaves, as no further move event would do it.
  if (CanControlHover(this)) setArrowState(gsNone);
}

}  // namespace vg::ui
