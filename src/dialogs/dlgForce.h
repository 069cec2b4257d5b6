// The navigator's maximum-size dialog: a width and a height of 16 to 256 pixels, each a number
// field with a slider kept in step.
#pragma once

#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::dialogs {

class TFormForce final : public ui::TDialogBaseForm {
 public:
  explicit TFormForce(QWidget* parent = nullptr);
  ui::TNumEdit* EdtWidth;
  ui::TNumEdit* EdtHeight;
  ui::TGraphicTrackbar* TrkWidth;
  ui::TGraphicTrackbar* TrkHeight;
  ui::TNumMngr NumWidth;
  ui::TNumMngr NumHeight;

 private:
  bool FChanging = false;
};

// The size shown clamped to 16..256; on OK the values rounded go back; true.
bool execForceSizeDialog(Integer& width, Integer& height);

}  // namespace vg::dialogs
