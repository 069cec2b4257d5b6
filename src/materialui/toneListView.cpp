/*
 * Shows the patterns of an attached CToneMngr as list items and turns list actions into calls on
 * that set. With lvcSelect the selection is the set's own current pattern; without it
 * GetSelectIndex answers -1 and FLastIndex keeps the last pick. Edits flag the set as modified and
 * then announce themselves through DoChange or SelectItem. Adding or deleting an item also raises
 * lvsNeedUpdate before the new selection is made, so the order inside those methods matters.
 */
#include "materialui/toneListView.h"

#include <algorithm>

#include "materialui/listSelection.h"
#include "materialui/presetPopupForm.h"
#include "materialui/presetEditorHooks.h"
#include "ui/theme.h"

namespace vg::ui {

TToneListView::TToneListView(QWidget* parent)
    : TkXListView(parent), FBackground(clWindow32), FBody(clBtnFace32) {
  SetSupportType(TListViewTypes::FromBits(1023));
  SetListType(lvIconM);
}

// The popup was created for this list and its set, so it goes while the list still exists.
TToneListView::~TToneListView() { DestroyPopupForm(); }

// Only the pointer is kept, so the set must outlive the list or be detached first; a set attached
// earlier is neither freed nor handed back. FManager is stored before FLastIndex is worked out
// because GetSelectIndex and IsValidIndex both read it. An empty or null set gives -1.
void TToneListView::Attach(CToneMngr* set) {
  FManager = set;
  if (FSupportCommand.Contains(lvcSelect)) {
    FLastIndex = GetSelectIndex();
  } else {
    FLastIndex = IsValidIndex(0) ? 0 : -1;
  }
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  if (FOnChangeManager) FOnChangeManager(this);
}

CToneMngr* TToneListView::Detach() {
  CToneMngr* set = FManager;
  // Cleared before the update, so the refresh already sees a list without items.
  FManager = nullptr;
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  return set;
}

// --- items

bool TToneListView::IsValidIndex(Integer AIndex) const {
  return FManager != nullptr && FManager->isValidIndex(AIndex);
}

Integer TToneListView::GetItemCount() const { return FManager != nullptr ? FManager->count() : 0; }

// Compares addresses, not contents: an equal copy of a pattern is not found. Without a set the
// count is 0 and the answer is -1.
Integer TToneListView::IndexOf(const CPatObj* pattern) const {
  for (Integer i = 0; i < GetItemCount(); ++i) {
    if (FManager->getPattern(i) == pattern) return i;
  }
  return -1;
}

// The set holds CPatObj pointers, so a null answer means either an invalid index or a pattern that
// is no CPat8.
CPat8* TToneListView::GetItemRef(Integer AIndex) const {
  return IsValidIndex(AIndex) ? dynamic_cast<CPat8*>(FManager->getPattern(AIndex)) : nullptr;
}

TListViewItemTypes TToneListView::GetItemType(Integer) const { return {}; }

QString TToneListView::GetItemName(Integer AIndex) const {
  const CPatObj* pattern = IsValidIndex(AIndex) ? FManager->getPattern(AIndex) : nullptr;
  return pattern != nullptr ? QString::fromStdString(pattern->Fname) : QString();
}

void TToneListView::SetItemName(Integer AIndex, const QString& AName) {
  if (!IsValidIndex(AIndex) || GetItemType(AIndex).Contains(lviFixedName)) return;
  CPatObj* pattern = FManager->getPattern(AIndex);
  const std::string name = AName.toStdString();
  // An unchanged name leaves before the modified flag is raised.
  if (pattern->Fname == name) return;
  // The working copy keeps its name until it is next rebuilt.
  pattern->setName(name);
  SetModified(true);
  DoChange();
}

// --- selection

Integer TToneListView::GetSelectIndex() const {
  if (FManager == nullptr || !FSupportCommand.Contains(lvcSelect)) return -1;
  return FManager->getCurIndex();
}

void TToneListView::SetSelectIndex(Integer Value) {
  if (!IsValidIndex(Value)) return;
  if (FSupportCommand.Contains(lvcSelect)) {
    FManager->setCurPat(Value);
  } else {
    SetSelectItem(GetItemRef(Value));
  }
  FLastIndex = Value;
  DoChange();
}

// The pattern stored in the set, so changes to it belong to the set; AliasRef gives the working
// copy derived from it.
CPat8* TToneListView::GetSelectItemRef() const {
  if (FManager == nullptr || !FSupportCommand.Contains(lvcSelect)) return nullptr;
  return FManager->getActiveTone();
}

CPat8* TToneListView::AliasRef() const {
  if (FManager == nullptr || !FSupportCommand.Contains(lvcSelect)) return nullptr;
  return dynamic_cast<CPat8*>(FManager->getCurModPat());
}

// Overwrites the contents of the current pattern and keeps the object, so its index and pointers
// to it stay valid. Item still belongs to the caller.
void TToneListView::SetSelectItem(const CPat8* Item) {
  if (Item == nullptr || FManager == nullptr || !FSupportCommand.Contains(lvcSelect)) return;
  CPat8* active = FManager->getActiveTone();
  if (active == nullptr || active == Item) return;
  active->copy(Item);
  SetModified(true);
  DoChange();
}

// Like SetSelectItem, but for a given index and without needing lvcSelect; the selection does not
// move.
void TToneListView::SetItem(Integer AIndex, const CPat8* Item) {
  CPat8* target = GetItemRef(AIndex);
  if (target == nullptr || Item == nullptr || target == Item) return;
  target->copy(Item);
  SetModified(true);
  DoChange();
}

// --- commands

bool TToneListView::CanDropItem(Integer, Integer, bool) const { return false; }
bool TToneListView::CanMoveItem(Integer, Integer, bool) const { return false; }

bool TToneListView::CanDeleteItem(Integer Dst) const {
  // The last pattern stays.
  return TkXListView::CanDeleteItem(Dst) && GetItemCount() > 1;
}

// Item is consumed in either case: after a false answer the caller no longer has it. The modified
// flag and lvsNeedUpdate are set before SelectItem, so whatever the selection triggers finds them
// in place.
bool TToneListView::AppendItem(std::unique_ptr<CPatObj> Item, bool Updt) {
  if (FManager == nullptr) return false;
  const Integer at = FManager->appendPattern(std::move(Item));
  if (at < 0) return false;
  FStates += lvsNeedUpdate;
  SetModified(true);
  SelectItem(at, Updt);
  return true;
}

bool TToneListView::InsertItem(Integer AIndex, std::unique_ptr<CPatObj> Item, bool Updt) {
  // An index the set does not accept means append, which lets a caller pass the item count to add
  // at the end.
  if (!IsValidIndex(AIndex)) return AppendItem(std::move(Item), Updt);
  if (GetItemType(AIndex).Contains(lviFixedIndex)) return false;
  if (FManager->insertPattern(AIndex, std::move(Item)) < 0) return false;
  FStates += lvsNeedUpdate;
  SetModified(true);
  SelectItem(AIndex, Updt);
  return true;
}

bool TToneListView::DeleteItem(Integer Dst, bool Updt) {
  if (!CanDeleteItem(Dst)) return false;
  // Read before the deletion, while the index still refers to the old order; the count passed to
  // selectionAfterDeletion is the one after it.
  const Integer s = GetSelectIndex();
  if (!FManager->deletePattern(Dst)) return false;
  SetModified(true);
  FStates += lvsNeedUpdate;
  SelectItem(selectionAfterDeletion(Dst, s, GetItemCount()), Updt);
  return true;
}

// The target list decides whether the copy is allowed and receives it, so duplicating into another
// list marks that list's set as modified and not this one. A source that is neither a CPat8Tone
// nor a CPat8 is refused.
bool TToneListView::DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  const CPatObj* source = IsValidIndex(Src) ? FManager->getPattern(Src) : nullptr;
  auto* target = dynamic_cast<TToneListView*>(DstView);
  if (source == nullptr || target == nullptr || !target->CanDuplicateItem(Dst, this, Src)) {
    return false;
  }
  std::unique_ptr<CPatObj> copy;
  // A tone's copy shares the set's generator; copies get a fresh identifier.
  if (const auto* tone = dynamic_cast<const CPat8Tone*>(source)) {
    copy = std::make_unique<CPat8Tone>(tone);
  } else if (const auto* plain = dynamic_cast<const CPat8*>(source)) {
    copy = std::make_unique<CPat8>(plain);
  } else {
    return false;
  }
  return target->InsertItem(Dst, std::move(copy), Updt);
}

// The copy of the selected item is in the set before the editor opens. It stays there, and the
// answer is true, whatever the editor returns and even when no editor hook is installed.
bool TToneListView::CreateItem(bool Updt) {
  if (!TkXListView::DuplicateItem(GetItemCount(), GetSelectIndex(), Updt)) return false;
  const auto& edit = presetEditorHooks().ShowToneEditor;
  if (edit) edit(*this);
  // The index is read again because the editor may have left another item current.
  SelectItem(GetSelectIndex(), Updt);
  return true;
}

bool TToneListView::CreateItem(CPenShapeObj*, bool) { return false; }

// The index is ignored: the editor opens for the list as a whole. The selection is renewed even
// when the hook is missing or answers false, and only the return value tells the difference.
bool TToneListView::EditItemValue(Integer) {
  const auto& edit = presetEditorHooks().ShowToneEditor;
  const bool ok = edit && edit(*this);
  SelectItem(GetSelectIndex(), true);
  return ok;
}

void TToneListView::SetSupportCommand(TListViewCommandTypes ACommand) {
  if (ACommand == FSupportCommand) return;
  FSupportCommand = ACommand;
  FBorder = true;
  FPadding = true;
  // Highlighting follows the ability to select, so a list without lvcSelect shows no current item.
  FHilight = ACommand.Contains(lvcSelect);
  FStates += lvsNeedUpdate;
  DrawItems(true);
}

bool TToneListView::GetModified() const {
  return FManager != nullptr ? FManager->Modified() : TkXListView::GetModified();
}

// While a set is attached the flag lives in the set, so it stays with the set after Detach; the
// base class flag serves only a list without one.
void TToneListView::SetModified(bool Value) {
  if (FManager != nullptr) {
    FManager->setModified(Value);
  } else {
    TkXListView::SetModified(Value);
  }
}

void TToneListView::SetAliasAttr(TPoint Offset, Integer Scale, bool Nega) {
  CPat8* active = GetSelectItemRef();
  if (active == nullptr) return;
  if (active->ofs == Offset && active->zoom == Scale && active->Fnega == Nega) return;
  // Must be taken before zoom is overwritten below. Going from scale 100 to 200 calls
  // makeModifiedTone; moving only the offset from (0, 0) to (3, 0) calls updateModifiedPatParam.
  const bool rezoom = active->zoom != Scale;
  active->ofs = Offset;
  active->zoom = Scale;
  active->Fnega = Nega;
  if (rezoom) {
    FManager->makeModifiedTone();
  } else {
    FManager->updateModifiedPatParam();
  }
  SetModified(true);
  DoChange();
}

// --- drawing

void TToneListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                    TListViewItemStatus State) {
  CPatObj* pattern = IsValidIndex(AIndex) ? FManager->getPattern(AIndex) : nullptr;
  if (pattern == nullptr) return;
  if (State.Contains(lviSelect) || State.Contains(lviDragTarget)) {
    AImage.FillRectangle(ARect, FBackground, BlendCopy, BlendCopy);
  }
  const Integer w = ARect.x1 - ARect.x0, h = ARect.y1 - ARect.y0;
  if (w < 1 || h < 1) return;
  // FWork is kept between items and resized only when the icon size changes; a failed resize
  // leaves the item without its thumbnail.
  if ((FWork.Width() != w || FWork.Height() != h) && !FWork.Resize(w, h)) return;
  const sBox box{0, 0, w, h};
  pattern->drawPreview(&FWork, &box);
  // Makes the whole thumbnail opaque, so the blend below does not depend on the alpha drawPreview
  // leaves behind.
  FWork.setAlphaAll(255);
  // The multiply lets the selection colour show through the light parts of the pattern.
  AImage.BlendImage(ARect.x0, ARect.y0, w, h,
                    reinterpret_cast<const TColor32*>(FWork.seekPixel(0, 0)), 0, 0, w, h,
                    BlendMultiply, BlendKeep);
}

// --- the popup

bool TToneListView::CreatePopupForm() {
  // False also when a popup is already open, so a second one never replaces it.
  if (FPopupForm != nullptr) return false;
  FPopupForm = CreateTonePopup(this, FManager);
  return FPopupForm != nullptr;
}

bool TToneListView::DestroyPopupForm() { return DestroyPresetPopup(FPopupForm); }

void TToneListView::RefreshItems(QObject* Sender) {
  // The popup rereads its values before the list is refreshed; any other kind of form, or none,
  // fails the cast and is skipped.
  if (auto* popup = dynamic_cast<TPresetPopupForm*>(FPopupForm.data())) popup->ReadToneAttr();
  TkXListView::RefreshItems(Sender);
}

}  // namespace vg::ui
