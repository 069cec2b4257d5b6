// The colour value every colour control exchanges: one colour in RGB, HSV and HSL at once (32-bit
// floats, hue an angle in radians) with the colour space it is edited in, and the colour manager
// that keeps the three models of one value consistent. Plain C++.
#pragma once

#include <array>
#include <initializer_list>

#include "base/types.h"
#include "ui/color32.h"

namespace vg::ui {

// The nine spaces, one byte. The group (0-2 RGB, 3-5 HSV, 6-8 HSL) is the model a space edits;
// the letter order is the pickers' presentation order (bar, horizontal axis, vertical axis) and
// never reorders stored components.
enum TColorPickerSpace : Byte { cpRGB, cpGRB, cpBRG, cpHSV, cpSHV, cpVHS, cpHSL, cpSHL, cpLHS };
inline constexpr Integer kColorPickerSpaceCount = 9;

// A set of spaces in 16 bits (bit n for value n); a value of 16 or more is never a member.
class TColorPickerSpaces {
 public:
  constexpr TColorPickerSpaces() = default;
  constexpr TColorPickerSpaces(std::initializer_list<TColorPickerSpace> spaces) {
    for (TColorPickerSpace s : spaces) FBits = Word(FBits | 1u << s);
  }
  constexpr bool Contains(Integer space) const {
    return space >= 0 && space < 16 && (FBits >> space & 1u) != 0;
  }
  constexpr Word Bits() const { return FBits; }
  friend constexpr bool operator==(TColorPickerSpaces, TColorPickerSpaces) = default;

 private:
  Word FBits = 0;
};

enum TColorModel : Integer { cmRGB, cmHSV, cmHSL };
// The model of a space; spaces beyond 8 have none (-1).
constexpr Integer ColorModelOf(Integer space) { return space >= 0 && space < 9 ? space / 3 : -1; }

// The stored index (0..2 of r, g, b; h, s, v; h, s, l) of the component a space shows on the bar
// and on the horizontal and vertical axes.
struct TSpaceAxes {
  Integer bar, x, y;
};
// clang-format off
inline constexpr TSpaceAxes kSpaceAxes[9] = {
  {0, 1, 2},  // cpRGB: red;        green, blue
  {1, 0, 2},  // cpGRB: green;      red, blue
  {2, 0, 1},  // cpBRG: blue;       red, green
  {0, 1, 2},  // cpHSV: hue;        saturation, value
  {1, 0, 2},  // cpSHV: saturation; hue, value
  {2, 0, 1},  // cpVHS: value;      hue, saturation
  {0, 1, 2},  // cpHSL: hue;        saturation, lightness
  {1, 0, 2},  // cpSHL: saturation; hue, lightness
  {2, 0, 1},  // cpLHS: lightness;  hue, saturation
};
// clang-format on

struct TRGBSingle {
  Single r = 0, g = 0, b = 0;
};
struct THSVSingle {
  Single h = 0, s = 0, v = 0;
};
struct THSLSingle {
  Single h = 0, s = 0, l = 0;
};

struct TColorPickerValue {
  TColorPickerSpace space = cpRGB;
  TRGBSingle rgb;
  THSVSingle hsv;
  THSLSingle hsl;
};

using TComponents = std::array<Single, 3>;
// The three components of one model of a value, in stored order.
TComponents ModelComponents(const TColorPickerValue& value, Integer model);

// 0 when equal, 1 when only the spaces differ, 2 when any component differs (a NaN differs from
// everything, itself included).
Integer IsEqualPickerColor(const TColorPickerValue& col1, const TColorPickerValue& col2);
// A component as a byte: clamped into 0..1 (NaN as 0), times 255 in Single, plus 0.5 in double,
// truncated.
Byte PickerComponentByte(Single c);
// The red, green and blue bytes of the value with the given alpha.
TColor32 PickerValueToColor32(const TColorPickerValue& value, Byte alpha);
// The value in cpRGB with both hues computed from RGB.
TColorPickerValue RGBToPickerValue(const TRGBSingle& rgb);
// The colour's red, green and blue / 255 (its alpha ignored) in cpRGB.
TColorPickerValue Color32ToPickerValue(TColor32 color);

// Holds one value. Setting one model recomputes the other two; a model set to its stored
// components changes nothing. Setting HSV or HSL keeps the hue as set in both hue fields, also
// for greys. The manager notifies no one: its owning control does.
class TColorManager {
 public:
  TColorManager() = default;

  TColorPickerSpace ColorSpace() const { return FSpace; }
  const TRGBSingle& rgb() const { return FRGB; }
  const THSVSingle& hsv() const { return FHSV; }
  const THSLSingle& hsl() const { return FHSL; }
  void SetRgb(const TRGBSingle& value);
  void SetHsv(const THSVSingle& value);
  void SetHsl(const THSLSingle& value);
  // The whole value; a value that differs in a component is copied as it is, not recomputed.
  TColorPickerValue Colors() const { return {FSpace, FRGB, FHSV, FHSL}; }
  void SetColors(const TColorPickerValue& value);
  // Alpha 0; written: red, green and blue / 255 in cpRGB terms (the space stays).
  TColor32 Color32() const;
  void SetColor32(TColor32 color);
  // Sets the model of the space's group from three components in stored order; the stored space
  // stays. A space beyond 8 changes nothing.
  void SetValues(Single c0, Single c1, Single c2, Integer space);
  // The components of the model of a space's group, in stored order.
  TComponents Components(Integer space) const {
    return ModelComponents(Colors(), ColorModelOf(space));
  }

 private:
  TColorPickerSpace FSpace = cpRGB;
  TRGBSingle FRGB;
  THSVSingle FHSV;
  THSLSingle FHSL;
};

}  // namespace vg::ui
