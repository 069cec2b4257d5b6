// The dialogs of the custom 5 x 5 matrix (25 weights, divisor and offset in a grid of number
// edits) and of emboss (angle on a dial, height, amount), each with the small preview frame.
#pragma once

#include <array>
#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::filterui {

class TFormCustom4 : public TFormFilterPreview {
 public:
  explicit TFormCustom4(QWidget* parent = nullptr);
  ~TFormCustom4() override;
  void* GetCurParam() override { return &FCurParam; }
  void* GetPreParam() override { return &FPreParam; }
  Integer GetParamSize() const override { return kFltLenComplex; }
  // Takes the matrix the record points at.
  void SetPreParam(const void* ARecord) override;
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  bool IsParamChanged() override;
  void StoreLastUsed() const;
  const SFltCustom& CurData() const { return FCurData; }

  std::array<std::unique_ptr<ui::TNumMngr>, 25> NumM;
  std::array<ui::TNumEdit*, 25> EditM{};
  std::unique_ptr<ui::TNumMngr> NumS, NumO;
  ui::TNumEdit* EditS;
  ui::TNumEdit* EditO;

  sFltObjComplex FCurParam, FPreParam;
  SFltCustom FCurData, FPreData;
};

class TFormEmboss4 : public TRecordFilterForm<sFltObj4, TFormFilterPreview> {
 public:
  explicit TFormEmboss4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowA, RowH, RowM;
};

// On OK the record points at the filter's last-used matrix, which holds the dialog's.
bool showCustom4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showEmboss4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);

// The dialogs' last preview switches (start-up: on).
struct SMatrixDialogState {
  bool customPreview = true;
  bool embossPreview = true;
};
SMatrixDialogState& matrixDialogState();

}  // namespace vg::filterui
