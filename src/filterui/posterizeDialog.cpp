/*
 * Runs the posterize dialog, whose one number is the count of levels. The value goes from the
 * last-used global to the row, from the row to the record at each reading, and back to the global
 * when the dialog is accepted.
 */
#include "filterui/posterizeDialog.h"

#include <cstring>

#include "filters/filterHelpers.h"
#include "filters/toneFilters.h"
#include "filterui/previewFilter.h"

namespace vg::filterui {

// Returns a reference, so StoreLastUsed can assign to the call itself.
bool& posterizePreviewState() {
  static bool preview = true;
  return preview;
}

TFormPosterize4::TFormPosterize4(QWidget* parent) : TRecordFilterForm(parent) {
  UpdateNow = true;
  setWindowTitle(QString::fromUtf8("ポスタリゼーション"));
  Preview->setGeometry(8, 8, 200, 222);
  RowL = makeFilterNumRow(this, this, 238, QString::fromUtf8("段階(&L)"), 2, 254, 1,
                          QStringLiteral("%1.0f"), 4, false);
  resize(330, 290);
  UpdateNow = false;
}

void TFormPosterize4::ReadControls() {
  clearFltObj2(FCurParam);
  // The number manager works in floating point, so the level is rounded to a whole number for the
  // record.
  FCurParam.data0.all = Integer(roundHalfAway(RowL->num->Value()));
}

void TFormPosterize4::InitControls() {
  RowL->setValue(Single(gLastPoster4.data0.all));
  SetPreviewOn(posterizePreviewState());
}

// Only the row's own controls ask for a delayed update.
Integer TFormPosterize4::ControlChange(const void* s) {
  return RowL->follow(s) ? fuDelayed : fuNone;
}

void TFormPosterize4::StoreLastUsed() const {
  gLastPoster4.data0 = FCurParam.data0;
  posterizePreviewState() = IsPreviewOn();
}

bool showPosterize4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen) {
  TFormPosterize4 form;
  return runFilterForm(form, AWindow, ARunner, ARecord, ALen, [&] { form.StoreLastUsed(); });
}

}  // namespace vg::filterui
