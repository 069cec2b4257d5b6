// The print preview dialog: the current printer's paper with the document laid on it; the
// printed size (typed, as a scale, or fitted to the printable area), the position (typed,
// dragged in the preview, or centred) and a tiling of up to 25 x 25 copies, exchanged with the
// drawing window as a TPrintValue. Lengths inside are printer dots.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "core/xUnit.h"
#include "dialogs/printFormLayout.h"
#include "drawwindow/printDialog.h"
#include "platform/qt/printer.h"
#include "ui/baseForms.h"
#include "ui/memoryGraphic.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"

namespace vg::dialogs {

class TFormPrint;

// The preview box: painted and pressed through the form.
class TPrintPreviewBox final : public QWidget {
 public:
  TPrintPreviewBox(TFormPrint& AForm, QWidget* AParent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TFormPrint& FForm;
};

class TFormPrint final : public ui::TDialogBaseForm {
 public:
  explicit TFormPrint(QWidget* AOwner = nullptr);

  bool SetPrintValue(const TPrintValue& AValue, sSize AImageSize, Integer APPI);
  bool GetPrintValue(TPrintValue& AValue) const;
  bool UpdatePrinter();
  bool UpdateImageInfo();
  void UpdatePrinterInfo();
  Single GetScale(bool ALogical) const;
  void AutoFitSize(bool ARedraw);
  void CenterPosition(bool ARedraw);
  void UpdateScaleRange();
  void SetupPositionNum(ui::TNumMngr& ANum, Single AOffset, Single AResolution, TUnitType AUnit);
  void SetupSizeNum(ui::TNumMngr& ANum, Single ASize, Single ARatio, Single AResolution,
                    TUnitType AUnit);
  void DrawPaper();
  void UpdatePreview();
  void setOnDrawWork(TFormPrintDrawEvent AEvent) { FOnDrawWork = std::move(AEvent); }

  // Handlers.
  void ChkInfoClick();
  void ChkRepeatClick();
  void ChkAutoSizeClick();
  void ChkCenterClick();
  void CmbInfoChange(QComboBox* ASender);
  void CmbPositionChange(QComboBox* ASender);
  void NumPositionChange(ui::TNumMngr* ASender);
  void NumSizeChange(ui::TNumMngr* ASender);
  void NumRepeatChange();
  void BtnSetupClick();
  void BoxPreviewPaint(QPainter& APainter);
  void BoxPreviewMouseDown(Qt::MouseButton AButton, TPoint APoint);
  void BoxPreviewMouseMove(TPoint APoint);
  void BoxPreviewMouseUp(Qt::MouseButton AButton, TPoint APoint);

  // What the dialog holds (read by tests).
  TPointSingle printOffset() const { return FPrintOffset; }
  TPointSingle printSize() const { return FPrintSize; }
  const TRect& workRect() const { return FWorkRect; }
  const TRect& innerRect() const { return FInnerRect; }
  TPrintPreviewPart dragPart() const { return FDragPart; }
  const platform::TPrinterInfo& printerInfo() const { return FPrinterInfo; }
  TRangeSingle scaleRange() const { return FScaleRange; }
  TRangeSingle physicalRange() const { return FPhysicalRange; }
  ui::TMemoryGraphic& image() { return FImage; }
  ui::TMemoryGraphic& work() { return FWork; }

  TPrintPreviewBox* BoxPreview;
  QPushButton* BtnEnd;
  QCheckBox* ChkAutoSize;
  QFrame* GrpSize;
  QLabel *StaticX, *StaticY, *StaticW, *StaticH, *StaticScale;
  ui::TNumEdit *EdtX, *EdtY, *EdtW, *EdtH, *EdtScale;
  QComboBox *CmbX, *CmbY, *CmbW, *CmbH, *CmbScale;
  QCheckBox* ChkCenter;
  QCheckBox* ChkRepeat;
  QFrame* GrpRepeat;
  QLabel *StaticRepeatX, *StaticRepeatY, *StaticRepeatXUnit, *StaticRepeatYUnit;
  ui::TNumEdit *EdtRepeatX, *EdtRepeatY;
  QCheckBox* ChkImage;
  QFrame* GrpImage;
  QLabel *StaticImageW, *LblImageW, *StaticImageH, *LblImageH, *LblPPI, *StaticPPIUnit;
  QComboBox *CmbImageW, *CmbImageH;
  QCheckBox* ChkPrinter;
  QFrame* GrpPrinter;
  QLabel *StaticPrinterName, *LblPrinterName, *StaicPaperSize, *LblPaperSize;
  QPushButton* BtnSetup;
  QLabel *StaticPaperW, *LblPaperW, *StaticPaperH, *LblPaperH;
  QComboBox *CmbPaperW, *CmbPaperH;
  QLabel *StaticDpiX, *LblDpiX, *StaticDpiXUnit, *StaticDpiY, *LblDpiY, *StaticDpiYUnit;
  QLabel *LblPaperC, *LblOrientation;
  ui::TNumMngr NumX, NumY, NumW, NumH, NumScale, NumRepeatX, NumRepeatY;

 private:
  Integer repeatX() const;
  Integer repeatY() const;
  // The scale field's value for the copy size in the mode of CmbScale.
  void showScale();
  void setupPositionFields();
  void setupSizeFields();

  ui::TMemoryGraphic FImage, FWork;
  TPrintPreviewPart FDragPart = pppNone;
  TPoint FLastPos;
  bool FSizeChanging = false;
  bool FPrepared = false;
  sSize FImageSize;
  Integer FImagePPI = 0;
  TPointSingle FPrintOffset, FPrintSize;
  platform::TPrinterInfo FPrinterInfo;
  TRect FInnerRect, FWorkRect;
  TRangeSingle FScaleRange, FPhysicalRange;
  TFormPrintDrawEvent FOnDrawWork;
};

// 2 at once without a printer or with settings the dialog cannot load; otherwise the dialog's
// answer: 1 print, 8 keep the settings, 2 cancelled (the record unchanged).
Integer ShowPrintDialog(TPrintValue& AValue, sSize AImageSize, Integer APPI,
                        const TFormPrintDrawEvent& ADraw);

}  // namespace vg::dialogs
