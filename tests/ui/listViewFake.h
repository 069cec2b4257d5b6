// A list view over a plain vector of named, flagged, solid-coloured items, for the list view
// tests. It is strict: any index the base hands it outside what it holds (items 0 … count − 1,
// GetItemType also the count, insertion positions 0 … count) is a test failure.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/appearanceManager.h"
#include "ui/baseForms.h"
#include "ui/listView.h"
#include "ui/theme.h"
#include "uiTestApp.h"

namespace vg::ui::listtest {

struct FakeItem {
  QString name;
  TListViewItemTypes flags;
  // Fills the whole preview, so a test can tell from one pixel which item was drawn.
  TColor32 color;
};

// The items and the selection several lists may share (a list and its popup's list).
struct FakeStore {
  std::vector<FakeItem> items;
  // Read and written only by lists with sharedSelection on; -1 means no selection.
  Integer selected = -1;
};

// The popup and the list refer to each other, so the popup's constructor and CreatePopupForm are
// defined below, where both classes are complete.
class TFakeListView;

// The popup the fake's drop button opens: a popup form with its own list over the same store.
class TFakePopup : public TPopupBaseForm, public IListViewPopup {
 public:
  explicit TFakePopup(std::shared_ptr<FakeStore> store);
  TkXListView* PopupListView() const override;
  Integer PopupOldIndex() const override { return oldIndex; }

  TFakeListView* list = nullptr;
  Integer oldIndex = -1;
};

// Every change goes to the store, adds lvsNeedUpdate and refreshes the view only when Updt is set.
// The public switches make operations fail, and the counters and lists record the calls. The using
// lines keep the base's members of these names visible beside the overrides.
class TFakeListView : public TkXListView {
 public:
  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  explicit TFakeListView(QWidget* parent = nullptr,
                         std::shared_ptr<FakeStore> shared = std::make_shared<FakeStore>())
      : TkXListView(parent), store(std::move(shared)) {}

  // Items "0", "1", … in distinct colours.
  void fill(Integer n) {
    // Replaces the items without marking the view stale or touching the selection; list() calls it
    // before setup.
    store->items.clear();
    for (Integer i = 0; i < n; ++i) store->items.push_back(itemNamed(QString::number(i), i));
  }
  static FakeItem itemNamed(const QString& name, Integer i) {
    // The casts wrap modulo 256, so item 6 has 260 - 256 = 4 as its first component. The colours
    // stay distinct for the first 128 items.
    return {name, {}, MakeColor32(Byte(40 * i + 20), Byte(255 - 30 * i), Byte(90 + 50 * i), 255)};
  }
  std::vector<FakeItem>& items() { return store->items; }
  QString names() const {
    QString s;
    for (const FakeItem& it : store->items) s += it.name + QLatin1Char(' ');
    return s.trimmed();
  }
  // Makes every layout available and sets the commands, the layout and the bounds.
  void setup(TListViewType type, TListViewCommandTypes commands, Integer w, Integer h) {
    // Comes first, since SetListType refuses a layout that is not supported.
    SetSupportType(TListViewTypes::FromBits(1023));
    SetSupportCommand(commands);
    SetBounds(0, 0, w, h);
    SetListType(type);
  }

  // --- the descendant's operations
  Integer GetItemCount() const override { return Integer(store->items.size()); }
  // The count itself is a valid index here and gives endFlags, the flags of the place after the
  // last item.
  TListViewItemTypes GetItemType(Integer AIndex) const override {
    checkIndex("GetItemType", AIndex, GetItemCount());
    if (AIndex >= 0 && AIndex < GetItemCount()) return store->items[std::size_t(AIndex)].flags;
    return endFlags;
  }
  QString GetItemName(Integer AIndex) const override {
    checkIndex("GetItemName", AIndex, GetItemCount() - 1);
    // checkIndex only records a failure and returns, so the bounds are tested again before the
    // vector is read.
    return isItem(AIndex) ? store->items[std::size_t(AIndex)].name : QString();
  }
  void DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       TListViewItemStatus) override {
    checkIndex("DrawPreviewIcon", AIndex, GetItemCount() - 1);
    if (isItem(AIndex)) {
      AImage.FillRectangle(ARect, store->items[std::size_t(AIndex)].color, BlendCopy, BlendCopy);
    }
  }
  bool CanDropItem(Integer, Integer, bool) const override { return false; }
  bool CanMoveItem(Integer, Integer, bool) const override { return false; }
  bool CreateItem(bool) override { return false; }
  bool CreateItem(CPenShapeObj*, bool) override { return false; }
  bool DeleteItem(Integer Dst, bool Updt) override {
    checkIndex("DeleteItem", Dst, GetItemCount() - 1);
    // Counts attempts, so a refused or forced failure is included; copies works the same way.
    ++deletes;
    if (failDelete || !CanDeleteItem(Dst)) return false;
    store->items.erase(store->items.begin() + Dst);
    FStates += lvsNeedUpdate;
    if (Updt) UpdateDisplayPosition(true);
    return true;
  }
  bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) override {
    checkIndex("DuplicateItem source", Src, GetItemCount() - 1);
    ++copies;
    // The target may be another list, but only another fake has a store to insert into.
    auto* dst = dynamic_cast<TFakeListView*>(DstView);
    if (dst == nullptr) return false;
    dst->checkIndex("DuplicateItem target", Dst, dst->GetItemCount());
    if (failCopy || !dst->CanDuplicateItem(Dst, this, Src) || !isItem(Src)) return false;
    // Taken by value: source and target may share one store, and the insert can move its items and
    // leave a reference dangling.
    const FakeItem copy = store->items[std::size_t(Src)];
    auto& to = dst->store->items;
    // Holds a position past the end to an append: 9 in a list of three becomes 3.
    to.insert(to.begin() + std::clamp<Integer>(Dst, 0, dst->GetItemCount()), copy);
    // The target list is marked and refreshed, not this one, whose items change only if both share
    // a store.
    dst->FStates += lvsNeedUpdate;
    if (Updt) dst->UpdateDisplayPosition(true);
    return true;
  }
  bool EditItemName(Integer AIndex) override {
    checkIndex("EditItemName", AIndex, GetItemCount() - 1);
    nameEdits.push_back(AIndex);
    return true;
  }
  bool EditItemValue(Integer AIndex) override {
    checkIndex("EditItemValue", AIndex, GetItemCount() - 1);
    valueEdits.push_back(AIndex);
    return true;
  }
  Integer GetSelectIndex() const override {
    if (!sharedSelection) return TkXListView::GetSelectIndex();
    // Without lvcSelect the list reports no selection, whatever the store holds.
    return SupportCommand().Contains(lvcSelect) ? store->selected : -1;
  }
  void SetSelectIndex(Integer Value) override {
    // The store is set before the base runs, so a selection read during that call is already the
    // new one. An index IsValidIndex refuses leaves the shared selection as it was.
    if (sharedSelection && IsValidIndex(Value)) store->selected = Value;
    TkXListView::SetSelectIndex(Value);
  }
  // With a current setting, a put stores it (as the swatch list stores the current colour).
  bool PutItem(Integer Dst, bool Updt) override {
    if (!current) return TkXListView::PutItem(Dst, Updt);
    if (!CanPutItem(Dst)) return false;
    auto& items = store->items;
    if (IsValidIndex(Dst)) {
      items[std::size_t(Dst)] = *current;
    } else {
      items.push_back(*current);
      // After an append, Dst becomes the new last index, so SelectItem gets an item that exists: 3
      // when there were three.
      Dst = GetItemCount() - 1;
    }
    FStates += lvsNeedUpdate;
    SelectItem(Dst, Updt);
    return true;
  }
  bool CreatePopupForm() override;
  bool DestroyPopupForm() override {
    ++popupsDestroyed;
    // Deletion waits for the event loop, so a popup still handling the event that closes it is not
    // deleted under its own handler.
    if (FPopupForm != nullptr) FPopupForm->deleteLater();
    FPopupForm = nullptr;
    return true;
  }

  // --- what the tests look at
  TPoint lastPos() const { return FLastPos; }
  bool border() const { return FBorder; }
  bool padding() const { return FPadding; }
  bool hilight() const { return FHilight; }
  bool useCheckBoard() const { return FUseCheckBoard; }
  TColor32 checkColor1() const { return FCheckColor1; }
  TColor32 checkColor2() const { return FCheckColor2; }
  sSize checkSize() const { return FCheckSize; }
  sSize itemSizeOf(TListViewType t) const { return FItemSizes[t]; }
  bool lastAccept() const { return FLastAccept; }
  void setDragging(bool on) { SetDragging(on); }
  // This and the setters below write the bare field and redraw nothing; call DrawItems(true) to
  // see the effect in the image.
  void setDown(bool on) { FDown = on; }
  void setLastIndex(Integer i) { FLastIndex = i; }
  void setDropIndex(Integer i) { FDropIndex = i; }
  void setLastAccept(bool on) { FLastAccept = on; }
  void setDisplayFirst(Integer i) { FDisplayFirst = i; }
  void markStale() { FStates += lvsNeedUpdate; }
  Integer target() const { return DisplayTarget(); }
  TGlyphState leftArrow() const { return FLeftArrowState; }
  TGlyphState rightArrow() const { return FRightArrowState; }
  // An event straight to the list's handlers.
  bool deliver(QEvent* e) { return event(e); }

  void checkIndex(const char* what, Integer index, Integer last) const {
    // last is inclusive; for an empty list the item checks pass -1, so every index fails.
    if (strict && (index < 0 || index > last)) {
      ADD_FAILURE() << what << "(" << index << ") outside 0.." << last;
    }
  }
  bool isItem(Integer i) const { return i >= 0 && i < GetItemCount(); }

  std::shared_ptr<FakeStore> store;
  std::optional<FakeItem> current;
  TListViewItemTypes endFlags;
  bool strict = true;
  bool failCopy = false;
  bool failDelete = false;
  bool sharedSelection = false;
  int copies = 0, deletes = 0, popupsCreated = 0, popupsDestroyed = 0;
  std::vector<Integer> nameEdits, valueEdits;
  // Not cleared by DestroyPopupForm, so it must not be used once the event loop has deleted the
  // popup.
  TFakePopup* lastPopup = nullptr;
};

// A list of another kind: the same items, another class.
class TOtherFakeListView : public TFakeListView {
 public:
  using TFakeListView::TFakeListView;
};

inline TFakePopup::TFakePopup(std::shared_ptr<FakeStore> store)
    : list(new TFakeListView(this, std::move(store))) {
  resize(220, 150);
  // Set before setup, so a selection read during it comes from the store.
  list->sharedSelection = true;
  list->setup(lvIconM, {lvcSelect}, 220, 150);
}

inline TkXListView* TFakePopup::PopupListView() const { return list; }

inline bool TFakeListView::CreatePopupForm() {
  // Has no Qt parent, so DestroyPopupForm has to free it.
  auto* popup = new TFakePopup(store);
  popup->oldIndex = GetSelectIndex();
  FPopupForm = popup;
  lastPopup = popup;
  ++popupsCreated;
  return true;
}

// The list tests' application: the fixed palette's theme and the appearance images.
class ListViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vg::test::uiApp();
    // The palette is set before the theme colours and appearance images are made, so that they
    // come from the fixed palette and not the desktop's.
    QApplication::setPalette(vg::test::fixedPalette());
    SetThemeColor32();
    CreateAppearanceManager();
  }
  static void TearDownTestSuite() { FreeAppearanceManager(); }

  // A shown list of n items at (x, 0) of the shown host.
  template <class List = TFakeListView>
  List& list(TListViewType type, TListViewCommandTypes commands, Integer n, Integer w = 100,
             Integer h = 170, Integer x = 0) {
    // The host owns each list until the test ends. Several calls in one test pile the lists up at
    // the same place unless x differs.
    auto* v = new List(&m_host);
    v->fill(n);
    v->setup(type, commands, w, h);
    v->move(x, 0);
    v->show();
    m_host.show();
    return *v;
  }

  QWidget m_host;
};

}  // namespace vg::ui::listtest
