// The chromatic aberration dialog: an easy mode (one horizontal and one vertical offset, red
// shifted by them and blue the opposite way) and a detailed mode (an offset pair per channel),
// chosen in a drop-down list over the two panels; it previews on the canvas.
#pragma once

#include <QComboBox>
#include <QStackedWidget>

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::filterui {

class TFormChromaticAberration : public TRecordFilterForm<sFltObj6> {
 public:
  explicit TFormChromaticAberration(QWidget* parent = nullptr);
  // The detailed read: the six detailed values.
  void ReadControls() override;
  void ReadEasyControls();
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  Integer EasyControlChange(const void* ASender);
  Integer DetailControlChange(const void* ASender);
  // Shows the mode's panel, reads its controls and previews at once.
  void SetMode(Integer AMode);
  void StoreLastUsed() const;

  QComboBox* CmbMode;
  QStackedWidget* Panels;
  QWidget* PanelEasy;
  QWidget* PanelDetail;
  std::unique_ptr<TFilterNumRow> RowH, RowV;
  std::unique_ptr<TFilterNumRow> RowHR, RowVR, RowHG, RowVG, RowHB, RowVB;
  Integer FMode = 0;
};

bool showChromaticAberrationDialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                                   Integer ALen);

// The values of the last OK the record does not hold (start-up: easy mode, 5, 5, preview on).
struct SChromaticDialogState {
  Integer mode = 0;
  Integer h = 5, v = 5;
  bool preview = true;
};
SChromaticDialogState& chromaticDialogState();

}  // namespace vg::filterui
