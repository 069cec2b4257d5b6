// The canvas size dialog: a new width and height, typed in pixels or in percent, inches,
// centimetres or millimetres, absolute or relative to the current size, and the anchor cell
// that says where the old picture stays. A size is kept with the unit it was typed in and
// turned into pixels once, at the end.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <array>

#include "core/xUnit.h"
#include "drawwindow/documentDialogs.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"

namespace vg::dialogs {

// The nine anchor cells, picked with the left button.
class TSizePositionControl final : public QWidget {
 public:
  explicit TSizePositionControl(QWidget* parent = nullptr);
  TImageSizePosition Position() const { return FPosition; }
  void SetPosition(TImageSizePosition value);
  // The cell rectangles for the control's size, index = row × 3 + column.
  std::array<TRect, 9> PositionRects() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TImageSizePosition FPosition = ispCenterMiddle;
};

class TFormImageSize final : public ui::TDialogBaseForm {
 public:
  explicit TFormImageSize(QWidget* parent = nullptr);
  void InitValues(Integer AWidth, Integer AHeight, Integer ADPI);
  Integer GetNewWidth() const;
  Integer GetNewHeight() const;
  TImageSizePosition GetAnchor() const { return FPosition->Position(); }

  // The requested size with its unit, as stored.
  Single RequestWidth() const { return FWidth; }
  TUnitType RequestWidthUnit() const { return FWidthUnit; }

  QLabel* LblSize;
  QGroupBox* GrpImage;
  ui::TNumEdit* EdtWidth;
  ui::TNumEdit* EdtHeight;
  QComboBox* CmbWidth;
  QComboBox* CmbHeight;
  QGroupBox* GrpPixel;
  ui::TNumEdit* EdtPixelW;
  ui::TNumEdit* EdtPixelH;
  QCheckBox* ChkRelation;
  TSizePositionControl* FPosition;
  ui::TNumMngr NumWidth, NumHeight, NumPixelW, NumPixelH;

 private:
  void ParamChange(const void* ASender);
  Single shownSide(Single AValue, TUnitType AUnit, Integer AInit, TUnitType AShown) const;

  bool FParamChanging = false;
  Integer FInitW = 8, FInitH = 8;
  Single FWidth = 8, FHeight = 8;
  TUnitType FWidthUnit = utpixel, FHeightUnit = utpixel;
  Integer FDPI = 72;
};

// True when OK was pressed and the new width or height differs from the record's; then the
// record takes both and the anchor.
bool ShowImageSizeDialog(TImageSizeValue& AValue, Integer ADPI);

}  // namespace vg::dialogs
