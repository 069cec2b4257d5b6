// The layer list's rows, rules, selection and commands.
#include "toolpalette/layerListView.h"

#include <QLineEdit>

#include <algorithm>

#include "document/paper.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "toolpalette/paneCommands.h"

namespace vg {

using namespace ui;

namespace {

// The row colours of the sheet colours lscNone .. lscCustomRGB (red, green, blue); lscNone and
// lscCustomRGB are not read from here.
// clang-format off
constexpr Byte kSheetColors[9][3] = {
    {0, 0, 0},        // lscNone: the row background
    {255, 128, 128},  // lscRed
    {255, 128, 0},    // lscOrange
    {255, 255, 128},  // lscYellow
    {128, 255, 128},  // lscGreen
    {128, 128, 255},  // lscBlue
    {255, 128, 255},  // lscViolet
    {128, 128, 128},  // lscGray
    {0, 0, 0},        // lscCustomRGB: the stored colour
};
// clang-format on

}  // namespace

// Turns a sheet colour setting into an opaque colour. The default case indexes the table directly
// with the enum value, so a value outside the table must not get here.
TColor32 layerSheetColor(const TLayerSheetColorInfo& AInfo) {
  switch (AInfo.SheetColor) {
    case lscNone:
      return clBtnFace32;
    case lscCustomRGB: {
      const Cardinal c = AInfo.CustomSheetColor;
      // The stored colour is 0x00BBGGRR; MakeColor32 takes blue first.
      return MakeColor32(Byte(c >> 16), Byte(c >> 8), Byte(c), 255);
    }
    default: {
      const auto* rgb = kSheetColors[std::size_t(AInfo.SheetColor)];
      // The table holds red first, so the order is turned round: orange {255, 128, 0} is passed as
      // 0, 128, 255.
      return MakeColor32(rgb[2], rgb[1], rgb[0], 255);
    }
  }
}

TLayerListView::TLayerListView(QWidget* parent) : TDocumentListView(parent) {
  SetSupportType({lvListS, lvListM, lvListL, lvText});
  SetListType(lvListM);
  // Row 0 lies at the bottom, so a higher row index means a higher place in the stack.
  // GetDropIndexAt counts the same way.
  SetDirection(lvdBottomUp);
  FUseCheckBoard = true;
}

TLayerListView::~TLayerListView() = default;

// --- binding

void TLayerListView::Attach(TDrawWindow* AWindow) {
  // Must run before bind, because endEyeDrag writes to the window still held in FDrawWindow.
  // Attaching the same window again lets the drag go on.
  if (FDragMode == dmVisible && AWindow != FDrawWindow) endEyeDrag(true);
  bind(AWindow);
  if (FSupportCommand.Contains(lvcSelect)) {
    SelectItem(GetSelectIndex(), true);
    FLastIndex = GetSelectIndex();
  } else {
    // A list without selection still needs a row for the scroll bar below: the bottom one, or -1
    // when the list is empty.
    FLastIndex = IsValidIndex(0) ? 0 : -1;
  }
  if (FPaper != nullptr) {
    SetListType(FType);
    // The previews are rendered for this list's thumbnails.
    if (FType != lvText && FPaper->__getLayerMngr() != nullptr) {
      FPaper->__getLayerMngr()->setPreviewSize({PreviewMax(), PreviewMax()});
    }
  }
  FStates += lvsNeedUpdate;
  DrawButton();
  UpdateScrollBar(FLastIndex);
  DoChangeManager();
}

// Unbinds the list and returns the window it showed, which is null if there was none. The pointer
// is saved before bind clears it.
TDrawWindow* TLayerListView::Detach() {
  // An eye drag still running is recorded on its own window.
  if (FDragMode == dmVisible) endEyeDrag(true);
  TDrawWindow* w = FDrawWindow;
  bind(nullptr);
  FLastIndex = -1;
  FStates += lvsNeedUpdate;
  UpdateScrollBar(-1);
  DrawButton();
  return w;
}

// --- rows

Integer TLayerListView::GetItemCount() const {
  // While FPainting is set, the count and the row queries below answer from FPaintRows, so they
  // agree with each other and need not ask the paper for every row.
  if (FPainting) return Integer(FPaintRows.size());
  return FPaper != nullptr ? FPaper->getListviewableLayerCount() : 0;
}

// Rows and layers are numbered separately, so a row has to pass through here before it is given to
// the paper. In the painting state a negative row gives layer 0 and one past the end gives the
// layer count; without a paper the answer is -1.
Integer TLayerListView::LayerOfRow(Integer ARow) const {
  if (FPaper == nullptr) return -1;
  if (FPainting) {
    if (ARow < 0) return 0;
    return ARow < Integer(FPaintRows.size()) ? FPaintRows[std::size_t(ARow)].layer
                                             : FPaper->getLayerCount();
  }
  return FPaper->ListviewIndex2LayerIndex(ARow);
}

// Gives the layer index of the gap below a row. A row at or past the end stands for the gap above
// the whole stack: with 6 rows over 9 layers, row 6 gives 9.
Integer TLayerListView::gapLayer(Integer ARow) const {
  if (FPaper == nullptr) return -1;
  return ARow >= GetItemCount() ? FPaper->getLayerCount() : LayerOfRow(ARow);
}

// Null for a row out of range, which callers use as their test for a missing layer.
CLayerData* TLayerListView::GetItemRef(Integer AIndex) const {
  return IsValidIndex(AIndex) ? FPaper->getLayer(LayerOfRow(AIndex)) : nullptr;
}

CLayerData* TLayerListView::GetSelectItemRef() const {
  // Asks the paper for its active layer directly, so unlike GetSelectIndex it also answers in a
  // list without lvcSelect.
  return FPaper != nullptr ? FPaper->getLayer(FPaper->ActiveLayer()) : nullptr;
}

QString TLayerListView::GetItemName(Integer AIndex) const {
  const CLayerData* ld = GetItemRef(AIndex);
  return ld != nullptr ? QString::fromStdString(ld->Caption()) : QString();
}

Integer TLayerListView::NestLevel(Integer ARow) const {
  if (!IsValidIndex(ARow)) return 0;
  if (FPainting) return FPaintRows[std::size_t(ARow)].nest;
  return FPaper->getLayersetNestLevel(LayerOfRow(ARow));
}

bool TLayerListView::parentShown(Integer ARow) const {
  // A row outside the painted ones falls through to the paper, as in parentLocked and sheetOf.
  if (FPainting && IsValidIndex(ARow)) return FPaintRows[std::size_t(ARow)].parentShown;
  return FPaper->isParentLayersetVisible(LayerOfRow(ARow));
}

bool TLayerListView::parentLocked(Integer ARow) const {
  if (FPainting && IsValidIndex(ARow)) return FPaintRows[std::size_t(ARow)].parentLocked;
  return FPaper->isParentLayersetLocked(LayerOfRow(ARow));
}

// The layer's own colour wins; with lscNone it takes that of its parent set. If that is lscNone
// too, the result is the plain row background.
TColor32 TLayerListView::sheetOf(Integer ARow, const CLayerData& ALayer) const {
  if (ALayer.SheetColor() != lscNone) return layerSheetColor(ALayer.SheetColorInfo());
  if (FPainting && IsValidIndex(ARow)) {
    return layerSheetColor(FPaintRows[std::size_t(ARow)].parentSheet);
  }
  return layerSheetColor(FPaper->GetParentLayersetSheetColorInfo(LayerOfRow(ARow)));
}

// Takes a layer index, not a row. True for a layer linked with a selected one, and for a selected
// layer that has links itself.
bool TLayerListView::linkedRow(Integer ALayer) const {
  const CLayerData* ld = FPaper->getLayer(ALayer);
  // A layer without a link number is linked with nothing.
  if (ld == nullptr || ld->getLinkIndex() == 0) return false;
  return FPaper->LinkedWithSelectedLayers(ALayer) ||
         (FPaper->SelectedLayer(ALayer) && FPaper->isLinked(ALayer));
}

// A layer counts as shown when both its own flag and its parent sets allow it, so a visible layer
// inside a hidden set is passed over by the two Select methods below.
bool TLayerListView::rowShown(Integer ARow) const {
  const Integer l = LayerOfRow(ARow);
  const CLayerData* ld = FPaper->getLayer(l);
  return ld != nullptr && ld->Visible() && parentShown(ARow);
}

Integer TLayerListView::GetSelectIndex() const {
  if (FPaper == nullptr || !FSupportCommand.Contains(lvcSelect)) return -1;
  if (FPainting) return FPaintSelect;
  return FPaper->LayerIndex2ListviewIndex(FPaper->ActiveLayer());
}

// Just says whether the source row exists and moves nothing; the change to the stack is made in
// DragDrop.
bool TLayerListView::DropItem(Integer, Integer Src, bool) const { return IsValidIndex(Src); }

void TLayerListView::redraw() {
  FStates += lvsNeedUpdate;
  DrawItems(false);
}

void TLayerListView::stackChanged() {
  if (FDrawWindow != nullptr) paneStackChanged(*FDrawWindow);
}

// --- selection

void TLayerListView::SetSelectIndex(Integer Value) {
  if (!IsValidIndex(Value) || !FSupportCommand.Contains(lvcSelect) || !canEdit()) return;
  // The same row still counts as a change when the edit target differs. That is how a press on the
  // mask of the active layer switches editing from image to mask.
  if (Value == GetSelectIndex() && FPaper->EditMode() == FEditTarget) return;
  paneCommitMove(*FDrawWindow);
  FPaper->EventLayerActive(FPaper->FlowImage(), LayerOfRow(Value), FEditTarget);
  FLastIndex = Value;
  DoChange();
  FDrawWindow->input().UpdateControls();
  redraw();
}

// Looks downward and wraps round to the top. With 5 rows and row 2 selected the order is 1, 0, 4,
// 3, 2; with nothing selected it is 4 down to 0. If no row is shown, the selection stays.
void TLayerListView::SelectPreviousVisible() {
  if (FPaper == nullptr) return;
  const Integer n = GetItemCount(), s = GetSelectIndex();
  Integer found = -1;
  for (Integer r = std::min(s - 1, n - 1); r >= 0 && found < 0; --r) {
    if (rowShown(r)) found = r;
  }
  for (Integer r = n - 1; r >= std::max(s, 0) && found < 0; --r) {
    if (rowShown(r)) found = r;
  }
  if (found >= 0) SelectItem(found, true);
}

// The mirror of SelectPreviousVisible: from row 2 of 5 it tries 3, 4, 0, 1, 2, and with nothing
// selected it starts at row 0.
void TLayerListView::SelectNextVisible() {
  if (FPaper == nullptr) return;
  const Integer n = GetItemCount(), s = GetSelectIndex();
  Integer found = -1;
  for (Integer r = std::max(s + 1, 0); r < n && found < 0; ++r) {
    if (rowShown(r)) found = r;
  }
  for (Integer r = 0; r <= std::min(s, n - 1) && found < 0; ++r) {
    if (rowShown(r)) found = r;
  }
  if (found < 0 && s >= n) {
    for (Integer r = 0; r < n && found < 0; ++r) {
      if (rowShown(r)) found = r;
    }
  }
  if (found >= 0) SelectItem(found, true);
}

// --- keyboard moves of the active layer

bool TLayerListView::InsertActiveLayerPrev() { return moveActiveLayer(-1); }

bool TLayerListView::InsertActiveLayerNext() { return moveActiveLayer(1); }

// ADelta is -1 for down and 1 for up and counts layer entries, not rows. A begin entry of a set
// cannot be moved by itself and ends in the default case.
bool TLayerListView::moveActiveLayer(Integer ADelta) {
  if (FPaper == nullptr) return false;
  const Integer a = FPaper->ActiveLayer();
  const CLayerData* ld = FPaper->getLayer(a);
  if (ld == nullptr || (ADelta > 0 && a >= FPaper->MaxLayerIndex())) return false;
  bool done = false;
  switch (ld->LayerType()) {
    case ltSetEnd: {
      // A set moves whole: down past the entry under its begin entry, up past the one above.
      const Integer b = ADelta < 0 ? FPaper->__getLayerMngr()->pairIndex(a) : a;
      if (b <= 0) return false;
      const auto lock = FDrawWindow->editLock();
      done = FPaper->eventLayersetInsert(a, b + ADelta, true);
      break;
    }
    case ltRaster:
    case ltText: {
      if (a + ADelta < 0) return false;
      const auto lock = FDrawWindow->editLock();
      done = FPaper->EventLayerInsert(FPaper->FlowImage(), a, a + ADelta, true);
      break;
    }
    default:
      return false;
  }
  UpdateDisplayPosition(true);
  redraw();
  if (done) stackChanged();
  return done;
}

// --- rules

bool TLayerListView::groupAllows(Integer Dst, Integer Src) const {
  if (!hasGroups()) return true;
  // Layer indices: the group heads at Src's layer and runs upward over its members.
  const Integer s = LayerOfRow(Src), d = gapLayer(Dst);
  // Refuses the gaps that would put the group into or right beside itself. With s = 3 and a count
  // of 2, gaps 3, 4 and 5 are refused while 2 and 6 pass.
  return d < s || d > s + groupCountOf(s);
}

bool TLayerListView::CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const {
  // An upper hit means the gap above the set, so it is left to the three-argument CanMoveItem.
  if (!canEdit() || AIsUpper || !IsValidIndex(Dst) || !IsValidIndex(Src)) return false;
  const Integer set = LayerOfRow(Dst);
  const CLayerData* ld = FPaper->getLayer(set);
  if (ld == nullptr || ld->LayerType() != ltSetEnd) return false;
  // A single layer already at the top of the set stays where it is.
  if (!FPaper->SelectedMultipleLayers() && LayerOfRow(Src) == set - 1) return false;
  return FPaper->CanDropIntoLayerset(set);
}

// Here Dst is a gap, so the row count itself is valid and means the top. The overload below takes
// a row under the pointer and its half instead.
bool TLayerListView::CanMoveItem(Integer Dst, Integer Src) const {
  if (!TkXListView::CanMoveItem(Dst, Src) || !canEdit() || !groupAllows(Dst, Src)) return false;
  return FPaper->CanMoveSelectedLayers(gapLayer(Dst));
}

bool TLayerListView::CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const {
  if (!canEdit() || !IsValidIndex(Src) || !groupAllows(Dst, Src)) return false;
  // If row Dst holds layer 6, the upper half asks about gap 7 and the lower half about gap 6.
  return FPaper->CanMoveSelectedLayers(LayerOfRow(Dst) + (AIsUpper ? 1 : 0));
}

bool TLayerListView::CanAppendItem(const TkXListView* SrcView, Integer Src) const {
  return TkXListView::CanAppendItem(SrcView, Src) && canEdit();
}

bool TLayerListView::CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  if (!TkXListView::CanInsertItem(Dst, SrcView, Src) || SrcView != this || !canEdit()) {
    return false;
  }
  if (hasGroups()) {
    const Integer s = LayerOfRow(Src), d = gapLayer(Dst);
    // The same span that groupAllows refuses, written the other way round.
    if (s <= d && d <= s + groupCountOf(s)) return false;
  }
  const CLayerData* src = GetItemRef(Src);
  // The end entry of a set may be inserted just at a row below its own; other layers may go either
  // way.
  return src == nullptr || src->LayerType() != ltSetEnd || Dst < Src;
}

bool TLayerListView::CanDeleteItem(Integer Dst) const {
  // The last remaining row cannot be deleted, so the list does not run empty.
  return TkXListView::CanDeleteItem(Dst) && canEdit() && GetItemCount() > 1;
}

bool TLayerListView::CanDuplicateItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  return TkXListView::CanDuplicateItem(Dst, SrcView, Src) && SrcView == this && canEdit();
}

// --- commands

void TLayerListView::SetItemName(Integer AIndex, const QString& AName) {
  // An unchanged name stops here, so closing the editor without typing neither records a step nor
  // marks the document modified.
  if (!IsValidIndex(AIndex) || GetItemName(AIndex) == AName || !canEdit()) return;
  FPaper->eventLayerName(FPaper->FlowImage(), LayerOfRow(AIndex), AName.toStdString(), true);
  FDrawWindow->setModified(true);
  FModified = true;
  redraw();
  DoChange();
}

// The row argument is unused and no layer is passed to the dialog, so the wanted row has to be the
// active one before this is called.
bool TLayerListView::EditItemValue(Integer) {
  if (FPaper == nullptr || !canEdit()) return false;
  const bool ok = FDrawWindow->doLayerInfoWin();
  redraw();
  return ok;
}

bool TLayerListView::MoveItem(Integer Dst, Integer Src, bool Updt) {
  if (!IsValidIndex(Src)) return false;
  // An invalid target means the gap above the top row, which gapLayer turns into the layer count.
  if (!IsValidIndex(Dst)) Dst = GetItemCount();
  if (!CanMoveItem(Dst, Src)) return false;
  const Integer s = LayerOfRow(Src), d = gapLayer(Dst);
  const CLayerData* ld = FPaper->getLayer(s);
  // A set moves through the set commands, never as a lone end entry.
  if (ld == nullptr || ld->isSetEntry()) return false;
  bool done = false;
  {
    const auto lock = FDrawWindow->editLock();
    if (FPaper->hasLayerGroup()) {
      done = FPaper->eventLayerGroupInsert(FPaper->FlowImage(), s, FPaper->getLayerGroupCount(s), d,
                                           true);
    } else {
      // The gap is counted with the layer still in place. Moving up, its removal shifts the gap
      // down by one: from 2 to gap 5 the new index is 4, while from 5 to gap 2 it stays 2.
      done = FPaper->EventLayerInsert(FPaper->FlowImage(), s, s < d ? d - 1 : d, true);
    }
  }
  if (done) stackChanged();
  FModified = true;
  DoChange();
  if (Updt) UpdateDisplayPosition(true);
  redraw();
  return done;
}

bool TLayerListView::DeleteItem(Integer Dst, bool Updt) {
  if (!CanDeleteItem(Dst)) return false;
  const bool done = FDrawWindow->deleteLayer(LayerOfRow(Dst));
  if (Updt) UpdateDisplayPosition(true);
  redraw();
  return done;
}

bool TLayerListView::DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  // The receiving view decides whether it takes the copy; for a layer list that means source and
  // target are the same view.
  if (DstView == nullptr || !DstView->CanDuplicateItem(Dst, this, Src) || !IsValidIndex(Src)) {
    return false;
  }
  if (!IsValidIndex(Dst)) Dst = GetItemCount();
  // Copies the window's selected layer, as no row is passed; Src serves for working out where the
  // copy now lies.
  if (!FDrawWindow->duplicateSelectedLayer()) return false;
  // The copy went in right after its source; the gaps past it moved one on.
  const Integer gap = Dst > Src ? Dst + 1 : Dst;
  // With Src = 2 the copy is row 3. Target 5 becomes gap 6 and the copy moves there, while target
  // 3 becomes gap 4, just above the copy, where it already is.
  if (gap != Src + 1 && gap != Src + 2) MoveItem(gap, Src + 1, false);
  stackChanged();
  if (Updt) UpdateDisplayPosition(true);
  redraw();
  return true;
}

// --- the name editor

bool TLayerListView::EditItemName(Integer AIndex) {
  if (!IsValidIndex(AIndex) || GetItemType(AIndex).Contains(lviFixedName)) return false;
  const TRect r = GetItemNameRect(AIndex);
  // An empty name rectangle leaves no room for an editor, so none is opened.
  if (r.x1 <= r.x0) return false;
  // The editor may be taller than the name and is centred on it. A name from 10 to 26 with a font
  // height of 14 gives h = 22 and an editor from 7 to 29.
  const Integer h = std::max(r.y1 - r.y0 + 6, fontMetrics().height() + 6);
  const Integer top = (r.y0 + r.y1) / 2 - h / 2;
  return openNameEditor(AIndex, {r.x0, top, FInnerRect.x1 - FInnerRect.x0 - 3, top + h});
}

void TLayerListView::commitName(Integer AIndex, const QString& AName) {
  SetItemName(AIndex, AName);
}

}  // namespace vg
