/*
 * Runs the JPEG and PNG option dialogs on top of the application profile. In the JPEG form the
 * level box, the number and the slider show one quality, and ValueChange carries a change in one
 * of them to the other two under the FUpdateNow guard. UpdateCurValue then gathers the controls
 * into FCurValue. The profile is written in the OK handlers, and the Show functions copy the
 * result to the caller after an accepted exec.
 */
#include "dialogs/jpegOpt.h"

#include "dialogs/formControls.h"

namespace vg::dialogs {

// An index outside 0 to 3, such as the -1 of a combo box with no selection, falls to the high
// quality.
Integer GetLevelQuality(const CAppProfile& AProfile, Integer ALevel) {
  switch (ALevel) {
    case 0:
      return AProfile.jpegQVHigh;
    case 2:
      return AProfile.jpegQStd;
    case 3:
      return AProfile.jpegQLow;
    default:
      return AProfile.jpegQHigh;
  }
}

// Compares twice the quality with the sum of two neighbouring levels, which avoids halving. With
// levels 90 and 80 the border is 170, so 85 still gets the better level. The tests rely on the
// profile's qualities falling from very high to low.
Integer GetQualityLevel(const CAppProfile& AProfile, Single AQuality) {
  const Single q2 = AQuality * 2;
  if (q2 >= Single(AProfile.jpegQVHigh + AProfile.jpegQHigh)) return 0;
  if (q2 >= Single(AProfile.jpegQHigh + AProfile.jpegQStd)) return 1;
  if (q2 >= Single(AProfile.jpegQStd + AProfile.jpegQLow)) return 2;
  return 3;
}

// Keeps 0 at 0 and 1 at 1, and the divisor stays between 13 and 5 in that range. 65/90, the share
// of the range 10 to 100 that 75 covers, becomes exactly 0.5, the middle of the slider.
Single QualitySliderIn(Single AModelPosition) {
  return 5 * AModelPosition / (13 - 8 * AModelPosition);
}

// The inverse of QualitySliderIn: 0.5 gives 6.5 / 9, about 0.722, which is 65/90 again. The two
// must be changed together, or the slider and the number drift apart.
Single QualitySliderOut(Single ASliderPosition) {
  return 13 * ASliderPosition / (8 * ASliderPosition + 5);
}

TFormJpegOption::TFormJpegOption(CAppProfile& AProfile, QWidget* parent)
    : ui::TDialogBaseForm(parent), FProfile(AProfile) {
  setWindowTitle(QString::fromUtf8("JPEG 設定"));
  NumQ.SetValues(nullptr, 75, 10, 100);
  NumQ.SetValueDefault(75);
  NumS.SetValues(nullptr, 0, 0, 100);
  auto* lq = placeLabel("品質(&Q)", this, 12, 10, 80);
  TrackQ = new ui::TGraphicTrackbar(this);
  TrackQ->setGeometry(12, 30, 160, 22);
  TrackQ->SetCenterLine(true);
  // With the curve held in these two filters, the rest of the form passes positions between NumQ
  // and TrackQ unconverted.
  TrackQ->SetOnInFilter([](QObject*, Single& p) { p = QualitySliderIn(p); });
  TrackQ->SetOnOutFilter([](QObject*, Single& p) { p = QualitySliderOut(p); });
  placeLabel("最低", this, 12, 52, 40);
  auto* mid = placeLabel("標準", this, 72, 52, 40);
  mid->setAlignment(Qt::AlignHCenter);
  auto* top = placeLabel("最高", this, 132, 52, 40);
  top->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditQ = placeNumEdit(NumQ, "%1.0f", this, 180, 30, 40);
  CmbC = new QComboBox(this);
  CmbC->setGeometry(226, 30, 70, 22);
  for (const char* level : {"最高", "高", "標準", "低"}) CmbC->addItem(QString::fromUtf8(level));
  lq->setBuddy(EditQ);
  auto* ls = placeLabel("スムーズ(&S)", this, 12, 80, 90);
  TrackS = new ui::TGraphicTrackbar(this);
  TrackS->setGeometry(12, 100, 160, 22);
  placeLabel("なし", this, 12, 122, 40);
  auto* most = placeLabel("最大", this, 132, 122, 40);
  most->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditS = placeNumEdit(NumS, "%1.0f", this, 180, 100, 40);
  ls->setBuddy(EditS);
  ChkG = new QCheckBox(QString::fromUtf8("モノクロ(&G)"), this);
  ChkG->setGeometry(12, 148, 140, 20);
  ChkP = new QCheckBox(QString::fromUtf8("プログレッシブ(&P)"), this);
  ChkP->setGeometry(12, 172, 160, 20);
  resize(410, 200);

  FUpdateNow = true;
  // A stored level takes its quality from the profile's level table and ignores jpegQuality. Any
  // other type means a free quality, for which the box shows the nearest level.
  if (FProfile.jpegQType >= 0 && FProfile.jpegQType < 4) {
    CmbC->setCurrentIndex(FProfile.jpegQType);
    NumQ.SetValue(Single(GetLevelQuality(FProfile, FProfile.jpegQType)));
  } else {
    NumQ.SetValue(Single(FProfile.jpegQuality));
    CmbC->setCurrentIndex(GetQualityLevel(FProfile, NumQ.Value()));
  }
  NumS.SetValue(Single(FProfile.jpegValSmooth));
  ChkP->setChecked(FProfile.jpegUseProgressive);
  TrackQ->SetPosition(NumQ.Position());
  TrackS->SetPosition(NumS.Position());
  // Fills FCurValue once by hand, since no change handler is connected yet.
  UpdateCurValue();
  FUpdateNow = false;

  NumQ.SetOnChange([this](ui::TNumMngr*) { ValueChange(&NumQ); });
  NumS.SetOnChange([this](ui::TNumMngr*) { ValueChange(&NumS); });
  TrackQ->SetOnChange([this](QObject*) { ValueChange(TrackQ); });
  TrackS->SetOnChange([this](QObject*) { ValueChange(TrackS); });
  connect(CmbC, &QComboBox::currentIndexChanged, this, [this] { ValueChange(CmbC); });
  connect(ChkG, &QCheckBox::toggled, this, [this] { ValueChange(ChkG); });
  connect(ChkP, &QCheckBox::toggled, this, [this] { ValueChange(ChkP); });
  // Removes every connection of OK's click, so that OKClick is the one handler; it calls
  // ButtonOKClick itself.
  disconnect(ButtonOK, &QPushButton::clicked, nullptr, nullptr);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { OKClick(); });
}

// ASender is the address of the control or model that changed. Writing the other controls fires
// their handlers too, and FUpdateNow makes those nested calls return at once.
void TFormJpegOption::ValueChange(const void* ASender) {
  if (FUpdateNow) return;
  FUpdateNow = true;
  if (ASender == CmbC) {
    NumQ.SetValue(Single(GetLevelQuality(FProfile, CmbC->currentIndex())));
    TrackQ->SetPosition(NumQ.Position());
  } else if (ASender == &NumQ) {
    CmbC->setCurrentIndex(GetQualityLevel(FProfile, NumQ.Value()));
    TrackQ->SetPosition(NumQ.Position());
  } else if (ASender == TrackQ) {
    NumQ.SetPosition(TrackQ->GetPosition());
    CmbC->setCurrentIndex(GetQualityLevel(FProfile, NumQ.Value()));
  } else if (ASender == &NumS) {
    TrackS->SetPosition(NumS.Position());
  } else if (ASender == TrackS) {
    NumS.SetPosition(TrackS->GetPosition());
  } else if (ASender != ChkG && ASender != ChkP) {
    // The guard must be cleared on this way out as well, or every later change would be ignored.
    FUpdateNow = false;
    return;
  }
  UpdateCurValue();
  FUpdateNow = false;
}

void TFormJpegOption::UpdateCurValue() {
  const Integer level = CmbC->currentIndex();
  // The type is a level only while the number equals that level's quality exactly. With a standard
  // of 75, a quality of 78 gives type 4, and the next opening then reads jpegQuality.
  FCurValue.QualityType = NumQ.Value() == Single(GetLevelQuality(FProfile, level)) ? level : 4;
  // The cast truncates, so adding a half rounds to the nearest whole number: 82.5 becomes 83.
  FCurValue.Quality = Integer(NumQ.Value() + 0.5f);
  FCurValue.Smooth = Integer(NumS.Value() + 0.5f);
  FCurValue.Grayscale = ChkG->isChecked();
  FCurValue.Progressive = ChkP->isChecked();
}

// Gathers the controls again before copying, so the profile and the value handed to the caller
// agree.
void TFormJpegOption::OKClick() {
  ButtonOKClick();
  UpdateCurValue();
  FProfile.jpegQType = FCurValue.QualityType;
  FProfile.jpegQuality = FCurValue.Quality;
  FProfile.jpegValSmooth = FCurValue.Smooth;
  // A smoothing amount of 0 is what turns smoothing off; there is no separate switch in the form.
  FProfile.jpegUseSmooth = FProfile.jpegValSmooth > 0;
  FProfile.jpegUseProgressive = ChkP->isChecked();
}

TFormPngOption::TFormPngOption(CAppProfile& AProfile, QWidget* parent)
    : ui::TDialogBaseForm(parent), FProfile(AProfile) {
  setWindowTitle(QString::fromUtf8("PNG 設定"));
  Bpp32Button = new QRadioButton(QString::fromUtf8("透過 PNG"), this);
  Bpp32Button->setGeometry(16, 12, 160, 20);
  Bpp24Button = new QRadioButton(QString::fromUtf8("24 bit PNG"), this);
  Bpp24Button->setGeometry(16, 40, 160, 20);
  Bpp32Button->setChecked(FProfile.pngTransparent);
  Bpp24Button->setChecked(!FProfile.pngTransparent);
  // Transparent() gives the profile's choice until OK is pressed; clicking a radio button alone
  // does not change it.
  FTransparent = Bpp32Button->isChecked();
  disconnect(ButtonOK, &QPushButton::clicked, nullptr, nullptr);
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    ButtonOKClick();
    FTransparent = Bpp32Button->isChecked();
    FProfile.pngTransparent = FTransparent;
  });
  resize(320, 72);
}

// On Cancel AValue keeps its old content. On OK the form has already updated the profile by the
// time exec returns.
bool ShowJpegOptionDialog(TJpegSaveOption& AValue, CAppProfile& AProfile) {
  TFormJpegOption form(AProfile);
  if (form.exec() != QDialog::Accepted) return false;
  AValue = form.CurValue();
  return true;
}

bool ShowPngOptionDialog(bool& ATransparent, CAppProfile& AProfile) {
  TFormPngOption form(AProfile);
  if (form.exec() != QDialog::Accepted) return false;
  ATransparent = form.Transparent();
  return true;
}

}  // namespace vg::dialogs
