/*
 * Builds the custom matrix and emboss dialogs and moves their values between controls, records and
 * the last-used globals. InitControls loads the last-used values, ReadControls turns the controls
 * into a record, and ControlChange tells the form how to react to the control that moved.
 * StoreLastUsed writes the accepted values back for the next opening, together with the preview
 * switch in a shared static state. The custom matrix sits behind a pointer in a header record, so
 * its dialog must also mind whose matrix the header points at; emboss keeps its values in the
 * record itself.
 */
#include "filterui/matrixDialogs.h"

#include <QLabel>

#include <cstring>

#include "filters/blurFilters.h"
#include "filters/filterHelpers.h"
#include "filterui/motionDialogs.h"
#include "filterui/previewFilter.h"

namespace vg::filterui {

namespace {

constexpr Word kCustomLen = Word(sizeof(SFltCustom));

// The edit is a child widget of AForm, but ANum stays with the caller and must live as long as the
// edit is associated with it. AMaxLength counts the minus sign: 5 characters hold -999 and 6 hold
// -9999.
ui::TNumEdit* matrixEdit(TFormFilter* AForm, ui::TNumMngr& ANum, Integer x, Integer y, Integer w,
                         Integer AMaxLength) {
  auto* e = new ui::TNumEdit(AForm);
  e->SetFormatString(QStringLiteral("%1.0f"));
  e->setMaxLength(int(AMaxLength));
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  e->setGeometry(int(x), int(y), int(w), 20);
  e->SetAssociate(&ANum);
  // The manager goes along as the sender, so the form learns which number changed.
  ANum.SetOnChange([AForm, &ANum](ui::TNumMngr*) { AForm->ValueChange(&ANum); });
  e->UpdateValues();
  return e;
}

}  // namespace

SMatrixDialogState& matrixDialogState() {
  static SMatrixDialogState state;
  return state;
}

// ---- Custom matrix ----

TFormCustom4::TFormCustom4(QWidget* parent) : TFormFilterPreview(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("カスタム"));
  Preview->setGeometry(8, 8, 200, 222);
  initFltCustom(FPreData);
  initFltObjComplex(FPreParam, 1, kCustomLen);
  // The header points into the form itself, so a new matrix in FPreData needs no change of the
  // header. FCurParam and FCurData are paired in the same way.
  FPreParam.data = &FPreData;
  initFltCustom(FCurData);
  initFltObjComplex(FCurParam, 1, kCustomLen);
  FCurParam.data = &FCurData;
  SFltCustom defaults;
  defaultCustom55(defaults);
  // The grid right of the preview frame, 42 x 28 pixels a cell.
  constexpr Integer kLeft = 218, kTop = 8;
  // Cells run row by row: i = 7 is column 2, row 1, so its edit lands at x = 218 + 2 * 42 = 302, y
  // = 8 + 28 = 36.
  for (Integer i = 0; i < 25; ++i) {
    NumM[std::size_t(i)] = std::make_unique<ui::TNumMngr>();
    ui::TNumMngr& n = *NumM[std::size_t(i)];
    n.SetValues(nullptr, 0, -999, 999);
    n.SetValueDefault(Single(defaults.matrix[i]));
    EditM[std::size_t(i)] = matrixEdit(this, n, kLeft + (i % 5) * 42, kTop + (i / 5) * 28, 40, 5);
  }
  NumS = std::make_unique<ui::TNumMngr>();
  // The range leaves out 0 because this number is the divisor.
  NumS->SetValues(nullptr, 1, 1, 9999);
  NumS->SetValueDefault(1);
  NumO = std::make_unique<ui::TNumMngr>();
  NumO->SetValues(nullptr, 0, -9999, 9999);
  auto* labelS = new QLabel(QString::fromUtf8("×(&S)"), this);
  labelS->setGeometry(int(kLeft), 156, 40, 18);
  EditS = matrixEdit(this, *NumS, kLeft + 42, 154, 56, 6);
  labelS->setBuddy(EditS);
  auto* labelO = new QLabel(QString::fromUtf8("±(&O)"), this);
  labelO->setGeometry(int(kLeft), 184, 40, 18);
  EditO = matrixEdit(this, *NumO, kLeft + 42, 182, 56, 6);
  labelO->setBuddy(EditO);
  resize(540, 240);
  UpdateNow = false;
}

// The edits are child widgets, which the QWidget base deletes only after the members of this class
// are gone. Without the detach they would outlive the managers they point at.
TFormCustom4::~TFormCustom4() {
  // The edits leave their numbers before the numbers go.
  for (Integer i = 24; i >= 0; --i) EditM[std::size_t(i)]->SetAssociate(nullptr);
  EditS->SetAssociate(nullptr);
  EditO->SetAssociate(nullptr);
}

// Copies the matrix and not the pointer, so the caller's data need not outlive the call. A record
// without data leaves FPreData as it was.
void TFormCustom4::SetPreParam(const void* ARecord) {
  const auto* r = static_cast<const sFltObjComplex*>(ARecord);
  if (r->data != nullptr) std::memcpy(&FPreData, r->data, sizeof FPreData);
}

// Only FCurData is refilled; FCurParam has pointed at it since the constructor.
void TFormCustom4::ReadControls() {
  initFltCustom(FCurData);
  for (Integer i = 0; i < 25; ++i)
    FCurData.matrix[i] = Integer(roundHalfAway(NumM[std::size_t(i)]->Value()));
  FCurData.scale = Integer(roundHalfAway(NumS->Value()));
  FCurData.offset = Integer(roundHalfAway(NumO->Value()));
}

void TFormCustom4::InitControls() {
  for (Integer i = 0; i < 25; ++i)
    NumM[std::size_t(i)]->SetValue(Single(gLastCustom55Data.matrix[i]));
  NumS->SetValue(Single(gLastCustom55Data.scale));
  NumO->SetValue(Single(gLastCustom55Data.offset));
  SetPreviewOn(matrixDialogState().customPreview);
}

Integer TFormCustom4::ControlChange(const void*) { return fuDelayed; }

// The header holds just the address of the matrix, so the weights, divisor and offset are compared
// here by their bytes.
bool TFormCustom4::IsParamChanged() {
  return TFormFilterPreview::IsParamChanged() ||
         std::memcmp(&FCurData, &FPreData, sizeof FCurData) != 0;
}

void TFormCustom4::StoreLastUsed() const {
  gLastCustom55Data = FCurData;
  matrixDialogState().customPreview = IsPreviewOn();
}

// A record of another length is refused before a form is made. The form runs on a local header, so
// ARecord stays untouched unless the dialog is accepted.
bool showCustom4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  // The command's record is the whole header with its data pointer; the kernel sees its bytes.
  if (ALen != Integer(sizeof(sFltObjComplex))) return false;
  TFormCustom4 form;
  sFltObjComplex shown;
  if (!runFilterForm(form, AWindow, ARunner, &shown, kFltLenComplex, [&] { form.StoreLastUsed(); }))
    return false;
  // The record must outlive the dialog: it points at the last-used matrix, now the dialog's.
  auto* out = static_cast<sFltObjComplex*>(ARecord);
  *out = form.FCurParam;
  // Replaces the copied address of FCurData, which belongs to the local form and dies at the
  // return.
  out->data = &gLastCustom55Data;
  return true;
}

// ---- Emboss ----

TFormEmboss4::TFormEmboss4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("エンボス"));
  Preview->setGeometry(8, 8, 200, 222);
  constexpr Integer kTop = 238;
  RowA = makeAngleRow(this, kTop, QString::fromUtf8("角度(&A)"));
  RowH = makeFilterNumRow(this, this, kTop + 52, QString::fromUtf8("高さ(&H)"), 0.1f, 100, 1,
                          QStringLiteral("%0.6g"), 7, false);
  RowH->num->SetValueDefault(1);
  auto* unitH = new QLabel(QStringLiteral("px"), this);
  unitH->setGeometry(160, int(kTop) + 54, 24, 18);
  RowM = makeFilterNumRow(this, this, kTop + 104, QString::fromUtf8("量(&M)"), 1, 500, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowM->num->SetValueDefault(100);
  // 100 % at the middle of the track bar.
  RowM->num->SetUseCenter(true);
  // On an even scale 100 in 1..500 would sit at about 0.2 of the bar, leaving little travel for
  // the amounts below it.
  RowM->num->SetValueCenter(100);
  RowM->track->SetPosition(0.5f);
  auto* unitM = new QLabel(QStringLiteral("%"), this);
  unitM->setGeometry(160, int(kTop) + 106, 24, 18);
  resize(330, 396);
  UpdateNow = false;
}

void TFormEmboss4::ReadControls() {
  clearFltObj4(FCurParam);
  // The angle changes sign on its way into the record: 30 in the dialog is stored as -30, and
  // InitControls turns it back to 30.
  FCurParam.data0.all = Integer(roundHalfAway(-double(RowA->num->Value())));
  FCurParam.data1._float = RowH->num->Value();
  FCurParam.data2.all = Integer(roundHalfAway(RowM->num->Value()));
}

void TFormEmboss4::InitControls() {
  // The record keeps the angle negated: the dialog shows it as it was entered.
  RowA->setValue(-Single(gLastEmboss4.data0.all));
  RowH->setValue(gLastEmboss4.data1._float);
  RowM->setValue(Single(gLastEmboss4.data2.all));
  SetPreviewOn(matrixDialogState().embossPreview);
}

// The rows are asked in turn and the first that knows the sender ends the search. A sender that
// belongs to none of them gives fuNone.
Integer TFormEmboss4::ControlChange(const void* s) {
  return RowA->follow(s) || RowH->follow(s) || RowM->follow(s) ? fuDelayed : fuNone;
}

// Copies only the three fields the dialog sets; the rest of the last-used record keeps its
// contents.
void TFormEmboss4::StoreLastUsed() const {
  gLastEmboss4.data0 = FCurParam.data0;
  gLastEmboss4.data1 = FCurParam.data1;
  gLastEmboss4.data2 = FCurParam.data2;
  matrixDialogState().embossPreview = IsPreviewOn();
}

bool showEmboss4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormEmboss4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
