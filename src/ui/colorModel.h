// The program's own conversions between RGB and the HSV and HSL colour models. Red, green,
// blue, saturation, value and lightness are 0..1 (bytes 0..255); hue is an angle in radians,
// red at 0, green at 2pi/3, blue at -2pi/3. Hue is stepped 1536 times per turn, six sectors of
// 256 steps.
#pragma once

#include "base/types.h"

namespace vg::ui {

// The hue step of an angle, Trunc(H * 1536 / 2pi) with the product in double precision (NaN and
// infinities give 0; beyond the Integer range the step within the turn is kept), and the same
// reduced to 0..1535.
Integer HueIndex(Single h);
Integer ReduceHueIndex(Integer idx);

void RGBToHSVSingle(Single& h, Single& s, Single& v, Single r, Single g, Single b);
void RGBToHSLSingle(Single& h, Single& s, Single& l, Single r, Single g, Single b);
void HSVToRGBSingle(Single& r, Single& g, Single& b, Single h, Single s, Single v);
void HSVToRGBBytes(Byte& r, Byte& g, Byte& b, Single h, Single s, Single v);
void HSLToRGBSingle(Single& r, Single& g, Single& b, Single h, Single s, Single l);
void HSLToRGBBytes(Byte& r, Byte& g, Byte& b, Single h, Single s, Single l);
Single HSLChannelSingle(Single m1, Single m2, Integer h);
Byte HSLChannelByte(Single m1, Single m2, Integer h);

}  // namespace vg::ui
