// The option pane's frame during an event playback: the replayed colours and brush setting,
// read-only, with the playback progress bar and the play, step and stop buttons. The frame
// reports nothing itself; the palette wires the buttons and the progress bar.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "brush/paintParam.h"
#include "core/modedef.h"

namespace vg {

namespace ui {
class TTwinColorCell;
class TkXGlyphButton;
class TGraphicProgressBar;
class TPressureGamma;
class TAirMapControl;
}  // namespace ui
class TFrameOptBrushImage;

// The hint of the replayed brush's button: the tool name with its engine generation for the
// older modes, the name alone for the version-4 effect and version-5 modes, empty for the
// current ones.
QString playBrushHint(TPaintMode pm);

class TFrameOptEvent final : public QWidget {
 public:
  explicit TFrameOptEvent(QWidget* parent);

  // The replayed colours (0xRRGGBB) into the colour cell.
  void setPlayColor(Cardinal AForeground, Cardinal ABackground);
  // Which values the replayed brush has: the rows, check boxes and controls shown.
  void initView(const TPaintParam& playParam);
  // The replayed brush's values; nothing when called again from inside itself.
  void updateParam(TPaintParam& param);
  // Play and step work only on current streams.
  void setEventType(eEventType et);

  ui::TTwinColorCell* FColorCell;
  TFrameOptBrushImage* FrameOptBrushImage;
  ui::TkXGlyphButton* FBtnPlayBrush;
  QGroupBox* GroupBrush;
  QLabel *lblMaxRadius, *lblMaxRadiusValue, *lblMaxRadiusUnit;
  QLabel *lblMinRadius, *lblMinRadiusValue, *lblMinRadiusUnit;
  QLabel *lblDens, *lblDensValue, *lblDensUnit;
  QLabel *lblBrushSpace, *lblBrushSpaceValue, *lblBrushSpaceUnit;
  QLabel *lblExtend, *lblExtendValue;
  QLabel *lblBlur, *lblBlurValue;
  QLabel *lblEffect, *lblEffectValue;
  QLabel *lblBlurStrength, *lblBlurStrengthValue;
  QLabel *lblExposure, *lblExposureValue;
  QGroupBox* GroupStroke;
  QCheckBox *chkAntiAlias, *chkGradation, *chkTone;
  QGroupBox* GroupPressure;
  ui::TPressureGamma* FPrsGamma;
  QCheckBox *chkDens, *chkSize;
  QGroupBox* GroupAirMap;
  ui::TAirMapControl* FAirMapControl;
  QLabel *lblFlatValue, *lblAddValue;
  ui::TGraphicProgressBar* FPlayProgress;
  ui::TkXGlyphButton *FBtnPlay, *FBtnStep, *FBtnStop;
  bool FValueUpdate = false;

 private:
  bool FUpdateParam = false;
};

}  // namespace vg
