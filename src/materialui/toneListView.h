// TToneListView: a tone set as an owner-drawn list of pattern thumbnails with names. Selecting
// an item makes it the set's current pattern, which rebuilds the set's working copy (the screen
// tone brushes use). The list never owns the set.
#pragma once

#include "core/TrueCnvs.h"
#include "materials/toneMngr.h"
#include "ui/listView.h"

namespace vg::ui {

class TToneListView : public TkXListView {
 public:
  explicit TToneListView(QWidget* parent = nullptr);
  ~TToneListView() override;

  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  CToneMngr* Manager() const { return FManager; }
  void Attach(CToneMngr* set);
  CToneMngr* Detach();
  void SetOnChangeManager(TNotifyEvent e) { FOnChangeManager = std::move(e); }
  // The set's working copy; nil without a set, without selection or when it is no CPat8.
  CPat8* AliasRef() const;
  Integer IndexOf(const CPatObj* pattern) const;
  CPat8* GetItemRef(Integer AIndex) const;
  CPat8* GetSelectItemRef() const;
  void SetSelectItem(const CPat8* Item);
  void SetItem(Integer AIndex, const CPat8* Item);
  // The list's set takes the pattern.
  bool AppendItem(std::unique_ptr<CPatObj> Item, bool Updt);
  bool InsertItem(Integer AIndex, std::unique_ptr<CPatObj> Item, bool Updt);
  // The current pattern's offset, zoom and inversion: a changed zoom rebuilds the working copy,
  // a changed offset or inversion only refreshes it.
  void SetAliasAttr(TPoint Offset, Integer Scale, bool Nega);

  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanDeleteItem(Integer Dst) const override;
  void DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       TListViewItemStatus State) override;
  Integer GetItemCount() const override;
  TListViewItemTypes GetItemType(Integer AIndex) const override;
  QString GetItemName(Integer AIndex) const override;
  void SetItemName(Integer AIndex, const QString& AName) override;
  bool IsValidIndex(Integer AIndex) const override;
  bool CreateItem(bool Updt) override;
  bool CreateItem(CPenShapeObj* CopyObj, bool Updt) override;
  bool DeleteItem(Integer Dst, bool Updt) override;
  bool DuplicateItem(TkXListView* DstView, Integer Dst, Integer Src, bool Updt) override;
  bool EditItemValue(Integer AIndex) override;
  Integer GetSelectIndex() const override;
  void SetSelectIndex(Integer Value) override;
  void SetSupportCommand(TListViewCommandTypes ACommand) override;
  bool CreatePopupForm() override;
  bool DestroyPopupForm() override;
  void RefreshItems(QObject* Sender) override;
  bool GetModified() const override;
  void SetModified(bool Value) override;

 private:
  CToneMngr* FManager = nullptr;
  TMTC FWork;
  TColor32 FBackground, FBody;
  TNotifyEvent FOnChangeManager;
};

}  // namespace vg::ui
