/*
 * Turns a position into a gradient colour and fills image boxes with such colours. setPos works
 * out the direction and the scales once, and setGradType stores a member function for each of the
 * three steps that calcT chains. setPos reads the type held at that moment, so the order of these
 * two calls can change an elliptic shape. drawGradation fills small boxes through getColor and
 * large ones through a colour table, and both paths must agree on each pixel.
 */
#include "gradient/gradation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/colorConv.h"
#include "gradient/colorSlot.h"
#include "gradient/fixRound.h"
#include "gradient/gradObj.h"

namespace vg {

namespace {

constexpr double kTwoPi = 6.283185307179586;

inline Single fixToF(Integer a) { return static_cast<Single>(a * (1.0 / 65536.0)); }

// x - trunc(x) in double, stored as float.
inline Single fracOf(Single x) {
  // Truncation keeps the sign, so repEndless hands over -t when t is negative.
  const double d = x;
  return static_cast<Single>(d - std::trunc(d));
}

}  // namespace

CGradation::CGradation(CColorSlotGroup* group) { init(gtLinear, group); }

CGradation::CGradation(TPoint p0, TPoint p1, CColorSlotGroup* group) {
  init(gtLinear, p0, p1, group);
}

void CGradation::init(eGradType type, TPoint p0, TPoint p1, CColorSlotGroup* group) {
  setGradGroup(group);
  // Runs before the new type is stored: an object not yet elliptic gets equal scales, and so
  // circles, until setPos is called again.
  setPos(p0, p1);
  setGradType(type, gmNormal, grTimes, 1);
}

void CGradation::init(eGradType type, CColorSlotGroup* group) {
  init(type, TPoint{0, 0}, TPoint{100 * 65536, 0}, group);
}

bool CGradation::setGradType(Integer type, Integer map, Integer rep, Integer count) {
  // Only the low byte counts: 256 passes as 0, while -1 becomes 255 and is refused.
  const Byte t = Byte(type), m = Byte(map), r = Byte(rep);
  if (t >= gtMaxNum || m >= gmMaxNum || r >= grMaxNum || count <= 0) return false;
  gradAttr.gradType = eGradType(t);
  gradAttr.gradMap = eGradMap(m);
  gradAttr.gradRep = eGradRep(r);
  gradAttr.gradRepCnt = count;
  // The share of a full turn that one angular repetition takes: 0.25 for a count of 4.
  rotUnit = static_cast<Single>(1.0 / count);
  // These tables are indexed by the enum values, so their order must follow the enums.
  static constexpr FnShape shapes[] = {&CGradation::calcLinear, &CGradation::calcRotation,
                                       &CGradation::calcGrade};
  static constexpr FnT maps[] = {&CGradation::mapNormal, &CGradation::mapReturn};
  static constexpr FnT reps[] = {&CGradation::repTimes, &CGradation::repEndless};
  fnCalc = shapes[t];
  fnMap = maps[m];
  // The angular shape has its own repetition whatever rep says; drawRows keeps the same rule.
  fnRep = t == gtRot ? &CGradation::repRotation : reps[r];
  return true;
}

void CGradation::setPos(TPoint p0, TPoint p1) {
  fxpos0 = p0;
  fxpos1 = p1;
  fpos0 = {fixToF(p0.x), fixToF(p0.y)};
  fpos1 = {fixToF(p1.x), fixToF(p1.y)};
  // Subtracting as unsigned wraps in 32 bits, where signed overflow would be undefined.
  v = {Integer(Cardinal(p1.x) - Cardinal(p0.x)), Integer(Cardinal(p1.y) - Cardinal(p0.y))};
  FV = {fixToF(v.x), fixToF(v.y)};
  const Single xx = FV.x * FV.x, yy = FV.y * FV.y;
  R2 = xx + yy;
  // Must stay ahead of the scales below, since calcAngle reads the sign of unitSz.y for a vertical
  // vector.
  angle = calcAngle(FV);
  if (gradAttr.gradType == gtGrade) {
    // A zero component borrows the other one, so calcGrade divides by zero only when both points
    // coincide.
    unitSz.x = FV.x != 0 ? FV.x : FV.y;
    unitSz.y = FV.y != 0 ? FV.y : FV.x;
  } else {
    const Single m = std::max(std::fabs(FV.x), std::fabs(FV.y));
    unitSz = {m, m};
  }
}

Single CGradation::calcAngle(TPointF p) const {
  // A vertical offset, the start point included, gives a quarter turn for y >= 0 and three
  // quarters otherwise, swapped while unitSz.y is negative.
  if (p.x == 0) {
    const bool down = p.y >= 0;
    return (down != (unitSz.y < 0)) ? 0.25f : 0.75f;
  }
  // In turns, atan2 gives -0.5 to 0.5, and the negative half moves up by one: (1, -1) gives
  // -0.125, then 0.875.
  Single a = static_cast<Single>(std::atan2(double(p.y), double(p.x)) / kTwoPi);
  if (a < 0) a = a + 1.0f;
  return a;
}

Single CGradation::calcLinear(TPointF d) const {
  // Projects the offset onto the vector: with FV (100, 0), the offset (25, 40) gives 2500 / 10000
  // = 0.25. Coinciding points give 0 / 0, which ends as position 0.
  const Single a = FV.x * d.x, b = FV.y * d.y;
  return (a + b) / R2;
}

Single CGradation::calcRotation(TPointF d) const {
  // The difference may be negative and is brought into 0 to 1: 0.1 - 0.3 becomes 0.8.
  Single t = calcAngle(d) - angle;
  while (t < 0) t = t + 1.0f;
  while (double(t) > 1.0) t = t - 1.0f;
  return t;
}

Single CGradation::calcGrade(TPointF d) const {
  // t is 1 on the ellipse itself: scales (50, 20) and offset (30, 16) give 0.6 and 0.8, whose
  // length is 1.
  const Single x = d.x / unitSz.x, y = d.y / unitSz.y;
  const Single xx = x * x, yy = y * y;
  const Single sum = xx + yy;
  return static_cast<Single>(std::sqrt(double(sum)));
}

Single CGradation::repTimes(Single t) const {
  // With a count of 3, 2.25 becomes 0.25, but 3 stays 3 and so takes the last stop; t <= 0 takes
  // the first.
  if (t > 0 && t < static_cast<Single>(gradAttr.gradRepCnt)) return fracOf(t);
  return t;
}

Single CGradation::repEndless(Single t) const {
  if (t >= 0) return fracOf(t);
  // Carries the period on below zero: -0.25 gives 0.75. A whole negative t gives 1, not 0.
  return static_cast<Single>(1.0 - double(fracOf(-t)));
}

// With a count of 4, t = 0.3 is 1.2 repetitions in, which leaves 0.2.
Single CGradation::repRotation(Single t) const { return fracOf(t / rotUnit); }

Single CGradation::mapNormal(Single t) const { return t; }

// Rises to 1 at the middle and falls back: 0.25 and 0.75 both give 0.5. Values outside 0 to 1 give
// 0, so both ends beyond the repetitions take the first stop.
Single CGradation::mapReturn(Single t) const {
  const double d = t;
  if (d <= 0) return 0;
  if (d <= 0.5) return 2.0f * t;
  if (d < 1) return 2.0f * (1.0f - t);
  return 0;
}

Single CGradation::calcT(TPointF d) const {
  Single t = (this->*fnCalc)(d);
  // Repetition comes before the map so that each repetition is mirrored: 1.25 becomes 0.25, then
  // 0.5, where mapping first would give 0.
  t = (this->*fnRep)(t);
  return (this->*fnMap)(t);
}

Cardinal CGradation::calcColor(TPointF d) const {
  if (crsGroup == nullptr) return 0;
  return crsGroup->getColor(roundFixWrap(double(calcT(d)) * 65536.0));
}

Cardinal CGradation::getColor(TPoint pos) const {
  return calcColor({Single(pos.x) - fpos0.x, Single(pos.y) - fpos0.y});
}

Cardinal CGradation::getColor(TPointF pos) const {
  return calcColor({pos.x - fpos0.x, pos.y - fpos0.y});
}

void CGradation::getColors(const TPoint* pos, Integer count, Cardinal* out) const {
  if (crsGroup == nullptr) {
    std::fill(out, out + std::max(count, 0), Cardinal(0));
    return;
  }
  CSlotColorWalk walk(*crsGroup);
  for (Integer k = 0; k < count; ++k) {
    const TPointF d{Single(pos[k].x) - fpos0.x, Single(pos[k].y) - fpos0.y};
    out[k] = walk.getColor(roundFixWrap(double(calcT(d)) * 65536.0));
  }
}

// ---- fills ----

namespace {

// roundFixWrap (double (t) * 65536) without the library call where the value allows.
inline Integer roundFixFast(Single t) {
  const double v = double(t) * 65536.0;
  // Not-a-number fails this comparison and so also goes to roundFixWrap.
  if (std::fabs(v) < 2251799813685248.0)  // 2^51
    return Integer(Cardinal(std::uint64_t(std::int64_t(nearestWhole(v)))));
  return roundFixWrap(v);
}

}  // namespace

// Repeats the steps of calcT with the choices fixed at compile time; a change to either must be
// made in both, or colours would depend on the box size.
template <int Type, int Rep, int Map>
void CGradation::drawRows(TMTC& image, const sBox& box, const Cardinal* lut) const {
  for (Integer y = box.y; y < box.y + box.h; ++y) {
    psBGRA row = image.seekPixel(box.x, y);
    const Single dy = Single(y) - fpos0.y;
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      const TPointF d{Single(x) - fpos0.x, dy};
      Single t = Type == gtLinear ? calcLinear(d) : Type == gtRot ? calcRotation(d) : calcGrade(d);
      if constexpr (Type == gtRot)
        t = repRotation(t);
      else
        t = Rep == grTimes ? repTimes(t) : repEndless(t);
      if constexpr (Map == gmReturn) t = mapReturn(t);
      const Integer f = roundFixFast(t);
      // Clamping keeps the index inside the table: -5 reads entry 0 and 70000 reads entry 65536.
      row[x - box.x].setWord(lut[f <= 0 ? 0 : f >= 65536 ? 65536 : f]);
    }
  }
}

bool CGradation::drawGradation(TMTC& image, sBox& box) const {
  const Integer x0 = std::max(box.x, 0), y0 = std::max(box.y, 0);
  // The sum is taken in 64 bits because x plus width may exceed 32.
  const Integer x1 = Integer(std::min<std::int64_t>(std::int64_t(box.x) + box.w, image.Width()));
  const Integer y1 = Integer(std::min<std::int64_t>(std::int64_t(box.y) + box.h, image.Height()));
  box = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  if (box.w <= 0 || box.h <= 0) return false;
  // A large box reads the stops through a table of every position 0 .. 65536 (positions outside
  // give the first or the last stop, as the stop lookup does).
  if (crsGroup != nullptr && std::int64_t(box.w) * box.h >= kTableFillArea) {
    std::vector<Cardinal> lut(65537);
    CSlotColorWalk walk(*crsGroup);
    // The bytes are swapped here once per entry, so drawRows stores table values as they are.
    for (Integer f = 0; f <= 65536; ++f) lut[std::size_t(f)] = swapRB(walk.getColor(f));
    using Rows = void (CGradation::*)(TMTC&, const sBox&, const Cardinal*) const;
    // Indexed by type, repetition and map, in the order of the template arguments.
    static constexpr Rows rows[3][2][2] = {
        {{&CGradation::drawRows<0, 0, 0>, &CGradation::drawRows<0, 0, 1>},
         {&CGradation::drawRows<0, 1, 0>, &CGradation::drawRows<0, 1, 1>}},
        {{&CGradation::drawRows<1, 0, 0>, &CGradation::drawRows<1, 0, 1>},
         {&CGradation::drawRows<1, 1, 0>, &CGradation::drawRows<1, 1, 1>}},
        {{&CGradation::drawRows<2, 0, 0>, &CGradation::drawRows<2, 0, 1>},
         {&CGradation::drawRows<2, 1, 0>, &CGradation::drawRows<2, 1, 1>}}};
    (this->*rows[gradAttr.gradType][gradAttr.gradRep][gradAttr.gradMap])(image, box, lut.data());
    return true;
  }
  // Also takes boxes of any size when there is no group, as there are no stops to tabulate.
  drawGradationPlain(image, box);
  return true;
}

void CGradation::drawGradationPlain(TMTC& image, const sBox& box) const {
  for (Integer y = box.y; y < box.y + box.h; ++y) {
    psBGRA row = image.seekPixel(box.x, y);
    for (Integer x = box.x; x < box.x + box.w; ++x)
      row[x - box.x].setWord(swapRB(getColor(TPoint{x, y})));
  }
}

bool CGradation::drawGradPreview(TMTC& image, const CGradObj& grad) {
  return drawGradPreview(image, grad, grad.attr());
}

bool CGradation::drawGradPreview(TMTC& image, const CGradObj& grad, const SGradAttr& a) {
  sBox box{0, 0, image.Width(), image.Height()};
  // For the linear and elliptic shapes, the number of repetitions to fit in the thumbnail, in
  // 16.16; more than 10 would not be shown.
  double r;
  if (a.gradRep != grTimes)
    r = 10.0 * 65536;
  else if (a.gradType == gtRot)
    r = double(a.gradRepCnt) * 65536;
  else
    r = double(std::min(a.gradRepCnt, 10)) * 65536;
  // Half of the last pixel's coordinate, in 16.16: a width of 101 puts the centre at 50.
  const std::int64_t cx = std::int64_t(box.w - 1) * 32768, cy = std::int64_t(box.h - 1) * 32768;
  auto wrap = [](std::int64_t x) { return Integer(Cardinal(std::uint64_t(x))); };
  TPoint p0{0, 0}, p1{fixDivWrap(double(box.w - 1) * 65536, r), 0};
  if (a.gradType == gtRot) {
    p0 = {wrap(cx), wrap(cy)};
    // Only the direction matters to the angular shape, so the end point just lies level with the
    // centre, to its right.
    p1 = {wrap(2 * cx), wrap(cy)};
  } else if (a.gradType == gtGrade) {
    p0 = {wrap(cx), wrap(cy)};
    // One repetition's radius is the longer half side divided by r, so the rings reach that edge.
    p1 = {wrap(cx + fixDivWrap(double(std::max(cx, cy)), r)), wrap(cy)};
  }
  CGradation g(p0, p1, const_cast<CColorSlotGroup*>(&grad.crsg()));
  // Setting the type after the points does no harm here: the vector is horizontal, so both scales
  // are equal either way and the elliptic preview is circular.
  if (!g.setGradType(a.gradType, a.gradMap, a.gradRep, a.gradRepCnt)) return false;
  g.drawGradation(image, box);
  return true;
}

}  // namespace vg
