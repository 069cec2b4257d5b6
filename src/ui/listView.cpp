// The list view's model: construction, the registry of live lists that drag payloads name,
// selection, the guards and the composed item commands.
#include "ui/listView.h"

#include <QDrag>
#include <QEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "ui/baseForms.h"
#include "ui/listDragPayload.h"
#include "ui/listScrollBar.h"
#include "ui/theme.h"
#include "ui/uiClock.h"

namespace vg::ui {
namespace {

// The item sizes the layouts start with (the drop layouts take theirs from the inner area).
constexpr std::array<sSize, kListViewTypeCount> kItemSizes = {{
    {24, 24},  // lvIconS
    {32, 32},  // lvIconM
    {48, 48},  // lvIconL
    {24, 24},  // lvListS (width: the inner width)
    {32, 32},  // lvListM
    {48, 48},  // lvListL
    {20, 20},  // lvText
    {0, 0},    // lvDrop
    {0, 0},    // lvCheckDrop
    {0, 0},    // lvDropMulti
}};

constexpr Byte kShiftJisCharset = 128;

// Live lists by number; a number is never given twice in one process.
struct ListRegistry {
  // The pointers are not owned: the constructor of a list adds its entry and the destructor erases
  // it, so a pointer found here is to a list not yet destroyed.
  std::unordered_map<std::uint64_t, TkXListView*> lists;
  // Counting starts at 1, so the default 0 of FListId and of an empty payload names no list.
  std::uint64_t next = 1;
};

ListRegistry& registry() {
  static ListRegistry r;
  return r;
}

// The token that tells this process's drag payloads from any other's.
std::uint64_t processToken() {
  static const std::uint64_t token = [] {
    std::random_device rd;
    // Zero is drawn again, so a payload left at its default process value cannot match this
    // process.
    std::uint64_t t = 0;
    while (t == 0) t = std::uint64_t(rd()) << 32 | rd();
    return t;
  }();
  return token;
}

TListDragRunner& dragRunner() {
  static TListDragRunner runner;
  return runner;
}

}  // namespace

const char* const kListDragMimeType = "application/x-verdigrain-list-item";

// The old runner is answered so that the caller can put it back; an empty one brings back the
// toolkit's own drag.
TListDragRunner SetListDragRunner(TListDragRunner runner) {
  TListDragRunner old = std::move(dragRunner());
  dragRunner() = std::move(runner);
  return old;
}

Qt::DropAction runListDrag(QDrag& drag) {
  if (dragRunner()) return dragRunner()(drag);
  return drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// The mime object has no parent, so the caller owns it until it hands it to something that takes
// it over, as QDrag::setMimeData does.
QMimeData* TkXListView::CreateDragMime() const {
  const TListDragBytes bytes = encodeListDragPayload({processToken(), FListId});
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kListDragMimeType),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  return mime;
}

TkXListView* TkXListView::ListFromMime(const QMimeData* data) {
  if (data == nullptr) return nullptr;
  // Mime data without this type gives an empty array, which the decoder turns down by its size.
  const QByteArray bytes = data->data(QString::fromLatin1(kListDragMimeType));
  TListDragPayload p;
  if (!decodeListDragPayload(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             std::size_t(bytes.size()), p)) {
    return nullptr;
  }
  // Every process numbers its lists from 1, so the number alone could match a list here that has
  // nothing to do with the drag. The token has to agree before the number is looked up.
  if (p.process != processToken()) return nullptr;
  const auto& lists = registry().lists;
  const auto it = lists.find(p.list);
  return it == lists.end() ? nullptr : it->second;
}

TkXListView::TkXListView(QWidget* parent)
    : QWidget(parent),
      FImage(clGrayText32),
      FWork(32, 32, clBtnFace32),
      FButton(clBtnFace32),
      FItemSizes(kItemSizes) {
  FListId = registry().next++;
  registry().lists.emplace(FListId, this);

  QFont f = font();
  if (SetUIFont(f, kShiftJisCharset)) setFont(f);

  FVertScroll = new TListScrollBar(this);
  FVertScroll->setFocusPolicy(Qt::NoFocus);
  FVertScroll->setFixedWidth(14);
  FVertScroll->setSingleStep(1);
  // Set before the connections below, so that a change of the bar's value at this point does not
  // call the handlers on a list still being built.
  setScrollParams(0, 1, 1, false);
  QObject::connect(FVertScroll, &QScrollBar::valueChanged, this, [this](int v) {
    ScrollBarScroll(v);
    ScrollBarChange();
  });
  QObject::connect(FVertScroll, &QScrollBar::sliderPressed, this,
                   [this] { FDragScrollbar = true; });
  QObject::connect(FVertScroll, &QScrollBar::sliderReleased, this,
                   [this] { FDragScrollbar = false; });

  FScrollTimer = std::make_unique<TUiTimer>(500, [this] { ScrollTimerTimer(); });

  FNameEditBox = new QLineEdit(this);
  FNameEditBox->setMaxLength(32766);
  FNameEditBox->hide();
  // The editor's events pass through this list's eventFilter before the editor itself sees them.
  FNameEditBox->installEventFilter(this);

  // Without tracking, Qt sends mouse moves only while a button is held, and the list would miss
  // plain hovering.
  setMouseTracking(true);
  setAcceptDrops(true);
}

TkXListView::~TkXListView() {
  // From here on a payload still under way that names this list finds nothing in ListFromMime.
  registry().lists.erase(FListId);
  // The timer's callback holds a bare this, so the timer goes before the members it works on.
  FScrollTimer.reset();
  // A popup still open must not call back into this list.
  if (TkXListView* list = PopupList()) {
    list->SetOnChange({});
    list->SetOnModified({});
  }
  if (FPopupForm != nullptr) {
    FPopupForm->SetOnPopupOpen({});
    FPopupForm->SetOnPopupClose({});
  }
}

// --- selection

Integer TkXListView::GetSelectIndex() const {
  // Without lvcSelect the stored index is kept but hidden, and callers see -1.
  return FSupportCommand.Contains(lvcSelect) ? FSelectIndex : -1;
}

// An index that is no item is ignored, so this cannot clear the selection with -1. Without
// lvcSelect only the item last touched moves. OnChange runs even when the index is the same as
// before.
void TkXListView::SetSelectIndex(Integer Value) {
  if (!IsValidIndex(Value)) return;
  if (FSupportCommand.Contains(lvcSelect)) FSelectIndex = Value;
  FLastIndex = Value;
  DoChange();
}

bool TkXListView::SelectItem(Integer Dst, bool Updt) {
  if (!IsValidIndex(Dst)) return false;
  // Read before SetSelectIndex overwrites it, since the comparison below decides whether the item
  // image is stale.
  const Integer old = FSelectIndex;
  SetSelectIndex(Dst);
  if (Updt && Dst != old) FStates += lvsNeedUpdate;
  if (Updt) UpdateDisplayPosition(true);
  return true;
}

void TkXListView::DoChange() {
  if (FOnChange) FOnChange(this);
}

TListViewItemStatus TkXListView::GetItemState(Integer AIndex) const {
  const bool selected = AIndex == GetSelectIndex();
  // The item last touched counts as the drag target while the button is down or a drag runs. With
  // item 1 selected and item 3 pressed, 3 gets lviDragTarget and 1 gets lviSelect; if both are the
  // same item it gets both flags.
  if (AIndex == FLastIndex && (FDown || FDragging)) {
    return selected ? TListViewItemStatus{lviDragTarget, lviSelect}
                    : TListViewItemStatus{lviDragTarget};
  }
  return selected ? TListViewItemStatus{lviSelect} : TListViewItemStatus{};
}

bool TkXListView::IsValidIndex(Integer AIndex) const {
  return AIndex >= 0 && AIndex < GetItemCount();
}

bool TkXListView::IsVisibleIndex(Integer AIndex) const {
  return FDisplayFirst <= AIndex && AIndex <= GetDisplayLast();
}

Integer TkXListView::DisplayTarget() const {
  return FSupportCommand.Contains(lvcSelect) ? GetSelectIndex() : FLastIndex;
}

// --- accessors

void TkXListView::SetSupportCommand(TListViewCommandTypes Value) {
  if (Value == FSupportCommand) return;
  FSupportCommand = Value;
  const bool select = Value.Contains(lvcSelect);
  // Border, padding and highlight follow lvcSelect alone; the other commands do not affect them.
  FBorder = select;
  FPadding = select;
  FHilight = select;
  DrawItems(false);
}

void TkXListView::SetChecked(bool value) {
  // The check mark exists in the lvCheckDrop layout only; in the others the call changes nothing
  // and reports nothing.
  if (FType != lvCheckDrop || value == FChecked) return;
  FChecked = value;
  // Marks the item image stale first, because DrawItems(false) redraws only a stale one.
  FStates += lvsNeedUpdate;
  DrawButton();
  // The check box is part of the item image.
  DrawItems(false);
  DoChange();
}

void TkXListView::SetDirection(TListViewDirection value) {
  if (value == FDirection) return;
  FDirection = value;
  // The range test relies on the enum keeping the three list layouts and lvText next to each
  // other. In other layouts the direction is just stored.
  if (FType >= lvListS && FType <= lvText) {
    FStates += lvsNeedUpdate;
    UpdateDisplayPosition(true);
  }
}

bool TkXListView::GetModified() const { return FModified; }

// Passes the flag on to the popup's own list first, then notifies, whether or not the value
// changed.
void TkXListView::SetModified(bool Value) {
  FModified = Value;
  if (TkXListView* list = PopupList()) list->SetModified(Value);
  if (FOnModified) FOnModified(this);
}

// --- base bodies the descendants replace

Integer TkXListView::GetItemCount() const { return 0; }
void TkXListView::SetItemCount(Integer) {}
TListViewItemTypes TkXListView::GetItemType(Integer) const {
  // The base flags every index as fixed, so the guards built on locked() refuse and CanEditItem
  // does too, until a descendant answers for its own items.
  return {lviDisableDrag, lviFixedIndex, lviFixedName, lviFixedValue};
}
QString TkXListView::GetItemName(Integer) const { return {}; }
void TkXListView::SetItemName(Integer, const QString&) {}
void TkXListView::DrawPreviewIcon(TMemoryGraphic&, const TRect&, Integer, TListViewItemStatus) {}
bool TkXListView::EditItemName(Integer) { return false; }
bool TkXListView::EditItemValue(Integer) { return false; }
bool TkXListView::CreatePopupForm() { return false; }
bool TkXListView::DestroyPopupForm() { return true; }
bool TkXListView::GetNameEditRect(Integer, TRect&) { return false; }

// --- guards

namespace {

// The index may equal the item count, which is how a descendant can lock the end of its list.
bool locked(const TkXListView& view, Integer index) {
  return view.GetItemType(index).Contains(lviFixedIndex);
}

// A target that is no item stands for the end of the list.
Integer targetOf(const TkXListView& view, Integer dst) {
  // In a list of 5 items, 2 stays 2, while -1 and 9 both become 5.
  return view.IsValidIndex(dst) ? dst : view.GetItemCount();
}

bool holds(const TkXListView* view, Integer index) {
  return view != nullptr && view->IsValidIndex(index);
}

}  // namespace

bool TkXListView::CanPutItem(Integer Dst) const { return !locked(*this, targetOf(*this, Dst)); }

// Asks only whether the source holds the item; flags of this list's items play no part.
bool TkXListView::CanAppendItem(const TkXListView* SrcView, Integer Src) const {
  return holds(SrcView, Src);
}

bool TkXListView::CanMoveItem(Integer Dst, Integer Src) const {
  // Made a real position first, so the comparisons with Src also work for the end: in a list of 5,
  // moving item 4 to -1 becomes a move to 5, the place right after it, and is refused.
  Dst = targetOf(*this, Dst);
  // The same place and the place right after the item both leave the order unchanged.
  if (!IsValidIndex(Src) || Src == Dst || Dst == Src + 1 || locked(*this, Src)) return false;
  return !locked(*this, Dst);
}

bool TkXListView::CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  Dst = targetOf(*this, Dst);
  return holds(SrcView, Src) && Src != Dst && Dst != Src + 1 && !locked(*this, Dst);
}

bool TkXListView::CanDeleteItem(Integer Dst) const {
  return IsValidIndex(Dst) && !locked(*this, Dst);
}

bool TkXListView::CanDuplicateItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  return !locked(*this, targetOf(*this, Dst)) && holds(SrcView, Src);
}

bool TkXListView::CanEditItem(Integer Dst) const {
  return IsValidIndex(Dst) && !GetItemType(Dst).Contains(lviFixedValue);
}

bool TkXListView::CanDropItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  // The source is asked only about an item it holds.
  if (!holds(SrcView, Src) || SrcView->GetItemType(Src).Contains(lviDisableDrag)) return false;
  // Within one list a drop is a move, which also needs the dragged item itself to be unlocked.
  // From another list it is an insertion before the item hit, or an append where no item was hit.
  if (SrcView == this) return CanMoveItem(Dst, Src);
  return IsValidIndex(Dst) ? CanInsertItem(Dst, SrcView, Src) : CanAppendItem(SrcView, Src);
}

bool TkXListView::AcceptDropItem(Integer Dst, const TkXListView* SrcView, Integer Src) const {
  return CanDropItem(Dst, SrcView, Src);
}

// --- commands

bool TkXListView::copyItemInto(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) {
  // Both indexes are settled here, so the descendant's copy primitive gets an item of this list
  // and a position from 0 to the target's count. Whether the target accepts the copy is left to
  // that primitive.
  if (DstView == nullptr || !IsValidIndex(Src)) return false;
  return DuplicateItem(DstView, targetOf(*DstView, Dst), Src, Updt);
}

bool TkXListView::MoveItem(Integer Dst, Integer Src, bool Updt) {
  Dst = std::clamp(Dst, 0, GetItemCount());
  if (!CanMoveItem(Dst, Src)) return false;
  // The copy is made before the original is deleted, so the item's data exists throughout. In A B
  // C D E, moving 1 to 4 gives A B C D B E, then deletes 1 and selects 3. Moving 3 to 1 gives A D
  // B C D E, then deletes 4 and selects 1.
  if (!DuplicateItem(Dst, Src, false)) return false;
  // The copy went in at Dst; an item after it moved one on.
  const Integer old = Src < Dst ? Src : Src + 1;
  if (!IsValidIndex(old) || !DeleteItem(old, false)) return false;
  // Set here because SelectItem marks the image stale only when the selected index changes, and
  // the items can shift under an unchanged index.
  FStates += lvsNeedUpdate;
  SelectItem(Src < Dst ? Dst - 1 : Dst, Updt);
  return true;
}

bool TkXListView::ReplaceItem(Integer Dst, Integer Src, bool Updt) {
  if (Dst == Src || !IsValidIndex(Dst) || !IsValidIndex(Src)) return false;
  // The copy goes in at Dst and pushes the replaced item to Dst + 1, where it is deleted. In A B C
  // D, replacing 1 with 3 gives A D B C D, then A D C D.
  if (!DuplicateItem(Dst, Src, false)) return false;
  if (Dst + 1 < GetItemCount() && !DeleteItem(Dst + 1, false)) return false;
  FStates += lvsNeedUpdate;
  SelectItem(Dst, Updt);
  return true;
}

bool TkXListView::DuplicateItem(Integer Dst, Integer Src, bool Updt) {
  return copyItemInto(this, Dst, Src, Updt);
}

bool TkXListView::PutItem(Integer Dst, bool Updt) {
  // The source is the item last touched. On an item it takes that item's place; elsewhere a copy
  // is appended. With nothing touched yet FLastIndex is -1 and both ways answer false.
  return IsValidIndex(Dst) ? ReplaceItem(Dst, FLastIndex, Updt)
                           : DuplicateItem(Dst, FLastIndex, Updt);
}

bool TkXListView::DuplicateItem(Integer Dst, bool Updt) {
  return copyItemInto(this, Dst, FLastIndex, Updt);
}

bool TkXListView::DuplicateItem(TkXListView* DstView, Integer Dst, bool Updt) {
  // This list supplies the item and DstView receives it, so FLastIndex is this list's own and Dst
  // is a position in the other.
  return copyItemInto(DstView, Dst, FLastIndex, Updt);
}

}  // namespace vg::ui
