/*
 * Lets the user set hue, saturation and lightness with two switches, and turns them into an
 * sFltObj4 record. A changed control goes to ValueChange with its own address, ControlChange
 * brings the other controls into line and names the kind of update, and ReadControls fills the
 * record from what the controls then show. The state object carries the linear and preview
 * switches from one opening to the next.
 */
#include "filterui/hueSaturationDialog.h"

#include <cstring>

#include "filters/filterHelpers.h"
#include "filters/toneFilters.h"

namespace vg::filterui {

SHueSaturationDialogState& hueSaturationDialogState() {
  static SHueSaturationDialogState state;
  return state;
}

TFormHueSaturation4::TFormHueSaturation4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("色相・彩度"));
  RowH = makeFilterNumRow(this, this, 8, QString::fromUtf8("色相(&H)"), -999, 999, 1,
                          QStringLiteral("%1.0f"), 5, true);
  RowH->num->SetWraps(nullptr, true, -180, 180);
  RowS = makeFilterNumRow(this, this, 60, QString::fromUtf8("彩度(&S)"), -100, 100, 1,
                          QStringLiteral("%1.0f"), 4, true);
  RowL = makeFilterNumRow(this, this, 112, QString::fromUtf8("明度(&L)"), -100, 100, 1,
                          QStringLiteral("%1.0f"), 4, true);
  ChkM = new QCheckBox(QString::fromUtf8("モノトーン(&C)"), this);
  ChkM->setGeometry(8, 166, 120, 20);
  connect(ChkM, &QCheckBox::toggled, this, [this] { ValueChange(ChkM); });
  ChkL = new QCheckBox(QString::fromUtf8("リニア(&I)"), this);
  ChkL->setGeometry(130, 166, 100, 20);
  connect(ChkL, &QCheckBox::toggled, this, [this] { ValueChange(ChkL); });
  ButtonD = new QPushButton(QString::fromUtf8("初期値(&R)"), this);
  ButtonD->setGeometry(340 - 104, 156, 88, 22);
  connect(ButtonD, &QPushButton::clicked, this, [this] { ValueChange(ButtonD); });
  resize(340, 198);
  UpdateNow = false;
}

void TFormHueSaturation4::ReadControls() {
  // Cleared first, so that bits of data3 that no control writes are not left over from an earlier
  // read.
  clearFltObj4(FCurParam);
  FCurParam.data0.all = Integer(roundHalfAway(RowH->num->Value()));
  FCurParam.data1.all = Integer(roundHalfAway(RowS->num->Value()));
  FCurParam.data2.all = Integer(roundHalfAway(RowL->num->Value()));
  FCurParam.data3.b0 = ChkM->isChecked() ? 1 : 0;
  FCurParam.data3.b1 = ChkL->isChecked() ? 1 : 0;
}

void TFormHueSaturation4::InitControls() {
  ChkM->setChecked(false);
  // Set by hand because unchecking a box that is already clear emits no toggled signal, which
  // would leave the range as it was.
  RowS->num->SetValueMin(-100);
  for (auto* r : {RowH.get(), RowS.get(), RowL.get()}) r->setValue(0);
  ChkL->setChecked(hueSaturationDialogState().linear);
  SetPreviewOn(hueSaturationDialogState().preview);
}

void TFormHueSaturation4::applyMonotoneRange() {
  // The range has to change before numFromTrack, which takes the number again from the bar under
  // the new lower end.
  RowS->num->SetValueMin(ChkM->isChecked() ? 0 : -100);
  RowS->numFromTrack();
}

Integer TFormHueSaturation4::ControlChange(const void* s) {
  if (RowH->follow(s) || RowS->follow(s) || RowL->follow(s)) return fuDelayed;
  if (s == ChkM) {
    applyMonotoneRange();
    return fuNow;
  }
  if (s == ChkL) return fuNow;
  // Reset also switches linear off, whereas InitControls brings back its last value.
  if (s == ButtonD) {
    ChkM->setChecked(false);
    RowS->num->SetValueMin(-100);
    ChkL->setChecked(false);
    for (auto* r : {RowH.get(), RowS.get(), RowL.get()}) r->setValue(0);
    return fuNow;
  }
  return fuNone;
}

// Written field by field, so the rest of gLastHLS4.data3 keeps its content. InitControls takes
// only linear and preview back, from the state object.
void TFormHueSaturation4::StoreLastUsed() const {
  gLastHLS4.data0 = FCurParam.data0;
  gLastHLS4.data1 = FCurParam.data1;
  gLastHLS4.data2 = FCurParam.data2;
  gLastHLS4.data3.b0 = FCurParam.data3.b0;
  gLastHLS4.data3.b1 = FCurParam.data3.b1;
  hueSaturationDialogState().linear = FCurParam.data3.b1 != 0;
  hueSaturationDialogState().preview = IsPreviewOn();
}

bool showHueSaturation4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                              Integer ALen) {
  TFormHueSaturation4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
