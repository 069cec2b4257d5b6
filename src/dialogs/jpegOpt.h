// The export options of JPEG (quality level and quality with a slider that gives the upper
// qualities most of its travel, smoothing, greyscale, progressive) and of PNG (with alpha or
// 24 bit). Both start from the profile and write the choice back to it on OK.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "drawwindow/documentFiles.h"
#include "profile/appProfile.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::dialogs {

// The profile's quality of a level (0 very high, 1 high, 2 standard, 3 low).
Integer GetLevelQuality(const CAppProfile& AProfile, Integer ALevel);
// The level nearest to a quality, a quality halfway going to the better level.
Integer GetQualityLevel(const CAppProfile& AProfile, Single AQuality);
// The slider's position for the quality model's position and back: p = 5x / (13 − 8x).
Single QualitySliderIn(Single AModelPosition);
Single QualitySliderOut(Single ASliderPosition);

class TFormJpegOption final : public ui::TDialogBaseForm {
 public:
  explicit TFormJpegOption(CAppProfile& AProfile, QWidget* parent = nullptr);
  const TJpegSaveOption& CurValue() const { return FCurValue; }

  ui::TGraphicTrackbar* TrackQ;
  ui::TNumEdit* EditQ;
  ui::TGraphicTrackbar* TrackS;
  ui::TNumEdit* EditS;
  QCheckBox* ChkG;
  QCheckBox* ChkP;
  QComboBox* CmbC;
  ui::TNumMngr NumQ, NumS;

 private:
  void ValueChange(const void* ASender);
  void UpdateCurValue();
  void OKClick();

  CAppProfile& FProfile;
  bool FUpdateNow = false;
  TJpegSaveOption FCurValue;
};

class TFormPngOption final : public ui::TDialogBaseForm {
 public:
  explicit TFormPngOption(CAppProfile& AProfile, QWidget* parent = nullptr);
  QRadioButton* Bpp32Button;
  QRadioButton* Bpp24Button;
  bool Transparent() const { return FTransparent; }

 private:
  CAppProfile& FProfile;
  bool FTransparent = false;
};

bool ShowJpegOptionDialog(TJpegSaveOption& AValue, CAppProfile& AProfile);
bool ShowPngOptionDialog(bool& ATransparent, CAppProfile& AProfile);

}  // namespace vg::dialogs
