// Plain versions of the version-5 round-nib kernels: the small dab, the column form and the row
// form each written out on its own axes, with distances computed instead of read from the shared
// table and grade indices clamped here. The fast kernels (one routine for both forms, the table)
// are tested against these.
#include <algorithm>
#include <cmath>

#include "brush/penRender5.h"

namespace vg {

namespace {

// Rounds towards minus infinity, so -0.3 gives -1 where a bare cast would give 0; box edges left
// of or above the target depend on this before they are clamped.
Integer floorOf(Single v) { return static_cast<Integer>(std::floor(v)); }
Integer ceilOf(Single v) { return static_cast<Integer>(std::ceil(v)); }
// Each pixel is split into six steps per axis, so a wholly covered pixel counts 36.
constexpr Single kSub = 1.0f / 6;
// Moves a sub-step from its edge to its middle: the six samples of a pixel lie at 1/12, 3/12 and
// so on up to 11/12.
constexpr Single kHalfSub = 1.0f / 12;

// The grade density at a normalised distance; indices outside the table read its ends.
Integer gradeAt(const CGradeMapObj5& map, Single ratio) {
  // A ratio of 1 lands on the last entry. A ratio that is not finite also reads the last entry,
  // because it must not reach the integer conversion.
  const Single v = ratio * static_cast<Single>(map.maxIndex());
  if (!std::isfinite(v)) return map.entry(map.maxIndex());
  if (v <= 0) return map.entry(0);
  if (v >= static_cast<Single>(map.maxIndex())) return map.entry(map.maxIndex());
  return map.entry(roundToInt(v));
}

// sqrt(i² + j²) / 512 for any index.
Single distanceOf(Integer i, Integer j) {
  // Indices count 1/512 of a half-axis: (512, 0) gives 1 and (256, 256) gives about 0.707.
  // Squaring in double avoids integer overflow for large indices.
  const double di = i, dj = j;
  return static_cast<Single>(std::sqrt(di * di + dj * dj) / 512);
}

// Writes into the caller's vector, which must already hold size.x * size.y cells and outlive the
// grid. The position is not checked here, so the kernels clip to the target first.
struct SWeightGrid {
  sSize size;
  std::vector<Integer>& w;
  void put(Integer x, Integer y, Integer weight) {
    Integer& cell = w[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) +
                      static_cast<std::size_t>(x)];
    // Keeps the larger weight, so a second put on a pixel cannot lower it.
    cell = std::max(cell, weight);
  }
};

// Tests 36 samples per pixel against the ellipse, then looks the grade up once, at the middle of
// the covered part, and scales it by the share of samples hit.
void smallDab(const SEllipseShear& e, Single fx, Single fy, bool aa, const CGradeMapObj5& map,
              SWeightGrid& grid) {
  const Single W = e.W, H = e.H, s = e.s;
  // The squares are tested, not W and H, because they are the divisors below and a tiny half-axis
  // can underflow to zero when squared.
  if (W * W == 0 || H * H == 0) return;
  // The shear shifts the top and bottom rows sideways by up to |s * H|, so the box is widened by
  // that much on both sides.
  const Single ex = std::fabs(s * H);
  const Integer x0 = std::max(floorOf(fx - W - ex), 0);
  const Integer x1 = std::min(ceilOf(fx + W + ex), grid.size.x - 1);
  const Integer y0 = std::max(floorOf(fy - H), 0);
  const Integer y1 = std::min(ceilOf(fy + H), grid.size.y - 1);
  for (Integer j = y0; j <= y1; ++j) {
    // One centre serves all six sub-lines of the row; it is taken at the row's upper edge j, not
    // at each sub-line.
    const Single cxj = fx + s * (static_cast<Single>(j) - fy);
    for (Integer i = x0; i <= x1; ++i) {
      Integer n = 0;
      // The bounds start inverted, so the first sub-line with a hit replaces them.
      Single xmin = W, xmax = -W, ymin = H, ymax = -H;
      for (Integer q = 0; q < 6; ++q) {
        const Single c = static_cast<Single>(j) + static_cast<Single>(q) / 6 - fy + kHalfSub;
        bool hit = false;
        Single hFirst = 0, hLast = 0;
        Integer pFirst = 0, pLast = 0;
        for (Integer p = 0; p < 6; ++p) {
          const Single h = static_cast<Single>(i) + static_cast<Single>(p) / 6 - cxj + kHalfSub;
          if (h * h / (W * W) + c * c / (H * H) > 1) continue;
          if (!hit) {
            hit = true;
            pFirst = p;
            hFirst = h;
          }
          pLast = p;
          hLast = h;
        }
        if (!hit) continue;
        // A line cuts an ellipse in one unbroken run, so the first and last hits give the count:
        // hits at p = 2 to 5 add 4.
        n += pLast - pFirst + 1;
        xmin = std::min(xmin, hFirst);
        xmax = std::max(xmax, hLast);
        ymin = std::min(ymin, c);
        ymax = std::max(ymax, c);
      }
      if (n == 0) continue;
      // Without antialiasing a single sample hit is enough for full weight.
      if (!aa) {
        grid.put(i, j, 255);
        continue;
      }
      // The middle of the covered box relative to the nib centre; taking absolute values folds the
      // four quadrants into one.
      const Single a = std::fabs(xmax + xmin) / 2, b = std::fabs(ymax + ymin) / 2;
      // (X, Y) is where the ray from the centre through (a, b) meets the ellipse. With a = 0 the
      // ray is vertical and meets it at H, which also avoids dividing by a.
      Single X = 0, Y = H;
      if (a != 0) {
        // For W = H = 2 and a = b = 1, X and Y are both about 1.414, so the ratio below is about
        // 0.707.
        X = W * H / std::sqrt(H * H + W * W * (b / a) * (b / a));
        Y = X * b / a;
      }
      // Both quotients describe the same ratio; dividing by the larger coordinate keeps the
      // divisor away from zero.
      const Single ratio = (a == 0 || std::fabs(Y) > std::fabs(X)) ? b / Y : a / X;
      // Grade 200 with 9 of 36 samples gives 50. The floor of 1 keeps a touched pixel from
      // vanishing where the grade is 0.
      grid.put(i, j,
               std::max(1, ceilOf(static_cast<Single>(gradeAt(map, ratio)) *
                                  static_cast<Single>(n) / 36)));
    }
  }
}

// One sub-line of the large kernels: its offset t across the line and the span [lo, hi] along
// it, clamped to the dab's box.
struct SSubLine {
  // Stays false for a sub-line that misses the ellipse or the target; t, lo and hi may be read
  // only when it is true.
  bool counts = false;
  Single t = 0, lo = 0, hi = 0;
};

// The column form: pixel columns i, rows j, the ellipse's centre line yc = fy + s (i - fx).
void columnDab(const SEllipseShear& e, Single fx, Single fy, bool aa, const CGradeMapObj5& map,
               SWeightGrid& grid) {
  const Single W = e.W, H = e.H, s = e.s;
  // Written as negated comparisons so that NaN is turned away along with zero and negative sizes.
  if (!(W > 0) || !(H > 0)) return;
  const Integer x0 = std::max(floorOf(fx - W), 0);
  const Integer x1 = std::min(ceilOf(fx + W), grid.size.x - 1);
  // The centre line climbs or falls by up to |s * W| across the nib, which extends the rows above
  // and below.
  const Integer firstRow = std::max(floorOf(fy - H - std::fabs(s * W)), 0);
  const Integer lastRow = std::min(ceilOf(fy + H + std::fabs(s * W)), grid.size.y - 1);
  if (x0 > x1 || firstRow > lastRow) return;
  // m is stepped by s per column instead of recomputed. With s = 0.5, fx = 10.5 and x0 = 6 it
  // starts at 2.25, then 1.75, so yc moves down by 0.5 each time.
  Single m = s * (fx - static_cast<Single>(x0));
  for (Integer i = x0; i <= x1; ++i, m -= s) {
    const Single yc = fy - m;
    SSubLine sub[6];
    Integer jTop = 0, jBot = 0;
    bool any = false;
    for (Integer q = 1; q <= 6; ++q) {
      SSubLine& l = sub[q - 1];
      l.t = static_cast<Single>(i) + static_cast<Single>(q - 1) / 6 - fx + kHalfSub;
      // A sub-line at or beyond the tip has no chord; skipping it also keeps the square root's
      // argument positive.
      if (!(l.t * l.t < W * W)) continue;
      // Half the chord at offset t: H at the centre, shrinking to 0 as t nears W.
      const Single u = H * std::sqrt(W * W - l.t * l.t) / W;
      l.lo = std::max(yc - u, static_cast<Single>(firstRow));
      // Stopping a sixth short of the box's end keeps floorOf(hi) inside it: with lastRow = 99, hi
      // is at most 99.83 and falls in row 99.
      l.hi = std::min(yc + u, static_cast<Single>(lastRow + 1) - kSub);
      l.counts = l.lo <= static_cast<Single>(grid.size.y - 1) - kSub && l.hi >= 0;
      if (!l.counts) continue;
      // jTop and jBot span the rows touched by at least one counting sub-line; the loops below
      // close in on them from both ends.
      jTop = any ? std::min(jTop, floorOf(l.lo)) : floorOf(l.lo);
      jBot = any ? std::max(jBot, floorOf(l.hi)) : floorOf(l.hi);
      any = true;
    }
    if (!any) continue;
    // The weight of an edge pixel on row j; false when the pixel is wholly covered.
    auto edge = [&](Integer j, Integer& weight) {
      // Adds up the sixths each sub-line covers in this row and tracks the box of the covered
      // part, as smallDab does with samples.
      Integer n = 0;
      Single xmin = W, xmax = -W, ymin = H, ymax = -H;
      for (const SSubLine& l : sub) {
        if (!l.counts || l.lo > static_cast<Single>(j + 1) || l.hi < static_cast<Single>(j))
          continue;
        const Single a = std::max(static_cast<Single>(j), l.lo);
        const Single b = std::min(static_cast<Single>(j + 1), l.hi);
        // Partial cover rounds up: a length of 0.4 is 2.4 sixths and counts 3.
        n += std::min(6, ceilOf((b - a) * 6));
        xmin = std::min(xmin, l.t);
        xmax = std::max(xmax, l.t);
        ymin = std::min(ymin, a - yc);
        ymax = std::max(ymax, b - yc);
      }
      // Full cover ends the edge walk from that side; the pixel is left for the inner pass.
      if (n == 36) return false;
      if (!aa) {
        weight = 255;
        return true;
      }
      // The middle is scaled by each half-axis to the 512 grid and rounded. The cap at 1 holds
      // where rounding would push it just past the rim.
      const Single d = std::min(1.0f, distanceOf(roundToInt(std::fabs(xmin + xmax) / 2 * 512 / W),
                                                 roundToInt(std::fabs(ymin + ymax) / 2 * 512 / H)));
      weight =
          std::max(1, ceilOf(static_cast<Single>(gradeAt(map, d)) * static_cast<Single>(n) / 36));
      return true;
    };
    Integer w = 0;
    while (jTop <= jBot && edge(jTop, w)) grid.put(i, jTop++, w);
    while (jTop <= jBot && edge(jBot, w)) grid.put(i, jBot--, w);
    if (jTop > jBot) continue;
    // Holds the column's distance below W: for W = 4.6 the limit is 4 + 0.3 = 4.3.
    const Single cx = std::min(std::fabs(static_cast<Single>(i) - fx + 0.5f),
                               std::trunc(W) + (W - std::trunc(W)) / 2);
    // An inner pixel takes the grade at its own middle, with no coverage factor.
    auto inner = [&](Integer j) {
      const Single dy = std::fabs(static_cast<Single>(j) - yc + 0.5f);
      return gradeAt(map, distanceOf(roundToInt(cx * 512 / W), roundToInt(dy * 512 / H)));
    };
    if (aa) {
      // Walks in from the top until the grade reaches 255. The rows between the two stops are then
      // filled without a lookup, which relies on the density not dropping again towards the
      // centre.
      while (jTop <= jBot) {
        const Integer v = inner(jTop);
        if (v >= 255) break;
        grid.put(i, jTop++, v);
      }
      // Strictly less, because the loop above has already found jTop to be 255.
      while (jTop < jBot) {
        const Integer v = inner(jBot);
        if (v >= 255) break;
        grid.put(i, jBot--, v);
      }
    }
    // Without antialiasing this fills the whole inner span.
    for (Integer j = jTop; j <= jBot; ++j) grid.put(i, j, 255);
  }
}

// The row form: pixel rows j, columns i, the centre line xc = fx + s (j - fy).
void rowDab(const SEllipseShear& e, Single fx, Single fy, bool aa, const CGradeMapObj5& map,
            SWeightGrid& grid) {
  // Same steps as columnDab with the axes exchanged: sub-lines run along x, H bounds their offset
  // t, and W sets the chord.
  const Single W = e.W, H = e.H, s = e.s;
  if (!(W > 0) || !(H > 0)) return;
  const Integer y0 = std::max(floorOf(fy - H), 0);
  const Integer y1 = std::min(ceilOf(fy + H), grid.size.y - 1);
  // Here the shear moves the centre sideways, by up to |s * H| at the top and bottom rows.
  const Integer firstCol = std::max(floorOf(fx - W - std::fabs(s * H)), 0);
  const Integer lastCol = std::min(ceilOf(fx + W + std::fabs(s * H)), grid.size.x - 1);
  if (y0 > y1 || firstCol > lastCol) return;
  Single m = s * (fy - static_cast<Single>(y0));
  for (Integer j = y0; j <= y1; ++j, m -= s) {
    // The row's centre, taken at its upper edge and shared by its six sub-lines.
    const Single xc = fx - m;
    SSubLine sub[6];
    Integer iLeft = 0, iRight = 0;
    bool any = false;
    for (Integer q = 1; q <= 6; ++q) {
      SSubLine& l = sub[q - 1];
      l.t = static_cast<Single>(j) + static_cast<Single>(q - 1) / 6 - fy + kHalfSub;
      if (!(l.t * l.t < H * H)) continue;
      const Single u = W * std::sqrt(H * H - l.t * l.t) / H;
      l.lo = std::max(xc - u, static_cast<Single>(firstCol));
      // Keeps the right end inside column lastCol, so iRight remains a valid index for put.
      l.hi = std::min(xc + u, static_cast<Single>(lastCol + 1) - kSub);
      l.counts = l.lo <= static_cast<Single>(grid.size.x - 1) - kSub && l.hi >= 0;
      if (!l.counts) continue;
      iLeft = any ? std::min(iLeft, floorOf(l.lo)) : floorOf(l.lo);
      iRight = any ? std::max(iRight, floorOf(l.hi)) : floorOf(l.hi);
      any = true;
    }
    if (!any) continue;
    auto edge = [&](Integer i, Integer& weight) {
      Integer n = 0;
      Single ymin = H, ymax = -H, xmin = W, xmax = -W;
      for (const SSubLine& l : sub) {
        if (!l.counts || l.lo > static_cast<Single>(i + 1) || l.hi < static_cast<Single>(i))
          continue;
        const Single a = std::max(static_cast<Single>(i), l.lo);
        const Single b = std::min(static_cast<Single>(i + 1), l.hi);
        n += std::min(6, ceilOf((b - a) * 6));
        ymin = std::min(ymin, l.t);
        ymax = std::max(ymax, l.t);
        // Measured from xc, not fx, so the shear is removed before the distance is taken.
        xmin = std::min(xmin, a - xc);
        xmax = std::max(xmax, b - xc);
      }
      if (n == 36) return false;
      if (!aa) {
        weight = 255;
        return true;
      }
      // With W = 4, H = 8 and a middle of (1, 6) the indices are 128 and 384, giving a distance of
      // about 0.79.
      const Single d = std::min(1.0f, distanceOf(roundToInt(std::fabs(xmin + xmax) / 2 * 512 / W),
                                                 roundToInt(std::fabs(ymin + ymax) / 2 * 512 / H)));
      weight =
          std::max(1, ceilOf(static_cast<Single>(gradeAt(map, d)) * static_cast<Single>(n) / 36));
      return true;
    };
    Integer w = 0;
    while (iLeft <= iRight && edge(iLeft, w)) grid.put(iLeft++, j, w);
    while (iLeft <= iRight && edge(iRight, w)) grid.put(iRight--, j, w);
    if (iLeft > iRight) continue;
    // Limits the row's distance from the centre: H = 3.5 gives at most 3.25.
    const Single cy = std::min(std::fabs(static_cast<Single>(j) - fy + 0.5f),
                               std::trunc(H) + (H - std::trunc(H)) / 2);
    auto inner = [&](Integer i) {
      const Single dx = std::fabs(static_cast<Single>(i) - xc + 0.5f);
      return gradeAt(map, distanceOf(roundToInt(dx * 512 / W), roundToInt(cy * 512 / H)));
    };
    // Shades inwards from the left and right ends; each side stops at its first 255.
    if (aa) {
      while (iLeft <= iRight) {
        const Integer v = inner(iLeft);
        if (v >= 255) break;
        grid.put(iLeft++, j, v);
      }
      while (iLeft < iRight) {
        const Integer v = inner(iRight);
        if (v >= 255) break;
        grid.put(iRight--, j, v);
      }
    }
    for (Integer i = iLeft; i <= iRight; ++i) grid.put(i, j, 255);
  }
}

}  // namespace

void renderRoundWeightsRef(const SEllipseShear& e, TPointF pos, Single r, Single minR,
                           bool antiAlias, const CGradeMapObj5& map, sSize target,
                           std::vector<Integer>& weights) {
  // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
  // unsigned counts. Old contents are dropped, so an empty target leaves an empty vector.
  weights.assign(static_cast<std::size_t>(std::max(target.x, 0)) *
                     static_cast<std::size_t>(std::max(target.y, 0)),
                 0);
  if (target.x <= 0 || target.y <= 0) return;
  SWeightGrid grid{target, weights};
  // Pixel i covers i to i + 1, so a dab at position 10 is centred at 10.5, the middle of pixel 10.
  const Single fx = pos.x + 0.5f, fy = pos.y + 0.5f;
  // r only picks the kernel; the drawn size comes from e, which the caller must have computed for
  // the same radius.
  if (r < minR)
    smallDab(e, fx, fy, antiAlias, map, grid);
  else if (e.column)
    columnDab(e, fx, fy, antiAlias, map, grid);
  else
    rowDab(e, fx, fy, antiAlias, map, grid);
}

}  // namespace vg
