// The hue/saturation dialog: hue (wrapping at +-180), saturation and lightness rows, the
// monotone switch (saturation from 0 then) and the linear switch. It opens at 0, 0, 0 with
// monotone off; the linear switch and the preview switch keep their last values.
#pragma once

#include <QCheckBox>
#include <QPushButton>

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::filterui {

class TFormHueSaturation4 : public TRecordFilterForm<sFltObj4> {
 public:
  explicit TFormHueSaturation4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowH, RowS, RowL;
  QCheckBox* ChkM;
  QCheckBox* ChkL;
  QPushButton* ButtonD;

 private:
  // The saturation's lower end for the monotone switch, the number following the bar.
  void applyMonotoneRange();
};

bool showHueSaturation4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                              Integer ALen);
struct SHueSaturationDialogState {
  bool linear = false;
  bool preview = true;
};
SHueSaturationDialogState& hueSaturationDialogState();

}  // namespace vg::filterui
