// TPenNibListView: a nib set as an owner-drawn list of nib previews. Besides the set's nibs it
// can show the alias first: a nib the list owns that holds the nib in use while that nib is not
// (or not yet) one of the set. Rows: with the alias on, row 0 is the alias and row r the set's
// nib r - 1; with it off, row r is the set's nib r. The list never owns the set.
#pragma once

#include <memory>

#include "materials/penShapeMngr.h"
#include "ui/listView.h"
#include "ui/nibIcons.h"

namespace vg::ui {

class TPenNibListView : public TkXListView {
 public:
  explicit TPenNibListView(QWidget* parent = nullptr);
  ~TPenNibListView() override;

  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  // --- properties
  CPenShapeMngr* Manager() const { return FManager; }
  CPenShapeObj* AliasRef() const { return FAlias.get(); }
  bool UseAlias() const { return FUseAlias; }
  void SetUseAlias(bool value);
  bool AliasSelected() const { return FAliasSelected; }
  bool DrawBrushSize() const { return FDrawBrushSize; }
  void SetDrawBrushSize(bool value);
  void SetOnChangeManager(TNotifyEvent e) { FOnChangeManager = std::move(e); }
  // Fired before a nib of the set is deleted.
  void SetOnDeletion(TNotifyEvent e) { FOnDeletion = std::move(e); }

  // --- binding
  void Attach(CPenShapeMngr* set);
  CPenShapeMngr* Detach();

  // --- items
  // The alias for row 0 with the alias on, else the set's nib of the row; nil for another row.
  CPenShapeObj* GetItemRef(Integer row) const;
  // Copies the nib into the row's nib.
  void SetItem(Integer row, const CPenShapeObj& nib);
  // The set's current nib while selection is supported and the alias is not selected (nil when
  // the set has none); otherwise the alias.
  CPenShapeObj* GetSelectItemRef() const;
  void SetSelectItem(const CPenShapeObj& nib);
  // Copies the nib into the alias; with select and the alias on, row 0 is selected.
  void SetAlias(const CPenShapeObj& nib, bool select);
  bool AppendItem(std::unique_ptr<CPenShapeObj> nib, bool Updt);
  bool InsertItem(Integer row, std::unique_ptr<CPenShapeObj> nib, bool Updt);

  // --- the base's operations
  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  bool CanDeleteItem(Integer Dst) const override;
  void DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       TListViewItemStatus State) override;
  Integer GetItemCount() const override;
  TListViewItemTypes GetItemType(Integer AIndex) const override;
  QString GetItemName(Integer AIndex) const override;
  bool IsValidIndex(Integer AIndex) const override;
  // Duplicates the selected row to the end and opens the nib editor on it.
  bool CreateItem(bool Updt) override;
  // Appends a copy of the nib (the caller keeps its own) and opens the nib editor on it.
  bool CreateItem(CPenShapeObj* CopyObj, bool Updt) override;
  bool DeleteItem(Integer Dst, bool Updt) override;
  bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) override;
  bool EditItemValue(Integer AIndex) override;
  Integer GetSelectIndex() const override;
  void SetSelectIndex(Integer Value) override;
  bool CreatePopupForm() override;
  bool DestroyPopupForm() override;
  bool GetModified() const override;
  void SetModified(bool Value) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Integer setIndexOf(Integer row) const { return FUseAlias ? row - 1 : row; }
  void redrawAll();

  CPenShapeMngr* FManager = nullptr;
  bool FUseAlias = false;
  std::unique_ptr<CPenShapeObj> FAlias;
  bool FAliasSelected = true;
  TMemoryGraphic FPreviewWork;
  bool FDrawBrushSize = true;
  TNibIconCache FIcons, FIconsLarge;
  TNotifyEvent FOnChangeManager, FOnDeletion;
};

}  // namespace vg::ui
