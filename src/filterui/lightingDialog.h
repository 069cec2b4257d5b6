// The lighting dialog: the light's kind, place, heading, tilt, cone, height, range, intensity
// and colour, the ambient colour and lightness, set in fields or dragged in the top and side
// views. It always opens with a point light at the centre; OK keeps the values the repeat
// command uses.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"
#include "filterui/lightControls.h"

namespace vg::ui {
class TPickerColorCell;
}

namespace vg::filterui {

class TFormLighting4 : public TFormFilter {
 public:
  explicit TFormLighting4(QWidget* parent = nullptr);
  ~TFormLighting4() override;

  void* GetCurParam() override { return &FCurParam; }
  void* GetPreParam() override { return &FPreParam; }
  Integer GetParamSize() const override { return kFltLenComplex; }
  void SetPreParam(const void* ARecord) override;
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  bool IsParamChanged() override;
  bool Attach(IFilterWindow* AWindow, CFlt4Core* ARunner) override;

  void ApplyKindDefaults(TLightKind AKind, bool AUpdate);
  // The values of this OK for the repeat command.
  void StoreLastUsed() const;

  sFltObjComplex FCurParam{};
  sFltObjComplex FPreParam{};
  SFltLight FCurData{};
  SFltLight FPreData{};
  TLightPreview* FPreview;
  TLightControl* FLight;
  ui::TPickerColorCell* FCell1;
  ui::TPickerColorCell* FCell2;
  QComboBox* CmbK;
  std::unique_ptr<TFilterNumRow> RowX, RowY, RowH, RowP, RowF, RowD, RowR, RowI, RowL;
  QPushButton* ButtonD;
};

// The dialog over the window; on OK the header and its light (ALen: a whole header) point at the
// accepted light, which the repeat command keeps.
bool showLighting4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);

}  // namespace vg::filterui
