// The base of every filter dialog. TFormFilter binds the dialog to a drawing window and a
// filter runner and turns control changes into previews on the canvas: at once, or once 100 ms
// after the last of a run of changes (track bars); the preview switch runs or takes back the
// canvas preview. TFormFilterPreview adds the small preview frame that filters the visible
// excerpt only. A dialog fills the parameter slots; the runner of the filter commands shows the
// dialog of a row (installFilterDialogs).
#pragma once

#include <QCheckBox>

#include <cstring>
#include <functional>

#include "base/types.h"
#include "filters/filterTable.h"
#include "ui/baseForms.h"
#include "ui/uiClock.h"

namespace vg {
class IFilterWindow;
class CFlt4Core;
}  // namespace vg

namespace vg::filterui {

class TPreviewFilter;

// The update a control change asks for.
enum eFilterUpdate : Integer { fuNone = 0, fuNow = 1, fuDelayed = 2 };

class TFormFilter : public ui::TDialogBaseForm {
 public:
  explicit TFormFilter(QWidget* parent = nullptr);
  ~TFormFilter() override;

  // ---- The dialog's slots ----
  // The record the controls describe now, the one last previewed, and its byte size.
  virtual void* GetCurParam() = 0;
  virtual void* GetPreParam() = 0;
  virtual Integer GetParamSize() const = 0;
  virtual void SetPreParam(const void* ARecord) = 0;
  // The record cleared and filled from the controls.
  virtual void ReadControls() = 0;
  // The controls for a new run (values and preview switch as each dialog keeps them).
  virtual void InitControls() = 0;
  // Keeps paired controls in step; answers the update the change asks for (fuNone also for a
  // sender the dialog does not know).
  virtual Integer ControlChange(const void* ASender) = 0;
  // The preview switch differs from the last preview's; dialogs add their record's test.
  virtual bool IsParamChanged();
  // False when the runner is not usable; otherwise binds window and runner and sets the
  // controls (InitControls, ReadControls).
  virtual bool Attach(IFilterWindow* AWindow, CFlt4Core* ARunner);
  // Previews on the canvas when forced or the parameters changed, and the switch is on.
  virtual bool CanUpdateAll(bool AForce);

  bool Attached() const { return FltMngr != nullptr; }
  void* CurParam() { return GetCurParam(); }
  Integer ParamSize() const { return GetParamSize(); }

  // The first preview when the dialog shows.
  void FormShow();
  bool RunPreview();
  bool RevertPreview();
  bool IsPreviewOn() const { return CheckBoxPreview->isChecked(); }
  void SetPreviewOn(bool AOn) { CheckBoxPreview->setChecked(AOn); }
  void CheckBoxPreviewClick();
  // The change handler of every parameter control.
  void ValueChange(const void* ASender);
  void TimerUpdateTimer();

  QCheckBox* CheckBoxPreview;
  ui::TUiTimer TimerUpdate;
  IFilterWindow* TargetWindow = nullptr;
  CFlt4Core* FltMngr = nullptr;
  bool PrePreview = false;
  bool UpdateNow = false;
  Cardinal LastTime = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  // The target window's view redrawn and repainted.
  void redrawTarget();
  // Places OK, Cancel and the preview switch at the right of a client width.
  void placeButtons(Integer AClientWidth);
};

class TFormFilterPreview : public TFormFilter {
 public:
  explicit TFormFilterPreview(QWidget* parent = nullptr);
  bool Attach(IFilterWindow* AWindow, CFlt4Core* ARunner) override;
  bool CanUpdateAll(bool AForce) override;

  TPreviewFilter* Preview;
};

// A dialog over a fixed-size record: the record the controls describe and the one last
// previewed, compared byte for byte.
template <class Record, class Base = TFormFilter>
class TRecordFilterForm : public Base {
 public:
  using Base::Base;
  void* GetCurParam() override { return &FCurParam; }
  void* GetPreParam() override { return &FPreParam; }
  Integer GetParamSize() const override { return Integer(sizeof(Record)); }
  void SetPreParam(const void* ARecord) override {
    std::memcpy(static_cast<void*>(&FPreParam), ARecord, sizeof(Record));
  }
  bool IsParamChanged() override {
    return Base::IsParamChanged() || std::memcmp(&FCurParam, &FPreParam, sizeof(Record)) != 0;
  }

  Record FCurParam{};
  Record FPreParam{};
};

// ---- Running a dialog ----

// How a dialog is shown modally: QDialog::exec by default; tests install a stand-in that
// drives the shown form and answers its result (QDialog::Accepted for OK).
using FilterDialogShow = std::function<int(TFormFilter& AForm)>;
FilterDialogShow setFilterDialogShow(FilterDialogShow AShow);
// Attaches the form (false ends with false), shows it, takes the canvas preview back whatever
// the answer, and on OK copies its record into ARecord (ALen bytes) and lets the dialog keep
// its last-used values (AOnOK); true only for OK.
bool runFilterForm(TFormFilter& AForm, IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                   Integer ALen, const std::function<void()>& AOnOK);

// A dialog of a row: shows it over the window and answers as runFilterForm.
using FilterFormRunner = bool (*)(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                                  Integer ALen);
// The dialog of each row with one (rows without answer false).
void registerFilterDialog(eFilterId AId, FilterFormRunner ARunner);
// Installs the filter commands' dialog runner (the dialogs registered so far and later).
void installFilterDialogRunner();
// Registers every filter dialog of this library and installs the runner.
void installFilterDialogs();

}  // namespace vg::filterui
