// The enumerations of the owner-drawn list views and their sets. A set is a bit set in the
// order of its enumeration (the first value is bit 0), so a set's bits are stable numbers.
#pragma once

#include <initializer_list>

#include "base/types.h"

namespace vg::ui {

// A set of values of the enumeration E (at most 32 of them), one bit each in declaration order.
template <class E>
class TSetOf {
 public:
  constexpr TSetOf() = default;
  constexpr TSetOf(std::initializer_list<E> items) {
    for (E e : items) FBits |= bit(e);
  }
  static constexpr TSetOf FromBits(Cardinal bits) {
    TSetOf s;
    s.FBits = bits;
    return s;
  }
  constexpr Cardinal Bits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits & bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSetOf& Include(E e) {
    FBits |= bit(e);
    return *this;
  }
  constexpr TSetOf& Exclude(E e) {
    FBits &= ~bit(e);
    return *this;
  }
  constexpr TSetOf& operator+=(E e) { return Include(e); }
  constexpr TSetOf& operator-=(E e) { return Exclude(e); }
  constexpr TSetOf operator+(E e) const { return TSetOf(*this).Include(e); }
  constexpr TSetOf operator-(E e) const { return TSetOf(*this).Exclude(e); }
  friend constexpr bool operator==(TSetOf, TSetOf) = default;

 private:
  static constexpr Cardinal bit(E e) { return Cardinal(1) << unsigned(e); }
  Cardinal FBits = 0;
};

// The layout: icon grids (small, medium, large), one-column lists with a preview square and the
// name (small, medium, large), names only, and three one-row drop-down layouts.
enum TListViewType : Byte {
  lvIconS,
  lvIconM,
  lvIconL,
  lvListS,
  lvListM,
  lvListL,
  lvText,
  lvDrop,
  lvCheckDrop,
  lvDropMulti
};
using TListViewTypes = TSetOf<TListViewType>;
inline constexpr Integer kListViewTypeCount = 10;

// Per-item restrictions: may not be dragged; fixed position (not moved or deleted, and nothing
// moved, inserted, put or duplicated at it); name not editable; value not editable.
enum TListViewItemType : Byte { lviDisableDrag, lviFixedIndex, lviFixedName, lviFixedValue };
using TListViewItemTypes = TSetOf<TListViewItemType>;

// The commands a list supports.
enum TListViewCommandType : Byte {
  lvcSelect,
  lvcMove,
  lvcAppend,
  lvcInsert,
  lvcReplace,
  lvcDuplicate,
  lvcDelete,
  lvcDrag,
  lvcDrop,
  lvcEditDialog
};
using TListViewCommandTypes = TSetOf<TListViewCommandType>;

// Item order on screen.
enum TListViewDirection : Byte { lvdTopDown, lvdBottomUp };

// The draw state of one item.
enum TListViewItemState : Byte { lviNone, lviSelect, lviDragTarget, lviDropTarget };
using TListViewItemStatus = TSetOf<TListViewItemState>;

// lvsNeedUpdate: the item image is stale and is drawn again by the next DrawItems.
enum TListViewState : Byte { lvsSelectIndex, lvsNeedUpdate };
using TListViewStates = TSetOf<TListViewState>;

// Preview height of the preset popup.
enum TPopupPreviewHeight : Byte { pphNone, pphSmall, pphDefault, pphLarge };

// Whether the point (x, y) lies in the half-open rectangle r.
inline bool contains(const TRect& r, Integer x, Integer y) {
  return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1;
}

}  // namespace vg::ui
