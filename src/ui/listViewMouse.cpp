// The list view's mouse: presses with their modifier commands, double clicks, hover and hints,
// dragging within a list and between two lists of one kind, auto-scroll during a drag, the name
// editor's keys, and the popup the drop button opens.
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <typeinfo>

#include "platform/warning.h"
#include "ui/baseForms.h"
#include "ui/listView.h"
#include "ui/theme.h"
#include "ui/uiClock.h"

namespace vg::ui {
namespace {

// The hint of an item: short part, a bar, long part; the name goes into both.
const char* const kItemHint = "%s|クリック: [ %s ] を選択";
const char* const kUndefinedName = "未定義";
const char* const kOperationFailed = "操作に失敗しました";

// Rounds down rather than towards zero: x = -0.5 becomes -1, so a point just left of the control
// does not land in pixel column 0.
TPoint pointOf(const QPointF& p) {
  return {Integer(std::floor(p.x())), Integer(std::floor(p.y()))};
}

// Compares the dynamic types exactly, so a list and a list of a class derived from it count as
// different kinds. DragOver and DragDrop both rely on this before they touch the other list's
// items.
bool sameKind(const TkXListView& a, const TkXListView& b) { return typeid(a) == typeid(b); }

// Every action of the drag cursor table shows the default cursor.
constexpr std::array<bool, 5> kDragCursorIsDefault = {true, true, true, true, true};

}  // namespace

// --- presses

void TkXListView::mousePressEvent(QMouseEvent* event) {
  // A press is settled by area first and by modifier keys second. Only areas that pass the early
  // returns store the press position and index, which the later move, double click and drag
  // handlers read.
  const bool left = event->button() == Qt::LeftButton;
  const bool right = event->button() == Qt::RightButton;
  if ((!left && !right) || FIgnoreMouseEvent || !CanGraphicHover(this)) {
    QWidget::mousePressEvent(event);
    return;
  }
  // A left press disarms any earlier drag; FDown is set again only further down, for a press
  // without modifiers on a valid item.
  if (left) FDown = false;
  const TPoint pt = pointOf(event->position());
  const Qt::KeyboardModifiers keys = event->modifiers();
  UpdateDragCursor(keys, pt.x, pt.y);
  const Integer area = GetAreaType(pt.x, pt.y);
  if (area >= 4) {
    // The frame, the scroll bar and outside: the press goes on to whoever is below.
    event->ignore();
    return;
  }
  event->accept();
  if (area == 1) {
    SetChecked(!FChecked);
    DrawItems(false);
    return;
  }
  // If no popup form can be made, the press falls through and is handled like one on the items.
  if (area == 2 && CreatePopupForm() && FPopupForm != nullptr) {
    FPopupForm->SetOnPopupOpen([this](TPopupBaseForm* sender) { InitPopupForm(sender); });
    FPopupForm->SetOnPopupClose([this](TPopupBaseForm* sender) { PopupFormClose(sender); });
    const QPoint at = mapToGlobal(QPoint(0, height()));
    const QPoint tl = mapToGlobal(QPoint(0, 0));
    // The control's own rectangle in screen coordinates, the same system as the popup position
    // passed beside it.
    const TRect exclude{tl.x(), tl.y(), tl.x() + width(), tl.y() + height()};
    FPopupForm->ShowPopUp(at.x(), at.y(), &exclude);
    return;
  }
  FLastPos = pt;
  // FLastIndex outlives the press: it is the item that a drag from this list moves or copies, and
  // the one a double click must hit again.
  FLastIndex = GetIndexAt(pt.x, pt.y);
  FStates += lvsNeedUpdate;
  if (area == 3) {
    // The item count is the index one past the last item, so the new item goes to the end. A list
    // without lvcAppend skips PutItem and therefore shows no warning either.
    if (FSupportCommand.Contains(lvcAppend) && !PutItem(GetItemCount(), true)) {
      showWarning(QString::fromUtf8(kOperationFailed).toStdU16String());
    }
    return;
  }
  // A press on the drop button without popup and without selection.
  if (!IsValidIndex(FLastIndex)) return;
  const bool ctrl = keys.testFlag(Qt::ControlModifier), shift = keys.testFlag(Qt::ShiftModifier);
  const bool alt = keys.testFlag(Qt::AltModifier);
  // Both keys together must be tested first, otherwise Ctrl+Shift would run into the Ctrl branch
  // and delete the item instead of duplicating it.
  if (ctrl && shift) {
    if (FSupportCommand.Contains(lvcInsert)) DuplicateItem(FLastIndex, true);
  } else if (ctrl) {
    if (FSupportCommand.Contains(lvcDelete)) DeleteItem(FLastIndex, true);
  } else if (shift) {
    if (FSupportCommand.Contains(lvcReplace)) PutItem(FLastIndex, true);
  } else if (!alt) {
    // A right press selects as well, but only the left button arms a drag. With Alt held nothing
    // is selected or armed, and the list is merely redrawn.
    if (left) FDown = true;
    SelectItem(FLastIndex, true);
    // The name rectangle is in item-image coordinates.
    if (IsValidIndex(FLastIndex) && !GetItemType(FLastIndex).Contains(lviFixedName) &&
        contains(GetItemNameRect(FLastIndex), pt.x - FInnerRect.x0, pt.y - FInnerRect.y0)) {
      EditItemName(FLastIndex);
    }
  }
  DrawItems(false);
}

// Each left release ends here, with or without a drag before it. While a drag runs the release
// does not arrive, so startDrag calls endDrag itself.
void TkXListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || FIgnoreMouseEvent) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  endDrag();
  event->accept();
}

void TkXListView::endDrag() {
  // FDragging has to be read before SetDragging clears it. The item image is marked stale only
  // after a real drag, so that DrawItems renders it without the drag's marks.
  if (FDragging) FStates += lvsNeedUpdate;
  SetDragging(false);
  FScrollTimer->SetEnabled(false);
  FDown = false;
  DrawItems(false);
}

void TkXListView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is no press of its own.
  if (event->button() != Qt::LeftButton || FIgnoreMouseEvent) {
    event->ignore();
    return;
  }
  event->accept();
  if (!FSupportCommand.Contains(lvcEditDialog)) return;
  const TPoint pt = pointOf(event->position());
  const Qt::KeyboardModifiers keys = event->modifiers();
  if (GetAreaType(pt.x, pt.y) != 0 || keys.testFlag(Qt::ControlModifier) ||
      keys.testFlag(Qt::ShiftModifier)) {
    return;
  }
  const Integer index = GetIndexAt(pt.x, pt.y);
  // Both clicks must hit the same item: the index is compared with the one stored by the first
  // press.
  if (index != FLastIndex || !IsValidIndex(index)) return;
  if (!GetItemType(index).Contains(lviFixedValue)) EditItemValue(index);
}

// --- moves, hover and hints

void TkXListView::mouseMoveEvent(QMouseEvent* event) {
  if (FIgnoreMouseEvent) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  if (!BeginGraphicHover(this)) return;
  const TPoint pt = pointOf(event->position());
  const Qt::KeyboardModifiers keys = event->modifiers();
  if (FSupportCommand.Contains(lvcDrag)) {
    const bool plain = !keys.testFlag(Qt::ControlModifier) && !keys.testFlag(Qt::ShiftModifier) &&
                       !keys.testFlag(Qt::AltModifier);
    const Integer area = GetAreaType(pt.x, pt.y);
    // The lower bound of 1 keeps the cell divisions below from dividing by zero. With cells 20
    // wide, a press at x = 18 and a move to x = 21 go from cell 0 to cell 1 and start a drag,
    // while a move from 2 to 19 stays in cell 0 and does not.
    const Integer w = std::max(GetItemWidth(), 1), h = std::max(GetItemHeight(), 1);
    // The drag starts once the pointer is in another cell than the press.
    if (event->buttons().testFlag(Qt::LeftButton) && FDown && plain && (area == 0 || area == 3) &&
        (pt.x / w != FLastPos.x / w || pt.y / h != FLastPos.y / h)) {
      // Set before startDrag so that hints are already off and the scroll timer already runs when
      // the drag begins.
      SetDragging(true);
      startDrag();
      return;
    }
    UpdateItemHint(pt.x, pt.y);
    UpdateDragCursor(keys, pt.x, pt.y);
  } else {
    UpdateItemHint(pt.x, pt.y);
  }
  UpdateArrowStates(pt.x, pt.y);
  UpdateCheckState(pt.x, pt.y);
}

void TkXListView::wheelEvent(QWheelEvent* event) {
  const QPoint d = event->angleDelta();
  const QPoint g = event->globalPosition().toPoint();
  // A purely horizontal turn, or one that Scroll does not use, is ignored so that the parent
  // widget can have it.
  if (d.y() != 0 && Scroll(event->modifiers(), d.y(), {g.x(), g.y()})) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TkXListView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (FIgnoreMouseEvent || !BeginControlHover(this)) return;
  // Entering updates the arrows and the check box at once, without waiting for the first move.
  const TPoint p = GetCursorPosInControl(this);
  UpdateArrowStates(p.x, p.y);
  UpdateCheckState(p.x, p.y);
}

void TkXListView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (FIgnoreMouseEvent || !CanControlHover(this)) return;
  // The image is marked stale only if one of the three glyphs was actually lit.
  for (TGlyphState* s : {&FLeftArrowState, &FRightArrowState, &FCheckState}) {
    if (*s != gsNone) {
      *s = gsNone;
      FStates += lvsNeedUpdate;
    }
  }
  DrawItems(false);
}

bool TkXListView::event(QEvent* event) {
  // Hints are shown only while no drag is under way.
  if (event->type() == QEvent::ToolTip && !FShowHint) {
    event->ignore();
    // Returning true keeps QWidget's own handler from showing the tool tip.
    return true;
  }
  return QWidget::event(event);
}

// Keeps three things in step: the drag flag, the hints, which are its opposite, and the scroll
// timer. Setting true again during a drag also restarts the timer after ScrollTimerTimer has
// switched it off.
void TkXListView::SetDragging(bool Value) {
  FDragging = Value;
  FShowHint = !Value;
  FScrollTimer->SetEnabled(Value);
}

void TkXListView::UpdateItemHint(Integer X, Integer Y) {
  const Integer index = GetIndexAt(X, Y);
  if (!IsValidIndex(index)) {
    // Emptying FHint makes the next visit to the same item build the hint again; otherwise the
    // index test below would return with both tips still blank.
    FHint.clear();
    setToolTip({});
    setStatusTip({});
    return;
  }
  if (index == FHintIndex && !FHint.isEmpty()) return;
  FHintIndex = index;
  QToolTip::hideText();
  QString name = GetItemName(index);
  if (name.isEmpty()) name = QStringLiteral("(") + QString::fromUtf8(kUndefinedName) + ")";
  // Both placeholders take the name; a name is never read as a pattern.
  const QStringList parts = QString::fromUtf8(kItemHint).split(QStringLiteral("%s"));
  FHint = parts.value(0) + name + parts.value(1) + name + parts.value(2);
  // The search starts behind the first name, so a bar within the name does not split the hint. For
  // the name "A|B" it starts at position 3 and finds the bar after the name, which leaves "A|B"
  // whole as the tool tip.
  const qsizetype bar = FHint.indexOf(QLatin1Char('|'), parts.value(0).size() + name.size());
  setToolTip(FHint.left(bar));
  setStatusTip(FHint.mid(bar + 1));
}

// Lights the left arrow over the first displayed item and the right one over the last; with a
// single displayed item both light up together. It runs on mouse moves, so it redraws only when a
// state has changed.
void TkXListView::UpdateArrowStates(Integer X, Integer Y) {
  if (!IsDropLayout()) return;
  const Integer index = GetIndexAtDrop(X, Y);
  const TGlyphState left = index == FDisplayFirst ? gsActive : gsNone;
  const TGlyphState right = index == GetDisplayLast() ? gsActive : gsNone;
  if (left == FLeftArrowState && right == FRightArrowState) return;
  FLeftArrowState = left;
  FRightArrowState = right;
  FStates += lvsNeedUpdate;
  DrawItems(false);
}

void TkXListView::UpdateCheckState(Integer X, Integer Y) {
  if (FType != lvCheckDrop) return;
  const TGlyphState s = contains(FCheckRect, X, Y) ? gsActive : gsNone;
  if (s == FCheckState) return;
  FCheckState = s;
  FStates += lvsNeedUpdate;
  DrawItems(false);
}

Integer TkXListView::UpdateDragCursor(Qt::KeyboardModifiers Shift, Integer X, Integer Y) {
  const Integer area = GetAreaType(X, Y);
  const Integer index = GetIndexAt(X, Y);
  // The result, 0 to 4, is also the index into the cursor table. The order of the tests matters:
  // Ctrl+Shift where CanInsertItem refuses gives 1 and not 4, because the Shift branch is taken
  // before the Ctrl one.
  Integer action = 0;
  if (area == 4) {
    action = 0;
  } else if (area == 3 && CanAppendItem(this, FLastIndex)) {
    action = 3;
  } else if (Shift.testFlag(Qt::ShiftModifier)) {
    action = Shift.testFlag(Qt::ControlModifier) && CanInsertItem(index, this, FLastIndex) ? 2 : 1;
  } else if (Shift.testFlag(Qt::ControlModifier) && CanDeleteItem(index)) {
    action = 4;
  }
  if (kDragCursorIsDefault[std::size_t(action)]) unsetCursor();
  return action;
}

// --- dragging

void TkXListView::startDrag() {
  auto* drag = new QDrag(this);
  drag->setMimeData(CreateDragMime());
  // The list can be destroyed while runListDrag is running. The QDrag is its child and goes with
  // it, so after that neither the drag nor any member may be touched.
  const QPointer<TkXListView> self(this);
  if (FOnStartDrag) FOnStartDrag(this);
  runListDrag(*drag);
  // The drag took the button's release: it ends here. The list may be gone by now.
  if (self != nullptr) {
    drag->deleteLater();
    endDrag();
    if (FOnEndDrag) FOnEndDrag(this);
  }
}

void TkXListView::DragOver(TkXListView* Source, Integer X, Integer Y, TDragState State,
                           bool& Accept) {
  Accept = false;
  // The handler may accept on its own; the list then leaves its drop index and drag state as they
  // are.
  if (FOnDragOver) FOnDragOver(this, Source, X, Y, State, Accept);
  if (Accept || Source == nullptr || !sameKind(*Source, *this)) return;
  Accept = FSupportCommand.Contains(lvcDrop);
  if (!Accept) {
    FLastAccept = false;
    return;
  }
  FDropIndex = clampedDropIndex(X, Y);
  if (GetAreaType(X, Y) == 4) {
    Accept = false;
  } else if (Source == this) {
    // Within one list the drop is a move, and AcceptDropItem decides for this pair of target and
    // source index.
    Accept = AcceptDropItem(FDropIndex, Source, Source->FLastIndex);
  } else {
    // A list of the same kind: its copy asks this list's guards itself.
    Accept = true;
  }
  FLastAccept = Accept;
  FStates += lvsNeedUpdate;
  // A drag from this list turns the drag state on at the enter, one from another list only at its
  // first move. A leave turns it off, which stops the scroll timer and brings the hints back.
  if (Source == this && State == dsDragEnter) {
    SetDragging(true);
  } else {
    SetDragging(State == dsDragMove && FSupportCommand.Contains(lvcDrop));
  }
  DrawItems(false);
  repaint();
}

Integer TkXListView::clampedDropIndex(Integer X, Integer Y) {
  // The item count itself is allowed and means behind the last item: with 5 items, -1 becomes 0, 9
  // becomes 5 and 5 stays.
  return std::clamp(GetDropIndexAt(X, Y), 0, GetItemCount());
}

void TkXListView::DragDrop(TkXListView* Source, Integer X, Integer Y) {
  if (FOnDragDrop) FOnDragDrop(this, Source, X, Y);
  if (Source == nullptr || !sameKind(*Source, *this) || !FSupportCommand.Contains(lvcDrop)) return;
  // The index of the press that began the drag, read from the source list because this list's
  // FLastIndex belongs to its own last press.
  const Integer src = Source->FLastIndex;
  FDropIndex = clampedDropIndex(X, Y);
  if (Source != this) {
    // The source keeps its item.
    Source->copyItemInto(this, FDropIndex, src, true);
  } else if (AcceptDropItem(FDropIndex, this, src) && src != FDropIndex) {
    MoveItem(FDropIndex, src, true);
  }
  // From here until the next DragOver there is no drop position.
  FDropIndex = -1;
}

bool TkXListView::dragOverEvent(QDragMoveEvent* event, TDragState state) {
  TkXListView* source = ListFromMime(event->mimeData());
  if (source == nullptr) {
    event->ignore();
    return false;
  }
  // A leave event carries neither position nor mime data, so the source and the last point are
  // kept for dragLeaveEvent.
  FDragOverSource = source;
  const TPoint pt = pointOf(event->position());
  FDragOverPos = pt;
  bool accept = false;
  DragOver(source, pt.x, pt.y, state, accept);
  if (accept) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
  return true;
}

void TkXListView::dragEnterEvent(QDragEnterEvent* event) {
  // The enter of a live list's drag is taken so that the moves come; each move answers for its
  // own point.
  if (dragOverEvent(event, dsDragEnter)) event->acceptProposedAction();
}

void TkXListView::dragMoveEvent(QDragMoveEvent* event) { dragOverEvent(event, dsDragMove); }

void TkXListView::dragLeaveEvent(QDragLeaveEvent* event) {
  event->accept();
  TkXListView* source = FDragOverSource;
  // Cleared first, so a leave without a new enter or move finds no source and does nothing.
  FDragOverSource = nullptr;
  if (source == nullptr) return;
  bool accept = false;
  DragOver(source, FDragOverPos.x, FDragOverPos.y, dsDragLeave, accept);
}

void TkXListView::dropEvent(QDropEvent* event) {
  TkXListView* source = ListFromMime(event->mimeData());
  FDragOverSource = nullptr;
  if (source == nullptr) {
    event->ignore();
    return;
  }
  const TPoint pt = pointOf(event->position());
  DragDrop(source, pt.x, pt.y);
  event->acceptProposedAction();
  // A drop ends the drag over this list as leaving it does.
  if (FDragging) FStates += lvsNeedUpdate;
  // SetDragging(false) also stops the scroll timer of the list dropped on, which need not be the
  // one whose startDrag calls endDrag.
  SetDragging(false);
  DrawItems(false);
}

void TkXListView::ScrollTimerTimer() {
  const TPoint p = GetCursorPosInControl(this);
  const Integer e = std::max(GetItemHeight(), 24);
  // The nearer the pointer is to the edge, the shorter the interval. With e = 24, a distance of 23
  // gives 23 * 480 / 23 + 90 = 570, and 0 gives 90; a pointer beyond the edge counts as 0. Since e
  // is at least 24, the divisor is never zero.
  const auto pace = [&](Integer d) { return Cardinal(std::max(d, 0) * 480 / (e - 1) + 90); };
  Integer d = p.y - FInnerRect.y0;
  if (d < e) {
    SetScrollPosition(FScrollPos - FVertScroll->singleStep());
    FScrollTimer->SetInterval(pace(d));
    return;
  }
  d = FInnerRect.y1 - p.y;
  if (d < e) {
    SetScrollPosition(FScrollPos + FVertScroll->singleStep());
    FScrollTimer->SetInterval(pace(d));
    return;
  }
  // Away from both edges the timer stops itself; the next accepted move of the drag switches it on
  // again through SetDragging.
  FScrollTimer->SetEnabled(false);
}

// --- the name editor

bool TkXListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FNameEditBox) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      int code = key->key();
      // The code is passed by reference: a handler that sets it to 0 keeps the key from reaching
      // the edit box. A FocusOut, in contrast, is always passed on.
      NameEditBoxKeyPress(FNameEditBox, code, key->modifiers());
      if (code == 0) return true;
    } else if (event->type() == QEvent::FocusOut) {
      NameEditBoxExit(FNameEditBox);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TkXListView::NameEditBoxKeyPress(QObject*, int& Key, Qt::KeyboardModifiers) {
  if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape) {
    FNameEditBox->hide();
  }
}

void TkXListView::NameEditBoxExit(QObject*) {
  FNameEditBox->hide();
  UpdateDisplayPosition(true);
}

// --- the popup

TkXListView* TkXListView::PopupList() const {
  if (FPopupForm == nullptr) return nullptr;
  // Gives null for a popup form that does not offer IListViewPopup, so callers must test the
  // result.
  const auto* popup = dynamic_cast<const IListViewPopup*>(FPopupForm.data());
  return popup != nullptr ? popup->PopupListView() : nullptr;
}

void TkXListView::InitPopupForm(TPopupBaseForm*) {
  TkXListView* list = PopupList();
  if (list == nullptr) return;
  // The flag is copied before the handlers are attached, so this starting value does not come back
  // through GetPopupModified.
  list->SetModified(GetModified());
  list->SetOnChange([this](QObject* sender) { RefreshItems(sender); });
  list->SetOnModified([this](QObject* sender) { GetPopupModified(sender); });
}

void TkXListView::PopupFormClose(TPopupBaseForm* Sender) {
  // Result 1 keeps the selection made while the popup was open and reports the change; any other
  // result, or no sender, restores the old index.
  if (Sender != nullptr && Sender->PopupResult() == 1) {
    DoChange();
  } else if (const auto* popup = dynamic_cast<const IListViewPopup*>(FPopupForm.data())) {
    // Closed otherwise: back to the selection of when it opened.
    SetSelectIndex(popup->PopupOldIndex());
  }
  UpdateDisplayPosition(true);
  // The popup's list is detached before the form is destroyed, so a change during its teardown
  // cannot call RefreshItems.
  if (TkXListView* list = PopupList()) list->SetOnChange({});
  DestroyPopupForm();
}

// Runs for each change in the popup's list, so DoChange is already called while the popup is open
// and not only when it closes.
void TkXListView::RefreshItems(QObject*) {
  SetSelectIndex(GetSelectIndex());
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  DoChange();
}

void TkXListView::GetPopupModified(QObject*) {
  if (TkXListView* list = PopupList()) FModified = list->GetModified();
}

}  // namespace vg::ui
