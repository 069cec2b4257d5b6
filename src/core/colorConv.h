// Pixel records beside sBGRA and the single-colour conversions between byte orders and
// colour models (HSV, HLS in two precisions, hue-chroma-luma, CMYK), luma and distance.
// All procedures are pure and touch only the memory handed to them.
#pragma once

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

sHLS bgrToHls360(Byte b, Byte g, Byte r);
// Writes bgr[0..2] = B, G, R; a hue of 360 or more writes nothing.
void hls360ToBgr(const sHLS& hls, PByte bgr);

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
