/*
 * Keeps a bounded log of played events and draws each entry as a glyph with a name and a count.
 * AppendItem either raises the count of the newest entry or pushes a new one, dropping from the
 * front once FCapacity is reached. FLastItem is a raw pointer to an entry that FList owns, so code
 * that removes entries must keep the two in step.
 */
#include "drawwindow/eventListView.h"

#include <algorithm>

namespace vg {
namespace {

// The codes the log does not show: no operation, undo, and the activation of a layer or mask.
bool hidden(TEventCode code) {
  return code == ecNop || code == ecEvent_Undo || code == ecLayer_Property_Activate ||
         code == ecMask_Property_Activate;
}

}  // namespace

TEventItem::TEventItem(TEventCode ACode)
    : FCode(ACode),
      FName(QString::fromStdU16String(std::u16string(getEventCodeName(ACode)))),
      FGlyph(ui::TkXGlyphType(getEventCodeClass(ACode))),
      FStroke(ACode == ecLayer_Draw_Stroke) {}

TEventListView::TEventListView(QWidget* parent) : TkXListView(parent) {
  SetSupportType({ui::lvListS, ui::lvListM, ui::lvListL, ui::lvText});
  FItemSizes[ui::lvIconS] = {16, 16};
  FItemSizes[ui::lvIconM] = {24, 24};
  FItemSizes[ui::lvIconL] = {32, 32};
  FItemSizes[ui::lvListS] = {20, 20};
  FItemSizes[ui::lvListM] = {24, 24};
  FItemSizes[ui::lvListL] = {32, 32};
  FItemSizes[ui::lvText] = {20, 20};
  // Set directly: the previews keep no border or padding (a preview is the row height - 1).
  FSupportCommand = {ui::lvcSelect};
  SetListType(ui::lvListM);
  FIgnoreMouseEvent = true;
}

TEventListView::~TEventListView() {
  FLastItem = nullptr;
  FList.clear();
}

// The pointer is compared before the erase, because with a single entry the oldest is also
// FLastItem and would be left dangling.
void TEventListView::deleteOldest() {
  if (FList.empty()) return;
  if (FList.front().get() == FLastItem) FLastItem = nullptr;
  FList.erase(FList.begin());
}

bool TEventListView::AppendItem(TEventCode ACode) {
  // The zero test also guards the trimming loop below: with capacity 0 an empty list satisfies 0
  // >= 0 and deleteOldest removes nothing, so the loop would not finish.
  if (!FCanAppend || FCapacity == 0) return false;
  // Leaves before the folding tests, so a hidden code does not break a run: stroke, ecNop, stroke
  // gives one entry with count 2.
  if (hidden(ACode)) return true;
  if (FLastItem != nullptr && FLastItem->FStroke && ACode == ecLayer_Draw_Stroke) {
    // A long stroke run repaints once every ten strokes.
    if (++FLastItem->FCount % 10 == 0) {
      UpdateDisplayPosition(true);
      DrawItems(true);
    }
    return true;
  }
  if (FLastItem != nullptr && FLastItem->FCode == ACode) {
    ++FLastItem->FCount;
    UpdateDisplayPosition(true);
    DrawItems(true);
    return true;
  }
  while (Integer(FList.size()) >= FCapacity) deleteOldest();
  // The trim left room for one: at capacity 10, ten entries become nine before this push. Growth
  // of the vector moves only the unique_ptrs, so FLastItem stays valid.
  FList.push_back(std::make_unique<TEventItem>(ACode));
  FLastItem = FList.back().get();
  FStates += ui::lvsNeedUpdate;
  SelectItem(GetItemCount() - 1, true);
  return true;
}

void TEventListView::Clear() {
  while (!FList.empty()) FList.pop_back();
  FLastItem = nullptr;
  FStates += ui::lvsNeedUpdate;
  UpdateDisplayPosition(true);
}

void TEventListView::SetCapacity(Integer Value) {
  // With ten entries, a Value of 4 drops the six oldest; 0 empties the log, deleteOldest resets
  // FLastItem, and AppendItem then refuses.
  Value = std::clamp(Value, 0, kMaxCapacity);
  if (Value == FCapacity) return;
  while (Integer(FList.size()) > Value) deleteOldest();
  FCapacity = Value;
  FStates += ui::lvsNeedUpdate;
  if (!FList.empty()) {
    SelectItem(GetItemCount() - 1, true);
  } else {
    DrawItems(true);
    UpdateDisplayPosition(true);
  }
}

void TEventListView::DrawPreviewIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                                     ui::TListViewItemStatus) {
  if (!IsValidIndex(AIndex)) return;
  const ui::TMemoryGraphic& glyph =
      ui::GetGlyphManager().GetGlyphs(FList[std::size_t(AIndex)]->FGlyph, ui::gsNone);
  // Centres the glyph: a 16-wide one in a 0..24 rectangle starts at 4.
  const Integer x = (ARect.x0 + ARect.x1 - glyph.Width()) / 2;
  const Integer y = (ARect.y0 + ARect.y1 - glyph.Height()) / 2;
  AImage.BlendImage(x, y, glyph.Width(), glyph.Height(), glyph, 0, 0, ui::BlendByte, ui::BlendKeep);
}

Integer TEventListView::GetItemCount() const { return Integer(FList.size()); }

QString TEventListView::GetItemName(Integer AIndex) const {
  if (!IsValidIndex(AIndex)) return {};
  const TEventItem& item = *FList[std::size_t(AIndex)];
  if (item.FCount < 2) return item.FName;
  return item.FName + QStringLiteral(" \u00D7 ") + QString::number(item.FCount);
}

bool TEventListView::CreateItem(bool) { return false; }
bool TEventListView::CreateItem(CPenShapeObj*, bool) { return false; }
bool TEventListView::DeleteItem(Integer, bool) { return false; }
bool TEventListView::DuplicateItem(TkXListView*, Integer, Integer, bool) { return false; }
bool TEventListView::CanDropItem(Integer, Integer, bool) const { return false; }
bool TEventListView::CanMoveItem(Integer, Integer, bool) const { return false; }

}  // namespace vg
