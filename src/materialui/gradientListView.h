// TGradientListView: a gradient set as an owner-drawn list of thumbnails and names. Selecting an
// item makes it the set's current gradient; the list also reaches the set's working copy (its
// alias) and common attribute, and pushes the drawing colours into the set. The list never owns
// the set; it keeps only display copies of the common attribute.
#pragma once

#include "core/TrueCnvs.h"
#include "materials/gradMngr.h"
#include "ui/listView.h"

namespace vg::ui {

// The common gradient type as the list shows it.
enum TGradientType : Byte { gtStandard, gtRadial, gtCircular };

class TGradientListView : public TkXListView {
 public:
  explicit TGradientListView(QWidget* parent = nullptr);
  ~TGradientListView() override;

  using TkXListView::CanDropItem;
  using TkXListView::CanInsertItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  CGradMngr* Manager() const { return FManager; }
  void Attach(CGradMngr* set);
  CGradMngr* Detach();
  void SetOnChangeManager(TNotifyEvent e) { FOnChangeManager = std::move(e); }

  CGradObj* GetItemRef(Integer AIndex) const;
  CGradObj* GetSelectItemRef() const;
  void SetSelectItem(const CGradObj& grad);
  void SetItem(Integer AIndex, const CGradObj& grad);
  bool AppendItem(std::unique_ptr<CGradObj> grad, bool Updt);
  bool InsertItem(Integer AIndex, std::unique_ptr<CGradObj> grad, bool Updt);
  // The drawing colours (sBGRA words) into every gradient's foreground and background stops.
  bool SetColor(Cardinal foreground, Cardinal background);

  // The working copy, its stops and its attribute (the default attribute without one).
  CGradObj* AliasRef() const;
  CColorSlotGroup* AliasCSGRef() const;
  SGradAttr AliasAttr() const;
  // The attribute into the working copy and the current gradient; without own settings it
  // becomes the common attribute.
  void SetAliasAttr(const SGradAttr& attr);

  TGradientType CommonType() const { return FCommonType; }
  bool CommonRound() const { return FCommonRound; }
  bool CommonInfinity() const { return FCommonInfinity; }
  Integer CommonRepeat() const { return FCommonRepeat; }
  void SetCommonType(TGradientType value);
  void SetCommonRound(bool value);
  void SetCommonInfinity(bool value);
  void SetCommonRepeat(Integer value);
  SGradAttr CommonAttr() const;
  void SetCommonAttr(const SGradAttr& attr);

  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src) const override;
  bool CanInsertItem(Integer Dst, const TkXListView* SrcView, Integer Src) const override;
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
  void redrawAll();

  CGradMngr* FManager = nullptr;
  TMTC FWork;
  TGradientType FCommonType = gtStandard;
  bool FCommonRound = false;
  bool FCommonInfinity = false;
  Integer FCommonRepeat = 1;
  TNotifyEvent FOnChangeManager;
};

}  // namespace vg::ui
