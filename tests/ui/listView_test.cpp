// The list view's model: its sets, construction defaults, selection, the guards and the composed
// item commands, over the strict fake descendant.
#include "ui/listView.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>

#include "listViewFake.h"
#include "ui/appearanceManager.h"
#include "ui/theme.h"
#include "ui/uiClock.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

using listtest::FakeItem;
using listtest::TFakeListView;

// A descendant that supplies only the primitives: every base body is in force.
class TBareListView : public TkXListView {
 public:
  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;
  Integer GetItemCount() const override { return 4; }
  bool CanDropItem(Integer, Integer, bool) const override { return false; }
  bool CanMoveItem(Integer, Integer, bool) const override { return false; }
  bool CreateItem(bool) override { return false; }
  bool CreateItem(CPenShapeObj*, bool) override { return false; }
  bool DeleteItem(Integer, bool) override { return false; }
  bool DuplicateItem(TkXListView*, Integer, Integer, bool) override { return false; }
};

using ListViewModel = listtest::ListViewTest;

TEST_F(ListViewModel, SetsAreBitsInDeclarationOrder) {
  EXPECT_EQ(TListViewCommandTypes({lvcSelect}).Bits(), 1u);
  EXPECT_EQ(TListViewCommandTypes({lvcDrop}).Bits(), 1u << 8);
  EXPECT_EQ(TListViewCommandTypes({lvcEditDialog}).Bits(), 1u << 9);
  TListViewTypes all;
  for (Integer t = 0; t < kListViewTypeCount; ++t) all += TListViewType(t);
  EXPECT_EQ(all.Bits(), 1023u);
  EXPECT_EQ(TListViewItemTypes({lviFixedIndex, lviFixedValue}).Bits(), 0b1010u);
  TListViewItemStatus s{lviSelect};
  s += lviDragTarget;
  s -= lviSelect;
  EXPECT_EQ(s, TListViewItemStatus{lviDragTarget});
}

TEST_F(ListViewModel, ConstructionDefaults) {
  TFakeListView v;
  EXPECT_EQ(v.SelectIndex(), -1);
  EXPECT_EQ(v.LastIndex(), -1);
  EXPECT_EQ(v.DragIndex(), -1);
  EXPECT_EQ(v.DropIndex(), -1);
  EXPECT_EQ(v.lastPos(), (TPoint{65536, 65536}));
  EXPECT_EQ(v.ListType(), lvIconS);
  EXPECT_TRUE(v.SupportType().Empty());
  EXPECT_TRUE(v.SupportCommand().Empty());
  EXPECT_TRUE(v.States().Empty());
  EXPECT_FALSE(v.GetModified());
  EXPECT_FALSE(v.Checked());
  EXPECT_TRUE(v.UseSelectPreview());
  EXPECT_FALSE(v.IgnoreMouseEvent());
  EXPECT_FALSE(v.DrawItemsNow());
  const sSize sizes[] = {{24, 24}, {32, 32}, {48, 48}, {24, 24}, {32, 32},
                         {48, 48}, {20, 20}, {0, 0},   {0, 0},   {0, 0}};
  for (Integer t = 0; t < kListViewTypeCount; ++t) {
    EXPECT_EQ(v.itemSizeOf(TListViewType(t)), sizes[t]) << t;
  }
  EXPECT_EQ(v.GetItemSize(), (sSize{32, 32}));  // the work surface starts at 32 x 32
  EXPECT_FALSE(v.border());
  EXPECT_FALSE(v.padding());
  EXPECT_FALSE(v.hilight());
  EXPECT_FALSE(v.useCheckBoard());
  EXPECT_EQ(v.checkColor1(), MakeColor32(255, 255, 255, 255));
  EXPECT_EQ(v.checkColor2(), MakeColor32(204, 204, 204, 255));
  EXPECT_EQ(v.checkSize(), (sSize{4, 4}));
  EXPECT_EQ(v.InnerRect(), (TRect{2, 2, 2, 2}));
  EXPECT_EQ(v.ScrollTimer().Interval(), 500u);
  EXPECT_FALSE(v.ScrollTimer().Enabled());
  QScrollBar* bar = v.ScrollBar();
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->minimumWidth(), 14);
  EXPECT_EQ(bar->maximumWidth(), 14);
  EXPECT_FALSE(bar->isEnabled());
  EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(v.GetScrollPosition(), 0);
  EXPECT_EQ(v.GetScrollMax(), 1);
  EXPECT_EQ(v.GetScrollPageSize(), 1);
  EXPECT_TRUE(v.NameEditBox()->isHidden());
  EXPECT_EQ(v.NameEditBox()->maxLength(), 32766);
}

TEST_F(ListViewModel, MoveItem) {
  struct Case {
    Integer dst, src;
    bool done;
    const char* order;  // after the move
    Integer selected;
  };
  const Case cases[] = {
      {2, 2, false, "0 1 2 3 4 5", -1},  // its own place
      {3, 2, false, "0 1 2 3 4 5", -1},  // the place right after it
      {0, 2, true, "2 0 1 3 4 5", 0},   {5, 2, true, "0 1 3 4 2 5", 4},
      {6, 2, true, "0 1 3 4 5 2", 5},   // the end
      {40, 2, true, "0 1 3 4 5 2", 5},  // past the end: clamped to the count
      {-3, 4, true, "4 0 1 2 3 5", 0},  // before the start: clamped to 0
      {1, 9, false, "0 1 2 3 4 5", -1},
  };
  for (const Case& c : cases) {
    TFakeListView v;
    v.fill(6);
    v.SetSupportCommand({lvcSelect, lvcMove});
    EXPECT_EQ(v.MoveItem(c.dst, c.src, true), c.done) << c.dst << "," << c.src;
    EXPECT_EQ(v.names(), c.order) << c.dst << "," << c.src;
    EXPECT_EQ(v.SelectIndex(), c.selected) << c.dst << "," << c.src;
  }
  // A locked source or target refuses; the end is asked about as the count.
  TFakeListView v;
  v.fill(6);
  v.items()[1].flags = {lviFixedIndex};
  EXPECT_FALSE(v.MoveItem(4, 1, false));
  EXPECT_FALSE(v.MoveItem(1, 3, false));
  v.endFlags = {lviFixedIndex};
  EXPECT_FALSE(v.MoveItem(6, 3, false));
  EXPECT_EQ(v.names(), "0 1 2 3 4 5");
  // A failed copy stops the move; a failed delete leaves the copy in.
  v.endFlags = {};
  v.failCopy = true;
  EXPECT_FALSE(v.MoveItem(0, 3, false));
  EXPECT_EQ(v.names(), "0 1 2 3 4 5");
  v.failCopy = false;
  v.failDelete = true;
  EXPECT_FALSE(v.MoveItem(0, 3, false));
  EXPECT_EQ(v.names(), "3 0 1 2 3 4 5");
}

TEST_F(ListViewModel, BaseItemTypeLocksEveryGuardButAppend) {
  TBareListView v;
  EXPECT_FALSE(v.CanPutItem(1));
  EXPECT_FALSE(v.CanPutItem(9));
  EXPECT_FALSE(v.CanMoveItem(0, 2));
  EXPECT_FALSE(v.CanInsertItem(0, &v, 2));
  EXPECT_FALSE(v.CanDeleteItem(1));
  EXPECT_FALSE(v.CanDuplicateItem(1, &v, 2));
  EXPECT_FALSE(v.CanEditItem(1));
  EXPECT_FALSE(v.CanDropItem(0, &v, 2));
  EXPECT_FALSE(v.AcceptDropItem(0, &v, 2));
  EXPECT_TRUE(v.CanAppendItem(&v, 2));
  EXPECT_FALSE(v.CanAppendItem(&v, 4));
  EXPECT_FALSE(v.CanAppendItem(nullptr, 0));
  // The other base bodies.
  EXPECT_EQ(v.GetItemName(1), QString());
  EXPECT_FALSE(v.EditItemName(1));
  EXPECT_FALSE(v.EditItemValue(1));
  EXPECT_FALSE(v.CreatePopupForm());
  EXPECT_TRUE(v.DestroyPopupForm());
  TRect r;
  EXPECT_FALSE(v.GetNameEditRect(1, r));
}

TEST_F(ListViewModel, GuardsOnUnlockedAndLockedItems) {
  TFakeListView a, b;
  a.fill(5);
  b.fill(3);
  a.items()[3].flags = {lviFixedIndex};
  a.items()[4].flags = {lviDisableDrag, lviFixedValue};
  // Each row: the guard's answer for a target and a source of a (or of b).
  EXPECT_TRUE(a.CanPutItem(0));
  EXPECT_FALSE(a.CanPutItem(3));
  EXPECT_TRUE(a.CanPutItem(-1));  // the end
  a.endFlags = {lviFixedIndex};
  EXPECT_FALSE(a.CanPutItem(-1));
  EXPECT_FALSE(a.CanPutItem(5));
  EXPECT_FALSE(a.CanMoveItem(9, 0));  // the end is locked now
  EXPECT_FALSE(a.CanInsertItem(9, &b, 0));
  EXPECT_FALSE(a.CanDuplicateItem(7, &b, 0));
  a.endFlags = {};
  EXPECT_TRUE(a.CanMoveItem(9, 0));
  EXPECT_FALSE(a.CanMoveItem(3, 0));   // a locked target
  EXPECT_FALSE(a.CanMoveItem(0, 3));   // a locked source
  EXPECT_FALSE(a.CanMoveItem(0, -1));  // no source
  EXPECT_TRUE(a.CanInsertItem(1, &b, 2));
  EXPECT_FALSE(a.CanInsertItem(2, &b, 2));  // the same number
  EXPECT_FALSE(a.CanInsertItem(3, &b, 2));  // right after it, and locked
  EXPECT_FALSE(a.CanInsertItem(0, &b, 3));  // b has no item 3
  EXPECT_TRUE(a.CanDeleteItem(0));
  EXPECT_FALSE(a.CanDeleteItem(3));
  EXPECT_FALSE(a.CanDeleteItem(5));
  EXPECT_TRUE(a.CanDuplicateItem(0, &b, 2));
  EXPECT_FALSE(a.CanDuplicateItem(3, &b, 2));
  EXPECT_TRUE(a.CanEditItem(3));
  EXPECT_FALSE(a.CanEditItem(4));
  EXPECT_FALSE(a.CanEditItem(5));
  // Drops: a source that may not be dragged, within a list (the move's rules) and across.
  EXPECT_FALSE(a.CanDropItem(0, &a, 4));
  EXPECT_TRUE(a.CanDropItem(0, &a, 2));
  EXPECT_FALSE(a.CanDropItem(3, &a, 2));
  EXPECT_TRUE(a.CanDropItem(2, &b, 0));    // an insert
  EXPECT_FALSE(a.CanDropItem(1, &b, 0));   // the insert's own rule: not right after Src
  EXPECT_TRUE(a.CanDropItem(-1, &b, 0));   // an append
  EXPECT_FALSE(a.CanDropItem(-1, &b, 5));  // no such source item
  EXPECT_FALSE(a.CanDropItem(1, nullptr, 0));
  EXPECT_EQ(a.AcceptDropItem(1, &b, 0), a.CanDropItem(1, &b, 0));
}

TEST_F(ListViewModel, Selection) {
  TFakeListView v;
  v.fill(4);
  int changes = 0;
  v.SetOnChange([&](QObject* sender) {
    EXPECT_EQ(sender, &v);
    ++changes;
  });
  // Without lvcSelect a valid index only moves LastIndex.
  v.SetSelectIndex(7);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(v.LastIndex(), -1);
  v.SetSelectIndex(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(v.LastIndex(), 2);
  EXPECT_EQ(v.SelectIndex(), -1);
  v.SetSupportCommand({lvcSelect});
  v.SetSelectIndex(-1);
  EXPECT_EQ(changes, 1);
  v.SetSelectIndex(3);
  EXPECT_EQ(v.SelectIndex(), 3);
  EXPECT_EQ(v.LastIndex(), 3);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(v.SelectItem(4, true));
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(v.SelectItem(1, false));
  EXPECT_EQ(v.SelectIndex(), 1);
  EXPECT_FALSE(v.States().Contains(lvsNeedUpdate));
  // Losing lvcSelect hides the selection without forgetting it.
  v.SetSupportCommand({});
  EXPECT_EQ(v.SelectIndex(), -1);
  v.SetSupportCommand({lvcSelect});
  EXPECT_EQ(v.SelectIndex(), 1);
}

TEST_F(ListViewModel, ItemStates) {
  TFakeListView v;
  v.fill(4);
  v.SetSupportCommand({lvcSelect});
  v.SetSelectIndex(1);
  const TListViewItemStatus sel{lviSelect}, drag{lviDragTarget}, both{lviSelect, lviDragTarget};
  EXPECT_EQ(v.GetItemState(1), sel);
  EXPECT_EQ(v.GetItemState(2), TListViewItemStatus{});
  v.setDown(true);
  EXPECT_EQ(v.GetItemState(1), both);
  v.setLastIndex(2);
  EXPECT_EQ(v.GetItemState(2), drag);
  EXPECT_EQ(v.GetItemState(1), sel);
  v.setDown(false);
  EXPECT_EQ(v.GetItemState(2), TListViewItemStatus{});
  v.setDragging(true);
  EXPECT_EQ(v.GetItemState(2), drag);
  v.setDragging(false);
}

TEST_F(ListViewModel, SupportCommandSwitchesBorderAndPadding) {
  TFakeListView v;
  v.fill(3);
  v.setup(lvIconM, {lvcMove}, 100, 100);
  EXPECT_EQ(v.GetPreviewSize(0), (sSize{31, 31}));
  v.SetSupportCommand({lvcSelect, lvcMove});
  EXPECT_TRUE(v.border());
  EXPECT_TRUE(v.padding());
  EXPECT_TRUE(v.hilight());
  EXPECT_EQ(v.GetPreviewSize(0), (sSize{25, 25}));
  v.SetSupportCommand({lvcMove});
  EXPECT_FALSE(v.border());
  EXPECT_FALSE(v.padding());
  EXPECT_EQ(v.GetPreviewSize(0), (sSize{31, 31}));
}

TEST_F(ListViewModel, CheckedOnlyInCheckDrop) {
  TFakeListView v;
  v.fill(3);
  v.setup(lvDrop, {lvcSelect}, 120, 30);
  int changes = 0;
  v.SetOnChange([&](QObject*) { ++changes; });
  v.SetChecked(true);
  EXPECT_FALSE(v.Checked());
  EXPECT_EQ(changes, 0);
  v.SetListType(lvCheckDrop);
  v.SetChecked(true);
  EXPECT_TRUE(v.Checked());
  EXPECT_EQ(changes, 1);
  v.SetChecked(true);
  EXPECT_EQ(changes, 1);
}

TEST_F(ListViewModel, ReplaceItem) {
  TFakeListView v;
  v.fill(5);
  v.SetSupportCommand({lvcSelect});
  EXPECT_FALSE(v.ReplaceItem(3, 3, true));
  EXPECT_FALSE(v.ReplaceItem(5, 1, true));
  EXPECT_FALSE(v.ReplaceItem(1, 7, true));
  EXPECT_EQ(v.copies, 0);
  EXPECT_EQ(v.names(), "0 1 2 3 4");
  EXPECT_TRUE(v.ReplaceItem(1, 3, true));
  EXPECT_EQ(v.names(), "0 3 2 3 4");
  EXPECT_EQ(v.SelectIndex(), 1);
  EXPECT_TRUE(v.ReplaceItem(4, 0, false));  // the last item
  EXPECT_EQ(v.names(), "0 3 2 3 0");
  // A failed delete leaves the copy and answers False.
  v.failDelete = true;
  EXPECT_FALSE(v.ReplaceItem(0, 2, false));
  EXPECT_EQ(v.names(), "2 0 3 2 3 0");
}

TEST_F(ListViewModel, PutAndDuplicate) {
  TFakeListView a, b;
  a.fill(4);
  b.fill(2);
  a.SetSupportCommand({lvcSelect});
  a.SetSelectIndex(2);
  // Put: a replace at an item, an append at the count.
  EXPECT_TRUE(a.PutItem(0, false));
  EXPECT_EQ(a.names(), "2 1 2 3");
  EXPECT_TRUE(a.PutItem(4, false));
  EXPECT_EQ(a.names(), "2 1 2 3 2");
  // Put anywhere that is no item appends (never handing the descendant another position).
  EXPECT_TRUE(a.PutItem(-7, false));
  EXPECT_EQ(a.names(), "2 1 2 3 2 2");
  // The last index's copy: before it, and into another list.
  a.SetSelectIndex(3);
  EXPECT_TRUE(a.DuplicateItem(3, false));
  EXPECT_EQ(a.names(), "2 1 2 3 3 2 2");
  EXPECT_TRUE(a.DuplicateItem(&b, 1, false));
  EXPECT_EQ(b.names(), "0 3 1");
  EXPECT_TRUE(a.DuplicateItem(&b, 99, false));
  EXPECT_EQ(b.names(), "0 3 1 3");
  EXPECT_TRUE(a.DuplicateItem(0, 1, false));
  EXPECT_EQ(a.names(), "1 2 1 2 3 3 2 2");
  // Without an item to copy nothing reaches the descendant.
  const int copies = a.copies;
  a.setLastIndex(-1);
  EXPECT_FALSE(a.PutItem(2, false));
  EXPECT_FALSE(a.DuplicateItem(2, false));
  EXPECT_FALSE(a.DuplicateItem(&b, 0, false));
  EXPECT_FALSE(a.DuplicateItem(0, 8, false));
  EXPECT_EQ(a.copies, copies);
}

TEST_F(ListViewModel, ModifiedReachesThePopupList) {
  TFakeListView v;
  v.fill(3);
  int modified = 0;
  v.SetOnModified([&](QObject*) { ++modified; });
  v.SetModified(true);
  EXPECT_TRUE(v.GetModified());
  EXPECT_EQ(modified, 1);
  ASSERT_TRUE(v.CreatePopupForm());
  v.InitPopupForm(v.PopupForm());
  listtest::TFakeListView* popupList = v.lastPopup->list;
  EXPECT_TRUE(popupList->GetModified());
  v.SetModified(false);
  EXPECT_FALSE(popupList->GetModified());
  // The popup list's change comes back without OnModified.
  popupList->SetModified(true);
  EXPECT_TRUE(v.GetModified());
  EXPECT_EQ(modified, 2);
  v.PopupFormClose(v.PopupForm());
  EXPECT_EQ(v.PopupForm(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vg::ui
