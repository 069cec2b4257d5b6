/*
 * Converts between the integers of the brush records and the floating-point values of the
 * settings, and resets, compares and edits those records. Radius is stored in hundredths,
 * flattening and minimum radius in thousandths, and the angle in tenths of a degree. The
 * floating-point setters share scaledTrunc, so NaN and oversized input still give a defined
 * integer. The change functions for render attributes edit a copy and report whether anything
 * differed.
 */
#include "brush/penParam.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace vg {

// Scales, adds a half and cuts the fraction, so positive values round to nearest: 2.346 at scale
// 100 gives 235.1 and then 235. NaN and the limits are tested before the cast, because converting
// a double outside the integer range is undefined.
Integer scaledTrunc(Single x, double scale) {
  const double v = static_cast<double>(x) * scale + 0.5;
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<Integer>(v);  // truncates towards zero
}

// SPenParam ---------------------------------------------------------------------------------

void initPenParam(SPenParam& p, Single r) {
  std::memset(&p, 0, sizeof p);
  const double v = static_cast<double>(r) * 100.0;
  // Rounds differently from scaledTrunc: in the default rounding mode ties go to the even number,
  // so a radius of 0.125 gives 12 here and 13 through setPenParamRadius. A value that is not
  // finite or does not fit becomes 0.
  p.radius =
      std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<Integer>(std::nearbyint(v)) : 0;
  p.flatRate = 1000;
  p.degree = 0;
  p.radiusMin = 1000;
}

bool comparePenParam(const SPenParam& a, const SPenParam& b) {
  return a.radius == b.radius && a.flatRate == b.flatRate && a.degree == b.degree &&
         a.radiusMin == b.radiusMin;
}

Single getPenParamRadius(const SPenParam& p) { return static_cast<Single>(p.radius / 100.0); }
Integer getPenParamRadiusInt(const SPenParam& p) { return p.radius / 100; }
Integer getPenParamRadiusX100(const SPenParam& p) { return p.radius; }

Integer setPenParamRadiusX100(SPenParam& p, Integer v) {
  const Integer old = p.radius;
  p.radius = v;
  return old;
}

Single setPenParamRadius(SPenParam& p, Single r) {
  const Single old = getPenParamRadius(p);
  p.radius = scaledTrunc(r, 100.0);
  return old;
}

// The record holds the radius in hundredths, so twice the radius is the stored value divided by
// 50: 250 gives a diameter of 5.
Single getPenParamDiameter(const SPenParam& p) { return static_cast<Single>(p.radius / 50.0); }

Single setPenParamDiameter(SPenParam& p, Single d) {
  const Single old = getPenParamRadius(p);
  p.radius = scaledTrunc(d, 50.0);
  return old;
}

Single getPenParamRadiusMin(const SPenParam& p) {
  return static_cast<Single>(p.radiusMin / 1000.0);
}
// The integer division drops the last digit: a stored 345 gives 34 percent.
Integer getPenParamRadiusMinPercent(const SPenParam& p) { return p.radiusMin / 10; }

Single setPenParamRadiusMin(SPenParam& p, Single x) {
  const Single old = getPenParamRadiusMin(p);
  p.radiusMin = scaledTrunc(x, 1000.0);
  return old;
}

Single getPenParamFlatRate(const SPenParam& p) { return static_cast<Single>(p.flatRate / 1000.0); }
Integer getPenParamFlatPercent(const SPenParam& p) { return p.flatRate / 10; }

Single setPenParamFlatRate(SPenParam& p, Single x) {
  const Single old = getPenParamFlatRate(p);
  // Limited to 0..1000, so 1.5 is stored as 1000. A stored 0 is possible;
  // CPenBitmapShape5::buildImage raises it to 1 percent for itself.
  p.flatRate = clampInt(scaledTrunc(x, 1000.0), 0, 1000);
  return old;
}

Single getPenParamDegree(const SPenParam& p) { return static_cast<Single>(p.degree / 10.0); }
Integer getPenParamDegreeInt(const SPenParam& p) { return p.degree / 10; }

Single setPenParamDegree(SPenParam& p, Single a) {
  const Single old = getPenParamDegree(p);
  // The stored angle stays within 0..3599: 370 degrees give 3700 and then 100, and a negative
  // remainder is lifted by one full turn.
  const Integer t = scaledTrunc(a, 10.0) % 3600;  // C++ remainder keeps the dividend's sign
  p.degree = t < 0 ? t + 3600 : t;
  return old;
}

// SPenAttr ----------------------------------------------------------------------------------

void clearPenAttr(SPenAttr& a) { a.antiOff = 0; }
// Compares the raw values, so two different non-zero settings are unequal although
// isPenAttrAntiOff reads both as true.
bool isSamePenAttr(const SPenAttr& a, const SPenAttr& b) { return a.antiOff == b.antiOff; }
bool isPenAttrAntiOff(const SPenAttr& a) { return a.antiOff != 0; }

bool setPenAttrAntiOff(SPenAttr& a, bool off) {
  const bool old = isPenAttrAntiOff(a);
  a.antiOff = off ? 1 : 0;
  return old;
}

// SPenColor ---------------------------------------------------------------------------------

void setPenColor(SPenColor& c, sBGRA fg, sBGRA bg) {
  c.fgCol = fg;
  c.bgCol = bg;
}
bool comparePenColor(const SPenColor& a, const SPenColor& b) {
  return a.fgCol == b.fgCol && a.bgCol == b.bgCol;
}

// SPenRenderAttr ----------------------------------------------------------------------------

void initPenRenderAttr(SPenRenderAttr& r) {
  std::memset(&r, 0, sizeof r);
  r.renderVersion = prVersion6;
  r.renderMode = PRMODE_Std;
  r.subRenderMode = 0;
  r.shapeMode = PSMODE_Std;
}

bool isSamePenRenderAttr(const SPenRenderAttr& a, const SPenRenderAttr& b) {
  // A byte comparison works because the record is packed and has no padding. It covers every
  // field, including effect words that the mode may not use.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The three effects lie in both words of param1 and the first word of param2; another index reads
// as 0, and setPenRenderEffect ignores it.
Word getPenRenderEffect(const SPenRenderAttr& r, Integer index) {
  switch (index) {
    case 0:
      return r.param1.w0;
    case 1:
      return r.param1.w1;
    case 2:
      return r.param2.w0;
    default:
      return 0;
  }
}

void setPenRenderEffect(SPenRenderAttr& r, Integer index, Single x) {
  // Limited before the cast to 16 bits: 70000 is stored as 65535, where the cast alone would wrap
  // it to 4464.
  const Word w = static_cast<Word>(clampInt(scaledTrunc(x, 1.0), 0, 65535));
  switch (index) {
    case 0:
      r.param1.w0 = w;
      break;
    case 1:
      r.param1.w1 = w;
      break;
    case 2:
      r.param2.w0 = w;
      break;
    default:
      break;
  }
}

// A value of 255 for ren or shp, or a negative sub, keeps that field. rentype has no such value
// and is always taken over, so callers must pass the current type to keep it.
bool changePenRenderMode(SPenRenderAttr& r, Byte ren, Byte shp, Integer sub, Byte rentype) {
  SPenRenderAttr next = r;
  if (ren != 255) next.renderMode = static_cast<ePenRenderMode>(ren);
  if (sub >= 0) next.subRenderMode = static_cast<Byte>(sub);
  next.renderType = rentype;
  if (shp != 255) next.shapeMode = static_cast<ePenShapeMode>(shp);
  if (std::memcmp(&next, &r, sizeof next) == 0) return false;
  r = next;
  return true;
}

// Bits 1, 2 and 4 of mask select param1, param2 and param3: a mask of 5 copies the first and
// third. Effects 0 and 1 share param1 and so can only be copied together. A mask without these
// bits changes nothing and returns false.
bool changePenRenderParam(SPenRenderAttr& r, const SPenRenderAttr& from, Integer mask) {
  // Whole records: the effect words sit unaligned in the packed record.
  SPenRenderAttr next = r;
  auto copy = [&](std::size_t offset) {
    std::memcpy(reinterpret_cast<Byte*>(&next) + offset,
                reinterpret_cast<const Byte*>(&from) + offset, sizeof(LDATA));
  };
  if (mask & 1) copy(offsetof(SPenRenderAttr, param1));
  if (mask & 2) copy(offsetof(SPenRenderAttr, param2));
  if (mask & 4) copy(offsetof(SPenRenderAttr, param3));
  if (std::memcmp(&next, &r, sizeof next) == 0) return false;
  r = next;
  return true;
}

}  // namespace vg
