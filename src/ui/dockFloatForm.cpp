/*
 * Stacks panes below a caption and keeps the window's size and the panes' positions in step.
 * Adding or removing a pane ends in AlignPanes: ClearAligns drops the old layout, then SetAligns
 * sets limits, height and positions. While FAligned is false, a resize fits the client area but
 * leaves the panes where they are. When the last pane goes, the form asks its manager to remove
 * it. Caption events move the window or collapse the panes, and the docking queries turn a point
 * into a pane index and a rectangle.
 */
#include "ui/dockFloatForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include "ui/dockFloatManager.h"
#include "ui/dockView.h"
#include "ui/dockViewManager.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// Top-level windows cannot be placed by the program there: the window system moves them.
bool windowsPlacedBySystem() { return QGuiApplication::platformName().startsWith("wayland"); }

}  // namespace

TDockFloatForm::TDockFloatForm(QWidget* parent)
    : TBaseForm(parent, Qt::Tool | Qt::FramelessWindowHint), FClient(new QWidget(this)) {
  // Closing must not free the form, because its manager does that in RemoveForm or in its own
  // destructor.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(kDockStripWidth, kCaptionHeight + kDockFirstStripHeight);
  FClient->setGeometry(0, kCaptionHeight, width(), ClientHeight());
}

TDockFloatForm::~TDockFloatForm() {
  // The panes first: each lets its views forget it before they go with the client area.
  const std::vector<TDockViewManager*> panes = std::move(FPanes);
  // The list is empty before the first delete, so a call back into the form from a dying pane
  // finds no panes.
  FPanes.clear();
  for (TDockViewManager* pane : panes) delete pane;
}

void TDockFloatForm::SetClientHeight(Integer h) {
  resize(width(), kCaptionHeight + std::max(0, h));
  FClient->setGeometry(0, kCaptionHeight, width(), ClientHeight());
}

Integer TDockFloatForm::IndexOf(const TDockViewManager* pane) const {
  const auto it = std::find(FPanes.begin(), FPanes.end(), pane);
  return it == FPanes.end() ? -1 : Integer(it - FPanes.begin());
}

Integer TDockFloatForm::IndexOf(const TCustomDockView* view) const {
  for (Integer i = 0; i < GetCount(); ++i) {
    if (FPanes[i]->IndexOf(view) >= 0) return i;
  }
  return -1;
}

TDockViewManager* TDockFloatForm::InsertPane(Integer index) {
  auto* pane = new TDockViewManager(this);
  if (!IsValidIndex(index)) index = GetCount();
  FPanes.insert(FPanes.begin() + index, pane);
  pane->show();
  AlignPanes(false);
  return pane;
}

void TDockFloatForm::RemovePane(TDockViewManager* pane) {
  const Integer index = IndexOf(pane);
  if (index < 0) return;
  FPanes.erase(FPanes.begin() + index);
  pane->hide();
  // Deletion is deferred because this may run inside a call on the pane, which would otherwise
  // return into a dead object. The pane has already left FPanes, so the alignment below covers
  // only the others.
  pane->deleteLater();
  if (!FPanes.empty()) {
    AlignPanes(true);
  } else if (FManager != nullptr) {
    FManager->RemoveForm(this);
  }
}

TCustomDockView* TDockFloatForm::DockView(Integer index, TCustomDockView* view) {
  TDockViewManager* pane = IsValidIndex(index) ? FPanes[index] : AddPane();
  pane->AddTab(view);
  return view;
}

TCustomDockView* TDockFloatForm::UnDockView(TCustomDockView* view) {
  const Integer index = IndexOf(view);
  if (index < 0) return nullptr;
  // Also sets FAligned to false, so a resize during the removal does not realign the panes.
  ClearAligns();
  FPanes[index]->RemoveTab(view);
  return view;
}

Integer TDockFloatForm::PointToIndex(QPoint pos) const {
  Integer top = 0;
  for (Integer i = 0; i < GetCount(); ++i) {
    const TDockViewManager* pane = FPanes[i];
    const TCustomDockView* v = pane->ActiveView();
    // The active view's height is added to the pane's own: a pane 20 high with a view 100 high
    // covers y 0 to 119. A negative y gives the first pane.
    top += pane->height() + (v != nullptr ? v->height() : 0);
    if (pos.y() < top) return i;
  }
  return -1;
}

Integer TDockFloatForm::CalcClientHeight() const {
  Integer h = 0;
  for (const TDockViewManager* pane : FPanes) h += pane->GetPaneHeight();
  return h;
}

// Renews the first and last marks too, since an insertion or removal can shift them; a single pane
// gets both.
void TDockFloatForm::ClearAligns() {
  FAligned = false;
  for (Integer i = GetCount() - 1; i >= 0; --i) {
    FPanes[i]->ClearAlign();
    FPanes[i]->SetFirst(i == 0);
    FPanes[i]->SetLast(i == GetCount() - 1);
  }
}

// The limits are updated before the resize, because the window's old minimum or maximum would
// clamp the new height. Each SetPaneTop returns the top for the next pane. FAligned turns true
// last, so after ClearAligns the resizes made here do not realign panes that are only half placed.
Integer TDockFloatForm::SetAligns(bool adjust) {
  const Integer h = CalcClientHeight();
  UpdateSizeLimits();
  if (adjust) SetClientHeight(h);
  Integer top = 0;
  for (TDockViewManager* pane : FPanes) top = pane->SetPaneTop(top);
  if (adjust) SetClientHeight(h);
  FAligned = true;
  return top;
}

void TDockFloatForm::placePanes() {
  if (!FAligned) return;
  Integer top = 0;
  for (TDockViewManager* pane : FPanes) top = pane->Realign(top);
}

void TDockFloatForm::ShowMM() {
  // Taken before show, since showing may let the window system choose other bounds.
  const QRect r = geometry();
  show();
  setGeometry(r);
}

void TDockFloatForm::ShowPane(TDockViewManager* pane, Integer index) {
  if (IndexOf(pane) < 0) return;
  ClearAligns();
  pane->show();
  pane->SetActiveIndex(index);
  ShowMM();
}

// One expanded pane makes this false, so a double click on a mixed stack collapses all of it.
// Without panes it is true, as all_of is for an empty range, which is why SetCollapsed tests for
// that case itself.
bool TDockFloatForm::GetCollapsed() const {
  return std::all_of(FPanes.begin(), FPanes.end(),
                     [](const TDockViewManager* p) { return p->GetCollapsed(); });
}

void TDockFloatForm::SetCollapsed(bool value) {
  if (value == GetCollapsed() || !FDockSite || FPanes.empty()) return;
  ClearAligns();
  for (TDockViewManager* pane : FPanes) {
    for (Integer i = 0; i < pane->GetCount(); ++i) pane->GetTab(i)->SetCollapsed(value);
  }
  SetAligns(true);
}

void TDockFloatForm::HideForMinimize(bool alreadyMinimized) {
  // A repeated minimize finds the form already hidden; storing that would overwrite a remembered
  // true, and the restore would not show the form.
  if (!alreadyMinimized || isVisible()) FRestoreVisible = isVisible();
  hide();
}

void TDockFloatForm::RestoreFromMinimize() {
  if (FRestoreVisible) ShowMM();
}

// Walks down the stack with y made relative to each pane in turn. With two panes 100 and 80 high,
// y 10 gives 2 (insert before pane 0), y 50 gives 0 (dock as a tab), y 84 to 131 gives 3 (insert
// before pane 1), y 140 gives 1, and y 170 lies in the last 16 pixels and gives -1 (append).
Integer TDockFloatForm::CalcDockRect(TRect& dockRect, QPoint pos) const {
  const Integer count = GetCount();
  if (count == 0) return -1;
  Integer result = -1;
  Integer y = pos.y();
  for (Integer i = 0; i < count; ++i) {
    if (y < 16 || (i > 0 && y < 32)) {
      result = i + count;
      break;
    }
    const Integer h = FPanes[i]->GetPaneHeight();
    if (y < h - 16) {
      result = i;
      break;
    }
    y -= h;
  }
  TRect r;
  // The argument of GetDockRect selects the place: 0 for the pane itself, -1 for before it and 1
  // for after the last one.
  if (IsValidIndex(result)) {
    r = FPanes[result]->GetDockRect(0);
  } else if (result >= count) {
    r = FPanes[result - count]->GetDockRect(-1);
  } else {
    r = FPanes[count - 1]->GetDockRect(1);
  }
  const QPoint o = FClient->mapToGlobal(QPoint(0, 0));
  dockRect = {r.x0 + o.x(), r.y0 + o.y(), r.x1 + o.x(), r.y1 + o.y()};
  return result;
}

bool TDockFloatForm::DockOver(TCustomDockView* view, QPoint screen, TRect& dockRect) const {
  // The frame includes the caption, so a point there maps to a negative client y, which
  // CalcDockRect takes as an insertion before the first pane.
  if (view == nullptr || !FDockSite || !frameGeometry().contains(screen)) return false;
  if (view->DockViewManager() == nullptr) return false;
  CalcDockRect(dockRect, FClient->mapFromGlobal(screen));
  return true;
}

void TDockFloatForm::UpdateSizeLimits() {
  if (FPanes.empty()) return;
  Integer minW = 0, maxW = 0, minH = 0, maxH = 0;
  for (const TDockViewManager* pane : FPanes) {
    minW = std::max(minW, pane->GetMinPaneWidth());
    maxW = std::max(maxW, pane->GetMaxPaneWidth());
  }
  const TDockViewManager* last = FPanes.back();
  Integer others = 0;
  for (const TDockViewManager* pane : FPanes) {
    if (pane != last) others += pane->GetPaneHeight();
  }
  // The other panes count with their present heights, since only the last one gives way: 100 for
  // the others and a minimum of 50 make 150, and with the caption the window gets 164.
  minH = last->GetMinPaneHeight() + others;
  const Integer lastMax = last->GetMaxPaneHeight();
  // A maximum of 0 stands for no limit; adding the other heights to it would turn it into a real
  // one.
  maxH = lastMax > 0 ? lastMax + others : 0;
  setMinimumSize(minW > 0 ? minW : 0, minH > 0 ? minH + kCaptionHeight : 0);
  setMaximumSize(maxW > 0 ? maxW : QWIDGETSIZE_MAX,
                 maxH > 0 ? maxH + kCaptionHeight : QWIDGETSIZE_MAX);
}

TRect TDockFloatForm::MovingRect(QPoint cursor) const {
  const QPoint tl = cursor - FMovingPosition;
  TRect r{tl.x(), tl.y(), tl.x() + width(), tl.y() + height()};
  // Passing true leaves this form out of the snap targets, or it would snap to its own edges.
  if (FManager != nullptr) FManager->SnapFloatRect(r, this, true);
  return r;
}

void TDockFloatForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TColor32 c = isActiveWindow() ? clActiveCaption32 : clInactiveCaption32;
  const TColor32 t = isActiveWindow() ? clCaptionText32 : clInactiveCaptionText32;
  p.fillRect(0, 0, width(), kCaptionHeight, QColor(c.r, c.g, c.b));
  QFont f = font();
  f.setPixelSize(kCaptionHeight - 4);
  p.setFont(f);
  p.setPen(QColor(t.r, t.g, t.b));
  p.drawText(QRect(4, 0, width() - 8, kCaptionHeight), Qt::AlignVCenter | Qt::AlignLeft,
             windowTitle());
}

void TDockFloatForm::resizeEvent(QResizeEvent* event) {
  TBaseForm::resizeEvent(event);
  FClient->setGeometry(0, kCaptionHeight, width(), ClientHeight());
  placePanes();
}

void TDockFloatForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || event->position().y() >= kCaptionHeight) {
    TBaseForm::mousePressEvent(event);
    return;
  }
  if (windowsPlacedBySystem() && windowHandle() != nullptr) {
    // FMoving is not set on this path, so the system's move goes without the snapping of
    // MovingRect.
    windowHandle()->startSystemMove();
    return;
  }
  FMoving = true;
  // The pointer's offset within the window, which MovingRect subtracts again from each new cursor
  // position.
  FMovingPosition = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TDockFloatForm::mouseMoveEvent(QMouseEvent* event) {
  if (!FMoving) {
    TBaseForm::mouseMoveEvent(event);
    return;
  }
  const TRect r = MovingRect(event->globalPosition().toPoint());
  move(r.x0, r.y0);
}

void TDockFloatForm::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FMoving = false;
  TBaseForm::mouseReleaseEvent(event);
}

void TDockFloatForm::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kCaptionHeight) {
    FMoving = false;
    SetCollapsed(!GetCollapsed());
    return;
  }
  TBaseForm::mouseDoubleClickEvent(event);
}

void TDockFloatForm::wheelEvent(QWheelEvent* event) {
  // Ignored at the start, so that the returns which find no taker leave the event unaccepted.
  event->ignore();
  if (FManager == nullptr) return;
  if (FManager->Performs(event)) {
    event->accept();
    return;
  }
  // The document window under the pointer takes it, though this window has the focus.
  QWidget* child = FManager->ActiveMDIChild();
  const QPoint screen = event->globalPosition().toPoint();
  QWidget* under = QApplication::widgetAt(screen);
  if (child == nullptr || under == nullptr || (under != child && !child->isAncestorOf(under)))
    return;
  // The local position is recomputed for the receiver while the global one stays. sendEvent
  // delivers before it returns, so a copy on the stack is enough and its accepted state can be
  // handed back to the original.
  QWheelEvent copy(under->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                   event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                   event->phase(), event->inverted(), event->source());
  QCoreApplication::sendEvent(under, &copy);
  event->setAccepted(copy.isAccepted());
}

}  // namespace vg::ui
