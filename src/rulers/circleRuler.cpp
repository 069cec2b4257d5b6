/*
 * Keeps an ellipse's handles, radii and angle in step while it is transformed, dragged and drawn,
 * and projects stroke points onto an ellipse of the same shape. A drag needs isInsideControlPoints
 * to flag a handle, then prepareEdit to turn the flag into a command; move then works from the
 * stored handles into the temporary record, which endEdit commits. Snapping needs makeSnapPoints
 * first, because getSnapPos reads the radii it leaves. Drawing takes the shape from the stored or
 * temporary record, but the centre and handle positions from the view record, which has to be
 * filled beforehand.
 */
#include "rulers/circleRuler.h"

#include <algorithm>
#include <cmath>

#include "rulers/rulerDraw.h"

namespace vg {
namespace {

constexpr Single kStepDegrees = 0.3515625f;  // 360 / 1024

// An angle of exactly 0 skips the rotation, so points of an unrotated ruler pick up no rounding
// error.
TPointF rotatedAbout(TPointF p, TPointF c, Single angle) {
  if (angle != 0) rotatePoint(p, c, angle);
  return p;
}

// An integer square of half-size h around (x, y), each bound truncated after adding 0.5; left
// and top inclusive.
bool inSquare(TPoint p, Single x, Single y, Single h) {
  // Truncation goes towards zero, so 2.5 gives 3 and -1.2 gives 0. For x = 20 and h = 5 the square
  // accepts 15 to 24.
  const auto bound = [](Single v) { return rulerToInt(std::trunc(v + 0.5f)); };
  return p.x >= bound(x - h) && p.x < bound(x + h) && p.y >= bound(y - h) && p.y < bound(y + h);
}

TPoint handleToInt(TPointF p) {
  return {rulerToInt(std::trunc(p.x + 0.5f)), rulerToInt(std::trunc(p.y + 0.5f))};
}

}  // namespace

// The centre, radii and angle are the input and only the four positions are written, so the
// isActive flags survive. Centre (100, 100), radii (40, 20) and angle 0 put the top handle at
// (100, 80) and the right one at (140, 100).
void placeCircleHandles(SCircleRulerData& d) {
  const TPointF c = d.ctrlCenter.pos;
  d.ctrlTop.pos = rotatedAbout({c.x, c.y - d.radius.y}, c, d.angle);
  d.ctrlBottom.pos = rotatedAbout({c.x, c.y + d.radius.y}, c, d.angle);
  d.ctrlRight.pos = rotatedAbout({c.x + d.radius.x, c.y}, c, d.angle);
  d.ctrlLeft.pos = rotatedAbout({c.x - d.radius.x, c.y}, c, d.angle);
}

TCircleRulerData::TCircleRulerData(const TRect& r, bool initial)
    : TRulerData(typeRulerCircle, initial) {
  // Both radii come from the width alone, so the ruler starts as a circle: a 400 by 200 rectangle
  // at the origin gives radius 100 around (200, 100).
  const Single w = Single(r.x1 - r.x0);
  const Single rad = w / 4;
  FRulerData.radius = {rad, rad};
  FRulerData.ctrlCenter.pos = {Single(r.x0) + w / 2, Single(r.y0) + Single(r.y1 - r.y0) / 2};
  placeCircleHandles(FRulerData);
  FTmpRulerData = FRulerData;
  FViewRulerData = FRulerData;
}

// The drawn ring, the snap ring with its radii and index, and the edit command are not taken over,
// so a clone has no edit running and needs its own makeSnapPoints before it can snap.
TCircleRulerData::TCircleRulerData(const TCircleRulerData& source)
    : TRulerData(source),
      FRulerData(source.FRulerData),
      FTmpRulerData(source.FTmpRulerData),
      FViewRulerData(source.FViewRulerData) {}

std::unique_ptr<TRulerData> TCircleRulerData::clone() const {
  return std::make_unique<TCircleRulerData>(*this);
}

bool TCircleRulerData::canSnap(TToolDetail tool, TToolSubKind subKind) const {
  return canSnapPaintingTool(tool, subKind);
}

// Touches the stored record only. After a flip, rotation, resize or move, the temporary record
// keeps the old geometry until prepareEdit copies it again, and the view record until it is
// written anew.
template <class Fn>
void TCircleRulerData::forEachStoredPoint(Fn fn) {
  for (SControlPoint* p : {&FRulerData.ctrlCenter, &FRulerData.ctrlTop, &FRulerData.ctrlBottom,
                           &FRulerData.ctrlRight, &FRulerData.ctrlLeft}) {
    p->pos = fn(p->pos);
  }
}

void TCircleRulerData::FlipHorizontal(TPointF c) {
  FRulerData.angle = flipRulerAngle(FRulerData.angle);
  forEachStoredPoint([&](TPointF p) { return flipPointH(p, c); });
}

void TCircleRulerData::FlipVertical(TPointF c) {
  FRulerData.angle = -FRulerData.angle;
  forEachStoredPoint([&](TPointF p) { return flipPointV(p, c); });
}

void TCircleRulerData::Rot180(TPointF c) {
  const Single a = FRulerData.angle;
  // Turning towards zero keeps an angle between -pi and pi in that range without a wrap: 2.0
  // becomes about -1.14 and -1.0 becomes about 2.14.
  FRulerData.angle = a > 0 ? a - kRulerPi : a + kRulerPi;
  forEachStoredPoint([&](TPointF p) { return rotPoint180(p, c); });
}

void TCircleRulerData::Rot90(TPointF c) {
  FRulerData.angle = wrapRulerAngle(FRulerData.angle + kRulerHalfPi);
  forEachStoredPoint([&](TPointF p) { return rotPoint90(p, c); });
}

void TCircleRulerData::Rot270(TPointF c) {
  FRulerData.angle = wrapRulerAngle(FRulerData.angle - kRulerHalfPi);
  forEachStoredPoint([&](TPointF p) { return rotPoint270(p, c); });
}

void TCircleRulerData::changeSize(TPointF ratio) {
  FRulerData.radius = {FRulerData.radius.x * ratio.x, FRulerData.radius.y * ratio.y};
  forEachStoredPoint([&](TPointF p) { return TPointF{p.x * ratio.x, p.y * ratio.y}; });
}

void TCircleRulerData::movePos(TPoint o) {
  forEachStoredPoint([&](TPointF p) { return TPointF{p.x + Single(o.x), p.y + Single(o.y)}; });
}

void TCircleRulerData::copyData(const TCircleRulerData& other) {
  FRulerData = other.FRulerData;
  FTmpRulerData = other.FTmpRulerData;
  FViewRulerData = other.FViewRulerData;
  FDens = other.FDens;
  FTmpDens = other.FTmpDens;
}

// Sets all three records alike, view included, and leaves FDens and FTmpDens as they are, unlike
// the overload that takes a ruler.
void TCircleRulerData::copyData(const SCircleRulerData& record) {
  FRulerData = record;
  FTmpRulerData = record;
  FViewRulerData = record;
}

// Reads the flags the last hit test left in the stored record, so isInsideControlPoints has to run
// before this. The copy also drops whatever an uncommitted edit left in the temporary record.
void TCircleRulerData::prepareEdit() {
  FTmpRulerData = FRulerData;
  FTmpDens = FDens;
  const SCircleRulerData& t = FTmpRulerData;
  FEditCommand = t.ctrlCenter.isActive   ? cmdCenter
                 : t.ctrlTop.isActive    ? cmdTop
                 : t.ctrlBottom.isActive ? cmdBottom
                 : t.ctrlRight.isActive  ? cmdRight
                 : t.ctrlLeft.isActive   ? cmdLeft
                                         : cmdNone;
}

Single TCircleRulerData::centreArm(Single viewScale) {
  // Grows with the view scale between fixed limits: scale 0.5 gives 5, scale 3 gives 20 and scale
  // 0.05 gives 1.
  return std::max(std::min(10.0f * viewScale, 20.0f), 1.0f);
}

bool TCircleRulerData::isInsideControlPoints(TPoint vp, Single viewScale) {
  SCircleRulerData& s = FRulerData;
  for (SControlPoint* p : {&s.ctrlCenter, &s.ctrlTop, &s.ctrlBottom, &s.ctrlRight, &s.ctrlLeft}) {
    p->isActive = false;
  }
  const SCircleRulerData& v = FViewRulerData;
  bool hit = false;
  const std::pair<const SControlPoint*, SControlPoint*> handles[] = {{&v.ctrlTop, &s.ctrlTop},
                                                                     {&v.ctrlBottom, &s.ctrlBottom},
                                                                     {&v.ctrlRight, &s.ctrlRight},
                                                                     {&v.ctrlLeft, &s.ctrlLeft}};
  // The four handles are tried before the centre, and the first hit ends the search, so at most
  // one flag is set. On a small ellipse, where a handle's square overlaps the centre's, the handle
  // wins and the radii can still be dragged.
  for (const auto& [view, stored] : handles) {
    const TPoint h = handleToInt(view->pos);
    if (inSquare(vp, Single(h.x), Single(h.y), 5)) {
      stored->isActive = true;
      hit = true;
      break;
    }
  }
  if (!hit) {
    const TPoint c = handleToInt(v.ctrlCenter.pos);
    if (inSquare(vp, Single(c.x), Single(c.y), centreHitHalf(viewScale))) {
      s.ctrlCenter.isActive = true;
      hit = true;
    }
  }
  // drawRuler highlights by the temporary flags, so they must follow each hit test even when no
  // edit runs. Only the flags are copied, which leaves temporary positions and radii alone.
  FTmpRulerData.ctrlCenter.isActive = s.ctrlCenter.isActive;
  FTmpRulerData.ctrlTop.isActive = s.ctrlTop.isActive;
  FTmpRulerData.ctrlBottom.isActive = s.ctrlBottom.isActive;
  FTmpRulerData.ctrlRight.isActive = s.ctrlRight.isActive;
  FTmpRulerData.ctrlLeft.isActive = s.ctrlLeft.isActive;
  return hit;
}

// v is the displacement from the dragged handle's stored position, and is corrected in place. With
// Shift the moved point is dropped onto the axis through the centre: centre (100, 100), angle 0,
// right handle at (140, 100) and v = (10, 6) give the foot (150, 100), so v becomes (10, 0). If no
// foot is found, v stays as it came.
void TCircleRulerData::correctMoveVal(TPointF& v, bool shift) const {
  if (FEditCommand == cmdNone) {
    v = {0, 0};
    return;
  }
  if (!shift) return;
  const SCircleRulerData& s = FRulerData;
  const SControlPoint* dragged = FEditCommand == cmdCenter   ? &s.ctrlCenter
                                 : FEditCommand == cmdTop    ? &s.ctrlTop
                                 : FEditCommand == cmdBottom ? &s.ctrlBottom
                                 : FEditCommand == cmdRight  ? &s.ctrlRight
                                                             : &s.ctrlLeft;
  const TPointF h = dragged->pos;
  TPointF t{h.x + v.x, h.y + v.y};
  const TPointF C = s.ctrlCenter.pos;
  const Single theta = s.angle;
  Single axis;
  if (FEditCommand == cmdTop || FEditCommand == cmdBottom) {
    axis = theta + kRulerHalfPi;
  } else if (FEditCommand == cmdRight || FEditCommand == cmdLeft) {
    axis = theta;
  } else {
    // Turning both points back by the ruler's angle makes its axes horizontal and vertical, so the
    // larger component tells the nearer axis; a tie goes to theta. A difference that is not a
    // number counts as a very large one, so the comparison still has two ordinary values.
    const TPointF hr = rotatedAbout(h, C, -theta), tr = rotatedAbout(t, C, -theta);
    const auto comp = [](Single d) { return std::isnan(d) ? 2147483648.0f : std::fabs(d); };
    axis = comp(tr.x - hr.x) >= comp(tr.y - hr.y) ? theta : theta + kRulerHalfPi;
  }
  if (rulerLineFoot(t, C, axis)) v = {t.x - h.x, t.y - h.y};
}

void TCircleRulerData::move(TPointF v) {
  SControlPoint* target = nullptr;
  const SControlPoint* stored = nullptr;
  switch (FEditCommand) {
    case cmdNone:
      return;
    case cmdCenter:
      target = &FTmpRulerData.ctrlCenter, stored = &FRulerData.ctrlCenter;
      break;
    case cmdTop:
      target = &FTmpRulerData.ctrlTop, stored = &FRulerData.ctrlTop;
      break;
    case cmdBottom:
      target = &FTmpRulerData.ctrlBottom, stored = &FRulerData.ctrlBottom;
      break;
    case cmdRight:
      target = &FTmpRulerData.ctrlRight, stored = &FRulerData.ctrlRight;
      break;
    case cmdLeft:
      target = &FTmpRulerData.ctrlLeft, stored = &FRulerData.ctrlLeft;
      break;
  }
  // v is the whole displacement since the drag began, not a step since the last call. Starting
  // from the stored position keeps repeated calls from adding up.
  const TPointF n{stored->pos.x + v.x, stored->pos.y + v.y};
  target->pos = n;
  if (FEditCommand != cmdCenter) {
    const TPointF c = FTmpRulerData.ctrlCenter.pos;
    const Single d = static_cast<Single>(std::hypot(double(n.x - c.x), double(n.y - c.y)));
    if (FEditCommand == cmdTop || FEditCommand == cmdBottom) {
      FTmpRulerData.radius.y = d;
    } else {
      FTmpRulerData.radius.x = d;
    }
    // Only the change of direction seen from the centre is added, so the handle's own offset of 90
    // or 180 degrees from the ruler's angle cancels out and one formula serves all four. With
    // centre (100, 100), dragging the right handle from (140, 100) to (140, 140) turns the ruler
    // by 45 degrees and makes radius.x about 56.6.
    const Single turn =
        wrapRulerAngle(vectorAngle(c, n)) - wrapRulerAngle(vectorAngle(c, stored->pos));
    FTmpRulerData.angle = wrapRulerAngle(FRulerData.angle + turn);
  }
  // Brings the other handles along: they shift with a moved centre, and turn with a dragged
  // handle.
  placeCircleHandles(FTmpRulerData);
}

void TCircleRulerData::setAngle(Single angle, bool temporary) {
  (temporary ? FTmpRulerData : FRulerData).angle = angle;
  placeCircleHandles(FTmpRulerData);
}

void TCircleRulerData::setRadius(sFSize radius, bool temporary) {
  (temporary ? FTmpRulerData : FRulerData).radius = radius;
  placeCircleHandles(FTmpRulerData);
}

void TCircleRulerData::setColor(Cardinal color, bool temporary) {
  Cardinal& c = (temporary ? FTmpRulerData : FRulerData).color;
  // The top byte is kept and only the lower three are replaced: 0xFFFF8080 set to 0x00123456
  // becomes 0xFF123456.
  c = (c & 0xFF000000u) | (color & 0x00FFFFFFu);
}

// The snap code divides by the larger radius and by each radius's share of it, so a zero would
// spoil the results. A radius that is not a number fails the finite test.
bool TCircleRulerData::usableRadii() const {
  const sFSize r = FRulerData.radius;
  return std::isfinite(r.x) && std::isfinite(r.y) && r.x > 0 && r.y > 0;
}

void TCircleRulerData::drawRuler(TMTC& img, Single viewRad, Single viewScale, bool viewFlip,
                                 bool editing, bool showHandles) {
  const SCircleRulerData& d = editing ? FTmpRulerData : FRulerData;
  const TPointF c = FViewRulerData.ctrlCenter.pos;
  // A flipped view mirrors the direction: with the ruler at 30 degrees and the view at 10, v is 20
  // degrees unflipped and 160 flipped.
  Single v = viewFlip ? kRulerPi - (d.angle - viewRad) : d.angle - viewRad;
  v = wrapRulerAngle(v);
  const bool radiiOk =
      std::isfinite(d.radius.x) && std::isfinite(d.radius.y) && d.radius.x > 0 && d.radius.y > 0;
  // Unusable radii drop only the ring; the centre cross below is still drawn, as it needs just the
  // view centre and the angle.
  if (radiiOk) {
    const Single rx = d.radius.x * viewScale, ry = d.radius.y * viewScale;
    const double cv = std::cos(double(v)), sv = std::sin(double(v));
    for (Integer i = 0; i < kCircleRulerPoints; ++i) {
      const Single t = wrapRulerAngle(Single(double(kStepDegrees) * i * kRulerPiD / 180.0));
      const double px = rx * std::cos(double(t)), py = ry * std::sin(double(t));
      FEllipsePoints[std::size_t(i)] = {static_cast<Single>(px * cv - py * sv + c.x),
                                        static_cast<Single>(px * sv + py * cv + c.y)};
    }
    for (Integer i = 0; i < kCircleRulerPoints; ++i) {
      // The modulo joins point 1023 back to point 0, so the array's extra last element is never
      // read here.
      drawRulerSegmentIfEndInside(img, FEllipsePoints[std::size_t(i)],
                                  FEllipsePoints[std::size_t((i + 1) % kCircleRulerPoints)],
                                  d.color);
    }
  }
  const Single a = centreArm(viewScale);
  for (const Single dir : {v, v + kRulerHalfPi}) {
    const Single dx = a * static_cast<Single>(std::cos(double(dir)));
    const Single dy = a * static_cast<Single>(std::sin(double(dir)));
    drawRulerSegmentIfEndInside(img, {c.x - dx, c.y - dy}, {c.x + dx, c.y + dy}, d.color);
  }
  if (!showHandles) return;
  const SControlPoint* view[] = {&FViewRulerData.ctrlTop, &FViewRulerData.ctrlBottom,
                                 &FViewRulerData.ctrlRight, &FViewRulerData.ctrlLeft};
  const SControlPoint* tmp[] = {&FTmpRulerData.ctrlTop, &FTmpRulerData.ctrlBottom,
                                &FTmpRulerData.ctrlRight, &FTmpRulerData.ctrlLeft};
  for (int i = 0; i < 4; ++i) {
    // A handle far off the view (or not a number) has nothing to draw.
    if (!(std::fabs(view[i]->pos.x) < 1e7f && std::fabs(view[i]->pos.y) < 1e7f)) continue;
    const TPoint p = handleToInt(view[i]->pos);
    const bool on = tmp[i]->isActive;
    // The flagged handle gets one pixel more radius, and the outline lies one pixel outside the
    // fill in both states.
    const Integer fillR = on ? 5 : 4, lineR = on ? 6 : 5;
    const sBox fill{p.x - fillR, p.y - fillR, 2 * fillR, 2 * fillR};
    const sBox line{p.x - lineR, p.y - lineR, 2 * lineR, 2 * lineR};
    img.drawCircle(&fill, on ? 0xFFFF0000u : 0xFFFFFFFFu, true);
    img.drawCircle(&line, 0xFF000000u, false);
  }
}

// Gives the ellipse's parameter angle, measured from the ruler's own axis, not the plain direction
// to p. The point is turned back by the ruler's angle and stretched until the ellipse becomes a
// circle: with radii (40, 20), sy is 0.5, so an offset of (20, 10) becomes (20, 20), which is 45
// degrees.
Single TCircleRulerData::getSnapAngle(TPointF p) const {
  const SCircleRulerData& s = FRulerData;
  const Single m = std::max(s.radius.x, s.radius.y);
  const Single sx = s.radius.x / m, sy = s.radius.y / m;
  const TPointF C = s.ctrlCenter.pos;
  const TPointF q = rotatedAbout(p, C, -s.angle);
  const TPointF scaled{C.x + (q.x - C.x) / sx, C.y + (q.y - C.y) / sy};
  return vectorAngle(C, scaled);
}

Word TCircleRulerData::getSnapIndex(TPointF p) const {
  Single deg = getSnapAngle(p) * 180.0f / kRulerPi;
  if (deg < 0) deg += 360.0f;
  // Rounds to the nearest ring point: 90 degrees is index 256, while 359.9 degrees rounds to 1024
  // and so becomes 0.
  const Single idx = deg / kStepDegrees + 0.5f;
  // The ring closes: the index one past the last point is the first point.
  return Word(std::clamp(rulerToInt(std::trunc(idx)), 0, kCircleRulerPoints) % kCircleRulerPoints);
}

void TCircleRulerData::makeSnapPoints(TPointF pointer) {
  if (!usableRadii()) return;
  const SCircleRulerData& s = FRulerData;
  const Single m = std::max(s.radius.x, s.radius.y);
  const Single sx = s.radius.x / m, sy = s.radius.y / m;
  const TPointF C = s.ctrlCenter.pos;
  const Single h = getSnapAngle(pointer);
  const TPointF q = rotatedAbout(pointer, C, -s.angle);
  const Single adx = std::fabs(q.x - C.x), ady = std::fabs(q.y - C.y);
  // Solves for the scale k at which an ellipse with radii k * sx and k * sy passes through the
  // pointer. The larger offset is used because the cosine or sine belonging to the smaller one may
  // be near zero. Radii (40, 20) and an offset of (20, 10) give k = 20 / cos 45, about 28.3, and
  // snap radii of about (28.3, 14.1).
  const Single k = ady < adx ? std::fabs(adx / (sx * static_cast<Single>(std::cos(double(h)))))
                             : std::fabs(ady / (sy * static_cast<Single>(std::sin(double(h)))));
  // A start on the centre gives 0/0: the snap ellipse stays as it was.
  if (!std::isfinite(k)) return;
  FSnapRadius = {k * sx, k * sy};
  const double ct = std::cos(double(s.angle)), st = std::sin(double(s.angle));
  for (Integer i = 0; i < kCircleRulerPoints; ++i) {
    const double t = double(kStepDegrees) * i * kRulerPiD / 180.0;
    const double px = FSnapRadius.x * std::cos(t), py = FSnapRadius.y * std::sin(t);
    FSnapPoints[std::size_t(i)] = {static_cast<Single>(px * ct - py * st + C.x),
                                   static_cast<Single>(px * st + py * ct + C.y)};
  }
  FSnapLastIndex = getSnapIndex(pointer);
}

// Keeps the parameter angle of p and replaces its distance, so the result lies on the snap ellipse
// but is not in general its nearest point. With snap radii (28.3, 14.1) and angle 0, an offset of
// (0, 50) becomes (0, 14.1). Unusable radii return p unchanged.
TPointF TCircleRulerData::getSnapPos(TPointF p) const {
  const SCircleRulerData& s = FRulerData;
  const TPointF C = s.ctrlCenter.pos;
  if (!usableRadii()) return p;
  const double t = getSnapAngle(p);
  const TPointF q{C.x + static_cast<Single>(FSnapRadius.x * std::cos(t)),
                  C.y + static_cast<Single>(FSnapRadius.y * std::sin(t))};
  return rotatedAbout(q, C, s.angle);
}

}  // namespace vg
