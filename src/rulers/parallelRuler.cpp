/*
 * Draws evenly spaced parallel lines in one, two or three directions and holds a stroke to one of
 * them. Once canSnapStart accepts the stroke's length, setSnapType has to store the nearest
 * direction in FSnapType before snapPaint projects points with it. A rotation works on the
 * temporary record: prepareRot fills it, rotRuler changes its angle and copyDataTmpToOrg commits
 * it. The ruler has no position, so flips and quarter turns change the angle and ignore their
 * centre.
 */
#include "rulers/parallelRuler.h"

#include <algorithm>
#include <cmath>

#include "core/exUtils.h"
#include "rulers/rulerDraw.h"

namespace vg {
namespace {

// One family of lines at view angle v across the image, one through its centre.
void drawFamily(TMTC& img, Single v, Single s, Cardinal col) {
  const Integer W = img.Width(), H = img.Height();
  const Single w1 = Single(W - 1), h1 = Single(H - 1);
  const TPointF centre{Single(W) / 2, Single(H) / 2};
  const TPointF dir{static_cast<Single>(std::cos(double(v))),
                    static_cast<Single>(std::sin(double(v)))};
  // Where a line through p along dir crosses the borders: entry (left, else top) and exit
  // (right, else bottom); left tells which entry border it was.
  struct Cut {
    TPointF in, out;
    bool left;
  };
  const auto cut = [&](TPointF p) {
    Cut c{};
    const TPointF q{p.x + dir.x, p.y + dir.y};
    TPointF r;
    // A line through the centre that misses the left border within the image height must cross the
    // top one, so the second intersection serves as the fallback; the exit works the same way with
    // right and bottom.
    if (intersectLinesClamped(r, p, q, {0, 0}, {0, 1}, kRulerLineLimit) && r.y >= 0 && r.y <= h1) {
      c.in = {0, r.y};
      c.left = true;
    } else {
      intersectLinesClamped(r, p, q, {0, 0}, {1, 0}, kRulerLineLimit);
      c.in = {r.x, 0};
      c.left = false;
    }
    if (intersectLinesClamped(r, p, q, {w1, 0}, {w1, 1}, kRulerLineLimit) && r.y >= 0 &&
        r.y <= h1) {
      c.out = {w1, r.y};
    } else {
      intersectLinesClamped(r, p, q, {0, h1}, {1, h1}, kRulerLineLimit);
      c.out = {r.x, h1};
    }
    return c;
  };
  const Cut mid = cut(centre);
  drawRulerSegment(img, mid.in, mid.out, col);
  // Finds the spacing along the border from a neighbour line at perpendicular distance s. For a
  // line entering on the left, s = 10 at 30 degrees gives o = 10 / cos 30, about 11.5. The other
  // lines then need only a shift of the middle line's two ends, with no further intersections.
  TPointF n{centre.x, centre.y - s};
  rotatePoint(n, centre, v);
  TPointF r;
  Single o;
  if (mid.left) {
    intersectLinesClamped(r, n, {n.x + dir.x, n.y + dir.y}, {0, 0}, {0, 1}, kRulerLineLimit);
    o = std::fabs(r.y - mid.in.y);
  } else {
    intersectLinesClamped(r, n, {n.x + dir.x, n.y + dir.y}, {0, 0}, {1, 0}, kRulerLineLimit);
    o = std::fabs(r.x - mid.in.x);
  }
  // The negated test also catches a value that is not a number. Only the middle line is drawn
  // then, since such a step would make the loops below endless or useless.
  if (!(o >= 1.0f / 64) || !std::isfinite(o)) return;
  // Enough lines to leave the image from any entry; a bound on damaged geometry.
  const double maxLines = (double(W) + double(H)) / o + 2;
  for (int sign : {-1, 1}) {
    for (std::int64_t k = 1; k <= maxLines; ++k) {
      // Multiplying by k instead of adding o each time keeps rounding errors from building up.
      // Each side ends at the first line with both ends past the same border.
      const Single d = Single(k) * o * Single(sign);
      TPointF a, b;
      if (mid.left) {
        a = {0, mid.in.y + d};
        b = {w1, mid.out.y + d};
        if (sign < 0 ? !(a.y > 0 || b.y > 0) : !(a.y < h1 || b.y < h1)) break;
      } else {
        a = {mid.in.x + d, 0};
        b = {mid.out.x + d, h1};
        if (sign < 0 ? !(a.x > 0 || b.x > 0) : !(a.x < w1 || b.x < w1)) break;
      }
      drawRulerSegment(img, a, b, col);
    }
  }
}

}  // namespace

TParallelData::TParallelData(bool initial) : TRulerData(typeRulerParallel, initial) {}

std::unique_ptr<TRulerData> TParallelData::clone() const {
  return std::make_unique<TParallelData>(*this);
}

bool TParallelData::canSnap(TToolDetail tool, TToolSubKind subKind) const {
  return canSnapPaintingTool(tool, subKind);
}

void TParallelData::FlipHorizontal(TPointF) { FRulerData.angle = flipRulerAngle(FRulerData.angle); }
void TParallelData::FlipVertical(TPointF) { FRulerData.angle = -FRulerData.angle; }
void TParallelData::Rot90(TPointF) {
  FRulerData.angle = wrapRulerAngle(FRulerData.angle + kRulerHalfPi);
}
void TParallelData::Rot180(TPointF) {
  FRulerData.angle = wrapRulerAngle(FRulerData.angle + kRulerPi);
}
void TParallelData::Rot270(TPointF) {
  FRulerData.angle = wrapRulerAngle(FRulerData.angle - kRulerHalfPi);
}

void TParallelData::setAngle(Single angle, bool temporary) { pick(temporary).angle = angle; }
void TParallelData::setColor(Cardinal color, bool temporary) { pick(temporary).color = color; }
void TParallelData::setSpace(Word space, bool temporary) { pick(temporary).space = space; }
void TParallelData::setSnapWay(TParallelRulerSnapWay way, bool temporary) {
  pick(temporary).snapWay = way;
}

void TParallelData::prepareRot() {
  FTmpRulerData = FRulerData;
  FTmpDens = FDens;
}

// Commits the whole temporary record, not just the angle, so it must have been filled by
// prepareRot or the setters first.
void TParallelData::copyDataTmpToOrg() {
  FRulerData = FTmpRulerData;
  FDens = FTmpDens;
}

void TParallelData::copyData(const TParallelData& other) {
  FRulerData = other.FRulerData;
  FTmpRulerData = other.FTmpRulerData;
  FDens = other.FDens;
  FTmpDens = other.FTmpDens;
}

void TParallelData::rotRuler(TPointF start, TPointF end, Single viewRad, bool viewFlip,
                             bool correct) {
  const Single d = vectorAngle(start, end);
  // Undoes the view transform that drawRuler applies, so the lines follow the drag on screen. With
  // a flipped view at 10 degrees, a drag at 30 gives 160, and drawing turns that back into 180 -
  // (160 - 10) = 30.
  Single a = viewFlip ? kRulerPi - (d - viewRad) : d + viewRad;
  a = wrapRulerAngle(a);
  if (correct && std::isfinite(a)) {
    // Snaps to whole degrees, so 44.6 becomes 45. An angle that is not finite skips this and is
    // stored as it is.
    const double deg = std::nearbyint(double(a) * 180.0 / kRulerPiD);  // halves to even
    a = static_cast<Single>(deg * kRulerPiD / 180.0);
  }
  FTmpRulerData.angle = a;
}

void TParallelData::drawRuler(TMTC& img, Single viewRad, Single, bool viewFlip,
                              bool editing) const {
  if (!FVisible || img.Width() <= 0 || img.Height() <= 0) return;
  const SParallelData& d = editing ? FTmpRulerData : FRulerData;
  // A damaged spacing of 0 is drawn as 1.
  const Integer s = d.space == 0 ? 1 : d.space;
  const Integer W = img.Width(), H = img.Height();
  const Single degrees = d.angle * 180.0f / kRulerPi;
  // Works in truncated whole degrees, so 90.4 counts as 90. An angle that is not finite becomes 1,
  // which matches no axial case.
  const Integer truncDeg = std::isfinite(degrees) ? rulerToInt(std::trunc(degrees)) : 1;
  const bool axial =
      truncDeg == 0 || truncDeg == 90 || truncDeg == -90 || truncDeg == 180 || truncDeg == -180;
  if (viewRad == 0 && axial && (d.snapWay == proWay1 || d.snapWay == proWay2)) {
    const auto horizontals = [&] {
      // Sets the phase so that a line falls on the middle row: H = 100 and s = 30 start at 20 and
      // give 20, 50 and 80. A start of 0 moves on by one spacing, which keeps the border row free.
      Integer g = (H / 2) % s;
      if (g == 0) g = s;
      for (; g < H - 1; g += s)
        drawRulerSegment(img, {0, Single(g)}, {Single(W - 1), Single(g)}, d.color);
    };
    const auto verticals = [&](bool keepZero) {
      Integer g = (W / 2) % s;
      // The two-way grid keeps a line on column 0, the single family does not.
      if (g == 0 && !keepZero) g = s;
      for (; g < W - 1; g += s)
        drawRulerSegment(img, {Single(g), 0}, {Single(g), Single(H - 1)}, d.color);
    };
    if (d.snapWay == proWay2) {
      horizontals();
      verticals(true);
    } else if (truncDeg == 90 || truncDeg == -90) {
      verticals(false);
    } else {
      horizontals();
    }
    return;
  }
  const Single v = viewFlip ? kRulerPi - (d.angle - viewRad) : d.angle - viewRad;
  const Single sp = Single(s);
  drawFamily(img, v, sp, d.color);
  if (d.snapWay == proWay2) {
    drawFamily(img, v + kRulerHalfPi, sp, d.color);
  } else if (d.snapWay == proWay3) {
    // 60 and 120 degrees in radians, the same offsets snapPaint adds for prsSnap2 and prsSnap3;
    // the two must agree or strokes would leave the drawn lines.
    drawFamily(img, v + 1.0471976f, sp, d.color);
    drawFamily(img, v + 2.0943952f, sp, d.color);
  }
}

// With several directions to choose from, the stroke must first cover 10 units to show where it
// heads: (6, 8) is enough, (6, 7) is not.
bool TParallelData::canSnapStart(TPointF start, TPointF current) const {
  if (FRulerData.snapWay == proWay1) return true;
  const Single dx = current.x - start.x, dy = current.y - start.y;
  return dx * dx + dy * dy >= 100.0f;
}

void TParallelData::setSnapType(TPointF start, TPointF current) {
  FSnapType = prsSnap1;
  const TParallelRulerSnapWay way = FRulerData.snapWay;
  if (way == proWay1) return;
  const double d = wrapRulerAngle(vectorAngle(start, current));
  const double a = FRulerData.angle;
  // |w(d − a − k)|: the difference in double, stored as a single, then wrapped.
  const auto off = [&](double k) {
    return std::fabs(wrapRulerAngle(static_cast<Single>(d - a - k)));
  };
  // Each direction is measured together with its opposite, since a stroke may run either way along
  // a line. In the two-way case at angle 0, a stroke at 80 degrees is 80 off the first direction
  // and 10 off the second, so prsSnap2 is chosen.
  Single m = std::min(off(0), off(-kRulerPiD));
  if (way == proWay2) {
    if (m > off(kRulerPiD / 2) || m > off(3 * kRulerPiD / 2)) FSnapType = prsSnap2;
    return;
  }
  if (m > off(kRulerPiD / 3) || m > off(4 * kRulerPiD / 3)) {
    // Lowers m to the better of the first two directions, so the third has to beat both. At angle
    // 0, a stroke at 110 degrees has m = 70, then 50 for the second, and the third wins with 10.
    m = std::min({m, off(kRulerPiD / 3), off(4 * kRulerPiD / 3)});
    FSnapType = prsSnap2;
  }
  if (m > off(2 * kRulerPiD / 3) || m > off(5 * kRulerPiD / 3)) FSnapType = prsSnap3;
}

// Replaces current by its perpendicular foot on the line through start: at angle 0, start (0, 0)
// and current (30, 4) give (30, 0). The second direction lies 60 degrees off in the three-way case
// and 90 otherwise.
void TParallelData::snapPaint(TPointF start, TPointF& current) const {
  Single g = FRulerData.angle;
  if (FSnapType == prsSnap2) {
    g += FRulerData.snapWay == proWay3 ? kRulerPi / 3 : kRulerHalfPi;
  } else if (FSnapType == prsSnap3) {
    g += 2 * kRulerPi / 3;
  }
  rulerLineFoot(current, start, g);
}

}  // namespace vg
