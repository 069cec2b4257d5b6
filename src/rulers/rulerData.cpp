/*
 * Supplies the identity counter and the angle and point arithmetic that the ruler kinds share. The
 * counter is the only state: the base constructor takes its value and advances it, and
 * rulerCounter reads it. The other functions depend on their arguments alone.
 */
#include "rulers/rulerData.h"

#include <cmath>

#include "core/exUtils.h"

namespace vg {
namespace {

Integer g_rulerCounter = 0;

}  // namespace

std::u16string_view getRulerTypeName(Integer kind) {
  switch (kind) {
    case typeRulerPersOne:
      return u"1点透視";
    case typeRulerPersTwo:
      return u"2点透視";
    case typeRulerPersThree:
      return u"3点透視";
    case typeRulerParallel:
      return u"平行線";
    case typeRulerRadiation:
      return u"放射線";
    case typeRulerCircle:
      return u"同心円";
    default:
      return {};
  }
}

Integer rulerCounter() { return g_rulerCounter; }

// One turn only: 7 becomes about 0.717, but 10 becomes about 3.717 and is still outside the range.
Single wrapRulerAngle(Single a) {
  if (a > kRulerPi) return a - kRulerTwoPi;
  if (a < -kRulerPi) return a + kRulerTwoPi;
  return a;
}

Single flipRulerAngle(Single a) { return a > 0.0f ? kRulerPi - a : -kRulerPi - a; }

TPointF flipPointH(TPointF p, TPointF c) { return {2.0f * c.x - p.x, p.y}; }
TPointF flipPointV(TPointF p, TPointF c) { return {p.x, 2.0f * c.y - p.y}; }
TPointF rotPoint180(TPointF p, TPointF c) { return {2.0f * c.x - p.x, 2.0f * c.y - p.y}; }
// c is the centre before the turn: on a 100 by 60 canvas, c (50, 30) takes (0, 0) to (60, 0), the
// top right corner of the 60 by 100 result.
TPointF rotPoint90(TPointF p, TPointF c) { return {c.y - (p.y - c.y), c.x + (p.x - c.x)}; }
TPointF rotPoint270(TPointF p, TPointF c) { return {c.y + (p.y - c.y), c.x - (p.x - c.x)}; }

bool rulerLineFoot(TPointF& p, TPointF a, Single angle) {
  const TPointF a2{a.x + static_cast<Single>(std::cos(double(angle))),
                   a.y + static_cast<Single>(std::sin(double(angle)))};
  const Single perp = angle + kRulerHalfPi;
  const TPointF p2{p.x + static_cast<Single>(std::cos(double(perp))),
                   p.y + static_cast<Single>(std::sin(double(perp)))};
  TPointF out;
  if (!intersectLinesClamped(out, a, a2, p, p2, kRulerLineLimit)) return false;
  p = out;
  return true;
}

Integer rulerToInt(Single v) {
  // NaN would fail both comparisons below and reach a cast that is undefined for it. As a single,
  // 2147483647 rounds to 2^31, so a value that gets past both tests fits.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<Integer>(v);
}

bool canSnapPaintingTool(TToolDetail tool, TToolSubKind subKind) {
  if (tool > tdDodge3) return false;
  switch (subKind) {
    case tskDrawLine:
    case tskDrawCurve:
    case tskDrawMultiLine:
    case tskDrawRectangle:
    case tskDrawEllipse:
    case tskDrawPolygon:
      return false;
    default:
      return true;
  }
}

TRulerData::TRulerData(TRulerType kind, bool) : FUniqueID(g_rulerCounter++), FRulerType(kind) {}

bool TRulerData::canSnap(TToolDetail, TToolSubKind) const { return false; }

}  // namespace vg
