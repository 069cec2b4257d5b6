#include "ui/colorModel.h"
#include "ui/color32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vg::ui {
namespace {

constexpr double kPiThird = std::numbers::pi / 3;
constexpr double kHueSteps = 244.46199258915124;  // 1536 / 2pi

using colorModelDetail::toByte;
using colorModelDetail::truncSafe;

// Steps 3 and 4 of the HSV hue: the hue of the maximum channel, offset by the others.
Single hueOf(Single r, Single g, Single b, Single mx, Single d) {
  Single h;
  if (r == mx) {
    h = g - b;
  } else if (g != mx) {
    h = r - g - 2.0f * d;  // blue is the maximum
  } else {
    h = b - r + 2.0f * d;  // green is the maximum
  }
  // Product and quotient in double precision, stored as Single.
  return Single(double(h) * kPiThird / double(d));
}

}  // namespace

Integer HueIndex(Single h) {
  const double x = double(h) * kHueSteps;
  if (!std::isfinite(x)) return 0;
  // Beyond the Integer range only the step within the turn matters, which fmod keeps exactly.
  if (std::fabs(x) >= 1073741824.0) return Integer(std::fmod(std::trunc(x), 1536.0));
  return Integer(x);
}

Integer ReduceHueIndex(Integer idx) {
  idx %= 1536;
  return idx < 0 ? idx + 1536 : idx;
}

void RGBToHSVSingle(Single& h, Single& s, Single& v, Single r, Single g, Single b) {
  if (r == g && g == b) {
    h = 0;
    s = 0;
    v = b;
    return;
  }
  v = std::max({r, g, b});
  const Single d = v - std::min({r, g, b});
  s = d / v;
  h = hueOf(r, g, b, v, d);
}

void RGBToHSLSingle(Single& h, Single& s, Single& l, Single r, Single g, Single b) {
  const Single mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (mx <= 0) {
    h = s = l = 0;
    return;
  }
  if (mn >= 1) {
    h = s = 0;
    l = 1;
    return;
  }
  l = (mx + mn) / 2.0f;
  const Single d = mx - mn;
  s = l <= 0.5f ? d / (mx + mn) : d / (2.0f - (mx + mn));
  h = double(d) < 0.0001 ? 0.0f : hueOf(r, g, b, mx, d);
}

void HSVToRGBSingle(Single& r, Single& g, Single& b, Single h, Single s, Single v) {
  v = std::clamp(v, 0.0f, 1.0f);
  r = g = b = v;
  if (s <= 0) return;
  const Single c = std::min(s, 1.0f) * v;
  const Integer k = ReduceHueIndex(HueIndex(h));
  // v + c * (k - m) / 255 with the division a product in double precision, stored as Single.
  const auto ramp = [&](Integer m) { return Single(double(v) + double(c) * (k - m) * kInv255); };
  switch (k / 256) {
    case 0:
      g = ramp(255);
      b = v - c;
      break;
    case 1:
      r = Single(double(v) - double(c) * (k - 256) * kInv255);
      b = v - c;
      break;
    case 2:
      r = v - c;
      b = ramp(767);
      break;
    case 3:
      r = v - c;
      g = Single(double(v) - double(c) * (k - 768) * kInv255);
      break;
    case 4:
      r = ramp(1279);
      g = v - c;
      break;
    default:
      g = v - c;
      b = Single(double(v) - double(c) * (k - 1280) * kInv255);
      break;
  }
}

void HSVToRGBBytes(Byte& r, Byte& g, Byte& b, Single h, Single s, Single v) {
  HSVStepToRGBBytes(r, g, b, ReduceHueIndex(HueIndex(h)), s, v);
}

namespace {

Single hslChannel(Single m1, Single m2, Integer h) {
  return colorModelDetail::hslChannel(m1, m2, ReduceHueIndex(h));
}

// m1 and m2 of the HSL model, and the unreduced hue index.
void hslParams(Single& m1, Single& m2, Integer& idx, Single h, Single s, Single l) {
  m2 = l <= 0.5f ? l * (s + 1.0f) : l + (1.0f - l) * s;
  m1 = 2.0f * l - m2;
  idx = HueIndex(h);
}

}  // namespace

Single HSLChannelSingle(Single m1, Single m2, Integer h) {
  return std::clamp(hslChannel(m1, m2, h), 0.0f, 1.0f);
}

Byte HSLChannelByte(Single m1, Single m2, Integer h) {
  return toByte(truncSafe(hslChannel(m1, m2, h) * 255.0f + 0.5f));
}

void HSLToRGBSingle(Single& r, Single& g, Single& b, Single h, Single s, Single l) {
  r = g = b = l;
  if (s <= 0) return;
  Single m1, m2;
  Integer idx;
  hslParams(m1, m2, idx, h, s, l);
  r = HSLChannelSingle(m1, m2, idx + 512);
  g = HSLChannelSingle(m1, m2, idx);
  b = HSLChannelSingle(m1, m2, idx - 512);
}

void HSLToRGBBytes(Byte& r, Byte& g, Byte& b, Single h, Single s, Single l) {
  HSLStepToRGBBytes(r, g, b, ReduceHueIndex(HueIndex(h)), s, l);
}

}  // namespace vg::ui
