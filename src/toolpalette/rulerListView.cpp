/*
 * Shows a document's rulers as list rows and turns clicks, drags and renames into edits of that
 * document. Row data is read from FPaper at each call, while the list keeps its own selection
 * state in FSelectIndex, FLastIndex and FUseSelectPreview. A left press ends either in
 * UnselectRuler or in the base class's handling. An edit calls one of the paper's event functions,
 * marks the window as modified and redraws the rows with lvsNeedUpdate set in FStates. A non-null
 * FPaper is taken to mean that FDrawWindow is set as well.
 */
#include "toolpalette/rulerListView.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "document/paper.h"
#include "drawwindow/drawWindow.h"
#include "rulers/rulerData.h"
#include "toolpalette/listIcons.h"
#include "toolpalette/paneCommands.h"
#include "ui/theme.h"

namespace vg {

using namespace ui;

namespace {

// Rounds down instead of truncating, so a position of -0.4 becomes -1 and stays outside the
// widget, where a plain cast would give pixel 0.
TPoint eventPoint(const QMouseEvent* e) {
  return {Integer(std::floor(e->position().x())), Integer(std::floor(e->position().y()))};
}

// Queries the keyboard at the moment of the call, because SetSelectIndex receives no event to read
// modifiers from.
bool altHeld() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); }

}  // namespace

TRulerListView::TRulerListView(QWidget* parent) : TDocumentListView(parent) {
  SetSupportType({lvIconM, lvListM});
  SetListType(lvListM);
}

TRulerListView::~TRulerListView() = default;

// After a ruler changed: the window's ruler image and the rows.
void TRulerListView::rulersChanged() {
  if (FDrawWindow != nullptr) FDrawWindow->showRuler();
  FStates += lvsNeedUpdate;
  DrawItems(false);
}

// --- items

Integer TRulerListView::GetItemCount() const {
  return FPaper != nullptr ? FPaper->getRulerCount() : 0;
}

TRulerData* TRulerListView::GetItemRef(Integer AIndex) const {
  return FPaper != nullptr ? FPaper->getRulerData(AIndex) : nullptr;
}

TRulerData* TRulerListView::GetSelectItemRef() const {
  return FPaper != nullptr ? FPaper->getActiveRulerData() : nullptr;
}

QString TRulerListView::GetItemName(Integer AIndex) const {
  const TRulerData* r = GetItemRef(AIndex);
  return r != nullptr ? QString::fromStdU16String(r->title()) : QString();
}

// While FIgnoreAreaType is set, an item area (0) is reported as 5 to whoever asks through the
// virtual call. The mouse handlers below name the base class explicitly to get the real area.
Integer TRulerListView::GetAreaType(Integer X, Integer Y) const {
  const Integer area = TkXListView::GetAreaType(X, Y);
  return area == 0 && FIgnoreAreaType ? 5 : area;
}

Integer TRulerListView::GetSelectIndex() const {
  if (FPaper == nullptr || !FSupportCommand.Contains(lvcSelect)) return -1;
  return FPaper->getActiveRulerIndex();
}

// Moves both indices without calling DoChange, so the pane can use it while handling a list change
// without starting another one.
void TRulerListView::SetSelectPreviewIndex(Integer idx) {
  FSelectIndex = idx;
  FLastIndex = idx;
  FStates += lvsNeedUpdate;
  DrawItems(false);
}

// --- selection

void TRulerListView::SetSelectIndex(Integer Value) {
  if (FPaper == nullptr) return;
  // The pending move is committed before the ruler is looked up, so r and its visibility are read
  // from the document as the commit left it.
  paneCommitMove(*FDrawWindow);
  const TRulerData* r = FPaper->getRulerData(Value);
  if (r == nullptr) return;
  // False only for Alt on a visible ruler, which hides it. Alt on a hidden ruler gives !(true &&
  // false), so it is shown, and without Alt the ruler is shown in either case.
  const bool wanted = !(altHeld() && r->visible());
  // Selecting the selected, visible ruler again records nothing. With Alt held, wanted is the
  // opposite of the present visibility, so this return is not taken.
  if (FUseSelectPreview && Value == FPaper->getActiveRulerIndex() && r->visible() == wanted) {
    return;
  }
  FPaper->eventRulerActivate(Value, wanted, true);
  FLastIndex = Value;
  FSelectIndex = Value;
  // The paper's select index has to be set before DoChange: the pane derives the select-preview
  // flag from it and would otherwise work with the old selection.
  FPaper->setSelectRulerIndex(Value);
  FUseSelectPreview = true;
  DoChange();
  FDrawWindow->setModified(true);
  rulersChanged();
}

void TRulerListView::UnselectRuler() {
  if (!FUseSelectPreview || !FSupportCommand.Contains(lvcSelect) || FPaper == nullptr) return;
  paneCommitMove(*FDrawWindow);
  if (FPaper->getRulerCount() == 0) return;
  const TRulerData* active = FPaper->getActiveRulerData();
  bool hidden = false;
  if (active != nullptr && active->visible()) {
    hidden = FPaper->eventRulerActivate(FPaper->getActiveRulerIndex(), false, true);
  }
  FUseSelectPreview = false;
  // FLastIndex keeps the row that was just left: with row 2 selected, FLastIndex becomes 2 and
  // FSelectIndex -1.
  FLastIndex = FSelectIndex;
  FSelectIndex = -1;
  FPaper->setSelectRulerIndex(-1);
  DoChange();
  // A hidden ruler is a change of the document that a close must not drop unasked.
  if (hidden) FDrawWindow->setModified(true);
  rulersChanged();
}

// --- mouse

void TRulerListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || FPaper == nullptr) {
    if (event->button() == Qt::LeftButton) {
      event->accept();
    } else {
      TkXListView::mousePressEvent(event);
    }
    return;
  }
  const TPoint pt = eventPoint(event);
  const Qt::KeyboardModifiers keys = event->modifiers();
  const bool inItems = TkXListView::GetAreaType(pt.x, pt.y) == 0;
  const Integer index = inItems ? GetIndexAt(pt.x, pt.y) : -1;
  const bool valid = IsValidIndex(index);
  // Shift or Ctrl on a row of an editable document makes GetAreaType answer 5 during this one
  // press. The flag is cleared at the end of the handler, so later queries see the real area
  // again.
  FIgnoreAreaType = canEdit() && valid &&
                    (keys.testFlag(Qt::ShiftModifier) || keys.testFlag(Qt::ControlModifier));
  const TRulerData* r = valid ? GetItemRef(index) : nullptr;
  // Tested before any modifier, so Alt or Shift on the selected visible row also unselects. If
  // that row's ruler is hidden, the press goes on to the base class instead.
  if (valid && index == FSelectIndex && r != nullptr && r->visible()) {
    event->accept();
    UnselectRuler();
  } else if (valid) {
    TkXListView::mousePressEvent(event);
    if (keys.testFlag(Qt::AltModifier) && !FIgnoreAreaType) {
      FDown = true;
      SelectItem(FLastIndex, true);
      if (IsValidIndex(FLastIndex) && !GetItemType(FLastIndex).Contains(lviFixedName) &&
          contains(GetItemNameRect(FLastIndex), pt.x - FInnerRect.x0, pt.y - FInnerRect.y0)) {
        EditItemName(FLastIndex);
      }
    }
  } else {
    event->accept();
    UnselectRuler();
  }
  FIgnoreAreaType = false;
}

void TRulerListView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !FSupportCommand.Contains(lvcEditDialog) ||
      FPaper == nullptr || !canEdit()) {
    return;
  }
  const TPoint pt = eventPoint(event);
  if (TkXListView::GetAreaType(pt.x, pt.y) != 0) return;
  const Integer index = GetIndexAt(pt.x, pt.y);
  if (!IsValidIndex(index)) return;
  // EditItemValue ignores its index and opens the options of the active ruler, so the clicked row
  // must be selected first. The first press of the double click may just have unselected it.
  SelectItem(index, true);
  EditItemValue(FLastIndex);
  FLastIndex = index;
}

// --- commands

bool TRulerListView::CanDropItem(Integer, Integer, bool) const { return false; }

bool TRulerListView::CanMoveItem(Integer Dst, Integer Src) const {
  return TkXListView::CanMoveItem(Dst, Src) && canEdit();
}

bool TRulerListView::CanMoveItem(Integer Dst, Integer Src, bool) const {
  return CanMoveItem(Dst, Src);
}

bool TRulerListView::MoveItem(Integer Dst, Integer Src, bool Updt) {
  if (!IsValidIndex(Src)) return false;
  if (!IsValidIndex(Dst)) Dst = GetItemCount();
  if (!CanMoveItem(Dst, Src)) return false;
  // Dst is an insertion point counted with the moved row still in place, so a move downwards loses
  // one: Src 1 and Dst 4 give 3, while Src 3 and Dst 1 stay at 1. An invalid Dst was turned into
  // the row count, which means the end of the list.
  const bool moved = FPaper->eventRulerMove(Src, Src < Dst ? Dst - 1 : Dst, true);
  FDrawWindow->setModified(true);
  DoChange();
  FStates += lvsNeedUpdate;
  if (Updt) UpdateDisplayPosition(true);
  DrawItems(false);
  return moved;
}

bool TRulerListView::EditItemValue(Integer) {
  if (FPaper == nullptr || !canEdit() || FPaper->getActiveRulerData() == nullptr) return false;
  FDrawWindow->EditRulerOption();
  rulersChanged();
  return true;
}

// --- the name editor

bool TRulerListView::EditItemName(Integer AIndex) {
  TRect r;
  if (FPaper == nullptr || !GetNameEditRect(AIndex, r)) return false;
  return openNameEditor(AIndex, r);
}

void TRulerListView::commitName(Integer AIndex, const QString& AName) {
  if (FPaper->eventRulerChangeName(AIndex, AName.toStdU16String(), true)) {
    FDrawWindow->setModified(true);
  }
  FStates += lvsNeedUpdate;
}

bool TRulerListView::GetNameEditRect(Integer AIndex, TRect& ARect) {
  ARect = {};
  const TRect item = GetItemRect(AIndex);
  if (item.x1 <= item.x0 || item.y1 <= item.y0) return false;
  // QFont::pointSize answers -1 for a font sized in pixels; the lower limit of 1 keeps the height
  // from going negative.
  const Integer s = std::max(font().pointSize(), 1);
  const Integer e = FType == lvText ? 5 : 3;
  // Centres an editor of three point sizes in the row, with its top edge lowered by e. For a row
  // from 20 to 60, size 9 and e = 3, top is 20 + 20 - 13 + 3 = 30 and the bottom 30 + 27 - 3 = 54.
  const Integer top = item.y0 + (item.y1 - item.y0) / 2 - (3 * s) / 2 + e;
  ARect = {item.x0, top, item.x1, top + 3 * s - e};
  return true;
}

// --- drawing

sSize TRulerListView::GetPreviewSize(Integer AIndex) const {
  const TRulerData* r = GetItemRef(AIndex);
  const TMemoryGraphic* icon = r != nullptr ? rulerIcon(r->rulerType()) : nullptr;
  if (icon == nullptr) return {0, 0};
  return {icon->Width(), icon->Height()};
}

void TRulerListView::SetItemSize(sSize ASize) {
  const sSize before = GetItemSize();
  TkXListView::SetItemSize(ASize);
  // The stored size is compared before and after the base call, not with ASize, so the layout is
  // renewed only if the size really changed.
  if (GetItemSize() != before && FPaper != nullptr) UpdateDisplayPosition(true);
}

void TRulerListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                     TListViewItemStatus) {
  const TRulerData* r = GetItemRef(AIndex);
  const TMemoryGraphic* icon = r != nullptr ? rulerIcon(r->rulerType()) : nullptr;
  if (icon == nullptr) return;
  AImage.BlendImage(ARect.x0, ARect.y0, ARect.x1 - ARect.x0, ARect.y1 - ARect.y0, *icon, 0, 0,
                    BlendByte, BlendKeep);
}

void TRulerListView::DrawItemList(const TRect& ARect, Integer AIndex, TListViewItemStatus State) {
  if (FPaper == nullptr) return;
  const Integer H = ARect.y1 - ARect.y0;
  const sSize p = GetPreviewSize(AIndex);
  // Centres the icon in a square as wide as the row is high: with H = 40 and a 24 by 24 icon, both
  // offsets are 8 and the text starts 32 from the left edge.
  const Integer l = ARect.x0 + (H - p.x) / 2, t = ARect.y0 + (H - p.y) / 2;
  if (p.x <= 0 || p.y <= 0) return;
  DrawPreviewIcon(FWork, {l, t, l + p.x, t + p.y}, AIndex, State);
  DrawItemText({l + p.x, ARect.y0, ARect.x1, ARect.y1}, AIndex, State);
}

void TRulerListView::DrawItemText(const TRect& ARect, Integer AIndex, TListViewItemStatus State) {
  if (FPaper == nullptr) return;
  TkXListView::DrawItemText(ARect, AIndex, State);
}

}  // namespace vg
