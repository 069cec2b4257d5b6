/*
 * Runs two modal tone dialogs whose controls are turned into an integer filter record. The shared
 * form code calls InitControls and then ReadControls when it attaches; after that a moved slider
 * row or a pressed reset button goes to ValueChange, whose ControlChange brings number and bar
 * into line and says whether the preview waits or runs now. On OK, StoreLastUsed keeps the
 * record's values for repeats and the switches for the next opening; Cancel leaves both as they
 * were. The constructors hold UpdateNow so that half-built controls are not read.
 */
#include "filterui/contrastDialogs.h"

#include <cstring>

#include "filters/filterHelpers.h"
#include "filters/toneFilters.h"

namespace vg::filterui {

namespace {

// Copies the four bytes as they are, with no numeric conversion: 1.0 gives 0x3F800000, while a
// cast would give 1 and lose every fraction.
Integer bitsOf(Single f) {
  Integer b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The dialogs' client area: controls on the left, OK, Cancel and the preview switch on the
// right.
constexpr Integer kClientWidth = 340;

}  // namespace

// One instance serves the whole run, made at the first call and handed out by reference, so the
// next dialog opens with what the last one stored.
SContrastDialogState& contrastDialogState() {
  static SContrastDialogState state;
  return state;
}

// ---- Brightness/contrast ----

TFormBrightnessContrast4::TFormBrightnessContrast4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("明るさ・コントラスト"));
  RowB = makeFilterNumRow(this, this, 8, QString::fromUtf8("明るさ(&B)"), -100, 100, 1,
                          QStringLiteral("%1.0f"), 5, true);
  RowC = makeFilterNumRow(this, this, 60, QString::fromUtf8("コントラスト(&C)"), -100, 100, 1,
                          QStringLiteral("%1.0f"), 5, true);
  ChkL = new QCheckBox(QString::fromUtf8("リニア(&L)"), this);
  ChkL->setGeometry(8, 114, 120, 20);
  connect(ChkL, &QCheckBox::toggled, this, [this] { ValueChange(ChkL); });
  ButtonD = new QPushButton(QString::fromUtf8("初期値(&R)"), this);
  ButtonD->setGeometry(int(kClientWidth) - 104, 104, 88, 22);
  connect(ButtonD, &QPushButton::clicked, this, [this] { ValueChange(ButtonD); });
  resize(int(kClientWidth), 146);
  UpdateNow = false;
}

void TFormBrightnessContrast4::ReadControls() {
  clearFltObj4(FCurParam);
  FCurParam.data0.all = Integer(roundHalfAway(RowB->num->Value()));
  FCurParam.data1.all = Integer(roundHalfAway(RowC->num->Value()));
  FCurParam.data2.b0 = ChkL->isChecked() ? 1 : 0;
}

void TFormBrightnessContrast4::InitControls() {
  RowB->setValue(0);
  RowC->setValue(0);
  ChkL->setChecked(contrastDialogState().linear);
  SetPreviewOn(contrastDialogState().contrastPreview);
}

Integer TFormBrightnessContrast4::ControlChange(const void* s) {
  if (RowB->follow(s) || RowC->follow(s)) return fuDelayed;
  if (s == ChkL) return fuNow;
  if (s == ButtonD) {
    RowB->setValue(0);
    RowC->setValue(0);
    // Unticking fires toggled and so ValueChange again, but UpdateNow is still set at that point
    // and the nested call returns, leaving one update for the whole reset.
    ChkL->setChecked(false);
    return fuNow;
  }
  return fuNone;
}

void TFormBrightnessContrast4::StoreLastUsed() const {
  gLastContrast4.data0 = FCurParam.data0;
  gLastContrast4.data1 = FCurParam.data1;
  // Only b0 is taken over; the other bytes of data2 in the remembered record keep their values.
  gLastContrast4.data2.b0 = FCurParam.data2.b0;
  contrastDialogState().linear = FCurParam.data2.b0 != 0;
  contrastDialogState().contrastPreview = IsPreviewOn();
}

bool showContrast4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormBrightnessContrast4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Colour balance ----

TFormGamma4::TFormGamma4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("カラーバランス"));
  const auto row = [this](Integer y, const char* text) {
    auto r = makeFilterNumRow(this, this, y, QString::fromUtf8(text), 0.5f, 2.0f, 0.01f,
                              QStringLiteral("%.6g"), 6, true);
    r->num->SetValueDefault(1.0f);
    r->num->SetUseCenter(true);
    // The centre has to be given, as the plain midpoint of 0.5 to 2.0 is 1.25 and not the neutral
    // 1.0.
    r->num->SetValueCenter(1.0f);
    r->num->SetAmountLow(0.01f);
    r->num->SetAmountHigh(0.01f);
    r->setValue(1.0f);
    return r;
  };
  RowR = row(8, "&R");
  RowG = row(60, "&G");
  RowB = row(112, "&B");
  ChkS = new QCheckBox(QString::fromUtf8("トラックバーの同期(&S)"), this);
  ChkS->setGeometry(8, 166, 200, 20);
  ButtonD = new QPushButton(QString::fromUtf8("初期値(&E)"), this);
  ButtonD->setGeometry(int(kClientWidth) - 104, 156, 88, 22);
  connect(ButtonD, &QPushButton::clicked, this, [this] { ValueChange(ButtonD); });
  resize(int(kClientWidth), 198);
  UpdateNow = false;
}

void TFormGamma4::ReadControls() {
  clearFltObj4(FCurParam);
  FCurParam.data0.all = bitsOf(RowR->num->Value());
  FCurParam.data1.all = bitsOf(RowG->num->Value());
  FCurParam.data2.all = bitsOf(RowB->num->Value());
}

void TFormGamma4::InitControls() {
  for (auto* r : {RowR.get(), RowG.get(), RowB.get()}) r->setValue(1.0f);
  // No handler is connected to this box, so ticking it leaves the rows as they are; it takes
  // effect at the next change of a number or bar.
  ChkS->setChecked(contrastDialogState().sync);
  SetPreviewOn(contrastDialogState().gammaPreview);
}

// With R typed as 1.5, G and B get 1.5 and then all three bars are set from their own numbers; the
// sender's number is not written back.
void TFormGamma4::SyncFromNum(const TFilterNumRow& ARow) {
  for (auto* r : {RowR.get(), RowG.get(), RowB.get()}) {
    if (r != &ARow) r->num->SetValue(ARow.num->Value());
    r->trackFromNum();
  }
}

void TFormGamma4::SyncFromTrack(const TFilterNumRow& ARow) {
  for (auto* r : {RowR.get(), RowG.get(), RowB.get()})
    if (r != &ARow) r->track->SetPosition(ARow.track->GetPosition());
  // Runs after all the bars stand at the new position, so each number is read from a bar already
  // moved; the rows share one range, so the three values agree.
  for (auto* r : {RowR.get(), RowG.get(), RowB.get()}) r->numFromTrack();
}

Integer TFormGamma4::ControlChange(const void* s) {
  for (auto* r : {RowR.get(), RowG.get(), RowB.get()}) {
    if (s == r->num.get()) {
      if (ChkS->isChecked())
        SyncFromNum(*r);
      else
        r->trackFromNum();
      return fuDelayed;
    }
    if (s == r->track) {
      if (ChkS->isChecked())
        SyncFromTrack(*r);
      else
        r->numFromTrack();
      return fuDelayed;
    }
  }
  if (s == ButtonD) {
    for (auto* r : {RowR.get(), RowG.get(), RowB.get()}) r->setValue(1.0f);
    ChkS->setChecked(false);
    return fuNow;
  }
  return fuNone;
}

void TFormGamma4::StoreLastUsed() const {
  gLastGamma4.data0 = FCurParam.data0;
  gLastGamma4.data1 = FCurParam.data1;
  gLastGamma4.data2 = FCurParam.data2;
  contrastDialogState().sync = ChkS->isChecked();
  contrastDialogState().gammaPreview = IsPreviewOn();
}

bool showGamma4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormGamma4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
