/*
 * Lets the user place an image on the printer's sheet and see the result in a small preview.
 * FPrintSize and FPrintOffset, both in printer dots, are the working state; the fields, unit lists
 * and preview are views of them. SetPrintValue must succeed first: it sets FPrepared, without
 * which the layout methods return early. An edit updates the dots, then the dependent fields, then
 * UpdatePreview redraws FWork, and the box's paint event lays that over the sheet in FImage.
 * FSizeChanging marks fields being filled by code, so their change handlers do not compute back.
 */
#include "dialogs/dlgPrint.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <initializer_list>

#include "dialogs/formControls.h"
#include "ui/theme.h"

namespace vg::dialogs {
namespace {

// The preview box and both bitmaps share this side length, so mouse points, FWorkRect and
// FInnerRect can be compared without scaling.
constexpr Integer kPrintPreviewSide = 248;
constexpr Integer kPrintFormWidth = 624;

// The unit lists: their rows are the units' ordinals.
QComboBox* makePrintUnitList(QWidget* AParent, bool APixels, Integer x, Integer y) {
  // APixels changes just the wording of the first row; either way that row is utpixel. The order
  // of the items has to match TUnitType.
  auto* c = new QComboBox(AParent);
  c->addItems({QString::fromLatin1(APixels ? "pixel" : "dot"), QStringLiteral("inch"),
               QStringLiteral("cm"), QStringLiteral("mm")});
  c->setCurrentIndex(utmm);
  c->setGeometry(x, y, 64, 22);
  return c;
}

TUnitType unitOfList(const QComboBox* AList) {
  const Integer i = AList->currentIndex();
  // An empty selection gives row -1, which falls back to millimetres, the unit the lists start
  // with.
  return i >= utpixel && i <= utmm ? TUnitType(i) : utmm;
}

QFrame* makePrintFrame(QWidget* AParent) {
  auto* f = new QFrame(AParent);
  f->setFrameShape(QFrame::Box);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

// A framed panel; the check box that folds it sits on its top edge.
QFrame* makePrintPanel(QWidget* AParent, QCheckBox*& ACheck, const char* ACaption, Integer y,
                       Integer h) {
  QFrame* f = makePrintFrame(AParent);
  f->setGeometry(16, y, 492, h);
  // The box is a child of AParent rather than of the panel, so it can still be clicked when
  // ChkInfoClick disables the panel. At 16 high and 8 above y, it is centred on the edge.
  ACheck = new QCheckBox(QString::fromUtf8(ACaption), AParent);
  ACheck->setGeometry(24, y - 8, 160, 16);
  ACheck->setChecked(true);
  return f;
}

// A length shown in a unit the list beside it picks: caption (leading to the list), value, list.
void placeLengthRow(QWidget* AParent, const char* ACaption, bool APixels, Integer x, Integer y,
                    QLabel*& ACaptionLabel, QLabel*& AValue, QComboBox*& AList) {
  ACaptionLabel = placeLabel(ACaption, AParent, x, y, 48);
  AValue = placeLabel("", AParent, x + 48, y, 72);
  AList = makePrintUnitList(AParent, APixels, x + 122, y - 1);
  // The value is a plain label that takes no input, so the caption's shortcut key goes to the
  // list.
  ACaptionLabel->setBuddy(AList);
}

// Dots are shown whole, other units with five significant digits: 12.3456 appears as 12.346.
const char* numberFormatOf(TUnitType AUnit) { return AUnit == utpixel ? "%1.0f" : "%1.5g"; }

}  // namespace

// ---------------------------------------------------------------------------------------
// The preview box

TPrintPreviewBox::TPrintPreviewBox(TFormPrint& AForm, QWidget* AParent)
    : QWidget(AParent), FForm(AForm) {
  // Tells Qt not to clear the background before painting. That holds because BoxPreviewPaint
  // covers the box with FImage, which has the same size.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPrintPreviewBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FForm.BoxPreviewPaint(painter);
}

void TPrintPreviewBox::mousePressEvent(QMouseEvent* event) {
  // The position is relative to the box and therefore also a pixel position in the bitmaps.
  const QPoint p = event->position().toPoint();
  FForm.BoxPreviewMouseDown(event->button(), {p.x(), p.y()});
}

void TPrintPreviewBox::mouseMoveEvent(QMouseEvent* event) {
  // Mouse tracking is left off, so Qt sends moves while a button is held. BoxPreviewMouseMove
  // still checks that a left press started a drag.
  const QPoint p = event->position().toPoint();
  FForm.BoxPreviewMouseMove({p.x(), p.y()});
}

void TPrintPreviewBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FForm.BoxPreviewMouseUp(event->button(), {p.x(), p.y()});
}

// ---------------------------------------------------------------------------------------
// The form

TFormPrint::TFormPrint(QWidget* AOwner) : ui::TDialogBaseForm(AOwner) {
  setWindowTitle(QString::fromUtf8("印刷プレビュー"));
  ButtonOK->setText(QString::fromUtf8("印刷"));
  BtnEnd = new QPushButton(QString::fromUtf8("設定終了(&D)"), this);
  // Ends exec with its own result code, so ShowPrintDialog can tell keeping the settings from
  // printing and from cancelling.
  connect(BtnEnd, &QPushButton::clicked, this, [this] { done(kPrintDialogKeep); });

  BoxPreview = new TPrintPreviewBox(*this, this);
  BoxPreview->setGeometry(16, 16, kPrintPreviewSide, kPrintPreviewSide);

  // ---- Size and position ----
  ChkAutoSize = new QCheckBox(QString::fromUtf8("自動サイズ調整(&F)"), this);
  ChkAutoSize->setGeometry(280, 8, 200, 20);
  ChkAutoSize->setChecked(true);
  GrpSize = makePrintFrame(this);
  GrpSize->setGeometry(280, 32, 228, 170);
  // One field: caption, number, unit list.
  const auto field = [this](const char* caption, ui::TNumMngr& num, Integer y, QLabel*& label,
                            ui::TNumEdit*& edit, QComboBox*& list) {
    // No buddy is set here: ChkAutoSizeClick and ChkCenterClick choose it, because it depends on
    // whether the number can be edited.
    label = placeLabel(caption, GrpSize, 8, y, 56);
    edit = placeNumEdit(num, "%1.5g", GrpSize, 66, y, 80);
    list = makePrintUnitList(GrpSize, false, 152, y);
  };
  field("左(&L)", NumX, 8, StaticX, EdtX, CmbX);
  field("上(&O)", NumY, 34, StaticY, EdtY, CmbY);
  ChkCenter = new QCheckBox(QString::fromUtf8("中央に配置(&C)"), GrpSize);
  ChkCenter->setGeometry(8, 60, 200, 20);
  ChkCenter->setChecked(true);
  field("幅(&W)", NumW, 88, StaticW, EdtW, CmbW);
  field("高さ(&H)", NumH, 114, StaticH, EdtH, CmbH);
  StaticScale = placeLabel("比率(&S)", GrpSize, 8, 140, 56);
  EdtScale = placeNumEdit(NumScale, "%1.5g", GrpSize, 66, 140, 80);
  CmbScale = new QComboBox(GrpSize);
  CmbScale->addItems({QStringLiteral("%"), QString::fromUtf8("論理 %")});
  CmbScale->setCurrentIndex(0);
  CmbScale->setGeometry(152, 140, 64, 22);

  // ---- Repeat ----
  ChkRepeat = new QCheckBox(QString::fromUtf8("繰返し(&R)"), this);
  ChkRepeat->setGeometry(280, 206, 200, 20);
  GrpRepeat = makePrintFrame(this);
  GrpRepeat->setGeometry(280, 228, 228, 34);
  StaticRepeatX = placeLabel("横(&Z)", GrpRepeat, 8, 6, 40);
  EdtRepeatX = placeNumEdit(NumRepeatX, "%1.0f", GrpRepeat, 48, 6, 40);
  StaticRepeatXUnit = placeLabel("回", GrpRepeat, 92, 6, 20);
  StaticRepeatY = placeLabel("縦(&V)", GrpRepeat, 118, 6, 40);
  EdtRepeatY = placeNumEdit(NumRepeatY, "%1.0f", GrpRepeat, 158, 6, 40);
  StaticRepeatYUnit = placeLabel("回", GrpRepeat, 202, 6, 20);
  for (ui::TNumMngr* n : {&NumRepeatX, &NumRepeatY}) {
    // One copy each way is the state without repeat, which ChkRepeatClick restores; 25 is the
    // upper limit.
    n->SetValues(nullptr, 1, 1, 25);
    n->SetValueDefault(1);
    n->SetAmount(1);
  }
  StaticRepeatX->setBuddy(EdtRepeatX);
  StaticRepeatY->setBuddy(EdtRepeatY);

  // ---- The image ----
  GrpImage = makePrintPanel(this, ChkImage, "画像の情報(&M)", 274, 48);
  placeLengthRow(GrpImage, "幅(&I)", true, 8, 14, StaticImageW, LblImageW, CmbImageW);
  placeLengthRow(GrpImage, "高さ(&E)", true, 204, 14, StaticImageH, LblImageH, CmbImageH);
  LblPPI = placeLabel("", GrpImage, 400, 14, 48);
  LblPPI->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StaticPPIUnit = placeLabel("dpi", GrpImage, 452, 14, 32);

  // ---- The printer ----
  GrpPrinter = makePrintPanel(this, ChkPrinter, "プリンタの情報(&P)", 336, 104);
  StaticPrinterName = placeLabel("プリンタ", GrpPrinter, 8, 14, 64);
  LblPrinterName = placeLabel("", GrpPrinter, 76, 14, 300);
  StaicPaperSize = placeLabel("サイズ", GrpPrinter, 8, 36, 64);
  LblPaperSize = placeLabel("", GrpPrinter, 76, 36, 200);
  BtnSetup = new QPushButton(QString::fromUtf8("用紙設定(&A)..."), GrpPrinter);
  BtnSetup->setGeometry(380, 12, 104, 24);
  placeLengthRow(GrpPrinter, "幅(&T)", false, 8, 58, StaticPaperW, LblPaperW, CmbPaperW);
  placeLengthRow(GrpPrinter, "高さ(&G)", false, 204, 58, StaticPaperH, LblPaperH, CmbPaperH);
  StaticDpiX = placeLabel("横解像度", GrpPrinter, 8, 80, 64);
  LblDpiX = placeLabel("", GrpPrinter, 76, 80, 40);
  StaticDpiXUnit = placeLabel("dpi", GrpPrinter, 120, 80, 28);
  StaticDpiY = placeLabel("縦解像度", GrpPrinter, 152, 80, 64);
  LblDpiY = placeLabel("", GrpPrinter, 220, 80, 40);
  StaticDpiYUnit = placeLabel("dpi", GrpPrinter, 264, 80, 28);
  LblPaperC = placeLabel("", GrpPrinter, 300, 80, 60);
  LblOrientation = placeLabel("", GrpPrinter, 364, 80, 60);

  for (ui::TNumEdit* e : {EdtX, EdtY, EdtW, EdtH, EdtScale, EdtRepeatX, EdtRepeatY})
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The boxes overlap the panels' top edges as siblings, and ChkImage was made before GrpPrinter.
  // Raising both keeps the panels from covering them.
  ChkImage->raise();
  ChkPrinter->raise();

  FImage.SetColor(ui::clBtnFace32);
  FImage.SetSize(kPrintPreviewSide, kPrintPreviewSide);
  // FWork starts as fully transparent white, so the sheet drawn in FImage shows wherever no image
  // is painted.
  FWork.SetColor(ui::MakeColor32(255, 255, 255, 0));
  FWork.SetSize(kPrintPreviewSide, kPrintPreviewSide);

  // ---- Events ----
  connect(ChkAutoSize, &QCheckBox::toggled, this, [this] { ChkAutoSizeClick(); });
  connect(ChkCenter, &QCheckBox::toggled, this, [this] { ChkCenterClick(); });
  connect(ChkRepeat, &QCheckBox::toggled, this, [this] { ChkRepeatClick(); });
  connect(ChkImage, &QCheckBox::toggled, this, [this] { ChkInfoClick(); });
  connect(ChkPrinter, &QCheckBox::toggled, this, [this] { ChkInfoClick(); });
  for (QComboBox* c : {CmbImageW, CmbImageH, CmbPaperW, CmbPaperH})
    connect(c, &QComboBox::currentIndexChanged, this, [this, c] { CmbInfoChange(c); });
  for (QComboBox* c : {CmbX, CmbY, CmbW, CmbH, CmbScale})
    connect(c, &QComboBox::currentIndexChanged, this, [this, c] { CmbPositionChange(c); });
  for (ui::TNumMngr* n : {&NumX, &NumY})
    n->SetOnChange([this](ui::TNumMngr* s) { NumPositionChange(s); });
  for (ui::TNumMngr* n : {&NumW, &NumH, &NumScale})
    n->SetOnChange([this](ui::TNumMngr* s) { NumSizeChange(s); });
  for (ui::TNumMngr* n : {&NumRepeatX, &NumRepeatY})
    n->SetOnChange([this](ui::TNumMngr*) { NumRepeatChange(); });
  connect(BtnSetup, &QPushButton::clicked, this, [this] { BtnSetupClick(); });

  resize(kPrintFormWidth, 448);
  BtnEnd->setGeometry(width() - 104, 72, 88, 20);
  // These calls set enabled states, buddies and panel heights. UpdatePrinter then draws the sheet
  // and sets FInnerRect.
  ChkAutoSizeClick();
  ChkRepeatClick();
  ChkInfoClick();
  UpdatePrinter();
}

// Adding a half and truncating rounds the positive count to the nearest whole number: 2.4 gives 2
// and 2.5 gives 3.
Integer TFormPrint::repeatX() const { return Integer(NumRepeatX.Value() + 0.5f); }
Integer TFormPrint::repeatY() const { return Integer(NumRepeatY.Value() + 0.5f); }

// Loads stored settings for an image and makes the form ready to use. It fails, leaving FPrepared
// false, when the image has no size or resolution or the printer cannot be queried. Stored scale
// and millimetres become printer dots here; GetPrintValue goes the other way.
bool TFormPrint::SetPrintValue(const TPrintValue& AValue, sSize AImageSize, Integer APPI) {
  FPrepared = false;
  FImageSize = AImageSize;
  FImagePPI = APPI;
  if (!UpdateImageInfo() || !UpdatePrinter()) return false;
  // Set before the layout below, as AutoFitSize, CenterPosition and UpdatePreview return at once
  // without it.
  FPrepared = true;
  // The old state is saved and put back rather than cleared, so this also works when called from
  // code that already holds the guard.
  const bool changing = FSizeChanging;
  FSizeChanging = true;
  ChkRepeat->setChecked(AValue.RepeatX > 1 || AValue.RepeatY > 1);
  NumRepeatX.SetValue(Single(AValue.RepeatX));
  NumRepeatY.SetValue(Single(AValue.RepeatY));
  ChkCenter->setChecked(AValue.Center);
  ChkAutoSize->setChecked(AValue.Auto);
  const sSize dpi = FPrinterInfo.DPI;
  if (AValue.Auto) {
    AutoFitSize(false);
  } else {
    // Image pixels over ppi are inches, and inches times dpi are dots: 3000 pixels at 300 ppi on a
    // 600 dpi printer make 6000 dots at scale 1 and 3000 at scale 0.5.
    FPrintSize = {Single(FImageSize.x) * Single(dpi.x) * AValue.Scale / Single(FImagePPI),
                  Single(FImageSize.y) * Single(dpi.y) * AValue.Scale / Single(FImagePPI)};
    if (AValue.Center) {
      // Centring needs FPrintSize, so it follows the size computation.
      CenterPosition(false);
    } else {
      // Stored positions are in millimetres: 25.4 at 600 dpi becomes 600 dots.
      FPrintOffset = {ConvertUnit(AValue.Left, Single(dpi.x), utmm, utpixel),
                      ConvertUnit(AValue.Top, Single(dpi.y), utmm, utpixel)};
    }
  }
  setupPositionFields();
  setupSizeFields();
  showScale();
  UpdatePreview();
  FSizeChanging = changing;
  return true;
}

bool TFormPrint::GetPrintValue(TPrintValue& AValue) const {
  // All checks come before the first write, so a false answer leaves AValue unchanged. They also
  // keep zero out of the divisors used for the scale.
  if (FImageSize.x < 1 || FImageSize.y < 1 || FImagePPI < 1) return false;
  if (FPrinterInfo.DPI.x < 1 || FPrinterInfo.DPI.y < 1) return false;
  AValue.RepeatX = repeatX();
  AValue.RepeatY = repeatY();
  AValue.Auto = ChkAutoSize->isChecked();
  // Automatic size implies centring, whatever the centre box says.
  AValue.Center = AValue.Auto || ChkCenter->isChecked();
  // Millimetres do not depend on a printer's resolution, which lets BtnSetupClick apply the same
  // settings to another one.
  AValue.Left = ConvertUnit(FPrintOffset.x, Single(FPrinterInfo.DPI.x), utpixel, utmm);
  AValue.Top = ConvertUnit(FPrintOffset.y, Single(FPrinterInfo.DPI.y), utpixel, utmm);
  AValue.Scale = GetScale(false);
  return true;
}

bool TFormPrint::UpdatePrinter() {
  // Reset first, so that nothing of the previous printer remains if the query fails. The labels
  // and the sheet are refreshed in that case as well.
  FPrinterInfo = platform::TPrinterInfo{};
  const bool ok = platform::GetPrinterInfo(FPrinterInfo);
  UpdateScaleRange();
  UpdatePrinterInfo();
  DrawPaper();
  return ok;
}

bool TFormPrint::UpdateImageInfo() {
  // Past this check size and ppi are at least 1, which the ratios and scales computed later rely
  // on.
  if (FImageSize.x < 1 || FImageSize.y < 1 || FImagePPI < 1) return false;
  LblImageW->setText(
      formatPrintLength(Single(FImageSize.x), Single(FImagePPI), unitOfList(CmbImageW)));
  LblImageH->setText(
      formatPrintLength(Single(FImageSize.y), Single(FImagePPI), unitOfList(CmbImageH)));
  LblPPI->setText(QString::number(FImagePPI));
  return true;
}

void TFormPrint::UpdatePrinterInfo() {
  const platform::TPrinterInfo& i = FPrinterInfo;
  LblPrinterName->setText(i.DeviceName);
  LblPaperSize->setText(i.FormName);
  LblPaperW->setText(
      formatPrintLength(Single(i.Physical.x), Single(i.DPI.x), unitOfList(CmbPaperW)));
  LblPaperH->setText(
      formatPrintLength(Single(i.Physical.y), Single(i.DPI.y), unitOfList(CmbPaperH)));
  LblDpiX->setText(QString::number(i.DPI.x));
  LblDpiY->setText(QString::number(i.DPI.y));
  // Other values leave the label empty.
  LblPaperC->setText(i.Color == 1   ? QString::fromUtf8("グレー")
                     : i.Color == 2 ? QString::fromUtf8("カラー")
                                    : QString());
  LblOrientation->setText(i.Orientation == platform::poPortrait ? QString::fromUtf8("縦位置")
                                                                : QString::fromUtf8("横位置"));
}

Single TFormPrint::GetScale(bool ALogical) const {
  if (!FPrepared) return 1;
  // The logical scale is dots per image pixel, the other compares printed inches with image
  // inches. With 3000 pixels at 300 ppi printed as 6000 dots at 600 dpi, the first is 2 and the
  // second 1. Both are taken from the width.
  if (ALogical) return FPrintSize.x / Single(FImageSize.x);
  return FPrintSize.x * Single(FImagePPI) / (Single(FImageSize.x) * Single(FPrinterInfo.DPI.x));
}

// Recomputes the size from the printable area and the repeat counts, then the position from that
// size. Fields are filled under the guard, so NumSizeChange does not take them for user input.
void TFormPrint::AutoFitSize(bool ARedraw) {
  if (!FPrepared) return;
  FPrintSize = fitPrintCopy(FPrinterInfo.Printable, repeatX(), repeatY(), FImageSize);
  const bool changing = FSizeChanging;
  FSizeChanging = true;
  setupSizeFields();
  showScale();
  FSizeChanging = changing;
  CenterPosition(false);
  if (ARedraw) UpdatePreview();
}

void TFormPrint::CenterPosition(bool ARedraw) {
  if (!FPrepared) return;
  // The block of all copies is centred on the physical sheet, whereas AutoFitSize fits the size to
  // the printable area.
  FPrintOffset = centrePrintBlock(FPrinterInfo.Physical, FPrintSize, repeatX(), repeatY());
  const bool changing = FSizeChanging;
  FSizeChanging = true;
  setupPositionFields();
  FSizeChanging = changing;
  if (ARedraw) UpdatePreview();
}

void TFormPrint::UpdateScaleRange() {
  // Without an image there is nothing to derive limits from, so the field keeps its present range.
  if (FImageSize.x < 1 || FImageSize.y < 1) return;
  printScaleRanges(FImageSize, FImagePPI, FPrinterInfo.DPI.x, FScaleRange, FPhysicalRange);
  const bool logical = CmbScale->currentIndex() == 1;
  const TRangeSingle& r = logical ? FPhysicalRange : FScaleRange;
  const bool changing = FSizeChanging;
  FSizeChanging = true;
  // Changes the limits around the present number but does not convert it; CmbPositionChange calls
  // showScale afterwards for that.
  NumScale.SetValues(nullptr, NumScale.Value(), r.MinValue, r.MaxValue);
  NumScale.SetAmount(logical ? 10 : 1);
  FSizeChanging = changing;
}

// Shows an offset held in dots in the chosen unit, with step and limits in that unit too. At 600
// dpi, 600 dots read as 1 inch or 25.4 mm. The stored offset is not touched.
void TFormPrint::SetupPositionNum(ui::TNumMngr& ANum, Single AOffset, Single AResolution,
                                  TUnitType AUnit) {
  const TRangeSingle r = printPositionRange(AResolution, AUnit);
  ANum.SetAmount(printFieldStep(AUnit));
  ANum.SetValues(nullptr, ConvertUnit(AOffset, AResolution, utpixel, AUnit), r.MinValue,
                 r.MaxValue);
}

// ARatio is this side divided by the other: width over height for NumW, height over width for
// NumH.
void TFormPrint::SetupSizeNum(ui::TNumMngr& ANum, Single ASize, Single ARatio, Single AResolution,
                              TUnitType AUnit) {
  const TRangeSingle r = printSizeRange(ARatio, AResolution, AUnit);
  ANum.SetAmount(printFieldStep(AUnit));
  ANum.SetValues(nullptr, ConvertUnit(ASize, AResolution, utpixel, AUnit), r.MinValue, r.MaxValue);
}

void TFormPrint::setupPositionFields() {
  SetupPositionNum(NumX, FPrintOffset.x, Single(FPrinterInfo.DPI.x), unitOfList(CmbX));
  SetupPositionNum(NumY, FPrintOffset.y, Single(FPrinterInfo.DPI.y), unitOfList(CmbY));
}

void TFormPrint::setupSizeFields() {
  // Both sides are used as divisors, so callers must have an image; they run after FPrepared is
  // set.
  const Single cx = Single(FImageSize.x), cy = Single(FImageSize.y);
  SetupSizeNum(NumW, FPrintSize.x, cx / cy, Single(FPrinterInfo.DPI.x), unitOfList(CmbW));
  SetupSizeNum(NumH, FPrintSize.y, cy / cx, Single(FPrinterInfo.DPI.y), unitOfList(CmbH));
}

// GetScale returns a factor and the field shows percent, so 0.5 appears as 50.
void TFormPrint::showScale() { NumScale.SetValue(GetScale(CmbScale->currentIndex() == 1) * 100); }

// Draws the parts of the preview that depend on the printer alone: the box frame and the empty
// sheet. It must run after each change of FPrinterInfo, because it also sets FInnerRect, the area
// UpdatePreview lays the block out in.
void TFormPrint::DrawPaper() {
  FImage.SetColor(ui::clBtnFace32);
  FImage.Clear();
  const TRect box{0, 0, FImage.Width(), FImage.Height()};
  FImage.DrawRectangle(box, 1, ui::clBtnShadow32, ui::clBtnHighlight32, ui::BlendCopy,
                       ui::BlendCopy);
  FImage.DrawRectangle({1, 1, box.x1 - 1, box.y1 - 1}, 1, ui::cl3DDkShadow32, ui::BlendCopy,
                       ui::BlendCopy);
  const TRect paper = previewPaperRect({box.x1, box.y1}, FPrinterInfo.Physical);
  FImage.DrawRectangle(paper, 1, ui::MakeColor32(0, 0, 0, 255), ui::BlendCopy, ui::BlendCopy);
  // One pixel in from each side, so that filling and blending leave the black outline intact. A
  // sheet from 50 to 198 has an interior from 51 to 197.
  FInnerRect = {paper.x0 + 1, paper.y0 + 1, paper.x1 - 1, paper.y1 - 1};
  FImage.FillRectangle(FInnerRect, ui::MakeColor32(255, 255, 255, 255), ui::BlendCopy,
                       ui::BlendCopy);
}

// Lays out the block and redraws FWork from scratch, then asks the box to repaint. Call it after
// any change to size, offset or repeat counts.
void TFormPrint::UpdatePreview() {
  if (!FPrepared) return;
  const Integer rx = repeatX(), ry = repeatY();
  FWorkRect = previewBlockRect(FInnerRect, FPrinterInfo.Physical, FPrintOffset, FPrintSize, rx, ry);
  FWork.SetColor(ui::MakeColor32(255, 255, 255, 0));
  FWork.Clear();
  if (FOnDrawWork) {
    // The callback gets a copy, so FWorkRect stays as computed for the outline below and for hit
    // testing on a mouse press.
    TRect r = FWorkRect;
    // The last argument is 1 during a drag and 4 otherwise; BoxPreviewMouseUp redraws so that the
    // final picture is made with 4.
    FOnDrawWork(FWork, r, {rx, ry}, FDragPart != pppNone ? 1 : 4);
  }
  // The block opaque, whatever the callback left in its alpha.
  const Integer x0 = std::max(FWorkRect.x0, 0), x1 = std::min(FWorkRect.x1, FWork.Width());
  const Integer y0 = std::max(FWorkRect.y0, 0), y1 = std::min(FWorkRect.y1, FWork.Height());
  for (Integer y = y0; y < y1; ++y) {
    ui::PColor32 p = FWork.Seek(x0, y);
    for (Integer x = x0; x < x1; ++x, ++p) p->a = 255;
  }
  // The outline lies one pixel outside the block and hides none of the image.
  FWork.DrawRectangle({FWorkRect.x0 - 1, FWorkRect.y0 - 1, FWorkRect.x1 + 1, FWorkRect.y1 + 1}, 1,
                      ui::withAlpha(ui::clHighlight32, 255), ui::BlendCopy, ui::BlendCopy);
  BoxPreview->update();
}

void TFormPrint::BoxPreviewPaint(QPainter& APainter) {
  const TRect& in = FInnerRect;
  // FImage still holds the last blended picture, so the sheet is made white again before the new
  // one goes on.
  FImage.FillRectangle(in, ui::MakeColor32(255, 255, 255, 255), ui::BlendCopy, ui::BlendCopy);
  // Just the interior of the sheet is blended, which cuts off whatever part of the block hangs
  // over the paper's edge.
  FImage.BlendImage(in.x0, in.y0, in.x1 - in.x0, in.y1 - in.y0, FWork, in.x0, in.y0, ui::BlendByte,
                    ui::BlendKeep);
  FImage.Draw(APainter, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

// Remembers where a left press began and which part of the block it hit. The centre setting goes
// into the hit test, and moves are ignored while the part is pppNone.
void TFormPrint::BoxPreviewMouseDown(Qt::MouseButton AButton, TPoint APoint) {
  if (AButton != Qt::LeftButton) return;
  FDragPart = pppNone;
  FLastPos = APoint;
  FDragPart = previewPartAt(FWorkRect, APoint, ChkCenter->isChecked());
}

void TFormPrint::BoxPreviewMouseMove(TPoint APoint) {
  // With automatic size on, the layout belongs to AutoFitSize and cannot be dragged.
  if (!FPrepared || FDragPart == pppNone || ChkAutoSize->isChecked()) return;
  const Integer iw = FInnerRect.x1 - FInnerRect.x0;
  if (iw < 1) return;
  // Printer dots per preview pixel: a sheet 4960 dots wide shown 160 pixels wide gives 31, so a
  // move of 3 pixels adds 93 dots.
  const Single s = Single(FPrinterInfo.Physical.x) / Single(iw);
  if (!ChkCenter->isChecked()) {
    FPrintOffset.x += Single(APoint.x - FLastPos.x) * s;
    FPrintOffset.y += Single(APoint.y - FLastPos.y) * s;
    const bool changing = FSizeChanging;
    // The fields follow the drag under the guard; otherwise NumPositionChange could write their
    // limited values back into the offset.
    FSizeChanging = true;
    setupPositionFields();
    FSizeChanging = changing;
    UpdatePreview();
  }
  // Moved on each time, because each event adds just the distance since the one before.
  FLastPos = APoint;
}

void TFormPrint::BoxPreviewMouseUp(Qt::MouseButton AButton, TPoint) {
  if (AButton != Qt::LeftButton) return;
  // Cleared before the redraw, since UpdatePreview reads it to choose the callback's last
  // argument.
  FDragPart = pppNone;
  UpdatePreview();
}

void TFormPrint::NumPositionChange(ui::TNumMngr* ASender) {
  if (!FPrepared || FSizeChanging) return;
  // A typed position counts while neither centring nor automatic size controls the offset;
  // otherwise the preview is just redrawn.
  if (!ChkCenter->isChecked() && !ChkAutoSize->isChecked()) {
    if (ASender == &NumX)
      FPrintOffset.x =
          ConvertUnit(NumX.Value(), Single(FPrinterInfo.DPI.x), unitOfList(CmbX), utpixel);
    if (ASender == &NumY)
      FPrintOffset.y =
          ConvertUnit(NumY.Value(), Single(FPrinterInfo.DPI.y), unitOfList(CmbY), utpixel);
  }
  UpdatePreview();
}

// Takes a typed width, height or scale and derives the other values from it in the image's
// proportions. A width or height being typed is not rewritten itself, just its counterpart and the
// scale.
void TFormPrint::NumSizeChange(ui::TNumMngr* ASender) {
  if (!FPrepared || FSizeChanging || ChkAutoSize->isChecked()) return;
  const Single cx = Single(FImageSize.x), cy = Single(FImageSize.y);
  const Single dx = Single(FPrinterInfo.DPI.x), dy = Single(FPrinterInfo.DPI.y);
  FSizeChanging = true;
  if (ASender == &NumW) {
    FPrintSize.x = ConvertUnit(NumW.Value(), dx, unitOfList(CmbW), utpixel);
    // For an image of 3000 by 2000 pixels, a width of 6000 dots gives a height of 4000.
    FPrintSize.y = FPrintSize.x * cy / cx;
    SetupSizeNum(NumH, FPrintSize.y, cy / cx, dy, unitOfList(CmbH));
    showScale();
  } else if (ASender == &NumH) {
    FPrintSize.y = ConvertUnit(NumH.Value(), dy, unitOfList(CmbH), utpixel);
    FPrintSize.x = FPrintSize.y * cx / cy;
    SetupSizeNum(NumW, FPrintSize.x, cx / cy, dx, unitOfList(CmbW));
    showScale();
  } else if (ASender == &NumScale) {
    const Single v = NumScale.Value();
    if (CmbScale->currentIndex() == 1) {
      // Percent of dots per image pixel: 200 turns 3000 pixels into 6000 dots.
      FPrintSize = {v * cx / 100, v * cy / 100};
    } else {
      const Single ppi = Single(FImagePPI);
      // Percent of the physical size: 50 with 3000 pixels, 300 ppi and 600 dpi gives 3000 dots.
      FPrintSize = {v * cx * dx / (ppi * 100), v * cy * dy / (ppi * 100)};
    }
    setupSizeFields();
  }
  // Plain false is enough here, as the method does not get this far when the guard was already
  // set.
  FSizeChanging = false;
  // The old offset centred the old size, so it has to be computed again before the preview.
  if (ChkCenter->isChecked()) CenterPosition(false);
  UpdatePreview();
}

void TFormPrint::NumRepeatChange() {
  if (!FPrepared || FSizeChanging) return;
  // Automatic size must refit when the number of copies changes, and that centres as well. With
  // centring alone the size stays, and with neither the offset stays too.
  if (ChkAutoSize->isChecked()) {
    AutoFitSize(false);
  } else if (ChkCenter->isChecked()) {
    CenterPosition(false);
  }
  UpdatePreview();
}

// Rewrites one label from the stored lengths, so switching units back and forth loses no
// precision.
void TFormPrint::CmbInfoChange(QComboBox* ASender) {
  const platform::TPrinterInfo& i = FPrinterInfo;
  if (ASender == CmbImageW) {
    LblImageW->setText(
        formatPrintLength(Single(FImageSize.x), Single(FImagePPI), unitOfList(CmbImageW)));
  } else if (ASender == CmbImageH) {
    LblImageH->setText(
        formatPrintLength(Single(FImageSize.y), Single(FImagePPI), unitOfList(CmbImageH)));
  } else if (ASender == CmbPaperW) {
    LblPaperW->setText(
        formatPrintLength(Single(i.Physical.x), Single(i.DPI.x), unitOfList(CmbPaperW)));
  } else if (ASender == CmbPaperH) {
    LblPaperH->setText(
        formatPrintLength(Single(i.Physical.y), Single(i.DPI.y), unitOfList(CmbPaperH)));
  }
}

// Changes how a value is shown, not the value: the dots stay, and the guard keeps
// NumPositionChange and NumSizeChange from reading rounded numbers back.
void TFormPrint::CmbPositionChange(QComboBox* ASender) {
  const bool changing = FSizeChanging;
  FSizeChanging = true;
  if (ASender == CmbScale) {
    // The limits change first, so that the new percentage is set against the range of its own
    // kind.
    UpdateScaleRange();
    FSizeChanging = true;
    if (FPrepared) showScale();
  } else {
    const TUnitType u = unitOfList(ASender);
    const QString pattern = QString::fromLatin1(numberFormatOf(u));
    const Single cx = Single(FImageSize.x), cy = Single(FImageSize.y);
    const Single dx = Single(FPrinterInfo.DPI.x), dy = Single(FPrinterInfo.DPI.y);
    if (ASender == CmbX) {
      EdtX->SetFormatString(pattern);
      SetupPositionNum(NumX, FPrintOffset.x, dx, u);
    } else if (ASender == CmbY) {
      EdtY->SetFormatString(pattern);
      SetupPositionNum(NumY, FPrintOffset.y, dy, u);
    } else if (ASender == CmbW && cy > 0) {
      EdtW->SetFormatString(pattern);
      SetupSizeNum(NumW, FPrintSize.x, cx / cy, dx, u);
    } else if (ASender == CmbH && cx > 0) {
      EdtH->SetFormatString(pattern);
      SetupSizeNum(NumH, FPrintSize.y, cy / cx, dy, u);
    }
    for (ui::TNumEdit* e : {EdtX, EdtY, EdtW, EdtH}) e->UpdateValues();
  }
  FSizeChanging = changing;
}

void TFormPrint::ChkAutoSizeClick() {
  const bool on = ChkAutoSize->isChecked();
  if (on) {
    AutoFitSize(false);
    if (ChkCenter->isChecked()) {
      // Checking a box that is already checked emits no toggled signal, so the handler is called
      // directly. In the other branch setChecked sets it off.
      ChkCenterClick();
    } else {
      ChkCenter->setChecked(true);
    }
  }
  ChkCenter->setEnabled(!on);
  EdtW->setEnabled(!on);
  EdtH->setEnabled(!on);
  EdtScale->setEnabled(!on);
  // A disabled field cannot take the focus, so the caption's shortcut key goes to the unit list,
  // which stays usable.
  StaticW->setBuddy(on ? static_cast<QWidget*>(CmbW) : EdtW);
  StaticH->setBuddy(on ? static_cast<QWidget*>(CmbH) : EdtH);
  StaticScale->setBuddy(on ? static_cast<QWidget*>(CmbScale) : EdtScale);
}

// Switching centring on moves the block at once. Switching it off leaves the block where it is and
// opens the position fields for editing.
void TFormPrint::ChkCenterClick() {
  const bool on = ChkCenter->isChecked();
  if (on) CenterPosition(true);
  EdtX->setEnabled(!on);
  EdtY->setEnabled(!on);
  StaticX->setBuddy(on ? static_cast<QWidget*>(CmbX) : EdtX);
  StaticY->setBuddy(on ? static_cast<QWidget*>(CmbY) : EdtY);
}

void TFormPrint::ChkRepeatClick() {
  const bool on = ChkRepeat->isChecked();
  if (!on) {
    // Going back to one copy runs NumRepeatChange, which refits or centres the single image as the
    // settings ask.
    NumRepeatX.SetValue(1);
    NumRepeatY.SetValue(1);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{StaticRepeatX, StaticRepeatY, StaticRepeatXUnit,
                                                    StaticRepeatYUnit, EdtRepeatX, EdtRepeatY})
    w->setEnabled(on);
}

void TFormPrint::ChkInfoClick() {
  const bool image = ChkImage->isChecked(), printer = ChkPrinter->isChecked();
  // Folded, a panel keeps a strip 14 high; the 34 below is the difference from the full 48.
  GrpImage->resize(GrpImage->width(), image ? 48 : 14);
  const Integer shift = image ? 0 : 34;
  // The printer panel and its box move up together, the box staying 8 above the panel: 328 and
  // 336, or 294 and 302 when the image panel is folded.
  ChkPrinter->move(ChkPrinter->x(), 328 - shift);
  GrpPrinter->setGeometry(GrpPrinter->x(), 336 - shift, GrpPrinter->width(), printer ? 104 : 14);
  // Disabling the folded panel takes its lists and button out of the tab order and stops their
  // shortcut keys.
  GrpImage->setEnabled(image);
  GrpPrinter->setEnabled(printer);
  // With both panels open the form is 336 + 104 + 8 = 448 high, with both folded 302 + 14 + 8 =
  // 324.
  resize(width(), GrpPrinter->y() + GrpPrinter->height() + 8);
}

void TFormPrint::BtnSetupClick() {
  TPrintValue v;
  // Taken before the setup dialog opens, while dots can still be converted with the resolution
  // they were computed for.
  if (!GetPrintValue(v)) return;
  if (!platform::ShowPrinterSetupDialog(this)) return;
  UpdatePrinter();
  // Applies the saved millimetres and scale to the new sheet and resolution; with automatic size
  // on, the image is fitted again instead.
  SetPrintValue(v, FImageSize, FImagePPI);
}

// Runs the dialog and reports print, keep or cancel. A missing printer or unusable image counts as
// cancel without showing anything, and AValue changes just for the other two answers.
Integer ShowPrintDialog(TPrintValue& AValue, sSize AImageSize, Integer APPI,
                        const TFormPrintDrawEvent& ADraw) {
  if (!platform::HasPrinter()) return kPrintDialogCancel;
  TFormPrint form;
  // Must come before SetPrintValue, which draws the first preview through this callback.
  form.setOnDrawWork(ADraw);
  if (!form.SetPrintValue(AValue, AImageSize, APPI)) return kPrintDialogCancel;
  const int r = form.exec();
  const Integer answer = r == QDialog::Accepted  ? kPrintDialogPrint
                         : r == kPrintDialogKeep ? kPrintDialogKeep
                                                 : kPrintDialogCancel;
  if (answer == kPrintDialogCancel) return kPrintDialogCancel;
  // If the settings cannot be read back, the answer becomes cancel, so a caller does not print
  // with old values.
  return form.GetPrintValue(AValue) ? answer : kPrintDialogCancel;
}

}  // namespace vg::dialogs
