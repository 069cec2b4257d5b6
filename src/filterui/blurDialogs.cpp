/*
 * Keeps one number row in step with a filter record for each of three filters. InitControls fills
 * the row and the preview switch, ControlChange answers fuDelayed when the row follows the sender,
 * ReadControls clears FCurParam and writes the value into data0, and StoreLastUsed copies it to
 * the filter's last-used record. The show functions build the form on the stack and leave the run
 * to runFilterForm, handing it StoreLastUsed as a callback. One static state holds the preview
 * switches between openings.
 */
#include "filterui/blurDialogs.h"

#include "filters/blurFilters.h"
#include "filters/filterCore.h"
#include "filters/filterHelpers.h"
#include "filterui/previewFilter.h"
#include "layers/layerData.h"

namespace vg::filterui {

namespace {

// The preview frame on the left, one number row below it.
constexpr Integer kRowTop = 238;

void layoutOneRow(TFormFilterPreview& AForm) {
  AForm.Preview->setGeometry(8, 8, 200, 222);
  AForm.resize(330, 290);
}

}  // namespace

SBlurDialogState& blurDialogState() {
  // Built on the first call and kept until the program ends, so a switch stored by one form is
  // there when the next one opens.
  static SBlurDialogState state;
  return state;
}

// ---- Custom sharpen ----

TFormSharpenCustom4::TFormSharpenCustom4(QWidget* parent) : TRecordFilterForm(parent) {
  // UpdateNow stays true while the row is built and given its value, and falls only as the last
  // step.
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("シャープ(カスタム)"));
  RowA = makeFilterNumRow(this, this, kRowTop, QString::fromUtf8("量(&A)"), 0, 1, 0.01f,
                          QStringLiteral("%.6g"), 8, false);
  RowA->num->SetValueDefault(0.3f);
  RowA->setValue(0.3f);
  layoutOneRow(*this);
  UpdateNow = false;
}

void TFormSharpenCustom4::ReadControls() {
  clearFltObj2(FCurParam);
  // The amount is stored as a float in the cell, so readers of data0 must take _float and not the
  // bytes or the integer.
  FCurParam.data0._float = RowA->num->Value();
}

void TFormSharpenCustom4::InitControls() {
  // The amount always opens at its default; repeat-last uses the last OK's.
  RowA->setValue(0.3f);
  SetPreviewOn(blurDialogState().sharpenPreview);
}

Integer TFormSharpenCustom4::ControlChange(const void* s) {
  return RowA->follow(s) ? fuDelayed : fuNone;
}

void TFormSharpenCustom4::StoreLastUsed() const {
  gLastSharpCustom4.data0 = FCurParam.data0;
  blurDialogState().sharpenPreview = IsPreviewOn();
}

bool showSharpenCustom4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                              Integer ALen) {
  TFormSharpenCustom4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Gaussian blur ----

TFormGaussianBlur4::TFormGaussianBlur4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("ぼかし(ガウス)"));
  RowA = makeFilterNumRow(this, this, kRowTop, QString::fromUtf8("量(&A)"), 0.1f, 10, 0.1f,
                          QStringLiteral("%.4g"), 6, false);
  RowA->num->SetValueDefault(1);
  layoutOneRow(*this);
  UpdateNow = false;
}

void TFormGaussianBlur4::ReadControls() {
  clearFltObj2(FCurParam);
  FCurParam.data0._float = RowA->num->Value();
}

void TFormGaussianBlur4::InitControls() {
  // The radius comes from the last-used record itself, so no copy of it is needed in
  // blurDialogState().
  RowA->setValue(gLastGauss.data0._float);
  SetPreviewOn(blurDialogState().gaussPreview);
}

Integer TFormGaussianBlur4::ControlChange(const void* s) {
  return RowA->follow(s) ? fuDelayed : fuNone;
}

void TFormGaussianBlur4::StoreLastUsed() const {
  gLastGauss.data0 = FCurParam.data0;
  blurDialogState().gaussPreview = IsPreviewOn();
}

bool showGaussianBlur4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                             Integer ALen) {
  TFormGaussianBlur4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

// ---- Median ----

TFormMedian4::TFormMedian4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("明るさの中間値"));
  RowL = makeFilterNumRow(this, this, kRowTop, QString::fromUtf8("半径(&R)"), 1, 100, 1,
                          QStringLiteral("%1.0f"), 4, false);
  RowL->num->SetValueDefault(1);
  auto* unit = new QLabel(QStringLiteral("px"), this);
  unit->setGeometry(160, int(kRowTop) + 2, 30, 18);
  layoutOneRow(*this);
  UpdateNow = false;
}

void TFormMedian4::ReadControls() {
  clearFltObj2(FCurParam);
  // Adding 0.5 before truncating rounds a positive radius to the nearest whole number: 2.5 becomes
  // 3.0 and is stored as 3, while 2.4 becomes 2.9 and is stored as 2. The row's range of 1 to 100
  // keeps the result inside a byte.
  FCurParam.data0.b0 = Byte(truncToInt(double(RowL->num->Value()) + 0.5));
  // The second byte has no control: it follows the layer's mask protection at each read, and is 0
  // without a filter manager or a layer.
  const CLayerData* layer = FltMngr != nullptr ? FltMngr->LayerData() : nullptr;
  FCurParam.data0.b1 = layer != nullptr && layer->MaskProtected() ? 1 : 0;
}

void TFormMedian4::InitControls() {
  RowL->setValue(Single(gLastMedian4.data0.b0));
  SetPreviewOn(blurDialogState().medianPreview);
}

Integer TFormMedian4::ControlChange(const void* s) { return RowL->follow(s) ? fuDelayed : fuNone; }

void TFormMedian4::StoreLastUsed() const {
  // Only the radius byte is kept; the protection byte depends on the layer and is read afresh by
  // ReadControls.
  gLastMedian4.data0.b0 = FCurParam.data0.b0;
  blurDialogState().medianPreview = IsPreviewOn();
}

bool showMedian4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormMedian4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
