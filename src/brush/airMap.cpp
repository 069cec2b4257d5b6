/*
 * Computes the radial density profiles of air-brush dabs and the pen gamma curves, and applies
 * such a curve to a pixel's lightness. The profiles are built together on first use and then
 * shared, while gamma tables are filled into the caller's storage. The lightness kernel finds its
 * curve through the current pen surface, with the identity in place of a null table.
 */
#include "brush/airMap.h"

#include <cmath>

#include "core/colorConv.h"
#include "core/exUtils.h"
#include "core/mulDiv.h"
#include "core/pixelPut.h"

namespace vg {

namespace {

constexpr Integer kFull = 0xFF0000;
constexpr Integer kLast = kAirMapSize - 1;
constexpr Integer kFlatStart = 1844;  // ABMAP_FLAT90: full density up to 90 % of the radius

// Every map's table, built once (the first call builds all of them).
struct AirMapTables {
  Integer table[ABMAP_MAX_NUM][kAirMapSize];
  AirMapTables() {
    for (Integer m = 0; m < ABMAP_MAX_NUM; ++m) buildAirMapTable(static_cast<eAirMap>(m), table[m]);
  }
};

const AirMapTables& airTables() {
  // Initialisation of a local static runs once even when several threads arrive together.
  static const AirMapTables t;
  return t;
}

const TPenGammaTable& identityGamma() {
  static const TPenGammaTable t = [] {
    TPenGammaTable g;
    buildPenGammaTable(1.0f, g);
    return g;
  }();
  return t;
}

// The factor is 255 × 65536, so 0.5 gives 8355840, half of kFull.
Integer truncFull(Single v) { return static_cast<Integer>(v * 16711680.0f); }

}  // namespace

void buildAirMapTable(eAirMap map, Integer* table) {
  for (Integer i = 0; i < kAirMapSize; ++i) {
    const Single x = static_cast<Single>(static_cast<double>(i) / kLast);
    Integer v;
    switch (map) {
      case ABMAP_FLAT90:
        v = i < kFlatStart ? kFull : kFull - MulDiv(kFull, i - kFlatStart, kLast - kFlatStart);
        break;
      case ABMAP_CIRCLE:
        v = truncFull(sqrtS(1.0f - x * x));
        break;
      case ABMAP_ROUNDTOP:
        v = truncFull(2.0f * x * x * x - 3.0f * x * x + 1.0f);
        break;
      case ABMAP_PINTOP: {
        // Measured from the rim: halfway out the density is 1 - sqrt(0.75), about 0.13, a sharp
        // peak at the centre.
        const Single y = 1.0f - x;
        v = truncFull(1.0f - sqrtS(1.0f - y * y));
        break;
      }
      default:
        v = MulDiv(kFull, kLast - i, kLast);
        break;  // ABMAP_LINEAR and anything else
    }
    table[i] = v;
  }
}

const Integer* airMapTable(eAirMap map) {
  return airTables().table[map < ABMAP_MAX_NUM ? map : ABMAP_LINEAR];
}

void switchAirMap(eAirMap* strokeMap, eAirMap map) {
  if (strokeMap) *strokeMap = map < ABMAP_MAX_NUM ? map : ABMAP_LINEAR;
}

// The ends stay at 0 and 65536 for any exponent; with exponent 2, entry 1024 is 16400, about a
// quarter.
void buildPenGammaTable(Single exponent, TPenGammaTable& table) {
  if (!std::isfinite(exponent) || exponent <= 0) exponent = 1.0f;
  for (Integer i = 0; i < kAirMapSize; ++i)
    table[static_cast<std::size_t>(i)] = static_cast<Integer>(std::lround(
        65536.0 * std::pow(static_cast<double>(i) / kLast, static_cast<double>(exponent))));
}

const Integer* identityPenGamma() { return identityGamma().data(); }

Integer penGammaLookup(const Integer* table, Integer L) {
  // L >> 13 is the lightness in eighths, at most 255 × 8 = 2040, which maps to the last entry;
  // lightness 128 gives 1024 and index 1027.
  Integer idx = (L >> 13) * kLast / 2040;
  idx = idx < 0 ? 0 : (idx > kLast ? kLast : idx);
  return (table != nullptr ? table : identityPenGamma())[idx] * 255;
}

// Has the signature of the other put kernels, hence the unused colour.
void putPixelLightnessGamma(psBGRA dst, Cardinal /*col*/, Cardinal w) {
  sxHLS hls = bgraToHls(dst);
  hls.l = penGammaLookup(currentPenSurface().penGamma, hls.l);
  sBGRA c = *dst;
  hlsToBgra(hls, &c);
  putPixelStd(dst, c.word(), w);
}

}  // namespace vg
