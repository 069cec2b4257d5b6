// The brightness/contrast and colour balance dialogs. Both open at neutral values (brightness
// and contrast 0, exponents 1.0) whatever was used last; the repeat command applies the values
// of the last OK.
#pragma once

#include <QCheckBox>
#include <QPushButton>

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::filterui {

class TFormBrightnessContrast4 : public TRecordFilterForm<sFltObj4> {
 public:
  explicit TFormBrightnessContrast4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  // The last-used values from the dialog's record (after OK).
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowB, RowC;
  QCheckBox* ChkL;
  QPushButton* ButtonD;
};

class TFormGamma4 : public TRecordFilterForm<sFltObj4> {
 public:
  explicit TFormGamma4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;
  // With the synchronise box: the other two numbers take this one's value, or the other two
  // bars this bar's position; all bars and numbers follow.
  void SyncFromNum(const TFilterNumRow& ARow);
  void SyncFromTrack(const TFilterNumRow& ARow);

  std::unique_ptr<TFilterNumRow> RowR, RowG, RowB;
  QCheckBox* ChkS;
  QPushButton* ButtonD;
};

bool showContrast4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showGamma4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
// The dialogs' own last-used switches (start-up: curve, no synchronising, preview on).
struct SContrastDialogState {
  bool linear = false;
  bool contrastPreview = true;
  bool sync = false;
  bool gammaPreview = true;
};
SContrastDialogState& contrastDialogState();

}  // namespace vg::filterui
