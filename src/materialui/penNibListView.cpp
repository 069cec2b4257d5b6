/*
 * Shows the nibs of an attached CPenShapeMngr as rows, optionally led by an alias nib that belongs
 * to the view and not to the set. With FUseAlias on, row 0 is the alias and each set index sits
 * one row lower in the list, so rows and set indexes must not be mixed. The selection is the set's
 * current index unless FAliasSelected overrides it. Changes to the set go through its methods and
 * raise its modified flag, while creating and editing nibs call the editor through
 * presetEditorHooks. The set is only borrowed between Attach and Detach.
 */
#include "materialui/penNibListView.h"

#include <QMouseEvent>

#include <algorithm>
#include <cstdio>

#include "materialui/presetEditorHooks.h"
#include "materialui/presetPopupForm.h"
#include "platform/displaySurface.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// A nib's name in the list: its size in pixels and its minimum size in percent.
const char* const kNibItemName = "ブラシサイズ %0.4gpx, 最小 %0.0f%%";
const char* const kNibUndefined = "未定義";

}  // namespace

TPenNibListView::TPenNibListView(QWidget* parent)
    : TkXListView(parent), FAlias(std::make_unique<CPenShapeObj>()), FPreviewWork(clWindow32) {
  SetSupportType({lvIconM, lvIconL, lvListM, lvListL, lvDrop, lvDropMulti});
  SetListType(lvIconM);
}

TPenNibListView::~TPenNibListView() {
  // The popup's list must not reach this list's set once the list is gone.
  DestroyPopupForm();
}

// --- binding

void TPenNibListView::Attach(CPenShapeMngr* set) {
  FManager = set;
  // A set without a valid current nib leaves the alias as the selected nib, so GetSelectItemRef
  // still has something to return.
  FAliasSelected = set != nullptr && !set->isValidEx(set->getCurIndex());
  if (!IsValidIndex(0)) {
    FLastIndex = -1;
  } else {
    // A list that cannot select starts from row 0.
    FLastIndex = FSupportCommand.Contains(lvcSelect) ? GetSelectIndex() : 0;
  }
  FStates += lvsNeedUpdate;
  DrawButton();
  UpdateDisplayPosition(true);
  if (FOnChangeManager) FOnChangeManager(this);
}

// The caller gets the pointer back. Unlike Attach, this does not fire FOnChangeManager.
CPenShapeMngr* TPenNibListView::Detach() {
  CPenShapeMngr* set = FManager;
  FManager = nullptr;
  FLastIndex = -1;
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  return set;
}

// --- rows

Integer TPenNibListView::GetItemCount() const {
  // Five nibs give five rows, or six with the alias.
  return (FManager != nullptr ? FManager->count() : 0) + (FUseAlias ? 1 : 0);
}

bool TPenNibListView::IsValidIndex(Integer AIndex) const {
  // The alias row is valid even with no set attached.
  if (FUseAlias && AIndex == 0) return true;
  if (FManager == nullptr) return false;
  return FUseAlias ? FManager->isValidEx(AIndex - 1) : FManager->isValid(AIndex);
}

TListViewItemTypes TPenNibListView::GetItemType(Integer AIndex) const {
  // The alias row is pinned: InsertItem refuses to put a nib in its place because of
  // lviFixedIndex. The names of the other rows are fixed since GetItemName computes them from the
  // sizes.
  if (FUseAlias && AIndex == 0) return {lviDisableDrag, lviFixedIndex, lviFixedName, lviFixedValue};
  return {lviFixedName};
}

// The pointer stays owned by the set or by the view, and is null for a row without a nib.
CPenShapeObj* TPenNibListView::GetItemRef(Integer row) const {
  if (FUseAlias && row == 0) return FAlias.get();
  return FManager != nullptr ? FManager->getObj(setIndexOf(row)) : nullptr;
}

QString TPenNibListView::GetItemName(Integer AIndex) const {
  if (FManager == nullptr) return QString::fromUtf8(kNibUndefined);
  const CPenShapeObj* nib = GetItemRef(AIndex);
  if (nib == nullptr) return {};
  char text[160];
  // A diameter of 12.5 and a minimum of 0.3 read as 12.5px and 30%.
  std::snprintf(text, sizeof text, kNibItemName, double(nib->GetRealDiameter()),
                double(nib->getRadiusMinSingle() * 100.0f));
  return QString::fromUtf8(text);
}

// Copies into the existing nib object and does no more: unlike SetSelectItem it neither marks the
// set as modified nor reports a change.
void TPenNibListView::SetItem(Integer row, const CPenShapeObj& nib) {
  if (CPenShapeObj* target = GetItemRef(row)) target->copy(nib);
}

// --- selection

Integer TPenNibListView::GetSelectIndex() const {
  // A selected alias gives -1 too, not row 0, so callers that need the alias have to handle that
  // case, as CreateItem does. With the alias shown, set index 3 is row 4.
  if (!FSupportCommand.Contains(lvcSelect) || FAliasSelected || FManager == nullptr) return -1;
  return FManager->getCurIndex() + (FUseAlias ? 1 : 0);
}

void TPenNibListView::SetSelectIndex(Integer Value) {
  if (!IsValidIndex(Value)) return;
  if (FSupportCommand.Contains(lvcSelect)) {
    if (FUseAlias) {
      // Choosing the alias leaves the set's current index untouched; choosing row 4 makes set
      // index 3 current.
      FAliasSelected = Value == 0;
      if (Value != 0 && FManager != nullptr) FManager->setCurIndex(Value - 1);
    } else if (FManager != nullptr) {
      FManager->setCurIndexEx(Value);
    }
  } else if (FUseAlias) {
    FAliasSelected = true;
  }
  FLastIndex = Value;
  DoChange();
}

// Falls back to the alias nib when the list cannot select or the alias is selected, even if no
// alias row is shown.
CPenShapeObj* TPenNibListView::GetSelectItemRef() const {
  if (FSupportCommand.Contains(lvcSelect) && !FAliasSelected) {
    return FManager != nullptr ? FManager->getCurObj() : nullptr;
  }
  return FAlias.get();
}

void TPenNibListView::SetSelectItem(const CPenShapeObj& nib) {
  CPenShapeObj* target = GetSelectItemRef();
  if (target == nullptr) return;
  target->copy(nib);
  // The alias is not part of the set, so changing it does not make the set count as modified.
  if (target != FAlias.get() && FManager != nullptr) FManager->setModified(true);
  DoChange();
}

void TPenNibListView::SetAlias(const CPenShapeObj& nib, bool select) {
  FAlias->copy(nib);
  if (select && FUseAlias) {
    SelectItem(0, true);
  } else {
    // Without a new selection the change is reported here, so listeners still learn of the new
    // alias contents.
    DoChange();
  }
  redrawAll();
}

void TPenNibListView::SetUseAlias(bool value) {
  if (value == FUseAlias) return;
  // Read before the flag flips, because GetSelectIndex counts with it. Turning the alias on moves
  // row 2 to 3, and turning it off moves 3 back to 2; a result of -1 becomes row 0, the alias,
  // when it is turned on.
  const Integer row = GetSelectIndex();
  FUseAlias = value;
  FAliasSelected = false;
  if (FManager != nullptr) SelectItem(row + (value ? 1 : -1), true);
  redrawAll();
}

void TPenNibListView::SetDrawBrushSize(bool value) {
  if (value == FDrawBrushSize) return;
  FDrawBrushSize = value;
  redrawAll();
}

void TPenNibListView::redrawAll() {
  FStates += lvsNeedUpdate;
  DrawItems(true);
  update();
}

// --- commands

bool TPenNibListView::CanDropItem(Integer, Integer, bool) const { return false; }
bool TPenNibListView::CanMoveItem(Integer, Integer, bool) const { return false; }

// The alias counts as a row, so with it two rows mean a single nib, which cannot be deleted.
bool TPenNibListView::CanDeleteItem(Integer Dst) const {
  // At least one nib of the set always stays.
  return TkXListView::CanDeleteItem(Dst) && GetItemCount() > (FUseAlias ? 2 : 1);
}

// The nib is handed over whatever the outcome; after a false result the caller no longer has it.
// Success is checked by looking the new nib up in the set.
bool TPenNibListView::AppendItem(std::unique_ptr<CPenShapeObj> nib, bool Updt) {
  if (FManager == nullptr) return false;
  const Integer row = FManager->appendShape(std::move(nib)) + (FUseAlias ? 1 : 0);
  if (FManager->getObj(setIndexOf(row)) == nullptr) return false;
  FStates += lvsNeedUpdate;
  FManager->setModified(true);
  SelectItem(row, Updt);
  return true;
}

bool TPenNibListView::InsertItem(Integer row, std::unique_ptr<CPenShapeObj> nib, bool Updt) {
  // A row past the end, such as GetItemCount(), means appending.
  if (!IsValidIndex(row)) return AppendItem(std::move(nib), Updt);
  if (GetItemType(row).Contains(lviFixedIndex) || FManager == nullptr) return false;
  if (FManager->insertShape(setIndexOf(row), std::move(nib)) < 0) return false;
  FManager->setModified(true);
  SelectItem(row, Updt);
  return true;
}

bool TPenNibListView::DeleteItem(Integer Dst, bool Updt) {
  if (!CanDeleteItem(Dst) || FManager == nullptr) return false;
  // Fired while the nib still exists, so that listeners can let go of it. It also fires when the
  // set then refuses the deletion.
  if (FOnDeletion) FOnDeletion(this);
  if (!FManager->deleteShape(setIndexOf(Dst))) return false;
  FManager->setModified(true);
  // Nibs behind the deleted one move up, so the former current index could now name another nib or
  // none.
  FManager->setCurIndexEx(-1);
  redrawAll();
  if (Updt) UpdateDisplayPosition(true);
  return true;
}

// The target may be another nib list with its own set; a list of another kind is refused. The copy
// is finished before the target's set changes, so duplicating within one list works the same way.
bool TPenNibListView::DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  if (!IsValidIndex(Src)) return false;
  auto* target = dynamic_cast<TPenNibListView*>(DstView);
  if (target == nullptr || !target->CanDuplicateItem(Dst, this, Src)) return false;
  const CPenShapeObj* source = GetItemRef(Src);
  if (source == nullptr) return false;
  auto copy = std::make_unique<CPenShapeObj>();
  if (!copy->copy(*source)) return false;
  return target->InsertItem(Dst, std::move(copy), Updt);
}

bool TPenNibListView::CreateItem(bool Updt) {
  Integer source = GetSelectIndex();
  // The alias selected: its nib is the one copied.
  if (source < 0 && FUseAlias) source = 0;
  // GetItemCount() is one past the last row, so InsertItem appends the copy and selects it for the
  // editor. With no selection and no alias the source stays -1 and nothing is created.
  if (!DuplicateItem(this, GetItemCount(), source, Updt)) return false;
  const auto& edit = presetEditorHooks().AddAndEditPenNib;
  // The editor's result is not looked at: the new nib stays in the set and the call succeeds
  // either way.
  if (edit) edit(*this, true);
  SelectItem(GetSelectIndex(), Updt);
  return true;
}

bool TPenNibListView::CreateItem(CPenShapeObj* CopyObj, bool Updt) {
  if (CopyObj == nullptr) return false;
  auto copy = std::make_unique<CPenShapeObj>();
  if (!copy->copy(*CopyObj) || !AppendItem(std::move(copy), Updt)) return false;
  const auto& edit = presetEditorHooks().AddAndEditPenNib;
  if (edit) edit(*this, true);
  SelectItem(GetSelectIndex(), Updt);
  return true;
}

// The row argument is ignored; the editor works on the current selection. Without an installed
// editor hook the result is false.
bool TPenNibListView::EditItemValue(Integer) {
  const auto& edit = presetEditorHooks().AddAndEditPenNib;
  const bool ok = edit && edit(*this, false);
  SelectItem(GetSelectIndex(), true);
  return ok;
}

// While a set is attached the flag lives there, so lists over the same set agree on it; the view's
// own flag serves only without one.
bool TPenNibListView::GetModified() const {
  return FManager != nullptr ? FManager->Modified() : TkXListView::GetModified();
}

void TPenNibListView::SetModified(bool Value) {
  if (FManager != nullptr) {
    FManager->setModified(Value);
  } else {
    TkXListView::SetModified(Value);
  }
}

// --- the popup

bool TPenNibListView::CreatePopupForm() {
  if (FPopupForm != nullptr) return false;
  // The popup is given the set and the view's own alias nib, so it has to be destroyed before the
  // view goes.
  FPopupForm = CreatePenNibPopup(this, FManager, FAlias.get(), GetSelectIndex());
  return FPopupForm != nullptr;
}

bool TPenNibListView::DestroyPopupForm() { return DestroyPresetPopup(FPopupForm); }

// --- drawing

void TPenNibListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                      TListViewItemStatus State) {
  const CPenShapeObj* nib = GetItemRef(AIndex);
  if (!IsValidIndex(AIndex) || nib == nullptr) return;
  const Integer w = ARect.x1 - ARect.x0, h = ARect.y1 - ARect.y0;
  // The largest radius that fits the cell with a small margin: a 32 by 32 cell gives 14.5. Cells
  // with a side under 5 pixels give less than 1 and are left undrawn.
  const Single R = Single(std::min(w, h)) / 2 - 1.5f;
  if (R < 1) return;
  FPreviewWork.SetSize(w, h);
  const bool small = FType == lvIconM || FType == lvListM;
  // The small and the large icons are kept apart so that switching layouts redraws neither.
  TNibIconCache& cache = small ? FIcons : FIconsLarge;
  const bool selected =
      FUseSelectPreview && (State.Contains(lviSelect) || State.Contains(lviDragTarget));
  if (const TMemoryGraphic* icon = cache.icon(*nib, w, h, selected)) {
    FPreviewWork.BlendImage(0, 0, w, h, *icon, 0, 0, BlendCopy, BlendCopy);
  } else {
    FPreviewWork.Clear();
  }
  const Single real = nib->GetRealRadius();
  // The size is written only when the nib is larger than the icon can show: with R = 14.5 a radius
  // of 20 gets the label "40", a radius of 10 gets none.
  if (FDrawBrushSize && !(R / real >= 1)) {
    char text[32];
    std::snprintf(text, sizeof text, "%1.0f", double(nib->GetRealDiameter()));
    const QString label = QString::fromUtf8(text);
    TRect m{0, 0, w, h};
    // This first call only measures, leaving the text's extent in m; the text is drawn further
    // down, over the ellipse.
    FPreviewWork.DrawText(label, m, font(), clWindowText32,
                          platform::kDtSingleLine | platform::kDtCalcRect);
    const Integer tw = m.x1 - m.x0, th = m.y1 - m.y0;
    // Bottom right corner: a 20 by 12 label in a 32 by 32 cell starts at 12, 20, and its ellipse
    // is centred on 21.5, 25.5.
    TRect box{w - tw, h - th, w, h};
    FPreviewWork.FillEllipse(
        {Single(box.x0) + Single(tw) / 2 - 0.5f, Single(box.y0) + Single(th) / 2 - 0.5f},
        {Single(tw) / 2, Single(th) / 2}, 0, withAlpha(clHighlightHalf32, 204), BlendByte,
        BlendKeep);
    FPreviewWork.DrawText(label, box, font(), clWindowText32, platform::kDtSingleLine);
  }
  AImage.BlendImage(ARect.x0, ARect.y0, w, h, FPreviewWork, 0, 0, BlendCopy, BlendCopy);
  if (selected) AImage.DrawRectangle(ARect, 1, clHighlight32, BlendCopy, BlendCopy);
}

// --- the right button

void TPenNibListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    TkXListView::mousePressEvent(event);
    return;
  }
  // The change handler is taken out while the base handles a right press, so the row this selects
  // is not reported through it. A handler assigned during that call would be overwritten by the
  // restore.
  TNotifyEvent change = std::move(FOnChange);
  FOnChange = {};
  TkXListView::mousePressEvent(event);
  FOnChange = std::move(change);
  // The highlight is used only when a nib of the set is selected, as a selected alias gives -1.
  FUseSelectPreview = GetSelectIndex() >= 0;
  redrawAll();
  // Paints at once instead of waiting for the event loop, so the highlight shows before this
  // handler returns.
  repaint();
}

}  // namespace vg::ui
