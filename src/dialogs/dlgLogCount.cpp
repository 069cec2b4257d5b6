/*
 * Builds a form with one number field and its slider, and runs it modally to edit a count that is
 * written back only after OK.
 */
#include "dialogs/dlgLogCount.h"

#include "dialogs/formControls.h"

namespace vg::dialogs {

TFormLogCount::TFormLogCount(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("ログの表示数"));
  NumValue.SetValues(nullptr, 10, 1, 50);
  NumValue.SetValueDefault(10);
  NumValue.SetValueCenter(25);
  QLabel* l = placeLabel("表示数(&L)", this, 12, 14, 60);
  TrackValue = new ui::TGraphicTrackbar(this);
  TrackValue->setGeometry(74, 13, 110, 20);
  EdtValue = placeNumEdit(NumValue, "%1.0f", this, 190, 12, 44);
  placeLabel("行", this, 238, 14, 20);
  l->setBuddy(EdtValue);
  keepTrackInStep(NumValue, *TrackValue, FChanging);
  resize(380, 80);
}

bool execLogCountDialog(Integer& count) {
  TFormLogCount form;
  // The constructor starts the range at 1; it is widened before the value is set, so that a count
  // of 0 can be shown.
  form.NumValue.SetValueMin(0);
  form.NumValue.SetValueMax(50);
  form.NumValue.SetValue(Single(count));
  form.TrackValue->SetPosition(form.NumValue.Position());
  if (form.exec() != QDialog::Accepted) return false;
  count = Integer(form.NumValue.Value() + 0.5f);
  return true;
}

}  // namespace vg::dialogs
