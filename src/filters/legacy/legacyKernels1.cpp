/*
 * Recolours a layer's image in place with small stencils, lookup tables, cell averages and
 * averages along a line of samples. A kernel typically asks for the masked rectangle, places the
 * selection on the layer, then walks the pixels: weight 0 is skipped, and a new colour is worked
 * out and put with the weight. Kernels given ACopy take their source colours from it, so a pixel
 * already written does not feed its neighbours; the copy must be made before the call. The tone
 * filters fill one table, repeat it for the three channels and share one loop. Refusals come
 * before the first write.
 */
#include "filters/legacy/legacyKernels1.h"

#include <cmath>
#include <cstdint>

#include "core/colorConv.h"
#include "core/exUtils.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "document/layerMaskedRect.h"
#include "filters/legacy/legacyMath.h"
#include "layers/layerData.h"
#include "layers/maskData.h"

namespace vg {
namespace {

// The channel of a pixel word: 0 B, 1 G, 2 R, 3 A.
Integer legacyChannel(Cardinal p, Integer c) { return Integer((p >> (8 * c)) & 0xFF); }

// The sums of the blurs and the mosaic: alpha, and each colour weighted by alpha.
struct SLegacySums {
  // 64 bits are needed: a mosaic cell of 4096 x 4096 pixels can bring a colour sum to 16777216 *
  // 255 * 255, about 1.09e12.
  std::uint64_t a = 0, r = 0, g = 0, b = 0, count = 0;
  // A transparent pixel raises only count, so it thins the average alpha without darkening the
  // colour: opaque red plus one transparent pixel gives a = 255, r = 65025, count = 2, hence red
  // 255 at alpha 127.
  void add(Cardinal p) {
    const std::uint64_t alpha = p >> 24;
    a += alpha;
    r += std::uint64_t((p >> 16) & 0xFF) * alpha;
    g += std::uint64_t((p >> 8) & 0xFF) * alpha;
    b += std::uint64_t(p & 0xFF) * alpha;
    ++count;
  }
  // The average colour; only when a > 0.
  Cardinal colour() const {
    // Colours divide by the alpha sum, alpha by the pixel count, all truncated. A colour sum is at
    // most 255 * a, so no quotient spills into the next byte.
    return Cardinal(b / a) | Cardinal(g / a) << 8 | Cardinal(r / a) << 16 |
           Cardinal(a / count) << 24;
  }
};

void legacyPut(psBGRA p, Cardinal col, Cardinal w, bool AProtect) {
  if (AProtect)
    putPixelStd(p, col, w);
  else
    blendPixelLerpAlpha(p, col, w);
}

// Sharpen, grayscale and mosaic use only the answer and then walk the whole image, leaving the
// weights to limit the change; the table and hue filters loop over r itself.
bool legacyWorkRect(const CLayerData& ALayer, const CMaskData* ASelection, sRect& r) {
  return getLayerMaskedRect(&ALayer, ASelection, r);
}

}  // namespace

Cardinal SLegacySelection::weight(Integer x, Integer y) const {
  if (mask == nullptr) return 255;
  return mask->effectMask(wrapAdd(x, offset.x), wrapAdd(y, offset.y), 255);
}

// A selection object without a mask image counts as no selection, not as an empty one: the default
// result weighs every pixel 255. The mask pointer is borrowed, so ASelection must outlive the
// result.
SLegacySelection legacySelection(const CLayerData& ALayer, const CMaskData* ASelection) {
  SLegacySelection s;
  if (ASelection == nullptr || !ASelection->hasMask()) return s;
  s.mask = ASelection;
  const TPoint sel = ASelection->viewPos(), lay = ALayer.ViewPos();
  s.offset = {wrapSub(sel.x, lay.x), wrapSub(sel.y, lay.y)};
  return s;
}

void TPixelMatrix::setWeights(const Single (&AWeights)[9]) {
  for (Integer i = 0; i < 9; ++i) m_f[i] = AWeights[i];
}

void TPixelMatrix::setPixels(const Cardinal (&APixels)[9]) {
  for (Integer i = 0; i < 9; ++i) m_p[i] = APixels[i];
}

// Works on bytes 0, 8, 16 and 24 alike. With the weights -1, 9, -1 and a column of 100, 200, 100 a
// channel becomes (-100 + 1800 - 100) / 7 = 228.57, truncated to 228.
Cardinal TPixelMatrix::calcPixel() const {
  // m_f10, m_f11, m_f12 with m_p01, m_p11, m_p21.
  const Single f0 = m_f[3], f1 = m_f[4], f2 = m_f[5];
  Single s = f0 + f1 + f2;
  // Weights that cancel out would divide by zero; their plain sum is taken instead.
  if (s == 0.0f) s = 1.0f;
  Cardinal out = 0;
  for (Integer c = 0; c < 4; ++c) {
    const Single sum = f0 * Single(legacyChannel(m_p[1], c)) +
                       f1 * Single(legacyChannel(m_p[4], c)) +
                       f2 * Single(legacyChannel(m_p[7], c));
    // The clamp has to come before the shift: -1, 3, -1 over 200, 100, 200 gives -100, which would
    // otherwise set bits in the channels above.
    out |= Cardinal(legacyClampByte(legacyTrunc64(sum / s))) << (8 * c);
  }
  return out;
}

// Used as a power on values in 0..1: above 1 it bends the curve down, below 1 up, and v = 0 gives
// 1, the straight line. 50 gives 1 / 0.65 = 1.538 and -50 gives 0.65. Rounding e to Single before
// the reciprocal is part of the result. The exponent is positive while |v| stays under about
// 142.8.
Single curveExponent(Single v) {
  const double a = double(std::fabs(v)) * 0.007;
  const Single e = Single(1.0 - a);
  return v >= 0 ? Single(1.0 / double(e)) : e;
}

// The centre lands at index 4 and the column above and below it at 1 and 7, the places calcPixel
// reads. At the borders the coordinates go one past the image and are left to PixelGet.
void legacyNeighbours(const CBlockVMTC& ACopy, Integer x, Integer y, Cardinal (&APixels)[9]) {
  for (Integer j = 0; j < 3; ++j)
    for (Integer i = 0; i < 3; ++i) APixels[j * 3 + i] = ACopy.PixelGet(x + i - 1, y + j - 1);
}

bool filterSharpen3(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                    const Single (&AWeights)[9]) {
  sRect work;
  if (!legacyWorkRect(ALayer, ASelection, work)) return false;
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  TPixelMatrix m;
  m.setWeights(AWeights);
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) {
      // The weight is asked first, so unselected pixels do not pay for nine reads.
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      Cardinal px[9];
      legacyNeighbours(ACopy, x, y, px);
      m.setPixels(px);
      if (psBGRA p = img->seekPixelNC(x, y)) putPixelStd(p, m.calcPixel(), w);
    }
  return true;
}

bool filterSharpen(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection) {
  // The nine weights add up to 1, but calcPixel sees only -1, 9, -1 and divides by 7. A flat area
  // stays as it is: (900 - 200) / 7 = 100.
  static constexpr Single kWeights[9] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};
  return filterSharpen3(ACopy, ALayer, ASelection, kWeights);
}

bool filterSharpenStrong(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection) {
  // Here the row that counts is -1, 3, -1 with the sum 1, so differences from the neighbours are
  // not scaled down and the effect is stronger than with 9.
  static constexpr Single kWeights[9] = {-1, -1, -1, -1, 3, -1, -1, -1, -1};
  return filterSharpen3(ACopy, ALayer, ASelection, kWeights);
}

bool filterGrayscale(CLayerData& ALayer, const CMaskData* ASelection) {
  sRect work;
  if (!legacyWorkRect(ALayer, ASelection, work)) return false;
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) {
      if ((img->getColor(x, y) >> 24) == 0) continue;
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      const Cardinal luma = img->PixelGetY(x, y);
      // The one luma byte fills blue, green and red, 0x80 becoming 0x00808080; the alpha byte of
      // the word stays 0.
      if (psBGRA p = img->seekPixelNC(x, y)) putPixelStd(p, luma | luma << 8 | luma << 16, w);
    }
  return true;
}

bool applyChannelTables(CLayerData& ALayer, const CMaskData* ASelection,
                        const TLegacyChannelTables& ATables) {
  sRect work;
  if (!legacyWorkRect(ALayer, ASelection, work)) return false;
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  // The rectangle is half open: x1 and y1 are the first column and row outside it.
  for (Integer y = work.y0; y < work.y1; ++y)
    for (Integer x = work.x0; x < work.x1; ++x) {
      const Cardinal c = img->getColor(x, y);
      if ((c >> 24) == 0) continue;
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      // The table order must match the byte order of the pixel word: table 0 for the low byte,
      // blue, up to table 2 for red.
      const Cardinal col = Cardinal(ATables[0][c & 0xFF]) |
                           Cardinal(ATables[1][(c >> 8) & 0xFF]) << 8 |
                           Cardinal(ATables[2][(c >> 16) & 0xFF]) << 16;
      if (psBGRA p = img->seekPixelNC(x, y)) putPixelStd(p, col, w);
    }
  return true;
}

// Maps ABlack..AMiddle to the lower half of the output range and AMiddle..AWhite to the upper
// half. With 0, 128, 255 and output 0..255, input 64 gives u = 0.25 and 63; input 192 gives u =
// 0.752 and 191.
void levelsTable(Integer ABlack, Integer AMiddle, Integer AWhite, Integer AOutBlack,
                 Integer AOutWhite, std::array<Byte, 256>& ATable) {
  const Single b = Single(ABlack), m = Single(AMiddle), t = Single(AWhite);
  // May be negative: output black 255 and white 0 give -255, which inverts the tones.
  const Single range = Single(wrapSub(AOutWhite, AOutBlack));
  for (Integer i = 0; i < 256; ++i) {
    Single v = Single(i);
    // Holding v between the end points keeps u in 0..1. It also means that with AMiddle equal to
    // ABlack, and AWhite above them, the lower branch and its division by m - b are not reached.
    if (v < b) v = b;
    if (v > t) v = t;
    Single u;
    if (v < m)
      u = Single(double((v - b) / (m - b)) * 0.5);
    else
      u = Single(double((v - m) / (t - m)) * 0.5 + 0.5);
    const Integer out = wrapAdd(AOutBlack, legacyTrunc(range * u));
    ATable[std::size_t(i)] = Byte(legacyClampByte(out));
  }
}

// Adds up departures from the straight line, brightness over the whole range and contrast over
// each half, and applies the sum once at the end. Contrast 50 alone takes input 64 to 0.251 -
// 0.156 = 0.095, which is 24.
void brightnessContrastTable(Integer AContrast, Integer ABrightness,
                             std::array<Byte, 256>& ATable) {
  // Negated so that a positive brightness gives an exponent below 1, which lifts the middle tones.
  const Single eB = curveExponent(Single(wrapNeg(ABrightness)));
  const Single eC1 = curveExponent(Single(AContrast));
  const Single eC2 = curveExponent(Single(wrapNeg(AContrast)));
  Single V[256] = {};
  for (Integer i = 0; i < 256; ++i) {
    const Single x = Single(i / 255.0);
    V[i] = std::pow(x, eB) - x;
  }
  // Each half is stretched to 0..1 by itself. A positive contrast bends the lower half down and
  // the upper half up, while 0, 127, 128 and 255 get no contrast shift, because 0 and 1 are
  // unchanged by a positive power.
  for (Integer i = 0; i < 128; ++i) {
    const Single x = Single(i / 127.0);
    V[i] += std::pow(x, eC1) - x;
  }
  for (Integer i = 0; i < 128; ++i) {
    const Single x = Single(i / 127.0);
    V[128 + i] += std::pow(x, eC2) - x;
  }
  for (Integer i = 0; i < 256; ++i) {
    Single h = Single(i / 255.0) + V[i];
    // Brightness and contrast may together push a tone past either end.
    if (h < 0.0f) h = 0.0f;
    if (h > 1.0f) h = 1.0f;
    ATable[std::size_t(i)] = Byte(legacyClampByte(legacyTrunc(double(h) * 255.0)));
  }
}

// Four levels give a step of 63.75 and a value step of 85: inputs 0..64 become 0, 65..128 become
// 85, 129..192 become 170 and the rest 255.
bool posterizeTable(Integer ALevels, std::array<Byte, 256>& ATable) {
  // One level would divide by zero in lstep. Up to 254 levels step stays above 1, so moving at
  // most one level per input keeps pace.
  if (ALevels < 2 || ALevels > 254) return false;
  const Single step = Single(255.0 / ALevels);
  const Single lstep = Single(255.0 / (ALevels - 1));
  Single bound = 0.0f, value = 0.0f;
  for (Integer i = 0; i < 256; ++i) {
    const Integer t = legacyTrunc(value);
    // Written before the bound is tested, so an input that reaches the next bound still gets the
    // old level; 64 in the example above does.
    ATable[std::size_t(i)] = Byte(t > 255 ? 255 : t < 0 ? 0 : t);
    if (Single(i) >= bound + step) {
      bound = bound + step;
      value = value + lstep;
    }
  }
  return true;
}

bool filterLevels(CLayerData& ALayer, const CMaskData* ASelection, Integer ABlack, Integer AMiddle,
                  Integer AWhite, Integer AOutBlack, Integer AOutWhite) {
  TLegacyChannelTables t;
  levelsTable(ABlack, AMiddle, AWhite, AOutBlack, AOutWhite, t[0]);
  t[1] = t[2] = t[0];
  return applyChannelTables(ALayer, ASelection, t);
}

bool filterBrightnessContrast(CLayerData& ALayer, const CMaskData* ASelection, Integer AContrast,
                              Integer ABrightness) {
  TLegacyChannelTables t;
  brightnessContrastTable(AContrast, ABrightness, t[0]);
  t[1] = t[2] = t[0];
  return applyChannelTables(ALayer, ASelection, t);
}

bool filterPosterize(CLayerData& ALayer, const CMaskData* ASelection, Integer ALevels) {
  TLegacyChannelTables t;
  // Refused before the layer is touched, as the table would be incomplete.
  if (!posterizeTable(ALevels, t[0])) return false;
  t[1] = t[2] = t[0];
  return applyChannelTables(ALayer, ASelection, t);
}

bool hueSaturationTables(Integer ASaturation, Integer ALightness, std::array<Integer, 256>& ASat,
                         std::array<Integer, 256>& ALight) {
  const Integer s2 = legacyTrunc(ASaturation * 2.55);
  // These limits keep the divisors below at 1 or more and the lightness table at exactly 256
  // entries.
  if (s2 < -256 || s2 > 255 || ALightness < -127 || ALightness > 127) return false;
  if (s2 < 0) {
    // Scales saturation down: -50 gives s2 = -127, so 200 becomes 200 * 129 / 255, about 101.2,
    // held in 16.16.
    for (Integer i = 0; i < 256; ++i)
      ASat[std::size_t(i)] = legacyTrunc(double(i * (s2 + 256)) / 255.0 * 65536.0);
  } else {
    // Stretches 0..k over the full range and pins the rest at 255: 50 gives s2 = 127 and k = 129,
    // so 64 becomes about 126.5 and 129 already 255. The loop limit of 255 matters for k = 256.
    const Integer k = 256 - s2;
    for (Integer i = 0; i <= (k < 255 ? k : 255); ++i)
      ASat[std::size_t(i)] = legacyTrunc(double(i * 255) / double(k) * 65536.0);
    for (Integer i = k + 1; i <= 255; ++i) ASat[std::size_t(i)] = 255 * 65536;
  }
  const Integer l = ALightness;
  const Single lAbs = Single(l < 0 ? -l : l);
  const Single e1 = curveExponent(lAbs), e2 = curveExponent(-lAbs);
  Integer next = 0;
  // This loop writes 129 - l entries and the next 127 + l, always 256 together. Lightness 27
  // brings input 101 up to 128, lightness 0 leaves each input as it is. At -127 the second loop
  // does not run, so its divisor of 0 is not used.
  for (Integer j = 0; j <= 128 - l; ++j) {
    const Single q = Single(double(j) / double(128 - l));
    ALight[std::size_t(next++)] = legacyTrunc(double(std::pow(q, e1)) * 8388608.0);
  }
  for (Integer j = 1; j <= 127 + l; ++j) {
    const Single q = Single(double(j) / double(127 + l));
    ALight[std::size_t(next++)] = legacyTrunc((double(std::pow(q, e2)) * 127.0 + 128.0) * 65536.0);
  }
  return true;
}

bool filterHueSaturation(CLayerData& ALayer, const CMaskData* ASelection, Integer AHue,
                         Integer ASaturation, Integer ALightness) {
  std::array<Integer, 256> satTable{}, lightTable{};
  if (!hueSaturationTables(ASaturation, ALightness, satTable, lightTable)) return false;
  sRect work;
  if (!legacyWorkRect(ALayer, ASelection, work)) return false;
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  // Whole degrees to the 16.16 form of hls.h.
  const Integer hueShift = wrapMul(AHue, 65536);
  constexpr std::int64_t kTurn = 360 * 65536;
  for (Integer y = work.y0; y < work.y1; ++y)
    for (Integer x = work.x0; x < work.x1; ++x) {
      const Cardinal c = img->getColor(x, y);
      if ((c >> 24) == 0) continue;
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      sxHLS hls = rgbToHls(Byte(c >> 16), Byte(c >> 8), Byte(c));
      // The hue is not wrapped by the filter; the conversion back reads it modulo a turn, so it
      // is handed over inside one turn.
      std::int64_t hue = std::int64_t(wrapAdd(hls.h, hueShift)) % kTurn;
      // The remainder keeps the sign of the sum, so -30 degrees has to be lifted to 330.
      if (hue < 0) hue += kTurn;
      hls.h = Integer(hue);
      // The tables are indexed by the whole part alone; the fraction is dropped.
      hls.s = satTable[std::size_t(hls.s >> 16)];
      hls.l = lightTable[std::size_t(hls.l >> 16)];
      Byte rgb[3];
      hlsToRgb(hls, rgb);
      if (psBGRA p = img->seekPixelNC(x, y))
        putPixelStd(p, Cardinal(rgb[2]) | Cardinal(rgb[1]) << 8 | Cardinal(rgb[0]) << 16, w);
    }
  return true;
}

bool filterNoise(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 Integer ARange, bool AMonochrome, Integer ASeed) {
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  TLegacyRandom rnd{Cardinal(ASeed)};
  // A range of 50 draws 0..49 and shifts them to -25..24.
  const Integer half = ARange / 2;
  const Cardinal n = Cardinal(ARange);
  auto draw = [&] { return wrapSub(Integer(rnd.draw(n)), half); };
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) {
      // Skipped pixels draw nothing, so the pattern for a seed depends on which pixels are opaque
      // or selected. Moving the draw above these tests would change the noise.
      if ((img->getColor(x, y) >> 24) == 0) continue;
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      Integer dr, dg, db;
      if (AMonochrome) {
        dr = dg = db = draw();
      } else {
        // Red, green, blue is a fixed order of draws; swapping the lines gives other pixels for
        // the same seed.
        dr = draw();
        dg = draw();
        db = draw();
      }
      const Cardinal c = ACopy.PixelGet(x, y);
      const Cardinal col = Cardinal(legacyClampByte(wrapAdd(legacyChannel(c, 0), db))) |
                           Cardinal(legacyClampByte(wrapAdd(legacyChannel(c, 1), dg))) << 8 |
                           Cardinal(legacyClampByte(wrapAdd(legacyChannel(c, 2), dr))) << 16 |
                           (c & 0xFF000000u);
      if (psBGRA p = img->seekPixelNC(x, y)) putPixelStd(p, col, w);
    }
  return true;
}

bool filterMosaic(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  Integer ASize, bool AProtect) {
  if (ASize <= 1 || ASize > kLegacyMosaicMaxCell) return false;
  sRect work;
  if (!legacyWorkRect(ALayer, ASelection, work)) return false;
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  const Integer n = ASize;
  // Cells start at the layer's origin, not at the selection. A width of 100 with cells of 32 gives
  // cx 0..3, the last cell running from 96 to 127.
  for (Integer cy = 0; cy <= (img->Height() - 1) / n; ++cy)
    for (Integer cx = 0; cx <= (img->Width() - 1) / n; ++cx) {
      const Integer x0 = cx * n, y0 = cy * n;
      SLegacySums sums;
      // The average covers the full cell, unselected pixels and positions past the edge included;
      // the weights matter only when writing.
      for (Integer j = 0; j < n; ++j)
        for (Integer i = 0; i < n; ++i) sums.add(ACopy.PixelGet(x0 + i, y0 + j));
      if (sums.a == 0) continue;
      const Cardinal col = sums.colour();
      for (Integer j = 0; j < n; ++j)
        for (Integer i = 0; i < n; ++i) {
          const Cardinal w = sel.weight(x0 + i, y0 + j);
          if (w == 0) continue;
          if (psBGRA p = img->seekPixel(x0 + i, y0 + j)) legacyPut(p, col, w, AProtect);
        }
    }
  return true;
}

bool filterMotionBlur(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                      Single ADistance, Single AAngle, bool AProtect) {
  // Samples run from +L to -L along the angle, 3 * L steps of two thirds of a pixel. For L = 10 at
  // angle 0, x0 is 655360, sx is -43690 and N is 30.
  if (!std::isfinite(ADistance) || !std::isfinite(AAngle)) return false;
  const Single L = ADistance;
  const Single cx = Single(double(L) * std::cos(double(AAngle)));
  const Single cy = Single(double(L) * std::sin(double(AAngle)));
  std::int64_t x0, y0, sx, sy;
  if (!legacyFixed(Single(cx * 65536.0f), x0) || !legacyFixed(Single(cy * 65536.0f), y0) ||
      !legacyFixed(((-cx - cx) / L) / 3.0f * 65536.0f, sx) ||
      !legacyFixed(((-cy - cy) / L) / 3.0f * 65536.0f, sy))
    return false;
  const Integer N = legacyTrunc(L * 3.0f);
  // Both axes are checked over the whole run before any pixel is written, so the casts to Integer
  // in the loop hold.
  if (!legacyRunFits(x0, sx, N) || !legacyRunFits(y0, sy, N)) return false;
  CBlockVMTC* img = ALayer.Image();
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) {
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      SLegacySums sums;
      for (Integer k = 0; k <= N; ++k) {
        // The division truncates toward zero, so offsets between -1 and 1 all read the pixel
        // itself.
        const Integer dx = Integer((x0 + k * sx) / 65536), dy = Integer((y0 + k * sy) / 65536);
        sums.add(ACopy.PixelGet(x + dx, y + dy));
      }
      if (sums.a == 0) continue;
      if (psBGRA p = img->seekPixelNC(x, y)) legacyPut(p, sums.colour(), w, AProtect);
    }
  return true;
}

namespace {

// The radial blur's start and step along one axis at distance d from the centre.
struct SLegacyRadialAxis {
  std::int64_t start = 0, step = 0;
};
// The run goes from -f to +f: the step is f / a, and about 2 * a steps are taken. In a 200 x 200
// image with amount 10, d = 100 gives f = 3.54 and 20 steps of 0.354. At d = 0 each sample is the
// pixel itself.
bool legacyRadialAxis(Integer d, Single q, Single a, SLegacyRadialAxis& out) {
  const Single f = Single(d) * q / 2.0f;
  return legacyFixed(Single(-f * 65536.0f), out.start) &&
         legacyFixed(((f + f) / a) / 2.0f * 65536.0f, out.step);
}

}  // namespace

bool filterRadialBlur(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                      Single AAmount, Integer ACenterX, Integer ACenterY, bool AProtect) {
  if (!std::isfinite(AAmount)) return false;
  CBlockVMTC* img = ALayer.Image();
  const Integer W = img->Width(), H = img->Height();
  const double hw = W / 2, hh = H / 2;
  const double D = std::sqrt(hw * hw + hh * hh);
  const Single a = AAmount;
  // Ties the reach to the half diagonal, so the blur grows evenly from the centre outwards.
  const Single q = a / Single(D);
  const Integer N = legacyTrunc(a * 2.0f);
  // The positions are linear in the distance from the centre: the corners bound them.
  for (Integer d : {wrapSub(0, ACenterX), wrapSub(W - 1, ACenterX), wrapSub(0, ACenterY),
                    wrapSub(H - 1, ACenterY)}) {
    SLegacyRadialAxis ax;
    if (!legacyRadialAxis(d, q, a, ax) || !legacyRunFits(ax.start, ax.step, N)) return false;
  }
  const SLegacySelection sel = legacySelection(ALayer, ASelection);
  for (Integer y = 0; y < H; ++y) {
    SLegacyRadialAxis ay;
    // The answer can be ignored here and for x: the edge distances tested above bound each d in
    // the loops.
    legacyRadialAxis(wrapSub(y, ACenterY), q, a, ay);
    for (Integer x = 0; x < W; ++x) {
      const Cardinal w = sel.weight(x, y);
      if (w == 0) continue;
      SLegacyRadialAxis ax;
      legacyRadialAxis(wrapSub(x, ACenterX), q, a, ax);
      SLegacySums sums;
      // Both axes share k, so the samples lie on the line through the pixel and the centre.
      for (Integer k = 0; k <= N; ++k) {
        const Integer dx = Integer((ax.start + k * ax.step) / 65536);
        const Integer dy = Integer((ay.start + k * ay.step) / 65536);
        sums.add(ACopy.PixelGet(x + dx, y + dy));
      }
      if (sums.a == 0) continue;
      if (psBGRA p = img->seekPixelNC(x, y)) legacyPut(p, sums.colour(), w, AProtect);
    }
  }
  return true;
}

}  // namespace vg
