/*
 * Edits a resolution and two sides, each side shown both in pixels and in a chosen unit or
 * percent. The stored sides, a number plus the unit it was last given in, are what counts; the
 * fields are views of them. InitValues must run before the dialog is shown, since percentages
 * divide by the initial size. Changes of a number or a unit list then go through ParamChange,
 * which sets the ranges, stores the edited side and refreshes the other fields. On OK the getters
 * turn the stored sides into whole pixels.
 */
#include "dialogs/dlgResolution.h"

#include <algorithm>

#include "dialogs/formControls.h"
#include "dialogs/unitList.h"

namespace vg::dialogs {
namespace {

// makeUnitList and unitOfRow must get the same kind, or a row would be read as another unit than
// the one it shows.
constexpr auto kPercentList = TUnitListKind::PercentFirst;

}  // namespace

TFormResolution::TFormResolution(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("画像解像度"));
  placeLabel("現在のサイズ", this, 12, 8, 90);
  LblSize = placeLabel("", this, 104, 8, 160);
  NumResolution.SetValues(nullptr, 72, 72, 600);
  NumResolution.SetValueDefault(72);
  for (ui::TNumMngr* m : {&NumWidth, &NumHeight}) {
    m->SetValues(nullptr, 100, 6.25f, 1600);
    m->SetValueDefault(100);
  }
  for (ui::TNumMngr* m : {&NumPixelW, &NumPixelH}) {
    m->SetValues(nullptr, 8, 8, 10000);
    m->SetValueDefault(8);
  }

  GrpImage = new QGroupBox(QString::fromUtf8("画像サイズ"), this);
  GrpImage->setGeometry(8, 32, 260, 112);
  auto* lr = placeLabel("解像度(&R)", GrpImage, 12, 24);
  EdtResolution = placeNumEdit(NumResolution, "%1.0f", GrpImage, 76, 22);
  placeLabel("pixels/inch", GrpImage, 154, 24, 90);
  auto* lw = placeLabel("幅(&I)", GrpImage, 12, 52);
  EdtWidth = placeNumEdit(NumWidth, "%1.5g", GrpImage, 76, 50);
  CmbWidth = makeUnitList(GrpImage, kPercentList);
  CmbWidth->setGeometry(154, 50, 80, 22);
  auto* lh = placeLabel("高さ(&E)", GrpImage, 12, 80);
  EdtHeight = placeNumEdit(NumHeight, "%1.5g", GrpImage, 76, 78);
  CmbHeight = makeUnitList(GrpImage, kPercentList);
  CmbHeight->setGeometry(154, 78, 80, 22);
  lr->setBuddy(EdtResolution);
  lw->setBuddy(EdtWidth);
  lh->setBuddy(EdtHeight);

  ChkConstraint = new QCheckBox(QString::fromUtf8("縦横比を固定(&C)"), this);
  ChkConstraint->setGeometry(16, 150, 200, 20);

  GrpPixel = new QGroupBox(QString::fromUtf8("ピクセル"), this);
  GrpPixel->setGeometry(8, 176, 260, 84);
  auto* pw = placeLabel("幅(&W)", GrpPixel, 12, 24);
  EdtPixelW = placeNumEdit(NumPixelW, "%1.0f", GrpPixel, 76, 22);
  placeLabel("pixel", GrpPixel, 154, 24);
  auto* ph = placeLabel("高さ(&H)", GrpPixel, 12, 52);
  EdtPixelH = placeNumEdit(NumPixelH, "%1.0f", GrpPixel, 76, 50);
  placeLabel("pixel", GrpPixel, 154, 52);
  pw->setBuddy(EdtPixelW);
  ph->setBuddy(EdtPixelH);

  // Connected last, because ParamChange reads both unit lists and the checkbox and must not run
  // before they exist.
  for (ui::TNumMngr* m : {&NumResolution, &NumWidth, &NumHeight, &NumPixelW, &NumPixelH})
    m->SetOnChange([this](ui::TNumMngr* s) { ParamChange(s); });
  connect(CmbWidth, &QComboBox::currentIndexChanged, this, [this] { ParamChange(CmbWidth); });
  connect(CmbHeight, &QComboBox::currentIndexChanged, this, [this] { ParamChange(CmbHeight); });
  resize(380, 270);
}

// The stored and initial sides are set before the number fields, because a field's change handler
// runs ParamChange, which divides by FInitW and FInitH. Both must therefore be above zero.
void TFormResolution::InitValues(Integer AWidth, Integer AHeight, Integer AResolution) {
  FInitW = AWidth;
  FWidth = Single(AWidth);
  FInitH = AHeight;
  FHeight = Single(AHeight);
  NumResolution.SetValue(Single(AResolution));
  NumPixelW.SetValue(Single(AWidth));
  NumPixelH.SetValue(Single(AHeight));
  LblSize->setText(
      QStringLiteral("%1 %2 %3 pixel").arg(AWidth).arg(QString::fromUtf8("×")).arg(AHeight));
}

// Converts at the resolution in the field and rounds to the nearest pixel: 4 inches at 300 pixels
// per inch give 1200, and 333.6 pixels give 334.
Integer TFormResolution::GetNewWidth() const {
  return Integer(ConvertUnit(FWidth, NumResolution.Value(), FWidthUnit, utpixel) + 0.5f);
}

Integer TFormResolution::GetNewHeight() const {
  return Integer(ConvertUnit(FHeight, NumResolution.Value(), FHeightUnit, utpixel) + 0.5f);
}

Integer TFormResolution::GetNewResolution() const { return Integer(NumResolution.Value() + 0.5f); }

// ASender is compared by address to tell which control changed. Writing the other fields below can
// call back into this method; the flag makes those nested calls return at once, so they cannot
// overwrite the stored sides.
void TFormResolution::ParamChange(const void* ASender) {
  if (FParamChanging) return;
  FParamChanging = true;
  const Single r = Single(Integer(NumResolution.Value() + 0.5f));
  const TUnitType uW = unitOfRow(CmbWidth, kPercentList);
  const TUnitType uH = unitOfRow(CmbHeight, kPercentList);
  const Single w0 = Single(FInitW), h0 = Single(FInitH);

  auto unitRange = [&](TUnitType u, Single init, Single& lo, Single& hi) {
    // Percent limits are the pixel limits relative to the initial side: for an 800 pixel side, a
    // limit of 8 pixels becomes 1 percent.
    if (u == utpercent) {
      GetSizeRange(lo, hi, r, utpixel);
      lo = lo * 100.0f / init;
      hi = hi * 100.0f / init;
    } else {
      GetSizeRange(lo, hi, r, u);
    }
  };
  Single loW = 0, hiW = 0, loH = 0, hiH = 0;
  unitRange(uW, w0, loW, hiW);
  unitRange(uH, h0, loH, hiH);
  const bool fixed = ChkConstraint->isChecked();
  if (!fixed) {
    NumPixelW.SetValues(nullptr, NumPixelW.Value(), 8, 10000);
    NumPixelH.SetValues(nullptr, NumPixelH.Value(), 8, 10000);
    NumWidth.SetValues(nullptr, NumWidth.Value(), loW, hiW);
    NumHeight.SetValues(nullptr, NumHeight.Value(), loH, hiH);
  } else {
    // With the aspect kept, a side's range shrinks until its partner stays in range too. For 2000
    // x 1000 the pixel width runs from 16 to 10000 and the pixel height from 8 to 5000, so the
    // smallest width still gives a height of 8.
    NumWidth.SetValues(nullptr, NumWidth.Value(), std::max(loW, loW * w0 / h0),
                       std::min(hiW, hiW * w0 / h0));
    NumHeight.SetValues(nullptr, NumHeight.Value(), std::max(loH, loH * h0 / w0),
                        std::min(hiH, hiH * h0 / w0));
    const double dw = FInitW, dh = FInitH;
    NumPixelW.SetValues(nullptr, NumPixelW.Value(), Single(std::max(8.0, 8.0 * dw / dh)),
                        Single(std::min(10000.0, 10000.0 * dw / dh)));
    NumPixelH.SetValues(nullptr, NumPixelH.Value(), Single(std::max(8.0, 8.0 * dh / dw)),
                        Single(std::min(10000.0, 10000.0 * dh / dw)));
  }

  // What a unit field shows for a stored side.
  auto shown = [&](Single v, TUnitType unit, TUnitType list, Single init) {
    if (list == utpercent) return ConvertUnit(v, r, unit, utpixel) * 100.0f / init;
    return ConvertUnit(v, r, unit, list);
  };

  // A new unit only changes how the side is shown. The stored number and its unit stay, so
  // switching back and forth adds no rounding.
  if (ASender == CmbWidth) {
    NumWidth.SetValue(shown(FWidth, FWidthUnit, uW, w0));
  } else if (ASender == CmbHeight) {
    NumHeight.SetValue(shown(FHeight, FHeightUnit, uH, h0));
  } else if (ASender == &NumPixelW) {
    FWidth = NumPixelW.Value();
    FWidthUnit = utpixel;
    NumWidth.SetValue(uW == utpercent ? FWidth * 100.0f / w0 : ConvertUnit(FWidth, r, utpixel, uW));
  } else if (ASender == &NumPixelH) {
    FHeight = NumPixelH.Value();
    FHeightUnit = utpixel;
    NumHeight.SetValue(uH == utpercent ? FHeight * 100.0f / h0
                                       : ConvertUnit(FHeight, r, utpixel, uH));
  } else if (ASender == &NumWidth) {
    if (uW == utpercent) {
      // Percent is stored as pixels, so 50 on an 800 pixel side becomes 400 and its conversion
      // below does not depend on the resolution.
      FWidth = NumWidth.Value() * w0 / 100.0f;
      FWidthUnit = utpixel;
    } else {
      FWidth = NumWidth.Value();
      FWidthUnit = uW;
    }
    NumPixelW.SetValue(ConvertUnit(FWidth, r, FWidthUnit, utpixel));
  } else if (ASender == &NumHeight) {
    if (uH == utpercent) {
      FHeight = NumHeight.Value() * h0 / 100.0f;
      FHeightUnit = utpixel;
    } else {
      FHeight = NumHeight.Value();
      FHeightUnit = uH;
    }
    NumPixelH.SetValue(ConvertUnit(FHeight, r, FHeightUnit, utpixel));
  } else if (ASender == &NumResolution) {
    // A side shown in a unit takes the unit's value at the new resolution; a side shown in
    // percent keeps its stored size, and its fields follow what that size now is in pixels.
    if (uW != utpercent) {
      FWidth = NumWidth.Value();
      FWidthUnit = uW;
      NumPixelW.SetValue(ConvertUnit(FWidth, r, uW, utpixel));
    } else {
      // The stored unit may still be a physical one from before the list was set to percent. Then
      // the pixels do change with the resolution, and the percentage must be refreshed too.
      NumPixelW.SetValue(ConvertUnit(FWidth, r, FWidthUnit, utpixel));
      NumWidth.SetValue(shown(FWidth, FWidthUnit, uW, w0));
    }
    if (uH != utpercent) {
      FHeight = NumHeight.Value();
      FHeightUnit = uH;
      NumPixelH.SetValue(ConvertUnit(FHeight, r, uH, utpixel));
    } else {
      NumPixelH.SetValue(ConvertUnit(FHeight, r, FHeightUnit, utpixel));
      NumHeight.SetValue(shown(FHeight, FHeightUnit, uH, h0));
    }
  }

  if (fixed) {
    // Picks the side that leads. On a resolution change a percent side follows the other one; with
    // both in percent the width leads, as it is tested first. With neither in percent no side
    // follows, since both were converted above.
    const bool fromWidth = ASender == &NumPixelW || ASender == &NumWidth ||
                           (ASender == &NumResolution && uH == utpercent);
    const bool fromHeight = ASender == &NumPixelH || ASender == &NumHeight ||
                            (ASender == &NumResolution && uW == utpercent);
    if (fromWidth) {
      // The leader's unit is copied along with the scaled number: from 800 x 600, a width of 400
      // pixels gives a height of 300 pixels.
      FHeight = FWidth * h0 / w0;
      FHeightUnit = FWidthUnit;
      NumPixelH.SetValue(ConvertUnit(FHeight, r, FHeightUnit, utpixel));
      NumHeight.SetValue(uH == utpercent ? NumPixelH.Value() * 100.0f / h0
                                         : ConvertUnit(FHeight, r, FHeightUnit, uH));
    } else if (fromHeight) {
      FWidth = FHeight * w0 / h0;
      FWidthUnit = FHeightUnit;
      NumPixelW.SetValue(ConvertUnit(FWidth, r, FWidthUnit, utpixel));
      NumWidth.SetValue(uW == utpercent ? NumPixelW.Value() * 100.0f / w0
                                        : ConvertUnit(FWidth, r, FWidthUnit, uW));
    }
  }
  FParamChanging = false;
}

// Cancel and an OK without a change both return false, so a caller cannot tell them apart. The
// comparison uses rounded results, so a fraction that rounds back to the old size is no change.
bool ShowResolutionDialog(TResolutionValue& AValue) {
  TFormResolution form;
  form.InitValues(AValue.Width, AValue.Height, AValue.Resolution);
  if (form.exec() != QDialog::Accepted) return false;
  const Integer w = form.GetNewWidth(), h = form.GetNewHeight(), r = form.GetNewResolution();
  if (w == AValue.Width && h == AValue.Height && r == AValue.Resolution) return false;
  AValue.Width = w;
  AValue.Height = h;
  AValue.Resolution = r;
  return true;
}

}  // namespace vg::dialogs
