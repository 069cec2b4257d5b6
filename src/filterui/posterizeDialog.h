// The posterize dialog (levels 2..254, with the small preview frame).
#pragma once

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::filterui {

class TFormPosterize4 : public TRecordFilterForm<sFltObj2, TFormFilterPreview> {
 public:
  explicit TFormPosterize4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowL;
};

bool showPosterize4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
// The dialog's last preview switch (start-up: on).
bool& posterizePreviewState();

}  // namespace vg::filterui
