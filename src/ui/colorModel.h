// The program's own conversions between RGB and the HSV and HSL colour models. Red, green,
// blue, saturation, value and lightness are 0..1 (bytes 0..255); hue is an angle in radians,
// red at 0, green at 2pi/3, blue at -2pi/3. Hue is stepped 1536 times per turn, six sectors of
// 256 steps.
#pragma once

#include <algorithm>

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

namespace colorModelDetail {

inline Byte toByte(Integer v) { return Byte(std::clamp(v, 0, 255)); }

// Trunc of a value that may be out of range or not a number: NaN gives 0, the rest saturates
// at +-2^30 (every caller clamps into a byte afterwards).
inline Integer truncSafe(Single x) {
  if (!(x == x)) return 0;
  return Integer(std::clamp(x, -1073741824.0f, 1073741824.0f));
}

// The HSL channel at reduced hue step h (0..1535).
inline Single hslChannel(Single m1, Single m2, Integer h) {
  const Single f = Single(h) / 256.0f;
  if (h < 256) return m1 + (m2 - m1) * f;
  if (h < 768) return m2;
  if (h < 1024) return m1 + (m2 - m1) * (4.0f - f);
  return m1;
}

inline Integer reduceStep(Integer step) { return step >= 1536 ? step - 1536 : step; }

}  // namespace colorModelDetail

// HSVToRGBBytes with the hue given as its step ReduceHueIndex(HueIndex(h)): the same bytes, for
// fills that find the steps of a row or a wheel once.
inline void HSVStepToRGBBytes(Byte& r, Byte& g, Byte& b, Integer idx, Single s, Single v) {
  using namespace colorModelDetail;
  s = std::clamp(s, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  const Integer vb = truncSafe(v * 255.0f + 0.5f);
  Integer ri = vb, gi = vb, bi = vb;
  if (s > 0) {
    const Single c = s * v;
    const Integer cb = truncSafe(c * 255.0f + 0.5f);
    switch (idx / 256) {
      case 0:
        gi = vb + truncSafe(c * Single(idx - 255) - 0.5f);
        bi = vb - cb;
        break;
      case 1:
        ri = vb - truncSafe(c * Single(idx - 256) + 0.5f);
        bi = vb - cb;
        break;
      case 2:
        ri = vb - cb;
        bi = vb + truncSafe(c * Single(idx - 767) - 0.5f);
        break;
      case 3:
        ri = vb - cb;
        gi = vb - truncSafe(c * Single(idx - 768) + 0.5f);
        break;
      case 4:
        ri = vb + truncSafe(c * Single(idx - 1279) - 0.5f);
        gi = vb - cb;
        break;
      default:
        gi = vb - cb;
        bi = vb - truncSafe(c * Single(idx - 1280) + 0.5f);
        break;
    }
  }
  r = toByte(ri);
  g = toByte(gi);
  b = toByte(bi);
}

// HSLToRGBBytes with the hue given as its step ReduceHueIndex(HueIndex(h)).
inline void HSLStepToRGBBytes(Byte& r, Byte& g, Byte& b, Integer idx, Single s, Single l) {
  using namespace colorModelDetail;
  r = g = b = toByte(truncSafe(l * 255.0f + 0.5f));
  if (s <= 0) return;
  const Single m2 = l <= 0.5f ? l * (s + 1.0f) : l + (1.0f - l) * s;
  const Single m1 = 2.0f * l - m2;
  r = toByte(truncSafe(hslChannel(m1, m2, reduceStep(idx + 512)) * 255.0f + 0.5f));
  g = toByte(truncSafe(hslChannel(m1, m2, idx) * 255.0f + 0.5f));
  b = toByte(truncSafe(hslChannel(m1, m2, idx < 512 ? idx + 1024 : idx - 512) * 255.0f + 0.5f));
}

}  // namespace vg::ui
