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

struct AirMapState {
  Integer table[kAirMapSize];
  eAirMap kind = ABMAP_LINEAR;
  Cardinal builds = 0;
  AirMapState() {
    buildAirMapTable(ABMAP_LINEAR, table);
    ++builds;
  }
};

AirMapState& airState() {
  static AirMapState s;
  return s;
}

Integer gammaTable[kAirMapSize];
bool gammaBuilt = false;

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

const Integer* airMapTable() { return airState().table; }
eAirMap airMapTableKind() { return airState().kind; }
Cardinal airMapBuildCount() { return airState().builds; }

bool switchAirMap(eAirMap* strokeMap, eAirMap map, bool force) {
  if (map >= ABMAP_MAX_NUM) map = ABMAP_LINEAR;
  if (strokeMap) *strokeMap = map;
  AirMapState& s = airState();
  if (!force && map == s.kind) return false;
  buildAirMapTable(map, s.table);
  s.kind = map;
  ++s.builds;
  return true;
}

void buildPenGammaTable(Single exponent) {
  if (!std::isfinite(exponent) || exponent <= 0) exponent = 1.0f;
  for (Integer i = 0; i < kAirMapSize; ++i)
    gammaTable[i] = static_cast<Integer>(std::lround(
        65536.0 * std::pow(static_cast<double>(i) / kLast, static_cast<double>(exponent))));
  gammaBuilt = true;
}

const Integer* penGammaTable() {
  if (!gammaBuilt) buildPenGammaTable(1.0f);
  return gammaTable;
}

Integer penGammaLookup(Integer L) {
  Integer idx = (L >> 13) * kLast / 2040;
  idx = idx < 0 ? 0 : (idx > kLast ? kLast : idx);
  return penGammaTable()[idx] * 255;
}

void putPixelLightnessGamma(psBGRA dst, Cardinal /*col*/, Cardinal w) {
  sxHLS hls = bgraToHls(dst);
  hls.l = penGammaLookup(hls.l);
  sBGRA c = *dst;
  hlsToBgra(hls, &c);
  putPixelStd(dst, c.word(), w);
}

}  // namespace vg
