/*
 * Connects a filter dialog's controls to a live preview in the target window and runs the dialog
 * modally. runFilterForm attaches the form, shows it, takes the preview back and copies the record
 * out only on OK. In between, ValueChange reads the controls and either previews at once or starts
 * a timer that waits until the changes pause. UpdateNow blocks changes that the form's own code
 * makes, and a table indexed by filter id leads from a filter row to its dialog.
 */
#include "filterui/filterForm.h"

#include <QResizeEvent>

#include <array>
#include <cstring>

#include "filters/filterCore.h"
#include "filters/filterWindow.h"
#include "filterui/previewFilter.h"

namespace vg::filterui {

// ---- TFormFilter ----

TFormFilter::TFormFilter(QWidget* parent)
    : ui::TDialogBaseForm(parent), TimerUpdate(100, [this] { TimerUpdateTimer(); }) {
  CheckBoxPreview = new QCheckBox(QString::fromUtf8("プレビュー(&P)"), this);
  CheckBoxPreview->setGeometry(width() - 104, 72, 96, 20);
  connect(CheckBoxPreview, &QCheckBox::toggled, this, [this] { CheckBoxPreviewClick(); });
  LastTime = ui::timeGetTime();
  UpdateNow = false;
}

TFormFilter::~TFormFilter() {
  // The timer is stopped first, as its callback reaches virtual methods and the runner, which must
  // not be used once destruction has begun.
  TimerUpdate.SetEnabled(false);
  FltMngr = nullptr;
}

void TFormFilter::placeButtons(Integer AClientWidth) {
  ButtonOK->move(int(AClientWidth) - 104, 8);
  ButtonCancel->move(int(AClientWidth) - 104, 40);
  CheckBoxPreview->move(int(AClientWidth) - 104, 72);
}

void TFormFilter::showEvent(QShowEvent* event) {
  ui::TDialogBaseForm::showEvent(event);
  // Placed again at each show because a derived constructor may resize the form after the base
  // constructor; a width of 340 puts the controls at x 236.
  placeButtons(width());
  FormShow();
}

bool TFormFilter::IsParamChanged() { return IsPreviewOn() != PrePreview; }

bool TFormFilter::Attach(IFilterWindow* AWindow, CFlt4Core* ARunner) {
  if (ARunner == nullptr || !ARunner->CheckParams()) return false;
  TargetWindow = AWindow;
  FltMngr = ARunner;
  const bool was = UpdateNow;
  UpdateNow = true;
  InitControls();
  ReadControls();
  UpdateNow = was;
  return true;
}

void TFormFilter::redrawTarget() {
  if (TargetWindow != nullptr) TargetWindow->filterRedrawView();
}

void TFormFilter::FormShow() {
  CanUpdateAll(true);
  redrawTarget();
}

bool TFormFilter::RunPreview() {
  return Attached() && FltMngr->Updates(GetCurParam(), GetParamSize());
}

bool TFormFilter::RevertPreview() { return Attached() && FltMngr->Revert(true); }

bool TFormFilter::CanUpdateAll(bool AForce) {
  if (!AForce && !IsParamChanged()) return false;
  SetPreParam(GetCurParam());
  return IsPreviewOn() && RunPreview();
}

void TFormFilter::CheckBoxPreviewClick() {
  // Recorded before the UpdateNow test, so that a box set by InitControls is not later taken for a
  // change.
  PrePreview = IsPreviewOn();
  if (UpdateNow) return;
  if (IsPreviewOn())
    RunPreview();
  else
    RevertPreview();
  redrawTarget();
}

void TFormFilter::ValueChange(const void* ASender) {
  if (UpdateNow) return;
  UpdateNow = true;
  const Integer mode = ControlChange(ASender);
  ReadControls();
  LastTime = ui::timeGetTime();
  TimerUpdate.SetEnabled(mode == fuDelayed);
  UpdateNow = false;
  if (mode == fuNow && CanUpdateAll(false)) redrawTarget();
}

void TFormFilter::TimerUpdateTimer() {
  // ValueChange moves LastTime: with the last change at 1000 ms and an interval of 100, a tick at
  // 1060 does nothing and one at 1100 updates.
  if (ui::timeGetTime() - LastTime < TimerUpdate.Interval()) return;
  TimerUpdate.SetEnabled(false);
  if (CanUpdateAll(false)) redrawTarget();
}

// ---- TFormFilterPreview ----

TFormFilterPreview::TFormFilterPreview(QWidget* parent) : TFormFilter(parent) {
  Preview = new TPreviewFilter(this);
}

bool TFormFilterPreview::Attach(IFilterWindow* AWindow, CFlt4Core* ARunner) {
  if (!TFormFilter::Attach(AWindow, ARunner)) return false;
  if (!Preview->Attach(AWindow, ARunner, GetCurParam(), GetParamSize())) return false;
  Preview->DrawViewTC();
  return true;
}

bool TFormFilterPreview::CanUpdateAll(bool AForce) {
  if (!AForce && !IsParamChanged()) return false;
  SetPreParam(GetCurParam());
  // Drawn whether or not the preview switch is on; the switch governs only the preview in the
  // target window.
  Preview->DrawViewTC();
  return IsPreviewOn() && RunPreview();
}

// ---- Running ----

namespace {

FilterDialogShow& dialogShow() {
  static FilterDialogShow show;
  return show;
}

std::array<FilterFormRunner, fiCount>& formRunners() {
  static std::array<FilterFormRunner, fiCount> runners{};
  return runners;
}

bool runRowDialog(const SFilterRow& ARow, IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                  Integer ALen) {
  const FilterFormRunner run = formRunners()[ARow.id];
  return run != nullptr && run(AWindow, ARunner, ARecord, ALen);
}

}  // namespace

FilterDialogShow setFilterDialogShow(FilterDialogShow AShow) {
  FilterDialogShow old = std::move(dialogShow());
  dialogShow() = std::move(AShow);
  return old;
}

bool runFilterForm(TFormFilter& AForm, IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                   Integer ALen, const std::function<void()>& AOnOK) {
  // The lengths must match because ALen bytes are copied out of the form's record after OK.
  if (ALen != AForm.GetParamSize() || !AForm.Attach(&AWindow, &ARunner)) return false;
  int result = QDialog::Rejected;
  try {
    result = dialogShow() ? dialogShow()(AForm) : AForm.exec();
  } catch (...) {
    ARunner.Revert(true);
    throw;
  }
  // Needed after OK as well: the preview is undone either way, and the caller gets its result only
  // through the record.
  ARunner.Revert(true);
  if (result != QDialog::Accepted) return false;
  std::memcpy(ARecord, AForm.GetCurParam(), std::size_t(ALen));
  if (AOnOK) AOnOK();
  return true;
}

void registerFilterDialog(eFilterId AId, FilterFormRunner ARunner) {
  // An id at or past fiCount is ignored, as it would index beyond the array.
  if (AId < fiCount) formRunners()[AId] = ARunner;
}

void installFilterDialogRunner() { setFilterDialogRunner(&runRowDialog); }

}  // namespace vg::filterui
