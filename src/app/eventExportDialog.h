// The replay export's settings: numbered PNG pictures and a GIF animation (its size, length,
// frame rate and looping), the folder they go to, and whether the dialog shows when an event
// file opens. Nine fields of the profile, written only on OK.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "profile/appProfile.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"

namespace vg::app {

class TFormEventExport final : public ui::TDialogBaseForm {
 public:
  explicit TFormEventExport(QWidget* parent = nullptr);
  // The profile's nine fields into the controls.
  void SetValue(const CAppProfile& profile);
  // The controls into the profile (the numbers truncated, the path as typed).
  void GetValue(CAppProfile& profile) const;

  QCheckBox* ChkSerialImages;
  QCheckBox* ChkGIFAnimation;
  QLineEdit* EdtExportPath;
  QPushButton* BtnExportPath;
  QGroupBox* GrpAnimation;
  ui::TNumMngr NumWidth, NumHeight, NumLength, NumFPS;
  ui::TNumEdit* EdtWidth;
  ui::TNumEdit* EdtHeight;
  ui::TNumEdit* EdtLength;
  ui::TNumEdit* EdtFPS;
  QCheckBox* ChkLoop;
  QCheckBox* ChkOpenDialog;

 private:
  void ChkGIFAnimationClick();
  void UpdateExportPathControls();
  void BtnExportPathClick();
};

// Runs the dialog on the profile, without its Cancel button when asked; true on OK.
bool ShowEventExportDialog(CAppProfile& profile, bool withoutCancel);

}  // namespace vg::app
