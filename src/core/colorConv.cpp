/*
 * Converts single colours between RGB bytes and HSV, HLS, HCY or CMYK, and copies or reorders
 * three- and four-byte pixels. HSV, HLS and CMYK use 16.16 fixed point, with hue in degrees and
 * the other components on a 0..255 scale, while HCY takes whole units. HSV, HLS and CMYK results
 * are written as R, G, B, but HCY results as B, G, R. Both HCY routes share the sector table and
 * hcySectorLevels; the faster one reads its hue terms from a table built on first use.
 */
#include "core/colorConv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/exUtils.h"
#include "core/pixelPut.h"

namespace vg {

namespace {

constexpr Integer kDeg60 = 0x3C0000;
constexpr Integer kDeg120 = 0x780000;
constexpr Integer kDeg180 = 0xB40000;
constexpr Integer kDeg240 = 0xF00000;
constexpr Integer kDeg360 = 0x1680000;

// Drops the 16-bit fraction without rounding, so 127.99 becomes 127.
Byte hi16(Integer v) { return static_cast<Byte>(static_cast<Cardinal>(v) >> 16); }

}  // namespace

void hsvToRgb(const sxHSV& hsv, PByte rgb) {
  if (hsv.s == 0) {
    rgb[0] = rgb[1] = rgb[2] = hi16(hsv.v);
    return;
  }
  Integer h = hsv.h;
  while (h < 0) h += kDeg360;
  while (h >= kDeg360) h -= kDeg360;
  // The loops above leave h in 0..359.99 degrees, so i is 0..5 and the switch's default is sector
  // 5.
  const Integer i = h / kDeg60;
  // Position within the sector, 0 up to 1. Hue 30 with full s and v gives i = 0, f = 0.5, t =
  // floor(127.5) = 127 and so RGB (255, 127, 0).
  const float f = static_cast<float>(h / 3932160.0 - i);
  const double V = hsv.v / (255.0 * 65536.0);
  const double S = hsv.s / (255.0 * 65536.0);
  const Byte p = static_cast<Byte>(static_cast<Integer>(std::floor(255 * V * (1 - S))));
  const Byte q = static_cast<Byte>(static_cast<Integer>(std::floor(255 * V * (1 - f * S))));
  const Byte t = static_cast<Byte>(static_cast<Integer>(std::floor(255 * V * (1 - (1 - f) * S))));
  const Byte vb = hi16(hsv.v);
  Byte r = 0, g = 0, b = 0;
  // clang-format off
  switch (i) {
    case 0: r = vb; g = t; b = p; break;
    case 1: r = q; g = vb; b = p; break;
    case 2: r = p; g = vb; b = t; break;
    case 3: r = p; g = q; b = vb; break;
    case 4: r = t; g = p; b = vb; break;
    default: r = vb; g = p; b = q; break;
  }
  // clang-format on
  rgb[0] = r;
  rgb[1] = g;
  rgb[2] = b;
}

sxHLS rgbToHls(Byte R, Byte G, Byte B) {
  sxHLS out;
  const Byte bmx = std::max(R, std::max(G, B));
  const Byte bmn = std::min(R, std::min(G, B));
  // Greys leave here because delta would be 0 below, and white would also make the saturation
  // divisor 0.
  if (bmx == bmn) {
    out.h = 0;
    out.l = Integer(R) << 16;
    out.s = 0;
    return out;
  }
  // Rescales 0..255 to 0..0x10000, so that 1.0 is exact for a full channel.
  const Integer r = static_cast<Integer>((Cardinal(R) << 16) / 255u);
  const Integer g = static_cast<Integer>((Cardinal(G) << 16) / 255u);
  const Integer b = static_cast<Integer>((Cardinal(B) << 16) / 255u);
  const Integer mx = std::max(r, std::max(g, b));
  const Integer mn = std::min(r, std::min(g, b));
  const Integer delta = mx - mn;
  const Integer half = (mx + mn) >> 1;
  // Chroma is divided by the largest value possible at this lightness: the sum of the extremes in
  // the dark half, 2.0 minus that sum in the light half.
  if (half <= 0x8000)
    out.s = fixDiv(delta, mx + mn) * 255;
  else
    out.s = fixDiv(delta, 0x20000 - (mx + mn)) * 255;
  out.l = half * 255;
  Integer hue;
  if (mx == r)
    hue = fixDiv(g - b, delta);
  else if (mx == g)
    hue = fixDiv(b - r, delta) + 0x20000;
  else
    hue = fixDiv(r - g, delta) + 0x40000;
  // hue counts sectors in 16.16, so times 60 gives degrees. It is negative when red is largest and
  // blue exceeds green: magenta gives -1.0, hence -60, wrapped to 300.
  out.h = hue * 60;
  if (out.h < 0) out.h += kDeg360;
  return out;
}

void hlsToRgb(const sxHLS& hls, PByte rgb) {
  if (hls.s == 0) {
    rgb[0] = rgb[1] = rgb[2] = hi16(hls.l);
    return;
  }
  const Integer L = hls.l / 255;
  const Integer S = hls.s / 255;
  // m2 and m1 are the largest and smallest channel levels, with 0x10000 as 1.0. Pure red has L =
  // 0x8000 and S = 0x10000, giving m2 = 0x10000 and m1 = 0.
  const Integer m2 = (L <= 0x8000) ? fixMul(L, S + 0x10000) : L + S - fixMul(L, S);
  const Integer m1 = 2 * L - m2;
  // One channel's level at its own hue offset: a ramp up over 60 degrees, flat at m2 to 180, a
  // ramp down to 240, then m1. The factor 255 returns to the byte scale that hi16 expects.
  auto hue = [m1, m2](Integer a) -> Integer {
    while (a > kDeg360) a -= kDeg360;  // exactly 360 degrees stays 360
    while (a < 0) a += kDeg360;
    if (a < kDeg60) return (m1 + fixMul(m2 - m1, a) / 60) * 255;
    if (a < kDeg180) return m2 * 255;
    if (a < kDeg240) return (m1 + fixMul(m2 - m1, kDeg240 - a) / 60) * 255;
    // An angle of exactly 360 ends here with m1, the same level the first ramp gives at 0.
    return m1 * 255;
  };
  rgb[0] = hi16(hue(hls.h + kDeg120));
  rgb[1] = hi16(hue(hls.h));
  rgb[2] = hi16(hue(hls.h - kDeg120));
}

sxHLS bgraToHls(const sBGRA* p) { return rgbToHls(p->r, p->g, p->b); }

// Alpha in the target pixel is left as it was.
void hlsToBgra(const sxHLS& hls, sBGRA* p) {
  Byte rgb[3];
  hlsToRgb(hls, rgb);
  p->r = rgb[0];
  p->g = rgb[1];
  p->b = rgb[2];
}

namespace {

// One row per hue sector of 60 degrees: component indices (0 = B, 1 = G, 2 = R) of the
// largest, middle and smallest values.
struct HcySector {
  int mx, mid, mn;
};
constexpr HcySector kHcySectors[6] = {
    {2, 1, 0}, {1, 2, 0}, {1, 0, 2}, {0, 1, 2}, {0, 2, 1}, {2, 0, 1},
};
constexpr double kHcyWeight[3] = {0.1145, 0.5866, 0.2989};  // B, G, R
// Divisor base when the largest component overflows, by its index (B, G, R).
constexpr double kHcyK[3] = {0.8855, 0.4134, 0.7011};

// The three component levels of a sector, hue part x, chroma C and luma Y (each step rounded
// to single as written).
struct HcyLevels {
  float largest, middle, smallest;
};
// Adds the same offset m to all three components so that their weighted sum equals Y. If that
// leaves 0..1, chroma is reduced instead, which keeps hue and luma.
inline HcyLevels hcySectorLevels(const HcySector& s, float x, float C, float Y) {
  const double wMax = kHcyWeight[s.mx];
  const double wMid = kHcyWeight[s.mid];
  const float mid = static_cast<float>(x * C);
  const float m = static_cast<float>(Y - (wMax * C + wMid * mid));
  if (m < 0) {
    // Equals Y / (x * wMid + wMax), the chroma at which the smallest component is exactly 0. For
    // red with x = 0, C = 1 and Y = 0.2, m is -0.0989 and c2 about 0.669.
    const float c2 = static_cast<float>(C + m / (x * wMid + wMax));
    return {c2, static_cast<float>(x * c2), 0};
  }
  HcyLevels l{static_cast<float>(C + m), static_cast<float>(mid + m), m};
  if (l.largest > 1.0) {
    // Solves c2 + m2 = 1, putting the largest component at the top of the range. The divisor stays
    // positive because x is at most 1, leaving at least the smallest component's weight.
    const float c2 = static_cast<float>((1 - Y) / (kHcyK[s.mx] - x * wMid));
    const float middle = static_cast<float>(x * c2);
    const float m2 = static_cast<float>(Y - (wMax * c2 + wMid * middle));
    l = {static_cast<float>(c2 + m2), static_cast<float>(middle + m2), m2};
  }
  return l;
}

}  // namespace

// Reference version. A hue of 360 or more matches no sector and gives black, unless chroma is 0,
// which returns grey first.
void hcyToBgrPlain(const sHCY& hcy, PByte bgr) {
  if (hcy.c == 0) {
    bgr[0] = bgr[1] = bgr[2] = static_cast<Byte>(hcy.y);
    return;
  }
  const float C = static_cast<float>(hcy.c * (1.0 / 255));
  const float Y = static_cast<float>(hcy.y * (1.0 / 255));
  // Triangle wave for the middle component: 0 at even multiples of 60 degrees, 1 at odd ones. Hue
  // 90 gives 0.5.
  const float x = static_cast<float>(1 - std::fabs((hcy.h % 120) * (1.0 / 60) - 1));
  // Narrowing to float before the floor lets a product just under a whole number at a sector
  // boundary round up to it; the table below must do the same.
  const double sectorF = std::floor(static_cast<float>(hcy.h * (1.0 / 60)));
  float out[3] = {0, 0, 0};
  if (sectorF >= 0 && sectorF < 6) {
    const HcySector& s = kHcySectors[static_cast<int>(sectorF)];
    const HcyLevels l = hcySectorLevels(s, x, C, Y);
    out[s.mx] = l.largest;
    out[s.mid] = l.middle;
    out[s.mn] = l.smallest;
  }
  for (int i = 0; i < 3; ++i)
    bgr[i] = static_cast<Byte>(static_cast<std::int64_t>(std::nearbyint(out[i] * 255.0)));
}

namespace {

// x(h) and the sector of each whole hue below 360, as hcyToBgrPlain computes them.
struct HcyHueRow {
  float x;
  int sector;  // 0..5
};
struct HcyHueTable {
  HcyHueRow row[360];
  HcyHueTable() {
    for (Cardinal h = 0; h < 360; ++h) {
      row[h].x = static_cast<float>(1 - std::fabs((h % 120) * (1.0 / 60) - 1));
      row[h].sector = static_cast<int>(std::floor(static_cast<float>(h * (1.0 / 60))));
    }
  }
};
const HcyHueTable& hcyHues() {
  static const HcyHueTable table;
  return table;
}

inline Byte unitToByte(float v) {
  const double t = v * 255.0;
  // A value that large never comes out of the steps above; the library call keeps it exact.
  const double r = std::fabs(t) < 1e15 ? nearestWhole(t) : std::nearbyint(t);
  return static_cast<Byte>(static_cast<std::int64_t>(r));
}

}  // namespace

// hcyToBgrPlain's steps with the hue's part read from a table and the rounding done inline.
void hcyToBgr(const sHCY& hcy, PByte bgr) {
  // Must come before the table lookup, which has rows for hues 0..359 only.
  if (hcy.h >= 360) {
    hcyToBgrPlain(hcy, bgr);
    return;
  }
  if (hcy.c == 0) {
    bgr[0] = bgr[1] = bgr[2] = static_cast<Byte>(hcy.y);
    return;
  }
  const float C = static_cast<float>(hcy.c * (1.0 / 255));
  const float Y = static_cast<float>(hcy.y * (1.0 / 255));
  const HcyHueRow& hr = hcyHues().row[hcy.h];
  const float x = hr.x;
  const HcySector& s = kHcySectors[hr.sector];
  const HcyLevels l = hcySectorLevels(s, x, C, Y);
  // Sector indices are also byte positions in B, G, R order, so the levels can be stored directly.
  bgr[s.mx] = unitToByte(l.largest);
  bgr[s.mid] = unitToByte(l.middle);
  bgr[s.mn] = unitToByte(l.smallest);
}

// Gives callers the constants hcySectorLevels uses. The sector is not checked and must be 0..5.
SHcySectorConsts hcySectorConsts(int sector) {
  const HcySector& s = kHcySectors[sector];
  return {kHcyWeight[s.mx], kHcyWeight[s.mid], kHcyK[s.mx], s.mx, s.mid, s.mn};
}

void cmykToRgb(const sxCMYK& cmyk, PByte rgb) {
  constexpr Integer kFull = 0xFF0000;
  // Share of light that black lets through, as a 16.16 fraction; it scales each channel after its
  // ink is subtracted.
  const Integer e = fixDiv(kFull - cmyk.k, kFull);
  const Integer ink[3] = {cmyk.c, cmyk.m, cmyk.y};
  for (int i = 0; i < 3; ++i) {
    const Integer v = fixMul(kFull - ink[i], e);
    // Adds one half before the fraction is dropped. With k = 127 and no ink the product can land
    // just under 128, and would otherwise become 127.
    rgb[i] = hi16(std::min(v + 0x8000, kFull));
  }
}

// Compares the first three bytes, so a fourth is ignored and both colours need the same byte
// order. The largest result is 3 * 255 * 255 = 195075.
Integer colorDistanceSq(const void* c1, const void* c2) {
  const Byte* a = static_cast<const Byte*>(c1);
  const Byte* b = static_cast<const Byte*>(c2);
  Integer sum = 0;
  for (int i = 0; i < 3; ++i) {
    const Integer d = Integer(a[i]) - Integer(b[i]);
    sum += d * d;
  }
  return sum;
}

PByte rgbToBgr(const Byte* source, PByte target) {
  const Byte s0 = source[0], s1 = source[1], s2 = source[2];  // source may alias target
  target[0] = s2;
  target[1] = s1;
  target[2] = s0;
  return target;
}

// Swapping the outer bytes is its own inverse, so the same routine serves both directions.
PByte bgrToRgb(const Byte* source, PByte target) { return rgbToBgr(source, target); }

// The target's alpha bytes are not written. The target advances faster than the source, so
// expanding in place would overwrite pixels not yet read.
void* copyBGRtoBGRA(void* target, const void* source, Integer count) {
  PByte d = static_cast<PByte>(target);
  const Byte* s = static_cast<const Byte*>(source);
  for (Integer i = 0; i < count; ++i, d += 4, s += 3) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
  return target;
}

// The target advances more slowly than the source, so packing a buffer onto its own start works.
void* copyBGRAtoBGR(void* target, const void* source, Integer count) {
  PByte d = static_cast<PByte>(target);
  const Byte* s = static_cast<const Byte*>(source);
  for (Integer i = 0; i < count; ++i, d += 3, s += 4) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  }
  return target;
}

}  // namespace vg
