// The dialogs of the geometric and cell filters: polar coordinates (a mode group), twirl (an
// angle), wave (counts, strengths and a phase dial), tiles (shape, width, two or three colour
// cells with their opacities) and mosaic (a cell size), each previewing on the canvas and
// keeping its values of the last OK.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/filterNumRow.h"

namespace vg::ui {
class TPickerColorCell;
}

namespace vg::filterui {

class TFormPolarCoordinates4 : public TRecordFilterForm<sFltObj2> {
 public:
  explicit TFormPolarCoordinates4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  QGroupBox* RadM;
  QButtonGroup* RadMGroup;
  QRadioButton* RadRect;
  QRadioButton* RadPolar;
};

class TFormTwirl4 : public TRecordFilterForm<sFltObj2> {
 public:
  explicit TFormTwirl4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowA;
};

class TFormWave4 : public TRecordFilterForm<sFltObj2> {
 public:
  explicit TFormWave4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowV, RowE, RowH, RowO, RowA;
};

class TFormTiles4 : public TRecordFilterForm<sFltObj4> {
 public:
  explicit TFormTiles4(QWidget* parent = nullptr);
  ~TFormTiles4() override;
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;
  // The third colour's controls follow Chk3.
  void EnableThird();

  QRadioButton* RadS;
  QRadioButton* RadT;
  QCheckBox* Chk3;
  std::unique_ptr<TFilterNumRow> RowW, RowO1, RowO2, RowO3;
  ui::TPickerColorCell* Color1;
  ui::TPickerColorCell* Color2;
  ui::TPickerColorCell* Color3;
};

class TFormMosaic4 : public TRecordFilterForm<sFltObj2> {
 public:
  explicit TFormMosaic4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  std::unique_ptr<TFilterNumRow> RowL;
};

bool showPolarCoordinates4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                                 Integer ALen);
bool showTwirl4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showWave4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showTiles4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool showMosaic4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);

// The dialogs' last preview switches (start-up: on).
struct SGeometricDialogState {
  bool polarPreview = true;
  bool twirlPreview = true;
  bool wavePreview = true;
  bool tilesPreview = true;
  bool mosaicPreview = true;
};
SGeometricDialogState& geometricDialogState();

}  // namespace vg::filterui
