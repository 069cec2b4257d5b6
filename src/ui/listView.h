// TkXListView: the owner-drawn list every preset, swatch, layer, mask, ruler and event list
// derives from. The base knows nothing of the items: their count, names, flags, previews and the
// primitives that create, copy and delete them are virtual operations of the descendant. The
// base settles the protocol between them: which command may touch which item (the guards named
// Can…), how a move or a replace is made of a copy and a delete, the selection and the item
// last touched, the ten layouts (icon grids, lists and name rows in three sizes, and three
// one-row drop-down layouts, one a film strip), scrolling, painting through off-screen
// surfaces, mouse commands, dragging within and between lists of one kind, and the popup the
// drop button opens.
//
// The base hands a descendant only indexes it holds: item indexes 0 … count − 1 (GetItemType
// also the count, for a move to the end) and insertion positions 0 … count.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/appearanceManager.h"
#include "ui/baseForms.h"
#include "ui/listViewTypes.h"
#include "ui/memoryGraphic.h"

class QDrag;
class QLineEdit;
class QMimeData;
class QScrollBar;

namespace vg {
class CPenShapeObj;
}

namespace vg::ui {

class TkXListView;
class TUiTimer;

// What a list needs of the popup its drop button opens (the preset popup implements it beside
// TPopupBaseForm): the popup's own list of the same items and the index selected when it opened.
class IListViewPopup {
 public:
  virtual TkXListView* PopupListView() const = 0;
  virtual Integer PopupOldIndex() const = 0;

 protected:
  ~IListViewPopup() = default;
};

// The stage of a drag over a list.
enum TDragState : Byte { dsDragEnter, dsDragLeave, dsDragMove };

using TNotifyEvent = std::function<void(QObject* sender)>;
using TListDragOverEvent = std::function<void(QObject* sender, TkXListView* source, Integer x,
                                              Integer y, TDragState state, bool& accept)>;
using TListDragDropEvent =
    std::function<void(QObject* sender, TkXListView* source, Integer x, Integer y)>;
// Runs a drag that a list has started and answers how it ended; by default the toolkit's own
// (QDrag::exec). Tests replace it to deliver the drag's events themselves.
using TListDragRunner = std::function<Qt::DropAction(QDrag& drag)>;
TListDragRunner SetListDragRunner(TListDragRunner runner);  // answers the one replaced
// Runs a drag through the runner in force.
Qt::DropAction runListDrag(QDrag& drag);
// The private type a dragged item travels as.
extern const char* const kListDragMimeType;

class TkXListView : public QWidget {
 public:
  explicit TkXListView(QWidget* parent = nullptr);
  ~TkXListView() override;

  // --- properties
  Integer SelectIndex() const { return GetSelectIndex(); }
  Integer LastIndex() const { return FLastIndex; }
  Integer DragIndex() const { return FDragIndex; }
  Integer DropIndex() const { return FDropIndex; }
  Integer ItemCount() const { return GetItemCount(); }
  TListViewType ListType() const { return FType; }
  TListViewDirection Direction() const { return FDirection; }
  void SetDirection(TListViewDirection value);
  TListViewTypes SupportType() const { return FSupportTypes; }
  TListViewCommandTypes SupportCommand() const { return FSupportCommand; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool UseSelectPreview() const { return FUseSelectPreview; }
  void SetUseSelectPreview(bool value) { FUseSelectPreview = value; }
  bool IgnoreMouseEvent() const { return FIgnoreMouseEvent; }
  void SetIgnoreMouseEvent(bool value) { FIgnoreMouseEvent = value; }
  bool DrawItemsNow() const { return FDrawItems; }
  TListViewStates States() const { return FStates; }
  bool Dragging() const { return FDragging; }
  bool Down() const { return FDown; }
  bool DragScrollbar() const { return FDragScrollbar; }
  const TRect& InnerRect() const { return FInnerRect; }
  const TRect& CheckRect() const { return FCheckRect; }
  Integer DisplayFirst() const { return FDisplayFirst; }
  // The hint of the item under the pointer: "short|long" (the tool tip is the short part).
  const QString& Hint() const { return FHint; }
  bool ShowHint() const { return FShowHint; }
  TPopupBaseForm* PopupForm() const { return FPopupForm; }
  void SetOnChange(TNotifyEvent e) { FOnChange = std::move(e); }
  // A drag of the list's item begins and ends (the list itself as sender).
  void SetOnStartDrag(TNotifyEvent e) { FOnStartDrag = std::move(e); }
  void SetOnEndDrag(TNotifyEvent e) { FOnEndDrag = std::move(e); }
  void SetOnModified(TNotifyEvent e) { FOnModified = std::move(e); }
  void SetOnDragOver(TListDragOverEvent e) { FOnDragOver = std::move(e); }
  void SetOnDragDrop(TListDragDropEvent e) { FOnDragDrop = std::move(e); }
  // The composed item area, the item cell and the drop button as last drawn.
  const TMemoryGraphic& Image() const { return FImage; }
  const TMemoryGraphic& Work() const { return FWork; }
  const TMemoryGraphic& Button() const { return FButton; }
  QScrollBar* ScrollBar() const { return FVertScroll; }
  QLineEdit* NameEditBox() const { return FNameEditBox; }

  // --- the virtual operations, in the order of their slots
  // Guards: whether a command may be applied. A target position that is not a valid index
  // stands for the end of the list.
  virtual bool CanPutItem(Integer Dst) const;
  virtual bool CanDropItem(Integer Dst, const TkXListView* SrcView, Integer Src) const;
  virtual bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const = 0;
  virtual bool CanMoveItem(Integer Dst, Integer Src) const;
  virtual bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const = 0;
  virtual bool CanAppendItem(const TkXListView* SrcView, Integer Src) const;
  virtual bool CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const;
  virtual bool CanDeleteItem(Integer Dst) const;
  virtual bool CanDuplicateItem(Integer Dst, const TkXListView* SrcView, Integer Src) const;
  virtual bool CanEditItem(Integer Dst) const;
  virtual bool AcceptDropItem(Integer Dst, const TkXListView* SrcView, Integer Src) const;
  // Drawing.
  virtual void DrawItemsNormal();
  virtual void DrawItemsDrop();
  virtual void DrawItemNormal(Integer AIndex, TListViewItemStatus State);
  virtual void DrawItemDrop(Integer AIndex, const TRect& ARect, TListViewItemStatus State);
  virtual void DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                               TListViewItemStatus State);
  virtual void DrawDragPos(Integer AIndex);
  virtual void DrawItemIcon(const TRect& ARect, Integer AIndex, TListViewItemStatus State);
  virtual void DrawItemList(const TRect& ARect, Integer AIndex, TListViewItemStatus State);
  virtual void DrawItemText(const TRect& ARect, Integer AIndex, TListViewItemStatus State);
  // The name editor (Key is the toolkit's key code).
  virtual void NameEditBoxKeyPress(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
  virtual void NameEditBoxExit(QObject* Sender);
  virtual bool GetNameEditRect(Integer AIndex, TRect& ARect);
  virtual void UpdateItemHint(Integer X, Integer Y);
  // Scrolling.
  virtual void UpdateScrollBar(Integer AIndex);
  virtual void UpdateScrollBar();
  // The items.
  virtual Integer GetItemCount() const;
  virtual void SetItemCount(Integer Value);
  // Hit testing, in control coordinates.
  virtual Integer GetAreaType(Integer X, Integer Y) const;
  virtual Integer GetIndexAt(Integer X, Integer Y) const;
  virtual Integer GetIndexAtNormal(Integer X, Integer Y) const;
  virtual Integer GetIndexAtDrop(Integer X, Integer Y) const;
  virtual Integer GetDropIndexAt(Integer X, Integer Y);
  virtual TListViewItemTypes GetItemType(Integer AIndex) const;
  virtual TListViewItemStatus GetItemState(Integer AIndex) const;
  virtual QString GetItemName(Integer AIndex) const;
  virtual void SetItemName(Integer AIndex, const QString& AName);
  // Rectangles: GetItemRectNormal in item-image coordinates, GetItemRectDrop in control ones.
  virtual TRect GetItemRect(Integer AIndex) const;
  virtual TRect GetItemRectNormal(Integer AIndex) const;
  virtual TRect GetItemRectDrop(Integer AIndex) const;
  virtual sSize GetPreviewSize(Integer AIndex) const;
  virtual bool IsValidIndex(Integer AIndex) const;
  virtual bool IsVisibleIndex(Integer AIndex) const;
  // The item size is the size of the work surface.
  virtual sSize GetItemSize() const;
  virtual void SetItemSize(sSize ASize);
  virtual Integer GetItemWidth() const;
  virtual Integer GetItemHeight() const;
  virtual void SetItemWidth(Integer Value);
  virtual void SetItemHeight(Integer Value);
  // Where the item's name is drawn, in item-image coordinates; empty in the icon and drop
  // layouts.
  virtual TRect GetItemNameRect(Integer AIndex);
  // Commands; each answers whether it was done. Updt asks for a redraw and display update.
  virtual bool SelectItem(Integer Dst, bool Updt);
  virtual bool CreateItem(bool Updt) = 0;
  virtual bool CreateItem(CPenShapeObj* CopyObj, bool Updt) = 0;
  virtual bool DeleteItem(Integer Dst, bool Updt) = 0;
  virtual bool ReplaceItem(Integer Dst, Integer Src, bool Updt);
  virtual bool MoveItem(Integer Dst, Integer Src, bool Updt);
  virtual bool DuplicateItem(Integer Dst, Integer Src, bool Updt);
  // Copies this list's item Src into DstView at position Dst (appending at or past its count),
  // after asking DstView->CanDuplicateItem (Dst, this, Src).
  virtual bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) = 0;
  virtual bool PutItem(Integer Dst, bool Updt);
  virtual bool DuplicateItem(Integer Dst, bool Updt);
  virtual bool DuplicateItem(TkXListView* DstView, Integer Dst, bool Updt);
  virtual bool EditItemName(Integer AIndex);
  virtual bool EditItemValue(Integer AIndex);
  // The drop layouts' displayed run.
  virtual Integer GetVisibleCount() const;
  virtual Integer GetDisplayCount() const;
  virtual Integer GetDisplayLast() const;
  // Selection, layout, commands, change.
  virtual Integer GetSelectIndex() const;
  virtual void SetSelectIndex(Integer Value);
  virtual void SetListType(TListViewType Value);
  virtual void SetSupportCommand(TListViewCommandTypes Value);
  virtual void DoChange();
  // The popup of the drop layouts.
  virtual bool CreatePopupForm();
  virtual bool DestroyPopupForm();
  virtual void InitPopupForm(TPopupBaseForm* Sender);
  virtual void PopupFormClose(TPopupBaseForm* Sender);
  virtual void RefreshItems(QObject* Sender);
  virtual void GetPopupModified(QObject* Sender);
  virtual bool GetModified() const;
  virtual void SetModified(bool Value);

  // --- geometry and scrolling (not virtual)
  // Places the control; nothing when the bounds are unchanged.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  void SetSupportType(TListViewTypes Value) { FSupportTypes = Value; }
  Integer GetColumnCount() const;
  Integer GetRowCount() const;
  sSize GetItemsPerView() const { return {GetColumnCount(), GetRowCount()}; }
  Integer GetInnerWidth() const { return FInnerRect.x1 - FInnerRect.x0; }
  Integer GetInnerHeight() const { return FInnerRect.y1 - FInnerRect.y0; }
  // 1-based row and column of an item in the normal layouts.
  Integer GetRowOf(Integer AIndex) const;
  Integer GetColumnOf(Integer AIndex) const;
  // The scroll bar: its position is the first displayed row; Max and PageSize as a scroll bar
  // of the window system keeps them (the last position is Max + 1 − PageSize).
  Integer GetScrollPosition() const { return FScrollPos; }
  Integer GetScrollMax() const { return FScrollMax; }
  Integer GetScrollPageSize() const { return FScrollPage; }
  bool ScrollEnabled() const { return FScrollEnabled; }
  Integer GetScrollOffset() const { return FScrollPos * GetItemHeight(); }
  void SetScrollPosition(Integer Value);
  // The mouse wheel at a screen point: one row either way in the normal layouts; True when it
  // scrolled.
  bool Scroll(Qt::KeyboardModifiers Shift, Integer WheelDelta, TPoint MousePos);
  // Keeps the selected item (or the one last touched) in view.
  void UpdateDisplayPosition(bool Force);
  void UpdateDisplayFirst(Integer AIndex, bool Updt);
  // Draws the item image again when it is stale or AForce is set.
  void DrawItems(bool AForce);
  void DrawButton();
  // The drag's two ends, in control coordinates (called from the toolkit's drag events); a
  // list with drops of its own replaces them.
  virtual void DragOver(TkXListView* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  virtual void DragDrop(TkXListView* Source, Integer X, Integer Y);
  // The cursor entry an action at the point would take: 0 none, 1 replace, 2 insert, 3 append,
  // 4 delete.
  Integer UpdateDragCursor(Qt::KeyboardModifiers Shift, Integer X, Integer Y);
  // One tick of the auto-scroll timer.
  void ScrollTimerTimer();
  TUiTimer& ScrollTimer() { return *FScrollTimer; }
  // The list a drag payload names: a live list of this process, else nullptr.
  static TkXListView* ListFromMime(const QMimeData* data);
  // This list's drag payload.
  QMimeData* CreateDragMime() const;

 protected:
  bool IsNormalLayout() const { return FType <= lvText; }
  bool IsDropLayout() const { return FType >= lvDrop; }
  // The item to keep in view: the selected one with lvcSelect, else the one last touched.
  Integer DisplayTarget() const;
  void SetDragging(bool Value);
  void UpdateArrowStates(Integer X, Integer Y);
  void UpdateCheckState(Integer X, Integer Y);
  void ScrollBarScroll(Integer ScrollPos);
  void ScrollBarChange();
  // The popup's own list (nullptr without popup).
  TkXListView* PopupList() const;
  // The invalidation of the inner area and of the drop button.
  void InvalidateInner();

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  TRect FInnerRect{2, 2, 2, 2};
  TRect FCheckRect{2, 2, 2, 2};
  TMemoryGraphic FImage;
  TMemoryGraphic FWork;
  TMemoryGraphic FButton;
  QScrollBar* FVertScroll = nullptr;
  std::unique_ptr<TUiTimer> FScrollTimer;
  TListViewTypes FSupportTypes;
  TListViewType FType = lvIconS;
  TListViewDirection FDirection = lvdTopDown;
  std::array<sSize, kListViewTypeCount> FItemSizes{};
  bool FPadding = false, FBorder = false, FHilight = false;
  TListViewCommandTypes FSupportCommand;
  TListViewStates FStates;
  bool FModified = false;
  bool FChecked = false;
  bool FDown = false;
  bool FDragging = false;
  bool FDragScrollbar = false;
  Integer FSelectIndex = -1;
  Integer FLastIndex = -1;
  Integer FDragIndex = -1;
  Integer FDropIndex = -1;
  Integer FHintIndex = -1;
  Integer FDisplayFirst = 0;
  TGlyphState FLeftArrowState = gsNone, FRightArrowState = gsNone, FCheckState = gsNone;
  TPoint FLastPos{65536, 65536};
  bool FLastAccept = false;
  bool FUseCheckBoard = false;
  TColor32 FCheckColor1 = MakeColor32(255, 255, 255, 255);
  TColor32 FCheckColor2 = MakeColor32(204, 204, 204, 255);
  sSize FCheckSize{4, 4};
  QPointer<TPopupBaseForm> FPopupForm;
  bool FUseSelectPreview = true;
  QLineEdit* FNameEditBox = nullptr;
  Integer FNameEditIndex = -1;
  QString FNameEditOld;
  TNotifyEvent FOnChange, FOnModified;
  TNotifyEvent FOnStartDrag, FOnEndDrag;
  bool FDrawItems = false;
  bool FIgnoreMouseEvent = false;
  TListDragOverEvent FOnDragOver;
  TListDragDropEvent FOnDragDrop;

 private:
  // The copy primitive with the indexes checked: Src an item of this list, Dst a position of
  // DstView (the end when it holds no item there).
  bool copyItemInto(TkXListView* DstView, Integer Dst, Integer Src, bool Updt);
  Integer clampedDropIndex(Integer X, Integer Y);
  TRect innerRectFor(TListViewType type) const;
  void placeCheckRect();
  void applyBounds();
  void setScrollParams(Integer pos, Integer max, Integer page, bool enabled);
  void setScrollPos(Integer pos);
  void syncScrollBar();
  void setDisplayFirst(Integer value);
  void drawPreviewIn(const TRect& box, Integer AIndex, TListViewItemStatus State);
  void startDrag();
  void endDrag();
  // A drag entering or moving over the list: DragOver for a live list's payload. False, the
  // event ignored, for any other payload.
  bool dragOverEvent(QDragMoveEvent* event, TDragState state);

  Integer FScrollPos = 0, FScrollMax = 1, FScrollPage = 1;
  bool FScrollEnabled = false;
  sSize FAppliedSize{-1, -1};
  QString FHint;
  bool FShowHint = true;
  QPointer<TkXListView> FDragOverSource;
  TPoint FDragOverPos;
  std::uint64_t FListId = 0;
};

}  // namespace vg::ui
