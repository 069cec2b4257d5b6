// Anti-aliased lines, circles, rings and rotated ellipses of the surface. Positions are pixel
// centres; coverage is analytic at the centres; all arithmetic is single precision.
#include <algorithm>
#include <cmath>

#include "ui/memoryGraphic.h"

namespace vg::ui {

// Paints shapes by passing their box through CalcDrawRect, giving each pixel left in it a
// coverage, and blending the positive ones through two caller procs, one for the colour bytes and
// one for the alpha byte. Lines differ: they step along their longer axis in 16.16 fixed point and
// split each step over two neighbouring pixels. Circles measure the distance to one centre,
// ellipses the distances to two foci. Gradient ellipses take two stages, GradientEllipseWeights
// and then PutWeights, so one set of weights can be painted again in another colour; ApplyMapProc
// shapes their falloff.
Single ApplyMapProc(TMapProc map, Single t, Single flat, Single add) {
  // The centre, and every t once flat or add reaches 1, has full weight without calling map.
  // Leaving here on flat >= 1 also keeps the division below away from zero.
  if (t == 0 || flat >= 1 || add >= 1) return 1.0f;
  Single r;
  if (flat == 0) {
    r = map(t);
  } else {
    // The map is stretched over what lies beyond the flat part: with flat 0.2, t 0.6 becomes 0.5,
    // and any t up to 0.2 becomes 0.
    r = map(std::clamp((t - flat) / (1.0f - flat), 0.0f, 1.0f));
  }
  // Squeezes the result into add..1, so add is the floor of the weight: r 0.5 with add 0.25 gives
  // 0.625.
  if (add != 0) r = r * (1.0f - add) + add;
  return std::clamp(r, 0.0f, 1.0f);
}

bool TMemoryGraphic::DrawLine(TPointSingle pos0, TPointSingle pos1, TColor32 color,
                              TBlendProc blendRGB, TBlendProc blendA) {
  if (!GetPrepared()) return false;
  const Integer bx = Integer(std::floor(std::min(pos0.x, pos1.x)));
  const Integer by = Integer(std::floor(std::min(pos0.y, pos1.y)));
  const Integer bw = Integer(std::ceil(std::max(pos0.x, pos1.x))) - bx;
  const Integer bh = Integer(std::ceil(std::max(pos0.y, pos1.y))) - by;
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, bx, by, bw, bh)) {
    // A horizontal or vertical line on whole coordinates has an empty box in one direction.
    const bool flat = (dw == 0 && dh > 1) || (dh == 0 && dw > 1);
    // The test reads dw and dh after CalcDrawRect has returned false, so it depends on the sizes
    // being filled in on that path too. A flat line must span more than one pixel to pass.
    if (!flat) return false;
  }
  Single x0 = std::clamp(pos0.x, Single(dx), Single(dx + dw));
  Single y0 = std::clamp(pos0.y, Single(dy), Single(dy + dh));
  Single x1 = std::clamp(pos1.x, Single(dx), Single(dx + dw));
  Single y1 = std::clamp(pos1.y, Single(dy), Single(dy + dh));
  const Single ddx = x1 - x0, ddy = y1 - y0;
  // Equal spans count as y-major. The minor step per pixel is therefore never more than one whole
  // pixel either way, and two pixels per step leave no gaps.
  const bool xMajor = std::fabs(ddx) > std::fabs(ddy);
  if (!xMajor) {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  // Walked in (major, minor) axes; the clamped ends can reach the column or row just past the
  // surface, whose pixels are skipped.
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const Single dMajor = x1 - x0, dMinor = y1 - y0;
  // Minor movement per major pixel in 1/65536 units: from (0, 0) to (4, 2) it is 32768. A zero
  // major span means both spans are zero, and the test avoids 0 / 0.
  const Integer slope = dMajor == 0 ? 0 : Integer(dMinor / dMajor * 65536.0f + 0.5f);
  const Integer majorLimit = xMajor ? FWidth : FHeight;
  const Integer minorLimit = xMajor ? FHeight : FWidth;
  const Integer first = Integer(x0 + 0.5f), last = Integer(x1 + 0.5f);
  Integer fixed = Integer(y0 * 65536.0f + 0.5f);
  auto plot = [&](Integer major, Integer minor, Integer weight) {
    if (major < 0 || major >= majorLimit || minor < 0 || minor >= minorLimit) return;
    // Combines the step's share with the colour's alpha into 0..1: weight 32768 with alpha 128
    // gives about 0.25. The largest product, 65535 * 255, fits a 32-bit integer.
    const Single w = Single(weight * Integer(color.a)) / (65535.0f * 255.0f);
    // Undoes the axis swap, since Seek takes x first.
    PColor32 p = xMajor ? Seek(major, minor) : Seek(minor, major);
    p->r = blendRGB(p->r, color.r, w);
    p->g = blendRGB(p->g, color.g, w);
    p->b = blendRGB(p->b, color.b, w);
    p->a = blendA(p->a, color.a, w);
  };
  for (Integer m = first; m <= last; ++m, fixed += slope) {
    // The high bits are the pixel and the low 16 bits the way to the next one. At 1.5 (98304)
    // minor is 1 and f is 32768, so pixels 1 and 2 get nearly equal shares; the two always sum to
    // 65535.
    const Integer minor = fixed >> 16;
    const Integer f = fixed & 0xFFFF;
    Integer w0 = 65535 - f, w1 = f;
    // The final step has a quarter of its weight. After the swap above this is the end with the
    // larger major coordinate, which may be pos0.
    if (m == last) {
      w0 >>= 2;
      w1 >>= 2;
    }
    plot(m, minor, w0);
    if (minor < minorLimit - 1) plot(m, minor + 1, w1);
  }
  return true;
}

bool TMemoryGraphic::DrawPolyLine(const TPointSingle* pos, Integer count, TColor32 color,
                                  TBlendProc blendRGB, TBlendProc blendA) {
  if (pos == nullptr || count < 2) return false;
  bool result = false;
  for (Integer i = 0; i + 1 < count; ++i) {
    // Stops at the first segment that fails; those before it stay drawn. A shared point is blended
    // by both of its segments.
    result = DrawLine(pos[i], pos[i + 1], color, blendRGB, blendA);
    if (!result) break;
  }
  return result;
}

bool TMemoryGraphic::FillCircle(TPointSingle center, Single radius, TColor32 color,
                                TBlendProc blendRGB, TBlendProc blendA) {
  const Integer side = Integer(std::ceil(2.0f * radius)) + 2;
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, Integer(std::floor(center.x - radius - 0.5f)),
                    Integer(std::floor(center.y - radius - 0.5f)), side, side)) {
    return false;
  }
  for (Integer y = dy; y < dy + dh; ++y) {
    const Single py = Single(y) - center.y;
    for (Integer x = dx; x < dx + dw; ++x) {
      const Single px = Single(x) - center.x;
      // Full up to the radius, then falling to 0 one pixel further out: with radius 3, distance
      // 3.25 gives 0.75.
      const Single k = radius + 1.0f - std::sqrt(px * px + py * py);
      if (k > 0) put(Seek(x, y), color, std::min(k, 1.0f), blendRGB, blendA);
    }
  }
  return true;
}

bool TMemoryGraphic::clipSquare(TPoint pos, Integer diameter, Integer& dx, Integer& dy,
                                Integer& n) const {
  Integer dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, pos.x, pos.y, diameter, diameter)) return false;
  // The circle takes the shorter side of the box that is left, so a box cut on one side gives a
  // smaller whole circle, not a sliced one.
  n = std::min(dw, dh);
  return true;
}

bool TMemoryGraphic::FillCircle(TPoint pos, Integer diameter, TColor32 color, TBlendProc blendRGB,
                                TBlendProc blendA) {
  Integer dx = 0, dy = 0, n = 0;
  if (!clipSquare(pos, diameter, dx, dy, n)) return false;
  // The centre lies midway between the first and last pixel centres: n = 4 gives 1.5, so columns 0
  // and 3 are equally far from it.
  const Single r = Single(n - 1) / 2.0f;
  for (Integer i = 0; i < n; ++i) {
    const Single py = Single(i) - r;
    for (Integer j = 0; j < n; ++j) {
      const Single px = Single(j) - r;
      const Single k = r + 1.0f - std::sqrt(px * px + py * py);
      if (k > 0) put(Seek(dx + j, dy + i), color, std::min(k, 1.0f), blendRGB, blendA);
    }
  }
  return true;
}

namespace {

// The ring's coverage at distance d from the centre, 0 or less for none.
Single ringCoverage(Single d, Single r, Integer edgeWidth) {
  // ki rises from 0 at the inner edge and ko falls to 0 one pixel outside r. With r 5 and
  // edgeWidth 2, distance 3.5 gives 0.5, 5 gives 1 and 5.5 gives 0.5. The product is for rings so
  // thin that both ramps meet in one pixel.
  const Single ki = d - (r - Single(edgeWidth));
  const Single ko = r + 1.0f - d;
  if (ki > 1) return std::min(ko, 1.0f);
  if (ko < 0) return 0;
  if (ko > 1) return ki;
  return ko * ki;
}

}  // namespace

bool TMemoryGraphic::DrawCircle(TPoint pos, Integer diameter, Integer edgeWidth, TColor32 color,
                                TBlendProc blendRGB, TBlendProc blendA) {
  Integer dx = 0, dy = 0, n = 0;
  if (!clipSquare(pos, diameter, dx, dy, n)) return false;
  const Single r = Single(n - 1) / 2.0f;
  // An edge that reaches the centre leaves no hole, so the whole disc is filled.
  if (r - Single(edgeWidth) <= 0) return FillCircle(pos, diameter, color, blendRGB, blendA);
  const Single hole = r - Single(edgeWidth);
  for (Integer i = 0; i < n; ++i) {
    const Single py = Single(i) - r;
    for (Integer j = 0; j < n; ++j) {
      const Single px = Single(j) - r;
      const Single d = std::sqrt(px * px + py * py);
      if (d < hole) {
        // The row is symmetric, so everything up to column n - 1 - j is hole as well. With n = 11
        // and hole 3, the middle row enters at j = 3, jumps to 7 and goes on at 8. The max keeps j
        // from moving backwards.
        j = std::max(j, n - j - 1);  // on past the mirrored column
        continue;
      }
      const Single k = ringCoverage(d, r, edgeWidth);
      if (k > 0) put(Seek(dx + j, dy + i), color, std::min(k, 1.0f), blendRGB, blendA);
    }
  }
  return true;
}

namespace {

// An ellipse by its foci: full inside, a linear ramp one pixel wide at the ends of the minor
// axis (b / e pixels at the ends of the major axis).
struct Ellipse {
  Single e, b, cosA, sinA;
  TPointSingle center, f1, f2;

  // Needs major >= minor > 0: otherwise the root below is of a negative number, or coverage
  // divides by zero.
  Ellipse(TPointSingle c, Single major, Single minor, Single radian)
      : e(major), b(minor), cosA(std::cos(radian)), sinA(std::sin(radian)), center(c) {
    const Single h = std::sqrt(e * e - b * b);
    f1 = {c.x + h * cosA, c.y + h * sinA};
    f2 = {c.x - h * cosA, c.y - h * sinA};
  }
  Single coverage(Single x, Single y) const {
    const Single ax = x - f1.x, ay = y - f1.y, bx = x - f2.x, by = y - f2.y;
    const Single d1 = std::sqrt(ax * ax + ay * ay);
    const Single d2 = std::sqrt(bx * bx + by * by);
    // The two distances sum to 2e on the outline, giving 1 there. The factor e / (2b) turns the
    // excess into pixels at the minor ends. With e == b the foci meet and this is the circles'
    // radius + 1 - distance. It goes negative further out, so callers test the sign.
    return std::min((2.0f * e - d1 - d2) * e / (2.0f * b) + 1.0f, 1.0f);
  }
};

}  // namespace

bool TMemoryGraphic::clipEllipseBox(TPointSingle center, Single e, Integer& dx, Integer& dy,
                                    Integer& dw, Integer& dh) const {
  // The square is built on the longer radius, so it is the same for every angle.
  const Integer side = Integer(std::ceil(2.0f * e)) + 2;
  return CalcDrawRect(dx, dy, dw, dh, Integer(std::floor(center.x - e - 0.5f)),
                      Integer(std::floor(center.y - e - 0.5f)), side, side);
}

bool TMemoryGraphic::FillEllipse(TPointSingle center, TPointSingle radius, Single radian,
                                 TColor32 color, TBlendProc blendRGB, TBlendProc blendA) {
  // Sorting the radii means radian turns the longer one, whichever of x and y it came from. Both
  // are raised to at least 1, so a zero radius still draws a small spot.
  const Single e = std::max(std::max(radius.x, radius.y), 1.0f);
  const Single b = std::max(std::min(radius.x, radius.y), 1.0f);
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!clipEllipseBox(center, e, dx, dy, dw, dh)) return false;
  const Ellipse el(center, e, b, radian);
  for (Integer y = dy; y < dy + dh; ++y) {
    for (Integer x = dx; x < dx + dw; ++x) {
      const Single k = el.coverage(Single(x), Single(y));
      if (k > 0) put(Seek(x, y), color, k, blendRGB, blendA);
    }
  }
  return true;
}

bool TMemoryGraphic::FillEllipse(TPointSingle center, TPointSingle radius, Single minRad,
                                 Single radian, TColor32 col1, TColor32 col2, TBlendProc blendRGB,
                                 TBlendProc blendA) {
  const Single e = std::max(radius.x, radius.y);
  const Single b = std::min(radius.x, radius.y);
  if (minRad >= 1) return FillEllipse(center, radius, radian, col1, blendRGB, blendA);
  // An inner ellipse this thin is left out and col2 fills everything, which also keeps a zero
  // minor radius out of the inner coverage's division.
  if (b * minRad < 1.0f / 255.0f)
    return FillEllipse(center, radius, radian, col2, blendRGB, blendA);
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!clipEllipseBox(center, e, dx, dy, dw, dh)) return false;
  const Ellipse outer(center, e, b, radian);
  // The inner ellipse has the same centre, angle and proportions: radii 10 and 5 with minRad 0.5
  // give 5 and 2.5.
  const Ellipse inner(center, e * minRad, b * minRad, radian);
  for (Integer y = dy; y < dy + dh; ++y) {
    for (Integer x = dx; x < dx + dw; ++x) {
      const Single ko = outer.coverage(Single(x), Single(y));
      if (ko <= 0) continue;
      const Single ki = inner.coverage(Single(x), Single(y));
      TColor32 c = col2;
      if (ki >= 1) {
        c = col1;
      } else if (ki > 0) {
        // On the inner rim the two colours are mixed first, by ki, and the mix then goes on the
        // surface with the outer coverage. The values are in b, g, r, a order and must match the
        // member order of TColor32.
        c = {blendRGB(col2.b, col1.b, ki), blendRGB(col2.g, col1.g, ki),
             blendRGB(col2.r, col1.r, ki), blendA(col2.a, col1.a, ki)};
      }
      put(Seek(x, y), c, ko, blendRGB, blendA);
    }
  }
  return true;
}

bool TMemoryGraphic::GradientEllipse(TPointSingle center, TPointSingle radius, Single radian,
                                     TColor32 color, TMapProc map, Single flat, Single add,
                                     TBlendProc blendRGB, TBlendProc blendA) {
  TEllipseWeights weights;
  if (!GradientEllipseWeights(center, radius, radian, map, flat, add, weights)) return false;
  PutWeights(weights, color, blendRGB, blendA);
  return true;
}

bool TMemoryGraphic::GradientEllipseWeights(TPointSingle center, TPointSingle radius, Single radian,
                                            TMapProc map, Single flat, Single add,
                                            TEllipseWeights& weights) const {
  const Single e = std::max(radius.x, radius.y);
  const Single b = std::min(radius.x, radius.y);
  // Nothing is written to weights before this test and the box test pass, so a false return leaves
  // the caller's earlier weights as they were.
  if (!(e > 0 && b > 0)) return false;
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!clipEllipseBox(center, e, dx, dy, dw, dh)) return false;
  weights.x = dx;
  weights.y = dy;
  weights.w = dw;
  weights.h = dh;
  // Starts every pixel at 0, so the loop can simply skip those outside, and a reused object keeps
  // no old values.
  weights.k.assign(std::size_t(dw) * std::size_t(dh), 0.0f);
  const Ellipse el(center, e, b, radian);
  // With flat or add at 1 or more ApplyMapProc would return 1 everywhere, so the plain coverage is
  // stored and map is never called.
  const bool shaped = !(flat >= 1 || add >= 1);
  Single* k = weights.k.data();
  for (Integer y = dy; y < dy + dh; ++y) {
    // k moves on with x even when a pixel is skipped, keeping the row by row order that PutWeights
    // reads back.
    for (Integer x = dx; x < dx + dw; ++x, ++k) {
      Single c = el.coverage(Single(x), Single(y));
      if (c <= 0) continue;
      if (shaped) {
        // The offset in the ellipse's own axes: u along the major axis, v along the minor.
        const Single ox = Single(x) - center.x, oy = Single(y) - center.y;
        const Single u = ox * el.cosA + oy * el.sinA;
        const Single v = -ox * el.sinA + oy * el.cosA;
        // Stretches the minor axis so the ellipse becomes a circle of radius e + 2. With e 8 and b
        // 3, v = 5 becomes 10 and t is 1, as it is for u = 10; the outline's major end, u = 8, has
        // t = 0.8.
        const Single vs = v * (e + 2.0f) / (b + 2.0f);
        const Single t = std::sqrt(u * u + vs * vs) / (e + 2.0f);
        c = c * ApplyMapProc(map, t, flat, add);
        if (c <= 0) continue;
      }
      *k = c;
    }
  }
  return true;
}

void TMemoryGraphic::PutWeights(const TEllipseWeights& weights, TColor32 color, TBlendProc blendRGB,
                                TBlendProc blendA) {
  // Only a box inside this surface (one of the size the weights were made for).
  if (weights.x < 0 || weights.y < 0 || weights.x + weights.w > Width() ||
      weights.y + weights.h > Height() ||
      weights.k.size() != std::size_t(weights.w) * std::size_t(weights.h))
    return;
  // Generic over the procs' types, so the same loop serves direct calls and calls through
  // pointers.
  const auto putAll = [&](auto rgb, auto alpha) {
    const Single* k = weights.k.data();
    for (Integer y = weights.y; y < weights.y + weights.h; ++y) {
      PColor32 p = Seek(weights.x, y);
      for (Integer x = 0; x < weights.w; ++x, ++k) {
        if (*k == 0) continue;  // drawn weights are never 0
        // The colour bytes take coverage times the colour's alpha, while the alpha byte below
        // takes the coverage alone: alpha 128 and k 0.5 give about 0.25 and 0.5.
        const Single w = Single(color.a) / 255.0f * *k;
        p[x].r = rgb(p[x].r, color.r, w);
        p[x].g = rgb(p[x].g, color.g, w);
        p[x].b = rgb(p[x].b, color.b, w);
        p[x].a = alpha(p[x].a, color.a, *k);
      }
    }
  };
  // The icons' blend called directly; any other through its procs. The same steps as put.
  if (blendRGB == &BlendByte && blendA == &BlendKeep) {
    // The lambdas name the blend functions themselves, so the compiler can inline them; passing
    // the function pointers would bring back an indirect call per byte.
    putAll([](Byte bg, Byte fg, Single a) { return BlendByte(bg, fg, a); },
           [](Byte bg, Byte fg, Single a) { return BlendKeep(bg, fg, a); });
  } else {
    putAll(blendRGB, blendA);
  }
}

}  // namespace vg::ui
