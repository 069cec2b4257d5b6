// The list view's layouts, geometry, scrolling and drawing. Items are painted one at a time into
// the work surface (one cell), which is copied or blended into the item image (the inner area);
// paintEvent only copies the finished item image and drop button to the screen.
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "platform/displaySurface.h"
#include "ui/listView.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

// Both widths go into the sizing of the inner rectangle, so a change here moves the inner area's
// right edge as well as the control beside it.
constexpr Integer kScrollBarWidth = 14;
constexpr Integer kButtonWidth = 15;
constexpr Cardinal kNameFormat =
    platform::kDtSingleLine | platform::kDtVCenter | platform::kDtEndEllipsis;
// The dimming of the film strip's items other than the selected one.
constexpr TColor32 kDimColor = TColor32::fromBgra(0xAA555555);

Integer widthOf(const TRect& r) { return r.x1 - r.x0; }
Integer heightOf(const TRect& r) { return r.y1 - r.y0; }

// The manager is created on first use; CreateAppearanceManager must have set the global by the
// time it returns, because it is dereferenced at once.
TAppearanceManager& appearance() {
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  return *AppearanceManager;
}

// Takes a width and height and turns them into the half-open rectangle FillRectangle gets, so x +
// w and y + h are the first pixels not filled.
void fillBox(TMemoryGraphic& g, Integer x, Integer y, Integer w, Integer h, TColor32 c) {
  g.FillRectangle({x, y, x + w, y + h}, c, BlendCopy, BlendCopy);
}

}  // namespace

// --- the inner rectangle and the item size

TRect TkXListView::innerRectFor(TListViewType type) const {
  // Two pixels of frame on each side; the scroll bar (14) or the drop button and one pixel (15)
  // at the right.
  const Integer w = width() - (type >= lvDrop ? kButtonWidth + 4 : kScrollBarWidth + 4);
  // The rectangle is half-open. With a control 100 wide, a normal layout gets 100 - 18 = 82, so x
  // runs from 2 to 84 and the bar fills 84 to 98; a drop layout gets 81, and the button fills 83
  // to 98. The test on lvDrop relies on the drop layouts coming last in the enumeration.
  return {2, 2, 2 + w, 2 + height() - 4};
}

// The rectangle is in control coordinates, one pixel in from the left and centred vertically. It
// depends on FInnerRect, so it has to be placed again after each change of that rectangle.
void TkXListView::placeCheckRect() {
  const TMemoryGraphic& box = appearance().GetCheckBoxImage(FChecked, FCheckState);
  const Integer x = FInnerRect.x0 + 1;
  const Integer y = FInnerRect.y0 + (GetInnerHeight() - box.Height()) / 2;
  FCheckRect = {x, y, x + box.Width(), y + box.Height()};
}

// FAppliedSize is the size the buffers and inner rectangle were last built for. When setGeometry
// delivers the resize event at once, resizeEvent has already called applyBounds, and the
// comparison below keeps the work from being done twice.
void TkXListView::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (geometry() == QRect(ALeft, ATop, AWidth, AHeight) && FAppliedSize == sSize{AWidth, AHeight}) {
    return;
  }
  setGeometry(ALeft, ATop, AWidth, AHeight);
  // A hidden control has its new size at once but its resize event only when shown.
  if (FAppliedSize != sSize{width(), height()}) applyBounds();
}

void TkXListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (FAppliedSize != sSize{width(), height()}) applyBounds();
}

// Rebuilds what depends on the control's size. FInnerRect comes first because the getters read it,
// and FImage is resized before the item size, since SetItemSize may already redraw into it.
void TkXListView::applyBounds() {
  FAppliedSize = {width(), height()};
  FInnerRect = innerRectFor(FType);
  const Integer w = GetInnerWidth(), h = GetInnerHeight();
  FButton.SetSize(kButtonWidth, std::max(h, 1));
  FVertScroll->setGeometry(FInnerRect.x1, FInnerRect.y0, kScrollBarWidth, std::max(h, 0));
  FImage.SetSize(std::max(w, 1), std::max(h, 1));
  if (FType >= lvListS && FType <= lvText) {
    SetItemWidth(w);
  } else if (IsDropLayout()) {
    SetItemHeight(h);
    DrawButton();
    if (FType == lvCheckDrop) placeCheckRect();
  }
  // SetItemSize returns early when the cell keeps its size, for example icons after a resize. The
  // item image has been resized all the same, so the flag forces the redraw in
  // UpdateDisplayPosition.
  FStates += lvsNeedUpdate;
  UpdateDisplayPosition(true);
}

void TkXListView::SetListType(TListViewType Value) {
  // The range test comes first so that a value above 15 never reaches the set lookup.
  if (Integer(Value) > 15 || !FSupportTypes.Contains(Value)) return;
  if (Value != FType) FStates += lvsNeedUpdate;
  // The sizes come from the inner rectangle as it was.
  sSize size;
  switch (Value) {
    case lvIconS:
    case lvIconM:
    case lvIconL:
      size = FItemSizes[Value];
      FVertScroll->show();
      break;
    case lvListS:
    case lvListM:
    case lvListL:
    case lvText:
      size = {GetInnerWidth(), FItemSizes[Value].y};
      FVertScroll->show();
      break;
    case lvDrop:
    case lvCheckDrop:
      size = {GetInnerWidth(), GetInnerHeight()};
      FVertScroll->hide();
      break;
    case lvDropMulti:
      size = {GetInnerHeight(), GetInnerHeight()};
      FVertScroll->hide();
      break;
  }
  // FType and FInnerRect must both be current before the calls below: the button, the check box
  // and SetItemSize read them. SetItemSize also replaces the widths taken from the old rectangle,
  // so of the sizes chosen above just the icon sizes pass through whole, and the list sizes keep
  // their height.
  FType = Value;
  FInnerRect = innerRectFor(Value);
  if (IsDropLayout()) DrawButton();
  if (Value == lvCheckDrop) placeCheckRect();
  FImage.SetSize(std::max(GetInnerWidth(), 4), std::max(GetInnerHeight(), 4));
  SetItemSize(size);
}

// Bends the requested size to the layout: lists span the inner width, and the drop layouts follow
// the inner area whatever was asked. A real change resizes the work surface, which is itself the
// record of the item size, and then brings the selection back into view.
void TkXListView::SetItemSize(sSize ASize) {
  switch (FType) {
    case lvListS:
    case lvListM:
    case lvListL:
    case lvText:
      ASize.x = GetInnerWidth();
      break;
    case lvDrop:
    case lvCheckDrop:
      ASize = {GetInnerWidth(), GetInnerHeight()};
      break;
    case lvDropMulti:
      // Two pixels wider than high: the strip's slots have a side line at the left and right and
      // are placed h + 1 apart, so neighbours share one line. An inner height of 40 gives cells of
      // 42 by 40 at a pitch of 41.
      ASize = {GetInnerHeight() + 2, GetInnerHeight()};
      break;
    default:
      break;
  }
  // Without a prepared work surface there is nowhere to keep the size, so the request is dropped
  // and the getters go on returning 0.
  if (!FWork.Prepared()) return;
  const Integer w = std::max(ASize.x, 4), h = std::max(ASize.y, 4);
  if (w == FWork.Width() && h == FWork.Height()) return;
  FWork.SetSize(w, h);
  UpdateDisplayPosition(true);
}

void TkXListView::SetItemWidth(Integer Value) { SetItemSize({Value, GetItemHeight()}); }
void TkXListView::SetItemHeight(Integer Value) { SetItemSize({GetItemWidth(), Value}); }

sSize TkXListView::GetItemSize() const {
  return FWork.Prepared() ? sSize{FWork.Width(), FWork.Height()} : sSize{};
}
Integer TkXListView::GetItemWidth() const { return FWork.Prepared() ? FWork.Width() : 0; }
Integer TkXListView::GetItemHeight() const { return FWork.Prepared() ? FWork.Height() : 0; }

// The side of the square preview. For a cell 40 high it is 33 with padding and border, and 39 with
// neither, which is just the cell without its separator line. It goes negative for very low cells,
// so callers must test it.
sSize TkXListView::GetPreviewSize(Integer) const {
  const Integer side = GetItemHeight() - 7 + (FPadding ? 0 : 4) + (FBorder ? 0 : 2);
  return {side, side};
}

// --- rows and columns of the normal layouts

Integer TkXListView::GetColumnCount() const {
  const Integer w = GetItemWidth();
  return w > 0 ? std::max(GetInnerWidth() / w, 1) : 1;
}

// Rounds up, so a row that is cut off at the bottom counts. With an inner height of 100 and rows
// of 30 this is 99 / 30 + 1 = 4; with a height of 90 it is 3.
Integer TkXListView::GetRowCount() const {
  const Integer h = GetItemHeight();
  return h > 0 ? std::max((GetInnerHeight() - 1) / h + 1, 1) : 1;
}

// Rows and columns count from 1 here, while FScrollPos counts rows from 0. Bottom-up mirrors the
// index first: of 10 items in 4 columns, item 9 is in row 1 and item 0 (mirrored to 9) in row 3.
Integer TkXListView::GetRowOf(Integer AIndex) const {
  const Integer p = FDirection == lvdTopDown ? AIndex : GetItemCount() - AIndex - 1;
  return p / GetColumnCount() + 1;
}

Integer TkXListView::GetColumnOf(Integer AIndex) const {
  const Integer p = FDirection == lvdTopDown ? AIndex : GetItemCount() - AIndex - 1;
  return p % GetColumnCount() + 1;
}

// The result is relative to the item image, not to the control: FInnerRect is not added. The index
// is not checked, so an index equal to the item count gives the cell after the last item, which
// DrawDragPos uses.
TRect TkXListView::GetItemRectNormal(Integer AIndex) const {
  const Integer cols = GetColumnCount(), w = GetItemWidth(), h = GetItemHeight();
  const Integer p = FDirection == lvdTopDown ? AIndex : GetItemCount() - AIndex - 1;
  const Integer left = (p % cols) * w, top = (p / cols) * h - GetScrollOffset();
  return {left, top, left + w, top + h};
}

// The index is computed, not checked: below the last item it can lie outside the list, so callers
// must test or clamp it. Top-down with 4 columns and FScrollPos 2, a point in the second visible
// row and fourth column gives (2 + 1) * 4 + 3 = 15.
Integer TkXListView::GetIndexAtNormal(Integer X, Integer Y) const {
  const Integer count = GetItemCount(), w = GetItemWidth(), h = GetItemHeight();
  if (count <= 0 || w <= 0 || h <= 0) return -1;
  const Integer r = (Y - FInnerRect.y0) / h, c = (X - FInnerRect.x0) / w;
  const Integer cols = GetColumnCount();
  // Right of the last column there is no item (not the first of the next row).
  if (c >= cols) return -1;
  if (FDirection == lvdTopDown) return (FScrollPos + r) * cols + c;
  return (count - r - FScrollPos - 1) * cols + c;
}

// Returns a gap rather than an item: gap i lies before item i, so the item count is a legal
// result. It is also kept in FDropIndex for DrawItemsNormal to mark. With icons 50 wide, x = 30
// becomes 55 and falls in gap 1, while x = 20 stays in gap 0.
Integer TkXListView::GetDropIndexAt(Integer X, Integer Y) {
  const Integer count = GetItemCount(), w = GetItemWidth(), h = GetItemHeight();
  if (count <= 0 || w <= 0 || h <= 0) {
    FDropIndex = -1;
    return -1;
  }
  // The nearest gap wins: half a cell on.
  if (FType <= lvIconL) {
    X += w / 2;
  } else if (FType <= lvText) {
    Y += h / 2;
  }
  const Integer x = X - FInnerRect.x0, y = Y - FInnerRect.y0, cols = GetColumnCount();
  // Right of the last column: the gap after the row's last item.
  const Integer c = std::min(x / w, cols);
  FDropIndex = FDirection == lvdTopDown ? cols * (y / h + FScrollPos) + c
                                        : cols * (count - y / h - FScrollPos) + c;
  return FDropIndex;
}

TRect TkXListView::GetItemRect(Integer AIndex) const {
  return IsDropLayout() ? GetItemRectDrop(AIndex) : GetItemRectNormal(AIndex);
}

// The single-item drop layouts show the selected item across the inner area, so the point does not
// matter there. The other layouts work the index out from the point.
Integer TkXListView::GetIndexAt(Integer X, Integer Y) const {
  switch (FType) {
    case lvDrop:
    case lvCheckDrop:
      return GetSelectIndex();
    case lvDropMulti:
      return GetIndexAtDrop(X, Y);
    default:
      return GetIndexAtNormal(X, Y);
  }
}

TRect TkXListView::GetItemNameRect(Integer AIndex) {
  if (FType <= lvIconL || IsDropLayout() || !IsValidIndex(AIndex)) return {};
  TRect r = GetItemRect(AIndex);
  if (FType == lvText) {
    r.x0 += 3;
  } else {
    // In the list layouts the name starts to the right of the square preview, whose side follows
    // the item height.
    r.x0 += GetItemHeight() + 3;
  }
  r.x1 -= 3;
  // The name's extent where DrawItemText puts it: from the left, centred vertically.
  TRect m = r;
  FWork.DrawText(GetItemName(AIndex), m, font(), clWindowText32,
                 kNameFormat | platform::kDtCalcRect);
  // A name longer than its space is drawn with an ellipsis, so the measured width is cut to that
  // space. The inner std::max keeps the upper bound from dropping below 0, for which std::clamp
  // has no defined result.
  const Integer w = std::clamp(widthOf(m), 0, std::max(widthOf(r), 0));
  const Integer h = std::clamp(heightOf(m), 0, std::max(heightOf(r), 0));
  const Integer top = r.y0 + (heightOf(r) - h) / 2;
  return {r.x0, top, r.x0 + w, top + h};
}

// --- the drop layouts

Integer TkXListView::GetVisibleCount() const {
  const Integer w = GetItemWidth();
  if (GetItemCount() <= 0 || w <= 0) return 0;
  if (FType == lvDrop || FType == lvCheckDrop) return 1;
  // Items may overlap down to half their width.
  const Integer spare = GetInnerWidth() - w;
  return spare > 0 ? 1 + spare / (w / 2 + w % 2) : 1;
}

Integer TkXListView::GetDisplayCount() const {
  return std::min(GetVisibleCount(), GetItemCount() - FDisplayFirst);
}

// The index is inclusive, so loops run up to and including it; for an empty list it is -1.
Integer TkXListView::GetDisplayLast() const {
  return std::min(GetVisibleCount() + FDisplayFirst, GetItemCount()) - 1;
}

// Marks the image as out of date but does not draw; the caller follows with DrawItems.
void TkXListView::setDisplayFirst(Integer value) {
  if (value == FDisplayFirst) return;
  FDisplayFirst = value;
  FStates += lvsNeedUpdate;
}

// Scrolls the strip so that a neighbour of AIndex shows beyond it where there is one. With 20
// items, 8 visible and first at 0, target 7 gives 7 - 8 + 2 = 1, so items 1 to 8 show. A target at
// or before the first item puts its predecessor first. The clamp stops at both ends of the list.
void TkXListView::UpdateDisplayFirst(Integer AIndex, bool Updt) {
  const Integer n = GetVisibleCount();
  Integer first = FDisplayFirst;
  if (first >= AIndex) {
    first = AIndex - 1;
  } else if (AIndex >= GetDisplayLast()) {
    first = AIndex - n + 2;
  }
  setDisplayFirst(std::clamp(first, 0, std::max(GetItemCount() - n, 0)));
  if (Updt) DrawItems(false);
}

// Unlike the normal layouts, this is in control coordinates. An index that is invalid or scrolled
// out gives a rectangle of zero width, which no point can hit.
TRect TkXListView::GetItemRectDrop(Integer AIndex) const {
  const Integer base = FInnerRect.x0 - 1;
  TRect r{base, FInnerRect.y0, base, FInnerRect.y1};
  if (!IsValidIndex(AIndex) || !IsVisibleIndex(AIndex)) return r;
  if (FType != lvDropMulti) {
    r.x1 = FInnerRect.x1;
    return r;
  }
  const Integer h = GetItemHeight(), W = GetInnerWidth(), n = GetDisplayCount();
  const Integer k = AIndex - FDisplayFirst;
  // There is room for the displayed items side by side: they sit h + 1 apart and are h + 2 wide,
  // so they overlap in their shared side line.
  if (n * (h + 1) <= W) {
    r.x0 = base + k * (h + 1);
    r.x1 = r.x0 + h + 2;
    return r;
  }
  // The items overlap, so they are spaced by a shorter step. With h = 40, W = 200 and n = 8 it is
  // 41 * 159 / 286, about 22.8. DrawItemsDrop uses the same formula; the two must change together
  // or clicks land on the wrong item.
  const double step = double(h + 1) * double(W - h - 1) / double(n * (h + 1) - h - 2);
  const auto at = [&](Integer i) { return Integer(std::ceil(double(i) * step)); };
  const Integer s = DisplayTarget();
  // The target item lies on top and has its full width. The others are partly covered by the
  // neighbour nearer to it, so they get just the strip that stays visible: the left part before
  // the target, the right part after it.
  if (AIndex == s) {
    r.x0 = base + at(k);
    r.x1 = r.x0 + h + 2;
  } else if (AIndex < s) {
    r.x0 = base + at(k);
    r.x1 = base + at(k + 1);
  } else {
    r.x0 = base + h + 2 + at(k - 1);
    r.x1 = base + h + 2 + at(k);
  }
  return r;
}

// Searches from the last item back, so a side line shared by two neighbours belongs to the
// right-hand one.
Integer TkXListView::GetIndexAtDrop(Integer X, Integer Y) const {
  if (GetItemCount() <= 0) return -1;
  for (Integer i = GetDisplayLast(); i >= FDisplayFirst; --i) {
    if (contains(GetItemRectDrop(i), X, Y)) return i;
  }
  return -1;
}

// Returns 0 on an item, 1 on the check box, 2 on the drop button, 3 in the inner area where there
// is no item and 4 elsewhere, such as the frame. The check box is tested first because it lies
// inside the inner area.
Integer TkXListView::GetAreaType(Integer X, Integer Y) const {
  if (FType == lvCheckDrop && contains(FCheckRect, X, Y)) return 1;
  if (IsDropLayout() && FInnerRect.x1 <= X && X < width() - FInnerRect.x0 && FInnerRect.y0 <= Y &&
      Y < FInnerRect.y1) {
    return 2;
  }
  if (contains(FInnerRect, X, Y)) return IsValidIndex(GetIndexAt(X, Y)) ? 0 : 3;
  return 4;
}

// --- keeping the selection in view, and the scroll bar

void TkXListView::UpdateDisplayPosition(bool Force) {
  if (GetItemCount() <= 0) {
    if (!FVertScroll->isHidden()) UpdateScrollBar();
    return;
  }
  // The user is operating the scroll bar: the list does not jump back to the selection.
  if (FDragScrollbar) return;
  const Integer target = DisplayTarget();
  if (IsNormalLayout()) {
    if (Force) {
      UpdateScrollBar(target);
    } else {
      UpdateScrollBar();
    }
  } else {
    UpdateDisplayFirst(target, true);
  }
  if (TkXListView* list = PopupList()) list->UpdateDisplayPosition(true);
}

void TkXListView::syncScrollBar() {
  // Without the blocker, setting the range and value would emit the bar's signals as if the user
  // had moved it.
  const QSignalBlocker quiet(FVertScroll);
  // FScrollMax is the last row's index and FScrollPage the rows on view, while Qt wants the
  // highest first row. With 10 rows and 4 on view, 9 - 4 + 1 = 6, which shows rows 6 to 9.
  const Integer last = std::max(FScrollMax - FScrollPage + 1, 0);
  FVertScroll->setRange(0, last);
  FVertScroll->setPageStep(std::max(FScrollPage, 1));
  FVertScroll->setValue(std::min(FScrollPos, last));
  FVertScroll->setEnabled(FScrollEnabled);
}

void TkXListView::setScrollPos(Integer pos) {
  pos = std::clamp(pos, 0, std::max(FScrollMax, 0));
  // Another first row: the item image shows other items.
  if (pos != FScrollPos) FStates += lvsNeedUpdate;
  FScrollPos = pos;
  syncScrollBar();
}

void TkXListView::setScrollParams(Integer pos, Integer max, Integer page, bool enabled) {
  // The limits are stored before the position because setScrollPos clamps against FScrollMax.
  FScrollMax = max;
  FScrollPage = page;
  FScrollEnabled = enabled;
  setScrollPos(pos);
}

void TkXListView::UpdateScrollBar() {
  const Integer count = GetItemCount();
  if (count <= 0) {
    // An empty list goes back to the top with the bar disabled, and its image is cleared to the
    // background if it is out of date.
    setScrollParams(0, 1, 1, false);
    DrawItems(false);
    FDragScrollbar = false;
    return;
  }
  // The item in the lowest row, whose row number is therefore the number of rows.
  const Integer last = FDirection == lvdTopDown ? count - 1 : 0;
  Integer rows = GetRowOf(last);
  const Integer h = std::max(GetItemHeight(), 1);
  // One blank row is added when the bottom row on view is cut off, so that the last items can be
  // scrolled clear of it. With an inner height of 100 and 10 rows of 30, rows becomes 11 and the
  // highest position 11 - 4 = 7: rows 7 to 9 show whole above the cut-off blank one. The + 1 lets
  // a missing separator line pass as a whole row. Appending to a full last row also needs a blank
  // row for the new item.
  if ((GetInnerHeight() + 1) % h != 0 ||
      (FSupportCommand.Contains(lvcAppend) && GetColumnOf(last) == GetColumnCount())) {
    ++rows;
  }
  const Integer view = GetRowCount();
  if (view < rows) {
    setScrollParams(std::min(FScrollPos, rows - view), rows - 1, view, true);
  } else if (FScrollEnabled) {
    setScrollParams(0, view, view, false);
  }
}

void TkXListView::UpdateScrollBar(Integer AIndex) {
  UpdateScrollBar();
  // r counts from 1 and t from 0, so the item's row is the first on view when t equals r - 1. The
  // last row on view may be cut off and is treated as out of view: with v = 4 and r = 10 from the
  // top, the position becomes 7 and the item is the third row shown.
  const Integer r = GetRowOf(AIndex), t = FScrollPos, v = GetRowCount();
  if (t >= r - 1) {
    setScrollPos(r - 1);
  } else if (t + v <= r) {
    setScrollPos(r - v + 1);
  }
  DrawItems(false);
}

void TkXListView::SetScrollPosition(Integer Value) {
  if (!FScrollEnabled) return;
  // Stops where the last page fills the view, which is tighter than the clamp in setScrollPos.
  Value = std::clamp(Value, 0, std::max(FScrollMax + 1 - GetRowCount(), 0));
  if (Value == FScrollPos) return;
  setScrollPos(Value);
  DrawItems(false);
}

void TkXListView::ScrollBarScroll(Integer ScrollPos) {
  ScrollPos = std::min(ScrollPos, FScrollMax - GetRowCount() + 1);
  if (FScrollEnabled && ScrollPos != FScrollPos) {
    if (FDragScrollbar) FStates += lvsNeedUpdate;
    SetScrollPosition(ScrollPos);
  }
  // Runs even when the position did not change, so the bar's thumb goes back to the position the
  // list really has.
  syncScrollBar();
}

void TkXListView::ScrollBarChange() {
  if (FScrollEnabled) UpdateScrollBar();
}

// MousePos is in screen coordinates. Each call moves one row whatever the size of WheelDelta. It
// returns true at the ends of the list too, where nothing moves, and false when the list does not
// scroll here.
bool TkXListView::Scroll(Qt::KeyboardModifiers, Integer WheelDelta, TPoint MousePos) {
  if (!IsNormalLayout()) return false;
  if (!rect().contains(mapFromGlobal(QPoint(MousePos.x, MousePos.y)))) return false;
  if (!FScrollEnabled) return false;
  FStates += lvsNeedUpdate;
  SetScrollPosition(FScrollPos + (WheelDelta <= 0 ? 1 : -1));
  return true;
}

// --- drawing

void TkXListView::InvalidateInner() {
  update(FInnerRect.x0, FInnerRect.y0, GetInnerWidth(), GetInnerHeight());
}

void TkXListView::DrawItems(bool AForce) {
  // Nothing is drawn unless the image is marked out of date or the caller forces it, which makes
  // DrawItems(false) cheap to call after any update. FDrawItems stops a nested call made while
  // items are being drawn.
  if (!(FStates.Contains(lvsNeedUpdate) || AForce) || FDrawItems) return;
  FDrawItems = true;
  const TRect whole{0, 0, FImage.Width(), FImage.Height()};
  // This colour remains visible wherever no item is drawn over it.
  if (FImage.Prepared()) FImage.FillRectangle(whole, clGrayText32, BlendCopy, BlendCopy);
  if (GetItemCount() > 0) {
    switch (FType) {
      case lvDrop:
      case lvCheckDrop:
        // The state is fixed to selected so that DrawItemDrop does not dim the one item shown.
        DrawItemDrop(GetSelectIndex(), whole, {lviSelect});
        if (FType == lvCheckDrop) {
          const TMemoryGraphic& box = appearance().GetCheckBoxImage(FChecked, FCheckState);
          // FCheckRect is in control coordinates, so the inner rectangle's origin is taken off to
          // get the place in the image.
          FImage.BlendImage(FCheckRect.x0 - FInnerRect.x0, FCheckRect.y0 - FInnerRect.y0,
                            box.Width(), box.Height(), box, 0, 0, BlendCopy, BlendKeep);
        }
        InvalidateInner();
        break;
      case lvDropMulti:
        DrawItemsDrop();
        break;
      default:
        DrawItemsNormal();
        break;
    }
  } else {
    InvalidateInner();
  }
  FDrawItems = false;
  FStates -= lvsNeedUpdate;
}

void TkXListView::DrawItemsNormal() {
  const Integer count = GetItemCount();
  // The corners of the rows on view (the bottom-right one in the last column).
  const Integer right = std::min(FInnerRect.x1, FInnerRect.x0 + GetColumnCount() * GetItemWidth());
  Integer first = GetIndexAt(FInnerRect.x0, FInnerRect.y0);
  Integer last = GetIndexAt(right - 1, FInnerRect.y1 - 1);
  // Bottom-up, the top corner has the higher index, so the two are exchanged before the loop. The
  // limits after it are needed because GetIndexAt may return indices outside the list.
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  for (Integer i = first; i <= last; ++i) DrawItemNormal(i, GetItemState(i));
  // The mark goes on after the items, which would otherwise cover it.
  if (FDragging && FLastAccept) DrawDragPos(FDropIndex);
  if (!isEnabled()) {
    // The veil: clMenu32's red, green and blue handed to MakeColor32 (b, g, r, a) in that order.
    const TColor32 veil = MakeColor32(clMenu32.r, clMenu32.g, clMenu32.b, 127);
    FImage.FillRectangle({0, 0, FImage.Width(), FImage.Height()}, veil, BlendByte, BlendKeep);
  }
  InvalidateInner();
}

// Composes one cell in the work surface and transfers it to its place in the item image. The frame
// is drawn first and the fill leaves its right and bottom lines, so neighbouring cells are parted
// by a single line.
void TkXListView::DrawItemNormal(Integer AIndex, TListViewItemStatus State) {
  const Integer w = FWork.Width(), h = FWork.Height();
  FWork.DrawRectangle({0, 0, w, h}, 1, clWindowFrame32, BlendCopy, BlendCopy);
  // The right column and the bottom row stay as separator lines.
  const TRect cell{0, 0, w - 1, h - 1};
  // The first matching state decides: selection, then drag target, then drop target. With
  // FUseSelectPreview off, a selected item falls through to the other two.
  TColor32 color = clBtnFace32;
  if (State.Contains(lviSelect) && FUseSelectPreview) {
    color = clHighlight32;
  } else if (State.Contains(lviDragTarget)) {
    color = clWindow32;
  } else if (State.Contains(lviDropTarget)) {
    color = MakeColor32(242, 228, 215, 255);
  }
  FWork.FillRectangle(cell, color, BlendCopy, BlendCopy);
  if (FType <= lvIconL) {
    DrawItemIcon(cell, AIndex, State);
  } else if (FType <= lvListL) {
    DrawItemList(cell, AIndex, State);
  } else {
    DrawItemText(cell, AIndex, State);
  }
  if (State.Contains(lviDragTarget)) {
    FWork.DrawRectangle(cell, 1, clHighlight32, BlendCopy, BlendCopy);
  }
  const TRect d = GetItemRectNormal(AIndex);
  if (FUseCheckBoard) {
    // The board is laid down first and the cell blended over it, so it shows through where the
    // cell is translucent. Without a board the cell simply replaces the pixels.
    FImage.FillCheckBoard(d, FCheckSize, FCheckColor1, FCheckColor2, BlendCopy, BlendCopy);
    FImage.BlendImage(d.x0, d.y0, w, h, FWork, 0, 0, BlendByte, BlendKeep);
  } else {
    FImage.BlendImage(d.x0, d.y0, w, h, FWork, 0, 0, BlendCopy, BlendCopy);
  }
}

// Centres the square preview in the box. In a cell whose inner height is 39, a side of 33 leaves 3
// pixels all round, and the border is drawn one pixel outside the preview, in the second of them.
void TkXListView::drawPreviewIn(const TRect& box, Integer AIndex, TListViewItemStatus State) {
  const Integer side = GetPreviewSize(AIndex).x;
  if (side <= 0) return;
  const Integer l = box.x0 + (widthOf(box) - side) / 2, t = box.y0 + (heightOf(box) - side) / 2;
  if (FBorder) {
    TColor32 c = clGrayText32;
    if (State.Contains(lviSelect) && FUseSelectPreview) {
      c = clHighlightText32;
    } else if (State.Contains(lviDragTarget)) {
      c = clWindowText32;
    }
    FWork.DrawRectangle({l - 1, t - 1, l + side + 1, t + side + 1}, 1, c, BlendCopy, BlendCopy);
  }
  DrawPreviewIcon(FWork, {l, t, l + side, t + side}, AIndex, State);
}

void TkXListView::DrawItemIcon(const TRect& ARect, Integer AIndex, TListViewItemStatus State) {
  drawPreviewIn(ARect, AIndex, State);
}

void TkXListView::DrawItemList(const TRect& ARect, Integer AIndex, TListViewItemStatus State) {
  // The preview takes a square as high as the cell at the left, and the name gets the rest.
  const Integer side = heightOf(ARect);
  drawPreviewIn({ARect.x0, ARect.y0, ARect.x0 + side, ARect.y1}, AIndex, State);
  DrawItemText({ARect.x0 + side, ARect.y0, ARect.x1, ARect.y1}, AIndex, State);
}

void TkXListView::DrawItemText(const TRect& ARect, Integer AIndex, TListViewItemStatus State) {
  TRect r{ARect.x0 + 3, ARect.y0, ARect.x1 - 3, ARect.y1};
  // The same condition that selects the highlight background in DrawItemNormal, so text and
  // background change together.
  const TColor32 c =
      State.Contains(lviSelect) && FUseSelectPreview ? clHighlightText32 : clWindowText32;
  FWork.DrawText(GetItemName(AIndex), r, font(), c, kNameFormat);
}

// Paints the strip from both ends towards the selected item, so that where items overlap the one
// nearer to the selection covers its neighbour, and the selected item goes on last. The slots
// match the rectangles of GetItemRectDrop, less the inner rectangle's origin.
void TkXListView::DrawItemsDrop() {
  const Integer h = GetItemHeight(), W = GetInnerWidth();
  const Integer s = DisplayTarget(), F = FDisplayFirst, L = GetDisplayLast();
  const Integer m = std::min(s, L), n = GetDisplayCount();
  const auto slot = [&](Integer i, Integer left) {
    // Only displayed items are drawn.
    if (i >= F && i <= L) DrawItemDrop(i, {left, 0, left + h + 2, h}, GetItemState(i));
  };
  Integer selectedLeft = 0;
  if (n * (h + 1) <= W) {
    for (Integer i = F; i < m; ++i) slot(i, -1 + (i - F) * (h + 1));
    // The last item's slot on the same grid as the left run. With h = 40 and n = 4 it is 164 - 42
    // = 122, which equals -1 + 3 * 41. After the loop x is the slot of item m.
    Integer x = n * (h + 1) - h - 2;
    for (Integer i = L; i > m; --i, x -= h + 1) slot(i, x);
    selectedLeft = x;
  } else {
    const double step = double(h + 1) * double(W - h - 1) / double(n * (h + 1) - h - 2);
    const auto at = [&](Integer k) { return Integer(std::ceil(double(k) * step)); };
    for (Integer i = F; i < m; ++i) slot(i, -1 + at(i - F));
    // The last slot starts here and is h + 2 wide, so its right side line falls one pixel past the
    // inner area, just as the first slot's left line falls at -1.
    const Integer a = W - h - 1;
    Integer k = 0;
    for (Integer i = L; i > m; --i, ++k) slot(i, a - at(k));
    selectedLeft = a - at(k);
  }
  // The selected item on top, in the slot where the right-hand run stopped.
  const Integer top = IsVisibleIndex(s) ? s : m;
  if (IsValidIndex(top)) {
    DrawItemDrop(top, {selectedLeft, 0, selectedLeft + h + 2, h}, GetItemState(s));
  }
  // An arrow appears on a side where items are scrolled out. It is drawn after the items so that
  // they do not cover it.
  if (F > 0) {
    const TMemoryGraphic& arrow = appearance().GetArrowImage(apLeft, FLeftArrowState);
    FImage.BlendImage(1, (GetInnerHeight() - arrow.Height()) / 2, arrow.Width(), arrow.Height(),
                      arrow, 0, 0, BlendByte, BlendKeep);
  }
  if (L < GetItemCount() - 1) {
    const TMemoryGraphic& arrow = appearance().GetArrowImage(apRight, FRightArrowState);
    FImage.BlendImage(W - arrow.Width() - 1, (GetInnerHeight() - arrow.Height()) / 2, arrow.Width(),
                      arrow.Height(), arrow, 0, 0, BlendByte, BlendKeep);
  }
  InvalidateInner();
}

// Draws the item at the work surface's origin in the size of ARect, then transfers it to ARect in
// the item image. The work surface must be at least that large, which SetItemSize provides with
// its h + 2 width for the strip.
void TkXListView::DrawItemDrop(Integer AIndex, const TRect& ARect, TListViewItemStatus State) {
  const Integer w = widthOf(ARect), h = heightOf(ARect);
  const TRect area{0, 0, w, h};
  FWork.FillRectangle(area, clBtnFace32, BlendCopy, BlendCopy);
  TRect preview = area;
  if (FType == lvDropMulti) {
    FWork.DrawRectangle(area, 1, clWindowFrame32, BlendCopy, BlendCopy);
    preview = {1, 0, w - 1, h};
  }
  // An invalid index, as with no selection, leaves the plain background.
  if (IsValidIndex(AIndex)) DrawPreviewIcon(FWork, preview, AIndex, State);
  if (FUseCheckBoard) {
    FImage.FillCheckBoard(ARect, FCheckSize, FCheckColor1, FCheckColor2, BlendCopy, BlendCopy);
    FImage.BlendImage(ARect.x0, ARect.y0, w, h, FWork, 0, 0, BlendByte, BlendKeep);
  } else {
    FImage.BlendImage(ARect.x0, ARect.y0, w, h, FWork, 0, 0, BlendCopy, BlendCopy);
  }
  if (!State.Contains(lviSelect)) {
    // The outer columns are left out so that the side lines shared with the neighbours keep their
    // colour.
    FImage.FillRectangle({ARect.x0 + 1, ARect.y0, ARect.x1 - 1, ARect.y1}, kDimColor, BlendByte,
                         BlendKeep);
  }
}

void TkXListView::DrawDragPos(Integer AIndex) {
  // The item count is allowed: it stands for the gap after the last item, whose rectangle is the
  // next free cell.
  AIndex = std::clamp(AIndex, 0, GetItemCount());
  const TRect r = GetItemRect(AIndex);
  const Integer w = widthOf(r), h = heightOf(r);
  // Bottom-up, lower indices lie further down, so the gap before an item is at its bottom edge.
  const Integer y = FDirection == lvdBottomUp ? r.y1 : r.y0;
  const TColor32 c = clWindowFrame32;
  if (FType > lvIconL) {
    // A bar across the gap with ticks at both ends.
    fillBox(FImage, r.x0, y - 4, 1, 7, c);
    fillBox(FImage, r.x0 + 1, y - 3, 1, 5, c);
    fillBox(FImage, r.x0 + w - 2, y - 3, 1, 5, c);
    fillBox(FImage, r.x0 + w - 1, y - 4, 1, 7, c);
    fillBox(FImage, r.x0 + 2, y - 2, w - 4, 3, c);
    return;
  }
  // Brackets: the right edge of the item before the gap, the left edge of the item after it.
  if (AIndex > 0) {
    // The previous item gets its own rectangle because it may be in another row. With 4 columns,
    // gap 4 puts one bracket at the right end of the first row and the other at the left end of
    // the second.
    const TRect q = GetItemRect(AIndex - 1);
    const Integer xr = q.x0 + w, yq = q.y0;
    fillBox(FImage, xr - 4, yq - 1, 4, 1, c);
    fillBox(FImage, xr - 3, yq, 3, 1, c);
    fillBox(FImage, xr - 3, yq + h - 2, 3, 1, c);
    fillBox(FImage, xr - 4, yq + h - 1, 4, 1, c);
    fillBox(FImage, xr - 2, yq + 1, 2, h - 3, c);
  }
  fillBox(FImage, r.x0, y - 1, 3, 1, c);
  fillBox(FImage, r.x0, y, 2, 1, c);
  fillBox(FImage, r.x0, y + h - 2, 2, 1, c);
  fillBox(FImage, r.x0, y + h - 1, 3, 1, c);
  fillBox(FImage, r.x0, y + 1, 1, h - 3, c);
}

void TkXListView::DrawButton() {
  if (!FButton.Prepared()) return;
  const Integer w = FButton.Width(), h = FButton.Height();
  fillBox(FButton, 1, 0, w - 1, h, clBtnFace32);
  // The left column is a line that parts the button from the inner area.
  fillBox(FButton, 0, 0, 1, h, clWindowFrame32);
  // A downward triangle of three rows: 5, 3 and 1 pixels.
  const Integer x = w / 2 - 2, y = h / 2 - 1;
  fillBox(FButton, x, y, 5, 1, clWindowFrame32);
  fillBox(FButton, x + 1, y + 1, 3, 1, clWindowFrame32);
  fillBox(FButton, x + 2, y + 2, 1, 1, clWindowFrame32);
  update(FInnerRect.x1, FInnerRect.y0, w, h);
}

void TkXListView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A disabled list in a normal layout is veiled.
  if (event->type() == QEvent::EnabledChange) {
    FStates += lvsNeedUpdate;
    DrawItems(false);
  }
}

void TkXListView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const Integer W = width(), H = height();
  const QPalette& pal = palette();
  // A two-pixel sunken frame.
  DrawBevelRect(p, {0, 0, W, H}, SystemColorOf(pal, COLOR_BTNSHADOW),
                SystemColorOf(pal, COLOR_BTNHIGHLIGHT), QColor());
  const QColor frame = SystemColorOf(pal, COLOR_WINDOWFRAME);
  p.fillRect(QRect(1, 2, 1, H - 3), frame);
  p.fillRect(QRect(1, 1, W - 3, 1), frame);
  // The image has a minimum size and can be larger than a very small inner area; the limits keep
  // it from painting over the frame.
  FImage.Draw(p, FInnerRect.x0, FInnerRect.y0, std::min(FImage.Width(), GetInnerWidth()),
              std::min(FImage.Height(), GetInnerHeight()), 0, 0);
  if (IsDropLayout()) {
    FButton.Draw(p, FInnerRect.x1, FInnerRect.y0, FButton.Width(), FButton.Height(), 0, 0);
  }
  // SetListType changes the inner rectangle without moving the bar, so its horizontal place is
  // corrected here. The test avoids a move on every paint.
  if (FVertScroll->x() != FInnerRect.x1) FVertScroll->move(FInnerRect.x1, FVertScroll->y());
}

}  // namespace vg::ui
