// The dialogs of the seeded render filters: plasma, clouds and rocks, colour halftone, noise and
// diffuse. A seeded dialog draws its seed from the clock when it is attached and keeps it for
// every preview until "再作成(&R)" draws another; the seed the OK button accepts is recorded.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"
#include "ui/colorCell.h"

namespace vg::filterui {

// The preview switches of the five dialogs (start-up: on).
struct SRenderDialogState {
  // Three flags for five dialogs: noise, diffuse and halftone, the forms built on
  // TFormFilterPreview. The plasma and clouds forms name no second base and have no flag here.
  bool noisePreview = true;
  bool difusePreview = true;
  bool halftonePreview = true;
};
// Returns a reference, so a switch written through it changes the state itself and not a copy.
SRenderDialogState& renderDialogState();

// The number rows are held by unique_ptr and die with the form's members, before the base class is
// destroyed. The plain widget pointers have no initialiser: they are indeterminate until the
// constructor sets them, so ReadControls and InitControls must not run earlier.
class TFormPlasma4 : public TRecordFilterForm<sFltObj4> {
 public:
  explicit TFormPlasma4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  QRadioButton* RadC;
  QRadioButton* RadG;
  std::unique_ptr<TFilterNumRow> RowC;
  QPushButton* BtnR;
  QComboBox* CmbM;
  std::unique_ptr<TFilterNumRow> RowO;
  // Zero is only the value before the first draw. As a member it outlasts a single ControlChange,
  // which lets successive previews share one seed.
  Cardinal FSeed = 0;
};

// The one form here typed on sFltObj6; the other four work on sFltObj4.
class TFormClouds4 : public TRecordFilterForm<sFltObj6> {
 public:
  explicit TFormClouds4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;
  void EnableSizeControls();

  QRadioButton* RadC;
  QRadioButton* RadR;
  std::unique_ptr<TFilterNumRow> RowC;
  std::unique_ptr<TFilterNumRow> RowS;
  ui::TPickerColorCell* FCell1;
  ui::TPickerColorCell* FCell2;
  QGroupBox* GrpSize;
  std::unique_ptr<TFilterNumRow> RowW;
  std::unique_ptr<TFilterNumRow> RowH;
  QLabel* StaticWUnit;
  QLabel* StaticHUnit;
  QCheckBox* CheckA;
  QPushButton* ButtonD;
  QPushButton* ButtonR;
  Cardinal FSeed = 0;
};

// Unlike the other four forms this one has no FSeed and no button to draw a new one.
class TFormColorHalftone4 : public TRecordFilterForm<sFltObj4, TFormFilterPreview> {
 public:
  explicit TFormColorHalftone4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowD;
  QGroupBox* GrpAngle;
  std::unique_ptr<TFilterNumRow> RowR, RowG, RowB;
};

class TFormNoise4 : public TRecordFilterForm<sFltObj4, TFormFilterPreview> {
 public:
  explicit TFormNoise4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowA;
  QCheckBox* ChkG;
  QPushButton* ButtonR;
  Cardinal FSeed = 0;
};

class TFormDifuse4 : public TRecordFilterForm<sFltObj4, TFormFilterPreview> {
 public:
  explicit TFormDifuse4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowR;
  QGroupBox* RadM;
  // A raw array without initialisers: all three entries must be set before anything indexes it.
  QRadioButton* RadMode[3];
  QButtonGroup* RadMGroup;
  QCheckBox* ChkS;
  QPushButton* ButtonR;
  Cardinal FSeed = 0;
};

// ARecord is untyped, so the compiler cannot catch a wrong record. The caller has to pair each
// function with its form's record type: sFltObj6 for clouds, sFltObj4 for the rest.
bool showPlasma4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showClouds4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showColorHalftone4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                              Integer ALen);
bool showNoise4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showDifuse4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);

}  // namespace vg::filterui
