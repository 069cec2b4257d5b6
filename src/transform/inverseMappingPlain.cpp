// The inverse-mapping forms written plainly, one pixel after the other with every quantity
// formed where the arithmetic says; the fast forms in inverseMapping.cpp must agree bit for bit.
#include <algorithm>
#include <vector>

#include "transform/inverseMappingDetail.h"

namespace vg {

using namespace mapping_detail;

// Each row restarts its running sums from a direct evaluation at rect.x0, so rounding gathered
// along one row never reaches the next. Each pixel then takes one of three routes by in.ratio:
// projective from 100 up, bilinear at 0, the weighted blend between. The sums advance at the end
// of the loop body whichever route was taken.
void mapInversePosPlain(const MappingInput& in, Integer level, bool inPaperUnits, const sRect& rect,
                        TTransformInfo* out, std::ptrdiff_t stride) {
  const LevelSetup s = prepareLevel(in, level, !inPaperUnits);
  // The projective numerators give level units, so paper units need the factor 2^level: at level 2
  // a position of 10 becomes 40. The bilinear side needs no factor, because prepareLevel then
  // leaves F0, W1 and H1 undivided.
  const Single scale = inPaperUnits ? s.o : 1.0f;
  const Single r = in.blend;
  const Integer offX = in.newer ? floorPos(s.F0.x) : 0, offY = in.newer ? floorPos(s.F0.y) : 0;
  for (Integer y = rect.y0; y < rect.y1; ++y) {
    // Row start, evaluated directly.
    const Single px0 = (static_cast<Single>(rect.x0) + 0.5f) - s.evalShift.x;
    const Single py = (static_cast<Single>(y) + 0.5f) - s.evalShift.y;
    Single nx = (s.hom64.a * px0 + s.hom64.b * py) + s.hom64.c;
    Single ny = (s.hom64.d * px0 + s.hom64.e * py) + s.hom64.f;
    Single den = (s.hom.g * px0 + s.hom.h * py) + 1.0f;
    Single qx = (static_cast<Single>(rect.x0) + 0.5f) - s.origin.x;
    const Single qy = (static_cast<Single>(y) + 0.5f) - s.origin.y;
    Single qXaY = qx * s.quad.ay, qXbY = qx * s.quad.by;
    const Single qYaX = qy * s.quad.ax, qYbX = qy * s.quad.bx;
    for (Integer x = rect.x0; x < rect.x1; ++x) {
      TPoint& dst = out[y * stride + x].tiTransformCenter;
      // Pure bilinear (ratio 0) never reads the homography, so a failed solve matters only above
      // 0.
      if (in.ratio > 0 && !s.homOk) {
        dst = {kNoSource, kNoSource};
      } else if (in.ratio >= 100) {
        dst.x = offsetPos(roundPos((nx * scale) / den), offX * 64);
        dst.y = offsetPos(roundPos((ny * scale) / den), offY * 64);
      } else {
        const BilinearRoots<Single> roots =
            bilinearRoots<true>(s.quad, (qXaY - qYaX) - s.quad.kbc, qXbY - qYbX, qx, qy);
        Single u, v;
        chooseRoot(roots, u, v);
        const Single bx = u * s.W1 * 64.0f + s.F0.x * 64.0f;
        const Single by = v * s.H1 * 64.0f + s.F0.y * 64.0f;
        if (in.ratio == 0) {
          // Infinite roots are refused here as well as NaN. The blend route tests only u for NaN,
          // since inLooseUnit is false for infinities and for a NaN v.
          if (std::isfinite(u) && std::isfinite(v)) {
            dst = {floorPos(bx), floorPos(by)};
          } else {
            dst = {kNoSource, kNoSource};
          }
        } else {
          Single hx = (nx * scale) / den, hy = (ny * scale) / den;
          if (in.newer) {
            hx = hx + s.F0.x * 64.0f;
            hy = hy + s.F0.y * 64.0f;
          }
          // A bilinear solution outside -0.01 .. 1.01 is dropped whole, leaving the projective
          // position unweighted.
          if (std::isnan(u) || !inLooseUnit(u, v)) {
            dst = {floorPos(hx), floorPos(hy)};
          } else {
            // r weights the projective side: with r = 0.25, hx = 640 and bx = 320 the sum is 160 +
            // 240 = 400, which is 6.25 source pixels.
            dst = {floorPos(hx * r + bx * (1.0f - r)), floorPos(hy * r + by * (1.0f - r))};
          }
        }
      }
      // These repeated additions are part of the result: replacing them with a direct evaluation
      // per pixel would round differently and break the bit-for-bit match with the fast form.
      nx = nx + s.hom64.a;
      ny = ny + s.hom64.d;
      den = den + s.hom.g;
      qx = qx + 1.0f;
      qXaY = qXaY + s.quad.ay;
      qXbY = qXbY + s.quad.by;
    }
  }
}

namespace {

// One grid point of the transform-info forms.
struct GridPoint {
  TPointF pos;      // the position the footprint measures (blend, projective or bilinear)
  TPointF bil;      // the bilinear position (NaN without a solution)
  bool bilInRange;  // the bilinear solution exists and lies within -0.01 .. 1.01
};

// The grid points X = x0 .. x1 of grid row Y, walked from x0.
void gridRowPlain(const MappingInput& in, const LevelSetup& s, Integer x0, Integer x1, Integer Y,
                  bool laterRow, GridPoint* row) {
  const Single r = in.blend;
  // Grid points are pixel corners, so the half-pixel shift used for centres is absent.
  const Single px0 = static_cast<Single>(x0) - s.evalShift.x;
  const Single py = static_cast<Single>(Y) - s.evalShift.y;
  Single nx = (s.hom.a * px0 + s.hom.b * py) + s.hom.c;
  Single ny = (s.hom.d * px0 + s.hom.e * py) + s.hom.f;
  Single den = (s.hom.g * px0 + s.hom.h * py) + 1.0f;
  Single qx = static_cast<Single>(x0) - s.origin.x;
  const Single qy = static_cast<Single>(Y) - s.origin.y;
  Single qXaY = qx * s.quad.ay, qXbY = qx * s.quad.by;
  const Single qYaX = qy * s.quad.ax, qYbX = qy * s.quad.bx;
  // x1 is included, so row must hold x1 - x0 + 1 entries.
  for (Integer X = x0; X <= x1; ++X) {
    GridPoint& g = row[X - x0];
    TPointF hom{nx / den, ny / den};
    if (in.newer) hom = {hom.x + s.F0.x, hom.y + s.F0.y};
    g.bil = {kNaN, kNaN};
    g.bilInRange = false;
    if (in.ratio < 100) {
      const BilinearRoots<Single> roots =
          bilinearRoots<true>(s.quad, (qXaY - qYaX) - s.quad.kbc, qXbY - qYbX, qx, qy);
      Single u, v;
      // At ratio 0 the first point of a later row picks between two roots by the sign of num1
      // instead of through chooseRoot.
      if (in.ratio == 0 && laterRow && X == x0 && roots.n == 2) {
        u = roots.num1 > 0 ? roots.u1 : roots.u2;
        v = roots.num1 > 0 ? roots.v1 : roots.v2;
      } else {
        chooseRoot(roots, u, v);
      }
      if (!std::isnan(u)) {
        // The position is kept even when it lies outside the loose range; bilInRange records that
        // separately.
        g.bil = bilinearPos(s, u, v);
        g.bilInRange = inLooseUnit(u, v);
      }
    }
    if (in.ratio >= 100) {
      g.pos = hom;
    } else if (in.ratio == 0) {
      g.pos = g.bil;
    } else if (std::isnan(g.bil.x)) {
      // Only a missing solution falls back to the projective position; an out-of-range one is
      // still blended below.
      g.pos = hom;
    } else {
      g.pos = {hom.x * r + g.bil.x * (1.0f - r), hom.y * r + g.bil.y * (1.0f - r)};
    }
    nx = nx + s.hom.a;
    ny = ny + s.hom.d;
    den = den + s.hom.g;
    qx = qx + 1.0f;
    qXaY = qXaY + s.quad.ay;
    qXbY = qXbY + s.quad.by;
  }
}

}  // namespace

// Each pixel row works from the two grid rows that bound it. Centres come from a projective walk
// at half-pixel positions, from the average of the four corners, or from a blend of both; the
// footprint comes from corner distances alone.
bool mapTransformInfoPlain(const MappingInput& in, const sRect& rect, TTransformInfo* out,
                           std::ptrdiff_t stride, TPoint origin, const std::atomic<bool>* stop,
                           Integer& maxU, Integer& maxV) {
  const LevelSetup s = prepareLevel(in, 0, false);
  const Single r = in.blend;
  const Integer offX = in.newer ? floorPos(s.F0.x) : 0, offY = in.newer ? floorPos(s.F0.y) : 0;
  // One more corner than pixels: x0 = 10 and x1 = 14 give 4 pixels and 5 corners.
  const Integer n = rect.x1 - rect.x0 + 1;
  std::vector<GridPoint> top(static_cast<std::size_t>(n)), bottom(static_cast<std::size_t>(n));
  for (Integer y = rect.y0; y < rect.y1; ++y) {
    // An inner grid row is walked twice, as bottom and then as top of the next pixel row. laterRow
    // is true both times, so both walks choose the same roots; only the top row of rect gets
    // false.
    gridRowPlain(in, s, rect.x0, rect.x1, y, y > rect.y0, top.data());
    gridRowPlain(in, s, rect.x0, rect.x1, y + 1, true, bottom.data());
    const Single px0 = (static_cast<Single>(rect.x0) + 0.5f) - s.evalShift.x;
    const Single py = (static_cast<Single>(y) + 0.5f) - s.evalShift.y;
    Single nx64 = (s.hom64.a * px0 + s.hom64.b * py) + s.hom64.c;
    Single ny64 = (s.hom64.d * px0 + s.hom64.e * py) + s.hom64.f;
    Single nx = (s.hom.a * px0 + s.hom.b * py) + s.hom.c;
    Single ny = (s.hom.d * px0 + s.hom.e * py) + s.hom.f;
    Single den = (s.hom.g * px0 + s.hom.h * py) + 1.0f;
    for (Integer x = rect.x0; x < rect.x1; ++x) {
      const Integer i = x - rect.x0;
      const GridPoint &g00 = top[i], &g10 = top[i + 1], &g01 = bottom[i], &g11 = bottom[i + 1];
      TTransformInfo& t = out[(y - origin.y) * stride + (x - origin.x)];
      if (in.ratio > 0 && !s.homOk) {
        t.tiTransformCenter = {kNoSource, kNoSource};
      } else if (in.ratio >= 100) {
        t.tiTransformCenter = {offsetPos(roundPos(nx64 / den), offX * 64),
                               offsetPos(roundPos(ny64 / den), offY * 64)};
      } else if (in.ratio == 0) {
        // One corner without a solution leaves the pixel without a source.
        if (std::isnan(g00.pos.x) || std::isnan(g10.pos.x) || std::isnan(g01.pos.x) ||
            std::isnan(g11.pos.x)) {
          t.tiTransformCenter = {kNoSource, kNoSource};
        } else {
          // The factor 16 is 64 / 4, averaging and converting at once: corner x values 10, 11, 10,
          // 11 sum to 42, giving 672, or 10.5 pixels.
          t.tiTransformCenter = {
              floorPos((((g00.pos.x + g10.pos.x) + g01.pos.x) + g11.pos.x) * 16.0f),
              floorPos((((g00.pos.y + g10.pos.y) + g01.pos.y) + g11.pos.y) * 16.0f)};
        }
      } else {
        TPointF hc{nx / den, ny / den};
        if (in.newer) hc = {hc.x + s.F0.x, hc.y + s.F0.y};
        // The range test applies to the lower right corner only; the other three just need a
        // solution.
        if (!g11.bilInRange || std::isnan(g00.bil.x) || std::isnan(g10.bil.x) ||
            std::isnan(g01.bil.x)) {
          t.tiTransformCenter = {floorPos(hc.x * 64.0f), floorPos(hc.y * 64.0f)};
        } else {
          const Single ax = (((g00.bil.x + g10.bil.x) + g01.bil.x) + g11.bil.x) * 0.25f;
          const Single ay = (((g00.bil.y + g10.bil.y) + g01.bil.y) + g11.bil.y) * 0.25f;
          t.tiTransformCenter = {floorPos((ax * (1.0f - r) + hc.x * r) * 64.0f),
                                 floorPos((ay * (1.0f - r) + hc.y * r) * 64.0f)};
        }
      }
      // U is measured from the upper left corner to its right neighbour, V to the one below.
      // Corners 4 source pixels apart give 16 + 1/256, exponent 4, hence level 2. A NaN corner
      // gives level 0 and weight 0.
      footprintLevel(squaredLength(g00.pos, g10.pos), t.tiURipmapLevel, t.tiURipmapInterpolate);
      footprintLevel(squaredLength(g00.pos, g01.pos), t.tiVRipmapLevel, t.tiVRipmapInterpolate);
      // Levels go negative under magnification (a distance of 0.5 gives -1), so a maximum started
      // at 0 stays there.
      maxU = std::max<Integer>(maxU, t.tiURipmapLevel);
      maxV = std::max<Integer>(maxV, t.tiVRipmapLevel);
      nx64 = nx64 + s.hom64.a;
      ny64 = ny64 + s.hom64.d;
      nx = nx + s.hom.a;
      ny = ny + s.hom.d;
      den = den + s.hom.g;
      // The poll follows the write, so the current record is complete when the walk ends. A flag
      // seen after the very last pixel still returns false.
      if (stop && stop->load(std::memory_order_relaxed)) return false;
    }
  }
  return true;
}

}  // namespace vg
