// The amount by which the selection grows or shrinks: one number of pixels (1 to 32) with a
// track bar, under the caption of the command.
#pragma once

#include <QString>

#include <string>

#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::dialogs {

class TFormSelExt final : public ui::TDialogBaseForm {
 public:
  explicit TFormSelExt(QWidget* parent = nullptr);
  ui::TNumEdit* EdtValue;
  ui::TGraphicTrackbar* TrackValue;
  ui::TNumMngr NumValue;

 private:
  bool FValueChanging = false;
};

// On OK the distance takes the number rounded; true.
bool ShowSelectExtDialog(Integer& ADistance, const QString& ACaption);
bool ShowSelectExpandDialog(Integer& ADistance, const std::string& ACaption);
bool ShowSelectContractDialog(Integer& ADistance, const std::string& ACaption);

}  // namespace vg::dialogs
