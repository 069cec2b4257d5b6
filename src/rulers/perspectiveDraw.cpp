// Drawing a perspective guide into the ruler image (view copy, view pixels): the horizon, the
// vanishing rays, the floor grid and the walls, and the handles; and the hit test that marks the
// handle under the pen.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/pixelPut.h"
#include "rulers/perspectiveGeom.h"
#include "rulers/perspectiveRuler.h"

namespace vg {

using namespace persgeom;

namespace {

// Bounds on loops a damaged or degenerate geometry could make endless.
constexpr Integer kMaxGridLines = 1 << 16;
// Caps the feet collected during the floor walk. The far-edge foot is pushed after the loop
// without this test, so the vector holds at most 1024 points.
constexpr std::size_t kMaxWallBase = 1023;

// A segment of one colour, its alpha at both ends, written unblended and clipped to the image;
// nothing when its bounding box misses the image or an end is not a number.
void persSegment(TMTC& img, TPointF a, TPointF b, Cardinal color) {
  if (!finitePos(a) || !finitePos(b)) return;
  const Integer x0 = rulerToInt(std::trunc(std::min(a.x, b.x)));
  const Integer y0 = rulerToInt(std::trunc(std::min(a.y, b.y)));
  // The upper bounds are exclusive, hence the 1 added: a segment lying on column 0 gives x1 = 1
  // and is kept, one ending at column -1 gives 0 and is dropped. The sum is taken in 64 bits so
  // that the largest Integer does not wrap.
  const std::int64_t x1 = std::int64_t(rulerToInt(std::trunc(std::max(a.x, b.x)))) + 1;
  const std::int64_t y1 = std::int64_t(rulerToInt(std::trunc(std::max(a.y, b.y)))) + 1;
  if (x1 <= 0 || y1 <= 0 || x0 >= img.Width() || y0 >= img.Height()) return;
  const Integer alpha = Integer(color >> 24);
  img.drawLine(&a, &b, alpha, alpha, color, putPixelCopy, true);
}

// Centre of a marker in whole pixels; false far off the image (nothing to draw there).
bool markerCentre(TPointF p, TPoint& c) {
  // Written as a negated test so that NaN, which fails both comparisons, is refused too. The bound
  // also keeps the conversions to Integer below in range.
  if (!(std::fabs(p.x) < 1e7f && std::fabs(p.y) < 1e7f)) return false;
  c = {Integer(std::trunc(p.x)), Integer(std::trunc(p.y))};
  return true;
}

void circleAt(TMTC& img, TPoint c, Integer r, Cardinal color, bool fill) {
  // The box starts r left of and above the centre and is 2r wide and high: centre (100, 50) with r
  // = 7 gives {93, 43, 14, 14}.
  const sBox box{c.x - r, c.y - r, 2 * r, 2 * r};
  img.drawCircle(&box, color, fill);
}

// A filled marker of radius r (the active one larger and red) with a black outline.
void marker(TMTC& img, TPointF p, Integer r, Integer rActive, bool active, Cardinal fill) {
  TPoint c;
  if (!markerCentre(p, c)) return;
  const Integer rr = active ? rActive : r;
  circleAt(img, c, rr, active ? 0xFFFF0000u : fill, true);
  // The outline comes after the fill, which would otherwise cover it.
  circleAt(img, c, rr, 0xFF000000u, false);
}

}  // namespace

// Angle u for which (sin u, cos u) runs along the uprights in the image. With a level horizon in
// an unturned, unmirrored view u is 0 and the vector (0, 1) points straight down. Mirroring turns
// u into pi - u, which reverses the vector's cosine part. Code that needs a sense and not just a
// line, such as drawWall, turns its points by the same u before comparing heights, which keeps the
// two in step.
Single TPerspectiveData::uprightAngle() const {
  const Single u = -FViewEyeLevel.angle + FCanvasViewRad;
  return FCanvasFlipHorizon ? kRulerPi - u : u;
}

// The view's angle, scale and mirroring go into members before anything is drawn, because
// uprightAngle and the grid walk read them from there. Strokes are written unblended, so their
// order decides what shows: the horizon first, then the grid and rays of each vanishing point, and
// the handles last, on top.
void TPerspectiveData::drawPers(TMTC& image, Single viewRad, Single viewScale, bool viewFlip,
                                bool showControls) {
  FCanvasViewRad = viewRad;
  FCanvasViewScale = viewScale;
  FCanvasFlipHorizon = viewFlip;
  const Single W = Single(image.Width()), H = Single(image.Height());
  if (FViewEyeLevel.visible) {
    const TPointF p = FViewEyeLevel.movePoint.pos;
    const Single e = viewAngle(FViewEyeLevel.angle);
    const Single t = static_cast<Single>(std::tan(double(e)));
    TPointF a, b;
    // A level horizon spans the image at the anchor's height. Testing t == 0 here also keeps the
    // divisions by t below away from zero.
    if ((FCanvasViewRad == 0 && FViewEyeLevel.angle == 0) || t == 0) {
      a = {0, p.y}, b = {W - 1, p.y};
    } else if (p.x == p.x + 37 * static_cast<Single>(std::cos(double(e)))) {
      // Moving 37 pixels along the line no longer changes p.x in Single precision, so the horizon
      // is drawn as a vertical instead of with a huge tangent.
      a = {p.x, 0}, b = {p.x, H - 1};
    } else {
      // The line is y = t * x + r. In a 400 x 300 image with p = (100, 30) and t = 0.5, r is -20,
      // so the line enters at the top edge at (40, 0); v is 180, inside the image, so it leaves at
      // (399, 180).
      const Single r = p.y - p.x * t;
      a = r > 0 ? TPointF{0, r} : TPointF{-r / t, 0};
      const Single v = t * W + r;
      b = v <= H - 1 ? TPointF{W - 1, v} : TPointF{(H - r) / t, H - 1};
    }
    persSegment(image, a, b, FViewEyeLevel.color);
  }
  for (std::size_t i = 0; i < FViewVanishings.size(); ++i) {
    // The first two vanishing points carry a floor direction and a wall; a third one has just its
    // rays.
    if (i < 2) drawFloorAndWall(image, Integer(i));
    const SVanishingPoint& v = FViewVanishings[i];
    const TPointF V = v.vanishingPoint.pos;
    for (const SPersLineData* l : {&v.persLine1, &v.persLine2}) {
      if (!l->visible) continue;
      const TPointF M = l->movePoint.pos;
      TPointF end;
      // The ray starts at the vanishing point, passes the move point and is carried on to the top
      // or bottom edge. With V = (200, 100) and M = (260, 50) the end is at x = 200 + 60 * (-100)
      // / (-50) = 320, y = 0. A level ray is handled first, since the slope formula would divide
      // by zero.
      if (M.y == V.y) {
        end = V.x > M.x ? TPointF{0, M.y} : TPointF{W, M.y};
      } else if (M.y < V.y) {
        end = {V.x + (M.x - V.x) * (0 - V.y) / (M.y - V.y), 0};
      } else {
        end = {V.x + (M.x - V.x) * (H - V.y) / (M.y - V.y), H};
      }
      persSegment(image, V, end, l->color);
    }
  }
  if (showControls) drawControls(image);
}

// Walks the floor from the near edge towards vanishing point a, one equal floor depth at a time,
// drawing the cross lines and collecting where they meet the wall's foot. The collected feet then
// set the line spacing and the uprights of wall a. An intersection that fails on the way to the
// last foot ends the method before drawWall, so that wall is left out.
void TPerspectiveData::drawFloorAndWall(TMTC& image, Integer a) const {
  const bool one = FRulerType == typeRulerPersOne;
  if (!one && FViewVanishings.size() < 2) return;
  const SPersGridData& g = FViewGridPoint;
  const TPointF f1 = g.floorPoint1.pos, f2 = g.floorPoint2.pos, f3 = g.floorPoint3.pos,
                f4 = g.floorPoint4.pos, wp = g.widthPoint.pos;
  const TPointF vpa = FViewVanishings[std::size_t(a)].vanishingPoint.pos;
  const TPointF vpo = one ? vpa : FViewVanishings[std::size_t(1 - a)].vanishingPoint.pos;
  const Single e = viewAngle(FViewEyeLevel.angle);
  const bool floorOn = g.floorVisible;
  const Cardinal fc = g.floorColor;
  // With the floor hidden the walk still runs, because the walls take their uprights from the feet
  // it collects.
  const auto floorLine = [&](TPointF p, TPointF q) {
    if (floorOn) persSegment(image, p, q, fc);
  };
  // A and B run along the two side lines of the strip, both heading for vpa: A from corner 1, B
  // from corner 2 (a = 0) or corner 3 (a = 1). A0-B0 and A1-B1 are the two cross lines of the
  // current cell, the first A1-B1 being the one through the width point.
  TPointF A0 = f1, B0 = a == 0 ? f2 : f3, A1, B1, G;
  const TPointF firstB0 = B0;
  if (one) {
    const TPointF w2 = towards(wp, e);
    if (!meetAt(A1, wp, w2, vpa, f1) || !meetAt(B1, wp, w2, vpa, f2)) return;
  } else if (!meetAt(A1, vpo, wp, vpa, f1) || !meetAt(B1, vpo, wp, vpa, B0)) {
    return;
  }
  if (!meetAt(G, A0, B1, A1, B0)) return;
  // With one vanishing point no ray runs along the near and far edges, so both are drawn here and
  // after the loop.
  if (one) floorLine(A0, B0);
  floorLine(A1, B1);
  // The wall's foot under its height point.
  const TPointF H = a == 0 ? g.heightPoint1.pos : g.heightPoint2.pos;
  const Single u = uprightAngle();
  const TPointF U{static_cast<Single>(std::sin(double(u))),
                  static_cast<Single>(std::cos(double(u)))};
  // A second point on the upright through H: one unit along the upright direction, or the third
  // vanishing point. If H lies on that point the two would define no line, so corner 2 stands in.
  TPointF up2{H.x + U.x, H.y + U.y};
  if (FRulerType == typeRulerPersThree && FViewVanishings.size() >= 3) {
    const TPointF v2 = FViewVanishings[2].vanishingPoint.pos;
    up2 = samePoint(H, v2) ? f2 : v2;
  }
  TPointF F;
  if (!meetAt(F, f1, B0, H, up2)) return;
  std::vector<TPointF> base{F};
  // The smallest gap between cross lines, squared to match dist2Of: at scale 1 it is 1.5 * 1.5 =
  // 2.25 pixels, at scale 2 it is 3 pixels.
  Single s = std::max(FCanvasViewScale, 1.5f) * 1.5f;
  s = std::max(s * s, 1.0f);
  const TPointF farSide = a == 0 ? f3 : f2;
  const Single side2 = dist2Of(f1, farSide);
  for (Integer n = 0; n < kMaxGridLines; ++n) {
    // Equal depths come from diagonals: M is the perspective middle of A1-B1, and the line from A0
    // through M reaches the B side one cell further on. Seen flat, A0 = (0, 0), A1 = (0, 1), B1 =
    // (4, 1) give M = (2, 1), and the line meets x = 4 at y = 2.
    TPointF M, B2, A2;
    if (!meetAt(M, A1, B1, G, vpa)) return;
    if (!meetAt(B2, A0, M, firstB0, vpa)) return;
    const TPointF K = one ? step(B2, e, 10) : vpo;
    if (!meetAt(A2, B2, K, f1, vpa)) return;
    A0 = A1, B0 = B1, A1 = A2, B1 = B2;
    // Near the horizon the lines crowd together; the walk stops once either side of the cell is
    // down to the minimum gap. The negated test also stops it on NaN.
    if (!(dist2Of(A1, A0) > s && dist2Of(B1, B0) > s)) break;
    // Past the cap the floor lines go on, but the wall gets no further uprights.
    if (base.size() < kMaxWallBase) {
      TPointF P;
      if (!meetAt(P, F, vpa, A0, B0)) return;
      base.push_back(P);
    }
    if (!(dist2Of(A1, f1) < side2)) break;
    floorLine(A1, B1);
  }
  if (one) floorLine(f3, f4);
  TPointF last;
  // The walk stops short of the far edge, so the wall's last foot is taken on that edge itself.
  if (!(a == 0 ? meetAt(last, F, vpa, f3, f4) : meetAt(last, F, vpa, f4, f2))) return;
  base.push_back(last);
  const Single w = wallSpacing(a, base);
  if (one && floorOn) {
    // Lengthwise lines, w apart along the near edge, each side of its middle.
    const TPointF m0{(f1.x + f2.x) / 2, (f1.y + f2.y) / 2};
    TPointF r0;
    bool go = meetAt(r0, vpa, m0, f3, f4);
    if (go) persSegment(image, m0, r0, fc);
    // Squared minimum gap between the far ends of neighbouring lengthwise lines.
    Single t = std::max(FCanvasViewScale, 1.0f);
    t = std::max(t * t, 1.0f);
    const Single half = distOf(m0, f1);
    TPointF lastFar = r0;
    // The middle line is already drawn, so both sides count from k = 1. For a near edge 200 long
    // and w = 30, half is 100 and lines start 30, 60 and 90 from the middle on each side. A zero w
    // would never reach half, hence the test on w.
    for (int sideSign = -1; go && sideSign <= 1 && w > 0; sideSign += 2) {
      lastFar = r0;
      for (Integer k = 1; k < kMaxGridLines && Single(k) * w < half; ++k) {
        const TPointF pt = step(m0, e, Single(sideSign) * Single(k) * w);
        TPointF N, R;
        if (!meetAt(N, vpa, pt, f1, f2) || !meetAt(R, vpa, pt, f3, f4)) {
          if (sideSign < 0) go = false;
          break;
        }
        // Lines whose far ends would merge are skipped, but the count goes on, so the remaining
        // ones keep their true positions.
        if (dist2Of(R, lastFar) <= t) continue;
        persSegment(image, N, R, fc);
        lastFar = R;
      }
    }
  }
  drawWall(image, a, base, w);
}

// Distance in view pixels between the wall's level lines, measured at the near end, chosen so that
// it matches the depth of a floor cell. It falls back to 10 with one vanishing point and to 1
// otherwise when the geometry gives no usable number. Only the three-point result carries a sign.
Single TPerspectiveData::wallSpacing(Integer a, const std::vector<TPointF>& base) const {
  const SPersGridData& g = FViewGridPoint;
  const TPointF H = a == 0 ? g.heightPoint1.pos : g.heightPoint2.pos;
  const TPointF F = base.front();
  const Single u = uprightAngle();
  // The view turned so that its horizon is level.
  const Levelled view{FViewEyeLevel.movePoint.pos, u};
  const auto turned = [&](TPointF p) {
    rotatePoint(p, view.anchor, view.angle);
    return p;
  };
  if (FRulerType == typeRulerPersOne) {
    const Levelled tmp{FTmpEyeLevel.movePoint.pos, FTmpEyeLevel.angle};
    const Single sd = FTmpGridPoint.screenDistance;
    // The eye height over the ground edge, halved and divided by the screen distance, is a ratio
    // that does not change with the view's scale. It is taken from the temporary copy, where the
    // screen distance is in the same units as the points.
    const Single k =
        sd != 0 ? (tmp.in(FTmpGridPoint.floorPoint1.pos).y - tmp.in(FTmpEyeLevel.movePoint.pos).y) /
                      2 / sd
                : 0;
    if (k == 0 || !std::isfinite(k)) return 10;
    const TPointF an = view.anchor, f1 = turned(g.floorPoint1.pos), w = turned(g.widthPoint.pos);
    // Undoing the ratio at the view's own height gives the screen distance in view pixels: height
    // 200 and distance 400 give k = 0.25, and a view height of 100 gives b = 200. With the anchor
    // at (0, 0) and the width point 80 down, the line through (-200, 80) meets the ground line at
    // x = -250, so the spacing is 50.
    const Single b = (f1.y - an.y) / 2 / k;
    const TPointF P{an.x - b, f1.y}, Q{an.x - b, w.y};
    TPointF X;
    if (!meetAt(X, an, Q, f1, {f1.x + 1, f1.y})) return 10;
    const Single res = std::fabs(P.x - X.x);
    return std::isfinite(res) ? res : 10;
  }
  if (FViewVanishings.size() < 2) return 1;
  const TPointF vp0 = FViewVanishings[0].vanishingPoint.pos;
  const TPointF vp1 = FViewVanishings[1].vanishingPoint.pos;
  const TPointF vpa = a == 0 ? vp0 : vp1, vpo = a == 0 ? vp1 : vp0;
  if (FRulerType == typeRulerPersTwo) {
    const TPointF U{static_cast<Single>(std::sin(double(u))),
                    static_cast<Single>(std::cos(double(u)))};
    const TPointF f1 = g.floorPoint1.pos;
    TPointF C, Y;
    if (base.size() < 2 || !meetAt(C, vp0, vp1, f1, {f1.x + U.x, f1.y + U.y})) return 1;
    const Single d0 = distOf(C, vp0), d1 = distOf(C, vp1);
    // The right-triangle rule for a leg: its square is its projection times the hypotenuse. With
    // d0 = 90 and d1 = 160 the legs are sqrt(90 * 250) = 150 and sqrt(160 * 250) = 200. The result
    // is the measuring distance from vpa.
    const Single m = sqrtS((a == 0 ? d0 : d1) * (d0 + d1));
    const TPointF mp{vpa.x + m * U.x, vpa.y + m * U.y};
    // Seen from the measuring point, the depth from F to the next foot is carried over onto the
    // upright F-H, which gives the height of one square.
    if (!meetAt(Y, mp, base[1], F, H)) return 1;
    const Single res = distOf(Y, F);
    return std::isfinite(res) ? res : 1;
  }
  if (FViewVanishings.size() < 3) return 1;
  const TPointF f1 = turned(g.floorPoint1.pos), v0 = turned(vp0), v1 = turned(vp1),
                va = turned(vpa), vo = turned(vpo), wpt = turned(g.widthPoint.pos),
                v2 = turned(FViewVanishings[2].vanishingPoint.pos), h = turned(H);
  TPointF C, X, Y, F2;
  if (!meetAt(C, v0, v1, f1, {f1.x, f1.y + 1})) return 1;
  const Single d0 = std::fabs(v0.x - C.x), d1 = std::fabs(v1.x - C.x);
  const Single m = sqrtS((a == 0 ? d0 : d1) * (d0 + d1));
  // Same measuring construction as with two vanishing points, but in the levelled view, where the
  // upright directions can be written as plain changes of y.
  const TPointF M{va.x, va.y + m};
  if (!meetAt(X, f1, va, vo, wpt) || !meetAt(Y, M, X, f1, {f1.x, f1.y + 1})) return 1;
  Single w = std::fabs(Y.y - f1.y);
  if (!meetAt(F2, v2, h, f1, vo)) return 1;
  // A height point on the far side of its foot from the third vanishing point makes w negative, so
  // that drawWall steps away from that point instead of towards it.
  if ((f1.y > v2.y && h.y > F2.y) || (f1.y < v2.y && h.y < F2.y)) w = -w;
  return std::isfinite(w) ? w : 1;
}

void TPerspectiveData::drawWall(TMTC& image, Integer a, const std::vector<TPointF>& base,
                                Single w) const {
  const SPersGridData& g = FViewGridPoint;
  if (!(a == 0 ? g.wall1Visible : g.wall2Visible)) return;
  const Cardinal col = a == 0 ? g.wall1Color : g.wall2Color;
  const TPointF H = a == 0 ? g.heightPoint1.pos : g.heightPoint2.pos;
  const TPointF vpa = FViewVanishings[std::size_t(a)].vanishingPoint.pos;
  const TPointF F = base.front(), B = base.back();
  const Single u = uprightAngle();
  const TPointF U{static_cast<Single>(std::sin(double(u))),
                  static_cast<Single>(std::cos(double(u)))};
  const auto plusU = [&](TPointF p) { return TPointF{p.x + U.x, p.y + U.y}; };
  // Without a third vanishing point the uprights are parallel: each rises from its foot to the top
  // edge, the line from H to vpa.
  if (FRulerType != typeRulerPersThree || FViewVanishings.size() < 3) {
    for (const TPointF& P : base) {
      TPointF top;
      if (meetAt(top, vpa, H, P, plusU(P))) persSegment(image, P, top, col);
    }
    persSegment(image, F, B, col);
    const Single h = distOf(H, F);
    TPointF fr = F, hr = H;
    rotatePoint(fr, FViewEyeLevel.movePoint.pos, u);
    rotatePoint(hr, FViewEyeLevel.movePoint.pos, u);
    // U points down an unturned view, so a foot below its height point needs negative steps to
    // climb towards it.
    if (fr.y > hr.y) w = -w;
    const Single step = std::fabs(w);
    if (step > 0 && std::isfinite(step)) {
      // Steps stay below h because the top edge is drawn separately: h = 100 and a step of 30 give
      // lines at 30, 60 and 90.
      Single acc = step;
      for (Integer n = 0; n < kMaxGridLines && acc < h; ++n, acc += step) {
        const Single along = w < 0 ? -acc : acc;
        const TPointF Z{F.x + along * U.x, F.y + along * U.y};
        TPointF end;
        if (meetAt(end, Z, vpa, B, plusU(B))) persSegment(image, Z, end, col);
      }
    }
    TPointF topB;
    if (meetAt(topB, vpa, H, B, plusU(B))) persSegment(image, topB, H, col);
    return;
  }
  const TPointF v2 = FViewVanishings[2].vanishingPoint.pos;
  const TPointF vpo = FViewVanishings[std::size_t(1 - a)].vanishingPoint.pos;
  for (const TPointF& P : base) {
    TPointF top;
    if (meetAt(top, vpa, H, v2, P)) persSegment(image, P, top, col);
  }
  persSegment(image, F, B, col);
  const TPointF f1 = g.floorPoint1.pos;
  // The first step is measured on corner 1's upright, then carried towards vpo onto the upright of
  // F and from there towards vpa onto the far upright.
  const TPointF P1 = step(f1, dirTo(f1, v2), w);
  TPointF front1, back1, G;
  const Single fh = dist2Of(F, H);
  Single s = std::max(FCanvasViewScale, 1.5f) * 1.5f;
  s = std::max(s * s, 1.0f);
  bool ok = meetAt(front1, P1, vpo, F, v2) && meetAt(back1, front1, vpa, B, v2) &&
            meetAt(G, F, back1, front1, B);
  if (ok && dist2Of(F, front1) < fh) persSegment(image, front1, back1, col);
  TPointF front0 = F, back0 = B;
  // Further levels use the floor walk's diagonal method, turned upright: M is the middle of the
  // last level line, and front0-M reaches the far upright one cell higher. The levels end when
  // they crowd together or pass the height point.
  for (Integer n = 0; ok && n < kMaxGridLines; ++n) {
    TPointF M, back2, front2;
    if (!meetAt(M, front1, back1, v2, G) || !meetAt(back2, front0, M, v2, B) ||
        !meetAt(front2, back2, vpa, v2, F))
      break;
    front0 = front1, back0 = back1, front1 = front2, back1 = back2;
    if (dist2Of(front1, front0) <= s || dist2Of(back1, back0) <= s) break;
    if (!(dist2Of(F, front1) < fh)) break;
    persSegment(image, front1, back1, col);
  }
  TPointF topB;
  if (meetAt(topB, vpa, H, v2, B)) persSegment(image, topB, H, col);
}

void TPerspectiveData::drawControls(TMTC& image) const {
  const auto rotationCircle = [&](const SPersLineData& l, Cardinal color) {
    TPoint c;
    if (!markerCentre(l.movePoint.pos, c)) return;
    const bool on = l.rotPoint1.isActive || l.rotPoint2.isActive;
    // An idle circle keeps its colour at half the alpha, 255 becoming 127.
    const Cardinal col = on ? color : (color & 0x00FFFFFFu) | (((color >> 25) & 0x7Fu) << 24);
    circleAt(image, c, 37, col, false);
  };
  const auto handles = [&](const SPersLineData& l, Single angle, bool truncate) {
    // Grabbing one rotation handle highlights both, since they turn the same line.
    const bool on = l.rotPoint1.isActive || l.rotPoint2.isActive;
    Single dx = 37 * static_cast<Single>(std::cos(double(angle)));
    Single dy = 37 * static_cast<Single>(std::sin(double(angle)));
    if (truncate) dx = std::trunc(dx), dy = std::trunc(dy);
    const TPointF m = l.movePoint.pos;
    marker(image, {m.x + dx, m.y + dy}, 3, 5, on, 0xFFFFFFFFu);
    marker(image, {m.x - dx, m.y - dy}, 3, 5, on, 0xFFFFFFFFu);
  };
  const SPersLineData& eye = FViewEyeLevel;
  if (eye.visible) {
    marker(image, eye.movePoint.pos, 7, 9, eye.movePoint.isActive, 0xFFFFFFFFu);
    TPoint c;
    if (markerCentre(eye.movePoint.pos, c)) circleAt(image, c, 3, 0xFF000000u, true);
    rotationCircle(eye, eye.color);
    handles(eye, viewAngle(eye.angle), true);
  }
  for (const SVanishingPoint& v : FViewVanishings) {
    marker(image, v.vanishingPoint.pos, 5, 7, v.vanishingPoint.isActive, 0xFFFFFFFFu);
    for (const SPersLineData* l : {&v.persLine1, &v.persLine2}) {
      if (!l->visible) continue;
      marker(image, l->movePoint.pos, 4, 6, l->movePoint.isActive, 0xFFFFFFFFu);
      rotationCircle(*l, l->color);
      handles(*l, viewAngle(l->angle), false);
    }
  }
  const SPersGridData& g = FViewGridPoint;
  for (const SControlPoint* p : {&g.floorPoint1, &g.floorPoint2, &g.floorPoint3, &g.floorPoint4})
    marker(image, p->pos, 3, 5, p->isActive, 0xFF0000FFu);
  if (g.wall1Visible) marker(image, g.heightPoint1.pos, 3, 5, g.heightPoint1.isActive, 0xFFFCA23Cu);
  if (FRulerType != typeRulerPersOne && g.wall2Visible)
    marker(image, g.heightPoint2.pos, 3, 5, g.heightPoint2.isActive, 0xFFFCA23Cu);
  if (g.floorVisible) marker(image, g.widthPoint.pos, 3, 5, g.widthPoint.isActive, 0xFFFFFFFFu);
  // The positions go into locals because the method is const; just the active flags come from the
  // grid data.
  TPointF hz, gr;
  levelHandles(hz, gr);
  marker(image, hz, 3, 5, g.horizonLevel.isActive, 0xFF888888u);
  marker(image, gr, 3, 5, g.groundLevel.isActive, 0xFF888888u);
}

// Marks the nearest handle whose box holds the pen as active, refreshes the view positions of the
// rotation and level handles on the way, and tells whether a box was hit.
bool TPerspectiveData::isInsideControlPoints(TPoint pos) {
  const TPointF q{Single(pos.x), Single(pos.y)};
  Single best = 65536;
  bool* winner = nullptr;
  bool hit = false;
  const auto test = [&](TPointF p, Single h, bool& flag) {
    flag = false;
    const Integer x0 = rulerToInt(std::trunc(p.x - h)), y0 = rulerToInt(std::trunc(p.y - h));
    const Integer x1 = rulerToInt(std::trunc(p.x + h)), y1 = rulerToInt(std::trunc(p.y + h));
    // The box includes its lower bounds and excludes its upper ones: a handle at 100 with h = 7
    // accepts 93 to 106.
    if (pos.x < x0 || pos.x >= x1 || pos.y < y0 || pos.y >= y1) return;
    hit = true;
    const Single d = dist2Of(p, q);
    // A nearer handle takes the flag away from the earlier winner, so one handle at most stays
    // marked among those tested. On equal distances the one tested first keeps it.
    if (d < best) {
      best = d;
      if (winner != nullptr) *winner = false;
      flag = true;
      winner = &flag;
    }
  };
  SPersLineData& eye = FViewEyeLevel;
  if (eye.visible) {
    test(eye.movePoint.pos, 7, eye.movePoint.isActive);
    const Single e = viewAngle(eye.angle);
    const Single dx = std::trunc(37 * static_cast<Single>(std::cos(double(e))));
    const Single dy = std::trunc(37 * static_cast<Single>(std::sin(double(e))));
    const TPointF m = eye.movePoint.pos;
    // The rotation handles sit 37 pixels from the move point on either side, so their positions
    // have to be worked out before they can be tested.
    eye.rotPoint1.pos = {m.x + dx, m.y + dy};
    eye.rotPoint2.pos = {m.x - dx, m.y - dy};
    test(eye.rotPoint1.pos, 7, eye.rotPoint1.isActive);
    test(eye.rotPoint2.pos, 7, eye.rotPoint2.isActive);
  }
  for (SVanishingPoint& v : FViewVanishings) {
    test(v.vanishingPoint.pos, 9, v.vanishingPoint.isActive);
    if (!v.persLine1.visible) continue;
    const auto line = [&](SPersLineData& l, bool truncate) {
      test(l.movePoint.pos, 8, l.movePoint.isActive);
      const Single b = viewAngle(l.angle);
      Single dx = 37 * static_cast<Single>(std::cos(double(b)));
      Single dy = 37 * static_cast<Single>(std::sin(double(b)));
      if (truncate) dx = std::trunc(dx), dy = std::trunc(dy);
      const TPointF m = l.movePoint.pos;
      l.rotPoint1.pos = {m.x + dx, m.y + dy};
      l.rotPoint2.pos = {m.x - dx, m.y - dy};
      test(l.rotPoint1.pos, 7, l.rotPoint1.isActive);
      test(l.rotPoint2.pos, 7, l.rotPoint2.isActive);
    };
    line(v.persLine1, false);
    line(v.persLine2, true);
  }
  SPersGridData& g = FViewGridPoint;
  for (SControlPoint* p : {&g.floorPoint1, &g.floorPoint2, &g.floorPoint3, &g.floorPoint4})
    test(p->pos, 7, p->isActive);
  if (g.floorVisible) test(g.widthPoint.pos, 7, g.widthPoint.isActive);
  if (g.wall1Visible) test(g.heightPoint1.pos, 7, g.heightPoint1.isActive);
  if (g.wall2Visible && FRulerType != typeRulerPersOne)
    test(g.heightPoint2.pos, 7, g.heightPoint2.isActive);
  levelHandles(g.horizonLevel.pos, g.groundLevel.pos);
  test(g.horizonLevel.pos, 7, g.horizonLevel.isActive);
  test(g.groundLevel.pos, 7, g.groundLevel.isActive);
  // The flags go to the stored copy too.
  const auto flags = [](SPersLineData& to, const SPersLineData& from) {
    to.movePoint.isActive = from.movePoint.isActive;
    to.rotPoint1.isActive = from.rotPoint1.isActive;
    to.rotPoint2.isActive = from.rotPoint2.isActive;
  };
  // prepareMovePoint copies the stored data, flags included, into the temporary copy, and
  // getEditCommand reads them there. Without this step a drag would not know its handle.
  flags(FEyeLevel, eye);
  for (std::size_t i = 0; i < FViewVanishings.size() && i < FVanishingPoints.size(); ++i) {
    FVanishingPoints[i].vanishingPoint.isActive = FViewVanishings[i].vanishingPoint.isActive;
    flags(FVanishingPoints[i].persLine1, FViewVanishings[i].persLine1);
    flags(FVanishingPoints[i].persLine2, FViewVanishings[i].persLine2);
  }
  SPersGridData& s = FGridPoint;
  // Both lists must keep the same order, as the flags are copied by index.
  SControlPoint* to[9] = {&s.floorPoint1, &s.floorPoint2,  &s.floorPoint3,
                          &s.floorPoint4, &s.heightPoint1, &s.heightPoint2,
                          &s.widthPoint,  &s.horizonLevel, &s.groundLevel};
  const SControlPoint* from[9] = {&g.floorPoint1, &g.floorPoint2,  &g.floorPoint3,
                                  &g.floorPoint4, &g.heightPoint1, &g.heightPoint2,
                                  &g.widthPoint,  &g.horizonLevel, &g.groundLevel};
  for (int k = 0; k < 9; ++k) to[k]->isActive = from[k]->isActive;
  return hit;
}

}  // namespace vg
