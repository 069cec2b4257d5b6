/*
 * Builds two matching rows of label, slider and number field, then runs the form modally to edit a
 * size. The caller's integers go into the number managers and are overwritten only after OK.
 */
#include "dialogs/dlgForce.h"

#include "dialogs/formControls.h"

namespace vg::dialogs {

TFormForce::TFormForce(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("最大サイズの指定"));
  const auto row = [this](ui::TNumMngr& num, ui::TGraphicTrackbar*& track, ui::TNumEdit*& edit,
                          const char* caption, Integer y) {
    num.SetValues(nullptr, 16, 16, 256);
    num.SetValueDefault(16);
    QLabel* l = placeLabel(caption, this, 12, y + 2, 56);
    track = new ui::TGraphicTrackbar(this);
    track->setGeometry(70, y + 1, 120, 20);
    edit = placeNumEdit(num, "%1.0f", this, 196, y, 44);
    placeLabel("px", this, 244, y + 2, 20);
    // The buddy lets the label's Alt key reach the field, so the field must be created first.
    l->setBuddy(edit);
    keepTrackInStep(num, *track, FChanging);
  };
  row(NumWidth, TrkWidth, EdtWidth, "幅(&W)", 12);
  row(NumHeight, TrkHeight, EdtHeight, "高さ(&H)", 42);
  resize(400, 108);
}

bool execForceSizeDialog(Integer& width, Integer& height) {
  TFormForce form;
  form.NumWidth.SetValue(Single(width));
  form.NumHeight.SetValue(Single(height));
  if (form.exec() != QDialog::Accepted) return false;
  // The cast cuts the fraction off, so adding 0.5 rounds: 16.5 becomes 17.
  width = Integer(form.NumWidth.Value() + 0.5f);
  height = Integer(form.NumHeight.Value() + 0.5f);
  return true;
}

}  // namespace vg::dialogs
