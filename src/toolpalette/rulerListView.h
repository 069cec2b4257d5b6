// TRulerListView: the ruler pane's list of the drawing rulers of one drawing window's document,
// each row the icon of its kind and its title. Selecting a row makes that ruler active and shows
// it; clicking the selected row again hides it and leaves no ruler selected; Alt toggles the
// ruler's visibility while activating it. A double click opens the ruler's option dialog, a
// drag reorders the rulers and the in-place editor renames one; every change is a recorded,
// undoable document event. The base's select-preview flag means "a ruler is selected".
#pragma once

#include "toolpalette/documentListView.h"

class QLineEdit;

namespace vg {

class TDrawWindow;
class TPaper;
class TRulerData;

class TRulerListView : public TDocumentListView {
 public:
  using TDocumentListView::CanDropItem;
  using TDocumentListView::CanMoveItem;
  using TDocumentListView::DuplicateItem;

  explicit TRulerListView(QWidget* parent = nullptr);
  ~TRulerListView() override;

  // Binds the list to the window's document; Detach answers the window it was bound to.
  // The list's selection: the active ruler while one is selected, else -1.
  Integer SelectIndex() const { return FSelectIndex; }
  Integer PreviewMax() const { return GetPreviewSize(0).x; }
  TRulerData* GetItemRef(Integer AIndex) const;
  TRulerData* GetSelectItemRef() const;
  // Takes idx as the selection without telling anyone or changing the document.
  void SetSelectPreviewIndex(Integer idx);
  // No ruler selected any more; a visible active ruler is hidden (recorded).
  void UnselectRuler();

  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  void DrawPreviewIcon(ui::TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       ui::TListViewItemStatus State) override;
  void DrawItemList(const TRect& ARect, Integer AIndex, ui::TListViewItemStatus State) override;
  void DrawItemText(const TRect& ARect, Integer AIndex, ui::TListViewItemStatus State) override;
  bool GetNameEditRect(Integer AIndex, TRect& ARect) override;
  Integer GetItemCount() const override;
  Integer GetAreaType(Integer X, Integer Y) const override;
  QString GetItemName(Integer AIndex) const override;
  // Renaming goes through the name editor only.
  void SetItemName(Integer, const QString&) override {}
  sSize GetPreviewSize(Integer AIndex) const override;
  void SetItemSize(sSize ASize) override;
  bool DeleteItem(Integer, bool) override { return false; }
  bool MoveItem(Integer Dst, Integer Src, bool Updt) override;
  bool DuplicateItem(TkXListView*, Integer, Integer, bool) override { return false; }
  bool EditItemName(Integer AIndex) override;
  bool EditItemValue(Integer AIndex) override;
  Integer GetSelectIndex() const override;
  void SetSelectIndex(Integer Value) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void rulersChanged();
  void commitName(Integer AIndex, const QString& AName) override;

  bool FIgnoreAreaType = false;
};

}  // namespace vg
