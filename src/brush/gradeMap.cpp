/*
 * Turns a nib profile into density tables and rasterises circles and turned ellipses into cell
 * arrays supplied by the caller. The class keeps one parameter record and two tables in step:
 * start allocates and builds them, setParam rebuilds them, and makeImage reads the first one. The
 * rasterisers share no state with the class. Each map maker finds the pixel bounds, cuts the shape
 * into one chord per pixel row or column, and hands the chord to a span writer that fills cells
 * with coverage or normalised distance. Cells outside the chords are not written, so they keep
 * whatever the array held before.
 */
#include "brush/gradeMap.h"

#include <cmath>
#include <cstdlib>

#include "brush/penParam.h"
#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"

namespace vg {

// SGradeMapParam ----------------------------------------------------------------------------

void initGradeMapParam(SGradeMapParam& p) {
  p.mapType = GMAP_LINEAR;
  p.flatRate = 0;
  p.addRate = 0;
}

bool isSameGradeMapParam(const SGradeMapParam& a, const SGradeMapParam& b) {
  return a.mapType == b.mapType && a.flatRate == b.flatRate && a.addRate == b.addRate;
}

Single getGradeMapParamFlatRate(const SGradeMapParam& p) {
  return static_cast<Single>(p.flatRate / 1000.0);
}
Single getGradeMapParamAddRate(const SGradeMapParam& p) {
  return static_cast<Single>(p.addRate / 1000.0);
}

namespace {
// The clamp is what keeps both rates within 0..1000 for the setters; a record filled field by
// field does not pass through it.
Integer thousandths(Single x) {
  const Integer v = scaledTrunc(x, 1000.0);
  return v < 0 ? 0 : (v > 1000 ? 1000 : v);
}
}  // namespace

Single setGradeMapParamFlatRate(SGradeMapParam& p, Single x) {
  const Single old = getGradeMapParamFlatRate(p);
  p.flatRate = thousandths(x);
  return old;
}
Single setGradeMapParamAddRate(SGradeMapParam& p, Single x) {
  const Single old = getGradeMapParamAddRate(p);
  p.addRate = thousandths(x);
  return old;
}
// Integer division drops the remainder, so 999 thousandths reads as 99 percent.
Integer getGradeMapParamFlatPercent(const SGradeMapParam& p) { return p.flatRate / 10; }
Integer getGradeMapParamAddPercent(const SGradeMapParam& p) { return p.addRate / 10; }

// Profiles ----------------------------------------------------------------------------------

namespace {
// ln 0.3 / ln 0.5: f(0.5) = 0.3.
constexpr Single kGammaExponent = 1.7369655f;
}  // namespace

// Each kind falls from 1 at x = 0 to 0 at x = 1, and x has to stay in that range, since the circle
// formula takes the root of a negative number beyond it. At x = 0.5 the results are about 0.87 for
// circle, 0.75 for square, 0.5 for round top and linear, 0.3 for gamma and 0.13 for pin top.
Single gradeMapProfile(Byte mapType, Single x) {
  switch (mapType) {
    case GMAP_CIRCLE:
      return sqrtS(1.0f - x * x);
    case GMAP_SQUARE:
      return 1.0f - x * x;
    case GMAP_ROUNDTOP:
      return 2.0f * x * x * x - 3.0f * x * x + 1.0f;
    case GMAP_GAMMA:
      return static_cast<Single>(std::pow(static_cast<double>(1.0f - x), double{kGammaExponent}));
    case GMAP_PINTOP: {
      const Single y = 1.0f - x;
      return 1.0f - sqrtS(1.0f - y * y);
    }
    default:
      return 1.0f - x;  // GMAP_LINEAR and anything else
  }
}

// CGradeMapObj ------------------------------------------------------------------------------

CGradeMapObj::CGradeMapObj(Integer entries) {
  // The parameters must be set before start, because start builds the tables from them.
  initGradeMapParam(mapParam);
  start(entries);
}

CGradeMapObj::~CGradeMapObj() { release(); }

// Clearing enable makes buildMap and makeImage refuse to run until a later start succeeds.
void CGradeMapObj::release() {
  freeDynArray(mapAry);
  freeDynArray(sqMapAry);
  enable = false;
}

bool CGradeMapObj::start(Integer entries) {
  // The old tables go first, so a failed start leaves the object disabled rather than with its
  // former tables.
  release();
  if (entries < 1 || !allocDynArray(mapAry, sizeof(Integer), entries) ||
      !allocDynArray(sqMapAry, sizeof(Integer), entries)) {
    // Frees the first table when only the second allocation failed.
    release();
    return false;
  }
  mapMaxIdx = entries - 1;
  enable = true;
  buildMap();
  return true;
}

bool CGradeMapObj::buildMap() {
  if (!enable) return false;
  Integer* map = static_cast<Integer*>(mapAry.ptr);
  Integer* sq = static_cast<Integer*>(sqMapAry.ptr);
  const Single e = static_cast<Single>(mapParam.flatRate / 1000.0);
  const Single b = static_cast<Single>(mapParam.addRate / 1000.0);
  const Single full = static_cast<Single>(kGradeMapFull);
  for (Integer i = 0; i <= mapMaxIdx; ++i) {
    // A table with one entry would divide by zero here; its only entry counts as the centre.
    const double pos = mapMaxIdx > 0 ? static_cast<double>(i) / mapMaxIdx : 0.0;
    const Single d = static_cast<Single>(pos - e);
    Single g = 1.0f, h = 1.0f;
    // At flatRate 1000 d is never positive, so the division by 1 − e below is not reached with a
    // zero divisor.
    if (d > 0) {
      const Single t = d / (1.0f - e);
      g = gradeMapProfile(mapParam.mapType, t);
      h = gradeMapProfile(mapParam.mapType, sqrtS(t));
    }
    // Scaling by 1 − b before adding b keeps the peak at full density while the rim ends at the
    // floor b.
    map[i] = static_cast<Integer>((b + g * (1.0f - b)) * full);
    sq[i] = static_cast<Integer>((b + h * (1.0f - b)) * full);
  }
  return true;
}

// The result says that the parameters changed, not that tables were built: on a disabled object
// the record is stored and the next successful start uses it.
bool CGradeMapObj::setParam(const SGradeMapParam& p) {
  if (isSameGradeMapParam(p, mapParam)) return false;
  mapParam = p;
  buildMap();
  return true;
}

bool CGradeMapObj::makeImage(TMTC& tc, Cardinal colour) {
  return makeImage(tc, sBox{0, 0, tc.Width(), tc.Height()}, colour);
}

bool CGradeMapObj::makeImage(TMTC& tc, sBox box, Cardinal colour) {
  if (!enable) return false;
  if (!clipBoxToSize(box, sSize{tc.Width(), tc.Height()}) || box.w <= 2 || box.h <= 0) return false;
  const Integer* map = getMapTable();
  // Columns run from the rim at k = 0 to the centre at k = n. A width of 10 gives n = 4: columns 0
  // to 4 on the left and their mirrors 9 to 5 on the right, meeting in the middle.
  const Integer n = box.w / 2 - 1;
  const Integer bottom = box.y + box.h - 1;
  for (Integer k = 0; k <= n; ++k) {
    // A box three pixels wide has one column: the centre.
    const Integer idx = n > 0 ? static_cast<Integer>(static_cast<Int64>(n - k) * mapMaxIdx / n) : 0;
    // The product needs 64 bits, because full density times a height above 128 no longer fits in
    // 32. For height 100 and density 127.5 the line is 50 pixels long.
    const Integer len = static_cast<Integer>((static_cast<Int64>(box.h) * map[idx] / 255) >> 16);
    // A zero length would put the line's end one pixel below the box.
    if (len <= 0) continue;
    tc.drawLine(box.x + k, bottom, 255, box.x + k, bottom - len + 1, 255, colour, putPixelStd);
    if ((box.w & 1) == 0)
      tc.drawLine(box.x + box.w - 1 - k, bottom, 255, box.x + box.w - 1 - k, bottom - len + 1, 255,
                  colour, putPixelStd);
  }
  return true;
}

// Rasterisers -------------------------------------------------------------------------------

Integer coverSpan(fixp x0, fixp x1, Integer weight, Integer* out, Integer step, Integer n) {
  // Walks the cells touched by x0..x1: a partial first cell, full middle cells and a partial last
  // one, each scaled by weight. From 1.25 to 3.5 at weight 1.0, m is 3 and the cells get 0.75, 1.0
  // and 0.5. A span inside one pixel writes just its own width.
  if (n < 1) return 0;
  const Integer c0 = fixFloor(x0);
  Integer m = fixCeil(x1) - c0;
  if (m <= 1) {
    out[0] = fixMul(x1 - x0, weight);
    return 1;
  }
  out[0] = fixMul((c0 << 16) - x0 + 65536, weight);
  out += step;
  --n;
  --m;
  Integer count = 1;
  while (n > 0 && m > 1) {
    *out = weight;
    out += step;
    --n;
    --m;
    ++count;
  }
  // If n ran out first, the rest of the span is cut off. When x1 lies exactly on a pixel edge, the
  // last cell gets the whole weight.
  if (n > 0 && m > 0) {
    *out = fixMul(x1 - fixCeilFix(x1) + 65536, weight);
    ++count;
  }
  return count;
}

// The chord is cx ± the root of halfChordSq, and ofs turns its absolute pixel position into a cell
// index. A chord that starts outside cells 0..n − 1 is dropped whole, not clipped; one that starts
// inside is cut at n by coverSpan.
Integer coverCircleChord(fixp cx, Single halfChordSq, Integer weight, Integer* row, Integer ofs,
                         Integer step, Integer n) {
  const fixp h = floatToFix(sqrtS(halfChordSq));
  const Integer k = ofs + fixTrunc(cx - h);
  if (k < 0 || k > n - 1) return 0;
  return coverSpan(cx - h, cx + h, weight, row + static_cast<std::ptrdiff_t>(step) * k, step,
                   n - k);
}

// The − 1 treats the far edge as exclusive: with cx = 5.0 and rx = 2.0 the columns are 3 to 6,
// because an edge at exactly 7.0 does not touch pixel 7.
void getEllipseBounds(fixp cx, fixp cy, fixp rx, fixp ry, TRect& rect, TPoint& cols, TPoint& rows) {
  rect = {cx - rx, cy - ry, cx + rx, cy + ry};
  cols = {fixFloor(cx - rx), fixCeil(cx + rx) - 1};
  rows = {fixFloor(cy - ry), fixCeil(cy + ry) - 1};
}

namespace {

// The weight of the first, last and middle rows (or columns) of a shape's bounds.
Integer edgeWeight(Integer i, Integer first, Integer last, fixp lo, fixp hi) {
  // The part of the first row below the shape's top edge: lo = 3.25 gives 0.75. For circles of at
  // least half a pixel radius, first equals last only when the shape fills that row exactly, so
  // testing first alone is enough.
  if (i == first) return (first + 1) * 65536 - lo;
  if (i == last) return hi - last * 65536;
  return 65536;
}

// Cells are stored row by row, size.x to a row; the column makers rely on this when they step by
// size.x.
Integer* cellRow(Integer* cells, const SDynArray2D& a, Integer row) {
  return cells + static_cast<std::ptrdiff_t>(row) * a.size.x;
}

}  // namespace

// Coverage is the chord's horizontal overlap with each pixel, taken at the row's mid-height, times
// the height of the row that lies within the bounds. centre receives the cell that holds the
// circle's centre.
void makeCircleAreaMapRows(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy, fixp r,
                           TPoint& centre) {
  TRect rect;
  TPoint cols, rows;
  getEllipseBounds(cx, cy, r, r, rect, cols, rows);
  centre.x = fixTrunc(cx) - cols.x;
  // Below half a pixel of radius the mid-height lines could miss the circle altogether, so one
  // span at half weight in row 0 stands for it, and centre.y must then be 0.
  if (r < 32768) {
    centre.y = 0;
    coverSpan(cx - r, cx + r, 32768, cells, 1, array.size.x);
    return;
  }
  centre.y = fixTrunc(cy) - rows.x;
  const Single fr = fixToFloat(r);
  const Single rr = fr * fr;
  for (Integer y = rows.x; y <= rows.y && y - rows.x < array.size.y; ++y) {
    // Adding half a pixel samples the middle of the row: y = 3 with cy = 5.0 gives −1.5. An edge
    // row whose middle lies outside the circle has q ≤ 0 and stays unwritten.
    const Single dy = fixToFloat((y << 16) - cy + 32768);
    const Single q = rr - dy * dy;
    if (q > 0)
      coverCircleChord(cx, q, edgeWeight(y, rows.x, rows.y, rect.y0, rect.y1),
                       cellRow(cells, array, y - rows.x), -cols.x, 1, array.size.x);
  }
}

void makeCircleAreaMapCols(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy, fixp r,
                           TPoint& centre) {
  TRect rect;
  TPoint cols, rows;
  getEllipseBounds(cx, cy, r, r, rect, cols, rows);
  centre.y = fixTrunc(cy) - rows.x;
  if (r < 32768) {
    centre.x = 0;
    coverSpan(cy - r, cy + r, 32768, cells, array.size.x, array.size.y);
    return;
  }
  centre.x = fixTrunc(cx) - cols.x;
  const Single fr = fixToFloat(r);
  const Single rr = fr * fr;
  for (Integer x = cols.x; x <= cols.y && x - cols.x < array.size.x; ++x) {
    const Single dx = fixToFloat((x << 16) - cx + 32768);
    const Single q = rr - dx * dx;
    if (q > 0)
      coverCircleChord(cy, q, edgeWeight(x, cols.x, cols.y, rect.x0, rect.x1), cells + (x - cols.x),
                       -rows.x, array.size.x, array.size.y);
  }
}

// dySq comes in already squared because it is the same for a whole span. An offset of 3.0 with
// dySq 16 and radius 10 gives 0.5, or 32768. The result is not capped at 1.0.
fixp calcRadiusRatio(fixp dx, Single dySq, Single invR) {
  const Single fx = fixToFloat(dx);
  return floatToFix(sqrtS(fx * fx + dySq) * invR);
}

// Visits the same cells as coverSpan, but stores the distance ratio at the midpoint of each cell's
// covered part. For 1.25 to 3.5 the sampled positions are 1.625, 2.5 and 3.25, each taken relative
// to c.
Integer radiusSpan(fixp c, fixp x0, fixp x1, Single dySq, Single invR, Integer* out, Integer step,
                   Integer n) {
  if (n < 1) return 0;
  const Integer c0 = fixFloor(x0);
  Integer m = fixCeil(x1) - c0;
  if (m <= 1) {
    out[0] = calcRadiusRatio(x0 + (x1 - x0) / 2 - c, dySq, invR);
    return 1;
  }
  out[0] = calcRadiusRatio(x0 + ((c0 << 16) - x0 + 65536) / 2 - c, dySq, invR);
  out += step;
  --n;
  --m;
  Integer count = 1;
  // 0x18000 is 1.5 in 16.16, so p starts at the middle of the second cell.
  fixp p = (c0 << 16) - c + 0x18000;
  while (n > 0 && m > 1) {
    *out = calcRadiusRatio(p, dySq, invR);
    p += 65536;
    out += step;
    --n;
    --m;
    ++count;
  }
  // p is the middle of the last cell here: taking off half a pixel gives its left edge, and half
  // the covered width leads to the midpoint of the covered part.
  if (n > 0 && m > 0) {
    *out = calcRadiusRatio(p + (x1 - fixCeilFix(x1) + 65536) / 2 - 32768, dySq, invR);
    ++count;
  }
  return count;
}

// Uses the same start test as coverCircleChord, so for equal arguments the area and radius maps
// fill the same cells.
Integer radiusCircleChord(fixp cx, Single halfChordSq, Single dySq, Single invR, Integer* row,
                          Integer ofs, Integer step, Integer n) {
  const fixp h = floatToFix(sqrtS(halfChordSq));
  const Integer k = ofs + fixTrunc(cx - h);
  if (k < 0 || k > n - 1) return 0;
  return radiusSpan(cx, cx - h, cx + h, dySq, invR, row + static_cast<std::ptrdiff_t>(step) * k,
                    step, n - k);
}

void makeCircleRadiusMap(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy, fixp r,
                         bool byRows, TPoint& centre) {
  TRect rect;
  TPoint cols, rows;
  getEllipseBounds(cx, cy, r, r, rect, cols, rows);
  centre = {fixTrunc(cx) - cols.x, fixTrunc(cy) - rows.x};
  // centre is already set at this point, but no cell is written.
  if (r <= 0) return;  // no distance can be normalised by a zero radius
  const Single invR = 1.0f / fixToFloat(r);
  // A tiny circle is treated as a line through its centre, with perpendicular distance 0. byRows
  // matters only here, choosing whether the line fills row 0 or column 0; larger circles are
  // always walked by rows.
  if (r < 32768) {
    if (byRows) {
      centre.y = 0;
      radiusSpan(cx, cx - r, cx + r, 0, invR, cells, 1, array.size.x);
    } else {
      centre.x = 0;
      radiusSpan(cy, cy - r, cy + r, 0, invR, cells, array.size.x, array.size.y);
    }
    return;
  }
  const Single fr = fixToFloat(r);
  const Single rr = fr * fr;
  for (Integer y = rows.x; y <= rows.y && y - rows.x < array.size.y; ++y) {
    const Single dy = fixToFloat((y << 16) - cy + 32768);
    const Single q = rr - dy * dy;
    if (q > 0)
      radiusCircleChord(cx, q, dy * dy, invR, cellRow(cells, array, y - rows.x), -cols.x, 1,
                        array.size.x);
  }
}

// Puts the offset t into the ellipse equation and solves the quadratic that remains. With quad =
// AA it yields x for a given y, with CC y for a given x. For d to be the discriminant, det must
// hold 4·AA·CC − BB². The roots are relative to the centre, ordered x0 ≤ x1 for a positive quad,
// and are left unset when the result is false.
bool calcEllipseChord(fixp dy, const SEllipseParam& param, Single quad, Single invTwoQuad, fixp& x0,
                      fixp& x1) {
  const Single t = fixToFloat(dy);
  const Single d = quad * 4.0f * param.DD - param.det * (t * t);
  if (d < 0) return false;
  const Single s = sqrtS(d);
  x0 = floatToFix((-param.BB * t - s) * invTwoQuad);
  x1 = floatToFix((-param.BB * t + s) * invTwoQuad);
  return true;
}

// Both ends are passed because a turned ellipse's chord is not symmetric about the centre.
Integer coverEllipseChord(fixp cx, fixp x0, fixp x1, Integer weight, Integer* row, Integer ofs,
                          Integer step, Integer n) {
  const Integer k = ofs + fixTrunc(cx + x0);
  if (k < 0 || k > n - 1) return 0;
  return coverSpan(cx + x0, cx + x1, weight, row + static_cast<std::ptrdiff_t>(step) * k, step,
                   n - k);
}

void makeEllipseAreaMapRows(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy,
                            const SEllipseParam& param, TPoint& centre) {
  const fixp ew = floatToFix(param.w), eh = floatToFix(param.h);
  TRect rect;
  TPoint cols, rows;
  getEllipseBounds(cx, cy, ew, eh, rect, cols, rows);
  centre.x = fixTrunc(cx) - cols.x;
  if (ew < 32768) {
    centre.y = 0;
    coverSpan(cx - ew, cx + ew, 32768, cells, 1, array.size.x);
    return;
  }
  centre.y = fixTrunc(cy) - rows.x;
  const Single invTwoQuad = 1.0f / (2.0f * param.AA);
  for (Integer y = rows.x; y <= rows.y && y - rows.x < array.size.y; ++y) {
    const fixp dy = (y << 16) - cy + 32768;
    fixp x0, x1;
    // The order of the tests matters: x0 and x1 hold values only once calcEllipseChord has
    // answered true.
    if (std::abs(dy) < eh && calcEllipseChord(dy, param, param.AA, invTwoQuad, x0, x1))
      coverEllipseChord(cx, x0, x1, edgeWeight(y, rows.x, rows.y, rect.y0, rect.y1),
                        cellRow(cells, array, y - rows.x), -cols.x, 1, array.size.x);
  }
}

void makeEllipseAreaMapCols(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy,
                            const SEllipseParam& param, TPoint& centre) {
  const fixp ew = floatToFix(param.w), eh = floatToFix(param.h);
  TRect rect;
  TPoint cols, rows;
  getEllipseBounds(cx, cy, ew, eh, rect, cols, rows);
  centre.y = fixTrunc(cy) - rows.x;
  if (eh < 32768) {
    centre.x = 0;
    coverSpan(cy - eh, cy + eh, 32768, cells, array.size.x, array.size.y);
    return;
  }
  centre.x = fixTrunc(cx) - cols.x;
  // Solving for y needs CC as the leading coefficient, where the row version uses AA.
  const Single invTwoQuad = 1.0f / (2.0f * param.CC);
  for (Integer x = cols.x; x <= cols.y && x - cols.x < array.size.x; ++x) {
    const fixp dx = (x << 16) - cx + 32768;
    fixp y0, y1;
    if (std::abs(dx) < ew && calcEllipseChord(dx, param, param.CC, invTwoQuad, y0, y1))
      coverEllipseChord(cy, y0, y1, edgeWeight(x, cols.x, cols.y, rect.x0, rect.x1),
                        cells + (x - cols.x), -rows.x, array.size.x, array.size.y);
  }
}

// Turns the offset into the ellipse's own axes and stretches the minor one by IFlat, so that the
// ellipse is measured like a circle. With sn = 0, cn = 1, IFlat = 2 and IR = 0.1, the offset (3,
// 2) becomes (3, 4), length 5, ratio 0.5. The cap holds samples beyond the rim at 1.0.
fixp calcEllipseRadiusRatio(fixp dx, fixp dy, const SEllipseParam& param) {
  const Single fx = fixToFloat(dx), fy = fixToFloat(dy);
  const Single u = fx * param.cn - fy * param.sn;
  const Single v = (fx * param.sn + fy * param.cn) * param.IFlat;
  const fixp r = floatToFix(sqrtS(u * u + v * v) * param.IR);
  return r > 65536 ? 65536 : r;
}

Integer ellipseRadiusSpan(fixp s0, fixp x1, fixp dy, const SEllipseParam& param, Integer* out,
                          Integer step, Integer n) {
  // s0 is the left edge of the first cell relative to the centre: the cells lie on the grid
  // that starts there, which is the pixel grid only when the centre sits on a pixel corner.
  if (n < 1) return 0;
  Integer m = fixCeil(x1 - s0);
  if (m <= 1) {
    out[0] = calcEllipseRadiusRatio(s0 + (x1 - s0) / 2, dy, param);
    return 1;
  }
  // The first cell is sampled at its full middle, even where the chord covers only part of it.
  out[0] = calcEllipseRadiusRatio(s0 + 32768, dy, param);
  out += step;
  --n;
  --m;
  Integer count = 1;
  fixp p = s0 + 0x18000;
  while (n > 0 && m > 1) {
    *out = calcEllipseRadiusRatio(p, dy, param);
    p += 65536;
    out += step;
    --n;
    --m;
    ++count;
  }
  if (n > 0 && m > 0) {
    // The last cell: the midpoint of its covered part, from p − 32768 to x1.
    *out = calcEllipseRadiusRatio(p - 32768 + (x1 - (p - 32768)) / 2, dy, param);
    ++count;
  }
  return count;
}

Integer radiusEllipseChord(fixp cx, fixp dy, fixp x0, fixp x1, const SEllipseParam& param,
                           Integer* row, Integer ofs, Integer step, Integer n) {
  const Integer k = ofs + fixTrunc(cx + x0);
  if (k < 0 || k > n - 1) return 0;
  // Subtracting the fraction moves the start back to the left edge of its pixel: cx = 5.25 and x0
  // = −2.5 lie at 2.75, so s0 is −3.25, the edge of pixel 2 seen from the centre.
  return ellipseRadiusSpan(x0 - fixFrac(cx + x0), x1, dy, param,
                           row + static_cast<std::ptrdiff_t>(step) * k, step, n - k);
}

void makeEllipseRadiusMap(Integer* cells, const SDynArray2D& array, fixp cx, fixp cy,
                          const SEllipseParam& param, bool byRows, TPoint& centre) {
  const fixp ew = floatToFix(param.w), eh = floatToFix(param.h);
  TRect rect;
  TPoint cols, rows;
  getEllipseBounds(cx, cy, ew, eh, rect, cols, rows);
  centre = {fixTrunc(cx) - cols.x, fixTrunc(cy) - rows.x};
  // The same one-line treatment as for tiny circles, decided by the half width alone.
  if (ew < 32768) {
    if (byRows) {
      centre.y = 0;
      radiusSpan(cx, cx - ew, cx + ew, 0, param.IR, cells, 1, array.size.x);
    } else {
      centre.x = 0;
      radiusSpan(cy, cy - ew, cy + ew, 0, param.IR, cells, array.size.x, array.size.y);
    }
    return;
  }
  const Single invTwoQuad = 1.0f / (2.0f * param.AA);
  for (Integer y = rows.x; y <= rows.y && y - rows.x < array.size.y; ++y) {
    const fixp dy = (y << 16) - cy + 32768;
    fixp x0, x1;
    if (std::abs(dy) < eh && calcEllipseChord(dy, param, param.AA, invTwoQuad, x0, x1))
      radiusEllipseChord(cx, dy, x0, x1, param, cellRow(cells, array, y - rows.x), -cols.x, 1,
                         array.size.x);
  }
}

}  // namespace vg
