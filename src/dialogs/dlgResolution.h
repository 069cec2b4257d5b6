// The resolution dialog: a new resolution and a new pixel size to which the picture is
// resampled. Sides typed in a physical unit are converted at the resolution being edited, so
// a resolution change resizes them in pixels; sides in percent or pixels keep their pixels.
// "Keep the aspect" links the two sides from the next change on.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "core/xUnit.h"
#include "drawwindow/documentDialogs.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"

namespace vg::dialogs {

class TFormResolution final : public ui::TDialogBaseForm {
 public:
  explicit TFormResolution(QWidget* parent = nullptr);
  void InitValues(Integer AWidth, Integer AHeight, Integer AResolution);
  Integer GetNewWidth() const;
  Integer GetNewHeight() const;
  Integer GetNewResolution() const;

  QLabel* LblSize;
  QGroupBox* GrpImage;
  ui::TNumEdit* EdtResolution;
  ui::TNumEdit* EdtWidth;
  ui::TNumEdit* EdtHeight;
  QComboBox* CmbWidth;
  QComboBox* CmbHeight;
  QCheckBox* ChkConstraint;
  QGroupBox* GrpPixel;
  ui::TNumEdit* EdtPixelW;
  ui::TNumEdit* EdtPixelH;
  ui::TNumMngr NumResolution, NumWidth, NumHeight, NumPixelW, NumPixelH;

 private:
  void ParamChange(const void* ASender);

  bool FParamChanging = false;
  Integer FInitW = 8, FInitH = 8;
  Single FWidth = 8, FHeight = 8;
  TUnitType FWidthUnit = utpixel, FHeightUnit = utpixel;
};

// True when OK was pressed and the width, height or resolution differs from the record's;
// then the record takes all three.
bool ShowResolutionDialog(TResolutionValue& AValue);

}  // namespace vg::dialogs
