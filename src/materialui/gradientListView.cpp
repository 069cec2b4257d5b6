/*
 * Presents a gradient set as a list of thumbnails and passes edits on to the set, which holds the
 * gradients, the current index and the working copy. Without a set the list counts no items and
 * IsValidIndex answers false, so it can stay on screen between Detach and the next Attach. Adding
 * or removing a gradient changes the set first, then marks it modified, raises lvsNeedUpdate and
 * selects a row. An attribute edit goes to the working copy first, then to the current gradient
 * and, without own settings, to the common attribute.
 */
#include "materialui/gradientListView.h"

#include <algorithm>

#include "gradient/gradation.h"
#include "materialui/listSelection.h"
#include "materialui/presetPopupForm.h"
#include "materialui/presetEditorHooks.h"
#include "platform/warning.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {
namespace {

const char16_t* const kGradOperationFailed = u"操作に失敗しました";

}  // namespace

TGradientListView::TGradientListView(QWidget* parent) : TkXListView(parent) {
  FUseCheckBoard = true;
  SetSupportType(TListViewTypes::FromBits(1023));
  SetListType(lvIconM);
}

// The popup was created with this list as its argument, so it goes before the list's own members
// do.
TGradientListView::~TGradientListView() { DestroyPopupForm(); }

// The list's common values are taken from the new set; with a null set they keep what they last
// showed. The change handler runs last, when index, attribute and display already belong to the
// new set.
void TGradientListView::Attach(CGradMngr* set) {
  FManager = set;
  if (FSupportCommand.Contains(lvcSelect)) {
    FLastIndex = set != nullptr ? set->getCurIndex() : -1;
  } else {
    FLastIndex = IsValidIndex(0) ? 0 : -1;
  }
  FStates += lvsNeedUpdate;
  if (set != nullptr) SetCommonAttr(set->GetCommonAttr());
  UpdateDisplayPosition(true);
  if (FOnChangeManager) FOnChangeManager(this);
}

// Hands the set back to the caller and leaves the list empty. Unlike Attach, it doesn't run
// FOnChangeManager.
CGradMngr* TGradientListView::Detach() {
  CGradMngr* set = FManager;
  FManager = nullptr;
  FLastIndex = -1;
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
  return set;
}

void TGradientListView::redrawAll() {
  FStates += lvsNeedUpdate;
  DrawItems(true);
  update();
}

// --- items

Integer TGradientListView::GetItemCount() const {
  return FManager != nullptr ? FManager->count() : 0;
}

// False without a set, so code that has passed this test may use FManager without a null check of
// its own.
bool TGradientListView::IsValidIndex(Integer AIndex) const {
  return FManager != nullptr && FManager->isValidIndex(AIndex);
}

CGradObj* TGradientListView::GetItemRef(Integer AIndex) const {
  return FManager != nullptr ? FManager->getGrad(AIndex) : nullptr;
}

QString TGradientListView::GetItemName(Integer AIndex) const {
  const CGradObj* g = GetItemRef(AIndex);
  return g != nullptr ? QString::fromStdString(g->crsg().name()) : QString();
}

// A fixed name or an unchanged one returns early, so neither marks the set modified nor reports a
// change.
void TGradientListView::SetItemName(Integer AIndex, const QString& AName) {
  CGradObj* g = GetItemRef(AIndex);
  if (g == nullptr || GetItemType(AIndex).Contains(lviFixedName)) return;
  const std::string name = AName.toStdString();
  if (g->crsg().name() == name) return;
  g->crsg().setName(name);
  SetModified(true);
  DoChange();
}

// SetItemName tests lviFixedName and InsertItem tests lviFixedIndex, so these flags decide what
// the commands refuse. Without a set the answer is the same as for a special gradient.
TListViewItemTypes TGradientListView::GetItemType(Integer AIndex) const {
  if (FManager == nullptr || FManager->isSpecialIdx(AIndex)) {
    return {lviDisableDrag, lviFixedIndex, lviFixedName, lviFixedValue};
  }
  // The special gradient alone: nothing goes anywhere.
  if (FManager->hasSpecialGrad() && FManager->count() == 1) return {lviFixedIndex};
  return {};
}

// --- selection

Integer TGradientListView::GetSelectIndex() const {
  if (FManager == nullptr || !FSupportCommand.Contains(lvcSelect)) return -1;
  return FManager->getCurIndex();
}

// The current gradient moves before makeModifiedGrad runs; in the other order that call would
// still meet the old one. Without lvcSelect the set's current gradient stays where it is, but the
// change is reported all the same.
void TGradientListView::SetSelectIndex(Integer Value) {
  if (!IsValidIndex(Value)) return;
  if (FSupportCommand.Contains(lvcSelect)) FManager->setCurGrad(Value);
  FManager->makeModifiedGrad();
  FLastIndex = Value;
  DoChange();
}

CGradObj* TGradientListView::GetSelectItemRef() const {
  if (FManager == nullptr || !FSupportCommand.Contains(lvcSelect)) return nullptr;
  return FManager->getActiveGrad();
}

void TGradientListView::SetSelectItem(const CGradObj& grad) {
  if (FManager != nullptr && FSupportCommand.Contains(lvcSelect)) {
    SetItem(FManager->getCurIndex(), grad);
  }
}

// Copies into the existing object, so pointers obtained from GetItemRef stay valid. Handing in the
// item itself is a no-op.
void TGradientListView::SetItem(Integer AIndex, const CGradObj& grad) {
  CGradObj* g = GetItemRef(AIndex);
  if (g == nullptr || g == &grad) return;
  g->copy(grad);
  SetModified(true);
  DoChange();
}

// --- guards and commands

bool TGradientListView::CanDropItem(Integer, Integer, bool) const { return false; }
// This form refuses each move; the two-argument form below still allows one unless the target is a
// special gradient.
bool TGradientListView::CanMoveItem(Integer, Integer, bool) const { return false; }

bool TGradientListView::CanMoveItem(Integer Dst, Integer Src) const {
  return TkXListView::CanMoveItem(Dst, Src) &&
         (FManager == nullptr || !FManager->isSpecialIdx(Dst));
}

bool TGradientListView::CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  return TkXListView::CanInsertItem(Dst, SrcView, Src) &&
         (FManager == nullptr || !FManager->isSpecialIdx(Dst));
}

// The last gradient of a set can't be deleted. The count is 0 without a set, so the test for more
// than one also keeps isSpecialIdx from being called on a null FManager.
bool TGradientListView::CanDeleteItem(Integer Dst) const {
  return TkXListView::CanDeleteItem(Dst) && GetItemCount() > 1 && !FManager->isSpecialIdx(Dst);
}

// The gradient is taken by value: a caller that moved it in has given it up even when the answer
// is false.
bool TGradientListView::AppendItem(std::unique_ptr<CGradObj> grad, bool Updt) {
  if (FManager == nullptr) return false;
  const Integer at = FManager->appendGrad(std::move(grad));
  if (at < 0) return false;
  FStates += lvsNeedUpdate;
  SetModified(true);
  SelectItem(at, Updt);
  return true;
}

// An index that is no item turns into an append. CreateItem relies on this when it passes the item
// count, one past the last row, as the destination.
bool TGradientListView::InsertItem(Integer AIndex, std::unique_ptr<CGradObj> grad, bool Updt) {
  if (!IsValidIndex(AIndex)) return AppendItem(std::move(grad), Updt);
  if (GetItemType(AIndex).Contains(lviFixedIndex)) return false;
  if (FManager->insertGrad(AIndex, std::move(grad)) < 0) return false;
  FStates += lvsNeedUpdate;
  SetModified(true);
  SelectItem(AIndex, Updt);
  return true;
}

bool TGradientListView::DeleteItem(Integer Dst, bool Updt) {
  if (!CanDeleteItem(Dst)) return false;
  // The old selection must be read before the deletion and the count after it. With row 4
  // selected, deleting row 2 selects row 3; deleting row 4 itself as the last of five leaves four
  // rows and selects min(4, 3) = 3.
  const Integer s = GetSelectIndex();
  if (!FManager->deleteGrad(Dst)) return false;
  SetModified(true);
  FStates += lvsNeedUpdate;
  SelectItem(selectionAfterDeletion(Dst, s, GetItemCount()), Updt);
  return true;
}

// The target list's own guard decides, as the copy may go to another gradient list. A list of
// another kind fails the cast and is refused.
bool TGradientListView::DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  const CGradObj* source = GetItemRef(Src);
  auto* target = dynamic_cast<TGradientListView*>(DstView);
  if (source == nullptr || target == nullptr || !target->CanDuplicateItem(Dst, this, Src)) {
    return false;
  }
  return target->InsertItem(Dst, std::make_unique<CGradObj>(*source), Updt);
}

bool TGradientListView::CreateItem(bool Updt) {
  if (!TkXListView::DuplicateItem(GetItemCount(), GetSelectIndex(), Updt)) return false;
  // The editor's answer is ignored, so the duplicate stays in the set however the editor was
  // closed.
  const auto& edit = presetEditorHooks().ShowGradEditor;
  if (edit) edit(*this);
  SelectItem(GetSelectIndex(), Updt);
  return true;
}

bool TGradientListView::CreateItem(CPenShapeObj*, bool) { return false; }

// The index is not used: the editor opens on the whole list. The selection is read again
// afterwards because editing can have changed it.
bool TGradientListView::EditItemValue(Integer) {
  const auto& edit = presetEditorHooks().ShowGradEditor;
  const bool ok = edit && edit(*this);
  SelectItem(GetSelectIndex(), true);
  return ok;
}

void TGradientListView::SetSupportCommand(TListViewCommandTypes ACommand) {
  if (ACommand == FSupportCommand) return;
  FSupportCommand = ACommand;
  FBorder = true;
  FPadding = true;
  FHilight = ACommand.Contains(lvcSelect);
  redrawAll();
}

// The flag lives in the set while one is attached; the base's own flag counts only without a set.
bool TGradientListView::GetModified() const {
  return FManager != nullptr ? FManager->Modified() : TkXListView::GetModified();
}

void TGradientListView::SetModified(bool Value) {
  if (FManager != nullptr) {
    FManager->SetModified(Value);
  } else {
    TkXListView::SetModified(Value);
  }
}

bool TGradientListView::SetColor(Cardinal foreground, Cardinal background) {
  if (FManager == nullptr || FManager->count() == 0) return false;
  // The stops keep red in the low byte.
  FManager->setColors(SwapRedBlue(foreground), SwapRedBlue(background));
  redrawAll();
  DoChange();
  return true;
}

// --- the working copy and the common attribute

CGradObj* TGradientListView::AliasRef() const {
  return FManager != nullptr ? FManager->getModifiedGrad() : nullptr;
}

CColorSlotGroup* TGradientListView::AliasCSGRef() const {
  CGradObj* g = AliasRef();
  return g != nullptr ? &g->crsg() : nullptr;
}

SGradAttr TGradientListView::AliasAttr() const {
  const CGradObj* g = AliasRef();
  return g != nullptr ? g->attr() : initGradAttr();
}

void TGradientListView::SetAliasAttr(const SGradAttr& attr) {
  if (FManager == nullptr || !FManager->hasCurGrad() || AliasRef() == nullptr) return;
  // The working copy is the test: if it refuses the attribute, neither the current gradient nor
  // the common attribute is touched.
  if (!FManager->changeModGradAttr(attr, true)) {
    showWarning(kGradOperationFailed);
    return;
  }
  const Integer cur = FManager->getCurIndex();
  if (attr.enbAttr) {
    // Passes on the attribute as the working copy now holds it, not the argument, so the two
    // agree.
    FManager->changeGradAttr(cur, AliasRef()->attr(), false);
    redrawAll();
    DoChange();
  } else {
    FManager->changeGradAttr(cur, attr, false);
    // SetCommonAttr redraws and reports the change itself, which is why this branch does neither.
    SetCommonAttr(attr);
  }
}

// Fields the list keeps no copy of come from initGradAttr, so this is not a full copy of the set's
// common attribute.
SGradAttr TGradientListView::CommonAttr() const {
  SGradAttr a = initGradAttr();
  a.enbAttr = false;
  a.gradType = eGradType(FCommonType);
  a.gradMap = FCommonRound ? gmReturn : gmNormal;
  a.gradRep = FCommonInfinity ? grEndless : grTimes;
  a.gradRepCnt = FCommonRepeat;
  return a;
}

// A type beyond gtGrade is shown as gtStandard, but the set receives the attribute unaltered.
// Redraw and report follow even when nothing differs.
void TGradientListView::SetCommonAttr(const SGradAttr& attr) {
  FCommonType = attr.gradType <= gtGrade ? TGradientType(attr.gradType) : gtStandard;
  FCommonRound = attr.gradMap == gmReturn;
  FCommonInfinity = attr.gradRep == grEndless;
  FCommonRepeat = attr.gradRepCnt;
  if (FManager != nullptr) FManager->SetCommonAttr(attr);
  redrawAll();
  DoChange();
}

// This setter and the three after it change only the list's display copy and redraw; they neither
// write to the set nor call DoChange. SetCommonAttr does both.
void TGradientListView::SetCommonType(TGradientType value) {
  if (value == FCommonType) return;
  FCommonType = value;
  redrawAll();
}

void TGradientListView::SetCommonRound(bool value) {
  if (value == FCommonRound) return;
  FCommonRound = value;
  redrawAll();
}

void TGradientListView::SetCommonInfinity(bool value) {
  if (value == FCommonInfinity) return;
  FCommonInfinity = value;
  redrawAll();
}

void TGradientListView::SetCommonRepeat(Integer value) {
  if (value == FCommonRepeat) return;
  FCommonRepeat = value;
  redrawAll();
}

// --- drawing

void TGradientListView::DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                        TListViewItemStatus) {
  const CGradObj* g = GetItemRef(AIndex);
  if (g == nullptr) return;
  const Integer w = ARect.x1 - ARect.x0, h = ARect.y1 - ARect.y0;
  if (w < 1 || h < 1) return;
  // FWork is kept between rows and resized only when the thumbnail size differs, since rows are
  // normally the same size. If the resize fails, nothing is drawn over the base's image.
  if ((FWork.Width() != w || FWork.Height() != h) && !FWork.Resize(w, h)) return;
  // A thumbnail refused (an attribute out of range) leaves the base's drawing.
  if (!CGradation::drawGradPreview(FWork, *g)) return;
  AImage.Copy(ARect.x0, ARect.y0, w, h, reinterpret_cast<const TColor32*>(FWork.seekPixel(0, 0)), 0,
              0, w, h);
}

// --- the popup

bool TGradientListView::CreatePopupForm() {
  // True means that a new popup was made; one that already exists gives false and is left alone.
  if (FPopupForm != nullptr) return false;
  FPopupForm = CreateGradientPopup(this, FManager);
  return FPopupForm != nullptr;
}

bool TGradientListView::DestroyPopupForm() { return DestroyPresetPopup(FPopupForm); }

void TGradientListView::RefreshItems(QObject* Sender) {
  // An open popup rereads its gradient attribute before the base refreshes the items; without one
  // the cast gives null.
  if (auto* popup = dynamic_cast<TPresetPopupForm*>(FPopupForm.data())) popup->ReadGradAttr();
  TkXListView::RefreshItems(Sender);
}

}  // namespace vg::ui
