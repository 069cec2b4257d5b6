// The dialogs of the motion blur (angle on a dial, distance) and the zoom blur (centre on a
// position pad and in two number edits, amount), each with the small preview frame.
#pragma once

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::filterui {

class TTrackArea;

// An angle row: the number wraps into -180..180 and the track bar is a clockwise dial.
std::unique_ptr<TFilterNumRow> makeAngleRow(TFormFilter* AForm, Integer y, const QString& AText);

class TFormMotionBlur4 : public TRecordFilterForm<sFltObj2, TFormFilterPreview> {
 public:
  explicit TFormMotionBlur4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowA, RowM;
};

class TFormRadialBlur4 : public TRecordFilterForm<sFltObj2, TFormFilterPreview> {
 public:
  explicit TFormRadialBlur4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  TTrackArea* TrackLT;
  std::unique_ptr<ui::TNumMngr> NumL, NumT;
  ui::TNumEdit* EditL;
  ui::TNumEdit* EditT;
  std::unique_ptr<TFilterNumRow> RowA;
  // The layer's lock noted when the dialog opened.
  bool FLock = false;

 private:
  bool FSyncing = false;
};

bool showMotionBlur4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showRadialBlur4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);

// The dialogs' last preview switches (start-up: off).
struct SMotionDialogState {
  bool motionPreview = false;
  bool radialPreview = false;
};
SMotionDialogState& motionDialogState();

}  // namespace vg::filterui
