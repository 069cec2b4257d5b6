// TLayerListView: the layer pane's list of one drawing window's layers and layer sets, the
// lowest layer at the bottom. A set shows as the row of its end entry, which carries its caption
// and expanded flag; the members of a collapsed set have no row. Each row shows the eye and link
// cells, the nesting, the clipping mark, the preview (or the set and text icons), the layer
// mask with its link and the screen-tone thumbnails, the name, the locks, the opacity and the
// blend mode. Clicks, modifier clicks, the eye drag, double clicks, right presses and drops
// turn into recorded, undoable document events, allowed only while the window accepts edit
// commands. Rows are turned into layer indices before every document call.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "layers/layerData.h"
#include "toolpalette/documentListView.h"

namespace vg {

class CLayerData;

// What the current or last left press started.
enum TLayerListDragMode : Byte { dmVisible, dmLink, dmLayerImage, dmLayerMask, dmNone };

// The fill of a row's eye and link cells for a sheet colour (lscNone: the row background).
ui::TColor32 layerSheetColor(const TLayerSheetColorInfo& AInfo);
// A row's opacity text for the layer's opacity byte ("100%", "50%", "0%").
QString layerOpacityText(Byte AOpacity);

class TLayerListView : public TDocumentListView {
 public:
  using TDocumentListView::CanDropItem;
  using TDocumentListView::CanMoveItem;
  using TDocumentListView::DuplicateItem;

  // The parts of a row under the pointer.
  enum TRowZone : Byte { rzEye, rzLink, rzPreview, rzMaskLink, rzMask, rzBody };

  explicit TLayerListView(QWidget* parent = nullptr);
  ~TLayerListView() override;

  // Binds the list and selects the active layer's row; an eye drag of the window it leaves is
  // recorded there first.
  void Attach(TDrawWindow* AWindow) override;
  TDrawWindow* Detach() override;
  TLayerListDragMode DragMode() const { return FDragMode; }
  TEditMode EditTarget() const { return FEditTarget; }
  Integer PreviewMax() const;

  // Rows and layers.
  Integer LayerOfRow(Integer ARow) const;
  CLayerData* GetItemRef(Integer AIndex) const;
  CLayerData* GetSelectItemRef() const;
  Integer NestLevel(Integer ARow) const;
  TRowZone ZoneAt(Integer ARow, Integer X) const;
  // The keyboard commands: the active layer one place down or up, the nearest visible row
  // below or above the selected one (wrapping around).
  bool InsertActiveLayerPrev();
  bool InsertActiveLayerNext();
  void SelectPreviousVisible();
  void SelectNextVisible();
  // Only answers whether Src is a row.
  bool DropItem(Integer Dst, Integer Src, bool AUpdateView) const;
  sSize GetMaskPreviewSize(Integer AIndex) const;
  bool IsCursorUpper() const { return FIsCursorUpper; }
  bool IsDropUpper() const { return FIsDropUpper; }

  // --- the base's operations
  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanAppendItem(const TkXListView* SrcView, Integer Src) const override;
  bool CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const override;
  bool CanDeleteItem(Integer Dst) const override;
  bool CanDuplicateItem(Integer Dst, const TkXListView* SrcView, Integer Src) const override;
  void DrawItemsNormal() override;
  void DrawPreviewIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       ui::TListViewItemStatus State) override;
  void DrawDragPos(Integer AIndex) override;
  void DrawItemList(const TRect& ARect, Integer AIndex, ui::TListViewItemStatus State) override;
  void DrawItemText(const TRect& ARect, Integer AIndex, ui::TListViewItemStatus State) override;
  Integer GetItemCount() const override;
  Integer GetAreaType(Integer X, Integer Y) const override;
  Integer GetDropIndexAt(Integer X, Integer Y) override;
  ui::TListViewItemStatus GetItemState(Integer AIndex) const override;
  QString GetItemName(Integer AIndex) const override;
  void SetItemName(Integer AIndex, const QString& AName) override;
  sSize GetPreviewSize(Integer AIndex) const override;
  void SetItemSize(sSize ASize) override;
  bool DeleteItem(Integer Dst, bool Updt) override;
  bool MoveItem(Integer Dst, Integer Src, bool Updt) override;
  bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) override;
  bool EditItemName(Integer AIndex) override;
  bool EditItemValue(Integer AIndex) override;
  Integer GetSelectIndex() const override;
  void SetSelectIndex(Integer Value) override;
  void DragOver(TkXListView* Source, Integer X, Integer Y, ui::TDragState State,
                bool& Accept) override;
  void DragDrop(TkXListView* Source, Integer X, Integer Y) override;

  // While alive, the row queries answer from one walk over the stack made at its start; the
  // document must not change meanwhile (a refresh of the list and its scroll position).
  class TFixedRows {
   public:
    explicit TFixedRows(TLayerListView& AList);
    ~TFixedRows();
    TFixedRows(const TFixedRows&) = delete;
    TFixedRows& operator=(const TFixedRows&) = delete;

   private:
    TLayerListView& FList;
    bool FOwn;
  };

  // Own drawing steps, into the row surface.
  void DrawLayersetIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                        ui::TListViewItemStatus State);
  void DrawTextIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                    ui::TListViewItemStatus State);
  void DrawMaskPreviewIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                           ui::TListViewItemStatus State);
  void DrawTonePreviewIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                           ui::TListViewItemStatus State);
  // Drag feedback, into the list image.
  void DrawDropTarget(Integer AIndex);
  // Where the name is, in item-image coordinates.
  TRect GetItemNameRect(Integer AIndex) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Where a row's parts go in the list types, in row-surface coordinates.
  struct TRowLayout {
    Integer clip;      // the clipping mark's left edge (-1: not clipped)
    TRect preview;     // the thumbnail (empty: the row shows nothing more)
    Integer maskLink;  // the mask link image's left edge
    TRect mask, tone;  // the mask and tone thumbnails (empty without)
    Integer text;      // the texts' left edge
  };
  TRowLayout layoutOf(Integer ARow, const TRect& ARect) const;
  // The left edge of the texts of a text-type row (after its compact columns).
  Integer textColumnsEnd(Integer ARow, Integer ALeft) const;
  // The right edge of the name (before the marks).
  Integer marksLeft(Integer ARow, Integer ARight) const;
  // Answers whether the base's handling of the press follows.
  bool leftPress(Integer row, TPoint pt, Qt::KeyboardModifiers keys);
  // The active layer (or set) one stack place down (-1) or up (1).
  bool moveActiveLayer(Integer ADelta);
  void commitName(Integer AIndex, const QString& AName) override;
  void rightPress(QMouseEvent* event, Integer row, TPoint pt);
  void startEyeDrag(Integer row);
  void eyeDragOver(Integer row);
  // The eye drag recorded as one step (or, with edits refused, undone without a record).
  void endEyeDrag(bool ARecord);
  // The drag's layer flags and backup as long as the stack (a layer added meanwhile).
  void growEyeDrag();
  // The layer-group rule of a move or insert from row Src to the gap before row Dst.
  bool groupAllows(Integer Dst, Integer Src) const;
  // The gap in layer indices a row gap stands for (the end: the layer count).
  Integer gapLayer(Integer ARow) const;
  bool rowShown(Integer ARow) const;
  // After the stack changed: modified, whole view and merge.
  void stackChanged();
  void redraw();
  // The rows on view and the drag marks, into the list image.
  void paintRows();
  // The walk over the stack that fixes the rows (FPainting on).
  void walkRows();
  // The document's layer groups, asked once while the rows are fixed.
  bool hasGroups() const;
  Integer groupCountOf(Integer ALayer) const;
  Integer typeIconWidth() const;
  Integer indent() const;
  // What the row's enclosing sets give it (from the paint's walk while painting).
  bool parentShown(Integer ARow) const;
  bool parentLocked(Integer ARow) const;
  ui::TColor32 sheetOf(Integer ARow, const CLayerData& ALayer) const;
  // The row's link image: linked with a selected layer.
  bool linkedRow(Integer ALayer) const;

  bool FIsCursorUpper = false;
  bool FIsDropUpper = false;
  std::unique_ptr<Byte[]> FBackup;
  Integer FBackupCount = 0;
  std::vector<Byte> FTargetList;  // one flag per layer index
  TLayerListDragMode FDragMode = dmNone;
  bool FVisible = false;
  TEditMode FEditTarget = emLayerImage;
  ui::TMemoryGraphic FThumb;  // a thumbnail composed before it is copied into the row
  // While the rows are painted (the document does not change meanwhile): each row's layer,
  // nesting and what its enclosing sets give it, and the selected row, so that the row queries
  // need not walk the stack again.
  struct TPaintRow {
    Integer layer;
    Integer nest;
    bool parentShown;                  // every enclosing set visible
    bool parentLocked;                 // some enclosing set locked
    TLayerSheetColorInfo parentSheet;  // the innermost labelled enclosing set's colour
  };
  // Enclosing sets while the stack is walked: the end entry and what the sets so far give.
  struct TPaintSet {
    Integer end;
    bool shown, locked;
    TLayerSheetColorInfo sheet;
  };
  std::vector<TPaintRow> FPaintRows;
  std::vector<TPaintSet> FPaintSets;
  Integer FPaintPercentWidth = 0;  // the opacity column's width
  // Asked once while the rows are fixed: whether the stack holds a layer group (-1: not yet),
  // and the members of the last group asked for (head -1: none yet).
  mutable int FPaintHasGroup = -1;
  mutable Integer FPaintGroupHead = -1, FPaintGroupCount = 0;
  Integer FPaintSelect = -1;
  bool FPainting = false;
};

}  // namespace vg
