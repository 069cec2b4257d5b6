// Pixel records beside sBGRA and the single-colour conversions between byte orders and
// colour models (HSV, HLS in two precisions, hue-chroma-luma, CMYK), luma and distance.
// All procedures are pure and touch only the memory handed to them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/pixelPut.h"
#include "core/types.h"

namespace vg {

// Bytes R, G, B, A in memory (the byte order of swatches and gradient stops).
struct sRGBA {
  Byte R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const sRGBA&, const sRGBA&) = default;
};
static_assert(sizeof(sRGBA) == 4);

// Three bytes B, G, R: a pixel of a 24-bit image.
struct sBGR {
  Byte b = 0, g = 0, r = 0;
  friend bool operator==(const sBGR&, const sBGR&) = default;
};
static_assert(sizeof(sBGR) == 3);

// Integer accumulators of pixel sums.
struct sdRGBA {
  Integer R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const sdRGBA&, const sdRGBA&) = default;
};

// Single-precision accumulators.
struct sfRGBA {
  Single R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const sfRGBA&, const sfRGBA&) = default;
};

// h: 16.16 degrees (wrapped into 0..360); s, v: 16.16 in 0..255.
struct sxHSV {
  Integer h = 0, s = 0, v = 0;
  friend bool operator==(const sxHSV&, const sxHSV&) = default;
};

// h: 16.16 degrees 0..<360; l, s: 16.16 in 0..255.
struct sxHLS {
  Integer h = 0, l = 0, s = 0;
  friend bool operator==(const sxHLS&, const sxHLS&) = default;
};

// Whole degrees 0..359; l, s 0..255.
struct sHLS {
  Integer h = 0, l = 0, s = 0;
  friend bool operator==(const sHLS&, const sHLS&) = default;
};

// 16.16 ink amounts in 0..255.
struct sxCMYK {
  Integer c = 0, m = 0, y = 0, k = 0;
  friend bool operator==(const sxCMYK&, const sxCMYK&) = default;
};

// Hue in whole degrees 0..359, chroma 0..255, luma 0..255.
struct sHCY {
  Cardinal h = 0, c = 0, y = 0;
  friend bool operator==(const sHCY&, const sHCY&) = default;
};

// Writes rgb[0..2] = R, G, B.
void hsvToRgb(const sxHSV& hsv, PByte rgb);
sxHLS rgbToHls(Byte r, Byte g, Byte b);
// Writes rgb[0..2] = R, G, B.
void hlsToRgb(const sxHLS& hls, PByte rgb);
sxHLS bgraToHls(const sBGRA* p);
// Stores B, G, R into *p; the alpha byte keeps its value.
void hlsToBgra(const sxHLS& hls, sBGRA* p);

// Written here so that per-pixel loops inline them.
inline sHLS bgrToHls360(Byte B, Byte G, Byte R) {
  auto unit = [](Byte c) {
    return static_cast<Integer>((static_cast<std::uint64_t>(c) * 0x80810000ull) >> 23);
  };
  const Integer r = unit(R), g = unit(G), b = unit(B);
  const Integer mx = std::max(r, std::max(g, b));
  const Integer mn = std::min(r, std::min(g, b));
  sHLS out;
  if (mx == mn) {
    out.h = 0;
    out.s = 0;
    out.l = static_cast<Integer>((Cardinal(mx) * 255u) >> 16);
    return out;
  }
  const Integer delta = mx - mn;
  if (mx == r)
    out.h = (g - b) * 60 / delta;
  else if (mx == g)
    out.h = (b - r) * 60 / delta + 120;
  else
    out.h = (r - g) * 60 / delta + 240;
  if (out.h < 0) out.h += 360;
  out.l = static_cast<Integer>((Cardinal(mx + mn) * 255u) >> 17);
  if (out.l <= 127)
    out.s = delta * 255 / (mx + mn);
  else
    out.s = delta * 255 / (0x20000 - (mx + mn));
  return out;
}

// Writes bgr[0..2] = B, G, R; a hue of 360 or more writes nothing.
inline void hls360ToBgr(const sHLS& hls, PByte bgr) {
  const Integer l = hls.l;
  if (hls.s == 0) {
    bgr[0] = bgr[1] = bgr[2] = static_cast<Byte>(l);
    return;
  }
  const Cardinal t = static_cast<Cardinal>(hls.h) * 1092u;
  const Cardinal sector = t >> 16;
  if (sector >= 6) return;  // hue out of range: the target is left as it was
  const Integer frac = static_cast<Integer>(t - (sector << 16));
  Cardinal cu = (l <= 127) ? Cardinal(2 * hls.s * l) : Cardinal(2 * hls.s * (255 - l));
  cu = div255(cu);
  const Integer c = static_cast<Integer>(cu);
  const Integer lo = l - (c >> 1);
  const Integer hi = c + lo;
  const Integer d = c * (frac - 0x8000);
  // Only the low byte is kept, so the kind of shift does not matter.
  const Integer up = static_cast<Integer>(static_cast<Cardinal>((l << 16) + d) >> 16);
  const Integer down = static_cast<Integer>(static_cast<Cardinal>((l << 16) - d) >> 16);
  Integer R, G, B;
  // clang-format off
  switch (sector) {
    case 0: R = hi; G = up; B = lo; break;
    case 1: R = down; G = hi; B = lo; break;
    case 2: R = lo; G = hi; B = up; break;
    case 3: R = lo; G = down; B = hi; break;
    case 4: R = up; G = lo; B = hi; break;
    default: R = hi; G = lo; B = down; break;
  }
  // clang-format on
  bgr[0] = static_cast<Byte>(B);
  bgr[1] = static_cast<Byte>(G);
  bgr[2] = static_cast<Byte>(R);
}

// std::nearbyint(v) in the default rounding (to nearest, ties to even) for |v| < 2^51, without
// the library call: the sum lies where whole numbers are the only doubles, and the difference
// is exact.
inline double nearestWhole(double v) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  return (v + kShift) - kShift;
}

// Hue-chroma-luma to colour keeping the luma; writes bgr[0..2] = B, G, R.
void hcyToBgr(const sHCY& hcy, PByte bgr);
// The same bytes, its steps written out one by one (the reference for the tests).
void hcyToBgrPlain(const sHCY& hcy, PByte bgr);
inline void hcyToBgr(Cardinal h, Cardinal c, Cardinal y, PByte bgr) {
  hcyToBgr(sHCY{h, c, y}, bgr);
}

// The constants hcyToBgr takes in one 60-degree hue sector (0..5): the luma weights of the
// largest and middle components, the divisor base when the largest overflows, and the indices
// (0 = B, 1 = G, 2 = R) of the largest, middle and smallest components. For packed forms.
struct SHcySectorConsts {
  double wMax, wMid, k;
  int mx, mid, mn;
};
SHcySectorConsts hcySectorConsts(int sector);

// Writes rgb[0..2] = R, G, B.
void cmykToRgb(const sxCMYK& cmyk, PByte rgb);

// Squared distance of the B, G, R bytes of two 32-bit colours; alpha ignored.
Integer colorDistanceSq(const void* c1, const void* c2);

// (R*19595 + G*38469 + B*7472) >> 16 in unsigned 32-bit arithmetic.
inline Cardinal calcLumaRGB(Cardinal r, Cardinal g, Cardinal b) {
  return (r * 19595u + g * 38469u + b * 7472u) >> 16;
}
inline Cardinal calcLuma(const sBGRA* p) { return calcLumaRGB(p->r, p->g, p->b); }

// target[0] = source[2], target[1] = source[1], target[2] = source[0]; returns target.
PByte rgbToBgr(const Byte* source, PByte target);
PByte bgrToRgb(const Byte* source, PByte target);

// 0xAARRGGBB <-> 0xAABBGGRR.
constexpr Cardinal swapRB(Cardinal c) {
  return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}
inline void swapRBInPlace(Cardinal* p) { *p = swapRB(*p); }
inline void swapRBInPlace(sBGRA* p) { p->setWord(swapRB(p->word())); }
// Second entry point of the same exchange, used when recorded colours are restored.
constexpr Cardinal emptyColorProc(Cardinal c) { return swapRB(c); }

// count 3-byte pixels into 4-byte pixels; the fourth target byte keeps its value.
void* copyBGRtoBGRA(void* target, const void* source, Integer count);
// count 4-byte pixels into 3-byte pixels; the fourth source byte is dropped.
void* copyBGRAtoBGR(void* target, const void* source, Integer count);

}  // namespace vg
