// The event log's count dialog: how many entries the event list keeps (0 to 50), a number
// field with a slider.
#pragma once

#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::dialogs {

class TFormLogCount final : public ui::TDialogBaseForm {
 public:
  explicit TFormLogCount(QWidget* parent = nullptr);
  ui::TNumEdit* EdtValue;
  ui::TGraphicTrackbar* TrackValue;
  ui::TNumMngr NumValue;

 private:
  bool FChanging = false;
};

// The count shown clamped to 0..50; on OK the value rounded goes back; true.
bool execLogCountDialog(Integer& count);

}  // namespace vg::dialogs
