/*
 * Keeps a panel's tab images and its display and collapse flags, and turns them into widget
 * visibility. Requests to show or hide go from SetDisplay to the pane, which picks the active tab
 * and calls back through SetTabState. DoEndDock moves the view between panes when a drag ends.
 * FManager links the view to its pane and is null while it is detached, so most paths test it
 * first.
 */
#include "ui/dockView.h"

#include <QMenu>

#include "platform/displaySurface.h"
#include "ui/dockFloatForm.h"
#include "ui/dockFloatManager.h"
#include "ui/dockViewManager.h"
#include "ui/theme.h"

namespace vg::ui {

// Integer arithmetic, fraction dropped: 96 gives 210, 144 gives 315 and 120 gives 262.
Integer DockViewDefaultWidth(Integer screenDpi) { return screenDpi * 210 / 96; }

TCustomDockView::TCustomDockView(QWidget* parent) : QWidget(parent) {
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  const Integer w = DockViewDefaultWidth();
  resize(w, kDockViewDefaultHeight);
  setMinimumSize(w, kDockViewDefaultHeight);
  // These sizes last only until SetCaption at the end of the constructor measures the text and
  // resizes both images.
  FImage[tsDeactive].SetColor(clTransparent32);
  FImage[tsDeactive].SetSize(18, 18);
  FImage[tsDeactive].Clear();
  FImage[tsActive].SetColor(clTransparent32);
  FImage[tsActive].SetSize(1, 1);
  FImage[tsActive].Clear();
  SetCaption(QStringLiteral("CustomDockView"));
}

TCustomDockView::~TCustomDockView() {
  // A pane that is destroyed first has already cleared FManager through ForgetManager, so this
  // never calls into a freed pane.
  if (FManager != nullptr) FManager->RemoveTab(this);
}

void TCustomDockView::redrawStrip() {
  if (FManager == nullptr) return;
  FManager->DrawTabs();
  FManager->update();
}

void TCustomDockView::SetCaption(const QString& value) {
  if (value == FCaption) return;
  FCaption = value;
  TRect r{0, 0, 1, 1};
  // This call only measures: r receives the text size, which both images then take so the tab
  // keeps its width when its state changes.
  FImage[tsDeactive].DrawTabImage(value, r, platform::kDtCalcRect, false);
  for (int s = tsDeactive; s <= tsActive; ++s) {
    FImage[s].SetSize(r.x1, r.y1);
    FImage[s].Clear();
    TRect d{0, 0, r.x1, r.y1};
    FImage[s].DrawTabImage(value, d, platform::kDtSingleLine | platform::kDtVCenter, s == tsActive);
  }
  redrawStrip();
}

QMenu* TCustomDockView::PopupMenu() const { return FPopupMenu; }

void TCustomDockView::SetPopupMenu(QMenu* menu) {
  if (menu == FPopupMenu) return;
  FPopupMenu = menu;
  redrawStrip();
}

// There is no early return for an unchanged state: SetActiveIndex hides all views first and relies
// on this call to show the active one again.
void TCustomDockView::SetTabState(TTabState value) {
  FTabState = value;
  if (value == tsDeactive) {
    hide();
    return;
  }
  if (FManager != nullptr) FManager->show();
  SetCollapsed(false);
  // Needed even after SetCollapsed, which returns early when the view was not collapsed.
  setVisible(FDisplay && !FCollapsed);
}

void TCustomDockView::SetCollapsed(bool value) {
  if (value == FCollapsed) return;
  FCollapsed = value;
  // A view on an inactive tab only records the flag; it must stay hidden.
  if (FTabState == tsDeactive) return;
  setVisible(FDisplay && !FCollapsed);
}

void TCustomDockView::SetDisplay(bool value) {
  // Set before the pane is called, because HideView counts the views still marked displayed.
  FDisplay = value;
  if (FManager == nullptr) return;
  if (value) {
    FManager->ShowView(this);
  } else {
    // The pane may hide its form or collapse; the view stays marked displayed then.
    TDockViewManager* pane = FManager;
    pane->HideView(this);
    // For a sole view the pane has no other tab to activate, so the flag goes back to true. The
    // first test covers a view that left the pane during the call.
    if (FManager == pane && !pane->IsActiveDisplayed()) FDisplay = true;
  }
}

TDockViewDisplayState TCustomDockView::GetDisplayState() const {
  const TDockFloatForm* form = DockFloatForm();
  if (form == nullptr || !form->isVisible()) return ddsParentHide;
  // Tested before Shown(): collapsing marks all views of a pane, so an inactive tab there reports
  // collapsed too.
  if (FCollapsed) return ddsCollapsed;
  if (Shown()) return ddsDisplay;
  return ddsNotActive;
}

TDockFloatForm* TCustomDockView::DockFloatForm() const {
  return FManager != nullptr ? FManager->DockFloatForm() : nullptr;
}

TDockFloatManager* TCustomDockView::DockFloatManager() const {
  const TDockFloatForm* form = DockFloatForm();
  return form != nullptr ? form->DockFloatManager() : nullptr;
}

QWidget* TCustomDockView::ActiveMDIChild() const {
  const TDockFloatManager* m = DockFloatManager();
  return m != nullptr ? m->ActiveMDIChild() : nullptr;
}

// Sets only the view's side of the link; InsertTab and RemoveTab keep the pane's list in step. Qt
// hides a widget when its parent changes, so the caller has to show it again. A detached view has
// no parent and is not freed with the form.
void TCustomDockView::SetManager(TDockViewManager* pane) {
  FManager = pane;
  if (pane != nullptr) {
    setParent(pane->DockFloatForm()->Client());
  } else {
    setParent(nullptr);
  }
}

TRect TCustomDockView::GetFloatRect() const {
  // A view of 210 by 96 gives right 210 and bottom 114.
  return {0, -TDockFloatForm::kCaptionHeight, width(), height() + 18};
}

void TCustomDockView::DragCanceled() {
  if (FManager != nullptr) FManager->SetDragPart(dtspNone);
}

bool TCustomDockView::MouseWheel(QWheelEvent*) { return false; }

void TCustomDockView::DoEndDock(TDockFloatForm* target, QPoint pos) {
  if (target == nullptr || !target->DockSite()) return;
  if (FManager != nullptr) FManager->SetDragPart(dtspNone);
  TDockFloatForm* own = DockFloatForm();
  // The only view of the form's only pane is already where it would land, so it is just
  // uncollapsed.
  if (target == own && own->GetCount() == 1 && FManager->GetCount() == 1) {
    FManager->SetCollapsed(false);
    return;
  }
  TRect rect;
  const Integer index = target->CalcDockRect(rect, pos);
  TDockViewManager* pane = target->GetPane(index);
  // The index has no pane, so a new one is made; with 3 panes, index 4 passes 1 to InsertPane.
  if (pane == nullptr) pane = target->InsertPane(index - target->GetCount());
  if (pane == FManager) {
    pane->SetCollapsed(false);
    return;
  }
  if (own != nullptr) own->UnDockView(this);
  // The pane's index is looked up only now, as undocking can change the form's list of panes.
  target->DockView(target->IndexOf(pane), this);
  target->ShowMM();
}

void TCustomDockView::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  DoPaint();
}

void TCustomDockView::DoPaint() {
  if (FOnPaint) FOnPaint(this);
}

}  // namespace vg::ui
