// TSwatchListView: a swatch set as a grid or list of colour squares: select, append, insert,
// duplicate, delete, drag between lists, and change a colour through the colour picker. A list
// always has a set: an empty one of its own from construction, or one handed to Attach, which
// stays its giver's (the list frees only the set it made).
#pragma once

#include <functional>
#include <memory>

#include "materials/swatchMngr.h"
#include "ui/colorValue.h"
#include "ui/listView.h"

namespace vg::ui {

// Supplies the colour of a swatch about to be put into the list.
using TSwatchListPutItem = std::function<void(QObject* sender, TColor32& item)>;
// The modal colour picker the lists open; answers OK. Tests replace it.
using TSwatchColorPicker = std::function<bool(TColorPickerValue& value)>;
TSwatchColorPicker SetSwatchColorPicker(TSwatchColorPicker picker);

class TSwatchListView : public TkXListView {
 public:
  explicit TSwatchListView(QWidget* parent = nullptr);
  ~TSwatchListView() override;

  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  TSwatchMngr* Manager() const { return FManager; }
  // Binds the set (nil: nothing); the list does not own it.
  void Attach(TSwatchMngr* set);
  // Hands the bound set out and binds an empty one of the list's own. A set the list made
  // itself passes to the caller.
  TSwatchMngr* Detach();
  TColor32 GetItem(Integer AIndex) const;
  // Stores the colour and fires the change; the modified mark stays.
  void SetItem(Integer AIndex, TColor32 Value);
  TColor32 SelectColor() const;
  void SetSelectColor(TColor32 Value);
  void SetOnPutItem(TSwatchListPutItem e) { FOnPutItem = std::move(e); }
  void SetOnChangeManager(TNotifyEvent e) { FOnChangeManager = std::move(e); }
  // The picker on initColor; on OK the chosen colour, opaque, is appended.
  bool CreateItem(TColor32 initColor, bool Updt);
  bool InsertItem(Integer AIndex, TColor32 Item, bool Updt);
  // The colour a put swatch gets.
  void DoPutItem(TColor32& Item);
  // Places the control and passes the item and repeat sizes into the set.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);

  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  void DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       TListViewItemStatus State) override;
  Integer GetItemCount() const override;
  void SetItemCount(Integer Value) override;
  TListViewItemTypes GetItemType(Integer AIndex) const override;
  QString GetItemName(Integer AIndex) const override;
  void SetItemSize(sSize ASize) override;
  bool CreateItem(bool Updt) override;
  bool CreateItem(CPenShapeObj* CopyObj, bool Updt) override;
  bool DeleteItem(Integer Dst, bool Updt) override;
  // Refuses (false, neither list changed) a destination that is no swatch list.
  bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) override;
  bool PutItem(Integer Dst, bool Updt) override;
  bool DuplicateItem(TkXListView* DstView, Integer Dst, bool Updt) override;
  bool EditItemValue(Integer AIndex) override;
  void SetSupportCommand(TListViewCommandTypes ACommand) override;
  bool CreatePopupForm() override;
  bool DestroyPopupForm() override;
  bool GetModified() const override;
  void SetModified(bool Value) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void passSizes();

  std::unique_ptr<TSwatchMngr> FOwnSet;
  TSwatchMngr* FManager = nullptr;
  TColor32 FSelectItem = MakeColor32(0, 0, 0, 255);
  TSwatchListPutItem FOnPutItem;
  TNotifyEvent FOnChangeManager;
};

}  // namespace vg::ui
