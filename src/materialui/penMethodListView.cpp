/*
 * Lists the brushes of a pen method set, either all of them or those of one pen method, and holds
 * the working settings that are edited before SaveAlias writes them to the selected brush. In the
 * filtered view a row is not a set index, so SetIndexOf and RowOf translate between the two.
 * Selecting a row makes its preset current in the set and reads it into FAliasParam, which may
 * refer to the nib's pyramid instead of owning one. AliasRef therefore checks that reference
 * through stored ids before it hands the settings out. A row is remembered for each pen method, so
 * switching methods can return to the earlier selection.
 */
#include "materialui/penMethodListView.h"

#include <algorithm>
#include <cmath>

#include "core/TrueCnvs.h"
#include "materialui/penMethodRows.h"
#include "materialui/listSelection.h"
#include "materialui/presetEditorHooks.h"
#include "materialui/presetPopupForm.h"
#include "ui/nibPreview.h"

namespace vg::ui {
namespace {

// The working settings' values by kind: one row per kind a value type can set.
struct SingleAliasRow {
  // A setter function instead of a field pointer, because some kinds need more than an assignment:
  // radius and shape scale go through methods, and the smooth level is rounded.
  TPaintParamType kind;
  void (*set)(TPaintParam& p, Single v);
};
// These kinds are plain bool fields, so a member pointer is enough.
struct BoolAliasRow {
  TPaintParamType kind;
  bool TPaintParam::*field;
};

// clang-format off
constexpr SingleAliasRow kSingleAliasRows[] = {
    {ppDensity, [](TPaintParam& p, Single v) { p.FDensity = v; }},
    {ppSpace, [](TPaintParam& p, Single v) { p.FSpace = v; }},
    {ppEffect1, [](TPaintParam& p, Single v) { p.FEffect1 = v; }},
    {ppEffect2, [](TPaintParam& p, Single v) { p.FEffect2 = v; }},
    {ppEffect3, [](TPaintParam& p, Single v) { p.FEffect3 = v; }},
    {ppPrsGamma, [](TPaintParam& p, Single v) { p.FPrsGamma = v; }},
    {ppSmoothLevel, [](TPaintParam& p, Single v) {
       // Converting a float that doesn't fit an integer is undefined, so NaN and infinities become
       // 0 and the rest is clamped first: 2.6 gives 3, and 5e9 gives 1000000000.
       p.FSmoothLevel = std::isfinite(v) ? Integer(std::clamp(std::nearbyint(v), -1e9f, 1e9f)) : 0;
     }},
    {ppRadius, [](TPaintParam& p, Single v) { p.SetRadius(v); }},
    {ppMinRadius, [](TPaintParam& p, Single v) { p.FMinRadius = v; }},
    {ppAspect, [](TPaintParam& p, Single v) { p.FAspect = v; }},
    {ppRotation, [](TPaintParam& p, Single v) { p.FRotation = v; }},
    {ppFlat, [](TPaintParam& p, Single v) { p.FFlat = v; }},
    {ppAdd, [](TPaintParam& p, Single v) { p.FAdd = v; }},
    {ppShapeImage, [](TPaintParam& p, Single v) { p.SetShapeImageScale(v); }},
};
constexpr BoolAliasRow kBoolAliasRows[] = {
    {ppPrsDensity, &TPaintParam::FPrsDensity},
    {ppPrsRadius, &TPaintParam::FPrsRadius},
    {ppUseGradient, &TPaintParam::FUseGradient},
    {ppUseTone, &TPaintParam::FUseTone},
    {ppSmoothEdge, &TPaintParam::FSmoothEdge},
    {ppDigitize, &TPaintParam::FDigitize},
};
// clang-format on

}  // namespace

TPenMethodListView::TPenMethodListView(QWidget* parent) : TkXListView(parent) {
  SetSupportType(TListViewTypes::FromBits(1023) - lvCheckDrop);
  SetListType(lvIconM);
}

TPenMethodListView::~TPenMethodListView() { DestroyPopupForm(); }

// --- binding

void TPenMethodListView::Attach(CPenMethodMngr* set, TStroke* stroke) {
  FManager = set;
  FStroke = stroke;
  // IsValidIndex and GetSelectIndex read FManager, so it has to be assigned before this point. An
  // empty list gets -1.
  if (!IsValidIndex(0)) {
    FLastIndex = -1;
  } else {
    FLastIndex = FSupportCommand.Contains(lvcSelect) ? GetSelectIndex() : 0;
  }
  FStates += lvsNeedUpdate;
  DrawButton();
  UpdateDisplayPosition(true);
  if (FOnChangeManager) FOnChangeManager(this);
}

// The working settings are not cleared here. If they still refer to a nib's pyramid,
// aliasReferenceLive answers false without a set, and the next AliasRef replaces them with
// defaults.
CPenMethodMngr* TPenMethodListView::Detach() {
  CPenMethodMngr* set = FManager;
  FManager = nullptr;
  FStroke = nullptr;
  FLastIndex = -1;
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  return set;
}

// --- rows

Byte TPenMethodListView::typeAt(Integer index) const {
  // Takes a set index, not a row, and needs an attached set; the callers check for one.
  return getPenMethodTypeOf(FManager->getObj(index));
}

// With all brushes shown, the row is returned unchecked, so test it with IsValidIndex first where
// it matters.
Integer TPenMethodListView::SetIndexOf(Integer row) const {
  if (FManager == nullptr) return -1;
  if (ShowAll()) return row;
  return penMethodRowToIndex(
      FManager->count(), [this](Integer i) { return typeAt(i); }, FPenMtdType, row);
}

// The inverse of SetIndexOf. Unlike that method, it checks the index in the full view and gives -1
// for one that is not in the set.
Integer TPenMethodListView::RowOf(Integer index) const {
  if (FManager == nullptr) return -1;
  if (ShowAll()) return FManager->isValid(index) ? index : -1;
  return penMethodIndexToRow(
      FManager->count(), [this](Integer i) { return typeAt(i); }, FPenMtdType, index);
}

CPenMethodObj* TPenMethodListView::GetPenMtdObjRef(Integer row) const {
  if (!IsValidIndex(row)) return nullptr;
  return FManager->getObj(SetIndexOf(row));
}

Integer TPenMethodListView::GetItemCount() const {
  if (FManager == nullptr) return 0;
  if (ShowAll()) return FManager->count();
  return penMethodRowCount(
      FManager->count(), [this](Integer i) { return typeAt(i); }, FPenMtdType);
}

// The count follows from the set and the view type, so there is nothing to store.
void TPenMethodListView::SetItemCount(Integer) {}

bool TPenMethodListView::IsValidIndex(Integer AIndex) const {
  if (FManager == nullptr) return false;
  if (ShowAll()) return FManager->isValid(AIndex);
  return AIndex >= 0 && AIndex < GetItemCount();
}

TListViewItemTypes TPenMethodListView::GetItemType(Integer) const { return {}; }

QString TPenMethodListView::GetItemName(Integer AIndex) const {
  const CPenMethodObj* preset = GetPenMtdObjRef(AIndex);
  return preset != nullptr ? QString::fromStdString(preset->Name()) : QString();
}

void TPenMethodListView::SetItemName(Integer AIndex, const QString& AName) {
  CPenMethodObj* preset = GetPenMtdObjRef(AIndex);
  const std::string name = AName.toStdString();
  // A non-null preset also proves that a set is attached, which the setModified call below depends
  // on.
  if (preset == nullptr || preset->Name() == name) return;
  preset->setName(name);
  FManager->setModified(true);
  DoChange();
}

// --- selection

Integer TPenMethodListView::GetSelectIndex() const {
  if (!FSupportCommand.Contains(lvcSelect) || FManager == nullptr) return -1;
  const Integer cur = FManager->getCurIndex();
  if (ShowAll()) return cur;
  // In the filtered view the set's current brush may belong to another pen method; then the row
  // remembered for the shown one is used. A remembered row past the end falls back to 0: row 4
  // with three rows left gives 0. An empty filtered list gives 0 too, so check the result with
  // IsValidIndex before use.
  if (FManager->isValid(cur) && typeAt(cur) == FPenMtdType) return RowOf(cur);
  const Integer remembered = FPenMtdIndexs[FPenMtdType];
  return remembered < GetItemCount() ? remembered : 0;
}

void TPenMethodListView::SetSelectIndex(Integer Value) {
  // FSelecting stops a handler that runs during the selection from starting another one. It is
  // cleared before the final DoChange, so handlers called there may select again.
  if (!IsValidIndex(Value) || FSelecting) return;
  FSelecting = true;
  if (!FSupportCommand.Contains(lvcSelect)) {
    DoChange();
    FSelecting = false;
    return;
  }
  if (ShowAll()) {
    FManager->setCurIndex(Value);
    const Byte type = typeAt(Value);
    // This bound protects both the enum cast and the index into FPenMtdIndexs; a preset of a
    // higher type is selected without being remembered.
    if (type <= pmtAirBrush6) {
      if (type != FPenMtdType) {
        FPenMtdType = TPenMethodType(type);
        // Handlers run here with the set's current brush already changed but the working settings
        // not read yet.
        if (FOnChangePaintMode) FOnChangePaintMode(this);
      }
      FPenMtdIndexs[type] = penMethodIndexToRow(
          FManager->count(), [this](Integer i) { return typeAt(i); }, type, Value);
    }
  } else {
    // The remembered value is a row within the pen method, while the set needs its own index.
    FPenMtdIndexs[FPenMtdType] = Value;
    FManager->setCurIndex(SetIndexOf(Value));
  }
  if (CPenMethodObj* preset = FManager->getCurObj()) {
    // The pyramid is built first because the settings are then read by reference and will point to
    // it.
    if (preset->shapeObj) preset->shapeObj->MakeRipmap();
    readAlias(preset, true);
  }
  FLastIndex = Value;
  FSelecting = false;
  DoChange();
}

// Ids are stored instead of pointers, so that the preset and its nib can be looked up again after
// the set has changed. A preset without a nib stores 0.
void TPenMethodListView::readAlias(CPenMethodObj* preset, bool reference) {
  FAliasParam.Read(preset, reference);
  FAliasPresetId = preset->ID();
  FAliasNibId = preset->shapeObj ? preset->shapeObj->ID() : 0;
}

// Settings that refer to no pyramid always pass. Otherwise the preset must still be in the set,
// still have the same nib, and that nib must still hold the very pyramid the settings point to.
// The stored pointer is only compared here, as its target may already be gone.
bool TPenMethodListView::aliasReferenceLive() const {
  if (!FAliasParam.RefRipmaps() || FAliasParam.ShapeRipmaps() == nullptr) return true;
  if (FManager == nullptr) return false;
  const CPenMethodObj* preset = FManager->getObj(FManager->findIndex(FAliasPresetId));
  return preset != nullptr && preset->shapeObj && preset->shapeObj->ID() == FAliasNibId &&
         preset->shapeObj->currentRipmap() == FAliasParam.ShapeRipmaps();
}

// Not const, because a stale reference can trigger a new selection, with its handlers. The result
// refers to FAliasParam itself, so a later selection or edit changes what the caller sees.
const TPaintParam& TPenMethodListView::AliasRef() {
  if (!aliasReferenceLive()) {
    // The referenced pyramid is gone: the selection is read again; when nothing can be read,
    // the settings fall back to the defaults of their mode, which reference nothing.
    const Integer row = GetSelectIndex();
    // During a selection SetSelectIndex would return at once, so it is not tried. Without a set
    // the row is -1, and the defaults below apply directly.
    if (IsValidIndex(row) && !FSelecting) SetSelectIndex(row);
    if (!aliasReferenceLive()) FAliasParam = TPaintParam(FAliasParam.mode());
  }
  return FAliasParam;
}

// --- pen method and view type

TPaintMode TPenMethodListView::PaintMode() const {
  return getPaintModeOfPenMethodType(FPaintLevel, FPenMtdType);
}

void TPenMethodListView::SetPaintMode(TPaintMode mode) {
  FPaintLevel = getPaintLevel(mode);
  const Byte type = paintModeToPenMethodType(mode);
  if (type <= pmtAirBrush6 && type != FPenMtdType) {
    FPenMtdType = TPenMethodType(type);
    FStates += lvsNeedUpdate;
    if (FOnChangePaintMode) FOnChangePaintMode(this);
  }
  // Read after FPenMtdType has changed, so that in the filtered view the row belongs to the new
  // pen method.
  const Integer row = GetSelectIndex();
  if (CPenMethodObj* preset = GetPenMtdObjRef(row)) readAlias(preset, false);
  SelectItem(row, false);
  UpdateDisplayPosition(true);
  DoChange();
}

void TPenMethodListView::SetPaintLevel(TPaintLevel level) {
  if (level == FPaintLevel) return;
  FPaintLevel = level;
  DoChange();
}

void TPenMethodListView::SetShowAll(bool value) {
  SetListViewType(value ? vtAll : vtByTypeVersion);
  UpdateDisplayPosition(true);
}

// Row numbers change their meaning with the view type; a row kept from before the switch has to be
// converted through its set index.
void TPenMethodListView::SetListViewType(TPenMethodListViewType value) {
  if (value == FListViewType) return;
  FListViewType = value;
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
}

// --- commands

bool TPenMethodListView::CanDropItem(Integer, Integer, bool) const { return false; }
bool TPenMethodListView::CanMoveItem(Integer, Integer, bool) const { return false; }

bool TPenMethodListView::CanDeleteItem(Integer Dst) const {
  if (!TkXListView::CanDeleteItem(Dst)) return false;
  // The last brush of a pen method stays.
  const Byte type = typeAt(SetIndexOf(Dst));
  // Counted by the brush's own type, also when all are shown: in a list of ten rows, a brush that
  // is the only one of its type can't be deleted.
  return penMethodRowCount(
             FManager->count(), [this](Integer i) { return typeAt(i); }, type) > 1;
}

bool TPenMethodListView::AppendItem(std::unique_ptr<CPenMethodObj> preset, bool Updt) {
  if (FManager == nullptr) return false;
  // Taken before the append, the count is the new brush's row: with three rows it becomes row 3.
  // In the filtered view this relies on the preset having the shown pen method.
  const Integer row = GetItemCount();
  if (FManager->appendMethod(std::move(preset)) < 0) return false;
  FStates += lvsNeedUpdate;
  FManager->setModified(true);
  SelectItem(row, Updt);
  return true;
}

bool TPenMethodListView::InsertItem(Integer index, std::unique_ptr<CPenMethodObj> preset,
                                    bool Updt) {
  if (FManager == nullptr) return false;
  if (ShowAll() && !FManager->isValid(index)) return AppendItem(std::move(preset), Updt);
  // The index here is a set index, not a row as in the other commands. The place that insertMethod
  // returns is used for the selection, since it need not be the one asked for.
  const Integer at = FManager->insertMethod(index, std::move(preset));
  if (at < 0) return false;
  FStates += lvsNeedUpdate;
  FManager->setModified(true);
  // The row that shows the inserted preset.
  SelectItem(RowOf(at), Updt);
  return true;
}

bool TPenMethodListView::DeleteItem(Integer Dst, bool Updt) {
  if (!CanDeleteItem(Dst)) return false;
  const Integer s = GetSelectIndex();
  if (!FManager->deleteMethod(SetIndexOf(Dst))) return false;
  FManager->setModified(true);
  FStates += lvsNeedUpdate;
  // Everything here is in rows of the current view, with the selection read before the deletion
  // and the count after it. Deleting the selected row 2 of three leaves two rows and selects
  // min(2, 1) = 1.
  SelectItem(selectionAfterDeletion(Dst, s, GetItemCount()), Updt);
  return true;
}

bool TPenMethodListView::DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  const CPenMethodObj* source = GetPenMtdObjRef(Src);
  auto* target = dynamic_cast<TPenMethodListView*>(DstView);
  if (source == nullptr || target == nullptr || !target->CanDuplicateItem(Dst, this, Src)) {
    return false;
  }
  auto copy = std::make_unique<CPenMethodObj>();
  // The copy is completed before the target list is touched, so a failed copy leaves the target
  // unchanged.
  if (!copy->copy(*source)) return false;
  // The destination arrives as a row of the target list, whose view may differ from this one's, so
  // the target does the conversion.
  const Integer index = target->ShowAll() ? Dst : target->SetIndexOf(Dst);
  return target->InsertItem(index, std::move(copy), Updt);
}

bool TPenMethodListView::CreateItem(bool Updt) {
  if (!DuplicateItem(this, GetItemCount(), GetSelectIndex(), Updt)) return false;
  const auto& edit = presetEditorHooks().EditPenMethodPresets;
  // The editor's result is not looked at: the duplicate has already been added and stays.
  if (edit) edit(*this);
  SelectItem(GetSelectIndex(), Updt);
  return true;
}

bool TPenMethodListView::CreateItem(CPenShapeObj*, bool) { return false; }

// The index is ignored and the editor gets the whole list. Without a registered editor the answer
// is false, but the selection is still renewed.
bool TPenMethodListView::EditItemValue(Integer) {
  const auto& edit = presetEditorHooks().EditPenMethodPresets;
  const bool ok = edit && edit(*this);
  SelectItem(GetSelectIndex(), true);
  return ok;
}

bool TPenMethodListView::GetModified() const {
  return FManager != nullptr ? FManager->Modified() : TkXListView::GetModified();
}

void TPenMethodListView::SetModified(bool Value) {
  if (FManager != nullptr) {
    FManager->setModified(Value);
  } else {
    TkXListView::SetModified(Value);
  }
}

// --- the working settings

bool TPenMethodListView::SaveAlias() {
  // Until this runs, edits made through SetAliasParam exist only in FAliasParam and the preset
  // keeps its old values.
  CPenMethodObj* preset = GetPenMtdObjRef(GetSelectIndex());
  if (preset == nullptr) return false;
  FAliasParam.Write(preset);
  FManager->setModified(true);
  DoChange();
  return true;
}

// Leaves the stored preset and nib ids alone and reports no change, unlike the setters below.
void TPenMethodListView::ReadAlias(const TPaintParam& settings) { FAliasParam.Read(&settings); }

void TPenMethodListView::aliasChanged() { DoChange(); }

// The type of the value picks the overload, and the kind picks the field. A kind that this value
// type can't set changes nothing, yet the change is still reported.
void TPenMethodListView::SetAliasParam(TPaintParamType kind, Single value) {
  for (const SingleAliasRow& row : kSingleAliasRows) {
    if (row.kind == kind) row.set(FAliasParam, value);
  }
  aliasChanged();
}

void TPenMethodListView::SetAliasParam(TPaintParamType kind, bool value) {
  for (const BoolAliasRow& row : kBoolAliasRows) {
    if (row.kind == kind) FAliasParam.*row.field = value;
  }
  aliasChanged();
}

// Pass a real std::string: among these overloads a string literal would choose the bool one,
// because the built-in pointer conversion wins over a constructor.
void TPenMethodListView::SetAliasParam(TPaintParamType kind, const std::string& value) {
  if (kind == ppItemName) FAliasParam.FItemName = value;
  aliasChanged();
}

void TPenMethodListView::SetAliasParam(TPaintParamType kind, TPaintAirMap value) {
  if (kind == ppAirMap) FAliasParam.FAirMap = value;
  aliasChanged();
}

void TPenMethodListView::SetAliasParam(TPaintParamType kind, const TMTC* value) {
  if (kind == ppUserIcon) FAliasParam.SetIconImage(value);
  aliasChanged();
}

// The same kind has two meanings: with a channel ppShapeImage replaces the image, with a Single it
// sets the image's scale.
void TPenMethodListView::SetAliasParam(TPaintParamType kind, const TChannel* value) {
  if (kind == ppShapeImage) FAliasParam.SetShapeImage(value);
  aliasChanged();
}

void TPenMethodListView::SetAliasParam(TPaintParamType kind, TInterpolateType value) {
  if (kind == ppInterpolateType) FAliasParam.FInterpolateType = value;
  aliasChanged();
}

// Only the nib id is renewed; the preset id stays that of the last preset read, and
// aliasReferenceLive looks for the nib there. A null nib changes nothing but is still reported.
void TPenMethodListView::SetAliasShape(CPenShapeObj* nib, bool byReference) {
  if (nib != nullptr) {
    FAliasParam.Read(nib, byReference);
    FAliasNibId = nib->ID();
  }
  DoChange();
}

// --- drawing

void TPenMethodListView::DrawItemNormal(Integer AIndex, TListViewItemStatus State) {
  // A drop target is drawn plain.
  TkXListView::DrawItemNormal(AIndex, State - lviDropTarget);
}

// The icon passes through FIconParam instead of the working settings, so drawing rows leaves
// FAliasParam untouched.
void TPenMethodListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                         TListViewItemStatus) {
  const CPenMethodObj* preset = GetPenMtdObjRef(AIndex);
  if (preset == nullptr || ARect.x1 <= ARect.x0 || ARect.y1 <= ARect.y0) return;
  // A preset without icon of its own shows the built-in pencil icon.
  FIconParam.SetIconImage(preset->orgIconTC.get());
  DrawIcon(FIconParam, AImage, ARect);
}

// --- the popup

bool TPenMethodListView::CreatePopupForm() {
  if (FPopupForm != nullptr) return false;
  FPopupForm = CreatePenMethodPopup(this, FManager);
  return FPopupForm != nullptr;
}

bool TPenMethodListView::DestroyPopupForm() { return DestroyPresetPopup(FPopupForm); }

void TPenMethodListView::RefreshItems(QObject* Sender) {
  // The popup may have been switched to another pen method. This list takes that over before the
  // base refreshes, because in the filtered view the rows depend on it.
  if (auto* popup = dynamic_cast<TPenMethodListView*>(PopupList())) {
    if (popup->PenMtdType() != FPenMtdType) {
      FPenMtdType = popup->PenMtdType();
      if (FOnChangePaintMode) FOnChangePaintMode(this);
    }
  }
  TkXListView::RefreshItems(Sender);
}

}  // namespace vg::ui
