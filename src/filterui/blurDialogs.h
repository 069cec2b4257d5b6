// The one-number dialogs of the blur and sharpen filters, each with the small preview frame:
// custom sharpen (amount 0..1, always opening at 0.3 while repeat-last uses the last OK),
// gaussian blur (radius 0.1..10) and the brightness median (radius 1..100).
#pragma once

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::filterui {

class TFormSharpenCustom4 : public TRecordFilterForm<sFltObj2, TFormFilterPreview> {
 public:
  explicit TFormSharpenCustom4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowA;
};

class TFormGaussianBlur4 : public TRecordFilterForm<sFltObj2, TFormFilterPreview> {
 public:
  explicit TFormGaussianBlur4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowA;
};

class TFormMedian4 : public TRecordFilterForm<sFltObj2, TFormFilterPreview> {
 public:
  explicit TFormMedian4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowL;
};

bool showSharpenCustom4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                              Integer ALen);
bool showGaussianBlur4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                             Integer ALen);
bool showMedian4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);

// The dialogs' last preview switches (start-up: on).
struct SBlurDialogState {
  bool sharpenPreview = true;
  bool gaussPreview = true;
  bool medianPreview = true;
};
SBlurDialogState& blurDialogState();

}  // namespace vg::filterui
