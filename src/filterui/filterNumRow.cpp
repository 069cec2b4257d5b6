/*
 * Makes the parameter rows of a dialog and keeps each row's number and track bar in step. The
 * number manager holds the value; a change of it or of the track bar goes to the form's
 * ValueChange, and a dialog hands the sender to follow, which copies the value to the other side.
 */
#include "filterui/filterNumRow.h"

#include "filterui/filterForm.h"

namespace vg::filterui {

bool TFilterNumRow::follow(const void* ASender) const {
  // A changed number is known by the address of its manager, not by that of the edit, since the
  // handler set in makeFilterNumRow reports num.
  if (ASender == num.get()) {
    trackFromNum();
    return true;
  }
  if (ASender == track) {
    numFromTrack();
    return true;
  }
  return false;
}

void TFilterNumRow::setValue(Single AValue) const {
  num->SetValue(AValue);
  trackFromNum();
}

std::unique_ptr<TFilterNumRow> makeFilterNumRow(TFormFilter* AForm, QWidget* AParent, Integer y,
                                                const QString& AText, Single AMin, Single AMax,
                                                Single AAmount, const QString& AFormat,
                                                Integer AMaxLength, bool ACentreLine) {
  auto row = std::make_unique<TFilterNumRow>();
  row->num = std::make_unique<ui::TNumMngr>();
  row->num->SetValues(nullptr, 0, AMin, AMax);
  row->num->SetAmount(AAmount);
  row->label = new QLabel(AText, AParent);
  row->label->setGeometry(8, int(y) + 2, 90, 18);
  row->edit = new ui::TNumEdit(AParent);
  row->edit->SetFormatString(AFormat);
  row->edit->setMaxLength(int(AMaxLength));
  row->edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->edit->setGeometry(100, int(y), 56, 22);
  row->edit->SetAssociate(row->num.get());
  row->label->setBuddy(row->edit);
  row->track = new ui::TGraphicTrackbar(AParent);
  row->track->SetCenterLine(ACentreLine);
  row->track->setGeometry(8, int(y) + 26, 200, 18);
  // The handlers keep this plain pointer. Moving the unique_ptr out to the caller does not move
  // the row itself, so the pointer holds as long as the row lives.
  TFilterNumRow* r = row.get();
  row->num->SetOnChange([AForm, r](ui::TNumMngr*) { AForm->ValueChange(r->num.get()); });
  row->track->SetOnChange([AForm, r](QObject*) { AForm->ValueChange(r->track); });
  row->edit->UpdateValues();
  return row;
}

}  // namespace vg::filterui
