// The levels dialog: the channel list, the input black, mid-tone and white and the output black
// and white of the shown channel with their marker bars, the layer's histogram, the linear
// switch, reset and automatic. It opens at the neutral record; the linear switch keeps its last
// value.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"
#include "filterui/histogram.h"
#include "filterui/levelsTrackbar.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"

namespace vg::filterui {

class TFormLevels4 : public TRecordFilterForm<sFltObj6> {
 public:
  explicit TFormLevels4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  void ResetToDefaults();
  void CmbCChange();
  void EditIExit(const QWidget* ASender);
  // Byte i of the current record.
  Byte CurByte(Integer i) const { return reinterpret_cast<const Byte*>(&FCurParam)[i]; }

  QGroupBox* GroupBoxC;
  QLabel *LabelI, *LabelO, *LabelC;
  QComboBox* CmbC;
  ui::TNumEdit *EditIMin, *EditIMid, *EditIMax, *EditOMin, *EditOMax;
  ui::TNumMngr NumIMin, NumIMid, NumIMax, NumOMin, NumOMax;
  QCheckBox* ChkL;
  QPushButton *ButtonD, *ButtonA;
  TLevelsTrackbar *TrackI, *TrackO;
  QWidget* _HistogramI;
  CHistogram* HistogramI;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Byte* curBytes() { return reinterpret_cast<Byte*>(&FCurParam); }
  void barsFollow();
};

bool showLevels4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
struct SLevelsDialogState {
  bool preview = true;
};
SLevelsDialogState& levelsDialogState();

// The two-tone threshold dialog over the layer's histogram.
class TFormThreshold4 : public TRecordFilterForm<sFltObj2> {
 public:
  explicit TFormThreshold4(QWidget* parent = nullptr);
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  void StoreLastUsed() const;

  QLabel* labelT;
  ui::TNumEdit* EditT;
  ui::TNumMngr NumT;
  ui::TGraphicTrackbar* TrackT;
  QPushButton *ButtonD, *ButtonA;
  QWidget* _HistogramY;
  CHistogram* HistogramY;
};

bool showThreshold4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord, Integer ALen);
bool& thresholdPreviewState();

// The histogram counted over the runner's layer inside its selection.
bool setHistogramFromRunner(CHistogram& AHistogram, const CFlt4Core& ARunner);

}  // namespace vg::filterui
