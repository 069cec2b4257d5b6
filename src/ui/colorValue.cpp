/*
 * Converts, compares and stores colours that are held in three models at once. RGB is the hub: a
 * setter for HSV or HSL first derives RGB and then computes the remaining model from that. Each
 * setter begins with a comparison, so a repeated value leaves the stored numbers untouched.
 */
#include "ui/colorValue.h"

#include "ui/colorModel.h"
#include "ui/color32.h"
#include "ui/singleCompare.h"

namespace vg::ui {
namespace {

bool sameRGB(const TRGBSingle& a, const TRGBSingle& b) {
  return same(a.r, b.r) && same(a.g, b.g) && same(a.b, b.b);
}
bool sameHSV(const THSVSingle& a, const THSVSingle& b) {
  return same(a.h, b.h) && same(a.s, b.s) && same(a.v, b.v);
}
bool sameHSL(const THSLSingle& a, const THSLSingle& b) {
  return same(a.h, b.h) && same(a.s, b.s) && same(a.l, b.l);
}

}  // namespace

TComponents ModelComponents(const TColorPickerValue& value, Integer model) {
  switch (model) {
    case cmRGB:
      return {value.rgb.r, value.rgb.g, value.rgb.b};
    case cmHSV:
      return {value.hsv.h, value.hsv.s, value.hsv.v};
    case cmHSL:
      return {value.hsl.h, value.hsl.s, value.hsl.l};
    default:
      return {0, 0, 0};
  }
}

Integer IsEqualPickerColor(const TColorPickerValue& col1, const TColorPickerValue& col2) {
  if (!sameRGB(col1.rgb, col2.rgb) || !sameHSV(col1.hsv, col2.hsv) ||
      !sameHSL(col1.hsl, col2.hsl)) {
    return 2;
  }
  return col1.space != col2.space ? 1 : 0;
}

Byte PickerComponentByte(Single c) {
  if (!(c > 0)) return 0;  // NaN too
  if (c > 1) c = 1;
  const Single scaled = c * 255.0f;
  // Rounds to the nearest byte: 0.5 scales to 127.5 and becomes 128, while 1 scales to 255,
  // becomes 255.5 and is cut to 255, so the result fits.
  return Byte(Integer(double(scaled) + 0.5));
}

TColor32 PickerValueToColor32(const TColorPickerValue& value, Byte alpha) {
  return MakeColor32(PickerComponentByte(value.rgb.b), PickerComponentByte(value.rgb.g),
                     PickerComponentByte(value.rgb.r), alpha);
}

TColorPickerValue RGBToPickerValue(const TRGBSingle& rgb) {
  TColorPickerValue v;
  v.space = cpRGB;
  v.rgb = rgb;
  RGBToHSVSingle(v.hsv.h, v.hsv.s, v.hsv.v, rgb.r, rgb.g, rgb.b);
  RGBToHSLSingle(v.hsl.h, v.hsl.s, v.hsl.l, rgb.r, rgb.g, rgb.b);
  return v;
}

TColorPickerValue Color32ToPickerValue(TColor32 color) {
  return RGBToPickerValue(
      {Single(color.r * kInv255), Single(color.g * kInv255), Single(color.b * kInv255)});
}

void TColorManager::SetRgb(const TRGBSingle& value) {
  // The early return also protects the hues: setting a stored grey again does not replace a hue
  // kept from an earlier SetHsv.
  if (sameRGB(value, FRGB)) return;
  FRGB = value;
  RGBToHSVSingle(FHSV.h, FHSV.s, FHSV.v, FRGB.r, FRGB.g, FRGB.b);
  RGBToHSLSingle(FHSL.h, FHSL.s, FHSL.l, FRGB.r, FRGB.g, FRGB.b);
}

void TColorManager::SetHsv(const THSVSingle& value) {
  if (sameHSV(value, FHSV)) return;
  FHSV = value;
  HSVToRGBSingle(FRGB.r, FRGB.g, FRGB.b, FHSV.h, FHSV.s, FHSV.v);
  RGBToHSLSingle(FHSL.h, FHSL.s, FHSL.l, FRGB.r, FRGB.g, FRGB.b);
  // A grey carries no hue in RGB, so the hue just derived from it could differ from the one set.
  FHSL.h = FHSV.h;
}

void TColorManager::SetHsl(const THSLSingle& value) {
  if (sameHSL(value, FHSL)) return;
  FHSL = value;
  HSLToRGBSingle(FRGB.r, FRGB.g, FRGB.b, FHSL.h, FHSL.s, FHSL.l);
  RGBToHSVSingle(FHSV.h, FHSV.s, FHSV.v, FRGB.r, FRGB.g, FRGB.b);
  // At lightness 0 or 1 the RGB is black or white, and without this copy the hue would be lost on
  // the way.
  FHSV.h = FHSL.h;
}

void TColorManager::SetColors(const TColorPickerValue& value) {
  const Integer r = IsEqualPickerColor(Colors(), value);
  if (r == 0) return;
  FSpace = value.space;
  // A result of 1 means that only the space changed. On 2 the models are not checked against each
  // other, so the caller must pass three that describe one colour.
  if (r == 2) {
    FRGB = value.rgb;
    FHSV = value.hsv;
    FHSL = value.hsl;
  }
}

TColor32 TColorManager::Color32() const {
  return MakeColor32(PickerComponentByte(FRGB.b), PickerComponentByte(FRGB.g),
                     PickerComponentByte(FRGB.r), 0);
}

void TColorManager::SetColor32(TColor32 color) {
  SetValues(Single(color.r / 255.0), Single(color.g / 255.0), Single(color.b / 255.0), cpRGB);
}

void TColorManager::SetValues(Single c0, Single c1, Single c2, Integer space) {
  // The space only selects the model: cpSHV (4) gives 4 / 3 = 1, cmHSV, so c0 is still the hue
  // although that space shows saturation on its bar.
  switch (ColorModelOf(space)) {
    case cmRGB:
      SetRgb({c0, c1, c2});
      break;
    case cmHSV:
      SetHsv({c0, c1, c2});
      break;
    case cmHSL:
      SetHsl({c0, c1, c2});
      break;
    default:
      break;
  }
}

}  // namespace vg::ui
