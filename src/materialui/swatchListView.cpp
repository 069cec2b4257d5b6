/*
 * Shows the colours of a TSwatchMngr and turns list commands into calls on it. FManager is the set
 * in use, while FOwnSet holds one only as long as the list itself owns it. Inserting and deleting
 * change the set first, then mark it modified, raise lvsNeedUpdate and move the selection. Several
 * methods split on lvcSelect: with it the selected swatch is the current colour, without it
 * FSelectItem and FLastIndex stand in. Colours are packed as BGRA in the set and converted in
 * GetItem, SetItem and InsertItem.
 */
#include "materialui/swatchListView.h"

#include <algorithm>
#include <cstdio>

#include "materialui/listSelection.h"
#include "materialui/presetPopupForm.h"
#include "ui/colorPickerDialog.h"

namespace vg::ui {
namespace {

// The item sizes of the layouts, lvIconS to lvText.
constexpr sSize kSwatchItemSizes[] = {{12, 12}, {16, 16}, {24, 24}, {20, 20},
                                      {24, 24}, {24, 24}, {20, 20}};

// A function-local static is built on first use, so the picker can be replaced even during static
// initialisation. It stays empty until SetSwatchColorPicker fills it.
TSwatchColorPicker& swatchPicker() {
  static TSwatchColorPicker picker;
  return picker;
}

bool runSwatchPicker(TColorPickerValue& value) {
  if (swatchPicker()) return swatchPicker()(value);
  return ExecuteColorPicker(value);
}

// The picker opened in its HSV mode on the colour's red, green and blue; the choice opaque.
bool pickSwatchColor(TColor32 initial, TColor32& chosen) {
  TColorPickerValue value = Color32ToPickerValue(initial);
  value.space = cpHSV;
  // A cancelled picker leaves chosen untouched, so callers must test the result before reading it.
  if (!runSwatchPicker(value)) return false;
  chosen = PickerValueToColor32(value, 255);
  return true;
}

}  // namespace

// Returns the picker that was in place so the caller can put it back. Passing an empty function
// brings back ExecuteColorPicker.
TSwatchColorPicker SetSwatchColorPicker(TSwatchColorPicker picker) {
  return std::exchange(swatchPicker(), std::move(picker));
}

TSwatchListView::TSwatchListView(QWidget* parent)
    : TkXListView(parent), FOwnSet(std::make_unique<TSwatchMngr>()), FManager(FOwnSet.get()) {
  SetSupportType({lvIconS, lvIconM, lvIconL, lvListS, lvListM, lvListL, lvText});
  // The table is indexed by list type, so it needs one entry for each value from lvIconS to
  // lvText, in enum order. The sizes are filled in before SetListType picks a layout.
  for (Integer t = lvIconS; t <= lvText; ++t) FItemSizes[std::size_t(t)] = kSwatchItemSizes[t];
  SetListType(lvIconS);
}

// The popup was created with this list and its set, so it goes before the members, FOwnSet among
// them, are destroyed.
TSwatchListView::~TSwatchListView() { DestroyPopupForm(); }

// --- the set

void TSwatchListView::Attach(TSwatchMngr* set) {
  if (set == nullptr) return;
  FStates += lvsNeedUpdate;
  // Attaching the list's own set again must not free it. For another set the own one dies here,
  // and FManager points to freed memory until the next statement, so nothing may read it in
  // between.
  if (set != FOwnSet.get()) FOwnSet.reset();
  FManager = set;
  passSizes();
  FLastIndex = 0;
  if (FSupportCommand.Contains(lvcSelect)) SelectItem(0, false);
  UpdateDisplayPosition(true);
  DrawButton();
  if (FOnChangeManager) FOnChangeManager(this);
}

TSwatchMngr* TSwatchListView::Detach() {
  // Taken before FManager is rebound. Only a set the list made needs release(), or the assignment
  // to FOwnSet below would delete what is about to be returned.
  TSwatchMngr* set = FManager;
  // The list's own set goes with it to the caller.
  if (FOwnSet != nullptr && set == FOwnSet.get()) static_cast<void>(FOwnSet.release());
  FOwnSet = std::make_unique<TSwatchMngr>();
  FManager = FOwnSet.get();
  FStates += lvsNeedUpdate;
  return set;
}

// The set needs the item size and the number of items per view, which change with the bound set,
// the bounds and the item size. Callers run the base class's resize first so that both values are
// current.
void TSwatchListView::passSizes() {
  FManager->setItemSize(GetItemSize());
  FManager->setRepeatSize(GetItemsPerView());
}

void TSwatchListView::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TkXListView::SetBounds(ALeft, ATop, AWidth, AHeight);
  passSizes();
}

void TSwatchListView::resizeEvent(QResizeEvent* event) {
  TkXListView::resizeEvent(event);
  passSizes();
}

void TSwatchListView::SetItemSize(sSize ASize) {
  TkXListView::SetItemSize(ASize);
  // Called from the base's constructor path before a set is bound.
  if (FManager != nullptr) FManager->setItemSize(ASize);
}

// --- items

Integer TSwatchListView::GetItemCount() const { return FManager->ItemCount(); }
// The count comes from the set, so a requested count is ignored.
void TSwatchListView::SetItemCount(Integer) {}
TListViewItemTypes TSwatchListView::GetItemType(Integer) const { return {lviFixedName}; }

TColor32 TSwatchListView::GetItem(Integer AIndex) const {
  return TColor32::fromBgra(FManager->GetColor(AIndex));
}

void TSwatchListView::SetItem(Integer AIndex, TColor32 Value) {
  FManager->SetColor(AIndex, Value.bgra());
  DoChange();
}

QString TSwatchListView::GetItemName(Integer AIndex) const {
  const TColor32 c = GetItem(AIndex);
  char text[40];
  // Pads each channel to three digits and leaves alpha out: 5, 128, 255 gives "R 005, G 128, B
  // 255", 19 characters in a buffer of 40.
  std::snprintf(text, sizeof text, "R %3.3d, G %3.3d, B %3.3d", int(c.r), int(c.g), int(c.b));
  return QString::fromLatin1(text);
}

TColor32 TSwatchListView::SelectColor() const {
  if (FSupportCommand.Contains(lvcSelect)) return GetItem(GetSelectIndex());
  return FSelectItem;
}

void TSwatchListView::SetSelectColor(TColor32 Value) {
  if (FSupportCommand.Contains(lvcSelect)) {
    // In select mode this overwrites the selected swatch in the set and fires the change;
    // otherwise only the list's own colour changes.
    SetItem(GetSelectIndex(), Value);
  } else {
    FSelectItem = Value;
  }
}

void TSwatchListView::DoPutItem(TColor32& Item) {
  if (FOnPutItem) {
    FOnPutItem(this, Item);
  } else if (FSupportCommand.Contains(lvcSelect)) {
    Item = GetItem(GetSelectIndex());
  } else {
    Item = TColor32{};
  }
}

// --- commands

bool TSwatchListView::CanDropItem(Integer, Integer, bool) const { return false; }
bool TSwatchListView::CanMoveItem(Integer, Integer, bool) const { return false; }

bool TSwatchListView::InsertItem(Integer AIndex, TColor32 Item, bool Updt) {
  // Has to be read before the insert. With 5 swatches, index 5 is invalid and means append, but it
  // is valid once the sixth is in.
  const bool append = !FManager->IsValidIndex(AIndex);
  if (!FManager->InsertItem(AIndex, Item.bgra())) return false;
  SetModified(true);
  FStates += lvsNeedUpdate;
  SelectItem(append ? GetItemCount() - 1 : AIndex, Updt);
  return true;
}

bool TSwatchListView::CreateItem(TColor32 initColor, bool Updt) {
  TColor32 chosen;
  if (!pickSwatchColor(initColor, chosen)) return false;
  InsertItem(GetItemCount(), chosen, Updt);
  return true;
}

bool TSwatchListView::CreateItem(bool Updt) { return CreateItem(MakeColor32(0, 0, 0, 255), Updt); }

bool TSwatchListView::CreateItem(CPenShapeObj*, bool) { return false; }

bool TSwatchListView::DeleteItem(Integer Dst, bool Updt) {
  if (!FManager->DeleteItem(Dst)) return false;
  SetModified(true);
  FStates += lvsNeedUpdate;
  const Integer count = GetItemCount();
  if (FSupportCommand.Contains(lvcSelect)) {
    const Integer s = GetSelectIndex();
    SelectItem(selectionAfterDeletion(Dst, s, count), Updt);
  } else {
    // Keeps the last position on the same swatch: with FLastIndex 5, deleting swatch 2 gives 4,
    // while deleting swatch 5 or a later one leaves 5.
    if (Dst < FLastIndex) {
      --FLastIndex;
    } else {
      FLastIndex = std::min(FLastIndex, count);
    }
    UpdateDisplayPosition(true);
  }
  DrawItems(true);
  return true;
}

bool TSwatchListView::DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  if (!FManager->IsValidIndex(Src)) return false;
  auto* target = dynamic_cast<TSwatchListView*>(DstView);
  if (target == nullptr) return false;
  // The clamp allows the count itself, which appends. The colour is read before the insert, so
  // copying within one list works too.
  return target->InsertItem(std::clamp(Dst, 0, target->GetItemCount()), GetItem(Src), Updt);
}

bool TSwatchListView::PutItem(Integer Dst, bool Updt) {
  if (!IsValidIndex(Dst)) Dst = GetItemCount();
  FLastIndex = Dst;
  TColor32 colour;
  // The colour is fetched before InsertItem, which moves the selection that DoPutItem may read.
  DoPutItem(colour);
  const bool ok = InsertItem(Dst, colour, true);
  if (FSupportCommand.Contains(lvcSelect)) SelectItem(Dst, true);
  if (Updt) UpdateDisplayPosition(true);
  return ok;
}

bool TSwatchListView::DuplicateItem(TkXListView* DstView, Integer Dst, bool Updt) {
  auto* target = dynamic_cast<TSwatchListView*>(DstView);
  if (target == nullptr) return false;
  TColor32 colour;
  DoPutItem(colour);
  return target->InsertItem(std::clamp(Dst, 0, target->GetItemCount()), colour, Updt);
}

bool TSwatchListView::EditItemValue(Integer AIndex) {
  if (!FManager->IsValidIndex(AIndex)) return false;
  TColor32 chosen;
  if (!pickSwatchColor(GetItem(AIndex), chosen)) return false;
  // Marked before SetItem, whose change notification then finds the set already modified.
  SetModified(true);
  SetItem(AIndex, chosen);
  FStates += lvsNeedUpdate;
  DrawItems(true);
  return true;
}

void TSwatchListView::SetSupportCommand(TListViewCommandTypes ACommand) {
  if (ACommand == FSupportCommand) return;
  FSupportCommand = ACommand;
  // A new command set also turns border, padding and highlight off, so a caller that wants them
  // must set them afterwards.
  FBorder = false;
  FPadding = false;
  FHilight = false;
  FStates += lvsNeedUpdate;
  DrawItems(true);
}

bool TSwatchListView::GetModified() const { return FManager->Modified(); }

void TSwatchListView::SetModified(bool Value) { FManager->SetModified(Value); }

// --- drawing

void TSwatchListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                      TListViewItemStatus) {
  if (!FManager->IsValidIndex(AIndex)) return;
  const TColor32 c = GetItem(AIndex);
  AImage.FillRectangle(ARect, c, BlendCopy, BlendCopy);
  if (AIndex == GetSelectIndex()) {
    // The complement turns 200 into 55. ~ works on int, so the cast cuts the result back to eight
    // bits; alpha is kept.
    const TColor32 inverse = MakeColor32(Byte(~c.b), Byte(~c.g), Byte(~c.r), c.a);
    AImage.DrawRectangle(ARect, 1, inverse, BlendCopy, BlendCopy);
  }
}

// --- the popup

bool TSwatchListView::CreatePopupForm() {
  if (FPopupForm != nullptr) return false;
  FPopupForm = CreateSwatchPopup(this, FManager);
  return FPopupForm != nullptr;
}

bool TSwatchListView::DestroyPopupForm() { return DestroyPresetPopup(FPopupForm); }

}  // namespace vg::ui
