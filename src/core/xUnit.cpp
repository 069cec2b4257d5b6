/*
 * Converts lengths through a table of small functions, one for each pair of source and target
 * unit, and uses that conversion to express the pixel limits of a document in another unit. The
 * resolution matters only where pixels are on one side of the pair; conversions between physical
 * units ignore it. The functions keep no state, so they can be called in any order.
 */
#include "core/xUnit.h"

#include <algorithm>

namespace vg {
namespace {

using TConvertFunc = Single (*)(Single v, Single r);

constexpr Single kInchCm = 2.54f;
constexpr Single kInchMm = 25.4f;
constexpr Single kCmMm = 10.0f;

Single same(Single v, Single) { return v; }
Single pxToIn(Single v, Single r) { return v / r; }
// Pixels over pixels per inch are inches, so 300 px at 150 gives 300 * 2.54 / 150 = 5.08 cm; the
// resolution must not be zero.
Single pxToCm(Single v, Single r) { return v * kInchCm / r; }
Single pxToMm(Single v, Single r) { return v * kInchMm / r; }
Single inToPx(Single v, Single r) { return v * r; }
Single inToCm(Single v, Single) { return v * kInchCm; }
Single inToMm(Single v, Single) { return v * kInchMm; }
Single cmToPx(Single v, Single r) { return v * r / kInchCm; }
Single cmToIn(Single v, Single) { return v / kInchCm; }
Single cmToMm(Single v, Single) { return v * kCmMm; }
Single mmToPx(Single v, Single r) { return v * r / kInchMm; }
Single mmToIn(Single v, Single) { return v / kInchMm; }
Single mmToCm(Single v, Single) { return v / kCmMm; }

// Indexed by the source unit, then the target unit; percentages have no converter.
// clang-format off
constexpr TConvertFunc kConvertTable[5][5] = {
  // to:  pixel    inch     cm       mm       percent
  {       same,    pxToIn,  pxToCm,  pxToMm,  nullptr },  // from pixel
  {       inToPx,  same,    inToCm,  inToMm,  nullptr },  // from inch
  {       cmToPx,  cmToIn,  same,    cmToMm,  nullptr },  // from cm
  {       mmToPx,  mmToIn,  mmToCm,  same,    nullptr },  // from mm
  {       nullptr, nullptr, nullptr, nullptr, nullptr },  // from percent
};
// clang-format on

}  // namespace

Single ConvertUnit(Single AValue, Single AResolution, TUnitType ASource, TUnitType ATarget) {
  // A TUnitType is stored in a Byte and can hold more than its five names, so this test keeps both
  // table indexes in range.
  if (ASource > utpercent || ATarget > utpercent) return AValue;
  const TConvertFunc f = kConvertTable[ASource][ATarget];
  return f != nullptr ? f(AValue, AResolution) : AValue;
}

void GetSizeRange(Single& AMin, Single& AMax, Single AResolution, TUnitType AUnit) {
  AMin = ConvertUnit(Single(kUnitSizeMin), AResolution, utpixel, AUnit);
  AMax = ConvertUnit(Single(kUnitSizeMax), AResolution, utpixel, AUnit);
}

void GetResolutionRange(Single& AMin, Single& AMax, Single ALongSide, bool APhysicalUnit) {
  AMin = Single(kUnitResolutionMin);
  AMax = Single(kUnitResolutionMax);
  if (!APhysicalUnit) return;
  // A long side of 20 inches gives 10000 / 20 = 500, so the range becomes 72 to 500; ALongSide
  // must be above zero.
  const Single lo = Single(kUnitSizeMin) / ALongSide;
  const Single hi = Single(kUnitSizeMax) / ALongSide;
  AMin = std::max(AMin, lo);
  AMax = std::min(AMax, hi);
}

const char* UnitShortName(TUnitType AUnit) {
  switch (AUnit) {
    case utpixel:
      return "px";
    case utinch:
      return "in";
    case utcm:
      return "cm";
    case utmm:
      return "mm";
    case utpercent:
      return "%";
  }
  return "";
}

}  // namespace vg
