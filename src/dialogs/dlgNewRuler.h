// The new-ruler dialog of the ruler pane: the name, the kind and the opacity (1 to 100 %) of
// the ruler to create. The number field and the slider always show the same opacity.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "toolpalette/paletteDialogs.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::dialogs {

class TFormNewRuler final : public QDialog {
 public:
  explicit TFormNewRuler(QWidget* parent = nullptr);
  // The ruler kind (TRulerType) of a list row; typeRulerUnknown outside the six rows.
  static Integer getRulerType(Integer AIndex);

  QLineEdit* NameEdit;
  QComboBox* TypeComboBox;
  ui::TNumEdit* OpaqueEdit;
  ui::TGraphicTrackbar* FOpaqueTrackBar;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  ui::TNumMngr OpaqueNumManager;

 private:
  bool FChanging = false;
};

// The opacity byte of a percent: percent × 255 / 100 rounded to the nearest, ties to even.
Byte NewRulerOpacity(Single APercent);

// Shows the dialog with the proposed name; param takes the controls' values whatever the
// answer. Answers kPaletteDialogOK for OK, 2 for Cancel.
Integer execNewRulerDialog(SNewRulerParam& param, const std::u16string& name);

}  // namespace vg::dialogs
