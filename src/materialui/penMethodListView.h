// TPenMethodListView: a brush set as an owner-drawn list, every preset or only the presets of
// one pen method (so each drawing tool sees its own brushes while the set holds them all), and
// the working brush settings of the selected preset that the tool palette edits.
//
// The working settings reference the selected preset's nib pyramid. A deletion of that preset or
// a new image of its nib (through any list or editor over the same set) leaves the reference
// stale; AliasRef notices it and selects again before it hands the settings out.
#pragma once

#include <array>

#include "brush/paintParam.h"
#include "materials/penMethodMngr.h"
#include "ui/listView.h"

namespace vg {
class TChannel;
class TMTC;
class TStroke;
}  // namespace vg

namespace vg::ui {

enum TPenMethodListViewType : Byte { vtAll, vtByType, vtByTypeVersion };

class TPenMethodListView : public TkXListView {
 public:
  explicit TPenMethodListView(QWidget* parent = nullptr);
  ~TPenMethodListView() override;

  using TkXListView::CanDropItem;
  using TkXListView::CanMoveItem;
  using TkXListView::CreateItem;
  using TkXListView::DuplicateItem;

  // --- properties
  CPenMethodMngr* Manager() const { return FManager; }
  TStroke* Stroke() const { return FStroke; }
  TPaintLevel PaintLevel() const { return FPaintLevel; }
  void SetPaintLevel(TPaintLevel level);
  TPaintMode PaintMode() const;
  void SetPaintMode(TPaintMode mode);
  TPenMethodType PenMtdType() const { return FPenMtdType; }
  bool ShowAll() const { return FListViewType == vtAll; }
  void SetShowAll(bool value);
  TPenMethodListViewType ListViewType() const { return FListViewType; }
  void SetListViewType(TPenMethodListViewType value);
  // The row last selected for a pen method.
  Integer PenMtdIndex(TPenMethodType type) const { return FPenMtdIndexs[type]; }
  // The working settings, selected again first when the preset or nib pyramid they reference
  // is gone.
  const TPaintParam& AliasRef();
  void SetOnChangeManager(TNotifyEvent e) { FOnChangeManager = std::move(e); }
  void SetOnChangePaintMode(TNotifyEvent e) { FOnChangePaintMode = std::move(e); }

  // --- binding
  void Attach(CPenMethodMngr* set, TStroke* stroke);
  CPenMethodMngr* Detach();

  // --- rows and presets
  // The set index of a row (-1 for none) and the row of a set index.
  Integer SetIndexOf(Integer row) const;
  Integer RowOf(Integer index) const;
  CPenMethodObj* GetPenMtdObjRef(Integer row) const;
  bool AppendItem(std::unique_ptr<CPenMethodObj> preset, bool Updt);
  // Inserts at a set index (not a row).
  bool InsertItem(Integer index, std::unique_ptr<CPenMethodObj> preset, bool Updt);

  // --- the working settings
  // Writes them into the selected preset.
  bool SaveAlias();
  // Takes the settings as the working settings (no change event).
  void ReadAlias(const TPaintParam& settings);
  void SetAliasParam(TPaintParamType kind, Single value);
  void SetAliasParam(TPaintParamType kind, bool value);
  void SetAliasParam(TPaintParamType kind, const std::string& value);
  void SetAliasParam(TPaintParamType kind, TPaintAirMap value);
  void SetAliasParam(TPaintParamType kind, const TMTC* value);
  void SetAliasParam(TPaintParamType kind, const TChannel* value);
  void SetAliasParam(TPaintParamType kind, TInterpolateType value);
  void SetAliasShape(CPenShapeObj* nib, bool byReference);

  // --- the base's operations
  bool CanDropItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanMoveItem(Integer Dst, Integer Src, bool AIsUpper) const override;
  bool CanDeleteItem(Integer Dst) const override;
  void DrawItemNormal(Integer AIndex, TListViewItemStatus State) override;
  void DrawPreviewIcon(TMemoryGraphic& AImage, const TRect& ARect, Integer AIndex,
                       TListViewItemStatus State) override;
  Integer GetItemCount() const override;
  void SetItemCount(Integer Value) override;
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
  bool CreatePopupForm() override;
  bool DestroyPopupForm() override;
  void RefreshItems(QObject* Sender) override;
  bool GetModified() const override;
  void SetModified(bool Value) override;

 private:
  Byte typeAt(Integer index) const;
  // Whether the preset and nib pyramid the working settings reference are still there.
  bool aliasReferenceLive() const;
  void readAlias(CPenMethodObj* preset, bool reference);
  void aliasChanged();

  TPaintLevel FPaintLevel = pl6;
  CPenMethodMngr* FManager = nullptr;
  TPenMethodType FPenMtdType = pmtPencil6;
  std::array<Integer, pmtAirBrush6 + 1> FPenMtdIndexs{};
  TPaintParam FAliasParam{pmPencil6};
  TStroke* FStroke = nullptr;
  TPenMethodListViewType FListViewType = vtAll;
  TNotifyEvent FOnChangeManager, FOnChangePaintMode;
  bool FSelecting = false;
  // What the working settings were read from: the preset's and its nib's identities.
  Integer FAliasPresetId = 0, FAliasNibId = 0;
  TPaintParam FIconParam{pmPencil6};
};

}  // namespace vg::ui
